#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "core/tables/ResourceTables.h"
#include "jobs/execution/ResultCheck.h"
#include "jobs/execution/SyncEstimation.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(ResultSyncCheck::Label)

// The shift finder behind the result sync check, on sequences made here:
// it finds how much later one copy of a content has it than another, and
// finds nothing where the content can't tell (silence, a still picture,
// content that repeats within the search, unrelated content). Also the
// readers that turn decoded bytes into changes, the verdict on a track,
// the correction of a muxing call, and the placing of packets a result copied.
class TestSyncEstimation : public QObject
{
    Q_OBJECT

private slots:
    // The languages table: a label's language is compared in any code form.
    void initTestCase() { loadResources(); }
    void findsTheShift_data();
    void findsTheShift();
    void findsAStretchInAWiderSource();
    void findsNothingWhereContentCannotTell_data();
    void findsNothingWhereContentCannotTell();
    void picturesMatchAcrossPixels();
    void pictureChangesMatchAcrossTheClock();
    void soundChangesReadChunksSplitAnywhere();
    void pictureChangesReadChunksSplitAnywhere();
    void verdict_data();
    void verdict();
    void muxingCallCorrected_data();
    void muxingCallCorrected();
    void cutStartOfDecodingCalls_data();
    void cutStartOfDecodingCalls();
    void subtitleTracksOfAMuxingCall_data();
    void subtitleTracksOfAMuxingCall();
    void delaysTheJobAsked_data();
    void delaysTheJobAsked();
    void errorsThatDisagree_data();
    void errorsThatDisagree();
    void theStreamsTheJobCarries_data();
    void theStreamsTheJobCarries();
    void soundAsPromised_data();
    void soundAsPromised();
    void chaptersAsPromised_data();
    void chaptersAsPromised();
    void pictureAsPromised_data();
    void pictureAsPromised();
    void pictureRecordsReadStrictly_data();
    void pictureRecordsReadStrictly();
    void codecsAsPromised_data();
    void codecsAsPromised();
    void codecRecordsReadStrictly_data();
    void codecRecordsReadStrictly();
    void attachmentsAsPromised_data();
    void attachmentsAsPromised();
    void tagsAsPromised_data();
    void tagsAsPromised();
    void aGapIsWrong_data();
    void aGapIsWrong();
    void copiedPacketsArePlaced_data();
    void copiedPacketsArePlaced();
    void labelsOfTheFinalMux_data();
    void labelsOfTheFinalMux();
    void labelsJudged_data();
    void labelsJudged();
    void playersThatDifferOnAnAvi_data();
    void pictureLengthJudgedBesideItsSound_data();
    void pictureLengthJudgedBesideItsSound();
    void playersThatDifferOnAnAvi();
};

namespace {

// Sparse onsets at irregular places with some noise, as the level changes
// of speech or music look.
QVector<float> onsets(int length, quint32 seed, double noise = 0.05)
{
    QRandomGenerator random(seed);
    QVector<float> values(length);
    for (int i = 0; i < length; ++i) {
        values[i] = float(noise * (random.generateDouble() - 0.5));
        if (random.bounded(40) == 0)
            values[i] += float(random.generateDouble() * 2 - 1);
    }
    return values;
}

// later[k + shift] = earlier[k], with fresh noise as an encoder adds it.
QVector<float> shifted(const QVector<float> &earlier, int shift, quint32 seed, double noise = 0.05)
{
    QRandomGenerator random(seed);
    QVector<float> later(earlier.size());
    for (int i = 0; i < later.size(); ++i) {
        const int from = i - shift;
        later[i] = float((from >= 0 && from < earlier.size() ? earlier.at(from) : 0)
                         + noise * (random.generateDouble() - 0.5));
    }
    return later;
}

QByteArray samples(const QVector<qint16> &values)
{
    QByteArray bytes;
    for (const qint16 value : values) {
        bytes.append(char(quint16(value) & 0xff));
        bytes.append(char(quint16(value) >> 8));
    }
    return bytes;
}

} // namespace

void TestSyncEstimation::findsTheShift_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("maxLag");
    QTest::newRow("in place") << 0 << 100;
    QTest::newRow("later") << 37 << 100;
    QTest::newRow("earlier") << -55 << 100;
    QTest::newRow("at the edge of the search") << 100 << 100;
}

void TestSyncEstimation::findsTheShift()
{
    QFETCH(int, shift);
    QFETCH(int, maxLag);
    const QVector<float> source = onsets(600, 7);
    const QVector<float> result = shifted(source, shift, 11);
    const SyncEstimation::Match match = SyncEstimation::bestLag(source, result, 1, 0, maxLag, 5);
    QVERIFY2(match.found, qPrintable(QStringLiteral("strength %1, runner-up %2").arg(match.strength).arg(match.runnerUp)));
    QCOMPARE(match.lag, shift);
}

void TestSyncEstimation::findsAStretchInAWiderSource()
{
    // The result's stretch from step 200 lies 30 steps later than the
    // source has it; the search is centred where it would lie in sync.
    const QVector<float> source = onsets(1000, 13);
    const QVector<float> result = shifted(source, 30, 17);
    const QVector<float> stretch = result.mid(200, 300);
    const SyncEstimation::Match match = SyncEstimation::bestLag(source, stretch, 1, -200, 100, 5);
    QVERIFY(match.found);
    QCOMPARE(match.lag + 200, 30);
}

void TestSyncEstimation::findsNothingWhereContentCannotTell_data()
{
    QTest::addColumn<QVector<float>>("source");
    QTest::addColumn<QVector<float>>("result");
    const QVector<float> silence(600, 0.0f);
    QTest::newRow("silence") << silence << silence;
    QVector<float> hiss(600);
    QRandomGenerator random(3);
    for (float &value : hiss)
        value = float(0.001 * (random.generateDouble() - 0.5));
    QTest::newRow("hiss against silence") << hiss << silence;
    QVector<float> repeating(600, 0.0f);
    for (int i = 0; i < repeating.size(); i += 30)
        repeating[i] = 1;
    QTest::newRow("a beat faster than the search") << repeating << shifted(repeating, 12, 5, 0.01);
    QTest::newRow("unrelated content") << onsets(600, 21) << onsets(600, 22);
    QTest::newRow("shifted beyond the search") << onsets(600, 9) << shifted(onsets(600, 9), 250, 2);
}

void TestSyncEstimation::findsNothingWhereContentCannotTell()
{
    QFETCH(QVector<float>, source);
    QFETCH(QVector<float>, result);
    const SyncEstimation::Match match = SyncEstimation::bestLag(source, result, 1, 0, 100, 5);
    QVERIFY2(!match.found, qPrintable(QStringLiteral("lag %1, strength %2, runner-up %3")
                                          .arg(match.lag)
                                          .arg(match.strength)
                                          .arg(match.runnerUp)));
}

void TestSyncEstimation::picturesMatchAcrossPixels()
{
    // Four pixels per step, each with changes of its own.
    const int width = 4;
    QVector<float> source;
    QVector<QVector<float>> channels;
    for (int pixel = 0; pixel < width; ++pixel)
        channels << onsets(300, 40 + pixel);
    for (int step = 0; step < 300; ++step)
        for (int pixel = 0; pixel < width; ++pixel)
            source << channels.at(pixel).at(step);
    QVector<float> result;
    for (int step = 0; step < 300; ++step)
        for (int pixel = 0; pixel < width; ++pixel)
            result << (step >= 8 ? channels.at(pixel).at(step - 8) : 0.0f);
    const SyncEstimation::Match match = SyncEstimation::bestLag(source, result, width, 0, 50, 3);
    QVERIFY(match.found);
    QCOMPARE(match.lag, 8);
    // A still picture: nothing changes.
    const QVector<float> still(300 * width, 0.0f);
    QVERIFY(!SyncEstimation::bestLag(still, still, width, 0, 50, 3).found);
}

void TestSyncEstimation::pictureChangesMatchAcrossTheClock()
{
    // Two pixels: each change is spread half to the steps beside it.
    QCOMPARE(SyncEstimation::smeared({0, 0, 4, -2, 0, 0}, 2), (QVector<float>{2, -1, 4, -2, 2, -1}));
    // Pictures every 3.3 steps, as 30 fps lands on a 100 Hz clock: the
    // same change falls on a step 8 or 9 later in the result, as the
    // clock falls between the two files' frame times.
    QVector<float> source(400, 0.0f);
    QVector<float> result(400, 0.0f);
    quint32 seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 16) % 201) - 100;
    };
    for (int picture = 0; picture < 100; ++picture) {
        const float change = next();
        source[int(picture * 3.33)] = change;
        result[int(picture * 3.33 + 8.45)] = change;
    }
    const SyncEstimation::Match match = SyncEstimation::bestPictureLag(source, result, 1, 0, 30, 6);
    QVERIFY(match.found);
    QVERIFY2(match.lag == 8 || match.lag == 9, qPrintable(QString::number(match.lag)));
    // Unspread, a third of the changes meet at any one shift.
    QVERIFY(SyncEstimation::bestLag(source, result, 1, 0, 30, 6).strength < 0.7);

    // A flash (a change twenty times the others) in the source just after
    // the result's window ends: the same pictures, the result's window one
    // second of them.
    QVector<float> wide(160, 0.0f);
    for (int step = 3; step < 160; step += 4)
        wide[step] = next() / 10;
    wide[99] = 200;
    const QVector<float> window = wide.mid(0, 99);
    const SyncEstimation::Match flash = SyncEstimation::bestPictureLag(wide, window, 1, 0, 30, 6);
    QVERIFY(flash.found);
    QCOMPARE(flash.lag, 0);
}

void TestSyncEstimation::soundChangesReadChunksSplitAnywhere()
{
    // Two channels, blocks of two samples: levels 100, 300, 200 on the first,
    // 0, 50, 50 on the second.
    const QByteArray bytes = samples({100, 0, -100, 0, 300, 50, -300, -50, 200, 50, -200, 50});
    for (int cut = 0; cut <= bytes.size(); ++cut) {
        SyncEstimation::SoundChanges changes(2, 2);
        changes.add(bytes.left(cut));
        changes.add(bytes.mid(cut));
        QCOMPARE(changes.changes(0), (QVector<float>{200, -100}));
        QCOMPARE(changes.changes(1), (QVector<float>{50, 0}));
    }
    QVERIFY(SyncEstimation::SoundChanges(2, 2).changes(2).isEmpty());
    // Over a span of two blocks: the mean of two levels against the two before.
    SyncEstimation::SoundChanges wide(1, 1, 2);
    wide.add(samples({10, 10, 30, 50, 50}));
    QCOMPARE(wide.changes(0), (QVector<float>{30, 30}));
}

void TestSyncEstimation::pictureChangesReadChunksSplitAnywhere()
{
    const QByteArray pictures("\x10\x20\x30\x15\x20\x10\x15\x21\x10", 9);
    for (int cut = 0; cut <= pictures.size(); ++cut) {
        SyncEstimation::PictureChanges changes(3);
        changes.add(pictures.left(cut));
        changes.add(pictures.mid(cut));
        QCOMPARE(changes.changes(), (QVector<float>{5, 0, -32, 0, 1, 0}));
    }
}

void TestSyncEstimation::verdict_data()
{
    QTest::addColumn<bool>("startMeasured");
    QTest::addColumn<double>("startError");
    QTest::addColumn<bool>("endMeasured");
    QTest::addColumn<double>("endError");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    using V = SyncEstimation::TrackVerdict;
    QTest::newRow("in sync") << true << 0.005 << true << -0.008 << int(V::InSync) << "audio 2 is in sync";
    QTest::newRow("early throughout") << true << -0.4 << true << -0.39 << int(V::Constant)
                                      << "audio 2 starts 395 ms early against the picture; the source has them in sync";
    QTest::newRow("a little off, moving within a frame") << true << -0.025 << true << 0.01 << int(V::InSync)
                                                          << "audio 2 is in sync";
    // One stretch alone may have matched the wrong onset: no ground to move or refuse the result.
    QTest::newRow("late in one stretch alone") << true << 0.25 << false << 0.0 << int(V::NotMeasured)
                                               << "could not be measured";
    // A gap or a drift may lie where nothing was measured.
    QTest::newRow("in sync at the start, the end not measured") << true << 0.0 << false << 0.0
                                                                << int(V::NotMeasured) << "could not be measured";
    QTest::newRow("a gap closed up") << true << 0.0 << true << -0.961 << int(V::Moving)
                                     << "0 ms late against the picture at the start and 961 ms early near the end";
    QTest::newRow("nothing measured") << false << 0.0 << false << 0.0 << int(V::NotMeasured) << "could not be measured";
}

