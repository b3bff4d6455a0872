/*
 * Runs Qt Test cases on VidraxMainWindow objects and checks how the settings models are written
 * to, read from and reset through their "Defaults.xml" files. Windows made within one test work on
 * the same temporary folder, so a later window plays the next program start and sees what the
 * earlier one left there. Tests change a model, let the window save or load, then compare the
 * model, the bytes on disk and the messages. A MessageRecorder has to be created before the call
 * whose messages it should hold. The folder and the credential store start fresh for each test
 * row, while m_flagFiles carries saved file contents from one row to the next.
 */
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "core/CommandText.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x264/x264ModelGuiMediator.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "jobs/queue/JobManagerModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/FileSizeLimit.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A file that can't be opened gives a 9-byte marker, not an empty array, so it can't be mistaken
// for an empty file, and it fails the checks that ask for more than 100 bytes.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Plain ASCII without characters that XML escapes, so the same bytes can be put into an attribute
// as they are and searched for in a file.
const QString password = QStringLiteral("s3cret-Mail-Pass");

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each data row and not
// just around each function. The helpers sit in the plain private section so that they are not run
// as tests.
class TestModelDefaults : public QObject
{
    Q_OBJECT

private:
    // Does not load the settings by itself as far as the tests rely on it: they call
    // loadDefaults() or loadDefaultsAtStart() when the files should be read, after preparing the
    // folder.
    std::unique_ptr<VidraxMainWindow> makeWindow()
    {
        return makeTestMainWindow(m_startTime, m_dir->path());
    }
    QString file(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Finds a model by its object name among the window's direct children. The result is null when
    // no direct child has that name and type, so a wrong name must be caught before the pointer is
    // used.
    VidraxModel *model(VidraxMainWindow *window, const QString &name) const
    {
        return window->findChild<VidraxModel *>(name, Qt::FindDirectChildrenOnly);
    }

private slots:
    void initTestCase() { loadResources(); }
    void init()
    {
        // Assigning a new store empties the member but keeps its address, so the pointer
        // registered next stays valid for the whole test. Both steps come before a window exists.
        m_store = Platform::MemoryCredentialStore();
        Platform::setCredentialStore(&m_store);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // The windows are locals of the test functions and are already destroyed here, so none of
        // them still works with the store or the folder.
        Platform::setCredentialStore(nullptr);
        // Destroying the QTemporaryDir deletes the folder and the files written in it, so nothing
        // on disk reaches the next row.
        m_dir.reset();
    }

    void firstStartWritesEveryFile();
    void savedValuesComeBack_data();
    void savedValuesComeBack();
    void reloadTakesTheFileBack();
    void saveRefusesUnknownNames();
    void failedWriteKeepsOldFile();
    void resetRestoresBuiltInValues_data();
    void resetRestoresBuiltInValues();
    void resetDefaultsDeletesEveryFile();
    void passwordNeverInTheFile();
    void plainPasswordFileIsStillRead();
    void videoProfilePaths();
    void appliedPresetReachesTheCall_data();
    void appliedPresetReachesTheCall();
    void inputFlagInOldDefaultsKeepsTheFilters();
    void damagedFileCostsNoOtherModel_data();
    void damagedFileCostsNoOtherModel();
    void fullSettingsFolderKeepsBuiltInValues();

private:
    QTime m_startTime = QTime::currentTime();
    Platform::MemoryCredentialStore m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Defaults files a window saved with one flag of each model set, by name.
    QHash<QString, QByteArray> m_flagFiles;
};

void TestModelDefaults::firstStartWritesEveryFile()
{
    auto window = makeWindow();
    window->loadDefaultsAtStart();
    for (const char *name : {"GlobalDataModel", "MainTabModel", "JobManagerModel", "x264Model", "FilteringModel",
                             "AudioModel", "SubtitleModel", "x265Model", "KvazaarModel", "DivX265Model",
                             "cudaH264Model", "ProResModel", "VP8Model", "xvidModel"})
        QVERIFY2(QFile::exists(file(name + QStringLiteral("Defaults.xml"))), qPrintable(name));
    QVERIFY(!QFile::exists(file(QStringLiteral("MainWindowModelDefaults.xml"))));
    QVERIFY(QFile::exists(file(QStringLiteral("profiles/video/x264/x264 Vidrax Default.xml"))));
    // The configuration tab's choices: capitalised names first.
    const QStringList choices = window->globalModel()->getElements(QStringLiteral("reloadDefaultValue"));
    // The order is by character code: "A" sorts before the lower-case "x", and digits sort before
    // letters, so x264Model and x265Model come ahead of xvidModel.
    QCOMPARE(choices.first(), QStringLiteral("AudioModel"));
    QCOMPARE(choices.last(), QStringLiteral("xvidModel"));

    // A second start leaves the default video profile as it is.
    MessageRecorder spy;
    // Both windows exist for a moment, but the first is destroyed before the second loads, so the
    // load below sees just the files the first start left.
    auto second = makeWindow();
    window.reset();
    second->loadDefaultsAtStart();
    QVERIFY(spy.contains(GUI, QStringLiteral("x264 Vidrax Default.xml already exists -> nothing to do,...")));
    // The files written by the first start must also be readable by the loader, otherwise this
    // start would report them.
    QVERIFY(!spy.contains(ERROR, QStringLiteral("Error while loading defaults!")));
}

void TestModelDefaults::savedValuesComeBack_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("field");
    QTest::newRow("global") << "GlobalDataModel" << "saveDefaultsOnClose";
    QTest::newRow("jobs") << "JobManagerModel" << "deleteOldWithSameOutput";
    QTest::newRow("x264") << "x264Model" << "aud";
}

