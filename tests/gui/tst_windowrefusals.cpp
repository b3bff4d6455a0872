// What "Add to Queue", Stop and the subtitle "Add" do for a new user, through
// the real window and the real tools: every reason that stops a request is
// said at once, each with what to do and logged once, and goes as soon as
// its cause is mended; a whole typed output needs no output folder; a notice
// never makes the window larger; Stop
// with no row selected stops what runs or says why not; a subtitle extracted
// for the queue stays out of the output folder and goes when no job took it;
// the input dialog opens after a restart where the user last opened one.
#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"
#include "audio/VdxAudioTab.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxTabWidget.h"
#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/models/GlobalDataModel.h"
#include "core/process/ToolProcess.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/InputTabTools.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "subtitles/SubtitleModel.h"
#include "support/MainWindowTestJobs.h"
#include "support/InputComparison.h"
#include "support/MessageRecorder.h"
#include "support/SyncMarkers.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// ffmpeg reading a generated picture at its own rate, never ending by itself.
QString refusalEndlessJob(const QString &parentId, const QString &output)
{
    Job job = ffmpegJobRecord(parentId, output, QStringLiteral("2500/25"), {QStringLiteral("-re")}, {});
    job.setTempPath(QFileInfo(output).path());
    return job.toString();
}

QStringList subtitleFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.srt"), QStringLiteral("*.ass"), QStringLiteral("*.idx"),
                                   QStringLiteral("*.sub"), QStringLiteral("*.sup")},
                                  QDir::Files);
}

} // namespace

class TestWindowRefusals : public QObject
{
    Q_OBJECT

private:
    // A window of its own settings folder with the real tools; withFolders
    // sets the output and temp folders, as a user who chose them has; without
    // them it is a first start's (the system's temp folder, no output folder).
    std::unique_ptr<VidraxMainWindow> makeWindow(const QString &name, bool withFolders,
                                                 const QStringList &moreTools = QStringList())
    {
        const QString settings = m_dir.filePath(QStringLiteral("settings ") + name);
        QDir().mkpath(settings);
        auto window = makeTestMainWindow(m_startTime, settings);
        GlobalDataModel *global = window->globalModel();
        for (const char *tool : {"mediainfo", "mplayer", "mencoder"})
            global->setValue(QLatin1String(tool), QStandardPaths::findExecutable(QLatin1String(tool)));
        global->setValue(QStringLiteral("defaultTempPath"), m_temp);
        if (withFolders)
            global->setValue(QStringLiteral("defaultOutputPath"), m_output);
        global->setValue(QStringLiteral("warnOnClose"), false);
        useRealTools(*window->mainTabModel(), *window->mainTab(), m_temp);
        useRealToolVersions(*window, QStringList{QStringLiteral("x264"), QStringLiteral("mkvmerge"),
                                                 QStringLiteral("mkvextract"), QStringLiteral("sox")}
                                         + moreTools);
        return window;
    }

    static QWidget *mainWidget(VidraxMainWindow &window, const char *name)
    {
        return window.mainTab()->findChild<QWidget *>(QLatin1String(name));
    }

