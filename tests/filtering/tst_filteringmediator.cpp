// The filtering mediator: the interlacing check with the real mplayer checker
// on clips made at test time, its cache and the scan order it sets; the
// kept ranges of the script preview; page menus and the crop reset.

#include "FilteringTestInput.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "input/interlacing/InterlacingChecker.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Supplies the defaults most tests share: 25 frames per second and 50 frames, which match the
// two-second clip from interlacedClip(). keptRanges() passes 1000 frames instead, because its rows
// probe the last valid frame number.
struct MediatorInput : FilteringTestInput {
    MediatorInput(const QString &input, const QString &interlacing, const QString &rate = QStringLiteral("25"),
                  int frames = 50)
        : FilteringTestInput(input, interlacing, rate, frames)
    {
    }
};

// Moving fields 1/50 s apart, so that every frame is combed.
QString interlacedClip()
{
    // The source runs at 50 frames per second and the interlace filter weaves two of them into
    // each output frame, giving 25 frames per second with the top field first. The scroll shifts
    // the picture by about 3 pixels (0.01 of 320) between the two fields, and lowpass=off keeps
    // the resulting combing sharp enough to detect. The callers treat an empty return as a clip
    // that could not be made.
    return TestMedia::makeClip(QStringLiteral("interlacedscroll.mkv"),
                               {"-f", "lavfi", "-i",
                                "testsrc2=size=320x240:rate=50,scroll=h=0.01,interlace=scan=tff:lowpass=off", "-t",
                                "2", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "12", "-pix_fmt", "yuv420p",
                                "-g", "25", "-flags", "+ildct+ilme", "-x264-params", "tff=1", "-field_order",
                                "tt"});
}

// A fresh mediator with everything it needs for a check. Members are built in this order and
// destroyed in reverse, so the order matters: the mediator takes the address of the model, the spy
// needs a finished mediator, and the checker is given a pointer to the global data, which
// therefore has to outlive it.
struct MediatorRig {
    FilteringModel model{nullptr, true};
    FilteringMediator mediator{nullptr, &model};
    GlobalDataModel global;
    InterlacingChecker checker{nullptr};
    QSignalSpy checking{&mediator, &FilteringMediator::interlaceChecking};
    QLabel resultLabel;

    MediatorRig()
    {
        resultLabel.setObjectName(QStringLiteral("interlaceResultLabel"));
        // Ties the label to the model field of the same name, so a test can compare the stored
        // value with the text the user would see.
        mediator.addUiElementForField(QStringLiteral("interlaceResultLabel"), &resultLabel);
        global.setValue(QStringLiteral("mplayer"), QStandardPaths::findExecutable(QStringLiteral("mplayer")));
        checker.setGlobalData(&global);
        mediator.setInterlacingChecker(&checker);
        // The share of the clip to analyse. It is part of the key under which a verdict is cached,
        // so a test that changes it forces a new run.
        model.setValue(QStringLiteral("analysePercentage"), 100.0);
    }

    // Points the checker and the mediator at the same input; the checker takes the container, the
    // mediator the stream. inputChangedDuringTheCheck() calls setInputVideo() directly when only
    // the mediator is meant to move on.
    void show(MediatorInput &input)
    {
        checker.setCurrentContainer(&input.container);
        mediator.setInputVideo(input.stream);
    }

    // The interlaceChecking values sent so far.
    QList<bool> requests() const
    {
        QList<bool> values;
        // The spy keeps one argument list per emission, oldest first. The tests use true for a
        // request that came in and false for one that has ended, and call checking.clear() to
        // begin a new record.
        for (const QList<QVariant> &arguments : checking)
            values << arguments.at(0).toBool();
        return values;
    }

    // Waits until a started check has ended.
    bool waitForEnd()
    {
        // Only the latest value counts: {true, true} still waits, {true, true, false} is finished.
        // An empty record also waits, so call this after checkInterlacing(). The timeout applies
        // to each wait, not to the loop as a whole, and running into it returns false.
        while (requests().isEmpty() || requests().last()) {
            if (!checking.wait(TestTimeouts::ms(60000)))
                return false;
        }
        return true;
    }
};

