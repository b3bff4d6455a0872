/*
 * Holds a message as a list of parts, each marked as the program's own text or as an outside
 * value, and joins them only in toString. Every arg() ends in substitute, which splits the
 * program's parts at a marker and puts the value between them; operator+ and labelled add parts
 * without a search. toString decides once for the whole message between plain and rich text and
 * escapes accordingly. plainText goes the other way, from a message to console text.
 */
#include "core/messaging/MessageText.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A "%n", "%nn" or "%Ln" marker at position at: its number and length, or 0.
int markerAt(const QString &text, int at, int &length)
{
    if (text.at(at) != QLatin1Char('%'))
        return 0;
    int next = at + 1;
    if (next < text.size() && text.at(next) == QLatin1Char('L'))
        ++next;
    if (next >= text.size() || !isAsciiDigit(text.at(next)))
        return 0;
    int number = text.at(next).digitValue();
    ++next;
    // At most two digits belong to a marker: "%12" is 12, and in "%123" the 3 stays as text behind
    // marker 12.
    if (next < text.size() && isAsciiDigit(text.at(next))) {
        number = number * 10 + text.at(next).digitValue();
        ++next;
    }
    // "%0" and "%00" are no markers; length stays unset then, so callers may use it only after a
    // result above 0.
    if (number == 0)
        return 0;
    length = next - at;
    return number;
}

// Decodes in one pass and never looks at its own result, so "&amp;lt;" gives "&lt;" and not "<".
QString decodeEntities(const QString &text)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString result;
    int from = 0;
    auto matches = entity.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        QString decoded;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                        : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and codes past the end of Unicode are refused, as is a number too
            // large for uint, for which ok is false; the entity then stays as written.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                decoded = QString::fromUcs4(&code, 1);
        } else if (name == QLatin1String("lt")) {
            decoded = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            decoded = QStringLiteral(">");
        } else if (name == QLatin1String("amp")) {
            decoded = QStringLiteral("&");
        } else if (name == QLatin1String("quot")) {
            decoded = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            decoded = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            decoded = QStringLiteral(" ");
        }
        // from is not moved here, so the next copy, or the final one, takes the entity along with
        // the text around it.
        if (decoded.isNull())
            continue; // unknown: left as written
        result += text.midRef(from, match.capturedStart() - from);
        result += decoded;
        from = match.capturedEnd();
    }
    result += text.midRef(from);
    return result;
}

} // namespace

MessageText::MessageText(const QString &form)
{
    m_parts.append({form, false});
}

// Fills every place of the lowest marker number and leaves higher ones for the next call: "%2 of
// %1, %2" with "a" gives "%2 of a, %2", and then "b" gives "b of a, b". Outside parts are passed
// over, so a "%2" inside a value is not taken for a marker.
MessageText MessageText::substitute(const QString &value) const
{
    // The lowest marker number in the program's own text, as QString::arg.
    int lowest = 100;
    for (const Part &part : m_parts) {
        if (part.outside)
            continue;
        // Qt's own search jumps to each possible marker.
        for (int at = part.text.indexOf(QLatin1Char('%')); at >= 0; at = part.text.indexOf(QLatin1Char('%'), at + 1)) {
            int length = 0;
            const int number = markerAt(part.text, at, length);
            if (number > 0 && number < lowest)
                lowest = number;
        }
    }
    // 100 lies above the two-digit limit and so means that no marker is left; the surplus value is
    // dropped.
    if (lowest == 100)
        return *this;
    MessageText result(*this);
    result.m_parts.clear();
    for (const Part &part : m_parts) {
        if (part.outside) {
            result.m_parts.append(part);
            continue;
        }
        int from = 0;
        for (int at = part.text.indexOf(QLatin1Char('%')); at >= 0; at = part.text.indexOf(QLatin1Char('%'), at + 1)) {
            int length = 0;
            if (markerAt(part.text, at, length) != lowest)
                continue;
            result.m_parts.append({part.text.mid(from, at - from), false});
            result.m_parts.append({value, true});
            // Puts at on the marker's last character, so the next search and the next piece both
            // start just behind it.
            at += length - 1;
            from = at + 1;
        }
        result.m_parts.append({part.text.mid(from), false});
    }
    return result;
}

MessageText MessageText::labelled(const QString &label, const QString &separator, const QString &value)
{
    MessageText text(separator);
    text.m_parts.prepend({label, true});
    text.m_parts.append({value, true});
    return text;
}

MessageText MessageText::arg(const QString &a) const
{
    return substitute(a);
}

// The values are set one after the other, each into the lowest number left, so gaps do no harm:
// "%1 %3" takes a and b.
MessageText MessageText::arg(const QString &a, const QString &b) const
{
    return substitute(a).substitute(b);
}

MessageText MessageText::arg(const QString &a, const QString &b, const QString &c) const
{
    return substitute(a).substitute(b).substitute(c);
}

MessageText MessageText::arg(const QString &a, const QString &b, const QString &c, const QString &d) const
{
    return substitute(a).substitute(b).substitute(c).substitute(d);
}

