#include "jobs/queue/JobManager.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/LocalClient.h"
#include "jobs/execution/ResultVerification.h"
#include "jobs/queue/JobListFile.h"
#include "jobs/queue/JobListFolders.h"
#include "jobs/queue/JobListProof.h"
#include "jobs/queue/JobListRestore.h"
#include "jobs/queue/JobListShow.h"
#include "jobs/queue/JobListText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The separator of the id lists in the traces.
QString idListSeparator()
{
    return QStringLiteral(", MYSTRING(");
}

} // namespace

// A job list on its way into the queue: read from its file in parts and
// checked first (a parent job comes whole or not at all), then filed job by
// job.
struct JobManager::ListLoad
{
    ListLoad(const QSet<QString> &knownTools, const QString &listPath, bool restore)
        : path(listPath)
        , restoring(restore)
        , show(listPath, restore)
        , reader(knownTools)
    {
    }

    QString path;
    bool restoring = false;
    // A restored job was reset: the list on disk no longer says what the
    // queue holds.
    bool reset = false;
    // What the list proves, decided once for it.
    JobListProof proof;
    // What the console is told of it.
    JobListShow show;
    JobListText::Parsed parsed;
    JobListFile file;
    JobListText::Reader reader;
    bool wantsText = true;
    bool read = false;
    bool grouped = false;
    // The records grouped by parent, the parents in file order.
    QVector<QVector<JobListText::ParsedRecord>> jobs;
    int nextJob = 0;
    // Made ahead of the jobs taken in, on the packs' threads: the texts of
    // a job's records, the records read from them, and its file record as
    // its seals prove it; of a restored job also what its checks decide, of
    // another its reads as the queue keeps them.
    struct Ahead
    {
        QVector<QByteArray> texts;
        QList<Job> records;
        JobFileRecord written;
        QStringList unproven;
        bool decided = false;
        JobListRestore::Restored restored;
        QString readsText;
        // Why it waits for the user (heldReason), of a job not restored.
        QString heldReason;
        // The carried texts as the queue keeps them (made where there are
        // texts): its file record (that of restored, or readsText) and its
        // analysed inputs.
        CarriedTexts::Item writtenItem;
        CarriedTexts::Item analysedItem;
        bool analysed = false;
        // The texts its records are kept as, once read as from a file
        // (restored), and whether they are all as read; for the temporary
        // path set in Config when they were made, and whether that path
        // may move the job's folders (moveIntoOwnFolder,
        // followTempPathChange).
        QVector<QByteArray> keptTexts;
        bool allUnchanged = false;
        // The kept texts packed, where they are not all as read (those
        // have the list's pack) and are worth packing.
        std::shared_ptr<const RecordPack> keptPack;
        bool looked = false;
        // Its records were held for the user (holdForTheUser) as looked.
        bool held = false;
        QString configured;
        bool mayMoveFolders = true;
        // Its words, said once it is taken in.
        QVector<CollectedMessages::Message> messages;
    };
    // Jobs made ahead together on one thread, one future for all of them:
    // a future each cost a short job's taking in as much as its filing.
    struct Batch
    {
        std::vector<std::function<std::shared_ptr<Ahead>()>> works;
        // Set on that thread; read once done is finished.
        std::vector<std::shared_ptr<Ahead>> made;
        void makeAll();
    };
    struct Slot
    {
        // The batch, once all of it is made.
        QFuture<std::shared_ptr<Batch>> done;
        std::size_t index = 0;
        // What was made, taken out of its batch: whoever takes it frees it.
        std::shared_ptr<Ahead> take() { return std::move(done.result()->made[index]); }
    };
    QHash<int, Slot> ahead;
    // decide: the restored job's checks may be made ahead (no job of its id
    // is queued); otherwise they are made as it is taken in.
    void readAhead(int job, bool decide);
    // Short jobs (none packed) made ahead together, one after the other on
    // one thread, their folders looked at once for all of them: a long list
    // of short jobs names the same few folders in every job, and together
    // they take about as long as one restored job's checks.
    void readAheadTogether(const QVector<QPair<int, bool>> &batch);
    // The same made here and now.
    std::shared_ptr<Ahead> madeNow(int job, bool decide);
    std::function<std::shared_ptr<Ahead>()> work(int job, bool decide) const;
    static Ahead made(const QFuture<std::shared_ptr<const RecordPack>> &pack, const QVector<QByteArray> &texts,
                      const CarriedTexts::Item &written, const CarriedTexts::Item &analysed, const QString &list,
                      const QString &parentId, bool restore, bool recorded, bool decide);
    // The load's first step makes its jobs itself and waits for what it
    // needs: a short list is in before that step returns.
    bool firstStep = true;
    // The jobs before this one are made or being made ahead; of those not
    // taken in yet, so many have packs.
    int scheduled = 0;
    int packedAhead = 0;

    // Its work left on the packs' threads holds copies of what it works on
    // and ends by itself: nothing waits for it.
};

void JobManager::ListLoad::Batch::makeAll()
{
    made.resize(works.size());
    for (std::size_t i = 0; i < works.size(); ++i) {
        made[i] = works[i]();
        // Its copies of the job's texts go at once.
        works[i] = nullptr;
    }
}

void JobManager::ListLoad::readAhead(int job, bool decide)
{
    if (job >= jobs.size() || ahead.contains(job))
        return;
    auto batch = std::make_shared<Batch>();
    batch->works.push_back(work(job, decide));
    ahead.insert(job, Slot{RecordPack::run([batch] {
                               batch->makeAll();
                               return batch;
                           }),
                           0});
}

void JobManager::ListLoad::readAheadTogether(const QVector<QPair<int, bool>> &batch)
{
    if (batch.size() == 1) {
        readAhead(batch.first().first, batch.first().second);
        return;
    }
    // Handed over whole: the task is copied on its way to its thread.
    auto together = std::make_shared<Batch>();
    together->works.reserve(std::size_t(batch.size()));
    QVector<int> members;
    for (const QPair<int, bool> &job : batch) {
        if (job.first >= jobs.size() || ahead.contains(job.first))
            continue;
        together->works.push_back(work(job.first, job.second));
        members << job.first;
    }
    if (members.isEmpty())
        return;
    const QFuture<std::shared_ptr<Batch>> done = RecordPack::run([together] {
        const JobFiles::ResolvedFolders resolvedOnce;
        together->makeAll();
        return together;
    });
    for (int i = 0; i < members.size(); ++i)
        ahead.insert(members.at(i), Slot{done, std::size_t(i)});
}

std::shared_ptr<JobManager::ListLoad::Ahead> JobManager::ListLoad::madeNow(int job, bool decide)
{
    // A look at its folders of its own, apart from the one of its taking
    // in, as on the packs' threads.
    const JobFiles::ResolvedFolders resolvedOnce;
    return work(job, decide)();
}

std::function<std::shared_ptr<JobManager::ListLoad::Ahead>()> JobManager::ListLoad::work(int job, bool decide) const
{
    // Copies of what it reads: the load may be gone before it runs. A
    // short job's future (empty, one of its own) is read, not copied.
    QVector<QByteArray> texts;
    std::optional<QFuture<std::shared_ptr<const RecordPack>>> pack;
    if (job < parsed.packs.size() && !parsed.packs.at(job).isCanceled())
        pack = parsed.packs.at(job);
    texts.reserve(jobs.at(job).size());
    for (const JobListText::ParsedRecord &record : qAsConst(jobs.at(job)))
        texts << record.text;
    const QString parentId = Job::parentIdOf(jobs.at(job).first().id);
    const CarriedTexts::Item written = parsed.writtenFiles.item(parentId);
    const CarriedTexts::Item analysed = parsed.analysedInputs.item(parentId);
    const QString list = proof.sealedFor;
    const bool restore = restoring;
    const bool recorded = proof.readsRecorded;
    return [pack, texts, written, analysed, list, parentId, restore, recorded, decide] {
        static const QFuture<std::shared_ptr<const RecordPack>> none;
        return std::make_shared<Ahead>(
            made(pack ? *pack : none, texts, written, analysed, list, parentId, restore, recorded, decide));
    };
}

