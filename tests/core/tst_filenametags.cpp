/*
 * Checks the tags that carry delay, language, audio id, stretch and internal id inside an
 * intermediate file name. appendNameTags writes them, a set of grab functions reads them back from
 * a full path, and removeNameTags cuts them off again. A round-trip test ties writer and readers
 * together, while the tables around it fix the edge cases of each function alone.
 * stripEntryPrefixes is a separate concern: it removes markers from the front of a list entry.
 */
#include "core/helpers/FileNameTags.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "support/MessageRecorder.h"

#include <QSignalSpy>
#include <QtTest>

class TestFileNameTags : public QObject
{
    Q_OBJECT
private slots:
    void appendNameTags_data();
    void appendNameTags();
    void tagsReadBack_data();
    void tagsReadBack();
    void removeNameTags_data();
    void removeNameTags();
    void grabAudioId_data();
    void grabAudioId();
    void audioIdEndingInTagIsNoticed();
    void grabLanguage_data();
    void grabLanguage();
    void grabDelay_data();
    void grabDelay();
    void grabInternalId_data();
    void grabInternalId();
    void stripEntryPrefixes_data();
    void stripEntryPrefixes();
};

void TestFileNameTags::appendNameTags_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("audioId");
    QTest::addColumn<QString>("stretch");
    QTest::addColumn<QString>("internalId");
    QTest::addColumn<QString>("expected");
    // A delay of 0, empty texts and a stretch of 1-1 all mean that there is nothing to record, so
    // the name stays as it is.
    QTest::newRow("nothing to add") << 0 << "" << "" << "1-1" << "" << "movie";
    // The slash of the fraction becomes a hyphen because it would act as a folder separator in a
    // file name. The closing V marks the end of the value.
    QTest::newRow("stretch only") << 0 << "" << "" << "25/24" << "" << "movie__VdxMkvStretch_25-24V";
    QTest::newRow("all but internal id")
        << -40 << "eng" << "2" << "25/24" << "" << "movie_aid_2_lang_eng_DELAY_-40ms__VdxMkvStretch_25-24V";
    // Tags follow a fixed order: internal id, audio id, language, delay, stretch. A tag without a
    // value leaves no gap.
    QTest::newRow("internal id first") << 120 << "" << "1" << "" << "9" << "movie_iId_9_aid_1_DELAY_120ms";
    QTest::newRow("language only") << 0 << "de" << "" << "" << "" << "movie_lang_de";
}

// This slot has the same name as the function it tests, so the leading :: is needed to reach the
// free function. The other slots that share a name with their subject do the same.
void TestFileNameTags::appendNameTags()
{
    QFETCH(int, delay);
    QFETCH(QString, language);
    QFETCH(QString, audioId);
    QFETCH(QString, stretch);
    QFETCH(QString, internalId);
    QFETCH(QString, expected);
    QString name = QStringLiteral("movie");
    ::appendNameTags(delay, name, language, audioId, stretch, internalId);
    QCOMPARE(name, expected);
}

void TestFileNameTags::tagsReadBack_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("audioId");
    QTest::addColumn<QString>("stretch");
    QTest::addColumn<QString>("internalId");
    QTest::newRow("everything") << -40 << "eng" << "2" << "25/24" << "17";
    QTest::newRow("positive delay") << 350 << "de" << "12" << "" << "";
    // Covers values that are not plain numbers: a hexadecimal audio id and a fraction with long
    // parts. The delay of 0 writes no tag and still has to read back as "0".
    QTest::newRow("no delay") << 0 << "fra" << "0x81" << "24000/1001" << "3";
}

