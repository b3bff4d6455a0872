#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The settings x264 really used, as it writes them into the stream it made
// ("options: ..."); empty when the file cannot be read or holds none.
inline QString x264StreamOptions(const QString &stream)
{
    QFile file(stream);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const int start = bytes.indexOf("options: ");
    if (start < 0)
        return QString();
    const int end = bytes.indexOf('\0', start);
    return QString::fromLatin1(bytes.mid(start, end < 0 ? -1 : end - start));
}
