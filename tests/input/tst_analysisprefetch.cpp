// The file collector's scheduling of tool calls: an identical call runs once
// per analysis, independent calls run side by side, and the runs started
// ahead end with the analysis and report nothing of their own.

#include "input/AnalyserTestKit.h"
#include "input/InputTestFiles.h"

#include "core/helpers/AspectRatios.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/process/ToolProcess.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/AnalysisPrefetch.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDateTime>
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

#include <memory>

namespace {

QString prefetchTool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// A collector set up with the real tools, as the input tab sets it up;
// cache null: the owner gives none.
struct PrefetchAnalysis
{
    explicit PrefetchAnalysis(AnalysisCache *cache)
        : collector(new VdxFileInfoCollector(nullptr, QStringLiteral("74.0.0"), cache))
        , finished(collector.get(), &VdxFileInfoCollector::finished)
    {
        collector->resetInfos();
        for (const char *name : {"ffmpeg", "mplayer", "mkvmerge", "mkvinfo", "mkvextract"})
            collector->setToolPath(QLatin1String(name), prefetchTool(name));
        collector->setToolPath(QStringLiteral("MediaInfo"), prefetchTool("mediainfo"));
        collector->setToolPath(QStringLiteral("tempPath"), temp.path());
        collector->setTsMuxeRCantBeUsed(true);
        collector->setExtractTimeCodes(false);
    }

    // Analyses input with the tools of the table (beside the real ones);
    // the tree, null where the analysis did not end once with one.
    DataNode *analyse(const QString &input, const QHash<QString, QString> &tools)
    {
        for (auto it = tools.cbegin(); it != tools.cend(); ++it)
            collector->setToolPath(it.key(), it.value());
        collector->setInput(input);
        if (waitForFinished(finished, 60000) != 1)
            return nullptr;
        return finished.at(0).at(0).value<DataNode *>();
    }

