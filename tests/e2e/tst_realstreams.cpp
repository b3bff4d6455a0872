#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "support/EndToEndFixture.h"
#include "support/ConversionRun.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SavedFileRecords.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// Streams of the kinds users have, each through the real program as a user
// starts it ("-autoAdd addStart", offscreen, the settings scripts/run.sh
// writes: audio "auto add (all)", subtitles passed through), into mkv and,
// where the container takes the streams, mp4: a DVD folder with a VobSub
// subtitle (mencoder aborts on its way out after writing the pair whole), a
// Matroska file whose name ends in .mp4, an ASS subtitle in two styles with
// its font attached, Theora with Vorbis in Ogg. Every stream must reach the
// result, each as long as it went in. Beside them, what fails must fail with
// its reason: a subtitle a stand-in tool cannot extract, a muxer that ends
// with an error code (its name, code and last error line in the queue row
// and on the console, never "finished!"), an input removed while its job
// waited. The runs of all rows start together, a few at a time, before the
// rows are checked.
class TestRealStreams : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealStreams()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder",
                           "dvdauthor", "spumux", "lsdvd"})
    {
    }

private slots:
    void initTestCase();
    void streamsComeThrough_data();
    void streamsComeThrough();
    void inputGoneWhileQueued();

private:
    using Run = RealInputRuns::Run;

    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::beep;
using RealInputRuns::lavfi;
using RealInputRuns::runTool;

// What a row expects: every stream in the result, or a failure whose
// reason names the texts.
enum class Outcome { Kept, Fails };

struct StreamRow
{
    const char *name;
    const char *input;
    const char *container;
    const char *settings;
    Outcome outcome;
    const char *fakeTool;
    const char *fakeScenario;
    // "|"-separated texts the console holds: the reason of a failure.
    const char *reason;
};

// A DVD title counts as the film only from ten minutes on unless the user
// sets no minimum; the title here has the 20 s below which a title is a menu.
const char *const anyDvdTitle = "GlobalDataModel/dvdTitleMinimumLength=0";

const StreamRow streamRows[] = {
    {"DVD with a VobSub subtitle, mkv", "vobsubdvd", "mkv", anyDvdTitle, Outcome::Kept, "", "", ""},
    {"DVD with a VobSub subtitle, mp4", "vobsubdvd", "mp4", anyDvdTitle, Outcome::Kept, "", "", ""},
    {"Matroska named .mp4 with an SRT subtitle, mkv", "matroska.mp4", "mkv", "", Outcome::Kept, "", "", ""},
    {"Matroska named .mp4 with an SRT subtitle, mp4", "matroska.mp4", "mp4", "", Outcome::Kept, "", "", ""},
    {"ASS subtitle in two styles with its font attached, mkv", "styled.mkv", "mkv", "", Outcome::Kept, "", "", ""},
    {"Theora and Vorbis in Ogg, mkv", "theora.ogv", "mkv", "", Outcome::Kept, "", "", ""},
    {"Theora and Vorbis in Ogg, mp4", "theora.ogv", "mp4", "", Outcome::Kept, "", "", ""},
    // Named as sound alone is, though it holds a picture.
    {"Theora and Vorbis in Ogg named .ogg, mkv", "theora.ogg", "mkv", "", Outcome::Kept, "", "", ""},
    {"Opus in Ogg beside Theora, mkv", "opus.ogv", "mkv", "", Outcome::Kept, "", "", ""},

    // A stream that truly can't be extracted: the stand-in exits 1 and
    // writes nothing.
    {"fake mencoder that fails: the DVD's subtitle fails the run with its reason", "vobsubdvd", "mkv", anyDvdTitle,
     Outcome::Fails, "mencoder", "exit 1\n", "No job for |could not be extracted|mencoder exited with code 1"},
    {"fake mkvextract that fails: the subtitle of a Matroska named .mp4 fails the run with its reason",
     "matroska.mp4", "mkv", "", Outcome::Fails, "mkvextract", "exit 1\n",
     "No job for |could not be extracted|mkvextract exited with code 1"},
    // A muxer that refuses its input: its name, code and last error line.
    {"fake mkvmerge that ends with code 2: the job says which tool failed and why", "matroska.mp4", "mkv", "",
     Outcome::Fails, "mkvmerge",
     "[match --version]\nout mkvmerge v74.0.0 ('You Oughta Know') 64-bit\n[default]\n"
     "out Error: The type of file 'x' could not be recognized.\nexit 2\n",
     "mkvmerge exited with code 2: Error: The type of file 'x' could not be recognized."},
};

