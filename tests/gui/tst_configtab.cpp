// The "Config" tab offscreen on the real GlobalDataModel: every registered
// widget shows its field and writes back what the user does, the section
// menu switches pages, the start-up style options remove their controls,
// tool paths and default folders are picked through the presenter, and the
// tag additions, the font folder and the shortcut overview work on the model.
#include "core/gui/Presenter.h"
#include "core/gui/VdxMultiCheckComboBox.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/config/GlobalSettingsRules.h"
#include "gui/config/MiscModelMediator.h"
#include "gui/config/TagAdditions.h"
#include "gui/config/VdxMiscTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestNeeds.h"
#include "support/WidgetBinding.h"

#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One complete set of model, mediator and tab, joined and filled, for a test to work on. The
// unique_ptr member rules out copies, so the two raw pointers are deleted just once.
struct ConfigArea
{
    explicit ConfigArea(bool style = false, bool styleSheet = false)
        : model(new GlobalDataModel)
        , mediator(new MiscModelMediator(nullptr, model.get()))
        , tab(new VdxMiscTab(nullptr, style, styleSheet))
    {
        // init() joins the tab to the mediator first; the full update after it then brings the
        // model's values into the widgets, so tests start from the model's state and not the
        // form's.
        tab->init(mediator);
        mediator->updateCompleteUI();
    }
    ~ConfigArea()
    {
        // The tab leaves its mediator alone.
        delete tab;
        // Deleted after the tab that used it and before the model it points to: members are
        // destroyed only after this body has run.
        delete mediator;
    }
    // Gives nullptr when no descendant has both this name and this type. The tests for removed
    // controls depend on that; elsewhere a wrong name ends in a null access, not in a failed
    // check.
    template<typename T>
    T *widget(const char *name) const
    {
        return tab->findChild<T *>(QLatin1String(name));
    }
    // Must stay the first member. Initialisation follows the order of declaration, and the
    // mediator takes the model's address.
    std::unique_ptr<GlobalDataModel> model;
    MiscModelMediator *mediator;
    VdxMiscTab *tab;
};

// Gives an empty text when the program is not found in the search path. The tests use "true" and
// "false" as two different programs that can run, because tool fields refuse other files.
QString executable(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

} // namespace

// Tests that change a lot build their own ConfigArea, while the two large tables share one through
// rowArea(). The presenter is shared by all tests and emptied in init().
class TestConfigTab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void bindsBothWays_data();
    void bindsBothWays();
    void irregularWidgetNames_data();
    void irregularWidgetNames();
    void sectionsLeadToPages_data();
    void sectionsLeadToPages();
    void triggerOfAnotherTabIsIgnored();
    void styleOptionsRemoveControls_data();
    void styleOptionsRemoveControls();
    void removedToolRows();
    void stayOnTopAfterTheFieldChanged();
    void toolPathPickStartsTheCheck();
    void refusedToolPathStartsNoCheck();
    void cancelledFolderDialogKeepsTheFolder();
    void folderDialogStoresTheFolder();
    void containerTagsMerge_data();
    void containerTagsMerge();
    void tagAdditionsAddEditRemove();
    void tagTextWithSeparatorRefused_data();
    void tagTextWithSeparatorRefused();
    void fontFolderCleared();
    void shortCutOverview();
    void defaultsChoicesEmitTheirModel();
    void unboundFormStartingState_data();
    void unboundFormStartingState();
    void typedTextTakes_data();
    void typedTextTakes();
    void typedOutputFolderTakesWhenTheFocusMoves();
    void typedToolPathThatCannotRunIsRefused();
    void optionWithoutItsToolIsOffAndSaysWhy_data();
    void optionWithoutItsToolIsOffAndSaysWhy();

private:
    // The area a table's rows share: each row sets and reads only its own
    // widget's field, and a tab costs more than all of a row's checks.
    ConfigArea &rowArea();
    std::unique_ptr<ConfigArea> m_rowArea;
    // Name of the test function the shared area was built for; a different name means the area is
    // stale.
    QByteArray m_rowAreaFunction;
    Platform::MemoryCredentialStore m_store;
    // Stands in for the dialogs: it notes each request and answers file and folder dialogs from
    // fileAnswers. With no answer left, a dialog counts as cancelled.
    RecordingPresenter m_presenter;
    QTemporaryDir m_folder;
};

void TestConfigTab::initTestCase()
{
    languages = QStringList{QStringLiteral("English (eng - en)"), QStringLiteral("German (ger/deu - de)")};
    // Tags the tag tests may choose from. The keys are what the user picks and what ends up in the
    // stored additions, as in "Title <> My film".
    mkvtags = QHash<QString, QString>{{QStringLiteral("Title"), QStringLiteral("TITLE")},
                                      {QStringLiteral("Artist"), QStringLiteral("ARTIST")},
                                      {QStringLiteral("DIRECTOR"), QStringLiteral("DIRECTOR")}};
    Platform::setCredentialStore(&m_store);
    setPresenter(&m_presenter);
    GlobalSettingsRules::install();
    QVERIFY(m_folder.isValid());
}

