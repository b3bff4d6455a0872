#pragma once

#include <QHash>
#include <QString>

class VidraxModel;

// Value snapshots of the settings a job is made from. Job generation takes
// them once per source, so the call builders and job creators never read the
// live models while a later source is already shown. Plain records: the
// fields are public so that job generation can adjust the few it owns and
// tests can state a case directly.

// The input side: read from the main tab's model plus three tool versions.
struct MainModelJobElement
{
    MainModelJobElement() = default;
    // Sends the three version lines (mkvmerge, tsMuxeR, delaycut).
    MainModelJobElement(const VidraxModel &mainTab, const QHash<QString, QString> &toolVersions);

    QString output;
    QString input;
    QString videoHandling;
    QString targetStructure;
    QString currentChapterStart;
    QString currentChapterEnd;
    QString cutStartTime;
    QString cutEndTime;
    QString chapterCount;
    QString selectionStart;
    QString selectionEnd;
    QString currentSourceTitle;
    QString mkvmergeVersion;
    QString tsMuxeRVersion;
    bool ffmpegHasLibBluray = false;
    bool generateStructure = false;
    bool DVDSupport = false;
    bool BluraySupport = false;
    bool cutSupport = false;
    double delaycutVersion = 0.0;
    int videoStreamCount = 0;
    QString currentVTS;
};

// The program-wide options and tool capability flags, read from the global
// settings model.
struct MiscModelJobElement
{
    MiscModelJobElement() = default;
    explicit MiscModelJobElement(const VidraxModel &globalData);

    void setVideoInput(const QString &value) { videoInput = value; }
    void setAttachments(const QString &value) { attachments = value; }
    void setForceDecoderCFR(bool value) { forceDecoderCFR = value; }
    void setSwitchThumbTargetRes(bool value) { switchThumbTargetRes = value; }

    // One TOOLS line per option, for the debug file.
    void logContent() const;

    QString defaultTempPath;
    QString videoInput;
    QString currentVideo;
    QString currentAngle;
    QString outputDir;
    QString lavThreadsValue;
    QString splitOutputEach;
    bool mp4FlatStore = false;
    bool mp4Hinting = false;
    bool linkMkvFiles = false;
    bool keepIntermediate = false;
    bool noMuxAndSplit = false;
    bool lavThreads = false;
    bool cutSupport = false;
    bool audioLangPassthrough = false;
    bool splitOutput = false;
    bool useFilmdintToLowerFps = false;
    bool preferFFmpeg = false;
    bool disableMkvHeadCompression = false;
    bool forceDecoderCFR = false;
    bool rawDecoder = false;
    QString customMkvmergeAddition;
    bool signalPAROne = false;
    bool generateThumbnails = false;
    QString thumbnailFrequencyType;
    QString thumbnailFrequency;
    QString thumbnailFormat;
    QString thumbnailWidth;
    QString thumbnailHeight;
    QString thumbResolutionType;
    bool switchThumbTargetRes = false;
    QString thumbFitting;
    bool extractDVDAudioWithMPlayer = false;
    QString mpeg2Decoder;
    bool mencoderHasFaac = false;
    bool mencoderHasLame = false;
    bool mencoderHasLavc = false;
    bool ffmpegHasLame = false;
    bool ffmpegHasLibvo = false;
    bool ffmpegHasFaac = false;
    bool ffmpegHasVorbis = false;
    bool ffmpegHasLibAss = false;
    bool mkvClusterSeek = false;
    bool forceFFmpegExtraction = false;
    bool useDelayCut = false;
    bool multithreadSox = false;
    bool ffmpeg32bit = false;
    bool itunesCompatible = false;
    bool hasOggEnc = false;
    bool createIso = false;
    bool createSampleFile = false;
    bool forceMencoderSubtitleEmbedding = false;
    bool hasFaac = false;
    bool hasLame = false;
    bool mkvNoSimpleBlocks = false;
    bool mkvNoLacing = false;
    bool mkvAttachmentExtractPassthrough = false;
    QString attachments;
    bool extractAsWav = false;
    bool useBadIndex = false;
    bool addChapterTime = false;
    bool mkvNoCueDur = false;
    bool mkvNoCueRelPos = false;
    QString tagAdditionValue;
    bool passthroughAudioTitle = false;
    bool addInternalID = false;
    bool addAudioID = false;
    bool addDelay = false;
    bool addAvcBrand = false;
    bool fixPositivAudioDelaysThroughFFmpeg = false;
    bool getFirstLanguage = false;
    QString mpeg4fourcc;
    bool aviFFmpegMuxing = false;
    // No MP4Box: mp4 outputs are muxed by ffmpeg instead.
    bool mp4FFmpegMuxing = false;
    // MP4Box is configured: streams of an mp4 input may be copied out by it;
    // without it ffmpeg copies them.
    bool hasMp4Box = false;
    // delaycut is configured (Debian ships none): an audio delay may be
    // applied to the audio data by it; without it the muxer applies it.
    bool hasDelaycut = false;
    bool preferFFmpegBlurayExtraction = false;
    bool mplayerHasLibBluray = false;
    bool ffmpegHasAudioFilter = false;
    bool optimizeJobs = false;
    bool hasFDKAACEnc = false;
    bool mencoderHasFdkAac = false;
    bool useSoxForWavGeneration = false;
    int mp4ManualFastStartValue = 0;
    bool dvdNavInsteadOfDVD = false;
};
