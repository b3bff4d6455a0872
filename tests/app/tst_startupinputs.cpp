// The inputs of the command line reach the input tab once: the watch folder
// comes up after they were handed over and does not hand them over again,
// and a tool check run again later (after reloaded defaults) hands nothing
// over.

#include "StartupTestSupport.h"
#include "ToolTestSupport.h"
#include "app/startup/AnalysisHeadStart.h"
#include "app/startup/CommandLine.h"
#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "app/tools/ToolCheckSequence.h"
#include "input/maintab/VdxMainTab.h"
#include "app/startup/StartUpSettings.h"
#include "app/system/Monitoring.h"
#include "core/ProgramVersion.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "support/KnownTools.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestStartUpInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }
    void startUpInputsAreHandedOverOnce();
    void toolCheckAfterReloadHandsNothingOver();
    void startUpGlobalProfileIsLoaded_data();
    void startUpGlobalProfileIsLoaded();
    void headStartToolsComeFromTheToolCache_data();
    void headStartToolsComeFromTheToolCache();
};

void TestStartUpInputs::startUpInputsAreHandedOverOnce()
{
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge");
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    StartupFolders folders;
    QVERIFY(folders.create());
    // The tools from the cache: the hand-over comes after the check either way.
    KnownTools::copyInto(folders.config);
    const QString watched = folders.path(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(watched));
    const QString given = QDir(watched).filePath(QStringLiteral("given.mkv"));
    const QString other = QDir(watched).filePath(QStringLiteral("other.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), given));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), other));

    StartUpSettings settings = collectStartUpSettings(CommandLineResults());
    settings.monitorFolder = watched;
    settings.autoAdd = QStringLiteral("add");
    settings.inputs = QStringList{given};
    QTime startTime = QTime::currentTime();
    auto window = std::make_unique<VidraxMainWindow>(nullptr, startTime);
    MessageRecorder messages;
    (new MainWindowStartUp(window.get(), settings))->run();
    auto monitoring = [&window] { return window->findChild<Monitoring *>(QStringLiteral("FolderMonitoring")); };
    QTRY_VERIFY_WITH_TIMEOUT(monitoring(), TestTimeouts::ms(60000));
    QVERIFY(monitoring()->isWatching());
    // A file counts as complete once it stayed unchanged for a re-check.
    const QString detected = QStringLiteral("Detected new files for processing");
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(LOG, detected), TestTimeouts::ms(15000));
    const QStringList handed = messages.containing(LOG, detected);
    QCOMPARE(handed.size(), 1);
    QVERIFY(handed.first().contains(QStringLiteral("other.mkv")));
    QVERIFY(!handed.first().contains(QStringLiteral("given.mkv")));
}

void TestStartUpInputs::toolCheckAfterReloadHandsNothingOver()
{
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge");
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    StartupFolders folders;
    QVERIFY(folders.create());
    StartUpSettings settings = collectStartUpSettings(CommandLineResults());
    settings.inputs = QStringList{TestMedia::mkvClip()};
    QTime startTime = QTime::currentTime();
    auto window = std::make_unique<VidraxMainWindow>(nullptr, startTime);
    MessageRecorder messages;
    (new MainWindowStartUp(window.get(), settings))->run();
    QVERIFY(window->mainTab());
    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    QVERIFY(analysed.wait(TestTimeouts::ms(120000)));
    auto *toolCheck = window->findChild<ToolCheckSequence *>(QStringLiteral("ToolCheckSequence"));
    QVERIFY(toolCheck);
    QTRY_VERIFY_WITH_TIMEOUT(!toolCheck->isRunning(), TestTimeouts::ms(60000));

    window->save(QStringLiteral("GlobalDataModel"));
    QSignalSpy checked(toolCheck, &ToolCheckSequence::finished);
    window->reload(QStringLiteral("GlobalDataModel"));
    QVERIFY(checked.count() == 1 || checked.wait(TestTimeouts::ms(60000)));
    QCOMPARE(messages.texts(INFO).filter(QStringLiteral("setting tool versions,..")).size(), 2);
    QVERIFY(!analysed.wait(TestTimeouts::ms(500)));
    QCOMPARE(analysed.count(), 1);
}


void TestStartUpInputs::startUpGlobalProfileIsLoaded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("existing file") << "evening.xml" << true;
    QTest::newRow("missing file") << "night.xml" << false;
}

