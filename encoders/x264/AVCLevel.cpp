/*
 * Works out which H.264 level an encode needs and which limits a level puts on an encoder model.
 * The free helpers turn bitrate, buffer size, picture size and macroblock rate into level names by
 * searching ascending tables. getMinLevelForInput combines those names into one requirement.
 * adjustToLevel goes the other way: it may store a minimal level first, then sets the bounds of
 * bitrate, VBV, reference frames and 4x4 partitions. The full rules apply to the x264 model, and
 * other models get a reduced set, chosen by object name.
 */
#include "encoders/x264/AVCLevel.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Stands for "no level". Its rank depends on the function: it is the highest entry for
// isLowerLevel and the lowest for higherLevel.
const QString unrestricted = QStringLiteral("unrestricted");
const QString errorLevel = QStringLiteral("ERROR");
const QString bluRay = QStringLiteral("Blu-ray/AVCHD");
const QString valueProperty = QStringLiteral("value");
const QString maximumProperty = QStringLiteral("maximum");
const QString enabledProperty = QStringLiteral("enabled");

// Without a level limit the bitrate field still needs a bound.
constexpr int liftedBitrateMaximum = 7500000;
constexpr int maxReferenceFrames = 16;
constexpr int bluRayMaxReferences = 6;
// Used for both bitrate and buffer when the medium is not in the table, so even then a restriction
// yields a finite bound.
constexpr int noMediumCap = 720000;

QString tr(const char *text)
{
    // Free functions have no tr of their own; the fixed context is the key under which
    // translations of these texts are looked up.
    return QCoreApplication::translate("AVCLevel", text);
}

bool isX264(const VidraxModel *model)
{
    // Models are told apart by object name, so renaming one switches its level rules off. A null
    // model counts as no match.
    return model && model->objectName() == QLatin1String("x264Model");
}

bool isCuda(const VidraxModel *model)
{
    return model && model->objectName() == QLatin1String("cudaH264Model");
}

// Profiles above High carry three times the bitrate and buffer of the level;
// High 1.25 times.
double profileFactor(const QString &profile)
{
    // The exact name has to be tested first, because "High" also contains "High" and would
    // otherwise get 3.0. "High10" falls to the second test, "Main" to the last line.
    if (profile == QLatin1String("High"))
        return 1.25;
    if (profile.contains(QLatin1String("High")))
        return 3.0;
    return 1.0;
}

struct MediumCap {
    const char *medium;
    int bitrate;
    int buffer;
};

// Matched by exact text, so these names must stay equal to the entries offered for mediumValue.
const MediumCap mediumCaps[] = {
    {"BD 25/50 - x2", 40000, 30000},
    {"BD 25/50 - x1", 24000, 24000},
    {"DVD/BD (5/9)", 24000, 24000},
    {"CD", 14000, 14500},
};

MediumCap capFor(const QString &medium)
{
    for (const MediumCap &cap : mediumCaps) {
        if (medium == QLatin1String(cap.medium))
            return cap;
    }
    return {"", noMediumCap, noMediumCap};
}

// A cap lowers a limit; 0 stands for "no limit of the level", where the cap
// is the only bound there is.
int capped(int limit, int cap)
{
    // With a cap of 24000, a limit of 50000 becomes 24000, 20000 stays, and 0 becomes 24000.
    return limit <= 0 ? cap : std::min(limit, cap);
}

// The largest quantity a level still holds, bound included, and the name of that level.
struct Bound {
    double bound;
    const char *level;
};

// Returns the first level whose bound is not below the quantity. The table must ascend, or a level
// higher than necessary could be found first. A quantity above the last bound gives
// "unrestricted".
QString firstLevelAtLeast(const Bound *bounds, int count, double quantity)
{
    for (int i = 0; i < count; ++i) {
        if (bounds[i].bound >= quantity)
            return QString::fromLatin1(bounds[i].level);
    }
    return unrestricted;
}

bool isLevelThree(const QString &level)
{
    return level == QLatin1String("3") || level == QLatin1String("3.0");
}

} // namespace

