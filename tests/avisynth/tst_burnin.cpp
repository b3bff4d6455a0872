// Golden lines of the subtitle burn-in section: the renderer call of each
// subtitle kind and renderer, the time-code file of variable frame rate
// input, the dual view, and when the subtitles make the script needed.
// Paths that would end an AviSynth string are refused. Then the ASS style
// block kept for SRT subtitles, whose settings text cannot add style
// fields or lines.

#include "avisynth/sections/AvisynthPluginHandler.h"
#include "avisynth/sections/AvisynthSubtitleHandler.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Settings = QVariantMap;

// mem, mt3 and source form the head of the script, so script({}, {}) gives exactly those three
// lines. mt5 and mt2 are the mode lines expected in front of subtitle calls: mt5 before TextSub
// and AssRender, mt2 before VobSub and SupTitle, and just where the mode changes, so two TextSub
// calls in a row share one mt5.
const QString mem = QStringLiteral("SetMemoryMax(512)");
const QString mt3 = QStringLiteral("SetMTMode(3,4) # change MT mode");
const QString mt5 = QStringLiteral("SetMTMode(5) # change MT mode");
const QString mt2 = QStringLiteral("SetMTMode(2) # change MT mode");
const QString source = QStringLiteral("FFVideoSource(\"/in/movie.mkv\")");
const QString comment = QStringLiteral("# embedding subtitles");
const QString preroll = QStringLiteral("Preroll(10)");

// The @ stands for the temporary plugin folder, whose path differs from one test run to the next.
// TestBurnIn::inFolder swaps the real path in just before the comparison: plugin("TIVTC.dll")
// gives LoadPlugin("@/TIVTC.dll"), and the @ then becomes the path of m_plugins.
QString plugin(const QString &file)
{
    return QStringLiteral("LoadPlugin(\"@/") + file + QStringLiteral("\")");
}

// A script written after the memory line, the MT line and the source line:
// the load lines go below the MT line, the rest behind the source.
QStringList script(const QStringList &loads, const QStringList &tail)
{
    return QStringList{mem, mt3} + loads + QStringList{source} + tail;
}

// Builds one record of the subtitle queue. Position carries the meaning: the path comes first, the
// burn-in mark second and the style mark last, with empty fields holding the places between.
// Dropping one of those empty strings would shift the style mark to a place where the section does
// not look for it.
QString entry(const QString &path, bool burnIn, bool style = false)
{
    QStringList fields{path, burnIn ? "true" : "false", "", "", "", "", "", "", "", style ? "true" : "false"};
    return fields.join(QStringLiteral(":*,*:"));
}

// Records are joined with a separator of their own, different from the one between fields. A queue
// of one record equals the record itself, which is why many rows pass entry(...) directly as
// subtitleQueue.
QString queue(const QStringList &entries)
{
    return entries.join(QStringLiteral(" ### "));
}

// How one run of the section is set up beside the settings.
struct Run
{
    // The order of these members matters: rows fill them by position, as in Run{"VFR", "", false,
    // "", "7", false}. A member put in between would silently move the values behind it wherever
    // the types still fit.
    QString frameRateMode = QStringLiteral("CFR");
    // Empty means that the input has no time codes. The file for vfr= is expected when this is set
    // and the frame rate mode is VFR; VFR alone gives a plain TextSub call.
    QString inputTimecodes;
    bool dualView = false;
    // Empty means AviSynth's implicit clip, or SourceFiltered when dualView is on. With "Clip" a
    // call turns into an assignment, such as Clip = Clip.Preroll(10).
    QString clip;
    // Becomes part of the time-code file name: "7" gives avstempTimeCodes_7.tc. An id with a
    // folder part in it is refused.
    QString streamId = QStringLiteral("7");
    bool mtDisabled = false;
};

} // namespace

// QTest keeps the values of a column in a QVariant-like store and needs the type registered before
// addColumn<Run> and QFETCH are compiled. The macro has to stand at global scope, hence after the
// unnamed namespace closes.
Q_DECLARE_METATYPE(Run)

class TestBurnIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void burnIn_data();
    void burnIn();
    void timecodeFileIsNamedPerRun();
    void srtStyle_data();
    void srtStyle();
    void styleIsKeptPerInputAndDroppedWithMencoderEmbedding();
    void withoutSubtitleSettings();

private:
    void apply(const Settings &settings);
    QStringList inFolder(const QStringList &lines) const;
    QString tempFile(const QString &name) const { return m_temp.path() + QLatin1Char('/') + name; }

    // Both folders live as long as the test object, so plugin files written once serve every row.
    // The four pointers below are rebuilt for each row instead.
    QTemporaryDir m_plugins;
    QTemporaryDir m_temp;
    // The plugin handler and the section are built from raw pointers and references to the members
    // declared above them. Since members are destroyed in reverse order, the section goes first
    // and does not outlive what it refers to.
    std::unique_ptr<FilteringModel> m_filtering;
    std::unique_ptr<GenericModel> m_subtitles;
    std::unique_ptr<AvisynthPluginHandler> m_pluginHandler;
    std::unique_ptr<AvisynthSubtitleHandler> m_section;
};

// Runs once, before the first test function. The files are created because the expected load lines
// name them inside m_plugins; a renderer added to the rows needs its plugin file in this list as
// well.
void TestBurnIn::initTestCase()
{
    loadResources();
    QVERIFY(m_plugins.isValid());
    QVERIFY(m_temp.isValid());
    for (const char *file : {"TIVTC.dll", "VSFilter.dll", "VSFilter_guliverkli.dll", "assrender.dll", "SupTitle.dll"})
        QVERIFY(writeFile(m_plugins.filePath(QLatin1String(file))));
}

// QTest calls this before each data row, so no setting, run flag or kept style passes from one row
// to the next. The input file set here matters later: srtStyleFor finds a style under its bare
// name, movie.mkv.
void TestBurnIn::init()
{
    m_filtering = std::make_unique<FilteringModel>(nullptr, true);
    m_filtering->setValue(QStringLiteral("inputFile"), QStringLiteral("/in/movie.mkv"));
    // The subtitle settings with their defaults.
    m_subtitles = std::make_unique<GenericModel>(QStringLiteral("SubtitleModel"));
    // The subtitle model is filled by hand, so a field has to be added here before apply can set
    // it. The defaults are the numbers of the "defaults" row in srtStyle_data: font size 20,
    // outline 1, shadow 1, vertical margin 10.
    m_subtitles->addStringField(QStringLiteral("subtitleQueue"), QString());
    m_subtitles->addBoolField(QStringLiteral("mencoderSubEmbedding"), false);
    m_subtitles->addStringField(QStringLiteral("assFontname"), QStringLiteral("Arial"));
    m_subtitles->addRangeField(QStringLiteral("fontSize"), 20, 1, 200, 1);
    m_subtitles->addRangeField(QStringLiteral("assOutline"), 1, 0, 10, 1);
    m_subtitles->addRangeField(QStringLiteral("assShadow"), 1, 0, 10, 1);
    m_subtitles->addRangeField(QStringLiteral("assMarginV"), 10, 0, 2000, 1);
    // The texts end up as alignment numbers of the [V4 Styles] format: left, center and right are
    // 1, 2 and 3, with 4 added for the top and 8 for the middle row. So "center bottom" is 2,
    // "right top" is 3 + 4 = 7 and "left center" is 1 + 8 = 9.
    m_subtitles->addListField(QStringLiteral("subAlignment"), QStringLiteral("center bottom"),
                              {"center bottom", "left bottom", "right bottom", "left center", "center center",
                               "right center", "left top", "center top", "right top"});
    // Adds a switch and a text field per colour, for example useAssPrimaryColor and
    // assPrimaryColor. With the switch off, the style line keeps its fixed colour even if the text
    // field holds another one.
    for (const char *colour : {"Primary", "Secondary", "Outline", "Background"}) {
        m_subtitles->addBoolField(QStringLiteral("useAss%1Color").arg(QLatin1String(colour)), false);
        m_subtitles->addStringField(QStringLiteral("ass%1Color").arg(QLatin1String(colour)), QString());
    }
    m_pluginHandler = std::make_unique<AvisynthPluginHandler>(m_plugins.path(), m_filtering.get());
    m_section = std::make_unique<AvisynthSubtitleHandler>(m_subtitles.get(), m_filtering.get(), *m_pluginHandler);
    m_section->setTempFolder(m_temp.path());
}

