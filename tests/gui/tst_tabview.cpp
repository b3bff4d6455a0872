/*
 * Builds whole main windows and checks what they show: the place and state of the tabs, the style
 * drawing the tab bar, the title, and the size restored from a file. The tests change settings
 * through the window's models and read the widgets back; where a test blocks a model's signals, it
 * must call updateTabView() or setTitle() itself. init() runs before each test function and each
 * data row, so windows of one test share a fresh temporary directory and files saved there don't
 * reach the next. The credential store and start time serve the whole run.
 */
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/CredentialStore.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/TestMainWindow.h"

#include <QApplication>
#include <QFile>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestTabView : public QObject
{
    Q_OBJECT

    std::unique_ptr<VidraxMainWindow> makeWindow(bool simpleMode = false)
    {
        // This is the start-up choice, distinct from the model's simpleMainWindowMode value;
        // simpleView() relies on being able to set the two apart.
        MainWindowSettings settings;
        settings.simpleMode = simpleMode;
        return makeTestMainWindow(m_startTime, m_dir->path(), settings);
    }
    // Greyed tabs are listed too, since disabling a tab leaves it in count(). The list position is
    // therefore the tab index, which flagChangeKeepsThePlaces() uses to look tabs up by title.
    static QStringList tabTitles(const VidraxMainWindow &window)
    {
        QStringList titles;
        for (int i = 0; i < window.tabWidget()->count(); ++i)
            titles << window.tabWidget()->tabText(i);
        return titles;
    }

private slots:
    void initTestCase() { loadResources(); }
    void init()
    {
        Platform::setCredentialStore(&m_store);
        // Assigning the new directory destroys the previous one together with its files. Windows
        // are local to the test functions, so none from an earlier test still uses the old path.
        m_dir = std::make_unique<QTemporaryDir>();
        // A failure here makes QtTest skip the test function, so no window is built on an unusable
        // path.
        QVERIFY(m_dir->isValid());
    }

    void tabsFollowFlags_data();
    void tabsFollowFlags();
    void flagChangeKeepsThePlaces();
    void simpleView();
    void tabBarFollowsTheWindowStyle();
    void titleNamesCurrentSource_data();
    void titleNamesCurrentSource();
    void geometryRoundTrip();
    void damagedGeometryFileIgnored();

private:
    Platform::MemoryCredentialStore m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTime m_startTime = QTime::currentTime();
};

void TestTabView::tabsFollowFlags_data()
{
    // "off" holds flag names, while "titles" and "greyed" hold tab texts. The two differ for one
    // encoder: the flag cudaH264 belongs to the tab "Cuda H.264".
    QTest::addColumn<QStringList>("off");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("greyed");
    // The encoder pages share one place after the main tab.
    const QStringList encoders{"x264", "ProRes", "Cuda H.264", "DivX265", "x265", "Kvazaar", "Xvid", "VP8/9"};
    const QStringList encoderFlags{"x264", "ProRes", "cudaH264", "DivX265", "x265", "Kvazaar", "Xvid", "VP8/9"};
    const QStringList areas{"Crop/Resize", "Filtering", "Subtitle", "Audio", "Tags", "Chapter", "Muxing", "Config", "Jobs", "Log"};
    const QStringList main{"Main"};
    // With no flag off, each encoder has its own tab, giving 1 + 8 + 10 = 19 titles. With one
    // encoder or none there are 1 + 1 + 10 = 12.
    QTest::newRow("all") << QStringList() << main + encoders + areas << QStringList();
    QTest::newRow("no jobs") << QStringList{"Jobs"} << main + encoders + areas << QStringList{"Jobs"};
    QTest::newRow("no log") << QStringList{"Log"} << main + encoders + areas << QStringList{"Log"};
    QTest::newRow("neither") << QStringList{"Jobs", "Log"} << main + encoders + areas << QStringList{"Jobs", "Log"};
    QTest::newRow("no subtitles") << QStringList{"Subtitle"} << main + encoders + areas << QStringList{"Subtitle"};
    QTest::newRow("tags, muxing and config off") << QStringList{"Tags", "Muxing", "Config"} << main + encoders + areas
                                                 << QStringList{"Tags", "Muxing", "Config"};
    // No encoder chosen: the place stays, greyed, naming no encoder (the
    // video may be passed through).
    QTest::newRow("encoders off") << encoderFlags << main + QStringList{"Encoder"} + areas << QStringList{"Encoder"};
    // mid(1) drops x264 from the flags to turn off, so the other seven encoders and Audio go off.
    // x264 is left as the sole encoder tab and Audio stays in its place, greyed.
    QTest::newRow("one encoder") << QStringList(encoderFlags.mid(1)) + QStringList{"Audio"}
                                 << main + QStringList{"x264"} + areas << QStringList{"Audio"};
}

