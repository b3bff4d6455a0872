// The script generator end to end: settings of the real models in, the whole
// script out. Every plugin file exists in a temporary plugin folder, so the
// load lines show ("@" in the expected lines stands for that folder, "%" for
// the run's temporary folder, "~" for the input folder). Then the cases in
// which no script is made, the flags a run leaves, and refused values.

#include "avisynth/AvisynthFileGenerator.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabModel.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Settings = QVariantMap;

// Joins two sets of settings, the second winning on a shared key: interlaced + {"scanorder",
// "bottom field first"} replaces the "top field first" of interlaced. The left side is taken by
// value, so shared constants stay unchanged.
Settings operator+(Settings settings, const Settings &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

// What the caller of generateScript passes, beside the settings.
struct Call {
    // in.mkv is never created. The generator writes its source line from the name and the values
    // below, so most rows need no media file.
    QString input = QStringLiteral("~/in.mkv");
    QString format = QStringLiteral("AVC");
    QString analysis = QStringLiteral("progressive");
    QString sampling = QStringLiteral("4:2:0");
    QString profile;
    QString codec;
    // resolved() computes the index names with this same id. A row that expects an index() name
    // has to keep it, or the two names differ.
    QString streamId = QStringLiteral("_S_");
    bool dualView = false;
    bool cropView = false;
    // Asks for the script as the script view does: it is returned even when no filter or source
    // needs it, and the rows that set this expect no distributor() line.
    bool avisynthPreview = false;
    bool scaleWithPar = false;
    // With more than one video stream the source line names the stream by ffmpegId, for instance
    // track=3.
    int videoCount = 1;
    QString ffmpegId;
    // False passes an empty folder path to the generator, which then writes no index file into the
    // source line.
    bool tempFolder = true;
};

// Lets a row name just what differs from the defaults of Call. The keys are plain text, so an
// unknown one ends the program through qFatal; a typing error would otherwise test the default
// without notice. A new field of Call needs its own branch here.
Call call(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    Call result;
    for (const auto &value : values) {
        const QString key = QLatin1String(value.first);
        const QVariant &v = value.second;
        if (key == QLatin1String("input"))
            result.input = v.toString();
        else if (key == QLatin1String("format"))
            result.format = v.toString();
        else if (key == QLatin1String("analysis"))
            result.analysis = v.toString();
        else if (key == QLatin1String("sampling"))
            result.sampling = v.toString();
        else if (key == QLatin1String("profile"))
            result.profile = v.toString();
        else if (key == QLatin1String("codec"))
            result.codec = v.toString();
        else if (key == QLatin1String("dualView"))
            result.dualView = v.toBool();
        else if (key == QLatin1String("cropView"))
            result.cropView = v.toBool();
        else if (key == QLatin1String("avisynthPreview"))
            result.avisynthPreview = v.toBool();
        else if (key == QLatin1String("scaleWithPar"))
            result.scaleWithPar = v.toBool();
        else if (key == QLatin1String("videoCount"))
            result.videoCount = v.toInt();
        else if (key == QLatin1String("ffmpegId"))
            result.ffmpegId = v.toString();
        else if (key == QLatin1String("streamId"))
            result.streamId = v.toString();
        else if (key == QLatin1String("tempFolder"))
            result.tempFolder = v.toBool();
        else
            qFatal("unknown call key %s", value.first);
    }
    return result;
}

// What the default memory setting gives. With MT on, the scripts here start with it; with MT off,
// the load lines come first.
const QString memory = QStringLiteral("SetMemoryMax(768)");
// The first MT line for most sources. Its second number is 0 with automatic threads and 8 when 4
// CPUs are doubled; DGDecode and DGSource start with modes 2 and 6 instead.
const QString mt3 = QStringLiteral("SetMTMode(3,0) # change MT mode");
const QString loading = QStringLiteral("# loading source");

// "@" is replaced in resolved(), because the temporary folder's path is not known when the rows
// are written.
QString plugin(const QString &file)
{
    return QStringLiteral("LoadPlugin(\"@/") + file + QStringLiteral("\")");
}

// For the plugins with a C interface, here ffms2.dll and yadif.dll, which AviSynth loads by
// another function than the C++ ones.
QString cPlugin(const QString &file)
{
    return QStringLiteral("LoadCPlugin(\"@/") + file + QStringLiteral("\")");
}

// For script files in the plugin folder. An input that is itself a script is imported from the
// input folder, so its row spells the line out.
QString import(const QString &file)
{
    return QStringLiteral("Import(\"@/") + file + QStringLiteral("\")");
}

// The index file the generator names for an input of the input folder.
QString index(const QString &name, const QString &suffix)
{
    // index("in.mkv", ".ffindex") gives "%/{in.mkv}.ffindex"; resolved() turns the part in braces
    // into the file name the generator computes for that input.
    return QStringLiteral("%/{") + name + QLatin1Char('}') + suffix;
}

} // namespace

// QTest::addColumn and QFETCH keep the value in Qt's metatype system, which has to know Call. The
// macro must stand outside the unnamed namespace and before the first use as a column type.
Q_DECLARE_METATYPE(Call)

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole program; if it fails, Qt Test runs none of the test functions.
    void initTestCase();
    void init();
    void cleanup();
    void wholeScript_data();
    void wholeScript();
    void noScript_data();
    void noScript();
    void needFlagsStartAfreshEveryRun();
    void sharpeningWritesNoMtLineWithMtDisabled();
    void dualViewWithRestoreLeavesOutTheStepsBeforeDeinterlacing();
    void dvdFolderWithoutTitlesGivesNoSourceLine();
    void unsafeValuesAreRefused_data();
    void unsafeValuesAreRefused();
    void keyFrameScript();
    void namedIndexFilesAreRemovedWithTheGenerator();
    // Works with the one above as a pair: the same index name, but there the file appears after
    // the script named it and here before.
    void indexNameAUsersFileHeldStaysWithTheGenerator();
    void theScriptsIndexFileIsMadeByTheRealIndexer();

private:
    void apply(VidraxModel *model, const Settings &settings);
    QString run(const Call &call);
    // The expected lines with the folders put in.
    QStringList resolved(const QStringList &lines) const;

    // The "@" of the expected lines. The files in it are dummies: the generator looks for them by
    // name.
    QTemporaryDir m_plugins;
    QTemporaryDir m_inputs;
    // The "%" of the expected lines. The three folders last for the whole run, so a file one test
    // writes is still there for the next unless it is removed.
    QTemporaryDir m_temp;
    // This pointer and the four below are owned by the class: made anew in init() and deleted in
    // cleanup(). A test that deletes m_generator itself must set it to null.
    FilteringModel *m_filtering = nullptr;
    MainTabModel *m_mainTab = nullptr;
    GlobalDataModel *m_global = nullptr;
    GenericModel *m_subtitles = nullptr;
    AvisynthFileGenerator *m_generator = nullptr;
};

