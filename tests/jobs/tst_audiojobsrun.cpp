// Audio entries of a clip made here (a stereo and a 5.1 stream, two
// languages, a delay) become the job creator's records, which the local
// client runs with the real tools: ffmpeg, mkvextract, sox, lame, oggenc,
// opusenc, flac and mplayer, one chain through a FIFO. Every result is read
// back with ffprobe: codec, channels and duration.
#include "calls/records/VideoCallContext.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/TimeTexts.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/LocalClient.h"
#include "platform/RecordingPowerControl.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioQueueEntry;

namespace {

// The generator arguments in twoLanguageClip() spell this length out again as duration=2 and d=2,
// while the entries' Length and the job's selectionEnd are derived from it. A new value has to be
// set in all three places.
const double clipSeconds = 2.0;
// One AC-3 frame of the source: the most an encoder may add (its priming,
// where the format keeps no record of it) or round off; ffprobe gives
// durations to the microsecond.
const double frameSeconds = 1536.0 / 48000.0 + 1e-6;

// Track 1: stereo, English; track 2: 5.1, German. Both AC-3, 48 kHz.
QString twoLanguageClip()
{
    // The sine source is mono, so -ac:a:0 2 is what makes the first stream stereo; the second is
    // 5.1 from the start, one expression per channel. The two -map options fix the stream order on
    // which the ids below and Expected::sourceStream rely.
    return TestMedia::makeClip(
        QStringLiteral("audio-two-languages.mkv"),
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-f", "lavfi", "-i",
         "aevalsrc=sin(330*2*PI*t)|sin(440*2*PI*t)|sin(550*2*PI*t)|0.1*sin(60*2*PI*t)|sin(660*2*PI*t)|"
         "sin(770*2*PI*t):s=48000:d=2:c=5.1",
         "-map", "0:a", "-map", "1:a", "-ac:a:0", "2", "-c:a", "ac3", "-b:a", "192k", "-metadata:s:a:0",
         "language=eng", "-metadata:s:a:1", "language=ger"});
}

// The ids of one audio stream of the clip, kept as text because the entry fields are text.
struct Stream
{
    // Counted from 0 among the clip's audio streams; mkvId is one higher for the same stream.
    QString ffmpegId;
    QString mkvId;
    // The channels of the source stream. A downmix leaves this as it is: the German stream says 6
    // even where the result must have 1.
    QString channels;
    QString language;
};

const Stream stereoEnglish{"0", "1", "2", "eng"};
const Stream surroundGerman{"1", "2", "6", "ger"};

// An entry as the audio area writes it for one stream of the clip.
QString entryFor(const QString &clip, const Stream &stream, int internalId, const QString &target,
                 const QString &encoder, const QString &mode, const QString &rate, const QString &downmix,
                 const QString &delay = QStringLiteral("0"))
{
    // Fields are set by index, so their order here is free. A field without an assignment keeps
    // what blank() put there.
    QStringList entry = blank();
    entry[Input] = clip;
    // The same number goes into AudioId, StreamIndex and FFmpegId, since the clip holds nothing
    // but audio and the stream index equals the audio index.
    entry[AudioId] = stream.ffmpegId;
    entry[TargetFormat] = target;
    entry[Channels] = stream.channels;
    entry[EncodingMode] = mode;
    entry[BitrateOrQuality] = rate;
    entry[Encoder] = encoder;
    entry[InputSampleRate] = QStringLiteral("48000");
    entry[Gain] = QStringLiteral("0");
    entry[Language] = stream.language;
    // Milliseconds as text, repeated in UserDelay: "-120" here is what the ogg row expects back as
    // "_DELAY_-120ms".
    entry[Delay] = delay;
    entry[Length] = QString::number(clipSeconds);
    entry[InputFormat] = QStringLiteral("ac3");
    entry[StreamIndex] = stream.ffmpegId;
    entry[FFmpegId] = stream.ffmpegId;
    entry[Downmix] = downmix;
    entry[HeAac] = QStringLiteral("false");
    entry[ChangeSpeed] = QStringLiteral("false");
    entry[DefaultTrack] = QStringLiteral("false");
    entry[AutoMp4DelayCutFix] = QStringLiteral("true");
    entry[NoMplayerExtraction] = QStringLiteral("false");
    entry[ResamplingNeeded] = QStringLiteral("false");
    entry[TargetSampleRate] = QStringLiteral("48000");
    entry[MkvId] = stream.mkvId;
    entry[FixInputWithDelayCut] = QStringLiteral("false");
    entry[InVideoContainer] = QStringLiteral("false");
    entry[ForcedTrack] = QStringLiteral("false");
    entry[Stretch] = QStringLiteral("1/1");
    entry[UserDelay] = delay;
    entry[DrcMode] = QStringLiteral("None");
    entry[OpusComplexity] = QStringLiteral("10");
    entry[OpusFrameSize] = QStringLiteral("20");
    entry[OpusExpectedLoss] = QStringLiteral("0");
    entry[OpusMaxDelay] = QStringLiteral("1000");
    entry[OpusUncoupled] = QStringLiteral("false");
    entry[Latm] = QStringLiteral("false");
    entry[InternalId] = QString::number(internalId);
    entry[FlacBitsPerSample] = QStringLiteral("16");
    return join(entry);
}

