/*
 * Checks how the current container and video stream travel from the window to the models that
 * depend on them. Most tests build a small container tree by hand, make it current with
 * setCurrentContainer(), choose a stream with setCurrentVideoInput() and read the results from the
 * x264, filtering, calculator and global models. The key frame tests go on with
 * startKeyFrameCollection(), which works in the background and writes to the stream and the cut
 * choices when it ends. The container has to be set before the index, because the index counts the
 * streams of the current container. The last test replaces the hand-made tree with a real analysis
 * of a clip.
 */
#include "calls/calculator/CalculatorModel.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "core/CommandText.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x264/x264ModelGuiMediator.h"
#include "filtering/FilteringModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/InputTabTools.h"
#include "input/interlacing/KeyFrameExtractor.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Values = QList<QPair<QString, QString>>;

// A video stream of input with the given information, filed in container.
StreamNode *addVideo(ContainerNode &container, const QString &input, const Values &values)
{
    // The stream belongs to the container and is deleted with it, so the returned pointer is valid
    // only as long as the container exists.
    auto *stream = new StreamNode(&container, input);
    auto *root = new DataNode(QStringLiteral("Video"));
    // The pairs become child nodes of the root through the parent argument, in the order given, so
    // the new pointers need not be kept.
    for (const auto &value : values)
        new DataNode(value.first, value.second, root);
    // The information is attached before the stream is filed, so the container receives a stream
    // that is already complete.
    stream->setData(QStringLiteral("Video"), root);
    container.addStream(stream);
    return stream;
}

// 3 s at 25 fps with a key frame every second: frames 0, 25 and 50.
QString keyFrameClip()
{
    // The options -g 25 and -keyint_min 25 set the largest and smallest key frame distance to the
    // same value, and -sc_threshold 0 stops extra key frames at scene changes. Of the 3 x 25 = 75
    // frames, exactly 0, 25 and 50 are then key frames, which the expected positions rely on.
    return TestMedia::makeClip(QStringLiteral("keyframes.mkv"),
                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc=size=160x120:rate=25:duration=3"), QStringLiteral("-c:v"),
                                QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"),
                                QStringLiteral("-keyint_min"), QStringLiteral("25"), QStringLiteral("-sc_threshold"),
                                QStringLiteral("0")});
}

// The time helper writes zero without milliseconds.
const QStringList keyFrameTimes{QStringLiteral("00:00:00"), QStringLiteral("00:00:01.000"),
                                QStringLiteral("00:00:02.000")};

} // namespace

// In the tests that file streams by hand, the container is declared after the window and so is
// destroyed before it. They therefore call setCurrentContainer(nullptr) before returning, so that
// the window is not left with a container that is gone. New tests need the same step.
class TestCurrentInput : public QObject
{
    Q_OBJECT

private:
    // Besides the cross-area connections, these tests need connectSelection() for the choice of
    // container and streams. The caller owns the window.
    std::unique_ptr<VidraxMainWindow> makeWindow()
    {
        auto window = makeTestMainWindow(m_startTime, m_dir.path());
        window->connectCrossAreaChanges();
        window->connectSelection();
        return window;
    }
    // Reads the settings text that the window derives from the current video stream. It lies in
    // the x264 settings model under the same key that the source stream uses for its own settings.
    QString encodingSettings(VidraxMainWindow *window) const
    {
        return window->x264SettingsModel()->getString(QStringLiteral("Encoding settings"));
    }

private slots:
    void initTestCase()
    {
        loadResources();
        QVERIFY(m_dir.isValid());
    }

    void x264SettingsOfAnAvcSource_data();
    void x264SettingsOfAnAvcSource();
    void craftedSourceSettingsStayOutOfTheCall();
    void streamReachesTheAreas();
    void badIndexesMeanNoVideo_data();
    void badIndexesMeanNoVideo();
    void audioAndSubtitleChoices();
    void keyFramesBecomeCutChoices();
    void keyFramesWithoutFrameRate();
    void lateKeyFramesAreDropped();
    void analysisCollectsKeyFramesAndFollowsTheCut();

private:
    QTime m_startTime = QTime::currentTime();
    QTemporaryDir m_dir;
};

