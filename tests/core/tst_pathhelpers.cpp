/*
 * Checks the free functions that work on file paths: quoting for a command line, taking names and
 * folders apart, asking for existence and size, building output names, deleting a folder tree and
 * collecting files. initTestCase() lays out a small tree in a temporary folder and makes its
 * "program" part the program folder, so paths starting with "./" resolve inside the tree; later
 * tests rely on these files and their sizes. Many slots bear the name of the function they test,
 * so calls to the functions are written with a leading :: to reach the global ones. Quoted text is
 * also cut apart again with CommandText, which ties the quoting to the way commands are split.
 */
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Folder listings have no dependable order, so results are sorted before a comparison. The list is
// taken by value, which leaves the caller's own untouched.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestPathHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void quotePath_data();
    void quotePath();
    void quotedNamesStayOneArgument_data();
    void quotedNamesStayOneArgument();
    void quotePathRefusesLineBreaks();
    void unquotePath_data();
    void unquotePath();
    void fileNames_data();
    void fileNames();
    void getFileSuffix_data();
    void getFileSuffix();
    void folders_data();
    void folders();
    void withoutTrailingSeparator_data();
    void withoutTrailingSeparator();
    void existenceAndSize();
    void shortFileNameIsThePath();
    void generateOutputFileName_data();
    void generateOutputFileName();
    void missingFolderNeedsShortening();
    void buildIntermediateFileName();
    void removeDirectoryRecursively();
    void removeDirectoryRefusesWideTargets();
    void collectFilesBySuffix_data();
    void collectFilesBySuffix();
    void nativeSeparatorInputs();
    void concatenationInputs();

private:
    // Only builds the path inside the temporary folder; nothing is created or checked.
    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QTemporaryDir m_root;
};

void TestPathHelpers::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("program/tools"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("media/sub"))));
    // The contents matter by length: existenceAndSize() expects 5 bytes here and 3 in the x264
    // file below.
    QVERIFY(writeFile(path(QStringLiteral("media/archive.tar.gz")), "12345"));
    QVERIFY(writeFile(path(QStringLiteral("program/tools/x264")), "abc"));
    Platform::setProgramFolder(path(QStringLiteral("program")));
}

void TestPathHelpers::cleanupTestCase()
{
    // The program folder is process-wide and must not go on naming the temporary tree, which is
    // deleted after the last test.
    Platform::setProgramFolder(QString());
}

void TestPathHelpers::quotePath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks around") << "  /a b/c.mkv  " << "\"/a b/c.mkv\"";
    QTest::newRow("plain") << "/a/c.mkv" << "\"/a/c.mkv\"";
    // Empty and blank text stay empty instead of becoming a pair of quotes, which a tool would
    // receive as an empty argument.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("all blank") << "   " << "";
    QTest::newRow("already quoted") << "\"/a b/c.mkv\"" << "\"/a b/c.mkv\"";
    QTest::newRow("blanks inside quotes stay") << "\" a \"" << "\" a \"";
    // A path is never left half-quoted.
    QTest::newRow("quote at start only") << "\"/a/c.mkv" << "\"/a/c.mkv\"";
    // Without an opening quote, a closing one is part of the name.
    QTest::newRow("quote at end only") << "/a/c.mkv\"" << "\"/a/c.mkv\\\"\"";
    // A lone quote character counts as an opening quote with nothing behind it, so the result is
    // an empty quoted text.
    QTest::newRow("single quote character") << "\"" << "\"\"";
    QTest::newRow("quote inside") << "/a/say \"hi\".mkv" << "\"/a/say \\\"hi\\\".mkv\"";
    // The backslash is the escape character inside quotes and so has to be doubled to stand for
    // itself.
    QTest::newRow("backslash") << "/a/b\\c" << "\"/a/b\\\\c\"";
}

void TestPathHelpers::quotePath()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::quotePath(text), expected);
    // Quoting a quoted path must change nothing, so callers need not track whether it was done
    // already. This needs existing escapes to be recognised: the doubled backslash from the row
    // above must not be doubled again.
    QCOMPARE(::quotePath(::quotePath(text)), expected);
}

