#include "core/CommandText.h"
#include "core/CommandTextViews.h"

#include <QCoreApplication>
#include <QPair>
#include <QStringView>
#include <QVector>

#include <algorithm>

namespace CommandText {

namespace {

const QChar quoteChar = QLatin1Char('"');
const QChar escapeChar = QLatin1Char('\\');

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Every character that some editor, reader or file-writing step treats as the
// end of a line; any of them would cut a record apart.
bool isLineBreak(char16_t u)
{
    return u == 0x0A || u == 0x0D || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028
           || u == 0x2029;
}

// The name as it may appear inside a one-line message: the characters that
// could not be shown are written as escapes.
QString shown(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x00: result += QLatin1String("\\0"); break;
        case 0x0A: result += QLatin1String("\\n"); break;
        case 0x0D: result += QLatin1String("\\r"); break;
        case 0x0B: result += QLatin1String("\\v"); break;
        case 0x0C: result += QLatin1String("\\f"); break;
        case 0x85:
        case 0x2028:
        case 0x2029:
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default: result += c;
        }
    }
    return result;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("CommandText", text);
}

// Whether every character is printable ASCII, as nearly every call is: one
// pass without a branch a character, which the compiler makes wide.
bool onlyPrintableAscii(const QString &text)
{
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    const int size = text.size();
    // Below the blank wraps round to the top: the greatest distance from
    // the blank tells.
    char16_t farthest = 0;
    for (int i = 0; i < size; ++i)
        farthest = std::max(farthest, char16_t(data[i] - 0x20));
    return farthest < 0x5F;
}

// Why text cannot be carried; what names the kind of text ("name" or
// "command text") in the message.
QString refusalFor(const QString &text, bool isCommandText)
{
    if (onlyPrintableAscii(text))
        return QString();
    bool lineBreak = false;
    bool nul = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            nul = true;
        else if (isLineBreak(u))
            lineBreak = true;
    }
    if (!lineBreak && !nul)
        return QString();
    const char *message = nullptr;
    if (isCommandText) {
        message = lineBreak
                      ? QT_TRANSLATE_NOOP("CommandText", "The command text \"%1\" holds a line break, which a tool command cannot carry.")
                      : QT_TRANSLATE_NOOP("CommandText", "The command text \"%1\" holds a NUL character, which a tool command cannot carry.");
    } else {
        message = lineBreak ? QT_TRANSLATE_NOOP("CommandText", "The name \"%1\" holds a line break, which a tool command cannot carry.")
                            : QT_TRANSLATE_NOOP("CommandText", "The name \"%1\" holds a NUL character, which a tool command cannot carry.");
    }
    return tr(message).arg(shown(text));
}

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

void clearError(QString *error)
{
    if (error)
        error->clear();
}

// Whether text holds separator anywhere: looked for by its first character
// that is no blank, which the single-character search finds fast, where a
// search for the whole separator walks a long call slowly.
bool holdsText(const QString &text, const QString &separator)
{
    const int size = separator.size();
    int key = 0;
    while (key < size - 1 && separator.at(key) == QLatin1Char(' '))
        ++key;
    const QStringView view(text);
    const QStringView wanted(separator);
    for (int at = view.indexOf(separator.at(key), key); at >= 0; at = view.indexOf(separator.at(key), at + 1)) {
        const int start = at - key;
        if (start + size > view.size())
            return false;
        if (view.mid(start, size) == wanted)
            return true;
    }
    return false;
}

