#include "encoders/OtherEncoderCommandLines.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

namespace {

// The encoders whose settings areas are not here yet make no call, so a job
// for them fails cleanly instead of running a guessed command.
QStringList noCallsYet(const VidraxModel *model, const char *generator)
{
    sendMessage(JOBS, QString::fromLatin1(generator) + QStringLiteral(": no calls for"),
                model ? model->objectName() : QString());
    return {};
}

} // namespace

QStringList generateX265CommandLine(const VidraxModel *model, const QString &, const QString &, bool)
{
    return noCallsYet(model, "generateX265CommandLine");
}

QStringList generateKvazaarCommandLine(const VidraxModel *model, const QString &, const QString &, bool)
{
    return noCallsYet(model, "generateKvazaarCommandLine");
}

QStringList generateDivX265CommandLine(const VidraxModel *model, const QString &, const QString &, bool)
{
    return noCallsYet(model, "generateDivX265CommandLine");
}

QStringList generateCudaH264CommandLine(const VidraxModel *model, const QString &, const QString &, bool)
{
    return noCallsYet(model, "generateCudaH264CommandLine");
}
