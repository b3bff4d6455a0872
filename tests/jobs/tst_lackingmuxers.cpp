// MP4Box and tsMuxeR, which Debian lacks, are held to the calls the
// program's own builders make: every builder that calls either tool is
// driven here over the settings that shape its call, each call is read
// whole, and each option of the tool's table is one some builder gives. An
// option no builder gives is one only a stored call could use, so it has no
// place in the table.
#include "AudioExtractionSetup.h"
#include "calls/ExtractionFixture.h"
#include "calls/Mp4MuxFixture.h"
#include "calls/MuxInformationFixture.h"
#include "calls/extraction/TsMuxeRExtractionCalls.h"
#include "calls/extraction/VideoExtractionCalls.h"
#include "calls/muxing/M2tsMuxing.h"
#include "core/CommandText.h"
#include "core/helpers/TextFiles.h"
#include "core/tables/ResourceTables.h"
#include "subtitles/SubtitleExtractor.h"
#include "subtitles/SubtitleQueueConverter.h"
#include "subtitles/SubtitleStreams.h"
#include "support/FakeTool.h"
#include "support/LackingToolCalls.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the subtitle extractor on one stream with the fake tool standing in
// for toolName; the extractor's messages are kept in messages.
bool runExtractor(FakeTool &tool, const QString &toolName, const QString &input,
                  const QHash<QString, QString> &stream, const QString &outputBase)
{
    auto node = subtitleStream(input, stream);
    SubtitleExtractor extractor(nullptr, nullptr, QStringLiteral("74.0.0"));
    extractor.setTool(toolName, tool.path());
    // It ends with one of the two signals.
    QEventLoop ended;
    QObject::connect(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted), &ended,
                     [&ended] { ended.exit(0); });
    QObject::connect(&extractor, &SubtitleExtraction::aborted, &ended, [&ended] { ended.exit(1); });
    QTimer::singleShot(TestTimeouts::ms(20000), &ended, [&ended] { ended.exit(2); });
    extractor.extractSubtitle(node.get(), false, QStringLiteral("25"), 0, outputBase, false, QStringLiteral("2.6.12"),
                              false);
    return ended.exec() == 0;
}

// The MUXOPT text the extractor logged, from its MUXOPT line to the next
// message.
QString loggedMeta(const MessageRecorder &messages)
{
    for (const QString &text : messages.containing(PROCESSING, QStringLiteral("MUXOPT "))) {
        const int at = text.indexOf(QLatin1String("MUXOPT "));
        return text.mid(at);
    }
    return QString();
}

} // namespace

class TestLackingMuxers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }
    void mp4BoxTableIsWhatTheBuildersGiveWithoutTheTool();
    void tsMuxerTableIsWhatTheBuildersGiveWithoutTheTool();
};

