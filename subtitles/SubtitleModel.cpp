/*
 * Holds the subtitle settings as named fields and keeps some of them in step with two other
 * models. The constructor creates the fields and then attaches the logic service, after which
 * value changes run its rules. adjustToModel copies the related settings of a whole followed
 * model, whereas doUpdate copies just the fields reported as changed. Both translate the other
 * model's field names into the ones used here, so a mapping changed in one has to be changed in
 * the other.
 */
#include "subtitles/SubtitleModel.h"

#include "subtitles/SubtitleLogicService.h"

#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"

namespace {

// A followed model that lacks a field reads as not set.
bool boolOf(const VidraxModel *model, const QString &name)
{
    // The field test comes first and short-circuits, so getBool is not called for a missing field.
    return model->hasField(name) && model->getBool(name);
}

// A missing field reads as an empty text, which clears the target field when copied.
QString textOf(const VidraxModel *model, const QString &name)
{
    return model->hasField(name) ? model->getString(name) : QString();
}

// Flattens the list of elements into one text, since internalSubtitle is a string field.
QString joinedElements(const VidraxModel *model, const QString &name)
{
    return model->hasField(name) ? model->getElements(name).join(CommandText::listSeparator()) : QString();
}

} // namespace

// The font names and the sup support are stored before the body runs because initFields reads
// both. A null logicService gives a model without any rules.
SubtitleModel::SubtitleModel(QObject *parent, const QStringList &fontNames, bool avisynthAvailable,
                             bool supTitleSupport, VidraxModelService *logicService)
    : VidraxModel(parent)
    , m_fontNames(fontNames)
    , m_avisynthAvailable(avisynthAvailable)
    , m_supTitleSupport(supTitleSupport)
{
    setObjectName(QStringLiteral("SubtitleModel"));
    initFields();
    // Building the model runs no rule: the service comes after the fields.
    if (logicService)
        registerService(logicService);
}

SubtitleModel::~SubtitleModel() = default;

// Returns the shared object, so models given this service use the same instance and must not
// delete it.
VidraxModelService *SubtitleModel::defaultLogicService()
{
    return SubtitleInternalLogicService::instance();
}

// The entries are plain field names and must match the spelling in initFields; a field renamed
// there but not here would no longer be excluded.
QStringList SubtitleModel::xmlExcludedFields()
{
    return {QStringLiteral("externalSubtitle"), QStringLiteral("externalSubNumber"),
            QStringLiteral("extractButton"),    QStringLiteral("currentSubtitlePath"),
            QStringLiteral("subtitleQueue"),    QStringLiteral("externalSubLanguage"),
            QStringLiteral("VideoInputPath"),   QStringLiteral("tempPath"),
            QStringLiteral("vidInput"),         QStringLiteral("AVInputSource"),
            QStringLiteral("currentSource"),    QStringLiteral("internalSubtitle"),
            QStringLiteral("menus"),            QStringLiteral("supTileSupport"),
            QStringLiteral("selectedSubtitleQueueEntry")};
}

