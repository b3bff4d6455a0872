// The plugin handler's load, import and DLL lines on small scripts, with the
// plugin files made in a temporary folder: where each line goes, that it
// never stands twice, and that a missing file or a path no AviSynth string
// can hold gives an ERROR and no line. Then the MT mode line, the section
// comments and the colour-space steps.

#include "avisynth/sections/AvisynthPluginHandler.h"
#include "filtering/FilteringModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs script edits through AvisynthPluginHandler and a few free functions, then compares the
// whole resulting line list, so that a line with the right text in the wrong place fails too. Qt
// Test calls each private slot as a test, and a slot named with the suffix _data fills the rows
// that its partner reads with QFETCH. The handler tests build their own handler on the shared
// folder m_folder, which initTestCase must fill first because the load and import calls look for
// real files. Rows write that folder as "@", and inFolder turns it into the real path at run time.
// MessageRecorder objects collect the errors where a test checks them.
class TestPluginHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadPluginPlacement_data();
    void loadPluginPlacement();
    void loadPluginInSubfolder();
    void missingFilesGiveAnErrorAndNoLine_data();
    void missingFilesGiveAnErrorAndNoLine();
    void unsafePathsAreRefused_data();
    void unsafePathsAreRefused();
    void importPlacement_data();
    void importPlacement();
    void loadDllLoadsItsPluginFirst();
    void loadDllWithAbsolutePath();
    void loadsKeepTheOrderOfFirstRequest();
    void addSetMTMode_data();
    void addSetMTMode();
    void addComment_data();
    void addComment();
    void lineParts();
    void currentMTMode_data();
    void currentMTMode();
    void virtualDubPluginAndImportLine();
    void rgb32StandsApartFromRgb();
    void handledByAutoThroughAvisynth_data();
    void handledByAutoThroughAvisynth();
    void convertToYv12_data();
    void convertToYv12();
    void convertToRgb_data();
    void convertToRgb();

private:
    // The script with every "@" replaced by the plugin folder.
    QStringList inFolder(const QStringList &script) const;

    // Lives as long as the test object and is removed from disk with it. The tests share the files
    // in it, so a test that deleted or renamed one would break those that run later.
    // unsafePathsAreRefused adds subfolders of its own.
    QTemporaryDir m_folder;
};

// Qt Test calls a slot of this name once, before the first test. A failed check here stops the
// run, so no test works on a half-filled folder.
void TestPluginHandler::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // LoadDll.dll has to be here because loadDll also puts in a load line for that plugin. The
    // names missing.dll and missing.avs must stay out of this list, since the error tests rely on
    // their absence.
    for (const char *file : {"a.dll", "b.dll", "LoadDll.dll", "x.avsi", "y.avs", "native.dll", "sub/s.dll"})
        QVERIFY(writeFile(m_folder.filePath(QLatin1String(file))));
}

// Turns a row such as LoadPlugin("@/a.dll") into the line with the real folder path. The
// replacement reaches every "@" in a line, so no row can use that character for anything else.
QStringList TestPluginHandler::inFolder(const QStringList &script) const
{
    QStringList result;
    // The loop variable is a copy because replace() changes the string it is called on, and the
    // script passed in is const.
    for (QString line : script)
        result << line.replace(QLatin1Char('@'), m_folder.path());
    return result;
}

