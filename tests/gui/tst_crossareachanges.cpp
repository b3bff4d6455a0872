/*
 * Checks that a change in one part of the main window reaches the parts that depend on it. The
 * tests build a window, set values in a model or emit a signal, and then read other models, tabs
 * or recorded messages to see the reaction. The two _data functions supply the table rows for the
 * tests of the same name. The connections between the parts are made by connectCrossAreaChanges(),
 * which makeWindow() calls; one test puts that call off so that it can trigger the reactions by
 * hand first.
 */
#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "core/messaging/DebugOutput.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/ToolTipStopper.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/MainWindowModel.h"
#include "input/maintab/VdxMainTab.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Qt Test runs the private slots, with initTestCase() before the others. The tests share the start
// time and the temporary directory, while each one builds a window of its own.
class TestCrossAreaChanges : public QObject
{
    Q_OBJECT

private:
    // The caller owns the window, which goes away when the test returns. The tool tip stopper is
    // set up before the connections because the reaction to showToolTips works on it.
    std::unique_ptr<VidraxMainWindow> makeWindow()
    {
        auto window = makeTestMainWindow(m_startTime, m_dir.path());
        window->initToolTipStopper();
        window->connectCrossAreaChanges();
        return window;
    }

private slots:
    void initTestCase()
    {
        // If the directory check below fails, Qt Test runs none of the tests, so no window is
        // built on an invalid path.
        loadResources();
        QVERIFY(m_dir.isValid());
    }

    void videoHandlingChoosesAreaTabs_data();
    void videoHandlingChoosesAreaTabs();
    void logFlagAloneKeepsTabView();
    void oneGlobalChangeRunsEveryReaction();
    void audioAnalysisGetsToolPaths_data();
    void audioAnalysisGetsToolPaths();
    void separateAudioAnalysisRunsWithRealTools();
    void clearQueuesEmptiesEveryQueue();

private:
    QTime m_startTime = QTime::currentTime();
    // Outlives the windows built on its path, since they are local to the tests, and removes the
    // directory when the test object is destroyed.
    QTemporaryDir m_dir;
};

// A row names the new handling, the two flags set beforehand and the four flags expected
// afterwards. With passthrough, Muxing ends on and Chapter keeps its value; with ignore, Chapter
// ends off and Muxing keeps its value. Both expect Filtering and Crop/Resize to be off.
void TestCrossAreaChanges::videoHandlingChoosesAreaTabs_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<bool>("chapterBefore");
    QTest::addColumn<bool>("muxingBefore");
    QTest::addColumn<bool>("filtering");
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("chapter");
    QTest::addColumn<bool>("muxing");
    // "unchanged" columns start at the value the rule must not touch.
    QTest::newRow("passthrough keeps chapter") << "passthrough" << false << false << false << false << false << true;
    QTest::newRow("passthrough keeps chapter on") << "passthrough" << true << false << false << false << true << true;
    QTest::newRow("ignore keeps muxing") << "ignore" << true << true << false << false << false << true;
    QTest::newRow("ignore keeps muxing off") << "ignore" << true << false << false << false << false << false;
    // Chapter has to go from false to true and Muxing from true to false, so a flag left untouched
    // would fail this row.
    QTest::newRow("encoder") << "Xvid" << false << true << true << true << true << false;
}

void TestCrossAreaChanges::videoHandlingChoosesAreaTabs()
{
    QFETCH(QString, handling);
    QFETCH(bool, chapterBefore);
    QFETCH(bool, muxingBefore);
    QFETCH(bool, filtering);
    QFETCH(bool, crop);
    QFETCH(bool, chapter);
    QFETCH(bool, muxing);
    auto window = makeWindow();
    MainWindowModel *tabs = window->mainWindowModel();
    // Start from another handling so that the change below is one.
    window->mainTabModel()->setValue(QStringLiteral("videoHandling"), handling == QLatin1String("x264") ? "Xvid" : "x264");
    // These flags are set after the first handling change, because that change runs the same rule
    // and could overwrite them.
    tabs->setValue(QStringLiteral("Chapter"), chapterBefore);
    tabs->setValue(QStringLiteral("Muxing"), muxingBefore);
    // Created after the preparing change, so that the message checked below belongs to the second
    // change.
    MessageRecorder messages;
    window->mainTabModel()->setValue(QStringLiteral("videoHandling"), handling);
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("videoHandling")), handling);
    QVERIFY(messages.contains(GUI, QStringLiteral("handleVideoHandlingChanges: ") + handling));
    QCOMPARE(tabs->getBool(QStringLiteral("Filtering")), filtering);
    QCOMPARE(tabs->getBool(QStringLiteral("Crop/Resize")), crop);
    QCOMPARE(tabs->getBool(QStringLiteral("Chapter")), chapter);
    QCOMPARE(tabs->getBool(QStringLiteral("Muxing")), muxing);
    // The Muxing flag turns the muxing tab on or off in its place at once.
    QWidget *muxingTab = window->findChild<QWidget *>(QStringLiteral("MuxingTab"));
    // QTabWidget::indexOf() gives -1 for a widget that is not a page, so the first check shows
    // that a switched-off tab is disabled and not removed. In simple mode, or without a muxing
    // tab, the flags alone are checked.
    if (muxingTab && !window->startUpSettings().simpleMode) {
        QVERIFY(window->tabWidget()->indexOf(muxingTab) >= 0);
        QCOMPARE(window->tabWidget()->isTabEnabled(window->tabWidget()->indexOf(muxingTab)), muxing);
    }
}

