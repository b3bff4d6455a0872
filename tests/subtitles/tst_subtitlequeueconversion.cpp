/*
 * Checks how convertSubtitleQueue turns a job's subtitle queue into two lists: GENERATE, the
 * conversions to run first, and SUBQUEUE, the entries the muxer gets. Entries are built as text by
 * conversionEntry, joined by " ### " and handed over with container, frame rate and work folder.
 * The data rows compare texts, while two tests follow the result further, one into SrtToTTxt and
 * one into a real mkvmerge run whose tracks are read back. An entry's values are known only by
 * position, so the numbers used here have to match the converter's.
 */
#include "subtitles/SrtToTTxt.h"
#include "subtitles/SubtitleQueueConverter.h"

#include "calls/muxing/MatroskaTracks.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolArguments.h"
#include "support/CommandRun.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString conversionSep = QStringLiteral(":*,*:");

// Tests fill this by position, so the order of the members counts: {"/in/movie.eng.sup", false,
// false, false, true} sets toIdx and leaves owner at its default.
struct Entry {
    QString path;
    bool embedded = false;
    bool forced = false;
    bool isDefault = false;
    bool toIdx = false;
    QString owner = QStringLiteral("/in/movie.mkv");
};

// Writes all 22 values, positions 0 to 21, and leaves those without a meaning here empty instead
// of absent, so that values put behind the entry keep their positions. The path goes in as given;
// a name that holds a separator has to be quoted by the caller.
QString conversionEntry(const Entry &e)
{
    QStringList fields;
    for (int i = 0; i < 22; ++i)
        fields << QString();
    fields[0] = e.path;
    fields[1] = e.embedded ? "true" : "false";
    fields[2] = "UTF-8";
    fields[3] = e.forced ? "true" : "false";
    fields[4] = "false";
    fields[5] = e.owner;
    fields[6] = e.isDefault ? "true" : "false";
    fields[9] = "false";
    fields[21] = e.toIdx ? "true" : "false";
    return fields.join(conversionSep);
}

// Gives the entry expected once an outside tool has written a new file: the same values with only
// the path changed. The split knows no quotes, so this fits only paths without the separator.
QString withFirst(const QString &entryText, const QString &first)
{
    QStringList fields = entryText.split(conversionSep);
    fields[0] = first;
    return fields.join(conversionSep);
}

} // namespace

class SubtitleQueueConversionTest : public QObject
{
    Q_OBJECT
private slots:
    void resolution_data();
    void resolution();
    void decisions_data();
    void decisions();
    void onlyBurnedInGivesEmptyQueue();
    void replacementsPerPictureConversion();
    void separatorsInNamesStayInTheirField();
    void convertedCallRunsTheConverter();
    void muxedByRealMkvmerge();
};

void SubtitleQueueConversionTest::resolution_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("expected");
    for (double rate : {23.976, 24.0, 29.97, 30.0, 59.94, 60.0, 119.88, 120.0})
        QTest::addRow("%g", rate) << rate << "ntsc";
    // The neighbours of the ntsc rates belong here too: 23.0 lies just below 23.976 and 60.5 just
    // above 60. A rate of 0 also gives pal.
    for (double rate : {23.0, 25.0, 50.0, 60.5, 0.0})
        QTest::addRow("%g", rate) << rate << "pal";
}

void SubtitleQueueConversionTest::resolution()
{
    QFETCH(double, rate);
    QTEST(SubtitleQueueConverter::resolutionFor(rate), "expected");
}

