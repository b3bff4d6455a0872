/*
 * Holds the reading of tool command lines against written expectations, one data table per
 * question, and for the files a call makes also against the tools themselves. Qt Test runs each
 * slot once per row of the table of the same name with `_data`, after the media clips have been
 * prepared once. The rows on made files are read first and then run, so a wrong reading fails
 * before a tool starts. The rows on files and options start no tool: their paths are plain text,
 * and the readings are flattened into short strings compared whole, order and spaces included.
 */
#include "core/CommandText.h"
#include "core/process/ToolCallQueries.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Where the reading of a call places its files and options: what rewrites
// of a call (the correction's mux) and the result check's choice of source
// rely on instead of reading calls of their own. What a call makes, which
// the check after each step expects, is held against the real tools.
class TestToolCallQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void madeFilesAreWhatTheToolLeaves_data();
    void madeFilesAreWhatTheToolLeaves();
    void filesOfACall_data();
    void filesOfACall();
    void optionsOfACall_data();
    void optionsOfACall();

private:
    // Paths of the input clips, set once before the first row and only read after that; they stand
    // in for {y4m}, {wav} and {mkv} in the calls that are run.
    QString m_y4m;
    QString m_wav;
    QString m_mkv;
};

void TestToolCallQueries::initTestCase()
{
    m_y4m = TestMedia::y4mClip();
    m_wav = TestMedia::wavClip();
    m_mkv = TestMedia::mkvClip();
    // A failure here makes Qt Test skip every other slot, so no row runs with an empty input path.
    QVERIFY(!m_y4m.isEmpty() && !m_wav.isEmpty() && !m_mkv.isEmpty());
}

void TestToolCallQueries::madeFilesAreWhatTheToolLeaves_data()
{
    QTest::addColumn<QString>("call"); // {out} the scratch folder; {y4m}, {wav}, {mkv} inputs
    QTest::addColumn<QStringList>("made");   // below {out}: what the call makes, each there after it
    QTest::addColumn<QStringList>("absent"); // named in the call, and not there after it
    QTest::newRow("x264: a first pass into the null device makes its statistics")
        << "x264 --preset veryfast --pass 1 --stats {out}/s.stats --output /dev/null {y4m}" << QStringList{"s.stats"}
        << QStringList{};
    // The time codes are in neither list: the reading must leave t.txt out, and whether the tool
    // writes it is not checked.
    QTest::newRow("x264: its output, not the time codes beside it")
        << "x264 --preset veryfast --tcfile-out {out}/t.txt -o {out}/v.264 {y4m}" << QStringList{"v.264"}
        << QStringList{};
    // Both spellings of the option set one output and the later wins, so a.264 must neither be
    // reported nor appear on disk.
    QTest::newRow("x264: the last of its outputs")
        << "x264 --preset veryfast -o {out}/a.264 --output {out}/b.264 {y4m}" << QStringList{"b.264"}
        << QStringList{"a.264"};
    QTest::newRow("vpxenc: a first pass of two writes no output")
        << "vpxenc --quiet --passes=2 --pass=1 --fpf={out}/f.stats --limit=3 -o {out}/v.webm {y4m}"
        << QStringList{"f.stats"} << QStringList{"v.webm"};
    // The option gives only a base name; ffmpeg appends the stream number and an ending, so
    // {out}/log becomes log-0.log and no file has the bare name.
    QTest::newRow("ffmpeg: a first pass leaves its log, not its base")
        << "ffmpeg -y -nostdin -v error -i {mkv} -c:v mpeg4 -pass 1 -passlogfile {out}/log -an -f null -"
        << QStringList{"log-0.log"} << QStringList{"log"};
    QTest::newRow("ffmpeg: each of its outputs")
        << "ffmpeg -y -nostdin -v error -i {mkv} -map 0:v -c copy {out}/v.mkv -map 0:a -c copy {out}/a.mka"
        << QStringList{"v.mkv", "a.mka"} << QStringList{};
    QTest::newRow("mkvextract: the time codes, not its log")
        << "mkvextract {mkv} --redirect-output {out}/log.txt timestamps_v2 0:{out}/v.tc" << QStringList{"v.tc"}
        << QStringList{};
    QTest::newRow("sox: its output of any type") << "sox {wav} -t flac {out}/a.flac" << QStringList{"a.flac"}
                                                 << QStringList{};
    QTest::newRow("mencoder: a first pass into the null device makes its log")
        << "mencoder -really-quiet {mkv} -nosound -ovc lavc -lavcopts vcodec=mpeg4:vpass=1 -passlogfile {out}/p.log "
           "-o /dev/null"
        << QStringList{"p.log"} << QStringList{};
    // The file sits inside the value of -ao, among suboptions parted by colons, so the reading has
    // to look into that value to find it.
    QTest::newRow("mplayer: sound into a file") << "mplayer -really-quiet -vo null -ao pcm:fast:file={out}/a.wav {mkv}"
                                                << QStringList{"a.wav"} << QStringList{};
}

