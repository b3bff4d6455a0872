#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxTabWidget.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/VdxMainTab.h"
#include "support/KnownTools.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "support/VirtualXServer.h"
#include "support/WindowSetUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <xcb/xcb.h>

namespace {

// One session of the program on a private X server of the given size, run
// as a child process of the test: the window as the start-up builds it, with
// the settings folder the test gives.
const char *const sessionScreen = "VIDRAX_SESSION_SCREEN";
const char *const sessionSettings = "VIDRAX_SESSION_SETTINGS";
const char *const sessionInput = "VIDRAX_SESSION_INPUT";
const char *const sessionShots = "VIDRAX_SESSION_SCREENSHOTS";
const char *const sessionResize = "VIDRAX_SESSION_RESIZE";
const char *const sessionFirstStart = "VIDRAX_SESSION_FIRST_START";
// The one core a loaded session, its X server and its window manager run on.
const char *const sessionCore = "VIDRAX_SESSION_CORE";
// The window manager starts only once the window is on the screen, as on a
// desktop whose session is still coming up: it frames a window that stands
// there already. (Started while the window is being mapped, openbox at
// times never maps it: a race of its own start-up.)
const char *const sessionLateWindowManager = "VIDRAX_SESSION_LATE_WINDOW_MANAGER";
VirtualXServer *g_lateServer = nullptr;

// Starts the window manager of a late session once the window is exposed.
class WindowManagerOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->windowHandle())
            widget->windowHandle()->installEventFilter(this);
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed() && g_lateServer) {
            QString problem;
            if (!g_lateServer->startWindowManager(problem))
                std::fprintf(stderr, "%s\n", qPrintable(problem));
            g_lateServer = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }
};

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Grabs the window from the X server; the reason it failed, or empty.
QString screenshot(VidraxMainWindow *window, const QString &path)
{
    window->repaint();
    const QImage image = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    if (image.isNull() || !image.save(path))
        return QStringLiteral("no screenshot in ") + path;
    std::printf("screenshot %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return QString();
}

// What the window system does with a size or place the program asks for
// arrives as events: the window manager's answer is in once they are.
void settle()
{
    QGuiApplication::sync();
    QTest::qWait(300);
    QGuiApplication::sync();
}

// Where the window and the button a user clicks next stand on the screen.
struct Place
{
    QRect frame;
    QPoint button;
    bool operator==(const Place &other) const { return frame == other.frame && button == other.button; }
};

Place placeOf(VidraxMainWindow *window)
{
    auto *add = window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    return {window->frameGeometry(), add->mapToGlobal(QPoint(0, 0))};
}

// A click on the tab with that title and one back on the Main tab, as a
// user makes them: the window stands where it stood, at its size.
QString tabClicksProblem(VidraxMainWindow *window, const QString &title)
{
    QTabBar *bar = window->tabWidget()->tabBar();
    int index = -1;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == title)
            index = i;
    }
    if (index < 0)
        return QStringLiteral("no tab \"%1\"").arg(title);
    const Place before = placeOf(window);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    settle();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    settle();
    const Place after = placeOf(window);
    if (after == before)
        return QString();
    return QStringLiteral("clicks on \"%1\" and \"Main\" moved the window from %2 to %3 and Add to Queue from %4,%5 to "
                          "%6,%7")
        .arg(title, rectText(before.frame), rectText(after.frame))
        .arg(before.button.x())
        .arg(before.button.y())
        .arg(after.button.x())
        .arg(after.button.y());
}

// The contents take the room the window has: the tabs reach its edges.
QString contentsProblem(VidraxMainWindow *window)
{
    const QRect tabs(window->tabWidget()->mapTo(window, QPoint(0, 0)), window->tabWidget()->size());
    const QRect inside = window->rect();
    if (inside.width() - tabs.right() > 30 || inside.height() - tabs.bottom() > 60)
        return QStringLiteral("the tabs fill %1 of a window of %2x%3")
            .arg(rectText(tabs))
            .arg(inside.width())
            .arg(inside.height());
    return QString();
}

