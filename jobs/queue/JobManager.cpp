#include "jobs/queue/JobManager.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "jobs/execution/LocalClient.h"
#include "jobs/queue/JobListText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopedValueRollback>
#include <QTextCodec>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

// The separator of the id lists in the traces.
QString idListSeparator()
{
    return QStringLiteral(", MYSTRING(");
}

// The arguments of every command of a call, split as the handler splits the
// chain; false when the call does not split.
bool callArguments(const QString &call, QList<QStringList> *commands)
{
    for (const QString &command : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        QString error;
        const QStringList arguments = CommandText::splitArguments(command, &error);
        if (!error.isEmpty())
            return false;
        commands->append(arguments);
    }
    return true;
}

// The call with every "from" replaced by "to", when that changes nothing but
// those names: each argument of the new call must be the old argument with
// the replacement made. A name that would close a quote, split an argument
// or add a command leaves the call as it was (false).
bool replaceInCall(QString &call, const QString &from, const QString &to)
{
    if (from.isEmpty() || !call.contains(from))
        return true;
    QString changed = call;
    changed.replace(from, to);
    QList<QStringList> before;
    QList<QStringList> after;
    if (!callArguments(call, &before) || !callArguments(changed, &after) || before.size() != after.size())
        return false;
    for (int i = 0; i < before.size(); ++i) {
        QStringList expected = before.at(i);
        for (QString &argument : expected)
            argument.replace(from, to);
        if (expected != after.at(i))
            return false;
    }
    call = changed;
    return true;
}

} // namespace

// A job list on its way into the queue: read from its file in parts and
// checked as a whole first (all or nothing), then filed job by job.
struct JobManager::ListLoad
{
    explicit ListLoad(const QSet<QString> &knownTools)
        : reader(knownTools)
    {
    }

    QString path;
    QFile file;
    std::unique_ptr<QTextDecoder> decoder;
    JobListText::Reader reader;
    bool wantsText = true;
    bool read = false;
    bool grouped = false;
    // The records grouped by parent, the parents in file order.
    QList<QList<Job>> jobs;
    int nextJob = 0;
};

namespace {

// What a step may do: reading a record costs one, filing and showing one
// three, taking in a part of the file 300.
constexpr int readCost = 1;
constexpr int fileCost = 3;
constexpr int partCost = 300;
constexpr qint64 partSize = 128 * 1024;
// About five to ten milliseconds of work in a release build here.
constexpr int stepBudget = 1500;
// From the event loop small steps go together as long as the window can
// wait: what showing a job costs depends on where its rows and log lines go.
constexpr int continuedStepBudget = 300;
constexpr qint64 continuedStepMs = 15;

} // namespace

JobManager::JobManager(QObject *parent, const QString &settingsFolder, int parallelCount, bool local,
                       const QString &defaultColor, bool noOverwriting)
    : QObject(parent)
{
    setObjectName(QStringLiteral("JobManager"));
    qRegisterMetaType<JobState>("JobState");
    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, &JobManager::continueLoad);
    addLocalClient(settingsFolder, parallelCount, local, defaultColor, noOverwriting);
}

JobManager::~JobManager()
{
    // The aborts below report back through our signals; nobody may start
    // or show jobs of a manager that is going away.
    blockSignals(true);
    abortJobs(m_parentClients.keys());
    const QMap<QString, Job *> jobs = m_jobs;
    m_jobs.clear();
    qDeleteAll(jobs);
}

// ------------------------------------------------------------- wiring