// Paths under /o/ stand for plugins that are in the script already. No row asks the handler to
// load them, so they need not exist.
void TestPluginHandler::loadPluginPlacement_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("cPlugin");
    QTest::addColumn<QStringList>("expected");

    const QStringList source{"FFVideoSource(\"in.mkv\")", "return last"};
    QTest::newRow("empty script: at the top") << QStringList() << "a.dll" << false
                                              << QStringList{"LoadPlugin(\"@/a.dll\")"};
    QTest::newRow("no load lines: at the top")
        << source << "a.dll" << false << (QStringList{"LoadPlugin(\"@/a.dll\")"} + source);
    // The second mode line differs in letter case and stands further down. The plugin still goes
    // to index 1, behind the first mode line, and not behind the last one.
    QTest::newRow("after the first MT line")
        << QStringList{"SetMTMode(5,4)", "FFVideoSource(\"in.mkv\")", "setmtmode(2)"} << "a.dll" << false
        << QStringList{"SetMTMode(5,4)", "LoadPlugin(\"@/a.dll\")", "FFVideoSource(\"in.mkv\")", "setmtmode(2)"};
    QTest::newRow("MT line found in any letter case")
        << QStringList{"setmtmode(5)", "x"} << "a.dll" << false
        << QStringList{"setmtmode(5)", "LoadPlugin(\"@/a.dll\")", "x"};
    // Existing plugin lines outrank the mode line, whatever folder they name. The last of them is
    // at index 2 here, so the new line lands at index 3.
    QTest::newRow("after the last plugin line")
        << QStringList{"SetMTMode(5)", "LoadPlugin(\"@/b.dll\")", "LoadPlugin(\"/o/c.dll\")", "x"} << "a.dll"
        << false
        << QStringList{"SetMTMode(5)", "LoadPlugin(\"@/b.dll\")", "LoadPlugin(\"/o/c.dll\")",
                       "LoadPlugin(\"@/a.dll\")", "x"};
    QTest::newRow("after the last C plugin line when there is no plugin line")
        << QStringList{"LoadCPlugin(\"/o/c.dll\")", "x"} << "a.dll" << false
        << QStringList{"LoadCPlugin(\"/o/c.dll\")", "LoadPlugin(\"@/a.dll\")", "x"};
    // The flag changes only the call that is written, from LoadPlugin to LoadCPlugin. The position
    // follows the same rule as for a script without load lines.
    QTest::newRow("as a C plugin") << source << "native.dll" << true
                                   << (QStringList{"LoadCPlugin(\"@/native.dll\")"} + source);
    // The existing line stands below "x", where a new one would not be put. It is expected to stay
    // there, so a repeated request neither adds nor moves a line.
    QTest::newRow("present already: not again")
        << QStringList{"x", "LoadPlugin(\"@/a.dll\")"} << "a.dll" << false
        << QStringList{"x", "LoadPlugin(\"@/a.dll\")"};
    // LoadDll.dll is the exception to adding behind the last plugin: it goes in front of a.dll.
    // That keeps it ahead of the LoadDll lines, which stand after the plugins.
    QTest::newRow("LoadDll.dll right after the first MT line, before other plugins")
        << QStringList{"SetMTMode(5)", "LoadPlugin(\"@/a.dll\")", "x"} << "LoadDll.dll" << false
        << QStringList{"SetMTMode(5)", "LoadPlugin(\"@/LoadDll.dll\")", "LoadPlugin(\"@/a.dll\")", "x"};
    QTest::newRow("LoadDll.dll at the top without MT line")
        << QStringList{"LoadPlugin(\"@/a.dll\")", "x"} << "LoadDll.dll" << false
        << QStringList{"LoadPlugin(\"@/LoadDll.dll\")", "LoadPlugin(\"@/a.dll\")", "x"};
}

// The script and the expected list both pass through inFolder, so they are compared with the same
// real path. The error list must be empty as well, which catches a call that places the line but
// still complains.
void TestPluginHandler::loadPluginPlacement()
{
    QFETCH(QStringList, script);
    QFETCH(QString, file);
    QFETCH(bool, cPlugin);
    QFETCH(QStringList, expected);
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    MessageRecorder messages;
    script = inFolder(script);
    handler.loadPlugin(script, QString(), file, cPlugin);
    QCOMPARE(script, inFolder(expected));
    QCOMPARE(messages.texts(ERROR), QStringList());
}

void TestPluginHandler::loadPluginInSubfolder()
{
    // A trailing separator of the folder setting is not doubled.
    AvisynthPluginHandler handler(m_folder.path() + QLatin1Char('/'), nullptr);
    QStringList script;
    // The second argument is a folder below the plugin folder. The other tests pass an empty
    // string there to mean the plugin folder itself.
    handler.loadPlugin(script, QStringLiteral("sub"), QStringLiteral("s.dll"));
    QCOMPARE(script, inFolder({"LoadPlugin(\"@/sub/s.dll\")"}));
}

