/*
 * Decides how one audio stream gets out of its input and into the target format, and returns the
 * resulting name with markers such as "KEEP:" or "DEFAULT:" in front. createAudioJobForFile
 * derives a set of flags and either encodes straight from the input or goes to extractAudio, which
 * tries the extraction tools in order of precedence. extractionHelper takes an extracted file on:
 * a passed-through stream is finished there, anything else goes through createAudioJobRawTo to an
 * encoder or to ffmpeg. The entry is shared state, changed in place on the way (its input, its
 * delay), so steps that read it before and after a delay cut cannot be swapped.
 */
#include "jobs/creation/AudioJobCreator.h"

#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"

using namespace AudioQueueEntry;

namespace {

bool endsWith(const QString &path, const char *extension)
{
    return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// Matches part of a format name on purpose: "aac" is found in "he-aac" as well, and "true" in
// "TrueHD".
bool holds(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// Whole seconds of a time text ("[hh:]mm:ss[.f]" or plain seconds), truncated
// toward zero; the cut times are stored in either form.
qint64 wholeSeconds(const QString &time)
{
    // Times within the same second count as equal afterwards: "01:30.9" and "90" both give 90, so
    // a difference in the fraction alone does not make a cut.
    return static_cast<qint64>(timeStringToSeconds(time));
}

// Logs a decision and hands it back, so it can wrap the expression that computes it. It is also
// called for the message alone, to show a flag again after it was changed.
bool flag(MessageTypes type, const char *label, bool value)
{
    sendMessage(type, QLatin1String(label), value);
    return value;
}

} // namespace

// Works out all flags first, logging each, and only then chooses. Streams that need a file of
// their own, or sox, go to extractAudio; the rest is decoded and encoded in a single job by ffmpeg
// or mencoder.
QString AudioJobCreator::createAudioJobForFile(const MainModelJobElement &mainElement, QStringList &entry,
                                               const MiscModelJobElement &miscElement, bool &cutApplied,
                                               const QString &parentJobId, const QString &tsMuxeRVersion)
{
    const QString input = value(entry, Input);
    sendMessage(INFO, QStringLiteral("create audio job for file"), input);
    const QString target = value(entry, TargetFormat).trimmed();
    const QString encoder = value(entry, Encoder).trimmed();
    const QString inputFormat = value(entry, InputFormat).trimmed();

    const bool aac = flag(JOBS, "aac", target == QLatin1String("aac"));
    const bool ac3 = flag(JOBS, "ac3", isAc3Format(target));
    // aften is run on an already extracted stream, whereas AC-3 from another encoder may be made
    // straight from the input at the end of this method.
    const bool extract4Aften = flag(JOBS, "extract4Aften", ac3 && encoder == QLatin1String("aften"));
    bool useMP4Box = flag(JOBS, "useMP4Box", isMp4File(input));
    const bool wav = flag(JOBS, "wav", isPcmLikeFormat(inputFormat));
    // A first guess that a chapter or cut range overwrites below. PCM-like input asks for ffmpeg
    // except from an AviSynth script.
    bool needsFFmpeg1 = flag(JOBS, "needsFFmpeg(1)",
                             isFlvFile(input) || endsWith(input, ".swf") || isWmvFile(input)
                                 || holds(inputFormat, "aac") || (wav && !endsWith(input, ".avs")));
    const bool alac = flag(TOOLS, "alac", holds(inputFormat, "alac"));
    const bool transportstream = flag(TOOLS, "transportstream", isTsMuxeRInput(input));
    const bool pcm = flag(TOOLS, "pcm", holds(inputFormat, "pcm"));
    const bool mpls = flag(TOOLS, "mpls", endsWith(input, ".mpls"));
    const bool passthrough = flag(TOOLS, "passthrough", value(entry, EncodingMode) == passthroughText());
    const bool ogg = flag(TOOLS, "ogg", target == QLatin1String("ogg"));
    const bool lame = flag(TOOLS, "lame", target == QLatin1String("mp3") && encoder == QLatin1String("LAME"));
    const bool flac = flag(TOOLS, "flac", target == QLatin1String("flac"));
    sendMessage(TOOLS, QStringLiteral("outputDelay"), value(entry, Delay));
    const bool trueHD = flag(TOOLS, "trueHD", holds(inputFormat, "true"));
    const bool useDelayCut = flag(TOOLS, "useDelayCut", checkUseDelayCut(entry, miscElement));
    const bool ulaw = flag(TOOLS, "ulaw", holds(inputFormat, "ulaw"));
    // Any one of these reasons is enough. What stays out is, for example, an AC-3 target without
    // aften, made from a non-PCM track of an AVI file with no delay cut.
    const bool extractAudio = flag(TOOLS, "extractAudio",
                                   passthrough || pcm || transportstream || aac || extract4Aften || alac || ulaw
                                       || ogg || flac || lame || useDelayCut || trueHD);
    sendMessage(TOOLS, QStringLiteral("mixTo"), value(entry, Downmix).trimmed());
    const bool soxManipulation = flag(TOOLS, "soxManipulation", needsSoxManipulation(entry));
    // Chapters 1 to 12 of 12 are the whole title and no range; 2 to 12 or 1 to 5 of 12 are one.
    // Empty texts convert to 0, so an empty end with an empty count is not a range either.
    const bool chapter = mainElement.currentChapterStart.toInt() > 1
                         || mainElement.currentChapterEnd.toInt() != mainElement.chapterCount.toInt();
    // An end of 0 means that no end is set, so below it does not count as differing from the
    // selection.
    const qint64 cutEnd = wholeSeconds(mainElement.cutEndTime);
    // With a selection from 0 to 3600, cut times of 0 and 3600 leave this false and a cut start of
    // 60 makes it true. With a cut end of 0 the start alone decides.
    const bool cut = flag(TOOLS, "cut",
                          miscElement.cutSupport
                              && (wholeSeconds(mainElement.selectionStart) != wholeSeconds(mainElement.cutStartTime)
                                  || (wholeSeconds(mainElement.selectionEnd) != cutEnd && cutEnd != 0)));
    const bool avi = flag(TOOLS, "avi", isAviFile(input));
    // extractAsWav asks for decoding even of a passed-through stream. A delay cut does so only for
    // streams that are encoded anyway, since a passed-through one has to keep its format.
    const bool decodeToPCMNeeded =
        flag(TOOLS, "decodeToPCMNeeded", miscElement.extractAsWav || (!passthrough && extractAudio && useDelayCut));
    const bool mkvextract1 = flag(TOOLS, "mkvextract(1)", isMatroskaFile(input) && !ulaw && !pcm);
    if (ulaw || pcm)
        useMP4Box = false;

    // The first value is kept, as the range branch still needs to know whether this is a Matroska
    // track that mkvmerge can cut.
    bool mkvextract2 = mkvextract1;
    bool matroskaCut = false;
    if (chapter || cut) {
        // A range of a Matroska file is cut by mkvmerge; anything else by ffmpeg.
        mkvextract2 = false;
        // The three assignments belong together. For an AAC track in an .mkv file needsFFmpeg1 was
        // true because of its format; it is cleared here so that the range goes to mkvmerge. PCM
        // and u-law tracks have mkvextract1 false and get ffmpeg instead.
        matroskaCut = mkvextract1;
        needsFFmpeg1 = !mkvextract1;
        useMP4Box = false;
    }
    flag(TOOLS, "mkvextract(2)", mkvextract2);
    flag(TOOLS, "useMP4Box", useMP4Box);
    // Only the exact text "false" counts here; an empty field is treated like a stream inside a
    // video container.
    const bool needsFFmpeg =
        flag(TOOLS, "needsFFmpeg", needsFFmpeg1 || value(entry, InVideoContainer) == QLatin1String("false") || avi);

    if (extractAudio || soxManipulation) {
        // The this-> is required: the local bool extractAudio hides the method of the same name.
        return this->extractAudio(mpls, decodeToPCMNeeded, chapter, cut, needsFFmpeg, mkvextract2, transportstream,
                                  matroskaCut, useMP4Box, mainElement, entry, input, miscElement, cutApplied,
                                  parentJobId, tsMuxeRVersion);
    }
    // An .ifo input is not sent to ffmpeg by needsFFmpeg and falls through to mencoder, the tool
    // extractAudio uses for it too.
    if (((ac3 || ogg) && miscElement.mencoderHasLavc) || (needsFFmpeg && !endsWith(input, ".ifo")))
        return createFFmpegAudioEncodingJob(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    return createMencoderAudioHandlingJob(mainElement, entry, miscElement, cutApplied, parentJobId);
}

// The first condition that holds picks the tool, so the order of the tests is the precedence among
// them. Moving one changes the tool for every input that meets several conditions.
QString AudioJobCreator::extractAudio(bool mpls, bool decodeToPCMNeeded, bool chapter, bool cut, bool needsFFmpeg,
                                      bool mkvextract, bool transportstream, bool matroskaCut, bool useMP4Box,
                                      const MainModelJobElement &mainElement, QStringList &entry,
                                      const QString &input, MiscModelJobElement miscElement, bool &cutApplied,
                                      const QString &parentJobId, const QString &tsMuxeRVersion)
{
    sendMessage(JOBS, QStringLiteral("extracting audio,..."));
    sendMessage(TOOLS, QStringLiteral("mpls"), mpls);
    const QString requirement = value(entry, ContainerRequirement);
    sendMessage(TOOLS, QStringLiteral("container requirement"), requirement);
    const bool noTsMuxeR = requirement == QLatin1String("No tsMuxeR");
    // Either the stream's own container requirement or the general setting is enough. It is passed
    // to the transport stream step too, and below it outranks mkvmerge, mkvextract and MP4Box.
    const bool forceFFmpeg = requirement == QLatin1String("Force FFmpeg") || miscElement.forceFFmpegExtraction;
    const bool wavTarget = flag(TOOLS, "wav", isPcmLikeFormat(value(entry, TargetFormat).trimmed()));

    // An empty result means that this step made no job; the input then goes on through the general
    // tests below instead of ending in failure.
    if (transportstream || mpls) {
        const QString stream = extractTransportStreamAudio(mainElement, miscElement, entry, cutApplied, parentJobId,
                                                           chapter, cut, noTsMuxeR, forceFFmpeg, wavTarget,
                                                           tsMuxeRVersion);
        if (!stream.isEmpty())
            return stream;
    }
    // Stands before the ffmpeg tests so that neither decoding to PCM nor forceFFmpeg can send an
    // .ifo there.
    if (endsWith(input, ".ifo"))
        return extractAudioWithMencoder(mainElement, entry, miscElement, cutApplied, parentJobId);
    if (decodeToPCMNeeded || forceFFmpeg || value(entry, Latm) == QLatin1String("true")
        || value(entry, NoMplayerExtraction) == QLatin1String("true") || cutByEditList(entry)) {
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    }
    // A range of a Matroska track gets here only if nothing above demanded ffmpeg. It comes before
    // needsFFmpeg, which may still be true for such a file because of InVideoContainer.
    if (matroskaCut)
        return cutAudioWithMkvmerge(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    // mkvextract writes bare elementary streams, which close up a gap inside
    // a track: ffmpeg copies such a track into a timed Matroska file.
    if (mkvextract && value(entry, Latm) != QLatin1String("true")
        && copiesIntoTimedFile(jobOutput(), miscElement, value(entry, EncodingMode) == passthroughText(),
                               checkUseDelayCut(entry, miscElement), value(entry, InputFormat).trimmed().toLower())
        && (!value(entry, FFmpegId).trimmed().isEmpty() || !value(entry, StreamIndex).trimmed().isEmpty()))
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    // Also taken when a timed copy would be wanted but the entry has neither an FFmpegId nor a
    // StreamIndex, so that ffmpeg could not be told which track to copy.
    if (mkvextract)
        return extractAudioWithMkvextract(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    // Tested after mkvextract on purpose: an AAC track in a Matroska file sets needsFFmpeg by its
    // format, yet without a range it is still extracted by mkvextract.
    if (needsFFmpeg)
        return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
    // An empty or unreadable channel count converts to 0 and passes. A track with 8 or more
    // channels goes on to mencoder.
    if (useMP4Box && value(entry, Channels).trimmed().toInt() < 8) {
        // Without MP4Box ffmpeg copies the track out of the mp4.
        if (!miscElement.hasMp4Box)
            return extractAudioWithFFmpeg(mainElement, entry, miscElement, cutApplied, parentJobId, tsMuxeRVersion);
        return extractAudioWithMP4Box(mainElement, entry, miscElement, cutApplied, parentJobId);
    }
    return extractAudioWithMencoder(mainElement, entry, miscElement, cutApplied, parentJobId);
}

// Here output is both input and result: on entry it names the extracted file, on return the
// finished stream with its markers.
void AudioJobCreator::extractionHelper(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                                       QStringList &entry, QString &output, const QString &workingFolder,
                                       const QString &outputFolder, bool &cutApplied, const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("extractionHelper called,..."));
    sendMessage(JOBS, QStringLiteral("current target format"), value(entry, TargetFormat));
    if (value(entry, EncodingMode) != passthroughText()) {
        const QString oldInput = value(entry, Input);
        // createAudioJobRawTo reads its source from the entry, so the extracted file has to be
        // stored there first. The change stays in the entry after the return. The true in the call
        // marks that file as an intermediate one.
        setValue(entry, Input, output);
        sendMessage(JOBS, MessageText(QStringLiteral(" replacing %1 with %2 as new input,..")).arg(oldInput, output));
        output = createAudioJobRawTo(mainElement, entry, true, miscElement, cutApplied, parentJobId);
        return;
    }
    // The extracted stream is muxed as it is.
    bool deleteExtracted = false;
    // Remembered before the delay cut, which may put the name of its own result into output. The
    // clean-up below must name the file that was extracted, not the cut one.
    const QString extracted = output;
    if (checkUseDelayCut(entry, miscElement))
        createDelayCutJob(entry, deleteExtracted, output, mainElement, miscElement, parentJobId);
    // Has to come before the markers are added, as a prefix such as "DEFAULT:" would otherwise be
    // taken for part of the path to rename.
    if (endsWith(mainElement.output, ".raw")) {
        sendMessage(JOBS, QStringLiteral("adjusting output"), output);
        renameAudioForRawOutput(miscElement, output, workingFolder, outputFolder, parentJobId);
    }
    addMiscAudioAdditions(entry, output);
    // Requested last, after the cut that still reads the file, and only if that cut flagged the
    // file as no longer needed.
    if (deleteExtracted && !miscElement.keepIntermediate)
        emit newCleanUpJob(extracted, workingFolder, outputFolder, subJobId(parentJobId));
}

// Splits extracted or raw input into passing through and encoding. The output name is made here,
// before any delay cut, so it may announce a delay that a later cut removes; both branches have to
// allow for that.
QString AudioJobCreator::createAudioJobRawTo(const MainModelJobElement &mainElement, QStringList &entry,
                                             bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                             bool &cutApplied, const QString &parentJobId)
{
    // Not const, because both branches take it by reference and a delay cut in them may point it
    // at the cut file.
    QString input = value(entry, Input).trimmed();
    sendMessage(INFO, QStringLiteral("createAudioJobRawTo"), input);
    const QString working = workingFolder(miscElement);
    const QString output = outputFolder(miscElement);
    const QString name = generateAudioOutputName(entry, miscElement, false, parentJobId, false);
    const bool useDelayCut = checkUseDelayCut(entry, miscElement);
    if (value(entry, EncodingMode) == passthroughText()) {
        return passthroughRawAudio(mainElement, miscElement, input, useDelayCut, entry, inputIsIntermediate, working,
                                   output, parentJobId, value(entry, Delay), name);
    }
    return createRawToTargetFormat(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId,
                                   input, working, output, useDelayCut, name);
}

// Yields either a copy under the generated name or the input itself, marked with "KEEP:".
QString AudioJobCreator::passthroughRawAudio(const MainModelJobElement &mainElement,
                                             const MiscModelJobElement &miscElement, QString &input,
                                             bool useDelayCut, QStringList &entry, bool &inputIsIntermediate,
                                             const QString &workingFolder, const QString &outputFolder,
                                             const QString &parentJobId, const QString &outputDelay,
                                             const QString &name)
{
    Q_UNUSED(outputDelay) // a delay cut below sets the entry's delay to "0": that value counts
    QString target = name;
    if (useDelayCut)
        createDelayCutJob(entry, inputIsIntermediate, input, mainElement, miscElement, parentJobId);
    const QString delay = value(entry, Delay);
    // The muxer takes the delay from the file name. If the input's name already gives the entry's
    // delay, or the delay is "0", the file can be used as it is. With a delay of "120" and a name
    // that says otherwise, it is copied to the generated name.
    if (delay != grabDelayFromFilename(input) && delay != QLatin1String("0")) {
        emit newCopyJob(input, target, workingFolder, outputFolder, subJobId(parentJobId));
        addMiscAudioAdditions(entry, target);
        return target;
    }
    QString stream = input;
    // The other markers go on first because addMiscAudioAdditions also strips the quotes from the
    // path; "KEEP:" then ends up at the very front. A "KEEPHEAD:" already there does not count as
    // "KEEP:", as the colon is part of the search.
    addMiscAudioAdditions(entry, stream);
    if (!stream.contains(QLatin1String("KEEP:")))
        stream.prepend(QLatin1String("KEEP:"));
    return stream;
}

// Tries a dedicated encoder for the target first, then the AAC encoders, and leaves everything
// else to ffmpeg. A target whose tool is absent, such as "ogg" without hasOggEnc, therefore still
// gets a job.
QString AudioJobCreator::createRawToTargetFormat(const MainModelJobElement &mainElement, QStringList &entry,
                                                 bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                                 bool &cutApplied, const QString &parentJobId, QString &input,
                                                 const QString &workingFolder, const QString &outputFolder,
                                                 bool useDelayCut, const QString &name)
{
    const QString target = value(entry, TargetFormat).trimmed();
    const QString encoder = value(entry, Encoder);
    sendMessage(JOBS, QStringLiteral("target format"), target);
    sendMessage(JOBS, QStringLiteral("encoder"), encoder);
    using Builder = QString (AudioJobCreator::*)(const MainModelJobElement &, QStringList &, bool,
                                                 const MiscModelJobElement &, bool &, const QString &);
    // The builders share one signature, so a pointer to the chosen one is enough and the call and
    // its message are written once. To add an encoder, set both the pointer and the label, as the
    // label is logged whenever a builder is set.
    Builder builder = nullptr;
    const char *label = nullptr;
    if (target == QLatin1String("dts")) {
        builder = &AudioJobCreator::createRawToDcaenc;
        label = "-> createRawToDcaenc output";
    } else if (target == QLatin1String("opus")) {
        builder = &AudioJobCreator::createRawToOpusenc;
        label = "-> createRawToOpusenc output";
    } else if (target == QLatin1String("ogg") && miscElement.hasOggEnc) {
        builder = &AudioJobCreator::createRawToOggEnc;
        label = "-> createRawToOggEnc output";
    } else if (isAc3Format(target) && encoder.trimmed() == QLatin1String("aften")) {
        builder = &AudioJobCreator::createRawToAften;
        label = "-> createRawToAften output";
    } else if (target == QLatin1String("mp3") && encoder == QLatin1String("LAME") && miscElement.hasLame) {
        builder = &AudioJobCreator::createRawToLame;
        label = "-> createRawToLame output";
    } else if (target == QLatin1String("flac") && encoder.trimmed() == QLatin1String("flaccl")) {
        builder = &AudioJobCreator::createRawToFlacCL;
        label = "-> createRawToFlacCL output";
    }
    // A chosen builder has the last word: its result is returned even when empty, without a second
    // try through ffmpeg.
    if (builder) {
        const QString stream =
            (this->*builder)(mainElement, entry, inputIsIntermediate, miscElement, cutApplied, parentJobId);
        sendMessage(INFO, QLatin1String(label), stream);
        return stream;
    }
    if (target == QLatin1String("aac")) {
        const QString stream = createAudioJobRawToAac(encoder, mainElement, entry, inputIsIntermediate, miscElement,
                                                      cutApplied, parentJobId);
        sendMessage(INFO, QStringLiteral("-> createAudioJobRawToAac output"), stream);
        // "NOTHING" means that no AAC builder took the job, for example FDK in a quality mode;
        // ffmpeg then encodes it below.
        if (stream != QLatin1String("NOTHING"))
            return stream;
    }

    // Every other case: ffmpeg decodes (and encodes where it can).
    QString output = name;
    // Only the ffmpeg route cuts here. The builders have returned by now, so the delay is not cut
    // twice.
    if (useDelayCut) {
        // Saved first because the cut changes the entry. A delay of "120" that comes back as "0"
        // makes the name be generated anew; an unchanged one keeps the name.
        const QString delay = value(entry, Delay);
        createDelayCutJob(entry, inputIsIntermediate, input, mainElement, miscElement, parentJobId);
        // The cut applied the delay: the name made before would still
        // announce it, and the muxer would apply it a second time.
        if (value(entry, Delay) != delay)
            output = generateAudioOutputName(entry, miscElement, false, parentJobId, false);
    }
    ffmpegTo(mainElement, entry, input, output, workingFolder, outputFolder, inputIsIntermediate, miscElement,
             cutApplied, parentJobId);
    addMiscAudioAdditions(entry, output);
    return output;
}

// Puts the stream's properties in front of its name as markers. Each is added only if the text
// does not hold it yet, so a name that comes through twice does not collect duplicates.
void AudioJobCreator::addMiscAudioAdditions(const QStringList &entry, QString &output)
{
    sendMessage(JOBS, QStringLiteral("addMiscAudioAdditions called,..."));
    if (output.isEmpty())
        sendMessage(ERROR, QObject::tr("No audio job could be made for this stream: its output has no name."));
    // Unquoted first, so that the markers stand directly before the path and not before an opening
    // quote.
    output = unquotePath(output);
    const auto prefix = [&output](const char *marker, bool wanted) {
        if (wanted && !output.contains(QLatin1String(marker)))
            output.prepend(QLatin1String(marker));
    };
    const QString yes = QStringLiteral("true");
    // A passed-through stream keeps the analysis' format name, "he-aac" for
    // one that carries SBR.
    const QString target = value(entry, TargetFormat);
    prefix("HE-AAC:", (target == QLatin1String("aac") || target == QLatin1String("he-aac"))
                          && value(entry, HeAac) == yes);
    // Each marker goes in front of the earlier ones: an AAC stream with HeAac, DefaultTrack and
    // ForcedTrack set ends up as "FORCED:DEFAULT:HE-AAC:" and then the path.
    prefix("DEFAULT:", value(entry, DefaultTrack) == yes);
    // Here the text "false" sets the marker, the reverse of its neighbours; an empty field adds
    // nothing.
    prefix("KEEPHEAD:", value(entry, AutoMp4DelayCutFix) == QLatin1String("false"));
    prefix("FORCED:", value(entry, ForcedTrack) == yes);
    sendMessage(JOBS, QStringLiteral("-> output"), output);
}
