// Times a big queue: a job list of 10,000 jobs (each a video sub-job, an
// ffmpeg | x264 chain, and a mkvmerge sub-job) loaded into the queue tab as
// the main window loads it (in steps from the event loop), shown
// (offscreen), and saved again as the queue's own saves run (from a snapshot,
// off the GUI thread). A heartbeat timer on the GUI thread measures the
// longest time it could not run: the longest the window would freeze while
// the list is loaded and shown, and while it is saved. The peak memory of
// the process during each round is read after it, and once the list is in
// (with what the process holds then).
//
// "--records": the jobs as a restart finds them, in the shape the program
// itself gives them. The program of this build (offscreen, settings of its
// own) queues two inputs a user would convert this way (two-pass x264 to a
// target size, two sound tracks, a subtitle, chapters, into Matroska), runs
// the first and is killed with its tools once that job's first pass is done.
// Its saved queue (kept as program.jobs in the bench's folder) is then
// replicated, the interrupted job and the waiting one in turn, each copy
// with ids, input, output and job folder of its own (up to 10,000 of them;
// more jobs share them in turn), its file record sealed anew for real files
// made where its steps left them, and its analysed input. The list is
// restored as the program restores its queue at its start; since that
// removes what the interrupted jobs wrote, each round has its list and files
// made anew. A round after the first starts with what earlier rounds left
// in the process: a process of its own for each round gives the figures of
// a restart.
//
// "--unsealed" (with "--records"): the same list, its seals made with a key
// of another machine, so that nothing in it is proven, as a list of an
// earlier release or of another machine is restored.
//
// Then the job list reader on its own, reading list files as the queue
// reads them (in parts of 128 KiB, never the whole text at once, which for
// a hundred thousand restored jobs would take a gigabyte): a list of a
// tenth of the jobs against the whole list, and one
// record of 8 MB against one of 80 MB (both passed over as damage), each
// pair with the ratio of their times; reading is linear when 10 times the
// text costs about 10 times the time.
//
// "--turns": each turn of the GUI thread's event loop that took 20 ms or
// more is told on stderr (its event type and receiver), to find what a long
// block is made of.
//
//   bench_queue [rounds] [jobs] [--no-log] [--no-reader] [--no-tab] [--records [--unsealed]] [--keep] [--turns]
//                                                         (default 5 rounds of 10000 jobs;
//                                                         --keep leaves the lists and files)

#include "BenchSupport.h"

#include "core/CommandText.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/MessageConsumers.h"
#include "core/models/GlobalDataModel.h"
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListFile.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <memory>

#include <csignal>
#include <malloc.h>
#include <unistd.h>

namespace {

Job record(const QString &id, const QString &call, const QString &output)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(QStringLiteral("/tmp/vidrax-bench/temp"));
    job.setOutputFolder(QStringLiteral("/tmp/vidrax-bench/output"));
    job.setOutput(output);
    return job;
}

QByteArray jobList(int jobs)
{
    const QByteArray separator = JobListText::separator().toUtf8();
    QByteArray bytes("\xEF\xBB\xBF");
    for (int number = 1; number <= jobs; ++number) {
        const QString name = QStringLiteral("/media/holiday %1").arg(number);
        const QString stream = QStringLiteral("/tmp/vidrax-bench/temp/holiday %1.264").arg(number);
        const QString output = QStringLiteral("/tmp/vidrax-bench/output/holiday %1.mkv").arg(number);
        const QString video =
            CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-threads"),
                               QStringLiteral("8"), QStringLiteral("-i"), name + QStringLiteral(".mp4"),
                               QStringLiteral("-map"), QStringLiteral("0:0"), QStringLiteral("-an"),
                               QStringLiteral("-sn"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                               QStringLiteral("-f"), QStringLiteral("yuv4mpegpipe"), QStringLiteral("-")})
            + CommandText::chainSeparator()
            + CommandText::join({QStringLiteral("x264"), QStringLiteral("--preset"), QStringLiteral("medium"),
                                 QStringLiteral("--crf"), QStringLiteral("20"), QStringLiteral("--profile"),
                                 QStringLiteral("high"), QStringLiteral("--level"), QStringLiteral("4.1"),
                                 QStringLiteral("--demuxer"), QStringLiteral("y4m"), QStringLiteral("--output"),
                                 stream, QStringLiteral("-")});
        const QString mux = CommandText::join({QStringLiteral("mkvmerge"), QStringLiteral("-o"), output,
                                               QStringLiteral("--language"), QStringLiteral("0:und"), stream});
        const QString parent = QStringLiteral("J%1").arg(number);
        // Straight into the file's bytes: the list is never held twice, so
        // the rounds' memory is the queue's.
        if (number > 1)
            bytes += separator;
        bytes += record(parent + QStringLiteral("_01_video"), video, stream).toString().toUtf8();
        bytes += separator;
        bytes += record(parent + QStringLiteral("_02_mux"), mux, output).toString().toUtf8();
    }
    return bytes;
}

