/*
 * Writes a value as a marker plus percent-encoded UTF-8 and reads it back strictly.
 * fromEscapedValue checks the characters first, then the decoded bytes, and sets the result only
 * after both checks pass.
 */
#include "core/helpers/EscapedText.h"

#include <algorithm>

#include <QByteArray>
#include <QTextCodec>

namespace {

QString escapeMarker()
{
    return QStringLiteral("%%");
}

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isUnreserved(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '.'
           || u == '_' || u == '~';
}

} // namespace

QString escapedValue(const QString &value)
{
    return escapeMarker() + QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

bool looksEscaped(QStringView text)
{
    return text.startsWith(escapeMarker());
}

bool fromEscapedValue(const QString &text, QString *value)
{
    if (!looksEscaped(text)) {
        *value = text;
        return true;
    }
    const QStringRef encoded = text.midRef(escapeMarker().size());
    for (int i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (c == QLatin1Char('%')) {
            // Two hex digits must follow each "%". In "%%a%2" the encoded part is "a%2": its "%"
            // is at 1, and 1 + 2 reaches the size 3, so the text is refused.
            if (i + 2 >= encoded.size() || !isHexDigit(encoded.at(i + 1)) || !isHexDigit(encoded.at(i + 2)))
                return false;
            i += 2;
        } else if (!isUnreserved(c)) {
            return false;
        }
    }
    const QByteArray utf8 = QByteArray::fromPercentEncoding(encoded.toLatin1());
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(utf8.constData(), utf8.size(), &state);
    // Well-formed escapes can still spell broken UTF-8: "%%%FF" leaves an invalid character, and
    // "%%%C3" a sequence that lacks its second byte.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    *value = decoded;
    return true;
}

bool holdsControlCharacter(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(), isControlCharacter);
}
