/*
 * Checks the conversion of SRT and ASS subtitles to TTXT, the XML timed text format of GPAC, by
 * comparing generated documents with expected text. Most tests call ttxtText() on strings in
 * memory and either compare the whole document or pass it through sampleLines() and compare the
 * list with one built by the sample helpers. A few run convert() on files in a temporary directory
 * and watch the finished signal, whose first argument carries the error text. The tests share
 * constant text only, so each one builds its own converter and can run alone.
 */
#include "subtitles/AssToTtxt.h"
#include "subtitles/SrtToTTxt.h"
#include "subtitles/TimedText.h"

#include "core/helpers/TextFiles.h"
#include "support/MessageRecorder.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sample lines of a document, in file order.
QStringList sampleLines(const QString &document)
{
    // A sample whose text has line breaks spans several lines of the document, so pending collects
    // them until the closing tag and the sample comes back as one entry. "A\nB" in a cue thus
    // gives one entry with a line break inside. A sample that is never closed is left out, which
    // makes the comparison in the caller fail.
    QStringList samples;
    QString pending;
    for (const QString &line : document.split(QLatin1Char('\n'))) {
        if (!pending.isEmpty()) {
            pending += QLatin1Char('\n') + line;
            if (line.endsWith(QLatin1String("</TextSample>"))) {
                samples << pending;
                pending.clear();
            }
            continue;
        }
        // The blank after the tag name matters: without it the TextSampleDescription lines of the
        // header would match too.
        if (!line.startsWith(QLatin1String("<TextSample ")))
            continue;
        if (line.endsWith(QLatin1String("/>")) || line.endsWith(QLatin1String("</TextSample>")))
            samples << line;
        else
            pending = line;
    }
    return samples;
}

// The text goes in as it stands, so callers pass it already escaped, with &lt; for an opening
// angle bracket.
QString srtSample(const QString &time, const QString &text)
{
    return QStringLiteral("<TextSample sampleTime=\"%1\" xml:space=\"preserve\">%2</TextSample>").arg(time, text);
}
// The SRT converter ends a cue with a sample that has a time but neither text nor an xml:space
// attribute. assClearing() builds the ASS form, which does have that attribute, so the two can't
// be swapped.
QString clearing(const QString &time)
{
    return QStringLiteral("<TextSample sampleTime=\"%1\"/>").arg(time);
}
// The empty sample at time zero that opens an SRT document, unless a cue of some length starts at
// zero itself.
const QString leadingSrt = QStringLiteral("<TextSample sampleTime=\"00:00:00.000\" xml:space=\"preserve\"/>");

// ASS text sits in an attribute, not between tags, so callers must also escape double quotes as
// &quot; and write a line break as &#xa;. The index is the position of the style description in
// the header, counted from 1.
QString assSample(const QString &time, const QString &text, int index)
{
    // The first arg() call fills %1 and %2 together, then the index goes to the lowest marker
    // still left, %3. The text must therefore hold no marker of its own such as %1, or the index
    // would land there.
    return QStringLiteral("<TextSample sampleDescriptionIndex=\"%3\" sampleTime=\"%1\" text=\"%2\" "
                          "xml:space=\"preserve\"/>")
        .arg(time, text)
        .arg(index);
}
QString assClearing(const QString &time)
{
    return QStringLiteral("<TextSample sampleTime=\"%1\" xml:space=\"preserve\"/>").arg(time);
}

// Ends right after the Format line of the events section, so the output of dialogue() can be
// appended directly. PlayResY 288 is the height the font sizes relate to: at a video height of 576
// they double. Changing a style or this height changes the numbers expected in assWholeDocument()
// and assGeometry().
const QString assHead = QStringLiteral(
    "[Script Info]\nScriptType: v4.00+\nPlayResY: 288\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n"
    "Style: Sign,Verdana,16,&H000080FF,&H000000FF,&H00000000,&H00000000,1,1,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n"
    "\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");

