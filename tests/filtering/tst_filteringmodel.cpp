#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModelService.h"
#include "filtering/FilteringModel.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"

#include "support/MessageRecorder.h"
#include "support/GenericModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Stands in for the logic services the higher areas install; records every
// change the model hands to it.
class RecordingService : public VidraxModelService
{
public:
    // The name is assigned in the body because m_name is inherited, and a base class member cannot
    // appear in the initializer list of a derived class.
    explicit RecordingService(const QString &name)
    {
        m_name = name;
    }
    // Flattens a change into one text such as "cut.value=true" or "expandWidth.maximum=1920", so
    // tests can compare whole sequences as string lists. The model pointer is dropped, so changes
    // from several models end up in the same list without any mark of their origin.
    void handleFieldChange(VidraxModel *, const QString &field, const QString &property,
                           const QVariant &value) override
    {
        calls << field + QLatin1Char('.') + property + QLatin1Char('=') + value.toString();
    }
    // Holds the calls in order of arrival and keeps growing for the life of the service. Tests
    // clear it right before the step they examine, because the preparing setValue() calls are
    // recorded too.
    QStringList calls;
};

using Values = QHash<QString, QString>;

// A video stream of a 1920x1080 H.264 file unless the values say otherwise;
// a null text removes the information node.
static StreamNode *videoStream(ContainerNode &container, const QString &input, const Values &values = {})
{
    // The defaults hold no "Color Matrix", no "DVDInput" and no stored analysis result, so a test
    // that needs one of these has to pass it in.
    Values all{{"width", "1920"},       {"height", "1080"},   {"Frame count", "250"},
               {"Frame rate", "25.000"}, {"Format", "AVC"},    {"Interlacing", "progressive"},
               {"Aspect ratio", "1:1"},  {"Video Delay", "40"}, {"Color Primes", "BT.709"},
               {"Color Transfer", "BT.709"}};
    // insert() replaces the value of an existing key, so the caller's text wins over the default,
    // and keys without a default are simply added.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.insert(it.key(), it.value());
    auto *stream = new StreamNode(&container, input);
    auto *info = new DataNode("Video");
    // Null and empty differ here: QString() leaves the node out, while "" creates a node with
    // empty text. The hash gives no fixed order, so the child nodes may be created in a different
    // sequence from run to run.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (!it.value().isNull())
            new DataNode(it.key(), it.value(), info);
    }
    stream->setData("Video", info);
    container.addStream(stream);
    return stream;
}

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row. A
// new test has to be declared under private slots, or it is never run.
class TestFilteringModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void installedServicesAreRegistered();

    void doubleFrameRate_data();
    void doubleFrameRate();

    void adaptsToStream();
    void noInputKeepsOutputSize();
    void scanOrder_data();
    void scanOrder();
    void interlacingCheck_data();
    void interlacingCheck();
    void aspectFromDvd_data();
    void aspectFromDvd();
    void sameAspectAgainRecomputesPar();
    void colorMatrix_data();
    void colorMatrix();
    void forcedFFmpeg_data();
    void forcedFFmpeg();
    void rotatedOutput_data();
    void rotatedOutput();
    void letterboxLimitsAreWritten();
    void largerCropDisablesCropping();
    void maximumResolutionTogglesBack();

    void hardwareRestrictionFollowsCodec();
    void cudaRestriction();
    void adjustToEncoderModels();
    void adjustToGlobal();
    void adjustToMain();
    void adjustToUnknownModelChangesNothing();
    void changedFields_data();
    void changedFields();
    void interlacedFromOtherModelIsTakenButIgnored();
    void mainTabChangesReachTheModel();
    void frameCountRunsTheCalculator();
    void emptyChangeSetDoesNothing();
};

// Qt Test calls this once before the first test function, so loadResources() has run before any
// model in these tests is built.
void TestFilteringModel::initTestCase()
{
    loadResources();
}

// Runs after each test function and after each data row, even when a check failed and returned
// early. The services installed by the tests are local variables, so a slot left filled would
// point to a destroyed object when the next test builds its model.
void TestFilteringModel::cleanup()
{
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, nullptr);
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, nullptr);
    FilteringModel::installOutputFrameRateCalculator(nullptr);
}

// A fresh model has no input yet but already reports a running input change. That flag drops once
// setInputVideo() has finished, as adaptsToStream() and noInputKeepsOutputSize() check.
void TestFilteringModel::construction()
{
    // Has to exist before the model, because the messages compared at the end are sent while the
    // model is being constructed.
    MessageRecorder spy;
    FilteringModel model(nullptr, true);
    QCOMPARE(model.objectName(), QString("FilteringModel"));
    QVERIFY(model.hasNoInput());
    QVERIFY(model.inputChangeRunning());
    QVERIFY(!model.autoCropRunning());
    model.setAutoCropRunning(true);
    QVERIFY(model.autoCropRunning());
    QVERIFY(spy.texts(ERROR).isEmpty());
    // Compares the first two texts only, so further filtering messages from the constructor do not
    // break the test.
    QCOMPARE(spy.texts(FILTERING).mid(0, 2), QStringList({"FilteringModel init", " avisynth: true"}));
}

// Checks that a model works with the services that were in the slots when it was built: both
// installed services get the same change, and construction alone reports nothing to the crop
// service.
void TestFilteringModel::installedServicesAreRegistered()
{
    RecordingService crop("CropAndResizeInternalLogicService");
    RecordingService avisynth("AvisynthFilterLogic");
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, &crop);
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, &avisynth);
    FilteringModel model(nullptr, true);
    QVERIFY(crop.calls.isEmpty());
    model.setValue("cut", true);
    QCOMPARE(crop.calls, QStringList({"cut.value=true"}));
    QCOMPARE(avisynth.calls, QStringList({"cut.value=true"}));

    // A model built after the slots were emptied runs no service.
    cleanup();
    // The crop service still holds the single call from the first model afterwards, which shows
    // that the change in this second model did not reach it.
    FilteringModel plain(nullptr, true);
    plain.setValue("cut", true);
    QCOMPARE(crop.calls.size(), 1);
}

