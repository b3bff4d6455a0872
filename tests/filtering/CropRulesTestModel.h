#pragma once

#include "support/ModelRuleRows.h"

#include "filtering/FilteringModel.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// For the tests of single crop and resize calculations: a FilteringModel
// that runs no rules (the program installs none), so the settings stay as
// written and only the operation under test writes.
namespace CropRulesTestModel {

inline CropAndResizeInternalLogicService *service()
{
    return CropAndResizeInternalLogicService::instance();
}

// loading: the model is still applying an input, as right after its construction.
inline std::unique_ptr<FilteringModel> modelWith(const QString &settings, bool loading = false)
{
    auto model = std::make_unique<FilteringModel>(nullptr, false);
    if (!loading)
        model->setInputVideo(nullptr);
    QStringList notTaken;
    ModelRuleRows::apply(*model, settings, notTaken);
    // A setting the field refused would make the case test something else.
    if (!notTaken.isEmpty())
        qFatal("%s", qPrintable(notTaken.join(QLatin1Char('\n'))));
    return model;
}

} // namespace CropRulesTestModel
