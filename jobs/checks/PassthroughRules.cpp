/*
 * Decides whether a video stream may be copied unchanged into the chosen container.
 * checkPassthrough lowers the analyser's format name once and runs the AVCHD, HEVC, m2ts and mp4
 * rules, then hands over to checkPassthroughContainer for the remaining containers. The first
 * refusal ends the check. Paths that accept a stream mostly finish with the Blu-ray frame rate
 * rules, which webm skips.
 */
#include "jobs/checks/PassthroughRules.h"

#include "core/helpers/TextHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "jobs/checks/CheckFields.h"
#include "core/tables/Vocabularies.h"
#include "jobs/checks/BluRayRules.h"

#include <QCoreApplication>

using namespace CheckFields;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PassthroughRules", text);
}

// The format is analyser output: it goes into the message as a plain value.
QString withFormat(const QString &form, const QString &format)
{
    return MessageText(form).arg(format).toString();
}

// The comparison is case-sensitive, as in several helpers below, so callers must pass the lowered
// name that checkPassthrough makes.
bool isAvc(const QString &format)
{
    return format == QLatin1String("avc");
}
bool isHevc(const QString &format)
{
    return format == QLatin1String("hevc");
}
bool isMpeg2(const QString &format)
{
    return format == QLatin1String("mpeg-2") || format == QLatin1String("mpeg-2 video");
}
// Wider than isMpeg2 by the plain "mpeg video" name: m2ts accepts that name, mp4 does not.
bool isMpegVideo(const QString &format)
{
    return format == QLatin1String("mpeg video") || isMpeg2(format);
}
bool isVc1(const QString &format)
{
    return format == QLatin1String("vc-1") || format == QLatin1String("vc1");
}
// A part of the name is enough for MPEG-4, so "mpeg-4 visual" matches. MPEG-2 is left out on
// purpose of the callers' rules: mp4 adds it separately, mov does not.
bool isMp4Capable(const QString &format)
{
    return format.contains(QLatin1String("mpeg-4"), Qt::CaseInsensitive) || isAvc(format) || isHevc(format);
}
// Matches by prefix, so longer names that begin with "dv" count as well.
bool isDv(const QString &format)
{
    return format.startsWith(QLatin1String("dv"), Qt::CaseInsensitive);
}
bool isProRes(const QString &format)
{
    return format.compare(QLatin1String("prores"), Qt::CaseInsensitive) == 0;
}

constexpr int mkvmergeWithVp9AndHevc = 650; // 6.5.0

} // namespace

QString checkMp4Passthrough(const QString &format, const VidraxModel *globalModel, const VidraxModel *filteringModel)
{
    if (!isMp4Capable(format) && !isMpeg2(format))
        return withFormat(tr("%1 is not allowed as video inside a mp4 container!"), format);
    // With itunesCompatible on, a null filteringModel is refused like a scan order that is not
    // progressive. A null globalModel skips the rule.
    if (globalModel && globalModel->getBool(QStringLiteral("itunesCompatible"))
        && (!filteringModel || filteringModel->getString(QStringLiteral("scanorder")) != scanTypes.at(0)))
        return tr("iTunes&Co only support progressive output(1)!");
    return QString();
}

// A null stream has an empty codec text, so the format name alone then decides.
bool isM2tsVc1Allowed(const QString &format, const StreamNode *videoStream)
{
    // tsMuxeR takes VC-1 but not its WMV3 (Windows Media 9) form.
    return isVc1(format) && !streamValue(videoStream, "Codec").startsWith(QLatin1String("WMV3"), Qt::CaseInsensitive);
}

// Only HEVC depends on the tsMuxeR version; the other accepted formats pass with any version.
bool isM2tsPassthroughAllowed(const QString &format, const StreamNode *videoStream, const QString &tsMuxeRVersion)
{
    return isAvc(format) || isMpegVideo(format) || (isHevc(format) && versionIsAtLeast255(tsMuxeRVersion))
           || isM2tsVc1Allowed(format, videoStream);
}

// VP8 passes with any mkvmerge, VP9 from 650 on: 649 is refused. Every other format is refused
// whatever the version.
QString checkWebmPassthrough(const QString &format, int mkvmergeVersion)
{
    if (format == QLatin1String("vp8"))
        return QString();
    if (format == QLatin1String("vp9") && mkvmergeVersion >= mkvmergeWithVp9AndHevc)
        return QString();
    return withFormat(tr("%1 is not supported as video inside a webm container!"), format);
}