// Builds one event line with its fields in the order of the Format line in assHead. The text is
// the last field, so commas inside it still belong to the text.
QString dialogue(const QString &start, const QString &end, const QString &text, const QString &style = "Default",
                 int layer = 0)
{
    // The layer is filled in first and is a number, so it can't bring in a new marker. The other
    // four then go in with one call, which keeps a percent sign in the text from being taken for a
    // marker.
    return QStringLiteral("Dialogue: %1,%2,%3,%4,,0,0,0,,%5\n").arg(layer).arg(start, end, style, text);
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order of declaration. A
// slot whose name ends in _data isn't a test: it runs before the slot of the same name without the
// ending and supplies its rows. A new test has to be declared here to run at all.
class TtxtConvertersTest : public QObject
{
    Q_OBJECT
private slots:
    void normalizedTimes_data();
    void normalizedTimes();
    void colours();
    void srtWholeDocument();
    void srtSamples_data();
    void srtSamples();
    void srtFontSize_data();
    void srtFontSize();
    void srtConvertWritesFileOnce();
    void srtFailuresEndWithMessage_data();
    void srtFailuresEndWithMessage();
    void assWholeDocument();
    void assSamples_data();
    void assSamples();
    void assGeometry();
    void assStyles_data();
    void assStyles();
    void assOverrideBlocks_data();
    void assOverrideBlocks();
    void assOverlongLineIsLeftOut();
    void assFailuresEndWithMessage_data();
    void assFailuresEndWithMessage();
};

// The hour is padded to two digits and the fraction to at least three, so "1:02:03" becomes
// "01:02:03.000".
void TtxtConvertersTest::normalizedTimes_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short hour and fraction") << "0:00:00.00" << "00:00:00.000";
    QTest::newRow("complete") << "12:34:56.789" << "12:34:56.789";
    QTest::newRow("no fraction") << "1:02:03" << "01:02:03.000";
    QTest::newRow("one digit") << "00:00:03.5" << "00:00:03.500";
    QTest::newRow("trailing point") << "00:00:03." << "00:00:03.000";
    // The fraction is only ever filled up, not cut, so four digits stay four.
    QTest::newRow("long fraction") << "00:00:01.2345" << "00:00:01.2345";
    // Only a point starts a fraction. With a comma the time counts as having none and gets ".000"
    // added, so SRT times need their comma replaced before the call.
    QTest::newRow("comma untouched") << "00:00:01,5" << "00:00:01,5.000";
}

void TtxtConvertersTest::normalizedTimes()
{
    QFETCH(QString, time);
    // Changes its argument in place, which is why the variable itself is compared afterwards.
    normalizeTtxtTime(time);
    QTEST(time, "expected");
}

void TtxtConvertersTest::colours()
{
    // Only trims and splits into pairs of digits; the order of the channels stays.
    QCOMPARE(formatTtxtColor("00FFFFFF"), QStringLiteral("00 FF FF FF"));
    QCOMPARE(formatTtxtColor("  FF8000FF "), QStringLiteral("FF 80 00 FF"));
    // ASS stores alpha, blue, green, red, with alpha 00 meaning opaque. TTXT wants red, green,
    // blue, alpha, with FF meaning opaque. So 000000FF, an opaque red, turns into FF0000FF: the
    // channels are reversed and the alpha is inverted.
    QCOMPARE(AssToTtxt::assColorToTtxt("00FFFFFF"), QStringLiteral("FFFFFFFF"));
    QCOMPARE(AssToTtxt::assColorToTtxt("000000FF"), QStringLiteral("FF0000FF"));
}

