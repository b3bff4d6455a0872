/*
 * Drives an AudioModelMediator through main-tab changes, handed containers, tool analyses and
 * handling modes, and checks the outcome in the model, the queue, the signals and the recorded
 * messages. Many cases use hand-built containers and need no tool. The others let
 * answerAnalysisRequests() start the real tools when resetAudioTools is emitted, then run the
 * event loop until analyzingSeparateAudio has reported true and later false. Order matters in the
 * set-up: signal spies exist before the call they watch, and settings that shape the result are
 * mostly in place before setAVContainer().
 */
#include "audio/AudioMediatorFixture.h"

#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "support/GenericModel.h"
#include "input/maintab/MainTabModel.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file need not exist, because its containers are built by hand. The blank in the folder name
// also goes through the dialog test, which expects "/media/in put" back.
const QString kMovie = QStringLiteral("/media/in put/movie.mkv");

// Gives an empty string when the tool is not on the PATH. analysisNeedsTools() shows what an empty
// path can lead to: an error message and no analysis, so a test that waits for a result would then
// fail.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Three short audio tracks in one Matroska audio file.
QString threeTrackAudio()
{
    // The three -map options are needed, since ffmpeg would otherwise pick a single audio stream
    // from the inputs. The sine source is mono, which is why separateAudioFile() expects the
    // channel label "1". Track order follows the maps: eng, ger, fre.
    return TestMedia::makeClip(
        QStringLiteral("three-tracks.mka"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=0.5"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=660:duration=0.5"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=880:duration=0.5"),
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-map"),
         QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-metadata:s:a:0"),
         QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=ger"),
         QStringLiteral("-metadata:s:a:2"), QStringLiteral("language=fre")});
}

// A mediator that analyses through the real tools whenever it asks for an
// analysis, as the main window answers resetAudioTools.
void answerAnalysisRequests(AudioModelMediator &mediator)
{
    // The mediator is also the context object, so the connection ends with it and the captured
    // reference cannot outlive it. Both sides live in one thread, so analyseInput() runs inside
    // the emission, before the call that asked for the analysis returns.
    QObject::connect(&mediator, &AudioModelMediator::resetAudioTools, &mediator, [&mediator](const QString &path) {
        mediator.analyseInput(path, tool("mplayer"), tool("mediainfo"), tool("ffmpeg"), tool("mkvmerge"));
    });
}

// Waits until a separate analysis has reported (or failed).
bool waitForAnalysis(AudioModelMediator &mediator, QSignalSpy &analysing)
{
    // One wait() returns after one emission, and a full run has two: true at the start, false at
    // the end. If the true was already recorded during the triggering call, a single wait collects
    // the false; if both are there, the loop does not wait at all. The spy must therefore be
    // created before the analysis is asked for.
    for (int i = 0; i < 2 && !(analysing.size() >= 2 && !analysing.last().at(0).toBool()); ++i)
        analysing.wait(TestTimeouts::ms(60000));
    Q_UNUSED(mediator);
    // Checked again because the loop also ends when its two waits time out; the caller then gets
    // false.
    return analysing.size() >= 2 && !analysing.last().at(0).toBool();
}

} // namespace

// The tests build their own AudioArea, so no queue or setting passes from one to the next. What
// they share is the preparation in initTestCase() and the global presenter, which the last test
// sets and resets.
class TestAudioMediator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageTrigger_data();
    void pageTrigger();
    void mainTabHandlingChange_data();
    void mainTabHandlingChange();
    void mainTabInputChange_data();
    void mainTabInputChange();
    void mainTabSourceAndStream();
    void containerFacts();
    void dvdContainerHandedAgain();
    void sourceDelay_data();
    void sourceDelay();
    void channelTarget_data();
    void channelTarget();
    void delayFromFileName_data();
    void delayFromFileName();
    void analysisNeedsTools();
    void separateAudioFile();
    void failedSeparateAnalysisReleasesInputTab_data();
    void failedSeparateAnalysisReleasesInputTab();
    void currentAudioChangedOnlyForVideoInput();
    void previewReleasesReanalysedStream();
    void handlingModes_data();
    void handlingModes();
    void autoRoutinesFinishOnce_data();
    void autoRoutinesFinishOnce();
    void nestedRunAddsNothing();
    void companionFileAutoLoaded();
    void cancelledFileDialogChangesNothing();
};

void TestAudioMediator::initTestCase()
{
    loadResources();
    // QSignalSpy can record the stream pointer of currentAudioChanged only if its type is
    // registered; the preview tests read it back with value<StreamNode *>().
    qRegisterMetaType<StreamNode *>();
}

// A page of -1 means that the trigger must leave the current page alone. The error column is
// separate, because another tab's trigger is ignored silently while an unknown page of this tab is
// reported.
void TestAudioMediator::pageTrigger_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("error");
    QTest::newRow("Misc") << "VdxAudioTab" << "Misc" << 1 << false;
    QTest::newRow("Main after Misc") << "VdxAudioTab" << "Main" << 0 << false;
    QTest::newRow("another tab") << "VdxX264Tab" << "Misc" << -1 << false;
    QTest::newRow("unknown page") << "VdxAudioTab" << "Extras" << -1 << true;
}