JobManager::ListLoad::Ahead JobManager::ListLoad::made(const QFuture<std::shared_ptr<const RecordPack>> &pack,
                                                        const QVector<QByteArray> &texts,
                                                        const CarriedTexts::Item &written,
                                                        const CarriedTexts::Item &analysed, const QString &list,
                                                        const QString &parentId, bool restore, bool recorded,
                                                        bool decide)
{
    // Its folders are looked at once while it is read (with those of the
    // short jobs made together with it).
    std::optional<JobFiles::ResolvedFolders> resolvedOnce;
    if (!JobFiles::ResolvedFolders::current())
        resolvedOnce.emplace();
    CollectedMessages said;
    Ahead made;
    // Earlier work of the same threads: it is made, or being made.
    made.texts = pack.isCanceled() ? texts : pack.result()->texts();
    made.records.reserve(made.texts.size());
    for (const QByteArray &text : qAsConst(made.texts))
        made.records << Job(QString::fromUtf8(text));
    made.written = JobFileRecord::fromUtf8(CarriedTexts::utf8Of(written), &made.unproven, list);
    // Read as the queue keeps it, with its record.
    made.analysed = analysed.holdsText();
    if (made.analysed)
        made.analysedItem = analysed;
    if (restore && decide) {
        made.restored = JobListRestore::restoredJob(std::exchange(made.records, QList<Job>()), made.written,
                                                    made.unproven, recorded);
        made.decided = true;
        if (!made.restored.writtenText.isEmpty())
            made.writtenItem = CarriedTexts::made(&JobListText::writtenFilesRecord, parentId, made.restored.writtenText);
    } else if (!restore) {
        // What its job reads, under this program's seal, holds for it all
        // the same: the user's own chosen files go on being read.
        JobFileRecord reads = made.written.onlyReads();
        reads.keepOnlyJob(parentId);
        JobListRestore::settleReads(reads, made.records, recorded);
        made.heldReason = JobListRestore::heldReason(made.records, reads);
        if (!reads.isEmpty()) {
            made.readsText = reads.toText();
            made.writtenItem = CarriedTexts::made(&JobListText::writtenFilesRecord, parentId, made.readsText);
        }
    }
    if (made.decided || !restore) {
        QList<Job> &records = restore ? made.restored.records : made.records;
        made.looked = true;
        made.configured = JobFolders::configuredTempPath();
        made.mayMoveFolders = JobListFolders::mayMoveFolders(records, made.configured);
        // Held here as well: a list of another machine holds every job, and
        // their texts are made anew off the GUI thread.
        made.held = JobListRestore::holdForTheUser(records, restore ? made.restored.heldReason : made.heldReason);
        made.keptTexts = JobListRestore::keptTextsOf(records, made.texts,
                                                     (restore && made.restored.reset) || made.held, &made.allUnchanged);
        // Packed here, not from the GUI thread once the job is in: half of
        // a restored queue's jobs may have been reset.
        if (!made.allUnchanged && RecordPack::worthPacking(made.keptTexts))
            made.keptPack = RecordPack::make(made.keptTexts, JobListText::outputOfKeptText(made.keptTexts.first()));
    }
    made.messages = said.take();
    return made;
}