// Walks text with the quoting rules and calls onSeparator(position) at every
// occurrence of separator outside quoted spans; onSeparator returns where to
// go on, or -1 to stop. Returns whether a quoted span was left open.
template <typename OnSeparator>
bool scanEachCharacter(const QString &text, const QString &separator, OnSeparator onSeparator)
{
    const QChar *data = text.constData();
    const int size = text.size();
    const int separatorSize = separator.size();
    const QChar first = separatorSize > 0 ? separator.at(0) : QChar();
    const QStringView separatorView(separator);
    bool inQuote = false;
    int i = 0;
    while (i < size) {
        const QChar c = data[i];
        if (inQuote) {
            if (c == escapeChar)
                i += 2;
            else {
                inQuote = c != quoteChar;
                ++i;
            }
        } else if (c == quoteChar) {
            inQuote = true;
            ++i;
        } else if (separatorSize > 0 && c == first && size - i >= separatorSize
                   && QStringView(data + i, separatorSize) == separatorView) {
            i = onSeparator(i);
            if (i < 0)
                return false;
        } else {
            ++i;
        }
    }
    return inQuote;
}

template <typename OnSeparator>
bool scanOutsideQuotes(const QString &text, const QString &separator, OnSeparator onSeparator)
{
    // A separator made of quote or escape characters too is looked for
    // character by character, as the quoting rules read them.
    if (separator.contains(quoteChar) || separator.contains(escapeChar))
        return scanEachCharacter(text, separator, onSeparator);
    // Any other lies wholly in a stretch between quoted spans: each stretch,
    // and each quoted span up to its end, is searched at once (a restored
    // queue splits thousands of long calls). Where the next quote stands is
    // looked for once per stretch, so the walk stays linear.
    const QStringView view(text);
    const QStringView separatorView(separator);
    const int size = text.size();
    int quote = int(view.indexOf(quoteChar));
    int i = 0;
    while (i < size) {
        if (quote >= 0 && quote < i)
            quote = int(view.indexOf(quoteChar, i));
        const int stretchEnd = quote < 0 ? size : quote;
        if (!separator.isEmpty() && i < stretchEnd) {
            const int found = int(view.mid(i, stretchEnd - i).indexOf(separatorView));
            if (found >= 0) {
                i = onSeparator(i + found);
                if (i < 0)
                    return false;
                continue;
            }
        }
        if (quote < 0)
            return false;
        // In the quoted span: an escape character takes the next one with
        // it, a quote that isn't taken ends it.
        i = quote + 1;
        int close = int(view.indexOf(quoteChar, i));
        for (;;) {
            const int spanEnd = close < 0 ? size : close;
            const int escape = int(view.mid(i, spanEnd - i).indexOf(escapeChar));
            if (escape < 0)
                break;
            i += escape + 2;
            if (i >= size)
                return true;
            if (close >= 0 && close < i)
                close = int(view.indexOf(quoteChar, i));
        }
        if (close < 0)
            return true;
        i = close + 1;
        quote = int(view.indexOf(quoteChar, i));
    }
    return false;
}

// Whether an argument reads differently, or not as one argument, unless it is
// quoted. Plain options and paths stay unquoted; everything that splits, starts
// a quote, forms a separator or cannot be seen is quoted.
bool needsQuoting(const QString &argument)
{
    if (argument.isEmpty())
        return true;
    const QChar *data = argument.constData();
    const int size = argument.size();
    for (int i = 0; i < size; ++i) {
        const char16_t u = data[i].unicode();
        if (u < 0x80) {
            const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                               || (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.'
                               || u == '/' || u == '=' || u == ':' || u == ',' || u == '+'
                               || u == '@' || u == '%';
            if (!plain)
                return true;
            continue;
        }
        uint codePoint = u;
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(data[i], data[i + 1]);
            ++i;
        } else if (data[i].isSurrogate()) {
            return true;
        }
        if (!QChar::isPrint(codePoint) || QChar::isSpace(codePoint))
            return true;
    }
    return false;
}

QString quoted(const QString &argument)
{
    QString result;
    result.reserve(argument.size() + 2);
    result += quoteChar;
    for (const QChar c : argument) {
        if (c == quoteChar || c == escapeChar)
            result += escapeChar;
        result += c;
    }
    result += quoteChar;
    return result;
}

} // namespace

QString refusalReason(const QString &argument)
{
    return refusalFor(argument, false);
}

bool isRepresentable(const QString &argument)
{
    for (const QChar c : argument) {
        if (c.unicode() == 0 || isLineBreak(c.unicode()))
            return false;
    }
    return true;
}

