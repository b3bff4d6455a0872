// The folders build one library each and use only the folders below them:
// platform, then core, then the areas (input, filtering, avisynth, encoders,
// audio, subtitles, chapters, calls), then jobs, gui and app on top. This
// test reads every source file's includes and fails on one that reaches a
// higher folder, or an area beside its own that its library does not link
// (the links of the top CMakeLists.txt, which must themselves point
// downward); folders that do not exist yet are simply absent.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives a folder its height in the stack, and -1 for a name the table does not hold. The callers
// build on that -1: linkedFolders drops words such as Qt5::Core by it, and an include of
// support/S.h passes because -1 is neither above a real level nor equal to one. A new folder is
// therefore not scanned until it has an entry here.
int levelOf(const QString &folder)
{
    static const QHash<QString, int> levels{
        {QStringLiteral("platform"), 0},  {QStringLiteral("core"), 1},      {QStringLiteral("input"), 2},
        {QStringLiteral("filtering"), 2}, {QStringLiteral("avisynth"), 2},  {QStringLiteral("encoders"), 2},
        {QStringLiteral("audio"), 2},     {QStringLiteral("subtitles"), 2}, {QStringLiteral("chapters"), 2},
        {QStringLiteral("calls"), 2},     {QStringLiteral("jobs"), 3},      {QStringLiteral("gui"), 4},
        {QStringLiteral("app"), 5},
    };
    return levels.value(folder, -1);
}

// What each folder's library links of the other folders, as the top
// CMakeLists.txt declares it (vidrax_add_library(<folder> <links...>)),
// followed through to everything reachable.
QHash<QString, QSet<QString>> linkedFolders(const QString &root)
{
    // Without a readable CMakeLists.txt the map stays empty, and then an include from one area to
    // another counts as a violation, since no link allows it.
    QFile file(QDir(root).filePath(QStringLiteral("CMakeLists.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The argument part may run over several lines, as [^)]* also matches line breaks. The
    // multiline option lets ^ match at the start of a line inside the text, so a call behind a #
    // is not taken.
    static const QRegularExpression library(QStringLiteral("^\\s*vidrax_add_library\\(([^)]*)\\)"),
                                            QRegularExpression::MultilineOption);
    QHash<QString, QSet<QString>> links;
    auto matches = library.globalMatch(text);
    while (matches.hasNext()) {
        // simplified() turns line breaks and runs of blanks into single blanks, so the split
        // yields no empty words between names. "core platform Qt5::Widgets" gives the library core
        // and the links platform and Qt5::Widgets, of which the second is dropped below for want
        // of a level.
        const QStringList words = matches.next().captured(1).simplified().split(QLatin1Char(' '));
        // The reference points into the hash and is good until another key is inserted, so it must
        // not be kept beyond this round.
        QSet<QString> &own = links[words.first()];
        for (const QString &word : words.mid(1))
            if (levelOf(word) >= 0)
                own.insert(word);
    }
    // Adds the links of links until a pass over the map finds nothing new. With calls -> filtering
    // and filtering -> input, calls gains input. One pass may not do, since a hash has no fixed
    // order and a longer chain can be met from its wrong end. The loop ends because the sets only
    // grow, and by known folders alone.
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = links.begin(); it != links.end(); ++it) {
            // A copy, because the inserts below change it.value(), and a set must not grow while
            // it is being iterated.
            const QSet<QString> direct = it.value();
            for (const QString &link : direct) {
                // value() returns an empty set for a link that has no library line of its own.
                // operator[] would insert a key here and upset the iteration over links.
                const QSet<QString> further = links.value(link);
                for (const QString &folder : further)
                    if (folder != it.key() && !it.value().contains(folder)) {
                        // The folder's own name was left out by the test above, so two libraries
                        // that link each other do not end up linking themselves.
                        it.value().insert(folder);
                        grown = true;
                    }
            }
        }
    }
    return links;
}

// "CMakeLists.txt: folder -> link" for every declared link to a higher
// folder, and "file: included header" for every include of a higher folder
// or of an area its library does not link, below root.
QStringList layeringViolations(const QString &root)
{
    // Captures the first folder and the rest of the path, in quotes or angle brackets and with
    // blanks around the #. A header named without a folder, such as <QString> or "ui_C.h", has no
    // slash and does not match.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([A-Za-z0-9_]+)/([^\">]+)[\">]"),
                                            QRegularExpression::MultilineOption);
    QStringList violations;
    const QHash<QString, QSet<QString>> links = linkedFolders(root);
    // The sets are already followed through, so an upward link reached by way of another library
    // is listed for the library that reaches it too.
    for (auto it = links.begin(); it != links.end(); ++it)
        for (const QString &link : it.value())
            if (levelOf(link) > levelOf(it.key()))
                violations << QStringLiteral("CMakeLists.txt: ") + it.key() + QStringLiteral(" -> ") + link;
    const QDir rootDir(root);
    const QStringList folders = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        const int level = levelOf(folder);
        if (level < 0)
            continue; // tests, build folders, scripts
        // A file in a subfolder is judged by its top folder: input/maintab/T.cpp has the level of
        // input.
        QDirIterator files(rootDir.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // An unreadable file is listed as a violation, so that it cannot pass unchecked.
            if (!file.open(QIODevice::ReadOnly)) {
                violations << rootDir.relativeFilePath(path) + QStringLiteral(": unreadable");
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = include.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                const QString included = match.captured(1);
                const int includedLevel = levelOf(included);
                // Level 2 is the only one that several folders share, so only areas can lie beside
                // each other. For calls/K.cpp including input/I.h both levels are 2, and the
                // include passes because calls reaches input through filtering. An include of a
                // lower folder passes without a look at the links.
                const bool beside = includedLevel == level && included != folder;
                if (includedLevel > level || (beside && !links.value(folder).contains(included)))
                    violations << rootDir.relativeFilePath(path) + QStringLiteral(": ") + included
                                      + QLatin1Char('/') + match.captured(2);
            }
        }
    }
    // The hash gives no fixed order, so sorting keeps the report the same from run to run.
    violations.sort();
    return violations;
}

