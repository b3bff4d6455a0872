/*
 * Writes, appends and reads text files and turns XML documents and information trees into text.
 * Both XML savers build their text first and hand it to saveTextTo, so the file's ending decides
 * encoding, mark and line ends for them too. xmlDocumentText walks the document itself through
 * writeNode, while dataNodeToXml uses Qt's own output. Failures reach the caller as -1 or as an
 * empty text.
 */
#include "core/helpers/TextFiles.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Case is ignored, so "SCRIPT.AVS" is treated like "script.avs".
bool endsWithAny(const QString &path, std::initializer_list<const char *> endings)
{
    for (const char *ending : endings) {
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray encoded(const QString &text, QTextCodec *codec)
{
    // The byte-order mark is written by the caller where the file type wants one.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    // IgnoreHeader keeps the UTF-8 codec from adding a mark of its own, which would put a second
    // one after the caller's.
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

} // namespace

int saveTextTo(const QString &text, const QString &path)
{
    sendMessage(TOOLS, QStringLiteral("save text to"), path);
    // An empty text does not empty the file: an existing file keeps its content, and the call
    // still counts as a success.
    if (text.isEmpty()) {
        sendMessage(PROCESSING,
                    MessageText(QStringLiteral("Nothing to do,.. saveTextTo %1 called with empty text")).arg(path));
        return 0;
    }
    QString content = text;
    // Line ends are brought down to LF first. Otherwise the later change to CR LF would turn an
    // existing "\r\n" into "\r\r\n".
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString absolute = relativeToAbsolutePath(path);

    // AviSynth scripts and the index and timecode files are read by tools
    // that expect no mark and bare line feeds; the first four and ".idx" are
    // read in the local code page.
    const bool plainText = endsWithAny(absolute, {".ttxt", ".avs", ".meta", ".qp", ".d2v"});
    const bool localCodePage = endsWithAny(absolute, {".avs", ".meta", ".idx", ".qp", ".d2v"});
    QByteArray bytes;
    if (!plainText) {
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
        content.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    QTextCodec *codec = localCodePage ? QTextCodec::codecForLocale() : QTextCodec::codecForName("UTF-8");
    bytes += encoded(content, codec);

    // Unbuffered, so that a short write (a full disk) shows in write()'s
    // count; a buffered flush at commit time can lose it. Without commit the
    // temporary file is discarded and the old file stays.
    QSaveFile file(absolute);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                       && file.write(bytes) == bytes.size() && file.commit();
    if (!saved) {
        sendMessage(ERROR, MessageText(QObject::tr("Failed to saveTextTo %1")).arg(absolute));
        return -1;
    }
    sendMessage(TOOLS, QStringLiteral(" saved text to"), absolute);
    return 0;
}

// The path is opened as given, without relativeToAbsolutePath. A missing file is created. After a
// short write the part already written stays in the file although -1 is returned.
int appendTextTo(const QString &text, const QString &path)
{
    if (text.isEmpty())
        return 0;
    if (path.isEmpty())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return -1;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() ? 0 : -1;
}

QString readTextFrom(const QString &path, const QString &codecName)
{
    // Quotes have to go before the path is resolved, since a leading quote would hide the "./".
    const QString resolved = relativeToAbsolutePath(unquotePath(path));
    if (!QFile::exists(resolved)) {
        sendMessage(ERROR, QObject::tr("couldn't find"), resolved);
        return QString();
    }
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    if (codecName != QLatin1String("auto")) {
        // An unknown codec name is no error; the stream then keeps its default codec.
        if (QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1()))
            stream.setCodec(codec);
    }
    sendMessage(INFO, QStringLiteral(" read all using"), QString::fromLatin1(stream.codec()->name()));
    const QString text = stream.readAll();
    file.close();
    return text;
}

namespace {

// Writes the node and, for an element, everything below it by recursion. Node kinds without a case
// are left out of the output.
void writeNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        const QDomNamedNodeMap attributes = element.attributes();
        QList<QPair<QString, QString>> sorted;
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            sorted << qMakePair(attribute.name(), attribute.value());
        }
        // Attribute names are unique within an element, so the values never decide the order.
        std::sort(sorted.begin(), sorted.end());
        // Attributes have to be written before the first child, because the writer closes the
        // start tag as soon as content follows.
        for (const auto &attribute : sorted)
            writer.writeAttribute(attribute.first, attribute.second);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(writer, child);
        writer.writeEndElement();
        break;
    }
    case QDomNode::TextNode:
        writer.writeCharacters(node.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        writer.writeCDATA(node.nodeValue());
        break;
    case QDomNode::CommentNode:
        writer.writeComment(node.nodeValue());
        break;
    // Qt's DOM holds the XML declaration as a processing instruction named "xml", so it is written
    // here as well.
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        writer.writeProcessingInstruction(instruction.target(), instruction.data());
        break;
    }
    case QDomNode::DocumentTypeNode:
        // Only the name of the document type is kept, without identifiers or an internal subset.
        writer.writeDTD(QLatin1String("<!DOCTYPE ") + node.nodeName() + QLatin1Char('>'));
        break;
    default:
        break;
    }
}

} // namespace

QString xmlDocumentText(const QDomDocument &document)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    // A document can have several top-level nodes, such as a declaration, comments and the root,
    // so all of them are visited.
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        writeNode(writer, node);
    // The writer opens with a line break when no declaration precedes the root.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

int saveXmlTo(const QDomDocument &document, const QString &path)
{
    return saveTextTo(xmlDocumentText(document), path);
}

// Without a node the result still holds the document type line, so saveDataNode writes a file in
// that case too. Attributes are not sorted here as they are in xmlDocumentText.
QString dataNodeToXml(const DataNode *node)
{
    QDomDocument document(QStringLiteral("DataNode"));
    if (node)
        document.appendChild(node->toXml(document));
    return document.toString(1);
}

int saveDataNode(const DataNode *node, const QString &path)
{
    sendMessage(INFO, MessageText(QStringLiteral("saving dataNode to: %1")).arg(path));
    return saveTextTo(dataNodeToXml(node), path);
}
