#pragma once

#include "core/gui/ModelGuiMediator.h"

#include <QList>
#include <QString>
#include <QStringList>

class ContainerNode;
class DataNode;
class QWidget;
class StreamNode;

// The mediator of the input tab: binds MainTabModel to the widgets of
// VdxMainTab and holds the tab's logic on the analysed inputs. It turns the
// information tree a collector delivers into containers and streams, keeps
// the stream, chapter and selection choices of the model in line with the
// current container, runs the output file dialog and queues one job per
// source or per chapter.
//
// Containers it builds have no parent: the caller owns them. Streams are
// children of their container; each stream's information subtree is moved
// out of the collector's tree below the stream.
class MainTabMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    MainTabMediator(QObject *parent, VidraxModel *model);
    ~MainTabMediator() override;

    // --- the tree as containers ---
    // One container per "Input" node of a file or playlist tree, in tree order.
    QList<ContainerNode *> insertFileData(DataNode *infos);
    // One container per usable title of a DVD structure tree, in title order.
    QList<ContainerNode *> insertDvdTitles(DataNode *infos);

    // --- choices of the current container ---
    void setCurrentChapterInfos(bool hasVideo, StreamNode *video);
    void setCurrentVideoInfos(bool hasVideo, int videoCount);
    void setCurrentAudioContainer(ContainerNode *container);
    void setCurrentSubtitleContainer(ContainerNode *container);
    void resetSelection();
    QString chapterStartTime(ContainerNode *container, int chapter);
    QString chapterEndTime(ContainerNode *container, int chapter);

    // --- actions ---
    // The save dialog for the output file; the answer becomes "output".
    void setOutputFile(QWidget *parent, const QString &defaultOutputPath);
    // Queue one job per source from first to last (1-based), then make
    // restore the current source; encodeAllTitles queues every source.
    void encodeEachTitle(int first, int last, int restore);
    void encodeAllTitles();
    // Queues one job per chapter of the selected range and restores it.
    void encodeEachChapter(ContainerNode *container);

    // The pattern list of the output dialog for a container, empty for one
    // the dialog does not know.
    static QString outputPatterns(const QString &container);

public slots:
    void adjustChapterSelection(ContainerNode *container);

signals:
    // One job from the model's present values; the main window's handler
    // is connected directly and creates it before the emit returns.
    void addJobToQueue();
    void selectAudiostream(QString audio);
    void selectVideostream(int video);
    void selectSubtitle(int subtitle);
    void checkChapters();

private:
    ContainerNode *createFileContainer(DataNode *input, int index, int count);
    StreamNode *addVideoStreams(ContainerNode *container, DataNode *input, const QString &path,
                                DataNode *stretching, bool stretch);
    bool setVideoStream(ContainerNode *container, StreamNode *stream, const QList<DataNode *> &videoIds, int k);
    void addAudioStreams(ContainerNode *container, DataNode *input, const QString &path, DataNode *stretching,
                         bool stretch);
    void setStretch(StreamNode *stream, DataNode *stretching, const QString &trackId);
    void addSubtitleStreams(DataNode *input, ContainerNode *container);
    // pictureStart: where the picture the subtitle is shown with starts on
    // the input's clock, in ms (empty: not known).
    void addSubtitleStream(DataNode *input, ContainerNode *container, const QString &entry, int index,
                           bool isDefault, bool isForced, const QString &title, const QString &pictureStart);
    bool setDvdVideoStream(DataNode *title, ContainerNode *container, StreamNode *stream);
    StreamNode *currentVideoStream(ContainerNode *container) const;
    void enableOutputNameGeneration();

    // The video handling the user had chosen when a source without video
    // forced "ignore"; it comes back with the next source that has video.
    QString m_handlingBeforeNoVideo;
};