void JobManager::connectToTab(QObject *tab)
{
    if (!tab) {
        sendMessage(ERROR, QStringLiteral("JobManager::connectToTab with tab NULL!"));
        return;
    }
    checkedConnect(this, SIGNAL(updateJob(Job*)), tab, SLOT(updateJob(Job*)));
    checkedConnect(this, SIGNAL(removeJobs(QString)), tab, SLOT(remove(QString)));
    checkedConnect(this, SIGNAL(getParallelLocalJobCount()), tab, SLOT(getParallelLocalJobCount()));
    checkedConnect(this, SIGNAL(startJobs()), tab, SLOT(startJobs()));
    checkedConnect(this, SIGNAL(jobFinished(QString, QString)), tab, SLOT(jobFinished(QString, QString)));
    checkedConnect(this, SIGNAL(startingClientFor(QString)), tab, SLOT(startingClientFor(QString)));
    checkedConnect(this, SIGNAL(startEndFor(QString, QString, QString)), tab,
                   SLOT(startEndFor(QString, QString, QString)));
    checkedConnect(tab, SIGNAL(start(QStringList)), this, SLOT(startJobs(QStringList)));
    checkedConnect(tab, SIGNAL(stop(QStringList)), this, SLOT(stopJobs(QStringList)));
    checkedConnect(tab, SIGNAL(postpone(QStringList)), this, SLOT(postponeJobs(QStringList)));
    checkedConnect(tab, SIGNAL(abort(QStringList)), this, SLOT(abortJobs(QStringList)));
    checkedConnect(tab, SIGNAL(removeJobs(QStringList)), this, SLOT(removeJobs(QStringList)));
    checkedConnect(tab, SIGNAL(resetJobs(QStringList, bool)), this, SLOT(resetJobs(QStringList, bool)));
    checkedConnect(tab, SIGNAL(parallelLocalJobs(int)), this, SLOT(parallelLocalJobs(int)));
    checkedConnect(tab, SIGNAL(updateAllJobs()), this, SLOT(updateAllJobs()));
    checkedConnect(tab, SIGNAL(pause(bool, QString)), this, SLOT(pause(bool, QString)));
    checkedConnect(tab, SIGNAL(loadJobList(QString)), this, SLOT(loadJobListInSteps(QString)));
    checkedConnect(tab, SIGNAL(saveJobList(QString)), this, SLOT(saveJobList(QString)));
    checkedConnect(tab, SIGNAL(changeJobs(QString, QString, QString)), this,
                   SLOT(changeJobs(QString, QString, QString)));
    checkedConnect(tab, SIGNAL(changeJobPriority(const QString&, const int)), this,
                   SLOT(changeJobPriority(const QString&, const int)));
}

void JobManager::addLocalClient(const QString &settingsFolder, int parallelCount, bool local,
                                const QString &defaultColor, bool noOverwriting)
{
    auto *client = new Client(this, settingsFolder, parallelCount, local, defaultColor, noOverwriting);
    client->setTsMuxeRVersion(m_tsMuxeRVersion);
    sendMessage(JOBS, QStringLiteral("Adding local client (") + client->id() + QStringLiteral(") to client queue,..."));
    checkedConnect(client, SIGNAL(error(QString)), this, SLOT(handleError(QString)));
    checkedConnect(client, SIGNAL(error(QString, QString)), this, SLOT(handleError(QString, QString)));
    checkedConnect(client, SIGNAL(update(QString, QString, JobState)), this,
                   SLOT(handleUpdate(QString, QString, JobState)));
    checkedConnect(client, SIGNAL(feedback(QString, QString, QString)), this,
                   SLOT(handleFeedback(QString, QString, QString)));
    checkedConnect(client, SIGNAL(finished(QString)), this, SLOT(finishedJob(QString)));
    checkedConnect(client, SIGNAL(freeJobs(QString, int)), this, SLOT(adjustFreeJobs(QString, int)));
    m_clients.insert(client->id(), client);
    m_localClientId = client->id();
    emit getParallelLocalJobCount();
}

void JobManager::setToolPaths(const QHash<QString, QString> &tools)
{
    m_tools = tools;
    m_toolNames = tools.keys();
}

void JobManager::update(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    for (const QString &name : changes) {
        if (m_toolNames.contains(name))
            m_tools.insert(name, model->getString(name));
    }
}

void JobManager::setTsMuxeRVersion(const QString &version)
{
    m_tsMuxeRVersion = version;
    for (Client *client : qAsConst(m_clients))
        client->setTsMuxeRVersion(version);
}

// ------------------------------------------------------------- reading

QString JobManager::stateName(JobState state)
{
    const QString name = jobStateName(state);
    return name.isEmpty() ? QStringLiteral("UNINITIALIZED") : name;
}

QStringList JobManager::subJobIds(const QString &parentId) const
{
    QStringList ids;
    if (parentId.isEmpty())
        return ids;
    // A parent's sub-job ids are the parent id itself or begin with
    // "<parent>_", so they lie together in the id order: only that stretch is read.
    if (m_jobs.contains(parentId))
        ids << parentId;
    const QString prefix = parentId + QLatin1Char('_');
    for (auto it = m_jobs.lowerBound(prefix); it != m_jobs.cend() && it.key().startsWith(prefix); ++it) {
        if (Job::parentIdOf(it.key()) == parentId)
            ids << it.key();
    }
    return ids;
}