void TestToolCallQueries::madeFilesAreWhatTheToolLeaves()
{
    QFETCH(QString, call);
    QFETCH(QStringList, made);
    QFETCH(QStringList, absent);
    // The first word up to a space, so a call in the table has to begin with the bare name of its
    // tool.
    const QString tool = call.section(QLatin1Char(' '), 0, 0);
    if (!TestNeeds::tools({tool}, __FILE__, __LINE__))
        return;
    // A new folder per row, removed with its contents on return, so a file left by one row cannot
    // satisfy the checks of another.
    QTemporaryDir scratch;
    QString text = QString(call)
                       .replace(QStringLiteral("{out}"), scratch.path())
                       .replace(QStringLiteral("{y4m}"), m_y4m)
                       .replace(QStringLiteral("{wav}"), m_wav)
                       .replace(QStringLiteral("{mkv}"), m_mkv);
    // Only the leading word is exchanged for the quoted full path. The reading therefore has to
    // know the tool by a path as well as by its bare name.
    text.replace(0, tool.size(), CommandText::quote(QStandardPaths::findExecutable(tool)));
    const CommandText::Command command = CommandText::parse(text);
    QVERIFY(!command.isEmpty());
    ToolArguments::Reading reading;
    const QStringList found = ToolArguments::madeFiles(command.program, command.arguments, &reading);
    // An argument the reading could not place fails the row and is printed, even where the files
    // found would have been right.
    QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1Char('\n'))));
    QStringList expected;
    for (const QString &file : made)
        expected << scratch.filePath(file);
    // Compared whole and in order: a file too many fails as well as one missing, so a row with two
    // outputs lists them in the order the reading gives them.
    QCOMPARE(found, expected);

    const CommandRun::Result run = CommandRun::run(text, scratch.path());
    QVERIFY2(run.succeeded(), qPrintable(run.standardError + run.standardOutput));
    // Mere existence is not enough: an empty file left by the tool fails too.
    for (const QString &file : expected)
        QVERIFY2(QFileInfo(file).isFile() && QFileInfo(file).size() > 0, qPrintable(file));
    for (const QString &file : absent)
        QVERIFY2(!QFileInfo::exists(scratch.filePath(file)), qPrintable(file));
}

void TestToolCallQueries::filesOfACall_data()
{
    // A file without options ends in a space, as in "7-7 r /t/a.mka ", because the place for the
    // options stays empty. The numbers are indexes into the arguments, the program not counted.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // Per file: "<startAt>-<at> <r|w> <path> <its options>".
    QTest::addColumn<QStringList>("files");
    // Every argument placed: a shape no builder gives is not, though what it
    // reads is named.
    QTest::addColumn<bool>("known");
    // The output counts as the option -o before the first file, not as a file. The "+" before
    // c.mka is dropped from its path, and the parentheses at 6 and 9 belong to no file.
    QTest::newRow("mkvmerge: each file with the options before it")
        << "/usr/bin/mkvmerge"
        << QStringList{"-o", "/o/r.mkv", "--sync", "0:10", "-A", "/t/v.mkv", "(", "/t/a.mka", "/t/b.mka", ")",
                       "+/t/c.mka", "--chapters", "/u/ch.xml", "--attach-file", "/u/f.ttf", "/t/d.mka"}
        << QStringList{"5-5 r /t/v.mkv -o,--sync,-A", "7-7 r /t/a.mka ", "8-8 r /t/b.mka ", "10-10 r /t/c.mka ",
                       "15-15 r /t/d.mka --chapters,--attach-file"}
        << true;
    // ffmpeg counts every -i as an input, also one that is no file.
    QTest::newRow("ffmpeg: its inputs as it counts them, and its output")
        << "ffmpeg"
        << QStringList{"-y", "-f", "lavfi", "-i", "anullsrc", "-itsoffset", "0.2", "-i", "file:/t/a.mka", "-c", "copy",
                       "/o/r.mkv"}
        << QStringList{"3-4 r  -y,-f", "7-8 r /t/a.mka -itsoffset", "11-11 w /o/r.mkv -c"} << true;
    QTest::newRow("ffmpeg: parts joined into one input, a protocol no builder gives")
        << "ffmpeg" << QStringList{"-i", "concat:/t/a.ts|/t/b.ts", "-c", "copy", "/o/r.mkv"}
        << QStringList{"0-1 r /t/a.ts ", "4-4 w /o/r.mkv -c"} << false;
    // A file an option names is none of the call's own files.
    QTest::newRow("x264: its input, not its qpfile")
        << "x264" << QStringList{"--qpfile", "/u/q.txt", "--output", "/t/v.264", "/t/in.y4m"}
        << QStringList{"4-4 r /t/in.y4m --qpfile,--output"} << true;
    QTest::newRow("sox: input and output")
        << "sox" << QStringList{"--temp", "/j", "/t/a.wav", "-t", "wav", "/t/b.wav", "gain", "-n"}
        << QStringList{"2-2 r /t/a.wav --temp", "5-5 w /t/b.wav -t"} << true;
}