// The expected text is built in a fixed order: profile and level, then the source's own settings,
// then precision and colorspace. An empty depth gives 8 and an empty colour gives 4:2:0.
void TestCurrentInput::x264SettingsOfAnAvcSource_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("colourSpace");
    QTest::addColumn<QString>("expected"); // null: left as it was
    QTest::newRow("high at 4.1") << "AVC" << "High@L4.1" << "8" << "" << "YUV"
                                 << "profile=High / level=4.1 / cabac=1 / ref=3 / precision=8 / colorspace=4:2:0";
    // Shows three things at once: the format is matched without regard to case, blanks around both
    // halves of the profile are trimmed while the one inside Main 10 stays, and a given colour is
    // used as it is.
    QTest::newRow("blanks in the profile") << "avc" << " Main 10 @ L5 " << "" << "4:2:2" << ""
                                           << "profile=Main 10 / level=5 / cabac=1 / ref=3 / precision=8 / colorspace=4:2:2";
    // Profile and level are written only if the text has exactly one at sign; with none or two,
    // both are left out.
    QTest::newRow("no at sign") << "AVC" << "High" << "8" << "" << ""
                                << "cabac=1 / ref=3 / precision=8 / colorspace=4:2:0";
    QTest::newRow("two at signs") << "AVC" << "High@L4@x" << "8" << "" << ""
                                  << "cabac=1 / ref=3 / precision=8 / colorspace=4:2:0";
    // Only the unit is removed and the blank before it stays, so 10 bits becomes 10 with a
    // trailing blank. That is why two blanks stand before the next slash; they are not a typing
    // error.
    QTest::newRow("depth with its unit") << "AVC" << "" << "10 bits" << "" << ""
                                         << "cabac=1 / ref=3 / precision=10  / colorspace=4:2:0";
    QTest::newRow("rgb whatever the colour") << "AVC" << "" << "8" << "4:4:4" << "RGB"
                                             << "cabac=1 / ref=3 / precision=8 / colorspace=rgb";
    // The default QString is null, not just empty, and the test uses that to tell an untouched
    // setting from an expected text.
    QTest::newRow("not avc") << "HEVC" << "Main@L4" << "8" << "" << "" << QString();
}

// Builds one stream from the row's values, makes it current and compares the settings text. The
// frame rate and the source settings are the same in all rows.
void TestCurrentInput::x264SettingsOfAnAvcSource()
{
    QFETCH(QString, format);
    QFETCH(QString, profile);
    QFETCH(QString, depth);
    QFETCH(QString, colour);
    QFETCH(QString, colourSpace);
    QFETCH(QString, expected);
    auto window = makeWindow();
    // This marker shows the difference between the cases: an AVC source has to replace it, any
    // other format has to leave it in place.
    window->x264SettingsModel()->setValue(QStringLiteral("Encoding settings"), QStringLiteral("before"));
    ContainerNode container;
    Values values{{QStringLiteral("Format"), format},
                  {QStringLiteral("Encoding settings"), QStringLiteral("cabac=1 / ref=3")},
                  {QStringLiteral("Frame rate"), QStringLiteral("25.000")}};
    // An empty column means that the stream has no such entry at all, not an entry with an empty
    // value.
    for (const auto &optional : {qMakePair(QStringLiteral("Profile"), profile), qMakePair(QStringLiteral("Bit depth"), depth),
                                 qMakePair(QStringLiteral("Color"), colour),
                                 qMakePair(QStringLiteral("Color space"), colourSpace)}) {
        if (!optional.second.isEmpty())
            values << optional;
    }
    addVideo(container, QStringLiteral("/media/source.mkv"), values);
    window->setCurrentContainer(&container);
    window->setCurrentVideoInput(0);
    QCOMPARE(encodingSettings(window.get()), expected.isNull() ? QStringLiteral("before") : expected);
    window->setCurrentContainer(nullptr);
}

