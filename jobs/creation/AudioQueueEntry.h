#pragma once

#include <QString>
#include <QStringList>

// One entry of the audio queue: the audio area writes 67 texts joined by ";"
// in fixed positions (values never hold ";"). The builders read an entry by
// position and change positions 0 and 11 in place as the chain goes on.
//
// An entry from an older or edited job list or profile may be shorter; such
// an entry is refused as a whole (split() sends an ERROR and gives an empty
// list) so that no builder ever reads past its end.
namespace AudioQueueEntry {

inline constexpr int positionCount = 67;

// The positions audio job creation reads. 20, 21, 29, 33, 42, 50 and 62 are
// written by the audio area and not read here.
enum Position : int {
    Input = 0,                // source file, DVD folder or Blu-ray playlist
    AudioId = 1,              // the stream's id in its source
    TargetFormat = 2,         // audio format in lower case; for pass-through the input's format
    Channels = 3,             // channel count of the stream
    EncodingMode = 4,         // "bitrate", "quality" or the pass-through text
    BitrateOrQuality = 5,     // flac: compression level, pcm: sample form
    Encoder = 6,              // "nero", "qaac", "LAME", "aften", "flaccl", "ogg", "opus" ...
    AudioExtra = 7,           // "cbrMP3", "downsampleDTSHD", "wav"/"wavpcm" ...
    InputSampleRate = 8,      // Hz
    Gain = 9,                 // "auto" or dB
    Language = 10,
    Delay = 11,               // output delay in ms, "0" for none
    Length = 12,              // stream length, handed to every audio sub-job
    InputFormat = 13,         // "vorbis", "wma", "truehd", an AC-3 form or the analysed label
    StreamIndex = 14,
    FFmpegId = 15,
    Downmix = 16,             // one of the downmix choices
    Mp4Id = 17,
    HeAac = 18,               // "true" when HE-AAC is signalled
    PlaylistItems = 19,       // for .mpls inputs
    ChangeSpeed = 22,
    SpeedFrom = 23,
    SpeedTo = 24,
    AdjustPitch = 25,
    DefaultTrack = 26,
    AutoMp4DelayCutFix = 27,
    NoMplayerExtraction = 28,
    ResamplingNeeded = 30,
    TargetSampleRate = 31,    // Hz, handed to every audio sub-job
    MkvId = 32,               // "unknown" when the input is no Matroska file
    DtsByteSwap = 34,
    FixInputWithDelayCut = 35,
    InVideoContainer = 36,    // "true" when the stream lies in the video's container with video
    ForcedTrack = 37,
    ChannelMapping = 38,
    Stretch = 39,             // fraction, "1/1" for none
    SoxCustom = 40,
    UserDelay = 41,           // the user's delay in ms, uncorrected
    DvdTitle = 43,
    DrcMode = 44,
    DrcRangeLimit = 45,       // range ":_:" limit
    OpusComplexity = 46,
    OpusFrameSize = 47,
    OpusExpectedLoss = 48,
    OpusMaxDelay = 49,
    OpusUncoupled = 51,
    ContainerRequirement = 52, // "No tsMuxeR", "Force FFmpeg" ...
    Codec = 53,
    Latm = 54,
    InternalId = 55,
    PitchMulDiv = 56,
    AftenDrcSignal = 57,
    AftenDNorm = 58,
    Title = 59,
    QaacVersion = 60,
    FlacBitsPerSample = 61,
    FlacclCpuThreads = 63,
    FlacclOpenCLType = 64,
    FlacclOpenCLPlatform = 65,
    TsMuxeRId = 66
};

// The entry's positions, empty ones kept. A text with fewer than 67
// positions gives an empty list and an ERROR naming the entry and how many
// positions it has; more positions than 67 are kept as they are.
QStringList split(const QString &entry);

// True when every position up to the last one read is present.
inline bool isComplete(const QStringList &entry) { return entry.size() >= positionCount; }

// The text at position, empty when the entry has no such position.
inline QString value(const QStringList &entry, int position) { return entry.value(position); }

// Sets a position, growing a short list with empty positions first.
void setValue(QStringList &entry, int position, const QString &text);

// An entry of 67 empty positions, to be filled by position (tests and callers
// that build an entry by hand).
QStringList blank();

inline QString join(const QStringList &entry) { return entry.join(QLatin1Char(';')); }

} // namespace AudioQueueEntry
