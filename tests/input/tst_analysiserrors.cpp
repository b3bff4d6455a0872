// Errors of an analysis in the input tab never stop the program's work: a
// failed analysis ends and the next input is analysed, no box runs the
// work in a nested event loop, and the errors of one analysis reach the user
// together when it ends. Offscreen, with the real collector and tools; the
// message consumers are the program's own.

#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "input/InputTabTools.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/QueuedBoxPresenter.h"
#include "support/StdoutCapture.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

QString errorsTool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// The input tab as the main window sets it up, with the program's error
// consumers and the presenter in force (the live one unless a test installs
// another). Notes the deepest event loop any message was sent from.
struct ErrorRig {
    ErrorRig()
        : mediator(nullptr, &model)
        , tab(nullptr, nullptr)
        , finished(&tab, &VdxMainTab::finishedAnalyzing)
    {
        for (MessageConsumer *consumer :
             std::initializer_list<MessageConsumer *>{new ConsoleConsumer(&consumers), new ErrorConsumer(&consumers),
                                                      new PopupConsumer(&consumers)})
            checkedConnect(MessageDispatcher::instance(), SIGNAL(messageSignal(MessageTypes, QString)), consumer,
                           SLOT(consume(MessageTypes, QString)));
        levelWatch = QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, [this] {
            deepestLoop = qMax(deepestLoop, int(QThread::currentThread()->loopLevel()));
        });
        tab.init(&mediator);
        useRealTools(model, tab, temp.path());
    }
    ~ErrorRig() { QObject::disconnect(levelWatch); }

    void setFfmpeg(const QString &path)
    {
        model.setValue("tools_ffmpeg", path);
        tab.updateCollectorTools();
    }

    int systemCount(const QString &command) const { return messages.texts(SYSTEM).count(command); }

    // Waits until the analysis the tab started has ended, with or without
    // a result, and has released the interface.
    bool waitForEnd()
    {
        QElapsedTimer clock;
        clock.start();
        QSignalSpy any(MessageDispatcher::instance(), &MessageDispatcher::messageSignal);
        while (tab.isAnalyzingInput() || systemCount("disableGui") != systemCount("enableGui")) {
            if (clock.elapsed() > TestTimeouts::ms(90000))
                return false;
            any.wait(TestTimeouts::ms(200));
        }
        return true;
    }

    QTemporaryDir temp;
    MessageRecorder messages;
    QObject consumers;
    QMetaObject::Connection levelWatch;
    int deepestLoop = 0;
    MainTabModel model;
    MainTabMediator mediator;
    VdxMainTab tab;
    QSignalSpy finished;
};

// A file no tool can read as media.
QString damagedFile(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("damaged.mkv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QByteArray(8192, 'x'));
    return path;
}

} // namespace

class TestAnalysisErrors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failedAnalysisEndsAndTheNextInputIsAnalysedFakeTool_data();
    void failedAnalysisEndsAndTheNextInputIsAnalysedFakeTool();
    void openBoxesDoNotHoldUpTheAnalysisFakeTool();

private:
    QString m_mkv;
    QString m_mp4;
};

void TestAnalysisErrors::initTestCase()
{
    qRegisterMetaType<ContainerNode *>();
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge");
    m_mkv = TestMedia::mkvClip();
    m_mp4 = TestMedia::mp4Clip();
    QVERIFY(!m_mkv.isEmpty());
    QVERIFY(!m_mp4.isEmpty());
}

void TestAnalysisErrors::failedAnalysisEndsAndTheNextInputIsAnalysedFakeTool_data()
{
    QTest::addColumn<QString>("ffmpegScenario"); // empty: the real ffmpeg on a damaged file
    QTest::addColumn<QString>("toolLine");       // what the error says
    QTest::newRow("real ffmpeg, damaged file") << QString() << "Invalid data found when processing input";
    QTest::newRow("ffmpeg crashes FakeTool") << "err [matroska @ 0x1] broken header\ncrash SEGV\n"
                                             << "broken header";
    QTest::newRow("ffmpeg refuses FakeTool") << "err No such file or directory\nexit 1\n"
                                             << "No such file or directory";
}

