#include "app/system/Monitoring.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QtConcurrent>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The re-checks a file must stay unchanged for (its quiet time): a writer
// may close a file and open it again to go on, and writers of other users or
// machines can't be seen at all.
const int settleMs = 1000;
const int quietIntervals = 10;

// The files below folder that a process of this user's (every process for
// root) holds open for writing. Processes of other users are not looked at:
// their open files can't be read.
QSet<QString> filesOpenForWriting(const QString &folder)
{
    QSet<QString> open;
    const uid_t user = ::getuid();
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        bool numeric = false;
        process.toLongLong(&numeric);
        if (!numeric)
            continue;
        struct stat owner {};
        if (user != 0
            && (::stat(QFile::encodeName(QStringLiteral("/proc/") + process).constData(), &owner) != 0
                || owner.st_uid != user))
            continue;
        const QString fdFolder = QStringLiteral("/proc/") + process + QStringLiteral("/fd");
        QDir fds(fdFolder);
        if (!fds.exists())
            continue; // ended meanwhile
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QString &fd : entries) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (!target.startsWith(prefix))
                continue;
            QFile fdInfo(QStringLiteral("/proc/") + process + QStringLiteral("/fdinfo/") + fd);
            if (!fdInfo.open(QIODevice::ReadOnly))
                continue; // closed meanwhile
            for (const QByteArray &line : fdInfo.readAll().split('\n')) {
                if (!line.startsWith("flags:"))
                    continue;
                bool ok = false;
                const int flags = line.mid(6).trimmed().toInt(&ok, 8);
                if (!ok || (flags & O_ACCMODE) != O_RDONLY)
                    open.insert(target);
            }
        }
    }
    return open;
}

// Names in folder whose bytes are no text of the file-name encoding (UTF-8):
// Qt's listing leaves them out, so they are read here as the bytes they are.
QStringList undecodableNames(const QString &folder)
{
    QStringList names;
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == ".." || QFile::encodeName(QFile::decodeName(raw)) == raw)
            continue;
        names << QString::fromUtf8(raw);
    }
    ::closedir(listing);
    return names;
}

// Control characters have no place in a file name that reaches logs and
// command texts, and the list separator would split one name into several
// paths of the input list.
bool isRefusedName(const QString &name)
{
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return name.contains(CommandText::fieldSeparator());
}

// The name as it may be shown: control characters as "?" (the message
// escapes markup).
QString shownName(QString name)
{
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return name;
}

} // namespace

Monitoring::Monitoring(QObject *parent, const QString &monitorFolder, VidraxModel *inputModel, QObject *inputTab,
                       const QString &autoAdd)
    : QObject(parent)
    , m_monitorFolder(monitorFolder)
    , m_inputModel(inputModel)
    , m_inputTab(inputTab)
    , m_autoAdd(autoAdd)
{
    setObjectName(QStringLiteral("FolderMonitoring"));
    m_recheck.setSingleShot(true);
    // Not early: a file must have stayed unchanged for the whole interval.
    m_recheck.setTimerType(Qt::PreciseTimer);
    m_recheck.setInterval(settleMs);
    connect(&m_recheck, &QTimer::timeout, this, &Monitoring::retryMonitorFile);
    connect(&m_writersLook, &QFutureWatcher<Writers>::finished, this, &Monitoring::takeWriters);
    m_clock.start();
}

// A look still running touches nothing of this object: it is left to end
// on the pool.
Monitoring::~Monitoring() = default;

void Monitoring::setRecheckInterval(int milliseconds)
{
    m_recheck.setInterval(milliseconds);
}

void Monitoring::setQuietTime(int milliseconds)
{
    m_quietMs = milliseconds;
}

qint64 Monitoring::quietTime() const
{
    return m_quietMs >= 0 ? qMax<qint64>(m_quietMs, m_recheck.interval())
                          : qint64(quietIntervals) * m_recheck.interval();
}

