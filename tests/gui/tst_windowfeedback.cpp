// What the main window tells a user after the first conversion, through the
// real window and the real tools: a cancelled input dialog changes nothing,
// the output field takes typed text, a refused "Add to Queue" says why beside
// the button, a job without its input's sound says so (every such job), finished jobs
// read back finished after a restart, the title shows progress only while a
// job runs, a folder that can't be opened is named, and the window shows
// names a user knows instead of internal ones and placeholders.
#include "audio/AudioModel.h"
#include "audio/VdxAudioTab.h"
#include "core/gui/ButtonIcons.h"
#include "core/gui/Presenter.h"
#include "core/gui/VdxTabWidget.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/MessageText.h"
#include "core/models/GlobalDataModel.h"
#include "core/process/ToolProcess.h"
#include "core/tables/ResourceTables.h"
#include "filtering/resize/VdxResizeTab.h"
#include "gui/VidraxMainWindow.h"
#include "gui/config/VdxMiscTab.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "gui/stats/AVStats.h"
#include "input/InputTabTools.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListAutosave.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A notice's first item, without the mark a list of several gives it.
QString firstItem(const QString &notice)
{
    const QString first = notice.section(QLatin1Char('\n'), 0, 0);
    return first.startsWith(QStringLiteral("• ")) ? first.mid(2) : first;
}

// ffmpeg reading a generated picture at its own rate and never ending by
// itself: it runs until it is stopped. Its length makes each second of it
// one percent.
QString endlessJob(const QString &parentId, const QString &output)
{
    Job job = ffmpegJobRecord(parentId, output, QStringLiteral("2500/25"), {QStringLiteral("-re")}, {});
    job.setTempPath(QFileInfo(output).path());
    return job.toString();
}

// Every text a user reads on a widget: labels, buttons, group titles.
QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        texts << button->text();
    return texts;
}

} // namespace

class TestWindowFeedback : public QObject
{
    Q_OBJECT

private:
    // A window of the test's own settings folder with the real tools and
    // the versions the tool check reads from them.
    std::unique_ptr<VidraxMainWindow> makeWindow(const QString &settings)
    {
        QDir().mkpath(settings);
        auto window = makeTestMainWindow(m_startTime, settings);
        GlobalDataModel *global = window->globalModel();
        for (const char *name : {"mediainfo", "mplayer", "mencoder"})
            global->setValue(QLatin1String(name), QStandardPaths::findExecutable(QLatin1String(name)));
        global->setValue(QStringLiteral("defaultTempPath"), m_temp);
        global->setValue(QStringLiteral("defaultOutputPath"), m_output);
        useRealTools(*window->mainTabModel(), *window->mainTab(), m_temp);
        useRealToolVersions(*window, {QStringLiteral("x264"), QStringLiteral("mkvmerge"), QStringLiteral("mkvextract"),
                                      QStringLiteral("sox")});
        return window;
    }

    QWidget *mainWidget(const char *name) const
    {
        return m_window->mainTab()->findChild<QWidget *>(QLatin1String(name));
    }

    // An output of its own for the next job: no job of the test writes
    // over another's.
    void useOutput(const QString &name)
    {
        m_window->mainTabModel()->setValue(QStringLiteral("output"), QDir(m_output).filePath(name + ".mkv"));
    }

    void clickAddToQueue()
    {
        auto *add = qobject_cast<QAbstractButton *>(mainWidget("addToQueuePushButton"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
    }

    // The main tab's output field, typed into and confirmed with Return.
    void typeOutput(const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(mainWidget("outputLineEdit"));
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void cancelledInputDialogChangesNothing_data();
    void cancelledInputDialogChangesNothing();
    void audioListShowsTheStreams();
    void rangeAndResolutionShowOnlyWithAnInput();
    void typedOutputIsTheJobsOutput_data();
    void typedOutputIsTheJobsOutput();
    void refusedAddToQueueSaysWhyBesideIt_data();
    void refusedAddToQueueSaysWhyBesideIt();
    void jobWithoutTheInputsSoundIsToldForEveryJob();
    void autoAddThatQueuesNoStreamIsTold();
    void finishedJobReadsBackFinishedAfterARestart();
    void titleShowsProgressOnlyWhileAJobRuns_data();
    void titleShowsProgressOnlyWhileAJobRuns();
    void stoppedJobWaitsForTheUser();
    void closeCheckNamesTheWaitingJobs();
    void closeCheckFollowsTheQueue();
    void previewWithoutAnInputAnswers();
    void outputFolderThatDoesNotOpenIsNamed_data();
    void outputFolderThatDoesNotOpenIsNamed();
    void defaultsListsShowAreaTitles();
    void outputButtonsNameEveryOfferedExtension_data();
    void outputButtonsNameEveryOfferedExtension();
    void textsHaveNoDoubledBlanks();
    void simpleModeOutputTakesTypedText();
    void handlingLabelsReadAsEnabled();
    void allJobsButtonsLookUnlikeTheirSingles();

private:
    QTime m_startTime = QTime::currentTime();
    QTemporaryDir m_dir;
    QString m_clip;
    QString m_output;
    QString m_temp;
    RecordingPresenter m_presenter;
    Platform::MemoryCredentialStore m_store;
    std::unique_ptr<VidraxMainWindow> m_window;
};

void TestWindowFeedback::initTestCase()
{
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "mkvextract", "mkvinfo", "x264", "sox");
    QVERIFY(m_dir.isValid());
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    m_clip = m_dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(sample, m_clip));
    m_output = m_dir.filePath(QStringLiteral("out"));
    m_temp = m_dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(m_output) && QDir().mkpath(m_temp));

    // The shared window: the clip opened with the input button, every audio
    // stream going to the audio queue.
    m_window = makeWindow(m_dir.filePath(QStringLiteral("settings")));
    MainTabModel *model = m_window->mainTabModel();
    model->setValue(QStringLiteral("generateOutputName"), true);
    model->setValue(QStringLiteral("audioHandling"), MainTabModel::translated("auto add (all)"));
    QSignalSpy analysed(m_window->mainTab(), &VdxMainTab::finishedAnalyzing);
    m_presenter.fileAnswers << m_clip;
    QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget("inputPushButton")), Qt::LeftButton);
    QVERIFY(analysed.count() > 0 || analysed.wait(TestTimeouts::ms(90000)));
    QVERIFY(m_window->mainTab()->currentContainerNode());
}

