/*
 * Turns the misc snapshot of a thumbnail job and the source's size, pixel shape and frame rate
 * into one ffmpeg command line. The format and the time are checked first; then the command grows
 * from left to right, and a setting that fails on the way ends the build with an empty text. Frame
 * selection and sizing filters gather in one shared list, since ffmpeg applies a single -vf to an
 * output. The selection has to enter that list before the sizing helpers append to it, so that
 * frames to be dropped are never scaled.
 */
#include "calls/ffmpeg/FFmpegThumbnailCall.h"

#include "calls/ffmpeg/FFmpegDecoderCalls.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The options that give the images their size: a plain output size, or
// filters that join the frame selection in one filter chain.
struct SizeOptions
{
    QString sizeOption;
    // May already hold the frame selection when the size helpers get it, so they append and never
    // replace.
    QStringList filters;
};

bool customThumbnailSizeOptions(SizeOptions &options, const MiscModelJobElement &misc, const QString &fitting)
{
    const QString width = misc.thumbnailWidth.trimmed();
    const QString height = misc.thumbnailHeight.trimmed();
    // The trimmed texts themselves go into the command, not parsed numbers, hence the check before
    // any use.
    if (!isPositiveInt(width) || !isPositiveInt(height)) {
        sendMessage(ERROR, MessageText(QObject::tr("Unusable thumbnail size: %1x%2")).arg(width, height));
        return false;
    }
    // The fitting is compared with translated texts, so the setting has to be in the language now
    // active; any other text ends at the error below.
    if (fitting == QObject::tr("resize")) {
        options.sizeOption = QStringLiteral(" -s ") + width + QLatin1Char('x') + height;
        return true;
    }
    // Square pixels first; then the picture is fitted into the box (and the
    // rest padded) or made to cover it (and the rest cropped), whichever the
    // shapes of source and box are.
    const QString box = width + QLatin1Char(':') + height;
    // A 720x576 source with a pixel aspect of 16:15 becomes 768x576. For a 320x320 box it shrinks
    // to 320x240 and gets (320-240)/2 = 40 rows of padding above and below.
    if (fitting == QObject::tr("resize and letterbox")) {
        options.filters << QStringLiteral("scale=iw*sar:ih")
                        << QStringLiteral("scale=") + box + QStringLiteral(":force_original_aspect_ratio=decrease")
                        << QStringLiteral("pad=") + box + QStringLiteral(":(ow-iw)/2:(oh-ih)/2");
        return true;
    }
    // The same 768x576 picture for a 300x300 box is scaled to 400x300, and crop, which centres by
    // default, takes 50 columns off each side.
    if (fitting == QObject::tr("resize and crop")) {
        options.filters << QStringLiteral("scale=iw*sar:ih")
                        << QStringLiteral("scale=") + box + QStringLiteral(":force_original_aspect_ratio=increase")
                        << QStringLiteral("crop=") + box;
        return true;
    }
    sendMessage(ERROR, MessageText(QObject::tr("Unknown thumbFittingTyp: %1")).arg(fitting));
    return false;
}

bool thumbnailSizeOptions(SizeOptions &options, double width, double height, double par,
                          const MiscModelJobElement &misc)
{
    if (misc.thumbResolutionType == QObject::tr("custom"))
        return customThumbnailSizeOptions(options, misc, misc.thumbFitting);
    // Adding 0.5 before truncating rounds to the nearest pixel, and an odd width goes up by one:
    // 720 with a par of 32/27 gives 853.33, then 853, then 854.
    int displayWidth = truncateToward0<int>(width * par + 0.5);
    if (displayWidth % 2 != 0)
        displayWidth += 1;
    options.sizeOption = QStringLiteral(" -s ") + QString::number(displayWidth) + QLatin1Char('x')
                         + QString::number(height, 'g', 6);
    return true;
}