    QTemporaryDir temp;
    MessageRecorder messages;
    std::unique_ptr<VdxFileInfoCollector> collector;
    QSignalSpy finished;
};

// Waits until no tool child of any ToolProcess is left unreaped.
bool allToolsReaped()
{
    if (ToolProcessRegistry::instance()->isAllReaped())
        return true;
    QSignalSpy reaped(ToolProcessRegistry::instance(), &ToolProcessRegistry::allReaped);
    reaped.wait(TestTimeouts::ms(10000));
    return ToolProcessRegistry::instance()->isAllReaped();
}

// A scenario section that marks its start and end in the journal (their
// times tell when the fake ran) around a hold that lasts until the test puts
// the file "go" into the folder (at most a limit, where it never does).
// The fakes run as analysers do, writing no file: their marks are notes in
// the journal, named after a folder of the test's so that no other test
// function's marks count.
QString heldSection(const QTemporaryDir &marks, const QString &name)
{
    return QStringLiteral("note %1\nawait %2 %3\nnote %4\n")
        .arg(marks.filePath(name + QStringLiteral(".started")))
        .arg(marks.filePath(QStringLiteral("go")))
        .arg(TestTimeouts::ms(5000))
        .arg(marks.filePath(name + QStringLiteral(".ended")));
}

// Lets the held sections of marks go on.
bool letGo(const QTemporaryDir &marks)
{
    QFile go(marks.filePath(QStringLiteral("go")));
    return go.open(QIODevice::WriteOnly);
}

QDateTime markTime(const QTemporaryDir &marks, const QString &name)
{
    for (const FakeTool::Note &note : FakeTool::notes()) {
        if (note.text == marks.filePath(name))
            return QDateTime::fromMSecsSinceEpoch(note.atMs);
    }
    return QDateTime();
}

// mplayer's identification of the mp4 clip as far as the collector reads it
// (two audio ids, one video id), and its answer for one audio stream.
QString mplayerAnswer()
{
    return QStringLiteral("out ID_VIDEO_ID=0\nout ID_AUDIO_ID=1\nout ID_AUDIO_ID=2\nout ID_LENGTH=2.00\n");
}

// The runs of MediaInfo's full report.
int fullReports(const FakeTool &mediainfo)
{
    int count = 0;
    for (const FakeTool::Invocation &run : mediainfo.invocations())
        count += run.arguments.contains(QStringLiteral("--Full")) ? 1 : 0;
    return count;
}

// Wrappers in folder that note each start ("<folder> <name> <arguments>") in
// the journal (an analyser writes no file) and then become the real tool, so
// every real start is counted; the tool table maps the collector's tool
// names to them.
QHash<QString, QString> loggingWrappers(const QTemporaryDir &folder)
{
    QHash<QString, QString> table;
    const QByteArray journal = QByteArray::number(FakeTool::journalDescriptor());
    for (const char *name : {"ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvinfo"}) {
        const QByteArray script = "#!" + prefetchTool("sh").toLocal8Bit() + "\nprintf 'note 0 %s\\n' '"
                                  + folder.path().toLocal8Bit() + " " + name + " '\"$*\" >&" + journal + "\nexec '"
                                  + prefetchTool(name).toLocal8Bit() + "' \"$@\"\n";
        const QString path = writeFile(folder, QLatin1String(name), script);
        if (path.isEmpty() || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return {};
        table.insert(QLatin1String(name) == QLatin1String("mediainfo") ? QStringLiteral("MediaInfo")
                                                                         : QLatin1String(name),
                     path);
    }
    return table;
}

// The starts the wrappers logged, one "<name> <arguments>" per entry.
QStringList loggedStarts(const QTemporaryDir &folder)
{
    QStringList starts;
    const QString tag = folder.path() + QLatin1Char(' ');
    for (const FakeTool::Note &note : FakeTool::notes()) {
        if (note.text.startsWith(tag))
            starts << note.text.mid(tag.size());
    }
    return starts;
}

// The table with its mplayer replaced by a script of folder that notes its
// start as loggingWrappers does and then runs body, where '<mplayer>' is
// the real one. A tool may write no file here: the start goes to the journal.
QHash<QString, QString> withMplayerScript(const QTemporaryDir &folder, QHash<QString, QString> table,
                                          const QString &name, const QByteArray &body)
{
    const QByteArray journal = QByteArray::number(FakeTool::journalDescriptor());
    const QByteArray script = "#!" + prefetchTool("sh").toLocal8Bit() + "\nprintf 'note 0 %s\\n' '"
                              + folder.path().toLocal8Bit() + " mplayer '\"$*\" >&" + journal + "\n"
                              + QByteArray(body).replace("<mplayer>", "'" + prefetchTool("mplayer").toLocal8Bit() + "'");
    const QString path = writeFile(folder, name, script);
    if (table.isEmpty() || path.isEmpty()
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    table.insert(QStringLiteral("mplayer"), path);
    return table;
}

// The logging wrappers of folder (as loggingWrappers made them), but
// mplayer's listing (a run without "-aid") leaves out the line of the sound
// decoder it opened, so the listing can't stand for a sound's own run: the
// analysis as it was before the listing served.
QHash<QString, QString> wrappersWithoutListedDecoder(const QTemporaryDir &folder,
                                                     const QHash<QString, QString> &logging)
{
    // The listing's lines pass through a filter; the exit status is mplayer's.
    return withMplayerScript(folder, logging, QStringLiteral("mplayer-listing"),
                             "case \" $* \" in *' -aid '*) exec <mplayer> \"$@\";; esac\n"
                             "exec 3>&1\ncode=$( { { <mplayer> \"$@\"; echo $? >&4; } | grep -v '^ID_AUDIO_CODEC=' >&3; } 4>&1 )\n"
                             "exit $code\n");
}

// Every value of the node and those below it, one "path=value" a line.
QStringList valuesBelow(const DataNode *node, const QString &path = QString())
{
    QStringList lines{path + node->objectName() + QLatin1Char('=') + node->value()};
    for (const DataNode *child : node->findChildren<DataNode *>(QString(), Qt::FindDirectChildrenOnly))
        lines += valuesBelow(child, path + node->objectName() + QLatin1Char('/'));
    return lines;
}

// The ERROR reports holding part: one failed tool gives exactly one.
QStringList reports(const MessageRecorder &messages, const QString &part)
{
    return messages.containing(ERROR, part);
}

} // namespace

class TestAnalysisPrefetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void identicalCallsRunOncePerAnalysis();
    void independentCallsOverlapFakeTool();
    void matroskaAudioRunsStartWithMkvmergesListFakeTool();
    void failedPrefetchIsReportedOnceFakeTool_data();
    void failedPrefetchIsReportedOnceFakeTool();
    void abortDuringPrefetchFakeTool_data();
    void abortDuringPrefetchFakeTool();
    void headStartIsTakenOver_data();
    void headStartIsTakenOver();
    void headStartOnlyForMediaFiles();
    void soundMplayerFindsNotIsTakenByFfmpeg_data();
    void soundMplayerFindsNotIsTakenByFfmpeg();
    void soundMplayerFindsSomeOfIsTakenByFfmpeg_data();
    void soundMplayerFindsSomeOfIsTakenByFfmpeg();
    void oneSoundIsDescribedByTheListing_data();
    void oneSoundIsDescribedByTheListing();
    void listingStandsForTheSoundItPlays_data();
    void listingStandsForTheSoundItPlays();
    void framesReadAlongOpenAsTheirOwnRuns_data();
    void framesReadAlongOpenAsTheirOwnRuns();
    void unsplitReadOpensWithTheirOwnRuns();
    void streamIdsFromTheListingOpenAsFfmpegsReport_data();
    void streamIdsFromTheListingOpenAsFfmpegsReport();

private:
    // Adds a row of name and recipe (what makeClip takes) whose file one
    // ffmpeg run makes with the other rows' files of the function.
    QTestData &sameRunRow(const char *tag, const QString &name, const QStringList &recipe)
    {
        m_sameRun.append({name, recipe});
        return QTest::newRow(tag) << name << recipe;
    }
    // The rows' files of the function running, as its _data function added
    // them.
    QList<QPair<QString, QStringList>> m_sameRun;
    // What the real tools answered on the WAV clip, for the rows that fake
    // one tool beside them.
    AnalysisCache m_realAnswers;
};

void TestAnalysisPrefetch::initTestCase()
{
    loadResources();
    buildFrameRateFractionTable();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvinfo", "mkvextract", "sh");
}

void TestAnalysisPrefetch::identicalCallsRunOncePerAnalysis()
{
    // Each tool is reached through a wrapper that logs its arguments and
    // then becomes the real tool, so every real start is counted.
    QTemporaryDir wrappers;
    const QHash<QString, QString> tools = loggingWrappers(wrappers);
    QVERIFY(!tools.isEmpty());
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    PrefetchAnalysis analysis(nullptr);
    DataNode *root = analysis.analyse(clip, tools);
    QVERIFY(root);
    QCOMPARE(root->findChildren<DataNode *>(QStringLiteral("VideoID")).size(), 1);
    QCOMPARE(root->findChildren<DataNode *>(QStringLiteral("AudioID")).size(), 2);
    QVERIFY2(analysis.messages.texts(ERROR).isEmpty(), qPrintable(analysis.messages.texts(ERROR).join('\n')));

    const QStringList calls = loggedStarts(wrappers);
    QHash<QString, int> perCommand;
    QHash<QString, int> perProgram;
    for (const QString &call : calls) {
        ++perCommand[call];
        ++perProgram[call.section(' ', 0, 0)];
    }
    for (auto it = perCommand.constBegin(); it != perCommand.constEnd(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 ran %2 times").arg(it.key()).arg(it.value())));
    // MediaInfo's full report serves the video and both audio streams and
    // the subtitle listing; the audio streams' mplayer runs both id listings.
    QCOMPARE(calls.filter(QStringLiteral("--Full")).size(), 1);
    QCOMPARE(perProgram.value(QStringLiteral("mediainfo")), 1);
    // The stream ids come from ffprobe's listing (not wrapped here), which
    // the analysis reads anyway: ffmpeg's report is not asked for.
    QCOMPARE(perProgram.value(QStringLiteral("ffmpeg")), 0);
    QCOMPARE(perProgram.value(QStringLiteral("mkvmerge")), 1);
    // mplayer's identification, which stands for the sound it plays, and
    // the other sound's run.
    QCOMPARE(perProgram.value(QStringLiteral("mplayer")), 2);
}

void TestAnalysisPrefetch::independentCallsOverlapFakeTool()
{
    // mplayer's identification and MediaInfo's report depend only on the
    // input: both start with the analysis, while a chain one after another
    // would start MediaInfo only after mplayer ended. Each is held until both
    // have started, so the chain's order shows in their marks.
    QTemporaryDir marks;
    FakeTool mplayer(QStringLiteral("mplayer"),
                     QStringLiteral("[match -aid]\nout ID_AUDIO_NCH=2\n[default]\n") + heldSection(marks, QStringLiteral("mplayer"))
                         + mplayerAnswer());
    VERIFY_FAKE_TOOL(mplayer);
    // MediaInfo's answer is no report: the run ends there, after both ran.
    FakeTool mediainfo(QStringLiteral("mediainfo"), QStringLiteral("[match --Full]\n")
                                                         + heldSection(marks, QStringLiteral("mediainfo"))
                                                         + QStringLiteral("out no report\n[default]\nout x\n"));
    VERIFY_FAKE_TOOL(mediainfo);
    PrefetchAnalysis analysis(nullptr);
    analysis.collector->setToolPath(QStringLiteral("mplayer"), mplayer.path());
    analysis.collector->setToolPath(QStringLiteral("MediaInfo"), mediainfo.path());
    analysis.collector->setInput(TestMedia::mp4Clip());
    QTRY_VERIFY_WITH_TIMEOUT(markTime(marks, QStringLiteral("mplayer.started")).isValid()
                                 && markTime(marks, QStringLiteral("mediainfo.started")).isValid(),
                             TestTimeouts::ms(10000));
    QVERIFY(letGo(marks));
    QCOMPARE(waitForFinished(analysis.finished, 30000), 1);

    const QDateTime mplayerStarted = markTime(marks, QStringLiteral("mplayer.started"));
    const QDateTime mplayerEnded = markTime(marks, QStringLiteral("mplayer.ended"));
    const QDateTime mediainfoStarted = markTime(marks, QStringLiteral("mediainfo.started"));
    const QDateTime mediainfoEnded = markTime(marks, QStringLiteral("mediainfo.ended"));
    QVERIFY(mplayerStarted.isValid() && mplayerEnded.isValid());
    QVERIFY(mediainfoStarted.isValid() && mediainfoEnded.isValid());
    QVERIFY2(mediainfoStarted < mplayerEnded && mplayerStarted < mediainfoEnded,
             qPrintable(QStringLiteral("mplayer %1..%2, mediainfo %3..%4")
                            .arg(mplayerStarted.toString(Qt::ISODateWithMs), mplayerEnded.toString(Qt::ISODateWithMs),
                                 mediainfoStarted.toString(Qt::ISODateWithMs),
                                 mediainfoEnded.toString(Qt::ISODateWithMs))));
    // Each ran once: the stages took the runs started ahead.
    QCOMPARE(fullReports(mediainfo), 1);
    // The identification ran once; the audio streams' runs (started once it
    // named the streams; the second may be stopped before it gets going
    // when the input ends) at most once each.
    QStringList mplayerRuns;
    for (const FakeTool::Invocation &run : mplayer.invocations())
        mplayerRuns << run.arguments.join(QLatin1Char(' '));
    QCOMPARE(mplayerRuns.filter(QStringLiteral("-aid")).size() + 1, mplayerRuns.size());
    QCOMPARE(mplayerRuns.removeDuplicates(), 0);
    QCOMPARE(reports(analysis.messages, QStringLiteral("mediainfo gave no usable answer")).size(), 1);
}

// mkvmerge's identification of a Matroska file already names its audio
// streams (mplayer numbers them in that order), so their mplayer runs start
// while mplayer's own listing still runs, and each of them runs once.
void TestAnalysisPrefetch::matroskaAudioRunsStartWithMkvmergesListFakeTool()
{
    QTemporaryDir marks;
    const QString identification = QStringLiteral(
        "out [mkv] Track ID 1: video (V_MPEG4/ISO/AVC), -vid 0\nout ID_VIDEO_ID=0\nout ID_AUDIO_ID=0\n"
        "out [mkv] Track ID 2: audio (A_AAC), -aid 0, -alang eng\nout ID_AUDIO_ID=1\n"
        "out [mkv] Track ID 3: audio (A_AC3), -aid 1, -alang ger\nout ID_LENGTH=2.00\n");
    // The listing is held until an audio run has started, or, where none
    // starts beside it, for its limit: then the audio runs start after it.
    FakeTool mplayer(QStringLiteral("mplayer"),
                     QStringLiteral("[match -aid]\nnote %1\nout ID_AUDIO_NCH=2\n[default]\n")
                             .arg(marks.filePath(QStringLiteral("aid.started")))
                         + heldSection(marks, QStringLiteral("mplayer")) + identification);
    VERIFY_FAKE_TOOL(mplayer);
    PrefetchAnalysis analysis(nullptr);
    analysis.collector->setToolPath(QStringLiteral("mplayer"), mplayer.path());
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    analysis.collector->setInput(clip);
    QTRY_VERIFY_WITH_TIMEOUT(markTime(marks, QStringLiteral("aid.started")).isValid(), TestTimeouts::ms(10000));
    QVERIFY(letGo(marks));
    QCOMPARE(waitForFinished(analysis.finished, 30000), 1);
    auto *root = analysis.finished.at(0).at(0).value<DataNode *>();
    QVERIFY(root);
    QCOMPARE(root->findChildren<DataNode *>(QStringLiteral("AudioID")).size(), 2);
    QVERIFY2(analysis.messages.texts(ERROR).isEmpty(), qPrintable(analysis.messages.texts(ERROR).join('\n')));

    const QDateTime audioStarted = markTime(marks, QStringLiteral("aid.started"));
    const QDateTime listingEnded = markTime(marks, QStringLiteral("mplayer.ended"));
    QVERIFY(audioStarted.isValid() && listingEnded.isValid());
    QVERIFY2(audioStarted < listingEnded, qPrintable(QStringLiteral("audio runs %1, listing ended %2")
                                                         .arg(audioStarted.toString(Qt::ISODateWithMs),
                                                              listingEnded.toString(Qt::ISODateWithMs))));
    QStringList audioRuns;
    for (const FakeTool::Invocation &run : mplayer.invocations())
        if (run.arguments.contains(QStringLiteral("-aid")))
            audioRuns << run.arguments.join(QLatin1Char(' '));
    QCOMPARE(audioRuns.size(), 2);
    QCOMPARE(audioRuns.removeDuplicates(), 0);
}

void TestAnalysisPrefetch::failedPrefetchIsReportedOnceFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message"); // the report of the stage that needs the run

    QTest::newRow("exits with an error") << "err cannot read\nexit 2\n" << "mediainfo exited with code 2";
    QTest::newRow("crashes") << "crash SEGV\n" << "mediainfo crashed";
    QTest::newRow("stays silent") << "hang\n" << "gave no output for";
    QTest::newRow("prints no report") << "out garbage\n" << "mediainfo gave no usable answer";
}

void TestAnalysisPrefetch::failedPrefetchIsReportedOnceFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QString, message);

