#include "input/AnalyserTestKit.h"
#include "input/InputTestFiles.h"

#include "core/tables/ResourceTables.h"
#include "input/analysers/StreamEndAnalyser.h"
#include "input/analysers/FrameTimeSampler.h"
#include "input/analysers/StreamTimingAnalyser.h"
#include "support/TestNeeds.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Where the streams of a file start against each other, as the real
// ffprobe reads the packets: an mp4 edit list on the video, a mov sound
// track that starts late, transport stream clocks, Matroska blocks; which
// program of a broadcast stream each stream belongs to; the packets before
// the first key frame of a file cut inside a GOP; a run that fails on a
// file ffprobe can't read; and where the streams of a WebM file written live
// (no length, no index) end, read from its header and its last clusters.
class TestStreamTiming : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offsetOfTheSoundAgainstItsVideo_data();
    void offsetOfTheSoundAgainstItsVideo();
    void soundStartsAfterWhatItsDecoderSkips_data();
    void soundStartsAfterWhatItsDecoderSkips();
    void soundBelongsToItsVideosProgram();
    void pictureStartOnTheFilesClock();
    void flagsOfEveryStream_data();
    void flagsOfEveryStream();
    void leadOfAFileCutInsideAGop();
    void unreadableFileFailsTheRun();
    void liveRecordingStoresNoLength();
    void endsOfALiveRecordingFromItsLastClusters_data();
    void endsOfALiveRecordingFromItsLastClusters();
    void endOfAFileThatCantBeRead_data();
    void endOfAFileThatCantBeRead();
    void framesReadAlongSplitOnlyByProof_data();
    void framesReadAlongSplitOnlyByProof();

private:
    static StreamTimings measure(const QString &file, bool *failed = nullptr);
};

namespace {

QStringList sources()
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=96x54:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=2")};
}

QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Where each stream's last packet ends, as ffprobe reads the whole file.
QMap<int, double> endsOfTheWholeFile(const QString &file)
{
    QProcess probe;
    probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
                 QStringLiteral("-show_entries"), QStringLiteral("packet=stream_index,pts_time,duration_time"), file});
    probe.waitForFinished(60000);
    QMap<int, double> ends;
    const QJsonArray packets = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("packets").toArray();
    for (const QJsonValue &value : packets) {
        const QJsonObject packet = value.toObject();
        const int index = packet.value("stream_index").toInt();
        const double end = packet.value("pts_time").toString().toDouble() + packet.value("duration_time").toString().toDouble();
        ends[index] = std::max(ends.value(index, end), end);
    }
    return ends;
}

// Runs the analyser on the file with its copy below folder; false unless
// it finished once.
bool readEnds(StreamEndAnalyser &analyser, const QString &file, const QTemporaryDir &folder)
{
    analyser.setToolPath(QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    analyser.setToolPath(QStringLiteral("tempPath"), folder.path());
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(file);
    return waitForFinished(finished) == 1;
}

} // namespace

void TestStreamTiming::initTestCase()
{
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "ffprobe");
}