// ------------------------------------------------------------- free helpers

int macroblockCount(int pixels)
{
    // Rounds up, since a partly filled block still counts as one: 1080 lines give 67 full blocks
    // and 8 lines left over, so 68; 1920 columns give exactly 120.
    return pixels / 16 + (pixels % 16 > 0 ? 1 : 0);
}

double frameBytesFor(int width, int height, const QString &colorSpace)
{
    const double pixels = double(macroblockCount(width)) * 16.0 * double(macroblockCount(height)) * 16.0;
    double perPixel = 1.5;
    if (colorSpace == QLatin1String("i422"))
        perPixel = 2.0;
    else if (colorSpace == QLatin1String("i444") || colorSpace == QLatin1String("rgb"))
        perPixel = 3.0;
    return std::trunc(pixels * perPixel);
}

double macroblocksPerFrame(const VidraxModel *model)
{
    return double(macroblockCount(model->getInt(QStringLiteral("videoHeight"))))
           * double(macroblockCount(model->getInt(QStringLiteral("videoWidth"))));
}

int macroblocksPerSecond(const VidraxModel *model)
{
    const double rate = model->getDouble(QStringLiteral("videoFramerate")) * macroblocksPerFrame(model);
    // The comparison is negated so that NaN lands here as well, as every comparison with NaN is
    // false. Converting a double beyond the int range would be undefined, so such rates are held
    // at the largest int.
    if (!(rate < 2147483647.0))
        return rate > 0 ? 2147483647 : 0; // also NaN: no rate at all
    return int(rate);
}

QString levelForBitrate(const VidraxModel *model, int bitrate)
{
    sendMessage(LEVELS, QStringLiteral("calculating min level for bitrate"), bitrate);
    // A negative bitrate gives the name "ERROR", which is not in the level order; higherLevel then
    // lets the other level win.
    if (bitrate < 0) {
        sendMessage(ERROR, MessageText(tr("level for bit rate called with: %1")).arg(bitrate));
        return errorLevel;
    }
    const QString profile = model->getString(QStringLiteral("avcProfile"));
    if (profile == QLatin1String("None")) {
        sendMessage(LEVELS, QStringLiteral(" -> min level"), unrestricted);
        return unrestricted;
    }
    // Bounds of the levels whose bitrate differs from the level below them.
    static const char *const levels[] = {"1.0", "1b", "1.1", "1.2", "1.3", "2.0", "2.1",
                                         "3.0", "3.1", "3.2", "4.1", "5.0", "5.1"};
    // Runs parallel to the level names above: entry i of one belongs to entry i of the other, and
    // the loop takes its length from this array.
    static const int baseBounds[] = {64, 128, 192, 384, 768, 2000, 4000, 10000, 14000, 20000, 50000, 135000, 240000};
    double factor = 1.0;
    if (profile == QLatin1String("High10")) {
        sendMessage(LEVELS, QStringLiteral("calculating min level for bitrate (high 10)"), bitrate);
        factor = 3.0;
    } else if (profile == QLatin1String("High4:2:2") || profile == QLatin1String("High4:4:4")) {
        sendMessage(LEVELS, QStringLiteral("calculating min level for bitrate (high color)"), bitrate);
        factor = 3.0;
    } else if (profile == QLatin1String("High")) {
        sendMessage(LEVELS, QStringLiteral("calculating min level for bitrate (high)"), bitrate);
        factor = 1.25;
    } else {
        sendMessage(LEVELS, QStringLiteral("calculating min level for bitrate (Main)"), bitrate);
    }
    QString result = unrestricted;
    for (int i = 0; i < int(sizeof baseBounds / sizeof baseBounds[0]); ++i) {
        // The first bound that is large enough wins. At 60000, High scales 50000 to 62500 and gets
        // "4.1", while Main has to go on to 135000 and gets "5.0".
        if (baseBounds[i] * factor >= double(bitrate)) {
            result = QString::fromLatin1(levels[i]);
            break;
        }
    }
    sendMessage(LEVELS, QStringLiteral(" -> min level"), result);
    return result;
}

