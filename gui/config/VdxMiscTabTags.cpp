// Matroska tag additions, the custom font folder and the shortcut overview
// of the configuration tab.
#include "gui/config/VdxMiscTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/tables/FileTypes.h"
#include "core/messaging/Messaging.h"
#include "gui/config/TagAdditions.h"
#include "ui_VdxMiscTab.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {

// Edits the Matroska tag additions, which the model keeps as one string in this field, and adds
// the font folder clean-up and the shortcut text. Adding, editing and removing work alike: the
// string is split into entries, the list is changed, and the joined result is written back through
// the mediator. Editing and removing use the row of the list widget as the index into those
// entries, so the widget must show them in the field's order.
const QString additionsField = QStringLiteral("tagAdditionValue");

} // namespace

void VdxMiscTab::setQueueBackground(bool show)
{
    // No hint image is shipped for the tag additions: asking for one only
    // gets a warning on the console. An empty list stays plain.
    Q_UNUSED(show)
    setBackgroundImage(false, ui->mkvTagAdditionListWidget, QString());
}

void VdxMiscTab::on_addMkvTagPushButton_clicked()
{
    if (!m_mediator)
        return;
    // Trimmed first, so a text of blanks only counts as empty and ends below with a log line
    // instead of a popup.
    const QString text = ui->mkvTagValueLineEdit->text().trimmed();
    if (text.contains(TagAdditions::valueSeparator())) {
        sendMessage(POPUP, tr("' < > ' is not allowed inside a tag text."));
        return;
    }
    // The entries are joined by " ### ": such a text would split into a
    // broken entry.
    if (text.contains(TagAdditions::entrySeparator())) {
        sendMessage(POPUP, tr("' ### ' is not allowed inside a tag text."));
        return;
    }
    if (text.isEmpty()) {
        sendMessage(GUI, QStringLiteral("ignoring addMkvTag since text is empty!"));
        return;
    }
    const QString tag = m_mediator->getString(QStringLiteral("mkvTags"));
    QStringList entries = TagAdditions::entries(m_mediator->getString(additionsField));
    for (const QString &entry : entries) {
        // Compares what stands before the first value separator, so each tag can be added once. An
        // entry without a separator is compared as a whole.
        if (entry.section(TagAdditions::valueSeparator(), 0, 0) == tag) {
            sendMessage(POPUP, MessageText(tr("There's already a tag value for %1!")).arg(tag));
            return;
        }
    }
    entries << tag + TagAdditions::valueSeparator() + text;
    // The whole list is sorted again on every addition. The comparison is by character code, so
    // "Zeta" comes before "alpha".
    entries.sort(Qt::CaseSensitive);
    m_mediator->setValue(additionsField, entries.join(TagAdditions::entrySeparator()));
}

void VdxMiscTab::on_editMkvTagPushButton_clicked()
{
    if (!m_mediator)
        return;
    const int row = ui->mkvTagAdditionListWidget->currentRow();
    QListWidgetItem *item = ui->mkvTagAdditionListWidget->currentItem();
    if (row < 0 || !item)
        return;
    QString tag;
    QString text;
    // Copies tag and text out of the item before the model is written; the item is not used after
    // that.
    if (!TagAdditions::splitEntry(item->text(), tag, text)) {
        // Only an old settings file holds such an entry; it stays where it is.
        sendMessage(POPUP, MessageText(tr("'%1' is no 'tag <> value' entry and can't be edited.")).arg(item->text()));
        return;
    }
    // Editing takes the entry out of the field and puts its parts into the inputs; adding it again
    // stores the change. If it stayed in the field, the duplicate check of the add button would
    // refuse the same tag. Until it is added again, the entry exists only in the inputs.
    m_mediator->setValue(QStringLiteral("mkvTags"), tag);
    ui->mkvTagValueLineEdit->setText(text);
    QStringList entries = TagAdditions::entries(m_mediator->getString(additionsField));
    // Guards against a row beyond the entries in the field; the field is then written back with
    // its entries unchanged.
    if (row < entries.size())
        entries.removeAt(row);
    m_mediator->setValue(additionsField, entries.join(TagAdditions::entrySeparator()));
}

void VdxMiscTab::on_removeMkvTagPushButton_clicked()
{
    if (!m_mediator)
        return;
    const int row = ui->mkvTagAdditionListWidget->currentRow();
    if (row < 0)
        return;
    QStringList entries = TagAdditions::entries(m_mediator->getString(additionsField));
    if (row < entries.size())
        entries.removeAt(row);
    m_mediator->setValue(additionsField, entries.join(TagAdditions::entrySeparator()));
    // Selects the row above the removed one, or the first: after removing row 2, row 1 is current.
    // The count is read after the write, so an emptied list is left without a selection.
    if (ui->mkvTagAdditionListWidget->count() > 0)
        ui->mkvTagAdditionListWidget->setCurrentRow(row > 0 ? row - 1 : 0);
}

void VdxMiscTab::on_mkvTagAdditionListWidget_currentTextChanged(const QString &currentText)
{
    // A single row with blank text is treated like an empty list.
    setQueueBackground(ui->mkvTagAdditionListWidget->count() == 1 && currentText.isEmpty());
}

void VdxMiscTab::on_clearFontFolderPushButton_clicked()
{
    const QString folder = m_mediator ? m_mediator->getString(QStringLiteral("customFontPath")) : QString();
    // Must stay ahead of the deletion: QDir takes an empty path as the working directory, so the
    // loop below would build its paths there.
    if (folder.isEmpty())
        return;
    sendMessage(GUI, QStringLiteral("Cleaning ") + folder);
    const QStringList files = collectFontFiles(folder);
    sendMessage(GUI, QStringLiteral("Going to delete"), files);
    // Files are deleted one by one and a failure is only logged, so one locked font does not keep
    // the others from being removed.
    for (const QString &file : files) {
        const QString path = QDir(folder).filePath(file);
        if (QFile::remove(path))
            sendMessage(TOOLS, QStringLiteral(" deleted"), path);
        else
            sendMessage(TOOLS, QStringLiteral(" couldn't delete"), path);
    }
}

QString VdxMiscTab::shortCutOverview()
{
    // Static and free of widgets, so the text can be had without a tab. The empty strings become
    // blank lines between the groups, and the colons are added outside tr(), so translators see
    // only the words.
    const QStringList lines{tr("Vidrax has a bunch of shortcuts:"),
                            QString(),
                            tr("FX") + QLatin1Char(':'),
                            tr("F1 to F10 -> Will open the tab with number X"),
                            tr("F11 -> Minimize to system tray"),
                            tr("F12 -> Close Vidrax"),
                            QString(),
                            tr("SHIFT + FX") + QLatin1Char(':'),
                            tr("F1 -> Start"),
                            tr("F2 -> Add to Queue"),
                            tr("F3 -> De-/Activates Main->Generate"),
                            tr("F4 -> De-/Activates Main->All subtitles"),
                            tr("F5 -> Triggers Main->Extract Subtitles"),
                            tr("F6 -> Triggers Main->Extract&Add Subtitles"),
                            tr("F7 -> Clear log"),
                            tr("F8 -> Aborts autocrop and subtitle extraction"),
                            tr("F9 -> De-/Aactivates the toolTips"),
                            tr("F10 -> Show/Hide toolTip-sidebar"),
                            tr("F11 -> Show/Hide the separate Log-window"),
                            tr("F12 -> Save Defaults")};
    return lines.join(QLatin1String("\r\n"));
}

void VdxMiscTab::on_showShortCutsPushButton_clicked()
{
    sendMessage(POPUP, shortCutOverview());
}
