/*
 * Prepares folders and saved defaults for tests of the window, and judges whether a notice label
 * can be read in full. The set-up functions report failure by returning false or an empty string
 * and leave stopping to the caller. The notice check takes the label's tool tip as the full list,
 * compares the shown text with it, and returns the first problem found as a sentence.
 */
#include "support/WindowSetUp.h"

#include "support/ConversionRun.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>

namespace WindowSetUp {

bool screenshotFolder(QDir &folder, const QString &test)
{
    folder.setPath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/") + test);
    // Removing a folder that does not exist counts as success, so a first run passes too. The test
    // name must not be empty, or the whole screenshots folder would be emptied.
    if (!folder.removeRecursively() || !folder.mkpath(QStringLiteral(".")))
        return false;
    qInfo("screenshots go to %s", qPrintable(folder.absolutePath()));
    return true;
}

QString savedDefaults(const QTemporaryDir &dir, const QString &audioHandling, QString &output)
{
    // Set before anything can fail, so the caller has this path even when the result is empty.
    output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString settingsFolder = dir.filePath(QStringLiteral("settings"));
    if (!QDir().mkpath(output) || !QDir().mkpath(temp) || !QDir().mkpath(settingsFolder))
        return QString();
    const bool written = ConversionRun::writeDefaults(
        settingsFolder, ConversionRun::runSettings(output, temp, false)
                            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                          QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                                          QStringLiteral("MainTabModel/audioHandling=") + audioHandling});
    return written ? settingsFolder : QString();
}

namespace {

// The items of a notice's text: its lines after a lead that ends in ":",
// without their marks.
QStringList noticeItems(const QString &text)
{
    // "Reasons:\n• a\n• b" gives "a" and "b". A lone line ending in ":" stays, being the only item
    // there is.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.first().endsWith(QLatin1Char(':')) && !lines.first().startsWith(QStringLiteral("• ")))
        lines.removeFirst();
    for (QString &line : lines) {
        if (line.startsWith(QStringLiteral("• ")))
            line = line.mid(2);
    }
    return lines;
}

} // namespace

QString noticeReadingProblem(const QLabel *notice)
{
    if (!notice || !notice->isVisible())
        return QStringLiteral("no notice is shown");
    const QString whole = notice->toolTip();
    const QString shown = notice->text();
    const QStringList all = noticeItems(whole);
    const QStringList visible = noticeItems(shown);
    if (all.isEmpty() || visible.isEmpty() || visible.first() != all.first())
        return QStringLiteral("the notice shows \"%1\", not its first item \"%2\" whole")
            .arg(shown, all.value(0));
    // Nothing of it scrolled away, all of it inside the window.
    const QWidget *window = notice->window();
    // Everything below is compared in the window's coordinates, as the label may sit inside nested
    // scroll areas, each with its own viewport.
    QRect area(notice->mapTo(window, QPoint(0, 0)), notice->size());
    for (const QWidget *above = notice->parentWidget(); above && above != window; above = above->parentWidget()) {
        if (const auto *scroll = qobject_cast<const QScrollArea *>(above)) {
            const QRect viewport(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
            if (!viewport.contains(area))
                return QStringLiteral("the notice is %1 high in a room of %2: part of it is scrolled away")
                    .arg(notice->height())
                    .arg(scroll->viewport()->height());
        }
    }
    // Text can be cut off inside the label itself, which the viewport test cannot notice: the
    // layout may grant less height than the wrapped text needs at this width.
    if (notice->heightForWidth(notice->width()) > notice->height())
        return QStringLiteral("the notice needs %1 pixels and has %2").arg(notice->heightForWidth(notice->width())).arg(notice->height());
    if (!window->rect().contains(area))
        return QStringLiteral("the notice lies outside the window");
    // What it leaves out is counted.
    static const QRegularExpression more(QStringLiteral("^… and (\\d+) more: the Log tab lists them all\\.$"));
    const QRegularExpressionMatch counted = more.match(visible.last());
    // The counting line is itself the last visible entry, so it is taken off. With five items in
    // the tool tip, two shown items and "… and 3 more" add up; without that line all five must be
    // shown.
    const int shownItems = counted.hasMatch() ? visible.size() - 1 : visible.size();
    if (shownItems + (counted.hasMatch() ? counted.captured(1).toInt() : 0) != all.size())
        return QStringLiteral("the notice shows %1 of %2 items and says \"%3\"")
            .arg(shownItems)
            .arg(all.size())
            .arg(visible.last());
    // A right total is not enough: the shown items must be the first ones of the tool tip, in its
    // order.
    for (int i = 0; i < shownItems; ++i) {
        if (visible.at(i) != all.value(i))
            return QStringLiteral("the notice's item %1 is \"%2\", not \"%3\"").arg(i + 1).arg(visible.at(i), all.value(i));
    }
    return QString();
}

} // namespace WindowSetUp
