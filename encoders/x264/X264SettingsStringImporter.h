#pragma once

#include <QString>

class VidraxModel;

// Turns the x264 encoding settings text (the "key=value / key=value" line that
// x264 writes into its stream and MediaInfo reports as "Encoding settings")
// back into fields of the x264 model. Only the fields the text names are
// written; the caller puts the model into a known state first. Items it cannot
// use are reported one by one; nothing stops an import.
class X264SettingsStringImporter
{
public:
    explicit X264SettingsStringImporter(VidraxModel *model);

    void importSettings(const QString &settings);

private:
    VidraxModel *m_model;
};