void TestModelDefaults::savedValuesComeBack()
{
    QFETCH(QString, modelName);
    QFETCH(QString, field);
    auto window = makeWindow();
    VidraxModel *settings = model(window.get(), modelName);
    QVERIFY(settings);
    settings->setValue(field, true);
    MessageRecorder spy;
    window->save(modelName);
    QVERIFY(spy.contains(LOG, QStringLiteral("Saved %1, base version: ").arg(modelName)));
    // Memory now disagrees with the file, so a true value after the load can have come from
    // nowhere but the file.
    settings->setValue(field, false);
    QVERIFY(!settings->getBool(field));

    // Just one model was saved here. The result must still be 0, so a defaults file that does not
    // exist yet does not count as a failure.
    QCOMPARE(window->loadDefaults(), 0);
    QVERIFY(settings->getBool(field));
}

void TestModelDefaults::reloadTakesTheFileBack()
{
    auto window = makeWindow();
    window->globalModel()->setValue(QStringLiteral("saveDefaultsOnClose"), true);
    window->save(QStringLiteral("GlobalDataModel"), false);
    window->globalModel()->setValue(QStringLiteral("saveDefaultsOnClose"), false);
    MessageRecorder spy;
    window->reload(QStringLiteral("GlobalDataModel"));
    QVERIFY(window->globalModel()->getBool(QStringLiteral("saveDefaultsOnClose")));
    QVERIFY(spy.contains(GUI, QStringLiteral("Successfully loaded GlobalDataModel.")));

    // No file: the code is reported and nothing changes.
    window->reload(QStringLiteral("JobManagerModel"));
    QVERIFY(spy.contains(GUI, QStringLiteral("when loading: JobManagerModel")));
}

void TestModelDefaults::saveRefusesUnknownNames()
{
    auto window = makeWindow();
    MessageRecorder spy;
    window->save(QString());
    window->save(QStringLiteral("NoSuchModel"));
    // Comparing the whole list shows two things: the empty name gives exactly one error, and the
    // unknown name adds none, since it is reported as a popup instead.
    QCOMPARE(spy.texts(ERROR), QStringList{QStringLiteral("Save model called with empty name!")});
    QVERIFY(spy.contains(POPUP, QStringLiteral("Found no model named NoSuchModel!")));
    QVERIFY(QDir(m_dir->path()).entryList(QStringList{QStringLiteral("*Defaults.xml")}, QDir::Files).isEmpty());
}

