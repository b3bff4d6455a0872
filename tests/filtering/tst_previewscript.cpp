// The script preview against a fake viewer: the arguments it gets, the cut
// lines it prints, how its end decides over the cut list, and that the
// interface lock always comes back.
#include "support/FakeTool.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"
#include "avisynth/AvisynthFileGenerator.h"
#include "avisynth/AvisynthIndexer.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "filtering/preview/AvisynthPreview.h"

#include <QtTest>

namespace {

// The preview is declared last, so it is destroyed first, while the generator, the models and the
// temporary folder it was given still exist. Keep that order when adding members: the preview gets
// plain addresses of its neighbours, not copies that the fixture could drop earlier.
struct ScriptPreviewSetup {
    GenericModel filtering{QStringLiteral("FilteringModel")};
    GenericModel subtitles{QStringLiteral("SubtitleModel")};
    AvisynthFileGenerator generator;
    ContainerNode container;
    StreamNode *video;
    QTemporaryDir temp;
    AvisynthPreview preview;

    // Every field is added before the preview receives the models, so a test only has to change
    // values with setValue. The defaults describe a run that needs a script but asks for no cut
    // support and no forced aspect ratio.
    ScriptPreviewSetup()
    {
        for (const char *name : {"filterView", "avsCutSupport", "forceOutputPar"})
            filtering.addBoolField(QLatin1String(name), false);
        // The aspect ratio parts are text fields, not numbers, and all four start as 1, which
        // makes both ratios square. A test that wants another ratio has to set both parts of a
        // pair, as viewerEnd does with 4 and 3.
        for (const char *name : {"inputParW", "inputParH", "outputParW", "outputParH"})
            filtering.addStringField(QLatin1String(name), QStringLiteral("1"));
        filtering.addStringField(QStringLiteral("avsCustomTrimming"), QString());
        subtitles.addStringField(QStringLiteral("subtitleQueue"), QString());
        // A filled script is what makes show() go on to the viewer. noScriptNeeded empties it
        // again and then expects a popup in place of a run.
        generator.setScript(QStringLiteral("ColorBars()\n"));
        generator.setFilterNeeded(true);
        // The mp4 source matters. With it the viewer comes up without a key frame pass, so most
        // tests need no clipmeter path; keyFramesBeforeViewer swaps in an mkv source to get that
        // pass.
        video = new StreamNode(&container, QStringLiteral("/media/clip.mp4"));
        video->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("VideoID"), QStringLiteral("0")));
        preview.setAvisynthFileGenerator(&generator);
        preview.setFilteringModel(&filtering);
        preview.setSubtitleModel(&subtitles);
        preview.setVideoStream(video);
        preview.setTempPath(temp.path());
    }
};

// Counts the SYSTEM messages that equal the text exactly. The tests compare the count of
// disableGui with that of enableGui, so they demand a balanced lock and do not fix how often it is
// taken; two zeros also balance.
int count(const MessageRecorder &messages, const QString &text)
{
    return messages.texts(SYSTEM).count(text);
}

} // namespace

class tst_PreviewScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }
    void viewerEnd_data();
    void viewerEnd();
    void unsafeCutListRefused();
    void missingViewerEndsRun();
    void viewerThatCannotStartEndsRun();
    void foreignIndexingIgnoredWhileViewerRuns();
    void noScriptNeeded();
    void subtitleStyleFilesWrittenAndRemoved();
    void keyFramesBeforeViewer_data();
    void keyFramesBeforeViewer();
};

