#include "calls/extraction/VideoExtractionCalls.h"

#include "core/messaging/Messaging.h"

QStringList generateVideoExtractionCall(VideoCallContext &, bool, bool, const QString &)
{
    sendMessage(ERROR, QStringLiteral("Video extraction is not available yet."));
    return {};
}