Client *JobManager::localClient() const
{
    return m_clients.value(m_localClientId);
}

Client *JobManager::clientFor(const QString &parentId) const
{
    return m_clients.value(m_parentClients.value(parentId));
}

int JobManager::freeSlotCount() const
{
    int free = 0;
    for (Client *client : m_clients)
        free += client->freeJobCount();
    return free;
}

Client *JobManager::leastStressedClient() const
{
    Client *best = nullptr;
    double bestRatio = 0;
    for (Client *client : m_clients) {
        const int free = client->freeJobCount();
        if (free == 0)
            continue;
        if (free == client->parallelCount())
            return client;
        const double ratio = double(free) / double(client->parallelCount());
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = client;
        }
    }
    return best;
}

// ------------------------------------------------------------- records

bool JobManager::addJob(const QString &job, QString &startTime, QString &endTime)
{
    if (job.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("Not adding empty jobs!"));
        return false;
    }
    auto record = std::make_unique<Job>(job);
    if (!record->isValid())
        return false;
    startTime = record->startTime();
    endTime = record->endTime();
    if (record->id() == QLatin1String("UNINITIALIZED")) {
        sendMessage(JOBS, QStringLiteral("Created empty job, which is now ignored!"));
        return false;
    }
    fileRecord(record.release());
    return true;
}

void JobManager::addJob(const QString &job)
{
    QString startTime;
    QString endTime;
    addJob(job, startTime, endTime);
}

void JobManager::fileRecord(Job *record)
{
    record->setTools(m_tools);
    // A record that was running or stopped when it left a queue runs again
    // from the start.
    if (record->state() == STARTED)
        record->setState(ABORTED);
    else if (record->state() == STOPPED)
        record->setState(WAITING);
    record->setProgress(QStringLiteral("0"));
    std::unique_ptr<Job> replaced(m_jobs.value(record->id()));
    m_jobs.insert(record->id(), record);
    emit updateJob(record);
}

void JobManager::updateAllJobs()
{
    const QStringList ids = m_jobs.keys();
    for (const QString &id : ids) {
        if (Job *record = m_jobs.value(id))
            emit updateJob(record);
    }
}

// ------------------------------------------------------------- starting

void JobManager::startJobs(const QStringList &parentIDs)
{
    sendMessage(JOBS, QStringLiteral("startJobs"), parentIDs.join(idListSeparator()));
    if (parentIDs.isEmpty()) {
        emit finishedAll();
        return;
    }
    const int free = freeSlotCount();
    if (free == 0) {
        sendMessage(INFO, tr("Sorry, there are no free jobs on clients available."));
        return;
    }
    int count = parentIDs.size();
    sendMessage(JOBS, QStringLiteral(" jobCount"), count);
    sendMessage(JOBS, QStringLiteral(" freeCount"), free);
    count = qMin(count, free);
    sendMessage(JOBS, QStringLiteral(" -> starting elements"), count);
    for (int i = 0; i < count; ++i)
        startParentJob(parentIDs.at(i));
}

namespace {

// The console's line for a job that starts.
void announceStart(const QString &parentId, const QString &output)
{
    sendMessage(LOG | CONSOLE, MessageText(JobManager::tr("Job %1 started: %2")).arg(parentId, output));
}

} // namespace

void JobManager::startParentJob(const QString &parentId)
{
    // The job's output is the one its last sub-job names.
    const QStringList ids = subJobIds(parentId);
    const Job *last = ids.isEmpty() ? nullptr : m_jobs.value(ids.last());
    const QString output = last ? last->output() : QString();
    const QString linkedClient = m_parentClients.value(parentId);
    if (!linkedClient.isEmpty()) {
        // Stopped or aborted on its client: it runs there again, with the
        // records the client already holds.
        if (Client *client = m_clients.value(linkedClient)) {
            announceStart(parentId, output);
            client->startJob(parentId);
            emit startingClientFor(parentId);
        }
        return;
    }
    Client *client = leastStressedClient();
    if (!client) {
        sendMessage(ERROR, tr("Select-least-stressed-client found no client!"));
        return;
    }
    QList<Job> handOver;
    for (const QString &id : ids) {
        Job *record = m_jobs.value(id);
        record->setTools(m_tools);
        if (record->state() == STOPPED || record->state() == FINISHED)
            continue;
        record->setState(WAITING);
        handOver << *record;
    }
    if (handOver.isEmpty()) {
        sendMessage(ERROR, tr("Found no jobs to add to client!"));
        return;
    }
    client->addJob(handOver);
    if (!client->jobHandler(parentId)) {
        // The client refused the job and has said why.
        return;
    }
    m_parentClients.insert(parentId, client->id());
    announceStart(parentId, output);
    client->startJob(parentId);
    emit startingClientFor(parentId);
}



