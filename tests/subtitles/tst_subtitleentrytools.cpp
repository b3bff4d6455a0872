/*
 * Tests the dialog that edits one subtitle queue entry and the tool that rewrites the style line
 * of ASS and SSA files. Both work on a model filled afresh for every test row, reached through a
 * mediator. The dialog tests load an entry, press submit and compare the emitted entry field by
 * field; the adjuster tests write a file, run the adjustment and read the path that its finished
 * signal carries. The temporary folder is shared by all rows and serves as the model's temp path,
 * so a row that leaves a file there would disturb the later ones that expect it empty.
 */
#include "subtitles/AssAdjuster.h"
#include "subtitles/ModifySubtitleEntry.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TextFiles.h"
#include "core/tables/ResourceTables.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Spelled out rather than taken from the program, so the tests pin the stored form of an entry.
const QString sep = QStringLiteral(":*,*:");

QStringList positions(const QString &entry)
{
    // A plain split that keeps empty parts and undoes no escaping. It suits the values used here,
    // none of which holds a separator.
    return entry.split(sep);
}

QString entry(QStringList fields)
{
    // Short lists are filled with empty fields up to 22, so tests can leave out the tail; a list
    // of 22 or more stays as it is.
    while (fields.size() < 22)
        fields << QString();
    return fields.join(sep);
}

// Format and style lines must have the same number of fields, 23 here and 18 for the SSA pair
// below. The margins 11, 12 and 13 differ on purpose for the checks: a value written to the wrong
// column would show.
const QString assFormat = QStringLiteral(
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding");
const QString assStyle = QStringLiteral(
    "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,2,0,2,11,12,13,1");
const QString ssaFormat = QStringLiteral(
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, Italic, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding");
const QString ssaStyle = QStringLiteral("Style: Default,Arial,20,16777215,255,0,0,0,0,1,2,0,2,11,12,13,0,1");

// Returns the path, or an empty string if the file can't be opened, which callers check. The file
// is closed on return, so the adjuster reads the full content.
QString writtenFile(const QString &path, const QString &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content.toUtf8());
    return path;
}

} // namespace

class SubtitleEntryToolsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void colourTexts_data();
    void colourTexts();
    void unchangedSubmit();
    void burnedInEntry();
    void styledEntry();
    void flagConflicts_data();
    void flagConflicts();
    void shortEntryShown();
    void adjusted_data();
    void adjusted();
    void refused_data();
    void refused();

private:
    GenericModel *m_model = nullptr;
    ModelGuiMediator *m_mediator = nullptr;
    QTemporaryDir m_dir;
};

void SubtitleEntryToolsTest::initTestCase()
{
    loadResources(); // the code pages
}

void SubtitleEntryToolsTest::cleanup()
{
    // The mediator was given a pointer to the model, so it goes first. Resetting both pointers
    // keeps a stale address from lasting until the next init.
    delete m_mediator;
    delete m_model;
    m_mediator = nullptr;
    m_model = nullptr;
}

void SubtitleEntryToolsTest::init()
{
    // Qt Test calls init before every row, so changes such as the queue set in flagConflicts don't
    // reach the next one.
    m_model = new GenericModel(QStringLiteral("SubtitleModel"));
    m_model->addListField("assFontname", "Arial", {"Arial", "Verdana"});
    m_model->addListField("subAlignment", "center bottom", {"center bottom", "left top"});
    m_model->addStringField("subtitleQueue", QString());
    m_model->addStringField("tempPath", m_dir.path());
    m_model->addStringField("fontSize", "42");
    m_model->addStringField("assFontScale", "0.29");
    m_model->addStringField("assOutline", "3");
    m_model->addStringField("assShadow", "4");
    m_model->addStringField("assMarginV", "25");
    m_model->addBoolField("useAssPrimaryColor", true);
    m_model->addStringField("assPrimaryColor", "0000ffff");
    // The unticked colours still hold a value. If the adjuster ignored the tick, 00ff0000 would
    // turn up in the style line and fail the comparison.
    m_model->addBoolField("useAssSecondaryColor", false);
    m_model->addStringField("assSecondaryColor", "00ff0000");
    m_model->addBoolField("useAssOutlineColor", false);
    m_model->addStringField("assOutlineColor", "00ff0000");
    m_model->addBoolField("useAssBackgroundColor", true);
    m_model->addStringField("assBackgroundColor", "00112233");
    m_mediator = new ModelGuiMediator(nullptr, m_model);
}

