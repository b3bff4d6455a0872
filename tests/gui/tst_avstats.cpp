// The statistics panel offscreen: the values it shows for video and audio
// streams of small hand-built input trees, the frame count of a selection,
// what it keeps in MainTabModel and its resets (which leave nothing shown);
// then the panel inside the input tab on a clip analysed by the real tools.

#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "input/InputTabTools.h"

#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "gui/stats/AVStats.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Values = QList<QPair<QString, QString>>;

// The order is that of the expected lists in the tests: texts() answers position by position, so a
// label moved here must be moved there too.
const QStringList videoLabels{"videoFormatLabel",   "videoFrameCountLabel", "videoFrameRateLabel",
                              "frameRateModeLabel", "videoResolutionLabel", "videoInterlaceLabel",
                              "videoBitrateLabel",  "videoPARLabel",        "speedLabel"};
// Read in this order by texts() as well: number, language, length, format, bit rate, channels,
// sample rate, delay.
const QStringList audioLabels{"audioIDLabel",      "audioLangLabel",    "audioLengthLabel",
                              "audioFormatLabel",  "audioBitrateLabel", "audioChannelLabel",
                              "samplerateLabel",   "videoDelayLabel"};

// The numbers fit together: 2 seconds at 25 frames per second are 50 frames. The length is clock
// text while the selection length is in seconds, and the selection covers the whole clip, so the
// frame count stays 50.
const Values fullVideo{{"VideoID", "0"},          {"Format", "AVC"},         {"Bit rate", "1 200 kb/s"},
                       {"Frame rate", "25.000"},  {"Frame rate mode", "CFR"}, {"width", "320"},
                       {"height", "240"},         {"Interlacing", "Progressive"}, {"Aspect ratio", "1.000"},
                       {"Frame count", "50"},     {"Length", "00:00:02.000"}, {"Selection length", "2"},
                       {"Angles", "1"}};
// The bit rate brings its own unit, the sample rate and the delay are bare numbers; the panel has
// to treat the two kinds differently.
const Values fullAudio{{"AudioID", "1"},       {"Format", "AAC"},      {"Bit rate", "128 kb/s"},
                       {"Channels", "2"},      {"Sample rate", "48000"}, {"Video delay", "0"},
                       {"Language", "English"}, {"Length", "00:00:02.000"}};

// Works on its own copy, so the shared constants stay unchanged and calls can be nested. An
// existing name gets the new value in its old place; an unknown name is appended.
Values with(Values values, const QString &name, const QString &value)
{
    for (auto &entry : values) {
        if (entry.first == name) {
            entry.second = value;
            return values;
        }
    }
    values.append({name, value});
    return values;
}

// A stream of the container with these information nodes.
StreamNode *addStream(ContainerNode &container, const QString &type, const Values &values,
                      const QString &stretch = QString())
{
    auto *stream = new StreamNode(&container, QStringLiteral("/media/clip.mkv"));
    auto *root = new DataNode(type);
    // The node attaches itself to root through its parent argument, so the pointer need not be
    // kept.
    for (const auto &entry : values)
        new DataNode(entry.first, entry.second, root);
    // Type and values are set before the container receives the stream, which later lists it under
    // video or audio streams.
    stream->setData(type, root);
    stream->setStretch(stretch);
    container.addStream(stream);
    return stream;
}

// The panel on a model, with one container set as the tab sets it.
struct Panel {
    // Members are built in the order of their declaration. The model comes before the panel that
    // is given its address, the panel before the spies that watch it, and the recorder first of
    // all, so it is there while the others are built.
    Panel()
        : stats(nullptr, &model)
        , pages(&stats, &AVStats::adjustAngleStack)
        , chapters(&stats, &AVStats::adjustChapterSelection)
    {
        stats.setInputs(QList<ContainerNode *>{&container});
        stats.setCurrentContainer(&container);
    }

