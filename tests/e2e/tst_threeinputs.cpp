// Three clips opened in one dialog of the real program on a real X server
// whose free height is 1000 pixels: the window fits the screen, "passthrough
// all" chosen after opening reaches every clip, and each of the three
// results, run with the real tools, keeps its input's picture, sound and
// subtitle as ffprobe sees them. The queue is photographed once the jobs
// have finished.
#include "core/gui/Presenter.h"
#include "core/process/ToolProcess.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "support/EndToEndFixture.h"
#include "support/KnownTools.h"
#include "support/InputComparison.h"
#include "support/ProgramWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"
#include "support/WindowSetUp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

namespace {

QString g_serverProblem;

} // namespace

class TestThreeInputs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestThreeInputs()
        : EndToEndFixture({"Xvfb", "ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer",
                           "mencoder"},
                          Runs::OwnSetUp)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowFitsTheScreen();
    void everyResultKeepsItsSound();

private:
    QWidget *mainWidget(const char *name) const
    {
        return m_window->mainTab()->findChild<QWidget *>(QLatin1String(name));
    }

    QTime m_startTime = QTime::currentTime();
    QTemporaryDir m_dir;
    QDir m_screenshots;
    QStringList m_clips;
    QString m_output;
    RecordingPresenter m_presenter;
    QPointer<VidraxMainWindow> m_window;
};

void TestThreeInputs::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY2(g_serverProblem.isEmpty(), qPrintable(g_serverProblem));
    QVERIFY(m_dir.isValid());
    QVERIFY(WindowSetUp::screenshotFolder(m_screenshots, QStringLiteral("e2e_tst_threeinputs")));

    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    for (const char *name : {"morning.mkv", "noon.mkv", "evening.mkv"}) {
        m_clips << m_dir.filePath(QLatin1String(name));
        QVERIFY(QFile::copy(sample, m_clips.last()));
    }
    // No audio until the user chooses its handling.
    const QString settingsFolder = WindowSetUp::savedDefaults(m_dir, QStringLiteral("ignore"), m_output);
    QVERIFY(!settingsFolder.isEmpty());
    KnownTools::copyIntoSettings(settingsFolder);

    setPresenter(&m_presenter);
    const QString problem = ProgramWindow::start(m_window, settingsFolder, {}, m_startTime);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(m_window->isEnabled());
}

void TestThreeInputs::cleanupTestCase()
{
    delete m_window;
    setPresenter(nullptr);
}

// The window, frame and all, lies inside the free part of the screen.
void TestThreeInputs::windowFitsTheScreen()
{
    const QRect free = m_window->windowHandle()->screen()->availableGeometry();
    QTRY_VERIFY2(free.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on a free %5x%6")
                                .arg(m_window->frameGeometry().x())
                                .arg(m_window->frameGeometry().y())
                                .arg(m_window->frameGeometry().width())
                                .arg(m_window->frameGeometry().height())
                                .arg(free.width())
                                .arg(free.height())));
}