MessageText MessageText::arg(const QString &a, const QString &b, const QString &c, const QString &d,
                             const QString &e) const
{
    return substitute(a).substitute(b).substitute(c).substitute(d).substitute(e);
}

// QString formats the number first, so 7 with width 3 and fill '0' goes in as "007"; the result is
// then handled like any other outside value.
MessageText MessageText::arg(int a, int fieldWidth, int base, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, base, fill));
}

MessageText MessageText::arg(uint a, int fieldWidth, int base, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, base, fill));
}

MessageText MessageText::arg(long a, int fieldWidth, int base, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, base, fill));
}

MessageText MessageText::arg(ulong a, int fieldWidth, int base, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, base, fill));
}

MessageText MessageText::arg(qlonglong a, int fieldWidth, int base, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, base, fill));
}

MessageText MessageText::arg(qulonglong a, int fieldWidth, int base, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, base, fill));
}

MessageText MessageText::arg(double a, int fieldWidth, char format, int precision, QChar fill) const
{
    return substitute(QStringLiteral("%1").arg(a, fieldWidth, format, precision, fill));
}

// The form may hold markers of its own, which a later arg() fills together with those already
// there.
MessageText MessageText::operator+(const QString &form) const
{
    MessageText result(*this);
    result.m_parts.append({form, false});
    return result;
}

MessageText MessageText::operator+(const MessageText &other) const
{
    MessageText result(*this);
    result.m_parts += other.m_parts;
    return result;
}

QString MessageText::toString() const
{
    QString form;
    QString plain;
    // Testing the joined text, and not each part, also finds a tag that arises only by joining, as
    // when "<%1>" takes the value "b".
    for (const Part &part : m_parts) {
        if (!part.outside)
            form += part.text;
        plain += part.outside ? withoutControlCharacters(part.text) : part.text;
    }
    const bool richForm = Qt::mightBeRichText(form);
    // Shown as plain text anyway: nothing in it can act as markup.
    if (!richForm && !Qt::mightBeRichText(plain))
        return plain;
    QString rich;
    // When only a value made the text look rich, the program's own parts are escaped too, so their
    // "<" and line ends still show as meant.
    for (const Part &part : m_parts) {
        if (part.outside)
            rich += escaped(part.text);
        else
            rich += richForm ? part.text : escaped(part.text);
    }
    // The views decide by the text's start whether it is rich text; the
    // escaped values must not make them take it as plain.
    if (!Qt::mightBeRichText(rich))
        rich = QLatin1String("<html>") + rich + QLatin1String("</html>");
    return rich;
}

QString MessageText::withoutControlCharacters(const QString &text)
{
    // Every message passes here, most of them without a single control
    // character: those keep their text as it is, unshared copies avoided.
    const ushort *const begin = text.utf16();
    const int size = text.size();
    // Dropped, or for a CR changed: every control character but tab and line feed.
    auto changed = [](ushort code) {
        return (code < 0x20 && code != '\t' && code != '\n') || (code >= 0x7F && code <= 0x9F);
    };
    const ushort *const first = std::find_if(begin, begin + size, changed);
    if (first == begin + size)
        return text;
    // Each character is copied, replaced by one other or dropped, so the source's size is enough
    // and truncate cuts the rest.
    QString result(size, Qt::Uninitialized);
    ushort *const start = reinterpret_cast<ushort *>(result.data());
    ushort *out = std::copy(begin, first, start);
    for (const ushort *in = first; in != begin + size; ++in) {
        if (*in == '\r') {
            // CR LF is a line end; a lone CR (a tool redrawing its line) becomes one.
            *out++ = (in + 1 != begin + size && in[1] == '\n') ? ushort('\r') : ushort('\n');
            continue;
        }
        if (!changed(*in))
            *out++ = *in;
    }
    result.truncate(int(out - start));
    return result;
}

QString MessageText::escaped(const QString &text)
{
    // Cleaning comes first, so a lone CR is a line feed by now. Escaping comes before the line
    // tags are put in, or their own brackets would be escaped.
    QString result = withoutControlCharacters(text).toHtmlEscaped();
    // The pair goes first; the other way round a CR would be left before the tag.
    result.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    result.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return result;
}

QString MessageText::plainText(const QString &message)
{
    QString text = message;
    text.replace(QLatin1String("<br/>"), QLatin1String("\r\n"));
    // The message as it came is tested, since "<br/>", replaced above, may have been the one tag
    // that made it rich.
    if (Qt::mightBeRichText(message)) {
        static const QRegularExpression lineTag(QStringLiteral("<\\s*(br|/p|/div|/tr|/li)\\b[^>]*>"),
                                                QRegularExpression::CaseInsensitiveOption);
        text.replace(lineTag, QStringLiteral("\r\n"));
        // A letter or "!" must follow the bracket, so "a < 5" is left alone.
        static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*[A-Za-z!][^<>]*>"));
        text.remove(tag);
        // Decoded after the tags are gone, so "&lt;b&gt;" comes out as the text "<b>" and is not
        // removed as a tag.
        text = decodeEntities(text);
    }
    // Comes last because a numeric entity such as "&#27;" may have brought in a control character.
    return withoutControlCharacters(text);
}
