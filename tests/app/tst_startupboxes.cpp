// The start-up box about missing non-optional tools (Debian lacks several of
// them, so it comes on every start here) is one box of the queue: the main
// window analyses its start-up input while the box stays open, nothing runs
// inside the box, and the box is not mixed into the analysis's errors.

#include "StartupTestSupport.h"

#include "app/startup/StartUp.h"
#include "app/startup/MainWindowStartUp.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/VdxMainTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/QueuedBoxPresenter.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QtTest>

#include <memory>

namespace {

const QString missingToolsText = QStringLiteral("Missing non-optional tools are detected!");

} // namespace

class TestStartUpBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        loadResources();
        Platform::setCredentialStore(&m_store);
        REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge");
        m_mkv = TestMedia::mkvClip();
        QVERIFY(!m_mkv.isEmpty());
    }

    void cleanupTestCase() { Platform::setCredentialStore(nullptr); }

    void missingToolsBoxDoesNotHostTheFirstAnalysis()
    {
        StartupFolders folders;
        QVERIFY(folders.create());
        // Every tool the analysis needs is found, one essential tool (sox,
        // which an analysis does not run) is not: the start-up box comes.
        QTemporaryDir toolFolder;
        QVERIFY(toolFolder.isValid());
        for (const char *tool : {"ffmpeg", "ffprobe", "mplayer", "mencoder", "mediainfo", "mkvmerge", "mkvinfo",
                                 "mkvextract"}) {
            const QString found = QStandardPaths::findExecutable(QLatin1String(tool));
            if (!found.isEmpty())
                QVERIFY(QFile::link(found, toolFolder.filePath(QLatin1String(tool))));
        }
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(toolFolder.path()));
        const auto restorePath = qScopeGuard([&savedPath] { qputenv("PATH", savedPath); });
        QueuedBoxPresenter boxes;
        PresenterScope scope(&boxes);
        MessageRecorder messages;
        int deepestLoop = 0;
        const QMetaObject::Connection levelWatch =
            connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, this, [&deepestLoop] {
                deepestLoop = qMax(deepestLoop, int(QThread::currentThread()->loopLevel()));
            });
        QSignalSpy opened(&boxes.queue, &BoxQueue::boxOpened);

        StartUpSettings settings = collectStartUpSettings(CommandLineResults());
        settings.inputs = QStringList{m_mkv};
        QTime startTime = QTime::currentTime();
        auto window = std::make_unique<VidraxMainWindow>(nullptr, startTime);
        (new MainWindowStartUp(window.get(), settings))->run();
        QVERIFY(window->mainTab());
        QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
        QVERIFY2(analysed.wait(TestTimeouts::ms(120000)), qPrintable(messages.texts(ERROR).join('\n')));
        disconnect(levelWatch);

        // The box came before the analysis, as a box of its own, and is still
        // open: the analysis ran beside it, not inside it.
        QVERIFY2(!opened.isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
        QMessageBox *box = opened.first().first().value<QMessageBox *>();
        QCOMPARE(boxes.queue.currentBox(), box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->text().startsWith(missingToolsText), qPrintable(box->text()));
        QCOMPARE(boxes.count(RecordingPresenter::Kind::Warning), 1);
        QCOMPARE(QueuedBoxPresenter::visibleBoxes(), 1);
        QCOMPARE(messages.containing(LOG, QStringLiteral("Input is completely analysed")).size(), 1);
        QCOMPARE(window->mainTab()->inputs().size(), 1);
        QVERIFY2(deepestLoop <= 1, qPrintable(QString::number(deepestLoop)));

        // The missing-tools box comes once. (The calculator may tell of the
        // short clip's small file size meanwhile.)
        QVERIFY(boxes.closeCurrent());
        opened.wait(TestTimeouts::ms(200));
        for (int i = 1; i < opened.size(); ++i)
            QVERIFY(!opened.at(i).first().value<QMessageBox *>()->text().startsWith(missingToolsText));
        window.reset();
    }

private:
    Platform::MemoryCredentialStore m_store;
    QString m_mkv;
};

QTEST_MAIN(TestStartUpBoxes)
#include "tst_startupboxes.moc"