    // The subtitle listing is started ahead as well; the input ends before
    // its stage.
    FakeTool mediainfo(QStringLiteral("mediainfo"), QStringLiteral("[match --Full]\n") + scenario
                                                         + QStringLiteral("[default]\nout x\n"));
    VERIFY_FAKE_TOOL(mediainfo);
    const QString clip = TestMedia::wavClip();
    // The real tools' answers come from the cache an opening of the clip
    // with the real MediaInfo left, one for every row: beside MediaInfo
    // only ffmpeg's report runs (its exit code is cached nowhere), which
    // speaks as it starts.
    if (m_realAnswers.isEmpty()) {
        PrefetchAnalysis opening(&m_realAnswers);
        QVERIFY(opening.analyse(clip, {}));
    }
    AnalysisCache cache = m_realAnswers;
    PrefetchAnalysis analysis(&cache);
    // A fake that speaks at once ends well within the limit; only the
    // silent one waits for it, so its row's is shorter, still far beyond
    // the moment ffmpeg's report begins to speak.
    analysis.collector->setToolTimeout(TestTimeouts::ms(scenario.startsWith(QLatin1String("hang")) ? 1000 : 3000));
    analysis.collector->setToolPath(QStringLiteral("MediaInfo"), mediainfo.path());
    analysis.collector->setInput(clip);
    QCOMPARE(waitForFinished(analysis.finished, 30000), 1);
    QCOMPARE(analysis.finished.at(0).at(0).value<DataNode *>(), nullptr);

    QCOMPARE(fullReports(mediainfo), 1);
    const QStringList errors = analysis.messages.texts(ERROR);
    QVERIFY2(reports(analysis.messages, message).size() == 1, qPrintable(errors.join('\n')));
    QCOMPARE(errors.filter(QStringLiteral("Couldn't analyse ") + clip).size(), 1);
    // A failed run is kept nowhere.
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it)
        QVERIFY2(!it.key().contains(mediainfo.path()), qPrintable(it.key()));
    QVERIFY(allToolsReaped());
    QVERIFY(!analysis.finished.wait(TestTimeouts::ms(300)));
}

void TestAnalysisPrefetch::abortDuringPrefetchFakeTool_data()
{
    QTest::addColumn<bool>("deleteCollector"); // else the stage watchdog aborts the run

    QTest::newRow("stage watchdog") << false;
    QTest::newRow("collector deleted") << true;
}