// A row holds the two cut settings, the script the fake viewer plays, and what must come of it.
// The arguments column leaves out the script path, which differs from run to run, and the cuts
// column is compared only where emitted is true.
void tst_PreviewScript::viewerEnd_data()
{
    QTest::addColumn<bool>("cutMode");
    QTest::addColumn<QString>("trimming");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QStringList>("cuts");

    // Output shared by all rows. Two ranges must survive: 0012-0345, and 0400-0500, which arrives
    // as "0400-" and, 50 ms later, "0500". Handling each chunk of output as a whole line would
    // lose the second one. The input line and the three malformed cut lines must be passed over
    // without stopping the ones after them.
    const QString lines = QStringLiteral(
        "out input: {arg1}\n"
        "out Cut: 0012-0345\n"
        "out Cut:12-34\n"      // no blank: not a viewer cut line
        "out Cut: 9-2\n"       // reversed
        "out Cut: 1-2 -x\n"    // trailing text
        "outraw Cut: 0400-\n"  // a line cut between two writes
        "pause 50\n"
        "out 0500\n"
        "err fixme: toolkit noise\n");
    // The initial cuts reach the viewer unchanged, ranges still joined by #, as one --cuts=
    // argument. The cuts coming back keep their leading zeros, because they are compared as text:
    // 0012-0345 is not 12-345 here.
    QTest::newRow("cut mode, closed normally")
        << true << QStringLiteral("1-2#5-9") << lines + QStringLiteral("exit 0\n")
        << QStringList{"1.33333", "--cutSupport", "--cuts=1-2#5-9"} << true
        << QStringList{"0012-0345", "0400-0500"};
    // An empty trimming text leaves the --cuts argument out altogether; an empty "--cuts=" would
    // fail this row.
    QTest::newRow("cut mode, no initial cuts")
        << true << QString() << lines + QStringLiteral("exit 0\n") << QStringList{"1.33333", "--cutSupport"} << true
        << QStringList{"0012-0345", "0400-0500"};
    // A viewer that fails or dies does not speak for the cut list.
    QTest::newRow("cut mode, viewer fails") << true << QStringLiteral("1-2") << lines + QStringLiteral("exit 1\n")
                                            << QStringList{"1.33333", "--cutSupport", "--cuts=1-2"} << false
                                            << QStringList{};
    QTest::newRow("cut mode, viewer crashes") << true << QString() << lines + QStringLiteral("crash SEGV\n")
                                              << QStringList{"1.33333", "--cutSupport"} << false << QStringList{};
    // Trimming is filled and the viewer prints cuts and exits with 0, yet without cut mode neither
    // cut argument is passed and no result is emitted. The switch alone decides, not the leftover
    // text.
    QTest::newRow("no cut mode") << false << QStringLiteral("1-2") << lines + QStringLiteral("exit 0\n")
                                 << QStringList{"1.33333"} << false << QStringList{};
}

// Plays one complete run: settings go into the model, show() starts the fake viewer, the event
// loop runs until the preview reports its end, and only then are the recorded call, the signal and
// the messages examined.
void tst_PreviewScript::viewerEnd()
{
    QFETCH(bool, cutMode);
    QFETCH(QString, trimming);
    QFETCH(QString, ending);
    QFETCH(QStringList, arguments);
    QFETCH(bool, emitted);
    QFETCH(QStringList, cuts);
    FakeTool viewer(QStringLiteral("framescope"), ending);
    VERIFY_FAKE_TOOL(viewer);
    ScriptPreviewSetup setup;
    setup.filtering.setValue(QStringLiteral("avsCutSupport"), cutMode);
    setup.filtering.setValue(QStringLiteral("avsCustomTrimming"), trimming);
    // These three settings produce the argument 1.33333 that each row expects: 4 divided by 3,
    // written with six significant digits. The input pair stays at 1 and 1.
    setup.filtering.setValue(QStringLiteral("forceOutputPar"), true);
    setup.filtering.setValue(QStringLiteral("outputParW"), QStringLiteral("4"));
    setup.filtering.setValue(QStringLiteral("outputParH"), QStringLiteral("3"));
    setup.preview.setViewerPath(viewer.path());
    // The spy and the recorder must exist before show(), or messages and signals sent during the
    // call itself would be missed.
    QSignalSpy results(&setup.preview, &AvisynthPreview::cutsAndKeys);
    MessageRecorder messages;

    setup.preview.show();
    // The run counts as running as soon as show() returns. Its end arrives through the event loop,
    // so the next check has to keep processing events; a plain sleep would not let the preview
    // notice that the viewer has gone.
    QVERIFY(setup.preview.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!setup.preview.isRunning(), TestTimeouts::ms(20000));

    // One start and no more. The check also guards the call to first() below, which needs a
    // non-empty list.
    QCOMPARE(viewer.invocations().size(), 1);
    const QStringList received = viewer.invocations().first().arguments;
    const QString script = received.value(0);
    QVERIFY2(script.endsWith(QStringLiteral(".avs")), qPrintable(script));
    // The script lived in a private folder below the temporary folder and is gone.
    QCOMPARE(QFileInfo(QFileInfo(script).path()).path(), setup.temp.path());
    QVERIFY(!QFile::exists(script));
    // Position 0 is the script path, checked separately above, so the comparison starts at
    // position 1. It covers order and number, which means an extra argument fails as well.
    QCOMPARE(received.mid(1), arguments);
    // Emitted once or not at all: a failed or crashed viewer must not send an empty list, since a
    // receiver could not tell that from a user who removed all cuts.
    QCOMPARE(results.size(), emitted ? 1 : 0);
    if (emitted) {
        QCOMPARE(results.first().at(0).toStringList(), cuts);
        // No key frame pass ran for this source, so the key list has no entries. That differs from
        // the single empty entry which keyFramesBeforeViewer expects after a pass that wrote
        // nothing.
        QCOMPARE(results.first().at(1).toStringList(), QStringList());
    }
    QVERIFY(!messages.contains(ERROR, QStringLiteral("fixme")));
    // Holds for every row, so the crash and the failing exit code must release the lock just like
    // a normal end.
    QCOMPARE(count(messages, QStringLiteral("disableGui")), count(messages, QStringLiteral("enableGui")));
}