QHash<QString, QString> realTools()
{
    // findExecutable returns an empty string for a tool that is not on the PATH. The name stays in
    // the table all the same, so initTestCase() can say which one is missing.
    QHash<QString, QString> tools;
    for (const char *name : {"ffmpeg", "sox", "lame", "oggenc", "opusenc", "flac", "mkvextract", "mkvmerge",
                             "mplayer", "mencoder"}) {
        tools.insert(QLatin1String(name), QStandardPaths::findExecutable(QLatin1String(name)));
    }
    return tools;
}

// What one entry must yield: the file (by its internal id and extension) and
// what ffprobe reads from it.
struct Expected
{
    // Must equal the internalId given to entryFor() in the same row, as findOutput() searches for
    // the file by it.
    int internalId;
    QString extension;
    // The name ffprobe uses, which may differ from the extension: an ogg file holds vorbis.
    QString codec;
    int channels;
    // Counts from 0, as it goes into the 0:a:N map of decodedSeconds(); it is not the mkvId.
    int sourceStream;       // audio stream of the clip it comes from
    // Empty stands for a name from which a delay of 0 is read.
    QString delayMarker;    // the delay the name still announces to the muxer
};

// Length of the first audio stream of a file as its decoder delivers it
// (encoder delay and padding removed where the format records them): the
// decoded samples, written as WAV and read back with ffprobe.
double decodedSeconds(const QString &file, int audioStream, QString *problem)
{
    // The folder goes away with this object on return, so the WAV has to be probed before that.
    QTemporaryDir dir;
    const QString wav = QDir(dir.path()).filePath(QStringLiteral("decoded.wav"));
    const CommandRun::Result run = CommandRun::run(CommandText::join(
        {QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
         QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(audioStream), QStringLiteral("-f"),
         QStringLiteral("wav"), wav}));
    // The problem text is written on failure only and never cleared, so one string can serve
    // several calls. The -1 is no length: callers must look at the text before they use the
    // result.
    if (!run.succeeded()) {
        *problem = run.standardError + run.parseError;
        return -1;
    }
    return TestMedia::probe(wav).value("format").toObject().value("duration").toString().toDouble();
}

} // namespace

// Lets QList<Expected> travel through the test table as a QVariant. The macro has to stand outside
// any namespace, so it follows the anonymous one.
Q_DECLARE_METATYPE(Expected)

class TestAudioJobsRun : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and a failed check here keeps them from
    // running.
    void initTestCase()
    {
        // The spies store signal arguments as QVariants, and the state is read back from them with
        // value<JobState>().
        qRegisterMetaType<JobState>("JobState");
        // Only a pointer is handed over; as a member the object outlives every Client the tests
        // create.
        Platform::setPowerControl(&m_power);
        loadResources();
        m_tools = realTools();
        for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key() + " is not installed"));
        // The data function makes the same call, so the entries name the clip that is given to the
        // creator and measured as the source here.
        m_clip = twoLanguageClip();
        QVERIFY(!m_clip.isEmpty());
    }

    // Qt Test pairs the two by name: the slot with the _data suffix fills the table, and the other
    // runs once per row.
    void entriesRunToTheirTargets_data();
    void entriesRunToTheirTargets();
    void decoderThatNeverOpensTheFifoEndsTheJob();