QString levelForBufferSize(double sizeKiB)
{
    static const Bound bounds[] = {{170, "1.0"},    {500, "1.1"},    {1000, "1.2"},   {2000, "1.3"},
                                   {4000, "2.1"},   {10000, "3.0"},  {14000, "3.1"},  {20000, "3.2"},
                                   {62500, "4.1"},  {135000, "5.0"}, {240000, "5.1"}};
    const QString level = firstLevelAtLeast(bounds, int(sizeof bounds / sizeof bounds[0]), sizeKiB);
    // Sizes up to 170 already fit the first level and are returned without a log entry.
    if (sizeKiB > 170)
        sendMessage(LEVELS, QLatin1String("min level for buffer size(") + QString::number(sizeKiB, 'g', 6)
                                + QLatin1Char(')'),
                    level);
    return level;
}

QString levelForMacroblockRate(const VidraxModel *model)
{
    // A level missing from this table is never the answer here. Bounds are inclusive: 1280x720 at
    // 50 frames has 3600 blocks per frame and 180000 per second, which passes 108000 and gives
    // "3.2".
    static const Bound bounds[] = {{1485, "1.0"},    {3000, "1b"},     {11880, "1.3"},   {19800, "2.1"},
                                   {20250, "2.2"},   {40500, "3.0"},   {108000, "3.1"},  {216000, "3.2"},
                                   {245760, "4.0"},  {491520, "4.2"},  {589824, "5.0"},  {983040, "5.1"},
                                   {2073600, "5.2"}};
    const int rate = macroblocksPerSecond(model);
    const QString level = firstLevelAtLeast(bounds, int(sizeof bounds / sizeof bounds[0]), rate);
    sendMessage(LEVELS, QLatin1String("min level for MPS ") + QString::number(rate), level);
    return level;
}

QString levelForFrameSize(const VidraxModel *model)
{
    // Judges the picture size alone, without the frame rate: 1280x720 has 3600 blocks and just
    // fits "3.1", while 1920x1080 has 8160 and needs "4.0".
    static const Bound bounds[] = {{99, "1.0"},     {396, "1.1"},    {792, "2.1"},    {1620, "2.2"},
                                   {3600, "3.1"},   {5120, "3.2"},   {8192, "4.0"},   {8704, "4.2"},
                                   {22080, "5.0"},  {36864, "5.1"}};
    const double size = macroblocksPerFrame(model);
    const QString level = firstLevelAtLeast(bounds, int(sizeof bounds / sizeof bounds[0]), size);
    sendMessage(LEVELS, QLatin1String("min level for frame size ") + QString::number(size), level);
    return level;
}

bool someLevelHoldsPicture(const VidraxModel *model)
{
    // Both measures have to fit. More than 36864 blocks per frame, or more than 2073600 per
    // second, exceeds the tables and gives false.
    return levelForFrameSize(model) != unrestricted && levelForMacroblockRate(model) != unrestricted;
}

bool isSameLevel(const QString &a, const QString &b)
{
    // Levels occur with and without ".0", so "4" and "4.0" are the same level, in either order of
    // the arguments.
    return a == b || a + QLatin1String(".0") == b || a == b + QLatin1String(".0");
}

// Walks the order from the top; whichever level turns up first is the higher one. For "2.1"
// against "3" the entry "3.0" comes first, so the result is true. Equal levels give false. A name
// missing from the order counts as lower than any listed one, and two unlisted names give true.
bool isLowerLevel(const QString &a, const QString &b)
{
    for (const QString &entry : AVCLevel::levelOrder()) {
        if (isSameLevel(a, entry))
            return false;
        if (isSameLevel(b, entry))
            return true;
    }
    return true;
}

// An empty result means the current level is sufficient. For models other than x264 the need may
// be "auto"; that name is not in the order, counts as lower and so asks for no change.
QString requiredAvcLevel(const VidraxModel *model)
{
    const QString needed = AVCLevel::getMinLevelForInput(model);
    const QString current = model->getString(QStringLiteral("avcLevel"));
    if (isSameLevel(needed, current) || isLowerLevel(needed, current))
        return QString();
    return needed;
}