void TestConfigTab::cleanupTestCase()
{
    // The shared tab goes first, while the presenter and the credential store it may use are still
    // registered.
    m_rowArea.reset();
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

// Qt Test reports the test function's name while its _data function runs too. The area built in
// bindsBothWays_data() is therefore the one its rows get, and typedTextTakes() starts with a new
// one.
ConfigArea &TestConfigTab::rowArea()
{
    // Kept as a QByteArray so that names are compared by content; comparing the returned pointers
    // would not be reliable.
    const QByteArray function = QTest::currentTestFunction();
    if (!m_rowArea || m_rowAreaFunction != function) {
        m_rowArea = std::make_unique<ConfigArea>();
        m_rowAreaFunction = function;
    }
    return *m_rowArea;
}

void TestConfigTab::init()
{
    // Frees the shared area as soon as a different test begins, so its tab does not live on beside
    // the tab of that test. Rows of the same function keep it.
    if (m_rowArea && m_rowAreaFunction != QTest::currentTestFunction())
        m_rowArea.reset();
    m_presenter.requests.clear();
    // An answer left over from one test would be taken by the first dialog of the next one, which
    // may expect to be cancelled.
    m_presenter.fileAnswers.clear();
}

// The rows come from the live form, not from a list: a widget that gets bound later is tested
// without a change here. Only the widgets that merely show a field are listed by hand.
void TestConfigTab::bindsBothWays_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("field");
    ConfigArea &area = rowArea();
    QStringList seen;
    for (QWidget *widget : area.tab->findChildren<QWidget *>()) {
        // Widgets without a field are skipped, and so are those without a name, since a row finds
        // its widget again by name.
        const QString field = area.mediator->fieldOfWidget(widget->objectName());
        if (field.isEmpty() || widget->objectName().isEmpty())
            continue;
        seen << field;
        QTest::newRow(qPrintable(widget->objectName())) << widget->objectName() << field;
    }
    // Guards the table itself. If the lookup stopped reporting fields, there would simply be fewer
    // rows and nothing would fail.
    QVERIFY(seen.contains(QStringLiteral("MediaInfo")));
    QVERIFY(seen.contains(QStringLiteral("sslEmailSMTPPassword")));
    // Widgets that only show their field.
    const QList<QPair<const char *, const char *>> shown{
        {"miscStackedWidget", "pageSelection"},     {"avisynthStackedWidget", "avisynthStack"},
        {"stylesStackedWidget", "qtStyleStack"},    {"homePathLabel", "defaultVidraxPath"},
        {"customFontPathLabel", "customFontPath"},  {"fontconfigCacheLabel", "customFontCache"},
        {"cpuCountLabel", "cpuCountLabel"},         {"outputGroupBox", "outputGroup"},
        {"thumbnailGroupBox", "thumbnailFormat"},   {"ircGroupBox", "ircGroup"},
        {"emailGroupBox", "emailGroup"},            {"ignoreMplsWidget", "ignoreMplsWidget"},
        {"defaultOutputPathPushButton", "defaultOutputPath"},
        {"defaultTempPathPushButton", "defaultTempPath"}};
    for (const auto &pair : shown)
        QTest::newRow(pair.first) << QString::fromLatin1(pair.first) << QString::fromLatin1(pair.second);
}

// Each kind of widget has its own branch, and each branch returns when it is done. Whatever is
// left at the end goes through the general check in both directions.
void TestConfigTab::bindsBothWays()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, field);
    ConfigArea &area = rowArea();
    QWidget *widget = area.tab->findChild<QWidget *>(widgetName);
    QVERIFY(widget);
    GlobalDataModel &model = *area.model;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // Tool fields accept only programs that can run, so invented text would be refused there
        // and the row would fail for the wrong reason.
        const bool toolPath = GlobalDataModel::toolNames().contains(field);
        const QString value = toolPath ? executable("true") : QStringLiteral("typed value");
        model.setValue(field, value);
        QCOMPARE(edit->text(), value);
        // Every bound text field takes what the user types.
        QVERIFY(!edit->isReadOnly());
        const QString typed = toolPath ? executable("false") : QStringLiteral("by the user");
        // setText() does not emit editingFinished(), so the signal is sent by hand in place of the
        // user leaving the field.
        edit->setText(typed);
        emit edit->editingFinished();
        QCOMPARE(model.getString(field), typed);
        return;
    }
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        model.setEnabled(field, false);
        QVERIFY(!group->isEnabled());
        model.setEnabled(field, true);
        QVERIFY(group->isEnabled());
        // A checkable group also carries a value. The test writes the opposite of the current one
        // and then clicks back, so a default cannot pass by chance.
        if (group->isCheckable()) {
            const bool other = !model.getBool(field);
            model.setValue(field, other);
            QCOMPARE(group->isChecked(), other);
            group->setChecked(!other);
            QCOMPARE(model.getBool(field), !other);
        }
        return;
    }
    if (auto *list = qobject_cast<QListWidget *>(widget)) {
        model.setValue(field, QStringLiteral("Artist <> a ### Title <> b"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Title <> b"));
        // Selecting a row is not an edit: the field must hold the same text afterwards.
        list->setCurrentRow(0);
        QCOMPARE(model.getString(field), QStringLiteral("Artist <> a ### Title <> b"));
        return;
    }
    if (auto *multi = qobject_cast<VdxMultiCheckComboBox *>(widget)) {
        // Switched on and then off, so at least one of the two steps is a real change whatever the
        // state was before.
        model.setEnabled(field, true);
        QVERIFY(multi->isEnabled());
        model.setEnabled(field, false);
        QVERIFY(!multi->isEnabled());
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // Lists the main window fills at start-up, and a style list without sheets.
        if (model.getElements(field).size() < 2) {
            // With fewer than two entries there is no other choice to switch to, so the check in
            // both directions cannot be made.
            WidgetBinding::verifySingleChoice(model, combo, field);
            return;
        }
    }
    // An option that needs a tool can be chosen only while the tool is there.
    for (const auto &feature : GlobalSettingsRules::toolFeatures()) {
        // The pair holds the option's field and the field of its tool, such as createIso and
        // ImgBurn. Without a path for the tool the option would fall back to false.
        if (feature.first == field)
            model.setValue(feature.second, executable("true"));
    }
    WidgetBinding::verifyBothWays(model, widget, field);
}

// Listed by hand, because the field cannot always be had by cutting off the widget type:
// "vstripifoLineEdit" shows "vStripFree". Two widgets may also share a field, as
// thumbFormatComboBox and thumbnailGroupBox do.
void TestConfigTab::irregularWidgetNames_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("field");
    const QList<QPair<const char *, const char *>> pairs{
        {"mediaInfoLineEdit", "MediaInfo"},          {"dvcaencLineEdit", "dcaenc"},
        {"vstripifoLineEdit", "vStripFree"},         {"bdsup2subLineEdit", "bdsup2sub++"},
        {"thumbFormatComboBox", "thumbnailFormat"},  {"thumbnailGroupBox", "thumbnailFormat"},
        {"defaultOutputPathPushButton", "defaultOutputPath"}, {"defaultTempPathPushButton", "defaultTempPath"},
        {"outputGroupBox", "outputGroup"},           {"ignoreMplsWidget", "ignoreMplsWidget"},
        {"homePathLabel", "defaultVidraxPath"},      {"miscStackedWidget", "pageSelection"},
        {"alwayseUseAvisynthCheckBox", "alwaysUseAvisynth"}, {"languageOnlyMultiComboBox", "languageOnlyMulti"},
        {"qaacLineEdit", "qaac"},                    {"sslEmailSMTPPasswordLineEdit", "sslEmailSMTPPassword"}};
    for (const auto &pair : pairs)
        QTest::newRow(pair.first) << QString::fromLatin1(pair.first) << QString::fromLatin1(pair.second);
}

