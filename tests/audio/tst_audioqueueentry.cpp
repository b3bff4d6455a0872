/*
 * Checks how an audio queue entry, a list of 67 values, becomes one text, joins a queue text and
 * is read back. joinEntry escapes values where needed and puts ";" between them, appendEntry puts
 * " ### " between entries, and entries followed by splitEntry goes the way back. The tests start
 * from the list in typicalEntry and change positions of it by index where a case needs it. A
 * refused entry shows as a null text or an empty list, together with an error text. The last test
 * sends an entry through an AudioModel, which stores the queue as a plain text value.
 */
#include "audio/AudioModel.h"
#include "audio/AudioQueueEntry.h"

#include <QtTest>

namespace {

// An entry as the area builds one: every position holds something typical.
QStringList typicalEntry()
{
    // blank() already holds all 67 positions as empty texts, so the assignments below stay in
    // range. Positions not set here remain empty, but they still count when the entry is joined.
    QStringList values = AudioQueue::blank();
    values[AudioQueue::Input] = QStringLiteral("/media/in/clip.mkv");
    values[AudioQueue::AudioId] = QStringLiteral("1");
    values[AudioQueue::TargetFormat] = QStringLiteral("aac");
    values[AudioQueue::Channels] = QStringLiteral("2");
    values[AudioQueue::EncodingMode] = QStringLiteral("bitrate");
    values[AudioQueue::BitrateOrQuality] = QStringLiteral("128");
    values[AudioQueue::Language] = QStringLiteral("eng");
    values[AudioQueue::Delay] = QStringLiteral("0");
    values[AudioQueue::StreamIndex] = QStringLiteral("0");
    values[AudioQueue::Downmix] = QStringLiteral("don't change");
    values[AudioQueue::DefaultTrack] = QStringLiteral("true");
    values[AudioQueue::MkvId] = QStringLiteral("1");
    values[AudioQueue::ForcedTrack] = QStringLiteral("false");
    values[AudioQueue::DrcRangeLimit] = QStringLiteral("54:_:15");
    values[AudioQueue::InternalId] = QStringLiteral("1");
    values[AudioQueue::Title] = QStringLiteral("Commentary");
    values[AudioQueue::TsMuxeRId] = QStringLiteral("4352");
    return values;
}

// A refused list gives a null text, which callers can tell from a real entry with isNull(). The
// reason goes to the test log, because QVERIFY cannot be used in a function that returns a value.
QString entryText(const QStringList &values)
{
    QString error;
    const QString text = AudioQueue::joinEntry(values, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return text;
}

} // namespace

class AudioQueueEntryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then the slot of the same name without that
    // ending, once per row. The two names of a pair must therefore change together.
    void hostileValuesReadBackAtTheirPosition_data();
    void hostileValuesReadBackAtTheirPosition();
    void ordinaryValuesAreWrittenAsTheyAre_data();
    void ordinaryValuesAreWrittenAsTheyAre();
    void entriesOfAnotherCountAreRefused_data();
    void entriesOfAnotherCountAreRefused();
    void joiningNeedsExactlyAllPositions();
    void appendingToTheQueue();
    void duplicateTest_data();
    void duplicateTest();
    void queueKeepsOuterBlanksThroughTheModel();
};