void TtxtConvertersTest::srtWholeDocument()
{
    // The last cue has neither a blank line nor a line end after it and must still get its text
    // and its clearing sample. The ampersand and the tag check that markup in a cue is escaped and
    // not interpreted.
    const QString srt = "1\n00:00:01,000 --> 00:00:02,500\nHello & <i>you</i>\n\n2\n00:00:03,000 --> 00:00:04,000\nA\nB";
    // The text area is the lowest fifth of the picture and 80 % of its width: 1080 / 5 = 216 high,
    // placed at 1080 - 216 = 864, and 1920 * 0.8 = 1536 wide.
    const QString expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!--GPAC 3GPP Text Stream-->\n"
        "<TextStream version=\"1.1\">\n"
        "<TextStreamHeader height=\"216\" layer=\"0\" translation_x=\"0\" translation_y=\"864\" width=\"1536\">\n"
        "<TextSampleDescription backColor=\"00 00 00 00\" continuousKaraoke=\"no\" fillTextRegion=\"no\" "
        "horizontalJustification=\"center\" scroll=\"None\" verticalJustification=\"bottom\" verticalText=\"no\">\n"
        "<FontTable>\n"
        "<FontTableEntry fontID=\"1\" fontName=\"Serif\"/>\n"
        "</FontTable>\n"
        "<TextBox bottom=\"0\" left=\"0\" right=\"0\" top=\"0\"/>\n"
        "<Style color=\"ff ff ff ff\" fontSize=\"36\" styles=\"Normal\"/>\n"
        "</TextSampleDescription>\n"
        "</TextStreamHeader>\n"
        "<TextSample sampleTime=\"00:00:00.000\" xml:space=\"preserve\"/>\n"
        "<TextSample sampleTime=\"00:00:01.000\" xml:space=\"preserve\">Hello &amp; &lt;i>you&lt;/i></TextSample>\n"
        "<TextSample sampleTime=\"00:00:02.500\"/>\n"
        "<TextSample sampleTime=\"00:00:03.000\" xml:space=\"preserve\">A\nB</TextSample>\n"
        "<TextSample sampleTime=\"00:00:04.000\"/>\n"
        "</TextStream>\n";
    const QString document = SrtToTTxt::ttxtText(srt, 1920, 1080, true);
    QCOMPARE(document, expected);
    // Reading the document back shows that it is well-formed and that the escaped text returns
    // unchanged. Index 1 is the first cue, as index 0 is the empty sample at zero.
    QDomDocument parsed;
    QVERIFY(parsed.setContent(document));
    QCOMPARE(parsed.documentElement().elementsByTagName("TextSample").at(1).toElement().text(),
             QStringLiteral("Hello & <i>you</i>"));
}

