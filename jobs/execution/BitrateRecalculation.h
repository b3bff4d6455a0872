#pragma once

#include "jobs/execution/JobRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class JobHandler;

// The second-pass bitrate of a size-targeted encode is only known once the
// other streams of the container exist. The "_recalc" sub-job measures them,
// subtracts them and the container overheads from the target size and
// rewrites the bitrate of the waiting video passes of the same parent job.
// The same rewrite takes the average bitrate of a constant-quality first pass.
//
// Call of a "_recalc" record: "<container>;<B-frames>;<target MB>" and the
// files, joined by "_:_"; its length is "<frames>/<frame rate>".
//
// Works on the handler's current record and on its list of waiting
// sub-jobs, synchronously, and reports through the handler's signals.
class BitrateRecalculation
{
public:
    // waitingJobs: the handler's sub-jobs still to run, rewritten in place.
    BitrateRecalculation(JobHandler &handler, QList<Job> &waitingJobs);

    // Runs the handler's current "_recalc" record. A recalculation that
    // cannot be made leaves the passes as they are and the parent job goes on
    // (WARNING), unless a pass still holds the bitrate placeholder: such a
    // pass could never run, so the parent job ends (CRASHED). Afterwards the
    // handler starts its next sub-job (queued), or has ended the parent job.
    void recalcJob();

    // kbit/s for the video that fills the target; 0 when a listed file is
    // missing, 0 or less when nothing is left for the video.
    int calculateNewBitrate(const QString &container, int bFrames, const QStringList &files,
                            qint64 targetBytes, int frameCount, double frameRate);

    // Writes the bitrate into every waiting "_video" pass that has one of the
    // bitrate markers (or the placeholder); values below 1 change nothing.
    // Returns how many passes were rewritten.
    int adjust2PassBitrate(int kbitPerSecond);

    // Sorts the existing files of the list into raw audio, raw subtitles and
    // the rest (quotes dropped, empty entries skipped); false at the first
    // file that does not exist (reported, lists then incomplete).
    bool classifyFiles(const QStringList &files, QStringList &rawAudio, QStringList &rawSubtitles,
                       QStringList &others);
    static qint64 rawAudioSize(const QStringList &files);
    static qint64 subtitleSize(const QStringList &files);
    static qint64 otherFilesSize(const QStringList &files);
    void addAudioMuxingOverhead(qint64 &audioBytes, const QString &container, double frameCount,
                                double frameRate, const QStringList &audioFiles);

    // Adds " ~<kbit/s>kBit/s" to text when expectedOutput is a raw audio or
    // raw video stream of size bytes; length is the record's length field
    // ("<frames>/<rate>" or seconds). Nothing is added without a duration.
    static void appendRawStreamBitrate(QString &text, qint64 size, const QString &expectedOutput,
                                       const QString &length);

    // Rewrites one call for the new bitrate: true when the call has one of
    // the bitrate markers; oldValue gets what stood there before.
    static bool rewriteBitrate(QString &call, int kbitPerSecond, QString *oldValue = nullptr);
    // True when a pass of the list still waits for its bitrate ("XY").
    static bool holdsPlaceholder(const QList<Job> &jobs);
    // The head and the length of a "_recalc" record, checked; false (with
    // the reason) when a piece is missing or no number.
    struct Request {
        QString container;
        int bFrames = 0;
        qint64 targetBytes = 0;
        int frameCount = 0;
        double frameRate = 0;
        QStringList files;
    };
    static bool readRequest(const QString &call, const QString &length, Request &request, QString *reason);

private:
    void sendUpdate(const QString &text, JobState state);
    void sendStamp(const char *word);
    void report(const QString &text);

    JobHandler &m_handler;
    QList<Job> &m_jobs;
};
