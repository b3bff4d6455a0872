// The subtitle tab's hand-overs: colour dialogs, the entry dialog, the ASS
// style adjuster and the extractor's run on another file.
#include "subtitles/VdxSubtitleTab.h"

#include "subtitles/AssAdjuster.h"
#include "subtitles/ModifySubtitleEntry.h"
#include "subtitles/SubtitleExtractor.h"

#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"

#include <QColorDialog>

void VdxSubtitleTab::chooseColor(void (VdxSubtitleTab::*setter)(const QColor &))
{
    // Shown without waiting: the choice arrives as a signal.
    auto *dialog = new QColorDialog(this);
    connect(dialog, &QColorDialog::colorSelected, this, setter);
    presenter()->openDialog(dialog, [](int) {});
}

QString VdxSubtitleTab::colorText(const QColor &color)
{
    return assColorText(color);
}

void VdxSubtitleTab::openEntryDialog(const QString &entry)
{
    auto *dialog = qobject_cast<ModifySubtitleEntry *>(m_entryDialog.data());
    if (!dialog) {
        dialog = new ModifySubtitleEntry(this, m_mediator);
        connect(dialog, &ModifySubtitleEntry::replace, this, &VdxSubtitleTab::replace);
        m_entryDialog = dialog;
    }
    dialog->setEntry(entry);
    // Not modal: the queue stays usable while the entry is edited.
    dialog->show();
}

void VdxSubtitleTab::startAssAdjuster(const QString &path)
{
    delete m_adjuster.data();
    auto *adjuster = new AssAdjuster(this, path, m_mediator);
    m_adjuster = adjuster;
    connect(adjuster, &AssAdjuster::finished, this, &VdxSubtitleTab::assAdjustedFinished);
    adjuster->adjust();
}

void VdxSubtitleTab::extractFromFile(const QString &file, const QString &description)
{
    auto *extractor = qobject_cast<SubtitleExtractor *>(m_extractor.data());
    if (!extractor) {
        sendMessage(ERROR, MessageText(tr("Couldn't extract a subtitle from %1: the extractor can't read other files."))
                               .arg(file));
        return;
    }
    extractor->extractSubtitleFromFile(file, description);
}