// The program of this build, beside the benchmarks' folder.
QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings a user queues such jobs with: two-pass x264 to a target
// size, every sound track and the subtitles passed through, Matroska.
bool writeRealSettings(const QString &settings, const QString &output, const QString &temp)
{
    const auto defaults = [](const QString &model, const QList<QPair<QString, QString>> &fields) {
        QByteArray text = "<VidraxModel name=\"" + model.toUtf8() + "\" version=\"140212\">\n";
        for (const auto &field : fields)
            text += " <VidraxData name=\"" + field.first.toUtf8() + "\" value=\"" + field.second.toHtmlEscaped().toUtf8()
                    + "\"/>\n";
        return text + "</VidraxModel>\n";
    };
    QDir().mkpath(output);
    QDir().mkpath(temp);
    return Bench::writeFile(settings + QStringLiteral("/GlobalDataModelDefaults.xml"),
                            defaults(QStringLiteral("GlobalDataModel"),
                                     {{QStringLiteral("defaultOutputPath"), output},
                                      {QStringLiteral("defaultTempPath"), temp},
                                      {QStringLiteral("defaultContainer"), QStringLiteral("mkv")},
                                      {QStringLiteral("autoPassthroughSubtitle"), QStringLiteral("true")}}))
           && Bench::writeFile(settings + QStringLiteral("/MainTabModelDefaults.xml"),
                               defaults(QStringLiteral("MainTabModel"),
                                        {{QStringLiteral("generateOutputName"), QStringLiteral("true")},
                                         {QStringLiteral("audioHandling"), QStringLiteral("auto add (all)")}}))
           && Bench::writeFile(settings + QStringLiteral("/x264ModelDefaults.xml"),
                               defaults(QStringLiteral("x264Model"),
                                        {{QStringLiteral("encodingTyp"), QStringLiteral("specific filesize/bitrate (2-pass)")},
                                         {QStringLiteral("preferBitrate"), QStringLiteral("false")},
                                         {QStringLiteral("preferTargetSize"), QStringLiteral("true")},
                                         {QStringLiteral("targetSize"), QStringLiteral("2")}}));
}

// A minute of pictures with two sound tracks (English, German), an
// English subtitle and three chapters, in Matroska.
bool makeRealInput(const QString &folder, const QString &path)
{
    const QString subtitles = QDir(folder).filePath(QStringLiteral("input.srt"));
    const QString chapters = QDir(folder).filePath(QStringLiteral("chapters.txt"));
    QByteArray srt;
    for (int line = 0; line < 50; ++line) {
        const QByteArray second = QByteArray::number(line).rightJustified(2, '0');
        srt += QByteArray::number(line + 1) + "\n00:00:" + second + ",200 --> 00:00:" + second + ",900\nLine "
               + QByteArray::number(line + 1) + "\n\n";
    }
    QByteArray metadata(";FFMETADATA1\n");
    for (int chapter = 0; chapter < 3; ++chapter)
        metadata += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + QByteArray::number(chapter * 20000) + "\nEND="
                    + QByteArray::number(chapter * 20000 + 20000) + "\ntitle=Chapter "
                    + QByteArray::number(chapter + 1) + "\n";
    return Bench::writeFile(subtitles, srt) && Bench::writeFile(chapters, metadata)
           && Bench::runTool(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=size=640x360:rate=25:duration=60"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=440:sample_rate=48000:duration=60"), QStringLiteral("-f"),
                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=660:sample_rate=48000:duration=60"), QStringLiteral("-i"),
                              subtitles, QStringLiteral("-i"), chapters, QStringLiteral("-map"), QStringLiteral("0:v"),
                              QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                              QStringLiteral("-map"), QStringLiteral("3:s"), QStringLiteral("-map_chapters"),
                              QStringLiteral("4"), QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                              QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=deu"),
                              QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=eng"), QStringLiteral("-c:v"),
                              QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                              QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-c:s"), QStringLiteral("srt"),
                              path});
}

