#include "input/AnalyserTestKit.h"
#include "input/BlurayFixture.h"
#include "input/InputTestFiles.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/Languages.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/RawAnalyser.h"
#include "input/analysers/TimeCodeGrabber.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// The input tab's share of a run: it locks the interface before the run and
// unlocks it when the collector's one finished() arrives. The collector
// itself never touches the lock. shared: the analysis cache of the tab,
// where the owner reopens what it opened before; null for one of its own.
struct Owner : public QObject
{
    explicit Owner(const QString &mkvVersion = QStringLiteral("74.0.0"), AnalysisCache *shared = nullptr)
        : collector(new VdxFileInfoCollector(nullptr, mkvVersion, shared ? shared : &cache))
        , finished(collector.get(), &VdxFileInfoCollector::finished)
    {
        collector->resetInfos();
        const QStringList tools{QStringLiteral("ffmpeg"), QStringLiteral("mplayer"), QStringLiteral("mkvmerge"),
                                QStringLiteral("mkvinfo"), QStringLiteral("mkvextract")};
        for (const QString &name : tools)
            collector->setToolPath(name, QStandardPaths::findExecutable(name));
        collector->setToolPath(QStringLiteral("MediaInfo"), tool("mediainfo"));
        collector->setToolPath(QStringLiteral("tempPath"), temp.path());
        collector->setTsMuxeRCantBeUsed(true);
        collector->setMkvTimeCodeGrabber(new TimeCodeGrabber(nullptr, tool("mkvextract")));
        connect(collector.get(), &VdxFileInfoCollector::finished, this,
                [] { sendMessage(SYSTEM, QStringLiteral("enableGui")); });
    }

    void run(const QStringList &inputs)
    {
        sendMessage(SYSTEM, QStringLiteral("disableGui"));
        collector->setInputs(inputs);
    }

    // Waits for the run's end; the result is null when the run found
    // nothing or failed. Fails the test unless exactly one finished() came.
    DataNode *result(int timeoutMs = 60000)
    {
        const int count = waitForFinished(finished, timeoutMs);
        if (count != 1) {
            QTest::qFail(qPrintable(QStringLiteral("finished() came %1 times").arg(count)), __FILE__, __LINE__);
            return nullptr;
        }
        return finished.at(0).at(0).value<DataNode *>();
    }

    // Every lock was undone, and only by the owner.
    bool lockBalanced() const
    {
        return messages.texts(SYSTEM) == QStringList{QStringLiteral("disableGui"), QStringLiteral("enableGui")};
    }

    QTemporaryDir temp;
    AnalysisCache cache;
    MessageRecorder messages;
    std::unique_ptr<VdxFileInfoCollector> collector;
    QSignalSpy finished;
};

DataNode *child(const QObject *parent, const QString &name)
{
    return parent ? parent->findChild<DataNode *>(name) : nullptr;
}

QString valueOf(const QObject *parent, const QString &name)
{
    const DataNode *node = child(parent, name);
    return node ? node->value() : QString();
}

QList<DataNode *> streams(const DataNode *file, const QString &kind)
{
    return file ? file->findChildren<DataNode *>(kind) : QList<DataNode *>();
}

// Two fraction texts "n/d" of the same value (25000/1000 is 25/1).
bool sameFraction(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char('/'));
    const QStringList y = b.split(QLatin1Char('/'));
    if (x.size() != 2 || y.size() != 2) {
        qWarning() << a << "or" << b << "is no fraction";
        return false;
    }
    const bool same = x.at(0).toLongLong() * y.at(1).toLongLong() == y.at(0).toLongLong() * x.at(1).toLongLong();
    if (!same)
        qWarning() << a << "is not" << b;
    return same;
}

// A file that exists but cannot be executed.
QString unstartableTool(const QTemporaryDir &folder)
{
    return writeFile(folder, QStringLiteral("broken-tool"), "not a program\n");
}

// A Blu-ray folder with two playlists, ffmpeg played by the fake tool with
// the given scenario, and an owner whose collector reads the playlists
// through libbluray.
struct BlurayRun
{
    explicit BlurayRun(const QString &ffmpegScenario)
        : playlists(blurayDisc(folder))
        , ffmpeg(QStringLiteral("ffmpeg"), ffmpegScenario)
    {
        owner.collector->setToolPath(QStringLiteral("ffmpeg"), ffmpeg.path());
        owner.collector->setFfmpegHasLibbluray(true);
    }
    bool isValid() const { return !playlists.isEmpty() && ffmpeg.isValid(); }

    QTemporaryDir folder;
    QString playlists;
    FakeTool ffmpeg;
    Owner owner;
};

// Waits for the collector's playlist choice; false when it was not asked
// exactly once.
bool waitForChoice(QSignalSpy &asked)
{
    if (asked.isEmpty())
        asked.wait(TestTimeouts::ms(60000));
    return asked.count() == 1;
}

} // namespace

class TestFileCollector : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void analysesTestClipsEndToEnd_data();
    void analysesTestClipsEndToEnd();
    void runOfSeveralInputsKeepsEachInput();
    void repeatedRunIsServedFromTheCache();
    void timeCodesOfMatroskaInput();
    void frameRateModeFromItsFrameTimes_data();
    void frameRateModeFromItsFrameTimes();
    void constantMatroskaWithSoundKeepsItsRateAndFrames_data();
    void constantMatroskaWithSoundKeepsItsRateAndFrames();
    void matroskaFlagsAndStretchScan();
    void liveRecordingIsMeasuredFromItsPackets();
    void liveRecordingWithoutClustersIsRefusedWithTheReason();
    void av1VideoIsReadByFfmpeg();
    void videoNoToolDecodesIsNamedAndLeftOut();

    void missingInputEndsRunWithNoResult();
    void missingInputIsSkippedAmongOthers();
    void nonRegularInputIsRefused_data();
    void nonRegularInputIsRefused();
    void emptyInputListEndsRun();
    void knownInputAbortsRun();

    void failingToolFakeTool_data();
    void failingToolFakeTool();
    void stageWatchdogEndsHungToolFakeTool();
    void stageWatchdogStopsHungTimeCodeExtractionFakeTool();
    void audioIdsSortNumericallyFakeTool();
    void avisynthScriptFakeTool_data();
    void avisynthScriptFakeTool();
    void brokenRawInputDoesNotEndRun();

    void copyNeverReplacesKnownValueWithEmpty();
    void resetRootCarriesObjectName();
    void snapNtscFps_data();
    void snapNtscFps();
    void validateMpls_data();
    void validateMpls();
    void findBluRayTitleForLength_data();
    void findBluRayTitleForLength();
    void dtsHDExtensionSize_data();
    void dtsHDExtensionSize();
    void dtsHDExtensionBitrate();

    void blurayPlaylistFakeTool();
    void blurayPlaylistSelectionFakeTool();
    void blurayPlaylistSelectionCancelledFakeTool();
    void blurayPlaylistEmptySelectionFakeTool();
    void blurayPlaylistStaleAnswersAreIgnoredFakeTool();
    void blurayPlaylistChoiceWithoutReceiverFakeTool();
    void blurayPlaylistCollectorDeletedWhileChoosingFakeTool();

private:
    // The answers of the tools on the clips that several functions or rows
    // open with other settings (or beside an input that is refused): only
    // the calls a setting changes run again.
    AnalysisCache m_reopened;
};

void TestFileCollector::initTestCase()
{
    loadResources();
    buildFrameRateFractionTable();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvinfo", "mkvextract");
}