    bool openClip(VidraxMainWindow &window, const QString &clip = QString())
    {
        QSignalSpy analysed(window.mainTab(), &VdxMainTab::finishedAnalyzing);
        m_presenter.fileAnswers << (clip.isEmpty() ? m_clip : clip);
        QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(window, "inputPushButton")), Qt::LeftButton);
        return (analysed.count() > 0 || analysed.wait(TestTimeouts::ms(120000)))
               && window.mainTab()->currentContainerNode();
    }

    static void clickAddToQueue(VidraxMainWindow &window)
    {
        QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(window, "addToQueuePushButton")),
                          Qt::LeftButton);
    }

    // The main tab's output field, typed into and confirmed with Return.
    // Add to Queue clicked with nothing in the way: the job is queued after
    // the jobs there were, started, and runs to its end.
    static void queueAndRun(VidraxMainWindow &window, int jobs)
    {
        clickAddToQueue(window);
        QTRY_COMPARE_WITH_TIMEOUT(window.jobTab()->jobCount(), jobs + 1, TestTimeouts::ms(30000));
        QSignalSpy finished(window.jobManager(), &JobManager::jobFinished);
        window.startJobs();
        QVERIFY(finished.wait(TestTimeouts::ms(240000)));
        QVERIFY2(finished.first().at(1).toString().endsWith(QStringLiteral("State: FINISHED")),
                 qPrintable(finished.first().at(1).toString()));
    }

    static void typeOutput(VidraxMainWindow &window, const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(mainWidget(window, "outputLineEdit"));
        QVERIFY(edit && edit->isEnabled());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static void chooseVideoHandling(VidraxMainWindow &window, const QString &handling)
    {
        auto *box = qobject_cast<QComboBox *>(mainWidget(window, "videoHandlingComboBox"));
        QVERIFY(box && box->findText(handling) >= 0);
        box->setCurrentIndex(box->findText(handling));
    }

    static void chooseAudioHandling(VidraxMainWindow &window, const QString &handling)
    {
        auto *box = qobject_cast<QComboBox *>(mainWidget(window, "audioHandlingComboBox"));
        QVERIFY(box && box->findText(handling) >= 0);
        box->setCurrentIndex(box->findText(handling));
        QCOMPARE(window.mainTabModel()->getString(QStringLiteral("audioHandling")), handling);
    }

    static int logged(const MessageRecorder &messages, const QString &text)
    {
        return messages.containing(LOG, text).size();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void firstStartSaysEveryReasonAtOnce();
    void nameRefusalGoesWhileTheNameIsTyped();
    void webmOutputNamesTheAudioAndTheVideoReason();
    void webmAudioRemedyLeadsToAResult();
    void webmVideoRemedyLeadsToAResult();
    void noticeLeavesTheWindowsSizeAsItIs();
    void stopWithNoRowSelected();
    void subtitleAddedForTheQueueStaysOutOfTheOutputFolder();
    void inputDialogOpensWhereTheLastInputWasAfterARestart();
    void closeBoxListsOnlyWhatDiffers();

private:
    QTime m_startTime = QTime::currentTime();
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_output;
    QString m_temp;
    RecordingPresenter m_presenter;
    Platform::MemoryCredentialStore m_store;
};

void TestWindowRefusals::initTestCase()
{
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvextract", "mkvinfo", "x264", "sox");
    QVERIFY(m_dir.isValid());
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("inputs"))));
    m_clip = m_dir.filePath(QStringLiteral("inputs/clip.mkv"));
    QVERIFY(QFile::copy(sample, m_clip));
    m_output = m_dir.filePath(QStringLiteral("out"));
    m_temp = m_dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(m_output) && QDir().mkpath(m_temp));
}