QStringList streamWords(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString fontFile()
{
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
        if (QFileInfo(QLatin1String(path)).isFile())
            return QLatin1String(path);
    }
    return QString();
}

// The style names an ASS text defines and those its dialogue lines use.
QStringList assStyles(const QByteArray &text, const char *prefix, int field)
{
    QStringList names;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QString name = QString::fromUtf8(line.mid(int(qstrlen(prefix)))).split(QLatin1Char(',')).value(field).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

const QByteArray styledSubtitle =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n"
    "Style: Sign,DejaVu Sans,14,&H0000FFFF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,1,0,8,10,10,10,1\n"
    "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.50,0:00:01.50,Default,,0,0,0,,Hello\n"
    "Dialogue: 0,0:00:01.00,0:00:02.50,Sign,,0,0,0,,A sign\n";

} // namespace

QString TestRealStreams::makeInput(const QString &name)
{
    const QString folder = m_table.inputs.path();
    const QString h264 = QStringLiteral("-c:v libx264 -preset veryfast -pix_fmt yuv420p");
    auto clip = [](const QString &file, const QStringList &arguments) { return TestMedia::makeClip(file, arguments); };
    // A small picture where the size plays no part: each encode and decode
    // of it costs the table's rows time and checks nothing more.
    const QStringList picture = lavfi(QStringLiteral("testsrc2=size=160x96:rate=25:duration=3"));
    const QStringList sound = lavfi(beep(48000, 3));

    if (name == QLatin1String("vobsubdvd")) {
        // The program stream of the real-input table's PAL DVD, with a
        // VobSub subtitle that spumux renders from SRT.
        const QString mpeg = clip(QStringLiteral("paldvd.mpg"),
                                  lavfi(QStringLiteral("testsrc2=size=352x288:rate=25:duration=21")) + lavfi(beep(48000, 21))
                                      + streamWords(QStringLiteral("-target pal-dvd -s 352x288 -aspect 4:3 -b:v 1000k "
                                                                   "-c:a ac3 -b:a 192k")));
        const QString srt = TestMedia::auxiliaryFile(
            QStringLiteral("realstreams_dvd.srt"),
            "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:03,000\nAgain\n");
        const QString font = fontFile();
        if (mpeg.isEmpty() || srt.isEmpty() || font.isEmpty())
            return QString();
        const QString xml = QDir(folder).filePath(QStringLiteral("spumux.xml"));
        const QByteArray control =
            "<subpictures format=\"PAL\"><stream><textsub filename=\"" + srt.toUtf8() + "\" characterset=\"UTF-8\" "
            "fontsize=\"28.0\" font=\"" + font.toUtf8() + "\" horizontal-alignment=\"center\" "
            "vertical-alignment=\"bottom\" subtitle-fps=\"25\" movie-fps=\"25\" movie-width=\"352\" "
            "movie-height=\"288\"/></stream></subpictures>\n";
        const QString subtitled = QDir(folder).filePath(QStringLiteral("vobsub.mpg"));
        if (!ProgramRun::writeFile(xml, control)
            || !runTool(QStringLiteral("spumux"), {QStringLiteral("-s"), QStringLiteral("0"), xml}, {}, mpeg, subtitled))
            return QString();
        m_table.references.insert(name, subtitled);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
        const QString dvd = QDir(folder).filePath(name);
        if (!runTool(QStringLiteral("dvdauthor"),
                     {QStringLiteral("-o"), dvd, QStringLiteral("-t"), QStringLiteral("-s"), QStringLiteral("en"), subtitled},
                     environment)
            || !runTool(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), dvd, QStringLiteral("-T")}, environment))
            return QString();
        return QFileInfo::exists(dvd + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")) ? dvd : QString();
    }
    // The files of the picture and the sound above (and an SRT, input 2)
    // come from one ffmpeg run that reads the sources once.
    const QString srt = TestMedia::auxiliaryFile(
        QStringLiteral("realstreams_en.srt"),
        "1\n00:00:00,500 --> 00:00:01,200\nHello\n\n2\n00:00:01,400 --> 00:00:02,500\nAgain\n");
    if (srt.isEmpty())
        return QString();
    const QStringList inputs = picture + sound + QStringList{QStringLiteral("-i"), srt};
    const QString theora = QStringLiteral("-map 0:v -map 1:a -c:v libtheora -q:v 5 -c:a libvorbis -f ogg");
    const QList<QPair<QString, QStringList>> outputs{
        // Saved as Matroska under an mp4 name, as a renamed download is.
        {QStringLiteral("matroska.mp4"),
         streamWords(QStringLiteral("-map 0:v -map 1:a -map 2:s ") + h264
                     + QStringLiteral(" -c:a aac -c:s srt -metadata:s:s:0 language=eng -f matroska"))},
        {QStringLiteral("styled-av.mkv"), streamWords(QStringLiteral("-map 0:v -map 1:a ") + h264 + QStringLiteral(" -c:a aac"))},
        {QStringLiteral("theora.ogv"), streamWords(theora)},
        {QStringLiteral("theora.ogg"), streamWords(theora)},
        {QStringLiteral("opus.ogv"),
         streamWords(QStringLiteral("-map 0:v -map 1:a -c:v libtheora -q:v 5 -c:a libopus -f ogg"))},
    };
    if (name == QLatin1String("styled.mkv")) {
        // An anime release: ASS in two styles, its font attached.
        const QString av = TestMedia::makeClipOf(inputs, outputs, QStringLiteral("styled-av.mkv"));
        const QString ass = TestMedia::auxiliaryFile(QStringLiteral("realstreams_styled.ass"), styledSubtitle);
        const QString font = fontFile();
        if (av.isEmpty() || ass.isEmpty() || font.isEmpty())
            return QString();
        const QString made = QDir(folder).filePath(name);
        return runTool(QStringLiteral("mkvmerge"),
                       {QStringLiteral("-q"), QStringLiteral("-o"), made, av, QStringLiteral("--language"),
                        QStringLiteral("0:jpn"), ass, QStringLiteral("--attachment-mime-type"),
                        QStringLiteral("application/x-truetype-font"), QStringLiteral("--attach-file"), font})
                   ? made
                   : QString();
    }
    for (const auto &output : outputs) {
        if (output.first == name)
            return TestMedia::makeClipOf(inputs, outputs, name);
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealStreams::initTestCase()
{
    if (!prepare())
        return;
    REQUIRE(!fontFile().isEmpty(), "the DejaVu font (fonts-dejavu-core)");
    const QString problem = m_table.makeInputs(streamRows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The rows are not about the encoder's two passes.
    m_table.settings << RealInputRuns::x264OnePass;
    for (const StreamRow &row : streamRows) {
        Run &run = m_table.addRun(row.name, row.input, row.container, row.settings);
        run.fakeTool = QLatin1String(row.fakeTool);
        run.fakeScenario = QLatin1String(row.fakeScenario);
    }
    // Rows of the same container and settings on files of different names
    // share one start, each checking its own job and result; a row with a
    // stand-in tool has a start of its own.
    m_table.shareStarts = true;
    m_table.runAll();
}

void TestRealStreams::streamsComeThrough_data()
{
    QTest::addColumn<int>("index");
    int index = 0;
    for (const StreamRow &row : streamRows)
        QTest::newRow(row.name) << index++;
}

void TestRealStreams::streamsComeThrough()
{
    QFETCH(int, index);
    QVERIFY(size_t(index) < m_table.runs.size());
    const StreamRow &row = streamRows[index];
    const Run &run = *m_table.runs.at(size_t(index));
    const QByteArray tail = run.console.right(3000);
    QVERIFY2(run.ended, tail.constData());

    if (row.outcome == Outcome::Fails) {
        QVERIFY2(run.exitCode != 0, tail.constData());
        for (const QString &text : QString::fromUtf8(row.reason).split(QLatin1Char('|')))
            QVERIFY2(run.console.contains(text.toUtf8()), qPrintable(text + QStringLiteral("\n") + QString::fromUtf8(tail)));
        // A job that failed never reads as finished.
        QVERIFY2(!run.console.contains(" finished!"), tail.constData());
        QVERIFY2(!run.console.contains("Crash: "), tail.constData());
        if (run.console.contains("Job ") && run.console.contains(" started: ")) {
            // The failed sub-job's row keeps the reason: the saved queue
            // holds it as the program closed.
            const QString autosave = run.dir->filePath(QStringLiteral("config/Vidrax/autosavedJobs.xml"));
            QFile file(autosave);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(autosave));
            bool rowSaysWhy = false;
            for (const QString &text : QString::fromUtf8(file.readAll().mid(3)).split(JobListText::separator())) {
                const Job job(text);
                rowSaysWhy = rowSaysWhy || (job.state() == CRASHED && job.progress().contains(QString::fromUtf8(row.reason)));
            }
            QVERIFY2(rowSaysWhy, "no failed row names the reason");
        }
        // Nothing the failed run extracted stays beside the output folder.
        QCOMPARE(QDir(run.dir->path()).entryList({QStringLiteral("*.idx"), QStringLiteral("*.sub"), QStringLiteral("*.srt")},
                                                 QDir::Files),
                 QStringList());
        return;
    }

    QVERIFY2(run.exitCode == 0 && run.jobFinished(), tail.constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), tail.constData());
    const InputComparison::MediaFacts input = InputComparison::read(run.reference);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    const QStringList differences = InputComparison::differences(input, result);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    // The extraction's files went to the job's folders, not beside them,
    // and the temporary folder holds nothing of the job once it is done.
    QCOMPARE(QDir(run.dir->path()).entryList({QStringLiteral("*.idx"), QStringLiteral("*.sub"), QStringLiteral("*.srt")},
                                             QDir::Files),
             QStringList());
    QCOMPARE(QDir(run.dir->filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());

    // Attachments and subtitle styles of the input stay with the result.
    // The comparison's probes hold every stream's fields and tags.
    const QJsonObject probedInput = InputComparison::probe(run.reference);
    const QJsonObject probedResult = InputComparison::probe(output);
    QStringList fontsIn;
    QStringList fontsOut;
    for (const QJsonObject &stream : ConversionRun::streamsOf(probedInput, QStringLiteral("attachment")))
        fontsIn << stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("filename")).toString();
    for (const QJsonObject &stream : ConversionRun::streamsOf(probedResult, QStringLiteral("attachment")))
        fontsOut << stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("filename")).toString();
    QCOMPARE(fontsOut, fontsIn);
    for (const QJsonObject &stream : ConversionRun::streamsOf(probedInput, QStringLiteral("subtitle"))) {
        if (stream.value(QStringLiteral("codec_name")).toString() != QLatin1String("ass"))
            continue;
        QString problem;
        const QByteArray before = InputComparison::toolOutput(
            QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), run.reference,
                                       QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-c"),
                                       QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("ass"), QStringLiteral("-")},
            &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QByteArray after = InputComparison::toolOutput(
            QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), output,
                                       QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-c"),
                                       QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("ass"), QStringLiteral("-")},
            &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(assStyles(after, "Style:", 0), assStyles(before, "Style:", 0));
        QCOMPARE(assStyles(after, "Dialogue:", 3), assStyles(before, "Dialogue:", 3));
        QCOMPARE(assStyles(before, "Dialogue:", 3), (QStringList{QStringLiteral("Default"), QStringLiteral("Sign")}));
    }
}

