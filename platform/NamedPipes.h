#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Platform {

// Named pipes are FIFOs in a private temporary folder (unpredictable name,
// mode 0700), each FIFO mode 0600. The folder and its FIFOs go away with the
// object.
class FifoFolder
{
public:
    FifoFolder();
    bool isValid() const;
    QString path() const;

    // Creates a FIFO named after baseName (only [A-Za-z0-9_.-] kept, "pipe"
    // when nothing is left; a name used before gets a number) and returns its
    // path; empty on failure, with errorString() set.
    QString createFifo(const QString &baseName);
    QString errorString() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
    int m_counter = 0;
};

// A FIFO whose partner is gone would keep the other side waiting in open()
// for ever. These wake such a waiter without blocking: a reader then reads
// the end of the data, a writer fails at its first write.
// True when a reader had the FIFO open or was waiting to open it; false
// when none was there yet (or fifo is no FIFO).
bool releaseFifoReaders(const QString &fifo);
// False only when fifo is no FIFO.
bool releaseFifoWriters(const QString &fifo);

} // namespace Platform
