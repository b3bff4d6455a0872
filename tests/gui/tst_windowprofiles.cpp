/*
 * Builds a main window for each test and checks what loading, saving and adjusting a global
 * profile does to its models. init() gives every test a fresh temporary directory, credential
 * store and recording presenter, and makeWindow() places the window in that directory. Profiles
 * come from a save through GlobalProfileHandler or from XML built by profileText() and written by
 * writeProfile(). loadGlobalIntoMediators() sets the fields and returns a status, while
 * loadGlobal() also runs the consistency pass. Results are read from model fields, from
 * storedForm() and from messages caught by MessageRecorder.
 */
#include "app/profiles/GlobalProfileHandler.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/model/VidraxField.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/ToolAdditions.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "jobs/queue/JobManagerModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"
#include "support/TestMainWindow.h"

#include <QDir>
#include <QDomDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// The models a global profile reaches in this window.
const QStringList profiledModels{QStringLiteral("MainTabModel"), QStringLiteral("GlobalDataModel"),
                                 QStringLiteral("JobManagerModel"), QStringLiteral("x264Model"),
                                 QStringLiteral("FilteringModel")};

// One line per stored field, so that a difference names its field.
QStringList storedForm(VidraxModel *model)
{
    QDomDocument document;
    document.appendChild(model->toXml(QString(), document));
    // QCOMPARE on two string lists reports the first index that differs, which is what makes the
    // split useful.
    return ModelXml::xmlText(document).split(QLatin1Char('\n'));
}

// A global profile with one element per model: model name -> (field, value).
QByteArray profileText(const QList<QPair<QString, QPair<QString, QString>>> &entries)
{
    QDomDocument document;
    QDomElement root = document.createElement(ModelXml::globalProfileElementName());
    document.appendChild(root);
    // QDomElement is a handle to a shared node, so data added through the copy kept here also
    // shows up under root. Two entries for GlobalDataModel, such as x264 and warnOnClose,
    // therefore give one model element with two data children.
    QHash<QString, QDomElement> models;
    for (const auto &entry : entries) {
        // value() returns a null element for a name not seen yet, which is the cue to create one.
        QDomElement model = models.value(entry.first);
        if (model.isNull()) {
            model = document.createElement(ModelXml::modelElementName());
            model.setAttribute(QStringLiteral("name"), entry.first);
            root.appendChild(model);
            models.insert(entry.first, model);
        }
        QDomElement data = document.createElement(ModelXml::dataElementName());
        data.setAttribute(QStringLiteral("name"), entry.second.first);
        data.setAttribute(QStringLiteral("value"), entry.second.second);
        model.appendChild(data);
    }
    return document.toByteArray(1);
}

// Walks fieldNames() in order and returns the first field that casts to VidraxToolPathField. With
// no such field the result is empty, and the caller's hasField() check then has to catch it.
QString firstToolPathField(const VidraxModel *model)
{
    for (const QString &name : model->fieldNames()) {
        if (qobject_cast<VidraxToolPathField *>(model->field(name)))
            return name;
    }
    return QString();
}

} // namespace

