#pragma once
// Sync markers: a clip whose picture flashes white while a 1 kHz beep
// sounds, at t = 1, 3, 5 ... s, and nothing else sounds. Read back by an
// ffmpeg run that decodes the first video stream and the audio tracks on
// one clock (where it can, the run that checks the file's decoding, for
// all tracks at once): each marker gives beep minus flash, so a start
// offset shows at every marker and a drift grows from marker to marker.
// Header-only; ffmpeg runs as a plain process of the test.
#include "support/InputComparison.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <utility>

namespace SyncMarkers {

// The lavfi sources of a marked clip of the given length: a testsrc2
// picture (size and rate as given) and a beep track at the sample rate.
inline QString video(const QString &size, const QString &rate, double seconds)
{
    return QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3,"
                          "drawbox=w=iw:h=ih:color=white:t=fill:enable='gte(t,0.9)*lt(mod(t+1,2),0.1)'")
        .arg(size, rate)
        .arg(seconds);
}

inline QString beeps(int sampleRate, double seconds)
{
    return QStringLiteral("sine=frequency=1000:sample_rate=%1:duration=%2,"
                          "volume=volume=0:enable='lt(t,0.9)+gte(mod(t+1,2),0.1)'")
        .arg(sampleRate)
        .arg(seconds);
}

// Unmarked sound for sync tests that need no markers: a 700 Hz tone that
// starts and stops at irregular times, as speech does, so that no shift
// within seconds matches it again.
inline QString speechLike(int sampleRate, double seconds, const QString &level = QStringLiteral("0.5"))
{
    return QStringLiteral("aevalsrc='%1*sin(2*PI*700*t)*gt(sin(2*PI*1.3*t)+sin(2*PI*2.9*t)+sin(2*PI*0.53*t),0.7)':"
                          "s=%2:d=%3")
        .arg(level)
        .arg(sampleRate)
        .arg(seconds);
}

struct Marker
{
    double flash = 0; // seconds, on the file's own clock as ffmpeg decodes it
    double beep = 0;
    double sync() const { return beep - flash; }
};

