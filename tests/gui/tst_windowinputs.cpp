// What the main window makes of several inputs and of what the user set,
// through the real window and the real tools: every input opened in one
// dialog follows the audio handling, whenever it was chosen; an input whose
// result keeps no sound or no subtitles is told so once; a refusal names
// the window's own controls; an encoder a webm output can't hold is refused
// when the job is queued; changed settings are offered for saving when the
// window closes and are there after a restart.
#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/MessageTypes.h"
#include "core/models/GlobalDataModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "subtitles/SubtitleModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/InputTabTools.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/SourceMatching.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/TestNeeds.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestWindowInputs : public QObject
{
    Q_OBJECT

private:
    // A window of its own settings folder with the real tools, the output
    // and temp folders set; with savedDefaults, what the folder holds is
    // loaded first, as a start does.
    std::unique_ptr<VidraxMainWindow> makeWindow(const QString &name, bool savedDefaults = false,
                                                 const MainWindowSettings &base = MainWindowSettings())
    {
        const QString settings = m_dir.filePath(QStringLiteral("settings ") + name);
        QDir().mkpath(settings);
        auto window = makeTestMainWindow(m_startTime, settings, base);
        if (savedDefaults)
            window->loadDefaultsAtStart();
        GlobalDataModel *global = window->globalModel();
        for (const char *tool : {"mediainfo", "mplayer", "mencoder"})
            global->setValue(QLatin1String(tool), QStandardPaths::findExecutable(QLatin1String(tool)));
        global->setValue(QStringLiteral("defaultTempPath"), m_temp);
        if (!savedDefaults || global->getString(QStringLiteral("defaultOutputPath")).isEmpty())
            global->setValue(QStringLiteral("defaultOutputPath"), m_output);
        useRealTools(*window->mainTabModel(), *window->mainTab(), m_temp);
        useRealToolVersions(*window, {QStringLiteral("x264"), QStringLiteral("mkvmerge"),
                                      QStringLiteral("mkvextract"), QStringLiteral("sox")});
        return window;
    }

    static QWidget *mainWidget(VidraxMainWindow &window, const char *name)
    {
        return window.mainTab()->findChild<QWidget *>(QLatin1String(name));
    }

    // The handling chosen in the main tab's own box, as a user does.
    static void chooseAudioHandling(VidraxMainWindow &window, const QString &handling)
    {
        auto *box = qobject_cast<QComboBox *>(mainWidget(window, "audioHandlingComboBox"));
        QVERIFY(box);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        const int index = box->findText(handling);
        if (index < 0 && window.mainTab()->inputs().isEmpty()) {
            // Without an input the box offers no handling but "ignore"; the
            // saved defaults set it.
            window.mainTabModel()->setValue(QStringLiteral("audioHandling"), handling);
            return;
        }
        QVERIFY2(index >= 0, qPrintable(handling + QStringLiteral(" among ") + shown.join(QStringLiteral(", "))));
        box->setCurrentIndex(index);
        QCOMPARE(window.mainTabModel()->getString(QStringLiteral("audioHandling")), handling);
    }

    // The inputs chosen together in the input dialog; true once analysed.
    bool openInputs(VidraxMainWindow &window, const QStringList &inputs)
    {
        QSignalSpy analysed(window.mainTab(), &VdxMainTab::finishedAnalyzing);
        m_presenter.fileAnswers << inputs.join(QStringLiteral(" :*: "));
        QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(window, "inputPushButton")), Qt::LeftButton);
        return (analysed.count() > 0 || analysed.wait(TestTimeouts::ms(120000)))
               && window.mainTab()->inputs().size() == inputs.size();
    }

    static void clickAddToQueue(VidraxMainWindow &window)
    {
        QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(window, "addToQueuePushButton")), Qt::LeftButton);
    }

    static bool holdsAudioOf(const VidraxMainWindow &window, const QString &input)
    {
        for (const QString &entry : AudioQueue::entries(window.audioModel()->getString(QStringLiteral("audioQueue")))) {
            if (SourceMatching::isAudioEntryOf(entry, input))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void everyInputFollowsTheAudioHandling_data();
    void everyInputFollowsTheAudioHandling();
    void resultWithoutSubtitlesIsToldForEveryJob_data();
    void resultWithoutSubtitlesIsToldForEveryJob();
    void missingOutputNameNamesTheWindowsControls();
    void tickedSubtitleIsToldBeforeQueueing_data();
    void tickedSubtitleIsToldBeforeQueueing();
    void encoderAWebmOutputCantHoldIsRefusedWhenQueued_data();
    void encoderAWebmOutputCantHoldIsRefusedWhenQueued();
    void mp4NoticeIsABoxOnceASession();
    void changedSettingsAreOfferedForSavingAtClose_data();
    void changedSettingsAreOfferedForSavingAtClose();

private:
    QTime m_startTime = QTime::currentTime();
    QTemporaryDir m_dir;
    QStringList m_clips;
    QString m_output;
    QString m_temp;
    RecordingPresenter m_presenter;
    Platform::MemoryCredentialStore m_store;
};

void TestWindowInputs::initTestCase()
{
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvextract", "mkvinfo", "x264", "sox");
    QVERIFY(m_dir.isValid());
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
    // One clip with picture, sound and a subtitle, under three names.
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    for (const char *name : {"first.mkv", "second.mkv", "third.mkv"}) {
        m_clips << m_dir.filePath(QLatin1String(name));
        QVERIFY(QFile::copy(sample, m_clips.last()));
    }
    m_output = m_dir.filePath(QStringLiteral("out"));
    m_temp = m_dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(m_output) && QDir().mkpath(m_temp));
}

