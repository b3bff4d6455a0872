#include "app/system/Monitoring.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

const int defaultRecheckMs = 1000;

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
    m_recheck.setInterval(defaultRecheckMs);
    connect(&m_recheck, &QTimer::timeout, this, &Monitoring::retryMonitorFile);
    m_clock.start();
}

Monitoring::~Monitoring() = default;

void Monitoring::setRecheckInterval(int milliseconds)
{
    m_recheck.setInterval(milliseconds);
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
        m_processedFiles.insert(key, stampOf(key));
        m_sightings.remove(key);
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

bool Monitoring::isComplete(const QString &path, const FileStamp &stamp, QHash<QString, Sighting> &sightings)
{
    const qint64 now = m_clock.elapsed();
    Sighting sighting = m_sightings.value(path);
    if (sighting.stamp != stamp || sighting.stamp.size < 0)
        sighting = Sighting{stamp, now};
    if (now - sighting.since >= m_recheck.interval())
        return true;
    sightings.insert(path, sighting);
    return false;
}

void Monitoring::forgetVanishedFiles()
{
    for (auto it = m_processedFiles.begin(); it != m_processedFiles.end();) {
        if (QFileInfo(it.key()).isFile())
            ++it;
        else
            it = m_processedFiles.erase(it);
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
        if (!isComplete(path, stamp, sightings)) {
            sendMessage(GUI, QStringLiteral(" -> still being written"), path);
            continue;
        }
        newFiles << path;
        newStamps << stamp;
    }
    m_sightings = sightings;
    if (!m_sightings.isEmpty() && !m_recheck.isActive())
        m_recheck.start();

    if (newFiles.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> no new files"));
        return;
    }
    if (!handOver(newFiles))
        return;
    for (int i = 0; i < newFiles.size(); ++i)
        m_processedFiles.insert(newFiles.at(i), newStamps.at(i));
    sendMessage(LOG, tr("Detected new files for processing"), newFiles);
}