bool writeSource(const QTemporaryDir &root, const QString &path, const QByteArray &text)
{
    // mkpath also succeeds when the folders exist already, so several files can go into one
    // folder. The file is closed on return, which puts its text on disk before the scan reads it.
    const QString full = root.filePath(path);
    if (!QDir().mkpath(QFileInfo(full).path()))
        return false;
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// The first slot checks the real source tree. The others run the same scan over small trees
// written to a temporary folder, to show that it reports what it should and nothing else.
class TestLayering : public QObject
{
    Q_OBJECT
private slots:
    void sourceTreeIncludesOnlyDownward();
    void higherIncludesAreFound_data();
    void higherIncludesAreFound();
    void upwardLinkIsFound();
};

void TestLayering::sourceTreeIncludesOnlyDownward()
{
    // The macro must expand to a string literal, as QStringLiteral takes nothing else.
    const QString root = QStringLiteral(VIDRAX_SOURCE_DIR);
    // The scan must see the tree, or an empty result proves nothing.
    QVERIFY2(QFileInfo::exists(root + QStringLiteral("/core/CommandText.h")), qPrintable(root));
    const QStringList violations = layeringViolations(root);
    QVERIFY2(violations.isEmpty(), qPrintable(QStringLiteral("includes of higher folders:\n")
                                              + violations.join(QLatin1Char('\n'))));
}

void TestLayering::higherIncludesAreFound_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("violation");

    QTest::newRow("down to core") << "input/a/A.cpp" << QByteArray("#include \"core/x/X.h\"\n") << false;
    QTest::newRow("same folder") << "gui/W.cpp" << QByteArray("#include \"gui/W.h\"\n") << false;
    QTest::newRow("linked area beside") << "filtering/F.cpp" << QByteArray("#include \"input/I.h\"\n") << false;
    QTest::newRow("area linked through another") << "calls/K.cpp" << QByteArray("#include \"input/I.h\"\n")
                                                  << false;
    QTest::newRow("unlinked area beside") << "input/I.cpp" << QByteArray("#include \"filtering/F.h\"\n") << true;
    QTest::newRow("system and generated") << "core/C.cpp" << QByteArray("#include <QString>\n#include \"ui_C.h\"\n")
                                          << false;
    QTest::newRow("unknown folder") << "core/C.cpp" << QByteArray("#include \"support/S.h\"\n") << false;
    QTest::newRow("area up to gui") << "input/maintab/T.cpp" << QByteArray("#include \"gui/VidraxMainWindow.h\"\n")
                                    << true;
    // The include stands on the second line here, so this row depends on the pattern matching at
    // line starts within the text.
    QTest::newRow("gui up to app") << "gui/W.h" << QByteArray("#pragma once\n#include \"app/startup/S.h\"\n") << true;
    QTest::newRow("core up to an area") << "core/C.h" << QByteArray("  #  include \"filtering/F.h\"\n") << true;
    QTest::newRow("platform up to core") << "platform/P.cpp" << QByteArray("#include <core/C.h>\n") << true;
    QTest::newRow("area up to jobs") << "calls/K.cpp" << QByteArray("#include \"jobs/J.h\"\n") << true;
}

void TestLayering::higherIncludesAreFound()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(bool, violation);

    QTemporaryDir root;
    // These links all point downward and add no violation, so the count below depends on the one
    // source file of the row.
    QVERIFY(writeSource(root, QStringLiteral("CMakeLists.txt"),
                        "vidrax_add_library(platform Qt5::Core)\n"
                        "vidrax_add_library(core platform Qt5::Widgets)\n"
                        "vidrax_add_library(input core)\n"
                        "vidrax_add_library(filtering core input)\n"
                        "vidrax_add_library(calls core filtering)\n"
                        "vidrax_add_library(gui core input filtering calls)\n"));
    QVERIFY(writeSource(root, file, text));
    // Test folders may include anything.
    QVERIFY(writeSource(root, QStringLiteral("tests/core/tst_x.cpp"), "#include \"app/A.h\"\n"));
    const QStringList found = layeringViolations(root.path());
    QCOMPARE(found.size(), violation ? 1 : 0);
    if (violation)
        QVERIFY2(found.first().startsWith(file + QStringLiteral(": ")), qPrintable(found.first()));
}

void TestLayering::upwardLinkIsFound()
{
    QTemporaryDir root;
    QVERIFY(writeSource(root, QStringLiteral("CMakeLists.txt"),
                        "vidrax_add_library(core platform)\nvidrax_add_library(input core gui)\n"
                        "vidrax_add_library(gui core input)\n"));
    // gui links input back, yet one line is expected: gui -> input points downward, and the cycle
    // gives neither library a link to itself.
    QCOMPARE(layeringViolations(root.path()), QStringList{QStringLiteral("CMakeLists.txt: input -> gui")});
}

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
