#pragma once

#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>

// Keeps an encoder's free-text addition ("commandLineAddition",
// "customCLAddition") free of options that name files, whichever way the
// text arrives: as a logic service it sees every change the model records,
// a settings file being read included. Options that name files are removed
// with their values and the user is told; text that cannot be read as
// options is cleared as a whole.
class AdditionGuard : public VidraxModelService
{
public:
    using FileOptionsIn = QStringList (*)(const QString &addition);
    using WithoutFileOptions = QString (*)(const QString &addition);

    AdditionGuard(const QString &serviceName, const QString &field, const QString &tool, FileOptionsIn fileOptionsIn,
                  WithoutFileOptions withoutFileOptions);

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

private:
    QString m_field;
    QString m_tool;
    FileOptionsIn m_fileOptionsIn;
    WithoutFileOptions m_withoutFileOptions;
};
