/*
 * Runs SystemHandler's choice of a settings folder against temporary folders, and
 * SettingsFolderLock against real lock files and processes. A handler test builds a Run, whose
 * home string the handler rewrites in place, and reads the outcome from that string, the model and
 * the spy on closeApplication. The presenter gives prepared answers and records what was asked,
 * while m_unwritable makes chosen folders fail the write check. These hooks are shared by the
 * whole process, so they are set once for the class and taken out at its end, and init() clears
 * folders, answers and records before each test.
 */
#include "StartupTestSupport.h"
#include "app/startup/FontHandler.h"
#include "app/startup/SettingsFolderLock.h"
#include "app/startup/StartUpSettings.h"
#include "app/startup/StartupOutput.h"
#include "app/startup/SystemHandler.h"
#include "core/gui/Presenter.h"
#include "core/models/GlobalDataModel.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/ProcessControl.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The settings folder is chosen, created and write-checked; the user is asked
// (through the presenter) only when that fails, and once.
class TestSettingsFolder : public QObject
{
    Q_OBJECT

private:
    // Filled anew by init() before each test; the two paths below are copies and hold only after
    // that.
    StartupFolders m_folders;
    QString m_program;
    QString m_config;
    QStringList m_unwritable; // folders the write check refuses
    // A member, because the platform code is given a bare pointer to it that has to stay valid
    // until cleanupTestCase().
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    // Declared after the presenter it points to, so it is destroyed first and never outlives it.
    std::unique_ptr<PresenterScope> m_presenterScope;

    // Turns a name into a full path below the test's temporary folder.
    QString path(const QString &name) const { return m_folders.path(name); }

    // One handler with all it works on. The order of the members matters: the handler is given
    // home, clock and settings when it is built and the model right after, so these come before it
    // and are destroyed after it. The spy needs the finished handler and comes last.
    struct Run
    {
        StartUpSettings settings;
        QTime clock;
        QString home;
        GlobalDataModel model;
        SystemHandler handler;
        QSignalSpy closeSpy;
        explicit Run(const QString &folder)
            : home(folder)
            , handler(nullptr, home, clock, settings)
            , closeSpy(&handler, &SystemHandler::closeApplication)
        {
            // Has to happen before any set-up call, since the handler writes the chosen folder
            // into this model.
            handler.setGlobalModel(&model);
        }
    };

private slots:
    void initTestCase()
    {
        Platform::setCredentialStore(&m_store);
        setStartupLineSink([](const QString &) {});
        // Refuses the listed folders whatever their permissions are, so the tests also work for
        // root, whom file permissions do not stop. Both paths are cleaned first, so "/x/locked/"
        // matches "/x/locked".
        setWritableFolderCheck([this](const QString &folder) {
            for (const QString &refused : qAsConst(m_unwritable)) {
                if (QDir::cleanPath(folder) == QDir::cleanPath(refused))
                    return false;
            }
            // Other folders get a real check; one that does not exist counts as not writable.
            return QFileInfo(folder).isWritable();
        });
    }

    void cleanupTestCase()
    {
        // The check captures this object and the credential store is one of its members, so both
        // are taken out before the object goes.
        setWritableFolderCheck({});
        setStartupLineSink({});
        Platform::setCredentialStore(nullptr);
        setApplicationFolders(QString(), QString());
    }

    void init()
    {
        QVERIFY(m_folders.create());
        m_program = m_folders.program;
        m_config = m_folders.config;
        // Points the home folder into the temporary one, so that the fallback to it never touches
        // the user's own files.
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        // An answer that one test leaves unused would otherwise be handed to the next, and old
        // requests would spoil its counts.
        m_unwritable.clear();
        m_presenter.requests.clear();
        m_presenter.fileAnswers.clear();
        m_presenterScope.reset(new PresenterScope(&m_presenter));
    }

    // Ends the scope before init() makes the next one; reset(new ...) alone would build the new
    // scope while the old one was still alive.
    void cleanup() { m_presenterScope.reset(); }

