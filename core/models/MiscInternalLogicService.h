#pragma once

#include "core/model/VidraxModelService.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

// The configuration area's logic service: the one program-wide object that
// GlobalDataModel registers. It acts only on changes of the property "value"
// and, chosen by the field name, adjusts dependent fields of the same model
// through the service operations (setValue, setEnabled, doSet). The
// configuration area installs its rules here, one per field name; a field
// without a rule changes nothing else.
class MiscInternalLogicService : public VidraxModelService
{
public:
    using Rule = std::function<void(MiscInternalLogicService *service, VidraxModel *model,
                                    const QVariant &value)>;

    static MiscInternalLogicService *instance();

    // Replaces the rule of a field; an empty rule removes it.
    void setRule(const QString &field, Rule rule);
    bool hasRule(const QString &field) const { return m_rules.contains(field); }

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;

private:
    MiscInternalLogicService();

    QHash<QString, Rule> m_rules;
};