// The operation number picks the call in the test: 0 is loadPlugin, 1 is import and 2 is loadDll.
// The three messages differ only in their prefix.
void TestPluginHandler::missingFilesGiveAnErrorAndNoLine_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("plugin") << 0 << "LoadPlugin-Error: @/missing.dll does not exist!";
    QTest::newRow("script") << 1 << "Import-Error: @/missing.dll does not exist!";
    QTest::newRow("dll") << 2 << "LoadDLL-Error: @/missing.dll does not exist!";
}

void TestPluginHandler::missingFilesGiveAnErrorAndNoLine()
{
    QFETCH(int, operation);
    QFETCH(QString, expectedError);
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    // The line for LoadDll.dll is in the script from the start, so loadDll has no reason to add
    // it. Any change to the script in that case would come from the missing file.
    const QStringList before{"SetMTMode(5)", "LoadPlugin(\"@/LoadDll.dll\")", "x"};
    QStringList script = inFolder(before);
    MessageRecorder messages;
    const QString file = QStringLiteral("missing.dll");
    if (operation == 0)
        handler.loadPlugin(script, QString(), file);
    else if (operation == 1)
        handler.import(script, QString(), file);
    else
        handler.loadDll(script, QString(), file, false);
    QCOMPARE(script, inFolder(before));
    // Comparing the full list demands exactly one error, so reporting the same missing file twice
    // would fail.
    QCOMPARE(messages.texts(ERROR), inFolder({expectedError}));
}

void TestPluginHandler::unsafePathsAreRefused_data()
{
    QTest::addColumn<QString>("folderName");
    // The quote would end the AviSynth string early, and the rest of the folder name would be read
    // as a second call: LoadPlugin("…/plug") Import("evil.avs/a.dll"). The two rows below break
    // the line instead. Such folder names need a file system that permits them, as on Linux; on
    // Windows writeFile could not create them.
    QTest::newRow("double quote") << "plug\") Import(\"evil.avs";
    QTest::newRow("line feed") << "plug\nImport(x)";
    QTest::newRow("carriage return") << "plug\rx";
}

void TestPluginHandler::unsafePathsAreRefused()
{
    // The files exist: the refusal is for the path, not a missing file.
    QFETCH(QString, folderName);
    const QString folder = m_folder.filePath(folderName);
    QVERIFY(writeFile(folder + QStringLiteral("/a.dll")));
    QVERIFY(writeFile(folder + QStringLiteral("/x.avsi")));
    QVERIFY(writeFile(folder + QStringLiteral("/LoadDll.dll")));
    AvisynthPluginHandler handler(folder, nullptr);
    QStringList script{"x"};
    MessageRecorder messages;
    handler.loadPlugin(script, QString(), QStringLiteral("a.dll"));
    handler.import(script, QString(), QStringLiteral("x.avsi"));
    // The last argument marks the folder as absolute. This call asks for two lines, and only the
    // one for LoadDll.dll involves the refused path, so the other is still written.
    handler.loadDll(script, m_folder.path(), QStringLiteral("a.dll"), true);
    // The DLL itself lies in a safe folder, but LoadDll.dll does not.
    QCOMPARE(script, QStringList({"LoadDll(\"" + m_folder.path() + "/a.dll\")", "x"}));
    // One refusal each comes from a.dll, x.avsi and the LoadDll.dll that loadDll asks for. The
    // search is for part of the message, so the path inside the text does not matter.
    QCOMPARE(messages.containing(ERROR, QStringLiteral("cannot stand in an AviSynth script")).size(), 3);
}

