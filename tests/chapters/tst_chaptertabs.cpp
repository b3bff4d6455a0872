// The chapter and tag tabs offscreen: their widgets follow the models and
// their buttons reach the mediators.
#include "ChapterFixture.h"

#include "chapters/tags/TagModel.h"
#include "chapters/tags/TagModelMediator.h"
#include "chapters/tags/VdxTagTab.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

// Each test builds a tab without showing it, changes either the model or a widget, and checks that
// the other side followed. Widgets are looked up by object name, so renaming one in the form still
// compiles but makes findChild return null here. The chapter tests get tab, model and mediator
// from ChapterArea, while the tag test wires up its own set.
class tst_ChapterTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }

    // Page 0 is expected only when there is more than one input to choose between; none and one
    // both lead to page 1.
    void titleSelectorFollowsTheInputs_data()
    {
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<int>("page");
        QTest::newRow("none") << QString() << 1;
        QTest::newRow("one") << "/a.mkv" << 1;
        QTest::newRow("two") << "/a.mkv :*: /b.mkv" << 0;
    }

    void titleSelectorFollowsTheInputs()
    {
        QFETCH(QString, inputs);
        QFETCH(int, page);
        ChapterArea area;
        // Starting from three inputs makes the row's value a real change. Otherwise the empty row
        // could pass merely because the page was never touched.
        area.model.setValue("multiInput", "x :*: y :*: z");
        area.model.setValue("multiInput", inputs);
        QCOMPARE(area.tab->findChild<QStackedWidget *>("titleStackedWidget")->currentIndex(), page);
    }

    // The binding takes the model's ranges; the chapter list fills the list widget.
    void widgetsFollowTheModel()
    {
        ChapterArea area;
        area.mediator->updateCompleteUI();
        // A QSpinBox has a maximum of 99 by default, so 360 cannot be Qt's own value.
        QCOMPARE(area.tab->findChild<QSpinBox *>("chapterEveryXSpinBox")->maximum(), 360);
        area.setChapters("Source_1 :*: 00:00:00.000 :*: A :*: /a ### Source_1 :*: 00:01:00.000 :*: B :*: /a");
        auto *list = area.tab->findChild<QListWidget *>("chapterListWidget");
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(0);
        area.tab->setVideoStream(area.stream("/a", {{"Length", "00:10:00"}}));
        // The list is set again after the stream, so both entries are there when row 1 is
        // selected, whatever the change of stream did to them.
        area.setChapters("Source_1 :*: 00:00:00.000 :*: A :*: /a ### Source_1 :*: 00:01:00.000 :*: B :*: /a");
        list->setCurrentRow(1);
        // Removal follows the selected row: with row 1 current, B goes and A stays.
        area.tab->findChild<QPushButton *>("removeChapterPushButton")->click();
        QCOMPARE(area.chapters(), QString("Source_1 :*: 00:00:00.000 :*: A :*: /a"));
    }

    // Edit moves a chapter into the editors; Add puts it back in its place.
    void editThenAddRestores()
    {
        ChapterArea area;
        area.tab->setVideoStream(area.stream("/a", {{"Length", "00:10:00"}}));
        const QString list = "Source_1 :*: 00:00:00.000 :*: A :*: /a ### Source_1 :*: 00:01:00.500 :*: B :*: /a ### "
                             "Source_1 :*: 00:02:00.000 :*: C :*: /a";
        area.setChapters(list);
        area.tab->findChild<QListWidget *>("chapterListWidget")->setCurrentRow(1);
        area.tab->findChild<QPushButton *>("modifyChapterPushButton")->click();
        // The fraction .500 has to arrive as 500 milliseconds, the fourth argument of QTime.
        QCOMPARE(area.tab->findChild<QTimeEdit *>("chapterTimeEdit")->time(), QTime(0, 1, 0, 500));
        QCOMPARE(area.tab->findChild<QLineEdit *>("chapterLineEdit")->text(), QString("B"));
        QCOMPARE(area.chapters(), QString("Source_1 :*: 00:00:00.000 :*: A :*: /a ### Source_1 :*: 00:02:00.000 :*: C :*: /a"));
        area.tab->findChild<QPushButton *>("addChapterPushButton")->click();
        // Nothing is selected again before adding. The time alone puts B at 00:01:00.500 back
        // between A at zero and C at two minutes.
        QCOMPARE(area.chapters(), list);
    }

    void iconsDisabledKeepCaptions()
    {
        ChapterArea area;
        // The flag is set before setIcons(), which then has to leave the text of the button in
        // place.
        area.tab->setIconsDisabled(true);
        area.tab->setIcons();
        QCOMPARE(area.tab->findChild<QPushButton *>("addChapterPushButton")->text(), QString("Add"));
    }

    void tagTabButtonsReachTheMediator()
    {
        TagModel model;
        auto *mediator = new TagModelMediator(nullptr, &model);
        VdxTagTab tab;
        GenericModel global{"GlobalDataModel"};
        global.addStringField("videoInput", "/films/x/film.mkv");
        global.addStringField("defaultInputPath", "/films");
        tab.setGlobalModel(&global);
        tab.init(mediator);
        mediator->updateCompleteUI();
        auto *coverBox = tab.findChild<QCheckBox *>("containerCoverCheckBox");
        auto *coverButton = tab.findChild<QPushButton *>("containerCoverPushButton");
        QVERIFY(!coverButton->isEnabled());
        // QCheckBox signals a toggle only when its state changes, so the box has to start
        // unchecked for this line to reach the button and the model.
        coverBox->setChecked(true);
        QVERIFY(coverButton->isEnabled());
        QVERIFY(model.getBool("containerCover"));
        RecordingPresenter presenter;
        presenter.fileAnswers << "/films/x/cover.png";
        PresenterScope scope(&presenter);
        coverButton->click();
        // The dialog starts in the folder of the video, which wins over the default input path
        // "/films". value(0) yields an empty request if none was recorded, so a missing dialog
        // fails the comparison instead of reading past the end.
        QCOMPARE(presenter.requests.value(0).text, QString("/films/x"));
        QCOMPARE(model.getString("containerCoverTag"), QString("/films/x/cover.png"));
        tab.findChild<QPushButton *>("addContainerTagPushButton")->click();
        // Empty fields keep their semicolons, so the cover path comes after four of them and one
        // more closes the entry.
        QCOMPARE(model.getString("taggingList"), QString("Container;;;;/films/x/cover.png;"));
        QCOMPARE(tab.findChild<QListWidget *>("taggingListWidget")->count(), 1);
        // No row is selected first, so the entry just added has to be removable straight away.
        tab.findChild<QPushButton *>("removeTagPushButton")->click();
        QCOMPARE(model.getString("taggingList"), QString());
        // The mediator is freed while the tab and the model still exist; both are locals and go
        // when the function ends.
        delete mediator;
    }
};

QTEST_MAIN(tst_ChapterTabs)
#include "tst_chaptertabs.moc"
