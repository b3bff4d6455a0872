/*
 * Sends messages through a MessageCentral and checks what comes out as boxes, log lines, window
 * title, interface lock, debug file and report file; the log view VdxLog is also tested on its
 * own. sendMessage() names no target, so a test calls setupConsumers() and connects its receivers
 * before it sends. Box requests end in a recording presenter, where they can be counted. The
 * presenter, data model and temporary directory are members renewed before each test function or
 * data row. The checks follow the send directly, without an event loop, so they rely on
 * synchronous delivery.
 */
#include "core/gui/Presenter.h"
#include "core/gui/VdxLog.h"
#include "core/messaging/DebugOutput.h"
#include "core/messaging/InterfaceLock.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

// The main window's side of the wiring, reduced to what it receives.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QStringList titles;
    QStringList lines;
    // Counts holds instead of storing a flag: enableGui(false) adds one, enableGui(true) takes one
    // away, and the interface is unlocked at zero.
    InterfaceLock lock; // the main window's counter
    bool unlocked() const { return lock.isUnlocked(); }

public slots:
    void setTitle(const QString &title) { titles << title; }
    void enableGui(bool enable) { lock.apply(enable); }
    void append(const QString &line) { lines << line; }
};

// Notes, at the moment a box opens, what the other outputs already hold.
class SnapshotPresenter : public RecordingPresenter
{
public:
    // Runs inside the sendMessage() call that raised the error, so the copies taken here show what
    // was written before the box. Looking after sendMessage() has returned could not tell the
    // order of the outputs.
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        RecordingPresenter::warning(parent, title, text);
        if (receiver)
            linesAtBox = receiver->lines;
        // An empty path means the test does not look at the debug file. If the file can't be
        // opened the copy becomes empty, so a later contains() check fails instead of passing on
        // old text.
        if (!debugFile.isEmpty()) {
            QFile file(debugFile);
            debugAtBox = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }
    }
    // Not owned. init() assigns a fresh presenter, which sets this back to null before the next
    // test.
    Receiver *receiver = nullptr;
    QString debugFile;
    QStringList linesAtBox;
    QString debugAtBox;
};

// Opens nothing; notes which links the log asked to open.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name given to setUrlHandler(), so the name "open"
    // and the single QUrl parameter must stay as they are.
    void open(const QUrl &url) { opened << url; }
};

static QString readText(const QString &path)
{
    return QString::fromUtf8(readAll(path));
}

class TestMessageCentral : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void errorIsWrittenEverywhereBeforeItsBox();
    void errorDuringSetupShowsNoBox();
    void mutedPopupsStillReachOtherOutputs();
    void titleAndInterfaceLock();
    void surplusReleasesCannotUnlock_data();
    void surplusReleasesCannotUnlock();
    void debugLevelAndSwitchAreForwarded();
    void reportLinesAreWrittenOnce();
    void loggerRegisteredTwiceGetsLinesTwice();

    void logViewForm();
    void logViewOpensOnlyItsOwnLinks();
    void logViewActions();

private:
    // A member, because initTestCase() registers its address once and that address has to stay
    // valid through all the tests.
    Platform::MemoryCredentialStore m_store;
    SnapshotPresenter m_presenter;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<GlobalDataModel> m_model;
};

void TestMessageCentral::initTestCase()
{
    Platform::setCredentialStore(&m_store);
}

// Qt Test calls this before each test function and, for data-driven tests, before each row, so
// requests counted in one row don't add to the next.
void TestMessageCentral::init()
{
    m_presenter = SnapshotPresenter();
    setPresenter(&m_presenter);
    m_dir.reset(new QTemporaryDir);
    m_model.reset(new GlobalDataModel);
}

void TestMessageCentral::cleanup()
{
    // A test's MessageCentral is a local and is gone by now, so the model it was given can be
    // deleted. The model goes before the directory whose path it may hold as outputDir.
    m_model.reset();
    m_dir.reset();
    setPresenter(nullptr);
}

