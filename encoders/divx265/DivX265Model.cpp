/*
 * Holds the DivX265 settings and mirrors what other models decide about the output. adjustToModel
 * copies a whole group of values, picked by the sender's object name: size and rate from
 * filtering, folders from the global data. doUpdate copies single values by changed field name,
 * whoever sends them.
 */
#include "encoders/divx265/DivX265Model.h"

#include "encoders/EncoderModelFollowing.h"

// The static is built on the first call and shared by every model, so no caller may delete it.
DivX265InternalLogicService *DivX265InternalLogicService::instance()
{
    static DivX265InternalLogicService service;
    return &service;
}

DivX265Model::DivX265Model(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("DivX265Model"));
    registerService(DivX265InternalLogicService::instance());
    // One text serves as default and as sole choice, so the two cannot differ.
    const QString averageBitrate = tr("average bitrate (1-pass)");
    addListField(QStringLiteral("encodingTyp"), averageBitrate, {averageBitrate}, true);
    addRangeField(QStringLiteral("bitrate"), 1500, 16, 245760, 1, true);
    addRangeField(QStringLiteral("gopSize"), 5, 1, 5, 1, true);
    addBoolField(QStringLiteral("fixedGop"), false, true);
    addBoolField(QStringLiteral("wavefront"), true, true);
    // The default has to be a text that aqPresets returns, because the command line looks the
    // stored value up in that list.
    addListField(QStringLiteral("aq"), tr("balanced"), aqPresets(), true);
    addStringField(QStringLiteral("videoFramerate"), QStringLiteral("25"), true);
    addStringField(QStringLiteral("videoWidth"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoHeight"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("main_output"), QString(), true);
    addStringField(QStringLiteral("main_defaultOutput"), QString(), true);
    addBoolField(QStringLiteral("shortenDivX265CL"), true, true);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420")}, true);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
}

DivX265Model::~DivX265Model()
{
    clear();
}

// The position decides the number in the call, so reordering or inserting a preset changes what
// existing settings mean. The texts are translated on each call, so a stored preset is found only
// under the language it was stored in.
QStringList DivX265Model::aqPresets()
{
    return {tr("speed"), tr("balanced"), tr("higher quality"), tr("highest quality")};
}

void DivX265Model::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    if (other->objectName() == QLatin1String("FilteringModel"))
        adoptFilteringOutput(other);
    else if (other->objectName() == QLatin1String("GlobalDataModel"))
        updateOutputPaths(other);
}

void DivX265Model::adoptFilteringOutput(const VidraxModel *filtering)
{
    setValue(QStringLiteral("videoWidth"), filtering->getInt(QStringLiteral("outputWidth")));
    setValue(QStringLiteral("videoHeight"), filtering->getInt(QStringLiteral("outputHeight")));
    setValue(QStringLiteral("videoFramerate"), filtering->getDouble(QStringLiteral("outputFramerate")));
}

void DivX265Model::updateOutputPaths(const VidraxModel *global)
{
    copyOutputPaths(*this, *global);
}

// Each branch writes a field of its own, so the undefined order of the set does not matter; other
// names are ignored.
void DivX265Model::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    for (const QString &name : changes) {
        if (name == QLatin1String("outputWidth"))
            setValue(QStringLiteral("videoWidth"), model->getInt(name));
        else if (name == QLatin1String("outputHeight"))
            setValue(QStringLiteral("videoHeight"), model->getInt(name));
        else if (name == QLatin1String("outputFramerate"))
            setValue(QStringLiteral("videoFramerate"), model->getDouble(name));
        else if (name == QLatin1String("outputDir"))
            setValue(QStringLiteral("main_output"), model->getString(name));
        else if (name == QLatin1String("defaultOutputPath"))
            setValue(QStringLiteral("main_defaultOutput"), model->getString(name));
    }
}
