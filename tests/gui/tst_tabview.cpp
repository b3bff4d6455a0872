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

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestTabView : public QObject
{
    Q_OBJECT

    std::unique_ptr<VidraxMainWindow> makeWindow(bool simpleMode = false)
    {
        MainWindowSettings settings;
        settings.simpleMode = simpleMode;
        return makeTestMainWindow(m_startTime, m_dir->path(), settings);
    }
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
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void tabsFollowFlags_data();
    void tabsFollowFlags();
    void simpleView();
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
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("titles");
    // The encoder pages in their place.
    const QStringList encoders{"x264", "ProRes", "Cuda H.264", "DivX265", "x265", "Kvazaar", "Xvid", "VP8/9"};
    const QStringList encoderFlags{"x264", "ProRes", "cudaH264", "DivX265", "x265", "Kvazaar", "Xvid", "VP8/9"};
    const QStringList main{"Main"};
    QTest::newRow("all") << QStringList() << main + encoders + QStringList{"Crop/Resize", "Filtering", "Subtitle", "Audio", "Tags", "Chapter", "Muxing", "Config", "Jobs", "Log"};
    QTest::newRow("no jobs") << QStringList{"Jobs"} << main + encoders + QStringList{"Crop/Resize", "Filtering", "Subtitle", "Audio", "Tags", "Chapter", "Muxing", "Config", "Log"};
    QTest::newRow("no log") << QStringList{"Log"} << main + encoders + QStringList{"Crop/Resize", "Filtering", "Subtitle", "Audio", "Tags", "Chapter", "Muxing", "Config", "Jobs"};
    QTest::newRow("neither") << QStringList{"Jobs", "Log"} << main + encoders + QStringList{"Crop/Resize", "Filtering", "Subtitle", "Audio", "Tags", "Chapter", "Muxing", "Config"};
    QTest::newRow("no subtitles") << QStringList{"Subtitle"}
                                  << main + encoders + QStringList{"Crop/Resize", "Filtering", "Audio", "Tags", "Chapter", "Muxing", "Config", "Jobs", "Log"};
    QTest::newRow("tags, muxing and config hidden") << QStringList{"Tags", "Muxing", "Config"}
                                            << main + encoders + QStringList{"Crop/Resize", "Filtering", "Subtitle", "Audio", "Chapter", "Jobs", "Log"};
    QTest::newRow("encoders hidden") << encoderFlags
                                     << QStringList{"Main", "Crop/Resize", "Filtering", "Subtitle", "Audio", "Tags", "Chapter", "Muxing", "Config", "Jobs", "Log"};
}

void TestTabView::tabsFollowFlags()
{
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, titles);
    auto window = makeWindow();
    QSignalBlocker block(window->mainWindowModel());
    for (const QString &flag : MainWindowModel::tabFlags())
        window->mainWindowModel()->setValue(flag, !hidden.contains(flag));
    window->updateTabView();
    QCOMPARE(tabTitles(*window), titles);
    QCOMPARE(window->tabWidget()->currentIndex(), 0);
    QCOMPARE(window->tabWidget()->widget(0), window->mainTab());
    if (hidden.contains(QStringLiteral("Jobs")))
        QVERIFY(window->tabWidget()->indexOf(window->jobTab()) < 0);
}

void TestTabView::simpleView()
{
    auto window = makeWindow(true);
    QVERIFY(window->simpleModeTab());
    window->simpleAdvancedChanged(true);
    QVERIFY(window->globalModel()->getBool(QStringLiteral("simpleMainWindowMode")));
    QCOMPARE(tabTitles(*window), (QStringList{"Simple Mode", "Config", "Jobs", "Log"}));
    QCOMPARE(window->tabWidget()->widget(0), window->simpleModeTab());
    QVERIFY(window->tabWidget()->indexOf(window->mainTab()) < 0);

    window->simpleAdvancedChanged(false);
    QCOMPARE(tabTitles(*window), (QStringList{"Main", "x264", "Crop/Resize", "Filtering", "Chapter", "Config", "Jobs", "Log"}));
    QVERIFY(window->tabWidget()->indexOf(window->simpleModeTab()) < 0);

    // Without simple mode at start-up the stored choice is not followed.
    auto plain = makeWindow(false);
    plain->globalModel()->setValue(QStringLiteral("simpleMainWindowMode"), true);
    plain->updateTabView();
    QCOMPARE(tabTitles(*plain), (QStringList{"Main", "x264", "Crop/Resize", "Filtering", "Chapter", "Config", "Jobs", "Log"}));
}

void TestTabView::titleNamesCurrentSource_data()
{
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("suffix");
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
    QSignalBlocker block(model);
    model->setValue(QStringLiteral("input"), inputs);
    model->setValue(QStringLiteral("currentSourceTitle"), current);
    window->setTitle();
    QCOMPARE(window->windowTitle(), window->productTitle() + suffix);
    // A given text is shown as it is (progress).
    window->setTitle(QStringLiteral("12%"));
    QCOMPARE(window->windowTitle(), QStringLiteral("12%"));
    window->setProgress(100, QString());
    QCOMPARE(window->windowTitle(), window->productTitle() + suffix);
}

void TestTabView::geometryRoundTrip()
{
    const QString file = m_dir->filePath(QStringLiteral("VidraxWindowGeometry"));
    {
        auto window = makeWindow();
        window->setGeometry(40, 50, 700, 480);
        // Closing the window keeps its place for the next run.
        window->close();
    }
    QVERIFY(QFile::exists(file));
    auto window = makeWindow();
    window->resize(300, 200);
    window->restoreWindowPosition();
    QCOMPARE(window->size(), QSize(700, 480));
}

void TestTabView::damagedGeometryFileIgnored()
{
    QFile file(m_dir->filePath(QStringLiteral("VidraxWindowGeometry")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General\ngeometry=@ByteArray(\\x1\\x2garbage)\nstate=\"unterminated\n\x01\x02\xff");
    file.close();
    auto window = makeWindow();
    window->resize(320, 240);
    window->restoreWindowPosition();
    QCOMPARE(window->size(), QSize(320, 240));
    // Saving over it gives a readable file again.
    window->saveWindowPosition();
    auto next = makeWindow();
    next->resize(100, 100);
    next->restoreWindowPosition();
    QCOMPARE(next->size(), QSize(320, 240));
}

QTEST_MAIN(TestTabView)
#include "tst_tabview.moc"