namespace {

// What a step may do: reading a record costs one, filing and showing one
// three, taking in a part of the file 300.
constexpr int readCost = 1;
constexpr int fileCost = 3;
constexpr int partCost = 300;
// About five to ten milliseconds of work in a release build here.
constexpr int stepBudget = 1500;
// From the event loop small steps go together as long as the window can
// wait: what showing a job costs depends on where its rows and log lines go.
constexpr int continuedStepBudget = 300;
constexpr qint64 continuedStepMs = 15;
// Whatever its budget, a step from the event loop ends once it took this
// long: a restored job's records (its files looked at, its seals checked)
// cost far more than a record's text, and a damaged list is read record by
// record at another cost again.
constexpr qint64 longestStepMs = 20;
// Records read between two looks at the clock.
constexpr int readBatch = 64;
// Jobs made ready ahead of the one taken in: so many of those whose records
// are packed (restored jobs of a dozen records and their file records),
// more of short ones, so that the threads keep ahead of the taking in.
constexpr int readAheadJobs = 48;
constexpr int readAheadShortJobs = 512;
// Short jobs made ahead together (readAheadTogether).
constexpr int shortJobsTogether = 16;
// Jobs taken in whose leftovers are freed together.
constexpr std::size_t aheadsFreedTogether = 256;

// Futures let go of per turn of the event loop once a list is in.
constexpr int releaseSlice = 4096;

// Lets go of a long list's futures (one per job) a slice per turn: all at
// once, their freeing and the heap's sorting of what they leave held the
// window for a tenth of a second. What is left goes with owner. Short
// lists take the same road, in one turn.
template <typename T>
void releaseInSlices(QVector<T> &&items, QObject *owner)
{
    if (items.isEmpty())
        return;
    const auto held = std::make_shared<QVector<T>>(std::move(items));
    auto *timer = new QTimer(owner);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, held] {
        held->resize(qMax(0, held->size() - releaseSlice));
        if (held->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Whether a step from the event loop may go on.
bool hasTimeLeft(const QElapsedTimer &clock, bool timed)
{
    return !timed || clock.elapsed() < longestStepMs;
}

} // namespace

JobManager::JobManager(QObject *parent, const QString &settingsFolder, int parallelCount, bool local,
                       const QString &defaultColor, bool noOverwriting)
    : QObject(parent)
{
    setObjectName(QStringLiteral("JobManager"));
    qRegisterMetaType<JobState>("JobState");
    // A restored queue may let go only files this program sealed as its own;
    // the key stays in the settings folder for the runs to come.
    if (!settingsFolder.isEmpty()) {
        m_proofKeyFile = QDir(settingsFolder).filePath(QStringLiteral("jobFiles.key"));
        const bool there = QFileInfo::exists(m_proofKeyFile) || QFileInfo(m_proofKeyFile).isSymLink();
        m_proofKeyNotice = JobFileRecord::useProofKeyFile(m_proofKeyFile);
        // The first start makes its key without a word.
        if (there && !m_proofKeyNotice.isEmpty())
            sendMessage(LOG, MessageText(QStringLiteral("%1")).arg(m_proofKeyNotice));
    }
    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, &JobManager::continueLoad);
    // A timer started in one turn of the event loop fires in the next at the
    // soonest: the step started from this one comes a turn later.
    m_yieldTimer = new QTimer(this);
    m_yieldTimer->setSingleShot(true);
    m_yieldTimer->setInterval(0);
    connect(m_yieldTimer, &QTimer::timeout, m_loadTimer, qOverload<>(&QTimer::start));
    m_loadWatch = new QFutureWatcher<void>(this);
    connect(m_loadWatch, &QFutureWatcher<void>::finished, this, [this] {
        // The load goes on as from its timer, in turn with the window's own.
        if (std::exchange(m_loadWaits, false))
            scheduleLoadStep();
    });
    m_writer = new JobListWriter(this);
    connect(m_writer, &JobListWriter::written, this,
            [this](const QString &path, bool ok, const QString &error, const QObject *requester) {
        // The autosave's writes are its own to report.
        if (requester != this)
            return;
        if (!ok)
            sendMessage(ERROR, MessageText(tr("Couldn't save the job list %1: %2")).arg(path, error));
        emit jobListSaved(path, ok);
    });
    addLocalClient(settingsFolder, parallelCount, local, defaultColor, noOverwriting);
}

JobManager::~JobManager()
{
    // The aborts below report back through our signals; nobody may start
    // or show jobs of a manager that is going away.
    blockSignals(true);
    // A job the user stopped, or one stopped for the end while it muxed
    // its result again, keeps what it wrote for its next start, as the
    // saved queue has it (its first result too); the others end here.
    QStringList going;
    for (auto it = m_parentClients.cbegin(); it != m_parentClients.cend(); ++it) {
        bool kept = m_closedInCorrection.contains(it.key());
        for (const QString &id : subJobIds(it.key()))
            kept = kept || (job(id)->state() == STOPPED && !m_stoppedForClosing.contains(it.key()));
        if (!kept)
            going << it.key();
    }
    abortJobs(going);
    // A write of the queue under way holds its own copy of the records.
    delete m_writer;
    m_writer = nullptr;
    m_store.clear();
    m_load.reset();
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
    checkedConnect(this, SIGNAL(jobEnded(QString, JobState)), tab, SLOT(jobEnded(QString, JobState)));
    checkedConnect(this, SIGNAL(jobFinished(QString, QString)), tab, SLOT(jobFinished(QString, QString)));
    checkedConnect(this, SIGNAL(startingClientFor(QString)), tab, SLOT(startingClientFor(QString)));
    checkedConnect(this, SIGNAL(startEndFor(QString, QString, QString)), tab,
                   SLOT(startEndFor(QString, QString, QString)));
    checkedConnect(this, SIGNAL(loadingJobs(bool)), tab, SLOT(setLoadingJobs(bool)));
    checkedConnect(this, SIGNAL(rowTextToShare(QString)), tab, SLOT(shareRowText(QString)));
    checkedConnect(tab, SIGNAL(rowsJoined()), this, SLOT(yieldLoad()));
    checkedConnect(tab, SIGNAL(start(QStringList)), this, SLOT(startJobs(QStringList)));
    checkedConnect(tab, SIGNAL(stop(QStringList)), this, SLOT(stopJobs(QStringList)));
    checkedConnect(tab, SIGNAL(postpone(QStringList)), this, SLOT(postponeJobs(QStringList)));
    checkedConnect(tab, SIGNAL(abort(QStringList)), this, SLOT(abortJobs(QStringList)));
    checkedConnect(tab, SIGNAL(removeJobs(QStringList)), this, SLOT(removeJobs(QStringList)));
    checkedConnect(tab, SIGNAL(resetJobs(QStringList, bool)), this, SLOT(resetJobs(QStringList, bool)));
    checkedConnect(tab, SIGNAL(parallelLocalJobs(int)), this, SLOT(parallelLocalJobs(int)));
    checkedConnect(tab, SIGNAL(updateAllJobs()), this, SLOT(updateAllJobs()));
    checkedConnect(tab, SIGNAL(showSubJobs(QString)), this, SLOT(showSubJobs(QString)));
    checkedConnect(tab, SIGNAL(pause(bool, QString)), this, SLOT(pause(bool, QString)));
    checkedConnect(tab, SIGNAL(loadJobList(QString)), this, SLOT(loadJobListInSteps(QString)));
    checkedConnect(tab, SIGNAL(saveJobList(QString)), this, SLOT(saveJobListInBackground(QString)));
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
    // Shared texts: every row of a long queue shows one of these.
    static const QHash<int, QString> names = [] {
        QHash<int, QString> all;
        for (int bit = 0; bit < 10; ++bit)
            all.insert(1 << bit, jobStateName(JobState(1 << bit)));
        return all;
    }();
    const QString name = names.value(int(state));
    return name.isEmpty() ? names.value(int(UNINITIALIZED)) : name;
}

QStringList JobManager::subJobIds(const QString &parentId) const
{
    return m_store.subJobIds(parentId);
}

QStringList JobManager::queuedParents(QStringList parents) const
{
    parents.sort();
    QStringList kept;
    for (const QString &parentId : qAsConst(parents)) {
        if (m_store.holdsParent(parentId))
            kept << parentId;
    }
    return kept;
}

QStringList JobManager::jobIds() const
{
    return m_store.ids();
}

Job *JobManager::job(const QString &jobId) const
{
    return m_store.find(jobId);
}

void JobManager::compact(const QString &parentId)
{
    if (m_parentClients.contains(parentId))
        return;
    m_store.pack(parentId);
}

void JobManager::deleteRecords(const QStringList &ids)
{
    m_store.remove(ids);
}

QSet<QString> JobManager::queuedOutputs() const
{
    QSet<QString> outputs;
    m_store.forEachJobOutput([&outputs](const QString &output) {
        for (const QString &file : splitExpectedOutputs(output)) {
            if (!file.trimmed().isEmpty())
                outputs.insert(QDir::cleanPath(file.trimmed()));
        }
    });
    return outputs;
}

bool JobManager::hasWaitingJobs() const
{
    return m_store.holdsWaiting();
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
    Job record(job);
    if (!record.isValid())
        return false;
    startTime = record.startTime();
    endTime = record.endTime();
    if (record.id() == QLatin1String("UNINITIALIZED")) {
        sendMessage(JOBS, QStringLiteral("Created empty job, which is now ignored!"));
        return false;
    }
    const QString parentId = Job::parentIdOf(record.id());
    const bool newParent = subJobIds(parentId).isEmpty();
    JobListRestore::prepareLoadedRecord(record);
    fileRecord(record, true);
    noteFilesMadeForJob(record);
    noteReadsOfJob(record);
    if (newParent) {
        m_fromStoredList.remove(parentId);
        sendMessage(LOG, MessageText(tr("Added new job with id %1")).arg(parentId));
    }
    emit queueChanged();
    return true;
}

void JobManager::addJob(const QString &job)
{
    QString startTime;
    QString endTime;
    addJob(job, startTime, endTime);
}

void JobManager::setAnalysedInputs(const QString &parentId, const QString &identities)
{
    if (parentId.isEmpty())
        return;
    if (identities.isEmpty())
        m_analysedInputs.remove(parentId);
    else
        m_analysedInputs.insert(parentId, identities);
}

void JobManager::noteFilesMadeForJob(const Job &record)
{
    // What the program made for the job before it was queued: the data file
    // a create step reads, and a file one of its clean-up steps uses up (a
    // subtitle taken out of the input while it was analysed).
    QString file = JobFiles::carriedDataFile(record);
    if (file.isEmpty() && record.id().endsWith(QLatin1String("_cleanUp")))
        file = unquotePath(record.call().trimmed());
    if (file.isEmpty() || !QDir::isAbsolutePath(file) || !ProgramFiles::contains(file))
        return;
    const QString parentId = Job::parentIdOf(record.id());
    JobFileRecord written = JobFileRecord::fromText(m_writtenFiles.value(parentId));
    written.noteMadeForJob(record.id(), file, ProgramFiles::identity(file));
    const QString text = written.toText();
    if (!text.isEmpty())
        m_writtenFiles.insert(parentId, text);
}

void JobManager::noteReadsOfJob(const Job &record)
{
    // A call that names no file for reading leaves the record as it is.
    const QStringList reads = JobFiles::filesNamedForReading(record);
    if (reads.isEmpty())
        return;
    const QString parentId = Job::parentIdOf(record.id());
    JobFileRecord written = JobFileRecord::fromText(m_writtenFiles.value(parentId));
    written.noteReads(parentId, reads);
    m_writtenFiles.insert(parentId, written.toText());
}

void JobManager::removeDataFilesOfUnloadedJobs(const CarriedTexts &writtenFiles, const QString &sealedFor)
{
    for (const QString &parentId : writtenFiles.keys()) {
        if (!subJobIds(parentId).isEmpty())
            continue;
        // Only the data files: what else the job wrote is left as it is, as
        // for a job that is there.
        JobFileRecord written = JobFileRecord::fromText(writtenFiles.value(parentId), nullptr, sealedFor);
        written.keepOnlyJob(parentId);
        JobFiles::Folders folders;
        QStringList dataFiles;
        for (const JobFileRecord::Entry &entry : written.entries()) {
            if (!entry.stamped || !JobFiles::isCarriedDataEntry(entry.subJobId, entry.path))
                continue;
            dataFiles << entry.path;
            const QString folder = QFileInfo(entry.path).path();
            if (!folders.temp.contains(folder))
                folders.temp << folder;
        }
        if (dataFiles.isEmpty())
            continue;
        folders.all = folders.temp;
        for (const QString &path : written.unfinishedFiles())
            written.forget(path);
        QStringList removed;
        QStringList refused;
        written.remove(
            folders, [&dataFiles](const JobFileRecord::Entry &entry) { return dataFiles.contains(entry.path); },
            &removed, &refused);
        for (QString &file : removed)
            file = QDir::toNativeSeparators(file);
        if (!removed.isEmpty())
            sendMessage(LOG | CONSOLE, MessageText(tr("Removed the data files of job %1, which is no longer in the "
                                                      "queue: %2"))
                                           .arg(parentId, removed.join(QStringLiteral(", "))));
        for (const QString &refusal : qAsConst(refused))
            sendMessage(LOG, MessageText(tr("Refusing to delete: %1")).arg(refusal));
    }
}

void JobManager::setListKept(bool kept)
{
    m_listKept = kept;
    if (!kept)
        listKept(m_changeNumber, false);
}

void JobManager::listKept(quint64 number, bool ok)
{
    if (!ok)
        number = m_changeNumber;
    QList<QPointer<JobHandler>> kept;
    for (int i = m_awaitingKeep.size() - 1; i >= 0; --i) {
        if (m_awaitingKeep.at(i).second > number)
            continue;
        kept.prepend(m_awaitingKeep.at(i).first);
        m_awaitingKeep.removeAt(i);
    }
    for (const QPointer<JobHandler> &handler : qAsConst(kept)) {
        if (handler)
            handler->claimsKept();
    }
}

void JobManager::fileRecord(Job &record, bool keepRecord)
{
    record.setTools(m_tools);
    if (keepRecord) {
        emit updateJob(m_store.keepRecord(record));
        return;
    }
    fileRecord(record, JobListText::keptText(record.toString()));
}

void JobManager::fileRecord(Job &record, QByteArray text)
{
    record.setTools(m_tools);
    m_store.keepText(record.id(), std::move(text));
    // Receivers read the record at once and keep no pointer to it.
    emit updateJob(&record);
}

void JobManager::updateAllJobs()
{
    // Shown as a list coming in: rows not opened stay so.
    emit loadingJobs(true);
    sendRecords(jobIds());
    if (!m_load)
        emit loadingJobs(false);
}

void JobManager::showSubJobs(const QString &parentID)
{
    sendRecords(subJobIds(parentID));
}

void JobManager::sendRecords(const QStringList &ids)
{
    // A record kept as text stays so: it is shown from a copy.
    for (const QString &id : ids)
        m_store.look(id, [this](Job &record) { emit updateJob(&record); });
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


// A failed job started again: the failure took what its finished steps had
// written, so it runs again from the first of them that wrote a file a step
// to run reads and that is gone now. The index of that step, -1 when the
// job has no failed step.
int rerunFrom(const QList<Job *> &records)
{
    int from = -1;
    for (int i = 0; i < records.size() && from < 0; ++i) {
        if (records.at(i)->state() == CRASHED)
            from = i;
    }
    for (bool moved = from > 0; moved;) {
        moved = false;
        for (int i = 0; i < from && !moved; ++i) {
            if (!JobListRestore::endedWhole(records.at(i)->state()))
                continue;
            for (const QString &file : JobFiles::filesWrittenBy(*records.at(i))) {
                if (QFileInfo::exists(file))
                    continue;
                // A clean-up needs nothing of the file.
                for (int j = from; j < records.size() && !moved; ++j)
                    moved = !records.at(j)->id().endsWith(QLatin1String("_cleanUp"))
                            && records.at(j)->call().contains(file);
                if (moved) {
                    from = i;
                    break;
                }
            }
        }
    }
    return from;
}

// A file the program made for the job when it was added (a subtitle taken
// out of its input, which a clean-up step of the job names), which a step
// from index from on reads and which is gone: no step of the job makes it
// again. Empty when there is none.
QString goneFileMadeForJob(const QList<Job *> &records, int from)
{
    QStringList written;
    for (const Job *record : records)
        written << JobFiles::filesWrittenBy(*record);
    for (int i = qMax(from, 0); i < records.size(); ++i) {
        if (!records.at(i)->id().endsWith(QLatin1String("_cleanUp")))
            continue;
        const QString file = unquotePath(records.at(i)->call().trimmed());
        if (file.isEmpty() || !QDir::isAbsolutePath(file) || QFileInfo::exists(file) || written.contains(file))
            continue;
        for (int j = qMax(from, 0); j < records.size(); ++j) {
            if (!records.at(j)->id().endsWith(QLatin1String("_cleanUp")) && records.at(j)->call().contains(file))
                return file;
        }
    }
    return QString();
}

} // namespace

void JobManager::startParentJob(const QString &parentId)
{
    // The job's output is the one its last sub-job names.
    const QStringList ids = subJobIds(parentId);
    const Job *last = ids.isEmpty() ? nullptr : job(ids.last());
    const QString output = last ? last->output() : QString();
    // The name the job writes is held again (after a stop, a restart); a
    // file that stands there meanwhile is not the job's, and its steps
    // refuse to write over it.
    QList<Job> records;
    for (const QString &id : ids)
        records << *job(id);
    JobListRestore::holdNameOf(records);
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
    QList<Job *> stored;
    for (const QString &id : ids)
        stored << job(id);
    const int from = rerunFrom(stored);
    const QString gone = from >= 0 ? goneFileMadeForJob(stored, from) : QString();
    if (!gone.isEmpty()) {
        const QString text = tr("Job %1 can't run again: %2, which Vidrax made for it when it was added, is gone. It "
                                "is not started; add its input again to make the job anew.")
                                 .arg(parentId, QDir::toNativeSeparators(gone));
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(text));
        // Its row says it too, in place of the failure it keeps.
        for (Job *record : qAsConst(stored)) {
            if (record->state() == CRASHED) {
                record->setProgress(QStringLiteral("-1 ### ") + text);
                emit updateJob(record);
                break;
            }
        }
        return;
    }
    if (from >= 0 && stored.at(from)->state() != CRASHED) {
        sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 runs again from step %2 (%3): the files its finished steps "
                                                  "had written went when it failed."))
                                       .arg(parentId, QString::number(from + 1), stored.at(from)->id()));
    }
    for (int i = qMax(from, 0); from >= 0 && i < stored.size(); ++i) {
        if (stored.at(i)->state() != STOPPED) {
            JobListRestore::makeWaiting(*stored.at(i));
            emit updateJob(stored.at(i));
        }
    }
    QList<Job> handOver;
    for (const QString &id : ids) {
        Job *record = job(id);
        record->setTools(m_tools);
        // A stopped step no client holds any more (a job read back from a
        // list) runs again from its start.
        if (record->state() == FINISHED)
            continue;
        record->setState(WAITING);
        handOver << *record;
    }
    if (handOver.isEmpty()) {
        sendMessage(ERROR, tr("Found no jobs to add to client!"));
        return;
    }
    client->addJob(handOver);
    JobHandler *handler = client->jobHandler(parentId);
    if (!handler) {
        // The client refused the job and has said why.
        return;
    }
    // What the finished steps read tells the result check its source.
    QList<Job> whole;
    for (const QString &id : ids)
        whole << *job(id);
    handler->takeWholeJob(whole);
    // A step's options as the job changes them (a correction's plan) are
    // saved with the queue.
    connect(handler, &JobHandler::optionsChanged, this, [this](const QString &id, const QString &options) {
        if (Job *record = job(id)) {
            record->setOptions(options);
            emit queueChanged();
        }
    });
    // The files an earlier run of the job left for its later steps.
    handler->takeFileRecord(m_writtenFiles.value(parentId));
    handler->takeAnalysedInputs(m_analysedInputs.value(parentId));
    handler->setClaimsKeptFirst(m_listKept);
    connect(handler, &JobHandler::claimsToKeep, this, [this, handler](const QString &) {
        // Nobody keeps the list any more: nothing to wait for.
        if (!m_listKept) {
            handler->claimsKept();
            return;
        }
        m_awaitingKeep.append({QPointer<JobHandler>(handler), ++m_changeNumber});
        emit queueChanged();
    });
    handler->setRecordsFromList(m_fromStoredList.contains(parentId));
    // Kept with the job and saved with the queue, so that after a crash what
    // the job had written can go, and nothing else.
    connect(handler, &JobHandler::fileRecordChanged, this, [this](const QString &parent, const QString &record) {
        if (record.isEmpty())
            m_writtenFiles.remove(parent);
        else
            m_writtenFiles.insert(parent, record);
        emit queueChanged();
    });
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
    Job *record = job(jobID);
    if (!record)
        return;
    // A sub-job that starts makes the list on disk name the one running, so
    // that after a crash its partial files are known.
    const bool starts = status == STARTED && record->state() != STARTED;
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
        // "<progress> ### <what the user should know>": the words go out.
        const QString said = progressMessage.contains(QLatin1String(" ### "))
                                 ? progressMessage.section(QStringLiteral(" ### "), 1).trimmed()
                                 : progressMessage;
        for (const QString &warning : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(warning.trimmed()));
        sendMessage(LOG | CONSOLE, MessageText(tr("WARNING from client %1, for job %2:\r\n")).arg(clientId, jobID));
    }
    emit updateJob(record);
    if (starts)
        emit queueChanged();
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
    sendMessage(JOBS, QStringLiteral("finishedJob"), jobParentID);
    // Records are filed under their sub-job ids: the job's output is the one
    // its last sub-job names, and a job with a failed sub-job failed.
    QString info;
    const QStringList ids = subJobIds(jobParentID);
    if (ids.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Couldn't find job parent"), jobParentID);
    } else {
        const Job *last = job(ids.last());
        JobState state = last->state();
        QString reason;
        // A job that finished with a sub-job's warning (a result that could
        // not be checked) finished with that warning.
        for (const QString &id : ids) {
            if (state == FINISHED && job(id)->state() == WARNING)
                state = WARNING;
        }
        for (const QString &id : ids) {
            if (job(id)->state() != CRASHED)
                continue;
            state = CRASHED;
            // The failed sub-job's row tells why ("-1 ### <reason>").
            if (reason.isEmpty())
                reason = job(id)->progress().section(QStringLiteral(" ### "), 1).trimmed();
        }
        if (state == CRASHED)
            sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 failed: %2"))
                                           .arg(jobParentID, reason.isEmpty() ? tr("a tool failed.") : reason));
        info = tr("Output: %1").arg(last->output()) + QStringLiteral("\r\n")
               + tr("State: %1").arg(stateName(state));
        // What the job did not write no longer holds its name.
        OutputReservations::releaseJob(last->output());
        emit jobEnded(jobParentID, state);
    }
    m_parentClients.remove(jobParentID);
    emit jobFinished(jobParentID, info);
    // Done with until it is started again.
    compact(jobParentID);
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
        bool released = false;
        for (const QString &id : ids) {
            Job *record = job(id);
            if (!record)
                continue;
            if (record->state() == WAITING) {
                record->setState(POSTPONED);
                postpone = true;
            } else if (record->state() == POSTPONED) {
                record->setState(WAITING);
                released = true;
            } else {
                continue;
            }
            emit updateJob(record);
        }
        // The user who lets a held job wait its turn has seen what it reads.
        if (released)
            letHeldJobRead(parentId);
        const QString clientId = m_parentClients.value(parentId);
        if (clientId.isEmpty())
            sendMessage(INFO, tr("found no client for parentID,..."));
        else if (Client *client = m_clients.value(clientId))
            client->setPostpone(postpone);
        else
            sendMessage(INFO, MessageText(tr("!! found no client for: %1")).arg(clientId));
    }
    emit queueChanged();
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
            removeFilesForRestart(parentId);
        }
        sendMessage(JOBS, QStringLiteral(" resetting client for parenID"), parentId);
        const QString clientId = m_parentClients.take(parentId);
        if (clientId.isEmpty())
            sendMessage(JOBS, QStringLiteral(" -> nothing to do, found no client for parentID"));
        else if (Client *client = m_clients.value(clientId))
            client->removeJobHandler(parentId);
        else
            sendMessage(JOBS, QStringLiteral(" -> nothing to do, found no client for clientID"));
        m_stoppedForClosing.remove(parentId);
        m_closedInCorrection.remove(parentId);
    }
    emit queueChanged();
}

