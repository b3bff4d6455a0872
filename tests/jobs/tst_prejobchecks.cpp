/*
 * Runs the checks made before a job is queued against models built in memory and compares what
 * comes out: whether the request may pass, the reasons for a refusal, the question asked and the
 * messages sent. A Request starts out passing, a test row changes a few of its values, and run()
 * hands its inputs to PreJobChecks::doChecks and turns the callback into a number. The reasons are
 * read afterwards from PreJobChecks::refusals(), which is shared state and not part of the
 * Request. The temporary folder, the Request and the presenter's scope are made anew for each row,
 * so rows do not depend on each other's changes.
 */
#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "jobs/checks/PreJobChecks.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "QueueEntries.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Spelled as escaped bytes and read as UTF-8, so the name does not depend on the encoding the
// compiler assumes for this file.
const QString nonLatin1 = QString::fromUtf8("\xe8\xa7\x86");
// The category of the rows whose request is refused with reasons.
constexpr uint refused = ~0u;

// Only the input path and the format are given, at positions 0 and 2 of the entry; the remaining
// fields are left to audioQueueEntry. The result is the text the audioQueue field holds.
QString audioEntry(const QString &input, const QString &format)
{
    return audioQueueEntry({{0, input}, {2, format}});
}

// A question that waits for the test to answer it, as a user would.
class DeferredPresenter : public RecordingPresenter
{
public:
    // Records the question but keeps the callback instead of calling it, so doChecks returns while
    // the request is still undecided. The test then calls pending itself, after it has changed
    // whatever it wants changed in between.
    void ask(QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
             QMessageBox::StandardButton, Answer answer) override
    {
        requests.append({Kind::Question, title, text, QString()});
        pending = std::move(answer);
    }
    // Empty until a question has been asked. A second question replaces the callback of the first,
    // so a test has to answer one before it starts the next request.
    Answer pending;
};

// A request that passes every check: x264 and AAC from a Matroska input into
// a Matroska output in a writable folder. Each test changes what it needs.
class Request
{
public:
    // Expects root to exist and creates tmp, out and app below it. The in folder is not created,
    // so the default input is just a path: the rules run here go by its name and the models. The
    // fields are added first, because the setters at the end write into them.
    explicit Request(const QString &root)
        : root(root)
    {
        QDir().mkpath(root + "/tmp");
        QDir().mkpath(root + "/out");
        QDir().mkpath(root + "/app");
        global.addStringField("defaultTempPath", root + "/tmp");
        global.addStringField("outputDir", QString());
        global.addStringField("defaultOutputPath", QString());
        global.addStringField("bdsup2sub++", QString());
        // MP4Box is configured unless a test takes it away.
        global.addStringField("MP4Box", "/usr/bin/MP4Box");
        // All of these start switched off, so a rule that depends on one stays quiet until a test
        // sets that flag.
        for (const char *flag : {"keepIntermediate", "forceFFmpegExtraction", "splitOutput", "mp4Hinting",
                                 "mp4FlatStore", "mp4ManualFastStart", "itunesCompatible", "ffmpegHasFdkAac"})
            global.addBoolField(flag, false);
        for (const char *field : {"input", "output", "videoHandling", "audioHandling", "targetStructure", "cutStartTime"})
            mainTab.addStringField(field, QString());
        for (const char *flag : {"generateStructure", "ffmpegHasLibBluray", "DVDSupport", "BluraySupport",
                                 "generateOutputName"})
            mainTab.addBoolField(flag, false);
        // The entry names the same path as the default input, so it counts as audio of the current
        // input. A test that wants another format or file replaces the whole queue text.
        audio.addStringField("audioQueue", audioEntry(input(), "aac"));
        subtitle.addStringField("subtitleQueue", QString());
        chapter.addStringField("chapters", QString());
        filtering.addBoolField("enforceFFmpegAsDecoder", false);
        // What the video rules read of the other models.
        mainTab.addStringField("currentSourceTitle", "1");
        filtering.addStringField("codec", QString());
        filtering.addStringField("hardware_value", QString());
        filtering.addBoolField("ignoreHardwareRestriction", false);
        filtering.addBoolField("outputInterlaced", false);
        filtering.addRangeField("outputWidth", 1280, 0, 8192, 1);
        filtering.addRangeField("outputHeight", 720, 0, 8192, 1);
        x264.addBoolField("cbrHD", false);

        stream = new StreamNode(&container, input());
        stream->setData("Video", new DataNode("root"));
        container.addStream(stream);

        // These pointers lead into this very object. A copied or moved Request would still hand
        // the checks the models of the old one, which is why the fixture keeps it behind a
        // unique_ptr and passes it by reference.
        inputs.globalModel = &global;
        inputs.audioModel = &audio;
        inputs.subtitleModel = &subtitle;
        inputs.chapterModel = &chapter;
        inputs.filteringModel = &filtering;
        inputs.mainTabModel = &mainTab;
        inputs.x264Model = &x264;
        inputs.xvidModel = &xvid;
        inputs.cudaH264Model = &cuda;
        inputs.vp8Model = &vp8;
        inputs.x265Model = &x265;
        inputs.divX265Model = &divX265;
        inputs.kvazaarModel = &kvazaar;
        inputs.currentContainer = &container;
        inputs.currentVideoStream = stream;
        // Both tools start with a version the checks accept. A test makes a version unknown by
        // removing the key and outdated by inserting another value under it.
        inputs.toolVersions = {{"mkvmerge", "74.0.0"}, {"mkvextract", "74.0.0"}};
        inputs.applicationFolder = root + "/app";
        // Set through the setters rather than directly, so that inputs and the main tab's fields
        // agree from the start.
        setInput(input());
        setOutput(root + "/out/a.mkv");
        setVideoHandling("x264");
        setAudioHandling("custom");
    }