// The rows go down the order of preference: behind the last import, else the last LoadDll line,
// else the last plugin line, else the first mode line. Each row leaves out the lines that would
// win over the one it tests. The imported file is x.avsi throughout.
void TestPluginHandler::importPlacement_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("after the last import")
        << QStringList{"LoadPlugin(\"@/a.dll\")", "Import(\"/o/z.avs\")", "Import(\"/o/w.avs\")", "x"}
        << QStringList{"LoadPlugin(\"@/a.dll\")", "Import(\"/o/z.avs\")", "Import(\"/o/w.avs\")",
                       "Import(\"@/x.avsi\")", "x"};
    QTest::newRow("after the last DLL line")
        << QStringList{"LoadPlugin(\"@/a.dll\")", "LoadDll(\"/o/d.dll\")", "x"}
        << QStringList{"LoadPlugin(\"@/a.dll\")", "LoadDll(\"/o/d.dll\")", "Import(\"@/x.avsi\")", "x"};
    QTest::newRow("else after the plugins")
        << QStringList{"SetMTMode(5)", "LoadPlugin(\"@/a.dll\")", "x"}
        << QStringList{"SetMTMode(5)", "LoadPlugin(\"@/a.dll\")", "Import(\"@/x.avsi\")", "x"};
    QTest::newRow("else after the first MT line")
        << QStringList{"SetMTMode(5)", "x"} << QStringList{"SetMTMode(5)", "Import(\"@/x.avsi\")", "x"};
    QTest::newRow("present already") << QStringList{"Import(\"@/x.avsi\")", "x"}
                                     << QStringList{"Import(\"@/x.avsi\")", "x"};
}

void TestPluginHandler::importPlacement()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, expected);
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    script = inFolder(script);
    handler.import(script, QString(), QStringLiteral("x.avsi"));
    QCOMPARE(script, inFolder(expected));
}

// The script grows from four lines to six. The LoadDll.dll plugin goes directly behind the mode
// line, ahead of /o/c.dll, and the LoadDll line goes behind the last plugin but before the import.
// The second, identical call must find both lines and add nothing.
void TestPluginHandler::loadDllLoadsItsPluginFirst()
{
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    QStringList script{"SetMTMode(5)", "LoadPlugin(\"/o/c.dll\")", "Import(\"/o/z.avs\")", "x"};
    handler.loadDll(script, QStringLiteral("sub"), QStringLiteral("s.dll"), false);
    handler.loadDll(script, QStringLiteral("sub"), QStringLiteral("s.dll"), false);
    QCOMPARE(script, inFolder({"SetMTMode(5)", "LoadPlugin(\"@/LoadDll.dll\")", "LoadPlugin(\"/o/c.dll\")",
                               "LoadDll(\"@/sub/s.dll\")", "Import(\"/o/z.avs\")", "x"}));
}

void TestPluginHandler::loadDllWithAbsolutePath()
{
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("d.dll"))));
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    QStringList script{"x"};
    // Only the DLL comes from the absolute folder. LoadDll.dll is still taken from the plugin
    // folder of the handler, so the two expected lines name different folders.
    handler.loadDll(script, elsewhere.path(), QStringLiteral("d.dll"), true);
    QCOMPARE(script, QStringList({"LoadPlugin(\"" + m_folder.path() + "/LoadDll.dll\")",
                                  "LoadDll(\"" + elsewhere.path() + "/d.dll\")", "x"}));
}

// Plugins and imports form two groups, each in the order of first request. The request for
// native.dll comes after the import of y.avs, yet its line lands behind a.dll and so above that
// import. The repeated a.dll and y.avs keep their first places.
void TestPluginHandler::loadsKeepTheOrderOfFirstRequest()
{
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    QStringList script{"SetMTMode(5)", "FFVideoSource(\"in.mkv\")"};
    handler.loadPlugins(script, {QStringLiteral("b.dll"), QStringLiteral("a.dll")});
    handler.import(script, QString(), QStringLiteral("y.avs"));
    handler.loadPlugins(script, {QStringLiteral("a.dll"), QStringLiteral("native.dll")});
    handler.import(script, QString(), QStringLiteral("x.avsi"));
    handler.import(script, QString(), QStringLiteral("y.avs"));
    QCOMPARE(script, inFolder({"SetMTMode(5)", "LoadPlugin(\"@/b.dll\")", "LoadPlugin(\"@/a.dll\")",
                               "LoadPlugin(\"@/native.dll\")", "Import(\"@/y.avs\")", "Import(\"@/x.avsi\")",
                               "FFVideoSource(\"in.mkv\")"}));
}