void TestSyncEstimation::verdict()
{
    QFETCH(bool, startMeasured);
    QFETCH(double, startError);
    QFETCH(bool, endMeasured);
    QFETCH(double, endError);
    QFETCH(int, kind);
    QFETCH(QString, text);
    SyncEstimation::WindowOffsets start;
    start.measured = startMeasured;
    start.audio = startError + 0.04; // the picture moved as well: only the difference counts
    start.picture = 0.04;
    SyncEstimation::WindowOffsets end;
    end.window = 1;
    end.measured = endMeasured;
    end.audio = endError;
    const SyncEstimation::TrackVerdict verdict = SyncEstimation::judgeTrack({start, end}, SyncEstimation::tolerance(25),
                                                                          SyncEstimation::limit(25));
    QCOMPARE(int(verdict.kind), kind);
    const QString said = SyncEstimation::describe(verdict, 2);
    QVERIFY2(said.contains(text), qPrintable(said));
}

void TestSyncEstimation::muxingCallCorrected_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("corrected");

    const QStringList videoAudio{"video", "audio"};
    const QStringList twoAudio{"video", "audio", "audio"};
    // <v>, <a> and <b> stand for files that exist.
    QTest::newRow("mkvmerge, the audio file's sync changed")
        << "mkvmerge -o <out> --sync 0:21 -A <v> --sync 0:-67 <a>" << videoAudio << 0
        << "mkvmerge -o <out> --sync 0:21 -A <v> --sync 0:-467 <a>";
    QTest::newRow("mkvmerge, a sync with a speed factor keeps it")
        << "mkvmerge -o <out> <v> --sync 0:10,1001/1000 <a>" << videoAudio << 0
        << "mkvmerge -o <out> <v> --sync 0:-390,1001/1000 <a>";
    QTest::newRow("mkvmerge, second audio track gets a sync")
        << "mkvmerge -o <out> --global-tags <t> <v> <a> --language 0:ger <b>" << twoAudio << 1
        << "mkvmerge -o <out> --global-tags <t> <v> <a> --language 0:ger --sync 0:-400 <b>";
    QTest::newRow("mkvmerge, the track an option picks")
        << "mkvmerge -o <out> -A <v> -a 2 -D <a>" << videoAudio << 0 << "mkvmerge -o <out> -A <v> -a 2 -D --sync 2:-400 <a>";
    QTest::newRow("mkvmerge, a file with several tracks") << "mkvmerge -o <out> <v>" << twoAudio << 0 << "";
    QTest::newRow("mkvmerge, tracks reordered")
        << "mkvmerge -o <out> <v> <a> --track-order 1:0,0:0" << videoAudio << 0 << "";
    QTest::newRow("ffmpeg, the input's offset changed")
        << "ffmpeg -y -itsoffset 00:00:00.021 -i <v> -itsoffset -00:00:00.067 -i <a> -map 0:0 -map 1:0 <out>"
        << videoAudio << 0 << "ffmpeg -y -itsoffset 00:00:00.021 -i <v> -itsoffset -0.467 -i <a> -map 0:0 -map 1:0 <out>";
    QTest::newRow("ffmpeg, second audio input gets an offset")
        << "ffmpeg -y -i <v> -i <a> -i <b> -c copy -map 0:0 -map 1:0 -map 2:0 <out>" << twoAudio << 1
        << "ffmpeg -y -i <v> -i <a> -itsoffset -0.400 -i <b> -c copy -map 0:0 -map 1:0 -map 2:0 <out>";
    // Chapters in mp4 come out as a data stream that no map made.
    QTest::newRow("ffmpeg into mp4 with chapters")
        << "ffmpeg -y -i <v> -i <a> -i <t> -map 0:v:0 -map 1:a:0 -map_chapters 2 <out>"
        << QStringList{"video", "audio", "data"} << 0
        << "ffmpeg -y -i <v> -itsoffset -0.400 -i <a> -i <t> -map 0:v:0 -map 1:a:0 -map_chapters 2 <out>";
    QTest::newRow("ffmpeg, picture and sound from one input") << "ffmpeg -y -i <v> -map 0:0 -map 0:1 <out>"
                                                             << videoAudio << 0 << "";
    QTest::newRow("ffmpeg without maps") << "ffmpeg -y -i <v> -i <a> <out>" << videoAudio << 0 << "";
    QTest::newRow("another muxer") << "mencoder <v> -audiofile <a> -o <out>" << videoAudio << 0 << "";
    // The call as its tool reads it: a log the muxer writes, though it
    // exists, is no file giving a track; a sync given as "--sync=<value>"
    // is the one moved, in its form.
    QTest::newRow("mkvmerge, its existing log no track's file")
        << "mkvmerge -o <out> --redirect-output <t> <v> <a>" << videoAudio << 0
        << "mkvmerge -o <out> --redirect-output <t> <v> --sync 0:-400 <a>";
    QTest::newRow("mkvmerge, a sync joined to its option")
        << "mkvmerge -o <out> <v> --sync=0:-67 <a>" << videoAudio << 0 << "mkvmerge -o <out> <v> --sync=0:-467 <a>";
    // ffmpeg counts an input that is no file (silence made by a filter) as
    // one of its inputs.
    QTest::newRow("ffmpeg, an input that is no file counts")
        << "ffmpeg -y -f lavfi -i anullsrc -i <v> -itsoffset 0.1 -i <a> -map 1:0 -map 2:0 -map 0:0 <out>"
        << twoAudio << 0
        << "ffmpeg -y -f lavfi -i anullsrc -i <v> -itsoffset -0.300 -i <a> -map 1:0 -map 2:0 -map 0:0 <out>";
    // A call its reader can't read whole is never rewritten.
    QTest::newRow("mkvmerge, an option no table knows") << "mkvmerge -o <out> --bogus <v> <a>" << videoAudio << 0 << "";
    QTest::newRow("ffmpeg, an option no table knows")
        << "ffmpeg -y -i <v> -bogus 1 -i <a> -map 0:0 -map 1:0 <out>" << videoAudio << 0 << "";
}

