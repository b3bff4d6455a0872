// The chapter model's rules and the chapter list as the tab edits and
// generates it.
#include "ChapterFixture.h"

#include "chapters/ChapterList.h"
#include "core/CommandText.h"
#include "core/helpers/TimeTexts.h"
#include "support/MessageRecorder.h"

#include <QTemporaryDir>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

namespace {

const QString input = QStringLiteral("/media/film.mkv");

// Joins the four fields as the model stores them: entry(1, "00:05:00.000", "B") gives "Source_1
// :*: 00:05:00.000 :*: B :*: /media/film.mkv". The time is taken as written, so expected values
// must match the milliseconds exactly, present or absent.
QString entry(int source, const QString &time, const QString &name, const QString &path = input)
{
    return QStringList{QStringLiteral("Source_") + QString::number(source), time, name, path}.join(" :*: ");
}

} // namespace

// QtTest runs the private slots as tests, and a slot with a _data partner once for each row. Tests
// that need a model or tab build their own, so no options or chapters carry over from one row to
// the next.
class tst_ChapterEdit : public QObject
{
    Q_OBJECT

private slots:
    void entryBuilders()
    {
        // A time without a fraction gets ".000" appended, while the next check shows that an
        // existing fraction such as ".5" is kept and not padded to three digits.
        QCOMPARE(VdxChapterTab::chapterEntry("Source_2", "00:10:00", "Intro", "/a b.mkv"),
                 QString("Source_2 :*: 00:10:00.000 :*: Intro :*: /a b.mkv"));
        QCOMPARE(VdxChapterTab::chapterEntry("Source_2", "00:10:00.5", "Intro", "/a"),
                 QString("Source_2 :*: 00:10:00.5 :*: Intro :*: /a"));
        // Chapter names count from one: the zeros passed here give the start 00:00:00.000 and the
        // name "Chapter 1".
        QCOMPARE(VdxChapterTab::chapterEntryAtSeconds(1, 0, 0, "/a"), QString("Source_1 :*: 00:00:00.000 :*: Chapter 1 :*: /a"));
        // The source must match as a whole field. A plain prefix test for "Source_1" would also
        // drop the "Source_10" entry.
        QCOMPARE(ChapterList::withoutSource("Source_1 :*: a ### Source_10 :*: b ### Source_1 :*: c", "Source_1"),
                 QString("Source_10 :*: b"));
    }

    void optionRules_data()
    {
        // The order of the steps matters, because setting one option can change or disable others.
        // In the rows on minutes and key frames the option set last wins.
        QTest::addColumn<QStringList>("steps"); // field=value, applied in order
        QTest::addColumn<QStringList>("expected"); // field=value or field:enabled/disabled
        // Switching import off while chapters are generated switches generation off instead, and
        // import reads true again. The interval field is disabled along with generation.
        QTest::newRow("unticking import while generating")
            << QStringList{"autoGenerateChapter=true", "importChapters=false"}
            << QStringList{"autoGenerateChapter=false", "importChapters=true", "chapterEveryXminutes:disabled"};
        // The first attempt has already ended generation, so the second one sticks. With import
        // off, automatic generation can't be chosen either.
        QTest::newRow("unticking import twice")
            << QStringList{"autoGenerateChapter=true", "importChapters=false", "importChapters=false"}
            << QStringList{"importChapters=false", "autoGenerateChapter:disabled"};
        QTest::newRow("key frames exclude minutes")
            << QStringList{"collectKeyFrames=true", "autoGenerateChapter=true", "autoGenerateChapterKey=true"}
            << QStringList{"autoGenerateChapter=false", "autoGenerateChapterKey=true", "chapterEveryXKey:enabled"};
        QTest::newRow("minutes exclude key frames")
            << QStringList{"collectKeyFrames=true", "autoGenerateChapterKey=true", "autoGenerateChapter=true"}
            << QStringList{"autoGenerateChapterKey=false", "autoGenerateChapter=true"};
        QTest::newRow("key frames need collected key frames")
            << QStringList{"collectKeyFrames=true", "autoGenerateChapterKey=true", "collectKeyFrames=false"}
            << QStringList{"autoGenerateChapterKey=false", "autoGenerateChapterKey:disabled"};
        // titleWidget reads 1 when the selector is hidden and 0 when it is shown. The highest
        // selectable source follows the number of paths in multiInput, which are separated by "
        // :*: ".
        QTest::newRow("one input hides the title selector")
            << QStringList{"multiInput=/a.mkv"} << QStringList{"titleWidget=1", "currentVideoSource<=1"};
        QTest::newRow("two inputs show it")
            << QStringList{"multiInput=/a.mkv :*: /b.mkv"} << QStringList{"titleWidget=0", "currentVideoSource<=2"};
    }

