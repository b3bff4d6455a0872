#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QVariant>

class VidraxModel;

// The consistency rules of the subtitle settings (SubtitleModel): whether the
// chosen file can be burned into the picture, which embedding and style
// options are enabled, whether the Matroska forced and default switches may
// be used for the current video input, the language of the chosen stream of
// an extraction input, and the emptying of the queue when the input source
// changes.
//
// One process-wide object, registered by SubtitleModel only. It keeps no
// state: every rule reads the model and writes back through setValue /
// setEnabled / doSet, which call this service again, nested, before the
// rule's next step; the order of the steps is part of the behaviour. Only
// changes of the property "value" run a rule.
class SubtitleInternalLogicService : public VidraxModelService
{
public:
    SubtitleInternalLogicService();
    ~SubtitleInternalLogicService() override;

    static SubtitleInternalLogicService *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

private:
    void adjustEmbedded(VidraxModel *model);
    void adjustEmbedStack(VidraxModel *model);
    void adjustStyleOverrides(VidraxModel *model);
    void adjustForcedSwitch(VidraxModel *model);
    void adjustDefaultSwitch(VidraxModel *model);
    void adjustFlagSwitch(VidraxModel *model, int flagPosition, const QString &switchField);
    void embedSubtitleChanged(VidraxModel *model);
    void externalSubInfosChanged(VidraxModel *model, const QString &infos);
    void externalSubNumberChanged(VidraxModel *model, int number);
    void currentSubtitlePathChanged(VidraxModel *model, const QString &path);
    void subtitleQueueChanged(VidraxModel *model, const QString &queue);
    void sourceChanged(VidraxModel *model, const QString &source);
    void videoInputChanged(VidraxModel *model, const QString &videoInput);
};