// Takes the objects down in the reverse order of init(). Without this, the assignment to
// m_filtering in the next init() would destroy the old model while the old section and plugin
// handler still point to it.
void TestBurnIn::cleanup()
{
    m_section.reset();
    m_pluginHandler.reset();
    m_subtitles.reset();
    m_filtering.reset();
}

void TestBurnIn::apply(const Settings &settings)
{
    // Keys starting with "f:" are filtering settings, the others subtitle
    // settings; "!f:" puts a value past the field's own check, as an edited
    // profile might hold it.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // The qualified call to VidraxField::setValue skips the override of the concrete field
        // class, and with it the check of the allowed values. mid(3) cuts "!f:" off the key and
        // mid(2) below cuts "f:", which leaves the plain field name.
        if (it.key().startsWith(QLatin1String("!f:")))
            QVERIFY(m_filtering->field(it.key().mid(3))->VidraxField::setValue(it.value()));
        else if (it.key().startsWith(QLatin1String("f:")))
            m_filtering->set(it.key().mid(2), QStringLiteral("value"), it.value());
        else
            m_subtitles->set(it.key(), QStringLiteral("value"), it.value());
    }
}

// The opening quote is part of the search text, so a placeholder counts just at the start of a
// quoted path. "@/ becomes the plugin folder and "#/ the temporary folder:
// vfr="#/avstempTimeCodes_7.tc" turns into the full path the section is expected to write. Each
// line is taken by value because replace() changes it in place.
QStringList TestBurnIn::inFolder(const QStringList &lines) const
{
    QStringList result;
    for (QString line : lines) {
        line.replace(QStringLiteral("\"@/"), QLatin1Char('"') + m_plugins.path() + QLatin1Char('/'));
        line.replace(QStringLiteral("\"#/"), QLatin1Char('"') + m_temp.path() + QLatin1Char('/'));
        result << line;
    }
    return result;
}

// ------------------------------------------------------------------ burn-in lines