void TtxtConvertersTest::srtSamples_data()
{
    QTest::addColumn<QString>("srt");
    QTest::addColumn<QStringList>("samples");
    QTest::newRow("first cue at zero replaces the leading sample")
        << "1\n00:00:00,000 --> 00:00:01,000\nFirst"
        << QStringList{srtSample("00:00:00.000", "First"), clearing("00:00:01.000")};
    // The second cue starts when the first ends, so its sample replaces the first text and no
    // clearing sample stands between them.
    QTest::newRow("abutting cues")
        << "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:02,000 --> 00:00:03,000\nB"
        << QStringList{leadingSrt, srtSample("00:00:01.000", "A"), srtSample("00:00:02.000", "B"),
                       clearing("00:00:03.000")};
    // A block without a valid time line yields no sample, which leaves only the leading one.
    QTest::newRow("one-digit hour is no time line")
        << "1\n0:00:01,000 --> 0:00:02,000\nA" << QStringList{leadingSrt};
    QTest::newRow("arrow without blanks") << "1\n00:00:01,000-->00:00:02,000\nA" << QStringList{leadingSrt};
    // Whatever follows the end time on its line is carried into the sample time of the clearing
    // sample; only the comma becomes a point.
    QTest::newRow("suffix kept in the clearing time")
        << "1\n00:00:01,000 --> 00:00:02,000 X1:10\nA"
        << QStringList{leadingSrt, srtSample("00:00:01.000", "A"), clearing("00:00:02.000 X1:10")};
    // Only a blank line ends a cue. Without one, the number and the time line of the next cue
    // become text of the first, and that time keeps its comma.
    QTest::newRow("no blank line between cues")
        << "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB"
        << QStringList{leadingSrt, srtSample("00:00:01.000", "A\n2\n00:00:03,000 --> 00:00:04,000\nB"),
                       clearing("00:00:02.000")};
    QTest::newRow("text lines trimmed, CR LF") << "1\r\n00:00:01,000 --> 00:00:02,000\r\n   indented \r\n"
                                                << QStringList{leadingSrt, srtSample("00:00:01.000", "indented"),
                                                               clearing("00:00:02.000")};
    // A carriage return alone isn't a line break here, so the time line never stands on a line of
    // its own.
    QTest::newRow("only carriage returns: one line")
        << "1\r00:00:01,000 --> 00:00:02,000\rA" << QStringList{leadingSrt};
    // A cue of no length must not keep the previous text on screen nor
    // attach its text to another sample.
    QTest::newRow("zero-length cue dropped whole")
        << "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:02,000 --> 00:00:02,000\nGhost\n\n"
           "3\n00:00:03,000 --> 00:00:04,000\nC"
        << QStringList{leadingSrt, srtSample("00:00:01.000", "A"), clearing("00:00:02.000"),
                       srtSample("00:00:03.000", "C"), clearing("00:00:04.000")};
    // The dropped cue must not replace the leading sample either, although it starts at zero.
    QTest::newRow("zero-length first cue at zero")
        << "1\n00:00:00,000 --> 00:00:00,000\nGhost\n\n2\n00:00:01,000 --> 00:00:02,000\nB"
        << QStringList{leadingSrt, srtSample("00:00:01.000", "B"), clearing("00:00:02.000")};
    // The three code points are what the UTF-8 bytes of a dash become when read as Windows-1252.
    // None of them may be left in the sample text.
    QTest::newRow("utf-8 text and mojibake dash")
        << QString::fromUtf8("1\n00:00:01,000 --> 00:00:02,000\nGrüße ") + QChar(0xE2) + QChar(0x20AC)
               + QChar(0x201D) + "x"
        << QStringList{leadingSrt, srtSample("00:00:01.000", QString::fromUtf8("Grüße  x")),
                       clearing("00:00:02.000")};
    // The sample keeps its opening and closing tag with nothing between them, unlike the leading
    // sample, which closes itself.
    QTest::newRow("empty cue text still gets its samples")
        << "1\n00:00:01,000 --> 00:00:02,000\n\n"
        << QStringList{leadingSrt, srtSample("00:00:01.000", ""), clearing("00:00:02.000")};
}

void TtxtConvertersTest::srtSamples()
{
    QFETCH(QString, srt);
    QString text = srt;
    // ttxtText() is given text with plain line feeds, so the row with CR LF is converted first. A
    // lone carriage return stays as it is, which the row for it relies on.
    text.replace("\r\n", "\n");
    QTEST(sampleLines(SrtToTTxt::ttxtText(text, 720, 576, false)), "samples");
}

void TtxtConvertersTest::srtFontSize_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("largeFont");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("fontSize");
    // The large font needs both the flag and enough height: at 720 it doubles the size from 18 to
    // 36, at 576 the flag has no effect. The area doesn't depend on the flag. For 576 a fifth is
    // 115.2, rounded to 115, and the offset 460.8 is rounded to 461.
    QTest::newRow("720 large") << 720.0 << true << "height=\"144\" layer=\"0\" translation_x=\"0\" translation_y=\"576\" width=\"1024\"" << "36";
    QTest::newRow("720 normal") << 720.0 << false << "height=\"144\" layer=\"0\" translation_x=\"0\" translation_y=\"576\" width=\"1024\"" << "18";
    QTest::newRow("576 large stays 18") << 576.0 << true << "height=\"115\" layer=\"0\" translation_x=\"0\" translation_y=\"461\" width=\"1024\"" << "18";
}

void TtxtConvertersTest::srtFontSize()
{
    QFETCH(double, height);
    QFETCH(bool, largeFont);
    QFETCH(QString, header);
    QFETCH(QString, fontSize);
    // An input without cues still yields the complete header, so no subtitle text is needed here.
    const QString document = SrtToTTxt::ttxtText(QString(), 1280, height, largeFont);
    QVERIFY(document.contains("<TextStreamHeader " + header + ">"));
    QVERIFY(document.contains("fontSize=\"" + fontSize + "\""));
}