// ------------------------------------------------------------------ AVCLevel

AVCLevel::AVCLevel() = default;
AVCLevel::~AVCLevel() = default;

QStringList AVCLevel::levelOrder()
{
    // Descending, with "unrestricted" in front. isLowerLevel relies on the direction, and
    // higherLevel drops the first entry by position, so new levels must be placed by rank behind
    // it.
    static const QStringList order = QStringList(unrestricted) + QStringList{
        QStringLiteral("5.2"), QStringLiteral("5.1"), QStringLiteral("5.0"), QStringLiteral("4.2"),
        QStringLiteral("4.1"), QStringLiteral("4.0"), QStringLiteral("3.2"), QStringLiteral("3.1"),
        QStringLiteral("3.0"), QStringLiteral("2.2"), QStringLiteral("2.1"), QStringLiteral("2.0"),
        QStringLiteral("1.3"), QStringLiteral("1.2"), QStringLiteral("1.1"), QStringLiteral("1b"),
        QStringLiteral("1.0")};
    return order;
}

QString AVCLevel::higherLevel(const QString &a, const QString &b)
{
    // Moves "unrestricted" from the front to the end, so here it loses to every real level and can
    // serve as the neutral start of a search for the highest requirement.
    QStringList order = levelOrder().mid(1);
    order << unrestricted;
    const QString a0 = a + QLatin1String(".0");
    const QString b0 = b + QLatin1String(".0");
    for (const QString &entry : order) {
        if (entry == a || entry == b || entry == a0 || entry == b0)
            return entry;
    }
    return unrestricted;
}

// ---- limits

void AVCLevel::mediumBitrateCap(const VidraxModel *model, int &limit)
{
    // Without the medium restriction the limit stays untouched, including a 0 for "no limit".
    if (!model->getBool(QStringLiteral("mediumRestriction")))
        return;
    const QString medium = model->getString(QStringLiteral("mediumValue"));
    limit = capped(limit, capFor(medium).bitrate);
    sendMessage(LEVELS, QLatin1String("limit bitrate for medium(") + medium + QLatin1String(") to"), limit);
}

void AVCLevel::mediumBufferCap(const VidraxModel *model, int &limit)
{
    if (!model->getBool(QStringLiteral("mediumRestriction")))
        return;
    const QString medium = model->getString(QStringLiteral("mediumValue"));
    const int before = limit;
    // Uses the buffer figure of the medium, which can differ from its bitrate: the x2 disc entry
    // has 40000 for bitrate but 30000 for buffer.
    limit = capped(limit, capFor(medium).buffer);
    if (limit != before)
        sendMessage(LEVELS, QLatin1String("limit buffer for medium(") + medium + QLatin1String(") to"), limit);
}

namespace {

// The level's limit for the model's profile and medium; minimising the
// level is the caller's business.
int profileLimit(const VidraxModel *model, int tableValue)
{
    // A table value of 2000 becomes 2500 under High. A 0 stays 0, so "no limit" survives the
    // scaling; fractions are cut off.
    return int(double(tableValue) * profileFactor(model->getString(QStringLiteral("avcProfile"))));
}

int rateLimitOfLevel(const VidraxModel *model, const QString &level)
{
    // A level missing from the table gives 0, meaning no limit. The profile factor comes before
    // the medium cap because the cap is absolute: on a restricted "CD" no profile may lift the
    // result above 14000.
    int limit = profileLimit(model, avcBitrateForLevel.value(level, 0));
    AVCLevel::mediumBitrateCap(model, limit);
    return limit;
}

int bufferLimitOfLevel(const VidraxModel *model, const QString &level)
{
    int limit = profileLimit(model, avcBufferForLevel.value(level, 0));
    AVCLevel::mediumBufferCap(model, limit);
    return limit;
}

bool minimizes(const VidraxModel *model)
{
    // The setting is read only after the model is known to be x264, so other models need no such
    // field.
    return isX264(model) && model->getBool(QStringLiteral("minimizeAvcLevel"));
}

} // namespace