void TestWindowInputs::cleanupTestCase()
{
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

void TestWindowInputs::init()
{
    m_presenter.requests.clear();
    m_presenter.fileAnswers.clear();
    m_presenter.openDialogs.clear();
}

void TestWindowInputs::everyInputFollowsTheAudioHandling_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("handling");
    QTest::addColumn<bool>("chosenFirst"); // chosen before the inputs were opened, else after
    QTest::addColumn<bool>("withAudio");   // every result keeps sound; else none does and it is told
    // Each handling chosen after opening three inputs and before opening two.
    for (const char *handling : {"auto add (first)", "auto add (all)", "passthrough all"}) {
        QTest::addRow("3 inputs, %s chosen after opening", handling)
            << 3 << MainTabModel::translated(handling) << false << true;
        QTest::addRow("2 inputs, %s chosen first", handling) << 2 << MainTabModel::translated(handling) << true << true;
    }
    QTest::newRow("3 inputs, ignore chosen after opening") << 3 << MainTabModel::translated("ignore") << false << false;
    QTest::newRow("2 inputs, custom chosen first") << 2 << MainTabModel::translated("custom") << true << false;
}

// Opened together in the input dialog, every input gets the audio the
// handling in force gives it, whether the handling was chosen before or
// after opening; where the results keep no sound, the window names every
// input that loses it, for every job queued.
void TestWindowInputs::everyInputFollowsTheAudioHandling()
{
    QFETCH(int, inputs);
    QFETCH(QString, handling);
    QFETCH(bool, chosenFirst);
    QFETCH(bool, withAudio);
    auto window = makeWindow(QStringLiteral("audio handling"));
    MainTabModel *model = window->mainTabModel();
    model->setValue(QStringLiteral("generateOutputName"), true);
    // Something other than the row's handling in force before it is chosen.
    chooseAudioHandling(*window, MainTabModel::translated(
                                     handling == MainTabModel::translated("ignore") ? "auto add (all)" : "ignore"));
    if (chosenFirst)
        chooseAudioHandling(*window, handling);
    const QStringList clips = m_clips.mid(0, inputs);
    QVERIFY(openInputs(*window, clips));
    if (!chosenFirst)
        chooseAudioHandling(*window, handling);

    const int jobs = window->jobTab()->jobCount();
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + inputs, TestTimeouts::ms(30000));
    for (const QString &clip : clips)
        QVERIFY2(holdsAudioOf(*window, clip) == withAudio, qPrintable(clip));
    const QString notice = window->mainTab()->queueNotice();
    if (withAudio) {
        QVERIFY2(!notice.contains(QStringLiteral("no audio")), qPrintable(notice));
        return;
    }
    QVERIFY2(notice.contains(QStringLiteral("will have no audio")), qPrintable(notice));
    for (const QString &clip : clips)
        QVERIFY2(notice.contains(QFileInfo(clip).fileName()), qPrintable(notice));
    // Queued again: each job that loses the sound says so again.
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + 2 * inputs, TestTimeouts::ms(30000));
    QVERIFY2(window->mainTab()->queueNotice().contains(QStringLiteral("will have no audio")),
             qPrintable(window->mainTab()->queueNotice()));
    // Once a job has ended the notice would speak of the past: it goes.
    emit window->jobManager()->jobEnded(QStringLiteral("ended"), FINISHED);
    QVERIFY2(window->mainTab()->queueNotice().isEmpty(), qPrintable(window->mainTab()->queueNotice()));
}

