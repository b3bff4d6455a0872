// The main window takes away the choices missing tools cannot serve: video
// encoders, audio encoders of the audio area, audio altogether without sox,
// the disc structure without tsMuxeR, and the tools the user ignores.
#include "audio/AudioModel.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/ToolAdditions.h"
#include "core/tables/ToolTable.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The tools of a plain Debian system, by version.
QHash<QString, QString> debianVersions()
{
    // Every tool first gets the placeholder version "1". What counts in these tests is whether a
    // tool has an entry at all, because changed() makes a tool missing by removing its entry.
    QHash<QString, QString> versions;
    for (const char *tool : {"ffmpeg", "mplayer", "mencoder", "mkvmerge", "mkvextract", "mkvinfo", "MediaInfo", "x264",
                             "x265", "vpxenc", "sox", "lame", "oggenc", "opusenc"})
        versions.insert(QLatin1String(tool), QStringLiteral("1"));
    // Replaces the "1" the loop stored for x264, since insert() overwrites the value of an
    // existing key.
    versions.insert(QStringLiteral("x264"), QStringLiteral("3095"));
    return versions;
}

// These names serve twice in removal(): as the names of the dummy files and as the GlobalDataModel
// fields that receive their paths. Other tools, such as x265 and vpxenc, have a version in
// debianVersions() but no path here.
QStringList debianPaths()
{
    return {QStringLiteral("ffmpeg"), QStringLiteral("sox"),     QStringLiteral("lame"),
            QStringLiteral("oggenc"), QStringLiteral("opusenc"), QStringLiteral("x264")};
}

// "tool=text" entries into a table; an entry without "=" removes the tool.
QHash<QString, QString> changed(QHash<QString, QString> versions, const QStringList &changes)
{
    // Works on its own copy of the table, so a row cannot affect the next one. "tsMuxeR=2.6.12" is
    // cut at the first "=" into the key tsMuxeR and the value 2.6.12, and adds or replaces that
    // entry; "sox" has no "=" and takes the entry out.
    for (const QString &change : changes) {
        if (change.contains(QLatin1Char('=')))
            versions.insert(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
        else
            versions.remove(change);
    }
    return versions;
}

} // namespace

// Each test builds its own window in a fresh temporary directory, hands it a made-up version table
// through applyToolVersions(), and then reads the models to see which choices are left. The
// outcome therefore does not depend on the tools installed on the machine.
class TestMissingTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }
    void init()
    {
        // Runs before each test and each data row. The store and the presenter have to be in place
        // before a test creates its window.
        Platform::setCredentialStore(&m_store);
        setPresenter(&m_presenter);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // The test's window is a local variable and is already destroyed here. The globals hold
        // plain pointers to members of this object, so they are set back to null; the directory
        // goes last.
        setPresenter(nullptr);
        Platform::setCredentialStore(nullptr);
        m_dir.reset();
    }

    void removal_data();
    void removal();
    void removalsNeverComeBack();
    void reloadedDefaultsDoNotBringAnIgnoredToolBack();

