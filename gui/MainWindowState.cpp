// The main window's state: the interface lock, progress in the title and the
// tray, the tray itself, window flags, the side bar, the log windows, the
// function keys and closing.
#include "gui/VidraxMainWindow.h"

#include "filtering/resize/VdxResizeTab.h"

#include "ui_VdxMainWindow.h"

#include "core/gui/Presenter.h"
#include "core/gui/VdxLog.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageCentral.h"
#include "gui/stats/AVStats.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/process/ProgramEnd.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "filtering/resize/VdxResizeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "platform/Taskbar.h"
#include "core/subtitles/SubtitleExtraction.h"

#include <QDir>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>

void VidraxMainWindow::enableGui(bool enable)
{
    const int before = -m_guiLock.holds();
    const int delta = enable ? 1 : -1;
    // A release without a hold is its sender's fault; it is reported and
    // not counted, so it cannot cancel a later hold.
    if (enable && m_guiLock.holds() == 0)
        sendMessage(ERROR, QStringLiteral("EnableGUI value should not be > 0! value: %1").arg(before + delta)
                               + QStringLiteral("\r\n")
                               + QStringLiteral("Please create a debug output of the whole thing and report to Orvek."));
    const bool unlocked = m_guiLock.apply(enable);
    sendMessage(GUI, QStringLiteral("enableGui %1 + %2").arg(before).arg(delta)
                         + QStringLiteral(" = %1").arg(-m_guiLock.holds()));
    sendMessage(GUI, QStringLiteral(" enabled"), unlocked);
    if (!m_withoutDisplay) {
        tabWidget()->setEnabled(unlocked);
        return;
    }
    // Each change walks every widget of every tab. Without a display no input
    // can come between a hold and its release in the same turn (job creation
    // holds the lock around work that ends at once), so the state the turn
    // ends with is the only one the widgets need.
    if (m_lockStateQueued)
        return;
    m_lockStateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_lockStateQueued = false;
        tabWidget()->setEnabled(m_guiLock.holds() == 0);
    });
}

void VidraxMainWindow::runWithoutDisplay()
{
    m_withoutDisplay = true;
    setUpdatesEnabled(false);
    // Nobody sees its size: with a least size of its own the layouts ask
    // the window system (which has none to give) for no other.
    setMinimumSize(1, 1);
}

void VidraxMainWindow::setProgress(int percent, const QString &text)
{
    const QString title = m_globalModel->getBool(QStringLiteral("onlyShowPrecentInProgress"))
                              ? tr("%1%").arg(percent)
                              : text;
    setTaskbarProgress(percent, title);
    if (m_trayIcon)
        m_trayIcon->setToolTip(text);
}

void VidraxMainWindow::endJobProgress()
{
    // The title and the main tab's bar show a job's progress only while one
    // runs: a stopped or failed job sends no last 100 %.
    Platform::clearTaskbarProgress();
    setTitle();
    if (m_mainTab)
        m_mainTab->endProgress();
}

void VidraxMainWindow::setTaskbarProgress(int percent, const QString &title)
{
    if (percent >= 100) {
        Platform::clearTaskbarProgress();
        setTitle();
        return;
    }
    if (percent > 0)
        sendMessage(TITLE, title);
    Platform::setTaskbarProgress(percent);
}

bool VidraxMainWindow::initTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    delete m_trayIcon;
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(windowIcon());
    return connect(m_trayIcon, &QSystemTrayIcon::activated, this, &VidraxMainWindow::trayIconActivated);
}

void VidraxMainWindow::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger || !m_trayIcon)
        return;
    m_trayIcon->hide();
    m_messageCentral->setPopupsMuted(false);
    showNormal();
    raise();
    activateWindow();
}

void VidraxMainWindow::minimizeToTray()
{
    if (!m_trayIcon)
        return;
    m_messageCentral->setPopupsMuted(true);
    m_trayIcon->show();
    m_logWindowWasVisible = m_logDialog && m_logDialog->isVisible();
    if (m_logDialog)
        m_logDialog->hide();
    QTimer::singleShot(0, this, &QWidget::hide);
}

void VidraxMainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowMinimized
        && m_globalModel->getBool(QStringLiteral("minimizeToTray"))) {
        minimizeToTray();
        return;
    }
    if (event->type() == QEvent::WindowStateChange && m_logWindowWasVisible && m_logDialog)
        m_logDialog->show();
    if (event->type() == QEvent::StyleChange && ui)
        followWindowStyle();
    QMainWindow::changeEvent(event);
}

void VidraxMainWindow::fitWindowToContents()
{
    // The window keeps the size the user gave it and its contents follow it:
    // a page that needs more room makes it grow from its top-left corner,
    // nothing makes it shrink or move under the mouse.
    if (isMaximized() || isFullScreen())
        return;
    const QSize needed = minimumSizeHint();
    if (width() >= needed.width() && height() >= needed.height())
        return;
    resize(size().expandedTo(needed));
    // The size a page asks for stays inside the screen too.
    if (isVisible())
        fitIntoScreen(false);
}

void VidraxMainWindow::setMyWindowFlags()
{
    const bool onTop = m_globalModel && m_globalModel->getBool(QStringLiteral("alwaysStayOnTop"));
    Qt::WindowFlags flags = Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (onTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    // Changing the flags hides the window.
    if (wasVisible)
        show();
}

void VidraxMainWindow::updateToolTipBar(const QString &text)
{
    if (text.isNull())
        return;
    ui->toolTipBar->setText(text);
}

void VidraxMainWindow::toggleLogWindow()
{
    if (!m_logDialog) {
        m_logDialog = new QDialog(this, Qt::Tool);
        m_logDialog->setObjectName(QStringLiteral("logDialog"));
        m_logDialog->setWindowTitle(tr("Vidrax Log"));
        auto *layout = new QVBoxLayout(m_logDialog);
        layout->addWidget(m_logBrowser);
        m_logBrowser->show();
        m_logDialog->show();
        return;
    }
    m_logDialog->setVisible(!m_logDialog->isVisible());
}

void VidraxMainWindow::initLogTab()
{
    sendMessage(INFO, QStringLiteral("  log tab,..."));
    m_log = new VdxLog(this);
    m_messageCentral->registerLogger(m_log);
    tabWidget()->addTab(m_log, tr("Log"));
    m_tabWidgets << m_log;
}

StreamNode *VidraxMainWindow::currentVideoStream() const
{
    ContainerNode *container = m_mainTab ? m_mainTab->currentContainerNode() : nullptr;
    if (!container)
        return nullptr;
    const int index = m_mainTabModel->getInt(QStringLiteral("currentVideoTitle")) - 1;
    return container->videoStreams().value(index, nullptr);
}

void VidraxMainWindow::updateSelectionInfo()
{
    StreamNode *stream = currentVideoStream();
    if (!stream || !m_mainTabModel)
        return;
    const double length = m_mainTabModel->getString(QStringLiteral("cutEndTime")).toDouble()
                          - m_mainTabModel->getString(QStringLiteral("cutStartTime")).toDouble();
    stream->setValue(QStringLiteral("Selection length"), QString::number(length, 'g', 6));
    stream->setValue(QStringLiteral("Start pos"), m_mainTabModel->getString(QStringLiteral("cutStartTime")));
    if (m_avStats)
        m_avStats->showVideoStream(m_mainTabModel->getInt(QStringLiteral("currentVideoTitle")) - 1);
}

void VidraxMainWindow::keyPressEvent(QKeyEvent *event)
{
    // Only Shift alone picks a key's second action; Ctrl+Shift and the like
    // take the plain one.
    const bool shift = event->modifiers() == Qt::ShiftModifier;
    const int tabCount = tabWidget()->count();
    switch (event->key()) {
    case Qt::Key_F1: handleKeyF1(shift, tabCount); break;
    case Qt::Key_F2: handleKeyF2(shift, tabCount); break;
    case Qt::Key_F3: handleKeyF3(shift, tabCount); break;
    case Qt::Key_F4: handleKeyF4(shift, tabCount); break;
    case Qt::Key_F5: handleKeyF5(shift, tabCount); break;
    case Qt::Key_F6: handleKeyF6(shift, tabCount); break;
    case Qt::Key_F7: handleKeyF7(shift, tabCount); break;
    case Qt::Key_F8: handleKeyF8(shift, tabCount); break;
    case Qt::Key_F9: handleKeyF9(shift, tabCount); break;
    case Qt::Key_F10: handleKeyF10(shift, tabCount); break;
    case Qt::Key_F11:
        if (shift)
            toggleLogWindow();
        else
            minimizeToTray();
        break;
    case Qt::Key_F12: handleKeyF12(shift); break;
    default:
        // Other keys are not the window's.
        event->ignore();
        return;
    }
    event->accept();
}

void VidraxMainWindow::selectTab(int index, int tabCount, int needed)
{
    // A tab that is off stays greyed in its place: its key leaves the view
    // as it is, as a click on it does.
    if (tabCount > needed && index < tabWidget()->count() && tabWidget()->isTabEnabled(index))
        tabWidget()->setCurrentIndex(index);
}

void VidraxMainWindow::invertGlobalBool(const QString &field)
{
    m_globalModel->setValue(field, !m_globalModel->getBool(field));
}

void VidraxMainWindow::handleKeyF1(bool shift, int)
{
    if (shift)
        startJobs();
    else
        selectTab(0, tabWidget()->count(), 0);
}

void VidraxMainWindow::handleKeyF2(bool shift, int)
{
    if (shift && m_mainTab)
        m_mainTab->on_addToQueuePushButton_clicked();
    else if (!shift)
        selectTab(1, tabWidget()->count(), 0);
}

// F1 to F4 select their tab whatever the count: an index past the last tab
// changes nothing.
void VidraxMainWindow::handleKeyF3(bool shift, int)
{
    if (shift && m_mainTabModel)
        m_mainTabModel->setValue(QStringLiteral("generateOutputName"),
                                 !m_mainTabModel->getBool(QStringLiteral("generateOutputName")));
    else if (!shift)
        selectTab(2, tabWidget()->count(), 0);
}

void VidraxMainWindow::handleKeyF4(bool shift, int)
{
    // Shift+F4 switches "all subtitles" like its neighbours switch theirs.
    if (shift && m_mainTabModel)
        m_mainTabModel->setValue(QStringLiteral("allSubtitles"),
                                 !m_mainTabModel->getBool(QStringLiteral("allSubtitles")));
    else if (!shift)
        selectTab(3, tabWidget()->count(), 0);
}

void VidraxMainWindow::handleKeyF5(bool shift, int tabCount)
{
    if (shift && m_mainTab)
        m_mainTab->on_extractSubtitlePushButton_clicked();
    else if (!shift)
        selectTab(4, tabCount, 4);
}

void VidraxMainWindow::handleKeyF6(bool shift, int tabCount)
{
    if (shift && m_mainTab)
        m_mainTab->on_extractAndAddSubtitlePushButton_clicked();
    else if (!shift)
        selectTab(5, tabCount, 5);
}

void VidraxMainWindow::handleKeyF7(bool shift, int tabCount)
{
    if (!shift) {
        selectTab(6, tabCount, 6);
        return;
    }
    if (m_mainTab)
        m_mainTab->clearLog();
    if (m_log)
        m_log->clearLog();
    m_logBrowser->clear();
}

void VidraxMainWindow::handleKeyF8(bool shift, int tabCount)
{
    if (!shift) {
        selectTab(7, tabCount, 7);
        return;
    }
    if (SubtitleExtraction *extraction = m_mainTab ? m_mainTab->subtitleExtractor() : nullptr)
        extraction->abort();
    if (m_resizeTab)
        m_resizeTab->abortAutoCrop();
}

void VidraxMainWindow::handleKeyF9(bool shift, int tabCount)
{
    if (shift)
        invertGlobalBool(QStringLiteral("showToolTips"));
    else
        selectTab(8, tabCount, 8);
}

void VidraxMainWindow::handleKeyF10(bool shift, int tabCount)
{
    if (shift)
        invertGlobalBool(QStringLiteral("showToolTipSideBar"));
    else
        selectTab(9, tabCount, 9);
}

void VidraxMainWindow::handleKeyF12(bool shift)
{
    if (shift)
        saveDefaults();
    else
        close();
}

QScreen *VidraxMainWindow::screenToFit() const
{
    // The screen the window (its saved place) lies on most; a place on no
    // screen any more goes to the one the window system gave it.
    if (QScreen *screen = QGuiApplication::screenAt(frameGeometry().center()))
        return screen;
    if (QScreen *screen = this->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

std::optional<QMargins> VidraxMainWindow::knownFrameMargins(const QRect &geometry, const QRect &frame,
                                                            const QRect &free)
{
    // Qt reads the frame from the window manager's own windows; while the
    // manager is still building its frame (sized 1x1 at first), the frame
    // reads smaller than the window it holds. Placed by such a frame, a
    // first start's window had its top-left corner at the screen's centre.
    const QMargins margins(geometry.left() - frame.left(), geometry.top() - frame.top(),
                           frame.right() - geometry.right(), frame.bottom() - geometry.bottom());
    const int most = std::min(free.width(), free.height()) / 4;
    for (const int side : {margins.left(), margins.top(), margins.right(), margins.bottom()}) {
        if (side < 0 || side > most)
            return std::nullopt;
    }
    return margins;
}

QRect VidraxMainWindow::fittedGeometry(const QRect &geometry, const QMargins &margins, const QRect &free,
                                       const QSize &minimum, bool centre)
{
    // The window, frame included, inside the free part of the screen: no
    // edge lies off the screen or under a panel.
    const QRect frame = geometry.marginsAdded(margins);
    const QSize around(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize room = free.size() - around;
    // A window that stays where it is keeps its top-left corner where that
    // leaves it room enough: it is made smaller towards the screen's far
    // edges rather than moved.
    const QSize fromCorner = QSize(free.right() - frame.left() + 1, free.bottom() - frame.top() + 1) - around;
    if (!centre && free.contains(frame.topLeft()) && fromCorner.width() >= minimum.width()
        && fromCorner.height() >= minimum.height())
        room = room.boundedTo(fromCorner);
    QSize size = geometry.size();
    if (size.width() > room.width() || size.height() > room.height())
        size = size.boundedTo(room).expandedTo(minimum);
    QRect placed(frame.topLeft(), size + around);
    if (centre)
        placed.moveCenter(free.center());
    placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() - placed.width() + 1)));
    placed.moveTop(std::max(free.top(), std::min(placed.top(), free.bottom() - placed.height() + 1)));
    return placed.marginsRemoved(margins);
}

void VidraxMainWindow::fitIntoScreen(bool centre)
{
    if (isMaximized() || isFullScreen())
        return;
    // The size the layouts give the window first: what is fitted and
    // centred is the window as it will be shown.
    if (QLayout *own = layout())
        own->activate();
    if (width() < minimumSizeHint().width() || height() < minimumSizeHint().height())
        resize(size().expandedTo(minimumSizeHint()));
    QScreen *screen = screenToFit();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // A frame not known yet counts as none; it is fitted again once known.
    const QMargins margins = knownFrameMargins(geometry(), frameGeometry(), free).value_or(QMargins());
    const QRect fitted = fittedGeometry(geometry(), margins, free, minimumSize(), centre);
    if (fitted.size() != size())
        resize(fitted.size());
    // move() places the frame as Qt reads it.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    if (fitted.topLeft() != geometry().topLeft())
        move(fitted.topLeft() - frameOffset);
}

void VidraxMainWindow::followFirstPlacement()
{
    // Until the user first acts in the window, what the window manager does
    // with it is followed: its frame may come, or be known, or the manager
    // may move the window, long after the window showed on a loaded
    // machine. A first start is centred once its frame is known, and the
    // window, frame included, is brought back inside the free area whenever
    // it leaves it; a few times at most, so that it never fights a manager
    // that places it elsewhere on purpose.
    if (!m_placing || !isVisible() || m_placingFits >= 8 || isMaximized() || isFullScreen())
        return;
    QScreen *screen = screenToFit();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const std::optional<QMargins> margins = knownFrameMargins(geometry(), frameGeometry(), free);
    const bool framed = margins && !margins->isNull();
    if (framed && m_centreWhenFramed) {
        m_centreWhenFramed = false;
        ++m_placingFits;
        fitIntoScreen(true);
        return;
    }
    if (!free.contains(geometry().marginsAdded(margins.value_or(QMargins())))) {
        ++m_placingFits;
        fitIntoScreen(false);
    }
}

void VidraxMainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    followFirstPlacement();
}

void VidraxMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    followFirstPlacement();
}

bool VidraxMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle()) {
        // A window manager that frames the window where it stands moves
        // nothing: its frame shows when the window is exposed.
        if (event->type() == QEvent::Expose)
            followFirstPlacement();
        // The user's first click or key in the window: from here on the
        // window stands where the user leaves it.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            m_placing = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

QStringList VidraxMainWindow::settingsLostOnClose()
{
    // Settings saved on closing anyway, or not to be saved at all, are not
    // lost; an unattended run is not asked about its settings.
    if (m_globalModel->getBool(QStringLiteral("saveDefaultsOnClose")) || m_settingsFolderInUse
        || !m_autoAddMode.isEmpty())
        return {};
    return unsavedSettingsAreas();
}

bool VidraxMainWindow::closeNeedsConfirmation()
{
    // Asked only where closing loses something: jobs that would stop, or
    // settings that differ from the saved ones.
    const bool warnOnClose = m_globalModel->getBool(QStringLiteral("warnOnClose"));
    if (!warnOnClose && !m_globalModel->getBool(QStringLiteral("warnOnDiffConfig")))
        return false;
    if (warnOnClose && m_jobManager && !m_jobManager->runningParents().isEmpty())
        return true;
    return !settingsLostOnClose().isEmpty();
}

void VidraxMainWindow::closeEvent(QCloseEvent *event)
{
    sendMessage(INFO, QStringLiteral("got close event,.."));
    if (!event) {
        sendMessage(INFO, QStringLiteral(" but event is NULL"));
        return;
    }
    // The end is one-way: once asked for (by this window, a signal or the
    // queue's end) nothing asks again.
    if (ProgramEnd::instance()->isRequested()) {
        event->accept();
        return;
    }
    if (!closeNeedsConfirmation() || !presenter()->showsBoxes()) {
        closeVidrax();
        // Stopped jobs first end their tools; closeApplication follows.
        event->setAccepted(!ProgramEnd::instance()->isUnderWay());
        return;
    }
    // The answer comes from the box; until then the window stays.
    event->ignore();
    askBeforeClosing();
}

QString VidraxMainWindow::closeQuestion(const QStringList &unsaved) const
{
    MessageText question(tr("Do you really want to close Vidrax?"));
    const QStringList running = m_jobManager ? m_jobManager->runningParents() : QStringList();
    if (!running.isEmpty()) {
        // A user knows a job by the file it makes, not by its id.
        QStringList outputs;
        for (const QString &parent : running) {
            const QStringList ids = m_jobManager->subJobIds(parent);
            const Job *last = ids.isEmpty() ? nullptr : m_jobManager->job(ids.last());
            const QString output = last ? last->output() : QString();
            outputs << (output.isEmpty() ? parent : QDir::toNativeSeparators(output));
        }
        // Said in the number the jobs are.
        const QString stops = outputs.size() == 1
                                  ? tr("Running now: %1. Closing stops it; it stays in the queue as a waiting job, "
                                       "and after Vidrax is started again it waits until \"Start Queue\" is pressed.")
                                  : tr("Running now: %1. Closing stops them; they stay in the queue as waiting jobs, "
                                       "and after Vidrax is started again they wait until \"Start Queue\" is "
                                       "pressed.");
        question = question + QStringLiteral("<br/><br/>") + MessageText(stops).arg(outputs.join(QStringLiteral(", ")));
    }
    // Jobs that wait stay in the queue too; the user learns they are kept.
    const int waiting = m_jobTab ? int(m_jobTab->waitingParentIDs().size()) : 0;
    if (waiting > 0) {
        const QString kept = waiting == 1 ? tr("Waiting in the queue: 1 job. It stays there and, after Vidrax is "
                                               "started again, waits until \"Start Queue\" is pressed.")
                                          : tr("Waiting in the queue: %1 jobs. They stay there and, after Vidrax is "
                                               "started again, wait until \"Start Queue\" is pressed.")
                                                .arg(waiting);
        question = question + QStringLiteral("<br/><br/>") + MessageText(kept);
    }
    if (!unsaved.isEmpty()) {
        question = question + QStringLiteral("<br/><br/>")
                   + MessageText(tr("The settings of %1 differ from the saved ones and are lost unless they are "
                                    "saved now."))
                         .arg(unsaved.join(QStringLiteral(", ")));
    }
    return question.toString();
}

void VidraxMainWindow::askBeforeClosing()
{
    if (m_closeCheckBox)
        return;
    setEnabled(true);
    const QStringList unsaved = settingsLostOnClose();
    QMessageBox *box = createMessageBox(QMessageBox::Warning, this, tr("Close check"), closeQuestion(unsaved),
                                        QMessageBox::NoButton, QMessageBox::NoButton);
    // What runs and waits is told as it stands while the box is open.
    if (m_jobManager) {
        const auto follow = [this, box, unsaved] { box->setText(closeQuestion(unsaved)); };
        connect(m_jobManager, &JobManager::queueChanged, box, follow);
        connect(m_jobManager, &JobManager::jobFinished, box, follow);
        // A step's progress changes nothing of it; its stop or end does.
        connect(m_jobManager, &JobManager::updateJob, box, [follow](Job *job) {
            if (job && job->state() != STARTED)
                follow();
        });
    }
    QPushButton *save = nullptr;
    QPushButton *yes = nullptr;
    if (unsaved.isEmpty()) {
        yes = box->addButton(tr("Yes, close it"), QMessageBox::AcceptRole);
    } else {
        save = box->addButton(tr("Save and close"), QMessageBox::AcceptRole);
        yes = box->addButton(tr("Close without saving"), QMessageBox::DestructiveRole);
    }
    QPushButton *no = box->addButton(tr("No"), QMessageBox::RejectRole);
    box->setDefaultButton(save ? save : yes);
    m_closeCheckBox = box;
    QPointer<VidraxMainWindow> window(this);
    presenter()->openDialog(box, [window, box, save, yes, no](int) {
        if (!window)
            return;
        window->m_closeCheckBox = nullptr;
        QAbstractButton *clicked = box->clickedButton();
        const int button = clicked == yes || (save && clicked == save) ? 0 : clicked == no ? 1 : -1;
        sendMessage(INFO, QStringLiteral("close buttton"), button);
        if (button == 1) {
            sendMessage(INFO, QStringLiteral("aborted closing"));
            window->tabWidget()->setEnabled(window->m_guiLock.holds() == 0);
            return;
        }
        if (save && clicked == save)
            window->saveDefaults();
        window->closeVidrax();
        if (!ProgramEnd::instance()->isUnderWay())
            window->close();
    });
}

void VidraxMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownSettingsTaken)
        return;
    // The start-up has set what it found (tools, their versions, the
    // loaded defaults): from here on a change is the user's.
    rememberShownSettings();
    if (QWindow *shown = windowHandle())
        shown->installEventFilter(this);
    fitIntoScreen(false);
}

void VidraxMainWindow::closeVidrax()
{
    // The program's one end stops the queue, waits for the tools and saves
    // the queue; the window's own part follows it, once, when the window
    // asked for it.
    ProgramEnd *end = ProgramEnd::instance();
    if (end->isRequested())
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(end, &ProgramEnd::ended, this, [this, connection] {
        disconnect(*connection);
        finishClosing();
    });
    end->request(0);
}

void VidraxMainWindow::finishClosing()
{
    // After a reset saveDefaults keeps the deleted files deleted.
    if (m_globalModel->getBool(QStringLiteral("saveDefaultsOnClose")) && !m_settingsFolderInUse)
        saveDefaults();
    if (!m_settingsFolderInUse)
        saveWindowPosition();
    // The queue is saved: the extracted subtitles its jobs don't take go.
    if (m_mainTab)
        m_mainTab->discardUntakenExtractions();
    if (m_trayIcon)
        m_trayIcon->hide();
    sendMessage(INFO, QStringLiteral("Closing Vidrax,.."));
    emit closeApplication();
}