void TestSyncEstimation::muxingCallCorrected()
{
    QFETCH(QString, call);
    QFETCH(QStringList, kinds);
    QFETCH(int, track);
    QFETCH(QString, corrected);
    QTemporaryDir folder;
    QHash<QString, QString> files;
    for (const char *name : {"v", "a", "b", "t"}) {
        // A name with a blank: the call quotes it.
        const QString path = folder.filePath(QStringLiteral("in %1.mkv").arg(QLatin1String(name)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        files.insert(QStringLiteral("<%1>").arg(QLatin1String(name)), CommandText::quote(path));
    }
    files.insert(QStringLiteral("<out>"), CommandText::quote(folder.filePath(QStringLiteral("out.mkv"))));
    const auto expand = [&files](QString text) {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            text.replace(it.key(), it.value());
        return text;
    };
    const QString result = SyncEstimation::withAudioMoved(expand(call), track, -400, kinds);
    if (corrected.isEmpty()) {
        QVERIFY2(result.isEmpty(), qPrintable(result));
        return;
    }
    QCOMPARE(CommandText::splitArguments(result), CommandText::splitArguments(expand(corrected)));
}

void TestSyncEstimation::cutStartOfDecodingCalls_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("chapter");
    QTest::addColumn<bool>("known");
    QTest::newRow("no cut") << "mencoder -ovc raw \"/in.mkv\" -o - | x264 --output out.264 -" << 0.0 << 0 << 0 << true;
    QTest::newRow("mencoder seconds") << "mencoder -ss 12.5 -endpos 30 \"/in.mkv\" -o - | x264 -" << 12.5 << 0 << 0
                                      << true;
    QTest::newRow("ffmpeg clock time") << "ffmpeg -ss 00:01:02.250 -i \"/in.mkv\" -f yuv4mpegpipe -" << 62.25 << 0
                                       << 0 << true;
    QTest::newRow("a range up to a time only") << "mencoder -endpos 30 \"/in.mkv\" -o -" << 0.0 << 0 << 0 << true;
    QTest::newRow("a chapter range") << "mencoder -chapter 2-3 \"/in.mkv\" -o -" << 0.0 << 0 << 2 << true;
    QTest::newRow("frames skipped by the encoder") << "x264 --seek 250 --output out.264 \"/in.y4m\"" << 0.0 << 250
                                                   << 0 << true;
    QTest::newRow("a range in bytes") << "mencoder -sb 100000 \"/in.mpg\" -o -" << 0.0 << 0 << 0 << false;
    QTest::newRow("a start that is no time") << "mencoder -ss x \"/in.mkv\" -o -" << 0.0 << 0 << 0 << false;
    // As x264 reads its options: a value joined to its option.
    QTest::newRow("x264's seek joined to its option") << "x264 --seek=250 --output out.264 \"/in.y4m\"" << 0.0 << 250
                                                     << 0 << true;
    // An option the reading can't place may cut anywhere; a tool no table
    // knows (the named pipe's starter) gives no cut.
    QTest::newRow("an option the reading doesn't know") << "mencoder -cut 5 \"/in.mkv\" -o -" << 0.0 << 0 << 0
                                                        << false;
    QTest::newRow("a named pipe ahead of its reader")
        << "ffmpeg -ss 3 -i \"/in.mkv\" -f wav PIPE_PLACEHOLDER | NamedPipe -o 1 PIPE_PLACEHOLDER" << 3.0 << 0 << 0
        << true;
}

void TestSyncEstimation::cutStartOfDecodingCalls()
{
    QFETCH(QString, call);
    QFETCH(double, seconds);
    QFETCH(int, frames);
    QFETCH(int, chapter);
    QFETCH(bool, known);
    const SyncEstimation::CutStart start = SyncEstimation::cutStart(call);
    QCOMPARE(start.known, known);
    QCOMPARE(start.unknownWhy.isEmpty(), known);
    if (!known)
        return;
    QCOMPARE(start.seconds, seconds);
    QCOMPARE(start.frames, qint64(frames));
    QCOMPARE(start.chapter, chapter);
}

void TestSyncEstimation::subtitleTracksOfAMuxingCall_data()
{
    QTest::addColumn<QString>("call"); // <s>, <t>: subtitle files that exist
    QTest::addColumn<int>("tracks");
    QTest::newRow("mkvmerge, two subtitle files") << "mkvmerge -o <out> <v> <s> --language 0:ger <t>" << 2;
    QTest::newRow("ffmpeg, one subtitle input") << "ffmpeg -y -i <v> -i <s> -map 0 -map 1 <out>" << 1;
    QTest::newRow("an attachment or chapters are no track")
        << "mkvmerge -o <out> --attach-file <s> --chapters <t> <v>" << 0;
    // A subtitle file the call writes, though one of that name exists, is
    // none it reads.
    QTest::newRow("a subtitle the call writes") << "ffmpeg -y -i <v> -map 0:s:0 <s>" << 0;
    QTest::newRow("a subtitle file that isn't there") << "mkvmerge -o <out> <v> <missing>" << 0;
}

// The subtitle files a muxing call reads are tracks its result is to carry.
void TestSyncEstimation::subtitleTracksOfAMuxingCall()
{
    QFETCH(QString, call);
    QFETCH(int, tracks);
    QTemporaryDir folder;
    for (const char *name : {"v.mkv", "s a.srt", "t.ass"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    call.replace(QLatin1String("<v>"), CommandText::quote(folder.filePath(QStringLiteral("v.mkv"))))
        .replace(QLatin1String("<s>"), CommandText::quote(folder.filePath(QStringLiteral("s a.srt"))))
        .replace(QLatin1String("<t>"), CommandText::quote(folder.filePath(QStringLiteral("t.ass"))))
        .replace(QLatin1String("<missing>"), CommandText::quote(folder.filePath(QStringLiteral("gone.srt"))))
        .replace(QLatin1String("<out>"), CommandText::quote(folder.filePath(QStringLiteral("out.mkv"))));
    QCOMPARE(SyncEstimation::subtitleFilesRead(call), tracks);
}

// The delay as set against where the source has the stream is what a job
// asks; its muxing record carries it, and a record from a list that says
// something else asks for nothing.
void TestSyncEstimation::delaysTheJobAsked_data()
{
    QTest::addColumn<QString>("asSet");
    QTest::addColumn<QString>("sourceDelay");
    QTest::addColumn<int>("asked");
    QTest::newRow("the user's +300 on a source in sync") << "300" << "0" << 300;
    QTest::newRow("the source's own delay, untouched") << "120" << "120" << 0;
    QTest::newRow("the source's delay ignored") << "0" << "120" << -120;
    QTest::newRow("an older entry, source delay unknown") << "300" << "" << 0;
    QTest::newRow("no number") << "x" << "0" << 0;
}

void TestSyncEstimation::delaysTheJobAsked()
{
    QFETCH(QString, asSet);
    QFETCH(QString, sourceDelay);
    QFETCH(int, asked);
    QCOMPARE(ResultCheck::askedDelay(asSet, sourceDelay), asked);
    ResultCheck::Expectations expected;
    expected.askedDelays = {0, asked};
    expected.video = 1;
    expected.audio = 2;
    const QString options = ResultCheck::expectationsText(expected);
    QCOMPARE(options.contains(QLatin1String("askedAudioDelays")), asked != 0);
    const ResultCheck::Expectations read = ResultCheck::expectationsFrom(options);
    QCOMPARE(read.askedDelays, asked == 0 ? QVector<int>() : QVector<int>({0, asked}));
    QCOMPARE(read.video, 1);
    QCOMPARE(read.audio, 2);
    QCOMPARE(read.subtitle, -1);
    // What does not read as the program writes it asks for nothing.
    QCOMPARE(ResultCheck::expectationsFrom(QStringLiteral("askedAudioDelays=300,$(rm)")).askedDelays, QVector<int>());
    QCOMPARE(ResultCheck::expectationsFrom(QStringLiteral("askedAudioDelays=9999999")).askedDelays, QVector<int>());
    QCOMPARE(ResultCheck::expectationsFrom(QStringLiteral("44100")).audio, -1);
}

void TestSyncEstimation::errorsThatDisagree_data()
{
    QTest::addColumn<QVector<double>>("errors"); // of the stretches in file order, seconds
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("contradicting");
    using V = SyncEstimation::TrackVerdict;
    QTest::newRow("a gap: one step") << QVector<double>{0, 0, 0, -1.0, -1.0} << int(V::Moving) << false;
    QTest::newRow("a drift: growing one way") << QVector<double>{0, 0.05, 0.1, 0.15, 0.2} << int(V::Moving) << false;
    // Packets of a repeated payload placed seconds away in the middle.
    QTest::newRow("away and back") << QVector<double>{0, 0, -6.8, 0, 0} << int(V::NotMeasured) << true;
    QTest::newRow("back and forth") << QVector<double>{0, 0.3, -0.3, 0.3} << int(V::NotMeasured) << true;
    // Within a frame either way is the measurement's own noise.
    QTest::newRow("noise within a frame") << QVector<double>{0, 0.03, -0.005, 0.02} << int(V::InSync) << false;
}

// A verdict of wrong needs errors that agree with a drift or a gap: ones
// that move away and back contradict each other, and nothing is proven.
void TestSyncEstimation::errorsThatDisagree()
{
    QFETCH(QVector<double>, errors);
    QFETCH(int, kind);
    QFETCH(bool, contradicting);
    QVector<SyncEstimation::WindowOffsets> stretches;
    for (int at = 0; at < errors.size(); ++at) {
        SyncEstimation::WindowOffsets stretch;
        stretch.window = at / 2;
        stretch.measured = true;
        stretch.audio = errors.at(at) + 0.1; // the picture moved as well: only the difference counts
        stretch.picture = 0.1;
        stretches << stretch;
    }
    const SyncEstimation::TrackVerdict verdict =
        SyncEstimation::judgeTrack(stretches, SyncEstimation::tolerance(25), SyncEstimation::limit(25));
    QCOMPARE(int(verdict.kind), kind);
    QCOMPARE(verdict.contradicting, contradicting);
}

void TestSyncEstimation::theStreamsTheJobCarries_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("a plain name") << "/home/u/film.mkv" << "/home/u/film.mkv";
    // A name is outside input: what separates the record's parts stays in it.
    QTest::newRow("a name holding the record's separators") << "/home/u/a;b,c=d%e f.mkv" << "/home/u/a;b,c=d%e f.mkv";
    QTest::newRow("a unicode name") << QString::fromUtf8("/home/u/Ölfilm ü.mkv") << QString::fromUtf8("/home/u/Ölfilm ü.mkv");
    QTest::newRow("no whole path names no input") << "film.mkv" << "";
}

// Which source stream each track is to carry, and the analysed input, go
// with the record of the step that writes the result and read back as
// written; what a record from a list says otherwise tells nothing.
void TestSyncEstimation::theStreamsTheJobCarries()
{
    QFETCH(QString, source);
    QFETCH(QString, readBack);
    ResultCheck::Expectations expected;
    expected.audio = 3;
    expected.audioSources = {1, 0, -1};
    expected.source = source;
    const ResultCheck::Expectations read = ResultCheck::expectationsFrom(ResultCheck::expectationsText(expected));
    QCOMPARE(read.audio, 3);
    QCOMPARE(read.audioSources, QVector<int>({1, 0, -1}));
    QCOMPARE(read.source, readBack);
    QCOMPARE(ResultCheck::expectationsFrom(QStringLiteral("audioSources=1,x")).audioSources, QVector<int>());
    QCOMPARE(ResultCheck::expectationsFrom(QStringLiteral("audioSources=1,200")).audioSources, QVector<int>());
}

void TestSyncEstimation::soundAsPromised_data()
{
    // Per track, channels and rate as "2:48000"; the promise's 0 keeps the
    // source's, -1 tells nothing.
    QTest::addColumn<QString>("promised");
    QTest::addColumn<QString>("source"); // the source's sounds, in order
    QTest::addColumn<QString>("found");  // the result's
    QTest::addColumn<QString>("error");  // empty: right
    QTest::addColumn<QString>("note"); // what was promised and not read, said beside
    QTest::newRow("as made") << "2:48000" << "6:44100" << "2:48000" << "" << "";
    QTest::newRow("mono of stereo") << "2:48000" << "2:48000" << "1:48000"
                                    << "audio 1 has 1 channel (mono) where the job was to make 2 channels" << "";
    QTest::newRow("half the rate") << "2:48000" << "2:48000" << "2:24000"
                                   << "audio 1 is sampled at 24000 Hz where the job was to make 48000 Hz" << "";
    QTest::newRow("a downmix and a resample asked") << "1:24000" << "6:48000" << "1:24000" << "" << "";
    QTest::newRow("kept as the source's") << "0:0,0:0" << "6:48000,2:44100" << "6:48000,2:44100" << "" << "";
    QTest::newRow("a copy that lost channels") << "0:0" << "6:48000" << "1:48000"
                                               << "audio 1 has 1 channel (mono) where the source's audio 1 it carries has "
                                                  "6 channels (5.1)" << "";
    QTest::newRow("nothing promised") << "-1:-1" << "2:48000" << "1:8000" << "" << "";
    QTest::newRow("an older record") << "" << "2:48000" << "1:8000" << "" << "";
    QTest::newRow("the source's not read") << "0:0" << "" << "1:8000" << "" << "";
    QTest::newRow("the result's not read") << "2:48000" << "2:48000" << "-1:0" << ""
                                           << "audio 1's number of channels and sample rate were not checked: the "
                                              "result's reading gives none";
    QTest::newRow("one rate not read, the rest compared")
        << "2:48000,0:0" << "2:48000,6:44100" << "1:48000,6:0"
        << "audio 1 has 1 channel (mono) where the job was to make 2 channels"
        << "audio 2's sample rate was not checked: the result's reading gives none";
    QTest::newRow("a kept rate of a source not read") << "0:0" << "" << "2:0" << "" << "";
}

// Each sound of the result has the channels and the rate the job makes of
// it, or keeps of the source stream it carries: any other is named, and the
// result is wrong; what the job does not promise, or can't be read, is no
// difference. The promise goes with the record and reads back as written.
void TestSyncEstimation::soundAsPromised()
{
    QFETCH(QString, promised);
    QFETCH(QString, source);
    QFETCH(QString, found);
    QFETCH(QString, error);
    QFETCH(QString, note);
    const auto fill = [](const QString &text, QVector<int> *channels, QVector<int> *rates, QStringList *layouts) {
        for (const QString &track : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            *channels << track.section(QLatin1Char(':'), 0, 0).toInt();
            *rates << track.section(QLatin1Char(':'), 1).toInt();
            if (layouts)
                *layouts << (channels->last() == 1 ? QStringLiteral("mono") : channels->last() == 6 ? QStringLiteral("5.1") : QString());
        }
    };
    ResultCheck::Expectations made;
    fill(promised, &made.audioChannels, &made.audioRates, nullptr);
    made.audio = made.audioChannels.size();
    for (int i = 0; i < made.audio; ++i)
        made.audioSources << i;
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(ResultCheck::expectationsText(made));
    QCOMPARE(expected.audioChannels, made.audioChannels);
    QCOMPARE(expected.audioRates, made.audioRates);
    ResultSyncCheck::Report report;
    report.source.read = !source.isEmpty();
    fill(source, &report.source.audioChannels, &report.source.audioRates, &report.source.audioLayouts);
    report.source.audio = report.source.audioChannels.size();
    report.result.read = true;
    fill(found, &report.result.audioChannels, &report.result.audioRates, &report.result.audioLayouts);
    report.result.audio = report.result.audioChannels.size();
    report.applicable = false; // no sync to measure: the sound's form alone decides
    QCOMPARE(ResultCheck::soundFormatErrors(report, expected).join(QStringLiteral("; ")), error);
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, expected);
    QCOMPARE(verdict.kind, error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
    QCOMPARE(verdict.unchecked.join(QStringLiteral("; ")), note);
    // A number out of range, or a word, tells nothing.
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("audioChannels=2,99")).audioChannels.isEmpty());
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("audioRates=48000,x")).audioRates.isEmpty());
}