void TestPluginHandler::addSetMTMode_data()
{
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("expected");
    // This is the full text the function writes, with its trailing comment. Rows that start with a
    // shorter form show that the mode is recognised without that comment.
    const QString two = QStringLiteral("SetMTMode(2) # change MT mode");
    QTest::newRow("disabled") << true << QStringList{"x"} << "2" << "" << QStringList{"x"};
    QTest::newRow("no MT line yet") << false << QStringList{"x"} << "2" << "" << QStringList{"x", two};
    // The script's last mode line counts even when other lines follow it, and its second argument
    // is ignored: SetMTMode(2,0) already satisfies mode 2.
    QTest::newRow("same mode already") << false << QStringList{"SetMTMode(2,0)", "x"} << "2" << ""
                                       << QStringList{"SetMTMode(2,0)", "x"};
    QTest::newRow("other mode") << false << QStringList{two, "a"} << "3" << ""
                                << QStringList{two, "a", "SetMTMode(3) # change MT mode"};
    QTest::newRow("a mode line ending the script is replaced")
        << false << QStringList{"SetMTMode(5,4)", "a", two} << "3" << ""
        << QStringList{"SetMTMode(5,4)", "a", "SetMTMode(3) # change MT mode"};
    // The ending line for mode 3 affects nothing after it and is dropped first. The mode line then
    // in force is the one at index 0, which is already 2, so the script shrinks from three lines
    // to two and gets no new one.
    QTest::newRow("replacing it can reveal the same mode")
        << false << QStringList{two, "a", "SetMTMode(3) # change MT mode"} << "2" << ""
        << QStringList{two, "a"};
    QTest::newRow("extra argument") << false << QStringList{"x"} << "2" << "4" << QStringList{"x", "SetMTMode(2,4) # change MT mode"};
}

// The slot has the same name as the free function and hides it inside the class, so the call needs
// the leading "::". Without it the compiler would look only at the slot, which takes no arguments.
void TestPluginHandler::addSetMTMode()
{
    QFETCH(bool, disabled);
    QFETCH(QStringList, script);
    QFETCH(QString, mode);
    QFETCH(QString, extra);
    QFETCH(QStringList, expected);
    ::addSetMTMode(disabled, script, mode, extra);
    QCOMPARE(script, expected);
}

void TestPluginHandler::addComment_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("appended") << QStringList{"x"} << "dehaloing" << QStringList{"x", "# dehaloing"};
    // A section comment at the end of the script has no lines below it, so the next section
    // replaces it and no empty heading stays behind.
    QTest::newRow("an ending comment gives way") << QStringList{"x", "# filtering"} << "dehaloing"
                                                 << QStringList{"x", "# dehaloing"};
    // The search covers the whole script, not just its end, so a section that was opened earlier
    // is not opened again.
    QTest::newRow("never twice") << QStringList{"# dehaloing", "x"} << "dehaloing"
                                 << QStringList{"# dehaloing", "x"};
    // An empty name must leave the script alone, including an ending comment that a real name
    // would have replaced.
    QTest::newRow("empty name") << QStringList{"# filtering"} << "" << QStringList{"# filtering"};
}

void TestPluginHandler::addComment()
{
    QFETCH(QStringList, script);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    ::addComment(name, script);
    QCOMPARE(script, expected);
}

void TestPluginHandler::currentMTMode_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("current");
    QTest::newRow("no MT line") << QStringList{"x"} << "2" << false;
    QTest::newRow("with threads") << QStringList{"SetMTMode(2,8) # change MT mode", "x"} << "2" << true;
    QTest::newRow("the last line counts") << QStringList{"SetMTMode(2,8)", "SetMTMode(5) # change MT mode"} << "2"
                                          << false;
    // Mode 2 must not match SetMTMode(25). The comparison has to reach the end of the number,
    // whether a comma or a closing bracket follows it.
    QTest::newRow("no prefix match") << QStringList{"SetMTMode(25)"} << "2" << false;
}

void TestPluginHandler::currentMTMode()
{
    QFETCH(QStringList, script);
    QFETCH(QString, mode);
    QFETCH(bool, current);
    QCOMPARE(currentMTModeIs(script, mode), current);
}

