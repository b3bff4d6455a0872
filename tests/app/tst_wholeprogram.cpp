#include "support/FakeTool.h"
#include "support/KnownTools.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

// The real program, started offscreen with a private settings folder on
// inputs made here, and ended by SIGTERM the way a session manager ends it.
class TestWholeProgram : public QObject
{
    Q_OBJECT

private:
    static QString programPath()
    {
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
    }

    // Starts the program in folder (also its working folder and $HOME) with
    // "<folder>/config" as $XDG_CONFIG_HOME, stdout and stderr merged.
    static bool start(QProcess &process, const QString &folder, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Offscreen also under a display: errors then go to the console, never to a box.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), folder);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(programPath(), arguments);
        return process.waitForStarted(TestTimeouts::ms(10000));
    }

    static bool writeMiscIni(const QString &folder, const QByteArray &content)
    {
        const QString settings = folder + QStringLiteral("/config/Vidrax");
        if (!QDir().mkpath(settings))
            return false;
        QFile ini(settings + QStringLiteral("/misc.ini"));
        return ini.open(QIODevice::WriteOnly) && ini.write(content) == content.size();
    }

    // Reads the console until done holds, the program ends or the limit passes.
    static void readUntil(QProcess &process, QByteArray &output, const std::function<bool()> &done, int limitMs)
    {
        QSignalSpy readable(&process, &QProcess::readyRead);
        QElapsedTimer clock;
        clock.start();
        output += process.readAll();
        while (!done() && process.state() == QProcess::Running && clock.elapsed() < limitMs) {
            if (process.bytesAvailable() == 0)
                readable.wait(TestTimeouts::ms(250));
            output += process.readAll();
        }
    }

    // SIGTERM, then the program must end by itself with 128 + SIGTERM. A
    // program that does not is killed, so no test leaves it behind.
    static bool terminateAndExpectOwnExit(QProcess &process, QByteArray &output, QString &why)
    {
        process.terminate();
        const bool ended = process.waitForFinished(TestTimeouts::ms(5000));
        output += process.readAll();
        if (!ended) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
            why = QStringLiteral("the program did not end after SIGTERM");
            return false;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 128 + SIGTERM) {
            why = QStringLiteral("the program ended with status %1, code %2")
                      .arg(int(process.exitStatus()))
                      .arg(process.exitCode());
            return false;
        }
        return true;
    }

    static bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; }

    // The pid of a running process whose executable is path, or 0.
    static qint64 runningProcessOf(const QString &path)
    {
        const QString wanted = QFileInfo(path).canonicalFilePath();
        QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            entries.next();
            bool number = false;
            const qint64 pid = entries.fileName().toLongLong(&number);
            if (!number)
                continue;
            const QString executable = QFile::symLinkTarget(entries.filePath() + QStringLiteral("/exe"));
            if (!executable.isEmpty() && executable == wanted)
                return pid;
        }
        return 0;
    }

    static QStringList linesContaining(const QString &text, const QString &part)
    {
        QStringList found;
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.contains(part))
                found << line;
        }
        return found;
    }

private slots:
    void badInputsAreReportedOnceAndTheRunGoesOn();
    void sigtermDuringHungToolLeavesNoProcessFakeTool();
};