    // The default input below root, whatever setInput stored since. Tests rely on this when they
    // build a list of inputs or a queue entry from it after changing the input.
    QString input() const { return root + "/in/a.mkv"; }
    void setInput(const QString &value) { setMainTab("input", inputs.input, value); }
    void setOutput(const QString &value) { setMainTab("output", inputs.output, value); }
    void setVideoHandling(const QString &value) { setMainTab("videoHandling", inputs.videoHandling, value); }
    void setAudioHandling(const QString &value) { setMainTab("audioHandling", inputs.audioHandling, value); }
    // The main window hands the checks the main tab's values as well.
    void setMainTab(const char *field, QString &handed, const QString &value)
    {
        // handed refers to the matching string in inputs, so the value passed along and the one in
        // the model change together. Setting just one of them would let two checks judge different
        // requests.
        handed = value;
        mainTab.setValue(field, value);
    }

    // Runs the chain; -1 when done was not called, else the result.
    int run()
    {
        // Stays -1 if doChecks returns while a question is still open. The callback writes to
        // locals of this method, so run() suits presenters that answer at once; the deferred test
        // calls doChecks itself with a list that outlives the wait.
        int result = -1;
        int calls = 0;
        PreJobChecks::doChecks(inputs, [&](bool passed) {
            result = passed ? 1 : 0;
            ++calls;
        });
        // A second call of done turns the result into -2, which matches neither 0 nor 1. Two calls
        // with true, for example, leave result at 1 and calls at 2, and the comparison in the test
        // still fails.
        return calls > 1 ? -2 : result;
    }

    QString root;
    GenericModel global{"GlobalDataModel"};
    GenericModel audio{"AudioModel"};
    GenericModel subtitle{"SubtitleModel"};
    GenericModel chapter{"ChapterModel"};
    GenericModel filtering{"FilteringModel"};
    GenericModel mainTab{"MainTabModel"};
    GenericModel x264{"x264Model"};
    GenericModel xvid{"xvidModel"};
    GenericModel cuda{"cudaH264Model"};
    GenericModel vp8{"VP8Model"};
    GenericModel x265{"x265Model"};
    GenericModel divX265{"DivX265Model"};
    GenericModel kvazaar{"KvazaarModel"};
    ContainerNode container;
    StreamNode *stream = nullptr;
    // Public so that tests can change what has no setter, such as tsMuxerCantBeUsed, toolVersions
    // or a model pointer, before they call run().
    PreJobCheckInputs inputs;
};

// Builds the whole expected refusal, line breaks included, since chain() compares complete texts.
// path may still hold %R, which chain() replaces later; what names the thing the user should
// choose anew, for example "input file" or "default temp path".
QString asciiRefusal(const QString &path, const QString &what)
{
    return path + " contains non-ASCII characters!\r\nProblem is: tsMuxeR does only support ASCII-characters!\r\n"
                  "About ASCII, see: https://en.wikipedia.org/wiki/ASCII\r\nYou need to choose another "
           + what + ",...\r\n... or change the output container.";
}

} // namespace

// QtTest calls init() before and cleanup() after each data row, not just each test function. Each
// _data slot fills the table for the slot of the same name without the suffix.
class PreJobChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chain_data();
    void chain();

    void programFolderQuestion_data();
    void programFolderQuestion();
    void answerAfterTheModelsWentAway();
    void inputWarnings_data();
    void inputWarnings();
    void outputContainer_data();
    void outputContainer();
    void asciiRuleTakesTheCurrentInputsAudio_data();
    void asciiRuleTakesTheCurrentInputsAudio();
    void mp4MuxedByFFmpeg_data();
    void mp4MuxedByFFmpeg();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Request> m_request;
    // Lives as long as the test object, so what it recorded and the answers queued in it would
    // carry over to the next row if init() did not clear them.
    RecordingPresenter m_presenter;
    // While it lives, questions from the checks reach m_presenter. It is declared after
    // m_presenter, so it is destroyed before the object it was given.
    std::unique_ptr<PresenterScope> m_scope;
};

void PreJobChecksTest::initTestCase()
{
    // Runs once, ahead of the first init(), so the tables are there for all rows.
    loadResources();
}

void PreJobChecksTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed QVERIFY leaves init() at once, before the Request is built. cleanup() copes with
    // that, as resetting an empty unique_ptr does nothing.
    QVERIFY(m_dir->isValid());
    m_request = std::make_unique<Request>(m_dir->path());
    m_presenter.requests.clear();
    m_presenter.questionAnswers.clear();
    m_scope = std::make_unique<PresenterScope>(&m_presenter);
}

// Undoes init() in reverse order. The folder goes last because its destructor deletes the tree
// from which the Request took its paths.
void PreJobChecksTest::cleanup()
{
    m_scope.reset();
    m_request.reset();
    m_dir.reset();
}