// The fractions are kept exact: 30000/1001 becomes 60000/1001, about 59.94006. A plain 29.97 is
// just doubled to 59.94, and the two results lie far enough apart for QCOMPARE to tell them from
// each other. A rate of zero is replaced by 60000/1001 and is the one row where the frame count
// stays as it was.
void TestFilteringModel::doubleFrameRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("newRate");
    QTest::addColumn<int>("newCount");
    QTest::newRow("NTSC") << 30000.0 / 1001 << 1000 << 60000.0 / 1001 << 2000;
    QTest::newRow("NTSC double") << 60000.0 / 1001 << 1000 << 120000.0 / 1001 << 2000;
    QTest::newRow("zero") << 0.0 << 1000 << 60000.0 / 1001 << 1000;
    QTest::newRow("29.97 is not the fraction") << 29.97 << 1000 << 59.94 << 2000;
    QTest::newRow("PAL") << 25.0 << 1000 << 50.0 << 2000;
}

// doubleFrameRateAndCount() takes the count first and the rate second, and overwrites both
// arguments in place. That is why the fetched inputs themselves are compared with the expected
// values.
void TestFilteringModel::doubleFrameRate()
{
    QFETCH(double, rate);
    QFETCH(int, count);
    QFETCH(double, newRate);
    QFETCH(int, newCount);
    doubleFrameRateAndCount(count, rate);
    QCOMPARE(rate, newRate);
    QCOMPARE(count, newCount);
}

// Walks through the fields filled from one ordinary file, using the unchanged defaults of
// videoStream(). Other tests vary single values of the same stream, so this is the baseline to
// compare them with.
void TestFilteringModel::adaptsToStream()
{
    FilteringModel model(nullptr, true);
    ContainerNode container;
    StreamNode *stream = videoStream(container, "/media/clip.mkv");
    QSignalSpy analyser(&model, &FilteringModel::startInterlacedAnalyser);
    model.setInputVideo(stream);

    QVERIFY(!model.hasNoInput());
    QVERIFY(!model.inputChangeRunning());
    QCOMPARE(model.getString("inputTyp"), QString("File"));
    QCOMPARE(model.getString("inputID"), stream->id());
    QCOMPARE(model.getString("inputFile"), QString("/media/clip.mkv"));
    QCOMPARE(model.getString("inputFormat"), QString("AVC"));
    // No node of the stream names a container, so "mkv" can only come from the suffix of the input
    // path.
    QCOMPARE(model.getString("inputContainer"), QString("mkv"));
    QCOMPARE(model.getString("inputFrameCount"), QString("250"));
    // The text is kept exactly as the stream gives it, with its three decimals, while "framerate"
    // holds the same rate as a number.
    QCOMPARE(model.getString("inputFrameRate"), QString("25.000"));
    QCOMPARE(model.getDouble("framerate"), 25.0);
    QCOMPARE(model.getString("scanorder"), QString("progressive"));
    QCOMPARE(model.getString("inputInterlacing"), QString("progressive"));
    QCOMPARE(model.getString("inputAspectRatio"), QString("1:1"));
    QCOMPARE(model.getInt("inputWidth"), 1920);
    QCOMPARE(model.getInt("inputHeight"), 1080);
    // Without cropping and resizing the crop is the whole picture and the
    // resize follows the crop.
    QCOMPARE(model.getInt("cropWidth"), 1920);
    QCOMPARE(model.getInt("cropHeight"), 1080);
    // The input width also becomes the upper limit of the crop, so the limit moves with each new
    // source. largerCropDisablesCropping() relies on the same rule.
    QCOMPARE(model.getMaximum("cropWidth"), 1920.0);
    QCOMPARE(model.getInt("outputWidth"), 1920);
    QCOMPARE(model.getInt("outputHeight"), 1080);
    QCOMPARE(model.getString("initialVideoDelay"), QString("40"));
    // The stream carries no matrix, so this is the guessed value. It does not come from the BT.709
    // primes: colorMatrix_data() has rows with the same primes that end up as bt601.
    QCOMPARE(model.getString("inputColorMatrix"), QString("bt709"));
    QCOMPARE(model.getString("inputColorPrimes"), QString("BT.709"));
    QCOMPARE(model.getString("inputColorTransfer"), QString("BT.709"));
    QVERIFY(!model.getBool("enforceFFmpegAsDecoder"));
    QCOMPARE(analyser.count(), 0);
}

// Removing the input clears what describes the source but leaves the output size of the last
// stream standing. A real stream is loaded first, and two fields are changed by hand, so that the
// reset has something to undo.
void TestFilteringModel::noInputKeepsOutputSize()
{
    FilteringModel model(nullptr, true);
    ContainerNode container;
    model.setInputVideo(videoStream(container, "/media/clip.mkv", {{"width", "1280"}, {"height", "720"}}));
    model.setValue("enforceFFmpegAsDecoder", true);
    model.setValue("outputFramecount", 500);
    QSignalSpy analyser(&model, &FilteringModel::startInterlacedAnalyser);

    // A null stream means that there is no input any more. It still counts as a completed input
    // change, so the running flag is off afterwards.
    model.setInputVideo(nullptr);
    QVERIFY(model.hasNoInput());
    QVERIFY(!model.inputChangeRunning());
    // The stream had delivered "25.000", so the shorter "25" shows that the rate was written anew
    // and not left over.
    QCOMPARE(model.getString("inputFrameRate"), QString("25"));
    QCOMPARE(model.getString("outputFramerateLabel"), QString("?"));
    QCOMPARE(model.getString("outputFramecountLabel"), QString("?"));
    QCOMPARE(model.getString("inputFramecountLabel"), QString("?"));
    QCOMPARE(model.getInt("outputFramecount"), 0);
    QVERIFY(model.getString("inputFile").isEmpty());
    QVERIFY(model.getString("inputID").isEmpty());
    QVERIFY(model.getString("inputTyp").isEmpty());
    QVERIFY(!model.getBool("enforceFFmpegAsDecoder"));
    QCOMPARE(model.getInt("outputWidth"), 1280);
    QCOMPARE(model.getInt("outputHeight"), 720);
    QCOMPARE(analyser.count(), 0);
}