void TestFileCollector::analysesTestClipsEndToEnd_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("size");        // width x height, empty without video
    QTest::addColumn<QString>("frameRate");   // as a fraction
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QStringList>("audio");   // codec/channels/sample rate/language per stream
    QTest::addColumn<QString>("subtitle");    // codec/language
    QTest::addColumn<QStringList>("chapters");

    const QStringList twoLanguages{QStringLiteral("aac/2/48000/eng"), QStringLiteral("ac-3/2/48000/ger")};
    const QStringList chapters{QStringLiteral("Opening"), QStringLiteral("Closing")};
    QTest::newRow("mkv") << TestMedia::mkvClip() << "320x240" << "25/1" << 50 << 2.0 << twoLanguages
                         << "S_TEXT/UTF8/eng" << chapters;
    QTest::newRow("mp4") << TestMedia::mp4Clip() << "320x240" << "25/1" << 50 << 2.0 << twoLanguages
                         << "tx3g/eng" << chapters;
    QTest::newRow("y4m") << TestMedia::y4mClip() << "320x240" << "25/1" << 10 << 0.4 << QStringList() << QString()
                         << QStringList();
    QTest::newRow("wav") << TestMedia::wavClip() << QString() << QString() << 0 << 1.0
                         << QStringList{QStringLiteral("pcm/2/48000/")} << QString() << QStringList();
}

void TestFileCollector::analysesTestClipsEndToEnd()
{
    QFETCH(QString, clip);
    QFETCH(QString, size);
    QFETCH(QString, frameRate);
    QFETCH(int, frames);
    QFETCH(double, seconds);
    QFETCH(QStringList, audio);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, chapters);
    QVERIFY(!clip.isEmpty());

    Owner owner;
    owner.run({clip});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY(owner.lockBalanced());
    QCOMPARE(root->objectName(), QStringLiteral("Vidrax"));
    const QList<DataNode *> files = root->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(files.size(), 1);
    DataNode *file = files.first();
    QCOMPARE(file->objectName(), clip);
    QCOMPARE(valueOf(file, QStringLiteral("Input")), clip);

    const QList<DataNode *> videos = streams(file, QStringLiteral("VideoID"));
    if (size.isEmpty()) {
        QVERIFY(videos.isEmpty());
    } else {
        QCOMPARE(videos.size(), 1);
        DataNode *video = videos.first();
        QCOMPARE(valueOf(video, QStringLiteral("width")) + QLatin1Char('x') + valueOf(video, QStringLiteral("height")),
                 size);
        QVERIFY(sameFraction(decimalToFraction(valueOf(video, QStringLiteral("Frame rate")).toDouble()), frameRate));
        QCOMPARE(valueOf(video, QStringLiteral("Frame count")).toInt(), frames);
        QVERIFY2(qAbs(timeStringToSeconds(valueOf(video, QStringLiteral("Length"))) - seconds) < 0.05,
                 qPrintable(valueOf(video, QStringLiteral("Length"))));
    }

    const QList<DataNode *> audios = streams(file, QStringLiteral("AudioID"));
    QCOMPARE(audios.size(), audio.size());
    for (int i = 0; i < audios.size(); ++i) {
        const QStringList expected = audio.at(i).split(QLatin1Char('/'));
        DataNode *stream = audios.at(i);
        QCOMPARE(valueOf(stream, QStringLiteral("Codec")).toLower(), expected.at(0));
        QCOMPARE(valueOf(stream, QStringLiteral("Channels")), expected.at(1));
        QCOMPARE(valueOf(stream, QStringLiteral("Sample rate")), expected.at(2));
        if (!expected.at(3).isEmpty())
            QVERIFY2(sameLanguage(getLongLanguageThreeForLanguageTwo(valueOf(stream, QStringLiteral("Language")), true),
                                  expected.at(3))
                         || sameLanguage(valueOf(stream, QStringLiteral("Language")), expected.at(3)),
                     qPrintable(valueOf(stream, QStringLiteral("Language"))));
        QVERIFY(qAbs(valueOf(stream, QStringLiteral("Length")).toDouble() - seconds) < 0.1);
        QVERIFY(!valueOf(stream, QStringLiteral("Video delay")).isEmpty());
    }
    if (audio.isEmpty() && clip.endsWith(QLatin1String(".y4m")))
        QVERIFY2(!child(file, QStringLiteral("Audio information")), "a raw YUV input has no audio information");

    const QString subtitles = valueOf(file, QStringLiteral("Subtitles"));
    if (subtitle.isEmpty()) {
        QVERIFY(subtitles.isEmpty());
    } else {
        const int split = subtitle.lastIndexOf(QLatin1Char('/'));
        QCOMPARE(valueOf(file, QStringLiteral("Subtitle count")), QStringLiteral("1"));
        const QStringList record = subtitles.split(QLatin1Char(','));
        QCOMPARE(record.last(), subtitle.left(split));
        QVERIFY2(sameLanguage(getLongLanguageThreeForLanguageTwo(record.at(1), true), subtitle.mid(split + 1)),
                 qPrintable(subtitles));
    }

    if (!chapters.isEmpty()) {
        DataNode *video = videos.first();
        QCOMPARE(valueOf(video, QStringLiteral("Chapter count")).toInt(), chapters.size());
        QCOMPARE(valueOf(video, QStringLiteral("Chapter selection")), QStringLiteral("1-2"));
        const QStringList entries = valueOf(video, QStringLiteral("chapters")).split(CommandText::listSeparator());
        QCOMPARE(entries.size(), chapters.size());
        for (int i = 0; i < chapters.size(); ++i)
            QVERIFY2(entries.at(i).endsWith(chapters.at(i)), qPrintable(entries.at(i)));
    }
    QVERIFY(owner.messages.texts(ERROR).isEmpty());
}

void TestFileCollector::runOfSeveralInputsKeepsEachInput()
{
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    QSignalSpy progress(ProgressDispatcher::instance(),
                        QOverload<double, const QString &>::of(&ProgressDispatcher::progressSignal));
    owner.run({TestMedia::wavClip(), TestMedia::y4mClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY(owner.lockBalanced());
    QVERIFY(child(root, TestMedia::wavClip()));
    QVERIFY(child(root, TestMedia::y4mClip()));
    // Half of the inputs are done before the second starts; the progress is
    // cleared at the end.
    bool half = false;
    for (const QList<QVariant> &entry : progress)
        half = half || (entry.at(0).toDouble() == 50.0 && entry.at(1).toString().contains(QLatin1String("50%")));
    QVERIFY(half);
    QCOMPARE(progress.last().at(0).toDouble(), 0.0);
}

void TestFileCollector::repeatedRunIsServedFromTheCache()
{
    Owner first;
    first.run({TestMedia::mkvClip()});
    DataNode *firstRoot = first.result();
    QVERIFY(firstRoot);
    const QString firstTree = dataNodeToXml(firstRoot);

    // A second collector on the same cache: the tool outputs are known, so
    // the analysers are served from the cache.
    VdxFileInfoCollector second(nullptr, QStringLiteral("74.0.0"), &first.cache);
    second.resetInfos();
    second.setCheckStrechedMKV(false);
    for (auto it = first.collector->tools().constBegin(); it != first.collector->tools().constEnd(); ++it)
        second.setToolPath(it.key(), it.value());
    second.setTsMuxeRCantBeUsed(true);
    // The frame times decide the frame rate mode, as in the first run.
    second.setMkvTimeCodeGrabber(new TimeCodeGrabber(nullptr, tool("mkvextract")));
    QSignalSpy finished(&second, &VdxFileInfoCollector::finished);
    MessageRecorder messages;
    second.setInput(TestMedia::mkvClip());
    QCOMPARE(waitForFinished(finished), 1);
    QVERIFY(messages.containing(ANALYSIS, QStringLiteral("cache hit")).size() >= 5);
    auto *secondRoot = finished.at(0).at(0).value<DataNode *>();
    QVERIFY(secondRoot);
    // The first run also extracted time codes; apart from those the trees agree.
    const auto withoutTimeCodes = [](const QString &tree) {
        QStringList lines = tree.split(QLatin1Char('\n'));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &line) { return line.contains(QLatin1String("name=\"timecode\"")); }),
                    lines.end());
        return lines.join(QLatin1Char('\n'));
    };
    const QString expected = withoutTimeCodes(firstTree);
    const QString actual = withoutTimeCodes(dataNodeToXml(secondRoot));
    QCOMPARE(actual, expected);
}

