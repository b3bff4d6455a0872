#pragma once

#include <QString>
#include <QVector>

// A message built from a program-authored form, which may hold markup
// (<b>, <br/>), and outside values (file names, tool output, tags) that
// never do. arg() works like QString::arg, but the value stays plain text:
// control characters other than tab and line feed are dropped, and where
// the message will be shown as rich text the value is HTML-escaped, so a
// name like "<b>x</b>.mkv" is shown as written. Values are never scanned for
// markers themselves, so a "%2" inside a file name stays as it is.
//
// toString() gives the text the message channel carries: when neither the
// form nor a value would make the text look like rich text, the plain text
// exactly; otherwise rich text that every view (log, boxes) renders as such.
class MessageText
{
public:
    explicit MessageText(const QString &form);

    MessageText arg(const QString &a) const;
    MessageText arg(const QString &a, const QString &b) const;
    MessageText arg(const QString &a, const QString &b, const QString &c) const;
    MessageText arg(const QString &a, const QString &b, const QString &c, const QString &d) const;
    MessageText arg(const QString &a, const QString &b, const QString &c, const QString &d,
                    const QString &e) const;
    MessageText arg(const char *a) const { return arg(QString::fromUtf8(a)); }
    MessageText arg(QChar a) const { return arg(QString(a)); }
    MessageText arg(int a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const;
    MessageText arg(uint a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const;
    MessageText arg(long a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const;
    MessageText arg(ulong a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const;
    MessageText arg(qlonglong a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const;
    MessageText arg(qulonglong a, int fieldWidth = 0, int base = 10, QChar fill = QLatin1Char(' ')) const;
    MessageText arg(double a, int fieldWidth = 0, char format = 'g', int precision = -1,
                    QChar fill = QLatin1Char(' ')) const;

    // Program-authored text after the message (may hold markup).
    MessageText operator+(const QString &form) const;
    MessageText operator+(QChar form) const { return *this + QString(form); }
    MessageText operator+(const MessageText &other) const;

    QString toString() const;

    // "<label><separator><value>" with label and value as outside text, as
    // MessageText("%1<separator>%2").arg(label, value) gives it; the form of
    // every labelled trace, made without scanning for markers.
    static MessageText labelled(const QString &label, const QString &separator, const QString &value);

    // Outside text as plain text: control characters other than tab and
    // line feed removed (a CR LF or lone CR becomes a line feed).
    static QString withoutControlCharacters(const QString &text);
    // Outside text for a rich-text message: cleaned, HTML-escaped, line
    // feeds as <br/>.
    static QString escaped(const QString &text);
    // A message as the console shows it: markup removed and entities
    // decoded where the text is rich text, "<br/>" as a line end, and no
    // control characters other than tab and line feed.
    static QString plainText(const QString &message);

    friend MessageText operator+(const QString &form, const MessageText &text) { return MessageText(form) + text; }
    friend MessageText operator+(QChar form, const MessageText &text) { return MessageText(QString(form)) + text; }

private:
    struct Part
    {
        QString text;
        bool outside = false;
    };
    MessageText substitute(const QString &value) const;
    QVector<Part> m_parts;
};
