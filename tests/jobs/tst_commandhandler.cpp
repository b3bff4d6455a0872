/*
 * Checks how JobCommandHandler prepares a sub-job before its process starts: from the commands of
 * a chain it picks the output parser and its channels, sets flags, measures an input file or works
 * out a frame total, and announces the start. The tests fill a JobCommandValues, hand it to
 * handleCommands and read the outcome from the same object, from the handler's updates and from
 * recorded messages. Only the last test runs a tool, a real ffmpeg whose progress has to arrive
 * through the chosen parser.
 */
#include "core/CommandText.h"
#include "core/process/ToolProcess.h"
#include "jobs/execution/JobCommandHandler.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPrefix = QStringLiteral("P_01_video ### /out/movie.mkv ### ");

// Keeps the stored order, so err,out and out,err are different results and a row fixes the order
// too. Whatever isn't standard output is written as err.
QString channelsText(const QVector<ToolProcess::Channel> &channels)
{
    QStringList names;
    for (ToolProcess::Channel channel : channels)
        names << (channel == ToolProcess::Channel::StandardOutput ? QStringLiteral("out") : QStringLiteral("err"));
    return names.join(QLatin1Char(','));
}

// The order of the members matters, as UpdateLog fills them by position.
struct Update
{
    QString id;
    QString message;
    JobState state;
};

// Every update the handler sends, in order.
struct UpdateLog
{
    QVector<Update> entries;
    // The lambda holds the address of this log, while the connection lasts as long as the handler.
    // So the log must not be copied or moved, and must still exist whenever the handler sends an
    // update.
    explicit UpdateLog(JobCommandHandler *handler)
    {
        QObject::connect(handler, &JobCommandHandler::update, handler,
                         [this](const QString &id, const QString &message, JobState state) {
                             entries.append({id, message, state});
                         });
    }
};

// The id and the state come back in the updates and the prefix in the reports; the tests add what
// else their case needs.
JobCommandValues freshValues()
{
    JobCommandValues values;
    values.subJobId = QStringLiteral("P_01_video");
    values.reportPrefix = kPrefix;
    values.state = WAITING;
    return values;
}

} // namespace

class TestCommandHandler : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void pairDispatchWithoutMatchIsAnError();
    void inputSizeComesFromTheNamedFile_data();
    void inputSizeComesFromTheNamedFile();
    void frameTotalsOfAftenAndFaac_data();
    void frameTotalsOfAftenAndFaac();
    void realFFmpegProgressReachesItsParser();
};

