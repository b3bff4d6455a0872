#pragma once

#include <QString>
#include <QStringList>

// The text form of the audio queue (the AudioModel field "audioQueue"): the
// entries joined by " ### ", each entry exactly 67 values joined by ";", read
// and written position by position.
//
// Values come from outside (file names, track titles, languages, channel
// mappings, codec names), so a value that holds ";" or "#", starts or ends
// with white space, holds a line break, or itself starts with "%%" is written
// escaped ("%%" and its percent-encoded UTF-8, see core/helpers/EscapedText.h)
// and can never shift a position or split an entry. Ordinary values are
// written as they are. Every reader splits through splitEntry, which decodes,
// and refuses an entry that does not have exactly 67 values.
namespace AudioQueue {

inline constexpr int positionCount = 67;

enum Position : int {
    Input = 0,                 // source file, DVD folder or Blu-ray playlist
    AudioId = 1,               // the stream's id in its source
    TargetFormat = 2,          // lower case; for pass-through the input's format
    Channels = 3,              // channel count or layout of the stream
    EncodingMode = 4,          // "bitrate", "quality" or "passthrough"
    BitrateOrQuality = 5,
    Encoder = 6,               // "nero", "qaac", "LAME", "aften", "faac" (ffmpeg's), "FAAC" (the program) ...
    AudioExtra = 7,
    InputSampleRate = 8,
    Gain = 9,                  // "auto" or dB
    Language = 10,
    Delay = 11,                // ms to apply
    Length = 12,
    InputFormat = 13,
    StreamIndex = 14,
    FFmpegId = 15,
    Downmix = 16,
    Mp4Id = 17,
    HeAac = 18,
    PlaylistItems = 19,
    RawAudioInput = 20,
    StreamCount = 21,
    ChangeSpeed = 22,
    SpeedFrom = 23,
    SpeedTo = 24,
    AdjustPitch = 25,
    DefaultTrack = 26,
    AutoMp4DelayCutFix = 27,
    NoMplayerExtraction = 28,
    TempoOption = 29,
    ResamplingNeeded = 30,
    TargetSampleRate = 31,
    MkvId = 32,                // "unknown" when the input is no Matroska file
    SourceDelay = 33,          // ms the source has the stream later than its picture, as analysed; empty in older entries
    DtsByteSwap = 34,          // dts: byte swap; aac: "alac" or the qaac/fhgaacenc rate mode
    FixInputWithDelayCut = 35,
    InVideoContainer = 36,
    ForcedTrack = 37,
    ChannelMapping = 38,
    Stretch = 39,
    SoxCustom = 40,
    UserDelay = 41,
    MkvDelayFix = 42,
    DvdTitle = 43,
    DrcMode = 44,
    DrcRangeLimit = 45,        // range ":_:" limit
    OpusComplexity = 46,
    OpusFrameSize = 47,
    OpusExpectedLoss = 48,
    OpusMaxDelay = 49,
    BitDepth = 50,
    OpusUncoupled = 51,
    ContainerRequirement = 52,
    Codec = 53,
    Latm = 54,
    InternalId = 55,           // program-wide entry number
    PitchMulDiv = 56,
    AftenDrcSignal = 57,
    AftenDNorm = 58,
    Title = 59,
    QaacVersion = 60,
    FlacBitsPerSample = 61,
    GainMethod = 62,
    FlacclCpuThreads = 63,
    FlacclOpenCLType = 64,
    FlacclOpenCLPlatform = 65,
    TsMuxeRId = 66
};

inline QString entrySeparator() { return QStringLiteral(" ### "); }
inline QChar valueSeparator() { return QLatin1Char(';'); }

// A value as it is written into an entry (escaped where needed) and back.
QString encodeValue(const QString &value);
// False for a damaged escaped value; value is then left as it was.
bool decodeValue(const QString &text, QString *value);

// The decoded source (first value) of an entry; also read from an entry
// too short to be used. Empty for a damaged value.
QString entryInput(const QString &entry);

// An entry of 67 empty values, to be filled by position.
QStringList blank();

// The entry text of exactly 67 values; a null text and *error for any other
// count.
QString joinEntry(const QStringList &values, QString *error = nullptr);
// The 67 decoded values of an entry text; an empty list and *error for an
// entry of another count or with a damaged escaped value.
QStringList splitEntry(const QString &entry, QString *error = nullptr);

// The entry texts of a queue text (not decoded); none for a blank queue.
QStringList entries(const QString &queue);
// The queue text of these entries, in this order.
QString joinEntries(const QStringList &entries);
// The queue with the entry appended at its end: the entry alone when the
// queue is blank, else queue + " ### " + entry.
QString appendEntry(const QString &queue, const QString &entry);

// The entry with the positions that depend on the rest of the queue or on
// the order of building blanked: the Matroska default and forced flags and
// the entry number. An entry that does not read as 67 values compares as it
// stands.
QString comparisonText(const QString &entry);
// What the audio tab's list shows of an entry: its source file and stream
// (number, language, title), the stream's format and channels, and what
// becomes of it, e.g. "clip.mkv, audio 2 (eng): aac, 2 channels -> mp3 128
// kbit/s (lame)". An entry that does not read as 67 values shows as it
// stands.
QString description(const QString &entry);

// True when the queue already holds an entry that equals this one apart from
// those three positions.
bool isDuplicate(const QString &queue, const QString &entry);

} // namespace AudioQueue
