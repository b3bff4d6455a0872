/*
 * Builds single filter elements and option texts for mplayer and mencoder out of the filtering
 * settings. An element function first looks at its filter's switch, then has its parameters
 * checked and joined with ":", and puts the filter name in front. Two checks stand between the
 * settings and the chain: one for decimal numbers, where an empty text is allowed, and one for
 * whole numbers used as pixel sizes. The joining helpers return a null text on refusal after
 * sending the ERROR, and the element functions pass that on as an empty element.
 */
#include "calls/mencoder/MplayerFilterFragments.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QStringList>

#include <limits>

namespace {

// The resizer choices of the filtering settings; the position counted from 1
// is mencoder's -sws number.
const QStringList &resizerChoices()
{
    // The order carries the meaning: mencoderSwsOption looks up the whole label and takes its
    // index plus 1. An entry inserted in the middle would shift the numbers after it, and a
    // reworded label would no longer match a stored setting.
    static const QStringList choices = {
        QStringLiteral("1 - bilinear"), QStringLiteral("2 - bicubic"), QStringLiteral("3 - experimental"),
        QStringLiteral("4 - nearest neighbour"), QStringLiteral("5 - area"),
        QStringLiteral("6 - luma bicubic, chroma bilinear"), QStringLiteral("7 - gauss"),
        QStringLiteral("8 - sinc"), QStringLiteral("9 - lanczos"), QStringLiteral("10 - bicubic spline")};
    return choices;
}

QString setting(const VidraxModel *model, const char *key)
{
    return model->getString(QLatin1String(key));
}

bool isOn(const VidraxModel *model, const char *key)
{
    return model->getBool(QLatin1String(key));
}

// Sends the message only; the caller returns the null text that stops the element.
void refuseParameter(const QString &filter, const char *key, const QString &value)
{
    sendMessage(ERROR, MessageText(QStringLiteral("The %1 filter needs a number for %2, not \"%3\"."))
                           .arg(filter, QLatin1String(key), value));
}

// The settings of keys joined by ":", or a null text (and an ERROR) when one
// of them is not a filter number.
QString numberParameters(const VidraxModel *model, const QString &filter, std::initializer_list<const char *> keys)
{
    // The filters read parameters by position, so the keys must come in the filter's own order. An
    // empty setting keeps its place: 32 and an empty text give "32:". The first bad value ends the
    // loop, so one ERROR is sent per call.
    QStringList values;
    for (const char *key : keys) {
        const QString value = setting(model, key);
        if (!isFilterNumber(value)) {
            refuseParameter(filter, key, value);
            return QString();
        }
        values << value;
    }
    return values.join(QLatin1Char(':'));
}

bool isWholeNumber(const QString &text)
{
    // The number itself is dropped; what counts is that the text reads as a whole number within
    // the int range. Negative numbers are within that range too.
    qint64 value = 0;
    return readWholeNumber(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &value);
}

// Crop and scale sizes are pixel counts: whole numbers only.
QString wholeParameters(const QString &filter, const QList<QPair<const char *, QString>> &values)
{
    // The caller sets the order of the pairs, and the names serve only the message.
    QStringList texts;
    for (const auto &value : values) {
        if (!isWholeNumber(value.second)) {
            sendMessage(ERROR, MessageText(QStringLiteral("The %1 filter needs a whole number for %2, not \"%3\"."))
                                   .arg(filter, QLatin1String(value.first), value.second));
            return QString();
        }
        // Trimmed, so that no blank gets into the filter argument and cuts it in two on the
        // command line.
        texts << value.second.trimmed();
    }
    return texts.join(QLatin1Char(':'));
}

// Turns the three labels of the settings into sizes. Another text passes through unchanged, so a
// size typed in directly, such as 5x5, works too; isMatrixSize then judges the result.
QString sharpenMatrix(const QString &radius)
{
    if (radius == QLatin1String("small (3x3)"))
        return QStringLiteral("3x3");
    if (radius == QLatin1String("medium (7x7)"))
        return QStringLiteral("7x7");
    if (radius == QLatin1String("large (13x11)"))
        return QStringLiteral("13x11");
    return radius;
}

// unsharp reads its matrix as <width>x<height>, both odd from 3 to 63 in the
// filter; anything else would reach the chain as free text.
bool isMatrixSize(const QString &matrix)
{
    // "13x11" splits into 13 and 11 and passes; "3x3x3" has three sides and fails. A side such as
    // "3:1" is no whole number, so nothing can be added to the filter behind the size.
    const QStringList sides = matrix.split(QLatin1Char('x'));
    if (sides.size() != 2)
        return false;
    for (const QString &side : sides) {
        qint64 value = 0;
        // The comparison with the trimmed side refuses blanks, since the matrix text goes into the
        // chain exactly as it stands.
        if (side != side.trimmed() || !readWholeNumber(side, 1, 63, &value))
            return false;
    }
    return true;
}

} // namespace

