// House rules that the compiler cannot check, checked on the source tree:
// only core/process starts tools (QProcess), nothing waits for a tool
// (waitForFinished), and no work runs in a nested event loop (exec() of a
// dialog, box, event loop or drag, and exec(position) of a menu, with or
// without arguments; only the application's own loop runs). Tests are
// exempt; comments and string literals do not count.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#ifndef VIDRAX_SOURCE_DIR
#error "VIDRAX_SOURCE_DIR must name the source tree"
#endif

namespace {

const QString processPattern = QStringLiteral("\\bQProcess\\b");
const QString waitPattern = QStringLiteral("\\bwaitForFinished\\b");
const QString nestedLoopPattern = QStringLiteral("(\\.|->|::)\\s*exec\\s*\\(");

struct Finding
{
    QString file; // relative to the tree
    int line = 0;
    QString text;
};

// The text with comments and the contents of string and character literals
// blanked out; line breaks stay, so line numbers stay right.
QString codeOnly(const QString &text)
{
    QString code = text;
    enum class State { Code, LineComment, BlockComment, String, Char, RawString };
    State state = State::Code;
    QString rawEnd;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < code.size() ? code.at(i + 1) : QChar();
        const auto blank = [&code](int at) {
            if (code.at(at) != QLatin1Char('\n'))
                code[at] = QLatin1Char(' ');
        };
        switch (state) {
        case State::Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = State::LineComment;
                blank(i);
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = State::BlockComment;
                blank(i);
                blank(++i);
            } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                       && (i == 0 || !(code.at(i - 1).isLetterOrNumber() || code.at(i - 1) == QLatin1Char('_')))) {
                const int open = code.indexOf(QLatin1Char('('), i + 2);
                if (open < 0)
                    break;
                rawEnd = QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
                state = State::RawString;
                i = open;
            } else if (c == QLatin1Char('"')) {
                state = State::String;
            } else if (c == QLatin1Char('\'')) {
                state = State::Char;
            }
            break;
        case State::LineComment:
            if (c == QLatin1Char('\n'))
                state = State::Code;
            else
                blank(i);
            break;
        case State::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                blank(i);
                blank(++i);
                state = State::Code;
            } else {
                blank(i);
            }
            break;
        case State::String:
        case State::Char: {
            const QChar quote = state == State::String ? QLatin1Char('"') : QLatin1Char('\'');
            if (c == QLatin1Char('\\')) {
                blank(i);
                if (i + 1 < code.size())
                    blank(++i);
            } else if (c == quote) {
                state = State::Code;
            } else {
                blank(i);
            }
            break;
        }
        case State::RawString:
            if (code.midRef(i, rawEnd.size()) == rawEnd) {
                i += rawEnd.size() - 1;
                state = State::Code;
            } else {
                blank(i);
            }
            break;
        }
    }
    return code;
}

bool isExempt(const QString &relative)
{
    const QString top = relative.section(QLatin1Char('/'), 0, 0);
    return top == QLatin1String("tests") || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.'))
           || relative.startsWith(QLatin1String("core/process/"));
}

// Every match of pattern in the program's sources below root, except the
// allowed "file: code line" pairs and files.
QVector<Finding> scan(const QString &root, const QRegularExpression &pattern, const QStringList &allowed)
{
    QVector<Finding> findings;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (isExempt(relative) || allowed.contains(relative))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QStringList original = text.split(QLatin1Char('\n'));
        const QStringList lines = codeOnly(text).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (!pattern.match(lines.at(i)).hasMatch())
                continue;
            const QString line = original.value(i).trimmed();
            if (allowed.contains(relative + QStringLiteral(": ") + line))
                continue;
            findings.append({relative, i + 1, line});
        }
    }
    return findings;
}

QString report(const QVector<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines << QStringLiteral("%1:%2: %3").arg(finding.file).arg(finding.line).arg(finding.text);
    return lines.join(QLatin1Char('\n'));
}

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
