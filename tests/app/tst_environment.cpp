/*
 * Tests the startup checks for AviSynth, its plugins, .NET, ImgBurn and the default folders.
 * init() runs before each test and each data row: it sets up the program folder, resets the
 * scripted probe and empties the message recorder. A test then lays out files, sets the probe's
 * answers and calls check(), which passes a Result to checkAvisynthExtension() to be filled. The
 * outcome is read from that Result and from the recorded messages, whose exact wording is part of
 * what is tested. Probe and credential store are registered for the whole program and taken back
 * in cleanupTestCase().
 */
#include "StartupTestSupport.h"
#include "app/startup/EnvironmentChecks.h"
#include "core/models/GlobalDataModel.h"
#include "platform/MemoryCredentialStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Answers what a Windows system with AviSynth would: tests set each answer.
class ScriptedProbe : public EnvironmentProbe
{
public:
    QStringList dotNet;
    QStringList drivers32;
    Platform::Bitness programBitness = Platform::Bitness::Bits64;
    bool libraryLoads = false;
    QStringList loadedLibraries;

    QStringList dotNetVersions() const override { return dotNet; }
    QStringList drivers32ValueNames() const override { return drivers32; }
    // Only the path of the running program gets the scripted answer. Other paths go to the
    // platform and are judged by the file itself.
    Platform::Bitness executableBitness(const QString &path) const override
    {
        return path == QCoreApplication::applicationFilePath() ? programBitness : Platform::executableBitness(path);
    }
    bool avisynthLibraryLoads(const QString &path) const override
    {
        // The interface makes this method const, so the cast is what allows the path to be noted.
        // The bitness test reads the list to see which library was tried and how often.
        const_cast<ScriptedProbe *>(this)->loadedLibraries << path;
        return libraryLoads;
    }
};

} // namespace

// The AviSynth environment: on this system the platform answers "not
// available"; a scripted probe plays a Windows system with AviSynth.
class TestEnvironment : public QObject
{
    Q_OBJECT

private:
    StartupFolders m_folders;
    QString m_program;
    QString m_plugins;
    ScriptedProbe m_probe;
    Platform::MemoryCredentialStore m_store;
    MessageRecorder m_messages;

    // Takes the values checkAvisynthExtension() hands back through its reference parameters. The
    // flags start as false, and vfw starts with "earlier", so a test can tell a list left alone
    // from one that was emptied or replaced.
    struct Result
    {
        QString library;
        bool dotNet = false;
        bool available = false;
        bool supTitle = false;
        QStringList vfw{QStringLiteral("earlier")};
        bool dgDecNV = false;
        bool is32Bit = false;
    };

    // The expected version is a date written as a number, and version.txt is measured against it.
    // An empty configured folder stands for the default one beside the program.
    Result check(const QString &configured = QString(), const QString &expected = QStringLiteral("20140210"))
    {
        Result r;
        r.library = checkAvisynthExtension(expected, configured, false, r.dotNet, r.available, r.supTitle, r.vfw,
                                           r.dgDecNV, r.is32Bit);
        return r;
    }

    // Everything a complete AviSynth installation beside the program holds.
    void installAvisynth(const QByteArray &version = "2014.02.10")
    {
        // The two libraries belong in the program folder, the version file in the plugin folder.
        // Tests take away or replace single files to see which one the check misses.
        QVERIFY(writeFile(m_program + QStringLiteral("/avisynth.dll"), "lib"));
        QVERIFY(writeFile(m_program + QStringLiteral("/DevIL.dll"), "lib"));
        QVERIFY(writeFile(m_plugins + QStringLiteral("/version.txt"), version));
    }

    void addFiles(const QString &folder, const QStringList &names)
    {
        for (const QString &name : names)
            QVERIFY(writeFile(folder + QLatin1Char('/') + name, "x"));
    }

    QStringList messages(MessageTypes type) const { return m_messages.texts(type); }

private slots:
    void initTestCase()
    {
        Platform::setCredentialStore(&m_store);
    }

    void cleanupTestCase()
    {
        // The probe is a member of this object, so its registration has to end before the object
        // does.
        setEnvironmentProbe(nullptr);
        Platform::setCredentialStore(nullptr);
        setApplicationFolders(QString(), QString());
    }