// ------------------------------------------------------------- from the client

void JobManager::handleUpdate(const QString &jobID, const QString &progressMessage, JobState status)
{
    if (jobID.isEmpty())
        return;
    Job *record = m_jobs.value(jobID);
    if (!record)
        return;
    const QString started = QStringLiteral("STARTED ");
    const QString finished = QStringLiteral("FINISHED ");
    if (progressMessage.startsWith(started)) {
        record->setProgress(QStringLiteral("0"));
        record->setStartTime(progressMessage.mid(started.size()));
    } else if (progressMessage.startsWith(finished)) {
        record->setProgress(QStringLiteral("100"));
        record->setEndTime(progressMessage.mid(finished.size()));
    } else {
        record->setProgress(progressMessage);
    }
    record->setState(status);
    if (status == WARNING) {
        const QString clientId = m_parentClients.value(Job::parentIdOf(jobID));
        if (!progressMessage.isEmpty())
            sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(progressMessage));
        sendMessage(LOG | CONSOLE, MessageText(tr("WARNING from client %1, for job %2:\r\n")).arg(clientId, jobID));
    }
    emit updateJob(record);
}

void JobManager::handleError(const QString &errorMessage)
{
    sendMessage(ERROR, MessageText(QStringLiteral("%1")).arg(errorMessage));
}

void JobManager::handleError(const QString &id, const QString &errorMessage)
{
    sendMessage(ERROR, MessageText(tr("Job %1, caused error: %2")).arg(id, errorMessage));
}

void JobManager::handleFeedback(const QString &jobID, const QString &type, const QString &text)
{
    sendMessage(JOBS, QStringLiteral("Feedback from ") + jobID + QLatin1Char(' ') + type, text);
}

void JobManager::adjustFreeJobs(const QString &clientID, int free)
{
    sendMessage(JOBS, QStringLiteral("Client ") + clientID + QStringLiteral(" free job count, changed to"), free);
    emit startJobs();
}

void JobManager::finishedJob(const QString &jobParentID)
{
    sendMessage(LOG, QStringLiteral("finishedJob"), jobParentID);
    // Records are filed under their sub-job ids: the job's output is the one
    // its last sub-job names, and a job with a failed sub-job failed.
    QString info;
    const QStringList ids = subJobIds(jobParentID);
    if (ids.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Couldn't find job parent"), jobParentID);
    } else {
        const Job *last = m_jobs.value(ids.last());
        JobState state = last->state();
        for (const QString &id : ids) {
            if (m_jobs.value(id)->state() == CRASHED)
                state = CRASHED;
        }
        info = tr("Output: %1").arg(last->output()) + QStringLiteral("\r\n")
               + tr("State: %1").arg(stateName(state));
        emit jobEnded(jobParentID, state);
    }
    m_parentClients.remove(jobParentID);
    emit jobFinished(jobParentID, info);
}

// ------------------------------------------------------------- queue commands

void JobManager::stopJobs(const QStringList &parentIDs)
{
    if (parentIDs.isEmpty())
        return;
    sendMessage(INFO, QStringLiteral("stopJobs called"), parentIDs);
    for (const QString &parentId : parentIDs) {
        const QString clientId = m_parentClients.value(parentId);
        Client *client = m_clients.value(clientId);
        if (client) {
            sendMessage(INFO, MessageText(tr("stopping Client %1 for parent %2")).arg(clientId, parentId));
            client->stopJob(parentId);
        } else {
            sendMessage(ERROR, MessageText(tr("Found no client, with id %1")).arg(clientId));
        }
    }
}

void JobManager::abortJobs(const QStringList &parentIDs)
{
    if (parentIDs.isEmpty())
        return;
    sendMessage(INFO, QStringLiteral("abortJobs"), parentIDs.join(idListSeparator()));
    for (const QString &parentId : parentIDs) {
        if (Client *client = clientFor(parentId))
            client->abortJob(parentId);
    }
}