void PreJobChecksTest::chain_data()
{
    // change: what differs from the passing request ("+" joins several);
    // category and message: a message of that category, or (category
    // "refused") every reason the request is refused for, joined by "|"
    // ("%R" is the request's folder); none for a request that passes.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("passes");
    // Holds a message category or the value refused, which decides how chain() compares the
    // message. For rows that pass it is 0 and is not read.
    QTest::addColumn<uint>("category");
    QTest::addColumn<QString>("message");

    // The explicit reference type matters: without it the lambda would return a copy of the row
    // instead of the one QtTest keeps, into which the values have to be streamed.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    const QString missingOutputFolder = "The output folder %R/missing does not exist: choose one under Config → Path "
                                        "→ Output folder, or type an output in an existing folder into the field "
                                        "beside \"Generate:\" on the Main tab.";
    const QString flacIntoMp4 = "Error in audio job creation:\r\n\r\nFormat flac is not allowed for mp4 output!\r\nTo "
                                "queue it, choose an audio format mp4 output takes (AAC, AC-3, MP3) for that stream "
                                "on the Audio tab, or another output container: click the stream's entry in the "
                                "Audio tab's list, tick \"Reencode\" and choose the format as \"Audio format\".";
    const QString oldMkvmerge =
        "Official MkvToolnix does not support HEVC atm.!\r\nYou need to use Vusks mkvtoolnix tools!";
    const QString toolRemedy = "\r\nSet its path under Config → Tools (it is part of mkvtoolnix).";
    row("passing request") << "" << true << 0u << "";
    row("empty temp path") << "emptyTemp" << false << refused
                           << "Choose a temp folder first: Config → Path → Temp folder";
    // Here the outputDir setting names the missing folder while the output itself lies in an
    // existing one; the next row has it the other way round. Both have to give the same text.
    row("missing output folder setting") << "missingOutputDir" << false << refused << missingOutputFolder;
    row("output folder of the output") << "outputInMissingFolder" << false << refused << missingOutputFolder;
    // Both folders at once.
    row("no temp path and a missing output folder")
        << "emptyTemp+outputInMissingFolder" << false << refused
        << "Choose a temp folder first: Config → Path → Temp folder|" + missingOutputFolder;
    // Said only when no output folder is chosen anywhere; with one set, the
    // output file is what is missing.
    // A whole path typed would do as well as a folder: both ways are named.
    row("no output folder anywhere") << "noOutputFolder" << false << refused
                                     << "Give the output a name first: type its whole path into the field beside "
                                        "\"Generate:\" on the Main tab, or choose Config → Path → Output folder and "
                                        "tick \"Generate:\".";
    // chain() first clears the output for noOutputFolder and then sets it to "a.mkv" for bareName,
    // so a name without a folder is left, and the text has to quote that name.
    row("a bare name and no folder") << "noOutputFolder+bareName" << false << refused
                                     << "Say where a.mkv goes: type its whole path into the field beside "
                                        "\"Generate:\" on the Main tab, or choose Config → Path → Output folder.";
    row("output folder set, no output file") << "noOutputFolder+outputFolderSet" << false << refused
                                             << "Give the output a name first: type it into the field beside \"Generate:\" on "
                                                "the Main tab, or tick \"Generate:\" to name each output after its "
                                                "input.";
    // Every path made in it would split into several.
    row("output folder holding the list separator") << "separatorOutputDir" << false << refused
        << "The folder %R/a :*: b holds control characters or \" :*: \" in its name; no job can be made in it: "
           "choose another under Config → Path.";
    // Not a refusal with reasons: the request is turned down and the explanation goes out as an
    // ordinary message. For such rows chain() just looks for the text among the messages of that
    // category and leaves refusals() alone.
    row("empty output") << "emptyOutput" << false << uint(INFO) << " -> Empty video output -> nothing to do";
    row("no container") << "noContainer" << false << uint(LOG) << "Ignoring input,.. since current container is NULL,..";
    // The output lies in %R/missing as in the row with outputInMissingFolder, but outputDir is set
    // to the existing %R/out. That keeps the missing-folder text away and lets the write test
    // speak, with exactly one reason expected.
    row("output folder not writable") << "outputFolderNotAFolder" << false << refused
                                      << "Vidrax has no write access to the output folder!: %R/missing\nChoose another under Config → Path → "
                                         "Output folder, or type an output in a folder you may write to into the "
                                         "field beside \"Generate:\" on the Main tab.";
    // A file where the temporary folder should be takes no files, whoever runs.
    row("temporary folder not writable") << "tempNotAFolder" << false << refused
                                         << "Vidrax has no write access to the temporary folder!: %R/tmpfile\nChoose another "
                                            "under Config → Path → Temp folder.";
    // The temporary folder is as unusable as in the row above; keepIntermediate alone makes the
    // difference, so this row pins that the write test depends on that setting.
    row("temporary folder unused, intermediate files kept") << "tempNotAFolder+keepIntermediate" << true << 0u << "";
    row("tsMuxeR output outside Latin-1") << "latinOutput" << false << refused
                                          << asciiRefusal("%R/out/" + nonLatin1 + ".m2ts",
                                                          "name/folder for the output file");
    // The same output as in the row above. Once tsMuxeR is marked unusable its rule about names no
    // longer applies, and the request passes.
    row("tsMuxeR unusable skips the Latin-1 rule") << "latinOutput+noTsMuxeR" << true << 0u << "";
    // The suffix decides: a .mkv input may have such a name, while the .m2ts input of the next row
    // may not, unless ffmpeg is forced to do the extraction.
    row("non-tsMuxeR input outside Latin-1") << "latinMkvInput" << true << 0u << "";
    row("tsMuxeR input outside Latin-1") << "latinTsInput" << false << refused
                                         << asciiRefusal("%R/in/" + nonLatin1 + ".m2ts", "input file");
    row("tsMuxeR input outside Latin-1, ffmpeg extracts") << "latinTsInput+forceFFmpeg" << true << 0u << "";
    // The input becomes a list of two paths joined by " :*: ", with the .m2ts outside Latin-1
    // first and the default a.mkv after it. The refusal has to name that single path, not the
    // whole list.
    row("second input outside Latin-1") << "latinSecondInput" << false << refused
                                        << asciiRefusal("%R/in/" + nonLatin1 + ".m2ts", "input file");
    // The input rule and the audio rule each say it.
    row("audio input outside Latin-1")
        << "latinAudioInput" << false << refused
        << asciiRefusal("%R/in/" + nonLatin1 + ".ts", "input file") + "|Error in audio job creation:\r\n"
               + asciiRefusal("%R/in/" + nonLatin1 + ".ts", "name/folder for the input file");
    // Input and output have plain names here; the temp path alone is at fault, and it counts
    // because the output is .m2ts. With the default .mkv output, in the next row, the same temp
    // path passes.
    row("temp path after a tsMuxeR output") << "latinTemp+m2tsOutput" << false << refused
                                            << asciiRefusal("%R/" + nonLatin1, "default temp path");
    row("temp path without a tsMuxeR path") << "latinTemp" << true << 0u << "";
    row("no input and no audio") << "noInput+audioIgnored" << false << uint(GUI) << " -> did not pass checkAscii";
    row("unknown container") << "unknownContainer" << false << uint(GUI) << " -> did not pass checkContainer";
    row("mp4 split with hinting") << "mp4Output+split+hinting" << false << refused
                                  << "Sorry, but atm. you can't use split together with hinting or flat storage.";
    // The outputs are a.mkv and b.mp4. The rule must look past the first output, since split with
    // hinting alone is fine for mkv, as the next row shows.
    row("second output mp4 split with flat storage")
        << "twoOutputs+split+flat" << false << refused
        << "Sorry, but atm. you can't use split together with hinting or flat storage.";
    row("mkv split with hinting") << "split+hinting" << true << 0u << "";
    row("audio refusal with its remedy") << "flac+mp4Output" << false << refused << flacIntoMp4;
    row("audio ignored") << "flac+mp4Output+audioIgnored" << true << 0u << "";
    // Every check runs: one request hears of all that stops it.
    row("subtitle and video refusals together")
        << "missingSubtitle+x265+oldMkvmerge" << false << refused
        << "Subtitle %R/missing.srt does not exist but are listed in the subtitle queue,..|" + oldMkvmerge;
    row("audio and subtitle refusals together")
        << "flac+mp4Output+missingSubtitle" << false << refused
        << flacIntoMp4 + "|Subtitle %R/missing.srt does not exist but are listed in the subtitle queue,..";
    // The reasons are compared as one joined text, so their order counts too: the output folder
    // comes before the audio. The two rows before this one fix audio before subtitle and subtitle
    // before video.
    row("audio refusal and a missing output folder together")
        << "flac+mp4Output+missingOutputDir" << false << refused << missingOutputFolder + "|" + flacIntoMp4;
    row("HEVC with an old mkvmerge")
        << "x265+oldMkvmerge" << false << refused
        << oldMkvmerge;
    row("HEVC with the installed mkvmerge") << "x265" << true << 0u << "";
    row("mkvmerge version unknown") << "noMkvmerge" << false << refused
                                    << "Can't use mkvmerge without knowing it's version!" + toolRemedy;
    // The suffix is given as .MKV, so the output has to be recognised as Matroska without regard
    // to letter case for the mkvmerge rule to apply.
    row("upper-case MKV output needs mkvmerge") << "upperMkvOutput+noMkvmerge" << false << refused
                                                << "Can't use mkvmerge without knowing it's version!" + toolRemedy;
    row("mkvextract version unknown") << "noMkvextract" << false << refused
                                      << "Can't use mkvextract without knowing it's version!" + toolRemedy;
    // The same missing version refuses the default .mkv input in the row above, so the need for
    // mkvextract follows from the input and not from the .mkv output, which both rows share.
    row("mkvextract not needed for avi input") << "aviInput+noMkvextract" << true << 0u << "";
}

