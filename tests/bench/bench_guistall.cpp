// Watches the GUI thread of a main window while it opens a two-hour, 60 fps
// Matroska file and while a job on it runs: a timer asks for a turn every
// 5 ms and the longest time between two turns is the longest stall of the
// event loop. The window is the tests' window with the real tools, offscreen.
//
// Two inputs of a 16x16 picture at a low bitrate, made once with ffmpeg and
// joined from one 10-minute clip with mkvmerge (a few seconds): a constant
// rate, and a variable one (every 60th frame left out), whose frame times
// (432,000 of them) the analysis then reads whole. The job is an x264 encode
// of the input, watched for its first seconds and then stopped. Each is
// held against a 10-second clip of the same kind: what the 2-hour file adds.
//
// First the window as the start-up builds it (every area, the user's first
// settings) opens a 10-second 720p clip with sound and a subtitle three
// times, as a user does: the input button, Qt's own file dialog, the file
// picked there. It prints the longest stall from the click until the
// input's own routines are done, and where its time went (the widest gaps
// between the program's messages). The 100 ms a user notices are what it
// is held against. With QT_QPA_PLATFORM=xcb on an X server (Xvfb) the
// window paints as on a desktop; else it runs offscreen.
//
//   bench_guistall [seconds of the job watched, default 10] [--opening]
//   (--opening: the window's openings only)

#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/Power.h"
#include "platform/RecordingPowerControl.h"
#include "support/TestMainWindow.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream out(stdout);