void TestWindowRefusals::cleanupTestCase()
{
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

void TestWindowRefusals::init()
{
    m_presenter.requests.clear();
    m_presenter.fileAnswers.clear();
}


// A first start: no output folder, no name. One "Add to Queue" says all that
// stands in the way (here also a temp folder that is gone), each with what
// to do, logged once, without a box; each reason leaves the notice as soon
// as its cause is mended; a whole path typed needs no output folder.
void TestWindowRefusals::firstStartSaysEveryReasonAtOnce()
{
    auto window = makeWindow(QStringLiteral("first start"), false);
    QVERIFY(openClip(*window));
    const QString gone = m_dir.filePath(QStringLiteral("gone temp"));
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), gone);
    const QString nameReason =
        QStringLiteral("Give the output a name first: type its whole path into the field beside \"Generate:\" on the "
                       "Main tab, or choose Config → Path → Output folder and tick \"Generate:\".");
    const QString tempReason =
        QStringLiteral("The temp folder %1 does not exist: choose one under Config → Path → Temp folder").arg(gone);
    MessageRecorder messages;
    const int jobs = window->jobTab()->jobCount();
    const int warnings = m_presenter.count(RecordingPresenter::Kind::Warning);
    const int notices = m_presenter.count(RecordingPresenter::Kind::Information);
    clickAddToQueue(*window);
    QCOMPARE(window->jobTab()->jobCount(), jobs);
    const QString notice = window->mainTab()->queueNotice();
    QVERIFY2(notice.contains(nameReason) && notice.contains(tempReason), qPrintable(notice));
    QCOMPARE(logged(messages, nameReason), 1);
    QCOMPARE(logged(messages, tempReason), 1);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), warnings);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Information), notices);

    // The temp folder mended: its reason goes at once, the other stays.
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), m_temp);
    QTRY_VERIFY2(!window->mainTab()->queueNotice().contains(tempReason), qPrintable(window->mainTab()->queueNotice()));
    QCOMPARE(window->mainTab()->queueNotice(), nameReason);

    // A whole path typed, with still no output folder anywhere: the notice
    // goes, and the job is queued onto that name.
    QVERIFY(window->globalModel()->getString(QStringLiteral("defaultOutputPath")).isEmpty());
    const QString typed = QDir(m_output).filePath(QStringLiteral("typed whole.mp4"));
    typeOutput(*window, typed);
    QTRY_VERIFY2(!window->mainTab()->queueNotice().contains(QStringLiteral("Give the output a name")),
                 qPrintable(window->mainTab()->queueNotice()));
    // What stays is what the Main tab shows ticked and the job would not
    // take (the clip's subtitle), said before the job is queued.
    QVERIFY2(window->mainTab()->queueNotice().isEmpty()
                 || window->mainTab()->queueNotice().startsWith(QStringLiteral("\"Subtitle\" is ticked")),
             qPrintable(window->mainTab()->queueNotice()));
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + 1, TestTimeouts::ms(30000));
    QCOMPARE(window->jobTab()->jobTree()->topLevelItem(jobs)->text(JobTreeRows::OutputColumn), typed);
}

// The refusal of a missing name goes as soon as a name stands in the field,
// while it is being typed: before the field loses its focus or hands the
// text on. Another reason beside it stays.
void TestWindowRefusals::nameRefusalGoesWhileTheNameIsTyped()
{
    auto window = makeWindow(QStringLiteral("typing"), false);
    QVERIFY(openClip(*window));
    window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), false);
    window->mainTabModel()->setValue(QStringLiteral("output"), QString());
    const QString gone = m_dir.filePath(QStringLiteral("gone temp while typing"));
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), gone);
    clickAddToQueue(*window);
    QTRY_VERIFY(window->mainTab()->queueNotice().contains(QStringLiteral("Give the output a name first")));
    QVERIFY(window->mainTab()->queueNotice().contains(QStringLiteral("gone temp while typing")));
    auto *edit = qobject_cast<QLineEdit *>(mainWidget(*window, "outputLineEdit"));
    QVERIFY(edit && edit->isEnabled());
    // Typed key by key, no Return, no focus change.
    QTest::keyClicks(edit, QDir(m_output).filePath(QStringLiteral("typed")));
    QTRY_VERIFY2(!window->mainTab()->queueNotice().contains(QStringLiteral("Give the output a name first")),
                 qPrintable(window->mainTab()->queueNotice()));
    QVERIFY(window->mainTabModel()->getString(QStringLiteral("output")).isEmpty());
    QVERIFY2(window->mainTab()->queueNotice().contains(QStringLiteral("gone temp while typing")),
             qPrintable(window->mainTab()->queueNotice()));
    // Emptied again, the name is missing again, which is said once the user
    // asks again.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Return);
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), m_temp);
    QTRY_COMPARE(window->mainTab()->queueNotice().contains(QStringLiteral("gone temp while typing")), false);
    clickAddToQueue(*window);
    QTRY_VERIFY(window->mainTab()->queueNotice().contains(QStringLiteral("Give the output a name first")));
}