void TestFileCollector::timeCodesOfMatroskaInput()
{
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    owner.collector->setAdjustMKVFPStoAverage(true);
    owner.run({TestMedia::mkvClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    DataNode *video = child(root, QStringLiteral("VideoID"));
    QVERIFY(video);
    // The times asked for are read by the job that keeps them: the stream
    // names mkvextract and the video's own track (0 from mkvtoolnix 74 on).
    QCOMPARE(valueOf(video, QStringLiteral("Frame times")), QStringLiteral("mkvextract:0"));
    QVERIFY(valueOf(video, QStringLiteral("timecode")).isEmpty());
    QVERIFY(owner.messages.containing(ANALYSIS, QStringLiteral("MKV-Timecodegrabber call")).isEmpty());
    QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QStringLiteral("50"));
    QCOMPARE(valueOf(video, QStringLiteral("Frame rate")), QStringLiteral("25"));
    QVERIFY(owner.messages.containing(LOG, QStringLiteral("Adjusted current")).isEmpty());
}

void TestFileCollector::frameRateModeFromItsFrameTimes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<bool>("extractAsked"); // the setting asks for the time codes
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("frames");       // the frames the file holds; -1: not checked
    QTest::addColumn<bool>("timesKept");   // the job reads the frame times
    QTest::addColumn<QStringList>("sameRun"); // the files one ffmpeg run makes of the recipe; empty: the row's alone

    // Written at a nominal 60 fps with frames only after 1 s every half
    // second: MediaInfo reports a constant 60 fps and frames that are not
    // there.
    const QStringList nominal{"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=60:duration=3", "-vf",
                              "select='lt(t,1)+not(mod(n,30))'", "-fps_mode", "vfr", "-c:v", "libx264", "-preset",
                              "ultrafast"};
    const QStringList constant{"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=25:duration=2", "-c:v", "libx264",
                               "-preset", "ultrafast"};
    // 25 fps for 12 s, 50 fps afterwards: the first seconds alone look
    // constant; the frame times read near the end tell.
    const QStringList lateChange{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=50:duration=30", "-vf",
                                 "select='lt(t,12)*not(mod(n,2))+gte(t,12)'", "-fps_mode", "vfr", "-c:v", "libx264",
                                 "-preset", "ultrafast"};
    const QStringList longConstant{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=30", "-c:v", "libx264",
                                   "-preset", "ultrafast"};
    // The containers of one recipe come from one run, as in the rows below.
    const QStringList longConstantFiles{"collector_longconstant.mkv", "collector_longconstant.mp4",
                                        "collector_longconstant.flv"};
    const QStringList lateChangeFiles{"collector_latechange.mkv", "collector_latechange.mp4"};
    QTest::newRow("nominal rate with frames missing")
        << "collector_nominal.mkv" << nominal << false << "VFR" << -1 << true << QStringList();
    QTest::newRow("constant rate, times not asked for")
        << "collector_constant.mkv" << constant << false << "CFR" << 50 << false << QStringList();
    QTest::newRow("constant rate, times asked for")
        << "collector_constant.mkv" << constant << true << "CFR" << 50 << true << QStringList();
    QTest::newRow("rate changes after the first seconds")
        << "collector_latechange.mkv" << lateChange << false << "VFR" << -1 << true << lateChangeFiles;
    QTest::newRow("constant rate past the first seconds")
        << "collector_longconstant.mkv" << longConstant << false << "CFR" << 750 << false << longConstantFiles;
    // An mp4 or flv opens the same way; a job that keeps the times has
    // ffmpeg list the video's packets.
    QTest::newRow("constant-rate mp4")
        << "collector_longconstant.mp4" << longConstant << false << "CFR" << 750 << false << longConstantFiles;
    QTest::newRow("constant-rate mp4, times asked for")
        << "collector_longconstant.mp4" << longConstant << true << "CFR" << 750 << true << longConstantFiles;
    QTest::newRow("mp4 whose rate changes after the first seconds")
        << "collector_latechange.mp4" << lateChange << false << "VFR" << -1 << true << lateChangeFiles;
    QTest::newRow("constant-rate flv")
        << "collector_longconstant.flv" << longConstant << false << "CFR" << 750 << false << longConstantFiles;
}

void TestFileCollector::frameRateModeFromItsFrameTimes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, recipe);
    QFETCH(bool, extractAsked);
    QFETCH(QString, mode);
    QFETCH(int, frames);
    QFETCH(bool, timesKept);
    QFETCH(QStringList, sameRun);
    // The recipe's inputs are read once for the files of the same run.
    QList<QPair<QString, QStringList>> recipes;
    for (const QString &file : qAsConst(sameRun))
        recipes.append({file, recipe});
    const QString clip = sameRun.isEmpty() ? TestMedia::makeClip(name, recipe) : TestMedia::makeClipAmong(recipes, name);
    QVERIFY(!clip.isEmpty());
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    owner.collector->setExtractTimeCodes(extractAsked);
    // The window's grabber for any other container is there too.
    owner.collector->setFfmpegTimeCodeGrabber(new TimeCodeGrabber(nullptr, tool("ffmpeg")));
    owner.run({clip});
    DataNode *root = owner.result();
    QVERIFY(root);
    DataNode *video = child(root, QStringLiteral("VideoID"));
    QVERIFY(video);
    QCOMPARE(valueOf(video, QStringLiteral("Frame rate mode")), mode);
    if (frames >= 0)
        QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QString::number(frames));
    const QString reader = name.endsWith(QLatin1String(".mkv")) ? QStringLiteral("mkvextract:0") : QStringLiteral("ffmpeg:0");
    QCOMPARE(valueOf(video, QStringLiteral("Frame times")), timesKept ? reader : QString());
    // Opening never reads the whole list, whatever the rate or container:
    // the job that keeps the times reads them.
    QVERIFY(valueOf(video, QStringLiteral("timecode")).isEmpty());
    QVERIFY(owner.messages.containing(ANALYSIS, QStringLiteral("Timecodegrabber call")).isEmpty());
    // A variable rate stands as the top rate the sampled frames run at.
    if (mode == QLatin1String("VFR"))
        QCOMPARE(valueOf(video, QStringLiteral("Frame rate")),
                 name.contains(QLatin1String("nominal")) ? QStringLiteral("60") : QStringLiteral("50"));
}

void TestFileCollector::constantMatroskaWithSoundKeepsItsRateAndFrames_data()
{
    QTest::addColumn<QString>("mkvVersion");
    QTest::addColumn<bool>("extractAsked"); // the setting asks for the time codes
    QTest::newRow("mkvtoolnix 74, times not asked for") << QStringLiteral("74.0.0") << false;
    QTest::newRow("mkvtoolnix 74, times asked for") << QStringLiteral("74.0.0") << true;
    QTest::newRow("mkvtoolnix version unknown, times not asked for") << QString() << false;
    QTest::newRow("mkvtoolnix version unknown, times asked for") << QString() << true;
}