StreamTimings TestStreamTiming::measure(const QString &file, bool *failed)
{
    StreamTimingAnalyser analyser;
    analyser.setToolPath(QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(file);
    if (waitForFinished(finished) != 1)
        qWarning("the analyser ended %d times", int(finished.count()));
    if (failed)
        *failed = analyser.runFailed();
    return analyser.timings();
}

void TestStreamTiming::offsetOfTheSoundAgainstItsVideo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<int>("offset"); // ms of the sound's start against the picture's

    // AAC's first packet, the encoder's priming, lies 21 ms before the sound;
    // an extraction keeps it.
    QTest::newRow("mp4 edit list starts the video 0.52 s late")
        << "edit.mp4" << split("-vf trim=start=0.52 -c:v libx264 -preset ultrafast -c:a aac") << -541;
    QTest::newRow("mov sound track starts 0.4 s late")
        << "late.mov" << split("-af atrim=start=0.4 -c:v libx264 -preset ultrafast -c:a aac") << 379;
    QTest::newRow("transport stream picture clock 0.3 s after the sound")
        << "early.ts" << split("-vf trim=start=0.3 -c:v mpeg2video -c:a mp2") << -330;
    QTest::newRow("Matroska, both from the start")
        << "plain.mkv" << split("-c:v libx264 -preset ultrafast -c:a aac") << -21;
    // An avi holds decoding times only: with B-frames the decoder gives its
    // first picture at the time of the packet it has taken in by then, as
    // ffmpeg plays the file: one frame after the first packet, two where
    // ffmpeg's muxer left a frame's gap after it (beside MP3 at 22.05 kHz).
    QTest::newRow("avi, MPEG-4 ASP with B-frames")
        << "bframes.avi" << split("-c:v mpeg4 -bf 2 -c:a libmp3lame") << -40;
    QTest::newRow("avi, MPEG-4 ASP with B-frames, a frame's gap after the first")
        << "gap.avi" << split("-c:v mpeg4 -bf 2 -c:a libmp3lame -ar 22050 -ac 1") << -80;
    QTest::newRow("avi, H.264 with B-frames")
        << "h264.avi" << split("-c:v libx264 -preset ultrafast -bf 3 -c:a libmp3lame") << -80;
    QTest::newRow("avi, MPEG-4 ASP without B-frames") << "plain.avi" << split("-c:v mpeg4 -c:a libmp3lame") << 0;
}

void TestStreamTiming::offsetOfTheSoundAgainstItsVideo()
{
    QFETCH(QString, name);
    QFETCH(QStringList, recipe);
    QFETCH(int, offset);
    const QString clip = TestMedia::makeClip(QStringLiteral("streamtiming_") + name, sources() + recipe);
    QVERIFY(!clip.isEmpty());
    bool failed = true;
    const StreamTimings timings = measure(clip, &failed);
    QVERIFY(!failed);
    QCOMPARE(timings.streams.value(0).type, QStringLiteral("video"));
    QCOMPARE(timings.videoOf(1), 0);
    int measured = 0;
    QVERIFY(timings.offsetAgainstVideo(1, measured));
    QVERIFY2(std::abs(measured - offset) <= 15, qPrintable(QString::number(measured)));
}

void TestStreamTiming::soundStartsAfterWhatItsDecoderSkips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<int>("packet"); // ms of the first packet against the picture
    QTest::addColumn<int>("sound");  // ms of the decoded sound against the picture
    // mp4's edit list and Ogg's pages make the decoder skip the pre-skip
    // (6.5 ms), or AAC's priming, of the first packet.
    QTest::newRow("Opus in mp4") << "opus.mp4" << split("-c:v libx264 -preset ultrafast -c:a libopus") << -7 << 0;
    QTest::newRow("Opus in Ogg") << "opus.ogg" << split("-c:v libtheora -c:a libopus") << -7 << 0;
    QTest::newRow("AAC in mp4") << "aac.mp4" << split("-c:v libx264 -preset ultrafast -c:a aac") << -21 << 0;
    // Matroska's codec delay is no skip ffprobe lists (mkvmerge names it);
    // ffmpeg's muxer moves the picture 6.5 ms later.
    QTest::newRow("Opus in Matroska") << "opus.mkv" << split("-c:v libx264 -preset ultrafast -c:a libopus") << -14
                                      << -14;
    QTest::newRow("FLAC in Matroska") << "flac.mkv" << split("-c:v libx264 -preset ultrafast -c:a flac") << 0 << 0;
}