    void optionRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        ChapterModel model;
        for (const QString &step : steps) {
            const QString field = step.section('=', 0, 0);
            // Takes everything after the first "=", so a value may itself contain that character.
            const QString value = step.section('=', 1);
            // The words true and false are passed on as bool, other values as text, so that check
            // boxes and text fields both receive their own type.
            if (value == "true" || value == "false")
                model.setValue(field, value == "true");
            else
                model.setValue(field, value);
        }
        for (const QString &check : expected) {
            // Must be tested first: "currentVideoSource<=1" also contains "=", and the last branch
            // would look for a field named "currentVideoSource<". In the same way a ":" anywhere
            // in a check selects the enabled test, so an expected value can't contain a colon.
            if (check.contains("<=")) {
                QCOMPARE(model.getMaximum(check.section("<=", 0, 0)), check.section("<=", 1).toDouble());
            } else if (check.contains(':')) {
                QCOMPARE(model.isEnabled(check.section(':', 0, 0)), check.section(':', 1) == "enabled");
            } else {
                QCOMPARE(model.getString(check.section('=', 0, 0)), check.section('=', 1));
            }
        }
    }

    void addChapterEntry_data()
    {
        // An empty "expected" stands for an unchanged list, and an empty "message" means that no
        // message is compared.
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("autoNames");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // Named for its two sources, though it has three entries: source 1 at 0 and 10 minutes,
        // then source 2 at 5 minutes. Entries are grouped by source, so the times don't rise
        // through the whole list.
        const QStringList two{entry(1, "00:00:00.000", "A"), entry(1, "00:10:00.000", "C"), entry(2, "00:05:00.000", "X")};
        // The new start is sorted in among source 1's own entries: 5 minutes lies between 0 and
        // 10, so B goes to index 1.
        QTest::newRow("between the source's chapters")
            << two << 1 << false << "00:05:00.000" << "B"
            << QStringList{two.at(0), entry(1, "00:05:00.000", "B"), two.at(1), two.at(2)} << QString();
        // Sorting by time alone would put 6 minutes before source 1's entry at 10 minutes. It goes
        // behind source 2's entry at 5 minutes instead, at the end of the list.
        QTest::newRow("among the other source's chapters")
            << two << 2 << false << "00:06:00.000" << "Y" << (two + QStringList{entry(2, "00:06:00.000", "Y")})
            << QString();
        QTest::newRow("same start in the same source")
            << two << 1 << false << "00:10:00.000" << "D" << two << "There's already an entry with this start time.";
        // A start time has to be unique only within its source, so source 1's chapter at 10
        // minutes doesn't block this one.
        QTest::newRow("same start in another source") << two << 2 << false << "00:10:00.000" << "D"
                                                      << (two + QStringList{entry(2, "00:10:00.000", "D")}) << QString();
        // The clip's length itself is still a valid start. The next two rows mark the border: half
        // a second past the 20 minutes is accepted, a full second is refused with a message.
        QTest::newRow("at the clip's end") << QStringList() << 1 << false << "00:20:00.000" << "End"
                                           << QStringList{entry(1, "00:20:00.000", "End")} << QString();
        QTest::newRow("within the last second") << QStringList() << 1 << false << "00:20:00.500" << "End"
                                                << QStringList{entry(1, "00:20:00.500", "End")} << QString();
        QTest::newRow("beyond the clip")
            << QStringList() << 1 << false << "00:20:01.000" << "End" << QStringList()
            << "Start time (00:20:01.000) is greater than the length of the clip (00:20:00.000).";
        QTest::newRow("no title") << QStringList() << 1 << false << "00:00:00.000" << "" << QStringList()
                                  << "A chapter needs a title to be inserted.";
        // The automatic name follows the position within the source, not the number of entries:
        // the chapter becomes source 1's second, hence "Chapter 2". The entry "C" behind it keeps
        // its name.
        QTest::newRow("no title, named automatically")
            << two << 1 << true << "00:05:00.000" << ""
            << QStringList{two.at(0), entry(1, "00:05:00.000", "Chapter 2"), two.at(1), two.at(2)} << QString();
        // A title containing " ### " would split the stored text into two entries, and one
        // containing " :*: " would shift the fields behind it. Both are refused before the list is
        // changed.
        QTest::newRow("list separator") << QStringList() << 1 << false << "00:00:00.000" << "a ### b" << QStringList()
                                        << "Titles are not allowed to contain ' ### '.";
        QTest::newRow("field separator") << QStringList() << 1 << false << "00:00:00.000" << "a :*: b"
                                         << QStringList() << "Titles are not allowed to contain ' :*: '.";
        // Only the full separator with its blanks is forbidden, so "a:*:b" is an ordinary title.
        QTest::newRow("separator characters without blanks")
            << QStringList() << 1 << false << "00:00:00.000" << "a:*:b" << QStringList{entry(1, "00:00:00.000", "a:*:b")}
            << QString();
    }

    void addChapterEntry()
    {
        QFETCH(QStringList, list);
        QFETCH(int, source);
        QFETCH(bool, autoNames);
        QFETCH(QString, start);
        QFETCH(QString, title);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        ChapterArea area;
        area.model.setValue("autoAdjustChapterNames", autoNames);
        area.tab->setVideoStream(area.stream(input, {{"Length", "00:20:00.000"}}));
        // Changes only the source number in new entries. The path still comes from the stream set
        // above, which is why the rows for source 2 expect the same file.
        area.model.setValue("currentVideoSource", source);
        // Has to exist before the call below, since the message is raised during that call.
        MessageRecorder messages;
        const QStringList result =
            area.tab->addChapterEntry(list, QTime::fromString(start, "hh:mm:ss.zzz"), title);
        // Refused entries leave the list as it was passed in, so those rows can give either the
        // old list or an empty one.
        QCOMPARE(result, expected.isEmpty() ? list : expected);
        if (!message.isEmpty())
            QCOMPARE(messages.texts(POPUP), QStringList{message});
    }

    // The limit of a stream of a day or more is kept, not the one before it.
    void longStreamsKeepTheirLimit()
    {
        ChapterArea area;
        area.tab->setVideoStream(area.stream(input, {{"Length", "00:10:00"}}));
        QCOMPARE(area.tab->maximumStartSeconds(), 600.0);
        area.tab->setVideoStream(area.stream("/media/long.mkv", {{"Length", "30:00:00.000"}}));
        // 30 * 3600 = 108000 seconds. QTime ends just before 24 hours and can't hold this length,
        // so the limit is compared in seconds.
        QCOMPARE(area.tab->maximumStartSeconds(), 108000.0);
        // 20 hours are 72000 seconds, below the new limit but far above the earlier 600. The entry
        // gets in only if the second stream's limit has replaced the first.
        const QStringList list = area.tab->addChapterEntry({}, QTime(20, 0), "Late");
        QCOMPARE(list, QStringList{entry(1, "20:00:00.000", "Late", "/media/long.mkv")});
    }

    void addChaptersEveryXMinutes_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("count");
        // 3600 / 600 = 6 full intervals plus the chapter at zero make 7, the last one exactly at
        // the end of the stream.
        QTest::newRow("3600 s every 10 min") << "01:00:00" << 10 << 7;
        // A stream shorter than one interval gets no chapters at all, not even the one at zero.
        QTest::newRow("599 s every 10 min") << "00:09:59" << 10 << 0;
        // 2500 / 600 gives 4 full intervals, and with the chapter at zero that makes 5, the last
        // at 2400 seconds.
        QTest::newRow("2500 s every 10 min") << "00:41:40" << 10 << 5;
    }

    void addChaptersEveryXMinutes()
    {
        QFETCH(QString, length);
        QFETCH(int, minutes);
        QFETCH(int, count);
        ChapterArea area;
        area.tab->setVideoStream(area.stream(input, {{"Length", length}}));
        const QString other = entry(2, "00:00:00.000", "Other");
        // Another source's entry has to survive, and it ends up behind the generated ones although
        // it was in the list first.
        area.setChapters(other);
        area.model.setValue("addEveryX", minutes);
        // Calls the button's slot by name through Qt's meta-object system, so renaming the slot
        // breaks this at run time and not at compile time. Tab and test share a thread, so the
        // list is ready when the call returns.
        QMetaObject::invokeMethod(area.tab.get(), "on_addChaptersManuallyPushButton_clicked");
        const QStringList list = ChapterList::entries(area.chapters());
        QCOMPARE(list.size(), count + 1);
        QCOMPARE(list.last(), other);
        // The start is i intervals in seconds: with 10 minutes, i = 2 gives 1200.0 and so
        // 00:20:00, named "Chapter 3".
        for (int i = 0; i < count; ++i)
            QCOMPARE(list.at(i), entry(1, ChapterList::checkedStartTime(secondsToTimeString(i * minutes * 60.0)),
                                       "Chapter " + QString::number(i + 1)));
        // A second press adds nothing.
        QMetaObject::invokeMethod(area.tab.get(), "on_addChaptersManuallyPushButton_clicked");
        QCOMPARE(ChapterList::entries(area.chapters()), list);
    }

    void automaticChapters_data()
    {
        QTest::addColumn<StreamValues>("stream");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("expected");
        // Starts are 0, 600, 1200, 1800 and 2400 seconds. These entries are written without
        // milliseconds, unlike those made with the button, and the comparison is by exact text.
        QTest::newRow("every 10 minutes of 2500 s")
            << StreamValues{{"Length", "00:41:40"}} << "autoGenerateChapter"
            << QStringList{entry(1, "00:00:00", "Chapter 1"), entry(1, "00:10:00", "Chapter 2"),
                           entry(1, "00:20:00", "Chapter 3"), entry(1, "00:30:00", "Chapter 4"),
                           entry(1, "00:40:00", "Chapter 5")};
        // The stream has to be longer than the interval: at 600 seconds each, no chapter is made.
        QTest::newRow("a stream as long as the interval")
            << StreamValues{{"Length", "00:10:00"}} << "autoGenerateChapter" << QStringList();
        // Every second position is taken, that is frames 0, 500 and 1000. At 25 frames per second
        // they lie at 0, 20 and 40 seconds.
        QTest::newRow("every 2 key frames")
            << StreamValues{{"Length", "00:01:00"}, {"Frame rate", "25.000"},
                            {"keyFramePositions", "0 ### 250 ### 500 ### 750 ### 1000"}}
            << "autoGenerateChapterKey"
            << QStringList{entry(1, "00:00:00", "Chapter 1"), entry(1, "00:00:20.000", "Chapter 2"),
                           entry(1, "00:00:40.000", "Chapter 3")};
        // A frame number can't be turned into a time with a rate of zero, so no chapters are made
        // and an error is logged.
        QTest::newRow("key frames without a frame rate")
            << StreamValues{{"Length", "00:01:00"}, {"Frame rate", "0"}, {"keyFramePositions", "0 ### 250"}}
            << "autoGenerateChapterKey" << QStringList();
        // The selection counts from one and includes both ends, so 3-5 picks C, D and E. Their
        // times are moved so that C starts at zero: 00:04:00 - 00:02:30 = 00:01:30 for D, and
        // 00:02:30.500 for E. The line break in D's title becomes a blank.
        QTest::newRow("the stream's own chapters, selection 3-5")
            << StreamValues{{"Length", "01:00:00"},
                            {"chapters", "00:00:00.000 :*: A ### 00:01:00.000 :*: B ### 00:02:30.000 :*: C ### "
                                         "00:04:00.000 :*: D\nbroken ### 00:05:00.500 :*: E ### 00:07:00.000 :*: F ### "
                                         "00:08:00.000 :*: G"},
                            {"Chapter selection", "3-5"}}
            << "importChapters"
            << QStringList{entry(1, "00:00:00", "C"), entry(1, "00:01:30.000", "D broken"),
                           entry(1, "00:02:30.500", "E")};
        // "soon" is no time, and "x" and "y" have no fields, so these three are skipped one by one
        // while the valid entries around them are kept.
        QTest::newRow("the stream's own chapters, times that are no times dropped")
            << StreamValues{{"Length", "01:00:00"},
                            {"chapters", "00:00:00 :*: A ### soon :*: B ### 00:02:00.000 :*: C ### x ### y"}}
            << "importChapters" << QStringList{entry(1, "00:00:00", "A"), entry(1, "00:02:00.000", "C")};
    }

    void automaticChapters()
    {
        QFETCH(StreamValues, stream);
        QFETCH(QString, option);
        QFETCH(QStringList, expected);
        ChapterArea area;
        // Comes before the option under test, because key frame chapters can't stay selected
        // without collected key frames. All options are in place before the stream is set, as that
        // is when the chapters are made.
        area.model.setValue("collectKeyFrames", true);
        area.model.setValue("chapterEveryXminutes", 10);
        area.model.setValue("chapterEveryXKey", 2);
        area.model.setValue(option, true);
        // Missing from every expected list: a new stream replaces the whole list, including other
        // sources' entries, even when it brings no chapters.
        area.setChapters(entry(2, "00:00:00.000", "Other source"));
        MessageRecorder messages;
        area.tab->setVideoStream(area.stream(input, stream));
        QCOMPARE(ChapterList::entries(area.chapters()), expected);
        if (stream.contains({"Frame rate", "0"}))
            QVERIFY(!messages.containing(ERROR, "frame rate is unknown").isEmpty());
    }

    void newStreams_data()
    {
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<bool>("sameStream");
        QTest::addColumn<bool>("import");
        QTest::addColumn<QStringList>("expected");
        const QString old = entry(1, "00:00:05.000", "Old", "/media/old.mkv");
        QTest::newRow("another stream empties the list, import off") << false << false << false << QStringList();
        QTest::newRow("another stream brings its chapters")
            << false << false << true << QStringList{entry(1, "00:00:00.000", "Own")};
        // The DVDInput value makes the difference here: the old entry survives and the stream's
        // own chapter is ignored, although import is on.
        QTest::newRow("a DVD stream keeps the list and imports nothing") << true << false << true << QStringList{old};
        QTest::newRow("the same stream again changes nothing") << false << true << true << QStringList{old};
    }

    void newStreams()
    {
        QFETCH(bool, dvd);
        QFETCH(bool, sameStream);
        QFETCH(bool, import);
        QFETCH(QStringList, expected);
        ChapterArea area;
        StreamNode *first = area.stream("/media/old.mkv", {{"Length", "00:10:00"}});
        area.tab->setVideoStream(first);
        // Set after the first stream, since setting a new stream would empty the list again.
        area.setChapters(entry(1, "00:00:05.000", "Old", "/media/old.mkv"));
        area.model.setValue("importChapters", import);
        StreamValues values{{"Length", "00:10:00"}, {"chapters", "00:00:00.000 :*: Own"}};
        if (dvd)
            values << qMakePair(QStringLiteral("DVDInput"), QStringLiteral("true"));
        // The same node is passed again, not an equal copy. It has no chapters of its own, so the
        // old entry would be lost if it were handled like a new stream.
        area.tab->setVideoStream(sameStream ? first : area.stream(input, values));
        QCOMPARE(ChapterList::entries(area.chapters()), expected);
    }

    // Minute chapters follow a new interval; chapters edited by hand stay.
    void minuteIntervalChanges()
    {
        ChapterArea area;
        QList<ContainerNode *> inputs;
        area.tab->setInputs(&inputs);
        area.model.setValue("chapterEveryXminutes", 10);
        area.model.setValue("autoGenerateChapter", true);
        area.tab->setVideoStream(area.stream(input, {{"Length", "00:41:40"}}));
        QCOMPARE(ChapterList::entries(area.chapters()).size(), 5);
        // Found by its object name, which has to stay the same in the tab's form.
        auto *spinBox = area.tab->findChild<QSpinBox *>("chapterEveryXSpinBox");
        QVERIFY(spinBox);
        area.mediator->updateCompleteUI();
        // QSpinBox signals only a real change of value, so the test moves on to a new number at
        // each step: 10, 20, then 30.
        spinBox->setValue(20);
        // 2500 seconds at 1200 per interval give starts at 0, 1200 and 2400, which replace the
        // five earlier chapters.
        QCOMPARE(ChapterList::entries(area.chapters()),
                 (QStringList{entry(1, "00:00:00", "Chapter 1"), entry(1, "00:20:00", "Chapter 2"),
                              entry(1, "00:40:00", "Chapter 3")}));
        // Moving one chapter by a minute is enough to make the list differ from what the interval
        // of 20 would generate, so it counts as edited.
        const QString edited = ChapterList::entries(area.chapters()).replaceInStrings("00:20:00", "00:21:00").join(" ### ");
        area.setChapters(edited);
        // Generating again would leave only chapters at 0 and 30 minutes, so an unchanged text
        // shows that the edited list was respected.
        spinBox->setValue(30);
        QCOMPARE(area.chapters(), edited);
    }

    // Source 2's chapters stay when source 1's own chapters come in.
    void streamChaptersKeepOtherSources()
    {
        ChapterArea area;
        area.tab->setVideoStream(area.stream(input, {{"Length", "01:00:00"}}));
        area.setChapters(entry(2, "00:00:00.000", "Two") + " ### " + entry(1, "00:00:09.000", "Old"));
        auto *stream = area.stream(input, {{"Length", "01:00:00"}, {"chapters", "00:00:01.000 :*: New"}});
        // Imports from the stream passed in, which was never set as the tab's current one. Only
        // source 1's entries are exchanged: "Old" goes, and "New" is placed ahead of source 2's
        // entry.
        area.tab->importCurrentChapters(stream, "1");
        QCOMPARE(ChapterList::entries(area.chapters()),
                 (QStringList{entry(1, "00:00:01.000", "New"), entry(2, "00:00:00.000", "Two")}));
    }

    void marksFromThePreview_data()
    {
        QTest::addColumn<QByteArray>("edl");
        QTest::addColumn<QStringList>("keep");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fileStays");
        // One mark per line, with the start in seconds first. The flags in "keep" belong to these
        // lines by position.
        const QByteArray three("10.4 10.4 0\n20.0 20.0 0\n75.9 75.9 0\n");
        // Fractions are cut off, not rounded: 10.4 becomes 10 seconds and 75.9 becomes 00:01:15.
        // Names count only the marks kept, so the third mark is "Chapter 2".
        QTest::newRow("two kept into an empty list")
            << three << QStringList{"true", "false", "true"} << QString()
            << QStringList{entry(1, "00:00:10.000", "Chapter 1"), entry(1, "00:01:15.000", "Chapter 2")} << false;
        const QString old = entry(1, "00:00:10.000", "Old");
        // Only the exact lower-case "true" keeps a mark, so the second one is dropped. With
        // chapters already in the list, new ones get empty titles and are appended even where a
        // start time repeats.
        QTest::newRow("appended without names")
            << three << QStringList{"true", "True", "true"} << old
            << QStringList{old, entry(1, "00:00:10.000", ""), entry(1, "00:01:15.000", "")} << false;
        // Three lines but two flags can't be matched up, so neither the list nor the file is
        // touched.
        QTest::newRow("line count differs") << three << QStringList{"true", "true"} << old << QStringList{old} << true;
        // Dropping every mark is still a completed run: the list stays, but the file is removed.
        QTest::newRow("nothing kept") << three << QStringList{"false", "false", "false"} << old << QStringList{old}
                                      << false;
        // Such marks still give chapters: "1:2:3:4" ends up at 1 second and "abc" at 0. They stay
        // in file order and are not sorted by time.
        QTest::newRow("marks that are no plain seconds")
            << QByteArray("1:2:3:4 x\nabc y\n") << QStringList{"true", "true"} << QString()
            << QStringList{entry(1, "00:00:01.000", "Chapter 1"), entry(1, "00:00:00.000", "Chapter 2")} << false;
    }

    void marksFromThePreview()
    {
        QFETCH(QByteArray, edl);
        QFETCH(QStringList, keep);
        QFETCH(QString, before);
        QFETCH(QStringList, expected);
        QFETCH(bool, fileStays);
        // Removes its folder at the end of the test, including a marks file that the tab has left
        // in place.
        QTemporaryDir folder;
        const QString path = folder.filePath("marks.edl");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(edl);
        // Writes out the buffered text before the tab reads the file, and releases the file so
        // that it can be deleted on Windows too.
        file.close();
        ChapterArea area;
        area.tab->setVideoStream(area.stream(input, {{"Length", "00:10:00"}}));
        area.setChapters(before);
        area.tab->setNewChapters(path, keep);
        QCOMPARE(ChapterList::entries(area.chapters()), expected);
        QCOMPARE(QFileInfo::exists(path), fileStays);
    }

    void previewButtonNeedsInputs()
    {
        // QSignalSpy stores signal arguments as QVariant, which requires the list type to be known
        // to Qt's meta-type system before the signal is recorded.
        qRegisterMetaType<QList<bool>>();
        ChapterArea area;
        QSignalSpy preview(area.tab.get(), &VdxChapterTab::showPreview);
        QMetaObject::invokeMethod(area.tab.get(), "on_visualChapterPointPushButton_clicked");
        QCOMPARE(preview.count(), 0);
        QList<ContainerNode *> inputs;
        // A list that has been set is enough, even an empty one. Before this call the button emits
        // nothing.
        area.tab->setInputs(&inputs);
        QMetaObject::invokeMethod(area.tab.get(), "on_visualChapterPointPushButton_clicked");
        QCOMPARE(preview.count(), 1);
        QCOMPARE(preview.at(0).at(0).value<QList<bool>>(), (QList<bool>{false, false, true, false}));
    }

    // New inputs: every source's first video stream brings its chapters.
    void inputsImportEverySource()
    {
        ChapterArea area;
        area.model.setValue("multiInput", "/a.mkv :*: /b.mkv");
        area.setChapters(entry(1, "00:00:00.000", "Stale"));
        ContainerNode first;
        ContainerNode second;
        // These streams carry no length, and their chapters are imported all the same.
        addVideoStream(first, "/a.mkv", {{"chapters", "00:00:00.000 :*: A1 ### 00:01:00.000 :*: A2"}});
        addVideoStream(second, "/b.mkv", {{"chapters", "00:00:00.000 :*: B1"}});
        // The position in this list decides the source number: the first container becomes
        // Source_1, the second Source_2.
        QList<ContainerNode *> inputs{&first, &second};
        // Starts the import on its own, without any call to setVideoStream, and the stale entry is
        // gone afterwards.
        area.tab->setInputs(&inputs);
        QCOMPARE(ChapterList::entries(area.chapters()),
                 (QStringList{entry(1, "00:00:00.000", "A1", "/a.mkv"), entry(1, "00:01:00.000", "A2", "/a.mkv"),
                              entry(2, "00:00:00.000", "B1", "/b.mkv")}));
    }
};

// Supplies main() with the application object that the tab's widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ChapterEdit)
#include "tst_chapteredit.moc"