void TestWholeProgram::badInputsAreReportedOnceAndTheRunGoesOn()
{
    REQUIRE_PROGRAM();
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();

    // Random bytes under a video name.
    const QString noise = dir.filePath(QStringLiteral("noise.mkv"));
    {
        QFile file(noise);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QRandomGenerator random(20261217);
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // A real clip cut to its first few hundred bytes.
    const QString damaged = dir.filePath(QStringLiteral("damaged.mkv"));
    {
        QFile source(clip);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(source.read(300)), qint64(300));
    }
    const QString missing = dir.filePath(QStringLiteral("missing <b>x<br>gone.mkv"));
    // Markup in a name: a name cannot hold "/", so the tags are opening ones.
    const QString hostileName = QStringLiteral("<a href=\"http:x\">x<b>y<br><i>z &amp; q.mkv");
    const QString hostile = dir.filePath(hostileName);
    QVERIFY(QFile::copy(clip, hostile));
    const QString fifo = dir.filePath(QStringLiteral("fifo.mkv"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // One input whose name holds the text that joins inputs; the file its
    // tail names must stay untouched.
    const QString trap = dir.filePath(QStringLiteral("trap :*: decoy.mkv"));
    QVERIFY(QFile::copy(clip, trap));
    QVERIFY(QFile::copy(clip, dir.filePath(QStringLiteral("decoy.mkv"))));
    const QString good = dir.filePath(QStringLiteral("good.mkv"));
    QVERIFY(QFile::copy(clip, good));

    KnownTools::copyInto(folder + QStringLiteral("/config"));
    QProcess process;
    // The analysis traces show that the run went on; a debug level shows them.
    QVERIFY(start(process, folder,
                  {QStringLiteral("-debugLevel"), QStringLiteral("1"), noise, damaged, missing, hostile, fifo, trap,
                   good}));
    QByteArray output;
    // The error block follows the end of the analysis; its last entry is the
    // FIFO's, the last bad input.
    readUntil(process, output,
              [&output] {
                  const int end = output.indexOf("Input is completely analysed");
                  const int heading = output.indexOf("Errors while analysing ", qMax(end, 0));
                  return end >= 0 && heading > end && output.indexOf("it is skipped.\n", heading) > heading;
              },
              TestTimeouts::ms(60000));
    QVERIFY2(output.contains("Input is completely analysed"), output.constData());
    QString why;
    QVERIFY2(terminateAndExpectOwnExit(process, output, why), qPrintable(why + QLatin1Char('\n') + output));

    // Only tab and line ends of the raw control characters reach the console.
    for (const char byte : qAsConst(output)) {
        const uchar code = uchar(byte);
        QVERIFY2((code >= 0x20 && code != 0x7f) || byte == '\t' || byte == '\n' || byte == '\r',
                 qPrintable(QStringLiteral("control character 0x%1 on the console:\n%2")
                                .arg(int(code), 2, 16, QLatin1Char('0'))
                                .arg(QString::fromUtf8(output))));
    }
    const QString text = QString::fromUtf8(output);
    const QString shown = QStringLiteral("\n") + text;

    // The errors of the run come as one block: its entries, and every other
    // console line, are the messages.
    QStringList messages;
    QStringList entries;
    QString heading;
    bool inBlock = false;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Errors while analysing "))) {
            QVERIFY2(heading.isEmpty(), qPrintable(text));
            heading = line;
            inBlock = true;
        } else if (inBlock && line.startsWith(QLatin1String("  - "))) {
            entries << line.mid(4);
        } else if (inBlock && line.startsWith(QLatin1String("    ")) && !entries.isEmpty()) {
            entries.last() += QLatin1Char('\n') + line.trimmed();
        } else {
            inBlock = false;
            messages << line;
        }
    }
    QVERIFY2(!heading.isEmpty(), qPrintable(text));
    static const QRegularExpression failure(
        QStringLiteral("couldn't|could not|can't|cannot|does not exist|not a regular file|failed|invalid"),
        QRegularExpression::CaseInsensitiveOption);
    auto messagesNaming = [&](const QString &path) {
        QStringList found;
        for (const QString &entry : qAsConst(entries)) {
            if (entry.contains(path))
                found << entry;
        }
        for (const QString &line : qAsConst(messages)) {
            if (line.contains(path) && line.contains(failure))
                found << line;
        }
        return found;
    };

    // Each bad input: exactly one message, naming it and saying what is wrong.
    const QVector<QPair<QString, QString>> bad = {
        {noise, QStringLiteral("Couldn't analyse")},
        {damaged, QStringLiteral("Couldn't analyse")},
        {missing, QStringLiteral("does not exist")},
        {fifo, QStringLiteral("is not a regular file or folder")},
    };
    for (const auto &input : bad) {
        const QStringList found = messagesNaming(input.first);
        QVERIFY2(found.size() == 1 && found.first().contains(input.second),
                 qPrintable(QStringLiteral("%1: %2\n%3").arg(input.first, found.join(QLatin1String(" | ")), text)));
    }

    // The run went on: the inputs after the bad ones are analysed, under
    // their literal names, with no error.
    const QStringList analysed = {hostile, trap, good};
    for (const QString &input : analysed) {
        QVERIFY2(messagesNaming(input).isEmpty(), qPrintable(input + QLatin1Char('\n') + text));
        const QString name = QFileInfo(input).fileName();
        const int start = shown.indexOf(QStringLiteral("\nanalyzing: ") + name + QLatin1Char('\n'));
        QVERIFY2(start >= 0, qPrintable(name + QLatin1Char('\n') + text));
        const int next = shown.indexOf(QStringLiteral("\nanalyzing: "), start + 1);
        const int found = shown.indexOf(QStringLiteral("\n -> video ids found: 0\n"), start);
        QVERIFY2(found > start && (next < 0 || found < next), qPrintable(name + QLatin1Char('\n') + text));
        QVERIFY2(heading.contains(input), qPrintable(heading));
    }
    QVERIFY2(shown.contains(QStringLiteral("\nstarting auto routines for source number: 3\n")), qPrintable(text));
    QVERIFY2(!shown.contains(QStringLiteral("\nstarting auto routines for source number: 4\n")), qPrintable(text));

    // The name holding the input separator stayed one input: its tail, a
    // file of its own, is never touched.
    QCOMPARE(text.count(QStringLiteral("decoy.mkv")), text.count(QStringLiteral("trap :*: decoy.mkv")));

    // Names with markup are named whole wherever a part of them shows.
    QCOMPARE(text.count(QStringLiteral("q.mkv")), text.count(hostileName));
    QVERIFY(text.count(hostileName) > 0);
    QCOMPARE(text.count(QStringLiteral("gone.mkv")), text.count(QFileInfo(missing).fileName()));

    // The markup in the names is shown as written; no tag of the program's
    // own messages reaches the console.
    QString withoutName = text;
    withoutName.remove(hostileName);
    withoutName.remove(QFileInfo(missing).fileName());
    static const QRegularExpression markup(
        QStringLiteral("<\\s*/?\\s*(?:html|body|p|b|i|u|br|font|span|div|a|table|tr|td|li|ul|nobr|pre)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!withoutName.contains(markup), qPrintable(withoutName.mid(withoutName.indexOf(markup) - 200, 400)));
    QVERIFY2(!withoutName.contains(QStringLiteral("&amp;")) && !withoutName.contains(QStringLiteral("&lt;")),
             qPrintable(text));
}

void TestWholeProgram::sigtermDuringHungToolLeavesNoProcessFakeTool()
{
    REQUIRE_PROGRAM();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), clip));

    // The tool check would ask for the version; every analysis call hangs.
    const QString tools = dir.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));
    FakeTool mediainfo(QStringLiteral("mediainfo"),
                       QStringLiteral("[match --version]\n"
                                      "out MediaInfo Command line,\n"
                                      "out MediaInfoLib - v23.04\n"
                                      "[default]\n"
                                      "hang\n"),
                       tools);
    VERIFY_FAKE_TOOL(mediainfo);
    QVERIFY(writeMiscIni(folder, "toolPaths=" + QFile::encodeName(tools) + "\n"));
    // As a start that found it there wrote it.
    QVERIFY(KnownTools::copyInto(folder + QStringLiteral("/config"), {{QStringLiteral("MediaInfo"), mediainfo.path()}}));

    QProcess process;
    QVERIFY(start(process, folder, {clip}));
    QByteArray output;
    qint64 pid = 0;
    auto hangs = [&] {
        for (const FakeTool::Invocation &run : mediainfo.invocations()) {
            if (!run.arguments.contains(QStringLiteral("--version"))) {
                pid = runningProcessOf(mediainfo.path());
                return pid > 0;
            }
        }
        return false;
    };
    readUntil(process, output, hangs, TestTimeouts::ms(60000));
    QVERIFY2(pid > 0, output.constData());
    QVERIFY2(process.state() == QProcess::Running, output.constData());

    QString why;
    QVERIFY2(terminateAndExpectOwnExit(process, output, why), qPrintable(why + QLatin1Char('\n') + output));
    QVERIFY2(processGone(pid), output.constData());
    QVERIFY2(output.contains("Signal 15 received"), output.constData());
}

QTEST_GUILESS_MAIN(TestWholeProgram)
#include "tst_wholeprogram.moc"
