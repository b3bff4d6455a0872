#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

class VidraxModel;

// The audio and subtitle sections of the checks run before a request is
// queued. Every check returns the refusal text, or an empty text when the
// request may go on; the caller sends a refusal as an ERROR. Notices that
// never refuse are sent at once (POPUP). Nothing here changes a model.
//
// With several outputs (joined by " :*: ") every output is checked with its
// own container, and, where job generation splits the audio queue by source,
// against the audio entries of its own source.
class AudioSubtitleChecks
{
    Q_DECLARE_TR_FUNCTIONS(AudioSubtitleChecks)

public:
    // Kinds of one subtitle entry, from its path and its idx/sub conversion flag.
    struct SubtitleKinds
    {
        bool assSsa = false;
        bool idx = false;
        bool sup = false;
        bool srt = false;
        bool ttxtTx3g = false;
        bool mks = false; // a stream copied as it is into a Matroska file of its own
    };

    // audioModel "audioQueue"; mainTabModel "output", "input", "generateStructure",
    // "targetStructure", "cutStartTime", "ffmpegHasLibBluray", "DVDSupport",
    // "BluraySupport"; globalModel "itunesCompatible", "ffmpegHasFdkAac",
    // "forceFFmpegExtraction", "defaultTempPath".
    // mp4ThroughFFmpeg: ffmpeg, not MP4Box, muxes mp4 outputs
    // (mp4MuxedByFFmpeg), so ffmpeg's mp4 muxer decides which audio formats
    // go in; a stream it refuses is named with what to choose instead.
    static QString checkAudioSettings(const VidraxModel &audioModel, const VidraxModel &mainTabModel,
                                      const VidraxModel &globalModel,
                                      const QHash<QString, QString> &toolVersions, bool tsMuxerCantBeUsed,
                                      bool mp4ThroughFFmpeg = false);
    // One queue entry (its fields split at ";") against one container; adds
    // to message.
    static void checkAudioFormat(bool generateStructure, bool avchd, const QString &format, QString &message,
                                 const QString &container, const QStringList &fields, int sampleRate,
                                 const QHash<QString, QString> &toolVersions, const VidraxModel &globalModel,
                                 bool mp4ThroughFFmpeg = false);
    // tsMuxeR extracts a tsMuxeR input unless ffmpeg is forced: its paths must
    // be Latin-1 and it cannot cut a passed-through stream. Sets message.
    static void checkTsMuxeRAudioInput(const QStringList &fields, QString &message, const VidraxModel &globalModel,
                                       const VidraxModel &mainTabModel);

    // subtitleModel "subtitleQueue"; mainTabModel "output"; filteringModel
    // "enforceFFmpegAsDecoder". mp4ThroughFFmpeg: ffmpeg, not MP4Box, muxes
    // mp4 outputs (mp4MuxedByFFmpeg), so their subtitles go beside them and
    // MP4Box's list of subtitle formats does not apply.
    static QString checkSubtitleSettings(const VidraxModel &subtitleModel, const VidraxModel &mainTabModel,
                                         const VidraxModel &filteringModel, bool avisynthAvailable,
                                         bool avisynthSubTilePresent, const QStringList &systemFonts,
                                         bool bdsup2subAvailable, bool mp4ThroughFFmpeg = false);
    static QString checkSubtitleEntry(const SubtitleKinds &kinds, const QString &burnInFlag, const QString &path,
                                      const QStringList &systemFonts, const QString &container, bool aviOutput,
                                      bool movOutput, const VidraxModel &filteringModel, bool avisynthAvailable,
                                      bool avisynthSubTilePresent, bool bdsup2subAvailable,
                                      bool mp4ThroughFFmpeg = false);
    // An ASS/SSA file whose Default style uses a vertical ("@") font needs
    // that font on the system.
    static QString checkAssFontLanguage(const QString &path, const QStringList &systemFonts);

    static SubtitleKinds subtitleKinds(const QString &path, const QString &convertSupFlag);
    // Container of one output for the subtitle rules; an unknown output gives
    // its own suffix.
    static QString subtitleContainerOf(const QString &output);
};