// In a chain the last command is the main one and normally decides the outcome. An empty slot
// means that no parser was chosen. Texts are compared exactly, including the space with which some
// reports begin.
void TestCommandHandler::dispatch_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("grab");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("startText");   // after "0 ### "; empty: no update
    QTest::addColumn<QString>("reportLine");  // after the prefix; empty: no report
    QTest::addColumn<QString>("flags");       // of n(amed pipe), h(elper progress), m(encoder-ffmpeg), e(xtraction)

    const QString x264Pass1 = QStringLiteral("x264 --pass 1 --bitrate 1000 --output \"a.264\" \"in.y4m\"");
    // The pass named in the text is read from the call: --pass 1, --pass 2 and --crf each give
    // another one, while parser and channel stay the same.
    QTest::newRow("x264 first pass") << QStringList{x264Pass1} << false << "handleX264Output" << "err"
                                     << "x264 (2pass 1st pass) processing started..."
                                     << "x264 (2pass 1st pass) processing started..." << "";
    QTest::newRow("x264 second pass")
        << QStringList{"x264 --pass 2 --bitrate 900 -o \"a.264\" -"} << false << "handleX264Output" << "err"
        << "x264 (2pass 2nd pass) processing started..." << "x264 (2pass 2nd pass) processing started..." << "";
    QTest::newRow("x264 crf behind ffmpeg")
        << QStringList{"ffmpeg -i \"in.mkv\" -f yuv4mpegpipe -", "x264 --crf 18 -o \"a.264\" -"} << false
        << "handleX264Output" << "err" << "x264 (1pass constant rate factor) processing started..."
        << "x264 (1pass constant rate factor) processing started..." << "";
    // Case counts for a single x264, but not for ffmpeg, tsMuxeR or neroAacEnc. A name that
    // matches nothing gives no parser, no update and no report, and is not reported as an error.
    QTest::newRow("X264 upper case matches nothing") << QStringList{"X264 --crf 18 -o \"a.264\" -"} << false << ""
                                                     << "" << "" << "" << "";
    QTest::newRow("FFMPEG any case") << QStringList{"FFMPEG -i \"a.mkv\" \"b.mkv\""} << false << "handleFFmpegOutput"
                                     << "err" << "ffmpeg processing started" << "ffmpeg started..." << "";
    QTest::newRow("unknown tool") << QStringList{"handbrake -i x"} << false << "" << "" << "" << "" << "";
    QTest::newRow("mkvmerge") << QStringList{"mkvmerge --ui-language en_US -o \"out.mkv\" \"a.264\""} << false
                              << "handleMkvMergeOutput" << "out" << "mkvmerge processing started" << "mkvmerge started..."
                              << "";
    QTest::newRow("mkvextract") << QStringList{"mkvextract tracks \"a.mkv\" 0:\"v.264\""} << false
                                << "handleMkvExtractOutput" << "out" << "mkvextract processing started"
                                << "mkvextract started..." << "";
    QTest::newRow("tsMuxeR any case") << QStringList{"tsmuxer \"a.meta\" \"b.m2ts\""} << false << "handleTsMuxerOutput"
                                      << "out" << "tsMuxeR processing started" << "" << "";
    QTest::newRow("MP4Box") << QStringList{"MP4Box -add \"a.264\" -new \"b.mp4\""} << false << "handleMP4BoxOutput"
                            << "err" << "mp4Box processing started" << "" << "";
    // Grab mode keeps the parser and the channel, but announces subtitle work and adds a report.
    QTest::newRow("MP4Box grab") << QStringList{"MP4Box -ttxt \"a.mp4\""} << true << "handleMP4BoxOutput" << "err"
                                 << "subtitle processing started" << "subtitle conversion started..." << "";
    // Copying and encoding are announced with the same texts; just the extraction flag tells them
    // apart.
    QTest::newRow("mencoder copy") << QStringList{"mencoder \"a.avi\" -oac copy -ovc copy -o \"b.avi\""} << false
                                   << "handleMencoderOutput" << "out" << "mencoder extraction processing started"
                                   << "mencoder/mplayer started..." << "e";
    QTest::newRow("mencoder encode") << QStringList{"mencoder \"a.avi\" -oac mp3lame -ovc lavc -o \"b.avi\""} << false
                                     << "handleMencoderOutput" << "out" << "mencoder extraction processing started"
                                     << "mencoder/mplayer started..." << "";
    // mplayer has no -bumpaudio: a call with it fails, so it says nothing
    // of what mplayer does.
    QTest::newRow("MPlayer single") << QStringList{"MPlayer \"dvd://1\" -dumpstream -bumpaudio"} << false
                                    << "handleMplayerOutput" << "out" << "mplayer processing started..." << "" << "";
    // There is no -oac here: a copied video alone is enough for the flag.
    QTest::newRow("mencoder copying the video alone")
        << QStringList{"mencoder \"in.vob\" -nosound -ovc copy -of lavf -o \"v.avi\""} << false
        << "handleMencoderOutput" << "out" << "mencoder extraction processing started"
        << "mencoder/mplayer started..." << "e";
    // The copy option is part of a quoted title, so the real -ovc lavc decides and the flag stays
    // off.
    QTest::newRow("mencoder encoding, a copy named in its title")
        << QStringList{"mencoder \"a.avi\" -info \"name= -ovc copy\" -oac mp3lame -ovc lavc -o \"b.avi\""} << false
        << "handleMencoderOutput" << "out" << "mencoder extraction processing started"
        << "mencoder/mplayer started..." << "";
    // When mplayer reads a file into a named pipe, no parser is chosen and no start is announced;
    // the pipe flag is all that this row sees.
    QTest::newRow("mplayer first with file only sets size")
        << QStringList{"mplayer \"in.vob\" -dumpaudio -dumpfile -", "NamedPipe PIPE_PLACEHOLDER neroAacEnc -if PIPE_PLACEHOLDER"}
        << false << "" << "" << "" << "" << "n";
    // With a dvd as the source the usual choice takes place, so ffmpeg, the last command, picks
    // the parser.
    QTest::newRow("mplayer dvd first goes to dispatch")
        << QStringList{"mplayer \"dvd://1\" -dumpstream -dumpfile -", "ffmpeg -i - \"out.ac3\""} << false
        << "handleFFmpegOutput" << "err" << "ffmpeg processing started" << "ffmpeg started..." << "";
    // At the end of a chain mplayer gets the parser and the texts of mencoder, unlike the MPlayer
    // that runs alone above.
    QTest::newRow("mplayer main of a chain reads like mencoder")
        << QStringList{"ffmpeg -i \"a.mkv\" -", "mplayer - -ovc copy"} << false << "handleMencoderOutput" << "out"
        << "mencoder extraction processing started" << "mencoder/mplayer started..." << "e";
    QTest::newRow("delaycut") << QStringList{"delaycut -i \"a.ac3\" -o \"b.ac3\""} << false << "handleDelaycutOutput"
                              << "err,out" << "delaycut processing started..." << "" << "";
    QTest::newRow("ImgBurn") << QStringList{"ImgBurn /MODE BUILD"} << false << "handleImgBurnOutput" << "out"
                             << "ImgBurn processing started" << "ImgBurn started..." << "";
    // The report differs from the start text by its leading space, as it does in several rows
    // below.
    QTest::newRow("cuda cq") << QStringList{"cuda --control_mode cq -o \"a.264\""} << false << "handleCudaOutput"
                             << "err" << "cuda 1pass cq cuda processing started"
                             << " cuda 1pass cq cuda processing started" << "";
    QTest::newRow("x265 constant quantizer")
        << QStringList{"x265 --qp 20 -o \"a.265\""} << false << "handleX265Output" << "err,out"
        << "x265 (1pass constant quantizer) x265 processing started"
        << " x265 (1pass constant quantizer) x265 processing started" << "";
    QTest::newRow("x265 bitrate") << QStringList{"x265 --bitrate 900 -o \"a.265\""} << false << "handleX265Output"
                                  << "err,out" << "x265 (1pass bitrate) x265 processing started"
                                  << " x265 (1pass bitrate) x265 processing started" << "";
    // The pass is taken from --pass=1; without such an option, as in the next row, --end-usage=q
    // leads to the text for constant quality.
    QTest::newRow("vpxenc first of two") << QStringList{"vpxenc --passes=2 --pass=1 -o \"a.webm\" -"} << false
                                         << "handlevpxEncOutput" << "err" << "vpxenc (2pass 1st pass) encoding started..."
                                         << "vpxenc (2pass 1st pass) encoding started..." << "";
    QTest::newRow("vpxenc no pass") << QStringList{"vpxenc --end-usage=q -o \"a.webm\" -"} << false
                                    << "handlevpxEncOutput" << "err" << "vpxenc (1pass constant quality) encoding started..."
                                    << "vpxenc (1pass constant quality) encoding started..." << "";
    QTest::newRow("mp4fpsmod") << QStringList{"mp4fpsmod -t \"tc.txt\" \"a.mp4\""} << false << "handleMp4fpsmodOutput"
                               << "err,out" << "mp4fpsmod muxing processing started"
                               << " mp4fpsmod muxing processing started" << "";
    // Standard output comes first here, the reverse of x265 and mp4fpsmod.
    QTest::newRow("bdsup2sub++") << QStringList{"bdsup2sub++ -o \"a.sup\" \"a.idx\""} << false
                                 << "handleBdsup2supOutput" << "out,err" << "subtitle conversion processing started"
                                 << " subtitle conversion processing started" << "";
    // The main command is fhgaacenc, yet parser, channel and texts are those of sox in front of
    // it. The helper flag marks that the progress comes from there.
    QTest::newRow("fhgaacenc helper progress") << QStringList{"sox \"a.wav\" -t wav -", "fhgaacenc - \"a.m4a\""} << false
                                               << "handleSoxOutput" << "err" << "sox processing started"
                                               << "Sox processing started..." << "h";
    QTest::newRow("qaac") << QStringList{"qaac -o \"a.m4a\" -"} << false << "handleQaacOutput" << "err"
                          << "Qaac processing started" << "Qaac started..." << "";
    QTest::newRow("fdkaac") << QStringList{"fdkaac -o \"a.m4a\" -"} << false << "handleFdkaacOutput" << "err"
                            << "fdkaac processing started" << "FDKaac started..." << "";
    QTest::newRow("dcaenc") << QStringList{"dcaenc -i \"a.wav\" -o \"a.dts\""} << false << "handleDcaencOutput" << "err"
                            << "dcaenc processing started" << "DCAEnc started..." << "";
    QTest::newRow("opusenc") << QStringList{"opusenc \"a.wav\" \"a.opus\""} << false << "handleOpusencOutput" << "err"
                             << "opusenc processing started" << "OpusEnc started..." << "";
    // The flag doesn't rule out a parser for the main command: LAME has its own and the flag is
    // set as well.
    QTest::newRow("lame helper progress") << QStringList{"ffmpeg -i \"a.mkv\" -f wav -", "lame - \"a.mp3\""} << false
                                          << "handleLameOutput" << "err,out" << "LAME processing started"
                                          << "LAME started..." << "h";
    QTest::newRow("neroaacenc any case") << QStringList{"neroAacEnc -if - -of \"a.m4a\""} << false
                                         << "handleNeroAACEncOutput" << "err" << "NeroAACEnc processing started"
                                         << "NeroAACEnc started..." << "";
    // Nor does the flag need a helper in the chain: oggenc stands alone here, as do DivX265 and
    // kvazaar below.
    QTest::newRow("oggenc helper progress") << QStringList{"oggenc -o \"a.ogg\" -"} << false << "handleOggEncOutput"
                                            << "err" << "OggEnc processing started" << "OggEnc started..." << "h";
    QTest::newRow("sox") << QStringList{"sox \"a.wav\" \"b.wav\" gain -3"} << false << "handleSoxOutput" << "err"
                         << "sox processing started" << "Sox processing started..." << "";
    QTest::newRow("FLACCL") << QStringList{"FLACCL -o \"a.flac\" -"} << false << "handleFlacCLOutput" << "err"
                            << "FlacCL processing started" << "FlacCL started..." << "";
    QTest::newRow("DivX265") << QStringList{"DivX265 --bitrate 900 -o \"a.265\""} << false << "handleDivX265Output"
                             << "err,out" << "DivX265 (1pass bitrate) DivX265 processing started"
                             << " DivX265 (1pass bitrate) DivX265 processing started" << "h";
    QTest::newRow("kvazaar") << QStringList{"kvazaar -q 22 -o \"a.265\""} << false << "handleKvazaarOutput" << "err,out"
                             << "Kvazaar (1pass constant quantizer) Kvazaar processing started"
                             << " Kvazaar (1pass constant quantizer) Kvazaar processing started" << "h";
    // mencoder | ffmpeg | main: only the pair rows apply.
    QTest::newRow("pair x264 any case")
        << QStringList{"mencoder \"a.avi\" -o -", "ffmpeg -i - -f yuv4mpegpipe -", "X264 --crf 20 -o \"a.264\" -"}
        << false << "handleX264Output" << "err" << "x264 (1pass constant rate factor) processing started..."
        << "x264 (1pass constant rate factor) processing started..." << "m";
    // The order of mencoder and ffmpeg in front doesn't matter. The last mencoder copies the
    // audio, but gets neither the extraction text nor the flag, because pairs have rows of their
    // own.
    QTest::newRow("pair ffmpeg first, mencoder main")
        << QStringList{"ffmpeg -i \"a.avi\" -", "mencoder - -o -", "mencoder - -oac copy -o \"b.avi\""} << false
        << "handleMencoderOutput" << "out" << "mencoder/mplayer processing started" << "mencoder/mplayer started..."
        << "m";
    // In a pair cuda is announced with other texts than alone, and start text and report differ
    // from each other.
    QTest::newRow("pair cuda") << QStringList{"mencoder \"a.avi\" -o -", "ffmpeg -i - -", "cuda --bitrate 900"} << false
                               << "handleCudaOutput" << "err" << "cuda 1pass minq encoding started..."
                               << " (1 pass) encoding started..." << "m";
    // Three commands don't make a pair by themselves: without mencoder and ffmpeg in front, the
    // last one is looked up as usual.
    QTest::newRow("three commands without pairing")
        << QStringList{"sox \"a.wav\" -t wav -", "sox -t sox - -t wav -", "lame - \"a.mp3\""} << false
        << "handleLameOutput" << "err,out" << "LAME processing started" << "LAME started..." << "h";
    // The pipe command is the main command; its progress comes from the helper.
    QTest::newRow("named pipe second command")
        << QStringList{"ffmpeg -i \"a.mkv\" -f wav -", "NamedPipe -o PIPE_PLACEHOLDER neroAacEnc -if PIPE_PLACEHOLDER"}
        << false << "" << "" << "" << "" << "n";
}

