/*
 * Publishes the restriction names to a model and passes the model behind a chosen name to the
 * stored mediators. setMediators has to run before a choice is made, since setCurrentRestriction
 * reaches only the mediators stored at that moment.
 */
#include "core/gui/RestrictionHandler.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

RestrictionHandler::RestrictionHandler(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("RestrictionHandler"));
}

void RestrictionHandler::setMediators(const QList<ModelGuiMediator *> &mediators)
{
    m_mediators.clear();
    for (ModelGuiMediator *mediator : mediators)
        m_mediators.append(mediator);
}

void RestrictionHandler::setRestrictionModels(VidraxModel *model)
{
    sendMessage(INTERNALS, QStringLiteral("    setRestrictionModels"));
    if (!model)
        return;
    QStringList names{tr("none")};
    names += m_restrictionModels.keys();
    model->setElements(QStringLiteral("restrictValue"), names);
    // The first name is "none", so a second one means that a restriction model exists.
    if (names.size() > 1)
        model->setValue(QStringLiteral("restrictStack"), 1);
}

void RestrictionHandler::setCurrentRestriction(const QString &name)
{
    // Stays null for an empty, unknown or "none" name, and that null is handed on too.
    VidraxModel *chosen = nullptr;
    if (!name.isEmpty() && name != tr("none"))
        chosen = m_restrictionModels.value(name, nullptr);
    for (const QPointer<ModelGuiMediator> &mediator : qAsConst(m_mediators))
        if (mediator)
            mediator->setCheckAgainst(chosen);
}
