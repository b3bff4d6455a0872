/*
 * Gathers the settings of the other models under prefixed field names, where the shared
 * calculation service finds them. registerFields creates the fields; adjustToModel then copies a
 * model's values in full, while doUpdate copies just the fields that a change names. Senders are
 * told apart by object name, except that doUpdate knows the two queues by their field names.
 * Encoder values pass through mirrorEncoderField, which builds the target name. The results lie in
 * the same model, from where watchModelBothWays can carry them to the encoders.
 */
#include "calls/calculator/CalculatorModel.h"

#include "calls/calculator/CalculationService.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

#include <QHash>

namespace {

constexpr int maxFrames = 20736000;
// Shared by calculatedFilesize and the encoders' target sizes, so a size that fits one range fits
// the other.
constexpr double maxMegabytes = 419430400.0;

// The encoder models the calculator serves, by object name.
QString encoderPrefix(const VidraxModel *model)
{
    // Built once, on first use. An object name outside the table gives an empty string, which
    // callers take as "no encoder of the calculator", so a new encoder needs an entry here as well
    // as its fields in registerFields.
    static const QHash<QString, QString> prefixes = {{QStringLiteral("x264Model"), QStringLiteral("x264")},
                                                     {QStringLiteral("xvidModel"), QStringLiteral("xvid")},
                                                     {QStringLiteral("VP8Model"), QStringLiteral("vp8")},
                                                     {QStringLiteral("cudaH264Model"), QStringLiteral("cuda")},
                                                     {QStringLiteral("x265Model"), QStringLiteral("x265")}};
    return prefixes.value(model->objectName());
}

bool isName(const VidraxModel *model, const char *name)
{
    return model->objectName() == QLatin1String(name);
}

} // namespace

// The fields are created before the service is attached, since the service reads and writes them
// by name.
CalculatorModel::CalculatorModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("CalculatorModel"));
    registerFields();
    registerService(CalculationService::instance());
    addExcludedFields({QStringLiteral("filter_frameCount"), QStringLiteral("filter_frameRate"),
                       QStringLiteral("inputVideoFramecount"), QStringLiteral("audio_queue"),
                       QStringLiteral("subtitle_queue"), QStringLiteral("main_currentContainer"),
                       QStringLiteral("main_videoHandling"), QStringLiteral("main_audioHandling")});
}

QStringList CalculatorModel::containerChoices()
{
    // "mov" too: the main tab offers it, and a choice the mirror can't hold
    // would leave the calculator on the previous container's overhead.
    return {tr("mp4"), tr("mkv"), tr("webm"), tr("m2ts"), tr("avi"), tr("raw"), tr("mov")};
}

