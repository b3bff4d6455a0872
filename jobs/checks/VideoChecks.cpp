/*
 * Decides whether the video settings of a request may be queued, by returning the text of the
 * first rule that refuses them, or an empty text when they pass. checkVideoSettings drives the
 * work: it reduces output paths to short container names, then runs the rules one after another
 * and stops asking once a message exists. The rules keep no state of their own; they compare
 * strings such as the video handling and container name with fields read from the models. Tool
 * versions come in either as text, parsed by the helpers here, or as values the caller has already
 * derived. Besides the returned text, the user can get a popup about output splitting, sent only
 * after most of the rules have passed.
 */
#include "jobs/checks/VideoChecks.h"

#include "calls/muxing/MuxingCalls.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/FrameRates.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "jobs/checks/CheckFields.h"
#include "core/tables/FileTypes.h"
#include "jobs/checks/BluRayRules.h"
#include "jobs/checks/DecoderMemoryChecks.h"
#include "jobs/checks/PassthroughRules.h"

#include <QCoreApplication>

using namespace CheckFields;

namespace {

// These are free functions without a QObject to supply a translation context, so the context is
// given here. Qt looks a text up by this context together with the source string, so changing
// either one loses the existing translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("VideoChecks", text);
}

// Matches by substring, so both "x265" and "DivX265" count. "Kvazaar" does not contain the digits,
// so a rule that means it as well has to name it, as checkHevcMkvtoolnix does.
bool isHevcEncoder(const QString &videoHandling)
{
    return videoHandling.contains(QLatin1String("265"));
}

// The "-rev" number of an MP4Box version text; 0 when there is none.
int mp4BoxRevision(const QString &mp4BoxVersion)
{
    const int at = mp4BoxVersion.indexOf(QLatin1String("-rev"));
    if (at < 0)
        return 0;
    // Skips the four characters of "-rev" itself. The loop then cuts at the first capital letter,
    // because toInt accepts no trailing text: "0.5.2-DEV-rev5619M" leaves "5619M", then "5619",
    // and gives 5619.
    QString revision = mp4BoxVersion.mid(at + 4).trimmed();
    for (int i = 0; i < revision.size(); ++i) {
        if (revision.at(i) >= QLatin1Char('A') && revision.at(i) <= QLatin1Char('Z')) {
            revision.truncate(i);
            break;
        }
    }
    bool ok = false;
    const int number = revision.toInt(&ok);
    // A lower-case or dashed suffix is not cut off, so "2.2.1-rev0-gb34e3851" fails the conversion
    // and gives 0. Such versions are recognised by isGpacOneOrLater instead.
    return ok ? number : 0;
}

// GPAC 1.0 and later count their revisions afresh ("2.2.1-rev0-g..."), and
// every one of them muxes HEVC and Kvazaar's output.
bool isGpacOneOrLater(const QString &mp4BoxVersion)
{
    bool ok = false;
    // Only the text before the first dot counts: "2.2.1-rev0-g..." gives 2 and passes,
    // "0.5.2-DEV-rev5619M" gives 0 and is left to the revision test. Text that does not start with
    // a plain number fails the conversion and counts as older.
    const int major = mp4BoxVersion.trimmed().section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && major >= 1;
}

bool isDivX265Rate(double rate)
{
    return isFrameRateOrNtsc(rate, 24) || isFrameRate(rate, 25) || isFrameRateOrNtsc(rate, 30)
           || isFrameRate(rate, 50) || isFrameRateOrNtsc(rate, 60);
}

// Each encoder keeps its interlacing switch in a different model, so the handling picks which
// model is read. For x264 the fake interlaced flag counts like the real one, while the HEVC
// encoders share the switch of the filtering model. A handling not named here counts as
// progressive.
bool isInterlacedEncode(const QString &videoHandling, const VidraxModel *x264Model, const VidraxModel *xvidModel,
                        const VidraxModel *cudaH264Model, const VidraxModel *filteringModel)
{
    if (videoHandling == QLatin1String("x264"))
        return boolField(x264Model, "interlaced") || boolField(x264Model, "fakeInterlaced");
    if (videoHandling == QLatin1String("Xvid"))
        return boolField(xvidModel, "xvidInterlaced");
    if (videoHandling == QLatin1String("CUDA H.264"))
        return boolField(cudaH264Model, "interlaced");
    if (videoHandling == QLatin1String("DivX265") || videoHandling == QLatin1String("Kvazaar")
        || videoHandling == QLatin1String("x265"))
        return boolField(filteringModel, "outputInterlaced");
    return false;
}