void TestAudioMediator::pageTrigger()
{
    QFETCH(QString, tab);
    QFETCH(QString, action);
    QFETCH(int, page);
    QFETCH(bool, error);
    AudioArea area;
    // All rows start on page 1: "Main" must move it to 0, and the rows with -1 must still find 1
    // afterwards.
    area.mediator.setValue(QStringLiteral("stackedAudio"), 1);
    // Makes sure that the start value was really taken; otherwise a page that had been 0 all along
    // would pass for a move to 0.
    if (page == 0)
        QCOMPARE(area.model.getInt(QStringLiteral("stackedAudio")), 1);
    MessageRecorder messages;
    // The action comes first and the tab second, the reverse of the column order in the data.
    area.mediator.handleTrigger(action, tab);
    QCOMPARE(area.model.getInt(QStringLiteral("stackedAudio")), page < 0 ? 1 : page);
    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), error ? 1 : 0);
    // Guarded, because first() on the empty list of the other rows would not be allowed.
    if (error)
        QCOMPARE(errors.first(), QStringLiteral("VdxAudioTab, unknown trigger name Extras, please report!"));
}

// Of these modes only "custom" keeps a queue that was filled before the switch.
void TestAudioMediator::mainTabHandlingChange_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<bool>("kept");
    QTest::newRow("custom") << "custom" << true;
    QTest::newRow("auto add (first)") << "auto add (first)" << false;
    QTest::newRow("ignore") << "ignore" << false;
}

void TestAudioMediator::mainTabHandlingChange()
{
    QFETCH(QString, handling);
    QFETCH(bool, kept);
    AudioArea area;
    MainTabModel mainTab;
    // The mediator is reached through the signal alone; the checks follow without an event loop,
    // so the change has to arrive within setValue().
    QObject::connect(&mainTab, &VidraxModel::changed, &area.mediator, &AudioModelMediator::handleModelChanges);
    mainTab.setValue(QStringLiteral("audioHandling"), QStringLiteral("custom"));
    area.mediator.setValue(QStringLiteral("audioQueue"), QStringLiteral("queued"));
    // The main tab is already on "custom" here, so setting it again would be no change. That row
    // takes a detour: custom, then ignore, which empties the queue, then a refilled queue, then
    // custom, which must keep it. The other rows switch directly.
    mainTab.setValue(QStringLiteral("audioHandling"), handling == QLatin1String("custom") ? QStringLiteral("ignore") : handling);
    if (handling == QLatin1String("custom")) {
        area.mediator.setValue(QStringLiteral("audioQueue"), QStringLiteral("queued"));
        mainTab.setValue(QStringLiteral("audioHandling"), handling);
    }
    // The model keeps its own copy of the main tab's mode under the name main_audioHandling.
    QCOMPARE(area.model.getString(QStringLiteral("main_audioHandling")), handling);
    QCOMPARE(area.queue(), kept ? QStringLiteral("queued") : QString());
}

// The text " :*: " joins several inputs in one string. Two inputs enable multiInput and one leaves
// it disabled; the filled queue survives only in the row with a single file and clearing switched
// off.
void TestAudioMediator::mainTabInputChange_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("clearOnChange");
    QTest::addColumn<bool>("multiEnabled");
    QTest::addColumn<bool>("kept");
    const QString two = QStringLiteral("/a/one.mkv :*: /a/two.mkv");
    QTest::newRow("one file, cleared") << "/a/one.mkv" << true << false << false;
    QTest::newRow("one file, kept") << "/a/one.mkv" << false << false << true;
    QTest::newRow("two files") << two << true << true << false;
}

void TestAudioMediator::mainTabInputChange()
{
    QFETCH(QString, input);
    QFETCH(bool, clearOnChange);
    QFETCH(bool, multiEnabled);
    QFETCH(bool, kept);
    AudioArea area;
    MainTabModel mainTab;
    QObject::connect(&mainTab, &VidraxModel::changed, &area.mediator, &AudioModelMediator::handleModelChanges);
    // The switch and the queue have to be set before the input changes, since the change itself
    // decides whether the queue is emptied.
    area.mediator.setValue(QStringLiteral("clearOnAVInputChange"), clearOnChange);
    area.mediator.setValue(QStringLiteral("audioQueue"), QStringLiteral("queued"));
    mainTab.setValue(QStringLiteral("input"), input);
    QCOMPARE(area.model.getString(QStringLiteral("multiInput")), input);
    QCOMPARE(area.model.isEnabled(QStringLiteral("multiInput")), multiEnabled);
    QCOMPARE(area.queue(), kept ? QStringLiteral("queued") : QString());
}

