#pragma once

#include "support/TestTimeouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

// For tests that start the real program (or the harness) as a process of
// its own and read what it prints.
namespace ProgramRun {

// The Vidrax program of this build folder.
inline QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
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

// Runs the program on the inputs with "-autoAdd addStart", settings in
// configFolder and home in home, until it closes itself (its queue done);
// false, after killing it, when it is still running after limitMs.
// console receives what it printed.
inline bool runQueueToItsEnd(const QString &configFolder, const QString &home, const QStringList &inputs,
                             int limitMs, QByteArray *console)
{
    QProcess process;
    prepare(process, configFolder, home);
    process.start(programPath(), QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")}
                                     + inputs);
    if (!process.waitForStarted(TestTimeouts::ms(10000))) {
        *console = process.errorString().toUtf8();
        return false;
    }
    const bool closed = process.waitForFinished(limitMs);
    if (!closed) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    *console = process.readAll();
    return closed;
}

// "Model/field=value" entries become one "<Model>Defaults.xml" per model in
// folder, as the program saves them; fields not named keep their built-in
// values.
inline bool writeDefaults(const QString &folder, const QStringList &settings)
{
    QMap<QString, QByteArray> models;
    for (const QString &setting : settings) {
        const int slash = setting.indexOf(QLatin1Char('/'));
        const int equals = setting.indexOf(QLatin1Char('='), slash);
        const QString model = setting.left(slash);
        models[model] += " <VidraxData name=\"" + setting.mid(slash + 1, equals - slash - 1).toUtf8()
                         + "\" value=\"" + setting.mid(equals + 1).toHtmlEscaped().toUtf8() + "\"/>\n";
    }
    if (!QDir().mkpath(folder))
        return false;
    for (auto model = models.cbegin(); model != models.cend(); ++model) {
        const QByteArray text = "<VidraxModel name=\"" + model.key().toUtf8() + "\" version=\"140212\">\n"
                                + model.value() + "</VidraxModel>\n";
        if (!writeFile(folder + QLatin1Char('/') + model.key() + QStringLiteral("Defaults.xml"), text))
            return false;
    }
    return true;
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

} // namespace ProgramRun
