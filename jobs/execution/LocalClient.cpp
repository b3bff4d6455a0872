/*
 * Files each accepted list of job records as one JobHandler under its parent id and steers it by
 * that id. addJob checks slots, records and duplicates before it makes and wires a handler;
 * startJob asks that the machine stay awake and starts it; the other calls look it up in the same
 * table, m_handlers. The handlers' signals are passed on as the client's own, and a reported end
 * leads through jobFinished to removeJobHandler, which frees the slot. The id and slot count live
 * in an INI file, which the constructor reads for a client that is not local.
 */
#include "jobs/execution/LocalClient.h"

#include "core/messaging/MessageText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobHandler.h"
#include "platform/Paths.h"
#include "platform/Power.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>

namespace {

QString productFolder() { return QStringLiteral("vidrax"); }
QString settingsFileName() { return QStringLiteral("ClientSettings.ini"); }

} // namespace

// Takes the parent of the folder the platform layer names, since QFileInfo::path() drops the last
// component: "/home/u/.config/app" gives "/home/u/.config".
QString clientSettingsFolder()
{
    return QFileInfo(Platform::userSettingsFolder()).path();
}

Client::Client(QObject *parent, const QString &settingsFolder, int parallelCount, bool local,
               const QString &defaultColor, bool noOverwriting)
    : QObject(parent)
    , m_parallelCount(parallelCount)
    , m_settingsFolder(settingsFolder)
    , m_local(local)
    , m_defaultColor(defaultColor)
    , m_noOverwriting(noOverwriting)
    , m_stallLimitMs(JobHandler::defaultStallLimitMs)
{
    // A local client keeps the slot count passed in and the id its member starts with. For the
    // other kind loadSettings() may replace both.
    if (!m_local) {
        sendMessage(ERROR, tr("NetworkEncode NYI"));
        loadSettings();
    }
    setObjectName(QStringLiteral("Client"));
}

Client::~Client()
{
    // The handlers are our children and end their processes with them.
    if (!m_handlers.isEmpty())
        Platform::powerControl()->releaseSleep();
}

QString Client::settingsFilePath(bool forWriting) const
{
    const QString folder = clientSettingsFolder();
    // Without a folder the bare file name is used, so it is resolved against the working
    // directory.
    if (folder.isEmpty())
        return settingsFileName();
    QString path = folder;
    if (!forWriting || !folder.endsWith(productFolder()))
        path += QLatin1Char('/') + productFolder();
    return QDir::toNativeSeparators(path + QLatin1Char('/') + settingsFileName());
}

void Client::loadSettings()
{
    const QString path = settingsFilePath(false);
    // No file yet: an id is derived from this machine's addresses and saved with the slot count
    // the constructor was given, which stays in use.
    if (!QFileInfo::exists(path)) {
        determineId();
        saveSettings();
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    m_id = settings.value(QStringLiteral("id")).toString();
    bool isNumber = false;
    // A count that is missing or no number becomes 0, and with no slots addJob refuses every job
    // until setParallelCount sets a higher one.
    m_parallelCount = settings.value(QStringLiteral("parallelCount")).toInt(&isNumber);
    if (!isNumber)
        m_parallelCount = 0;
}

void Client::saveSettings()
{
    const QString path = settingsFilePath(true);
    QDir().mkpath(QFileInfo(path).path());
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("id"), m_id);
    settings.setValue(QStringLiteral("parallelCount"), m_parallelCount);
    // QSettings writes lazily. Forcing the write here lets status() tell whether it succeeded;
    // without it a failure would go unreported.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        sendMessage(ERROR, MessageText(tr("Couldn't save %1")).arg(path));
}

void Client::determineId()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    // The first address listed serves as the id, without its colons: "fe80::1" becomes "fe801",
    // while an IPv4 address keeps its dots. A machine with no address falls to the fixed name
    // below.
    m_id = addresses.isEmpty() ? QString() : addresses.first().toString().remove(QLatin1Char(':'));
    if (m_id.isEmpty())
        m_id = QStringLiteral("LocalClient");
}