// The refusal happens inside show(): the preview is idle when the call returns, so nothing is
// waited for, and the fake viewer must have no recorded call.
void tst_PreviewScript::unsafeCutListRefused()
{
    FakeTool viewer(QStringLiteral("framescope"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(viewer);
    ScriptPreviewSetup setup;
    setup.filtering.setValue(QStringLiteral("avsCutSupport"), true);
    // The text begins with a valid range, 1-2, so a check of its beginning alone would accept it.
    // The whole text has to be a cut list, and the error must quote it so that the user can find
    // it.
    setup.filtering.setValue(QStringLiteral("avsCustomTrimming"), QStringLiteral("1-2 --other"));
    setup.preview.setViewerPath(viewer.path());
    MessageRecorder messages;
    setup.preview.show();
    QVERIFY(!setup.preview.isRunning());
    QVERIFY(messages.contains(ERROR, QStringLiteral("1-2 --other")));
    QCOMPARE(viewer.invocations().size(), 0);
    QCOMPARE(count(messages, QStringLiteral("disableGui")), count(messages, QStringLiteral("enableGui")));
}

// A path without a file is noticed before any process starts, so error and end of run both come
// within show(). The second call shows that no running state is left behind to block later
// requests.
void tst_PreviewScript::missingViewerEndsRun()
{
    ScriptPreviewSetup setup;
    setup.preview.setViewerPath(setup.temp.filePath(QStringLiteral("no-viewer")));
    MessageRecorder messages;
    setup.preview.show();
    QVERIFY(messages.contains(ERROR, QStringLiteral("doesn't exist")));
    // The run is over: the next request is not told to close another window.
    QVERIFY(!setup.preview.isRunning());
    setup.preview.show();
    QVERIFY(!messages.contains(POPUP, QStringLiteral("Close the other preview window first!")));
}

// Here the file exists, so a check for existence passes and the failure comes only from starting
// the process. That report may come later than show(), hence the wait, and the lock must still be
// given back.
void tst_PreviewScript::viewerThatCannotStartEndsRun()
{
    ScriptPreviewSetup setup;
    const QString notExecutable = setup.temp.filePath(QStringLiteral("framescope"));
    // Opening for writing creates an empty file without execute permission, which is what makes
    // the start fail.
    QFile file(notExecutable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    setup.preview.setViewerPath(notExecutable);
    MessageRecorder messages;
    setup.preview.show();
    QTRY_VERIFY_WITH_TIMEOUT(!setup.preview.isRunning(), TestTimeouts::ms(10000));
    QCOMPARE(count(messages, QStringLiteral("disableGui")), count(messages, QStringLiteral("enableGui")));
}

// The preview uses the generator's indexer, and that object's signal can also be caused by someone
// else. A signal that arrives while the viewer runs must neither start a second viewer nor end the
// run before its cuts are read.
void tst_PreviewScript::foreignIndexingIgnoredWhileViewerRuns()
{
    // The pause of 600 ms keeps the viewer open while the signal is emitted right after show().
    // Only afterwards does it print its cut, so the result proves that the run went on to its
    // regular end.
    FakeTool viewer(QStringLiteral("framescope"), QStringLiteral("pause 600\nout Cut: 1-5\nexit 0\n"));
    VERIFY_FAKE_TOOL(viewer);
    ScriptPreviewSetup setup;
    // Needed for the test to finish: without cut mode cutsAndKeys is not emitted and the wait
    // below would time out.
    setup.filtering.setValue(QStringLiteral("avsCutSupport"), true);
    setup.preview.setViewerPath(viewer.path());
    QSignalSpy results(&setup.preview, &AvisynthPreview::cutsAndKeys);
    setup.preview.show();
    // The source preview's indexing ends while the viewer runs.
    emit setup.generator.indexer().indexingIsFinished();
    QVERIFY(results.wait(TestTimeouts::ms(20000)));
    QCOMPARE(viewer.invocations().size(), 1);
    QCOMPARE(results.first().at(0).toStringList(), QStringList{QStringLiteral("1-5")});
}

// An empty script ends the request within show(), with a popup and not an error.
void tst_PreviewScript::noScriptNeeded()
{
    ScriptPreviewSetup setup;
    setup.generator.setScript(QString());
    MessageRecorder messages;
    setup.preview.show();
    QVERIFY(messages.contains(POPUP, QStringLiteral("No options selected that need an avisynth script")));
    QVERIFY(!setup.preview.isRunning());
    // The temporary folder must be empty again, so the private script folder may not stay behind
    // even when nothing is previewed.
    QCOMPARE(QDir(setup.temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// Follows a style file through its life: written beside the subtitle for the run, still there when
// the viewer has closed, gone once the preview is destroyed. The queue holds two entries parted by
// ###, and the one ending in true is the entry whose file is looked up.
void tst_PreviewScript::subtitleStyleFilesWrittenAndRemoved()
{
    FakeTool viewer(QStringLiteral("framescope"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(viewer);
    // A folder of its own, outside the setup's temporary folder. Otherwise the setup's end would
    // delete the style file along with its folder, and the last check would pass without the
    // preview cleaning up.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString subtitle = folder.filePath(QStringLiteral("movie subtitle.srt"));
    const QString style = subtitle + QStringLiteral(".style");
    QString written;
    {
        // The inner block exists to destroy the setup, and the preview with it, before the last
        // check. The content is therefore copied into a variable that outlives the block.
        ScriptPreviewSetup setup;
        setup.preview.setViewerPath(viewer.path());
        // The style is filed under the video's file name, clip.mp4, which matches the setup's
        // stream, together with the full path of the subtitle.
        setup.generator.setSrtStyle(QStringLiteral("clip.mp4"), subtitle, QStringLiteral("[V4+ Styles]"));
        // Only entries burned into the picture get their style file.
        setup.subtitles.setValue(QStringLiteral("subtitleQueue"),
                                 subtitle + QStringLiteral(":*,*:true ### other.srt:*,*:false"));
        setup.preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(!setup.preview.isRunning(), TestTimeouts::ms(20000));
        QFile file(style);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(style));
        written = QString::fromUtf8(file.readAll());
    }
    QVERIFY(written.contains(QStringLiteral("[V4+ Styles]")));
    // The files of the script preview go with it.
    QVERIFY(!QFile::exists(style));
}

// The grabber column is the script the fake clipmeter plays. viewerRuns is 1 or 0 and serves as
// the expected number of viewer starts and of results alike.
void tst_PreviewScript::keyFramesBeforeViewer_data()
{
    QTest::addColumn<QString>("grabber");
    QTest::addColumn<int>("viewerRuns");
    QTest::newRow("grabber lists the key frames") << QStringLiteral("out walking\nexit 0\n") << 1;
    // Any exit code: the list holds what the tool got through.
    QTest::newRow("grabber exits with 1") << QStringLiteral("exit 1\n") << 1;
    // A crash differs from a failing exit code: the run stops there, the viewer stays closed and
    // no cut list is sent.
    QTest::newRow("grabber crashes") << QStringLiteral("crash SEGV\n") << 0;
}

// One show() covers two processes in a row, first clipmeter over a key frame script and then the
// viewer. isRunning() has to stay true across the change, because the wait below takes its first
// false as the end of everything.
void tst_PreviewScript::keyFramesBeforeViewer()
{
    QFETCH(QString, grabber);
    QFETCH(int, viewerRuns);
    QTemporaryDir tools;
    QVERIFY(tools.isValid());
    FakeTool viewer(QStringLiteral("framescope"), QStringLiteral("out Cut: 3-7\nexit 0\n"), tools.path());
    FakeTool clipmeter(QStringLiteral("clipmeter"), grabber, tools.path());
    VERIFY_FAKE_TOOL(viewer);
    VERIFY_FAKE_TOOL(clipmeter);
    ScriptPreviewSetup setup;
    // Replaces the setup's mp4 stream with an mkv one that has the same video data, which is the
    // difference that brings clipmeter into the run.
    auto *mkv = new StreamNode(&setup.container, QStringLiteral("/media/clip.mkv"));
    mkv->setData(QStringLiteral("Video"), new DataNode(QStringLiteral("VideoID"), QStringLiteral("0")));
    setup.preview.setVideoStream(mkv);
    setup.filtering.setValue(QStringLiteral("avsCutSupport"), true);
    setup.preview.setViewerPath(viewer.path());
    setup.preview.setClipmeterPath(clipmeter.path());
    QSignalSpy results(&setup.preview, &AvisynthPreview::cutsAndKeys);
    MessageRecorder messages;
    setup.preview.show();
    QTRY_VERIFY_WITH_TIMEOUT(!setup.preview.isRunning(), TestTimeouts::ms(20000));
    // When clipmeter was not called exactly once, the recorded errors are printed with the
    // failure, as they usually tell why.
    QVERIFY2(clipmeter.invocations().size() == 1, qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
    const QStringList grabberArguments = clipmeter.invocations().first().arguments;
    // Position 0 is the key frame script and position 1 the mode. value() gives an empty string
    // for a missing position, so a short argument list fails the comparison instead of stopping
    // the program.
    QCOMPARE(grabberArguments.value(1), QStringLiteral("--walk"));
    // Only the ends of the name are fixed: the source's base name in front and _iFrames.avs
    // behind. The middle part is left open.
    const QString keyScript = QFileInfo(grabberArguments.value(0)).fileName();
    QVERIFY2(keyScript.startsWith(QStringLiteral("clip_")) && keyScript.endsWith(QStringLiteral("_iFrames.avs")),
             qPrintable(keyScript));
    QCOMPARE(QFileInfo(QFileInfo(grabberArguments.value(0)).path()).path(), setup.temp.path());
    // In the crash row both numbers are 0, so the viewer must not have been started at all, not
    // merely have gone without a result.
    QCOMPARE(viewer.invocations().size(), viewerRuns);
    QCOMPARE(results.size(), viewerRuns);
    if (viewerRuns) {
        // Position 2 follows the script path and the aspect ratio, the same order as in viewerEnd.
        QCOMPARE(viewer.invocations().first().arguments.value(2), QStringLiteral("--cutSupport"));
        QCOMPARE(results.first().at(0).toStringList(), QStringList{QStringLiteral("3-7")});
        // No list was written: one empty entry, as the list file reads.
        QCOMPARE(results.first().at(1).toStringList(), QStringList{QString()});
    }
    QCOMPARE(count(messages, QStringLiteral("disableGui")), count(messages, QStringLiteral("enableGui")));
}

QTEST_MAIN(tst_PreviewScript)
#include "tst_previewscript.moc"
