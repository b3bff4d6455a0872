#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

// Runs as a user who is not root, made when the test runs as root: an id no
// account uses, owning nothing but the test's folder.
namespace OtherUser {

constexpr uid_t id = 61234;

// The folder and everything below it given to user.
inline bool chownTree(const QString &folder, uid_t user)
{
    bool done = ::chown(QFile::encodeName(folder).constData(), user, user) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        done = ::lchown(QFile::encodeName(it.next()).constData(), user, user) == 0 && done;
    return done;
}

// Where the folders of a run as another user go: the temporary folder when
// every folder on its way lets others pass, else the system's /tmp. A
// TMPDIR private to root would keep that user out of its own files.
inline QString sharedTempRoot()
{
    const QString temp = QDir::cleanPath(QDir::tempPath());
    for (QString folder = temp; !folder.isEmpty() && folder != QLatin1String("/"); folder = QFileInfo(folder).path()) {
        if (!(QFile::permissions(folder) & QFileDevice::ExeOther))
            return QStringLiteral("/tmp");
    }
    return temp;
}

// A template for a folder of a run that may be another user's.
inline QString sharedFolderTemplate()
{
    return sharedTempRoot() + QStringLiteral("/vidrax-test-XXXXXX");
}

// The run's own temporary files in folder, which user may enter.
inline void giveTempFolder(QProcessEnvironment &environment, const QString &folder)
{
    environment.insert(QStringLiteral("TMPDIR"), folder);
}

// Starts program with arguments as user through setpriv (as it is for 0).
inline void start(QProcess &process, uid_t user, const QString &program, const QStringList &arguments)
{
    if (user == 0) {
        process.start(program, arguments);
        return;
    }
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
                      + arguments);
}

} // namespace OtherUser