// Every tab stands in its place whatever is on: one that is off is greyed
// there, its tool tip saying what turns it on.
void TestTabView::tabsFollowFlags()
{
    QFETCH(QStringList, off);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, greyed);
    auto window = makeWindow();
    // The flags change without the model telling the window, so the one updateTabView() call below
    // has to work out the view from their final state.
    QSignalBlocker block(window->mainWindowModel());
    // Each flag is set outright, on or off, so a row doesn't depend on the defaults of a new
    // window. A name in "off" that matches no flag would turn nothing off.
    for (const QString &flag : MainWindowModel::tabFlags())
        window->mainWindowModel()->setValue(flag, !off.contains(flag));
    window->updateTabView();
    QCOMPARE(tabTitles(*window), titles);
    QCOMPARE(window->tabWidget()->currentIndex(), 0);
    QCOMPARE(window->tabWidget()->widget(0), window->mainTab());
    // Filled in tab order and compared as a list, so a row must name its greyed tabs from left to
    // right, as in Tags, Muxing, Config.
    QStringList shownGreyed;
    // Gathers greyed tabs that lack a tool tip, so that a failure message names them all at once.
    QStringList untold;
    QTabWidget *tabs = window->tabWidget();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabEnabled(i))
            continue;
        shownGreyed << tabs->tabText(i);
        // Jobs and Log are turned off by no control of the window.
        if (tabs->tabToolTip(i).isEmpty() && tabs->tabText(i) != QLatin1String("Jobs")
            && tabs->tabText(i) != QLatin1String("Log") && tabs->tabText(i) != QLatin1String("Config"))
            untold << tabs->tabText(i);
    }
    QCOMPARE(shownGreyed, greyed);
    QVERIFY2(untold.isEmpty(), qPrintable(untold.join(QStringLiteral(", "))));
}