void TestBurnIn::burnIn_data()
{
    // Rows stream their values in the order of these calls, with matching types. needed and
    // distributorDisabled are run flags read back from the section; error is a part of the one
    // expected ERROR text, and empty means that no ERROR may appear.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Run>("run");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("needed");
    QTest::addColumn<bool>("distributorDisabled");
    QTest::addColumn<QString>("timecodeFile"); // in the temporary folder
    QTest::addColumn<QString>("error");

    // TIVTC.dll is expected wherever the Preroll line is, even when no subtitle call follows. Rows
    // whose calls are skipped or refused therefore use tivtc alone: the renderer's own load line
    // must be missing too.
    const QStringList tivtc{plugin("TIVTC.dll")};
    const QStringList vsfilter{plugin("TIVTC.dll"), plugin("VSFilter.dll")};
    const QString srt = QStringLiteral("/subs/movie.srt");
    const QString textSub = QStringLiteral("TextSub(\"/subs/movie.srt\")");
    const QString vfrTextSub = QStringLiteral("TextSub(\"/subs/movie.srt\", vfr=\"#/avstempTimeCodes_7.tc\")");
    const Run cfr;
    Run vfr;
    vfr.frameRateMode = QStringLiteral("VFR");
    vfr.inputTimecodes = QStringLiteral("/in/movie.tc.txt");

    QTest::newRow("empty queue: nothing") << Settings() << cfr << script({}, {}) << false << false << "" << "";
    QTest::newRow("no entry marked for burning in: nothing")
        << Settings{{"subtitleQueue", queue({entry(srt, false), entry("/subs/b.ass", false)})}} << cfr
        << script({}, {}) << false << false << "" << "";
    QTest::newRow("mencoder embeds the subtitles: nothing")
        << Settings{{"subtitleQueue", entry(srt, true)}, {"mencoderSubEmbedding", true}} << cfr << script({}, {})
        << false << false << "" << "";
    QTest::newRow("one srt, VSFilter, constant frame rate: written but not needed")
        << Settings{{"subtitleQueue", entry(srt, true)}} << cfr
        << script(vsfilter, {comment, preroll, mt5, textSub}) << false << false << "" << "";
    QTest::newRow("only the marked one of two")
        << Settings{{"subtitleQueue", queue({entry("/subs/other.srt", false), entry(srt, true)})}} << cfr
        << script(vsfilter, {comment, preroll, mt5, textSub}) << false << false << "" << "";
    QTest::newRow("three marked entries: needed, MT mode switched for the picture subtitles")
        << Settings{{"subtitleQueue",
                     queue({entry(srt, true), entry("/subs/signs.ass", true), entry("/subs/disc.SUP", true)})}}
        << cfr
        << script(vsfilter + QStringList{plugin("SupTitle.dll")},
                  {comment, preroll, mt5, textSub, "TextSub(\"/subs/signs.ass\")", mt2,
                   "SupTitle(\"/subs/disc.SUP\")"})
        << true << false << "" << "";
    QTest::newRow("variable frame rate with time codes: vfr= names this run's file, no distributor")
        << Settings{{"subtitleQueue", entry(srt, true)}} << vfr
        << script(vsfilter, {comment, preroll, mt5, vfrTextSub}) << true << true << "avstempTimeCodes_7.tc" << "";
    QTest::newRow("variable frame rate without time codes: needed, no vfr=")
        << Settings{{"subtitleQueue", entry(srt, true)}} << Run{"VFR", "", false, "", "7", false}
        << script(vsfilter, {comment, preroll, mt5, textSub}) << true << false << "" << "";
    // Choosing guliverkli gives way to time codes: with them VSFilter.dll is loaded, without them
    // VSFilter_guliverkli.dll. The TextSub call has the same name in both cases, so the load line
    // alone tells which build does the work.
    QTest::newRow("guliverkli with time codes: the plain build reads them")
        << Settings{{"subtitleQueue", entry(srt, true)}, {"f:preferedTextRenderer", "VSFilter (guliverkli)"}} << vfr
        << script(vsfilter, {comment, preroll, mt5, vfrTextSub}) << true << true << "avstempTimeCodes_7.tc" << "";
    QTest::newRow("guliverkli without time codes: its own build")
        << Settings{{"subtitleQueue", entry(srt, true)}, {"f:preferedTextRenderer", "VSFilter (guliverkli)"}} << cfr
        << script(tivtc + QStringList{plugin("VSFilter_guliverkli.dll")}, {comment, preroll, mt5, textSub})
        << false << false << "" << "";
    QTest::newRow("ASSRender: a C plugin, time codes as for TextSub")
        << Settings{{"subtitleQueue", entry(srt, true)}, {"f:preferedTextRenderer", "ASSRender"}} << vfr
        << script(tivtc + QStringList{"LoadCPlugin(\"@/assrender.dll\")"},
                  {comment, preroll, mt5, "AssRender(\"/subs/movie.srt\", vfr=\"#/avstempTimeCodes_7.tc\")"})
        << true << true << "avstempTimeCodes_7.tc" << "";
    // Just the last extension goes: /subs/v1.0/movie.IDX becomes /subs/v1.0/movie. Cutting at the
    // first dot would leave /subs/v1. The upper-case IDX also shows that the kind is recognised
    // without regard to case.
    QTest::newRow("VobSub: the name the .idx and .sub share")
        << Settings{{"subtitleQueue", entry("/subs/v1.0/movie.IDX", true)}} << cfr
        << script(vsfilter, {comment, preroll, mt2, "VobSub(\"/subs/v1.0/movie\")"}) << false << false << "" << "";
    QTest::newRow("dual view: every line on the filtered clip")
        << Settings{{"subtitleQueue", entry(srt, true)}} << Run{"CFR", "", true, "", "7", false}
        << script(vsfilter, {comment, "SourceFiltered = SourceFiltered." + preroll, mt5,
                             "SourceFiltered = SourceFiltered." + textSub})
        << false << false << "" << "";
    QTest::newRow("named clip") << Settings{{"subtitleQueue", entry(srt, true)}}
                                << Run{"CFR", "", false, "Clip", "7", false}
                                << script(vsfilter, {comment, "Clip = Clip." + preroll, mt5, "Clip = Clip." + textSub})
                                << false << false << "" << "";
    QTest::newRow("MT disabled: no mode lines")
        << Settings{{"subtitleQueue", queue({entry(srt, true), entry("/subs/disc.sup", true)})}}
        << Run{"CFR", "", false, "", "7", true}
        << script(vsfilter + QStringList{plugin("SupTitle.dll")},
                  {comment, preroll, textSub, "SupTitle(\"/subs/disc.sup\")"})
        << false << false << "" << "";
    // The flags depend on subtitles that were really written. Although this run is VFR with time
    // codes, needed stays false, the distributor stays on and no time-code file is named, because
    // both entries are skipped.
    QTest::newRow("timed text is skipped and does not count")
        << Settings{{"subtitleQueue", queue({entry("/subs/a.ttxt", true), entry("/subs/b.TTXT", true)})}} << vfr
        << script(tivtc, {comment, preroll}) << false << false << "" << "";
    QTest::newRow("timed text only on a tsMuxeR input: needed for the input")
        << Settings{{"subtitleQueue", entry("/subs/a.ttxt", true)}, {"f:inputFile", "/in/movie.m2ts"}} << cfr
        << script(tivtc, {comment, preroll}) << true << false << "" << "";
    // Put into the script unchanged, the quote would close the string after /subs/x, and
    // Import("evil.avs") would stand there as a call of its own. The row expects no TextSub line,
    // no renderer load and one ERROR.
    QTest::newRow("a quote in the subtitle path is refused and does not count")
        << Settings{{"subtitleQueue", entry("/subs/x\") Import(\"evil.avs\") #.srt", true)}} << vfr
        << script(tivtc, {comment, preroll}) << false << false << "" << "cannot stand in an AviSynth script";
    QTest::newRow("a quote in a VobSub path is refused")
        << Settings{{"subtitleQueue", entry("/subs/a\"b.idx", true)}} << cfr << script(tivtc, {comment, preroll})
        << false << false << "" << "cannot stand in an AviSynth script";
    QTest::newRow("a renderer outside the choices is refused")
        << Settings{{"subtitleQueue", entry(srt, true)}, {"!f:preferedTextRenderer", "VSFilter\") Import(\"x"}}
        << cfr << script(tivtc, {comment, preroll}) << false << false << "" << "Unknown subtitle renderer";
    QTest::newRow("a stream id that names another folder gives no time-code file")
        << Settings{{"subtitleQueue", entry(srt, true)}} << Run{"VFR", "/in/movie.tc.txt", false, "", "../x", false}
        << script(tivtc, {comment, preroll}) << false << false << "" << "cannot name a time-code file";
}