// The processes a process started, and theirs.
QList<qint64> descendantsOf(qint64 pid)
{
    QList<qint64> found;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QByteArray &child : readAll(tasks + QLatin1Char('/') + task + QStringLiteral("/children")).simplified().split(' ')) {
            if (child.toLongLong() > 0)
                found << child.toLongLong() << descendantsOf(child.toLongLong());
        }
    }
    return found;
}

// The program queues two such inputs and runs the first; it is killed with
// its tools (as at a power cut) once the first job's first pass has finished
// and both jobs are in the saved queue: a job interrupted in its second pass
// and one waiting, as a restart finds them. The saved queue's text, the program's settings
// folder with it; empty when the program did not get there.
QString listOfTheProgram(QTextStream &out, const QString &work, QString *settings)
{
    *settings = QDir(work).filePath(QStringLiteral("config/Vidrax"));
    const QString inputs = QDir(work).filePath(QStringLiteral("inputs"));
    QDir().mkpath(inputs);
    const QStringList names{QDir(inputs).filePath(QStringLiteral("holiday-1.mkv")),
                            QDir(inputs).filePath(QStringLiteral("holiday-2.mkv"))};
    if (!makeRealInput(inputs, names.at(0)) || !QFile::copy(names.at(0), names.at(1))
        || !writeRealSettings(*settings, QDir(work).filePath(QStringLiteral("output")),
                              QDir(work).filePath(QStringLiteral("temp")))) {
        out << "could not make the inputs or the settings\n";
        return QString();
    }
    QProcess program;
    program.setProcessEnvironment(Bench::offscreenEnvironment(QDir(work).filePath(QStringLiteral("config"))));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(programPath(), QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                             QStringLiteral("--")} + names);
    if (!program.waitForStarted(-1)) {
        out << "could not start " << programPath() << "\n";
        return QString();
    }
    const QString autosave = *settings + QStringLiteral("/autosavedJobs.xml");
    const QSet<QString> tools = JobListText::knownToolNames({});
    QElapsedTimer clock;
    clock.start();
    const auto shaped = [&] {
        const QByteArray text = readAll(autosave);
        if (text.count("analysedInputsOf") < 2)
            return false;
        for (const JobListText::ParsedRecord &record : JobListText::parse(QString::fromUtf8(text), tools).records()) {
            const Job job = record.toJob();
            if (job.state() == FINISHED && job.call().contains(QLatin1String("--pass 1")))
                return true;
        }
        return false;
    };
    while (!shaped() && program.state() == QProcess::Running && clock.elapsed() < 600000)
        program.waitForFinished(100);
    if (program.state() != QProcess::Running) {
        out << "the program ended before its queue was saved:\n" << program.readAll() << "\n";
        return QString();
    }
    // The tools it runs go with it, as at a power cut.
    const QList<qint64> running = descendantsOf(program.processId());
    ::kill(pid_t(program.processId()), SIGKILL);
    for (const qint64 tool : running)
        ::kill(pid_t(tool), SIGKILL);
    program.waitForFinished(-1);
    return QString::fromUtf8(readAll(autosave));
}

// One job as the program saved it, to be replicated.
struct Template
{
    QString parentId;
    QString jobFolder;
    QString input;
    QVector<Job> records;
    JobFileRecord written;
    AnalysedInputs::Identities analysed;
    // What its record says the job reads.
    QStringList reads;
};