void TestWindowInputs::resultWithoutSubtitlesIsToldForEveryJob_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("passedThrough"); // Config → Automation → Passthrough streams → Subtitle
    QTest::newRow("one input") << 1 << false;
    QTest::newRow("three inputs") << 3 << false;
    QTest::newRow("subtitles passed through") << 1 << true;
}

// A job queued from an input with a subtitle while none of its subtitles is
// taken: the window says so and how to take them, for every such job.
void TestWindowInputs::resultWithoutSubtitlesIsToldForEveryJob()
{
    QFETCH(int, inputs);
    QFETCH(bool, passedThrough);
    auto window = makeWindow(QStringLiteral("subtitles"));
    window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), true);
    window->globalModel()->setValue(QStringLiteral("autoPassthroughSubtitle"), passedThrough);
    chooseAudioHandling(*window, MainTabModel::translated("auto add (all)"));
    const QStringList clips = m_clips.mid(0, inputs);
    QVERIFY(openInputs(*window, clips));
    const int jobs = window->jobTab()->jobCount();
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + inputs, TestTimeouts::ms(30000));
    const QString notice = window->mainTab()->queueNotice();
    if (passedThrough) {
        QVERIFY(!SubtitleQueue::entries(window->subtitleSettingsModel()->getString(QStringLiteral("subtitleQueue"))).isEmpty());
        QVERIFY2(!notice.contains(QStringLiteral("subtitles")), qPrintable(notice));
        return;
    }
    const QString start = inputs == 1 ? QStringLiteral("The result will have no subtitles")
                                      : QStringLiteral("The results of first.mkv, second.mkv, third.mkv will have "
                                                       "no subtitles");
    QVERIFY2(notice.startsWith(start), qPrintable(notice));
    // It names the controls as the window labels them.
    QVERIFY(notice.contains(QStringLiteral("\"Add\"")) && notice.contains(QStringLiteral("\"All subtitles\"")));
    QCOMPARE(qobject_cast<QAbstractButton *>(mainWidget(*window, "extractAndAddSubtitlePushButton"))->text(),
             QStringLiteral("Add"));
    QCOMPARE(qobject_cast<QAbstractButton *>(mainWidget(*window, "allSubtitleCheckBox"))->text(),
             QStringLiteral("All subtitles"));
    // Queued again, the next job loses them as well and says so again, with
    // no box.
    const int boxes = m_presenter.count(RecordingPresenter::Kind::Information);
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + 2 * inputs, TestTimeouts::ms(30000));
    QVERIFY2(window->mainTab()->queueNotice().startsWith(start), qPrintable(window->mainTab()->queueNotice()));
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Information), boxes);
}

void TestWindowInputs::tickedSubtitleIsToldBeforeQueueing_data()
{
    QTest::addColumn<QString>("answer"); // what the user does about it
    QTest::newRow("the subtitle added") << "add";
    QTest::newRow("Subtitle unticked") << "untick";
}