void TestModelDefaults::failedWriteKeepsOldFile()
{
    auto window = makeWindow();
    const QString path = file(QStringLiteral("GlobalDataModelDefaults.xml"));
    window->save(QStringLiteral("GlobalDataModel"));
    const QByteArray before = readBytes(path);
    // The old file must be well above the 16 passed to FileSizeLimit below, or the second save
    // could fit and would not fail.
    QVERIFY(before.size() > 100);
    // Changes the content to be saved, so a write that got through would show up as different
    // bytes in the final comparison.
    window->globalModel()->setValue(QStringLiteral("saveDefaultsOnClose"), true);
    MessageRecorder spy;
    {
        // The limit ends with this block, so the checks that follow run without it.
        FileSizeLimit limit(16);
        window->save(QStringLiteral("GlobalDataModel"));
    }
    QVERIFY(spy.contains(ERROR, QStringLiteral("Couldn't save GlobalDataModel, base version: ")));
    QVERIFY(!spy.contains(LOG, QStringLiteral("Saved GlobalDataModel")));
    QCOMPARE(readBytes(path), before);
}

void TestModelDefaults::resetRestoresBuiltInValues_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("field");
    QTest::newRow("global, no profile folder") << "GlobalDataModel" << "saveDefaultsOnClose";
    QTest::newRow("x264, with default profile") << "x264Model" << "aud";
}

// Works in two starts. The first window saves a changed flag, resets the model and is destroyed at
// the end of the block; the second one loads from the same folder and must show the built-in value
// again.
void TestModelDefaults::resetRestoresBuiltInValues()
{
    QFETCH(QString, modelName);
    QFETCH(QString, field);
    const QString path = file(modelName + QStringLiteral("Defaults.xml"));
    const QString profile = file(QStringLiteral("profiles/video/x264/x264 Vidrax Default.xml"));
    {
        auto window = makeWindow();
        window->loadDefaultsAtStart();
        model(window.get(), modelName)->setValue(field, true);
        window->saveDefaults();
        QVERIFY(readBytes(path).contains(field.toUtf8()));
        // Shown first, because a window that was never visible would pass the isVisible() check
        // below without having been closed by the reset.
        window->show();
        MessageRecorder spy;
        window->reset(modelName);
        QVERIFY(spy.contains(POPUP, QStringLiteral("Reseted %1, closing Vidrax now").arg(modelName)));
        QVERIFY(!window->isVisible());
        QVERIFY(!QFile::exists(path));
        // Resetting x264Model also removes its default video profile, so the file must be gone for
        // that row. For GlobalDataModel the same profile must still exist.
        QCOMPARE(QFile::exists(profile), modelName != QLatin1String("x264Model"));
        // Closing must not write the reset file back.
        window->saveDefaults();
        QVERIFY(!QFile::exists(path));
    }
    auto next = makeWindow();
    QCOMPARE(next->loadDefaults(), 0);
    QCOMPARE(model(next.get(), modelName)->getBool(field), false);
    // Loading also writes a defaults file for a model that has none, so the file deleted by the
    // reset is back.
    QVERIFY(QFile::exists(path));
}

void TestModelDefaults::resetDefaultsDeletesEveryFile()
{
    auto window = makeWindow();
    window->loadDefaultsAtStart();
    // Makes sure there is something to delete; without it the empty list after the reset would
    // prove nothing.
    QVERIFY(QDir(m_dir->path()).entryList(QStringList{QStringLiteral("*Defaults.xml")}, QDir::Files).size() >= 7);
    MessageRecorder spy;
    window->resetDefaults();
    QVERIFY(spy.contains(POPUP, QStringLiteral("Reset Defaults, closing Vidrax now")));
    QCOMPARE(QDir(m_dir->path()).entryList(QStringList{QStringLiteral("*Defaults.xml")}, QDir::Files),
             QStringList());
    // The default video profiles stay.
    QVERIFY(QFile::exists(file(QStringLiteral("profiles/video/x264/x264 Vidrax Default.xml"))));
}