// The jobs the program saved (see "--records"), their seals checked with
// its key. Said on out: what one job of each kind takes in the list.
QVector<Template> jobsOfTheProgram(QTextStream &out, const QString &folder)
{
    QString settings;
    const QString work = QDir(folder).filePath(QStringLiteral("program"));
    const QString text = listOfTheProgram(out, work, &settings);
    if (text.isEmpty())
        return {};
    // Kept beside the bench's own list to look at (with "--keep").
    Bench::writeFile(QDir(folder).filePath(QStringLiteral("program.jobs")), text.toUtf8());
    const JobListText::Parsed parsed = JobListText::parse(text, JobListText::knownToolNames({}));
    QString problem;
    if (!JobFileRecord::readProofKeyFile(settings + QStringLiteral("/jobFiles.key"), &problem)) {
        out << "the program's key can't be read: " << problem << "\n";
        return {};
    }
    QVector<Template> templates;
    for (const QVector<JobListText::ParsedRecord> &records : parsed.jobs) {
        Template shape;
        shape.parentId = Job::parentIdOf(records.first().id);
        qint64 size = 0;
        for (const JobListText::ParsedRecord &record : records) {
            shape.records << record.toJob();
            size += record.text.size() + JobListText::separator().size();
            if (shape.jobFolder.isEmpty() && JobFolders::isJobFolderName(QFileInfo(shape.records.last().tempPath()).fileName()))
                shape.jobFolder = shape.records.last().tempPath();
        }
        QStringList unproven;
        const QString written = parsed.writtenFiles.value(shape.parentId);
        shape.written = JobFileRecord::fromText(written, &unproven, parsed.sealedList);
        for (const QJsonValue &element : QJsonDocument::fromJson(written.toUtf8()).array()) {
            for (const QJsonValue &read : element.toObject().value(QStringLiteral("reads")).toArray())
                shape.reads << read.toString();
        }
        const QString analysed = parsed.analysedInputs.value(shape.parentId);
        shape.analysed = AnalysedInputs::fromText(analysed);
        shape.input = shape.analysed.keys().value(0);
        int finished = 0;
        for (const Job &record : qAsConst(shape.records))
            finished += record.state() == FINISHED ? 1 : 0;
        const qint64 carried = JobListText::writtenFilesRecord(shape.parentId, written).toUtf8().size()
                               + AnalysedInputs::carrierRecord(shape.parentId, analysed).toUtf8().size();
        out << "job " << shape.parentId << " of the program: " << shape.records.size() << " sub-jobs ("
            << finished << " finished) in " << size << " bytes, its file record (" << shape.written.entries().size()
            << " files" << (unproven.isEmpty() ? "" : ", some unproven") << ") and analysed inputs in " << carried
            << " bytes: " << (size + carried) / 1024.0 << " KiB a job\n";
        if (shape.jobFolder.isEmpty() || shape.input.isEmpty() || !unproven.isEmpty()) {
            out << "its job folder (" << shape.jobFolder << "), input (" << shape.input << ") or seals ("
                << unproven.join(QLatin1Char(' ')) << ") were not found\n";
            return {};
        }
        templates << shape;
    }
    return templates;
}

