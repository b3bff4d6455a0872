#include "platform/SystemInfo.h"

#include <QFile>
#include <QSysInfo>
#include <QtEndian>

namespace Platform {

namespace {

constexpr int ElfIdentSize = 16;
constexpr int ElfClassOffset = 4;
constexpr int DosHeaderSize = 64;
constexpr int DosNewHeaderOffset = 0x3c;
// "PE\0\0", the COFF header (machine first) and the optional header's magic.
constexpr int PeSignatureSize = 4;
constexpr int PeMachineOffset = 4;
constexpr int PeOptionalMagicOffset = 24;

quint16 readLe16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 readLe32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

Bitness elfBitness(const QByteArray &head)
{
    if (head.size() < ElfIdentSize)
        return Bitness::Unknown;
    switch (head.at(ElfClassOffset)) {
    case 1: return Bitness::Bits32;
    case 2: return Bitness::Bits64;
    default: return Bitness::Unknown;
    }
}

Bitness peBitness(QFile &file, const QByteArray &dosHeader)
{
    if (dosHeader.size() < DosHeaderSize)
        return Bitness::Unknown;
    const quint32 newHeader = readLe32(dosHeader, DosNewHeaderOffset);
    if (qint64(newHeader) + PeOptionalMagicOffset > file.size() || !file.seek(newHeader))
        return Bitness::Unknown;
    const QByteArray pe = file.read(PeOptionalMagicOffset + 2);
    if (pe.size() < PeOptionalMagicOffset || !pe.startsWith(QByteArray("PE\0\0", PeSignatureSize)))
        return Bitness::Unknown;

    // The optional header says which image format it is; an image without
    // one still names its machine.
    if (pe.size() >= PeOptionalMagicOffset + 2) {
        switch (readLe16(pe, PeOptionalMagicOffset)) {
        case 0x10b: return Bitness::Bits32;
        case 0x20b: return Bitness::Bits64;
        default: break;
        }
    }
    switch (readLe16(pe, PeMachineOffset)) {
    case 0x014c: // i386
    case 0x01c0: // ARM
    case 0x01c4: // ARMv7 Thumb-2
        return Bitness::Bits32;
    case 0x8664: // x86-64
    case 0xaa64: // ARM64
    case 0x0200: // Itanium
        return Bitness::Bits64;
    default:
        return Bitness::Unknown;
    }
}

} // namespace

QString systemText()
{
    return QStringLiteral("%1, %2").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
}

QString registryValue(const QString &, const QString &)
{
    return QString();
}

QStringList dotNetVersions()
{
    return QStringList();
}

QStringList videoForWindowsDecoders()
{
    return QStringList();
}

Bitness executableBitness(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Bitness::Unknown;
    const QByteArray head = file.read(DosHeaderSize);
    if (head.startsWith("\x7f" "ELF"))
        return elfBitness(head);
    if (head.startsWith("MZ"))
        return peBitness(file, head);
    return Bitness::Unknown;
}

} // namespace Platform