void TtxtConvertersTest::srtConvertWritesFileOnce()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("in.srt");
    const QString output = dir.filePath("out.ttxt");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The literal is split after the third byte because a hex escape takes in every hex digit that
    // follows; the 1 would otherwise become part of it.
    file.write(QString::fromUtf8("\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nÄ\r\n").toUtf8());
    // Closing writes the buffered bytes to disk before the converter opens the file.
    file.close();
    QFile old(output);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An output file that already exists must be replaced as a whole, so the result has to start
    // with the XML declaration.
    old.write("old");
    old.close();
    SrtToTTxt converter(nullptr, "ffffffff");
    QSignalSpy finished(&converter, &SrtToTTxt::finished);
    converter.convert(output, {output, input, "false", "auto"}, input, 720, 576, false);
    // There is no waiting and no event loop here, so finished has to be emitted before convert()
    // returns, and exactly once. An empty message stands for success.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.startsWith("<?xml"));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.contains(QString::fromUtf8(">Ä</TextSample>").toUtf8()));
}

void TtxtConvertersTest::srtFailuresEndWithMessage_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    // A file with only blanks and line ends counts as empty, and the message is the same as for a
    // missing file.
    QTest::newRow("blank input") << "  \n" << "is empty or couldn't be opened";
    QTest::newRow("missing input") << QString() << "is empty or couldn't be opened";
}

