// House rules that the compiler cannot check, checked on the source tree:
// only core/process starts tools (QProcess), nothing waits for a tool
// (waitForFinished), and no work runs in a nested event loop (exec() of a
// dialog, box, event loop or drag, and exec(position) of a menu, with or
// without arguments; only the application's own loop runs). Tests are
// exempt; comments and string literals do not count.

#include "support/SourceScan.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#ifndef VIDRAX_SOURCE_DIR
#error "VIDRAX_SOURCE_DIR must name the source tree"
#endif

namespace {

using SourceScan::Finding;
using SourceScan::report;

// core/process is where tools are started and waited for.
QVector<Finding> scan(const QString &root, const QRegularExpression &pattern, const QStringList &allowed)
{
    return SourceScan::scan(root, pattern, allowed, {QStringLiteral("core/process/")});
}

const QString processPattern = QStringLiteral("\\bQProcess\\b");
const QString waitPattern = QStringLiteral("\\bwaitForFinished\\b");
const QString nestedLoopPattern = QStringLiteral("(\\.|->|::)\\s*exec\\s*\\(");

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestSourceRules : public QObject
{
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("allowed");

        QTest::newRow("tools start only in core/process")
            << processPattern << QStringList();
        QTest::newRow("nothing waits for a tool")
            << waitPattern << QStringList();
        QTest::newRow("no nested event loop")
            << nestedLoopPattern
            << QStringList{// The applications' own event loops.
                           QStringLiteral("app/main.cpp: const int result = application.exec();"),
                           QStringLiteral("viewer/main.cpp: result = QApplication::exec();")};
    }

    void rules()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, allowed);
        const QString root = QStringLiteral(VIDRAX_SOURCE_DIR);
        // The scan must see the tree it is meant to guard.
        QVERIFY2(QFile::exists(root + QStringLiteral("/core/process/ToolProcess.cpp")), qPrintable(root));
        const QVector<Finding> findings = scan(root, QRegularExpression(pattern), allowed);
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("\n") + report(findings)));
    }

    // The scanner finds what it is meant to find, and nothing in comments,
    // strings, tests or core/process.
    void scannerOnAFixture()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(writeFile(root.filePath("input/a.cpp"),
                          "// QProcess in a comment\n"
                          "const char *t = \"QProcess::start and dialog.exec()\";\n"
                          "/* waitForFinished\n   QProcess */\n"
                          "auto s = R\"x(QProcess)x\";\n"
                          "QProcess process;\n"
                          "box->exec();\n"
                          "menu.exec(QCursor::pos());\n"
                          "process.waitForFinished(100);\n"
                          "m_menu -> exec ( point );\n"
                          "QMenu::exec(actions, point);\n"
                          "drag->exec(Qt::CopyAction);\n"
                          "int exec() override;\n"
                          "executor.execute();\n"));
        QVERIFY(writeFile(root.filePath("tests/input/tst_a.cpp"), "QProcess p; p.waitForFinished(); d.exec();\n"));
        QVERIFY(writeFile(root.filePath("core/process/ToolProcess.cpp"), "QProcess *p;\n"));
        QVERIFY(writeFile(root.filePath("app/main.cpp"), "    const int result = application.exec();\n"));

        const auto where = [&](const QString &pattern, const QStringList &allowed = {}) {
            QStringList places;
            for (const Finding &finding : scan(root.path(), QRegularExpression(pattern), allowed))
                places << QStringLiteral("%1:%2").arg(finding.file).arg(finding.line);
            places.sort();
            return places;
        };
        QCOMPARE(where(processPattern), QStringList{QStringLiteral("input/a.cpp:6")});
        QCOMPARE(where(waitPattern), QStringList{QStringLiteral("input/a.cpp:9")});
        const QStringList loops{QStringLiteral("input/a.cpp:10"), QStringLiteral("input/a.cpp:11"),
                                QStringLiteral("input/a.cpp:12"), QStringLiteral("input/a.cpp:7"),
                                QStringLiteral("input/a.cpp:8")};
        QCOMPARE(where(nestedLoopPattern), QStringList{QStringLiteral("app/main.cpp:1")} + loops);
        QCOMPARE(where(nestedLoopPattern,
                       {QStringLiteral("app/main.cpp: const int result = application.exec();")}),
                 loops);
    }
};

QTEST_GUILESS_MAIN(TestSourceRules)
#include "tst_sourcerules.moc"
