/*
 * Turns XvidModel settings into the -xvidencopts text for mencoder and checks it, first as exact
 * strings and then, for marked rows, by encoding a clip with the real program. Rows of settings
 * are applied to a fresh model, generateXvidCommandLine returns one text per pass, and the texts
 * are compared in order. The constants near the top spell out what a fresh model gives, so a row
 * replaces just the pieces its settings change. Other tests look at file names inside the
 * colon-separated list and at settings for which no text may come out.
 */
#include "encoders/EncoderAreaTestSupport.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolArguments.h"
#include "core/tables/Vocabularies.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/xvid/XvidModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace EncoderAreaTest;

namespace {

// The pieces below follow the order of the generated text and are cut where a row has to change or
// drop something. This one is the fresh model's "Ultra High" precision; "Medium" gives
// me_quality=3 in a later row.
const QString me = QStringLiteral("me_quality=6");
const QString quant = QStringLiteral("quant_type=h263:min_iquant=1:max_iquant=31:min_pquant=1:max_pquant=31:"
                                     "min_bquant=1:max_bquant=31:max_key_interval=250");
// Expected in the two-pass rows alone, including those for a single pass of the two; constant
// quantizer and average bitrate leave it out.
const QString keys = QStringLiteral("keyframe_boost=10:kfthreshold=1:kfreduction=20");
// With no B-frames this whole piece shrinks to max_bframes and vhq: ratio, offset, threshold and
// bvhq disappear with the frames they describe.
const QString bFrames = QStringLiteral("max_bframes=2:bquant_ratio=150:bquant_offset=100:bf_threshold=0:vhq=2:bvhq=1");
const QString curve = QStringLiteral("curve_compression_high=0:curve_compression_low=0:overflow_control_strength=10:"
                                     "max_overflow_improvement=10:max_overflow_degradation=10");
// Switches are written in both states, as the name or as "no" plus the name. Greyscale is the
// exception: it is missing here and shows up as "grayscale" when it is on.
const QString flags = QStringLiteral("trellis:noqpel:nogmc:nocartoon:chroma_opt:chroma_me:nointerlacing");
const QString squarePixels = QStringLiteral("par=ext:par_width=1:par_height=1");
const QString tail = QStringLiteral("closed_gop:nopacked:threads=1");
// The blank in front ends the colon-separated list, so the file name is an argument of its own.
// Its name comes from the output: /out/movie.mkv with the folder /t gives /t/movie.stats.
const QString stats = QStringLiteral(" -passlogfile \"/t/movie.stats\"");

// A piece may already hold several options, so colons go just between pieces. An empty piece would
// leave two colons in a row and match no generated text.
QString joined(const QStringList &options)
{
    return options.join(QLatin1Char(':'));
}

// A matrix file mencoder loads: 64 intra and 64 inter coefficients.
QByteArray matrixFile()
{
    QByteArray line;
    // The first number gets no blank before it, so a line is 64 numbers with 63 blanks between
    // them.
    for (int i = 0; i < 64; ++i)
        line += i ? " 16" : "16";
    return line + '\n' + line + '\n';
}

} // namespace

