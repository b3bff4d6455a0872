/*
 * Checks how global profiles are saved, checked, loaded by name and deleted, using a temporary
 * home folder, a fake tab and a presenter that answers file dialogs from a queue. Requests reach
 * the handler through the tab's signals or by direct calls; the results are read from the files on
 * disk, the recorded messages, the loadGlobal signal and the tab's refresh counter. Before each
 * test, init() builds a new window whose children are the models and the handler, and cleanup()
 * takes it down in a fixed order. Loading and checking are also tested for the disableGui and
 * enableGui pair that brackets them.
 */
#include "app/profiles/GlobalProfileHandler.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "platform/MemoryCredentialStore.h"
#include "support/FileSizeLimit.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include "FakeTabs.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file is never
// mistaken for an empty one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Default-constructed permissions mean that the file keeps those it was created with. Several
// callers pass a path whose folder does not exist yet, so they count on writeFile() to create it.
bool writeBytes(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    return writeFile(path, bytes) && (permissions == QFile::Permissions() || QFile::setPermissions(path, permissions));
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The names of the model elements of a profile, in file order.
QStringList modelNamesIn(const QString &path, QString *rootName = nullptr, QString *version = nullptr)
{
    QDomDocument document;
    // A missing file ends here too, since the marker from readBytes() is not well-formed XML. Both
    // output arguments then stay untouched.
    if (!document.setContent(readBytes(path)))
        return {QStringLiteral("<no xml>")};
    const QDomElement root = document.documentElement();
    if (rootName)
        *rootName = root.tagName();
    if (version)
        *version = root.attribute(QStringLiteral("version"));
    QStringList names;
    // Visits only the direct children of the root, so the data elements inside a model are not
    // listed.
    for (QDomElement model = root.firstChildElement(); !model.isNull(); model = model.nextSiblingElement())
        names << model.attribute(QStringLiteral("name"));
    return names;
}

} // namespace

