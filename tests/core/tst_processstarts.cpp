// Every place of the program that starts a process, listed, and each start
// confined. A tool runs only through ToolProcess, and every run of it has
// write rules: nothing but the null device unless the place gives folders or
// files of its own (tst_toolconfinement shows a run given none writes
// nothing). The places that make a ToolProcess are listed below with what
// their tools may write, and a place whose tools write sets its rules; the
// one other start, the user's own command after the queue, and the links
// and folders handed to the desktop are listed with why they are no tool's
// run. A new place of either kind fails this test until it is listed here
// with what it may write. Comments and string literals do not count; tests
// are exempt.
#include "support/SourceScan.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#ifndef VIDRAX_SOURCE_DIR
#error "VIDRAX_SOURCE_DIR must name the source tree"
#endif

namespace {

struct ToolSite
{
    const char *file;  // where the ToolProcess is made
    const char *writes; // what its tools may write; empty: nothing
    const char *rules;  // where the place sets those rules, when it writes
};

const ToolSite toolSites[] = {
    {"jobs/execution/JobHandler.cpp",
     "the job's temporary folder, its FIFO folder, the working folders of its outputs and files of its own",
     "jobs/execution/JobHandlerChain.cpp"},
    {"jobs/execution/ResultSyncCheck.cpp", "the check's own temporary folder", "jobs/execution/ResultSyncCheck.cpp"},
    {"subtitles/SubtitleExtractor.cpp", "the subtitle files it takes out", "subtitles/SubtitleExtractor.cpp"},
    {"subtitles/MkvFontExtractor.cpp", "the fonts it takes out", "subtitles/MkvFontExtractor.cpp"},
    {"avisynth/AvisynthIndexer.cpp", "the index (and its log) it makes", "avisynth/AvisynthIndexer.cpp"},
    {"input/analysers/TimeCodeGrabber.cpp", "its run's own folder", "input/analysers/TimeCodeGrabber.cpp"},
    {"gui/preview/Preview.cpp", "the preview's own folder (the player's marks)", "gui/preview/Preview.cpp"},
    {"filtering/preview/AvisynthPreview.cpp", "the preview's own folder (its key list)",
     "filtering/preview/AvisynthPreview.cpp"},
    {"input/analysers/Analyser.cpp", "", ""},
    {"input/analysers/AnalysisPrefetch.cpp", "", ""},
    {"input/analysers/VStripCaller.cpp", "", ""},
    {"input/interlacing/ToolRun.cpp", "", ""},
    {"app/tools/GetToolVersions.cpp", "", ""},
};

// A ToolProcess made: on the heap, by make_unique, or as an object.
const QString toolProcessMade =
    QStringLiteral("\\bnew\\s+ToolProcess\\b|make_(unique|shared)\\s*<\\s*ToolProcess\\s*>|"
                   "^\\s*(const\\s+)?ToolProcess\\s+\\w+\\s*[;({]");

// Everything else that starts a program.
const QString otherStarts =
    QStringLiteral("\\bQProcess\\b|(?<![\\w.>])(?<!\\w::)(fork|vfork|clone|execv|execvp|execvpe|execve|execl|execlp|execle|"
                   "posix_spawn|posix_spawnp|system|popen)\\s*\\(|\\bstartDetached\\s*\\(|"
                   "\\bQDesktopServices\\s*::\\s*openUrl\\b");

// Not a tool at work on the user's files: the user's own command, started
// as the user set it once the queue is done, and what the desktop opens.
const QStringList otherStartsAllowed{
    QStringLiteral("gui/MainWindowQueueEnd.cpp: if (ToolProcess::startDetached(call.program, call.arguments, &error))"),
    QStringLiteral("jobs/queue/VdxJobManagerTabActions.cpp: if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))"),
    QStringLiteral("input/maintab/VdxMainTab.cpp: QDesktopServices::openUrl(QUrl(donationAddress));"),
    QStringLiteral("core/gui/VdxLog.cpp: QDesktopServices::openUrl(url);"),
};

QSet<QString> filesMakingToolProcesses(const QString &root)
{
    QSet<QString> files;
    const QRegularExpression made(toolProcessMade);
    for (const SourceScan::Finding &finding : SourceScan::scan(root, made, {}, {QStringLiteral("core/process/")}))
        files.insert(finding.file);
    return files;
}

QString codeOf(const QString &root, const QString &file)
{
    QFile source(QDir(root).filePath(file));
    return source.open(QIODevice::ReadOnly) ? SourceScan::codeOnly(QString::fromUtf8(source.readAll())) : QString();
}

} // namespace