// One notice with several main-tab names applies each of them.
void TestAudioMediator::mainTabSourceAndStream()
{
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts(), aacFacts()});
    area.mediator.setAVContainer(container.get());
    // GenericModel lets the test choose the three fields. It bears the name MainTabModel and is
    // passed to the mediator directly, without a signal connection.
    GenericModel mainTab(QStringLiteral("MainTabModel"));
    mainTab.addStringField(QStringLiteral("currentAudioTitle"), QStringLiteral("2 - ger"), true);
    mainTab.addRangeField(QStringLiteral("currentSourceTitle"), 3, 0, 10, 1, true);
    mainTab.addStringField(QStringLiteral("audioHandling"), QStringLiteral("custom"), true);
    // The names form a set, which has no fixed order, so the outcome must not depend on which of
    // them is applied first.
    area.mediator.handleModelChanges(&mainTab, {QStringLiteral("currentAudioTitle"), QStringLiteral("currentSourceTitle"),
                                                QStringLiteral("audioHandling")});
    QCOMPARE(area.model.getString(QStringLiteral("currentAudio")), QStringLiteral("2 - ger"));
    // The choice "2 - ger" counts positions, while the label shows the stream's own AudioID, which
    // is 3 in aacFacts().
    QCOMPARE(area.model.getString(QStringLiteral("audioIDLabel")), QStringLiteral("3"));
    QCOMPARE(area.model.getInt(QStringLiteral("currentSource")), 3);
    QCOMPARE(area.model.getString(QStringLiteral("main_audioHandling")), QStringLiteral("custom"));
}

// Follows the facts from the container into the choices and labels, first for the stream chosen at
// the start, then for the second one, and finally for a new container.
void TestAudioMediator::containerFacts()
{
    AudioArea area;
    // The second stream's language becomes "und", to check how an undetermined language is shown
    // in the two places.
    auto container = makeContainer(kMovie, {ac3Facts(), withFact(aacFacts(), QStringLiteral("Language"), QStringLiteral("und"))});
    area.mediator.setAVContainer(container.get());
    QCOMPARE(area.mediator.audioContainer(), container.get());
    QCOMPARE(area.model.getString(QStringLiteral("audioInput")), kMovie);
    // A choice is made of the position, counted from 1, and the language. The ID does not enter
    // it: "1 - eng" is the stream with ID 2.
    QCOMPARE(area.model.getElements(QStringLiteral("currentAudio")),
             (QStringList{QStringLiteral("1 - eng"), QStringLiteral("2 - und")}));
    QVERIFY(area.model.isEnabled(QStringLiteral("currentAudio")));
    QCOMPARE(area.model.getString(QStringLiteral("currentAudio")), QStringLiteral("1 - eng"));
    QCOMPARE(area.model.getString(QStringLiteral("audioIDLabel")), QStringLiteral("2"));
    QCOMPARE(area.model.getString(QStringLiteral("audioFormatLabel")), QStringLiteral("AC-3"));
    QCOMPARE(area.model.getString(QStringLiteral("audioChannelLabel")), QStringLiteral("6"));
    QCOMPARE(area.model.getString(QStringLiteral("samplerateLabel")), QStringLiteral("48000"));
    QCOMPARE(area.model.getString(QStringLiteral("videoDelayLabel")), QStringLiteral("-40"));
    QCOMPARE(area.model.getString(QStringLiteral("audioDialNormLabel")), QStringLiteral("-27"));
    QCOMPARE(area.model.getString(QStringLiteral("audioLangLabel")), QStringLiteral("eng"));
    area.mediator.setValue(QStringLiteral("currentAudio"), QStringLiteral("2 - und"));
    // The call brings the labels in line with the stream just chosen; the checks below read the
    // second stream's facts.
    area.mediator.adjustToCurrentAudio();
    // "und" stays in the text of the choice but becomes "?" in the label.
    QCOMPARE(area.model.getString(QStringLiteral("audioLangLabel")), QStringLiteral("?"));
    QCOMPARE(area.model.getString(QStringLiteral("audioBitrateLabel")), QStringLiteral("128000"));
    // aacFacts() has no delay, and the first stream's -40 must not be left standing.
    QCOMPARE(area.model.getString(QStringLiteral("videoDelayLabel")), QStringLiteral("?"));
    // A new main container empties the queue of a single input.
    area.mediator.setValue(QStringLiteral("audioQueue"), QStringLiteral("queued"));
    auto next = makeContainer(QStringLiteral("/media/next.mkv"), {aacFacts()});
    area.mediator.setAVContainer(next.get());
    QVERIFY(area.queue().isEmpty());
    QCOMPARE(area.model.getString(QStringLiteral("audioInput")), QStringLiteral("/media/next.mkv"));
}

void TestAudioMediator::dvdContainerHandedAgain()
{
    AudioArea area;
    auto container = makeContainer(QStringLiteral("/dvd/VIDEO_TS/Title_1"), {ac3Facts()});
    // makeContainer() sets the type "File", so it has to be changed before the container is handed
    // over.
    container->setType(QStringLiteral("DVD"));
    area.mediator.setAVContainer(container.get());
    QCOMPARE(area.model.getString(QStringLiteral("audioIDLabel")), QStringLiteral("2"));
    // Handing over the same DVD container again keeps it as the current one but resets the labels:
    // the ID goes from "2" to "?", although the facts in the tree are unchanged.
    area.mediator.setAVContainer(container.get());
    QCOMPARE(area.mediator.audioContainer(), container.get());
    QCOMPARE(area.model.getString(QStringLiteral("audioIDLabel")), QStringLiteral("?"));
    QCOMPARE(area.model.getString(QStringLiteral("audioFormatLabel")), QStringLiteral("?"));
}