bool isPlainSeconds(const QString &text)
{
    // Takes "5", "5." and ".5"; refuses an empty text, signs, exponents and clock times such as
    // "00:01:00".
    static const QRegularExpression seconds(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return seconds.match(text).hasMatch();
}

} // namespace

QString generateThumbnailCall(double width, double height, double par, double fps, const MiscModelJobElement &misc,
                              const QString &outputFolder, const QString &input)
{
    sendMessage(JOBS, QObject::tr("Building thumbnail call with: width %1, height %2, par: %3, fps %4")
                          .arg(QString::number(width, 'g', 6), QString::number(height, 'g', 6),
                               QString::number(par, 'g', 6), QString::number(fps, 'g', 6)));
    const bool png = misc.thumbnailFormat == QObject::tr("PNG");
    if (!png && misc.thumbnailFormat != QObject::tr("JPG")) {
        sendMessage(ERROR, QStringLiteral("Unknown thumbnail format"), misc.thumbnailFormat);
        return QString();
    }
    const QString frequency = misc.thumbnailFrequency.trimmed();
    if (!isPlainSeconds(frequency)) {
        sendMessage(ERROR, QStringLiteral("The thumbnail time is no number of seconds"), frequency);
        return QString();
    }
    const QString quotedInput = quotePath(input);
    const QString threads = ffmpegThreadsOption(misc);
    if (quotedInput.isEmpty() || threads.isEmpty())
        return QString();

    // -vsync 0 passes frames on with their own timestamps; otherwise ffmpeg could fill the gaps
    // between selected frames with duplicates.
    QString call = QStringLiteral("ffmpeg -y") + threads + QStringLiteral(" -i ") + quotedInput
                   + QStringLiteral(" -an -sn -vsync 0");
    const bool everyMode = misc.thumbnailFrequencyType == QObject::tr("every");
    SizeOptions options;
    if (everyMode) {
        // At least every frame: a period shorter than a frame would select none.
        const int n = qMax(1, truncateToward0<int>(frequency.toDouble() * fps + 0.5));
        // 10 seconds at 25 fps give n = 250, which keeps frames 0, 250, 500 and so on. The
        // backslash keeps ffmpeg from reading the comma inside mod() as the start of the next
        // filter.
        options.filters << QStringLiteral("select=not(mod(n\\,") + QString::number(n) + QStringLiteral("))");
    } else {
        // Here the same setting is a position, not a period. Standing after -i, -ss makes ffmpeg
        // decode from the start and discard frames up to that time.
        call += QStringLiteral(" -vframes 1 -ss ") + frequency;
    }
    if (!thumbnailSizeOptions(options, width, height, par, misc))
        return QString();
    if (!options.filters.isEmpty())
        call += QStringLiteral(" -vf ") + CommandText::quote(options.filters.join(QLatin1Char(',')));
    call += options.sizeOption;
    call += png ? QStringLiteral(" -vcodec png -pix_fmt rgb24") : QStringLiteral(" -vcodec mjpeg -pix_fmt yuvj420p");
    call += QStringLiteral(" -b:v 2000 -bt 20M");

    QString name = getFileName(input);
    if (!outputFolder.isEmpty())
        name = QDir(outputFolder).filePath(name);
    if (everyMode) {
        // ffmpeg numbers the images at "%d"; a "%" of the folder or the
        // input's name is meant literally.
        name.replace(QLatin1Char('%'), QStringLiteral("%%"));
        // Added after the doubling of "%", which would otherwise turn this placeholder into
        // literal text.
        name += QStringLiteral("%d");
    }
    name += QLatin1Char('.') + misc.thumbnailFormat.toLower();
    const QString quotedName = quotePath(name);
    if (quotedName.isEmpty())
        return QString();
    // A single image is written under exactly its name, whatever it holds.
    if (!everyMode)
        call += QStringLiteral(" -update 1");
    // The output name comes last because ffmpeg applies output options to the file named after
    // them.
    call += QLatin1Char(' ') + quotedName;
    sendMessage(JOBS, QStringLiteral("Created thumbnail call"), call);
    return call;
}
