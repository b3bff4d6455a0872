/*
 * Checks the queued audio and subtitle entries against the requested outputs and the available
 * tools, and hands back the first refusal as text; an empty string means nothing stands in the
 * way. checkAudioSettings pairs entries with output containers and lets the format and tsMuxeR
 * rules write into one shared message, which it tests after each entry. checkSubtitleSettings
 * reduces the outputs to distinct kinds, sorts each subtitle by its suffix and asks
 * checkSubtitleEntry about each pairing. Queue values are read by position, after their escaping
 * has been undone. Notices that do not block a job go out through sendMessage instead of the
 * return value.
 */
#include "jobs/checks/AudioSubtitleChecks.h"

#include "audio/AudioQueueEntry.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"
#include "jobs/checks/PreJobChecks.h"
#include "jobs/creation/SourceMatching.h"

#include <QFileInfo>
#include <QPair>
#include <QVector>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// A field the entry lacks reads as empty, so a short entry is checked like
// one whose remaining fields were left blank.
QString field(const QStringList &fields, int index)
{
    // Only the upper bound is tested, so the index must not be negative. An empty result then
    // fails comparisons such as == "passthrough", which leaves rules that need a set value
    // switched off.
    return index < fields.size() ? fields.at(index) : QString();
}

// The values of an audio queue entry as they were before the queue escaped
// them; also those of an entry of another length.
QStringList audioFields(const QString &entry)
{
    // The split has to come before the decoding: a decoded value may itself contain the separator
    // and would otherwise be cut into two fields, shifting each index after it.
    QStringList fields = entry.split(AudioQueue::valueSeparator());
    for (QString &value : fields) {
        QString decoded;
        // A value that decodeValue does not accept stays as it was split, so entries with
        // unescaped values can still be checked.
        if (AudioQueue::decodeValue(value, &decoded))
            value = decoded;
    }
    return fields;
}

// The line break goes in front of the text, so several findings for one entry stand on lines of
// their own, and the first one is set off by an empty line from the heading that
// checkAudioSettings adds.
void append(QString &message, const QString &text)
{
    message += lineEnd + text;
}