    // What the label shows: nothing while it is hidden.
    QString text(const QString &name) const
    {
        const auto *label = stats.findChild<QLabel *>(name);
        // A misspelt or renamed label gives a text no test expects, so the comparison fails and
        // shows the name instead of crashing on a null pointer.
        if (!label)
            return QStringLiteral("<no label %1>").arg(name);
        // The panel itself is never shown in these tests, so isVisible() would be false for every
        // label. isHidden() is true only for a label that was hidden itself.
        return label->isHidden() ? QString() : label->text();
    }
    QStringList texts(const QStringList &names) const
    {
        QStringList result;
        for (const QString &name : names)
            result << text(name);
        return result;
    }
    // The argument of the latest adjustAngleStack signal. The -2 means that none was sent and
    // cannot be mistaken for the pages 0 and 1 the tests expect.
    int lastPage() const { return pages.isEmpty() ? -2 : pages.last().at(0).toInt(); }

    MessageRecorder messages;
    MainTabModel model;
    AVStats stats;
    ContainerNode container;
    QSignalSpy pages;
    QSignalSpy chapters;
};

// A list field without elements reads back as one empty text.
bool noChoices(const VidraxModel &model, const char *field)
{
    // Joining makes an empty list and a list of one empty text look the same, while a list such as
    // "1 - English" leaves text over.
    return model.getElements(QLatin1String(field)).join(QString()).isEmpty();
}

// A side that shows no stream: every value label empty.
QStringList nothing(int count)
{
    // nothing(9) is a list of nine empty texts, the shape texts() returns for nine cleared labels,
    // so a failed comparison names the position that differs.
    return QStringList(QVector<QString>(count, QString()).toList());
}

} // namespace

// Each panel test builds its own Panel and so starts from a new model and container; only the
// setup of initTestCase is shared. The last test replaces the hand-built tree with a real analysis
// and goes through the tab.
class TestAVStats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void formStartsEmpty();
    void withoutInputsShowingVideoClearsIt();
    void videoValuesAreShownAndLogged();
    void anglesSetTheRangeAndThePage_data();
    void anglesSetTheRangeAndThePage();
    void frameCountOfTheSelection_data();
    void frameCountOfTheSelection();
    void resolution_data();
    void resolution();
    void stretch_data();
    void stretch();
    void videoIndexOutsideTheListIsAnError();
    void indexesFollowTheContainersLists();
    void audioValuesAreLoggedOnlyWhenTheyChange();
    void audioIndexOutsideTheListClearsSilently();
    void resetAllEmptiesChoicesAndKeepsTheBoundStretch();

    void showsAnAnalysedClipInTheInputTab();
};

void TestAVStats::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the container pointer sent by
    // adjustChapterSelection needs a registered type to be read back.
    qRegisterMetaType<ContainerNode *>();
    loadResources();
}

// Before any stream is shown nothing is: no "?" and no model placeholder
// in the labels the tab binds ("?" frames, stretch "none").
void TestAVStats::formStartsEmpty()
{
    Panel panel;
    QCOMPARE(panel.stats.objectName(), QStringLiteral("AVStatsClass"));
    QCOMPARE(panel.texts(videoLabels), nothing(videoLabels.size()));
    QCOMPARE(panel.texts(audioLabels), nothing(audioLabels.size()));
    // As the tab's binding writes the model's first values into them.
    panel.stats.getFrameCountLabel()->setText(panel.model.getString("frameCount"));
    panel.stats.getStretchLabel()->setText(panel.model.getString("stretchLabel"));
    // The labels have just been given the model's texts, so an empty answer from text() means that
    // the panel keeps them hidden.
    QCOMPARE(panel.text("videoFrameCountLabel"), QString());
    QCOMPARE(panel.text("stretchLabel"), QString());
    // The tab binds these two to the model and places the panel itself.
    QCOMPARE(panel.stats.getFrameCountLabel(), panel.stats.findChild<QLabel *>("videoFrameCountLabel"));
    QCOMPARE(panel.stats.getStretchLabel(), panel.stats.findChild<QLabel *>("stretchLabel"));
    // The tab knows the panel through this interface; its accessors must lead to the same widgets
    // as the panel's own getters.
    InputStatisticsView &view = panel.stats;
    QCOMPARE(view.widget(), static_cast<QWidget *>(&panel.stats));
    QCOMPARE(view.videoFrameCountLabel(), panel.stats.getFrameCountLabel());
    QCOMPARE(view.stretchLabel(), panel.stats.getStretchLabel());
}