void TestWindowFeedback::cleanupTestCase()
{
    m_window.reset();
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

void TestWindowFeedback::init()
{
    m_presenter.requests.clear();
    m_presenter.fileAnswers.clear();
}

void TestWindowFeedback::cancelledInputDialogChangesNothing_data()
{
    QTest::addColumn<QString>("mode");   // the kind of input the tab is set to
    QTest::addColumn<QString>("answer"); // the dialog's answer: empty when cancelled; %D: a folder without a disc
    QTest::newRow("file dialog cancelled") << "file" << "";
    QTest::newRow("DVD folder dialog cancelled") << "DVD" << "";
    QTest::newRow("DVD folder without a title") << "DVD" << "%D";
    QTest::newRow("Blu-ray playlist dialog cancelled") << "Blu-ray" << "";
    QTest::newRow("Blu-ray folder without playlists") << "Blu-ray" << "%D";
}

// The input dialog closed with Escape, or answered with a folder that holds
// no disc: the input, its analysis, its statistics, the output, the queues
// and the title stay. Files: the analysed clip. A disc mode, whose box lets
// go of the clip, is tried on a window of its own holding an earlier disc
// input.
void TestWindowFeedback::cancelledInputDialogChangesNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, answer);
    std::unique_ptr<VidraxMainWindow> fresh;
    VidraxMainWindow *window = m_window.get();
    if (mode != QLatin1String("file")) {
        fresh = makeWindow(m_dir.filePath(QStringLiteral("disc ") + mode));
        window = fresh.get();
        const char *box = mode == QLatin1String("DVD") ? "dvdInputCheckBox" : "bluraySupportCheckBox";
        QTest::mouseClick(window->mainTab()->findChild<QAbstractButton *>(QLatin1String(box)), Qt::LeftButton);
        window->mainTabModel()->setValue(QStringLiteral("input"), m_dir.filePath(QStringLiteral("earlier disc")));
        window->mainTabModel()->setValue(QStringLiteral("output"), QDir(m_output).filePath("earlier disc.mkv"));
    }
    // A folder with a Blu-ray's folders but no playlist, and no DVD title.
    const QString noDisc = m_dir.filePath(QStringLiteral("no disc"));
    QVERIFY(QDir().mkpath(QDir(noDisc).filePath(QStringLiteral("BDMV/PLAYLIST"))));
    answer.replace(QStringLiteral("%D"), noDisc);
    MainTabModel *model = window->mainTabModel();
    auto *field = window->mainTab()->findChild<QLineEdit *>(QStringLiteral("inputLineEdit"));
    QVERIFY(field);
    QStringList fields{QStringLiteral("input"), QStringLiteral("output"), QStringLiteral("DVDSupport"),
                       QStringLiteral("BluraySupport"), QStringLiteral("selectionStart")};
    QStringList before;
    for (const QString &name : qAsConst(fields))
        before << model->getString(name);
    const QString shownInput = field->text();
    ContainerNode *container = window->mainTab()->currentContainerNode();
    const QString title = window->windowTitle();
    if (window == m_window.get())
        QVERIFY2(title.contains(QStringLiteral("Current input")), qPrintable(title));
    QStringList statistics;
    for (const QLabel *label : window->statisticsPanel()->findChildren<QLabel *>())
        statistics << (label->isHidden() ? QString() : label->text());
    if (window == m_window.get()) {
        auto *format = window->statisticsPanel()->findChild<QLabel *>(QStringLiteral("videoFormatLabel"));
        QVERIFY(format && !format->text().isEmpty() && format->text() != QStringLiteral("?"));
    }
    const QString audioQueue = window->audioModel()->getString(QStringLiteral("audioQueue"));
    if (window == m_window.get())
        QVERIFY(!audioQueue.isEmpty());
    QSignalSpy cleared(window->mainTab(), &VdxMainTab::clearQueues);
    const int dialogs = m_presenter.requests.size();

    m_presenter.fileAnswers << answer;
    QTest::mouseClick(qobject_cast<QAbstractButton *>(window->mainTab()->findChild<QWidget *>("inputPushButton")),
                      Qt::LeftButton);
    QCOMPARE(m_presenter.requests.size() > dialogs, true);
    const RecordingPresenter::Kind kind = mode == QLatin1String("file") ? RecordingPresenter::Kind::OpenFileNames
                                                                        : RecordingPresenter::Kind::ExistingDirectory;
    QCOMPARE(m_presenter.requests.at(dialogs).kind, kind);
    QStringList after;
    for (const QString &name : qAsConst(fields))
        after << model->getString(name);
    QCOMPARE(after, before);
    QCOMPARE(field->text(), shownInput);
    QCOMPARE(window->mainTab()->currentContainerNode(), container);
    QCOMPARE(window->windowTitle(), title);
    QStringList statisticsAfter;
    for (const QLabel *label : window->statisticsPanel()->findChildren<QLabel *>())
        statisticsAfter << (label->isHidden() ? QString() : label->text());
    QCOMPARE(statisticsAfter, statistics);
    QCOMPARE(window->audioModel()->getString(QStringLiteral("audioQueue")), audioQueue);
    QCOMPARE(cleared.count(), 0);
    QVERIFY(!window->mainTab()->isAnalyzingInput());
    QVERIFY(window->isEnabled());
}

void TestWindowFeedback::typedOutputIsTheJobsOutput_data()
{
    QTest::addColumn<QString>("typed");    // %O: the output folder
    QTest::addColumn<QString>("expected"); // the output the job writes
    QTest::newRow("a whole path") << "%O/typed one.mkv"
                                  << "%O/typed one.mkv";
    QTest::newRow("a bare name") << "bare.mkv"
                                 << "%O/bare.mkv";
    QTest::newRow("no extension: the default container's") << "%O/plain"
                                                           << "%O/plain.mkv";
}