// Field names are the contract with the logic service and the mediator, which look them up by
// text. Range fields list their start value, minimum, maximum and step: fontSize starts at 20 and
// runs from 1 to 200 by 1.
void SubtitleModel::initFields()
{
    addStringField(QStringLiteral("currentSubtitlePath"), QString(), true);
    addBoolField(QStringLiteral("embedSubtitle"), false, false);
    addBoolField(QStringLiteral("setSubcode"), false, true);
    // value(0) gives an empty text for an empty list, where first() would be invalid.
    addListField(QStringLiteral("subcode"), subcodes.value(0), subcodes, false);
    addBoolField(QStringLiteral("showExternalSubtile"), false, true);
    addStringField(QStringLiteral("subtitleQueue"), QString(), true);
    addStringField(QStringLiteral("externalSubtitle"), QString(), true);
    // The limits here are only a start; the logic service narrows them to the number of streams
    // once externalSubInfos is set.
    addRangeField(QStringLiteral("externalSubNumber"), 0, 0, 99, 1, false);
    // The same text the logic service writes when no stream is chosen, so the first display agrees
    // with later ones.
    addStringField(QStringLiteral("externalSubLanguage"), QStringLiteral("( ? )"), false);
    addStringField(QStringLiteral("externalSubInfos"), QString(), false);
    addStringField(QStringLiteral("extractButton"), tr("Extract"), false);
    addRangeField(QStringLiteral("subtitleSize"), 0, 0, 1024, 1, true);
    addStringField(QStringLiteral("VideoInputPath"), QString(), true);
    addStringField(QStringLiteral("videoMode"), QString(), false);
    // Starts on page 1, the page for no embedding, which fits embedSubtitle starting as false.
    addRangeField(QStringLiteral("embedSubStack"), 1, 0, 3, 1, true);
    addBoolField(QStringLiteral("deleteSubsAfterMux"), false, true);
    addRangeField(QStringLiteral("importExtract"), 0, 0, 1, 1, true);
    addBoolField(QStringLiteral("extractView"), false, true);
    addBoolField(QStringLiteral("importView"), true, true);
    addBoolField(QStringLiteral("setForcedForMkv"), false, true);
    addBoolField(QStringLiteral("setDefaultForMkv"), false, true);
    addStringField(QStringLiteral("vidInput"), QString(), true);
    addStringField(QStringLiteral("AVInputSource"), QString(), true);
    addRangeField(QStringLiteral("currentSource"), 0, 0, 65554, 1, false);
    addBoolField(QStringLiteral("passthoughMkvFlags"), false, true);
    addStringField(QStringLiteral("internalSubtitle"), QString(), true);
    addBoolField(QStringLiteral("overWriteAssStyle"), false, true);
    addBoolField(QStringLiteral("useAssPrimaryColor"), false, true);
    addBoolField(QStringLiteral("useAssSecondaryColor"), false, true);
    addBoolField(QStringLiteral("useAssOutlineColor"), false, true);
    addBoolField(QStringLiteral("useAssBackgroundColor"), false, true);
    // The four colours are kept as text and copied unchanged into a queue entry when their "use"
    // switch is on.
    addStringField(QStringLiteral("assPrimaryColor"), QStringLiteral("0000aaff"), false);
    addStringField(QStringLiteral("assSecondaryColor"), QStringLiteral("000000FF"), false);
    addStringField(QStringLiteral("assOutlineColor"), QStringLiteral("00000000"), false);
    addStringField(QStringLiteral("assBackgroundColor"), QStringLiteral("00000000"), false);
    addDoubleRangeField(QStringLiteral("assFontScale"), 1.0, 0.1, 5.0, 0.1, true);
    // The font list comes from the caller and may be empty; value(0) then gives an empty default.
    addListField(QStringLiteral("assFontname"), m_fontNames.value(0), m_fontNames, true);
    addRangeField(QStringLiteral("assOutline"), 1, 0, 10, 1, true);
    addRangeField(QStringLiteral("assShadow"), 1, 0, 10, 1, true);
    addRangeField(QStringLiteral("assMarginV"), 10, 0, 2000, 1, true);
    addBoolField(QStringLiteral("assGroup"), false, false);
    addStringField(QStringLiteral("tempPath"), QString(), false);
    addBoolField(QStringLiteral("overwriteAlignment"), false, true);
    // The translated texts are themselves the field's values, so what the mediator copies into an
    // entry depends on the program's language. The first one is the default.
    const QStringList alignments = {tr("center bottom"), tr("left bottom"),  tr("right bottom"),
                                    tr("left center"),   tr("center center"), tr("right center"),
                                    tr("left top"),      tr("center top"),    tr("right top")};
    addListField(QStringLiteral("subAlignment"), alignments.first(), alignments, false);
    addRangeField(QStringLiteral("fontSize"), 20, 1, 200, 1, true);
    addBoolField(QStringLiteral("mencoderSubEmbedding"), false, true);
    const QStringList menus = {tr("Import"), tr("Extract")};
    addListField(QStringLiteral("menus"), menus.first(), menus, true);
    addBoolField(QStringLiteral("convertSubtitleToIdx"), false, true);
    // Starts from the constructor's argument; later changes go through setSupTitleSupport, which
    // keeps member and field equal.
    addBoolField(QStringLiteral("supTileSupport"), m_supTitleSupport, true);
    addStringField(QStringLiteral("selectedSubtitleQueueEntry"), QString(), true);
}

