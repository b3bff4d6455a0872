#include "encoders/x264/X264SettingsStringImporter.h"

#include "core/model/VidraxModel.h"

X264SettingsStringImporter::X264SettingsStringImporter(VidraxModel *model)
    : m_model(model)
{
}

void X264SettingsStringImporter::importSettings(const QString &settings)
{
    Q_UNUSED(settings)
}