void TestBurnIn::burnIn()
{
    QFETCH(Settings, settings);
    QFETCH(Run, run);
    QFETCH(QStringList, expected);
    QFETCH(bool, needed);
    QFETCH(bool, distributorDisabled);
    QFETCH(QString, timecodeFile);
    QFETCH(QString, error);

    apply(settings);
    // What the generator sets before the run.
    m_section->setSubtitleNeeded(false);
    m_section->setFrameRateMode(run.frameRateMode);
    m_section->setInputTimecodeFile(run.inputTimecodes);
    m_section->setMtDisabled(run.mtDisabled);
    m_section->setDistributorDisabled(false);

    MessageRecorder messages;
    // The section inserts into a script that already exists: load lines below the MT line, the
    // rest behind the source. Starting with the full head lets the comparison catch lines put in
    // the wrong place.
    QStringList lines = script({}, {});
    m_section->addSubtitles(run.dualView, lines, run.clip, run.streamId);

    QCOMPARE(lines, inFolder(expected));
    QCOMPARE(m_section->subtitleNeeded(), needed);
    QCOMPARE(m_section->distributorDisabled(), distributorDisabled);
    QCOMPARE(m_section->timecodeFile(), timecodeFile.isEmpty() ? QString() : tempFile(timecodeFile));
    const QStringList errors = messages.texts(ERROR);
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
    } else {
        // Exactly one message is required, so an entry that is refused twice, or that causes a
        // follow-up error, fails the row as well.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
    }
}

