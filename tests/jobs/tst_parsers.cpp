/*
 * Feeds output of command-line tools to the parser made for each tool and compares the progress
 * texts, messages and state that come out. The text comes from recorded transcripts, single lines
 * in data tables and the real tools run live. A setup string becomes a ToolOutputState, parse()
 * runs one parser on a copy of it and collects its signals, and the tests compare the Parsed
 * result. Most output is also cut up in several ways and fed again, since reads may end at any
 * byte. Parser and state are tied together: the parser changes the state it was created with, so
 * the state has to outlive it.
 */
#include "core/helpers/CheckedNumbers.h"
#include "core/process/ToolProcess.h"
#include "jobs/parsers/MP4BoxProgress.h"
#include "jobs/parsers/ToolOutputParser.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Tool = ToolOutputParser::Tool;
using Channel = ToolOutputParser::Channel;

namespace {

// What one parser made of some output.
struct Parsed
{
    // Texts of the update signal in the order they came, such as "42 ### 42% processed
    // (mkvmerge)". Tests compare the whole list, so an additional or repeated update fails them
    // just as a missing one does.
    QStringList updates;
    QStringList failures;
    QList<int> bitrates;
    QStringList chunks;
    // Everything the recorder took down between its creation in parse() and the end of finish(),
    // whichever category it was logged under.
    QVector<MessageRecorder::Message> messages;
    // The parser works on this object itself and not on the caller's state, so after the run it
    // shows what the parser learned or set, such as the frame count or the aborted flag.
    ToolOutputState state;
};

// "length=60;frames=100;lengthText=900/25;flags=extraction,aborted;..."
ToolOutputState stateFrom(const QString &setup)
{
    // Keys that the setup leaves out keep the defaults of ToolOutputState, and an empty setup
    // gives a state with nothing but the report prefix set.
    ToolOutputState state;
    // lines_data() repeats this text as its own prefix for the messages it expects in the report.
    // The two must be changed together.
    state.reportPrefix = QStringLiteral("J1_01_video ### /out/movie.mkv ### ");
    for (const QString &item : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        // Takes all that follows the first "=", so a value may contain further equals signs. It
        // can't contain ";", because the setup has already been split there.
        const QString value = item.section(QLatin1Char('='), 1);
        if (key == QLatin1String("length"))
            state.currentLength = value.toDouble();
        else if (key == QLatin1String("frames"))
            state.currentFrameCount = value.toDouble();
        else if (key == QLatin1String("lengthText"))
            state.lengthText = value;
        else if (key == QLatin1String("call"))
            state.currentCall = value;
        else if (key == QLatin1String("main"))
            state.mainCommand = value;
        else if (key == QLatin1String("helper"))
            state.helperCommand = value;
        else if (key == QLatin1String("count"))
            state.commandCount = value.toInt();
        else if (key == QLatin1String("cells")) {
            // "cells=8/1" means eight cells expected and one already finished. A value without a
            // slash leaves the finished count at 0, as toInt() gives 0 for empty text.
            state.expectedCellCount = value.section(QLatin1Char('/'), 0, 0).toInt();
            state.finishedCells = value.section(QLatin1Char('/'), 1).toInt();
        } else if (key == QLatin1String("aften"))
            state.aftenFrameTotal = value.toDouble();
        else if (key == QLatin1String("faac"))
            state.faacFrameTotal = value.toDouble();
        else if (key == QLatin1String("flags")) {
            // One flags item sets all six flags, those not named to false, so flags belong
            // together in a single item. A name that isn't looked up here changes nothing, whereas
            // an unknown key ends the program below.
            const QStringList flags = value.split(QLatin1Char(','));
            state.extraction = flags.contains(QLatin1String("extraction"));
            state.divX265 = flags.contains(QLatin1String("divX265"));
            state.encoderProgress = flags.contains(QLatin1String("encoderProgress"));
            state.lameAfterSox = flags.contains(QLatin1String("lameAfterSox"));
            state.stopped = flags.contains(QLatin1String("stopped"));
            state.aborted = flags.contains(QLatin1String("aborted"));
        } else {
            // Ends the whole test program, so a mistyped key in a data row can't pass as a row
            // that merely sets nothing.
            qFatal("unknown setup key %s", qPrintable(key));
        }
    }
    return state;
}

// Feeds pieces of output, each a channel and its bytes, then ends the run.
Parsed parse(Tool tool, const ToolOutputState &start, const QVector<QPair<Channel, QByteArray>> &pieces)
{
    // Declared before the parser, which refers to parsed.state, and before the connections, which
    // write into parsed. Locals are destroyed in reverse order, so the parser is gone before what
    // it refers to.
    Parsed parsed;
    // Works on a copy, so one start state can serve many runs. checkChunkingInvariance() relies on
    // that when it parses the same output nine times.
    parsed.state = start;
    // Has to exist before the parser gets its first byte, or messages of the first lines would be
    // lost.
    MessageRecorder recorder;
    std::unique_ptr<ToolOutputParser> parser(ToolOutputParser::create(tool, parsed.state));
    QObject::connect(parser.get(), &ToolOutputParser::update, [&](const QString &text) { parsed.updates << text; });
    QObject::connect(parser.get(), &ToolOutputParser::failed, [&](const QString &text) { parsed.failures << text; });
    QObject::connect(parser.get(), &ToolOutputParser::bitrateReported, [&](int kbps) { parsed.bitrates << kbps; });
    QObject::connect(parser.get(), &ToolOutputParser::chunkReported, [&](const QString &text) { parsed.chunks << text; });
    for (const auto &piece : pieces)
        parser->addOutput(piece.first, piece.second);
    // Tells the parser that no more bytes follow, which matters for output whose last line has no
    // line end. The messages are read only afterwards, so that those caused by finish() are among
    // them.
    parser->finish();
    parsed.messages = recorder.entries();
    return parsed;
}

// The output cut into pieces of random sizes (1 to maxSize bytes), so
// that lines, UTF-8 characters and "\r\n" pairs are split anywhere.
QVector<QPair<Channel, QByteArray>> randomPieces(Channel channel, const QByteArray &output, quint32 seed, int maxSize)
{
    // A fixed seed gives the same cuts in every run, so a failing cut can be repeated.
    QRandomGenerator random(seed);
    QVector<QPair<Channel, QByteArray>> pieces;
    for (int position = 0; position < output.size();) {
        // The upper bound of bounded() is exclusive, hence the + 1. With maxSize 1 the only
        // possible size is 1, which feeds the output byte by byte.
        const int size = random.bounded(1, maxSize + 1);
        // The last piece may be shorter than size, since mid() stops at the end of the data. For
        // 10 bytes and sizes 7 and 5, the pieces have 7 and 3 bytes, and position 12 ends the
        // loop.
        pieces.append({channel, output.mid(position, size)});
        position += size;
    }
    return pieces;
}

// Pieces that end right after every "\r", so that a "\r\n" pair is split
// between two reads.
QVector<QPair<Channel, QByteArray>> piecesAfterCarriageReturns(Channel channel, const QByteArray &output)
{
    // "a\r\nb" becomes "a\r" and "\nb". A parser that took each of the two characters for a line
    // end of its own would see an empty line between them.
    QVector<QPair<Channel, QByteArray>> pieces;
    int start = 0;
    for (int position = output.indexOf('\r'); position >= 0; position = output.indexOf('\r', start)) {
        pieces.append({channel, output.mid(start, position + 1 - start)});
        start = position + 1;
    }
    // The rest after the last "\r". It is empty when the output ends with one, so parsers are also
    // given a piece without any bytes.
    pieces.append({channel, output.mid(start)});
    return pieces;
}

// One line per message, with its categories as a hexadecimal number because they are combined
// bits. Used only for the text of failures.
QString describe(const QVector<MessageRecorder::Message> &messages)
{
    QStringList lines;
    for (const auto &message : messages)
        lines << QStringLiteral("%1: %2").arg(message.types, 0, 16).arg(message.text);
    return lines.join(QLatin1Char('\n'));
}

// Order counts: the same messages in another order are not the same. Only categories and text are
// compared.
bool sameMessages(const QVector<MessageRecorder::Message> &a, const QVector<MessageRecorder::Message> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).types != b.at(i).types || a.at(i).text != b.at(i).text)
            return false;
    }
    return true;
}

