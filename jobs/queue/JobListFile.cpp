/*
 * Reads a list file part by part through one decoder, which is chosen from the first part and
 * carries unfinished characters over to the next.
 */
#include "jobs/queue/JobListFile.h"

#include <QTextCodec>

JobListFile::JobListFile() = default;

JobListFile::~JobListFile() = default;

bool JobListFile::open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::ReadOnly);
}

QString JobListFile::readPart()
{
    if (!m_file.isOpen())
        return QString();
    const QByteArray part = m_file.read(partSize);
    // The first part tells the encoding.
    if (!m_decoder)
        m_decoder.reset(QTextCodec::codecForUtfText(part, QTextCodec::codecForLocale())->makeDecoder());
    // A file of exactly two parts is closed only by a third, empty read.
    if (part.size() < partSize)
        m_file.close();
    return m_decoder->toUnicode(part);
}