private:
    // Makes the records of one source with the job creator and runs them with
    // the local client; empty when every sub-job finished.
    QString createAndRun(const QString &audioQueue, MiscModelJobElement misc, const QString &cutStart,
                         const QString &jobOutput, QStringList &records);
    QString findOutput(const QString &folder, const Expected &expected) const;

    Platform::RecordingPowerControl m_power;
    QHash<QString, QString> m_tools;
    QString m_clip;
};

void TestAudioJobsRun::entriesRunToTheirTargets_data()
{
    // The column names must match the QFETCH names in the test, and each row must stream its
    // values in this order.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("mplayerDecoding");
    QTest::addColumn<QString>("cutStart"); // the job's cut, empty for none
    QTest::addColumn<QList<Expected>>("expected");
    const QString clip = twoLanguageClip();
    const QString quality = QStringLiteral("quality");
    const QString bitrate = QStringLiteral("bitrate");
    const QString keep = QStringLiteral("don't change");
    // lame's 576 samples and the decoder's 529 at 48 kHz, which the file
    // notes nowhere: the muxer takes them off.
    const QString lameStart = QStringLiteral("_DELAY_-23ms");

    // The German stream is used three times: entry 2 takes it from six channels to two, entry 3 to
    // one, and entry 5 keeps six. The -120 ms of entry 2 are expected in the file name only, as
    // its length is still compared with the whole source. For lame, 576 + 529 = 1105 samples at 48
    // kHz are 23.02 ms, hence -23.
    QTest::newRow("lame, oggenc with a sox downmix, opusenc to mono, flac, aac")
        << QStringList{entryFor(clip, stereoEnglish, 1, "mp3", "LAME", bitrate, "128", keep),
                       entryFor(clip, surroundGerman, 2, "ogg", "ogg", quality, "3", "toStereo", "-120"),
                       entryFor(clip, surroundGerman, 3, "opus", "opus", bitrate, "96", "Mono"),
                       entryFor(clip, stereoEnglish, 4, "flac", "", quality, "5", keep),
                       entryFor(clip, surroundGerman, 5, "aac", "ffmpeg", bitrate, "192", keep)}
        << false
        << QString()
        << QList<Expected>{{1, "mp3", "mp3", 2, 0, lameStart},
                           {2, "ogg", "vorbis", 2, 1, "_DELAY_-120ms"},
                           {3, "opus", "opus", 1, 1, QString()},
                           {4, "flac", "flac", 2, 0, QString()},
                           {5, "aac", "aac", 6, 1, QString()}};
    QTest::newRow("mplayer decoding through a FIFO into lame and oggenc")
        << QStringList{entryFor(clip, stereoEnglish, 1, "mp3", "LAME", bitrate, "128", keep),
                       entryFor(clip, surroundGerman, 2, "ogg", "ogg", quality, "3", "toStereo")}
        << true << QString()
        << QList<Expected>{{1, "mp3", "mp3", 2, 0, lameStart}, {2, "ogg", "vorbis", 2, 1, QString()}};
    // With one second cut from about two, one second must remain. A cut that is missed leaves
    // about two and a cut applied twice leaves next to nothing, both far outside the tolerance of
    // one frame.
    QTest::newRow("the job's cut, applied once")
        << QStringList{entryFor(clip, stereoEnglish, 1, "mp3", "LAME", bitrate, "128", keep),
                       entryFor(clip, surroundGerman, 2, "flac", "", quality, "5", keep)}
        << false << QStringLiteral("00:00:01.000")
        << QList<Expected>{{1, "mp3", "mp3", 2, 0, lameStart}, {2, "flac", "flac", 6, 1, QString()}};
}