void TestSyncEstimation::pictureAsPromised_data()
{
    // The promise as the record holds it; each file's picture as
    // "width x height, display aspect, average/base rate, scan, colour"
    // ("" for a file not read; "-" for what ffprobe does not tell).
    QTest::addColumn<QString>("promised");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("error"); // empty: right
    QTest::addColumn<QString>("note"); // what was promised and not read, said beside
    const QString resized = QStringLiteral("pictureSize=1280x720;pictureAspect=1.777777778;pictureRate=25;"
                                           "pictureScan=progressive;pictureColour=tv,bt709,bt709,bt709");
    const QString kept = QStringLiteral("pictureSize=source;pictureAspect=source;pictureRate=source;"
                                        "pictureScan=source;pictureColour=source,source,source,source");
    const QString anamorphic = QStringLiteral("720x576 1.7778 25/25 tt tv,bt470bg,gamma28,bt470bg");
    const QString made = QStringLiteral("1280x720 1.7778 25/25 progressive tv,bt709,bt709,bt709");
    QTest::newRow("a resize as asked") << resized << anamorphic << made << "" << "";
    QTest::newRow("scaled to another size") << resized << anamorphic
                                            << "640x360 1.7778 25/25 progressive tv,bt709,bt709,bt709"
                                            << "the video is 640x360 where the job was to make 1280x720" << "";
    QTest::newRow("another display aspect") << resized << anamorphic
                                            << "1280x720 1.3333 25/25 progressive tv,bt709,bt709,bt709"
                                            << "the video is shown at 1.333:1 where the job was to make 1.778:1" << "";
    QTest::newRow("an aspect a container rounds") << resized << anamorphic
                                                  << "1280x720 1.7820 25/25 progressive tv,bt709,bt709,bt709" << "" << "";
    QTest::newRow("another rate") << resized << anamorphic << "1280x720 1.7778 50/50 progressive -,-,-,-"
                                  << "the video plays at 50 frames a second where the job was to make 25"
                                  << "the video's colour range, colour matrix, colour transfer and colour primaries "
                                     "were not checked: the result's reading gives none";
    QTest::newRow("a rate that varies is not compared")
        << resized << anamorphic << "1280x720 1.7778 24.1/50 progressive -,-,-,-" << ""
        << "the video's colour range, colour matrix, colour transfer and colour primaries were not checked: the "
           "result's reading gives none";
    QTest::newRow("NTSC's rate as a ratio") << "pictureRate=29.97" << "" << "640x480 1.3333 29.97003/29.97003 - -,-,-,-"
                                            << "" << "";
    QTest::newRow("deinterlaced, but left interlaced") << resized << anamorphic
                                                       << "1280x720 1.7778 25/25 tt tv,bt709,bt709,bt709"
                                                       << "the video is interlaced, top field first where the job "
                                                          "was to make progressive" << "";
    QTest::newRow("other colour primaries") << resized << anamorphic
                                            << "1280x720 1.7778 25/25 progressive tv,bt709,bt709,bt470bg"
                                            << "the video's colour primaries reads bt470bg where the job was to make "
                                               "bt709" << "";
    QTest::newRow("colour another tool spells otherwise")
        << "pictureColour=limited,,bt470m," << "" << "720x576 1.25 25/25 - tv,bt709,gamma22,bt709" << "" << "";
    QTest::newRow("one colour value not read") << "pictureColour=limited,,bt470m," << ""
                                               << "720x576 1.25 25/25 - tv,bt709,-,bt709" << ""
                                               << "the video's colour transfer was not checked: the result's reading "
                                                  "gives none";
    QTest::newRow("colour the result does not tell") << resized << anamorphic
                                                     << "1280x720 1.7778 25/25 progressive -,-,-,-" << ""
                                                     << "the video's colour range, colour matrix, colour transfer "
                                                        "and colour primaries were not checked: the result's "
                                                        "reading gives none";
    QTest::newRow("an anamorphic source kept") << kept << anamorphic
                                               << "720x576 1.7770 25/25 tt tv,bt470bg,gamma28,bt470bg" << "" << "";
    QTest::newRow("an interlaced source kept, made progressive")
        << kept << anamorphic << "720x576 1.7778 25/25 progressive tv,bt470bg,gamma28,bt470bg"
        << "the video is progressive where the source's is interlaced, top field first" << "";
    QTest::newRow("the field order swapped") << "pictureScan=tt" << anamorphic << "720x576 1.7778 25/25 bb -,-,-,-"
                                             << "the video is interlaced, bottom field first where the job was to "
                                                "make interlaced, top field first" << "";
    QTest::newRow("an order told as coded is not compared")
        << "pictureScan=tt" << anamorphic << "720x576 1.7778 25/25 tb -,-,-,-" << "" << "";
    QTest::newRow("the field order not read") << "pictureScan=tt" << anamorphic << "720x576 1.7778 25/25 - -,-,-,-"
                                              << "" << "the video's field order was not checked: the result's "
                                                       "reading gives none";
    QTest::newRow("nothing of the picture read, its size wrong")
        << resized << anamorphic << "640x360 0 0/0 - -,-,-,-" << "the video is 640x360 where the job was to make 1280x720"
        << "the video's display aspect, frame rate, scan, colour range, colour matrix, colour transfer and colour "
           "primaries were not checked: the result's reading gives none";
    QTest::newRow("a kept field order of a source not read") << "pictureScan=source" << ""
                                                             << "720x576 1.7778 25/25 - -,-,-,-" << "" << "";
    QTest::newRow("a copy with every difference")
        << kept << anamorphic << "704x576 1.3333 50/50 progressive pc,bt709,bt709,bt709"
        << "the video is 704x576 where the source's is 720x576; the video is shown at 1.333:1 where the source's is "
           "1.778:1; the video plays at 50 frames a second where the source's is 25; the video is progressive where "
           "the source's is interlaced, top field first; the video's colour range reads pc where the source's is tv; "
           "the video's colour matrix reads bt709 where the source's is bt470bg; the video's colour transfer reads "
           "bt709 where the source's is bt470bg; the video's colour primaries reads bt709 where the source's is "
           "bt470bg" << "";
    QTest::newRow("a variable source's rate is not compared")
        << "pictureRate=source" << "720x576 1.7778 23.4/25 tt -,-,-,-" << "720x576 1.7778 25/25 tt -,-,-,-" << "" << "";
    QTest::newRow("the source not read") << kept << "" << "704x576 1.3333 50/50 progressive pc,bt709,bt709,bt709"
                                         << "" << "";
    QTest::newRow("the result not read") << resized << anamorphic << "" << "" << "";
    QTest::newRow("nothing promised") << "" << anamorphic << "640x360 1.3333 50/50 tt pc,-,-,-" << "" << "";
}

namespace {

ResultSyncCheck::Streams pictureStreams(const QString &text)
{
    ResultSyncCheck::Streams streams;
    const QStringList fields = text.split(QLatin1Char(' '));
    if (fields.size() != 5)
        return streams;
    streams.read = true;
    streams.video = 1;
    streams.videoWidth = fields.at(0).section(QLatin1Char('x'), 0, 0).toInt();
    streams.videoHeight = fields.at(0).section(QLatin1Char('x'), 1).toInt();
    streams.videoAspect = fields.at(1).toDouble();
    streams.videoRate = fields.at(2).section(QLatin1Char('/'), 0, 0).toDouble();
    streams.videoBaseRate = fields.at(2).section(QLatin1Char('/'), 1).toDouble();
    streams.videoScan = fields.at(3) == QLatin1String("-") ? QString() : fields.at(3);
    for (const QString &value : fields.at(4).split(QLatin1Char(',')))
        streams.videoColour << (value == QLatin1String("-") ? QString() : value);
    return streams;
}

} // namespace

// The result's picture has the size, aspect, rate, scan and colour the job
// makes of it, or keeps of its source's: any other is named, and the
// result is wrong; what containers round, a rate that varies, what the job
// does not promise or what can't be read is no difference. The promise
// reads back from the record as written.
void TestSyncEstimation::pictureAsPromised()
{
    QFETCH(QString, promised);
    QFETCH(QString, source);
    QFETCH(QString, found);
    QFETCH(QString, error);
    QFETCH(QString, note);
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(promised);
    QCOMPARE(ResultCheck::expectationsText(expected), promised);
    ResultSyncCheck::Report report;
    report.source = pictureStreams(source);
    report.result = pictureStreams(found);
    report.applicable = false; // no sync to measure: the picture's form alone decides
    QCOMPARE(ResultCheck::pictureErrors(report, expected).join(QStringLiteral("; ")), error);
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, expected);
    QCOMPARE(verdict.kind, error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
    QCOMPARE(verdict.unchecked.join(QStringLiteral("; ")), note);
}

void TestSyncEstimation::pictureRecordsReadStrictly_data()
{
    // What a record says, read back as "size aspect rate scan colour" (-1
    // or "-" where nothing is promised).
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("read");
    QTest::newRow("as written") << "pictureSize=720x576;pictureAspect=1.25;pictureRate=50;pictureScan=bb;"
                                   "pictureColour=,bt470bg,,"
                                << "720x576 1.25 50 bb ,bt470bg,,";
    QTest::newRow("kept") << "pictureSize=source;pictureAspect=source;pictureRate=source;pictureScan=source"
                          << "0x0 0 0 source -";
    QTest::newRow("a size without its height") << "pictureSize=1280x" << "-1x-1 -1 -1 - -";
    QTest::newRow("a size of nothing") << "pictureSize=0x720" << "-1x-1 -1 -1 - -";
    QTest::newRow("a size beyond any picture") << "pictureSize=99999x720" << "-1x-1 -1 -1 - -";
    QTest::newRow("a size in words") << "pictureSize=wide" << "-1x-1 -1 -1 - -";
    QTest::newRow("an aspect that is no number") << "pictureAspect=nan" << "-1x-1 -1 -1 - -";
    QTest::newRow("an aspect beyond any picture") << "pictureAspect=1e9" << "-1x-1 -1 -1 - -";
    QTest::newRow("an aspect as a ratio") << "pictureAspect=16:9" << "-1x-1 -1 -1 - -";
    QTest::newRow("a rate below nothing") << "pictureRate=-25" << "-1x-1 -1 -1 - -";
    QTest::newRow("an endless rate") << "pictureRate=inf" << "-1x-1 -1 -1 - -";
    QTest::newRow("a scan of another kind") << "pictureScan=sideways" << "-1x-1 -1 -1 - -";
    QTest::newRow("three colour values") << "pictureColour=tv,bt709,bt709" << "-1x-1 -1 -1 - -";
    QTest::newRow("a colour value in capitals") << "pictureColour=tv,BT709,bt709,bt709" << "-1x-1 -1 -1 - -";
    QTest::newRow("a colour value with a blank") << "pictureColour=tv,bt 709,bt709,bt709" << "-1x-1 -1 -1 - -";
    QTest::newRow("one bad value leaves the others") << "pictureSize=640x360;pictureRate=x;pictureScan=tt"
                                                     << "640x360 -1 -1 tt -";
}

// A record from a list is outside input: a picture's value it does not
// hold in the form the job writes is not known, and the rest still is.
void TestSyncEstimation::pictureRecordsReadStrictly()
{
    QFETCH(QString, record);
    QFETCH(QString, read);
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(record);
    const QString scan = expected.pictureScan.isEmpty() ? QStringLiteral("-") : expected.pictureScan;
    const QString colour = expected.pictureColour.isEmpty() ? QStringLiteral("-") : expected.pictureColour.join(QLatin1Char(','));
    QCOMPARE(QStringLiteral("%1x%2 %3 %4 %5 %6")
                 .arg(expected.pictureWidth)
                 .arg(expected.pictureHeight)
                 .arg(expected.pictureAspect)
                 .arg(expected.pictureRate)
                 .arg(scan, colour),
             read);
}

void TestSyncEstimation::codecsAsPromised_data()
{
    // The promise as the record holds it (each track carrying the source's
    // sound of its number); each file as "picture codecs (several: so many
    // pictures) sound codecs container" ("" for a file not read, "-" for
    // none).
    QTest::addColumn<QString>("promised");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("error"); // empty: right
    QTest::addColumn<QString>("note"); // what was promised and not read, said beside
    const QString made = QStringLiteral("pictureCodec=h264;audioCodecs=aac,ac3");
    const QString source = QStringLiteral("mpeg2video ac3,dts mpeg");
    QTest::newRow("as made") << made << source << "h264 aac,ac3 matroska" << "" << "";
    QTest::newRow("a sound coded as another") << made << source << "h264 aac,mp3 matroska"
                                              << "audio 2 is MP3, where the job makes AC-3" << "";
    QTest::newRow("a picture coded as another") << made << source << "mpeg4 aac,ac3 matroska"
                                                << "the video is MPEG-4, where the job makes H.264" << "";
    QTest::newRow("every stream coded as another") << made << source << "hevc opus,aac matroska"
                                                   << "the video is HEVC, where the job makes H.264; audio 1 is "
                                                      "Opus, where the job makes AAC; audio 2 is AAC, where the job "
                                                      "makes AC-3" << "";
    QTest::newRow("kept as the source's") << "pictureCodec=source;audioCodecs=source,source" << source
                                          << "mpeg2video ac3,dts matroska" << "" << "";
    QTest::newRow("a kept picture coded anew") << "pictureCodec=source" << source << "h264 ac3,dts matroska"
                                               << "the video is H.264, where the job keeps the source's MPEG-2" << "";
    QTest::newRow("a kept sound coded anew") << "audioCodecs=,source" << source << "h264 aac,ac3 matroska"
                                             << "audio 2 is AC-3, where the job keeps the codec of the source's "
                                                "audio 2, DTS" << "";
    QTest::newRow("a source of two pictures: which one is kept is not told")
        << "pictureCodec=source" << "mpeg2video,h264 ac3 mpeg" << "h264 ac3 matroska" << "" << "";
    QTest::newRow("PCM in the byte order the container stores") << "audioCodecs=pcm" << source
                                                                << "h264 pcm_s16be mov,mp4,m4a,3gp,3g2,mj2" << "" << "";
    QTest::newRow("PCM kept in another byte order") << "audioCodecs=source" << "h264 pcm_s24be mov,mp4"
                                                    << "h264 pcm_s24le matroska" << "" << "";
    QTest::newRow("PCM promised, coded") << "audioCodecs=pcm" << source << "h264 flac matroska"
                                         << "audio 1 is FLAC, where the job makes PCM" << "";
    QTest::newRow("MPEG audio the mov family stores as one") << "audioCodecs=mp3" << source
                                                             << "h264 mp2 mov,mp4,m4a,3gp,3g2,mj2" << "" << "";
    QTest::newRow("another layer in Matroska") << "audioCodecs=mp3" << source << "h264 mp2 matroska"
                                               << "audio 1 is MP2, where the job makes MP3" << "";
    QTest::newRow("a track the job does not tell") << "audioCodecs=,ac3" << source << "h264 mp3,ac3 matroska" << "" << "";
    QTest::newRow("tracks beyond the promise") << "audioCodecs=aac" << source << "h264 aac,mp3 matroska" << "" << "";
    QTest::newRow("a result's codec not read") << made << source << "- aac,- matroska" << ""
                                               << "the video's codec was not checked: the result's reading gives "
                                                  "none; audio 2's codec was not checked: the result's reading gives "
                                                  "none";
    QTest::newRow("a codec not read, another wrong") << made << source << "h264 mp3,- matroska"
                                                     << "audio 1 is MP3, where the job makes AAC"
                                                     << "audio 2's codec was not checked: the result's reading gives "
                                                        "none";
    QTest::newRow("a kept codec of a source not read") << "audioCodecs=source" << "" << "h264 - matroska" << ""
                                                       << "";
    QTest::newRow("the source not read") << "pictureCodec=source;audioCodecs=source" << "" << "h264 aac matroska"
                                         << "" << "";
    QTest::newRow("the result not read") << made << source << "" << "" << "";
    QTest::newRow("nothing promised") << "" << source << "hevc mp3,mp3 matroska" << "" << "";
}

