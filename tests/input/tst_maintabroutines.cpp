// The input tab's automatic routines after an analysis, its subtitle
// extraction and the queueing of every title with its subtitles, offscreen.
// The analysis result is a fixture tree handed to the tab as its collector
// would; the areas that run checks and the subtitle extractor are recording
// stand-ins that answer either before the call that started them returns or
// later from the event loop, since both happen and the tab must cope with each.

#include "input/InputTabTools.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/models/GlobalDataModel.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/subtitles/SubtitleExtraction.h"
#include "core/tables/ResourceTables.h"
#include "input/collectors/VdxInfoCollector.h"
#include "input/maintab/InputStatisticsView.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "subtitles/SubtitleExtractor.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

enum class Answer { Synchronous, Deferred };

// Runs what an area or the extractor does at its end: at once, or from the
// event loop.
void answer(Answer how, QObject *context, const std::function<void()> &work)
{
    // Synchronous work runs inside the caller's own stack frame, so whatever it emits reaches the
    // tab before the starting call returns. Deferred work is tied to context: if that object is
    // destroyed before the timer fires, Qt drops the call, which is what lets the callers capture
    // raw pointers to it.
    if (how == Answer::Synchronous)
        work();
    else
        QTimer::singleShot(0, context, work);
}

// Satisfies the interface the tab is built with while showing nothing: the getters return null and
// the setters ignore their input, so the tab runs here without statistics widgets.
class NullStats : public InputStatisticsView
{
public:
    QWidget *widget() override { return nullptr; }
    QLabel *videoFrameCountLabel() override { return nullptr; }
    QLabel *stretchLabel() override { return nullptr; }
    void resetAll() override {}
    void resetInfos() override {}
    void setInputs(QList<ContainerNode *> *) override {}
    void setCurrentContainer(ContainerNode *) override {}
    void showVideoStream(int) override {}
    void clearVideoStats() override {}
    void showAudioStream(int) override {}
    void clearAudioStats() override {}
};

// One source of a file-input tree: a video stream, one audio stream and the
// given subtitle languages (no video when video is false).
struct SourceSpec
{
    QString path;
    // Language codes in stream order. The position in this list becomes the stream's ID in the
    // tree and the index at the end of the marks the tests compare, as in "/media/film.avi_1".
    QStringList subtitles;
    // Defaults to true so that most tests can write just {path, languages}; a third value of false
    // makes a source without video.
    bool video = true;
};

// Builds the tree from parent pointers: each node is attached to the parent given to its
// constructor, and the bare root is returned. The caller takes ownership of it, as analyse() does
// by putting it in Rig::tree.
DataNode *fileTree(const QList<SourceSpec> &sources)
{
    auto *root = new DataNode(QStringLiteral("Infos"), QStringLiteral("BaseDataNode"));
    for (const SourceSpec &source : sources) {
        auto *input = new DataNode(QStringLiteral("Input"), source.path, root);
        // A source without video gets no frame rate, length or subtitle count, but still its
        // subtitle entries and its audio stream. That is the case the title-by-title test needs
        // for "/media/audio.avi".
        if (source.video) {
            auto *videoIds = new DataNode(QStringLiteral("VideoIDs"), QString(), input);
            auto *video = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"), videoIds);
            new DataNode(QStringLiteral("Length"), QStringLiteral("10"), video);
            new DataNode(QStringLiteral("Frame rate"), QStringLiteral("25"), video);
            new DataNode(QStringLiteral("Subtitle count"), QString::number(source.subtitles.size()), videoIds);
        }
        QStringList entries;
        // Languages eng and ger give "0,eng,2,2,S_TEXT/UTF8 ### 1,ger,3,3,S_TEXT/UTF8": the
        // running index, the language, then index + 2 twice because the third place marker appears
        // twice.
        for (int i = 0; i < source.subtitles.size(); ++i)
            entries << QStringLiteral("%1,%2,%3,%3,S_TEXT/UTF8").arg(i).arg(source.subtitles.at(i)).arg(i + 2);
        // Added for a source without subtitles too, with an empty value, so the node itself is
        // present in the tree for every source.
        new DataNode(QStringLiteral("Subtitles"), entries.join(QStringLiteral(" ### ")), input);
        auto *audioIds = new DataNode(QStringLiteral("AudioIDs"), QString(), input);
        auto *audio = new DataNode(QStringLiteral("AudioID"), QStringLiteral("1"), audioIds);
        new DataNode(QStringLiteral("Language"), QStringLiteral("eng"), audio);
    }
    return root;
}

// The subtitle extractor as the tab sees it: notes every call in a log the
// test keeps, and ends every run as told, writing the file it names.
class RecordingExtractor : public SubtitleExtraction
{
    Q_OBJECT
public:
    // Kept apart from the extractor and shared by pointer, because the tab makes a new extractor
    // for a run and deletes it afterwards. The test can thus set the behaviour before the first
    // one exists and read the calls after the last one is gone.
    struct Log
    {
        QStringList calls;
        QStringList tools;
        int created = 0;
        // Raised by the constructor and lowered by the destructor, so zero after the deferred
        // deletions have run proves that no extractor was leaked.
        int alive = 0;
        // Read when a run starts. The default lets a test check results directly after a click
        // without turning the event loop.
        Answer how = Answer::Synchronous;
        // Read when the run ends, not when it starts, and looked at only by extractSubtitle().
        bool abortRuns = false;
    };

    RecordingExtractor(QObject *parent, std::shared_ptr<Log> log)
        : SubtitleExtraction(parent)
        , m_log(std::move(log))
    {
        ++m_log->created;
        ++m_log->alive;
    }
    ~RecordingExtractor() override { --m_log->alive; }

    // Noted as "name=path", so a test can check that the tab passed on the tool path from its
    // model.
    void setTool(const QString &name, const QString &path) override { m_log->tools << name + '=' + path; }

    void extractSubtitle(StreamNode *stream, bool dvd, const QString &frameRate, int title, const QString &output,
                         bool embed, const QString &, bool) override
    {
        // The words are separated by single blanks, since tests take them apart with section(): in
        // "one /media/film.avi ger dvd=0 ..." field 1 is the input and field 2 the language.
        // Fixture paths must therefore hold no blanks where a test does this.
        m_log->calls << QStringLiteral("one %1 %2 dvd=%3 fps=%4 title=%5 embed=%6")
                            .arg(stream->input(), stream->getValue("Language"))
                            .arg(int(dvd))
                            .arg(frameRate)
                            .arg(title)
                            .arg(int(embed));
        // The call has already been logged, so the count starts at 1 and successive runs get
        // different names: an output ending in "out/film" becomes "out/film_1.srt" on the first
        // call.
        const QString file = output + QLatin1Char('_') + QString::number(m_log->calls.size()) + ".srt";
        // Goes out before the end of the run in both timings, so the tab sees the start first even
        // when the whole run happens inside this call.
        emit startingSubtitleExtraction();
        // Like a real extractor, it still works on itself after its emit:
        // a receiver that deleted it there would show up under ASan.
        RecordingExtractor *self = this;
        answer(m_log->how, this, [self, file, embed] {
            // An aborted run writes no file and reports no subtitle; the aborted signal is its
            // only outcome.
            if (self->m_log->abortRuns) {
                emit self->aborted();
                ++self->m_ended;
                return;
            }
            // Written before the signal, so a receiver that opens the file straight away finds it
            // there.
            QFile written(file);
            if (written.open(QIODevice::WriteOnly))
                written.write("1\n00:00:00,000 --> 00:00:01,000\nx\n");
            emit self->subtitleExtracted(file, embed);
            ++self->m_ended;
        });
    }