class TestXvidCalls : public QObject
{
    Q_OBJECT

private slots:
    // A table of settings: the exact option texts for the output
    // /out/movie.mkv and the temporary folder /t, and, for the rows marked,
    // the passes run through the real mencoder on the test clip.
    void optionTexts_data()
    {
        // The values streamed into a row must follow this column order and these types; the test
        // then fetches them by name.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("run");
        // What both passes share after their bitrate. The passes differ in their first options,
        // and the statistics argument follows at the very end.
        const QString rest = joined({me, quant, keys, bFrames, curve, flags, squarePixels, tail});
        // No settings at all: a fresh model encodes in two passes with a fast first one. The list
        // is in running order, and "turbo" belongs to the first pass.
        QTest::newRow("two passes")
            << "" << "/out/movie.mkv"
            << QStringList{"pass=1:turbo:bitrate=1500:" + rest + stats, "pass=2:bitrate=1500:" + rest + stats}
            << true;
        // The mode texts are taken from the vocabulary by index, so a reworded entry needs no
        // change here. Going by the rows, 1 and 2 are the single passes, 3 is average bitrate and
        // 4 is constant quantizer.
        QTest::newRow("first pass without turbo")
            << "encodingTyp=" + xvidRateControlModes.at(1) + "; fast1stPass=false" << "/out/movie.mkv"
            << QStringList{"pass=1:bitrate=1500:" + rest + stats} << false;
        QTest::newRow("second pass") << "encodingTyp=" + xvidRateControlModes.at(2) << "/out/movie.mkv"
                                     << QStringList{"pass=2:bitrate=1500:" + rest + stats} << false;
        // Without an output there is no name to derive a statistics file from, so a fixed text is
        // shown in its place and the rest of the options stays complete.
        QTest::newRow("no output yet")
            << "encodingTyp=" + xvidRateControlModes.at(2) << ""
            << QStringList{"pass=2:bitrate=1500:" + rest + " -passlogfile \"PATH TO THE .stats FILE\""} << false;
        // A file the user chose wins over the one derived from the output. Inside the quotes the
        // colon and the blank stay as they are, while each inner quote gets a backslash.
        QTest::newRow("the user's statistics file")
            << "encodingTyp=" + xvidRateControlModes.at(2) + "; statsFile=/s/my: \"x\".stats" << "/out/movie.mkv"
            << QStringList{"pass=2:bitrate=1500:" + rest + " -passlogfile \"/s/my: \\\"x\\\".stats\""} << false;
        // A zone is set here but no zones option is expected: this mode has its zone page
        // disabled, and a value left in the field must not reach the encoder.
        QTest::newRow("constant quantizer")
            << "encodingTyp=" + xvidRateControlModes.at(4) + "; zones=0,q,2" << "/out/movie.mkv"
            << QStringList{joined({"fixed_quant=3", me, quant, bFrames, curve, flags, squarePixels, tail})} << true;
        // The three rc_ options belong to this mode and sit between the motion and the quantizer
        // options, whereas two passes put their key frame options after the quantizers.
        QTest::newRow("average bitrate")
            << "encodingTyp=" + xvidRateControlModes.at(3) << "/out/movie.mkv"
            << QStringList{joined({"bitrate=1500", me,
                                   "rc_reaction_delay_factor=100:rc_averaging_period=16:rc_buffer=100", quant,
                                   bFrames, curve, flags, squarePixels, tail})}
            << true;
        // frame_drop_ratio is left out at its default and otherwise lands between the switches and
        // the pixel aspect ratio. The empty output does no harm, since one pass at an average
        // bitrate needs no statistics file.
        QTest::newRow("no B-frames, frames dropped, no VHQ")
            << "encodingTyp=" + xvidRateControlModes.at(3) + "; maxBFrames=0; frameDrop=5; VHQ=Off" << ""
            << QStringList{joined({"bitrate=1500", me,
                                   "rc_reaction_delay_factor=100:rc_averaging_period=16:rc_buffer=100", quant,
                                   "max_bframes=0:vhq=0", curve, flags, "frame_drop_ratio=5", squarePixels, tail})}
            << true;
        // The order of the settings counts. Turning respectVBV on starts at the lowest profile,
        // which pulls the bitrate down to 64, the B-frames to 0 and switches off tools such as
        // quarter pixel. So the profile comes next, and the bitrate and the tools are set after
        // it.
        QTest::newRow("Advanced Simple 5 with every tool")
            << "encodingTyp=" + xvidRateControlModes.at(3)
                   + "; respectVBV=true; ProfileLevel=Advanced Simple Profile Level 5; bitrate=1500; maxBFrames=1; "
                     "quantizerType=MPEG; adaptiveQuantization=true; quarterPixel=true; gmc=true; cartoonMode=true; "
                     "greyscale=true; xvidInterlaced=true; closedGop=false; packedBitstream=true; threads=3; "
                     "fullPixelPrecision=Medium; VHQ=Wide Search; bframeVHQ=false; trellisQuantization=false; "
                     "chromaOptimization=false; chromaMotion=false"
            << ""
            << QStringList{joined({"bitrate=1500:profile=asp5:me_quality=3",
                                   "rc_reaction_delay_factor=100:rc_averaging_period=16:rc_buffer=100",
                                   "quant_type=mpeg:lumi_mask:min_iquant=1:max_iquant=31:min_pquant=1:max_pquant=31:"
                                   "min_bquant=1:max_bquant=31:max_key_interval=250",
                                   "max_bframes=1:bquant_ratio=150:bquant_offset=100:bf_threshold=0:vhq=4:bvhq=0",
                                   curve,
                                   "notrellis:qpel:gmc:cartoon:nochroma_opt:nochroma_me:grayscale:interlacing",
                                   squarePixels, "noclosed_gop:packed:threads=3"})}
            << true;
        // The mode stands first because switching to constant quantizer clears respectVBV, and the
        // other way round the profile would be lost. B-frames went to 0 on the way through the
        // lowest profile, so the one this profile permits is asked for afterwards.
        QTest::newRow("DivXNetworks Home Theater PAL")
            << "encodingTyp=" + xvidRateControlModes.at(4)
                   + "; respectVBV=true; ProfileLevel=DivXNetworks Home Theater PAL; maxBFrames=1"
            << ""
            << QStringList{joined({"fixed_quant=3:profile=dxnhtpal", me, quant,
                                   "max_bframes=1:bquant_ratio=150:bquant_offset=100:bf_threshold=0:vhq=2:bvhq=1",
                                   curve, flags, squarePixels, tail})}
            << true;
        // No B-frame setting is given: the profile alone brings the fresh model's 2 down to 0.
        QTest::newRow("a simple profile has no B-frames")
            << "encodingTyp=" + xvidRateControlModes.at(4) + "; respectVBV=true; ProfileLevel=Simple Profile Level 3"
            << ""
            << QStringList{joined({"fixed_quant=3:profile=sp3", me, quant, "max_bframes=0:vhq=2", curve, flags,
                                   squarePixels, tail})}
            << true;
        QTest::newRow("anamorphic pixels as they are")
            << "encodingTyp=" + xvidRateControlModes.at(4) + "; pixelAspectRatio=16:11" << ""
            << QStringList{joined({"fixed_quant=3", me, quant, bFrames, curve, flags,
                                   "par=ext:par_width=16:par_height=11", tail})}
            << true;
        // MPEG-4 keeps each part below 256: a ratio of no known family is
        // square pixels in the standard.
        QTest::newRow("a ratio too fine for MPEG-4")
            << "encodingTyp=" + xvidRateControlModes.at(4) + "; pixelAspectRatio=640:639" << ""
            << QStringList{joined({"fixed_quant=3", me, quant, bFrames, curve, flags, squarePixels, tail})}
            << false;
        // The field separates zones with " ### ", the option with "/". The zones option goes
        // between the pixel aspect ratio and the closing group.
        QTest::newRow("zones")
            << "encodingTyp=" + xvidRateControlModes.at(3) + "; zones=0,q,2 ### 5,w,1.5 ### 8,w,0.01"
            << ""
            << QStringList{joined({"bitrate=1500", me,
                                   "rc_reaction_delay_factor=100:rc_averaging_period=16:rc_buffer=100", quant,
                                   bFrames, curve, flags, squarePixels, "zones=0,q,2/5,w,1.5/8,w,0.01", tail})}
            << true;
    }
    void optionTexts()
    {
        QFETCH(QString, settings);
        QFETCH(QString, output);
        QFETCH(QStringList, texts);
        QFETCH(bool, run);
        XvidModel model;
        QStringList notTaken;
        ModelRuleRows::apply(model, settings, notTaken);
        // A setting the model did not take would leave a default in place, and the comparison
        // below would then test something other than the row says.
        QCOMPARE(notTaken, QStringList());
        QCOMPARE(generateXvidCommandLine(&model, output, "/t", false), texts);
        // The run generates its texts again for a temporary folder, as /out and /t are mere names
        // here and need not exist.
        if (run)
            runWithMencoder(model);
    }