namespace {

ResultSyncCheck::Streams codecStreams(const QString &text)
{
    ResultSyncCheck::Streams streams;
    const QStringList fields = text.split(QLatin1Char(' '));
    if (fields.size() != 3)
        return streams;
    streams.read = true;
    const QStringList pictures = fields.at(0).split(QLatin1Char(','));
    streams.video = pictures.size();
    streams.videoCodec = pictures.first() == QLatin1String("-") ? QString() : pictures.first();
    for (const QString &codec : fields.at(1).split(QLatin1Char(',')))
        streams.audioCodecs << (codec == QLatin1String("-") ? QString() : codec);
    streams.audio = streams.audioCodecs.size();
    streams.formats = fields.at(2).split(QLatin1Char(','));
    return streams;
}

} // namespace

// Each stream of the result is of the codec its job makes of it, or keeps
// of the source stream it carries: any other is named, and the result is
// wrong; forms of one codec its container chooses, what the job does not
// promise or what can't be read is no difference. The promise reads back
// from the record as written.
void TestSyncEstimation::codecsAsPromised()
{
    QFETCH(QString, promised);
    QFETCH(QString, source);
    QFETCH(QString, found);
    QFETCH(QString, error);
    QFETCH(QString, note);
    ResultCheck::Expectations expected = ResultCheck::expectationsFrom(promised);
    QCOMPARE(ResultCheck::expectationsText(expected), promised);
    expected.video = 1;
    expected.audioSources = {0, 1};
    ResultSyncCheck::Report report;
    report.source = codecStreams(source);
    report.result = codecStreams(found);
    report.applicable = false; // no sync to measure: the codecs alone decide
    QCOMPARE(ResultCheck::madeCodecErrors(report, expected).join(QStringLiteral("; ")), error);
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, expected);
    QCOMPARE(verdict.kind, error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
    if (!error.isEmpty())
        QCOMPARE(verdict.text, error);
    QCOMPARE(verdict.unchecked.join(QStringLiteral("; ")), note);
}

void TestSyncEstimation::codecRecordsReadStrictly_data()
{
    // What a record says, read back as "picture|sounds" ("-" where nothing
    // is promised).
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("read");
    QTest::newRow("as written") << "pictureCodec=vp9;audioCodecs=opus,,pcm,source" << "vp9|opus,,pcm,source";
    QTest::newRow("kept") << "pictureCodec=source;audioCodecs=source" << "source|source";
    QTest::newRow("a name in capitals") << "pictureCodec=H264;audioCodecs=AAC" << "-|-";
    QTest::newRow("a name with a blank") << "pictureCodec=h 264;audioCodecs=aac,a c3" << "-|-";
    QTest::newRow("a name with a path's signs") << "pictureCodec=../h264;audioCodecs=aac,/bin/sh" << "-|-";
    QTest::newRow("a name beyond any codec's") << "pictureCodec=" + QString(40, QLatin1Char('h')) << "-|-";
    QTest::newRow("a name of nothing") << "pictureCodec=" << "-|-";
    QTest::newRow("more tracks than any file") << "audioCodecs=" + QStringLiteral("aac,").repeated(101).chopped(1)
                                               << "-|-";
    QTest::newRow("one bad value leaves the others") << "pictureCodec=hevc;audioCodecs=aac,MP3" << "hevc|-";
}

// A record from a list is outside input: a codec it does not name in the
// form the job writes is not known, and the rest still is.
void TestSyncEstimation::codecRecordsReadStrictly()
{
    QFETCH(QString, record);
    QFETCH(QString, read);
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(record);
    const QString picture = expected.pictureCodec.isEmpty() ? QStringLiteral("-") : expected.pictureCodec;
    const QString sounds = expected.audioCodecs.isEmpty() ? QStringLiteral("-") : expected.audioCodecs.join(',');
    QCOMPARE(picture + QLatin1Char('|') + sounds, read);
}

void TestSyncEstimation::chaptersAsPromised_data()
{
    // "ms:name,..." (names percent-encoded) as the promise and the result
    // hold them; "-": none
    // promised, or none read.
    QTest::addColumn<QString>("promised");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("ordered");     // promised as an ordered edition
    QTest::addColumn<int>("foundOrdered"); // the result's header: 1 ordered, 0 plain, -1 not read
    QTest::addColumn<QString>("error");    // empty: right
    QTest::addColumn<QString>("note"); // what was promised and not read, said beside
    const QString three = QStringLiteral("0:Opening,2000:Middle,4000:Closing");
    QTest::newRow("as written") << three << three << false << -1 << "" << "";
    QTest::newRow("within a frame") << three << "0:Opening,2030:Middle,3980:Closing" << false << -1 << "" << "";
    QTest::newRow("dropped") << three << "" << false << -1
                             << "it has no chapters where the job wrote 3 (\"Opening\", \"Middle\", \"Closing\")" << "";
    QTest::newRow("one lost") << three << "0:Opening,2000:Middle" << false << -1
                              << "it has 2 chapters where the job wrote 3 (\"Opening\", \"Middle\", \"Closing\")" << "";
    QTest::newRow("moved") << three << "0:Opening,2500:Middle,4000:Closing" << false << -1
                           << "chapter 2 starts at 2.500 s where the job wrote 2.000 s" << "";
    QTest::newRow("renamed") << three << "0:Opening,2000:Closing,4000:Middle" << false << -1
                             << "chapter 2 is named \"Closing\" where the job named it \"Middle\"; chapter 3 is named "
                                "\"Middle\" where the job named it \"Closing\"" << "";
    QTest::newRow("unnamed, times alone") << "0:,2000:" << "0:Chapter 1,2000:Chapter 2" << false << -1 << "" << "";
    // A name holds anything; the record's separators too.
    QTest::newRow("a name with separators") << "0:a%2Cb%3Bc%3Ad" << "0:a%2Cb%3Bc%3Ad" << false << -1 << "" << "";
    // A job that writes none promises nothing: the muxer may keep the input's.
    QTest::newRow("none promised") << "-" << three << false << -1 << "" << "";
    QTest::newRow("the result's not read") << three << "-" << false << -1 << ""
                                           << "its chapters were not checked: the result's reading does not list "
                                              "them";
    // An mkv of a source with an ordered edition keeps it; made plain, a
    // player plays the parts it left out.
    const QString parts = QStringLiteral("0:Part A,8000:Part B");
    QTest::newRow("ordered, kept") << parts << parts << true << 1 << "" << "";
    QTest::newRow("ordered, made plain")
        << parts << parts << true << 0
        << "its chapters are a plain edition where the job kept the source's ordered edition" << "";
    QTest::newRow("ordered, the header not read")
        << parts << parts << true << -1 << ""
        << "its chapters' edition (ordered or plain) was not checked: the result's reading gives none";
    QTest::newRow("ordered, dropped")
        << parts << "" << true << -1 << "it has no chapters where the job wrote 2 (\"Part A\", \"Part B\")" << "";
    QTest::newRow("plain, made ordered")
        << parts << parts << false << 1
        << "its chapters are an ordered edition (a player plays only the parts they name) where the job wrote "
           "plain ones" << "";
    QTest::newRow("plain, kept plain") << parts << parts << false << 0 << "" << "";
}

// The result's chapters are those the job writes: their count, each start
// within a frame and each name; every difference is named and the result is
// wrong. The promise goes with the record and reads back as written.
void TestSyncEstimation::chaptersAsPromised()
{
    QFETCH(QString, promised);
    QFETCH(QString, found);
    QFETCH(bool, ordered);
    QFETCH(int, foundOrdered);
    QFETCH(QString, error);
    QFETCH(QString, note);
    ResultCheck::Expectations made;
    if (promised != QLatin1String("-")) {
        made.chaptersPromised = true;
        made.chaptersOrdered = ordered;
        for (const QString &item : promised.split(QLatin1Char(','), Qt::SkipEmptyParts))
            made.chapters << ResultCheck::Expectations::Chapter{
                item.section(QLatin1Char(':'), 0, 0).toLongLong(),
                QUrl::fromPercentEncoding(item.section(QLatin1Char(':'), 1).toLatin1())};
    }
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(ResultCheck::expectationsText(made));
    QCOMPARE(expected.chaptersPromised, made.chaptersPromised);
    QCOMPARE(expected.chaptersOrdered, made.chaptersOrdered);
    QCOMPARE(expected.chapters.size(), made.chapters.size());
    for (int i = 0; i < made.chapters.size(); ++i) {
        QCOMPARE(expected.chapters.at(i).startMs, made.chapters.at(i).startMs);
        QCOMPARE(expected.chapters.at(i).name, made.chapters.at(i).name);
    }
    ResultSyncCheck::Report report;
    report.result.read = true;
    report.result.chaptersRead = found != QLatin1String("-");
    if (report.result.chaptersRead) {
        for (const QString &item : found.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            report.result.chapterStarts << item.section(QLatin1Char(':'), 0, 0).toDouble() / 1000;
            report.result.chapterNames << QUrl::fromPercentEncoding(item.section(QLatin1Char(':'), 1).toLatin1());
        }
    }
    report.result.chaptersOrdered = foundOrdered;
    report.applicable = false; // no sync to measure: the chapters alone decide
    QCOMPARE(ResultCheck::chapterErrors(report, expected).join(QStringLiteral("; ")), error);
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, expected);
    QCOMPARE(verdict.kind, error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
    QCOMPARE(verdict.unchecked.join(QStringLiteral("; ")), note);
    // A start that is no number promises nothing.
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("chapters=0:a,x:b")).chaptersPromised);
    // An edition without its chapters, or a flag that is no 1, promises none.
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("chaptersOrdered=1")).chaptersOrdered);
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("chapters=0:a,x:b;chaptersOrdered=1")).chaptersOrdered);
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("chapters=0:a;chaptersOrdered=yes")).chaptersOrdered);
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("chaptersOrdered=1;chapters=0:a")).chaptersOrdered);
}

void TestSyncEstimation::attachmentsAsPromised_data()
{
    QTest::addColumn<QString>("call");     // the final mux's
    QTest::addColumn<QString>("promised"); // names joined by "|"; "-": none promised
    QTest::addColumn<QString>("found");    // the result's, likewise
    QTest::addColumn<QString>("error");    // empty: right
    const QString mux = QStringLiteral("/usr/bin/mkvmerge -o \"/o/out.mkv\" --no-audio --no-subtitles \"/t/v.264\"");
    const QString fonts = mux + QStringLiteral(" --attachment-mime-type \"application/x-truetype-font\" --attach-file "
                                               "\"/t/j_attachments/Sans, Bold.ttf\" --attachment-mime-type "
                                               "application/vnd.ms-opentype --attach-file /t/j_attachments/b.otf");
    QTest::newRow("fonts, kept") << fonts << "Sans, Bold.ttf|b.otf" << "Sans, Bold.ttf|b.otf" << "";
    QTest::newRow("a font dropped") << fonts << "Sans, Bold.ttf|b.otf" << "b.otf"
                                    << "it lacks 1 attachment(s) the job attached (\"Sans, Bold.ttf\")";
    QTest::newRow("all dropped") << fonts << "Sans, Bold.ttf|b.otf" << ""
                                 << "it lacks 2 attachment(s) the job attached (\"Sans, Bold.ttf\", \"b.otf\")";
    // A file the mux is given whole may carry attachments of its own.
    QTest::newRow("more than attached") << fonts << "Sans, Bold.ttf|b.otf" << "a.ttf|Sans, Bold.ttf|b.otf" << "";
    // The cover gets the name the call gives it.
    QTest::newRow("a cover by its name")
        << mux + QStringLiteral(" --attachment-mime-type image/jpeg --attachment-name Cover --attach-file /t/c.jpg")
        << "Cover" << "Cover" << "";
    QTest::newRow("a cover dropped")
        << mux + QStringLiteral(" --attachment-mime-type image/jpeg --attachment-name Cover --attach-file /t/c.jpg")
        << "Cover" << "" << "it lacks 1 attachment(s) the job attached (\"Cover\")";
    // None attached: none promised, a source's own not held against it.
    QTest::newRow("none attached") << mux << "" << "a.ttf" << "";
    // mkvmerge's alone is read; a WebM carries none, a call not read whole
    // tells nothing.
    QTest::newRow("ffmpeg into mp4") << QStringLiteral("ffmpeg -i /t/v.264 -c copy /o/out.mp4") << "-" << "" << "";
    QTest::newRow("a WebM") << QStringLiteral("mkvmerge --webm -o /o/out.webm --attach-file /t/a.ttf /t/v.ivf")
                            << "-" << "" << "";
    QTest::newRow("an option not known") << mux + QStringLiteral(" --attach-file /t/a.ttf --no-such-option /t/s.srt")
                                         << "-" << "" << "";
}