// An input with a subtitle ticks "Subtitle" on the Main tab; while no
// subtitle is in the queue, the window says so beside Add to Queue before
// it is pressed, and what to do. The notice goes as soon as the user does
// one or the other, and a job queued then is what the tab shows.
void TestWindowInputs::tickedSubtitleIsToldBeforeQueueing()
{
    QFETCH(QString, answer);
    auto window = makeWindow(QStringLiteral("ticked ") + answer);
    window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), true);
    window->globalModel()->setValue(QStringLiteral("autoPassthroughSubtitle"), false);
    QVERIFY(openInputs(*window, m_clips.mid(0, 1)));
    auto *ticked = qobject_cast<QAbstractButton *>(mainWidget(*window, "subtitleSupportCheckBox"));
    QVERIFY(ticked && ticked->isChecked());
    QVERIFY(SubtitleQueue::entries(window->subtitleSettingsModel()->getString(QStringLiteral("subtitleQueue"))).isEmpty());
    QTRY_VERIFY2(window->mainTab()->queueNotice().startsWith(QStringLiteral("\"Subtitle\" is ticked")),
                 qPrintable(window->mainTab()->queueNotice()));
    const QString notice = window->mainTab()->queueNotice();
    QVERIFY2(notice.contains(QStringLiteral("\"Add\"")) && notice.contains(QStringLiteral("Untick \"Subtitle\"")),
             qPrintable(notice));
    QVERIFY(!mainWidget(*window, "queueNoticeLabel")->font().bold());
    const int jobs = window->jobTab()->jobCount();
    if (answer == QLatin1String("add")) {
        QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(*window, "extractAndAddSubtitlePushButton")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SubtitleQueue::entries(window->subtitleSettingsModel()->getString(
                                                             QStringLiteral("subtitleQueue")))
                                      .isEmpty(),
                                 TestTimeouts::ms(30000));
    } else {
        QTest::mouseClick(ticked, Qt::LeftButton);
        QVERIFY(!ticked->isChecked());
    }
    QTRY_COMPARE(window->mainTab()->queueNotice(), QString());
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + 1, TestTimeouts::ms(30000));
    // Queued as shown: with the subtitle, or without it as unticked.
    QVERIFY2(!window->mainTab()->queueNotice().contains(QStringLiteral("subtitles")),
             qPrintable(window->mainTab()->queueNotice()));
}

// With the output folder set and "Generate:" off, three inputs leave the
// output field empty: the refusal names the field beside "Generate:" and
// says that ticking it names each output after its input, which it does.
void TestWindowInputs::missingOutputNameNamesTheWindowsControls()
{
    auto window = makeWindow(QStringLiteral("refusal"));
    window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), false);
    QVERIFY(openInputs(*window, m_clips));
    auto *output = qobject_cast<QLineEdit *>(mainWidget(*window, "outputLineEdit"));
    QVERIFY(output && output->text().isEmpty());
    const int jobs = window->jobTab()->jobCount();
    clickAddToQueue(*window);
    const QString notice = window->mainTab()->queueNotice();
    QCOMPARE(notice, QStringLiteral("Give the output a name first: type it into the field beside \"Generate:\" on "
                                    "the Main tab, or tick \"Generate:\" to name each output after its input."));
    QCOMPARE(window->jobTab()->jobCount(), jobs);
    auto *generate = qobject_cast<QCheckBox *>(mainWidget(*window, "autoOutputCheckBox"));
    QCOMPARE(generate->text(), QStringLiteral("Generate:"));
    QTest::mouseClick(generate, Qt::LeftButton);
    QVERIFY(generate->isChecked());
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + 3, TestTimeouts::ms(30000));
    const QStringList outputs =
        window->mainTabModel()->getString(QStringLiteral("output")).split(QStringLiteral(" :*: "));
    QCOMPARE(outputs.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(QFileInfo(outputs.at(i)).completeBaseName().startsWith(QFileInfo(m_clips.at(i)).completeBaseName()),
                 qPrintable(outputs.at(i)));
}

void TestWindowInputs::encoderAWebmOutputCantHoldIsRefusedWhenQueued_data()
{
    QTest::addColumn<QString>("videoHandling");
    QTest::addColumn<QString>("reason"); // part of the refusal beside "Add to Queue"
    QTest::newRow("x264") << "x264" << "x264 video can't go into a webm file";
    QTest::newRow("H.264 passed through") << "passthrough" << "not supported as video inside a webm container";
}