void TestAnalysisErrors::failedAnalysisEndsAndTheNextInputIsAnalysedFakeTool()
{
    QFETCH(QString, ffmpegScenario);
    QFETCH(QString, toolLine);
    // Offscreen nobody could close a box: the live presenter shows none.
    QVERIFY(!presenter()->showsBoxes());
    ErrorRig rig;
    std::unique_ptr<FakeTool> fake;
    // ffmpeg's report is read of a WAV file (a Matroska file's stream ids
    // come from ffprobe's listing).
    QString failing = TestMedia::wavClip();
    QVERIFY(!failing.isEmpty());
    if (ffmpegScenario.isEmpty()) {
        failing = damagedFile(rig.temp);
        QVERIFY(!failing.isEmpty());
    } else {
        fake = std::make_unique<FakeTool>(QStringLiteral("ffmpeg"), ffmpegScenario);
        VERIFY_FAKE_TOOL(*fake);
        rig.setFfmpeg(fake->path());
    }
    StdoutCapture capture;
    rig.tab.setInput(failing);
    QVERIFY2(rig.waitForEnd(), "the failed analysis did not end");
    // It ended once, without a result.
    QCOMPARE(rig.finished.count(), 1);
    QVERIFY(rig.tab.inputs().isEmpty());
    // One failed tool, one message.
    const QStringList errors = rig.messages.texts(ERROR);
    QVERIFY2(errors.size() == 1, qPrintable(errors.join(QLatin1Char('\n'))));

    rig.setFfmpeg(errorsTool("ffmpeg"));
    rig.tab.setInput(m_mp4);
    QVERIFY2(rig.waitForEnd(), "the next analysis did not end");
    const QString console = QString::fromLocal8Bit(capture.text());
    QCOMPARE(rig.finished.count(), 2);
    QCOMPARE(rig.messages.containing(LOG, QStringLiteral("Input is completely analysed")).size(), 1);
    QVERIFY(!rig.tab.inputs().isEmpty());

    // Nothing ran inside a loop other than the test's own wait.
    QVERIFY2(rig.deepestLoop <= 1, qPrintable(QString::number(rig.deepestLoop)));
    QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox *>(widget));
    // The errors of the failed analysis are one block on the console.
    const QString heading = QStringLiteral("Errors while analysing %1:").arg(failing);
    QCOMPARE(console.count(heading), 1);
    QStringList blockLines;
    for (const QString &line : console.mid(console.indexOf(heading)).split(QLatin1Char('\n')).mid(1)) {
        if (!line.startsWith(QLatin1String("  ")))
            break;
        blockLines << line;
    }
    const QString block = blockLines.join(QLatin1Char('\n'));
    // The tool's lines that say what went wrong, never its banner.
    for (const char *banner : {"ffmpeg version", "configuration:", "libavutil"})
        QVERIFY2(!block.contains(QLatin1String(banner)), qPrintable(block));
    QVERIFY2(block.contains(toolLine), qPrintable(console));
    QVERIFY2(block.contains(QStringLiteral("Couldn't analyse %1").arg(failing)), qPrintable(console));
    int entries = 0;
    for (const QString &line : blockLines)
        entries += line.startsWith(QLatin1String("  - ")) ? 1 : 0;
    QCOMPARE(entries, 1);
    QCOMPARE(console.count(QStringLiteral("Errors while analysing")), 1);
}

void TestAnalysisErrors::openBoxesDoNotHoldUpTheAnalysisFakeTool()
{
    // With a display: a box nobody closes stays open while analyses run.
    QueuedBoxPresenter boxes;
    PresenterScope scope(&boxes);
    ErrorRig rig;
    QSignalSpy opened(&boxes.queue, &BoxQueue::boxOpened);
    sendMessage(ERROR, QStringLiteral("an earlier error"));
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));

    FakeTool ffmpeg(QStringLiteral("ffmpeg"), QStringLiteral("err /m/x.wav: No such file or directory\nexit 1\n"));
    VERIFY_FAKE_TOOL(ffmpeg);
    rig.setFfmpeg(ffmpeg.path());
    // A WAV file's stream ids come from ffmpeg's report (a Matroska file's
    // from ffprobe's listing).
    const QString failing = TestMedia::wavClip();
    QVERIFY(!failing.isEmpty());
    rig.tab.setInput(failing);
    QVERIFY2(rig.waitForEnd(), "the failed analysis did not end");
    rig.setFfmpeg(errorsTool("ffmpeg"));
    rig.tab.setInput(m_mp4);
    QVERIFY2(rig.waitForEnd(), "the next analysis did not end");
    // Each analysis ended once, the failed one too.
    QCOMPARE(rig.finished.count(), 2);
    QVERIFY2(rig.deepestLoop <= 1, qPrintable(QString::number(rig.deepestLoop)));

    // The first box is still the one on screen; the failed analysis's
    // errors wait behind it as one box.
    QCOMPARE(boxes.queue.currentBox()->text(), QStringLiteral("an earlier error"));
    QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 1);
    QCOMPARE(boxes.queue.waitingCount(), 1);
    QVERIFY(boxes.closeCurrent());
    QVERIFY(opened.wait(TestTimeouts::ms(5000)));
    const QString text = boxes.queue.currentBox()->text();
    QVERIFY2(text.startsWith(QStringLiteral("<b>Errors while analysing %1:</b>").arg(failing.toHtmlEscaped())),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("No such file or directory")), qPrintable(text));
    // One section for the one failed tool.
    QCOMPARE(text.count(QStringLiteral("<br/><br/>")), 1);
    QVERIFY(boxes.closeCurrent());
    QVERIFY(!opened.wait(TestTimeouts::ms(200)));
}

QTEST_MAIN(TestAnalysisErrors)
#include "tst_analysiserrors.moc"