// Windows are locals of the test functions, so they are destroyed before cleanup() drops the store
// and the directory, even when a failed check returns early.
class TestWindowProfiles : public QObject
{
    Q_OBJECT

private:
    // The base settings let a test preset facts such as miscIniTempPath before the window exists.
    std::unique_ptr<VidraxMainWindow> makeWindow(const MainWindowSettings &base = MainWindowSettings())
    {
        return makeTestMainWindow(m_startTime, m_dir->path(), base);
    }
    VidraxModel *model(VidraxMainWindow *window, const QString &name) const
    {
        // Finds a model by object name among the window's direct children. The result is null when
        // there is none, so callers verify it before use.
        return window->findChild<VidraxModel *>(name, Qt::FindDirectChildrenOnly);
    }
    // Returns an empty path when the write fails. The file name is fixed, so a test holds one
    // written profile at a time.
    QString writeProfile(const QByteArray &text)
    {
        const QString path = m_dir->filePath(QStringLiteral("written.xml"));
        return writeFile(path, text) ? path : QString();
    }

private slots:
    void initTestCase() { loadResources(); }
    void init()
    {
        // A new store for each test and data row, so no secret from an earlier one can be found.
        m_store = Platform::MemoryCredentialStore();
        // The platform keeps a pointer to the member, which is why cleanup() resets it to null.
        Platform::setCredentialStore(&m_store);
        m_dir = std::make_unique<QTemporaryDir>();
        // A failure here makes Qt Test skip the test function, so tests can rely on the directory.
        QVERIFY(m_dir->isValid());
        // Drops unused file answers of the previous test. cleanup() has already ended the old
        // scope, so nothing points at the presenter while it is replaced.
        m_presenter = RecordingPresenter();
        m_presenterScope = std::make_unique<PresenterScope>(&m_presenter);
    }
    void cleanup()
    {
        m_presenterScope.reset();
        Platform::setCredentialStore(nullptr);
        // Deletes the directory together with the profiles and settings written into it.
        m_dir.reset();
    }

    void savedProfileLoadsBackEqual_data();
    void savedProfileLoadsBackEqual();
    void profileNeverChoosesProgramsOrAdditions_data();
    void profileNeverChoosesProgramsOrAdditions();
    void passwordInProfileIsNotTaken();
    void failedLoadsAreReportedAndStillAdjust_data();
    void failedLoadsAreReportedAndStillAdjust();
    void profileWithoutSomeModelsLoadsTheOthers();
    void handlerLockIsGivenBackOnce();
    void adjustAllWithoutAvisynth();
    void miscIniTempPathWinsEveryPass();
    void setDetectedCopiesFacts();
    void saveGlobalWritesAndAsksForToolChecks();
    void profileCannotChooseWhatAMissingToolServes();

private:
    // Taken once when the test object is built and shared by all windows.
    QTime m_startTime = QTime::currentTime();
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    std::unique_ptr<PresenterScope> m_presenterScope;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Each changed value has to differ from what a settled window holds, or the "must take" check
// fails. The row for showToolTips, for example, relies on it being true beforehand.
void TestWindowProfiles::savedProfileLoadsBackEqual_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("changed");
    QTest::newRow("global bool") << "GlobalDataModel" << "showToolTips" << "false";
    QTest::newRow("global text") << "GlobalDataModel" << "defaultOutputPath" << "/elsewhere";
    QTest::newRow("global range") << "GlobalDataModel" << "thumbnailFrequency" << "17";
    QTest::newRow("input tab") << "MainTabModel" << "restrictDtsHDAnalyse" << "false";
    QTest::newRow("jobs") << "JobManagerModel" << "deleteOldWithSameOutput" << "true";
    QTest::newRow("x264") << "x264Model" << "aud" << "true";
    QTest::newRow("filtering") << "FilteringModel" << "resizing" << "true";
}

