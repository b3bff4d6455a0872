/*
 * Writes a DOM tree as the text of a timed-text file and brings times and colours into that file's
 * notation. ttxtDocumentText walks the top-level nodes, writeNode descends through the elements,
 * and escaped prepares their text and attribute values. The two formatting functions don't touch
 * the tree, and nothing here keeps state between calls.
 */
#include "subtitles/TimedText.h"

#include <QDomDocument>
#include <QStringList>

#include <algorithm>

void normalizeTtxtTime(QString &time)
{
    // A colon at index 1 means a one-digit hour: "1:02:03.5" becomes "01:02:03.5" here and
    // "01:02:03.500" below. The length is taken afterwards, so it includes the added zero.
    if (time.indexOf(QLatin1Char(':')) == 1)
        time.prepend(QLatin1Char('0'));
    const int length = time.size();
    const int point = time.indexOf(QLatin1Char('.'));
    if (point < 0) {
        time += QStringLiteral(".000");
        return;
    }
    const int fraction = length - point - 1;
    if (fraction < 3)
        time += QString(3 - fraction, QLatin1Char('0'));
}

QString formatTtxtColor(const QString &color)
{
    QString text = color.simplified();
    // Each inserted blank moves the rest by one, so the pair borders 2, 4 and 6 become 2, 5 and 8.
    // The size test keeps insert from padding a short text.
    for (int position : {2, 5, 8}) {
        if (position <= text.size())
            text.insert(position, QLatin1Char(' '));
    }
    return text;
}

namespace {

QString escaped(const QString &value, bool attribute)
{
    QString text;
    text.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A parser turns a bare carriage return into a line feed, and line feeds or tabs in
        // attributes into blanks; written as references they survive. ">" needs escaping just
        // after "]]", which would otherwise end in the forbidden "]]>".
        if (c == QLatin1Char('&'))
            text += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            text += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>') && text.endsWith(QLatin1String("]]")))
            text += QStringLiteral("&gt;");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("&#xd;");
        else if (attribute && c == QLatin1Char('"'))
            text += QStringLiteral("&quot;");
        else if (attribute && c == QLatin1Char('\n'))
            text += QStringLiteral("&#xa;");
        else if (attribute && c == QLatin1Char('\t'))
            text += QStringLiteral("&#x9;");
        else
            text += c;
    }
    return text;
}

void writeNode(QString &out, const QDomNode &node)
{
    if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        out += QStringLiteral("<?") + instruction.target() + QLatin1Char(' ') + instruction.data()
               + QStringLiteral("?>\n");
        return;
    }
    if (node.isComment()) {
        out += QStringLiteral("<!--") + node.toComment().data() + QStringLiteral("-->\n");
        return;
    }
    if (!node.isElement())
        return;
    const QDomElement element = node.toElement();
    out += QLatin1Char('<') + element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names.append(attributes.item(i).nodeName());
    // QDom promises no order for attributes; sorting makes the same tree give the same text.
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names))
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped(element.attribute(name), true)
               + QLatin1Char('"');
    const QDomNodeList children = element.childNodes();
    if (children.isEmpty()) {
        out += QStringLiteral("/>\n");
        return;
    }
    // Line feeds around pure text would become part of it when read back, so such an element stays
    // on one line.
    bool textOnly = true;
    for (int i = 0; i < children.count(); ++i)
        textOnly = textOnly && children.at(i).isText();
    if (textOnly) {
        out += QLatin1Char('>');
        for (int i = 0; i < children.count(); ++i)
            out += escaped(children.at(i).toText().data(), false);
        out += QStringLiteral("</") + element.tagName() + QStringLiteral(">\n");
        return;
    }
    out += QStringLiteral(">\n");
    for (int i = 0; i < children.count(); ++i)
        writeNode(out, children.at(i));
    out += QStringLiteral("</") + element.tagName() + QStringLiteral(">\n");
}

} // namespace

QString ttxtDocumentText(const QDomDocument &document)
{
    QString out;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        writeNode(out, node);
    return out;
}