// A request with several reasons against it, made as a user makes it: the
// notice beside Add to Queue moves neither the window nor the button, and
// can be read where it is. The problems seen; a screenshot goes to shot.
QStringList refusalProblems(VidraxMainWindow *window, const QString &shot)
{
    QStringList problems;
    const QRect free = window->windowHandle()->screen()->availableGeometry();
    // x264 into a webm output, the clip's audio in AAC, no temp folder.
    VdxMainTab *tab = window->mainTab();
    auto *video = tab->findChild<QComboBox *>(QStringLiteral("videoHandlingComboBox"));
    video->setCurrentIndex(video->findText(QStringLiteral("x264")));
    auto *output = tab->findChild<QLineEdit *>(QStringLiteral("outputLineEdit"));
    auto *generate = tab->findChild<QAbstractButton *>(QStringLiteral("autoOutputCheckBox"));
    if (generate && generate->isChecked())
        QTest::mouseClick(generate, Qt::LeftButton);
    output->selectAll();
    QTest::keyClick(output, Qt::Key_Delete);
    QTest::keyClicks(output, QDir::cleanPath(QDir(qEnvironmentVariable(sessionSettings))
                                                 .absoluteFilePath(QStringLiteral("../out/clip.webm"))));
    QTest::keyClick(output, Qt::Key_Return);
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), QStringLiteral("/nonexistent/temp"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle();
    const Place before = placeOf(window);
    QTest::mouseClick(tab->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton")), Qt::LeftButton);
    if (!waitFor([&] { return !tab->queueNotice().isEmpty(); }, TestTimeouts::ms(30000)))
        problems << QStringLiteral("no notice beside Add to Queue");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle();
    std::printf("notice: %s\n", qPrintable(tab->queueNotice()));
    const Place after = placeOf(window);
    if (!(after == before))
        problems << QStringLiteral("the notice moved the window from %1 to %2, Add to Queue from %3,%4 to %5,%6")
                        .arg(rectText(before.frame), rectText(after.frame))
                        .arg(before.button.x())
                        .arg(before.button.y())
                        .arg(after.button.x())
                        .arg(after.button.y());
    if (!free.contains(window->frameGeometry()))
        problems << QStringLiteral("with the notice the window at %1 leaves the free area %2")
                        .arg(rectText(window->frameGeometry()), rectText(free));
    auto *add = tab->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    const QRect button(add->mapTo(window, QPoint(0, 0)), add->size());
    if (!window->rect().contains(button))
        problems << QStringLiteral("Add to Queue at %1 is cut").arg(rectText(button));
    auto *label = tab->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
    if (QScrollArea *area = VdxTabWidget::noticeArea(label)) {
        const QRect shown(area->mapTo(window, QPoint(0, 0)), area->size());
        if (!window->rect().contains(shown))
            problems << QStringLiteral("the notice at %1 is cut").arg(rectText(shown));
    }
    // Each reason stands whole beside the button, the first first.
    problems << WindowSetUp::noticeReadingProblem(label);
    problems << screenshot(window, shot);
    return problems;
}

// The session: starts the window, and either leaves it at the size asked
// for (the first session, on the larger screen) or checks that it opens
// inside this screen and that a notice leaves its size as it is (the
// restart, on the smaller one). Problems go to stderr; the exit code says
// whether there were any.
// The window as the program's start-up builds and shows it, with the
// session's settings and the inputs given on the command line; what went
// wrong is added to problems.
QPointer<VidraxMainWindow> startWindow(const QStringList &inputs, QStringList &problems)
{
    setupApplicationFolders(QApplication::applicationFilePath());
    CommandLineResults commandLine;
    commandLine.inputs = inputs;
    StartUpSettings settings = collectStartUpSettings(commandLine);
    settings.settingPath = qEnvironmentVariable(sessionSettings);
    static QTime start;
    start = QTime::currentTime();
    QPointer<VidraxMainWindow> window = new VidraxMainWindow(nullptr, start);
    if (g_lateServer)
        window->installEventFilter(new WindowManagerOnShow(window));
    QSignalSpy toolsChecked(window.data(), &VidraxMainWindow::toolsChecked);
    (new MainWindowStartUp(window, settings))->run();
    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    if (toolsChecked.count() == 0 && !toolsChecked.wait(TestTimeouts::ms(60000)))
        problems << QStringLiteral("the tools were not checked");
    if (!inputs.isEmpty() && analysed.count() == 0 && !analysed.wait(TestTimeouts::ms(60000)))
        problems << QStringLiteral("the input was not analysed");
    // A window manager starting beside busy cores takes its time.
    if (!QTest::qWaitForWindowExposed(window.data(), TestTimeouts::ms(30000)))
        problems << QStringLiteral("the window was not shown");
    return window;
}

// Closed as a user closes it (the place is saved for the next start); the
// problems go to stderr, and the session's exit code says whether there
// were any.
int endSession(QPointer<VidraxMainWindow> &window, QStringList problems)
{
    problems.removeAll(QString());
    problems.removeDuplicates();
    window->globalModel()->setValue(QStringLiteral("warnOnClose"), false);
    QSignalSpy closing(window.data(), &VidraxMainWindow::closeApplication);
    window->close();
    if (closing.count() == 0 && !closing.wait(TestTimeouts::ms(30000)))
        problems << QStringLiteral("the window did not close");
    for (const QString &problem : qAsConst(problems))
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::fflush(stdout);
    delete window;
    setPresenter(nullptr);
    return problems.isEmpty() ? 0 : 1;
}

int runSession()
{
    QStringList problems;
    static RecordingPresenter presenter;
    setPresenter(&presenter);
    QPointer<VidraxMainWindow> window = startWindow({qEnvironmentVariable(sessionInput)}, problems);
    // The window manager has put its frame (the title bar) around it.
    if (!waitFor([&] { return window->frameGeometry().height() > window->height(); }, TestTimeouts::ms(10000)))
        problems << QStringLiteral("the window got no frame from the window manager");
    settle();
    const QRect free = window->windowHandle()->screen()->availableGeometry();
    const QString shots = qEnvironmentVariable(sessionShots);
    const QString resize = qEnvironmentVariable(sessionResize);
    std::printf("screen %s, window %s (frame %s), least %dx%d\n", qPrintable(rectText(free)),
                qPrintable(rectText(window->geometry())), qPrintable(rectText(window->frameGeometry())),
                window->minimumSizeHint().width(), window->minimumSizeHint().height());
    if (!resize.isEmpty()) {
        // A first start: the window in the middle of the free area.
        const QPoint off = window->frameGeometry().center() - free.center();
        if (!free.contains(window->frameGeometry()) || qAbs(off.x()) > 2 || qAbs(off.y()) > 2)
            problems << QStringLiteral("a first start opens at %1, not in the middle of %2")
                            .arg(rectText(window->frameGeometry()), rectText(free));
        // The user's session on the larger screen: the window made nearly
        // as large as it, at its top left.
        const QStringList size = resize.split(QLatin1Char('x'));
        window->setGeometry(20, 40, size.value(0).toInt(), size.value(1).toInt());
        if (!waitFor([&] { return window->width() == size.value(0).toInt(); }, TestTimeouts::ms(5000)))
            problems << QStringLiteral("the window was not made larger");
        settle();
        std::printf("left at %s (frame %s)\n", qPrintable(rectText(window->geometry())),
                    qPrintable(rectText(window->frameGeometry())));
        problems << contentsProblem(window);
        // A click on another tab and back leaves the larger window as it is.
        problems << tabClicksProblem(window, QStringLiteral("x264"));
        problems << screenshot(window, QDir(shots).filePath(QStringLiteral("1 session on 1600x1000.png")));
        problems << refusalProblems(window,
                                    QDir(shots).filePath(QStringLiteral("1 session on 1600x1000 with the notice.png")));
    } else {
        if (!free.contains(window->frameGeometry()))
            problems << QStringLiteral("the window at %1 (title bar included) leaves the free area %2")
                            .arg(rectText(window->frameGeometry()), rectText(free));
        problems << contentsProblem(window);
        problems << tabClicksProblem(window, QStringLiteral("Config"));
        QString failed = screenshot(window, QDir(shots).filePath(QStringLiteral("2 restart on 1280x800.png")));
        if (!failed.isEmpty())
            problems << failed;
        problems << refusalProblems(window, QDir(shots).filePath(QStringLiteral("3 restart on 1280x800 with the notice.png")));
    }
    return endSession(window, problems);
}

// What the X server says of an X window: its absolute place and size (the
// border counted in, as xwininfo gives them), and its parent; false when it
// could not be asked. Asked on a connection of its own, as a tool would, so
// no fork of this process runs for each look.
bool windowInfo(quint64 id, QRect &rect, quint64 &parent, quint64 &root)
{
    static xcb_connection_t *const connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const auto window = xcb_window_t(id);
    const xcb_query_tree_cookie_t treeAsked = xcb_query_tree(connection, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, treeAsked, nullptr), &std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, geometryAsked, nullptr), &std::free);
    if (!tree || !geometry)
        return false;
    const auto border = int16_t(-int(geometry->border_width));
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> absolute(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, tree->root, border, border), nullptr),
        &std::free);
    if (!absolute)
        return false;
    parent = tree->parent;
    root = tree->root;
    rect = QRect(absolute->dst_x, absolute->dst_y, geometry->width, geometry->height);
    return true;
}

