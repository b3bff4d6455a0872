#pragma once

#include <QIODevice>
#include <QVector>

// Read-only device that presents the packets of one PID of a Blu-ray
// transport stream (192-byte packets: 4-byte arrival time stamp, then the
// 188-byte TS packet) as one byte stream: bytes 7 to 191 of every packet of
// that PID, in file order, others skipped. No PES interpretation: scanners
// look for byte patterns, which the slices keep.
//
// The file device is opened read-only here and closed on destruction, but not
// deleted; it must outlive this device. Open this device itself read-only and
// read it; a short read is the end of the stream (or a broken packet, reported
// as an ERROR). The device reports no size.
class DtsHDIoDevice : public QIODevice
{
    Q_OBJECT
public:
    DtsHDIoDevice(QIODevice *file, int pid);
    ~DtsHDIoDevice() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    static constexpr int packetSize = 192;
    static constexpr int packetsPerBlock = 100;

    int m_pid;
    int m_position = 0;
    int m_fill = 0;
    QVector<char> m_buffer;
    QIODevice *m_file;
};
