#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/OtherUser.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// The real program watching a folder, with its own folders and settings.
class WatchRun
{
public:
    bool make()
    {
        if (!m_dir.isValid())
            return false;
        output = m_dir.filePath(QStringLiteral("out"));
        temp = m_dir.filePath(QStringLiteral("temp"));
        watched = m_dir.filePath(QStringLiteral("watched"));
        const QString settings = m_dir.filePath(QStringLiteral("config/Vidrax"));
        if (!QDir().mkpath(output) || !QDir().mkpath(temp) || !QDir().mkpath(watched))
            return false;
        KnownTools::copyInto(m_dir.filePath(QStringLiteral("config")));
        return ConversionRun::writeDefaults(
                   settings, ConversionRun::runSettings(output, temp)
                                 + QStringList{QStringLiteral("MainTabModel/videoHandling=x264"),
                                               QStringLiteral("MainTabModel/audioHandling=passthrough all"),
                                               QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)")})
               && ProgramRun::writeFile(settings + QStringLiteral("/misc.ini"),
                                        "monitorFolder=" + QFile::encodeName(watched) + "\n");
    }

    // As user when not 0 (the whole folder is given to the user first).
    bool start(uid_t user = 0)
    {
        ProgramRun::prepare(m_program, m_dir.filePath(QStringLiteral("config")), m_dir.path());
        if (user != 0) {
            QProcessEnvironment environment = m_program.processEnvironment();
            const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            OtherUser::giveTempFolder(environment, runtime);
            m_program.setProcessEnvironment(environment);
            if (!OtherUser::chownTree(m_dir.path(), user))
                return false;
        }
        OtherUser::start(m_program, user, ProgramRun::programPath(),
                         {QStringLiteral("-debugLevel"), QStringLiteral("1"), QStringLiteral("-autoAdd"),
                          QStringLiteral("addStart")});
        return m_program.waitForStarted(TestTimeouts::ms(10000));
    }

    // Lines until one holds text (or the program ends, or the limit passes).
    bool waitFor(const QByteArray &text, int limitMs)
    {
        QSignalSpy readable(&m_program, &QProcess::readyReadStandardOutput);
        QElapsedTimer clock;
        clock.start();
        const int from = console.size();
        while (clock.elapsed() < TestTimeouts::ms(limitMs)) {
            console += m_program.readAll();
            if (console.indexOf(text, from) >= 0)
                return true;
            if (m_program.state() != QProcess::Running)
                return false;
            readable.wait(TestTimeouts::ms(250));
        }
        return false;
    }

    // Each look at the folder is logged: looks for at least ms.
    bool watchFor(int ms)
    {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < ms) {
            if (!waitFor(looked, 30000))
                return false;
        }
        return true;
    }

    // The queue's end closes the program; true when it ended by itself with
    // exit code 0.
    bool endsWell()
    {
        int exitCode = -1;
        const bool ended = ProgramRun::endsWithin(m_program, 120000, &exitCode);
        console += m_program.readAll();
        return ended && exitCode == 0;
    }

    static constexpr const char *looked = "Filtering input files";
    QString output;
    QString temp;
    QString watched;
    QByteArray console;

private:
    QTemporaryDir m_dir{OtherUser::sharedFolderTemplate()};
    QProcess m_program;
};

QByteArray clipBytes()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("watchcopy.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=4"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=4"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
    QFile source(clip);
    return !clip.isEmpty() && source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
}

// The one result is the whole clip, with its streams.
void checkWholeResult(const WatchRun &run, const QString &name)
{
    QVERIFY2(run.console.contains(" finished!"), run.console.constData());
    QCOMPARE(ProgramRun::countOutsideRunSummary(run.console, " finished!"), 1);
    // Results only; the debug level asked for puts its trace file there too.
    const QStringList media{QStringLiteral("*.mp4"), QStringLiteral("*.mkv"), QStringLiteral("*.avi")};
    QCOMPARE(QDir(run.output).entryList(media, QDir::Files), QStringList{name});
    const QJsonObject probe = TestMedia::probe(QDir(run.output).filePath(name));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    const double duration = ConversionRun::formatDuration(probe);
    QVERIFY2(qAbs(duration - 4.0) < 0.1, qPrintable(QString::number(duration)));
}

} // namespace