int AVCLevel::maxBitrateForLevel(const VidraxModel *model, const QString &level)
{
    sendMessage(LEVELS, QStringLiteral("calculating max bitrate for level"), level);
    // Other models get the plain table value, without profile factor or medium cap.
    if (!isX264(model)) {
        const int value = avcBitrateForLevel.value(level, 0);
        sendMessage(LEVELS, QStringLiteral(" -> max bitrate(1)"), value);
        return value;
    }
    // While the level follows the input, the level sets no bitrate limit.
    const int value = rateLimitOfLevel(model, minimizes(model) ? unrestricted : level);
    sendMessage(LEVELS, QStringLiteral(" -> max bitrate(2)"), value);
    return value;
}

int AVCLevel::maxBufferForMainLevel(const QString &level)
{
    const int value = avcBufferForLevel.value(level, 0);
    sendMessage(LEVELS, QLatin1String("max buffer for main-level(") + level + QLatin1Char(')'), value);
    return value;
}

int AVCLevel::maxBufferForLevel(const VidraxModel *model, const QString &level)
{
    int value = 0;
    if (isX264(model))
        value = bufferLimitOfLevel(model, minimizes(model) ? unrestricted : level);
    else
        value = avcBufferForLevel.value(level, 0);
    sendMessage(LEVELS, QLatin1String("max buffer for level(") + level + QLatin1Char(')'), value);
    return value;
}

int AVCLevel::maxDpbForLevel(const QString &level)
{
    // A level that is not in the table gets this large size as its picture buffer. The unit is
    // bytes, as adjustMaxReferences divides it by the bytes of a frame.
    const int value = avcDPBForLevel.value(level, 141557760);
    sendMessage(LEVELS, QLatin1String("max DPB for level(") + level + QLatin1Char(')'), value);
    return value;
}

// ---- frame figures

double AVCLevel::frameBytes(const VidraxModel *model)
{
    const int width = model->getInt(QStringLiteral("videoWidth"));
    const int height = model->getInt(QStringLiteral("videoHeight"));
    sendMessage(LEVELS, QLatin1String("bytesPerFrame for ") + QString::number(width) + QLatin1Char('x')
                            + QString::number(height));
    const double bytes = frameBytesFor(width, height, model->getString(QStringLiteral("outputColorSpace")));
    sendMessage(LEVELS,
                QLatin1String("max bytes per frame for level(") + model->getString(QStringLiteral("avcLevel"))
                    + QLatin1Char(')'),
                bytes);
    return bytes;
}

// Estimates the memory for reference frames. B-frames add one frame, or two with a pyramid, and
// the sum stops at 16: three references with a B-frame pyramid count as five frames. Models other
// than x264 report 0, so their buffer demands no more than the lowest level.
double AVCLevel::referenceBytes(const VidraxModel *model, double bytesPerFrame)
{
    if (!isX264(model))
        return 0;
    int references = model->getInt(QStringLiteral("maxReferences"));
    if (model->getInt(QStringLiteral("maxBFrames")) != 0)
        references += model->getString(QStringLiteral("bFramePyramid")) == QLatin1String("disabled") ? 1 : 2;
    return double(std::min(references, maxReferenceFrames)) * bytesPerFrame;
}

// ---- requirements

QString AVCLevel::levelForBuffer(const VidraxModel *model)
{
    if (model->getString(QStringLiteral("hardwareValue")) == bluRay) {
        const QString profile = model->getString(QStringLiteral("avcProfile"));
        if (profile == QLatin1String("High")) {
            sendMessage(LEVELS, QStringLiteral("min level for buffer"), QStringLiteral("4"));
            return QStringLiteral("4");
        }
        if (profile == QLatin1String("Main")) {
            sendMessage(LEVELS, QStringLiteral("min level for buffer"), QStringLiteral("3"));
            return QStringLiteral("3");
        }
        // No return here: after the message, profiles other than High and Main go on to the
        // calculated level.
        sendMessage(ERROR, MessageText(tr("ERROR: Baseline Profile NOT allowed for BluRay!")));
    }
    // Bytes become KiB for the table. Five i420 frames of 1920x1080 are 15667200 bytes or 15300
    // KiB, which leads to "3.2".
    const QString level = levelForBufferSize(referenceBytes(model, frameBytes(model)) / 1024.0);
    sendMessage(LEVELS, QStringLiteral("min level for buffer"), level);
    return level;
}