void TestConfigTab::irregularWidgetNames()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, field);
    // Created before the area, so that it also catches what is reported while the widgets are
    // being bound.
    MessageRecorder messages;
    ConfigArea area;
    QWidget *widget = area.tab->findChild<QWidget *>(widgetName);
    QVERIFY(widget);
    // The widget follows its field's enabled state.
    area.model->setEnabled(field, false);
    // Asks for the widget's own state. isEnabled() would also be false when just a parent is
    // disabled, and the test could not tell the two apart.
    QVERIFY(widget->testAttribute(Qt::WA_ForceDisabled));
    area.model->setEnabled(field, true);
    QVERIFY(!widget->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY2(!messages.contains(ERROR, QStringLiteral("found no widget")),
             qPrintable(messages.containing(ERROR, QStringLiteral("found no widget")).join(QLatin1Char('\n'))));
}

void TestConfigTab::sectionsLeadToPages_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("indicator");
    // A heading leads to the first of its own pages, so "Output" and "Container Settings" share
    // page 1 and the indicator names the latter.
    QTest::newRow("Output") << "Output" << 1 << "(Container Settings)";
    QTest::newRow("Container Settings") << "Container Settings" << 1 << "(Container Settings)";
    QTest::newRow("MKV Tags") << "MKV Tags" << 4 << "(MKV Tags)";
    QTest::newRow("Communication") << "Communication" << 11 << "(Communication)";
    // Section names are matched by case. "input" is unknown, so the tab stays on page 7, where the
    // test began.
    QTest::newRow("lower case is no section") << "input" << 7 << "(Path)";
}

void TestConfigTab::sectionsLeadToPages()
{
    QFETCH(QString, section);
    QFETCH(int, page);
    QFETCH(QString, indicator);
    ConfigArea area;
    // Gives the test a known starting page, which the row with the unknown name expects to keep.
    // It comes before the recorder, so its messages do not count.
    area.mediator->handleTrigger(QStringLiteral("Path"), QStringLiteral("VdxMiscTab"));
    MessageRecorder messages;
    // Through the menu bar, as a user would.
    auto *bar = area.tab->findChild<QMenuBar *>(QStringLiteral("menuWidgetMenuBar"));
    QVERIFY(bar);
    QAction *found = nullptr;
    // Looks at the top entries and one level of menus below them. A heading that opens a menu is
    // compared as well, as "Output" needs.
    for (QAction *action : bar->actions()) {
        if (action->text() == section)
            found = action;
        if (action->menu()) {
            for (QAction *sub : action->menu()->actions()) {
                if (sub->text() == section)
                    found = sub;
            }
        }
    }
    // A name that is in no menu cannot be triggered there, so it goes straight to the mediator;
    // this is how "input" reaches it.
    if (found)
        found->trigger();
    else
        area.mediator->handleTrigger(section, QStringLiteral("VdxMiscTab"));
    QCOMPARE(area.model->getInt(QStringLiteral("pageSelection")), page);
    QCOMPARE(area.widget<QStackedWidget>("miscStackedWidget")->currentIndex(), page);
    QCOMPARE(area.tab->findChild<QMenuBar *>()->cornerWidget()->property("text").toString(), indicator);
    // The error is expected exactly when no menu entry was found, so a known section that raises
    // it fails as well.
    QCOMPARE(messages.contains(ERROR, QStringLiteral("Unknown trigger name")), !found);
    // The section list field is never set by a page change.
    QCOMPARE(area.model->getString(QStringLiteral("menus")), QStringLiteral("Automation"));
}

