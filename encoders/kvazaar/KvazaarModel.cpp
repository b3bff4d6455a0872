/*
 * Declares the Kvazaar settings with their defaults, ranges and choices, and copies size, frame
 * count, colour facts and aspect ratio from another model into them. The constructor registers the
 * logic service and fills the model through initFields, which takes its choices from the static
 * list functions. Later data arrives in two ways: adjustToModel fetches three numbers at once,
 * while doUpdate fetches just the fields named in a change set. Both write through setValue under
 * this model's own field names.
 */
#include "encoders/kvazaar/KvazaarModel.h"

#include "encoders/kvazaar/KvazaarLogicService.h"

KvazaarModel::KvazaarModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("KvazaarModel"));
    // The service is a function-local static shared between models, so nothing may delete it.
    registerService(KvazaarLogicService::instance());
    initFields();
}

KvazaarModel::~KvazaarModel()
{
    clear();
}

QStringList KvazaarModel::overscanValues()
{
    // The choices pass through tr(), and so do the defaults in initFields, which keeps a default
    // equal to its list entry under a translation.
    return {tr("undef"), tr("show"), tr("crop")};
}

QStringList KvazaarModel::videoFormatValues()
{
    return {tr("undef"), tr("component"), tr("pal"), tr("ntsc"), tr("secam"), tr("mac")};
}

QStringList KvazaarModel::rangeValues()
{
    // Has no "undef" entry, unlike the other VUI lists, so the fields using it start at "tv".
    return {tr("tv"), tr("pc")};
}

QStringList KvazaarModel::colorPrimesValues()
{
    return {tr("undef"), tr("bt709"), tr("bt470m"), tr("bt470bg"), tr("smpte170m"), tr("smpte240m"), tr("film")};
}

QStringList KvazaarModel::transferValues()
{
    return {tr("undef"),  tr("bt709"),  tr("bt470m"),    tr("bt470bg"),  tr("linear"),
            tr("log100"), tr("log316"), tr("smpte170m"), tr("smpte240m")};
}

QStringList KvazaarModel::colorMatrixValues()
{
    return {tr("undef"), tr("bt709"), tr("fcc"), tr("bt470bg"), tr("smpte170m"), tr("smpte240m"), tr("GBR"),
            tr("YCgCo")};
}

