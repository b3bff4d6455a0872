#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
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
