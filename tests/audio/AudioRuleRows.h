#pragma once

// Snapshot rows for the audio logic service, seen on a whole AudioModel: the
// settings before (set while no service is registered, so they are exactly
// what the rules find), one change made the way the tab makes it, and the
// settings after (row texts as in support/ModelRuleRows.h). Only the fields
// that matter for a row are listed. The rules nest through the model, so a
// row pins the end state of the whole cascade.

#include "audio/AudioInternalLogicService.h"
#include "audio/AudioModel.h"
#include "support/ModelRuleRows.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace AudioRuleRows {

// A model in the state "before", with the audio rules registered afterwards.
inline std::unique_ptr<AudioModel> modelIn(const QString &before, QStringList &notTaken)
{
    auto model = std::make_unique<AudioModel>(nullptr, nullptr);
    ModelRuleRows::apply(*model, before, notTaken);
    model->registerService(AudioInternalLogicService::instance());
    return model;
}

inline void change(VidraxModel &model, const QString &changeText)
{
    for (const ModelRuleRows::Setting &setting : ModelRuleRows::parseSettings(changeText))
        model.set(setting.field, setting.property, ModelRuleRows::typed(model, setting));
}

} // namespace AudioRuleRows

// One row: before, change, after; fails with every difference at once.
#define AUDIO_RULE_ROW(before, changeText, after)                                                  \
    do {                                                                                           \
        QStringList notTaken;                                                                      \
        auto model = AudioRuleRows::modelIn(before, notTaken);                                     \
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QStringLiteral("; "))));             \
        AudioRuleRows::change(*model, changeText);                                                 \
        const QStringList diff = ModelRuleRows::differences(*model, after);                        \
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QStringLiteral("; "))));                     \
    } while (false)