void TestPathHelpers::quotedNamesStayOneArgument_data()
{
    QTest::addColumn<QString>("name");
    // The quotes sit where simply wrapping the name in quotes would end the argument early and let
    // -y and a second path through as arguments of their own.
    QTest::newRow("closing quote and option") << "/m/a\" -y \"/etc/x.mkv";
    QTest::newRow("extra output") << "/m/x\" out.mp4 \"y";
    QTest::newRow("command substitution") << "/m/$(rm -rf ~).mkv";
    // The name contains a pipe sign and the marks " ### " and " :*: ", which the program uses to
    // join list elements and inputs.
    QTest::newRow("separators") << "/m/a | b ### c :*: d.mkv";
    QTest::newRow("escaped-looking") << "/m/a\\\" b";
    QTest::newRow("unicode") << "/m/Übergrößen 映画.mkv";
    QTest::newRow("leading dash") << "-i evil.mkv";
}

// Whatever a file name holds, it reaches the tool as exactly one argument.
void TestPathHelpers::quotedNamesStayOneArgument()
{
    QFETCH(QString, name);
    // The name stands between ordinary arguments, so text that spills out of it or swallows a
    // neighbour changes the four expected parts.
    const QString command = QStringLiteral("ffmpeg -i ") + ::quotePath(name) + QStringLiteral(" out.mkv");
    QString error;
    QCOMPARE(CommandText::splitArguments(command, &error),
             (QStringList{"ffmpeg", "-i", name, "out.mkv"}));
    QVERIFY(error.isEmpty());
    // unquotePath() must undo quotePath() exactly, escapes included.
    QCOMPARE(::unquotePath(::quotePath(name)), name);
}

void TestPathHelpers::quotePathRefusesLineBreaks()
{
    MessageRecorder spy;
    // A line break cannot be quoted. The answer is empty text and one error message, so a caller
    // can get an empty result for a name that was not empty.
    QCOMPARE(::quotePath(QStringLiteral("/m/a\nb.mkv")), QString());
    QCOMPARE(spy.texts(ERROR).size(), 1);
}

void TestPathHelpers::unquotePath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // An opening quote alone is enough to be removed. A closing quote without an opening one
    // belongs to the name, as the next row shows, which is the rule quotePath() follows too.
    QTest::newRow("quote at start only") << "\"/a/b" << "/a/b";
    QTest::newRow("name ending in a quote") << "/x/MY \"MOVIE\"" << "/x/MY \"MOVIE\"";
    QTest::newRow("quoted with blanks around") << "  \"/a b\"  " << "/a b";
    QTest::newRow("blanks inside stay") << "\" a \"" << " a ";
    QTest::newRow("escaped quote inside") << "\"/a/say \\\"hi\\\".mkv\"" << "/a/say \"hi\".mkv";
    QTest::newRow("unquoted") << " /a/b " << "/a/b";
    // A backslash is taken as an escape before a quote, but before an ordinary letter it stays, so
    // a path typed by hand with quotes around it keeps its backslash.
    QTest::newRow("typed quotes around a backslash") << "\"/a/b\\c\"" << "/a/b\\c";
    QTest::newRow("empty") << "" << "";
}

void TestPathHelpers::unquotePath()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::unquotePath(text), expected);
}

void TestPathHelpers::fileNames_data()
{
    QTest::addColumn<QString>("input"); // "@" stands for the test folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("wholeName");
    // Only the last dot starts the extension, so "archive.tar.gz" gives "archive.tar".
    QTest::newRow("two dots") << "@/media/archive.tar.gz" << "archive.tar" << "archive.tar.gz";
    QTest::newRow("quoted") << "\"@/media/archive.tar.gz\"" << "archive.tar" << "archive.tar.gz";
    QTest::newRow("no extension") << "/x/README" << "README" << "README";
    QTest::newRow("no folder") << "clip.mkv" << "clip" << "clip.mkv";
    // The disk decides here: initTestCase() created this folder, so there is no file name to
    // return. A path that is not an existing folder, such as /x/README, is read as a file.
    QTest::newRow("existing folder") << "@/media/sub" << "" << "";
    // A separator at the end marks a folder even where nothing of that name exists.
    QTest::newRow("trailing separator") << "/x/y/" << "" << "";
    QTest::newRow("program relative") << "./tools/x264" << "x264" << "x264";
    // "./" is resolved against the program folder first; "tools" is then found to be a folder and
    // gives no name.
    QTest::newRow("program relative folder") << "./tools" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestPathHelpers::fileNames()
{
    QFETCH(QString, input);
    QFETCH(QString, name);
    QFETCH(QString, wholeName);
    input.replace(QLatin1Char('@'), m_root.path());
    QCOMPARE(::getFileName(input), name);
    QCOMPARE(::getWholeFileName(input), wholeName);
}

void TestPathHelpers::getFileSuffix_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The suffix comes back in lower case, so callers can compare it directly.
    QTest::newRow("upper case") << "/a/CLIP.MKV" << "mkv";
    QTest::newRow("quoted") << "\"/a/clip.m2ts\"" << "m2ts";
    // Six characters are the longest suffix accepted: "matros" passes, and "matrosk" with seven
    // counts as having none.
    QTest::newRow("six characters") << "/a/x.matros" << "matros";
    QTest::newRow("seven characters") << "/a/x.matrosk" << "";
    QTest::newRow("no dot") << "/a/clip" << "";
    // The text behind the last dot is "b/clipfile", which reaches across a separator and is no
    // suffix.
    QTest::newRow("dot in a folder further left") << "/a.b/clipfile" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPathHelpers::getFileSuffix()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::getFileSuffix(input), expected);
}