// The whole text has to be a number that fits an int. "12ms" has trailing letters and 99999999999
// lies above 2147483647, so both give 0 instead of a partial or wrapped value.
void TestAudioMediator::sourceDelay_data()
{
    QTest::addColumn<QString>("videoDelay");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<int>("delay");
    QTest::newRow("-40") << "-40" << false << -40;
    QTest::newRow("-40 ignored") << "-40" << true << 0;
    QTest::newRow("no number") << "12ms" << false << 0;
    QTest::newRow("beyond 32 bits") << "99999999999" << false << 0;
}

void TestAudioMediator::sourceDelay()
{
    QFETCH(QString, videoDelay);
    QFETCH(bool, ignore);
    QFETCH(int, delay);
    AudioArea area;
    // Starts from 77, so that a row expecting 0 shows that the delay was overwritten and not
    // merely left untouched.
    area.mediator.setValue(QStringLiteral("audioDelay"), 77);
    // Set before the container arrives, because that is when the delay is taken from its facts.
    area.mediator.setValue(QStringLiteral("ignoreInputOfSourceDelay"), ignore);
    auto container = makeContainer(kMovie, {withFact(ac3Facts(), QStringLiteral("Video delay"), videoDelay)});
    area.mediator.setAVContainer(container.get());
    QCOMPARE(area.model.getInt(QStringLiteral("audioDelay")), delay);
}

// The channel target follows the logic service's one rule; every downmix to
// stereo gives 2, an empty remix keeps the input's count.
void TestAudioMediator::channelTarget_data()
{
    QTest::addColumn<QString>("channels");
    QTest::addColumn<bool>("dtsCore");
    QTest::addColumn<QString>("downMix");
    QTest::addColumn<QString>("remix");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("label");
    // With the DTS core, 8 channels count as 6, and this holds for the label as well as the
    // target. A downmix then lowers just the target: toStereo gives target 2 beside label 6, and
    // Mono gives target 1.
    QTest::newRow("8, DTS core") << "8" << true << "don't change" << "" << "6" << "6";
    QTest::newRow("8, DTS core, toStereo") << "8" << true << "toStereo" << "" << "2" << "6";
    QTest::newRow("8, DTS core, Mono") << "8" << true << "Mono" << "" << "1" << "6";
    QTest::newRow("8 as is") << "8" << false << "don't change" << "" << "8" << "8";
    QTest::newRow("6, toStereo (dpl2)") << "6" << false << "toStereo (dpl2)" << "" << "2" << "6";
    // Blanks separate the words of a custom remix, and a word stands for one output channel:
    // "1v0.5,3v0.5", "2v0.5,3v0.5" and "6" make 3. The commas inside a word do not count.
    QTest::newRow("6, custom with three words") << "6" << false << "custom" << "1v0.5,3v0.5 2v0.5,3v0.5 6" << "3" << "6";
    QTest::newRow("6, custom without words") << "6" << false << "custom" << "" << "6" << "6";
    // Without a channel count the label shows "?", while the target still gets a usable value, 2.
    QTest::newRow("no channel count") << "" << false << "don't change" << "" << "2" << "?";
}

void TestAudioMediator::channelTarget()
{
    QFETCH(QString, channels);
    QFETCH(bool, dtsCore);
    QFETCH(QString, downMix);
    QFETCH(QString, remix);
    QFETCH(QString, target);
    QFETCH(QString, label);
    AudioArea area;
    // The settings are in place before the container brings the channel count, and the remix text
    // is there before the mode that may need it.
    area.mediator.setValue(QStringLiteral("downsampleDTSHD"), dtsCore);
    area.mediator.setValue(QStringLiteral("soxCustom"), remix);
    area.mediator.setValue(QStringLiteral("upDownMix"), downMix);
    auto container = makeContainer(kMovie, {withFact(ac3Facts(), QStringLiteral("Channels"), channels)});
    area.mediator.setAVContainer(container.get());
    // The model holds the mix choice in the field downMix as well; it must follow upDownMix.
    QCOMPARE(area.model.getString(QStringLiteral("downMix")), downMix);
    QCOMPARE(area.model.getString(QStringLiteral("targetChannelCount")), target);
    QCOMPARE(area.model.getString(QStringLiteral("audioChannelLabel")), label);
}

// The found column tells whether the " -> found" message appears, which is not the same as a
// changed delay: the row with 70000 ms reports a find but keeps 55, and the row with 0 ms sets 0
// without a message.
void TestAudioMediator::delayFromFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("found");
    QTest::newRow("blank before the number") << "/m/Title DELAY -261ms.ac3" << false << -261 << true;
    QTest::newRow("marker ms_") << "/m/Title DELAY 120ms_2.ac3" << false << 120 << true;
    // The number is looked for after the last blank. Without one, the whole path is taken as the
    // number, which fails and gives 0, yet the find is still reported.
    QTest::newRow("no blank: whole path, no number") << "/m/Title_DELAY_-261ms.ac3" << false << 0 << true;
    QTest::newRow("0 ms") << "/m/Title DELAY 0ms.ac3" << false << 0 << false;
    // The name lacks "ms" after the number, so nothing is read and the 55 set before the call
    // stays.
    QTest::newRow("no marker") << "/m/Title DELAY -261.ac3" << false << 55 << false;
    QTest::newRow("ignored") << "/m/Title DELAY -261ms.ac3" << true << 0 << false;
    // 70000 is outside what the delay accepts, so the earlier value is kept instead of being cut
    // to a limit.
    QTest::newRow("out of range") << "/m/Title DELAY 70000ms.ac3" << false << 55 << true;
}

