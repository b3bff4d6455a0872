// The main window's function keys and its closing: the close confirmation,
// what closing saves, and that closing happens once.
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestTimeouts.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives a whole main window with simulated key presses and close calls, then compares its tabs,
// settings, files, signals and message boxes with what is expected. init() installs a fresh
// presenter and the credential store in process-wide slots before each test or data row, and
// cleanup() empties those slots again. Most tests build their own window through makeWindow() on
// the folder init() made; the plain key rows share one window instead. Boxes are recorded by the
// presenter, so a test presses a key first and answers the box afterwards.
class TestKeysAndClosing : public QObject
{
    Q_OBJECT

private:
    // Without an argument the window works in m_dir, so this must run after init(). Windows built
    // one after another in the same test share that folder, and closingSavesWhatItShould() relies
    // on the later ones finding the files of the earlier ones.
    std::unique_ptr<VidraxMainWindow> makeWindow(const QString &settingsFolder = QString())
    {
        auto window = makeTestMainWindow(m_startTime, settingsFolder.isEmpty() ? m_dir->path() : settingsFolder);
        // The program's default asks before closing; the tests choose.
        window->globalModel()->setValue(QStringLiteral("warnOnClose"), false);
        return window;
    }
    QDialog *lastBox() const
    {
        return m_presenter.openDialogs.isEmpty() ? nullptr : m_presenter.openDialogs.last().data();
    }
    // Counts the dialogs recorded since init(), answered ones included: after a "No" and a second
    // close it gives 2, not 1.
    int boxes() const { return m_presenter.count(RecordingPresenter::Kind::Dialog); }
    // The key rows share one window, in a folder of its own: each row sets
    // the tabs' states and the current tab before its key, and a window
    // costs far more than a key.
    VidraxMainWindow &keysWindow()
    {
        // The folder is made before the window, which needs its path. Later rows get the same
        // window back with whatever state the row before left in it.
        if (!m_keysWindow) {
            m_keysFolder = std::make_unique<QTemporaryDir>();
            m_keysWindow = makeWindow(m_keysFolder->path());
        }
        return *m_keysWindow;
    }
    void resetKeysWindow()
    {
        // The window goes first, so that its folder still exists while it is being destroyed.
        m_keysWindow.reset();
        m_keysFolder.reset();
    }

private slots:
    void initTestCase() { loadResources(); }
    // Needed when the plain key rows run last or alone, because then no later init() drops the
    // shared window.
    void cleanupTestCase() { resetKeysWindow(); }
    void init()
    {
        // init() runs before every data row, and the function name is the same for all rows of a
        // test, so the shared window survives from row to row. The string has to follow a renaming
        // of the test, or each row would build a new window.
        if (QByteArray(QTest::currentTestFunction()) != "plainKeysSelectTabs")
            resetKeysWindow();
        Platform::setCredentialStore(&m_store);
        // A fresh recorder sets boxes() back to 0 for each row.
        m_presenter = RecordingPresenter();
        setPresenter(&m_presenter);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // The windows local to a test are already gone here. The two process-wide pointers are
        // cleared before the folder is removed.
        setPresenter(nullptr);
        Platform::setCredentialStore(nullptr);
        m_dir.reset();
    }

    void plainKeysSelectTabs_data();
    void plainKeysSelectTabs();
    void shiftKeysToggleSettings_data();
    void shiftKeysToggleSettings();
    void shiftF1StartsTheQueueOnlyWithShiftAlone();
    void shiftF12SavesTheDefaults();
    void confirmation_data();
    void confirmation();
    void answeringNoKeepsTheWindowUsable();
    void answeringYesClosesOnce();
    void closingSavesWhatItShould();

private:
    QTime m_startTime = QTime::currentTime();
    // Only its address is installed again by init(); the contents live as long as this object.
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_keysWindow, so that even plain member destruction, which runs in reverse
    // order, removes the window before its folder.
    std::unique_ptr<QTemporaryDir> m_keysFolder;
    std::unique_ptr<VidraxMainWindow> m_keysWindow;
};