// What ffmpeg's mp4 muxer takes as it is (FLAC as its experimental
// feature, which the mux call enables). PCM, TrueHD, WMA and the like it
// refuses. Vorbis mp4 does not define: a stream copied from the source is
// coded anew as AAC when it is taken out, one coded as Vorbis ("ogg") is
// refused.
bool ffmpegMp4Takes(const QString &format)
{
    static const char *const taken[] = {"aac", "ac3", "ac-3", "e-ac-3", "eac3", "mp3", "mp2", "mp1", "mpa",
                                        "mpeg audio", "opus", "flac", "alac", "dts", "vorbis"};
    if (format == QLatin1String("ogg"))
        return false;
    // The names are looked for anywhere in the format, which the caller has already lowered:
    // "dts-hd" is taken because it contains "dts", while "pcm" contains none of the names and is
    // refused.
    for (const char *name : taken) {
        if (format.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

// The audio entries each output is checked against, paired with the
// output's container. Job generation gives each source of a several-input
// request only the queue entries that name its input, so each output is
// checked against those; otherwise every output gets the whole queue.
// Outputs of one container with the same entries are checked once.
struct AudioTarget
{
    QString container;
    QStringList entries;
};

// Builds the distinct pairs of container and entries. An output whose input is named by no entry
// gets an empty list, so no audio rule runs for it.
QVector<AudioTarget> audioTargets(const QStringList &outputs, const QStringList &entries,
                                  const VidraxModel &mainTabModel)
{
    const QStringList inputs = mainTabModel.getString(QStringLiteral("input")).split(CommandText::fieldSeparator());
    // Inputs and outputs are paired by position, which needs equal counts. With three inputs and
    // three outputs, output 2 is checked against the entries of input 2; with one input and three
    // outputs, or with DVD or Blu-ray support on, each output gets the whole queue.
    const bool bySource = outputs.size() > 1 && inputs.size() == outputs.size()
                          && !mainTabModel.getBool(QStringLiteral("DVDSupport"))
                          && !mainTabModel.getBool(QStringLiteral("BluraySupport"));
    QVector<AudioTarget> targets;
    for (int k = 0; k < outputs.size(); ++k) {
        AudioTarget target{PreJobChecks::getOutputContainer(outputs.at(k)), {}};
        if (bySource) {
            for (const QString &entry : entries) {
                if (SourceMatching::isAudioEntryOf(entry, inputs.at(k)))
                    target.entries << entry;
            }
        } else {
            target.entries = entries;
        }
        // The lists are compared in order as well as in content. Both ways of filling them keep
        // the queue's order, so the same selection compares equal, and two .mkv outputs sharing
        // the whole queue give one target.
        bool seen = false;
        for (const AudioTarget &known : targets)
            seen = seen || (known.container == target.container && known.entries == target.entries);
        if (!seen)
            targets << target;
    }
    return targets;
}

// Names the stream ffmpeg's mp4 muxer refuses and what to choose instead.
QString ffmpegMp4Refusal(const QStringList &fields, const QString &format)
{
    // With a stream id the text reads like "Audio stream 2 of a.mkv"; without one only the file
    // can be named.
    const QString id = field(fields, 1).trimmed();
    const QString stream = id.isEmpty()
                               ? MessageText(AudioSubtitleChecks::tr("An audio stream of %1")).arg(field(fields, 0)).toString()
                               : MessageText(AudioSubtitleChecks::tr("Audio stream %1 of %2"))
                                     .arg(id, field(fields, 0))
                                     .toString();
    // Both variants use %1 for the stream and %2 for the format, so the arguments below fit either
    // one. The result starts without a line break because append puts one in front.
    const QString why = format == QLatin1String("ogg")
                            ? AudioSubtitleChecks::tr("%1 (%2) can't go into an mp4 file: mp4 defines no Vorbis, and "
                                                      "players play no sound of it.")
                            : AudioSubtitleChecks::tr("%1 (%2) can't go into an mp4 file: ffmpeg, which muxes it, "
                                                      "does not take %2.");
    return MessageText(why)
               .arg(stream, format)
               .toString()
           + lineEnd
           + AudioSubtitleChecks::tr("Re-encode that stream (to aac, ac3, mp3, opus or flac), or choose mkv as output "
                                     "container.");
}

} // namespace

// Returns an empty string if the job may be made, otherwise the text of the refusal. Conditions on
// the whole job come first, then each entry is checked for each target, and the first entry with a
// finding ends the check.
QString AudioSubtitleChecks::checkAudioSettings(const VidraxModel &audioModel, const VidraxModel &mainTabModel,
                                                const VidraxModel &globalModel,
                                                const QHash<QString, QString> &toolVersions, bool tsMuxerCantBeUsed,
                                                bool mp4ThroughFFmpeg)
{
    sendMessage(GUI, QStringLiteral("checkAudioSettings,.."));
    const QString queue = audioModel.getString(QStringLiteral("audioQueue"));
    // An empty queue is only a notice: the empty return value lets the job go on without audio
    // entries.
    if (queue.isEmpty()) {
        sendMessage(POPUP, tr("Notice:") + lineEnd
                               + tr("You just added a job with an empty audio queue while audio handling != ignore")
                               + lineEnd + tr("Maybe you forgot to put an audio stream in the audio queue."));
        return QString();
    }
    const QStringList outputs = PreJobChecks::outputList(mainTabModel.getString(QStringLiteral("output")));
    // Outputs without a known container are turned away before the targets are built, so the
    // format rules below always have a container name to compare with.
    for (const QString &output : outputs) {
        if (PreJobChecks::getOutputContainer(output).isEmpty())
            return (MessageText(tr("Error in audio job creation:") + lineEnd
                                + tr("Unknown output container format!") + lineEnd + QStringLiteral("%1"))
                        .arg(output))
                .toString();
    }
    const QStringList entries = queue.split(QStringLiteral(" ### "));
    const bool generateStructure = mainTabModel.getBool(QStringLiteral("generateStructure"));
    // This depends on the job alone, so it is settled before any entry is looked at.
    if (generateStructure && tsMuxerCantBeUsed)
        return tr("Generating structure is not possible if tsMuxeR can't be used!");
    // AVCHD counts only together with generateStructure; a target structure left set while no
    // structure is generated does not tighten the m2ts rules.
    const bool avchd = generateStructure
                       && mainTabModel.getString(QStringLiteral("targetStructure")) == QLatin1String("AVCHD");

    // Shared by all the checks of the loop. Since a non-empty message returns at the end of each
    // round, it is empty again whenever the next entry starts.
    QString message;
    for (const AudioTarget &target : audioTargets(outputs, entries, mainTabModel)) {
        for (const QString &entry : target.entries) {
            const QStringList fields = audioFields(entry);
            const QString format = field(fields, 2).toLower();
            bool numeric = false;
            // A rate that is not a whole number becomes 0. Only the LPCM rule for m2ts reads it,
            // and 0 is not among its rates, so a PCM entry without a readable rate is refused
            // there and passes this rule for other containers.
            int sampleRate = field(fields, 8).trimmed().toInt(&numeric);
            if (!numeric)
                sampleRate = 0;
            checkAudioFormat(generateStructure, avchd, format, message, target.container, fields, sampleRate,
                             toolVersions, globalModel, mp4ThroughFFmpeg);
            // Anything but "bitrate" counts as quality encoding here, a blank field included. The
            // text replaces what the format rules found for this entry instead of being added to
            // it.
            if (field(fields, 6) == QLatin1String("FDK") && field(fields, 4).trimmed() != QLatin1String("bitrate")
                && !globalModel.getBool(QStringLiteral("ffmpegHasFdkAac")))
                message = tr("Can't use quality encoding if ffmpeg does not come with fdkaac support!");
            // The extraction is refused only for inputs that tsMuxeR would read, and only if it is
            // both asked for and the source is DTS-HD. The last field is lowered first, so
            // "DTS-HD" and "dts-hd" both match.
            if (tsMuxerCantBeUsed && isTsMuxeRInput(field(fields, 0))
                && field(fields, 7).trimmed() == QLatin1String("downsampleDTSHD")
                && field(fields, 13).trimmed().toLower() == QLatin1String("dts-hd"))
                message = tr("Can't to DTS-HD to DTS extraction if tsMuxeR is not available");
            // The rules on paths and cutting concern tsMuxeR's own reading of the input, so they
            // are skipped when it is not going to be used.
            if (!tsMuxerCantBeUsed)
                checkTsMuxeRAudioInput(fields, message, globalModel, mainTabModel);
            if (!message.isEmpty())
                return tr("Error in audio job creation:") + lineEnd + message;
        }
    }
    return QString();
}

// Adds to the message what the container refuses about one format and leaves it untouched if
// nothing is wrong. The format must come in lower case, because nearly all comparisons here are
// case sensitive.
void AudioSubtitleChecks::checkAudioFormat(bool generateStructure, bool avchd, const QString &format,
                                           QString &message, const QString &container, const QStringList &fields,
                                           int sampleRate, const QHash<QString, QString> &toolVersions,
                                           const VidraxModel &globalModel, bool mp4ThroughFFmpeg)
{
    sendMessage(GUI, QStringLiteral("Checking audio format ") + format + QStringLiteral(" with container"),
                container);
    const auto formatText = [&format](const QString &form) { return MessageText(form).arg(format).toString(); };
    // Leaves at once, so that the container rules further down do not add a second refusal for the
    // same format.
    if (container != QLatin1String("raw") && container != QLatin1String("avi")
        && format.contains(QLatin1String("canopus"), Qt::CaseInsensitive)) {
        append(message, formatText(tr("Format %1 is only allowed for raw and avi output!")));
        return;
    }

    // Some names are matched in part and others in full, and the difference matters: "aac lc"
    // counts as aac and "dts-hd" as dts, but "eac3" does not count as ac3 and is refused wherever
    // only ac3 is listed.
    const bool aac = format.contains(QLatin1String("aac"));
    const bool ac3 = format == QLatin1String("ac3");
    const bool pcm = format.contains(QLatin1String("pcm"));
    const bool dts = format.contains(QLatin1String("dts"));
    const bool vorbis = format == QLatin1String("ogg") || format == QLatin1String("vorbis");
    const bool opus = format == QLatin1String("opus");
    const bool trueHd = format == QLatin1String("true-hd") || format.contains(QLatin1String("true"));
    const bool mp3 = isMp3File(format);
    const bool wav = format.contains(QLatin1String("wav"));
    // Versions are compared part by part: "74.0.0" is newer than "6.0.0".
    const QString mkvextractVersion = toolVersions.value(QStringLiteral("mkvextract"));
    // Opus in WebM and Matroska is tied to this version of mkvextract. Below it, the rules further
    // down accept opus for raw output only.
    const bool mkvextractOpus = PreJobChecks::versionAtLeast(mkvextractVersion, 6, 0, 0);
    sendMessage(GUI, QStringLiteral("mkvextractVersion"), mkvextractVersion);
    const bool itunesCompatible = globalModel.getBool(QStringLiteral("itunesCompatible"));

    const bool ffmpegMp4 = container == QLatin1String("mp4") && mp4ThroughFFmpeg;
    // The strictest rule comes first: iTunes compatibility leaves only aac, whichever program
    // muxes. After that the muxer decides, so "flac" passes through ffmpeg but is refused
    // otherwise, where only mp3, aac and ac3 remain. The chain gives at most one refusal.
    if (container == QLatin1String("mp4")) {
        if (itunesCompatible && !aac)
            append(message, formatText(tr("iTunes does not support %1 as audio format!")));
        else if (ffmpegMp4 && !ffmpegMp4Takes(format))
            append(message, ffmpegMp4Refusal(fields, format));
        else if (!ffmpegMp4 && !mp3 && !aac && !ac3)
            append(message, formatText(tr("Format %1 is not allowed for mp4 output!")));
    }
    if (container == QLatin1String("webm") && !vorbis && !(opus && mkvextractOpus))
        append(message, formatText(tr("Format %1 is not allowed for webm output!")));
    if (container == QLatin1String("avi")) {
        if (aac || vorbis || opus)
            append(message, formatText(tr("Format %1 is not allowed for avi output!")));
        else if (field(fields, 5).contains(QLatin1String("Big Endian")) && (pcm || wav))
            append(message, tr("Format big endian pcm is not allowed for avi output!"));
    }
    // Only a notice, which does not touch the message, so the job is not held up. It concerns
    // streams copied as they are; a re-encoded one has another value in this field.
    if (container == QLatin1String("mkv") && format.contains(QLatin1String("true"))
        && field(fields, 4) == QLatin1String("passthrough"))
        sendMessage(POPUP | LOG, tr("Notice:") + lineEnd
                                     + tr("You are muxing a true-hd audio stream into a .mkv container:") + lineEnd
                                     + tr(" -> If the stream contains an ac3 core, this action will remove it. <-"));
    if (container == QLatin1String("mov") && !pcm && !aac && !format.contains(QLatin1String("mp3")) && !wav)
        append(message, formatText(tr("Format %1 is not allowed for mov output!")));
    if (container == QLatin1String("m2ts")) {
        // AVCHD is narrower than plain m2ts, so its rule must be asked first: "dts" would pass the
        // general m2ts list but is refused here.
        if (avchd && !ac3 && !pcm) {
            append(message, formatText(tr("Format %1 is not allowed for avchd output!")));
        } else if (!ac3 && !aac && !dts && !trueHd && !pcm && format != QLatin1String("dts-hd")) {
            // A format that gets past this branch is known to suit m2ts in general; the remaining
            // branches look at properties of the stream. PCM at 44100 Hz, for example, goes on to
            // be refused for its rate, while 48000 Hz passes.
            append(message, formatText(tr("Format %1 is not allowed for m2ts output!")));
        } else if ((pcm || wav) && sampleRate != 48000 && sampleRate != 96000 && sampleRate != 192000) {
            message += tr("tsMuxer does not supported %1Hz for LPCM format.").arg(sampleRate) + lineEnd
                       + tr("Supported values are: 48000, 96000, 192000");
        } else if (generateStructure && dts && field(fields, 34) == QLatin1String("true")) {
            append(message, tr("Format dts le is not allowed for blu-ray and avchd output!"));
        }
    }
    // This rule and the next exclude each other through mkvextractOpus, but either can add a
    // second line to a refusal the container rules above have already given. This one also holds
    // for mp4 muxed by ffmpeg; the next one exempts it.
    if (opus && !mkvextractOpus && container != QLatin1String("raw"))
        append(message, formatText(tr("Format %1 is only allowed for raw output!")));
    if (opus && mkvextractOpus && container != QLatin1String("mkv") && container != QLatin1String("webm")
        && container != QLatin1String("raw") && !ffmpegMp4)
        append(message, formatText(tr("Format %1 is only allowed for raw/mkv/webm output!")));
    const QString layout = field(fields, 6);
    // An empty value passes, as nothing is known against it. A refusal here replaces whatever the
    // container rules collected, so it is the only text left of this method's findings.
    if (pcm && container != QLatin1String("raw") && !layout.isEmpty()
        && layout != QLatin1String("16bit Little Endian") && layout != QLatin1String("24bit Little Endian"))
        message = MessageText(tr("%1 is only supported as RAW output format, non of the available containers "
                                 "supports it."))
                      .arg(layout)
                      .toString();
}

void AudioSubtitleChecks::checkTsMuxeRAudioInput(const QStringList &fields, QString &message,
                                                 const VidraxModel &globalModel, const VidraxModel &mainTabModel)
{
    const QString input = field(fields, 0);
    // With ffmpeg extraction forced, or an input of another kind, tsMuxeR does not read the file
    // and its limits do not matter.
    if (!isTsMuxeRInput(input) || globalModel.getBool(QStringLiteral("forceFFmpegExtraction")))
        return;
    // Only a refusal is written: a path that passes must not wipe what the
    // format rules of the same entry found.
    QString found = PreJobChecks::nonAsciiPathMessage(input, tr("name/folder for the input file"));
    // The checks run in turn and stop at the first finding: the input path, then the temp path,
    // then the cut. The temp path can therefore block an entry whose own path is fine.
    if (found.isEmpty())
        found = PreJobChecks::nonAsciiPathMessage(globalModel.getString(QStringLiteral("defaultTempPath")),
                                                  tr("the default temp path"));
    // Only a stream passed through with a start cut is affected; re-encoding the stream, starting
    // at 0 or an ffmpeg with libbluray each lift the refusal.
    if (found.isEmpty() && field(fields, 4) == QLatin1String("passthrough")
        && timeStringToSeconds(mainTabModel.getString(QStringLiteral("cutStartTime"))) != 0
        && !mainTabModel.getBool(QStringLiteral("ffmpegHasLibBluray")))
        found = tr("tsMuxeR + passthough + 'cut-start != 0' doesn't work due to a bug in tsMuxeR!");
    if (!found.isEmpty())
        message = found;
}

// Returns the first refusal, or an empty string if each entry suits each kind of output. An empty
// queue passes without a notice, unlike an empty audio queue.
QString AudioSubtitleChecks::checkSubtitleSettings(const VidraxModel &subtitleModel,
                                                   const VidraxModel &mainTabModel,
                                                   const VidraxModel &filteringModel, bool avisynthAvailable,
                                                   bool avisynthSubTilePresent, const QStringList &systemFonts,
                                                   bool bdsup2subAvailable, bool mp4ThroughFFmpeg)
{
    sendMessage(GUI, QStringLiteral("checking subtitle settings,..."));
    const QString queue = subtitleModel.getString(QStringLiteral("subtitleQueue")).trimmed();
    if (queue.isEmpty())
        return QString();

    // What the entry rules need to know of an output. Outputs equal in all three values would get
    // the same answers, so "a.mkv" and "b.mkv" are checked once, while "a.mkv" and "b.webm" are
    // two kinds.
    struct OutputKind
    {
        QString container;
        bool avi;
        bool mov;
    };
    QVector<OutputKind> outputKinds;
    for (const QString &output : PreJobChecks::outputList(mainTabModel.getString(QStringLiteral("output")))) {
        const OutputKind kind{subtitleContainerOf(output),
                              output.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive),
                              output.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive)};
        bool seen = false;
        for (const OutputKind &known : outputKinds)
            seen = seen || (known.container == kind.container && known.avi == kind.avi && known.mov == kind.mov);
        if (!seen)
            outputKinds << kind;
    }

    for (const QString &entry : SubtitleQueue::entries(queue)) {
        if (entry.isEmpty())
            continue;
        // An escaped value (a name holding a separator) reads back as it was.
        const QStringList fields = SubtitleQueue::valuesOf(entry);
        const QString path = field(fields, 0);
        // A subtitle the program extracted from the input and a finished job
        // deleted after muxing is extracted again by the job; a file the
        // user added is needed as it is.
        if (!QFileInfo(path).isFile() && ProgramFiles::remakeCall(path).isEmpty())
            return MessageText(tr("Subtitle %1 does not exist but are listed in the subtitle queue,.."))
                .arg(path)
                .toString();
        // The kinds depend on the entry alone, so they are worked out once and used for all
        // outputs.
        const SubtitleKinds kinds = subtitleKinds(path, field(fields, 21));
        for (const OutputKind &output : outputKinds) {
            const QString refusal = checkSubtitleEntry(kinds, field(fields, 1), path, systemFonts, output.container,
                                                       output.avi, output.mov, filteringModel, avisynthAvailable,
                                                       avisynthSubTilePresent, bdsup2subAvailable, mp4ThroughFFmpeg);
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    return QString();
}

// Judges one subtitle for one kind of output. Streams to be muxed are measured against the
// container, burned-in ones against the tools, since the container no longer matters once the text
// is part of the picture.
QString AudioSubtitleChecks::checkSubtitleEntry(const SubtitleKinds &kinds, const QString &burnInFlag,
                                                const QString &path, const QStringList &systemFonts,
                                                const QString &container, bool aviOutput, bool movOutput,
                                                const VidraxModel &filteringModel, bool avisynthAvailable,
                                                bool avisynthSubTilePresent, bool bdsup2subAvailable,
                                                bool mp4ThroughFFmpeg)
{
    // Runs before the burn-in flag is looked at, so a missing font refuses the subtitle whether it
    // is muxed or burned in.
    if (kinds.assSsa) {
        const QString refusal = checkAssFontLanguage(path, systemFonts);
        if (!refusal.isEmpty())
            return refusal;
    }
    // Only the exact text "false" means muxing. Any other value, an empty or missing field
    // included, is treated as burning in and goes to the rules at the end.
    if (burnInFlag == QLatin1String("false")) {
        // Matroska takes it as it is; any other container leaves it out,
        // said when the job is made, and the rest of the input converts.
        if (kinds.mks)
            return QString();
        // These outputs take no subtitle stream whatever its format, so the kinds are not asked.
        if (aviOutput || movOutput || container == QLatin1String("webm"))
            return MessageText(tr("Vidrax doesn't support subtitles inside a .%1 container!") + lineEnd
                               + tr("End the output name with .mkv, or untick \"Subtitle\" on the Main tab to leave "
                                    "them out."))
                .arg(container)
                .toString();
        // An .idx needs bdsup2sub here, and so does a .sup marked for conversion, because
        // subtitleKinds reports it as idx. What passes also satisfies the general list further
        // down.
        if (!kinds.srt && !kinds.assSsa && !kinds.sup && !(kinds.idx && bdsup2subAvailable)
            && container == QLatin1String("m2ts"))
            return MessageText(tr("M2TS output needs .srt/.sup subtitles!") + lineEnd + tr("Found: %1"))
                .arg(path)
                .toString();
        if (container == QLatin1String("mp4")) {
            // ffmpeg muxes the mp4 without subtitles: they are copied beside
            // it as they are, whatever their format.
            if (mp4ThroughFFmpeg)
                return QString();
            // Timed text is an mp4 format of its own: once the mp4 rule has
            // passed, the general list below does not apply.
            if (!kinds.srt && !kinds.assSsa && !kinds.ttxtTx3g && !kinds.idx)
                return MessageText(tr("MP4 output needs .srt/.ass/.ttxt/.tx3g/.idx subtitles!") + lineEnd
                                   + tr("Found: %1"))
                    .arg(path)
                    .toString();
            return QString();
        }
        // Reached by the containers without a rule of their own, such as mkv and raw. Timed text
        // (.ttxt/.tx3g) is refused here, as only the mp4 rule accepts it.
        if (!kinds.srt && !kinds.assSsa && !kinds.sup && !kinds.idx)
            return MessageText(tr("Unknown Subtitle format, needs to be .srt/.ass/.idx/.sup!") + lineEnd
                               + tr("Found: %1"))
                .arg(path)
                .toString();
        return QString();
    }
    // Burning in a .sup needs both Avisynth and its subtitle filter. A .sup marked for conversion
    // is not caught, since it counts as idx by then.
    if (kinds.sup && (!avisynthAvailable || !avisynthSubTilePresent))
        return tr("Hardcoding .sup subtitles is not supported!");
    if (kinds.mks)
        return tr("Hardcoding .mks subtitles is not supported!");
    if (filteringModel.getBool(QStringLiteral("enforceFFmpegAsDecoder")))
        return tr("Hardcoded subtitles need mencoder as decoder, but input needs ffmpeg!");
    return QString();
}

// Looks only at the first style of the script, and only if it is a "Default" style whose font
// starts with "@", the mark of a vertical font. Anything else returns an empty string, which means
// no objection.
QString AudioSubtitleChecks::checkAssFontLanguage(const QString &path, const QStringList &systemFonts)
{
    sendMessage(GUI, MessageText(QStringLiteral("Checking if %1 uses an unknown language,...")).arg(path));
    const QString text = readTextFrom(path, QStringLiteral("auto"));
    // The part "Styles]" covers the section headings of both "[V4 Styles]" and "[V4+ Styles]".
    if (!text.contains(QLatin1String("Styles]")))
        return QString();
    const int style = text.indexOf(QLatin1String("Style:"));
    if (style < 0)
        return QString();
    // Skips the six characters of "Style:" and the blank after them. "Style: Default,@SimSun,20"
    // leaves "Default,@SimSun,20", whose second item gives the font "SimSun".
    QString line = text.mid(style + 7);
    const int lineEndAt = line.indexOf(QLatin1Char('\n'));
    // Without a line break the style is the last line of the file and is kept whole. The trimming
    // afterwards also removes the carriage return of Windows line ends.
    if (lineEndAt >= 0)
        line.truncate(lineEndAt);
    line = line.trimmed();
    if (!line.startsWith(QLatin1String("Default")))
        return QString();
    const QStringList items = line.split(QLatin1Char(','));
    if (items.size() < 2 || !items.at(1).startsWith(QLatin1Char('@')))
        return QString();
    const QString font = QString(items.at(1)).remove(QLatin1Char('@')).trimmed();
    // The name must match an installed font exactly, including upper and lower case.
    if (systemFonts.contains(font))
        return QString();
    return MessageText(tr("%1 uses a language (%2) which is not present in the system,..."))
        .arg(path, font)
        .toString();
}

// Goes by the suffix alone, in any case, and never opens the file.
AudioSubtitleChecks::SubtitleKinds AudioSubtitleChecks::subtitleKinds(const QString &path,
                                                                      const QString &convertSupFlag)
{
    const auto endsWith = [&path](const char *suffix) {
        return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    // The flag moves a .sup from one kind to the other, so it is never both: "film.sup" with
    // "true" is idx and not sup, with any other value sup and not idx. The rules then judge the
    // file as what it will be after conversion.
    const bool supToIdx = convertSupFlag == QLatin1String("true");
    SubtitleKinds kinds;
    kinds.assSsa = endsWith(".ass") || endsWith(".ssa");
    kinds.idx = endsWith(".idx") || (endsWith(".sup") && supToIdx);
    kinds.sup = endsWith(".sup") && !supToIdx;
    kinds.srt = endsWith(".srt");
    kinds.ttxtTx3g = endsWith(".ttxt") || endsWith(".tx3g");
    kinds.mks = endsWith(".mks");
    return kinds;
}

QString AudioSubtitleChecks::subtitleContainerOf(const QString &output)
{
    // .mov and .webm are in the mp4 and Matroska extension lists; they are
    // named first so that their own rules apply (WebM takes no text or
    // bitmap subtitles of these kinds, mkvmerge refuses them).
    if (isRawOutputFile(output))
        return QStringLiteral("raw");
    if (output.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive))
        return QStringLiteral("mov");
    if (output.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive))
        return QStringLiteral("webm");
    if (isMp4File(output))
        return QStringLiteral("mp4");
    if (isMatroskaFile(output))
        return QStringLiteral("mkv");
    // Returning fixed lower-case names lets the rules compare exactly: "FILM.M2TS" also becomes
    // "m2ts".
    if (output.endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive))
        return QStringLiteral("m2ts");
    if (output.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
        return QStringLiteral("avi");
    // An unknown output keeps its suffix as container name; it meets no container rule and is held
    // only to the general list of subtitle formats.
    return getFileSuffix(output);
}