// The window's frame as the X server has it: the window manager's window
// around it, or the window itself while it has none; empty when unknown.
QRect frameOnServer(quint64 id, bool *framed = nullptr)
{
    QRect rect;
    quint64 parent = 0;
    quint64 root = 0;
    if (!windowInfo(id, rect, parent, root))
        return QRect();
    if (framed)
        *framed = parent != root && parent != 0;
    // Up to the window below the root: the outermost frame.
    while (parent != root && parent != 0) {
        quint64 next = 0;
        if (!windowInfo(parent, rect, next, root))
            return QRect();
        parent = next;
    }
    return rect;
}

// A first start without an input, as fast as the program starts: the
// window's frame, once the window manager has put it around the window,
// lies inside the screen's free area on the X server, and still does once
// the window manager's answers to everything asked so far are in.
int runFirstStart()
{
    QStringList problems;
    static RecordingPresenter presenter;
    setPresenter(&presenter);
    QPointer<VidraxMainWindow> window = startWindow({}, problems);
    // The window manager has put its frame around the window, as the X
    // server has it (Qt may not read a frame of a manager that started
    // after the program).
    const quint64 id = window->winId();
    bool framed = false;
    if (!waitFor([&] { return !frameOnServer(id, &framed).isEmpty() && framed; }, TestTimeouts::ms(30000)))
        problems << QStringLiteral("the window got no frame from the window manager");
    const QRect free = window->windowHandle()->screen()->availableGeometry();
    // Every place the window stood at from here on.
    QStringList places;
    for (int round = 0; round < 4; ++round) {
        settle();
        const QRect frame = frameOnServer(id);
        const QString place = rectText(frame);
        if (places.isEmpty() || places.last() != place)
            places << place;
        if (!free.contains(frame))
            problems << QStringLiteral("a first start stands at %1 (title bar included), not inside %2")
                            .arg(place, rectText(free));
    }
    std::printf("screen %s, window placed at %s\n", qPrintable(rectText(free)), qPrintable(places.join(QStringLiteral(", then "))));
    return endSession(window, problems);
}

} // namespace