// Applies the named changes to the passing request, runs all checks once and then judges by kind
// of row: passing, refused with reasons, or stopped with a message of some category.
void PreJobChecksTest::chain()
{
    QFETCH(QString, change);
    QFETCH(bool, passes);
    QFETCH(uint, category);
    QFETCH(QString, message);

    Request &request = *m_request;
    const QString root = request.root;
    // Splits for example "flac+mp4Output+audioIgnored" into three names; the empty text of the
    // passing row gives an empty list and changes nothing.
    const QStringList changes = change.split('+', Qt::SkipEmptyParts);
    // Compares whole names, with letter case. A name has to match one of the conditions below
    // exactly, as one that matches none leaves the request as it was.
    const auto has = [&changes](const char *name) { return changes.contains(QLatin1String(name)); };
    // The conditions run in this fixed order, whatever the order of the names in the row, and a
    // later one may overwrite an earlier one. A new change that sets the output or a folder has to
    // be placed with that in mind.
    if (has("emptyTemp"))
        request.global.setValue("defaultTempPath", QString());
    if (has("missingOutputDir"))
        request.global.setValue("outputDir", root + "/missing");
    if (has("separatorOutputDir")) {
        // The folder is really created, so the refusal can come from its name and not from its
        // absence.
        QVERIFY(QDir().mkpath(root + "/a :*: b"));
        request.global.setValue("outputDir", root + "/a :*: b");
    }
    if (has("outputInMissingFolder"))
        request.setOutput(root + "/missing/a.mkv");
    if (has("noOutputFolder")) {
        request.global.setValue("outputDir", QString());
        request.setOutput(QString());
    }
    if (has("bareName"))
        request.setOutput("a.mkv");
    if (has("outputFolderSet"))
        request.global.setValue("defaultOutputPath", root + "/out");
    // Gives both cases an existing output folder, so that the texts about a missing or unchosen
    // folder do not appear in place of the one the row expects.
    if (has("emptyOutput") || has("outputFolderNotAFolder"))
        request.global.setValue("outputDir", root + "/out");
    if (has("emptyOutput"))
        request.setOutput(QString());
    if (has("outputFolderNotAFolder"))
        request.setOutput(root + "/missing/a.mkv");
    if (has("tempNotAFolder")) {
        QVERIFY(writeFile(root + "/tmpfile", "x"));
        request.global.setValue("defaultTempPath", root + "/tmpfile");
    }
    if (has("keepIntermediate"))
        request.global.setValue("keepIntermediate", true);
    if (has("noContainer"))
        request.inputs.currentContainer = nullptr;
    if (has("latinOutput"))
        request.setOutput(root + "/out/" + nonLatin1 + ".m2ts");
    if (has("noTsMuxeR"))
        request.inputs.tsMuxerCantBeUsed = true;
    if (has("latinMkvInput"))
        request.setInput(root + "/in/" + nonLatin1 + ".mkv");
    if (has("latinTsInput"))
        request.setInput(root + "/in/" + nonLatin1 + ".m2ts");
    if (has("latinSecondInput"))
        request.setInput(root + "/in/" + nonLatin1 + ".m2ts :*: " + request.input());
    if (has("latinAudioInput"))
        request.audio.setValue("audioQueue", audioEntry(root + "/in/" + nonLatin1 + ".ts", "aac"));
    if (has("forceFFmpeg"))
        request.global.setValue("forceFFmpegExtraction", true);
    if (has("latinTemp")) {
        QVERIFY(QDir().mkpath(root + "/" + nonLatin1));
        request.global.setValue("defaultTempPath", root + "/" + nonLatin1);
    }
    if (has("m2tsOutput"))
        request.setOutput(root + "/out/a.m2ts");
    if (has("noInput"))
        request.setInput(QString());
    if (has("audioIgnored"))
        request.setAudioHandling("ignore");
    if (has("unknownContainer"))
        request.setOutput(root + "/out/a.xyz");
    if (has("mp4Output"))
        request.setOutput(root + "/out/a.mp4");
    if (has("twoOutputs"))
        request.setOutput(root + "/out/a.mkv :*: " + root + "/out/b.mp4");
    if (has("split"))
        request.global.setValue("splitOutput", true);
    if (has("hinting"))
        request.global.setValue("mp4Hinting", true);
    if (has("flat"))
        request.global.setValue("mp4FlatStore", true);
    if (has("flac"))
        request.audio.setValue("audioQueue", audioEntry(request.input(), "flac"));
    // The file is never created, which is the reason expected. The last part, false, marks the
    // subtitle as not burnt in.
    if (has("missingSubtitle"))
        request.subtitle.setValue("subtitleQueue", root + "/missing.srt:*,*:false");
    if (has("x265"))
        request.setVideoHandling("x265");
    // insert replaces the version set by the Request's constructor, as the key is already there.
    if (has("oldMkvmerge"))
        request.inputs.toolVersions.insert("mkvmerge", "6.4.1");
    if (has("noMkvmerge"))
        request.inputs.toolVersions.remove("mkvmerge");
    if (has("noMkvextract"))
        request.inputs.toolVersions.remove("mkvextract");
    if (has("upperMkvOutput"))
        request.setOutput(root + "/out/A.MKV");
    if (has("aviInput"))
        request.setInput(root + "/in/a.avi");

    // Created after the changes and right before the run, so the texts checked below belong to
    // this row's request.
    MessageRecorder messages;
    QCOMPARE(request.run(), passes ? 1 : 0);
    // None of these rows writes to the program folder, so no question may be asked, whether the
    // request passes or not.
    QVERIFY(m_presenter.requests.isEmpty());
    if (passes) {
        QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join("\n|")));
        QVERIFY2(messages.texts(POPUP).isEmpty(), qPrintable(messages.texts(POPUP).join("\n|")));
        // The list outlives a run, so this also shows that no reasons from a previous row are left
        // when the checks run again.
        QVERIFY(PreJobChecks::refusals().isEmpty());
        return;
    }
    // replace() changes the string it is called on, hence the copy; it puts the row's own
    // temporary folder in for each %R, also where several reasons name it.
    const QString expected = QString(message).replace("%R", root);
    if (category == refused) {
        // Every reason, each once, and no box or log line of their own:
        // the window shows and logs them.
        QCOMPARE(PreJobChecks::refusals().join('|'), expected);
        QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join("\n|")));
        QVERIFY2(messages.texts(POPUP).isEmpty(), qPrintable(messages.texts(POPUP).join("\n|")));
        return;
    }
    // Other messages of the category may stand beside the expected one; the text itself has to
    // match completely.
    QVERIFY2(messages.texts(category).contains(expected), qPrintable(messages.texts(category).join("\n|")));
}

