#pragma once

#include <QString>

// The lowest HEVC profile, tier and level a stream needs, after the tier and
// level limits of H.265 Annex A for the Main and Main 10 profiles (luma
// picture size, luma sample rate, bit rate; no buffer limits). Stateless:
// every answer comes from the arguments. Level names are those of hevcLevels
// plus "unrestricted", which ranks above "6.2".
class HEVCProfileLevel
{
public:
    virtual ~HEVCProfileLevel() = default;

    QString minimumLevel(int width, int height, int bitrate, double frameRate, bool highTier) const;
    QString minimumProfile(QString inputDepth, int maxGop) const;
    QString minimumTier(int bitrate, QString level) const;

    QString levelForLumaSampleRate(qint64 sampleRate) const;
    QString levelForLumaPictureSize(int pictureSize) const;
    QString levelForBitrate(int bitrate, bool highTier) const;
    QString levelForMainTierBitrate(int bitrate) const;
    QString levelForHighTierBitrate(int bitrate) const;
    // True when other ranks above level; equal names give false.
    bool isHigherLevel(QString level, QString other) const;
};