void TestCommandHandler::dispatch()
{
    QFETCH(QStringList, commands);
    QFETCH(bool, grab);
    QFETCH(QString, slot);
    QFETCH(QString, channels);
    QFETCH(QString, startText);
    QFETCH(QString, reportLine);
    QFETCH(QString, flags);

    // Owns the handler. Being declared first it is destroyed last, after the process, the recorder
    // and the update log.
    QObject receiver;
    auto *handler = new JobCommandHandler(&receiver);
    // This process gets no command and is never started; choosing a parser needs neither.
    ToolProcess process;
    JobCommandValues values = freshValues();
    values.grabMode = grab;
    values.inputSize = 777; // untouched unless a row measures an input
    // Recorder and log have to exist before the call, because updates and reports are sent while
    // it runs.
    MessageRecorder messages;
    UpdateLog updates(handler);

    const QStringList before = commands;
    handler->handleCommands(commands, &process, values);

    QCOMPARE(commands, before);
    QCOMPARE(values.mainParser, slot);
    QCOMPARE(channelsText(values.mainParserChannels), channels);
    QCOMPARE(values.namedPipe, flags.contains(QLatin1Char('n')));
    QCOMPARE(values.helperProgress, flags.contains(QLatin1Char('h')));
    QCOMPARE(values.mencoderFFmpeg, flags.contains(QLatin1Char('m')));
    QCOMPARE(values.extraction, flags.contains(QLatin1Char('e')));
    // This holds for the rows without a parser too; the error message belongs to pairs that match
    // nothing.
    QVERIFY(messages.texts(ERROR).isEmpty());

    if (startText.isEmpty()) {
        QVERIFY(updates.entries.isEmpty());
    } else {
        QVERIFY(!updates.entries.isEmpty());
        QCOMPARE(updates.entries.first().id, QStringLiteral("P_01_video"));
        QCOMPARE(updates.entries.first().message, QStringLiteral("0 ### ") + startText);
        QCOMPARE(updates.entries.first().state, WAITING);
        // ImgBurn's run is announced as finished at once; nothing else says more.
        QCOMPARE(updates.entries.size(), slot == QLatin1String("handleImgBurnOutput") ? 2 : 1);
        if (updates.entries.size() == 2)
            QVERIFY(updates.entries.last().message.startsWith(QLatin1String("FINISHED ")));
    }
    const QStringList reports = messages.texts(REPORT);
    if (reportLine.isEmpty())
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('|'))));
    else
        QCOMPARE(reports, QStringList{kPrefix + reportLine});
}

