/*
 * Drives the ProRes tab through its widgets, as a user would, and checks what arrives in the
 * model, the profile folder, the message log and the recorded dialog requests. Each test gets its
 * own model, tab and mediator, joined by the tab's init call and taken apart again in cleanup. The
 * home folder lives as long as the test object, so files left there by one test are still there
 * for the next. Widgets are looked up by object name, which makes those names part of what is
 * tested.
 */
#include "encoders/TabTestSupport.h"

#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "encoders/prores/ProResModel.h"
#include "encoders/prores/VdxProResTab.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TabTest;

class TestProResTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        loadResources();
    }
    // QtTest calls this before each test function and before each data row. The presenter scope is
    // set up before any tab exists, and the model comes before the mediator that is given its
    // address.
    void init()
    {
        m_presenterScope = std::make_unique<PresenterScope>(&m_presenter);
        m_model = std::make_unique<ProResModel>();
        m_tab = std::make_unique<VdxProResTab>(nullptr, m_home.path());
        m_mediator = new ProResMediator(nullptr, m_model.get());
        m_tab->init(m_mediator);
    }
    void cleanup()
    {
        // The tab was handed the mediator and the mediator was given the model, so they go in that
        // order. If the mediator has already gone, the QPointer is null and the delete does
        // nothing.
        m_tab.reset();
        delete m_mediator.data();
        m_model.reset();
        m_presenterScope.reset();
        // The presenter outlives the test, so its requests are emptied here; savedProfiles relies
        // on a count that starts at zero.
        m_presenter.requests.clear();
    }

    void formAndBinding()
    {
        QCOMPARE(m_tab->objectName(), QStringLiteral("VdxProResTab"));
        QCOMPARE(m_mediator->objectName(), QStringLiteral("ProResMediator"));
        auto *encoder = combo("proresEncoderComboBox");
        QCOMPARE(items(encoder), (QStringList{"standard", "morrow", "tessel"}));
        QCOMPARE(encoder->currentText(), QStringLiteral("morrow"));
        QCOMPARE(items(combo("profileComboBox")), m_model->getElements("proresProfile"));
        // The profile list waits for the first refresh.
        QCOMPARE(combo("proResProfileComboBox")->count(), 0);
    }

    // Both ways, for each bound pair.
    void bindsBothWays_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fromModel");
        // The two values of a row must differ, or the check after the entry would pass on what the
        // model had put there.
        QTest::addColumn<QString>("fromWidget");
        QTest::newRow("profile") << "profileComboBox" << "proresProfile" << "Apple ProRes 422 HQ (HD)"
                                 << "Apple ProRes 422 LT";
        QTest::newRow("encoder") << "proresEncoderComboBox" << "proresEncoder" << "tessel" << "standard";
    }
    void bindsBothWays()
    {
        QFETCH(QString, widget);
        QFETCH(QString, field);
        QFETCH(QString, fromModel);
        QFETCH(QString, fromWidget);
        QWidget *bound = m_tab->findChild<QWidget *>(widget);
        QVERIFY(bound);
        m_model->setValue(field, fromModel);
        QCOMPARE(shown(bound), fromModel);
        QVERIFY(enter(bound, fromWidget));
        QCOMPARE(m_model->getString(field), fromWidget);
        m_model->setEnabled(field, false);
        QVERIFY(!bound->isEnabled());
    }

    // A saved profile holds the settings but not the ffmpeg flag, and shows
    // up in the list.
    void savedProfiles()
    {
        m_model->setValue("ffmpegBeforeApril2013", true);
        m_model->setValue("proresEncoder", "tessel");
        const QString folder = m_tab->getProfilePath();
        QCOMPARE(folder, m_home.path() + "/profiles/video/ProRes");
        // The answer has to be queued before the click, because the request is already counted
        // when the click returns. It has no extension: the profile is read back as fast.xml and
        // listed as fast.
        m_presenter.fileAnswers << folder + "/fast";
        button("proResSaveVideoProfilePushButton")->click();
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
        QCOMPARE(m_presenter.requests.first().text, folder);
        const QString saved = QString::fromUtf8(readAll(folder + "/fast.xml"));
        for (const char *field : {"proresProfile", "proresEncoder", "outputColorSpace", "bitDepth"})
            QVERIFY2(saved.contains(field), field);
        QVERIFY(!saved.contains("ffmpegBeforeApril2013"));
        // This is an exact list from a home folder shared by the tests, so a profile saved there
        // by an earlier test would show up as well.
        QCOMPARE(items(combo("proResProfileComboBox")), QStringList{"fast"});
    }

    void nullMediatorIsReported()
    {
        MessageRecorder log;
        VdxProResTab tab(nullptr, m_home.path());
        tab.init(nullptr);
        QVERIFY(log.contains(ERROR, "ProResTab->init called with empty mediator!"));
        QVERIFY(!tab.mediator());
    }

    void saveSameWithoutHomeFolder()
    {
        MessageRecorder log;
        VdxProResTab tab(nullptr, QString());
        auto *mediator = new ProResMediator(&tab, m_model.get());
        tab.init(mediator);
        tab.findChild<QPushButton *>("proResSamePushButton")->click();
        QCOMPARE(log.containing(ERROR, "Empty homeDir, can't work with an empty home directory").size(), 1);
        // The save stops before a file name is asked for, so the presenter sees no request.
        QCOMPARE(m_presenter.requests.size(), 0);
    }

    void iconsDisabledKeepTheTexts()
    {
        // The switch is set first so that setIcons already sees it. The blanks around Apply are
        // part of the expected text.
        m_tab->setIconsDisabled(true);
        m_tab->setIcons();
        QCOMPARE(button("proResLoadVideoProfilePushButton")->text(), QStringLiteral(" Apply "));
        QCOMPARE(button("proResDeleteVideoProfilePushButton")->text(), QStringLiteral("Delete"));
        QCOMPARE(button("proResSaveVideoProfilePushButton")->text(), QStringLiteral("Save"));
        QCOMPARE(button("proResSamePushButton")->text(), QStringLiteral("Save Same"));
    }

private:
    // Gives null unless a child has both this name and this type. The tests use the result
    // directly, so a renamed widget needs its new name in them too.
    QComboBox *combo(const char *name) const { return m_tab->findChild<QComboBox *>(name); }
    QPushButton *button(const char *name) const { return m_tab->findChild<QPushButton *>(name); }
    static QStringList items(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    QTemporaryDir m_home;
    RecordingPresenter m_presenter;
    std::unique_ptr<PresenterScope> m_presenterScope;
    std::unique_ptr<ProResModel> m_model;
    std::unique_ptr<VdxProResTab> m_tab;
    QPointer<ProResMediator> m_mediator;
};

QTEST_MAIN(TestProResTab)
#include "tst_prorestab.moc"