// Slots are counted by the handlers' states, not by how many are filed. With a count of 2, one
// STARTED and one PAUSED handler leave 0 free; a third handler in another state takes none. A
// paused job therefore keeps its slot.
int Client::freeJobCount() const
{
    sendMessage(JOBS, QStringLiteral("Checking free job count for"), m_id);
    sendMessage(JOBS, QStringLiteral(" parallelJobCount of client"), m_parallelCount);
    int occupied = 0;
    for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
        const JobState state = it.value()->state();
        if (state == STARTED || state == PAUSED) {
            sendMessage(JOBS, MessageText(QStringLiteral(" %1 in state %2 occupies one slot"))
                                  .arg(it.key(), QString::number(int(state))));
            ++occupied;
        }
    }
    sendMessage(JOBS, QStringLiteral(" -> occupiedJobSpaces"), occupied);
    const int free = m_parallelCount - occupied;
    sendMessage(JOBS, QStringLiteral("-> free job count of client (") + m_id + QLatin1Char(')'), free);
    // Lowering the count below what already runs gives a negative number (1 - 3 = -2), which
    // callers see as 0.
    return qMax(free, 0);
}

// Each refusal is told through error() and leaves the table as it was. The checks run before the
// handler is made, so a refused job has nothing to clean up.
void Client::addJob(const QList<Job> &newJob)
{
    if (freeJobCount() <= 0) {
        emit error(tr("Client %1 got no free slots!").arg(m_id));
        return;
    }
    QString parentId;
    if (!newJob.isEmpty()) {
        // A parent job runs whole or not at all: one unreadable record would
        // drop a step (its muxing, its clean-up) and still end as finished.
        const QString refusal = parentJobRefusal(newJob);
        if (!refusal.isEmpty()) {
            emit error(tr("Client %1 refused a job: %2").arg(m_id, refusal));
            return;
        }
        parentId = Job::parentIdOf(newJob.first().id());
        // A second handler for one parent job would run its records twice
        // and leave the first one's processes untracked.
        if (m_handlers.contains(parentId)) {
            emit error(tr("Client %1 already holds the job %2!").arg(m_id, parentId));
            return;
        }
    }

    auto *handler = new JobHandler(this, m_defaultColor, m_noOverwriting);
    // A new handler must be given the values last set, because setTsMuxeRVersion and setStallLimit
    // reach only the handlers filed when they are called.
    handler->setTsMuxeRVersion(m_tsMuxeRVersion);
    handler->setStallLimit(m_stallLimitMs, m_stopStalledTools);
    // The signals are connected before setJob(), which may already report through them, as it does
    // for an empty list.
    checkedConnect(handler, SIGNAL(error(QString)), this, SLOT(passthroughError(QString)), Qt::AutoConnection);
    checkedConnect(handler, SIGNAL(update(QString, QString, JobState)), this,
                   SLOT(passthroughUpdate(QString, QString, JobState)), Qt::AutoConnection);
    checkedConnect(handler, SIGNAL(feedback(QString, QString, QString)), this,
                   SLOT(passthroughFeedback(QString, QString, QString)), Qt::AutoConnection);
    checkedConnect(handler, SIGNAL(finished(QString)), this, SLOT(jobFinished(QString)), Qt::AutoConnection);
    handler->setJob(newJob);
    if (newJob.isEmpty()) {
        // It has reported the empty list; there is nothing to file.
        handler->deleteLater();
        return;
    }
    m_handlers.insert(parentId, handler);
}

void Client::startJob(const QString &parentID)
{
    sendMessage(JOBS, QStringLiteral("startJob"), parentID);
    JobHandler *handler = m_handlers.value(parentID);
    if (!handler) {
        reportUnknownParent(parentID);
        return;
    }
    // Failing to keep the machine awake does not hold the job back: the problem is logged and the
    // handler started all the same.
    if (!Platform::powerControl()->inhibitSleep(tr("Running jobs"))) {
        const QString problem = Platform::powerControl()->lastError();
        // Where there is no system bus (a container, a server) nothing is
        // amiss: it goes to the debug file only.
        if (problem != m_keepAwakeProblem)
            sendMessage(Platform::powerControl()->serviceMissing() ? INTERNALS : LOG | CONSOLE,
                        MessageText(tr("Couldn't keep the system awake: %1")).arg(problem));
        // Remembered so that the same problem is told once in a row. A success clears it, and a
        // later failure is told again.
        m_keepAwakeProblem = problem;
    } else {
        m_keepAwakeProblem.clear();
    }
    handler->start();
}

void Client::stopJob(const QString &parentID)
{
    JobHandler *handler = m_handlers.value(parentID);
    if (!handler) {
        reportUnknownParent(parentID);
        return;
    }
    handler->stop();
}