    // A matrix file name goes into the ":"-separated list with mencoder's
    // length prefix: a ":" or blank in it cannot split the list.
    void customMatrixNamesCannotSplitTheList()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The name holds a colon, blanks and quotes, the characters that could end an option, an
        // argument or a quoted text too early.
        const QString matrix = work.filePath("a:b c \"q\".cqm");
        QVERIFY(writeFile(matrix, matrixFile()));
        XvidModel model;
        model.setValue("encodingTyp", xvidRateControlModes.at(3));
        model.setValue("quantizerType", "Custom");
        model.setValue("customQuantizerMatrix", matrix);
        // value(0) gives an empty string when no text was generated, so the checks below fail with
        // a message instead of reading past the end of the list.
        const QString text = generateXvidCommandLine(&model, QString(), work.path(), false).value(0);
        // The length counts the UTF-8 bytes of the plain name, without the quotes and backslashes
        // that quoting adds. The name /m/a:b c "q".cqm, for example, counts 16.
        const QString length = QString::number(matrix.toUtf8().size());
        const QString quoted = CommandText::quote(matrix);
        // One file serves both matrices, so its name appears twice with the same length. Both
        // options stand at the very end, behind the thread count.
        QVERIFY2(text.endsWith(":threads=1:quant_intra_matrix=%" + length + '%' + quoted + ":quant_inter_matrix=%"
                               + length + '%' + quoted),
                 qPrintable(text));
        // A custom matrix has no quantizer type of its own in the text; it is written as MPEG
        // quantization plus the two matrix options.
        QVERIFY(text.contains("quant_type=mpeg"));
        MessageRecorder log;
        runWithMencoder(model, work.path());
        // The matrix that disabled fields would leave is not written.
        model.setValue("quantizerType", "MPEG");
        // The file name is still in its field at this point, so it is the quantizer type that
        // decides whether the matrix options are written.
        QVERIFY(!generateXvidCommandLine(&model, QString(), work.path(), false).value(0).contains("matrix"));
    }

    // The matrix is a file the call reads, named whole however it is
    // written, so a restored job reads the one its tab chose and no other.
    void customMatrixIsReadByTheCall()
    {
        const QString matrix = QStringLiteral("/m/a:b c \"q\".cqm");
        XvidModel model;
        model.setValue("encodingTyp", xvidRateControlModes.at(3));
        model.setValue("quantizerType", "Custom");
        model.setValue("customQuantizerMatrix", matrix);
        const QString text = generateXvidCommandLine(&model, QString(), "/t", false).value(0);
        // The options are read as part of a whole call, because it takes the program name to know
        // which arguments are files. Nothing is run, so neither file has to exist.
        const CommandText::Command call =
            CommandText::parse("mencoder \"/in.y4m\" -nosound -ovc xvid -xvidencopts " + text + " -o \"/t/movie.avi\"");
        const ToolArguments::Reading reading = ToolArguments::read(call.program, call.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        // Intra and inter matrix name the same file, which counts as one input, listed after the
        // clip.
        QCOMPARE(reading.inputs, (QStringList{"/in.y4m", matrix}));
    }

    void unusableSettingsGiveNoText_data()
    {
        // The second column is a piece of the expected error, enough to show that the offending
        // value is named to the user.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("error");
        QTest::newRow("hinted motion estimation") << "hintedMe=true; hintedMeFile=/tmp/h.m4v" << "hintedme";
        // The part behind the quantizer holds colons, so written as it is it would add options the
        // zone field has no business setting.
        QTest::newRow("a zone with more sub-options")
            << "zones=0,q,2:hintedme:hintfile=/home/u/x" << "0,q,2:hintedme";
        // The second zone is fine, yet one unusable zone is enough to refuse the whole text.
        QTest::newRow("a zone without value") << "zones=0,q, ### 10,w,1" << "0,q,";
        // The limit is tested from both sides: a quantizer of 2 is accepted in the table further
        // up, 1 is not. Likewise a weight of 1.5 passes there and 2.5 fails below.
        QTest::newRow("a zone quantizer mencoder refuses") << "zones=0,q,1" << "0,q,1";
        QTest::newRow("a zone weight mencoder refuses") << "zones=0,q,2 ### 10,w,2.5" << "10,w,2.5";
        QTest::newRow("a matrix name with a line break")
            << "quantizerType=Custom; customQuantizerMatrix=/m/a\nb.cqm" << "line break";
    }
    void unusableSettingsGiveNoText()
    {
        QFETCH(QString, settings);
        QFETCH(QString, error);
        XvidModel model;
        QStringList notTaken;
        ModelRuleRows::apply(model, settings, notTaken);
        QCOMPARE(notTaken, QStringList());
        MessageRecorder log;
        // The mode is still two passes, so an empty list means that neither pass is handed out,
        // not even one without the bad option.
        QCOMPARE(generateXvidCommandLine(&model, "/out/movie.mkv", "/t", false), QStringList());
        QVERIFY2(log.contains(ERROR, error), qPrintable(log.texts(ERROR).join('\n')));
    }

    // The first pass is found by its first option alone: a path holding
    // "pass=2" or ":turbo" stays as it is.
    void passesChangeOnlyTheirOptions()
    {
        XvidModel model;
        // The path contains the very texts that tell the passes apart, so replacing them
        // throughout the text would damage the file name.
        model.setValue("statsFile", "/s/pass=2:turbo.stats");
        const QStringList texts = generateXvidCommandLine(&model, "/out/movie.mkv", "/t", false);
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.at(0).startsWith("pass=1:turbo:bitrate=1500:"));
        QVERIFY(texts.at(1).startsWith("pass=2:bitrate=1500:"));
        for (const QString &text : texts)
            QVERIFY(text.endsWith(" -passlogfile \"/s/pass=2:turbo.stats\""));
    }

    void aspectRatiosOutsideTheRangeAreStandardised()
    {
        XvidModel model;
        model.setValue("pixelAspectRatio", "1000:999");
        const QString text = generateXvidCommandLine(&model, "/out/movie.mkv", "/t", false).value(0);
        // The colons on both sides make the pattern take whole numbers, so 1000 could not pass as
        // 100. The exact replacement ratio is left open; just the range is checked.
        const QRegularExpression par(":par_width=(\\d+):par_height=(\\d+):");
        const QRegularExpressionMatch match = par.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QVERIFY(match.captured(1).toInt() < 256 && match.captured(2).toInt() < 256);
    }