void TestConfigTab::triggerOfAnotherTabIsIgnored()
{
    ConfigArea area;
    MessageRecorder messages;
    // Both calls carry the name of a different tab, so they must do nothing at all. Under this
    // tab's own name an unknown trigger is reported as an error, as sectionsLeadToPages() checks;
    // here even "nonsense" stays silent.
    area.mediator->handleTrigger(QStringLiteral("Tools"), QStringLiteral("VdxX265Tab"));
    area.mediator->handleTrigger(QStringLiteral("nonsense"), QStringLiteral("VdxX265Tab"));
    QCOMPARE(area.model->getInt(QStringLiteral("pageSelection")), 0);
    QCOMPARE(messages.count(ERROR), 0);
}

// The last two columns say which chooser is still there. "-style" takes away the window style,
// "-stylesheet" the style sheets, and with both options neither is left.
void TestConfigTab::styleOptionsRemoveControls_data()
{
    QTest::addColumn<bool>("style");
    QTest::addColumn<bool>("styleSheet");
    QTest::addColumn<bool>("sheetChooser");
    QTest::addColumn<bool>("styleChooser");
    QTest::newRow("neither") << false << false << true << true;
    QTest::newRow("-style") << true << false << true << false;
    QTest::newRow("-stylesheet") << false << true << false << false;
    QTest::newRow("both") << true << true << false << false;
}

void TestConfigTab::styleOptionsRemoveControls()
{
    QFETCH(bool, style);
    QFETCH(bool, styleSheet);
    QFETCH(bool, sheetChooser);
    QFETCH(bool, styleChooser);
    ConfigArea area(style, styleSheet);
    // A removed control is gone from the tab, not hidden, so the lookup gives nullptr.
    QCOMPARE(area.widget<QComboBox>("qtStyleComboBox") != nullptr, sheetChooser);
    QCOMPARE(area.widget<QStackedWidget>("stylesStackedWidget") != nullptr, sheetChooser);
    QCOMPARE(area.widget<QComboBox>("windowStyleComboBox") != nullptr, styleChooser);
    QCOMPARE(area.widget<QLabel>("windowStyleLabel") != nullptr, styleChooser);
    const QStringList excluded = area.model->excludedFields();
    QCOMPARE(excluded.contains(QStringLiteral("qtStyle")), style);
    QCOMPARE(excluded.contains(QStringLiteral("windowStyle")), styleSheet);
    // Independent of the options: "menus" is excluded in all four rows and "pageSelection" in
    // none.
    QVERIFY(excluded.contains(QStringLiteral("menus")));
    QVERIFY(!excluded.contains(QStringLiteral("pageSelection")));
}

void TestConfigTab::removedToolRows()
{
    ConfigArea area;
    for (const char *name : {"avs2yuvLineEdit", "avs2yuvPushButton", "lsdvdLineEdit", "lsdvdPushButton"})
        QVERIFY2(!area.tab->findChild<QWidget *>(QLatin1String(name)), name);
    // A row that has to stay. It also shows that the lookups above come back empty because the
    // widgets are gone, not because the search fails.
    QVERIFY(area.widget<QLineEdit>("qaacLineEdit"));
}

void TestConfigTab::stayOnTopAfterTheFieldChanged()
{
    ConfigArea area;
    QList<bool> seen;
    // Reads the field at the moment the signal arrives. Were it sent before the field is written,
    // the two clicks would record false and true instead of true and false.
    QObject::connect(area.tab, &VdxMiscTab::stayOnTop, [&] {
        seen << area.model->getBool(QStringLiteral("alwaysStayOnTop"));
    });
    area.widget<QCheckBox>("stayOnTopCheckBox")->click();
    area.widget<QCheckBox>("stayOnTopCheckBox")->click();
    QCOMPARE(seen, (QList<bool>{true, false}));
}

void TestConfigTab::toolPathPickStartsTheCheck()
{
    const QString ffmpeg = executable("ffmpeg");
    REQUIRE_TOOLS("ffmpeg");
    ConfigArea area;
    QSignalSpy check(area.tab, &VdxMiscTab::getVersionFor);
    // Two answers for three clicks: the first click changes the path, the second picks the same
    // file, and the third finds no answer and counts as cancelled.
    m_presenter.fileAnswers << ffmpeg << ffmpeg;
    area.widget<QPushButton>("ffmpegPushButton")->click();
    QCOMPARE(area.model->getString(QStringLiteral("ffmpeg")), ffmpeg);
    QCOMPARE(area.widget<QLineEdit>("ffmpegLineEdit")->text(), ffmpeg);
    QCOMPARE(check.count(), 1);
    // The signal carries the tool's field name first and the new path second.
    QCOMPARE(check.at(0).at(0).toString(), QStringLiteral("ffmpeg"));
    QCOMPARE(check.at(0).at(1).toString(), ffmpeg);
    // The same file again changes nothing and checks nothing.
    area.widget<QPushButton>("ffmpegPushButton")->click();
    QCOMPARE(check.count(), 1);
    // A cancelled dialog neither.
    area.widget<QPushButton>("ffmpegPushButton")->click();
    QCOMPARE(check.count(), 1);
    QCOMPARE(area.model->getString(QStringLiteral("ffmpeg")), ffmpeg);
}