void JobManager::removeFilesForRestart(const QString &parentId)
{
    // It runs again from its start: what its steps wrote, and would write
    // anew, goes now; what the program made for it stays.
    if (Client *client = clientFor(parentId)) {
        if (JobHandler *handler = client->jobHandler(parentId)) {
            handler->discardForRestart();
            return;
        }
    }
    if (!m_writtenFiles.contains(parentId))
        return;
    QList<Job> records;
    for (const QString &id : subJobIds(parentId))
        records << *job(id);
    sayRemoved(parentId, removeWrittenFiles(parentId, records));
}

void JobManager::sayRemoved(const QString &parentId, QStringList removed)
{
    if (removed.isEmpty())
        return;
    for (QString &file : removed)
        file = QDir::toNativeSeparators(file);
    sendMessage(LOG | CONSOLE, MessageText(tr("Removed what job %1 had written: %2"))
                                   .arg(parentId, removed.join(QStringLiteral(", "))));
}

void JobManager::resetJob(const QString &jobId)
{
    sendMessage(JOBS, QStringLiteral("restJob"), jobId);
    Job *record = job(jobId);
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
        const Job *record = job(id);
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
        if (Client *client = clientFor(parentId)) {
            // A job that ends forgets its files; its data files go with the
            // job from here.
            const QString written = m_writtenFiles.value(parentId);
            client->abortJob(parentId);
            if (!written.isEmpty())
                m_writtenFiles.insert(parentId, written);
        }
        const QStringList ids = subJobIds(parentId);
        // A job that ran in an earlier session and was stopped there: its
        // handler is gone, so what it wrote goes from here.
        if (m_writtenFiles.contains(parentId)) {
            QList<Job> records;
            for (const QString &id : ids)
                records << *job(id);
            sayRemoved(parentId, removeWrittenFiles(parentId, records,
                                                    JobFiles::carriedDataFiles(records) + filesMadeForJobThatGo(parentId)));
            m_writtenFiles.remove(parentId);
        }
        sendMessage(JOBS, QStringLiteral("filtered count"), int(ids.size()));
        // The names it held and never wrote are free again.
        if (!ids.isEmpty() && !OutputReservations::isEmpty())
            OutputReservations::releaseJob(job(ids.first())->output());
        // Its own temporary folder goes too, where nothing is left in it.
        QStringList folders;
        for (const QString &id : ids)
            folders << job(id)->tempPath();
        JobFolders::removeJobFoldersIfEmpty(folders);
        deleteRecords(ids);
        m_parentClients.remove(parentId);
        m_stoppedForClosing.remove(parentId);
        m_closedInCorrection.remove(parentId);
        m_fromStoredList.remove(parentId);
        m_analysedInputs.remove(parentId);
        emit removeJobs(parentId);
    }
    emit queueChanged();
}