// A list of jobs as a restart finds them: the program's jobs replicated in
// turn, each with ids, input, output and job folder of its own, its file
// record sealed anew for the files it names, made in folder as its steps
// left them.
QByteArray replicatedList(const QVector<Template> &templates, int jobs, const QString &folder)
{
    const QByteArray separator = JobListText::separator().toUtf8();
    const QDir root(folder);
    const QString outputs = root.filePath(QStringLiteral("output"));
    const QString inputs = root.filePath(QStringLiteral("inputs"));
    QDir().mkpath(outputs);
    QDir().mkpath(inputs);
    // Up to 10,000 jobs each have job folders and files of their own; more
    // share them in turn (the program's folders are the first 10,000's).
    const int pool = qMin(jobs, 10000);
    const qint64 sinceMs = QDateTime::currentMSecsSinceEpoch() - 100;
    QByteArray bytes("\xEF\xBB\xBF");
    QByteArray carried;
    bool first = true;
    for (int number = 1; number <= jobs; ++number) {
        const Template &shape = templates.at((number - 1) % templates.size());
        const int own = (number - 1) % pool + 1;
        // As long as the program's ids (a time and a number).
        const QString parent = QStringLiteral("B%1").arg(number, 12, 10, QLatin1Char('0'));
        // Named as the program names its job folders: six letters or digits.
        const QString jobFolder = root.filePath(QStringLiteral("temp/vidrax-job-")
                                                + QString::number(own, 36).rightJustified(6, QLatin1Char('0')));
        const QString input = QDir(inputs).filePath(QStringLiteral("Summer holiday 2026, day %1.mkv").arg(number));
        const QString inputName = QFileInfo(shape.input).completeBaseName();
        const QString newName = QFileInfo(input).completeBaseName();
        // Longest first: the job folder lies in the temporary path.
        const QList<QPair<QString, QString>> renames{
            {shape.jobFolder, jobFolder},
            {QFileInfo(shape.jobFolder).path(), root.filePath(QStringLiteral("temp"))},
            {shape.input, input},
            {QFileInfo(shape.records.first().outputFolder()).absoluteFilePath(), outputs},
            {inputName, newName},
            {shape.parentId, parent}};
        const auto renamed = [&renames](QString text) {
            for (const auto &rename : renames) {
                text.replace(rename.first, rename.second);
                text.replace(QString::fromLatin1(QUrl::toPercentEncoding(rename.first)),
                             QString::fromLatin1(QUrl::toPercentEncoding(rename.second)));
            }
            return text;
        };
        const auto newId = [&](const QString &id) { return parent + id.mid(shape.parentId.size()); };
        for (Job record : shape.records) {
            record.setId(newId(record.id()));
            record.setCall(renamed(record.call()));
            record.setTempPath(renamed(record.tempPath()));
            record.setOutputFolder(renamed(record.outputFolder()));
            record.setOutput(renamed(record.output()));
            record.setOptions(renamed(record.options()));
            record.setSubJobOutput(renamed(record.subJobOutput()));
            if (!first)
                bytes += separator;
            first = false;
            bytes += record.toString().toUtf8();
        }
        // Its record sealed anew for its own files, made as its steps left
        // them.
        JobFileRecord written;
        if (!shape.reads.isEmpty()) {
            QStringList reads;
            for (const QString &path : shape.reads)
                reads << renamed(path);
            written.noteReads(parent, reads);
        }
        for (const JobFileRecord::Entry &entry : shape.written.entries()) {
            const QString path = renamed(entry.path);
            // A claim of a name still to be written names no file.
            if ((entry.stamped || entry.seen) && own == number)
                Bench::writeFile(path, QByteArray());
            if (entry.madeForJob)
                written.noteMadeForJob(newId(entry.subJobId), path, Platform::fileIdentity(path));
            else if (entry.stamped)
                written.noteWritten(newId(entry.subJobId), path, sinceMs);
            else
                written.noteCreating(newId(entry.subJobId), path, sinceMs);
        }
        carried += separator;
        carried += JobListText::writtenFilesRecord(parent, written.toText()).toUtf8();
        AnalysedInputs::Identities analysed;
        for (auto it = shape.analysed.cbegin(); it != shape.analysed.cend(); ++it) {
            Platform::FileIdentity identity = it.value();
            identity.inode += number;
            analysed.insert(renamed(it.key()), identity);
        }
        carried += separator;
        carried += AnalysedInputs::carrierRecord(parent, AnalysedInputs::toText(analysed)).toUtf8();
    }
    // As the queue saves them: after the jobs' records.
    bytes += carried;
    bytes += separator;
    bytes += JobListText::sealedListRecord().toUtf8();
    return bytes;
}