// The field, not the member, is what the embedding rule and the mediator read, so both are updated
// together.
void SubtitleModel::setSupTitleSupport(bool support)
{
    m_supTitleSupport = support;
    setValue(QStringLiteral("supTileSupport"), support);
}

// Tells the followed models apart by object name and ignores others. Values are written with
// setValue, so the logic rules run between the steps.
void SubtitleModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("GlobalDataModel")) {
        setValue(QStringLiteral("tempPath"), textOf(other, QStringLiteral("defaultTempPath")));
        setValue(QStringLiteral("passthoughMkvFlags"),
                 boolOf(other, QStringLiteral("passthoughMkvSubtitleForcedDefault")));
        setValue(QStringLiteral("mencoderSubEmbedding"),
                 boolOf(other, QStringLiteral("forceMencoderSubtitleEmbedding")));
    } else if (name == QLatin1String("MainTabModel")) {
        setValue(QStringLiteral("internalSubtitle"), joinedElements(other, QStringLiteral("currentSubtitleTitle")));
        // Copied only if present: unlike a text or a flag, a missing number has no neutral value
        // here, so the old one stays.
        if (other->hasField(QStringLiteral("currentSourceTitle")))
            setValue(QStringLiteral("currentSource"), other->getInt(QStringLiteral("currentSourceTitle")));
        // This can run sourceChanged, which empties the subtitle queue.
        setValue(QStringLiteral("AVInputSource"), textOf(other, QStringLiteral("input")));
        setValue(QStringLiteral("videoMode"), textOf(other, QStringLiteral("videoHandling")));
        // Works in one direction: a true value switches the external display off, a false one
        // leaves the user's choice as it is.
        if (boolOf(other, QStringLiteral("subtitleInPreview")))
            setValue(QStringLiteral("showExternalSubtile"), false);
    }
}

// The names in changes belong to the followed model. No object name is checked, because the field
// names alone select the target; names without a branch are skipped.
void SubtitleModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model || changes.isEmpty())
        return;
    // Recorded without announcing each: the framework announces them all
    // once when this returns.
    for (const QString &name : changes) {
        // A QSet has no fixed order, so no branch may depend on another having run before it.
        if (name == QLatin1String("defaultTempPath"))
            doSetValue(QStringLiteral("tempPath"), textOf(model, name));
        else if (name == QLatin1String("input"))
            doSetValue(QStringLiteral("AVInputSource"), textOf(model, name));
        else if (name == QLatin1String("videoHandling"))
            doSetValue(QStringLiteral("videoMode"), textOf(model, name));
        else if (name == QLatin1String("subtitleInPreview")) {
            // As in adjustToModel, only a true value has an effect; false does not switch the
            // external display back on.
            if (boolOf(model, name))
                doSetValue(QStringLiteral("showExternalSubtile"), false);
        } else if (name == QLatin1String("currentSourceTitle"))
            doSetValue(QStringLiteral("currentSource"), model->getInt(name));
        else if (name == QLatin1String("passthoughMkvSubtitleForcedDefault"))
            doSetValue(QStringLiteral("passthoughMkvFlags"), boolOf(model, name));
        else if (name == QLatin1String("currentSubtitleTitle"))
            doSetValue(QStringLiteral("internalSubtitle"), joinedElements(model, name));
        else if (name == QLatin1String("forceMencoderSubtitleEmbedding"))
            doSetValue(QStringLiteral("mencoderSubEmbedding"), boolOf(model, name));
    }
}