void TestToolCallQueries::filesOfACall()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(bool, known);
    ToolArguments::Reading reading;
    QStringList found;
    for (const ToolArguments::FileArgument &file : ToolArguments::fileArguments(program, arguments, &reading)) {
        QStringList options;
        for (const ToolArguments::Placement::Option &option : file.options)
            options << option.name;
        // The path and the options go in with one call of arg, so a percent sign with a digit in
        // the path is not taken for a place to fill.
        found << QStringLiteral("%1-%2 %3 %4 %5")
                     .arg(file.startAt)
                     .arg(file.at)
                     .arg(file.written ? QLatin1Char('w') : QLatin1Char('r'))
                     .arg(file.path, options.join(QLatin1Char(',')));
    }
    QCOMPARE(found, files);
    // Compared with the expected value, not just required, so a reading that accepts the joined
    // input as fully placed fails too.
    QVERIFY2(reading.fullyKnown() == known, qPrintable(reading.unknown.join(QLatin1Char('\n'))));
}

void TestToolCallQueries::optionsOfACall_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    // Per option: "<at>-<valueAt> <value>".
    QTest::addColumn<QStringList>("found");
    // In "--seek=5" the value shares the option's argument, so both indexes are 0; apart, the
    // option is at 3 and its value at 4.
    QTest::newRow("joined and apart") << "x264" << QStringList{"--seek=5", "--output", "/t/v.264", "--seek", "7", "-"}
                                      << "--seek" << QStringList{"0-0 5", "3-4 7"};
    // Asked for "-c", the reading also finds "-c:v": what follows the colon does not count towards
    // the name.
    QTest::newRow("a stream specifier") << "ffmpeg" << QStringList{"-i", "/t/a.mkv", "-c:v", "copy", "/o/r.mkv"} << "-c"
                                        << QStringList{"2-3 copy"};
    // A value that reads like the option is none.
    QTest::newRow("a value named like the option")
        << "mkvmerge" << QStringList{"-o", "/o/r.mkv", "--title", "--sync", "/t/v.mkv"} << "--sync" << QStringList{};
    // A flag has no value, so its value index is -1 and its value empty: "1--1 " is index 1, a
    // dash, -1 and the closing space.
    QTest::newRow("a flag") << "mencoder" << QStringList{"/t/in.mkv", "-nosound", "-o", "/t/o.avi"} << "-nosound"
                            << QStringList{"1--1 "};
}

void TestToolCallQueries::optionsOfACall()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    QStringList placed;
    for (const ToolArguments::Placement::Option &option : ToolArguments::optionsNamed(program, arguments, {name}))
        placed << QStringLiteral("%1-%2 %3").arg(option.at).arg(option.valueAt).arg(option.value);
    QCOMPARE(placed, found);
}

// Runs without a GUI application, so no display is needed. The include after it brings in the
// meta-object code that Q_OBJECT needs for a class declared in a source file.
QTEST_GUILESS_MAIN(TestToolCallQueries)
#include "tst_toolcallqueries.moc"