void TestStreamTiming::soundStartsAfterWhatItsDecoderSkips()
{
    QFETCH(QString, name);
    QFETCH(QStringList, recipe);
    QFETCH(int, packet);
    QFETCH(int, sound);
    const QString clip = TestMedia::makeClip(QStringLiteral("streamtiming_skip_") + name, sources() + recipe);
    QVERIFY(!clip.isEmpty());
    bool failed = true;
    const StreamTimings timings = measure(clip, &failed);
    QVERIFY(!failed);
    int measured = 1000;
    QVERIFY(timings.offsetAgainstVideo(1, measured));
    QCOMPARE(measured, packet);
    measured = 1000;
    QVERIFY(timings.soundOffsetAgainstVideo(1, measured));
    QCOMPARE(measured, sound);
}

void TestStreamTiming::soundBelongsToItsVideosProgram()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("streamtiming_programs.ts"),
        sources() + sources()
            + split("-map 0:v -map 1:a -map 2:v -map 3:a -c:v mpeg2video -c:a mp2 "
                    "-program title=first:st=0:st=1 -program title=second:st=2:st=3"));
    QVERIFY(!clip.isEmpty());
    const StreamTimings timings = measure(clip);
    QCOMPARE(timings.programCount, 2);
    QCOMPARE(timings.streams.value(1).program, timings.streams.value(0).program);
    QCOMPARE(timings.streams.value(3).program, timings.streams.value(2).program);
    QVERIFY(timings.streams.value(0).program != timings.streams.value(2).program);
    QCOMPARE(timings.videoOf(1), 0);
    QCOMPARE(timings.videoOf(3), 2);
}

// Where the picture a stream is shown with starts on the file's own clock
// (a transport stream's starts where its clock does, not at 0), and the
// stream ids a transport stream gives them.
void TestStreamTiming::pictureStartOnTheFilesClock()
{
    const QString clip = TestMedia::makeClip(QStringLiteral("streamtiming_early.ts"),
                                             sources() + split("-vf trim=start=0.3 -c:v mpeg2video -c:a mp2"));
    QVERIFY(!clip.isEmpty());
    const StreamTimings timings = measure(clip);
    qint64 start = 0;
    QVERIFY(timings.pictureStartOf(1, start));
    QCOMPARE(start, qint64(std::llround(timings.streams.value(0).start * 1000)));
    // ffmpeg's muxer starts its clock 1.4 s in; the picture 0.3 s later.
    QVERIFY2(start >= 1650 && start <= 1800, qPrintable(QString::number(start)));
    QCOMPARE(timings.streams.value(0).containerId, 0x100);
    QCOMPARE(timings.streams.value(1).containerId, 0x101);
    // A Matroska file names no stream ids.
    QCOMPARE(measure(TestMedia::mkvClip()).streams.value(0).containerId, -1);
}

void TestStreamTiming::flagsOfEveryStream_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("mp4") << QStringLiteral("streamtiming_named.mp4");
    QTest::newRow("Matroska") << QStringLiteral("streamtiming_named.mkv");
}

// Each stream's default and forced flags, as the container marks them, and
// its name (an mp4 muxer's own handler name is none).
void TestStreamTiming::flagsOfEveryStream()
{
    QFETCH(QString, name);
    const QString clip = TestMedia::makeClip(
        name, sources() + sources()
                  + split("-map 0:v -map 1:a -map 3:a -c:v libx264 -preset veryfast -c:a aac "
                          "-disposition:a:0 0 -disposition:a:1 default+forced")
                  + QStringList{"-metadata:s:a:1", "title=Director's \"cut\"", "-metadata:s:a:1",
                                "handler_name=Director's \"cut\""});
    QVERIFY(!clip.isEmpty());
    const StreamTimings timings = measure(clip);
    QCOMPARE(timings.streams.size(), 3);
    QCOMPARE(timings.streams.value(1).isDefault, false);
    QCOMPARE(timings.streams.value(2).isDefault, true);
    QCOMPARE(timings.streams.value(2).forced, true);
    QCOMPARE(timings.streams.value(1).forced, false);
    QCOMPARE(timings.streams.value(1).title, QString());
    QCOMPARE(timings.streams.value(2).title, QStringLiteral("Director's \"cut\""));
}

