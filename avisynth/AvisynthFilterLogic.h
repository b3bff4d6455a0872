#pragma once

#include "core/model/VidraxModelService.h"

#include <QHash>
#include <QString>
#include <QVariant>

// Keeps the AviSynth filter settings of the filtering model consistent while
// they are edited: a filter choice shows its parameter page (the choice's
// stack field), use switches enable their groups, exclusive options exclude
// each other, the QTGMC presets apply, and a few values and limits follow
// others. One program-wide object; the filtering model registers it as its
// third logic service (FilteringModel::installLogicService with
// AvisynthFilterService). It reacts to "value" changes only, keeps no state
// and sends no messages.
class AvisynthFilterLogic : public VidraxModelService
{
public:
    static AvisynthFilterLogic *instance();

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

private:
    AvisynthFilterLogic();

    using Rule = void (AvisynthFilterLogic::*)(VidraxModel *model, const QString &field, const QVariant &value);
    void addRules();

    void selectPage(VidraxModel *model, const QString &field, const QVariant &value);
    void enableGroup(VidraxModel *model, const QString &field, const QVariant &value);
    void denoiserSwitch(VidraxModel *model, const QString &field, const QVariant &value);
    void grainSwitch(VidraxModel *model, const QString &field, const QVariant &value);
    void hdragcSwitch(VidraxModel *model, const QString &field, const QVariant &value);
    void logoBlendMode(VidraxModel *model, const QString &field, const QVariant &value);
    void fft3dGpuBlockMode(VidraxModel *model, const QString &field, const QVariant &value);
    void denoisePlacement(VidraxModel *model, const QString &field, const QVariant &value);
    void qtgmcNoiseSwitch(VidraxModel *model, const QString &field, const QVariant &value);
    void qtgmcNoisePreset(VidraxModel *model, const QString &field, const QVariant &value);
    void qtgmcPreset(VidraxModel *model, const QString &field, const QVariant &value);
    void qtgmcCPreset(VidraxModel *model, const QString &field, const QVariant &value);
    void qtgmcSourceMatch(VidraxModel *model, const QString &field, const QVariant &value);
    void fft3dSigma(VidraxModel *model, const QString &field, const QVariant &value);
    void removegrainMode(VidraxModel *model, const QString &field, const QVariant &value);
    void temporalDegrainBlockSize(VidraxModel *model, const QString &field, const QVariant &value);
    void tdecimateCycle(VidraxModel *model, const QString &field, const QVariant &value);
    void tdecimateEnabling(VidraxModel *model, const QString &field, const QVariant &value);
    void deenMethod(VidraxModel *model, const QString &field, const QVariant &value);
    void lsSharpenMode(VidraxModel *model, const QString &field, const QVariant &value);
    void yadifmodMode(VidraxModel *model, const QString &field, const QVariant &value);
    void outputSize(VidraxModel *model, const QString &field, const QVariant &value);
    void colorMatrix(VidraxModel *model, const QString &field, const QVariant &value);
    void flash3kdb(VidraxModel *model, const QString &field, const QVariant &value);
    void inputTyp(VidraxModel *model, const QString &field, const QVariant &value);

    void showPageOf(VidraxModel *model, const QString &choiceField, const QString &text);

    QHash<QString, Rule> m_rules;
};
