#pragma once

#include "support/TestTimeouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QString>

// For tests that start the real program (or the harness) as a process of
// its own and read what it prints.
namespace ProgramRun {

// How often text stands in console outside the closing lines of an
// unattended run ("No job for <input>: <why>"), which repeat the reason of
// each input that gave no job: a failure is reported once where it happened.
inline int countOutsideRunSummary(const QByteArray &console, const QByteArray &text)
{
    int count = 0;
    for (const QByteArray &line : console.split('\n')) {
        if (!line.startsWith("No job for "))
            count += line.count(text);
    }
    return count;
}

// The Vidrax program of this build folder.
inline QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
}

// The environment that makes a program (and the tools it starts) meet a
// kernel without Landlock: the stub library preloaded, its calls failing as
// an old kernel's do. Empty when the stub is not there.
inline QProcessEnvironment withoutLandlock()
{
    QProcessEnvironment environment;
    const QString stub = qEnvironmentVariable("VIDRAX_LANDLOCK_STUB");
    if (!QFileInfo(stub).isFile())
        return environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), stub);
    environment.insert(QStringLiteral("VIDRAX_LANDLOCK_STUB_ABI"), QStringLiteral("0"));
    return environment;
}

// Offscreen, with its settings below <folder>/config and its home in folder.
inline QProcessEnvironment environmentFor(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    environment.insert(QStringLiteral("HOME"), folder);
    return environment;
}

// Sets the environment (settings in configFolder, home in home), working
// folder and merged output channels; the caller starts the process.
inline void prepare(QProcess &process, const QString &configFolder, const QString &home)
{
    QProcessEnvironment environment = environmentFor(home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::MergedChannels);
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The next line of standard output that starts with prefix, without it;
// a null text when none came within the limit or the process ended.
inline QString lineStartingWith(QProcess &process, const QString &prefix, int limitMs)
{
    QSignalSpy readable(&process, &QProcess::readyReadStandardOutput);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        }
        if (process.state() != QProcess::Running)
            return QString();
        readable.wait(TestTimeouts::ms(250));
    }
    return QString();
}

// Waits (the limit scaled) for the program to end by itself; kills it when
// it does not. Its exit code, or -1 when it died of a signal or had to be
// killed, goes to *exitCode; false when it had to be killed.
inline bool endsWithin(QProcess &process, int limitMs, int *exitCode)
{
    const bool ended = process.waitForFinished(TestTimeouts::ms(limitMs));
    if (!ended) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ended;
}

// The program started in home (its settings in home/config) as
// "Vidrax <options> -autoAdd addStart -- <inputs>", unattended, until it
// closes itself (or the limit passes): what it printed and its exit code
// (as endsWithin gives it), extra added to its environment. False when it
// did not start or end by itself.
inline bool runUnattended(const QString &home, const QStringList &inputs, QByteArray *console, int *exitCode,
                          const QStringList &options = {}, int limitMs = 120000,
                          const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess process;
    prepare(process, home + QStringLiteral("/config"), home);
    if (!extra.isEmpty()) {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(extra);
        process.setProcessEnvironment(environment);
    }
    process.start(programPath(), options
                                     + QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                                   QStringLiteral("--")}
                                     + inputs);
    if (!process.waitForStarted(TestTimeouts::ms(10000)))
        return false;
    const bool ended = endsWithin(process, limitMs, exitCode);
    *console = process.readAll();
    return ended;
}

} // namespace ProgramRun