QString scan(const VidraxModel &model)
{
    return model.getString(QStringLiteral("scanorder"));
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// fill the table for the test of the same name. Each test builds its own MediatorRig, and the
// verdict cache does not outlive it: two rows of realCheckSetsTheScanOrder() use the same
// interlaced clip at the same share, and both expect a real run.
class TestFilteringMediator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void realCheckSetsTheScanOrder_data();
    void realCheckSetsTheScanOrder();
    void cachedVerdictWithoutNewCheck();
    void inputChangedDuringTheCheck();
    void verdictDecidesTheScanOrder_data();
    void verdictDecidesTheScanOrder();
    void requestsThatStartNoCheck();
    void keptRanges_data();
    void keptRanges();
    void pageMenus_data();
    void pageMenus();
    void cropResetToTheInput();
    void sameStreamAgainChangesNothing();
};

void TestFilteringMediator::initTestCase()
{
    loadResources();
    FilterInternalLogicService::install();
    // A failure here makes Qt Test skip all the test functions, so a missing checker shows up as
    // one clear message and not as a series of timeouts.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("mplayer")).isEmpty(),
             "mplayer is not installed (scripts/deps.sh installs it)");
}

void TestFilteringMediator::cleanupTestCase()
{
    // These hooks are static on FilteringModel and so outlive any single model; they are cleared
    // once the last test is done.
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
    FilteringModel::installOutputFrameRateCalculator(nullptr);
}

void TestFilteringMediator::realCheckSetsTheScanOrder_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("reported"); // the analysers' scan order
    QTest::addColumn<QString>("scanOrder");
    QTest::addColumn<QString>("deinterlacer");

    QTest::newRow("progressive clip reported interlaced")
        << TestMedia::mkvClip() << "TFF" << "progressive" << "QTGMC (Avisynth)";
    // The verdict says interlaced but names no field order. Coming from progressive there is none
    // to keep, so bottom field first is chosen, although the clip itself is made top field first.
    // The next row has an order already and keeps it.
    QTest::newRow("interlaced clip reported progressive")
        << interlacedClip() << "progressive" << "bottom field first" << "QTGMC (Avisynth)";
    QTest::newRow("interlaced clip keeps its field order")
        << interlacedClip() << "TFF" << "top field first" << "QTGMC (Avisynth)";
}

void TestFilteringMediator::realCheckSetsTheScanOrder()
{
    QFETCH(QString, clip);
    QFETCH(QString, reported);
    QFETCH(QString, scanOrder);
    QFETCH(QString, deinterlacer);
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");

    MediatorRig rig;
    // Set before the input is shown, so that the deinterlacer expected at the end can only come
    // from the automatic choice.
    rig.model.setValue(QStringLiteral("deinterlacer"), QStringLiteral("none"));
    MediatorInput input(clip, reported);
    rig.show(input);
    // Created after show(), so the exact list of SYSTEM messages compared below holds only what
    // the check itself sends.
    MessageRecorder messages;
    rig.mediator.checkInterlacing();
    // Checked before the event loop runs again: the start has to be signalled from within
    // checkInterlacing(), not at some later time.
    QVERIFY(rig.checker.isRunning());
    QCOMPARE(rig.requests(), QList<bool>{true});
    QCOMPARE(rig.model.getDouble(QStringLiteral("interlacedAnalyseLastPercentage")), 100.0);
    QVERIFY(rig.waitForEnd());
    QCOMPARE(rig.requests(), (QList<bool>{true, false}));
    // The interface was locked for the check and is free again.
    QCOMPARE(messages.texts(SYSTEM), (QStringList{"disableGui", "enableGui"}));
    QCOMPARE(scan(rig.model), scanOrder);
    // One verdict has to arrive in several places: the scan order, the analysis result in the
    // model, the bracketed label text, for example "(progressive)", in model and widget, and the
    // stream's own record.
    QCOMPARE(rig.model.getString(QStringLiteral("interlacedAnalyseResult")), scanOrder);
    QCOMPARE(rig.model.getString(QStringLiteral("interlaceResultLabel")), "(" + scanOrder + ")");
    QCOMPARE(rig.resultLabel.text(), "(" + scanOrder + ")");
    QCOMPARE(input.stream->getValue(QStringLiteral("interlacedAnalyseResult")), scanOrder);
    // The automatic choice follows the scan order; a progressive verdict
    // keeps the deinterlacer chosen for the reported one.
    QCOMPARE(rig.model.getString(QStringLiteral("deinterlacer")), deinterlacer);
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
}