void TestAVStats::withoutInputsShowingVideoClearsIt()
{
    Panel panel;
    // Three angles give the range and the page a state that the clearing below has to change: the
    // maximum drops to 0 and the page goes to 1.
    addStream(panel.container, "Video", with(fullVideo, "Angles", "3"), "25/24");
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.text("videoFormatLabel"), QStringLiteral("AVC"));
    // Real times are written over the placeholders first, otherwise their return below would prove
    // nothing.
    panel.model.setValue("selectionStart", "00:00:00.000");
    panel.model.setValue("selectionEnd", "00:00:02.000");
    // Remembered because clearing resets the selection but must leave the model's frame count
    // alone; only the label goes empty.
    const QString frameCount = panel.model.getString("frameCount");

    panel.stats.setInputs(QList<ContainerNode *>());
    // Index 0 was valid a moment ago; with no inputs it is a request to clear, not an error.
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.texts(videoLabels), nothing(videoLabels.size()));
    QCOMPARE(panel.model.getString("selectionStart"), MainTabModel::selectionStartPlaceholder());
    QCOMPARE(panel.model.getString("selectionEnd"), MainTabModel::selectionEndPlaceholder());
    QCOMPARE(panel.model.getMaximum("videoAngle"), 0.0);
    QCOMPARE(panel.lastPage(), 1);
    QCOMPARE(panel.model.getString("frameCount"), frameCount);
    QVERIFY(panel.messages.contains(TOOLS, "clearVideoStats"));
    QCOMPARE(panel.messages.count(ERROR), 0);

    // Through the tab's interface, which hands over its list by address.
    QList<ContainerNode *> inputs{&panel.container};
    // The cast picks the overload that takes a pointer to the list; the stream must then show as
    // it does with a list passed by value.
    static_cast<InputStatisticsView &>(panel.stats).setInputs(&inputs);
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.text("videoFormatLabel"), QStringLiteral("AVC"));
    // The inputs are still set here, so this shows that a missing current container is enough to
    // clear the panel.
    panel.stats.setCurrentContainer(nullptr);
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.text("videoFormatLabel"), QString());
}

void TestAVStats::videoValuesAreShownAndLogged()
{
    Panel panel;
    addStream(panel.container, "Video", fullVideo);
    panel.stats.showVideoStream(0);
    // Numbers with their units; a value with its own unit as it is.
    QCOMPARE(panel.texts(videoLabels), (QStringList{"AVC", "50", "25.000 fps", "CFR", "320x240", "Progressive",
                                                    "1 200 kb/s", "1.000", "?"}));
    QCOMPARE(panel.model.getString("frameCount"), QStringLiteral("50"));
    // One signal is expected for each stream shown, carrying its container; the repeated showing
    // below therefore brings the count to 2.
    QCOMPARE(panel.chapters.size(), 1);
    QCOMPARE(panel.chapters.last().at(0).value<ContainerNode *>(), &panel.container);

    const QStringList logs = panel.messages.containing(GUI, "Video changed to:");
    QCOMPARE(logs.size(), 1);
    // Log messages carry formatting, so they are reduced to plain text before their lines are
    // searched.
    const QString log = MessageText::plainText(logs.first());
    for (const char *line : {"Video ID: 0", "Format: AVC", "Bit rate: 1 200 kb/s", "Frame rate: 25.000 fps",
                             "Frame rate mode: CFR", "Resolution: 320x240", "Interlacing: Progressive",
                             "Aspect ratio: 1.000", "Frame count: 50"})
        QVERIFY2(log.contains(QLatin1String(line)), qPrintable(log));
    QVERIFY2(log.indexOf("Video ID:") < log.indexOf("Format:")
                 && log.indexOf("Aspect ratio:") < log.indexOf("Frame count:"),
             qPrintable(log));
    // Unchanged labels are not logged again, but every showing is.
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.messages.containing(GUI, "Video changed to:").size(), 2);
    const QString again = MessageText::plainText(panel.messages.containing(GUI, "Video changed to:").last());
    // The format is named in every message, while the resolution and the frame count are left out
    // when their labels did not change.
    QVERIFY2(again.contains("Format: AVC") && !again.contains("Resolution:") && !again.contains("Frame count:"),
             qPrintable(again));
    QCOMPARE(panel.chapters.size(), 2);
}

