/*
 * Puts a frame-dropping option into encoder command lines. encoderSkipsFrames tells from the
 * model's name whether that is possible, and withFramesSkipped rewrites the calls, picking the
 * option by program name. The two lists have to agree: a model accepted by the first whose program
 * the second does not know ends in an ERROR and no calls.
 */
#include "calls/video/EncoderSeek.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"

namespace {

// The option that drops the first frames for the program the call starts
// with; empty for any other program.
QString skipOption(const QString &program, int frames)
{
    const QString count = QString::number(frames);
    if (program == QLatin1String("x264") || program == QLatin1String("x265"))
        return QStringLiteral("--seek ") + count;
    if (program == QLatin1String("vpxenc"))
        return QStringLiteral("--skip=") + count;
    return QString();
}

} // namespace

bool encoderSkipsFrames(const QString &encoderModelName, bool vpxencReadsY4m)
{
    return encoderModelName == QLatin1String("x264Model") || encoderModelName == QLatin1String("x265Model")
        || (encoderModelName == QLatin1String("VP8Model") && vpxencReadsY4m);
}

QStringList withFramesSkipped(const QStringList &encoderCalls, int frames)
{
    // Nothing to drop: the calls go back unchanged, whatever their program.
    if (frames <= 0)
        return encoderCalls;
    QStringList result;
    for (const QString &call : encoderCalls) {
        const QString program = CommandText::splitArguments(call).value(0);
        const QString option = skipOption(program, frames);
        if (option.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("The encoder call cannot drop the %1 frames before the cut: "
                                                       "%2")).arg(QString::number(frames), call));
            return {};
        }
        // With 12 frames, "x264 --crf 18 -" becomes "x264 --seek 12 --crf 18 -".
        const int afterProgram = call.indexOf(program) + program.size();
        result << call.left(afterProgram) + QLatin1Char(' ') + option + call.mid(afterProgram);
    }
    return result;
}