    // Logs one entry for the whole set of streams, whatever their number, which is how the tests
    // tell a single run from a stream-by-stream one.
    void extractAllMkvSubtitle(const QList<StreamNode *> &streams, const QString &output,
                               const QStringList &languages) override
    {
        m_log->calls << QStringLiteral("all mkv %1 into %2 languages %3")
                            .arg(streams.size())
                            .arg(output, languages.join(','));
        QStringList files;
        // The output is used as a folder here: two streams give track0.srt and track1.srt below
        // it. The names are merely reported; no files are created on this path.
        for (int i = 0; i < streams.size(); ++i)
            files << QStringLiteral("%1/track%2.srt").arg(output).arg(i);
        emit startingSubtitleExtraction();
        RecordingExtractor *self = this;
        // Ends with the list form of subtitleExtracted, one signal carrying every name, in
        // contrast to the form with one file and an embed flag.
        answer(m_log->how, this, [self, files] {
            emit self->subtitleExtracted(files);
            ++self->m_ended;
        });
    }

    void extractAllTsSubtitle(const QList<StreamNode *> &, const QString &, const QString &, const QStringList &,
                              const QString &) override
    {
        // Refuses in the call itself, whatever timing the log asks for, and without announcing a
        // start.
        m_log->calls << QStringLiteral("all ts");
        emit aborted();
    }

    // Only noted, nothing is emitted. A test that wants the run to end this way emits aborted on
    // the extractor itself.
    void abort() override { m_log->calls << QStringLiteral("abort"); }

private:
    // Each extractor holds its own share, so the destructor can still lower the alive count when
    // the rig's pointer to the log has already gone.
    std::shared_ptr<Log> m_log;
    // Raised after the emit in each of the lambdas. This write is the access to the object that a
    // memory checker would report had a receiver deleted the extractor during the signal.
    int m_ended = 0;
};

// The areas that run checks when a source becomes current: crop detection,
// interlacing check and key-frame listing report running, then finished; the
// audio area answers startAudioAutoRoutines.
class AreaStandIns : public QObject
{
    Q_OBJECT
public:
    // With checks false, changes of the current source are ignored and just the audio routines are
    // answered, for tests about the walk itself.
    AreaStandIns(VdxMainTab *tab, Answer how, bool checks)
        : m_tab(tab)
        , m_how(how)
        , m_checks(checks)
    {
        // Both connections are made in the constructor, so the object has to exist before
        // analyse() is called: with synchronous answers the walk may be over when that returns.
        connect(tab, &VdxMainTab::currentContainer, this, &AreaStandIns::sourceChanged);
        connect(tab, &VdxMainTab::startAudioAutoRoutines, this, &AreaStandIns::audio);
    }

    // Sources in the order they were checked. It doubles as the guard against a second check when
    // the tab returns to the first source at the end of the walk.
    QList<ContainerNode *> checked;
    int audioRuns = 0;
    // Addresses of a local variable in audio(), one per run, standing for how deep the stack was
    // at that moment.
    QList<quintptr> stackDepths;

signals:
    // These two reach the tab only if a test connects them; the key-frame listing is reported by a
    // direct call instead.
    void autocropChecking(bool running);
    void interlaceChecking(bool running);

private:
    void sourceChanged(ContainerNode *container)
    {
        // The tab announces null when its sources are emptied, which is no source to check. One
        // seen before is skipped, so three sources give exactly three entries.
        if (!m_checks || !container || checked.contains(container))
            return;
        checked << container;
        // All three checks are reported as running before the first one ends, so the tab has to
        // keep track of several at a time.
        emit autocropChecking(true);
        emit interlaceChecking(true);
        m_tab->setCollectingKeyFrames(true);
        // Turns null if the tab is deleted before a deferred answer arrives, and the answer then
        // leaves it alone.
        QPointer<VdxMainTab> tab(m_tab);
        // The checks end in another order than they began: interlacing, key frames, then cropping.
        // A tab that went on after the first end would start the next source too early and upset
        // the order of the log.
        answer(m_how, this, [this, tab] {
            emit interlaceChecking(false);
            if (tab)
                tab->setCollectingKeyFrames(false);
            emit autocropChecking(false);
        });
    }

    void audio()
    {
        // The address of this variable marks the current stack depth. If each source were handled
        // inside the one before it, the addresses would drift further apart with every run.
        int local = 0;
        stackDepths << quintptr(&local);
        ++audioRuns;
        QPointer<VdxMainTab> tab(m_tab);
        // With the synchronous answer the tab is told that audio is finished while it is still
        // inside its own emit of startAudioAutoRoutines, the harder of the two cases.
        answer(m_how, this, [tab] {
            if (tab)
                tab->autoAudioRoutinesFinished();
        });
    }

    // Not owned. The tests declare the rig before this object, so the tab outlives it.
    VdxMainTab *m_tab;
    Answer m_how;
    bool m_checks;
};

} // namespace

// Lets the enum travel in a QVariant, which addColumn and QFETCH need. The macro has to stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Answer)

// The input tab with its model and mediator, the recording extractor
// installed, and the output in a temporary folder.
struct Rig
{
    // Members are built in the order they are declared, not in the order of this list. The
    // presenter must come before its scope, the model before the mediator, the statistics view
    // before the tab, and the tab and mediator before the spies on them; moving a declaration can
    // break that.
    Rig()
        : scope(&presenter)
        , mediator(nullptr, &model)
        , tab(nullptr, &stats)
        , finished(&tab, &VdxMainTab::finishedAnalyzing)
        , queued(&tab, &VdxMainTab::addToSubtitleQueue)
        , jobs(&mediator, &MainTabMediator::addJobToQueue)
        , extractor(std::make_shared<RecordingExtractor::Log>())
    {
        tab.init(&mediator);
        model.setValue("output", temp.filePath("out/movie.mkv"));
        // The folder has to exist, because the recording extractor writes its files beside the
        // output and a failed open there would pass silently.
        QDir(temp.path()).mkpath("out");
        // A local copy is captured instead of the rig. Members are destroyed in reverse order, so
        // the rig's own pointer to the log goes before the tab; the copy in the factory keeps the
        // log valid until then.
        auto log = extractor;
        tab.setSubtitleExtractorFactory([log](QObject *parent, SelectionHelper *, const QString &) {
            return new RecordingExtractor(parent, log);
        });
    }

    // Counts whole-message matches, so a system message that merely contains the command is not
    // included.
    int systemCount(const QString &command) const { return messages.texts(SYSTEM).count(command); }
    // Compares totals: two disableGui need two enableGui. It also holds when neither was sent, and
    // it says nothing about their order.
    bool lockBalanced() const { return systemCount("disableGui") == systemCount("enableGui"); }