// Typed into the main tab's output field (not chosen with the button), the
// name is what "Add to Queue" writes.
void TestWindowFeedback::typedOutputIsTheJobsOutput()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    typed.replace(QStringLiteral("%O"), m_output);
    expected.replace(QStringLiteral("%O"), m_output);
    m_window->globalModel()->setValue(QStringLiteral("defaultContainer"), QStringLiteral("mkv"));
    // "Generate:" on makes the names and greys the field; off, the user's.
    MainTabModel *model = m_window->mainTabModel();
    auto *generate = qobject_cast<QAbstractButton *>(mainWidget("autoOutputCheckBox"));
    QVERIFY(generate && generate->isChecked());
    QVERIFY(!mainWidget("outputLineEdit")->isEnabled());
    QTest::mouseClick(generate, Qt::LeftButton);
    QVERIFY(!model->getBool(QStringLiteral("generateOutputName")));
    auto *edit = qobject_cast<QLineEdit *>(mainWidget("outputLineEdit"));
    QVERIFY(edit);
    QVERIFY(edit->isEnabled() && !edit->isReadOnly());
    typeOutput(typed);
    QCOMPARE(model->getString(QStringLiteral("output")), expected);
    QCOMPARE(edit->text(), expected);

    const int before = m_window->jobTab()->jobCount();
    clickAddToQueue();
    QTRY_COMPARE(m_window->jobTab()->jobCount(), before + 1);
    const QTreeWidgetItem *row = m_window->jobTab()->jobTree()->topLevelItem(before);
    QCOMPARE(row->text(JobTreeRows::OutputColumn), expected);
    QTest::mouseClick(generate, Qt::LeftButton);
    QVERIFY(model->getBool(QStringLiteral("generateOutputName")));
}

void TestWindowFeedback::refusedAddToQueueSaysWhyBesideIt_data()
{
    QTest::addColumn<QString>("setting"); // model.field=value; model: main or global
    QTest::addColumn<QString>("notice");  // %O: the output folder
    // A whole path typed would do as well as a folder: the notice asks for
    // the name, and says both ways; with "Generate:" ticked the field takes
    // no name until it is unticked.
    QTest::newRow("no output folder")
        << "global.defaultOutputPath=;main.output="
        << "Give the output a name first: choose Config → Path → Output folder, where \"Generate:\" names each "
           "output after its input, or untick \"Generate:\" on the Main tab and type the output's whole path into the "
           "field beside it.";
    QTest::newRow("an output folder that is gone")
        << "main.output=%O/gone/clip.mkv"
        << "The output folder %O/gone does not exist: choose one under Config → Path → Output folder, or type an "
           "output in an existing folder into the field beside \"Generate:\" on the Main tab.";
    QTest::newRow("no temp folder") << "global.defaultTempPath="
                                    << "Choose a temp folder first: Config → Path → Temp folder";
    // Every reason at once.
    QTest::newRow("no input") << "main.input="
                              << "No job was queued, for these reasons:\n• Open an input first: press the \"Input File\" "
                                 "button at the end of the input field on the Main tab, or drop a file on that "
                                 "field.\n"
                                 "• Give the output a name first: type it into the field beside \"Generate:\" on "
                                 "the Main tab, or tick \"Generate:\" to name each output after its input.";
}

// "Add to Queue" refused: the reason shows beside the button, in the
// window's words, without a box to close; nothing is queued.
void TestWindowFeedback::refusedAddToQueueSaysWhyBesideIt()
{
    QFETCH(QString, setting);
    QFETCH(QString, notice);
    notice.replace(QStringLiteral("%O"), m_output);
    std::unique_ptr<VidraxMainWindow> fresh;
    VidraxMainWindow *window = m_window.get();
    if (setting.startsWith(QLatin1String("main.input="))) {
        // A window that never had an input.
        fresh = makeWindow(m_dir.filePath(QStringLiteral("no input")));
        window = fresh.get();
    }
    QList<std::function<void()>> restore;
    for (const QString &part : setting.split(QLatin1Char(';'))) {
        const QString target = part.section(QLatin1Char('='), 0, 0);
        const QString value = QString(part.section(QLatin1Char('='), 1)).replace(QStringLiteral("%O"), m_output);
        VidraxModel *model = target.startsWith(QLatin1String("main."))
                                 ? static_cast<VidraxModel *>(window->mainTabModel())
                                 : static_cast<VidraxModel *>(window->globalModel());
        const QString field = target.section(QLatin1Char('.'), 1);
        const QString was = model->getString(field);
        if (field != QLatin1String("input")) {
            model->setValue(field, value);
            restore.prepend([model, field, was] { model->setValue(field, was); });
        }
    }
    const int before = window->jobTab()->jobCount();
    const int boxes = m_presenter.count(RecordingPresenter::Kind::Warning);
    const bool noOutput = window->mainTabModel()->getString(QStringLiteral("output")).trimmed().isEmpty();
    auto *add = window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton"));
    MessageRecorder messages;
    QTest::mouseClick(add, Qt::LeftButton);
    // The log's line of what was asked for is whole: no part left blank,
    // no placeholder of a range not known.
    const QStringList queued = messages.containing(LOG, QStringLiteral("Queueing a job: "));
    QCOMPARE(queued.size(), 1);
    const QString line = MessageText::plainText(queued.first());
    QVERIFY2(!line.endsWith(QLatin1String("output")) && !line.contains(QLatin1String("start time")),
             qPrintable(line));
    if (noOutput)
        QVERIFY2(line.endsWith(QLatin1String(", no output file chosen yet")), qPrintable(line));
    else
        QVERIFY2(line.contains(QLatin1String(", output /")), qPrintable(line));
    auto *label = window->mainTab()->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
    QVERIFY(label);
    const QString shown = window->mainTab()->queueNotice();
    for (const auto &undo : qAsConst(restore))
        undo();
    QCOMPARE(shown, notice);
    QVERIFY(!label->isHidden());
    // Beside the button, in its row (in the area it scrolls in when long).
    QCOMPARE(VdxTabWidget::noticeArea(label)->parentWidget(), add->parentWidget());
    QVERIFY(label->font().bold());
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), boxes);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Information), 0);
    QCOMPARE(window->jobTab()->jobCount(), before);
    // Queued with everything in place, the refusal goes.
    if (window == m_window.get()) {
        useOutput(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        clickAddToQueue();
        QTRY_COMPARE(window->jobTab()->jobCount(), before + 1);
        // What the job leaves out may be said; the refusal is gone.
        QVERIFY2(label->isHidden() || (!label->font().bold() && label->text() != notice), qPrintable(label->text()));
    }
}