// Interlaced material without a stated field order, here "interlaced" and "mbaff", counts as top
// field first. Names the model knows as scan types, such as "telecine", pass through unchanged.
// The match is case-sensitive: "Progressive" is not a known type and lands on the fallback
// "progressive", as does an empty text.
void TestFilteringModel::scanOrder_data()
{
    QTest::addColumn<QString>("interlacing");
    QTest::addColumn<QString>("scanOrder");
    QTest::newRow("TFF") << "TFF" << "top field first";
    QTest::newRow("interlaced") << "interlaced" << "top field first";
    QTest::newRow("mbaff") << "mbaff" << "top field first";
    QTest::newRow("BFF") << "BFF" << "bottom field first";
    QTest::newRow("empty") << "" << "progressive";
    QTest::newRow("other case") << "Progressive" << "progressive";
    QTest::newRow("known type stays") << "telecine" << "telecine";
    QTest::newRow("soft telecine") << "telecine (soft)" << "telecine (soft)";
}

void TestFilteringModel::scanOrder()
{
    QFETCH(QString, interlacing);
    QFETCH(QString, scanOrder);
    FilteringModel model(nullptr, true);
    ContainerNode container;
    model.setInputVideo(videoStream(container, "/media/clip.mkv", {{"Interlacing", interlacing}}));
    QCOMPARE(model.getString("scanorder"), scanOrder);
    QCOMPARE(model.getString("scanType"), scanOrder);
    // The source text is stored untouched beside the translated scan order, so "TFF" stays "TFF"
    // here while "scanorder" reads "top field first".
    QCOMPARE(model.getValue("inputInterlacing").toString(), interlacing);
    QVERIFY(model.getString("interlacedAnalyseResult").isEmpty());
}

// The stream always says TFF, so "bottom field first" can only come from the stored result, which
// wins with or without the automatic run. An analysis is requested only when the automatic run is
// on and no result is stored. The null texts leave the result node out of the stream altogether.
void TestFilteringModel::interlacingCheck_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("analyses");
    QTest::addColumn<QString>("scanOrder");
    QTest::newRow("stored result, no analysis") << true << "bottom field first" << 0 << "bottom field first";
    QTest::newRow("no result, analysis runs once") << true << QString() << 1 << "top field first";
    QTest::newRow("automatic run off") << false << QString() << 0 << "top field first";
    QTest::newRow("stored result without automatic run") << false << "bottom field first" << 0 << "bottom field first";
}

void TestFilteringModel::interlacingCheck()
{
    QFETCH(bool, autoRun);
    QFETCH(QString, stored);
    QFETCH(int, analyses);
    QFETCH(QString, scanOrder);
    FilteringModel model(nullptr, true);
    // Set before the stream arrives, because setInputVideo() decides about the analysis while it
    // adapts to the input.
    model.setValue("autoRunMPlayerIndex", autoRun);
    ContainerNode container;
    StreamNode *stream =
        videoStream(container, "/media/clip.mkv", {{"Interlacing", "TFF"}, {"interlacedAnalyseResult", stored}});
    QSignalSpy analyser(&model, &FilteringModel::startInterlacedAnalyser);
    MessageRecorder messages;
    // Nothing answers the analyser signal in this test, so after a request the scan order stays at
    // what the stream itself said.
    model.setInputVideo(stream);
    QCOMPARE(analyser.count(), analyses);
    QCOMPARE(model.getString("scanorder"), scanOrder);
    QCOMPARE(model.getString("interlacedAnalyseResult"), stored);
    // The message names the file without its folder, and it appears even when a stored result
    // makes the analysis unnecessary.
    if (autoRun)
        QVERIFY(messages.texts(LOG).contains(" checking clip.mkv for interlacing,..."));
}

// The expected values are pixel ratios, not picture ratios. For NTSC 16:9, 720x480 with pixels of
// 32:27 gives 23040:12960, which is 16:9. For PAL 4:3, 720x576 with 16:15 gives 11520:8640, which
// is 4:3. Where the DVD text names no ratio, or the input is no DVD, the stream's own "4:3" is
// kept.
void TestFilteringModel::aspectFromDvd_data()
{
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QString>("videoData");
    QTest::addColumn<QString>("aspect");
    QTest::newRow("NTSC 16:9") << "true" << "MPEG-2 NTSC 16:9 720x480" << "32:27";
    QTest::newRow("NTSC 4:3") << "true" << "NTSC 4:3" << "8:9";
    QTest::newRow("PAL 16:9") << "true" << "PAL 16:9" << "64:45";
    // The text fits both an NTSC and a PAL rule. The result is the PAL value 16:15 although NTSC
    // stands first in the text, so the order of the tests decides and not the position of the
    // words.
    QTest::newRow("PAL tests come first") << "true" << "NTSC 16:9, PAL 4:3" << "16:15";
    QTest::newRow("no aspect info") << "true" << "MPEG-2 720x576" << "4:3";
    QTest::newRow("blank video data") << "true" << "  " << "4:3";
    QTest::newRow("not a DVD") << "false" << "NTSC 16:9" << "4:3";
}

void TestFilteringModel::aspectFromDvd()
{
    QFETCH(QString, dvd);
    QFETCH(QString, videoData);
    QFETCH(QString, aspect);
    FilteringModel model(nullptr, true);
    ContainerNode container;
    model.setInputVideo(videoStream(container, "/media/VIDEO_TS",
                                    {{"DVDInput", dvd}, {"VTS VIDEO DATA", videoData}, {"Aspect ratio", "4:3"}}));
    // The type follows the DVDInput node alone: the path ends in VIDEO_TS in all rows, also in the
    // one that expects "File".
    QCOMPARE(model.getString("inputTyp"), dvd == "true" ? QString("DVD") : QString("File"));
    QCOMPARE(model.getString("inputAspectRatio"), aspect);
}