// The window of a user who worked on a 1600x1000 screen, started again on a
// 1280x800 one: it opens inside the smaller screen's free area, and the
// notice beside "Add to Queue" leaves its size as it is. Each session is a
// child process on a private X server of that size; screenshots of both
// are kept.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void restartOnASmallerScreen();
    void firstStartsOnALoadedMachine_data();
    void firstStartsOnALoadedMachine();
};

void TestScreenFit::restartOnASmallerScreen()
{
    REQUIRE_TOOLS("Xvfb", "openbox", "ffmpeg", "mediainfo", "mkvmerge", "mkvextract", "x264", "mplayer");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir shots;
    QVERIFY(WindowSetUp::screenshotFolder(shots, QStringLiteral("e2e_tst_screenfit")));
    QString output;
    const QString settings = WindowSetUp::savedDefaults(dir, QStringLiteral("auto add (all)"), output);
    QVERIFY(!settings.isEmpty());
    // The user has worked before: the tools are known from the last start.
    KnownTools::copyIntoSettings(settings);
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(sample, clip));
    const struct {
        const char *screen;
        const char *resize;
    } sessions[] = {{"1600x1000x24", "1560x940"}, {"1280x800x24", ""}};
    for (const auto &session : sessions) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(sessionScreen), QLatin1String(session.screen));
        environment.insert(QLatin1String(sessionSettings), settings);
        environment.insert(QLatin1String(sessionInput), clip);
        environment.insert(QLatin1String(sessionShots), shots.absolutePath());
        environment.insert(QLatin1String(sessionResize), QLatin1String(session.resize));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(TestTimeouts::ms(10000)));
        QVERIFY(child.waitForFinished(TestTimeouts::ms(240000)));
        const QByteArray said = child.readAllStandardOutput();
        const QByteArray problems = child.readAllStandardError();
        qInfo("session on %s:\n%s", session.screen, said.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("session on %1: %2").arg(QLatin1String(session.screen),
                                                                   QString::fromLocal8Bit(problems).right(3000))));
    }
    for (const char *name : {"1 session on 1600x1000.png", "1 session on 1600x1000 with the notice.png",
                             "2 restart on 1280x800.png",
                             "3 restart on 1280x800 with the notice.png"})
        QVERIFY2(QFile::exists(shots.filePath(QLatin1String(name))), name);
}

