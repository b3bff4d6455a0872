// The main window's view: which area tabs it shows and in which order, its
// title, and its size and place between runs.
#include "gui/VidraxMainWindow.h"

#include "ui_VdxMainWindow.h"

#include "core/gui/VdxLog.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/VdxJobManagerTab.h"

#include <QDir>
#include <QCoreApplication>
#include <QSettings>
#include <QTabWidget>

namespace {

struct AreaPage
{
    const char *field;
    const char *title;
};

// The settings areas of the advanced view, after the input tab.
constexpr AreaPage advancedPages[] = {
    {"x264", "x264"},       {"ProRes", "ProRes"},   {"cudaH264", "Cuda H.264"},    {"DivX265", "DivX265"},
    {"x265", "x265"},       {"Kvazaar", "Kvazaar"}, {"Xvid", "Xvid"},              {"VP8/9", "VP8/9"},
    {"Crop/Resize", "Crop/Resize"}, {"Filtering", "Filtering"}, {"Subtitle", "Subtitle"}, {"Audio", "Audio"},
    {"Tags", "Tags"},       {"Chapter", "Chapter"}, {"Muxing", "Muxing"},
};

} // namespace

void VidraxMainWindow::updateTabView()
{
    QTabWidget *tabs = tabWidget();
    while (tabs->count() > 0)
        tabs->removeTab(0);
    int index = 0;
    const bool simpleAvailable = m_startUpSettings.simpleMode;
    const bool simple = simpleAvailable && m_simpleModeTab
                        && m_globalModel->getBool(QStringLiteral("simpleMainWindowMode"));
    if (!simple) {
        if (m_mainTab) {
            tabs->insertTab(index++, m_mainTab, tr("Main"));
            m_mainTab->show();
        }
        for (const AreaPage &page : advancedPages)
            updateTab(m_areaTabs.value(QLatin1String(page.field)), QLatin1String(page.field), tr(page.title), index);
        if (m_simpleModeTab)
            m_simpleModeTab->hide();
    } else {
        tabs->insertTab(index++, m_simpleModeTab, tr("Simple Mode"));
        updateTab(m_areaTabs.value(QStringLiteral("Tags")), QStringLiteral("Tags"), tr("Tags"), index);
        if (m_mainTab)
            m_mainTab->hide();
        m_simpleModeTab->show();
    }
    updateTab(m_areaTabs.value(QStringLiteral("Config")), QStringLiteral("Config"), tr("Config"), index);
    updateTab(m_jobTab, QStringLiteral("Jobs"), tr("Jobs"), index);
    updateTab(m_log, QStringLiteral("Log"), tr("Log"), index);
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);
}

void VidraxMainWindow::updateTab(QWidget *page, const QString &field, const QString &title, int &index)
{
    sendMessage(INTERNALS, QStringLiteral("updateTab ") + field);
    if (!page)
        return;
    if (m_mainWindowModel && m_mainWindowModel->getBool(field)) {
        sendMessage(INTERNALS, QStringLiteral(" -> show ") + field);
        tabWidget()->insertTab(index++, page, title);
        return;
    }
    sendMessage(INTERNALS, QStringLiteral(" -> hide ") + field);
    page->hide();
}

void VidraxMainWindow::simpleAdvancedChanged(bool simple)
{
    m_globalModel->setValue(QStringLiteral("simpleMainWindowMode"), simple);
    updateTabView();
}

void VidraxMainWindow::setTitle()
{
    setTitle(QString());
}

void VidraxMainWindow::setTitle(const QString &title)
{
    QString text = title;
    if (text.isEmpty()) {
        text = m_productTitle;
        addCurrentSource(text);
    }
    // The window system draws the title, also while the interface lock
    // keeps the window disabled: nothing of the window is painted for it.
    // Progress sets it many times a second while a job runs.
    setWindowTitle(text);
}

void VidraxMainWindow::addCurrentSource(QString &status)
{
    if (!m_mainTab || !m_mainTabModel)
        return;
    const int n = m_mainTabModel->getInt(QStringLiteral("currentSourceTitle"));
    if (n <= 0)
        return;
    const QStringList inputs = m_mainTabModel->getString(QStringLiteral("input")).split(QStringLiteral(" :*: "));
    if (inputs.size() < n)
        return;
    const QString source = inputs.at(n - 1).trimmed();
    if (source.isEmpty())
        return;
    const QString name = getFileName(source);
    if (name.isEmpty())
        return;
    status += QStringLiteral(" - ") + tr("Current input: ") + name;
}

QString VidraxMainWindow::windowGeometryFile() const
{
    QString path = relativeToAbsolutePath(m_settingsFolder);
    if (!path.isEmpty())
        path += QLatin1Char('/');
    return QDir::toNativeSeparators(path + QStringLiteral("VidraxWindowGeometry"));
}

void VidraxMainWindow::saveWindowPosition()
{
    // QSettings writes through a temporary file and renames it, so a failed
    // write leaves the last good file in place.
    QSettings settings(windowGeometryFile(), QSettings::IniFormat);
    // Where the user last opened an input: the file dialog opens there
    // after a restart.
    if (m_mainTab && !m_mainTab->lastInputFolder().isEmpty())
        settings.setValue(QStringLiteral("lastInputFolder"), m_mainTab->lastInputFolder());
    // Without a display the window was never shown: its geometry is only
    // the restored one fitted to a screen nobody has, and saving it would
    // replace the place the user last gave the window.
    if (!m_withoutDisplay) {
        sendMessage(INFO, QStringLiteral(" saving current position"));
        settings.setValue(QStringLiteral("geometry"), saveGeometry());
        settings.setValue(QStringLiteral("state"), saveState(1));
    }
    settings.sync();
}

void VidraxMainWindow::restoreWindowPosition()
{
    const QSettings settings(windowGeometryFile(), QSettings::IniFormat);
    // A damaged file reads as no values; restoreGeometry and restoreState
    // refuse bytes they cannot read and leave the window as it is.
    const bool readable = settings.status() == QSettings::NoError;
    const QByteArray geometry = readable ? settings.value(QStringLiteral("geometry")).toByteArray() : QByteArray();
    // The window at the size its layouts give it before it is placed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A first start (or a place that can't be read) opens in the middle of
    // the screen.
    const bool first = geometry.isEmpty() || !restoreGeometry(geometry);
    // A first start opens at least at the size the tabs ask for.
    if (first)
        resize(size().expandedTo(sizeHint()));
    sendMessage(GUI, QStringLiteral("window place restored"), !first);
    const QByteArray state = readable ? settings.value(QStringLiteral("state")).toByteArray() : QByteArray();
    if (!state.isEmpty())
        restoreState(state, 1);
    if (m_mainTab && readable)
        m_mainTab->setLastInputFolder(settings.value(QStringLiteral("lastInputFolder")).toString());
    // The saved place was the screen of another session: it is fitted to
    // this one's free area now, and again once the frame is known.
    fitIntoScreen(first);
    sendMessage(GUI, QStringLiteral("window placed at"),
                QStringLiteral("%1,%2 %3x%4").arg(x()).arg(y()).arg(width()).arg(height()));
    m_fitWhenFramed = frameGeometry().size() == size();
    m_centreWhenFramed = first && m_fitWhenFramed;
}
