/*
 * Describes how a stream's frame times are to be read, and turns the reader's raw output into a
 * "timecode format v2" text. A request travels as one line of seven words, written by toText and
 * parsed by fromText. readerCall gives the command that writes the raw file, and
 * adjustedFrameTimes sorts, cuts and shifts the stamps found in it. The request's times are
 * milliseconds; its window decides which stamps stay and what is subtracted from them.
 */
#include "calls/video/FrameTimesRequest.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PacketTimes.h"
#include "core/helpers/PathHelpers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString tag = QStringLiteral("FRAMETIMES");

QString windowWord(FrameTimesRequest::Window window)
{
    switch (window) {
    case FrameTimesRequest::Window::FromZero:
        return QStringLiteral("zero");
    case FrameTimesRequest::Window::Cut:
        return QStringLiteral("cut");
    case FrameTimesRequest::Window::AsRead:
        break;
    }
    return QStringLiteral("read");
}

// Digits only: the track becomes part of the reader's "<track>:<file>".
bool isTrackNumber(const QString &text)
{
    // Nine digits at most keep the number within a 32-bit int.
    return text.size() <= 9 && isDigitsOnly(text);
}

} // namespace

bool FrameTimesRequest::isValid() const
{
    // A cut whose startMs equals its endMs passes; for the other windows the two are not compared.
    return (reader == QLatin1String("mkvextract") || reader == QLatin1String("ffmpeg")) && isTrackNumber(track)
           && (window != Window::Cut || endMs >= startMs);
}

// Gives, for example, "FRAMETIMES mkvextract 0 cut 1000 2000 0". Validity is not checked here but
// in fromText.
QString FrameTimesRequest::toText() const
{
    return QStringList{tag,
                       reader,
                       track,
                       windowWord(window),
                       QString::number(startMs),
                       QString::number(endMs),
                       QString::number(shiftMs)}
        .join(QLatin1Char(' '));
}

FrameTimesRequest FrameTimesRequest::fromText(const QString &text)
{
    FrameTimesRequest request;
    const QStringList words = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 7 || words.at(0) != tag)
        return FrameTimesRequest();
    request.reader = words.at(1);
    request.track = words.at(2);
    const QString window = words.at(3);
    // Every word but "cut" and "zero" lands on AsRead. The check below therefore compares the word
    // itself, so that a misspelt "cutt" is rejected and not taken for "read".
    request.window = window == QLatin1String("cut")    ? Window::Cut
                     : window == QLatin1String("zero") ? Window::FromZero
                                                       : Window::AsRead;
    bool ok[3] = {false, false, false};
    request.startMs = words.at(4).toLongLong(&ok[0]);
    request.endMs = words.at(5).toLongLong(&ok[1]);
    request.shiftMs = words.at(6).toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || (window != QLatin1String("read") && request.window == Window::AsRead))
        return FrameTimesRequest();
    return request.isValid() ? request : FrameTimesRequest();
}

QString FrameTimesRequest::readerCall(const QString &source, const QString &rawFile) const
{
    if (!isValid())
        return QString();
    // mkvextract 74 takes the file first and then its modes.
    const QString quotedRaw = quotePath(rawFile);
    const QString quotedSource = quotePath(source);
    if (quotedRaw.isEmpty() || quotedSource.isEmpty())
        return QString();
    // ffmpeg lists the stream's packets without decoding them; its "-stats"
    // lines are the step's progress.
    if (reader == QLatin1String("ffmpeg"))
        return QStringLiteral("ffmpeg -nostdin -v error -stats -i ") + quotedSource + QStringLiteral(" -map 0:")
               + track + QStringLiteral(" -c copy -f framecrc -y ") + quotedRaw;
    return QStringLiteral("mkvextract ") + quotedSource + QStringLiteral(" timestamps_v2 ") + track
           + QLatin1Char(':') + quotedRaw;
}

