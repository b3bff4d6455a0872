#pragma once

#include "encoders/ProfileImporter.h"

#include <QStringList>
#include <QVariant>

// Turns a pasted x264 command line into settings of the x264 tab: the
// settings the presets govern start from "medium", then every option the
// importer knows is applied where it stands in the line. Unknown options are
// passed over; a faulty option is reported and the rest still imported.
class X264CommandLineImporter : public ProfileImporter
{
public:
    X264CommandLineImporter(QWidget *parent, ModelGuiMediator *mediator);

    QString name() const override;
    void import() override;
    void import(const QString &input) override;

    // Every field write of an import goes through here.
    void setModelValue(const QString &field, const QVariant &value);
    // The token behind the option as a number (0 when it is none) into the
    // field. The option token becomes the value token. False, with an error,
    // when the option is the last token.
    bool takeNumberValue(const QStringList &tokens, QString &option, int count, int &index, const QString &field);
    // The same for a text value, written unchanged.
    bool takeTextValue(const QStringList &tokens, const QString &option, int count, int &index,
                       const QString &field);

private:
    // The tokens of one import and where the walk stands.
    struct Walk
    {
        QStringList tokens;
        // The options as pasted, before the ignored ones were dropped; some
        // rules ask which other options the line holds.
        QStringList fullTokens;
        int index = 0;
        int count() const { return int(tokens.size()); }
        bool lineHas(const QString &option) const { return fullTokens.contains(option); }
    };
    using Rule = void (*)(X264CommandLineImporter &, Walk &, const QString &option);

    // The pasted text as arguments; an unpaired quote is reported and the
    // quote dropped. onlyQuoted tells whether every token was quoted.
    static QStringList splitTokens(const QString &text, bool &onlyQuoted);
    static QStringList removeIgnoredOptions(const QStringList &tokens);
    void parseOptions(Walk &walk);

    // Runs the rule of the option, if it has one (X264CommandLineOptionRules.cpp).
    void applyOption(Walk &walk, const QString &option);
    // The value token behind the option, moving the walk onto it.
    static bool nextValue(Walk &walk, QString &value);
    // The same; a missing value is reported in the common form.
    static bool takeValue(Walk &walk, const QString &option, QString &value);
    static void reportMissingValue(const QString &option);
    static void reportUnknownValue(const QString &option, const QString &value);
    void writeNumber(const QString &field, const QString &token);
    void writeChoice(const QString &field, const QString &choice);
    // value among the accepted literals: its model choice; else empty.
    static QString choiceFor(const QString &value, const QStringList &accepted);
    void applySelectedPreset();
    void applySelectedTune();

    void importRateFactor(Walk &walk, const QString &option);
    void importBitrate(Walk &walk, const QString &option);
    void importQuantizer(Walk &walk, const QString &option);
    void importPass(Walk &walk, const QString &option);
    void importProfile(Walk &walk, const QString &option);
    void importPresetOrTune(Walk &walk, const QString &option, bool preset);
    // A missing value reports missingText (or the common form when empty),
    // an unaccepted one unknownForm with the value for %1.
    void importIntegerChoice(Walk &walk, const QString &option, const QString &field, const QStringList &choices,
                             const QString &missingText, const QString &unknownForm);
    void importTrellis(Walk &walk, const QString &option);
    void importTextChoice(Walk &walk, const QString &option, const QString &field, const QStringList &accepted,
                          const QStringList &choices, const QString &missingText, const QString &unknownForm);
    void importCqm(Walk &walk, const QString &option);
    void importCqmFile(Walk &walk, const QString &option);
    // An existing matrix file becomes the custom matrix; false otherwise.
    bool takeMatrixFile(const QString &path);
    void importNalHrd(Walk &walk, const QString &option);
    void importMvRange(Walk &walk, const QString &option);
    void importMvRangeThread(Walk &walk, const QString &option);
    void importSubme(Walk &walk, const QString &option);
    void importPartitions(Walk &walk, const QString &option);
    void importTwoNumbers(Walk &walk, const QString &option, const QString &first, const QString &second,
                          bool integers);
    void importDeblock(Walk &walk, const QString &option);
    void importZones(Walk &walk, const QString &option);
    void importVui(Walk &walk, const QString &option, const QString &neutral, const QString &flag,
                   const QString &valueField, const QStringList &accepted);
    void importFullRange(Walk &walk, const QString &option);
    void importLevel(Walk &walk, const QString &option);
    void importThreads(Walk &walk, const QString &option);
    void importPulldown(Walk &walk, const QString &option);
};
