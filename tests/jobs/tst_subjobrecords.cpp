/*
 * Builds the text record of each sub-job kind through SubJobRecords, parses it back with Job and
 * compares the fields, so writer and reader are tested together. For the table-driven tests,
 * build() turns a kind name and its loosely typed arguments into the matching call, while
 * thumbnail records are made directly. Refused input has to show itself twice, as a null string
 * and as an ERROR message. The MessageRecorder is therefore created before the call it observes.
 */
#include "jobs/creation/SubJobRecords.h"

#include "calls/records/JobElements.h"
#include "jobs/execution/JobRecord.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

// The ":*:" inside the name makes each row check that such text in a path survives the trip
// through the record and Job unchanged.
const QString jobOutput = QStringLiteral("/out/movie :*: final.mkv");
const QString temp = QStringLiteral("/tmp/job");
const QString outFolder = QStringLiteral("/out");
// Job::parentIdOf has to cut exactly two parts from an id built on this one: "10_11_12_34Title
// 1_03_video" gives "10_11_12_34Title 1", with the earlier underscores and the space left in
// place.
const QString id = QStringLiteral("10_11_12_34Title 1_03");

// Builds the record of one kind from the row's arguments a, b, c.
QString build(const QString &kind, const QString &a, const QString &b, const QString &c, const QStringList &list)
{
    using namespace SubJobRecords;
    // Here c is the sub-job's own output file and goes last, after the job's output; an empty c
    // stands for a video step that names no file.
    if (kind == "video")
        return videoJob(a, b, temp, outFolder, id, jobOutput, c);
    if (kind == "attach")
        return extractAttachmentJob(a, b, temp, outFolder, id, jobOutput);
    if (kind == "recalc")
        return adjustSizeJob(list, a, b, temp, outFolder, id, jobOutput);
    // Any text other than "true", the empty string included, counts as false.
    if (kind == "index")
        return indexingJob(a, b == "true", temp, outFolder, id, jobOutput);
    if (kind == "create")
        return createJob(a, temp, outFolder, id, jobOutput);
    if (kind == "cleanUp")
        return cleanUpJob(a, temp, outFolder, id, jobOutput);
    if (kind == "rename")
        return renameJob(a, b, temp, outFolder, id, jobOutput);
    if (kind == "copy")
        return copyJob(a, b, temp, outFolder, id, jobOutput);
    if (kind == "muxing")
        return muxingJob(a, temp, outFolder, id, jobOutput);
    if (kind == "subs")
        return subtitleJob(a, temp, outFolder, id, jobOutput);
    if (kind == "aften")
        return aftenJob(a, b, c, temp, outFolder, id, jobOutput);
    if (kind == "audio")
        return audioJob(a, b, c, temp, outFolder, id, jobOutput, list);
    if (kind == "split")
        return splitJob(a, temp, outFolder, id, jobOutput);
    if (kind == "tc")
        return timecodeJob(a, temp, outFolder, id, jobOutput);
    // A misspelt kind ends here and looks like a refused record. The refusal test still notices
    // it, because no error message is recorded then.
    return QString();
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the rows
// for the test of the same name.
class TestSubJobRecords : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfEachKind_data();
    void fieldsOfEachKind();
    void pathsHoldingTheInnerSeparatorAreRefused_data();
    void pathsHoldingTheInnerSeparatorAreRefused();
    void cleanUpWithoutPathIsRefused();
    void tracesNameTheSlot();
    void thumbnailRecord();
    void thumbnailWithoutCallIsRefused();
};

