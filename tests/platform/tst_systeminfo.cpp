/*
 * Checks the platform code that describes the running system and the code that tells 32-bit
 * executables from 64-bit ones. Each bitness row names either a real file or the bytes of a
 * made-up one; the test writes such bytes into a temporary folder first, then compares the
 * reported width with the expected one. The ELF and PE bytes come from small builders that fill in
 * only the fields a row varies, so the damaged rows differ from the good ones in one known place.
 */
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Qt Test keeps column values by meta type, so the enum has to be declared before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(Platform::Bitness)

class TestSystemInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void systemTextNamesSystemAndCpu();
    void bitness_data();
    void bitness();

private:
    QTemporaryDir m_dir;
};

namespace {

// Taken from the pointer size of this build. The /bin/ls row therefore expects the system's own
// tools to have the same width as the test program.
const Platform::Bitness OwnBitness = sizeof(void *) == 8 ? Platform::Bitness::Bits64 : Platform::Bitness::Bits32;

void putLe16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

void putLe32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

QByteArray elfHeader(char elfClass)
{
    QByteArray bytes(64, '\0');
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the E of ELF would be read as part of the escape.
    bytes.replace(0, 4, "\x7f" "ELF");
    bytes[4] = elfClass;
    bytes[5] = 1; // little endian
    bytes[6] = 1; // version
    return bytes;
}

// A DOS stub pointing at a PE header at newHeader: signature, COFF header
// with the machine, then (unless magic is 0) an optional header.
QByteArray peImage(quint32 newHeader, const QByteArray &signature, quint16 machine, quint16 magic)
{
    QByteArray bytes(64, '\0');
    bytes.replace(0, 2, "MZ");
    putLe32(bytes, 0x3c, newHeader);
    // A far offset stays in the 64-byte stub without any header behind it. This gives files that
    // point beyond their own end and avoids allocating up to 4 GiB.
    if (newHeader > 0x10000)
        return bytes;
    // 24 bytes are the 4 of the signature and the 20 of the COFF header. With newHeader 0x80 the
    // file ends at 128 + 24 = 152 bytes.
    bytes.resize(int(newHeader) + 24);
    bytes.replace(int(newHeader), 4, signature);
    putLe16(bytes, int(newHeader) + 4, machine);
    if (magic != 0) {
        bytes.resize(int(newHeader) + 24 + 224);
        putLe16(bytes, int(newHeader) + 24, magic);
    }
    return bytes;
}

// The explicit length keeps the two zero bytes; without it the array would end after "PE".
const QByteArray PeSignature("PE\0\0", 4);

} // namespace

void TestSystemInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestSystemInfo::systemTextNamesSystemAndCpu()
{
    const QString text = Platform::systemText();
    QVERIFY2(text.contains(QSysInfo::prettyProductName()), qPrintable(text));
    QVERIFY2(text.contains(QSysInfo::currentCpuArchitecture()), qPrintable(text));
}

void TestSystemInfo::bitness_data()
{
    QTest::addColumn<QString>("realFile");   // read as it is when set
    QTest::addColumn<QByteArray>("content"); // else written to a file first
    QTest::addColumn<Platform::Bitness>("expected");
    using B = Platform::Bitness;
    const QByteArray none;

    QTest::newRow("/bin/ls") << "/bin/ls" << none << OwnBitness;
    QTest::newRow("this test program") << QCoreApplication::applicationFilePath() << none << OwnBitness;
    QTest::newRow("shell script") << "" << QByteArray("#!/bin/sh\nexit 0\n") << B::Unknown;
    QTest::newRow("missing file") << "/nonexistent/tool" << none << B::Unknown;
    QTest::newRow("folder") << "/usr/bin" << none << B::Unknown;
    QTest::newRow("empty file") << "" << QByteArray("") << B::Unknown;

    QTest::newRow("ELF32") << "" << elfHeader(1) << B::Bits32;
    QTest::newRow("ELF64") << "" << elfHeader(2) << B::Bits64;
    QTest::newRow("ELF without class") << "" << elfHeader(0) << B::Unknown;
    // Eight bytes still hold the magic and the class byte at index 4, yet a header this short must
    // not be judged.
    QTest::newRow("ELF cut short") << "" << elfHeader(2).left(8) << B::Unknown;

    QTest::newRow("PE32 i386") << "" << peImage(0x80, PeSignature, 0x014c, 0x10b) << B::Bits32;
    QTest::newRow("PE32+ x86-64") << "" << peImage(0x80, PeSignature, 0x8664, 0x20b) << B::Bits64;
    QTest::newRow("PE32+ ARM64") << "" << peImage(0x40, PeSignature, 0xaa64, 0x20b) << B::Bits64;
    QTest::newRow("magic decides over machine") << "" << peImage(0x80, PeSignature, 0x8664, 0x10b) << B::Bits32;
    QTest::newRow("no optional header, x86-64") << "" << peImage(0x80, PeSignature, 0x8664, 0) << B::Bits64;
    QTest::newRow("no optional header, i386") << "" << peImage(0x80, PeSignature, 0x014c, 0) << B::Bits32;
    QTest::newRow("unknown machine") << "" << peImage(0x80, PeSignature, 0x1234, 0) << B::Unknown;
    QTest::newRow("NE signature") << "" << peImage(0x80, QByteArray("NE\0\0", 4), 0x014c, 0x10b) << B::Unknown;
    QTest::newRow("header beyond end") << "" << peImage(0x20000, PeSignature, 0x8664, 0x20b) << B::Unknown;
    // In 32-bit arithmetic 0xfffffff0 + 24 wraps round to 8, which would look like an offset
    // inside the file.
    QTest::newRow("header offset near 4 GiB") << "" << peImage(0xfffffff0u, PeSignature, 0x8664, 0x20b) << B::Unknown;
    // 32 bytes in all, so the file ends before the header offset field at 0x3c.
    QTest::newRow("DOS stub only") << "" << QByteArray("MZ") + QByteArray(30, '\0') << B::Unknown;
}

void TestSystemInfo::bitness()
{
    QFETCH(QString, realFile);
    QFETCH(QByteArray, content);
    QFETCH(Platform::Bitness, expected);
    QString path = realFile;
    if (path.isEmpty()) {
        // The row's name becomes the file name, which keeps the rows apart: "PE32+ i386" would
        // give "PE32+_i386". Names with a slash occur only in rows that set realFile and never get
        // here.
        path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        // The file object ends with this block, which flushes and closes it before the bitness is
        // read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    QCOMPARE(Platform::executableBitness(path), expected);
}

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
