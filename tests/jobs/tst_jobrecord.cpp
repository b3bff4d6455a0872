#include "jobs/execution/JobRecord.h"
#include "jobs/execution/RecordFields.h"

#include "core/messaging/MessageConsumers.h"

#include "platform/Paths.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

QString joined(const QStringList &fields) { return fields.join(QStringLiteral(" :*: ")); }

QStringList canonicalFields()
{
    return {QStringLiteral("10_11_12_34Title 11_02_audio"),
            QStringLiteral("45 ### encoding"),
            QStringLiteral("12.5"),
            QStringLiteral("STARTED"),
            QStringLiteral("ffmpeg -y -i \"/in/a b.mkv\" -vn \"/tmp/x.wav\" | sox \"/tmp/x.wav\" out.flac"),
            QStringLiteral("/tmp/job"),
            QStringLiteral("/out"),
            QStringLiteral("/out/a b.mkv"),
            QStringLiteral("48000"),
            QStringLiteral("/tmp/a.flac ### /tmp/b.flac"),
            QStringLiteral("12:00:01"),
            QStringLiteral("12:03:44")};
}

// The text fields by position (3, the state, is written by name).
void setField(Job &job, int position, const QString &value)
{
    switch (position) {
    case 0: job.setId(value); break;
    case 1: job.setProgress(value); break;
    case 2: job.setLength(value); break;
    case 4: job.setCall(value); break;
    case 5: job.setTempPath(value); break;
    case 6: job.setOutputFolder(value); break;
    case 7: job.setOutput(value); break;
    case 8: job.setOptions(value); break;
    case 9: job.setSubJobOutput(value); break;
    case 10: job.setStartTime(value); break;
    case 11: job.setEndTime(value); break;
    default: QFAIL("no text field");
    }
}

QString field(const Job &job, int position)
{
    switch (position) {
    case 0: return job.id();
    case 1: return job.progress();
    case 2: return job.length();
    case 4: return job.call();
    case 5: return job.tempPath();
    case 6: return job.outputFolder();
    case 7: return job.output();
    case 8: return job.options();
    case 9: return job.subJobOutput();
    case 10: return job.startTime();
    case 11: return job.endTime();
    default: return QString();
    }
}

} // namespace

class TestJobRecord : public QObject
{
    Q_OBJECT

private slots:
    void marksAreFoundAsIndexOfFindsThem_data();
    void marksAreFoundAsIndexOfFindsThem();
    void defaultRecord();
    void readsFieldsByPosition_data();
    void readsFieldsByPosition();
    void wrongFieldCountIsInvalid_data();
    void wrongFieldCountIsInvalid();
    void canonicalTextRoundTrips();
    void readingTracesOnlyWhenTracesAreShown();
    void anyFieldValueSurvivesSaveAndReload_data();
    void anyFieldValueSurvivesSaveAndReload();
    void savedRecordsNeverBreakTheJobList();
    void damagedEscapedFieldIsInvalid_data();
    void damagedEscapedFieldIsInvalid();
    void unknownStateIsReported();
    void copiesCarryToolsAndValidity();
    void parentIdCutsTwice_data();
    void parentIdCutsTwice();
    void subJobNumbers_data();
    void subJobNumbers();
    void toolPathResolvesProgramFolder();
    void toolPathMissingToolShowsTable();
    void parentJobRefusal_data();
    void parentJobRefusal();
};

void TestJobRecord::defaultRecord()
{
    for (const QString &text : {QString(), QStringLiteral("  \t ")}) {
        const Job job(text);
        QVERIFY(job.isValid());
        QCOMPARE(job.id(), QStringLiteral("UNINITIALIZED"));
        QCOMPARE(job.state(), UNINITIALIZED);
        QCOMPARE(job.toString(),
                 QStringLiteral("UNINITIALIZED :*: -1 :*:  :*: UNINITIALIZED :*: build a new job :*:  :*:  :*:  "
                                ":*:  :*:  :*:  :*: "));
    }
}