void TtxtConvertersTest::srtFailuresEndWithMessage()
{
    QFETCH(QString, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString input = dir.filePath("in.srt");
    // A null string means that no file is created at all. The file object ends with this block,
    // which closes the file before the conversion.
    if (!content.isNull()) {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    SrtToTTxt converter(nullptr, QString());
    QSignalSpy finished(&converter, &SrtToTTxt::finished);
    converter.convert(dir.filePath("out.ttxt"), {}, input, 720, 576, false);
    QCOMPARE(finished.count(), 1);
    QVERIFY2(finished.at(0).at(0).toString().contains(error), qPrintable(finished.at(0).at(0).toString()));
    // A failed conversion must leave no output file behind.
    QVERIFY(!QFile::exists(dir.filePath("out.ttxt")));
}

void TtxtConvertersTest::assWholeDocument()
{
    // The second line uses the Sign style with an override that moves it to the top, so its
    // description is named after the style and the alignment together: Sign_center_top.
    const QString content = assHead + dialogue("0:00:01.00", "0:00:02.00", "Hello,world")
                            + dialogue("0:00:03.00", "0:00:04.00", "{\\an8}Top", "Sign");
    QString error;
    // The replacement colour is given, yet the white style stays white in the expected text,
    // because the reduced box is switched off in the call below.
    AssToTtxt converter(nullptr, "FFFF00FF");
    // Font sizes are scaled by video height over PlayResY and come out one larger: 20 * 576 / 288
    // = 40 gives 41, and 16 gives 33. The comma in "Hello,world" is followed by a blank in the
    // output. Unlike in SRT, the last line gets no clearing sample at its end.
    const QString expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!--GPAC 3GPP Text Stream-->\n"
        "<TextStream version=\"1.1\">\n"
        "<TextStreamHeader height=\"576\" layer=\"0\" translation_x=\"0\" translation_y=\"0\" width=\"720\">\n"
        "<TextSampleDescription backColor=\"00 00 00 00\" continuousKaraoke=\"no\" fillTextRegion=\"no\" "
        "horizontalJustification=\"center\" name=\"Default_center_bottom\" scroll=\"None\" "
        "verticalJustification=\"bottom\" verticalText=\"no\" wrap=\"Automatic\">\n"
        "<TextBox bottom=\"576\" left=\"0\" right=\"720\" top=\"0\"/>\n"
        "<FontTable>\n"
        "<FontTableEntry fontID=\"1\" fontName=\"Arial\"/>\n"
        "</FontTable>\n"
        "<Style color=\"FF FF FF FF\" fontID=\"1\" fontSize=\"41\" styles=\"Normal\"/>\n"
        "</TextSampleDescription>\n"
        "<TextSampleDescription backColor=\"00 00 00 00\" continuousKaraoke=\"no\" fillTextRegion=\"no\" "
        "horizontalJustification=\"center\" name=\"Sign_center_top\" scroll=\"None\" "
        "verticalJustification=\"top\" verticalText=\"no\" wrap=\"Automatic\">\n"
        "<TextBox bottom=\"576\" left=\"0\" right=\"720\" top=\"0\"/>\n"
        "<FontTable>\n"
        "<FontTableEntry fontID=\"2\" fontName=\"Verdana\"/>\n"
        "</FontTable>\n"
        "<Style color=\"FF 80 00 FF\" fontID=\"2\" fontSize=\"33\" styles=\" Bold Italic\"/>\n"
        "</TextSampleDescription>\n"
        "</TextStreamHeader>\n"
        "<TextSample sampleTime=\"00:00:00.000\" xml:space=\"preserve\"/>\n"
        "<TextSample sampleDescriptionIndex=\"1\" sampleTime=\"00:00:01.000\" text=\"Hello, world\" "
        "xml:space=\"preserve\"/>\n"
        "<TextSample sampleTime=\"00:00:02.000\" xml:space=\"preserve\"/>\n"
        "<TextSample sampleDescriptionIndex=\"2\" sampleTime=\"00:00:03.000\" text=\"Top\" xml:space=\"preserve\"/>\n"
        "</TextStream>\n";
    QCOMPARE(converter.ttxtText(content, 720, 576, false, &error), expected);
    QCOMPARE(error, QString());
}

void TtxtConvertersTest::assSamples_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("samples");
    const QString lead = assClearing("00:00:00.000");
    // Lines with the same start share one sample, with the later line of the file on top.
    QTest::newRow("same start merged")
        << dialogue("0:00:01.00", "0:00:03.00", "One") + dialogue("0:00:01.00", "0:00:02.00", "Two")
        << QStringList{lead, assSample("00:00:01.000", "Two&#xa;One", 1)};
    QTest::newRow("zero-length line dropped")
        << dialogue("0:00:05.00", "0:00:05.00", "Nothing") << QStringList{lead};
    // A line whose text is empty once its blocks are removed still takes effect: it becomes a
    // clearing sample at its own start.
    QTest::newRow("only override blocks clears")
        << dialogue("0:00:01.00", "0:00:02.00", "{\\an8}") << QStringList{lead, assClearing("00:00:01.000")};
    QTest::newRow("gap gets clearing, abutting not")
        << dialogue("0:00:01.00", "0:00:02.00", "A") + dialogue("0:00:02.00", "0:00:03.00", "B")
               + dialogue("0:00:04.50", "0:00:05.00", "C")
        << QStringList{lead, assSample("00:00:01.000", "A", 1), assSample("00:00:02.000", "B", 1),
                       assClearing("00:00:03.000"), assSample("00:00:04.500", "C", 1)};
    // The clearing sample after A already uses 5.000, so the line that starts then is moved to
    // 5.009. It also comes after B in the document, so samples aren't sorted by time here.
    QTest::newRow("repeated time moved on")
        << dialogue("0:00:01.00", "0:00:05.00", "A") + dialogue("0:00:06.00", "0:00:07.00", "B")
               + dialogue("0:00:05.00", "0:00:06.00", "Upper", "Default", 1)
        << QStringList{lead, assSample("00:00:01.000", "A", 1), assClearing("00:00:05.000"),
                       assSample("00:00:06.000", "B", 1), assSample("00:00:05.009", "Upper", 1)};
    QTest::newRow("brace before block kept")
        << dialogue("0:00:01.00", "0:00:02.00", "a}b{\\i1}c") << QStringList{lead, assSample("00:00:01.000", "a}bc", 1)};
    QTest::newRow("escapes in text")
        << dialogue("0:00:01.00", "0:00:02.00", "\"x\" & <y>") << QStringList{lead, assSample("00:00:01.000", "&quot;x&quot; &amp; &lt;y>", 1)};
    // A style name that isn't in the table is no error; the line falls back to index 1.
    QTest::newRow("unknown style uses the first description")
        << dialogue("0:00:01.00", "0:00:02.00", "Hi", "Nobody") << QStringList{lead, assSample("00:00:01.000", "Hi", 1)};
    QTest::newRow("utf-8 text") << dialogue("0:00:01.00", "0:00:02.00", QString::fromUtf8("Привет"))
                                << QStringList{lead, assSample("00:00:01.000", QString::fromUtf8("Привет"), 1)};
}

void TtxtConvertersTest::assSamples()
{
    QFETCH(QString, events);
    QString error;
    AssToTtxt converter(nullptr, QString());
    const QString document = converter.ttxtText(assHead + events, 720, 576, false, &error);
    QCOMPARE(error, QString());
    QTEST(sampleLines(document), "samples");
    // Comparing lines of text doesn't prove valid XML, so each document is also parsed.
    QDomDocument parsed;
    QVERIFY(parsed.setContent(document));
}

void TtxtConvertersTest::assGeometry()
{
    QString error;
    AssToTtxt converter(nullptr, "FFFF00FF");
    const QString document =
        converter.ttxtText(assHead + dialogue("0:00:01.00", "0:00:02.00", "x"), 1920, 1080, true, &error);
    // With the reduced box the area is 90 % of the width, 1920 * 0.9 = 1728, with 5 % or 96 on the
    // left. Its height and offset are the same as for SRT.
    QVERIFY(document.contains(
        "<TextStreamHeader height=\"216\" layer=\"0\" translation_x=\"96\" translation_y=\"864\" width=\"1728\">"));
    // Pure white text in the reduced box takes the replacement colour.
    QVERIFY(document.contains("<Style color=\"FF FF 00 FF\" fontID=\"1\" fontSize=\"76\" styles=\"Normal\"/>"));
}

// The rows below have no Format line, so the order of the fields is fixed: the name comes first
// and the font second.
QString styleLine(const QString &name, const QString &font)
{
    return QStringLiteral("Style: %1,%2,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,"
                          "10,10,10,1\n")
        .arg(name, font);
}

// Each "Style:" line is read on its own, in time linear in the file: 20,000
// styles once took minutes, as every one copied the rest of the file.
void TtxtConvertersTest::assStyles_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("font");

    QString many = QStringLiteral("[V4+ Styles]\n");
    for (int i = 1; i <= 20000; ++i)
        many += styleLine(QStringLiteral("S%1").arg(i), QStringLiteral("Font%1").arg(i));
    QTest::newRow("20,000 styles") << many << 20000 << "S20000" << "Font20000";
    QTest::newRow("no blank after the colon")
        << "[V4+ Styles]\n" + styleLine("A", "Arial").replace("Style: ", "Style:") << 1 << "A" << "Arial";
    // Trimming removes the line end, so the extra markers land on the same line as the style. Only
    // the marker at the start of the line may count.
    QTest::newRow("many markers on one line are one style")
        << "[V4+ Styles]\n" + styleLine("B", "Serif").trimmed() + QString(" Style:").repeated(20000) + "\n" << 1
        << "B" << "Serif";
    QTest::newRow("style at the very end without a line end")
        << "[V4+ Styles]\n" + styleLine("C", "Sans").trimmed() << 1 << "C" << "Sans";
    // A style line outside the styles section is ignored, and the table still isn't empty: it
    // holds one fallback style.
    QTest::newRow("no styles section gives the default") << QString("Style: X,Y\n") << 1 << "Default" << "Sans";
}