void TestAudioMediator::delayFromFileName()
{
    QFETCH(QString, path);
    QFETCH(bool, ignore);
    QFETCH(int, delay);
    QFETCH(bool, found);
    AudioArea area;
    // The delay fact is emptied, so the -40 of ac3Facts() does not come into play.
    auto container = makeContainer(path, {withFact(ac3Facts(), QStringLiteral("Video delay"), QString())});
    area.mediator.setAVContainer(container.get());
    // Set after the container, because handing one over writes audioDelay itself, as sourceDelay()
    // shows.
    area.mediator.setValue(QStringLiteral("audioDelay"), 55);
    area.mediator.setValue(QStringLiteral("ignoreInputOfSourceDelay"), ignore);
    // Puts 55 back once the switch is on, so the row does not depend on what the switch itself did
    // to the value.
    if (ignore)
        area.mediator.setValue(QStringLiteral("audioDelay"), 55);
    MessageRecorder messages;
    area.mediator.grabDelayFromFileName();
    QCOMPARE(area.model.getInt(QStringLiteral("audioDelay")), delay);
    QCOMPARE(messages.containing(AUDIO, QStringLiteral(" -> found")).size(), found ? 1 : 0);
}

void TestAudioMediator::analysisNeedsTools()
{
    AudioArea area;
    QSignalSpy analysing(&area.mediator, &AudioModelMediator::analyzingSeparateAudio);
    MessageRecorder messages;
    // The paths go in as MPlayer, MediaInfo, FFmpeg and mkvmerge; the second is left empty here.
    area.mediator.analyseInput(QStringLiteral("/m/a.ac3"), QStringLiteral("/usr/bin/mplayer"), QString(),
                               QStringLiteral("/usr/bin/ffmpeg"), QStringLiteral("/usr/bin/mkvmerge"));
    // No signal at all may come: a true without a later false would leave the input tab waiting.
    QCOMPARE(analysing.size(), 0);
    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), 1);
    // The message lists the four paths, so the missing tool can be told by its empty line.
    QCOMPARE(errors.first(), QStringLiteral("MPlayer, FFmpeg and mediaInfo have to be known to analyse audio,...\r\n"
                                            "found:\r\nMPlayer: /usr/bin/mplayer\r\nMediaInfo: \r\nffmpeg: "
                                            "/usr/bin/ffmpeg\r\nmkvmerge: /usr/bin/mkvmerge"));
}

// A separately chosen file with three tracks, analysed by the real tools.
void TestAudioMediator::separateAudioFile()
{
    // An empty name means that the clip could not be made, and the test stops before it starts an
    // analysis.
    const QString file = threeTrackAudio();
    QVERIFY(!file.isEmpty());
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    answerAnalysisRequests(area.mediator);
    // Created before adjustAudioContainer(), since the analysis starts inside that call and the
    // first true may come before it returns.
    QSignalSpy analysing(&area.mediator, &AudioModelMediator::analyzingSeparateAudio);
    area.mediator.adjustAudioContainer(file);
    QVERIFY(waitForAnalysis(area.mediator, analysing));
    QCOMPARE(analysing.first().at(0).toBool(), true);
    // The separate file gets a container of its own; the main one stays untouched and is needed
    // again at the end.
    QVERIFY(area.mediator.audioContainer() != container.get());
    QCOMPARE(area.mediator.audioContainer()->input(), file);
    QCOMPARE(area.mediator.audioContainer()->audioStreamCount(), 3);
    const QStringList choices = area.model.getElements(QStringLiteral("currentAudio"));
    QCOMPARE(choices.size(), 3);
    // Just the positions are compared; the language text after the dash is left open.
    QVERIFY2(choices.at(0).startsWith(QLatin1String("1 - ")) && choices.at(2).startsWith(QLatin1String("3 - ")),
             qPrintable(choices.join(QLatin1Char('|'))));
    QCOMPARE(area.model.getString(QStringLiteral("currentAudio")), choices.first());
    QVERIFY(area.model.isEnabled(QStringLiteral("currentAudio")));
    QCOMPARE(area.model.getString(QStringLiteral("audioInput")), file);
    QCOMPARE(area.model.getString(QStringLiteral("audioChannelLabel")), QStringLiteral("1"));

    // The same file again only rebuilds the choices.
    analysing.clear();
    // The spy was cleared, so the count covers this call alone: a file that is already loaded must
    // not be analysed again.
    area.mediator.adjustAudioContainer(file);
    QCOMPARE(analysing.size(), 0);
    // Back to the main input.
    area.mediator.resetToVideo();
    // The very same pointer comes back, with its single choice, so the main container was kept and
    // not rebuilt.
    QCOMPARE(area.mediator.audioContainer(), container.get());
    QCOMPARE(area.model.getElements(QStringLiteral("currentAudio")), QStringList{QStringLiteral("1 - eng")});
}

