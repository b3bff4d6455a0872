// "Add to Queue" onto a name that is taken, through the real main window: a
// file that exists, or the output of a job already in the queue. The user is
// asked whether to write over it or to take a new name; an unattended run
// and a program set never to write over take a new name without asking.
// Offscreen, with the real tools; the boxes are real message boxes shown one
// at a time from the event loop.

#include "core/gui/Presenter.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/MessageRecorder.h"
#include "support/QueuedBoxPresenter.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// "codec,width,height" of the first video stream and the duration in whole
// tenths of a second, as ffprobe reads the file.
QString videoOf(const QString &path)
{
    QProcess probe;
    probe.start(tool("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                  QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                  QStringLiteral("stream=codec_name,width,height:format=duration"),
                                  QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(TestTimeouts::ms(20000)))
        return QString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() != 2)
        return QString();
    return lines.at(0).trimmed() + QLatin1Char(',') + QString::number(qRound(lines.at(1).toDouble() * 10));
}

// The output of the parent job a record belongs to.
QStringList outputsOfJobs(const JobManager &manager)
{
    QStringList outputs;
    QString lastParent;
    for (const QString &id : manager.jobIds()) {
        if (Job::parentIdOf(id) == lastParent)
            continue;
        lastParent = Job::parentIdOf(id);
        outputs << manager.job(id)->output();
    }
    return outputs;
}

// Questions are real boxes, shown one at a time from the event loop; the
// window's other notices (a test window has no profile folder) are only
// noted, so the box on screen is the question.
class QuestionBoxPresenter : public QueuedBoxPresenter
{
public:
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        RecordingPresenter::warning(parent, title, text);
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        RecordingPresenter::information(parent, title, text);
    }
};

} // namespace

class TestOverwriteQuestion : public QObject
{
    Q_OBJECT

private:
    // The window with the real tools, its folders in the test's folder, and
    // the 2 s clip analysed as its input, to be encoded by x264 without audio
    // into mkv.
    std::unique_ptr<VidraxMainWindow> analysedWindow(const MainWindowSettings &settings = MainWindowSettings())
    {
        auto window =
            makeRealToolMainWindow(m_startTime, m_dir->path(), m_dir->filePath(QStringLiteral("temp")), settings);
        if (!window)
            return nullptr;
        QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
        window->mainTab()->setInput(m_input);
        if (analysed.isEmpty() && !analysed.wait(TestTimeouts::ms(90000)))
            return nullptr;
        MainTabModel &model = *window->mainTabModel();
        model.setValue(QStringLiteral("generateOutputName"), false);
        model.setValue(QStringLiteral("videoHandling"), QStringLiteral("x264"));
        model.setValue(QStringLiteral("audioHandling"), QStringLiteral("ignore"));
        window->filteringModel()->setValue(QStringLiteral("outputFramecount"), 50);
        window->filteringModel()->setValue(QStringLiteral("outputFramerate"), QStringLiteral("25"));
        window->filteringModel()->setValue(QStringLiteral("outputWidth"), 320);
        window->filteringModel()->setValue(QStringLiteral("outputHeight"), 240);
        window->x264SettingsModel()->setValue(QStringLiteral("videoWidth"), QStringLiteral("320"));
        window->x264SettingsModel()->setValue(QStringLiteral("videoHeight"), QStringLiteral("240"));
        window->x264SettingsModel()->setValue(QStringLiteral("videoFramerate"), QStringLiteral("25"));
        return window;
    }

    // Queues with the output field naming output; the parents queued by it.
    static QStringList queue(VidraxMainWindow &window, const QString &output)
    {
        const QStringList before = outputsOfJobs(*window.jobManager());
        window.mainTabModel()->setValue(QStringLiteral("output"), output);
        emit window.mainTab()->addJobToQueue();
        QStringList added = outputsOfJobs(*window.jobManager());
        for (const QString &old : before)
            added.removeOne(old);
        return added;
    }

    // The analysed window with "Generate:" ticked, naming mkv outputs in
    // the output folder.
    std::unique_ptr<VidraxMainWindow> generatingWindow()
    {
        auto window = analysedWindow();
        if (!window)
            return nullptr;
        MainTabModel &model = *window->mainTabModel();
        model.setValue(QStringLiteral("defaultOutputDir"), m_out);
        model.setValue(QStringLiteral("currentContainer"), QStringLiteral("mkv"));
        model.setValue(QStringLiteral("generateOutputName"), true);
        return window;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondJobOntoAQueuedOutput_data();
    void secondJobOntoAQueuedOutput();
    void earlierResultOnDisk_data();
    void earlierResultOnDisk();
    void generatedNameMovesPastQueuedOnes();
    void removedJobsNameIsOfferedAgain();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_input;
    QString m_out;
    QTime m_startTime = QTime::currentTime();
};

void TestOverwriteQuestion::initTestCase()
{
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "mplayer", "mediainfo", "mkvmerge", "mkvextract", "x264");
}

