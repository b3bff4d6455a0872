#pragma once

#include "jobs/creation/VideoCallHandler.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class AvisynthFileGenerator;
class JobCreator;
class StreamNode;
class VidraxModel;
struct MiscModelJobElement;
struct VideoCallContext;

// The step between "Add to Queue" and the job creator: splits a request into
// its sources, switches the program to each source in turn, takes the
// settings snapshots, decides the source's output name, temp folder, queues
// and video handling, builds its call context and video calls and hands all
// of it to the job creator. Writes no records and starts no processes.
class JobGeneration : public QObject
{
    Q_OBJECT
public:
    explicit JobGeneration(QObject *parent = nullptr);

    void setCurrentVideoStream(StreamNode *stream) { m_currentVideoStream = stream; }
    void setTsMuxeRCantBeUsed(bool cantBeUsed) { m_tsMuxeRCanBeUsed = !cantBeUsed; }
    bool tsMuxeRCanBeUsed() const { return m_tsMuxeRCanBeUsed; }
    // True while createJobs runs.
    bool isGenerating() const { return m_generating; }
    // For the next createJobs only: the outputs of the jobs already queued,
    // which no new job takes, and the names the user agreed to have written
    // over. Every other name that is taken gives way to the next free one.
    void setOutputChoices(const QSet<QString> &queuedOutputs, const QSet<QString> &writeOver);

    // True when at least one source queued its jobs. A source that queues
    // none does not stop the others; the sources left without jobs are named
    // in one ERROR.
    bool createJobs(const QString &input, const QString &output, const QString &videoHandling,
                    const QString &taggingList, VidraxModel *mainTabModel, VidraxModel *filteringModel,
                    VidraxModel *audioModel, VidraxModel *subtitleModel, VidraxModel *chapterModel,
                    VidraxModel *muxingModel, VidraxModel *globalDataModel, VidraxModel *x264Model,
                    VidraxModel *xvidModel, VidraxModel *vp8Model, VidraxModel *proResModel,
                    VidraxModel *cudaH264Model, VidraxModel *divX265Model, VidraxModel *x265Model,
                    VidraxModel *kvazaarModel, AvisynthFileGenerator *avisynthGenerator, JobCreator *jobCreator,
                    QHash<QString, QString> &toolVersions, bool &firstSourceInProgress,
                    QStringList &attachments);

    // The numbered output names when a request has fewer outputs than
    // sources: "_k" before the first output's extension (or appended to a
    // name without one). The names the user gave keep their places.
    static QStringList numberedOutputNames(const QStringList &outputs, int sourceCount);
    // The output of source n when one name serves several sources: "_n"
    // inserted before the extension; repeated while such a file exists.
    static QString outputNameForSource(const QString &output, const QString &sourceId);
    // The tag entries that belong to the input, and the container entries.
    static QStringList filterTagsForSource(const QStringList &entries, const QString &inputPath);
    // The video tag entry of the input with the stream's title and language
    // filled in where they are passed through and the entry has none (a new
    // entry when there is none); a pass-through without a value is off.
    static QStringList passVideoTitleAndLanguage(QStringList entries, bool titlePass, const QString &title,
                                                 bool languagePass, const QString &language,
                                                 const QString &inputPath);
    // The audio entries that name the input.
    static QString filterAudioQueueForSource(const QString &audioQueue, const QString &inputPath);

private:
    struct Request;
    // True when the source's jobs were queued.
    bool createJobsForSource(Request &request, int n, const QString &attachment, QString &outputName);
    void adjustOutputNames(Request &request);
    // The source's final name, held on disk from now on; the next free name
    // when it is taken, unless the user agreed to write over it.
    QString reservedOutputName(const QString &name) const;
    QString inputForSource(const Request &request, int n) const;
    QString adjustTagsForSource(const QString &taggingList, const VidraxModel *globalDataModel,
                                const QString &inputPath) const;
    QString tempFolderForSource(const Request &request, const QString &outputName) const;
    QString effectiveVideoHandling(const Request &request, const QString &inputPath) const;
    VidraxModel *videoModelFor(const Request &request, const QString &videoHandling) const;
    void prepareThumbnailInterval(Request &request, MiscModelJobElement &misc);
    bool createVideoCalls(Request &request, VideoCallContext &context, const QString &videoHandling);
    bool createPassthroughVideoCalls(VideoCallContext &context, QStringList &callList, VideoCallTable &callTable,
                                     bool tsMuxeRCantBeUsed, const QString &tsMuxeRVersion);
    bool addPlaylistExtractionCalls(VideoCallContext &context, QStringList &callList, bool tsMuxeRCantBeUsed,
                                    const QString &tsMuxeRVersion);

    StreamNode *m_currentVideoStream = nullptr; // not owned
    bool m_tsMuxeRCanBeUsed = true;
    bool m_generating = false;
    QSet<QString> m_queuedOutputs;
    QSet<QString> m_writeOver;
};