// "720x576" -> 720, 576; false when the text is not two whole numbers.
bool splitResolution(const QString &text, int &width, int &height)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool widthOk = false;
    bool heightOk = false;
    // The output parameters are written even when one half is no number, so callers may use them
    // only after a true result.
    width = parts.at(0).trimmed().toInt(&widthOk);
    height = parts.at(1).trimmed().toInt(&heightOk);
    return widthOk && heightOk;
}

} // namespace

QString currentSourceOutput(const VidraxModel *mainTabModel)
{
    const QStringList outputs = textField(mainTabModel, "output").split(CommandText::fieldSeparator());
    const int source = intField(mainTabModel, "currentSourceTitle");
    // The title counts from 1 and the list from 0, so title 2 of three outputs reads index 1,
    // while 0 or 4 falls back to index 0. Index 0 exists even for an empty field, because
    // splitting an empty text still yields one empty entry.
    const int index = source >= 1 && source <= outputs.size() ? source - 1 : 0;
    return outputs.at(index).trimmed();
}

QString outputContainerOf(const QString &outputPath)
{
    const QString path = outputPath.trimmed();
    if (path.isEmpty())
        return QStringLiteral("mp4");
    if (isRawOutputFile(path))
        return QStringLiteral("raw");
    if (path.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive))
        return QStringLiteral("mov");
    if (isMp4File(path))
        return QStringLiteral("mp4");
    if (path.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive))
        return QStringLiteral("webm");
    if (isMatroskaFile(path))
        return QStringLiteral("mkv");
    if (path.endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive))
        return QStringLiteral("m2ts");
    if (path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive))
        return QStringLiteral("avi");
    // An unknown extension is therefore judged by the mp4 rules, not let through unchecked. The
    // names returned here are compared literally by the rules below, so a new or renamed container
    // has to be added there too.
    return QStringLiteral("mp4");
}

int mkvmergeVersionNumber(const QString &versionText)
{
    QString text = versionText.trimmed();
    // The digit scan below starts at the first character, so a leading "v" would end it at once
    // and leave nothing to convert.
    if (text.startsWith(QLatin1Char('v')))
        text.remove(0, 1);
    if (!hasVersionNumber(text))
        return 0;
    // The dotted number alone: "74.0.0 ('You Oughta Know') 64-bit" -> "74.0.0".
    int end = 0;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
        ++end;
    bool ok = false;
    const int number = text.left(end).remove(QLatin1Char('.')).toInt(&ok);
    // 0 also covers a digit string too large for an int. As the rules test for a minimum, an
    // unreadable version behaves like a very old mkvmerge.
    return ok ? number : 0;
}

bool mkvmergeHandlesHevc(const QString &versionText)
{
    // The first test keeps text without a version out of the comparison, so an undetected mkvmerge
    // counts as unable to handle HEVC.
    return hasVersionNumber(versionText) && compareVersions(versionText, QStringLiteral("7.0.0")) >= 0;
}

bool isKnownMp4BoxVersion(const QString &mp4BoxVersion)
{
    sendMessage(JOBS, QStringLiteral(" known MP4Box version"), mp4BoxVersion);
    // The major version has to be accepted on its own, since "2.2.1-rev0-g..." yields revision 0
    // and would fail the 4524 limit despite being newer.
    return isGpacOneOrLater(mp4BoxVersion) || mp4BoxRevision(mp4BoxVersion) >= 4524;
}

bool isMp4BoxKvazaarCapable(const QString &mp4BoxVersion)
{
    sendMessage(JOBS, QStringLiteral(" Kvazaar check, known MP4Box version"), mp4BoxVersion);
    return isGpacOneOrLater(mp4BoxVersion) || mp4BoxRevision(mp4BoxVersion) >= 5092;
}

QString checkVp8Vp9Container(const QString &videoHandling, const QString &container, const VidraxModel *vp8Model,
                             int mkvmergeVersion)
{
    if (videoHandling != QLatin1String("VP8/9"))
        return QString();
    // Anything other than "VP8" in the field is treated as VP9, the stricter case.
    const bool vp8 = textField(vp8Model, "codecChoice") == QLatin1String("VP8");
    if (container == QLatin1String("mkv") || container == QLatin1String("raw"))
        return QString();
    // VP8 may go into webm with any mkvmerge, VP9 only from 650 (6.5.0) on. With VP9 and 640 the
    // code falls through to the message that names mkv alone, because offering webm would send the
    // user back to the container just refused.
    if (container == QLatin1String("webm") && (vp8 || mkvmergeVersion >= 650))
        return QString();
    if (vp8)
        return tr("VP8 is only allowed as raw or inside a webm or mkv container!");
    if (container == QLatin1String("webm"))
        return tr("VP9 is only allowed as raw or inside a mkv container!");
    return tr("VP9 is only allowed as raw or inside a mkv or webm container!");
}

