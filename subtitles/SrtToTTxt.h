#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Converts an SRT subtitle file into a 3GPP timed-text file for MP4 output:
// one sample per cue and an empty sample where the cue ends. Markup stays
// plain text. Synchronous; finished comes exactly once before convert
// returns.
class SrtToTTxt : public QObject
{
    Q_OBJECT
public:
    // replacementColor is kept for symmetry with the ASS converter; SRT text
    // is always white.
    SrtToTTxt(QObject *parent, const QString &replacementColor);

    // fields: the sub-job's fields; field 3 is the code page to read the SRT
    // with ("auto" detects a byte-order mark). largeFont raises the font from
    // 18 to 36 pixels for videos taller than 576 lines.
    void convert(const QString &output, const QStringList &fields, const QString &input, double width,
                 double height, bool largeFont);

    // The whole document for an SRT text (line ends already LF).
    static QString ttxtText(const QString &srt, double width, double height, bool largeFont);

signals:
    // Empty on success, otherwise what went wrong.
    void finished(QString errormessage);

private:
    QString m_replacementColor;
};
