/*
 * Writes the geometry lines of the script: the crop, the resize and the letterbox borders. The
 * steps share no results with each other; each reads its sizes from the filtering model anew.
 * Within a step the sizes are checked first, and the comment and the line are appended only after
 * that, so a refused value leaves the script as it was. The resize line is put together as text
 * because calls are chained in it, while crop and borders start from a FilterLine.
 */
#include "avisynth/sections/AvisynthCropResize.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

namespace {

// Pairs of the setting's text and the opening of the matching call. The whole text is compared, so
// a choice spelled differently here and in the setting ends in the fallback of resizerFunction.
// The bracket stays open because addResize appends the sizes and closes it.
const char *const resizers[][2] = {
    {"1 - bilinear", "BilinearResize("},
    {"2 - bicubic", "BicubicResize("},
    {"4 - nearest neighbour", "PointResize("},
    {"7 - gauss", "GaussResize("},
    {"8 - sinc", "SincResize("},
    {"9 - lanczos", "LanczosResize("},
    {"10 - bicubic spline", "Spline36Resize("},
};

} // namespace

AvisynthCropResize::AvisynthCropResize(const VidraxModel *filteringModel, AvisynthPluginHandler &pluginHandler)
    : FilterSection(filteringModel, pluginHandler)
{
    m_colorSamplingUnchanged = false;
}

bool AvisynthCropResize::checkedInt(const QString &key, const QString &what, int *value) const
{
    // A null text is the sign of a refused value, and error then holds the reason. *value is
    // written on success only, so callers must return on false instead of going on with their
    // initial 0.
    QString error;
    const QString text = FilterLine::checkedNumber(m_filteringModel, key, &error);
    if (text.isNull()) {
        refuse(what, error);
        return false;
    }
    *value = text.toInt();
    return true;
}

void AvisynthCropResize::addCrop(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("cropping")))
        return;
    const auto number = [this](const char *key) { return m_filteringModel->getInt(QLatin1String(key)); };
    // Only the sizes decide here: a crop as large as the input writes no line.
    if (number("cropWidth") == number("inputWidth") && number("cropHeight") == number("inputHeight"))
        return;
    FilterLine crop = line(clip, QStringLiteral("Crop"));
    crop.numberArgument(QStringLiteral("cropLeft"))
        .numberArgument(QStringLiteral("cropTop"))
        .numberArgument(QStringLiteral("cropWidth"))
        .numberArgument(QStringLiteral("cropHeight"));
    if (!accept(crop, QStringLiteral("Crop")))
        return;
    addComment(script, QStringLiteral("cropping"));
    QString text = crop.text();
    // The preview of a deinterlaced clip gets its width raised to the next multiple of 4: for 718
    // the remainder is 2 and the line ends in PointResize(720,...) with the height kept. A width
    // of 720 has remainder 0 and stays a plain crop.
    const int width = number("cropWidth");
    const int remainder = width % 4;
    if (m_avisynthPreview && m_deinterlaceNeeded && remainder != 0) {
        text += QStringLiteral(".PointResize(") + QString::number(width - remainder + 4) + QLatin1Char(',')
                + m_filteringModel->getString(QStringLiteral("cropHeight")) + QLatin1Char(')')
                + QStringLiteral(" # point resize part is only used for preview; workaround for a bug in framescope");
    }
    appendLine(script, text);
}

void AvisynthCropResize::resizerFunction(const QString &resizer, QString &line)
{
    for (const auto &entry : resizers) {
        if (resizer == QLatin1String(entry[0])) {
            line += QLatin1String(entry[1]);
            return;
        }
    }
    // An unknown choice still has to yield an open call, since the caller appends the sizes
    // regardless; bicubic stands in and the user is told.
    sendMessage(POPUP, MessageText(QObject::tr("'%1' is not available in avisynth -> select another resize,.."))
                           .arg(resizer));
    line += QStringLiteral("BicubicResize(");
}