// The expected texts rest on what decisions() passes: targets lie in /tmp/work, and the rate of 25
// makes the picture conversion say pal.
void SubtitleQueueConversionTest::decisions_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("generate");
    QTest::addColumn<QStringList>("subQueue");

    const QString srt = conversionEntry({"/in/movie.srt"});
    QTest::newRow("mkv keeps srt") << "mkv" << srt << QStringList() << QStringList{srt};
    // The program's own conversion is written as target, separator, whole entry. That makes 23
    // values and moves the source to position 1. The same text stands in both lists.
    const QString converted = "/tmp/work/movie.ttxt" + conversionSep + srt;
    QTest::newRow("mp4 srt by the program") << "mp4" << srt << QStringList{converted} << QStringList{converted};
    const QString ass = conversionEntry({"/in/movie.ass"});
    const QString convertedAss = "/tmp/work/movie.ttxt" + conversionSep + ass;
    QTest::newRow("mp4 ass by the program") << "mp4" << ass << QStringList{convertedAss} << QStringList{convertedAss};
    // Case decides the tool: .srt goes to the program's own converter, .SRT to MP4Box. The two
    // lists differ then: GENERATE holds target and command line, SUBQUEUE the entry with the
    // target as its path.
    const QString upper = conversionEntry({"/in/movie.SRT"});
    QTest::newRow("mp4 SRT by MP4Box")
        << "mp4" << upper
        << QStringList{"\"/tmp/work/movie.ttxt\" ### MP4Box -quiet -ttxt \"/in/movie.SRT\" -std"}
        << QStringList{withFirst(upper, "/tmp/work/movie.ttxt")};
    const QString vobsubText = conversionEntry({"/in/movie.sub"});
    QTest::newRow("mp4 .sub by MP4Box")
        << "mp4" << vobsubText
        << QStringList{"\"/tmp/work/movie.ttxt\" ### MP4Box -quiet -ttxt \"/in/movie.sub\" -std"}
        << QStringList{withFirst(vobsubText, "/tmp/work/movie.ttxt")};
    for (const char *name : {"/in/movie.ASS", "/in/movie.ssa", "/in/movie.idx", "/in/movie.sup"}) {
        const QString kept = conversionEntry({name});
        QTest::addRow("mp4 keeps %s", name) << "mp4" << kept << QStringList() << QStringList{kept};
    }
    const QString marked = conversionEntry({"/in/movie.eng.sup", false, false, false, true});
    // The tool is told to write the .sub, while the target and the queue name the .idx beside it.
    // Only the last ending is replaced, so movie.eng.sup becomes movie.eng.idx.
    const QString idxCall = "\"/tmp/work/movie.eng.idx\" ### bdsup2sub++ --resolution pal --output "
                            "\"/tmp/work/movie.eng.sub\" \"/in/movie.eng.sup\"**:::**/in/movie.eng.sup";
    QTest::newRow("marked sup in mkv") << "mkv" << marked << QStringList{idxCall}
                                       << QStringList{withFirst(marked, "/tmp/work/movie.eng.idx")};
    // The conversion mark outweighs the burned-in flag: this entry stays in the queue with its
    // embedded value still true, while the unmarked one in the next row is dropped.
    const QString markedBurned = conversionEntry({"/in/movie.eng.sup", true, false, false, true});
    QTest::newRow("marked burned-in sup kept") << "mkv" << markedBurned << QStringList{idxCall}
                                               << QStringList{withFirst(markedBurned, "/tmp/work/movie.eng.idx")};
    QTest::newRow("burned-in sup dropped") << "mkv" << conversionEntry({"/in/movie.sup", true}) << QStringList()
                                           << QStringList();
    const QString forced = conversionEntry({"/in/forced.srt", false, true});
    // Four parts go in and two come out: burned.ass is dropped, forced.srt becomes a conversion,
    // the empty part vanishes and b.idx is kept, in the order of the queue.
    QTest::newRow("first converted, second kept, empty entry dropped")
        << "mp4" << conversionEntry({"/in/burned.ass", true}) + " ### " + forced + " ###  ### " + conversionEntry({"/in/b.idx"})
        << QStringList{"/tmp/work/forced.ttxt" + conversionSep + forced}
        << QStringList{"/tmp/work/forced.ttxt" + conversionSep + forced, conversionEntry({"/in/b.idx"})};
}

void SubtitleQueueConversionTest::decisions()
{
    QFETCH(QString, container);
    QFETCH(QString, queue);
    QStringList replacements;
    const SubtitleConversions map =
        SubtitleQueueConverter::convertSubtitleQueue(container, queue, 25, "/tmp/work", replacements);
    QTEST(map.value("GENERATE"), "generate");
    QTEST(map.value("SUBQUEUE"), "subQueue");
    // value() gives an empty list for a missing key as well, so the comparison above can't tell an
    // empty queue from none.
    QVERIFY(map.contains("SUBQUEUE"));
    // MP4Box's table reads each of its calls whole, the source read (MP4Box
    // isn't run: Debian lacks it).
    for (const QString &generate : map.value("GENERATE")) {
        // A call for an outside tool is target, list separator, command. The program's own
        // conversions have no second part, so value(1) is empty there and the loop passes on.
        const QStringList parts = CommandText::splitOutsideQuotes(generate, CommandText::listSeparator());
        const CommandText::Command command = CommandText::parse(parts.value(1));
        if (command.program != QLatin1String("MP4Box"))
            continue;
        const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        // The arguments are -quiet, -ttxt, the source and -std, which puts the source at index 2.
        // The command names no target, hence nothing may be listed as written.
        QCOMPARE(reading.inputs, QStringList{command.arguments.value(2)});
        QVERIFY(reading.written.isEmpty());
    }
}