void TestWindowProfiles::savedProfileLoadsBackEqual()
{
    QFETCH(QString, modelName);
    QFETCH(QString, field);
    QFETCH(QString, changed);
    auto window = makeWindow();
    // A settled window: what a profile load ends with anyway.
    window->setDetected();
    // The load at the end runs these passes again. Running them before the snapshot keeps their
    // own effects from showing up as differences.
    window->removeMissingTools();
    window->adjustAll();
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), m_dir->filePath(QStringLiteral("temp")));
    window->globalModel()->setValue(QStringLiteral("customMkvmergeAddition"), QStringLiteral("--no-date"));

    auto *handler = new GlobalProfileHandler(window.get());
    handler->setHomeDir(m_dir->path());
    // The presenter hands this out as the chosen file. It has no extension, and the handler adds
    // it: "mine" becomes "mine.xml".
    m_presenter.fileAnswers << m_dir->filePath(QStringLiteral("mine"));
    handler->saveGlobalProfile();
    const QString path = m_dir->filePath(QStringLiteral("mine.xml"));
    QVERIFY(QFile::exists(path));
    // Taken after the save and before the change, so it describes the state that the file holds.
    QHash<QString, QStringList> before;
    for (const QString &name : profiledModels)
        before.insert(name, storedForm(model(window.get(), name)));

    VidraxModel *target = model(window.get(), modelName);
    QVERIFY(target);
    const QString original = target->getString(field);
    // Sets the value as text, so one string column serves bool, number and text fields alike.
    target->set(field, QStringLiteral("value"), changed);
    // Without this a load that did nothing would pass as well.
    QVERIFY2(target->getString(field) != original, "the change must take");

    MessageRecorder messages;
    window->loadGlobal(path, true);
    QCOMPARE(target->getString(field), original);
    // The changed field must come back and the load must not disturb any other stored field, so
    // all five models are compared.
    for (const QString &name : profiledModels)
        QCOMPARE(storedForm(model(window.get(), name)), before.value(name));
    QVERIFY(!messages.contains(ERROR, QStringLiteral("Error loading")));
    QVERIFY(messages.contains(LOG, QStringLiteral("finished loading GlobalProfile: mine")));
    QVERIFY(messages.contains(GUI, QStringLiteral(">>>>>>>>>> loading GlobalProfile END <<<<<<<<<<")));
}

void TestWindowProfiles::profileNeverChoosesProgramsOrAdditions_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // A program that exists, so the value cannot be turned down merely for naming a missing file.
    // If it is not found the string is empty and the check on value stops the row.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
    QTest::newRow("tool path") << "GlobalDataModel" << "x264" << program;
    // The empty field name stands for the model's first tool path field, looked up once the window
    // exists.
    QTest::newRow("input tab tool path") << "MainTabModel" << QString() << program;
    QTest::newRow("mkvmerge addition") << "GlobalDataModel" << "customMkvmergeAddition" << "--attach-file /etc/passwd";
    QTest::newRow("tag addition") << "GlobalDataModel" << "tagAdditionValue" << "ENCODER=x";
    QTest::newRow("x264 addition") << "x264Model" << "commandLineAddition" << "--dump-yuv /tmp/x";
    QTest::newRow("queue-end program") << "JobManagerModel" << "externalCall" << program;
    // The subtitle area is not built yet; its stand-in's queue reaches job creation.
    QTest::newRow("stand-in queue") << "SubtitleModel" << "subtitleQueue" << "/tmp/x.srt";
}

void TestWindowProfiles::profileNeverChoosesProgramsOrAdditions()
{
    QFETCH(QString, modelName);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QVERIFY(!value.isEmpty());
    auto window = makeWindow();
    VidraxModel *target = model(window.get(), modelName);
    QVERIFY(target);
    if (field.isEmpty())
        field = firstToolPathField(target);
    QVERIFY(target->hasField(field));
    const QString before = target->getString(field);
    // If the field already held the value, finding it unchanged after the load would prove
    // nothing.
    QVERIFY(before != value);

    // The same file sets an ordinary setting, so the load itself happened.
    const QString path = writeProfile(
        profileText({{modelName, {field, value}}, {QStringLiteral("GlobalDataModel"), {QStringLiteral("warnOnClose"), QStringLiteral("false")}}}));
    QVERIFY(!path.isEmpty());
    const QByteArray original = readAll(path);
    // Has to start as true, so that false afterwards can only come from the file.
    QVERIFY(window->globalModel()->getBool(QStringLiteral("warnOnClose")));
    QCOMPARE(window->loadGlobalIntoMediators(path), 0);
    QVERIFY(!window->globalModel()->getBool(QStringLiteral("warnOnClose")));
    QCOMPARE(target->getString(field), before);
    // The user's file stays as it was.
    QCOMPARE(readAll(path), original);
}