void TestKeysAndClosing::plainKeysSelectTabs_data()
{
    // The expected index is the number of the function key less one, so F10 stands for index 9.
    // Key and modifiers travel as int and are cast back in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("index");
    const int none = Qt::NoModifier;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << 0;
    QTest::newRow("F2") << int(Qt::Key_F2) << none << 1;
    QTest::newRow("F3") << int(Qt::Key_F3) << none << 2;
    QTest::newRow("F4") << int(Qt::Key_F4) << none << 3;
    QTest::newRow("F5") << int(Qt::Key_F5) << none << 4;
    QTest::newRow("F6") << int(Qt::Key_F6) << none << 5;
    QTest::newRow("F7") << int(Qt::Key_F7) << none << 6;
    QTest::newRow("F10") << int(Qt::Key_F10) << none << 9;
    // Only Shift alone picks the second action.
    QTest::newRow("Ctrl+Shift+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    QTest::newRow("Alt+F3") << int(Qt::Key_F3) << int(Qt::AltModifier) << 2;
}

// A key selects its tab when that tab is on, and else changes nothing.
void TestKeysAndClosing::plainKeysSelectTabs()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, index);
    VidraxMainWindow *window = &keysWindow();
    QVERIFY(m_keysFolder->isValid());
    // Set anew for every row because the window is shared. Two switched on and two off give the
    // rows both enabled and greyed tabs to meet.
    window->mainWindowModel()->setValue(QStringLiteral("Audio"), true);
    window->mainWindowModel()->setValue(QStringLiteral("Muxing"), true);
    window->mainWindowModel()->setValue(QStringLiteral("Config"), false);
    window->mainWindowModel()->setValue(QStringLiteral("Chapter"), false);
    QTabWidget *tabs = window->tabWidget();
    // The tabs that are off keep their places, greyed.
    QVERIFY(tabs->count() > 10);
    // With more than 10 tabs the last index is at least 10, while the highest index in the rows is
    // 9. A key that does nothing can therefore not pass for one that selected its tab.
    const int start = tabs->count() - 1;
    tabs->setCurrentIndex(start);
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // With 11 tabs, F10 must end at 9 if that tab is enabled and stay at 10 if it is not.
    QCOMPARE(tabs->currentIndex(), tabs->isTabEnabled(index) ? index : start);
}

void TestKeysAndClosing::shiftKeysToggleSettings_data()
{
    QTest::addColumn<int>("key");
    // Tells which model holds the field: the global one when true, else the main tab's.
    QTest::addColumn<bool>("global");
    QTest::addColumn<QString>("field");
    QTest::newRow("Shift+F3") << int(Qt::Key_F3) << false << "generateOutputName";
    QTest::newRow("Shift+F4") << int(Qt::Key_F4) << false << "allSubtitles";
    QTest::newRow("Shift+F9") << int(Qt::Key_F9) << true << "showToolTips";
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << true << "showToolTipSideBar";
}

// Once flips the setting, twice leaves it as it was; the tab stays.
void TestKeysAndClosing::shiftKeysToggleSettings()
{
    QFETCH(int, key);
    QFETCH(bool, global);
    QFETCH(QString, field);
    auto window = makeWindow();
    // Both arms are cast to the common base, since the conditional operator needs one type for its
    // two results.
    VidraxModel *model = global ? static_cast<VidraxModel *>(window->globalModel())
                                : static_cast<VidraxModel *>(window->mainTabModel());
    // Read from the model instead of assumed, so the test holds whatever the default of the
    // setting is.
    const bool before = model->getBool(field);
    const int tab = window->tabWidget()->currentIndex();
    QTest::keyClick(window.get(), Qt::Key(key), Qt::ShiftModifier);
    QCOMPARE(model->getBool(field), !before);
    QTest::keyClick(window.get(), Qt::Key(key), Qt::ShiftModifier);
    QCOMPARE(model->getBool(field), before);
    // Without Shift, F3, F4 and F10 would select a tab; with it the current tab must not move.
    QCOMPARE(window->tabWidget()->currentIndex(), tab);
}

void TestKeysAndClosing::shiftF1StartsTheQueueOnlyWithShiftAlone()
{
    auto window = makeWindow();
    const QString output = m_dir->filePath(QStringLiteral("a.mkv"));
    // Emitting the creator's signal directly queues a job without any step in the interface.
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("j1"), output));
    QSignalSpy finished(window->jobManager(), &JobManager::jobFinished);
    QTest::keyClick(window.get(), Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    // The wrong key combination is tried first, while the output file cannot exist yet. This wait
    // is expected to run out, so it costs its full time on every run.
    QVERIFY(!finished.wait(TestTimeouts::ms(300)));
    QVERIFY(!QFile::exists(output));
    QTest::keyClick(window.get(), Qt::Key_F1, Qt::ShiftModifier);
    // Returns as soon as the job ends; the long limit only matters when it never does.
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    QVERIFY(QFile::exists(output));
}