// The handler, the models and the window are new for each test and each data row; only the tables
// filled in initTestCase() are shared between them.
class TestGlobalProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        languages = QStringList{"English (eng - en)", "German (ger/deu - de)"};
        mkvtags = QHash<QString, QString>{{"Title", "TITLE"}, {"Artist", "ARTIST"}};
        // These values return as the version attribute of a model: the 1 given to MainModel is
        // what savesEveryModelOfTheWindow() looks for in the file. The profile written by hand in
        // toolPathsFromAProfileMustBePrograms() repeats the number of GlobalDataModel.
        modelVersions.insert(QStringLiteral("GlobalDataModel"), QStringLiteral("140212"));
        modelVersions.insert(QStringLiteral("MainModel"), QStringLiteral("1"));
    }

    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_home = m_dir->filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home));
        m_globalFolder = m_home + QStringLiteral("/profiles/global");

        m_store.reset(new Platform::MemoryCredentialStore);
        // In place before the first model is built, so whatever a model does with credentials
        // meets this empty store.
        Platform::setCredentialStore(m_store.get());
        m_presenterScope.reset(new PresenterScope(&m_presenter));
        // Assigning a new value drops the answers and requests of the previous test, while the
        // object whose address the scope was given stays the same.
        m_presenter = RecordingPresenter();

        // The main window's children in creation order, with a few that a
        // profile must not hold.
        m_window.reset(new QObject);
        // The order in which the children are created matters, because the saved file is expected
        // to list the models in that same order.
        m_mainModel = new GenericModel(QStringLiteral("MainModel"));
        m_mainModel->setParent(m_window.get());
        m_mainModel->addStringField(QStringLiteral("tabs"), QStringLiteral("input;audio"));
        m_globalModel = new GlobalDataModel(m_window.get());
        // Has a proper model name and a field, but must be missing from the saved file.
        auto *calculator = new GenericModel(QStringLiteral("CalculatorModel"));
        calculator->setParent(m_window.get());
        calculator->addStringField(QStringLiteral("bitrate"), QStringLiteral("1000"));
        // Differs from a model name only in its small m, which is enough to keep it out of a
        // profile.
        auto *lowerCase = new GenericModel(QStringLiteral("Previewmodel"));
        lowerCase->setParent(m_window.get());
        // The opposite case: the name ends in Model, but the object is a plain QObject, so the
        // name alone must not get it saved.
        auto *notAModel = new QObject(m_window.get());
        notAModel->setObjectName(QStringLiteral("HelperModel"));
        auto *audio = new GenericModel(QStringLiteral("AudioModel"));
        audio->setParent(m_window.get());
        audio->addStringField(QStringLiteral("codec"), QStringLiteral("opus"));

        // Created as a child of the window that holds the models, so it is deleted together with
        // them.
        m_handler = new GlobalProfileHandler(m_window.get());
        m_handler->setHomeDir(m_home);
        m_tab.reset(new FakeMiscTab);
        m_handler->setMiscTab(m_tab.get());
    }

    // The window goes first and takes the models and the handler with it while the tab and the
    // store still exist. The store is withdrawn before it is freed. The raw model and handler
    // pointers are stale from here until the next init().
    void cleanup()
    {
        m_presenterScope.reset();
        m_window.reset();
        m_tab.reset();
        Platform::setCredentialStore(nullptr);
        m_store.reset();
    }

    void savesEveryModelOfTheWindow()
    {
        // The answer has no extension, so the file is expected as mine.xml.
        m_presenter.fileAnswers << m_globalFolder + QStringLiteral("/mine");
        MessageRecorder messages;
        // Goes through the connection made by setMiscTab(), so this covers the wiring as well as
        // the save itself.
        emit m_tab->saveGlobalProfile();

        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
        const RecordingPresenter::Request request = m_presenter.requests.constLast();
        QCOMPARE(request.title, QStringLiteral("Save global profile"));
        QCOMPARE(request.text, m_globalFolder);
        QCOMPARE(request.filter, QStringLiteral("profile (*.xml)"));

        const QString path = m_globalFolder + QStringLiteral("/mine.xml");
        QString rootName;
        QString version;
        // Three of the six objects created as children in init() before the handler qualify: the
        // calculator, the name with the small m and the plain QObject are left out.
        QCOMPARE(modelNamesIn(path, &rootName, &version),
                 (QStringList{"MainModel", "GlobalDataModel", "AudioModel"}));
        QCOMPARE(rootName, QStringLiteral("VidraxGlobalProfile"));
        QCOMPARE(version, QStringLiteral("2014.02.25.2"));
        const QByteArray bytes = readBytes(path);
        // The root element follows the byte-order mark directly, with no XML declaration between
        // them.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<VidraxGlobalProfile"));
        // Fixes the layout as well: one blank of indentation per level and a carriage return plus
        // line feed at each line end.
        QVERIFY(bytes.contains("\r\n <VidraxModel name=\"MainModel\" version=\"1\">\r\n"));
        QCOMPARE(m_tab->refreshes, 1);
        QVERIFY(messages.texts(ERROR).isEmpty());
    }

    void neverHoldsTheMailPassword()
    {
        const QString password = QStringLiteral("s3cret-Pa55");
        m_globalModel->setValue(QStringLiteral("sslEmailSMTPPassword"), password);
        // Shows that the value really was set; otherwise its absence from the file would prove
        // nothing.
        QCOMPARE(m_globalModel->getString(QStringLiteral("sslEmailSMTPPassword")), password);
        m_presenter.fileAnswers << m_globalFolder + QStringLiteral("/mail.xml");
        m_handler->saveGlobalProfile();

        const QByteArray bytes = readBytes(m_globalFolder + QStringLiteral("/mail.xml"));
        // Guards the two checks below, which would also pass on the marker returned for a missing
        // file.
        QVERIFY(bytes.contains("GlobalDataModel"));
        QVERIFY(!bytes.contains(password.toUtf8()));
        QVERIFY(!bytes.contains("sslEmailSMTPPassword"));
    }

    void roundTripsTheModels()
    {
        m_mainModel->setValue(QStringLiteral("tabs"), QStringLiteral("input;video;audio"));
        m_globalModel->setValue(QStringLiteral("defaultOutputPath"), QStringLiteral("/media/out put"));
        m_presenter.fileAnswers << m_globalFolder + QStringLiteral("/trip.xml");
        m_handler->saveGlobalProfile();
        const QString path = m_globalFolder + QStringLiteral("/trip.xml");

        // Both values are changed after saving, so only a working fromXml() can bring the old ones
        // back. The blank in the output path must survive the trip too.
        m_mainModel->setValue(QStringLiteral("tabs"), QStringLiteral("changed"));
        m_globalModel->setValue(QStringLiteral("defaultOutputPath"), QStringLiteral("/elsewhere"));
        QCOMPARE(m_mainModel->fromXml(path, false, false), 0);
        QCOMPARE(m_globalModel->fromXml(path, false, false), 0);
        QCOMPARE(m_mainModel->getString(QStringLiteral("tabs")), QStringLiteral("input;video;audio"));
        QCOMPARE(m_globalModel->getString(QStringLiteral("defaultOutputPath")), QStringLiteral("/media/out put"));
    }

    // What a profile says about a tool is taken only when it names a program
    // file that can be started; anything else keeps the configured tool.
    void toolPathsFromAProfileMustBePrograms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");

        QTest::newRow("executable file") << "executable" << true;
        QTest::newRow("plain file") << "plain" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("bare name") << "bare" << false;
    }

    void toolPathsFromAProfileMustBePrograms()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);

        // The configured tool has to be an executable file itself and is read back first, so that
        // keeping it is a meaningful result in the rows that refuse the offer.
        const QString configured = m_dir->filePath(QStringLiteral("tools/x264"));
        QVERIFY(writeBytes(configured, "#!/bin/sh\n", executable));
        m_globalModel->setValue(QStringLiteral("x264"), configured);
        QCOMPARE(m_globalModel->getString(QStringLiteral("x264")), configured);

        // No branch below creates anything for the missing kind, so this path then leads nowhere.
        // The bare kind replaces it with a plain command name, which must be refused even where
        // the system could find such a program.
        QString offered = m_dir->filePath(QStringLiteral("offered/x264"));
        if (kind == QLatin1String("executable"))
            QVERIFY(writeBytes(offered, "#!/bin/sh\n", executable));
        else if (kind == QLatin1String("plain"))
            QVERIFY(writeBytes(offered, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(offered));
        else if (kind == QLatin1String("bare"))
            offered = QStringLiteral("sh");

        // A shared profile that points the encoder elsewhere.
        const QString profile = m_globalFolder + QStringLiteral("/shared.xml");
        // Written by hand because the offered path must not pass through the model first. Escaping
        // keeps the attribute well formed if the temporary path holds characters such as an
        // ampersand or a quote.
        QVERIFY(writeBytes(profile, "<VidraxGlobalProfile version=\"2014.02.25.2\">\n"
                                    " <VidraxModel name=\"GlobalDataModel\" version=\"140212\">\n"
                                    "  <VidraxData name=\"x264\" value=\"" + offered.toHtmlEscaped().toUtf8() + "\"/>\n"
                                    " </VidraxModel>\n"
                                    "</VidraxGlobalProfile>\n"));
        // Zero is expected in the refusing rows as well: an unusable tool path does not make the
        // load fail, it only leaves that one value as it was.
        QCOMPARE(m_globalModel->fromXml(profile, false, false), 0);
        QCOMPARE(m_globalModel->getString(QStringLiteral("x264")), taken ? offered : configured);
    }

    void chosenNamesEndInXml_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");

        // The ending is added unless the name already has it in some mix of cases: a.txt becomes
        // a.txt.xml, while a.XmL stays as chosen.
        QTest::newRow("no extension") << "a" << "a.xml";
        QTest::newRow("other extension") << "a.txt" << "a.txt.xml";
        QTest::newRow("mixed case") << "a.XmL" << "a.XmL";
        QTest::newRow("with blanks") << "my profile.xml" << "my profile.xml";
    }

    void chosenNamesEndInXml()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);

        m_presenter.fileAnswers << m_globalFolder + QLatin1Char('/') + chosen;
        QCOMPARE(m_handler->savenameForGlobalProfile(), m_globalFolder + QLatin1Char('/') + saved);
    }

    void cancelledDialogWritesNothing()
    {
        MessageRecorder messages;
        // No answer was queued for the presenter, which stands for a cancelled dialog. The dialog
        // is still expected to have been asked for once.
        m_handler->saveGlobalProfile();
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 1);
        QVERIFY(messages.texts(GUI).contains(QStringLiteral(" -> text is empty")));
        QCOMPARE(QDir(m_globalFolder).entryList(QDir::Files), QStringList());
        QCOMPARE(m_tab->refreshes, 0);
    }

    // A full disk: the profile that was there stays whole and the failure is
    // told; the list is left alone.
    void failedSaveKeepsTheOldProfile()
    {
        const QString path = m_globalFolder + QStringLiteral("/kept.xml");
        const QByteArray old = "<VidraxGlobalProfile version=\"old\"/>\n";
        QVERIFY(writeBytes(path, old));
        m_presenter.fileAnswers << path;
        MessageRecorder messages;
        {
            // The limit lasts only for this block. The old profile is written before it starts,
            // and the checks run after it has ended.
            FileSizeLimit limit(64);
            m_handler->saveGlobalProfile();
        }
        QCOMPARE(readBytes(path), old);
        const QStringList errors = messages.texts(ERROR);
        QVERIFY2(errors.contains(QStringLiteral("Couldn't save the global profile %1").arg(path)),
                 qPrintable(errors.join('\n')));
        QCOMPARE(m_tab->refreshes, 0);
        // The failed attempt must not leave a second file in the listing, such as a partly written
        // one.
        QCOMPARE(QDir(m_globalFolder).entryList(QDir::Files), QStringList{"kept.xml"});
    }

    void folderProblemsShowNoDialog_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("error");

        // Each row puts a plain file where one of the two folder levels belongs, so creating the
        // folder fails at that level and gives the message for it.
        QTest::newRow("profiles is a file") << "profiles" << "could not create profiles subfolder in home dir.";
        QTest::newRow("global is a file") << "profiles/global"
                                          << "could not create global profiles subfolder in profiles dir.";
    }

    void folderProblemsShowNoDialog()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, error);

        QVERIFY(writeBytes(m_home + QLatin1Char('/') + blocker, "in the way"));
        MessageRecorder messages;
        // An empty path is the sign of failure. The save that follows must meet the same problem
        // and stop before it asks for a file name.
        QCOMPARE(m_handler->globalProfileFolder(), QString());
        m_handler->saveGlobalProfile();
        QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 0);
        QVERIFY(messages.texts(ERROR).contains(error));
    }

    void createsTheProfileFolders()
    {
        QCOMPARE(m_handler->globalProfileFolder(), m_globalFolder);
        QVERIFY(QFileInfo(m_globalFolder).isDir());
        // The second call finds the folder in place and has to give the same answer as the call
        // that created it.
        QCOMPARE(m_handler->globalProfileFolder(), m_globalFolder);
    }

    void loadsAProfileByName()
    {
        const QString path = m_globalFolder + QStringLiteral("/evening.xml");
        QVERIFY(writeBytes(path, "<VidraxGlobalProfile version=\"2014.02.25.2\"/>\n"));
        QSignalSpy loads(m_handler, &GlobalProfileHandler::loadGlobal);
        MessageRecorder messages;
        QStringList lockDuringLoad;
        // Runs inside the emit, as sender and receiver share a thread, and so captures the lock
        // messages at the moment of loading. It refers to locals of this test; the connection ends
        // when cleanup() deletes the handler.
        connect(m_handler, &GlobalProfileHandler::loadGlobal, this,
                [&] { lockDuringLoad = messages.texts(SYSTEM); });

        emit m_tab->loadGlobalProfile(QStringLiteral("evening"));

        QCOMPARE(loads.size(), 1);
        // The tab sends the bare name, and the signal carries the full path: evening becomes
        // evening.xml in the global profile folder.
        QCOMPARE(loads.at(0).at(0).toString(), path);
        QCOMPARE(loads.at(0).at(1).toBool(), true);
        // The load runs under the lock, and the loader itself gives it back:
        // nothing else is bound to release it.
        QCOMPARE(lockDuringLoad, QStringList{"disableGui"});
        QCOMPARE(messages.texts(SYSTEM), (QStringList{"disableGui", "enableGui"}));
        QVERIFY(messages.texts(ERROR | POPUP).isEmpty());
    }

    // Nothing to load: the lock is released at once and the main window is
    // not asked to read a file that is not there.
    void aMissingProfileReleasesTheLock()
    {
        QSignalSpy loads(m_handler, &GlobalProfileHandler::loadGlobal);
        MessageRecorder messages;

        m_handler->loadGlobalProfile(QStringLiteral("gone"));

        // The lock is taken before the file is looked for, so the pair of messages below appears
        // although nothing is loaded.
        QCOMPARE(loads.size(), 0);
        QCOMPARE(messages.texts(SYSTEM), (QStringList{"disableGui", "enableGui"}));
        QCOMPARE(messages.texts(POPUP), QStringList{"There's no global profile at: gone"});
        QCOMPARE(messages.texts(ERROR), QStringList{"Couldn't load GlobalProfile: gone"});
    }

    void checksAProfileFile_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("isFullPath");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QStringList>("lockCommands");

        // Every ending gives back the lock it took, success included.
        const QStringList released{"disableGui", "enableGui"};
        // An empty argument counts as success and returns before the lock is taken, hence the
        // empty list.
        QTest::newRow("empty") << "" << false << true << QStringList();
        QTest::newRow("name") << "evening" << false << true << released;
        QTest::newRow("missing name") << "night" << false << false << released;
        QTest::newRow("full path") << "@/evening.xml" << true << true << released;
        QTest::newRow("missing full path") << "@/night.xml" << true << false << released;
        // The folder exists but is not a file, so existence alone must not be enough.
        QTest::newRow("folder as full path") << "@" << true << false << released;
    }

    void checksAProfileFile()
    {
        QFETCH(QString, argument);
        QFETCH(bool, isFullPath);
        QFETCH(bool, expected);
        QFETCH(QStringList, lockCommands);

        // Present in every row, so the rows for night fail because of the name and not because the
        // folder is empty.
        QVERIFY(writeBytes(m_globalFolder + QStringLiteral("/evening.xml"), "<VidraxGlobalProfile/>\n"));
        // The at sign in the rows stands for the global profile folder, whose path is known only
        // at run time.
        argument.replace(QLatin1Char('@'), m_globalFolder);
        QSignalSpy loads(m_handler, &GlobalProfileHandler::loadGlobal);
        MessageRecorder messages;

        QCOMPARE(m_handler->loadGlobalProfileFile(argument, isFullPath), expected);
        QCOMPARE(messages.texts(SYSTEM), lockCommands);
        QCOMPARE(loads.size(), 0); // checking loads nothing
    }

    // Names reach the handler from the tab and the command line; none may
    // point outside the profile folder.
    void refusesNamesLeavingTheFolder_data()
    {
        QTest::addColumn<QString>("name");

        QTest::newRow("parent") << "../outside";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("absolute") << "@/outside";
        // This target lies below the profile folder, and the name is refused all the same: a name
        // may not contain a folder part at all.
        QTest::newRow("sub folder") << "sub/inner";
        QTest::newRow("backslash") << "..\\outside";
    }

    void refusesNamesLeavingTheFolder()
    {
        QFETCH(QString, name);
        // Here the at sign stands for the parent of the global folder, so the absolute row points
        // at the same file as the parent row.
        name.replace(QLatin1Char('@'), m_home + QStringLiteral("/profiles"));

        // Files the names would reach if they were taken as paths.
        const QString outside = m_home + QStringLiteral("/profiles/outside.xml");
        // Joined to the global folder, ../outside would lead to profiles/outside.xml, which is
        // this file. Since it exists, a handler that followed the name would load or delete it
        // rather than just report it missing.
        QVERIFY(writeBytes(outside, "<VidraxGlobalProfile/>\n"));
        QVERIFY(writeBytes(m_globalFolder + QStringLiteral("/sub/inner.xml"), "<VidraxGlobalProfile/>\n"));
        QVERIFY(writeBytes(m_home + QStringLiteral("/profiles/global.xml"), "<VidraxGlobalProfile/>\n"));
        QVERIFY(writeBytes(m_home + QStringLiteral("/profiles/..xml"), "<VidraxGlobalProfile/>\n"));
        const QStringList before = QDir(m_home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QSignalSpy loads(m_handler, &GlobalProfileHandler::loadGlobal);
        MessageRecorder messages;
        m_handler->loadGlobalProfile(name);
        QVERIFY(!m_handler->loadGlobalProfileFile(name, false));
        m_handler->deleteGlobalProfile(name);

        QCOMPARE(loads.size(), 0);
        // A refused name must not take the lock at all, unlike a valid name without a file, which
        // takes it and gives it back.
        QVERIFY(messages.texts(SYSTEM).isEmpty());
        QCOMPARE(messages.texts(ERROR).size(), 4); // refused three times, the load reported once
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(m_globalFolder + QStringLiteral("/sub/inner.xml")));
        QVERIFY(QFile::exists(m_home + QStringLiteral("/profiles/global.xml")));
        QCOMPARE(QDir(m_home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(m_tab->refreshes, 0);
    }

    void deletesAProfile_data()
    {
        QTest::addColumn<QString>("present"); // "file", "none" or "stuck"
        QTest::addColumn<bool>("gone");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QStringList>("popups");

        QTest::newRow("present") << "file" << true << 1 << QStringList();
        // A profile that has already vanished counts as deleted: the list is refreshed once and no
        // popup appears.
        QTest::newRow("already gone") << "none" << true << 1 << QStringList();
        QTest::newRow("cannot be removed") << "stuck" << false << 0 << QStringList{"Could not delete : old"};
    }

    void deletesAProfile()
    {
        QFETCH(QString, present);
        QFETCH(bool, gone);
        QFETCH(int, refreshes);
        QFETCH(QStringList, popups);

        const QString path = m_globalFolder + QStringLiteral("/old.xml");
        QVERIFY(QDir().mkpath(m_globalFolder));
        if (present == QLatin1String("file"))
            QVERIFY(writeBytes(path, "<VidraxGlobalProfile/>\n"));
        else if (present == QLatin1String("stuck")) // a folder in its place resists removal, also for root
            QVERIFY(writeBytes(path + QStringLiteral("/inside"), "x"));
        MessageRecorder messages;

        emit m_tab->deleteGlobalProfile(QStringLiteral("old"));

        QCOMPARE(!QFileInfo::exists(path), gone);
        QCOMPARE(m_tab->refreshes, refreshes);
        QCOMPARE(messages.texts(POPUP), popups);
        // Even the failing row reports through a popup only, with nothing among the errors.
        QVERIFY(messages.texts(ERROR).isEmpty());
    }

    void emptyNamesDoNothing()
    {
        QSignalSpy loads(m_handler, &GlobalProfileHandler::loadGlobal);
        MessageRecorder messages;
        m_handler->loadGlobalProfile(QString());
        m_handler->deleteGlobalProfile(QString());
        QCOMPARE(loads.size(), 0);
        // Reading all types of message shows that the load announces itself before it notices the
        // empty name, while the delete says nothing.
        QCOMPARE(messages.texts(), QStringList{"loading global profile named: "});
        QCOMPARE(m_tab->refreshes, 0);
    }

    // Uses its own handler without a window or a tab. The profile does not exist, which for a
    // handler with a tab would end in a refresh, so this reaches the point where the absent tab
    // has to be tolerated.
    void withoutATabNothingIsConnected()
    {
        GlobalProfileHandler handler(nullptr);
        MessageRecorder messages;
        handler.setMiscTab(nullptr);
        handler.setHomeDir(m_home);
        handler.deleteGlobalProfile(QStringLiteral("nothing")); // no tab to refresh
        QVERIFY(messages.texts(ERROR).isEmpty());
    }

private:
    // Kept after cleanup() and replaced, with its folder, by the next init().
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_home;
    QString m_globalFolder;
    std::unique_ptr<Platform::MemoryCredentialStore> m_store;
    RecordingPresenter m_presenter;
    // Declared after the presenter it was given, so it is destroyed first even if cleanup() has
    // not run.
    std::unique_ptr<PresenterScope> m_presenterScope;
    // Owns the models and the handler through the QObject parent link; the raw pointers below only
    // refer to them.
    std::unique_ptr<QObject> m_window;
    std::unique_ptr<FakeMiscTab> m_tab;
    GenericModel *m_mainModel = nullptr;
    GlobalDataModel *m_globalModel = nullptr;
    GlobalProfileHandler *m_handler = nullptr;
};

// The moc output included next belongs to the class above, which is declared in this source file
// and not in a header.
QTEST_MAIN(TestGlobalProfiles)
#include "tst_globalprofiles.moc"