void AvisynthCropResize::addResize(QStringList &script, const QString &clip, bool scaleWithPAR)
{
    if (!m_filteringModel || (!flag(QStringLiteral("resizing")) && !scaleWithPAR))
        return;
    const QString widthText = m_filteringModel->getString(QStringLiteral("resizeWidth"));
    const QString heightText = m_filteringModel->getString(QStringLiteral("resizeHeight"));
    // The settings are compared as texts, before any number check. Equal crop and resize sizes
    // need no line, unless the pixel aspect ratio still has to change the width.
    if (!scaleWithPAR && m_filteringModel->getString(QStringLiteral("cropWidth")) == widthText
        && m_filteringModel->getString(QStringLiteral("cropHeight")) == heightText)
        return;
    const QString what = QStringLiteral("resize");
    int width = 0;
    int height = 0;
    if (!checkedInt(QStringLiteral("resizeWidth"), what, &width)
        || !checkedInt(QStringLiteral("resizeHeight"), what, &height))
        return;
    if (scaleWithPAR) {
        int parWidth = 0;
        int parHeight = 0;
        if (!checkedInt(QStringLiteral("outputParW"), what, &parWidth)
            || !checkedInt(QStringLiteral("outputParH"), what, &parHeight))
            return;
        // Both terms are at least 1 and at most 8000: the product stays small.
        width = int(double(parWidth) * width / parHeight + 0.5);
        // Rounding can give an odd width, which is raised by one: 720 at a ratio of 59:54 is
        // 786.67, rounded to 787, written as 788.
        if (width % 2 != 0)
            ++width;
    }
    const bool fieldWise = getsHandledByAutoThroughAvisynth() == QLatin1String("true");
    // Each field gets half the target height, so the woven frame has it.
    if (fieldWise) {
        // A target of 576 lines becomes 288 per field; 577 would lose a line in the halving, so it
        // is refused before anything is written.
        if (height % 2 != 0) {
            refuse(what, QObject::tr("the fields of an interlaced clip cannot make up the odd height %1")
                             .arg(height));
            return;
        }
        height /= 2;
    }
    sendMessage(PROCESSING, QStringLiteral(" Scaling"));
    addComment(script, QStringLiteral("scaling"));
    QString text = clipCallPrefix(clip);
    // For a 720x576 target with the bicubic resizer the chain after the clip reads
    // SeparateFields().BicubicResize(720,288).Weave(). The resizer must stand between the two, or
    // it would mix lines of both fields.
    if (fieldWise)
        text += QStringLiteral("SeparateFields().");
    resizerFunction(choice(QStringLiteral("resizer")), text);
    text += QString::number(width) + QLatin1Char(',') + QString::number(height) + QLatin1Char(')');
    if (fieldWise)
        text += QStringLiteral(".Weave()");
    appendLine(script, text);
}

void AvisynthCropResize::addBorders(bool dualView, QStringList &script, const QString &clip)
{
    // In the dual view clip is not read, and each call checks the sizes for itself, so a bad size
    // is refused once per clip.
    if (!dualView) {
        addLetterbox(script, clip);
        return;
    }
    addLetterbox(script, QStringLiteral("Source"));
    addLetterbox(script, QStringLiteral("SourceFiltered"));
}

void AvisynthCropResize::addLetterbox(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("expand")))
        return;
    const QString what = QStringLiteral("AddBorders");
    int outputWidth = 0;
    int outputHeight = 0;
    int resizeWidth = 0;
    int resizeHeight = 0;
    if (!checkedInt(QStringLiteral("outputWidth"), what, &outputWidth)
        || !checkedInt(QStringLiteral("outputHeight"), what, &outputHeight)
        || !checkedInt(QStringLiteral("resizeWidth"), what, &resizeWidth)
        || !checkedInt(QStringLiteral("resizeHeight"), what, &resizeHeight))
        return;
    const int horizontal = outputWidth - resizeWidth;
    const int vertical = outputHeight - resizeHeight;
    // Negative borders fail when the script runs, and an odd difference
    // cannot be split into even borders without losing a pixel.
    if (horizontal < 0 || vertical < 0 || horizontal % 2 != 0 || vertical % 2 != 0) {
        refuse(what, QObject::tr("the output size %1x%2 does not frame the picture of %3x%4 with even borders")
                         .arg(outputWidth)
                         .arg(outputHeight)
                         .arg(resizeWidth)
                         .arg(resizeHeight));
        return;
    }
    addComment(script, QStringLiteral("letterboxing"));
    // Halves that are odd are made even by moving one pixel to the left or top border, which keeps
    // the sum. A difference of 10 gives h = 5, so left is 6 and right is 4; a difference of 144
    // gives 72 on both sides.
    const int h = horizontal / 2;
    const int v = vertical / 2;
    const int left = h % 2 != 0 ? h + 1 : h;
    const int right = h % 2 != 0 ? h - 1 : h;
    const int top = v % 2 != 0 ? v + 1 : v;
    const int bottom = v % 2 != 0 ? v - 1 : v;
    FilterLine borders = line(clip, QStringLiteral("AddBorders"));
    // AddBorders takes its sizes by position, in the order left, top, right, bottom.
    for (int value : {left, top, right, bottom})
        borders.fixedArgument(QString::number(value));
    appendLine(script, borders);
}
