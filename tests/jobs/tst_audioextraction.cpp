// Audio streams taken out of their containers: the ffmpeg, tsMuxeR, Matroska,
// MP4Box, mplayer and mencoder calls an entry gives, the sub-jobs around them,
// values that must not reach a call, the job's cut applied exactly once, and
// the calls run with the real tools (tsMuxeR and MP4Box with the fake tool).
#include "AudioExtractionSetup.h"
#include "AudioSubJobRecorder.h"
#include "calls/muxing/M2tsMuxing.h"

#include "core/CommandText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/SelectionHelper.h"
#include "support/CommandRun.h"
#include "support/GenericModel.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/InputComparison.h"
#include "support/LackingToolCalls.h"
#include "support/Mp4EditLists.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace AudioQueueEntry;

namespace {

using namespace AudioExtractionSetup;

// An edit list's stretches: start in seconds of the media, and length.
using Stretches = QVector<QPair<double, double>>;

// Sets "position=value" pairs of a table row.
void apply(QStringList &entry, const QStringList &changes)
{
    // Splits a pair at its first "=" and leaves later ones in the value: "19=/bd/STREAM/00001.m2ts
    // ?=? /bd/STREAM/00002.m2ts" sets position 19 and keeps the "?=?" inside. "15=" empties a
    // field. The position has to be a number that exists in the row: text that is no number turns
    // into 0 and would overwrite the first field.
    for (const QString &change : changes)
        entry[change.section(QLatin1Char('='), 0, 0).toInt()] = change.section(QLatin1Char('='), 1);
}

// Whether the fragments stand in the text in this order.
bool inOrder(const QString &text, const QStringList &fragments)
{
    // Keeps the position behind the last match as the start of the next search, so a fragment that
    // stands only before its predecessor counts as missing, and two equal fragments need two
    // places in the text.
    int from = 0;
    for (const QString &fragment : fragments) {
        const int at = text.indexOf(fragment, from);
        // The warning names the fragment and the text, as QVERIFY around this helper prints no
        // more than its own expression.
        if (at < 0) {
            qWarning("\"%s\" not found in order in: %s", qPrintable(fragment), qPrintable(text));
            return false;
        }
        // Moving on by the fragment's length keeps two fragments from sharing characters.
        // Fragments are compared literally, so the double blanks in some expected texts count as
        // well.
        from = at + fragment.size();
    }
    return true;
}

// The last argument of a command text: the file most calls write.
QString lastArgument(const QString &call)
{
    // Splits with the program's own rules, so a quoted path with blanks comes back as one argument
    // without its quotes. When the split gives nothing, an empty string is returned, which fails
    // the callers' endsWith checks instead of running into last() on an empty list.
    const QStringList arguments = CommandText::splitArguments(call);
    return arguments.isEmpty() ? QString() : arguments.last();
}

// The file of mkvextract's "<track>:<file>".
QString trackTarget(const QString &argument)
{
    // Cuts at the first colon, so "2:/tmp/a:b.ac3" gives "/tmp/a:b.ac3". Without a colon indexOf
    // gives -1, mid starts at 0 and the whole argument comes back.
    return argument.mid(argument.indexOf(QLatin1Char(':')) + 1);
}

// Runs one call with the real tools and gives the probe of the file it wrote.
QJsonObject runAndProbe(const QString &call, const QString &output, const QString &folder)
{
    // The folder is the one recorded for the sub-job, so relative names end up where the job would
    // put them. A failure gives an empty object rather than stopping the test here: the callers'
    // next comparison then fails on an empty codec name, and the warning holds the call and the
    // end of its error output.
    const CommandRun::Result run = CommandRun::run(call, folder);
    if (!run.succeeded()) {
        qWarning("%s failed: %s %s", qPrintable(call), qPrintable(run.parseError), qPrintable(run.standardError.right(800)));
        return QJsonObject();
    }
    // A tool can end with success and still write nothing, so the file is looked for before it is
    // probed.
    if (!QFileInfo(output).isFile()) {
        qWarning("%s wrote no %s", qPrintable(call), qPrintable(output));
        return QJsonObject();
    }
    return TestMedia::probe(output);
}

// Works on the empty object of a failed run too: the missing list turns into an empty array, at(0)
// of it into an undefined value, and that into an empty object. Callers then read an empty codec
// name and 0 channels.
QJsonObject firstStream(const QJsonObject &probe)
{
    return probe.value(QStringLiteral("streams")).toArray().at(0).toObject();
}

double durationOf(const QJsonObject &probe)
{
    return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

// The two rows of a test that differs only in keeping intermediate files.
void keepIntermediateRows()
{
    // QTest::addColumn and newRow work on the table of the test whose _data slot is running, so a
    // _data slot can hand its whole work to this function. The column name must match the one the
    // test fetches.
    QTest::addColumn<bool>("keepIntermediate");
    QTest::newRow("intermediate file removed") << false;
    QTest::newRow("intermediate files kept") << true;
}

} // namespace

// QtTest runs the private slots in the order they are declared; a slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. Most slots follow one
// pattern: build a Setup, change a base AC-3 entry, let the creator make its sub-jobs, then
// compare the recorded calls or run them. A fresh Setup per row matters, because the cutApplied
// flag and the recorded jobs carry over from one creator call to the next.
class TestAudioExtraction : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the first test function, so the resources are loaded
    // before a creator builds a call.
    void initTestCase() { loadResources(); }

    // ---- ffmpeg ------------------------------------------------------------------------

    void ffmpegCalls_data()
    {
        // Changes are applied to the base entry by position. Fragments have to appear in the call
        // in the given order, absent texts nowhere in it, and delayAfter is what the entry's Delay
        // field must hold once the call is made.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("audioFilter");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("delayAfter");

        QTest::newRow("stream copy") << QStringList() << false
                                     << QStringList{"ffmpeg -y -threads 1 -i ",
                                                    " -map 0:2 -vn -acodec copy  -avoid_negative_ts make_zero -map_metadata -1"}
                                     << QStringList{"-ss", "-filter_complex"} << ".mka" << "0";
        // With position 15 emptied there is no id to write as "0:2", which counts over the streams
        // of all kinds. The call falls back to "0:a:1", which counts audio streams from 0 and so
        // means the second one.
        QTest::newRow("no ffmpeg id: the stream index") << QStringList{"15="} << false
                                                         << QStringList{"-map 0:a:1 -vn"} << QStringList() << ".mka" << "0";
        // The text at position 5 chooses the PCM form: "24bit Little Endian" becomes pcm_s24le.
        // Channels and sample rate are written into the call as well, and the file is a WAV.
        QTest::newRow("pcm target as wav") << QStringList{"2=pcm", "13=pcm_s24le", "5=24bit Little Endian"} << false
                                           << QStringList{"-vn -ac 2 -ar 48000 -acodec pcm_s24le -f wav"}
                                           << QStringList{"-acodec copy"} << ".wav" << "0";
        // The source is big-endian PCM and the target stays the base entry's, so this row covers
        // PCM that is merely taken out: it keeps its byte order and goes into a mov file.
        QTest::newRow("pcm input kept in mov") << QStringList{"13=pcm_s16be", "5=16bit Big Endian"} << false
                                               << QStringList{"-acodec pcm_s16be -f mov"} << QStringList() << ".mov"
                                               << "0";
        // LATM is coded anew: no bitstream filter takes it out, no muxer of
        // the results takes it in.
        QTest::newRow("latm coded anew") << QStringList{"2=aac", "13=aac", "54=true"} << false
                                         << QStringList{"-vn -c:a aac -b:a 128k"}
                                         << QStringList{"-absf", "-bsf", "-acodec copy"} << ".aac" << "0";
        // The bit rate follows the channel count: two channels get 128k in the row above and six
        // get 384k here, both 64k a channel.
        QTest::newRow("latm of six channels coded anew")
            << QStringList{"2=aac", "13=aac", "54=true", "3=6"} << false << QStringList{"-vn -c:a aac -b:a 384k"}
            << QStringList{"-bsf", "-acodec copy"} << ".aac" << "0";
        // The name ends in .ac3 although the stream is TrueHD, because position 7 asks for the
        // reduction to AC-3.
        QTest::newRow("truehd in m2ts reduced to ac3")
            << QStringList{"0=/media/disc/00022.m2ts", "13=truehd", "7=downsampleTrueHDtoAC3"} << false
            << QStringList{"-map 0:2 -vn"} << QStringList() << ".ac3" << "0";
        // The silence reads the mapped stream and is the one stream written.
        QTest::newRow("positive delay as silence")
            << QStringList{"11=1500", "5=448"} << true
            << QStringList{"-vn -filter_complex \"aevalsrc=0|0:d=1.5:sample_rate=48000[silence];[silence][0:2]concat=n=2:v=0:a=1[out]\" -map [out]  -c:a ac3 -ab 448000"}
            << QStringList{"-map 0:2", "-acodec copy"} << ".ac3" << "0";
        // The silence source of the row above, "0|0", has two channels. With six channels no
        // filter is used: the stream is copied, and the 1500 ms must stay in the entry for a later
        // step to deal with.
        QTest::newRow("six channels keep their delay") << QStringList{"11=1500", "3=6"} << true
                                                       << QStringList{"-acodec copy "}
                                                       << QStringList{"-filter_complex"} << ".mka" << "1500";
        // Silence can only be put in front, so a stream that has to come earlier is copied, and
        // the -80 ms stay in the entry even though the audio filter is available.
        QTest::newRow("negative delay copied") << QStringList{"11=-80"} << true << QStringList{"-acodec copy "}
                                               << QStringList{"-filter_complex"} << ".mka" << "-80";
    }

