#include "core/helpers/TextFiles.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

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
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

} // namespace

int saveTextTo(const QString &text, const QString &path)
{
    sendMessage(TOOLS, QStringLiteral("save text to"), path);
    if (text.isEmpty()) {
        sendMessage(PROCESSING,
                    QStringLiteral("Nothing to do,.. saveTextTo %1 called with empty text").arg(path));
        return 0;
    }
    QString content = text;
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
        sendMessage(ERROR, QObject::tr("Failed to saveTextTo %1").arg(absolute));
        return -1;
    }
    sendMessage(TOOLS, QStringLiteral(" saved text to"), absolute);
    return 0;
}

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
        if (QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1()))
            stream.setCodec(codec);
    }
    sendMessage(INFO, QStringLiteral(" read all using"), QString::fromLatin1(stream.codec()->name()));
    const QString text = stream.readAll();
    file.close();
    return text;
}

int saveXmlTo(const QDomDocument &document, const QString &path)
{
    return saveTextTo(document.toString(1), path);
}

QString dataNodeToXml(const DataNode *node)
{
    QDomDocument document(QStringLiteral("DataNode"));
    if (node)
        document.appendChild(node->toXml(document));
    return document.toString(1);
}

int saveDataNode(const DataNode *node, const QString &path)
{
    sendMessage(INFO, QStringLiteral("saving dataNode to: %1").arg(path));
    return saveTextTo(dataNodeToXml(node), path);
}