void KvazaarModel::initFields()
{
    // Width and height are text fields, although adjustToModel and doUpdate write integers into
    // them.
    addStringField(QStringLiteral("videoWidth"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoHeight"), QStringLiteral("48"), true);
    addRangeField(QStringLiteral("videoFramecount"), 0, 0, 20736000, 1, true);
    // The numbers are default, minimum, maximum and step: the quantizer starts at 32 and moves by
    // 1 within 0 to 51.
    addRangeField(QStringLiteral("quantizer"), 32, 0, 51, 1, true);
    addRangeField(QStringLiteral("interPeriode"), 0, 0, 5000, 1, true);
    addBoolField(QStringLiteral("useDeblocking"), true, true);
    // beta, tc and useSao start enabled, in agreement with useDeblocking starting on.
    addRangeField(QStringLiteral("beta"), 0, -6, 6, 1, true);
    addRangeField(QStringLiteral("tc"), 0, -6, 6, 1, true);
    addBoolField(QStringLiteral("useSao"), true, true);
    addBoolField(QStringLiteral("videoUsabilityInformation"), true, true);
    addBoolField(QStringLiteral("vuiOverscan"), false, true);
    // Starts disabled because its switch vuiOverscan starts off; the logic service enables it once
    // the switch is turned on.
    addListField(QStringLiteral("vuiOverscanValue"), tr("undef"), overscanValues(), false);
    addBoolField(QStringLiteral("vuiVideoFormat"), false, true);
    addListField(QStringLiteral("vuiVideoFormatValue"), tr("undef"), videoFormatValues(), false);
    addBoolField(QStringLiteral("vuiRange"), false, true);
    addListField(QStringLiteral("vuiRangeValue"), tr("tv"), rangeValues(), false);
    addBoolField(QStringLiteral("vuiColorPrimes"), false, true);
    addListField(QStringLiteral("vuiColorPrimesValue"), tr("undef"), colorPrimesValues(), false);
    addBoolField(QStringLiteral("vuiTransfer"), false, true);
    addListField(QStringLiteral("vuiTransferValue"), tr("undef"), transferValues(), false);
    addBoolField(QStringLiteral("vuiColorMatrix"), true, true);
    addListField(QStringLiteral("vuiColorMatrixValue"), tr("undef"), colorMatrixValues(), false);
    addBoolField(QStringLiteral("vuiChromaLocation"), false, true);
    addRangeField(QStringLiteral("vuiChromaLocationValue"), 0, 0, 5, 1, false);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420")}, true);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
    addBoolField(QStringLiteral("adjustVUIColorMatrixToInput"), true, true);
    addBoolField(QStringLiteral("adjustVUIColorTransferToInput"), true, true);
    addBoolField(QStringLiteral("adjustVUIColorPrimesToInput"), true, true);
    // Takes the sender's outputColorMatrix, whereas source_inputColorMatrix takes the sender's
    // inputColorMatrix. The two names are easily confused; these text fields stay empty until
    // doUpdate fills them.
    addStringField(QStringLiteral("inputColorMatrix"), QString(), true);
    addStringField(QStringLiteral("source_inputColorMatrix"), QString(), true);
    addStringField(QStringLiteral("source_inputColorPrimes"), QString(), true);
    addStringField(QStringLiteral("source_inputColorTransfer"), QString(), true);
    addBoolField(QStringLiteral("useAUD"), false, true);
    addBoolField(QStringLiteral("setInputRange"), false, true);
    addListField(QStringLiteral("inputrange"), tr("tv"), rangeValues(), false);
    addStringField(QStringLiteral("pixelAspectRatio"), QStringLiteral("1:1"), true);
    addStringField(QStringLiteral("outputParTyp"), tr("manual"), true);
    addRangeField(QStringLiteral("maxReferences"), 3, 1, 15, 1, true);
    addStringField(QStringLiteral("customQuantizerMatrix"), QString(), true);
    addBoolField(QStringLiteral("minimizeCommandLine"), true, true);
}

void KvazaarModel::adjustToModel(const VidraxModel *other)
{
    // The sender is recognised by its object name alone, so renaming that object would silently
    // end this copy.
    if (!other || other->objectName() != QLatin1String("FilteringModel"))
        return;
    // Only the three numbers are taken here; colour facts and aspect ratio come in through
    // doUpdate.
    setValue(QStringLiteral("videoWidth"), other->getInt(QStringLiteral("outputWidth")));
    setValue(QStringLiteral("videoHeight"), other->getInt(QStringLiteral("outputHeight")));
    setValue(QStringLiteral("videoFramecount"), other->getInt(QStringLiteral("outputFramecount")));
}

void KvazaarModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // Sender field -> own field; the first three are numbers, the rest texts.
    static const char *const follows[][2] = {
        {"outputWidth", "videoWidth"},
        {"outputHeight", "videoHeight"},
        {"outputFramecount", "videoFramecount"},
        {"outputColorMatrix", "inputColorMatrix"},
        {"inputColorMatrix", "source_inputColorMatrix"},
        {"inputColorPrimes", "source_inputColorPrimes"},
        {"inputColorTransfer", "source_inputColorTransfer"},
        {"outputPar", "pixelAspectRatio"},
        {"forceOutputParValue", "outputParTyp"},
    };
    // A set has no order, so no pair may rely on another being copied first. Example: a change set
    // holding outputWidth, with the sender at 1920, matches row 0 and sets videoWidth to 1920.
    // Names without a row are ignored.
    for (const QString &name : changes) {
        for (int row = 0; row < int(sizeof follows / sizeof follows[0]); ++row) {
            if (name != QLatin1String(follows[row][0]))
                continue;
            const QString own = QString::fromLatin1(follows[row][1]);
            // The row number picks the getter, so a new numeric pair belongs among the leading
            // rows, with this limit raised to match.
            if (row < 3)
                setValue(own, model->getInt(name));
            else
                setValue(own, model->getString(name));
            // Each sender name occurs once in the table, so the search can stop at its first
            // match.
            break;
        }
    }
}
