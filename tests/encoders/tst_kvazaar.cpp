/*
 * Checks the Kvazaar encoder settings, the rules that tie them together and the command line made
 * from them. Rows of "name=value" text are put into a model, whose rules then change other fields,
 * and the outcome is read as field values or as the whole call. The generator tests first give the
 * model a Full HD input through followFullHd(), and their rows override that. Calls are read back
 * through ToolArguments, and one is run with a fake tool on raw frames. Each test function works
 * on models of its own, so nothing carries over from row to row.
 */
#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/kvazaar/KvazaarCommandLine.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "tests/encoders/PipedEncoderRuns.h"
#include "support/GenericModel.h"
#include "support/LackingToolCalls.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The filtering settings a 1920x1080 input of 1000 frames without a colour
// description leaves: the model follows them as the main window wires it.
void followFullHd(KvazaarModel &model)
{
    // The name matters: KvazaarModel ignores other models in adjustToModel(), as
    // adjustsOnlyToTheFilteringModel shows.
    GenericModel filtering(QStringLiteral("FilteringModel"));
    filtering.addStringField(QStringLiteral("outputWidth"), QStringLiteral("1920"));
    filtering.addStringField(QStringLiteral("outputHeight"), QStringLiteral("1080"));
    filtering.addStringField(QStringLiteral("outputFramecount"), QStringLiteral("1000"));
    // The sending model ends with this function, so what later tests read must have been taken
    // over during this call. The change of size also sets off the colour rules: the matrix becomes
    // bt709, and the primes and transfer items are switched on.
    model.adjustToModel(&filtering);
}

// Gives a failed check the recorded error texts to print, one to a line.
QString errorsOf(const MessageRecorder &messages)
{
    return messages.texts(ERROR).join(QLatin1Char('\n'));
}

} // namespace