void TestPluginHandler::virtualDubPluginAndImportLine()
{
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    QStringList script{"SetMTMode(3,0) # change MT mode", "x"};
    // The function name in the script is the given name with "VD_" in front, so CCD becomes
    // VD_CCD, and the final number is written without quotes. The second call is the same and must
    // not add a line.
    handler.loadVirtualDubPlugin(script, QString(), QStringLiteral("native.dll"), QStringLiteral("CCD"), 1);
    handler.loadVirtualDubPlugin(script, QString(), QStringLiteral("native.dll"), QStringLiteral("CCD"), 1);
    QCOMPARE(script, inFolder({"SetMTMode(3,0) # change MT mode",
                               "LoadVirtualDubPlugin(\"@/native.dll\",\"VD_CCD\",1)", "x"}));

    // Unlike import, importLine takes a full path and returns the line without touching a script.
    // A clip name puts an assignment in front, and an empty one leaves the bare call.
    QCOMPARE(handler.importLine(m_folder.filePath(QStringLiteral("y.avs")), QStringLiteral("Source")),
             inFolder({"Source = Import(\"@/y.avs\")"}).first());
    QCOMPARE(handler.importLine(m_folder.filePath(QStringLiteral("y.avs")), QString()),
             inFolder({"Import(\"@/y.avs\")"}).first());
    MessageRecorder messages;
    // The failure shows as an empty string plus an error message, so a caller has to check the
    // result before adding it to a script. QString compares null and empty as equal, so either
    // passes here.
    QCOMPARE(handler.importLine(m_folder.filePath(QStringLiteral("missing.avs")), QString()), QString());
    QVERIFY(messages.contains(ERROR, QStringLiteral("Import-Error: ")));
}

// The names ConvertToRGB and ConvertToRGB32 begin alike, but the first must not count as the
// second. The existing line therefore does not stop the RGB32 line from being added.
void TestPluginHandler::rgb32StandsApartFromRgb()
{
    AvisynthPluginHandler handler(m_folder.path(), nullptr);
    QStringList script{"ConvertToRGB(interlaced=false)", "y"};
    QString scanOrder;
    QString interlaced;
    bool unchanged = false;
    handler.callConvertToRGB32(script, QString(), scanOrder, interlaced, true, unchanged);
    QCOMPARE(script, QStringList({"ConvertToRGB(interlaced=false)", "y", "ConvertToRGB32(interlaced=false)"}));
    // With this line added, the conversion no longer ends the script and the next call has to find
    // it further up. The size stays at 4: three lines after the first call plus this one.
    script << "z";
    handler.callConvertToRGB32(script, QString(), scanOrder, interlaced, true, unchanged);
    QCOMPARE(script.size(), 4);
}

void TestPluginHandler::lineParts()
{
    QCOMPARE(clipCallPrefix(QString()), QString());
    QCOMPARE(clipAssignment(QStringLiteral("Source")), QStringLiteral("Source = "));
    QCOMPARE(clipAssignment(QString()), QString());
    // The prefix calls a function on the clip and stores the result under the same name, so a
    // filter name and its arguments can follow directly.
    QCOMPARE(clipCallPrefix(QStringLiteral("SourceFiltered")),
             QStringLiteral("SourceFiltered = SourceFiltered."));
    // The flag starts true and is cleared by the first argument, which is how later ones know to
    // put a comma in front. The line grows from "F(" to "F(1", "F(1,a=2" and "F(1,a=2,b=". An
    // empty value still writes its name, and the closing bracket is left to the caller.
    QString line = QStringLiteral("F(");
    bool first = true;
    addArgument(line, first, QStringLiteral("1"));
    addNamedArgument(line, first, QStringLiteral("a"), QStringLiteral("2"));
    addNamedArgument(line, first, QStringLiteral("b"), QString());
    QCOMPARE(line, QStringLiteral("F(1,a=2,b="));
    QVERIFY(!first);
    // The path gets quotes around it and is otherwise unchanged. The doubled backslash is C++
    // notation for a single one, which AviSynth strings take literally.
    QCOMPARE(AvisynthPluginHandler::scriptString(QStringLiteral("/a b/c\\d.dll")),
             QStringLiteral("\"/a b/c\\d.dll\""));
    QVERIFY(AvisynthPluginHandler::scriptString(QStringLiteral("a\"b")).isNull());
    // U+2028 is the Unicode line separator, refused like the plain line breaks. The result is null
    // and not merely empty, which lets a caller tell a refusal from a quoted string.
    QVERIFY(AvisynthPluginHandler::scriptString(QString::fromUtf8("a\u2028b")).isNull());
}

