#include "app/system/Monitoring.h"
#include "core/messaging/Messaging.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include "FakeTabs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

// The watch folder with a real file-system watcher on a temporary folder.
// Every wait is on a signal: the input tab's, or the message that a check
// has run.
namespace {

const int recheckMs = 100;

bool watchWriteFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Waits until a message holding text arrives after the first `from` entries
// of the spy; returns its index or -1.
int waitForMessage(MessageRecorder &messages, const QString &text, int from = 0, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (int i = from; i < messages.count(); ++i) {
            if (messages.entries().at(i).text.contains(text))
                return i;
        }
        const int left = TestTimeouts::ms(timeoutMs) - int(clock.elapsed());
        if (left <= 0 || !messages.wait(left))
            return -1;
    }
}

} // namespace

class TestWatchFolder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->filePath(QStringLiteral("watched"));
        QVERIFY(QDir().mkpath(m_folder));
        m_inputModel.reset(new GenericModel(QStringLiteral("MainTabModel")));
        m_inputModel->addStringField(QStringLiteral("onlySupportInputExtensions"), QString());
        m_inputModel->addStringField(QStringLiteral("ignoreInputExtensions"), QString());
        m_inputTab.reset(new FakeInputTab);
        m_miscTab.reset(new FakeMiscTab);
        m_messages.reset(new MessageRecorder);
        m_inputs.reset(new QSignalSpy(m_inputTab.get(), &FakeInputTab::inputSet));
    }

    void cleanup()
    {
        m_monitoring.reset();
        m_inputs.reset();
        m_messages.reset();
    }

    void watchesOnlyWithFolderAndMode_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");

        QTest::newRow("no folder") << "" << "add" << " -> not monitoring folder since there is no folder to monitor.";
        QTest::newRow("no mode") << "@" << "" << " -> not monitoring folder since 'autoAdd' is not set.";
        QTest::newRow("other case") << "@" << "Add" << " auto add is set to: Add";
        QTest::newRow("other mode") << "@" << "start" << " auto add is set to: start";
    }

    void watchesOnlyWithFolderAndMode()
    {
        QFETCH(QString, folder);
        QFETCH(QString, mode);
        QFETCH(QString, message);

        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/a.mkv"), "video"));
        folder.replace(QLatin1Char('@'), m_folder);
        create(folder, mode);
        m_monitoring->setupMonitoring(m_miscTab.get());

        QVERIFY(!m_monitoring->isWatching());
        QVERIFY(m_messages->texts(GUI).contains(message));
        QVERIFY(m_miscTab->shownFolders.isEmpty());
        QCOMPARE(m_inputs->size(), 0);
    }

    // The main road: a complete new file goes to the input tab once, with
    // the sub-folder flag; ignored kinds stay behind, and checks that find
    // nothing new leave the input tab (and so the user's queues) alone.
    void handsEachNewFileOverOnce()
    {
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/a.mkv"), "video"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/notes.txt"), "text"));
        startWatching(QStringLiteral("addStart"));
        QCOMPARE(m_miscTab->shownFolders, QStringList{m_folder});

        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->size(), 1);
        QCOMPARE(m_inputs->at(0).at(0).toString(), m_folder + QStringLiteral("/a.mkv"));
        QCOMPARE(m_inputs->at(0).at(1).toBool(), true);
        QVERIFY(m_messages->texts(LOG).contains(
            QStringLiteral("Detected new files for processing:\r\n %1/a.mkv").arg(m_folder)));

        // A second file: only it is new.
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/b.mkv"), "more video"));
        QVERIFY(waitForInputs(2));
        QCOMPARE(m_inputs->size(), 2);
        QCOMPARE(m_inputs->at(1).at(0).toString(), m_folder + QStringLiteral("/b.mkv"));

        // Changes that bring nothing new: an ignored file, a removal, and a
        // job writing its log next to the inputs.
        const int seen = m_messages->count();
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/job.log"), "log"));
        QVERIFY(waitForMessage(*m_messages, QStringLiteral(" -> no new files"), seen) >= 0);
        const int afterLog = m_messages->count();
        QVERIFY(QFile::remove(m_folder + QStringLiteral("/notes.txt")));
        QVERIFY(waitForMessage(*m_messages, QStringLiteral(" -> no new files"), afterLog) >= 0);
        QCOMPARE(m_inputs->size(), 2);
    }

    void onlySupportedExtensionsIgnoreNothing()
    {
        m_inputModel->setValue(QStringLiteral("onlySupportInputExtensions"), QStringLiteral("mkv;mp4"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/notes.txt"), "text"));
        startWatching(QStringLiteral("add"));
        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->at(0).at(0).toString(), m_folder + QStringLiteral("/notes.txt"));
    }

    void configuredExtensionsAreIgnored()
    {
        m_inputModel->setValue(QStringLiteral("ignoreInputExtensions"), QStringLiteral("part;tmp"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/a.part"), "partial"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/b.TMP"), "scratch"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/c.mkv"), "video"));
        startWatching(QStringLiteral("add"));
        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->at(0).at(0).toString(), m_folder + QStringLiteral("/c.mkv"));
    }

    // Files the main window made jobs for are known, and stay known.
    void reportedFilesAreNotHandedOverAgain()
    {
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/done.mkv"), "video"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/new.mkv"), "video"));
        create(m_folder, QStringLiteral("add"));
        m_monitoring->setProcessedFiles({m_folder + QStringLiteral("/done.mkv")});
        m_monitoring->setProcessedFiles({});
        m_monitoring->setupMonitoring(m_miscTab.get());

        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->at(0).at(0).toString(), m_folder + QStringLiteral("/new.mkv"));

        // Later checks still know both.
        const int seen = m_messages->count();
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/readme.nfo"), "info"));
        QVERIFY(waitForMessage(*m_messages, QStringLiteral(" -> no new files"), seen) >= 0);
        QCOMPARE(m_inputs->size(), 1);
    }

    // The same name with other content is another file.
    void aReplacedFileIsNewAgain()
    {
        const QString path = m_folder + QStringLiteral("/a.mkv");
        QVERIFY(watchWriteFile(path, "first"));
        startWatching(QStringLiteral("add"));
        QVERIFY(waitForInputs(1));

        // Replaced the way copy tools do it: written beside, renamed over.
        const QString beside = m_dir->filePath(QStringLiteral("a.mkv.new"));
        QVERIFY(watchWriteFile(beside, "the second, longer version"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(beside, path));
        QVERIFY(waitForInputs(2));
        QCOMPARE(m_inputs->size(), 2);
        QCOMPARE(m_inputs->at(1).at(0).toString(), path);
    }

    // A file that still grows is not complete; it goes over once it has
    // stopped changing, and only then.
    void waitsForAGrowingFile()
    {
        create(m_folder, QStringLiteral("add"));
        m_monitoring->setRecheckInterval(300);
        m_monitoring->setupMonitoring(m_miscTab.get());

        const QString path = m_folder + QStringLiteral("/growing.mkv");
        QVERIFY(watchWriteFile(path, QByteArray(100, 'a')));
        int seen = 0;
        for (int round = 0; round < 3; ++round) {
            seen = waitForMessage(*m_messages, QStringLiteral(" -> still being written: ") + path, seen);
            QVERIFY(seen >= 0);
            ++seen;
            QVERIFY(watchWriteFile(path, QByteArray(100, 'b'), QIODevice::Append));
        }
        QCOMPARE(m_inputs->size(), 0);
        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->size(), 1);
        QCOMPARE(QFileInfo(path).size(), 400);
    }

    // While jobs are created no check runs; one follows afterwards, and the
    // files reported meanwhile are not handed over again.
    void noCheckWhileJobsAreCreated()
    {
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/a.mkv"), "video"));
        startWatching(QStringLiteral("addStart"));
        QVERIFY(waitForInputs(1));

        m_monitoring->setCreatingJobs(true);
        const int seen = m_messages->count();
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/b.mkv"), "video"));
        const QString skipped = QStringLiteral(" -> jobs are being created, checking again later");
        const int first = waitForMessage(*m_messages, skipped, seen);
        QVERIFY(first >= 0);
        QVERIFY(waitForMessage(*m_messages, skipped, first + 1) >= 0); // the re-check keeps coming
        QCOMPARE(m_inputs->size(), 1);

        m_monitoring->setProcessedFiles({m_folder + QStringLiteral("/a.mkv")});
        m_monitoring->setCreatingJobs(false);
        QVERIFY(waitForInputs(2));
        QCOMPARE(m_inputs->size(), 2);
        QCOMPARE(m_inputs->at(1).at(0).toString(), m_folder + QStringLiteral("/b.mkv"));
    }

    void refusesNamesWithControlCharacters()
    {
        const QString bad = QStringLiteral("bad\nname.mkv");
        const QString joined = QStringLiteral("x :*: y.mkv");
        QVERIFY(watchWriteFile(m_folder + QLatin1Char('/') + bad, "video"));
        QVERIFY(watchWriteFile(m_folder + QLatin1Char('/') + joined, "video"));
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/good.mkv"), "video"));
        startWatching(QStringLiteral("add"));

        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->at(0).at(0).toString(), m_folder + QStringLiteral("/good.mkv"));
        // Reported once each, although every check meets them again.
        const QStringList errors = m_messages->texts(ERROR);
        QCOMPARE(errors.size(), 2);
        QVERIFY(errors.at(0).endsWith(QStringLiteral("bad?name.mkv")) || errors.at(1).endsWith(QStringLiteral("bad?name.mkv")));
        QVERIFY(errors.join('\n').contains(joined));
    }

    // Bytes that are no UTF-8 can't be read back into a name the program can
    // open: the name is refused, saying why, once.
    void namesThatAreNoUtf8AreNamed()
    {
        const QByteArray raw = QFile::encodeName(m_folder) + "/clip\xff\xfe.mkv";
        const int descriptor = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(descriptor >= 0);
        // Qt's own removal of the folder can't see it.
        const auto removal = qScopeGuard([raw] { ::unlink(raw.constData()); });
        QVERIFY(::write(descriptor, "video", 5) == 5);
        ::close(descriptor);
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/good.mkv"), "video"));
        startWatching(QStringLiteral("add"));

        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->at(0).at(0).toString(), m_folder + QStringLiteral("/good.mkv"));
        QTRY_COMPARE_WITH_TIMEOUT(m_messages->texts(ERROR).size(), 1, TestTimeouts::ms(5000));
        const QString error = m_messages->texts(ERROR).first();
        QVERIFY2(error.contains(QStringLiteral("is not valid UTF-8")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("clip")), qPrintable(error));
        // Later checks meet it again without a word.
        m_monitoring->checkMonitoredFolder();
        m_monitoring->checkMonitoredFolder();
        QCOMPARE(m_messages->texts(ERROR).size(), 1);
    }

    // A file written on after it was handed over, with no other file coming
    // and no one reporting it, is handed over again once it has settled.
    void aFileWrittenOnAfterItWasTakenIsTakenAgainByItself()
    {
        const QString path = m_folder + QStringLiteral("/clip.mkv");
        QVERIFY(watchWriteFile(path, QByteArray(100, 'a')));
        startWatching(QStringLiteral("addStart"));
        QVERIFY(waitForInputs(1));
        QVERIFY(watchWriteFile(path, QByteArray(100, 'b'), QIODevice::Append));
        QVERIFY(waitForInputs(2));
        QCOMPARE(m_inputs->at(1).at(0).toString(), path);
        QCOMPARE(m_inputs->size(), 2);
    }

    // A writer that closes the file after a part and opens it again for the
    // rest within the quiet time: the part is never handed over.
    void aFileReopenedWithinTheQuietTimeIsTakenWhole()
    {
        const QString path = m_folder + QStringLiteral("/copied.mkv");
        QVERIFY(watchWriteFile(path, QByteArray(1000, 'a')));
        create(m_folder, QStringLiteral("addStart"));
        m_monitoring->setQuietTime(2000);
        m_monitoring->setupMonitoring(m_miscTab.get());
        // Several looks, each past the re-check interval, shorter than the
        // quiet time all together.
        const QString waiting = QStringLiteral(" -> still being written: ") + path;
        QTRY_VERIFY_WITH_TIMEOUT(m_messages->containing(GUI, waiting).size() >= 3, TestTimeouts::ms(5000));
        QCOMPARE(m_inputs->size(), 0);
        QVERIFY(watchWriteFile(path, QByteArray(2000, 'b'), QIODevice::Append));
        QVERIFY(waitForInputs(1));
        QCOMPARE(QFileInfo(path).size(), qint64(3000));
        QCOMPARE(m_inputs->size(), 1);
    }

    void anEmptyNotificationDoesNothing()
    {
        create(m_folder, QStringLiteral("add"));
        m_messages->clear();
        QVERIFY(QMetaObject::invokeMethod(m_monitoring.get(), "monitorFileChanged", Q_ARG(QString, QString())));
        QCOMPARE(m_messages->count(), 0);
    }

    void withoutInputModelChecksNothing()
    {
        QVERIFY(watchWriteFile(m_folder + QStringLiteral("/a.mkv"), "video"));
        m_monitoring.reset(new Monitoring(nullptr, m_folder, nullptr, m_inputTab.get(), QStringLiteral("add")));
        m_messages->clear();
        m_monitoring->checkMonitoredFolder();
        QCOMPARE(m_messages->count(), 0);
    }

    void aMissingFolderIsWatchedForNothing()
    {
        create(m_dir->filePath(QStringLiteral("not there")), QStringLiteral("add"));
        m_monitoring->setupMonitoring(m_miscTab.get());
        QVERIFY(m_messages->texts(GUI).contains(QStringLiteral(" -> no new files")));
        QCOMPARE(m_inputs->size(), 0);
    }

    // A copy that pauses for longer than the re-check must not be taken
    // half-written: a file a process holds open for writing is not
    // complete, however long it stays unchanged.
    void aFileOpenForWritingWaitsForItsWriter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("written only") << int(QIODevice::WriteOnly);
        QTest::newRow("read and written") << int(QIODevice::ReadWrite);
    }

    void aFileOpenForWritingWaitsForItsWriter()
    {
        QFETCH(int, mode);
        const QString path = m_folder + QStringLiteral("/copy.mkv");
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::OpenMode(mode)));
        QCOMPARE(writer.write(QByteArray(1000, 'v')), qint64(1000));
        QVERIFY(writer.flush());
        startWatching(QStringLiteral("addStart"));
        // Many re-checks, also past the quiet time, with the file unchanged
        // but open.
        const QString waiting = QStringLiteral(" -> still being written: ") + path;
        QTRY_VERIFY_WITH_TIMEOUT(m_messages->containing(GUI, waiting).size() >= 15, TestTimeouts::ms(20000));
        QCOMPARE(m_inputs->size(), 0);

        writer.close();
        QVERIFY(waitForInputs(1));
        QCOMPARE(m_inputs->at(0).at(0).toString(), path);
    }

    // A file that grows while its jobs are made, reported by the jobs
    // afterwards, is new again.
    void aFileChangedAfterItWasTakenIsTakenAgain()
    {
        const QString path = m_folder + QStringLiteral("/clip.mkv");
        QVERIFY(watchWriteFile(path, QByteArray(100, 'a')));
        startWatching(QStringLiteral("addStart"));
        QVERIFY(waitForInputs(1));

        m_monitoring->setCreatingJobs(true);
        QVERIFY(watchWriteFile(path, QByteArray(100, 'b'), QIODevice::Append));
        m_monitoring->setProcessedFiles({path});
        m_monitoring->setCreatingJobs(false);
        m_monitoring->checkMonitoredFolder();
        QVERIFY(waitForInputs(2));
        QCOMPARE(m_inputs->at(1).at(0).toString(), path);
    }

private:
    // The hand-over may come at once or after a re-check.
    bool waitForInputs(int count)
    {
        while (m_inputs->size() < count) {
            if (!m_inputs->wait(5000))
                return false;
        }
        return true;
    }

    void create(const QString &folder, const QString &mode)
    {
        m_monitoring.reset(new Monitoring(nullptr, folder, m_inputModel.get(), m_inputTab.get(), mode));
        QCOMPARE(m_monitoring->objectName(), QStringLiteral("FolderMonitoring"));
        m_monitoring->setRecheckInterval(recheckMs);
    }

    void startWatching(const QString &mode)
    {
        create(m_folder, mode);
        m_monitoring->setupMonitoring(m_miscTab.get());
        QVERIFY(m_monitoring->isWatching());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<GenericModel> m_inputModel;
    std::unique_ptr<FakeInputTab> m_inputTab;
    std::unique_ptr<FakeMiscTab> m_miscTab;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<QSignalSpy> m_inputs;
    std::unique_ptr<Monitoring> m_monitoring;
};

QTEST_GUILESS_MAIN(TestWatchFolder)
#include "tst_watchfolder.moc"
#include "support/TestTimeouts.h"
