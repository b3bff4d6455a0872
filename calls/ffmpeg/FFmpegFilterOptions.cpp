/*
 * Turns the filtering settings into option text for an ffmpeg decoder call.
 * ffmpegVideoFilterOptions runs the single filter builders in a fixed order over one local chain;
 * each checks its values, calls filterSeparator and then appends its own text. The chain and its
 * started flag are the state the builders share, so a builder that gives up has to do so before it
 * touches either. The pixel format is settled last, and only then do the results reach the
 * caller's texts.
 */
#include "calls/ffmpeg/FFmpegFilterOptions.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QRegularExpression>

#include <limits>

namespace {

// Settings values come from profiles and settings files: only numbers may
// enter a filter's parameters, so that no value can add a filter, an option
// or a second chain.
void refuse(const QString &name, const QString &value)
{
    sendMessage(ERROR, QObject::tr("Invalid value for the ffmpeg filter setting %1").arg(name), value);
}

// A whole number within [minimum, maximum], written back in plain decimal.
bool wholeNumber(const QString &name, const QString &value, qint64 minimum, qint64 maximum, QString &result)
{
    qint64 number = 0;
    if (!readWholeNumber(value, minimum, maximum, &number)) {
        refuse(name, value);
        return false;
    }
    result = QString::number(number);
    return true;
}

// The upper limit lets ffmpegPadFilter read such a text back with toInt without overflow. Negative
// numbers are refused, so yadifOrder, where -1 is valid, uses the overload with explicit limits.
bool wholeNumber(const QString &name, const QString &value, QString &result)
{
    return wholeNumber(name, value, 0, std::numeric_limits<int>::max(), result);
}

// A side starts at 1 because ffmpeg's scale filter gives other values a meaning of their own: 0
// takes over the input size and -1 follows the aspect ratio.
bool pictureSide(const QString &name, const QString &value, QString &result)
{
    return wholeNumber(name, value, 1, std::numeric_limits<int>::max(), result);
}

bool fieldWholeNumber(const VidraxModel *model, const QString &field, QString &result)
{
    return wholeNumber(field, model->getString(field), result);
}

// A finite decimal, written back in plain notation.
bool fieldDecimal(const VidraxModel *model, const QString &field, QString &result)
{
    const QString value = model->getString(field);
    if (!isFiniteNumber(value)) {
        refuse(field, value);
        return false;
    }
    // 'g' drops trailing zeros, so "4.50" goes out as "4.5". QString::number ignores the locale,
    // so the decimal mark is a point in every language.
    result = QString::number(value.trimmed().toDouble(), 'g', 10);
    return true;
}

// ffmpegYadifFilter asks for positions 0, 3 and 4, so reordering deinterlacerNames changes which
// yadif call a choice produces.
const QString &deinterlacerName(int index)
{
    return deinterlacerNames.at(index);
}

// yadif's parity: 0 top field first, 1 bottom field first, -1 let yadif
// read it from the frames.
QString yadifParity(const StreamNode *stream)
{
    // Without a stream the scan type is empty and the result is normally -1. The field order is
    // recognised by position in scanTypes, so the order of that list matters too.
    const QString scan = stream ? stream->getValue(QStringLiteral("Interlacing")).trimmed() : QString();
    if (scan == scanTypes.at(2))
        return QStringLiteral("0");
    if (scan == scanTypes.at(1))
        return QStringLiteral("1");
    return QStringLiteral("-1");
}

} // namespace

// The test for a trailing comma prevents a double one, which would leave an empty filter between
// them. Call this only when a filter is certain to follow, or the chain ends in a comma.
void filterSeparator(bool &started, QString &text)
{
    if (started && !text.endsWith(QLatin1Char(',')))
        text += QLatin1Char(',');
    started = true;
}