// The result is the text "true" or "false" because it goes into the script as the value of the
// interlaced argument. It turns "false" for a progressive clip, for explicit deinterlacing, and
// for automatic deinterlacing with one of the AviSynth deinterlacers.
void TestPluginHandler::handledByAutoThroughAvisynth_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("deinterlace");
    QTest::addColumn<bool>("autoDeinterlace");
    QTest::addColumn<QString>("deinterlacer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("progressive") << true << false << false << "none" << "false";
    QTest::newRow("interlaced, kept") << false << false << false << "none" << "true";
    QTest::newRow("deinterlaced") << false << true << false << "none" << "false";
    QTest::newRow("auto with an AviSynth deinterlacer") << false << false << true << "QTGMC (Avisynth)" << "false";
    QTest::newRow("auto with the last AviSynth deinterlacer") << false << false << true << "TDeint (Avisynth)"
                                                              << "false";
    QTest::newRow("auto with a player deinterlacer") << false << false << true << "Yadif - fast" << "true";
    QTest::newRow("auto with none") << false << false << true << "none" << "true";
}

void TestPluginHandler::handledByAutoThroughAvisynth()
{
    QFETCH(bool, progressive);
    QFETCH(bool, deinterlace);
    QFETCH(bool, autoDeinterlace);
    QFETCH(QString, deinterlacer);
    QFETCH(QString, expected);
    // The handler gets a pointer to this model, so the model is declared first and destroyed last.
    FilteringModel model(nullptr, true);
    model.setValue(QStringLiteral("deinterlace"), deinterlace);
    model.setValue(QStringLiteral("autoDeinterlace"), autoDeinterlace);
    model.setValue(QStringLiteral("deinterlacer"), deinterlacer);
    // Makes sure the model took the name. The rows for a player deinterlacer and for none both
    // expect "true", so a name the model had turned down could otherwise pass unnoticed.
    QCOMPARE(model.getString(QStringLiteral("deinterlacer")), deinterlacer);
    AvisynthPluginHandler handler(m_folder.path(), &model);
    QCOMPARE(handler.getsHandledByAutoThroughAvisynth(progressive), expected);
}

// The unchanged flag goes in and comes out. While it is true, the sampling text of the input still
// describes the clip; once it is false, only the conversions in the script count.
void TestPluginHandler::convertToYv12_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("sampling");
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("unchangedAfter");
    const QString yv12 = QStringLiteral("C = C.ConvertToYv12(interlaced=false)");
    QTest::newRow("4:2:0 input, unchanged") << QStringList{"x"} << "4:2:0" << true << QStringList{"x"} << true;
    QTest::newRow("YV12 input in any case") << QStringList{"x"} << "planar YV12" << true << QStringList{"x"} << true;
    QTest::newRow("4:2:2 input") << QStringList{"x"} << "4:2:2" << true << QStringList{"x", yv12} << false;
    // The input was 4:2:0, but the flag says the clip has changed since, so the sampling text no
    // longer spares the conversion.
    QTest::newRow("4:2:0 input, changed since") << QStringList{"x"} << "420" << false << QStringList{"x", yv12}
                                                << false;
    // The last conversion decides. The RGB line is followed by one back to 4:2:0, so nothing is
    // added, although neither the input sampling nor the flag would allow skipping it.
    QTest::newRow("after a conversion back to 4:2:0")
        << QStringList{"C = C.ConvertToRGB(interlaced=false)", "RGBAdjust()", yv12, "y"} << "4:2:2" << false
        << QStringList{"C = C.ConvertToRGB(interlaced=false)", "RGBAdjust()", yv12, "y"} << false;
    QTest::newRow("after an RGB conversion") << QStringList{"C = C.ConvertToRGB(interlaced=false)", "y"} << "4:2:0"
                                             << false
                                             << QStringList{"C = C.ConvertToRGB(interlaced=false)", "y", yv12}
                                             << false;
    // Nothing uses the RGB result yet, so that line is removed instead of being followed by a
    // second conversion. What remains is the unchanged 4:2:0 input, and the flag stays true.
    QTest::newRow("an RGB conversion ending the script is undone")
        << QStringList{"x", "C = C.ConvertToRGB(interlaced=false)"} << "4:2:0" << true << QStringList{"x"} << true;
    // This line also ends the script with an RGB conversion, but it opens the source as well.
    // Removing it would lose the clip, so the conversion goes on a new line.
    QTest::newRow("a source line ending in a conversion stays")
        << QStringList{"AviSource(\"a.avi\").ConvertToRGB32()"} << "4:2:0" << false
        << QStringList{"AviSource(\"a.avi\").ConvertToRGB32()", yv12} << false;
}