void TtxtConvertersTest::assStyles()
{
    QFETCH(QString, content);
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QString, font);
    const AssToTtxt::StyleTable styles = AssToTtxt::detectAssStyles(content);
    QCOMPARE(styles.size(), count);
    // The list of names is cut to 200 characters, as the message would otherwise hold 20,000 of
    // them.
    QVERIFY2(styles.contains(name), qPrintable(styles.keys().join(',').left(200)));
    // The value of an entry is its list of fields, where index 1 is the font name.
    QCOMPARE(styles.value(name).value(1), font);
}

void TtxtConvertersTest::assOverrideBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blocks removed") << "{\\i1}a{\\b1}b{\\an8}" << "ab";
    // A block needs both braces. An opening brace without a closing one is ordinary text and
    // stays, as does a closing brace with no opening one before it.
    QTest::newRow("unclosed block stays with the rest") << "a{b}c{d" << "ac{d";
    QTest::newRow("closing brace first") << "a}b{c}d" << "a}bd";
    QTest::newRow("no block") << "plain, text" << "plain, text";
    // One pass: 100,000 blocks on one line cost no more than their length.
    QTest::newRow("100,000 blocks") << QString("{\\i1}x").repeated(100000) << QString("x").repeated(100000);
}

void TtxtConvertersTest::assOverrideBlocks()
{
    QFETCH(QString, text);
    QTEST(AssToTtxt::removeOverrideBlocks(text), "expected");
}