    // Declared first and so destroyed last: the folder is removed after the tab and its extractors
    // are gone.
    QTemporaryDir temp;
    MessageRecorder messages;
    // Stands before the scope that is given its address, so on destruction the scope ends while
    // the presenter still exists.
    RecordingPresenter presenter;
    PresenterScope scope;
    MainTabModel model;
    MainTabMediator mediator;
    NullStats stats;
    VdxMainTab tab;
    // Counts over the whole life of the rig. Since waitForAnalysis() expects exactly one emission,
    // a rig serves for one analysis and a test that needs a second makes another rig.
    QSignalSpy finished;
    // The recorded arguments are the file name first and the embed choice second.
    QSignalSpy queued;
    QSignalSpy jobs;
    std::shared_ptr<RecordingExtractor::Log> extractor;
    // Owns the tree, as the tab gets just a bare pointer to it. It must live on past analyse(),
    // because the walk may still be going when that returns.
    std::unique_ptr<DataNode> tree;
};

class TestMainTabRoutines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void walkWaitsForEveryRoutine_data();
    void walkWaitsForEveryRoutine();
    void walkWaitsForAHeldCheck();
    void manySourcesWalkWithoutNesting_data();
    void manySourcesWalkWithoutNesting();
    void selectionWhileACheckRunsIsRefused();
    void oldSourcesGoAfterTheAreasHeardOfIt();

    void extractOneStream_data();
    void extractOneStream();
    void extractAllStreamsOneByOne_data();
    void extractAllStreamsOneByOne();
    void extractAllOfMatroskaInOneRun_data();
    void extractAllOfMatroskaInOneRun();
    void aStreamAlreadyExtractedIsNotExtractedAgain();
    void aSingleRunAfterAnAllRunTakesOneStream();
    void anAllRunOnAnEarlierSourceLeavesTheFlagDown();
    void abortThenExtractAgain();
    void outputStaysInsideTheOutputFolder();
    void withoutExtractorExtractionIsRefused();
    void realExtractorPullsTheSubtitleOfAClip_data();
    void realExtractorPullsTheSubtitleOfAClip();
    void kindsWithoutATool_data();
    void kindsWithoutATool();
    void routinesExtractAllSubtitlesOfEverySource_data();
    void routinesExtractAllSubtitlesOfEverySource();

    void progressPageHoldsTheBarAlone();
    void inputFileFilter_data();
    void inputFileFilter();
    void newFilesEmptyJoinedOutputs();
    void dvdFolderOfTheInputButton_data();
    void dvdFolderOfTheInputButton();
    void settingsThatRebuildTheCollector_data();
    void settingsThatRebuildTheCollector();

    void eachTitleWithItsSubtitles_data();
    void eachTitleWithItsSubtitles();
    void eachDvdTitleIsReadByItsNumber();
    void eachTitleWithoutSubtitlesQueuesAtOnce();
    void eachTitleNeedsAnOutput();

private:
    // Hands the tree to the tab as the end of an analysis it started.
    void analyse(Rig &rig, const QList<SourceSpec> &sources);
    bool waitForAnalysis(Rig &rig);
    void addAnswerRows();
};

void TestMainTabRoutines::initTestCase()
{
    // Makes the pointer type known by name at run time, which Qt needs to store such an argument,
    // for example in a queued connection.
    qRegisterMetaType<ContainerNode *>();
    loadResources();
}

// The column name has to be the one the tests give to QFETCH. Four tests share these rows, so a
// new timing added here is run by each of them.
void TestMainTabRoutines::addAnswerRows()
{
    QTest::addColumn<Answer>("how");
    QTest::newRow("answers before the call returns") << Answer::Synchronous;
    QTest::newRow("answers from the event loop") << Answer::Deferred;
}

// Puts the tab into the state a started analysis would have left, with the flag up and the GUI
// locked, then delivers the tree. Without the lock the unlock at the end would have no counterpart
// and lockBalanced() would fail.
void TestMainTabRoutines::analyse(Rig &rig, const QList<SourceSpec> &sources)
{
    rig.tree.reset(fileTree(sources));
    rig.tab.m_analyzingInput = true;
    // value(0) gives an empty spec for an empty list where first() would be invalid, so the helper
    // can be called without sources.
    rig.tab.lockGui(QStringLiteral("test analysis"), QStringList{sources.value(0).path});
    rig.tab.analyserFinished(rig.tree.get());
}

// Returns true only for exactly one finishedAnalyzing, so a walk that ends twice fails as well as
// one that does not end in time.
bool TestMainTabRoutines::waitForAnalysis(Rig &rig)
{
    // The signal may have come before analyse() returned. QSignalSpy::wait() looks for a new
    // emission, so calling it then would sit out the whole timeout.
    if (rig.finished.isEmpty())
        rig.finished.wait(TestTimeouts::ms(30000));
    return rig.finished.count() == 1;
}

// ================================================== the automatic routines

void TestMainTabRoutines::walkWaitsForEveryRoutine_data()
{
    addAnswerRows();
}

// Filters the log down to the walk's own lines and checks their order, with cropping, interlacing,
// key-frame and audio routines all taking part.
void TestMainTabRoutines::walkWaitsForEveryRoutine()
{
    QFETCH(Answer, how);
    Rig rig;
    rig.model.setValue("autoCropping", true);
    rig.model.setValue("interlaceCheck", true);
    AreaStandIns areas(&rig.tab, how, true);
    // Connected before analyse(), since synchronous areas answer during that call and the tab
    // would miss their reports.
    connect(&areas, &AreaStandIns::autocropChecking, &rig.tab, &VdxMainTab::autocropChecking);
    connect(&areas, &AreaStandIns::interlaceChecking, &rig.tab, &VdxMainTab::interlaceChecking);
    analyse(rig, {{"/media/a.avi", {}}, {"/media/b.avi", {}}, {"/media/c.avi", {}}});
    QVERIFY(waitForAnalysis(rig));
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    QVERIFY(rig.lockBalanced());

    // Every source in turn: its routines start, all of them end, then the next.
    QCOMPARE(areas.checked.size(), 3);
    QCOMPARE(areas.audioRuns, 3);
    QStringList walk;
    for (const QString &line : rig.messages.texts(LOG)) {
        if (line.contains("auto routines for source number") || line.contains("completely analysed"))
            walk << line;
    }
    // Three sources with a start and a finish line each, plus the closing line: 3 * 2 + 1 = 7.
    QCOMPARE(walk.size(), 7);
    for (int n = 1; n <= 3; ++n) {
        // Source n has its start at index 2n - 2 and its finish at 2n - 1. For n = 2 these are 2
        // and 3, so a second source that started before the first had finished would be caught.
        QVERIFY2(walk.at(2 * n - 2).contains(QStringLiteral("starting auto routines for source number: %1").arg(n)),
                 qPrintable(walk.join('\n')));
        QVERIFY(walk.at(2 * n - 1).contains(QStringLiteral("finished auto routines for source number %1.").arg(n)));
    }
    QVERIFY(walk.last().contains("Input is completely analysed"));
    QVERIFY(!rig.tab.isAnalyzingInput());
    // After the walk the tab is back on the first source. The title number shown counts from 1,
    // while the list of inputs counts from 0.
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().first());
    QCOMPARE(rig.model.getInt("currentSourceTitle"), 1);
    QCOMPARE(rig.model.getMaximum("currentSourceTitle"), 3.0);
}