// The longest gap between two turns of a 5 ms timer while it runs.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_lastNs > m_longestNs) {
                m_longestNs = now - m_lastNs;
                m_longestFrom = m_lastNs;
            }
            m_lastNs = now;
        });
        // The program's messages with their times tell what ran in the
        // longest stall.
        connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, this,
                [this](MessageTypes, const QString &text) {
                    if (m_timer.isActive())
                        m_messages << qMakePair(m_clock.nsecsElapsed(), text.left(90).simplified());
                });
    }
    // The first and last message sent in the longest stall.
    QString during() const
    {
        QStringList texts;
        for (const auto &message : m_messages)
            if (message.first >= m_longestFrom && message.first <= m_longestFrom + m_longestNs)
                texts << message.second;
        if (texts.isEmpty())
            return QStringLiteral("no message");
        return texts.first() + QStringLiteral(" ... ") + texts.last() + QStringLiteral(" (%1 messages)").arg(texts.size());
    }
    // Where the longest stall's time went: its widest gaps between two of
    // the program's messages, each with the message it followed.
    QString widestGaps(int count) const
    {
        QVector<QPair<qint64, QString>> gaps;
        qint64 last = m_longestFrom;
        QString before = QStringLiteral("(the stall's start)");
        for (const auto &message : m_messages) {
            if (message.first < m_longestFrom || message.first > m_longestFrom + m_longestNs)
                continue;
            gaps << qMakePair(message.first - last, before + QStringLiteral(" -> ") + message.second);
            last = message.first;
            before = message.second;
        }
        gaps << qMakePair(m_longestFrom + m_longestNs - last, before + QStringLiteral(" -> (the stall's end)"));
        std::sort(gaps.begin(), gaps.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList lines;
        for (int i = 0; i < qMin(count, int(gaps.size())); ++i)
            lines << QStringLiteral("    %1 ms after: %2").arg(gaps.at(i).first / 1e6, 0, 'f', 1).arg(gaps.at(i).second);
        return lines.join(QLatin1Char('\n'));
    }
    void start()
    {
        m_longestNs = 0;
        m_longestFrom = 0;
        m_messages.clear();
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        m_longestNs = qMax(m_longestNs, m_clock.nsecsElapsed() - m_lastNs);
        return m_longestNs / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestFrom = 0;
    QVector<QPair<qint64, QString>> m_messages;
};

// A 2-hour input in folder: twelve copies of one 10-minute clip; with
// shortClip a 10-second clip of the same kind, to hold the figures against.
QString longInput(const QDir &folder, bool variable, bool shortClip = false)
{
    const QString name = variable ? QStringLiteral("stall-vfr") : QStringLiteral("stall-cfr");
    const QString joined = folder.filePath(name + (shortClip ? QStringLiteral("-10s.mkv") : QStringLiteral("-2h.mkv")));
    if (QFileInfo(joined).size() > 0)
        return joined;
    const QString clip = shortClip ? joined : folder.filePath(name + QStringLiteral("-10min.mkv"));
    QStringList encode{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc2=size=16x16:rate=60:duration=") + (shortClip ? QStringLiteral("10") : QStringLiteral("600"))};
    if (variable)
        encode << QStringLiteral("-vf") << QStringLiteral("select='not(eq(mod(n,60),30))'") << QStringLiteral("-fps_mode")
               << QStringLiteral("vfr");
    encode << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
           << QStringLiteral("-g") << QStringLiteral("600") << QStringLiteral("-b:v") << QStringLiteral("20k") << clip;
    if (!Bench::runTool(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), encode))
        return QString();
    if (shortClip)
        return joined;
    QStringList join{QStringLiteral("-q"), QStringLiteral("-o"), joined, clip};
    for (int i = 1; i < 12; ++i)
        join << QStringLiteral("+") + clip;
    Bench::runTool(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")), join);
    QFile::remove(clip);
    return QFileInfo(joined).size() > 0 ? joined : QString();
}

// "74.0.0" of "mkvmerge v74.0.0 ('...') 64-bit".
QString mkvtoolnixVersion()
{
    QProcess mkvmerge;
    mkvmerge.start(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")), {QStringLiteral("--version")});
    mkvmerge.waitForFinished(-1);
    const QString text = QString::fromUtf8(mkvmerge.readAllStandardOutput());
    const int at = text.indexOf(QLatin1String(" v"));
    return at < 0 ? QString() : text.mid(at + 2).section(QLatin1Char(' '), 0, 0);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// One input: the stalls while it is analysed, queued and while its job runs.
bool measure(const QString &input, bool variable, int jobSeconds, const QString &length)
{
    QTemporaryDir settings;
    QTime startTime = QTime::currentTime();
    auto window = makeRealToolMainWindow(startTime, settings.path(), settings.filePath(QStringLiteral("temp")));
    if (!window)
        return false;
    // As the start-up gives it the tab: the track numbers of mkvextract follow it.
    window->mainTab()->setMkvVersion(mkvtoolnixVersion());
    StallProbe probe;
    bool analysed = false;
    QObject::connect(window->mainTab(), &VdxMainTab::finishedAnalyzing, window.get(), [&analysed] { analysed = true; });
    QElapsedTimer clock;
    clock.start();
    probe.start();
    window->mainTab()->setInput(input);
    if (!waitFor([&analysed] { return analysed; }, 600000)) {
        out << "the analysis did not finish\n";
        return false;
    }
    const double analysisStall = probe.stopMs();
    const QString analysisStallAt = probe.during();
    // What the analysis found: the mode, and how many frame times it kept.
    const StreamNode *video = window->mainTab()->currentContainerNode()
                                  ? window->mainTab()->currentContainerNode()->videoStreams().value(0)
                                  : nullptr;
    const QString mode = video ? video->getValue(QStringLiteral("Frame rate mode")) : QStringLiteral("?");
    const int timesKept = video ? qMax(0, video->getValue(QStringLiteral("timecode")).count(QLatin1Char('\n'))) : 0;
    // Times a job reads itself: the stream names their reader.
    const QString readByJob = video ? video->getValue(QStringLiteral("Frame times")) : QString();
    const qint64 analysisMs = clock.elapsed();

    MainTabModel &model = *window->mainTabModel();
    model.setValue(QStringLiteral("generateOutputName"), false);
    model.setValue(QStringLiteral("output"), settings.filePath(QStringLiteral("out.mkv")));
    model.setValue(QStringLiteral("videoHandling"), QStringLiteral("x264"));
    model.setValue(QStringLiteral("audioHandling"), QStringLiteral("ignore"));
    // The output figures come from the filtering area, which this window
    // does not have: set as it would set them.
    const int frames = (length == QLatin1String("2 h") ? 7200 : 10) * (variable ? 59 : 60);
    window->filteringModel()->setValue(QStringLiteral("outputFramecount"), frames);
    window->filteringModel()->setValue(QStringLiteral("outputFramerate"), QStringLiteral("60"));
    window->filteringModel()->setValue(QStringLiteral("outputWidth"), 16);
    window->filteringModel()->setValue(QStringLiteral("outputHeight"), 16);
    window->x264SettingsModel()->setValue(QStringLiteral("videoWidth"), QStringLiteral("16"));
    window->x264SettingsModel()->setValue(QStringLiteral("videoHeight"), QStringLiteral("16"));
    window->x264SettingsModel()->setValue(QStringLiteral("videoFramerate"), QStringLiteral("60"));
    probe.start();
    emit window->mainTab()->addJobToQueue();
    const double queueStall = probe.stopMs();
    const QString queueStallAt = probe.during();
    const QStringList ids = window->jobManager()->jobIds();
    if (ids.isEmpty()) {
        out << "no job was queued\n";
        return false;
    }
    int largestRecord = 0;
    for (const QString &id : ids)
        largestRecord = qMax(largestRecord, int(window->jobManager()->job(id)->toString().size()));
    QStringList parents;
    for (const QString &id : ids)
        if (!parents.contains(Job::parentIdOf(id)))
            parents << Job::parentIdOf(id);
    probe.start();
    window->startJobs();
    bool finished = false;
    QObject::connect(window->jobManager(), &JobManager::jobFinished, window.get(), [&finished] { finished = true; });
    waitFor([&finished] { return finished; }, jobSeconds * 1000);
    window->jobManager()->stopJobs(parents);
    const double jobStall = probe.stopMs();
    const QString jobStallAt = probe.during();
    waitFor([&window, &ids] {
        for (const QString &id : ids)
            if (window->jobManager()->job(id)->state() == STARTED)
                return false;
        return true;
    }, 30000);

    out << (variable ? "variable" : "constant") << " rate, " << length << " at 60 fps: analysis " << analysisMs
        << " ms (" << mode << ", " << timesKept << " frame times kept"
        << (readByJob.isEmpty() ? QString() : QStringLiteral(", read by the job: ") + readByJob) << "), longest stall "
        << QString::number(analysisStall, 'f', 1) << " ms; queueing: longest stall "
        << QString::number(queueStall, 'f', 1) << " ms, largest record " << largestRecord << " characters; job (" << jobSeconds << " s watched"
        << (finished ? ", finished" : "") << "): longest stall " << QString::number(jobStall, 'f', 1) << " ms\n";
    out << "  in the analysis' longest stall: " << analysisStallAt << "\n  in the queueing's: " << queueStallAt
        << "\n  in the job's: " << jobStallAt << "\n";
    out.flush();
    return true;
}

// A 10-second clip as a camera or a download gives it: 720p H.264 at
// 25 fps, AAC sound and an SRT subtitle in Matroska.
QString openingClip(const QDir &folder)
{
    const QString clip = folder.filePath(QStringLiteral("opening-10s.mkv"));
    const QString subtitle = folder.filePath(QStringLiteral("opening.srt"));
    QFile srt(subtitle);
    if (!srt.open(QIODevice::WriteOnly))
        return QString();
    srt.write("1\n00:00:01,000 --> 00:00:03,000\nHello\n\n2\n00:00:05,000 --> 00:00:07,000\nAgain\n");
    srt.close();
    const QStringList encode{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc2=size=1280x720:rate=25:duration=10"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-i"), subtitle,
                             QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                             QStringLiteral("-map"), QStringLiteral("2"), QStringLiteral("-c:v"),
                             QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                             QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"),
                             QStringLiteral("srt"), clip};
    return Bench::runTool(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), encode) ? clip : QString();
}

// The input dialog a user gets (Qt's own file dialog, as on a desktop
// without a platform theme), answered with the next file name after it
// has shown, as a user picks the file.
class DialogPresenter : public RecordingPresenter
{
public:
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) override
    {
        requests.append({Kind::OpenFileNames, caption, folder, filter});
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        QTimer::singleShot(400, &dialog, [&dialog, answer] {
            // As a user picks it: the name typed into the dialog's field and
            // the dialog's own acceptance.
            dialog.selectFile(answer);
            if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(answer);
            // Marks in the probe's record: the time before the program's own
            // first message is the dialog's.
            sendMessage(INFO, QStringLiteral("(bench) Return pressed in the input dialog"));
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
        sendMessage(INFO, QStringLiteral("(bench) the input dialog answered"));
        return chosen;
    }
};

// The window the start-up builds, with its own settings folder, opening
// the clip three times with its input button.
bool measureOpening(const QString &clip, RecordingPresenter &presenter)
{
    QTemporaryDir settingsFolder;
    CommandLineResults commandLine;
    StartUpSettings settings = collectStartUpSettings(commandLine);
    settings.settingPath = settingsFolder.path();
    QTime startTime = QTime::currentTime();
    auto *window = new VidraxMainWindow(nullptr, startTime);
    bool checked = false;
    QObject::connect(window, &VidraxMainWindow::toolsChecked, window, [&checked] { checked = true; });
    (new MainWindowStartUp(window, settings))->run();
    if (!waitFor([&] { return checked && window->isVisible(); }, 120000)) {
        out << "the window did not come up\n";
        return false;
    }
    QVector<double> stalls;
    for (int round = 0; round < 3; ++round) {
        // Another file each time: nothing of the last opening is reused.
        const QString input = QFileInfo(clip).dir().filePath(QStringLiteral("opening-%1.").arg(round) + QFileInfo(clip).suffix());
        QFile::remove(input);
        QFile::copy(clip, input);
        bool analysed = false;
        const auto connection = QObject::connect(window->mainTab(), &VdxMainTab::finishedAnalyzing, window,
                                                 [&analysed] { analysed = true; });
        presenter.fileAnswers << input;
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        QMetaObject::invokeMethod(window->mainTab(), "on_inputPushButton_clicked", Qt::QueuedConnection);
        const bool done = waitFor([&] { return analysed; }, 120000);
        const qint64 analysedMs = clock.elapsed();
        // What follows the analysis (the input's routines, the areas
        // taking it) belongs to the opening too.
        waitFor([&] { return !window->mainTab()->isAnalyzingInput() && !window->mainTab()->isExtractingSubtitles()
                             && clock.elapsed() > analysedMs + 1500; },
                30000);
        const double stall = probe.stopMs();
        QObject::disconnect(connection);
        if (!done) {
            out << "the analysis did not finish\n";
            return false;
        }
        stalls << stall;
        out << "opening " << (round + 1) << " of a 10 s 720p clip in the start-up's window: analysed after "
            << analysedMs << " ms, longest stall " << QString::number(stall, 'f', 1) << " ms\n"
            << "  in it: " << probe.during() << "\n"
            << probe.widestGaps(6) << "\n";
        out.flush();
    }
    out << "longest stall while opening, median of 3: " << QString::number(Bench::median(stalls), 'f', 1)
        << " ms, worst " << QString::number(*std::max_element(stalls.begin(), stalls.end()), 'f', 1) << " ms\n";
    out.flush();
    window->globalModel()->setValue(QStringLiteral("warnOnClose"), false);
    bool closed = false;
    QObject::connect(window, &VidraxMainWindow::closeApplication, window, [&closed] { closed = true; });
    window->close();
    waitFor([&closed] { return closed; }, 30000);
    delete window;
    return true;
}

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is given (xcb on an X server paints as a
    // desktop does).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vidrax"));
    const int jobSeconds = qMax(1, application.arguments().value(1).toInt() > 0 ? application.arguments().value(1).toInt() : 10);
    for (const char *name : {"ffmpeg", "ffprobe", "mplayer", "mediainfo", "mkvmerge", "mkvextract", "x264"})
        if (QStandardPaths::findExecutable(QLatin1String(name)).isEmpty()) {
            out << name << " is not installed\n";
            return 1;
        }
    loadResources();
    Platform::MemoryCredentialStore store;
    Platform::setCredentialStore(&store);
    Platform::RecordingPowerControl power;
    Platform::setPowerControl(&power);
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    QTemporaryDir media;
    setupApplicationFolders(QApplication::applicationFilePath());
    const QString opening = openingClip(QDir(media.path()));
    if (opening.isEmpty()) {
        out << "ffmpeg could not make the clip\n";
        return 1;
    }
    qInstallMessageHandler(silence);
    {
        DialogPresenter dialogs;
        PresenterScope withDialogs(&dialogs);
        if (!measureOpening(opening, dialogs))
            return 1;
    }
    if (application.arguments().contains(QStringLiteral("--opening")))
        return 0;
    qInstallMessageHandler(nullptr);
    out << "making the 2-hour inputs,...\n";
    out.flush();
    const QString constant = longInput(QDir(media.path()), false);
    const QString variable = longInput(QDir(media.path()), true);
    if (constant.isEmpty() || variable.isEmpty()) {
        out << "ffmpeg or mkvmerge could not make the inputs\n";
        return 1;
    }
    qInstallMessageHandler(silence);
    const QString constantShort = longInput(QDir(media.path()), false, true);
    const QString variableShort = longInput(QDir(media.path()), true, true);
    const bool ok = measure(constantShort, false, jobSeconds, QStringLiteral("10 s"))
                    && measure(constant, false, jobSeconds, QStringLiteral("2 h"))
                    && measure(variableShort, true, jobSeconds, QStringLiteral("10 s"))
                    && measure(variable, true, jobSeconds, QStringLiteral("2 h"));
    Platform::setPowerControl(nullptr);
    Platform::setCredentialStore(nullptr);
    return ok ? 0 : 1;
}