void TestPathHelpers::folders_data()
{
    QTest::addColumn<QString>("input"); // "@" stands for the test folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("directory");
    // The two functions differ in method: getFolder() looks at the disk and the program folder,
    // while directoryOfPath() only cuts the text at its last separator.
    QTest::newRow("file") << "@/media/archive.tar.gz" << "@/media" << "@/media";
    QTest::newRow("existing folder with separator") << "@/media/sub/" << "@/media/sub" << "@/media/sub";
    // The existing folder is its own folder for getFolder(), but plain cutting yields its parent.
    QTest::newRow("existing folder") << "@/media/sub" << "@/media/sub" << "@/media";
    // Of several inputs joined by " :*: ", getFolder() uses the first. directoryOfPath() does not
    // know the mark and cuts inside the last input.
    QTest::newRow("multi-input") << "@/media/a.mkv :*: /other/b.mkv" << "@/media" << "@/media/a.mkv :*: /other";
    QTest::newRow("quoted multi-input") << "\"@/media/a b.mkv\" :*: \"/o/b.mkv\"" << "@/media" << "\"@/media/a b.mkv\" :*: \"/o";
    QTest::newRow("program relative") << "./tools/x264" << "@/program/tools" << "./tools";
    // A file directly under the root gives empty text and not "/", so the result looks the same as
    // for a bare name.
    QTest::newRow("root") << "/clip.mkv" << "" << "";
    QTest::newRow("bare name") << "clip.mkv" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestPathHelpers::folders()
{
    QFETCH(QString, input);
    QFETCH(QString, folder);
    QFETCH(QString, directory);
    input.replace(QLatin1Char('@'), m_root.path());
    folder.replace(QLatin1Char('@'), m_root.path());
    directory.replace(QLatin1Char('@'), m_root.path());
    QCOMPARE(::getFolder(input), folder);
    QCOMPARE(::directoryOfPath(input), directory);
}

void TestPathHelpers::withoutTrailingSeparator_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quoted with separator") << "\"/a/b/\"" << "/a/b";
    // With no separator to remove, the text comes back as passed, quotes and outer blanks
    // included, so the result is not always unquoted. Blank text, in contrast, is reduced to
    // nothing.
    QTest::newRow("without separator, as passed") << " \"/a/b\" " << " \"/a/b\" ";
    // The root becomes empty text, and appending a separator makes it "/" again.
    QTest::newRow("root") << "/" << "";
    QTest::newRow("blanks") << "   " << "";
    QTest::newRow("empty") << "" << "";
}

void TestPathHelpers::withoutTrailingSeparator()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(::withoutTrailingSeparator(input), expected);
}

void TestPathHelpers::existenceAndSize()
{
    const QString file = path(QStringLiteral("media/archive.tar.gz"));
    const QString folder = path(QStringLiteral("media/sub"));
    const QString missing = path(QStringLiteral("media/missing.mkv"));

    QCOMPARE(::fileSize(file), qint64(5));
    QCOMPARE(::fileSize(QLatin1Char('"') + file + QLatin1Char('"')), qint64(5));
    QCOMPARE(::fileSize(QStringLiteral("./tools/x264")), qint64(3));
    // The size 0 is the answer for a missing file, a folder and an empty path alike, so it does
    // not say which of them was met.
    QCOMPARE(::fileSize(missing), qint64(0));
    QCOMPARE(::fileSize(folder), qint64(0));
    QCOMPARE(::fileSize(QString()), qint64(0));

    QVERIFY(::folderExists(folder));
    // An empty path counts as existing, here and in pathExists() below. A caller that needs a real
    // folder has to rule out empty text itself.
    QVERIFY(::folderExists(QString()));
    QVERIFY(::folderExists(QStringLiteral("./tools")));
    QVERIFY(!::folderExists(file));
    QVERIFY(!::folderExists(missing));
    // fileSize() accepts a quoted path but folderExists() does not, so a path has to be unquoted
    // before this question.
    QVERIFY(!::folderExists(QLatin1Char('"') + folder + QLatin1Char('"')));

    QVERIFY(::pathExists(file));
    QVERIFY(::pathExists(folder));
    QVERIFY(::pathExists(QString()));
    QVERIFY(::pathExists(QStringLiteral("./tools/x264")));
    QVERIFY(!::pathExists(missing));
}

