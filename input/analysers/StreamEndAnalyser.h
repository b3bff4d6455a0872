#pragma once

#include "input/analysers/Analyser.h"

#include <QFutureWatcher>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class QTemporaryDir;

// Where each stream of a Matroska (WebM) file that stores no length ends,
// read from the file's last seconds. A recording written live (a browser's
// MediaRecorder) names neither its length nor an index: a seek would read
// the file from its start, and opening never reads a file whole. So the
// file's header (its EBML header, segment information and track list) and
// its clusters from about lastSeconds before its end (by the bytes a second
// its first seconds took) are copied into a private temporary file, and
// ffprobe (found beside the "ffmpeg" tool path, else on the search path)
// lists the packets of that copy without decoding. The copy holds the
// file's tracks in their order, so ffprobe numbers the streams as in the
// file; each stream ends where its last packet ends, and a video's
// presentation times there are kept for its frame rate mode.
//
// ffmpeg lists a video's packets from its first key frame in the copy on:
// where the last part holds no key frame of an expected stream (or none of
// its packets), a longer last part is read, up to a bound.
//
// The run fails (runFailed, with the reason) when the file's header or a
// cluster in its last part can't be read, when ffprobe is missing or fails,
// or when it lists no packet. Tool table entries read: "ffmpeg", "tempPath"
// (below it the copy's folder is made; the system's temporary folder
// without it).
class StreamEndAnalyser : public Analyser
{
    Q_OBJECT
public:
    explicit StreamEndAnalyser(QObject *parent = nullptr);
    ~StreamEndAnalyser() override;

    // Seconds before the end that are read, and how many bytes a second of
    // the file takes (0: not known; a fixed share of the file is read then).
    static constexpr double lastSeconds = 10;
    void setBytesPerSecond(double bytes) { m_bytesPerSecond = bytes; }
    // ffmpeg's numbers of the streams whose ends are looked for (those the
    // first seconds hold).
    void setExpectedStreams(const QList<int> &streams) { m_expected = streams; }

    struct End
    {
        double end = 0; // seconds, on the file's own clock
        std::vector<double> packetTimes; // presentation times (ms) of the packets read, in reading order
    };
    // By ffmpeg's stream number, of the streams whose packets were read.
    const QMap<int, End> &ends() const { return m_ends; }

    // How many bytes at the file's end hold its last seconds.
    static qint64 tailBytes(double bytesPerSecond);
    // Writes into copy the header of the Matroska file and its clusters from
    // the first one that begins within the last tailBytes (or further back,
    // where none does); false, with the reason, when the file holds no
    // readable header or no cluster there. whole tells whether the copy
    // holds every cluster of the file.
    static bool copyHeaderAndTail(const QString &file, qint64 tailBytes, const QString &copy, QString *problem,
                                  bool *whole = nullptr);
    // The largest last part read.
    static constexpr qint64 largestTailBytes = 64 * 1024 * 1024;

public slots:
    // Makes the copy (on a worker thread), then runs ffprobe on it; a copy
    // that can't be made ends the run, failed with the reason.
    void start(QString inputfile) override;

protected:
    void analyseData() override;
    QString createCall(QString input) override;
    // A run whose copy lacks an expected stream starts the next, longer one.
    void processFinished(const ToolProcess::Outcome &outcome) override;

private:
    struct CopyResult
    {
        QString problem; // empty when the copy was made
        bool whole = false;
    };
    // Copies the input's header and last tailBytes on a worker thread, then
    // runs ffprobe on the copy; a copy that can't be made ends the run.
    void copyThenProbe(qint64 tailBytes);
    // Ends the run, failed with the reason, without a tool having run.
    void endWithoutProbe(const QString &problem);
    // The ends in ffprobe's list of packets; empty when it holds none.
    QMap<int, End> endsOf(const QString &json) const;

    double m_bytesPerSecond = 0;
    QList<int> m_expected;
    qint64 m_tailBytes = 0;
    bool m_whole = false;
    QMap<int, End> m_ends;
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    QString m_copy;
    QFutureWatcher<CopyResult> *m_copying = nullptr; // the copy under way
};