// An output named ….webm with a video mkvmerge's WebM mode refuses: nothing
// is queued, and the window says why and what to change.
void TestWindowInputs::encoderAWebmOutputCantHoldIsRefusedWhenQueued()
{
    QFETCH(QString, videoHandling);
    QFETCH(QString, reason);
    auto window = makeWindow(QStringLiteral("webm"));
    chooseAudioHandling(*window, MainTabModel::translated("ignore"));
    QVERIFY(openInputs(*window, m_clips.mid(0, 1)));
    auto *handling = qobject_cast<QComboBox *>(mainWidget(*window, "videoHandlingComboBox"));
    QVERIFY(handling && handling->findText(videoHandling) >= 0);
    handling->setCurrentIndex(handling->findText(videoHandling));
    auto *output = qobject_cast<QLineEdit *>(mainWidget(*window, "outputLineEdit"));
    output->selectAll();
    QTest::keyClick(output, Qt::Key_Delete);
    QTest::keyClicks(output, QDir(m_output).filePath(QStringLiteral("result.webm")));
    QTest::keyClick(output, Qt::Key_Return);
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("output")),
             QDir(m_output).filePath(QStringLiteral("result.webm")));
    MessageRecorder messages;
    const int jobs = window->jobTab()->jobCount();
    clickAddToQueue(*window);
    QTRY_VERIFY_WITH_TIMEOUT(!window->mainTab()->queueNotice().isEmpty(), TestTimeouts::ms(30000));
    const QString notice = window->mainTab()->queueNotice();
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    // Logged once, and no box of its own.
    QCOMPARE(messages.containing(LOG, reason).size(), 1);
    QCOMPARE(messages.containing(ERROR, reason).size(), 0);
    if (videoHandling == QLatin1String("x264"))
        QVERIFY2(notice.contains(QStringLiteral("\"VP8/9\"")) && notice.contains(QStringLiteral(".mkv")),
                 qPrintable(notice));
    QCOMPARE(window->jobTab()->jobCount(), jobs);
}

// Without MP4Box ffmpeg muxes mp4 and leaves hint tracks out: said in a box
// the first time in the session, in the log only every later time; the
// jobs are queued.
void TestWindowInputs::mp4NoticeIsABoxOnceASession()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("MP4Box")).isEmpty())
        QSKIP("MP4Box is installed: it muxes mp4 with hint tracks");
    auto window = makeWindow(QStringLiteral("mp4 notice"));
    window->globalModel()->setValue(QStringLiteral("MP4Box"), QString());
    window->globalModel()->setValue(QStringLiteral("mp4Hinting"), true);
    window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), true);
    chooseAudioHandling(*window, MainTabModel::translated("auto add (all)"));
    QVERIFY(openInputs(*window, m_clips.mid(0, 1)));
    const QString notice = QStringLiteral("MP4Box is not available, so ffmpeg muxes the mp4 output");
    const auto boxes = [this, &notice] {
        int shown = 0;
        for (const RecordingPresenter::Request &request : qAsConst(m_presenter.requests))
            shown += request.text.contains(notice) ? 1 : 0;
        return shown;
    };
    MessageRecorder messages;
    for (int queued = 1; queued <= 3; ++queued) {
        window->mainTabModel()->setValue(QStringLiteral("output"),
                                         QDir(m_output).filePath(QStringLiteral("notice %1.mp4").arg(queued)));
        clickAddToQueue(*window);
        QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), queued, TestTimeouts::ms(30000));
    }
    // Once a session: an earlier test of this process may have had the box.
    QVERIFY(boxes() <= 1);
    QCOMPARE(messages.containing(LOG, notice).size(), 3 - boxes());
}

void TestWindowInputs::changedSettingsAreOfferedForSavingAtClose_data()
{
    QTest::addColumn<bool>("changed");          // the output folder and handlings are set after the window shows
    QTest::addColumn<bool>("saveOnClose");      // "saveDefaultsOnClose"
    QTest::addColumn<QString>("answer");        // the button clicked; empty: the default one
    QTest::addColumn<QString>("defaultButton"); // the box's default button; empty: no box
    QTest::addColumn<bool>("kept");             // the next start has the changed settings
    QTest::addColumn<bool>("unattended");
    QTest::newRow("changed, closed with the default button")
        << true << false << "" << "Save and close" << true << false;
    QTest::newRow("changed, closed without saving")
        << true << false << "Close without saving" << "Save and close" << false << false;
    // Nothing would be lost: no question.
    QTest::newRow("nothing changed") << false << false << "" << "" << false << false;
    QTest::newRow("changed, saved on closing anyway") << true << true << "" << "" << true << false;
    // An unattended run that asks before closing only when settings differ
    // asks nothing and keeps nothing.
    QTest::newRow("changed, unattended run") << true << false << "" << "" << false << true;
}