// Loads three files with equal ratio and size, because the model treats a changed aspect ratio
// differently from a repeated one. Only the repeated one recomputes the pixel ratio during
// setInputVideo().
void TestFilteringModel::sameAspectAgainRecomputesPar()
{
    FilteringModel model(nullptr, true);
    model.setValue("inputParTyp", "generic");
    ContainerNode container;
    const Values values{{"Aspect ratio", "12:11"}, {"width", "720"}, {"height", "576"}};
    model.setInputVideo(videoStream(container, "/media/a.mkv", values));
    // A new ratio is left to the crop and resize rules.
    QCOMPARE(model.getInt("inputParW"), 1);
    model.setInputVideo(videoStream(container, "/media/b.mkv", values));
    // The recomputed ratio is 16:15 and not the 12:11 of the stream. With 720x576 it gives
    // 11520:8640, a 4:3 picture.
    QCOMPARE(model.getInt("inputParW"), 16);
    QCOMPARE(model.getInt("inputParH"), 15);
    QCOMPARE(model.getInt("outputParW"), 16);
    QCOMPARE(model.getInt("outputParH"), 15);

    // With a forced output ratio the values set by hand have to survive the same recomputation
    // that changed them to 16:15 one step earlier.
    model.setValue("forceOutputPar", true);
    model.setValue("outputParW", 1);
    model.setValue("outputParH", 1);
    model.setInputVideo(videoStream(container, "/media/c.mkv", values));
    QCOMPARE(model.getInt("outputParW"), 1);
    QCOMPARE(model.getInt("outputParH"), 1);
}

// A named matrix must beat the guess, so some rows pair a name with a size that would suggest
// something else: "BT.709" stands with 720x480, which alone gives bt601, and "BT.601 NTSC" with
// 1920x1080, which alone gives bt709. Without a usable name the format is asked before the size:
// MPEG-2 gives bt709 even at 720x480, and MPEG-1 gives bt601 even at 1920x1080.
void TestFilteringModel::colorMatrix_data()
{
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("result");
    QTest::newRow("BT.709") << "BT.709" << "AVC" << "720" << "480" << "bt709";
    QTest::newRow("BT.601 NTSC") << "BT.601 NTSC" << "AVC" << "1920" << "1080" << "bt601";
    QTest::newRow("BT.470") << "BT.470 System B/G" << "AVC" << "720" << "576" << "bt470";
    QTest::newRow("FCC any case") << "fcc 73.682" << "AVC" << "720" << "576" << "fcc";
    QTest::newRow("SMPTE 170M") << "SMPTE 170M" << "AVC" << "720" << "576" << "smtp170m";
    QTest::newRow("SMPTE 240M") << "SMPTE 240M" << "AVC" << "720" << "576" << "smtp240m";
    QTest::newRow("GBR") << "gbr" << "AVC" << "720" << "576" << "gbr";
    QTest::newRow("YCgCo") << "YCGCO" << "AVC" << "720" << "576" << "ycgco";
    QTest::newRow("none, PAL size") << "" << "AVC" << "720" << "576" << "bt709";
    QTest::newRow("none, NTSC size") << "" << "AVC" << "720" << "480" << "bt601";
    QTest::newRow("none, MPEG-2") << "" << "MPEG-2 Video" << "720" << "480" << "bt709";
    QTest::newRow("none, MPEG-1") << "" << "MPEG-1 Video" << "1920" << "1080" << "bt601";
    // A text that matches no known matrix is treated like a missing one, so the size decides.
    QTest::newRow("unknown text guesses by size") << "Identity" << "AVC" << "3840" << "2160" << "bt709";
    // BT.2020 is never guessed away by the size.
    QTest::newRow("BT.2020 non-constant") << "BT.2020 non-constant" << "HEVC" << "320" << "240" << "bt2020nc";
    QTest::newRow("BT.2020 constant") << "BT.2020 constant" << "HEVC" << "3840" << "2160" << "bt2020c";
}

void TestFilteringModel::colorMatrix()
{
    QFETCH(QString, matrix);
    QFETCH(QString, format);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, result);
    FilteringModel model(nullptr, true);
    ContainerNode container;
    model.setInputVideo(videoStream(
        container, "/media/clip.mkv", {{"Color Matrix", matrix}, {"Format", format}, {"width", width}, {"height", height}}));
    QCOMPARE(model.getString("inputColorMatrix"), result);
}

// The DV names are matched without regard to case or surrounding blanks, as " DVVideo " shows. The
// name rawvideo is matched exactly: the two MTV rows differ only in its capitals and have opposite
// results. For the flash row the file suffix decides, not the format.
void TestFilteringModel::forcedFFmpeg_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("forced");
    QTest::newRow("DVSD") << "DVSD" << "/media/tape.avi" << true;
    QTest::newRow("dvvideo") << " DVVideo " << "/media/tape.avi" << true;
    QTest::newRow("rawvideo from MTV") << "rawvideo" << "/media/clip.MTV" << true;
    QTest::newRow("RawVideo from MTV") << "RawVideo" << "/media/clip.MTV" << false;
    QTest::newRow("flash") << "VP6" << "/media/clip.SWF" << true;
    QTest::newRow("plain") << "AVC" << "/media/clip.mkv" << false;
}

void TestFilteringModel::forcedFFmpeg()
{
    QFETCH(QString, format);
    QFETCH(QString, input);
    QFETCH(bool, forced);
    FilteringModel model(nullptr, true);
    // Starts from the opposite of the expected value, so each row proves that the new input writes
    // the flag, whether it has to be switched on or off.
    model.setValue("enforceFFmpegAsDecoder", !forced);
    ContainerNode container;
    MessageRecorder messages;
    model.setInputVideo(videoStream(container, input, {{"Format", format}}));
    QCOMPARE(model.getBool("enforceFFmpegAsDecoder"), forced);
    // Compares two truth values, so the message must appear when the decoder is forced and must be
    // absent when it is not.
    QCOMPARE(messages.texts(LOG).contains("Disabling denoise, sharpen,.. since only ffmpeg supports this format"),
             forced);
}