// The usual choice knows x265, the pair rows don't. Once ffmpeg and mencoder stand in front there
// is no falling back to the usual choice: the pair flag stays set, no parser is chosen, no start
// is announced and a single error is reported.
void TestCommandHandler::pairDispatchWithoutMatchIsAnError()
{
    QObject receiver;
    auto *handler = new JobCommandHandler(&receiver);
    ToolProcess process;
    JobCommandValues values = freshValues();
    MessageRecorder messages;
    UpdateLog updates(handler);

    handler->handleCommands({"ffmpeg -i \"a.avi\" -", "mencoder - -o -", "x265 --crf 20 -o \"a.265\" -"}, &process,
                            values);

    QVERIFY(values.mencoderFFmpeg);
    QVERIFY(values.mainParser.isEmpty());
    QVERIFY(updates.entries.isEmpty());
    QCOMPARE(messages.texts(ERROR), QStringList{"Unknown error during job creation !"});
}

// Three numbers tell the outcomes apart: 1234 is the file that exists, 0 a file that was looked
// for and is missing, and 777 the value set beforehand, which means that nothing was measured.
void TestCommandHandler::inputSizeComesFromTheNamedFile_data()
{
    QTest::addColumn<QString>("pattern"); // %1: path of a 1234-byte file, %2: a missing path
    QTest::addColumn<int>("commandCount");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("mplayer first, first quotes") << "mplayer \"%1\" -dumpaudio -dumpfile \"%2\"" << 2 << qint64(1234);
    QTest::newRow("mplayer first, missing file") << "mplayer \"%2\" -dumpaudio -dumpfile \"%1\"" << 2 << qint64(0);
    // The spelling decides: MPlayer alone takes the last quoted name, mplayer in lower case the
    // first. In both rows the wrong choice would hit the missing file and give 0.
    QTest::newRow("MPlayer alone, last quotes") << "MPlayer \"%2\" -dumpfile \"%1\"" << 1 << qint64(1234);
    QTest::newRow("mplayer alone, first quotes") << "mplayer \"%1\" -dumpfile \"%2\"" << 1 << qint64(1234);
    // The first quoted name is a dvd address and no file. The existing file after -dumpfile must
    // not be measured in its place.
    QTest::newRow("mplayer alone on a dvd keeps size") << "mplayer \"dvd://1\" -dumpfile \"%1\"" << 1 << qint64(777);
    // The output stands first, so the input has to be found by its -i and not by its position.
    QTest::newRow("delaycut input") << "delaycut -o \"%2\" -i \"%1\" -delay 40" << 1 << qint64(1234);
    QTest::newRow("delaycut without -i keeps size") << "delaycut -o \"%1\" \"%2\"" << 1 << qint64(777);
    // As the builder makes them: a name -i can't be told from is no input.
    QTest::newRow("delaycut's new call") << "delaycut -startcut 120 -o \"%2\" -i \"%1\"" << 1 << qint64(1234);
    // The quoted output name ends in -i and a space, so a plain text search could stop there. Just
    // the -i outside the quotes leads to the input.
    QTest::newRow("delaycut's output named like -i") << "delaycut -startcut 120 -o \"%2 -i \" -i \"%1\"" << 1
                                                    << qint64(1234);
    QTest::newRow("ffmpeg keeps size") << "ffmpeg -i \"%1\" \"%2\"" << 1 << qint64(777);
}