// An accepted format can still be refused for its frame rate. MPEG-2, which checkMp4Passthrough
// lets through, is refused here.
QString checkMovPassthrough(const QString &format, const VidraxModel *filteringModel, const VidraxModel *x264Model,
                            const VidraxModel *xvidModel)
{
    if (isProRes(format) || isDv(format) || isMp4Capable(format))
        return checkFramerateRestrictions(filteringModel, x264Model, xvidModel);
    return withFormat(tr("%1 is not supported as video inside a mov container atm.!") + QStringLiteral("\r\n")
                          + tr("If it should be supported send me a message."),
                      format);
}

QString checkPassthroughContainer(const QString &format, const QString &container, const StreamNode *videoStream,
                                  const VidraxModel *filteringModel, const VidraxModel *x264Model,
                                  const VidraxModel *xvidModel, int mkvmergeVersion)
{
    // Raw output takes any format and is held to the frame rate rules alone. It must return before
    // the DV and ProRes tests, which would refuse those formats.
    if (container == QLatin1String("raw"))
        return checkFramerateRestrictions(filteringModel, x264Model, xvidModel);
    if (container == QLatin1String("webm"))
        return checkWebmPassthrough(format, mkvmergeVersion);
    // ffmpeg, which then muxes the avi, keeps the frames in sync.
    if (container == QLatin1String("avi")
        && !(streamValue(videoStream, "timecode").isEmpty() && streamValue(videoStream, "Frame times").isEmpty()))
        sendMessage(LOG, tr("avi holds no frame times: each passed-through frame is shown until the next, at a "
                            "constant rate."));
    // This stops DV for the containers still left, such as mkv; in avi it goes on to the frame
    // rate rules.
    if (isDv(format) && container != QLatin1String("mov") && container != QLatin1String("avi"))
        return withFormat(tr("%1 is not supported as video inside a non-mov/avi/raw container!"), format);
    // Has to come before the ProRes test below, because mov is the container that takes ProRes.
    if (container == QLatin1String("mov"))
        return checkMovPassthrough(format, filteringModel, x264Model, xvidModel);
    if (isProRes(format))
        return withFormat(tr("%1 is not supported as video inside a non-mov container!"), format);
    return checkFramerateRestrictions(filteringModel, x264Model, xvidModel);
}

QString checkPassthrough(const QString &videoHandling, const QString &container, const StreamNode *videoStream,
                         const VidraxModel *mainTabModel, const VidraxModel *filteringModel,
                         const VidraxModel *x264Model, const VidraxModel *xvidModel, const VidraxModel *globalModel,
                         int mkvmergeVersion, bool mkvmergeHevc, const QString &tsMuxeRVersion)
{
    // Any other handling passes at once, so none of these rules touch a stream that is not passed
    // through.
    if (videoHandling != QLatin1String("passthrough"))
        return QString();
    // A null stream gives an empty format, which the m2ts, mp4, webm and mov rules refuse by their
    // lists.
    const QString format = streamValue(videoStream, "Format").toLower();
    sendMessage(GUI, QStringLiteral(" checking for video passthrough,..."));
    // Applies only while a disc structure is generated with AVCHD as its target; there AVC is the
    // one format accepted, whatever the container.
    if (!isAvc(format) && mainTabModel && mainTabModel->getBool(QStringLiteral("generateStructure"))
        && mainTabModel->getString(QStringLiteral("targetStructure")) == QLatin1String("AVCHD"))
        return withFormat(tr("%1 is not allowed as video for AVCHD!"), format) + QStringLiteral("\r\n")
               + tr("Check out: %1").arg(QStringLiteral("https://en.wikipedia.org/wiki/AVCHD"));
    // A true mkvmergeHevc waives the version test. Without it, HEVC into mkv needs at least 650.
    if (isHevc(format) && !mkvmergeHevc && container == QLatin1String("mkv")
        && mkvmergeVersion < mkvmergeWithVp9AndHevc)
        return tr("MkvToolnix needs to be 6.5.x+ to support HEVC!");
    if (container == QLatin1String("m2ts") && !isM2tsPassthroughAllowed(format, videoStream, tsMuxeRVersion))
        return withFormat(tr("%1 is not allowed as video inside a m2ts container!"), format);
    if (container == QLatin1String("mp4")) {
        // Only a refusal returns here. An accepted mp4 stream goes on to
        // checkPassthroughContainer, since returning its empty text at once would skip the frame
        // rate rules.
        const QString mp4 = checkMp4Passthrough(format, globalModel, filteringModel);
        if (!mp4.isEmpty())
            return mp4;
    }
    return checkPassthroughContainer(format, container, videoStream, filteringModel, x264Model, xvidModel,
                                     mkvmergeVersion);
}