// The profile named at start-up is loaded once the tools are known (twice,
// as the settings need); a missing one is reported and nothing is loaded.
void TestStartUpInputs::startUpGlobalProfileIsLoaded()
{
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    StartupFolders folders;
    QVERIFY(folders.create());
    // The tools from the cache: the profile waits for the check either way.
    KnownTools::copyInto(folders.config);
    const QString profiles = folders.path(QStringLiteral("profiles"));
    QVERIFY(QDir().mkpath(profiles));
    QFile existing(QDir(profiles).filePath(QStringLiteral("evening.xml")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("<VidraxGlobalProfile/>\n");
    existing.close();

    StartUpSettings settings = collectStartUpSettings(CommandLineResults());
    settings.globalProfile = QDir(profiles).filePath(file);
    QTime startTime = QTime::currentTime();
    auto window = std::make_unique<VidraxMainWindow>(nullptr, startTime);
    MessageRecorder messages;
    auto *startUp = new MainWindowStartUp(window.get(), settings);
    startUp->run();
    QVERIFY(startUp->globalProfileHandler());
    QTRY_VERIFY_WITH_TIMEOUT(window->isEnabled(), TestTimeouts::ms(60000));
    const QStringList finished = messages.containing(LOG, QStringLiteral("finished loading GlobalProfile"));
    const QStringList errors = messages.containing(ERROR, QStringLiteral("couldn't be loaded!"));
    if (loaded) {
        QCOMPARE(finished.size(), 2);
        QVERIFY(errors.isEmpty());
    } else {
        QVERIFY(finished.isEmpty());
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(file));
    }
    QCOMPARE(window->enableGuiCount(), 0);
}

void TestStartUpInputs::headStartToolsComeFromTheToolCache_data()
{
    QTest::addColumn<QString>("cacheVersion"); // "current": this program's
    QTest::addColumn<QByteArray>("prefix"); // before the root element
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QStringList>("expected"); // the tools whose paths are used
    const QStringList all{QStringLiteral("MediaInfo"), QStringLiteral("ffmpeg"), QStringLiteral("mkvmerge"),
                          QStringLiteral("mplayer")};
    QTest::newRow("cache of this version") << "current" << QByteArray("\xEF\xBB\xBF") << QStringList() << all;
    QTest::newRow("cache of another version") << "2001.01.01.1" << QByteArray() << QStringList() << QStringList();
    QTest::newRow("ignored tool") << "current" << QByteArray() << QStringList{QStringLiteral("mplayer")}
                                  << QStringList{QStringLiteral("MediaInfo"), QStringLiteral("ffmpeg"),
                                                 QStringLiteral("mkvmerge")};
    // The tool check does not take these, so the analysis may not either.
    QTest::newRow("declaration first") << "current" << QByteArray("<?xml version=\"1.0\"?>\n") << QStringList()
                                       << QStringList();
    QTest::newRow("comment first") << "current" << QByteArray("<!-- x -->\n") << QStringList() << QStringList();
}

// The analysis at start-up runs ahead with the paths the tool check will
// take from its cache, so that the input tab's collector plans the same
// calls: only a cache of this version counts, an ignored tool and a path
// that cannot be started are left out.
void TestStartUpInputs::headStartToolsComeFromTheToolCache()
{
    QFETCH(QString, cacheVersion);
    QFETCH(QByteArray, prefix);
    QFETCH(QStringList, ignored);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString executable = QStandardPaths::findExecutable(QStringLiteral("sh"));
    QVERIFY(!executable.isEmpty());
    const QString notStartable = folder.filePath(QStringLiteral("plain.txt"));
    QFile plain(notStartable);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString version = cacheVersion == QLatin1String("current") ? programVersion() : cacheVersion;
    QByteArray cache = prefix + "<VidraxToolInfos version=\"" + version.toUtf8() + "\">\n";
    for (const char *name : {"ffmpeg", "mplayer", "MediaInfo", "mkvmerge"})
        cache += " <ToolInfo name=\"" + QByteArray(name) + "\" path=\"" + executable.toUtf8() + "\" version=\"1\"/>\n";
    cache += " <ToolInfo name=\"mkvextract\" path=\"" + executable.toUtf8() + "\" version=\"74.0.0\"/>\n"
             " <ToolInfo name=\"x264\" path=\"" + notStartable.toUtf8() + "\" version=\"3095\"/>\n"
             "</VidraxToolInfos>\n";
    QFile file(folder.filePath(QStringLiteral("toolInfos.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cache);
    file.close();

    const CachedAnalysisTools tools = cachedAnalysisTools(folder.path(), programVersion(), ignored);
    QStringList names = tools.paths.keys();
    names.sort();
    QCOMPARE(names, expected);
    for (const QString &name : qAsConst(names))
        QCOMPARE(tools.paths.value(name), executable);
    if (!expected.isEmpty())
        QCOMPARE(tools.mkvVersion, QStringLiteral("74.0.0"));

    // A cached path that cannot be started is not used.
    cache.replace(executable.toUtf8(), notStartable.toUtf8());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cache);
    file.close();
    QVERIFY(cachedAnalysisTools(folder.path(), programVersion(), ignored).paths.isEmpty());
}

QTEST_MAIN(TestStartUpInputs)
#include "tst_startupinputs.moc"