// The Log flag has a delayed effect: the tab keeps its state until another tab flag changes. A
// maintainer who makes the flag act at once will break the first half of this test.
void TestCrossAreaChanges::logFlagAloneKeepsTabView()
{
    auto window = makeWindow();
    QWidget *log = window->findChild<QWidget *>(QStringLiteral("VdxLog"));
    QVERIFY(log);
    QVERIFY(window->tabWidget()->indexOf(log) >= 0);
    window->mainWindowModel()->setValue(QStringLiteral("Log"), false);
    QVERIFY(window->tabWidget()->isTabEnabled(window->tabWidget()->indexOf(log)));
    // The next tab flag renews the view, and the log tab is off in its place.
    window->mainWindowModel()->setValue(QStringLiteral("Jobs"), !window->mainWindowModel()->getBool(QStringLiteral("Jobs")));
    // The index is looked up again because the view has been renewed since the last lookup.
    QVERIFY(window->tabWidget()->indexOf(log) >= 0);
    QVERIFY(!window->tabWidget()->isTabEnabled(window->tabWidget()->indexOf(log)));
}

// Does not use makeWindow(), because the first half needs a window whose areas are not connected
// yet: handleChanges() is called directly with a list of names. The second half connects the
// window and lets the model report the change itself.
void TestCrossAreaChanges::oneGlobalChangeRunsEveryReaction()
{
    auto window = makeTestMainWindow(m_startTime, m_dir.path());
    window->initToolTipStopper();
    GlobalDataModel *global = window->globalModel();
    // Both values change first; the reactions come with one notice naming both.
    global->setValue(QStringLiteral("createDebug"), true);
    global->setValue(QStringLiteral("showToolTips"), false);
    global->setEnabled(QStringLiteral("debugLevel"), true);
    global->setValue(QStringLiteral("debugLevel"), 7);
    // The window's own reactions may have run; undo them to see these.
    window->toolTipStopper()->setShowToolTips(true);
    // Both targets now hold the opposite of the global values, tool tips on against false and
    // debug output off against true. The checks can therefore pass only if handleChanges() brings
    // the values over.
    window->messageCentral()->setCreateDebug(false);
    MessageRecorder messages;
    // The list also names two values this test has not set, so the check for an empty error list
    // covers their reactions too.
    window->handleChanges(global, {QStringLiteral("createDebug"), QStringLiteral("showToolTips"),
                                   QStringLiteral("defaultTempPath"), QStringLiteral("createReport")});
    QVERIFY(messages.contains(LOG, QStringLiteral("debugging, enabled: true")));
    QVERIFY(window->messageCentral()->debugOutput()->createDebug());
    QVERIFY(!window->toolTipStopper()->showToolTips());
    QVERIFY(messages.texts(ERROR).isEmpty());

    // Connected, a single change reaches its reaction by itself.
    window->connectCrossAreaChanges();
    global->setValue(QStringLiteral("createDebug"), false);
    QVERIFY(!window->messageCentral()->debugOutput()->createDebug());
    QVERIFY(messages.contains(LOG, QStringLiteral("debugging, enabled: false")));
}

// Refusal by the window and a call to the mediator are separate columns because they are not
// opposites: with an empty input neither happens. That row also has an empty tool name, which
// matches no tool, so all four get a path.
void TestCrossAreaChanges::audioAnalysisGetsToolPaths_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("missing"); // the tool left without a path
    QTest::addColumn<bool>("windowRefuses");
    QTest::addColumn<bool>("mediatorAsked");
    QTest::newRow("no input") << "" << "" << false << false;
    QTest::newRow("no mplayer") << "a.ac3" << "mplayer" << true << false;
    QTest::newRow("no MediaInfo") << "a.ac3" << "MediaInfo" << true << false;
    QTest::newRow("no ffmpeg") << "a.ac3" << "ffmpeg" << true << false;
    // The mediator checks mkvmerge itself.
    QTest::newRow("no mkvmerge") << "a.ac3" << "mkvmerge" << false << true;
}