void TestAnalysisPrefetch::abortDuringPrefetchFakeTool()
{
    QFETCH(bool, deleteCollector);

    // Both runs started ahead hang; the mplayer stage waits for its run.
    FakeTool mplayer(QStringLiteral("mplayer"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(mplayer);
    FakeTool mediainfo(QStringLiteral("mediainfo"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(mediainfo);
    PrefetchAnalysis analysis(nullptr);
    analysis.collector->setToolTimeout(0);
    analysis.collector->setStageTimeout(TestTimeouts::ms(1500));
    analysis.collector->setToolPath(QStringLiteral("mplayer"), mplayer.path());
    analysis.collector->setToolPath(QStringLiteral("MediaInfo"), mediainfo.path());
    analysis.collector->setInput(TestMedia::mp4Clip());
    // Both tools run before the chain gets to either of them.
    QTRY_VERIFY_WITH_TIMEOUT(mplayer.invocations().size() == 1 && fullReports(mediainfo) == 1,
                             TestTimeouts::ms(10000));
    if (deleteCollector) {
        analysis.collector.reset();
        QVERIFY(allToolsReaped());
        QCOMPARE(analysis.finished.count(), 0);
        return;
    }
    QCOMPARE(waitForFinished(analysis.finished, 20000), 1);
    QCOMPARE(analysis.finished.at(0).at(0).value<DataNode *>(), nullptr);
    QCOMPARE(analysis.messages.containing(ERROR, QStringLiteral("did not finish within")).size(), 1);
    QVERIFY(allToolsReaped());
    const int errors = analysis.messages.texts(ERROR).size();
    QVERIFY(!analysis.finished.wait(TestTimeouts::ms(500)));
    QCOMPARE(analysis.messages.texts(ERROR).size(), errors);
    QCOMPARE(mplayer.invocations().size(), 1);
    QCOMPARE(fullReports(mediainfo), 1);
}

void TestAnalysisPrefetch::headStartIsTakenOver_data()
{
    QTest::addColumn<bool>("sameInput"); // else the head start was for another file

    QTest::newRow("same input") << true;
    QTest::newRow("another input") << false;
}

// The calls of a media file started before any collector exists (the
// program's start) are the collector's runs when it analyses that file: no
// tool runs twice and the tree is the one of a plain analysis. Runs for
// another file give nothing to an analysis and end with it.
void TestAnalysisPrefetch::headStartIsTakenOver()
{
    QFETCH(bool, sameInput);
    QTemporaryDir wrappers;
    const QHash<QString, QString> tools = loggingWrappers(wrappers);
    QVERIFY(!tools.isEmpty());
    const QString clip = TestMedia::mkvClip();
    const QString other = TestMedia::mp4Clip();
    QVERIFY(!clip.isEmpty() && !other.isEmpty());
    QObject owner;
    QVERIFY(VdxFileInfoCollector::startHeadStart(sameInput ? clip : other, tools, QStringLiteral("74.0.0"), &owner));
    // Started before any collector: mkvmerge (mkv) or not (mp4), mplayer's
    // identification and MediaInfo's report. No ffmpeg: ffprobe's listing
    // (not wrapped here) gives the stream ids of both containers.
    const int headStarts = sameInput ? 3 : 2;
    QTRY_COMPARE_WITH_TIMEOUT(loggedStarts(wrappers).size(), headStarts, TestTimeouts::ms(20000));

    PrefetchAnalysis analysis(nullptr);
    DataNode *root = analysis.analyse(clip, tools);
    QVERIFY(root);
    QCOMPARE(root->findChildren<DataNode *>(QStringLiteral("VideoID")).size(), 1);
    QCOMPARE(root->findChildren<DataNode *>(QStringLiteral("AudioID")).size(), 2);
    QCOMPARE(root->findChildren<DataNode *>(QStringLiteral("Subtitles")).size(), 1);
    QVERIFY2(analysis.messages.texts(ERROR).isEmpty(), qPrintable(analysis.messages.texts(ERROR).join('\n')));
    QVERIFY(allToolsReaped());

    QHash<QString, int> ofClip;
    for (const QString &call : loggedStarts(wrappers))
        if (call.contains(clip))
            ++ofClip[call.section(' ', 0, 0)];
    QCOMPARE(ofClip.value(QStringLiteral("ffmpeg")), 0);
    QCOMPARE(ofClip.value(QStringLiteral("mkvmerge")), 1);
    QCOMPARE(ofClip.value(QStringLiteral("mediainfo")), 1);
    QCOMPARE(ofClip.value(QStringLiteral("mplayer")), 2); // identification, the sound it does not play
    // The collector took the head start over: none is left for a later one.
    QVERIFY(owner.findChildren<AnalysisPrefetch *>().isEmpty());
}

void TestAnalysisPrefetch::headStartOnlyForMediaFiles()
{
    QTemporaryDir folder;
    const QHash<QString, QString> tools = loggingWrappers(folder);
    QVERIFY(!tools.isEmpty());
    QObject owner;
    const QString script = writeFile(folder, QStringLiteral("a.avs"), "Version()\n");
    for (const QString &input : {TestMedia::y4mClip(), script, folder.filePath(QStringLiteral("missing.mkv")),
                                 folder.path()})
        QVERIFY2(!VdxFileInfoCollector::startHeadStart(input, tools, QStringLiteral("74.0.0"), &owner),
                 qPrintable(input));
    // Without the tools nothing starts either.
    QVERIFY(!VdxFileInfoCollector::startHeadStart(TestMedia::mkvClip(), {}, QStringLiteral("74.0.0"), &owner));
    QVERIFY(loggedStarts(folder).isEmpty());
    QVERIFY(owner.children().isEmpty());
}

void TestAnalysisPrefetch::soundMplayerFindsNotIsTakenByFfmpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<bool>("found"); // whether mplayer finds the sound
    m_sameRun.clear();
    const QStringList recipe{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "mpeg2video", "-c:a", "ac3"};
    // AC-3 in an MPEG-1 system stream, as ffmpeg writes it into .mpg.
    sameRunRow("AC-3 in an MPEG-1 system stream", "mpeg1-ac3.mpg", recipe) << false;
    sameRunRow("AC-3 in an MPEG-2 program stream", "mpeg2-ac3.mpg", recipe + QStringList{"-f", "vob"}) << true;
}

// Sound that ffprobe lists and mplayer finds none of is taken out by
// ffmpeg, and the console says so; not left out of the job in silence.
void TestAnalysisPrefetch::soundMplayerFindsNotIsTakenByFfmpeg()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    const QString clip = TestMedia::makeClipAmong(m_sameRun, name);
    QVERIFY(!clip.isEmpty());
    PrefetchAnalysis analysis(nullptr);
    DataNode *root = analysis.analyse(clip, {});
    QVERIFY(root);
    const QList<DataNode *> streams = root->findChildren<DataNode *>(QStringLiteral("AudioID"));
    QCOMPARE(streams.size(), 1);
    const QString said = QStringLiteral("Audio stream 1 of ") + QDir::toNativeSeparators(clip)
                         + QStringLiteral(" is taken out by ffmpeg: mplayer, which reads the sound for a job, finds "
                                          "no sound in the file.");
    QCOMPARE(analysis.messages.contains(CONSOLE, said), !found);
    QVERIFY(analysis.messages.containing(CONSOLE, QStringLiteral(" is left out")).isEmpty());
    const DataNode *described = streams.constFirst()->findChild<DataNode *>(QStringLiteral("Format"));
    QCOMPARE(described ? described->value() : QString(), QStringLiteral("ac-3"));
    const DataNode *flag = streams.constFirst()->findChild<DataNode *>(QStringLiteral("no mplayer audio extraction"));
    QCOMPARE(flag && flag->value() == QLatin1String("true"), !found);
}

void TestAnalysisPrefetch::soundMplayerFindsSomeOfIsTakenByFfmpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<int>("found"); // the streams mplayer finds
    QTest::addColumn<QStringList>("formats"); // as MediaInfo names them, in ffmpeg's order
    QTest::addColumn<QStringList>("languages"); // likewise; an MPEG-1 system stream holds none
    m_sameRun.clear();
    const QStringList sources{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=660:sample_rate=48000:duration=2", "-map", "0:v", "-map", "1:a", "-map",
                              "2:a", "-c:v", "mpeg2video"};
    const QStringList tagged{"-metadata:s:a:0", "language=ger", "-metadata:s:a:1", "language=fre"};
    // AC-3 beside MP2 in an MPEG-1 system stream: mplayer finds the MP2
    // only, and MediaInfo lists the MP2 first; AAC in LATM beside MP2 in a
    // transport stream likewise (MediaInfo in ffmpeg's order).
    sameRunRow("AC-3 beside MP2 in an MPEG-1 system stream", "mpeg1-two.mpg",
               sources + QStringList{"-c:a:0", "ac3", "-ac:a:0", "1", "-c:a:1", "mp2", "-ac:a:1", "2"})
        << 1 << QStringList{"ac-3", "mp2"} << QStringList{"", ""};
    sameRunRow("LATM beside MP2 in a transport stream", "latm-two.ts",
               sources
                   + QStringList{"-c:a:0", "aac", "-ac:a:0", "1", "-c:a:1", "mp2", "-ac:a:1", "2", "-mpegts_flags", "latm"}
                   + tagged)
        << 1 << QStringList{"aac", "mp2"} << QStringList{"de", "fr"};
    sameRunRow("two MP2 in a transport stream", "mp2-two.ts",
               sources + QStringList{"-c:a", "mp2", "-ac:a:0", "1", "-ac:a:1", "2"} + tagged)
        << 2 << QStringList{"mp2", "mp2"} << QStringList{"de", "fr"};
}

// Where mplayer finds only some of the sound ffprobe lists (its ids point
// at other streams than their place then), every stream is listed by its
// ffmpeg number, described by MediaInfo's section of that stream and taken
// out by ffmpeg, and the console says so once; where mplayer finds all,
// nothing changes.
void TestAnalysisPrefetch::soundMplayerFindsSomeOfIsTakenByFfmpeg()
{
    QFETCH(QString, name);
    QFETCH(int, found);
    QFETCH(QStringList, formats);
    QFETCH(QStringList, languages);
    const QString clip = TestMedia::makeClipAmong(m_sameRun, name);
    QVERIFY(!clip.isEmpty());
    PrefetchAnalysis analysis(nullptr);
    DataNode *root = analysis.analyse(clip, {});
    QVERIFY(root);
    const QList<DataNode *> streams = root->findChildren<DataNode *>(QStringLiteral("AudioID"));
    QCOMPARE(streams.size(), 2);
    const QString said = QStringLiteral("Audio streams 1, 2 of ") + QDir::toNativeSeparators(clip)
                         + QStringLiteral(" are taken out by ffmpeg: mplayer, which reads the sound for a job, finds 1 "
                                          "of its 2 sound streams.");
    QCOMPARE(analysis.messages.contains(CONSOLE, said), found < 2);
    QCOMPARE(analysis.messages.containing(CONSOLE, QStringLiteral(" are taken out by ffmpeg")).size(),
             found < 2 ? 1 : 0);
    QVERIFY(analysis.messages.containing(CONSOLE, QStringLiteral(" is left out")).isEmpty());
    // Each stream's description is its own: its format, language and
    // channels (one, then two) at the ffmpeg number it is taken out by.
    for (int place = 0; place < streams.size(); ++place) {
        const DataNode *stream = streams.at(place);
        const auto value = [stream](const char *key) {
            const DataNode *node = stream->findChild<DataNode *>(QLatin1String(key));
            return node ? node->value() : QString();
        };
        QCOMPARE(value("ffmpegID"), QString::number(place + 1));
        QCOMPARE(value("Format"), formats.at(place));
        QCOMPARE(value("Language"), languages.at(place));
        // mplayer, where it describes the streams, counts its decoder's two
        // channels for a mono MP2.
        if (found < 2)
            QCOMPARE(value("Channels"), QString::number(place + 1));
        QCOMPARE(value("no mplayer audio extraction") == QLatin1String("true"), found < 2);
    }
}

void TestAnalysisPrefetch::oneSoundIsDescribedByTheListing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recipe");
    m_sameRun.clear();
    const QStringList sources{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2"};
    sameRunRow("Matroska", "one-sound.mkv",
               sources + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-metadata:s:a:0",
                                     "language=ger"});
    sameRunRow("MP4", "one-sound.mp4", sources + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    sameRunRow("AVI", "one-sound.avi", sources + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-ac", "2"});
}

// mplayer's listing of a file with one sound plays that sound, as a run
// asking for its id does: the stream is described by the listing, mplayer
// runs once, and the analysis finds what it found with the sound's own run.
void TestAnalysisPrefetch::oneSoundIsDescribedByTheListing()
{
    QFETCH(QString, name);
    const QString clip = TestMedia::makeClipAmong(m_sameRun, name);
    QVERIFY(!clip.isEmpty());
    QStringList described[2];
    int mplayerRuns[2] = {0, 0};
    // One folder of wrappers for both sides, the other tools' calls alike:
    // the second side takes their answers from the first side's cache and
    // runs only its own mplayer.
    QTemporaryDir wrappers;
    const QHash<QString, QString> logging = loggingWrappers(wrappers);
    const QHash<QString, QString> sides[2] = {logging, wrappersWithoutListedDecoder(wrappers, logging)};
    AnalysisCache shared;
    for (int side = 0; side < 2; ++side) {
        const QHash<QString, QString> &tools = sides[side];
        QVERIFY(!tools.isEmpty());
        const int startsBefore = loggedStarts(wrappers).size();
        PrefetchAnalysis analysis(&shared);
        DataNode *root = analysis.analyse(clip, tools);
        QVERIFY(root);
        QVERIFY2(analysis.messages.texts(ERROR).isEmpty(), qPrintable(analysis.messages.texts(ERROR).join('\n')));
        const QList<DataNode *> sounds = root->findChildren<DataNode *>(QStringLiteral("AudioID"));
        QCOMPARE(sounds.size(), 1);
        described[side] = valuesBelow(sounds.first());
        QVERIFY(allToolsReaped());
        for (const QString &call : loggedStarts(wrappers).mid(startsBefore))
            mplayerRuns[side] += call.startsWith(QLatin1String("mplayer ")) ? 1 : 0;
    }
    // The listing alone, against the listing and the sound's own run.
    QCOMPARE(mplayerRuns[0], 1);
    QCOMPARE(mplayerRuns[1], 2);
    QVERIFY2(described[0].contains(QStringLiteral("AudioID/Sample rate=48000")), qPrintable(described[0].join('\n')));
    QCOMPARE(described[0], described[1]);
}

void TestAnalysisPrefetch::listingStandsForTheSoundItPlays_data()
{
    QTest::addColumn<QString>("name"); // empty: the clip with everything (two sounds)
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<QString>("mplayerConfig"); // of the user, empty for none
    QTest::addColumn<int>("mplayerRuns");
    QTest::addColumn<QString>("ownRun"); // the sound the listing may have played, run on its own
    const QStringList sources{"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2",
                              "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                              "-f", "lavfi", "-i", "sine=frequency=880:duration=2",
                              "-f", "lavfi", "-i", "sine=frequency=660:duration=2",
                              "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:a",
                              "-c:v", "libx264", "-preset", "ultrafast", "-c:a:0", "aac", "-c:a:1", "ac3",
                              "-c:a:2", "libmp3lame", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1",
                              "language=ger", "-metadata:s:a:2", "language=fre"};
    QTest::newRow("two sounds, subtitles") << QString() << QStringList() << QString() << 2 << QString();
    // mplayer's listing plays the sound its container marks default.
    m_sameRun.clear();
    sameRunRow("three sounds, the second the default", "second-default.mkv",
               sources + QStringList{"-disposition:a:0", "0", "-disposition:a:1", "default", "-disposition:a:2", "0"})
        << QString() << 3 << QString();
    // The user's mplayer plays German first: the listing plays the second
    // sound, not the one marked default, and must not describe the first.
    sameRunRow("the user's mplayer picks another sound", "first-default.mkv",
               sources + QStringList{"-disposition:a:0", "default", "-disposition:a:1", "0", "-disposition:a:2", "0"})
        << "alang=ger\n" << 4 << "0";
}

// mplayer's listing of a Matroska file with several sounds plays one of
// them: the one its container marks default unless the user's mplayer picks
// another. That sound gets no run of its own where the listing is proven to
// play it (it opened a decoder and plays none of the others, whose own runs
// print other lines); the tree is the one of an analysis whose listing
// stands for no sound (every sound run on its own).
void TestAnalysisPrefetch::listingStandsForTheSoundItPlays()
{
    QFETCH(QString, name);
    QFETCH(QString, mplayerConfig);
    QFETCH(int, mplayerRuns);
    QFETCH(QString, ownRun);
    const QString clip = name.isEmpty() ? TestMedia::mkvClip() : TestMedia::makeClipAmong(m_sameRun, name);
    QVERIFY(!clip.isEmpty());
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    if (!mplayerConfig.isEmpty()) {
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".mplayer")));
        QVERIFY(!writeFile(home, QStringLiteral(".mplayer/config"), mplayerConfig.toUtf8()).isEmpty());
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    struct HomeBack
    {
        QByteArray home;
        ~HomeBack() { qputenv("HOME", home); }
    } homeBack{oldHome};
    QStringList trees[2];
    QStringList runs[2];
    bool ownRunSaid = false;
    // As in oneSoundIsDescribedByTheListing: the second side runs only its
    // own mplayer.
    QTemporaryDir wrappers;
    const QHash<QString, QString> logging = loggingWrappers(wrappers);
    const QHash<QString, QString> sides[2] = {logging, wrappersWithoutListedDecoder(wrappers, logging)};
    AnalysisCache shared;
    for (int side = 0; side < 2; ++side) {
        const QHash<QString, QString> &tools = sides[side];
        QVERIFY(!tools.isEmpty());
        const int startsBefore = loggedStarts(wrappers).size();
        PrefetchAnalysis analysis(&shared);
        DataNode *root = analysis.analyse(clip, tools);
        QVERIFY2(root, qPrintable(analysis.messages.texts(LOG | ERROR).join('\n')));
        QVERIFY2(analysis.messages.texts(ERROR).isEmpty(), qPrintable(analysis.messages.texts(ERROR).join('\n')));
        trees[side] = valuesBelow(root);
        QVERIFY(allToolsReaped());
        for (const QString &call : loggedStarts(wrappers).mid(startsBefore))
            if (call.startsWith(QLatin1String("mplayer ")))
                runs[side] << call;
        if (side == 0)
            ownRunSaid = analysis.messages.contains(
                ANALYSIS, QStringLiteral("sound %1 gets its own run: the id listing may have played another").arg(ownRun));
    }
    QVERIFY2(trees[0].filter(QStringLiteral("AudioID=")).size() >= 2, qPrintable(trees[0].join('\n')));
    QCOMPARE(trees[0], trees[1]);
    QCOMPARE(runs[0].size(), mplayerRuns);
    QCOMPARE(runs[0].removeDuplicates(), 0);
    QCOMPARE(ownRunSaid, !ownRun.isEmpty());
}

