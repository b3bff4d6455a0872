// The output colour matrix, and mencoder's own filters: post-processing,
// 3D denoising, unsharp masking, gradfun and eq2 with the texts the
// filtering tab shows.

#include "filtering/FilterInternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

namespace {

// Turns the input's matrix code into the translated name shown in the colorMatrixFrom field. The
// comparison is exact and case-sensitive, so the caller trims the code first.
QString colorMatrixName(const QString &code)
{
    if (code == QLatin1String("bt709"))
        return QObject::tr("Rec.709");
    if (code == QLatin1String("fcc"))
        return QObject::tr("FCC");
    if (code == QLatin1String("smtp240m"))
        return QObject::tr("SMPTE 240M");
    // bt601 has no branch of its own: it ends up here, and so does an empty code.
    return QObject::tr("Rec.601");
}

// Goes the other way, from the translated name picked in colorMatrixTo to a matrix code. The names
// are compared through tr(), so both sides must come from the same translation context, QObject.
QString colorMatrixCode(const QString &name)
{
    if (name == QObject::tr("Rec.709"))
        return QStringLiteral("bt709");
    if (name == QObject::tr("Rec.601"))
        return QStringLiteral("bt601");
    // FCC is recognised by a substring in any letter case, while the other names must match
    // exactly.
    if (name.toLower().contains(QLatin1String("fcc")))
        return QStringLiteral("fcc");
    if (name == QObject::tr("SMPTE 240M"))
        return QStringLiteral("smpte240m");
    // A name without a match is passed on unchanged and becomes the output matrix as it stands.
    return name;
}

// A post-processing filter: its switch, the parameters it enables and the
// text field the filter's mencoder text goes to.
struct PostprocessingFilter
{
    const char *toggle;
    // An initializer_list does not own its elements. They live as long as this static table
    // because the entries are initialised straight from braces; an entry built in a function and
    // copied out would point at dead storage.
    std::initializer_list<const char *> parameters;
    const char *textField;
};

const PostprocessingFilter postprocessingFilters[] = {
    {"horizontalDeblocking", {"hbDiff", "hbFlat"}, "vfHorizontalDeblocking"},
    {"verticalDeblocking", {"vbDiff", "vbFlat"}, "vfVerticalDeblocking"},
    {"deringing", {}, "vfDeringing"},
    {"tempDenoise", {"tnT1", "tnT2", "tnT3"}, "vfTemporalDenoise"},
    {"autoLevels", {"alFullRange"}, "vfAutoLevels"},
};

// Builds the text from the model's current values, so the model must already hold the changed
// field. A filter that is off gives an empty text, which clears its text field. With hbDiff 64 and
// hbFlat 40, horizontalDeblocking gives "hb=64:40"; thresholds 1, 2 and 3 give "tn=1/2/3".
QString postprocessingText(const VidraxModel *model, const QString &toggle)
{
    if (!model->getBool(toggle))
        return QString();
    const auto text = [model](const char *field) { return model->getString(QString::fromLatin1(field)); };
    if (toggle == QLatin1String("horizontalDeblocking"))
        return QStringLiteral("hb=") + text("hbDiff") + QLatin1Char(':') + text("hbFlat");
    if (toggle == QLatin1String("verticalDeblocking"))
        return QStringLiteral("vb=") + text("vbDiff") + QLatin1Char(':') + text("vbFlat");
    if (toggle == QLatin1String("deringing"))
        return QStringLiteral("deringing");
    if (toggle == QLatin1String("tempDenoise"))
        return QStringLiteral("tn=") + text("tnT1") + QLatin1Char('/') + text("tnT2") + QLatin1Char('/')
            + text("tnT3");
    // autoLevels is reached by elimination, so a filter added to postprocessingFilters needs its
    // own branch above or it gets this text.
    return model->getBool(QStringLiteral("alFullRange")) ? QStringLiteral("al=fl") : QStringLiteral("al");
}

const char *const colorValues[] = {"gammaValue",    "contrastValue",   "brightnessValue", "saturationValue",
                                   "redGammaValue", "greenGammaValue", "blueGammaValue",  "gammaWeightValue"};

} // namespace