QString quote(const QString &argument, QString *error)
{
    if (!isRepresentable(argument)) {
        setError(error, refusalReason(argument));
        return QString();
    }
    clearError(error);
    return quoted(argument);
}

QString quoteIfNeeded(const QString &argument, QString *error)
{
    if (!isRepresentable(argument)) {
        setError(error, refusalReason(argument));
        return QString();
    }
    clearError(error);
    return needsQuoting(argument) ? quoted(argument) : argument;
}

QString join(const QStringList &programAndArguments, QString *error)
{
    QString result(QLatin1String(""));
    for (const QString &argument : programAndArguments) {
        const QString piece = quoteIfNeeded(argument, error);
        if (piece.isNull())
            return QString();
        if (!result.isEmpty())
            result += QLatin1Char(' ');
        result += piece;
    }
    clearError(error);
    return result;
}

QString join(const Command &command, QString *error)
{
    return join(QStringList(command.program) + command.arguments, error);
}

namespace {

// The arguments of a command text and, where asked, where each stands in
// it: from its first character to past its last.
QStringList scanArguments(const QString &text, QString *error, QVector<QPair<int, int>> *spans)
{
    const QString refusal = refusalFor(text, true);
    if (!refusal.isEmpty()) {
        setError(error, refusal);
        return {};
    }
    QStringList arguments;
    QString current;
    bool haveArgument = false; // a "" piece makes an argument even though it adds nothing
    int begin = 0;
    bool inQuote = false;
    const QChar *data = text.constData();
    const int size = text.size();
    const auto end = [&](int at) {
        // Handed over, not copied and let go.
        arguments.append(QString());
        arguments.last().swap(current);
        haveArgument = false;
        if (spans)
            spans->append({begin, at});
    };
    const auto start = [&](int at) {
        if (!haveArgument)
            begin = at;
        haveArgument = true;
    };
    // The characters taken as they stand go in runs, not one by one: a
    // queue reads the calls of thousands of jobs.
    int run = -1;
    const auto take = [&](int at) {
        if (run >= 0)
            current.append(data + run, at - run);
        run = -1;
    };
    for (int i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (inQuote) {
            if (c == escapeChar) {
                take(i);
                if (i + 1 == size)
                    break; // the escape swallows nothing: the quote stays open
                current += data[++i];
            } else if (c == quoteChar) {
                take(i);
                inQuote = false;
            } else {
                if (run < 0)
                    run = i;
                // The rest of the run up to the next escape or quote at once.
                while (i + 1 < size && data[i + 1] != escapeChar && data[i + 1] != quoteChar)
                    ++i;
            }
        } else if (isBlank(c)) {
            take(i);
            if (haveArgument)
                end(i);
        } else if (c == quoteChar) {
            take(i);
            inQuote = true;
            start(i);
        } else {
            if (run < 0)
                run = i;
            start(i);
            // The rest of the run up to the next blank or quote at once.
            while (i + 1 < size && !isBlank(data[i + 1]) && data[i + 1] != quoteChar)
                ++i;
        }
    }
    take(size);
    if (inQuote) {
        setError(error, tr("The command text \"%1\" has a double quote that is never closed.").arg(text));
        if (spans)
            spans->clear();
        return {};
    }
    if (haveArgument)
        end(size);
    clearError(error);
    return arguments;
}

} // namespace

QStringList splitArguments(const QString &text, QString *error)
{
    return scanArguments(text, error, nullptr);
}

bool holdsOneArgumentAtMost(const QString &text)
{
    // A second argument starts at a character after a blank outside quotes.
    bool inQuote = false;
    bool inArgument = false;
    int arguments = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuote) {
            if (c == escapeChar)
                ++i;
            else if (c == quoteChar)
                inQuote = false;
        } else if (isBlank(c)) {
            inArgument = false;
        } else {
            if (!inArgument && ++arguments > 1)
                return false;
            inArgument = true;
            inQuote = c == quoteChar;
        }
    }
    return true;
}

