#pragma once

#include <QString>
#include <QStringList>

struct VideoCallContext;

// The video call list of one source: the information entry (the fields below
// joined by " ### "), the decoder call and one encoder call per pass. Job
// creation picks the builder by the encoder model's object name and keeps a
// non-empty list under "Source_" + the source id. A source that cannot be
// encoded gives an empty list (with an ERROR and INFO message where the
// reason is the user's to fix); a builder never returns a half-built list.
//
// flag belongs to job creation; a builder only ever clears it.
QStringList generateX264Call(VideoCallContext &context, bool &flag);
QStringList generateX265Call(VideoCallContext &context, bool &flag);
QStringList generateKvazaarCall(VideoCallContext &context, bool &flag);
QStringList generateDivX265Call(VideoCallContext &context, bool &flag);
QStringList generateVP8Call(VideoCallContext &context, bool &flag);
QStringList generateCudaH264Call(VideoCallContext &context, bool &flag);
QStringList generateXvidCall(VideoCallContext &context, bool &flag);
QStringList generateProResCall(VideoCallContext &context, bool &flag);

// The information entry of an encoding list (generateCallInfos of the
// encoder's calls, joined) once the output picture passed its check; empty
// when either failed. A failed output check is sent as ERROR and INFO and
// clears the flag for a single input.
QString checkedInformationEntry(VideoCallContext &context, const QStringList &encoderCalls, bool &flag);

// The JOBS traces of a finished list: information entry, encoder calls,
// decoder call.
void dumpVideoCallTraces(const QString &infos, const QStringList &calls, const QString &decoderCall);

// Positions of the information entry's fields.
namespace CallInfo {
enum Field {
    Kind = 0,             // "PASSTHROUGH" or "CUSTOM"
    AspectRatio = 1,
    FrameRate = 2,
    SourceTitle = 3,      // "Source_" + current source title
    VideoId = 4,
    Width = 5,
    Height = 6,
    FrameCountAndRate = 7, // frame count "/" frame rate
    Input = 8,
    Container = 9,
    TargetSizeTwoPass = 10,
    BFrames = 11,
    TargetSize = 12,
    Timecodes = 13,
    ChapterSelection = 14,
    Output = 15,
    Unused = 16,
    Stretch = 17,
    Script = 18,
    FilesToIndex = 19,
    InterlacedOutput = 20,
    MkvmergeVersion = 21,
    TimecodeFile = 22,
    Format = 23,
    VideoHandling = 24,
    Srt2AssForEmbedding = 25,
    Mpeg4Fourcc = 26,
    InterlacedAvc = 27,
    TsMuxeRVersion = 28,
    Encoder = 29,
    DisplayRotation = 30, // the clockwise turn (0, 90, 180, 270) a passed-through track asks for when shown
    Count = 31
};
}

// The clockwise quarter turn (0, 90, 180 or 270) the information entry's
// passed-through track asks for when shown.
int displayTurn(const QStringList &information);

// The 31 information fields of the source, or an empty list when the frame
// count is missing (the caller then has no list to build). encoderCalls are
// the encoder generator's calls (empty for passthrough and extraction). With
// an encoder model, the script hook stores the generated script in the
// context.
QStringList generateCallInfos(VideoCallContext &context, const QStringList &encoderCalls);

// The information fields as one entry: joined by " ### " so that splitting
// outside quotes gives them back (paths are quoted). Empty, with an ERROR,
// when a field would not read back (it holds the separator).
QString joinCallInfos(const QStringList &infos);
// The fields of an information entry, empty fields kept.
QStringList splitCallInfos(const QString &entry);

// The chapter model's chapters (entries joined by " ### ") whose source field
// is exactly "Source_" + the context's source id, joined again by " ### ".
QString chaptersOfSource(const VideoCallContext &context);

// The stretch factor the muxer applies (information field 17).
QString stretchFactor(const VideoCallContext &context);
