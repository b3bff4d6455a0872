#pragma once

#include "calls/records/JobElements.h"

#include <QString>
#include <QStringList>

#include <functional>

class AudioJobCreator;

// What the encoders that read the decoded audio on standard input (aften,
// dcaenc, oggenc, FLACCL, the AAC encoders, lame, opusenc) have in common:
// the delay cut, the decoding head (with sox where the entry needs it), the
// forced extension, the encoding and clean-up sub-jobs, and the rename of a
// raw output or the track markers of a muxed one. Each encoder only says how
// its own words are made.
namespace AudioStdinEncoder {

// How a generated name is tested for the encoder's extension before the
// extension is forced.
enum class ExtensionTest {
    EndsWith,           // ends with the extension, dot included, same case
    EndsWithIgnoreCase, // the same in any letter case
    EndsWithWord        // ends with the extension's word, without its dot
};

struct EncoderStep
{
    EncoderStep(const QString &builderName, const QString &extension,
                ExtensionTest extensionTest = ExtensionTest::EndsWith)
        : builderName(builderName), extension(extension), extensionTest(extensionTest)
    {
    }

    QString builderName;  // the INFO trace label ("createRawToOggEnc")
    QString extension;    // with its dot (".ogg")
    ExtensionTest extensionTest = ExtensionTest::EndsWith;
    bool aftenJob = false;     // emitted as an aften job, its head built as an argument list
    bool shortenOutput = false; // the encoder takes the short form of the output path
    // True when the entry's values let the encoder be called; otherwise it has
    // sent an ERROR and nothing is emitted. Runs before any sub-job.
    std::function<bool(const QStringList &entry)> check;
    // Entry adjustments around the delay cut (the mkvmerge delay rule).
    std::function<void(QStringList &entry)> beforeDelayCut;
    std::function<void(QStringList &entry)> afterDelayCut;
    // Sends the start trace itself instead of "<builderName>: <input>".
    std::function<void(const QString &input)> startTrace;
    // The encoder's part of the call: program and arguments joined by
    // blanks, each value checked before. headEntry is the entry the decoding
    // head was made from, output the quoted output path.
    std::function<QString(const QStringList &headEntry, const QString &output)> command;
};

// Runs the frame for one entry and returns the stream text: the output path
// with its track markers, the plain path for a raw output job, or "" when the
// call could not be built (an ERROR has been sent).
QString encode(AudioJobCreator &creator, const EncoderStep &encoder, const MainModelJobElement &mainElement,
               QStringList &entry, bool inputIsIntermediate, const MiscModelJobElement &miscElement,
               bool &cutApplied, const QString &parentJobId);

// Position 4 asks for a bitrate rather than a quality.
bool isBitrateMode(const QStringList &entry);

// The entry the decoding head is built from. A stereo stream that is to
// become mono passes sox unchanged (sox only remixes what it has a matrix
// for), so the decoder itself is asked for the one channel; every other entry
// is decoded as it is.
QStringList headEntry(const QStringList &entry);

// The channel count of the audio that reaches the encoder.
int encoderInputChannels(const QStringList &headEntry);

// path with its extension replaced by extension (with its dot) unless the
// test already holds; a name without extension gets it appended.
QString withExtension(const QString &path, const QString &extension, ExtensionTest test);

// Value checks of entry positions that become encoder arguments. Each sends
// the ERROR "<builder>: <what> is no ... " with the value and returns false.
bool requireWholeNumber(const QString &builder, const QString &what, const QString &value);
// A whole number from low to high: what the settings offer.
bool requireWholeNumberIn(const QString &builder, const QString &what, const QString &value, int low, int high);
bool requireNumber(const QString &builder, const QString &what, const QString &value, bool allowSign = false);
// Position 5: a whole kbit/s in bitrate mode, else a quality (signed where
// the encoder's scale starts below 0).
bool requireRate(const QString &builder, const QStringList &entry, bool signedQuality = false);
bool requireChoice(const QString &builder, const QString &what, const QString &value, const QStringList &choices);

// A decimal text in the shortest form with up to six significant digits
// (240 / 100 gives "2.4", 1000 / 100 gives "10").
QString shortNumber(double value);

// The mkvmerge delay rule of the AAC encoders: from mkvmerge 5.3.0 on the
// muxer compensates the encoder delay itself, so an entry muxed into anything
// but Matroska goes back to the delay the user set (position 41).
void adjustDelayForMkvmerge(QStringList &entry, const MainModelJobElement &mainElement, const QString &jobOutput);

} // namespace AudioStdinEncoder