// The clip has two audio streams. Queued with every one of them left out,
// the window says so beside the button, and names the setting, for every
// such job; queued with its sound it says nothing of the sound.
void TestWindowFeedback::jobWithoutTheInputsSoundIsToldForEveryJob()
{
    MainTabModel *model = m_window->mainTabModel();
    const QString handling = model->getString(QStringLiteral("audioHandling"));
    model->setValue(QStringLiteral("audioHandling"), MainTabModel::translated("passthrough all"));
    int jobs = m_window->jobTab()->jobCount();
    useOutput(QStringLiteral("with sound"));
    clickAddToQueue();
    QTRY_COMPARE(m_window->jobTab()->jobCount(), jobs + 1);
    ++jobs;
    QVERIFY2(!m_window->mainTab()->queueNotice().contains(QStringLiteral("no audio")),
             qPrintable(m_window->mainTab()->queueNotice()));

    model->setValue(QStringLiteral("audioHandling"), MainTabModel::translated("ignore"));
    useOutput(QStringLiteral("without sound"));
    // Shown as small as it goes: its row holds the notice only by wrapping it.
    m_window->resize(1, 1);
    m_window->show();
    const auto hide = qScopeGuard([this] { m_window->hide(); });
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize size = m_window->size();
    clickAddToQueue();
    QTRY_COMPARE(m_window->jobTab()->jobCount(), jobs + 1);
    ++jobs;
    const QString notice = m_window->mainTab()->queueNotice();
    QVERIFY2(firstItem(notice).startsWith(QStringLiteral("The result will have no audio")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("Main → Audio handling")), qPrintable(notice));
    auto *label = m_window->mainTab()->findChild<QLabel *>(QStringLiteral("queueNoticeLabel"));
    QVERIFY(!label->font().bold());
    // The long notice neither widens the window nor loses its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(m_window->size(), size);
    QScrollArea *area = VdxTabWidget::noticeArea(label);
    QVERIFY(area);
    const QRect shown(area->mapTo(m_window.get(), QPoint(0, 0)), area->size());
    QVERIFY2(m_window->rect().contains(shown),
             qPrintable(QStringLiteral("%1 wide at %2").arg(shown.width()).arg(shown.x())));
    // All of it can be read: it fits, or it scrolls in the room it has.
    QVERIFY2((label->height() >= label->heightForWidth(label->width())
              && (label->height() <= area->viewport()->height() || area->verticalScrollBar()->maximum() > 0))
                 && label->width() >= label->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1x%2").arg(label->width()).arg(label->height())));
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Information), 0);

    // Each job: the same input queued again is told again, without a box.
    useOutput(QStringLiteral("without sound again"));
    clickAddToQueue();
    QTRY_COMPARE(m_window->jobTab()->jobCount(), jobs + 1);
    ++jobs;
    QVERIFY2(firstItem(m_window->mainTab()->queueNotice()).startsWith(QStringLiteral("The result will have no audio")),
             qPrintable(m_window->mainTab()->queueNotice()));
    QCOMPARE(m_window->size(), size);
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Information), 0);
    model->setValue(QStringLiteral("audioHandling"), handling);
}

// "auto add (all)" kept to languages the clip has none of queues no stream:
// the job has no audio, and the window says so and why, beside the button.
void TestWindowFeedback::autoAddThatQueuesNoStreamIsTold()
{
    auto window = makeWindow(m_dir.filePath(QStringLiteral("only french")));
    window->globalModel()->setValue(QStringLiteral("limitAudioAll"), true);
    window->globalModel()->setValue(QStringLiteral("audioLanguageOnlyMulti"), QStringLiteral("French (fre/fra - fr):true"));
    MainTabModel *model = window->mainTabModel();
    model->setValue(QStringLiteral("generateOutputName"), true);
    model->setValue(QStringLiteral("audioHandling"), MainTabModel::translated("auto add (all)"));
    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    m_presenter.fileAnswers << m_clip;
    QTest::mouseClick(window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("inputPushButton")),
                      Qt::LeftButton);
    QVERIFY(analysed.count() > 0 || analysed.wait(TestTimeouts::ms(90000)));
    ContainerNode *container = window->mainTab()->currentContainerNode();
    QVERIFY(container && container->audioStreams().size() == 2);
    QCOMPARE(window->audioModel()->getString(QStringLiteral("audioQueue")), QString());
    model->setValue(QStringLiteral("output"), QDir(m_output).filePath(QStringLiteral("only french.mkv")));

    const int jobs = window->jobTab()->jobCount();
    QTest::mouseClick(window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("addToQueuePushButton")),
                      Qt::LeftButton);
    QTRY_COMPARE(window->jobTab()->jobCount(), jobs + 1);
    const QString notice = window->mainTab()->queueNotice();
    QVERIFY2(firstItem(notice).startsWith(QStringLiteral("The result will have no audio")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("Limit audio passthrough/auto add all")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("Main → Audio handling")), qPrintable(notice));
}

// The simple-mode tab's output field takes typed text as the main tab's
// does: a bare name goes into the output folder and is the output.
void TestWindowFeedback::simpleModeOutputTakesTypedText()
{
    MainTabModel *model = m_window->mainTabModel();
    auto *edit = m_window->simpleModeTab()->findChild<QLineEdit *>(QStringLiteral("outputLineEdit"));
    QVERIFY(edit);
    model->setValue(QStringLiteral("generateOutputName"), false);
    const auto generate = qScopeGuard([model] { model->setValue(QStringLiteral("generateOutputName"), true); });
    QVERIFY(edit->isEnabled() && !edit->isReadOnly());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("simple typed.mkv"));
    QTest::keyClick(edit, Qt::Key_Return);
    const QString expected = QDir(m_output).filePath(QStringLiteral("simple typed.mkv"));
    QCOMPARE(model->getString(QStringLiteral("output")), expected);
    QCOMPARE(edit->text(), expected);
    // The main tab shows the same output.
    QCOMPARE(qobject_cast<QLineEdit *>(mainWidget("outputLineEdit"))->text(), expected);
}