// Assigns the level instead of raising it, so it has to run before the other requirements. Without
// the Blu-ray restriction, or with a profile that is neither High nor Main, the level stays as
// passed in.
void AVCLevel::minLevelForHardware(QString &level, const VidraxModel *model)
{
    if (model->getString(QStringLiteral("hardwareValue")) != bluRay
        || !model->getBool(QStringLiteral("hardwareRestriction")))
        return;
    const QString profile = model->getString(QStringLiteral("avcProfile"));
    if (profile == QLatin1String("High"))
        level = QStringLiteral("4");
    else if (profile == QLatin1String("Main"))
        level = QStringLiteral("3");
    else
        sendMessage(ERROR, MessageText(tr("Baseline Profile NOT allowed for BluRay!")));
    sendMessage(LEVELS, QStringLiteral(" -> min level for hardware restriction"), level);
}

void AVCLevel::minLevelForBitrate(QString &level, const VidraxModel *model)
{
    const QString needed = levelForBitrate(model, model->getInt(QStringLiteral("bitrate")));
    sendMessage(LEVELS, QStringLiteral(" minLevelForBitrate"), needed);
    // Can only raise the level: the old value stays when it is the higher one. The buffer and
    // macroblock steps work the same way, so their order among themselves does not matter.
    level = higherLevel(level, needed);
    sendMessage(LEVELS, QStringLiteral(" -> new minLevel"), level);
}

void AVCLevel::minLevelForBuffer(QString &level, const VidraxModel *model)
{
    const QString needed = levelForBuffer(model);
    sendMessage(LEVELS, QStringLiteral(" minLevelForBuffer"), needed);
    level = higherLevel(level, needed);
    sendMessage(LEVELS, QStringLiteral(" -> new minLevel"), level);
}

void AVCLevel::minLevelForMPS(QString &level, const VidraxModel *model)
{
    const QString needed = levelForMacroblockRate(model);
    sendMessage(LEVELS, QStringLiteral(" minLevelForMPS"), needed);
    level = higherLevel(level, needed);
    sendMessage(LEVELS, QStringLiteral(" -> new minLevel"), level);
}

QString AVCLevel::getMinLevelForInput(const VidraxModel *model)
{
    sendMessage(LEVELS, QStringLiteral("Calculating min level for input,..."));
    // Means "no requirement yet", because higherLevel ranks this name below every real level.
    QString level = unrestricted;
    minLevelForHardware(level, model);
    minLevelForBitrate(level, model);
    minLevelForBuffer(level, model);
    minLevelForMPS(level, model);
    // Models other than x264 use "auto" for an encode without a fixed level.
    if (!isX264(model)) {
        if (level == unrestricted)
            level = QStringLiteral("auto");
        else if (level.size() == 1)
            level += QLatin1String(".0");
    }
    sendMessage(LEVELS, QStringLiteral(" => min level for input"), level);
    return level;
}

// ---- adjusting a model

void AVCLevel::adjustToLevel(VidraxModel *model, const QString &level)
{
    sendMessage(LEVELS, QLatin1String("adjusting ") + model->objectName() + QLatin1String(" to level"), level);
    // Must come first: it may store a new avcLevel, which applyLevelLimits and adjustMaxReferences
    // then read back from the model.
    minimizeLevelForInput(model);
    applyLevelLimits(model, level);
    if (isX264(model)) {
        adjustMaxReferences(model);
        adjustP4x4(model, level);
    }
}

