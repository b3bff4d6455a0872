#include "jobs/execution/ResultCheckFolder.h"

#include "platform/ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace ResultCheckFolder {

namespace {

const QString folderPrefix = QStringLiteral("vidrax-check-");
const QString noteName = QStringLiteral("made-by");
const QByteArray noteHead = QByteArrayLiteral("Vidrax result check");

// Who made a folder: its first line, then the process id, what tells that
// run of it apart, and the namespace its id is one of.
QByteArray noteOf(qint64 pid, const QString &instance, const QString &idSpace)
{
    return noteHead + '\n' + QByteArray::number(pid) + '\n' + instance.toLatin1() + '\n' + idSpace.toLatin1() + '\n';
}

// The note in folder names a process that is gone; false where it is no
// note of ours or its process still runs.
bool madeByEndedProcess(const QString &folder)
{
    const QString path = QDir(folder).filePath(noteName);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > 256)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() != 5 || lines.at(0) != noteHead || !lines.at(4).isEmpty() || lines.at(2).isEmpty())
        return false;
    // An id another namespace gave (a program in a container sharing the
    // folder) says nothing of the processes seen from here.
    const QString idSpace = Platform::processIdSpace();
    if (idSpace.isEmpty() || QString::fromLatin1(lines.at(3)) != idSpace)
        return false;
    bool numeric = false;
    const qint64 pid = lines.at(1).toLongLong(&numeric);
    if (!numeric || pid <= 0)
        return false;
    // Another run under the same id (after a restart of the machine, or
    // once ids came round again) is no maker either; a process that runs
    // but can't be told apart may be it.
    if (!Platform::processExists(pid))
        return true;
    const QString running = Platform::processInstance(pid);
    return !running.isEmpty() && running != QString::fromLatin1(lines.at(2));
}

} // namespace

bool isDecodedName(const QString &name)
{
    static const QRegularExpression decoded(QStringLiteral("^[av][01]$"));
    return decoded.match(name).hasMatch();
}

std::unique_ptr<QTemporaryDir> make(QString *problem)
{
    // mkdtemp: a new name, mode 0700.
    auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(folderPrefix + QStringLiteral("XXXXXX")));
    if (!folder->isValid()) {
        *problem = folder->errorString();
        return nullptr;
    }
    const qint64 pid = QCoreApplication::applicationPid();
    // Written plainly, not synced to disk: a note cut short proves nothing,
    // and its folder stays.
    QFile note(folder->filePath(noteName));
    const QByteArray text = noteOf(pid, Platform::processInstance(pid), Platform::processIdSpace());
    if (!note.open(QIODevice::WriteOnly | QIODevice::NewOnly) || note.write(text) != text.size() || !note.flush()) {
        *problem = note.errorString();
        return nullptr;
    }
    return folder;
}

QStringList removeLeft(const QString &base)
{
    static const QRegularExpression madeName(QStringLiteral("^vidrax-check-[A-Za-z0-9]{6}$"));
    QStringList removed;
    const QDir in(base);
    const uint user = uint(::geteuid());
    for (const QFileInfo &info : in.entryInfoList({folderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.isSymLink() || !info.isDir() || info.ownerId() != user || !madeName.match(info.fileName()).hasMatch()
            || !madeByEndedProcess(info.filePath()))
            continue;
        // Nothing but what a check writes: a folder holding anything else
        // is someone's, whatever its name and note say.
        const QDir folder(info.filePath());
        const QFileInfoList entries =
            folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool own = true;
        for (const QFileInfo &entry : entries) {
            own = own && !entry.isSymLink() && entry.isFile() && entry.ownerId() == user
                  && (entry.fileName() == noteName || isDecodedName(entry.fileName()));
        }
        if (!own)
            continue;
        // The note goes last: a folder left half removed is still proven.
        bool gone = true;
        for (const QFileInfo &entry : entries) {
            if (entry.fileName() != noteName)
                gone = QFile::remove(entry.filePath()) && gone;
        }
        if (gone && QFile::remove(folder.filePath(noteName)) && in.rmdir(info.fileName()))
            removed << info.filePath();
    }
    return removed;
}

} // namespace ResultCheckFolder