QString checkWebmEncoder(const QString &videoHandling, const QString &container)
{
    // mkvmerge's WebM mode takes VP8 and VP9 video only; passed-through
    // streams have their own rule and VP8/9 the one above.
    if (container != QLatin1String("webm") || videoHandling == QLatin1String("VP8/9")
        || videoHandling == QLatin1String("passthrough") || videoHandling == QLatin1String("ignore"))
        return QString();
    return tr("%1 video can't go into a webm file: WebM holds only VP8 and VP9 video, and mkvmerge refuses anything "
              "else.")
               .arg(videoHandling)
           + QStringLiteral("\r\n")
           + tr("End the output name with .mkv to keep %1, or choose \"VP8/9\" under Main → Video handling.")
                 .arg(videoHandling);
}

QString checkHevcMkvtoolnix(const QString &videoHandling, const QString &container, bool mkvmergeHevc)
{
    if ((videoHandling == QLatin1String("Kvazaar") || isHevcEncoder(videoHandling)) && !mkvmergeHevc
        && container == QLatin1String("mkv"))
        return tr("Official MkvToolnix does not support HEVC atm.!") + QStringLiteral("\r\n")
               + tr("You need to use Vusks mkvtoolnix tools!");
    return QString();
}

QString checkMp4BoxAndDivX265(const QString &videoHandling, const QString &mp4BoxVersion, bool mp4BoxMuxes,
                              const VidraxModel *divX265Model)
{
    const bool divX265 = videoHandling == QLatin1String("DivX265");
    // The revision matters only to MP4Box itself; ffmpeg takes HEVC as it is.
    if (mp4BoxMuxes
        && (divX265 || videoHandling == QLatin1String("x265") || videoHandling == QLatin1String("Kvazaar"))
        && !isKnownMp4BoxVersion(mp4BoxVersion))
        return tr("Your Mp4Box version seems to be too old to handle MPEG-4 AVC content!");
    if (!divX265)
        return QString();
    // A missing model gives the rate 0.0, which goes through the same rate test as a real value.
    const double rate = divX265Model ? divX265Model->getDouble(QStringLiteral("videoFramerate")) : 0.0;
    if (isDivX265Rate(rate))
        return QString();
    // Six significant digits keep the message short: 119.88011988 is shown as 119.88, and 15.0 as
    // 15.
    return tr("%1fps is not supported by DivX265!").arg(QString::number(rate, 'g', 6));
}

// Does not look at the container itself; the restriction to mp4 comes from checkMp4Output, which
// calls it last. On that path interlaced DivX265 and Kvazaar have already been refused, so it
// decides for x264, Xvid, CUDA H.264 and x265.
QString checkItunesInterlacing(const QString &videoHandling, const VidraxModel *globalModel,
                               const VidraxModel *x264Model, const VidraxModel *xvidModel,
                               const VidraxModel *cudaH264Model, const VidraxModel *filteringModel)
{
    if (boolField(globalModel, "itunesCompatible")
        && isInterlacedEncode(videoHandling, x264Model, xvidModel, cudaH264Model, filteringModel))
        return tr("iTunes&Co only support progressive output(2)!");
    return QString();
}

QString checkMp4Output(const QString &container, const QString &videoHandling, const VidraxModel *x264Model,
                       const VidraxModel *xvidModel, const VidraxModel *cudaH264Model,
                       const VidraxModel *divX265Model, const QString &mp4BoxVersion, bool mp4BoxMuxes,
                       const VidraxModel *globalModel, const VidraxModel *filteringModel)
{
    if (container != QLatin1String("mp4"))
        return QString();
    // Has to come before the general revision test in checkMp4BoxAndDivX265, so that Kvazaar users
    // are told the higher limit. Revision 4600 passes the general limit of 4524 but is refused
    // here for being below 5092.
    if (mp4BoxMuxes && videoHandling == QLatin1String("Kvazaar") && !isMp4BoxKvazaarCapable(mp4BoxVersion))
        return tr("Mp4Box requires rev5092+ too support muxing Kvazaars output!");
    if (videoHandling == QLatin1String("VP8/9") || videoHandling == QLatin1String("ProRes"))
        return tr("%1 video output is not allowed for .mp4 output!").arg(videoHandling);
    if (videoHandling == QLatin1String("x264") && boolField(x264Model, "cbrHD"))
        return tr("cbr-hd video output is not allowed for .mp4 output!");
    if (boolField(filteringModel, "outputInterlaced")
        && (videoHandling == QLatin1String("DivX265") || videoHandling == QLatin1String("Kvazaar")))
        return tr("%1 does not support interlaced encoding, you need to deinterlace.").arg(videoHandling);
    const QString divX265 = checkMp4BoxAndDivX265(videoHandling, mp4BoxVersion, mp4BoxMuxes, divX265Model);
    if (!divX265.isEmpty())
        return divX265;
    return checkItunesInterlacing(videoHandling, globalModel, x264Model, xvidModel, cudaH264Model, filteringModel);
}