void TestGenerator::initTestCase()
{
    // Done before init() makes the first model, so the tables are there when models and generator
    // use them.
    loadResources();
    // Without this check an invalid folder would give an empty path, and the files below would be
    // written elsewhere.
    QVERIFY(m_plugins.isValid() && m_inputs.isValid() && m_temp.isValid());
    // Every plugin and script file the scripts below load.
    const QString files = QStringLiteral(
        "AddGrainC.dll AGC.dll ApplyInterlacedFilter.avs assrender.dll Average.dll ColorMatrix.dll "
        "DctFilter.dll deblock.dll Deblock_QED.avs decomb.dll DePan.dll DePanEstimate.dll DeRainbow.avs "
        "dfttest.dll DGDecode.dll DGDecodeNV.dll DirectShowSource.dll EEDI2.dll eedi3.dll "
        "ffms2.dll FFT3DFilter.dll fftw3.dll FineSharp.avsi ImageSequence.dll InterFrame2.avsi "
        "libfftw3f-3.dll LoadDll.dll Logo.avs LSMASHSource.dll MosquitoNR.dll Motion_12Dec05.dll "
        "mt_masktools-26.dll mvtools2.dll nnedi.dll nnedi2.dll nnedi3.dll QTGMC-3.32.avsi "
        "QTGMC-3.33.avsi RawSource26.dll RemoveGrainSSE2.dll RepairSSE2.dll SalFPS3.avs "
        "SangNom2.dll Srestore.avsi SSE2Tools.dll Stab.avs SupTitle.dll svpflow1.dll svpflow2.dll "
        "TDeint.dll TIVTC.dll TMM.dll VerticalCleanerSSE2.dll VSFilter.dll yadif.dll yadifmod.dll");
    // Each name becomes a file in the plugin folder. The literal is joined from several pieces
    // with blanks at their ends, and SkipEmptyParts drops the empty name a doubled blank would
    // give.
    for (const QString &file : files.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY(writeFile(m_plugins.filePath(file)));
    // Besides this script and the logo below, the inputs of the rows are names without a file
    // behind them.
    QVERIFY(writeFile(m_inputs.filePath(QStringLiteral("script.avs"))));
    QVERIFY(writeFile(m_inputs.filePath(QStringLiteral("logo.png"))));
}

// Builds fresh models and a fresh generator before each test and each data row, so neither a
// setting nor a flag passes from one to the next. The generator comes last because it receives the
// pointers of the other four.
void TestGenerator::init()
{
    m_filtering = new FilteringModel(nullptr, true);
    m_mainTab = new MainTabModel;
    m_global = new GlobalDataModel;
    // The subtitle settings the burn-in reads, with their defaults.
    m_subtitles = new GenericModel(QStringLiteral("SubtitleModel"));
    // A plain GenericModel is filled by hand instead of using the real subtitle model. The names
    // must match the text the burn-in looks them up by, so a renamed field has to be renamed here
    // too.
    m_subtitles->addStringField(QStringLiteral("subtitleQueue"), QString());
    m_subtitles->addBoolField(QStringLiteral("mencoderSubEmbedding"), false);
    m_subtitles->addStringField(QStringLiteral("assFontname"), QStringLiteral("Arial"));
    m_subtitles->addRangeField(QStringLiteral("fontSize"), 20, 1, 200, 1);
    m_subtitles->addRangeField(QStringLiteral("assOutline"), 1, 0, 10, 1);
    m_subtitles->addRangeField(QStringLiteral("assShadow"), 1, 0, 10, 1);
    m_subtitles->addRangeField(QStringLiteral("assMarginV"), 10, 0, 2000, 1);
    m_subtitles->addListField(QStringLiteral("subAlignment"), QStringLiteral("center bottom"),
                              {"center bottom", "left bottom", "right bottom", "left center", "center center",
                               "right center", "left top", "center top", "right top"});
    // Makes two fields per colour, such as useAssPrimaryColor and assPrimaryColor, eight in all;
    // the switches are off and the colours empty.
    for (const char *colour : {"Primary", "Secondary", "Outline", "Background"}) {
        m_subtitles->addBoolField(QStringLiteral("useAss%1Color").arg(QLatin1String(colour)), false);
        m_subtitles->addStringField(QStringLiteral("ass%1Color").arg(QLatin1String(colour)), QString());
    }
    // A fixed count keeps the scripts independent of the machine that runs the tests. Four is
    // enough for MT to be on, while rows with two expect it off; it also shows as Cores=4 in the
    // InterFrame row.
    m_global->setValue(QStringLiteral("cpuCount"), 4);
    m_generator = new AvisynthFileGenerator(m_filtering, m_mainTab, m_subtitles, m_global, m_plugins.path());
}

// Runs after each row, also after a failed one. The generator goes first, while the models it
// points to still exist. Deleting a null pointer does nothing, which the tests that removed the
// generator themselves rely on.
void TestGenerator::cleanup()
{
    delete m_generator;
    delete m_subtitles;
    delete m_global;
    delete m_mainTab;
    delete m_filtering;
}

// Writes settings into a model in the order of their keys, not in the order a row lists them; "!"
// sorts before letters, so marked keys come first. The checks inside leave just this function when
// they fail: the test is marked as failed, but its body runs on.
void TestGenerator::apply(VidraxModel *model, const Settings &settings)
{
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // A key marked "!" gets its value past the field's own check, as an
        // edited profile might hold it.
        QString key = it.key();
        QVariant value = it.value();
        // Only text can hold "~". Numbers and booleans are left as they are, so the field gets the
        // type the row wrote.
        if (value.type() == QVariant::String)
            value = value.toString().replace(QLatin1Char('~'), m_inputs.path());
        if (key.startsWith(QLatin1Char('!'))) {
            key.remove(0, 1);
            // The qualified name calls the base class's setValue directly, bypassing the override
            // of the field's own class, where choices or ranges would be checked.
            QVERIFY(model->field(key)->VidraxField::setValue(value));
        } else {
            model->set(key, QStringLiteral("value"), value);
        }
        // Reads the value back as text, true as "true" for instance. A value the field refused or
        // altered fails here, at its key, and not later as a puzzling difference in the script.
        QCOMPARE(model->getString(key), value.toString());
    }
}

// Takes the path from the call to the model and the rest to generateScript. Settings and playlist
// items must be in place before, as the script is made at once.
QString TestGenerator::run(const Call &call)
{
    QString input = call.input;
    // "~" alone is a valid input too: it becomes the input folder itself, which the DVD cases use.
    input.replace(QLatin1Char('~'), m_inputs.path());
    // The generator takes the input path from the filtering model, not from an argument. The path
    // stays there after the run, and noScript() uses that for its second generator.
    m_filtering->setValue(QStringLiteral("inputFile"), input);
    // Most arguments are strings or booleans matched by position alone, so two swapped ones would
    // still compile. Check the order here against the generator's declaration when either changes.
    return m_generator->generateScript(call.tempFolder ? m_temp.path() : QString(), QStringLiteral("CFR"), call.format,
                                       call.analysis, call.sampling, call.streamId, call.profile, call.dualView,
                                       call.cropView, false, call.avisynthPreview, QString(), QString(), call.codec,
                                       call.videoCount, call.ffmpegId, call.scaleWithPar);
}

// Turns the expected lines of a row into those of this run by replacing the four kinds of
// placeholder: "@", "~", "{name}" and "%". Text in an expected line must not contain these signs
// in another meaning.
QStringList TestGenerator::resolved(const QStringList &lines) const
{
    // Static, so the pattern is compiled once; the captured part is the input's file name without
    // the braces.
    static const QRegularExpression indexName(QStringLiteral("\\{([^}]*)\\}"));
    QStringList result;
    for (QString line : lines) {
        line.replace(QLatin1Char('@'), m_plugins.path());
        line.replace(QLatin1Char('~'), m_inputs.path());
        // "{name}" is the hash-and-stream-id name of the input file.
        QRegularExpressionMatch match = indexName.match(line);
        // A line can hold several names: the Blu-ray row has two index files in one line.
        while (match.hasMatch()) {
            // The name comes from the generator's own cachePath, so these rows check that the
            // script uses it, not how it is formed. Just the base name is kept, because folder and
            // suffix already stand in the expected line; the empty temporary folder therefore does
            // not matter.
            const QString file = QFileInfo(AvisynthFileGenerator::cachePath(false, false,
                                                                            m_inputs.filePath(match.captured(1)),
                                                                            QString(), QStringLiteral("_S_")))
                                     .completeBaseName();
            line.replace(match.capturedStart(), match.capturedLength(), file);
            // Searched again from the start, since the replacement moved the positions of what
            // follows.
            match = indexName.match(line);
        }
        line.replace(QLatin1Char('%'), m_temp.path());
        result << line;
    }
    return result;
}

