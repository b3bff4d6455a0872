/*
 * Checks how a two-pass job gets the video bitrate that brings the finished file to a target size.
 * The tests go up in layers: first the arithmetic from target size, other files and duration to
 * kbit/s, then writing that number into the text of a call, then both together as a recalculation
 * sub-job inside a JobHandler, and finally a run with the real x264. Results are read from return
 * values, the changed job list, recorded messages and the handler's signals.
 */
#include "calls/calculator/ContainerOverheads.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "jobs/execution/BitrateRecalculation.h"
#include "jobs/execution/JobHandler.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a waiting sub-job. The ending of the id matters: the same kind of call is rewritten under
// _video and left alone under _audio. The length is mostly written as frames/rate, so 250/25
// stands for ten seconds.
Job record(const QString &id, const QString &length, const QString &call)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setLength(length);
    job.setState(JobState::WAITING);
    job.setCall(call);
    job.setOutput(QStringLiteral("/out/movie.mkv"));
    return job;
}

// The arguments of every command of a call, as a runner would split them.
QList<QStringList> commandsOf(const QString &call)
{
    // The call is cut at the chain separator first and into arguments afterwards, so a | inside a
    // quoted name stays part of that name.
    QList<QStringList> commands;
    for (const QString &part : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        QString error;
        commands << CommandText::splitArguments(part, &error);
        if (!error.isEmpty())
            qWarning("unreadable command: %s", qPrintable(error));
    }
    return commands;
}

// The update signal carries id, text and state in this order, so index 1 is the text. The order of
// emission is kept, which lets a test check positions as well.
QStringList updateTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(1).toString();
    return texts;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase first and once.
