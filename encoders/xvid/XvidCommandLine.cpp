/*
 * Turns the Xvid settings of a model into mencoder's Xvid sub-option text, one string for each
 * pass to run. The encoding mode is settled first and decides which options are written. Options
 * and refusals collect in one CallOptions object; a refusal does not stop the run at once, but the
 * check after the last option then returns an empty list. The statistics file follows as an
 * argument of its own. For two passes both strings come from one list, whose first entry must be
 * the pass option.
 */
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/EncoderCallOptions.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QDir>
#include <QHash>
#include <QObject>
#include <QRegularExpression>

namespace {

// The values follow the order of xvidRateControlModes, because an index into that table is cast to
// this type. Changing the order of one alone would swap modes.
enum Mode { TwoPass, FirstPass, SecondPass, Average, Constant };

const QHash<QString, QString> &profileIdentifiers()
{
    // Entry 0 of the vocabulary is missing because it means no profile and writes no option. The
    // names are taken by index, so inserting one into xvidProfiles shifts all pairs after it, and
    // the table must have at least 17 entries.
    static const QHash<QString, QString> identifiers{
        {xvidProfiles.at(1), QStringLiteral("sp0")},          {xvidProfiles.at(2), QStringLiteral("sp1")},
        {xvidProfiles.at(3), QStringLiteral("sp2")},          {xvidProfiles.at(4), QStringLiteral("sp3")},
        {xvidProfiles.at(5), QStringLiteral("asp0")},         {xvidProfiles.at(6), QStringLiteral("asp1")},
        {xvidProfiles.at(7), QStringLiteral("asp2")},         {xvidProfiles.at(8), QStringLiteral("asp3")},
        {xvidProfiles.at(9), QStringLiteral("asp4")},         {xvidProfiles.at(10), QStringLiteral("asp5")},
        {xvidProfiles.at(11), QStringLiteral("dxnhandheld")}, {xvidProfiles.at(12), QStringLiteral("dxnportntsc")},
        {xvidProfiles.at(13), QStringLiteral("dxnportpal")},  {xvidProfiles.at(14), QStringLiteral("dxnhtntsc")},
        {xvidProfiles.at(15), QStringLiteral("dxnhtpal")},    {xvidProfiles.at(16), QStringLiteral("dxnhdtv")}};
    return identifiers;
}

// A bool setting as one of two sub-options (an empty one writes nothing).
void addFlag(CallOptions &options, const char *field, const char *on, const char *off)
{
    // With "" as the second text the option appears only when the setting is on, as for lumi_mask.
    // The pair "trellis" and "notrellis" states the setting either way.
    const char *option = options.model().getBool(QLatin1String(field)) ? on : off;
    if (*option)
        options.add(QLatin1String(option));
}

int parPart(const QString &text)
{
    bool ok = false;
    // toInt reports text that is no integer, or one out of range, through ok. So "", "abc", "0"
    // and "-4" all give 1, and " 16 " gives 16.
    const int value = text.trimmed().toInt(&ok);
    // A ratio part that is no positive number would give the encoder a
    // zero or negative aspect: square pixels instead.
    return ok && value > 0 ? value : 1;
}

// mencoder reads "%<bytes>%" followed by exactly that many bytes as one
// sub-option value, whatever they hold (":" included); the command-text
// quoting keeps blanks and quotes within the one argument.
QString lengthPrefixedValue(const QString &value, QString *error)
{
    // A null result, as opposed to an empty one, signals failure and is handed on, so the caller
    // has to test with isNull.
    const QString quoted = CommandText::quoteIfNeeded(value, error);
    if (quoted.isNull())
        return QString();
    // The count covers the UTF-8 bytes of the value without its quotes. "/tmp/a.cqm" has 10 bytes
    // and gives "%10%/tmp/a.cqm" if no quoting is needed; a letter such as "ä" counts as two.
    return QStringLiteral("%%1%").arg(value.toUtf8().size()) + quoted;
}

} // namespace

