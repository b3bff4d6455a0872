/*
 * Holds the chapter settings as named fields and keeps them in step with two other models.
 * adjustToModel copies the whole state of GlobalDataModel or MainTabModel, while doUpdate copies
 * just the fields reported as changed; both translate the other model's field names into the ones
 * used here. Rules between the fields, such as which options are enabled or exclude each other,
 * sit in one service shared by all instances, which the constructor registers. Fields are
 * addressed by text, so a name must be spelled the same in every place.
 */
#include "chapters/ChapterModel.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"

namespace {

const QString valueProperty = QStringLiteral("value");
const QString maximumProperty = QStringLiteral("maximum");

// Range fields copy maximum first, so the new value is never cut to an old range.
void copyRange(VidraxModel *to, const QString &field, const VidraxModel *from, const QString &fromField)
{
    to->setMaximum(field, from->getMaximum(fromField));
    to->setMinimum(field, from->getMinimum(fromField));
    to->setValue(field, from->getInt(fromField));
}

} // namespace

ChapterModel::ChapterModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("ChapterModel"));
    addStringField(QStringLiteral("chapters"), QString());
    addStringField(QStringLiteral("currentLine"), QString());
    addStringField(QStringLiteral("currentDescription"), QString());
    addBoolField(QStringLiteral("importChapters"), true);
    addStringField(QStringLiteral("audioMode"), QStringLiteral("ignore"));
    addRangeField(QStringLiteral("currentVideoSource"), 1, 0, 65554, 1);
    // Written by the service's multiInput rule: 1 for at most one input, 0 for several.
    addRangeField(QStringLiteral("titleWidget"), 1, 0, 1, 1);
    addStringField(QStringLiteral("multiInput"), QString(), false);
    addBoolField(QStringLiteral("autoGenerateChapter"), false);
    addRangeField(QStringLiteral("chapterEveryXminutes"), 1, 1, 360, 1, false);
    addBoolField(QStringLiteral("autoGenerateChapterKey"), false, false);
    addRangeField(QStringLiteral("chapterEveryXKey"), 1, 1, 100, 1, false);
    addRangeField(QStringLiteral("selectedChapterStart"), 1, 1, 255, 1, false);
    addRangeField(QStringLiteral("selectedChapterEnd"), 1, 1, 255, 1, false);
    addRangeField(QStringLiteral("addEveryX"), 1, 1, 360, 1);
    addBoolField(QStringLiteral("autoAdjustChapterNames"), true);
    addStringField(QStringLiteral("pathToMediaInfo"), QString(), false);
    addBoolField(QStringLiteral("collectKeyFrames"), false);
    // Registered last, when the fields its rules look up by name have been added.
    registerService(&chapterInternalLogicService());
}

QStringList ChapterModel::xmlExcludedFields()
{
    // The fields that adjustToModel and doUpdate copy from other models are all listed here,
    // beside the chapter list and the current line and description.
    return {QStringLiteral("chapters"),         QStringLiteral("currentLine"),
            QStringLiteral("currentDescription"), QStringLiteral("multiInput"),
            QStringLiteral("audioMode"),        QStringLiteral("currentVideoSource"),
            QStringLiteral("pathToMediaInfo"),  QStringLiteral("collectKeyFrames"),
            QStringLiteral("selectedChapterStart"), QStringLiteral("selectedChapterEnd")};
}

// The object name of the other model decides what is copied; a null pointer or a model of another
// name changes nothing.
void ChapterModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("GlobalDataModel")) {
        setValue(QStringLiteral("pathToMediaInfo"), other->getString(QStringLiteral("MediaInfo")));
        setValue(QStringLiteral("collectKeyFrames"), other->getBool(QStringLiteral("collectKeyFrames")));
    } else if (name == QLatin1String("MainTabModel")) {
        setValue(QStringLiteral("audioMode"), other->getString(QStringLiteral("audioHandling")));
        // The maximum goes first so that a higher source number is not cut to the old range. The
        // service's multiInput rule writes this maximum as well, from the number of inputs.
        setMaximum(QStringLiteral("currentVideoSource"), other->getMaximum(QStringLiteral("currentSourceTitle")));
        setValue(QStringLiteral("currentVideoSource"), other->getInt(QStringLiteral("currentSourceTitle")));
        setValue(QStringLiteral("multiInput"), other->getString(QStringLiteral("input")));
        copyRange(this, QStringLiteral("selectedChapterStart"), other, QStringLiteral("currentChapterStart"));
        copyRange(this, QStringLiteral("selectedChapterEnd"), other, QStringLiteral("currentChapterEnd"));
    }
}

