/*
 * Finds the lowest HEVC level, profile and tier for a stream by looking its figures up in
 * ascending tables of limits. For the level, sample rate, bit rate and picture size are looked up
 * separately and the highest of the three results wins. The ranking goes by position in
 * hevcLevels, with the translated "unrestricted" in front, so level names must match that list
 * exactly. The tier check relies on the same order, because its bit rate table is indexed in
 * parallel.
 */
#include "encoders/x265/HEVCProfileLevel.h"

#include "core/tables/Vocabularies.h"

#include <QList>

#include <cmath>
#include <limits>

namespace {

// Main-tier maximum bit rates (kbit/s) of the levels that have a High tier,
// in the order of hevcLevels ("6.2" down to "4.0").
const QList<int> hevcMainTierMaxBitrates{240000, 120000, 60000, 60000, 40000, 25000, 20000, 12000};

// One table row: the largest value, inclusive, that the level still allows.
struct Bound {
    qint64 limit;
    const char *level;
};

// Returns the first row that fits, so a table must be sorted by ascending limit. Zero and negative
// values land on the first row.
template <std::size_t N>
QString firstLevelWithin(qint64 value, const Bound (&bounds)[N])
{
    for (const Bound &bound : bounds) {
        if (value <= bound.limit)
            return QString::fromLatin1(bound.level);
    }
    return QObject::tr("unrestricted");
}

} // namespace

// 1920x1080 at 60 fps gives 124416000 samples per second, above 66846720 but within 133693440, so
// "4.1". Level 6.0 has no row because it shares its limit with 5.2, and the lower level is the
// answer.
QString HEVCProfileLevel::levelForLumaSampleRate(qint64 sampleRate) const
{
    static const Bound bounds[] = {{552960, "1.0"},      {3686400, "2.0"},    {7372800, "2.1"},
                                   {16588800, "3.0"},    {33177600, "3.1"},   {66846720, "4.0"},
                                   {133693440, "4.1"},   {267386880, "5.0"},  {534773760, "5.1"},
                                   {1069547520, "5.2"},  {2139095040, "6.1"}, {4278190080LL, "6.2"}};
    return firstLevelWithin(sampleRate, bounds);
}

QString HEVCProfileLevel::levelForLumaPictureSize(int pictureSize) const
{
    static const Bound bounds[] = {{36864, "1.0"},  {122880, "2.0"},  {245760, "2.1"},  {552960, "3.0"},
                                   {983040, "3.1"}, {2228224, "4.0"}, {8912896, "5.0"}, {35651584, "6.0"}};
    return firstLevelWithin(pictureSize, bounds);
}

// Up to 10000 kbit/s both tiers share one table; the tiers differ from level 4.0 upwards.
QString HEVCProfileLevel::levelForBitrate(int bitrate, bool highTier) const
{
    static const Bound bounds[] = {{128, "1.0"}, {1500, "2.0"}, {3000, "2.1"}, {6000, "3.0"}, {10000, "3.1"}};
    if (bitrate <= 10000)
        return firstLevelWithin(bitrate, bounds);
    return highTier ? levelForHighTierBitrate(bitrate) : levelForMainTierBitrate(bitrate);
}

QString HEVCProfileLevel::levelForMainTierBitrate(int bitrate) const
{
    static const Bound bounds[] = {{12000, "4.0"}, {20000, "4.1"},  {25000, "5.0"}, {40000, "5.1"},
                                   {60000, "5.2"}, {120000, "6.1"}, {240000, "6.2"}};
    return firstLevelWithin(bitrate, bounds);
}

QString HEVCProfileLevel::levelForHighTierBitrate(int bitrate) const
{
    static const Bound bounds[] = {{30000, "4.0"},  {50000, "4.1"},  {100000, "5.0"}, {160000, "5.1"},
                                   {240000, "5.2"}, {480000, "6.1"}, {800000, "6.2"}};
    return firstLevelWithin(bitrate, bounds);
}

// Walks from the highest rank down, so whichever name turns up first is the higher one. Testing
// level before other is what makes equal names give false.
bool HEVCProfileLevel::isHigherLevel(QString level, QString other) const
{
    const QStringList order = QStringList{QObject::tr("unrestricted")} + hevcLevels;
    for (const QString &entry : order) {
        if (level == entry)
            return false;
        if (other == entry)
            return true;
    }
    return true;
}

QString HEVCProfileLevel::minimumLevel(int width, int height, int bitrate, double frameRate, bool highTier) const
{
    // Widened before multiplying, so large dimensions do not overflow int.
    const qint64 pictureSize = qint64(width) * height;
    // A rate beyond every level (or no number at all) is beyond every bound.
    const double rate = double(pictureSize) * frameRate;
    // The cast to qint64 is undefined for a double outside its range, so rates from 9.0e18 up keep
    // this maximum, which exceeds the last bound.
    qint64 sampleRate = std::numeric_limits<qint64>::max();
    if (std::isnan(rate))
        sampleRate = 0;
    else if (rate < 9.0e18)
        sampleRate = qint64(rate);
    const QString byRate = levelForLumaSampleRate(sampleRate);
    const QString byBitrate = levelForBitrate(bitrate, highTier);
    const QString bySize = pictureSize > std::numeric_limits<int>::max()
                               ? QObject::tr("unrestricted")
                               : levelForLumaPictureSize(int(pictureSize));
    // Keeps the higher of two levels, then compares it with the third. For 1920x1080 at 25 fps and
    // 30000 kbit/s in the main tier, rate and size give "4.0" but the bit rate gives "5.1", so the
    // result is "5.1"; in the high tier all three give "4.0".
    QString result = isHigherLevel(byRate, byBitrate) ? byBitrate : byRate;
    if (isHigherLevel(result, bySize))
        result = bySize;
    return result;
}

// Bit depth decides first: a maxGop of 1, meaning intra pictures throughout, matters for 8-bit
// input alone.
QString HEVCProfileLevel::minimumProfile(QString inputDepth, int maxGop) const
{
    if (inputDepth != QObject::tr("8-bit"))
        return hevcProfiles.at(0);
    if (maxGop == 1)
        return hevcProfiles.at(2);
    return hevcProfiles.at(1);
}

QString HEVCProfileLevel::minimumTier(int bitrate, QString level) const
{
    // A level below 4.0 or "unrestricted" has no entry in the bit rate table and falls through to
    // the second tier. At "4.1", index 6, 20000 kbit/s still fits and 20001 does not.
    const int index = hevcLevels.indexOf(level);
    if (index >= 0 && index < hevcMainTierMaxBitrates.size() && bitrate > hevcMainTierMaxBitrates.at(index))
        return hevcTiers.at(0);
    return hevcTiers.at(1);
}
