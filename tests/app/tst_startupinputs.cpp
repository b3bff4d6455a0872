// The inputs of the command line reach the input tab once: the watch folder
// comes up after they were handed over and does not hand them over again,
// and a tool check run again later (after reloaded defaults) hands nothing
// over.

#include "StartupTestSupport.h"
#include "ToolTestSupport.h"
#include "app/startup/CommandLine.h"
#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "app/tools/ToolCheckSequence.h"
#include "input/maintab/VdxMainTab.h"
#include "app/startup/StartUpSettings.h"
#include "app/system/Monitoring.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "support/TestMedia.h"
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
};

void TestStartUpInputs::startUpInputsAreHandedOverOnce()
{
    for (const char *tool : {"ffmpeg", "mplayer", "mediainfo", "mkvmerge"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("the analysis tools are not installed");
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    StartupFolders folders;
    QVERIFY(folders.create());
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
    for (const char *tool : {"ffmpeg", "mplayer", "mediainfo", "mkvmerge"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP("the analysis tools are not installed");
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

QTEST_MAIN(TestStartUpInputs)
#include "tst_startupinputs.moc"