// A transport stream cut at a third of its bytes starts with pictures that
// refer to a key frame that is gone: the video starts at the next key frame,
// its lead is how far the first of those pictures lies before it, and the
// sound's offset counts from there. The whole file has none.
void TestStreamTiming::leadOfAFileCutInsideAGop()
{
    const QString whole = TestMedia::makeClip(QStringLiteral("streamtiming_gops.ts"),
                                              sources() + split("-c:v mpeg2video -g 15 -bf 2 -c:a mp2"));
    QVERIFY(!whole.isEmpty());
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QTemporaryDir folder;
    const QString cut = folder.filePath(QStringLiteral("cut.ts"));
    QFile written(cut);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(bytes.mid(bytes.size() / 3 / 188 * 188));
    written.close();

    QCOMPARE(measure(whole).leadMilliseconds(0), 0);
    const StreamTimings timings = measure(cut);
    QVERIFY(timings.streams.value(0).started);
    const int lead = timings.leadMilliseconds(0);
    // At most a GOP of 15 pictures at 25 fps, and at least one picture.
    QVERIFY2(lead >= 40 && lead <= 600, qPrintable(QString::number(lead)));
    // The sound's offset counts from the first of those pictures.
    int measured = 0;
    QVERIFY(timings.offsetAgainstVideo(1, measured));
    const int fromKeyFrame =
        int(std::lround((timings.streams.value(1).start - timings.streams.value(0).start) * 1000));
    QVERIFY2(std::abs(measured - (fromKeyFrame + lead)) <= 1, qPrintable(QString::number(measured)));
}

void TestStreamTiming::unreadableFileFailsTheRun()
{
    const QString file = TestMedia::auxiliaryFile(QStringLiteral("streamtiming_garbage.mkv"), "no media here\n");
    bool failed = false;
    const StreamTimings timings = measure(file, &failed);
    QVERIFY(failed);
    QVERIFY(timings.isEmpty());
    int measured = 0;
    QVERIFY(!timings.offsetAgainstVideo(1, measured));
}

void TestStreamTiming::liveRecordingStoresNoLength()
{
    const QString live = liveRecording();
    QVERIFY(!live.isEmpty());
    bool failed = true;
    const StreamTimings timings = measure(live, &failed);
    QVERIFY(!failed);
    QVERIFY(!timings.lengthStored);
    QVERIFY2(timings.bytesPerSecond > 0, qPrintable(QString::number(timings.bytesPerSecond)));
    // The same streams written into a file that is sought back in store it.
    const QString stored = TestMedia::makeClip(QStringLiteral("streamtiming_stored.webm"),
                                               sources() + split("-c:v libvpx -deadline realtime -c:a libopus"));
    QVERIFY(!stored.isEmpty());
    QVERIFY(measure(stored).lengthStored);
}

void TestStreamTiming::endsOfALiveRecordingFromItsLastClusters_data()
{
    QTest::addColumn<qint64>("tail");
    QTest::newRow("last seconds of a small file: all of it") << StreamEndAnalyser::tailBytes(0);
    // With fewer bytes than a cluster the read reaches back to the cluster
    // they lie in.
    QTest::newRow("tail shorter than a cluster, without a key frame") << qint64(200);
}