// The attachments the final mux writes are named in its promise, read from
// its call; each one the result lacks is named and the result is wrong.
// The promise goes with the record and reads back as written.
void TestSyncEstimation::attachmentsAsPromised()
{
    QFETCH(QString, call);
    QFETCH(QString, promised);
    QFETCH(QString, found);
    QFETCH(QString, error);
    ResultCheck::Expectations made;
    made.attachments = ResultCheck::attachmentsOfMuxingCall(call, &made.attachmentsPromised);
    QCOMPARE(made.attachmentsPromised, promised != QLatin1String("-"));
    if (made.attachmentsPromised)
        QCOMPARE(made.attachments.join(QLatin1Char('|')), promised);
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(ResultCheck::expectationsText(made));
    QCOMPARE(expected.attachmentsPromised, made.attachmentsPromised);
    QCOMPARE(expected.attachments, made.attachments);
    ResultSyncCheck::Report report;
    report.result.read = true;
    report.result.attachmentNames = found.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    report.applicable = false; // no sync to measure: the attachments alone decide
    QCOMPARE(ResultCheck::attachmentErrors(report, expected).join(QStringLiteral("; ")), error);
    QCOMPARE(ResultCheck::judge(report, expected).kind,
             error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
    // A result not read tells nothing.
    report.result.read = false;
    QVERIFY(ResultCheck::attachmentErrors(report, expected).isEmpty());
    // A name that is empty, or holds a NUL, promises nothing.
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("attachments=a.ttf,,b.otf")).attachmentsPromised);
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("attachments=a%00.ttf")).attachmentsPromised);
    QCOMPARE(ResultCheck::expectationsFrom(QStringLiteral("attachments=a%2Cb.ttf")).attachments,
             QStringList{QStringLiteral("a,b.ttf")});
}

void TestSyncEstimation::tagsAsPromised_data()
{
    QTest::addColumn<QString>("call");     // the final mux's; its tags file, where it names one, holds tagsXml
    QTest::addColumn<QString>("tagsXml");
    QTest::addColumn<QString>("promised"); // "name=value" joined by "|"; "-": none promised
    QTest::addColumn<QString>("found");    // the result's format tags, likewise
    QTest::addColumn<QString>("error");    // empty: right
    const QString mkv = QStringLiteral("mkvmerge -o /o/out.mkv --global-tags \"/t/j_a.tag.xml\" --no-audio /t/v.264");
    const QString xml = QStringLiteral("<Tags>\r\n<Tag>\r\n<Simple>\r\n<Name>Title</Name>\r\n<String>A &amp; B, "
                                       "C: D</String>\r\n</Simple>\r\n<Simple>\r\n<Name>Encoding Gui</Name>\r\n"
                                       "<String>Vidrax 1</String>\r\n</Simple>\r\n</Tag>\r\n</Tags>");
    QTest::newRow("mkv, as written") << mkv << xml << "Title=A & B, C: D|Encoding Gui=Vidrax 1"
                                     << "Encoding Gui=Vidrax 1|Title=A & B, C: D|ENCODER=Lavf" << "";
    QTest::newRow("mkv, names read without case") << mkv << xml << "Title=A & B, C: D|Encoding Gui=Vidrax 1"
                                                  << "TITLE=A & B, C: D|encoding gui=Vidrax 1" << "";
    QTest::newRow("mkv, the tags dropped")
        << mkv << xml << "Title=A & B, C: D|Encoding Gui=Vidrax 1" << "ENCODER=Lavf"
        << "it has no tag \"Title\" where the job wrote \"A & B, C: D\"; it has no tag \"Encoding Gui\" where "
           "the job wrote \"Vidrax 1\"";
    QTest::newRow("mkv, the title changed")
        << mkv << xml << "Title=A & B, C: D|Encoding Gui=Vidrax 1" << "Title=Other|Encoding Gui=Vidrax 1"
        << "its tag \"Title\" is \"Other\" where the job wrote \"A & B, C: D\"";
    QTest::newRow("mkv, a segment title") << QStringLiteral("mkvmerge -o /o/out.mkv --title \"My Film\" /t/v.264")
                                          << "" << "title=My Film" << "title=My Film" << "";
    // A reader shows one of a name written twice.
    QTest::newRow("mkv, a segment title beside the tags' title")
        << QStringLiteral("mkvmerge -o /o/out.mkv --title Segment --global-tags \"/t/j_a.tag.xml\" /t/v.264") << xml
        << "title=Segment|Title=A & B, C: D|Encoding Gui=Vidrax 1" << "Title=A & B, C: D|Encoding Gui=Vidrax 1" << "";
    // A Matroska file given with its own tags may write the same names.
    QTest::newRow("mkv, a Matroska file with its own tags") << mkv + QStringLiteral(" /t/a.mka") << xml << "-" << ""
                                                            << "";
    QTest::newRow("mkv, the job's own copy of a sound")
        << mkv + QStringLiteral(" /t/own.mka") << xml << "Title=A & B, C: D|Encoding Gui=Vidrax 1"
        << "Title=A & B, C: D|Encoding Gui=Vidrax 1" << "";
    // Its title beside the job's: which one a reader shows is not known.
    QTest::newRow("mkv, the job's own copy with a title")
        << mkv + QStringLiteral(" /t/own2.mka") << xml << "Encoding Gui=Vidrax 1" << "Encoding Gui=Vidrax 1" << "";
    QTest::newRow("mkv, a Matroska file without its tags")
        << mkv + QStringLiteral(" --no-global-tags /t/a.mka") << xml << "Title=A & B, C: D|Encoding Gui=Vidrax 1"
        << "Title=A & B, C: D|Encoding Gui=Vidrax 1" << "";
    // A tag aimed at a track, or without a value, is none of the file's.
    QTest::newRow("mkv, a tag with a target")
        << mkv
        << "<Tags><Tag><Targets><TrackUID>1</TrackUID></Targets><Simple><Name>BPS</Name><String>9</String></Simple>"
           "</Tag><Tag><Targets/><Simple><Name>Genre</Name><String></String></Simple><Simple><Name>Title</Name>"
           "<String>T</String></Simple></Tag></Tags>"
        << "Title=T" << "Title=T" << "";
    // The file the call names is not one the job writes: nothing is known.
    QTest::newRow("mkv, a tags file of another's")
        << QStringLiteral("mkvmerge -o /o/out.mkv --global-tags /home/u/t.xml /t/v.264") << xml << "-" << "" << "";
    QTest::newRow("mkv, a tags file that is no XML") << mkv << "<Tags><Tag>" << "-" << "" << "";
    QTest::newRow("a WebM") << QStringLiteral("mkvmerge --webm -o /o/out.webm --title T /t/v.ivf") << "" << "-" << ""
                            << "";
    // ffmpeg into the mov family: title, genre and comment; a stream's own
    // tags and the handler's are none of the file's.
    const QString mp4 = QStringLiteral("ffmpeg -i /t/v.264 -map 0:0 -metadata:s:v:0 language=eng -metadata \"title=A "
                                       "Film\" -metadata genre=Drama -metadata comment= -metadata handler_name=\"Vidrax "
                                       "1\" -c copy ");
    QTest::newRow("mp4, as written") << mp4 + QStringLiteral("/o/out.mp4") << "" << "title=A Film|genre=Drama"
                                     << "title=A Film|genre=Drama|major_brand=isom" << "";
    QTest::newRow("mp4, the title changed") << mp4 + QStringLiteral("/o/out.mp4") << "" << "title=A Film|genre=Drama"
                                            << "title=B|genre=Drama"
                                            << "its tag \"title\" is \"B\" where the job wrote \"A Film\"";
    QTest::newRow("ffmpeg into avi") << mp4 + QStringLiteral("/o/out.avi") << "" << "-" << "" << "";
    QTest::newRow("another muxer") << QStringLiteral("tsMuxeR /t/m.meta /o/out.m2ts") << "" << "-" << "" << "";
}

// The tags the final mux writes for the whole file are named in its
// promise, read from its call and the tags file the job writes for it; each
// one the result lacks or holds otherwise is named and the result is wrong.
// The promise goes with the record and reads back as written.
void TestSyncEstimation::tagsAsPromised()
{
    QFETCH(QString, call);
    QFETCH(QString, tagsXml);
    QFETCH(QString, promised);
    QFETCH(QString, found);
    QFETCH(QString, error);
    const QMap<QString, QString> written{{QStringLiteral("/t/j_a.tag.xml"), tagsXml}};
    ResultCheck::Expectations made;
    // The job's own copies of a sound: mkvmerge's without tags, ffmpeg's
    // with those it names.
    QMap<QString, QStringList> madeTags;
    const QStringList copies{
        QStringLiteral("mkvmerge -o /t/own.mka --no-global-tags --no-video /in/source.mkv"),
        QStringLiteral("ffmpeg -i /in/source.mkv -map 0:1 -acodec copy -map_metadata -1 -metadata title=Sound "
                       "/t/own2.mka")};
    for (const QString &copy : copies) {
        QStringList names;
        QVERIFY(ResultCheck::globalTagsWritten(copy, &names));
        madeTags.insert(ToolArguments::writtenFiles(CommandText::parse(copy).program, CommandText::parse(copy).arguments).value(0),
                        names);
    }
    QCOMPARE(madeTags.value(QStringLiteral("/t/own2.mka")), QStringList({"encoder", "title"}));
    QStringList none;
    QVERIFY(!ResultCheck::globalTagsWritten(QStringLiteral("mkvmerge -o /t/own.mka --no-video /in/source.mkv"), &none));
    QVERIFY(!ResultCheck::globalTagsWritten(QStringLiteral("ffmpeg -i /in/source.mkv -acodec copy /t/own.mka"), &none));
    made.tags = ResultCheck::tagsOfMuxingCall(call, written, madeTags, &made.tagsPromised);
    QCOMPARE(made.tagsPromised, promised != QLatin1String("-"));
    QStringList tags;
    for (const ResultCheck::Expectations::Tag &tag : qAsConst(made.tags))
        tags << tag.name + QLatin1Char('=') + tag.value;
    if (made.tagsPromised)
        QCOMPARE(tags.join(QLatin1Char('|')), promised);
    const ResultCheck::Expectations expected = ResultCheck::expectationsFrom(ResultCheck::expectationsText(made));
    QCOMPARE(expected.tagsPromised, made.tagsPromised);
    QCOMPARE(expected.tags.size(), made.tags.size());
    for (int i = 0; i < made.tags.size(); ++i) {
        QCOMPARE(expected.tags.at(i).name, made.tags.at(i).name);
        QCOMPARE(expected.tags.at(i).value, made.tags.at(i).value);
    }
    ResultSyncCheck::Report report;
    report.result.read = true;
    for (const QString &tag : found.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        report.result.formatTags.insert(tag.section(QLatin1Char('='), 0, 0), tag.section(QLatin1Char('='), 1));
    report.applicable = false; // no sync to measure: the tags alone decide
    QCOMPARE(ResultCheck::tagErrors(report, expected).join(QStringLiteral("; ")), error);
    QCOMPARE(ResultCheck::judge(report, expected).kind,
             error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
    // A tag without a name, a value holding the record's separator as it
    // is, or a NUL promises nothing.
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("tags=:x")).tagsPromised);
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("tags=title:a:b")).tagsPromised);
    QVERIFY(!ResultCheck::expectationsFrom(QStringLiteral("tags=title:a%00")).tagsPromised);
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("tags=")).tagsPromised);
}

void TestSyncEstimation::aGapIsWrong_data()
{
    QTest::addColumn<double>("sound");         // seconds the result's track lasts
    QTest::addColumn<double>("sourceSound");   // and the source stream it matched
    QTest::addColumn<double>("picture");       // the result's picture, the source's lasting 10 s
    QTest::addColumn<double>("expectedLength"); // the job's (0: not known)
    QTest::addColumn<bool>("firstPart");
    QTest::addColumn<bool>("gap");
    QTest::newRow("a second cut out of the sound") << 9.0 << 10.0 << 10.0 << 0.0 << false << true;
    QTest::newRow("the sound whole") << 10.0 << 10.02 << 10.0 << 0.0 << false << false;
    QTest::newRow("within half a second") << 9.6 << 10.0 << 10.0 << 0.0 << false << false;
    // Short as a whole: the input was read short, which the length check judges.
    QTest::newRow("the picture as short") << 9.0 << 10.0 << 9.0 << 0.0 << false << false;
    // The job makes 6 s of the source: a sound of 6 s is whole.
    QTest::newRow("a cut range") << 6.0 << 10.0 << 6.0 << 6.0 << false << false;
    QTest::newRow("a cut range, its sound short") << 5.0 << 10.0 << 6.0 << 6.0 << false << true;
    QTest::newRow("the first part of a split result") << 4.0 << 10.0 << 5.0 << 0.0 << true << false;
}

