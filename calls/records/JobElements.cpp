/*
 * Copies settings out of the live models into plain fields, so that a job keeps the values it was
 * made with. One record reads the main tab's model and a hash of tool versions, the other the
 * global settings model. Both do their work in the constructor: values are looked up by name,
 * empty folders are replaced by the program's own, and some tool paths are reduced to flags
 * telling whether the tool is configured. The models are only read, and a later change in them
 * does not reach a record already made.
 */
#include "calls/records/JobElements.h"

#include "calls/muxing/MuxingCalls.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "platform/Paths.h"

#include <cmath>

namespace {

// Looks a tool up, trims the text and reports it to the GUI in one step. A tool absent from the
// hash gives an empty version, and its line is sent all the same.
QString versionOf(const QHash<QString, QString> &toolVersions, const QString &tool, const QString &label)
{
    const QString version = toolVersions.value(tool).trimmed();
    sendMessage(GUI, label, version);
    return version;
}

// Joins without doubling the slash: the program folders "/opt/app" and "/opt/app/" both turn
// "a.mkv" into "/opt/app/a.mkv".
QString inProgramFolder(const QString &name)
{
    const QString folder = Platform::programFolder();
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Fallback for folder settings: only an empty text is replaced, any other is returned unchanged.
QString orProgramFolder(const QString &folder)
{
    return folder.isEmpty() ? Platform::programFolder() : folder;
}

} // namespace

// Some fields are derived, not copied. chapterCount is the maximum the model holds for
// currentChapterEnd, as text, so 24 gives "24". cutSupport is true for every cutStack value except
// 1. videoStreamCount is the maximum of currentVideoTitle as a whole number. The versions are set
// in the body, where the order of the statements is the order of the messages; in the initializer
// list the order of the field declarations would decide.
MainModelJobElement::MainModelJobElement(const VidraxModel &m, const QHash<QString, QString> &toolVersions)
    : output(m.getString(QStringLiteral("output")))
    , input(m.getString(QStringLiteral("input")))
    , videoHandling(m.getString(QStringLiteral("videoHandling")))
    , targetStructure(m.getString(QStringLiteral("targetStructure")))
    , currentChapterStart(m.getString(QStringLiteral("currentChapterStart")))
    , currentChapterEnd(m.getString(QStringLiteral("currentChapterEnd")))
    , cutStartTime(m.getString(QStringLiteral("cutStartTime")))
    , cutEndTime(m.getString(QStringLiteral("cutEndTime")))
    , chapterCount(QString::number(m.getMaximum(QStringLiteral("currentChapterEnd")), 'g', 6))
    , selectionStart(m.getString(QStringLiteral("selectionStart")))
    , selectionEnd(m.getString(QStringLiteral("selectionEnd")))
    , currentSourceTitle(m.getString(QStringLiteral("currentSourceTitle")))
    , ffmpegHasLibBluray(m.getBool(QStringLiteral("ffmpegHasLibBluray")))
    , generateStructure(m.getBool(QStringLiteral("generateStructure")))
    , DVDSupport(m.getBool(QStringLiteral("DVDSupport")))
    , BluraySupport(m.getBool(QStringLiteral("BluraySupport")))
    , cutSupport(m.getInt(QStringLiteral("cutStack")) != 1)
    , videoStreamCount(truncateToward0<int>(m.getMaximum(QStringLiteral("currentVideoTitle"))))
    , currentVTS(m.getString(QStringLiteral("currentVTS")))
{
    mkvmergeVersion = versionOf(toolVersions, QStringLiteral("mkvmerge"), QStringLiteral(" mkvmerge version"));
    // An empty text has a meaning here: keepsFrameTimes takes it, when no disc structure is
    // generated, as m2ts being muxed by ffmpeg, which keeps the frame times.
    tsMuxeRVersion = versionOf(toolVersions, QStringLiteral("tsMuxeR"), QStringLiteral(" tsMuxerVersion version"));
    bool ok = false;
    const double delaycut =
        versionOf(toolVersions, QStringLiteral("delaycut"), QStringLiteral(" delaycut version")).toDouble(&ok);
    // "1.4.3.7", "nan" and "inf" are no versions to compare with.
    delaycutVersion = ok && std::isfinite(delaycut) ? delaycut : 0.0;
}

// attachments and switchThumbTargetRes are not read here: they keep their defaults until their
// setters are called. videoInput and forceDecoderCFR start from the model and can be replaced
// later through theirs.
MiscModelJobElement::MiscModelJobElement(const VidraxModel &g)
{
    // Shorthands for text and flag lookups. They hold the model by reference and end with this
    // constructor, so the record keeps no tie to the model. The keys are plain strings: the
    // compiler does not notice a misspelt one.
    auto s = [&g](const char *name) { return g.getString(QLatin1String(name)); };
    auto b = [&g](const char *name) { return g.getBool(QLatin1String(name)); };

    defaultTempPath = orProgramFolder(s("defaultTempPath"));
    // Stored as given first, since the folder check below looks at the field. "movie.mkv" has no
    // folder and is placed under the program folder, while "/video/movie.mkv" stays as it is.
    videoInput = s("videoInput");
    // A bare file name (or none) means a file beside the program.
    if (getFolder(videoInput).isEmpty())
        videoInput = inProgramFolder(videoInput);
    currentVideo = s("currentVideo");
    currentAngle = s("currentAngle");
    outputDir = orProgramFolder(s("outputDir"));
    // The value and its switch are separate settings: this text is copied even when lavThreads is
    // off, so the text alone does not tell that the option is on. The same goes for
    // splitOutputEach and splitOutput.
    lavThreadsValue = s("lavThreadsValue");
    splitOutputEach = s("splitOutputEach");
    mp4FlatStore = b("mp4FlatStore");
    mp4Hinting = b("mp4Hinting");
    linkMkvFiles = b("linkMkvFiles");
    keepIntermediate = b("keepIntermediate");
    noMuxAndSplit = b("noMuxAndSplit");
    lavThreads = b("lavThreads");
    // Copied from the global settings, unlike the field of the same name in MainModelJobElement,
    // which is worked out from cutStack. The two can differ.
    cutSupport = b("cutSupport");
    audioLangPassthrough = b("audioLangPassthrough");
    splitOutput = b("splitOutput");
    useFilmdintToLowerFps = b("useFilmdintToLowerFps");
    preferFFmpeg = b("preferFFmpeg");
    disableMkvHeadCompression = b("disableMkvHeadCompression");
    // convertsToConstantRate reads this flag: when it is set, a re-encoded stream marked VFR is
    // made constant even where the output could keep its frame times.
    forceDecoderCFR = b("forceDecoderCFR");
    rawDecoder = b("rawDecoder");
    customMkvmergeAddition = s("customMkvmergeAddition");
    signalPAROne = b("signalPAROne");
    generateThumbnails = b("generateThumbnails");
    thumbnailFrequencyType = s("thumbnailFrequencyType");
    thumbnailFrequency = s("thumbnailFrequency");
    thumbnailFormat = s("thumbnailFormat");
    thumbnailWidth = s("thumbnailWidth");
    thumbnailHeight = s("thumbnailHeight");
    thumbResolutionType = s("thumbResolutionType");
    thumbFitting = s("thumbFitting");
    extractDVDAudioWithMPlayer = b("extractDVDAudioWithMPlayer");
    mpeg2Decoder = s("mpeg2Decoder");
    mencoderHasFaac = b("mencoderHasFaac");
    mencoderHasLame = b("mencoderHasLame");
    mencoderHasLavc = b("mencoderHasLavc");
    ffmpegHasLame = b("ffmpegHasLame");
    ffmpegHasLibvo = b("ffmpegHasLibvo");
    ffmpegHasFaac = b("ffmpegHasFaac");
    ffmpegHasVorbis = b("ffmpegHasVorbis");
    ffmpegHasLibAss = b("ffmpegHasLibAss");
    mkvClusterSeek = b("mkvClusterSeek");
    forceFFmpegExtraction = b("forceFFmpegExtraction");
    useDelayCut = b("useDelayCut");
    multithreadSox = b("multithreadSox");
    // A C++ name cannot start with a digit, so the field and the model's key are spelt
    // differently.
    ffmpeg32bit = b("32bitffmpeg");
    itunesCompatible = b("itunesCompatible");
    // The setting is reduced to a flag: any text that is not empty counts as present, and whether
    // the file exists is not checked here. faac, lame and fdkaac are treated the same way.
    hasOggEnc = !s("oggenc").isEmpty();
    createIso = b("createIso");
    createSampleFile = b("createSampleFile");
    forceMencoderSubtitleEmbedding = b("forceMencoderSubtitleEmbedding");
    hasFaac = !s("faac").isEmpty();
    hasLame = !s("lame").isEmpty();
    mkvNoSimpleBlocks = b("mkvNoSimpleBlocks");
    mkvNoLacing = b("mkvNoLacing");
    mkvAttachmentExtractPassthrough = b("mkvAttachmentExtractPassthrough");
    extractAsWav = b("extractAsWav");
    useBadIndex = b("useBadIndex");
    addChapterTime = b("addChapterTime");
    mkvNoCueDur = b("mkvNoCueDur");
    mkvNoCueRelPos = b("mkvNoCueRelPos");
    tagAdditionValue = s("tagAdditionValue");
    passthroughAudioTitle = b("passthroughAudioTitle");
    addInternalID = b("addInternalID");
    addAudioID = b("addAudioID");
    addDelay = b("addDelay");
    addAvcBrand = b("addAvcBrand");
    fixPositivAudioDelaysThroughFFmpeg = b("fixPositivAudioDelaysThroughFFmpeg");
    getFirstLanguage = b("getFirstLanguage");
    mpeg4fourcc = s("mpeg4fourcc");
    aviFFmpegMuxing = b("aviFFmpegMuxing");
    // The rule lives in the muxing code. Working it out a second time here could let the two
    // disagree about which program muxes mp4.
    mp4FFmpegMuxing = mp4MuxedByFFmpeg(s("MP4Box"));
    // Trimmed first, so a setting of blanks alone counts as not configured. The same holds for
    // delaycut.
    hasMp4Box = !s("MP4Box").trimmed().isEmpty();
    hasDelaycut = !s("delaycut").trimmed().isEmpty();
    preferFFmpegBlurayExtraction = b("preferFFmpegBlurayExtraction");
    mplayerHasLibBluray = b("mplayerHasLibBluray");
    ffmpegHasAudioFilter = b("ffmpegHasAudioFilter");
    optimizeJobs = b("optimizeJobs");
    hasFDKAACEnc = !s("fdkaac").isEmpty();
    mencoderHasFdkAac = b("mencoderHasFdkAac");
    useSoxForWavGeneration = b("useSoxForWavGeneration");
    // The number counts only with its switch on: with mp4ManualFastStart off, a stored 500 still
    // yields 0.
    mp4ManualFastStartValue = b("mp4ManualFastStart") ? g.getInt(QStringLiteral("mp4ManualFastStartValue")) : 0;
    dvdNavInsteadOfDVD = b("dvdNavInsteadOfDVD");
}

// Writes the fields as they are now, not the model's values. Called before a setter, it shows the
// value from before that change.
void MiscModelJobElement::logContent() const
{
    sendMessage(TOOLS, QStringLiteral("new  MiscModelJobElement:"));
    // Texts and flags go through separate helpers, which fixes the type handed to sendMessage. A
    // field given to the wrong helper does not compile, as QString and bool do not convert into
    // each other.
    auto t = [](const char *label, const QString &value) { sendMessage(TOOLS, QLatin1String(label), value); };
    auto f = [](const char *label, bool value) { sendMessage(TOOLS, QLatin1String(label), value); };
    t(" defaultTempPath", defaultTempPath);
    t(" videoInput", videoInput);
    t(" outputDir", outputDir);
    t(" lavThreadsValue", lavThreadsValue);
    t(" splitOutputEach", splitOutputEach);
    t(" currentVideo", currentVideo);
    f(" mp4FlatStore", mp4FlatStore);
    f(" mp4Hinting", mp4Hinting);
    f(" linkMkvFiles", linkMkvFiles);
    f(" keepIntermediate", keepIntermediate);
    f(" noMuxAndSplit", noMuxAndSplit);
    f(" lavThreads", lavThreads);
    f(" cutSupport", cutSupport);
    f(" audioLangPassthrough", audioLangPassthrough);
    f(" splitOutput", splitOutput);
    f(" useFilmdintToLowerFps", useFilmdintToLowerFps);
    t(" currentAngle", currentAngle);
    f(" signalPAROne", signalPAROne);
    f(" rawDecoder", rawDecoder);
    // Some labels differ from the field names: " decoderCFR" shows forceDecoderCFR, and "
    // mkvSample" shows createSampleFile.
    f(" decoderCFR", forceDecoderCFR);
    t(" customMkvmergeAddition", customMkvmergeAddition);
    f(" disableMkvHeadCompression", disableMkvHeadCompression);
    f(" preferFFmpeg", preferFFmpeg);
    f(" thumbnailGeneration", generateThumbnails);
    t(" thumbnailFrequencyType", thumbnailFrequencyType);
    t(" thumbnailFrequency", thumbnailFrequency);
    t(" thumbnailFormat", thumbnailFormat);
    t(" thumbnailResolution", thumbResolutionType);
    t(" thumbnailWidth", thumbnailWidth);
    // Stays false unless setSwitchThumbTargetRes has run before this call.
    f(" switchThumbTargetRes", switchThumbTargetRes);
    t(" thumbfitting", thumbFitting);
    f(" extractDVDAudioWithMPlayer", extractDVDAudioWithMPlayer);
    t(" mpeg2Decoder", mpeg2Decoder);
    f(" mencoderWithFaac", mencoderHasFaac);
    f(" mencoderWithLame", mencoderHasLame);
    f(" mencoderWithLavc", mencoderHasLavc);
    f(" ffmpegHasLibvo", ffmpegHasLibvo);
    f(" ffmpegHasVorbis", ffmpegHasVorbis);
    f(" ffmpegHasLibAss", ffmpegHasLibAss);
    f(" mkvClusterSeek", mkvClusterSeek);
    f(" forceFFmpegExtraction", forceFFmpegExtraction);
    f(" useDelaycut", useDelayCut);
    f(" multithreadSox", multithreadSox);
    f(" itunesCompatible", itunesCompatible);
    f(" createIso", createIso);
    f(" mkvSample", createSampleFile);
    f(" forceMencoderSubEmbedding", forceMencoderSubtitleEmbedding);
    f(" hasFaac", hasFaac);
    f(" hasLame", hasLame);
    f(" hasOggEnc", hasOggEnc);
    f(" mkvNoSimpleBlocks", mkvNoSimpleBlocks);
    f(" mkvNoLacing", mkvNoLacing);
    f(" mkvAttachmentExtractPassthrough", mkvAttachmentExtractPassthrough);
    f(" extractAsWav", extractAsWav);
    f(" useBadIndex", useBadIndex);
    f(" addChapterTime", addChapterTime);
    f(" mkvNoCueDur", mkvNoCueDur);
    f(" mkvNoCueRelPos", mkvNoCueRelPos);
    t(" customTagAddition", tagAdditionValue);
    f(" passthroughAudioTitle", passthroughAudioTitle);
    f(" 32bitFFmpeg", ffmpeg32bit);
    f(" addInternalID", addInternalID);
    f(" addAudioID", addAudioID);
    f(" addDelay", addDelay);
    f(" fixPositivAudioDelaysThroughFFmpeg", fixPositivAudioDelaysThroughFFmpeg);
    f(" avcBrand", addAvcBrand);
    f(" getFirstLanguage", getFirstLanguage);
    t(" mpeg4fourcc", mpeg4fourcc);
    f(" aviFFmpegMuxing", aviFFmpegMuxing);
    f(" m_preferFFmpegBlurayExtraction", preferFFmpegBlurayExtraction);
    f(" m_mplayerHasLibBluray", mplayerHasLibBluray);
    f(" m_ffmpegHasAudioFilter", ffmpegHasAudioFilter);
    f(" m_optimizeJobs", optimizeJobs);
    f(" m_hasFDKAACEnc", hasFDKAACEnc);
    f(" m_mencoderHasFdkAac", mencoderHasFdkAac);
    f(" m_useSoxForWavGeneration", useSoxForWavGeneration);
}