bool isFilterNumber(const QString &text)
{
    // Blanks around a number are refused rather than cut off, because callers insert the original
    // text and not a cleaned copy.
    return text.isEmpty() || (text == text.trimmed() && isFiniteNumber(text));
}

// Joins the chosen libpostproc sub-filters with "/", in a fixed order. Horizontal deblocking with
// 32 and 39 plus deringing gives "pp=hb:32:39/dr". One refused parameter drops the whole element
// and not just its sub-filter.
QString mencoderPostprocessingFilter(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "postprocessing"))
        return QString();
    // libpostproc separates a sub-filter from its options with ":" and knows
    // deringing as "dr"; any other spelling makes mencoder drop the whole pp
    // filter with a warning only.
    QStringList subFilters;
    const QString pp = QStringLiteral("pp");
    if (isOn(filteringModel, "horizontalDeblocking")) {
        const QString values = numberParameters(filteringModel, pp, {"hbDiff", "hbFlat"});
        if (values.isNull())
            return QString();
        subFilters << QStringLiteral("hb:") + values;
    }
    if (isOn(filteringModel, "verticalDeblocking")) {
        const QString values = numberParameters(filteringModel, pp, {"vbDiff", "vbFlat"});
        if (values.isNull())
            return QString();
        subFilters << QStringLiteral("vb:") + values;
    }
    if (isOn(filteringModel, "deringing"))
        subFilters << QStringLiteral("dr");
    if (isOn(filteringModel, "tempDenoise")) {
        const QString values = numberParameters(filteringModel, pp, {"tnT1", "tnT2", "tnT3"});
        if (values.isNull())
            return QString();
        subFilters << QStringLiteral("tn:") + values;
    }
    // The full-range setting is an option of "al" and has no effect while auto levels are off.
    if (isOn(filteringModel, "autoLevels"))
        subFilters << (isOn(filteringModel, "alFullRange") ? QStringLiteral("al:f") : QStringLiteral("al"));
    return QStringLiteral("pp=") + subFilters.join(QLatin1Char('/'));
}

QString mencoderCropFilter(const VidraxModel *filteringModel, bool rectangle)
{
    if (!isOn(filteringModel, "cropping"))
        return QString();
    const QString name = rectangle ? QStringLiteral("rectangle") : QStringLiteral("crop");
    // Both filters read width, height, x and y in this order. Settings of 704, 560, 8 and 8 give
    // "crop=704:560:8:8", or the same numbers behind "rectangle=".
    const QString values = wholeParameters(name, {{"cropWidth", setting(filteringModel, "cropWidth")},
                                                  {"cropHeight", setting(filteringModel, "cropHeight")},
                                                  {"cropXpos", setting(filteringModel, "cropXpos")},
                                                  {"cropYpos", setting(filteringModel, "cropYpos")}});
    if (values.isNull())
        return QString();
    return name + QLatin1Char('=') + values;
}

QString mencoderRotateFilter(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "rotate"))
        return QString();
    return mencoderRotateFilterOf(setting(filteringModel, "rotateValue"));
}

// Does not look at the rotate switch and never returns an empty text; mencoderRotateFilter adds
// the switch.
QString mencoderRotateFilterOf(const QString &value)
{
    if (value == QLatin1String("90cw"))
        return QStringLiteral("rotate=1");
    if (value == QLatin1String("90ccw"))
        return QStringLiteral("rotate=2");
    // A half turn is made of two clockwise quarter turns, which makes two filters joined by a
    // comma. Any value other than the two quarter turns ends up here.
    return QStringLiteral("rotate=1,rotate=1");
}

QString mencoderScaleFilter(const VidraxModel *filteringModel, const QString &width, const QString &height)
{
    if (!isOn(filteringModel, "resizing"))
        return QString();
    // With the flip switch on, the two sizes trade places: 720 and 576 give "scale=576:720".
    // Callers pass width and height unswapped in both cases.
    const bool flip = isOn(filteringModel, "flipHeightAndWidth");
    const QString values = flip ? wholeParameters(QStringLiteral("scale"), {{"height", height}, {"width", width}})
                                : wholeParameters(QStringLiteral("scale"), {{"width", width}, {"height", height}});
    if (values.isNull())
        return QString();
    return QStringLiteral("scale=") + values;
}