// The set has no order, so each branch must stand on its own and copy a range together with its
// value. The field name alone picks the branch; the sending model's name is not looked at, unlike
// in adjustToModel.
void ChapterModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model || changes.isEmpty())
        return;
    for (const QString &field : changes) {
        if (field == QLatin1String("audioHandling")) {
            setValue(QStringLiteral("audioMode"), model->getString(field));
        } else if (field == QLatin1String("currentSourceTitle")) {
            setMaximum(QStringLiteral("currentVideoSource"), model->getMaximum(field));
            sendMessage(CHAPTERS, QStringLiteral("CHAPTER CURRENTVIDEOSOURCE"), model->getInt(field));
            setValue(QStringLiteral("currentVideoSource"), model->getInt(field));
        } else if (field == QLatin1String("input")) {
            setValue(QStringLiteral("multiInput"), model->getString(field));
        } else if (field == QLatin1String("currentChapterStart")) {
            copyRange(this, QStringLiteral("selectedChapterStart"), model, field);
        } else if (field == QLatin1String("currentChapterEnd")) {
            sendMessage(INFO, QStringLiteral("DEBUG: adjusting selectedChapterEnd"));
            copyRange(this, QStringLiteral("selectedChapterEnd"), model, field);
        } else if (field == QLatin1String("MediaInfo")) {
            setValue(QStringLiteral("pathToMediaInfo"), model->getString(field));
        } else if (field == QLatin1String("collectKeyFrames")) {
            setValue(QStringLiteral("collectKeyFrames"), model->getBool(field));
        }
    }
}

ChapterInternalLogicService::ChapterInternalLogicService()
{
    m_name = QStringLiteral("ChapterInternalLogicService");
}

// Run when either importChapters or collectKeyFrames changes, since the key frame option needs
// both. It reads them from the model rather than taking the changed value, so the model must
// already hold the new value.
void ChapterInternalLogicService::applyKeyFrameRule(VidraxModel *model)
{
    const bool allowed =
        model->getBool(QStringLiteral("importChapters")) && model->getBool(QStringLiteral("collectKeyFrames"));
    setEnabled(model, QStringLiteral("autoGenerateChapterKey"), allowed);
    // Disabling alone would leave a checked option in force, so it is switched off too.
    if (!allowed)
        setValue(model, QStringLiteral("autoGenerateChapterKey"), false);
}

// Reacts to changes of a field's value only. Other properties return at once, so the maximum that
// the multiInput rule writes starts no further rule here.
void ChapterInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                    const QString &property, const QVariant &value)
{
    if (!model || property != valueProperty)
        return;
    if (field == QLatin1String("importChapters")) {
        const bool on = value.toBool();
        sendMessage(CHAPTERS, QStringLiteral("importChaptersChanged"), on);
        setEnabled(model, QStringLiteral("autoGenerateChapter"), on);
        if (!on)
            setValue(model, QStringLiteral("autoGenerateChapter"), false);
        applyKeyFrameRule(model);
    } else if (field == QLatin1String("autoGenerateChapter")) {
        const bool on = value.toBool();
        sendMessage(CHAPTERS, QStringLiteral("autoGenerateChapterChanged"), on);
        setEnabled(model, QStringLiteral("chapterEveryXminutes"), on);
        setValue(model, QStringLiteral("importChapters"), true);
        // The two ways of generating chapters exclude each other. Only switching one on clears the
        // other; switching one off does not set the other, so the two rules cannot chase each
        // other.
        if (on)
            setValue(model, QStringLiteral("autoGenerateChapterKey"), false);
    } else if (field == QLatin1String("autoGenerateChapterKey")) {
        const bool on = value.toBool();
        sendMessage(CHAPTERS, QStringLiteral("autoGenerateChapterKeyChanged"), on);
        setEnabled(model, QStringLiteral("chapterEveryXKey"), on);
        setValue(model, QStringLiteral("importChapters"), true);
        if (on)
            setValue(model, QStringLiteral("autoGenerateChapter"), false);
    } else if (field == QLatin1String("collectKeyFrames")) {
        applyKeyFrameRule(model);
    } else if (field == QLatin1String("multiInput")) {
        // Splitting an empty text still gives one part, so the count is at least 1 and the maximum
        // below never falls to 0. Two inputs joined by the field separator give 2, which sets
        // titleWidget to 0 and the maximum to 2.
        const int count = value.toString().split(CommandText::fieldSeparator()).size();
        setValue(model, QStringLiteral("titleWidget"), count <= 1 ? 1 : 0);
        doSet(model, QStringLiteral("currentVideoSource"), maximumProperty, count);
    } else if (field == QLatin1String("currentVideoSource")) {
        sendMessage(CHAPTERS, QStringLiteral("currentVideoSource changed to"), value.toInt());
    }
}

// Created at the first call and kept until the program ends, so the address registered by each
// model stays valid. As all models share it, the rules take the model as an argument and must
// store nothing about it.
ChapterInternalLogicService &chapterInternalLogicService()
{
    static ChapterInternalLogicService service;
    return service;
}

// Adds only its object name; the binding of model and widgets is left to ModelGuiMediator.
ChapterModelMediator::ChapterModelMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("ChapterModelMediator"));
}
