#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTextDecoder;

// One output channel of a tool: decoded as UTF-8 as if it had arrived all at
// once (a character split between two reads waits for the rest; invalid bytes
// become replacement characters; NUL characters of binary garbage are
// dropped) and cut into lines at "\n" and "\r" (tools end progress lines with
// "\r" alone). Only complete lines are handed out; empty ones are dropped.
//
// Only the text that arrived since the last read is scanned and the
// unfinished line is never copied or scanned again, so the work stays linear
// in the output however long a line grows.
class ToolOutputReader
{
public:
    ToolOutputReader();
    ~ToolOutputReader();
    ToolOutputReader(const ToolOutputReader &) = delete;
    ToolOutputReader &operator=(const ToolOutputReader &) = delete;

    // The text of one read.
    QString decode(const QByteArray &bytes);
    // Appends decoded text; returns the lines it completes, without line ends.
    QStringList cutLines(const QString &text);
    QStringList add(const QByteArray &bytes) { return cutLines(decode(bytes)); }
    // The unfinished last line, when there is one; starts over afterwards.
    QStringList finish();
    void reset();

private:
    std::unique_ptr<QTextDecoder> m_decoder;
    QString m_partial;
    int m_scanned = 0;
};