// Covers two ways to end without audio: a path that cannot be read, and a readable clip that has
// just a picture.
void TestAudioMediator::failedSeparateAnalysisReleasesInputTab_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("no such file") << true;
    QTest::newRow("video without audio") << false;
}

// The input tab waits for the false of analyzingSeparateAudio before it goes
// on; a run that finds nothing must send it too.
void TestAudioMediator::failedSeparateAnalysisReleasesInputTab()
{
    QFETCH(bool, missing);
    const QString file = missing ? QStringLiteral("/nonexistent/none.ac3") : TestMedia::y4mClip();
    QVERIFY(!file.isEmpty());
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts()});
    // The mode is set before the container is handed over, so the queue handling is settled when
    // the separate analysis starts.
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    area.mediator.setAVContainer(container.get());
    answerAnalysisRequests(area.mediator);
    QSignalSpy analysing(&area.mediator, &AudioModelMediator::analyzingSeparateAudio);
    area.mediator.adjustAudioContainer(file);
    QVERIFY(waitForAnalysis(area.mediator, analysing));
    // Exactly two reports are expected, one true and one false; a second false for the same run
    // would fail here too.
    QCOMPARE(analysing.size(), 2);
    QCOMPARE(analysing.first().at(0).toBool(), true);
    QCOMPARE(analysing.last().at(0).toBool(), false);
}

void TestAudioMediator::currentAudioChangedOnlyForVideoInput()
{
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts()});
    QSignalSpy changed(&area.mediator, &AudioModelMediator::currentAudioChanged);
    area.mediator.setAVContainer(container.get());
    // The global model has no videoInput yet, so the container does not match it and the signal
    // stays away.
    QCOMPARE(changed.size(), 0);
    // This path equals the container's input, which makes the next adjustToCurrentAudio() announce
    // the first stream.
    area.global.setValue(QStringLiteral("videoInput"), kMovie);
    area.mediator.adjustToCurrentAudio();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).value<StreamNode *>(), container->audioStreams().first());
}

// The main input chosen as separate audio is analysed again; a second
// analysis deletes the first container, and the preview is told first.
void TestAudioMediator::previewReleasesReanalysedStream()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    AudioArea area;
    // The clip is both the video input and, further down, the separate audio. currentAudioChanged
    // depends on that match, so without this line the preview spy would stay empty.
    area.global.setValue(QStringLiteral("videoInput"), clip);
    auto container = makeContainer(clip, {ac3Facts()});
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    area.mediator.setAVContainer(container.get());
    answerAnalysisRequests(area.mediator);
    QSignalSpy analysing(&area.mediator, &AudioModelMediator::analyzingSeparateAudio);
    QSignalSpy preview(&area.mediator, &AudioModelMediator::currentAudioChanged);
    area.mediator.adjustAudioContainer(clip);
    QVERIFY(waitForAnalysis(area.mediator, analysing));
    ContainerNode *separate = area.mediator.audioContainer();
    QVERIFY(separate && separate != container.get());
    // The clip really has two audio streams, while the hand-built container lists one; the count
    // shows that the result comes from the tools.
    QCOMPARE(separate->audioStreamCount(), 2);
    QVERIFY(!preview.isEmpty());
    QCOMPARE(preview.last().at(0).value<StreamNode *>(), separate->audioStreams().first());

    // Cleared so that first() below is the first notice of the second analysis.
    preview.clear();
    // This time analyseInput() is called directly, and the collector's own finished signal marks
    // the end of the run.
    QSignalSpy again(area.mediator.infoCollector(), &VdxInfoCollector::finished);
    area.mediator.analyseInput(clip, tool("mplayer"), tool("mediainfo"), tool("ffmpeg"), tool("mkvmerge"));
    QVERIFY(again.wait(TestTimeouts::ms(60000)));
    QVERIFY(preview.size() >= 2);
    // The null has to come before the new stream. A preview that still held the old pointer would
    // otherwise refer to a stream that is deleted with its container.
    QCOMPARE(preview.first().at(0).value<StreamNode *>(), static_cast<StreamNode *>(nullptr));
    // Asks the mediator for the container again: the pointer in "separate" belongs to the first
    // analysis and must not be used after the second.
    QCOMPARE(preview.last().at(0).value<StreamNode *>(), area.mediator.audioContainer()->audioStreams().first());
}