// A line beyond the sane size is left out with a message; the rest converts.
void TtxtConvertersTest::assOverlongLineIsLeftOut()
{
    MessageRecorder recorder;
    // The text alone has the maximum length, so the fields in front of it push the whole line over
    // the limit.
    const QString overlong = dialogue("0:00:03.00", "0:00:04.00", QString(AssToTtxt::maxLineLength, QLatin1Char('x')));
    const QString content = assHead + dialogue("0:00:01.00", "0:00:02.00", "Kept") + overlong
                            + dialogue("0:00:05.00", "0:00:06.00", "Also kept");
    QString error;
    AssToTtxt converter(nullptr, QString());
    const QString document = converter.ttxtText(content, 720, 576, false, &error);
    // Leaving out a line is reported as information and not as an error, so the error text stays
    // empty.
    QCOMPARE(error, QString());
    // The first line is cleared at 2.000 and nothing appears at 3.000 or 4.000: the line left out
    // has no effect on the timing of the others.
    QCOMPARE(sampleLines(document),
             (QStringList{assClearing("00:00:00.000"), assSample("00:00:01.000", "Kept", 1),
                          assClearing("00:00:02.000"), assSample("00:00:05.000", "Also kept", 1)}));
    QVERIFY2(recorder.contains(INFO, QStringLiteral("Ignored 1 line(s) longer than %1 characters.")
                                         .arg(AssToTtxt::maxLineLength)),
             qPrintable(recorder.texts(INFO).join('\n')));
}

void TtxtConvertersTest::assFailuresEndWithMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    // The content is a valid head, so only the file name can cause this error.
    QTest::newRow("wrong extension") << "in.srt" << assHead << "Input needs to be .ass or .ssa!";
    QTest::newRow("missing input") << "in.ass" << QString() << "There exists no file named";
    // The empty literal gives a string that is empty but not null, so the file is created with no
    // content. The row above passes a null string and gets no file, which leads to a different
    // message.
    QTest::newRow("empty input") << "in.ass" << "" << "Found no input in";
    QTest::newRow("no script type") << "in.ass" << "[Events]\n" + dialogue("0:00:01.00", "0:00:02.00", "x")
                                    << "Couldn't find ScriptType version,...";
    // The upper-case extension has to be accepted, or the message about the extension would come
    // instead of the one about the script type.
    QTest::newRow("script type 3") << "in.SSA" << QString(assHead).replace("v4.00+", "v3.5")
                                   << "Unsupported .ass ScriptType: 3.5";
}

void TtxtConvertersTest::assFailuresEndWithMessage()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString input = dir.filePath(name);
    if (!content.isNull()) {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    AssToTtxt converter(nullptr, QString());
    QSignalSpy finished(&converter, &AssToTtxt::finished);
    converter.convert(input, dir.filePath("out.ttxt"), 720, 576, false);
    QCOMPARE(finished.count(), 1);
    QVERIFY2(finished.at(0).at(0).toString().contains(error), qPrintable(finished.at(0).at(0).toString()));
    QVERIFY(!QFile::exists(dir.filePath("out.ttxt")));
}

// Creates an application object without a GUI, so the tests run without a display. The class with
// Q_OBJECT is defined in a source file, so the output of moc has to be included after it.
QTEST_GUILESS_MAIN(TtxtConvertersTest)
#include "tst_ttxtconverters.moc"