// x264 with an output named .webm and the clip's audio encoded to AAC: the
// audio reason and the video reason come together, each with its remedy,
// each logged once, without a box. Changing the name to .mkv mends both.
void TestWindowRefusals::webmOutputNamesTheAudioAndTheVideoReason()
{
    auto window = makeWindow(QStringLiteral("webm"), true);
    QVERIFY(openClip(*window));
    chooseAudioHandling(*window, MainTabModel::translated("auto add (all)"));
    QVERIFY(!window->audioModel()->getString(QStringLiteral("audioQueue")).isEmpty());
    chooseVideoHandling(*window, QStringLiteral("x264"));
    typeOutput(*window, QDir(m_output).filePath(QStringLiteral("result.webm")));
    MessageRecorder messages;
    const int jobs = window->jobTab()->jobCount();
    const int warnings = m_presenter.count(RecordingPresenter::Kind::Warning);
    clickAddToQueue(*window);
    QTRY_VERIFY_WITH_TIMEOUT(!window->mainTab()->queueNotice().isEmpty(), TestTimeouts::ms(30000));
    const QString notice = window->mainTab()->queueNotice();
    const QString audio = QStringLiteral("Format aac is not allowed for webm output!");
    const QString audioRemedy = QStringLiteral("choose an audio format webm output takes (Opus, or Vorbis as \"ogg\") "
                                               "for that stream on the Audio tab, or another output container: click "
                                               "the stream's entry in the Audio tab's list, tick \"Reencode\" and "
                                               "choose the format as \"Audio format\".");
    const QString video = QStringLiteral("x264 video can't go into a webm file");
    const QString videoRemedy = QStringLiteral("End the output name with .mkv to keep x264, or choose \"VP8/9\" under "
                                               "Main → Video handling.");
    for (const QString &part : {audio, audioRemedy, video, videoRemedy})
        QVERIFY2(notice.contains(part), qPrintable(notice));
    QVERIFY2(notice.startsWith(QStringLiteral("No job was queued, for these reasons:")), qPrintable(notice));
    for (const QString &part : {audio, video}) {
        QCOMPARE(logged(messages, part), 1);
        QCOMPARE(messages.containing(ERROR, part).size(), 0);
    }
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), warnings);
    QCOMPARE(window->jobTab()->jobCount(), jobs);

    typeOutput(*window, QDir(m_output).filePath(QStringLiteral("result.mkv")));
    QTRY_VERIFY2(!window->mainTab()->queueNotice().contains(audio) && !window->mainTab()->queueNotice().contains(video),
                 qPrintable(window->mainTab()->queueNotice()));
    clickAddToQueue(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobCount(), jobs + 1, TestTimeouts::ms(30000));
}