void JobManager::pause(bool pause, const QString &parentID)
{
    sendMessage(JOBS, QStringLiteral("JobManager -> ") + (pause ? QStringLiteral("pause") : QStringLiteral("resume"))
                          + QLatin1Char(' ') + parentID);
    for (Client *client : qAsConst(m_clients))
        client->pause(pause, parentID);
}

void JobManager::changeJobPriority(const QString &parentID, const int level)
{
    if (Client *client = localClient())
        client->changeJobPriority(parentID, level);
}

void JobManager::parallelLocalJobs(int value)
{
    Client *client = localClient();
    if (!client)
        return;
    sendMessage(JOBS, QStringLiteral("Adjusting local client parallel count to"), value);
    client->setParallelCount(value);
}

void JobManager::postponeJobs(const QStringList &parentIDs)
{
    sendMessage(INFO, QStringLiteral("postponeJobs"), parentIDs.join(idListSeparator()));
    for (const QString &parentId : parentIDs) {
        if (parentId.isEmpty()) {
            sendMessage(INFO, tr("found no parentID,..."));
            continue;
        }
        const QStringList ids = subJobIds(parentId);
        if (ids.isEmpty()) {
            sendMessage(INFO, tr("found no jobs for parentID,..."));
            continue;
        }
        sendMessage(INFO, QStringLiteral("jobNames"), ids.join(QLatin1Char(',')));
        bool postpone = false;
        for (const QString &id : ids) {
            Job *record = m_jobs.value(id);
            if (!record)
                continue;
            if (record->state() == WAITING) {
                record->setState(POSTPONED);
                postpone = true;
            } else if (record->state() == POSTPONED) {
                record->setState(WAITING);
            } else {
                continue;
            }
            emit updateJob(record);
        }
        const QString clientId = m_parentClients.value(parentId);
        if (clientId.isEmpty())
            sendMessage(INFO, tr("found no client for parentID,..."));
        else if (Client *client = m_clients.value(clientId))
            client->setPostpone(postpone);
        else
            sendMessage(INFO, MessageText(tr("!! found no client for: %1")).arg(clientId));
    }
}

void JobManager::resetJobs(const QStringList &parentIDs, bool onlyIfNeeded)
{
    if (parentIDs.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("JobManager reset jobs, empty parentIDs -> nothing to do"));
        return;
    }
    sendMessage(JOBS, QStringLiteral("JobManager reset jobs"), parentIDs);
    for (const QString &parentId : parentIDs) {
        sendMessage(JOBS, QStringLiteral("reset Jobs for parentID"), parentId);
        const QStringList ids = subJobIds(parentId);
        if (!onlyIfNeeded || needsReset(ids)) {
            sendMessage(JOBS, QStringLiteral(" jobs that need to be reset"), ids);
            for (const QString &id : ids)
                resetJob(id);
        }
        sendMessage(JOBS, QStringLiteral(" resetting client for parenID"), parentId);
        const QString clientId = m_parentClients.take(parentId);
        if (clientId.isEmpty())
            sendMessage(JOBS, QStringLiteral(" -> nothing to do, found no client for parentID"));
        else if (Client *client = m_clients.value(clientId))
            client->removeJobHandler(parentId);
        else
            sendMessage(JOBS, QStringLiteral(" -> nothing to do, found no client for clientID"));
    }
}

void JobManager::resetJob(const QString &jobId)
{
    sendMessage(JOBS, QStringLiteral("restJob"), jobId);
    Job *record = m_jobs.value(jobId);
    if (!record)
        return;
    record->setState(WAITING);
    record->setProgress(QStringLiteral("0%"));
    record->setStartTime(QString());
    record->setEndTime(QString());
    emit updateJob(record);
}

bool JobManager::needsReset(const QStringList &jobIds) const
{
    sendMessage(JOBS, QStringLiteral(" resetting only jobs that need to be reset"));
    QStringList ids = jobIds;
    ids.sort(Qt::CaseSensitive);
    bool waitingSeen = false;
    for (const QString &id : qAsConst(ids)) {
        const Job *record = m_jobs.value(id);
        const JobState state = record ? record->state() : UNINITIALIZED;
        if (state == WAITING) {
            waitingSeen = true;
        } else if (waitingSeen) {
            sendMessage(JOBS, QStringLiteral(" not adjusting jobs since after a waiting job, non-waiting jobs followed"));
            return true;
        } else if (state == CRASHED || state == ABORTED) {
            sendMessage(JOBS, QStringLiteral(" not adjusting jobs for start since there are aborted of crashed jobs"));
            return true;
        }
    }
    if (waitingSeen)
        return false;
    sendMessage(JOBS, QStringLiteral(" not adjusting jobs for start since there are no waiting jobs"));
    return true;
}

