/*
 * Puts the faketool program under a tool's name with its scenario beside it, and reads back what
 * its runs recorded. Records come from two places: files at the paths the test knows, and one
 * journal shared by the whole test process for fakes that could not write those files. The journal
 * only grows, so each object remembers the offset where its own runs begin, while the static
 * queries search all of it.
 */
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

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One journal per test process, open from its start so that every program
// and tool it starts inherits it: an unlinked file, appended to by fakes
// that may not write their own log.
int openJournal()
{
    // The static runs the lambda once, so each call returns the same descriptor; a failed creation
    // stays -1, and journalText() then reads as empty.
    static const int fd = [] {
        char name[] = "/tmp/vidrax-fake-journal-XXXXXX";
        const int made = ::mkstemp(name);
        if (made < 0)
            return -1;
        ::unlink(name);
        ::fcntl(made, F_SETFL, ::fcntl(made, F_GETFL) | O_APPEND);
        // Children find the journal by this number. That works because mkstemp leaves
        // close-on-exec unset, so the descriptor stays open under the same number across exec.
        qputenv(FakeToolProtocol::journalVariable, QByteArray::number(made));
        return made;
    }();
    return fd;
}

// Initialised before main, so processes the tests start later already inherit the descriptor and
// the variable.
[[maybe_unused]] const int journalAtStart = openJournal();

QByteArray journalText()
{
    const int fd = openJournal();
    QByteArray text;
    if (fd < 0)
        return text;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        // The children share this descriptor's file offset, so reading at an explicit position
        // leaves that offset alone.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        text.append(buffer, int(n));
        at += n;
    }
    return text;
}

} // namespace

FakeTool::FakeTool(const QString &toolName, const QString &scenario)
    : m_ownFolder(std::make_unique<QTemporaryDir>())
    , m_journalFrom(journalText().size())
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
    , m_journalFrom(journalText().size())
{
    place(toolName, scenario);
}

FakeTool::~FakeTool()
{
    // Only a fake placed in a folder the test owns has to be taken away piece by piece, in the
    // order m_created holds.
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
    // A file already there is refused before anything is recorded in m_created, so the destructor
    // cannot delete what the test put there.
    if (QFileInfo::exists(m_path)) {
        m_error = QStringLiteral("%1 exists already").arg(m_path);
        return;
    }
    QStringList newFolders;
    // Notes which parents are missing before mkpath makes them. With /t present and the tool
    // "a/b/x", the walk meets /t/a/b, then /t/a, and stops at /t; newFolders is then /t/a, /t/a/b,
    // and the prepending below turns it round.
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
    // Files go in front of their folders, since rmdir works only on an empty folder. They are
    // listed before the scenario is written, so a failed write still leaves the tool to be
    // removed. The argument log may never come to exist; removing it then does nothing.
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
    // QSaveFile replaces the target only on commit, so a fake starting meanwhile reads either the
    // old scenario or the new one, not half of one.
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
    QList<QByteArray> lines = log.open(QIODevice::ReadOnly) ? log.readAll().split('\n') : QList<QByteArray>();
    // Runs that could not write the log (confined to a job's folders) are in
    // the journal, after the point the last clearInvocations() left.
    const QList<QByteArray> journal = journalText().mid(int(m_journalFrom)).split('\n');
    for (const QByteArray &line : journal) {
        // The text search spares parsing unrelated lines. The journal holds the records of all
        // fakes in this process, so the log path decides which belong to this one.
        if (line.contains(FakeToolProtocol::logKey)
            && QJsonDocument::fromJson(line).object().value(QLatin1String(FakeToolProtocol::logKey)).toString()
                   == argvLogPath())
            lines << line;
    }
    for (const QByteArray &line : lines) {
        // Splitting text that ends in a newline leaves an empty last piece, which is not a run.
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
    // The journal itself cannot be emptied, because other fakes' records and offsets depend on it;
    // moving the offset hides the older runs from this object alone.
    m_journalFrom = journalText().size();
}

QString FakeTool::binaryPath()
{
    const QString fromEnvironment = qEnvironmentVariable("VIDRAX_FAKE_TOOL");
    // Once set, the variable decides alone: a path that is not executable gives an empty result
    // and no look beside the test.
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isExecutable() ? fromEnvironment : QString();
    // applicationDirPath() needs an application object.
    if (!QCoreApplication::instance())
        return QString();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("faketool"));
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

qint64 FakeTool::spawnedProcess(const QString &pidFile)
{
    QFile file(pidFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        // The final newline marks a complete number: "4711\n" gives 4711, while a half-written
        // "47" gives 0 and the caller can ask again.
        return text.endsWith('\n') ? text.trimmed().toLongLong() : 0;
    }
    // A fake confined to a job's folders put it in the journal.
    qint64 pid = 0;
    for (const QByteArray &line : journalText().split('\n')) {
        if (!line.contains(FakeToolProtocol::pidFileKey))
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // No break here: with several entries for the same file, the latest one wins.
        if (entry.value(QLatin1String(FakeToolProtocol::pidFileKey)).toString() == pidFile)
            pid = qint64(entry.value(QLatin1String(FakeToolProtocol::pidKey)).toDouble());
    }
    return pid;
}

QByteArray FakeTool::keptStdin(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    QByteArray kept;
    for (const QByteArray &line : journalText().split('\n')) {
        if (!line.contains(FakeToolProtocol::keptKey))
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // The bytes travel as Base64 because a JSON string on one line cannot hold arbitrary
        // binary input. Here too the last entry for the path wins.
        if (entry.value(QLatin1String(FakeToolProtocol::keptKey)).toString() == path)
            kept = QByteArray::fromBase64(entry.value(QLatin1String(FakeToolProtocol::keptBytesKey)).toString().toLatin1());
    }
    return kept;
}

QVector<FakeTool::Note> FakeTool::notes()
{
    QVector<Note> notes;
    for (const QByteArray &line : journalText().split('\n')) {
        if (!line.startsWith(FakeToolProtocol::notePrefix))
            continue;
        const QByteArray rest = line.mid(int(qstrlen(FakeToolProtocol::notePrefix)));
        const int blank = rest.indexOf(' ');
        // The first blank separates time from text, so "1500 tool ready" becomes 1500 and "tool
        // ready"; later blanks stay in the text.
        notes << Note{rest.left(blank).toLongLong(), QString::fromUtf8(blank < 0 ? QByteArray() : rest.mid(blank + 1))};
    }
    return notes;
}

int FakeTool::journalDescriptor()
{
    return openJournal();
}