private:
    QTime m_startTime = QTime::currentTime();
    Platform::MemoryCredentialStore m_store;
    RecordingPresenter m_presenter;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMissingTools::removal_data()
{
    // versionChanges: "tool=version" sets, a bare name removes.
    // paths: the tool path fields that are set (all others are empty).
    // flags: ToolAdditions flags that are set.
    // expectations: "video+x" / "video-x": choice x of videoHandling kept or
    // gone; "audio:field=true|false" an AudioModel value; "enabled:field=..."
    // whether an AudioModel field is enabled; "audioHandling=a|b" the
    // choices; "main:field=..." a MainTabModel value; "trace:text" a GUI or
    // LOG message sent; "notrace:text" not sent.
    QTest::addColumn<QStringList>("versionChanges");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("flags");
    // Tools the user ignores. They go into the settings before the window is built, and at the end
    // of removal() each must have neither a version nor a path.
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QStringList>("expectations");

    const QStringList debian = debianPaths();
    // No AAC program is set, yet aacAvailable stays true because ffmpeg is present. With qaac and
    // fhgaacenc both missing, one joint message is expected in place of the two single ones, hence
    // the notrace entries.
    QTest::newRow("debian") << QStringList() << debian << QStringList{"ffmpegHasLame", "ffmpegHasVorbis"}
                            << QStringList()
                            << QStringList{"video+x264", "video+x265", "video+VP8/9", "video-CUDA H.264",
                                           "video-DivX265", "video-Kvazaar", "video+Xvid", "audio:aacAvailable=true",
                                           "audio:aftenAvailable=false", "audio:dcaAvailable=false",
                                           "audio:oggAvailable=true", "audio:opusAvailable=true",
                                           "audio:neroAvailable=false", "audio:faacAvailable=false",
                                           "audio:qaacAvailable=false", "audio:fhgAvailable=false",
                                           "audio:fdkAvailable=false", "enabled:useLame=true",
                                           "enabled:useFlacCL=false", "main:generateStructure=false",
                                           "enabledMain:generateStructure=false", "audio:downsampleDTSHD=false",
                                           "enabled:downsampleDTSHD=false",
                                           "trace: -> removing qaac & fhgaacenc support,...",
                                           "notrace: -> removing qaac support,...",
                                           "notrace: -> removing fhgaacenc support,...",
                                           "notrace: -> removing aac support,..."};
    // Only the version entry goes; the path of sox stays set. The missing version is enough to
    // leave "ignore" as the single choice.
    QTest::newRow("sox missing") << QStringList{"sox"} << debian << QStringList() << QStringList()
                                 << QStringList{"audioHandling=ignore", "audio:aftenAvailable=false",
                                                "trace:No sox binary found -> disabling audio support,..."};
    QTest::newRow("sox present") << QStringList() << debian << QStringList() << QStringList()
                                 << QStringList{"audioHandling=ignore|custom|auto add (first)|auto add (all)|passthrough all"};
    // lame keeps its version here and lacks only its path. The ffmpeg flag alone keeps useLame
    // enabled; the next row drops the flag, and the field is then both disabled and false.
    QTest::newRow("lame missing, ffmpeg has lame")
        << QStringList() << QStringList{"ffmpeg", "sox"} << QStringList{"ffmpegHasLame"} << QStringList()
        << QStringList{"enabled:useLame=true"};
    QTest::newRow("lame missing") << QStringList() << QStringList{"ffmpeg", "sox"} << QStringList() << QStringList()
                                  << QStringList{"enabled:useLame=false", "audio:useLame=false"};
    // The counterpart of the lame rows: the oggenc path is enough without the ffmpeg flag. The
    // next row has neither, and Ogg becomes unavailable although oggenc still has a version.
    QTest::newRow("oggenc present, no ffmpeg vorbis") << QStringList() << debian << QStringList() << QStringList()
                                                      << QStringList{"audio:oggAvailable=true"};
    QTest::newRow("no vorbis at all") << QStringList() << QStringList{"ffmpeg"} << QStringList() << QStringList()
                                      << QStringList{"audio:oggAvailable=false"};
    // x265 has a version in the table, so the ignore list is the only reason for its removal.
    QTest::newRow("x265 ignored") << QStringList() << debian << QStringList() << QStringList{"x265"}
                                  << QStringList{"video-x265", "video+x264"};
    QTest::newRow("fdkaac through ffmpeg") << QStringList() << debian << QStringList{"ffmpegHasFdkAac"}
                                           << QStringList() << QStringList{"audio:fdkAvailable=true"};
    // The debian list is copied first because << changes its left operand. fdkaac has no version
    // entry, so its path alone makes the encoder available.
    QTest::newRow("fdkaac program") << QStringList() << (QStringList(debian) << "fdkaac") << QStringList()
                                    << QStringList() << QStringList{"audio:fdkAvailable=true"};
    // The three cuda rows show that both the path and the cudaSupport flag are needed; either one
    // alone still removes the choice.
    QTest::newRow("cuda path, no card") << QStringList() << (QStringList(debian) << "cuda") << QStringList()
                                        << QStringList() << QStringList{"video-CUDA H.264"};
    QTest::newRow("cuda card, no path") << QStringList() << debian << QStringList{"cudaSupport"} << QStringList()
                                        << QStringList{"video-CUDA H.264"};
    QTest::newRow("cuda") << QStringList() << (QStringList(debian) << "cuda") << QStringList{"cudaSupport"}
                          << QStringList() << QStringList{"video+CUDA H.264"};
    // Xvid stays, as it depends on none of the three encoders removed here.
    QTest::newRow("no video encoders") << QStringList{"x264", "x265", "vpxenc"} << debian << QStringList()
                                       << QStringList()
                                       << QStringList{"video-x264", "video-x265", "video-VP8/9", "video+Xvid",
                                                      "trace: -> removing x264 support,..."};
    QTest::newRow("neither ffmpeg nor an aac program")
        << QStringList{"ffmpeg"} << QStringList{"sox"} << QStringList() << QStringList()
        << QStringList{"audio:aacAvailable=false", "trace: -> removing aac support,..."};
    // No tsMuxeR path is set, so the version entry alone enables both fields. The debian row shows
    // them disabled without it.
    QTest::newRow("tsMuxeR present") << QStringList{"tsMuxeR=2.6.12"} << debian << QStringList() << QStringList()
                                     << QStringList{"enabledMain:generateStructure=true",
                                                    "enabled:downsampleDTSHD=true"};
}

