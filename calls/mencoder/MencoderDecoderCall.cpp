#include "calls/mencoder/MencoderDecoderCall.h"

#include "calls/records/VideoCallContext.h"

QString generateMencoderVideoDecoderCall(VideoCallContext &context, bool cutting, const QString &encoderName,
                                         const QString &outputColorSpace, bool usesAvisynth,
                                         bool deinterlaceWithDecoder)
{
    Q_UNUSED(context)
    Q_UNUSED(cutting)
    Q_UNUSED(encoderName)
    Q_UNUSED(outputColorSpace)
    Q_UNUSED(usesAvisynth)
    Q_UNUSED(deinterlaceWithDecoder)
    return QString();
}
