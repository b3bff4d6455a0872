#include "input/analysers/RawAnalyser.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// A stream header is one short line; anything longer is not YUV4MPEG2.
constexpr qint64 maxHeaderLength = 4096;
// No tool writes wider or taller pictures; the limit also keeps width * height
// within int for everyone who reads the values later.
constexpr qint64 maxPictureSide = 32768;
// Frame-rate terms are unsigned 32-bit numbers in YUV4MPEG2.
constexpr qint64 maxRateTerm = 4294967295LL;

struct Header
{
    QString width;
    QString height;
    QString rate;
    QString aspect;
    QString chroma; // tag text without the "C"
};

Header parseHeader(const QString &line)
{
    Header header;
    const QStringList tags = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &tag : tags) {
        const QString rest = tag.mid(1);
        switch (tag.at(0).unicode()) {
        case 'W': header.width = rest; break;
        case 'H': header.height = rest; break;
        case 'F': header.rate = rest; break;
        case 'A': header.aspect = rest; break;
        case 'C': header.chroma = rest; break;
        default: break;
        }
    }
    return header;
}

// The frames per second of an "F" tag: a ratio of whole numbers, or (as some
// writers put it) one plain number. 0 for anything else, a zero denominator
// included, so no length or bit rate becomes infinite.
double frameRate(const QString &rate)
{
    const QStringList parts = rate.split(QLatin1Char(':'));
    if (parts.size() == 2) {
        qint64 numerator = 0;
        qint64 denominator = 0;
        if (!readWholeNumber(parts.at(0), 0, maxRateTerm, &numerator)
            || !readWholeNumber(parts.at(1), 0, maxRateTerm, &denominator) || denominator == 0)
            return 0;
        return double(numerator) / double(denominator);
    }
    bool ok = false;
    const double plain = rate.toDouble(&ok);
    return ok && std::isfinite(plain) && plain > 0 ? plain : 0;
}

// Bytes of one picture; 0 when the layout is unknown or the size does not
// fit.
qint64 frameSize(qint64 width, qint64 height, const QString &chroma)
{
    if (width <= 0 || height <= 0 || width > maxPictureSide || height > maxPictureSide)
        return 0;
    const QString layout = chroma.isEmpty() ? QStringLiteral("420jpeg") : chroma;
    // "p9" .. "p16" and "mono9" .. "mono16" store two bytes per sample.
    const bool deep = layout.contains(QLatin1Char('p')) && layout.section(QLatin1Char('p'), -1).toInt() > 8;
    const bool deepMono = layout.startsWith(QLatin1String("mono")) && layout.mid(4).toInt() > 8;
    const qint64 sample = deep || deepMono ? 2 : 1;
    qint64 luma = 0;
    if (!checkedMultiply(width, height, &luma))
        return 0;
    qint64 samples = 0;
    if (layout.startsWith(QLatin1String("mono")))
        samples = luma;
    else if (layout.startsWith(QLatin1String("420")))
        samples = luma + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    else if (layout.startsWith(QLatin1String("411")))
        samples = luma + 2 * ((width + 3) / 4) * height;
    else if (layout.startsWith(QLatin1String("422")))
        samples = luma + 2 * ((width + 1) / 2) * height;
    else if (layout == QLatin1String("444alpha"))
        samples = 4 * luma;
    else if (layout.startsWith(QLatin1String("444")))
        samples = 3 * luma;
    qint64 bytes = 0;
    return checkedMultiply(samples, sample, &bytes) ? bytes : 0;
}

// Counts the frames: each is a "FRAME" header line followed by one picture.
// A frame cut short by the end of the file is not counted.
qint64 countFrames(QFile &file, qint64 firstFrame, qint64 pictureSize)
{
    const qint64 size = file.size();
    qint64 position = firstFrame;
    qint64 frames = 0;
    while (position < size && file.seek(position)) {
        const QByteArray frameHeader = file.readLine(maxHeaderLength);
        if (!frameHeader.startsWith("FRAME") || !frameHeader.endsWith('\n'))
            break;
        position += frameHeader.size() + pictureSize;
        if (position > size)
            break;
        ++frames;
    }
    return frames;
}

} // namespace

RawAnalyser::RawAnalyser(QObject *parent)
    : Analyser(parent)
{
    setObjectName(QStringLiteral("RawAnalyser"));
}

void RawAnalyser::fail(const QString &message)
{
    failRun(message);
    reportFailure(message);
    m_input.clear();
    emit finished();
}