void TestMessageCentral::errorIsWrittenEverywhereBeforeItsBox()
{
    MessageCentral central;
    QCOMPARE(central.objectName(), QStringLiteral("MessageCentral"));
    // The version string passed here turns up again in the prefix of the debug lines, checked at
    // the end as "_1.2.3 - level 10: ".
    central.setupConsumers(m_model.get(), "1.2.3");
    Receiver receiver;
    central.connectLogOutput(&receiver, SLOT(append(QString)));
    central.setCreateDebug(true);
    // Set after setupConsumers() and after the debug switch: the debug output has to pick up the
    // directory from the model when it changes, not just at set-up.
    m_model->setValue("outputDir", m_dir->path());
    const QString debugFile = m_dir->filePath("VidraxDebugOutput.txt");
    m_presenter.receiver = &receiver;
    m_presenter.debugFile = debugFile;

    sendMessage(ERROR, QStringLiteral("broken input<br/>second line"));
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
    QCOMPARE(m_presenter.requests.last().text, QStringLiteral("broken input<br/>second line"));
    // The log output gets the text with its markup; turning <br/> into a line break is left to
    // whoever displays it.
    QCOMPARE(m_presenter.linesAtBox.last(), QStringLiteral("broken input<br/>second line"));
    // The debug file holds the break as the four visible characters \r\n, not as a real line end,
    // so a message with <br/> still takes one line there.
    QVERIFY(m_presenter.debugAtBox.contains("broken input\\r\\nsecond line"));
    QVERIFY(m_presenter.debugAtBox.contains("_1.2.3 - level 10: "));
}

void TestMessageCentral::errorDuringSetupShowsNoBox()
{
    MessageCentral central;
    // Without a model the debug output's connection fails: that error is
    // sent before the error consumer exists.
    central.setupConsumers(nullptr, "1");
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 0);
    // Proves that setup went on after the failed connection: the error consumer exists now, so the
    // zero above comes from the order of setup and not from a consumer that never works.
    sendMessage(ERROR, QStringLiteral("later"));
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Warning), 1);
}

void TestMessageCentral::mutedPopupsStillReachOtherOutputs()
{
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    Receiver receiver;
    central.connectLogOutput(&receiver, SLOT(append(QString)));
    central.setCreateDebug(true);
    m_model->setValue("outputDir", m_dir->path());
    // Muting covers both the error and the popup box. It acts on the box consumers, so the same
    // messages still travel to the log and the debug file.
    central.setPopupsMuted(true);
    sendMessage(ERROR, QStringLiteral("muted error"));
    sendMessage(POPUP, QStringLiteral("muted popup"));
    QVERIFY(m_presenter.requests.isEmpty());
    // The popup is absent because a message of type POPUP alone is not meant for the log, muted or
    // not; the debug file below holds both.
    QCOMPARE(receiver.lines, QStringList{"muted error"});
    const QString debug = readText(m_dir->filePath("VidraxDebugOutput.txt"));
    QVERIFY(debug.contains("muted error"));
    QVERIFY(debug.contains("muted popup"));

    central.setPopupsMuted(false);
    sendMessage(POPUP, QStringLiteral("shown"));
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::Information), 1);
}

void TestMessageCentral::titleAndInterfaceLock()
{
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    Receiver receiver;
    central.connectTitleOutput(&receiver, SLOT(setTitle(QString)));
    central.connectGuiLock(&receiver, SLOT(enableGui(bool)));

    // Both ends are trimmed and <br/> becomes a CR LF pair. The LOG type sent along does not
    // disturb the title.
    sendMessage(TITLE | LOG, QStringLiteral("  42% encoding<br/>pass 1 "));
    QCOMPARE(receiver.titles, QStringList{"42% encoding\r\npass 1"});

    // Two background tasks overlap; the interface stays locked
    // until both have ended.
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    // The holds run 1, 2 and now 1, so the interface must still be locked; the next release brings
    // them to 0.
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
    QVERIFY(!receiver.unlocked());
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
    QVERIFY(receiver.unlocked());
    // Commands are matched with their case, so this one is ignored and the count stays at 0.
    sendMessage(SYSTEM, QStringLiteral("ENABLEGUI"));
    QCOMPARE(receiver.lock.holds(), 0);
}