void TestSubJobRecords::fieldsOfEachKind_data()
{
    // The first five columns feed build(), the other five are the values expected from Job. Rows
    // are streamed in this column order, and the QFETCH names must match these names.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("subJobOutput");

    const QString cmd = QStringLiteral("ffmpeg -y -i \"/in/a :*: b.mkv\" \"/tmp/job/v.264\"");
    QTest::newRow("video") << "video" << cmd << "1200/25" << "/tmp/job/v.264" << QStringList() << "_video"
                           << "1200/25" << cmd << "" << "/tmp/job/v.264";
    QTest::newRow("video without output") << "video" << cmd << "48.0" << "" << QStringList() << "_video"
                                          << "48.0" << cmd << "" << "";
    QTest::newRow("attachment") << "attach" << cmd << "12" << "" << QStringList() << "_attach" << "12" << cmd
                                << "" << "";
    // The list is appended to the second argument with "_:_" between the parts: "mp4;3;700" with x
    // and y becomes "mp4;3;700_:_x_:_y" as the call.
    QTest::newRow("recalc") << "recalc" << "1200/25" << "mp4;3;700" << "" << QStringList{"x", "y"} << "_recalc"
                            << "1200/25" << "mp4;3;700_:_x_:_y" << "" << "";
    // An index record has no length; the flag shows up as the option word "useBadIndex", and as an
    // empty option when false.
    QTest::newRow("index, bad index allowed") << "index" << cmd << "true" << "" << QStringList() << "_index" << ""
                                              << cmd << "useBadIndex" << "";
    QTest::newRow("index") << "index" << cmd << "false" << "" << QStringList() << "_index" << "" << cmd << ""
                           << "";
    QTest::newRow("create") << "create" << "\"/tmp/job/a.tc\" ### 0;1;2" << "" << "" << QStringList()
                            << "_create" << "" << "\"/tmp/job/a.tc\" ### 0;1;2" << "" << "";
    // The path is trimmed before the quotes go round it, while the space inside the name stays.
    QTest::newRow("cleanUp quoted") << "cleanUp" << " /tmp/job/a b.264 " << "" << "" << QStringList()
                                    << "_cleanUp" << "" << "\"/tmp/job/a b.264\"" << "" << "";
    // A leading quote alone is enough for the path to be taken as already quoted, so nothing is
    // added, not even the closing quote.
    QTest::newRow("cleanUp already quoted, unterminated")
        << "cleanUp" << "\"/tmp/job/a" << "" << "" << QStringList() << "_cleanUp" << "" << "\"/tmp/job/a" << ""
        << "";
    // Rename writes source before target, and drops the source's quotes and the target's trailing
    // slash.
    QTest::newRow("rename") << "rename" << "\"/tmp/A.mkv\"" << "/out/B/" << "" << QStringList() << "_rename"
                            << "" << "/tmp/A.mkv ### /out/B" << "" << "";
    // Copy has the opposite order to rename, target first, and keeps both paths as given, with
    // quotes and trailing slash. Code that reads these calls can't treat the two kinds alike.
    QTest::newRow("copy") << "copy" << "\"/tmp/A.mkv\"" << "/out/B/" << "" << QStringList() << "_copy" << ""
                          << "/out/B/ ### \"/tmp/A.mkv\"" << "" << "";
    QTest::newRow("muxing") << "muxing" << cmd << "" << "" << QStringList() << "_muxing" << "" << cmd << "" << "";
    QTest::newRow("subs") << "subs" << cmd << "" << "" << QStringList() << "_subs" << "" << cmd << "" << "";
    // Aften shares the "_audio" suffix with the audio kind, so the id alone doesn't tell them
    // apart. The third argument lands in the options.
    QTest::newRow("aften") << "aften" << cmd << "60" << "48000" << QStringList() << "_audio" << "60" << cmd
                           << "48000" << "";
    QTest::newRow("audio, two outputs") << "audio" << cmd << "60" << "44100" << QStringList{"/t/a.ac3", "/t/b.ac3"}
                                        << "_audio" << "60" << cmd << "44100" << "/t/a.ac3 ### /t/b.ac3";
    QTest::newRow("audio, no outputs") << "audio" << cmd << "60" << "44100" << QStringList() << "_audio" << "60"
                                       << cmd << "44100" << "";
    // Split records carry the suffix of muxing, not one of their own.
    QTest::newRow("split") << "split" << cmd << "" << "" << QStringList() << "_muxing" << "" << cmd << "" << "";
    QTest::newRow("timecodes") << "tc" << cmd << "" << "" << QStringList() << "_tc" << "" << cmd << "" << "";
}

void TestSubJobRecords::fieldsOfEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QStringList, list);
    QFETCH(QString, suffix);
    QFETCH(QString, length);
    QFETCH(QString, call);
    QFETCH(QString, options);
    QFETCH(QString, subJobOutput);

    const QString text = build(kind, a, b, c, list);
    // Checked before parsing, so a refused record is reported as such and not as a row of wrong
    // fields.
    QVERIFY(!text.isNull());
    const Job job(text);
    QVERIFY(job.isValid());
    QCOMPARE(job.id(), id + suffix);
    QCOMPARE(Job::parentIdOf(job.id()), QStringLiteral("10_11_12_34Title 1"));
    // A new record starts at progress 0 and WAITING, with both times empty.
    QCOMPARE(job.progress(), QStringLiteral("0"));
    QCOMPARE(job.state(), WAITING);
    QCOMPARE(job.length(), length);
    QCOMPARE(job.call(), call);
    QCOMPARE(job.tempPath(), temp);
    QCOMPARE(job.outputFolder(), outFolder);
    QCOMPARE(job.output(), jobOutput);
    QCOMPARE(job.options(), options);
    QCOMPARE(job.subJobOutput(), subJobOutput);
    QVERIFY(job.startTime().isEmpty());
    QVERIFY(job.endTime().isEmpty());
}