void TestPathHelpers::shortFileNameIsThePath()
{
    const QString file = path(QStringLiteral("media/archive.tar.gz"));
    QCOMPARE(::shortFileName(file), file);
    // Quotes are removed, but the name is never shortened.
    QCOMPARE(::shortFileName(QLatin1Char('"') + file + QLatin1Char('"')), file);
    QCOMPARE(::shortFileName(QString()), QString());
    // Not there yet: the name stands as it is, never a substitute.
    QCOMPARE(::shortFileName(path(QStringLiteral("media/new.mkv"))), path(QStringLiteral("media/new.mkv")));
}

void TestPathHelpers::generateOutputFileName_data()
{
    QTest::addColumn<QString>("input"); // in the media folder
    QTest::addColumn<QString>("expected"); // "=" for the input itself
    QTest::newRow("number tail keeps tags")
        << "movie_aid_2_lang_eng_DELAY_-40ms_1_2_3_4_5.ac3" << "movie_aid_2_lang_eng_DELAY_-40ms_1_2_3_4_5.ac3";
    // The input has the tags in the order DELAY, lang, aid and they come out as aid, lang, DELAY.
    // The tail is kept literally: split at the underscores, "12_3__4_5" has five parts, 12, 3, an
    // empty one, 4 and 5.
    QTest::newRow("number tail orders tags")
        << "movie_DELAY_-40ms_lang_eng_aid_2_12_3__4_5.ac3" << "movie_aid_2_lang_eng_DELAY_-40ms_12_3__4_5.ac3";
    QTest::newRow("number tail with stretch")
        << "m__VdxMkvStretch_25-24V_1_2_3_4_5.ac3" << "m___VdxMkvStretch_25-24V_1_2_3_4_5.ac3";
    // Everything in front of the marker is dropped, which leaves a short name made of marker and
    // extension.
    QTest::newRow("job marker") << "a very long movie name_JOBID.mkv" << "_JOBID.mkv";
    QTest::newRow("sub-job marker") << "a very long movie name_SUBJOBID.mkv" << "_SUBJOBID.mkv";
    // The tags ride along in front of the marker.
    QTest::newRow("job marker with tags")
        << "long name_aid_3_lang_de_DELAY_120ms_JOBID.ac3" << "_aid_3_lang_de_DELAY_120ms_JOBID.ac3";
    // Four numbers are one short of the tail, so nothing is rebuilt and the name comes back
    // although no such file exists. A missing file without any numbers gets the shortening marker
    // instead, as the last row shows.
    QTest::newRow("four numbers") << "x_1_2_3_4.mkv" << "=";
    // initTestCase() created this file, and an existing file keeps its name.
    QTest::newRow("existing file without numbers") << "archive.tar.gz" << "=";
    QTest::newRow("missing file without numbers") << "new.mkv" << "AUTOSHORTEN-NEEDED";
}

void TestPathHelpers::generateOutputFileName()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString folder = path(QStringLiteral("media"));
    input = folder + QLatin1Char('/') + input;
    // The shortening marker is a bare word and not a path, so it must not get the folder put in
    // front; "=" stands for the full input path.
    if (expected == QLatin1String("="))
        expected = input;
    else if (expected != autoShortenNeeded())
        expected = folder + QLatin1Char('/') + expected;
    QCOMPARE(::generateOutputFileName(input), expected);
}

void TestPathHelpers::missingFolderNeedsShortening()
{
    const QString target = path(QStringLiteral("nowhere/x_1_2_3_4_5.mkv"));
    MessageRecorder spy;
    // The name has the five-number tail and could be rebuilt, but its folder does not exist. The
    // caller then gets the marker text in place of a path and must test for it before using the
    // result.
    QCOMPARE(::generateOutputFileName(target), autoShortenNeeded());
    QCOMPARE(spy.texts(ERROR),
             QStringList{QStringLiteral("Generated path %1 for %2 does not exist!")
                             .arg(path(QStringLiteral("nowhere")), target)});
}