void JobManager::changeJobs(const QString &parentID, const QString &from, const QString &to)
{
    for (const QString &id : subJobIds(parentID)) {
        Job *record = job(id);
        QString call = record->call();
        if (!JobFiles::replaceInCall(call, from, to)) {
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
        // The job no longer writes the names it held.
        OutputReservations::releaseJob(from);
        emit updateJob(record);
    }
    emit queueChanged();
}

// ------------------------------------------------------------- job lists

JobListSnapshot JobManager::snapshot() const
{
    const JobStore::ListParts records = m_store.listParts(m_stoppedForClosing, [this](Job &waiting) {
        if (!m_closedInCorrection.contains(Job::parentIdOf(waiting.id())))
            JobListRestore::makeWaiting(waiting);
        else if (waiting.state() == STOPPED)
            waiting.setState(STARTED);
    });
    // The records carried for each job are as many as the jobs: they are
    // chosen and put in order where the list is written, from copies of the
    // tables that cost this thread a few references. Chosen as
    // queuedParents chooses: a parent with records counted under it, or a
    // record of its very id. Such a record is counted under the id itself
    // unless the id holds a "_", so only those few keys are looked up here.
    QSet<QString> ownIds;
    for (const CarriedTexts *carried : {&m_writtenFiles, &m_analysedInputs}) {
        for (const QString &key : carried->joinedKeys()) {
            if (!m_store.recordsOfParent().contains(key) && m_store.contains(key))
                ownIds.insert(key);
        }
    }
    // The list those records are sealed for, and its proof that each of its
    // jobs' reads is recorded (a job without them reads nothing outside its
    // folders): also where no job has a record.
    const QByteArray sealed = !m_writtenFiles.isEmpty() || !m_store.isEmpty()
                                  ? JobListText::sealedListRecord().toUtf8()
                                  : QByteArray();
    // The records too are put in order where the list is written.
    JobListSnapshot snapshot;
    snapshot.completion = [records, written = m_writtenFiles, analysed = m_analysedInputs,
                           parents = m_store.recordsOfParent(), ownIds,
                           sealed](const JobListSnapshot::Visit &visit) {
        records.forEachInOrder(visit);
        const auto queued = [&parents, &ownIds](const QString &parentId) {
            return !parentId.isEmpty() && (parents.contains(parentId) || ownIds.contains(parentId));
        };
        // What the running jobs have written so far, so that after a crash
        // it can go again (and nothing else).
        for (const JobListPiece &piece : written.records(queued))
            visit(piece);
        if (!sealed.isEmpty())
            visit(sealed);
        for (const JobListPiece &piece : analysed.records(queued))
            visit(piece);
    };
    return snapshot;
}

QString JobManager::jobListText()
{
    finishLoads();
    const QVector<JobListPiece> records = snapshot().complete();
    const QByteArray separator = JobListText::separator().toUtf8();
    QByteArray text;
    for (const JobListPiece &record : records) {
        if (!text.isEmpty())
            text += separator;
        text += record.text();
    }
    return QString::fromUtf8(text);
}

bool JobManager::saveJobList(const QString &to)
{
    finishLoads();
    const QString path = relativeToAbsolutePath(to);
    QString error;
    if (m_writer->writeNow(path, snapshot(), false, &error))
        return true;
    sendMessage(ERROR, MessageText(tr("Couldn't save the job list %1: %2")).arg(path, error));
    return false;
}

void JobManager::saveJobListInBackground(const QString &to)
{
    if (to.isEmpty())
        return;
    finishLoads();
    m_writer->write(relativeToAbsolutePath(to), snapshot(), false, this);
}

QStringList JobManager::runningParents() const
{
    QStringList parents;
    for (auto it = m_parentClients.cbegin(); it != m_parentClients.cend(); ++it) {
        for (const QString &id : subJobIds(it.key())) {
            if (JobListRestore::isRunningState(job(id)->state())) {
                parents << it.key();
                break;
            }
        }
    }
    parents.sort();
    return parents;
}

void JobManager::stopForClosing(const QStringList &parentIDs)
{
    for (const QString &parentId : parentIDs) {
        m_stoppedForClosing.insert(parentId);
        // A job muxing its result again to mend its sync is saved as a
        // kill would leave it, its files kept: at the next start it goes
        // on with the correction, its first result the job's until then.
        QList<Job> records;
        for (const QString &id : subJobIds(parentId))
            records << *job(id);
        if (JobListRestore::correctedStep(records) >= 0) {
            m_closedInCorrection.insert(parentId);
            continue;
        }
        if (!m_stoppedToDiscard.contains(parentId))
            m_stoppedToDiscard << parentId;
    }
    stopJobs(parentIDs);
}

void JobManager::removeFilesOfStoppedJobs()
{
    // They run again from their start: the job side removes what they wrote,
    // by the record it kept of it.
    for (const QString &parentId : qAsConst(m_stoppedToDiscard)) {
        Client *client = clientFor(parentId);
        if (JobHandler *handler = client ? client->jobHandler(parentId) : nullptr)
            handler->discardForRestart();
    }
    m_stoppedToDiscard.clear();
}

bool JobManager::loadJobList(const QString &path)
{
    finishLoads();
    if (m_load) {
        // Asked for by a receiver of a step's signals: it follows that load.
        m_waitingLoads << qMakePair(path, false);
        return false;
    }
    if (!beginLoad(path, false))
        return false;
    loadStep(std::numeric_limits<int>::max());
    return m_lastLoadAccepted;
}

void JobManager::loadJobListInSteps(const QString &path)
{
    startLoad(path, false);
}

void JobManager::restoreJobList(const QString &path)
{
    startLoad(path, true);
}

void JobManager::startLoad(const QString &path, bool restoring)
{
    if (m_load) {
        m_waitingLoads << qMakePair(path, restoring);
        return;
    }
    m_loadYields = false;
    if (!beginLoad(path, restoring)) {
        emit jobListLoaded(path, false);
        return;
    }
    if (!loadStep(stepBudget) && !m_loadWaits)
        scheduleLoadStep();
}

void JobManager::yieldLoad()
{
    if (m_load)
        m_loadYields = true;
}

void JobManager::scheduleLoadStep()
{
    if (std::exchange(m_loadYields, false))
        m_yieldTimer->start();
    else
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
        } while (!ended && !m_loadWaits && !m_loadYields && clock.elapsed() < continuedStepMs);
        if (!ended && !m_loadWaits)
            scheduleLoadStep();
    } else if (!m_waitingLoads.isEmpty()) {
        const QPair<QString, bool> next = m_waitingLoads.takeFirst();
        startLoad(next.first, next.second);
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
        const QPair<QString, bool> next = m_waitingLoads.takeFirst();
        if (!beginLoad(next.first, next.second))
            emit jobListLoaded(next.first, false);
    }
}