// The stream values carry an additional option inside the profile, the encoding settings and the
// bit depth. The settings text passes them on as they are, so the importer between that text and
// the command line has to leave them out.
void TestCurrentInput::craftedSourceSettingsStayOutOfTheCall()
{
    auto window = makeWindow();
    ContainerNode container;
    const QString injected = QStringLiteral("--dump-yuv");
    addVideo(container, QStringLiteral("/media/source.mkv"),
             {{QStringLiteral("Format"), QStringLiteral("AVC")},
              {QStringLiteral("Profile"), QStringLiteral("High --dump-yuv /tmp/owned@L4.1")},
              {QStringLiteral("Encoding settings"),
               QStringLiteral("cabac=1 / zones=0,10,q=1 --dump-yuv /tmp/owned / ref=3 / output=/tmp/owned")},
              {QStringLiteral("Bit depth"), QStringLiteral("8 --dump-yuv /tmp/owned")}});
    window->setCurrentContainer(&container);
    window->setCurrentVideoInput(0);
    const QString settings = encodingSettings(window.get());
    // Makes sure the option has reached the settings text. Without this the checks on the calls
    // would also pass if it had been lost earlier.
    QVERIFY(settings.contains(injected));
    // The x264 tab's adjust-to-input button: the importer takes known
    // options with checked values only.
    x264ModelGuiMediator mediator(nullptr, window->x264SettingsModel());
    mediator.importSettingsString(settings);
    QTemporaryDir temp;
    const QStringList calls = generateX264CommandLine(window->x264SettingsModel(), nullptr,
                                                      temp.filePath(QStringLiteral("out.264")), temp.path(), false, false);
    // With an empty list the loop below would check nothing and the test would still pass.
    QVERIFY(!calls.isEmpty());
    for (const QString &call : calls) {
        QString error;
        // The call is split into arguments first, because contains() on a string list compares
        // whole entries. The option counts only if it stands as an argument of its own, and a call
        // that cannot be split fails the test.
        const QStringList arguments = CommandText::splitArguments(call, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(!arguments.contains(injected), qPrintable(call));
        QVERIFY2(!arguments.contains(QStringLiteral("/tmp/owned")), qPrintable(call));
    }
    window->setCurrentContainer(nullptr);
}

// Follows one stream into the global, filtering and calculator models, then takes the container
// away and checks what is reset. The format is not AVC, so no x264 settings come from this source.
void TestCurrentInput::streamReachesTheAreas()
{
    auto window = makeWindow();
    ContainerNode container;
    container.setContainerTags(QStringLiteral("TITLE=x"));
    StreamNode *stream = addVideo(container, QStringLiteral("/media/source.mkv"),
                                  {{QStringLiteral("Format"), QStringLiteral("MPEG-4 Visual")},
                                   {QStringLiteral("Frame rate"), QStringLiteral("23.976")},
                                   {QStringLiteral("Frame count"), QStringLiteral("240")}});
    window->setCurrentContainer(&container);
    QCOMPARE(window->selectedContainer(), &container);
    MessageRecorder messages;
    window->setCurrentVideoInput(0);
    QCOMPARE(window->selectedVideoStream(), stream);
    QVERIFY(messages.contains(GUI, QStringLiteral("Set current video stream, empty: false")));
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("currentVideo")), 0);
    QCOMPARE(window->globalModel()->getString(QStringLiteral("videoInput")), QStringLiteral("/media/source.mkv"));
    QCOMPARE(window->filteringModel()->getString(QStringLiteral("containerFpsLabel")), QStringLiteral("23.976fps"));
    QCOMPARE(window->filteringModel()->getString(QStringLiteral("inputFile")), QStringLiteral("/media/source.mkv"));
    CalculatorModel *calculator = window->calculatorModel();
    QVERIFY(calculator);
    QCOMPARE(calculator->getString(QStringLiteral("inputVideoFramecount")), QStringLiteral("240"));
    // Compared as a number, so the calculator may write the rate in another text form, such as
    // 23.9760.
    QCOMPARE(calculator->getString(QStringLiteral("inputVideoFramerate")).toDouble(), 23.976);

    // The container goes: the areas hear of no video, the stream stays current.
    window->setCurrentContainer(nullptr);
    QVERIFY(messages.contains(GUI, QStringLiteral(" VidraxMainWindow::sendVideoNull()")));
    // The question mark is the label for no video, and the input file is emptied with it. The
    // selected stream checked at the end is not reset by this step.
    QCOMPARE(window->filteringModel()->getString(QStringLiteral("containerFpsLabel")), QStringLiteral("?"));
    QVERIFY(window->filteringModel()->getString(QStringLiteral("inputFile")).isEmpty());
    QVERIFY(encodingSettings(window.get()).isEmpty());
    QCOMPARE(window->selectedVideoStream(), stream);
}