// yadif takes mode and parity by position. Choice 0 uses mode 0, one frame out for each frame in;
// choice 3 uses mode 1, one frame for each field, which doubles the frame rate; choice 4 takes
// both numbers from the settings. With parity 1, choice 3 gives "yadif=1:1".
bool ffmpegYadifFilter(const VidraxModel *filteringModel, QString &text, bool &started, const StreamNode *stream,
                       const QString &deinterlacer)
{
    const QString parity = yadifParity(stream);
    QString filter;
    if (deinterlacer == deinterlacerName(0)) {
        filter = QStringLiteral("yadif=0:") + parity;
    } else if (deinterlacer == deinterlacerName(3)) {
        filter = QStringLiteral("yadif=1:") + parity;
    } else if (deinterlacer == deinterlacerName(4)) {
        QString mode;
        QString order;
        if (!wholeNumber(QStringLiteral("yadifMode"), filteringModel->getString(QStringLiteral("yadifMode")), 0, 3,
                         mode)
            || !wholeNumber(QStringLiteral("yadifOrder"), filteringModel->getString(QStringLiteral("yadifOrder")),
                            -1, 1, order))
            return false;
        // Comparing texts works because wholeNumber writes the order in the same form as
        // yadifParity. A difference is only logged and the selected order still goes into the
        // filter. An unknown field order, "-1", also logs when 0 or 1 is selected.
        if (parity != order)
            sendMessage(LOG, QObject::tr("Warning, input field order and selected yadif order differ!"));
        filter = QStringLiteral("yadif=") + mode + QLatin1Char(':') + order;
    } else {
        sendMessage(ERROR, QObject::tr("Unknown yadif deinterlacer"), deinterlacer);
        return false;
    }
    filterSeparator(started, text);
    text += filter;
    return true;
}

bool ffmpegCropFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &cropWidth,
                      const QString &cropHeight)
{
    QString width;
    QString height;
    QString x;
    QString y;
    // The offsets may be 0, for a crop that starts at the left or top edge, but the sides may not.
    // Checking stops at the first bad value, so one error is reported. 1920 by 800 at 0 and 140
    // gives "crop=1920:800:0:140".
    if (!pictureSide(QStringLiteral("cropWidth"), cropWidth, width)
        || !pictureSide(QStringLiteral("cropHeight"), cropHeight, height)
        || !fieldWholeNumber(filteringModel, QStringLiteral("cropXpos"), x)
        || !fieldWholeNumber(filteringModel, QStringLiteral("cropYpos"), y))
        return false;
    filterSeparator(started, text);
    text += QStringLiteral("crop=") + width + QLatin1Char(':') + height + QLatin1Char(':') + x + QLatin1Char(':') + y;
    return true;
}

bool ffmpegRotateFilter(const VidraxModel *, QString &text, bool &started, const QString &rotateValue)
{
    filterSeparator(started, text);
    // The choices are translated texts, so rotateValue has to be in the language the program runs
    // in. Any text other than the two quarter turns gives a half turn, made of two flips.
    if (rotateValue == QObject::tr("90cw"))
        text += QStringLiteral("transpose=1");
    else if (rotateValue == QObject::tr("90ccw"))
        text += QStringLiteral("transpose=2");
    else
        text += QStringLiteral("hflip,vflip");
    return true;
}

bool ffmpegScaleFilter(const VidraxModel *filteringModel, QString &text, bool &started, bool expand,
                       const QString &outputWidth, const QString &outputHeight, const QString &resizeWidth,
                       const QString &resizeHeight, QString &swsOptions)
{
    QString width;
    QString height;
    // With expand, the picture is scaled to the resize size and ffmpegPadFilter then adds the
    // borders; otherwise it goes straight to the output size. The setting's name follows the same
    // choice, so an error points to the value in use.
    if (!pictureSide(expand ? QStringLiteral("resizeWidth") : QStringLiteral("outputWidth"),
                     expand ? resizeWidth : outputWidth, width)
        || !pictureSide(expand ? QStringLiteral("resizeHeight") : QStringLiteral("outputHeight"),
                        expand ? resizeHeight : outputHeight, height))
        return false;
    // The sides are exchanged after both have been checked: 1920 by 1080 becomes
    // "scale=1080:1920".
    if (filteringModel->getBool(QStringLiteral("flipHeightAndWidth")))
        std::swap(width, height);
    filterSeparator(started, text);
    text += QStringLiteral("scale=") + width + QLatin1Char(':') + height;
    swsOptions = QStringLiteral(" -sws_flags ") + ffmpegSwsFlag(filteringModel->getString(QStringLiteral("resizer")));
    return true;
}

