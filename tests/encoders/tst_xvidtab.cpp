#include "encoders/EncoderAreaTestSupport.h"

#include "core/gui/TabCorner.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "encoders/xvid/VdxXvidTab.h"
#include "encoders/xvid/XvidModel.h"
#include "support/MessageRecorder.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace EncoderAreaTest;

namespace {

QStringList pageTitles(const QTabWidget *pages)
{
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    return titles;
}

const QStringList allPages{"Main", "Rate Control", "Quantization", "Motion", "Frames", "Zones"};

} // namespace

class TestXvidTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        loadResources();
    }

    void cornerHoldsTheSwitch()
    {
        VdxXvidTab tab(nullptr, m_home.path());
        QCOMPARE(tab.objectName(), QStringLiteral("VdxXvidTab"));
        QVERIFY(qobject_cast<TabCorner *>(tab.pageTabWidget()->cornerWidget(Qt::TopRightCorner)));
        QVERIFY(tab.simpleModeButton());
        QCOMPARE(pageTitles(tab.pageTabWidget()), allPages);
    }

    void simplePages_data()
    {
        QTest::addColumn<int>("pagesBefore"); // pages added (+) or removed (-) from the six of the form
        QTest::addColumn<QStringList>("pagesAfter");
        QTest::newRow("six pages keep the first and the last") << 0 << QStringList{"Main", "Zones"};
        QTest::newRow("seven keep the first and the last two") << 1 << QStringList{"Main", "Zones", "Extra"};
        QTest::newRow("five are left alone") << -1 << QStringList{"Main", "Rate Control", "Quantization", "Motion",
                                                                 "Frames"};
    }
    void simplePages()
    {
        QFETCH(int, pagesBefore);
        QFETCH(QStringList, pagesAfter);
        VdxXvidTab tab(nullptr, m_home.path());
        QTabWidget *pages = tab.pageTabWidget();
        if (pagesBefore > 0)
            pages->addTab(new QWidget, "Extra");
        if (pagesBefore < 0) {
            QWidget *last = pages->widget(5);
            pages->removeTab(5);
            delete last;
        }
        pages->setCurrentIndex(2);
        tab.showSimplePages();
        QCOMPARE(pageTitles(pages), pagesAfter);
        QCOMPARE(pages->currentIndex(), pagesBefore < 0 ? 2 : 0);
        // A second call finds too few pages and changes nothing.
        tab.showSimplePages();
        QCOMPARE(pageTitles(pages), pagesAfter);
    }

    // The switch is bound to "simpleMode" both ways, and the pages follow.
    void switchFollowsAndSetsTheMode()
    {
        XvidModel model;
        VdxXvidTab tab(nullptr, m_home.path());
        tab.init(new XvidMediator(&tab, &model));
        QTabWidget *pages = tab.pageTabWidget();
        QCOMPARE(pageTitles(pages), (QStringList{"Main", "Zones"}));
        QVERIFY(tab.simpleModeButton()->isChecked());

        auto *advanced = tab.findChild<QRadioButton *>("advancedModeRadioButton");
        QVERIFY(advanced);
        advanced->click();
        QCOMPARE(model.getBool("simpleMode"), false);
        QCOMPARE(pageTitles(pages), allPages);
        QCOMPARE(pages->currentIndex(), 0);

        model.setValue("simpleMode", true);
        QVERIFY(tab.simpleModeButton()->isChecked());
        QCOMPARE(pageTitles(pages), (QStringList{"Main", "Zones"}));

        model.setValue("simpleMode", false);
        QVERIFY(advanced->isChecked());
        QCOMPARE(pageTitles(pages), allPages);
    }

    void advancedModeFromTheModelShowsAllPages()
    {
        XvidModel model;
        model.setValue("simpleMode", false);
        VdxXvidTab tab(nullptr, m_home.path());
        tab.init(new XvidMediator(&tab, &model));
        QCOMPARE(pageTitles(tab.pageTabWidget()), allPages);
        QVERIFY(!tab.simpleModeButton()->isChecked());
    }

    // The input's state and the tab's zones are no settings of a profile.
    void profilesLeaveTheInputOut()
    {
        XvidModel model;
        model.setValue("zones", "0,q,2");
        model.setValue("videoWidth", "720");
        VdxXvidTab tab(nullptr, m_home.path());
        tab.init(new XvidMediator(&tab, &model));
        const QString xml = xmlOf(model);
        for (const QString &field : XvidModel::xmlExcludedFields() + XvidModel::pathFields())
            QVERIFY2(!xml.contains("\"" + field + "\""), qPrintable(field));
        QVERIFY(xml.contains("\"simpleMode\""));
        QCOMPARE(tab.getProfilePath(), m_home.path() + "/profiles/video/xvid");
    }

    void nullMediatorIsReported()
    {
        MessageRecorder log;
        VdxXvidTab tab(nullptr, m_home.path());
        tab.init(nullptr);
        QVERIFY(log.contains(ERROR, "init called with empty mediator!"));
        QVERIFY(!tab.mediator());
        // Unbound, the switch still sets the pages.
        tab.simpleAdvancedChanged(true);
        QCOMPARE(tab.pageTabWidget()->count(), 2);
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestXvidTab)
#include "tst_xvidtab.moc"