void Monitoring::setupMonitoring(QObject *miscTab)
{
    sendMessage(GUI, QStringLiteral("Setting up folder monitoring,..."));
    if (m_monitorFolder.trimmed().isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> not monitoring folder since there is no folder to monitor."));
        return;
    }
    const QString watched = relativeToAbsolutePath(m_monitorFolder);
    if (m_autoAdd != QLatin1String("add") && m_autoAdd != QLatin1String("addStart")) {
        if (m_autoAdd.isEmpty())
            sendMessage(GUI, QStringLiteral(" -> not monitoring folder since 'autoAdd' is not set."));
        else
            sendMessage(GUI, QStringLiteral(" auto add is set to"), m_autoAdd);
        return;
    }
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        checkedConnect(m_watcher, SIGNAL(directoryChanged(QString)), this, SLOT(monitorFileChanged(QString)));
        // A file handed over that changes afterwards (written on after a
        // pause) is looked at again.
        checkedConnect(m_watcher, SIGNAL(fileChanged(QString)), this, SLOT(retryMonitorFile()));
    }
    // A folder that does not exist (yet) is not watched; checks find nothing in it.
    if (!m_watcher->directories().contains(watched) && QFileInfo(watched).isDir())
        m_watcher->addPath(watched);
    sendMessage(GUI, QStringLiteral(" monitoring folder"), watched);
    if (miscTab
        && !QMetaObject::invokeMethod(miscTab, "showMonitoredFolder", Qt::DirectConnection,
                                      Q_ARG(QString, absoluteToRelativePath(watched)))) {
        sendMessage(ERROR, MessageText(QStringLiteral("Couldn't call showMonitoredFolder on %1")).arg(miscTab->objectName()));
    }
    checkMonitoredFolder();
}

void Monitoring::monitorFileChanged(const QString &path)
{
    if (path.isEmpty())
        return;
    sendMessage(GUI, QStringLiteral("checking monitored folder"), path);
    checkMonitoredFolder();
}

void Monitoring::retryMonitorFile()
{
    monitorFileChanged(m_monitorFolder);
}

void Monitoring::setCreatingJobs(bool creatingJobs)
{
    m_creatingJobs = creatingJobs;
}

QString Monitoring::keyOf(const QString &path)
{
    return QDir::cleanPath(relativeToAbsolutePath(path));
}