void AudioQueueEntryTest::hostileValuesReadBackAtTheirPosition_data()
{
    // The column types must match the QFETCH types. The positions are cast to int in the rows
    // because Qt Test compares the type of a value with that of its column and does not accept an
    // enum for an int.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");
    QTest::newRow("title with value separator") << int(AudioQueue::Title) << QStringLiteral("Part 1; Part 2");
    QTest::newRow("title with entry separator") << int(AudioQueue::Title) << QStringLiteral("a ### b");
    QTest::newRow("title ending in hashes") << int(AudioQueue::Title) << QStringLiteral("x ###");
    // As the last value, this text stands directly before the " ### " that joins the next entry.
    // It tests the seam between two entries, where the title rows test the inside of one.
    QTest::newRow("last value ending in hashes") << int(AudioQueue::TsMuxeRId) << QStringLiteral("x ##");
    QTest::newRow("source path with both") << int(AudioQueue::Input)
                                           << QStringLiteral("/in/a;b ### c/clip;1.mkv");
    QTest::newRow("path starting with hashes") << int(AudioQueue::Input) << QStringLiteral("## /x.mkv");
    QTest::newRow("language only a separator") << int(AudioQueue::Language) << QStringLiteral(";");
    // Written as they are, these separators would shift the values behind this position to higher
    // indexes.
    QTest::newRow("channel mapping with many") << int(AudioQueue::ChannelMapping)
                                               << QStringLiteral(";;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;");
    // A text beginning with "%%" is read as an escaped one, as the damaged entries further down
    // show. A value that happens to begin that way must be escaped itself, or it would come back
    // changed.
    QTest::newRow("codec looking escaped") << int(AudioQueue::Codec) << QStringLiteral("%%3B");
    QTest::newRow("escape marker alone") << int(AudioQueue::Codec) << QStringLiteral("%%");
    QTest::newRow("line break in a title") << int(AudioQueue::Title) << QStringLiteral("one\ntwo\r\nthree");
    // Only the first and the last value touch the ends of the entry text, so only their outer
    // blanks are at risk when a whole text is trimmed.
    QTest::newRow("leading blank of the first value") << int(AudioQueue::Input) << QStringLiteral("  /x.mkv");
    QTest::newRow("trailing blank of the last value") << int(AudioQueue::TsMuxeRId) << QStringLiteral("12 ");
    QTest::newRow("unicode title") << int(AudioQueue::Title) << QStringLiteral("Ton – 日本語 #1 ; ü");
    QTest::newRow("sox remix text") << int(AudioQueue::SoxCustom) << QStringLiteral("1v0.5,3 2,3v0.5");
}

void AudioQueueEntryTest::hostileValuesReadBackAtTheirPosition()
{
    QFETCH(int, position);
    QFETCH(QString, value);

    // Just one position differs from the typical entry, so a value that slips into a neighbouring
    // position shows up when the whole list is compared.
    QStringList values = typicalEntry();
    values[position] = value;
    const QString entry = entryText(values);
    QVERIFY(!entry.isNull());

    // Readers that split without decoding still find every position in its
    // place and every entry whole.
    QCOMPARE(entry.split(QLatin1Char(';')).size(), AudioQueue::positionCount);
    QVERIFY(!entry.contains(QLatin1String(" ### ")));

    // The entry under test goes between two ordinary ones, so it has an entry separator on both
    // sides. If one of its values leaked a separator, the count would not be 3 or a neighbour
    // would read back damaged.
    const QString other = entryText(typicalEntry());
    QString queue = AudioQueue::appendEntry(QString(), other);
    queue = AudioQueue::appendEntry(queue, entry);
    queue = AudioQueue::appendEntry(queue, other);
    const QStringList queued = AudioQueue::entries(queue);
    QCOMPARE(queued.size(), 3);

    QString error;
    const QStringList read = AudioQueue::splitEntry(queued.at(1), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read, values);
    QCOMPARE(read.at(position), value);
    QCOMPARE(AudioQueue::splitEntry(queued.at(0)), typicalEntry());
    QCOMPARE(AudioQueue::splitEntry(queued.at(2)), typicalEntry());
}

// Values without special characters must stay readable in the queue text, so encodeValue has to
// return them unchanged and may not escape more than necessary.
void AudioQueueEntryTest::ordinaryValuesAreWrittenAsTheyAre_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("path with blanks") << QStringLiteral("/media/My Clips/clip 1.mkv");
    // A single percent sign does not mark an escape, so this name needs no escaping although
    // escapes are built from percent signs.
    QTest::newRow("percent in a name") << QStringLiteral("/media/50% mix.mkv");
    QTest::newRow("range and limit") << QStringLiteral("54:_:15");
    QTest::newRow("fraction") << QStringLiteral("25/24");
    QTest::newRow("translated choice") << QStringLiteral("toStereo (dpl2)");
    QTest::newRow("empty") << QString();
}