// A track in sync wherever it was matched, some stretches matching nothing,
// is a gap where it lasts shorter than its source stream beside a whole
// picture: wrong, and no shift mends it. Without that shown, it stays not
// known.
void TestSyncEstimation::aGapIsWrong()
{
    QFETCH(double, sound);
    QFETCH(double, sourceSound);
    QFETCH(double, picture);
    QFETCH(double, expectedLength);
    QFETCH(bool, firstPart);
    QFETCH(bool, gap);
    ResultSyncCheck::Report report;
    report.applicable = true;
    report.sourcePictureStart = 0;
    report.sourcePictureEnd = 10;
    report.resultPictureStart = 0;
    report.resultPictureEnd = picture;
    report.expectedLength = expectedLength;
    report.firstPart = firstPart;
    report.resultSoundLengths = {sound};
    ResultSyncCheck::Track track;
    track.verdict.kind = SyncEstimation::TrackVerdict::NotMeasured;
    track.verdict.partial = true;
    track.duration = sound;
    track.sourceDuration = sourceSound;
    track.sourceStream = 0;
    report.tracks << track;
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, ResultCheck::Expectations());
    if (gap) {
        QCOMPARE(verdict.kind, ResultCheck::Verdict::Wrong);
        QVERIFY2(verdict.text.startsWith(QStringLiteral("audio 1 is in sync where it was matched, but lasts"))
                     && verdict.text.contains(QStringLiteral("(a gap), which no shift mends")),
                 qPrintable(verdict.text));
        QVERIFY(!verdict.shiftMends());
        return;
    }
    QCOMPARE(verdict.kind, ResultCheck::Verdict::NotKnown);
    QVERIFY2(verdict.text.contains(QStringLiteral("where a gap or a drift may lie")), qPrintable(verdict.text));
}

Q_DECLARE_METATYPE(SyncEstimation::Packet)

namespace {

// A stream's packets in file order: one every step seconds from first, each
// payload its own (or the same for all, as coded silence is).
QVector<SyncEstimation::Packet> packets(int count, double first, double step, bool repeated = false)
{
    QVector<SyncEstimation::Packet> made;
    for (int i = 0; i < count; ++i)
        made << SyncEstimation::Packet{first + i * step, 200 + (repeated ? 0 : i % 37), repeated ? 7u : quint32(1000 + i)};
    return made;
}

} // namespace

void TestSyncEstimation::copiedPacketsArePlaced_data()
{
    QTest::addColumn<QVector<SyncEstimation::Packet>>("source");
    QTest::addColumn<QVector<SyncEstimation::Packet>>("result");
    QTest::addColumn<QVector<double>>("runs"); // the offsets found, where they change; empty: no copy

    const QVector<SyncEstimation::Packet> source = packets(100, 0, 0.021);
    QTest::newRow("moved as a whole") << source << packets(100, 0.4, 0.021) << QVector<double>{0.4};
    // A window of the result within a wider listing of the source.
    QTest::newRow("a stretch of it, in place") << source << source.mid(40, 30) << QVector<double>{0};
    QVector<SyncEstimation::Packet> early = source.mid(40, 30);
    for (SyncEstimation::Packet &packet : early)
        packet.time -= 0.3;
    QTest::newRow("a stretch of it, 300 ms early") << source << early << QVector<double>{-0.3};
    // Half a second of packets cut out, the rest closed up.
    QVector<SyncEstimation::Packet> cut = source.mid(0, 40) + source.mid(64);
    for (int i = 40; i < cut.size(); ++i)
        cut[i].time -= 24 * 0.021;
    QTest::newRow("packets cut out") << source << cut << QVector<double>{0, -24 * 0.021};
    // A key picture a muxer gave its parameter sets anew is placed by the
    // packets beside it; packets coded anew are no copy.
    QVector<SyncEstimation::Packet> resized = source;
    resized[0].size += 38;
    resized[0].hash ^= 1;
    QTest::newRow("a key picture given its parameter sets") << source << resized << QVector<double>{0};
    QVector<SyncEstimation::Packet> changed = source;
    for (int i = 0; i < changed.size(); i += 4)
        changed[i].hash ^= 1;
    QTest::newRow("a quarter of the packets changed") << source << changed << QVector<double>();
    QVector<SyncEstimation::Packet> anew = source;
    for (SyncEstimation::Packet &packet : anew)
        packet.hash += 50000;
    QTest::newRow("coded anew") << source << anew << QVector<double>();
    // Silence coded alike in every packet tells nothing of where it lies;
    // beside a packet of its own it does.
    const QVector<SyncEstimation::Packet> silent = packets(60, 0, 0.021, true);
    QVector<SyncEstimation::Packet> silentResult = silent;
    for (SyncEstimation::Packet &packet : silentResult)
        packet.time += 0.2;
    QTest::newRow("coded silence alone") << silent << silentResult << QVector<double>();
    QVector<SyncEstimation::Packet> opening = packets(1, 0, 0.021) + silent.mid(1);
    QVector<SyncEstimation::Packet> openingResult = opening;
    for (SyncEstimation::Packet &packet : openingResult)
        packet.time += 0.2;
    QTest::newRow("coded silence after a packet of its own")
        << opening << openingResult << QVector<double>{0.2};
    QTest::newRow("nothing in the result") << source << QVector<SyncEstimation::Packet>() << QVector<double>();
}

void TestSyncEstimation::copiedPacketsArePlaced()
{
    QFETCH(QVector<SyncEstimation::Packet>, source);
    QFETCH(QVector<SyncEstimation::Packet>, result);
    QFETCH(QVector<double>, runs);
    const QVector<double> offsets = SyncEstimation::copiedPacketOffsets(source, result);
    QCOMPARE(offsets.isEmpty(), runs.isEmpty());
    if (runs.isEmpty())
        return;
    QCOMPARE(offsets.size(), result.size());
    // Only a packet none of the source's is left unplaced.
    for (int i = 0; i < result.size(); ++i) {
        const bool known = std::any_of(source.cbegin(), source.cend(), [&](const SyncEstimation::Packet &packet) {
            return packet.hash == result.at(i).hash && packet.size == result.at(i).size;
        });
        QCOMPARE(std::isnan(offsets.at(i)), !known);
    }
    const QVector<double> found = SyncEstimation::offsetRuns(offsets, 0.004);
    QCOMPARE(found.size(), runs.size());
    for (int i = 0; i < runs.size(); ++i)
        QVERIFY2(std::abs(found.at(i) - runs.at(i)) < 1e-6,
                 qPrintable(QStringLiteral("run %1: %2 s, expected %3 s").arg(i).arg(found.at(i)).arg(runs.at(i))));
}

// The correction's muxing call writes its result under another name: only
// the argument the tool writes changes, never an input named alike.
namespace {

// "ger:Main:1:0" per track, joined by "|".
QString labelsShown(const QVector<ResultSyncCheck::Label> &labels)
{
    QStringList shown;
    for (const ResultSyncCheck::Label &label : labels)
        shown << QStringLiteral("%1:%2:%3:%4").arg(label.language, label.name).arg(label.isDefault).arg(label.forced);
    return shown.join(QLatin1Char('|'));
}

ResultSyncCheck::Label label(const QString &language, const QString &name, int isDefault, int forced)
{
    ResultSyncCheck::Label made;
    made.language = language;
    made.name = name;
    made.isDefault = isDefault;
    made.forced = forced;
    return made;
}

} // namespace

void TestSyncEstimation::labelsOfTheFinalMux_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("subtitles");
    const QString video = QStringLiteral("/usr/bin/mkvmerge -o \"/o/out.mkv\" --forced-track 0:no --no-audio "
                                         "--no-subtitles --chapters \"/t/j.chp\" \"/t/v.264\"");
    // As the job writes it: each sound and subtitle a file of its own.
    QTest::newRow("the job's own call")
        << video + QStringLiteral(" --track-name \"0:Main; a, b\" --language 0:ger --default-track 0:yes --sync 0:300 "
                                  "--forced-track 0:no -a 0 --no-video --no-subtitles --no-chapters \"/t/a1.flac\""
                                  " --default-track 0:no --forced-track 0:no -a 0 --no-video --no-subtitles "
                                  "--no-chapters \"/t/a2.ac3\" --forced-track 0:yes --default-track 0:no "
                                  "--no-video --no-audio --no-chapters --language 0:en \"/t/s.srt\"")
        << "ger:Main; a, b:1:0|::0:0" << "en::0:1";
    QTest::newRow("the metadata file gives no track")
        << video + QStringLiteral(" --default-track 0:yes --no-video --no-subtitles \"/t/a.flac\" -A -D -S -B -M "
                                  "--no-track-tags \"/t/meta.mka\"")
        << "::1:-1" << "";
    // What comes out is not known from the files' order then.
    QTest::newRow("a track order") << video + QStringLiteral(" --track-order 0:0,2:0,1:0 --no-video --no-subtitles "
                                                             "\"/t/a.flac\"")
                                   << "" << "";
    QTest::newRow("a file of all its tracks")
        << video + QStringLiteral(" --language 0:ger --no-video \"/t/a.mkv\"") << "" << "";
    QTest::newRow("a WebM") << QStringLiteral("mkvmerge --webm -o /o/out.webm --no-video --no-subtitles /t/a.opus")
                            << "" << "";
    QTest::newRow("another track's flag")
        << QStringLiteral("mkvmerge -o /o/out.mkv --default-track 1:yes --no-video --no-subtitles /t/a.mka") << ""
        << "";
    // Into the mov family ffmpeg keeps the language, the name and which is
    // the default; the call marks each track.
    const QString mp4 = QStringLiteral("/usr/bin/ffmpeg -i /t/v.264 -i /t/a.aac -i /t/b.ac3 -map 0:0 -map 1:0 -map 2:0 "
                                       "-metadata:s:a:0 language=eng -metadata:s:a:0 \"title=English, 2.0\" "
                                       "-metadata:s:a:0 \"handler_name=English, 2.0\" -disposition:a:0 0 ");
    QTest::newRow("ffmpeg into mp4") << mp4 + QStringLiteral("-disposition:a:1 default+forced /o/out.mp4")
                                     << "eng:English, 2.0:0:-1|::1:-1" << "";
    // ffmpeg makes the first the default then.
    QTest::newRow("ffmpeg into mp4 marking none default") << mp4 + QStringLiteral("-disposition:a:1 0 /o/out.m4v")
                                                          << "eng:English, 2.0:-1:-1|::-1:-1" << "";
    QTest::newRow("ffmpeg into mp4, a track not marked")
        << QStringLiteral("ffmpeg -i /t/v.264 -i /t/a.aac -metadata:s:a:0 language=ger /o/out.mp4") << "" << "";
    // Timed text keeps its language and name; its flags are the muxer's.
    QTest::newRow("ffmpeg into mp4 with timed text")
        << mp4 + QStringLiteral("-disposition:a:1 0 -i /t/s.srt -i /t/t.srt -map 3:0 -map 4:0 -metadata:s:s:0 "
                                "language=ger -disposition:s:0 default -metadata:s:s:1 language=eng -metadata:s:s:1 "
                                "title=Signs -disposition:s:1 0 /o/out.mp4")
        << "eng:English, 2.0:-1:-1|::-1:-1" << "ger::-1:-1|eng:Signs:-1:-1";
    QTest::newRow("ffmpeg into mp4, a text not marked")
        << mp4 + QStringLiteral("-disposition:a:1 0 -i /t/s.srt -map 3:0 -metadata:s:s:0 language=ger /o/out.mp4")
        << "eng:English, 2.0:-1:-1|::-1:-1" << "";
    QTest::newRow("ffmpeg into mkv") << mp4 + QStringLiteral("-disposition:a:1 default /o/out.mkv") << "" << "";
    QTest::newRow("a chain") << QStringLiteral("mkvmerge -o - /t/a.mka | ffmpeg -i - /o/out.mp4") << "" << "";
    // A call not read whole tells nothing of its tracks.
    QTest::newRow("an option no table has")
        << QStringLiteral("mkvmerge -o /o/out.mkv --made-up 0:x --language 0:ger --no-video --no-subtitles /t/a.mka")
        << "" << "";
    QTest::newRow("ffmpeg, an option no table has") << mp4 + QStringLiteral("-disposition:a:1 0 -made-up 1 /o/out.mp4")
                                                    << "" << "";
    // Each output takes the options before it: whose label is which is not known.
    QTest::newRow("ffmpeg into two files")
        << mp4 + QStringLiteral("-disposition:a:1 default /o/first.mp4 -map 1:0 -disposition:a:0 0 /o/out.mp4") << ""
        << "";
}