void TestMissingTools::removal()
{
    QFETCH(QStringList, versionChanges);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, ignored);
    QFETCH(QStringList, expectations);

    MainWindowSettings settings;
    settings.ignoredTools = ignored;
    auto window = makeTestMainWindow(m_startTime, m_dir->path(), settings);
    GlobalDataModel *global = window->globalModel();
    // Empties each path field the tool table knows, so that the row's paths column alone decides
    // which ones are set.
    for (const ToolTable::Tool *tool : ToolTable::tools()) {
        if (tool->modelField)
            global->setValue(QLatin1String(tool->key), QString());
    }
    // The path fields take only executable files; these are never run.
    QDir(m_dir->path()).mkdir(QStringLiteral("bin"));
    for (const QString &tool : paths) {
        const QString path = m_dir->filePath(QStringLiteral("bin/") + tool);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        global->setValue(tool, path);
        // Reading the path back proves that the model accepted it. A refused path would quietly
        // turn the row into a "tool missing" case.
        QCOMPARE(global->getString(tool), path);
    }
    ToolAdditions additions;
    // Maps each flag name to the address of its member in additions, so a row can set it by name.
    QHash<QString, bool *> flagFields{{QStringLiteral("ffmpegHasLame"), &additions.ffmpegHasLame},
                                      {QStringLiteral("ffmpegHasVorbis"), &additions.ffmpegHasVorbis},
                                      {QStringLiteral("ffmpegHasFdkAac"), &additions.ffmpegHasFdkAac},
                                      {QStringLiteral("cudaSupport"), &additions.cudaSupport}};
    for (const QString &flag : flags) {
        // Must come before the next line: value() returns a null pointer for an unknown name,
        // which would then be dereferenced.
        QVERIFY2(flagFields.contains(flag), qPrintable(flag));
        *flagFields.value(flag) = true;
        // Some flags are also fields of the global model; those are set in both places so that the
        // two agree.
        if (global->hasField(flag))
            global->setValue(flag, true);
    }

    // Created after the window, so messages from its construction do not count for the trace and
    // notrace entries.
    MessageRecorder messages;
    window->applyToolVersions(changed(debianVersions(), versionChanges), additions);

    VidraxModel *audio = window->audioModel();
    MainTabModel *main = window->mainTabModel();
    const QStringList video = main->getElements(QStringLiteral("videoHandling"));
    for (const QString &expectation : expectations) {
        // "audio:useLame=false" gives what "useLame=false", field "useLame" and value "false". A
        // trace text keeps its leading space, which matters because whole messages are compared.
        // Entries without a colon leave all three empty and are cut up in their own branches.
        const QString what = expectation.section(QLatin1Char(':'), 1);
        const QString field = what.section(QLatin1Char('='), 0, 0);
        const QString value = what.section(QLatin1Char('='), 1);
        // mid(6) skips the six characters of "video+" or "video-", so "video+CUDA H.264" looks for
        // "CUDA H.264". No prefix in this chain is the start of another, and an unknown one fails
        // the test, so a mistyped row cannot pass unnoticed.
        if (expectation.startsWith(QLatin1String("video+")))
            QVERIFY2(video.contains(expectation.mid(6)), qPrintable(expectation));
        else if (expectation.startsWith(QLatin1String("video-")))
            QVERIFY2(!video.contains(expectation.mid(6)), qPrintable(expectation));
        else if (expectation.startsWith(QLatin1String("audioHandling=")))
            QCOMPARE(main->getElements(QStringLiteral("audioHandling")).join(QLatin1Char('|')),
                     expectation.section(QLatin1Char('='), 1));
        else if (expectation.startsWith(QLatin1String("audio:")))
            QCOMPARE(audio->getBool(field) ? "true" : "false", qPrintable(value));
        else if (expectation.startsWith(QLatin1String("enabled:")))
            QCOMPARE(audio->isEnabled(field) ? "true" : "false", qPrintable(value));
        else if (expectation.startsWith(QLatin1String("main:")))
            QCOMPARE(main->getBool(field) ? "true" : "false", qPrintable(value));
        else if (expectation.startsWith(QLatin1String("enabledMain:")))
            QCOMPARE(main->isEnabled(field) ? "true" : "false", qPrintable(value));
        else if (expectation.startsWith(QLatin1String("trace:")))
            QVERIFY2(messages.texts(GUI | LOG).contains(what), qPrintable(expectation));
        else if (expectation.startsWith(QLatin1String("notrace:")))
            QVERIFY2(!messages.texts(GUI | LOG).contains(what), qPrintable(expectation));
        else
            QFAIL(qPrintable(QStringLiteral("unknown expectation ") + expectation));
    }
    // An ignored tool counts as missing everywhere after.
    for (const QString &tool : ignored) {
        // value() also gives an empty string for an absent key, so this holds whether the entry
        // was removed or blanked.
        QVERIFY(window->toolVersions().value(tool).isEmpty());
        QVERIFY(global->getString(tool).isEmpty());
    }
}