QString checkHevcOutput(const QString &container, const QString &videoHandling, const VidraxModel *filteringModel,
                        const QString &tsMuxeRVersion)
{
    if (!isHevcEncoder(videoHandling))
        return QString();
    // Tested before the container, so a wrong size is refused for raw output as well. 1920x1080
    // passes, as 1080 is 135 times 8; 1920x1038 is refused with a remainder of 6.
    if (intField(filteringModel, "outputWidth") % 8 != 0 || intField(filteringModel, "outputHeight") % 8 != 0)
        return tr("Due to encoder restrictions, output width and height must be mutiples of 8 for hevc encoding.");
    const bool tsMuxeRHevc = versionIsAtLeast255(tsMuxeRVersion);
    if (container == QLatin1String("mp4") || container == QLatin1String("raw") || container == QLatin1String("mkv")
        || (container == QLatin1String("m2ts") && tsMuxeRHevc))
        return QString();
    // The container is refused either way; the tsMuxeR version only decides whether m2ts may be
    // suggested as an alternative.
    if (tsMuxeRHevc)
        return tr("MPEG-4 HEVC contend is only supported as raw output or inside a mkv, m2ts or mp4 container!");
    return tr("MPEG-4 HEVC contend is only supported as raw output or inside a mkv or mp4 container!");
}

QString checkAviOutput(const QString &container, const QString &videoHandling)
{
    // This lists what is allowed, so a newly added encoder is refused for avi until its exact
    // handling name is entered here.
    static const QStringList aviHandlings = {QStringLiteral("passthrough"), QStringLiteral("x264"),
                                             QStringLiteral("CUDA H.264"), QStringLiteral("Xvid")};
    if (container != QLatin1String("avi") || aviHandlings.contains(videoHandling))
        return QString();
    return tr("%1 is not supported as video inside an avi container!").arg(videoHandling) + QStringLiteral("\r\n")
           + tr("If it should be supported send me a message.");
}

QString checkDvdWithEnforcedFfmpeg(const VidraxModel *mainTabModel, const VidraxModel *filteringModel)
{
    const bool enforced = boolField(filteringModel, "enforceFFmpegAsDecoder");
    sendMessage(GUI, QStringLiteral(" enforceFFmpeg"), enforced);
    if (!enforced)
        return QString();
    const bool dvdInput = boolField(mainTabModel, "DVDSupport");
    sendMessage(GUI, QStringLiteral(" dvdInput"), dvdInput);
    if (!dvdInput)
        return QString();
    sendMessage(GUI, QStringLiteral("ffmpegEnForced"), enforced);
    return tr("Enforce ffmpeg is enabled for dvd input! -> create debug output and contact author!");
}

QString checkXvidResolution(const VidraxModel *filteringModel, const VidraxModel *xvidModel)
{
    // Whether Xvid is in use is read from the "codec" field of the filtering model, not from the
    // video handling the other rules receive.
    if (textField(filteringModel, "codec") != QLatin1String("Xvid"))
        return QString();
    int maxWidth = 0;
    int maxHeight = 0;
    // The Xvid area always writes width x height; anything else sets no limit
    // rather than refusing every size.
    if (!splitResolution(textField(xvidModel, "resolutionRestriction"), maxWidth, maxHeight))
        return QString();
    const int width = intField(filteringModel, "outputWidth");
    const int height = intField(filteringModel, "outputHeight");
    // Both limits are inclusive and checked separately, without swapping the sides: under 720x576
    // an output of 720x576 passes, but 576x720 is refused because 720 exceeds the height limit.
    // The message names the limit first, then the output size.
    if (width <= maxWidth && height <= maxHeight)
        return QString();
    return tr("Xvid resolution restriction conflict: %1x%2 vs. %3x%4")
               .arg(maxWidth)
               .arg(maxHeight)
               .arg(width)
               .arg(height)
           + QStringLiteral("\r\n") + tr("You need to lower the output resolution or choose a less restricted profile.");
}