// Without an input the chapter range and the input resolution show nothing
// (not "( - start time - to - end time - )" or "48 x 48"); with the clip
// they show its figures.
void TestWindowFeedback::rangeAndResolutionShowOnlyWithAnInput()
{
    auto empty = makeWindow(m_dir.filePath(QStringLiteral("empty")));
    for (VidraxMainWindow *window : {empty.get(), m_window.get()}) {
        const bool input = window == m_window.get();
        auto *range = window->mainTab()->findChild<QStackedWidget *>(QStringLiteral("chap3StackedWidget"));
        auto *start = window->mainTab()->findChild<QLabel *>(QStringLiteral("selectionStartLabel"));
        QVERIFY(range && start);
        QCOMPARE(range->currentWidget()->isAncestorOf(start), input);
        if (input)
            QVERIFY2(start->text().contains(QLatin1Char(':')), qPrintable(start->text()));
        for (const char *name : {"inputResLabel", "inputWidthLabel", "inputHeightLabel"}) {
            auto *label = window->resizeTab()->findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label);
            QCOMPARE(label->isHidden(), !input);
        }
        // The statistics panel's values: none without an input (no "?", no
        // "none"), the clip's with it.
        QStringList shown;
        for (const char *name : {"videoFormatLabel", "videoResolutionLabel", "videoFrameCountLabel", "speedLabel",
                                 "audioFormatLabel", "audioChannelLabel", "stretchLabel", "audioLengthLabel"}) {
            auto *label = window->statisticsPanel()->findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label);
            shown << (label->isHidden() ? QString() : label->text());
        }
        if (input) {
            QCOMPARE(shown.at(0), QStringLiteral("AVC"));
            QCOMPARE(shown.at(2), QStringLiteral("50"));
            QVERIFY2(!shown.at(6).isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
        } else {
            QCOMPARE(shown.join(QString()), QString());
        }
    }
}

// The audio queue's rows name the stream and what becomes of it, not the
// record the queue keeps.
void TestWindowFeedback::audioListShowsTheStreams()
{
    auto *list = m_window->audioTab()->findChild<QListWidget *>(QStringLiteral("audioListWidget"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(list->itemDelegate());
    QVERIFY(delegate);
    // Each row: the file, the stream's number and language, its format and
    // what becomes of it.
    for (int row = 0; row < list->count(); ++row) {
        const QString shown = delegate->displayText(list->item(row)->text(), QLocale());
        QVERIFY2(shown.startsWith(QStringLiteral("clip.mkv, audio %1 (").arg(row + 1)), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("2 channels \u2192 ")), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1Char(';')) && !shown.contains(m_dir.path()), qPrintable(shown));
        // The queue itself still reads its records.
        QVERIFY(list->item(row)->text().contains(QLatin1Char(';')));
    }
}

// A job that ran to its end is saved FINISHED at 100 %, and after a restart
// the queue shows it so: it is not run again.
void TestWindowFeedback::finishedJobReadsBackFinishedAfterARestart()
{
    const QString settings = m_dir.filePath(QStringLiteral("restart"));
    const QString output = m_dir.filePath(QStringLiteral("restart/done.avi"));
    auto window = makeWindow(settings);
    window->loadAutosavedJobs();
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("donejob"), output));
    QSignalSpy finished(window->jobManager(), &JobManager::jobFinished);
    window->startJobs();
    QVERIFY(finished.wait(TestTimeouts::ms(60000)));
    const QTreeWidgetItem *row = window->jobTab()->jobTree()->topLevelItem(0);
    QCOMPARE(row->text(JobTreeRows::StateColumn), QStringLiteral("FINISHED"));
    QCOMPARE(row->text(JobTreeRows::ProgressColumn), QStringLiteral("100%"));
    QVERIFY(window->jobListAutosave()->saveNow());
    window.reset();
    const QDateTime written = QFileInfo(output).lastModified();

    auto again = makeWindow(settings);
    QSignalSpy loaded(again->jobManager(), &JobManager::jobListLoaded);
    again->loadAutosavedJobs();
    QTRY_COMPARE_WITH_TIMEOUT(again->jobTab()->jobCount(), 1, TestTimeouts::ms(10000));
    const QTreeWidgetItem *restored = again->jobTab()->jobTree()->topLevelItem(0);
    QCOMPARE(restored->text(JobTreeRows::IdColumn), QStringLiteral("donejob"));
    QCOMPARE(restored->text(JobTreeRows::StateColumn), QStringLiteral("FINISHED"));
    QCOMPARE(restored->text(JobTreeRows::ProgressColumn), QStringLiteral("100%"));
    const QString progress = again->jobManager()->job(QStringLiteral("donejob_01_video"))->progress();
    QVERIFY2(progress.startsWith(QStringLiteral("100")), qPrintable(progress));
    // Its sub-job row, once opened, says the same.
    again->jobTab()->jobTree()->expandItem(const_cast<QTreeWidgetItem *>(restored));
    QTRY_COMPARE(restored->childCount(), 1);
    QCOMPARE(restored->child(0)->text(JobTreeRows::ProgressColumn), QStringLiteral("100%"));
    QCOMPARE(restored->child(0)->text(JobTreeRows::StateColumn), QStringLiteral("FINISHED"));
    // The call column reads whole, and the bar beside the finished job
    // shows no "0%": nothing runs.
    QCOMPARE(restored->text(JobTreeRows::CallColumn), QStringLiteral("finished"));
    const auto *bar = again->jobTab()->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
    QVERIFY(bar && !bar->isTextVisible());
    // Start runs nothing: the queue has nothing waiting.
    QVERIFY(!again->jobManager()->hasWaitingJobs());
    again->startJobs();
    QCOMPARE(QFileInfo(output).lastModified(), written);
}