void TestConfigTab::refusedToolPathStartsNoCheck()
{
    ConfigArea area;
    QSignalSpy check(area.tab, &VdxMiscTab::getVersionFor);
    const QString plain = m_folder.filePath(QStringLiteral("notes.txt"));
    // Opening for writing creates the file without permission to run, which is the reason it must
    // be refused.
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    MessageRecorder messages;
    m_presenter.fileAnswers << plain;
    area.widget<QPushButton>("imgBurnPushButton")->click();
    QCOMPARE(check.count(), 0);
    // The field was empty before and stays so; the refused path is not kept, not even for display.
    QVERIFY(area.model->getString(QStringLiteral("ImgBurn")).isEmpty());
    QVERIFY(messages.contains(ERROR, QStringLiteral("no executable")));
}

void TestConfigTab::cancelledFolderDialogKeepsTheFolder()
{
    ConfigArea area;
    area.model->setValue(QStringLiteral("defaultTempPath"), m_folder.path());
    // No answer is waiting, because init() has emptied the list, so this dialog is cancelled.
    area.widget<QPushButton>("defaultTempPathPushButton")->click();
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::ExistingDirectory), 1);
    // The dialog starts in the current folder.
    QCOMPARE(m_presenter.requests.last().text, m_folder.path());
    QCOMPARE(m_presenter.requests.last().title, QStringLiteral("Select default temp-folder"));
    QCOMPARE(area.model->getString(QStringLiteral("defaultTempPath")), m_folder.path());
}

void TestConfigTab::folderDialogStoresTheFolder()
{
    ConfigArea area;
    // A slash at the end is dropped before the folder is stored, except where it is the whole
    // path: cutting "/" would leave nothing. The first answer is for the output folder, the second
    // for the input folder.
    m_presenter.fileAnswers << m_folder.path() + QStringLiteral("/") << QStringLiteral("/");
    area.widget<QPushButton>("defaultOutputPathPushButton")->click();
    QCOMPARE(area.model->getString(QStringLiteral("defaultOutputPath")), m_folder.path());
    area.widget<QPushButton>("defaultInputPathPushButton")->click();
    QCOMPARE(area.model->getString(QStringLiteral("defaultInputPath")), QStringLiteral("/"));
}

// Each row starts from the same two additions, ARTIST and TITLE. "clear" drops them when the
// source changes, "autoload" takes in the tags of the new container, and the result is sorted by
// tag.
void TestConfigTab::containerTagsMerge_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("autoload");
    QTest::addColumn<QString>("containerTags");
    QTest::addColumn<QString>("expected");
    const QString before = QStringLiteral("ARTIST <> a ### TITLE <> b");
    // TITLE is in both lists and takes the container's "c"; ARTIST stays, and DATE is added and
    // sorted in between.
    QTest::newRow("merge, container wins") << false << true << "TITLE <> c ### DATE <> d"
                                           << "ARTIST <> a ### DATE <> d ### TITLE <> c";
    QTest::newRow("cleared then loaded") << true << true << "TITLE <> c ### DATE <> d" << "DATE <> d ### TITLE <> c";
    QTest::newRow("cleared only") << true << false << "TITLE <> c" << "";
    QTest::newRow("no container") << true << true << "" << "";
    QTest::newRow("neither") << false << false << "TITLE <> c" << before;
    // Both "broken" and the blank entry at the end lack " <> " and are left out, while the good
    // entry beside them still counts.
    QTest::newRow("entry without separator left out") << false << true << "TITLE <> c ### broken ### "
                                                      << "ARTIST <> a ### TITLE <> c";
    // Two separators in one entry leave it open where the value begins, so the entry is dropped
    // and the list stays as it was.
    QTest::newRow("value holding the separator left out") << false << true << "DATE <> 1 <> 2"
                                                          << before;
}

void TestConfigTab::containerTagsMerge()
{
    QFETCH(bool, clear);
    QFETCH(bool, autoload);
    QFETCH(QString, containerTags);
    QFETCH(QString, expected);
    ConfigArea area;
    area.model->setValue(QStringLiteral("tagAdditionValue"), QStringLiteral("ARTIST <> a ### TITLE <> b"));
    area.model->setValue(QStringLiteral("clearContainerTagsOnSourceChange"), clear);
    area.model->setValue(QStringLiteral("autoloadContainerTags"), autoload);
    // Starts the merge, so the additions and both switches have to be set before it.
    area.mediator->setCurrentContainer(containerTags);
    QCOMPARE(area.model->getString(QStringLiteral("tagAdditionValue")), expected);
}