// The start value of currentVideo is 5. A negative index leaves it at 5, while index 1 is stored
// although the container has one stream, at index 0. Without a container the index 2 is stored as
// well, and a popup message is sent.
void TestCurrentInput::badIndexesMeanNoVideo_data()
{
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("currentVideo");
    QTest::addColumn<bool>("popup");
    QTest::newRow("negative") << true << -1 << 5 << false;
    QTest::newRow("beyond the streams") << true << 1 << 1 << false;
    QTest::newRow("no container") << false << 2 << 2 << true;
}

void TestCurrentInput::badIndexesMeanNoVideo()
{
    QFETCH(bool, withContainer);
    QFETCH(int, index);
    QFETCH(int, currentVideo);
    QFETCH(bool, popup);
    auto window = makeWindow();
    // No row uses 5 as its index, so a value of 5 afterwards means that the index was not stored.
    window->globalModel()->setValue(QStringLiteral("currentVideo"), 5);
    ContainerNode container;
    addVideo(container, QStringLiteral("/media/a.mkv"), {{QStringLiteral("Frame rate"), QStringLiteral("25")}});
    window->setCurrentContainer(withContainer ? &container : nullptr);
    MessageRecorder messages;
    window->setCurrentVideoInput(index);
    QVERIFY(messages.contains(GUI, QStringLiteral(" VidraxMainWindow::sendVideoNull()")));
    // No stream has been chosen in this window before, so a bad index must leave the selection at
    // null.
    QCOMPARE(window->selectedVideoStream(), nullptr);
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("currentVideo")), currentVideo);
    // The comparison also fails if the popup message appears in a row that does not expect it.
    QCOMPARE(messages.contains(POPUP, QStringLiteral("Index %1, but container == NULL").arg(index)), popup);
    QCOMPARE(window->filteringModel()->getString(QStringLiteral("containerFpsLabel")), QStringLiteral("?"));
    window->setCurrentContainer(nullptr);
}

// The main tab's two signals go straight to the global model. No container is set, so the indexes
// are stored without being checked against any streams.
void TestCurrentInput::audioAndSubtitleChoices()
{
    auto window = makeWindow();
    emit window->mainTab()->currentAudio(3);
    emit window->mainTab()->currentSubtitle(2);
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("currentAudio")), 3);
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("currentSubtitle")), 2);
}

