// The subtitle tab's hand-overs: colour dialogs, the entry dialog, the ASS
// style adjuster and the extractor's run on another file.
#include "subtitles/VdxSubtitleTab.h"

#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleExtraction.h"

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
    // ASS colour order: alpha (always 00 here), blue, green, red.
    return QStringLiteral("00%1%2%3")
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'));
}

void VdxSubtitleTab::openEntryDialog(const QString &entry)
{
    Q_UNUSED(entry)
    sendMessage(POPUP, tr("Forgot to implement action for"), tr("modify"));
}

void VdxSubtitleTab::startAssAdjuster(const QString &path)
{
    Q_UNUSED(path)
    sendMessage(POPUP, tr("Forgot to implement action for"), tr("Overwrite ass styling"));
}

void VdxSubtitleTab::extractFromFile(const QString &file, const QString &description)
{
    // The extractor's run on a file of the user's choice (not the input).
    const bool started = QMetaObject::invokeMethod(m_extractor.data(), "extractSubtitleFromFile",
                                                   Q_ARG(QString, file), Q_ARG(QString, description));
    if (!started)
        sendMessage(ERROR, MessageText(tr("Couldn't extract a subtitle from %1: the extractor can't read other files."))
                               .arg(file));
}