void TestCommandHandler::inputSizeComesFromTheNamedFile()
{
    QFETCH(QString, pattern);
    QFETCH(int, commandCount);
    QFETCH(qint64, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString present = folder.filePath(QStringLiteral("in put.vob"));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    // Closing writes the buffered bytes out; before that the handler might find a smaller file.
    file.close();
    // Both paths go in with one call of arg, so a percent sign in the first can't be taken for a
    // place to fill. The space in the file name makes the quotes of the patterns necessary.
    const QString command = pattern.arg(present, folder.filePath(QStringLiteral("missing.vob")));

    QStringList commands{command};
    // Turns mplayer into the first of two commands, which follows other rules than mplayer alone.
    if (commandCount == 2)
        commands << QStringLiteral("NamedPipe -o PIPE_PLACEHOLDER neroAacEnc -if PIPE_PLACEHOLDER");
    QObject receiver;
    auto *handler = new JobCommandHandler(&receiver);
    ToolProcess process;
    JobCommandValues values = freshValues();
    values.inputSize = 777;
    handler->handleCommands(commands, &process, values);

    QCOMPARE(values.inputSize, expected);
}

// A total is the sample rate times the seconds, divided by the samples of a frame: 1,536 for AC-3
// and 1,024 for AAC. With 48,000 Hz and 3,600 s that makes 112,500 and 168,750. The -1 marks the
// total that the call has to leave alone.
void TestCommandHandler::frameTotalsOfAftenAndFaac_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("options");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("aften");
    QTest::addColumn<double>("faac");

    QTest::newRow("aften") << "aften -b 448 - \"a.ac3\"" << "48000" << 3600.0 << 112500.0 << -1.0;
    QTest::newRow("faac") << "faac -o \"a.m4a\" -" << "48000" << 3600.0 << -1.0 << 168750.0;
    // A rate that isn't a number gives a total of 0, which is stored and doesn't leave the -1 in
    // place.
    QTest::newRow("aften without a rate") << "aften - \"a.ac3\"" << "fast" << 3600.0 << 0.0 << -1.0;
    // Blanks around the rate are accepted, and the total keeps its fraction: 44,100 * 1.5 / 1,024
    // is about 64.6 frames.
    QTest::newRow("faac fraction") << "faac -o \"a.m4a\" -" << " 44100 " << 1.5 << -1.0 << 44100 * 1.5 / 1024;
}

