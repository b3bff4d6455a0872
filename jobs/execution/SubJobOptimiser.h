#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "jobs/execution/JobRecord.h"

// Merges the extraction sub-jobs of one parent job that read the same input
// into fewer tool runs: tsMuxeR demuxes with their meta files, ffmpeg
// stream copies and mkvextract track extractions. Works only on the list of
// record texts it is given; it reads no files and starts no processes.
// Records it does not merge stay exactly as they were; a merged record takes
// the place of the first record it was made from, so it never runs before a
// sub-job that one of its parts waited for. After any change the sub-job
// numbers are renumbered in list order.
class JobOptimizer : public QObject
{
    Q_OBJECT
public:
    explicit JobOptimizer(QObject *parent = nullptr);

    // The record texts of one parent job, optimised in place.
    void optimizeJobs(QStringList &subJobs);

    // Sub-job number of position k (from 1) in a list of count records:
    // as many digits as count has, at least two, so that ids sort in list
    // order whatever the length of the job.
    static QString subJobNumberText(int k, int count);

private:
    void joinTsMuxerAudioJobs();
    void joinTsMuxerMetaJobs();
    void joinFFmpegJobs();
    void joinFFmpegAudioJobs(const QStringList &audioJobs);
    void joinFFmpegAudioAndVideoJobs(const QStringList &videoJobs, const QStringList &audioJobs);
    void joinMkvextractJobs();
    QString combineCreateJobs(const QStringList &createJobs);
    QString combineExtractionJobs(const QStringList &extractionJobs);
    // Removes the first occurrence of each record; stops at the first one it
    // cannot find. Returns the lowest position a removed record had, or the
    // list's end when nothing was removed.
    int removeJobs(const QStringList &jobs);
    void renumberSubJobs();
    // Inserts the merged records, in order, where the first record they
    // replace stood.
    void insertJobs(int position, const QStringList &jobs);

    // The record of a text, read once per optimisation.
    const Job &record(const QString &text);
    // A sub-job of that kind ("_audio", "_video", ...) that has not run.
    bool isFresh(const QString &text, const QString &kind);
    // The fresh sub-jobs of a kind, in list order.
    QStringList freshJobs(const QString &kind);
    // The record with another call and, when given, another sub-job output.
    QString withCall(const QString &text, const QString &call, const QString *subJobOutput = nullptr);
    // The non-empty sub-job outputs of the records, joined by " ### ".
    QString joinedSubJobOutputs(const QStringList &jobs);

    QStringList m_subJobs;
    QHash<QString, Job> m_records;
};
