#include "support/FakeTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtDebug>

#include <unistd.h>

FakeTool::FakeTool(const QString &toolName, const QString &scenario)
    : m_ownFolder(std::make_unique<QTemporaryDir>())
{
    if (!m_ownFolder->isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder: %1").arg(m_ownFolder->errorString());
        return;
    }
    m_folder = m_ownFolder->path();
    place(toolName, scenario);
}

FakeTool::FakeTool(const QString &toolName, const QString &scenario, const QString &folder)
    : m_folder(QDir(folder).absolutePath())
{
    place(toolName, scenario);
}

FakeTool::~FakeTool()
{
    if (m_ownFolder)
        return; // the temporary folder goes with everything in it
    for (const QString &created : qAsConst(m_created)) {
        if (QFileInfo(created).isDir())
            QDir().rmdir(created); // only while empty: the test may have put files there
        else
            QFile::remove(created);
    }
}

void FakeTool::place(const QString &toolName, const QString &scenario)
{
    const QString binary = binaryPath();
    if (binary.isEmpty()) {
        m_error = QStringLiteral("the faketool program was not found (VIDRAX_FAKE_TOOL is not set)");
        return;
    }
    m_path = QDir(m_folder).filePath(toolName);
    if (QFileInfo::exists(m_path)) {
        m_error = QStringLiteral("%1 exists already").arg(m_path);
        return;
    }
    QStringList newFolders;
    for (QDir parent = QFileInfo(m_path).dir(); !parent.exists(); parent.setPath(QFileInfo(parent.path()).path()))
        newFolders.prepend(parent.path());
    if (!QDir().mkpath(QFileInfo(m_path).path())) {
        m_error = QStringLiteral("cannot create the folder of %1").arg(m_path);
        return;
    }
    // Deepest first, so that removal empties folders before removing them.
    for (const QString &created : qAsConst(newFolders))
        m_created.prepend(created);

    // A hard link is a regular file under the tool's own name, like the real
    // tool; a copy serves where the folders lie on different file systems.
    if (::link(QFile::encodeName(binary).constData(), QFile::encodeName(m_path).constData()) != 0
        && !QFile::copy(binary, m_path)) {
        m_error = QStringLiteral("cannot place %1 as %2").arg(binary, m_path);
        return;
    }
    m_created.prepend(m_path);
    m_created.prepend(scenarioPath());
    m_created.prepend(argvLogPath());
    setScenario(scenario);
}

QString FakeTool::scenarioPath() const
{
    return m_path + QLatin1String(FakeToolProtocol::scenarioSuffix);
}

QString FakeTool::argvLogPath() const
{
    return scenarioPath() + QLatin1String(FakeToolProtocol::argvLogSuffix);
}

bool FakeTool::setScenario(const QString &scenario)
{
    QSaveFile file(scenarioPath());
    if (file.open(QIODevice::WriteOnly) && file.write(scenario.toUtf8()) >= 0 && file.commit())
        return true;
    m_error = QStringLiteral("cannot write %1: %2").arg(scenarioPath(), file.errorString());
    return false;
}

QVector<FakeTool::Invocation> FakeTool::invocations() const
{
    QVector<Invocation> result;
    QFile log(argvLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonObject record = QJsonDocument::fromJson(line, &error).object();
        if (error.error != QJsonParseError::NoError) {
            qWarning("FakeTool: unreadable line in %s: %s", qPrintable(argvLogPath()), line.constData());
            continue;
        }
        Invocation invocation;
        invocation.program = record.value(QLatin1String(FakeToolProtocol::programKey)).toString();
        invocation.workingDirectory = record.value(QLatin1String(FakeToolProtocol::workingDirectoryKey)).toString();
        const QJsonArray arguments = record.value(QLatin1String(FakeToolProtocol::argumentsKey)).toArray();
        for (const QJsonValue &argument : arguments)
            invocation.arguments << argument.toString();
        result << invocation;
    }
    return result;
}

void FakeTool::clearInvocations()
{
    QFile::remove(argvLogPath());
}

QString FakeTool::binaryPath()
{
    const QString fromEnvironment = qEnvironmentVariable("VIDRAX_FAKE_TOOL");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isExecutable() ? fromEnvironment : QString();
    if (!QCoreApplication::instance())
        return QString();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("faketool"));
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

qint64 FakeTool::spawnedProcess(const QString &pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    return text.endsWith('\n') ? text.trimmed().toLongLong() : 0;
}