void TestFilteringMediator::cachedVerdictWithoutNewCheck()
{
    const QString clip = interlacedClip();
    QVERIFY(!clip.isEmpty());
    MediatorRig rig;
    MediatorInput input(clip, QStringLiteral("progressive"));
    rig.show(input);
    rig.mediator.checkInterlacing();
    QVERIFY(rig.waitForEnd());
    QCOMPARE(scan(rig.model), QStringLiteral("bottom field first"));

    // The same input with the same share: answered at once, no lock, no run.
    rig.model.setValue(QStringLiteral("scanorder"), QStringLiteral("progressive"));
    rig.checking.clear();
    MessageRecorder messages;
    rig.mediator.checkInterlacing();
    QVERIFY(!rig.checker.isRunning());
    // A cached answer still sends the pair true and false, so a listener sees the same start and
    // end as for a real run, only without the lock messages.
    QCOMPARE(rig.requests(), (QList<bool>{true, false}));
    QVERIFY(messages.texts(SYSTEM).isEmpty());
    QVERIFY(messages.contains(LOG, QStringLiteral("content was already analysed, result interlaced")));
    QCOMPARE(scan(rig.model), QStringLiteral("bottom field first"));

    // Another share is another key: it runs.
    rig.model.setValue(QStringLiteral("analysePercentage"), 50.0);
    rig.checking.clear();
    rig.mediator.checkInterlacing();
    QVERIFY(rig.checker.isRunning());
    // A second request while running starts nothing and ends nothing.
    rig.mediator.checkInterlacing();
    // The second request adds its own true but no false. The single false from the running check
    // then ends both, which gives {true, true, false}.
    QCOMPARE(rig.requests(), (QList<bool>{true, true}));
    QVERIFY(rig.waitForEnd());
    QCOMPARE(rig.requests(), (QList<bool>{true, true, false}));
}

void TestFilteringMediator::inputChangedDuringTheCheck()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    MediatorRig rig;
    MediatorInput first(clip, QStringLiteral("TFF"));
    // This file is never checked, so it need not exist. Its reported TFF differs from the
    // progressive verdict of the first clip, so a verdict applied to the wrong input would show.
    MediatorInput second(QStringLiteral("/media/other.mkv"), QStringLiteral("TFF"));
    rig.show(first);
    rig.mediator.checkInterlacing();
    QVERIFY(rig.checker.isRunning());
    // The checker keeps the first container and goes on running; only the mediator's current
    // stream changes.
    rig.mediator.setInputVideo(second.stream);
    QVERIFY(rig.waitForEnd());
    // The verdict on the first input does not become the second one's.
    QCOMPARE(scan(rig.model), QStringLiteral("top field first"));
    QVERIFY(second.stream->getValue(QStringLiteral("interlacedAnalyseResult")).isEmpty());
    // Back on the first input, the cached verdict applies without a run.
    rig.show(first);
    rig.checking.clear();
    rig.mediator.checkInterlacing();
    QVERIFY(!rig.checker.isRunning());
    QCOMPARE(scan(rig.model), QStringLiteral("progressive"));
}

void TestFilteringMediator::verdictDecidesTheScanOrder_data()
{
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected");

    // Mixed content is never taken for progressive, cached or not.
    QTest::newRow("mixed progressive / interlaced")
        << "mixed progressive / interlaced" << "progressive" << "mixed";
    QTest::newRow("mixed interlaced/progressive") << "Mixed interlaced/progressive" << "progressive" << "mixed";
    QTest::newRow("progressive") << "progressive" << "top field first" << "progressive";
    QTest::newRow("telecine") << "telecine 3:2" << "progressive" << "telecine";
    // Text after the keyword, here "(5)", must not disturb the match.
    QTest::newRow("interlaced keeps top field first") << "interlaced (5)" << "top field first" << "top field first";
    QTest::newRow("interlaced keeps bottom field first")
        << "interlaced" << "bottom field first" << "bottom field first";
    QTest::newRow("interlaced from progressive") << "interlaced" << "progressive" << "bottom field first";
    QTest::newRow("field-blended") << "field-blended (NTSC <- PAL)" << "progressive"
                                   << "field-blended (NTSC <- PAL)";
    // A verdict without a known keyword returns the current scan order. Telecine is used as the
    // current value because it is neither progressive nor one of the field orders, so a fallback
    // to those would be noticed.
    QTest::newRow("unknown keeps the scan order") << "something else" << "telecine" << "telecine";
}