// A changed output folder and handling: the close box says the settings
// differ and offers to save them first, by default; after a restart they
// are there. Closing without saving, they are not.
void TestWindowInputs::changedSettingsAreOfferedForSavingAtClose()
{
    QFETCH(bool, changed);
    QFETCH(bool, saveOnClose);
    QFETCH(QString, answer);
    QFETCH(QString, defaultButton);
    QFETCH(bool, kept);
    const QString settings = QStringLiteral("closing %1").arg(QTest::currentDataTag());
    const QString chosenFolder = m_dir.filePath(QStringLiteral("chosen ") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(chosenFolder));
    QFETCH(bool, unattended);
    const bool asked = !defaultButton.isEmpty();
    MainWindowSettings startUp;
    if (unattended)
        startUp.autoAdd = QStringLiteral("add");
    {
        auto window = makeWindow(settings, true, startUp);
        window->globalModel()->setValue(QStringLiteral("warnOnClose"), !unattended);
        window->globalModel()->setValue(QStringLiteral("warnOnDiffConfig"), unattended);
        window->globalModel()->setValue(QStringLiteral("saveDefaultsOnClose"), saveOnClose);
        window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (!changed) {
            // Opening an input and queueing its job changes no setting.
            QVERIFY(openInputs(*window, m_clips.mid(0, 1)));
            clickAddToQueue(*window);
            QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), 1, TestTimeouts::ms(30000));
        } else {
            window->globalModel()->setValue(QStringLiteral("defaultOutputPath"), chosenFolder);
            chooseAudioHandling(*window, MainTabModel::translated("passthrough all"));
            auto *video = qobject_cast<QComboBox *>(mainWidget(*window, "videoHandlingComboBox"));
            video->setCurrentIndex(video->findText(QStringLiteral("passthrough")));
        }
        QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
        MessageRecorder messages;
        window->close();
        if (!asked) {
            QTRY_COMPARE(closing.count(), 1);
            QVERIFY2(m_presenter.openDialogs.isEmpty(),
                     qPrintable(messages.containing(GUI, QStringLiteral("unsaved setting")).join(QLatin1Char('\n'))));
        } else {
            QTRY_VERIFY(!m_presenter.openDialogs.isEmpty());
            auto *box = qobject_cast<QMessageBox *>(m_presenter.openDialogs.last().data());
            QVERIFY(box);
            QVERIFY2(box->text().startsWith(QStringLiteral("Do you really want to close Vidrax?")),
                     qPrintable(box->text()));
            QVERIFY2(box->text().contains(QStringLiteral("differ from the saved ones"))
                         == (defaultButton != QLatin1String("Yes, close it")),
                     qPrintable(messages.containing(GUI, QStringLiteral("unsaved setting")).join(QLatin1Char('\n'))));
            if (defaultButton != QLatin1String("Yes, close it"))
                QVERIFY2(box->text().contains(QStringLiteral("Config")) && box->text().contains(QStringLiteral("Main")),
                         qPrintable(box->text()));
            QCOMPARE(box->defaultButton()->text(), defaultButton);
            QAbstractButton *button = box->defaultButton();
            for (QAbstractButton *each : box->buttons()) {
                if (!answer.isEmpty() && each->text() == answer)
                    button = each;
            }
            QCOMPARE(button->text(), answer.isEmpty() ? defaultButton : answer);
            button->click();
            QTRY_COMPARE(closing.count(), 1);
        }
    }
    auto restarted = makeWindow(settings, true);
    const QString folder = restarted->globalModel()->getString(QStringLiteral("defaultOutputPath"));
    if (kept) {
        QCOMPARE(folder, chosenFolder);
        QCOMPARE(restarted->mainTabModel()->getString(QStringLiteral("audioHandling")),
                 MainTabModel::translated("passthrough all"));
        QCOMPARE(restarted->mainTabModel()->getString(QStringLiteral("videoHandling")), QStringLiteral("passthrough"));
    } else {
        QVERIFY(folder != chosenFolder);
    }
}

QTEST_MAIN(TestWindowInputs)
#include "tst_windowinputs.moc"