// Starts the process's peak memory afresh (Linux 4.0 and later).
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest time between two heartbeats of the GUI thread.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(2);
    }
    qint64 longestMs()
    {
        m_timer.stop();
        return m_longest / 1000000;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time (user + system) of the calling thread, in milliseconds.
qint64 threadCpuMs()
{
    return Bench::usageCpuMs(RUSAGE_THREAD);
}

// A memory figure of the process's status in MiB: VmHWM (its peak resident
// memory so far) or VmRSS (what it holds now).
qint64 memoryMiB(const QByteArray &field = QByteArrayLiteral("VmHWM:"))
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

struct Round
{
    qint64 loadMs = -1;
    // What the load cost the GUI thread, whatever else the machine runs.
    qint64 loadCpuMs = -1;
    // And the process's, its threads' work included.
    qint64 loadProcessCpuMs = -1;
    qint64 saveMs = -1;
    qint64 longestLoadBlockMs = -1;
    qint64 longestSaveBlockMs = -1;
    // The peak memory once the list is in, and what is held then.
    qint64 loadedPeakMiB = -1;
    qint64 loadedResidentMiB = -1;
    int rows = 0;
};

Round runRound(const QString &listPath, const QString &savedPath, const QHash<QString, QString> &tools, bool restore)
{
    JobManagerModel model;
    auto tab = std::make_unique<VdxJobManagerTab>();
    auto *mediator = new JobMediator(tab.get(), &model);
    tab->init(mediator);
    JobManager manager(nullptr, QString(), 1, true, QStringLiteral("00FF00FF"), false);
    // "--no-tab": the manager alone, to tell its share from the tab's.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--no-tab")))
        manager.connectToTab(tab.get());
    manager.setToolPaths(tools);
    tab->resize(1200, 800);
    tab->show();
    runEventsFor(50);

    Round round;
    Heartbeat heartbeat;
    heartbeat.start();
    runEventsFor(20);
    // As the window loads a list: in steps from the event loop, until the
    // manager says the list is in.
    QElapsedTimer clock;
    QEventLoop loaded;
    qint64 cpuAtStart = 0;
    qint64 processCpuAtStart = 0;
    QObject::connect(&manager, &JobManager::jobListLoaded, &loaded, [&](const QString &, bool accepted) {
        round.loadMs = accepted ? clock.elapsed() : -1;
        round.loadCpuMs = threadCpuMs() - cpuAtStart;
        round.loadProcessCpuMs = Bench::usageCpuMs(RUSAGE_SELF) - processCpuAtStart;
        round.loadedPeakMiB = memoryMiB();
        round.loadedResidentMiB = memoryMiB(QByteArrayLiteral("VmRSS:"));
        loaded.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        cpuAtStart = threadCpuMs();
        processCpuAtStart = Bench::usageCpuMs(RUSAGE_SELF);
        if (restore)
            manager.restoreJobList(listPath);
        else
            manager.loadJobListInSteps(listPath);
    });
    loaded.exec();
    // What the rows cost to lay out and paint comes after the last step.
    runEventsFor(300);
    round.longestLoadBlockMs = heartbeat.longestMs();
    if (QCoreApplication::arguments().contains(QStringLiteral("--no-tab"))) {
        QSet<QString> parents;
        for (const QString &id : manager.jobIds())
            parents.insert(Job::parentIdOf(id));
        round.rows = parents.size();
    } else {
        round.rows = tab->jobCount();
    }
    heartbeat.start();
    // From the request to the file written and committed.
    QEventLoop saved;
    QObject::connect(&manager, &JobManager::jobListSaved, &saved, [&](const QString &, bool ok) {
        round.saveMs = ok ? clock.elapsed() : -1;
        saved.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        manager.saveJobListInBackground(savedPath);
    });
    saved.exec();
    runEventsFor(100);
    round.longestSaveBlockMs = heartbeat.longestMs();
    return round;
}

// Reads the list file as the queue reads it: in parts, each decoded as it
// comes, so that no list is ever held whole as text (a hundred thousand
// restored jobs would take a gigabyte); the time in milliseconds.
double readingMs(const QString &path, const QSet<QString> &tools, int *records)
{
    QElapsedTimer clock;
    clock.start();
    JobListText::Reader reader(tools);
    JobListFile file;
    file.open(path);
    while (file.isOpen()) {
        reader.append(file.readPart());
        reader.read(std::numeric_limits<int>::max());
    }
    reader.finish();
    reader.read(std::numeric_limits<int>::max());
    // Counted where they are: a copy of them all would be one more list.
    const JobListText::Parsed parsed = reader.takeParsed();
    *records = 0;
    for (const QVector<JobListText::ParsedRecord> &job : parsed.jobs)
        *records += job.size();
    return clock.nsecsElapsed() / 1e6;
}

void compareReading(QTextStream &out, const QString &what, const QString &small, const QString &large,
                    const QSet<QString> &tools, int rounds)
{
    QVector<double> smallMs, largeMs;
    int smallRecords = 0;
    int largeRecords = 0;
    for (int round = 0; round < rounds; ++round) {
        smallMs << readingMs(small, tools, &smallRecords);
        largeMs << readingMs(large, tools, &largeRecords);
    }
    const double a = Bench::median(smallMs);
    const double b = Bench::median(largeMs);
    out << QStringLiteral("reader, %1: %2 MiB (%3 records kept) %4 ms, %5 MiB (%6 records kept) %7 ms, "
                          "ratio %8 for %9x the text (goal <= 12)\n")
               .arg(what)
               .arg(QFileInfo(small).size() / (1024.0 * 1024.0), 0, 'f', 1)
               .arg(smallRecords)
               .arg(a, 0, 'f', 1)
               .arg(QFileInfo(large).size() / (1024.0 * 1024.0), 0, 'f', 1)
               .arg(largeRecords)
               .arg(b, 0, 'f', 1)
               .arg(b / a, 0, 'f', 2)
               .arg(double(QFileInfo(large).size()) / QFileInfo(small).size(), 0, 'f', 1);
    out.flush();
}

// Times each event the GUI thread's loop hands out (not those delivered
// inside another) where "--turns" asks for it.
class TurnTimingApplication : public QApplication
{
public:
    TurnTimingApplication(int &argc, char **argv)
        : QApplication(argc, argv)
        , m_timed(arguments().contains(QStringLiteral("--turns")))
    {
    }
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_timed || m_depth > 0)
            return QApplication::notify(receiver, event);
        // Taken before: the receiver may be gone after (a deferred delete).
        const int type = event->type();
        const QString receiverName = QStringLiteral("%1 \"%2\"").arg(
            QLatin1String(receiver->metaObject()->className()), receiver->objectName());
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ms = clock.elapsed();
        if (ms >= 20)
            fprintf(stderr, "turn of %lld ms: event %d to %s\n", static_cast<long long>(ms), type,
                    qPrintable(receiverName));
        return handled;
    }