// What appendNameTags writes into an intermediate file name, the readers give
// back, wherever the file lies.
void TestFileNameTags::tagsReadBack()
{
    QFETCH(int, delay);
    QFETCH(QString, language);
    QFETCH(QString, audioId);
    QFETCH(QString, stretch);
    QFETCH(QString, internalId);
    // The name contains "ms_" in "drums_x", blanks and brackets, which a careless search for the
    // end of a delay could trip over.
    QString name = QStringLiteral("My Movie (2001) drums_x");
    ::appendNameTags(delay, name, language, audioId, stretch, internalId);
    // The folder carries a delay tag of its own that must not be picked up, and the numbers behind
    // the tags must not run into the last tag's value.
    const QString path = QStringLiteral("/tmp/DELAY_5ms_jobs/") + name + QStringLiteral("_1_2_3_4_5.ac3");
    QCOMPARE(::grabDelayFromFilename(path), QString::number(delay));
    QCOMPARE(::grabLanguageFromFilename(path), language);
    QCOMPARE(::grabAudioIdFromFilename(path), audioId);
    // The hyphen turns back into a slash: "25-24V" in the name is read as "25/24".
    QCOMPARE(::grabMkvStrecthFromFilename(path), stretch);
    QCOMPARE(::grabInternalIdFromFilename(path), internalId);
}

void TestFileNameTags::removeNameTags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("block of tags") << "movie_aid_2_lang_eng_DELAY_-40ms__VdxMkvStretch_25-24V" << "movie";
    QTest::newRow("other order") << "movie_DELAY_-40ms_lang_eng_aid_2" << "movie";
    // The stretch is searched first, so the tags before it stay.
    QTest::newRow("stretch in the middle") << "movie_lang_de__VdxMkvStretch_1-2V_aid_1" << "movie";
    // An internal id goes when it stands behind another tag. On its own, as in the next row, it is
    // not taken for the start of a tag block.
    QTest::newRow("internal id behind a tag") << "movie_aid_2_iId_5" << "movie";
    QTest::newRow("internal id alone stays") << "movie_iId_5" << "movie_iId_5";
    // When the name consists of nothing but tags, an empty name remains, so a caller has to expect
    // that.
    QTest::newRow("tag at the start") << "aid_2_lang_de" << "";
    QTest::newRow("no tags") << "movie" << "movie";
    QTest::newRow("empty") << "" << "";
}

void TestFileNameTags::removeNameTags()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ::removeNameTags(name);
    QCOMPARE(name, expected);
}

void TestFileNameTags::grabAudioId_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("last field") << "/t/movie_aid_3.ac3" << "3";
    QTest::newRow("followed by tags") << "/t/movie_aid_12_lang_de.ac3" << "12";
    QTest::newRow("at the start") << "/t/aid_5_lang_de.ac3" << "5";
    // The last tag counts. Tags are appended at the end, so an earlier one can belong to the
    // original name.
    QTest::newRow("last of two") << "/t/a_aid_1_b_aid_2.ac3" << "2";
    QTest::newRow("ends with the tag") << "/t/movie_aid_.ac3" << "";
    QTest::newRow("none") << "/t/movie.ac3" << "";
    // The search is limited to the file name. A tag in a folder name says nothing about the file.
    QTest::newRow("only in the folder") << "/t/x_aid_9/movie.ac3" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFileNameTags::grabAudioId()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::grabAudioIdFromFilename(path), expected);
}

void TestFileNameTags::audioIdEndingInTagIsNoticed()
{
    // Has to exist before the call, or the notice would be sent with nobody recording it.
    MessageRecorder spy;
    ::grabAudioIdFromFilename(QStringLiteral("/t/movie_aid_.ac3"));
    QCOMPARE(spy.entries().last().text, QStringLiteral(" -> did end with _aid_, empty now"));
    // Compares the whole set of types, so the notice must be sent as PROCESSING and nothing more.
    QCOMPARE(spy.entries().last().types, MessageTypes(PROCESSING));
}

void TestFileNameTags::grabLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two letters") << "/t/movie_lang_de_aid_1.ac3" << "de";
    QTest::newRow("three letters at the end") << "/t/movie_lang_eng.ac3" << "eng";
    QTest::newRow("at the start") << "/t/lang_fra_x.ac3" << "fra";
    // A code has two or three letters. A longer field gives an empty result instead of being cut
    // to "eng".
    QTest::newRow("too long") << "/t/movie_lang_english_aid_1.ac3" << "";
    QTest::newRow("too short") << "/t/movie_lang_e.ac3" << "";
    QTest::newRow("none") << "/t/movie.ac3" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFileNameTags::grabLanguage()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::grabLanguageFromFilename(path), expected);
}

