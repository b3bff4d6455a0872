#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// A named pipe a real tool reads as its input, fed by the test: the tool takes
// what was fed and then waits for more, so it keeps running in the state the
// test looks at (started, writing, showing progress) until the test ends the
// input. For tests that must see a tool at work without betting that it has
// not finished yet.
//
//   FedFifo input(dir.filePath("in.raw"));
//   QVERIFY2(input.isValid(), qPrintable(input.errorString()));
//   call: "ffmpeg -re -f rawvideo -pix_fmt gray -video_size 32x32 -framerate 10 -i <input.path()> ..."
//   input.feed(FedFifo::grayFrames(32, 32, 0, 10)); // the tool runs and then waits
//   ...                                            // look at the running tool
//   input.feed(FedFifo::grayFrames(32, 32, 10, 10));
//   input.end();                                   // now it ends by itself
//
// The bytes go into the pipe from the event loop, once a reader has opened it,
// as fast as the reader takes them; the test never blocks on the tool. The
// writing end is never inherited by a child, so it is the only writer.
class FedFifo
{
public:
    explicit FedFifo(const QString &path);
    ~FedFifo(); // closes the writing end and removes the FIFO
    FedFifo(const FedFifo &) = delete;
    FedFifo &operator=(const FedFifo &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

    // Queues bytes for the reader.
    void feed(const QByteArray &bytes);
    // After what was fed, the reader meets the end of its input.
    void end();

    // count frames of raw 8-bit grey, width x height, from frame number first
    // on: a pattern that moves from frame to frame, so an encoder has work.
    static QByteArray grayFrames(int width, int height, int first, int count);
    // The same frames as a YUV4MPEG2 stream at rate frames a second (the
    // header with frame first 0): a stream ffmpeg recognises by its content,
    // read as the program's own calls read a file.
    static QByteArray grayY4m(int width, int height, int rate, int first, int count);

private:
    void openWhenRead();
    void writePending();
    void closeWriter();

    QString m_path;
    QString m_error;
    QByteArray m_pending;
    bool m_ending = false;
    int m_fd = -1;
    QTimer m_openRetry;
    std::unique_ptr<QSocketNotifier> m_writable;
};