void RawAnalyser::start(QString inputfile)
{
    clearFailure();
    if (inputfile.isEmpty()) {
        sendMessage(ERROR, tr("Raw analyser called with an empty input!"));
        failRun(tr("Raw analyser called with an empty input!"));
        emit finished();
        return;
    }
    const QString path = inputfile;
    m_input = path;
    if (!QFileInfo(path).isFile()) {
        fail(tr("%1 does not exist.").arg(path));
        return;
    }
    sendMessage(LOG | STATUS, MessageText(tr("Analyzing %1 with raw analyser,... ")).arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(tr("Couldn't open %1").arg(path));
        return;
    }
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    setValue(QStringLiteral("video_format"), path.mid(dot + 1));

    QByteArray headerBytes = file.readLine(maxHeaderLength);
    const qint64 firstFrame = headerBytes.size();
    const QString headerLine = QString::fromLatin1(headerBytes).trimmed();
    if (!headerLine.contains(QLatin1String("YUV4MPEG2"))) {
        fail(tr("Sorry, only supporting, YUV4MPEG2 raw atm."));
        return;
    }
    const Header header = parseHeader(headerLine);
    qint64 width = 0;
    qint64 height = 0;
    if (!readWholeNumber(header.width, 1, maxPictureSide, &width)
        || !readWholeNumber(header.height, 1, maxPictureSide, &height)) {
        fail(tr("%1 has no usable picture size (width %2, height %3).").arg(path, header.width, header.height));
        return;
    }
    setValue(QStringLiteral("video_width"), QString::number(width));
    setValue(QStringLiteral("video_height"), QString::number(height));

    if (header.chroma.startsWith(QLatin1String("420jpeg"))) {
        setValue(QStringLiteral("video_format"), QStringLiteral("jpeg"));
        setValue(QStringLiteral("video_color"), QStringLiteral("4:2:0"));
    } else if (header.chroma.startsWith(QLatin1String("420paldv"))) {
        setValue(QStringLiteral("video_format"), QStringLiteral("paldv"));
        setValue(QStringLiteral("video_color"), QStringLiteral("4:2:0"));
    } else if (header.chroma.startsWith(QLatin1String("420"))) {
        setValue(QStringLiteral("video_color"), QStringLiteral("4:2:0"));
    } else if (header.chroma.startsWith(QLatin1String("422"))) {
        setValue(QStringLiteral("video_color"), QStringLiteral("4:2:2"));
    } else if (header.chroma.startsWith(QLatin1String("444"))) {
        setValue(QStringLiteral("video_color"), QStringLiteral("4:4:4"));
    }

    setValue(QStringLiteral("video_fps"), QString::number(frameRate(header.rate), 'g', 6));
    // No ratio or 0:0 means unknown, which is taken as square pixels.
    const bool unknownAspect = header.aspect.isEmpty() || header.aspect == QLatin1String("0:0");
    setValue(QStringLiteral("video_aspectRatio"), unknownAspect ? QStringLiteral("1:1") : header.aspect);

    sendMessage(LOG, QStringLiteral(" ") + tr("reading the whole input file to get the frame count,.."));
    const qint64 pictureSize = frameSize(width, height, header.chroma);
    file.close();
    if (pictureSize <= 0) {
        sendMessage(LOG, MessageText(tr("Unknown picture layout in %1, no frames counted.")).arg(path));
        framesCounted(0);
        return;
    }

    // The count reads the whole file: a worker thread does it, and only the
    // number comes back. The task holds no reference to this analyser.
    if (m_counting) {
        m_counting->disconnect(this);
        m_counting->deleteLater(); // an earlier count nobody waits for any more
    }
    auto *watcher = new QFutureWatcher<qint64>(this);
    m_counting = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (watcher != m_counting)
            return;
        m_counting = nullptr;
        watcher->deleteLater();
        framesCounted(watcher->result());
    });
    m_running = 1;
    watcher->setFuture(QtConcurrent::run([path, firstFrame, pictureSize]() -> qint64 {
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly))
            return 0;
        return countFrames(input, firstFrame, pictureSize);
    }));
}

void RawAnalyser::framesCounted(qint64 frames)
{
    m_running = 0;
    setValue(QStringLiteral("video_framecount"), QString::number(frames));

    const double fps = value(QStringLiteral("video_fps")).toDouble();
    const double length = fps > 0 ? value(QStringLiteral("video_framecount")).toDouble() / fps : 0.0;
    setValue(QStringLiteral("video_length"), QString::number(length, 'g', 6));
    const int bitrate = length > 0 ? bitrateForSize(fileSize(m_input), length) : 0;
    setValue(QStringLiteral("video_bitrate"), QString::number(bitrate));

    sendMessage(ANALYSIS, QStringLiteral("  ") + objectName() + QStringLiteral(" finished, mode"), m_mode);
    emit finished();
}
