/*
 * Compares the command texts LinkedPartsJoin returns with expected ones; the test itself starts no
 * tool and writes no file. One data table drives readingJoined, which swaps the first part's path
 * for the joined film's, and reads, which tells whether a call takes a given file as input. The
 * two are checked against each other: what reads finds before and after the swap must fit the
 * number of places swapped. A separate test covers joinCall, which builds the mkvmerge call for
 * the joined film, and joinedFile, which names that film.
 */
#include "core/CommandText.h"
#include "jobs/creation/LinkedPartsJoin.h"

#include <QtTest>

// The steps of a film in linked parts read the joined film where they would
// read its first part: each file a tool reads as the first part is named
// anew by its place, in the shapes the builders give their calls (chains,
// a frame-times step's compound call); nothing else of a call changes, and
// a file the call writes under a name like the part's stays.
class TestLinkedPartsJoin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the next by the _data suffix and runs the test once per row.
    void stepsReadTheJoinedFilm_data();
    void stepsReadTheJoinedFilm();
    void joinCallReadsEveryPart();
};

namespace {

// The space and the double quotes make each row depend on quoting: the path has to be recognised
// in its quoted form within a call.
const QString linkedFirstPart = QStringLiteral("/in/a \"b\"/film-001.mkv");
const QString linkedJoinedFile = QStringLiteral("/t/job/film-001.joined.mkv");

// Results are compared as whole strings, so the rows take their quoting from CommandText rather
// than spell it by hand.
QString quotedLinked(const QString &path)
{
    return CommandText::quote(path);
}

} // namespace

void TestLinkedPartsJoin::stepsReadTheJoinedFilm_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("stillReads"); // the part, in a way no place can turn
    QTest::newRow("a decoder's chain, the encoder reading a pipe")
        << "mencoder -really-quiet -of rawvideo -o - -ovc raw -nosound  " + quotedLinked(linkedFirstPart) + " | x264 --crf 18 -o "
               + quotedLinked("/t/job/v.264") + " --demuxer raw --input-res 320x240 -"
        << "mencoder -really-quiet -of rawvideo -o - -ovc raw -nosound  " + quotedLinked(linkedJoinedFile) + " | x264 --crf 18 -o "
               + quotedLinked("/t/job/v.264") + " --demuxer raw --input-res 320x240 -"
        << 1 << false;
    // Both inputs count, so replaced is 2, and the second loses its file: prefix along with the
    // old path.
    QTest::newRow("ffmpeg's input, by its file protocol too")
        << "ffmpeg -y -i " + quotedLinked(linkedFirstPart) + " -i file:" + quotedLinked(linkedFirstPart) + " -map 0:1 -vn -acodec copy " + quotedLinked("/t/job/a.mka")
        << "ffmpeg -y -i " + quotedLinked(linkedJoinedFile) + " -i " + quotedLinked(linkedJoinedFile) + " -map 0:1 -vn -acodec copy " + quotedLinked("/t/job/a.mka") << 2 << false;
    QTest::newRow("mkvextract's source")
        << "mkvextract " + quotedLinked(linkedFirstPart) + " tracks " + quotedLinked("2:/t/job/s.srt")
        << "mkvextract " + quotedLinked(linkedJoinedFile) + " tracks " + quotedLinked("2:/t/job/s.srt") << 1 << false;
    // Only the text before the first ### is the tool's call; the fields after it must come back
    // unchanged.
    QTest::newRow("a frame-times step's reader call, its file and request kept")
        << "mkvextract " + quotedLinked(linkedFirstPart) + " timestamps_v2 " + quotedLinked("0:/t/job/raw.tc") + " ### " + quotedLinked("/t/job/v.tc") + " ### keep"
        << "mkvextract " + quotedLinked(linkedJoinedFile) + " timestamps_v2 " + quotedLinked("0:/t/job/raw.tc") + " ### " + quotedLinked("/t/job/v.tc") + " ### keep"
        << 1 << false;
    QTest::newRow("a file written under the part's name stays")
        << "ffmpeg -y -i " + quotedLinked("/t/job/v.264") + " -c copy " + quotedLinked(linkedFirstPart)
        << "ffmpeg -y -i " + quotedLinked("/t/job/v.264") + " -c copy " + quotedLinked(linkedFirstPart) << 0 << false;
    QTest::newRow("another part of the film stays")
        << "mkvmerge -o " + quotedLinked("/o/x.mkv") + " " + quotedLinked("/in/a \"b\"/film-002.mkv")
        << "mkvmerge -o " + quotedLinked("/o/x.mkv") + " " + quotedLinked("/in/a \"b\"/film-002.mkv") << 0 << false;
    // The same path stands twice but only the positional one is swapped: replaced is 1, and reads
    // still finds the first part afterwards.
    QTest::newRow("the part read as an option's file stays, and is still read")
        << "mkvmerge -o " + quotedLinked("/t/job/o.mkv") + " --chapters " + quotedLinked(linkedFirstPart) + " "
               + quotedLinked(linkedFirstPart)
        << "mkvmerge -o " + quotedLinked("/t/job/o.mkv") + " --chapters " + quotedLinked(linkedFirstPart) + " "
               + quotedLinked(linkedJoinedFile)
        << 1 << true;
    QTest::newRow("a step with no tool call (a clean-up)") << quotedLinked("/t/job/v.264") << quotedLinked("/t/job/v.264") << 0 << false;
}

