// Names a job makes from its output's name stay within the file system's 255
// bytes: shortened the same way in every sub-job that names them (with a
// digest, so two outputs never meet), with room for what a tool adds in the
// temp folder; the output's own name and names that fit are left alone. An
// output name beyond the limit is refused with the reason.
#include "core/CommandText.h"
#include "jobs/creation/TempNames.h"
#include "jobs/execution/JobRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a Job and returns its text form, which TempNames::fitted takes and Job(text) reads back.
// The temp path stays /t even where a test uses a real folder; such a test hands that folder to
// fitted itself.
QString recordText(const QString &id, const QString &call, const QString &output, const QString &subJobOutput)
{
    Job job;
    job.setId(id);
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(QStringLiteral("/t"));
    job.setOutputFolder(QStringLiteral("/o"));
    job.setOutput(output);
    job.setSubJobOutput(subJobOutput);
    return job.toString();
}

// The file names in a command or field text that lie in folder.
QStringList namesIn(const QString &text, const QString &folder)
{
    QStringList names;
    for (const QString &argument : CommandText::splitArguments(text)) {
        // The slash is added here, so folder comes without one: "/t" matches "/t/a.stats" and
        // yields "a.stats", while "/tmp/a" is passed over.
        if (argument.startsWith(folder + QLatin1Char('/')))
            names << argument.mid(folder.size() + 1);
    }
    return names;
}

} // namespace

class TestTempNames : public QObject
{
    Q_OBJECT
private slots:
    void namesBeyondTheLimitAreShortenedAlike_data();
    void namesBeyondTheLimitAreShortenedAlike();
    void shortenedStemsStayApart();
    void filesTheJobReadsKeepTheirNames_data();
    void filesTheJobReadsKeepTheirNames();
    void outputNameBeyondTheLimitIsRefused_data();
    void outputNameBeyondTheLimitIsRefused();
};

void TestTempNames::namesBeyondTheLimitAreShortenedAlike_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short name") << "movie" << false;
    // The stats name takes 246 + 12 = 258 bytes and the video name 246 + 10 = 256, both past 255,
    // while the output with ".mkv" takes 250 and fits.
    QTest::newRow("246 bytes of one-byte letters") << QString(246, QLatin1Char('a')) << true;
    // Bytes count, not characters: the stats name has 135 characters here but 258 bytes in UTF-8.
    QTest::newRow("246 bytes of two-byte letters") << QString(123, QChar(0x00E4)) << true;
    QTest::newRow("248 bytes of four-byte characters") << QString::fromUtf8(QByteArray(62, 'x').replace('x', "\xF0\x9F\x8E\xAC"))
                                                       << true;
    // The stem, 12 bytes of stats ending and 12 bytes for the tool's own ending make 244, so
    // nothing has to change.
    QTest::newRow("220 bytes: fits with its endings") << QString(220, QLatin1Char('c')) << false;
}