void SubtitleEntryToolsTest::colourTexts_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << QColor(0, 0, 0) << "00000000";
    QTest::newRow("white") << QColor(255, 255, 255) << "00ffffff";
    // The text is in the order alpha, blue, green, red: red 255, green 128, blue 0 become 00, 00,
    // 80, ff.
    QTest::newRow("orange") << QColor(255, 128, 0) << "000080ff";
    // The alpha of 10 is not written; the first pair stays 00.
    QTest::newRow("alpha dropped") << QColor(1, 2, 3, 10) << "00030201";
}

void SubtitleEntryToolsTest::colourTexts()
{
    QFETCH(QColor, color);
    // QTEST compares with the row's "text" column directly, so that column needs no QFETCH.
    QTEST(assColorText(color), "text");
}

void SubtitleEntryToolsTest::unchangedSubmit()
{
    ModifySubtitleEntry dialog(nullptr, m_mediator);
    QSignalSpy replaced(&dialog, &ModifySubtitleEntry::replace);
    // Submitting without a change still tidies the entry. Field 7 loses "junk", field 8 turns from
    // "old" into SOURCE_12, in line with the 12 in TITLE_12.mpg, and the style values in fields 10
    // to 20 are emptied because field 9, styling, is false. The last field is kept.
    const QString old = entry({"/s/a.srt", "false", "UTF-8", "true", "true", "D:/dvd/TITLE_12.mpg", "false", "junk",
                               "old", "false", "00ffffff", "", "", "", "1.5", "Arial", "2", "", "", "", "30", "true"});
    dialog.setEntry(old);
    dialog.findChild<QPushButton *>("submitPushButton")->click();
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(replaced.first().at(0).toString(), old);
    QCOMPARE(positions(replaced.first().at(1).toString()),
             (QStringList{"/s/a.srt", "false", "UTF-8", "true", "true", "D:/dvd/TITLE_12.mpg", "false", "",
                          "SOURCE_12", "false", "", "", "", "", "", "", "", "", "", "", "", "true"}));
}

void SubtitleEntryToolsTest::burnedInEntry()
{
    ModifySubtitleEntry dialog(nullptr, m_mediator);
    QSignalSpy replaced(&dialog, &ModifySubtitleEntry::replace);
    // Only 17 fields are given; the helper pads the rest. The forced flag in field 3 and the
    // default flag in field 6 are both true on purpose, to be seen turning false in the result.
    dialog.setEntry(entry({"/s/a.ass", "true", "nonsense", "true", "false", "/in/v.mkv", "true", "", "", "false",
                           "00ffffff", "", "", "", "2", "Arial", "5"}));
    QCOMPARE(dialog.findChild<QStackedWidget *>("embedSubStackedWidget")->currentIndex(), 2);
    dialog.findChild<QPushButton *>("submitPushButton")->click();
    QCOMPARE(replaced.count(), 1);
    // Burned in: no Matroska flags; without styling no style values; an
    // unknown code page is written back empty.
    QCOMPARE(positions(replaced.first().at(1).toString()),
             (QStringList{"/s/a.ass", "true", "", "false", "false", "/in/v.mkv", "false", "", "", "false", "", "", "",
                          "", "", "", "", "", "", "", "", ""}));
}

void SubtitleEntryToolsTest::styledEntry()
{
    ModifySubtitleEntry dialog(nullptr, m_mediator);
    QSignalSpy replaced(&dialog, &ModifySubtitleEntry::replace);
    // Styling is on, so the style fields are kept, but bad numbers are brought into range: "x" in
    // field 14 comes back as 0.1 and 150 in field 18 as 99.
    dialog.setEntry(entry({"/s/a.ass", "true", "437", "false", "false", "/in/v.mkv", "false", "", "", "true",
                           "00aabbcc", "", "00010203", "", "x", "Verdana", "4", "7", "150", "left top", "33", "false"}));
    QVERIFY(dialog.findChild<QLineEdit *>("assPrimaryColorLineEdit")->isEnabled());
    // An unticked colour box writes nothing, whatever its line edit holds.
    dialog.findChild<QCheckBox *>("assOutlineColorCheckBox")->setChecked(false);
    dialog.findChild<QPushButton *>("submitPushButton")->click();
    QCOMPARE(replaced.count(), 1);
    // Field 12 held 00010203 and is now empty, since its colour box was unticked before the
    // submit.
    QCOMPARE(positions(replaced.first().at(1).toString()),
             (QStringList{"/s/a.ass", "true", "437", "false", "false", "/in/v.mkv", "false", "", "", "true",
                          "00aabbcc", "", "", "", "0.1", "Verdana", "4", "7", "99", "left top", "33", "false"}));
}