// Follows one list through its life: three additions, two refused ones, then editing and removing
// until nothing is left. Each step depends on the rows the step before has left.
void TestConfigTab::tagAdditionsAddEditRemove()
{
    ConfigArea area;
    auto *value = area.widget<QLineEdit>("mkvTagValueLineEdit");
    auto *list = area.widget<QListWidget>("mkvTagAdditionListWidget");
    // The tag is chosen through the model and the text through the line edit; the button then
    // takes both, as it does for a user.
    auto add = [&](const QString &tag, const QString &text) {
        area.model->setValue(QStringLiteral("mkvTags"), tag);
        value->setText(text);
        area.widget<QPushButton>("addMkvTagPushButton")->click();
    };
    // The blanks around the text are dropped, so the stored value is "My film". Those inside it
    // stay.
    add(QStringLiteral("Title"), QStringLiteral("  My film  "));
    add(QStringLiteral("DIRECTOR"), QStringLiteral("someone"));
    add(QStringLiteral("Artist"), QStringLiteral("x"));
    // Capitals first.
    QCOMPARE(area.model->getString(QStringLiteral("tagAdditionValue")),
             QStringLiteral("Artist <> x ### DIRECTOR <> someone ### Title <> My film"));
    MessageRecorder messages;
    // One value for each tag: the second Title is refused with a popup and the first one keeps its
    // text. The blank text after it adds nothing either, so the count stays at 3.
    add(QStringLiteral("Title"), QStringLiteral("other"));
    QVERIFY(messages.contains(POPUP, QStringLiteral("There's already a tag value for Title!")));
    add(QStringLiteral("Artist"), QStringLiteral("   "));
    QCOMPARE(list->count(), 3);

    // Row 1 is DIRECTOR. Editing takes the entry out of the list and puts its tag and text back
    // into the input fields, so until it is added again it exists only there.
    list->setCurrentRow(1);
    area.widget<QPushButton>("editMkvTagPushButton")->click();
    QCOMPARE(area.model->getString(QStringLiteral("mkvTags")), QStringLiteral("DIRECTOR"));
    QCOMPARE(value->text(), QStringLiteral("someone"));
    QCOMPARE(area.model->getString(QStringLiteral("tagAdditionValue")),
             QStringLiteral("Artist <> x ### Title <> My film"));

    // With DIRECTOR gone, row 1 is now Title. After the removal the selection moves to row 0,
    // which lets the next click remove Artist without selecting it first.
    list->setCurrentRow(1);
    area.widget<QPushButton>("removeMkvTagPushButton")->click();
    QCOMPARE(area.model->getString(QStringLiteral("tagAdditionValue")), QStringLiteral("Artist <> x"));
    QCOMPARE(list->currentRow(), 0);
    area.widget<QPushButton>("removeMkvTagPushButton")->click();
    QVERIFY(area.model->getString(QStringLiteral("tagAdditionValue")).isEmpty());
    // Nothing selected: nothing happens.
    area.widget<QPushButton>("removeMkvTagPushButton")->click();
    area.widget<QPushButton>("editMkvTagPushButton")->click();
    QVERIFY(area.model->getString(QStringLiteral("tagAdditionValue")).isEmpty());
}

void TestConfigTab::tagTextWithSeparatorRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("value separator") << "a <> b" << "' < > ' is not allowed";
    QTest::newRow("entry separator") << "a ### b" << "' ### ' is not allowed";
}

// The additions are stored as a single text that uses these separators. A value "a ### b" would
// come back as two entries, the second without a tag, so it is refused before it is stored.
void TestConfigTab::tagTextWithSeparatorRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    ConfigArea area;
    MessageRecorder messages;
    area.widget<QLineEdit>("mkvTagValueLineEdit")->setText(text);
    area.widget<QPushButton>("addMkvTagPushButton")->click();
    QVERIFY(messages.contains(POPUP, message));
    QVERIFY(area.model->getString(QStringLiteral("tagAdditionValue")).isEmpty());
}