// The progress numbers of updates ("42 ### ..." or "12.5% ### ...").
QList<double> progressValues(const QStringList &updates)
{
    QList<double> values;
    for (const QString &update : updates) {
        QString progress = update.section(QStringLiteral(" ### "), 0, 0);
        progress.remove(QLatin1Char('%'));
        values << progress.trimmed().toDouble();
    }
    return values;
}

// Every progress text: a percentage from 0 to 100 before the separator, and
// no doubled percent sign anywhere (a form adding "%" to a number that
// already had one).
void checkProgressTexts(const QStringList &updates)
{
    // An empty list passes, so a test that expects progress must check for that itself. A failing
    // QVERIFY2 leaves only this function: the caller goes on unless it asks
    // QTest::currentTestFailed().
    for (const QString &update : updates) {
        QVERIFY2(!update.contains(QLatin1String("%%")), qPrintable(update));
        // The test is whether a percentage can be read, not what it is: updates starting with "0
        // ###" must pass as well.
        QVERIFY2(readPercent(update.section(QStringLiteral(" ### "), 0, 0)), qPrintable(update));
    }
}

// "LOG|REPORT" gives both bits in one value, as a message sent to both carries them. Any other
// name, the empty one included, ends the program, so a mistyped row can't go unnoticed.
MessageTypes typesFrom(const QString &name)
{
    MessageTypes types = 0;
    for (const QString &part : name.split(QLatin1Char('|'))) {
        if (part == QLatin1String("LOG"))
            types |= LOG;
        else if (part == QLatin1String("REPORT"))
            types |= REPORT;
        else if (part == QLatin1String("JOBS"))
            types |= JOBS;
        else if (part == QLatin1String("TOOLS"))
            types |= TOOLS;
        else
            qFatal("unknown category %s", qPrintable(part));
    }
    return types;
}

