/*
 * Keeps dependent audio fields of the model in step when one of them changes: a handler takes the
 * new value and enables, disables or rewrites the fields that hang on it. The state is in the
 * model passed in, so a rule that depends on two fields reads the second one back from there.
 */
#include "audio/AudioInternalLogicService.h"

#include "audio/AudioRulesAccess.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

using namespace AudioRulesAccess;

// The two OpenCL choices need both useFlacCL and their own switch, so the pair is tested here and
// again in the two handlers below. The bit depth returns to the first table entry on switching off
// as well as on, and its field is enabled only while FlacCL is off.
void AudioInternalLogicService::useFlacCLChanged(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("flacclCpuThreads"), value);
    setEnabled(model, QStringLiteral("setFlacCLType"), value);
    setEnabled(model, QStringLiteral("flacclOpenCLType"), value && flag(model, "setFlacCLType"));
    setEnabled(model, QStringLiteral("setFlacCLPlatform"), value);
    setEnabled(model, QStringLiteral("flacclOpenCLPlatform"), value && flag(model, "setFlacCLPlatform"));
    setValue(model, QStringLiteral("flacBitsPerSample"), flacBitDepths.first());
    setEnabled(model, QStringLiteral("flacBitsPerSample"), !value);
}

void AudioInternalLogicService::setFlacCLTypeChanged(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("flacclOpenCLType"), value && flag(model, "useFlacCL"));
}

void AudioInternalLogicService::setFlacCLPlatformChanged(VidraxModel *model, bool value)
{
    setEnabled(model, QStringLiteral("flacclOpenCLPlatform"), value && flag(model, "useFlacCL"));
}

void AudioInternalLogicService::audioEncodingChanged(VidraxModel *model, bool value)
{
    // Encoding and filtering exclude each other, so one gets the opposite of the other. The pair
    // settles at once: the handler for the other field would write back the value this one already
    // has.
    setValue(model, QStringLiteral("audioFiltering"), !value);
    adjustEncFilterStack(model);
}

void AudioInternalLogicService::audioFilteringChanged(VidraxModel *model, bool value)
{
    // Must come before the stack update, which reads audioEncoding back from the model.
    setValue(model, QStringLiteral("audioEncoding"), !value);
    adjustEncFilterStack(model);
}

void AudioInternalLogicService::adjustEncFilterStack(VidraxModel *model)
{
    setValue(model, QStringLiteral("audioEncFilterStack"), flag(model, "audioEncoding") ? 0 : 1);
}

void AudioInternalLogicService::reencodeAudioChanged(VidraxModel *model, bool value)
{
    sendMessage(AUDIO, QStringLiteral("reencodeAudioChanged"), value);
    setEnabled(model, QStringLiteral("audioEncoding"), value);
    setEnabled(model, QStringLiteral("audioFiltering"), value);
    setEnabled(model, QStringLiteral("reencodeGroup"), value);
    adjustAudioTargetBitrate(model);
}

void AudioInternalLogicService::manualAudioGainChanged(VidraxModel *model, bool value)
{
    // Both kinds of gain may be off together but not on together, so only switching on touches the
    // other field.
    if (value)
        setValue(model, QStringLiteral("autoAudioGain"), false);
    setEnabled(model, QStringLiteral("audioGain"), value);
}

void AudioInternalLogicService::autoAudioGainChanged(VidraxModel *model, bool value)
{
    if (value)
        setValue(model, QStringLiteral("manualAudioGain"), false);
}

void AudioInternalLogicService::audioInputChanged(VidraxModel *model, const QString &path)
{
    const bool needsFFmpeg = isFlvFile(path)
        || path.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive) || isRawAudioFile(path);
    setValue(model, QStringLiteral("needsFFmpeg"), needsFFmpeg);
    adjustAudioTargetBitrate(model);
}

void AudioInternalLogicService::multiInputChanged(VidraxModel *model, const QString &inputs)
{
    const bool several = inputs.contains(QLatin1String(" :*: "));
    setEnabled(model, QStringLiteral("audioInput"), !several);
    setEnabled(model, QStringLiteral("currentSource"), several);
}