// The parts of these calls are joined with " ### " or, for recalc, "_:_". A path holding the
// joiner could not be told from two parts: "/tmp/a ### b.mkv" renamed to "/out/b.mkv" would split
// into three pieces instead of two.
void TestSubJobRecords::pathsHoldingTheInnerSeparatorAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("rename source") << "rename" << "/tmp/a ### b.mkv" << "/out/b.mkv" << QStringList();
    QTest::newRow("rename target") << "rename" << "/tmp/a.mkv" << "/out/x ### y.mkv" << QStringList();
    // Quotes round the path don't help; the joiner inside them is refused as well.
    QTest::newRow("copy source") << "copy" << "\"/tmp/a ### b.mkv\"" << "/out/b.mkv" << QStringList();
    QTest::newRow("copy target") << "copy" << "/tmp/a.mkv" << "/out/x ### y.mkv" << QStringList();
    QTest::newRow("recalc file") << "recalc" << "1/25" << "mp4;0;700" << QStringList{"/t/a_:_b.264"};
    QTest::newRow("audio output") << "audio" << "cmd" << "1" << QStringList{"/t/a ### b.ac3"};
}

void TestSubJobRecords::pathsHoldingTheInnerSeparatorAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QStringList, list);
    MessageRecorder messages;
    // The fixed "48000" fills the third argument, which among these rows only the audio kind uses.
    QVERIFY(build(kind, a, b, QStringLiteral("48000"), list).isNull());
    QVERIFY(messages.contains(ERROR, QStringLiteral("cannot be created")));
}

void TestSubJobRecords::cleanUpWithoutPathIsRefused()
{
    // Covers a null path, one that is empty once trimmed, and one with a line break inside.
    for (const QString &path : {QString(), QStringLiteral("  "), QStringLiteral("/tmp/a\nb")}) {
        // A fresh recorder for each path, so an error from one pass can't satisfy the check of the
        // next.
        MessageRecorder messages;
        QVERIFY(SubJobRecords::cleanUpJob(path, temp, outFolder, id, jobOutput).isNull());
        QVERIFY(messages.count(ERROR) > 0);
    }
}

void TestSubJobRecords::tracesNameTheSlot()
{
    MessageRecorder messages;
    SubJobRecords::videoJob(QStringLiteral("x264 --crf 20"), "", temp, outFolder, id, jobOutput);
    SubJobRecords::muxingJob(QStringLiteral("mkvmerge"), temp, outFolder, id, jobOutput);
    SubJobRecords::renameJob(QStringLiteral("/a"), QStringLiteral("/b"), temp, outFolder, id, jobOutput);
    // Comparing the whole filtered list also fixes the order and rules out further "called"
    // messages. The video trace carries id and call, the muxing trace just the id, and the rename
    // trace the two paths without an id.
    QCOMPARE(messages.texts(JOBS).filter(QStringLiteral("called")),
             QStringList({QStringLiteral("newVideoJob called,...(%1): x264 --crf 20").arg(id),
                          QStringLiteral("newMuxingJob called,...(%1)").arg(id),
                          QStringLiteral("newRenameJob called for /a to /b")}));
}

void TestSubJobRecords::thumbnailRecord()
{
    // Thumbnail jobs take their temp and output folders from these settings, not from arguments as
    // the other kinds do.
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/var/tmp/vidrax");
    misc.outputDir = QStringLiteral("/home/u/thumbs");
    misc.thumbnailFormat = QStringLiteral("PNG");
    misc.thumbnailFrequencyType = QStringLiteral("every");
    misc.thumbnailFrequency = QStringLiteral("10");
    misc.thumbResolutionType = QStringLiteral("source");

    const QString text =
        SubJobRecords::thumbnailGenerationJob(1920, 1080, 1.0, 1234567, 25, misc, id, QStringLiteral("/out/m.mkv"));
    const Job job(text);
    QVERIFY(job.isValid());
    QCOMPARE(job.id(), id + QStringLiteral("_thumb"));
    // The length is written with six significant digits, so 1234567 turns into 1.23457e+06, while
    // 5400 below stays a plain number.
    QCOMPARE(job.length(), QStringLiteral("1.23457e+06"));
    QCOMPARE(job.state(), WAITING);
    QVERIFY(job.call().startsWith(QStringLiteral("ffmpeg")));
    QVERIFY(job.call().contains(QStringLiteral("/out/m.mkv")));
    QCOMPARE(job.tempPath(), misc.defaultTempPath);
    QCOMPARE(job.outputFolder(), misc.outputDir);
    QCOMPARE(job.output(), QStringLiteral("/out/m.mkv"));

    QCOMPARE(Job(SubJobRecords::thumbnailGenerationJob(1920, 1080, 1.0, 5400, 25, misc, id,
                                                       QStringLiteral("/out/m.mkv")))
                 .length(),
             QStringLiteral("5400"));
}

void TestSubJobRecords::thumbnailWithoutCallIsRefused()
{
    MiscModelJobElement misc;
    // With this format and the other settings left at their defaults no call comes about, and a
    // record without a call must not be handed out.
    misc.thumbnailFormat = QStringLiteral("BMP");
    MessageRecorder messages;
    QVERIFY(SubJobRecords::thumbnailGenerationJob(1920, 1080, 1.0, 60, 25, misc, id, QStringLiteral("/out/m.mkv"))
                .isNull());
    QVERIFY(messages.count(ERROR) > 0);
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSubJobRecords)
#include "tst_subjobrecords.moc"