// A quarter turn swaps the input or crop size; resize and letterbox sizes
// are already in the output's orientation.
void TestFilteringModel::rotatedOutput_data()
{
    QTest::addColumn<QString>("rotation");
    // Used as a prefix for the field names, so it has to be one of the prefixes that exist as both
    // a Width and a Height field.
    QTest::addColumn<QString>("size"); // the field pair the output comes from
    QTest::addColumn<bool>("swapped");
    QTest::newRow("input, quarter turn") << "90cw" << "input" << true;
    QTest::newRow("crop, quarter turn") << "90ccw" << "crop" << true;
    QTest::newRow("resize, quarter turn") << "90ccw" << "resize" << false;
    QTest::newRow("letterbox, quarter turn") << "90cw" << "expand" << false;
    QTest::newRow("resize, half turn") << "180" << "resize" << false;
    QTest::newRow("input, no turn") << "off" << "input" << false;
}

// Input, crop, resize and letterbox all get different sizes, so the output size tells which pair
// it was taken from. Only the step named by the row is switched on; for "input" all three stay
// off.
void TestFilteringModel::rotatedOutput()
{
    QFETCH(QString, rotation);
    QFETCH(QString, size);
    QFETCH(bool, swapped);
    FilteringModel model(nullptr, true);
    model.setValue("autoAdjustHeightOrWidth", false);
    model.setValue("cropping", size == "crop");
    model.setValue("cropWidth", 1600);
    model.setValue("cropHeight", 900);
    model.setValue("resizing", size == "resize");
    model.setValue("resizeWidth", 1280);
    model.setValue("resizeHeight", 720);
    model.setValue("expand", size == "expand");
    model.setValue("expandWidth", 2000);
    model.setValue("expandHeight", 1200);
    model.setValue("rotateValue", rotation);
    ContainerNode container;
    // Comes after all settings, so that the output size is worked out from the finished
    // combination of switches, sizes and rotation.
    model.setInputVideo(videoStream(container, "/media/clip.mkv"));
    int width = model.getInt(size + "Width");
    int height = model.getInt(size + "Height");
    // A square size would look the same swapped and unswapped, and the row would then prove
    // nothing about the turn.
    QVERIFY(width != height);
    // For the crop row 1600x900 becomes 900x1600, while a resize to 1280x720 is expected back as
    // it is even with a quarter turn.
    if (swapped)
        std::swap(width, height);
    QCOMPARE(model.getInt("outputWidth"), width);
    QCOMPARE(model.getInt("outputHeight"), height);
}

// The limits are watched through the crop service and not read from the model, because the resize
// step overwrites them within the same input change and the final values no longer show them.
void TestFilteringModel::letterboxLimitsAreWritten()
{
    RecordingService crop("CropAndResizeInternalLogicService");
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, &crop);
    FilteringModel model(nullptr, true);
    model.setValue("maxLetterBoxOnSourceChange", true);
    model.setValue("hardware_value", "Blu-ray/AVCHD");
    ContainerNode container;
    // Drops the calls caused by the two settings above, so that the positions searched below
    // belong to the input change alone.
    crop.calls.clear();
    model.setInputVideo(videoStream(container, "/media/clip.mkv", {{"width", "720"}, {"height", "576"}}));
    // The letterbox limits go to the crop and resize rules first; the resize
    // step resets the limits afterwards.
    const QStringList letterbox{"expandWidth.maximum=1920", "expandHeight.maximum=1080", "resizeWidth.maximum=1920",
                                "resizeHeight.maximum=1080"};
    const int first = crop.calls.indexOf(letterbox.first());
    // indexOf() gives -1 when the entry is missing, so this has to hold before the position is
    // used to cut out the four calls.
    QVERIFY(first >= 0);
    QCOMPARE(crop.calls.mid(first, 4), letterbox);
    // indexOf() finds the first match, so this also rules out that the resize limit was reset
    // before the letterbox limits were written.
    QVERIFY(crop.calls.indexOf("resizeHeight.maximum=8196") > first);

    // Without the Blu-ray restriction the limits grow only to a larger input.
    model.setValue("hardware_value", "unrestricted");
    crop.calls.clear();
    model.setInputVideo(videoStream(container, "/media/clip.mkv", {{"width", "720"}, {"height", "576"}}));
    QVERIFY(!crop.calls.contains("expandWidth.maximum=720"));
    // 640 is below the input width of 720, so the limits have to grow now. Lowering the width
    // limit alone is enough to have all four limits written again, to 720 and 576.
    model.setMaximum("expandWidth", 640);
    crop.calls.clear();
    model.setInputVideo(videoStream(container, "/media/clip.mkv", {{"width", "720"}, {"height", "576"}}));
    QCOMPARE(crop.calls.mid(crop.calls.indexOf("expandWidth.maximum=720"), 4),
             QStringList({"expandWidth.maximum=720", "expandHeight.maximum=576", "resizeWidth.maximum=720",
                          "resizeHeight.maximum=576"}));
}