// Follows a listing from the clip to the cut choices: the frame numbers are stored in the stream,
// joined by ###, and the main tab gets them as times. At 25 fps the frames 0, 25 and 50 become 0,
// 1 and 2 seconds.
void TestCurrentInput::keyFramesBecomeCutChoices()
{
    const QString clip = keyFrameClip();
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow();
    ContainerNode container;
    StreamNode *stream = addVideo(container, clip, {{QStringLiteral("Frame rate"), QStringLiteral("25.000")},
                                                    {QStringLiteral("Frame count"), QStringLiteral("75")}});
    window->setCurrentContainer(&container);
    window->setCurrentVideoInput(0);
    // Attached before the start, so the end of the listing cannot be missed. wait() then runs the
    // event loop until the signal comes or the time is up.
    QSignalSpy done(window->keyFrameExtractor(), &KeyFrameExtractor::finished);
    MessageRecorder messages;
    window->startKeyFrameCollection(stream);
    QVERIFY(done.wait(TestTimeouts::ms(30000)));
    QCOMPARE(stream->getValue(QStringLiteral("keyFramePositions")), QStringLiteral("0 ### 25 ### 50"));
    QCOMPARE(window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")), keyFrameTimes);
    // The first time is also selected, so the list does not start without a choice.
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("cutkeyStart")), keyFrameTimes.first());
    QVERIFY(messages.contains(TOOLS, QStringLiteral("Key frames found:")));

    // A new container clears the choices.
    window->setCurrentContainer(nullptr);
    // Looks for the last time and not for an empty list, so the test does not depend on what a
    // cleared list contains.
    QVERIFY(!window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")).contains(keyFrameTimes.last()));
}