// Encoder field names are put together as prefix, underscore and the encoder's own field name,
// such as x264_bitrate, and mirrorEncoderField builds them the same way. The exception is x265,
// whose bframes lands in x265_maxBFrames.
void CalculatorModel::registerFields()
{
    addRangeField(QStringLiteral("filter_frameCount"), 0, 0, maxFrames, 1);
    addDoubleRangeField(QStringLiteral("filter_frameRate"), 25.0, 1.0, 120.0, 0.1);
    addRangeField(QStringLiteral("inputVideoFramecount"), 0, 0, maxFrames, 1);
    addDoubleRangeField(QStringLiteral("inputVideoFramerate"), 25.0, 1.0, 120.0, 0.1);
    addStringField(QStringLiteral("audio_queue"), QString());
    addStringField(QStringLiteral("subtitle_queue"), QString());
    const QStringList containers = containerChoices();
    addListField(QStringLiteral("main_currentContainer"), containers.first(), containers);
    const QStringList videoHandlings = {QStringLiteral("x264"),    QStringLiteral("Xvid"),
                                        QStringLiteral("VP8/9"),   QStringLiteral("x265"),
                                        QStringLiteral("ProRes"),  QStringLiteral("CUDA H.264"),
                                        QStringLiteral("DivX265"), QStringLiteral("Kvazaar"),
                                        tr("passthrough"),         tr("ignore")};
    addListField(QStringLiteral("main_videoHandling"), videoHandlings.first(), videoHandlings);
    const QStringList audioHandlings = {tr("ignore"), tr("custom"), tr("auto add (first)"), tr("auto add (all)"),
                                        tr("passthrough all")};
    addListField(QStringLiteral("main_audioHandling"), audioHandlings.first(), audioHandlings);
    addRangeField(QStringLiteral("calculatedBitrate"), 0, 0, maxFrames, 1);
    addDoubleRangeField(QStringLiteral("calculatedFilesize"), 700.0, 0.2, maxMegabytes, 0.1);
    addStringField(QStringLiteral("multiSource"), QString());
    // Zero is in the range because both copy paths clamp a negative source title, so -1 is stored
    // as 0.
    addRangeField(QStringLiteral("currentInput"), 1, 0, 65554, 1);

    auto addEncoderSizeFields = [this](const QString &prefix) {
        addListField(prefix + QLatin1String("_targetSizeMode"), targetSizeNames.first(), targetSizeNames);
    };
    auto addRateFields = [this](const QString &prefix, const QStringList &modes) {
        addListField(prefix + QLatin1String("_encodingTyp"), modes.first(), modes);
        addRangeField(prefix + QLatin1String("_bitrate"), 1500, 16, 245760, 1);
        addDoubleRangeField(prefix + QLatin1String("_targetSize"), 700.0, 0.2, maxMegabytes, 0.1);
    };
    // Called for x264, xvid and x265 only. The hasField test in mirrorEncoderField relies on vp8
    // and cuda having no such field.
    auto addBFrames = [this](const QString &prefix) {
        addRangeField(prefix + QLatin1String("_maxBFrames"), 0, 0, 16, 1);
    };
    auto addPreferBitrate = [this](const QString &prefix) {
        addBoolField(prefix + QLatin1String("_preferBitrate"), true);
    };
    for (const QString &prefix : {QStringLiteral("x264"), QStringLiteral("xvid")}) {
        addEncoderSizeFields(prefix);
        addBFrames(prefix);
        addPreferBitrate(prefix);
        addRateFields(prefix, prefix == QLatin1String("x264") ? x264RateControlModes : xvidRateControlModes);
    }
    for (const QString &prefix : {QStringLiteral("vp8"), QStringLiteral("cuda")}) {
        addEncoderSizeFields(prefix);
        addRateFields(prefix, prefix == QLatin1String("vp8") ? vp8RateControlModes : cudaRateControlModes);
        addPreferBitrate(prefix);
    }
    addEncoderSizeFields(QStringLiteral("x265"));
    addBFrames(QStringLiteral("x265"));
    addPreferBitrate(QStringLiteral("x265"));
    addRateFields(QStringLiteral("x265"), x265RateControlModes);
}

// Qt matches the signature texts at run time, so they have to change together with the signal and
// slot declarations. Connecting copies no values: what the model already holds comes in through
// adjustToModel.
void CalculatorModel::watchModel(const VidraxModel *model)
{
    checkedConnect(model, SIGNAL(changed(const VidraxModel *, QSet<QString>)), this,
                   SLOT(update(const VidraxModel *, QSet<QString>)));
}

// The model must be non-const because it is a receiver too. The signal carries the sender and the
// names of changed fields, not their values.
void CalculatorModel::watchModelBothWays(VidraxModel *model)
{
    checkedConnect(this, SIGNAL(changed(const VidraxModel *, QSet<QString>)), model,
                   SLOT(update(const VidraxModel *, QSet<QString>)));
    watchModel(model);
}

// The version goes into the program-wide service and not into a field, so storing it starts no
// recalculation; it counts from the next one on.
void CalculatorModel::setTsMuxeRVersion(const QString &version)
{
    sendMessage(TOOLS, QStringLiteral("  tsMuxeR version in calculator"), version);
    CalculationService::instance()->setTsMuxeRVersion(version);
}

// Expects the field name as the encoder model uses it. Each branch reads with the getter that fits
// the type given in registerFields, and a name without a branch writes nothing.
void CalculatorModel::mirrorEncoderField(const VidraxModel *model, const QString &field)
{
    const QString prefix = encoderPrefix(model);
    if (prefix.isEmpty())
        return;
    if (field == QLatin1String("maxBFrames") || field == QLatin1String("bframes")) {
        // x264 and Xvid call it maxBFrames, x265 bframes; VP8/VP9 and CUDA
        // H.264 have no such field here, and one encoder's B-frames never
        // land in another's.
        const bool own = (field == QLatin1String("bframes")) == (prefix == QLatin1String("x265"));
        // maxBFrames from x264 compares false with false, counts as its own and is stored; from
        // x265 it compares false with true and is dropped. From cuda it counts as its own as well,
        // and only hasField stops the write to a field that doesn't exist.
        if (own && hasField(prefix + QLatin1String("_maxBFrames")))
            setValue(prefix + QLatin1String("_maxBFrames"), model->getInt(field));
        return;
    }
    const QString target = prefix + QLatin1Char('_') + field;
    if (field == QLatin1String("bitrate"))
        setValue(target, model->getInt(field));
    else if (field == QLatin1String("encodingTyp") || field == QLatin1String("targetSizeMode"))
        setValue(target, model->getString(field));
    else if (field == QLatin1String("targetSize"))
        setValue(target, model->getDouble(field));
    else if (field == QLatin1String("preferBitrate"))
        setValue(target, model->getBool(field));
}