private:
    // Every text of the model as one mencoder call each, on the test clip.
    static void runWithMencoder(const XvidModel &model, const QString &folder = QString())
    {
        // The folder removes itself with all its files on return. It is created even when the
        // caller brings its own folder, and then stays empty.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString place = folder.isEmpty() ? work.path() : folder;
        const QString output = QDir(place).filePath("movie.avi");
        // Output and statistics file share one folder, so the second pass finds what the first one
        // wrote there.
        const QStringList texts = generateXvidCommandLine(&model, output, place, false);
        // An empty list would skip the loop below and test nothing. A failed check in this helper
        // returns from the helper, not from the calling test, which is marked as failed but runs
        // on.
        QVERIFY(!texts.isEmpty());
        for (const QString &text : texts) {
            // The text is inserted without further quoting: it already carries its own quotes, and
            // another pair would turn several arguments into one.
            const QString call = "mencoder " + quotePath(TestMedia::y4mClip()) + " -nosound -ovc xvid -xvidencopts "
                                 + text + " -o " + quotePath(output);
            const CommandRun::Result run = CommandRun::run(call, place);
            QVERIFY2(run.succeeded(), qPrintable(call + '\n' + run.standardError + run.parseError));
        }
        // Each call writes to the same file, so after two passes this looks at the result of the
        // second.
        const QJsonObject video = videoStreamOf(output);
        QCOMPARE(video.value("codec_name").toString(), QStringLiteral("mpeg4"));
        QCOMPARE(video.value("width").toInt(), 320);
    }
};

// No widget is involved, so an application object without a GUI is enough. The moc file is
// included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestXvidCalls)
#include "tst_xvidcalls.moc"