    void ffmpegCalls()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, audioFilter);
        QFETCH(QStringList, fragments);
        QFETCH(QStringList, absent);
        QFETCH(QString, extension);
        QFETCH(QString, delayAfter);
        Setup setup;
        // One column drives both switches, so the rows cover them both on and both off, but not
        // one without the other.
        setup.misc.ffmpegHasAudioFilter = audioFilter;
        setup.misc.fixPositivAudioDelaysThroughFFmpeg = audioFilter;
        // The blank in the path makes the quoting part of each row that keeps it: without quotes
        // the call would split into other arguments.
        QStringList entry = ac3Entry(QStringLiteral("/media/in put.mkv"));
        apply(entry, changes);
        // The creator changes the entry it is given, which is why the Delay field is read from the
        // same list after the call.
        const QString stream = setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied,
                                                                     jobId, QStringLiteral("2.6.12"));
        QCOMPARE(setup.calls.size(), 1);
        const QString call = setup.calls.first();
        QVERIFY(inOrder(call, fragments));
        for (const QString &part : absent)
            QVERIFY2(!call.contains(part), qPrintable(call));
        const QString output = lastArgument(call);
        QVERIFY2(output.endsWith(extension), qPrintable(output));
        QVERIFY(!stream.isEmpty());
        // The delay is handed on from step to step through this field. In the row with silence,
        // 1500 ms become d=1.5 in the filter and the field must fall to 0, or a later step would
        // shift the sound a second time. Where the stream was copied, the value must survive.
        QCOMPARE(entry.at(Delay), delayAfter);
        // No row sets a cut time, so the flag has to stay down; raised without a cut it would keep
        // later steps from cutting this entry.
        QVERIFY(!setup.cutApplied);
    }

    // A copied stream that the muxer takes as it is keeps its packets'
    // times (a gap inside it, a jump after a priming packet) in a Matroska
    // audio file that starts at 0, where the muxer reads Matroska, and so
    // does one copied to be decoded and encoded anew; where a later step or
    // muxer needs the elementary stream it stays one.
    void copiedStreamKeepsItsTimes_data()
    {
        // The job's output name decides the container, and ffmpegMuxesMp4 tells the two mp4 rows
        // apart, since ffmpeg and MP4Box want different files for the same AAC stream.
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<bool>("ffmpegMuxesMp4");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("extension");

        QTest::newRow("into mkv") << "movie.mkv" << false << QStringList() << ".mka";
        QTest::newRow("into webm") << "movie.webm" << false << QStringList{"13=opus"} << ".mka";
        QTest::newRow("into mp4 muxed by ffmpeg") << "movie.mp4" << true << QStringList{"13=aac"} << ".mka";
        QTest::newRow("into mp4 muxed by MP4Box") << "movie.mp4" << false << QStringList{"13=aac"} << ".aac";
        QTest::newRow("into m2ts") << "movie.m2ts" << false << QStringList() << ".ac3";
        // The target mp3 differs from the AC-3 input, so the copy is an intermediate that gets
        // decoded. It may be a Matroska file even though the job's output is m2ts, where a stream
        // passed through stays .ac3.
        QTest::newRow("re-encoded") << "movie.m2ts" << false << QStringList{"2=mp3", "4=bitrate"} << ".mka";
        // Matroska output alone would give .mka here. The stream stays elementary because tsMuxeR
        // may have to read the file next to take the DTS core out.
        QTest::newRow("dts-hd whose core may be taken out") << "movie.mkv" << false << QStringList{"13=dts-hd"}
                                                            << ".dts";
    }

    void copiedStreamKeepsItsTimes()
    {
        QFETCH(QString, jobOutput);
        QFETCH(bool, ffmpegMuxesMp4);
        QFETCH(QStringList, changes);
        QFETCH(QString, extension);
        // The second argument is the container, taken from the output's suffix, so name and
        // container agree in each row.
        Setup setup(jobOutput, getFileSuffix(jobOutput));
        setup.misc.mp4FFmpegMuxing = ffmpegMuxesMp4;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.ts"));
        apply(entry, changes);
        setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId,
                                              QStringLiteral("2.6.12"));
        QVERIFY(!setup.calls.isEmpty());
        // Only the first call is looked at, as a row may add further sub-jobs, such as an encoding
        // or the DTS core, behind the extraction.
        const QString call = setup.calls.first();
        const QString output = lastArgument(call);
        QVERIFY2(output.endsWith(extension), qPrintable(call));
        // Checks both directions: the option that moves the first time stamp to 0 must be there
        // for a Matroska file and must be missing for an elementary stream.
        QCOMPARE(call.contains(QLatin1String(" -avoid_negative_ts make_zero ")), extension == QLatin1String(".mka"));
    }

    // ALAC has no elementary stream: passed into mp4 or mov, which carry
    // it, it is copied into an m4a; into Matroska, or to be coded anew, it
    // is decoded. mp4 takes no PCM, so it never gets the decoded sound.
    void alacIsCopiedWhereTheContainerCarriesIt_data()
    {
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("extension");
        // Input and target are both ALAC here, which is what makes a row a pass-through. The last
        // row keeps the ALAC input and asks for AAC, so the same mp4 output no longer gets a copy.
        const QStringList alac{"13=alac", "2=alac"};
        QTest::newRow("passed into mp4") << "movie.mp4" << alac << "-acodec copy" << ".m4a";
        QTest::newRow("passed into mov") << "movie.mov" << alac << "-acodec copy" << ".m4a";
        // The decoded sound is PCM in a mov file, an intermediate for the steps that follow.
        QTest::newRow("passed into mkv") << "movie.mkv" << alac << "-acodec pcm_s16le -f mov" << ".mov";
        QTest::newRow("coded anew for mp4") << "movie.mp4" << QStringList{"13=alac", "2=aac", "4=bitrate"}
                                            << "-acodec pcm_s16le -f mov" << ".mov";
    }

    void alacIsCopiedWhereTheContainerCarriesIt()
    {
        QFETCH(QString, jobOutput);
        QFETCH(QStringList, changes);
        QFETCH(QString, codec);
        QFETCH(QString, extension);
        Setup setup(jobOutput, getFileSuffix(jobOutput));
        // Set for all four rows, so the difference between them comes from the container and the
        // target format, not from the program that muxes the mp4.
        setup.misc.mp4FFmpegMuxing = true;
        QStringList entry = ac3Entry(QStringLiteral("/media/screen.mp4"));
        apply(entry, changes);
        setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId,
                                              QStringLiteral("2.6.12"));
        QVERIFY(!setup.calls.isEmpty());
        const QString call = setup.calls.first();
        QVERIFY2(call.contains(codec), qPrintable(call));
        QVERIFY2(lastArgument(call).endsWith(extension), qPrintable(call));
    }

    void ffmpegRefusesValuesThatWouldChangeTheCall_data()
    {
        QTest::addColumn<QStringList>("changes");
        // Calls are built as text and split into arguments later, so a value with blanks would
        // turn into further arguments. Here "2 -i /etc/passwd" would give ffmpeg a second input
        // file.
        QTest::newRow("ffmpeg id with an option") << QStringList{"15=2 -i /etc/passwd"};
        // The target is PCM in this row and the next because the PCM call writes the channel count
        // and the sample rate, as -ac and -ar.
        QTest::newRow("channel count with an option") << QStringList{"2=pcm", "3=2 -f null"};
        // "48k" has no blank and would do no harm to the splitting; the row shows that a value has
        // to be a plain number, not merely a single word.
        QTest::newRow("sample rate no number") << QStringList{"2=pcm", "8=48k"};
    }

    void ffmpegRefusesValuesThatWouldChangeTheCall()
    {
        QFETCH(QStringList, changes);
        Setup setup;
        // Created before the creator is called, so that the messages of that call are counted.
        MessageRecorder messages;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        apply(entry, changes);
        const QString stream = setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied,
                                                                     jobId, QString());
        // A refusal shows in three places: no stream name is returned, no sub-job is added and an
        // error is reported. A caller that looks at the returned name alone can therefore tell
        // that nothing was queued.
        QVERIFY(stream.isEmpty());
        QVERIFY(setup.recorder->jobs.isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    // The cut goes into the first extraction that can take it and is never
    // applied a second time for the same entry.
    void ffmpegCutAppliedOnce()
    {
        Setup setup;
        // The cut start equals the selection start, and the expected call holds a length instead
        // of an end: 1.4 - 0.5 = 0.9, hence "-ss 0.5 -t 0.9".
        setup.main.cutStartTime = QStringLiteral("0.5");
        setup.main.selectionStart = QStringLiteral("0.5");
        setup.main.cutEndTime = QStringLiteral("1.4");
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        // Copied before the first call, because that call changes the entry. The second call thus
        // starts from the same values, and what differs is the cutApplied flag alone.
        QStringList second = entry;
        setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        QVERIFY(setup.cutApplied);
        QVERIFY(inOrder(setup.calls.value(0), {"-vn -ss 0.5 -t 0.9 -acodec copy"}));
        // The flag belongs to the caller and is passed to both calls; it is how the creator knows
        // that the cut is already in a file.
        setup.creator->extractAudioWithFFmpeg(setup.main, second, setup.misc, setup.cutApplied, jobId, QString());
        QCOMPARE(setup.calls.size(), 2);
        // The blanks around the option keep a file name that happens to contain "-ss" from being
        // taken for it.
        QVERIFY2(!setup.calls.at(1).contains(QLatin1String(" -ss ")), qPrintable(setup.calls.at(1)));
        QVERIFY(!setup.calls.at(1).contains(QLatin1String(" -t ")));
    }

    // With the job's selection helper the range comes from it: ffmpeg's seek
    // options and mkvmerge's part in clock form, each once per entry.
    void selectionHelperRanges()
    {
        // Stands in for the main tab's model with the fields the test needs. The fields are added
        // first, since setValue below fills them by name.
        GenericModel mainTab(QStringLiteral("mainTabModel"));
        mainTab.addRangeField(QStringLiteral("currentChapterStart"), 1, 0, 1, 1);
        mainTab.addRangeField(QStringLiteral("currentChapterEnd"), 1, 0, 1, 1);
        mainTab.addStringField(QStringLiteral("cutStartTime"), QString());
        mainTab.addStringField(QStringLiteral("cutEndTime"), QString());
        mainTab.addStringField(QStringLiteral("selectionStart"), QString());
        mainTab.addStringField(QStringLiteral("selectionEnd"), QString());
        mainTab.addRangeField(QStringLiteral("cutStack"), 1, 0, 2, 1);
        SelectionHelper helper;
        // Connected before the values are set: the helper gets its state through the changed
        // signal, so values set earlier would not reach it by this connection.
        QObject::connect(&mainTab, &VidraxModel::changed, &helper, &SelectionHelper::update);
        mainTab.setValue(QStringLiteral("cutStack"), 0);
        // The cut runs from 1 to 1.5 while the selection spans 0 to 2. The different numbers show
        // which pair is used: "-ss 1 -t 0.5" for ffmpeg, where the selection would have given a
        // length of 2.
        mainTab.setValue(QStringLiteral("cutStartTime"), QStringLiteral("1"));
        mainTab.setValue(QStringLiteral("cutEndTime"), QStringLiteral("1.5"));
        mainTab.setValue(QStringLiteral("selectionStart"), QStringLiteral("0"));
        mainTab.setValue(QStringLiteral("selectionEnd"), QStringLiteral("2"));

        // The Setup's own cut times are left alone, so a range in the call can only stem from the
        // helper.
        Setup ffmpeg;
        ffmpeg.creator->setSelectionHelper(&helper);
        MessageRecorder messages;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        ffmpeg.creator->extractAudioWithFFmpeg(ffmpeg.main, entry, ffmpeg.misc, ffmpeg.cutApplied, jobId, QString());
        QVERIFY2(inOrder(ffmpeg.calls.value(0), {"-vn -ss 1 -t 0.5 -acodec copy"}), qPrintable(ffmpeg.calls.value(0)));
        QVERIFY(ffmpeg.cutApplied);
        // The text is compared as the program spells it, odd capital included; a change of the
        // message's spelling would turn this check into one that passes for no reason.
        QVERIFY(!messages.contains(POPUP, QStringLiteral("SelectioNHelper is NULL!")));

        // A second Setup is needed because the first one's cutApplied is now true, and with it
        // mkvmerge would not be asked to cut.
        Setup mkv;
        mkv.creator->setSelectionHelper(&helper);
        QStringList mkvEntry = ac3Entry(QStringLiteral("/media/in.mkv"));
        mkv.creator->cutAudioWithMkvmerge(mkv.main, mkvEntry, mkv.misc, mkv.cutApplied, jobId, QString());
        // The same range in mkvmerge's form: start and end as clock times with milliseconds, not
        // start and length.
        QVERIFY2(mkv.calls.value(0).endsWith(QLatin1String("--split parts:00:00:01.000-00:00:01.500")),
                 qPrintable(mkv.calls.value(0)));
        QVERIFY(mkv.cutApplied);
    }

    void ffmpegRealRuns_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<double>("duration");

        // The rows show that the clip's AC-3 sound lasts two seconds; the other lengths follow
        // from that.
        QTest::newRow("copy") << QStringList() << false << "ac3" << 2.0;
        QTest::newRow("pcm target") << QStringList{"2=pcm", "5=16bit Little Endian"} << false << "pcm_s16le" << 2.0;
        // Without a chosen form, PCM keeps the bit depth of its source.
        QTest::newRow("pcm target of 24 bits") << QStringList{"2=pcm", "5=", "50=24"} << false << "pcm_s24le" << 2.0;
        QTest::newRow("pcm target of 32 bits") << QStringList{"2=pcm", "5=", "50=32"} << false << "pcm_s32le" << 2.0;
        QTest::newRow("pcm target of 16 bits") << QStringList{"2=pcm", "5=", "50=16"} << false << "pcm_s16le" << 2.0;
        // 1500 ms of silence in front of 2.0 s of sound give 3.5 s.
        QTest::newRow("silence in front") << QStringList{"11=1500"} << false << "ac3" << 3.5;
        // From 0.5 to 1.4 leaves 0.9 s.
        QTest::newRow("cut") << QStringList() << true << "ac3" << 0.9;
    }

    void ffmpegRealRuns()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, cut);
        QFETCH(QString, codec);
        QFETCH(double, duration);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        Setup setup;
        // Switched on for all rows, yet silence is added just in the row that has a delay; the
        // others must keep their length with the filter available.
        setup.misc.ffmpegHasAudioFilter = true;
        setup.misc.fixPositivAudioDelaysThroughFFmpeg = true;
        if (cut) {
            setup.main.cutStartTime = QStringLiteral("0.5");
            setup.main.selectionStart = QStringLiteral("0.5");
            setup.main.cutEndTime = QStringLiteral("1.4");
        }
        QStringList entry = ac3Entry(clip);
        apply(entry, changes);
        setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        // The call has to be the only one, otherwise the file probed below might not be the final
        // result of the extraction.
        QCOMPARE(setup.calls.size(), 1);
        const QString output = lastArgument(setup.calls.first());
        const QJsonObject probe = runAndProbe(setup.calls.first(), output, setup.workingFolders.first());
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), codec);
        QCOMPARE(firstStream(probe).value(QStringLiteral("channels")).toInt(), 2);
        // One stream in the file means that the clip's picture was left out.
        QCOMPARE(probe.value(QStringLiteral("streams")).toArray().size(), 1);
        // The tolerance is needed because copied AC-3 comes in whole frames: 1536 samples, or 32
        // ms at 48 kHz. A cut therefore can't hit 0.9 s exactly.
        QVERIFY2(qAbs(durationOf(probe) - duration) < 0.1, qPrintable(QString::number(durationOf(probe))));
    }

    // The sound of an mp4 with a picture whose edit list plays two parts of
    // its media: a copy would hold all of it, so ffmpeg decodes what the edit
    // list plays and codes it anew. One stretch (a trim at the front), no
    // edit list of parts and an mp4 of sound alone are copied as before.
    void soundCutByEditListIsCodedAnew_data()
    {
        // Empty stretches mean that the clip keeps the edit list ffmpeg wrote. A negative duration
        // means that the call is compared as text and not run.
        QTest::addColumn<Stretches>("stretches");
        QTest::addColumn<QString>("inVideoContainer");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<double>("duration");
        // Two parts of the four-second media: 0 to 1.5 and 2.5 to 4.0. Together they play 3.0 s,
        // the length the first row expects of the newly coded file; a plain copy would hold about
        // 4.
        const Stretches middleCut{{0, 1.5}, {2.5, 1.5}};
        QTest::newRow("middle cut out, coded anew") << middleCut << "true" << "-c:a aac -b:a 128k" << 3.0;
        QTest::newRow("front trimmed, copied") << Stretches{{0.5, 3.5}} << "true"
                                               << "-acodec copy" << -1.0;
        QTest::newRow("edit list as ffmpeg wrote it, copied") << Stretches() << "true"
                                                              << "-acodec copy" << 4.0;
        // The same two stretches as in the first row, with position 36 set to "false": this field
        // alone decides here between coding anew and copying.
        QTest::newRow("sound alone, copied") << middleCut << "false" << "-acodec copy" << -1.0;
    }

    void soundCutByEditListIsCodedAnew()
    {
        QFETCH(Stretches, stretches);
        QFETCH(QString, inVideoContainer);
        QFETCH(QString, codec);
        QFETCH(double, duration);
        // The picture is the first input and the sound the second, so the sound becomes stream 1
        // of the mp4. The ids set for the entry below rely on this order.
        const QString clip = TestMedia::makeClip(
            QStringLiteral("editlist.mp4"),
            {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
             "sine=frequency=1000:sample_rate=48000:duration=4", "-ac", "2", "-c:v", "libx264", "-preset",
             "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
        QVERIFY(!clip.isEmpty());
        Setup setup(QStringLiteral("movie.mkv"), QStringLiteral("mkv"));
        const QString input = setup.dir.filePath(QStringLiteral("phone.mp4"));
        // The edit list is written into a copy, so the clip that makeClip gave stays as it was for
        // other rows.
        QVERIFY(QFile::copy(clip, input));
        // QFile::copy takes the permissions over as well, and the copy must be writable before the
        // edit list can be changed.
        QVERIFY(QFile::setPermissions(input, QFile::ReadOwner | QFile::WriteOwner));
        if (!stretches.isEmpty())
            QVERIFY(Mp4EditLists::write(input, stretches));
        QStringList entry = ac3Entry(input);
        // The base entry describes an AC-3 stream of another clip, so format and ids are set to
        // those of this one: AAC, stream 1.
        apply(entry, {"2=aac", "13=aac", "14=1", "15=1", "12=4", "36=" + inVideoContainer});
        setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        QVERIFY(!setup.calls.isEmpty());
        const QString call = setup.calls.first();
        QVERIFY2(call.contains(codec), qPrintable(call));
        // Rows that expect a copy of media with a changed edit list end here, as the length of
        // such a copy is not what they are about.
        if (duration < 0)
            return;
        const QJsonObject probe = runAndProbe(call, lastArgument(call), setup.workingFolders.first());
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        QVERIFY2(qAbs(durationOf(probe) - duration) < 0.2, qPrintable(QString::number(durationOf(probe))));
    }

    // A file name with quotes, bars and the record separators stays one
    // argument of the calls and is read as it is.
    void oddFileNamesStayOneArgument_data()
    {
        QTest::addColumn<QString>("extractor");
        QTest::newRow("ffmpeg") << "ffmpeg";
        QTest::newRow("mkvextract") << "mkvextract";
        QTest::newRow("mencoder") << "mencoder";
    }

    void oddFileNamesStayOneArgument()
    {
        QFETCH(QString, extractor);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        Setup setup;
        // The name joins what the splitting and the record texts treat specially: a quote, a bar,
        // " ### ", ":*:" and a backslash. The "$(touch y)" would create a file named y if a shell
        // ever read the call.
        const QString odd = setup.dir.filePath(QStringLiteral("we\"ird | x ### :*: $(touch y) \\.mkv"));
        QVERIFY(QFile::copy(clip, odd));
        QStringList entry = ac3Entry(odd);
        if (extractor == QLatin1String("ffmpeg"))
            setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        else if (extractor == QLatin1String("mkvextract"))
            setup.creator->extractAudioWithMkvextract(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        else
            setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        // The exact name must come back as one element after splitting, so quoting and splitting
        // are checked against each other before a tool is started.
        QVERIFY2(CommandText::splitArguments(call).contains(odd), qPrintable(call));
        const QString output =
            extractor == QLatin1String("mkvextract") ? trackTarget(lastArgument(call)) : lastArgument(call);
        const QJsonObject probe = runAndProbe(call, output, setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
        // Looks for the trace of "touch y" in the folder the call ran in, which is where a
        // relative name would end up.
        QVERIFY(!QFileInfo::exists(QDir(setup.workingFolders.value(0)).filePath(QStringLiteral("y"))));
    }

    // ---- Matroska tools ----------------------------------------------------------------

    void mkvextractTrackIds_data()
    {
        // The entry's track id is 2. Up to 5.2.0 the tool counts tracks from 1, so the call needs
        // 3; from 5.2.1 on it counts from 0 and the id goes in unchanged. The two versions sit on
        // either side of the change.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("id");
        QTest::newRow("5.2.0 counts from 1") << "5.2.0" << "3";
        QTest::newRow("5.2.1 counts from 0") << "5.2.1" << "2";
        QTest::newRow("74") << "74.0.0" << "2";
    }

    void mkvextractTrackIds()
    {
        QFETCH(QString, version);
        QFETCH(QString, id);
        Setup setup;
        setup.main.mkvmergeVersion = version;
        QStringList entry = ac3Entry(QStringLiteral("/media/in put.mkv"));
        // Asked before the extraction, because the name belongs to the sub-job that comes next;
        // asked afterwards it would no longer be that of this call.
        const QString output = setup.nextExtractionName(entry);
        const QString stream = setup.creator->extractAudioWithMkvextract(setup.main, entry, setup.misc,
                                                                         setup.cutApplied, jobId, QString());
        // Compares the whole list, so a second call or an additional option would fail too. Input
        // and output file are both quoted, while the track number and its colon stand before the
        // quotes.
        QCOMPARE(setup.calls, QStringList{QStringLiteral("mkvextract tracks \"/media/in put.mkv\" ") + id
                                          + QLatin1Char(':') + quotePath(output)});
        QVERIFY(stream.endsWith(output));
    }

    // A WMA stream passed through into a Matroska output stays in Matroska:
    // mkvmerge copies the one track.
    void mkvmergeForMatroskaOutput()
    {
        Setup setup;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        // Only the input format differs from the base entry; it alone makes the .mkv name and the
        // switch from mkvextract to mkvmerge.
        entry[InputFormat] = QStringLiteral("wma");
        const QString output = setup.nextExtractionName(entry);
        QVERIFY(output.endsWith(QLatin1String(".mkv")));
        setup.creator->extractAudioWithMkvextract(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        // The track id 2 appears wherever mkvmerge wants a track: in both flags, after -a, and in
        // the track order as "0:2", meaning file 0, track 2. The --no options leave out the other
        // kinds of content, so the file holds the one audio track.
        QCOMPARE(setup.calls,
                 QStringList{QStringLiteral("mkvmerge -o ") + quotePath(output)
                             + QStringLiteral(" --default-track 2:no --forced-track 2:no -a 2 --no-global-tags "
                                              "--no-chapters --no-attachments --no-video --no-subtitles "
                                              "--no-track-tags \"/media/in.mkv\" --track-order 0:2")});
    }

    void mkvRefusesMissingOrForeignTrackIds_data()
    {
        // The cutting column chooses between the two methods that write a Matroska track id into a
        // call; both have to check it on their own.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("cutting");
        QTest::newRow("extract, empty") << "" << false;
        QTest::newRow("extract, no number") << "2 --no-audio" << false;
        QTest::newRow("cut, empty") << "" << true;
        QTest::newRow("cut, unknown") << "unknown" << true;
    }

    void mkvRefusesMissingOrForeignTrackIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, cutting);
        Setup setup;
        MessageRecorder messages;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        entry[MkvId] = id;
        const QString stream =
            cutting ? setup.creator->cutAudioWithMkvmerge(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString())
                    : setup.creator->extractAudioWithMkvextract(setup.main, entry, setup.misc, setup.cutApplied, jobId,
                                                                QString());
        // Nothing may be queued for a bad id, not even the first of several sub-jobs: the cut
        // would otherwise run and its follower would have no track to read.
        QVERIFY(stream.isEmpty());
        QVERIFY(setup.recorder->jobs.isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
        // An empty id gets a message of its own that tells the user what is missing. The text
        // names mkvextract in the row that cuts as well, since both methods report it alike.
        if (id.isEmpty())
            QVERIFY(messages.contains(ERROR, QStringLiteral("mkvextract can't take this audio out: the analysis found no track id for its stream.")));
    }

    void mkvmergeCutTimes_data()
    {
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<QString>("selectionStart");
        QTest::addColumn<QString>("selectionEnd");
        QTest::addColumn<QString>("split");

        // The start seconds 60 and 0 differ, so the cut times are used: 60 becomes 00:01:00.000
        // and 90 becomes 00:01:30.000.
        QTest::newRow("cut start differs from the selection") << "60" << "90" << "0" << "90"
                                                             << "--split parts:00:01:00.000-00:01:30.000";
        // 1.2 and 1.0 share the whole second 1, as 2.4 and 2.0 share 2, so the range is taken from
        // the selection: 1.0 to 2.0.
        QTest::newRow("same whole seconds: the selection") << "1.2" << "2.4" << "1.0" << "2.0"
                                                          << "--split parts:00:00:01.000-00:00:02.000";
        // Times that already are clock texts go into the call as they stand, without being filled
        // up to milliseconds: "00:00:05.5" stays that way.
        QTest::newRow("clock texts kept") << "00:00:05.5" << "00:00:07" << "0" << "9"
                                          << "--split parts:00:00:05.5-00:00:07";
        // An end of "0" means that no end is set. mkvmerge reads the open range "00:00:01.000-" as
        // everything from there on.
        QTest::newRow("no end: to the end of the file") << "1" << "0" << "0" << "0" << "--split parts:00:00:01.000-";
    }

    void mkvmergeCutTimes()
    {
        QFETCH(QString, cutStart);
        QFETCH(QString, cutEnd);
        QFETCH(QString, selectionStart);
        QFETCH(QString, selectionEnd);
        QFETCH(QString, split);
        Setup setup;
        setup.main.cutSupport = true;
        setup.main.cutStartTime = cutStart;
        setup.main.cutEndTime = cutEnd;
        setup.main.selectionStart = selectionStart;
        setup.main.selectionEnd = selectionEnd;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        setup.creator->cutAudioWithMkvmerge(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        QVERIFY2(setup.calls.value(0).endsWith(split), qPrintable(setup.calls.value(0)));
    }

    void mkvmergeRefusesCuts_data()
    {
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QString>("cutEnd");
        // The setting would end up as text at the end of mkvmerge's call, where the blank would
        // start another option.
        QTest::newRow("a setting that is no time") << "00:00:01 --attach-file /etc/passwd" << "5";
        // 8 seconds as start and 5 as end leave no range. The cut is refused as a whole rather
        // than turned into one without an end.
        QTest::newRow("end before start") << "00:00:08" << "00:00:05";
    }

    void mkvmergeRefusesCuts()
    {
        QFETCH(QString, cutStart);
        QFETCH(QString, cutEnd);
        Setup setup;
        MessageRecorder messages;
        setup.main.cutSupport = true;
        setup.main.cutStartTime = cutStart;
        setup.main.cutEndTime = cutEnd;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        QVERIFY(setup.creator->cutAudioWithMkvmerge(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString())
                    .isEmpty());
        // Neither the cut nor the extraction that would follow it may be queued, as the later step
        // reads the file of the earlier one.
        QVERIFY(setup.recorder->jobs.isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    // Cut, extraction of the cut file's one track, removal of the cut file;
    // the entry counts as cut afterwards.
    void mkvmergeCutSubJobs_data() { keepIntermediateRows(); }

    void mkvmergeCutSubJobs()
    {
        QFETCH(bool, keepIntermediate);
        Setup setup;
        setup.misc.keepIntermediate = keepIntermediate;
        setup.main.cutSupport = true;
        setup.main.cutStartTime = QStringLiteral("0.5");
        setup.main.selectionStart = QStringLiteral("0.5");
        setup.main.cutEndTime = QStringLiteral("1.5");
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        setup.creator->cutAudioWithMkvmerge(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        QVERIFY(setup.cutApplied);
        // The cut and the extraction are both recorded as audio sub-jobs, and their numbers give
        // the order. The clean-up comes third, since the extraction still reads the cut file.
        QStringList expectedKinds{"job_01_audio", "job_02_audio"};
        if (!keepIntermediate)
            expectedKinds << "job_03_cleanUp";
        QCOMPARE(setup.recorder->kinds(), expectedKinds);
        QVERIFY(setup.calls.at(0).startsWith(QStringLiteral("mkvmerge -o ")));
        // The source track is 2 and the selected range 0.5 to 1.5. The result is a .mka file, as
        // it holds audio alone.
        QVERIFY(inOrder(setup.calls.at(0), {".mka\" --default-track 2:no", " -a 2 ", "\"/media/in.mkv\" --track-order 0:2 --split parts:00:00:00.500-00:00:01.500"}));
        if (!keepIntermediate)
            QVERIFY(setup.recorder->text("job_03_cleanUp").endsWith(QLatin1String(".mka")));
        QVERIFY(setup.calls.at(1).startsWith(QStringLiteral("mkvextract tracks ")));
        // The cut file has a single track, so its number is 0 and no longer the 2 of the source;
        // using the source's id here would ask for a track that doesn't exist.
        QVERIFY2(setup.calls.at(1).contains(QLatin1String(".mka\" 0:")), qPrintable(setup.calls.at(1)));
        // With intermediate files kept, the calls work in the output folder, otherwise in the
        // temporary one. Both sub-jobs must agree, as the second reads what the first wrote.
        for (const QString &folder : setup.workingFolders)
            QCOMPARE(folder, keepIntermediate ? setup.misc.outputDir : setup.misc.defaultTempPath);
        // Once cut, the entry is extracted whole.
        QStringList again = ac3Entry(QStringLiteral("/media/in.mkv"));
        // Cleared so that the size below counts the calls of the second request alone; cutApplied
        // is left as the first request set it.
        setup.calls.clear();
        setup.creator->cutAudioWithMkvmerge(setup.main, again, setup.misc, setup.cutApplied, jobId, QString());
        QCOMPARE(setup.calls.size(), 1);
        QVERIFY(setup.calls.first().startsWith(QStringLiteral("mkvextract tracks ")));
    }

    void mkvtoolsRealRuns()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        Setup setup;
        setup.main.cutSupport = true;
        setup.main.cutStartTime = QStringLiteral("0.5");
        setup.main.selectionStart = QStringLiteral("0.5");
        setup.main.cutEndTime = QStringLiteral("1.5");
        QStringList entry = ac3Entry(clip);
        setup.creator->cutAudioWithMkvmerge(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        QCOMPARE(setup.calls.size(), 2);
        // The cut has to run first: the second call reads the file this one writes.
        QVERIFY(CommandRun::run(setup.calls.at(0), setup.workingFolders.at(0)).succeeded());
        const QString output = trackTarget(lastArgument(setup.calls.at(1)));
        const QJsonObject probe = runAndProbe(setup.calls.at(1), output, setup.workingFolders.at(1));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
        // 0.5 to 1.5 is one second. The tolerance is wider than for an uncut stream, since
        // mkvmerge cuts between whole packets.
        QVERIFY2(qAbs(durationOf(probe) - 1.0) < 0.15, qPrintable(QString::number(durationOf(probe))));

        // Extraction without a cut, in a Setup of its own so that the flag raised above has no
        // part in it. The full two seconds must come out.
        Setup whole;
        QStringList wholeEntry = ac3Entry(clip);
        whole.creator->extractAudioWithMkvextract(whole.main, wholeEntry, whole.misc, whole.cutApplied, jobId, QString());
        const QString wholeOutput = trackTarget(lastArgument(whole.calls.value(0)));
        const QJsonObject wholeProbe = runAndProbe(whole.calls.value(0), wholeOutput, whole.workingFolders.value(0));
        QCOMPARE(firstStream(wholeProbe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
        QCOMPARE(firstStream(wholeProbe).value(QStringLiteral("channels")).toInt(), 2);
        QVERIFY(qAbs(durationOf(wholeProbe) - 2.0) < 0.1);
    }

    // ---- tsMuxeR -----------------------------------------------------------------------

    void tsMuxeRMetaFiles_data()
    {
        // The track line is what the meta file tells tsMuxeR to read. The predicted name is what
        // tsMuxeR itself calls its result, and the renamed marker what the program calls the file
        // afterwards.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("useDelayCut");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("trackLine");
        QTest::addColumn<QString>("predictedName");
        QTest::addColumn<QString>("renamedMarker");

        // tsMuxeR builds its name from the input's base name, the track and the format: 00022,
        // track_4352, ac3. The program can't choose it, so it has to predict it in order to rename
        // the file.
        QTest::newRow("ac3 of an m2ts") << QStringList() << false << "2.6.12"
                                        << "A_AC3, \"/bd/STREAM/00022.m2ts\", track=4352"
                                        << "00022.track_4352.ac3" << "iId_7_lang_ger_aid_2_job_02.ac3";
        // A positive delay goes into the track line as timeshift. The sound is then already
        // shifted, so the new name carries no DELAY part.
        QTest::newRow("delay by tsMuxeR") << QStringList{"11=120"} << false << "2.6.12"
                                          << "A_AC3, \"/bd/STREAM/00022.m2ts\", timeshift=120ms, track=4352"
                                          << "00022.track_4352.ac3" << "iId_7_lang_ger_aid_2_job_02.ac3";
        // With delaycut in use the same 120 ms stay out of the track line and go into the file
        // name, so that they are applied in one place only.
        QTest::newRow("delay left to delaycut") << QStringList{"11=120"} << true << "2.6.12"
                                                << "A_AC3, \"/bd/STREAM/00022.m2ts\", track=4352"
                                                << "00022.track_4352.ac3" << "iId_7_DELAY_120ms_lang_ger_aid_2_job_02.ac3";
        // tsMuxeR gets no timeshift for a negative delay, so the value goes into the name here
        // even without delaycut.
        QTest::newRow("negative delay in the name") << QStringList{"11=-80"} << false << "2.6.12"
                                                    << "A_AC3, \"/bd/STREAM/00022.m2ts\", track=4352"
                                                    << "00022.track_4352.ac3" << "iId_7_DELAY_-80ms_lang_ger_aid_2_job_02.ac3";
        // The predicted name ends the base name at the first dot: "movie.part1.m2ts" gives
        // "movie.track_4353.dts". The option down-to-dts makes the result the core, hence .dts.
        QTest::newRow("dts core of dts-hd")
            << QStringList{"0=/bd/STREAM/movie.part1.m2ts", "13=dts-hd", "3=8", "8=96000", "4=bitrate", "66=4353"}
            << false << "2.6.12" << "A_DTS, \"/bd/STREAM/movie.part1.m2ts\", down-to-dts, track=4353"
            << "movie.track_4353.dts" << "iId_7_lang_ger_aid_2_job_02.dts";
        QTest::newRow("playlist, current tsMuxeR") << QStringList{"0=/bd/PLAYLIST/00800.mpls"} << false << "2.6.12"
                                                   << "A_AC3, \"/bd/PLAYLIST/00800.mpls\", track=4352"
                                                   << "00800.track_4352.ac3" << "iId_7_lang_ger_aid_2_job_02.ac3";
        // For this older version the playlist is replaced by its files, which position 19 lists
        // with " ?=? " between them. They are joined by "+" in the track line, and the predicted
        // name joins their base names the same way: "00001+00002".
        QTest::newRow("playlist, tsMuxeR before 2.0.7")
            << QStringList{"0=/bd/PLAYLIST/00800.mpls", "19=/bd/STREAM/00001.m2ts ?=? /bd/STREAM/00002.m2ts"} << false
            << "1.10.6" << "A_AC3, \"/bd/STREAM/00001.m2ts\" + \"/bd/STREAM/00002.m2ts\", track=4352"
            << "00001+00002.track_4352.ac3" << "iId_7_lang_ger_aid_2_job_02.ac3";
        // An elementary file has no track to choose, so an empty id is accepted here: the line has
        // no track part, and the predicted name is the input's own.
        QTest::newRow("elementary dts") << QStringList{"0=/media/core.dts", "13=dts", "66="} << false << "2.6.12"
                                        << "A_DTS, \"/media/core.dts\"" << "core.dts"
                                        << "iId_7_lang_ger_aid_2_job_02.dts";
        // Values read from the media become parts of a file name, so characters with a meaning
        // there are taken out: "../../etc" becomes "etc", and "25/24" becomes "25-24". The
        // "2_DELAY_99ms" loses its underscores, so it can't be read later as the name's DELAY
        // part.
        QTest::newRow("media values reduced to name parts")
            << QStringList{"10=../../etc", "1=2_DELAY_99ms", "39=25/24"} << false << "2.6.12"
            << "A_AC3, \"/bd/STREAM/00022.m2ts\", track=4352" << "00022.track_4352.ac3"
            << "iId_7_lang_etc_aid_2DELAY99ms_VdxMkvStretch_25-24V_job_02.ac3";
    }

    void tsMuxeRMetaFiles()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, useDelayCut);
        QFETCH(QString, version);
        QFETCH(QString, trackLine);
        QFETCH(QString, predictedName);
        QFETCH(QString, renamedMarker);
        Setup setup;
        setup.misc.useDelayCut = useDelayCut;
        QStringList entry = ac3Entry(QStringLiteral("/bd/STREAM/00022.m2ts"));
        entry[TsMuxeRId] = QStringLiteral("4352");
        apply(entry, changes);
        setup.creator->extractAudioWithTsMuxer(setup.main, entry, setup.misc, false, setup.cutApplied, false, jobId,
                                               version);
        const QString temp = setup.misc.defaultTempPath;
        const QString meta = QDir(temp).filePath(QStringLiteral("tsmuxer_job_01_1.meta"));
        const QString predicted = QDir(temp).filePath(predictedName);
        // (a delay left to delaycut is cut after the rename)
        QCOMPARE(setup.recorder->kinds().mid(0, 4),
                 (QStringList{"job_01_create", "job_02_audio", "job_03_cleanUp", "job_04_rename"}));
        // The text holds the target file, the separator and the content. The option line and the
        // track line are parted by a carriage return and line feed, and the double blank before
        // --vbv-len is where cut options would stand.
        QCOMPARE(setup.recorder->text("job_01_create"),
                 quotePath(meta) + QStringLiteral(" ### MUXOPT --no-pcr-on-video-pid --new-audio-pes --demux --vbr  "
                                                  "--vbv-len=500\r\n")
                     + trackLine);
        // tsMuxeR is given a folder and not a file name; the part after "=>" is the predicted
        // file.
        QCOMPARE(setup.recorder->text("job_02_audio"),
                 QStringLiteral("tsMuxeR ") + quotePath(meta) + QLatin1Char(' ') + quotePath(temp) + QStringLiteral(" => ")
                     + predicted);
        QCOMPARE(setup.recorder->text("job_03_cleanUp"), meta);
        QCOMPARE(setup.recorder->text("job_04_rename").section(QStringLiteral(" -> "), 0, 0), predicted);
        // The rows write job_02, while the recorded name carries the number of the rename step, so
        // the marker is changed to job_04 before the comparison.
        QCOMPARE(setup.recorder->text("job_04_rename").section(QStringLiteral(" -> "), 1),
                 QDir(temp).filePath(renamedMarker.replace(QStringLiteral("job_02"), QStringLiteral("job_04"))));
    }

    void tsMuxeRCoreAfterExtraction_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("renamedInput");
        QTest::addColumn<QString>("option");
        // The suffixes say what is in the file: the whole stream arrives under the name .ac3 and
        // is renamed to .truehd before tsMuxeR reads it. The same goes for .dts and .dtshd below.
        QTest::newRow("truehd core") << "truehd" << "/tmp/x/iId_7_job_03.ac3" << "/tmp/x/iId_7_job_03.truehd"
                                     << ", down-to-ac3";
        QTest::newRow("dts core") << "dts-hd" << "/tmp/x/iId_7_job_03.dts" << "/tmp/x/iId_7_job_03.dtshd"
                                  << ", down-to-dts";
    }

    // The core of an extracted elementary file: renamed for tsMuxeR first,
    // removed after it ran.
    void tsMuxeRCoreAfterExtraction()
    {
        QFETCH(QString, format);
        QFETCH(QString, input);
        QFETCH(QString, renamedInput);
        QFETCH(QString, option);
        Setup setup;
        QStringList entry = ac3Entry(input);
        entry[InputFormat] = format;
        entry[EncodingMode] = QStringLiteral("bitrate");
        entry[Channels] = QStringLiteral("8");
        // The input is an elementary file, so the missing track id must not lead to the refusal
        // that a transport stream without one gets.
        entry[TsMuxeRId] = QString();
        setup.creator->extractAudioWithTsMuxer(setup.main, entry, setup.misc, true, setup.cutApplied, true, jobId,
                                               QStringLiteral("2.6.12"));
        const QStringList kinds = setup.recorder->kinds();
        QCOMPARE(kinds.mid(0, 6), (QStringList{"job_01_rename", "job_02_create", "job_03_audio", "job_04_cleanUp",
                                               "job_05_cleanUp", "job_06_rename"}));
        QCOMPARE(setup.recorder->text("job_01_rename"), input + QStringLiteral(" -> ") + renamedInput);
        // The track line must end with the option, so it names the renamed file and has no track
        // part.
        QVERIFY2(setup.recorder->text("job_02_create").endsWith(QLatin1Char('"') + renamedInput + QLatin1Char('"') + option),
                 qPrintable(setup.recorder->text("job_02_create")));
        // The renamed input is removed as well, after the run, because the core replaces it.
        QCOMPARE(setup.recorder->text("job_05_cleanUp"), renamedInput);
        // The eight channels belong to the full stream, the core has six. The entry must say so,
        // as later steps build their calls from it.
        QCOMPARE(entry.at(Channels), QStringLiteral("6"));
    }

    // A DTS-HD stream whose DTS core is wanted: extracted whole, then the
    // core taken out by tsMuxeR from the extracted file; after a cut the core
    // extraction does not cut again.
    void dtsCoreAfterExtraction_data()
    {
        QTest::addColumn<QString>("extractor");
        QTest::addColumn<QStringList>("kinds");
        // The six sub-jobs of a core extraction: rename the input, write the meta file, run
        // tsMuxeR, remove two files, rename the result.
        const QStringList core{"_rename", "_create", "_audio", "_cleanUp", "_cleanUp", "_rename"};
        // Puts a running number of two digits before each kind: with an empty list so far,
        // "_audio" becomes "job_01_audio" and the next one "job_02_rename". The rows can thus be
        // written as sequences without counting by hand.
        auto numbered = [](const QStringList &head, const QStringList &tail) {
            QStringList kinds;
            for (const QString &kind : head + tail)
                kinds << QStringLiteral("job_%1").arg(kinds.size() + 1, 2, 10, QLatin1Char('0')) + kind;
            return kinds;
        };
        QTest::newRow("ffmpeg") << "ffmpeg" << numbered({"_audio"}, core);
        QTest::newRow("mkvextract") << "mkvextract" << numbered({"_audio"}, core);
        // The cut adds an audio step in front and a clean-up at the end, so nine sub-jobs are
        // expected where the other two rows have seven.
        QTest::newRow("mkvmerge cut") << "cut" << numbered({"_audio", "_audio"}, core + QStringList{"_cleanUp"});
    }

    void dtsCoreAfterExtraction()
    {
        QFETCH(QString, extractor);
        QFETCH(QStringList, kinds);
        Setup setup;
        setup.main.cutSupport = extractor == QLatin1String("cut");
        // Both models carry the switch and have to agree; the cut row needs it on in each.
        setup.misc.cutSupport = setup.main.cutSupport;
        setup.main.cutStartTime = QStringLiteral("0.5");
        setup.main.selectionStart = QStringLiteral("0.5");
        setup.main.cutEndTime = QStringLiteral("1.5");
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        // Position 66 is emptied, so there is no tsMuxeR id of the source, and the core has to
        // come from the extracted file.
        apply(entry, {"13=dts-hd", "3=8", "7=downsampleDTSHD", "66=", "2=dts"});
        if (extractor == QLatin1String("ffmpeg"))
            setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId, "2.6.12");
        else if (extractor == QLatin1String("mkvextract"))
            setup.creator->extractAudioWithMkvextract(setup.main, entry, setup.misc, setup.cutApplied, jobId, "2.6.12");
        else
            setup.creator->cutAudioWithMkvmerge(setup.main, entry, setup.misc, setup.cutApplied, jobId, "2.6.12");
        QCOMPARE(setup.recorder->kinds(), kinds);
        // Goes through the jobs for the one that writes the meta file. Its track line has to read
        // the renamed .dtshd file, and no --cut- option may appear: the file is already cut, and a
        // second cut would take the range out of the shortened sound.
        for (const QString &job : setup.recorder->jobs) {
            if (job.contains(QLatin1String("_create ")))
                QVERIFY2(!job.contains(QLatin1String("--cut-")) && job.contains(QLatin1String(".dtshd\", down-to-dts")),
                         qPrintable(job));
        }
        // After the extraction the entry describes the core: plain DTS with six channels instead
        // of DTS-HD with eight.
        QCOMPARE(entry.at(InputFormat), QStringLiteral("dts"));
        QCOMPARE(entry.at(Channels), QStringLiteral("6"));
    }

    void tsMuxeRRefusals_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<QString>("error");
        QTest::newRow("no track id") << "/bd/STREAM/00022.m2ts" << ""
                                     << "tsMuxeR can't take this audio out: the analysis found no id for its stream.";
        // Options of a track line are separated by commas, so this id would add one to the line;
        // it has to be a plain number.
        QTest::newRow("track id with options") << "/bd/STREAM/00022.m2ts" << "4352, down-to-ac3" << "tsMuxeR track id";
        // The path stands in quotes inside the meta file. A quote within it would end the path
        // early, and the rest would be read as options of the track.
        QTest::newRow("quote in the path") << "/bd/STREAM/a\", track=1.m2ts" << "4352" << "meta file";
        // A line break would begin a new line of the meta file in the middle of the path.
        QTest::newRow("line break in the path") << "/bd/STREAM/a\nMUXOPT.m2ts" << "4352" << "meta file";
    }

    void tsMuxeRRefusals()
    {
        QFETCH(QString, input);
        QFETCH(QString, trackId);
        QFETCH(QString, error);
        Setup setup;
        MessageRecorder messages;
        QStringList entry = ac3Entry(input);
        entry[TsMuxeRId] = trackId;
        const QString stream = setup.creator->extractAudioWithTsMuxer(setup.main, entry, setup.misc, false,
                                                                      setup.cutApplied, false, jobId,
                                                                      QStringLiteral("2.6.12"));
        QVERIFY(stream.isEmpty());
        // Not even the sub-job that writes the meta file may be left behind.
        QCOMPARE(setup.recorder->jobs.size(), 0);
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void tsMuxeRCutOptions_data()
    {
        QTest::addColumn<QString>("chapterStart");
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QString>("cutEnd");
        QTest::addColumn<QString>("options");
        // 60.5 seconds are written as 60500ms. A start of 0 is no cut at the front, so no
        // --cut-start appears.
        QTest::newRow("cut end") << "1" << "0" << "60.5" << "--cut-end=60500ms";
        // The end equals the length of 2.0 passed to tsMuxeRSelection, so nothing would be cut off
        // and no option is given.
        QTest::newRow("cut end at the stream's end") << "1" << "0" << "2" << "";
        QTest::newRow("cut with start") << "1" << "1.25" << "60" << "--cut-start=1250ms --cut-end=60000ms";
        // Starting at chapter 2 uses the selection instead of the cut times: 00:00:01 to 00:00:02
        // become 1000ms and 2000ms.
        QTest::newRow("chapter range") << "2" << "0" << "0" << "--cut-start=1000ms --cut-end=2000ms";
    }

    void tsMuxeRCutOptions()
    {
        QFETCH(QString, chapterStart);
        QFETCH(QString, cutStart);
        QFETCH(QString, cutEnd);
        QFETCH(QString, options);
        Setup setup;
        // The first chapter goes with a cut by time; in the chapter row the switch is off, so the
        // range can only stem from the chapters.
        setup.misc.cutSupport = chapterStart == QLatin1String("1");
        setup.main.currentChapterStart = chapterStart;
        setup.main.cutStartTime = cutStart;
        setup.main.cutEndTime = cutEnd;
        setup.main.selectionStart = QStringLiteral("00:00:01");
        setup.main.selectionEnd = QStringLiteral("00:00:02");
        // The options are first asked for directly, then looked for in the meta file that a whole
        // extraction writes, so a fault in either place can be told apart.
        QCOMPARE(setup.creator->tsMuxeRSelection(setup.main, setup.misc, 2.0), options);

        // Written into the meta file once; the entry then counts as cut.
        QStringList entry = ac3Entry(QStringLiteral("/bd/STREAM/00022.m2ts"));
        entry[TsMuxeRId] = QStringLiteral("4352");
        setup.creator->extractAudioWithTsMuxer(setup.main, entry, setup.misc, false, setup.cutApplied, false, jobId,
                                               QStringLiteral("2.6.12"));
        // The flag must follow the options: a row without any leaves it down, so that a later step
        // could still apply a cut.
        QCOMPARE(setup.cutApplied, !options.isEmpty());
        if (!options.isEmpty())
            QVERIFY(setup.recorder->text("job_01_create").contains(QStringLiteral("--vbr ") + options + QStringLiteral(" --vbv-len")));
        // Remembered here because the second extraction gets the same flag and may raise it
        // itself.
        const bool cutBefore = setup.cutApplied;
        setup.recorder->jobs.clear();
        QStringList again = ac3Entry(QStringLiteral("/bd/STREAM/00022.m2ts"));
        again[TsMuxeRId] = QStringLiteral("4352");
        setup.creator->extractAudioWithTsMuxer(setup.main, again, setup.misc, false, setup.cutApplied, false, jobId,
                                               QStringLiteral("2.6.12"));
        if (cutBefore)
            QVERIFY(!setup.recorder->jobs.value(0).contains(QLatin1String("--cut-")));
    }

    // A name tsMuxeR would make too long sends the entry to ffmpeg; no meta
    // file is written for it.
    void tsMuxeRLongNameFallsBackToFFmpeg()
    {
        Setup setup;
        // ffmpeg must be able to read the disc for this way round, which is what the flag states.
        setup.main.ffmpegHasLibBluray = true;
        // 220 characters are a valid file name by themselves; the parts that are added to the name
        // make it too long.
        QStringList entry = ac3Entry(QStringLiteral("/bd/STREAM/") + QString(220, QLatin1Char('a'))
                                     + QStringLiteral(".m2ts"));
        entry[TsMuxeRId] = QStringLiteral("4352");
        setup.creator->extractAudioWithTsMuxer(setup.main, entry, setup.misc, false, setup.cutApplied, false, jobId,
                                               QStringLiteral("2.6.12"));
        for (const QString &job : setup.recorder->jobs)
            QVERIFY2(!job.contains(QLatin1String("_create")), qPrintable(job));
        // value(0) gives an empty string when there is no call, so this check fails cleanly
        // instead of reading past the list.
        QVERIFY(setup.calls.value(0).startsWith(QStringLiteral("ffmpeg ")));
    }

    void tsMuxeRDecisions_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("libBluray");
        QTest::addColumn<bool>("noTsMuxeR");
        QTest::addColumn<bool>("cutSelected");
        QTest::addColumn<QString>("tool");
        // The tool column is the first word of the call; an empty one means that the method
        // declines and queues no call.
        QTest::newRow("tsMuxeR") << QStringList() << false << false << false << "tsMuxeR";
        // With libbluray and a cut selected, ffmpeg takes the audio out although tsMuxeR is there.
        QTest::newRow("cut with libbluray: ffmpeg") << QStringList() << true << false << true << "ffmpeg";
        QTest::newRow("no tsMuxeR: declined") << QStringList() << false << true << false << "";
        // libbluray is available in this row and still isn't enough: a TrueHD stream without
        // tsMuxeR is declined rather than handed to ffmpeg.
        QTest::newRow("truehd pass-through needs tsMuxeR") << QStringList{"13=truehd"} << true << true << false << "";
    }

    void tsMuxeRDecisions()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, libBluray);
        QFETCH(bool, noTsMuxeR);
        QFETCH(bool, cutSelected);
        QFETCH(QString, tool);
        Setup setup;
        setup.main.ffmpegHasLibBluray = libBluray;
        QStringList entry = ac3Entry(QStringLiteral("/bd/STREAM/00022.m2ts"));
        entry[TsMuxeRId] = QStringLiteral("4352");
        apply(entry, changes);
        const QString stream = setup.creator->extractTransportStreamAudio(
            setup.main, setup.misc, entry, setup.cutApplied, jobId, false, cutSelected, noTsMuxeR, false, false,
            QStringLiteral("2.6.12"));
        // The returned name and the call must agree: a declined entry gives neither, a taken one
        // both.
        QCOMPARE(stream.isEmpty(), tool.isEmpty());
        QCOMPARE(setup.calls.value(0).section(QLatin1Char(' '), 0, 0), tool);
    }

    // tsMuxeR's calls as the program makes them, each with its meta file
    // written: the audio taken out whole, cut by a selection and by a
    // chapter, and the mux's options for every target, split or not; each
    // read whole (tsMuxeR isn't run: Debian lacks it).
    void tsMuxerCallsAreReadWholeWithoutTheTool()
    {
        LackingToolCalls calls(QStringLiteral("tsMuxeR"));
        addTsMuxerCallsOfAudioExtraction(calls);
        // The folder holds the meta files and has to live until unreadCalls has run; it removes
        // itself at the end of the test.
        QTemporaryDir folder;
        int n = 0;
        // Three targets, each without and with splitting, make six meta files. The counter n gives
        // each its own name, m0 to m5, so none overwrites another.
        for (const char *target : {"m2ts", "Blu-ray", "AVCHD"}) {
            for (const bool split : {false, true}) {
                MiscModelJobElement misc;
                misc.splitOutput = split;
                misc.splitOutputEach = QStringLiteral("700");
                const QString options = generateM2tsMuxOptions(QLatin1String(target), misc);
                QVERIFY2(!options.isEmpty(), target);
                const QString meta = folder.filePath(QStringLiteral("m%1.meta").arg(n++));
                // saveTextTo gives 0 for success. The options are followed by one video track, so
                // the meta file has the form of a real one.
                QCOMPARE(saveTextTo(options + QStringLiteral("\r\nV_MPEG4/ISO/AVC, \"/t/v.264\", fps=25\r\n"), meta), 0);
                calls.add(QStringLiteral("tsMuxeR"), {meta, QStringLiteral("/t/film.m2ts")});
            }
        }
        const QStringList failures = calls.unreadCalls();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // The call runs the (fake) tool with the meta file and the folder it
    // writes into; the predicted file is the one it writes.
    void tsMuxeRFakeRun()
    {
        Setup setup;
        // The helper makes the extraction and gives the path of the meta file, which has to exist
        // because the call below is really run.
        const QString meta = extractWithTsMuxeR(setup);
        QVERIFY(!meta.isEmpty());
        // The fake tool reacts to a .meta argument and writes a small file into the folder it gets
        // as second argument, under the name the program predicts for this track.
        FakeTool tool(QStringLiteral("tsMuxeR"),
                      QStringLiteral("[match .meta]\ntext {arg2}/00022.track_4352.ac3 demuxed\nexit 0\n"));
        VERIFY_FAKE_TOOL(tool);
        QString call = setup.calls.value(0);
        // Replaces just the leading program name by the fake tool's quoted path. The arguments
        // stay exactly as the creator wrote them.
        call.replace(0, QStringLiteral("tsMuxeR").size(), quotePath(tool.path()));
        QVERIFY(CommandRun::run(call, setup.workingFolders.value(0)).succeeded());
        QCOMPARE(tool.invocations().size(), 1);
        // Exactly two arguments, the meta file and the folder: the "=>" part of the recorded
        // sub-job must not reach the tool.
        QCOMPARE(tool.invocations().at(0).arguments, (QStringList{meta, setup.misc.defaultTempPath}));
        QVERIFY(QFileInfo(QDir(setup.misc.defaultTempPath).filePath(QStringLiteral("00022.track_4352.ac3"))).isFile());
        // The meta file can still be read here, as only the call is run and not the clean-up
        // recorded behind it.
        QVERIFY(readTextFrom(meta).startsWith(QStringLiteral("MUXOPT ")));
    }

    // ---- MP4Box ------------------------------------------------------------------------

    void mp4BoxCall()
    {
        Setup setup;
        // Keeping intermediate files moves the call's working folder to the output folder, which
        // is checked below.
        setup.misc.keepIntermediate = true;
        // The input carries its own quotes. They must be neither doubled in the call nor left in
        // the returned stream name.
        QStringList entry = ac3Entry(QStringLiteral("\"/media/in put.mp4\""));
        entry[Mp4Id] = QStringLiteral("3");
        const QString output = setup.nextExtractionName(entry);
        const QString stream =
            setup.creator->extractAudioWithMP4Box(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        QCOMPARE(setup.calls, QStringList{QStringLiteral("MP4Box -raw 3 \"/media/in put.mp4\" -out ") + quotePath(output)});
        // MP4Box's table reads the call whole (MP4Box isn't run: Debian lacks it).
        LackingToolCalls calls(QStringLiteral("MP4Box"));
        // The output file is passed along with the call text, so that the table has to account for
        // it as the file written.
        calls.addCallText(setup.calls.value(0), {output});
        QVERIFY2(calls.unreadCalls().isEmpty(), qPrintable(calls.unreadCalls().join(QLatin1Char('\n'))));
        QCOMPARE(setup.workingFolders, QStringList{setup.misc.outputDir});
        QCOMPARE(setup.recorder->kinds().value(0), QStringLiteral("job_01_audio"));
        QVERIFY(!stream.contains(QLatin1Char('"')));
        QVERIFY(stream.endsWith(output));
    }

    void mp4BoxRefusesTrackIdsThatAreNoNumbers()
    {
        Setup setup;
        MessageRecorder messages;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mp4"));
        // The id follows -raw directly, so the blank would turn the rest into an option of its
        // own, adding another file.
        entry[Mp4Id] = QStringLiteral("3 -add /etc/passwd");
        QVERIFY(setup.creator->extractAudioWithMP4Box(setup.main, entry, setup.misc, setup.cutApplied, jobId).isEmpty());
        QVERIFY(setup.recorder->jobs.isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    void mp4BoxFakeRun()
    {
        Setup setup;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mp4"));
        entry[Mp4Id] = QStringLiteral("2");
        setup.creator->extractAudioWithMP4Box(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        // Writes 1K to whatever follows -out. A file at the expected place thus proves that the
        // output name reached the tool as one argument.
        FakeTool tool(QStringLiteral("MP4Box"), QStringLiteral("[match -raw 2]\nwrite {after:-out} 1K\nexit 0\n"));
        VERIFY_FAKE_TOOL(tool);
        QString call = setup.calls.value(0);
        call.replace(0, QStringLiteral("MP4Box").size(), quotePath(tool.path()));
        QVERIFY(CommandRun::run(call, setup.workingFolders.value(0)).succeeded());
        // The first three arguments are compared after the tool received them, without quotes; the
        // output is checked by the file itself.
        QCOMPARE(tool.invocations().at(0).arguments.mid(0, 3),
                 (QStringList{QStringLiteral("-raw"), QStringLiteral("2"), QStringLiteral("/media/in.mp4")}));
        QVERIFY(QFileInfo(lastArgument(setup.calls.value(0))).isFile());
    }

    // ---- mplayer and mencoder ----------------------------------------------------------

    void mencoderSelection_data()
    {
        // Chapters are written as "first-last/count", cut times as "start-end" in seconds with 0
        // for none. Reader is what mplayer gets, copier what ffmpeg gets.
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("cutTimes");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("copier");
        QTest::addColumn<bool>("applied");

        QTest::newRow("whole title") << "1-5/5" << false << "0-0" << "" << "" << false;
        // The cut 0 to 50 equals the selection set in the test, so it can be expressed by
        // chapters: mplayer gets "-chapter 1-5", and ffmpeg has nothing left to cut.
        QTest::newRow("chapters matching the cut") << "1-5/8" << true << "0-50" << "-chapter 1-5 " << "" << true;
        // mplayer dumps the title from its start, to a second past the end;
        // ffmpeg copies the frames of the cut.
        QTest::newRow("end only") << "1-5/5" << true << "0-90" << "-endpos 91 " << " -t 90" << true;
        QTest::newRow("start only") << "1-5/5" << true << "12.5-0" << "" << " -ss 12.5" << true;
        // mplayer reads to 13 + 1 = 14, and ffmpeg starts at 6 and copies 13 - 6 = 7 seconds.
        QTest::newRow("start and end") << "1-5/5" << true << "6-13" << "-endpos 14 " << " -ss 6 -t 7" << true;
        // An end of 20 before a start of 30 is dropped: only the start is applied and mplayer
        // reads to the end of the title. mkvmerge's road refuses such a range instead.
        QTest::newRow("end not after start") << "1-5/5" << true << "30-20" << "" << " -ss 30" << true;
    }

    void mencoderSelection()
    {
        QFETCH(QString, chapters);
        QFETCH(bool, cut);
        QFETCH(QString, cutTimes);
        QFETCH(QString, reader);
        QFETCH(QString, copier);
        QFETCH(bool, applied);
        MainModelJobElement main;
        main.currentChapterStart = chapters.section(QLatin1Char('-'), 0, 0);
        // For "1-5/8" the part after "-" is "5/8", of which the piece before the "/" is the last
        // chapter; the count is taken from the whole text below.
        main.currentChapterEnd = chapters.section(QLatin1Char('-'), 1).section(QLatin1Char('/'), 0, 0);
        main.chapterCount = chapters.section(QLatin1Char('/'), 1);
        main.cutSupport = cut;
        main.cutStartTime = cutTimes.section(QLatin1Char('-'), 0, 0);
        main.cutEndTime = cutTimes.section(QLatin1Char('-'), 1);
        main.selectionStart = QStringLiteral("0");
        main.selectionEnd = QStringLiteral("50");
        Setup setup;
        setup.main = main;
        setup.misc.extractDVDAudioWithMPlayer = false;
        QStringList entry = ac3Entry(QStringLiteral("/media/DVD/VIDEO_TS"));
        entry[DvdTitle] = QStringLiteral("3");
        // The id comes with the format behind it. mplayer and ffmpeg need the number alone, and
        // 128 appears in ffmpeg's map as the stream id 0x80.
        entry[AudioId] = QStringLiteral("128 (ac3)");
        entry[Encoder] = QStringLiteral("aften");
        setup.creator->createDVDAudioTo(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        // Whole AC-3 frames are copied out of the title's program stream by
        // ffmpeg, for chapters and cuts by time alike.
        QVERIFY2(inOrder(call, {"mplayer -really-quiet -nocache dvd://3 -dvd-device \"/media/DVD/VIDEO_TS\" "
                                    + reader + "-dumpstream -dumpfile /dev/stdout | ",
                                "ffmpeg -v error -fflags +genpts -f mpeg -i - -map 0:i:0x80" + copier
                                    + " -c copy -f ac3 -y "}),
                 qPrintable(call));
        // A cut copier reads the dump to its end: the dumping mplayer would
        // wait for ever on a reader that stopped early.
        QCOMPARE(call.endsWith(QLatin1String(" -map 0:i:0x80 -c copy -f null /dev/null")), !copier.isEmpty());
        // Chapters count as an applied cut just like times do; only the row of the whole title
        // leaves the flag down.
        QCOMPARE(setup.cutApplied, applied);
        // Applied once: nothing for the same entry afterwards.
        if (applied) {
            // The second request goes straight to the extraction with the same flag, and neither
            // of the two tools may be told to cut again.
            QStringList again = entry;
            setup.creator->extractAudioFromDVDWithMplayer(setup.main, again, setup.misc, setup.cutApplied, jobId);
            QVERIFY(!setup.calls.value(1).contains(QLatin1String("-endpos")));
            QVERIFY(!setup.calls.value(1).contains(QLatin1String("-chapter")));
            QVERIFY(!setup.calls.value(1).contains(QLatin1String(" -ss ")));
        }
    }

    void dvdRoutes_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("fdkInMencoder");
        QTest::addColumn<QString>("callStart");
        QTest::addColumn<QString>("encoderPart");

        // There are two roads: mplayer dumps the stream for a later encoder, or mencoder reads the
        // title and encodes it in one go. The start of the call shows which one was taken.
        const QString extraction = QStringLiteral("mplayer -really-quiet -nocache dvd://3 ");
        const QString direct = QStringLiteral("mencoder -lavdopts threads=1 -mc 0 -noskip -aid 128 dvd://3 ");
        QTest::newRow("ac3 with aften: extraction") << QStringList{"6=aften"} << false << extraction << "";
        QTest::newRow("ac3 otherwise: extraction, mencoder cannot open the encoder") << QStringList{"6=ffmpeg"} << false
                                                                                     << extraction << "";
        QTest::newRow("aac FDK without mencoder support") << QStringList{"2=aac", "6=FDK"} << false << extraction << "";
        // The same AAC entry goes the direct road once mencoder has the encoder built in. The call
        // names it "faac" with faac's option form, and the bit rate of 128 from position 5 stands
        // in it.
        QTest::newRow("aac FDK with mencoder support")
            << QStringList{"2=aac", "6=FDK", "4=bitrate", "5=128"} << true << direct
            << " -ovc frameno -oac faac -faacopts br=128:tns:mpeg=4:object=2 -channels 2 -srate 48000 -of rawaudio -o ";
        // Position 7 chooses between constant and average bit rate: "true" gives cbr here, "false"
        // gives abr in the next row, with the same 192 in both.
        QTest::newRow("mp3 cbr") << QStringList{"2=mp3", "6=ffmpeg", "4=bitrate", "5=192", "7=true"} << false << direct
                                 << " -ovc frameno -oac mp3lame -lameopts cbr:br=192:mode=0:aq=0 -channels 2 -srate 48000";
        QTest::newRow("mp3 abr") << QStringList{"2=mp3", "6=ffmpeg", "4=bitrate", "5=192", "7=false"} << false << direct
                                 << " -oac mp3lame -lameopts abr:br=192:mode=0:aq=0 ";
        // lame's q runs from 0, the best, to 9. A quality of 5 gives q=9, the last value lame
        // takes.
        QTest::newRow("mp3 quality within lame's range") << QStringList{"2=mp3", "6=ffmpeg", "4=quality", "5=5"} << false
                                                        << direct << " -oac mp3lame -lameopts vbr=2:q=9 ";
        // FLAC has no bit rate, so the quality of 5 is passed as the compression level.
        QTest::newRow("flac") << QStringList{"2=flac", "6=", "4=quality", "5=5"} << false << direct
                              << " -oac lavc -lavcopts acodec=flac:o=compression_level=5 -channels 2";
        QTest::newRow("mp3 with lame: extraction") << QStringList{"2=mp3", "6=lame"} << false << extraction << "";
        QTest::newRow("opus: extraction") << QStringList{"2=opus", "6=opus"} << false << extraction << "";
    }

    void dvdRoutes()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, fdkInMencoder);
        QFETCH(QString, callStart);
        QFETCH(QString, encoderPart);
        Setup setup;
        setup.misc.mencoderHasFdkAac = fdkInMencoder;
        setup.main.DVDSupport = true;
        QStringList entry = ac3Entry(QStringLiteral("/media/DVD/VIDEO_TS"));
        entry[DvdTitle] = QStringLiteral("3");
        entry[AudioId] = QStringLiteral("128 (ac3)");
        // Set before the row's changes, so a row with "4=quality" still wins.
        entry[EncodingMode] = QStringLiteral("bitrate");
        apply(entry, changes);
        setup.creator->createDVDAudioTo(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        QVERIFY2(call.startsWith(callStart), qPrintable(call));
        // The extraction rows have an empty encoder part, which each text contains, so for them
        // the start of the call is the whole check.
        QVERIFY2(call.contains(encoderPart), qPrintable(call));
    }

    // The direct road's file is the stream; for a raw output it is renamed
    // to the job's final name after the encoding.
    void dvdDirectEncodingSubJobs_data()
    {
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("into a container") << "movie.mkv" << "mkv" << QStringList{"job_01_audio"};
        QTest::newRow("raw output") << "movie.mp3" << "raw" << QStringList{"job_01_audio", "job_02_rename"};
    }

    void dvdDirectEncodingSubJobs()
    {
        QFETCH(QString, jobOutput);
        QFETCH(QString, container);
        QFETCH(QStringList, kinds);
        // "raw" as container means that the encoded stream itself is the job's result, which is
        // why that row has one sub-job more.
        Setup setup(jobOutput, container);
        QStringList entry = ac3Entry(QStringLiteral("/media/DVD/VIDEO_TS"));
        apply(entry, {"2=mp3", "6=ffmpeg", "4=bitrate", "5=128", "43=1"});
        const QString stream = setup.creator->createDVDAudioTo(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        QCOMPARE(setup.recorder->kinds(), kinds);
        // The returned name must be the file this call writes in both rows, so in the raw row too
        // it is the name before the rename.
        QVERIFY2(setup.calls.value(0).endsWith(QStringLiteral(" -of rawaudio -o ") + quotePath(stream)),
                 qPrintable(setup.calls.value(0) + " / " + stream));
    }

    // A WMA stream that goes into a Matroska output leaves a WMV file through
    // libavformat, addressed by its index, and is written as Matroska.
    void mencoderMatroskaOutput()
    {
        Setup setup;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.wmv"));
        // Position 14 holds the stream's index. It comes back as "-aid 1", because with
        // libavformat reading the file the stream is addressed that way.
        apply(entry, {"13=wma", "14=1"});
        setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        // The index and the lavf demuxer belong together: mencoder's own reader would number the
        // audio differently. The output goes through libavformat as well, with the format named,
        // since the copy is to be Matroska.
        QVERIFY2(inOrder(call, {"mencoder -lavdopts threads=1 -mc 0 -demuxer lavf -aid 1 -ovc frameno -oac copy "
                                "\"/media/in.wmv\" -of lavf -lavfopts format=mkv -o ",
                                ".mkv\""}),
                 qPrintable(call));
    }

    void dvdThreadsAndChapterCount()
    {
        Setup setup;
        MessageRecorder messages;
        setup.misc.lavThreads = true;
        // 24 is more than mencoder is given: the file call below has to say 16, and the report has
        // to tell the user so.
        setup.misc.lavThreadsValue = QStringLiteral("24");
        // Chapters 2 to 4 are three, 4 - 2 + 1, and that number appears in the name at the start
        // of the call: count3_mencoder.
        setup.main.currentChapterStart = QStringLiteral("2");
        setup.main.currentChapterEnd = QStringLiteral("4");
        setup.main.chapterCount = QStringLiteral("6");
        QStringList entry = ac3Entry(QStringLiteral("/media/DVD/VIDEO_TS"));
        entry[DvdTitle] = QString();
        setup.main.currentSourceTitle = QStringLiteral("2");
        setup.creator->extractAudioFromDVDWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        QVERIFY2(setup.calls.value(0).startsWith(QStringLiteral("count3_mencoder -v ")), qPrintable(setup.calls.value(0)));
        QVERIFY(setup.calls.value(0).contains(QLatin1String(" dvd://2 ")));
        QStringList file = ac3Entry(QStringLiteral("/media/in.mkv"));
        // Made with the same cutApplied flag, but another source; the check concerns the program
        // name without a chapter count and the lowered thread number.
        setup.creator->extractAudioWithMencoder(setup.main, file, setup.misc, setup.cutApplied, jobId);
        QVERIFY2(setup.calls.value(1).startsWith(QStringLiteral("mencoder -lavdopts threads=16 -mc 0 ")),
                 qPrintable(setup.calls.value(1)));
        QVERIFY(messages.contains(REPORT, QStringLiteral("Lowering threads to 16")));
    }

    // The encoder options of the direct DVD road, run by the real mencoder on
    // a file (the DVD title itself is the only part that cannot run here).
    void dvdEncoderOptionsRealRuns_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("codec");
        QTest::newRow("mp3") << QStringList{"2=mp3", "6=ffmpeg", "4=bitrate", "5=128"} << "mp3";
        QTest::newRow("mp3 quality") << QStringList{"2=mp3", "6=ffmpeg", "4=quality", "5=60"} << "mp3";
        QTest::newRow("flac") << QStringList{"2=flac", "6=", "4=quality", "5=5"} << "flac";
    }

    void dvdEncoderOptionsRealRuns()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, codec);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        Setup setup;
        QStringList entry = ac3Entry(QStringLiteral("/media/DVD/VIDEO_TS"));
        entry[DvdTitle] = QStringLiteral("1");
        apply(entry, changes);
        setup.creator->createDVDAudioTo(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        // Works on the split arguments and not on the text, so that paths with blanks survive the
        // exchange below.
        QStringList arguments = CommandText::splitArguments(setup.calls.value(0));
        QVERIFY(!arguments.isEmpty());
        // The file in place of the DVD title; libavformat's stream 2 is the AC-3.
        const int title = arguments.indexOf(QStringLiteral("dvd://1"));
        // The title can't be the first argument, as that is the program. A result of 0 or -1 would
        // make the replacements below hit the wrong places.
        QVERIFY(title > 0);
        // The title and the two arguments behind it give way to "-demuxer lavf" and the clip.
        // Three are replaced by three, so the positions of the other arguments, the encoder
        // options among them, stay the same.
        arguments.replace(title, QStringLiteral("-demuxer"));
        arguments.replace(title + 1, QStringLiteral("lavf"));
        arguments.replace(title + 2, clip);
        // The id of the DVD stream means nothing in the clip and is changed to the clip's AC-3
        // stream.
        arguments.replace(arguments.indexOf(QStringLiteral("-aid")) + 1, QStringLiteral("2"));
        const QString output = arguments.last();
        const QJsonObject probe = runAndProbe(CommandText::join(arguments), output, setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), codec);
        QCOMPARE(firstStream(probe).value(QStringLiteral("channels")).toInt(), 2);
    }

    void mencoderExtractionRealRun()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        Setup setup;
        QStringList entry = ac3Entry(clip);
        setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        // Without a DVD the call reads the Matroska file through libavformat and addresses the
        // sound by its index, 2.
        QVERIFY2(inOrder(call, {"mencoder -lavdopts threads=1 -mc 0 -demuxer lavf -aid 2 -ovc frameno -oac copy ",
                                " -of rawaudio -o "}),
                 qPrintable(call));
        const QJsonObject probe = runAndProbe(call, lastArgument(call), setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
        QCOMPARE(firstStream(probe).value(QStringLiteral("channels")).toInt(), 2);
    }

    // A RealMedia file, known by its signature whatever its name, is read by
    // libavformat, whose copy of its AC-3 is clean; mencoder's own reader
    // names the sound "dnet", which its copy refuses. A file of another
    // kind with the name is read as before.
    void realMediaReadByLibavformat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("realMedia");
        QTest::newRow("RealMedia") << "download.rm" << true;
        // The content is RealMedia while the suffix says nothing of it; the third row turns this
        // round, with an mp4 under the suffix .rm.
        QTest::newRow("RealMedia under another name") << "download.dat" << true;
        QTest::newRow("mp4 named .rm") << "mp4.rm" << false;
    }
    void realMediaReadByLibavformat()
    {
        QFETCH(QString, name);
        QFETCH(bool, realMedia);
        const QString source = realMedia ? TestMedia::makeClip(QStringLiteral("download.rm"),
                                                               {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=25",
                                                                "-f", "lavfi", "-i", "sine=duration=1:sample_rate=48000",
                                                                "-ac", "2", "-c:v", "rv20", "-c:a", "ac3", "-f", "rm"})
                                         : TestMedia::mp4Clip();
        QVERIFY(!source.isEmpty());
        QTemporaryDir folder;
        const QString input = folder.filePath(name);
        // The clip is copied to the name of the row, so name and content vary independently of
        // each other.
        QVERIFY(QFile::copy(source, input));
        Setup setup;
        QStringList entry = ac3Entry(input);
        // The two clips carry their sound under different ids, so the entry's id has to follow the
        // source.
        apply(entry, {QStringLiteral("1=%1").arg(realMedia ? 1 : 2)});
        setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        QCOMPARE(call.contains(QLatin1String(" -demuxer lavf ")), realMedia);
        // For the mp4 the choice of the reader is all that is checked.
        if (!realMedia)
            return;
        const QJsonObject probe = runAndProbe(call, lastArgument(call), setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
    }

    // Vorbis copied from its source is coded anew as AAC for mp4, which
    // defines no Vorbis, and said; into Matroska it is copied. Run by the
    // real ffmpeg.
    void vorbisCodedAnewForMp4_data()
    {
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<bool>("ffmpegMuxesMp4");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("extension");
        // The extension follows the muxer and not the new coding: ffmpeg reads the re-encoded AAC
        // from Matroska with its times, while MP4Box gets an elementary .aac.
        QTest::newRow("into mp4 muxed by ffmpeg") << "movie.mp4" << true << "aac" << ".mka";
        QTest::newRow("into mp4 muxed by MP4Box") << "movie.mp4" << false << "aac" << ".aac";
        QTest::newRow("into mkv") << "movie.mkv" << false << "vorbis" << ".mka";
    }
    void vorbisCodedAnewForMp4()
    {
        QFETCH(QString, jobOutput);
        QFETCH(bool, ffmpegMuxesMp4);
        QFETCH(QString, codec);
        QFETCH(QString, extension);
        const QString clip = TestMedia::makeClip(
            QStringLiteral("sound-vorbis.mkv"),
            {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=25", "-f", "lavfi", "-i",
             "sine=duration=1:sample_rate=48000", "-ac", "2", "-c:v", "mpeg4", "-c:a", "libvorbis"});
        QVERIFY(!clip.isEmpty());
        Setup setup(jobOutput, getFileSuffix(jobOutput));
        setup.misc.mp4FFmpegMuxing = ffmpegMuxesMp4;
        QStringList entry = ac3Entry(clip);
        setValue(entry, AudioId, QStringLiteral("1"));
        setValue(entry, FFmpegId, QStringLiteral("1"));
        setValue(entry, InputFormat, QStringLiteral("vorbis"));
        // Target and input are both Vorbis, so the entry asks for a copy; the change to AAC comes
        // from the container alone.
        setValue(entry, TargetFormat, QStringLiteral("vorbis"));
        MessageRecorder messages;
        setup.creator->extractAudioWithFFmpeg(setup.main, entry, setup.misc, setup.cutApplied, jobId, QString());
        const QString call = setup.calls.value(0);
        const QString output = lastArgument(call);
        QVERIFY2(output.endsWith(extension), qPrintable(call));
        // The message has to appear exactly when the sound is coded anew: silence would hide a
        // loss of quality, and a message for Matroska would be wrong.
        QCOMPARE(messages.contains(CONSOLE, QStringLiteral("is Vorbis, which mp4 files do not define")),
                 codec == QLatin1String("aac"));
        const QJsonObject probe = runAndProbe(call, output, setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), codec);
    }

    // Out of Matroska each format comes in a file its muxer reads: raw
    // frames where they carry their own sync, else copied by ffmpeg into the
    // container the name gives.
    void eachFormatInAFileTheMuxerReads_data()
    {
        // The encoder is ffmpeg's name for making the clip, while the format is both the analysis'
        // name and the codec name the probe must give back; they differ for MP3, Vorbis and Opus.
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("format"); // as the analysis names it
        QTest::addColumn<QString>("tool");   // the one that takes it out
        QTest::newRow("AC-3") << "ac3" << "ac3" << "mencoder";
        QTest::newRow("MP3") << "libmp3lame" << "mp3" << "mencoder";
        QTest::newRow("Vorbis") << "libvorbis" << "vorbis" << "ffmpeg";
        QTest::newRow("Opus") << "libopus" << "opus" << "ffmpeg";
        QTest::newRow("FLAC") << "flac" << "flac" << "ffmpeg";
        QTest::newRow("AAC") << "aac" << "aac" << "ffmpeg";
    }
    void eachFormatInAFileTheMuxerReads()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, format);
        QFETCH(QString, tool);
        const QString clip = TestMedia::makeClip(
            QStringLiteral("sound-%1.mkv").arg(format),
            {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=25", "-f", "lavfi", "-i",
             "sine=duration=1:sample_rate=48000", "-ac", "2", "-c:v", "mpeg4", "-c:a", encoder});
        QVERIFY(!clip.isEmpty());
        Setup setup;
        QStringList entry = ac3Entry(clip);
        setValue(entry, AudioId, QStringLiteral("1"));
        setValue(entry, FFmpegId, QStringLiteral("1"));
        // This clip has one audio stream, so its index among the audio streams is 0, while its
        // place in the file is 1, behind the picture.
        setValue(entry, StreamIndex, QStringLiteral("0"));
        setValue(entry, MkvId, QStringLiteral("1"));
        setValue(entry, InputFormat, format);
        setValue(entry, TargetFormat, format);
        // The same method is called for each format and chooses the tool itself. AC-3 and MP3 are
        // copied raw by mencoder; for the other four the call starts with ffmpeg.
        setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        QVERIFY2(call.startsWith(tool + QLatin1Char(' ')), qPrintable(call));
        const QString output = lastArgument(call);
        const QJsonObject probe = runAndProbe(call, output, setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), format);
        // mkvmerge, which muxes it next, knows what the file is.
        QString problem;
        // mkvmerge -J describes a file as JSON. Probing with one tool is not enough here, as the
        // muxer might not recognize a file that another tool reads well.
        const QJsonObject identified = QJsonDocument::fromJson(InputComparison::toolOutput(
                                                                   QStringLiteral("mkvmerge"), {QStringLiteral("-J"), output}, &problem))
                                           .object();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QJsonObject container = identified.value(QStringLiteral("container")).toObject();
        // Recognized and supported are two answers: mkvmerge can know a kind of file and still be
        // unable to read it, so both have to be true.
        QVERIFY2(container.value(QStringLiteral("recognized")).toBool() && container.value(QStringLiteral("supported")).toBool(),
                 qPrintable(QString::fromUtf8(QJsonDocument(identified).toJson())));
    }

    // AVI and MPEG inputs: mplayer dumps the stream as it is.
    void mplayerDumpRealRun()
    {
        const QString clip = TestMedia::makeClip(
            QStringLiteral("audio.avi"),
            {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=25", "-f", "lavfi", "-i",
             "sine=duration=1:sample_rate=48000", "-ac", "2", "-c:v", "mpeg4", "-c:a", "ac3", "-b:a", "96k"});
        QVERIFY(!clip.isEmpty());
        Setup setup;
        QStringList entry = ac3Entry(clip);
        setValue(entry, AudioId, QStringLiteral("1"));
        setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        // The entry goes through the mencoder method, yet an AVI input gets an mplayer call with
        // -dumpaudio, which writes the stream without decoding it.
        QVERIFY2(inOrder(call, {"mplayer -v -mc 0 -vc dummy", " -aid 1 -dumpaudio -dumpfile ", quotePath(clip)}),
                 qPrintable(call));
        const QStringList arguments = CommandText::splitArguments(call);
        // The input stands behind the output in this call, so the last argument is not the file
        // written; it is found as the argument after -dumpfile.
        const QString output = arguments.value(arguments.indexOf(QStringLiteral("-dumpfile")) + 1);
        const QJsonObject probe = runAndProbe(call, output, setup.workingFolders.value(0));
        QCOMPARE(firstStream(probe).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
        QCOMPARE(firstStream(probe).value(QStringLiteral("channels")).toInt(), 2);
    }

    // mplayer's PCM output takes the file as a sub-option value: a ":" is
    // carried by the length form, a "," cannot be and is refused.
    void mplayerPcmRealRun_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("works");
        QTest::newRow("plain folder") << "temp" << true;
        // Colon and equals sign are what mplayer's sub-options are built from, and the blank tests
        // the quoting at the same time.
        QTest::newRow("colon and equals sign") << "a:b=c d" << true;
        QTest::newRow("comma") << "a,b" << false;
    }

    void mplayerPcmRealRun()
    {
        QFETCH(QString, folder);
        QFETCH(bool, works);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        Setup setup;
        // The folder is created and then made the temporary folder, so its odd name becomes part
        // of the output path that goes into -ao.
        QDir(setup.dir.path()).mkpath(folder);
        setup.misc.defaultTempPath = setup.dir.filePath(folder);
        MessageRecorder messages;
        QStringList entry = ac3Entry(clip);
        // The clip's sound is AC-3; naming it PCM in the entry is what sends it down the road of
        // mplayer's PCM output.
        entry[InputFormat] = QStringLiteral("pcm_s16le");
        const QString stream = setup.creator->extractAudioWithMencoder(setup.main, entry, setup.misc,
                                                                       setup.cutApplied, jobId);
        // For a comma nothing may be queued: mplayer would take it for the end of the value and
        // write to another file.
        if (!works) {
            QVERIFY(stream.isEmpty());
            QVERIFY(setup.calls.isEmpty());
            QVERIFY(messages.contains(ERROR, QStringLiteral("PCM output")));
            return;
        }
        const QString call = setup.calls.value(0);
        QVERIFY2(call.startsWith(QStringLiteral("mplayer -msglevel statusline=5:all=0 -mc 0 ")), qPrintable(call));
        const QString ao = lastArgument(call);
        // The value has the form "file=%<length>%<name>", the length telling mplayer how many
        // characters belong to the name. The part behind the second "%" is the file, colons
        // included.
        const QString file = ao.section(QLatin1Char('%'), 2);
        QVERIFY2(file.endsWith(QLatin1String(".wav")), qPrintable(ao));
        const QJsonObject probe = runAndProbe(call, file, setup.workingFolders.value(0));
        // mplayer writes the decoder's own sample format (float for AC-3).
        QVERIFY(firstStream(probe).value(QStringLiteral("codec_name")).toString().startsWith(QLatin1String("pcm_")));
        QCOMPARE(firstStream(probe).value(QStringLiteral("channels")).toInt(), 2);
        QVERIFY(qAbs(durationOf(probe) - 2.0) < 0.1);
    }

    // An AviSynth script with distributor() is decoded from a copy without
    // it: create, decode, remove, in this order.
    void avisynthScriptCopy_data() { keepIntermediateRows(); }

    void avisynthScriptCopy()
    {
        QFETCH(bool, keepIntermediate);
        Setup setup;
        setup.misc.keepIntermediate = keepIntermediate;
        const QString script = setup.dir.filePath(QStringLiteral("movie.avs"));
        // The script spells the command with a capital. The copy expected below has it as
        // "#distributor()", so it is found regardless of case and turned into a comment, while the
        // other lines stay as they are.
        QCOMPARE(saveTextTo(QStringLiteral("a = Avisource(\"x.avi\")\nDistributor()\nreturn a\n"), script), 0);
        QStringList entry = ac3Entry(script);
        entry[InputFormat] = QStringLiteral("pcm");
        setup.creator->extractPCMAudioWithMPlayer(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        QStringList expected{"job_01_create", "job_02_audio"};
        if (!keepIntermediate)
            expected << "job_03_cleanUp";
        // Compares as many sub-jobs as are expected, so steps that may follow the decoding don't
        // matter here.
        QCOMPARE(setup.recorder->kinds().mid(0, expected.size()), expected);
        // The copy lies beside the script, so the relative "x.avi" in it still means the same
        // file.
        const QString copy = setup.dir.filePath(QStringLiteral("tempAvs_job_01.avs"));
        QCOMPARE(setup.recorder->text("job_01_create"),
                 quotePath(copy) + QStringLiteral(" ### a = Avisource(\"x.avi\")\n#distributor()\nreturn a\n"));
        // The decoding has to read the copy and not the script itself, which stays untouched.
        QVERIFY(setup.recorder->text("job_02_audio").contains(quotePath(copy) + QStringLiteral(" -vo null -ao ")));
        if (!keepIntermediate)
            QCOMPARE(setup.recorder->text("job_03_cleanUp"), copy);
    }

    // A file entry that reaches the mencoder road is always extracted first;
    // a PCM target becomes a WAV file that replaces the entry's input.
    void mencoderHandlingExtracts()
    {
        Setup setup;
        QStringList entry = ac3Entry(QStringLiteral("/media/in.mkv"));
        entry[TargetFormat] = QStringLiteral("pcm");
        setup.creator->createMencoderAudioHandlingJob(setup.main, entry, setup.misc, setup.cutApplied, jobId);
        const QString call = setup.calls.value(0);
        QVERIFY2(call.startsWith(QStringLiteral("mplayer -aid 2 -msglevel statusline=5:all=0 -hardframedrop ")),
                 qPrintable(call));
        QVERIFY(inOrder(call, {" -aid 2 \"/media/in.mkv\" -vo null -ao \"pcm:fast:waveheader:file=%"}));
        // The entry's input is changed in place: the next step reads the WAV file instead of the
        // source.
        QVERIFY(entry.at(Input).endsWith(QLatin1String(".wav")));

        // A fresh Setup and an mp3 target show the other way through the method: no decoding,
        // mencoder copies the AC-3 stream as it is for a later encoder.
        Setup other;
        QStringList mp3 = ac3Entry(QStringLiteral("/media/in.mkv"));
        mp3[TargetFormat] = QStringLiteral("mp3");
        other.creator->createMencoderAudioHandlingJob(other.main, mp3, other.misc, other.cutApplied, jobId);
        QVERIFY(other.calls.value(0).startsWith(QStringLiteral("mencoder ")));
        QVERIFY(other.calls.value(0).contains(QLatin1String("-oac copy")));
    }

};

// Gives a main with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAudioExtraction)
#include "tst_audioextraction.moc"
