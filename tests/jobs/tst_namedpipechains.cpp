// Audio sub-jobs whose decoder (mplayer) writes a WAV stream into a named
// pipe that the rest of the chain reads, run by the job handler with the real
// mplayer, sox and encoders on clips made at test time.
#include "core/CommandText.h"
#include "core/process/ToolProcess.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"
#include "support/ProcessState.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "ParentJobRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// The decoding head as audio job creation writes it.
QString mplayerHead(const QString &input, int channels, const QString &demuxer = QString())
{
    // The text ends in a blank so that callers can append the tool behind the pipe directly. The
    // demuxer brings its own leading blank: "mkv" yields " -demuxer mkv" straight after the quoted
    // input, and an empty name leaves no gap.
    return QStringLiteral("mplayer -really-quiet -mc 0 -vc dummy -nocorrect-pts -noconsolecontrols -nocorrect-pts "
                          "-vc null -vo null -nocache -hardframedrop %1%2 -channels %3 -af format=s16le "
                          "-ao pcm:fast:waveheader:file=PIPE_PLACEHOLDER:_*_:NamedPipe PIPE_PLACEHOLDER ")
        .arg(CommandText::quote(input), demuxer.isEmpty() ? QString() : QStringLiteral(" -demuxer ") + demuxer)
        .arg(channels);
}

// A missing stream list or an empty one ends as an empty object, so a broken output shows up in
// the caller as a codec name that does not match, not as a crash here.
QJsonObject audioStream(const QString &file)
{
    return TestMedia::probe(file).value(QStringLiteral("streams")).toArray().at(0).toObject();
}

double durationOf(const QString &file)
{
    return TestMedia::probe(file).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}


} // namespace

// Qt Test calls initTestCase() first, then each test slot, once per row where a matching _data
// slot exists. Every run gets its own temporary folder and ParentJobRun, but the process registry
// and the environment are shared by the whole program. That is why tests wait until all processes
// are reaped and put TMPDIR back.
class TestNamedPipeChains : public QObject
{
    Q_OBJECT

private:
    // Tool name to full path, filled once in initTestCase(). Tests that need a further tool work
    // on a copy.
    QHash<QString, QString> m_tools;

    // A sub-job whose decoder waits for ever on the pipe: the tool behind it
    // names the pipe but never opens it. Gives the decoder's process id once
    // it waits, 0 when it never does.
    qint64 startWithIdleReader(ParentJobRun &run, const QString &rest = QString())
    {
        // rest is glued to the placeholder, so it must be empty or start with a blank.
        run.add(QStringLiteral("audio"),
                mplayerHead(TestMedia::wavClip(), 2) + QStringLiteral("vidraxidle -if PIPE_PLACEHOLDER") + rest);
        run.startOnly();
        // Index 0 is the decoder and index 1 the tool behind the pipe. Without a main process the
        // id stays 0, which the return line treats as failure.
        const qint64 decoder = run.handler.mainProcess() ? run.handler.mainProcess()->processId(0) : 0;
        // On Linux, opening a named pipe sleeps in the kernel's wait_for_partner until the other
        // end is opened too. Checking that name tells this wait from any other sleep, such as one
        // during mplayer's start.
        const auto waits = [decoder] {
            return ProcessState::waitChannel(decoder) == QLatin1String("wait_for_partner");
        };
        return decoder > 0 && QTest::qWaitFor(waits, TestTimeouts::ms(15000)) ? decoder : 0;
    }

    // Works on a copy, because the fake tool lives in one test's temporary folder and its path
    // must not reach later tests through m_tools.
    QHash<QString, QString> toolsWith(const FakeTool &idle) const
    {
        QHash<QString, QString> tools = m_tools;
        tools.insert(QStringLiteral("vidraxidle"), idle.path());
        return tools;
    }

private slots:
    void initTestCase()
    {
        // Checked ahead of the lookup, since findExecutable() returns an empty path for a tool it
        // cannot find and the map would store that silently.
        REQUIRE_TOOLS("mplayer", "sox", "flac", "lame", "oggenc");
        for (const char *name : {"mplayer", "sox", "flac", "lame", "oggenc"}) {
            const QString path = QStandardPaths::findExecutable(QLatin1String(name));
            m_tools.insert(QLatin1String(name), path);
        }
    }

