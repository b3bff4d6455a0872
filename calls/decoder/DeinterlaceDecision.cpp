/*
 * Decides whether the decoder has to deinterlace, and on the way whether the job reads through an
 * AviSynth script. The script comes first because a deinterlacer inside it rules out a second one
 * in the decoder. After that the filtering settings are tested, and the first one that speaks
 * against deinterlacing ends the decision.
 */
#include "calls/decoder/DeinterlaceDecision.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "calls/records/VideoCallContext.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

namespace {

// A missing stream gives empty texts, so the generator can still be asked.
QString streamValue(const StreamNode *stream, const char *name)
{
    return stream ? stream->getValue(QLatin1String(name)) : QString();
}

} // namespace

bool checkDeinterlaceWithDecoder(const VideoCallContext &context, bool &usesAvisynth)
{
    sendMessage(JOBS, QStringLiteral(" check deinterlace with decoder,..."));
    const VidraxModel *filtering = context.filteringModel;
    const QString deinterlacer = filtering ? filtering->getString(QStringLiteral("deinterlacer")) : QString();
    sendMessage(JOBS, QStringLiteral("  deinterlacer"), deinterlacer);
    // Cleared first, so whatever the caller passed in has no effect, and no generator means no
    // script.
    usesAvisynth = false;
    AvisynthFileGenerator *generator = context.avisynthGenerator;
    if (generator) {
        const StreamNode *stream = context.videoStream;
        const QString script = generator->generateScript(
            context.miscElement.defaultTempPath, streamValue(stream, "Frame rate mode"), streamValue(stream, "Format"),
            streamValue(stream, "interlacedAnalyseResult"), streamValue(stream, "Color"),
            stream ? stream->id() : QString(), streamValue(stream, "Profile"), false, false, false, false,
            streamValue(stream, "timecode"), QString(), streamValue(stream, "Codec"), 1, QString(), false);
        // Only whether the script is empty matters here; its text is not kept.
        usesAvisynth = !script.isEmpty();
    }
    sendMessage(JOBS, QStringLiteral("   using avisynth"), usesAvisynth);
    // usesAvisynth is true only with a generator, so the pointer can be followed here.
    if (usesAvisynth && generator->deinterlaceNeeded()) {
        sendMessage(JOBS, QStringLiteral("  -> no deinterlacing with decoder, avisynth based deinterlacer used."));
        return false;
    }
    if (!filtering || deinterlacer == QObject::tr("none")) {
        sendMessage(JOBS, QStringLiteral("  -> no deinterlacing with decoder, no deinterlacer used"));
        return false;
    }
    if (filtering->getBool(QStringLiteral("outputInterlaced"))) {
        sendMessage(JOBS, QStringLiteral("  -> no deinterlacing with decoder, output is interlaced"));
        return false;
    }
    // Forcing overrides the progressive scan order: progressive input with deinterlace set returns
    // true, with autoDeinterlace alone it returns false.
    const bool forced = filtering->getBool(QStringLiteral("deinterlace"));
    if (filtering->getString(QStringLiteral("scanorder")) == QObject::tr("progressive") && !forced) {
        sendMessage(JOBS, QStringLiteral("  -> no deinterlacing with decoder, progressive input"));
        return false;
    }
    if (filtering->getBool(QStringLiteral("autoDeinterlace")) || forced) {
        sendMessage(JOBS, QStringLiteral("  -> deinterlacing with decoder"));
        return true;
    }
    sendMessage(JOBS, QStringLiteral("  -> no deinterlacing with decoder, auto&force deinterlacing are deactivated"));
    return false;
}