// Holds one check open by hand to show that the end of the audio routines alone does not move the
// walk on.
void TestMainTabRoutines::walkWaitsForAHeldCheck()
{
    Rig rig;
    rig.model.setValue("interlaceCheck", true);
    AreaStandIns audio(&rig.tab, Answer::Synchronous, false);
    bool started = false;
    connect(&rig.tab, &VdxMainTab::currentContainer, &rig.tab, [&](ContainerNode *container) {
        // The started flag limits this to the first source. Without it the second source would
        // begin a check that nobody ends, and the walk would hang.
        if (container && !started) {
            started = true;
            rig.tab.interlaceChecking(true);
        }
    });
    analyse(rig, {{"/media/a.avi", {}}, {"/media/b.avi", {}}});
    // One turn of the event loop gives a wrongly scheduled next step the chance to show itself;
    // without it the checks below could pass too early.
    QCoreApplication::processEvents(); // whatever the walk had scheduled has run
    // The audio routines are done, the interlacing check of source 1 is not.
    QCOMPARE(audio.audioRuns, 1);
    QCOMPARE(rig.messages.containing(LOG, "starting auto routines for source number").size(), 1);
    QVERIFY(rig.tab.isAnalyzingInput());
    QVERIFY(rig.finished.isEmpty());
    // Ends the held check. The second source follows from here and brings the audio count to 2.
    rig.tab.interlaceChecking(false);
    QVERIFY(waitForAnalysis(rig));
    QCOMPARE(audio.audioRuns, 2);
    QCOMPARE(rig.messages.containing(LOG, "finished auto routines for source number").size(), 2);
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::manySourcesWalkWithoutNesting_data()
{
    addAnswerRows();
}

void TestMainTabRoutines::manySourcesWalkWithoutNesting()
{
    QFETCH(Answer, how);
    Rig rig;
    AreaStandIns areas(&rig.tab, how, false);
    QList<SourceSpec> sources;
    const int count = 300;
    for (int i = 0; i < count; ++i)
        sources << SourceSpec{QStringLiteral("/media/clip%1.avi").arg(i), {}};
    analyse(rig, sources);
    QVERIFY(waitForAnalysis(rig));
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    // Comes before the depth check for a reason: it proves there are 300 recorded addresses, so
    // the iterators taken from them can be dereferenced.
    QCOMPARE(areas.audioRuns, count);
    QCOMPARE(rig.messages.containing(LOG, "finished auto routines for source number").size(), count);
    // The audio routines of every source start at about the same stack
    // depth: each step of the walk begins afresh, none inside the one before.
    const auto [low, high] = std::minmax_element(areas.stackDepths.cbegin(), areas.stackDepths.cend());
    // Spread over the 299 steps between 300 sources, 64 KiB leaves about 219 bytes a step, too
    // little for a nested chain of signal calls but ample for small differences between two fresh
    // starts.
    QVERIFY2(*high - *low < 64 * 1024, qPrintable(QString::number(*high - *low)));
    QVERIFY(rig.lockBalanced());
}

// Tries the same selection twice, once while a check is reported running and once after it ended,
// so the running check is the only difference.
void TestMainTabRoutines::selectionWhileACheckRunsIsRefused()
{
    Rig rig;
    analyse(rig, {{"/media/a.avi", {}}, {"/media/b.avi", {}}});
    QVERIFY(waitForAnalysis(rig));
    rig.tab.autocropChecking(true);
    rig.tab.on_currentTitleSpinBox_valueChanged(2);
    // The spin box counts from 1 and the containers from 0, so title 2 appears as container 1 in
    // the message.
    QCOMPARE(rig.messages.containing(ERROR, "selectContainer 1 was called too early!").size(), 1);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().first());
    rig.tab.autocropChecking(false);
    rig.tab.on_currentTitleSpinBox_valueChanged(2);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().at(1));
}

// Follows the life of the old containers with guarded pointers: they must still exist when the
// areas are told null, so that these can let go of them, and be gone afterwards.
void TestMainTabRoutines::oldSourcesGoAfterTheAreasHeardOfIt()
{
    Rig rig;
    analyse(rig, {{"/media/a.avi", {"eng"}}, {"/media/b.avi", {}}});
    QVERIFY(waitForAnalysis(rig));
    QList<QPointer<ContainerNode>> old;
    for (ContainerNode *container : rig.tab.inputs())
        old << container;
    // Taken from the first source to show that its streams go together with their container.
    QPointer<StreamNode> stream = old.first()->subtitleStreams().first();
    bool aliveWhenToldNull = false;
    connect(&rig.tab, &VdxMainTab::currentContainer, &rig.tab, [&](ContainerNode *container) {
        if (!container)
            aliveWhenToldNull = old.first() && old.last();
    });
    rig.tab.on_dvdInputCheckBox_toggled(false); // a new input mode empties the sources
    QVERIFY(aliveWhenToldNull);
    QVERIFY(rig.tab.inputs().isEmpty());
    // deleteLater() is carried out by a returning event loop, which a test body does not have
    // here. Sending the deferred deletions by hand makes them happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old.first());
    QVERIFY(!old.last());
    QVERIFY(!stream);
}

// ======================================================= subtitle buttons

void TestMainTabRoutines::extractOneStream_data()
{
    QTest::addColumn<Answer>("how");
    QTest::addColumn<bool>("add"); // "Add" button, else "Extract"
    for (Answer how : {Answer::Synchronous, Answer::Deferred}) {
        const char *order = how == Answer::Synchronous ? "synchronous" : "deferred";
        // The timing becomes part of the row name, so a failure tells which of the four
        // combinations broke.
        QTest::addRow("%s, extract and add", order) << how << true;
        QTest::addRow("%s, extract only", order) << how << false;
    }
}

// Runs both buttons over the same choice of stream. They differ in what follows: the add button
// queues the file, the other just logs that it was extracted.
void TestMainTabRoutines::extractOneStream()
{
    QFETCH(Answer, how);
    QFETCH(bool, add);
    Rig rig;
    rig.extractor->how = how;
    analyse(rig, {{"/media/film.avi", {"eng", "ger", "fre"}}});
    QVERIFY(waitForAnalysis(rig));
    // Set for both buttons, yet only adding passes it on: the expected call ends in embed=1 for
    // add and embed=0 for extract only.
    rig.model.setValue("autoEmbedSubtitle", true);
    // Index 1 of eng, ger, fre is the German stream, which is why "ger" stands in the expected
    // call and "_1" in the mark.
    rig.tab.findChild<QComboBox *>("currentSubtitleComboBox")->setCurrentIndex(1);
    if (add)
        rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    else
        rig.tab.on_extractSubtitlePushButton_clicked();
    // A deferred run cannot have ended before the event loop turns, so the flag must still be up.
    // A synchronous one is already over at this point.
    QVERIFY(rig.tab.isExtractingSubtitles() || how == Answer::Synchronous);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isExtractingSubtitles(), TestTimeouts::ms(5000));
    QCOMPARE(rig.extractor->calls,
             QStringList{QStringLiteral("one /media/film.avi ger dvd=0 fps=25 title=1 embed=%1").arg(int(add))});
    if (!add) {
        QCOMPARE(rig.queued.size(), 0);
        QCOMPARE(rig.messages.containing(LOG, "subtitle(s) were (only) extracted").size(), 1);
        QVERIFY(rig.lockBalanced());
        return;
    }
    QCOMPARE(rig.queued.size(), 1);
    // The folder comes from the output setting but the base name from the source: film, not movie.
    QVERIFY(rig.queued.first().at(0).toString().startsWith(rig.temp.filePath("out/film_")));
    QCOMPARE(rig.queued.first().at(1).toBool(), true);
    QCOMPARE(rig.tab.extractedItems(), QStringList{"/media/film.avi_1"});
    QVERIFY(rig.extractor->tools.contains("mkvextract=" + rig.model.getString("tools_mkvextract")));
    QVERIFY(rig.lockBalanced());
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    // The run's extractor is gone once the event loop had its turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.extractor->alive, 0);
    QVERIFY(!rig.tab.subtitleExtractor());
}

