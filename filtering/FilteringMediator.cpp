#include "filtering/FilteringMediator.h"

#include "core/messaging/Messaging.h"

#include <QStringList>

namespace {

struct PageFields {
    const char *tabName;
    const char *listField;
    const char *indexField;
};

// Which element list and page index field a tab's menu action selects.
constexpr PageFields pageFields[] = {
    {"AvisynthFilterWidget", "avisynthStackElements", "avisynthStack"},
    {"VdxFilteringTab", "filterMenus", "filterStack"},
    {"VdxResizeTab", "cropResizeMenus", "mainMisc"},
};

} // namespace

FilteringMediator::FilteringMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("FilteringMediator"));
}

void FilteringMediator::handleTrigger(const QString &actionText, const QString &tabName)
{
    for (const PageFields &fields : pageFields) {
        if (tabName == QLatin1String(fields.tabName)) {
            setIndexFromElements(actionText, QString::fromLatin1(fields.listField),
                                 QString::fromLatin1(fields.indexField));
            return;
        }
    }
}

void FilteringMediator::setIndexFromElements(const QString &text, const QString &listField,
                                             const QString &indexField)
{
    const int index = getElements(listField).indexOf(text);
    if (index < 0) {
        sendMessage(ERROR, MessageText(tr("%1 isn't included in %2!")).arg(text, listField));
        return;
    }
    setValue(indexField, index);
}

int FilteringMediator::handleModelChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    return ModelGuiMediator::handleModelChanges(model, changes);
}