void TestConfigTab::fontFolderCleared()
{
    // A folder of its own, because the button under test deletes files.
    QTemporaryDir fonts;
    // The capital ending shows that case does not matter, "notes.txt" must survive as no font, and
    // "sub/d.ttf" shows that folders below are left alone.
    for (const char *name : {"a.TTF", "b.otf", "c.ttc", "notes.txt", "sub/d.ttf"}) {
        QDir(fonts.path()).mkpath(QStringLiteral("sub"));
        QFile file(fonts.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ConfigArea area;
    area.model->setValue(QStringLiteral("customFontPath"), fonts.path());
    area.widget<QPushButton>("clearFontFolderPushButton")->click();
    // This list covers only the top folder, which is why the font in "sub" is checked separately.
    QCOMPARE(QDir(fonts.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
    QVERIFY(QFile::exists(fonts.filePath(QStringLiteral("sub/d.ttf"))));
}

void TestConfigTab::shortCutOverview()
{
    ConfigArea area;
    MessageRecorder messages;
    area.widget<QPushButton>("showShortCutsPushButton")->click();
    const QStringList popups = messages.texts(POPUP);
    QCOMPARE(popups.size(), 1);
    // The whole overview is a single popup with its lines joined by "\r\n". Adding or removing a
    // shortcut changes the count of 20 and may move the heading at index 7.
    const QStringList lines = popups.first().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.first(), QStringLiteral("Vidrax has a bunch of shortcuts:"));
    QCOMPARE(lines.at(7), QStringLiteral("SHIFT + FX:"));
    QCOMPARE(lines.last(), QStringLiteral("F12 -> Save Defaults"));
}

void TestConfigTab::defaultsChoicesEmitTheirModel()
{
    ConfigArea area;
    QSignalSpy save(area.tab, &VdxMiscTab::save);
    QSignalSpy reset(area.tab, &VdxMiscTab::reset);
    MessageRecorder messages;
    // Nothing is chosen yet, so the click has to end in an error and must not send a signal with
    // an empty name.
    area.widget<QPushButton>("resetSelectedPushButton")->click();
    QCOMPARE(reset.count(), 0);
    QVERIFY(messages.contains(ERROR, QStringLiteral("resetDefaultValue is empty")));
    // The list is filled before the choice is made, so that the chosen name is one of its
    // elements.
    area.model->setElements(QStringLiteral("saveDefaultValue"),
                            QStringList{QStringLiteral("GlobalDataModel"), QStringLiteral("x264Model")});
    area.model->setValue(QStringLiteral("saveDefaultValue"), QStringLiteral("x264Model"));
    area.widget<QPushButton>("saveSelectedPushButton")->click();
    QCOMPARE(save.count(), 1);
    QCOMPARE(save.at(0).at(0).toString(), QStringLiteral("x264Model"));
}

// The bounds and values the form itself brings along, before a model has written anything into it.
void TestConfigTab::unboundFormStartingState_data()
{
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("split size") << "outputSplitSpinBox" << 1 << 48877568 << 700;
    QTest::newRow("thumbnail width") << "thumbCustomWidthSpinBox" << 48 << 8196 << 48;
    QTest::newRow("threads") << "lavThreadCountSpinBox" << 1 << 8 << 2;
    QTest::newRow("smtp port") << "sslEmailSMTPPortSpinBox" << 1 << 9999 << 465;
    QTest::newRow("irc port") << "ircPortSpinBox" << 0 << 9999 << 9999;
}

void TestConfigTab::unboundFormStartingState()
{
    QFETCH(QString, spinBox);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    MessageRecorder messages;
    VdxMiscTab tab(nullptr, false, false);
    // Without a mediator init() reports the error and returns to a form that is still usable. The
    // recorder has to exist before this call.
    tab.init(nullptr);
    QVERIFY(messages.contains(ERROR, QStringLiteral("VdxMiscTab->init called with empty mediator!")));
    QCOMPARE(tab.objectName(), QStringLiteral("VdxMiscTab"));
    auto *spin = tab.findChild<QSpinBox *>(spinBox);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->value(), value);
    // Input page shown, AviSynth options hidden, the password masked.
    QCOMPARE(tab.findChild<QStackedWidget *>(QStringLiteral("miscStackedWidget"))->currentIndex(), 0);
    QCOMPARE(tab.findChild<QStackedWidget *>(QStringLiteral("avisynthStackedWidget"))->currentIndex(), 1);
    QCOMPARE(tab.findChild<QLineEdit *>(QStringLiteral("sslEmailSMTPPasswordLineEdit"))->echoMode(),
             QLineEdit::PasswordEchoOnEdit);
    // The widgets the binding removes are still there without a binding.
    QVERIFY(tab.findChild<QWidget *>(QStringLiteral("lsdvdPushButton")));
}

// Every bound line edit, with real key strokes: the old text selected and
// typed over, then Return. A tool path takes a program that can run, and is
// checked as a picked one is.
void TestConfigTab::typedTextTakes_data()
{
    // Built from the live form as in bindsBothWays_data(), but with line edits only, and these
    // rows type with real keys instead of setting the text.
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("field");
    ConfigArea &area = rowArea();
    QStringList fields;
    for (QLineEdit *edit : area.tab->findChildren<QLineEdit *>()) {
        const QString field = area.mediator->fieldOfWidget(edit->objectName());
        if (field.isEmpty())
            continue;
        fields << field;
        QTest::newRow(qPrintable(edit->objectName())) << edit->objectName() << field;
    }
    // Names fields that must have a line edit. A field that lost its binding would otherwise just
    // drop out of the table.
    for (const char *field : {"defaultInputPath", "defaultOutputPath", "defaultTempPath", "ffmpeg", "prefix"})
        QVERIFY2(fields.contains(QLatin1String(field)), field);
    // A tool path the form binds at all is bound to its line edit (the iso
    // check box once took ImgBurn's path).
    for (QWidget *widget : area.tab->findChildren<QWidget *>()) {
        // Push buttons are let through, since the button that picks a tool may belong to the same
        // field as its line edit.
        const QString field = area.mediator->fieldOfWidget(widget->objectName());
        if (GlobalDataModel::toolNames().contains(field) && !qobject_cast<QPushButton *>(widget))
            QVERIFY2(qobject_cast<QLineEdit *>(widget), qPrintable(widget->objectName() + QLatin1String(" -> ") + field));
    }
    QVERIFY(fields.contains(QStringLiteral("ImgBurn")));
}

void TestConfigTab::typedTextTakes()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, field);
    ConfigArea &area = rowArea();
    auto *edit = area.tab->findChild<QLineEdit *>(widgetName);
    QVERIFY(edit);
    const bool toolPath = GlobalDataModel::toolNames().contains(field);
    const QString before = toolPath ? executable("true") : QStringLiteral("old");
    // Tools need a program that can run, and fields beginning with "default" take a folder. "typed
    // folder" is not created, so a typed folder is accepted before it exists. Other fields take
    // plain text.
    const QString typed = toolPath                                  ? executable("false")
                          : field.startsWith(QLatin1String("default")) ? m_folder.filePath(QStringLiteral("typed folder"))
                                                                        : QStringLiteral("typed text");
    // executable() gives an empty text when the program is not found, and comparing empty with
    // empty would prove nothing.
    QVERIFY(!typed.isEmpty());
    // Groups the form or other fields switch off would swallow the keys.
    area.model->setEnabled(field, true);
    // A disabled parent also disables its children, whatever their own setting, so the whole chain
    // up to the tab is switched on.
    for (QWidget *widget = edit; widget; widget = widget->parentWidget())
        widget->setEnabled(true);
    area.model->setValue(field, before);
    QCOMPARE(edit->text(), before);
    // Created after the field was given its old value, so that only the typed change is counted.
    QSignalSpy check(area.tab, &VdxMiscTab::getVersionFor);
    // Selects the old text, and the first key then replaces it. Without this the typed text would
    // be added to the old one.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(area.model->getString(field), typed);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(check.count(), toolPath ? 1 : 0);
    if (toolPath)
        QCOMPARE(check.at(0), (QList<QVariant>{field, typed}));
    // Return again, nothing typed: no second check.
    QTest::keyClick(edit, Qt::Key_Return);
    // Return ends the editing again although the text is the same. The spy still holds the first
    // signal, so an unchanged count means that nothing new was sent.
    QCOMPARE(check.count(), toolPath ? 1 : 0);
}