// Each stream ends where ffprobe's reading of the whole file says, though
// only the header and the last clusters were read.
void TestStreamTiming::endsOfALiveRecordingFromItsLastClusters()
{
    QFETCH(qint64, tail);
    const QString live = liveRecording();
    QVERIFY(!live.isEmpty());
    const QMap<int, double> whole = endsOfTheWholeFile(live);
    QCOMPARE(whole.size(), 2);
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.webm"));
    QString problem;
    QVERIFY2(StreamEndAnalyser::copyHeaderAndTail(live, tail, copy, &problem), qPrintable(problem));
    if (tail < 1000)
        QVERIFY(QFileInfo(copy).size() < QFileInfo(live).size() / 2);
    // ffmpeg lists a video's packets from its first key frame in the copy on.
    const QMap<int, double> read = endsOfTheWholeFile(copy);
    QCOMPARE(read.value(1), whole.value(1));
    if (read.contains(0))
        QCOMPARE(read.value(0), whole.value(0));

    // The analyser reads back as far as the last key frame of each stream,
    // from the bytes a second that give a tail of that length (or the
    // shortest one).
    const double bytesPerSecond = double(tail) / StreamEndAnalyser::lastSeconds;
    QCOMPARE(StreamEndAnalyser::tailBytes(bytesPerSecond) < QFileInfo(live).size(), tail < 1000);
    StreamEndAnalyser analyser;
    analyser.setExpectedStreams({0, 1});
    analyser.setBytesPerSecond(bytesPerSecond);
    QVERIFY(readEnds(analyser, live, folder));
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    QCOMPARE(analyser.ends().keys(), whole.keys());
    for (auto end = whole.cbegin(); end != whole.cend(); ++end)
        QVERIFY2(std::abs(analyser.ends().value(end.key()).end - end.value()) < 0.001,
                 qPrintable(QStringLiteral("stream %1 ends at %2 s, %3 s read whole")
                                .arg(end.key())
                                .arg(analyser.ends().value(end.key()).end)
                                .arg(end.value())));
    // The video's last picture times come with it.
    QVERIFY(!analyser.ends().value(0).packetTimes.empty());
}

void TestStreamTiming::endOfAFileThatCantBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no Matroska file") << "wav" << "holds no Matroska header";
    QTest::newRow("header without a cluster") << "header" << "no cluster follows its header";
    QTest::newRow("header cut short") << "cut" << "holds no Matroska segment";
}

// The run fails with the reason; nothing is listed.
void TestStreamTiming::endOfAFileThatCantBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QString file;
    if (kind == QLatin1String("wav")) {
        file = TestMedia::wavClip();
    } else {
        QFile live(liveRecording());
        QVERIFY(live.open(QIODevice::ReadOnly));
        const QByteArray bytes = live.readAll();
        const int cluster = bytes.indexOf(QByteArray::fromHex("1F43B675"));
        QVERIFY(cluster > 0);
        file = writeFile(folder, QStringLiteral("broken.webm"), bytes.left(kind == QLatin1String("cut") ? 40 : cluster));
    }
    QVERIFY(!file.isEmpty());
    StreamEndAnalyser analyser;
    QVERIFY(readEnds(analyser, file, folder));
    QVERIFY(analyser.runFailed());
    QVERIFY2(analyser.failureReason().contains(reason), qPrintable(analyser.failureReason()));
    QVERIFY(analyser.ends().isEmpty());
}

namespace {

// The packets of a merged run's listing with a fault put in: "" none;
// "marker" the second one-packet read gone; "short" the first read further
// in ending before its span; "position" a video packet of it without its
// byte position.
QString withFault(const QString &listing, const QString &fault)
{
    QJsonObject probe = QJsonDocument::fromJson(listing.toUtf8()).object();
    QJsonArray packets = probe.value(QStringLiteral("packets")).toArray();
    const QVector<int> markers = markerReadsOf(packets);
    if (markers.size() < 2)
        return QString();
    if (fault == QLatin1String("marker")) {
        packets.removeAt(markers.at(1));
    } else if (fault == QLatin1String("short")) {
        // The read keeps its packets of one second.
        const double start = packets.at(markers.at(0) + 1).toObject().value(QStringLiteral("pts_time")).toString().toDouble();
        for (int i = markers.at(1) - 1; i > markers.at(0); --i) {
            if (packets.at(i).toObject().value(QStringLiteral("pts_time")).toString().toDouble() >= start + 1)
                packets.removeAt(i);
        }
    } else if (fault == QLatin1String("position")) {
        QJsonObject packet = packets.at(markers.at(0) + 2).toObject();
        packet.remove(QStringLiteral("pos"));
        packets.replace(markers.at(0) + 2, packet);
    }
    probe.insert(QStringLiteral("packets"), packets);
    return QString::fromUtf8(QJsonDocument(probe).toJson());
}

} // namespace