class TestKvazaar : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------- model

    void freshModelHoldsItsDefaults_data()
    {
        // One row holds several settings. A plain name stands for the value of a field, while
        // .enabled, .minimum and .maximum ask for its properties.
        QTest::addColumn<QString>("settings");
        QTest::newRow("size and count") << "videoWidth=48; videoHeight=48; videoFramecount=0";
        QTest::newRow("encoder options") << "quantizer=32; interPeriode=0; maxReferences=3; useAUD=false; "
                                            "customQuantizerMatrix=; minimizeCommandLine=true";
        QTest::newRow("deblocking") << "useDeblocking=true; beta=0; tc=0; useSao=true; beta.minimum=-6; tc.maximum=6";
        QTest::newRow("vui values start disabled")
            << "vuiOverscanValue.enabled=false; vuiVideoFormatValue.enabled=false; vuiRangeValue=tv; "
               "vuiColorPrimesValue.enabled=false; vuiTransferValue.enabled=false; "
               "vuiColorMatrixValue.enabled=false; vuiChromaLocationValue.enabled=false; inputrange.enabled=false";
        // The matrix item is on from the start although its value field is disabled, because the
        // value is taken from the input and not from the user.
        QTest::newRow("colour matrix written by default") << "vuiColorMatrix=true; adjustVUIColorMatrixToInput=true";
        QTest::newRow("decoder facts") << "outputColorSpace=i420; bitDepth=8-bit; pixelAspectRatio=1:1; "
                                          "outputParTyp=manual";
    }
    void freshModelHoldsItsDefaults()
    {
        QFETCH(QString, settings);
        KvazaarModel model;
        QCOMPARE(model.objectName(), QStringLiteral("KvazaarModel"));
        QCOMPARE(ModelRuleRows::differences(model, settings).join(QLatin1Char('\n')), QString());
    }

    void followsTheFilteringSettings_data()
    {
        QTest::addColumn<QString>("sender");   // the sender's fields after the change
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("frame size") << "outputWidth=1280; outputHeight=720" << QStringList{"outputWidth", "outputHeight"}
                                    << "videoWidth=1280; videoHeight=720";
        QTest::newRow("frame count") << "outputFramecount=250" << QStringList{"outputFramecount"}
                                     << "videoFramecount=250";
        // The names shift by one step: the output matrix of the filtering is what the encoder
        // receives, so it arrives as inputColorMatrix. The source matrix stays empty.
        QTest::newRow("output matrix is the input matrix")
            << "outputColorMatrix=BT.709" << QStringList{"outputColorMatrix"}
            << "inputColorMatrix=BT.709; source_inputColorMatrix=";
        // The same name means different things in the two models. The sender's inputColorMatrix
        // goes to source_inputColorMatrix, and the model's own inputColorMatrix must stay empty.
        QTest::newRow("input matrix is the source matrix")
            << "inputColorMatrix=BT.601" << QStringList{"inputColorMatrix"}
            << "source_inputColorMatrix=BT.601; inputColorMatrix=";
        QTest::newRow("primes and transfer") << "inputColorPrimes=BT.709; inputColorTransfer=BT.709"
                                             << QStringList{"inputColorPrimes", "inputColorTransfer"}
                                             << "source_inputColorPrimes=BT.709; source_inputColorTransfer=BT.709";
        // Two fields with unlike names on each side: outputPar becomes pixelAspectRatio, and
        // forceOutputParValue becomes outputParTyp.
        QTest::newRow("aspect ratio") << "outputPar=16:15; forceOutputParValue=MPEG-4"
                                      << QStringList{"outputPar", "forceOutputParValue"}
                                      << "pixelAspectRatio=16:15; outputParTyp=MPEG-4";
        // The frame rate is not followed here, so the defaults of size and count have to stay.
        QTest::newRow("names outside the table") << "outputFramerate=50" << QStringList{"outputFramerate"}
                                                 << "videoWidth=48; videoHeight=48; videoFramecount=0";
    }
    void followsTheFilteringSettings()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, changes);
        QFETCH(QString, expected);
        KvazaarModel model;
        PipedEncoderRuns::deliverChanges(model, QStringLiteral("FilteringModel"), sender, changes);
        QCOMPARE(ModelRuleRows::differences(model, expected).join(QLatin1Char('\n')), QString());
    }

    void adjustsOnlyToTheFilteringModel()
    {
        // The field outputWidth would be taken from a FilteringModel, so the name of the model
        // alone must keep it out.
        GenericModel other(QStringLiteral("GlobalDataModel"));
        other.addStringField(QStringLiteral("outputWidth"), QStringLiteral("1920"));
        KvazaarModel model;
        QSignalSpy changed(&model, &VidraxModel::changed);
        model.adjustToModel(&other);
        QCOMPARE(model.getString(QStringLiteral("videoWidth")), QStringLiteral("48"));
        // Not even a change signal may go out, or listeners would react to settings that stayed
        // the same.
        QCOMPARE(changed.count(), 0);
    }

    void refusesAFrameCountOutOfRange()
    {
        KvazaarModel model;
        // 500 differs from the default 0, so the check below can tell a refused value from a reset
        // one. The value beyond the range is dropped, not cut down to the maximum.
        model.setValue(QStringLiteral("videoFramecount"), 500);
        model.setValue(QStringLiteral("videoFramecount"), 20736001);
        QCOMPARE(model.getInt(QStringLiteral("videoFramecount")), 500);
    }

    // ---------------------------------------------------------------- rules

    void keepsTheSettingsConsistent_data()
    {
        // "before" builds the starting state, "change" is the step under test, and "after" lists
        // just the fields the rule is about.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        // SAO depends on deblocking here, so it is disabled together with the two offsets.
        QTest::newRow("deblocking off disables its offsets and sao")
            << "" << "useDeblocking=false" << "beta.enabled=false; tc.enabled=false; useSao.enabled=false";
        QTest::newRow("deblocking on enables them again")
            << "useDeblocking=false" << "useDeblocking=true" << "beta.enabled=true; tc.enabled=true; useSao.enabled=true";
        // Overscan enables one field more than the rows that follow, the input range.
        QTest::newRow("overscan enables its value and the input range")
            << "" << "vuiOverscan=true" << "vuiOverscanValue.enabled=true; inputrange.enabled=true";
        QTest::newRow("video format") << "" << "vuiVideoFormat=true" << "vuiVideoFormatValue.enabled=true";
        QTest::newRow("range") << "" << "vuiRange=true" << "vuiRangeValue.enabled=true";
        QTest::newRow("chroma location") << "" << "vuiChromaLocation=true" << "vuiChromaLocationValue.enabled=true";
        // Without a matrix text the frame size decides, and 1920x1080 gives bt709.
        QTest::newRow("full hd without matrix text is bt709")
            << "" << "videoWidth=1920; videoHeight=1080" << "vuiColorMatrixValue=bt709";
        // 720x576 is the limit itself and still counts as the small size. The row starts from Full
        // HD, so that the value has to change from bt709 to bt470bg.
        QTest::newRow("pal size is not above the pal size")
            << "videoWidth=1920; videoHeight=1080" << "videoWidth=720; videoHeight=576" << "vuiColorMatrixValue=bt470bg";
        // The text is compared without regard to case, and the 601 matrix goes by the name
        // bt470bg.
        QTest::newRow("matrix text in other case") << "" << "inputColorMatrix=BT601" << "vuiColorMatrixValue=bt470bg";
        QTest::newRow("matrix text beginning fcc") << "" << "inputColorMatrix=FCC 73.682" << "vuiColorMatrixValue=fcc";
        // "BT.601" is not recognized, while "BT601" in the row above is. The size then decides, so
        // the result is bt709 although the text speaks of 601.
        QTest::newRow("matrix text with a dot falls to the size")
            << "videoWidth=1920; videoHeight=1080" << "inputColorMatrix=BT.601" << "vuiColorMatrixValue=bt709";
        // The source matrix is read only while the model's own matrix text is empty. The next row
        // shows that the own text wins when both are set.
        QTest::newRow("empty matrix reads the source matrix")
            << "" << "source_inputColorMatrix=smpte240m" << "vuiColorMatrixValue=smpte240m";
        QTest::newRow("own matrix wins over the source")
            << "inputColorMatrix=bt709" << "source_inputColorMatrix=bt601" << "vuiColorMatrixValue=bt709";
        // The new width sets off the rule; the source texts were already there. "BT.470 System B,
        // G" contains "System B" and gives bt470bg, while "BT.470 M" in the next row gives bt470m.
        QTest::newRow("size change derives primes and transfer and switches them on")
            << "source_inputColorPrimes=BT.470 System B, G; source_inputColorTransfer=BT.709"
            << "videoWidth=720"
            << "vuiColorPrimesValue=bt470bg; vuiTransferValue=bt709; vuiColorPrimes=true; vuiTransfer=true; "
               "vuiColorMatrix=true; vuiColorPrimesValue.enabled=true";
        QTest::newRow("bt470 without system b is bt470m")
            << "source_inputColorPrimes=BT.470 M; source_inputColorTransfer=BT.470 M" << "videoWidth=720"
            << "vuiColorPrimesValue=bt470m; vuiTransferValue=bt470m";
        // A text that begins like the known ones but names neither 470 nor 709 is not guessed at.
        QTest::newRow("transfer bt without 470 or 709 stays undef")
            << "source_inputColorTransfer=BT.2020" << "videoWidth=720" << "vuiTransferValue=undef";
        // The adjustment governs the value and not the switch: a change of size turns the items on
        // even where the user had turned them off.
        QTest::newRow("size change switches the colour items on even without adjustment")
            << "adjustVUIColorTransferToInput=false; vuiTransfer=false; vuiColorMatrix=false"
            << "videoHeight=720" << "vuiTransfer=true; vuiColorMatrix=true; vuiTransferValue.enabled=true";
        // The new source transfer would give bt709, but with the adjustment off the user's
        // "linear" has to stay.
        QTest::newRow("transfer left to the user keeps its value")
            << "adjustVUIColorTransferToInput=false; vuiTransfer=true; vuiTransferValue=linear"
            << "source_inputColorTransfer=BT.709" << "vuiTransferValue=linear";
        // Once the value is no longer derived from the input, its field must be open to the user.
        QTest::newRow("matrix adjustment off leaves the value to the user")
            << "vuiColorMatrix=true" << "adjustVUIColorMatrixToInput=false" << "vuiColorMatrixValue.enabled=true";
    }
    void keepsTheSettingsConsistent()
    {
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(QString, after);
        KvazaarModel model;
        QStringList notTaken;
        // The starting state has to be accepted in full, otherwise the change would be tested from
        // a different state than the row names.
        ModelRuleRows::apply(model, before, notTaken);
        QCOMPARE(notTaken, QStringList());
        ModelRuleRows::apply(model, change, notTaken);
        QCOMPARE(ModelRuleRows::differences(model, after).join(QLatin1Char('\n')), QString());
    }

    // ----------------------------------------------------------- generator

    void generatesTheCall_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("tempFolder");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("expected");

        // The part that most calls share. The count of 1000 comes from followFullHd(), and the
        // order of the options is part of the comparison.
        const QString fullHd = "kvazaar -i - -w 1920 -h 1080 --frames 1000 --ref 3 --qp 32 --period 0 ";
        // Shortening drops --deblock 0:0 and the undef values for primes and transfer, which the
        // next row shows in full. The aspect ratio and the bt709 matrix stay.
        QTest::newRow("defaults shortened") << "" << "" << "" << false
                                            << fullHd + "--sar 1:1 --colormatrix bt709 -o OUTPUTFILE";
        QTest::newRow("defaults in full")
            << "minimizeCommandLine=false" << "" << "" << false
            << fullHd + "--deblock 0:0 --sar 1:1 --colorprim undef --transfer undef --colormatrix bt709 -o OUTPUTFILE";
        QTest::newRow("user's choices survive shortening")
            << "useAUD=true; useDeblocking=false" << "" << "" << false
            << fullHd + "--aud --no-deblock --sar 1:1 --colormatrix bt709 -o OUTPUTFILE";
        // The offsets are written as beta:tc, so -2 and 3 become -2:3.
        QTest::newRow("sao off is written while deblocking")
            << "useSao=false; beta=-2; tc=3" << "" << "" << false
            << fullHd + "--deblock -2:3 --no-sao --sar 1:1 --colormatrix bt709 -o OUTPUTFILE";
        // SAO is off as well, but with --no-deblock there is no --no-sao, even in the full form.
        QTest::newRow("deblocking off writes no sao option")
            << "useSao=false; useDeblocking=false; minimizeCommandLine=false" << "" << "" << false
            << fullHd + "--no-deblock --sar 1:1 --colorprim undef --transfer undef --colormatrix bt709 -o OUTPUTFILE";
        // Defaults that differ between Kvazaar releases stay in the call.
        QTest::newRow("quantizer, period and references stay")
            << "maxReferences=5; quantizer=22; interPeriode=64" << "" << "" << false
            << "kvazaar -i - -w 1920 -h 1080 --frames 1000 --ref 5 --qp 22 --period 64 --sar 1:1 "
               "--colormatrix bt709 -o OUTPUTFILE";
        // A count of 0 stands for unknown, so --frames is left out entirely. The row has to set it
        // back to 0, because followFullHd() has already put in 1000.
        QTest::newRow("no frame count") << "videoFramecount=0; maxReferences=15" << "" << "" << false
                                        << "kvazaar -i - -w 1920 -h 1080 --ref 15 --qp 32 --period 0 --sar 1:1 "
                                           "--colormatrix bt709 -o OUTPUTFILE";
        // The path contains "--deblock 0:0", the very text that shortening drops, and two spaces
        // in a row. Both must survive, so defaults may not be cut out of the finished text of the
        // call by a plain search.
        QTest::newRow("matrix path is never shortened")
            << "customQuantizerMatrix=/data/m  --aud --deblock 0:0/x.cm" << "" << "" << false
            << fullHd + "--cqmfile \"/data/m  --aud --deblock 0:0/x.cm\" --sar 1:1 --colormatrix bt709 -o OUTPUTFILE";
        // The row sets the values for primes and transfer but not their switches, which the change
        // of size in followFullHd() has already turned on. With the three adjustments off, the
        // values are the user's and not those derived from the input.
        QTest::newRow("every vui option")
            << "vuiOverscan=true; vuiOverscanValue=crop; vuiVideoFormat=true; vuiVideoFormatValue=pal; "
               "vuiRange=true; vuiRangeValue=pc; adjustVUIColorPrimesToInput=false; vuiColorPrimesValue=bt709; "
               "adjustVUIColorTransferToInput=false; vuiTransferValue=smpte240m; adjustVUIColorMatrixToInput=false; "
               "vuiColorMatrixValue=YCgCo; vuiChromaLocation=true; vuiChromaLocationValue=2"
            << "" << "" << false
            << fullHd + "--sar 1:1 --overscan crop --videoformat pal --range pc --colorprim bt709 "
                        "--transfer smpte240m --colormatrix YCgCo --chromaloc 2 -o OUTPUTFILE";
        // The items are switched on but hold default values, so shortening drops them, the matrix
        // with undef included. What remains is the aspect ratio.
        QTest::newRow("undefined vui values are defaults")
            << "vuiOverscan=true; vuiRange=true; adjustVUIColorMatrixToInput=false; vuiColorMatrixValue=undef; "
               "vuiChromaLocation=true"
            << "" << "" << false << fullHd + "--sar 1:1 -o OUTPUTFILE";
        QTest::newRow("aspect ratio") << "pixelAspectRatio=16:15" << "" << "" << false
                                      << fullHd + "--sar 16:15 --colormatrix bt709 -o OUTPUTFILE";
        // The name goes to the temporary folder with the ending .265. The space requires quotes
        // around the whole path.
        QTest::newRow("output in the temporary folder")
            << "" << "/films/my clip.mkv" << "/tmp/work" << false
            << fullHd + "--sar 1:1 --colormatrix bt709 -o \"/tmp/work/my clip.265\"";
        // The same temporary folder is given but not used, because noMuxAndSplit keeps the stream
        // beside the output.
        QTest::newRow("output beside the output") << "" << "/films/clip.mkv" << "/tmp/work" << true
                                                  << fullHd + "--sar 1:1 --colormatrix bt709 -o /films/clip.265";
        // With no temporary folder and noMuxAndSplit off, just the file name is left, so the
        // stream lands in the working folder of the call.
        QTest::newRow("output without temporary folder") << "" << "/films/clip.mkv" << "" << false
                                                         << fullHd + "--sar 1:1 --colormatrix bt709 -o clip.265";
    }
    void generatesTheCall()
    {
        QFETCH(QString, settings);
        QFETCH(QString, output);
        QFETCH(QString, tempFolder);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, expected);
        KvazaarModel model;
        // Comes before the settings of the row, so that a row can override the size or the count.
        followFullHd(model);
        QStringList notTaken;
        ModelRuleRows::apply(model, settings, notTaken);
        // A misspelled field must fail here, or the row would compare the call of the default
        // settings.
        QCOMPARE(notTaken, QStringList());
        const QStringList calls = generateKvazaarCommandLine(&model, output, tempFolder, noMuxAndSplit);
        QCOMPARE(calls, QStringList{expected});
        // A stored copy of the call is read whole, its output the file -o names.
        const CommandText::Command call = CommandText::parse(calls.first());
        const ToolArguments::Reading reading = ToolArguments::read(call.program, call.arguments);
        // Any option the table of known options lacks is listed in reading.unknown and printed
        // with the failure.
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        QCOMPARE(reading.written, QStringList{call.arguments.last()});
    }

    void refusesWhatCannotGoIntoACall_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The row stands for any text that is no number. Written into the call as it is, it would
        // add the option --aud.
        QTest::newRow("frame size not a number") << "videoWidth" << "1920 --aud" << "frame size";
        QTest::newRow("negative frame size") << "videoHeight" << "-1080" << "frame size";
        // The call is a single line, so a path with a line break cannot be part of it.
        QTest::newRow("matrix path with a line break") << "customQuantizerMatrix" << "/data/a\nb.cm" << "matrix";
    }
    void refusesWhatCannotGoIntoACall()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        KvazaarModel model;
        model.setValue(field, value);
        MessageRecorder messages;
        // A refusal is an empty list together with an error that names the matter. Callers have to
        // expect an empty list before they take the first call.
        QCOMPARE(generateKvazaarCommandLine(&model, QString(), QString(), false), QStringList());
        QVERIFY2(messages.contains(ERROR, message), qPrintable(errorsOf(messages)));
    }

    void refusesAVuiValueKvazaarDoesNotKnow()
    {
        // A model of another kind can hold any text; only Kvazaar's names go out.
        KvazaarModel source;
        // The item must be on. With it off the value would not be written, and the test would not
        // reach the check of the name.
        source.setValue(QStringLiteral("vuiColorPrimes"), true);
        // Starts as true, so that the check below depends on refusals() clearing it.
        bool generated = true;
        const QStringList errors = PipedEncoderRuns::refusals(generateKvazaarCommandLine, source,
                                                              QStringLiteral("vuiColorPrimesValue"),
                                                              QStringLiteral("bt709 --cqmfile /etc/passwd"), generated);
        QVERIFY(!generated);
        // The message has to name the field, so that the user can find the setting at fault.
        QVERIFY(errors.join('\n').contains(QStringLiteral("vuiColorPrimesValue")));
    }

    // The call as a job runs it: raw frames from the decoder on standard
    // input, the exact arguments, the stream written to the output.
    void fakeKvazaarRunsTheCallOnRawFrames()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The script copies standard input to the file named after -o, writes one line like
        // Kvazaar's progress output and ends with success.
        FakeTool kvazaar(QStringLiteral("kvazaar"),
                         QStringLiteral("stdin {after:-o}\nerr  POC 0 QP 32\nexit 0\n"));
        VERIFY_FAKE_TOOL(kvazaar);
        KvazaarModel model;
        model.setValue(QStringLiteral("videoWidth"), 64);
        model.setValue(QStringLiteral("videoHeight"), 48);
        model.setValue(QStringLiteral("videoFramecount"), 3);
        // Spaces, double quotes and $(x) would be split or expanded by a shell. The path has to
        // reach the tool as one unchanged argument.
        model.setValue(QStringLiteral("customQuantizerMatrix"), work.filePath(QStringLiteral("m \"q\" $(x).cm")));
        const QStringList calls =
            generateKvazaarCommandLine(&model, QStringLiteral("/films/a clip.mkv"), work.path(), false);
        QCOMPARE(calls.size(), 1);
        const QStringList expected = CommandText::splitArguments(calls.first());
        const CommandRun::Result result = PipedEncoderRuns::runOnRawFrames(kvazaar, calls.first(), 64, 48, 3);
        QVERIFY2(result.succeeded(), qPrintable(result.parseError + result.standardError));
        // Checked before first() is used below, and it shows that the call started the tool
        // exactly once.
        QCOMPARE(kvazaar.invocations().size(), 1);
        // mid(1) removes the program name, which is not among the recorded arguments.
        QCOMPARE(kvazaar.invocations().first().arguments, expected.mid(1));
        // The comparison above would also hold if both sides had split the path in the same wrong
        // way. This line makes sure that it is one whole argument.
        QVERIFY(expected.contains(work.filePath(QStringLiteral("m \"q\" $(x).cm"))));
        const QFileInfo stream(work.filePath(QStringLiteral("a clip.265")));
        QVERIFY(stream.exists());
        // The fake tool passes its input on unchanged, so the size equals that of the three raw
        // frames if none were lost on the way.
        QCOMPARE(stream.size(), PipedEncoderRuns::rawFrameBytes(64, 48, 3));
    }

    // The table of kvazaar holds what the generator gives it and no more:
    // every call of these settings, which between them switch on each
    // option the generator writes, is read whole, and each option of the
    // table is one a call gives (the tool isn't run: Debian lacks it).
    void tableIsWhatTheGeneratorGivesWithoutTheTool()
    {
        // The empty entry gives the shortened defaults and the second one the options that
        // shortening drops. The others add what needs a setting of its own, such as --aud,
        // --no-sao, --cqmfile and the VUI options. An option added to the generator needs an entry
        // here that brings it out.
        const QStringList settingsOfCalls{
            "",
            "minimizeCommandLine=false",
            "useAUD=true; useDeblocking=false",
            "useSao=false; beta=-2; tc=3",
            "customQuantizerMatrix=/data/m.cm",
            "vuiOverscan=true; vuiOverscanValue=crop; vuiVideoFormat=true; vuiVideoFormatValue=pal; vuiRange=true; "
            "vuiRangeValue=pc; adjustVUIColorPrimesToInput=false; vuiColorPrimesValue=bt709; "
            "adjustVUIColorTransferToInput=false; vuiTransferValue=smpte240m; adjustVUIColorMatrixToInput=false; "
            "vuiColorMatrixValue=YCgCo; vuiChromaLocation=true; vuiChromaLocationValue=2",
            "pixelAspectRatio=16:15"};
        LackingToolCalls calls(QStringLiteral("kvazaar"));
        // The model is prepared with the Full HD input first, since a new one has a frame count of
        // 0 and its calls would lack --frames.
        calls.addGenerated<KvazaarModel>(settingsOfCalls, [](KvazaarModel &model) { followFullHd(model); },
                               [](const KvazaarModel &model, const QString &output, const QString &temp, bool noMux,
                                  QString *refusal) { return generateKvazaarArguments(model, output, temp, noMux, refusal); });
        const QStringList failures = calls.failures();
        // All failures are joined, so one run shows every option that the table and the generator
        // disagree on.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKvazaar)
#include "tst_kvazaar.moc"