void TestFilteringMediator::verdictDecidesTheScanOrder()
{
    QFETCH(QString, verdict);
    QFETCH(QString, current);
    QFETCH(QString, expected);

    // The decision needs no mediator, just the verdict text and the current scan order. The rest
    // of the test sends the same pair through applyCachedInterlaceResult(), which also has to
    // store the outcome.
    QCOMPARE(FilteringMediator::scanOrderForVerdict(verdict, current), expected);
    // The cached path decides the same.
    MediatorRig rig;
    MediatorInput input(QStringLiteral("/media/clip.mkv"), QStringLiteral("progressive"));
    rig.show(input);
    // Set after show(), because taking over an input sets the scan order from what was reported
    // for it.
    rig.model.setValue(QStringLiteral("scanorder"), current);
    rig.mediator.applyCachedInterlaceResult(verdict);
    QCOMPARE(scan(rig.model), expected);
    QCOMPARE(rig.model.getString(QStringLiteral("interlacedAnalyseResult")), expected);
    QCOMPARE(input.stream->getValue(QStringLiteral("interlacedAnalyseResult")), expected);
}

void TestFilteringMediator::requestsThatStartNoCheck()
{
    MediatorRig rig;
    MessageRecorder messages;
    // No input has been shown yet. The request is reported as an error but still closes with
    // false, so nobody is left waiting for an end.
    rig.mediator.checkInterlacing();
    QCOMPARE(messages.texts(ERROR), QStringList{"Check interlacing called of while current video stream is NULL!"});
    QCOMPARE(rig.requests(), (QList<bool>{true, false}));

    MediatorInput input(TestMedia::mkvClip(), QStringLiteral("TFF"));
    rig.show(input);
    // With this set the scan type is not up for checking: the request is skipped with a log entry,
    // and neither the checker nor the interface lock is touched.
    rig.model.setValue(QStringLiteral("overwriteScantyp"), true);
    rig.checking.clear();
    messages.clear();
    rig.mediator.checkInterlacing();
    QVERIFY(!rig.checker.isRunning());
    QCOMPARE(rig.requests(), (QList<bool>{true, false}));
    QVERIFY(messages.contains(LOG, QStringLiteral("Skipping interlace checker")));
    QVERIFY(messages.texts(SYSTEM).isEmpty());

    // A verdict nobody asked for changes nothing and unlocks nothing.
    messages.clear();
    // Switched off again so that the verdict below is ignored because no check is pending, and not
    // because of the override.
    rig.model.setValue(QStringLiteral("overwriteScantyp"), false);
    const QString before = scan(rig.model);
    rig.mediator.interLacingCheckerFinished(QStringLiteral("report\n=> telecine"));
    QCOMPARE(scan(rig.model), before);
    QVERIFY(messages.texts(SYSTEM).isEmpty());
}

void TestFilteringMediator::keptRanges_data()
{
    QTest::addColumn<QStringList>("cuts");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");

    // Accepted ranges are joined with '#' and keep their leading zeros. A refused list is dropped
    // as a whole, and the "5-9" set beforehand stays.
    QTest::newRow("two ranges") << QStringList{"0100-0200", "0350-0400"} << "0100-0200#0350-0400" << false;
    QTest::newRow("none") << QStringList{} << "" << false;
    // The clip has 1000 frames counted from 0, so 999 is the last valid end and 1000 in the next
    // row is one too many.
    QTest::newRow("last frame") << QStringList{"0000-0999"} << "0000-0999" << false;
    QTest::newRow("beyond the clip") << QStringList{"0000-1000"} << "5-9" << true;
    QTest::newRow("reversed") << QStringList{"0200-0100"} << "5-9" << true;
    // Both ends of a range belong to it, so frame 100 would be kept twice.
    QTest::newRow("overlapping") << QStringList{"0-100", "100-200"} << "5-9" << true;
    // It begins and ends like a valid range, so an entry has to match in full and not just at its
    // edges.
    QTest::newRow("script text") << QStringList{"0-10)\nImport(\"x\")#(0-1"} << "5-9" << true;
    // An empty entry is an error, whereas the empty list in the "none" row is a valid request that
    // clears the stored ranges.
    QTest::newRow("empty entry") << QStringList{""} << "5-9" << true;
}