void PreJobChecksTest::programFolderQuestion_data()
{
    QTest::addColumn<QString>("outputFolder");   // below the request's folder
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("log");

    // The Request's program folder is %R/app, so an output in it brings up the question. With yes
    // the request goes on through the other checks, and the log line tells that the conflict was
    // ignored.
    QTest::newRow("yes") << "app" << true << int(QMessageBox::Yes) << true << "ignored directory conflict.";
    // The answer does not spare the write test.
    QTest::newRow("yes, program folder missing") << "gone" << true << int(QMessageBox::Yes) << false
                                                 << "ignored directory conflict.";
    QTest::newRow("no") << "app" << true << int(QMessageBox::No) << false
                        << "Aborted 'Add to Queue' due to a directory conflict.";
    // NoButton stands for a box that closed without a choice. It has to be treated like no:
    // anything but yes stops the request.
    QTest::newRow("box gone") << "app" << true << int(QMessageBox::NoButton) << false
                              << "Aborted 'Add to Queue' due to a directory conflict.";
    // The paths are compared with letter case, so App is not the program folder app and no
    // question comes. The answer and the log text of this row go unused.
    QTest::newRow("letter case differs") << "App" << false << 0 << true << "";
}

void PreJobChecksTest::programFolderQuestion()
{
    QFETCH(QString, outputFolder);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, passes);
    QFETCH(QString, log);

    Request &request = *m_request;
    // Makes the program folder one that does not exist, and the output goes into it. outputDir
    // points to an existing folder, so after the yes it is the write test, not the missing-folder
    // rule, that refuses the request.
    if (outputFolder == QLatin1String("gone")) {
        request.inputs.applicationFolder = request.root + "/gone";
        request.global.setValue("outputDir", request.root + "/out");
    } else {
        QVERIFY(QDir().mkpath(request.root + "/" + outputFolder));
    }
    request.setOutput(request.root + "/" + outputFolder + "/a.mkv");
    // Queued before the run because run() needs done to be called before it returns, so the
    // question has to be answered on the spot.
    m_presenter.questionAnswers << QMessageBox::StandardButton(answer);

    MessageRecorder messages;
    QCOMPARE(request.run(), passes ? 1 : 0);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Question), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_presenter.requests.first().title, QStringLiteral("Directory Check"));
        QCOMPARE(m_presenter.requests.first().text,
                 QStringLiteral("Do you really want to save the output to the program folder?"));
        QVERIFY(messages.texts(LOG).contains(log));
    }
    // Counts just the write refusal: one for the missing folder, none otherwise. A request stopped
    // by the answer no must not carry this reason as well.
    QCOMPARE(PreJobChecks::refusals().filter("Vidrax has no write access to the output folder!").size(),
             outputFolder == "gone" ? 1 : 0);
}