void TestJobRecord::readsFieldsByPosition_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("expected"); // id, progress, length, call, tempPath, outputFolder, output, options
    QTest::addColumn<int>("state");

    QStringList twelveEmpty;
    for (int i = 0; i < 12; ++i)
        twelveEmpty << QString();
    QTest::newRow("eleven separators in a row") << twelveEmpty << QStringList(twelveEmpty.mid(0, 8)) << int(UNINITIALIZED);

    QStringList spaced = canonicalFields();
    spaced[0] = QStringLiteral(" id_01_video ");
    spaced[1] = QStringLiteral(" 0 ");
    spaced[2] = QStringLiteral(" 25 ");
    spaced[3] = QStringLiteral(" WAITING ");
    spaced[4] = QStringLiteral(" x264 --crf 20 ");
    spaced[6] = QStringLiteral(" /out ");
    spaced[7] = QStringLiteral(" /out/a.mkv ");
    spaced[8] = QStringLiteral(" useBadIndex ");
    QTest::newRow("blanks kept or trimmed by position")
        << spaced
        << QStringList{" id_01_video ", "0", "25", " x264 --crf 20 ", "/tmp/job", " /out ", "/out/a.mkv",
                       "useBadIndex"}
        << int(WAITING);

    QStringList lower = canonicalFields();
    lower[3] = QStringLiteral("waiting");
    QTest::newRow("state names are case-sensitive")
        << lower
        << QStringList{lower[0], lower[1], lower[2], lower[4], lower[5], lower[6], lower[7], lower[8]}
        << int(UNINITIALIZED);

    const char *names[] = {"STOPPED", "ABORTED", "POSTPONED", "WARNING", "FINISHED", "CRASHED", "PAUSED"};
    const JobState states[] = {STOPPED, ABORTED, POSTPONED, WARNING, FINISHED, CRASHED, PAUSED};
    for (int i = 0; i < 7; ++i) {
        QStringList fields = canonicalFields();
        fields[3] = QString::fromLatin1(names[i]);
        QTest::newRow(names[i]) << fields
                                << QStringList{fields[0], fields[1], fields[2], fields[4], fields[5], fields[6],
                                               fields[7], fields[8]}
                                << int(states[i]);
    }
}

void TestJobRecord::readsFieldsByPosition()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, expected);
    QFETCH(int, state);

    const Job job(joined(fields));
    QVERIFY(job.isValid());
    QCOMPARE(job.id(), expected[0]);
    QCOMPARE(job.progress(), expected[1]);
    QCOMPARE(job.length(), expected[2]);
    QCOMPARE(int(job.state()), state);
    QCOMPARE(job.call(), expected[3]);
    QCOMPARE(job.tempPath(), expected[4]);
    QCOMPARE(job.outputFolder(), expected[5]);
    QCOMPARE(job.output(), expected[6]);
    QCOMPARE(job.options(), expected[7]);
}

void TestJobRecord::wrongFieldCountIsInvalid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parts");
    QStringList thirteen = canonicalFields();
    thirteen[7] = QStringLiteral("/out/a :*: b.mkv");
    QTest::newRow("separator inside a field") << joined(thirteen) << 13;
    QTest::newRow("eleven fields") << joined(canonicalFields().mid(0, 11)) << 11;
    QTest::newRow("plain word") << QStringLiteral("garbage") << 1;
}

void TestJobRecord::wrongFieldCountIsInvalid()
{
    QFETCH(QString, text);
    QFETCH(int, parts);
    MessageRecorder messages;
    const Job job(text);
    QVERIFY(!job.isValid());
    QCOMPARE(job.id(), QStringLiteral("UNINITIALIZED"));
    QCOMPARE(job.call(), QStringLiteral("build a new job"));
    QVERIFY(messages.contains(LOG, QStringLiteral("Ignored, old job")));
    QVERIFY(messages.contains(LOG, QStringLiteral("Ignored, new jobs always have a length of 12!: %1").arg(parts)));
    QVERIFY(!messages.contains(JOBS, QStringLiteral("jobString count")));
}

void TestJobRecord::canonicalTextRoundTrips()
{
    const QString text = joined(canonicalFields());
    MessageRecorder messages;
    const Job job(text);
    QVERIFY(job.isValid());
    QCOMPARE(job.toString(), text);
    QVERIFY(messages.contains(JOBS, QStringLiteral("jobString count: 12")));
}

void TestJobRecord::readingTracesOnlyWhenTracesAreShown()
{
    // At the default debug level a record read says nothing: a restored
    // queue reads hundreds of thousands.
    const QString text = joined(canonicalFields());
    ConsoleConsumer::setTracesShown(false);
    const auto shownAgain = qScopeGuard([] { ConsoleConsumer::setTracesShown(true); });
    MessageRecorder messages;
    const Job job(text);
    QVERIFY(job.isValid());
    QVERIFY(!messages.contains(JOBS, QStringLiteral("jobString count")));
    // What is wrong with a record is still said.
    const Job broken(QStringLiteral("garbage"));
    QVERIFY(messages.contains(LOG, QStringLiteral("Ignored, old job")));
}