namespace {

// Small Matroska media of the kinds a user opens, long enough for frame
// times to be read further in (or, the last, not). Each but the rate change
// is the first seconds of the same sources: a 2-minute picture, two sounds
// and a subtitle file (inputs 0 to 3), so that one run makes them all.
QStringList matroskaKind(const QString &kind)
{
    if (kind == QLatin1String("late rate change"))
        return QStringList{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=50:duration=60", "-vf",
                           "select='lt(t,40)*not(mod(n,2))+gte(t,40)'", "-fps_mode", "vfr", "-c:v", "libx264",
                           "-preset", "ultrafast"};
    const QString srt = TestMedia::auxiliaryFile(
        QStringLiteral("prefetch_along.srt"),
        "1\n00:00:01,000 --> 00:00:03,000\nfirst\n\n2\n00:00:31,000 --> 00:00:33,000\nlater\n\n");
    const QStringList sources{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=120",
                              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=120",
                              "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=120",
                              "-i", srt};
    // The picture and the first sound, for the first seconds.
    const auto first = [](int seconds) {
        return QStringList{"-t", QString::number(seconds), "-map", "0:v", "-map", "1:a"};
    };
    if (kind == QLatin1String("two sounds"))
        return sources + QStringList{"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "libx264", "-preset",
                                     "ultrafast", "-c:a:0", "aac", "-c:a:1", "ac3"};
    if (kind == QLatin1String("b-frames"))
        return sources + first(60) + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "48", "-c:a", "aac"};
    if (kind == QLatin1String("sound first"))
        return sources + QStringList{"-t", "60", "-map", "1:a", "-map", "0:v", "-c:v", "libx264", "-preset",
                                     "ultrafast", "-c:a", "libopus"};
    if (kind == QLatin1String("webm"))
        return sources + first(45) + QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libopus"};
    if (kind == QLatin1String("subtitles"))
        return sources + first(60) + QStringList{"-map", "3:s", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                                                 "ac3", "-c:s", "srt"};
    return sources + first(8) + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
}