void SubtitleEntryToolsTest::flagConflicts_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("box"); // 3 forced, 6 default
    QTest::addColumn<bool>("refused");
    const QString mine = "/in/v.mkv";
    QTest::newRow("forced of the same input")
        << entry({"/s/b.srt", "false", "", "true", "false", mine, "false"}) << 3 << true;
    QTest::newRow("default of the same input")
        << entry({"/s/b.srt", "false", "", "false", "false", mine, "true"}) << 6 << true;
    QTest::newRow("forced of another input")
        << entry({"/s/b.srt", "false", "", "true", "false", "/in/other.mkv", "false"}) << 3 << false;
    // With two fields there is no input or flag to compare, so such an entry must be passed over
    // rather than read beyond its end.
    QTest::newRow("short entry is no match") << QString("/s/b.srt:*,*:false") << 3 << false;
}

void SubtitleEntryToolsTest::flagConflicts()
{
    QFETCH(QString, other);
    QFETCH(int, box);
    QFETCH(bool, refused);
    const QString edited = entry({"/s/a.srt", "false", "UTF-8", "false", "false", "/in/v.mkv", "false"});
    // The edited entry and a copy of it never count against themselves.
    m_model->setValue("subtitleQueue", edited + " ### " + other + " ### " + edited);
    // Made before the submit so that it is there to record the popup.
    MessageRecorder messages;
    ModifySubtitleEntry dialog(nullptr, m_mediator);
    QSignalSpy replaced(&dialog, &ModifySubtitleEntry::replace);
    dialog.setEntry(edited);
    // Both flags are off in the edited entry, so ticking the box is what brings about the
    // conflict, and only for the flag the row is about.
    dialog.findChild<QCheckBox *>(box == 3 ? "setForcedForMkvCheckBox" : "setDefaultForMkvCheckBox")->setChecked(true);
    dialog.findChild<QPushButton *>("submitPushButton")->click();
    // A refusal shows in two ways that must agree: no replace signal and exactly one message.
    QCOMPARE(replaced.count(), refused ? 0 : 1);
    QCOMPARE(messages.containing(POPUP, box == 3 ? "There's already a force subtitle entry for this source!"
                                                 : "There's already a default subtitle entry for this source!")
                 .size(),
             refused ? 1 : 0);
}

void SubtitleEntryToolsTest::shortEntryShown()
{
    ModifySubtitleEntry dialog(nullptr, m_mediator);
    QSignalSpy replaced(&dialog, &ModifySubtitleEntry::replace);
    // The entry is passed as raw text, not through the helper, which would pad it. The dialog has
    // to accept two fields and write back all 22.
    dialog.setEntry("/s/a.srt:*,*:false");
    dialog.findChild<QPushButton *>("submitPushButton")->click();
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(positions(replaced.first().at(1).toString()).size(), 22);
}

void SubtitleEntryToolsTest::adjusted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("style");
    const QString head = "; a stray line\n[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n";
    const QString events = "\n[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x\n";
    // Font size, outline, shadow and vertical margin turn from 20, 2, 0, 13 into the model's 42,
    // 3, 4, 25, and the two ticked colours are replaced. The scales become 28, not 29: 100 * 0.29
    // is slightly below 29 as a double and the fraction is cut off.
    QTest::newRow("ass") << "movie.ASS" << head + assFormat + "\n" + assStyle + events
                         << "Style: Default,Arial,42,&H0000ffff,&H000000FF,&H00000000,&H00112233,-1,0,0,0,28,28,0,0,1,3,4,2,11,12,25,1";
    QTest::newRow("ass with CR LF") << "movie.ass" << QString(head + assFormat + "\n" + assStyle + events).replace("\n", "\r\n")
                                    << "Style: Default,Arial,42,&H0000ffff,&H000000FF,&H00000000,&H00112233,-1,0,0,0,28,28,0,0,1,3,4,2,11,12,25,1";
    // SSA has no scale columns, and its unticked colours keep their decimal form, 255 and 0.
    // Replacing "V4+" changes only the section name, as the script type is written with a small v.
    QTest::newRow("ssa") << "movie.Ssa" << QString(head).replace("V4+", "V4") + ssaFormat + "\n" + ssaStyle + events
                         << "Style: Default,Arial,42,&H0000ffff,255,0,&H00112233,0,0,1,3,4,2,11,12,25,0,1";
}