// The audio remedy of a .webm output, followed as written: VP8 passed
// through, its AAC queued by "auto add (all)"; the entry clicked in the
// Audio tab's list, "Reencode" ticked and opus chosen make that entry opus
// (no "−" and "+"), a bit rate picked in the field shown for opus is the
// entry's and its job's, the job is queued and runs, and the result holds
// the VP8 picture and Opus sound, as long as the source.
void TestWindowRefusals::webmAudioRemedyLeadsToAResult()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("webm-remedy-vp8-aac.mkv"),
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libvpx", "-b:v", "200k", "-c:a", "aac"});
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow(QStringLiteral("webm remedy"), true, {QStringLiteral("opusenc")});
    window->globalModel()->setValue(QStringLiteral("opusenc"), QStandardPaths::findExecutable(QStringLiteral("opusenc")));
    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    m_presenter.fileAnswers << clip;
    QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(*window, "inputPushButton")), Qt::LeftButton);
    QVERIFY(analysed.count() > 0 || analysed.wait(TestTimeouts::ms(120000)));
    chooseAudioHandling(*window, MainTabModel::translated("auto add (all)"));
    chooseVideoHandling(*window, MainTabModel::translated("passthrough"));
    const QString result = QDir(m_output).filePath(QStringLiteral("remedy.webm"));
    typeOutput(*window, result);
    const int jobs = window->jobTab()->jobCount();
    clickAddToQueue(*window);
    QTRY_VERIFY_WITH_TIMEOUT(window->mainTab()->queueNotice().contains(QStringLiteral("click the stream's entry")),
                             TestTimeouts::ms(30000));
    QCOMPARE(window->jobTab()->jobCount(), jobs);

    // As the remedy says.
    QWidget *audioTab = window->audioTab();
    auto *list = audioTab->findChild<QListWidget *>(QStringLiteral("audioListWidget"));
    auto *reencode = audioTab->findChild<QCheckBox *>(QStringLiteral("reencodeCheckBox"));
    auto *format = audioTab->findChild<QComboBox *>(QStringLiteral("audioTargetFormatComboBox"));
    QVERIFY(list && reencode && format);
    QCOMPARE(list->count(), 1);
    list->setCurrentRow(0);
    if (!reencode->isChecked())
        reencode->click();
    QVERIFY(reencode->isChecked());
    QVERIFY(format->isEnabled() && format->findText(QStringLiteral("opus")) >= 0);
    format->setCurrentIndex(format->findText(QStringLiteral("opus")));
    const QStringList entries = AudioQueue::entries(window->audioModel()->getString(QStringLiteral("audioQueue")));
    QCOMPARE(entries.size(), 1);
    QVERIFY2(AudioQueue::description(entries.first()).contains(QStringLiteral("opus")),
             qPrintable(AudioQueue::description(entries.first())));
    QCOMPARE(list->currentRow(), 0);
    // The bit rate picked in the field the tab shows for opus, the entry
    // still selected: the entry takes it, and so does the job's call.
    auto *stack = audioTab->findChild<QStackedWidget *>(QStringLiteral("aacVBRAbcStackedWidget"));
    QVERIFY(stack);
    const QList<QSpinBox *> shown = stack->currentWidget()->findChildren<QSpinBox *>();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first()->value() != 192);
    shown.first()->setValue(192);
    const QStringList picked = AudioQueue::entries(window->audioModel()->getString(QStringLiteral("audioQueue")));
    QCOMPARE(picked.size(), 1);
    QCOMPARE(AudioQueue::splitEntry(picked.first()).at(AudioQueue::BitrateOrQuality), QStringLiteral("192"));
    QCOMPARE(list->currentRow(), 0);

    queueAndRun(*window, jobs);
    QStringList opusCalls;
    for (const QString &id : window->jobManager()->jobIds()) {
        const QString call = window->jobManager()->job(id)->call();
        if (call.contains(QStringLiteral("opusenc")))
            opusCalls << call;
    }
    QCOMPARE(opusCalls.size(), 1);
    QVERIFY2(opusCalls.first().contains(QStringLiteral(" --bitrate 192 ")), qPrintable(opusCalls.first()));
    const QJsonObject probe = TestMedia::probe(result);
    QStringList codecs;
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray())
        codecs << stream.toObject().value(QStringLiteral("codec_name")).toString();
    QCOMPARE(codecs, (QStringList{QStringLiteral("vp8"), QStringLiteral("opus")}));
    const double length =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(length - 2.0) < 0.1, qPrintable(QString::number(length)));
}