// Page 0 is expected from two angles up and page 1 otherwise. A count that is missing or no number
// is taken as one angle, and spaces around the number do not matter.
void TestAVStats::anglesSetTheRangeAndThePage_data()
{
    QTest::addColumn<QString>("angles");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("maximum");
    QTest::newRow("three angles") << "3" << 0 << 3;
    QTest::newRow("two angles") << " 2 " << 0 << 2;
    QTest::newRow("one angle") << "1" << 1 << 1;
    QTest::newRow("none given") << "" << 1 << 1;
    QTest::newRow("not a number") << "many" << 1 << 1;
}

void TestAVStats::anglesSetTheRangeAndThePage()
{
    QFETCH(QString, angles);
    QFETCH(int, page);
    QFETCH(int, maximum);
    Panel panel;
    addStream(panel.container, "Video", with(fullVideo, "Angles", angles));
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.lastPage(), page);
    // A shown stream has at least angle 1, unlike the cleared panel, whose maximum is 0.
    QCOMPARE(panel.model.getMinimum("videoAngle"), 1.0);
    QCOMPARE(panel.model.getMaximum("videoAngle"), double(maximum));
    // The current angle must lie inside the new range too, not just the limits.
    QVERIFY(panel.model.getInt("videoAngle") >= 1 && panel.model.getInt("videoAngle") <= maximum);
}

// The length is clock text and the selection is in seconds. "count" is what the analysis reported,
// "modelCount" what the model must then hold and "shown" what the label says; the last two differ
// where a zero or empty count is shown as "?".
void TestAVStats::frameCountOfTheSelection_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("modelCount");
    QTest::addColumn<QString>("shown");
    // 00:10:00 is 600 seconds and the selection's whole seconds are 600 too, so it counts as the
    // full length. The reported 15000 stays, where 600.4 * 25 would give 15010.
    QTest::newRow("whole second of the length") << "00:10:00" << "600.4" << "25" << "15000" << "15000" << "15000";
    // A real part of the clip is calculated from the rate: 60 * 25 = 1500 frames.
    QTest::newRow("one minute of ten") << "00:10:00" << "60" << "25.000" << "15000" << "1500" << "1500";
    // 1.5 * 29.970 = 44.955, which is rounded to 45 and not cut to 44.
    QTest::newRow("rounded") << "00:10:00" << "1.5" << "29.970" << "17982" << "45" << "45";
    // A negative selection cannot be calculated with, so the reported count is used.
    QTest::newRow("negative selection") << "00:10:00" << "-1" << "25" << "15000" << "15000" << "15000";
    QTest::newRow("count zero") << "00:00:02" << "2" << "25" << "0" << "0" << "?";
    QTest::newRow("count empty") << "00:00:02" << "2" << "25" << "" << "" << "?";
    // Here one of two seconds is selected, so a calculation is due, but the rate cannot be read:
    // the model gets 0 and the label "?".
    QTest::newRow("rate no number") << "00:00:02" << "1" << "n/a" << "50" << "0" << "?";
    // Too large for any integer: the analysis' count stays.
    QTest::newRow("absurd rate") << "00:00:02" << "60" << "1e308" << "50" << "50" << "50";
}

void TestAVStats::frameCountOfTheSelection()
{
    QFETCH(QString, length);
    QFETCH(QString, selection);
    QFETCH(QString, rate);
    QFETCH(QString, count);
    QFETCH(QString, modelCount);
    QFETCH(QString, shown);
    Panel panel;
    Values values = with(fullVideo, "Length", length);
    values = with(values, "Selection length", selection);
    values = with(values, "Frame rate", rate);
    values = with(values, "Frame count", count);
    addStream(panel.container, "Video", values);
    // A value no row expects. Without it the row with the empty count could pass although the
    // panel had written nothing.
    panel.model.setValue("frameCount", "unset");
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.model.getString("frameCount"), modelCount);
    QCOMPARE(panel.text("videoFrameCountLabel"), shown);
}