void TestFilteringMediator::keptRanges()
{
    QFETCH(QStringList, cuts);
    QFETCH(QString, stored);
    QFETCH(bool, refused);

    MediatorRig rig;
    MediatorInput input(QStringLiteral("/media/clip.mkv"), QStringLiteral("progressive"), QStringLiteral("25"), 1000);
    rig.show(input);
    rig.model.setValue(QStringLiteral("avsCutSupport"), true);
    // A known earlier value: refused rows must leave it alone, and the empty list must replace it.
    rig.model.setValue(QStringLiteral("avsCustomTrimming"), QStringLiteral("5-9"));
    MessageRecorder messages;
    // The second argument, the key frames, is empty in every row, so the message about missing key
    // frames is expected for refused lists too.
    rig.mediator.cutsAndKeys(cuts, {});
    QCOMPARE(rig.model.getString(QStringLiteral("avsCustomTrimming")), stored);
    QCOMPARE(messages.count(ERROR), refused ? 1 : 0);
    QVERIFY(messages.contains(FILTERING, QStringLiteral("Detected no key-frames in input,..")));
    // The output frame count has to follow the ranges that are in force, which for a refused list
    // are the earlier "5-9". The empty list has no ranges to count and is left out.
    if (!stored.isEmpty())
        QCOMPARE(rig.model.getInt(QStringLiteral("outputFramecount")),
                 FilterInternalLogicService::framesInTrimRanges(stored));
}

void TestFilteringMediator::pageMenus_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("error");

    QTest::newRow("AviSynth page") << "Grain" << "AvisynthFilterWidget" << "avisynthStack" << 7 << false;
    QTest::newRow("filtering page") << "Speed Change" << "VdxFilteringTab" << "filterStack" << 3 << false;
    // The tab decides whether a text is handled at all. "Grain" is a valid entry, but from another
    // tab it changes no page and is no error; an unknown text from a handled tab, as in the next
    // row, is one.
    QTest::newRow("other tab") << "Grain" << "VdxMainTab" << "avisynthStack" << 0 << false;
    QTest::newRow("unknown text") << "Nothing" << "VdxFilteringTab" << "filterStack" << 0 << true;
}

void TestFilteringMediator::pageMenus()
{
    QFETCH(QString, text);
    QFETCH(QString, tab);
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(bool, error);

    MediatorRig rig;
    MessageRecorder messages;
    rig.mediator.handleTrigger(text, tab);
    // The rig is new for each row, so 0 means that the page was left where it started.
    QCOMPARE(rig.model.getInt(field), index);
    QCOMPARE(messages.count(ERROR), error ? 1 : 0);
}

void TestFilteringMediator::cropResetToTheInput()
{
    MediatorRig rig;
    MediatorInput input(QStringLiteral("/media/clip.mkv"), QStringLiteral("progressive"));
    rig.show(input);
    // Moves the crop away from the full 320x240 picture: offset 8 and width 300. The reset has to
    // undo both and also set the upper limit of the width to that of the input.
    rig.model.setValue(QStringLiteral("cropXpos"), 8);
    rig.model.setValue(QStringLiteral("cropWidth"), 300);
    rig.mediator.resetCropToInput(input.stream);
    QCOMPARE(rig.model.getInt(QStringLiteral("cropWidth")), 320);
    QCOMPARE(rig.model.getInt(QStringLiteral("cropHeight")), 240);
    QCOMPARE(rig.model.getInt(QStringLiteral("cropXpos")), 0);
    QCOMPARE(rig.model.getMaximum(QStringLiteral("cropWidth")), 320.0);
    // A null stream is accepted and leaves the crop values as they are.
    rig.mediator.resetCropToInput(nullptr);
    QCOMPARE(rig.model.getInt(QStringLiteral("cropWidth")), 320);
}

void TestFilteringMediator::sameStreamAgainChangesNothing()
{
    MediatorRig rig;
    MediatorInput input(QStringLiteral("/media/clip.mkv"), QStringLiteral("TFF"));
    rig.show(input);
    QCOMPARE(scan(rig.model), QStringLiteral("top field first"));
    // A change by hand after the input was taken over. If the same stream were processed again,
    // the reported TFF would bring back top field first.
    rig.model.setValue(QStringLiteral("scanorder"), QStringLiteral("progressive"));
    MessageRecorder messages;
    rig.mediator.setInputVideo(input.stream);
    QVERIFY(messages.contains(FILTERING, QStringLiteral(" video input stream == current video stream")));
    QCOMPARE(scan(rig.model), QStringLiteral("progressive"));
    // Null is a real change of input, unlike the repeated stream: it clears the current stream and
    // marks the model as having no input.
    rig.mediator.setInputVideo(nullptr);
    QVERIFY(rig.model.hasNoInput());
    QVERIFY(!rig.mediator.currentVideoStream());
}

// In a build with Qt Widgets this creates a QApplication, which the QLabel in MediatorRig needs.
// The generated moc code is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestFilteringMediator)
#include "tst_filteringmediator.moc"
