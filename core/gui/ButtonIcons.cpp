#include "core/gui/ButtonIcons.h"

#include <QHash>
#include <QStandardPaths>

namespace {

// Image name -> freedesktop icon name. Images without a fitting standard
// icon (the queue-per-chapter and per-title buttons, the donation button)
// are left out: their buttons show their text.
const QHash<QString, QString> &themeNames()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("inputFile.png"), QStringLiteral("document-open")},
        {QStringLiteral("dvdInput.png"), QStringLiteral("media-optical")},
        {QStringLiteral("bluRayInput.png"), QStringLiteral("media-optical")},
        {QStringLiteral("outputFile.png"), QStringLiteral("document-save-as")},
        {QStringLiteral("add.png"), QStringLiteral("list-add")},
        {QStringLiteral("extract.png"), QStringLiteral("document-save")},
        {QStringLiteral("addToQueue.png"), QStringLiteral("go-next")},
        {QStringLiteral("load.png"), QStringLiteral("document-open")},
        {QStringLiteral("startQueue.png"), QStringLiteral("media-playback-start")},
        {QStringLiteral("preview.png"), QStringLiteral("video-display")},
        {QStringLiteral("previewSubs.png"), QStringLiteral("video-display")},
        // the filtering tab's previews (with the filter view on: the dual
        // view) and its interlacing check
        {QStringLiteral("preview_filter.png"), QStringLiteral("preferences-desktop-display")},
        {QStringLiteral("preview_AVS.png"), QStringLiteral("document-print-preview")},
        {QStringLiteral("preview_AVS_filter.png"), QStringLiteral("document-print-preview")},
        {QStringLiteral("analyze.png"), QStringLiteral("edit-find")},
        // the crop and resize tab's crop preview and crop detection
        {QStringLiteral("preview_crop.png"), QStringLiteral("zoom-fit-best")},
        {QStringLiteral("autoCrop.png"), QStringLiteral("edit-cut")},
        // the job queue's buttons
        {QStringLiteral("start.png"), QStringLiteral("media-playback-start")},
        {QStringLiteral("pause.png"), QStringLiteral("media-playback-pause")},
        {QStringLiteral("stop.png"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("stop_all.png"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("postpone.png"), QStringLiteral("media-seek-forward")},
        {QStringLiteral("reset.png"), QStringLiteral("edit-undo")},
        {QStringLiteral("reset_all.png"), QStringLiteral("view-refresh")},
        {QStringLiteral("abort.png"), QStringLiteral("process-stop")},
        {QStringLiteral("abort_all.png"), QStringLiteral("process-stop")},
        {QStringLiteral("remove.png"), QStringLiteral("list-remove")},
        {QStringLiteral("remove_all.png"), QStringLiteral("edit-delete")},
        {QStringLiteral("clean.png"), QStringLiteral("edit-clear")},
        {QStringLiteral("down.png"), QStringLiteral("document-save")},
    };
    return table;
}

QString defaultThemeName()
{
    return QStringLiteral("Adwaita");
}

void ensureIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // With a desktop, Qt takes theme and folders from it; without one it
    // knows neither.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataFolders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    for (const QString &folder : dataFolders) {
        if (!paths.contains(folder))
            paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(defaultThemeName());
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(defaultThemeName());
}

} // namespace

namespace ButtonIcons {

QString themeIconName(const QString &imageName)
{
    const QString prefix = QStringLiteral(":/resources/buttons/");
    const QString name = imageName.startsWith(prefix) ? imageName.mid(prefix.size()) : imageName;
    return themeNames().value(name);
}

QIcon icon(const QString &imageName)
{
    const QString name = themeIconName(imageName);
    if (name.isEmpty())
        return QIcon();
    ensureIconTheme();
    const QIcon found = QIcon::fromTheme(name);
    return showsImage(found) ? found : QIcon();
}

bool showsImage(const QIcon &icon)
{
    return !icon.isNull() && !icon.availableSizes().isEmpty();
}

QStringList imageNames()
{
    QStringList names = themeNames().keys();
    names.sort();
    return names;
}

} // namespace ButtonIcons
