#pragma once

#include "calls/records/JobElements.h"
#include "calls/records/VideoParameters.h"

#include <QHash>
#include <QString>

class AvisynthFileGenerator;
class StreamNode;
class VidraxModel;

// Everything the call builders read of one source while its jobs are made.
// Built on the stack of job generation and dropped when the source is done:
// the models, the stream and the script generator are borrowed, the
// snapshots and texts are the context's own. The temporary folder and the
// source id belong to job generation and are held by reference.
struct VideoCallContext
{
    VideoCallContext(VidraxModel *model, const MainModelJobElement &mainElement,
                     const MiscModelJobElement &miscElement, VidraxModel *filteringModel,
                     VidraxModel *chapterModel, VidraxModel *subtitleModel, VidraxModel *muxingModel,
                     const QString &audioQueue, const QString &taggingList, const QString &output,
                     QString &tempFolder, StreamNode *videoStream, AvisynthFileGenerator *avisynthGenerator,
                     const QString &script, const QHash<QString, QString> *toolVersions, QString &sourceId);

    // The version text of a tool, empty when it is unknown.
    QString toolVersion(const QString &tool) const;

    VidraxModel *model;               // the encoder model; none for passthrough and "ignore"
    MainModelJobElement mainElement;
    MiscModelJobElement miscElement;
    VidraxModel *filteringModel;
    VidraxModel *chapterModel;        // may be none
    VidraxModel *subtitleModel;       // may be none
    VidraxModel *muxingModel;         // may be none
    QString output;
    QString &tempFolder;
    StreamNode *videoStream;          // may be none
    AvisynthFileGenerator *avisynthGenerator; // none where no script can be made
    QString script;                   // the call generators store the generated script here
    const QHash<QString, QString> *toolVersions; // may be none
    QString &sourceId;
    VideoParameters videoParameters;
    // Frames the encoder drops from the start of the decoder's output: a DVD
    // title cut by time is decoded from its start, to keep whole pictures
    // from the cut on.
    int encoderSkipFrames = 0;
    QString audioQueue;
    QString subtitleQueue;
    QString chapters;
    QString taggingList;
};