void TestStreamTiming::framesReadAlongSplitOnlyByProof_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("as ffprobe wrote it") << QString();
    QTest::newRow("a marker read gone") << "marker";
    QTest::newRow("a read ending before its span") << "short";
    QTest::newRow("a video packet without its position") << "position";
}

// One ffprobe reads the first seconds and the frame times further in: as
// it wrote them, its reads give what the two runs of their own give; with
// a fault that leaves a read's bounds unproven, the run fails unreported
// and says so, so that the two runs are made.
void TestStreamTiming::framesReadAlongSplitOnlyByProof()
{
    QFETCH(QString, fault);
    const QString clip = TestMedia::makeClip(
        QStringLiteral("streamtiming_along.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=64x48:rate=25:duration=90"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=90"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-c:a"), QStringLiteral("ac3")});
    QVERIFY(!clip.isEmpty());
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const double seconds = 90;
    QVERIFY(FrameTimeSampler::samplePositions(seconds).size() >= 3);

    const StreamTimings apart = measure(clip);
    FrameTimeSampler sampler;
    sampler.setToolPath(QStringLiteral("ffmpeg"), ffmpeg);
    sampler.setStream(0);
    sampler.setDuration(seconds);
    QSignalSpy sampled(&sampler, &Analyser::finished);
    sampler.start(clip);
    QCOMPARE(waitForFinished(sampled), 1);
    QVERIFY(!sampler.runFailed());

    // The real run's listing, then the one with the fault, from the cache.
    AnalysisCache cache;
    const auto readAlong = [&](StreamTimingAnalyser &analyser) {
        analyser.setToolPath(QStringLiteral("ffmpeg"), ffmpeg);
        analyser.setSampleAlong(0, seconds);
        analyser.setCache(&cache);
        QSignalSpy finished(&analyser, &Analyser::finished);
        analyser.start(clip);
        return waitForFinished(finished) == 1;
    };
    {
        StreamTimingAnalyser merged;
        QVERIFY(readAlong(merged));
        QVERIFY(!merged.runFailed());
    }
    QCOMPARE(cache.size(), 1);
    const QString listing = withFault(cache.cbegin()->standardOutput, fault);
    QVERIFY(!listing.isEmpty());
    cache[cache.cbegin().key()] = CachedToolOutput{listing, QString()};
    MessageRecorder messages;
    StreamTimingAnalyser along;
    QVERIFY(readAlong(along));
    QVERIFY(messages.texts(ERROR).isEmpty());
    const StreamTimings timings = along.timings();
    if (!fault.isEmpty()) {
        QVERIFY(along.mergedReadUnsplit());
        QVERIFY(along.runFailed());
        QVERIFY(timings.isEmpty());
        return;
    }
    QVERIFY(!along.mergedReadUnsplit());
    QVERIFY(!along.runFailed());
    QCOMPARE(timings.sampledStream, 0);
    QVERIFY(timings.sampledRuns == sampler.runs());
    // The first seconds as their own run reads them.
    QCOMPARE(timings.streams.keys(), apart.streams.keys());
    for (auto stream = apart.streams.cbegin(); stream != apart.streams.cend(); ++stream) {
        const StreamTimings::Stream &got = timings.streams[stream.key()];
        QCOMPARE(got.type, stream->type);
        QCOMPARE(got.started, stream->started);
        QCOMPARE(got.start, stream->start);
        QCOMPARE(got.lead, stream->lead);
        QCOMPARE(got.listedStart, stream->listedStart);
        QCOMPARE(got.codec, stream->codec);
        QVERIFY(got.packetTimes == stream->packetTimes);
    }
    QCOMPARE(timings.bytesPerSecond, apart.bytesPerSecond);
    QCOMPARE(timings.lengthStored, apart.lengthStored);
}

QTEST_GUILESS_MAIN(TestStreamTiming)
#include "tst_streamtiming.moc"