// Accepts the mkvextract form that readerCall builds, with exactly four arguments. The output
// parameters are written only on success and must not be null.
bool FrameTimesRequest::readReaderCall(const QString &call, QString *source, QString *track, QString *rawFile)
{
    QString error;
    const QStringList arguments = CommandText::splitArguments(call, &error);
    if (!error.isEmpty() || arguments.size() != 4 || arguments.at(0) != QLatin1String("mkvextract")
        || arguments.at(2) != QLatin1String("timestamps_v2"))
        return false;
    const QString &spec = arguments.at(3);
    // The first colon parts track and file, so a file name with a colon of its own stays whole:
    // "0:C:/tmp/t.txt" gives track "0" and "C:/tmp/t.txt".
    const int colon = spec.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !isTrackNumber(spec.left(colon)) || colon + 1 >= spec.size() || arguments.at(1).isEmpty())
        return false;
    *source = arguments.at(1);
    *track = spec.left(colon);
    *rawFile = spec.mid(colon + 1);
    return true;
}

// Gives only the part that stands behind the source in readerCall's mkvextract command. A request
// for ffmpeg gets an empty text.
QString FrameTimesRequest::readerMode(const QString &rawFile) const
{
    const QString quotedRaw = quotePath(rawFile);
    if (!isValid() || reader != QLatin1String("mkvextract") || quotedRaw.isEmpty())
        return QString();
    return QStringLiteral("timestamps_v2 ") + track + QLatin1Char(':') + quotedRaw;
}

QString FrameTimesRequest::readByEarlierStep(const QString &readerPart)
{
    const QString part = readerPart.trimmed();
    if (!part.startsWith(QLatin1Char('"')))
        return QString();
    QString error;
    const QStringList arguments = CommandText::splitArguments(part, &error);
    return error.isEmpty() && arguments.size() == 1 ? arguments.first() : QString();
}

bool isFrameTimesRequest(const QString &timecodesField)
{
    // The space belongs to the test, so "FRAMETIMESX" is no request. Only the start is looked at:
    // fromText can still reject the rest.
    return timecodesField.startsWith(tag + QLatin1Char(' '));
}

QByteArray adjustedFrameTimes(const QByteArray &raw, const FrameTimesRequest &request)
{
    std::vector<qint64> stamps;
    stamps.reserve(size_t(raw.count('\n')) + 1);
    const bool packetList = request.reader == QLatin1String("ffmpeg");
    // Set from the "#" header lines of ffmpeg's list, which have to come before the packets whose
    // times are counted in these ticks.
    double tickSeconds = 0;
    int from = 0;
    while (from < raw.size()) {
        int to = raw.indexOf('\n', from);
        if (to < 0)
            to = raw.size();
        const QByteArray line = raw.mid(from, to - from).trimmed();
        from = to + 1;
        if (packetList && line.startsWith('#')) {
            packetListTimeBase(QString::fromLatin1(line), tickSeconds);
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        bool ok = false;
        double value = 0;
        if (packetList)
            ok = packetLineTime(QString::fromLatin1(line), tickSeconds, value);
        else
            value = line.toDouble(&ok);
        // Stamps beyond what a time code file can hold are damage, not times.
        if (!ok || !(std::abs(value) < 9.0e15))
            continue;
        // Rounds to the nearest whole number, halves upwards: 41.7 becomes 42.
        stamps.push_back(qint64(std::floor(value + 0.5)));
    }
    // The reader lists presentation times; a file lists them ascending.
    std::stable_sort(stamps.begin(), stamps.end());
    // Stays 0 for AsRead. FromZero relies on the sort above, which puts the earliest stamp in
    // front. For a cut from 1000 to 2000 without a shift, the stamps 960, 1000 and 1040 come out
    // as 0 and 40, since 960 lies before 990 and is dropped.
    qint64 origin = 0;
    if (request.window == FrameTimesRequest::Window::FromZero && !stamps.empty())
        origin = stamps.front();
    else if (request.window == FrameTimesRequest::Window::Cut)
        origin = request.startMs;
    QByteArray text("# timecode format v2\n");
    text.reserve(text.size() + int(stamps.size()) * 9);
    for (const qint64 stamp : stamps) {
        // A cut keeps the frames of its span (10 ms either side for rounding).
        if (request.window == FrameTimesRequest::Window::Cut
            && (stamp < request.startMs - 10 || stamp > request.endMs + 10))
            continue;
        // The shift comes after the cut test, so startMs and endMs are compared with the times as
        // read.
        text += QByteArray::number(stamp - origin + request.shiftMs);
        text += '\n';
    }
    return text;
}