void TestAudioJobsRun::entriesRunToTheirTargets()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, mplayerDecoding);
    QFETCH(QString, cutStart);
    QFETCH(QList<Expected>, expected);
    // Two folders keep intermediate files away from the results, since findOutput() searches the
    // output folder alone. Both must live until the last probe, as their content is deleted with
    // them.
    QTemporaryDir work;
    QTemporaryDir out;
    QVERIFY(work.isValid() && out.isValid());
    MiscModelJobElement misc;
    misc.defaultTempPath = work.path();
    misc.outputDir = out.path();
    misc.noMuxAndSplit = true; // the streams themselves are the results
    misc.hasLame = misc.hasOggEnc = true;
    misc.rawDecoder = mplayerDecoding;
    misc.ffmpegHasAudioFilter = true;
    // The cut is switched on here and again in the main element that createAndRun() fills from the
    // same text.
    misc.cutSupport = !cutStart.isEmpty();

    QStringList records;
    const QString failure = createAndRun(entries.join(CommandText::listSeparator()), misc, cutStart,
                                         QDir(out.path()).filePath("movie.mkv"), records);
    // The records are filled in before the run, so a failing row can show the calls it tried.
    QVERIFY2(failure.isEmpty(), qPrintable(failure + "\n" + records.join('\n')));
    for (const Expected &e : expected) {
        const QString file = findOutput(out.path(), e);
        QVERIFY2(!file.isEmpty(), qPrintable(QStringLiteral("no output of entry %1 in %2:\n%3")
                                                 .arg(e.internalId)
                                                 .arg(QDir(out.path()).entryList(QDir::Files).join('\n'),
                                                      records.join('\n'))));
        const QJsonObject probe = TestMedia::probe(file);
        const QJsonObject stream = probe.value("streams").toArray().at(0).toObject();
        QCOMPARE(stream.value("codec_name").toString(), e.codec);
        QCOMPARE(stream.value("channels").toInt(), e.channels);
        QString problem;
        // The source is measured rather than taken as clipSeconds, because AC-3 comes in whole
        // frames: 96000 samples / 1536 = 62.5, so a stream need not last exactly 2 s.
        const double source = decodedSeconds(m_clip, e.sourceStream, &problem) - timeStringToSeconds(cutStart);
        const double seconds = decodedSeconds(file, 0, &problem);
        // Has to come before the comparison: if both decodings failed in a row without a cut, -1
        // would be compared with -1 and pass.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The tolerance works both ways: 1536 / 48000 = 0.032 s too long or too short is accepted.
        QVERIFY2(qAbs(seconds - source) <= frameSeconds,
                 qPrintable(QStringLiteral("%1 lasts %2 s, expected %3 s").arg(file).arg(seconds).arg(source)));
        // Section 2 onwards of "_DELAY_-23ms" split at '_' is "-23ms", and dropping the last two
        // characters leaves "-23", the form the file name helper returns.
        QCOMPARE(grabDelayFromFilename(file), e.delayMarker.isEmpty() ? QStringLiteral("0")
                                                                       : e.delayMarker.section('_', 2).chopped(2));
        // flac can check its own files: --test decodes all of it and reports errors through the
        // exit code.
        if (e.codec == QLatin1String("flac")) {
            const CommandRun::Result test = CommandRun::run(
                CommandText::join({m_tools.value("flac"), QStringLiteral("--test"), QStringLiteral("--silent"), file}));
            QVERIFY2(test.succeeded(), qPrintable(test.standardError));
        }
    }
}

// mplayer ends with exit code 0 when it cannot read its input, without ever
// opening the FIFO: the encoder behind it must still come to an end.
void TestAudioJobsRun::decoderThatNeverOpensTheFifoEndsTheJob()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString mp3 = QDir(out.path()).filePath(QStringLiteral("a.mp3"));
    Job job;
    // The part before the first '_' is the parent id, which startJob() gets below as "P".
    job.setId(QStringLiteral("P_01_audio"));
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    // The call is written by hand, without the job creator. Nothing ever creates missing.ac3 in
    // the fresh folder, so mplayer has no input, while lame waits for data on its standard input
    // ("-").
    job.setCall(QStringLiteral("mplayer -really-quiet -vc null -vo null ")
                + CommandText::quote(QDir(out.path()).filePath(QStringLiteral("missing.ac3")))
                + QStringLiteral(" -ao pcm:fast:waveheader:file=PIPE_PLACEHOLDER:_*_:NamedPipe PIPE_PLACEHOLDER "
                                 "lame --silent - ")
                + CommandText::quote(mp3));
    job.setTempPath(out.path());
    job.setOutputFolder(out.path());
    job.setOutput(mp3);
    job.setTools(m_tools);
    Client client(nullptr, QString(), 1, true, QString(), false);
    // Both spies are attached before the job starts, so that no early signal is lost.
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy updates(&client, &Client::update);
    client.addJob({job});
    client.startJob(QStringLiteral("P"));
    // wait() runs the event loop and returns false on a timeout, so an encoder that hangs on the
    // FIFO fails the test here.
    QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    bool crashed = false;
    // Ending is not enough: one of the updates must carry CRASHED, although mplayer itself reports
    // success.
    for (const QList<QVariant> &update : updates)
        crashed = crashed || update.at(2).value<JobState>() == CRASHED;
    QVERIFY(crashed);
}