    void init()
    {
        QVERIFY(m_folders.create());
        m_program = m_folders.program;
        m_plugins = m_program + QStringLiteral("/avisynthPlugins");
        QVERIFY(QDir().mkpath(m_plugins));
        // Assigning a new probe clears the answers and the list of loaded libraries, while the
        // address stays the same. It is registered again because some tests set the probe to null.
        m_probe = ScriptedProbe();
        setEnvironmentProbe(&m_probe);
        m_messages.clear();
    }

    void notAvailableOnThisSystem()
    {
        // Without a probe the checks ask the real platform again.
        setEnvironmentProbe(nullptr);
        installAvisynth();
        QVERIFY(QDir(m_plugins).removeRecursively());
        Result r = check();
        QCOMPARE(r.library, QString());
        QVERIFY(!r.available && !r.dotNet && !r.supTitle && !r.dgDecNV && !r.is32Bit);
        QCOMPARE(r.vfw, QStringList()); // no AviSynth folder: decoders dropped
    }

    void librariesOnlyBesideTheProgram()
    {
        installAvisynth();
        // The library moves from the program folder to the plugin folder, where it must not be
        // found. The plugin folder itself still exists, so the decoder list keeps its "earlier"
        // entry.
        QVERIFY(QFile::remove(m_program + QStringLiteral("/avisynth.dll")));
        QVERIFY(writeFile(m_plugins + QStringLiteral("/avisynth.dll"), "lib"));
        Result r = check();
        QCOMPARE(r.library, QString());
        QCOMPARE(r.vfw, QStringList{QStringLiteral("earlier")});
        QVERIFY(messages(INFO).contains(QStringLiteral("  -> %1/avisynth.dll does not exist,...").arg(m_program)));
    }

    void configuredFolderFallsBack()
    {
        installAvisynth();
        // This folder does not exist, so the version file has to come from the default plugin
        // folder.
        Result r = check(m_folders.path(QStringLiteral("no-such-plugins")));
        QCOMPARE(r.library, m_program + QStringLiteral("/avisynth.dll"));
        QVERIFY(r.available);
    }

    void configuredFolderUsed()
    {
        installAvisynth("20140101"); // too old in the default folder
        const QString configured = m_folders.path(QStringLiteral("plugins"));
        // Only this file meets the expected 20140210. The default folder's 20140101 would be
        // refused, so success proves that the configured folder was read.
        QVERIFY(writeFile(configured + QStringLiteral("/version.txt"), "20140210"));
        QVERIFY(check(configured).available);
    }

