#pragma once

#include <QString>
#include <QStringList>

#include "avisynth/ScriptLines.h"

#include <initializer_list>
#include <utility>

class AvisynthPluginHandler;
class VidraxModel;

// One filter line under construction: the clip prefix, the function, its
// arguments and ")". A value reaches the line only as a number checked
// against the range its settings field defines, as "true"/"false" from a
// bool setting, or as a text the program itself chose (a mapped choice).
// The first value that fails its check is kept as the reason and the line
// becomes invalid: its writer then sends that reason as an ERROR and writes
// nothing of the filter.
class FilterLine
{
public:
    // model may be null (every number then fails, every bool is false).
    FilterLine(const VidraxModel *model, const QString &clip, const QString &function);

    // name=value of a number setting (int or decimal field, within its range).
    FilterLine &number(const QString &name, const QString &key);
    // The number setting as a positional argument.
    FilterLine &numberArgument(const QString &key);
    // name=true or name=false from a bool setting.
    FilterLine &boolean(const QString &name, const QString &key);
    FilterLine &booleanArgument(const QString &key);
    // name=value with a value of the program's own (a mapped choice, a flag
    // text); never settings text.
    FilterLine &fixed(const QString &name, const QString &value);
    FilterLine &fixedArgument(const QString &value);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the line is invalid; empty while it is valid.
    QString error() const { return m_error; }
    // The finished line, ")" included.
    QString text() const { return m_line + QLatin1Char(')'); }

    // The text of a number setting as it may stand in script code: the
    // field's text when it is a plain decimal number within the field's
    // range (a whole one for an int field); a null text and *error set for
    // anything else, a missing or non-numeric field included.
    static QString checkedNumber(const VidraxModel *model, const QString &key, QString *error);

private:
    QString take(const QString &key);

    const VidraxModel *m_model;
    QString m_line;
    QString m_error;
    bool m_first = true;
};

// What every filter section writer shares: the settings it reads, the
// generator's plugin handler, and the per-script flags the generator sets
// before each call and reads back after it.
class FilterSection
{
public:
    FilterSection(const VidraxModel *filteringModel, AvisynthPluginHandler &pluginHandler);
    virtual ~FilterSection();

    FilterSection(const FilterSection &) = delete;
    FilterSection &operator=(const FilterSection &) = delete;

    void setInputColorSampling(const QString &sampling) { m_inputColorSampling = sampling; }
    QString inputColorSampling() const { return m_inputColorSampling; }
    void setProgressiveInput(bool progressive) { m_progressiveInput = progressive; }
    bool progressiveInput() const { return m_progressiveInput; }
    void setColorSamplingUnchanged(bool unchanged) { m_colorSamplingUnchanged = unchanged; }
    bool colorSamplingUnchanged() const { return m_colorSamplingUnchanged; }
    void setMtDisabled(bool disabled) { m_mtDisabled = disabled; }
    bool mtDisabled() const { return m_mtDisabled; }

protected:
    bool flag(const QString &key) const;
    // A list setting's text, to be compared with the section's choices only.
    QString choice(const QString &key) const;
    FilterLine line(const QString &clip, const QString &function) const;
    // The fixed text a choice stands for in the table (choice, text); empty
    // for a choice the table lacks. Choices compare exactly.
    using ChoiceTable = std::initializer_list<std::pair<const char *, const char *>>;
    static QString mapChoice(const QString &choice, ChoiceTable table);

    // Sends the refusal of an invalid line as an ERROR; true when the line
    // is valid and may be written.
    bool accept(const FilterLine &filterLine, const QString &filterName) const;
    // The ERROR for a filter line that is left out, and why.
    static void refuse(const QString &filterName, const QString &reason);
    // The trace "label: value" (or the label alone for an empty value).
    void trace(const QString &label, const QString &value = QString()) const;

    void addComment(QStringList &script, const QString &name) const;
    void load(QStringList &script, const QStringList &plugins, const QStringList &scripts = QStringList()) const;
    void addSetMTMode(QStringList &script, const QString &mode) const;
    // The colour-space steps; they return the interlaced text ("true" or
    // "false"). interlaced, when given, is kept as the caller set it.
    QString convertToYv12(QStringList &script, const QString &clip, const QString &interlaced = QString());
    QString convertToRGB(QStringList &script, const QString &clip);
    // Appends the line and notes that the colour sampling may have changed.
    void appendLine(QStringList &script, const QString &text);
    void appendLine(QStringList &script, const FilterLine &filterLine);
    QString getsHandledByAutoThroughAvisynth() const;

    const VidraxModel *m_filteringModel;
    AvisynthPluginHandler &m_pluginHandler;
    QString m_inputColorSampling;
    bool m_progressiveInput = true;
    bool m_colorSamplingUnchanged = true;
    bool m_mtDisabled = false;
};