void FilterInternalLogicService::adjustOutputColorMatrix(VidraxModel *model)
{
    sendMessage(FILTERING, QStringLiteral("Adjusting output color matrix,..."));
    const QString input = model->getString(QStringLiteral("inputColorMatrix")).trimmed();
    // Without AviSynth filtering nothing is written: the output matrix, the shown input name and
    // the enabled states all keep their last values.
    if (!avisynthUsable(model))
        return;
    const bool convert = model->getBool(QStringLiteral("useColorMatrix"));
    setEnabled(model, QStringLiteral("adjustColorMatrixOutByOutputRes"), convert);
    // The target can be picked by hand only while conversion is on and it is not being derived
    // from the output resolution.
    setEnabled(model, QStringLiteral("colorMatrixTo"),
               convert && !model->getBool(QStringLiteral("adjustColorMatrixOutByOutputRes")));
    sendMessage(FILTERING, QStringLiteral(" old outputColorMatrix value"),
                model->getString(QStringLiteral("outputColorMatrix")));
    // Without conversion the output keeps the input's matrix.
    const QString output =
        convert ? colorMatrixCode(model->getString(QStringLiteral("colorMatrixTo"))) : input;
    setValue(model, QStringLiteral("outputColorMatrix"), output);
    sendMessage(FILTERING, QStringLiteral(" output color matrix"), output);
    const QString inputName = colorMatrixName(input);
    sendMessage(FILTERING, QStringLiteral(" input color matrix"), inputName);
    setValue(model, QStringLiteral("colorMatrixFrom"), inputName);
}

void FilterInternalLogicService::useColorMatrixChanged(VidraxModel *model, bool on)
{
    // These three follow the switch even when AviSynth filtering does not apply; colorMatrixTo is
    // left to the call below, which also weighs adjustColorMatrixOutByOutputRes.
    setEnabledAll(model, {"colorMatrixFrom", "adjustColorMatrixOutByOutputRes", "colorMatrixClippingMode"}, on);
    adjustOutputColorMatrix(model);
}

void FilterInternalLogicService::adjustDenoisePreset(VidraxModel *model)
{
    const QString preset = model->getString(QStringLiteral("denoisePresets"));
    // The four parameters are open for editing only with denoising on and the custom preset. Any
    // other preset still fills them in below, even while denoising is off.
    const bool custom = model->getBool(QStringLiteral("denoise")) && preset == QObject::tr("custom");
    setEnabledAll(model, {"denoiseLabel", "denoisePar1", "denoisePar2", "denoisePar3", "denoisePar4"}, custom);
    if (preset == QObject::tr("custom"))
        return;
    static const struct
    {
        const char *denoiser;
        const char *preset;
        int values[4];
    } presets[] = {
        {"denoise3D - fast", "light", {2, 1, 3, 1}}, {"denoise3D - fast", "medium", {3, 2, 5, 3}},
        {"denoise3D - fast", "strong", {4, 3, 6, 5}}, {"hqdn3D - slow", "light", {2, 1, 3, 1}},
        {"hqdn3D - slow", "medium", {3, 2, 6, 4}},   {"hqdn3D - slow", "strong", {5, 4, 7, 6}},
    };
    const QString denoiser = model->getString(QStringLiteral("denoiser"));
    for (const auto &entry : presets) {
        // A denoiser and preset pair without a row leaves the parameters untouched. "hqdn3D -
        // slow" with "medium" writes 3, 2, 6 and 4 to denoisePar1 to denoisePar4.
        if (denoiser != QObject::tr(entry.denoiser) || preset != QObject::tr(entry.preset))
            continue;
        for (int i = 0; i < 4; ++i)
            setValue(model, QStringLiteral("denoisePar%1").arg(i + 1), entry.values[i]);
        return;
    }
}

// Switching this on disables the four filter switches and turns them off. Switching it off only
// makes them available again; they stay off until set anew.
void FilterInternalLogicService::enforceFFmpegAsDecoderChanged(VidraxModel *model, bool on)
{
    // ffmpeg decoding leaves no room for mencoder's own filters.
    setEnabledAll(model, {"sharpen", "denoise", "postprocessing", "colorMod"}, !on);
    if (!on)
        return;
    for (const char *field : {"sharpen", "denoise", "postprocessing", "colorMod"})
        setValue(model, QString::fromLatin1(field), false);
}