private:
    const bool m_timed;
    int m_depth = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TurnTimingApplication app(argc, argv);
    Platform::MemoryCredentialStore credentials;
    Platform::setCredentialStore(&credentials);
    // The window's message road: what the queue logs reaches the log view
    // (three of them in the window) and the console. "--no-log" leaves it
    // out, as the figures of earlier versions were taken.
    const bool logRoad = !QCoreApplication::arguments().contains(QStringLiteral("--no-log"));
    // As the program runs at its default debug level: no traces.
    ConsoleConsumer::setTracesShown(false);
    GlobalDataModel globalModel;
    MessageCentral messages;
    QTextBrowser logView;
    if (logRoad) {
        messages.setupConsumers(&globalModel, QStringLiteral("bench"));
        messages.connectLogOutput(&logView, SLOT(append(QString)));
    }
    const int rounds = qMax(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    const int jobs = qMax(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000);
    QTextStream out(stdout);

    QTemporaryDir folder;
    // "--keep": the lists and files stay, to be looked at.
    folder.setAutoRemove(!QCoreApplication::arguments().contains(QStringLiteral("--keep")));
    const QString listPath = folder.filePath(QStringLiteral("jobs.txt"));
    const QString savedPath = folder.filePath(QStringLiteral("saved.txt"));
    const bool withRecords = QCoreApplication::arguments().contains(QStringLiteral("--records"));
    const QVector<Template> templates = withRecords ? jobsOfTheProgram(out, folder.path()) : QVector<Template>();
    if (withRecords && templates.isEmpty())
        return 1;
    // As Config sets it: the job folders lie in the temporary path.
    if (withRecords)
        JobFolders::setConfiguredTempPath(folder.filePath(QStringLiteral("temp")));
    const bool unsealed = withRecords && QCoreApplication::arguments().contains(QStringLiteral("--unsealed"));
    const QString programKey = folder.filePath(QStringLiteral("program/config/Vidrax/jobFiles.key"));
    const QString otherKey = folder.filePath(QStringLiteral("elsewhere/jobFiles.key"));
    QDir().mkpath(QFileInfo(otherKey).path());
    // A restored list removes what its interrupted jobs wrote: each round
    // has its list and files made anew, as the program left them.
    const auto makeList = [&] {
        for (const QString &made : {QStringLiteral("temp"), QStringLiteral("output"), QStringLiteral("inputs")})
            QDir(folder.filePath(made)).removeRecursively();
        // Sealed with the program's key; restored under another one where
        // the list is to prove nothing.
        QString problem;
        if (unsealed)
            JobFileRecord::readProofKeyFile(programKey, &problem);
        QByteArray list = withRecords ? replicatedList(templates, jobs, folder.path()) : jobList(jobs);
        Bench::writeFile(listPath, list);
        if (unsealed)
            JobFileRecord::useProofKeyFile(otherKey);
        // What making it left on the heap goes back, so every round starts
        // from the same memory.
        const int size = list.size();
        list = QByteArray();
        malloc_trim(0);
        // What making it wrote (a list of a hundred megabytes, thousands of
        // job files) is on disk before the round: a restart finds it there,
        // not being written back while it loads.
        ::sync();
        return size;
    };
    out << "a list of " << jobs << " jobs" << (withRecords ? " with their records" : "")
        << (unsealed ? ", sealed with another key" : "") << ", " << makeList() / 1024
        << " KiB\n";
    const QHash<QString, QString> tools{{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")},
                                        {QStringLiteral("x264"), QStringLiteral("/usr/bin/x264")},
                                        {QStringLiteral("mkvmerge"), QStringLiteral("/usr/bin/mkvmerge")},
                                        {QStringLiteral("mkvextract"), QStringLiteral("/usr/bin/mkvextract")}};

    out << "resident before the rounds: " << memoryMiB(QByteArrayLiteral("VmRSS:")) << " MiB\n";
    out.flush();
    QVector<qint64> loads, loadCpus, saves, blocks, saveBlocks, memories;
    for (int number = 1; number <= rounds; ++number) {
        if (withRecords && number > 1)
            makeList();
        // What the last round logged is no part of this one.
        logView.clear();
        malloc_trim(0);
        const qint64 residentAtStart = memoryMiB(QByteArrayLiteral("VmRSS:"));
        resetPeakMemory();
        const Round round = runRound(listPath, savedPath, tools, withRecords);
        out << QStringLiteral("round %1: load %2 ms (GUI thread CPU %8 ms, process %12 ms), %3 rows shown, save %4 ms, GUI thread "
                              "blocked at most %5 ms while loading and showing, %6 ms while saving, peak memory %7 MiB "
                              "(%9 MiB at its start; %10 MiB at most until the list was in, %11 MiB held then)\n")
                   .arg(number)
                   .arg(round.loadMs)
                   .arg(round.rows)
                   .arg(round.saveMs)
                   .arg(round.longestLoadBlockMs)
                   .arg(round.longestSaveBlockMs)
                   .arg(memoryMiB())
                   .arg(round.loadCpuMs)
                   .arg(residentAtStart)
                   .arg(round.loadedPeakMiB)
                   .arg(round.loadedResidentMiB)
                   .arg(round.loadProcessCpuMs);
        out.flush();
        if (round.rows != jobs || round.loadMs < 0 || round.saveMs < 0)
            return 1;
        loads << round.loadMs;
        loadCpus << round.loadCpuMs;
        memories << memoryMiB();
        saves << round.saveMs;
        blocks << round.longestLoadBlockMs;
        saveBlocks << round.longestSaveBlockMs;
    }
    out << QStringLiteral("median of %1: load %2 ms (GUI thread CPU %6 ms), save %3 ms, GUI thread blocked at most "
                          "%4 ms while loading and showing, %5 ms while saving, peak memory %7 MiB (%8)\n")
               .arg(rounds)
               .arg(Bench::median(loads))
               .arg(Bench::median(saves))
               .arg(Bench::median(blocks))
               .arg(Bench::median(saveBlocks))
               .arg(Bench::median(loadCpus))
               .arg(Bench::median(memories))
               .arg(withRecords ? QStringLiteral("goals for 10,000 jobs: load <= 3000 ms, blocked <= 50 ms, memory <= 150 MiB")
                                : QStringLiteral("goals for 100,000 jobs: load < 3000 ms, save < 1000 ms, blocked <= 50 ms, "
                                                 "memory < 300 MiB"));
    out.flush();
    if (QCoreApplication::arguments().contains(QStringLiteral("--no-reader"))) {
        Platform::setCredentialStore(nullptr);
        return 0;
    }

    const QSet<QString> known = JobListText::knownToolNames(tools);
    // A list of a tenth of the jobs, made as the whole one is: the first
    // tenth of the whole list's text would hold none of the file records
    // and analysed inputs that close it, which cost more per byte to read.
    const QString tenthPath = folder.filePath(QStringLiteral("tenth.txt"));
    Bench::writeFile(tenthPath, withRecords ? replicatedList(templates, qMax(1, jobs / 10), folder.path())
                                            : jobList(qMax(1, jobs / 10)));
    ::sync();
    compareReading(out, QStringLiteral("job lists"), tenthPath, listPath, known, rounds);
    // One line of damage amid two records: passed over without being kept.
    QFile listFile(listPath);
    listFile.open(QIODevice::ReadOnly);
    const QByteArray separator = JobListText::separator().toUtf8();
    QByteArray head = listFile.read(JobListFile::partSize);
    while (!head.contains(separator) && !listFile.atEnd())
        head += listFile.read(JobListFile::partSize);
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray before = head.mid(mark.size(), head.indexOf(separator) + separator.size() - mark.size());
    const auto damaged = [&](int megabytes) {
        const QString path = folder.filePath(QStringLiteral("damaged-%1.txt").arg(megabytes));
        Bench::writeFile(path, mark + before + "J0_01_video :*: " + QByteArray(megabytes * 1024 * 1024, '0') + separator
                                   + before.left(before.size() - separator.size()));
        // On disk before it is read: its reading is not to wait for its
        // writing back.
        ::sync();
        return path;
    };
    compareReading(out, QStringLiteral("one long record"), damaged(8), damaged(80), known, rounds);
    Platform::setCredentialStore(nullptr);
    return 0;
}