void TestFileNameTags::grabDelay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative") << "/t/movie_DELAY_-40ms.ac3" << "-40";
    QTest::newRow("followed by tags") << "/t/movie_DELAY_120ms_aid_1.ac3" << "120";
    // Here blanks take the place of the underscores around the tag, and the reader has to accept
    // both forms.
    QTest::newRow("demuxer form") << "/t/T80 3_2ch 448Kbps DELAY -40ms.ac3" << "-40";
    QTest::newRow("at the start") << "/t/DELAY_7ms.ac3" << "7";
    QTest::newRow("last of two") << "/t/a_DELAY_5ms_b_DELAY_9ms.ac3" << "9";
    // "ms_" inside the name before the tag does not cut the delay away.
    QTest::newRow("ms_ earlier in the name") << "/t/Dreams_DELAY_-40ms.ac3" << "-40";
    // A folder named like a tag gives its files no delay.
    QTest::newRow("tag only in the folder") << "/t/DELAY_5ms_x/audio.ac3" << "0";
    // "drums." ends in "ms." just like a delay tag, but without DELAY before it there is no value
    // to read.
    QTest::newRow("ms. without DELAY") << "/t/drums.ac3" << "0";
    QTest::newRow("no number") << "/t/movie_DELAY_xms.ac3" << "0";
    // The tag must begin at the start of the name or after a separator. Inside a word it does not
    // count, and likewise "5msx" below is not a finished tag.
    QTest::newRow("part of a word") << "/t/movieDELAY_5ms.ac3" << "0";
    QTest::newRow("not ended") << "/t/movie_DELAY_5msx.ac3" << "0";
    QTest::newRow("none") << "/t/movie.ac3" << "0";
    // Without a usable tag the delay is "0", not an empty text as with the other readers, so the
    // result can be used as a number directly.
    QTest::newRow("empty") << "" << "0";
}

void TestFileNameTags::grabDelay()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::grabDelayFromFilename(path), expected);
}

void TestFileNameTags::grabInternalId_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("followed by tags") << "/t/movie_iId_4_aid_1.ac3" << "4";
    QTest::newRow("last field") << "/t/movie_iId_12.ac3" << "12";
    QTest::newRow("at the start") << "/t/iId_3_aid_1.ac3" << "3";
    // An id of 0 is treated like a missing one, so callers see an empty text in both cases.
    QTest::newRow("zero") << "/t/movie_iId_0.ac3" << "";
    QTest::newRow("not a number") << "/t/movie_iId_x.ac3" << "";
    QTest::newRow("none") << "/t/movie.ac3" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFileNameTags::grabInternalId()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::grabInternalIdFromFilename(path), expected);
}

void TestFileNameTags::stripEntryPrefixes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two prefixes") << "KEEP:DEFAULT:/m/a.ac3" << "/m/a.ac3";
    // Stripping stops at the first part that is not a known prefix. "C:" is none, so the drive
    // letter and the later colon survive.
    QTest::newRow("colon in the path stays") << "KEEP:DEFAULT:C:/m/a:b.ac3" << "C:/m/a:b.ac3";
    // The prefixes are removed one after another until none is left at the front, whatever their
    // order and number.
    QTest::newRow("every prefix")
        << "HE-AAC:KEEP:DEFAULT:KEEPHEAD:TIMECODE:CONVERT:FORCED:/m/a.ac3" << "/m/a.ac3";
    QTest::newRow("prefix inside stays") << "/m/KEEP:a.ac3" << "/m/KEEP:a.ac3";
    QTest::newRow("case matters") << "keep:/m/a.ac3" << "keep:/m/a.ac3";
    QTest::newRow("no prefix") << "/m/a.ac3" << "/m/a.ac3";
    QTest::newRow("only a prefix") << "FORCED:" << "";
}

void TestFileNameTags::stripEntryPrefixes()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    ::stripEntryPrefixes(entry);
    QCOMPARE(entry, expected);
}

// The functions under test work on text alone, so a QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestFileNameTags)
#include "tst_filenametags.moc"