void TestWindowFeedback::titleShowsProgressOnlyWhileAJobRuns_data()
{
    QTest::addColumn<QString>("button"); // the job tab's button that stops it
    QTest::newRow("Stop all") << "stopAllPushButton";
    QTest::newRow("Stop, the job selected") << "stopJobPushButton";
}

// A job that never ends by itself puts its progress into the title and the
// bars; the close question names it by its output file; once it is stopped
// (the row says STOPPED, no tool runs) the title and the bars show no
// progress any more.
void TestWindowFeedback::titleShowsProgressOnlyWhileAJobRuns()
{
    QFETCH(QString, button);
    const QString settings = m_dir.filePath(QStringLiteral("title ") + button);
    const QString output = QDir(settings).filePath(QStringLiteral("endless clip.avi"));
    auto window = makeWindow(settings);
    window->loadAutosavedJobs();
    const QString plain = window->windowTitle();
    QVERIFY(!plain.contains(QLatin1Char('%')));
    // At rest the main tab's bar is not there to be taken for a field; its
    // room stays, so that nothing beside it moves when it comes.
    auto *restingBar = window->mainTab()->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
    QVERIFY(restingBar && restingBar->isHidden() && restingBar->sizePolicy().retainSizeWhenHidden());
    emit window->jobCreator()->newJob(endlessJob(QStringLiteral("endlessjob"), output));
    window->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(window->windowTitle().contains(QLatin1Char('%')), TestTimeouts::ms(30000));

    window->close();
    QTRY_VERIFY(!m_presenter.openDialogs.isEmpty());
    auto *question = qobject_cast<QMessageBox *>(m_presenter.openDialogs.takeLast().data());
    QVERIFY(question);
    const QString text = question->text();
    QVERIFY2(text.contains(QDir::toNativeSeparators(output).toHtmlEscaped()), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("endlessjob")), qPrintable(text));
    QVERIFY(clickBoxButton(question, QStringLiteral("No")));

    // A stopped job stays with its client, ready to start again; its tool
    // is gone.
    QTreeWidgetItem *row = window->jobTab()->jobTree()->topLevelItem(0);
    auto *jobsBar = window->jobTab()->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
    auto *mainBar = window->mainTab()->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
    QVERIFY(jobsBar && mainBar);
    QTRY_VERIFY_WITH_TIMEOUT(jobsBar->isTextVisible() && jobsBar->value() > 0, TestTimeouts::ms(30000));
    QVERIFY(mainBar->isTextVisible() && !mainBar->isHidden());
    row->setSelected(true);
    QTest::mouseClick(window->jobTab()->findChild<QAbstractButton *>(button), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(row->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"), TestTimeouts::ms(30000));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
    QCOMPARE(window->windowTitle(), plain);
    // The bars rest: empty, without a figure.
    for (const QProgressBar *bar : {jobsBar, mainBar}) {
        QVERIFY2(!bar->isTextVisible() && bar->value() < bar->minimum(), qPrintable(bar->text()));
    }
    QVERIFY(mainBar->isHidden());
}

// A job the user stopped waits until the user starts or resets it: Start
// Queue runs the waiting job queued after it, and the stopped one stays
// STOPPED, its tool not started again.
void TestWindowFeedback::stoppedJobWaitsForTheUser()
{
    const QString settings = m_dir.filePath(QStringLiteral("stopped job"));
    auto window = makeWindow(settings);
    window->loadAutosavedJobs();
    emit window->jobCreator()->newJob(endlessJob(QStringLiteral("stoppedjob"), QDir(settings).filePath("endless.avi")));
    {
        Job second(quickJob(QStringLiteral("stoppedjob"), QDir(settings).filePath("second.avi")));
        second.setId(QStringLiteral("stoppedjob_02_video"));
        emit window->jobCreator()->newJob(second.toString());
    }
    window->startJobs();
    QTreeWidget *tree = window->jobTab()->jobTree();
    QTreeWidgetItem *stopped = tree->topLevelItem(0);
    QTRY_COMPARE_WITH_TIMEOUT(stopped->text(JobTreeRows::StateColumn), QStringLiteral("STARTED"), TestTimeouts::ms(30000));
    stopped->setSelected(true);
    QTest::mouseClick(window->jobTab()->findChild<QAbstractButton *>(QStringLiteral("stopJobPushButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(stopped->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"), TestTimeouts::ms(30000));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
    stopped->setSelected(false);

    QStringList started;
    connect(window->jobManager(), &JobManager::updateJob, window.get(), [&started](Job *job) {
        if (job->state() == STARTED && !started.contains(Job::parentIdOf(job->id())))
            started << Job::parentIdOf(job->id());
    });
    QSignalSpy finished(window->jobManager(), &JobManager::jobFinished);
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("newerjob"), QDir(settings).filePath("newer.avi")));
    QTest::mouseClick(window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("startQueuePushButton")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), TestTimeouts::ms(30000));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("newerjob"));
    QCOMPARE(started, QStringList{QStringLiteral("newerjob")});
    QCOMPARE(stopped->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"));
    QVERIFY(ToolProcessRegistry::instance()->isAllReaped());

    // After a restart it still waits for the user, its second step waiting
    // beside it: Start Queue runs the job queued then. (That the user's
    // start runs it whole the job queue's own test shows.)
    QVERIFY(window->jobListAutosave()->saveNow());
    window.reset();
    auto again = makeWindow(settings);
    again->loadAutosavedJobs();
    QTRY_COMPARE_WITH_TIMEOUT(again->jobTab()->jobCount(), 2, TestTimeouts::ms(10000));
    tree = again->jobTab()->jobTree();
    QTreeWidgetItem *restored = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(JobTreeRows::IdColumn) == QLatin1String("stoppedjob"))
            restored = tree->topLevelItem(i);
    }
    QVERIFY(restored);
    QCOMPARE(restored->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"));
    started.clear();
    connect(again->jobManager(), &JobManager::updateJob, again.get(), [&started](Job *job) {
        if (job->state() == STARTED && !started.contains(Job::parentIdOf(job->id())))
            started << Job::parentIdOf(job->id());
    });
    QSignalSpy ended(again->jobManager(), &JobManager::jobFinished);
    emit again->jobCreator()->newJob(quickJob(QStringLiteral("laterjob"), QDir(settings).filePath("later.avi")));
    QTest::mouseClick(again->mainTab()->findChild<QAbstractButton *>(QStringLiteral("startQueuePushButton")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), TestTimeouts::ms(30000));
    QCOMPARE(ended.first().first().toString(), QStringLiteral("laterjob"));
    QCOMPARE(started, QStringList{QStringLiteral("laterjob")});
    QCOMPARE(restored->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"));

    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
}

// The close check asked while a job runs names the jobs that wait too: they
// stay in the queue.
void TestWindowFeedback::closeCheckNamesTheWaitingJobs()
{
    const QString settings = m_dir.filePath(QStringLiteral("close with waiting"));
    auto window = makeWindow(settings);
    window->loadAutosavedJobs();
    window->jobTab()->findChild<QSpinBox *>(QStringLiteral("parallelJobsSpinBox"))->setValue(1);
    emit window->jobCreator()->newJob(endlessJob(QStringLiteral("runningjob"), QDir(settings).filePath("endless.avi")));
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("waitingjob"), QDir(settings).filePath("waiting.avi")));
    window->startJobs();
    QTreeWidget *tree = window->jobTab()->jobTree();
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(JobTreeRows::StateColumn), QStringLiteral("STARTED"),
                              TestTimeouts::ms(30000));
    QCOMPARE(window->jobTab()->waitingParentIDs(), QStringList{QStringLiteral("waitingjob")});
    const int dialogs = m_presenter.openDialogs.size();
    window->close();
    QTRY_VERIFY(m_presenter.openDialogs.size() > dialogs);
    auto *question = qobject_cast<QMessageBox *>(m_presenter.openDialogs.takeLast().data());
    QVERIFY(question);
    QVERIFY2(question->text().contains(QStringLiteral("Waiting in the queue: 1 job. It stays there")),
             qPrintable(question->text()));
    QVERIFY(clickBoxButton(question, QStringLiteral("No")));
    QTest::mouseClick(window->jobTab()->findChild<QAbstractButton *>(QStringLiteral("stopAllPushButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"),
                              TestTimeouts::ms(30000));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
}