void TestModelDefaults::passwordNeverInTheFile()
{
    auto window = makeWindow();
    window->globalModel()->setValue(QStringLiteral("sslEmailSMTPPassword"), password);
    // Goes through three calls that can write the file: saving the one model, saving all defaults,
    // and loading at start.
    window->save(QStringLiteral("GlobalDataModel"));
    window->saveDefaults();
    window->loadDefaultsAtStart();
    const QByteArray text = readBytes(file(QStringLiteral("GlobalDataModelDefaults.xml")));
    // Guards the two checks below, which a missing or nearly empty file would pass as well.
    QVERIFY(text.size() > 100);
    QVERIFY(!text.contains(password.toUtf8()));
    QVERIFY(!text.contains("sslEmailSMTPPassword"));
    // The password is kept out of the file but not lost: the model still has it after the load.
    QCOMPARE(window->globalModel()->getString(QStringLiteral("sslEmailSMTPPassword")), password);
}

void TestModelDefaults::plainPasswordFileIsStillRead()
{
    const QString path = file(QStringLiteral("GlobalDataModelDefaults.xml"));
    {
        auto window = makeWindow();
        window->save(QStringLiteral("GlobalDataModel"));
    }
    // An older file with the password in plain text.
    QByteArray text = readBytes(path);
    // The last "</" begins the closing tag of the root element, so the entry is inserted as its
    // last child. If the file is missing, the marker "<missing>" contains no "</", the search
    // gives -1 and the next check stops the test.
    const int end = text.lastIndexOf("</");
    QVERIFY(end > 0);
    text.insert(end, QStringLiteral(" <VidraxData name=\"sslEmailSMTPPassword\" value=\"%1\"/>\n").arg(password).toUtf8());
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    // Closing flushes the buffered bytes, so the window below reads the complete file.
    out.close();

    auto window = makeWindow();
    QCOMPARE(window->loadDefaults(), 0);
    // QTRY_COMPARE keeps the event loop running and tries again, so the password may reach the
    // model after loadDefaults() has returned. By then the store must hold it, and the file is
    // then given time to be rewritten without it.
    QTRY_COMPARE(window->globalModel()->getString(QStringLiteral("sslEmailSMTPPassword")), password);
    QVERIFY(m_store.contains(GlobalDataModel::passwordKey()));
    QTRY_VERIFY(!readBytes(path).contains(password.toUtf8()));
}

void TestModelDefaults::videoProfilePaths()
{
    auto window = makeWindow();
    const QString base = window->videoBaseProfilePath();
    QCOMPARE(base, file(QStringLiteral("profiles")));
    const QString x265 = window->extendVideoProfilePath(QStringLiteral("x265"), base);
    // The extended path ends in a slash, so a file name can be appended directly. The folder must
    // exist once the path has been returned.
    QCOMPARE(x265, base + QStringLiteral("/video/x265/"));
    QVERIFY(QFileInfo(x265).isDir());
}

void TestModelDefaults::appliedPresetReachesTheCall_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slow, applied") << "slow" << true << "--preset slow";
    QTest::newRow("veryfast, applied") << "veryfast" << true << "--preset veryfast";
    // Choosing a preset without applying it changes no setting, saved or not.
    QTest::newRow("slow, only chosen") << "slow" << false << QString();
}

// A preset applied on the x264 tab lives in the settings it wrote (the preset
// choice itself is never saved); the next start loads them back and the call
// names the preset again.
void TestModelDefaults::appliedPresetReachesTheCall()
{
    QFETCH(QString, preset);
    QFETCH(bool, applied);
    QFETCH(QString, expected);
    {
        auto window = makeWindow();
        // The mediator works on the window's own x264 model, so the values applySelectedPreset()
        // writes are the ones window->save() puts in the file. Being declared after the window, it
        // is destroyed before it.
        x264ModelGuiMediator mediator(nullptr, window->x264SettingsModel());
        mediator.setValue(QStringLiteral("x264Presets"), preset);
        if (applied)
            mediator.applySelectedPreset();
        window->save(QStringLiteral("x264Model"));
    }
    auto window = makeWindow();
    window->loadDefaultsAtStart();
    const x264Model *settings = window->x264SettingsModel();
    const QStringList calls = generateX264CommandLine(settings, nullptr, file(QStringLiteral("out.mkv")),
                                                      m_dir->path(), false, false);
    QVERIFY(!calls.isEmpty());
    // The list may hold more than one call; the last one is the x264 call whose options are
    // checked.
    const QString last = calls.last();
    QVERIFY2(last.startsWith(QStringLiteral("x264 ")), qPrintable(last));
    // An empty expected text means that no preset may be named at all. Otherwise the preset must
    // be the first option, and the added space makes the match exact: "x264 --preset slow " does
    // not match a call with "--preset slower".
    if (expected.isEmpty())
        QVERIFY2(!last.contains(QStringLiteral("--preset")), qPrintable(last));
    else
        QVERIFY2(last.startsWith(QStringLiteral("x264 ") + expected + QLatin1Char(' ')), qPrintable(last));
}

