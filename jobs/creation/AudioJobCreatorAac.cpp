// The external AAC encoders (fhgaacenc, qaac, fdkaac, faac, neroAacEnc), each
// reading the decoded audio on standard input.
#include "jobs/creation/AudioJobCreator.h"

#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/AudioStdinEncoder.h"

using namespace AudioQueueEntry;
using namespace AudioStdinEncoder;

namespace {

// The values are positions in aacProfiles, so their order has to follow that vocabulary:
// createRawToQaac looks up aacProfiles.at(HighEfficiency), and a reordered list on either side
// would hand --he to the wrong profile.
enum AacProfile { LowComplexity, HighEfficiency, HighEfficiencyV2, Auto };

// For an AAC target position 34 holds the encoder's mode ("cbr", "vbr",
// "cvbr", "abr", "alac").
constexpr int AacMode = DtsByteSwap;

// The encoder's word for the entry's profile (position 7), in the order of
// the profile vocabulary; empty for a profile without one.
QString profileWord(const QStringList &entry, const QStringList &words)
{
    // A profile outside the vocabulary gives -1 and so the empty string. QStringList::value also
    // returns an empty string past the end of the list, which lets an encoder give fewer words
    // than there are profiles: position 3 in a list of three words is simply "no word". The entry
    // itself must reach AudioExtra, as at() does not tolerate a short list.
    const int profile = aacProfiles.indexOf(entry.at(AudioExtra));
    return profile >= 0 ? words.value(profile) : QString();
}

// Supplies what the five encoders share: the builder's name, the .aac extension and a test of that
// extension that ignores case. Each builder then adds its own check and command, and hooks where
// it needs them, before it hands the step to encode.
EncoderStep aacEncoder(const QString &builderName)
{
    return EncoderStep(builderName, QStringLiteral(".aac"), ExtensionTest::EndsWithIgnoreCase);
}

} // namespace