// The video remedy of a .webm output, followed as written: x264 chosen for
// a clip of H.264 and Opus with flash-and-beep markers is refused with the
// remedy to choose "VP8/9" under Main → Video handling; chosen there, the
// refusal goes, the job is queued and runs, and the result holds a VP8/9
// picture and the Opus sound, each as long as the source's within a frame,
// every marker in sync.
void TestWindowRefusals::webmVideoRemedyLeadsToAResult()
{
    REQUIRE_TOOLS("vpxenc", "ffprobe");
    const QString clip = TestMedia::makeClip(
        QStringLiteral("webm-remedy-h264-opus-markers.mkv"),
        {"-f", "lavfi", "-i", SyncMarkers::video(QStringLiteral("160x120"), QStringLiteral("25"), 4), "-f", "lavfi",
         "-i", SyncMarkers::beeps(48000, 4), "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libopus"});
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow(QStringLiteral("webm video remedy"), true, {QStringLiteral("vpxenc")});
    QVERIFY(openClip(*window, clip));
    chooseAudioHandling(*window, MainTabModel::translated("auto add (all)"));
    chooseVideoHandling(*window, QStringLiteral("x264"));
    const QString result = QDir(m_output).filePath(QStringLiteral("video remedy.webm"));
    typeOutput(*window, result);
    const int jobs = window->jobTab()->jobCount();
    clickAddToQueue(*window);
    const QString reason = QStringLiteral("x264 video can't go into a webm file");
    const QString remedy = QStringLiteral("choose \"VP8/9\" under Main → Video handling");
    QTRY_VERIFY_WITH_TIMEOUT(window->mainTab()->queueNotice().contains(reason), TestTimeouts::ms(30000));
    QVERIFY2(window->mainTab()->queueNotice().contains(remedy), qPrintable(window->mainTab()->queueNotice()));
    QCOMPARE(window->jobTab()->jobCount(), jobs);

    // As the remedy says: the box on the Main tab, as a user chooses in it.
    chooseVideoHandling(*window, QStringLiteral("VP8/9"));
    QTRY_VERIFY2(!window->mainTab()->queueNotice().contains(reason), qPrintable(window->mainTab()->queueNotice()));
    queueAndRun(*window, jobs);

    const InputComparison::MediaFacts source = InputComparison::read(clip);
    const InputComparison::MediaFacts made = InputComparison::read(result);
    QVERIFY2(made.valid(), qPrintable(made.problem));
    QStringList codecs;
    for (const InputComparison::StreamFacts &stream : made.streams)
        codecs << stream.codec;
    QVERIFY2(codecs == QStringList({QStringLiteral("vp8"), QStringLiteral("opus")})
                 || codecs == QStringList({QStringLiteral("vp9"), QStringLiteral("opus")}),
             qPrintable(codecs.join(QLatin1Char(' '))));
    // As long as the source within a frame, stream by stream.
    InputComparison::Tolerances frame;
    frame.duration = 0.04;
    const QStringList differences = InputComparison::differences(source, made, -1, frame);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    const QStringList offSync = SyncMarkers::differences(clip, 0, result, 0);
    QVERIFY2(offSync.isEmpty(), qPrintable(offSync.join(QLatin1Char('\n'))));
}

// Shown at the size its screen gives it, the window keeps that size when a
// notice of several reasons comes; what does not fit the notice's room
// scrolls there.
void TestWindowRefusals::noticeLeavesTheWindowsSizeAsItIs()
{
    auto window = makeWindow(QStringLiteral("notice size"), false);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(openClip(*window));
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), m_dir.filePath(QStringLiteral("no temp")));
    typeOutput(*window, m_dir.filePath(QStringLiteral("no folder/result.webm")));
    chooseVideoHandling(*window, QStringLiteral("x264"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize size = window->size();
    clickAddToQueue(*window);
    QTRY_VERIFY(!window->mainTab()->queueNotice().isEmpty());
    const QString notice = window->mainTab()->queueNotice();
    QVERIFY2(notice.count(QStringLiteral("• ")) >= 2, qPrintable(notice));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSizeHint().boundedTo(size), window->minimumSizeHint());
    auto *label = window->mainTab()->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
    QScrollArea *area = VdxTabWidget::noticeArea(label);
    QVERIFY(area && area->isVisible());
    const QRect shown(area->mapTo(window.get(), QPoint(0, 0)), area->size());
    QVERIFY(window->rect().contains(shown));
    QVERIFY2(label->height() <= area->viewport()->height() || area->verticalScrollBar()->maximum() > 0,
             qPrintable(QStringLiteral("%1 in %2").arg(label->height()).arg(area->viewport()->height())));
}

