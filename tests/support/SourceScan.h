#pragma once
// Scans the program's sources for code that matches a pattern, comments and
// the contents of string and character literals left out, for tests of
// house rules the compiler can't check. Header-only, like the other helpers
// of the tests.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace SourceScan {

struct Finding
{
    QString file; // relative to the tree
    int line = 0;
    QString text;
};

// The text with comments and the contents of string and character literals
// blanked out; line breaks stay, so line numbers stay right.
inline QString codeOnly(const QString &text)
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

// Tests, build folders and hidden ones are no program sources; nor are the
// folders exempt (relative to the tree, ending in "/").
inline bool isExempt(const QString &relative, const QStringList &exempt)
{
    const QString top = relative.section(QLatin1Char('/'), 0, 0);
    if (top == QLatin1String("tests") || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.')))
        return true;
    for (const QString &folder : exempt) {
        if (relative.startsWith(folder))
            return true;
    }
    return false;
}

// Every match of pattern in the program's sources below root, except the
// allowed "file: code line" pairs and files, and the exempt folders.
inline QVector<Finding> scan(const QString &root, const QRegularExpression &pattern, const QStringList &allowed,
                             const QStringList &exempt = {})
{
    QVector<Finding> findings;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (isExempt(relative, exempt) || allowed.contains(relative))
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

inline QString report(const QVector<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines << QStringLiteral("%1:%2: %3").arg(finding.file).arg(finding.line).arg(finding.text);
    return lines.join(QLatin1Char('\n'));
}

} // namespace SourceScan
