/*
 * Turns the configuration tab's section names into page numbers, applies the chosen look to the
 * whole application and carries container tags into the stored tag additions. Settings are read
 * and written through the base class by field name; the only state kept here is the style name
 * found at construction and the tags of the current container. setCurrentContainer stores the tags
 * before it calls adjustContainerTags, which works on the stored copy.
 */
#include "gui/config/MiscModelMediator.h"

#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "gui/config/TagAdditions.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString tabName = QStringLiteral("VdxMiscTab");

} // namespace

MiscModelMediator::MiscModelMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("MiscModelMediator"));
    // Taken at construction, before applyWindowStyle can replace the style, because this name is
    // what "default" leads back to.
    if (QStyle *style = QApplication::style())
        m_startStyleName = style->objectName();
}

int MiscModelMediator::sectionPage(const QString &sectionName)
{
    // Names and pages are not one to one: "Output" and "Container Settings" both open page 1. A
    // page number has to match the order of the pages in the stacked widget.
    static const QList<QPair<QString, int>> sections{
        {QStringLiteral("Input"), 0},          {QStringLiteral("Output"), 1},
        {QStringLiteral("Container Settings"), 1}, {QStringLiteral("Filename Generation"), 2},
        {QStringLiteral("Thumbnail Settings"), 3}, {QStringLiteral("MKV Tags"), 4},
        {QStringLiteral("Internals"), 5},      {QStringLiteral("Automation"), 6},
        {QStringLiteral("Path"), 7},           {QStringLiteral("Tools"), 8},
        {QStringLiteral("Profiles"), 9},       {QStringLiteral("View"), 10},
        {QStringLiteral("Communication"), 11}};
    for (const auto &section : sections) {
        if (section.first == sectionName)
            return section.second;
    }
    return -1;
}

void MiscModelMediator::handleTrigger(const QString &actionText, const QString &name)
{
    // Triggers of other tabs are ignored silently; an unknown section of this tab is reported and
    // leaves the page as it is.
    if (name != tabName)
        return;
    const int page = sectionPage(actionText);
    if (page < 0) {
        sendMessage(ERROR, MessageText(tr("Unknown trigger name %1, please report!")).arg(actionText));
        return;
    }
    setValue(QStringLiteral("pageSelection"), page);
}

int MiscModelMediator::handleModelChanges(const VidraxModel *model, const QSet<QString> &changes)
{
    return ModelGuiMediator::handleModelChanges(model, changes);
}

void MiscModelMediator::applyWindowStyle()
{
    const QString name = getString(QStringLiteral("windowStyle"));
    // The setting may hold the plain or the translated word, so both count as the default.
    const QString wanted = name == QLatin1String("default") || name == tr("default") ? m_startStyleName : name;
    // Setting a style polishes every widget again: the style in use stays.
    const QStyle *current = QApplication::style();
    if (current && current->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
        return;
    // An unknown name leaves the current style in place.
    if (QStyle *style = QStyleFactory::create(wanted))
        QApplication::setStyle(style);
}

void MiscModelMediator::applyStyleSheet()
{
    // The cast gives null when there is no application object or it is not a QApplication, and
    // only that class has a style sheet.
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!application)
        return;
    const QString value = getString(QStringLiteral("qtStyle"));
    if (value == QLatin1String("default") || value == tr("default")) {
        application->setStyleSheet(QString());
        return;
    }
    QString sheet = readTextFrom(value, QStringLiteral("auto")).trimmed();
    // References inside the sheet are relative to the sheet's own folder.
    const QString folder = QFileInfo(relativeToAbsolutePath(value)).absolutePath();
    sheet.replace(QLatin1String("./"), folder + QLatin1Char('/'));
    // An empty sheet leaves the one in use; only the "default" choice clears it.
    if (!sheet.isEmpty())
        application->setStyleSheet(sheet);
}

void MiscModelMediator::setCurrentContainer(const QString &containerTags)
{
    m_currentContainerTags = containerTags;
    // Clearing has to come before the merge, or the new container's tags would be wiped too.
    // Without clearing, tags of earlier containers stay unless the new one holds the same tag.
    if (getBool(QStringLiteral("clearContainerTagsOnSourceChange")))
        setValue(QStringLiteral("tagAdditionValue"), QString());
    if (getBool(QStringLiteral("autoloadContainerTags")))
        adjustContainerTags();
}

void MiscModelMediator::adjustContainerTags()
{
    sendMessage(CONFIG, QStringLiteral("adjustContainerTags"), m_currentContainerTags);
    // Returns before the merge, so a container without tags leaves the additions exactly as
    // stored.
    if (m_currentContainerTags.trimmed().isEmpty())
        return;
    // merged reports entries from both texts here, so a malformed entry among the stored additions
    // is dropped as well.
    QStringList skipped;
    const QString merged =
        TagAdditions::merged(getString(QStringLiteral("tagAdditionValue")), m_currentContainerTags, skipped);
    // Entries that are no tag and text pair (a value holding a separator, an
    // old settings file) are not taken over.
    if (!skipped.isEmpty())
        sendMessage(LOG, tr("Container tags that are no 'tag <> value' pair are left out"), skipped);
    setValue(QStringLiteral("tagAdditionValue"), merged);
}