void TestGenerator::wholeScript_data()
{
    // Holds the subtitle settings as well: a key such as "sub:subtitleQueue" is moved to the
    // subtitle model by wholeScript().
    QTest::addColumn<Settings>("filtering");
    QTest::addColumn<Settings>("global");
    QTest::addColumn<Settings>("mainTab");
    QTest::addColumn<QStringList>("playlist");
    QTest::addColumn<Call>("call");
    // The lines of the script with their placeholders; an empty list means that no script may be
    // made.
    QTest::addColumn<QStringList>("expected");

    const QString ffms = cPlugin("ffms2.dll");
    // fpsnum=25 comes from the model's default frame rate, as no "framerate" is set. Rows with
    // another rate or input write the line in full.
    const QString ffVideo = "FFVideoSource(\"~/in.mkv\",cachefile=\"" + index("in.mkv", ".ffindex") + "\",fpsnum=25)";
    // The beginning shared by the rows that load in.mkv through ffms2 with MT on and no other
    // plugin. Load lines stand between the MT line and the "# loading source" comment.
    const QStringList plainHead{memory, mt3, ffms, loading, ffVideo};

    // A progressive 4:2:0 AVC file without any filter can do without AviSynth, so the result is
    // empty.
    QTest::newRow("progressive, nothing to do: no script")
        << Settings() << Settings() << Settings() << QStringList() << call({}) << QStringList();
    QTest::newRow("the script view gets it all the same")
        << Settings() << Settings() << Settings() << QStringList() << call({{"avisynthPreview", true}})
        << (plainHead + QStringList{"return last"});
    // No filter is set and the script view does not ask, so format and sampling alone make the
    // script needed. It then ends with distributor(), unlike the view's.
    QTest::newRow("Lagarith in 4:2:2 needs AviSynth") << Settings() << Settings() << Settings() << QStringList()
                                                      << call({{"format", "Lagarith"}, {"sampling", "4:2:2"}})
                                                      << (plainHead + QStringList{"distributor()", "return last"});
    // The setting forces a script that nothing else needs, and such a script gets no
    // distributor().
    QTest::newRow("always use AviSynth: the script, without distributor")
        << Settings() << Settings{{"alwaysUseAvisynth", true}} << Settings() << QStringList() << call({})
        << (plainHead + QStringList{"return last"});
    // 4 CPUs doubled are written as 8, where the automatic choice writes 0.
    QTest::newRow("automatic threads doubled")
        << Settings() << Settings{{"doubleMTAutoThreads", true}} << Settings() << QStringList()
        << call({{"avisynthPreview", true}})
        << QStringList{memory, "SetMTMode(3,8) # change MT mode", ffms, loading, ffVideo, "return last"};
    // With two CPUs no SetMTMode line is written at all, and the load line moves above the memory
    // line.
    QTest::newRow("MT off on two CPUs: loads above the memory line")
        << Settings() << Settings{{"cpuCount", 2}} << Settings() << QStringList() << call({{"avisynthPreview", true}})
        << QStringList{ffms, memory, loading, ffVideo, "return last"};
    // The source line gets an MT mode of its own: 5 is set right before RawSource, while the
    // script still starts with mode 3.
    QTest::newRow("y4m: RawSource in MT mode 5")
        << Settings() << Settings() << Settings() << QStringList()
        << call({{"input", "~/in.y4m"}, {"avisynthPreview", true}}) << QStringList{memory,
                                                                                   mt3,
                                                                                   plugin("RawSource26.dll"),
                                                                                   loading,
                                                                                   "SetMTMode(5) # change MT mode",
                                                                                   "RawSource(\"~/in.y4m\")",
                                                                                   "return last"};
    QTest::newRow("mpeg-2 program stream: MPEG2Source, first MT mode 2")
        << Settings() << Settings() << Settings() << QStringList()
        << call({{"input", "~/in.mpg"}, {"format", "MPEG Video"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       ffms,
                       loading,
                       "FFVideoSource(\"~/in.mpg\",cachefile=\"" + index("in.mpg", ".ffindex") + "\",fpsnum=25)",
                       "return last"};
    // The format text "mpeg-2" leads to DGDecode, with a .d2v index in place of the .ffindex. As
    // this script starts in mode 2, no SetMTMode(2) is written before ColorMatrix, the first
    // filter; scripts that start in mode 3 need that line.
    QTest::newRow("mpeg-2 format: DGDecode")
        << Settings{{"useColorMatrix", true}} << Settings() << Settings() << QStringList()
        << call({{"input", "~/in.mpg"}, {"format", "mpeg-2"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       "SetMTMode(2,0) # change MT mode",
                       plugin("DGDecode.dll"),
                       plugin("ColorMatrix.dll"),
                       loading,
                       "MPEG2Source(d2v=\"" + index("in.mpg", ".d2v") + "\",info=3)",
                       "# colorspace adjustment",
                       "ColorMatrix(mode=\"Rec.709->Rec.601\",clamp=3,interlaced=false,hints=true)",
                       "return last"};
    // The size is set because it takes part in the choice, as the next row shows. TIVTC.dll is
    // loaded without any deinterlacing, because RequestLinear comes from it.
    QTest::newRow("AVC in Matroska with DGDecodeNV: DGSource, mode 6, RequestLinear")
        << Settings{{"inputWidth", 1920}, {"inputHeight", 1080}} << Settings{{"dgvdecnvAvailable", true}} << Settings()
        << QStringList() << call({{"avisynthPreview", true}})
        << QStringList{memory,
                       "SetMTMode(6,0) # change MT mode",
                       plugin("DGDecodeNV.dll"),
                       plugin("TIVTC.dll"),
                       loading,
                       "DGSource(dgi=\"" + index("in.mkv", ".dgi") + "\",fieldop=0)",
                       "RequestLinear(rlim=50,clim=50)",
                       "return last"};
    // DGDecodeNV is available as in the row above, and just the size differs: the whole beginning
    // falls back to that of ffms2, MT mode included.
    QTest::newRow("4096x2160 is too big for DGDecodeNV: FFVideoSource")
        << Settings{{"inputWidth", 4096}, {"inputHeight", 2160}} << Settings{{"dgvdecnvAvailable", true}} << Settings()
        << QStringList() << call({{"avisynthPreview", true}}) << (plainHead + QStringList{"return last"});
    // LSMASHVideoSource reads the MP4 directly, so the line names no index file and no frame rate.
    // The 10-bit profile does not turn the choice away from it.
    QTest::newRow("MP4 with L-SMASH, High 10 all the same")
        << Settings{{"useLSmashSource", true}, {"inputWidth", 1920}, {"inputHeight", 1088}} << Settings() << Settings()
        << QStringList() << call({{"input", "~/in.mp4"}, {"profile", "High 10@L5.1"}, {"avisynthPreview", true}})
        << QStringList{memory,       mt3, plugin("LSMASHSource.dll"), loading, "LSMASHVideoSource(\"~/in.mp4\")",
                       "return last"};
    // No setting asks for this source; interlaced AVC chooses it. The 4:2:2 sampling becomes
    // YUV422P8, and with two video streams the ffmpegId "1" appears as stream_index=1.
    QTest::newRow("interlaced AVC: LWLibavVideoSource with its format")
        << Settings{{"deinterlacer", "none"}, {"scanorder", "top field first"}} << Settings() << Settings()
        << QStringList()
        << call({{"analysis", "interlaced"},
                 {"sampling", "4:2:2"},
                 {"videoCount", 2},
                 {"ffmpegId", "1"},
                 {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       plugin("LSMASHSource.dll"),
                       loading,
                       "LWLibavVideoSource(\"~/in.mkv\",stream_index=1,cache=false,format=\"YUV422P8\",repeat=true)",
                       "return last"};
    // Here the setting picks LWLibavVideoSource. The sampling is given as "i420", and the line
    // gets dr=true and no format argument.
    QTest::newRow("non-AVC 720x480 i420: direct rendering")
        << Settings{{"useLibAvInsteadOfFFmpegSource", true}, {"inputWidth", 720}, {"inputHeight", 480}} << Settings()
        << Settings() << QStringList() << call({{"format", "HEVC"}, {"sampling", "i420"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       plugin("LSMASHSource.dll"),
                       loading,
                       "LWLibavVideoSource(\"~/in.mkv\",cache=false,dr=true,repeat=true)",
                       "return last"};
    // The rate goes in as the decimal 29.97, not as the fraction FFVideoSource gets.
    QTest::newRow("interlaced VC-1: DirectShowSource")
        << Settings{{"deinterlacer", "none"}, {"scanorder", "top field first"}, {"framerate", 29.97}} << Settings()
        << Settings() << QStringList()
        << call({{"format", "VC-1"}, {"analysis", "interlaced"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       plugin("DirectShowSource.dll"),
                       loading,
                       "DirectShowSource(\"~/in.mkv\",fps=29.97,audio=false)",
                       "return last"};
    // The path lies in the input folder, so the line is written out and not built with import().
    // No source plugin is loaded.
    QTest::newRow("an AviSynth script is imported")
        << Settings() << Settings() << Settings() << QStringList()
        << call({{"input", "~/script.avs"}, {"avisynthPreview", true}})
        << QStringList{memory, mt3, loading, "Import(\"~/script.avs\")", "return last"};
    // "XVID" is found as "vidc.xvid" in a list parted by " ### ", whatever the case of the
    // letters. The choice of AviSource alone makes the script needed, without a filter and without
    // the script view.
    QTest::newRow("AVI with its decoder and AviSource preferred: needs AviSynth")
        << Settings{{"preferAviSource", true}} << Settings() << Settings{{"vfwDecoders", "vidc.xvid ### vidc.mjpg"}}
        << QStringList() << call({{"input", "~/in.avi"}, {"codec", "XVID"}, {"format", "MPEG-4 Visual"}})
        << QStringList{memory, mt3, loading, "AviSource(\"~/in.avi\")", "distributor()", "return last"};
    // The playlist file itself does not appear. Each item gets its own FFVideoSource with its own
    // index file, and "+" joins them in the order of the list.
    QTest::newRow("Blu-ray playlist: the items spliced")
        << Settings() << Settings() << Settings() << QStringList{"~/a.m2ts", "~/b.m2ts"}
        << call({{"input", "~/in.mpls"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       ffms,
                       loading,
                       "FFVideoSource(\"~/a.m2ts\",cachefile=\"" + index("a.m2ts", ".ffindex")
                           + "\",fpsnum=25) + FFVideoSource(\"~/b.m2ts\",cachefile=\"" + index("b.m2ts", ".ffindex")
                           + "\",fpsnum=25)",
                       "return last"};
    // The resize goes to the input's own size, 640x360, and stands directly after the source,
    // without a SetMTMode(2) line before it.
    QTest::newRow("RealVideo: pre scaling")
        << Settings{{"inputWidth", 640}, {"inputHeight", 360}} << Settings() << Settings() << QStringList()
        << call({{"input", "~/in.rm"}, {"format", "RealVideo 4"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       ffms,
                       loading,
                       "FFVideoSource(\"~/in.rm\",cachefile=\"" + index("in.rm", ".ffindex") + "\",fpsnum=25)",
                       "# pre scaling",
                       "BicubicResize(640,360)",
                       "return last"};
    // Levels alone makes the script needed. SetMTMode(2) is written after the block's comment and
    // before the first filter, and distributor() stands just above the return.
    QTest::newRow("filters: distributor after the chain")
        << Settings{{"useLevels", true}} << Settings() << Settings() << QStringList() << call({})
        << (plainHead
            + QStringList{"# color modifications", "SetMTMode(2) # change MT mode",
                          "Levels(0,1,255,0,255,coring=true,dither=false)", "distributor()", "return last"});
    // The same filter as above, but this source and format together leave distributor() out.
    QTest::newRow("mpeg video through LWLibavVideoSource: no distributor")
        << Settings{{"useLevels", true}, {"useLibAvInsteadOfFFmpegSource", true}} << Settings() << Settings()
        << QStringList() << call({{"format", "MPEG Video"}})
        << QStringList{memory,
                       mt3,
                       plugin("LSMASHSource.dll"),
                       loading,
                       "LWLibavVideoSource(\"~/in.mkv\",cache=false,dr=true,repeat=true)",
                       "# color modifications",
                       "SetMTMode(2) # change MT mode",
                       "Levels(0,1,255,0,255,coring=true,dither=false)",
                       "return last"};
    // The flip belongs to the RGB source and comes before any filter. The shift of 60 is limited
    // to the resize width of 50, while 20 is below 400 and stays. 16 / 15 is written as 1.06667,
    // with six significant digits.
    QTest::newRow("RGB input flipped, stabilized with Stab")
        << Settings{{"useStabilizer", true}, {"stabilizer", "Stab"}, {"stabRange", 3},
                    {"stabShiftXmax", 60},   {"stabShiftYmax", 20},  {"resizeWidth", 50},
                    {"resizeHeight", 400},   {"outputParW", 16},     {"outputParH", 15}}
        << Settings() << Settings() << QStringList() << call({{"format", "RGB"}, {"sampling", "RGB"}})
        << QStringList{memory,
                       mt3,
                       plugin("LoadDll.dll"),
                       plugin("DePanEstimate.dll"),
                       plugin("DePan.dll"),
                       plugin("RepairSSE2.dll"),
                       "LoadDll(\"@/fftw3.dll\")",
                       import("Stab.avs"),
                       ffms,
                       loading,
                       ffVideo,
                       "FlipVertical()",
                       "# stabilizing",
                       "SetMTMode(2) # change MT mode",
                       "ConvertToYv12(interlaced=false)",
                       "Stab(range=3,dxmax=50,dymax=20,pixaspect=1.06667)",
                       "distributor()",
                       "return last"};
    // The unknown name writes no filter, but the request still counts as a need, so the script is
    // returned and has its distributor().
    QTest::newRow("a stabilizer other than Stab: only a comment, dropped at the end, but needed")
        << Settings{{"useStabilizer", true}, {"!stabilizer", "Deshaker"}} << Settings() << Settings() << QStringList()
        << call({}) << (plainHead + QStringList{"distributor()", "return last"});
    // The load lines are grouped by kind: plugins first, the source's among them, then the
    // imported script that uses them. An offset left out would be written as 0, as the next row
    // shows.
    QTest::newRow("logo over the picture")
        << Settings{{"addLogo", true},
                    {"logoPath", "~/logo.png"},
                    {"logoXOffset", 10},
                    {"logoYOffset", 20},
                    {"logoEndFrame", 100}}
        << Settings() << Settings() << QStringList() << call({})
        << QStringList{memory,
                       mt3,
                       ffms,
                       plugin("mt_masktools-26.dll"),
                       plugin("ImageSequence.dll"),
                       import("Logo.avs"),
                       loading,
                       ffVideo,
                       "# logo adding",
                       "SetMTMode(2) # change MT mode",
                       "addLogo(\"~/logo.png\",x=10,y=20,start=0,end=100,I=25,O=25,Opac=1,mode=\"Over\",blur=0,"
                       "matte=false)",
                       "distributor()",
                       "return last"};
    // Wstr=1.2 is written in this mode and not in "Over". With two CPUs there is no MT line, and
    // the loads stand above the memory line, but distributor() still ends the script.
    QTest::newRow("logo in Screen mode gets its intensity")
        << Settings{{"addLogo", true}, {"logoPath", "~/logo.png"}, {"logoBlendMode", "Screen"}}
        << Settings{{"cpuCount", 2}} << Settings() << QStringList() << call({})
        << QStringList{ffms,
                       plugin("mt_masktools-26.dll"),
                       plugin("ImageSequence.dll"),
                       import("Logo.avs"),
                       memory,
                       loading,
                       ffVideo,
                       "# logo adding",
                       "addLogo(\"~/logo.png\",x=0,y=0,start=0,end=0,I=25,O=25,Opac=1,mode=\"Screen\",Wstr=1.2,"
                       "blur=0,matte=false)",
                       "distributor()",
                       "return last"};
    // The source is loaded once and copied to a second name. Filters change SourceFiltered alone,
    // so the left half shows the untouched picture beside the filtered one.
    QTest::newRow("dual view: filters on SourceFiltered, side by side")
        << Settings{{"useLevels", true}} << Settings() << Settings() << QStringList() << call({{"dualView", true}})
        << QStringList{memory,
                       mt3,
                       ffms,
                       loading,
                       "Source = " + ffVideo,
                       "SourceFiltered = Source",
                       "# color modifications",
                       "SetMTMode(2) # change MT mode",
                       "SourceFiltered = SourceFiltered.Levels(0,1,255,0,255,coring=true,dither=false)",
                       "# dual-view combination",
                       "StackHorizontal(Source, SourceFiltered)",
                       "distributor()",
                       "return last"};
    // Half of 1278 is 639, raised to the even 640. The right part starts at 1278 - 640 = 638, so
    // the two parts overlap by two columns and the result is 1280 wide.
    QTest::newRow("split view of an odd half width")
        << Settings{{"useLevels", true}, {"outputWidth", 1278}, {"outputHeight", 720}}
        << Settings{{"hSplitFilterPreview", true}} << Settings() << QStringList() << call({{"dualView", true}})
        << QStringList{memory,
                       mt3,
                       ffms,
                       loading,
                       "Source = " + ffVideo,
                       "SourceFiltered = Source",
                       "# color modifications",
                       "SetMTMode(2) # change MT mode",
                       "SourceFiltered = SourceFiltered.Levels(0,1,255,0,255,coring=true,dither=false)",
                       "# split-view combination",
                       "Source = Source.Crop(0,0,640,720)",
                       "SourceFiltered = SourceFiltered.Crop(638,0,640,720)",
                       "StackHorizontal(Source, SourceFiltered)",
                       "distributor()",
                       "return last"};
    // Levels and cropping are both set, but neither is written: the user picks the crop on the
    // uncropped picture.
    QTest::newRow("crop view: nothing after the deinterlacing")
        << Settings{{"useLevels", true}, {"cropping", true},  {"inputWidth", 720}, {"inputHeight", 576},
                    {"cropWidth", 704},  {"cropHeight", 576}, {"cropLeft", 8}}
        << Settings() << Settings() << QStringList() << call({{"cropView", true}, {"avisynthPreview", true}})
        << (plainHead + QStringList{"return last"});

    // Base settings for the rows below; a row adds its deinterlacer with operator+.
    const Settings interlaced{{"scanorder", "top field first"}, {"autoDeinterlace", true}};
    // HEVC keeps these rows on FFVideoSource. Interlaced AVC would bring in LWLibavVideoSource or
    // DGSource, as other rows show.
    const Call interlacedCall = call({{"analysis", "interlaced"}, {"format", "HEVC"}});
    // AssumeTFF must stand before QTGMC, which reads the field order from the clip. QTGMC returns
    // one frame per field, and SelectEven brings that back to the input's frame rate. The folder
    // holds versions 3.32 and 3.33 of the script, and 3.33 is the one loaded.
    QTest::newRow("QTGMC deinterlaces interlaced input")
        << (interlaced + Settings{{"deinterlacer", "QTGMC (Avisynth)"}}) << Settings() << Settings() << QStringList()
        << interlacedCall
        << QStringList{memory,
                       mt3,
                       plugin("LoadDll.dll"),
                       plugin("AddGrainC.dll"),
                       plugin("dfttest.dll"),
                       plugin("DirectShowSource.dll"),
                       plugin("EEDI2.dll"),
                       plugin("eedi3.dll"),
                       plugin("FFT3DFilter.dll"),
                       plugin("mt_masktools-26.dll"),
                       plugin("mvtools2.dll"),
                       plugin("nnedi.dll"),
                       plugin("nnedi2.dll"),
                       plugin("nnedi3.dll"),
                       plugin("RemoveGrainSSE2.dll"),
                       plugin("RepairSSE2.dll"),
                       plugin("SSE2Tools.dll"),
                       plugin("TDeint.dll"),
                       plugin("VerticalCleanerSSE2.dll"),
                       cPlugin("yadif.dll"),
                       "LoadDll(\"@/fftw3.dll\")",
                       "LoadDll(\"@/libfftw3f-3.dll\")",
                       import("QTGMC-3.33.avsi"),
                       cPlugin("ffms2.dll"),
                       loading,
                       ffVideo,
                       "# deinterlacing",
                       "SetMTMode(2) # change MT mode",
                       "AssumeTFF()",
                       "QTGMC(Preset=\"Fast\")",
                       "SelectEven()",
                       "distributor()",
                       "return last"};
    // Source is deinterlaced too, so that the comparison shows no combing on the left. The
    // conversion is written for SourceFiltered alone, with interlaced=true because it runs ahead
    // of Yadif.
    QTest::newRow("Yadif deinterlaces, in the dual view on both clips")
        << (interlaced + Settings{{"deinterlacer", "Yadif (Avisynth)"}}) << Settings() << Settings() << QStringList()
        << call({{"analysis", "interlaced"}, {"format", "HEVC"}, {"dualView", true}})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       cPlugin("yadif.dll"),
                       loading,
                       "Source = " + ffVideo,
                       "SourceFiltered = Source",
                       "# deinterlacing",
                       "SetMTMode(2) # change MT mode",
                       "Source = Source.Yadif()",
                       "SourceFiltered = SourceFiltered.ConvertToYv12(interlaced=true)",
                       "SourceFiltered = SourceFiltered.Yadif()",
                       "# dual-view combination",
                       "StackHorizontal(Source, SourceFiltered)",
                       "distributor()",
                       "return last"};
    // TFM first joins matching fields into whole frames; TDecimate then removes the duplicates
    // that leaves. In the other order there would be no whole frames to compare.
    QTest::newRow("TIVTC matches the fields of telecined input")
        << Settings{{"scanorder", "telecine"}, {"autoDeinterlace", true}, {"deinterlacer", "TIVTC (Avisynth)"}}
        << Settings() << Settings() << QStringList() << interlacedCall
        << QStringList{memory,
                       mt3,
                       plugin("LoadDll.dll"),
                       plugin("TIVTC.dll"),
                       "LoadDll(\"@/libfftw3f-3.dll\")",
                       cPlugin("ffms2.dll"),
                       loading,
                       ffVideo,
                       "# deinterlacing",
                       "SetMTMode(2) # change MT mode",
                       "TFM()",
                       "TDecimate()",
                       "distributor()",
                       "return last"};
    // No deinterlacer is chosen, so the field matching stands alone: TFM without TDecimate and
    // without the "# deinterlacing" comment.
    QTest::newRow("field matching without a deinterlacer") << Settings{{"deinterlacer", "none"}, {"fieldMatch", true}}
                                                           << Settings() << Settings() << QStringList() << call({})
                                                           << QStringList{memory,
                                                                          mt3,
                                                                          cPlugin("ffms2.dll"),
                                                                          plugin("TIVTC.dll"),
                                                                          loading,
                                                                          ffVideo,
                                                                          "SetMTMode(2) # change MT mode",
                                                                          "TFM()",
                                                                          "distributor()",
                                                                          "return last"};
    // The rate stays at 25 fps and the call is still written, as the target is not below the
    // input's rate. Cores=4 is the CPU count set in init().
    QTest::newRow("frame-rate change alone makes the script needed")
        << Settings{{"avsMotionAdjust", true}, {"avsMotionTyp", "InterFrame"}} << Settings() << Settings()
        << QStringList() << call({})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       plugin("svpflow1.dll"),
                       plugin("svpflow2.dll"),
                       import("InterFrame2.avsi"),
                       loading,
                       ffVideo,
                       "SetMTMode(2) # change MT mode",
                       "InterFrame(NewNum=25000,NewDen=1000,Cores=4)",
                       "distributor()",
                       "return last"};
    // The loads of srestore come before those of the source and of Yadif, although its call comes
    // after both. SetMTMode(2) is written once, before Yadif, and holds for srestore as well.
    QTest::newRow("ghost removal after deinterlacing")
        << (interlaced + Settings{{"deinterlacer", "Yadif (Avisynth)"}, {"useRestore", true}}) << Settings()
        << Settings() << QStringList() << interlacedCall
        << QStringList{memory,
                       mt3,
                       plugin("LoadDll.dll"),
                       plugin("TIVTC.dll"),
                       plugin("mt_masktools-26.dll"),
                       plugin("RemoveGrainSSE2.dll"),
                       plugin("Average.dll"),
                       "LoadDll(\"@/libfftw3f-3.dll\")",
                       import("Srestore.avsi"),
                       cPlugin("ffms2.dll"),
                       cPlugin("yadif.dll"),
                       loading,
                       ffVideo,
                       "# deinterlacing",
                       "SetMTMode(2) # change MT mode",
                       "Yadif()",
                       "# removing ghosting",
                       "srestore(omode=6,speed=9,mode=2,thresh=16,cache=-1)",
                       "distributor()",
                       "return last"};
    // The "sub:" key goes to the subtitle model. TextSub gets MT mode 5 right before it, and
    // Preroll stands before that change. As no other filter runs, mode 2 is not set at all.
    QTest::newRow("subtitles burned in")
        << Settings{{"sub:subtitleQueue", "/subs/movie.srt:*,*:true:*,*::*,*::*,*::*,*::*,*::*,*::*,*::*,*:false"}}
        << Settings() << Settings() << QStringList() << call({{"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       plugin("TIVTC.dll"),
                       plugin("VSFilter.dll"),
                       loading,
                       ffVideo,
                       "# embedding subtitles",
                       "Preroll(10)",
                       "SetMTMode(5) # change MT mode",
                       "TextSub(\"/subs/movie.srt\")",
                       "return last"};
    // Two frames give the fields 0 and 1 of the first and 2 and 3 of the second. SelectEvery keeps
    // 0 and 3, one field from each frame, and Weave joins them, so half as many frames are left.
    QTest::newRow("progressive output re-interlaced")
        << Settings{{"progressive2Interlaced", true}} << Settings() << Settings() << QStringList() << call({})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       loading,
                       ffVideo,
                       "# reinterlace",
                       "AssumeTFF().SeparateFields().SelectEvery(4, 0, 3).Weave()",
                       "distributor()",
                       "return last"};

    // The filters need full-size pictures: the fields of 288 lines are stretched to 576 and
    // filtered. Then each picture is split again, and Merge averages its two halves back to 288
    // lines. AssumeBFF must come before Weave, which rebuilds the frames in that field order.
    // Yadif needs no MT line of its own, because mode 2 was set for the deblocking.
    QTest::newRow("deblocking and deringing on the fields before deinterlacing")
        << (interlaced
            + Settings{{"deinterlacer", "Yadif (Avisynth)"},
                       {"scanorder", "bottom field first"},
                       {"useDeblocker", true},
                       {"avisynthDeblockBeforeDeinterlace", true},
                       {"avsDeRinging", true},
                       {"avisynthDeRingingBeforeDeinterlace", true},
                       {"inputWidth", 720},
                       {"inputHeight", 576}})
        << Settings() << Settings() << QStringList() << interlacedCall
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       plugin("mt_masktools-26.dll"),
                       plugin("DctFilter.dll"),
                       plugin("deblock.dll"),
                       plugin("MosquitoNR.dll"),
                       cPlugin("yadif.dll"),
                       import("Deblock_QED.avs"),
                       loading,
                       ffVideo,
                       "# filtering before deinterlacing",
                       "SeparateFields().PointResize(720,576)",
                       "# deblocking",
                       "SetMTMode(2) # change MT mode",
                       "Deblock_QED(quant1=24,quant2=26,aOff1=1,bOff1=1,aOff2=2,bOff2=2,uv=3)",
                       "# deringing",
                       "ConvertToYv12(interlaced=false)",
                       "MosquitoNR(strength=16,restore=128,radius=2,threads=0)",
                       "AssumeFrameBased().SeparateFields()",
                       "Merge(SelectEven(), SelectOdd())",
                       "AssumeBFF()",
                       "Weave()",
                       "# deinterlacing",
                       "Yadif()",
                       "distributor()",
                       "return last"};
    // The same option on progressive frames writes the filter directly: no field split, no merge
    // and no ConvertToYv12 line.
    QTest::newRow("deringing before deinterlacing on progressive input: no field split")
        << Settings{{"avsDeRinging", true}, {"avisynthDeRingingBeforeDeinterlace", true}} << Settings() << Settings()
        << QStringList() << call({})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       plugin("MosquitoNR.dll"),
                       loading,
                       ffVideo,
                       "# deringing",
                       "SetMTMode(2) # change MT mode",
                       "MosquitoNR(strength=16,restore=128,radius=2,threads=0)",
                       "distributor()",
                       "return last"};
    // deinterlace=1 in the source line does the work, so there is no "# deinterlacing" block. The
    // request still counts as a need and brings distributor(), without the script view asking.
    QTest::newRow("DGSource deinterlaces itself")
        << (interlaced + Settings{{"deinterlacer", "DGDecNV (Avisynth)"}, {"inputWidth", 1920}, {"inputHeight", 1080}})
        << Settings{{"dgvdecnvAvailable", true}} << Settings() << QStringList() << call({{"analysis", "interlaced"}})
        << QStringList{memory,
                       "SetMTMode(6,0) # change MT mode",
                       plugin("DGDecodeNV.dll"),
                       plugin("TIVTC.dll"),
                       loading,
                       "DGSource(dgi=\"" + index("in.mkv", ".dgi") + "\",deinterlace=1,fieldop=0)",
                       "RequestLinear(rlim=50,clim=50)",
                       "distributor()",
                       "return last"};
    // The input is the folder itself. The index takes its name from the first title, and the
    // second title does not appear in the script.
    QTest::newRow("DVD folder with DGDecodeNV: DGSource on the first title")
        << Settings() << Settings{{"dgvdecnvAvailable", true}, {"enableAvisynthForDVD", true}}
        << Settings{{"DVDSupport", true}} << QStringList{"~/VTS_01_1.VOB", "~/VTS_01_2.VOB"}
        << call({{"input", "~"}, {"format", "MPEG Video"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       "SetMTMode(6,0) # change MT mode",
                       plugin("DGDecodeNV.dll"),
                       plugin("TIVTC.dll"),
                       loading,
                       "DGSource(dgi=\"" + index("VTS_01_1.VOB", ".dgi") + "\",fieldop=0)",
                       "RequestLinear(rlim=50,clim=50)",
                       "return last"};

    // The suffix is compared with its case, so this name passes the raw reader by and goes to
    // FFVideoSource.
    QTest::newRow("Y4M in capitals is no raw input")
        << Settings() << Settings() << Settings() << QStringList()
        << call({{"input", "~/in.Y4M"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       loading,
                       "FFVideoSource(\"~/in.Y4M\",cachefile=\"" + index("in.Y4M", ".ffindex") + "\",fpsnum=25)",
                       "return last"};
    // 24000 / 1001 is about 23.976. A whole rate such as 25 is written as fpsnum alone, without
    // fpsden.
    QTest::newRow("23.976 frames per second as a fraction")
        << Settings{{"framerate", 23.976}} << Settings() << Settings() << QStringList()
        << call({{"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       loading,
                       "FFVideoSource(\"~/in.mkv\",cachefile=\"" + index("in.mkv", ".ffindex")
                           + "\",fpsnum=24000,fpsden=1001)",
                       "return last"};
    // threads=1 is left out here although the setting asks for it; the next row shows it with a
    // folder. The track stays, since it depends on the number of video streams and not on the
    // folder.
    QTest::newRow("without a temporary folder: no index file, frame rate or threads")
        << Settings{{"forceFFMpegSourceSingleThread", true}} << Settings() << Settings() << QStringList()
        << call({{"tempFolder", false}, {"videoCount", 2}, {"ffmpegId", "3"}, {"avisynthPreview", true}})
        << QStringList{memory,       mt3, cPlugin("ffms2.dll"), loading, "FFVideoSource(\"~/in.mkv\",track=3)",
                       "return last"};
    QTest::newRow("single thread with a temporary folder")
        << Settings{{"forceFFMpegSourceSingleThread", true}} << Settings() << Settings() << QStringList()
        << call({{"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       loading,
                       "FFVideoSource(\"~/in.mkv\",cachefile=\"" + index("in.mkv", ".ffindex")
                           + "\",fpsnum=25,threads=1)",
                       "return last"};
    // preferAviSource is off: this format and a matching decoder are enough, and they also make
    // the script needed.
    QTest::newRow("MagicYUV AVI with its decoder: AviSource without being preferred")
        << Settings() << Settings() << Settings{{"vfwDecoders", "VIDC.MAGY"}} << QStringList()
        << call({{"input", "~/in.avi"}, {"codec", "MAGY"}, {"format", "MagicYUV (MAGY)"}})
        << QStringList{memory, mt3, loading, "AviSource(\"~/in.avi\")", "distributor()", "return last"};
    // The preference is on, but the decoder list has no entry for XVID, so it has no effect.
    QTest::newRow("an AVI whose codec has no decoder: FFVideoSource")
        << Settings{{"preferAviSource", true}} << Settings() << Settings{{"vfwDecoders", "VIDC.MAGY"}} << QStringList()
        << call({{"input", "~/in.avi"}, {"codec", "XVID"}, {"avisynthPreview", true}})
        << QStringList{memory,
                       mt3,
                       cPlugin("ffms2.dll"),
                       loading,
                       "FFVideoSource(\"~/in.avi\",cachefile=\"" + index("in.avi", ".ffindex") + "\",fpsnum=25)",
                       "return last"};
}

// Runs one row from its settings to the finished script. The models and the playlist are filled
// before run(), and the recorder is made after them, so it is there for the messages of the
// generator itself.
void TestGenerator::wholeScript()
{
    QFETCH(Settings, filtering);
    QFETCH(Settings, global);
    QFETCH(Settings, mainTab);
    QFETCH(QStringList, playlist);
    QFETCH(Call, call);
    QFETCH(QStringList, expected);
    Settings subtitles;
    // keys() returns a list of its own, so entries can be taken out of the map inside the loop.
    // take() removes the subtitle keys before the filtering model sees them, and mid(4) cuts off
    // "sub:".
    for (const QString &key : filtering.keys()) {
        if (key.startsWith(QLatin1String("sub:")))
            subtitles.insert(key.mid(4), filtering.take(key));
    }
    apply(m_filtering, filtering);
    apply(m_subtitles, subtitles);
    apply(m_global, global);
    apply(m_mainTab, mainTab);
    QStringList items;
    for (QString item : playlist)
        items << item.replace(QLatin1Char('~'), m_inputs.path());
    // Set in each row, also as an empty list, and before the run, which reads the items.
    m_generator->setPlaylistItems(items);
    MessageRecorder messages;
    const QString script = run(call);
    // Splitting an empty string gives a list with one empty entry, which would not equal the empty
    // list of the rows without a script.
    const QStringList lines = script.isEmpty() ? QStringList() : script.split(QLatin1Char('\n'));
    const QStringList wanted = resolved(expected);
    // QCOMPARE names just the first difference of two lists, so both scripts are printed in full
    // first.
    if (lines != wanted)
        qWarning().noquote() << "\n"
                             << lines.join(QLatin1Char('\n')) << "\n--- expected\n"
                             << wanted.join(QLatin1Char('\n'));
    QCOMPARE(lines, wanted);
    // A row must also run without an error message; a correct script alone does not pass.
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
}

void TestGenerator::noScript_data()
{
    QTest::addColumn<Settings>("global");
    QTest::addColumn<Settings>("mainTab");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("playlist");
    // Whether a script is expected. The refusing settings have a partner row beside them that does
    // get one, for the DVD and for the playlist.
    QTest::addColumn<bool>("scripted");

    QTest::newRow("no input") << Settings() << Settings() << "" << QStringList() << false;
    // The DVD mark alone stops the script; the next row adds the setting that allows it with the
    // same input.
    QTest::newRow("DVD without AviSynth for DVDs")
        << Settings() << Settings{{"DVDSupport", true}} << "~/in.mkv" << QStringList() << false;
    QTest::newRow("DVD with AviSynth for DVDs")
        << Settings{{"enableAvisynthForDVD", true}} << Settings{{"DVDSupport", true}} << "~/in.mkv" << QStringList()
        << true;
    QTest::newRow("Blu-ray handled as such")
        << Settings() << Settings{{"BluraySupport", true}} << "~/in.mkv" << QStringList() << false;
    // A playlist input is useless without its items, as the source lines are made from them.
    QTest::newRow("playlist without items") << Settings() << Settings() << "~/in.mpls" << QStringList() << false;
    QTest::newRow("playlist with items") << Settings() << Settings() << "~/in.mpls" << QStringList{"~/a.m2ts"} << true;
}

void TestGenerator::noScript()
{
    QFETCH(Settings, global);
    QFETCH(Settings, mainTab);
    QFETCH(QString, input);
    QFETCH(QStringList, playlist);
    QFETCH(bool, scripted);
    apply(m_global, global);
    apply(m_mainTab, mainTab);
    QStringList items;
    for (QString item : playlist)
        items << item.replace(QLatin1Char('~'), m_inputs.path());
    m_generator->setPlaylistItems(items);
    MessageRecorder messages;
    // The script view is asked for, which gives a script even without a need. An empty result
    // therefore comes from the refusal and not from having nothing to filter.
    const QString script = run(call({{"input", input}, {"avisynthPreview", true}}));
    QCOMPARE(!script.isEmpty(), scripted);
    // A refused run leaves no trace of itself.
    if (!scripted)
        QCOMPARE(messages.count(PROCESSING), 0);

    // Without a subtitle model there is never a script.
    AvisynthFileGenerator withoutSubtitles(m_filtering, m_mainTab, nullptr, m_global, m_plugins.path());
    // A second generator on the same models, which still hold the row's input and settings. In the
    // row "DVD with AviSynth for DVDs" the first generator has just made a script from them, so
    // there the missing subtitle model is the reason for the empty result.
    QVERIFY(withoutSubtitles
                .generateScript(m_temp.path(), "CFR", "AVC", "progressive", "4:2:0", "_S_", QString(), false, false,
                                false, true, QString(), QString(), QString(), 1, QString(), false)
                .isEmpty());
}

// Runs one generator several times, as the program would for several sources. Each stage first
// raises a flag and checks it, then makes a run that must end with the flag down.
void TestGenerator::needFlagsStartAfreshEveryRun()
{
    apply(m_filtering, {{"useLevels", true}});
    QVERIFY(!run(call({})).isEmpty());
    QVERIFY(m_generator->filterNeeded());
    // The next source has nothing to filter: no script, and no flag left over.
    apply(m_filtering, {{"useLevels", false}});
    QCOMPARE(run(call({})), QString());
    QVERIFY(!m_generator->filterNeeded());

    // useLevels is off by now, so the script of the next run is needed for its source alone.
    apply(m_filtering, {{"preferAviSource", true}});
    apply(m_mainTab, {{"vfwDecoders", "VIDC.XVID"}});
    QVERIFY(!run(call({{"input", "~/in.avi"}, {"codec", "XVID"}})).isEmpty());
    QVERIFY(m_generator->aviSourceNeeded());
    // Back to the default mkv input. Preference and decoder list still stand, so the flag has to
    // follow the input of the current run.
    QCOMPARE(run(call({})), QString());
    QVERIFY(!m_generator->aviSourceNeeded());
    QVERIFY(!m_generator->trimmNeeded());

    // Also a source that gets no script at all leaves no flag of the last one.
    apply(m_filtering, {{"useLevels", true}});
    QVERIFY(!run(call({})).isEmpty());
    // This run is turned down early instead of finding nothing to do, so the flags have to be
    // cleared before that exit is reached.
    apply(m_mainTab, {{"BluraySupport", true}});
    QCOMPARE(run(call({})), QString());
    QVERIFY(!m_generator->filterNeeded());
}

void TestGenerator::sharpeningWritesNoMtLineWithMtDisabled()
{
    apply(m_filtering, {{"avsSharpening", true}, {"avsSharpener", "FineSharp"}});
    apply(m_global, {{"cpuCount", 2}});
    MessageRecorder messages;
    const QString script = run(call({}));
    // Makes sure the sharpener is there at all; without it the two checks for missing text would
    // pass for nothing.
    QVERIFY(script.contains(QLatin1String("FineSharp(")));
    QVERIFY2(!script.contains(QLatin1String("SetMTMode")), qPrintable(script));
    // Ties the missing MT lines to the low CPU count and not to some other cause.
    QVERIFY(messages.contains(INFO, QStringLiteral(" disabling MT due to low cpu count.")));
    // The sharpener must not run behind a distributor.
    QVERIFY(!script.contains(QLatin1String("distributor()")));
}

// Runs the same dual view twice, without and with srestore. The first run shows that ColorMatrix
// is written normally, which gives its absence in the second run a meaning.
void TestGenerator::dualViewWithRestoreLeavesOutTheStepsBeforeDeinterlacing()
{
    apply(m_filtering, {{"useColorMatrix", true}, {"colorMatrixFrom", "Rec.601"}, {"colorMatrixTo", "Rec.709"},
                        {"useDeblocker", true}, {"avisynthDeblockBeforeDeinterlace", true}});
    MessageRecorder messages;
    QString script = run(call({{"dualView", true}, {"avisynthPreview", true}}));
    QVERIFY2(script.contains(QLatin1String("SourceFiltered = SourceFiltered.ColorMatrix(")), qPrintable(script));

    // Just this one key changes; apply() leaves the settings made before in the model.
    apply(m_filtering, {{"useRestore", true}});
    script = run(call({{"dualView", true}, {"avisynthPreview", true}}));
    QVERIFY2(!script.contains(QLatin1String("ColorMatrix(")), qPrintable(script));
    // The user is told why the steps are missing, so the message is part of what is tested.
    QVERIFY(messages.contains(LOG, QStringLiteral("Since sRestore is used, ColorMatrix and Deblock before "
                                                  "deinterlacing will be ignored during preview!")));
}

// The playlist items are the titles of the DVD folder. None are set for the first run, since
// init() made a fresh generator.
void TestGenerator::dvdFolderWithoutTitlesGivesNoSourceLine()
{
    apply(m_global, {{"enableAvisynthForDVD", true}});
    apply(m_mainTab, {{"DVDSupport", true}});
    MessageRecorder messages;
    const QString script = run(call({{"input", "~"}, {"format", "MPEG Video"}, {"avisynthPreview", true}}));
    // The source is chosen before the missing titles are noticed, so this is true although no
    // source line is written.
    QVERIFY(m_generator->useDGDecode());
    QVERIFY2(!script.contains(QLatin1String("MPEG2Source(")), qPrintable(script));
    // Exactly one message, so the user is not told the same thing twice.
    QCOMPARE(messages.texts(ERROR).size(), 1);
    QVERIFY(messages.texts(ERROR).first().contains(QLatin1String("no title files")));

    // With titles the first one is loaded.
    m_generator->setPlaylistItems({m_inputs.filePath(QStringLiteral("VTS_01_1.VOB"))});
    // The index lies in the temporary folder, although the input is the DVD folder.
    QVERIFY(run(call({{"input", "~"}, {"format", "MPEG Video"}, {"avisynthPreview", true}}))
                .contains(QLatin1String("MPEG2Source(d2v=\"") + m_temp.path()));
    // The list to index holds the title file and not the folder that was given as input.
    QCOMPARE(m_generator->filesToIndex(), QStringList{m_inputs.filePath(QStringLiteral("VTS_01_1.VOB"))});
}

void TestGenerator::unsafeValuesAreRefused_data()
{
    QTest::addColumn<Settings>("filtering");
    QTest::addColumn<Call>("call");
    // The beginning of the call that must not be written with the refused value.
    QTest::addColumn<QString>("absent");
    // Part of the one error message expected.
    QTest::addColumn<QString>("error");

    // A double quote would end the string in the source line early, and the rest of the path would
    // be read as script text.
    QTest::newRow("a double quote in the input path")
        << Settings() << call({{"input", "~/in\".mkv"}}) << "FFVideoSource("
        << "double quote";
    // A line break would put what follows it on a script line of its own, here an Import.
    QTest::newRow("a line break in the input path")
        << Settings() << call({{"input", "~/in\nImport(\"x.avs\").mkv"}}) << "FFVideoSource("
        << "in";
    // Takes the same check through another source line, that of RawSource.
    QTest::newRow("a double quote in a playlist-free y4m path")
        << Settings() << call({{"input", "~/a\"b.y4m"}}) << "RawSource("
        << "double quote";
    // Two video streams are needed to bring the id into the source line. It is written as a bare
    // number, so text that is none must be refused.
    QTest::newRow("a stream id that is no number")
        << Settings() << call({{"videoCount", 2}, {"ffmpegId", "1) Import(\"x.avs\""}}) << "FFVideoSource("
        << "stream id";
    // The "!" puts the text past the field's own check, so the refusal has to come from the
    // generator when it writes the line.
    QTest::newRow("memory text of an edited profile")
        << Settings{{"!avisynthMemoryMax", "768) Import(\"x.avs\""}} << call({}) << "SetMemoryMax("
        << "avisynthMemoryMax";
    QTest::newRow("thread text of an edited profile")
        << Settings{{"!mtModeThreads", "4) Import(\"x.avs\""}} << call({}) << "SetMTMode("
        << "mtModeThreads";
    // No "!" here: the path field takes free text, so the quote is first noticed when the logo
    // line is written.
    QTest::newRow("logo path with a double quote")
        << Settings{{"addLogo", true}, {"logoPath", "~/lo\"go.png"}} << call({}) << "addLogo("
        << "double quote";
    // "1,y=2" would turn one argument into two.
    QTest::newRow("logo offset of an edited profile")
        << Settings{{"addLogo", true}, {"logoPath", "~/logo.png"}, {"!logoXOffset", "1,y=2"}} << call({}) << "addLogo("
        << "logoXOffset";
}

void TestGenerator::unsafeValuesAreRefused()
{
    QFETCH(Settings, filtering);
    QFETCH(Call, call);
    QFETCH(QString, absent);
    QFETCH(QString, error);
    apply(m_filtering, filtering);
    MessageRecorder messages;
    // Asks for the script in each row, so that a missing line comes from the refusal and not from
    // a run without need.
    call.avisynthPreview = true;
    const QString script = run(call);
    QVERIFY2(!script.contains(absent), qPrintable(script));
    // Four of the rows carry this Import in their value; it must not turn up in any other line
    // either.
    QVERIFY2(!script.contains(QLatin1String("Import(\"x.avs\")")), qPrintable(script));
    const QStringList errors = messages.texts(ERROR);
    // One refused value gives one message, even where a value is used more than once.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
}

// Calls the source handler directly, as this small script is made apart from generateScript. It
// goes through the three kinds of answer: the script itself, "error", and "exists" when the
// key-frame file is already there.
void TestGenerator::keyFrameScript()
{
    AvisynthSourceHandler *handler = m_generator->sourceHandler();
    const QString input = m_inputs.filePath(QStringLiteral("in.mkv"));
    const QString keyFrames = m_temp.filePath(QStringLiteral("in_iFrames.txt"));
    MessageRecorder messages;
    // Two video streams with the id "0" give track=0 in the source line. The file of key frames
    // must not exist yet, or the answer would be "exists".
    const QString script = handler->addKeyFrameLogging(m_temp.path(), QStringLiteral("_S_"), input, keyFrames, 2,
                                                       QStringLiteral("0"), false, false);
    // The script has neither memory nor MT lines, just the load, the source and the writer. The
    // condition stands in triple quotes because it holds double quotes itself; it turns the
    // picture type into a letter, and the frame number is written where that is "I".
    QCOMPARE(
        script.split(QLatin1Char('\n')),
        resolved({cPlugin("ffms2.dll"),
                  "FFVideoSource(\"~/in.mkv\",cachefile=\"" + index("in.mkv", ".ffindex") + "\",fpsnum=25,track=0)",
                  "writefileif(\"%/in_iFrames.txt\",\"\"\"chr(FFPICT_TYPE)==\"I\" \"\"\",\"current_frame\")"}));
    QCOMPARE(messages.texts(ERROR), QStringList());

    QCOMPARE(handler->addKeyFrameLogging(m_temp.path(), QString(), m_inputs.filePath(QStringLiteral("in.mp4")),
                                         keyFrames, 1, QString(), false, false),
             QStringLiteral("error"));
    QVERIFY(messages.contains(ERROR, QStringLiteral("Input is not mkv compatible")));
    // A quote in the name of the written file is refused like one in an input path.
    QCOMPARE(handler->addKeyFrameLogging(m_temp.path(), QString(), input, m_temp.filePath(QStringLiteral("a\"b.txt")),
                                         1, QString(), false, false),
             QStringLiteral("error"));

    // Creates the file the first script would have written, so the same input is now answered with
    // "exists".
    QVERIFY(writeFile(keyFrames));
    // The refusals above left error messages, which would spoil the check below.
    messages.clear();
    QCOMPARE(handler->addKeyFrameLogging(m_temp.path(), QString(), input, keyFrames, 1, QString(), false, false),
             QStringLiteral("exists"));
    QCOMPARE(messages.texts(ERROR), QStringList());
}

// The index file is made after the script has named it, which marks it as the program's own.
// Deleting the generator must remove it and leave other files in the folder alone.
void TestGenerator::namedIndexFilesAreRemovedWithTheGenerator()
{
    QVERIFY(!run(call({{"avisynthPreview", true}})).isEmpty());
    const QStringList inputs = m_generator->filesToIndex();
    QCOMPARE(inputs, QStringList{m_inputs.filePath(QStringLiteral("in.mkv"))});
    // The same path as in the script's cachefile argument; it carries the computed name and not
    // simply "in".
    const QString indexFile = m_generator->getCacheFileFor(inputs.first());
    QVERIFY(indexFile.startsWith(m_temp.path()));
    // Stands in for the indexer: the removal depends on the path, not on the content.
    QVERIFY(writeFile(indexFile));
    // A file of the user's beside it stays.
    const QString userFile = m_temp.filePath(QStringLiteral("in.ffindex"));
    QVERIFY(writeFile(userFile));
    // The next run moves the index file to the created ones.
    QVERIFY(!run(call({{"input", "~/other.mkv"}, {"avisynthPreview", true}})).isEmpty());
    // getCacheFileFor covers the current run, and the created files gather those of earlier runs.
    QVERIFY(m_generator->createdIndexFiles().contains(indexFile));
    delete m_generator;
    // cleanup() would otherwise delete the generator a second time.
    m_generator = nullptr;
    QVERIFY(!QFileInfo::exists(indexFile));
    QVERIFY(QFileInfo::exists(userFile));
}

// A file that stood where a script names its index (an index of the user's
// own under that name) is not the program's: it stays when the generator
// goes, and so do the companions that stood beside it.
void TestGenerator::indexNameAUsersFileHeldStaysWithTheGenerator()
{
    // This run serves to learn the name the index will have; the file itself does not exist yet.
    QVERIFY(!run(call({{"avisynthPreview", true}})).isEmpty());
    const QString indexFile = m_generator->getCacheFileFor(m_generator->filesToIndex().first());
    delete m_generator;
    // A new generator knows nothing of the first run, so the file written next counts as there
    // before any script of this one.
    m_generator = new AvisynthFileGenerator(m_filtering, m_mainTab, m_subtitles, m_global, m_plugins.path());
    // The order is the point of the test: the file has to exist before the run that names it.
    QVERIFY(writeFile(indexFile, "the user's index"));
    QVERIFY(!run(call({{"avisynthPreview", true}})).isEmpty());
    QCOMPARE(m_generator->getCacheFileFor(m_generator->filesToIndex().first()), indexFile);
    QVERIFY(!run(call({{"input", "~/other.mkv"}, {"avisynthPreview", true}})).isEmpty());
    // The file is listed among the created ones all the same, so the list alone must not decide
    // what gets deleted.
    QVERIFY(m_generator->createdIndexFiles().contains(indexFile));
    delete m_generator;
    m_generator = nullptr;
    QFile file(indexFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares the content, as a file that was removed and made again would still exist.
    QCOMPARE(file.readAll(), QByteArray("the user's index"));
}

// Uses a real clip and the real indexer, so it also shows that the name in the script is the one
// the indexer writes to.
void TestGenerator::theScriptsIndexFileIsMadeByTheRealIndexer()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    const QString input = m_inputs.filePath(QStringLiteral("clip.mkv"));
    // Copied into the input folder so that "~" reaches it; the copy has its own name, and with it
    // an index no other test has touched.
    QVERIFY(QFile::copy(clip, input));
    const QString script = run(call({{"input", "~/clip.mkv"}, {"avisynthPreview", true}}));
    // Has to be read after the run, which is what sets up the files to index.
    const QString indexFile = m_generator->getCacheFileFor(input);
    QVERIFY(script.contains(QStringLiteral("cachefile=\"") + indexFile + QLatin1Char('"')));

    // Connected before the indexing starts, since the signal may already come during
    // createIndexFiles().
    QSignalSpy finished(&m_generator->indexer(), &AvisynthIndexer::indexingIsFinished);
    MessageRecorder messages;
    m_generator->createIndexFiles();
    // Covers both ways: the signal came during the call, or the event loop has to run until it
    // does. wait() alone would miss a signal sent earlier and run into its time limit.
    QVERIFY(finished.count() == 1 || finished.wait(TestTimeouts::ms(20000)));
    QCOMPARE(messages.texts(ERROR), QStringList());
    // An empty file would mean that the name was taken but nothing was indexed.
    QVERIFY(QFileInfo(indexFile).size() > 0);

    // An index that exists is not made again: the chain ends at once.
    m_generator->createIndexFiles();
    // Checked without waiting: the second signal must be sent inside the call, since no indexer is
    // started.
    QCOMPARE(finished.count(), 2);
}

// As in the other test program, a console application is enough; the .moc include below it is
// needed for the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