// A crop area kept from an earlier source may not fit the next one. Here 1900x800 fits 1920x1080
// but exceeds 720x576 in both directions, so cropping is switched off with a single popup and the
// crop falls back to the whole picture.
void TestFilteringModel::largerCropDisablesCropping()
{
    FilteringModel model(nullptr, true);
    ContainerNode container;
    model.setInputVideo(videoStream(container, "/media/hd.mkv"));
    model.setValue("cropping", true);
    model.setValue("cropWidth", 1900);
    model.setValue("cropHeight", 800);
    MessageRecorder messages;
    model.setInputVideo(videoStream(container, "/media/sd.mkv", {{"width", "720"}, {"height", "576"}}));
    QCOMPARE(messages.texts(POPUP),
             QStringList({"Disabled cropping since autocrop on source change is disabled and crop resolution is "
                          "greater than input resolution."}));
    QVERIFY(!model.getBool("cropping"));
    QCOMPARE(model.getInt("cropWidth"), 720);
    QCOMPARE(model.getInt("cropHeight"), 576);

    // With automatic cropping on source change the crop is left to that detection.
    model.setValue("cropping", true);
    model.setValue("autoCropSource", true);
    // 700 differs from the widths of both sources, so the later check can tell an untouched crop
    // from one reset to 720 or 1920.
    model.setValue("cropWidth", 700);
    // Forgets the popup from the first half, which would otherwise make the empty check below
    // fail.
    messages.clear();
    model.setInputVideo(videoStream(container, "/media/hd.mkv"));
    QVERIFY(messages.texts(POPUP).isEmpty());
    QVERIFY(model.getBool("cropping"));
    QCOMPARE(model.getInt("cropWidth"), 700);
    QCOMPARE(model.getMaximum("cropWidth"), 1920.0);
}

// Taking the maximum resolution switches the option off, moves the adjusted side to width, then
// puts both back. The final values look as if nothing had happened, so only the order of the
// recorded service calls reveals the steps.
void TestFilteringModel::maximumResolutionTogglesBack()
{
    RecordingService crop("CropAndResizeInternalLogicService");
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, &crop);
    FilteringModel model(nullptr, true);
    model.setValue("resizing", true);
    model.setValue("maxResOnSourceChange", true);
    ContainerNode container;
    crop.calls.clear();
    model.setInputVideo(videoStream(container, "/media/clip.mkv", {{"width", "1280"}, {"height", "720"}}));
    // A maximum of 8196 is no limit: the input width is taken.
    QCOMPARE(model.getInt("resizeWidth"), 1280);
    QVERIFY(model.getBool("maxResOnSourceChange"));
    QCOMPARE(model.getString("autoAdjustHeightOrWidthValue"), QString("height"));
    const QStringList toggles{"maxResOnSourceChange.value=false", "autoAdjustHeightOrWidthValue.value=width",
                              "maxResOnSourceChange.value=true", "autoAdjustHeightOrWidthValue.value=height"};
    const int first = crop.calls.indexOf(toggles.first());
    QVERIFY(first >= 0);
    QCOMPARE(crop.calls.mid(first, 4), toggles);
}

// The visible restriction is derived from two things: the active codec and the restriction
// remembered for that codec. With x264 active its Blu-ray/AVCHD value shows; with Xvid the field
// reads unrestricted.
void TestFilteringModel::hardwareRestrictionFollowsCodec()
{
    FilteringModel model(nullptr, true);
    GenericModel mainTab("MainTabModel");
    mainTab.addListField("videoHandling", "x264", {"x264", "Xvid", "CUDA H.264", "passthrough"});
    GenericModel x264("x264Model");
    x264.addListField("hardwareValue", "Blu-ray/AVCHD", {"unrestricted", "DXVA", "Blu-ray/AVCHD"});
    x264.addBoolField("interlaced", false);
    x264.addListField("pulldownValue", "off", {"off", "22", "32"});
    model.adjustToModel(&mainTab);
    model.adjustToModel(&x264);
    QCOMPARE(model.getString("codec"), QString("x264"));
    QVERIFY(model.getBool("hardware_restriction"));
    QCOMPARE(model.getString("hardware_value"), QString("Blu-ray/AVCHD"));

    // Connected only after both models were read as a whole, so the codec change below travels
    // through update() and not through adjustToModel().
    QObject::connect(&mainTab, &VidraxModel::changed, &model, &VidraxModel::update);
    mainTab.setValue("videoHandling", "Xvid");
    QCOMPARE(model.getString("codec"), QString("Xvid"));
    QVERIFY(!model.getBool("hardware_restriction"));
    QCOMPARE(model.getString("hardware_value"), QString("unrestricted"));
    // The x264 value stays stored while another codec is active; only the derived field changed.
    QCOMPARE(model.getString("x264HardwareRestrictionValue"), QString("Blu-ray/AVCHD"));
}

// Reads the encoder model before the main tab, the reverse of hardwareRestrictionFollowsCodec().
// The restriction must be remembered even while its codec is not selected, and take effect as soon
// as the codec changes.
void TestFilteringModel::cudaRestriction()
{
    FilteringModel model(nullptr, true);
    GenericModel cuda("cudaH264Model");
    cuda.addBoolField("interlaced", true);
    cuda.addListField("hardwareValue", "DXVA", {"unrestricted", "DXVA", "Blu-ray/AVCHD"});
    GenericModel mainTab("MainTabModel");
    mainTab.addListField("videoHandling", "CUDA H.264", {"x264", "CUDA H.264"});
    model.adjustToModel(&cuda);
    QVERIFY(model.getBool("cudaInterlaced"));
    QCOMPARE(model.getString("cudaHardwareRestrictionValue"), QString("DXVA"));
    // The codec is still x264, whose restriction is none.
    QVERIFY(!model.getBool("hardware_restriction"));
    model.adjustToModel(&mainTab);
    QVERIFY(model.getBool("hardware_restriction"));
    QCOMPARE(model.getString("hardware_value"), QString("DXVA"));

    QObject::connect(&cuda, &VidraxModel::changed, &model, &VidraxModel::update);
    // CUDA is the active codec by now, so a change of its restriction has to show in the derived
    // fields at once.
    cuda.setValue("hardwareValue", "unrestricted");
    QVERIFY(!model.getBool("hardware_restriction"));
    QCOMPARE(model.getString("hardware_value"), QString("unrestricted"));
}