// The labels a final mux gives each track come from its call where the
// files' order is the tracks' and each file gives one kind, and they go
// with the record as written (a name holding the record's separators too).
void TestSyncEstimation::labelsOfTheFinalMux()
{
    QFETCH(QString, call);
    QFETCH(QString, audio);
    QFETCH(QString, subtitles);
    ResultCheck::Expectations expected;
    ResultCheck::labelsOfMuxingCall(call, &expected.audioLabels, &expected.subtitleLabels);
    QCOMPARE(labelsShown(expected.audioLabels), audio);
    QCOMPARE(labelsShown(expected.subtitleLabels), subtitles);
    const ResultCheck::Expectations read = ResultCheck::expectationsFrom(ResultCheck::expectationsText(expected));
    QCOMPARE(labelsShown(read.audioLabels), audio);
    QCOMPARE(labelsShown(read.subtitleLabels), subtitles);
    // What a record from a list says otherwise tells nothing.
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("audioLabels=ger:x:2:0")).audioLabels.isEmpty());
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("audioLabels=ger:x:1")).audioLabels.isEmpty());
    QVERIFY(ResultCheck::expectationsFrom(QStringLiteral("audioLabels=%24(rm):x:1:0")).audioLabels.isEmpty());
}

void TestSyncEstimation::labelsJudged_data()
{
    using Labels = QVector<ResultSyncCheck::Label>;
    QTest::addColumn<Labels>("given");
    QTest::addColumn<Labels>("found");
    QTest::addColumn<QString>("error"); // empty: right
    QTest::addColumn<QString>("note"); // what was given and not read, said beside
    const Labels two{label("ger", "Main", 1, 0), label("eng", "Beeps", 0, 0)};
    QTest::newRow("as given") << two << two << "" << "";
    QTest::newRow("older record: nothing given") << Labels() << Labels{label("und", "", 0, 1)} << "" << "";
    QTest::newRow("a language dropped") << two << Labels{label("und", "Main", 1, 0), two.at(1)}
                                        << "audio 1 is in the language \"und\" where the job gave it \"ger\"" << "";
    // mkvmerge writes ISO 639-2's bibliographic code.
    QTest::newRow("deu written ger") << Labels{label("deu", "", 1, 0)} << Labels{label("ger", "", 1, 0)} << "" << "";
    QTest::newRow("und written as none") << Labels{label("und", "", 1, 0)} << Labels{label("und", "", 1, 0)} << "" << "";
    QTest::newRow("a two-letter code") << Labels{label("de", "", 1, 0)} << Labels{label("ger", "", 1, 0)} << "" << "";
    QTest::newRow("a two-letter code lost") << Labels{label("de", "", 1, 0)} << Labels{label("und", "", 1, 0)}
                                            << "audio 1 is in the language \"und\" where the job gave it \"de\"" << "";
    // The table's old code of Croatian is read back as today's.
    QTest::newRow("Croatian") << Labels{label("hr", "", 1, 0)} << Labels{label("hrv", "", 1, 0)} << "" << "";
    // Not known here how another form is written: not compared.
    QTest::newRow("a region") << Labels{label("pt-BR", "", 1, 0)} << Labels{label("und", "", 1, 0)} << "" << "";
    QTest::newRow("a code of ISO 639-3") << Labels{label("cmn", "", 1, 0)} << Labels{label("chi", "", 1, 0)} << "" << "";
    QTest::newRow("names swapped") << two << Labels{label("ger", "Beeps", 1, 0), label("eng", "Main", 0, 0)}
                                   << "audio 1 is named \"Beeps\" where the job named it \"Main\"; audio 2 is named "
                                      "\"Main\" where the job named it \"Beeps\"" << "";
    QTest::newRow("a name lost") << two << Labels{label("ger", "", 1, 0), two.at(1)}
                                 << "audio 1 has no name where the job named it \"Main\"" << "";
    QTest::newRow("no name given: any") << Labels{label("ger", "", 1, 0)} << Labels{label("ger", "x", 1, 0)} << "" << "";
    QTest::newRow("default moved") << two << Labels{label("ger", "Main", 0, 0), label("eng", "Beeps", 1, 0)}
                                   << "audio 1 is not marked default where the job marked it so; audio 2 is marked "
                                      "default where the job did not mark it so" << "";
    QTest::newRow("forced lost") << Labels{label("ger", "", 1, 1)} << Labels{label("ger", "", 1, 0)}
                                 << "audio 1 is not marked forced where the job marked it so" << "";
    QTest::newRow("flags not given: any") << Labels{label("ger", "", -1, -1)} << Labels{label("ger", "", 0, 1)} << "" << "";
    // Another count of tracks is the missing streams' check's.
    QTest::newRow("a track more") << Labels{label("ger", "", 1, 0)} << two << "" << "";
    QTest::newRow("mp4: language and name") << Labels{label("eng", "Main", 1, -1)} << Labels{label("eng", "Main", 1, 0)}
                                            << "" << "";
    QTest::newRow("mp4: a name lost") << Labels{label("eng", "Main", 1, -1)}
                                      << Labels{label("eng", "SoundHandler", 1, 0)}
                                      << "audio 1 is named \"SoundHandler\" where the job named it \"Main\"" << "";
    QTest::newRow("flags not read") << Labels{label("ger", "", 1, 1)} << Labels{label("ger", "", -1, -1)} << ""
                                    << "audio 1's default flag and forced flag were not checked: the result's "
                                       "reading gives none";
    QTest::newRow("a flag not read, a name lost")
        << two << Labels{label("ger", "", -1, 0), two.at(1)} << "audio 1 has no name where the job named it \"Main\""
        << "audio 1's default flag was not checked: the result's reading gives none";
}

// The result's tracks are held to the labels the job gave its muxer, each
// difference named and the result wrong; what was not given, or can't be
// compared, is no difference.
void TestSyncEstimation::labelsJudged()
{
    using Labels = QVector<ResultSyncCheck::Label>;
    QFETCH(Labels, given);
    QFETCH(Labels, found);
    QFETCH(QString, error);
    QFETCH(QString, note);
    // The same rule for the sounds and the subtitles.
    for (const bool sounds : {true, false}) {
        ResultCheck::Expectations expected;
        (sounds ? expected.audioLabels : expected.subtitleLabels) = given;
        ResultSyncCheck::Report report;
        report.result.read = true;
        (sounds ? report.result.audio : report.result.subtitle) = found.size();
        (sounds ? report.result.audioLabels : report.result.subtitleLabels) = found;
        report.applicable = false; // no sync to measure: the labels alone decide
        const QString named = sounds ? error : QString(error).replace(QStringLiteral("audio"), QStringLiteral("subtitle"));
        QCOMPARE(ResultCheck::labelErrors(report, expected).join(QStringLiteral("; ")), named);
        const ResultCheck::Verdict verdict = ResultCheck::judge(report, expected);
        QCOMPARE(verdict.kind, error.isEmpty() ? ResultCheck::Verdict::Right : ResultCheck::Verdict::Wrong);
        if (!error.isEmpty())
            QCOMPARE(verdict.text, named);
        QCOMPARE(verdict.unchecked.join(QStringLiteral("; ")),
                 sounds ? note : QString(note).replace(QStringLiteral("audio"), QStringLiteral("subtitle")));
    }
}

namespace {

// What the check found of a result with a picture and one sound.
ResultSyncCheck::Report pictureWithSound(double frameRate)
{
    ResultSyncCheck::Report report;
    report.applicable = true;
    report.frameRate = frameRate;
    report.result.read = true;
    report.result.video = 1;
    report.result.audio = 1;
    return report;
}

} // namespace

void TestSyncEstimation::playersThatDifferOnAnAvi_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("heldBack"); // pictures the result's decoder holds back
    QTest::addColumn<int>("error");    // ms the sound lies later as ffmpeg plays it
    QTest::addColumn<int>("kind");
    using V = ResultCheck::Verdict;
    // ffmpeg shows the pictures 80 ms late, a player counting frames not.
    QTest::newRow("avi, early by about the frames held back") << "avi" << 2 << -60 << int(V::NotKnown);
    QTest::newRow("avi, early by just the frames held back") << "avi" << 2 << -80 << int(V::NotKnown);
    QTest::newRow("avi, early beyond them") << "avi" << 2 << -140 << int(V::Wrong);
    QTest::newRow("avi, late") << "avi" << 2 << 60 << int(V::Wrong);
    QTest::newRow("avi without B-frames") << "avi" << 0 << -60 << int(V::Wrong);
    // Matroska keeps each picture's time: every player shows it alike.
    QTest::newRow("mkv, early as much") << "matroska,webm" << 2 << -60 << int(V::Wrong);
}

// Where players differ on an AVI's B-frame pictures by up to the frames
// its decoder holds back, a sound early by that much is in sync for one
// of them: not known, never wrong. An offset beyond it, a sound late, or
// a container that times its pictures stay wrong.
void TestSyncEstimation::playersThatDifferOnAnAvi()
{
    QFETCH(QString, format);
    QFETCH(int, heldBack);
    QFETCH(int, error);
    QFETCH(int, kind);
    ResultSyncCheck::Report report = pictureWithSound(25);
    report.result.formats = format.split(QLatin1Char(','));
    report.result.videoReorder = heldBack;
    ResultSyncCheck::Track track;
    track.verdict.kind = SyncEstimation::TrackVerdict::Constant;
    track.verdict.error = error / 1000.0;
    report.tracks << track;
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, ResultCheck::Expectations());
    QCOMPARE(int(verdict.kind), kind);
    if (kind == ResultCheck::Verdict::NotKnown)
        QVERIFY2(verdict.text.contains(QStringLiteral("players differ")), qPrintable(verdict.text));
    else
        QVERIFY(!verdict.shifts.isEmpty());
}

void TestSyncEstimation::pictureLengthJudgedBesideItsSound_data()
{
    QTest::addColumn<double>("picture");  // s the result's picture lasts
    QTest::addColumn<double>("sound");    // s its sound lasts, 0 not known
    QTest::addColumn<QString>("notChecked");
    QTest::addColumn<int>("kind");
    using V = ResultCheck::Verdict;
    // The source's picture and sound last 3 s.
    QTest::newRow("whole, in sync") << 3.0 << 3.0 << "" << int(V::Right);
    // An interlaced picture muxed at its field rate: half as long, its
    // sound's match beyond sight.
    QTest::newRow("half as long, sync not checked") << 1.5 << 3.0 << "the best match lies at the edge" << int(V::Wrong);
    QTest::newRow("half as long, sync measured") << 1.5 << 3.0 << "" << int(V::Wrong);
    QTest::newRow("twice as long") << 6.0 << 3.0 << "" << int(V::Wrong);
    // Picture and sound alike sped up: their sync decides, not the length.
    QTest::newRow("sped up with its sound") << 2.88 << 2.88 << "" << int(V::Right);
    QTest::newRow("sound's length not known") << 1.5 << 0.0 << "too quiet" << int(V::NotKnown);
    QTest::newRow("within a frame and 2 %") << 2.95 << 3.0 << "" << int(V::Right);
}

// Where the sound could be placed or not, a picture that lasts as long as
// neither its source nor the job's length nor the result's own sound is
// proof of a wrong result; one as long as its sound is left to the sync.
void TestSyncEstimation::pictureLengthJudgedBesideItsSound()
{
    QFETCH(double, picture);
    QFETCH(double, sound);
    QFETCH(QString, notChecked);
    QFETCH(int, kind);
    ResultSyncCheck::Report report = pictureWithSound(29.97);
    report.sourcePictureStart = 0;
    report.sourcePictureEnd = 3.0;
    report.resultPictureStart = 0;
    report.resultPictureEnd = picture;
    report.resultSoundLengths = {sound};
    report.notChecked = notChecked;
    if (notChecked.isEmpty()) {
        ResultSyncCheck::Track track;
        track.verdict.kind = SyncEstimation::TrackVerdict::InSync;
        report.tracks << track;
    }
    const ResultCheck::Verdict verdict = ResultCheck::judge(report, ResultCheck::Expectations());
    QCOMPARE(int(verdict.kind), kind);
    if (kind == ResultCheck::Verdict::Wrong)
        QVERIFY2(verdict.text.startsWith(QStringLiteral("its picture lasts")), qPrintable(verdict.text));
}

QTEST_GUILESS_MAIN(TestSyncEstimation)
#include "tst_syncestimation.moc"
