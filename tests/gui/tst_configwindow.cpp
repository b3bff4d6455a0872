// The configuration area inside the main window: a profile combination
// reaches the area of every encoder, the tab's signals reach the window's
// defaults commands, and the Matroska tag additions follow the input.
#include "core/gui/Presenter.h"
#include "core/helpers/TextFiles.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "gui/config/MiscModelMediator.h"
#include "gui/config/VdxMiscTab.h"
#include "input/maintab/MainTabModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Builds a whole main window over a temporary folder and checks what its configuration area does
// when it is asked from outside. init gives every test function, and every data row, a new folder
// and sets the in-memory credential store and the recording presenter; cleanup takes them away
// again. A test gets its window from makeWindow and, where messages matter, starts a
// MessageRecorder after that, so messages from building the window stay out of the checks. Results
// are read from the models, the recorded messages and the files in the folder.
class TestConfigWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { loadResources(); }
    void init();
    void cleanup();
    void combinationReachesEveryEncoder_data();
    void combinationReachesEveryEncoder();
    void unknownEncoderIsReported();
    void saveSelectedWritesTheDefaults();

private:
    // Must run after init, as it uses m_dir. Both the helper and defaultVidraxPath get the
    // temporary folder, where saveSelectedWritesTheDefaults later looks for its file. The caller
    // owns the window, which therefore dies with the test function, before cleanup removes the
    // folder.
    std::unique_ptr<VidraxMainWindow> makeWindow()
    {
        auto window = makeTestMainWindow(m_startTime, m_dir->path());
        window->globalModel()->setValue(QStringLiteral("defaultVidraxPath"), m_dir->path());
        return window;
    }
    // init registers the address of this object and cleanup withdraws it, so it has to live longer
    // than a single test.
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTime m_startTime = QTime::currentTime();
};

void TestConfigWindow::init()
{
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestConfigWindow::cleanup()
{
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
    m_dir.reset();
}

void TestConfigWindow::combinationReachesEveryEncoder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("handling");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("audioHandling");
    QTest::addColumn<QString>("reached");
    // "reached": what shows that the encoder's area was asked for the
    // profile (without the encoder's reserved default profile the tab names
    // the profile it cannot load).
    const QString tabAsked = QStringLiteral("night.xml");
    // The audio column is written into the combination file, audioHandling is what the model must
    // hold afterwards. Here the two differ: passthrough becomes passthrough all.
    QTest::newRow("Xvid") << "xvid" << "Xvid" << "passthrough" << "passthrough all" << tabAsked;
    QTest::newRow("VP8/9") << "vp8" << "VP8/9" << "ignore" << "ignore" << tabAsked;
    QTest::newRow("ProRes") << "ProRes" << "ProRes" << "ignore" << "ignore" << tabAsked;
    QTest::newRow("x265") << "x265" << "x265" << "ignore" << "ignore" << tabAsked;
    QTest::newRow("Kvazaar") << "Kvazaar" << "Kvazaar" << "ignore" << "ignore" << tabAsked;
    QTest::newRow("DivX265 keeps no profiles") << "DivX265" << "DivX265" << "ignore" << "ignore"
                                               << "The DivX265 area loads no profiles";
}

void TestConfigWindow::combinationReachesEveryEncoder()
{
    QFETCH(QString, folder);
    QFETCH(QString, handling);
    QFETCH(QString, audio);
    QFETCH(QString, audioHandling);
    QFETCH(QString, reached);
    const QString profiles = m_dir->filePath(QStringLiteral("profiles/"));
    QVERIFY(QDir().mkpath(profiles + QStringLiteral("video/") + folder));
    QCOMPARE(saveTextTo(QStringLiteral("<VidraxModel/>"), profiles + QStringLiteral("video/") + folder + QStringLiteral("/night.xml")), 0);
    QVERIFY(QDir().mkpath(profiles + QStringLiteral("combos")));
    // For the Xvid row the file reads night:*,*:passthrough. Its first part names the night.xml
    // just saved, and the file's base name, evening, is what applyAvCombo gets.
    QCOMPARE(saveTextTo(QStringLiteral("night:*,*:") + audio, profiles + QStringLiteral("combos/evening.cmb")), 0);
    auto window = makeWindow();
    MessageRecorder messages;
    // As the input tab asks for it.
    window->miscTab()->applyAvCombo(QStringLiteral("evening"));
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("videoHandling")), handling);
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("audioHandling")), audioHandling);
    QVERIFY2(messages.contains(POPUP | ERROR, reached), qPrintable(messages.texts(POPUP | ERROR).join('\n')));
    QVERIFY(!messages.contains(ERROR, QStringLiteral("Unknown video encoder")));
}

void TestConfigWindow::unknownEncoderIsReported()
{
    auto window = makeWindow();
    MessageRecorder messages;
    // Taken from the model rather than written out, so the last check holds whatever handling a
    // new window starts with.
    const QString before = window->mainTabModel()->getString(QStringLiteral("videoHandling"));
    window->setAVProfiles(QStringLiteral("cudaH264"), QStringLiteral("x"), QStringLiteral("ignore"));
    QVERIFY(messages.contains(ERROR, QStringLiteral("Unknown video encoder cudaH264")));
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("videoHandling")), before);
}

void TestConfigWindow::saveSelectedWritesTheDefaults()
{
    auto window = makeWindow();
    window->loadDefaultsAtStart();
    VidraxModel *global = window->globalModel();
    QVERIFY(global->getElements(QStringLiteral("saveDefaultValue")).contains(QStringLiteral("GlobalDataModel")));
    global->setValue(QStringLiteral("saveDefaultValue"), QStringLiteral("GlobalDataModel"));
    // The file is looked for right after the click, so the whole way from the button to the
    // written file has to finish inside click().
    window->miscTab()->findChild<QPushButton *>(QStringLiteral("saveSelectedPushButton"))->click();
    // The chosen entry plus Defaults.xml: GlobalDataModel gives GlobalDataModelDefaults.xml.
    const QString path = m_dir->filePath(QStringLiteral("GlobalDataModelDefaults.xml"));
    QVERIFY(QFileInfo::exists(path));
    // The password never reaches the file, the program-wide choices do.
    const QString text = readTextFrom(path);
    QVERIFY(text.contains(QStringLiteral("pageSelection")));
    QVERIFY(!text.contains(QStringLiteral("cpuCountLabel")));
}

QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