// A queued job whose input was removed before it ran fails saying so,
// naming the input.
void TestRealStreams::inputGoneWhileQueued()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(output) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(config + QStringLiteral("/Vidrax"),
                                         QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                     QStringLiteral("MainTabModel/audioHandling=auto add (all)")}
                                             + ConversionRun::runSettings(output, temp)));
    // The queue as the program saved it: one waiting job that copies an
    // input which is gone by the time the program starts again.
    const QString gone = dir.filePath(QStringLiteral("holiday gone.mkv"));
    const QString result = QDir(output).filePath(QStringLiteral("holiday gone.mkv"));
    Job job;
    job.setId(QStringLiteral("09_00_00_0001_01_muxing"));
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(QStringLiteral("ffmpeg -y -i \"%1\" -c copy \"%2\"").arg(gone, result));
    // Its temporary folder is one the program made for it.
    QString problem;
    const QString jobTemp = JobFolders::makeJobFolder(temp, &problem);
    QVERIFY2(!jobTemp.isEmpty(), qPrintable(problem));
    job.setTempPath(jobTemp);
    job.setOutputFolder(output);
    job.setOutput(result);
    const QStringList texts = SavedFileRecords::asThisReleaseWrites(config + QStringLiteral("/Vidrax"), {job.toString()},
                                                                    {{QStringLiteral("09_00_00_0001"), {gone}}});
    QVERIFY(ProgramRun::writeFile(config + QStringLiteral("/Vidrax/autosavedJobs.xml"),
                                  QByteArray("\xEF\xBB\xBF") + texts.join(JobListText::separator()).toUtf8()));
    // A run of its own starts the queue, the saved job with it.
    const QString present = m_table.given.value(QStringLiteral("theora.ogv"));
    QVERIFY(!present.isEmpty());
    QByteArray console;
    ConversionRun::convert(dir.path(), config, present, 180000, console);
    QVERIFY2(console.contains(QStringLiteral("The input %1 is gone").arg(gone).toUtf8()), console.right(3000).constData());
    QVERIFY2(!console.contains("Job 09_00_00_0001 finished!"), console.right(3000).constData());
    QVERIFY(!QFileInfo::exists(result));
}

QTEST_GUILESS_MAIN(TestRealStreams)
#include "tst_realstreams.moc"
