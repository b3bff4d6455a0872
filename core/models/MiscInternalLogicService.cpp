/*
 * Keeps at most one rule per field name and, when a field's "value" property changes, runs that
 * field's rule with the model and the new value.
 */
#include "core/models/MiscInternalLogicService.h"

MiscInternalLogicService::MiscInternalLogicService()
{
    m_name = QStringLiteral("MiscInternalLogicService");
}

MiscInternalLogicService *MiscInternalLogicService::instance()
{
    static MiscInternalLogicService service;
    return &service;
}

void MiscInternalLogicService::setRule(const QString &field, Rule rule)
{
    // Empty rules are never stored, so hasRule() is true only for a callable one.
    if (rule)
        m_rules.insert(field, std::move(rule));
    else
        m_rules.remove(field);
}

void MiscInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                 const QString &property, const QVariant &value)
{
    if (property != QLatin1String("value"))
        return;
    // A copy: a rule may replace rules while it runs.
    const Rule rule = m_rules.value(field);
    // A field without a rule yields an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (rule)
        rule(this, model, value);
}