QString withoutArguments(const QString &text, int from, int count)
{
    QVector<QPair<int, int>> spans;
    scanArguments(text, nullptr, &spans);
    if (from < 0 || count <= 0 || from + count > spans.size())
        return text;
    // From past the argument before them (its blanks with them) to past the
    // last of them; the program's blanks before its first argument stay.
    const int cutFrom = from == 0 ? spans.at(0).first : spans.at(from - 1).second;
    const int cutTo = spans.at(from + count - 1).second;
    return text.left(cutFrom) + text.mid(cutTo);
}

QString withArgumentReplaced(const QString &text, int index, const QString &argument, QString *error)
{
    const QString quoted = quote(argument, error);
    if (quoted.isNull())
        return QString();
    QVector<QPair<int, int>> spans;
    scanArguments(text, nullptr, &spans);
    if (index < 0 || index >= spans.size())
        return text;
    const QPair<int, int> &span = spans.at(index);
    return text.left(span.first) + quoted + text.mid(span.second);
}

Command parse(const QString &text, QString *error)
{
    QStringList arguments = splitArguments(text, error);
    Command command;
    if (arguments.isEmpty())
        return command;
    command.program = arguments.takeFirst();
    command.arguments = arguments;
    return command;
}

QVector<QStringView> partsOutsideQuotes(const QString &text, const QString &separator)
{
    // A text that holds no separator at all is its one part, found without
    // a walk through its quotes.
    if (!separator.isEmpty() && !holdsText(text, separator))
        return {QStringView(text)};
    QVector<QStringView> parts;
    int start = 0;
    scanOutsideQuotes(text, separator, [&](int position) {
        parts << QStringView(text).mid(start, position - start);
        start = position + separator.size();
        return start;
    });
    parts << QStringView(text).mid(start);
    return parts;
}

QStringList splitOutsideQuotes(const QString &text, const QString &separator)
{
    // Most texts hold no separator at all (a call without a chain): they are
    // their one part, shared.
    if (!separator.isEmpty() && !holdsText(text, separator))
        return {text};
    QStringList parts;
    for (const QStringView part : partsOutsideQuotes(text, separator))
        parts << part.toString();
    return parts;
}

bool containsOutsideQuotes(const QString &text, const QString &separator)
{
    bool found = false;
    scanOutsideQuotes(text, separator, [&](int) {
        found = true;
        return -1;
    });
    return found;
}

QString joinParts(const QStringList &parts, const QString &separator, QString *error)
{
    for (const QString &part : parts) {
        bool holdsSeparator = false;
        const bool leavesQuoteOpen = scanOutsideQuotes(part, separator, [&](int) {
            holdsSeparator = true;
            return -1;
        });
        if (holdsSeparator) {
            setError(error, tr("The part \"%1\" holds the separator \"%2\" outside quotes, so it would "
                               "not read back as one part.")
                                .arg(shown(part), separator));
            return QString();
        }
        if (leavesQuoteOpen) {
            setError(error, tr("The part \"%1\" leaves a double quote open, so the parts after it "
                               "would not read back.")
                                .arg(shown(part)));
            return QString();
        }
    }
    if (parts.isEmpty()) {
        clearError(error);
        return QLatin1String("");
    }
    const QString text = parts.join(separator);
    // A part may still run into its neighbour's separator (" |" + " | " reads
    // " | " one character early), which only the whole text shows.
    const QStringList readBack = splitOutsideQuotes(text, separator);
    if (readBack != parts) {
        int differing = 0;
        while (differing < parts.size() - 1 && differing < readBack.size()
               && readBack.at(differing) == parts.at(differing))
            ++differing;
        setError(error, tr("The part \"%1\" runs into the separator \"%2\", so the joined parts would "
                           "not read back as they were.")
                            .arg(shown(parts.at(differing)), separator));
        return QString();
    }
    clearError(error);
    return text;
}

} // namespace CommandText