void TestKeysAndClosing::shiftF12SavesTheDefaults()
{
    auto window = makeWindow();
    const QString file = m_dir->filePath(QStringLiteral("GlobalDataModelDefaults.xml"));
    // The file has to be absent beforehand, otherwise its presence after the key would prove
    // nothing.
    QVERIFY(!QFile::exists(file));
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    QTest::keyClick(window.get(), Qt::Key_F12, Qt::ShiftModifier);
    QVERIFY(QFile::exists(file));
    // F12 without Shift closes the window, so this makes sure that the saving key does not close
    // it too.
    QCOMPARE(closing.size(), 0);
}

void TestKeysAndClosing::confirmation_data()
{
    QTest::addColumn<bool>("warnOnClose");
    QTest::addColumn<bool>("warnOnDiffConfig");
    QTest::addColumn<bool>("differsFromDefaults");
    // In these rows a question needs both a warning that is switched on and settings that differ.
    // Either one alone closes at once.
    QTest::addColumn<bool>("asks");
    QTest::newRow("no warnings") << false << false << true << false;
    // Nothing would be lost: no question, whatever the setting.
    QTest::newRow("warn on close, nothing lost") << true << false << false << false;
    QTest::newRow("warn on close, settings changed") << true << false << true << true;
    QTest::newRow("settings as stored") << false << true << false << false;
    QTest::newRow("settings changed") << false << true << true << true;
}

void TestKeysAndClosing::confirmation()
{
    QFETCH(bool, warnOnClose);
    QFETCH(bool, warnOnDiffConfig);
    QFETCH(bool, differsFromDefaults);
    QFETCH(bool, asks);
    auto window = makeWindow();
    GlobalDataModel *global = window->globalModel();
    global->setValue(QStringLiteral("warnOnClose"), warnOnClose);
    global->setValue(QStringLiteral("warnOnDiffConfig"), warnOnDiffConfig);
    // Saved after the two warning settings are in place, so that they count as stored and only the
    // change made below can make the settings differ.
    window->save(QStringLiteral("GlobalDataModel"));
    window->show();
    // Changed by the user in the window shown.
    if (differsFromDefaults)
        global->setValue(QStringLiteral("showToolTips"), !global->getBool(QStringLiteral("showToolTips")));
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    QTest::keyClick(window.get(), Qt::Key_F12);
    // The key press returns while the box is still open, so box, signal and visibility can be
    // checked together: either one box and an open window, or no box and one closing.
    QCOMPARE(boxes(), asks ? 1 : 0);
    QCOMPARE(closing.size(), asks ? 0 : 1);
    QCOMPARE(window->isVisible(), asks);
    if (!asks)
        return;
    auto *box = qobject_cast<QMessageBox *>(lastBox());
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Close check"));
    // Settings that differ from the saved ones are said and offered for
    // saving first.
    if (differsFromDefaults) {
        // Only the beginning is compared, which leaves the rest of the text free. On failure the
        // whole text is printed.
        QVERIFY2(box->text().startsWith(QStringLiteral("Do you really want to close Vidrax?<br/><br/>The settings of "
                                                       "Config differ from the saved ones")),
                 qPrintable(box->text()));
        // The default button is the one the Enter key triggers, so a hasty Enter keeps the changed
        // settings.
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Save and close"));
        return;
    }
    // Reached only by a row that asks although nothing differs. No row above does; a new one would
    // fail here until its box text is checked too.
    QFAIL("asked although nothing would be lost");
}

// "No" keeps the window open with its tabs as the interface lock says; the
// next close asks again.
void TestKeysAndClosing::answeringNoKeepsTheWindowUsable()
{
    auto window = makeWindow();
    // makeWindow() switched this warning off, so a test that wants the question switches it on
    // again.
    window->globalModel()->setValue(QStringLiteral("warnOnClose"), true);
    window->show();
    // A setting changed in the shown window: closing would lose it.
    GlobalDataModel *global = window->globalModel();
    global->setValue(QStringLiteral("showToolTips"), !global->getBool(QStringLiteral("showToolTips")));
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    MessageRecorder messages;
    // close() returns with the box still unanswered, which is what lets the second call below meet
    // an open box.
    window->close();
    // A second close while the box is open adds no second box.
    window->close();
    QCOMPARE(boxes(), 1);
    QVERIFY(clickBoxButton(lastBox(), QStringLiteral("No")));
    // The logged number tells the buttons apart: 1 for "No" here, 0 for "Close without saving" in
    // answeringYesClosesOnce(). The text has to match the program's message letter for letter.
    QVERIFY(messages.contains(INFO, QStringLiteral("close buttton: 1")));
    QVERIFY(messages.contains(INFO, QStringLiteral("aborted closing")));
    QCOMPARE(closing.size(), 0);
    QVERIFY(window->isVisible());
    QVERIFY(window->isEnabled());
    QVERIFY(window->tabWidget()->isEnabled());

    // Asked while the interface was locked: the tabs stay locked until released.
    window->enableGui(false);
    // The key goes to the window itself, which stays enabled while only its tabs are locked, so
    // closing can still be asked for.
    QTest::keyClick(window.get(), Qt::Key_F12);
    QCOMPARE(boxes(), 2);
    QVERIFY(window->isEnabled());
    QVERIFY(clickBoxButton(lastBox(), QStringLiteral("No")));
    // After the first "No" the tabs were enabled, here they are not: the answer has to bring back
    // the state before the question instead of simply enabling everything.
    QVERIFY(!window->tabWidget()->isEnabled());
    window->enableGui(true);
    QVERIFY(window->tabWidget()->isEnabled());
    QCOMPARE(closing.size(), 0);
}

