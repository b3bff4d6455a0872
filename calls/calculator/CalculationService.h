#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class VidraxModel;

// The size calculator: keeps calculatedBitrate and calculatedFilesize of the
// calculator model consistent with the active encoder's settings. A target
// size becomes the video bitrate that reaches it, or a bitrate becomes the
// resulting file size; both directions account for the audio streams, the
// muxed subtitles and the container's overhead. It reacts synchronously to
// value changes of the calculator's fields and writes the result back into
// the same model; it starts no process and reads only model fields and the
// sizes of existing files. Sizes are bytes unless named otherwise.
class CalculationService : public VidraxModelService
{
public:
    // The one program-wide object, registered on the calculator model only.
    static CalculationService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

    QString tsMuxeRVersion() const { return m_tsMuxeRVersion; }
    void setTsMuxeRVersion(const QString &version) { m_tsMuxeRVersion = version; }

    // Recalculation in the direction the encoder mode implies.
    void updateBitrateOrSize(VidraxModel *model);
    // Reaction to a changed target size: stores calculatedBitrate.
    void setBitrateForSize(VidraxModel *model);
    void setBitrateForSize(VidraxModel *model, qint64 audioSize, qint64 subtitleSize);
    // Reaction to a changed bitrate: stores calculatedFilesize.
    void setSizeForBitrate(VidraxModel *model);
    void setSizeForBitrate(VidraxModel *model, qint64 audioSize, qint64 subtitleSize);

    // The video stream at the active encoder's bitrate, without and with the
    // container's overhead.
    qint64 getRawVideoSize(const VidraxModel *model) const;
    qint64 videoSizeWithOverhead(const VidraxModel *model) const;
    qint64 mkvVideoOverhead(const VidraxModel *model) const;
    qint64 mp4VideoOverhead(const VidraxModel *model) const;
    qint64 m2tsVideoOverhead(const VidraxModel *model) const;
    // The m2ts overhead inside muxedVideoSize; without audio also tsMuxeR's
    // per-second part (with audio the audio overhead carries it).
    void addM2tsVideoOverhead(const VidraxModel *model, const QString &activeEncoder, qint64 &overhead,
                              qint64 muxedVideoSize, qint64 audioSize, int frameCount) const;
    // Adds one audio stream's container overhead to total.
    void addAudioOverhead(const QString &container, qint64 &total, qint64 rawSize, int frameCount,
                          double frameRate, const VidraxModel *model, const QString &audioFormat,
                          int sampleRate) const;
    // Older tsMuxeR versions interleave audio with video more tightly than the
    // separate estimates assume; entries counts the estimated audio streams.
    void muxedAudioCorrection(const VidraxModel *model, const QString &container, int entries,
                              qint64 &total) const;

    // Everything but the video: the current source's audio streams with
    // their overhead, and the muxed subtitle files.
    qint64 calculateAudioSize(const VidraxModel *model) const;
    qint64 calculateSubtitleSize(const VidraxModel *model) const;

    // The rules of the audio estimate; fields is one audio queue entry split
    // at ";" (missing positions read as empty).
    static int assumedAudioBitrate(const QString &mode, const QStringList &fields);
    static int fhgVbrBitrate(const QStringList &fields);
    static int qualityModeBitrate(const QStringList &fields);
    static int audioSampleRate(const QString &text);
    // The current source's path when several sources are used; false when
    // currentInput names no source.
    static bool currentAudioSource(const VidraxModel *model, bool severalSources, const QString &multiSource,
                                   QString &currentSource);

    // The active encoder's field prefix (x264, xvid, vp8, cuda, x265) for the
    // main tab's video handling; empty for any other handling.
    static QString activeEncoder(const VidraxModel *model);

private:
    CalculationService();

    void chooseDirection(VidraxModel *model, qint64 audioSize, qint64 subtitleSize);
    void handleTargetSizeMode(VidraxModel *model, qint64 audioSize, qint64 subtitleSize);
    bool checkTargetSize(VidraxModel *model, int targetMB, qint64 audioSize, qint64 subtitleSize);
    void applyPreferredDirection(VidraxModel *model, qint64 audioSize, qint64 subtitleSize);
    bool audioExceedsTarget(VidraxModel *model, qint64 audioSize, qint64 target);

    qint64 tracedAudioSize(const VidraxModel *model) const;
    qint64 tracedSubtitleSize(const VidraxModel *model, const QString &label) const;

    QString m_tsMuxeRVersion;
};