void TestJobRecord::anyFieldValueSurvivesSaveAndReload_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");

    const QStringList hostile = {
        QStringLiteral("/media/a :*: b.mkv"),
        QStringLiteral("/media/two**:::**records.mkv"),
        QStringLiteral("/media/line\nbreak.mkv"),
        QStringLiteral("/media/cr\r\nlf.mkv"),
        QStringLiteral("/media/nul") + QChar(0) + QStringLiteral(".mkv"),
        QStringLiteral("%%41 looks escaped"),
        QStringLiteral("star at the end*"),
        QStringLiteral("*star at the start"),
        QStringLiteral(":*:"),
        QStringLiteral(" blanks around "),
        QStringLiteral("\"quoted | piped\" $(id) ü 日本"),
        QStringLiteral("%"),
    };
    // 3 is the state, written by name.
    const QVector<int> positions = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int position : positions) {
        for (int i = 0; i < hostile.size(); ++i)
            QTest::addRow("field %d, value %d", position, i) << position << hostile.at(i);
    }
}

void TestJobRecord::anyFieldValueSurvivesSaveAndReload()
{
    QFETCH(int, position);
    QFETCH(QString, value);

    Job job{joined(canonicalFields())};
    setField(job, position, value);

    const QString text = job.toString();
    QCOMPARE(text.split(QStringLiteral(" :*: ")).size(), 12);
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QVERIFY(!text.contains(QChar(0)));

    const Job back(text);
    QVERIFY(back.isValid());
    QCOMPARE(field(back, position), value);
    QCOMPARE(back.state(), STARTED);
    const QStringList fields = canonicalFields();
    for (int other = 0; other < 12; ++other) {
        if (other != position && other != 3)
            QCOMPARE(field(back, other), fields.at(other));
    }
}

void TestJobRecord::savedRecordsNeverBreakTheJobList()
{
    // A job list is the record texts joined by "**:::**"; whatever the first
    // and last fields hold, splitting it gives the records back.
    const QStringList ends = {QStringLiteral("*"), QStringLiteral("**"), QStringLiteral("**:"),
                              QStringLiteral("::"), QStringLiteral(":::**"), QStringLiteral("a**:::**b")};
    QStringList texts;
    for (const QString &end : ends) {
        Job job{joined(canonicalFields())};
        job.setId(end);
        job.setEndTime(end);
        texts << job.toString();
    }
    const QString list = texts.join(QStringLiteral("**:::**"));
    const QStringList parts = list.split(QStringLiteral("**:::**"));
    QCOMPARE(parts, texts);
    for (int i = 0; i < ends.size(); ++i) {
        const Job back(parts.at(i));
        QCOMPARE(back.id(), ends.at(i));
        QCOMPARE(back.endTime(), ends.at(i));
    }
}

void TestJobRecord::damagedEscapedFieldIsInvalid_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("bad hex") << QStringLiteral("%%a%zz");
    QTest::newRow("cut escape") << QStringLiteral("%%ab%4");
    QTest::newRow("raw blank") << QStringLiteral("%%a b");
    QTest::newRow("broken utf-8") << QStringLiteral("%%%C3%28");
}

void TestJobRecord::damagedEscapedFieldIsInvalid()
{
    QFETCH(QString, field);
    QStringList fields = canonicalFields();
    fields[7] = field;
    MessageRecorder messages;
    const Job job(joined(fields));
    QVERIFY(!job.isValid());
    QCOMPARE(job.id(), QStringLiteral("UNINITIALIZED"));
    QVERIFY(messages.contains(LOG, QStringLiteral("damaged")));
}

void TestJobRecord::unknownStateIsReported()
{
    Job job;
    job.setState(JobState(3));
    MessageRecorder messages;
    const QString text = job.toString();
    QVERIFY(messages.contains(ERROR, QStringLiteral("Unknown state 3")));
    QCOMPARE(Job(text).state(), UNINITIALIZED);
}

void TestJobRecord::copiesCarryToolsAndValidity()
{
    Job job{joined(canonicalFields())};
    job.setTools({{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")}});
    Job copy = job;
    QCOMPARE(copy.toString(), job.toString());
    QCOMPARE(copy.toolPath(QStringLiteral("ffmpeg")), QStringLiteral("/usr/bin/ffmpeg"));

    Job invalid(QStringLiteral("x"));
    copy = invalid;
    QVERIFY(!copy.isValid());
    QVERIFY(copy.tools().isEmpty());
}

void TestJobRecord::parentIdCutsTwice_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::newRow("no underscore in parent") << "x_01_video" << "x" << "_video";
    QTest::newRow("three underscores") << "P_Q_R_S_03_audio" << "P_Q_R_S" << "_audio";
    QTest::newRow("three digits") << "10_11_12_34T 1_100_cleanUp" << "10_11_12_34T 1" << "_cleanUp";
    QTest::newRow("one underscore") << "x_video" << "x" << "_video";
    QTest::newRow("none") << "UNINITIALIZED" << "UNINITIALIZED" << "";
    QTest::newRow("nothing before the number") << "_01_video" << "" << "_video";
    QTest::newRow("no kind after the number") << "x_01_" << "x" << "_";
    QTest::newRow("empty") << "" << "" << "";
}

void TestJobRecord::parentIdCutsTwice()
{
    QFETCH(QString, id);
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QCOMPARE(Job::parentIdOf(id), parent);
    QCOMPARE(Job::kindOf(id), kind);
}

void TestJobRecord::subJobNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "01";
    QTest::newRow("9") << 9 << "09";
    QTest::newRow("10") << 10 << "10";
    QTest::newRow("100") << 100 << "100";
}

void TestJobRecord::subJobNumbers()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(Job::subJobNumber(number), text);
}