void TestThreeInputs::everyResultKeepsItsSound()
{
    QSignalSpy analysed(m_window->mainTab(), &VdxMainTab::finishedAnalyzing);
    m_presenter.fileAnswers << m_clips.join(QStringLiteral(" :*: "));
    QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget("inputPushButton")), Qt::LeftButton);
    QVERIFY(analysed.count() > 0 || analysed.wait(TestTimeouts::ms(120000)));
    QCOMPARE(m_window->mainTab()->inputs().size(), 3);
    // The field names the three inputs as a list, its tip one a line; it
    // takes no typing and says how it is filled.
    auto *field = qobject_cast<QLineEdit *>(mainWidget("inputLineEdit"));
    QVERIFY(field);
    QStringList names;
    for (const QString &clip : qAsConst(m_clips))
        names << QFileInfo(clip).fileName();
    QCOMPARE(field->text(), QStringLiteral("3 inputs: ") + names.join(QStringLiteral(", ")));
    for (const QString &clip : qAsConst(m_clips))
        QVERIFY2(field->toolTip().contains(clip + QStringLiteral("<br/>")) || field->toolTip().contains(clip + QStringLiteral("</p>")),
                 qPrintable(field->toolTip()));
    QCOMPARE(field->focusPolicy(), Qt::NoFocus);
    QVERIFY(!field->placeholderText().isEmpty());
    // The generated names read the same way; the model keeps the joined text
    // the jobs are made from.
    auto *outputField = qobject_cast<QLineEdit *>(mainWidget("outputLineEdit"));
    QVERIFY(outputField);
    const QStringList outputs =
        m_window->mainTabModel()->getString(QStringLiteral("output")).split(QStringLiteral(" :*: "));
    QCOMPARE(outputs.size(), 3);
    QStringList outputNames;
    for (const QString &output : outputs) {
        outputNames << QFileInfo(output).fileName();
        QVERIFY2(outputField->toolTip().contains(output), qPrintable(outputField->toolTip()));
    }
    QCOMPARE(outputField->text(), QStringLiteral("3 outputs: ") + outputNames.join(QStringLiteral(", ")));
    QCOMPARE(outputField->focusPolicy(), Qt::NoFocus);
    m_window->repaint();
    QVERIFY(m_window->windowHandle()->screen()->grabWindow(m_window->winId()).toImage().save(
        m_screenshots.filePath(QStringLiteral("three inputs opened.png"))));
    // Chosen after opening, in the main tab's own box.
    auto *handling = qobject_cast<QComboBox *>(mainWidget("audioHandlingComboBox"));
    QVERIFY(handling);
    handling->setCurrentIndex(handling->findText(MainTabModel::translated("passthrough all")));
    QCOMPARE(m_window->mainTabModel()->getString(QStringLiteral("audioHandling")),
             MainTabModel::translated("passthrough all"));

    QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget("addToQueuePushButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->jobTab()->jobCount(), 3, TestTimeouts::ms(30000));
    QVERIFY2(!m_window->mainTab()->queueNotice().contains(QStringLiteral("no audio")),
             qPrintable(m_window->mainTab()->queueNotice()));
    QSignalSpy finished(m_window->jobManager(), &JobManager::jobFinished);
    QTest::mouseClick(qobject_cast<QAbstractButton *>(mainWidget("startQueuePushButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, TestTimeouts::ms(240000));

    QTabWidget *tabs = m_window->tabWidget();
    tabs->setCurrentWidget(m_window->jobTab());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QTreeWidget *tree = m_window->jobTab()->jobTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QTRY_COMPARE(tree->topLevelItem(i)->text(2), QStringLiteral("FINISHED"));
    m_window->repaint();
    const QImage image = m_window->windowHandle()->screen()->grabWindow(m_window->winId()).toImage();
    const QString shot = m_screenshots.filePath(QStringLiteral("three inputs finished.png"));
    QVERIFY2(!image.isNull() && image.save(shot), qPrintable(shot));
    qInfo("screenshot: %s", qPrintable(shot));

    // Each result against its own input: picture, both sound tracks and the
    // subtitle kept, as long as the input, decoding cleanly. The inputs are
    // copies of one sample, read once.
    const InputComparison::MediaFacts input = InputComparison::read(TestMedia::mkvClip());
    for (const QString &clip : qAsConst(m_clips)) {
        QStringList results = QDir(m_output).entryList({QFileInfo(clip).completeBaseName() + QStringLiteral("*.mkv")},
                                                       QDir::Files);
        QCOMPARE(results.size(), 1);
        const QString result = QDir(m_output).filePath(results.first());
        const InputComparison::MediaFacts facts = InputComparison::read(result);
        QVERIFY2(facts.valid(), qPrintable(facts.problem));
        QStringList streams;
        for (const InputComparison::StreamFacts &stream : facts.streams)
            streams << stream.type + QLatin1Char(':') + stream.codec;
        qInfo("%s: %s", qPrintable(results.first()), qPrintable(streams.join(QStringLiteral(", "))));
        const QStringList differences = InputComparison::differences(input, facts, 2);
        QVERIFY2(differences.isEmpty(), qPrintable(result + QStringLiteral(": ") + differences.join(QStringLiteral("; "))));
    }
}

int main(int argc, char *argv[])
{
    // A screen whose free height is 1000 pixels, as a laptop's is.
    return ProgramWindow::runOnXServer<TestThreeInputs>(argc, argv, g_serverProblem, QByteArrayLiteral("1280x1000x24"));
}

#include "tst_threeinputs.moc"