// First starts on a 1280x800 screen while the core they run on is busy
// beside them, the window manager running before the program or starting
// only once the window shows: each window opens with its frame inside the
// screen (one in four opened with its top-left corner at the screen's
// centre). The session, its X server and its window manager share one core
// with a busy loop, so each gets less of a core than on a machine whose every
// core is busy, while the other cores stay free for the rest of the suite.
void TestScreenFit::firstStartsOnALoadedMachine_data()
{
    QTest::addColumn<bool>("lateWindowManager");
    QTest::newRow("window manager running") << false;
    QTest::newRow("window manager starting once the window shows") << true;
}

void TestScreenFit::firstStartsOnALoadedMachine()
{
    QFETCH(bool, lateWindowManager);
    REQUIRE_TOOLS("Xvfb", "openbox", "ffmpeg", "mediainfo", "mkvmerge", "mkvextract", "x264", "mplayer");
    // The load: a busy loop on the first core this test may use, for as long
    // as the starts last.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    int core = 0;
    while (core < CPU_SETSIZE - 1 && !CPU_ISSET(core, &allowed))
        ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    std::atomic<bool> busy{true};
    std::thread hog([&busy] {
        volatile unsigned long turns = 0;
        while (busy.load(std::memory_order_relaxed))
            ++turns;
    });
    const auto stop = qScopeGuard([&] {
        busy = false;
        hog.join();
    });
    QCOMPARE(pthread_setaffinity_np(hog.native_handle(), sizeof one, &one), 0);
    QStringList failed;
    for (int start = 1; start <= 3; ++start) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString output;
        const QString settings = WindowSetUp::savedDefaults(dir, QStringLiteral("auto add (all)"), output);
        QVERIFY(!settings.isEmpty());
        // The first start checks every tool beside the window, as a user's
        // very first does; the others open a window that has no place saved
        // yet with the tools known, the window manager's race the same.
        if (start > 1)
            KnownTools::copyIntoSettings(settings);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(sessionScreen), QStringLiteral("1280x800x24"));
        environment.insert(QLatin1String(sessionSettings), settings);
        environment.insert(QLatin1String(sessionFirstStart), QStringLiteral("1"));
        environment.insert(QLatin1String(sessionCore), QString::number(core));
        if (lateWindowManager)
            environment.insert(QLatin1String(sessionLateWindowManager), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(TestTimeouts::ms(10000)));
        QVERIFY(child.waitForFinished(TestTimeouts::ms(240000)));
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("screen "))
                qInfo("start %d: %s", start, line.constData());
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            failed << QStringLiteral("start %1: %2").arg(start).arg(QString::fromLocal8Bit(child.readAllStandardError()).right(2000));
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    const QByteArray screen = qgetenv(sessionScreen);
    if (!screen.isEmpty()) {
        // A session: its own X server of the given size, on the loaded core
        // where one is given (what it starts inherits that).
        bool pinned = false;
        const int core = qEnvironmentVariableIntValue(sessionCore, &pinned);
        if (pinned) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) {
                std::perror("sched_setaffinity");
                return 2;
            }
        }
        VirtualXServer server;
        QString problem;
        const bool late = qEnvironmentVariableIsSet(sessionLateWindowManager);
        if (!server.start(problem, screen) || (!late && !server.startWindowManager(problem))) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", server.display());
        loadResources();
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Vidrax"));
        if (late)
            g_lateServer = &server;
        const int result = qEnvironmentVariableIsSet(sessionFirstStart) ? runFirstStart() : runSession();
        return result;
    }
    QApplication application(argc, argv);
    TestScreenFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