// One job running, no row selected: Stop stops it and says so in the tab's
// status line until it has stopped, and a job started later clears what was
// said; with nothing running it says there is nothing to stop.
void TestWindowRefusals::stopWithNoRowSelected()
{
    auto window = makeWindow(QStringLiteral("stop"), true);
    window->loadAutosavedJobs();
    const QString output = QDir(m_output).filePath(QStringLiteral("endless.avi"));
    emit window->jobCreator()->newJob(refusalEndlessJob(QStringLiteral("endlessjob"), output));
    window->startJobs();
    QTreeWidget *tree = window->jobTab()->jobTree();
    QTreeWidgetItem *row = tree->topLevelItem(0);
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->text(JobTreeRows::StateColumn), QStringLiteral("STARTED"), TestTimeouts::ms(30000));
    tree->clearSelection();
    QVERIFY(tree->selectedItems().isEmpty());
    MessageRecorder messages;
    auto *stop = window->jobTab()->findChild<QAbstractButton *>(QStringLiteral("stopJobPushButton"));
    QVERIFY(stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    auto *status = window->jobTab()->findChild<QLabel *>(QStringLiteral("jobStatusLabel"));
    QVERIFY(status && status->isVisible() == window->jobTab()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(row->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"), TestTimeouts::ms(30000));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
    // The stop said, and then said done: no longer "Stopping".
    QVERIFY(messages.contains(LOG, QStringLiteral("Stopping endlessjob.")));
    QCOMPARE(window->jobTab()->jobStatus(), QStringLiteral("Stopped endlessjob."));

    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(window->jobTab()->jobStatus(), QStringLiteral("No job is running: there is nothing to stop."));
    row->setSelected(true);
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(window->jobTab()->jobStatus(),
             QStringLiteral("The selected job is not running: select a running job to stop it."));
    // A job started after that: the line no longer says nothing runs.
    emit window->jobCreator()->newJob(refusalEndlessJob(QStringLiteral("laterjob"), QDir(m_output).filePath(QStringLiteral("later.avi"))));
    window->startJobs();
    QTRY_COMPARE_WITH_TIMEOUT(window->jobTab()->jobStatus(), QString(), TestTimeouts::ms(30000));
    const QStringList running = window->jobManager()->runningParents();
    window->jobManager()->stopJobs(running);
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
}

// "Add" beside the subtitle extracts it for the queue: into the temp
// folder, never the output folder. No job takes it, and when the window
// closes it is gone. A plain "Extract" is the user's and stays.
void TestWindowRefusals::subtitleAddedForTheQueueStaysOutOfTheOutputFolder()
{
    const QString output = m_dir.filePath(QStringLiteral("subtitle out"));
    const QString temp = m_dir.filePath(QStringLiteral("subtitle temp"));
    QVERIFY(QDir().mkpath(output) && QDir().mkpath(temp));
    auto window = makeWindow(QStringLiteral("subtitle"), true);
    window->globalModel()->setValue(QStringLiteral("defaultOutputPath"), output);
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), temp);
    window->mainTabModel()->setValue(QStringLiteral("tempPath"), temp);
    window->mainTabModel()->setValue(QStringLiteral("generateOutputName"), true);
    QVERIFY(openClip(*window));
    QVERIFY(!window->mainTab()->currentContainerNode()->subtitleStreams().isEmpty());
    VidraxModel *subtitles = window->subtitleSettingsModel();
    const auto queued = [subtitles] {
        return SubtitleQueue::entries(subtitles->getString(QStringLiteral("subtitleQueue")));
    };
    const int before = queued().size();
    auto *add = qobject_cast<QAbstractButton *>(mainWidget(*window, "extractAndAddSubtitlePushButton"));
    QVERIFY(add && add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(queued().size(), before + 1, TestTimeouts::ms(60000));
    const QString extracted =
        unquotePath(SubtitleQueue::valueAt(queued().last(), SubtitleQueue::SubtitleFile));
    QVERIFY2(QFileInfo(extracted).path() == QDir(temp).path() && QFileInfo::exists(extracted), qPrintable(extracted));
    QCOMPARE(subtitleFilesIn(output), QStringList());

    // The user's own extraction goes beside the output and stays.
    auto *extract = qobject_cast<QAbstractButton *>(mainWidget(*window, "extractSubtitlePushButton"));
    QVERIFY(extract);
    QSignalSpy unlocked(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    QTest::mouseClick(extract, Qt::LeftButton);
    // Its file stands, empty, from the extraction's start: it is the
    // extraction's once written.
    const auto written = [&output] {
        const QStringList files = subtitleFilesIn(output);
        return !files.isEmpty() && QFileInfo(QDir(output).filePath(files.first())).size() > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), TestTimeouts::ms(60000));
    const QStringList kept = subtitleFilesIn(output);

    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    window->close();
    QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, TestTimeouts::ms(30000));
    QVERIFY2(!QFileInfo::exists(extracted), qPrintable(extracted));
    QCOMPARE(subtitleFilesIn(output), kept);
    QCOMPARE(subtitleFilesIn(temp), QStringList());
}