// A missing side is replaced by "?" on its own, so the known side stays readable; spaces around a
// number are dropped.
void TestAVStats::resolution_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("shown");
    QTest::newRow("both") << "720" << "576" << "720x576";
    QTest::newRow("no height") << "720" << "" << "720x?";
    QTest::newRow("no width") << "" << "576" << "?x576";
    QTest::newRow("width trimmed") << " 720 " << "576" << "720x576";
}

void TestAVStats::resolution()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, shown);
    Panel panel;
    addStream(panel.container, "Video", with(with(fullVideo, "width", width), "height", height));
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.text("videoResolutionLabel"), shown);
}

void TestAVStats::stretch_data()
{
    QTest::addColumn<QString>("stretch");
    QTest::addColumn<QString>("shown");
    // 25 / 24 = 1.041666..., shown with six significant digits.
    QTest::newRow("fraction") << "25/24" << "1.04167";
    QTest::newRow("number") << "1.5" << "1.5";
    QTest::newRow("none") << "" << "?";
    // A fraction that cannot be divided is shown as it was given.
    QTest::newRow("zero divisor") << "25/0" << "25/0";
}

void TestAVStats::stretch()
{
    QFETCH(QString, stretch);
    QFETCH(QString, shown);
    Panel panel;
    addStream(panel.container, "Video", fullVideo, stretch);
    panel.stats.showVideoStream(0);
    QCOMPARE(panel.text("speedLabel"), shown);
    // In the row without a stretch there is no value to look for in the log, so only the label is
    // checked.
    if (shown != "?") {
        const QString log = MessageText::plainText(panel.messages.containing(GUI, "Video changed to:").last());
        QVERIFY2(log.contains("Stretch: " + shown), qPrintable(log));
    }
}

void TestAVStats::videoIndexOutsideTheListIsAnError()
{
    Panel panel;
    addStream(panel.container, "Video", fullVideo);
    panel.stats.showVideoStream(0);
    // The container has one stream, so 3 is outside the list: one error, and the stream shown
    // before is cleared instead of being left standing.
    panel.stats.showVideoStream(3);
    QCOMPARE(panel.messages.texts(ERROR), QStringList{"No video stream number 3"});
    QCOMPARE(panel.texts(videoLabels), nothing(videoLabels.size()));
    QCOMPARE(panel.lastPage(), 1);
    // Still the one signal from the first showing; the failed request must not send another.
    QCOMPARE(panel.chapters.size(), 1);

    // A negative index names no stream: cleared without an error.
    panel.stats.showVideoStream(0);
    panel.stats.showVideoStream(-1);
    // The single error is the one from index 3 above, so the -1 has added none.
    QCOMPARE(panel.messages.count(ERROR), 1);
    QCOMPARE(panel.text("videoFormatLabel"), QString());

    // A container without video streams.
    Panel audioOnly;
    addStream(audioOnly.container, "Audio", fullAudio);
    // Index 0 is outside an empty list as well, but a clip without video is an ordinary case and
    // must not raise an error.
    audioOnly.stats.showVideoStream(0);
    QCOMPARE(audioOnly.messages.count(ERROR), 0);
    QCOMPARE(audioOnly.lastPage(), 1);
}

void TestAVStats::indexesFollowTheContainersLists()
{
    Panel panel;
    addStream(panel.container, "Video", with(fullVideo, "Format", "AVC"));
    addStream(panel.container, "Video", with(fullVideo, "Format", "HEVC"));
    addStream(panel.container, "Audio", with(fullAudio, "Format", "AAC"));
    addStream(panel.container, "Audio", with(fullAudio, "Format", "AC-3"));
    // The expected values are read from the container's own lists and not from the order of the
    // calls above. The test holds whatever order the container keeps, as long as the panel uses
    // the same one.
    const QList<StreamNode *> videos = panel.container.videoStreams();
    const QList<StreamNode *> audios = panel.container.audioStreams();
    for (int index : {0, 1}) {
        panel.stats.showVideoStream(index);
        QCOMPARE(panel.text("videoFormatLabel"), videos.at(index)->getValue("Format"));
        panel.stats.showAudioStream(index);
        QCOMPARE(panel.text("audioFormatLabel"), audios.at(index)->getValue("Format"));
    }
}

