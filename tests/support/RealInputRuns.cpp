#include "support/RealInputRuns.h"

#include "support/ConversionRun.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/SyncMarkers.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <functional>

namespace RealInputRuns {

const QString x264OnePass = QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)");

namespace {

// What the encoders of a run are set to beyond its row's settings, through
// the program's own settings, where the rows are not about the encoder's
// work: vpxenc's threads wait for each other by spinning, so on a busy
// machine two threads burn ten times the processor time of one, and it
// works faster at a lower rate, still well above what the checks tell
// apart; x265 leaves out its slowest searches (the program then asks for a
// faster preset).
QStringList quickEncoders(const QStringList &settings)
{
    QStringList quick;
    if (settings.contains(QStringLiteral("MainTabModel/videoHandling=VP8/9")))
        quick << QStringLiteral("VP8Model/threads=1") << QStringLiteral("VP8Model/cpuUsed=5")
              << QStringLiteral("VP8Model/bitrate=300");
    if (settings.contains(QStringLiteral("MainTabModel/videoHandling=x265")))
        quick << QStringLiteral("x265Model/rectMoPart=false") << QStringLiteral("x265Model/asynMoPart=false")
              << QStringLiteral("x265Model/earlySkip=true");
    return quick;
}

void startRun(Run &run)
{
    run.dir = std::make_shared<QTemporaryDir>();
    const QString output = run.dir->filePath(QStringLiteral("out"));
    const QString temp = run.dir->filePath(QStringLiteral("temp"));
    const QString config = run.dir->filePath(QStringLiteral("config"));
    QDir().mkpath(output);
    QDir().mkpath(temp);
    // As scripts/run.sh writes them.
    QStringList settings{QStringLiteral("GlobalDataModel/defaultContainer=") + run.container};
    if (run.subtitlesPassedThrough)
        settings << QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true");
    settings << QStringLiteral("MainTabModel/audioHandling=auto add (all)");
    settings << run.settings << quickEncoders(run.settings) << ConversionRun::runSettings(output, temp);
    if (!ConversionRun::writeDefaults(config + QStringLiteral("/Vidrax"), settings))
        return;
    // A stand-in is found only by a run that looks for its tools.
    if (run.fakeTool.isEmpty())
        KnownTools::copyInto(config);
    run.process = std::make_unique<QProcess>();
    ProgramRun::prepare(*run.process, config, run.dir->path());
    if (!run.fakeTool.isEmpty()) {
        const QString tools = run.dir->filePath(QStringLiteral("tools"));
        QDir().mkpath(tools);
        run.fake = std::make_unique<FakeTool>(run.fakeTool, run.fakeScenario, tools);
        if (!run.fake->isValid())
            return;
        QProcessEnvironment environment = run.process->processEnvironment();
        environment.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        run.process->setProcessEnvironment(environment);
    }
    QStringList inputs{run.input};
    for (Run *sharer : run.sharers) {
        sharer->dir = run.dir;
        inputs << sharer->input;
    }
    run.process->start(ProgramRun::programPath(),
                       QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")} + inputs);
    run.process->waitForStarted(TestTimeouts::ms(10000));
}

// Whether run may join the start of first: the same program settings, files
// of different names (the outputs are named after them).
bool canShare(const Run &first, const Run &run)
{
    const auto baseName = [](const Run &each) { return QFileInfo(each.input).completeBaseName(); };
    if (first.container != run.container || first.settings != run.settings
        || first.subtitlesPassedThrough != run.subtitlesPassedThrough || first.ownConsole || run.ownConsole
        || !first.fakeTool.isEmpty()
        || !run.fakeTool.isEmpty() || !QFileInfo(first.input).isFile() || !QFileInfo(run.input).isFile()
        || baseName(first) == baseName(run))
        return false;
    // A start converts its inputs one after the other: a few to a start
    // keep the starts of a table short enough to run side by side.
    if (first.sharers.size() >= 3)
        return false;
    for (const Run *sharer : first.sharers) {
        if (baseName(*sharer) == baseName(run))
            return false;
    }
    return true;
}

// Takes the outcome of a run whose program ended by itself (inTime) or is
// ended here, for the run and the runs its start converts. Called from the
// process's own finished signal: the process stays until the table's runs
// have all ended.
void finishRun(Run &run, bool inTime, QObject *context)
{
    QProcess *process = run.process.get();
    if (!process)
        return;
    QObject::disconnect(process, nullptr, context, nullptr);
    run.ended = inTime && process->state() == QProcess::NotRunning && process->exitStatus() == QProcess::NormalExit;
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(TestTimeouts::ms(10000));
    }
    run.exitCode = run.ended ? process->exitCode() : -1;
    run.console = process->readAll();
    for (Run *sharer : run.sharers) {
        sharer->ended = run.ended;
        sharer->exitCode = run.exitCode;
        sharer->console = run.console;
    }
}

} // namespace