void JobManager::removeJobs(const QStringList &parentIDs)
{
    sendMessage(JOBS, QStringLiteral("removeJobs called"), parentIDs.join(idListSeparator()));
    for (const QString &parentId : parentIDs) {
        sendMessage(JOBS, QStringLiteral("removing"), parentId);
        if (Client *client = clientFor(parentId))
            client->abortJob(parentId);
        const QStringList ids = subJobIds(parentId);
        sendMessage(JOBS, QStringLiteral("filtered count"), int(ids.size()));
        for (const QString &id : ids)
            delete m_jobs.take(id);
        m_parentClients.remove(parentId);
        emit removeJobs(parentId);
    }
}

void JobManager::changeJobs(const QString &parentID, const QString &from, const QString &to)
{
    for (const QString &id : subJobIds(parentID)) {
        Job *record = m_jobs.value(id);
        QString call = record->call();
        if (!replaceInCall(call, from, to)) {
            // The new name would change what the call runs, not only where
            // it writes.
            sendMessage(ERROR, MessageText(tr("Couldn't change the output of %1 to %2: the name can't be "
                                              "carried in its call."))
                                   .arg(id, to));
            continue;
        }
        record->setCall(call);
        record->setOutput(to);
        record->setOutputFolder(getFolder(to));
        emit updateJob(record);
    }
}

// ------------------------------------------------------------- job lists

QString JobManager::jobListText()
{
    finishLoads();
    QList<const Job *> records;
    records.reserve(m_jobs.size());
    for (const Job *record : qAsConst(m_jobs))
        records << record;
    return JobListText::join(records);
}

bool JobManager::saveJobList(const QString &to)
{
    return saveTextTo(jobListText(), to) == 0;
}

bool JobManager::loadJobList(const QString &text)
{
    finishLoads();
    if (m_load) {
        // Asked for by a receiver of a step's signals: it follows that load.
        m_waitingLoads << text;
        return false;
    }
    if (!beginLoad(text))
        return false;
    loadStep(std::numeric_limits<int>::max());
    return m_lastLoadAccepted;
}

void JobManager::loadJobListInSteps(const QString &path)
{
    if (m_load) {
        m_waitingLoads << path;
        return;
    }
    if (!beginLoad(path)) {
        emit jobListLoaded(path, false);
        return;
    }
    if (!loadStep(stepBudget))
        m_loadTimer->start();
}

void JobManager::continueLoad()
{
    if (m_load) {
        // Each return to the event loop lays the grown tree out again: a few
        // steps go together, as long as the window can wait.
        QElapsedTimer clock;
        clock.start();
        bool ended = false;
        do {
            ended = loadStep(continuedStepBudget);
        } while (!ended && clock.elapsed() < continuedStepMs);
        if (!ended)
            m_loadTimer->start();
    } else if (!m_waitingLoads.isEmpty()) {
        loadJobListInSteps(m_waitingLoads.takeFirst());
    }
}

void JobManager::finishLoads()
{
    // Not from inside a step (a receiver of its signals): that step goes on.
    if (m_stepping)
        return;
    while (m_load || !m_waitingLoads.isEmpty()) {
        if (m_load) {
            loadStep(std::numeric_limits<int>::max());
            continue;
        }
        const QString path = m_waitingLoads.takeFirst();
        if (!beginLoad(path))
            emit jobListLoaded(path, false);
    }
}

bool JobManager::beginLoad(const QString &path)
{
    if (path.isEmpty())
        return false;
    sendMessage(JOBS, QStringLiteral("loadJobList from"), path);
    auto load = std::make_unique<ListLoad>(JobListText::knownToolNames(m_tools));
    load->path = path;
    const QString resolved = relativeToAbsolutePath(unquotePath(path));
    load->file.setFileName(resolved);
    if (!load->file.exists())
        sendMessage(ERROR, QObject::tr("couldn't find"), resolved);
    if (!load->file.open(QIODevice::ReadOnly)) {
        sendMessage(JOBS, QStringLiteral(" -> empty file, nothing to do"));
        return false;
    }
    m_load = std::move(load);
    return true;
}

