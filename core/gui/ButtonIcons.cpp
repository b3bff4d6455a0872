#include "core/gui/ButtonIcons.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>
#include <QTextDocument>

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
        {QStringLiteral("addToQueue.png"), QStringLiteral("list-add")},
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

// Buttons that are enabled most of the time whose theme icon may be drawn
// grey (Adwaita's full-colour renditions of the media icons are), so that an
// enabled button looks disabled: they take the theme's symbolic glyph, in
// the text colour, where the theme has one. Disabled, the glyph greys as the
// text does.
const QSet<QString> &glyphImages()
{
    static const QSet<QString> images{
        QStringLiteral("start.png"),    QStringLiteral("startQueue.png"), QStringLiteral("pause.png"),
        QStringLiteral("stop.png"),     QStringLiteral("stop_all.png"),   QStringLiteral("postpone.png"),
        QStringLiteral("abort.png"),    QStringLiteral("abort_all.png"),
    };
    return images;
}

// The buttons that act on every job beside those that act on the chosen
// ones: the same picture, twice over, so the two never look alike.
const QSet<QString> &allJobsImages()
{
    static const QSet<QString> images{QStringLiteral("stop_all.png"), QStringLiteral("abort_all.png")};
    return images;
}

// The icon drawn twice, the second copy below and right of the first, at
// every size the icon has.
QIcon doubled(const QIcon &single)
{
    QIcon result;
    for (const QSize &size : single.availableSizes()) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        const QSize part = size * 3 / 4;
        const QPixmap copy = single.pixmap(part);
        QPainter painter(&pixmap);
        painter.drawPixmap(QRect(QPoint(0, 0), part), copy);
        painter.drawPixmap(QRect(QPoint(size.width() - part.width(), size.height() - part.height()), part), copy);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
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

// The "<name>-symbolic.symbolic.png" renditions of the current theme (or
// its fallback), every size, filled with the colour. Qt's theme lookup does
// not read these files, so they are found here by the theme's folder layout
// ("<size>/<context>/<file>"). A null icon when the theme has none.
QIcon glyphIcon(const QString &name, const QColor &colour)
{
    // The folders are read once per glyph and colour; tabs set their icons
    // again and again.
    static QHash<QString, QIcon> made;
    const QString key = name + QLatin1Char(' ') + colour.name(QColor::HexArgb);
    const auto known = made.constFind(key);
    if (known != made.constEnd())
        return known.value();
    QIcon &icon = made[key];
    const QString file = name + QStringLiteral("-symbolic.symbolic.png");
    QStringList themes{QIcon::themeName(), QIcon::fallbackThemeName()};
    themes.removeAll(QString());
    themes.removeDuplicates();
    for (const QString &theme : qAsConst(themes)) {
        for (const QString &searchPath : QIcon::themeSearchPaths()) {
            const QDir themeDir(QDir(searchPath).filePath(theme));
            if (!themeDir.exists())
                continue;
            for (const QString &size : themeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QDir sizeDir(themeDir.filePath(size));
                for (const QString &context : sizeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QString path = QDir(sizeDir.filePath(context)).filePath(file);
                    if (!QFileInfo::exists(path))
                        continue;
                    QImage image(path);
                    if (image.isNull())
                        continue;
                    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    QPainter painter(&image);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    painter.fillRect(image.rect(), colour);
                    painter.end();
                    icon.addPixmap(QPixmap::fromImage(image));
                }
            }
        }
        if (!icon.isNull())
            break;
    }
    return icon;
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
    const QString prefix = QStringLiteral(":/resources/buttons/");
    const QString image = imageName.startsWith(prefix) ? imageName.mid(prefix.size()) : imageName;
    QIcon found;
    if (glyphImages().contains(image))
        found = glyphIcon(name, QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    if (!showsImage(found))
        found = QIcon::fromTheme(name);
    if (!showsImage(found))
        return QIcon();
    return allJobsImages().contains(image) ? doubled(found) : found;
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

void showBesideText(QAbstractButton *button, const QIcon &icon)
{
    if (!button)
        return;
    // Where setButtonIcon keeps the text it took away.
    const char *const textProperty = "vidraxButtonText";
    if (!button->property(textProperty).isValid())
        button->setProperty(textProperty, button->text());
    button->setText(button->property(textProperty).toString());
    // Sized by its text and icon, like any button with a text.
    button->setMinimumSize(0, 0);
    button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!showsImage(icon)) {
        button->setIcon(QIcon());
        return;
    }
    const int side = button->fontMetrics().height() * 3 / 2;
    button->setIcon(icon);
    button->setIconSize(QSize(side, side));
}

QString shownName(const QAbstractButton *button)
{
    if (!button)
        return QString();
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    if (!text.trimmed().isEmpty())
        return text.trimmed();
    // The tool tip's first words up to its colon, without its markup.
    QTextDocument tip;
    tip.setHtml(button->toolTip());
    const QString plain = tip.toPlainText().trimmed();
    const int colon = plain.indexOf(QLatin1Char(':'));
    return (colon > 0 ? plain.left(colon) : plain.section(QLatin1Char('\n'), 0, 0)).trimmed();
}

} // namespace ButtonIcons