// MP4Box: the mp4 mux over every setting, the video and the audio taken out
// of an mp4 (whole and by chapters), a text subtitle made timed text, and
// the subtitle extractor's export of each kind (its call as the fake tool
// saw it; Debian lacks MP4Box).
void TestLackingMuxers::mp4BoxTableIsWhatTheBuildersGiveWithoutTheTool()
{
    LackingToolCalls calls(QStringLiteral("MP4Box"));
    for (const Mp4MuxFixture::Mux &mux : Mp4MuxFixture::muxesOfEverySetting())
        calls.addCallList(mux.run());

    for (const char *format : {"AVC", "HEVC", "MPEG-4 Visual"}) {
        for (const bool chapters : {false, true}) {
            ExtractionSource source(QStringLiteral("/in/my clip.mp4"));
            source.setValue(QStringLiteral("Format"), QLatin1String(format));
            source.output = QStringLiteral("/o/movie.mp4");
            if (chapters) {
                // Chapters 2 and 3 of four, cut, of a stream whose length
                // the analysers didn't give: MP4Box takes out the cut.
                source.setValue(QStringLiteral("Chapter selection"), QStringLiteral("2-3"));
                source.setValue(QStringLiteral("Length"), QString());
                source.setCut(12.5, 80);
            }
            calls.addCallList(generateVideoExtractionCall(source.context(), false, false, QString()));
        }
    }

    {
        AudioExtractionSetup::Setup setup;
        QStringList entry = AudioExtractionSetup::ac3Entry(QStringLiteral("/media/in put.mp4"));
        entry[AudioQueueEntry::Mp4Id] = QStringLiteral("3");
        setup.creator->extractAudioWithMP4Box(setup.main, entry, setup.misc, setup.cutApplied,
                                              AudioExtractionSetup::jobId);
        QCOMPARE(setup.calls.size(), 1);
        calls.addCallText(setup.calls.first());
    }

    for (const char *subtitle : {"/in/movie.SRT", "/in/movie.sub"}) {
        QString entry = Mp4MuxFixture::subtitleEntry(QLatin1String(subtitle), false, false);
        SubtitleQueueConverter::convertEntryForMp4(entry, QStringLiteral("/tmp/work"));
        const QString call = entry.mid(entry.indexOf(QLatin1String("MP4Box ")));
        calls.addCallText(call.section(CommandText::fieldSeparator(), 0, 0));
    }

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(saveTextTo(QStringLiteral("mp4"), input) == 0);
    // Each export: the stream's type and the output base (a type of no
    // codec keeps the base's extension).
    for (const QStringList &export_ : {QStringList{"tx3g", "base"}, QStringList{"S_VOBSUB", "base"},
                                       QStringList{"S_TEXT/ASS", "base"}, QStringList{"text", "base.ttxt"}}) {
        FakeTool mp4Box(QStringLiteral("MP4Box"), QStringLiteral("write {after:-out} 1\n"));
        VERIFY_FAKE_TOOL(mp4Box);
        // Only the call counts here: a VobSub pair the fake doesn't write
        // ends the run without a file.
        runExtractor(mp4Box, QStringLiteral("MP4Box"), input,
                     {{"SubtitleID", "3"}, {"Typ", export_.at(0)}, {"Language", "eng"}}, dir.filePath(export_.at(1)));
        QVERIFY2(mp4Box.invocations().size() == 1, qPrintable(export_.join(QLatin1Char(' '))));
        calls.add(QStringLiteral("MP4Box"), mp4Box.invocations().first().arguments);
    }

    const QStringList failures = calls.failures();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// tsMuxeR: the audio taken out whole, by a selection and by a chapter; the
// video taken out whole and cut; the mux for m2ts, Blu-ray and AVCHD with
// chapters, split and not; the subtitle extractor's meta file. Each call is
// read with its meta file written (Debian lacks tsMuxeR).
void TestLackingMuxers::tsMuxerTableIsWhatTheBuildersGiveWithoutTheTool()
{
    LackingToolCalls calls(QStringLiteral("tsMuxeR"));
    AudioExtractionSetup::addTsMuxerCallsOfAudioExtraction(calls);

    QTemporaryDir folder;
    int n = 0;
    // The call with its meta file (the list's GENERATE text) written.
    const auto addWithMeta = [&](const QStringList &list) {
        QString meta;
        for (const QString &entry : list) {
            if (entry.startsWith(QLatin1String("GENERATE :*: ")))
                meta = CommandText::splitOutsideQuotes(entry, CommandText::fieldSeparator()).mid(2).join(
                    QStringLiteral("\r\n"));
        }
        for (const QString &entry : list) {
            if (!entry.startsWith(QLatin1String("tsMuxeR ")))
                continue;
            const QString file = folder.filePath(QStringLiteral("m%1.meta").arg(n++));
            QVERIFY(saveTextTo(meta, file) == 0);
            QStringList arguments =
                CommandText::splitArguments(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0));
            arguments.removeFirst();
            arguments[0] = file;
            calls.add(QStringLiteral("tsMuxeR"), arguments);
        }
    };

    for (const double cutEnd : {0.0, 80.0}) {
        ExtractionSource source(QStringLiteral("/bd/PLAYLIST/00800.mpls"));
        source.setValue(QStringLiteral("VideoID"), QStringLiteral("4113"));
        source.setValue(QStringLiteral("Frame rate"), QStringLiteral("23.976"));
        source.setValue(QStringLiteral("PlaylistItems"), QStringLiteral("/bd/STREAM/00001.m2ts"));
        source.setCut(cutEnd > 0 ? 12.5 : 0.0, cutEnd);
        addWithMeta(generateTsVideoExtractionCall(source.context(), cutEnd > 0, false, QStringLiteral("2.6.12")));
    }

    for (const char *target : {"m2ts", "Blu-ray", "AVCHD"}) {
        for (const bool split : {false, true}) {
            MiscModelJobElement misc;
            misc.defaultTempPath = folder.path();
            misc.outputDir = QStringLiteral("/out");
            misc.splitOutput = split;
            misc.splitOutputEach = QStringLiteral("700");
            const QString information =
                muxInformation({{CallInfo::AspectRatio, "16:9"}, {CallInfo::FrameCountAndRate, "1000/23.976"},
                                {CallInfo::ChapterSelection, "0-0"}});
            addWithMeta(generateM2tsMuxCall(
                QLatin1String(target), {information, QStringLiteral("/t/movie.264")}, {QStringLiteral("/t/movie.ac3")},
                QStringLiteral("Source_1 :*: 00:00:00.000 :*: A :*: x ### Source_1 :*: 00:12:31.480 :*: B :*: x"),
                QString(), QString(), QStringLiteral("/out/movie.m2ts"), misc, QStringLiteral("2.6.12")));
        }
    }

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("Film.m2ts"));
    QVERIFY(saveTextTo(QStringLiteral("ts"), input) == 0);
    {
        MessageRecorder messages;
        FakeTool tsMuxeR(QStringLiteral("tsMuxeR"), QStringLiteral("text {arg2}/Film.track_4608.sup PGS\n"));
        VERIFY_FAKE_TOOL(tsMuxeR);
        QVERIFY(runExtractor(tsMuxeR, QStringLiteral("tsMuxeR"), input,
                             {{"SubtitleID", "4608"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}},
                             dir.filePath(QStringLiteral("x.mkv"))));
        QCOMPARE(tsMuxeR.invocations().size(), 1);
        const QString meta = folder.filePath(QStringLiteral("subtitle.meta"));
        QVERIFY(saveTextTo(loggedMeta(messages), meta) == 0);
        calls.add(QStringLiteral("tsMuxeR"), {meta, tsMuxeR.invocations().first().arguments.value(1)});
    }

    const QStringList failures = calls.failures();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestLackingMuxers)
#include "tst_lackingmuxers.moc"