void TestCommandHandler::frameTotalsOfAftenAndFaac()
{
    QFETCH(QString, command);
    QFETCH(QString, options);
    QFETCH(double, length);
    QFETCH(double, aften);
    QFETCH(double, faac);

    QObject receiver;
    auto *handler = new JobCommandHandler(&receiver);
    ToolProcess process;
    JobCommandValues values = freshValues();
    values.options = options;
    values.currentLength = length;
    // No calculation gives -1, so an untouched total can be told from a computed 0.
    values.aftenFrameTotal = -1;
    values.faacFrameTotal = -1;
    handler->handleCommands({command}, &process, values);

    QCOMPARE(values.aftenFrameTotal, aften);
    QCOMPARE(values.faacFrameTotal, faac);
}

// Proves that handleCommands connects the parser to the process before the start, and that the
// progress ffmpeg writes to standard error comes out as updates.
void TestCommandHandler::realFFmpegProgressReachesItsParser()
{
    const QString clip = TestMedia::wavClip();
    QVERIFY(!clip.isEmpty());
    const QStringList commands{
        QStringLiteral("ffmpeg -hide_banner -i %1 -f wav -").arg(CommandText::quote(clip))};

    QObject receiver;
    auto *handler = new JobCommandHandler(&receiver);
    // Made on the heap because the test deletes it at its end; if a check returns earlier, the
    // receiver deletes it.
    auto *process = new ToolProcess(&receiver);
    process->setCommand(CommandText::parse(commands.first()));
    // Connected first, as the job handler does: no progress may come after it.
    bool ended = false;
    // Slots run in the order in which they were connected, so ended is set before anything that
    // handleCommands connects to finished. Progress sent from there is then marked as late.
    connect(process, &ToolProcess::finished, this, [&ended] { ended = true; });
    ToolOutputState state;
    // Progress is measured against this length in seconds; a wrong value would miss the 100%
    // expected at the end.
    state.currentLength = 1.0;
    JobCommandValues values = freshValues();
    values.parserState = &state;
    handler->handleCommands(commands, process, values);
    QCOMPARE(values.mainParser, QStringLiteral("handleFFmpegOutput"));
    QVERIFY(values.parser);
    QCOMPARE(values.parser->parent(), process);
    QCOMPARE(values.parser->tool(), ToolOutputParser::Tool::FFmpeg);
    QStringList progress;
    // Possible only now, as handleCommands puts the parser into the values, and needed before
    // start, or the first progress could be missed.
    connect(values.parser, &ToolOutputParser::update, this,
            [&progress, &ended](const QString &text) { progress << (ended ? QStringLiteral("late: ") : QString()) + text; });

    QSignalSpy done(process, &ToolProcess::finished);
    QVERIFY(process->start());
    QVERIFY(done.wait(TestTimeouts::ms(20000)));
    QVERIFY(process->outcome().succeeded());

    // ffmpeg reports its time on standard error; the whole second is done.
    QVERIFY(!progress.isEmpty());
    // This also shows that nothing came late: such a text would begin with the mark and stand last
    // in the list.
    QCOMPARE(progress.last(), QStringLiteral("100 ### 100% processed (ffmpeg)"));
    delete process; // the parser goes with it
}

// The last test needs an event loop for the output and the end of its process, but no GUI.
QTEST_GUILESS_MAIN(TestCommandHandler)
#include "tst_commandhandler.moc"