// Takes over a model's whole current state. Each setValue can set off a recalculation, so the
// results may rest on a mix of old and new settings until the last field is written. A null or
// unknown model changes nothing.
void CalculatorModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    if (isName(other, "AudioModel")) {
        setValue(QStringLiteral("audio_queue"), other->getString(QStringLiteral("audioQueue")));
    } else if (isName(other, "MainTabModel")) {
        setValue(QStringLiteral("main_videoHandling"), other->getString(QStringLiteral("videoHandling")));
        setValue(QStringLiteral("main_audioHandling"), other->getString(QStringLiteral("audioHandling")));
        setValue(QStringLiteral("main_currentContainer"), other->getString(QStringLiteral("currentContainer")));
        setValue(QStringLiteral("multiSource"), other->getString(QStringLiteral("input")));
        setValue(QStringLiteral("currentInput"), qMax(0, other->getInt(QStringLiteral("currentSourceTitle"))));
    } else if (isName(other, "FilteringModel")) {
        setValue(QStringLiteral("filter_frameCount"), other->getInt(QStringLiteral("outputFramecount")));
        setValue(QStringLiteral("filter_frameRate"), other->getDouble(QStringLiteral("outputFramerate")));
    } else if (isName(other, "SubtitleModel")) {
        setValue(QStringLiteral("subtitle_queue"), other->getString(QStringLiteral("subtitleQueue")));
    } else if (!encoderPrefix(other).isEmpty()) {
        // The CUDA H.264 model is taken over like the others; it has no
        // B-frames field.
        for (const char *field : {"bitrate", "encodingTyp", "targetSizeMode"})
            mirrorEncoderField(other, QLatin1String(field));
        if (isName(other, "x264Model") || isName(other, "xvidModel"))
            mirrorEncoderField(other, QStringLiteral("maxBFrames"));
        else if (isName(other, "x265Model"))
            mirrorEncoderField(other, QStringLiteral("bframes"));
        mirrorEncoderField(other, QStringLiteral("targetSize"));
        mirrorEncoderField(other, QStringLiteral("preferBitrate"));
    }
}

// The values are read from the sender at this moment, so the newest one wins. A QSet has no
// defined order, so no branch may count on another field having been copied before it.
void CalculatorModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    if (isName(model, "MainTabModel")) {
        for (const QString &field : changes) {
            if (field == QLatin1String("videoHandling") || field == QLatin1String("audioHandling")
                || field == QLatin1String("currentContainer"))
                setValue(QLatin1String("main_") + field, model->getString(field));
            else if (field == QLatin1String("input"))
                setValue(QStringLiteral("multiSource"), model->getString(field));
            else if (field == QLatin1String("currentSourceTitle"))
                setValue(QStringLiteral("currentInput"), qMax(0, model->getInt(field)));
        }
        // Leaving here keeps main tab fields away from the loop at the end, which accepts
        // audioQueue and subtitleQueue from whichever model reports them.
        return;
    }
    if (isName(model, "FilteringModel")) {
        for (const QString &field : changes) {
            if (field == QLatin1String("outputFramecount"))
                setValue(QStringLiteral("filter_frameCount"), model->getInt(field));
            else if (field == QLatin1String("outputFramerate"))
                setValue(QStringLiteral("filter_frameRate"), model->getDouble(field));
        }
        return;
    }
    // These names are candidates only: mirrorEncoderField still checks the sender, so a bitrate
    // reported by AudioModel is dropped because its prefix is empty.
    static const QSet<QString> encoderFields = {
        QStringLiteral("bitrate"),       QStringLiteral("encodingTyp"), QStringLiteral("targetSizeMode"),
        QStringLiteral("targetSize"),    QStringLiteral("preferBitrate"), QStringLiteral("maxBFrames"),
        QStringLiteral("bframes")};
    for (const QString &field : changes) {
        if (field == QLatin1String("audioQueue"))
            setValue(QStringLiteral("audio_queue"), model->getString(field));
        else if (field == QLatin1String("subtitleQueue"))
            setValue(QStringLiteral("subtitle_queue"), model->getString(field));
        else if (encoderFields.contains(field))
            mirrorEncoderField(model, field);
    }
}
