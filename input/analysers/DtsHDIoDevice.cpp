#include "input/analysers/DtsHDIoDevice.h"

#include "core/messaging/Messaging.h"

#include <cstring>

DtsHDIoDevice::DtsHDIoDevice(QIODevice *file, int pid)
    : m_pid(pid)
    , m_buffer(packetSize * packetsPerBlock)
    , m_file(file)
{
    setObjectName(QStringLiteral("DtsHDIoDevice"));
    sendMessage(INFO, MessageText(tr("DtsHDIoDevice for pid: %1")).arg(pid));
    const bool readable = m_file && m_file->isOpen() && m_file->isReadable();
    if (!readable && !(m_file && m_file->open(QIODevice::ReadOnly)))
        sendMessage(INFO, tr("Couldn't open input device in readOnly mode!"));
}

DtsHDIoDevice::~DtsHDIoDevice()
{
    if (m_file)
        m_file->close();
    sendMessage(ANALYSIS, QStringLiteral("Closed inputDevice."));
}

qint64 DtsHDIoDevice::readData(char *data, qint64 maxSize)
{
    const auto byte = [this](int offset) { return static_cast<unsigned char>(m_buffer.at(m_position + offset)); };
    qint64 delivered = 0;
    while (delivered < maxSize) {
        int available = 0;
        if (m_position % packetSize != 0) {
            available = packetSize - m_position % packetSize;
        } else {
            for (;;) {
                if (m_position == m_fill) {
                    m_position = 0;
                    qint64 read = m_file && m_file->isReadable() ? m_file->read(m_buffer.data(), m_buffer.size()) : 0;
                    if (read < 0)
                        read = 0;
                    m_fill = int(read - read % packetSize); // an incomplete last packet is dropped
                }
                if (m_fill == 0)
                    break;
                if (byte(4) != 0x47) {
                    sendMessage(ERROR, tr("Input is broken,..") + QStringLiteral("\r\n")
                                           + tr("Some headers are broken, remuxing the input might help.")
                                           + QStringLiteral("\r\n")
                                           + tr("One of the dts(-hd) audio streams could not analysed,...")
                                           + QStringLiteral("\r\n")
                                           + tr("It's recommend to not try to process this file, as it is atm., "
                                                "with Vidrax."));
                    break;
                }
                const int pid = ((byte(5) & 0x1f) << 8) | byte(6);
                if (pid != m_pid) {
                    m_position += packetSize;
                    continue;
                }
                m_position += 7;
                available = packetSize - 7;
                break;
            }
        }
        const qint64 n = qMin<qint64>(available, maxSize - delivered);
        if (n == 0)
            break;
        std::memcpy(data + delivered, m_buffer.constData() + m_position, size_t(n));
        m_position += int(n);
        delivered += n;
    }
    return delivered;
}

qint64 DtsHDIoDevice::writeData(const char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    sendMessage(ERROR, tr("Write data is not supported!"));
    return -1;
}