// The way a user leaves the field: typing, then going on elsewhere.
void TestConfigTab::typedOutputFolderTakesWhenTheFocusMoves()
{
    ConfigArea area;
    area.tab->show();
    QApplication::setActiveWindow(area.tab);
    // Key focus belongs to the active window only, so the test has to wait for it before
    // hasFocus() can become true.
    QVERIFY(QTest::qWaitForWindowActive(area.tab));
    auto *edit = area.widget<QLineEdit>("defaultOutputPathLineEdit");
    auto *next = area.widget<QLineEdit>("defaultTempPathLineEdit");
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, m_folder.path());
    // Typing alone does not store anything; the field is written when editing ends, so half a path
    // never reaches the model.
    QVERIFY(area.model->getString(QStringLiteral("defaultOutputPath")).isEmpty());
    next->setFocus();
    // Waits until the focus has really moved, since leaving the first field is what ends its
    // editing.
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(area.model->getString(QStringLiteral("defaultOutputPath")), m_folder.path());
}

void TestConfigTab::typedToolPathThatCannotRunIsRefused()
{
    ConfigArea area;
    const QString plain = m_folder.filePath(QStringLiteral("notes.txt"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Any program that can run will do as the valid path; the variable is named after the field it
    // fills.
    const QString ffmpeg = executable("true");
    area.model->setValue(QStringLiteral("ffmpeg"), ffmpeg);
    auto *edit = area.widget<QLineEdit>("ffmpegLineEdit");
    QSignalSpy check(area.tab, &VdxMiscTab::getVersionFor);
    MessageRecorder messages;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, plain);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(area.model->getString(QStringLiteral("ffmpeg")), ffmpeg);
    // The field shows the path that stays, and the user learns why.
    QCOMPARE(edit->text(), ffmpeg);
    // Neither the refused path nor putting the old one back may start a check.
    QCOMPARE(check.count(), 0);
    QVERIFY(messages.contains(ERROR, QStringLiteral("no executable")));
}

// ImgBurn and delaycut do not exist here: their options are off, cannot be
// chosen (also not by loaded settings) and name the missing tool in their
// tool tips. A path for the tool brings the option back.
void TestConfigTab::optionWithoutItsToolIsOffAndSaysWhy_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("checkBox");
    QTest::newRow("iso") << "createIso" << "ImgBurn" << "imgBurnCheckBox";
    QTest::newRow("delaycut") << "useDelayCut" << "delaycut" << "useDelaycutCheckBox";
}

void TestConfigTab::optionWithoutItsToolIsOffAndSaysWhy()
{
    QFETCH(QString, option);
    QFETCH(QString, tool);
    QFETCH(QString, checkBox);
    ConfigArea area;
    auto *box = area.tab->findChild<QCheckBox *>(checkBox);
    QVERIFY(box);
    // The text is built from the tool's field name, so the tool tip has to use exactly that
    // spelling.
    const QString note = QStringLiteral("%1 is not installed").arg(tool);
    // The precondition of the whole test: in a new model the tool has no path, so the option
    // begins switched off.
    QVERIFY(area.model->getString(tool).isEmpty());
    QVERIFY(!box->isEnabled());
    QVERIFY(!box->isChecked());
    QVERIFY2(box->toolTip().contains(note), qPrintable(box->toolTip()));
    // Goes past the disabled check box and writes to the model directly, as loaded settings would.
    // The value must be refused there too.
    area.model->setValue(option, true);
    QVERIFY(!area.model->getBool(option));
    QVERIFY(!box->isChecked());

    // The program only has to be able to run, so "true" is enough to bring the option back.
    area.model->setValue(tool, executable("true"));
    QVERIFY(box->isEnabled());
    QVERIFY(!box->toolTip().contains(note));
    // A real click, which has an effect only because the box is enabled again.
    box->click();
    QVERIFY(area.model->getBool(option));

    // The tool gone again takes the option with it.
    area.model->setValue(tool, QString());
    // Clearing the path must also reset the value the click has just set. A box that was merely
    // disabled would leave the option true in the model.
    QVERIFY(!box->isEnabled());
    QVERIFY(!area.model->getBool(option));
    QVERIFY(box->toolTip().contains(note));
}

// The generated main() creates the application object before the test object and destroys it
// afterwards, so the tabs built here live within its lifetime. The include below is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestConfigTab)
#include "tst_configtab.moc"