// The entries column counts the queue after the switch, which starts with one entry, and queueKept
// tells whether that entry must still be in front.
void TestAudioMediator::handlingModes_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<bool>("severalInputs");
    QTest::addColumn<bool>("queueKept");
    QTest::addColumn<bool>("reencode");
    QTest::addColumn<bool>("passthrough");
    QTest::addColumn<bool>("addCurrent");
    QTest::addColumn<bool>("addAll");
    QTest::addColumn<int>("entries");
    QTest::newRow("ignore") << "ignore" << false << false << true << false << false << false << 0;
    QTest::newRow("ignore, several inputs") << "ignore" << true << false << true << false << false << false << 0;
    QTest::newRow("custom") << "custom" << false << true << true << false << false << false << 1;
    // The old entry is dropped before the current stream is added, so the count is again 1, but
    // with new content.
    QTest::newRow("auto add (first)") << "auto add (first)" << false << false << true << false << true << false << 1;
    QTest::newRow("auto add (all)") << "auto add (all)" << false << false << true << false << false << true << 2;
    // The kept entry and the two streams of the container make 3. Of these modes it is the only
    // one that turns reencoding off.
    QTest::newRow("passthrough all, several inputs")
        << "passthrough all" << true << true << false << true << false << false << 3;
    // A text that is no known mode empties the queue and sets no switch, as "ignore" does.
    QTest::newRow("unknown text") << "sometimes" << false << false << true << false << false << false << 0;
}

void TestAudioMediator::handlingModes()
{
    QFETCH(QString, handling);
    QFETCH(bool, severalInputs);
    QFETCH(bool, queueKept);
    QFETCH(bool, reencode);
    QFETCH(bool, passthrough);
    QFETCH(bool, addCurrent);
    QFETCH(bool, addAll);
    QFETCH(int, entries);
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts(), aacFacts()});
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    area.mediator.setAVContainer(container.get());
    // The field is written directly; its text holds the separator, so the area sees several inputs
    // while the container stays that of kMovie.
    if (severalInputs)
        area.mediator.setValue(QStringLiteral("multiInput"), QStringLiteral("/media/other.mkv :*: ") + kMovie);
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    // The second stream is queued on purpose: its ID 3 lets a later check tell this entry from one
    // made of the first stream, which has ID 2.
    area.mediator.setValue(QStringLiteral("currentAudio"), QStringLiteral("2 - ger"));
    area.mediator.adjustToCurrentAudio();
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    // Created after the set-up, so just the signals caused by the switch of mode are counted.
    QSignalSpy finished(&area.mediator, &AudioModelMediator::autoAudioRoutinesFinished);

    area.mediator.setValue(QStringLiteral("main_audioHandling"), handling);
    area.mediator.adjustToAudioHandling();

    QCOMPARE(area.model.getBool(QStringLiteral("reencodeAudio")), reencode);
    QCOMPARE(area.model.getBool(QStringLiteral("autoPassthrough")), passthrough);
    QCOMPARE(area.model.getBool(QStringLiteral("customAddCurrent")), addCurrent);
    QCOMPARE(area.model.getBool(QStringLiteral("customAddAll")), addAll);
    QCOMPARE(area.entries().size(), entries);
    // An ID of 3 in front shows that the old entry survived; an entry for the first stream would
    // have 2.
    if (queueKept)
        QCOMPARE(area.entry(0).at(AudioQueue::AudioId), QStringLiteral("3"));
    // "sometimes" counts as running the routines: nothing is added, but the finishing signal still
    // comes once. "ignore" and "custom" do not send it.
    const bool routines = handling != QLatin1String("ignore") && handling != QLatin1String("custom");
    QCOMPARE(finished.size(), routines ? 1 : 0);
}

// The signal has to come once in all rows, including those that add nothing.
void TestAudioMediator::autoRoutinesFinishOnce_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("handling");
    QTest::addColumn<bool>("addCurrent");
    QTest::addColumn<bool>("addAll");
    QTest::addColumn<int>("entries");
    QTest::newRow("no source") << false << "auto add (all)" << false << true << 0;
    // Both switches are on, yet "custom" adds nothing: the mode has the last word.
    QTest::newRow("custom") << true << "custom" << true << true << 0;
    QTest::newRow("add current") << true << "auto add (first)" << true << false << 1;
    // The reverse case: the mode would add the first stream, but the switch is off, so the queue
    // stays empty.
    QTest::newRow("stored switch off") << true << "auto add (first)" << false << false << 0;
    QTest::newRow("add all") << true << "auto add (all)" << false << true << 2;
}

void TestAudioMediator::autoRoutinesFinishOnce()
{
    QFETCH(bool, withSource);
    QFETCH(QString, handling);
    QFETCH(bool, addCurrent);
    QFETCH(bool, addAll);
    QFETCH(int, entries);
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts(), aacFacts()});
    // "custom" is in force while the container arrives, so that the entries counted below come
    // from the run started in this test.
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    if (withSource)
        area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    area.mediator.setValue(QStringLiteral("main_audioHandling"), handling);
    // The switches follow the mode, so the row's values are in force at the start, whatever the
    // change of mode did to them.
    area.mediator.setValue(QStringLiteral("customAddCurrent"), addCurrent);
    area.mediator.setValue(QStringLiteral("customAddAll"), addAll);
    QSignalSpy finished(&area.mediator, &AudioModelMediator::autoAudioRoutinesFinished);
    // The queue work is done when the signal comes.
    int entriesAtSignal = -1;
    // The count is taken inside the signal. It would still be -1 if the signal had not come, and
    // too low if the signal came before the adding was done.
    connect(&area.mediator, &AudioModelMediator::autoAudioRoutinesFinished, this,
            [&] { entriesAtSignal = int(area.entries().size()); });
    // The checks follow without an event loop, so the run must finish within this call.
    area.mediator.startAutoRoutines();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(entriesAtSignal, entries);
}

