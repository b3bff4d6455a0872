// A tool picked in the "Config" tab is checked again by the real tool
// manager: the program answers its version call and the version table and
// the tool's path field follow.
#include "app/tools/ToolAdditions.h"
#include "app/tools/ToolManager.h"
#include "core/gui/Presenter.h"
#include "core/models/GlobalDataModel.h"
#include "gui/config/MiscModelMediator.h"
#include "gui/config/VdxMiscTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

class TestConfigToolCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pickedToolIsCheckedAgain_data();
    void pickedToolIsCheckedAgain();

private:
    // The two members are registered as plain pointers for the whole program, so they have to live
    // as long as the test object. cleanupTestCase() takes both registrations back before the
    // members are destroyed.
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
};

void TestConfigToolCheck::initTestCase()
{
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
}

void TestConfigToolCheck::cleanupTestCase()
{
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

void TestConfigToolCheck::pickedToolIsCheckedAgain_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("button");
    QTest::newRow("ffmpeg") << "ffmpeg" << "ffmpeg" << "ffmpegPushButton";
    QTest::newRow("x264") << "x264" << "x264" << "x264PushButton";
    QTest::newRow("mkvmerge") << "mkvmerge" << "mkvmerge" << "mkvmergePushButton";
    QTest::newRow("sox") << "sox" << "sox" << "soxPushButton";
    // Key and program name differ here: "MediaInfo" is the key in the version table and the model,
    // while "mediainfo" is the name looked up on the search path.
    QTest::newRow("MediaInfo") << "MediaInfo" << "mediainfo" << "mediaInfoPushButton";
}

void TestConfigToolCheck::pickedToolIsCheckedAgain()
{
    QFETCH(QString, tool);
    QFETCH(QString, program);
    QFETCH(QString, button);
    const QString path = QStandardPaths::findExecutable(program);
    REQUIRE_TOOLS(program);
    GlobalDataModel model;
    auto *mediator = new MiscModelMediator(nullptr, &model);
    VdxMiscTab tab(nullptr, false, false);
    tab.init(mediator);
    ToolAdditions additions;
    // The entry starts with a text no program would report, so a check that never wrote to the
    // table shows up as an unchanged value.
    QHash<QString, QString> versions{{tool, QStringLiteral("an older one")}};
    ToolManager manager(nullptr, &additions, &versions);
    manager.setGlobalModel(&model);
    // This connection carries the request from the tab to the manager. It has to stand before the
    // click below, which sets off the check.
    connect(&tab, &VdxMiscTab::getVersionFor, &manager, &ToolManager::check);
    // The spy counts only what is emitted after it exists, so it is made before the click too.
    QSignalSpy updated(&manager, &ToolManager::singleUpdate);

    // The answer is queued first because the file question is put while click() is still running.
    m_presenter.fileAnswers << path;
    tab.findChild<QPushButton *>(button)->click();
    QVERIFY(updated.wait(TestTimeouts::ms(30000)));
    QVERIFY2(!versions.value(tool).isEmpty(), qPrintable(tool));
    QVERIFY(versions.value(tool) != QLatin1String("an older one"));
    QCOMPARE(model.getString(tool), path);
    delete mediator;
}

QTEST_MAIN(TestConfigToolCheck)
#include "tst_configtoolcheck.moc"
