#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;

// Converts an ASS/SSA subtitle file into a 3GPP timed-text file for MP4
// output: one sample description per style and screen position in use, one
// sample per dialogue start (lines starting together are merged), empty
// samples in the gaps. Synchronous; finished comes exactly once before
// convert returns.
class AssToTtxt : public QObject
{
    Q_OBJECT
public:
    // replacementColor (eight hex digits, red green blue alpha) replaces pure
    // white text in the reduced box.
    AssToTtxt(QObject *parent, const QString &replacementColor);
    ~AssToTtxt() override;

    // reducedBox: a text track of 90 % width and 20 % height at the bottom
    // instead of the whole picture.
    void convert(const QString &input, const QString &output, int width, int height, bool reducedBox);

    // No subtitle line is this long: longer lines are left out, with a
    // message, and the rest is converted.
    static constexpr int maxLineLength = 1024 * 1024;

    // The document for an ASS/SSA text (line ends already LF); empty with
    // *error set when the script type is missing or unsupported.
    QString ttxtText(const QString &content, int width, int height, bool reducedBox, QString *error) const;

    // Style name -> [index, font name, styles, font size, text colour, back colour].
    using StyleTable = QMap<QString, QStringList>;
    static StyleTable detectAssStyles(const QString &content);
    static int readPlayRes(const QString &content);
    static QStringList cleanAssDialogues(QStringList lines);
    static QString dialogueText(const QString &line);
    static QString removeOverrideBlocks(QString text);
    // The content without its lines longer than maxLineLength (their count
    // in *dropped); the content itself when there are none.
    static QString withoutOverlongLines(const QString &content, int *dropped);
    static QString assColorToTtxt(const QString &digits);
    static double assTimeToSeconds(const QString &time);

signals:
    // Empty on success, otherwise what went wrong.
    void finished(QString errormessage);

private:
    QString readAssInput(const QString &input, const QString &output, QString *error) const;
    QSet<QString> collectStyleKeys(const QString &content) const;
    void writeTtxtSamples(QDomDocument &document, QDomElement &root, const QString &content,
                          const QHash<QString, int> &indexMap) const;
    void addTextSample(QDomDocument &document, QDomElement &root, QString time, const QString *line,
                       const QHash<QString, int> &indexMap, QSet<QString> &usedTimes) const;
    QDomElement addStyle(QDomDocument &document, const QStringList &record, double scale, bool reducedBox) const;

    QString m_replacementColor;
};
