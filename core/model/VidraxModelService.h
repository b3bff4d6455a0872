#pragma once

#include <QString>
#include <QVariant>

class VidraxModel;

// Base of the logic services: the rules of one settings area ("when this
// field changes, that field must follow"). One process-wide object per
// service class; a model registers its area's object and calls it
// synchronously for every recorded property change. A service writes back
// through the model's doSet and never emits anything itself.
class VidraxModelService
{
public:
    virtual ~VidraxModelService();

    // The area's rules; called by VidraxModel::doSet after a change was recorded.
    virtual void handleFieldChange(VidraxModel *model, const QString &field,
                                   const QString &property, const QVariant &value) = 0;

    // Writes through the model's doSet (recorded and passed to the services
    // again, but not announced on its own).
    virtual bool doSet(VidraxModel *model, const QString &field, const QString &property,
                       const QVariant &value);
    virtual bool setValue(VidraxModel *model, const QString &field, const QVariant &value);
    virtual bool setEnabled(VidraxModel *model, const QString &field, bool enabled);

    // The subclass's class name; used in traces only.
    QString name() const { return m_name; }

protected:
    QString m_name;
};