void TestTempNames::namesBeyondTheLimitAreShortenedAlike()
{
    QFETCH(QString, stem);
    QFETCH(bool, shortened);
    const QString output = QStringLiteral("/o/") + stem + QStringLiteral(".mkv");
    const QString stats = QStringLiteral("/t/") + stem + QStringLiteral("_J1_02.stats");
    const QString video = QStringLiteral("/t/") + stem + QStringLiteral("_J1_03.264");
    // The stats name stands in the calls of both passes and of the clean-up, the video name in the
    // second pass and the muxing. If one record were shortened differently, a later sub-job would
    // look for a file that no earlier one wrote.
    const QStringList records{
        recordText(QStringLiteral("J1_02_video"),
                   QStringLiteral("x264 --pass 1 --stats ") + CommandText::quote(stats) + QStringLiteral(" -"), output,
                   stats),
        recordText(QStringLiteral("J1_03_video"),
                   QStringLiteral("x264 --pass 2 --stats ") + CommandText::quote(stats) + QStringLiteral(" --output ")
                       + CommandText::quote(video) + QStringLiteral(" -"),
                   output, video),
        recordText(QStringLiteral("J1_04_muxing"),
                   QStringLiteral("mkvmerge -o ") + CommandText::quote(output) + QLatin1Char(' ') + CommandText::quote(video),
                   output, output),
        recordText(QStringLiteral("J1_05_cleanUp"), CommandText::quote(stats), output, QString())};

    // The folder ends in a slash here and has none in filesTheJobReadsKeepTheirNames, so fitted
    // has to take both forms.
    const QStringList fitted = TempNames::fitted(records, QStringLiteral("/t/"), output);
    QCOMPARE(fitted.size(), records.size());
    // Records whose names fit must come back text for text, not merely with the same meaning.
    if (!shortened) {
        QCOMPARE(fitted, records);
        return;
    }
    QStringList names;
    for (const QString &text : fitted) {
        const Job job(text);
        QVERIFY(job.isValid());
        // The output keeps its name.
        QCOMPARE(job.output(), output);
        // subJobOutput is a bare path, so it is quoted to go through the same splitting as a call.
        // The muxing output under /o and the empty field of the clean-up add no name.
        names << namesIn(job.call(), QStringLiteral("/t")) << namesIn(CommandText::quote(job.subJobOutput()), QStringLiteral("/t"));
    }
    // The muxing call must still hold the full output path, beside a video name that was
    // shortened.
    QCOMPARE(Job(fitted.at(2)).call().count(output), 1);
    QSet<QString> distinct;
    for (const QString &name : qAsConst(names)) {
        // Room for x264's ".mbtree.temp" behind the stats file.
        QVERIFY2(name.toUtf8().size() + 12 <= TempNames::maxFileNameBytes, qPrintable(name));
        // A cut inside a multi-byte character would show up as the replacement character once the
        // bytes are decoded.
        QVERIFY2(!name.contains(QChar::ReplacementCharacter), qPrintable(name));
        distinct << name;
    }
    // The same two names wherever they stand.
    QCOMPARE(distinct.size(), 2);
    const QString statsName = *std::find_if(distinct.cbegin(), distinct.cend(),
                                            [](const QString &name) { return name.endsWith(QStringLiteral(".stats")); });
    QVERIFY(statsName.endsWith(QStringLiteral("_J1_02.stats")));
    // Swapping the ending of the stats name must give the video name, which shows that both grew
    // from one shortened stem. replace works in place, hence the copy.
    QVERIFY(distinct.contains(QString(statsName).replace(QStringLiteral("_J1_02.stats"), QStringLiteral("_J1_03.264"))));
}

void TestTempNames::shortenedStemsStayApart()
{
    // The two stems differ only after byte 240, so a plain cut at 100 bytes would make them equal.
    // What tells them apart has to be drawn from the part that is cut off.
    const QString common(240, QLatin1Char('s'));
    const QString first = TempNames::shortenedStem(common + QStringLiteral("first"), 100);
    const QString second = TempNames::shortenedStem(common + QStringLiteral("second"), 100);
    QVERIFY(first != second);
    QVERIFY(first.toUtf8().size() <= 100);
    QVERIFY(first.startsWith(common.left(50)));
}

void TestTempNames::filesTheJobReadsKeepTheirNames_data()
{
    QTest::addColumn<QString>("kind"); // "input" (named as one) or "standing" (there on disk)
    QTest::newRow("the job's input in the temp folder") << "input";
    QTest::newRow("a file standing in the temp folder") << "standing";
}

