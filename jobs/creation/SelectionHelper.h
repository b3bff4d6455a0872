#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class VidraxModel;

// Keeps the main tab's cut, chapter and selection range and tells the
// extraction calls which part of the source they have to take. The main
// window makes one at start-up and connects the main tab model's changed
// signal to update; the job creators and the subtitle extractor read it.
class SelectionHelper : public QObject
{
    Q_OBJECT
public:
    explicit SelectionHelper(QObject *parent = nullptr);

    // Sets start and end (seconds) when a cut or a chapter range applies;
    // otherwise both keep the values the caller gave them.
    void getSelectionStartEnd(double &start, double &end) const;
    // prefix followed by " -ss <cut start>" and " -endpos <length>" where
    // they apply; end is the end time (seconds) the caller works with.
    QString seekOptions(QString prefix, double end) const;
    // mplayer/mencoder option selecting the part: " -chapter a-b", seek
    // options, or an empty text when the whole source is used.
    QString chapterOption() const;

    // True when a chapter range other than all chapters is chosen.
    bool chapterUsed() const;

public slots:
    void update(const VidraxModel *model, const QSet<QString> &changes);

private:
    int m_chapterStart = 0;
    int m_chapterEnd = 0;
    int m_chapterCount = 0;
    double m_cutStartTime = 0;
    double m_cutEndTime = 0;
    double m_selectionStartTime = 0;
    double m_selectionEndTime = 0;
    bool m_cutSupport = false;
};