void SubtitleQueueConversionTest::onlyBurnedInGivesEmptyQueue()
{
    // The muxer must get an empty queue, not the old one with the burned-in
    // subtitle in it.
    QStringList replacements;
    const SubtitleConversions map = SubtitleQueueConverter::convertSubtitleQueue(
        "mp4", conversionEntry({"/in/a.srt", true}) + " ### " + conversionEntry({"/in/b.ass", true}), 25, "/tmp/work", replacements);
    QVERIFY(map.contains("SUBQUEUE"));
    QCOMPARE(map.value("SUBQUEUE"), QStringList());
    QCOMPARE(map.value("GENERATE"), QStringList());
}

void SubtitleQueueConversionTest::replacementsPerPictureConversion()
{
    // The list is added to, not replaced, so the text already in it must stay first. A marked .sup
    // adds a pair that points to the .sub, not the .idx; the unmarked b.sup adds none.
    QStringList replacements{"earlier"};
    SubtitleQueueConverter::convertSubtitleQueue(
        "mp4",
        conversionEntry({"/in/a.sup", false, false, false, true}) + " ### " + conversionEntry({"/in/b.sup"}) + " ### "
            + conversionEntry({"/in/my c.sup", false, false, false, true}),
        23.976, "/tmp/work", replacements);
    QCOMPARE(replacements,
             (QStringList{"earlier", "/in/a.sup ?=? /tmp/work/a.sub", "/in/my c.sup ?=? /tmp/work/my c.sub"}));
}

void SubtitleQueueConversionTest::separatorsInNamesStayInTheirField()
{
    // A name holding the queue's separators is quoted where it is carried, so
    // no position shifts and the call splits back to the very name.
    const QString name = "/in/odd :*: x ### y:*,*:z \"q\".srt";
    const QString quoted = CommandText::quote(name);
    QStringList fields = conversionEntry({"/in/placeholder.srt"}).split(conversionSep);
    fields[0] = quoted;
    // Two inputs are joined by " :*: " here, which is not the value separator, so this value needs
    // no quotes.
    fields[5] = "/in/a.mkv :*: /in/b.mkv";
    const QString queue = fields.join(conversionSep);
    QStringList replacements;
    const SubtitleConversions map =
        SubtitleQueueConverter::convertSubtitleQueue("mp4", queue, 25, "/tmp/work", replacements);
    QCOMPARE(map.value("GENERATE").size(), 1);
    const QString call = map.value("GENERATE").first();
    QCOMPARE(map.value("SUBQUEUE"), QStringList{call});
    const QStringList callFields = CommandText::splitOutsideQuotes(call, conversionSep);
    // The 22 values of the entry and the target in front make 23. Everything moves up by one: the
    // path from 0 to 1, the inputs from 5 to 6.
    QCOMPARE(callFields.size(), 23);
    QCOMPARE(unquotePath(callFields.at(1)), name);
    QCOMPARE(callFields.at(6), QStringLiteral("/in/a.mkv :*: /in/b.mkv"));
    QCOMPARE(unquotePath(callFields.at(0)), QStringLiteral("/tmp/work/odd :*: x ### y:*,*:z \"q\".ttxt"));
}

void SubtitleQueueConversionTest::convertedCallRunsTheConverter()
{
    QTemporaryDir dir;
    const QString srt = dir.filePath("talk.srt");
    QFile file(srt);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    file.close();
    QStringList replacements;
    const SubtitleConversions map =
        SubtitleQueueConverter::convertSubtitleQueue("mp4", conversionEntry({srt}), 25, dir.path(), replacements);
    // Job creation appends width, height, frame rate and the iTunes flag.
    const QString call = map.value("GENERATE").value(0) + conversionSep + "1280" + conversionSep + "720" + conversionSep + "25" + conversionSep + "true";
    // The 23 values of the conversion and the 4 appended ones make 27: width at 23, height at 24,
    // frame rate at 25 and the flag at 26. Target and source may be quoted, so both pass through
    // unquotePath below.
    const QStringList parts = CommandText::splitOutsideQuotes(call, conversionSep);
    QCOMPARE(parts.size(), 27);
    SrtToTTxt converter(nullptr, QString());
    // The spy has to be connected before convert() is called, because finished is expected by the
    // time that call returns; no event loop runs before the count is checked.
    QSignalSpy finished(&converter, &SrtToTTxt::finished);
    converter.convert(unquotePath(parts.at(0)), parts, unquotePath(parts.at(1)), parts.at(23).toDouble(),
                      parts.at(24).toDouble(), parts.at(26) == "true");
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), QString());
    QFile ttxt(dir.filePath("talk.ttxt"));
    QVERIFY(ttxt.open(QIODevice::ReadOnly));
    const QByteArray text = ttxt.readAll();
    // The frame handed in is 1280 by 720, yet the file must say 1024: the input's width is not
    // simply copied.
    QVERIFY(text.contains("width=\"1024\""));
    QVERIFY(text.contains("fontSize=\"36\""));
    QVERIFY(text.contains(">Hi</TextSample>"));
}