namespace Detail {

// What the pass that reads the markers of the file's first video stream
// against its audio track logged: a line for each picture (its time and
// mean grey) and each end of a silence. A pass of an unchanged file is
// answered from the first.
inline QByteArray markerLog(const QString &path, int audioTrack, QString *failure)
{
    QByteArray log;
    // The decoder on one thread: frame-threaded decoding of a copied MPEG-4
    // ASP picture with B-frames in mp4 now and then shows a flash a picture
    // late on a busy machine (the same file read again shows it in place).
    InputComparison::toolOutput(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-nostats"), QStringLiteral("-v"), QStringLiteral("info"),
         QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"), path, QStringLiteral("-filter_complex"),
         QStringLiteral("[0:v:0]scale=16:16,format=gray,showinfo[v];[0:a:%1]silencedetect=n=-30dB:d=0.3[a]")
             .arg(audioTrack),
         QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("[a]"),
         QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        failure, &log);
    return log;
}

// What a file's first video stream and one audio track show of the markers:
// each picture's time and mean grey, in decoding order, and the time of
// each end of a silence; failure says why there is nothing.
struct Readings
{
    QVector<std::pair<double, long>> pictures;
    QVector<double> silenceEnds;
    QString failure;
};

inline QStringList lines(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// The readings a decoding pass's metadata filters printed.
inline Readings fromPass(const InputComparison::Detail::DecodedFile &pass, int audioTrack)
{
    static const QRegularExpression frame(QStringLiteral("^frame:.*pts_time:\\s*(-?[0-9.]+)"));
    static const QRegularExpression mean(QStringLiteral("^lavfi\\.signalstats\\.YAVG=([0-9.]+)"));
    static const QRegularExpression silenceEnd(QStringLiteral("^lavfi\\.silence_end=(-?[0-9.]+)"));
    Readings readings;
    double time = std::nan("");
    for (const QString &line : lines(pass.pictureMeans)) {
        const QRegularExpressionMatch shown = frame.match(line);
        if (shown.hasMatch()) {
            time = shown.captured(1).toDouble();
            continue;
        }
        const QRegularExpressionMatch grey = mean.match(line);
        if (grey.hasMatch() && !std::isnan(time))
            readings.pictures.append({time, std::lround(grey.captured(1).toDouble())});
        time = std::nan("");
    }
    for (const QString &line : lines(pass.silenceEnds.at(audioTrack))) {
        const QRegularExpressionMatch sounded = silenceEnd.match(line);
        if (sounded.hasMatch())
            readings.silenceEnds << sounded.captured(1).toDouble();
    }
    return readings;
}

// The readings of the pass of their own.
inline Readings fromLog(const QString &path, int audioTrack)
{
    Readings readings;
    const QByteArray log = markerLog(path, audioTrack, &readings.failure);
    if (!readings.failure.isEmpty())
        return readings;
    static const QRegularExpression picture(QStringLiteral("pts_time:\\s*(-?[0-9.]+)(.*mean:\\[([0-9]+))?"));
    static const QRegularExpression silenceEnd(QStringLiteral("silence_end:\\s*(-?[0-9.]+)"));
    for (const QString &line : lines(log)) {
        const QRegularExpressionMatch shown = picture.match(line);
        if (shown.hasMatch()) {
            readings.pictures.append({shown.captured(1).toDouble(), shown.captured(3).toLong()});
            continue;
        }
        const QRegularExpressionMatch sounded = silenceEnd.match(line);
        if (sounded.hasMatch())
            readings.silenceEnds << sounded.captured(1).toDouble();
    }
    return readings;
}

// The file's markers as the decoding pass of the result checks read them
// (InputComparison): one ffmpeg run for the decode check and every audio
// track's markers. A file whose facts are known gets that pass where it has
// none (or one without the markers); for another, or where the pass failed,
// ffmpeg reads the track's markers in a pass of their own.
inline Readings readings(const QString &path, int audioTrack)
{
    namespace Decoding = InputComparison::Detail;
    const auto withMarkers = [&path, audioTrack]() {
        const Decoding::DecodedFile *pass = Decoding::decoded(path);
        return pass && pass->markersRead && pass->problem.isEmpty() && audioTrack >= 0
                       && audioTrack < pass->silenceEnds.size()
                   ? pass
                   : nullptr;
    };
    if (!withMarkers() && audioTrack >= 0 && Decoding::probed(path)) {
        const InputComparison::MediaFacts facts = InputComparison::read(path);
        // With the decode check: where the result's checks come later,
        // they find their pass made.
        if (audioTrack < facts.ofType(QStringLiteral("audio")).size())
            Decoding::decodeWith(facts, true, true);
    }
    if (const Decoding::DecodedFile *pass = withMarkers())
        return fromPass(*pass, audioTrack);
    return fromLog(path, audioTrack);
}

} // namespace Detail

// The time of each picture of the file's first video stream as the pass
// that reads its markers against the first audio track decoded it, in
// order from the first; empty when the pass failed.
inline QVector<double> pictureTimes(const QString &path)
{
    const Detail::Readings readings = Detail::readings(path, 0);
    QVector<double> times;
    for (const auto &picture : readings.pictures) {
        if (readings.failure.isEmpty())
            times << picture.first;
    }
    std::sort(times.begin(), times.end());
    const double first = times.value(0);
    for (double &time : times)
        time -= first;
    return times;
}

// The markers of the file's first video stream against its audio track
// (counted among the audio tracks), from the readings of a pass or read
// here; problem says what failed. A flash is a run of white pictures, a
// beep the end of a silence; each flash is paired with the beep nearest to
// it within half a second.
inline QVector<Marker> markersOf(const Detail::Readings &readings, QString *problem = nullptr)
{
    if (problem)
        *problem = readings.failure;
    if (!readings.failure.isEmpty())
        return {};
    QVector<double> flashes;
    bool white = false;
    for (const auto &picture : readings.pictures) {
        const bool now = picture.second > 200;
        if (now && !white)
            flashes << picture.first;
        white = now;
    }
    const QVector<double> &beepStarts = readings.silenceEnds;
    QVector<Marker> markers;
    for (const double flash : flashes) {
        double nearest = std::nan("");
        for (const double beep : beepStarts) {
            if (std::abs(beep - flash) < 0.5 && (std::isnan(nearest) || std::abs(beep - flash) < std::abs(nearest - flash)))
                nearest = beep;
        }
        if (!std::isnan(nearest))
            markers << Marker{flash, nearest};
    }
    if (markers.isEmpty() && problem)
        *problem = QStringLiteral("no marker found (%1 flashes, %2 beeps)").arg(flashes.size()).arg(beepStarts.size());
    return markers;
}

inline QVector<Marker> read(const QString &path, int audioTrack, QString *problem = nullptr)
{
    return markersOf(Detail::readings(path, audioTrack), problem);
}

// How the result's markers differ from the input's: as many markers, each
// with beep minus flash within the tolerance of the input's. Empty when
// they agree.
inline QStringList differences(const QString &input, int inputTrack, const QString &output, int outputTrack,
                               double tolerance = 0.04)
{
    QString problem;
    const QVector<Marker> in = read(input, inputTrack, &problem);
    if (in.isEmpty())
        return {QStringLiteral("input markers: ") + problem};
    const QVector<Marker> out = read(output, outputTrack, &problem);
    if (out.isEmpty())
        return {QStringLiteral("output markers: ") + problem};
    QStringList found;
    if (in.size() != out.size())
        found << QStringLiteral("%1 markers, input %2").arg(out.size()).arg(in.size());
    for (int i = 0; i < std::min(in.size(), out.size()); ++i) {
        if (std::abs(out.at(i).sync() - in.at(i).sync()) > tolerance + 1e-6)
            found << QStringLiteral("marker %1 (flash at %2 s): beep %3 ms after the flash, input %4 ms")
                         .arg(i + 1)
                         .arg(out.at(i).flash, 0, 'f', 3)
                         .arg(std::lround(out.at(i).sync() * 1000))
                         .arg(std::lround(in.at(i).sync() * 1000));
    }
    return found;
}

} // namespace SyncMarkers