void TestAVStats::audioValuesAreLoggedOnlyWhenTheyChange()
{
    Panel panel;
    addStream(panel.container, "Audio", fullAudio);
    addStream(panel.container, "Audio", with(fullAudio, "Language", "German"));
    // Finds out where the English stream ended up in the container's list; with two streams, 1 -
    // english is then the index of the German one.
    const int english = panel.container.audioStreams().at(0)->getValue("Language") == "English" ? 0 : 1;

    panel.stats.showAudioStream(english);
    // The rate and the delay with their units; the clock text needs none.
    QCOMPARE(panel.texts(audioLabels), (QStringList{"1", "English", "00:00:02.000", "AAC", "128 kb/s", "2",
                                                    "48000 Hz", "0 ms"}));
    QStringList logs = panel.messages.containing(GUI, "Audio changed to:");
    QCOMPARE(logs.size(), 1);
    const QString log = MessageText::plainText(logs.first());
    for (const char *line : {"AudioID: 1", "Format: AAC", "Bit rate: 128 kb/s", "Channels: 2",
                             "Sample rate: 48000 Hz", "Video delay: 0 ms", "Language: English",
                             "Length: 00:00:02.000"})
        QVERIFY2(log.contains(QLatin1String(line)), qPrintable(log));

    panel.stats.showAudioStream(english);
    // Showing the same stream again leaves the count at 1. The video side differs: there every
    // showing is logged.
    QCOMPARE(panel.messages.containing(GUI, "Audio changed to:").size(), 1);
    panel.stats.showAudioStream(1 - english);
    QCOMPARE(panel.text("audioLangLabel"), QStringLiteral("German"));
    logs = panel.messages.containing(GUI, "Audio changed to:");
    QCOMPARE(logs.size(), 2);
    // The whole stream is logged, not only what changed.
    QVERIFY2(MessageText::plainText(logs.last()).contains("Format: AAC"), qPrintable(logs.last()));
}

void TestAVStats::audioIndexOutsideTheListClearsSilently()
{
    Panel panel;
    addStream(panel.container, "Audio", fullAudio);
    // Gives the choice list an entry, so that finding it empty below is the work of the clearing.
    panel.model.setElements("currentAudioTitle", QStringList{"1 - English"});
    panel.stats.showAudioStream(0);
    QCOMPARE(panel.text("audioFormatLabel"), QStringLiteral("AAC"));
    // One past the only stream. Unlike the video side this raises no error; just a message to
    // TOOLS tells of the clearing.
    panel.stats.showAudioStream(1);
    QCOMPARE(panel.texts(audioLabels), nothing(audioLabels.size()));
    QVERIFY(noChoices(panel.model, "currentAudioTitle"));
    QVERIFY(panel.messages.contains(TOOLS, "clearAudioStats"));
    QCOMPARE(panel.messages.count(ERROR), 0);
}