// Gives empty bytes when the file is missing or can't be opened. transcripts() treats empty output
// as a failure and names the file, so a lost transcript isn't taken for a tool that printed
// nothing.
QByteArray transcript(const QString &name)
{
    const QString path = QFINDTESTDATA(QStringLiteral("transcripts/") + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Checks that the output gives the same updates and messages however it is
// cut, and returns what it gives when fed whole.
Parsed checkChunkingInvariance(Tool tool, const ToolOutputState &state, Channel channel, const QByteArray &output)
{
    const Parsed whole = parse(tool, state, {{channel, output}});
    // Eight cuttings: three with pieces of up to 7 bytes, three of up to 300, one byte by byte and
    // one after each "\r". Small pieces split characters and numbers, while large ones can bring
    // several lines at once.
    QVector<QVector<QPair<Channel, QByteArray>>> cuttings;
    for (quint32 seed = 1; seed <= 6; ++seed)
        cuttings << randomPieces(channel, output, seed, seed <= 3 ? 7 : 300);
    cuttings << randomPieces(channel, output, 99, 1) << piecesAfterCarriageReturns(channel, output);
    for (const auto &pieces : cuttings) {
        const Parsed cut = parse(tool, state, pieces);
        // The full lists are printed here because QCOMPARE on string lists reports only the first
        // difference.
        if (cut.updates != whole.updates) {
            qWarning().noquote() << QString("whole:") << whole.updates.join(QLatin1Char('\n'));
            qWarning().noquote() << QString("cut:") << cut.updates.join(QLatin1Char('\n'));
        }
        // QCOMPARE and QVERIFY contain a plain return, which wouldn't compile in a function that
        // returns a Parsed. Inside a lambda they leave only the lambda; the failure is still
        // recorded and seen by currentTestFailed() below.
        [&] { QCOMPARE(cut.updates, whole.updates); }();
        if (!sameMessages(cut.messages, whole.messages))
            qWarning().noquote() << describe(whole.messages) << QString("\n---\n") << describe(cut.messages);
        [&] { QVERIFY(sameMessages(cut.messages, whole.messages)); }();
        // Some parsers learn the length or the frame count from the output, so a number read
        // before all its digits had arrived would show up here even if no update had used it yet.
        [&] { QCOMPARE(cut.state.currentLength, whole.state.currentLength); }();
        [&] { QCOMPARE(cut.state.currentFrameCount, whole.state.currentFrameCount); }();
        if (QTest::currentTestFailed())
            break;
    }
    // Returned after a failure too, so callers have to ask currentTestFailed() before they go on
    // with the result.
    return whole;
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs the slot of the same name once for
// each row. The class has no members: state and parser are built anew in every test, so rows can't
// influence each other.
class TestParsers : public QObject
{
    Q_OBJECT

private slots:
    void transcripts_data();
    void transcripts();
    void liveTools_data();
    void liveTools();
    void lines_data();
    void lines();
    void mp4BoxLines_data();
    void mp4BoxLines();
    void charactersSplitBetweenReads();
    void channelsOfOtherToolsAreIgnored();
    void x264OptionErrorStopsTheRestOfTheOutput();
    void x264CrfSummaryReportsTheBitrate();
    void soxCachingHandsOverToFedProgress();
    void resetForgetsUnfinishedLinesAndTheLastUpdate();
};

void TestParsers::transcripts_data()
{
    // QFETCH finds columns by these names, while the values of a row are matched by order and
    // type. The setup column is in the form stateFrom() reads.
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("file");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("firstUpdate");
    QTest::addColumn<QString>("lastUpdate");

    const Channel err = Channel::StandardError;
    const Channel out = Channel::StandardOutput;
    QTest::newRow("x264 with a total") << Tool::X264 << QString("x264.txt") << err << QString("frames=300")
                                       << QString("0.3 ### 0.3% at 1.04fps processed, rest time: 0:04:48 (x264)")
                                       << QString("90.3 ### 90.3% at 82.56fps processed, rest time: 0:00:00 (x264)");
    // Without a total in the lines, the percentage can only come from the frame count in the
    // setup. It is a whole number here, unlike the tenths that x264 prints itself in the row
    // above.
    QTest::newRow("x264 from a pipe") << Tool::X264 << QString("x264-nototal.txt") << err << QString("frames=300")
                                      << QString("0 ### 0% at 1.17fps processed, resttime 00:04:15, 1771.20 kb/s (x264)")
                                      << QString("87 ### 87% at 76.31fps processed, resttime 00:00:00, 735.41 kb/s (x264)");
    // The setup gives no length on purpose: the percentages can appear only if the parser takes
    // the duration from the transcript.
    QTest::newRow("ffmpeg learns the length") << Tool::FFmpeg << QString("ffmpeg.txt") << err << QString("")
                                              << QString("2 ### 2% processed (ffmpeg)")
                                              << QString("100 ### 100% processed (ffmpeg)");
    QTest::newRow("mkvmerge") << Tool::MkvMerge << QString("mkvmerge.txt") << out << QString("")
                              << QString("41 ### 41% processed (mkvmerge)") << QString("100 ### 100% processed (mkvmerge)");
    QTest::newRow("mkvextract") << Tool::MkvExtract << QString("mkvextract.txt") << out << QString("")
                                << QString("41 ### 41% processed (mkvextract)") << QString("100 ### 100% processed (mkvextract)");
    QTest::newRow("sox") << Tool::Sox << QString("sox.txt") << err << QString("length=60;main=sox \"a.wav\" \"b.wav\"")
                         << QString("0 ### 0% encoded by sox") << QString("100 ### 100% encoded by sox");
    // The main command chooses the wording: writing to a second file is reported as "encoded", and
    // "-n stat" as "analysed".
    QTest::newRow("sox statistics") << Tool::Sox << QString("sox-stat.txt") << err << QString("length=60;main=sox \"a.wav\" -n stat")
                                    << QString("0 ### 0% analysed by sox") << QString("100 ### 100% analysed by sox");
    QTest::newRow("sox caching") << Tool::SoxCaching << QString("sox-caching.txt") << err << QString("length=60")
                                 << QString("0 ### 0% cached by sox") << QString("77 ### 77% cached by sox");
    // An empty first update marks a tool without progress. transcripts() then demands that there
    // are no updates at all and that something was logged.
    QTest::newRow("lame") << Tool::Lame << QString("lame.txt") << err << QString("length=60") << QString("") << QString("");
    QTest::newRow("oggenc") << Tool::OggEnc << QString("oggenc.txt") << err << QString("length=60")
                            << QString("1 ### 1% processed (oggenc)") << QString("99 ### 99% processed (oggenc)");
    // The final text differs in form from the others, but still starts with "100 ### " and so
    // passes the check of the progress texts.
    QTest::newRow("opusenc") << Tool::Opusenc << QString("opusenc.txt") << err << QString("length=60")
                             << QString("0 ### 0% processed (opus)") << QString("100 ### finished (opus)");
    QTest::newRow("flac") << Tool::FlacCL << QString("flac.txt") << err << QString("") << QString("") << QString("");
    QTest::newRow("ffmsindex") << Tool::FFMSIndex << QString("ffmsindex.txt") << out << QString("")
                               << QString("0 ### Indexing, please wait... 0%") << QString("100 ### Indexing, please wait... 100%");
}

void TestParsers::transcripts()
{
    QFETCH(Tool, tool);
    QFETCH(QString, file);
    QFETCH(Channel, channel);
    QFETCH(QString, setup);
    QFETCH(QString, firstUpdate);
    QFETCH(QString, lastUpdate);

    const QByteArray output = transcript(file);
    QVERIFY2(!output.isEmpty(), qPrintable(file));
    const Parsed whole = checkChunkingInvariance(tool, stateFrom(setup), channel, output);
    // A failed check inside the helper doesn't leave this function, and comparing further would
    // only add noise to the first failure.
    if (QTest::currentTestFailed())
        return;
    if (firstUpdate.isEmpty()) {
        QVERIFY2(whole.updates.isEmpty(), qPrintable(whole.updates.join(QLatin1Char('\n'))));
        QVERIFY(!whole.messages.isEmpty()); // its lines are logged instead
        return;
    }
    QVERIFY2(!whole.updates.isEmpty(), "no progress");
    checkProgressTexts(whole.updates);
    QCOMPARE(whole.updates.first(), firstUpdate);
    QCOMPARE(whole.updates.last(), lastUpdate);
    // Progress may stand still but must not fall. Equal numbers are allowed, because the text
    // around them, such as speed or remaining time, can change while the percentage doesn't.
    const QList<double> values = progressValues(whole.updates);
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(values.at(i) >= values.at(i - 1), qPrintable(whole.updates.join(QLatin1Char('\n'))));
    // An unchanged text is never signalled twice in a row.
    for (int i = 1; i < whole.updates.size(); ++i)
        QVERIFY(whole.updates.at(i) != whole.updates.at(i - 1));
}

void TestParsers::liveTools_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("lastUpdatePattern"); // empty: the tool shows no progress

    // An empty path means the clip is not there. liveTools() fails on any empty argument before it
    // starts the tool.
    const QString mkv = TestMedia::mkvClip();
    const QString wav = TestMedia::wavClip();
    const QString y4m = TestMedia::y4mClip();
    // Output names are relative, so the files land in the temporary working folder. Without a
    // pattern for the last update, the row checks only that live and fed output agree and that any
    // progress text is well formed.
    QTest::newRow("x264") << Tool::X264 << QString("x264") << QStringList{"--preset", "ultrafast", "-o", "out.264", y4m}
                          << QString("frames=10") << QString("");
    QTest::newRow("x265") << Tool::X265 << QString("x265")
                          << QStringList{"--preset", "ultrafast", "--y4m", "--input", y4m, "--output", "out.265"}
                          << QString("frames=10") << QString("");
    // The limit given to the tool and the frame count in the setup have to be the same 10, or the
    // last update wouldn't be 100.
    QTest::newRow("vpxenc") << Tool::VpxEnc << QString("vpxenc")
                            << QStringList{"--codec=vp9", "--limit=10", "-o", "out.webm", y4m} << QString("frames=10")
                            << QString("^100 ### 100% processed \\(vp8/9\\)$");
    QTest::newRow("mencoder") << Tool::Mencoder << QString("mencoder")
                              << QStringList{y4m, "-ovc", "lavc", "-o", "out.avi"} << QString("")
                              << QString("^100% ### 100% at .*processed \\(mplayer/mencoder\\)$");
    // Any last value from 90 to 100 is accepted here, while mkvmerge below must end at exactly
    // 100.
    QTest::newRow("ffmpeg") << Tool::FFmpeg << QString("ffmpeg")
                            << QStringList{"-nostdin", "-i", mkv, "-c:v", "libx264", "-preset", "ultrafast",
                                           "-an", "-sn", "-y", "out.mkv"}
                            << QString("") << QString("^(9[0-9]|100) ### (9[0-9]|100)% processed \\(ffmpeg\\)$");
    QTest::newRow("mkvmerge") << Tool::MkvMerge << QString("mkvmerge") << QStringList{"-o", "out.mkv", mkv} << QString("")
                              << QString("^100 ### 100% processed \\(mkvmerge\\)$");
    // -S makes sox print its progress. The parser sets the time in it against the length from the
    // setup, here 1 second.
    QTest::newRow("sox") << Tool::Sox << QString("sox") << QStringList{"-S", wav, "out.wav"}
                         << QString("length=1;main=sox") << QString("^100 ### 100% encoded by sox$");
    QTest::newRow("lame") << Tool::Lame << QString("lame") << QStringList{wav, "out.mp3"} << QString("") << QString("");
    QTest::newRow("oggenc") << Tool::OggEnc << QString("oggenc") << QStringList{wav, "-o", "out.ogg"} << QString("length=1")
                            << QString(" processed \\(oggenc\\)$");
    QTest::newRow("opusenc") << Tool::Opusenc << QString("opusenc") << QStringList{wav, "out.opus"} << QString("length=1") << QString("");
    QTest::newRow("flac") << Tool::FlacCL << QString("flac") << QStringList{"-f", wav, "-o", "out.flac"} << QString("") << QString("");
    QTest::newRow("ffmsindex") << Tool::FFMSIndex << QString("ffmsindex") << QStringList{"-f", mkv, "out.ffindex"} << QString("")
                               << QString("^100 ### Indexing, please wait\\.\\.\\. 100%$");
}

// The real tool's output, as the tool process hands it out line by line,
// gives the same progress as its raw bytes fed in random pieces.
void TestParsers::liveTools()
{
    QFETCH(Tool, tool);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, setup);
    QFETCH(QString, lastUpdatePattern);

    // A tool that isn't installed fails the row instead of skipping it.
    const QString path = QStandardPaths::findExecutable(program);
    QVERIFY2(!path.isEmpty(), qPrintable(program));
    for (const QString &argument : arguments)
        QVERIFY2(!argument.isEmpty(), "test media missing");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    // Declared before the parser, which keeps changing it while the tool runs. The comparison
    // below therefore starts from a fresh state and not from this one.
    ToolOutputState state = stateFrom(setup);
    std::unique_ptr<ToolOutputParser> parser(ToolOutputParser::create(tool, state));
    QStringList updates;
    connect(parser.get(), &ToolOutputParser::update, [&](const QString &text) { updates << text; });
    ToolProcess process;
    process.setCommand(path, arguments);
    process.setWorkingDirectory(folder.path());
    // The tool writes its output into the test's folder.
    process.setWriteConfinement({folder.path()}, {});
    // Has to be set before the start, as the bytes are needed after the run for feeding them a
    // second time.
    process.setCollectRawOutput(true);
    // The live way goes through addLines(), with lines already split by ToolProcess, and the
    // second way through addOutput() with raw bytes. Comparing both tests the two ways of
    // splitting against each other.
    connect(&process, &ToolProcess::linesRead, parser.get(), &ToolOutputParser::addLines);
    // Created before the start, so that even a tool that ends at once is noticed.
    QSignalSpy finished(&process, &ToolProcess::finished);
    QVERIFY(process.start());
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    QVERIFY2(process.outcome().succeeded(), qPrintable(process.outcome().text));

    // Standard output and standard error are parsed apart, each in order.
    const ToolOutputState start = stateFrom(setup);
    QStringList fedUpdates;
    for (Channel channel : {Channel::StandardOutput, Channel::StandardError}) {
        // What the parser doesn't read is left out, just as it contributed nothing to the live
        // updates.
        if (!parser->readsChannel(channel))
            continue;
        const Parsed cut = parse(tool, start, randomPieces(channel, process.rawOutput(channel), 7, 40));
        fedUpdates << cut.updates;
    }
    // Two empty lists are equal too, so this alone doesn't prove that there was progress. The
    // pattern check at the end does that for the rows that have one.
    QCOMPARE(updates, fedUpdates);
    checkProgressTexts(updates);
    if (lastUpdatePattern.isEmpty())
        return;
    QVERIFY2(!updates.isEmpty(), "no progress");
    QVERIFY2(updates.last().contains(QRegularExpression(lastUpdatePattern)), qPrintable(updates.last()));
}

void TestParsers::lines_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("input"); // lines for the channel the parser reads; "out:"/"err:" pick one
    QTest::addColumn<QStringList>("updates");
    QTest::addColumn<QStringList>("messages"); // "<categories>=<exact text>" that must be among the messages

    // Equal to the report prefix that stateFrom() sets.
    const QString prefix = QStringLiteral("J1_01_video ### /out/movie.mkv ### ");

    // x264
    QTest::newRow("x264 percent line")
        << Tool::X264 << QString("") << QString("[12.3%] 1234/10000 frames, 23.45 fps, 1234.56 kb/s, eta 0:01:23\n")
        << QStringList{"12.3 ### 12.3% at 23.45fps processed, rest time: 0:01:23 (x264)"} << QStringList{};
    QTest::newRow("x264 percent line without closing bracket")
        << Tool::X264 << QString("") << QString("[12.3% 1/2 frames, 2 fps, 3 kb/s, eta 0:00:01\n") << QStringList{} << QStringList{};
    // 500 of 1000 frames are 50%, and the 500 left take 20 seconds at 25 fps, hence 00:00:20.
    QTest::newRow("x264 frame line")
        << Tool::X264 << QString("frames=1000") << QString("500 frames: 25.00 fps, 1000.00 kb/s\r")
        << QStringList{"50 ### 50% at 25.00fps processed, resttime 00:00:20, 1000.00 kb/s (x264)"} << QStringList{};
    // The other form of frame line, in columns without words: 250 of 1000 frames are 25%. The 750
    // left take 15 seconds at 50 fps, which is also what the last column says.
    QTest::newRow("x264 column frame line")
        << Tool::X264 << QString("frames=1000") << QString("250  50.00  1000.00  0:00:15\n")
        << QStringList{"25 ### 25% at 50.00fps processed, resttime 00:00:15 (x264)"} << QStringList{};
    // Three cases of a well-formed line that must give no update: no frame count to divide by, the
    // last frame already reached, and a speed of 0, by which a remaining time can't be divided.
    QTest::newRow("x264 frame line without a frame count")
        << Tool::X264 << QString("") << QString("500 frames: 25.00 fps, 1000.00 kb/s\n") << QStringList{} << QStringList{};
    QTest::newRow("x264 frame line of the last frame")
        << Tool::X264 << QString("frames=1000") << QString("1000 frames: 25.00 fps, 1000.00 kb/s\n") << QStringList{} << QStringList{};
    QTest::newRow("x264 frame line at no speed")
        << Tool::X264 << QString("frames=1000") << QString("10 frames: 0.00 fps, 0.00 kb/s\n") << QStringList{} << QStringList{};
    QTest::newRow("x264 warning, info and summary go to the report")
        << Tool::X264 << QString("")
        << QString("x264 [warning]: lookahead-slices\ny4m [info]: 640x360p\nencoded 1234 frames, 23.45 fps, 1234.56 kb/s\n")
        << QStringList{}
        << QStringList{"LOG|REPORT=" + prefix + "x264 [warning]: lookahead-slices",
                       "LOG|REPORT=" + prefix + "y4m [info]: 640x360p",
                       "LOG|REPORT=" + prefix + "encoded 1234 frames, 23.45 fps, 1234.56 kb/s"};
    QTest::newRow("x264 unknown line is traced")
        << Tool::X264 << QString("") << QString("something else\n") << QStringList{} << QStringList{"JOBS=Ignored: something else"};
    // Once the state is aborted, a valid percentage is no longer progress; the line is only
    // logged.
    QTest::newRow("x264 after an abort")
        << Tool::X264 << QString("flags=aborted;frames=100") << QString("[50.0%] 50/100 frames, 5 fps, 5 kb/s, eta 0:00:10\n")
        << QStringList{}
        << QStringList{"JOBS=received after crash/abort (x264): [50.0%] 50/100 frames, 5 fps, 5 kb/s, eta 0:00:10"};

    // x265, Kvazaar, CUDA, vpxenc
    QTest::newRow("x265 percent line")
        << Tool::X265 << QString("") << QString("[12.3%] 37/300 frames, 12.34 fps, 1234.56 kb/s, eta 0:00:21\n")
        << QStringList{"12.3 ### 12.34fps, 12.3% processed, rest time: 0:00:21 (x265)"} << QStringList{};
    QTest::newRow("x265 summary and info")
        << Tool::X265 << QString("") << QString("x265 [info]: HEVC encoder\nencoded 50 frames in 0.16s (322.19 fps), 21.22 kb/s\n")
        << QStringList{}
        << QStringList{"LOG|REPORT=" + prefix + "x265 [info]: HEVC encoder",
                       "LOG|REPORT=" + prefix + "encoded 50 frames in 0.16s (322.19 fps), 21.22 kb/s"};
    // The very first picture has number 0 and must still give an update. Aften below is the
    // opposite case: its frame 0 gives none.
    QTest::newRow("kvazaar frames, also 0")
        << Tool::Kvazaar << QString("frames=100") << QString("POC   0 QP 22 AQP 22.00 (I-frame)\nPOC 25 (B-frame)\n")
        << QStringList{"0 ### 0% processed", "25 ### 25% processed"} << QStringList{};
    QTest::newRow("kvazaar statistics")
        << Tool::Kvazaar << QString("frames=100") << QString(" Processed 100 frames, 1234 bits\n") << QStringList{}
        << QStringList{"LOG|REPORT=" + prefix + "Processed 100 frames, 1234 bits"};
    // The total comes from the first line: 50 of 200 frames are 25%, and the 150 left take 6
    // seconds at 25 fps.
    QTest::newRow("cuda frames")
        << Tool::Cuda << QString("") << QString("Number of Coded Frames: 200\n[Frame: 50, 25.0 fps]\n")
        << QStringList{"25 ### 25.0fps, 25% processed, rest time: 00:00:06 (cuda)"} << QStringList{};
    // The total stands last and without a line end, so the update still uses the 100 of the setup:
    // 50%, with 2 seconds left. When the output is cut within "200", a number read too early would
    // leave another frame count, which checkChunkingInvariance() compares.
    QTest::newRow("cuda frame count unfinished")
        << Tool::Cuda << QString("frames=100") << QString("[Frame: 50, 25.0 fps]\nNumber of Coded Frames: 200")
        << QStringList{"50 ### 25.0fps, 50% processed, rest time: 00:00:02 (cuda)"} << QStringList{};
    QTest::newRow("vpxenc frames")
        << Tool::VpxEnc << QString("frames=100")
        << QString("Pass 1/1 frame    0/0     0B   0 us 0.00 fpm [ETA  unknown]\rPass 1/1 frame   50/49  208B\r")
        << QStringList{"50 ### 50% processed (vp8/9)"} << QStringList{};

    // mencoder, mplayer
    QTest::newRow("mencoder status")
        << Tool::Mencoder << QString("") << QString("Pos:   1.2s     30f ( 5%) 25.00fps Trem:   0min   2mb  A-V:0.000 [800:128]\r")
        << QStringList{" 5% ###  5% at 25.00fps  processed (mplayer/mencoder)"} << QStringList{};
    // At 0% an extraction sends the bare "0" without separator or text; from then on the usual
    // form with "extracted" follows.
    QTest::newRow("mencoder extraction at zero")
        << Tool::Mencoder << QString("flags=extraction")
        << QString("Pos:   0.1s      2f (0%) 0.00fps Trem:   0min   0mb\rPos:   1.2s     30f (12%) 25.00fps Trem:\r")
        << QStringList{"0", "12% ### 12% at 25.00fps  extracted (mplayer/mencoder)"} << QStringList{};
    QTest::newRow("mencoder line without percentage")
        << Tool::Mencoder << QString("") << QString("Opening video filter: [scale]\n") << QStringList{} << QStringList{};
    // One line holds two end marks and both count: 1 finished cell becomes 3, and 3 of 8 is 37.5%,
    // shown rounded as 38.
    QTest::newRow("mplayer cells")
        << Tool::Mplayer << QString("cells=8/1") << QString("--- END OF CELL !!! ------ END OF CELL !!! ---\n")
        << QStringList{"38 ### 38% processed (mplayer)"} << QStringList{};

    // ffmpeg
    QTest::newRow("ffmpeg duration then time")
        << Tool::FFmpeg << QString("")
        << QString("  Duration: 00:01:00.00, start: 0.000000, bitrate: 1819 kb/s\n"
           "frame=  750 fps=0.0 q=28.0 size=  256kB time=00:00:30.00 bitrate= 69.9kbits/s speed=60x\r")
        << QStringList{"50 ### 50% processed (ffmpeg)"} << QStringList{};
    QTest::newRow("ffmpeg time without bitrate")
        << Tool::FFmpeg << QString("length=60") << QString("frame=  750 time=00:00:30.00 speed=60x\r") << QStringList{}
        << QStringList{};
    // A time that isn't known yet counts as 0% and not as an unreadable line.
    QTest::newRow("ffmpeg time before the first frame")
        << Tool::FFmpeg << QString("length=60") << QString("frame=  0 size=  0kB time=N/A bitrate=N/A\r")
        << QStringList{"0 ### 0% processed (ffmpeg)"} << QStringList{};
    // The numbers are the same as in the next row, 15 of 60 seconds or 25%. Only the divX265 flag
    // changes the wording.
    QTest::newRow("ffmpeg helper for DivX265")
        << Tool::FFmpegHelper << QString("length=60;flags=divX265") << QString("size= 1kB time=00:00:15.00 bitrate= 1kbits/s\r")
        << QStringList{"25 ### 25% processed (DivX265 encoding)"} << QStringList{};
    QTest::newRow("ffmpeg helper for audio")
        << Tool::FFmpegHelper << QString("length=60") << QString("size= 1kB time=00:00:15.00 bitrate= 1kbits/s\r")
        << QStringList{"25 ### 25% processed (audio encoding)"} << QStringList{};
    // An empty message list together with an aborted state makes lines() demand that nothing at
    // all was logged.
    QTest::newRow("drain after an abort logs nothing")
        << Tool::ErrorDrain << QString("flags=aborted") << QString("anything\n") << QStringList{} << QStringList{};

    // audio
    QTest::newRow("sox caching stays quiet once the encoder reports")
        << Tool::SoxCaching << QString("length=60;flags=encoderProgress,aborted")
        << QString("In:50% 00:00:30.00 [00:00:30.00] Out:1M [ =|= ]\n") << QStringList{} << QStringList{};
    // 59.5 of 60 seconds would be 99%, which this stage doesn't show, so the 50% stays its last
    // update.
    QTest::newRow("sox caching hides 99 percent")
        << Tool::SoxCaching << QString("length=60")
        << QString("In:50% 00:00:30.00 [00:00:30.00] Out:1M\rIn:99% 00:00:59.50 [00:00:00.50] Out:2M\r")
        << QStringList{"50 ### 50% cached by sox"} << QStringList{};
    // Once the statistics have begun, a progress line that would otherwise give 50% is no longer
    // read.
    QTest::newRow("sox stops at its statistics")
        << Tool::Sox << QString("length=60") << QString("Samples read: 5292000\nIn:50% 00:00:30.00 [00:00:30.00] Out:1M\n")
        << QStringList{} << QStringList{};
    // The main command alone would read as encoding. It is the count of three commands that turns
    // the wording into "analysed".
    QTest::newRow("sox in a chain of three analyses")
        << Tool::Sox << QString("length=60;count=3;main=sox a b") << QString("In:50% 00:00:30.00 [00:00:30.00] Out:1M\n")
        << QStringList{"50 ### 50% analysed by sox"} << QStringList{};
    QTest::newRow("delaycut shows 100 as 10")
        << Tool::Delaycut << QString("") << QString("out:Processing 55\nout:Processing 100\nerr:cannot open\n")
        << QStringList{"55% ### 55% processed (delaycut)", "10% ### 10% processed (delaycut)"}
        << QStringList{"LOG=cannot open"};
    // The fraction is dropped, not rounded up: 12.5 becomes 12.
    QTest::newRow("oggenc percent form")
        << Tool::OggEnc << QString("length=60") << QString("\t[ 12.5%] [ 0m01s remaining] |\r")
        << QStringList{"12 ### 12% processed (oggenc)"} << QStringList{};
    QTest::newRow("oggenc time so far")
        << Tool::OggEnc << QString("length=60") << QString("\tEncoding [ 0m30s so far] |\r")
        << QStringList{"50 ### 50% processed (oggenc)"} << QStringList{};
    QTest::newRow("oggenc plain seconds")
        << Tool::OggEnc << QString("length=60") << QString("\t[ 15.0s] |\r") << QStringList{"25 ### 25% processed (oggenc)"}
        << QStringList{};
    QTest::newRow("aften frames")
        << Tool::Aften << QString("aften=200")
        << QString("frame: 0 | q: 10.0 | bw: 60.0 | bitrate: 192.0 kbps\rframe: 100 | q: 10.0 | bitrate: 192.0 kbps\r")
        << QStringList{"50 ### 50% processed (Aften)"} << QStringList{};
    QTest::newRow("faac sends 0 too")
        << Tool::Faac << QString("faac=200") << QString("    0/ 200 (0%)\r  100/ 200 (50%)\r")
        << QStringList{"0 ### 0% processed (FAAC)", "50 ### 50% processed (FAAC)"} << QStringList{};
    QTest::newRow("qaac time")
        << Tool::Qaac << QString("length=60") << QString("[50.0%] 00:30.000/01:00.000 (30.0x), ETA 00:01.000\r")
        << QStringList{"50 ### 50% processed (Qaac)"} << QStringList{};
    QTest::newRow("fdkaac time")
        << Tool::Fdkaac << QString("length=60") << QString("00:00:30.000 (30.0x)\r") << QStringList{"50 ### 50% processed (fdkaac)"}
        << QStringList{};
    // Only lines with "Processed" count. The 5 seconds of the first one give no update, and 30 of
    // 60 seconds are 50%.
    QTest::newRow("neroAacEnc seconds")
        << Tool::NeroAacEnc << QString("length=60") << QString("  5 seconds...\rProcessed 30 seconds...\r")
        << QStringList{"50 ### 50% processed (NeroAACEnc)"} << QStringList{};
    QTest::newRow("dcaenc percent")
        << Tool::Dcaenc << QString("lengthText=900/25") << QString("Encoding... [ 25%\r")
        << QStringList{" 25 ###  25% processed (dcaenc)"} << QStringList{};
    // The length is given as frames over frame rate: 900/25 is 36 seconds, and 9 of them are 25%.
    QTest::newRow("dcaenc time of frames")
        << Tool::Dcaenc << QString("lengthText=900/25") << QString("Encoding... 9 [=====\r")
        << QStringList{"25 ### 25% processed (dcaenc)"} << QStringList{};
    // The length can also be plain seconds: 10 of 30 is shown with two decimals as 33.33.
    QTest::newRow("dcaenc time of seconds")
        << Tool::Dcaenc << QString("lengthText=30") << QString("Encoding... 10 [=====\r")
        << QStringList{"33.33 ### 33.33% processed (dcaenc)"} << QStringList{};
    QTest::newRow("opusenc without a known length")
        << Tool::Opusenc << QString("length=60") << QString("[|] 00:00:15.00   35x realtime,  101.5 kbit/s\r")
        << QStringList{"25 ### 25% processed (opus)"} << QStringList{};
    QTest::newRow("fhgaacenc logs both channels")
        << Tool::FhgAac << QString("") << QString("err:bad\nout:good\n") << QStringList{}
        << QStringList{"JOBS=handleFhgAacOutput error: bad", "JOBS=handleFhgAacOutput output: good"};

    // muxing, indexing and others
    QTest::newRow("tsMuxeR percent")
        << Tool::TsMuxeR << QString("") << QString("Mux 2 streams 12.5% complete\r")
        << QStringList{"12.5 ### 12.5% processed (tsMuxeR)"} << QStringList{};
    QTest::newRow("tsMuxeR without a number")
        << Tool::TsMuxeR << QString("") << QString("% complete\n") << QStringList{} << QStringList{};
    QTest::newRow("tsMuxeR bad frame")
        << Tool::TsMuxeR << QString("") << QString("H.264: bad frame detected at 12\n") << QStringList{}
        << QStringList{"JOBS= tsMuxeR: H.264: bad frame detected at 12"};
    // The number directly before the percent sign is meant, not the first one in the line. Taking
    // the leading 10 would show a wrong progress.
    QTest::newRow("tsMuxeR number after a count and blanks")
        << Tool::TsMuxeR << QString("") << QString("10" + QString(40, QLatin1Char(' ')) + "0.0% complete\r")
        << QStringList{"0.0 ### 0.0% processed (tsMuxeR)"} << QStringList{};
    // A long line below the limit is read in one pass (it once cost a
    // regular expression per character).
    QTest::newRow("tsMuxeR long line below the limit")
        << Tool::TsMuxeR << QString("")
        << QString("10" + QString(ToolOutputParser::maxLineLength - 40, QLatin1Char(' ')) + "37.5% complete\r")
        << QStringList{"37.5 ### 37.5% processed (tsMuxeR)"} << QStringList{};
    // The reported count is that of the line without its "\r": 2 characters for "10", the blanks,
    // and 13 for "0.0% complete", so the limit plus 15. The line after it must be read as usual.
    QTest::newRow("tsMuxeR line beyond the limit is ignored, the next is read")
        << Tool::TsMuxeR << QString("")
        << QString("10" + QString(ToolOutputParser::maxLineLength, QLatin1Char(' ')) + "0.0% complete\rMux 5.0% complete\r")
        << QStringList{"5.0 ### 5.0% processed (tsMuxeR)"}
        << QStringList{QStringLiteral("JOBS=Ignored an overlong line, characters: %1").arg(ToolOutputParser::maxLineLength + 15)};
    QTest::newRow("tsMuxeR beyond 100 percent")
        << Tool::TsMuxeR << QString("") << QString("Mux 4294967296.0% complete\r") << QStringList{}
        << QStringList{"JOBS=Ignored progress: 4294967296.0"};
    // Progress is a number from 0 to 100 or nothing: what a tool prints
    // never becomes the shown progress or a state of the queue.
    QTest::newRow("mkvmerge negative infinity")
        << Tool::MkvMerge << QString("") << QString("Progress: -inf%\rProgress: 5%\r")
        << QStringList{"5 ### 5% processed (mkvmerge)"} << QStringList{"JOBS=Ignored progress: -inf"};
    // This is 2 to the power of 32. Cut down to 32 bits it would become 0 and pass for a valid
    // percentage, so the range has to be checked before any narrowing.
    QTest::newRow("mkvmerge beyond 32 bits")
        << Tool::MkvMerge << QString("") << QString("Progress: 4294967296%\r") << QStringList{}
        << QStringList{"JOBS=Ignored progress: 4294967296"};
    // 101 and -1 lie just outside the range. "nan" needs care because every ordered comparison
    // with it is false, so a test for "below 0 or above 100" alone would let it through.
    QTest::newRow("mkvextract not a number")
        << Tool::MkvExtract << QString("") << QString("Progress: nan%\rProgress: 101%\rProgress: -1%\r") << QStringList{}
        << QStringList{"JOBS=Ignored progress: nan", "JOBS=Ignored progress: 101", "JOBS=Ignored progress: -1"};
    // DGIndex prints its progress as a bare number on a line, so any line is a candidate and has
    // to prove that it is a number.
    QTest::newRow("DGIndex line that reads like the end of a job")
        << Tool::DGIndex << QString("") << QString("FINISHED 12:00:00.000\n") << QStringList{}
        << QStringList{"JOBS=Ignored progress: FINISHED 12:00:00.000"};
    // "1e9" does convert to a number, so checking that the text is numeric isn't enough.
    QTest::newRow("x265 percent line beyond 100")
        << Tool::X265 << QString("") << QString("[1e9%] 37/300 frames, 12.34 fps, 1234.56 kb/s, eta 0:00:21\n")
        << QStringList{} << QStringList{"JOBS=Ignored progress: 1e9"};
    QTest::newRow("mkvmerge repeats are shown once")
        << Tool::MkvMerge << QString("") << QString("Progress: 42%\rProgress: 42%\rProgress: 43%\r")
        << QStringList{"42 ### 42% processed (mkvmerge)", "43 ### 43% processed (mkvmerge)"} << QStringList{};
    QTest::newRow("mkvmerge error")
        << Tool::MkvMerge << QString("") << QString("Error: The file 'x' could not be opened\n") << QStringList{}
        << QStringList{"LOG=Error: The file 'x' could not be opened"};
    // The stopped flag has the same effect as the aborted one: no update, and the line goes to the
    // log.
    QTest::newRow("mkvmerge after an abort")
        << Tool::MkvMerge << QString("flags=stopped") << QString("Progress: 42%\r") << QStringList{}
        << QStringList{"JOBS=received after crash/abort (mkvmerge): Progress: 42%"};
    QTest::newRow("MP4Box writing")
        << Tool::MP4Box << QString("") << QString("ISO File Writing: |=====     | (37/100)\r")
        << QStringList{"37 ### 37% (MP4Box iso file writing)"} << QStringList{};
    QTest::newRow("MP4Box error")
        << Tool::MP4Box << QString("") << QString("Error opening file x.h264\n") << QStringList{}
        << QStringList{"LOG|REPORT=" + prefix + "Error opening file x.h264"};
    QTest::newRow("mp4fpsmod chunks")
        << Tool::Mp4fpsmod << QString("") << QString("err:Writing chunk 25/100\r") << QStringList{"25% ### 25% written,.."}
        << QStringList{};
    // With three numbers the chunk text is no longer a clear share, so it is logged and not shown.
    // Text on standard output is taken for an error by this parser.
    QTest::newRow("mp4fpsmod odd chunk, then its standard output")
        << Tool::Mp4fpsmod << QString("") << QString("err:Writing chunk 25/100/3\nout:cannot write\n") << QStringList{}
        << QStringList{"JOBS=mp4fpsmod output: 25/100/3", "LOG=mp4fpsmod error: cannot write"};
    QTest::newRow("DGIndex")
        << Tool::DGIndex << QString("") << QString("45\n") << QStringList{"45 ### indexing,..."} << QStringList{};
    // Unlike mkvmerge and x264, this parser goes on reporting after an abort. A line that isn't a
    // number gives neither an update nor a message.
    QTest::newRow("DGIndexNV, also after an abort")
        << Tool::DGIndexNV << QString("flags=aborted") << QString("Project\n57\n")
        << QStringList{"57 ### building DGDecodeNV index - 57%"} << QStringList{};
    QTest::newRow("ffmsindex")
        << Tool::FFMSIndex << QString("") << QString("Indexing, please wait... 33% \rWriting index... done.\n")
        << QStringList{"33 ### Indexing, please wait... 33%"} << QStringList{};
    QTest::newRow("ImgBurn")
        << Tool::ImgBurn << QString("flags=aborted") << QString("Burning\n") << QStringList{} << QStringList{"JOBS=IMGBURN: Burning"};
    // 50 of 200 frames are 25%. The second line has no total and is passed over.
    QTest::newRow("BDSup2Sub")
        << Tool::Bdsup2Sub << QString("") << QString("Decoding frame 50/200 at offset 0x1234\nDecoding frame 7 at offset 0x1\n")
        << QStringList{"25% ### 25% converted,.."} << QStringList{};
}