void TestLinkedPartsJoin::stepsReadTheJoinedFilm()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    QFETCH(int, replaced);
    QFETCH(bool, stillReads);
    // Starts at a value no row expects, so a row expecting 0 also proves that the count was
    // written.
    int count = -1;
    QCOMPARE(LinkedPartsJoin::readingJoined(call, linkedFirstPart, linkedJoinedFile, &count), expected);
    QCOMPARE(count, replaced);
    // With replaced 1 and stillReads false, the part is read before the swap and not after it,
    // when the joined file is read instead. With 0 and false, neither is read at any point, even
    // where the part's path is the output.
    QCOMPARE(LinkedPartsJoin::reads(call, linkedFirstPart), replaced > 0 || stillReads);
    QCOMPARE(LinkedPartsJoin::reads(expected, linkedFirstPart), stillReads);
    QCOMPARE(LinkedPartsJoin::reads(expected, linkedJoinedFile), replaced > 0);
}

void TestLinkedPartsJoin::joinCallReadsEveryPart()
{
    const QStringList following{QStringLiteral("/in/a \"b\"/film-002.mkv"), QStringLiteral("/in/c/film-003.mkv")};
    QString error;
    const QString call = LinkedPartsJoin::joinCall(linkedFirstPart, following, linkedJoinedFile, &error);
    // A null string marks failure, with the reason left in error.
    QVERIFY2(!call.isNull(), qPrintable(error));
    // Compared after splitting, so the quoted path must come back intact. Each "+" is an argument
    // of its own that has mkvmerge append the next file, so the order of parts is the order of the
    // film.
    QCOMPARE(CommandText::splitArguments(call),
             QStringList({"mkvmerge", "--ui-language", "en_US", "-o", linkedJoinedFile, linkedFirstPart, "+", following.at(0), "+",
                          following.at(1)}));
    for (const QString &part : QStringList{linkedFirstPart} + following)
        QVERIFY(LinkedPartsJoin::reads(call, part));
    // A line break in a part's path makes joinCall refuse with a null call and a reason.
    QVERIFY(LinkedPartsJoin::joinCall(linkedFirstPart, {QStringLiteral("/in/x\ny.mkv")}, linkedJoinedFile, &error).isNull());
    QVERIFY(!error.isEmpty());
    // The folder comes from the first argument and the name from the output without its folder and
    // extension: /o/My film.mp4 gives My film.joined.mkv.
    QCOMPARE(LinkedPartsJoin::joinedFile(QStringLiteral("/t/job"), QStringLiteral("/o/My film.mp4")),
             QStringLiteral("/t/job/My film.joined.mkv"));
}

QTEST_GUILESS_MAIN(TestLinkedPartsJoin)
#include "tst_linkedpartsjoin.moc"