bool JobManager::beginLoad(const QString &path, bool restoring)
{
    if (path.isEmpty())
        return false;
    sendMessage(JOBS, QStringLiteral("loadJobList from"), path);
    auto load = std::make_unique<ListLoad>(JobListText::knownToolNames(m_tools), path, restoring);
    load->reader.setPacking(true);
    const QString resolved = relativeToAbsolutePath(unquotePath(path));
    if (!QFile::exists(resolved))
        sendMessage(ERROR, QObject::tr("couldn't find"), resolved);
    if (!load->file.open(resolved)) {
        sendMessage(JOBS, QStringLiteral(" -> empty file, nothing to do"));
        return false;
    }
    m_load = std::move(load);
    emit loadingJobs(true);
    return true;
}

bool JobManager::loadStep(int budget)
{
    const QScopedValueRollback<bool> stepping(m_stepping, true);
    // The restored jobs' names are held again in a few folders.
    const OutputReservations::FoldersResolvedOnce foldersOnce;
    m_store.takeMadePacks();
    m_loadWaits = false;
    ListLoad &load = *m_load;
    const bool first = std::exchange(load.firstStep, false);
    QElapsedTimer clock;
    clock.start();
    const bool timed = budget != std::numeric_limits<int>::max();
    bool ended = false;
    if (!readList(load, budget, timed, clock, &ended))
        return ended;
    if (!load.read)
        return false;
    if (!load.grouped && !groupList(load, timed, first))
        return false;
    // What is left of the jobs once they are in (thousands of records'
    // texts in a long list) is freed on the packs' threads, a few hundred
    // jobs together: a task of its own for each cost more to start than its
    // freeing, and a load in one step must not hold a long list twice.
    std::vector<std::shared_ptr<ListLoad::Ahead>> taken;
    const auto letGo = [&taken] {
        if (!taken.empty())
            RecordPack::run([gone = std::exchange(taken, {})]() mutable { gone.clear(); });
    };
    const auto freed = qScopeGuard(letGo);
    while (budget > 0 && load.nextJob < load.jobs.size() && hasTimeLeft(clock, timed)) {
        // Its folders are looked at once while it is taken in.
        const JobFiles::ResolvedFolders resolvedOnce;
        // A restored job's checks (a job not restored has none) are made
        // ahead only where no job of its id is queued: one that is stays as
        // it is, or is replaced whole.
        const auto mayDecide = [this, &load](int job) {
            if (!load.restoring)
                return false;
            const QString parentId = Job::parentIdOf(load.jobs.at(job).first().id);
            return !m_parentClients.contains(parentId) && !m_store.holdsParent(parentId);
        };
        const auto packed = [&load](int job) {
            const auto &packs = load.parsed.packs;
            return job < packs.size() && !packs.at(job).isCanceled();
        };
        load.scheduled = qMax(load.scheduled, load.nextJob + 1);
        QVector<QPair<int, bool>> together;
        while (!first && load.scheduled < load.jobs.size()) {
            const int job = load.scheduled;
            const bool room = load.scheduled - load.nextJob <= readAheadShortJobs && load.packedAhead < readAheadJobs;
            // Short jobs go together once begun, so that they don't go one
            // by one as the jobs are taken in.
            if (!room && (packed(job) || together.isEmpty()))
                break;
            ++load.scheduled;
            if (packed(job)) {
                ++load.packedAhead;
                load.readAhead(job, mayDecide(job));
                continue;
            }
            together << qMakePair(job, mayDecide(job));
            if (together.size() == shortJobsTogether)
                load.readAheadTogether(std::exchange(together, {}));
        }
        if (!together.isEmpty())
            load.readAheadTogether(together);
        // From the event loop the step ends while the next job is still
        // being made, and the load goes on once it is.
        const auto next = load.ahead.constFind(load.nextJob);
        if (timed && next != load.ahead.cend() && !next->done.isFinished()) {
            m_loadWaits = true;
            m_loadWatch->setFuture(QFuture<void>(next->done));
            return false;
        }
        const bool madeBefore = load.ahead.contains(load.nextJob);
        if (madeBefore && packed(load.nextJob))
            --load.packedAhead;
        if (taken.size() >= aheadsFreedTogether)
            letGo();
        taken.push_back(madeBefore ? load.ahead.take(load.nextJob).take()
                                   : load.madeNow(load.nextJob, mayDecide(load.nextJob)));
        ListLoad::Ahead &ahead = *taken.back();
        const QVector<JobListText::ParsedRecord> texts = std::move(load.jobs[load.nextJob]);
        load.jobs[load.nextJob] = QVector<JobListText::ParsedRecord>();
        const std::shared_ptr<const RecordPack> pack = load.parsed.packOf(load.nextJob);
        // One empty future stands for every pack taken: a new one each would
        // leave a long list a hundred thousand of them to free at its end.
        static const QFuture<std::shared_ptr<const RecordPack>> noPack;
        if (pack)
            load.parsed.packs[load.nextJob] = noPack;
        ++load.nextJob;
        const QString parentId = Job::parentIdOf(texts.first().id);
        m_takenIn = TakenIn{parentId, QString(), JobFileRecord()};
        const auto takenIn = qScopeGuard([this] { m_takenIn = TakenIn(); });
        load.reader.forget(parentId);
        // A job the queue is running or holds stopped on a client stays as
        // it is: loaded records never join it.
        if (m_parentClients.contains(parentId)) {
            load.parsed.refusals << tr("job %1: the queue's job %1 runs or waits on a client; it goes on as it is, "
                                       "and the list's job %1 is not loaded")
                                        .arg(parentId);
            load.parsed.refusedParents.insert(parentId);
            continue;
        }
        // A loaded job replaces a queued job of the same id as a whole, so a
        // record of the file never acts together with records from elsewhere.
        if (m_store.holdsParent(parentId)) {
            deleteRecords(subJobIds(parentId));
            emit removeJobs(parentId);
        }
        // What the job of that id wrote is no file of the loaded one.
        m_writtenFiles.remove(parentId);
        // Taken, not copied: the texts of the parsed list go as their jobs
        // are filed, so a long list is never held twice.
        load.parsed.analysedInputs.remove(parentId);
        if (ahead.analysed)
            m_analysedInputs.insertMade(parentId, ahead.analysedItem);
        else
            m_analysedInputs.remove(parentId);
        m_fromStoredList.insert(parentId);
        const QVector<QByteArray> &kept = ahead.texts;
        CollectedMessages::send(ahead.messages);
        // A list from elsewhere never says what may be deleted.
        load.parsed.writtenFiles.remove(parentId);
        if (load.restoring && !ahead.decided) {
            ahead.restored = JobListRestore::restoredJob(ahead.records, ahead.written, ahead.unproven,
                                                         load.proof.readsRecorded);
            if (!ahead.restored.writtenText.isEmpty())
                ahead.writtenItem = CarriedTexts::made(&JobListText::writtenFilesRecord, parentId,
                                                       ahead.restored.writtenText);
        }
        if (load.restoring && !ahead.restored.runsAgain.isEmpty())
            load.show.runsAgain(ahead.restored.runsAgain, ahead.restored.interrupted, ahead.restored.removedFiles,
                                ahead.restored.unprovenThere);
        QList<Job> &records = load.restoring ? ahead.restored.records : ahead.records;
        bool reset = false;
        if (load.restoring) {
            reset = ahead.restored.reset;
            if (!ahead.restored.writtenText.isEmpty()) {
                m_writtenFiles.insertMade(parentId, ahead.writtenItem);
                m_takenIn.text = ahead.restored.writtenText;
                m_takenIn.record = ahead.restored.written;
            }
            if (!ahead.restored.unprovenThere.isEmpty())
                load.show.noteUnprovenThere();
        } else if (!ahead.readsText.isEmpty()) {
            m_writtenFiles.insertMade(parentId, ahead.writtenItem);
        }
        // What was made ahead holds while the temporary path set in Config
        // is the one it was made for.
        const bool madeAhead = ahead.looked && ahead.configured == JobFolders::configuredTempPath();
        bool moved = false;
        if (!madeAhead || ahead.mayMoveFolders) {
            moved = JobListFolders::moveIntoOwnFolder(records);
            moved = JobListFolders::followTempPathChange(records, writtenFilesOf(parentId)) || moved;
        }
        reset = moved || reset;
        load.reset = load.reset || reset;
        if (load.restoring)
            JobListRestore::claimFilesMadeForJob(ahead.restored.claims);
        bool allUnchanged = ahead.allUnchanged;
        // Taken: each text goes to the store as it is, untouched here.
        QVector<QByteArray> keptTexts = std::move(ahead.keptTexts);
        std::shared_ptr<const RecordPack> keptPack = ahead.keptPack;
        // Held once its folders stand where they go: a move makes its steps
        // wait to run again.
        const QString &heldReason = load.restoring ? ahead.restored.heldReason : ahead.heldReason;
        const bool held = madeAhead && !moved ? ahead.held : JobListRestore::holdForTheUser(records, heldReason);
        const bool failed = JobListRestore::endedFailed(records);
        const bool noted = failed && JobListRestore::noteEarlierFailure(records);
        // What was made ahead holds the hold already.
        if (!madeAhead || moved || noted) {
            keptTexts = JobListRestore::keptTextsOf(records, kept, reset || held || noted, &allUnchanged);
            keptPack.reset();
        } else {
            for (Job &record : records)
                JobListRestore::prepareLoadedRecord(record);
        }
        if (held)
            emit rowTextToShare(heldReason);
        for (int i = 0; i < records.size(); ++i)
            fileRecord(records[i], std::move(keptTexts[i]));
        // Kept together, deflated, until one of them is needed: as read,
        // where nothing of it changed and its records stand in id order.
        const std::shared_ptr<const RecordPack> keptIn = allUnchanged ? pack : keptPack;
        QStringList packOrder;
        for (int i = 0; keptIn && i < records.size(); ++i)
            packOrder << records.at(i).id();
        if (keptIn && packOrder == subJobIds(parentId))
            m_store.keepPacked(packOrder, keptIn);
        else
            m_store.packLater(parentId);
        load.show.filed(parentId, held ? heldReason : QString());
        // A restored job still to run holds its name again, as it did when
        // it was queued; a failed one holds it no more, as in its run.
        if (load.restoring && !failed)
            JobListRestore::holdNameOf(records);
        QString start;
        for (int i = 0; i < records.size() && start.isEmpty(); ++i)
            start = records.at(i).startTime();
        emit startEndFor(parentId, start, records.last().endTime());
        // Texts as the reader made them here go here with the list's own
        // references to them: freed on the packs' threads, each waits for
        // this thread's heap.
        if (!ahead.texts.isEmpty() && ahead.texts.first().constData() == texts.first().text.constData())
            ahead.texts = QVector<QByteArray>();
        budget -= fileCost * records.size();
    }
    if (load.nextJob < load.jobs.size())
        return false;
    endLoad(true);
    return true;
}