Monitoring::FileStamp Monitoring::stampOf(const QString &path)
{
    const QFileInfo info(path);
    FileStamp stamp;
    if (info.isFile()) {
        stamp.size = info.size();
        stamp.modified = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

void Monitoring::setProcessedFiles(const QStringList &files)
{
    for (const QString &file : files) {
        const QString key = keyOf(file);
        m_sightings.remove(key);
        // A file handed over here keeps the stamp it had then: one that has
        // changed since is new again.
        if (!m_processedFiles.contains(key))
            m_processedFiles.insert(key, stampOf(key));
    }
}

bool Monitoring::acceptName(const QString &name)
{
    if (!isRefusedName(name))
        return true;
    if (!m_refusedNames.contains(name)) {
        m_refusedNames.insert(name);
        sendMessage(ERROR | LOG, MessageText(tr("The watch folder holds a file whose name contains control characters or "
                                    "\" :*: \"; it is not processed: %1"))
                                     .arg(shownName(name)));
    }
    return false;
}

void Monitoring::refuseUnreadableName(const QString &name)
{
    if (m_refusedNames.contains(name))
        return;
    m_refusedNames.insert(name);
    sendMessage(ERROR | LOG, MessageText(tr("The watch folder holds a file whose name is not valid UTF-8 (shown with "
                                            "\"%1\" for what can't be read); it is not processed: %2"))
                                 .arg(QString(QChar::ReplacementCharacter), shownName(name)));
}

bool Monitoring::isComplete(const QString &path, const FileStamp &stamp, const QString &folder,
                            QHash<QString, Sighting> &sightings)
{
    const qint64 now = m_clock.elapsed();
    Sighting sighting = m_sightings.value(path);
    if (sighting.stamp != stamp || sighting.stamp.size < 0)
        sighting = Sighting{stamp, now};
    // The writers are looked up only for a file that has held still, and a
    // look counts only when it began after the file took its stamp.
    if (now - sighting.since >= m_recheck.interval()) {
        if (m_writersSince >= sighting.since) {
            const bool written = m_writers.open.contains(path) || m_writers.open.contains(QFileInfo(path).canonicalFilePath());
            if (!written && now - sighting.since >= quietTime())
                return true;
        }
        // A writer may have let go since the last look: one look a re-check
        // interval at most.
        if (m_writersAsked < 0 || now - m_writersAsked >= m_recheck.interval() || m_writersSince < sighting.since)
            askForWriters(folder);
    }
    sightings.insert(path, sighting);
    return false;
}

void Monitoring::askForWriters(const QString &folder)
{
    if (m_writersLook.isRunning())
        return;
    m_writersAsked = m_clock.elapsed();
    m_writersLook.setFuture(QtConcurrent::run([folder] { return writersIn(folder); }));
}

void Monitoring::takeWriters()
{
    m_writers = m_writersLook.result();
    m_writersSince = m_writersAsked;
    checkMonitoredFolder();
}

Monitoring::Writers Monitoring::writersIn(const QString &folder)
{
    Writers writers;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    writers.open = filesOpenForWriting(canonical.isEmpty() ? folder : canonical);
    return writers;
}

void Monitoring::forgetVanishedFiles()
{
    for (auto it = m_processedFiles.begin(); it != m_processedFiles.end();) {
        if (QFileInfo(it.key()).isFile()) {
            ++it;
        } else {
            if (m_watcher)
                m_watcher->removePath(it.key());
            it = m_processedFiles.erase(it);
        }
    }
}

bool Monitoring::handOver(const QStringList &files)
{
    const QString input = files.join(CommandText::fieldSeparator());
    if (m_inputTab
        && QMetaObject::invokeMethod(m_inputTab, "setInput", Qt::DirectConnection, Q_ARG(QString, input),
                                     Q_ARG(bool, true))) {
        return true;
    }
    sendMessage(ERROR, QStringLiteral("Couldn't hand the new files of the watch folder to the input tab"));
    return false;
}

void Monitoring::checkMonitoredFolder()
{
    if (!m_inputModel)
        return;
    sendMessage(GUI, QStringLiteral("checking monitored folder,.."));
    QString folder = m_monitorFolder.trimmed();
    sendMessage(GUI, QStringLiteral(" folder"), folder);
    if (folder.isEmpty()) {
        sendMessage(GUI, QStringLiteral("-> nothing to do, monitoring path is empty"));
        return;
    }
    if (m_creatingJobs) {
        // The files of the running job creation are reported afterwards;
        // looking now would hand them over a second time.
        sendMessage(GUI, QStringLiteral(" -> jobs are being created, checking again later"));
        if (!m_recheck.isActive())
            m_recheck.start();
        return;
    }
    folder = keyOf(folder);
    const QStringList names = collectFilesBySuffix(folder, QString(), 1);

    sendMessage(LOG, tr("Filtering input files,.."));
    QStringList ignored;
    ignoredInputExtensions(m_inputModel->getString(QStringLiteral("onlySupportInputExtensions")),
                           m_inputModel->getString(QStringLiteral("ignoreInputExtensions")), ignored);
    int ignoredCount = 0;
    QStringList kept;
    filterInputFiles(names, ignored, ignoredCount, kept);

    for (const QString &name : undecodableNames(folder))
        refuseUnreadableName(name);
    forgetVanishedFiles();
    QStringList newFiles;
    QList<FileStamp> newStamps;
    QHash<QString, Sighting> sightings;
    for (const QString &name : qAsConst(kept)) {
        if (!acceptName(name))
            continue;
        const QString path = QDir(folder).filePath(name);
        const FileStamp stamp = stampOf(path);
        if (stamp.size < 0)
            continue; // gone meanwhile
        const auto processed = m_processedFiles.constFind(path);
        if (processed != m_processedFiles.constEnd() && *processed == stamp)
            continue;
        if (!isComplete(path, stamp, folder, sightings)) {
            sendMessage(GUI, QStringLiteral(" -> still being written"), path);
            continue;
        }
        newFiles << path;
        newStamps << stamp;
    }
    m_sightings = sightings;
    // A file that waits for its writer is looked at again, also when no
    // change of the folder is reported.
    if (!m_sightings.isEmpty() && !m_recheck.isActive())
        m_recheck.start();

    if (newFiles.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> no new files"));
        return;
    }
    if (!handOver(newFiles))
        return;
    for (int i = 0; i < newFiles.size(); ++i) {
        m_processedFiles.insert(newFiles.at(i), newStamps.at(i));
        if (m_watcher && !m_watcher->files().contains(newFiles.at(i)))
            m_watcher->addPath(newFiles.at(i));
    }
    sendMessage(LOG, tr("Detected new files for processing"), newFiles);
}