void TestWindowProfiles::passwordInProfileIsNotTaken()
{
    auto window = makeWindow();
    const QString field = GlobalDataModel::passwordKey();
    const QString path = writeProfile(profileText({{QStringLiteral("GlobalDataModel"), {field, QStringLiteral("pw-from-file")}}}));
    QCOMPARE(window->loadGlobalIntoMediators(path), 0);
    QVERIFY(window->globalModel()->getString(field).isEmpty());
    // Starts as true so that the test also fails if the callback does not run before the check.
    // The lambda writes to this local by reference.
    bool found = true;
    m_store.readSecret(field, [&found](bool ok, const QString &, const QString &) { found = ok; });
    QVERIFY(!found);
}

void TestWindowProfiles::failedLoadsAreReportedAndStillAdjust_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty path") << "empty";
    QTest::newRow("no file") << "missing";
    QTest::newRow("not xml") << "garbage";
    QTest::newRow("single model of another name") << "otherModel";
}

void TestWindowProfiles::failedLoadsAreReportedAndStillAdjust()
{
    QFETCH(QString, kind);
    // The kind "empty" has no branch below and keeps this empty path.
    QString path;
    if (kind == QLatin1String("missing")) {
        path = m_dir->filePath(QStringLiteral("none.xml"));
    } else if (kind == QLatin1String("garbage")) {
        path = writeProfile("this is <no xml");
    } else if (kind == QLatin1String("otherModel")) {
        // Well-formed XML, but a single model element instead of a global profile. Its warnOnClose
        // value must not reach the window, which the final stored form comparison covers.
        path = writeProfile("<VidraxModel name=\"SomethingElse\"><VidraxData name=\"warnOnClose\" value=\"false\"/></VidraxModel>");
    }
    auto window = makeWindow();
    window->setDetected();
    window->adjustAll();
    // Taken before cpuCount is falsified, so the last comparison also requires the detected value
    // to be back.
    const QStringList before = storedForm(window->globalModel());
    const int detectedCpus = window->globalModel()->getInt(QStringLiteral("cpuCount"));
    // Picks a number that is sure to be wrong: 8 detected gives 1, and 1 detected gives 2. Only a
    // new detection can then restore it.
    window->globalModel()->setValue(QStringLiteral("cpuCount"), detectedCpus == 1 ? 2 : 1);
    MessageRecorder messages;
    // Called directly first because the negative status is visible only here. loadGlobal() then
    // fails on the same path and goes on to adjust.
    QVERIFY(window->loadGlobalIntoMediators(path) < 0);
    window->loadGlobal(path, true);
    QVERIFY(messages.contains(ERROR | GUI, QStringLiteral("Error loading(1) ") + path));
    QVERIFY(messages.contains(ERROR | GUI, QStringLiteral("Error loading(2) ") + path));
    // The consistency pass runs all the same.
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("cpuCount")), detectedCpus);
    QVERIFY(messages.contains(INFO, QStringLiteral("checking consistency, finished after: ")));
    QCOMPARE(storedForm(window->globalModel()), before);
}

void TestWindowProfiles::profileWithoutSomeModelsLoadsTheOthers()
{
    auto window = makeWindow();
    // The profile has no element for MainTabModel and names ProResModel, which is not among the
    // profiled models. Neither may turn the load into an error.
    const QString path = writeProfile(profileText({{QStringLiteral("x264Model"), {QStringLiteral("aud"), QStringLiteral("true")}},
                                                   {QStringLiteral("ProResModel"), {QStringLiteral("x"), QStringLiteral("y")}}}));
    QVERIFY(!window->x264SettingsModel()->getBool(QStringLiteral("aud")));
    MessageRecorder messages;
    QCOMPARE(window->loadGlobalIntoMediators(path), 0);
    QVERIFY(window->x264SettingsModel()->getBool(QStringLiteral("aud")));
    QVERIFY(!messages.contains(ERROR, QStringLiteral("Error loading")));
    // Reported even though the profile holds nothing for that model.
    QVERIFY(messages.contains(GUI, QStringLiteral("loading m_mainTabMediator,..")));
}