void TestParsers::lines()
{
    QFETCH(Tool, tool);
    QFETCH(QString, setup);
    QFETCH(QString, input);
    QFETCH(QStringList, updates);
    QFETCH(QStringList, messages);

    // This parser is only asked which channel it reads and gets no output. If it reads both, lines
    // without a prefix go to standard error.
    ToolOutputState scratch;
    std::unique_ptr<ToolOutputParser> probe(ToolOutputParser::create(tool, scratch));
    const Channel ownChannel =
        probe->readsChannel(Channel::StandardError) ? Channel::StandardError : Channel::StandardOutput;
    QVector<QPair<Channel, QByteArray>> pieces;
    const QStringList parts = input.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        // split() removed the line ends, so each part but the last gets its own back. Input that
        // ends with "\n" leaves an empty last part, and a "\r" stays inside its part.
        QString part = parts.at(i) + (i + 1 < parts.size() ? QStringLiteral("\n") : QString());
        Channel channel = ownChannel;
        if (part.startsWith(QLatin1String("out:")) || part.startsWith(QLatin1String("err:"))) {
            channel = part.startsWith(QLatin1String("out:")) ? Channel::StandardOutput : Channel::StandardError;
            // The prefix belongs to the test table and is cut off before feeding. It holds for its
            // own line only; the next one is back on the parser's own channel.
            part.remove(0, 4);
        }
        pieces.append({channel, part.toUtf8()});
    }
    const Parsed parsed = parse(tool, stateFrom(setup), pieces);
    QCOMPARE(parsed.updates, updates);
    checkProgressTexts(parsed.updates);
    // The chunking check feeds everything to a single channel and doesn't know the prefixes, so
    // rows that use them are left out.
    if (!input.contains(QLatin1String("out:")) && !input.contains(QLatin1String("err:"))) {
        checkChunkingInvariance(tool, stateFrom(setup), ownChannel, input.toUtf8());
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(parsed.failures.isEmpty());
    for (const QString &expected : messages) {
        const MessageTypes types = typesFrom(expected.section(QLatin1Char('='), 0, 0));
        const QString text = expected.section(QLatin1Char('='), 1);
        // It is enough that the message occurs somewhere. Order and additional messages aren't
        // checked, so an empty list normally says nothing about what was logged.
        bool found = false;
        for (const auto &message : parsed.messages)
            found = found || (message.types == types && message.text == text);
        QVERIFY2(found, qPrintable(expected + QStringLiteral("\namong:\n") + describe(parsed.messages)));
    }
    // The exception: for an aborted state, an empty list means that the parser must have stayed
    // silent.
    if (messages.isEmpty() && setup.contains(QLatin1String("aborted")))
        QVERIFY2(parsed.messages.isEmpty(), qPrintable(describe(parsed.messages)));
}