    // The configured folder is taken as it is: no sub-folder is added, nobody is asked, and set-up
    // goes on as far as the font handler.
    void existingWritableFolderUsedUnchanged()
    {
        const QString folder = path(QStringLiteral("mysettings"));
        QVERIFY(QDir().mkpath(folder));
        Run run(folder);
        run.handler.setupHome();
        QCOMPARE(run.home, folder);
        QCOMPARE(run.model.getString(QStringLiteral("defaultVidraxPath")), folder);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Vidrax")));
        QCOMPARE(m_presenter.requests.size(), 0);
        QVERIFY(run.handler.fontHandler());
        QCOMPARE(run.closeSpy.count(), 0);
    }

    void defaultIsThePerUserFolder_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("nothing configured") << QString();
        QTest::newRow("configured folder missing") << QStringLiteral("/no/such/settings");
    }

    // A missing configured folder is treated like none at all: the per-user folder is created and
    // used without a question. The paths are cleaned before comparing, so a doubled or trailing
    // slash does not matter.
    void defaultIsThePerUserFolder()
    {
        QFETCH(QString, configured);
        Run run(configured);
        run.handler.setupHome();
        const QString expected = m_config + QStringLiteral("/Vidrax");
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(QDir::cleanPath(run.home), expected);
        QCOMPARE(QDir::cleanPath(run.model.getString(QStringLiteral("defaultVidraxPath"))), expected);
        QCOMPARE(m_presenter.requests.size(), 0);
    }

    // The data path already ends in the sub-folder's name; adding it again would give
    // config/Vidrax/Vidrax.
    void dataPathEndingInTheFolderNameUsedDirectly()
    {
        const QString data = path(QStringLiteral("config/Vidrax"));
        QVERIFY(QDir().mkpath(data));
        setApplicationFolders(m_program, data);
        // Braces are needed here: with round brackets the line would declare a function.
        Run run{QString()};
        run.handler.setDefaultHomeDir();
        QCOMPARE(run.home, data);
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Vidrax")));
    }

    // The empty data path stands for one that cannot be had. The folder then comes from HOME,
    // which init() has set, and is created there.
    void homeFolderWhenTheDataPathFails()
    {
        setApplicationFolders(m_program, QString());
        Run run{QString()};
        run.handler.setDefaultHomeDir();
        QCOMPARE(run.home, path(QStringLiteral("home/Vidrax")));
        QVERIFY(QFileInfo(run.home).isDir());
    }

    // The program folder's part of the path is replaced by a dot, in the home string and in the
    // model alike.
    void folderInsideTheProgramFolderStoredRelative()
    {
        const QString folder = m_program + QStringLiteral("/settings");
        QVERIFY(QDir().mkpath(folder));
        Run run(folder);
        run.handler.setupHome();
        QCOMPARE(run.home, QStringLiteral("./settings"));
        QCOMPARE(run.model.getString(QStringLiteral("defaultVidraxPath")), QStringLiteral("./settings"));
    }

    void unwritableFolderAsksOnce_data()
    {
        QTest::addColumn<QString>("picked"); // below the temporary folder; "" cancels
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("closes");
        // The plain literals become QString values, as the columns require. In the last row the
        // user picks the refused folder again, which must end the program and not bring a second
        // question.
        QTest::newRow("picked folder is tested itself") << "picked" << "picked" << false;
        QTest::newRow("cancelled") << QString() << QString() << true;
        QTest::newRow("picked folder unwritable too") << "locked" << QString() << true;
    }

    // An existing folder without write permission is tested with ask false, so
    // the folder picked next is tested as it is.
    void unwritableFolderAsksOnce()
    {
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        QFETCH(bool, closes);
        const QString locked = path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(QDir().mkpath(path(QStringLiteral("picked"))));
        // The folder exists and is only refused. A missing one would lead to the per-user folder
        // without any question.
        m_unwritable << locked;
        // Exactly one answer is laid ready; an empty one plays the cancelled dialog.
        m_presenter.fileAnswers << (picked.isEmpty() ? QString() : path(picked));

        Run run(locked);
        run.handler.setupHome();
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::ExistingDirectory), 1);
        // The warning has to come first and the folder dialog last, so the user reads the reason
        // before choosing.
        const RecordingPresenter::Request warning = m_presenter.requests.first();
        QCOMPARE(warning.title, QStringLiteral("Error"));
        QCOMPARE(warning.text, QStringLiteral("Vidrax detected that it has no write access to %1.(1)\n"
                                              "Select a directory where Vidrax has write access.")
                                   .arg(locked));
        QCOMPARE(m_presenter.requests.last().title, QStringLiteral("Select Directory"));
        QCOMPARE(run.closeSpy.count(), closes ? 1 : 0);
        // When the program is to close, set-up ends early: no font handler is made and the model
        // gets no path. Otherwise the picked folder itself is used, without the sub-folder.
        if (closes) {
            QVERIFY(!run.handler.fontHandler());
            QCOMPARE(run.model.getString(QStringLiteral("defaultVidraxPath")), QString());
        } else {
            QCOMPARE(run.home, path(expected));
            QCOMPARE(run.model.getString(QStringLiteral("defaultVidraxPath")), path(expected));
            QVERIFY(run.handler.fontHandler());
        }
    }

    // With ask true (no usable folder at all) the picked folder gets the
    // sub-folder, created when missing; one already named so is used as it is.
    void pickedFolderAfterAsking_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("expected");
        // The results are compared as plain text, so the slash at the end of the second row's
        // expected path counts.
        QTest::newRow("sub-folder created") << "picked" << "picked/Vidrax";
        QTest::newRow("named like the sub-folder") << "picked/Vidrax" << "picked/Vidrax/";
    }

    void pickedFolderAfterAsking()
    {
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(path(picked)));
        m_presenter.fileAnswers << path(picked);
        Run run{QString()};
        // Called directly with ask true, so the question comes even though no folder was refused
        // before.
        run.handler.checkAndSetHome(true);
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
        QCOMPARE(run.closeSpy.count(), 0);
        QCOMPARE(run.home, path(expected));
        QVERIFY(QFileInfo(run.home).isDir());
    }

    // checkHomeDir() returns whether the folder can be used and may rewrite the path it is given;
    // "after" is that path once the call is done.
    void checkHomeDirRules_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << true << QString() << false << QString();
        QTest::newRow("missing, ask false: nothing created")
            << false << "missing/deeper" << false << "missing/deeper";
        QTest::newRow("existing, ask true: sub-folder") << true << "base" << true << "base/Vidrax";
    }

    void checkHomeDirRules()
    {
        QFETCH(bool, ask);
        QFETCH(QString, home);
        QFETCH(QString, after);
        QVERIFY(QDir().mkpath(path(QStringLiteral("base"))));
        // An empty name stays empty here, as path() would turn it into a path below the temporary
        // folder.
        QString text = home.isEmpty() ? QString() : path(home);
        // QTEST compares with the "result" column itself, which is why that column is not fetched
        // above.
        QTEST(checkHomeDir(ask, text), "result");
        QCOMPARE(text, after.isEmpty() ? QString() : path(after));
        // Looks at the parent, since creating "missing/deeper" would have left "missing" behind as
        // well.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
    }

    // The blanks go from the settings value as well as from the copy in the model, so both agree.
    void customFontsPathTrimmedIntoTheModel()
    {
        const QString folder = path(QStringLiteral("mysettings"));
        QVERIFY(QDir().mkpath(folder));
        Run run(folder);
        run.settings.customFontsPath = QStringLiteral("  /my/fonts  ");
        run.handler.checkAndSetHome(false);
        QCOMPARE(run.settings.customFontsPath, QStringLiteral("/my/fonts"));
        QCOMPARE(run.model.getString(QStringLiteral("customFontPath")), QStringLiteral("/my/fonts"));
    }

    // An end that skips taking the program apart frees the folder itself:
    // the lock file goes, and the next program takes the folder as a free
    // one, not over a stale lock.
    void releasedLockLeavesTheFolderFree()
    {
        const QString folder = path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString lockFile = QDir(folder).filePath(SettingsFolderLock::lockFileName());
        SettingsFolderLock held;
        QVERIFY(held.lock(folder));
        QVERIFY(QFileInfo::exists(lockFile));
        // A second lock object in the same process is refused too, and it can name the holder.
        SettingsFolderLock other;
        QVERIFY(!other.lock(folder));
        QVERIFY(!other.holder().isEmpty());

        // A static call that needs no lock object, yet the object that held the lock must know of
        // it afterwards. The one refused before can then take the folder.
        SettingsFolderLock::releaseHeld();
        QVERIFY(!QFileInfo::exists(lockFile));
        QVERIFY(!held.isLocked());
        QVERIFY(other.lock(folder));
        // The lock taken last is the one held; with none held nothing happens.
        QVERIFY(QFileInfo::exists(lockFile));
        SettingsFolderLock::releaseHeld();
        QVERIFY(!QFileInfo::exists(lockFile));
        SettingsFolderLock::releaseHeld();
        QVERIFY(!other.isLocked());
    }

    // A lock left by a program that is gone, or that names a process which
    // runs another program, is taken over with a line saying so, even while
    // another process still holds the lock file open and locked (a child
    // that inherited it); one held by a live Vidrax is not.
    void leftLockIsTakenOver_data()
    {
        QTest::addColumn<QString>("holder"); // "gone", "other program", "this process"
        QTest::addColumn<bool>("takenOver");
        QTest::addColumn<QString>("says");
        QTest::newRow("its holder is gone") << "gone" << true << "no longer runs";
        QTest::newRow("its holder runs another program") << "other program" << true << "is no Vidrax but sleep";
        QTest::newRow("its holder is a live Vidrax") << "this process" << false << QString();
    }

    void leftLockIsTakenOver()
    {
        QFETCH(QString, holder);
        QFETCH(bool, takenOver);
        QFETCH(QString, says);
        // Each row gets a folder of its own, so a lock file left by one row cannot affect the
        // next: the first uses "leftits_holder_is_gone".
        const QString folder = path(QStringLiteral("left") + QString(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(folder));
        const QString lockFile = QDir(folder).filePath(SettingsFolderLock::lockFileName());
        // A process that keeps the lock file open and flock()ed, as a child
        // stuck between fork and exec kept it.
        QProcess keeper;
        // The shell opens the lock file, passed as $0, on descriptor 9, locks it and then becomes
        // sleep through exec. The process id stays the same and the descriptor, with its lock,
        // stays open.
        keeper.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\" && flock 9 && exec sleep 60"),
                                           lockFile});
        QVERIFY(keeper.waitForStarted());
        // The name changes to sleep only after flock has succeeded, so from here on the file is
        // surely locked.
        QTRY_COMPARE(Platform::processCommandName(keeper.processId()), QStringLiteral("sleep"));
        // The "this process" row keeps this id; the other two replace it.
        qint64 pid = QCoreApplication::applicationPid();
        if (holder == QLatin1String("gone")) {
            QProcess gone;
            gone.start(QStringLiteral("true"), QStringList());
            QVERIFY(gone.waitForStarted());
            // Read while the process is still known, since QProcess gives 0 once it has finished.
            // Waiting for its end afterwards makes the id one that no longer runs.
            pid = gone.processId();
            QVERIFY(gone.waitForFinished());
        } else if (holder == QLatin1String("other program")) {
            pid = keeper.processId();
        }
        {
            // Overwrites the file in place, so the keeper's lock on it stays. The lines are the
            // process id, the program's name and this machine's name, which makes the id refer to
            // a process here.
            QFile file(lockFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(pid) + "\nVidrax\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        SettingsFolderLock lock;
        const bool locked = lock.lock(folder);
        // The keeper is stopped before the first check of the result, because a failing check
        // leaves the function at once.
        keeper.kill();
        keeper.waitForFinished();
        QCOMPARE(locked, takenOver);
        if (takenOver) {
            QVERIFY2(lock.takeOverNote().contains(says), qPrintable(lock.takeOverNote()));
            QVERIFY(lock.isLocked());
            SettingsFolderLock::releaseHeld();
        } else {
            // A refused lock names its holder and has no note, since nothing was taken over.
            QVERIFY(!lock.holder().isEmpty());
            QVERIFY(lock.takeOverNote().isEmpty());
        }
    }

};

// Creates a GUI application object where Qt's Gui or Widgets module is linked in, unlike the
// guiless main.
QTEST_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
