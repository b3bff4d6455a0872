#pragma once

#include <QByteArray>
#include <QString>

// Frame times a job reads from its source as one of its own steps, where a
// variable rate is kept into the result. Opening a file reads only bounded
// samples of its times; the stream's "Frame times" entry names the reader
// and its track: "mkvextract:<track>" for a Matroska track, or
// "ffmpeg:<stream index>" for any input, whose packets ffmpeg lists. The call information carries this
// request (never the times themselves), with the part of the source the
// result holds and the shift the muxer needs.
struct FrameTimesRequest
{
    enum class Window { AsRead, FromZero, Cut };

    QString reader; // "mkvextract" or "ffmpeg"
    QString track;  // the reader's own track number
    Window window = Window::AsRead;
    qint64 startMs = 0; // Cut: the first and last millisecond kept
    qint64 endMs = 0;
    qint64 shiftMs = 0; // every written time later by this much

    bool isValid() const;
    // One line of words; fromText() gives an invalid request for any other text.
    QString toText() const;
    static FrameTimesRequest fromText(const QString &text);

    // The reader's call writing the source's times to rawFile; empty when the
    // request or a name can't be put into a call.
    QString readerCall(const QString &source, const QString &rawFile) const;

    // What readerCall() made, read back: the source, the track and the
    // reader's file; false for any other call.
    static bool readReaderCall(const QString &call, QString *source, QString *track, QString *rawFile);
    // The mkvextract mode that writes the times to rawFile beside the
    // tracks a call of the same run extracts; empty where it can't be named.
    QString readerMode(const QString &rawFile) const;
    // The file an earlier step of the job wrote the times to, where the
    // step's first part names only that file (the track extraction read the
    // times along); empty where the part is a reader call of its own.
    static QString readByEarlierStep(const QString &readerPart);
};

// Whether a call information's time code field holds a request rather than times.
bool isFrameTimesRequest(const QString &timecodesField);

// The version 2 time code text of the times a reader wrote, with the
// request's window and shift applied (whole milliseconds, ascending).
QByteArray adjustedFrameTimes(const QByteArray &raw, const FrameTimesRequest &request);
