#pragma once

#include "core/gui/ModelGuiMediator.h"

#include <QSet>
#include <QString>

class VidraxModel;

// The one mediator of FilteringModel. The crop and resize tab, the filtering
// tab and the AviSynth filter tab register their widgets through it, and their
// page menus reach it as handleTrigger(action text, tab object name), which
// writes the page index field of that tab.
class FilteringMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    FilteringMediator(QObject *parent, VidraxModel *model);

    void handleTrigger(const QString &actionText, const QString &tabName) override;

    // Writes the position of text among the elements of listField into the
    // integer field indexField; a text that is no element is reported and
    // changes nothing.
    void setIndexFromElements(const QString &text, const QString &listField, const QString &indexField);

protected slots:
    int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes) override;
};