// Runs one section three times, as a queue of jobs would, and changes the temporary folder, the
// stream id and the time codes between runs. The name reported by timecodeFile() has to follow the
// latest run each time.
void TestBurnIn::timecodeFileIsNamedPerRun()
{
    // Two queued jobs with their own time codes must not share one file.
    apply({{"subtitleQueue", entry(QStringLiteral("/subs/movie.srt"), true)}});
    m_section->setFrameRateMode(QStringLiteral("VFR"));
    m_section->setInputTimecodeFile(QStringLiteral("/in/movie.tc.txt"));

    QStringList first;
    m_section->addSubtitles(false, first, QString(), QStringLiteral("1"));
    QCOMPARE(m_section->timecodeFile(), tempFile(QStringLiteral("avstempTimeCodes_1.tc")));

    QTemporaryDir otherJob;
    m_section->setTempFolder(otherJob.path());
    QStringList second;
    m_section->addSubtitles(false, second, QString(), QStringLiteral("2"));
    const QString secondFile = otherJob.path() + QStringLiteral("/avstempTimeCodes_2.tc");
    QCOMPARE(m_section->timecodeFile(), secondFile);
    // The path in the script and the path from timecodeFile() must be the same text. If they
    // differed, the renderer would look for a file that is not the one reported for this run.
    QVERIFY2(second.last().endsWith(QStringLiteral("vfr=\"") + secondFile + QStringLiteral("\")")),
             qPrintable(second.last()));

    // A run that names no time-code file leaves none behind from earlier runs.
    m_section->setInputTimecodeFile(QString());
    QStringList third;
    m_section->addSubtitles(false, third, QString(), QStringLiteral("3"));
    QCOMPARE(m_section->timecodeFile(), QString());
}

// ------------------------------------------------------------------ SRT style

void TestBurnIn::srtStyle_data()
{
    // Each row gives the complete Style line. Its values follow the Format line checked in
    // srtStyle(), so in "1, 3, 0, 9, 10, 10, 40, 10, 1" the 3 is the outline, the 0 the shadow,
    // the 9 the alignment and the 40 the vertical margin.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("styleLine");

    QTest::newRow("defaults") << Settings()
                              << "Style: Default, Arial, 20, &H00FFFFFF, &H000000FF, &H00000000, &H00000000, 0, 0, 1, "
                                 "1, 1, 2, 10, 10, 10, 10, 1";
    QTest::newRow("left center, own sizes, colour settings unused")
        << Settings{{"subAlignment", "left center"}, {"fontSize", 36}, {"assOutline", 3}, {"assShadow", 0},
                    {"assMarginV", 40}, {"assPrimaryColor", "0000FFFF"}}
        << "Style: Default, Arial, 36, &H00FFFFFF, &H000000FF, &H00000000, &H00000000, 0, 0, 1, 3, 0, 9, 10, 10, "
           "40, 10, 1";
    QTest::newRow("every alignment row: right top")
        << Settings{{"subAlignment", "right top"}}
        << "Style: Default, Arial, 20, &H00FFFFFF, &H000000FF, &H00000000, &H00000000, 0, 0, 1, 1, 1, 7, 10, 10, "
           "10, 10, 1";
    QTest::newRow("own colours")
        << Settings{{"useAssPrimaryColor", true},   {"assPrimaryColor", "0000FFFF"},
                    {"useAssSecondaryColor", true}, {"assSecondaryColor", "00FF0000"},
                    {"useAssOutlineColor", true},   {"assOutlineColor", "00101010"},
                    {"useAssBackgroundColor", true}, {"assBackgroundColor", "80000000"}}
        << "Style: Default, Arial, 20, &H0000FFFF, &H00FF0000, &H00101010, &H80000000, 0, 0, 1, 1, 1, 2, 10, 10, "
           "10, 10, 1";
    // Commas separate fields and line breaks separate styles, so both are removed, as are other
    // control characters. "Evil, 99\nStyle: Injected, x" shrinks to "Evil 99Style: Injected x",
    // and the colour to 00FFFFFF1: odd values, yet the line keeps its number of fields.
    QTest::newRow("a font name cannot add fields or lines")
        << Settings{{"assFontname", "Evil, 99\nStyle: Injected, x\r\x1f"}, {"useAssPrimaryColor", true},
                    {"assPrimaryColor", "00FFFFFF,\n1"}}
        << "Style: Default, Evil 99Style: Injected x, 20, &H00FFFFFF1, &H000000FF, &H00000000, &H00000000, 0, 0, "
           "1, 1, 1, 2, 10, 10, 10, 10, 1";
}