// Models are told apart by their name, because their field names overlap: "interlaced" from
// x264Model goes to x264Interlaced and must leave cudaInterlaced alone. The target names are
// case-sensitive and not uniform, as xvidInterlaced and XvidResolutionRestriction show.
void TestFilteringModel::adjustToEncoderModels()
{
    FilteringModel model(nullptr, true);
    GenericModel x264("x264Model");
    x264.addBoolField("interlaced", true);
    x264.addListField("pulldownValue", "32", {"off", "22", "32"});
    x264.addListField("hardwareValue", "unrestricted", {"unrestricted", "DXVA"});
    model.adjustToModel(&x264);
    QVERIFY(model.getBool("x264Interlaced"));
    QCOMPARE(model.getString("x264PullDown"), QString("32"));
    QVERIFY(!model.getBool("cudaInterlaced"));

    GenericModel xvid("xvidModel");
    xvid.addBoolField("xvidInterlaced", true);
    xvid.addStringField("resolutionRestriction", "720x576");
    model.adjustToModel(&xvid);
    QVERIFY(model.getBool("xvidInterlaced"));
    QCOMPARE(model.getString("XvidResolutionRestriction"), QString("720x576"));
}

// Some fields change their name on the way: "mplayer" becomes pathToMPlayer and
// "autoRunMPlayerIndexAnalysis" becomes autoRunMPlayerIndex. The others keep theirs.
void TestFilteringModel::adjustToGlobal()
{
    FilteringModel model(nullptr, true);
    GenericModel global("GlobalDataModel");
    global.addStringField("mplayer", "/usr/bin/mplayer");
    global.addBoolField("autoRunMPlayerIndexAnalysis", true);
    global.addBoolField("enableAvisynthForDVD", true);
    global.addBoolField("appendAvisynthSkriptToComments", true);
    global.addBoolField("dvdNavInsteadOfDVD", true);
    model.adjustToModel(&global);
    QCOMPARE(model.getString("pathToMPlayer"), QString("/usr/bin/mplayer"));
    QVERIFY(model.getBool("autoRunMPlayerIndex"));
    QVERIFY(model.getBool("enableAvisynthForDVD"));
    QVERIFY(model.getBool("appendAvisynthSkriptToComments"));
    QVERIFY(model.getBool("dvdNavInsteadOfDVD"));
}

// Selection times arrive as text and are stored in seconds: "00:01:30" gives 60 + 30 = 90, and
// "00:10:00.500" gives 600.5. Cut times arrive as numbers and are taken over as they are.
void TestFilteringModel::adjustToMain()
{
    FilteringModel model(nullptr, true);
    GenericModel mainTab("MainTabModel");
    mainTab.addListField("videoHandling", "x264", {"x264", "Xvid"});
    mainTab.addStringField("selectionStart", "00:01:30");
    mainTab.addStringField("selectionEnd", "00:10:00.500");
    mainTab.addDoubleRangeField("cutStartTime", 12.5, 0, 86400, 1);
    mainTab.addDoubleRangeField("cutEndTime", 600, 0, 86400, 1);
    mainTab.addStringField("input", "/media/a.mkv :*: /media/b.mkv");
    model.adjustToModel(&mainTab);
    QCOMPARE(model.getDouble("selectionStartTime"), 90.0);
    QCOMPARE(model.getDouble("selectionEndTime"), 600.5);
    QCOMPARE(model.getDouble("cutStartTime"), 12.5);
    QCOMPARE(model.getDouble("cutEndTime"), 600.0);
    QVERIFY(model.getBool("MultiSource"));

    // Reading the same model again must also clear the flag: one path without the ":*:" separator
    // is a single source.
    mainTab.setValue("input", "/media/a.mkv");
    model.adjustToModel(&mainTab);
    QVERIFY(!model.getBool("MultiSource"));
}

void TestFilteringModel::adjustToUnknownModelChangesNothing()
{
    FilteringModel model(nullptr, true);
    GenericModel audio("AudioModel");
    audio.addBoolField("interlaced", true);
    audio.addStringField("input", "a :*: b");
    QSignalSpy changed(&model, &VidraxModel::changed);
    model.adjustToModel(&audio);
    model.adjustToModel(nullptr);
    QCOMPARE(changed.count(), 0);
}

// Each row names the reporting model and field, the kind of field to create, and the field of
// FilteringModel where the value should arrive. The expected value is compared as text, so the
// time "01:00:00" is expected as "3600". The two "interlaced" rows share a field name, and the
// reporting model alone decides the target.
void TestFilteringModel::changedFields_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::newRow("xvid interlaced") << "xvidModel" << "xvidInterlaced" << "bool" << "true" << "xvidInterlaced" << "true";
    QTest::newRow("x264 interlaced") << "x264Model" << "interlaced" << "bool" << "true" << "x264Interlaced" << "true";
    QTest::newRow("cuda interlaced") << "cudaH264Model" << "interlaced" << "bool" << "true" << "cudaInterlaced" << "true";
    QTest::newRow("pulldown") << "x264Model" << "pulldownValue" << "text" << "double" << "x264PullDown" << "double";
    QTest::newRow("xvid resolution") << "xvidModel" << "resolutionRestriction" << "text" << "352x288"
                                     << "XvidResolutionRestriction" << "352x288";
    QTest::newRow("mplayer") << "GlobalDataModel" << "mplayer" << "text" << "/opt/mplayer" << "pathToMPlayer" << "/opt/mplayer";
    QTest::newRow("cut support") << "GlobalDataModel" << "cutSupport" << "bool" << "true" << "cut" << "true";
    QTest::newRow("selection start") << "MainTabModel" << "selectionStart" << "text" << "00:00:10" << "selectionStartTime" << "10";
    QTest::newRow("selection end") << "MainTabModel" << "selectionEnd" << "text" << "01:00:00" << "selectionEndTime" << "3600";
    QTest::newRow("cut start 90 s") << "MainTabModel" << "cutStartTime" << "double" << "90" << "cutStartTime" << "90";
    QTest::newRow("cut end") << "MainTabModel" << "cutEndTime" << "double" << "120.5" << "cutEndTime" << "120.5";
    QTest::newRow("auto index") << "GlobalDataModel" << "autoRunMPlayerIndexAnalysis" << "bool" << "true"
                                << "autoRunMPlayerIndex" << "true";
    QTest::newRow("avisynth for DVD") << "GlobalDataModel" << "enableAvisynthForDVD" << "bool" << "true"
                                      << "enableAvisynthForDVD" << "true";
    QTest::newRow("two inputs") << "MainTabModel" << "input" << "text" << "a.mkv :*: b.mkv" << "MultiSource" << "true";
    QTest::newRow("flip RGB") << "GlobalDataModel" << "flipRGB" << "bool" << "false" << "flipRGB" << "false";
    QTest::newRow("append script") << "GlobalDataModel" << "appendAvisynthSkriptToComments" << "bool" << "true"
                                   << "appendAvisynthSkriptToComments" << "true";
    QTest::newRow("DVD navigation") << "GlobalDataModel" << "dvdNavInsteadOfDVD" << "bool" << "true"
                                    << "dvdNavInsteadOfDVD" << "true";
    // The handlers act on the field name, whichever model reports it.
    QTest::newRow("name from any model") << "SubtitleModel" << "mplayer" << "text" << "/x/mplayer" << "pathToMPlayer" << "/x/mplayer";
}