// The real program watching a folder while a file is copied into it the way
// a slow share or stick copies: part of it, a pause of seconds with the file
// still open, then the rest; or a writer that closes the file after a part
// and opens it again for the rest. Nothing is made from the part; the whole
// file is converted once it has settled, also for a user who is not root.
class TestWatchCopy : public EndToEndFixture
{
    Q_OBJECT

public:
    TestWatchCopy() : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}) {}

private slots:
    void pausedCopyIsTakenWholeOnly();
    void reopenedFileIsTakenWholeOnly_data();
    void reopenedFileIsTakenWholeOnly();
};

// A copy that pauses is not a finished file: taking it would make a short
// result reported "finished", and the rest of the file would never come.
void TestWatchCopy::pausedCopyIsTakenWholeOnly()
{
    const QByteArray content = clipBytes();
    QVERIFY(!content.isEmpty());
    WatchRun run;
    QVERIFY(run.make());
    QVERIFY(run.start());
    QVERIFY2(run.waitFor(WatchRun::looked, 60000), run.console.constData());

    // The first half, then a pause with the file open: the program looks at
    // the file again and again, and leaves it.
    const QString copy = QDir(run.watched).filePath(QStringLiteral("copied.mkv"));
    QFile writer(copy);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    QCOMPARE(writer.write(content.left(content.size() / 2)), qint64(content.size() / 2));
    QVERIFY(writer.flush());
    // Well past the old second, with the program looking meanwhile.
    QVERIFY2(run.watchFor(3000), run.console.constData());
    QVERIFY2(!run.console.contains("Detected new files for processing"), run.console.constData());
    QCOMPARE(writer.write(content.mid(content.size() / 2)), qint64(content.size() - content.size() / 2));
    writer.close();

    // The whole file is taken, converted, and the queue's end closes the program.
    QVERIFY2(run.endsWell(), run.console.constData());
    checkWholeResult(run, QStringLiteral("copied.mp4"));
}

void TestWatchCopy::reopenedFileIsTakenWholeOnly_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::newRow("this user") << false;
    QTest::newRow("a user who is not root") << true;
}

// The writer closes the file after a third and appends the rest 3 s later:
// no process holds the file open in between, yet it has not settled.
void TestWatchCopy::reopenedFileIsTakenWholeOnly()
{
    QFETCH(bool, otherUser);
    uid_t user = 0;
    if (otherUser) {
        if (::geteuid() != 0)
            QSKIP("the test runs as a user who is not root already");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is needed to run the program as a user who is not root");
        user = OtherUser::id;
    }
    const QByteArray content = clipBytes();
    QVERIFY(!content.isEmpty());
    WatchRun run;
    QVERIFY(run.make());
    QVERIFY(run.start(user));
    QVERIFY2(run.waitFor(WatchRun::looked, 60000), run.console.constData());

    const QString copy = QDir(run.watched).filePath(QStringLiteral("reopened.mkv"));
    const int third = content.size() / 3;
    QVERIFY(ProgramRun::writeFile(copy, content.left(third)));
    if (user != 0)
        QVERIFY(::chown(QFile::encodeName(copy).constData(), user, user) == 0);
    QVERIFY2(run.watchFor(3000), run.console.constData());
    QVERIFY2(!run.console.contains("Detected new files for processing"), run.console.constData());
    QFile writer(copy);
    QVERIFY(writer.open(QIODevice::Append));
    QCOMPARE(writer.write(content.mid(third)), qint64(content.size() - third));
    writer.close();

    QVERIFY2(run.endsWell(), run.console.constData());
    checkWholeResult(run, QStringLiteral("reopened.mp4"));
}

QTEST_GUILESS_MAIN(TestWatchCopy)
#include "tst_watchcopy.moc"