void notifyNoSplitting(const VidraxModel *globalModel, const QString &container)
{
    if (!boolField(globalModel, "splitOutput"))
        return;
    if (container == QLatin1String("avi") || container == QLatin1String("mov") || container == QLatin1String("raw"))
        sendMessage(POPUP, tr("Vidrax does not support output splitting for mov, avi and raw output at the moment, "
                              "so don't wonder that your output will not be split!"));
}

QString checkVideoSettings(const VidraxModel *mainTabModel, const VidraxModel *filteringModel,
                           const StreamNode *videoStream, const VidraxModel *x264Model,
                           const VidraxModel *xvidModel, const VidraxModel *cudaH264Model,
                           const VidraxModel *vp8Model, const VidraxModel *divX265Model,
                           const QString &mp4BoxVersion, int mkvmergeVersion, const VidraxModel *globalModel,
                           AvisynthFileGenerator *avisynthGenerator, bool mkvmergeHevc,
                           const QString &tsMuxeRVersion)
{
    sendMessage(GUI, QStringLiteral("Checking video settings,.."));
    const QString videoHandling = textField(mainTabModel, "videoHandling");
    // Also keeps a null stream away from the rules below that take it as an argument.
    if (videoHandling == QLatin1String("ignore") || !videoStream) {
        sendMessage(GUI, QStringLiteral(" -> nothing to check"));
        return QString();
    }
    // The stream belongs to the current source, so the passthrough rules
    // judge that source's output; the encoder settings hold for every source,
    // so their container rules judge every output.
    const bool mp4BoxMuxes = !mp4MuxedByFFmpeg(textField(globalModel, "MP4Box"));
    const QString container = outputContainerOf(currentSourceOutput(mainTabModel));
    // Starts with the current source's container and adds each further one once, so no rule runs
    // twice for the same container. With outputs a.mkv, b.mp4 and c.mkv and source 2 selected, the
    // list becomes mp4, mkv.
    QStringList containers{container};
    for (const QString &output : textField(mainTabModel, "output").split(CommandText::fieldSeparator())) {
        const QString other = outputContainerOf(output);
        if (!containers.contains(other))
            containers << other;
    }
    QString message = checkPassthrough(videoHandling, container, videoStream, mainTabModel, filteringModel,
                                       x264Model, xvidModel, globalModel, mkvmergeVersion, mkvmergeHevc,
                                       tsMuxeRVersion);
    // All container rules run for one container before the next is looked at, so a refusal for the
    // current source's output is reported ahead of those for other outputs. The isEmpty tests keep
    // the first message from being overwritten.
    for (const QString &each : qAsConst(containers)) {
        if (message.isEmpty())
            message = checkVp8Vp9Container(videoHandling, each, vp8Model, mkvmergeVersion);
        if (message.isEmpty())
            message = checkWebmEncoder(videoHandling, each);
        if (message.isEmpty())
            message = checkHevcMkvtoolnix(videoHandling, each, mkvmergeHevc);
        if (message.isEmpty())
            message = checkMp4Output(each, videoHandling, x264Model, xvidModel, cudaH264Model, divX265Model,
                                     mp4BoxVersion, mp4BoxMuxes, globalModel, filteringModel);
        if (message.isEmpty())
            message = checkHevcOutput(each, videoHandling, filteringModel, tsMuxeRVersion);
        if (message.isEmpty())
            message = checkAviOutput(each, videoHandling);
    }
    if (message.isEmpty())
        message = checkDvdWithEnforcedFfmpeg(mainTabModel, filteringModel);
    // Handed to checkAvisynthScript first and to checkDecoderAndFiltering afterwards, so these two
    // calls have to stay in this order.
    bool scriptEmpty = false;
    if (message.isEmpty())
        message = checkAvisynthScript(filteringModel, videoStream, globalModel, avisynthGenerator, scriptEmpty);
    if (message.isEmpty())
        message = checkXvidResolution(filteringModel, xvidModel);
    if (message.isEmpty())
        message = checkDecoderAndFiltering(filteringModel, videoStream, scriptEmpty);
    // Returning here keeps the splitting popup away from a request that one of the rules above has
    // already refused.
    if (!message.isEmpty())
        return message;
    // One notice per request, whichever outputs cannot be split.
    for (const QString &each : qAsConst(containers)) {
        if (each == QLatin1String("avi") || each == QLatin1String("mov") || each == QLatin1String("raw")) {
            notifyNoSplitting(globalModel, each);
            break;
        }
    }
    // The last rule needs no isEmpty guard, since no message exists at this point; its result is
    // the result of the whole check.
    return checkFramerateRestrictions(filteringModel, x264Model, xvidModel);
}