void TestKeysAndClosing::answeringYesClosesOnce()
{
    auto window = makeWindow();
    window->globalModel()->setValue(QStringLiteral("warnOnClose"), true);
    window->show();
    GlobalDataModel *global = window->globalModel();
    global->setValue(QStringLiteral("showToolTips"), !global->getBool(QStringLiteral("showToolTips")));
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    MessageRecorder messages;
    QTest::keyClick(window.get(), Qt::Key_F12);
    QVERIFY(clickBoxButton(lastBox(), QStringLiteral("Close without saving")));
    QVERIFY(messages.contains(INFO, QStringLiteral("close buttton: 0")));
    QCOMPARE(closing.size(), 1);
    QVERIFY(!window->isVisible());
    // Closing is one-way: another close neither asks nor closes again.
    window->close();
    // Both ways to close are tried on a window that is already closed; the object itself still
    // lives because the test owns it.
    window->closeVidrax();
    QCOMPARE(boxes(), 1);
    QCOMPARE(closing.size(), 1);
    // Three requests were made, by F12, close() and closeVidrax(), yet the closing is logged once.
    QCOMPARE(messages.texts(INFO).filter(QStringLiteral("Closing Vidrax,..")).size(), 1);
}

// The queue, the window's place and, when asked for, the defaults; after a
// reset the deleted defaults stay deleted.
void TestKeysAndClosing::closingSavesWhatItShould()
{
    // The four blocks share one folder and their order matters: the third needs the defaults
    // written by the second, and the last needs the geometry file written by the first. Each
    // window is destroyed before the next one is built.
    const QString defaults = m_dir->filePath(QStringLiteral("GlobalDataModelDefaults.xml"));
    {
        auto window = makeWindow();
        emit window->jobCreator()->newJob(quickJob(QStringLiteral("j1"), m_dir->filePath(QStringLiteral("a.mkv"))));
        // The close warning is off, so this closes without a box. show() is not called here
        // either, yet the geometry is expected to be saved; the last block differs by its
        // runWithoutDisplay().
        window->close();
        QVERIFY(QFile::exists(window->autosavePath()));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("VidraxWindowGeometry"))));
        QVERIFY(!QFile::exists(defaults));
    }
    {
        auto window = makeWindow();
        window->globalModel()->setValue(QStringLiteral("saveDefaultsOnClose"), true);
        window->close();
        QVERIFY(QFile::exists(defaults));
    }
    {
        auto window = makeWindow();
        window->globalModel()->setValue(QStringLiteral("saveDefaultsOnClose"), true);
        QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
        // Closes the window by itself, as the signal count shows. An ordinary close with this
        // setting would write the defaults, so their absence shows that the reset overrides it.
        window->resetDefaults();
        QCOMPARE(closing.size(), 1);
        QVERIFY(!QFile::exists(defaults));
    }
    {
        // A run without a display never showed the window: the place the
        // user gave it in a shown session stays, byte for byte.
        const QString geometry = m_dir->filePath(QStringLiteral("VidraxWindowGeometry"));
        QFile file(geometry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray shown = file.readAll();
        // Closed here because the same QFile is opened again below, and opening one that is
        // already open fails.
        file.close();
        auto window = makeWindow();
        window->runWithoutDisplay();
        // Moves the left edge by 37 and the top by 23, and makes the window 140 - 37 = 103 wider
        // and 90 - 23 = 67 higher. Place and size both change, so a geometry saved by mistake
        // would show in the comparison.
        window->setGeometry(window->geometry().adjusted(37, 23, 140, 90));
        emit window->jobCreator()->newJob(quickJob(QStringLiteral("j2"), m_dir->filePath(QStringLiteral("b.mkv"))));
        window->close();
        QVERIFY(QFile::exists(window->autosavePath()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), shown);
    }
}

// Creates the full application object that widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKeysAndClosing)
#include "tst_keysandclosing.moc"