void TestAVStats::resetAllEmptiesChoicesAndKeepsTheBoundStretch()
{
    Panel panel;
    addStream(panel.container, "Video", fullVideo, "25/24");
    addStream(panel.container, "Audio", fullAudio);
    panel.model.setElements("currentAudioTitle", QStringList{"1 - English"});
    panel.model.setElements("currentSubtitleTitle", QStringList{"1 - English"});
    // No tab is bound here, so the test writes the label itself. The text differs from the
    // stream's own 25/24 in speedLabel, which keeps the two stretches apart.
    panel.stats.getStretchLabel()->setText("1.001"); // as the tab's binding writes it
    panel.stats.showVideoStream(0);
    panel.stats.showAudioStream(0);
    QCOMPARE(panel.text("speedLabel"), QStringLiteral("1.04167"));

    panel.stats.resetAll();
    QVERIFY(noChoices(panel.model, "currentAudioTitle"));
    // The subtitle choices are emptied along with the audio ones, although the panel shows no
    // values for subtitles.
    QVERIFY(noChoices(panel.model, "currentSubtitleTitle"));
    QCOMPARE(panel.texts(videoLabels), nothing(videoLabels.size()));
    QCOMPARE(panel.texts(audioLabels), nothing(audioLabels.size()));
    // The bound stretch keeps the model's text, shown again with a stream.
    QCOMPARE(panel.text("stretchLabel"), QString());
    // Reads the label directly, because text() answers empty for a hidden label and could not tell
    // hidden from emptied.
    QCOMPARE(panel.stats.getStretchLabel()->text(), QStringLiteral("1.001"));
    // An audio stream alone is enough to bring the bound stretch back; no video stream is shown at
    // this point.
    panel.stats.showAudioStream(0);
    QCOMPARE(panel.text("stretchLabel"), QStringLiteral("1.001"));
    QVERIFY(panel.messages.contains(TOOLS, " resetInfos"));
    QCOMPARE(panel.lastPage(), 1);
}