void Client::abortJob(const QString &parentID)
{
    sendMessage(JOBS, QStringLiteral("Client abortJob, jobID"), parentID);
    JobHandler *handler = m_handlers.value(parentID);
    if (!handler) {
        reportUnknownParent(parentID);
        return;
    }
    handler->abort(parentID);
}

void Client::reportUnknownParent(const QString &parentId)
{
    emit error(tr("Client %1 got no parent job with id %2").arg(m_id, parentId));
}

// An unknown parent id is passed over silently here and in changeJobPriority, unlike in startJob,
// stopJob and abortJob, which report it.
void Client::pause(bool pause, const QString &parentId)
{
    JobHandler *handler = m_handlers.value(parentId);
    if (!handler)
        return;
    sendMessage(JOBS, QStringLiteral("Client -> ") + (pause ? QStringLiteral("pause") : QStringLiteral("resume"))
                          + QLatin1Char(' ') + parentId);
    handler->pause(pause);
}

void Client::changeJobPriority(const QString &parentId, int level)
{
    JobHandler *handler = m_handlers.value(parentId);
    if (!handler)
        return;
    // The name serves the log only: a level other than -19 and 19 is called normal there but
    // reaches the handler unchanged.
    const QString name = level == -19 ? tr("idle") : level == 19 ? tr("above normal") : tr("normal");
    sendMessage(LOG, tr("Changing process priority for job to"), name);
    handler->setPriority(level);
}

void Client::setParallelCount(int count)
{
    m_parallelCount = count;
    saveSettings();
    sendMessage(JOBS, QStringLiteral(" client ") + m_id + QStringLiteral(" changed parallel count to"), count);
}

void Client::setPostpone(bool postpone)
{
    for (JobHandler *handler : qAsConst(m_handlers)) {
        sendMessage(JOBS, QStringLiteral("JobHandler set postpone"), postpone);
        handler->setPostpone(postpone);
    }
}

void Client::setTsMuxeRVersion(const QString &version)
{
    m_tsMuxeRVersion = version;
    for (JobHandler *handler : qAsConst(m_handlers))
        handler->setTsMuxeRVersion(version);
}

void Client::setStallLimit(int milliseconds, bool stopStalled)
{
    m_stallLimitMs = milliseconds;
    m_stopStalledTools = stopStalled;
    for (JobHandler *handler : qAsConst(m_handlers))
        handler->setStallLimit(milliseconds, stopStalled);
}

void Client::passthroughError(const QString &errorMessage)
{
    emit error(errorMessage);
}

void Client::passthroughUpdate(const QString &id, const QString &progress, JobState status)
{
    emit update(id, progress, status);
}

void Client::passthroughFeedback(const QString &id, const QString &type, const QString &feedback)
{
    // The parameter hides the signal of the same name, hence the explicit this.
    emit this->feedback(id, type, feedback);
}

void Client::jobFinished(const QString &jobID)
{
    if (jobID == QLatin1String("UNINITIALIZED"))
        return;
    QString parentId = Job::parentIdOf(jobID);
    // A handler that ends before its first sub-job ran (nothing left to do)
    // reports no id; it is still the one filed for its parent job, and
    // dropping it frees its slot and the keep-awake request.
    auto *handler = qobject_cast<JobHandler *>(sender());
    if (handler && !m_handlers.contains(parentId)) {
        const QString filedAs = m_handlers.key(handler);
        if (!filedAs.isEmpty())
            parentId = filedAs;
    }
    // The handler is dropped before finished() is emitted, so a directly connected listener that
    // adds the next job from there already finds the slot free. freeJobs follows only where a
    // handler was really removed.
    const bool removed = removeJobHandler(parentId);
    emit finished(parentId);
    if (removed)
        emit freeJobs(m_id, freeJobCount());
}

bool Client::removeJobHandler(const QString &parentId)
{
    sendMessage(JOBS, QStringLiteral("Client, reset for parentID"), parentId);
    // Taken out of the table first: the counts below no longer include it, and a second call for
    // the same parent finds nothing and returns false.
    JobHandler *handler = m_handlers.take(parentId);
    if (!handler) {
        sendMessage(JOBS, QStringLiteral(" -> free count"), freeJobCount());
        sendMessage(JOBS, QStringLiteral("-> nothing to do, no job handler for"), parentId);
        return false;
    }
    // It may still be inside the signal that reported its end.
    handler->deleteLater();
    if (m_handlers.isEmpty())
        Platform::powerControl()->releaseSleep();
    sendMessage(JOBS, QStringLiteral("-> free count"), freeJobCount());
    return true;
}
