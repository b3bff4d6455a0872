// The AC-3 (aften), DTS (dcaenc), Vorbis (oggenc) and FLAC (FLACCL) encoders,
// each reading the decoded audio on standard input.
#include "jobs/creation/AudioJobCreator.h"

#include "core/CommandText.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/AudioStdinEncoder.h"

using namespace AudioQueueEntry;
using namespace AudioStdinEncoder;

// The position of the name in aftenDrcProfiles is itself the number given to aften, so the third
// profile becomes "-dynrng 2". Reordering that vocabulary would change the profile in the call
// without any error showing up.
void AudioJobCreator::aftenDynamicRangeOption(const QString &profileName, QStringList &arguments)
{
    // aften numbers its profiles 0 to 4 in the order of the vocabulary; "None"
    // and every other text leave aften's default.
    const int profile = aftenDrcProfiles.indexOf(profileName);
    // indexOf gives -1 for a text the list does not hold, and the upper bound keeps a sixth or
    // later entry out of the call. Option and number go in as one list item; joining the list with
    // blanks makes them two arguments.
    if (profile >= 0 && profile <= 4)
        arguments << QStringLiteral("-dynrng ") + QString::number(profile);
}

// Extends call in place. Each piece brings its own leading blank, because createRawToDcaenc passes
// a command that ends directly in the output name. In bitrate mode with 1509 and the mapping "C",
// the text gains " -b 1509 -c 1".
void AudioJobCreator::addDcaencOptions(const QStringList &entry, QString &call)
{
    // The value goes in as it stands. The check in createRawToDcaenc has asked for a whole number
    // in just this mode; in the other mode neither the check nor the call uses it.
    if (isBitrateMode(entry))
        call += QStringLiteral(" -b ") + entry.at(BitrateOrQuality);
    if (entry.at(DtsByteSwap) == QLatin1String("true"))
        call += QStringLiteral(" -e ");
    // The layouts as the analyser writes them, blanks included.
    static const QList<QPair<QString, QString>> layouts = {
        {QStringLiteral("Front: L C R, Side: L R, LFE"), QStringLiteral("-c 10 -f")},
        {QStringLiteral("Front: L R, Side: L R,LFE"), QStringLiteral("-c 9 -f")},
        {QStringLiteral("Front: L R, Side: L R"), QStringLiteral("-c 9")},
        {QStringLiteral("Front: L R,   Side: C"), QStringLiteral("-c 7")},
        {QStringLiteral("L R,   Side: LFE"), QStringLiteral("-c 3 -f")},
        {QStringLiteral("C"), QStringLiteral("-c 1")}};
    const QString mapping = entry.at(ChannelMapping);
    // The whole text has to match, so "C" does not catch a longer layout that merely contains a C,
    // and the order of the table does not matter. A single blank more or less makes a layout
    // unknown, and an unknown layout adds no "-c" at all.
    for (const auto &layout : layouts) {
        if (mapping == layout.first) {
            call += QLatin1Char(' ') + layout.second;
            break;
        }
    }
}