void TestParsers::mp4BoxLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("label");

    // The label is in lower case, and the number is the one before the slash, exactly as printed.
    QTest::newRow("iso writing") << QString("ISO File Writing: |=====     | (37/100)") << QString("37") << QString("iso file writing");
    QTest::newRow("import") << QString("Importing AVC-H264: |===       | (20/100)") << QString("20") << QString("importing avc-h264");
    QTest::newRow("export") << QString("Media Export: |==| (3/10)") << QString("3") << QString("extracting");
    QTest::newRow("ttxt") << QString("TTXT Extract: (80/100)") << QString("80") << QString("creating ttx file");
    // An unknown line must come back unchanged with an empty label, so a caller can tell it from
    // progress.
    QTest::newRow("other line") << QString("Saving to x.mp4: 0.500 secs Interleaving") << QString("Saving to x.mp4: 0.500 secs Interleaving")
                                << QString("");
}

void TestParsers::mp4BoxLines()
{
    QFETCH(QString, line);
    QFETCH(QString, number);
    QFETCH(QString, label);

    // The function rewrites its first argument to the number and fills the second with the label,
    // so it is given a copy of the line.
    QString text = line;
    QString found;
    parseMP4BoxLine(text, found);
    QCOMPARE(found, label);
    QCOMPARE(text, number);
}

