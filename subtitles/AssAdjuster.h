#pragma once

#include <QObject>
#include <QString>

class ModelGuiMediator;

// Writes a copy of an ASS/SSA file whose "Default" style carries the subtitle
// settings (font, size, colours, scale, outline, shadow, vertical margin),
// for subtitles burned in with the user's styling. Every other line of the
// file stays as it was.
class AssAdjuster : public QObject
{
    Q_OBJECT
public:
    // mediator: the subtitle settings' mediator (not owned).
    AssAdjuster(QObject *parent, const QString &input, ModelGuiMediator *mediator);

    // Runs synchronously; finished comes exactly once before it returns.
    void adjust();

signals:
    // The copy's path; the input itself when it is to be used unchanged (no
    // ASS/SSA file, or no style to adjust); empty after a reported error.
    void finished(QString newInput);

private:
    QString outputPath() const;
    void done(const QString &newInput);

    QString m_input;
    ModelGuiMediator *m_mediator;
};