void TestWindowProfiles::handlerLockIsGivenBackOnce()
{
    auto window = makeWindow();
    auto *handler = new GlobalProfileHandler(window.get());
    handler->setHomeDir(m_dir->path());
    // Both objects live in one thread, so the connection is direct and the load has finished when
    // loadGlobalProfile() returns.
    QObject::connect(handler, &GlobalProfileHandler::loadGlobal, window.get(), &VidraxMainWindow::loadGlobal);
    // Lies under profiles/global of the home directory, where the handler later finds it by the
    // bare name "locked".
    m_presenter.fileAnswers << m_dir->filePath(QStringLiteral("profiles/global/locked"));
    handler->saveGlobalProfile();
    // Changed after the save, so the load has to set it back to false and thereby emits the signal
    // sampled below.
    window->x264SettingsModel()->setValue(QStringLiteral("aud"), true);

    MessageRecorder messages;
    int deepest = 0;
    // Samples the lock count at the moment a field changes. A count above 0 shows that the GUI was
    // locked during the load, not just before or after it.
    QObject::connect(window->x264SettingsModel(), &VidraxModel::changed, window.get(),
                     [&] { deepest = qMax(deepest, window->enableGuiCount()); });
    handler->loadGlobalProfile(QStringLiteral("locked"));
    QVERIFY(!window->x264SettingsModel()->getBool(QStringLiteral("aud")));
    QVERIFY(deepest > 0);
    // Back at 0 means the lock was released as often as it was taken.
    QCOMPARE(window->enableGuiCount(), 0);
    QVERIFY(!messages.contains(ERROR, QStringLiteral("EnableGUI value should not be > 0!")));
}

void TestWindowProfiles::adjustAllWithoutAvisynth()
{
    auto window = makeWindow();
    GlobalDataModel *global = window->globalModel();
    // The starting values are the opposite of what is expected, so the pass has to change each of
    // them: the stack from 0 to 1, and both switches to off.
    global->setValue(QStringLiteral("avisynthStack"), 0);
    global->setEnabled(QStringLiteral("enableAvisynthForDVD"), true);
    window->filteringModel()->setValue(QStringLiteral("avisynth"), true);
    window->adjustAll();
    QVERIFY(!global->isEnabled(QStringLiteral("enableAvisynthForDVD")));
    QCOMPARE(global->getInt(QStringLiteral("avisynthStack")), 1);
    QVERIFY(!window->filteringModel()->getBool(QStringLiteral("avisynth")));
    // Debian's ffmpeg is no 32-bit program; neither is a missing one.
    QVERIFY(!global->getString(QStringLiteral("ffmpeg")).isEmpty());
    QVERIFY(!global->getBool(QStringLiteral("32bitffmpeg")));
    global->setValue(QStringLiteral("ffmpeg"), QString());
    window->adjustAll();
    QVERIFY(!global->getBool(QStringLiteral("32bitffmpeg")));
}

void TestWindowProfiles::miscIniTempPathWinsEveryPass()
{
    MainWindowSettings facts;
    facts.miscIniTempPath = m_dir->filePath(QStringLiteral("fromIni"));
    auto window = makeWindow(facts);
    // Created after the window, so messages from its construction do not count towards the two
    // expected below.
    MessageRecorder messages;
    window->adjustAll();
    QCOMPARE(window->globalModel()->getString(QStringLiteral("defaultTempPath")), facts.miscIniTempPath);
    // A path chosen between two passes is replaced again by the second one, which logs a second
    // time.
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), m_dir->filePath(QStringLiteral("chosen")));
    window->adjustAll();
    QCOMPARE(window->globalModel()->getString(QStringLiteral("defaultTempPath")), facts.miscIniTempPath);
    QCOMPARE(messages.containing(LOG, QStringLiteral("Overwriting default temp path to ") + facts.miscIniTempPath
                                          + QStringLiteral(" from misc.ini"))
                 .size(),
             2);
    // Only the temp path was preset, so the output path must be left alone.
    QVERIFY(!messages.contains(LOG, QStringLiteral("Overwriting default output path")));
}