// The close check left open while the job it names stops: its text follows
// the queue and names no job running any more.
void TestWindowFeedback::closeCheckFollowsTheQueue()
{
    const QString settings = m_dir.filePath(QStringLiteral("close while it stops"));
    auto window = makeWindow(settings);
    window->loadAutosavedJobs();
    emit window->jobCreator()->newJob(endlessJob(QStringLiteral("runningjob"), QDir(settings).filePath("endless.avi")));
    window->startJobs();
    QTreeWidget *tree = window->jobTab()->jobTree();
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(JobTreeRows::StateColumn), QStringLiteral("STARTED"),
                              TestTimeouts::ms(30000));
    const int dialogs = m_presenter.openDialogs.size();
    window->close();
    QTRY_VERIFY(m_presenter.openDialogs.size() > dialogs);
    QPointer<QMessageBox> question = qobject_cast<QMessageBox *>(m_presenter.openDialogs.takeLast().data());
    QVERIFY(question);
    QVERIFY2(question->text().contains(QStringLiteral("Running now: ")) && question->text().contains("endless.avi"),
             qPrintable(question->text()));
    QTest::mouseClick(window->jobTab()->findChild<QAbstractButton *>(QStringLiteral("stopAllPushButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItem(0)->text(JobTreeRows::StateColumn), QStringLiteral("STOPPED"),
                              TestTimeouts::ms(30000));
    QVERIFY(question);
    QTRY_VERIFY2(!question->text().contains(QStringLiteral("Running now")), qPrintable(question->text()));
    QVERIFY(question->text().startsWith(QStringLiteral("Do you really want to close Vidrax?")));
    QVERIFY(clickBoxButton(question, QStringLiteral("No")));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(30000));
}

// The Preview button of a window without an input answers: there is
// nothing to play yet, and where to open something.
void TestWindowFeedback::previewWithoutAnInputAnswers()
{
    auto window = makeWindow(m_dir.filePath(QStringLiteral("preview without input")));
    QVERIFY(!window->mainTab()->currentContainerNode());
    const int boxes = m_presenter.requests.size();
    QTest::mouseClick(window->mainTab()->findChild<QAbstractButton *>(QStringLiteral("previewPushButton")),
                      Qt::LeftButton);
    // Each window of the test shows the program's boxes.
    QTRY_VERIFY(m_presenter.requests.size() > boxes);
    QVERIFY2(m_presenter.requests.last().text.contains(QStringLiteral("open an input on the Main tab")),
             qPrintable(m_presenter.requests.last().text));
}

void TestWindowFeedback::outputFolderThatDoesNotOpenIsNamed_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("says");
    // No desktop here (offscreen): nothing opens a folder.
    QTest::newRow("no program opens folders") << true << "Couldn't open the output folder";
    QTest::newRow("the folder is gone") << false << "The output folder does not exist";
}

// "to output folder" of the queue's menu, where the folder does not open: a
// notice names the folder, its path selectable to copy.
void TestWindowFeedback::outputFolderThatDoesNotOpenIsNamed()
{
    QFETCH(bool, exists);
    QFETCH(QString, says);
    const QString folder = m_dir.filePath(exists ? QStringLiteral("shown folder") : QStringLiteral("gone folder"));
    if (exists)
        QVERIFY(QDir().mkpath(folder));
    auto window = makeWindow(m_dir.filePath(QStringLiteral("folder notice")));
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("folderjob"), QDir(folder).filePath("a.avi")));
    QTreeWidget *tree = window->jobTab()->jobTree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    tree->topLevelItem(0)->setSelected(true);
    auto *menu = window->jobTab()->findChild<QMenu *>(QStringLiteral("jobMenu"));
    QVERIFY(menu);
    QAction *open = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QLatin1String("to output folder"))
            open = action;
    }
    QVERIFY(open);
    open->trigger();
    QCOMPARE(m_presenter.openDialogs.size(), 1);
    auto *notice = qobject_cast<QMessageBox *>(m_presenter.openDialogs.takeFirst().data());
    QVERIFY(notice);
    QVERIFY2(notice->text().startsWith(says), qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(QDir::toNativeSeparators(folder)), qPrintable(notice->text()));
    bool selectable = false;
    for (const QLabel *label : notice->findChildren<QLabel *>()) {
        if (label->text() == notice->text())
            selectable = label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
    }
    QVERIFY(selectable);
    notice->reject();
}