// The question answers later, from the event loop; whatever went away in the
// meantime refuses the request, and done still comes exactly once.
void PreJobChecksTest::answerAfterTheModelsWentAway()
{
    DeferredPresenter deferred;
    // Takes the place of the fixture's presenter until this test returns. deferred is declared
    // first, so it is still alive when the scope ends.
    PresenterScope scope(&deferred);
    Request &request = *m_request;
    request.setOutput(request.root + "/app/a.mkv");
    // A model of its own on the heap, because the one inside the Request cannot be deleted while
    // the Request lives.
    auto audio = std::make_unique<GenericModel>("AudioModel");
    audio->addStringField("audioQueue", audioEntry(request.input(), "aac"));
    request.inputs.audioModel = audio.get();

    QList<bool> results;
    PreJobChecks::doChecks(request.inputs, [&results](bool passed) { results << passed; });
    // Nothing may be decided yet: doChecks has returned, and the question is still waiting in
    // pending.
    QVERIFY(results.isEmpty());
    QVERIFY(deferred.pending);
    // Deleted between question and answer. The checks that follow the answer need this model, so
    // they have to notice that it is gone instead of reading from it.
    audio.reset();
    deferred.pending(QMessageBox::Yes);
    // Comparing the whole list checks the value and the count at once: a second call of done would
    // make it two entries long.
    QCOMPARE(results, QList<bool>{false});

    // The same request, answered while everything is there, passes.
    audio = std::make_unique<GenericModel>("AudioModel");
    audio->addStringField("audioQueue", audioEntry(request.input(), "aac"));
    // The new model has another address, so the pointer has to be set again before the second
    // request.
    request.inputs.audioModel = audio.get();
    results.clear();
    PreJobChecks::doChecks(request.inputs, [&results](bool passed) { results << passed; });
    deferred.pending(QMessageBox::Yes);
    QCOMPARE(results, QList<bool>{true});
}

// The rows fix the limit on the offset's size, sign aside: 21 and -25 show the warnings, 20 does
// not. "25ms" is no number and counts as no offset, although 25 would be above the limit. Ignored
// video or no stream keeps them hidden even at 40.
void PreJobChecksTest::inputWarnings_data()
{
    QTest::addColumn<QString>("avSynch");
    QTest::addColumn<QString>("videoHandling");
    QTest::addColumn<bool>("withStream");
    QTest::addColumn<bool>("shown");

    QTest::newRow("offset 21") << "21" << "x264" << true << true;
    QTest::newRow("offset -25") << "-25" << "x264" << true << true;
    QTest::newRow("offset 20") << "20" << "x264" << true << false;
    QTest::newRow("offset not a number") << "25ms" << "x264" << true << false;
    QTest::newRow("video ignored") << "40" << "ignore" << true << false;
    QTest::newRow("no video stream") << "40" << "x264" << false << false;
}

