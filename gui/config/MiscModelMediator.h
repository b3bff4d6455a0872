#pragma once

#include "core/gui/ModelGuiMediator.h"

#include <QString>

// The mediator of the configuration tab on GlobalDataModel: besides the
// binding of its base it turns the tab's section names into pages, applies
// the chosen window style and style sheet, and keeps the tags of the current
// input container to merge them into the Matroska tag additions.
class MiscModelMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    MiscModelMediator(QObject *parent, VidraxModel *model);

    void handleTrigger(const QString &actionText, const QString &tabName) override;

    // The page of miscStackedWidget a section name leads to; -1 for a name
    // that is no section (compared case-sensitively).
    static int sectionPage(const QString &sectionName);

    void applyWindowStyle();
    void applyStyleSheet();
    // Merges the current container's tags into "tagAdditionValue"; a tag the
    // additions hold already takes the container's value.
    void adjustContainerTags();
    // The tags text of the new current input container ("" for none).
    void setCurrentContainer(const QString &containerTags);
    QString currentContainerTags() const { return m_currentContainerTags; }

public slots:
    int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    QString m_currentContainerTags;
    QString m_startStyleName;
};