QString TestAudioJobsRun::createAndRun(const QString &audioQueue, MiscModelJobElement misc,
                                       const QString &cutStart, const QString &jobOutput, QStringList &records)
{
    // Describes a source with one title and one chapter whose video is ignored, so that the audio
    // queue alone decides what is made.
    MainModelJobElement main;
    main.output = jobOutput;
    main.currentSourceTitle = QStringLiteral("1");
    main.videoHandling = QStringLiteral("ignore");
    main.mkvmergeVersion = QStringLiteral("74.0.0");
    main.currentChapterStart = QStringLiteral("1");
    main.currentChapterEnd = main.chapterCount = QStringLiteral("1");
    main.cutSupport = !cutStart.isEmpty();
    // Without a cut the start is "0", not an empty text; the end stays "0" in both cases.
    main.cutStartTime = cutStart.isEmpty() ? QStringLiteral("0") : cutStart;
    main.cutEndTime = QStringLiteral("0");
    main.selectionStart = QStringLiteral("0");
    main.selectionEnd = QString::number(clipSeconds);
    QString tempFolder = misc.defaultTempPath;
    QString sourceId;
    const VideoCallContext context(nullptr, main, misc, nullptr, nullptr, nullptr, nullptr, audioQueue, QString(),
                                   jobOutput, tempFolder, nullptr, nullptr, QString(), nullptr, sourceId);
    JobCreator creator;
    // The creator hands out its records by signal. The spy is read right after createJobs(), with
    // no event loop in between, so it relies on the signals being emitted during that call.
    QSignalSpy newJobs(&creator, &JobCreator::newJob);
    creator.createJobs(context, {}, m_clip, false, QString());
    QList<Job> jobs;
    for (const QList<QVariant> &arguments : newJobs) {
        // The text is kept before it is parsed into a Job, so the caller can print it whatever
        // happens next.
        records << arguments.at(0).toString();
        Job job(records.last());
        job.setTools(m_tools);
        jobs << job;
    }
    // An empty list must stop here: jobs.first() below needs an element.
    if (jobs.isEmpty())
        return QStringLiteral("no records");

    // Created before the client, so that messages from the run can be added to the failure text.
    MessageRecorder messages;
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy updates(&client, &Client::update);
    const QString parentId = Job::parentIdOf(jobs.first().id());
    client.addJob(jobs);
    client.startJob(parentId);
    // The limit covers all sub-jobs of the row together, not each one.
    if (!finished.wait(TestTimeouts::ms(120000)))
        return QStringLiteral("the job did not end");
    QStringList failures;
    // The finished signal does not tell success from failure, so the states of all updates are
    // searched for a crash or an abort.
    for (const QList<QVariant> &update : updates) {
        const JobState state = update.at(2).value<JobState>();
        if (state == CRASHED || state == ABORTED)
            failures << update.at(0).toString() + ": " + update.at(1).toString();
    }
    if (!failures.isEmpty())
        return failures.join('\n') + '\n' + messages.texts(ERROR | REPORT).join('\n');
    // An empty text means success; every failure path above returns a message.
    return QString();
}

QString TestAudioJobsRun::findOutput(const QString &folder, const Expected &expected) const
{
    // The closing underscore matters: "iId_1_" does not match a file of entry 10, which starts
    // with "iId_10_".
    const QString marker = QStringLiteral("iId_%1_").arg(expected.internalId);
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        // The extension is compared with its dot, so that other files of the same entry are passed
        // over.
        if (name.startsWith(marker) && name.endsWith('.' + expected.extension))
            return QDir(folder).filePath(name);
    }
    return QString();
}

// Provides the event loop that QSignalSpy::wait() needs, without requiring a display.
QTEST_GUILESS_MAIN(TestAudioJobsRun)
#include "tst_audiojobsrun.moc"