void PreJobChecksTest::inputWarnings()
{
    QFETCH(QString, avSynch);
    QFETCH(QString, videoHandling);
    QFETCH(bool, withStream);
    QFETCH(bool, shown);

    Request &request = *m_request;
    request.stream->addString("av_synch", avSynch);
    // One warning is added twice on purpose: the popup has to list each text once, in the order of
    // first appearance, so "late audio" stands before "broken index".
    request.container.addWarning("late audio");
    request.container.addWarning("broken index");
    request.container.addWarning("late audio");

    MessageRecorder messages;
    PreJobChecks::showInputWarnings(&request.container, withStream ? request.stream : nullptr, videoHandling,
                                    "custom");
    // When the warnings are not to be shown, no popup at all may come, although the container
    // still holds three of them.
    const QStringList expected =
        shown ? QStringList{"Vidrax found the following warnings during processing:\r\nlate audio\r\nbroken index"}
              : QStringList();
    QCOMPARE(messages.texts(POPUP), expected);
}

// The container is read from the file name alone, so these files need not exist. ".WEBM" and
// ".Avi" pin that letter case does not matter.
void PreJobChecksTest::outputContainer_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("container");
    QTest::newRow("webm before Matroska") << "/o/a.WEBM" << "webm";
    QTest::newRow("mka") << "/o/a.mka" << "mkv";
    QTest::newRow("mov before mp4") << "/o/a.mov" << "mov";
    QTest::newRow("m4v is mp4 here") << "/o/a.m4v" << "mp4";
    QTest::newRow("avi") << "/o/a.Avi" << "avi";
    QTest::newRow("m2ts") << "/o/a.m2ts" << "m2ts";
    QTest::newRow("raw") << "/o/a.264" << "raw";
    QTest::newRow("unknown") << "/o/a.ogm" << "";
    QTest::newRow("no suffix") << "/o/a" << "";
}

void PreJobChecksTest::outputContainer()
{
    QFETCH(QString, output);
    QFETCH(QString, container);
    QCOMPARE(PreJobChecks::getOutputContainer(output), container);
}

// With several inputs the input rule reads only the current input's audio
// entries; the entry of a file whose name merely starts with the input's
// (the input's name plus more) belongs to another input.
void PreJobChecksTest::asciiRuleTakesTheCurrentInputsAudio_data()
{
    QTest::addColumn<bool>("severalInputs");
    QTest::addColumn<bool>("passes");
    // Both rows use the same audio entry; the number of inputs alone decides whether the rule
    // looks at it.
    QTest::newRow("several inputs: another file's entry") << true << true;
    QTest::newRow("one input: every entry") << false << false;
}

void PreJobChecksTest::asciiRuleTakesTheCurrentInputsAudio()
{
    QFETCH(bool, severalInputs);
    QFETCH(bool, passes);
    Request &request = *m_request;
    if (severalInputs)
        request.setInput(request.input() + " :*: " + request.root + "/in/b.mkv");
    // The entry's path starts with "%R/in/a.mkv" and goes on after it. Comparing by prefix would
    // take it for the current input's audio and refuse the first row; the whole path has to match.
    request.audio.setValue("audioQueue", audioEntry(request.input() + nonLatin1 + ".ts", "aac"));
    // checkAscii is called directly here and not through doChecks, so reasons left by an earlier
    // test have to be cleared by hand before they are counted below.
    PreJobChecks::clearRefusals();
    QCOMPARE(PreJobChecks::checkAscii(request.inputs.input, request.inputs.audioHandling, request.mainTab,
                                      request.audio, request.global, request.stream),
             passes);
    QCOMPARE(PreJobChecks::refusals().filter("contains non-ASCII characters!").size(), passes ? 0 : 1);
}