// A run that starts while all streams are being added adds nothing more and
// still ends with its signal.
void TestAudioMediator::nestedRunAddsNothing()
{
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts(), aacFacts()});
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("auto add (all)"));
    area.mediator.setValue(QStringLiteral("customAddAll"), true);
    QSignalSpy finished(&area.mediator, &AudioModelMediator::autoAudioRoutinesFinished);
    bool nested = false;
    // Adding all streams changes currentAudio as it moves along, and the first such change starts
    // a second run in the middle of the first. The flag is set before that call, so a further
    // change cannot start a third.
    connect(&area.model, &VidraxModel::changed, this, [&](const VidraxModel *, const QSet<QString> &changes) {
        if (!nested && changes.contains(QStringLiteral("currentAudio"))) {
            nested = true;
            area.mediator.startAutoRoutines();
        }
    });
    MessageRecorder messages;
    area.mediator.startAutoRoutines();
    // Without this check the test would also pass if the nested run had not taken place.
    QVERIFY(nested);
    // One signal for the outer run and one for the nested run, so whoever waits for either is
    // released.
    QCOMPARE(finished.size(), 2);
    // Two streams give two entries; if the nested run had added its own, there would be more.
    QCOMPARE(area.entries().size(), 2);
    QCOMPARE(messages.texts(ERROR).size(), 0);
}

// A video without audio and a file of the same name beside it: the file is
// analysed and becomes the audio source; a ".raw" file is never taken.
void TestAudioMediator::companionFileAutoLoaded()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString ac3 = TestMedia::makeClip(
        QStringLiteral("companion.ac3"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:duration=0.5"), QStringLiteral("-ac"), QStringLiteral("2")});
    QVERIFY(!ac3.isEmpty());
    // The video itself is not written to the folder; its path is enough to look for files beside
    // it.
    const QString video = QDir(folder.path()).filePath(QStringLiteral("movie.mkv"));
    // The ending is in capitals, so the search must not depend on the case of the extension.
    const QString companion = QDir(folder.path()).filePath(QStringLiteral("movie.AC3"));
    QVERIFY(QFile::copy(ac3, companion));
    // An empty file that shares the base name. If it were taken, the request below would name it
    // or come twice.
    QFile raw(QDir(folder.path()).filePath(QStringLiteral("movie.raw")));
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.close();

    AudioArea area;
    area.global.setValue(QStringLiteral("videoInput"), video);
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    answerAnalysisRequests(area.mediator);
    QSignalSpy requests(&area.mediator, &AudioModelMediator::resetAudioTools);
    QSignalSpy analysing(&area.mediator, &AudioModelMediator::analyzingSeparateAudio);
    MessageRecorder messages;
    // An empty list gives a container with just a video stream, the condition for looking beside
    // the video.
    auto container = makeContainer(video, {});
    area.mediator.setAVContainer(container.get());

    // The request is made inside setAVContainer(), so it can be checked before the event loop
    // runs.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(0).toString(), companion);
    QCOMPARE(messages.containing(LOG, QStringLiteral("Auto loading")),
             QStringList{QStringLiteral("-> Auto loading: ") + companion});
    // Must be checked before the wait: the flag holds from the request until the analysis has
    // reported, and is down again afterwards.
    QVERIFY(area.mediator.isAutoLoading());
    QVERIFY(waitForAnalysis(area.mediator, analysing));
    QVERIFY(!area.mediator.isAutoLoading());
    QCOMPARE(area.mediator.audioContainer()->input(), companion);
    QCOMPARE(area.model.getString(QStringLiteral("audioInput")), companion);
    // Chosen automatically: the choices of the companion stay disabled.
    QCOMPARE(area.model.getElements(QStringLiteral("currentAudio")).size(), 1);
    QVERIFY(!area.model.isEnabled(QStringLiteral("currentAudio")));
}

void TestAudioMediator::cancelledFileDialogChangesNothing()
{
    // Stands in front of the area, so it is still there while the mediator asks for a file. No
    // answer is prepared, and the request counts as cancelled.
    RecordingPresenter recording;
    setPresenter(&recording);
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    QSignalSpy requests(&area.mediator, &AudioModelMediator::resetAudioTools);
    area.mediator.selectAudioInput(nullptr, QStringLiteral("/media/in put/other.ac3"));
    // Reset before the first check, because a failing QCOMPARE leaves the function at once and the
    // global pointer would then refer to a local object that is gone.
    setPresenter(nullptr);
    QCOMPARE(requests.size(), 0);
    QCOMPARE(recording.requests.size(), 1);
    QCOMPARE(recording.requests.first().title, QStringLiteral("Select input file"));
    // The dialog opens in the folder of the given path: "/media/in put/other.ac3" is cut to
    // "/media/in put".
    QCOMPARE(recording.requests.first().text, QStringLiteral("/media/in put"));
    QCOMPARE(area.mediator.audioContainer(), container.get());
}

// Creates the QApplication that the QLineEdit in AudioArea needs; a main without widgets would not
// do.
QTEST_MAIN(TestAudioMediator)
#include "tst_audiomediator.moc"