void AudioQueueEntryTest::ordinaryValuesAreWrittenAsTheyAre()
{
    QFETCH(QString, value);
    QCOMPARE(AudioQueue::encodeValue(value), value);
    QStringList values = typicalEntry();
    values[AudioQueue::Input] = value;
    // section(';', 0, 0) is the text before the first separator. It equals the value only while
    // Input is position 0. For the empty row the comparison looks at content, as a null and an
    // empty QString are equal.
    QCOMPARE(entryText(values).section(QLatin1Char(';'), 0, 0), value);
}

void AudioQueueEntryTest::entriesOfAnotherCountAreRefused_data()
{
    QTest::addColumn<QString>("entry");
    // The rows join the list with a plain join instead of joinEntry, which would refuse a wrong
    // count or escape the very text that is meant to arrive damaged.
    const QStringList whole = typicalEntry();
    QTest::newRow("one position short") << QStringList(whole.mid(0, 66)).join(QLatin1Char(';'));
    QTest::newRow("one position more") << QString(whole.join(QLatin1Char(';')) + QLatin1String(";x"));
    // The title is replaced after joining, so its ";" counts as a separator and the text splits
    // into 68 values instead of 67.
    QTest::newRow("unescaped separator in a title")
        << whole.join(QLatin1Char(';')).replace(QLatin1String("Commentary"), QLatin1String("a;b"));
    QTest::newRow("empty text") << QString();
    // From here on the count is right, 67 values, so the refusal has to come from decoding the
    // title. In "%%a%4" the last percent sign is followed by one hex digit where two are needed.
    QStringList damaged = whole;
    damaged[AudioQueue::Title] = QStringLiteral("%%a%4");
    QTest::newRow("escape cut short") << damaged.join(QLatin1Char(';'));
    damaged[AudioQueue::Title] = QStringLiteral("%%a+b");
    QTest::newRow("escape holding a plain sign") << damaged.join(QLatin1Char(';'));
    // The byte FF occurs nowhere in valid UTF-8, so this escape is well formed but cannot be
    // turned into text.
    damaged[AudioQueue::Title] = QStringLiteral("%%%FF");
    QTest::newRow("escape that is no UTF-8") << damaged.join(QLatin1Char(';'));
}