// Whether ffmpeg must decode follows each input's format. A defaults file
// written with that flag set (the input of the moment needed ffmpeg) neither
// forces ffmpeg at the next start nor switches off the filters saved with it.
void TestModelDefaults::inputFlagInOldDefaultsKeepsTheFilters()
{
    const QByteArray saved = "<VidraxModel name=\"FilteringModel\" version=\"140212\">\n"
                             " <VidraxData name=\"colorMod\" value=\"true\"/>\n"
                             " <VidraxData name=\"denoise\" value=\"true\"/>\n"
                             " <VidraxData name=\"enforceFFmpegAsDecoder\" value=\"true\"/>\n"
                             " <VidraxData name=\"sharpen\" value=\"true\"/>\n"
                             "</VidraxModel>\n";
    // The local QFile hides the helper of the same name, hence this->file() here and further down.
    QFile file(this->file(QStringLiteral("FilteringModelDefaults.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(saved) == saved.size());
    file.close();
    auto window = makeWindow();
    window->loadDefaultsAtStart();
    VidraxModel *filtering = model(window.get(), QStringLiteral("FilteringModel"));
    QVERIFY(filtering);
    QVERIFY(!filtering->getBool(QStringLiteral("enforceFFmpegAsDecoder")));
    for (const char *filter : {"colorMod", "denoise", "sharpen"}) {
        QVERIFY2(filtering->getBool(filter), qPrintable(filter));
        // Value and enabled state are checked separately, because a filter could keep its saved
        // true and still be switched off.
        QVERIFY2(filtering->isEnabled(filter), qPrintable(filter));
    }
    // Saved again, the flag stays out of the file.
    window->save(QStringLiteral("FilteringModel"));
    QVERIFY(!readBytes(this->file(QStringLiteral("FilteringModelDefaults.xml"))).contains("enforceFFmpegAsDecoder"));
}

void TestModelDefaults::damagedFileCostsNoOtherModel_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("content");
    // Fixed bytes, not random ones, so each run and each row meets the same damage.
    const QByteArray noise = QByteArray::fromHex("8f00d1e27f3c9a00ff10a5c3de7701be44") + QByteArray(200, '\x9c');
    QTest::newRow("x264, random bytes") << "x264Model" << noise;
    QTest::newRow("subtitle, random bytes") << "SubtitleModel" << noise;
    QTest::newRow("job manager, random bytes") << "JobManagerModel" << noise;
    QTest::newRow("global, random bytes") << "GlobalDataModel" << noise;
    QTest::newRow("global, cut short") << "GlobalDataModel" << QByteArray("<VidraxModel name=\"GlobalDataModel\" ver");
    // Well-formed XML whose root names a different model, so checking the syntax is not enough:
    // the loader has to compare the name too.
    QTest::newRow("x264, another model's file") << "x264Model"
                                                << QByteArray("<VidraxModel name=\"x265Model\" version=\"1\"/>\n");
}

// One defaults file that can't be read: every other model gets its saved
// values, the damaged one keeps its built-in values (also as the values a
// reset goes back to), the file is named once and left as it is, and the
// run ends with a failure code.
void TestModelDefaults::damagedFileCostsNoOtherModel()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, content);
    // A flag of each model whose built-in value is false.
    const QHash<QString, QString> flags{{QStringLiteral("x264Model"), QStringLiteral("aud")},
                                        {QStringLiteral("SubtitleModel"), QStringLiteral("setSubcode")},
                                        {QStringLiteral("JobManagerModel"), QStringLiteral("deleteOldWithSameOutput")},
                                        {QStringLiteral("GlobalDataModel"), QStringLiteral("saveDefaultsOnClose")}};
    // Every row starts from the same saved files: the program writes them
    // once, and later rows get copies.
    if (m_flagFiles.isEmpty()) {
        auto window = makeWindow();
        for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
            // The flag must start as false. Otherwise a model that kept its built-in value could
            // not be told from one that loaded the saved true.
            QVERIFY(!model(window.get(), it.key())->getBool(it.value()));
            model(window.get(), it.key())->setValue(it.value(), true);
            window->save(it.key());
            const QString name = it.key() + QStringLiteral("Defaults.xml");
            QVERIFY2(QFileInfo::exists(file(name)), qPrintable(name));
            // Kept in memory because the folder is deleted after each row, while the test object
            // lives on.
            m_flagFiles.insert(name, readBytes(file(name)));
        }
    } else {
        for (auto it = m_flagFiles.cbegin(); it != m_flagFiles.cend(); ++it) {
            // The QFile goes out of scope at the end of each pass, which closes it and puts the
            // content on disk before a window loads it.
            QFile copy(file(it.key()));
            QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(it.value()) == it.value().size());
        }
    }
    const QString path = file(damaged + QStringLiteral("Defaults.xml"));
    QFile out(path);
    // Replaces one of the good files; the other three stay as saved, with their flag set to true.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size());
    out.close();

    auto window = makeWindow();
    MessageRecorder spy;
    window->loadDefaultsAtStart();
    // Other errors may be recorded too, so the list is narrowed to the loading error before it is
    // counted.
    const QStringList named = spy.texts(ERROR).filter(QStringLiteral("Error while loading defaults!"));
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().contains(damaged + QStringLiteral(" (") + path + QLatin1Char(')')), qPrintable(named.first()));
    for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
        VidraxModel *settings = model(window.get(), it.key());
        // With x264Model damaged, "aud" must be false and its default "false", while the flags of
        // the other three models must be true with "true" as default. A loaded value thus also
        // becomes the value a reset returns to.
        const bool expected = it.key() != damaged;
        QVERIFY2(settings->getBool(it.value()) == expected, qPrintable(it.key()));
        QCOMPARE(settings->getDefault(it.value()).toString(), QString::fromLatin1(expected ? "true" : "false"));
    }
    QCOMPARE(window->exitCode(), 1);

    // Closing with "save on close" leaves the damaged file for the user to mend.
    window->saveDefaults();
    // saveDefaults() must pass over the model whose file failed to load, or the built-in values
    // would replace the content.
    QCOMPARE(readBytes(path), content);
    // Saved on purpose, it is replaced by a file that reads.
    window->save(damaged);
    // A new recorder, so the success message can't come from an earlier call.
    MessageRecorder reloaded;
    window->reload(damaged);
    QVERIFY(reloaded.contains(GUI, QStringLiteral("Successfully loaded %1.").arg(damaged)));
}