void TestParsers::charactersSplitBetweenReads()
{
    // A file name in an error, its characters cut between reads.
    const QString error = QStringLiteral("Error: The file 'Übung – ünïcødé 🎬.mkv' could not be opened");
    // "\r\n" ends the error and a lone "\r" the progress. Both must work in one output without an
    // empty line in between.
    const QByteArray output = error.toUtf8() + "\r\nProgress: 42%\r";
    // The name has characters of two, three and four bytes in UTF-8, and one of the cuttings feeds
    // single bytes. Decoding each piece by itself would put replacement characters in the message.
    const Parsed parsed = checkChunkingInvariance(Tool::MkvMerge, ToolOutputState(), Channel::StandardOutput, output);
    QCOMPARE(parsed.updates, QStringList{QStringLiteral("42 ### 42% processed (mkvmerge)")});
    QCOMPARE(parsed.messages.size(), 1);
    QCOMPARE(parsed.messages.first().text, error);
}

void TestParsers::channelsOfOtherToolsAreIgnored()
{
    // ffmpeg writes its progress on standard error; what a chain prints on
    // standard output is media, not text to parse.
    const Parsed parsed = parse(Tool::FFmpeg, stateFrom("length=60"),
                                {{Channel::StandardOutput, "size= 1kB time=00:00:30.00 bitrate= 1kbits/s\r"}});
    // On standard error the same line would give 50%, as 30 of 60 seconds.
    QVERIFY(parsed.updates.isEmpty());
    // The reverse case: mkvmerge reports on standard output, so a valid line on standard error
    // must give nothing.
    const Parsed mkvmerge =
        parse(Tool::MkvMerge, stateFrom(""), {{Channel::StandardError, "Progress: 42%\r"}});
    QVERIFY(mkvmerge.updates.isEmpty());
}

