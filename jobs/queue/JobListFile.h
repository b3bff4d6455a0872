#pragma once

#include <QFile>
#include <QString>

#include <memory>

class QTextDecoder;

// The file of a job list as its load reads it: in parts of a fixed size,
// each decoded as it arrives (a read of megabytes at once would hold the
// window), as text files are read everywhere: in the local code page unless
// a Unicode byte order mark says otherwise. A character cut between two
// parts comes whole with the later one.
class JobListFile
{
public:
    static constexpr qint64 partSize = 128 * 1024;

    JobListFile();
    ~JobListFile();
    JobListFile(const JobListFile &) = delete;
    JobListFile &operator=(const JobListFile &) = delete;

    // False where it can't be opened.
    bool open(const QString &path);
    // Open until its last part was read.
    bool isOpen() const { return m_file.isOpen(); }
    // The next part's text; once the file's end is reached it is closed.
    QString readPart();

private:
    QFile m_file;
    std::unique_ptr<QTextDecoder> m_decoder;
};
