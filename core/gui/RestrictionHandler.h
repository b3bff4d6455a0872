#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ModelGuiMediator;
class VidraxModel;

// Hands the restriction model in force to every mediator and offers the
// restriction names to the input tab's model. No restriction model exists
// yet, so "none" is the only choice.
class RestrictionHandler : public QObject
{
    Q_OBJECT
public:
    explicit RestrictionHandler(QObject *parent = nullptr);

    void setMediators(const QList<ModelGuiMediator *> &mediators);
    void setRestrictionModels(VidraxModel *model);

public slots:
    void setCurrentRestriction(const QString &name);

private:
    QList<QPointer<ModelGuiMediator>> m_mediators;
    QHash<QString, VidraxModel *> m_restrictionModels;
};