void TestCrossAreaChanges::audioAnalysisGetsToolPaths()
{
    QFETCH(QString, input);
    QFETCH(QString, missing);
    QFETCH(bool, windowRefuses);
    QFETCH(bool, mediatorAsked);
    auto window = makeWindow();
    GlobalDataModel *global = window->globalModel();
    // findExecutable() returns an empty string for a program that is not on the search path. The
    // comparison at the end of the loop then stops the test, so a tool absent from the machine is
    // not mistaken for the one left out on purpose.
    for (const char *tool : {"mplayer", "MediaInfo", "ffmpeg", "mkvmerge"}) {
        const QString name = QLatin1String(tool);
        // The model key is MediaInfo, but the program is looked up as mediainfo, which matters
        // where file names are case-sensitive.
        global->setValue(name, name == missing ? QString()
                                               : QStandardPaths::findExecutable(name == QLatin1String("MediaInfo")
                                                                                    ? QStringLiteral("mediainfo")
                                                                                    : name));
        QCOMPARE(global->getString(name).isEmpty(), name == missing);
    }
    MessageRecorder messages;
    window->resetAudioTools(input);
    QVERIFY(messages.contains(GUI, QStringLiteral("resetAudioTools for: ") + input));
    // Comparing the search result with the column checks both directions: the error must appear in
    // the refusing rows and must be absent in the others.
    QCOMPARE(messages.contains(ERROR, QStringLiteral("MPlayer, FFmpeg and mediaInfo have to be known to analyze audio,...")),
             windowRefuses);
    if (windowRefuses) {
        // In the row without ffmpeg the path is empty, so the expected text ends right after the
        // label.
        QVERIFY(messages.contains(ERROR, QStringLiteral("\r\n ffmpeg: ") + global->getString(QStringLiteral("ffmpeg"))));
        QVERIFY(messages.contains(ERROR, QStringLiteral("\r\n MPlayer: ")));
    }
    QCOMPARE(messages.contains(AUDIO, QStringLiteral("AudioModelMediator::analyseInput: ") + input), mediatorAsked);
}

// Runs the analysis with the installed programs and follows it through analyzingSeparateAudio,
// which reports true at the start and false at the end.
void TestCrossAreaChanges::separateAudioAnalysisRunsWithRealTools()
{
    const QString clip = TestMedia::wavClip();
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow();
    GlobalDataModel *global = window->globalModel();
    global->setValue(QStringLiteral("mplayer"), QStandardPaths::findExecutable(QStringLiteral("mplayer")));
    global->setValue(QStringLiteral("MediaInfo"), QStandardPaths::findExecutable(QStringLiteral("mediainfo")));
    global->setValue(QStringLiteral("mkvmerge"), QStandardPaths::findExecutable(QStringLiteral("mkvmerge")));
    // The spy has to exist before the signal is emitted, because the start is expected to be
    // reported during the emit itself.
    QSignalSpy analysing(window->audioMediator(), &AudioModelMediator::analyzingSeparateAudio);
    // The audio area asks for the analysis of a separate file by its signal.
    emit window->audioMediator()->resetAudioTools(clip);
    QVERIFY(!analysing.isEmpty());
    QCOMPARE(analysing.first().first().toBool(), true);
    // wait() notices only signals that arrive after it is called. The size check covers an
    // analysis that has already reported its end, which would otherwise run into the timeout.
    QVERIFY(analysing.size() >= 2 || analysing.wait(TestTimeouts::ms(30000)));
    QCOMPARE(analysing.last().first().toBool(), false);
}

// The values are filled first, so that finding them empty afterwards proves they were cleared. The
// request is the main tab's own signal, which reaches the window through the connections made in
// makeWindow().
void TestCrossAreaChanges::clearQueuesEmptiesEveryQueue()
{
    auto window = makeWindow();
    VidraxModel *audio = window->audioModel();
    audio->setValue(QStringLiteral("audioInput"), QStringLiteral("/media/a.ac3"));
    audio->setValue(QStringLiteral("audioQueue"), QStringLiteral("entry"));
    // The subtitle model is found by its object name among the window's children, so renaming that
    // object makes the next check fail.
    VidraxModel *subtitles = window->findChild<VidraxModel *>(QStringLiteral("SubtitleModel"));
    QVERIFY(subtitles);
    subtitles->setValue(QStringLiteral("subtitleQueue"), QStringLiteral("sub entry"));
    MessageRecorder messages;
    emit window->mainTab()->clearQueues();
    QVERIFY(messages.contains(GUI, QStringLiteral("Clearing chapter, subtitle, audio, tagging queue,...")));
    QVERIFY(audio->getString(QStringLiteral("audioInput")).isEmpty());
    QVERIFY(audio->getString(QStringLiteral("audioQueue")).isEmpty());
    QVERIFY(subtitles->getString(QStringLiteral("subtitleQueue")).isEmpty());
}

// Q_OBJECT is used in a .cpp file here, so the generated moc file has to be included after the
// class.
QTEST_MAIN(TestCrossAreaChanges)
#include "tst_crossareachanges.moc"