bool FilterInternalLogicService::handlePostprocessingChange(VidraxModel *model, const QString &field,
                                                            const QVariant &value)
{
    for (const PostprocessingFilter &filter : postprocessingFilters) {
        const QString toggle = QString::fromLatin1(filter.toggle);
        const bool isToggle = field == toggle;
        bool isParameter = false;
        for (const char *parameter : filter.parameters)
            isParameter = isParameter || field == QLatin1String(parameter);
        if (!isToggle && !isParameter)
            continue;
        if (isToggle) {
            for (const char *parameter : filter.parameters)
                setEnabled(model, QString::fromLatin1(parameter), value.toBool());
            bool any = false;
            // The summary switch is on as long as at least one filter in the table is on, so
            // turning off deringing keeps it set while autoLevels is still active.
            for (const PostprocessingFilter &other : postprocessingFilters)
                any = any || model->getBool(QString::fromLatin1(other.toggle));
            setValue(model, QStringLiteral("postprocessing"), any);
        } else if (field == QLatin1String("tnT1") || field == QLatin1String("tnT2")) {
            // The thresholds stay in ascending order; a push runs the next one's rule.
            const QString next = field == QLatin1String("tnT1") ? QStringLiteral("tnT2") : QStringLiteral("tnT3");
            const int threshold = value.toInt();
            // If tnT1 becomes 5 while tnT2 is 5, tnT2 moves to 6; the nested run then moves tnT3
            // from 6 to 7. Only afterwards is the minimum of tnT2 raised to 6, which its value
            // already meets. tnT3 has no successor and skips this branch.
            if (model->getInt(next) == threshold)
                setValue(model, next, threshold + 1);
            doSet(model, next, QStringLiteral("minimum"), threshold + 1);
        }
        // Written last, so that the text contains thresholds that were pushed above.
        setValue(model, QString::fromLatin1(filter.textField), postprocessingText(model, toggle));
        return true;
    }

    const MencoderFilterTexts &texts = mencoderFilterTexts();
    const auto label = [model, this](const char *field, const FilterText &text) {
        // An empty std::function throws when called, so a text that was not handed over is tested
        // for here and gives an empty label.
        setValue(model, QString::fromLatin1(field), text ? text(model) : QString());
    };
    if (isOneOf(field, {"denoise", "denoiser", "denoisePresets", "denoisePar1", "denoisePar2", "denoisePar3",
                        "denoisePar4"})) {
        if (field == QLatin1String("denoise"))
            setEnabledAll(model, {"denoiser", "denoisePresets"}, value.toBool());
        // The preset rule itself writes the denoisePar fields, and each write comes back here
        // nested. Leaving those fields out keeps a hand-edited or half-written set from running
        // the preset rule again.
        if (!field.startsWith(QLatin1String("denoisePar")))
            adjustDenoisePreset(model);
        // Comes after the preset rule, so the label reflects all four parameters.
        label("denoisingLabel", texts.denoise);
    } else if (isOneOf(field, {"sharpen", "sharpenStrength", "sharpenRadius"})) {
        if (field == QLatin1String("sharpen"))
            setEnabledAll(model, {"sharpenStrength", "sharpenRadius"}, value.toBool());
        label("unsharpenLabel", texts.sharpen);
    } else if (isOneOf(field, {"gradFun", "gradFunStrength", "gradFunRadius"})) {
        if (field == QLatin1String("gradFun"))
            setEnabledAll(model, {"gradFunStrength", "gradFunRadius"}, value.toBool());
        label("gradFunLabel", texts.gradfun);
    } else if (field == QLatin1String("colorMod")) {
        for (const char *colorValue : colorValues)
            setEnabled(model, QString::fromLatin1(colorValue), value.toBool());
        // The same eight fields as in colorValues are listed again in the next branch. A new
        // colour value belongs in both, or it would either not be enabled or not refresh the
        // label.
        label("colorAdjustLabel", texts.color);
    } else if (isOneOf(field, {"gammaValue", "contrastValue", "brightnessValue", "saturationValue", "redGammaValue",
                               "greenGammaValue", "blueGammaValue", "gammaWeightValue"})) {
        label("colorAdjustLabel", texts.color);
    } else if (field == QLatin1String("enforceFFmpegAsDecoder")) {
        enforceFFmpegAsDecoderChanged(model, value.toBool());
    } else {
        return false;
    }
    return true;
}