// "-" takes a hold, "+" releases one. A release without a hold must not be
// banked: the next hold locks the interface all the same.
void TestMessageCentral::surplusReleasesCannotUnlock_data()
{
    QTest::addColumn<QString>("commands");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<int>("surplus"); // releases noted as without a hold

    QTest::newRow("surplus then hold") << "+-" << false << 1;
    QTest::newRow("two surplus then hold") << "++-" << false << 2;
    QTest::newRow("surplus then balanced pair") << "+-+" << true << 1;
    // Holds run 1, 0, 0, 1: the second "+" finds nothing to release and is noted as surplus, and
    // the last "-" locks. A plain sum would end at 0 and wrongly unlock.
    QTest::newRow("balanced then surplus then hold") << "-++-" << false << 1;
    QTest::newRow("nested") << "--+" << false << 0;
    QTest::newRow("nested released") << "--++" << true << 0;
    QTest::newRow("surplus alone") << "+" << true << 1;
}

void TestMessageCentral::surplusReleasesCannotUnlock()
{
    QFETCH(QString, commands);
    QFETCH(bool, unlocked);
    QFETCH(int, surplus);
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    Receiver receiver;
    central.connectGuiLock(&receiver, SLOT(enableGui(bool)));
    // Created after the set-up, so that what it collects comes from the commands sent below.
    MessageRecorder messages;

    for (const QChar command : commands)
        sendMessage(SYSTEM, command == QLatin1Char('+') ? QStringLiteral("enableGui") : QStringLiteral("disableGui"));

    QCOMPARE(receiver.unlocked(), unlocked);
    QVERIFY(receiver.lock.holds() >= 0);
    // Noted for the debug output only: no box, no console or log line.
    QCOMPARE(messages.containing(GUI, QStringLiteral("without a hold")).size(), surplus);
    QVERIFY(messages.texts(ERROR | POPUP | LOG | INFO).isEmpty());
}

void TestMessageCentral::debugLevelAndSwitchAreForwarded()
{
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    m_model->setValue("outputDir", m_dir->path());
    const QString debugFile = m_dir->filePath("VidraxDebugOutput.txt");
    sendMessage(GUI, QStringLiteral("before switching on"));
    // The directory is known already, but as long as the switch is off not even an empty file may
    // be created.
    QVERIFY(!QFile::exists(debugFile));

    central.setCreateDebug(true);
    // Comes after the switch, so the change of level is itself written. That line still carries
    // level 10, the one in force before the change.
    central.setDebugLevel(2);
    sendMessage(GUI, QStringLiteral("gui trace"));
    sendMessage(AUDIO, QStringLiteral("audio trace"));
    const QString debug = readText(debugFile);
    QVERIFY(debug.contains("level 10: DEBUG Level changed to 2"));
    QVERIFY(debug.contains("gui trace"));
    // Level 2 lets GUI messages through but not AUDIO, which shows that the new mask is really
    // applied to the file.
    QVERIFY(!debug.contains("audio trace"));
    QCOMPARE(central.debugOutput()->mask(), DebugOutput::maskForLevel(2));
}

void TestMessageCentral::reportLinesAreWrittenOnce()
{
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    m_model->setValue("createReport", true);
    const QString output = m_dir->filePath("movie.mkv");
    sendJobReport("abc_01_video", output, "done");
    // The name joins the output's base name "movie" with "abc", the job id up to its first
    // underscore, and the file lands beside the output. A second write would give
    // "\r\ndone\r\ndone".
    QCOMPARE(readText(m_dir->filePath("movie_abc_Report.txt")), QStringLiteral("\r\ndone"));
}

void TestMessageCentral::loggerRegisteredTwiceGetsLinesTwice()
{
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    VdxLog log;
    // Drops the introductory text a new view starts with, so the comparison sees just the sent
    // lines.
    log.clearLog();
    central.registerLogger(&log);
    // Registering does not look for an earlier registration: a second call adds a second
    // connection, and the one message is appended twice.
    central.registerLogger(&log);
    sendMessage(LOG, QStringLiteral("once sent"));
    QCOMPARE(log.browser()->toPlainText(), QStringLiteral("once sent\nonce sent"));
}

