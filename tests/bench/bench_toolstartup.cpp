// Times the tool check of a start-up on this machine: a full detection (no
// toolInfos.xml: presence check, every version and capability probe, cache
// written) against a start that reads the cache (no probe at all). Each round
// uses a fresh settings folder; the figures are wall-clock milliseconds until
// the check reports that it has finished, measured on the event loop the
// program itself runs.
//
//   bench_toolstartup [rounds]      (default 5)

#include "app/tools/Checktools.h"
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolCheckSequence.h"
#include "app/tools/ToolManager.h"
#include "core/models/GlobalDataModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

const QString programVersion = QStringLiteral("2014.02.25.2");

struct Result
{
    qint64 milliseconds = -1;
    int probes = 0;
    bool usedCache = false;
    int toolsWithVersion = 0;
};

Result runToolCheck(const QString &settingsFolder)
{
    GlobalDataModel global;
    ToolAdditions additions;
    QHash<QString, QString> versions;
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(&global);
    Checktools checktools(nullptr, &global, {}, false);
    ToolCheckSequence sequence(&manager, &checktools, &global);

    Result result;
    QObject::connect(&manager, &ToolManager::probeStarted, [&result]() { ++result.probes; });
    QEventLoop loop;
    QObject::connect(&sequence, &ToolCheckSequence::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);

    QElapsedTimer timer;
    timer.start();
    sequence.start(settingsFolder, programVersion, {});
    if (sequence.isRunning())
        loop.exec();
    result.milliseconds = sequence.isRunning() ? -1 : timer.elapsed();
    result.usedCache = sequence.usedCache();
    for (const QString &version : qAsConst(versions))
        result.toolsWithVersion += (!version.isEmpty() && version != QLatin1String("0")) ? 1 : 0;
    return result;
}

qint64 median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Platform::MemoryCredentialStore credentials;
    Platform::setCredentialStore(&credentials);
    const int rounds = qMax(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);

    QTextStream out(stdout);
    QVector<qint64> full, cached;
    Result lastFull, lastCached;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir settings;
        lastFull = runToolCheck(settings.path());
        lastCached = runToolCheck(settings.path());
        full << lastFull.milliseconds;
        cached << lastCached.milliseconds;
        out << QStringLiteral("round %1: full detection %2 ms (%3 probes, %4 versions), from cache %5 ms "
                              "(%6 probes, cache used: %7)\n")
                   .arg(round + 1)
                   .arg(lastFull.milliseconds)
                   .arg(lastFull.probes)
                   .arg(lastFull.toolsWithVersion)
                   .arg(lastCached.milliseconds)
                   .arg(lastCached.probes)
                   .arg(lastCached.usedCache ? QStringLiteral("yes") : QStringLiteral("no"));
        out.flush();
    }
    out << QStringLiteral("median of %1: full detection %2 ms, from cache %3 ms\n")
               .arg(rounds)
               .arg(median(full))
               .arg(median(cached));
    Platform::setCredentialStore(nullptr);
    return 0;
}
