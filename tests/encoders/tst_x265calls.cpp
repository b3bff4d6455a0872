/*
 * Checks how x265 command lines are built from an x265Model and then shortened, first as exact
 * text and then by running the installed encoder. Model settings go through the generator, which
 * yields either an argument list or one line of text. The shortener then drops options that x265
 * or a detected preset would set anyway. The encoding tests run the full and the shortened call on
 * the same kind of input and compare the settings x265 reports for both. The other tests cover
 * option spellings, refused values with their messages, the shortener on bare text, and the
 * generator registered for the preview.
 */
#include "core/CommandText.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/EncoderOptions.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/x265/X265CommandLine.h"
#include "encoders/x265/X265CommandLineShortening.h"
#include "encoders/x265/x265Model.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"
#include "support/TestMedia.h"
#include "tests/encoders/X265TestRuns.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace X265TestRuns;

namespace {

// Gives the unshortened argument list, ready to be run. With the last argument true the stream
// lands beside the output instead of in /tmp, so an output of full.mkv in a test folder gives
// full.265 in that folder.
QStringList fullCall(const x265Model &model, const QString &output)
{
    return generateX265Arguments(model, output, QStringLiteral("/tmp"), true);
}

// Builds the call as fullCall does and shortens it as a separate step. The generator fills
// notWritten with what it left out, and the shortener needs that list to judge presets fairly, so
// both calls must use the same model state.
QStringList shortCall(const x265Model &model, const QString &output)
{
    QStringList notWritten;
    const QStringList call = generateX265Arguments(model, output, QStringLiteral("/tmp"), true, &notWritten);
    return shortenX265Call(call, notWritten);
}

// The settings a call names, as x265 records them.
QSet<QString> namedSettings(const QStringList &call)
{
    // A set, so an option given twice counts once. Values are skipped because they lack the
    // leading dashes; even the -1 of --keyint has only one.
    QSet<QString> names;
    for (const QString &item : call) {
        if (!item.startsWith(QLatin1String("--")))
            continue;
        QString name = item.mid(2);
        // A negated switch is filed under its positive name: --no-early-skip becomes early-skip,
        // and --no-sao-non-deblock becomes sao-non-deblock.
        if (name.startsWith(QLatin1String("no-")))
            name.remove(0, 3);
        names.insert(name);
    }
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first to supply the rows for the slot of the same name. Each test makes its own model, so
// settings don't leak from one row to the next.
class TestX265Calls : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; if a check fails here, Qt Test doesn't run the test functions.
    // The resources are loaded first because the models and generators rely on them.
    void initTestCase()
    {
        loadResources();
        QVERIFY(!tinyClip().isEmpty());
    }

    void defaultCallText()
    {
        x265Model model;
        // Shortening is on in a new model, so it has to be switched off to see every option the
        // defaults produce.
        model.setValue(QStringLiteral("shortenX265CL"), false);
        const QStringList lines = generateX265CommandLine(&model, QStringLiteral("/v/movie.mkv"),
                                                          QStringLiteral("/tmp/work"), false);
        // The whole call is one list entry. The output keeps the base name of movie.mkv, takes the
        // .265 ending and goes into the temporary folder because the last argument is false.
        QCOMPARE(lines, QStringList{
            "x265 --frame-threads 0 --log-level info --input - --input-depth 8 --input-res 48x48 --fps 25 "
            "--frames 0 --input-csp 1 --wpp --ctu 64 --tu-intra-depth 1 --tu-inter-depth 1 --me 1 --subme 2 "
            "--merange 57 --rect --amp --max-merge 2 --no-early-skip --rdpenalty 0 --no-tskip "
            "--strong-intra-smoothing --no-constrained-intra --open-gop --keyint 250 --min-keyint 0 --bframes 4 "
            "--rc-lookahead 20 --bframe-bias 0 --b-adapt 2 --b-pyramid --ref 3 --weightp --scenecut 40 --qp 32 "
            "--cbqpoffs 0 --crqpoffs 0 --rd 3 --signhide --vbv-maxrate 0 --vbv-bufsize 0 --vbv-init 0.9 --lft "
            "--sao --no-sao-non-deblock --psnr --no-ssim --output \"/tmp/work/movie.265\""});
    }

    // The shortened default keeps the quantizer mode and every value that
    // differs from x265's own defaults.
    void defaultShortenedText()
    {
        x265Model model;
        QCOMPARE(generateX265CommandLine(&model, QStringLiteral("/v/movie.mkv"), QStringLiteral("/tmp/work"), false),
                 QStringList{"x265 --input - --input-res 48x48 --fps 25 --rect --amp --max-merge 2 --no-early-skip "
                             "--qp 32 --psnr --output \"/tmp/work/movie.265\""});
    }

    // The rows vary where the stream goes: the temporary folder when noMux is false, the folder of
    // the output when it is true, and the bare word OUTPUTFILE while no output is set. In the last
    // row the quotes inside the name must come out escaped.
    void outputOperand_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<bool>("noMux");
        QTest::addColumn<QString>("expected");
        QTest::newRow("into the temporary folder") << "/v/movie.mkv" << "/tmp/w" << false << "\"/tmp/w/movie.265\"";
        QTest::newRow("beside the output") << "/v/movie.mkv" << "/tmp/w" << true << "\"/v/movie.265\"";
        QTest::newRow("no output yet") << "" << "/tmp/w" << false << "OUTPUTFILE";
        QTest::newRow("blanks and quotes") << "/v/my \"best\" cut.mkv" << "/t m p" << false
                                           << "\"/t m p/my \\\"best\\\" cut.265\"";
    }
    void outputOperand()
    {
        QFETCH(QString, output);
        QFETCH(QString, temp);
        QFETCH(bool, noMux);
        QFETCH(QString, expected);
        x265Model model;
        const QStringList lines = generateX265CommandLine(&model, output, temp, noMux);
        QCOMPARE(lines.size(), 1);
        // endsWith also pins the position: the output operand has to be the last thing in the
        // call.
        QVERIFY2(lines.first().endsWith(QStringLiteral(" --output ") + expected), qPrintable(lines.first()));
        // The text splits back to exactly the path.
        const QStringList args = CommandText::splitArguments(lines.first());
        // Both sides are split by the same rules, so this compares the bare paths without quoting.
        // For the last row a path with blanks and inner quotes must come back as a single
        // argument.
        QCOMPARE(args.last(), CommandText::splitArguments(expected).value(0));
    }

