#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;
struct VideoCallContext;
class VidraxModel;

// The call list of a source whose video is copied instead of encoded (and,
// with forReencode, extracted before it is decoded again): the information
// entry, then the extraction calls, or "DUMH ### <input>" when the muxer takes
// the video straight from the source, and for MPEG-4 video bound for Matroska
// or AVI the calls that put the stream into an intermediate mp4 first.

// Facts about the source and the output, computed once per call.
struct PassthroughSourceCheck
{
    explicit PassthroughSourceCheck(const VideoCallContext &context);

    QString input;
    QString output;
    QString format;
    bool rawVideo = false;
    bool aviInput = false;
    bool mp4Input = false;
    bool aviOutput = false;
    bool mkvOutput = false;
    bool mkvWithMpeg4ASP = false;
};

// Empty when no extraction call could be made (or the information entry
// could not be built).
QStringList generatePassthroughCalls(VideoCallContext &context, bool forReencode, bool ignoreRawOutputTarget,
                                     const QString &tsMuxeRVersion);

bool generateExtractVideoStreamCall(VideoCallContext &context, const PassthroughSourceCheck &check,
                                    bool forReencode, bool ignoreRawOutputTarget, QStringList &information,
                                    QStringList &calls, const QString &tsMuxeRVersion);

// Returns false (with an ERROR) when the intermediate mp4 cannot be made.
bool extractOutputMuxCall(const MiscModelJobElement &misc, bool rawVideo, QStringList &calls,
                          QStringList &information, QStringList &result, bool ignoreRawOutputTarget);

// The overrides of the muxing settings on the information fields 1 and 7;
// nothing without a muxing model or a complete information list. False (with
// an ERROR) when an override value is not a usable number.
bool overwriteFrameRateAndPar(const VidraxModel *muxingModel, QStringList &information);

// The file that the first tool call of an extraction list produces (its second
// " ### " part), unquoted; empty when there is none.
QString extractedFileOf(const QStringList &calls);

// The intermediate mp4 beside source: its complete base name + "_JOBID.mp4".
QString intermediateMp4Name(const QString &source);
