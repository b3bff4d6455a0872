// The bitrate of the DTS-HD extension substreams of a stream in m2ts files,
// added to the stream's core bitrate.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/Sizes.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/DtsHDIoDevice.h"

#include <QFile>

namespace {

// Sync word of an extension substream, followed by 00 03.
const QByteArray syncPattern = QByteArray::fromHex("645820250003");
constexpr qint64 readUnit = 1048576;
// The count is tested with > before each search, so a restricted scan ends after pattern 10001.
constexpr int patternLimit = 10000;

} // namespace

// Changes the Bit rate only of a stream whose Format is exactly dts-hd, and only when its length
// and the computed extension rate are both positive. The new rate is built from the stored one, so
// a second call on the same stream would add the extension again.
void VdxFileInfoCollector::addDtsHDExtensionBitrate(const QString &input, DataNode *stream)
{
    if (!stream || input.isEmpty())
        return;
    const DataNode *format = childOf(stream, QStringLiteral("Format"));
    if (!format || format->value() != QLatin1String("dts-hd"))
        return;
    sendMessage(LOG, QStringLiteral("  ") + tr("calculating dts-core bitrate"));
    const double length = valueOf(stream, QStringLiteral("Length")).toDouble();
    sendMessage(ANALYSIS, QStringLiteral("calculating dts-hd extension size for"), stream->value());
    // The node's own value is the pid in decimal; text that is no number gives 0.
    const int pid = stream->value().trimmed().toInt();
    qint64 size = 0;
    // A playlist's size is the sum over its clips, each scanned and extrapolated on its own; a
    // clip that can't be opened adds 0.
    if (m_isMpls) {
        for (const QString &clip : qAsConst(m_playlistItems))
            size += dtsHDExtensionSize(clip, pid);
    } else {
        size = dtsHDExtensionSize(input, pid);
    }
    const int extension = length > 0 ? bitrateForSize(size, length) : 0;
    sendMessage(ANALYSIS, QStringLiteral(" -> dts extension size overhead: "), size);
    sendMessage(ANALYSIS, QStringLiteral(" -> dts extension bitrate: "), extension);
    if (length <= 0 || extension <= 0)
        return;
    const double bitrate = valueOf(stream, QStringLiteral("Bit rate")).toDouble() + extension;
    addOrOverwriteValue(stream, QStringLiteral("Bit rate"), QString::number(bitrate, 'g', 6));
}

qint64 VdxFileInfoCollector::dtsHDExtensionSize(const QString &file, int pid)
{
    sendMessage(ANALYSIS, QStringLiteral("calculateDTSExtension for ") + file + QStringLiteral(" and pid"), pid);
    QFile source(file);
    sendMessage(ANALYSIS, QStringLiteral("opening ") + file + QStringLiteral(" with m2tsDevice and pid"), pid);
    DtsHDIoDevice device(&source, pid);
    // A QFile starts closed and nothing here opens it, so the first test relies on the device's
    // constructor having done so.
    if (!source.isOpen() || !device.open(QIODevice::ReadOnly)) {
        sendMessage(LOG, MessageText(tr("Couldn't open %1 in read only mode.")).arg(file));
        return 0;
    }
    // The unread part of the buffer starts at cursor; it is moved to the
    // front only when more is read, so taking a substream costs no copy.
    QByteArray buffer;
    int cursor = 0;
    int found = 0;
    qint64 sum = 0;
    const auto available = [&buffer, &cursor] { return buffer.size() - cursor; };
    // The read may return fewer bytes than wanted, so available() has to be tested again after
    // each call.
    const auto fill = [&](qint64 wanted) {
        buffer.remove(0, cursor);
        cursor = 0;
        buffer += device.read(wanted);
    };
    forever {
        if (m_restrictDtsHDAnalyse && found > patternLimit)
            break;
        if (available() < syncPattern.size() + 3)
            fill(readUnit - available());
        if (available() < syncPattern.size() + 3)
            break;
        const int at = buffer.indexOf(syncPattern, cursor);
        if (at < 0) {
            // A pattern cut by the end of this read is found after the next.
            cursor = buffer.size() - (syncPattern.size() - 1);
            // Five of the pattern's six bytes stay unread. That is below the nine the loop needs,
            // so the next pass reads more, or ends the scan when nothing comes.
            continue;
        }
        ++found;
        cursor = at + syncPattern.size();
        if (available() < 3)
            fill(readUnit - available());
        if (available() < 3)
            break;
        const auto b0 = quint8(buffer.at(cursor));
        const auto b1 = quint8(buffer.at(cursor + 1));
        const auto b2 = quint8(buffer.at(cursor + 2));
        const int n = ((b0 & 0xF0) << 3) | ((b1 >> 1) & 0x78) | (b2 >> 5);
        if (available() >= n + 3) {
            // The three size bytes are skipped but not counted. For example 12 34 56 (hex) gives
            // 128 + 24 + 2 = 154: cursor moves by 157, sum grows by 154.
            cursor += n + 3;
            sum += n;
            continue;
        }
        fill(n - available());
        const bool complete = available() >= n;
        buffer.clear();
        cursor = 0;
        if (!complete)
            break;
        sum += n;
    }
    const qint64 position = source.pos();
    const qint64 fileSize = source.size();
    // A scan that stopped early is scaled up by file position: 2 MB found in the first 100 MB of a
    // 1000 MB file becomes 20 MB. Position 0 is excluded because it is the divisor.
    if (position > 0 && position != fileSize) {
        sum = toInt64Clamped(double(sum) * double(fileSize) / double(position));
        sendMessage(INFO, MessageText(tr("Analysed the first %1MB")).arg(QString::number(bytesToMB(position), 'g', 6)));
    }
    device.close();
    return sum;
}