bool runTool(const QString &tool, const QStringList &arguments, const QProcessEnvironment &environment,
             const QString &standardInput, const QString &standardOutput)
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (standardOutput.isEmpty())
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardOutputFile(standardOutput);
    process.setStandardInputFile(standardInput.isEmpty() ? QProcess::nullDevice() : standardInput);
    const QString program = QStandardPaths::findExecutable(tool);
    process.start(program.isEmpty() ? tool : program, arguments);
    if (!process.waitForStarted(TestTimeouts::ms(10000)) || !process.waitForFinished(TestTimeouts::ms(120000))) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not end", qPrintable(tool));
        return false;
    }
    // mkvmerge ends with 1 after warnings.
    const bool ok = process.exitStatus() == QProcess::NormalExit
                    && (process.exitCode() == 0 || (tool == QLatin1String("mkvmerge") && process.exitCode() == 1));
    if (!ok) {
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        qWarning("%s failed: %s", qPrintable(tool), said.right(600).constData());
    }
    return ok;
}

QStringList lavfi(const QString &source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

QString beep(int sampleRate, double seconds)
{
    return QStringLiteral("sine=frequency=1000:sample_rate=%1:duration=%2,volume=volume=0:enable='lt(t,0.5)'")
        .arg(sampleRate)
        .arg(seconds);
}

QStringList markedResultDifferences(const InputComparison::MediaFacts &expected,
                                    const InputComparison::MediaFacts &result)
{
    InputComparison::Tolerances tolerances;
    // The picture is held against the input's between two markers alone.
    const double picturesDiffer = tolerances.picture;
    tolerances.picture = 256;
    const double between = 2;
    // One decoding pass over each file serves the picture, the checks and
    // the markers.
    InputComparison::Detail::decodeOnce(expected, {between}, false, true);
    InputComparison::Detail::decodeOnce(result, {between});
    QStringList differences = InputComparison::differences(expected, result, -1, tolerances);
    const double difference = InputComparison::pictureDifference(InputComparison::pictureAt(expected.path, between),
                                                                 InputComparison::pictureAt(result.path, between));
    if (difference > picturesDiffer)
        differences << QStringLiteral("the picture at %1 s differs from the input's by %2").arg(between).arg(difference);
    if (!differences.isEmpty())
        return differences;
    const int tracks = result.ofType(QStringLiteral("audio")).size();
    for (int track = 0; track < tracks; ++track) {
        const QStringList drift = SyncMarkers::differences(expected.path, track, result.path, track);
        if (!drift.isEmpty())
            differences << QStringLiteral("audio %1: ").arg(track) + drift.join(QStringLiteral("; "));
    }
    return differences;
}

QString Table::makeInputs(const QStringList &names, const std::function<QString(const QString &)> &make)
{
    if (!inputs.isValid())
        return QStringLiteral("no folder for the inputs");
    for (const QString &name : names) {
        if (given.contains(name))
            continue;
        const QString made = make(name);
        if (made.isEmpty())
            return QStringLiteral("could not make ") + name;
        given.insert(name, made);
        if (!references.contains(name))
            references.insert(name, made);
    }
    return QString();
}

QString Run::output() const
{
    if (!dir)
        return QString();
    const QString own = QFileInfo(input).completeBaseName() + QLatin1Char('.') + container;
    const QStringList found = QDir(dir->filePath(QStringLiteral("out")))
                                  .entryList({sharedStart ? own : QStringLiteral("*.") + container}, QDir::Files);
    return found.size() == 1 ? dir->filePath(QStringLiteral("out/") + found.first()) : QString();
}

bool jobFinished(const QByteArray &console, const QString &fileName)
{
    static const QRegularExpression started(QStringLiteral("Job (\\S+) started: (.+)$"),
                                            QRegularExpression::MultilineOption);
    for (auto match = started.globalMatch(QString::fromUtf8(console)); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        if (!fileName.isEmpty() && QFileInfo(line.captured(2).trimmed()).fileName() == fileName)
            return console.contains(QStringLiteral("Job %1 finished!").arg(line.captured(1)).toUtf8());
    }
    return false;
}

bool Run::jobFinished() const
{
    return sharedStart ? RealInputRuns::jobFinished(console, QFileInfo(output()).fileName())
                       : console.contains(" finished!");
}

int Run::saidOf(const QByteArray &text) const
{
    if (!sharedStart)
        return ProgramRun::countOutsideRunSummary(console, text);
    const QByteArray named = QDir::toNativeSeparators(input).toUtf8();
    int count = 0;
    for (const QByteArray &line : console.split('\n')) {
        if (line.contains(named))
            count += ProgramRun::countOutsideRunSummary(line, text);
    }
    return count;
}

Run &Table::addRun(const char *name, const char *input, const char *container, const char *settings)
{
    auto run = std::make_unique<Run>();
    run->name = QLatin1String(name);
    run->input = given.value(QLatin1String(input));
    run->reference = references.value(QLatin1String(input));
    run->container = QLatin1String(container);
    run->settings = QString::fromLatin1(settings).split(QStringLiteral("; "), Qt::SkipEmptyParts) + this->settings;
    runs.push_back(std::move(run));
    return *runs.back();
}

void Table::runAll()
{
    // A few programs at a time; each waits for its own tools most of the time.
    const int parallel = qBound(2, QThread::idealThreadCount() / 2, 4);
    std::vector<Run *> starts;
    for (const std::unique_ptr<Run> &run : runs) {
        Run *first = nullptr;
        for (Run *start : starts) {
            if (shareStarts && !first && canShare(*start, *run))
                first = start;
        }
        if (!first) {
            starts.push_back(run.get());
            continue;
        }
        first->sharers.push_back(run.get());
        first->sharedStart = run->sharedStart = true;
    }
    // The next start begins as soon as any run ends, not only the oldest:
    // a short job behind a long one would leave a core idle.
    QEventLoop loop;
    QObject context;
    size_t next = 0;
    int running = 0;
    std::function<void()> startMore = [&]() {
        while (next < starts.size() && running < parallel) {
            Run *run = starts.at(next++);
            startRun(*run);
            if (!run->process || run->process->state() == QProcess::NotRunning) {
                finishRun(*run, false, &context);
                continue;
            }
            ++running;
            // A shared start converts its inputs one after the other.
            auto *limit = new QTimer(&context);
            limit->setSingleShot(true);
            auto end = [&, run, limit](bool inTime) {
                limit->deleteLater();
                QObject::disconnect(limit, nullptr, &context, nullptr);
                finishRun(*run, inTime, &context);
                --running;
                startMore();
                if (running == 0 && next >= starts.size())
                    loop.quit();
            };
            QObject::connect(run->process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &context,
                             [end]() { end(true); });
            QObject::connect(limit, &QTimer::timeout, &context, [end]() { end(false); });
            limit->start(TestTimeouts::ms(180000 + 60000 * int(run->sharers.size())));
        }
    };
    startMore();
    if (running > 0)
        loop.exec();
    for (Run *start : starts)
        start->process.reset();
}

} // namespace RealInputRuns