void TestMainTabRoutines::extractAllStreamsOneByOne_data()
{
    QTest::addColumn<Answer>("how");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QStringList>("languages");
    const QStringList all{"eng", "ger", "eng"};
    for (Answer how : {Answer::Synchronous, Answer::Deferred}) {
        const char *order = how == Answer::Synchronous ? "synchronous" : "deferred";
        QTest::addRow("%s, no limit", order) << how << QString() << all;
        // The setting lists languages with true or false. German is switched off, so of eng, ger,
        // eng both English streams remain and the middle one is passed over.
        QTest::addRow("%s, English only", order)
            << how << QStringLiteral("English (eng - en):true ### German (ger/deu - de):false")
            << QStringList{"eng", "eng"};
    }
}

// Extracts with one extractor per stream, started one after the other, and reads the order back
// from the log.
void TestMainTabRoutines::extractAllStreamsOneByOne()
{
    QFETCH(Answer, how);
    QFETCH(QString, limit);
    QFETCH(QStringList, languages);
    Rig rig;
    rig.extractor->how = how;
    analyse(rig, {{"/media/film.avi", {"eng", "ger", "eng"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.model.setValue("limitSubLang", limit);
    rig.model.setValue("allSubtitles", true);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isExtractingSubtitles(), TestTimeouts::ms(5000));
    QStringList extracted;
    for (const QString &call : rig.extractor->calls)
        extracted << call.section(' ', 2, 2);
    QCOMPARE(extracted, languages);
    QCOMPARE(rig.queued.size(), languages.size());
    // As many extractors as streams: a finished one is not used again for the next stream.
    QCOMPARE(rig.extractor->created, languages.size());
    QVERIFY(rig.lockBalanced());
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
}

void TestMainTabRoutines::extractAllOfMatroskaInOneRun_data()
{
    addAnswerRows();
}

// The same request on a .mkv source takes the other path: a single call that covers both streams,
// where an .avi would give two.
void TestMainTabRoutines::extractAllOfMatroskaInOneRun()
{
    QFETCH(Answer, how);
    Rig rig;
    rig.extractor->how = how;
    analyse(rig, {{"/media/film.mkv", {"eng", "ger"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.model.setValue("allSubtitles", true);
    rig.model.setValue("autoEmbedSubtitle", true);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isExtractingSubtitles(), TestTimeouts::ms(5000));
    QCOMPARE(rig.extractor->calls.size(), 1);
    // Checked as a prefix, leaving the rest of the output name and the language list at the end of
    // the entry open.
    QVERIFY(rig.extractor->calls.first().startsWith("all mkv 2 into " + rig.temp.filePath("out/movie.mkv")));
    // Every file is queued; only the first with the embed choice.
    QCOMPARE(rig.queued.size(), 2);
    QCOMPARE(rig.queued.at(0).at(1).toBool(), true);
    QCOMPARE(rig.queued.at(1).at(1).toBool(), false);
    QVERIFY(rig.lockBalanced());
}

// Relies on the synchronous default of the log: each click has run to its end when it returns, so
// the counts can be compared at once.
void TestMainTabRoutines::aStreamAlreadyExtractedIsNotExtractedAgain()
{
    Rig rig;
    analyse(rig, {{"/media/film.avi", {"eng", "ger"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.model.setValue("allSubtitles", true);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QCOMPARE(rig.extractor->calls.size(), 2);
    QCOMPARE(rig.tab.extractedItems(), (QStringList{"/media/film.avi_0", "/media/film.avi_1"}));
    // Everything is marked, the last stream too: nothing starts again.
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    // The second click leaves both counts as they were and adds a single log line, and it must not
    // leave the extracting flag up.
    QCOMPARE(rig.extractor->calls.size(), 2);
    QCOMPARE(rig.queued.size(), 2);
    QCOMPARE(rig.messages.containing(LOG, "No more subtitles to extract").size(), 1);
    QVERIFY(!rig.tab.isExtractingSubtitles());

    // Marks taken by a later single run are passed over as well.
    Rig second;
    analyse(second, {{"/media/film.avi", {"eng", "ger", "fre"}}});
    QVERIFY(waitForAnalysis(second));
    // Index 2 is the French stream, extracted first by itself. The run over all streams then takes
    // the two others, which gives fre, eng, ger.
    second.tab.findChild<QComboBox *>("currentSubtitleComboBox")->setCurrentIndex(2);
    second.tab.on_extractAndAddSubtitlePushButton_clicked();
    second.model.setValue("allSubtitles", true);
    second.tab.on_extractAndAddSubtitlePushButton_clicked();
    QStringList languages;
    for (const QString &call : second.extractor->calls)
        languages << call.section(' ', 2, 2);
    QCOMPARE(languages, (QStringList{"fre", "eng", "ger"}));
}

// An abort must also end the stream-by-stream mode. If that outlived the run, the later single
// extraction would go on to further streams.
void TestMainTabRoutines::aSingleRunAfterAnAllRunTakesOneStream()
{
    Rig rig;
    analyse(rig, {{"/media/film.avi", {"eng", "ger", "fre"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.model.setValue("allSubtitles", true);
    rig.tab.findChild<QComboBox *>("currentSubtitleComboBox")->setCurrentIndex(0);
    rig.extractor->abortRuns = true; // the stream-by-stream run is aborted at once
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    // One call for three streams shows that the abort stopped the sequence instead of moving it on
    // to the next stream.
    QCOMPARE(rig.extractor->calls.size(), 1);
    QVERIFY(!rig.tab.isExtractingSubtitles());
    rig.extractor->abortRuns = false;
    rig.model.setValue("allSubtitles", false);
    rig.tab.findChild<QComboBox *>("currentSubtitleComboBox")->setCurrentIndex(1);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    // Only the chosen stream: the earlier run's stream-by-stream mode is over.
    QCOMPARE(rig.extractor->calls.size(), 2);
    QVERIFY(rig.extractor->calls.last().contains(" ger "));
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QVERIFY(rig.lockBalanced());
}

// Selecting another source is refused while subtitles are being extracted, so a flag left up after
// the last stream would show as an error on the next selection.
void TestMainTabRoutines::anAllRunOnAnEarlierSourceLeavesTheFlagDown()
{
    Rig rig;
    rig.extractor->how = Answer::Deferred;
    analyse(rig, {{"/media/a.avi", {"eng", "ger"}}, {"/media/b.avi", {"eng"}}});
    QVERIFY(waitForAnalysis(rig));
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().first());
    rig.model.setValue("allSubtitles", true);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isExtractingSubtitles(), TestTimeouts::ms(5000));
    QCOMPARE(rig.extractor->calls.size(), 2);
    rig.tab.on_currentTitleSpinBox_valueChanged(2);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().at(1));
    QVERIFY(rig.messages.containing(ERROR, "was called too early").isEmpty());
}

// Starts the second run without letting the event loop turn in between, so the first run's
// deferred end is still pending when its successor begins.
void TestMainTabRoutines::abortThenExtractAgain()
{
    Rig rig;
    rig.extractor->how = Answer::Deferred;
    analyse(rig, {{"/media/film.avi", {"eng", "ger"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QVERIFY(rig.tab.isExtractingSubtitles());
    // A guarded pointer, since the tab lets go of its extractor as soon as the abort is reported.
    QPointer<SubtitleExtraction> running = rig.tab.subtitleExtractor();
    QVERIFY(running);
    // The main window aborts the run; the extractor reports it.
    emit running->aborted();
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QVERIFY(!rig.tab.subtitleExtractor());
    QVERIFY(rig.lockBalanced());
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QCOMPARE(rig.extractor->calls.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isExtractingSubtitles(), TestTimeouts::ms(5000));
    // The aborted run's deferred end, if any, reached nobody.
    QCOMPARE(rig.queued.size(), 1);
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::outputStaysInsideTheOutputFolder()
{
    Rig rig;
    // Cut at its last dot, "...avi" leaves "..", which in a path means the parent folder.
    analyse(rig, {{"/media/...avi", {"eng"}}, {"/media/film.avi", {"eng"}}});
    QVERIFY(waitForAnalysis(rig));
    // The name of the first source would lead out of the output folder.
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    // The refusal comes before the extractor is asked, so the log stays empty. The second source
    // then shows that the tab is still usable.
    QCOMPARE(rig.extractor->calls, QStringList());
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QCOMPARE(rig.messages.containing(ERROR, "No subtitle output name can be made").size(), 1);
    rig.tab.on_currentTitleSpinBox_valueChanged(2);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QCOMPARE(rig.extractor->calls.size(), 1);
    QVERIFY(rig.queued.first().at(0).toString().startsWith(rig.temp.filePath("out/film_")));
}

// Without a factory the click must fail with a message and leave neither the flag nor the GUI lock
// behind.
void TestMainTabRoutines::withoutExtractorExtractionIsRefused()
{
    Rig rig;
    rig.tab.setSubtitleExtractorFactory(nullptr);
    analyse(rig, {{"/media/film.avi", {"eng"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    QCOMPARE(rig.messages.containing(ERROR, "Subtitle extraction is not available.").size(), 1);
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::realExtractorPullsTheSubtitleOfAClip_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("the chosen stream") << false;
    QTest::newRow("all streams in one run") << true;
}

// The clip made by ffmpeg, analysed by the real tools, its SRT stream
// extracted for the queue by the real mkvextract into the temp folder.
void TestMainTabRoutines::realExtractorPullsTheSubtitleOfAClip()
{
    QFETCH(bool, all);
    const QString mkvextract = QStandardPaths::findExecutable(QStringLiteral("mkvextract"));
    REQUIRE_TOOLS("mkvextract", "mediainfo");
    Rig rig;
    // A name that would do harm if it were ever read by a shell or as an option.
    const QString clip = rig.temp.filePath(QStringLiteral("-x \"y\" $(touch z); 'w'.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), clip));
    rig.tab.setSubtitleExtractorFactory([](QObject *parent, SelectionHelper *helper, const QString &version) {
        return new SubtitleExtractor(parent, helper, version);
    });
    // Has to come before setInput(), which starts the real analysis; the fixture tree and
    // analyse() are not used in this test.
    useRealTools(rig.model, rig.tab, rig.temp.path());
    rig.tab.setInput(clip);
    QVERIFY(waitForAnalysis(rig));
    QCOMPARE(rig.tab.inputs().size(), 1);
    QCOMPARE(rig.tab.inputs().first()->subtitleStreams().size(), 1);
    rig.model.setValue("allSubtitles", all);
    rig.tab.on_extractAndAddSubtitlePushButton_clicked();
    // Holds for both rows, because the real tool is a separate process whose end is reported from
    // the event loop.
    QVERIFY(rig.tab.isExtractingSubtitles());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isExtractingSubtitles(), TestTimeouts::ms(30000));
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    QCOMPARE(rig.queued.size(), 1);
    const QString file = rig.queued.first().at(0).toString();
    // Extracted for the queue: into the temp folder, not the output folder.
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(rig.model.getString("tempPath")).absolutePath());
    QCOMPARE(QDir(rig.temp.filePath("out")).entryList(QDir::Files), QStringList());
    QVERIFY2(file.endsWith(".srt"), qPrintable(file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("-->"));
    // The odd name must arrive unchanged, with quotes, dollar sign and semicolon neither removed
    // nor escaped.
    QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("-x \"y\" $(touch z); 'w'")));
    // Had a shell seen the name, its touch command would have left a file z in the current folder.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath("z")));
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::kindsWithoutATool_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("dvd");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");
    // The kind is told by the extension for MP4 and transport streams but by the dvd flag for a
    // DVD title, whose stream type is the same as in the MP4 row.
    QTest::newRow("MP4") << "/media/film.mp4" << false << "MP4Box, which takes it out, is not installed" << "S_VOBSUB";
    QTest::newRow("transport stream") << "/media/film.m2ts" << false << "tsMuxeR, which takes it out, is not installed"
                                      << "S_HDMV/PGS";
    QTest::newRow("DVD title") << "/media/VIDEO_TS" << true << "mencoder, which takes it out, is not installed"
                               << "S_VOBSUB";
}

// Debian ships no tool for these: the run is refused, said why, and ends.
void TestMainTabRoutines::kindsWithoutATool()
{
    QFETCH(QString, input);
    QFETCH(bool, dvd);
    QFETCH(QString, message);
    QFETCH(QString, type);
    MessageRecorder messages;
    auto *root = new DataNode(QStringLiteral("Subtitle"), QStringLiteral("0"));
    new DataNode(QStringLiteral("Typ"), type, root);
    new DataNode(QStringLiteral("SubtitleID"), QStringLiteral("1"), root);
    // Lives on the stack and is passed by address. The test waits for the abort before it returns,
    // so the stream is still there when the extractor reports.
    StreamNode stream(nullptr, input);
    stream.setData(QStringLiteral("Subtitle"), root);
    SubtitleExtractor extractor(nullptr, nullptr, QString());
    // Gives a path for mkvextract alone, so the tool named in the expected message is one the
    // extractor was given no path for.
    extractor.setTool(QStringLiteral("mkvextract"), QStringLiteral("/bin/false"));
    QSignalSpy aborted(&extractor, &SubtitleExtraction::aborted);
    // subtitleExtracted exists with a single file and with a list, so the overload has to be named
    // for the spy.
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractSubtitle(&stream, dvd, QStringLiteral("25"), 1, QDir::tempPath() + "/x", false, QString(), false);
    // Passes only if the abort comes after extractSubtitle() has returned. A refusal emitted
    // inside the call would be recorded earlier and let this wait time out.
    QVERIFY(aborted.wait(TestTimeouts::ms(5000)));
    QCOMPARE(aborted.size(), 1);
    QVERIFY(extracted.isEmpty());
    QCOMPARE(messages.containing(ERROR, message).size(), 1);
}

void TestMainTabRoutines::routinesExtractAllSubtitlesOfEverySource_data()
{
    addAnswerRows();
}

// Makes extraction part of the walk: the streams of a source are taken while it is current, and
// the walk goes on when they are done.
void TestMainTabRoutines::routinesExtractAllSubtitlesOfEverySource()
{
    QFETCH(Answer, how);
    Rig rig;
    rig.extractor->how = how;
    rig.model.setValue("subtitlePassthroughAll", true);
    AreaStandIns areas(&rig.tab, how, false);
    analyse(rig, {{"/media/a.avi", {"eng", "ger"}}, {"/media/b.avi", {}}, {"/media/c.avi", {"fre"}}});
    QVERIFY(waitForAnalysis(rig));
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    QStringList extracted;
    for (const QString &call : rig.extractor->calls)
        extracted << call.section(' ', 1, 2);
    // The source without subtitles adds no call, yet it still counts among the three finished
    // sources below.
    QCOMPARE(extracted, (QStringList{"/media/a.avi eng", "/media/a.avi ger", "/media/c.avi fre"}));
    QCOMPARE(rig.queued.size(), 3);
    QCOMPARE(rig.messages.containing(LOG, "finished auto routines for source number").size(), 3);
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QVERIFY(!rig.tab.isAnalyzingInput());
    QVERIFY(rig.lockBalanced());
    // A later choice of another source is not refused.
    rig.tab.on_currentTitleSpinBox_valueChanged(3);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().at(2));
}

// ============================================================ input choice

void TestMainTabRoutines::progressPageHoldsTheBarAlone()
{
    Rig rig;
    QVERIFY(!rig.tab.findChild<QLabel *>("progressLabel"));
    QVERIFY(rig.tab.findChild<QProgressBar *>("codingProgressBar"));
    rig.tab.hideDonateButton();
    // Setting the texts again after the removal shows that the translation code does not touch
    // widgets that have gone.
    rig.tab.retranslateUi(); // texts of the removed widgets go nowhere
    QVERIFY(!rig.tab.findChild<QPushButton *>("donatePushButton"));
    QVERIFY(!rig.tab.findChild<QLabel *>("progressLabel"));
}

void TestMainTabRoutines::inputFileFilter_data()
{
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("filter");
    QTest::newRow("no restriction") << QString() << "Input (*.*)";
    // One entry combines the extensions and one more follows for each, joined by ";; ", so two
    // extensions make three entries and a single one makes two.
    QTest::newRow("two extensions") << "mkv;mp4" << "Input( *.mkv *.mp4);; *.mkv;; *.mp4";
    QTest::newRow("one extension") << "avi" << "Input( *.avi);; *.avi";
}

void TestMainTabRoutines::inputFileFilter()
{
    QFETCH(QString, extensions);
    Rig rig;
    rig.model.setValue("onlySupportInputExtensions", extensions);
    QTEST(rig.tab.inputFileFilter(), "filter");
    // No file answer was prepared, so the presenter records the request and returns nothing. The
    // recorded filter must be the one the tab computes.
    rig.tab.on_inputPushButton_clicked(); // the dialog is cancelled
    QCOMPARE(rig.presenter.requests.last().filter, rig.tab.inputFileFilter());
}

void TestMainTabRoutines::newFilesEmptyJoinedOutputs()
{
    Rig rig;
    // Switched off so that the tab does not fill in an output name of its own, which would hide
    // whether the joined outputs were emptied.
    rig.model.setValue("generateOutputName", false);
    const QString joined = rig.temp.filePath("a.mkv") + " :*: " + rig.temp.filePath("b.mkv");
    rig.model.setValue("output", joined);
    // Confirms that the model accepted the joined value; otherwise the empty string further down
    // would prove nothing.
    QCOMPARE(rig.model.getString("output"), joined);
    rig.presenter.fileAnswers << rig.temp.filePath("missing.mkv");
    rig.tab.on_inputPushButton_clicked();
    QCOMPARE(rig.presenter.requests.last().title, QStringLiteral("Select input file"));
    QCOMPARE(rig.model.getString("output"), QString());
    // The chosen file does not exist, but an analysis is started for it. Waiting for its end keeps
    // the rig from being torn down in the middle and lets the lock be checked.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isAnalyzingInput(), TestTimeouts::ms(30000));
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::dvdFolderOfTheInputButton_data()
{
    QTest::addColumn<QStringList>("files"); // below the chosen folder
    QTest::addColumn<QString>("analysed");  // the folder handed to the analysis, empty when refused
    QTest::newRow("VIDEO_TS chosen") << QStringList{"VTS_01_1.VOB"} << ".";
    QTest::newRow("its parent chosen") << QStringList{"VIDEO_TS/VTS_02_1.VOB"} << "VIDEO_TS";
    QTest::newRow("lower-case copy, parent chosen") << QStringList{"video_ts/vts_03_1.vob"} << "video_ts";
    // Sets numbered 10 and above do not count as a DVD by themselves, so this row expects the same
    // refusal as a folder without title sets.
    QTest::newRow("title sets from 10 on only") << QStringList{"VIDEO_TS/VTS_10_1.VOB"} << QString();
    QTest::newRow("no title set") << QStringList{"VIDEO_TS/VIDEO_TS.IFO"} << QString();
}

void TestMainTabRoutines::dvdFolderOfTheInputButton()
{
    QFETCH(QStringList, files);
    QFETCH(QString, analysed);
    Rig rig;
    QTemporaryDir disc;
    for (const QString &file : files) {
        // For a file directly in the chosen folder the path is ".", which mkpath accepts because
        // it already exists.
        QVERIFY(QDir(disc.path()).mkpath(QFileInfo(file).path()));
        QFile empty(disc.filePath(file));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // DVD mode has to be on before the button is pressed, as it decides that a folder is asked for
    // instead of a file.
    rig.tab.on_dvdInputCheckBox_toggled(true);
    rig.presenter.fileAnswers << disc.path();
    rig.tab.on_inputPushButton_clicked();
    QCOMPARE(rig.presenter.requests.last().title, QStringLiteral("Select DVD folder"));
    if (analysed.isEmpty()) {
        QCOMPARE(rig.messages.containing(ERROR, "NO *.VOB files detected").size(), 1);
        QVERIFY(!rig.tab.isAnalyzingInput());
        return;
    }
    // cleanPath removes the "/." that the first row would otherwise leave at the end of the
    // folder, so the text matches the log line.
    const QString folder = QDir::cleanPath(disc.filePath(analysed));
    QVERIFY2(rig.messages.contains(LOG, "Analyzing: " + folder), qPrintable(rig.messages.texts(LOG).join('\n')));
    QVERIFY(rig.messages.containing(ERROR, "NO *.VOB files detected").isEmpty());
    // The empty files yield nothing; the analysis still ends.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isAnalyzingInput(), TestTimeouts::ms(60000));
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::settingsThatRebuildTheCollector_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("nothing the tab knows") << "defaultContainer" << false;
    QTest::newRow("aspect ratio waits for the next set-up") << "preferOriginalAspectRatio" << false;
    QTest::newRow("frame rate") << "preferOriginalFrameRate" << true;
    QTest::newRow("playlist minimum") << "ignoreMplsBelow" << true;
    QTest::newRow("playlist video count") << "ignoreEntriesWithLessThanVideo" << true;
}

void TestMainTabRoutines::settingsThatRebuildTheCollector()
{
    QFETCH(QString, field);
    QFETCH(bool, rebuilt);
    Rig rig;
    // Builds the first collector, since the comparison below needs one to start from.
    rig.tab.updateCollectorTools();
    // A guarded pointer keeps the comparison right when the old collector is deleted: it becomes
    // null and cannot be mistaken for a new object at the same address.
    QPointer<VdxInfoCollector> before = rig.tab.infoCollector();
    QVERIFY(before);
    GlobalDataModel global;
    // Names a single changed field, so the row shows the effect of that field alone.
    rig.tab.update(&global, QSet<QString>{field});
    QCOMPARE(rig.tab.infoCollector() != before.data(), rebuilt);
}

// ================================================ each title, then queue

void TestMainTabRoutines::eachTitleWithItsSubtitles_data()
{
    addAnswerRows();
}

// Follows the whole sequence: for each title its streams are extracted one by one and then its job
// is queued.
void TestMainTabRoutines::eachTitleWithItsSubtitles()
{
    QFETCH(Answer, how);
    Rig rig;
    rig.extractor->how = how;
    // The second source has a subtitle stream but no video. Nothing is extracted from it, yet it
    // still gets a job, which is why three jobs are expected but only three calls for four
    // streams.
    analyse(rig, {{"/media/a.avi", {"eng", "ger"}}, {"/media/audio.avi", {"eng"}, false}, {"/media/c.avi", {"fre"}}});
    QVERIFY(waitForAnalysis(rig));
    rig.model.setValue("autoAddAllSubtitle", true);
    // Starting on the last title shows that the sequence begins at title 1 wherever the user
    // happens to be.
    rig.tab.on_currentTitleSpinBox_valueChanged(3);
    QList<int> queuedTitles;
    // The spy merely counts; this notes which title was current at the moment each job was queued,
    // to show that a job does not slip to its neighbour.
    connect(&rig.mediator, &MainTabMediator::addJobToQueue, &rig.tab,
            [&] { queuedTitles << rig.model.getInt("currentSourceTitle"); });
    rig.tab.on_encodeEachTitlePushButton_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(rig.jobs.size(), 3, TestTimeouts::ms(5000));
    // Each title's own streams, named after its own input; the title
    // without video is passed over.
    QCOMPARE(rig.extractor->calls, (QStringList{"one /media/a.avi eng dvd=0 fps=25 title=1 embed=0",
                                                "one /media/a.avi ger dvd=0 fps=25 title=1 embed=0",
                                                "one /media/c.avi fre dvd=0 fps=25 title=3 embed=0"}));
    QCOMPARE(rig.tab.extractedItems(), (QStringList{"/media/a.avi_0", "/media/a.avi_1", "/media/c.avi_0"}));
    QCOMPARE(queuedTitles, (QList<int>{1, 2, 3}));
    QCOMPARE(rig.model.getInt("currentSourceTitle"), 3);
    QVERIFY(rig.model.getBool("generateOutputName"));
    // The sequence is over: the flag is down and a later selection works.
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QVERIFY(rig.lockBalanced());
    QVERIFY2(rig.messages.texts(ERROR).isEmpty(), qPrintable(rig.messages.texts(ERROR).join(QLatin1Char(10))));
    rig.tab.on_currentTitleSpinBox_valueChanged(1);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().first());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.extractor->alive, 0);
}

// DVD titles as the tab holds them after an analysis that dropped title 1:
// each title's streams are read from the disc by the title's own number.
void TestMainTabRoutines::eachDvdTitleIsReadByItsNumber()
{
    Rig rig;
    rig.model.setValue("DVDSupport", true);
    rig.model.setValue("autoAddAllSubtitle", true);
    const QString disc = QStringLiteral("/discs/MOVIE/VIDEO_TS");
    for (const char *name : {"Title_02", "Title_05"}) {
        auto *title = new ContainerNode();
        // Hands each title to the tab, which as its parent deletes it; the test keeps no pointer
        // of its own.
        title->setParent(&rig.tab);
        title->setType(QStringLiteral("DVD"));
        // The number in the name is what the extractor must receive. "Title_05" stands second in
        // the list, so passing on the position would give 2 instead of 5.
        title->setInput(QLatin1String(name));
        title->setSource(disc);
        auto *videoInfo = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"));
        new DataNode(QStringLiteral("Frame rate"), QStringLiteral("25"), videoInfo);
        auto *video = new StreamNode(title, disc);
        video->setData(QStringLiteral("Video"), videoInfo);
        title->addStream(video);
        for (const char *language : {"ger", "eng"}) { // added last, listed first
            auto *info = new DataNode(QStringLiteral("Subtitle"), QStringLiteral("0"));
            new DataNode(QStringLiteral("Language"), QLatin1String(language), info);
            new DataNode(QStringLiteral("Typ"), QStringLiteral("S_VOBSUB"), info);
            auto *subtitle = new StreamNode(title, disc);
            subtitle->setData(QStringLiteral("Subtitle"), info);
            title->addStream(subtitle);
        }
        rig.tab.m_inputs << title;
    }
    // The current container, the title number and its maximum have to agree with the list, since
    // no analysis ran to set them. With a maximum below 2 the second title would be out of range.
    rig.tab.m_currentContainer = rig.tab.m_inputs.first();
    rig.model.setValue("currentSourceTitle", 1);
    rig.mediator.setMaximum(QStringLiteral("currentSourceTitle"), 2);
    rig.tab.on_encodeEachTitlePushButton_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(rig.jobs.size(), 2, TestTimeouts::ms(5000));
    QCOMPARE(rig.extractor->calls, (QStringList{"one /discs/MOVIE/VIDEO_TS eng dvd=1 fps=25 title=2 embed=0",
                                                "one /discs/MOVIE/VIDEO_TS ger dvd=1 fps=25 title=2 embed=0",
                                                "one /discs/MOVIE/VIDEO_TS eng dvd=1 fps=25 title=5 embed=0",
                                                "one /discs/MOVIE/VIDEO_TS ger dvd=1 fps=25 title=5 embed=0"}));
    // Both titles share one disc path, so the marks are built from the title names. Built from the
    // path, the second title's streams would look already extracted.
    QCOMPARE(rig.tab.extractedItems(),
             (QStringList{"Title_02_0", "Title_02_1", "Title_05_0", "Title_05_1"}));
    QVERIFY(!rig.tab.isExtractingSubtitles());
    QVERIFY(rig.lockBalanced());
}

void TestMainTabRoutines::eachTitleWithoutSubtitlesQueuesAtOnce()
{
    Rig rig;
    analyse(rig, {{"/media/a.avi", {"eng"}}, {"/media/b.avi", {}}});
    QVERIFY(waitForAnalysis(rig));
    rig.tab.on_encodeEachTitlePushButton_clicked();
    // Checked straight after the click, without turning the event loop: with autoAddAllSubtitle
    // left alone there is no extraction to wait for, even though the first title has a subtitle.
    QCOMPARE(rig.jobs.size(), 2);
    QCOMPARE(rig.extractor->calls, QStringList());
}

void TestMainTabRoutines::eachTitleNeedsAnOutput()
{
    Rig rig;
    analyse(rig, {{"/media/a.avi", {"eng"}}});
    QVERIFY(waitForAnalysis(rig));
    // Emptied after the analysis, so the missing output is met at the click. The request is
    // dropped as a whole, with one popup and no job.
    rig.model.setValue("output", QString());
    rig.tab.on_encodeEachTitlePushButton_clicked();
    QCOMPARE(rig.jobs.size(), 0);
    QCOMPARE(rig.messages.containing(POPUP, "Doing nothing, since output is not specified!").size(), 1);
}

// Several classes with Q_OBJECT are defined in this source itself, so the moc include has to
// follow for their signals and slots to link.
QTEST_MAIN(TestMainTabRoutines)
#include "tst_maintabroutines.moc"