    // A table of settings: the exact shortened call, and both the full and
    // the shortened call run with the installed x265; the shortened one must
    // encode with the same values for every setting the full one names (and,
    // without a preset, with the same settings altogether).
    void settingsRunWithX265_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<QString>("expected");
        const QString crf = QStringLiteral("encodingTyp=constant rate factor (1-pass)");
        QTest::newRow("quantizer, defaults") << "" << "yuv420p"
            << "x265 --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 --no-early-skip "
               "--qp 32 --psnr --output OUT.265";
        QTest::newRow("rate factor, normal adaptive quantisation")
            << crf + "; adaptiveQuantizationMode=normal; rateFactor=30.5" << "yuv420p"
            << "x265 --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 --no-early-skip "
               "--crf 30.5 --aq-mode 1 --psnr --output OUT.265";
        QTest::newRow("average bitrate, no adaptive quantisation")
            << "encodingTyp=average bitrate (1-pass); bitrate=300; calculatePSNR=false" << "yuv420p"
            << "x265 --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 --no-early-skip "
               "--bitrate 300 --aq-mode 0 --output OUT.265";
        // Once a preset is detected, its values are the baseline. --rect disappears because slow
        // implies it, while --ref 3, normally dropped as a default, must be written since slow
        // would set another value.
        QTest::newRow("slow preset values")
            << "lookahead=25; rateDo=4: no info available; subMe=3: halfpixel + 2pass quarterpixel; maxMerge=3; "
               "motionEstimation=star"
            << "yuv420p"
            << "x265 --preset slow --input - --input-res 128x96 --fps 25 --ctu 16 --amp --ref 3 --qp 32 --psnr "
               "--output OUT.265";
        // The same effect the other way round: --max-merge 2 and --no-early-skip are covered by
        // fast, but --b-adapt 2 and --rd 3 have to be spelled out to hold against it.
        QTest::newRow("fast preset values")
            << "lookahead=15; rectMoPart=false" << "yuv420p"
            << "x265 --preset fast --input - --input-res 128x96 --fps 25 --ctu 16 --b-adapt 2 --qp 32 --rd 3 --psnr "
               "--output OUT.265";
        // A gopMax of 0 stands for no limit and becomes --keyint -1, not a keyint of 0.
        QTest::newRow("no B-frames, endless GOP, no scene cuts")
            << "bframes=0; gopMax=0; useSceneCut=false" << "yuv420p"
            << "x265 --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 --no-early-skip "
               "--keyint -1 --bframes 0 --no-scenecut --qp 32 --psnr --output OUT.265";
        // In rate factor mode the model's untouched adaptive quantisation setting is off, which
        // differs from x265's default, so --aq-mode 0 stays. The quantizer rows have no such
        // option.
        QTest::newRow("10-bit input, high precision")
            << "videoInputDepth=10-bit; " + crf << "yuv420p10le"
            << "x265 --input - --input-depth 10 --output-depth 10 --input-res 128x96 --fps 25 --ctu 16 --rect --amp "
               "--max-merge 2 --no-early-skip --aq-mode 0 --psnr --output OUT.265";
        QTest::newRow("12-bit input, 4:4:4")
            << "videoInputDepth=12-bit; outputColorSpace=i444" << "yuv444p12le"
            << "x265 --input - --input-depth 12 --output-depth 12 --input-res 128x96 --fps 25 --input-csp 3 "
               "--ctu 16 --rect --amp --max-merge 2 --no-early-skip --qp 32 --psnr --output OUT.265";
        // The 16-bit setting is expected as an output depth of 10. The input depth stays at its
        // default of 8 and is therefore not written.
        QTest::newRow("8-bit input, high precision")
            << "internalBitDepth=16-bit" << "yuv420p"
            << "x265 --input - --output-depth 10 --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 "
               "--no-early-skip --qp 32 --psnr --output OUT.265";
        QTest::newRow("Blu-ray medium limits")
            << crf + "; mediumCompatibility=true; mediumVBV=BD 25/50 - x1" << "yuv420p"
            << "x265 --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 --no-early-skip "
               "--aq-mode 0 --vbv-maxrate 24000 --vbv-bufsize 24000 --psnr --output OUT.265";
        // The free addition goes behind the generated options and directly before --output, so
        // --aud follows --psnr here.
        QTest::newRow("loop filter off, transform skip, extra option")
            << "loopFilter=false; transformSkip=true; fastTransformSkip=false; customCLAddition=--aud" << "yuv420p"
            << "x265 --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 --no-early-skip "
               "--tskip --qp 32 --no-lft --psnr --aud --output OUT.265";
        // Values typed into the addition also count towards finding a tune. They remain in the
        // call next to --tune psnr, because the user's own text is kept as typed.
        QTest::newRow("psnr tune values from the addition")
            << "customCLAddition=--aq-strength 0 --psy-rd 0 --psy-rdoq 0" << "yuv420p"
            << "x265 --tune psnr --input - --input-res 128x96 --fps 25 --ctu 16 --rect --amp --max-merge 2 "
               "--no-early-skip --qp 32 --psnr --aq-strength 0 --psy-rd 0 --psy-rdoq 0 --output OUT.265";
    }
    void settingsRunWithX265()
    {
        QFETCH(QString, settings);
        QFETCH(QString, pixelFormat);
        QFETCH(QString, expected);
        x265Model model;
        setUp(model, settings);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // The output is just OUT so that the expected text doesn't depend on the random name of
        // the temporary folder. The calls that really run are built again below with full paths.
        const QStringList shortened = shortCall(model, QStringLiteral("OUT"));
        QCOMPARE(CommandText::join(shortened), expected);

        // The full call runs first and separately, so a setting that x265 rejects is reported as
        // such and not mistaken for a shortening error.
        const Encode full = encode(fullCall(model, dir.filePath("full.mkv")), pixelFormat);
        QVERIFY2(full.ok, qPrintable(full.report));
        const Encode brief = encode(shortCall(model, dir.filePath("brief.mkv")), pixelFormat);
        QVERIFY2(brief.ok, qPrintable(brief.report));
        // Reads the file the shortened call wrote, which shows that the stream landed beside
        // brief.mkv and holds HEVC video.
        const QJsonObject probed = TestMedia::probe(dir.filePath("brief.265"));
        QCOMPARE(probed.value("streams").toArray().at(0).toObject().value("codec_name").toString(), QString("hevc"));

        // A preset also sets options that the full call never names, and those may differ rightly.
        // With one, only the named settings are compared; without one, everything x265 recorded
        // for the full call must match.
        const bool preset = shortened.contains(QStringLiteral("--preset"));
        QSet<QString> compared = preset ? namedSettings(fullCall(model, QStringLiteral("OUT")))
                                        : QSet<QString>(full.settings.keyBegin(), full.settings.keyEnd());
        compared.remove(QStringLiteral("total-frames")); // not known when the stream starts
        QStringList differences;
        for (const QString &name : compared) {
            // A name x265 doesn't record gives an empty value on both sides and counts as equal.
            // Mismatches are gathered first so that a failure lists them all at once.
            if (full.settings.value(name) != brief.settings.value(name))
                differences << QStringLiteral("%1: %2 / %3").arg(name, full.settings.value(name),
                                                                 brief.settings.value(name));
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    }

    // Settings whose option the installed x265 spells otherwise or lacks.
    void installedX265Spelling_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<QString>("note");
        QTest::newRow("worker threads") << "threads=4" << "--pools 4" << "--threads" << "";
        QTest::newRow("automatic threads") << "threads=0" << "--frame-threads 0" << "--pools" << "";
        QTest::newRow("log level") << "" << "--log-level info" << "--log 2" << "";
        QTest::newRow("endless GOP") << "gopMax=0" << "--keyint -1" << "infinite" << "";
        QTest::newRow("no fast coded block flags") << "fastCbf=true" << "--no-early-skip" << "fast-cbf" << "fastCbf";
        QTest::newRow("SAO boundaries") << "saoLcuBounds=non-deblocked pixels are used" << "--sao-non-deblock"
                                        << "--sao-lcu-bounds" << "";
        QTest::newRow("picture-based SAO") << "frameThreads=1; saoLcuopt=SAO picture-based optimization" << "--sao"
                                           << "--sao-lcu-opt" << "saoLcuopt";
        QTest::newRow("RD level 0") << "rateDo=0: no rdo quantization, partial rdo during mode decision" << "--rd 1" << "--rd 0" << "rateDo";
        QTest::newRow("12-bit input") << "videoInputDepth=12-bit" << "--input-depth 12 --output-depth 12"
                                      << "x265-16bit" << "";
        QTest::newRow("4:4:4") << "outputColorSpace=i444" << "--input-csp 3" << "--input-csp 1" << "";
    }
    void installedX265Spelling()
    {
        QFETCH(QString, settings);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        QFETCH(QString, note);
        x265Model model;
        model.setValue("shortenX265CL", false);
        QStringList notTaken;
        // Entries that could not be applied are collected in notTaken; without the check below, a
        // misspelt setting would leave the defaults in place and test nothing.
        ModelRuleRows::apply(model, settings, notTaken);
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
        // Created only after the settings are applied, so that it holds the messages of the
        // generator and not those of the step before.
        MessageRecorder messages;
        const QString line = generateX265CommandLine(&model, "/v/a.mkv", "/tmp", false).value(0);
        // The surrounding blanks demand whole words, so --pools 4 would not match --pools 40. This
        // works for any option but the last, and the output path always takes that place.
        QVERIFY2(line.startsWith("x265 ") && line.contains(" " + present + " "), qPrintable(line));
        // A plain substring search. --frame-threads 0 still passes the test for --threads, since
        // only one dash stands before its second word.
        QVERIFY2(!line.contains(absent), qPrintable(line));
        QCOMPARE(messages.contains(INFO, "no option for these settings"), !note.isEmpty());
        if (!note.isEmpty())
            QVERIFY(messages.contains(INFO, note));
    }

    // ---- what the generator refuses ----

    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("frame size no number") << "videoWidth" << "12x" << "frame size";
        QTest::newRow("frame size zero") << "videoHeight" << "0" << "frame size";
        QTest::newRow("frame rate no number") << "videoFramerate" << "25 --recon /tmp/x" << "frame rate";
        QTest::newRow("sub-pixel mode outside the list") << "subMe.elements" << "9: other" << "subMe";
        QTest::newRow("motion search outside the list") << "motionEstimation.elements" << "tesa" << "motionEstimation";
        QTest::newRow("b-frame decision outside the list") << "bAdapt.elements" << "smart" << "bAdapt";
        QTest::newRow("unknown encoding mode") << "encodingTyp.elements" << "lossless" << "encoding mode";
    }
    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        x265Model model;
        if (field.endsWith(".elements")) {
            // A stored value the list no longer offers: the field keeps the text.
            const QString name = field.section('.', 0, 0);
            model.setElements(name, QStringList{value});
            // Makes sure the odd value really is the current one; otherwise the generator would
            // see a valid choice and the refusal below would prove nothing.
            QCOMPARE(model.getString(name), value);
        } else {
            model.setValue(field, value);
        }
        MessageRecorder messages;
        // A refusal is an empty list, not a partly built call, and it has to come with an error
        // that names the cause.
        QVERIFY(generateX265CommandLine(&model, QStringLiteral("/v/a.mkv"), QStringLiteral("/tmp"), false).isEmpty());
        QVERIFY2(messages.contains(ERROR, message), qPrintable(messages.texts(ERROR).join('\n')));
    }

    // A model whose addition was set before the guard could see it (a field
    // written directly) still makes no call with a file option.
    void additionWithFileOptionsMakesNoCall()
    {
        x265Model model;
        model.field(QStringLiteral("customCLAddition"))->setProperty("value", QStringLiteral("--csv /home/u/.bashrc"));
        MessageRecorder messages;
        QVERIFY(generateX265CommandLine(&model, QStringLiteral("/v/a.mkv"), QStringLiteral("/tmp"), false).isEmpty());
        // The error must name the option, so the user can find it in the addition.
        QVERIFY(messages.contains(ERROR, QStringLiteral("--csv")));
    }

    // Every item of the addition stays one argument.
    void additionSplitIntoArguments()
    {
        x265Model model;
        model.setValue(QStringLiteral("shortenX265CL"), false);
        // Outer and doubled blanks should vanish, while the quoted part must stay one argument and
        // lose its quotes.
        model.setValue(QStringLiteral("customCLAddition"), QStringLiteral("  --master-display \"G(1,2)B(3,4)\"  --aud "));
        const QStringList args = CommandText::splitArguments(
            generateX265CommandLine(&model, QStringLiteral("/v/a.mkv"), QStringLiteral("/tmp"), false).value(0));
        const int at = args.indexOf(QStringLiteral("--master-display"));
        // indexOf gives -1 when the option is missing, and 0 is the program name, so a valid
        // position is above 0.
        QVERIFY(at > 0);
        // Taking four items also checks that nothing slips in between the addition and --output.
        QCOMPARE(args.mid(at, 4), (QStringList{"--master-display", "G(1,2)B(3,4)", "--aud", "--output"}));
    }

    // ---- shortening on its own ----

    void shortening_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a value that only starts like a default stays")
            << "x265 --keyint 2500 --ref 31 --tskip --output o" << "x265 --keyint 2500 --ref 31 --tskip --output o";
        QTest::newRow("defaults go, whole options only")
            << "x265 --keyint 250 --rd 3 --rd-refine --output o" << "x265 --rd-refine --output o";
        QTest::newRow("a setting named twice keeps both")
            << "x265 --rd 4 --ref 3 --rd 3 --output o" << "x265 --rd 4 --rd 3 --output o";
        QTest::newRow("the user's own preset leaves the call alone")
            << "x265 --rd 3 --preset slow --output o" << "x265 --rd 3 --preset slow --output o";
        QTest::newRow("the user's abbreviated tune leaves the call alone")
            << "x265 --rd 3 --tun psnr --output o" << "x265 --rd 3 --tun psnr --output o";
        QTest::newRow("the user's short preset leaves the call alone")
            << "x265 --rd 3 -pslow --output o" << "x265 --rd 3 -pslow --output o";
        QTest::newRow("a preset's other values are no defaults")
            << "x265 --rc-lookahead 25 --rd 3 --subme 3 --max-merge 3 --me 3 --ref 3 --output o"
            << "x265 --preset slow --rd 3 --ref 3 --output o";
        QTest::newRow("a path is never touched")
            << "x265 --output \"/v/--rd 3/x.265\"" << "x265 --output \"/v/--rd 3/x.265\"";
    }
    void shortening()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        // Splitting first makes the quoted path one item, so the --rd 3 inside it is never seen as
        // an option; join then puts the quotes back. The empty list says that the generator left
        // nothing out.
        QCOMPARE(CommandText::join(shortenX265Call(CommandText::splitArguments(call), {})), expected);
    }

    // The quantizer mode leaves the adaptive-quantisation fragments out of the
    // preset count: 15 of ultrafast's 17 remaining fragments pick it.
    void presetDetectionLeavesOutWhatWasNotWritten()
    {
        QStringList call = CommandText::splitArguments(
            "x265 --rc-lookahead 10 --ctu 32 --merange 25 --b-adapt 0 --subme 0 --me 0 --max-merge 2 --no-rect "
            "--no-amp --early-skip --fast-cbf --no-sao --no-signhide --no-weightp --ref 1 --qp 32 --output o");
        // These four fragments are taken out of the count because a fixed quantizer call never
        // writes them. Counted as misses, they would lower the share of ultrafast options found.
        const QStringList notWritten{" --aq-mode ", " --aq-strength ", " --cutree ", " --no-cutree "};
        QCOMPARE(detectX265Preset(call, notWritten), QString("ultrafast"));
        // The first six items are the program, two complete options and --merange without its
        // value, which is too little to pick a preset.
        QCOMPARE(detectX265Preset(call.mid(0, 6), notWritten), QString("none"));
    }

    void previewUsesTheGenerator()
    {
        // Must come first: it fills the shared slot that the preview reads its generator from.
        installX265CommandLineGenerator();
        x265Model model;
        // Checked before use, because calling an empty slot would end the test run instead of
        // failing this test.
        QVERIFY(commandLineGenerators().x265);
        QCOMPARE(commandLineGenerators().x265(&model, QString(), QString(), false),
                 generateX265CommandLine(&model, QString(), QString(), false));
        // With no output chosen, the preview still shows a full line that ends in the placeholder.
        QVERIFY(commandLineGenerators().x265(&model, QString(), QString(), false).value(0).endsWith(" OUTPUTFILE"));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file has to be
// included after the class because the class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestX265Calls)
#include "tst_x265calls.moc"