QStringList generateXvidCommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                    bool noMuxAndSplit)
{
    Q_UNUSED(noMuxAndSplit) // the statistics file always goes to the temporary folder
    if (!model)
        return {};
    const QString modeText = model->getString(QStringLiteral("encodingTyp"));
    const int modeIndex = xvidRateControlModes.indexOf(modeText);
    // indexOf gives -1 for an unknown text. Returning here keeps the cast below within the values
    // of Mode.
    if (modeIndex < 0) {
        sendMessage(ERROR, QObject::tr("Unknown Xvid encoding mode:"), modeText);
        return {};
    }
    const Mode mode = static_cast<Mode>(modeIndex);
    // These three modes work with a statistics file and get the keyframe options; Average and
    // Constant get neither.
    const bool sizeMode = mode == TwoPass || mode == FirstPass || mode == SecondPass;
    const bool hasB = model->getInt(QStringLiteral("maxBFrames")) > 0;

    // The pass option has to be the first one added, since the two-pass branch at the end
    // overwrites the first list entry. Until then a two-pass list is built as that of the second
    // pass.
    CallOptions options(*model, QStringLiteral("Xvid"));
    // Jobs find the passes by the first option, the turbo pass by the second.
    if (mode == FirstPass)
        options.add(QStringLiteral("pass=1"));
    else if (mode == TwoPass || mode == SecondPass)
        options.add(QStringLiteral("pass=2"));
    // A lone second pass gets no turbo even if the setting is on. For two passes it is added here
    // and taken out of the second string at the end.
    if ((mode == FirstPass || mode == TwoPass) && model->getBool(QStringLiteral("fast1stPass")))
        options.add(QStringLiteral("turbo"));
    if (mode == Constant)
        options.add("fixed_quant=", "quantizer");
    else
        options.add("bitrate=", "bitrate");

    const QString profile = model->getString(QStringLiteral("ProfileLevel"));
    if (profile != xvidProfiles.first()) {
        // Tested first because value() would return an empty text for an unknown name, and
        // "profile=" would go out without a profile.
        if (profileIdentifiers().contains(profile))
            options.add(QStringLiteral("profile=") + profileIdentifiers().value(profile));
        else
            options.refuse(QObject::tr("Unknown Xvid profile:"), profile);
    }
    // The position in this list is the number that is written: "None" is 0, "Medium" 3 and "Ultra
    // High" 6. The order must not change.
    static const QStringList motionQualities{QStringLiteral("None"),      QStringLiteral("Very Low"),
                                             QStringLiteral("Low"),       QStringLiteral("Medium"),
                                             QStringLiteral("High"),      QStringLiteral("Very High"),
                                             QStringLiteral("Ultra High")};
    const QString precision = model->getString(QStringLiteral("fullPixelPrecision"));
    if (motionQualities.contains(precision))
        options.add(QStringLiteral("me_quality=%1").arg(motionQualities.indexOf(precision)));
    else
        options.refuse(QObject::tr("Unknown Xvid motion search precision:"), precision);
    if (mode == Average) {
        options.add("rc_reaction_delay_factor=", "onePassDelayFactor");
        options.add("rc_averaging_period=", "onePassAverage");
        options.add("rc_buffer=", "onePassSmoother");
    }
    const QString quantizerType = model->getString(QStringLiteral("quantizerType"));
    // A custom matrix goes with the MPEG type as well; any other text ends up as h263.
    options.add(quantizerType == QLatin1String("MPEG") || quantizerType == QLatin1String("Custom")
                    ? QStringLiteral("quant_type=mpeg")
                    : QStringLiteral("quant_type=h263"));
    addFlag(options, "adaptiveQuantization", "lumi_mask", "");
    options.add("min_iquant=", "minIQuant");
    options.add("max_iquant=", "maxIQuant");
    options.add("min_pquant=", "minPQuant");
    options.add("max_pquant=", "maxPQuant");
    options.add("min_bquant=", "minBQuant");
    options.add("max_bquant=", "maxBQuant");
    options.add("max_key_interval=", "gopMaximum");
    if (sizeMode) {
        options.add("keyframe_boost=", "keyBoost");
        options.add("kfthreshold=", "closerKey");
        options.add("kfreduction=", "reduceKey");
    }
    // Written even when it is 0, while the three B-frame tuning options follow only if B-frames
    // are in use.
    options.add("max_bframes=", "maxBFrames");
    if (hasB) {
        options.add("bquant_ratio=", "bframeRatio");
        options.add("bquant_offset=", "bframeOffset");
        options.add("bf_threshold=", "bframeThreshold");
    }
    static const QStringList vhqModes{QStringLiteral("Off"), QStringLiteral("Mode Decision"),
                                      QStringLiteral("Limited Search"), QStringLiteral("Medium Search"),
                                      QStringLiteral("Wide Search")};
    // Unlike the motion search precision, an unknown text is not refused: indexOf gives -1, qMax
    // makes it 0, and that is "Off".
    const int vhq = qMax(0, vhqModes.indexOf(model->getString(QStringLiteral("VHQ"))));
    options.add(QStringLiteral("vhq=%1").arg(vhq));
    if (vhq != 0 && hasB)
        addFlag(options, "bframeVHQ", "bvhq=1", "bvhq=0");
    options.add("curve_compression_high=", "highDegration");
    options.add("curve_compression_low=", "lowImprovement");
    options.add("overflow_control_strength=", "overflowStrength");
    options.add("max_overflow_improvement=", "overflowImprovement");
    options.add("max_overflow_degradation=", "overflowDegration");
    addFlag(options, "trellisQuantization", "trellis", "notrellis");
    addFlag(options, "quarterPixel", "qpel", "noqpel");
    addFlag(options, "gmc", "gmc", "nogmc");
    addFlag(options, "cartoonMode", "cartoon", "nocartoon");
    addFlag(options, "chromaOptimization", "chroma_opt", "nochroma_opt");
    addFlag(options, "chromaMotion", "chroma_me", "nochroma_me");
    addFlag(options, "greyscale", "grayscale", "");
    addFlag(options, "xvidInterlaced", "interlacing", "nointerlacing");
    // A frame drop ratio is passed only without B-frames, and a ratio of 0 is left out.
    if (!hasB && model->getInt(QStringLiteral("frameDrop")) != 0)
        options.add("frame_drop_ratio=", "frameDrop");

    const QString ratio = model->getString(QStringLiteral("pixelAspectRatio"));
    QStringList par = ratio.split(QLatin1Char(':'));
    // value() gives an empty text for a missing part and parPart turns that into 1. "16:11" gives
    // 16 and 11, an empty ratio gives 1 and 1.
    int parWidth = parPart(par.value(0));
    int parHeight = parPart(par.value(1));
    // MPEG-4 stores each part of an extended aspect ratio in eight bits, so 255 is the largest
    // that fits. A ratio like 320:297 goes through adjustParToStandard first.
    if (parWidth >= 256 || parHeight >= 256) {
        par = adjustParToStandard(ratio, QStringLiteral("MPEG-4")).split(QLatin1Char(':'));
        parWidth = parPart(par.value(0));
        parHeight = parPart(par.value(1));
    }
    options.add(QStringLiteral("par=ext"));
    options.add(QStringLiteral("par_width=%1").arg(parWidth));
    options.add(QStringLiteral("par_height=%1").arg(parHeight));

    const QString zones = model->getString(QStringLiteral("zones"));
    if (mode != Constant && !zones.isEmpty()) {
        // Zone entries become part of the sub-option list: only the zone
        // editor's own form may go there, with values mencoder takes (it
        // crashes on others).
        static const QRegularExpression zone(QStringLiteral("^\\d+,(q,(\\d+)|w,(\\d+(\\.\\d+)?))$"));
        const QStringList entries = zones.split(CommandText::listSeparator());
        for (const QString &entry : entries) {
            const QRegularExpressionMatch match = zone.match(entry);
            // Group 2 of the pattern holds a quantizer, group 3 a weight. "500,q,4" gives 4, which
            // lies within 2 to 31; "900,w,1.5" leaves group 2 empty and gives 1.5, within 0.01 to
            // 2. "0,q,1" fits the pattern but fails the range.
            const bool quantizer = match.hasMatch() && !match.captured(2).isEmpty();
            const double value = match.captured(quantizer ? 2 : 3).toDouble();
            const bool usable = match.hasMatch() && (quantizer ? value >= 2 && value <= 31 : value >= 0.01 && value <= 2);
            if (!usable)
                options.refuse(QObject::tr("Xvid zone is not <frame>,q,<quantizer 2 to 31> or "
                                           "<frame>,w,<weight 0.01 to 2>:"),
                               entry);
        }
        // Also reached after a refused entry; the check for failure further down then drops the
        // whole list.
        options.add(QStringLiteral("zones=") + entries.join(QLatin1Char('/')));
    }
    addFlag(options, "closedGop", "closed_gop", "noclosed_gop");
    addFlag(options, "packedBitstream", "packed", "nopacked");
    // 0 threads means no number was chosen, and the processor count from the model is written
    // instead.
    if (model->getInt(QStringLiteral("threads")) != 0)
        options.add("threads=", "threads");
    else
        options.add("threads=", "cpuCount");

    const QString matrix = model->getString(QStringLiteral("customQuantizerMatrix"));
    // The path may remain in the field after another quantizer type is chosen; testing the enabled
    // state keeps it out of the call.
    if (!matrix.isEmpty() && model->isEnabled(QStringLiteral("customQuantizerMatrix"))) {
        QString error;
        const QString value = lengthPrefixedValue(QDir::toNativeSeparators(matrix), &error);
        if (value.isNull()) {
            options.refuse(QObject::tr("The Xvid matrix file cannot be used:"), error);
        } else {
            // One file serves as the matrix for both intra and inter blocks.
            options.add(QStringLiteral("quant_intra_matrix=") + value);
            options.add(QStringLiteral("quant_inter_matrix=") + value);
        }
    }
    if (model->getBool(QStringLiteral("hintedMe"))) {
        // mencoder 1.5 refuses the whole option list for these sub-options.
        options.refuse(QObject::tr("This mencoder's Xvid encoder has no hinted motion estimation;"
                                   " switch it off:"),
                       QStringLiteral("hintedme"));
    }
    // One test for all refusals above. It comes before the statistics file, so no part of a
    // refused call is returned.
    if (options.failed())
        return {};

    QString statistics;
    if (sizeMode && model->isEnabled(QStringLiteral("statsFile"))) {
        const QString quoted = quotedStatisticsFile(*model, QStringLiteral("statsFile"), outputPath, tempFolder);
        // An empty name means that no usable path came back, and a size mode is not run without
        // its statistics file.
        if (quoted.isEmpty())
            return {};
        // The leading blank sets this off as a separate mencoder option. It is appended after the
        // join, so it does not become part of the colon-separated list.
        statistics = QStringLiteral(" -passlogfile ") + quoted;
    }

    const QStringList &list = options.list();
    if (mode != TwoPass)
        return {list.join(QLatin1Char(':')) + statistics};
    // From "pass=2", "turbo", "bitrate=1000" the first string becomes "pass=1:turbo:bitrate=1000"
    // and the second "pass=2:bitrate=1000". Both get the same statistics file, which the first
    // pass writes and the second reads.
    QStringList first = list;
    first.first() = QStringLiteral("pass=1");
    QStringList second = list;
    second.removeAll(QStringLiteral("turbo"));
    return {first.join(QLatin1Char(':')) + statistics, second.join(QLatin1Char(':')) + statistics};
}