void AVCLevel::minimizeLevelForInput(VidraxModel *model)
{
    if (!minimizes(model))
        return;
    sendMessage(LEVELS, QStringLiteral("Minimizing level for input,..."));
    const bool p4x4 = model->getBool(QStringLiteral("p4x4"));
    QString level = getMinLevelForInput(model);
    sendMessage(LEVELS, QStringLiteral("getMinLevelForInput"), level);
    // 4x4 partitions of P-frames exist only below level 3 (and at 3 without
    // B-frames); an encode that uses them declares no level.
    if (p4x4 && level != unrestricted && !isLowerLevel(level, QStringLiteral("3"))
        && !(isLevelThree(level) && model->getInt(QStringLiteral("maxBFrames")) == 0))
        level = unrestricted;
    sendMessage(LEVELS, QStringLiteral(" -> minimum level"), level);
    // Stored on every device: the call declares the model's level, and the
    // old one may lie below what the input needs.
    setValue(model, QStringLiteral("avcLevel"), level);
}

void AVCLevel::applyLevelLimits(VidraxModel *model, const QString &level)
{
    const int buffer = maxBufferForLevel(model, level);
    const int bitrate = maxBitrateForLevel(model, level);
    // With a level chosen by the user, one figure bounds both the bitrate and the VBV rate.
    if (!minimizes(model)) {
        applyRateLimits(model, bitrate, buffer);
        return;
    }
    // The level follows the input, so the bitrate is not bounded by it; the
    // VBV is, by the level just stored, so that the stream keeps the level
    // it declares.
    const QString stored = model->getString(QStringLiteral("avcLevel"));
    applyRateLimits(model, bitrate, rateLimitOfLevel(model, stored), bufferLimitOfLevel(model, stored));
}

void AVCLevel::applyRateLimits(VidraxModel *model, int maxBitrate, int maxBuffer)
{
    // The short form uses the same maximum for the bitrate and for the VBV rate.
    applyRateLimits(model, maxBitrate, maxBitrate, maxBuffer);
}

void AVCLevel::applyRateLimits(VidraxModel *model, int maxBitrate, int maxVbvRate, int maxBuffer)
{
    // A limit of 0 means "none"; set as a maximum it would hold the field at zero, so the large
    // substitute is used.
    doSet(model, QStringLiteral("bitrate"), maximumProperty, maxBitrate == 0 ? liftedBitrateMaximum : maxBitrate);
    // This model has a peak bitrate in place of the VBV fields, so it leaves before they are
    // touched.
    if (isCuda(model)) {
        doSet(model, QStringLiteral("bitratePeak"), maximumProperty, maxBitrate);
        return;
    }
    const bool keepVbv = model->getBool(QStringLiteral("keepVBV"));
    if (model->getString(QStringLiteral("encodingTyp")) == x264RateControlModes.at(3)) {
        const int bitrate = model->getInt(QStringLiteral("bitrate"));
        // In this mode the VBV rate is tied to the bitrate itself, whatever keepVBV says. The
        // maximum is set before the value, so that a higher bitrate fits.
        doSet(model, QStringLiteral("vbvMaxBitrate"), maximumProperty, bitrate);
        doSet(model, QStringLiteral("vbvMaxBitrate"), valueProperty, bitrate);
    } else {
        doSet(model, QStringLiteral("vbvMaxBitrate"), maximumProperty, maxVbvRate);
        // keepVBV protects the user's value, not the bound: the maximum above is set in either
        // case.
        if (!keepVbv)
            doSet(model, QStringLiteral("vbvMaxBitrate"), valueProperty, maxVbvRate);
    }
    doSet(model, QStringLiteral("vbvMaxBuffer"), maximumProperty, maxBuffer);
    if (!keepVbv)
        doSet(model, QStringLiteral("vbvMaxBuffer"), valueProperty, maxBuffer);
}