void TestParsers::x264OptionErrorStopsTheRestOfTheOutput()
{
    // The second line is valid progress and would be shown as 50% if the error before it hadn't
    // aborted the run.
    const Parsed parsed = parse(Tool::X264, stateFrom("frames=100"),
                                {{Channel::StandardError, "x264: unrecognized option '--foo'\n[50.0%] 50/100 frames, "
                                                          "5 fps, 5 kb/s, eta 0:00:10\n"}});
    const QString message = QStringLiteral("THE OPTION \"--foo\" IS NOT SUPPORTED BY YOUR X264 BUILD!\r\nBUILD TOO "
                                           "NEW//OLD ?\r\nIF IT'S TOO NEW, CONTACT ORVEK AND REPORT!");
    // The failure text has the form of an update, with 0 as its progress, but arrives through the
    // failed signal; the list of updates stays empty.
    QCOMPARE(parsed.failures, QStringList{QStringLiteral("0 ### ") + message});
    QVERIFY(parsed.updates.isEmpty());
    QVERIFY(parsed.state.aborted);
    bool reported = false;
    bool crashLogged = false;
    for (const auto &entry : parsed.messages) {
        // The message may carry more categories besides REPORT, so only that bit is tested. The
        // line after the abort must be in JOBS and nowhere else.
        reported = reported || ((entry.types & REPORT) && entry.text.contains(QLatin1String("THE OPTION")));
        crashLogged = crashLogged
                      || (entry.types == JOBS && entry.text.startsWith(QLatin1String("received after crash/abort (x264): [50.0%]")));
    }
    QVERIFY(reported);
    QVERIFY(crashLogged);
}