// A later run with the tool back does not restore what an earlier one took.
void TestMissingTools::removalsNeverComeBack()
{
    auto window = makeTestMainWindow(m_startTime, m_dir->path());
    ToolAdditions additions;
    QHash<QString, QString> versions = debianVersions();
    versions.remove(QStringLiteral("x265"));
    window->applyToolVersions(versions, additions);
    QVERIFY(!window->mainTabModel()->getElements(QStringLiteral("videoHandling")).contains(QStringLiteral("x265")));
    // The same window now gets the full table, with x265 in it. Its removal has to outlast this
    // second call.
    window->applyToolVersions(debianVersions(), additions);
    QVERIFY(!window->mainTabModel()->getElements(QStringLiteral("videoHandling")).contains(QStringLiteral("x265")));
    // Shows that the list was not simply emptied, which would satisfy the checks for x265 as well.
    QVERIFY(window->mainTabModel()->getElements(QStringLiteral("videoHandling")).contains(QStringLiteral("x264")));
}


void TestMissingTools::reloadedDefaultsDoNotBringAnIgnoredToolBack()
{
    MainWindowSettings settings;
    settings.ignoredTools = QStringList{QStringLiteral("x265")};
    auto window = makeTestMainWindow(m_startTime, m_dir->path(), settings);
    GlobalDataModel *global = window->globalModel();
    const QString x265 = m_dir->filePath(QStringLiteral("x265"));
    // A real executable file is needed because the path field refuses anything else. It also stays
    // on disk, so the path cannot drop out on reload merely because the file is gone.
    QFile file(x265);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    global->setValue(QStringLiteral("x265"), x265);
    // Has to happen before applyToolVersions() clears the field; this way the saved defaults still
    // hold the x265 path that the later reload reads.
    window->save(QStringLiteral("GlobalDataModel"));

    ToolAdditions additions;
    window->applyToolVersions(debianVersions(), additions);
    // Confirms that the field was cleared before the reload, so the same check afterwards tests
    // the reload alone.
    QVERIFY(global->getString(QStringLiteral("x265")).isEmpty());
    window->reload(QStringLiteral("GlobalDataModel"));
    QVERIFY(global->getString(QStringLiteral("x265")).isEmpty());
    QVERIFY(!window->mainTabModel()->getElements(QStringLiteral("videoHandling")).contains(QStringLiteral("x265")));
}

// Supplies main() with the application object the window's widgets need, and runs the private
// slots in the order they are declared.
QTEST_MAIN(TestMissingTools)
#include "tst_missingtools.moc"