void AVCLevel::adjustMaxReferences(VidraxModel *model)
{
    if (!isX264(model))
        return;
    const QString level = model->getString(QStringLiteral("avcLevel"));
    sendMessage(LEVELS, QStringLiteral("avcLevel"), level);
    if (level == unrestricted) {
        // Without a level the picture buffer sets no limit, so the general bound of 16 frames
        // applies.
        doSet(model, QStringLiteral("maxReferences"), maximumProperty, maxReferenceFrames);
        return;
    }
    int bFrameNeed = 0;
    if (model->getInt(QStringLiteral("maxBFrames")) != 0)
        bFrameNeed = model->getString(QStringLiteral("bFramePyramid")) == QLatin1String("disabled") ? 1 : 2;
    sendMessage(LEVELS, QStringLiteral("bframe"), bFrameNeed);
    const double bytes = frameBytes(model);
    // Counts the whole frames that fit into the picture buffer: 141557760 bytes hold 45 frames of
    // 3133440 bytes, which the next line cuts to 16. Without picture dimensions the frame has 0
    // bytes, and the test avoids the division.
    const double fitting = bytes > 0 ? std::trunc(double(maxDpbForLevel(level)) / bytes) : 0.0;
    int references = int(std::min(fitting, double(maxReferenceFrames)));
    sendMessage(LEVELS, QStringLiteral("maxRefForSizeAndBuffer"), references);
    if (references < 1) {
        sendMessage(ERROR, MessageText(tr("Current level, framerate, resolution combination is not valid."))
                               + QStringLiteral("\r\n")
                               + tr("It would results in a max reference frame count of zero!")
                               + QStringLiteral("\r\n")
                               + tr("-> output will not be compatible to selected profile@level!"));
        // Continues with one reference after the message, so the field keeps a usable maximum.
        references = 1;
    }
    // B-frames need one reference, or two with a pyramid; the maximum is lifted to that even if
    // the level holds fewer.
    if (references < bFrameNeed) {
        sendMessage(LEVELS, QStringLiteral("maxRefForBFrame"), bFrameNeed);
        references = bFrameNeed;
    }
    int maximum = references;
    if (model->getString(QStringLiteral("hardwareValue")) == bluRay
        && model->getBool(QStringLiteral("hardwareRestriction"))) {
        // The disc restriction takes precedence over minimising: nine fitting frames become six,
        // and fewer than six stay as they are.
        maximum = std::min(references, bluRayMaxReferences);
        sendMessage(LEVELS, QStringLiteral("maxRefForBluRay"), maximum);
    } else {
        // While the level is minimised it is itself calculated from the reference count, so it
        // does not bound that count; the full 16 stay available.
        maximum = model->getBool(QStringLiteral("minimizeAvcLevel")) ? maxReferenceFrames : references;
        sendMessage(LEVELS, QStringLiteral("maxRefForminimizeAvcLevel"), maximum);
    }
    sendMessage(LEVELS, QStringLiteral("max references for input and level"), maximum);
    doSet(model, QStringLiteral("maxReferences"), maximumProperty, maximum);
}

void AVCLevel::adjustP4x4(VidraxModel *model, const QString &level)
{
    if (!isX264(model))
        return;
    // 4x4 partitions depend on 8x8 ones. alwaysAllowP4x4 lifts the level test below but not this
    // condition.
    bool allowed = model->getBool(QStringLiteral("p8x8"));
    // While minimising, no level is tested here, because minimizeLevelForInput already gives up
    // the level when 4x4 partitions need it.
    const QString checked = model->getBool(QStringLiteral("minimizeAvcLevel")) ? unrestricted : level;
    if (!model->getBool(QStringLiteral("alwaysAllowP4x4")) && checked != unrestricted) {
        if (isLevelThree(checked))
            allowed = allowed && model->getInt(QStringLiteral("maxBFrames")) == 0;
        else
            allowed = allowed && isLowerLevel(checked, QStringLiteral("3"));
    }
    doSet(model, QStringLiteral("p4x4"), enabledProperty, allowed);
    // Disabling alone would leave a ticked option in force, so the value is cleared as well. When
    // the option becomes allowed again, it is not switched back on.
    if (!allowed)
        doSet(model, QStringLiteral("p4x4"), valueProperty, false);
}
