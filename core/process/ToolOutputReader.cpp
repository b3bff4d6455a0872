/*
 * Turns the byte chunks of one channel into text and then into lines, carrying over what is
 * incomplete. The decoder holds the bytes of a split character, m_partial the unfinished line, and
 * m_scanned how much of it is known to hold no line end. Chunks must come in order, with finish
 * after the last.
 */
#include "core/process/ToolOutputReader.h"

#include <QTextCodec>
#include <QTextDecoder>

ToolOutputReader::ToolOutputReader()
{
    reset();
}

ToolOutputReader::~ToolOutputReader() = default;

void ToolOutputReader::reset()
{
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_partial.clear();
    m_scanned = 0;
}

QString ToolOutputReader::decode(const QByteArray &bytes)
{
    QString text = m_decoder->toUnicode(bytes);
    text.remove(QChar(0));
    return text;
}

QStringList ToolOutputReader::cutLines(const QString &text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    m_partial += text;
    const QChar *data = m_partial.constData();
    const int size = m_partial.size();
    int lineStart = 0; // the unfinished line always starts the buffer
    for (int i = m_scanned; i < size; ++i) {
        const ushort c = data[i].unicode();
        if (c != '\n' && c != '\r')
            continue;
        // For "a\r\nb\n" lineStart already equals i at the first "\n", so no empty line comes
        // between "a" and "b".
        if (i > lineStart)
            lines << m_partial.mid(lineStart, i - lineStart);
        lineStart = i + 1;
    }
    if (lineStart > 0)
        m_partial.remove(0, lineStart); // what is left came with this read
    m_scanned = m_partial.size();
    return lines;
}

QStringList ToolOutputReader::finish()
{
    QStringList lines;
    if (!m_partial.isEmpty())
        lines << m_partial;
    m_partial.clear();
    m_scanned = 0;
    return lines;
}
