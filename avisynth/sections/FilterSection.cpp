#include "avisynth/sections/FilterSection.h"

#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>

// ------------------------------------------------------------------ FilterLine

FilterLine::FilterLine(const VidraxModel *model, const QString &clip, const QString &function)
    : m_model(model)
    , m_line(clipCallPrefix(clip) + function + QLatin1Char('('))
{
}

QString FilterLine::checkedNumber(const VidraxModel *model, const QString &key, QString *error)
{
    const QString typ = model && model->hasField(key) ? model->getTyp(key) : QString();
    const bool whole = typ == QLatin1String("RangeField");
    if (!whole && typ != QLatin1String("DoubleRangeField")) {
        *error = QObject::tr("the setting %1 holds no number").arg(key);
        return QString();
    }
    // Only plain decimals: whatever else a text holds could be script code.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,10}$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,10}(\\.[0-9]{1,15})?$"));
    const QString text = model->getString(key);
    const double minimum = model->getMinimum(key);
    const double maximum = model->getMaximum(key);
    const double value = text.toDouble();
    if (!(whole ? wholeNumber : decimal).match(text).hasMatch() || !std::isfinite(value) || value < minimum
        || value > maximum) {
        // One multi-argument pass: a "%" in the value is never replaced.
        *error = QObject::tr("the value \"%1\" of %2 is not a %3 within %4..%5")
                     .arg(text, key, whole ? QObject::tr("whole number") : QObject::tr("number"),
                          QString::number(minimum), QString::number(maximum));
        return QString();
    }
    error->clear();
    return text;
}

QString FilterLine::take(const QString &key)
{
    if (!isValid())
        return QString();
    QString error;
    const QString value = checkedNumber(m_model, key, &error);
    if (value.isNull())
        m_error = error;
    return value;
}

FilterLine &FilterLine::number(const QString &name, const QString &key)
{
    const QString value = take(key);
    if (isValid())
        addNamedArgument(m_line, m_first, name, value);
    return *this;
}

FilterLine &FilterLine::numberArgument(const QString &key)
{
    const QString value = take(key);
    if (isValid())
        addArgument(m_line, m_first, value);
    return *this;
}

FilterLine &FilterLine::boolean(const QString &name, const QString &key)
{
    // Written from the typed value, never from the stored text.
    const bool value = m_model && m_model->getBool(key);
    return fixed(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

FilterLine &FilterLine::booleanArgument(const QString &key)
{
    const bool value = m_model && m_model->getBool(key);
    return fixedArgument(value ? QStringLiteral("true") : QStringLiteral("false"));
}

FilterLine &FilterLine::fixed(const QString &name, const QString &value)
{
    addNamedArgument(m_line, m_first, name, value);
    return *this;
}

FilterLine &FilterLine::fixedArgument(const QString &value)
{
    addArgument(m_line, m_first, value);
    return *this;
}

// --------------------------------------------------------------- FilterSection

FilterSection::FilterSection(const VidraxModel *filteringModel, AvisynthPluginHandler &pluginHandler)
    : m_filteringModel(filteringModel)
    , m_pluginHandler(pluginHandler)
{
}

FilterSection::~FilterSection() = default;

bool FilterSection::flag(const QString &key) const
{
    return m_filteringModel && m_filteringModel->getBool(key);
}

QString FilterSection::choice(const QString &key) const
{
    return m_filteringModel ? m_filteringModel->getString(key) : QString();
}

FilterLine FilterSection::line(const QString &clip, const QString &function) const
{
    return FilterLine(m_filteringModel, clip, function);
}

QString FilterSection::mapChoice(const QString &choice, ChoiceTable table)
{
    for (const auto &entry : table) {
        if (choice == QLatin1String(entry.first))
            return QString::fromLatin1(entry.second);
    }
    return QString();
}

bool FilterSection::accept(const FilterLine &filterLine, const QString &filterName) const
{
    if (filterLine.isValid())
        return true;
    refuse(filterName, filterLine.error());
    return false;
}

void FilterSection::refuse(const QString &filterName, const QString &reason)
{
    sendMessage(ERROR, MessageText(QObject::tr("AviSynth script: no %1 line, %2.")).arg(filterName, reason));
}

void FilterSection::trace(const QString &label, const QString &value) const
{
    if (value.isEmpty())
        sendMessage(PROCESSING, label);
    else
        sendMessage(PROCESSING, label, value);
}

void FilterSection::addComment(QStringList &script, const QString &name) const
{
    ::addComment(name, script);
}

void FilterSection::load(QStringList &script, const QStringList &plugins, const QStringList &scripts) const
{
    m_pluginHandler.loadPlugins(script, plugins);
    for (const QString &file : scripts)
        m_pluginHandler.import(script, QString(), file);
}

void FilterSection::addSetMTMode(QStringList &script, const QString &mode) const
{
    ::addSetMTMode(m_mtDisabled, script, mode);
}

QString FilterSection::convertToYv12(QStringList &script, const QString &clip, const QString &interlaced)
{
    QString scanOrder;
    QString interlacedText = interlaced;
    m_pluginHandler.callConvertToYv12(script, clip, scanOrder, interlacedText, m_progressiveInput,
                                      m_inputColorSampling, m_colorSamplingUnchanged);
    return interlacedText;
}

QString FilterSection::convertToRGB(QStringList &script, const QString &clip)
{
    QString scanOrder;
    QString interlacedText;
    m_pluginHandler.callConvertToRGB(script, clip, scanOrder, interlacedText, m_progressiveInput,
                                     m_colorSamplingUnchanged);
    return interlacedText;
}

void FilterSection::appendLine(QStringList &script, const QString &text)
{
    script.append(text);
    m_colorSamplingUnchanged = false;
}

void FilterSection::appendLine(QStringList &script, const FilterLine &filterLine)
{
    appendLine(script, filterLine.text());
}

QString FilterSection::getsHandledByAutoThroughAvisynth() const
{
    return m_pluginHandler.getsHandledByAutoThroughAvisynth(m_progressiveInput);
}

