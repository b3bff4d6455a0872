/*
 * Keeps the queue's list file up to date and reports the outcome of each write to the manager. A
 * queue change starts a timer, whose timeout hands a snapshot to the manager's writer; the answer
 * comes back as a signal and is paired with a change number from a list kept in write order. While
 * the saved list loads, writes are held back and one is made afterwards if anything changed. A
 * list that could not be loaded whole is renamed, or else blocks writing.
 */
#include "jobs/queue/JobListAutosave.h"

#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/queue/JobManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

JobListAutosave::JobListAutosave(JobManager *manager, const QString &path, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_path(path)
    , m_writer(manager->jobListWriter())
    , m_timer(new QTimer(this))
{
    // Changes made together (a batch of jobs, a start) make one write.
    m_timer->setSingleShot(true);
    // Zero fires once control is back in the event loop, so ten changes made in one handler still
    // give a single snapshot.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &JobListAutosave::write);
    connect(m_manager, &JobManager::queueChanged, this, &JobListAutosave::saveSoon);
    connect(m_manager, &JobManager::jobListDamaged, this, &JobListAutosave::damaged);
    connect(m_manager, &JobManager::jobListLoaded, this, [this](const QString &loaded, bool) { restored(loaded); });
    connect(m_writer, &JobListWriter::written, this,
            [this](const QString &written, bool ok, const QString &error, const QObject *requester) {
        // The writer is shared, so the end of a write requested elsewhere must not take a number
        // from the list.
        if (requester != this)
            return;
        if (!ok)
            sendMessage(ERROR, MessageText(tr("Couldn't save the job queue to %1: %2")).arg(written, error));
        quint64 number = 0;
        if (!m_writeNumbers.isEmpty()) {
            // With 5, 7 and 9 listed, the end of the first write takes 5; 7 was replaced by 9
            // while waiting and gets no answer of its own, so only 9 stays.
            number = m_writeNumbers.takeFirst();
            // Of the writes that waited meanwhile the writer keeps the newest.
            if (m_writeNumbers.size() > 1)
                m_writeNumbers = {m_writeNumbers.last()};
        }
        if (m_manager)
            m_manager->listKept(number, ok);
        emit saved(ok);
    });
    // The steps of jobs wait for their claims to be written here.
    m_manager->setListKept(true);
}

void JobListAutosave::disable()
{
    m_disabled = true;
    if (m_manager)
        m_manager->setListKept(false);
}

JobListAutosave::~JobListAutosave()
{
    if (m_manager)
        m_manager->setListKept(false);
}

void JobListAutosave::restore()
{
    const QFileInfo file(m_path);
    if (!file.exists())
        return;
    if (!file.isReadable()) {
        damaged(m_path, {tr("the file can't be read")}, 0);
        return;
    }
    // A queue of thousands takes a moment to come in.
    sendMessage(LOG | CONSOLE, MessageText(tr("Loading the saved job queue %1,...")).arg(QDir::toNativeSeparators(m_path)));
    // Set before the load starts, because restored ignores an end that arrives while this is false
    // and saveSoon would write a half-loaded queue.
    m_restoring = true;
    m_manager->restoreJobList(m_path);
}

// Neither m_disabled nor m_blocked is ever cleared, so either one stops writing for the life of
// this object.
bool JobListAutosave::mayWrite() const
{
    return m_writer && !m_disabled && !m_blocked && !m_path.isEmpty();
}

void JobListAutosave::saveSoon()
{
    if (!mayWrite()) {
        // Nothing is written: no step waits for it.
        if (m_manager)
            m_manager->listKept(m_manager->changeNumber(), false);
        return;
    }
    // The list on disk holds the jobs not read yet.
    if (m_restoring) {
        // One flag is enough for any number of changes: restored makes a single write of the whole
        // queue.
        m_pending = true;
        return;
    }
    m_timer->start();
}

void JobListAutosave::write()
{
    // Asked again because writing may have been disabled or blocked, or a load begun, after the
    // timer was started.
    if (!mayWrite() || m_restoring)
        return;
    // Appended before the write is requested, so that its end finds the number in the list.
    m_writeNumbers.append(m_manager->changeNumber());
    m_writer->write(m_path, m_manager->snapshot(), true, this);
}

bool JobListAutosave::saveNow()
{
    // A timer still running would write the same queue a second time.
    m_timer->stop();
    if (!mayWrite())
        return false;
    if (m_restoring) {
        sendMessage(LOG | CONSOLE, MessageText(tr("The saved job queue was still being loaded: %1 stays as it was.")).arg(m_path));
        return false;
    }
    QString error;
    const quint64 number = m_manager->changeNumber();
    const bool ok = m_writer->writeNow(m_path, m_manager->snapshot(), true, &error);
    if (!ok)
        sendMessage(ERROR, MessageText(tr("Couldn't save the job queue to %1: %2")).arg(m_path, error));
    // The writes that waited are dropped.
    m_writeNumbers = m_writeNumbers.mid(0, 1);
    // If 4, 6 and 8 were listed, only 4 is left for the signal handler. The number of this write
    // never enters the list and is reported here directly.
    m_manager->listKept(number, ok);
    emit saved(ok);
    return ok;
}

void JobListAutosave::restored(const QString &path)
{
    // The manager also announces lists loaded from other paths; these must not end the wait for
    // this one.
    if (!m_restoring || path != m_path)
        return;
    m_restoring = false;
    if (m_pending) {
        m_pending = false;
        saveSoon();
    }
}

void JobListAutosave::damaged(const QString &path, const QStringList &refusals, int loadedJobs)
{
    if (path != m_path)
        return;
    const QString aside = damagedName(m_path);
    MessageText message = MessageText(tr("Couldn't load every job of the saved job queue %1 (%2 job(s) were "
                                         "loaded):"))
                              .arg(QDir::toNativeSeparators(m_path))
                              .arg(loadedJobs);
    for (const QString &refusal : refusals)
        message = message + QStringLiteral("<br/>") + MessageText(QStringLiteral("%1")).arg(refusal);
    // Renaming writes nothing: the list stays exactly as it was.
    if (QFile::rename(m_path, aside)) {
        m_damagedCopy = aside;
        message = message + QStringLiteral("<br/>")
                  + MessageText(tr("The list as it was is kept as %1.")).arg(QDir::toNativeSeparators(aside));
    } else {
        // Without this the next queue change would write over the only copy of the jobs that were
        // not loaded.
        m_blocked = true;
        message = message + QStringLiteral("<br/>")
                  + MessageText(tr("It couldn't be moved aside, so it stays as it was and the queue is not saved "
                                   "until Vidrax starts again."));
    }
    sendMessage(ERROR, message);
}

// The time goes before the last suffix: a.b.xml becomes a.b.damaged-TIME.xml, and if that exists
// a.b.damaged-TIME-2.xml, then -3 and so on.
QString JobListAutosave::damagedName(const QString &path)
{
    const QFileInfo file(path);
    const QString stem = file.completeBaseName() + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString name = file.dir().filePath(stem + suffix);
    for (int number = 2; QFileInfo::exists(name); ++number)
        name = file.dir().filePath(stem + QLatin1Char('-') + QString::number(number) + suffix);
    return name;
}