// Without MP4Box ffmpeg muxes mp4: no MP4Box rule refuses the request, and
// what ffmpeg leaves out of the request is named once, only when the request
// goes on to be queued.
void PreJobChecksTest::mp4MuxedByFFmpeg_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("notice");

    // Expected when MP4Box is configured but toolVersions has no entry for it, as in the Request's
    // defaults.
    const QString tooOld = "Your Mp4Box version seems to be too old to handle MPEG-4 AVC content!";
    // The start of each notice. What is left out follows, joined by commas and closed with a full
    // stop, for example "hint tracks, flat storage."
    const QString leaves = "MP4Box is not available, so ffmpeg muxes the mp4 output; it leaves out ";
    const QString pictures = "the picture subtitles (they are written beside it)";
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("x264 into mp4") << "x264" << true << "" << "";
    row("x265 into mp4") << "x265" << true << "" << "";
    row("x265 into mp4, MP4Box of unknown version") << "x265+withMP4Box" << false << tooOld << "";
    // With MP4Box configured, chain() expects split with hinting to be refused for mp4. Here the
    // same wish passes, and the popup says what will be missing.
    row("split with hinting and flat storage")
        << "split+hinting+flat" << true << "" << leaves + "hint tracks, flat storage.";
    // Text subtitles go in as timed text, chapters from an ffmetadata file.
    row("text subtitles and chapters go in, interleaving is left out")
        << "subtitle+chapters+interleaving" << true << "" << leaves + "the chosen interleaving.";
    row("picture subtitles, chapters and interleaving")
        << "pictureSubtitle+chapters+interleaving" << true << ""
        << leaves + pictures + ", the chosen interleaving.";
    row("a subtitle burnt in") << "burntSubtitle" << true << "" << "";
    row("subtitles into mkv") << "subtitle+chapters+mkvOutput" << true << "" << "";
    row("text subtitles into mkv and mp4") << "subtitle+mkvAndMp4" << true << "" << "";
    // The mp4 is the second of two outputs. The notice still has to come, and just once, although
    // mkv takes the picture subtitles.
    row("picture subtitles into mkv and mp4") << "pictureSubtitle+mkvAndMp4" << true << "" << leaves + pictures + ".";
    row("chapters into mov") << "chapters+movOutput" << true << "" << "";
    // The counterpart to the rows above: MP4Box is there to write the hint tracks, so nothing is
    // left out and no notice is due.
    row("hinting with MP4Box") << "hinting+withMP4Box" << true << "" << "";
    // ffmpeg's mp4 muxer takes FLAC; PCM it does not.
    row("refused request") << "subtitle+pcm" << false
                           << "Error in audio job creation:\r\n\r\nAn audio stream of %R/in/a.mkv (pcm) can't go into "
                              "an mp4 file: ffmpeg, which muxes it, does not take pcm.\r\nRe-encode that stream (to "
                              "aac, ac3, mp3, opus or flac), or choose mkv as output container."
                           << "";
}

void PreJobChecksTest::mp4MuxedByFFmpeg()
{
    QFETCH(QString, change);
    QFETCH(bool, passes);
    QFETCH(QString, error);
    QFETCH(QString, notice);

    Request &request = *m_request;
    const QString root = request.root;
    const QStringList changes = change.split('+', Qt::SkipEmptyParts);
    const auto has = [&changes](const char *name) { return changes.contains(QLatin1String(name)); };
    // Debian's tools: no MP4Box, so neither a path nor a version.
    if (!has("withMP4Box"))
        request.global.setValue("MP4Box", QString());
    // mp4 is the starting point here; the conditions below replace it for the rows about mkv and
    // mov.
    request.setOutput(root + "/out/a.mp4");
    if (has("mkvOutput"))
        request.setOutput(root + "/out/a.mkv");
    if (has("mkvAndMp4"))
        request.setOutput(root + "/out/a.mkv :*: " + root + "/out/b.mp4");
    if (has("movOutput"))
        request.setOutput(root + "/out/a.mov");
    if (has("x265"))
        request.setVideoHandling("x265");
    // Pairs the short name used in a row with the global field it switches on. A new flag needs
    // just one more pair here.
    const QList<QPair<const char *, const char *>> flags = {{"split", "splitOutput"},
                                                            {"hinting", "mp4Hinting"},
                                                            {"flat", "mp4FlatStore"},
                                                            {"interleaving", "mp4ManualFastStart"}};
    for (const auto &flag : flags) {
        if (has(flag.first))
            request.global.setValue(flag.second, true);
    }
    // Both subtitle files are made in every row, used or not. They have to exist, because a queued
    // subtitle that is missing would be a reason for refusal of its own.
    QFile subtitle(root + "/in/a.srt");
    QVERIFY(QDir().mkpath(root + "/in") && subtitle.open(QIODevice::WriteOnly) && subtitle.write("1\n") == 2);
    // Closed before the run so that the bytes are on disk, should a check look at the file.
    subtitle.close();
    QFile pictures(root + "/in/a.sup");
    QVERIFY(pictures.open(QIODevice::WriteOnly) && pictures.write("PG") == 2);
    pictures.close();
    // The last part of the entry decides: false puts the subtitle into the output as a stream,
    // true burns it into the picture, so that the container need not take it.
    if (has("subtitle") || has("burntSubtitle"))
        request.subtitle.setValue("subtitleQueue", subtitle.fileName() + ":*,*:" + (has("subtitle") ? "false" : "true"));
    if (has("pictureSubtitle"))
        request.subtitle.setValue("subtitleQueue", pictures.fileName() + ":*,*:false");
    // The entry ends with the input it belongs to, which ties the chapter to the request's input.
    if (has("chapters"))
        request.chapter.setValue("chapters", "Source_1 :*: 00:00:00.000 :*: Opening :*: " + request.input());
    if (has("flac"))
        request.audio.setValue("audioQueue", audioEntry(request.input(), "flac"));
    if (has("pcm"))
        request.audio.setValue("audioQueue", audioEntry(request.input(), "pcm"));

    MessageRecorder messages;
    QCOMPARE(request.run(), passes ? 1 : 0);
    // Compares the whole list, so a second reason beside the expected one fails the row as well.
    QCOMPARE(PreJobChecks::refusals(),
             error.isEmpty() ? QStringList() : QStringList{QString(error).replace("%R", root)});
    QCOMPARE(messages.texts(ERROR), QStringList());
    // At most one popup, even when several things are left out; a refused request gets none.
    QCOMPARE(messages.texts(POPUP), notice.isEmpty() ? QStringList() : QStringList{notice});
}

// Runs with a QCoreApplication and no windows, which works because the presenter takes the
// questions and no real message box opens. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(PreJobChecksTest)
#include "tst_prejobchecks.moc"
