#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

// The chapter list of every source of the current job and the options of the
// chapter editor. The list ("chapters") is the one form job creation and the
// muxing calls read: entries joined by " ### ", each the source marker
// ("Source_<n>"), the start time, the name and the input path of the source's
// video stream, joined by " :*: " (see ChapterList.h).
class ChapterModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit ChapterModel(QObject *parent = nullptr);

    // The fields that stay out of defaults and profiles: the list, the editor
    // and everything copied from other models.
    static QStringList xmlExcludedFields();

    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;
};

// Keeps the chapter options consistent: the two automatic modes exclude each
// other, switching either switches the import on, the key-frame mode needs
// collected key frames, and the title selector follows the number of inputs.
class ChapterInternalLogicService : public VidraxModelService
{
public:
    ChapterInternalLogicService();
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

private:
    void applyKeyFrameRule(VidraxModel *model);
};

// The one program-wide instance, registered by every ChapterModel.
ChapterInternalLogicService &chapterInternalLogicService();

// Binds the chapter model to the chapter tab; the base does all of it.
class ChapterModelMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    ChapterModelMediator(QObject *parent, VidraxModel *model);
};