// The file of a kind; the kinds of the shared sources come from one run.
QString matroskaClip(const QString &kind)
{
    const auto name = [](const QString &each) {
        return QStringLiteral("prefetch_along_%1.%2")
            .arg(QString(each).replace(QLatin1Char(' '), QLatin1Char('_')),
                 each == QLatin1String("webm") ? QStringLiteral("webm") : QStringLiteral("mkv"));
    };
    if (kind == QLatin1String("late rate change"))
        return TestMedia::makeClip(name(kind), matroskaKind(kind));
    QList<QPair<QString, QStringList>> recipes;
    for (const char *each : {"two sounds", "b-frames", "sound first", "webm", "subtitles", "short"})
        recipes.append({name(QLatin1String(each)), matroskaKind(QLatin1String(each))});
    return TestMedia::makeClipAmong(recipes, name(kind));
}

QString madeOf(const QString &input, const QString &name, const char *program, const QStringList &arguments);

// mkvmerge's copy of clip (its own clusters, cues and laced sound), made
// once beside it; empty on failure.
QString remuxedByMkvmerge(const QString &clip)
{
    return madeOf(clip, QStringLiteral("mkvmerge-") + QFileInfo(clip).fileName(), "mkvmerge",
                  {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("<out>"), QStringLiteral("<in>")});
}