bool JobManager::loadStep(int budget)
{
    const QScopedValueRollback<bool> stepping(m_stepping, true);
    ListLoad &load = *m_load;
    while (!load.read && budget > 0) {
        // The next part only once the records read so far are used up, so
        // the text held stays small.
        if (load.wantsText && load.file.isOpen()) {
            // The file comes in parts, each decoded as it arrives: one
            // read of megabytes would hold the window for a while.
            const QByteArray part = load.file.read(partSize);
            if (!load.decoder) {
                // As text files are read everywhere: the local code page
                // unless a Unicode byte order mark says otherwise.
                load.decoder.reset(QTextCodec::codecForUtfText(part, QTextCodec::codecForLocale())->makeDecoder());
            }
            load.reader.append(load.decoder->toUnicode(part));
            if (part.size() < partSize) {
                load.file.close();
                load.reader.finish();
            }
            budget -= partCost;
        }
        if (load.reader.wasEmpty() && !load.file.isOpen()) {
            sendMessage(JOBS, QStringLiteral(" -> empty file, nothing to do"));
            endLoad(false);
            return true;
        }
        const int before = load.reader.count();
        const int allowed = qMax(1, budget / readCost);
        load.read = load.reader.read(allowed);
        const int done = load.reader.count() - before;
        budget -= done * readCost;
        load.wantsText = done < allowed;
    }
    if (!load.read)
        return false;
    if (!load.grouped) {
        load.grouped = true;
        JobListText::Parsed parsed = load.reader.takeParsed();
        QHash<QString, int> groups;
        for (Job &record : parsed.records) {
            const QString parentId = Job::parentIdOf(record.id());
            auto group = groups.find(parentId);
            if (group == groups.end()) {
                group = groups.insert(parentId, load.jobs.size());
                load.jobs.append(QList<Job>());
            }
            load.jobs[group.value()] << std::move(record);
        }
        // A job the queue is running or holds stopped on a client stays as
        // it is: loaded records never join it.
        for (auto it = groups.cbegin(); it != groups.cend() && parsed.refusal.isEmpty(); ++it) {
            if (m_parentClients.contains(it.key()))
                parsed.refusal = tr("the job %1 is in the queue and runs or waits on a client").arg(it.key());
        }
        if (!parsed.refusal.isEmpty()) {
            sendMessage(ERROR, MessageText(tr("Couldn't load the job list %1: %2")).arg(load.path, parsed.refusal));
            endLoad(false);
            return true;
        }
    }
    while (budget > 0 && load.nextJob < load.jobs.size()) {
        const QList<Job> records = load.jobs.at(load.nextJob);
        load.jobs[load.nextJob].clear();
        ++load.nextJob;
        const QString parentId = Job::parentIdOf(records.first().id());
        // Started since the list was read: it stays as it is.
        if (m_parentClients.contains(parentId)) {
            sendMessage(ERROR, MessageText(tr("Couldn't load the job %1 of the job list %2: it runs or waits on "
                                              "a client"))
                                   .arg(parentId, load.path));
            continue;
        }
        // A loaded job replaces a queued job of the same id as a whole, so a
        // record of the file never acts together with records from elsewhere.
        const QStringList queued = subJobIds(parentId);
        if (!queued.isEmpty()) {
            for (const QString &id : queued)
                delete m_jobs.take(id);
            emit removeJobs(parentId);
        }
        for (const Job &record : records)
            fileRecord(new Job(record));
        QString start;
        for (int i = 0; i < records.size() && start.isEmpty(); ++i)
            start = records.at(i).startTime();
        emit startEndFor(parentId, start, records.last().endTime());
        budget -= fileCost * records.size();
    }
    if (load.nextJob < load.jobs.size())
        return false;
    endLoad(true);
    return true;
}

void JobManager::endLoad(bool accepted)
{
    const QString path = m_load->path;
    m_load.reset();
    m_lastLoadAccepted = accepted;
    // A list asked for meanwhile starts from the event loop, after those
    // waiting for this one have heard of its end.
    if (!m_waitingLoads.isEmpty())
        m_loadTimer->start();
    emit jobListLoaded(path, accepted);
}