// The input lies in the temp folder under the stem the job's own names grow
// from, with an ending that passes the room a temp name has: it is read as it
// is named, while the job's own names are shortened.
void TestTempNames::filesTheJobReadsKeepTheirNames()
{
    QFETCH(QString, kind);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // 236 letters give an input of 240 bytes, short enough to create on disk, and a video name of
    // 246, which fits by itself but not with 12 more bytes behind it (258).
    const QString stem(236, QLatin1Char('d'));
    const QString input = temp.filePath(stem + QStringLiteral(".mkv"));
    // Each row leaves fitted one sign that the name is taken: here the file on disk with an empty
    // input list, in the other row the list with no file on disk.
    if (kind == QLatin1String("standing"))
        QVERIFY(QFile(input).open(QIODevice::WriteOnly));
    const QString output = QStringLiteral("/o/") + stem + QStringLiteral(".mp4");
    const QString video = temp.filePath(stem + QStringLiteral("_J1_01.264"));
    const QStringList records{
        recordText(QStringLiteral("J1_01_video"),
                   QStringLiteral("ffmpeg -i ") + CommandText::quote(input) + QStringLiteral(" -f yuv4mpegpipe - | x264 --output ")
                       + CommandText::quote(video) + QStringLiteral(" -"),
                   output, video),
        recordText(QStringLiteral("J1_02_muxing"),
                   QStringLiteral("MP4Box -add ") + CommandText::quote(video) + QStringLiteral(" -add ")
                       + CommandText::quote(input) + QStringLiteral("#audio -new ") + CommandText::quote(output),
                   output, output)};
    const QStringList fitted = TempNames::fitted(records, temp.path(), output,
                                                 kind == QLatin1String("input") ? QStringList{input} : QStringList());
    for (const QString &text : fitted) {
        const QStringList arguments = CommandText::splitArguments(Job(text).call());
        // The muxing call joins "#audio" to the path, so after splitting the input is one argument
        // with that ending. Either form shows the path itself unchanged.
        QVERIFY2(arguments.contains(input) || arguments.contains(input + QStringLiteral("#audio")), qPrintable(text));
        QVERIFY(!arguments.contains(video));
    }
    // The field must change along with the call, or the record would point at a file its command
    // does not write.
    QVERIFY(Job(fitted.first()).subJobOutput() != video);
    QVERIFY(TempNames::fileNameBytes(Job(fitted.first()).subJobOutput()) + TempNames::toolEndingBytes
            <= TempNames::maxFileNameBytes);
}

void TestTempNames::outputNameBeyondTheLimitIsRefused_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("refused");
    QTest::newRow("255 bytes") << QStringLiteral("/o/") + QString(251, QLatin1Char('a')) + QStringLiteral(".mkv") << false;
    QTest::newRow("256 bytes") << QStringLiteral("/o/") + QString(252, QLatin1Char('a')) + QStringLiteral(".mkv") << true;
    // 126 letters of two bytes and the ending make 256 bytes in only 130 characters, so a count of
    // characters would let this name pass.
    QTest::newRow("256 bytes of two-byte letters")
        << QStringLiteral("/o/") + QString(126, QChar(0x00F6)) + QStringLiteral(".mkv") << true;
    // The 300 bytes of the folder's name do not count against the 255; the name measured is
    // "a.mkv", and the whole path has 307 bytes.
    QTest::newRow("long folder, short name") << QStringLiteral("/") + QString(300, QLatin1Char('d')) + QStringLiteral("/a.mkv")
                                             << false;
    // The output is written first in a working folder beside it, 20 bytes
    // deeper.
    QTest::newRow("path of 4075 bytes") << (QStringLiteral("/") + QString(250, QLatin1Char('e'))).repeated(16)
                                               + QStringLiteral("/a") + QString(53, QLatin1Char('f')) + QStringLiteral(".mkv")
                                        << false;
    // Sixteen folders of 251 bytes with their slashes make 4016, and "/a", 54 letters and ".mkv"
    // add 60. The 20 bytes of the working folder bring 4076 to 4096, one past the limit, where the
    // row before ends at exactly 4095.
    QTest::newRow("path of 4076 bytes, too long in the working folder")
        << (QStringLiteral("/") + QString(250, QLatin1Char('e'))).repeated(16) + QStringLiteral("/a")
               + QString(54, QLatin1Char('f')) + QStringLiteral(".mkv")
        << true;
    QTest::newRow("path of 4096 bytes") << (QStringLiteral("/") + QString(250, QLatin1Char('e'))).repeated(16)
                                               + QStringLiteral("/a") + QString(74, QLatin1Char('f')) + QStringLiteral(".mkv")
                                        << true;
}

void TestTempNames::outputNameBeyondTheLimitIsRefused()
{
    QFETCH(QString, output);
    QFETCH(bool, refused);
    const QString refusal = TempNames::outputNameRefusal(output);
    // An empty text means the output name is accepted.
    QCOMPARE(!refusal.isEmpty(), refused);
    if (refused)
        QVERIFY(refusal.contains(QStringLiteral("at most 255 bytes")) || refusal.contains(QStringLiteral("at most 4095 bytes")));
}

QTEST_GUILESS_MAIN(TestTempNames)
#include "tst_tempnames.moc"