// Slots that need a handler and a job list make their own, so just the files in m_folder carry
// over between them.
class TestBitrateRecalc : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // Makes a file of which only the size counts: resize fills the empty file with zero bytes. A
    // file of the same name is replaced, because WriteOnly truncates it. qFatal ends the whole
    // run, as a function that returns a value can't use QVERIFY.
    QString file(const QString &name, qint64 size)
    {
        const QString path = m_folder.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || !out.resize(size))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        loadResources();
        // If this fails, Qt Test runs none of the other slots, which would have nowhere to write
        // their files.
        QVERIFY(m_folder.isValid());
    }

    // The expected rates are the target less the other files, divided by frames / rate seconds and
    // by 125, since 1 kbit/s is 125 bytes a second. In the first row 734,003,200 / 3,600 / 125 is
    // 1631.1, so 1631.
    void bitrateFillsTheTarget_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("bFrames");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("expected");

        // 700 MB over 3,600 s.
        QTest::newRow("avi, nothing else") << "avi" << 0 << QStringList() << 734003200LL << 90000 << 25.0 << 1631;
        // 1,048,576 - 125,000 bytes over 10 s: 738.86 -> 739.
        QTest::newRow("avi, audio, subtitles, cover")
            << "avi" << 0 << QStringList{"a.ac3", "", "\"b c.ass\"", "cover.jpg"} << 1048576LL << 250 << 25.0 << 739;
        // Halves round up: 1,187.5 bytes a second is 9.5 kbit/s -> 10.
        QTest::newRow("half rounds up") << "avi" << 0 << QStringList() << 11875LL << 10 << 1.0 << 10;
        // Neither the B-frames nor the audio cost anything extra here: 1,048,576 - 100,000 bytes
        // over 10 s is 758.86, so 759.
        QTest::newRow("unknown container, no overheads")
            << "ogm" << 2 << QStringList{"a.ac3"} << 1048576LL << 250 << 25.0 << 759;
        // The result isn't clamped at zero: 52,428 - 120,000 leaves -67,572 bytes, or -54.06
        // kbit/s, and adding 0.5 and cutting off the fraction gives -53. A caller has to expect
        // negative results as well as 0.
        QTest::newRow("nothing left") << "avi" << 0 << QStringList{"a.ac3", "cover.jpg"} << 52428LL << 250 << 25.0 << -53;
        QTest::newRow("no frames") << "avi" << 0 << QStringList() << 734003200LL << 0 << 25.0 << 0;
        QTest::newRow("no rate") << "mkv" << 0 << QStringList() << 734003200LL << 90000 << 0.0 << 0;
        // One missing file voids the whole calculation; leaving it out of the sum would give too
        // high a bitrate. No slot may create gone.srt in m_folder.
        QTest::newRow("missing file") << "avi" << 0 << QStringList{"a.ac3", "gone.srt"} << 734003200LL << 90000 << 25.0 << 0;
    }

    void bitrateFillsTheTarget()
    {
        QFETCH(QString, container);
        QFETCH(int, bFrames);
        QFETCH(QStringList, files);
        QFETCH(qint64, target);
        QFETCH(int, frames);
        QFETCH(double, rate);
        QFETCH(int, expected);
        file(QStringLiteral("a.ac3"), 100000);
        file(QStringLiteral("b c.ass"), 5000);
        file(QStringLiteral("cover.jpg"), 20000);
        // Turns the bare names into full paths. For a quoted entry the opening quote is put back
        // before the path, while the closing one is still at the end of the name. The empty entry
        // stays empty, to show that it costs nothing.
        for (QString &entry : files) {
            if (!entry.isEmpty())
                entry = entry.startsWith('"') ? '"' + m_folder.filePath(entry.mid(1)) : m_folder.filePath(entry);
        }
        JobHandler handler(nullptr, QString(), false);
        QList<Job> jobs;
        BitrateRecalculation recalc(handler, jobs);
        MessageRecorder messages;
        QCOMPARE(recalc.calculateNewBitrate(container, bFrames, files, target, frames, rate), expected);
        // Sizes are given in units of 1,048,576 bytes, so 100,000 bytes read 0.09536743. Each
        // number under its own heading shows that .ass was counted as a subtitle and .jpg as
        // another file.
        if (QByteArray(QTest::currentDataTag()) == "avi, audio, subtitles, cover") {
            // Sorted by kind and measured, in MB.
            QVERIFY(messages.contains(JOBS, QStringLiteral("raw audioSize: 0.09536743")));
            QVERIFY(messages.contains(JOBS, QStringLiteral("subtitleSize: 0.00476837")));
            QVERIFY(messages.contains(JOBS, QStringLiteral("otherFilesSize: 0.01907349")));
            QVERIFY(messages.contains(REPORT, QStringLiteral("calculated new bitrate 739")));
        }
        if (QByteArray(QTest::currentDataTag()) == "avi, nothing else")
            QVERIFY(messages.contains(INFO, QStringLiteral("Aiming for 700MB")));
        if (QByteArray(QTest::currentDataTag()) == "missing file")
            QVERIFY(messages.contains(REPORT, m_folder.filePath(QStringLiteral("gone.srt")) + " does not exist!"));
    }

    // The expected number comes from the same overhead functions, so this checks that the
    // overheads are taken off with the right arguments, not how large they are.
    void matroskaOverheadsAreTakenOff()
    {
        const QString audio = file(QStringLiteral("a.ac3"), 100000);
        JobHandler handler(nullptr, QString(), false);
        QList<Job> jobs;
        BitrateRecalculation recalc(handler, jobs);
        const qint64 video = 1048576 - 100000 - mkvAudioOverhead(10.0, QStringLiteral("ac3"), 48000);
        const qint64 expected = video - mkvVideoOverhead(250, 25.0, true);
        // Ten seconds at 125 bytes a second for each kbit/s make the divisor 1,250; adding 0.5
        // before the cast rounds to the nearest number.
        QCOMPARE(recalc.calculateNewBitrate(QStringLiteral("mkv"), 3, {audio}, 1048576, 250, 25.0),
                 int(expected / 1250.0 + 0.5));
    }

    // Calls the audio step by itself. It changes the byte count in place, adding the overhead less
    // 128 bytes for each of the 1,000 frames; those 128,000 bytes are the 0.12207MB of the
    // message.
    void m2tsSharedPacketsComeBack()
    {
        // Enough AC-3 for its transport overhead to pass twice the 128 bytes
        // a frame that audio and video share.
        const QString audio = file(QStringLiteral("big.ac3"), 400 * 1048576LL);
        const qint64 overhead = m2tsAudioOverhead(QStringLiteral("ac3"), 400 * 1048576LL, 1000, 25.0, QString());
        // Guards the fixture: should the overhead function ever give less, this names the cause
        // instead of a puzzling mismatch below.
        QVERIFY2(overhead > 256000, "the fixture needs more audio");
        JobHandler handler(nullptr, QString(), false);
        QList<Job> jobs;
        BitrateRecalculation recalc(handler, jobs);
        MessageRecorder messages;
        qint64 audioBytes = 400 * 1048576LL;
        recalc.addAudioMuxingOverhead(audioBytes, QStringLiteral("m2ts"), 1000, 25.0, {audio});
        QCOMPARE(audioBytes, 400 * 1048576LL + overhead - 128000);
        QVERIFY(messages.contains(JOBS, QStringLiteral("   removed 0.12207MB overhead since audio&video get muxed")));
        QFile::remove(audio);
    }

    // Every rewritten row gets 1200, so no call may hold that number beforehand: the last check
    // turns 1200 back into the old value to compare the texts.
    void passesGetTheNewBitrate_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QList<QStringList>>("expected"); // empty: not rewritten

        // The value counts only after --bitrate: both of those change, while the equal 1500 after
        // --vbv-maxrate stays.
        QTest::newRow("second pass, every old value")
            << "x264 --pass 2 --bitrate 1500 --stats /t/a.stats --vbv-maxrate 1500 --bitrate 1500 -o /t/a.264 -"
            << "1500"
            << QList<QStringList>{{"x264", "--pass", "2", "--bitrate", "1200", "--stats", "/t/a.stats",
                                   "--vbv-maxrate", "1500", "--bitrate", "1200", "-o", "/t/a.264", "-"}};
        QTest::newRow("first pass") << "x264 --pass 1 --bitrate 900 --stats \"/t/a.stats\" --output \"/dev/null\" -"
                                    << "900"
                                    << QList<QStringList>{{"x264", "--pass", "1", "--bitrate", "1200", "--stats",
                                                           "/t/a.stats", "--output", "/dev/null", "-"}};
        QTest::newRow("placeholder") << "x264 --pass 2 --bitrate XY -o /t/a.264 -" << "XY"
                                     << QList<QStringList>{{"x264", "--pass", "2", "--bitrate", "1200", "-o",
                                                            "/t/a.264", "-"}};
        // The old value has to match as a whole; replacing 150 as bare text would turn 1500 into
        // 12000.
        QTest::newRow("a longer number is another value")
            << "x264 --pass 2 --bitrate 150 --bitrate 1500 -o /t/a.264 -" << "150"
            << QList<QStringList>{{"x264", "--pass", "2", "--bitrate", "1200", "--bitrate", "1500", "-o",
                                   "/t/a.264", "-"}};
        // The quoted names hold the marker, the value and even a |. Changing them would make the
        // tools read or write other files.
        QTest::newRow("names keep what they hold")
            << "ffmpeg -i \"/in/a --bitrate 1500 | b.mkv\" -f yuv4mpegpipe - | "
               "x264 --pass 2 --bitrate 1500 -o \"/out/--pass 2 --bitrate 1500.264\" -"
            << "1500"
            << QList<QStringList>{{"ffmpeg", "-i", "/in/a --bitrate 1500 | b.mkv", "-f", "yuv4mpegpipe", "-"},
                                  {"x264", "--pass", "2", "--bitrate", "1200", "-o", "/out/--pass 2 --bitrate 1500.264",
                                   "-"}};
        QTest::newRow("second pass wins over first")
            << "x264 --pass 1 --bitrate 900 | x264 --pass 2 --bitrate 1500" << "1500"
            << QList<QStringList>{{"x264", "--pass", "1", "--bitrate", "900"},
                                  {"x264", "--pass", "2", "--bitrate", "1200"}};
        // Here the options sit in a single argument, separated by colons, so pass and bitrate have
        // to be found inside it.
        QTest::newRow("xvid second pass")
            << "mencoder in.avs -ovc xvid -xvidencopts pass=2:bitrate=1500:turbo -o /t/a.avi" << "1500"
            << QList<QStringList>{{"mencoder", "in.avs", "-ovc", "xvid", "-xvidencopts", "pass=2:bitrate=1200:turbo",
                                   "-o", "/t/a.avi"}};
        QTest::newRow("xvid first pass, only its own options")
            << "mencoder in.avs -xvidencopts pass=1:bitrate=800 -o /t/bitrate=800.avi" << "800"
            << QList<QStringList>{{"mencoder", "in.avs", "-xvidencopts", "pass=1:bitrate=1200", "-o",
                                   "/t/bitrate=800.avi"}};
        QTest::newRow("marker only inside a name") << "x264 --crf 20 -o \"/t/--pass 2 --bitrate 1500\" -" << ""
                                                   << QList<QStringList>();
        QTest::newRow("constant quality") << "x264 --crf 20 -o /t/a.264 -" << "" << QList<QStringList>();
    }

    void passesGetTheNewBitrate()
    {
        QFETCH(QString, call);
        QFETCH(QString, oldValue);
        QFETCH(QList<QStringList>, expected);
        const QString before = call;
        QString old;
        // The call is edited in place; the return value tells whether it was rewritten, and old
        // receives the value that was replaced.
        QCOMPARE(BitrateRecalculation::rewriteBitrate(call, 1200, &old), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(call, before);
            return;
        }
        QCOMPARE(old, oldValue);
        QCOMPARE(commandsOf(call), expected);
        // Nothing else of the text changes: the output checks read its quoting.
        QCOMPARE(QString(call).replace(QStringLiteral("1200"), oldValue), before);
    }

    // The audio sub-job carries a call that could be rewritten, to show that the id decides too.
    // The list is changed through the reference given to recalc, while before keeps the old state.
    void onlyWaitingVideoPassesAreRewritten()
    {
        JobHandler handler(nullptr, QString(), false);
        QList<Job> jobs{record("P_03_audio", "", "x264 --pass 2 --bitrate 1500 -o /t/x.264 -"),
                        record("P_04_video", "250/25", "x264 --pass 1 --bitrate XY -o /dev/null -"),
                        record("P_05_video", "250/25", "x264 --pass 2 --bitrate XY -o /t/a.264 -"),
                        record("P_06_muxing", "", "mkvmerge -o /out/movie.mkv /t/a.264")};
        const QList<Job> before = jobs;
        QSignalSpy feedback(&handler, &JobHandler::feedback);
        BitrateRecalculation recalc(handler, jobs);
        QVERIFY(BitrateRecalculation::holdsPlaceholder(jobs));
        // A refused bitrate must not send feedback either: the count of 2 further down covers both
        // calls.
        QCOMPARE(recalc.adjust2PassBitrate(0), 0); // no encoder takes 0
        QCOMPARE(recalc.adjust2PassBitrate(1200), 2);
        QVERIFY(!BitrateRecalculation::holdsPlaceholder(jobs));
        QCOMPARE(jobs.at(0).call(), before.at(0).call());
        QCOMPARE(jobs.at(1).call(), QStringLiteral("x264 --pass 1 --bitrate 1200 -o /dev/null -"));
        QCOMPARE(jobs.at(2).call(), QStringLiteral("x264 --pass 2 --bitrate 1200 -o /t/a.264 -"));
        QCOMPARE(jobs.at(3).call(), before.at(3).call());
        QCOMPARE(jobs.at(1).id(), before.at(1).id());
        QCOMPARE(feedback.size(), 2);
        QCOMPARE(feedback.at(1), (QList<QVariant>{"P_05_video", "NEWBITRATE", "1200"}));
    }

    // A head holds the container, false or a B-frame count, and the target in MB. The audio file
    // takes 100,000 bytes: 733,903,200 bytes over 3,600 s is 1630.9, still 1631. A target of 0.01
    // MB, about 10,485 bytes, is smaller than the audio, so the calculation fails. Whether the
    // sub-job then crashes depends on the pass: with an old bitrate it can still run, with XY it
    // can't.
    void recalcSubJobRunsInTheHandler_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("newValue"); // empty: not rewritten
        QTest::addColumn<bool>("parentFails");

        // 700 MB of avi with 90,000 frames at 25 fps.
        QTest::newRow("rewritten") << "avi;false;700" << "90000/25" << "x264 --pass 2 --bitrate XY -"
                                   << "1631" << false;
        QTest::newRow("B-frame count") << "avi;2;700" << "90000/25" << "x264 --pass 2 --bitrate 1500 -"
                                       << "1631" << false;
        QTest::newRow("failed, old bitrate kept") << "avi;false;0.01" << "90000/25"
                                                  << "x264 --pass 2 --bitrate 1500 -" << "" << false;
        QTest::newRow("failed, placeholder left") << "avi;false;0.01" << "90000/25"
                                                  << "x264 --pass 2 --bitrate XY -" << "" << true;
        QTest::newRow("no frames, placeholder left") << "avi;false;700" << "0/25"
                                                     << "x264 --pass 2 --bitrate XY -" << "" << true;
        // Found, but no text that reads back as intended: never run with "XY".
        QTest::newRow("placeholder out of reach") << "avi;false;700" << "90000/25"
                                                  << "x264 --pass 2 --bitrate  XY -" << "" << true;
        // Two fields instead of three allow no calculation, but the pass still has its 1500, so
        // the job goes on.
        QTest::newRow("head too short") << "avi;700" << "90000/25" << "x264 --pass 2 --bitrate 1500 -" << ""
                                        << false;
        QTest::newRow("length without rate") << "avi;0;700" << "3600" << "x264 --pass 2 --bitrate XY -" << ""
                                             << true;
    }

    void recalcSubJobRunsInTheHandler()
    {
        QFETCH(QString, head);
        QFETCH(QString, length);
        QFETCH(QString, pass);
        QFETCH(QString, newValue);
        QFETCH(bool, parentFails);
        const QString audio = file(QStringLiteral("a.ac3"), 100000);
        JobHandler handler(nullptr, QString(), false);
        handler.setJob({record("P_03_recalc", length, head + "_:_" + audio),
                        record("P_04_video", length, pass)});
        // The spies have to be in place before start, because the recalculation sends its updates
        // during that call.
        QSignalSpy updates(&handler, &JobHandler::update);
        QSignalSpy feedback(&handler, &JobHandler::feedback);
        QSignalSpy finished(&handler, &JobHandler::finished);
        handler.start();
        // The recalculation runs at once; what follows it would run the pass.
        handler.setPostpone(true);

        const QStringList texts = updateTexts(updates);
        QVERIFY(texts.size() >= 4);
        QVERIFY(texts.first().startsWith("STARTED "));
        QCOMPARE(texts.at(1), QStringLiteral("0 ### Adjusting 2pass bitrate ..."));
        for (const QList<QVariant> &arguments : updates)
            QCOMPARE(arguments.at(0).toString(), QStringLiteral("P_03_recalc"));
        // A failed recalculation ends the whole job: CRASHED is the last update, finished comes
        // once, and no pass is announced as changed.
        if (parentFails) {
            QCOMPARE(updates.last().at(2).value<JobState>(), JobState::CRASHED);
            QVERIFY(texts.last().startsWith("-1 ### "));
            QCOMPARE(finished.size(), 1);
            QVERIFY(feedback.isEmpty());
            return;
        }
        // The order at the end is fixed: the FINISHED stamp, then 100 with the final state. The
        // finished signal stays silent, as the video pass is still to come.
        QCOMPARE(texts.last(), QStringLiteral("100"));
        QCOMPARE(updates.last().at(2).value<JobState>(), JobState::FINISHED);
        QVERIFY(texts.at(texts.size() - 2).startsWith("FINISHED "));
        QVERIFY(finished.isEmpty());
        if (newValue.isEmpty()) {
            QVERIFY(feedback.isEmpty());
            QVERIFY(texts.contains("-1 ### Couldn't adjust 2nd pass bitrate.."));
        } else {
            QCOMPARE(feedback.size(), 1);
            QCOMPARE(feedback.first(), (QList<QVariant>{"P_04_video", "NEWBITRATE", newValue}));
            // Stamps: recalc, calculation, rewrite and the rewritten pass.
            QCOMPARE(texts.filter(QRegularExpression("^STARTED ")).size(), 3);
            QCOMPARE(texts.filter(QRegularExpression("^FINISHED ")).size(), 3);
        }
        // The next sub-job is started afterwards, not from inside this one.
        QSignalSpy skipped(MessageDispatcher::instance(), &MessageDispatcher::messageSignal);
        // This spy sees only what is sent after start has returned. Waiting runs the event loop,
        // so the handler takes its next step before it is destroyed.
        QTRY_VERIFY(!skipped.isEmpty());
    }

    // Runs the recalculation and the rewritten pass as one job. Spaces in the folder and audio
    // names and quotes in the output name test the quoting at each step, from the list of files to
    // the check of the output. The call starts out with XY, so x264 can succeed only if the new
    // number reached it.
    void recalculatedPassRunsWithTheRealX264()
    {
        const QString x264 = QStandardPaths::findExecutable(QStringLiteral("x264"));
        QVERIFY(!x264.isEmpty());
        const QString clip = TestMedia::y4mClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/recalc job XXXXXX"));
        QVERIFY(folder.isValid());
        const QString audio = folder.filePath(QStringLiteral("a b.ac3"));
        QFile sound(audio);
        QVERIFY(sound.open(QIODevice::WriteOnly) && sound.resize(10000));
        sound.close();
        const QString output = folder.filePath(QStringLiteral("video \"1\".264"));
        const QString stats = folder.filePath(QStringLiteral("video.stats"));
        const QString pass = CommandText::join({"x264", "--preset", "ultrafast", "--pass", "1", "--bitrate", "XY",
                                                "--stats", stats, "--output", output, clip});
        // The output check reads the quoted output.
        QVERIFY(pass.contains("--output \""));
        QList<Job> jobs{record("P_01_recalc", "10/25", "avi;0;0.05_:_" + CommandText::quote(audio)),
                        record("P_02_video", "10/25", pass)};
        for (Job &job : jobs) {
            job.setTools({{QStringLiteral("x264"), x264}});
            job.setTempPath(folder.path());
            job.setOutputFolder(folder.path());
            job.setSubJobOutput(CommandText::quote(output));
        }
        JobHandler handler(nullptr, QString(), false);
        handler.setJob(jobs);
        QSignalSpy updates(&handler, &JobHandler::update);
        QSignalSpy feedback(&handler, &JobHandler::feedback);
        QSignalSpy finished(&handler, &JobHandler::finished);
        handler.start();
        // Waiting runs the event loop, through which the end of the x264 process arrives.
        QVERIFY(finished.wait(TestTimeouts::ms(60000)));
        // 52,428 - 10,000 bytes over 0.4 s: 848.56 -> 849 kbit/s.
        QCOMPARE(feedback.size(), 1);
        QCOMPARE(feedback.first(), (QList<QVariant>{"P_02_video", "NEWBITRATE", "849"}));
        for (const QList<QVariant> &update : updates)
            QVERIFY2(update.at(2).value<JobState>() != JobState::CRASHED, qPrintable(update.at(1).toString()));
        QCOMPARE(updates.last().at(0).toString(), QStringLiteral("P_02_video"));
        QCOMPARE(updates.last().at(2).value<JobState>(), JobState::FINISHED);
        QVERIFY(QFileInfo(output).size() > 0);
    }

    // The size is passed as a number, so the files named here needn't exist. Names in .264 and
    // .ac3 count as raw streams and .mkv doesn't; 250/0 gives no duration to divide by.
    void rawStreamsShowTheirBitrate_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("expected");

        // 1,250,000 bytes over 10 s: 1,000 kbit/s.
        QTest::newRow("frames and rate") << "/t/a.264" << "250/25" << "done ~1000kBit/s";
        QTest::newRow("seconds") << "/t/a.ac3" << "10" << "done ~1000kBit/s";
        QTest::newRow("no raw stream") << "/t/a.mkv" << "10" << "done";
        QTest::newRow("no duration") << "/t/a.ac3" << "250/0" << "done";
    }

    void rawStreamsShowTheirBitrate()
    {
        QFETCH(QString, output);
        QFETCH(QString, length);
        QFETCH(QString, expected);
        QString text = QStringLiteral("done");
        BitrateRecalculation::appendRawStreamBitrate(text, 1250000, output, length);
        QCOMPARE(text, expected);
    }
};

// No GUI is needed, but an application object is: the process and the waiting for signals depend
// on its event loop.
QTEST_GUILESS_MAIN(TestBitrateRecalc)
#include "tst_bitraterecalc.moc"