bool ffmpegPadFilter(const VidraxModel *filteringModel, QString &text, bool &started, const QString &resizeWidth,
                     const QString &resizeHeight)
{
    QString expandWidth;
    QString expandHeight;
    QString width;
    QString height;
    if (!fieldWholeNumber(filteringModel, QStringLiteral("expandHeight"), expandHeight))
        return false;
    sendMessage(JOBS, QStringLiteral(" resizeHeight"), resizeHeight);
    sendMessage(JOBS, QStringLiteral(" expandHeight"), expandHeight.toInt());
    if (!fieldWholeNumber(filteringModel, QStringLiteral("expandWidth"), expandWidth)
        || !wholeNumber(QStringLiteral("resizeWidth"), resizeWidth, width)
        || !wholeNumber(QStringLiteral("resizeHeight"), resizeHeight, height))
        return false;
    const int eh = expandHeight.toInt();
    const int ew = expandWidth.toInt();
    // Half of the spare room goes before the picture, which centres it. For 1920 by 802 inside
    // 1920 by 1080, x is 0 and y is 278 / 2 = 139, written as 138: "pad=1920:1080:0:138".
    const int y = (eh - height.toInt()) / 2;
    const int x = (ew - width.toInt()) / 2;
    // Returning before filterSeparator keeps a stray comma out of the chain when there is nothing
    // to pad.
    if (x == 0 && y == 0)
        return true;
    // Odd offsets would split a chroma sample.
    const auto offset = [](int v) { return QString::number(v > 0 && v % 2 == 1 ? v - 1 : v); };
    filterSeparator(started, text);
    text += QStringLiteral("pad=") + expandWidth + QLatin1Char(':') + expandHeight + QLatin1Char(':') + offset(x)
            + QLatin1Char(':') + offset(y);
    return true;
}

bool ffmpegDenoiseFilter(const VidraxModel *filteringModel, QString &text, bool &started)
{
    QStringList values;
    // hqdn3d reads its parameters by position: spatial strength for luma and chroma, then temporal
    // strength for luma and chroma. The order of the fields here is therefore the order in the
    // filter; 4, 3, 6 and 4.5 give "hqdn3d=4:3:6:4.5".
    for (const char *field : {"denoisePar1", "denoisePar2", "denoisePar3", "denoisePar4"}) {
        QString value;
        if (!fieldDecimal(filteringModel, QLatin1String(field), value))
            return false;
        values << value;
    }
    filterSeparator(started, text);
    text += QStringLiteral("hqdn3d=") + values.join(QLatin1Char(':'));
    return true;
}

bool ffmpegSharpenFilter(const VidraxModel *filteringModel, QString &text, bool &started)
{
    QString strength;
    if (!fieldDecimal(filteringModel, QStringLiteral("sharpenStrength"), strength))
        return false;
    // The radius is matched against translated labels, and an unknown one is refused, where
    // ffmpegSwsFlag would fall back to a default.
    const QString radius = filteringModel->getString(QStringLiteral("sharpenRadius"));
    QString matrix;
    if (radius == QObject::tr("small (3x3)"))
        matrix = QStringLiteral("3:3");
    else if (radius == QObject::tr("medium (7x7)"))
        matrix = QStringLiteral("7:7");
    else if (radius == QObject::tr("large (13x11)"))
        matrix = QStringLiteral("13:11");
    else {
        refuse(QStringLiteral("sharpenRadius"), radius);
        return false;
    }
    filterSeparator(started, text);
    // unsharp takes width, height and amount for luma, then the same three for chroma, so both are
    // sharpened alike. The small matrix with strength 0.8 gives "unsharp=3:3:0.8:3:3:0.8".
    text += QStringLiteral("unsharp=") + matrix + QLatin1Char(':') + strength + QLatin1Char(':') + matrix
            + QLatin1Char(':') + strength;
    return true;
}

bool ffmpegGradfunFilter(const VidraxModel *filteringModel, QString &text, bool &started)
{
    QString strength;
    QString radius;
    if (!fieldDecimal(filteringModel, QStringLiteral("gradFunStrength"), strength)
        || !fieldWholeNumber(filteringModel, QStringLiteral("gradFunRadius"), radius))
        return false;
    filterSeparator(started, text);
    text += QStringLiteral("gradfun=") + strength + QLatin1Char(':') + radius;
    return true;
}