void TestPathHelpers::buildIntermediateFileName()
{
    // The tags are put between the name and its number tail. The old "_lang_de" gives way to
    // "_lang_en", the delay -5 becomes "_DELAY_-5ms", and 25/24 is written 25-24 because a slash
    // would start a new folder. With the last argument empty, no folder is put in front.
    QCOMPARE(::buildIntermediateFileName(QStringLiteral("name_lang_de_1_2_3_4_5"), 12, -5,
                                         QStringLiteral("en"), QStringLiteral("1"),
                                         QStringLiteral("25/24"), QStringLiteral("7"),
                                         QStringLiteral("ac3"), QString()),
             QStringLiteral("name_iId_7_aid_1_lang_en_DELAY_-5ms__VdxMkvStretch_25-24V_1_2_3_4_5.ac3"));
    // A delay of 0 and empty texts add no tag, so just the folder and the extension are joined to
    // the name.
    QCOMPARE(::buildIntermediateFileName(QStringLiteral("n_1_2_3_4_5"), 1, 0, QString(), QString(),
                                         QString(), QString(), QStringLiteral("mkv"), QStringLiteral("/t")),
             QStringLiteral("/t/n_1_2_3_4_5.mkv"));
}

void TestPathHelpers::removeDirectoryRecursively()
{
    // This folder lies outside the tree to be deleted and is the target of the links below. Its
    // file shows whether the removal followed one of them.
    const QString outside = path(QStringLiteral("keep"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + QStringLiteral("/precious.txt"), "x"));

    const QString work = path(QStringLiteral("work"));
    // A folder can be removed only when it is empty, and Qt lists hidden entries only on request.
    // Hidden files and folders at two depths therefore have to be found for the removal to
    // succeed.
    QVERIFY(QDir().mkpath(work + QStringLiteral("/deeper/.hidden")));
    QVERIFY(writeFile(work + QStringLiteral("/a.txt")));
    QVERIFY(writeFile(work + QStringLiteral("/.dotfile")));
    QVERIFY(writeFile(work + QStringLiteral("/deeper/.hidden/b")));
    // Links must be deleted as links. Entering this one would empty the folder outside.
    QVERIFY(QFile::link(outside, work + QStringLiteral("/link-to-folder")));
    QVERIFY(QFile::link(outside + QStringLiteral("/precious.txt"), work + QStringLiteral("/link-to-file")));

    QVERIFY(::removeDirectoryRecursively(QLatin1Char('"') + work + QLatin1Char('"')));
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));

    // A link in place of the folder goes; what it points to stays.
    const QString linkedWork = path(QStringLiteral("linked-work"));
    QVERIFY(QFile::link(outside, linkedWork));
    QVERIFY(::removeDirectoryRecursively(linkedWork));
    // QFileInfo::exists() follows a link to its target, while isSymLink() asks about the link
    // itself, which is what has to be gone.
    QVERIFY(!QFileInfo(linkedWork).isSymLink());
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));

    // An empty path counts as nothing to do and succeeds, whereas a named folder that does not
    // exist gives false.
    QVERIFY(::removeDirectoryRecursively(QString()));
    QVERIFY(!::removeDirectoryRecursively(path(QStringLiteral("never-there"))));
}

void TestPathHelpers::removeDirectoryRefusesWideTargets()
{
    MessageRecorder spy;
    // These calls name the real root and home folder of whoever runs the test, so the refusal must
    // come before the first deletion. Keep that order in mind when changing the check.
    QVERIFY(!::removeDirectoryRecursively(QStringLiteral("/")));
    // The trailing separator shows that the home folder is recognised in a different spelling too.
    QVERIFY(!::removeDirectoryRecursively(QDir::homePath() + QLatin1Char('/')));
    QCOMPARE(spy.texts(ERROR).size(), 2);
    QVERIFY(QFileInfo::exists(QDir::homePath()));
}