void TestOverwriteQuestion::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("in"))));
    m_input = m_dir->filePath(QStringLiteral("in/clip.mkv"));
    QVERIFY(QFile::copy(clip, m_input));
    m_out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_out));
}

void TestOverwriteQuestion::cleanup()
{
    m_dir.reset();
}

void TestOverwriteQuestion::secondJobOntoAQueuedOutput_data()
{
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<bool>("noOverwriting");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("secondOutput");
    QTest::newRow("new name") << true << false << int(QMessageBox::No) << true << "clip_new.mkv";
    QTest::newRow("write over") << true << false << int(QMessageBox::Yes) << true << "clip.mkv";
    QTest::newRow("cancel") << true << false << int(QMessageBox::Cancel) << true << QString();
    QTest::newRow("unattended") << false << false << int(QMessageBox::NoButton) << false << "clip_new.mkv";
    QTest::newRow("never write over") << true << true << int(QMessageBox::NoButton) << false << "clip_new.mkv";
}

// A second job whose output is already the output of a queued job is asked
// about (or renamed), never queued onto it silently: otherwise whichever job
// ran last would write over the other's result.
void TestOverwriteQuestion::secondJobOntoAQueuedOutput()
{
    QFETCH(bool, boxes);
    QFETCH(bool, noOverwriting);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, secondOutput);
    QuestionBoxPresenter presenter;
    presenter.boxes = boxes;
    PresenterScope scope(&presenter);
    MainWindowSettings settings;
    settings.noOverwriting = noOverwriting;
    auto window = analysedWindow(settings);
    QVERIFY(window);

    const QString output = QDir(m_out).filePath(QStringLiteral("clip.mkv"));
    MessageRecorder messages;
    QCOMPARE(queue(*window, output), QStringList{output});
    // A free name is queued without a question, and held at once: by the
    // program, not by a file in the output folder.
    QCOMPARE(presenter.count(RecordingPresenter::Kind::Question), 0);
    QVERIFY(!QFileInfo::exists(output));

    const QStringList before = outputsOfJobs(*window->jobManager());
    window->mainTabModel()->setValue(QStringLiteral("output"), output);
    emit window->mainTab()->addJobToQueue();
    if (asked) {
        QTRY_COMPARE_WITH_TIMEOUT(QueuedBoxPresenter::visibleBoxes(), 1, TestTimeouts::ms(10000));
        QCOMPARE(presenter.count(RecordingPresenter::Kind::Question), 1);
        QVERIFY2(presenter.requests.last().text.contains(QDir::toNativeSeparators(output)),
                 qPrintable(presenter.requests.last().text));
        // Nothing is queued while the user has not answered.
        QCOMPARE(outputsOfJobs(*window->jobManager()), before);
        QVERIFY(presenter.closeCurrent(QMessageBox::StandardButton(answer)));
        QTRY_COMPARE_WITH_TIMEOUT(QueuedBoxPresenter::visibleBoxes(), 0, TestTimeouts::ms(10000));
    } else {
        QCOMPARE(presenter.count(RecordingPresenter::Kind::Question), 0);
        // The new name is said where an unattended user reads it.
        QVERIFY2(messages.contains(CONSOLE, QDir(m_out).filePath(secondOutput)), qPrintable(messages.texts().join('\n')));
    }
    QStringList added = outputsOfJobs(*window->jobManager());
    for (const QString &old : before)
        added.removeOne(old);
    QCOMPARE(added, secondOutput.isEmpty() ? QStringList() : QStringList{QDir(m_out).filePath(secondOutput)});
}

void TestOverwriteQuestion::earlierResultOnDisk_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("write over") << int(QMessageBox::Yes);
    QTest::newRow("new name") << int(QMessageBox::No);
}