// Chooses the builder by the encoder's name, compared exactly, case included. FAAC and FDK also
// need their tool to be present. Whatever a chosen builder returns is passed on unchanged, even an
// empty string; only the "NOTHING" of the last branch tells createRawToTargetFormat to go on to
// ffmpeg.
QString AudioJobCreator::createAudioJobRawToAac(const QString &encoder, const MainModelJobElement &mainElement,
                                                QStringList &entry, bool inputIsIntermediate,
                                                const MiscModelJobElement &miscElement, bool &cutApplied,
                                                const QString &parentJobId)
{
    QString output;
    if (encoder == QLatin1String("fhgaacenc")) {
        output = createRawToFhgAac(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
        sendMessage(INFO, QStringLiteral("createRawToFhgAacEnc output"), output);
    } else if (encoder == QLatin1String("qaac")) {
        output = createRawToQaac(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
        sendMessage(INFO, QStringLiteral("createRawToQaac output"), output);
    } else if (encoder == QLatin1String("FAAC") && miscElement.hasFaac) {
        output = createRawToFaac(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
        sendMessage(INFO, QStringLiteral("createRawToFaac output"), output);
    } else if (encoder == QLatin1String("nero")) {
        output = createRawToNero(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
        sendMessage(INFO, QStringLiteral("createRawToNero output"), output);
    } else if (miscElement.hasFDKAACEnc && encoder == QLatin1String("FDK")
               && entry.value(EncodingMode).trimmed() == QLatin1String("bitrate")) {
        // fdkaac is only used at a bitrate; its quality modes are left to ffmpeg.
        output = createRawToFdkaac(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
        sendMessage(INFO, QStringLiteral(" -> createRawToFDKAacEnc output"), output);
    } else {
        // Reached for an unknown encoder name, but also for "FAAC" without hasFaac and for "FDK"
        // in a mode other than "bitrate". The caller compares this exact text, so both places have
        // to change together.
        return QStringLiteral("NOTHING");
    }
    return output;
}

// Fills an EncoderStep with lambdas and lets encode run it, the pattern of all builders here. The
// lambdas hold name and mainElement by reference, so the step must not outlive this call.
QString AudioJobCreator::createRawToFhgAac(const MainModelJobElement &mainElement, QStringList &entry,
                                           bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                           bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToFhgAac");
    // Being static, the list can be used inside the command lambda without a capture. Its order is
    // that of aacProfiles, as profileWord requires.
    static const QStringList profiles = {QStringLiteral("lc"), QStringLiteral("he"), QStringLiteral("hev2"),
                                         QStringLiteral("auto")};
    EncoderStep fhg = aacEncoder(name);
    fhg.check = [&name](const QStringList &entry) {
        const QString mode = entry.at(AacMode);
        // For alac the command writes neither a number nor a profile, so nothing else in the entry
        // has to be valid. The profile is demanded for cbr alone, because only there does the
        // command write --profile, which would be left without its word if the profile were
        // unknown.
        if (mode == QLatin1String("alac"))
            return true;
        // Without --cbr or --vbr before it fhgaacenc takes the number for its
        // input file.
        return requireChoice(name, QStringLiteral("the fhgaacenc rate mode"), mode,
                             {QStringLiteral("cbr"), QStringLiteral("vbr"), QStringLiteral("alac")})
               && requireNumber(name, QStringLiteral("the bitrate or preset"), entry.at(BitrateOrQuality))
               && (mode != QLatin1String("cbr")
                   || requireChoice(name, QStringLiteral("the AAC profile"), entry.at(AudioExtra), aacProfiles));
    };
    fhg.afterDelayCut = [&mainElement, this](QStringList &entry) {
        adjustDelayForMkvmerge(entry, mainElement, jobOutput());
    };
    fhg.shortenOutput = true;
    fhg.command = [this](const QStringList &entry, const QString &out) {
        const QString mode = entry.at(AacMode);
        // A WAV stream written into a pipe cannot have its length filled in afterwards, so the
        // encoder is told to read to the end of its input instead of trusting the header.
        QStringList arguments = {QStringLiteral("fhgaacenc"), QStringLiteral("--ignorelength")};
        if (mode == QLatin1String("alac")) {
            arguments << QStringLiteral("--alac");
        } else {
            if (mode == QLatin1String("cbr"))
                arguments << QStringLiteral("--cbr");
            else if (mode == QLatin1String("vbr"))
                arguments << QStringLiteral("--vbr");
            // The number has to follow its mode directly. A vbr entry with preset 4 gives
            // "fhgaacenc --ignorelength --vbr 4 - out"; a cbr entry at 128 with the first profile
            // gives "--cbr 128 --profile lc" in the same place.
            arguments << entry.at(BitrateOrQuality);
            if (mode == QLatin1String("cbr")) {
                arguments << QStringLiteral("--profile ") + profileWord(entry, profiles);
                // The test looks at the job's final output, not at the file this command writes:
                // ADTS framing is asked for when the job ends in a raw stream.
                if (isRawOutputFile(jobOutput()))
                    arguments << QStringLiteral("--adts");
            }
        }
        // Both are positional for fhgaacenc, input first: the dash stands for standard input and
        // the output file comes after it.
        arguments << QStringLiteral("-") << out;
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, fhg, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

// Depending on needsSoxManipulation, qaac is fed either bare samples, which the command has to
// describe, or a WAV stream. The check covers the values of both cases, so it need not know which
// one applies.
QString AudioJobCreator::createRawToQaac(const MainModelJobElement &mainElement, QStringList &entry,
                                         bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                         bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToQaac");
    EncoderStep qaac = aacEncoder(name);
    qaac.check = [&name](const QStringList &entry) {
        // alac excuses the entry from a number only outside the bitrate mode. The command tests
        // isBitrateMode first, so an entry with both writes a bitrate after all and needs a valid
        // one.
        const bool alac = !isBitrateMode(entry) && entry.at(AacMode) == QLatin1String("alac");
        return (alac || requireNumber(name, QStringLiteral("the bitrate or quality"), entry.at(BitrateOrQuality)))
               && requireWholeNumber(name, QStringLiteral("the channel count"), entry.at(Channels).trimmed())
               && requireWholeNumber(name, QStringLiteral("the sample rate"), entry.at(TargetSampleRate));
    };
    qaac.afterDelayCut = [&mainElement, this](QStringList &entry) {
        adjustDelayForMkvmerge(entry, mainElement, jobOutput());
    };
    qaac.command = [this](const QStringList &headEntry, const QString &out) {
        const QString mode = headEntry.at(AacMode);
        // sox hands qaac headerless samples; the decoder alone hands it a WAV
        // stream, whose header qaac reads itself.
        const bool raw = needsSoxManipulation(headEntry);
        QStringList arguments = {QStringLiteral("qaac")};
        // The version is compared as a decimal number, and 2.11 itself does not get the switch.
        // Empty or unreadable text converts to 0, so an unknown version leaves --no-delay out.
        if (headEntry.at(QaacVersion).trimmed().toDouble() > 2.11)
            arguments << QStringLiteral("--no-delay");
        arguments << QStringLiteral("--threading");
        if (raw) {
            // Bare samples carry no format, so channel count and rate must be stated here. They
            // belong together with the --raw further down, which hangs on the same flag: one
            // without the other would make qaac misread its input.
            arguments << QStringLiteral("--raw-channels ") + QString::number(encoderInputChannels(headEntry))
                      << QStringLiteral("--raw-rate ") + headEntry.at(TargetSampleRate);
        }
        if (isBitrateMode(headEntry)) {
            // qaac reads a bare number as an input file, so a bitrate always
            // comes with its mode: another mode (a stored "vbr", an empty
            // field) asks for a rate at that bitrate, qaac's constrained VBR,
            // the mode the settings start with.
            const QString bitrateMode = qaacBitrateModes.contains(mode) ? mode : QStringLiteral("cvbr");
            // A stored "vbr" with 192 becomes "--cvbr 192", while a mode listed in
            // qaacBitrateModes is used as it stands.
            arguments << QStringLiteral("--") + bitrateMode << headEntry.at(BitrateOrQuality);
        } else if (mode == QLatin1String("alac")) {
            arguments << QStringLiteral("--alac");
        } else {
            // Outside the bitrate mode every mode except alac ends here, and the field is then
            // read as a quality: 91 gives "--tvbr 91".
            arguments << QStringLiteral("--tvbr ") + headEntry.at(BitrateOrQuality);
        }
        // ADTS frames AAC only, so a lossless alac stream is kept out even when the job's output
        // is raw.
        if (isRawOutputFile(jobOutput()) && mode != QLatin1String("alac"))
            arguments << QStringLiteral("--adts");
        // Only this profile has a switch here; with the others nothing is added and qaac stays
        // with its default.
        if (headEntry.at(AudioExtra) == aacProfiles.at(HighEfficiency))
            arguments << QStringLiteral("--he");
        if (raw)
            arguments << QStringLiteral("--raw");
        arguments << QStringLiteral("-") << QStringLiteral("-o ") + out;
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, qaac, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

// createAudioJobRawToAac comes here only in the bitrate mode, which is why the command has no
// quality branch.
QString AudioJobCreator::createRawToFdkaac(const MainModelJobElement &mainElement, QStringList &entry,
                                           bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                           bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToFdkaac");
    // fdkaac takes its profiles as numbers. There is no fourth entry, so Auto yields an empty word
    // and --profile is left out.
    static const QStringList profiles = {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("29")};
    EncoderStep fdkaac = aacEncoder(name);
    fdkaac.check = [&name](const QStringList &entry) {
        // The command turns kbit/s into bit/s by appending "000" as text: 128 becomes 128000. That
        // works for whole numbers only, as 128.5 would turn into 128.5000.
        return requireWholeNumber(name, QStringLiteral("the bitrate"), entry.at(BitrateOrQuality));
    };
    fdkaac.command = [](const QStringList &entry, const QString &out) {
        // fdkaac takes bit/s.
        QStringList arguments = {QStringLiteral("fdkaac"),
                                 QStringLiteral("--bitrate ") + entry.at(BitrateOrQuality) + QStringLiteral("000")};
        const QString profile = profileWord(entry, profiles);
        if (!profile.isEmpty())
            arguments << QStringLiteral("--profile ") + profile;
        // Unlike fhgaacenc and qaac, fdkaac gets its transport format whatever the job's output
        // is.
        arguments << QStringLiteral("--transport-format 2") << QStringLiteral("--adts-crc-check")
                  << QStringLiteral("--ignorelength") << QStringLiteral("-o ") + out << QStringLiteral("-");
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, fdkaac, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

QString AudioJobCreator::createRawToFaac(const MainModelJobElement &mainElement, QStringList &entry,
                                         bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                         bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToFaac");
    EncoderStep faac = aacEncoder(name);
    faac.check = [&name](const QStringList &entry) {
        return requireRate(name, entry)
               && requireWholeNumber(name, QStringLiteral("the sample rate"), entry.at(TargetSampleRate));
    };
    faac.command = [](const QStringList &entry, const QString &out) {
        // The same field is a bitrate or a quality depending on the mode, so the switch and the
        // number must be chosen from the same entry.
        QStringList arguments = {QStringLiteral("faac"), (isBitrateMode(entry) ? QStringLiteral("-b ")
                                                                                : QStringLiteral("-q "))
                                                             + entry.at(BitrateOrQuality)};
        arguments << QStringLiteral("-c ") + entry.at(TargetSampleRate) << QStringLiteral("-w")
                  << QStringLiteral("-o ") + out << QStringLiteral("-");
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, faac, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}

QString AudioJobCreator::createRawToNero(const MainModelJobElement &mainElement, QStringList &entry,
                                         bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                         bool &cutApplied, const QString &parentJobId)
{
    const QString name = QStringLiteral("createRawToNero");
    // These words are complete switches, dash included, and go into the command without a
    // --profile before them. Auto has none and adds nothing.
    static const QStringList profiles = {QStringLiteral("-lc"), QStringLiteral("-he"), QStringLiteral("-hev2")};
    EncoderStep nero = aacEncoder(name);
    nero.check = [&name](const QStringList &entry) {
        return requireRate(name, entry);
    };
    // Makes the delay adjustment ahead of the delay cut, where fhgaacenc and qaac make it in their
    // afterDelayCut hook.
    nero.beforeDelayCut = [&mainElement, &name, this](QStringList &entry) {
        sendMessage(INFO, name);
        adjustDelayForMkvmerge(entry, mainElement, jobOutput());
    };
    nero.startTrace = [](const QString &input) { sendMessage(INFO, QStringLiteral(" input"), input); };
    nero.command = [](const QStringList &entry, const QString &out) {
        // neroAacEnc takes bit/s, and its quality from 0 to 1.
        QStringList arguments = {QStringLiteral("neroAacEnc")};
        // Bitrate 128 is written as "-br 128000" by appending text, so it has to be whole; quality
        // 50 is divided by 100 and becomes 0.5.
        if (isBitrateMode(entry))
            arguments << QStringLiteral("-br ") + entry.at(BitrateOrQuality) + QStringLiteral("000");
        else
            arguments << QStringLiteral("-q ") + shortNumber(entry.at(BitrateOrQuality).toDouble() / 100.0);
        const QString profile = profileWord(entry, profiles);
        if (!profile.isEmpty())
            arguments << profile;
        arguments << QStringLiteral("-ignorelength") << QStringLiteral("-if -") << QStringLiteral("-of ") + out;
        return arguments.join(QLatin1Char(' '));
    };
    return encode(*this, nero, mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
}