    void extensionVersion_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << QByteArray("20140210") << true;
        // The dots are dropped before comparing, so this reads as 20140210 and equals the expected
        // number.
        QTest::newRow("dotted") << QByteArray("2014.02.10") << true;
        QTest::newRow("newer") << QByteArray("2014.03.01") << true;
        QTest::newRow("older") << QByteArray("20140209") << false;
        // Without leading zeros the digits give 2014210, which is one place shorter and so smaller
        // than 20140210. The month and day need two digits each.
        QTest::newRow("fewer digits") << QByteArray("2014.2.10") << false;
        QTest::newRow("blanks and line end") << QByteArray("  20140210\r\n") << true;
        // The length is given because the text would otherwise end at the zero byte: 8 digits, the
        // zero and 7 letters make 16. Only the part before the zero counts as the version.
        QTest::newRow("text after a zero byte") << QByteArray("20140210\0garbage", 16) << true;
        QTest::newRow("not a number") << QByteArray("latest") << false;
    }

    void extensionVersion()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, accepted);
        installAvisynth(version);
        const Result r = check();
        QCOMPARE(r.available, accepted);
        QCOMPARE(r.library.isEmpty(), !accepted);
        if (!accepted) {
            // A refusal is reported once, and the message ends with the hint on what to update.
            QCOMPARE(messages(ERROR).size(), 1);
            QVERIFY(messages(ERROR).first().endsWith(QStringLiteral("\nYou need to update the avisynthExtension addOn.")));
        }
    }

    void missingVersionFile()
    {
        installAvisynth();
        QVERIFY(QFile::remove(m_plugins + QStringLiteral("/version.txt")));
        QVERIFY(!check().available);
        QCOMPARE(messages(ERROR), QStringList{QStringLiteral("Disabled avisynth support, since the version file is "
                                                             "not present.\nYou need to update the "
                                                             "avisynthExtension addOn.")});
    }

    void dgDecNVNeedsAllFiles()
    {
        const QStringList files = {"DGDecodeNV.dll", "NV12ToRGB24_sm_10.cubin", "NV12ToRGB24_sm_20.cubin",
                                   "NV12ToRGB24_sm_30.cubin", "DGIndexNV.exe"};
        // The first four files leave out DGIndexNV.exe, so the answer must still be no. Adding the
        // fifth turns it to yes.
        addFiles(m_plugins, files.mid(0, 4));
        QVERIFY(!dgDecNVFilesPresent(m_plugins));
        addFiles(m_plugins, files.mid(4));
        QVERIFY(dgDecNVFilesPresent(m_plugins));
        installAvisynth();
        QVERIFY(check().dgDecNV);
    }

    void bitness_data()
    {
        // Avisynth's bitness is not read from the library but concluded. If the program can load
        // it, both have the same bitness; if not, Avisynth is taken to have the other one. A
        // 64-bit program that fails to load it therefore yields 32-bit.
        QTest::addColumn<bool>("program32Bit");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("avisynth32Bit");
        QTest::addColumn<QStringList>("logs");
        QTest::newRow("32-bit program loads it") << true << true << true
                                                 << QStringList{"Using 32bit Vidrax binary,..",
                                                                "  -> Avisynth is 32bit,.."};
        QTest::newRow("32-bit program fails") << true << false << false
                                              << QStringList{"Using 32bit Vidrax binary,..",
                                                             "  -> Avisynth is 64bit,.."};
        QTest::newRow("64-bit program loads it") << false << true << false
                                                 << QStringList{"Using 64bit Vidrax binary,..",
                                                                "  -> Avisynth is 64bit,.."};
        QTest::newRow("64-bit program fails") << false << false << true
                                              << QStringList{"  -> Avisynth is 32bit,.."};
    }

    void bitness()
    {
        QFETCH(bool, program32Bit);
        QFETCH(bool, loads);
        QFETCH(bool, avisynth32Bit);
        m_probe.programBitness = program32Bit ? Platform::Bitness::Bits32 : Platform::Bitness::Bits64;
        m_probe.libraryLoads = loads;
        // Two of the three names begin with "vidc", once in small and once in capital letters.
        // Both have to be kept as they are written, and the "msacm" entry has to go.
        m_probe.drivers32 = QStringList{"vidc.XVID", "msacm.l3acm", "VIDC.FFDS"};
        installAvisynth();
        const Result r = check();
        QCOMPARE(r.is32Bit, avisynth32Bit);
        // The library is tried exactly once, and by its full path in the program folder.
        QCOMPARE(m_probe.loadedLibraries, QStringList{m_program + QStringLiteral("/avisynth.dll")});
        // For a 32-bit Avisynth the registered decoders replace the list, so "earlier" is gone.
        // For a 64-bit one the list is left as it came in.
        const QStringList decoders = avisynth32Bit ? QStringList{"vidc.XVID", "VIDC.FFDS"} : QStringList{"earlier"};
        QCOMPARE(r.vfw, decoders);
        QTEST(messages(LOG), "logs");
    }

    void supTitle_data()
    {
        QTest::addColumn<QStringList>("dotNet");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("present");
        const QStringList all = {"msvcp100.dll", "msvcr100.dll", "SupCore.dll", "SupTitle.dll"};
        QTest::newRow("all there") << QStringList{"v2.0.50727", "v4.0.30319"} << all << true;
        // The first three names leave out SupTitle.dll. One missing file is enough to switch the
        // feature off.
        QTest::newRow("one missing") << QStringList{"v4.0.30319"} << QStringList(all.mid(0, 3)) << false;
        // All files are there, but "v3.5" is not the version needed, so files alone do not
        // suffice.
        QTest::newRow("no .NET 4") << QStringList{"v3.5"} << all << false;
        QTest::newRow("no .NET at all") << QStringList() << all << false;
    }

    void supTitle()
    {
        QFETCH(QStringList, dotNet);
        QFETCH(QStringList, files);
        m_probe.dotNet = dotNet;
        addFiles(m_plugins, files);
        installAvisynth();
        const Result r = check();
        QTEST(r.supTitle, "present");
        // The .NET flag does not depend on the plugin files. In the "one missing" row it is true
        // although supTitle is false.
        QCOMPARE(r.dotNet, dotNet.contains(QStringLiteral("v4.0.30319")));
    }

    void executableBitnessFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("is32Bit");
        // The literal is split after \x7f because the E would otherwise be read as another hex
        // digit. The fifth byte of an ELF file gives its class, 1 for 32-bit and 2 for 64-bit. The
        // 7 bytes here and 57 zeros make up 64.
        QByteArray elf32("\x7f" "ELF\x01\x01\x01", 7);
        elf32.append(QByteArray(57, '\0'));
        QByteArray elf64("\x7f" "ELF\x02\x01\x01", 7);
        elf64.append(QByteArray(57, '\0'));
        QTest::newRow("32-bit ELF") << elf32 << true;
        QTest::newRow("64-bit ELF") << elf64 << false;
        // False means "not known to be 32-bit" and not "64-bit", so text and a missing file give
        // the same answer as a 64-bit program.
        QTest::newRow("not a program") << QByteArray("plain text") << false;
        QTest::newRow("missing file") << QByteArray() << false;
    }

    void executableBitnessFromTheHeader()
    {
        // The platform itself has to read the header here, so the scripted probe is taken out.
        // init() puts it back for the next row.
        setEnvironmentProbe(nullptr);
        QFETCH(QByteArray, header);
        const QString path = m_folders.path(QStringLiteral("tool"));
        // An empty header marks the row in which the file is not created at all.
        if (!header.isEmpty())
            QVERIFY(writeFile(path, header));
        QTEST(executableBitness(path), "is32Bit");
        QVERIFY(!executableBitness(QStringLiteral("   ")));
    }

    // A tool beside the program is stored in its "./" form and still found.
    void imgBurnPathResolved()
    {
        GlobalDataModel model;
        const QString tool = m_program + QStringLiteral("/ImgBurn");
        QVERIFY(writeFile(tool, "#!/bin/sh\n"));
        // A newly written file is not executable on Unix, so the owner's execute bit is added to
        // make it a program.
        QVERIFY(QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner));
        model.setValue(QStringLiteral("ImgBurn"), QStringLiteral("./ImgBurn"));
        QCOMPARE(model.getString(QStringLiteral("ImgBurn")), QStringLiteral("./ImgBurn"));
        const QString previous = QDir::currentPath();
        // From the root folder "./ImgBurn" leads nowhere, so the check can only succeed by
        // resolving it against the program folder. The old working folder is put back below, since
        // it applies to the whole process.
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
        QVERIFY(checkImgBurn(&model));
        // With the file gone the same setting has to fail, and the message shows the path in its
        // stored "./" form.
        QVERIFY(QFile::remove(tool));
        QVERIFY(!checkImgBurn(&model));
        QDir::setCurrent(previous);
        QCOMPARE(messages(ERROR), QStringList{QStringLiteral("Couldn't find ./ImgBurn!")});
    }

    void defaultPaths()
    {
        GlobalDataModel model;
        model.setValue(QStringLiteral("defaultTempPath"), m_program);
        // The folder is missing, and its name holds markup characters. The log line is HTML, so
        // they have to come out as "&lt;b&gt;" there. The temp folder exists and causes no line.
        model.setValue(QStringLiteral("defaultOutputPath"), m_folders.path(QStringLiteral("gone<b>")));
        checkDefaultPaths(&model);
        // The folders as the Path page labels them, no settings key.
        QCOMPARE(messages(LOG), (QStringList{QStringLiteral("<html><b>The output folder %1 does not exist.</b></html>")
                                                 .arg(m_folders.path(QStringLiteral("gone&lt;b&gt;"))),
                                             QStringLiteral("  Choose one under Config → Path → Output folder.")}));
        m_messages.clear();
        // An empty setting gets its own wording, since there is no folder to name. The recorder
        // was emptied before, so only these two lines may be in it.
        model.setValue(QStringLiteral("defaultTempPath"), QString());
        checkDefaultPath(&model, QStringLiteral("defaultTempPath"));
        QCOMPARE(messages(LOG), (QStringList{QStringLiteral("<html><b>No temp folder is chosen yet.</b></html>"),
                                             QStringLiteral("  Choose one under Config → Path → Temp folder.")}));
    }
};

QTEST_MAIN(TestEnvironment)
#include "tst_environment.moc"