// The result of an earlier conversion lies at the name in the output field:
// written over only when the user says so, else the new result goes beside
// it and both are kept.
void TestOverwriteQuestion::earlierResultOnDisk()
{
    QFETCH(int, answer);
    // Told apart from the new result by its size and length.
    const QString earlier = TestMedia::makeClip(
        QStringLiteral("overwritequestion.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x96:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    QVERIFY(!earlier.isEmpty());
    const QString output = QDir(m_out).filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(earlier, output));
    QCOMPARE(videoOf(output), QStringLiteral("h264,160,96,10"));
    const QByteArray earlierContent = digest(output);

    QuestionBoxPresenter presenter;
    PresenterScope scope(&presenter);
    auto window = analysedWindow();
    QVERIFY(window);
    window->mainTabModel()->setValue(QStringLiteral("output"), output);
    // "Start" with nothing queued queues the job first: after the answer it
    // is queued and started.
    QSignalSpy finished(window->jobManager(), &JobManager::jobFinished);
    window->startJobs();
    QTRY_COMPARE_WITH_TIMEOUT(QueuedBoxPresenter::visibleBoxes(), 1, TestTimeouts::ms(10000));
    QVERIFY(window->jobManager()->isEmpty());
    QVERIFY(presenter.closeCurrent(QMessageBox::StandardButton(answer)));
    const QStringList ids = window->jobManager()->jobIds();
    QVERIFY(!ids.isEmpty());
    QVERIFY(finished.wait(TestTimeouts::ms(180000)));
    for (const QString &id : ids) {
        const JobState state = window->jobManager()->job(id)->state();
        QVERIFY2(state == FINISHED || (state == WARNING && id.endsWith(QLatin1String("_cleanUp"))),
                 qPrintable(id + ' ' + JobManager::stateName(state)));
    }
    const QString beside = QDir(m_out).filePath(QStringLiteral("clip_new.mkv"));
    if (answer == QMessageBox::Yes) {
        QCOMPARE(videoOf(output), QStringLiteral("h264,320,240,20"));
        QVERIFY(!QFileInfo::exists(beside));
    } else {
        QCOMPARE(digest(output), earlierContent);
        QCOMPARE(videoOf(beside), QStringLiteral("h264,320,240,20"));
    }
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size(), answer == QMessageBox::Yes ? 1 : 2);
}

// With generated names, each Add queues at once: the field moves on past
// the name the job just queued holds, so the next Add never meets it.
void TestOverwriteQuestion::generatedNameMovesPastQueuedOnes()
{
    QuestionBoxPresenter presenter;
    PresenterScope scope(&presenter);
    auto window = generatingWindow();
    QVERIFY(window);
    MainTabModel &model = *window->mainTabModel();
    const QString first = QDir(m_out).filePath(QStringLiteral("clip.mkv"));
    QCOMPARE(model.getString(QStringLiteral("output")), first);

    QStringList queued;
    for (int add = 0; add < 3; ++add) {
        emit window->mainTab()->addJobToQueue();
        QTRY_COMPARE_WITH_TIMEOUT(outputsOfJobs(*window->jobManager()).size(), add + 1, TestTimeouts::ms(10000));
        QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 0);
        queued = outputsOfJobs(*window->jobManager());
        // What the field shows now is free.
        QVERIFY2(!queued.contains(model.getString(QStringLiteral("output"))),
                 qPrintable(model.getString(QStringLiteral("output"))));
    }
    QCOMPARE(presenter.count(RecordingPresenter::Kind::Question), 0);
    QCOMPARE(queued, (QStringList{first, QDir(m_out).filePath(QStringLiteral("clip_new.mkv")),
                                  QDir(m_out).filePath(QStringLiteral("clip_new_2.mkv"))}));
}

// A queued job removed with the Jobs tab's Remove: the name it held is
// offered again at once, no Add needed; a name a job still holds is not.
void TestOverwriteQuestion::removedJobsNameIsOfferedAgain()
{
    QuestionBoxPresenter presenter;
    PresenterScope scope(&presenter);
    auto window = generatingWindow();
    QVERIFY(window);
    MainTabModel &model = *window->mainTabModel();
    const QString first = QDir(m_out).filePath(QStringLiteral("clip.mkv"));
    const QString second = QDir(m_out).filePath(QStringLiteral("clip_new.mkv"));
    for (int add = 0; add < 2; ++add) {
        emit window->mainTab()->addJobToQueue();
        QTRY_COMPARE_WITH_TIMEOUT(outputsOfJobs(*window->jobManager()).size(), add + 1, TestTimeouts::ms(10000));
    }
    QCOMPARE(outputsOfJobs(*window->jobManager()), (QStringList{first, second}));
    QCOMPARE(model.getString(QStringLiteral("output")), QDir(m_out).filePath(QStringLiteral("clip_new_2.mkv")));
    QTreeWidget *tree = window->jobTab()->jobTree();
    auto *remove = window->jobTab()->findChild<QAbstractButton *>(QStringLiteral("removeJobPushButton"));
    QVERIFY(remove);
    const auto removeRow = [&](int row) {
        tree->clearSelection();
        tree->topLevelItem(row)->setSelected(true);
        remove->click();
    };
    // The second job goes: its name is free, the first job's is not.
    removeRow(1);
    QTRY_COMPARE(model.getString(QStringLiteral("output")), second);
    QCOMPARE(outputsOfJobs(*window->jobManager()), QStringList{first});
    // The first goes too: the input's own name is free again.
    removeRow(0);
    QTRY_COMPARE(model.getString(QStringLiteral("output")), first);
    QCOMPARE(presenter.count(RecordingPresenter::Kind::Question), 0);
}

QTEST_MAIN(TestOverwriteQuestion)
#include "tst_overwritequestion.moc"
