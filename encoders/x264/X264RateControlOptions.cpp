/*
 * Turns model settings into x264 command-line arguments and appends them to a list the caller
 * owns, so the order of calls is the order of the arguments. Rate control and profile/level have
 * entry points of their own, while appendX264EncodingOptions runs the remaining builders in a
 * fixed sequence. The level step reports through levelSet whether a level was written, and the VBV
 * step takes a flag of that name to decide if it adds anything. Zones are free text, so they are
 * normalised and checked before they become an argument, and a bad zone comes back as a message
 * instead.
 */
#include "encoders/x264/X264OptionBuilders.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/model/VidraxModel.h"

#include <QObject>
#include <QRegularExpression>

using X264ModelAccess::value;

// The flags are tested in order and the first true one wins, so twoPass together with firstPass
// gives pass 2. With no flag set, args stays as it was.
void appendX264RateControl(const VidraxModel &model, QStringList &args, const QString &profile,
                           bool constantQuantizer, bool constantRateFactor, bool twoPass, bool secondPass,
                           bool averageBitrate, bool firstPass)
{
    if (constantQuantizer) {
        // Lossless counts only with no profile or High4:4:4; under another profile the lossless
        // field is ignored and the model's quantizer is written.
        const bool lossless = (profile == QObject::tr("None") || profile == QObject::tr("High4:4:4"))
            && model.getBool(QStringLiteral("lossless"));
        if (lossless)
            args << QStringLiteral("--qp") << QStringLiteral("0") << QStringLiteral("--no-deblock");
        else
            args << QStringLiteral("--qp") << value(model, "quantizer");
    } else if (constantRateFactor) {
        args << QStringLiteral("--crf") << value(model, "rateFactor");
    } else if (twoPass || secondPass) {
        args << QStringLiteral("--pass") << QStringLiteral("2") << QStringLiteral("--bitrate")
             << value(model, "bitrate");
    } else if (averageBitrate) {
        args << QStringLiteral("--bitrate") << value(model, "bitrate");
    } else if (firstPass) {
        args << QStringLiteral("--pass") << QStringLiteral("1") << QStringLiteral("--bitrate")
             << value(model, "bitrate");
    }
}

// The profile and level arrive as translated display text. levelSet is purely an output here and
// is written on both paths.
void appendX264ProfileAndLevel(const VidraxModel &model, QStringList &args, const QString &level,
                               const QString &profile, bool &levelSet)
{
    // The first column stays untranslated and goes through tr() at each comparison, so the static
    // table still works after a language change. A profile without an entry, such as "None", adds
    // no --profile.
    static const QList<QPair<const char *, const char *>> profiles = {
        {"Base", "baseline"}, {"Main", "main"},       {"High", "high"},
        {"High10", "high10"}, {"High4:2:2", "high422"}, {"High4:4:4", "high444"}};
    for (const auto &entry : profiles) {
        if (profile == QObject::tr(entry.first)) {
            args << QStringLiteral("--profile") << QLatin1String(entry.second);
            break;
        }
    }

    const QString trimmedLevel = level.trimmed();
    if (trimmedLevel == QObject::tr("unrestricted")) {
        levelSet = false;
        if (model.getBool(QStringLiteral("restrictCRF")))
            args << QStringLiteral("--crf-max") << value(model, "crfMax");
        return;
    }
    levelSet = true;
    args << QStringLiteral("--level") << trimmedLevel;
}

// The limits bound a quantizer that rate control may vary, so a constant quantizer run gets none
// of them.
void appendX264QuantizerLimits(const VidraxModel &model, QStringList &args, bool constantQuantizer)
{
    if (constantQuantizer)
        return;
    args << QStringLiteral("--qpmin") << value(model, "quantizerMinimum") << QStringLiteral("--qpmax")
         << value(model, "quantizerMaximum") << QStringLiteral("--qpstep") << value(model, "quantizerDelta");
}

void appendX264Vbv(const VidraxModel &model, QStringList &args, bool constantQuantizer, bool levelSet,
                   bool avcIntra)
{
    if (constantQuantizer || !levelSet || avcIntra)
        return;
    args << QStringLiteral("--vbv-maxrate") << value(model, "vbvMaxBitrate") << QStringLiteral("--vbv-bufsize")
         << value(model, "vbvMaxBuffer");
}