bool JobManager::readList(ListLoad &load, int &budget, bool timed, const QElapsedTimer &clock, bool *ended)
{
    while (!load.read && budget > 0 && hasTimeLeft(clock, timed)) {
        // From the event loop the reading waits for the packs' threads
        // where it is far ahead of them, so that the text it holds stays
        // small whatever else the machine runs.
        QFuture<void> pending;
        if (timed && !load.reader.keepsUp(readAheadJobs, &pending)) {
            m_loadWaits = true;
            m_loadWatch->setFuture(pending);
            return false;
        }
        // The next part only once the records read so far are used up, so
        // the text held stays small.
        if (load.wantsText && load.file.isOpen()) {
            load.reader.append(load.file.readPart());
            if (!load.file.isOpen())
                load.reader.finish();
            budget -= partCost;
        }
        if (load.reader.wasEmpty() && !load.file.isOpen()) {
            sendMessage(JOBS, QStringLiteral(" -> empty file, nothing to do"));
            endLoad(false);
            *ended = true;
            return false;
        }
        const int before = load.reader.count();
        const int allowed = qMin(qMax(1, budget / readCost), timed ? readBatch : budget);
        load.read = load.reader.read(allowed);
        const int done = load.reader.count() - before;
        budget -= done * readCost;
        load.wantsText = done < allowed;
    }
    return true;
}

