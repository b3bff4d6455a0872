// The watch folder comes up after the tool check, once the start-up inputs
// were handed to the input tab: an input that lies in the watched folder is
// not handed over a second time, the other files of the folder are.

#include "ToolTestSupport.h"
#include "app/startup/StartUpSettings.h"
#include "app/startup/WatchFolder.h"
#include "app/system/Monitoring.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWatchFolderSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }
    void startUpInputsAreHandedOverOnce();
};

void TestWatchFolderSetup::startUpInputsAreHandedOverOnce()
{
    TestCredentials credentials;
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString watched = dir.filePath(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(watched));
    const QString given = QDir(watched).filePath(QStringLiteral("given.mkv"));
    const QString other = QDir(watched).filePath(QStringLiteral("other.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), given));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), other));

    QTime start = QTime::currentTime();
    auto window = makeTestMainWindow(start, dir.filePath(QStringLiteral("settings")));
    StartUpSettings settings;
    settings.monitorFolder = watched;
    settings.autoAdd = QStringLiteral("add");
    settings.inputs = QStringList{given};

    MessageRecorder messages;
    window->startUpInputs({{QStringLiteral("mkvextract"), QStringLiteral("74.0.0")}}, settings.inputs);
    Monitoring *monitoring = setUpWatchFolder(window.get(), settings, window.get());
    QVERIFY(monitoring->isWatching());
    // A file counts as complete once it stayed unchanged for a re-check.
    const QString detected = QStringLiteral("Detected new files for processing");
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(LOG, detected), TestTimeouts::ms(15000));
    const QStringList handed = messages.containing(LOG, detected);
    QCOMPARE(handed.size(), 1);
    QVERIFY(handed.first().contains(QStringLiteral("other.mkv")));
    QVERIFY(!handed.first().contains(QStringLiteral("given.mkv")));
}

QTEST_MAIN(TestWatchFolderSetup)
#include "tst_watchfoldersetup.moc"
