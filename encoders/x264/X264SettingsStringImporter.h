#pragma once

#include <QString>

class ModelGuiMediator;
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
    // Writes through the mediator, so that its restriction checks apply and
    // its widgets follow; reads from the mediator's model.
    explicit X264SettingsStringImporter(ModelGuiMediator *mediator);

    void importSettings(const QString &settings);

private:
    void write(const QString &field, const QString &value);
    void write(const QString &field, bool value);
    QString read(const QString &field) const;
    // Whether the text is a number the field can hold.
    bool isNumberFor(const QString &field, const QString &value) const;
    // Writes a number given as text; anything else is reported and not written.
    bool writeNumber(const QString &field, const QString &value);
    void rejectValue(const QString &value);
    void parameterCountIsOff(const QString &text);

    void importText(const QString &field, const QString &value);
    void importFlag(const QString &field, const QString &value);
    void importChoice(const QString &field, const QString &value, const QStringList &keys,
                      const QStringList &choices);
    void writeRaisingLevel(const QString &field, const QString &value, int steps);
    void adaptBitDepth(const QString &value);

    void importKeyint(const QString &value);
    void importLookaheadThreads(const QString &value);
    void importSlices(const QString &limit, const QString &field, const QString &value);
    void importQuantizer(const QString &field, const QString &value);
    void importInterlaced(const QString &value);
    void importSubme(const QString &value);
    void importTrellis(const QString &value);
    void importPsy(const QString &value);
    void importCqm(const QString &value);
    void importBluRay(const QString &value);
    void importFramePacking(const QString &value);
    void importLevel(const QString &value);
    void importPrecision(const QString &value);
    void importColorSpace(const QString &value);
    void importDeblock(const QString &value);
    void importAnalyse(const QString &value);
    // "a<separator>b" into two numeric fields.
    void importPair(const QString &value, QChar separator, const QString &first, const QString &second);
    void importAq(const QString &value);

    VidraxModel *m_model;
    ModelGuiMediator *m_mediator = nullptr;
};