void SubtitleQueueConversionTest::muxedByRealMkvmerge()
{
    const QString mkvmerge = QStandardPaths::findExecutable("mkvmerge");
    REQUIRE_TOOLS("mkvmerge");
    // One second of a generated picture with no subtitles, so the tracks found at the end can only
    // come from the queue.
    const QString video = TestMedia::makeClip(
        "subvideo.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "libx264",
                         "-preset", "ultrafast"});
    QVERIFY(!video.isEmpty());
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its content is on disk before mkvmerge reads
    // it.
    auto write = [&dir](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    };
    const QString burned = write("burned.srt", "1\n00:00:00,000 --> 00:00:00,500\nBurned\n");
    // No value of the entry names a language. The ger in the file name is the only hint, and the
    // muxed track has to carry it.
    const QString forced = write("forced_lang_ger.srt", "1\n00:00:00,000 --> 00:00:00,500\nForced\n");
    const QString styled = write("styled.ass", "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                                               "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                                               "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, "
                                               "ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                                               "Alignment, MarginL, MarginR, MarginV, Encoding\n"
                                               "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,"
                                               "&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n[Events]\n"
                                               "Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
                                               "MarginV, Effect, Text\n"
                                               "Dialogue: 0,0:00:00.00,0:00:00.50,Default,,0,0,0,,Styled\n");
    const QString queue = conversionEntry({burned, true}) + " ### " + conversionEntry({forced, false, true}) + " ### "
                          + conversionEntry({styled, false, false, true});
    QStringList replacements;
    const SubtitleConversions map =
        SubtitleQueueConverter::convertSubtitleQueue("mkv", queue, 25, dir.path(), replacements);
    QCOMPARE(map.value("GENERATE"), QStringList());
    QCOMPARE(map.value("SUBQUEUE").size(), 2);

    const QString output = dir.filePath("muxed.mkv");
    QString call = quotePath(mkvmerge) + " -o " + quotePath(output) + " " + quotePath(video);
    QStringList cleanup;
    MiscModelJobElement misc;
    // The entries are joined again with the list separator, since this function takes a whole
    // queue as text. The call already holds program, output and video and gets the subtitle part
    // added.
    QVERIFY(generateMkvSubtitlePart(false, false, map.value("SUBQUEUE").join(" ### "), cleanup, true, {}, call,
                                    misc));
    const CommandRun::Result muxed = CommandRun::run(call, dir.path());
    QVERIFY2(muxed.succeeded(), qPrintable(muxed.standardOutput + muxed.standardError));

    const CommandRun::Result identified = CommandRun::run(quotePath(mkvmerge) + " -J " + quotePath(output));
    QVERIFY(identified.succeeded());
    QStringList subtitles;
    for (const QJsonValue &track : QJsonDocument::fromJson(identified.standardOutput.toUtf8())["tracks"].toArray()) {
        if (track["type"].toString() != "subtitles")
            continue;
        const QJsonObject properties = track["properties"].toObject();
        subtitles << track["codec"].toString() + " forced=" + (properties["forced_track"].toBool() ? "1" : "0")
                         + " default=" + (properties["default_track"].toBool() ? "1" : "0") + " "
                         + properties["language"].toString();
    }
    // The forced and default flags come from positions 3 and 6 of each entry. The name styled.ass
    // gives no language, so its track reads und, and burned.srt must not show up at all.
    QCOMPARE(subtitles, (QStringList{"SubRip/SRT forced=1 default=0 ger", "SubStationAlpha forced=0 default=1 und"}));
}

QTEST_GUILESS_MAIN(SubtitleQueueConversionTest)
#include "tst_subtitlequeueconversion.moc"