// A constant 25 fps video followed by two sound tracks: the frame times
// read are the video's own, never those of the sound track after it, whose
// uneven steps would make the video variable with the sound's frame count
// and a rate no frame runs at.
void TestFileCollector::constantMatroskaWithSoundKeepsItsRateAndFrames()
{
    QFETCH(QString, mkvVersion);
    QFETCH(bool, extractAsked);
    Owner owner(mkvVersion, &m_reopened);
    owner.collector->setExtractTimeCodes(extractAsked);
    owner.run({TestMedia::mkvClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    DataNode *video = child(root, QStringLiteral("VideoID"));
    QVERIFY(video);
    const QString mode = valueOf(video, QStringLiteral("Frame rate mode"));
    // Without the version the track's times are not read: the mode is what
    // the container analysis left.
    if (mkvVersion.isEmpty())
        QVERIFY2(mode != QLatin1String("VFR"), qPrintable(mode));
    else
        QCOMPARE(mode, QStringLiteral("CFR"));
    QVERIFY2(valueOf(video, QStringLiteral("Frame rate")).startsWith(QLatin1String("25")),
             qPrintable(valueOf(video, QStringLiteral("Frame rate"))));
    QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QStringLiteral("50"));
    // The times asked for are the video track's own (the job reads them);
    // without the version no Matroska track number is certain: ffmpeg lists
    // the video stream's packets for the job instead.
    const QString reader = mkvVersion.isEmpty() ? QStringLiteral("ffmpeg:0") : QStringLiteral("mkvextract:0");
    QCOMPARE(valueOf(video, QStringLiteral("Frame times")), extractAsked ? reader : QString());
    QVERIFY(owner.messages.containing(ANALYSIS, QStringLiteral("Timecodegrabber call")).isEmpty());
}

// A browser's recording stores no length and no index: it opens with the
// length its first and last packets give (its video from the first picture
// to the end of the last one, its sound likewise), the frames that length
// holds at its rate, and the rate mode its frame times show, without a seek
// that would read it whole.
void TestFileCollector::liveRecordingIsMeasuredFromItsPackets()
{
    const QString live = liveRecording();
    QVERIFY(!live.isEmpty());
    Owner owner;
    owner.run({live});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY2(owner.messages.texts(ERROR).isEmpty(), qPrintable(owner.messages.texts(ERROR).join(QLatin1Char('\n'))));
    DataNode *video = child(root, QStringLiteral("VideoID"));
    QVERIFY(video);
    const double length = timeStringToSeconds(valueOf(video, QStringLiteral("Length")));
    QVERIFY2(std::abs(length - 8.0) < 0.05, qPrintable(valueOf(video, QStringLiteral("Length"))));
    QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QStringLiteral("200"));
    // No pictures for two seconds: the rate varies, and the job reads the
    // frame times.
    QCOMPARE(valueOf(video, QStringLiteral("Frame rate mode")), QStringLiteral("VFR"));
    DataNode *audio = child(root, QStringLiteral("AudioID"));
    QVERIFY(audio);
    QVERIFY2(std::abs(valueOf(audio, QStringLiteral("Length")).toDouble() - 8.0) < 0.05,
             qPrintable(valueOf(audio, QStringLiteral("Length"))));
    QCOMPARE(owner.messages.containing(LOG, QStringLiteral("stores no length: it is measured from its packets")).size(), 1);
    QVERIFY(owner.messages.containing(ANALYSIS, QStringLiteral("FrameTimeSampler calling")).isEmpty());
}

// Its header alone holds nothing to read: refused, saying why, and not for
// a count it lacks.
void TestFileCollector::liveRecordingWithoutClustersIsRefusedWithTheReason()
{
    QFile live(liveRecording());
    QVERIFY(live.open(QIODevice::ReadOnly));
    const QByteArray bytes = live.readAll();
    const int cluster = bytes.indexOf(QByteArray::fromHex("1F43B675"));
    QVERIFY(cluster > 0);
    Owner owner;
    const QString header = writeFile(owner.temp, QStringLiteral("header.webm"), bytes.left(cluster));
    QVERIFY(!header.isEmpty());
    owner.run({header});
    DataNode *root = owner.result();
    QVERIFY(!root || !child(root, header));
    const QStringList said = owner.messages.texts(ERROR);
    QVERIFY2(said.size() == 1 && said.first().contains(QStringLiteral("Couldn't analyse ") + header)
                 && !said.first().contains(QStringLiteral("frame count")),
             qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(owner.lockBalanced());
}

// An AV1 track in WebM, as streaming downloads are: mplayer's Matroska
// reader names it without reading it, ffmpeg decodes it. It opens as the
// video it is, marked for ffmpeg.
void TestFileCollector::av1VideoIsReadByFfmpeg()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("collector_av1.webm"),
        {"-f", "lavfi", "-i", "testsrc2=size=128x72:rate=25:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=1000:sample_rate=48000:duration=2", "-c:v", "libsvtav1", "-preset", "12", "-c:a", "libopus"});
    QVERIFY(!clip.isEmpty());
    Owner owner;
    owner.run({clip});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY2(owner.messages.texts(ERROR).isEmpty(), qPrintable(owner.messages.texts(ERROR).join(QLatin1Char('\n'))));
    const QList<DataNode *> videos = streams(root, QStringLiteral("VideoID"));
    QCOMPARE(videos.size(), 1);
    DataNode *video = videos.first();
    QCOMPARE(valueOf(video, QStringLiteral("Format")), QStringLiteral("AV1"));
    QCOMPARE(valueOf(video, QStringLiteral("Only ffmpeg reads")), QStringLiteral("true"));
    QCOMPARE(valueOf(video, QStringLiteral("ffmpegID")), QStringLiteral("0"));
    QCOMPARE(valueOf(video, QStringLiteral("width")) + QLatin1Char('x') + valueOf(video, QStringLiteral("height")),
             QStringLiteral("128x72"));
    QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QStringLiteral("50"));
    QCOMPARE(streams(root, QStringLiteral("AudioID")).size(), 1);
    QCOMPARE(owner.messages.containing(LOG, QStringLiteral("is read and decoded by ffmpeg")).size(), 1);
}

// A video track of a codec nothing here decodes: named at opening and left
// out; the sound still converts.
void TestFileCollector::videoNoToolDecodesIsNamedAndLeftOut()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("collector_vp8.webm"),
        {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=25:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=1000:sample_rate=48000:duration=2", "-c:v", "libvpx", "-deadline", "realtime", "-c:a",
         "libopus"});
    QVERIFY(!clip.isEmpty());
    QFile file(clip);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // The track's codec id, of the same length, one no tool knows.
    const int codec = bytes.indexOf("V_VP8");
    QVERIFY(codec > 0);
    bytes.replace(codec, 5, "V_XYZ");
    Owner owner;
    const QString unknown = writeFile(owner.temp, QStringLiteral("unknown codec.webm"), bytes);
    QVERIFY(!unknown.isEmpty());
    owner.run({unknown});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY(streams(root, QStringLiteral("VideoID")).isEmpty());
    QCOMPARE(streams(root, QStringLiteral("AudioID")).size(), 1);
    const QStringList said = owner.messages.containing(LOG, QStringLiteral("is left out: the installed ffmpeg decodes none"));
    QVERIFY2(said.size() == 1 && said.first().startsWith(QStringLiteral("Video stream 0 of ") + unknown),
             qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY(owner.lockBalanced());
}