void TestJobRecord::toolPathResolvesProgramFolder()
{
    const QString programFolder = Platform::programFolder();
    Job job;
    job.setTools({{QStringLiteral("mkvmerge"), QStringLiteral(" ./tools/mkvmerge ")},
                  {QStringLiteral("win"), QStringLiteral(".\\tools\\x264")},
                  {QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")}});
    MessageRecorder messages;
    QCOMPARE(job.toolPath(QStringLiteral("mkvmerge")), programFolder + QStringLiteral("/tools/mkvmerge"));
    QCOMPARE(job.toolPath(QStringLiteral("win")), programFolder + QStringLiteral("/tools/x264"));
    QCOMPARE(job.toolPath(QStringLiteral("ffmpeg")), QStringLiteral("/usr/bin/ffmpeg"));
    QVERIFY(messages.contains(JOBS, QStringLiteral("Absolute path for ffmpeg: /usr/bin/ffmpeg")));
}

void TestJobRecord::toolPathMissingToolShowsTable()
{
    Job job;
    job.setTools({{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")}});
    MessageRecorder messages;
    QVERIFY(job.toolPath(QStringLiteral("sox")).isEmpty());
    QVERIFY(messages.contains(JOBS, QStringLiteral("ffmpeg -> /usr/bin/ffmpeg")));
}

void TestJobRecord::parentJobRefusal_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("invalidSecond");
    QTest::addColumn<bool>("refused");
    QTest::newRow("whole job") << QStringList{"J_1_01_video", "J_1_02_muxing"} << false << false;
    QTest::newRow("unreadable record") << QStringList{"J_1_01_video", "J_1_02_muxing"} << true << true;
    QTest::newRow("other parent") << QStringList{"J_1_01_video", "J_10_02_muxing"} << false << true;
    QTest::newRow("no id") << QStringList{"J_1_01_video", "UNINITIALIZED"} << false << true;
    QTest::newRow("empty") << QStringList{} << false << true;
}

void TestJobRecord::parentJobRefusal()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, invalidSecond);
    QFETCH(bool, refused);
    QList<Job> records;
    for (const QString &id : ids) {
        QStringList fields = canonicalFields();
        fields[0] = id;
        records << Job(joined(fields));
    }
    if (invalidSecond)
        records[1] = Job(QStringLiteral("broken :*: record"));
    QCOMPARE(!::parentJobRefusal(records).isEmpty(), refused);
}

void TestJobRecord::marksAreFoundAsIndexOfFindsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("rare");
    QTest::addColumn<int>("from");
    const QString record = QStringLiteral("**:::**");
    const QString field = QStringLiteral(" :*: ");
    QTest::newRow("record mark at the start") << "**:::**a" << record << 0 << 0;
    QTest::newRow("record mark after field marks") << "a :*: b :*: c**:::**d" << record << 0 << 0;
    QTest::newRow("one star more in front") << "a***:::**b" << record << 0 << 0;
    QTest::newRow("cut at the end") << "a :*: b**:::*" << record << 0 << 0;
    QTest::newRow("searched from behind one") << "**:::**a**:::**" << record << 0 << 1;
    QTest::newRow("searched from beyond the text") << "**:::**" << record << 0 << 9;
    QTest::newRow("field mark") << "id :*: 0 :*: *x* :*: " << field << 2 << 0;
    QTest::newRow("field mark from its start") << "a :*: b" << field << 2 << 1;
    QTest::newRow("field mark just missed") << "a :*: b" << field << 2 << 2;
    QTest::newRow("stars without a mark") << "*a*b** :* :*" << field << 2 << 0;
    QTest::newRow("empty text") << "" << field << 2 << 0;
}

void TestJobRecord::marksAreFoundAsIndexOfFindsThem()
{
    QFETCH(QString, text);
    QFETCH(QString, mark);
    QFETCH(int, rare);
    QFETCH(int, from);
    QCOMPARE(indexOfMark(text, mark, rare, from), text.indexOf(mark, from));
}

QTEST_GUILESS_MAIN(TestJobRecord)
#include "tst_jobrecord.moc"