void TestParsers::x264CrfSummaryReportsTheBitrate()
{
    const QByteArray summary = "x264 [info]: kb/s:1234.56\n";
    // The fraction is dropped, 1234.56 becoming 1234. The bitrate is reported only because the
    // call contains --crf; with --bitrate below, the same line reports nothing.
    QCOMPARE(parse(Tool::X264, stateFrom("call=x264 --crf 20 -o a.264 b.y4m"), {{Channel::StandardError, summary}})
                 .bitrates,
             QList<int>{1234});
    QVERIFY(parse(Tool::X264, stateFrom("call=x264 --bitrate 900 -o a.264 b.y4m"), {{Channel::StandardError, summary}})
                .bitrates.isEmpty());
    // The final summary line gives the frame count a later sub-job divides by.
    QCOMPARE(parse(Tool::X264, stateFrom(""), {{Channel::StandardError, "encoded 1234 frames, 1 fps, 1 kb/s\n"}})
                 .state.currentFrameCount,
             1234.0);
}

void TestParsers::soxCachingHandsOverToFedProgress()
{
    const QByteArray cached = "In:5% 00:00:03.00 [00:00:57.00] |= |= |= |= |= |      ] |      ]\r";
    const QByteArray fed = "In:6% 00:00:04.00 [00:00:56.00] |      ] |      ] |      ] |=\r";
    const Parsed parsed = parse(Tool::SoxCaching, stateFrom("length=60;flags=lameAfterSox"),
                                {{Channel::StandardError, cached + fed}});
    // 3 of 60 seconds are 5% cached. The fed share isn't taken from the time: the first line has
    // seven bars and the second four, matching the two counters below, and 4 of 7 is 57%.
    QCOMPARE(parsed.updates, (QStringList{"5 ### 5% cached by sox", "57 ### 57% fed to encoder"}));
    QCOMPARE(parsed.state.soxCachedUpdates, 7);
    QCOMPARE(parsed.state.soxFedUpdates, 4);

    // An encoder's own progress silences the caching stage from then on.
    ToolOutputState state = stateFrom("length=60");
    // Both parsers are created on the same state, which is how the encoder's progress becomes
    // known to the caching stage.
    std::unique_ptr<ToolOutputParser> caching(ToolOutputParser::create(Tool::SoxCaching, state));
    std::unique_ptr<ToolOutputParser> encoder(ToolOutputParser::create(Tool::OggEnc, state));
    QSignalSpy cachingUpdates(caching.get(), &ToolOutputParser::update);
    caching->addOutput(Channel::StandardError, "In:5% 00:00:03.00 [00:00:57.00]\r");
    encoder->addOutput(Channel::StandardError, "\t[ 12.5%] [ 0m01s remaining] |\r");
    caching->addOutput(Channel::StandardError, "In:50% 00:00:30.00 [00:00:30.00]\r");
    // Only the 5% from before the encoder's line was signalled. The later 50% would have been a
    // new text, so it was held back by encoderProgress and not as a repeat.
    QCOMPARE(cachingUpdates.count(), 1);
    QVERIFY(state.encoderProgress);
}

void TestParsers::resetForgetsUnfinishedLinesAndTheLastUpdate()
{
    ToolOutputState state;
    std::unique_ptr<ToolOutputParser> parser(ToolOutputParser::create(Tool::MkvMerge, state));
    QStringList updates;
    connect(parser.get(), &ToolOutputParser::update, [&](const QString &text) { updates << text; });
    // Ends in the middle of a line. If reset() kept "Progress: 4", the next bytes would be joined
    // to it and the line would read "Progress: 4Progress: 42%".
    parser->addOutput(Channel::StandardOutput, "Progress: 42%\rProgress: 4");
    parser->reset();
    parser->addOutput(Channel::StandardOutput, "Progress: 42%\r");
    // The same text twice shows that the last update was forgotten too. Without the reset, a
    // repeated 42% is signalled only once, as the row "mkvmerge repeats are shown once" demands.
    QCOMPARE(updates, (QStringList{"42 ### 42% processed (mkvmerge)", "42 ### 42% processed (mkvmerge)"}));
}

// Creates an application object without a GUI. liveTools() needs its event loop to wait for the
// tool's signals.
QTEST_GUILESS_MAIN(TestParsers)
#include "tst_parsers.moc"