// Describes aften as an EncoderStep, with a check of the entry's values and a function that writes
// the command, and leaves the rest to encode(). entry and cutApplied are passed on by reference,
// so changes made there reach the caller. The check holds name by reference, which is valid
// because encode() is called before this function returns.
QString AudioJobCreator::createRawToAften(const MainModelJobElement &mainElement, QStringList &entry,
                                          bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                          bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToAften");
    EncoderStep aften(name, QStringLiteral(".ac3"));
    aften.aftenJob = true;
    // An empty dialogue normalisation passes, since the command then leaves the option out; any
    // other text must be a whole number because it is pasted into the call. at() needs an entry
    // that reaches these positions, and the length is not tested here.
    aften.check = [&name](const QStringList &entry) {
        const QString dnorm = entry.at(AftenDNorm);
        return requireRate(name, entry)
               && (dnorm.isEmpty() || requireWholeNumber(name, QStringLiteral("the dialogue normalisation"), dnorm));
    };
    // The parameter hides the outer entry on purpose of scope: the command is written from the
    // entry that encode() hands in, not from the one the builder received.
    aften.command = [this](const QStringList &entry, const QString &out) {
        // "-v 2" is two arguments whichever decoder feeds aften; as one quoted
        // argument aften would not know it.
        QStringList arguments = {QStringLiteral("aften"), QStringLiteral("-v 2"), QStringLiteral("-pad 0")};
        aftenDynamicRangeOption(entry.at(AftenDrcSignal), arguments);
        // 31 is aften's own default; an empty value leaves it too.
        const QString dnorm = entry.at(AftenDNorm);
        if (!dnorm.isEmpty() && dnorm != QLatin1String("31"))
            arguments << QStringLiteral("-dnorm ") + dnorm;
        arguments << QStringLiteral("-readtoeof 1");
        // The entry holds the quality times one hundred: 240 becomes 2.4 after "-q". A bitrate is
        // passed on unscaled.
        if (isBitrateMode(entry))
            arguments << QStringLiteral("-b ") + entry.at(BitrateOrQuality);
        else
            arguments << QStringLiteral("-q ") + shortNumber(entry.at(BitrateOrQuality).toDouble() / 100.0);
        // aften takes input and output by position, so "-" for standard input has to stand
        // directly before the output name.
        arguments << QStringLiteral("-") << out;
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, aften, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

// Works like createRawToAften, with a command that starts as one string instead of a list because
// addDcaencOptions appends to a string.
QString AudioJobCreator::createRawToDcaenc(const MainModelJobElement &mainElement, QStringList &entry,
                                           bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                           bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToDcaenc");
    EncoderStep dcaenc(name, QStringLiteral(".dts"), ExtensionTest::EndsWithWord);
    // The number is only tested when it will be used: outside bitrate mode addDcaencOptions writes
    // no "-b", so whatever the field holds does no harm to the call.
    dcaenc.check = [&name](const QStringList &entry) {
        return !isBitrateMode(entry)
               || requireWholeNumber(name, QStringLiteral("the bitrate"), entry.at(BitrateOrQuality));
    };
    dcaenc.command = [this](const QStringList &entry, const QString &out) {
        QString command = QStringLiteral("dcaenc -i - -o ") + out;
        addDcaencOptions(entry, command);
        return command + QStringLiteral(" -l");
    };
    return encode(*this, dcaenc, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

QString AudioJobCreator::createRawToOggEnc(const MainModelJobElement &mainElement, QStringList &entry,
                                           bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                           bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToOggEnc");
    EncoderStep oggenc(name, QStringLiteral(".ogg"));
    // oggenc's quality runs from -1 to 10.
    oggenc.check = [&name](const QStringList &entry) { return requireRate(name, entry, true); };
    oggenc.command = [](const QStringList &entry, const QString &out) {
        // The decoding head always hands over a WAV stream, and oggenc takes
        // channels and rate from its header. In raw mode ("-r", or any of
        // "-C"/"-R") oggenc would read that header as samples, which shifts
        // every channel of a multichannel stream.
        QStringList arguments = {QStringLiteral("oggenc"), QStringLiteral("--quiet"), QStringLiteral("--ignorelength")};
        // The inner brackets pick the option first, and the value is then joined to whichever was
        // picked: 192 in bitrate mode gives "-b 192", 5 otherwise gives "-q 5".
        arguments << (isBitrateMode(entry) ? QStringLiteral("-b ") : QStringLiteral("-q "))
                         + entry.at(BitrateOrQuality);
        // Here the output is named by "-o", so the closing "-" is the only positional argument and
        // means standard input.
        arguments << QStringLiteral("--utf8") << QStringLiteral("-o ") + out << QStringLiteral("-");
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, oggenc, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

QString AudioJobCreator::createRawToFlacCL(const MainModelJobElement &mainElement, QStringList &entry,
                                           bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                           bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToFlacCL");
    EncoderStep flaccl(name, QStringLiteral(".flac"));
    // Type and platform may be empty, which matches the command below: it drops the option for an
    // empty value. Level and thread count are written in every call and so must pass every time.
    flaccl.check = [&name](const QStringList &entry) {
        const QString type = entry.at(FlacclOpenCLType);
        const QString platform = entry.at(FlacclOpenCLPlatform);
        // The levels the audio settings offer; FLACCL reads a larger number
        // as another switch.
        return requireWholeNumberIn(name, QStringLiteral("the compression level"), entry.at(BitrateOrQuality), 0, 8)
               && requireWholeNumber(name, QStringLiteral("the CPU thread count"), entry.at(FlacclCpuThreads))
               && (type.isEmpty() || requireChoice(name, QStringLiteral("the OpenCL type"), type, openClDeviceTypes))
               && (platform.isEmpty()
                   || requireChoice(name, QStringLiteral("the OpenCL platform"), platform, openClPlatforms));
    };
    flaccl.command = [](const QStringList &entry, const QString &out) {
        // The level is the switch itself, so 8 turns into "-8" with no option name before it.
        QStringList arguments = {QStringLiteral("FLACCL"), QStringLiteral("-") + entry.at(BitrateOrQuality),
                                 QStringLiteral("--cpu-threads ") + entry.at(FlacclCpuThreads)};
        if (!entry.at(FlacclOpenCLType).isEmpty())
            arguments << QStringLiteral("--opencl-type ") + entry.at(FlacclOpenCLType);
        // The items are joined with blanks, so a platform name of several words would fall apart
        // into several arguments without the quoting. The type is written bare, having been
        // checked against a fixed list.
        if (!entry.at(FlacclOpenCLPlatform).isEmpty())
            arguments << QStringLiteral("--opencl-platform ") + CommandText::quote(entry.at(FlacclOpenCLPlatform));
        arguments << QStringLiteral("--slow-gpu") << QStringLiteral("-o ") + out << QStringLiteral("-");
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, flaccl, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}