// The tree of one opening, every value a line, and the ffprobe runs it
// started of the timing stage and of the sampler.
struct Opening
{
    QStringList values;
    int timingRuns = 0;
    int samplerRuns = 0;
    QString timingCall;
    int reports = 0; // ffmpeg's reports on the input
};

// merged: the frame times further in read with the first seconds;
// idsFromListing: the stream ids from that run's listing.
Opening openOnce(const QString &clip, bool merged, AnalysisCache *cache = nullptr, bool idsFromListing = true)
{
    Opening opening;
    PrefetchAnalysis analysis(cache);
    analysis.collector->setSampleWithTimingRead(merged);
    analysis.collector->setStreamIdsFromTimingRead(idsFromListing);
    DataNode *root = analysis.analyse(clip, {});
    if (!root)
        return opening;
    opening.values = valuesBelow(root);
    for (const QString &text : analysis.messages.containing(ANALYSIS, QStringLiteral("StreamTimingAnalyser calling"))) {
        ++opening.timingRuns;
        opening.timingCall = text;
    }
    opening.samplerRuns = analysis.messages.containing(ANALYSIS, QStringLiteral("FrameTimeSampler calling")).size();
    opening.reports = analysis.messages.containing(ANALYSIS, QStringLiteral("FFMpegAnalyser calling")).size();
    return opening;
}

// A file made of input by program, once, beside it: arguments name input
// as "<in>" and the file as "<out>"; empty on failure.
QString madeOf(const QString &input, const QString &name, const char *program, const QStringList &arguments)
{
    const QString made = QFileInfo(input).dir().filePath(name);
    if (QFileInfo(made).size() > 0)
        return made;
    QStringList filled;
    for (const QString &argument : arguments)
        filled << (argument == QLatin1String("<in>") ? input : argument == QLatin1String("<out>") ? made : argument);
    QProcess process;
    process.start(prefetchTool(program), filled);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        QFile::remove(made);
        return QString();
    }
    return made;
}

} // namespace

void TestAnalysisPrefetch::framesReadAlongOpenAsTheirOwnRuns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("byMkvmerge"); // the clip as mkvmerge writes it
    QTest::addColumn<bool>("sampled");    // frame times are read further in
    QTest::newRow("two sounds, 2 min") << "two sounds" << false << true;
    QTest::newRow("two sounds, by mkvmerge") << "two sounds" << true << true;
    QTest::newRow("B-frames, key frames every 2 s") << "b-frames" << false << true;
    QTest::newRow("B-frames, by mkvmerge") << "b-frames" << true << true;
    QTest::newRow("rate doubles after 40 s") << "late rate change" << false << true;
    QTest::newRow("sound track before the video") << "sound first" << false << true;
    QTest::newRow("webm, VP8 and Opus") << "webm" << false << true;
    QTest::newRow("subtitles, by mkvmerge") << "subtitles" << true << true;
    QTest::newRow("8 s, nothing further in") << "short" << false << false;
}

// Reading the frame times further in with the first seconds, one ffprobe
// for both, opens every kind of Matroska file field for field as the two
// runs of their own do.
void TestAnalysisPrefetch::framesReadAlongOpenAsTheirOwnRuns()
{
    QFETCH(QString, kind);
    QFETCH(bool, byMkvmerge);
    QFETCH(bool, sampled);
    QString clip = matroskaClip(kind);
    QVERIFY(!clip.isEmpty());
    if (byMkvmerge)
        clip = remuxedByMkvmerge(clip);
    QVERIFY(!clip.isEmpty());
    // The one run opens first, on its own; the two runs' opening then takes
    // the calls both make (mkvmerge, mplayer, MediaInfo) from its cache,
    // as one tab's cache serves them, and starts only its timing runs.
    AnalysisCache shared;
    const Opening along = openOnce(clip, true, &shared);
    const Opening apart = openOnce(clip, false, &shared);
    QVERIFY(!apart.values.isEmpty());
    QCOMPARE(along.values, apart.values);
    QCOMPARE(along.timingRuns, 1);
    QCOMPARE(apart.samplerRuns, sampled ? 1 : 0);
    QCOMPARE(along.samplerRuns, 0);
    // The one run reads there: the one-packet reads between its reads.
    QCOMPARE(along.timingCall.contains(QLatin1String("0%+#1")), sampled);
}

// An answer of the one run whose reads can't be told apart (a marker read
// gone, as a cache might hold it) is not used: the opening runs the two
// calls of their own and gives the same tree.
void TestAnalysisPrefetch::unsplitReadOpensWithTheirOwnRuns()
{
    const QString clip = matroskaClip(QStringLiteral("b-frames"));
    QVERIFY(!clip.isEmpty());
    AnalysisCache cache;
    QVERIFY(!openOnce(clip, true, &cache).values.isEmpty());
    // The two runs' opening takes the calls both make from a copy of the
    // one run's cache; the reopening below sees none of its answers.
    AnalysisCache common = cache;
    const Opening apart = openOnce(clip, false, &common);
    QString merged;
    QString identification;
    for (auto entry = cache.cbegin(); entry != cache.cend(); ++entry) {
        if (entry.key().contains(QLatin1String("0%+#1")))
            merged = entry.key();
        if (entry.key().contains(QLatin1String("mkvmerge")))
            identification = entry.key();
    }
    QVERIFY(!merged.isEmpty());
    // mkvmerge runs again, and the opening waits for it as the first did.
    QVERIFY(cache.remove(identification) == 1);
    // Without its first marker read (the video's first packet, where the
    // video's byte position goes back) the packets of the first seconds run
    // on into the next read.
    QJsonObject probe = QJsonDocument::fromJson(cache.value(merged).standardOutput.toUtf8()).object();
    QJsonArray packets = probe.value(QStringLiteral("packets")).toArray();
    const QVector<int> markers = markerReadsOf(packets);
    QVERIFY(!markers.isEmpty());
    packets.removeAt(markers.constFirst());
    probe.insert(QStringLiteral("packets"), packets);
    cache.insert(merged, CachedToolOutput{QString::fromUtf8(QJsonDocument(probe).toJson()), QString()});

    const Opening reopened = openOnce(clip, true, &cache);
    QCOMPARE(reopened.values, apart.values);
    // The one run's answer, then the first seconds and the sampler apart.
    QCOMPARE(reopened.timingRuns, 2);
    QCOMPARE(reopened.samplerRuns, 1);
}