void TestBurnIn::srtStyle()
{
    QFETCH(Settings, settings);
    QFETCH(QString, styleLine);

    const QString subtitle = QStringLiteral("/subs/movie.SRT");
    apply(settings);
    apply({{"subtitleQueue", entry(subtitle, true, true)}});
    QStringList lines;
    // The style block is made while the script lines are written and is kept inside the section.
    // srtStyleFor just looks it up, so asking before this call would give an empty text.
    m_section->addSubtitles(false, lines, QString(), QStringLiteral("7"));

    const QString value = m_section->srtStyleFor(QStringLiteral("movie.mkv"), subtitle);
    const QStringList parts = value.split(QStringLiteral(":*,*:"));
    // The value holds two parts, the name of the style file and its content. A third part would
    // mean that the separator had slipped into the font name or the path.
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0), subtitle + QStringLiteral(".style"));
    QCOMPARE(parts.at(1), QStringLiteral("[V4 Styles]\n"
                                         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                                         "TertiaryColour, BackColour, Bold, Italic, BorderStyle, Outline, Shadow, "
                                         "Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding\n")
                              + styleLine + QLatin1Char('\n'));
}

void TestBurnIn::styleIsKeptPerInputAndDroppedWithMencoderEmbedding()
{
    const QString styled = QStringLiteral("/subs/styled.srt");
    const QString plain = QStringLiteral("/subs/plain.srt");
    const QString picture = QStringLiteral("/subs/disc.sup");
    // Three entries separate the two conditions: styled meets both, plain is SRT without the style
    // mark, and picture has the mark but is no SRT file.
    apply({{"subtitleQueue", queue({entry(styled, true, true), entry(plain, true, false), entry(picture, true, true)})}});
    QStringList lines;
    m_section->addSubtitles(false, lines, QString(), QStringLiteral("7"));

    QVERIFY(!m_section->srtStyleFor(QStringLiteral("movie.mkv"), styled).isEmpty());
    // Only SRT subtitles marked for it, and only under their own input.
    QCOMPARE(m_section->srtStyleFor(QStringLiteral("movie.mkv"), plain), QString());
    QCOMPARE(m_section->srtStyleFor(QStringLiteral("movie.mkv"), picture), QString());
    QCOMPARE(m_section->srtStyleFor(QStringLiteral("other.mkv"), styled), QString());

    // The queue from the first run is still set, so the switch alone explains the empty script.
    // The style kept by the earlier run must go as well; otherwise it would still be handed out
    // for subtitles that MEncoder now embeds.
    apply({{"mencoderSubEmbedding", true}});
    QStringList again;
    m_section->addSubtitles(false, again, QString(), QStringLiteral("7"));
    QCOMPARE(again, QStringList());
    QCOMPARE(m_section->srtStyleFor(QStringLiteral("movie.mkv"), styled), QString());
}

// A section may be built with a null subtitle model. addSubtitles then has to return without
// touching the script or the flag, even with the dual view on, and lacksSubtitleModel lets a
// caller find out beforehand.
void TestBurnIn::withoutSubtitleSettings()
{
    AvisynthSubtitleHandler section(nullptr, m_filtering.get(), *m_pluginHandler);
    QVERIFY(section.lacksSubtitleModel());
    QVERIFY(!m_section->lacksSubtitleModel());
    QStringList lines;
    section.addSubtitles(true, lines, QString(), QStringLiteral("7"));
    QCOMPARE(lines, QStringList());
    QVERIFY(!section.subtitleNeeded());
}

// Starts the tests with a QCoreApplication, so they run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBurnIn)
#include "tst_burnin.moc"