class TestProcessStarts : public QObject
{
    Q_OBJECT
private slots:
    void everyToolProcessIsListed()
    {
        const QString root = QStringLiteral(VIDRAX_SOURCE_DIR);
        QVERIFY2(QFile::exists(root + QStringLiteral("/core/process/ToolProcess.cpp")), qPrintable(root));
        QSet<QString> listed;
        for (const ToolSite &site : toolSites)
            listed.insert(QLatin1String(site.file));
        const QSet<QString> found = filesMakingToolProcesses(root);
        QStringList unlisted = (found - listed).values();
        unlisted.sort();
        QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("tools started where this test does not know what they "
                                                               "may write: ")
                                                + unlisted.join(QStringLiteral(", "))));
        QStringList gone = (listed - found).values();
        gone.sort();
        QVERIFY2(gone.isEmpty(), qPrintable(QStringLiteral("listed, but no tool starts there: ") + gone.join(QStringLiteral(", "))));
    }

    // A place whose tools write gives them the rules for it; ToolProcess
    // itself confines every run whose place gives none.
    void placesThatWriteSetTheirRules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("rules");
        for (const ToolSite &site : toolSites) {
            if (*site.writes)
                QTest::newRow(site.file) << QString::fromLatin1(site.file) << QString::fromLatin1(site.rules);
        }
    }
    void placesThatWriteSetTheirRules()
    {
        QFETCH(QString, rules);
        const QString root = QStringLiteral(VIDRAX_SOURCE_DIR);
        QVERIFY2(codeOf(root, rules).contains(QRegularExpression(QStringLiteral("\\bsetWriteConfinement\\s*\\("))),
                 qPrintable(rules));
    }

    void nothingElseStartsAProgram()
    {
        const QString root = QStringLiteral(VIDRAX_SOURCE_DIR);
        // ToolProcess is the one class that starts tools (through QProcess).
        const QVector<SourceScan::Finding> findings =
            SourceScan::scan(root, QRegularExpression(otherStarts), otherStartsAllowed,
                             {QStringLiteral("core/process/ToolProcess.")});
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("\n") + SourceScan::report(findings)));
        // Every place allowed is still there: the list says what the
        // program does.
        for (const QString &allowed : otherStartsAllowed) {
            const QString file = allowed.section(QStringLiteral(": "), 0, 0);
            const QString line = allowed.section(QStringLiteral(": "), 1);
            QFile source(QDir(root).filePath(file));
            QVERIFY2(source.open(QIODevice::ReadOnly) && QString::fromUtf8(source.readAll()).contains(line),
                     qPrintable(allowed));
        }
    }

    // The scans find a tool started in a new place, in each form, and
    // nothing in comments, strings or tests.
    void scansOnAFixture()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(writeFile(root.filePath("input/Listed.cpp"), "    m_process = new ToolProcess(this);\n"
                                                              "    m_process->setWriteConfinement({m_folder}, {});\n"));
        QVERIFY(writeFile(root.filePath("input/HeapTool.cpp"), "auto *tool = new ToolProcess(this);\n"));
        QVERIFY(writeFile(root.filePath("input/OwnedTool.cpp"), "auto tool = std::make_unique<ToolProcess>();\n"));
        QVERIFY(writeFile(root.filePath("input/StackTool.cpp"), "    ToolProcess process;\n"));
        QVERIFY(writeFile(root.filePath("input/Quiet.cpp"), "// new ToolProcess(this)\n"
                                                             "const char *t = \"ToolProcess process;\";\n"
                                                             "ToolProcess *pointer = nullptr;\n"));
        QVERIFY(writeFile(root.filePath("tests/input/tst_a.cpp"), "ToolProcess process;\n"));
        QVERIFY(writeFile(root.filePath("input/Spawner.cpp"),
                          "pid_t pid = fork();\n"
                          "::execvp(argv[0], argv);\n"
                          "QProcess::startDetached(\"sh\");\n"
                          "FILE *f = popen(\"x\", \"r\");\n"
                          "auto key = QRandomGenerator::system()->generate();\n"
                          "m_system(text);\n"
                          "dialog.exec();\n"));
        const QSet<QString> made = filesMakingToolProcesses(root.path());
        QCOMPARE(made, (QSet<QString>{QStringLiteral("input/Listed.cpp"), QStringLiteral("input/HeapTool.cpp"),
                                      QStringLiteral("input/OwnedTool.cpp"), QStringLiteral("input/StackTool.cpp")}));
        QVERIFY(codeOf(root.path(), QStringLiteral("input/Listed.cpp")).contains(QStringLiteral("setWriteConfinement")));
        QStringList lines;
        for (const SourceScan::Finding &finding :
             SourceScan::scan(root.path(), QRegularExpression(otherStarts), {}, {}))
            lines << QStringLiteral("%1:%2").arg(finding.file).arg(finding.line);
        lines.sort();
        QCOMPARE(lines, (QStringList{QStringLiteral("input/Spawner.cpp:1"), QStringLiteral("input/Spawner.cpp:2"),
                                     QStringLiteral("input/Spawner.cpp:3"), QStringLiteral("input/Spawner.cpp:4")}));
    }
};

QTEST_GUILESS_MAIN(TestProcessStarts)
#include "tst_processstarts.moc"