// libpostproc's own syntax inside ffmpeg's pp filter: sub-filters joined by
// "/", their parameters by "|" (":" would end the filter's option).
bool ffmpegPostprocessingParts(const VidraxModel *filteringModel, QString &text, bool &started)
{
    QStringList parts;
    // Builds one sub-filter from its name and numeric settings, such as "hb|32|39". The part joins
    // the list only after its last number has passed.
    const auto withNumbers = [filteringModel, &parts](const QString &name, const QStringList &fields) {
        QString part = name;
        for (const QString &field : fields) {
            QString value;
            if (!fieldWholeNumber(filteringModel, field, value))
                return false;
            part += QLatin1Char('|') + value;
        }
        parts << part;
        return true;
    };
    if (filteringModel->getBool(QStringLiteral("horizontalDeblocking"))
        && !withNumbers(QStringLiteral("hb"), {QStringLiteral("hbDiff"), QStringLiteral("hbFlat")}))
        return false;
    if (filteringModel->getBool(QStringLiteral("verticalDeblocking"))
        && !withNumbers(QStringLiteral("vb"), {QStringLiteral("vbDiff"), QStringLiteral("vbFlat")}))
        return false;
    if (filteringModel->getBool(QStringLiteral("deringing")))
        parts << QStringLiteral("dr");
    if (filteringModel->getBool(QStringLiteral("tempDenoise"))
        && !withNumbers(QStringLiteral("tn"), {QStringLiteral("tnT1"), QStringLiteral("tnT2"), QStringLiteral("tnT3")}))
        return false;
    // alFullRange has an effect only while autoLevels is on; "f" stretches the brightness to the
    // full range.
    if (filteringModel->getBool(QStringLiteral("autoLevels")))
        parts << (filteringModel->getBool(QStringLiteral("alFullRange")) ? QStringLiteral("al|f") : QStringLiteral("al"));
    // Having no sub-filter on is not an error, but "pp=" must not be written without one.
    // Horizontal deblocking with 32 and 39 plus deringing gives "pp=hb|32|39/dr".
    if (parts.isEmpty())
        return true;
    filterSeparator(started, text);
    text += QStringLiteral("pp=") + parts.join(QLatin1Char('/'));
    return true;
}

bool ffmpegVideoFilterOptions(QString &options, bool resizeNeeded, bool expand, bool cropNeeded, bool sharpen,
                              bool yadifDeinterlacer, bool denoise, bool rotating, bool gradFun, bool postprocessing,
                              const StreamNode *stream, const VidraxModel *filteringModel,
                              const QString &deinterlacer, const QString &cropWidth, const QString &cropHeight,
                              const QString &rotateValue, const QString &outputWidth, const QString &outputHeight,
                              const QString &resizeWidth, const QString &resizeHeight, QString &swsOptions,
                              const QString &colourSpace, const QString &constantRate, bool toneMapToSdr)
{
    QString chain;
    QString sws;
    bool started = false;
    // First, so that every later filter sees the SDR picture it is meant for.
    if (toneMapToSdr) {
        filterSeparator(started, chain);
        chain += ffmpegToneMappingToSdr();
    }
    if (!constantRate.isEmpty()) {
        filterSeparator(started, chain);
        chain += QStringLiteral("fps=") + constantRate;
    }
    // The order matters. Deinterlacing needs the field lines where the source has them, before
    // cropping or scaling moves or blends them. Crop values count in the picture before rotation,
    // and the pad offsets are worked out from the scaled size. A filter that was not asked for
    // counts as done, and the first one that fails ends the call.
    if ((yadifDeinterlacer && !ffmpegYadifFilter(filteringModel, chain, started, stream, deinterlacer))
        || (cropNeeded && !ffmpegCropFilter(filteringModel, chain, started, cropWidth, cropHeight))
        || (rotating && !ffmpegRotateFilter(filteringModel, chain, started, rotateValue))
        || (resizeNeeded
            && !ffmpegScaleFilter(filteringModel, chain, started, expand, outputWidth, outputHeight, resizeWidth,
                                  resizeHeight, sws))
        || (expand && !ffmpegPadFilter(filteringModel, chain, started, resizeWidth, resizeHeight))
        || (denoise && !ffmpegDenoiseFilter(filteringModel, chain, started))
        || (sharpen && !ffmpegSharpenFilter(filteringModel, chain, started))
        || (gradFun && !ffmpegGradfunFilter(filteringModel, chain, started))
        || (postprocessing && !ffmpegPostprocessingParts(filteringModel, chain, started)))
        return false;

    QString result;
    if (!chain.isEmpty()) {
        // The whole chain is one argument of -vf.
        QString error;
        const QString argument = CommandText::quoteIfNeeded(chain, &error);
        if (argument.isNull()) {
            sendMessage(ERROR, QObject::tr("The ffmpeg filter chain cannot be used"), error);
            return false;
        }
        result += QStringLiteral(" -vf ") + argument;
    }
    // Frames pass one for one, unless the rate is to change.
    if (!filteringModel->getBool(QStringLiteral("scaleFramerate")) && constantRate.isEmpty())
        result += QStringLiteral(" -vsync 0");
    result += QStringLiteral(" -r ")
              + decimalToFraction(fractionToDouble(filteringModel->getString(QStringLiteral("outputFramerate"))));
    const QString pixelFormat = ffmpegPixelFormatOption(colourSpace);
    if (pixelFormat.isEmpty())
        return false;
    // Nothing can fail from here on. options grows, while swsOptions is replaced and becomes empty
    // when the scale filter did not run.
    options += result + pixelFormat;
    swsOptions = sws;
    return true;
}