bool JobManager::groupList(ListLoad &load, bool timed, bool first)
{
    QFuture<void> pending;
    if (timed && !first && !load.reader.carriedTaken(&pending)) {
        m_loadWaits = true;
        m_loadWatch->setFuture(pending);
        return false;
    }
    load.grouped = true;
    load.parsed = load.reader.takeParsed();
    load.proof = JobListProof::of(load.parsed);
    load.jobs = std::move(load.parsed.jobs);
    load.parsed.jobs.clear();
    refuseUnsealedList(load);
    return true;
}

void JobManager::refuseUnsealedList(ListLoad &load)
{
    // Changed since, never an older release's list: nothing it records
    // proves anything.
    if (!load.proof.refusesEveryJob)
        return;
    for (const QVector<JobListText::ParsedRecord> &job : qAsConst(load.jobs)) {
        const QString parentId = Job::parentIdOf(job.first().id);
        load.parsed.refusals << tr("job %1: the saved queue was written by a release that seals its records, but its "
                                   "seal is missing; the job is not loaded")
                                    .arg(parentId);
        load.parsed.refusedParents.insert(parentId);
    }
    load.jobs.clear();
}

void JobManager::letHeldJobRead(const QString &parentId)
{
    JobFileRecord written = writtenFilesOf(parentId);
    if (!written.readsUnproven())
        return;
    QList<Job> records;
    const QStringList ids = subJobIds(parentId);
    for (const QString &id : ids) {
        if (const Job *record = job(id))
            records << *record;
    }
    const QStringList files = JobListRestore::readsOutsideFolders(records);
    written.noteReads(parentId, files);
    keepWrittenFiles(parentId, written);
    for (const QString &id : ids) {
        Job *record = job(id);
        if (!record || !record->progress().section(QStringLiteral(" ### "), 1).startsWith(JobListRestore::heldWords()))
            continue;
        record->setProgress(QStringLiteral("0"));
        emit updateJob(record);
    }
    QStringList shown;
    for (const QString &file : files)
        shown << QDir::toNativeSeparators(file);
    sendMessage(LOG | CONSOLE, MessageText(tr("Job %1 may read %2 outside its folders: you started it."))
                                   .arg(parentId, shown.join(QStringLiteral(", "))));
    emit queueChanged();
}

QStringList JobManager::removeWrittenFiles(const QString &parentId, const QList<Job> &records,
                                           const QStringList &alsoGo)
{
    // The record is one this run made or took in proven.
    JobFileRecord written = writtenFilesOf(parentId);
    m_writtenFiles.remove(parentId);
    return removeWrittenFiles(parentId, written, records, alsoGo);
}

QStringList JobManager::removeWrittenFiles(const QString &parentId, JobFileRecord written, const QList<Job> &records,
                                           const QStringList &alsoGo)
{
    const QStringList removed = JobListRestore::removeOwnFiles(parentId, written, records, alsoGo);
    if (!written.isEmpty())
        keepWrittenFiles(parentId, written);
    return removed;
}

QStringList JobManager::filesMadeForJobThatGo(const QString &parentId) const
{
    // A file several queued jobs use goes with the last of them.
    QStringList files;
    const JobFileRecord written = JobFileRecord::fromText(m_writtenFiles.value(parentId));
    for (const JobFileRecord::Entry &entry : written.entries()) {
        if (entry.madeForJob && ProgramFiles::contains(entry.path) && ProgramFiles::release(entry.path))
            files << entry.path;
    }
    return files;
}

JobFileRecord JobManager::writtenFilesOf(const QString &parentId) const
{
    const QString text = m_writtenFiles.value(parentId);
    if (!m_takenIn.parentId.isEmpty() && m_takenIn.parentId == parentId && !text.isEmpty() && m_takenIn.text == text)
        return m_takenIn.record;
    return JobFileRecord::fromText(text);
}

void JobManager::keepWrittenFiles(const QString &parentId, const JobFileRecord &record)
{
    const QString text = record.toText();
    m_writtenFiles.insert(parentId, text);
    if (m_takenIn.parentId == parentId) {
        m_takenIn.text = text;
        m_takenIn.record = record;
    }
}

void JobManager::endLoad(bool accepted)
{
    const std::unique_ptr<ListLoad> load = std::move(m_load);
    m_loadWaits = false;
    m_store.takeMadePacks();
    emit loadingJobs(false);
    const bool whole = load->parsed.refusals.isEmpty();
    // A crash may have left a job's data file without its job (removed, or
    // refused now): it goes, when the list proves the program wrote it.
    if (load->restoring && accepted)
        removeDataFilesOfUnloadedJobs(load->parsed.writtenFiles, load->proof.sealedFor);
    const QString whyUnproven = load->show.saysUnproven(m_unprovenSaid)
                                    ? load->proof.whyUnproven(load->parsed, m_proofKeyNotice, m_proofKeyFile)
                                    : QString();
    load->show.sayEnd(load->parsed.refusals, whyUnproven, &m_unprovenSaid);
    if (!whole && load->restoring)
        emit jobListDamaged(load->path, load->parsed.refusals, load->show.filedJobs());
    m_lastLoadAccepted = accepted && whole;
    // A list asked for meanwhile starts from the event loop, after those
    // waiting for this one have heard of its end.
    if (!m_waitingLoads.isEmpty())
        m_loadTimer->start();
    // A list restored as it was needs no writing back.
    if (load->show.filedJobs() > 0 && (!load->restoring || load->reset || !whole))
        emit queueChanged();
    emit jobListLoaded(load->path, accepted && whole);
    releaseInSlices(std::move(load->parsed.packs), this);
}