void AudioQueueEntryTest::entriesOfAnotherCountAreRefused()
{
    QFETCH(QString, entry);
    QString error;
    QVERIFY(AudioQueue::splitEntry(entry, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void AudioQueueEntryTest::joiningNeedsExactlyAllPositions()
{
    QString error;
    QVERIFY(AudioQueue::joinEntry(typicalEntry().mid(0, 66), &error).isNull());
    QVERIFY(!error.isEmpty());
    QVERIFY(AudioQueue::joinEntry(typicalEntry() << QString(), &error).isNull());
    // The error still holds the message of the refused joins above. That it is empty afterwards
    // shows that a successful join clears it, so callers may reuse one variable.
    QVERIFY(!AudioQueue::joinEntry(AudioQueue::blank(), &error).isNull());
    QVERIFY(error.isEmpty());
    // 67 empty values need 66 separators between them. The call also shows that the error argument
    // may be left out.
    QCOMPARE(AudioQueue::joinEntry(AudioQueue::blank()), QString(66, QLatin1Char(';')));
}

void AudioQueueEntryTest::appendingToTheQueue()
{
    const QString entry = entryText(typicalEntry());
    QVERIFY(AudioQueue::entries(QString()).isEmpty());
    // A queue of blanks counts as empty. Otherwise appendEntry would put a separator behind
    // nothing and the queue would start with an unreadable entry.
    QVERIFY(AudioQueue::entries(QStringLiteral("  ")).isEmpty());
    QCOMPARE(AudioQueue::appendEntry(QString(), entry), entry);
    QCOMPARE(AudioQueue::appendEntry(QStringLiteral(" \t"), entry), entry);
    // The same entry is added twice and both stay. appendEntry does not look for duplicates, so a
    // caller that wants none has to ask isDuplicate first.
    const QString two = AudioQueue::appendEntry(entry, entry);
    QCOMPARE(two, entry + QLatin1String(" ### ") + entry);
    QCOMPARE(AudioQueue::entries(two), QStringList({entry, entry}));
    QCOMPARE(AudioQueue::joinEntries(AudioQueue::entries(two)), two);
}

void AudioQueueEntryTest::duplicateTest_data()
{
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("candidate");
    QTest::addColumn<bool>("duplicate");

    const QStringList base = typicalEntry();
    // These three positions do not make an entry a different one: two entries that differ only in
    // default flag, forced flag and number still count as duplicates.
    QStringList flagsAndNumber = base;
    flagsAndNumber[AudioQueue::DefaultTrack] = QStringLiteral("false");
    flagsAndNumber[AudioQueue::ForcedTrack] = QStringLiteral("true");
    flagsAndNumber[AudioQueue::InternalId] = QStringLiteral("2");
    QTest::newRow("differs in flags and number only") << base << flagsAndNumber << true;

    QStringList bitrate = base;
    bitrate[AudioQueue::BitrateOrQuality] = QStringLiteral("192");
    QTest::newRow("other bitrate") << base << bitrate << false;

    // The queued path becomes "/other/media/in/clip.mkv". As the path is the first value, the
    // candidate's whole text is then the end of the queued text, and a plain text search would
    // wrongly report a duplicate.
    QStringList nested = base;
    nested[AudioQueue::Input] = QStringLiteral("/other") + base.at(AudioQueue::Input);
    QTest::newRow("queued path ends with the candidate's") << nested << base << false;

    // The same trap at the other end: "43520" begins with "4352", so the candidate's text is the
    // beginning of the queued one.
    QStringList longerTitle = base;
    longerTitle[AudioQueue::TsMuxeRId] = base.at(AudioQueue::TsMuxeRId) + QLatin1String("0");
    QTest::newRow("queued last value starts with the candidate's") << longerTitle << base << false;

    QStringList hostile = base;
    hostile[AudioQueue::Title] = QStringLiteral("a;b ### c");
    QStringList hostileOtherNumber = hostile;
    hostileOtherNumber[AudioQueue::InternalId] = QStringLiteral("9");
    QTest::newRow("escaped title, other number") << hostile << hostileOtherNumber << true;
    QTest::newRow("escaped title against plain") << hostile << base << false;
}

void AudioQueueEntryTest::duplicateTest()
{
    QFETCH(QStringList, queued);
    QFETCH(QStringList, candidate);
    QFETCH(bool, duplicate);

    // The neighbours differ from the candidates in language, so they cannot match. With the queued
    // entry in the middle, a duplicate is found only if the search goes beyond the first entry.
    QStringList other = typicalEntry();
    other[AudioQueue::Language] = QStringLiteral("ger");
    QString queue = AudioQueue::appendEntry(entryText(other), entryText(queued));
    queue = AudioQueue::appendEntry(queue, entryText(other));
    QCOMPARE(AudioQueue::isDuplicate(queue, entryText(candidate)), duplicate);
    QVERIFY(!AudioQueue::isDuplicate(QString(), entryText(candidate)));
}

void AudioQueueEntryTest::queueKeepsOuterBlanksThroughTheModel()
{
    // The model trims the texts it stores; a first or last value with outer
    // blanks must still read back exactly.
    QStringList values = typicalEntry();
    // Both ends of the entry text are covered, a leading blank in the first value and a trailing
    // one in the last. They survive the model's trimming only if joinEntry writes them in escaped
    // form.
    values[AudioQueue::Input] = QStringLiteral(" /x/clip.mkv");
    values[AudioQueue::TsMuxeRId] = QStringLiteral("4352 ");
    AudioModel model;
    model.setValue(QStringLiteral("audioQueue"), entryText(values));
    const QStringList queued = AudioQueue::entries(model.getString(QStringLiteral("audioQueue")));
    QCOMPARE(queued.size(), 1);
    QCOMPARE(AudioQueue::splitEntry(queued.first()), values);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(AudioQueueEntryTest)
#include "tst_audioqueueentry.moc"