void TestMessageCentral::logViewForm()
{
    VdxLog log;
    QCOMPARE(log.objectName(), QStringLiteral("VdxLog"));
    QCOMPARE(log.windowTitle(), QStringLiteral("VdxLog"));
    QTextBrowser *browser = log.browser();
    QCOMPARE(browser->objectName(), QStringLiteral("logTextBrowser"));
    QCOMPARE(log.layout()->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(log.layout()->spacing(), 0);
    QCOMPARE(log.layout()->contentsMargins(), QMargins(2, 0, 2, 2));
    QCOMPARE(browser->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(browser->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    // Painted, the view asks for no image the program does not ship (each
    // such request is a warning on the console).
    static QStringList warnings;
    warnings.clear();
    // A message handler is a plain function pointer, so the lambda can't capture anything; it
    // reaches the list because that is static. Being static, the list also has to be cleared
    // before use.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings << text;
    });
    log.resize(417, 204);
    // Renders the widget into a pixmap without showing it, which makes the browser load its
    // images.
    log.grab();
    // Restored before the check, since a failing QVERIFY2 leaves the function at once and would
    // keep the handler installed.
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    QCOMPARE(browser->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(!browser->openExternalLinks());
    // With openLinks off a click merely emits anchorClicked, and the view itself decides whether
    // the link is opened.
    QVERIFY(!browser->openLinks());

    const QString text = browser->toPlainText();
    QVERIFY(text.contains("Vidrax: homepage"));
    QVERIFY(text.contains("Forum: public forum"));
    QVERIFY(text.contains("Regarding problems please read: needed infos"));
    QVERIFY(text.contains("Donate: via PayPal"));
    QCOMPARE(log.externalLinks().size(), 4);

    QStringList actions;
    for (QAction *action : log.contextMenu()->actions())
        actions << action->text();
    // The order counts too: logViewActions() picks the actions by position.
    QCOMPARE(actions, QStringList({"clear", "copy to clipboard"}));
}

void TestMessageCentral::logViewOpensOnlyItsOwnLinks()
{
    VdxLog log;
    LinkCatcher catcher;
    // Sends openUrl() calls for these schemes to the catcher instead of a browser. The handlers
    // hold for the whole process, hence the unset calls at the end.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    QDesktopServices::setUrlHandler("file", &catcher, "open");

    // A file name that carries a link is shown, but its link leads nowhere.
    log.browser()->append(QStringLiteral("<a href='https://elsewhere.example/x'>movie.mkv</a>"));
    // Emitting the signal stands in for a mouse click and takes the same path through the view.
    emit log.browser()->anchorClicked(QUrl("https://elsewhere.example/x"));
    emit log.browser()->anchorClicked(QUrl("file:///etc/passwd"));
    QVERIFY(catcher.opened.isEmpty());

    // The counterpart to the refused links: an address from the view's own list must pass, exactly
    // once and unchanged.
    const QUrl own = log.externalLinks().first();
    emit log.browser()->anchorClicked(own);
    QCOMPARE(catcher.opened, QList<QUrl>{own});

    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("file");
}

void TestMessageCentral::logViewActions()
{
    VdxLog log;
    QMenu *menu = log.contextMenu();
    QAction *clear = menu->actions().at(0);
    QAction *copy = menu->actions().at(1);

    clear->trigger();
    QVERIFY(log.browser()->toPlainText().isEmpty());
    // Puts known text on the clipboard, so the check can tell that copying an empty log replaces
    // it with nothing rather than leaving it alone.
    QApplication::clipboard()->setText("previous");
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString());

    Receiver source;
    MessageCentral central;
    central.setupConsumers(m_model.get(), "1");
    central.registerLogger(&log);
    sendMessage(LOG, QStringLiteral("first <b>line</b>"));
    // Two types in one message still give one line, and of the parts divided by " ### " the view
    // shows the last, "second".
    sendMessage(ERROR | LOG, QStringLiteral("job_1_x ### /out/a.mkv ### second"));
    QCOMPARE(log.browser()->toPlainText(), QStringLiteral("first line\nsecond"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond"));
    log.clearLog();
    sendMessage(LOG, QStringLiteral("third"));
    // No blank line may stand above "third": after clearing, the next message is the first line
    // again.
    QCOMPARE(log.browser()->toPlainText(), QStringLiteral("third"));
}

// The Q_OBJECT classes are declared in this .cpp, so the .moc include below is needed for their
// meta-object code.
QTEST_MAIN(TestMessageCentral)
#include "tst_messagecentral.moc"
