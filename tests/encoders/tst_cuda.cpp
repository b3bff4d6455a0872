#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/cuda/CudaH264CommandLine.h"
#include "encoders/cuda/CudaH264Mediator.h"
#include "encoders/cuda/cudaH264LogicService.h"
#include "encoders/cuda/cudaH264Model.h"
#include "tests/encoders/PipedEncoderRuns.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using PipedEncoderRuns::differences;

// The call for a 1920x1080 model with nothing else changed. It ends in "--output " so that a row
// can append its own file name. Rows that differ in a few options edit a QString copy, because
// replace works in place; a replace that finds nothing leaves the text as it was, so a changed
// option here has to be changed in the search texts of those rows too.
const QString defaultCall =
    "cuda --resolution 1920x1080 --input - --sar 1x1 --format IYUV --control_mode vbr_rest --bitrate 1500 "
    "--bitrate_peak 50000 --fps 25000/1000 --profile high --level 41 --offload partial --measure FPS --showFrameStats 100 "
    "--deinterlace false --frame_typ frame --pframe_dist 1 --gop_max 250 --dynamicGOP true --pquant_min 12 "
    "--bquant_min 15 --iquant_min 10 --deblock true --cavlc false --nal_typ auto --sps_pps false --slices auto "
    "--output ";

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row.
class TestCuda : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, ahead of the test functions, so the tables are filled before
    // the first model is constructed.
    void initTestCase()
    {
        loadResources();
        buildFrameRateFractionTable();
    }

    // ---------------------------------------------------------------- model

    void freshModelHoldsItsDefaults()
    {
        cudaH264Model model;
        QCOMPARE(model.objectName(), QStringLiteral("cudaH264Model"));
        // A plain name is compared with the value of the field, a name ending in ".enabled" with
        // its enabled state. The disabled fields still hold values, such as targetSize=700, and
        // both halves count as defaults.
        QCOMPARE(differences(model, "encodingTyp=variable bitrate minq (1-pass); avcLevel=4.1; avcProfile=High; "
                                    "hardwareValue=unrestricted; hardwareValue.enabled=false; targetSize=700; "
                                    "targetSize.enabled=false; quantizer=1; quantizer.enabled=false; "
                                    "forceGPUValue=0; forceGPUValue.enabled=false; interlacedInput=false; "
                                    "sliceCount=auto; offload=partial; outputParTyp=manual"),
                 QString());
        // The model offers the level table without its first entry and puts "auto" at the end, so
        // the expected list is derived from the table in the same way and stays right when levels
        // are added to it.
        QStringList levels = avcLevels.mid(1);
        levels << QStringLiteral("auto");
        QCOMPARE(model.getElements(QStringLiteral("avcLevel")), levels);
    }

    // The column before prepares the cuda model, sender lists the fields of the other model, and
    // changes names those of them that are announced as changed. The expected text names just the
    // fields a row cares about.
    void followsOtherModels_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("expected");
        // This row and the next fix the limit for taking over a calculated size. The model starts
        // at 700, so 700.05 differs by less than 0.1 and is dropped, while 700.1 is taken.
        QTest::newRow("calculated size below a tenth stays") << "" << "calculatedFilesize=700.05"
                                                              << QStringList{"calculatedFilesize"} << "targetSize=700";
        QTest::newRow("calculated size of a tenth is taken") << "" << "calculatedFilesize=700.1"
                                                              << QStringList{"calculatedFilesize"}
                                                              << "targetSize=700.1";
        // With a preset the size follows from the mode: 1/2 CD means 350, and the 500 sent by the
        // other model must not replace it.
        QTest::newRow("calculated size ignored outside custom")
            << "targetSizeMode=1/2 CD" << "calculatedFilesize=500" << QStringList{"calculatedFilesize"}
            << "targetSize=350";
        QTest::newRow("calculated bitrate") << "" << "calculatedBitrate=4000" << QStringList{"calculatedBitrate"}
                                            << "bitrate=4000";
        QTest::newRow("size and rate") << "" << "outputWidth=1280; outputHeight=720; outputFramerate=50"
                                       << QStringList{"outputWidth", "outputHeight", "outputFramerate"}
                                       << "videoWidth=1280; videoHeight=720; videoFramerate=50";
        // This row and the one two further down use the same sender fields and differ in what is
        // announced. A change of videoHandling to CUDA H.264 leaves the restriction off, whereas a
        // change of generateStructure turns it on even with that handling.
        QTest::newRow("cuda handling with a structure is no blu-ray adjustment")
            << "" << "generateStructure=true; videoHandling=CUDA H.264" << QStringList{"videoHandling"}
            << "hardwareRestriction=false; hardwareValue=unrestricted";
        // The model starts with the Base profile, for which Blu-ray/AVCHD is not among the
        // hardware choices. The adjustment therefore has to raise the profile to Main as well.
        QTest::newRow("x264 handling with a structure is")
            << "avcProfile=Base" << "generateStructure=true; videoHandling=x264" << QStringList{"videoHandling"}
            << "avcProfile=Main; hardwareRestriction=true; hardwareValue=Blu-ray/AVCHD";
        QTest::newRow("asking for a structure adjusts whatever the handling")
            << "" << "generateStructure=true; videoHandling=CUDA H.264" << QStringList{"generateStructure"}
            << "avcProfile=High; hardwareRestriction=true; hardwareValue=Blu-ray/AVCHD";
        QTest::newRow("folders and aspect ratio")
            << "" << "outputDir=/films; defaultOutputPath=/home/u; outputPar=16:15; forceOutputParValue=MPEG-4"
            << QStringList{"outputDir", "defaultOutputPath", "outputPar", "forceOutputParValue"}
            << "main_output=/films; main_defaultOutput=/home/u; pixelAspectRatio=16:15; outputParTyp=MPEG-4";
    }
    void followsOtherModels()
    {
        QFETCH(QString, before);
        QFETCH(QString, sender);
        QFETCH(QStringList, changes);
        QFETCH(QString, expected);
        cudaH264Model model;
        QStringList notTaken;
        ModelRuleRows::apply(model, before, notTaken);
        // An empty list proves that the starting state was accepted in full. Without this check a
        // refused setting would let the row run from a different state than the one it describes.
        QCOMPARE(notTaken, QStringList());
        PipedEncoderRuns::deliverChanges(model, QStringLiteral("AnyModel"), sender, changes);
        QCOMPARE(differences(model, expected), QString());
    }

    // Only frames that reach the encoder still interlaced are deinterlaced
    // by it; a progressive source never is.
    void followsTheInterlacing_data()
    {
        QTest::addColumn<QString>("filtering");
        QTest::addColumn<bool>("interlacedInput");
        // The shared start of three rows: the filtering does not deinterlace, automatic
        // deinterlacing is on and the output is not kept interlaced. What remains to decide is
        // whether the frames are interlaced.
        const QString autoTff = "deinterlace=false; autoDeinterlace=true; outputInterlaced=false; ";
        QTest::newRow("interlaced source left to the encoder") << autoTff + "scanorder=top field first" << true;
        QTest::newRow("progressive source") << autoTff + "scanorder=progressive" << false;
        QTest::newRow("deinterlaced by the filtering")
            << "deinterlace=true; autoDeinterlace=true; outputInterlaced=false; scanorder=top field first" << false;
        // An interlaced source whose output stays interlaced is not handed over for deinterlacing,
        // even though automatic deinterlacing is on.
        QTest::newRow("kept interlaced")
            << "deinterlace=false; autoDeinterlace=true; outputInterlaced=true; scanorder=bottom field first" << false;
        // The scan order still says progressive here, but progressive2Interlaced makes the frames
        // interlaced before they reach the encoder, so they count as interlaced input.
        QTest::newRow("progressive made interlaced")
            << autoTff + "scanorder=progressive; progressive2Interlaced=true" << true;
    }
    void followsTheInterlacing()
    {
        QFETCH(QString, filtering);
        QFETCH(bool, interlacedInput);
        // The row supplies the interlacing fields, and the size, rate and aspect ratio are
        // appended alike for every row. The sender stays in a local variable because the checks
        // below read its scan order again after the adjustment.
        const auto filteringModel = PipedEncoderRuns::sender(
            QStringLiteral("FilteringModel"), filtering + "; outputWidth=720; outputHeight=576; outputFramerate=25; "
                                                          "outputPar=1:1; forceOutputParValue=manual");
        cudaH264Model model;
        // Unlike the announced changes in the test above, this takes over the state of the sender
        // without a list of changed fields. The checks cover the derived flag, the scan order
        // copied under another name and outputWidth arriving as videoWidth.
        model.adjustToModel(filteringModel.get());
        QCOMPARE(model.getBool(QStringLiteral("interlacedInput")), interlacedInput);
        QCOMPARE(model.getString(QStringLiteral("video_scanorder")), filteringModel->getString("scanorder"));
        QCOMPARE(model.getString(QStringLiteral("videoWidth")), QStringLiteral("720"));
    }

    void adjustsToTheInputTab()
    {
        const auto mainTab = PipedEncoderRuns::sender(
            QStringLiteral("MainTabModel"), "generateStructure=true; output=/films/a.mkv; defaultOutputDir=/films");
        cudaH264Model model;
        model.adjustToModel(mainTab.get());
        // Asking for a structure selects Blu-ray/AVCHD, which also narrows the profile choices to
        // Main and High. In these texts " ### " separates the entries of a choice list.
        QCOMPARE(differences(model, "hardwareValue=Blu-ray/AVCHD; main_output=/films/a.mkv; "
                                    "main_defaultOutput=/films; avcProfile.elements=Main ### High"),
                 QString());
    }

    // ---------------------------------------------------------------- rules

    void keepsTheSettingsConsistent_data()
    {
        // The column before must be accepted and sets the scene, change is the step under test,
        // and after names the fields that the rules have to bring in line. Several rows need a
        // scene that differs from the default, since otherwise the change would write the value
        // already held.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        // With a constant quantizer the bitrate, size and peak fields have no use, nor do the
        // minimum quantizers, so they are locked. The level is forced to auto and locked too, and
        // encStack moves to 1; the next row shows 0 for a bitrate mode.
        QTest::newRow("constant quantizer")
            << "" << "encodingTyp=constant quantizer (1-pass)"
            << "encStack=1; avcLevel=auto; avcLevel.enabled=false; targetSizeMode.enabled=false; "
               "bitrate.enabled=false; targetSize.enabled=false; bitratePeak.enabled=false; "
               "preferBitrate.enabled=false; preferTargetSize.enabled=false; iQuantMin.enabled=false; "
               "pQuantMin.enabled=false; bQuantMin.enabled=false; quantizer.enabled=true";
        QTest::newRow("variable bitrate has no peak") << "" << "encodingTyp=variable bitrate (1-pass)"
                                                      << "bitratePeak.enabled=false; encStack=0";
        QTest::newRow("minq in custom size has a peak")
            << "encodingTyp=variable bitrate (1-pass)" << "encodingTyp=variable bitrate minq (1-pass)"
            << "bitratePeak.enabled=true; iQuantMin.enabled=true";
        QTest::newRow("size preset")
            << "" << "targetSizeMode=1 CD"
            << "targetSize=700; preferTargetSize=true; preferBitrate=false; preferBitrate.enabled=false; "
               "bitrate.enabled=false; targetSize.enabled=false";
        // Going back to custom unlocks the size but does not restore the old preference. The
        // target size chosen by the preset stays preferred, so the bitrate remains locked until
        // the user switches.
        QTest::newRow("back to a custom size")
            << "targetSizeMode=1 CD" << "targetSizeMode=custom"
            << "targetSize=700; preferTargetSize=true; preferBitrate=false; preferBitrate.enabled=true; "
               "bitrate.enabled=false; targetSize.enabled=true";
        // The two preferences exclude each other, and one of them is on at any time: switching one
        // off switches the other on, which this row and the next show in both directions.
        QTest::newRow("prefer bitrate off") << "" << "preferBitrate=false" << "preferTargetSize=true";
        QTest::newRow("prefer target size off")
            << "preferBitrate=false" << "preferTargetSize=false"
            << "preferBitrate=true; bitrate.enabled=true; targetSize.enabled=false";
        // The cap lowers a minimum that lies above it and leaves the others alone: with quantizer
        // 20, pQuantMin drops from 30 to 20 while iQuantMin keeps its 10.
        QTest::newRow("quantizer caps the minimum quantizers")
            << "pQuantMin=30" << "quantizer=20"
            << "iQuantMin.maximum=20; pQuantMin.maximum=20; bQuantMin.maximum=20; pQuantMin=20; iQuantMin=10";
        QTest::newRow("gop caps the p-frame distance") << "" << "gopMax=100" << "pFrameDist.maximum=100";
        // At a high bitrate the Blu-ray limit is about one second of frames, at a lower one about
        // two. For 23.976 fps the rate counts as 24, which gives 24 frames at a bitrate of 20000
        // and 48 at 15000 in the next row.
        QTest::newRow("blu-ray gop at a high bitrate")
            << "videoFramerate=23.976; bitrate=20000; hardwareRestriction=true"
            << "hardwareValue=Blu-ray/AVCHD" << "gopMax.maximum=24; gopMax=24; avcLevel.elements=4.1 ### 4.0 ### auto";
        QTest::newRow("blu-ray gop at a low bitrate")
            << "videoFramerate=23.976; bitrate=15000; hardwareRestriction=true"
            << "hardwareValue=Blu-ray/AVCHD" << "gopMax.maximum=48; avcProfile.elements=Main ### High";
        // A GOP of 0 still gives a maximum of 1, not one derived from the frame rate.
        QTest::newRow("blu-ray without gop") << "gopMax=0; hardwareRestriction=true" << "hardwareValue=Blu-ray/AVCHD"
                                             << "gopMax.maximum=1";
        QTest::newRow("other devices lift the gop limit")
            << "videoFramerate=25; hardwareRestriction=true; hardwareValue=Blu-ray/AVCHD" << "hardwareValue=DXVA"
            << "gopMax.maximum=10000";
        // The lower levels are open to Main alone: the High profile of the earlier Blu-ray row
        // gets just 4.1, 4.0 and auto, while Main goes down to 3.0.
        QTest::newRow("blu-ray main profile keeps level 3")
            << "avcProfile=Main; hardwareRestriction=true" << "hardwareValue=Blu-ray/AVCHD"
            << "avcLevel.elements=4.1 ### 4.0 ### 3.2 ### 3.1 ### 3.0 ### auto";
        // A fresh model already holds level 4.1, so the row goes through 4.0 first to make the
        // level really change. The peak is raised to the new maximum along with the limits.
        QTest::newRow("level sets the bitrate maxima and the peak")
            << "avcLevel=4.0" << "avcLevel=4.1"
            << "bitrate.maximum=50000; bitratePeak.maximum=50000; bitratePeak=50000";
        QTest::newRow("auto level") << "avcLevel=4.0" << "avcLevel=auto"
                                    << "bitrate.maximum=240000; bitratePeak=240000";
        QTest::newRow("peak caps the bitrate") << "" << "bitratePeak=9000" << "bitrate.maximum=9000";
        // Two rules meet here. The restriction removes "unrestricted" from the choices and the
        // Base profile removes Blu-ray/AVCHD, so DXVA is the single choice left and becomes the
        // value.
        QTest::newRow("restriction with the base profile")
            << "avcProfile=Base" << "hardwareRestriction=true"
            << "hardwareValue=DXVA; hardwareValue.elements=DXVA; hardwareValue.enabled=true";
        QTest::newRow("no restriction")
            << "hardwareRestriction=true" << "hardwareRestriction=false"
            << "hardwareValue=unrestricted; hardwareValue.elements=unrestricted ### DXVA ### Blu-ray/AVCHD; "
               "hardwareValue.enabled=false";
        // Base has neither CABAC nor interlaced coding, so both are switched off and locked. The
        // next row shows that returning to Main unlocks them and brings Blu-ray/AVCHD back.
        QTest::newRow("base profile")
            << "" << "avcProfile=Base"
            << "cabac=false; interlaced=false; cabac.enabled=false; interlaced.enabled=false; "
               "hardwareValue.elements=unrestricted ### DXVA";
        QTest::newRow("main profile again")
            << "avcProfile=Base" << "avcProfile=Main"
            << "cabac.enabled=true; interlaced.enabled=true; "
               "hardwareValue.elements=unrestricted ### DXVA ### Blu-ray/AVCHD";
        QTest::newRow("gpu choice") << "" << "forceGPU=true" << "forceGPUValue.enabled=true";
    }
    void keepsTheSettingsConsistent()
    {
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(QString, after);
        cudaH264Model model;
        QStringList notTaken;
        ModelRuleRows::apply(model, before, notTaken);
        QCOMPARE(notTaken, QStringList());
        ModelRuleRows::apply(model, change, notTaken);
        QCOMPARE(differences(model, after), QString());
    }

    void bitrateAboveTheLevelIsCorrected()
    {
        cudaH264Model model;
        // The detour over 4.0 makes the level change, as 4.1 is the default, and so sets the
        // bitrate maximum to 50000 that the notice below quotes.
        model.setValue(QStringLiteral("avcLevel"), QStringLiteral("4.0"));
        model.setValue(QStringLiteral("avcLevel"), QStringLiteral("4.1"));
        model.setValue(QStringLiteral("bitrate"), 1500);
        // The field refuses 60000 itself and keeps 1500; the rule sees what a
        // caller asked for, as the level rules hand it on.
        MessageRecorder messages;
        // The rule is called directly with 60000. It corrects the bitrate to 1499, one below the
        // 1500 held before, and not to the maximum of 50000. The recorder starts just before the
        // call, so the single notice counted below belongs to this correction.
        cudaH264LogicService::instance()->bitrateChanged(&model, 60000);
        QCOMPARE(model.getInt(QStringLiteral("bitrate")), 1499);
        const QStringList notices = messages.texts(INFO);
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(QStringLiteral("bitrate of 60000")));
        QVERIFY(notices.first().contains(QStringLiteral("maximum of 50000")));
        QVERIFY(notices.first().endsWith(QStringLiteral("\r\n-> adjusting bitrate to 1499")));
    }

    void targetSizeOutsideItsPresetIsEnforced()
    {
        cudaH264Model model;
        model.setValue(QStringLiteral("targetSizeMode"), QStringLiteral("1 CD"));
        MessageRecorder messages;
        // The preset 1 CD stands for 700, so a direct write of 650 contradicts the mode. The rule
        // puts 700 back and reports an error instead of switching the mode to custom.
        model.setValue(QStringLiteral("targetSize"), 650.0);
        QCOMPARE(model.getDouble(QStringLiteral("targetSize")), 700.0);
        QVERIFY(messages.contains(ERROR, QStringLiteral("Model inconsistency, enforcing 700MB")));
    }

    // ----------------------------------------------------------- generator

    void generatesTheCall_data()
    {
        // output is the final file of the job, and tempFolder and noMuxAndSplit decide where the
        // raw .264 stream goes. An empty output yields the name OUTPUTFILE, which most rows use
        // because they are about the options.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("tempFolder");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults") << "" << "" << "" << false << defaultCall + "OUTPUTFILE";
        // The bitrate options disappear, and no option carries the quantizer by name: its value is
        // written as all three minimums. A mere cap would have left the I-frame minimum at its
        // default of 10, as the quantizer row of the rules shows.
        QTest::newRow("constant quantizer")
            << "encodingTyp=constant quantizer (1-pass); quantizer=20" << "" << "" << false
            << "cuda --resolution 1920x1080 --input - --sar 1x1 --format IYUV --control_mode cq --fps 25000/1000 "
               "--profile high --level auto --offload partial --measure FPS --showFrameStats 100 --deinterlace false "
               "--frame_typ frame --pframe_dist 1 --gop_max 250 --dynamicGOP true --pquant_min 20 --bquant_min 20 "
               "--iquant_min 20 --deblock true --cavlc false --nal_typ auto --sps_pps false --slices auto "
               "--output OUTPUTFILE";
        QTest::newRow("variable bitrate") << "encodingTyp=variable bitrate (1-pass)" << "" << "" << false
                                          << QString(defaultCall).replace("vbr_rest", "vbr") + "OUTPUTFILE";
        // The level loses its dot in the call, so 3.1 becomes 31. The peak of 9000 has to leave
        // room for the bitrate of 8000, as the peak is the upper limit of the bitrate.
        QTest::newRow("constant bitrate and level 3.1")
            << "encodingTyp=constant bitrate (1-pass); avcLevel=3.1; bitratePeak=9000; bitrate=8000" << "" << "" << false
            << QString(defaultCall)
                       .replace("vbr_rest --bitrate 1500 --bitrate_peak 50000", "cbr --bitrate 8000 --bitrate_peak 9000")
                       .replace("--level 41", "--level 31")
                   + "OUTPUTFILE";
        QTest::newRow("interlaced top field first")
            << "interlaced=true; video_scanorder=top field first" << "" << "" << false
            << QString(defaultCall).replace("--frame_typ frame", "--frame_typ top") + "OUTPUTFILE";
        // The scan order sets the frame type when the encoder deinterlaces as well as when it
        // codes interlaced, so --frame_typ changes together with --deinterlace.
        QTest::newRow("deinterlacing bottom field first")
            << "interlacedInput=true; video_scanorder=bottom field first" << "" << "" << false
            << QString(defaultCall)
                       .replace("--deinterlace false --frame_typ frame", "--deinterlace true --frame_typ bottom")
                   + "OUTPUTFILE";
        // The GOP is not set in this row: 50 comes from the Blu-ray limit of two seconds at 25
        // fps, which lowers the default of 250. The cavlc option is the inverse of the cabac
        // field, so cabac=false gives --cavlc true.
        QTest::newRow("blu-ray, gpu, cavlc, nal, slices, main profile")
            << "avcProfile=Main; hardwareRestriction=true; hardwareValue=Blu-ray/AVCHD; forceGPU=true; "
               "forceGPUValue=2; cabac=false; nalu=3; sliceCount=4; spsPps=true; offload=full; dynamicGop=false; "
               "deblock=false"
            << "" << "" << false
            << QString(defaultCall)
                       .replace("--profile high", "--profile main")
                       .replace("--offload partial", "--forceGPU 2 --offload full")
                       .replace("--gop_max 250 --dynamicGOP true", "--gop_max 50 --dynamicGOP false")
                       .replace("--deblock true --cavlc false --nal_typ auto --sps_pps false --slices auto",
                                "--deblock false --preset bluray --cavlc true --nal_typ 3 --sps_pps true --slices 4")
                   + "OUTPUTFILE";
        QTest::newRow("pixel aspect ratio") << "pixelAspectRatio=16:15" << "" << "" << false
                                            << QString(defaultCall).replace("--sar 1x1", "--sar 16x15") + "OUTPUTFILE";
        // With noMuxAndSplit the stream lies beside the output and the temporary folder is
        // ignored. The extension becomes .264, and the blank in the name forces quotes. The two
        // rows after it use the temporary folder, or the bare file name when there is none.
        QTest::newRow("beside the output") << "" << "/video/my clip.mkv" << "/tmp/t" << true
                                           << defaultCall + "\"/video/my clip.264\"";
        QTest::newRow("temporary folder") << "" << "/video/clip.mkv" << "/tmp/t" << false
                                          << defaultCall + "/tmp/t/clip.264";
        QTest::newRow("no temporary folder") << "" << "/video/clip.mkv" << "" << false << defaultCall + "clip.264";
    }
    void generatesTheCall()
    {
        QFETCH(QString, settings);
        QFETCH(QString, output);
        QFETCH(QString, tempFolder);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, expected);
        cudaH264Model model;
        QStringList notTaken;
        // The size is written before the settings of the row, so rules that depend on it already
        // see 1920x1080. Anything refused fails the row before a call is generated.
        ModelRuleRows::apply(model, "videoWidth=1920; videoHeight=1080; " + settings, notTaken);
        QCOMPARE(notTaken, QStringList());
        QCOMPARE(generateCudaH264CommandLine(&model, output, tempFolder, noMuxAndSplit), QStringList{expected});
    }

    // Here the generator is the last check: a field holds text that must not end up in the call,
    // such as a height followed by another option. The message column is a part of the error text
    // that names the rejected setting.
    void refusesWhatCannotGoIntoACall_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("size with an option") << "videoHeight" << "1080 --output /etc/x" << "frame size";
        QTest::newRow("rate not a number") << "videoFramerate" << "fast" << "frame rate";
        QTest::newRow("unknown mode") << "encodingTyp" << "lossless" << "encoding mode";
        QTest::newRow("unknown profile") << "avcProfile" << "High10" << "profile";
        QTest::newRow("unknown level") << "avcLevel" << "41 --forceGPU" << "level";
        QTest::newRow("unknown slices") << "sliceCount" << "8" << "slice count";
    }
    void refusesWhatCannotGoIntoACall()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Starts as true so that the test passes just when the helper reports that no call was
        // made.
        bool generated = true;
        const QStringList errors =
            PipedEncoderRuns::refusals(generateCudaH264CommandLine, cudaH264Model(), field, value, generated);
        QVERIFY(!generated);
        QVERIFY2(errors.join('\n').contains(message), qPrintable(errors.join('\n')));
    }

    void fakeCudaRunsTheCallOnRawFrames()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        FakeTool cuda(QStringLiteral("cuda"), QStringLiteral("stdin {after:--output}\n"
                                                             "out Number of Coded Frames: 2\n"
                                                             "out [Frame: 2] 100 fps\nexit 0\n"));
        VERIFY_FAKE_TOOL(cuda);
        cudaH264Model model;
        model.setValue(QStringLiteral("videoWidth"), 64);
        model.setValue(QStringLiteral("videoHeight"), 48);
        // The name holds a blank and double quotes on purpose: both have to survive the quoting of
        // the call and its splitting on the way to the tool.
        const QStringList calls = generateCudaH264CommandLine(&model, QStringLiteral("/v/a \"b\".mkv"), work.path(), false);
        QCOMPARE(calls.size(), 1);
        const CommandRun::Result result = PipedEncoderRuns::runOnRawFrames(cuda, calls.first(), 64, 48, 2);
        QVERIFY2(result.succeeded(), qPrintable(result.parseError + result.standardError));
        QVERIFY(result.standardOutput.contains(QStringLiteral("Number of Coded Frames:")));
        // The arguments the tool received must equal the call split again, without its first word,
        // the program name.
        QCOMPARE(cuda.invocations().first().arguments, CommandText::splitArguments(calls.first()).mid(1));
        // IYUV takes one and a half bytes per pixel, so two frames of 64x48 come to 2 * 64 * 48 *
        // 3 / 2 = 9216 bytes. A shorter or longer file would mean that frames were lost or altered
        // on the way.
        QCOMPARE(QFileInfo(work.filePath(QStringLiteral("a \"b\".264"))).size(),
                 PipedEncoderRuns::rawFrameBytes(64, 48, 2));
    }

    void mediatorHasItsName()
    {
        // The model is declared before the mediator, which hands out a pointer to it, so it is
        // destroyed after the mediator.
        cudaH264Model model;
        CudaH264Mediator mediator(nullptr, &model);
        QCOMPARE(mediator.objectName(), QStringLiteral("cudaH264Mediator"));
        QCOMPARE(mediator.model(), &model);
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included below
// it, where the full declaration is known.
QTEST_MAIN(TestCuda)
#include "tst_cuda.moc"