void TestFileCollector::matroskaFlagsAndStretchScan()
{
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    owner.collector->setCheckStrechedMKV(true);
    owner.run({TestMedia::mkvClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    // mkvmerge's flags: the first audio track (Matroska track 2) is the
    // default one; only its stream says so.
    QCOMPARE(valueOf(root, QStringLiteral("audioDefault")), QStringLiteral("2"));
    QCOMPARE(valueOf(root, QStringLiteral("subtitleForced")), QStringLiteral("-1"));
    const QList<DataNode *> audios = streams(root, QStringLiteral("AudioID"));
    QCOMPARE(audios.size(), 2);
    QCOMPARE(valueOf(audios.at(0), QStringLiteral("mkvID")), QStringLiteral("2"));
    QCOMPARE(valueOf(audios.at(0), QStringLiteral("default")), QStringLiteral("true"));
    QCOMPARE(valueOf(audios.at(1), QStringLiteral("default")), QStringLiteral("false"));
    // The video track lasts as long as the container says: factor 1.
    DataNode *stretching = child(root, QStringLiteral("Stretching"));
    QVERIFY(stretching);
    QCOMPARE(valueOf(stretching, QStringLiteral("Track_1")), QStringLiteral("1/1"));
    QVERIFY(!owner.messages.containing(LOG, QStringLiteral("Stretch analyse results:")).isEmpty());
}

void TestFileCollector::missingInputEndsRunWithNoResult()
{
    Owner owner;
    owner.run({QStringLiteral("/nonexistent/folder/movie.mkv")});
    QCOMPARE(owner.result(), nullptr);
    QVERIFY(owner.lockBalanced());
    QCOMPARE(owner.messages.containing(LOG, QStringLiteral("/nonexistent/folder/movie.mkv does not exist!")).size(),
             1);
}

void TestFileCollector::missingInputIsSkippedAmongOthers()
{
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    owner.run({QStringLiteral("/nonexistent/movie.mkv"), TestMedia::wavClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    QCOMPARE(root->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QVERIFY(child(root, TestMedia::wavClip()));
}

void TestFileCollector::nonRegularInputIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("character device") << QStringLiteral("device");
}

// A FIFO given as input would block ffmpeg in open() until its silence limit;
// it is refused at once and the next input is analysed.
void TestFileCollector::nonRegularInputIsRefused()
{
    QFETCH(QString, kind);
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    QString input = QStringLiteral("/dev/null");
    if (kind == QLatin1String("fifo")) {
        input = owner.temp.filePath(QStringLiteral("pipe.mkv"));
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    }
    QElapsedTimer clock;
    clock.start();
    owner.run({input, TestMedia::wavClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY(!child(root, input));
    QVERIFY(child(root, TestMedia::wavClip()));
    QCOMPARE(owner.messages.containing(ERROR, QStringLiteral("is not a regular file or folder")).size(), 1);
    QVERIFY(owner.lockBalanced());
    QVERIFY(clock.elapsed() < TestTimeouts::ms(30000));
}

void TestFileCollector::emptyInputListEndsRun()
{
    Owner owner;
    owner.run({});
    QCOMPARE(owner.finished.count(), 1);
    QCOMPARE(owner.finished.at(0).at(0).value<DataNode *>(), nullptr);
    QVERIFY(owner.lockBalanced());
}

void TestFileCollector::knownInputAbortsRun()
{
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    owner.run({TestMedia::wavClip(), TestMedia::wavClip()});
    QCOMPARE(owner.result(), nullptr);
    QCOMPARE(owner.messages.containing(ERROR, QStringLiteral("not added since it's already known")).size(), 1);
    QVERIFY(owner.lockBalanced());
}

void TestFileCollector::failingToolFakeTool_data()
{
    QTest::addColumn<QString>("toolName");
    QTest::addColumn<QString>("scenario"); // empty: a file that cannot be started
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("message");

    const QString mkv = TestMedia::mkvClip();
    const QString wav = TestMedia::wavClip();
    // A Matroska file's stream ids come from ffprobe's listing: ffmpeg's
    // report is read of a WAV file.
    QTest::newRow("ffmpeg does not start") << "ffmpeg" << QString() << wav << int(ERROR) << "could not be started";
    QTest::newRow("ffmpeg crashes") << "ffmpeg" << "crash SEGV\n" << wav << int(ERROR) << "ffmpeg crashed";
    QTest::newRow("mplayer crashes") << "mplayer" << "out ID_AUDIO_ID=0\ncrash ABRT\n" << wav << int(ERROR)
                                     << "mplayer crashed";
    QTest::newRow("mplayer hangs") << "mplayer" << "hang\n" << wav << int(ERROR) << "gave no output for";
    QTest::newRow("MediaInfo exits with an error") << "MediaInfo" << "err cannot read\nexit 2\n" << wav << int(ERROR)
                                                   << "exited with code 2";
    QTest::newRow("mplayer prints garbage") << "mplayer" << "garbage 4096\n" << mkv << int(ERROR)
                                            << "Couldn't analyse " + mkv + ": mplayer gave no usable answer";
}

void TestFileCollector::failingToolFakeTool()
{
    QFETCH(QString, toolName);
    QFETCH(QString, scenario);
    QFETCH(QString, clip);
    QFETCH(int, category);
    QFETCH(QString, message);

    QTemporaryDir folder;
    std::unique_ptr<FakeTool> fake;
    QString path;
    if (scenario.isEmpty()) {
        path = unstartableTool(folder);
    } else {
        fake = std::make_unique<FakeTool>(toolName, scenario);
        VERIFY_FAKE_TOOL(*fake);
        path = fake->path();
    }
    Owner owner;
    // Only a hanging tool needs the short silence limit; the real tools beside
    // the fake one must not meet it on a busy machine.
    owner.collector->setToolTimeout(TestTimeouts::ms(scenario.startsWith(QLatin1String("hang")) ? 1000 : 8000));
    owner.collector->setToolPath(toolName, path);
    QElapsedTimer clock;
    clock.start();
    owner.run({clip});
    QCOMPARE(owner.result(20000), nullptr);
    QVERIFY(clock.elapsed() < TestTimeouts::ms(15000));
    QVERIFY(owner.lockBalanced());
    const QStringList said = owner.messages.containing(MessageTypes(category), message);
    QVERIFY2(!said.isEmpty(), qPrintable(owner.messages.texts(ERROR | POPUP).join(QLatin1Char('\n'))));
    if (category == ERROR) {
        // The collector names the input it gave up on and why.
        QVERIFY2(!owner.messages.containing(ERROR, QStringLiteral("Couldn't analyse ") + clip).isEmpty(),
                 qPrintable(owner.messages.texts(ERROR).join(QLatin1Char('\n'))));
        // One message for the one failed tool, not one from the tool's
        // analyser and another from the collector.
        QVERIFY2(owner.messages.count(ERROR) == 1, qPrintable(owner.messages.texts(ERROR).join(QLatin1Char('\n'))));
    }
    // The stopped tool left nothing running that could report later.
    QTest::qWait(200);
    QCOMPARE(owner.finished.count(), 1);
}

void TestFileCollector::stageWatchdogEndsHungToolFakeTool()
{
    // A tool that keeps printing is not silent, so only the stage watchdog
    // can end it.
    QString scenario;
    for (int i = 0; i < TestTimeouts::ms(100); ++i)
        scenario += QStringLiteral("out still working\npause 100\n");
    FakeTool fake(QStringLiteral("mediainfo"), scenario);
    VERIFY_FAKE_TOOL(fake);
    Owner owner;
    owner.collector->setStageTimeout(TestTimeouts::ms(1500));
    owner.collector->setToolPath(QStringLiteral("MediaInfo"), fake.path());
    QElapsedTimer clock;
    clock.start();
    owner.run({TestMedia::wavClip()});
    QCOMPARE(owner.result(20000), nullptr);
    QVERIFY(clock.elapsed() < TestTimeouts::ms(8000));
    QVERIFY(owner.lockBalanced());
    QCOMPARE(owner.messages.containing(ERROR, QStringLiteral("did not finish within %1 seconds").arg(TestTimeouts::ms(1500) / 1000.0)).size(), 1);
    QTest::qWait(300);
    QCOMPARE(owner.finished.count(), 1);
}

// The time-code grabber belongs to the owner and outlives the run; when the
// watchdog gives its hung extraction up, the extractor must end with the run.
void TestFileCollector::stageWatchdogStopsHungTimeCodeExtractionFakeTool()
{
    FakeTool fake(QStringLiteral("ffmpeg"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(fake);
    // Only an animated GIF's frame delays are still read whole at opening:
    // they are what decides its mode.
    const QString gif = TestMedia::makeClip(QStringLiteral("collector_delays.gif"),
                                            {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10:duration=1"});
    QVERIFY(!gif.isEmpty());
    Owner owner;
    auto *grabber = new TimeCodeGrabber(nullptr, fake.path());
    grabber->setTimeout(0); // only the collector can end it
    owner.collector->setFfmpegTimeCodeGrabber(grabber);
    // Each stage has the limit to itself: the real tools' stages of a GIF
    // this small end far within it.
    owner.collector->setStageTimeout(TestTimeouts::ms(2000));
    owner.run({gif});
    QCOMPARE(owner.result(30000), nullptr);
    QVERIFY(owner.lockBalanced());
    QCOMPARE(owner.messages.containing(ERROR, QStringLiteral("ffmpeg did not finish within")).size(), 1);
    QCOMPARE(fake.invocations().size(), 1);
    QVERIFY(!grabber->isRunning());
    QVERIFY(!grabber->findChild<QProcess *>());
    QTest::qWait(300);
    QCOMPARE(owner.finished.count(), 1);
}

void TestFileCollector::audioIdsSortNumericallyFakeTool()
{
    // mplayer lists the ids 2, 10 and 1; the place of an id in the sorted
    // list is its stream number for MediaInfo, so "2" must come second.
    FakeTool fake(QStringLiteral("mplayer"), QStringLiteral("[match -aid]\n"
                                                            "out ID_AUDIO_NCH=2\n"
                                                            "[default]\n"
                                                            "out ID_VIDEO_ID=0\n"
                                                            "out ID_AUDIO_ID=2\n"
                                                            "out ID_AUDIO_ID=10\n"
                                                            "out ID_AUDIO_ID=1\n"));
    VERIFY_FAKE_TOOL(fake);
    Owner owner;
    owner.collector->setToolPath(QStringLiteral("mplayer"), fake.path());
    owner.run({TestMedia::mp4Clip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    QCOMPARE(valueOf(root, QStringLiteral("AudioIDs")), QStringLiteral("1 ### 2 ### 10"));
    const QList<DataNode *> audios = streams(root, QStringLiteral("AudioID"));
    QCOMPARE(audios.size(), 3);
    QCOMPARE(audios.at(1)->value(), QStringLiteral("2"));
    // Stream "2" is the second audio stream of the file: German.
    QVERIFY(sameLanguage(getLongLanguageThreeForLanguageTwo(valueOf(audios.at(1), QStringLiteral("Language")), true),
                         QStringLiteral("ger")));
    // The place in that order is also the ffmpeg audio index: the third id
    // has no ffmpeg stream.
    QCOMPARE(valueOf(audios.at(1), QStringLiteral("ffmpegID")), QStringLiteral("2"));
    QVERIFY(!child(audios.at(2), QStringLiteral("ffmpegID")));
}

void TestFileCollector::avisynthScriptFakeTool_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("audio");
    QTest::newRow("with audio") << "Color: YV12, Resolution:640x480, Frame rate: 25/1 fps, Length: 250 frames\\n"
                                   "Audio: PCM, Samplerate: 48000 Hz, Channels: 2"
                                << true;
    QTest::newRow("video only") << "Color: YV12, Resolution:640x480, Frame rate: 25/1 fps, Length: 250 frames"
                                << false;
}

void TestFileCollector::avisynthScriptFakeTool()
{
    QFETCH(QString, output);
    QFETCH(bool, audio);
    FakeTool fake(QStringLiteral("clipmeter"), QStringLiteral("out ") + output + QLatin1Char('\n'));
    VERIFY_FAKE_TOOL(fake);
    QTemporaryDir folder;
    const QString script = writeFile(folder, QStringLiteral("movie.avs"),
                                     "BlankClip(length=250, width=640, height=480, fps=25)\n");
    QVERIFY(!script.isEmpty());
    Owner owner;
    owner.collector->setToolPath(QStringLiteral("clipmeter"), fake.path());
    owner.run({script});
    DataNode *root = owner.result();
    QVERIFY(root);
    DataNode *video = child(root, QStringLiteral("VideoID"));
    QVERIFY(video);
    QCOMPARE(valueOf(root, QStringLiteral("VideoIDs")), QStringLiteral("0"));
    QCOMPARE(valueOf(video, QStringLiteral("width")), QStringLiteral("640"));
    QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QStringLiteral("250"));
    QCOMPARE(valueOf(video, QStringLiteral("Frame rate mode")), QStringLiteral("CFR"));
    QCOMPARE(valueOf(video, QStringLiteral("Chapter selection")), QStringLiteral("0-0"));
    QVERIFY(child(root, QStringLiteral("Audio information")));
    DataNode *stream = child(root, QStringLiteral("AudioID"));
    QCOMPARE(stream != nullptr, audio);
    if (audio) {
        QCOMPARE(valueOf(stream, QStringLiteral("Sample rate")), QStringLiteral("48000"));
        QCOMPARE(valueOf(stream, QStringLiteral("Channels")), QStringLiteral("2"));
        QCOMPARE(valueOf(stream, QStringLiteral("Video delay")), QStringLiteral("0"));
    }
}

void TestFileCollector::brokenRawInputDoesNotEndRun()
{
    QTemporaryDir folder;
    const QString broken = writeFile(folder, QStringLiteral("broken.y4m"), "this is no stream header\n");
    QVERIFY(!broken.isEmpty());
    Owner owner(QStringLiteral("74.0.0"), &m_reopened);
    owner.run({broken, TestMedia::wavClip()});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY(!child(root, broken));
    QVERIFY(child(root, TestMedia::wavClip()));
}

void TestFileCollector::copyNeverReplacesKnownValueWithEmpty()
{
    VdxFileInfoCollector collector(nullptr, QStringLiteral("74.0.0"), nullptr);
    RawAnalyser analyser;
    DataNode parent(QStringLiteral("AudioID"));
    new DataNode(QStringLiteral("Length"), QStringLiteral("5400"), &parent);
    analyser.setValue(QStringLiteral("audio_length"), QStringLiteral("   "));
    MessageRecorder messages;
    QCOMPARE(collector.copyAnalyserValue(&analyser, &parent, QStringLiteral("audio_length"), QStringLiteral("Length")),
             QString());
    QCOMPARE(valueOf(&parent, QStringLiteral("Length")), QStringLiteral("5400"));
    QCOMPARE(messages.texts(ANALYSIS), QStringList{QStringLiteral(" -> found no infos for: Length")});
    analyser.setValue(QStringLiteral("audio_length"), QStringLiteral(" 12.5 "));
    QCOMPARE(collector.copyAnalyserValue(&analyser, &parent, QStringLiteral("audio_length"), QStringLiteral("Length")),
             QStringLiteral("12.5"));
    QCOMPARE(parent.findChildren<DataNode *>(QStringLiteral("Length")).size(), 1);
    QCOMPARE(valueOf(&parent, QStringLiteral("Length")), QStringLiteral("12.5"));
}

void TestFileCollector::resetRootCarriesObjectName()
{
    QObject owner;
    auto *collector = new VdxFileInfoCollector(&owner, QStringLiteral("74.0.0"), nullptr);
    QCOMPARE(collector->infos()->value(), QStringLiteral("VdxInfoCollectorBaseDataNode"));
    QCOMPARE(collector->infos()->parent(), &owner);
    collector->resetInfos();
    QCOMPARE(collector->infos()->value(), QStringLiteral("FileInfoCollectorBaseDataNode"));
    QPointer<DataNode> root = collector->infos();
    delete collector;
    QVERIFY(root.isNull());
}

void TestFileCollector::snapNtscFps_data()
{
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("fraction");
    QTest::newRow("23.9") << "23.9" << "24000/1001";
    QTest::newRow("29.9") << "29.9" << "30000/1001";
    QTest::newRow("59.9") << "59.9" << "60000/1001";
    QTest::newRow("119.9") << "119.9" << "120000/1001";
    QTest::newRow("25") << "25" << "25/1";
    QTest::newRow("30") << "30" << "30/1";
}

void TestFileCollector::snapNtscFps()
{
    QFETCH(QString, average);
    QFETCH(QString, fraction);
    const QString snapped = VdxFileInfoCollector::snapNtscFps(average);
    QVERIFY(sameFraction(decimalToFraction(snapped.toDouble()), fraction));
    if (fraction.endsWith(QLatin1String("/1001"))) {
        const QStringList parts = fraction.split(QLatin1Char('/'));
        QVERIFY(qAbs(snapped.toDouble() - parts.at(0).toDouble() / 1001) < 1e-6);
    } else {
        QCOMPARE(snapped, average);
    }
}

void TestFileCollector::validateMpls_data()
{
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<int>("below");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("valid");
    const QString ffmpeg = QStringLiteral("00800.mpls - %1 - Video: 1920x1080/h264; vCount: 1; aCount: 2; sCount: 3");
    const QString mediaInfo = QStringLiteral("00801.mpls - %1 - Video: 1920x1080/AVC; vCount: 1; aCount: 2; "
                                             "size: %2MB");
    QTest::newRow("length 0 never") << false << 0 << ffmpeg.arg(QStringLiteral("00:00:00")) << false;
    QTest::newRow("filter off") << false << 15 << ffmpeg.arg(QStringLiteral("00:01:00")) << true;
    QTest::newRow("14:59 below 15") << true << 15 << ffmpeg.arg(QStringLiteral("00:14:59")) << false;
    QTest::newRow("15:00 at 15") << true << 15 << ffmpeg.arg(QStringLiteral("00:15:00")) << true;
    QTest::newRow("no size field") << true << 1 << ffmpeg.arg(QStringLiteral("01:30:00")) << true;
    QTest::newRow("size too small") << true << 1 << mediaInfo.arg(QStringLiteral("01:30:00"), QStringLiteral("0.5"))
                                    << false;
    QTest::newRow("size at bound") << true << 1 << mediaInfo.arg(QStringLiteral("01:30:00"), QStringLiteral("1"))
                                   << true;
    QTest::newRow("too many audio") << true << 1
                                    << QStringLiteral("00802.mpls - 01:00:00 - vCount: 1; aCount: 9; size: 900MB")
                                    << false;
}

void TestFileCollector::validateMpls()
{
    QFETCH(bool, ignore);
    QFETCH(int, below);
    QFETCH(QString, entry);
    QFETCH(bool, valid);
    VdxFileInfoCollector collector(nullptr, QStringLiteral("74.0.0"), nullptr);
    collector.setIgnoreMPLS(ignore);
    collector.setIgnoreMPLSBelow(below);
    collector.setMplsMinSizeMB(1);
    collector.setMplsMaxACount(8);
    QCOMPARE(collector.validateMpls(entry), valid);
}

void TestFileCollector::findBluRayTitleForLength_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("title");
    QTest::newRow("exact") << 5401.0 << "2";
    QTest::newRow("whole seconds") << 5400.9 << "1";
    QTest::newRow("119 s away") << 5520.0 << "2";
    QTest::newRow("120 s away") << 5521.0 << "";
}

void TestFileCollector::findBluRayTitleForLength()
{
    QFETCH(double, length);
    QFETCH(QString, title);
    VdxFileInfoCollector collector(nullptr, QStringLiteral("74.0.0"), nullptr);
    const QHash<QString, QString> titles{{QStringLiteral("1"), QStringLiteral("5400.0")},
                                         {QStringLiteral("2"), QStringLiteral("5401.0")},
                                         {QStringLiteral("3"), QStringLiteral("60")}};
    QCOMPARE(collector.findBluRayTitleForLength(titles, length), title);
}

namespace {

// An m2ts file of 192-byte packets; the packets of pid carry the payload
// given, all others zeros.
QByteArray m2tsPackets(int pid, const QByteArray &payload, int otherPackets)
{
    QByteArray file;
    constexpr int payloadSize = 185; // bytes 7..191 of a packet
    for (int offset = 0; offset < payload.size(); offset += payloadSize) {
        QByteArray packet(192, '\0');
        packet[4] = 0x47;
        packet[5] = char(0x40 | ((pid >> 8) & 0x1f));
        packet[6] = char(pid & 0xff);
        const QByteArray part = payload.mid(offset, payloadSize);
        packet.replace(7, part.size(), part);
        file += packet;
        for (int i = 0; i < otherPackets; ++i) {
            QByteArray other(192, '\0');
            other[4] = 0x47;
            other[6] = 0x11;
            file += other;
        }
    }
    return file;
}

// One extension substream: the sync pattern, a size field of n (as the
// scanner assembles it) and n + 3 - 3 filler bytes.
QByteArray substream(int n)
{
    QByteArray bytes = QByteArray::fromHex("645820250003");
    const quint8 b0 = quint8((n >> 3) & 0xF0);
    const quint8 b1 = quint8((n & 0x78) << 1);
    const quint8 b2 = quint8((n & 0x07) << 5);
    bytes += char(b0);
    bytes += char(b1);
    bytes += char(b2);
    bytes += QByteArray(n, '\x11');
    return bytes;
}

} // namespace

void TestFileCollector::dtsHDExtensionSize_data()
{
    QTest::addColumn<int>("substreams");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("restrict");
    QTest::addColumn<bool>("extrapolated");
    QTest::newRow("whole file") << 20 << 1000 << true << false;
    QTest::newRow("pattern cut between reads") << 3000 << 700 << true << false;
    QTest::newRow("restricted scan") << 40000 << 100 << true << true;
    QTest::newRow("unrestricted scan") << 40000 << 100 << false << false;
}

void TestFileCollector::dtsHDExtensionSize()
{
    QFETCH(int, substreams);
    QFETCH(int, size);
    QFETCH(bool, restrict);
    QFETCH(bool, extrapolated);
    QByteArray payload;
    for (int i = 0; i < substreams; ++i)
        payload += substream(size);
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("00001.m2ts"), m2tsPackets(0x1100, payload, 1));
    QVERIFY(!path.isEmpty());
    VdxFileInfoCollector collector(nullptr, QStringLiteral("74.0.0"), nullptr);
    collector.setRestrictDtsHDAnalyse(restrict);
    MessageRecorder messages;
    const qint64 total = collector.dtsHDExtensionSize(path, 0x1100);
    const qint64 exact = qint64(substreams) * size;
    QCOMPARE(messages.containing(INFO, QStringLiteral("Analysed the first")).isEmpty(), !extrapolated);
    if (extrapolated) {
        // The sum of the patterns found is scaled up by the share of the file
        // read (which runs ahead of the last pattern taken).
        QVERIFY2(total > qint64(10001) * size && total < exact, qPrintable(QString::number(total)));
    } else {
        QCOMPARE(total, exact);
    }
}

void TestFileCollector::dtsHDExtensionBitrate()
{
    QByteArray payload;
    for (int i = 0; i < 100; ++i)
        payload += substream(1000); // 100000 bytes of extension
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("00001.m2ts"), m2tsPackets(4352, payload, 0));
    QVERIFY(!path.isEmpty());
    VdxFileInfoCollector collector(nullptr, QStringLiteral("74.0.0"), nullptr);
    // 100000 bytes over 8 s are 100 kbit/s; only a format of exactly
    // "dts-hd" has extension substreams to count.
    for (const char *format : {"dts-hd", "DTS-HD", "dts"}) {
        DataNode stream(QStringLiteral("AudioID"), QStringLiteral("4352"));
        new DataNode(QStringLiteral("Format"), QLatin1String(format), &stream);
        new DataNode(QStringLiteral("Length"), QStringLiteral("8"), &stream);
        new DataNode(QStringLiteral("Bit rate"), QStringLiteral("1509"), &stream);
        collector.addDtsHDExtensionBitrate(path, &stream);
        QCOMPARE(valueOf(&stream, QStringLiteral("Bit rate")),
                 QLatin1String(format) == QLatin1String("dts-hd") ? QStringLiteral("1609") : QStringLiteral("1509"));
    }
}

void TestFileCollector::blurayPlaylistFakeTool()
{
    // ffmpeg describes the playlists through libbluray; this fake plays that
    // part and the clip's stream listing, the other tools are real.
    BlurayRun disc(blurayScenario(QStringLiteral("00:00:30.00")));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    owner.collector->setIgnoreMPLSBelow(1);
    owner.collector->setMplsMinSizeMB(1); // no ffmpeg entry has a size: the size test does not apply
    const QString first = playlists + QStringLiteral("/00001.mpls");
    const QString second = playlists + QStringLiteral("/00002.mpls");
    owner.run({first, second});
    DataNode *root = owner.result();
    QVERIFY2(root, qPrintable(owner.messages.texts(ERROR | LOG).join(QLatin1Char('\n'))));
    QVERIFY(owner.lockBalanced());
    QVERIFY(!owner.messages.containing(LOG, QStringLiteral("Analyzing mpls files with ffmpeg")).isEmpty());
    QVERIFY(owner.messages.containing(LOG, QStringLiteral("tsMuxeR")).isEmpty());
    // Only the hour-long playlist passes the one-minute filter.
    QVERIFY(!child(root, second));
    DataNode *file = child(root, first);
    QVERIFY(file);
    const QString clip = QDir(disc.folder.path()).filePath(QStringLiteral("BDMV/STREAM/00001.m2ts"));
    QCOMPARE(valueOf(file, QStringLiteral("PlaylistItems")), clip);
    DataNode *video = child(file, QStringLiteral("VideoID"));
    QVERIFY(video);
    QCOMPARE(valueOf(video, QStringLiteral("PlaylistItems")), clip);
    QCOMPARE(streams(file, QStringLiteral("AudioID")).size(), 1);
}

void TestFileCollector::blurayPlaylistSelectionFakeTool()
{
    BlurayRun disc(blurayScenario(QStringLiteral("00:50:00.00")));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    QSignalSpy asked(owner.collector.get(), &VdxFileInfoCollector::playlistChoiceNeeded);
    const QString first = playlists + QStringLiteral("/00001.mpls");
    const QString second = playlists + QStringLiteral("/00002.mpls");
    owner.run({first, second});
    QVERIFY(waitForChoice(asked));
    // The run waits for the answer: no dialog of its own, no end yet.
    QVERIFY(owner.collector->isWaitingForPlaylistChoice());
    QVERIFY(owner.collector->isRunning());
    QVERIFY(owner.finished.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    const QStringList options = asked.at(0).at(1).toStringList();
    QCOMPARE(options.size(), 2);
    QVERIFY2(options.at(0).startsWith(QStringLiteral("00001.mpls - 01:00:00")), qPrintable(options.at(0)));
    QVERIFY2(options.at(1).startsWith(QStringLiteral("00002.mpls - 00:50:00")), qPrintable(options.at(1)));
    owner.collector->answerPlaylistChoice(asked.at(0).at(0).toInt(), true, {options.first()});
    DataNode *root = owner.result();
    QVERIFY(root);
    QVERIFY(owner.lockBalanced());
    QVERIFY(!owner.collector->isWaitingForPlaylistChoice());
    QVERIFY(child(root, first));
    QVERIFY(!child(root, second));
    // Without mplayer titles MediaInfo's length stands; the frame count
    // follows it.
    DataNode *video = child(child(root, first), QStringLiteral("VideoID"));
    QCOMPARE(valueOf(video, QStringLiteral("Length")), QStringLiteral("2"));
    QCOMPARE(valueOf(video, QStringLiteral("Frame count")), QStringLiteral("50"));
}

void TestFileCollector::blurayPlaylistSelectionCancelledFakeTool()
{
    BlurayRun disc(blurayReport(QStringLiteral("01:00:00.00"), 1));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    // Answered at once, inside the signal, as a receiver may.
    connect(owner.collector.get(), &VdxFileInfoCollector::playlistChoiceNeeded, &owner,
            [&owner](int request) { owner.collector->answerPlaylistChoice(request, false, {}); });
    owner.run({playlists + QStringLiteral("/00001.mpls"), playlists + QStringLiteral("/00002.mpls")});
    QCOMPARE(owner.result(), nullptr);
    QVERIFY(owner.lockBalanced());
    QCOMPARE(owner.messages.containing(LOG, QStringLiteral("MPLS Selection aborted!")).size(), 1);
    QVERIFY(!owner.collector->isWaitingForPlaylistChoice());
    QVERIFY(!owner.collector->isRunning());
}

void TestFileCollector::blurayPlaylistEmptySelectionFakeTool()
{
    BlurayRun disc(blurayReport(QStringLiteral("01:00:00.00"), 1));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    QSignalSpy asked(owner.collector.get(), &VdxFileInfoCollector::playlistChoiceNeeded);
    owner.run({playlists + QStringLiteral("/00001.mpls"), playlists + QStringLiteral("/00002.mpls")});
    QVERIFY(waitForChoice(asked));
    owner.collector->answerPlaylistChoice(asked.at(0).at(0).toInt(), true, {});
    QCOMPARE(owner.result(), nullptr);
    QVERIFY(owner.lockBalanced());
    QCOMPARE(owner.messages.containing(LOG, QStringLiteral("Nothing selected during .mpls selection!")).size(), 1);
}

void TestFileCollector::blurayPlaylistStaleAnswersAreIgnoredFakeTool()
{
    BlurayRun disc(blurayScenario(QStringLiteral("00:50:00.00")));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    QSignalSpy asked(owner.collector.get(), &VdxFileInfoCollector::playlistChoiceNeeded);
    const QString first = playlists + QStringLiteral("/00001.mpls");
    owner.run({first, playlists + QStringLiteral("/00002.mpls")});
    QVERIFY(waitForChoice(asked));
    const int request = asked.at(0).at(0).toInt();
    const QStringList options = asked.at(0).at(1).toStringList();
    QVERIFY(!options.isEmpty());

    // An answer to another request changes nothing: the choice stays open.
    owner.collector->answerPlaylistChoice(request + 1, false, {});
    owner.collector->answerPlaylistChoice(0, true, {options.first()});
    QVERIFY(owner.collector->isWaitingForPlaylistChoice());
    QVERIFY(owner.finished.isEmpty());

    owner.collector->answerPlaylistChoice(request, true, {options.first()});
    QVERIFY(owner.result());
    // A second answer to the settled choice comes too late (an answer acts
    // at once, so its effect would show here).
    owner.collector->answerPlaylistChoice(request, false, {});
    QCOMPARE(owner.finished.count(), 1);
    QVERIFY(child(owner.finished.at(0).at(0).value<DataNode *>(), first));
    QVERIFY(owner.messages.containing(LOG, QStringLiteral("MPLS Selection aborted!")).isEmpty());
    QVERIFY(owner.lockBalanced());
}

void TestFileCollector::blurayPlaylistChoiceWithoutReceiverFakeTool()
{
    BlurayRun disc(blurayReport(QStringLiteral("01:00:00.00"), 1));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    owner.run({playlists + QStringLiteral("/00001.mpls"), playlists + QStringLiteral("/00002.mpls")});
    // Nobody could answer: the run does not wait for ever.
    QCOMPARE(owner.result(TestTimeouts::ms(60000)), nullptr);
    QVERIFY(owner.lockBalanced());
    QCOMPARE(owner.messages.containing(ERROR, QStringLiteral("nobody can choose")).size(), 1);
    QVERIFY(!owner.collector->isWaitingForPlaylistChoice());
}

void TestFileCollector::blurayPlaylistCollectorDeletedWhileChoosingFakeTool()
{
    BlurayRun disc(blurayReport(QStringLiteral("01:00:00.00"), 1));
    QVERIFY2(disc.isValid(), qPrintable(disc.ffmpeg.errorString()));
    Owner &owner = disc.owner;
    const QString &playlists = disc.playlists;
    QSignalSpy asked(owner.collector.get(), &VdxFileInfoCollector::playlistChoiceNeeded);
    owner.run({playlists + QStringLiteral("/00001.mpls"), playlists + QStringLiteral("/00002.mpls")});
    QVERIFY(waitForChoice(asked));
    // The owner drops the collector while the user still chooses: nothing
    // of it runs on (ASan reports any use after the deletion).
    QPointer<VdxFileInfoCollector> collector = owner.collector.get();
    owner.collector.reset();
    QVERIFY(!collector);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(owner.finished.isEmpty());
    QVERIFY(owner.messages.texts(ERROR).isEmpty());
}

QTEST_MAIN(TestFileCollector)
#include "tst_filecollector.moc"
