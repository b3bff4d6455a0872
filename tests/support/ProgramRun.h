#pragma once
// The real Vidrax program of this build, started as a user would: offscreen,
// with a settings folder and a home of the test's own, so neither the user's
// saved settings nor an earlier run change what it does.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace ProgramRun {

// The program beside the test programs ("<build>/bin/Vidrax").
inline QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
}

// Sets the environment, working folder and merged output channels; the caller
// starts the process.
inline void prepare(QProcess &process, const QString &configFolder, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    environment.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::MergedChannels);
}

} // namespace ProgramRun