void TestPathHelpers::collectFilesBySuffix_data()
{
    QTest::addColumn<QString>("extension");
    // Mode 0 gives names without extension, 1 whole names and 2 full paths.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected"); // "@" stands for the folder
    QTest::newRow("names without extension") << "mkv" << 0 << QStringList{"a", "b"};
    // Case is ignored on both sides: "MKV" finds b.mkv here, and "mkv" finds a.MKV in the rows
    // around it.
    QTest::newRow("names") << "MKV" << 1 << QStringList{"a.MKV", "b.mkv"};
    QTest::newRow("paths") << "mkv" << 2 << QStringList{"@/a.MKV", "@/b.mkv"};
    // An empty extension stands for every file. The hidden names are listed here too, but the test
    // takes them out before comparing.
    QTest::newRow("every file") << "" << 1 << QStringList{".hidden.mkv", "a.MKV", "b.mkv", "c.txt", "noext"};
    QTest::newRow("every file without extension")
        << "" << 0 << QStringList{".hidden", "a", "b", "c", "noext"};
    // Full paths are given only for a named extension; without one, mode 2 yields an empty list.
    QTest::newRow("no paths without extension") << "" << 2 << QStringList{};
}

void TestPathHelpers::collectFilesBySuffix()
{
    QFETCH(QString, extension);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    const QString folder = path(QStringLiteral("collect"));
    // The body runs once per row in the same temporary folder, so the files are made on the first
    // run only. Creating the link a second time would fail.
    if (!QFileInfo::exists(folder)) {
        // A folder called d.mkv and the link e.mkv below match the suffix but are not ordinary
        // files, and no row expects them.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/d.mkv")));
        for (const char *name : {"a.MKV", "b.mkv", "c.txt", "noext", ".hidden.mkv"})
            QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name)));
        QVERIFY(QFile::link(folder + QStringLiteral("/b.mkv"), folder + QStringLiteral("/e.mkv")));
    }
    expected.replaceInStrings(QStringLiteral("@"), folder);
    // Hidden files are not collected.
    expected.removeAll(QStringLiteral(".hidden.mkv"));
    expected.removeAll(QStringLiteral(".hidden"));
    // The rows are written in sorted order, since only the result is sorted here.
    QCOMPARE(sorted(::collectFilesBySuffix(folder, extension, mode)), expected);
}

void TestPathHelpers::nativeSeparatorInputs()
{
    // With "/" as the native separator the text comes back unchanged, and the empty input between
    // the two marks keeps its place.
    QCOMPARE(::nativeSeparatorInputs(QStringLiteral("/a/b.mkv :*:  :*: /c/d.mkv")),
             QStringLiteral("/a/b.mkv :*:  :*: /c/d.mkv"));
    QCOMPARE(::splitInputs(QStringLiteral("/a")), QStringLiteral("/a"));
}

void TestPathHelpers::concatenationInputs()
{
    // The middle name contains quotes, so the inputs can be joined and split again only if each of
    // them is quoted properly.
    const QStringList inputs{"/bd/STREAM/00001.m2ts", "/bd/STREAM/say \"hi\".m2ts", "/bd/STREAM/00003.m2ts"};
    // Both texts start out filled, so a call that appended to them instead of replacing them would
    // be noticed.
    QString inputsText = QStringLiteral("old");
    QString namesText = QStringLiteral("old");
    ::concatenationInputs(QStringLiteral("/bd/PLAYLIST/00800.mpls"), inputs, inputsText, namesText,
                          QStringLiteral("2.0.6"));
    // The names are joined without folder and extension, and their quotes are not escaped.
    QCOMPARE(namesText, QStringLiteral("00001+say \"hi\"+00003"));
    // The joined text is split at " + " outside quotes only, and each part must then come out as
    // exactly one argument equal to its input.
    const QStringList parts = CommandText::splitOutsideQuotes(inputsText, QStringLiteral(" + "));
    QCOMPARE(parts.size(), 3);
    for (int i = 0; i < parts.size(); ++i)
        QCOMPARE(CommandText::splitArguments(parts.at(i)), QStringList{inputs.at(i)});

    ::concatenationInputs(QStringLiteral("/bd/PLAYLIST/00800.mpls"), inputs, inputsText, namesText,
                          QStringLiteral("2.6.12"));
    // The version text decides the form: for 2.0.6 the single streams are listed, while for 2.6.12
    // the playlist itself is the only input and lends its base name, 00800.
    QCOMPARE(inputsText, QStringLiteral("/bd/PLAYLIST/00800.mpls"));
    QCOMPARE(namesText, QStringLiteral("00800"));
}

QTEST_GUILESS_MAIN(TestPathHelpers)
#include "tst_pathhelpers.moc"
