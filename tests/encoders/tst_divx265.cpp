/*
 * Checks the DivX265 encoder from its settings to the finished call and the tab that edits them.
 * Most rows are texts such as "aq=speed; bitrate=8000", which are put into a new model, after
 * which the model's fields or the generated command line are compared with the expected text.
 * Generated calls are also read back through ToolArguments, and one is run with a fake tool on raw
 * frames. The tab tests join a model and a tab through a mediator and follow a value in both
 * directions. No model is shared between tests, so they can run in any order.
 */
#include "core/CommandText.h"
#include "core/process/ToolArguments.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/divx265/DivX265CommandLine.h"
#include "encoders/divx265/DivX265Mediator.h"
#include "encoders/divx265/DivX265Model.h"
#include "encoders/divx265/DivX265Tab.h"
#include "tests/encoders/PipedEncoderRuns.h"
#include "support/GenericModel.h"
#include "support/LackingToolCalls.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFileInfo>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TestDivX265 : public QObject
{
    Q_OBJECT

private slots:
    // A dotted name such as bitrate.minimum asks for a property of the field, a plain one for its
    // value. The differences are joined into one text and compared with an empty one, so a failure
    // prints every field that is off at once.
    void freshModelHoldsItsDefaults()
    {
        DivX265Model model;
        QCOMPARE(model.objectName(), QStringLiteral("DivX265Model"));
        const QString defaults = "encodingTyp=average bitrate (1-pass); bitrate=1500; bitrate.minimum=16; "
                                 "bitrate.maximum=245760; gopSize=5; gopSize.minimum=1; fixedGop=false; "
                                 "wavefront=true; aq=balanced; videoFramerate=25; videoWidth=48; videoHeight=48; "
                                 "shortenDivX265CL=true; outputColorSpace=i420; bitDepth=8-bit";
        QCOMPARE(ModelRuleRows::differences(model, defaults).join(QLatin1Char('\n')), QString());
    }

    void followsOutputAndFolders_data()
    {
        // The first column fills the sending model, the second names the fields it reports as
        // changed, and the third is what must then stand in the DivX265 model.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("expected");
        // The names change on the way: outputWidth of the sender becomes videoWidth here.
        QTest::newRow("width") << "outputWidth=1280" << QStringList{"outputWidth"} << "videoWidth=1280";
        QTest::newRow("height and rate") << "outputHeight=720; outputFramerate=23.976"
                                         << QStringList{"outputHeight", "outputFramerate"}
                                         << "videoHeight=720; videoFramerate=23.976";
        QTest::newRow("folders") << "outputDir=/films; defaultOutputPath=/home/u"
                                 << QStringList{"outputDir", "defaultOutputPath"}
                                 << "main_output=/films; main_defaultOutput=/home/u";
        // A field the model does not follow must leave it alone, so videoWidth keeps its default
        // of 48.
        QTest::newRow("other names") << "scanorder=progressive" << QStringList{"scanorder"} << "videoWidth=48";
    }
    void followsOutputAndFolders()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, changes);
        QFETCH(QString, expected);
        DivX265Model model;
        // The sender has a made-up name, so these rows pass only if the field names are enough for
        // a change to be taken.
        PipedEncoderRuns::deliverChanges(model, QStringLiteral("AnyModel"), sender, changes);
        QCOMPARE(PipedEncoderRuns::differences(model, expected), QString());
    }

    void adjustsToFilteringAndGlobalModels()
    {
        // Unlike the reported changes above, adjustToModel() reads the values from the whole model
        // it is given. The size and rate come from one model and the folders from the other, so
        // the second call must not undo what the first one set.
        GenericModel filtering(QStringLiteral("FilteringModel"));
        filtering.addStringField(QStringLiteral("outputWidth"), QStringLiteral("1920"));
        filtering.addStringField(QStringLiteral("outputHeight"), QStringLiteral("1080"));
        filtering.addStringField(QStringLiteral("outputFramerate"), QStringLiteral("29.97"));
        GenericModel global(QStringLiteral("GlobalDataModel"));
        global.addStringField(QStringLiteral("outputDir"), QStringLiteral("/out"));
        global.addStringField(QStringLiteral("defaultOutputPath"), QStringLiteral("/default"));
        DivX265Model model;
        model.adjustToModel(&filtering);
        model.adjustToModel(&global);
        QCOMPARE(ModelRuleRows::differences(model, "videoWidth=1920; videoHeight=1080; videoFramerate=29.97; "
                                                   "main_output=/out; main_defaultOutput=/default")
                     .join(QLatin1Char('\n')),
                 QString());
    }

    void generatesTheCall_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("tempFolder");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("expected");
        // The defaults spelled out: size 48x48, "balanced" as -aqo 2, and no option for wavefront,
        // which is written only when it is off. An empty output path gives the name OUTPUTFILE.
        QTest::newRow("defaults") << "" << "" << "" << false
                                  << "DivX265 --input - --size 48x48 --bitrate 1500 -aqo 2 --interval 5 --framerate 25 "
                                     "-o OUTPUTFILE";
        // With noMuxAndSplit the stream goes beside the output and /tmp/w is not used. The ending
        // .mkv becomes .265, and the space in the name calls for the quotes.
        QTest::newRow("fixed gop, no wavefront, beside the output")
            << "fixedGop=true; wavefront=false; aq=highest quality; gopSize=2" << "/films/my clip.mkv" << "/tmp/w"
            << true
            << "DivX265 --input - --size 48x48 --bitrate 1500 -aqo 4 --fixed-gop-length --no-wpp --interval 2 "
               "--framerate 25 -o \"/films/my clip.265\"";
        // Without noMuxAndSplit only the file name of the output is kept: /films/clip.mkv becomes
        // clip.265 in /tmp/w. The four aq rows together cover the levels: speed is 1, balanced 2,
        // higher quality 3 and highest quality 4.
        QTest::newRow("temporary folder") << "aq=speed; bitrate=8000; videoWidth=1920; videoHeight=1080"
                                          << "/films/clip.mkv" << "/tmp/w" << false
                                          << "DivX265 --input - --size 1920x1080 --bitrate 8000 -aqo 1 --interval 5 "
                                             "--framerate 25 -o /tmp/w/clip.265";
        QTest::newRow("higher quality, ntsc film rate") << "aq=higher quality; videoFramerate=23.976" << "" << ""
                                                        << false
                                                        << "DivX265 --input - --size 48x48 --bitrate 1500 -aqo 3 "
                                                           "--interval 5 --framerate 24000/1001 -o OUTPUTFILE";
        // Here a call is still generated, with the word INVALID in the place of the rate. That
        // differs from the rows of refusesWhatCannotGoIntoACall, where no call comes out.
        QTest::newRow("a rate DivX265 does not take") << "videoFramerate=23.98" << "" << "" << false
                                                      << "DivX265 --input - --size 48x48 --bitrate 1500 -aqo 2 "
                                                         "--interval 5 --framerate INVALID -o OUTPUTFILE";
    }
    void generatesTheCall()
    {
        QFETCH(QString, settings);
        QFETCH(QString, output);
        QFETCH(QString, tempFolder);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, expected);
        DivX265Model model;
        // Collects settings the model did not accept. It must stay empty, or a row with a
        // misspelled field would quietly test the defaults instead.
        QStringList notTaken;
        ModelRuleRows::apply(model, settings, notTaken);
        QCOMPARE(notTaken, QStringList());
        QCOMPARE(generateDivX265CommandLine(&model, output, tempFolder, noMuxAndSplit), QStringList{expected});
        // A stored copy of the call is read whole, its output the file -o names.
        const CommandText::Command call = CommandText::parse(expected);
        // The generator and the table of known options have to agree: an option written by one but
        // not known to the other shows up in reading.unknown.
        const ToolArguments::Reading reading = ToolArguments::read(call.program, call.arguments);
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        // The file name follows -o at the very end in these rows, so the last argument is the file
        // the call writes. A generator that put options after it would break this comparison.
        QCOMPARE(reading.written, QStringList{call.arguments.last()});
    }

    void writesOnlyTheRatesDivX265Takes_data()
    {
        // The NTSC rates are written as exact fractions, since 24000/1001 is 23.97602... and
        // 23.976 merely its rounded form. Whole rates are written without decimals.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("23.976") << 23.976 << "24000/1001";
        QTest::newRow("24") << 24.0 << "24";
        QTest::newRow("29.97") << 29.97 << "30000/1001";
        QTest::newRow("50") << 50.0 << "50";
        QTest::newRow("59.94") << 59.94 << "60000/1001";
        QTest::newRow("60") << 60.0 << "60";
        // The difference is just 0.004, but a rate that is near a known one is not rounded to it.
        QTest::newRow("23.98 is not 23.976") << 23.98 << "INVALID";
        // A whole number is not enough either, the rate has to be one of those known.
        QTest::newRow("15") << 15.0 << "INVALID";
    }
    void writesOnlyTheRatesDivX265Takes()
    {
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(divX265FrameRate(rate), expected);
    }

    void refusesWhatCannotGoIntoACall_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The size is written into the call as text, so a value that carries an option of its own
        // must stop the call rather than add --no-wpp to it.
        QTest::newRow("size with an option") << "videoWidth" << "48 --no-wpp" << "frame size";
        QTest::newRow("unknown adaptive quantization") << "aq" << "fastest" << "adaptive quantization";
    }
    void refusesWhatCannotGoIntoACall()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Any text, as a settings file of another kind could hold it.
        bool generated = true;
        // The flag passed in starts as true, so the check below can pass only if refusals() has
        // cleared it.
        const QStringList errors =
            PipedEncoderRuns::refusals(generateDivX265CommandLine, DivX265Model(), field, value, generated);
        QVERIFY(!generated);
        QVERIFY2(errors.join('\n').contains(message), qPrintable(errors.join('\n')));
    }

    void fakeDivX265RunsTheCallOnRawFrames()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The script copies standard input to the file named after -o, writes a progress line to
        // standard error and ends with success.
        FakeTool divx(QStringLiteral("DivX265"), QStringLiteral("stdin {after:-o}\nerr 100% processed\nexit 0\n"));
        VERIFY_FAKE_TOOL(divx);
        DivX265Model model;
        model.setValue(QStringLiteral("videoWidth"), 64);
        model.setValue(QStringLiteral("videoHeight"), 48);
        // The space and the single quotes in the name test the quoting. The folder /x need not
        // exist, because the stream goes to the temporary folder as "o 'q'.265".
        const QStringList calls = generateDivX265CommandLine(&model, QStringLiteral("/x/o 'q'.mkv"), work.path(), false);
        QCOMPARE(calls.size(), 1);
        const CommandRun::Result result = PipedEncoderRuns::runOnRawFrames(divx, calls.first(), 64, 48, 2);
        QVERIFY2(result.succeeded(), qPrintable(result.parseError + result.standardError));
        // mid(1) drops the program name, which the fake tool does not list among its arguments.
        // What is left must have arrived unchanged and split at the same places.
        QCOMPARE(divx.invocations().first().arguments, CommandText::splitArguments(calls.first()).mid(1));
        // The fake tool copies its input as it is, so equal sizes mean that the bytes of both
        // frames came through the pipe.
        QCOMPARE(QFileInfo(work.filePath(QStringLiteral("o 'q'.265"))).size(), PipedEncoderRuns::rawFrameBytes(64, 48, 2));
    }

    // ------------------------------------------------------------------ tab

    void tabBindsItsWidgetsBothWays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("modelValue"); // set in the model, shown by the widget
        QTest::addColumn<QString>("userValue");  // entered in the widget, taken by the model
        // In the rows with a choice, modelValue differs from the default and userValue from
        // modelValue, so neither step can pass without a change. For the bitrate that is 1500,
        // then 2500, then 900.
        QTest::newRow("bitrate") << "bitrate" << "bitrateSpinBox" << "2500" << "900";
        QTest::newRow("gop") << "gopSize" << "maxGopSpinBox" << "3" << "1";
        QTest::newRow("fixed gop") << "fixedGop" << "fixedGopCheckBox" << "true" << "false";
        QTest::newRow("wavefront") << "wavefront" << "wppCheckBox" << "false" << "true";
        QTest::newRow("aq") << "aq" << "aqComboBox" << "speed" << "highest quality";
        // This list offers a single mode, so the row shows that the box and the field agree but
        // not that a change travels between them.
        QTest::newRow("mode") << "encodingTyp" << "encodingTypComboBox" << "average bitrate (1-pass)"
                              << "average bitrate (1-pass)";
    }
    void tabBindsItsWidgetsBothWays()
    {
        QFETCH(QString, field);
        QFETCH(QString, widget);
        QFETCH(QString, modelValue);
        QFETCH(QString, userValue);
        DivX265Tab tab;
        DivX265Model model;
        tab.init(new DivX265Mediator(&tab, &model));
        QObject *bound = tab.findChild<QObject *>(widget);
        QVERIFY(bound);
        QCOMPARE(tab.mediator()->fieldOfWidget(widget), field);

        QStringList notTaken;
        // Set in the model after the tab is bound, so the widget has to follow a change and not
        // just show the value it found at the start.
        ModelRuleRows::apply(model, field + QLatin1Char('=') + modelValue, notTaken);
        QCOMPARE(notTaken, QStringList());
        if (auto *spin = qobject_cast<QSpinBox *>(bound)) {
            QCOMPARE(QString::number(spin->value()), modelValue);
            // The limits come from the model too. For the bitrate the spin box must reach 245760,
            // or it would cut off values the model accepts.
            QCOMPARE(spin->maximum(), int(model.getMaximum(field)));
            spin->setValue(userValue.toInt());
        } else if (auto *check = qobject_cast<QCheckBox *>(bound)) {
            QCOMPARE(check->isChecked(), modelValue == QLatin1String("true"));
            // A click flips the box from modelValue to its opposite, which is why userValue in the
            // check box rows is the other state.
            check->click();
        } else if (auto *combo = qobject_cast<QComboBox *>(bound)) {
            QCOMPARE(combo->currentText(), modelValue);
            QCOMPARE(combo->count(), model.getElements(field).size());
            // findText() gives -1 for a missing entry. That clears the choice, and the comparison
            // below then fails.
            combo->setCurrentIndex(combo->findText(userValue));
        }
        QCOMPARE(model.getString(field), userValue);
    }

    void tabKeepsOutputFoldersOutOfProfiles()
    {
        DivX265Tab tab;
        DivX265Model model;
        tab.init(new DivX265Mediator(&tab, &model));
        // Filled in so that its absence from the XML shows the field was left out and not merely
        // empty.
        model.setValue(QStringLiteral("main_output"), QStringLiteral("/films"));
        QDomDocument document;
        const QDomElement element = model.toXml(QString(), document);
        QVERIFY(!element.isNull());
        QVERIFY(!document.toString().contains(QStringLiteral("main_output")));
        QVERIFY(!document.toString().contains(QStringLiteral("main_defaultOutput")));
        // An ordinary setting has to be there, since a document without any settings would pass
        // the two checks above.
        QVERIFY(document.toString().contains(QStringLiteral("wavefront")));
    }

    void tabInitReplacesAndRefuses()
    {
        DivX265Tab tab;
        DivX265Model model;
        // A QPointer turns null when its object is deleted. The check after the second init()
        // therefore shows that the tab deletes the mediator it replaces, and does so at once, as
        // no event loop runs in between. A caller must not use or delete a mediator it has handed
        // over.
        QPointer<DivX265Mediator> first = new DivX265Mediator(nullptr, &model);
        tab.init(first);
        tab.init(new DivX265Mediator(nullptr, &model));
        QVERIFY(first.isNull());
        // The recorder starts just before the call with null, so the message it finds comes from
        // that call.
        MessageRecorder messages;
        tab.init(nullptr);
        QVERIFY(messages.contains(ERROR, QStringLiteral("DivX265Tab->init called with empty mediator!")));
    }

    // The table of DivX265 holds what the generator gives it and no more:
    // every call of these settings, which between them switch on each
    // option the generator writes, is read whole, and each option of the
    // table is one a call gives (the tool isn't run: Debian lacks it).
    void tableIsWhatTheGeneratorGivesWithoutTheTool()
    {
        // The second entry brings --fixed-gop-length and --no-wpp, the third a rate written as a
        // fraction, and the last switches the shortening off. A new option in the generator needs
        // an entry here that makes it appear.
        const QStringList settingsOfCalls{
            "",
            "fixedGop=true; wavefront=false; aq=speed",
            "aq=higher quality; videoFramerate=23.976",
            "shortenDivX265CL=false"};
        LackingToolCalls calls(QStringLiteral("DivX265"));
        // The empty function is the step that prepares a model before the settings go in. DivX265
        // needs none, while the Kvazaar test uses it to set the frame size and count.
        calls.addGenerated<DivX265Model>(settingsOfCalls, [](DivX265Model &) {},
                               [](const DivX265Model &model, const QString &output, const QString &temp, bool noMux,
                                  QString *refusal) { return generateDivX265Arguments(model, output, temp, noMux, refusal); });
        const QStringList failures = calls.failures();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestDivX265)
#include "tst_divx265.moc"