// No defaults file yet, and none can be written: the models keep their
// built-in values, nothing counts as a file that could not be read, and the
// failed writes end the run with a failure code.
void TestModelDefaults::fullSettingsFolderKeepsBuiltInValues()
{
    auto window = makeWindow();
    MessageRecorder spy;
    {
        // The window is built before the limit applies, so just the start-up load and the writes
        // it makes are affected.
        FileSizeLimit limit(16);
        window->loadDefaultsAtStart();
    }
    QVERIFY(!spy.contains(ERROR, QStringLiteral("Error while loading defaults!")));
    QVERIFY(spy.contains(ERROR, QStringLiteral("Failed to saveTextTo ") + file(QStringLiteral("x264ModelDefaults.xml"))));
    // A failed first write must not leave a partial file behind, which a later start would find
    // and be unable to read.
    QVERIFY(!QFile::exists(file(QStringLiteral("x264ModelDefaults.xml"))));
    QCOMPARE(window->x264SettingsModel()->getDefault(QStringLiteral("aud")).toString(), QStringLiteral("false"));
    QCOMPARE(window->exitCode(), 1);
}

// Generates main(). The moc include below it is needed because the Q_OBJECT class is defined in a
// .cpp file and not in a header.
QTEST_MAIN(TestModelDefaults)
#include "tst_modeldefaults.moc"