    // mplayer into the pipe, the pipe into the encoder (two commands), or
    // into sox and on into the encoder (three commands).
    void decoderFeedsChain_data()
    {
        // behindPipe carries %1 where the quoted output path goes. channels is what the output
        // must have; the decoder is asked for 2 in every row. An empty tempFolder leaves TMPDIR
        // alone.
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("demuxer");
        QTest::addColumn<QString>("behindPipe");
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("tempFolder");

        QTest::newRow("flac reads the pipe") << "wav" << "" << "flac --silent -o %1 -" << "a.flac" << "flac" << 2 << "";
        QTest::newRow("sox then lame") << "wav" << ""
                                       << "sox -S -t wav - -b 16 -t wav - | lame --silent -b 128 - %1" << "a.mp3"
                                       << "mp3" << 2 << "";
        // sox's "remix -" mixes all input channels into one, so the decoder's 2 channels must
        // arrive as 1 in the Ogg file.
        QTest::newRow("sox downmix then oggenc from matroska")
            << "mkv" << "mkv" << "sox -S -t wav - -b 16 -t wav - remix - | oggenc -Q -o %1 -" << "a.ogg"
            << "vorbis" << 1 << "";
        // mplayer's sub-options end at ':' and ',': the pipe's path must still
        // reach it whole.
        QTest::newRow("pipe folder with blank, colon and comma")
            << "wav" << "" << "sox -S -t wav - -b 16 -t wav - | lame --silent -b 128 - %1" << "a.mp3" << "mp3" << 2
            << "tmp a:b,c";
    }