void TestFilteringModel::changedFields()
{
    QFETCH(QString, modelName);
    QFETCH(QString, field);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    FilteringModel model(nullptr, true);
    GenericModel other(modelName);
    if (kind == "bool")
        other.addBoolField(field, value != QLatin1String("true"));
    else if (kind == "double")
        other.addDoubleRangeField(field, 0, 0, 86400, 1);
    else
        other.addStringField(field, QString());
    QObject::connect(&other, &VidraxModel::changed, &model, &VidraxModel::update);
    QSignalSpy changed(&model, &VidraxModel::changed);
    other.setValue(field, value);
    QCOMPARE(model.getValue(target).toString(), expected);
    // Just a lower bound, so a row still passes when one change brings further changed signals
    // with it.
    QVERIFY(changed.count() >= 1);
}

// The return value of a handler says whether the field name belongs to its group, not whether
// anything was changed. "interlaced" is taken even from xvidModel, where it has no effect.
void TestFilteringModel::interlacedFromOtherModelIsTakenButIgnored()
{
    FilteringModel model(nullptr, true);
    GenericModel xvid("xvidModel");
    xvid.addBoolField("interlaced", true);
    QSignalSpy changed(&model, &VidraxModel::changed);
    QVERIFY(model.handleEncoderLinkChange(&xvid, "interlaced"));
    model.doUpdate(&xvid, {"interlaced"});
    QCOMPARE(changed.count(), 0);
    QVERIFY(!model.getBool("x264Interlaced"));
    QVERIFY(!model.getBool("cudaInterlaced"));
    QVERIFY(!model.handleEncoderLinkChange(&xvid, "input"));
    QVERIFY(!model.handleCutAndToolChange(&xvid, "interlaced"));
    // Names are compared with their case, so "Input" is not the field "input".
    QVERIFY(!model.handleInputAndOptionChange(&xvid, "Input"));
}

// The main tab is never read as a whole here, so the single change signals have to carry the
// values alone. The input is changed in both directions, to see the flag set and cleared over the
// same connection.
void TestFilteringModel::mainTabChangesReachTheModel()
{
    FilteringModel model(nullptr, true);
    GenericModel mainTab("MainTabModel");
    mainTab.addStringField("input", "/media/a.mkv");
    mainTab.addDoubleRangeField("cutStartTime", 0, 0, 86400, 1);
    QObject::connect(&mainTab, &VidraxModel::changed, &model, &VidraxModel::update);
    mainTab.setValue("cutStartTime", 90.0);
    QCOMPARE(model.getDouble("cutStartTime"), 90.0);
    mainTab.setValue("input", "/media/a.mkv :*: /media/b.mkv");
    QVERIFY(model.getBool("MultiSource"));
    mainTab.setValue("input", "/media/b.mkv");
    QVERIFY(!model.getBool("MultiSource"));
}

// The calculator is optional: the first frame count change arrives with an empty slot and must
// pass without harm. The second one uses a different number, so that it counts as a change again.
void TestFilteringModel::frameCountRunsTheCalculator()
{
    FilteringModel model(nullptr, true);
    GenericModel mainTab("MainTabModel");
    mainTab.addRangeField("frameCount", 0, 0, 1000000, 1);
    QObject::connect(&mainTab, &VidraxModel::changed, &model, &VidraxModel::update);
    // Without the filter service nothing recomputes the output.
    mainTab.setValue("frameCount", 100);

    QList<QPair<FilteringModel *, double>> calls;
    // The lambda keeps a reference to the local list, so it must not stay installed beyond this
    // test. cleanup() takes it out of the slot.
    FilteringModel::installOutputFrameRateCalculator(
        [&calls](FilteringModel *filtering, double rate) { calls.append({filtering, rate}); });
    mainTab.setValue("frameCount", 200);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).first, &model);
    QCOMPARE(calls.at(0).second, 0.0);
    // Comes after the recorded calls were checked, so another run of the calculator caused by this
    // direct call could not upset the count.
    QVERIFY(model.handleEncoderLinkChange(&mainTab, "frameCount"));
}

// The input text contains the ":*:" separator, so MultiSource would turn true if any of the three
// calls read the field. An empty set and a missing sender must both end the update early, whether
// it enters through doUpdate() or update().
void TestFilteringModel::emptyChangeSetDoesNothing()
{
    FilteringModel model(nullptr, true);
    GenericModel mainTab("MainTabModel");
    mainTab.addStringField("input", "a :*: b");
    QSignalSpy changed(&model, &VidraxModel::changed);
    model.doUpdate(&mainTab, {});
    model.doUpdate(nullptr, {"input"});
    model.update(&mainTab, {});
    QCOMPARE(changed.count(), 0);
    QVERIFY(!model.getBool("MultiSource"));
}

// Creates a QCoreApplication instead of a GUI one, so the tests run without a display. The moc
// output is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFilteringModel)
#include "tst_filteringmodel.moc"
