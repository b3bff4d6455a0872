#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class Job;

// Merges the extraction sub-jobs of one parent job that read the same input
// into fewer tool runs: tsMuxeR demuxes with their meta files, ffmpeg
// stream copies and mkvextract track extractions. Works only on the list of
// record texts it is given; it reads no files and starts no processes.
// Records it does not merge stay exactly as they were; after any change the
// sub-job numbers are renumbered in list order.
class JobOptimizer : public QObject
{
    Q_OBJECT
public:
    explicit JobOptimizer(QObject *parent = nullptr);

    // The record texts of one parent job, optimised in place.
    void optimizeJobs(QStringList &subJobs);

    // Sub-job number of position k (from 1) in a list of count records:
    // always as many digits as count has, and at least two, so that the ids
    // sort in list order.
    static QString subJobNumberText(int k, int count);

private:
    void joinTsMuxerAudioJobs();
    void joinTsMuxerMetaJobs();
    void joinFFmpegJobs();
    void joinFFmpegAudioJobs(const QStringList &audioJobs);
    void joinFFmpegAudioAndVideoJobs(const QStringList &videoJobs, const QStringList &audioJobs);
    void joinMkvextractJobs();
    QString combineCreateJobs(const QStringList &createJobs) const;
    QString combineExtractionJobs(const QStringList &extractionJobs) const;
    void removeJobs(const QStringList &jobs);
    void renumberSubJobs();

    // Fresh sub-jobs of a kind ("_audio", "_video", ...) in list order.
    QStringList freshJobs(const QString &kind) const;

    QStringList m_subJobs;
};