    void decoderFeedsChain()
    {
        QFETCH(QString, clip);
        QFETCH(QString, demuxer);
        QFETCH(QString, behindPipe);
        QFETCH(QString, outputName);
        QFETCH(QString, codec);
        QFETCH(int, channels);
        QFETCH(QString, tempFolder);
        const QString input = clip == QLatin1String("wav") ? TestMedia::wavClip() : TestMedia::mkvClip();
        QVERIFY(!input.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Set before the run object exists, so that everything the job creates sees the changed
        // folder.
        const QByteArray oldTemp = qgetenv("TMPDIR");
        if (!tempFolder.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkdir(tempFolder));
            qputenv("TMPDIR", QFile::encodeName(dir.filePath(tempFolder)));
        }
        const QString output = dir.filePath(outputName);
        ParentJobRun run(dir.path(), dir.path(), m_tools);
        // Only the tail goes through arg(); the finished head, with the input path in it, is not
        // searched for markers again.
        run.add(QStringLiteral("audio"), mplayerHead(input, 2, demuxer) + behindPipe.arg(CommandText::quote(output)))
            .setSubJobOutput(output);
        // The result is kept and checked after TMPDIR is restored: a failing QVERIFY leaves the
        // function at once and would pass the odd folder on to later tests.
        const bool ended = run.run(60000);
        if (!tempFolder.isEmpty())
            qputenv("TMPDIR", oldTemp);
        QVERIFY(ended);
        const QStringList texts = run.textsOf(QStringLiteral("P_01_audio"));
        QVERIFY2(run.lastState(QStringLiteral("P_01_audio")) == JobState::FINISHED, qPrintable(texts.join('\n')));
        QVERIFY2(texts.contains(QStringLiteral("100 ### finished...")), qPrintable(texts.join('\n')));
        const QJsonObject stream = audioStream(output);
        QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), codec);
        QCOMPARE(stream.value(QStringLiteral("channels")).toInt(), channels);
        // Lossy encoders pad the stream a little, so an exact match cannot be expected. A 5.00 s
        // input passes with 5.10 s of output and fails with 5.20 s or with a cut-off 4.80 s.
        QVERIFY2(qAbs(durationOf(output) - durationOf(input)) < 0.15, qPrintable(QString::number(durationOf(output))));
        QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
    }

    // A failing tool anywhere in the chain fails the sub-job; a decoder that
    // ends without ever opening the pipe (mplayer does, with code 0, for an
    // input it cannot read) leaves nothing waiting on it.
    void anyFailingToolCrashesSubJob_data()
    {
        // The rows move the failure along the chain: decoder, middle tool, last of three commands,
        // last of two.
        QTest::addColumn<bool>("readableInput");
        QTest::addColumn<QString>("behindPipe");
        QTest::newRow("decoder cannot read its input")
            << false << "sox -S -t wav - -b 16 -t wav - | lame --silent -b 128 - %1";
        QTest::newRow("sox refuses its options") << true << "sox -S -t wav - -b 16 -t nosuchtype - | lame --silent - %1";
        QTest::newRow("encoder refuses its options") << true << "sox -S -t wav - -b 16 -t wav - | lame --nosuchoption - %1";
        QTest::newRow("two commands, encoder refuses") << true << "flac --nosuchoption -o %1 -";
    }

    void anyFailingToolCrashesSubJob()
    {
        QFETCH(bool, readableInput);
        QFETCH(QString, behindPipe);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString input = dir.filePath(QStringLiteral("noise.wav"));
        if (readableInput)
            input = TestMedia::wavClip();
        else
            QVERIFY(writeJobFile(input, QByteArray("no audio in here\n")));
        const QString output = dir.filePath(QStringLiteral("a.mp3"));
        ParentJobRun run(dir.path(), dir.path(), m_tools);
        run.add(QStringLiteral("audio"), mplayerHead(input, 2) + behindPipe.arg(CommandText::quote(output)))
            .setSubJobOutput(output);
        // This command would succeed by itself, so its absence from the ran ids below shows that
        // the crashed audio sub-job held it back.
        run.add(QStringLiteral("muxing"), QStringLiteral("flac --version"));
        // run() must come back true here as well: it tells that the job ended within the time, not
        // that it succeeded.
        QVERIFY(run.run(60000));
        QCOMPARE(run.finished.count(), 1);
        QCOMPARE(run.lastState(QStringLiteral("P_01_audio")), JobState::CRASHED);
        QVERIFY(!run.ranIds().contains(QStringLiteral("P_02_muxing")));
        QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
    }

    // Aborted while mplayer waits for a reader of the pipe (here a tool that
    // names the pipe but never opens it): every process ends, nothing hangs.
    void abortWhileDecoderWaitsOnPipe()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeTool idle(QStringLiteral("vidraxidle"), QStringLiteral("hang\n"), dir.path());
        VERIFY_FAKE_TOOL(idle);
        ParentJobRun run(dir.path(), dir.path(), toolsWith(idle));
        const qint64 decoder =
            startWithIdleReader(run, QStringLiteral(" -o ") + CommandText::quote(dir.filePath(QStringLiteral("a.mp3"))));
        QVERIFY(decoder > 0);
        // Read before the abort, while the main process still knows its ids; both are needed for
        // the checks at the end.
        const qint64 reader = run.handler.mainProcess()->processId(1);
        QVERIFY(reader > 0);
        QCOMPARE(run.lastState(QStringLiteral("P_01_audio")), JobState::STARTED);

        run.handler.abort(QStringLiteral("P"));
        // The signal may already have arrived during abort(), and wait() sees later ones only, so
        // the count is looked at first.
        QVERIFY(run.finished.count() == 1 || run.finished.wait(TestTimeouts::ms(5000)));
        QCOMPARE(run.lastState(QStringLiteral("P_01_audio")), JobState::CRASHED);
        QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(15000));
        // Asked after reaping, because an ended process that nobody has waited for still keeps its
        // entry in the process table.
        QVERIFY(!ProcessState::exists(decoder));
        QVERIFY(!ProcessState::exists(reader));
    }

    // Pause holds the decoder beside the chain too, and priority reaches it.
    void pauseAndPriorityReachDecoder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeTool idle(QStringLiteral("vidraxidle"), QStringLiteral("hang\n"), dir.path());
        VERIFY_FAKE_TOOL(idle);
        ParentJobRun run(dir.path(), dir.path(), toolsWith(idle));
        // Set before the start, so the decoder has to pick the priority up when it is launched.
        // The handler's scale runs against the nice value: -19 here becomes nice 19, field 19 of
        // /proc/<pid>/stat.
        run.handler.setPriority(-19);
        const qint64 decoder = startWithIdleReader(run);
        QVERIFY(decoder > 0);
        QCOMPARE(ProcessState::statField(decoder, 19), QStringLiteral("19"));
        run.handler.pause(true);
        // Field 3 is the process state: T is stopped, S is sleeping. Signals take effect with a
        // delay, hence the retries. Once resumed, the decoder goes back to S because the pipe
        // still has no reader.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessState::statField(decoder, 3), QStringLiteral("T"), TestTimeouts::ms(5000));
        run.handler.pause(false);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessState::statField(decoder, 3), QStringLiteral("S"), TestTimeouts::ms(5000));
        // The idle tool never ends by itself, so the job has to be aborted for the processes to go
        // away.
        run.handler.abort(QStringLiteral("P"));
        QVERIFY(run.finished.count() == 1 || run.finished.wait(TestTimeouts::ms(5000)));
        QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(15000));
    }
};

QTEST_GUILESS_MAIN(TestNamedPipeChains)
#include "tst_namedpipechains.moc"