void TestWindowProfiles::setDetectedCopiesFacts()
{
    // Declared before the window, which receives its address, so it outlives the window. The two
    // flags have opposite values, so a mix-up between them would show.
    ToolAdditions facts;
    facts.x264SupportAdaptive3 = false;
    facts.x264SupportOpenCL = true;
    auto window = makeWindow();
    window->setToolInfos(&facts);
    window->globalModel()->setValue(QStringLiteral("cpuCount"), 64);
    window->globalModel()->setValue(QStringLiteral("defaultOutputPath"), m_dir->filePath(QStringLiteral("out")));
    window->setDetected();
    // The stored 64 acts as an upper limit: 8 threads give 8, 128 threads give 64, and the result
    // is at least 1.
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("cpuCount")), qBound(1, QThread::idealThreadCount(), 64));
    QCOMPARE(window->globalModel()->getString(QStringLiteral("defaultVidraxPath")), m_dir->path());
    // The global output path is passed on to the input tab, where the field has another name.
    QCOMPARE(window->mainTabModel()->getString(QStringLiteral("defaultOutputDir")), m_dir->filePath(QStringLiteral("out")));
    QVERIFY(!window->x264SettingsModel()->getBool(QStringLiteral("x264SupportAdaptive3")));
    QVERIFY(window->x264SettingsModel()->getBool(QStringLiteral("x264HasSupportOpenCL")));
}

void TestWindowProfiles::saveGlobalWritesAndAsksForToolChecks()
{
    auto window = makeWindow();
    window->globalModel()->setValue(QStringLiteral("warnOnClose"), false);
    // The spies must exist before saveGlobal(), since they record only signals emitted after their
    // creation.
    QSignalSpy toolsForModels(window.get(), &VidraxMainWindow::toolsForModelsRequested);
    QSignalSpy versionCheck(window.get(), &VidraxMainWindow::toolVersionsCheckRequested);
    MessageRecorder messages;
    window->saveGlobal();
    QCOMPARE(toolsForModels.size(), 1);
    QCOMPARE(versionCheck.size(), 1);
    const QByteArray saved = readAll(m_dir->filePath(QStringLiteral("GlobalDataModelDefaults.xml")));
    // Matches the serialized text, so it depends on name being written directly before value.
    QVERIFY(saved.contains("name=\"warnOnClose\" value=\"false\""));
    // No AviSynth here, so no script preview whatever the viewer path says.
    QVERIFY(messages.contains(INFO, QStringLiteral(" avsPreview: false")));
    QVERIFY(messages.contains(INFO, QStringLiteral(" m_toolInfos.avisynthAvailable: false")));
}

void TestWindowProfiles::profileCannotChooseWhatAMissingToolServes()
{
    // An x264 too old for "--stitchable": a profile written where x264 is
    // newer cannot switch it on.
    QHash<QString, QString> versions{{QStringLiteral("x264"), QStringLiteral("2000")},
                                     {QStringLiteral("ffmpeg"), QStringLiteral("5.1.6")}};
    ToolAdditions infos;
    auto window = makeWindow();
    window->applyToolVersions(versions, infos);
    x264Model *x264 = window->x264SettingsModel();
    QVERIFY(!x264->getBool(QStringLiteral("stitchable")));
    const QString path = writeProfile(
        profileText({{QStringLiteral("x264Model"), {QStringLiteral("stitchable"), QStringLiteral("true")}}}));
    // This step only copies values into fields, so the unsupported option is on for the moment.
    QCOMPARE(window->loadGlobalIntoMediators(path), 0);
    QVERIFY2(x264->getBool(QStringLiteral("stitchable")), "the profile sets the field itself");
    // The same file again, now followed by the adjusting passes. They switch the option off and
    // disable it, so the tool version wins over the profile.
    window->loadGlobal(path, false);
    QVERIFY(!x264->getBool(QStringLiteral("stitchable")));
    QVERIFY(!x264->isEnabled(QStringLiteral("stitchable")));
}

// Supplies main() with the application object that the windows need. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWindowProfiles)
#include "tst_windowprofiles.moc"