QString ffmpegToneMappingToSdr()
{
    // tonemap works on linear light in floating point, hence the first zscale and gbrpf32le ahead
    // of it. npl=100 sets the nominal peak luminance, and desat=0 turns off the desaturation of
    // highlights. The last steps return to limited range and 8 bits. zscale needs an ffmpeg built
    // with zimg.
    return QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
                          "zscale=t=bt709:m=bt709:r=tv,format=yuv420p");
}

QString ffmpegPixelFormatOption(const QString &colourSpace)
{
    // Only lower-case letters and digits may come before the ending, so a blank cannot start
    // another option: "yuv420p10le" passes, "yuv420p -y le" does not.
    static const QRegularExpression pixelFormatName(QStringLiteral("^[a-z0-9]+le$"));
    if (colourSpace.endsWith(QLatin1String("le"))) {
        if (!pixelFormatName.match(colourSpace).hasMatch()) {
            sendMessage(ERROR, QObject::tr("Unknown output colour space"), colourSpace);
            return QString();
        }
        return QStringLiteral(" -pix_fmt ") + colourSpace;
    }
    // An empty colour space counts as 4:2:0. A text that matches neither this test nor the next
    // ends as 4:4:4 without an error.
    if (colourSpace.isEmpty() || colourSpace == QObject::tr("i420") || colourSpace == QLatin1String("4:2:0"))
        return QStringLiteral(" -pix_fmt yuv420p");
    if (colourSpace == QObject::tr("i422") || colourSpace == QObject::tr("422p")
        || colourSpace == QLatin1String("4:2:2"))
        return QStringLiteral(" -pix_fmt yuv422p");
    // 4:4:4 and RGB targets: the decoders deliver RGB as 4:4:4 YUV, which the
    // encoders convert.
    return QStringLiteral(" -pix_fmt yuv444p");
}

QString ffmpegSwsFlag(const QString &resizer)
{
    // The two lists run in parallel, so an entry has to be added or removed at the same place in
    // both. "9 - lanczos" at index 8 yields "lanczos"; the number belongs to the label, so plain
    // "lanczos" matches nothing and gives bicubic.
    static const QStringList resizers = {
        QStringLiteral("1 - bilinear"), QStringLiteral("2 - bicubic"), QStringLiteral("3 - experimental"),
        QStringLiteral("4 - nearest neighbour"), QStringLiteral("5 - area"),
        QStringLiteral("6 - luma bicubic, chroma bilinear"), QStringLiteral("7 - gauss"), QStringLiteral("8 - sinc"),
        QStringLiteral("9 - lanczos"), QStringLiteral("10 - bicubic spline")};
    static const QStringList flags = {QStringLiteral("bilinear"), QStringLiteral("bicubic"),
                                      QStringLiteral("experimental"), QStringLiteral("neighbor"),
                                      QStringLiteral("area"), QStringLiteral("bicublin"),
                                      QStringLiteral("gauss"), QStringLiteral("sinc"),
                                      QStringLiteral("lanczos"), QStringLiteral("spline")};
    for (int i = 0; i < resizers.size(); ++i) {
        if (resizer == resizers.at(i))
            return flags.at(i);
    }
    return QStringLiteral("bicubic");
}