// The folder of the input last chosen in the dialog is where the dialog
// opens after a restart, not the program's working folder.
void TestWindowRefusals::inputDialogOpensWhereTheLastInputWasAfterARestart()
{
    const QString settings = QStringLiteral("last folder");
    {
        auto window = makeWindow(settings, true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(openClip(*window));
        QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
        window->close();
        QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, TestTimeouts::ms(30000));
    }
    auto restarted = makeWindow(settings, true);
    restarted->show();
    restarted->startUpInputs({}, {});
    m_presenter.requests.clear();
    m_presenter.fileAnswers << QString();
    QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget(*restarted, "inputPushButton")), Qt::LeftButton);
    QVERIFY(!m_presenter.requests.isEmpty());
    QCOMPARE(m_presenter.requests.first().kind, RecordingPresenter::Kind::OpenFileNames);
    QCOMPARE(QDir(m_presenter.requests.first().text).absolutePath(), QFileInfo(m_clip).absolutePath());
}

// An input opened and x265 chosen in the Main tab: the close box names the
// Main settings the user changed, and no area that only followed them.
void TestWindowRefusals::closeBoxListsOnlyWhatDiffers()
{
    REQUIRE_TOOLS("x265");
    auto window = makeWindow(QStringLiteral("close box"), true, {QStringLiteral("x265")});
    window->globalModel()->setValue(QStringLiteral("warnOnClose"), true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(openClip(*window));
    chooseVideoHandling(*window, QStringLiteral("x265"));
    MessageRecorder messages;
    m_presenter.openDialogs.clear();
    window->close();
    QTRY_VERIFY(!m_presenter.openDialogs.isEmpty());
    auto *box = qobject_cast<QMessageBox *>(m_presenter.openDialogs.last().data());
    QVERIFY(box);
    const QString unsaved = messages.containing(GUI, QStringLiteral("unsaved setting")).join(QLatin1Char('\n'));
    QVERIFY2(box->text().contains(QStringLiteral("The settings of Main differ")), qPrintable(box->text() + unsaved));
    QVERIFY2(!box->text().contains(QStringLiteral("Crop/Resize")), qPrintable(box->text() + '\n' + unsaved));
    QVERIFY(clickBoxButton(box, QStringLiteral("Close without saving")));
}

QTEST_MAIN(TestWindowRefusals)
#include "tst_windowrefusals.moc"