namespace {

// One zone as x264 reads it: first and last frame, then option=value pairs
// (q=, b= or an encoder option). Nothing else may reach the argument.
const QRegularExpression &zonePattern()
{
    // At least one option is required: "0,250,q=20" matches, "0,250" does not. Nine digits at most
    // keep both frame numbers well inside the range of toLongLong.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,9}),(\\d{1,9})((?:,[a-z][a-z0-9-]*=[A-Za-z0-9.:+-]+)+)$"));
    return pattern;
}

// The zones of the field's entries (joined by " ### ") joined by "/"; blanks
// around entries and empty entries are dropped.
QString joinedZones(const QString &zones)
{
    QStringList parts;
    const QStringList entries = zones.split(QStringLiteral("###"));
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    // For example "0,10,q=20 ### ### 11,20,b=2/" becomes "0,10,q=20/11,20,b=2". Just one trailing
    // slash is removed; a further one leaves an empty zone, which refusalOfJoined rejects.
    QString joined = parts.join(QLatin1Char('/'));
    if (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    return joined;
}

// Reports the first bad zone, or an empty string if all pass. It splits at "/" again because a
// single entry may already hold several zones.
QString refusalOfJoined(const QString &joined)
{
    const QStringList zones = joined.split(QLatin1Char('/'));
    for (const QString &zone : zones) {
        const QRegularExpressionMatch match = zonePattern().match(zone);
        if (!match.hasMatch())
            return QObject::tr("The zone \"%1\" is not of the form start,end,option=value "
                               "(several options joined by \",\", several zones by \"/\").")
                .arg(zone);
        // Equal numbers pass, giving a zone of one frame.
        if (match.captured(1).toLongLong() > match.captured(2).toLongLong())
            return QObject::tr("The zone \"%1\" ends before it starts.").arg(zone);
    }
    return QString();
}

} // namespace

// Uses the same two steps as appendX264Zones, so a text accepted here is also accepted when the
// arguments are built.
QString x264ZonesRefusal(const QString &zones)
{
    const QString joined = joinedZones(zones);
    return joined.isEmpty() ? QString() : refusalOfJoined(joined);
}

// Returns true for an empty field too, without adding anything. On false, args is unchanged and
// refusal holds the message.
bool appendX264Zones(const VidraxModel &model, QStringList &args, QString &refusal)
{
    refusal.clear();
    const QString joined = joinedZones(value(model, "zones"));
    if (joined.isEmpty())
        return true;
    refusal = refusalOfJoined(joined);
    if (!refusal.isEmpty())
        return false;
    args << QStringLiteral("--zones") << joined;
    return true;
}

bool appendX264EncodingOptions(const VidraxModel &model, QStringList &args, bool rateTolerance, bool bluRay,
                               const QString &outputPath, bool constantQuantizer, bool levelSet, bool pulldown,
                               bool avcIntra, QString &refusal)
{
    appendX264LookaheadThreads(model, args);
    int syncLookahead = model.getInt(QStringLiteral("threads"));
    autoX264SyncLookahead(model, syncLookahead);
    appendX264RateControlTuning(model, args, rateTolerance, syncLookahead);
    appendX264Slices(model, args);
    bool interlaced = false;
    bool fakeInterlaced = false;
    appendX264Interlacing(model, args, outputPath, bluRay, interlaced, fakeInterlaced);
    appendX264QuantizerLimits(model, args, constantQuantizer);
    // A refused zone does not stop the sequence: the later options are still appended, so the
    // caller has to look at the result before using args.
    const bool zonesTaken = appendX264Zones(model, args, refusal);
    appendX264Partitions(model, args);
    appendX264MotionSearch(model, args);
    appendX264MvRange(model, args, bluRay);
    appendX264Subme(model, args);
    appendX264Entropy(model, args);
    appendX264Trellis(model, args);
    appendX264Psy(model, args);
    appendX264WeightP(model, args);
    appendX264AdaptiveQuantization(model, args);
    appendX264Vbv(model, args, constantQuantizer, levelSet, avcIntra);
    appendX264QuantizationExtras(model, args, bluRay, pulldown, interlaced, fakeInterlaced, avcIntra);
    return zonesTaken;
}