namespace {

// The listing rows' own files, each its output options: one ffmpeg run
// reads a picture and two sounds (inputs 0, 1, 2) once and writes them all.
const QList<QPair<QString, QStringList>> &listingOutputs()
{
    static const QList<QPair<QString, QStringList>> outputs = [] {
        const QStringList both{"-map", "0:v", "-map", "1:a", "-map", "2:a"};
        const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast"};
        const QStringList sound{"-map", "1:a"};
        return QList<QPair<QString, QStringList>>{
            {"ids_two.mp4",
             both + h264 + QStringList{"-c:a", "aac", "-metadata:s:a:0", "language=ger", "-metadata:s:a:1", "language=fre"}},
            {"ids.mov", both + h264 + QStringList{"-c:a", "pcm_s16le"}},
            {"ids.avi", both + QStringList{"-c:v", "mpeg4", "-bf", "2", "-c:a", "libmp3lame"}},
            {"ids.webm", both + QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libvorbis"}},
            {"ids_sound.mkv", sound + QStringList{"-c:a", "flac"}},
            {"ids.ts", both + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2"}},
            {"ids.vob", both + QStringList{"-c:v", "mpeg2video", "-c:a", "ac3", "-f", "vob"}},
            {"ids.ogg", both + QStringList{"-c:v", "libtheora", "-c:a", "libvorbis"}},
            {"ids.flac", sound},
            {"ids.mp3", sound},
            {"ids_ps.avi", both + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
        };
    }();
    return outputs;
}

// The file of a listing row made by that one run; empty where the name is
// none of its outputs or ffmpeg failed.
QString listingClip(const QString &name)
{
    const QStringList sources{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=3",
                              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3",
                              "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=44100:duration=3"};
    QList<QPair<QString, QStringList>> outputs;
    int place = -1;
    for (const auto &output : listingOutputs()) {
        place = output.first == name ? outputs.size() : place;
        outputs.append({QStringLiteral("prefetch_") + output.first, output.second});
    }
    const QStringList made = place < 0 ? QStringList() : TestMedia::makeClips(sources, outputs);
    return made.isEmpty() ? QString() : made.at(place);
}

} // namespace

void TestAnalysisPrefetch::streamIdsFromTheListingOpenAsFfmpegsReport_data()
{
    QTest::addColumn<QString>("name");    // a file of listingOutputs, or one made apart
    QTest::addColumn<bool>("listed");     // the listing gives the ids, no ffmpeg report is read
    QTest::addColumn<int>("timingCalls"); // the timing run's calls, a cache hit after ffmpeg's report counted

    QTest::newRow("mkv, two sounds, subtitles, chapters") << "mkv" << true << 1;
    QTest::newRow("mp4, two sounds, subtitles") << "mp4" << true << 1;
    QTest::newRow("mp4, two sounds, tagged") << "ids_two.mp4" << true << 1;
    QTest::newRow("mkv turned by its roll") << "turned.mkv" << true << 1;
    QTest::newRow("mp4 turned by its display matrix") << "turned.mp4" << true << 1;
    QTest::newRow("mov, PCM") << "ids.mov" << true << 1;
    QTest::newRow("avi, MPEG-4 ASP and MP3") << "ids.avi" << true << 1;
    QTest::newRow("webm, VP8 and Vorbis") << "ids.webm" << true << 1;
    QTest::newRow("mkv, rate doubles after 40 s") << "vfr.mkv" << true << 1;
    QTest::newRow("mkv with a cover picture") << "cover.mkv" << true << 1;
    QTest::newRow("mkv, sound only") << "ids_sound.mkv" << true << 1;
    QTest::newRow("transport stream") << "ids.ts" << false << 1;
    QTest::newRow("mpeg-ps, as on a DVD") << "ids.vob" << false << 1;
    QTest::newRow("ogg, Theora and Vorbis") << "ids.ogg" << false << 1;
    QTest::newRow("wav") << "wav" << false << 1;
    QTest::newRow("flac") << "ids.flac" << false << 1;
    QTest::newRow("mp3") << "ids.mp3" << false << 1;
    // The container is what ffprobe finds, not what the name says: ffmpeg's
    // report is read after the listing, whose answer the cache then holds.
    QTest::newRow("program stream named .avi") << "ids_ps.avi" << false << 2;
}

// Where ffprobe's listing of the streams stands for ffmpeg's report (a
// container naming every stream in its header), every field of the opening
// is what ffmpeg's report gave, and no ffmpeg runs; elsewhere ffmpeg's report
// is read as before. Both ways read the frame times with the first seconds.
void TestAnalysisPrefetch::streamIdsFromTheListingOpenAsFfmpegsReport()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QFETCH(int, timingCalls);
    QString clip = listingClip(name);
    if (name == QLatin1String("mkv"))
        clip = TestMedia::mkvClip();
    else if (name == QLatin1String("mp4"))
        clip = TestMedia::mp4Clip();
    else if (name == QLatin1String("wav"))
        clip = TestMedia::wavClip();
    else if (name == QLatin1String("vfr.mkv"))
        // The clip of the frame-time rows whose rate doubles.
        clip = matroskaClip(QStringLiteral("late rate change"));
    else if (name.startsWith(QLatin1String("turned"))) {
        // Audio first, so that the video's display matrix follows another stream.
        const QString stored = TestMedia::makeClip(
            QStringLiteral("prefetch_stored.mkv"), {"-f", "lavfi", "-i", "sine=duration=2", "-f", "lavfi", "-i",
                                                    "testsrc2=size=64x48:rate=25:duration=2", "-map", "0:a", "-map",
                                                    "1:v", "-c:a", "aac", "-c:v", "libx264", "-preset", "ultrafast"});
        clip = madeOf(stored, QStringLiteral("prefetch_turned.mkv"), "mkvmerge",
                      {"-q", "-o", "<out>", "--projection-pose-roll", "1:-90", "<in>"});
        if (name.endsWith(QLatin1String(".mp4")))
            clip = madeOf(clip, QStringLiteral("prefetch_turned.mp4"), "ffmpeg",
                          {"-v", "error", "-y", "-i", "<in>", "-c", "copy", "<out>"});
    } else if (name == QLatin1String("cover.mkv")) {
        const QString cover = madeOf(TestMedia::mkvClip(), QStringLiteral("prefetch_cover.jpg"), "ffmpeg",
                                     {"-v", "error", "-y", "-i", "<in>", "-frames:v", "1", "<out>"});
        clip = madeOf(TestMedia::mkvClip(), QStringLiteral("prefetch_cover.mkv"), "mkvmerge",
                      {"-q", "-o", "<out>", "--attachment-mime-type", "image/jpeg", "--attachment-name", "cover.jpg",
                       "--attach-file", cover, "<in>"});
    }
    QVERIFY(!clip.isEmpty());
    // The listing's way opens first, on its own; ffmpeg's report way then
    // takes the calls both make from its cache, as one tab's cache serves
    // them.
    AnalysisCache shared;
    const Opening now = openOnce(clip, true, &shared);
    const Opening before = openOnce(clip, false, &shared, false);
    QVERIFY(!before.values.isEmpty());
    QCOMPARE(now.values, before.values);
    QCOMPARE(before.reports, 1);
    QCOMPARE(now.reports, listed ? 0 : 1);
    QCOMPARE(now.timingRuns, timingCalls);
}

QTEST_GUILESS_MAIN(TestAnalysisPrefetch)
#include "tst_analysisprefetch.moc"