// A rate of 0 cannot turn a frame number into a time. The listing itself does not need the rate,
// so it still has to end normally and fill the stream.
void TestCurrentInput::keyFramesWithoutFrameRate()
{
    const QString clip = keyFrameClip();
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow();
    ContainerNode container;
    StreamNode *stream = addVideo(container, clip, {{QStringLiteral("Frame rate"), QStringLiteral("0")}});
    window->setCurrentContainer(&container);
    // Taken after the container is set, because that step clears the choices. The later comparison
    // with this copy shows that the listing added nothing.
    const QStringList cleared = window->mainTabModel()->getElements(QStringLiteral("cutkeyStart"));
    window->setCurrentVideoInput(0);
    QSignalSpy done(window->keyFrameExtractor(), &KeyFrameExtractor::finished);
    window->startKeyFrameCollection(stream);
    QVERIFY(done.wait(TestTimeouts::ms(30000)));
    // The frame numbers are kept; without a rate they offer no times.
    QCOMPARE(stream->getValue(QStringLiteral("keyFramePositions")), QStringLiteral("0 ### 25 ### 50"));
    QCOMPARE(window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")), cleared);
    window->setCurrentContainer(nullptr);
}

// Covers three ways in which a listing can be overtaken while it runs: another stream is chosen,
// its stream is deleted, or a second listing is started. The result may be used only if it belongs
// to the latest listing and its stream is still the current one.
void TestCurrentInput::lateKeyFramesAreDropped()
{
    const QString clip = keyFrameClip();
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow();
    // Held by a pointer so that the container and its streams can be deleted in the middle of the
    // test.
    auto container = std::make_unique<ContainerNode>();
    StreamNode *first = addVideo(*container, clip, {{QStringLiteral("Frame rate"), QStringLiteral("25")}});
    StreamNode *second = addVideo(*container, clip, {{QStringLiteral("Frame rate"), QStringLiteral("25")}});
    window->setCurrentContainer(container.get());
    const QStringList cleared = window->mainTabModel()->getElements(QStringLiteral("cutkeyStart"));
    // Newest first: index 1 is the first stream.
    window->setCurrentVideoInput(1);
    QCOMPARE(window->selectedVideoStream(), first);
    QSignalSpy done(window->keyFrameExtractor(), &KeyFrameExtractor::finished);
    window->startKeyFrameCollection(first);
    // Another stream is chosen before the listing ends.
    window->setCurrentVideoInput(0);
    QCOMPARE(window->selectedVideoStream(), second);
    // A dropped listing still reports its end. Waiting for it matters, because the empty positions
    // below would prove nothing while the listing was still running.
    QVERIFY(done.wait(TestTimeouts::ms(30000)));
    // The result must reach neither the stream it was made for nor the one that is current now.
    QVERIFY(first->getValue(QStringLiteral("keyFramePositions")).isEmpty());
    QVERIFY(second->getValue(QStringLiteral("keyFramePositions")).isEmpty());
    QCOMPARE(window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")), cleared);

    // A listing whose stream is deleted meanwhile touches nothing.
    done.clear();
    window->startKeyFrameCollection(second);
    // The container is detached from the window before it is deleted, while the listing for its
    // second stream is still under way.
    window->setCurrentContainer(nullptr);
    container.reset();
    QVERIFY(done.wait(TestTimeouts::ms(30000)));
    // Detaching a container alone keeps the stream selected, as streamReachesTheAreas() shows. The
    // null here comes from the deletion, so the window does not hold on to a stream that is gone.
    QCOMPARE(window->selectedVideoStream(), nullptr);
    QCOMPARE(window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")), cleared);

    // A listing that replaces a running one is the one that counts.
    auto again = std::make_unique<ContainerNode>();
    StreamNode *third = addVideo(*again, clip, {{QStringLiteral("Frame rate"), QStringLiteral("25")}});
    window->setCurrentContainer(again.get());
    window->setCurrentVideoInput(0);
    done.clear();
    window->startKeyFrameCollection(third);
    window->startKeyFrameCollection(third);
    // Both starts report an end, including the one that was replaced. A single wait() could return
    // after the first signal, before the second listing has delivered its result, so the test
    // waits for a count of two.
    QTRY_VERIFY_WITH_TIMEOUT(done.size() == 2, TestTimeouts::ms(30000));
    QCOMPARE(third->getValue(QStringLiteral("keyFramePositions")), QStringLiteral("0 ### 25 ### 50"));
    QCOMPARE(window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")), keyFrameTimes);
    window->setCurrentContainer(nullptr);
}

// Runs the whole chain from setInput() to the cut choices with real tools. Here the analysis
// builds the container and selects the stream, and no call to startKeyFrameCollection() is made by
// the test.
void TestCurrentInput::analysisCollectsKeyFramesAndFollowsTheCut()
{
    const QString clip = keyFrameClip();
    QVERIFY(!clip.isEmpty());
    auto window = makeWindow();
    useRealTools(*window->mainTabModel(), *window->mainTab(), m_dir.path());
    // Has to be set before the input, since it makes the analysis collect the key frames as well.
    window->globalModel()->setValue(QStringLiteral("collectKeyFrames"), true);
    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    MessageRecorder messages;
    window->mainTab()->setInput(clip);
    // The positions are checked right after this signal without another wait, so finishedAnalyzing
    // must not come before the key frame listing is done.
    QVERIFY(analysed.wait(TestTimeouts::ms(90000)));
    QVERIFY(messages.contains(LOG, QStringLiteral("Grabbing key frame positions from current video stream")));
    StreamNode *stream = window->selectedVideoStream();
    QVERIFY(stream);
    QCOMPARE(stream->getValue(QStringLiteral("keyFramePositions")), QStringLiteral("0 ### 25 ### 50"));
    QCOMPARE(window->mainTabModel()->getElements(QStringLiteral("cutkeyStart")), keyFrameTimes);

    // The cut range reaches the stream's selection information.
    window->mainTabModel()->setValue(QStringLiteral("cutStartTime"), QStringLiteral("0.5"));
    window->mainTabModel()->setValue(QStringLiteral("cutEndTime"), QStringLiteral("2"));
    // The length is the end minus the start: 2 - 0.5 = 1.5 seconds. Both values are written to the
    // selected stream as soon as the cut times change in the main tab model.
    QCOMPARE(stream->getValue(QStringLiteral("Selection length")), QStringLiteral("1.5"));
    QCOMPARE(stream->getValue(QStringLiteral("Start pos")), QStringLiteral("0.5"));
}

QTEST_MAIN(TestCurrentInput)
#include "tst_currentinput.moc"