void TestAVStats::showsAnAnalysedClipInTheInputTab()
{
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());

    QTemporaryDir temp;
    RecordingPresenter presenter;
    // Declared after the presenter it points to, so the scope ends before the presenter is
    // destroyed.
    PresenterScope scope(&presenter);
    MainTabModel model;
    MainTabMediator mediator(nullptr, &model);
    // As the main window builds them: the panel first, handed to the tab.
    auto *stats = new AVStats(nullptr, &model);
    VdxMainTab tab(nullptr, stats);
    tab.init(&mediator);
    useRealTools(model, tab, temp.path());
    // Being inside the tab's widget tree also settles ownership: the tab deletes the panel, so the
    // test must not.
    QVERIFY(tab.isAncestorOf(stats));

    // The spy has to exist before setInput, or a signal sent early would be missed.
    QSignalSpy finished(&tab, &VdxMainTab::finishedAnalyzing);
    tab.setInput(clip);
    // Waits only if the signal has not come yet; wait() looks for a further signal and would run
    // into its timeout after an analysis that had already finished.
    if (finished.isEmpty())
        QVERIFY(finished.wait(TestTimeouts::ms(90000)));
    QCOMPARE(tab.inputs().size(), 1);

    // Returns the text even if the label is hidden, unlike Panel::text, so the checks after the
    // DVD switch ask isHidden() themselves.
    auto text = [stats](const char *name) { return stats->findChild<QLabel *>(QLatin1String(name))->text(); };
    // What the analysis found, as the panel must show it.
    auto shown = [](const StreamNode *stream, const char *name) {
        // Follows the panel's rule for values the tools did not report, so the comparisons do not
        // depend on which of them are present.
        const QString value = stream->getValue(QLatin1String(name)).trimmed();
        return value.isEmpty() ? QStringLiteral("?") : value;
    };
    const StreamNode *video = tab.inputs().first()->videoStreams().first();
    QCOMPARE(text("videoFormatLabel"), QStringLiteral("AVC"));
    QCOMPARE(text("videoResolutionLabel"), QStringLiteral("320x240"));
    // Only the start is compared, since the decimals and the unit follow the number.
    QVERIFY2(text("videoFrameRateLabel").startsWith("25"), qPrintable(text("videoFrameRateLabel")));
    QCOMPARE(text("videoInterlaceLabel"), shown(video, "Interlacing"));
    QCOMPARE(text("videoPARLabel"), shown(video, "Aspect ratio"));
    // Bit rates in kb/s, said so.
    QCOMPARE(text("videoBitrateLabel"), shown(video, "Bit rate") == QLatin1String("?")
                                            ? QStringLiteral("?")
                                            : shown(video, "Bit rate") + QStringLiteral(" kb/s"));
    QCOMPARE(text("frameRateModeLabel"), shown(video, "Frame rate mode"));
    // Two seconds at 25 frames per second; the label follows the model.
    QCOMPARE(model.getString("frameCount"), QStringLiteral("50"));
    QCOMPARE(text("videoFrameCountLabel"), QStringLiteral("50"));
    // The panel's clearing before a stream is shown leaves no placeholder behind.
    QVERIFY2(model.getString("selectionStart").startsWith("00:00:00"), qPrintable(model.getString("selectionStart")));
    // This prefix accepts any end below ten seconds, so a real clip slightly longer or shorter
    // than two seconds passes.
    QVERIFY2(model.getString("selectionEnd").startsWith("00:00:0"), qPrintable(model.getString("selectionEnd")));

    // The audio streams, through the tab's choice.
    auto *audioChoice = tab.findChild<QComboBox *>("currentAudioComboBox");
    QCOMPARE(audioChoice->count(), 2);
    const QList<StreamNode *> audios = tab.inputs().first()->audioStreams();
    // A combo box signals only a change of index. Going to 1 and then to 0 makes the second step a
    // real change, and leaves the first entry chosen for the checks after the loop.
    for (int index : {1, 0}) {
        audioChoice->setCurrentIndex(index);
        // The entry begins with the stream's number counted from 1, so "2 - English" leads to
        // position 1 of the container's list.
        const QString number = audioChoice->currentText().section(QLatin1Char(' '), 0, 0);
        const StreamNode *audio = audios.at(number.toInt() - 1);
        // label, value, the unit a number is shown with
        static const char *const labelled[][3] = {
            {"audioFormatLabel", "Format", ""},        {"audioLangLabel", "Language", ""},
            {"audioChannelLabel", "Channels", ""},     {"samplerateLabel", "Sample rate", " Hz"},
            {"videoDelayLabel", "Video delay", " ms"}, {"audioLengthLabel", "Length", " s"},
            {"audioBitrateLabel", "Bit rate", " kb/s"},
        };
        for (const auto &entry : labelled) {
            QString expected = shown(audio, entry[1]);
            bool numeric = false;
            // The unit goes only with a plain number: "48000" becomes "48000 Hz", while clock text
            // such as "00:00:02.000", a value with its own unit and "?" stay as they are.
            expected.toDouble(&numeric);
            if (numeric)
                expected += QLatin1String(entry[2]);
            // ffmpeg's AAC lies one frame, its encoder's priming, before the
            // picture: players play its sound with the picture.
            if (qstrcmp(entry[1], "Video delay") == 0 && shown(audio, "Format").toLower() == QLatin1String("aac"))
                expected = QStringLiteral("0 ms");
            QCOMPARE(text(entry[0]), expected);
        }
    }
    QCOMPARE(text("audioFormatLabel").toLower(), QStringLiteral("aac"));
    QCOMPARE(text("audioChannelLabel"), QStringLiteral("2"));

    // Only the first chapter (0 to 1 s): the count of the selection.
    tab.findChild<QSpinBox *>("toChapterSpinBox")->setValue(1);
    // One second at 25 frames per second; the chapter choice has to reach the model and, through
    // the binding, the label checked next.
    QCOMPARE(model.getString("frameCount"), QStringLiteral("25"));
    QCOMPARE(text("videoFrameCountLabel"), QStringLiteral("25"));
    tab.findChild<QSpinBox *>("toChapterSpinBox")->setValue(2);
    // Selecting both chapters again covers the whole clip, so the full count comes back.
    QCOMPARE(text("videoFrameCountLabel"), QStringLiteral("50"));

    // Switching to DVD input drops the input: nothing is shown any more,
    // not even the model's kept count and stretch.
    tab.on_dvdInputCheckBox_toggled(true);
    for (const char *name : {"videoFormatLabel", "audioFormatLabel", "videoFrameCountLabel", "stretchLabel"}) {
        const QLabel *label = stats->findChild<QLabel *>(QLatin1String(name));
        // Either way nothing is visible: some labels are emptied, while the bound ones may keep
        // the model's text and be hidden.
        QVERIFY2(label->isHidden() || label->text().isEmpty(), name);
    }
    QVERIFY(noChoices(model, "currentAudioTitle"));
}

// Widgets need a QApplication, which this macro creates; the guiless variant would not do here.
QTEST_MAIN(TestAVStats)
#include "tst_avstats.moc"