void TestPluginHandler::convertToYv12()
{
    QFETCH(QStringList, script);
    QFETCH(QString, sampling);
    QFETCH(bool, unchanged);
    QFETCH(QStringList, expected);
    QFETCH(bool, unchangedAfter);
    FilteringModel model(nullptr, true);
    AvisynthPluginHandler handler(m_folder.path(), &model);
    QString scanOrder;
    QString interlaced;
    handler.callConvertToYv12(script, QStringLiteral("C"), scanOrder, interlaced, true, sampling, unchanged);
    QCOMPARE(script, expected);
    QCOMPARE(unchanged, unchangedAfter);
    // The two strings go in empty and are filled by the call. Rows that add no line check them as
    // well, so a caller can rely on them in either case.
    QCOMPARE(interlaced, QStringLiteral("false"));
    QCOMPARE(scanOrder, model.getString(QStringLiteral("scanorder")));
}

void TestPluginHandler::convertToRgb_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("unchangedAfter");
    QTest::newRow("progressive") << QStringList{"x"} << true
                                 << QStringList{"x", "ConvertToRGB(interlaced=false)"} << false;
    QTest::newRow("interlaced, kept") << QStringList{"x"} << false
                                      << QStringList{"x", "ConvertToRGB(interlaced=true)"} << false;
    QTest::newRow("already RGB") << QStringList{"ConvertToRGB(interlaced=false)", "y"} << true
                                 << QStringList{"ConvertToRGB(interlaced=false)", "y"} << true;
    // An earlier RGB line went back to 4:2:0 since: the clip needs RGB again.
    QTest::newRow("RGB again after a conversion back")
        << QStringList{"ConvertToRGB(interlaced=false)", "y", "ConvertToYv12(interlaced=false)", "z"} << true
        << QStringList{"ConvertToRGB(interlaced=false)", "y", "ConvertToYv12(interlaced=false)", "z",
                       "ConvertToRGB(interlaced=false)"}
        << false;
    // Taking off the ending 4:2:0 line leaves the earlier RGB conversion as the last one. The clip
    // is then RGB already, so no line is added and the flag is not cleared.
    QTest::newRow("a 4:2:0 conversion ending the script is undone")
        << QStringList{"ConvertToRGB(interlaced=false)", "y", "ConvertToYv12(interlaced=false)"} << true
        << QStringList{"ConvertToRGB(interlaced=false)", "y"} << true;
}

void TestPluginHandler::convertToRgb()
{
    QFETCH(QStringList, script);
    QFETCH(bool, progressive);
    QFETCH(QStringList, expected);
    QFETCH(bool, unchangedAfter);
    FilteringModel model(nullptr, true);
    // Automatic deinterlacing with an AviSynth deinterlacer would turn the interlaced argument to
    // false. Switching it off keeps the row for a kept interlaced clip independent of the model's
    // default.
    model.setValue(QStringLiteral("autoDeinterlace"), false);
    AvisynthPluginHandler handler(m_folder.path(), &model);
    QString scanOrder;
    QString interlaced;
    bool unchanged = true;
    handler.callConvertToRGB(script, QString(), scanOrder, interlaced, progressive, unchanged);
    QCOMPARE(script, expected);
    QCOMPARE(unchanged, unchangedAfter);
}

// Supplies a main function with a QCoreApplication, so the tests run without a display. The moc
// include has to follow because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPluginHandler)
#include "tst_pluginhandler.moc"