// Config's defaults lists name the areas as the window's tabs do; a choice
// still reaches the model it stands for.
void TestWindowFeedback::defaultsListsShowAreaTitles()
{
    const QString settings = m_dir.filePath(QStringLiteral("defaults"));
    auto window = makeWindow(settings);
    window->loadDefaultsAtStart();
    auto *save = window->miscTab()->findChild<QComboBox *>(QStringLiteral("saveComboBox"));
    QVERIFY(save);
    QStringList shown;
    for (int i = 0; i < save->count(); ++i)
        shown << save->itemText(i);
    for (const char *title : {"Audio", "Config", "Jobs", "Main", "Subtitle", "x264"})
        QVERIFY2(shown.contains(QLatin1String(title)), qPrintable(shown.join(QStringLiteral(", "))));
    QVERIFY2(shown.filter(QStringLiteral("Model")).isEmpty(), qPrintable(shown.join(QStringLiteral(", "))));
    QCOMPARE(window->miscTab()->findChild<QComboBox *>(QStringLiteral("resetComboBox"))->count(), save->count());
    save->setCurrentIndex(save->findText(QStringLiteral("Jobs")));
    QCOMPARE(window->globalModel()->getString(QStringLiteral("saveDefaultValue")), QStringLiteral("JobManagerModel"));
    const QString file = QDir(settings).filePath(QStringLiteral("JobManagerModelDefaults.xml"));
    QFile::remove(file);
    window->miscTab()->findChild<QPushButton *>(QStringLiteral("saveSelectedPushButton"))->click();
    QVERIFY(QFileInfo::exists(file));
    // The model's own choice comes back to the list as its title.
    window->globalModel()->setValue(QStringLiteral("saveDefaultValue"), QStringLiteral("AudioModel"));
    QCOMPARE(save->currentText(), QStringLiteral("Audio"));
}

void TestWindowFeedback::outputButtonsNameEveryOfferedExtension_data()
{
    QTest::addColumn<QString>("container");
    for (const QString &container : MainTabModel::containerChoices())
        QTest::newRow(qPrintable(container)) << container;
}

// The output button's dialog offers a list of extensions by the default
// container; the tool tips of the button and the field name each of them.
void TestWindowFeedback::outputButtonsNameEveryOfferedExtension()
{
    QFETCH(QString, container);
    const QString patterns = MainTabMediator::outputPatterns(container);
    QVERIFY(!patterns.isEmpty());
    for (const char *name : {"outputPushButton", "outputLineEdit"}) {
        const QString tip = mainWidget(name)->toolTip();
        for (QString pattern : patterns.split(QLatin1Char(' '))) {
            pattern.remove(QLatin1Char('*'));
            QVERIFY2(tip.contains(pattern),
                     qPrintable(QStringLiteral("%1 lacks %2").arg(QLatin1String(name), pattern)));
        }
    }
}

// No text of the window's tabs holds a doubled blank: labels, buttons and
// tool tips as they show (a rich-text tip's markup collapses its blanks).
void TestWindowFeedback::textsHaveNoDoubledBlanks()
{
    QStringList doubled;
    for (const QString &text : shownTexts(m_window.get())) {
        if (text.trimmed().contains(QStringLiteral("  ")))
            doubled << text;
    }
    for (const QWidget *widget : m_window->findChildren<QWidget *>()) {
        QString tip = widget->toolTip();
        if (Qt::mightBeRichText(tip)) {
            QTextDocument document;
            document.setHtml(tip);
            tip = document.toPlainText();
        }
        for (const QString &line : tip.split(QLatin1Char('\n'))) {
            if (line.trimmed().contains(QStringLiteral("  ")))
                doubled << widget->objectName() + QStringLiteral(": ") + line;
        }
    }
    QVERIFY2(doubled.isEmpty(), qPrintable(doubled.join(QLatin1Char('\n'))));
    const QStringList misc = shownTexts(m_window->miscTab());
    QVERIFY(misc.contains(QStringLiteral("Scan for stretched streams")));
    QVERIFY(misc.filter(QStringLiteral("a the")).isEmpty());
}

// The labels of the main tab's handling boxes are drawn as enabled as their
// boxes.
void TestWindowFeedback::handlingLabelsReadAsEnabled()
{
    const QList<QPair<const char *, const char *>> pairs{{"label", "videoHandlingComboBox"},
                                                          {"label_2", "audioHandlingComboBox"}};
    for (const auto &pair : pairs) {
        const QWidget *label = mainWidget(pair.first);
        const QWidget *box = mainWidget(pair.second);
        QVERIFY(label && box);
        QVERIFY(box->isEnabled());
        QVERIFY2(label->isEnabled(), pair.first);
    }
}

// Stop and Stop all, Abort and Abort all: four pictures, no two alike.
void TestWindowFeedback::allJobsButtonsLookUnlikeTheirSingles()
{
    REQUIRE_ICON_THEME();
    QList<QImage> images;
    for (const char *image : {"stop.png", "stop_all.png", "abort.png", "abort_all.png"}) {
        const QIcon icon = ButtonIcons::icon(QLatin1String(image));
        QVERIFY2(ButtonIcons::showsImage(icon), image);
        const QImage picture = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!images.contains(picture), image);
        images << picture;
    }
}

QTEST_MAIN(TestWindowFeedback)
#include "tst_windowfeedback.moc"