void SubtitleEntryToolsTest::adjusted()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, style);
    // The input lies in a folder of its own, so the check on the output path proves that the temp
    // path was used and not the input's folder.
    QTemporaryDir source;
    const QString input = writtenFile(source.filePath(name), content);
    QVERIFY(!input.isEmpty());
    AssAdjuster adjuster(nullptr, input, m_mediator);
    QSignalSpy finished(&adjuster, &AssAdjuster::finished);
    adjuster.adjust();
    // No event loop runs in between, so the signal has to be sent before adjust returns.
    QCOMPARE(finished.count(), 1);
    const QString output = finished.first().first().toString();
    QVERIFY2(output.startsWith(m_dir.path() + "/movie_") && output.contains("_tempSubVidrax."), qPrintable(output));
    // The extension keeps its case, as in ".ASS".
    QVERIFY(output.endsWith(name.mid(name.lastIndexOf('.'))));
    // The byte order mark and CR LF are evened out so that one set of checks serves all rows.
    const QStringList lines = readTextFrom(output).remove(QChar(0xFEFF)).replace("\r\n", "\n").split('\n');
    QVERIFY(lines.contains(style));
    // Everything else stays, apart from what stood before the first "[".
    QCOMPARE(lines.first(), QStringLiteral("[Script Info]"));
    QVERIFY(lines.contains("Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x"));
    // One style line means the old one was replaced, not joined by a second. The section name
    // doesn't count, as it holds "Styles" without the colon.
    QCOMPARE(lines.filter("Style:").size(), 1);
    // The folder is shared, and the refused rows expect to find no file in it.
    QFile::remove(output);
}

void SubtitleEntryToolsTest::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("unchanged");
    const QString head = "[Script Info]\n[V4+ Styles]\n";
    // Another file type is no error: the path comes back as it was and no message is sent.
    QTest::newRow("not ass") << "a.srt" << "1\n" << QString() << true;
    // Blanks alone count as empty.
    QTest::newRow("empty") << "a.ass" << "  " << "There's no or an empty .ass File at" << false;
    QTest::newRow("one line") << "a.ass" << "[Script Info]" << "contains an unknown line separator!" << false;
    // The style name is matched by case, so "default" is not found. This is the one row that
    // reports an error and still hands back the input path.
    QTest::newRow("lower-case default") << "a.ass" << head + assFormat + "\n" + QString(assStyle).replace("Default", "default") + "\n[Events]\n"
                                        << "contains no styling information." << true;
    // Field names are split at a comma with a blank. Without blanks the whole line is a single
    // field, hence the length of 1 in the message.
    QTest::newRow("format without blanks") << "a.ass" << head + QString(assFormat).replace(", ", ",") + "\n" + assStyle
                                           << "-> unknown Format length (1)." << false;
    // The lines are taken in the order expected of them, format first, so swapping them ends in a
    // length mismatch.
    QTest::newRow("style before format") << "a.ass" << head + assStyle + "\n" + assFormat
                                         << "-> Style and Format length do not match." << false;
    QTest::newRow("no styles section") << "a.ass" << "[Script Info]\nTitle: x\n"
                                       << "-> could not find everything,.. (-1, -1, -1)" << false;
}

void SubtitleEntryToolsTest::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, error);
    QFETCH(bool, unchanged);
    QTemporaryDir source;
    const QString input = writtenFile(source.filePath(name), content);
    QVERIFY(!input.isEmpty());
    MessageRecorder messages;
    AssAdjuster adjuster(nullptr, input, m_mediator);
    QSignalSpy finished(&adjuster, &AssAdjuster::finished);
    adjuster.adjust();
    QCOMPARE(finished.count(), 1);
    // The path tells the receiver how to go on: the input itself when the file can be used as it
    // is, an empty string when there is nothing to use.
    QCOMPARE(finished.first().first().toString(), unchanged ? input : QString());
    QCOMPARE(messages.texts(ERROR).size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(messages.texts(ERROR).first().contains(error), qPrintable(messages.texts(ERROR).first()));
    // A refusal must leave no half-written file behind in the temp path.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(SubtitleEntryToolsTest)
#include "tst_subtitleentrytools.moc"