QString mencoderSwsOption(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "resizing"))
        return QString();
    // "9 - lanczos" stands at index 8 and gives " -sws 9". Without a match the option is left out
    // and the scaler keeps its default.
    const int position = resizerChoices().indexOf(setting(filteringModel, "resizer"));
    if (position < 0)
        return QString();
    return QStringLiteral(" -sws ") + QString::number(position + 1);
}

QString mencoderScaleToOptions(const VidraxModel *filteringModel, int width, int height)
{
    // The first scale has no size; it gives the chain a place to convert the colour format before
    // format=i420 demands it. The second one sets the size. The sizes are integers already, so
    // they need no text check. For 640 and 360 with resizing off, the text ends at
    // "scale=640:360".
    return QStringLiteral(" -vf scale,format=i420,scale=") + QString::number(width) + QLatin1Char(':')
        + QString::number(height) + mencoderSwsOption(filteringModel);
}

QString mencoderDenoiseFilter(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "denoise"))
        return QString();
    const QString denoiser = setting(filteringModel, "denoiser");
    QString name;
    if (denoiser == QLatin1String("denoise3D - fast"))
        name = QStringLiteral("denoise3d=");
    else if (denoiser == QLatin1String("hqdn3D - slow"))
        name = QStringLiteral("hqdn3d=");
    // denoise3d and hqdn3d read their strengths in the same order, so one set of four settings
    // serves both.
    const QString values = numberParameters(
        filteringModel, QStringLiteral("denoise"), {"denoisePar1", "denoisePar2", "denoisePar3", "denoisePar4"});
    if (values.isNull())
        return QString();
    return name + values;
}

QString mencoderSharpenFilter(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "sharpen"))
        return QString();
    // The label has to become a size before the check, as "medium (7x7)" itself would be refused.
    const QString matrix = sharpenMatrix(setting(filteringModel, "sharpenRadius"));
    if (!isMatrixSize(matrix)) {
        sendMessage(ERROR,
                    MessageText(QStringLiteral("The unsharp filter needs a matrix size such as 5x5, not \"%1\"."))
                        .arg(matrix));
        return QString();
    }
    const QString strength = numberParameters(filteringModel, QStringLiteral("unsharp"), {"sharpenStrength"});
    if (strength.isNull())
        return QString();
    // The same matrix and strength go to luma (l) and chroma (c). The medium radius with strength
    // 0.5 gives "unsharp=l7x7:0.5:c7x7:0.5".
    return QStringLiteral("unsharp=l") + matrix + QLatin1Char(':') + strength + QStringLiteral(":c") + matrix
        + QLatin1Char(':') + strength;
}

QString mencoderGradfunFilter(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "gradFun"))
        return QString();
    // gradfun takes the strength first and the radius second.
    const QString values =
        numberParameters(filteringModel, QStringLiteral("gradfun"), {"gradFunStrength", "gradFunRadius"});
    if (values.isNull())
        return QString();
    return QStringLiteral("gradfun=") + values;
}

QString mencoderColorFilter(const VidraxModel *filteringModel)
{
    if (!isOn(filteringModel, "colorMod"))
        return QString();
    // eq2 tells its eight values apart by position alone. Two swapped keys would still pass the
    // number check and quietly change the wrong property of the picture.
    const QString values = numberParameters(filteringModel, QStringLiteral("eq2"),
                                            {"gammaValue", "contrastValue", "brightnessValue", "saturationValue",
                                             "redGammaValue", "greenGammaValue", "blueGammaValue",
                                             "gammaWeightValue"});
    if (values.isNull())
        return QString();
    return QStringLiteral("eq2=") + values;
}

QString mplayerPathArgument(const QString &path)
{
    // Unquoted first, because a leading quote would hide the "-" from the test. A quoted -a.wav
    // becomes ./-a.wav and is quoted again; an absolute path begins with "/" and is left alone.
    const QString plain = unquotePath(path);
    if (plain.startsWith(QLatin1Char('-')))
        return quotePath(QStringLiteral("./") + plain);
    return quotePath(plain);
}

QString mplayerDumpAudioOptions(const QString &outputPath)
{
    return QStringLiteral(" -dumpaudio -dumpfile ") + mplayerPathArgument(outputPath);
}

QString mplayerNoVideoOptions()
{
    // Unlike the dump options, this text begins without a blank, so the caller has to set one in
    // front of it.
    return QStringLiteral("-mc 0 -vc dummy -nocorrect-pts -noconsolecontrols -nocorrect-pts -vc null -vo null "
                          "-nocache -hardframedrop");
}