// A change of one flag leaves the view's other tabs, and the one shown, as
// they are.
void TestTabView::flagChangeKeepsThePlaces()
{
    auto window = makeWindow();
    QTabWidget *tabs = window->tabWidget();
    const QStringList before = tabTitles(*window);
    // Jobs stands to the right of Audio, so taking the Audio tab out and putting it back would be
    // likely to disturb the current tab; that makes it a telling one to watch.
    tabs->setCurrentIndex(tabs->indexOf(window->jobTab()));
    // Signals are not blocked here and updateTabView() is not called: the change has to reach the
    // tabs by itself.
    window->mainWindowModel()->setValue(QStringLiteral("Audio"), true);
    QCOMPARE(tabTitles(*window), before);
    QCOMPARE(tabs->currentWidget(), static_cast<QWidget *>(window->jobTab()));
    QVERIFY(tabs->isTabEnabled(before.indexOf(QStringLiteral("Audio"))));
    QVERIFY(tabs->tabToolTip(before.indexOf(QStringLiteral("Audio"))).isEmpty());
    window->mainWindowModel()->setValue(QStringLiteral("Audio"), false);
    QCOMPARE(tabTitles(*window), before);
    // The index from the old titles is still right because the comparison just above showed the
    // titles unchanged.
    QVERIFY(!tabs->isTabEnabled(before.indexOf(QStringLiteral("Audio"))));
    QVERIFY2(tabs->tabToolTip(before.indexOf(QStringLiteral("Audio"))).contains(QStringLiteral("Main → Audio handling")),
             qPrintable(tabs->tabToolTip(before.indexOf(QStringLiteral("Audio")))));
    // Another encoder takes the encoder's place; video passed through
    // leaves it greyed there.
    window->mainTabModel()->setValue(QStringLiteral("videoHandling"), QStringLiteral("x265"));
    // Index 1 is the encoder's place, directly after Main. The equal count below shows that x265
    // replaced the earlier encoder and was not added beside it.
    QCOMPARE(tabs->tabText(1), QStringLiteral("x265"));
    QCOMPARE(tabs->count(), before.size());
    // The tabs after the encoder's stay where they were, whatever it names.
    const QRect jobs = tabs->tabBar()->tabRect(tabs->indexOf(window->jobTab()));
    window->mainTabModel()->setValue(QStringLiteral("videoHandling"), QStringLiteral("VP8/9"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("VP8/9"));
    QCOMPARE(tabs->tabBar()->tabRect(tabs->indexOf(window->jobTab())), jobs);
    // The same rectangle is expected for "x265", "VP8/9" and "Encoder", texts of different
    // lengths, so the width of the encoder's place must not depend on its text.
    window->mainTabModel()->setValue(QStringLiteral("videoHandling"), QStringLiteral("passthrough"));
    QCOMPARE(tabs->tabBar()->tabRect(tabs->indexOf(window->jobTab())), jobs);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Encoder"));
    QVERIFY(!tabs->isTabEnabled(1));
    QVERIFY2(tabs->tabToolTip(1).contains(QStringLiteral("choose an encoder under Main → Video handling")),
             qPrintable(tabs->tabToolTip(1)));
    QCOMPARE(tabs->count(), before.size());
}

// The style the user picks reaches the tab bar too, which draws the
// encoder's place with a style of its own.
void TestTabView::tabBarFollowsTheWindowStyle()
{
    auto window = makeWindow();
    window->show();
    QTabBar *bar = window->tabWidget()->tabBar();
    const QString first = QApplication::style()->objectName();
    // Picks a style that surely differs from the current one: "fusion" leads to Windows, "windows"
    // to Fusion. Case is ignored because a style's object name may be written in lower case.
    const QString other = first.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Fusion")
                                                                                          : QStringLiteral("Windows");
    // Runs even when a failed check returns early, so later tests don't inherit the changed style.
    // The name is captured by value.
    const auto restore = qScopeGuard([first] { QApplication::setStyle(QStyleFactory::create(first)); });
    // The bar's own style may be a proxy that leaves most drawing to a base style; the base's name
    // is then the one that tells whether the user's style got through.
    const auto drawnBy = [bar] {
        const auto *proxy = qobject_cast<const QProxyStyle *>(bar->style());
        return proxy ? proxy->baseStyle()->objectName() : bar->style()->objectName();
    };
    QCOMPARE(drawnBy(), first);
    QApplication::setStyle(QStyleFactory::create(other));
    QCOMPARE(drawnBy().toLower(), other.toLower());
    // The encoder's place keeps its width under the new style.
    const int encoder = bar->tabRect(1).width();
    window->mainTabModel()->setValue(QStringLiteral("videoHandling"), QStringLiteral("VP8/9"));
    QCOMPARE(bar->tabRect(1).width(), encoder);
    // Under a style sheet too the bar holds one style of its own, however
    // often the view is brought up to date.
    const auto noSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // The guard above is destroyed before the style guard, so the sheet is gone by the time the
    // first style is put back.
    qApp->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px; }"));
    for (int i = 0; i < 3; ++i)
        window->updateTabView();
    // An object released with deleteLater() stays a child of the bar until its deferred delete is
    // handled. No event loop runs here, so these are delivered by hand before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(bar->findChildren<QProxyStyle *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

// Switches one window from the simple view to the advanced one, checking that the main tab and the
// simple tab are never both in the tab widget. indexOf() gives -1 for a page that isn't there.
void TestTabView::simpleView()
{
    const QStringList advanced{"Main", "x264", "Crop/Resize", "Filtering", "Subtitle", "Audio",
                               "Tags", "Chapter", "Muxing", "Config", "Jobs", "Log"};
    auto window = makeWindow(true);
    QVERIFY(window->simpleModeTab());
    window->simpleAdvancedChanged(true);
    QVERIFY(window->globalModel()->getBool(QStringLiteral("simpleMainWindowMode")));
    QCOMPARE(tabTitles(*window), (QStringList{"Simple Mode", "Tags", "Config", "Jobs", "Log"}));
    // Index 1 is Tags, which keeps its place in the simple view although it is off.
    QVERIFY(!window->tabWidget()->isTabEnabled(1));
    QCOMPARE(window->tabWidget()->widget(0), window->simpleModeTab());
    QVERIFY(window->tabWidget()->indexOf(window->mainTab()) < 0);

    window->simpleAdvancedChanged(false);
    QCOMPARE(tabTitles(*window), advanced);
    QVERIFY(window->tabWidget()->indexOf(window->simpleModeTab()) < 0);

    // Without simple mode at start-up the stored choice is not followed.
    auto plain = makeWindow(false);
    plain->globalModel()->setValue(QStringLiteral("simpleMainWindowMode"), true);
    plain->updateTabView();
    QCOMPARE(tabTitles(*plain), advanced);
}

void TestTabView::titleNamesCurrentSource_data()
{
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("suffix");
    // Inputs are joined by " :*: " and counted from 1. For "/m/a b.mkv :*: /m/c.mp4", number 2 is
    // "/m/c.mp4", shown as "c" without folder and ending. A number past the last input, or a blank
    // part, adds no suffix.
    QTest::newRow("none") << QString() << 1 << QString();
    QTest::newRow("first") << "/m/a b.mkv :*: /m/c.mp4" << 1 << " - Current input: a b";
    QTest::newRow("second") << "/m/a b.mkv :*: /m/c.mp4" << 2 << " - Current input: c";
    QTest::newRow("beyond the inputs") << "/m/a.mkv" << 2 << QString();
    QTest::newRow("empty part") << "/m/a.mkv :*:  " << 2 << QString();
}

void TestTabView::titleNamesCurrentSource()
{
    QFETCH(QString, inputs);
    QFETCH(int, current);
    QFETCH(QString, suffix);
    auto window = makeWindow();
    MainTabModel *model = window->mainTabModel();
    // Stays in force to the end of the function, so the titles compared below come from the direct
    // setTitle() and setProgress() calls and not from a model change.
    QSignalBlocker block(model);
    model->setValue(QStringLiteral("input"), inputs);
    model->setValue(QStringLiteral("currentSourceTitle"), current);
    window->setTitle();
    QCOMPARE(window->windowTitle(), window->productTitle() + suffix);
    // A given text is shown as it is (progress).
    window->setTitle(QStringLiteral("12%"));
    QCOMPARE(window->windowTitle(), QStringLiteral("12%"));
    // Reaching 100 with no text ends the progress display: the title must be built again from the
    // model, replacing the "12%".
    window->setProgress(100, QString());
    QCOMPARE(window->windowTitle(), window->productTitle() + suffix);
}

void TestTabView::geometryRoundTrip()
{
    // Must match the name the window uses inside the directory that makeWindow() hands it.
    const QString file = m_dir->filePath(QStringLiteral("VidraxWindowGeometry"));
    {
        auto window = makeWindow();
        window->setGeometry(40, 50, 700, 480);
        // Closing the window keeps its place for the next run.
        window->close();
    }
    QVERIFY(QFile::exists(file));
    auto window = makeWindow();
    // A size other than the saved one, so 700 x 480 can come only from the restore. The position
    // isn't compared.
    window->resize(300, 200);
    window->restoreWindowPosition();
    QCOMPARE(window->size(), QSize(700, 480));
}

void TestTabView::damagedGeometryFileIgnored()
{
    QFile file(m_dir->filePath(QStringLiteral("VidraxWindowGeometry")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Broken in several ways: an unclosed group header, a quoted value without its end, and raw
    // bytes. The doubled backslashes put the text \x1\x2 in the file, whereas the last three
    // escapes are real bytes.
    file.write("[General\ngeometry=@ByteArray(\\x1\\x2garbage)\nstate=\"unterminated\n\x01\x02\xff");
    // Closing flushes the bytes to disk before the window reads the file.
    file.close();
    auto window = makeWindow();
    window->resize(320, 240);
    window->restoreWindowPosition();
    // A failed restore must leave the size set just before it alone.
    QCOMPARE(window->size(), QSize(320, 240));
    // Saving over it gives a readable file again.
    window->saveWindowPosition();
    auto next = makeWindow();
    next->resize(100, 100);
    next->restoreWindowPosition();
    QCOMPARE(next->size(), QSize(320, 240));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestTabView)
#include "tst_tabview.moc"
