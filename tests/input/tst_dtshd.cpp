/*
 * Feeds DtsHDIoDevice with hand-made 192-byte packets and checks that reading from it yields only
 * the payload of the selected PID. The helpers packet and payload build the input and the expected
 * bytes from the same PID and serial number, so the tests can compare whole streams. The remaining
 * tests cover the ends of a stream, a broken sync byte, refused writes and an input that cannot be
 * opened.
 */
#include "input/AnalyserTestKit.h"

#include "input/analysers/DtsHDIoDevice.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One 192-byte packet: time stamp, sync byte, flags + PID, then 185 bytes
// that tell packets apart.
QByteArray packet(int pid, int serial, quint8 flags = 0x40)
{
    QByteArray bytes(192, '\0');
    bytes[0] = char(serial); // arrival time stamp, never delivered
    bytes[4] = char(0x47);
    // The 13-bit PID is spread over two bytes: 0x1181 with flags 0x40 gives 0x51 here and 0x81 in
    // the next byte.
    bytes[5] = char(flags | ((pid >> 8) & 0x1f));
    bytes[6] = char(pid & 0xff);
    // As 31 is odd, the pattern repeats only after 256 serials. The selected packets are three
    // serials apart, so within 450 packets no two of them carry the same payload, and a lost or
    // swapped packet shows.
    for (int i = 7; i < 192; ++i)
        bytes[i] = char((serial * 31 + i) & 0xff);
    return bytes;
}

QByteArray payload(const QByteArray &packetBytes)
{
    return packetBytes.mid(7);
}

// A read shorter than the chunk is taken as the end. When the total is an exact multiple of the
// chunk, one more read returns nothing and ends the loop.
QByteArray readAllIn(QIODevice &device, int chunk)
{
    QByteArray result;
    for (;;) {
        const QByteArray part = device.read(chunk);
        result += part;
        if (part.size() < chunk)
            return result;
    }
}

} // namespace

class TestDtsHd : public QObject
{
    Q_OBJECT
private slots:
    void deliversSelectedPacketsOnly_data();
    void deliversSelectedPacketsOnly();
    void readsFromAFile();
    void incompleteLastPacketIsDropped();
    void brokenSyncByteEndsStream();
    void writingIsRefused();
    void unopenableFileGivesNothing();
};

void TestDtsHd::deliversSelectedPacketsOnly_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("packets");
    QTest::newRow("large reads") << 0x1100 << 65536 << 30;
    // Ten selected packets give 1850 bytes, so chunks of 100 end in the middle of the 185-byte
    // payloads and the device must remember its place between reads.
    QTest::newRow("reads inside packets") << 0x1100 << 100 << 30;
    QTest::newRow("low byte above 0x80") << 0x1181 << 4096 << 30;
    QTest::newRow("more than one block") << 0x1100 << 777 << 450;
}

void TestDtsHd::deliversSelectedPacketsOnly()
{
    QFETCH(int, pid);
    QFETCH(int, chunk);
    QFETCH(int, packets);
    QByteArray file;
    QByteArray expected;
    for (int i = 0; i < packets; ++i) {
        // Every third packet belongs to the stream; the others to a PID that
        // differs only in the bits above the low byte, and to video.
        const int packetPid = i % 3 == 0 ? pid : (i % 3 == 1 ? (pid ^ 0x0100) : 0x1011);
        // The serials of the selected packets are 0, 3, 6 and so on, so both flag values occur
        // among them. A device that took the flag bits for part of the PID would lose half of its
        // packets.
        const QByteArray bytes = packet(packetPid, i, i % 2 ? 0x40 : 0x00);
        file += bytes;
        if (packetPid == pid)
            expected += payload(bytes);
    }
    QBuffer buffer(&file);
    DtsHDIoDevice device(&buffer, pid);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(readAllIn(device, chunk), expected);
}

void TestDtsHd::readsFromAFile()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("00001.m2ts")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(packet(0x1011, 0) + packet(0x1100, 1) + packet(0x1100, 2));
    file.close();
    MessageRecorder messages;
    {
        // The file is handed over closed; the device opens it itself and has to close it again
        // when it is destroyed at the end of this block.
        DtsHDIoDevice device(&file, 0x1100);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(device.readAll(), payload(packet(0x1100, 1)) + payload(packet(0x1100, 2)));
    }
    QVERIFY(!file.isOpen()); // closed, not deleted
    QCOMPARE(messages.texts(INFO), QStringList{QStringLiteral("DtsHDIoDevice for pid: 4352")});
    QCOMPARE(messages.texts(ANALYSIS).last(), QStringLiteral("Closed inputDevice."));
}

void TestDtsHd::incompleteLastPacketIsDropped()
{
    QByteArray file = packet(0x1100, 0) + packet(0x1100, 1);
    // 150 of 192 bytes: the PID can be read, but the payload is cut off, so nothing of this packet
    // may be delivered.
    file += packet(0x1100, 2).left(150);
    QBuffer buffer(&file);
    DtsHDIoDevice device(&buffer, 0x1100);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(readAllIn(device, 4096), payload(packet(0x1100, 0)) + payload(packet(0x1100, 1)));
}

void TestDtsHd::brokenSyncByteEndsStream()
{
    QByteArray broken = packet(0x1100, 2);
    broken[4] = 'X';
    QByteArray file = packet(0x1100, 0) + packet(0x1100, 1) + broken + packet(0x1100, 3);
    QBuffer buffer(&file);
    MessageRecorder messages;
    DtsHDIoDevice device(&buffer, 0x1100);
    // Unbuffered sends the reads to the device instead of QIODevice's own buffer. The number of
    // errors checked below, two after two reads, depends on that. The intact packet behind the
    // broken one must not appear.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QCOMPARE(device.read(4096), payload(packet(0x1100, 0)) + payload(packet(0x1100, 1)));
    QCOMPARE(device.read(4096), QByteArray()); // stays at the broken packet
    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(0), QStringLiteral("Input is broken,..\r\n"
                                          "Some headers are broken, remuxing the input might help.\r\n"
                                          "One of the dts(-hd) audio streams could not analysed,...\r\n"
                                          "It's recommend to not try to process this file, as it is atm., with Vidrax."));
}

void TestDtsHd::writingIsRefused()
{
    QByteArray file = packet(0x1100, 0);
    QBuffer buffer(&file);
    MessageRecorder messages;
    DtsHDIoDevice device(&buffer, 0x1100);
    // Opened for writing as well, because on a read-only device QIODevice::write() returns -1 by
    // itself and the device's own message would not appear.
    QVERIFY(device.open(QIODevice::ReadWrite));
    QCOMPARE(device.write("abc"), qint64(-1));
    QCOMPARE(messages.texts(ERROR), QStringList{QStringLiteral("Write data is not supported!")});
}

void TestDtsHd::unopenableFileGivesNothing()
{
    QTemporaryDir folder;
    QFile missing(folder.filePath(QStringLiteral("missing.m2ts")));
    MessageRecorder messages;
    DtsHDIoDevice device(&missing, 0x1100);
    // The constructor already tries the input and reports the failure. Opening the device still
    // succeeds; the failure shows as an empty read.
    QVERIFY(messages.texts(INFO).contains(QStringLiteral("Couldn't open input device in readOnly mode!")));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(device.read(4096), QByteArray());
}

QTEST_GUILESS_MAIN(TestDtsHd)
#include "tst_dtshd.moc"
