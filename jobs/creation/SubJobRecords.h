#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The record texts of the sub-jobs the job creators report, one function per
// kind of sub-job. Each sends its JOBS trace, then returns the record of the
// sub-job in the job record's text form: id and kind suffix, progress "0",
// state WAITING, jobOutput as the output of the whole job, empty start and
// end times.
//
// Some kinds pack several paths into the call field with an inner separator
// (" ### ", "_:_"). A path that holds that separator would be read back as
// other paths, so such a record is not built: the function sends an ERROR
// and returns a null text, and the caller must drop the whole parent job
// rather than run it with a sub-job missing or changed.
namespace SubJobRecords {

QString videoJob(const QString &commandLine, const QString &length, const QString &tempPath,
                 const QString &outputPath, const QString &id, const QString &jobOutput,
                 const QString &output = QString());
QString extractAttachmentJob(const QString &commandLine, const QString &length, const QString &tempPath,
                             const QString &outputPath, const QString &id, const QString &jobOutput);
// infos: frame count "/" frame rate; length: container;B-frames;target size.
QString adjustSizeJob(const QStringList &files, const QString &infos, const QString &length,
                      const QString &tempPath, const QString &outputPath, const QString &id,
                      const QString &jobOutput);
QString indexingJob(const QString &commandLine, bool useBad, const QString &tempPath, const QString &outputPath,
                    const QString &id, const QString &jobOutput);
QString createJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                  const QString &id, const QString &jobOutput);
QString cleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                   const QString &id, const QString &jobOutput);
// Source first, target second.
QString renameJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                  const QString &id, const QString &jobOutput);
// Target first, source second.
QString copyJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                const QString &id, const QString &jobOutput);
// The first step of a film in linked parts: its parts joined into one file.
QString joinJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                const QString &id, const QString &jobOutput);
QString muxingJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                  const QString &id, const QString &jobOutput);
QString subtitleJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                    const QString &id, const QString &jobOutput);
QString aftenJob(const QString &commandLine, const QString &length, const QString &samplerate,
                 const QString &tempPath, const QString &outputPath, const QString &id, const QString &jobOutput);
QString audioJob(const QString &commandLine, const QString &length, const QString &samplerate,
                 const QString &tempPath, const QString &outputPath, const QString &id, const QString &jobOutput,
                 const QStringList &outputFiles = QStringList());
QString splitJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                 const QString &id, const QString &jobOutput);
QString timecodeJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                    const QString &id, const QString &jobOutput, const QString &length = QString());
// Folders from the settings snapshot; the call from the thumbnail builder
// (no record when it cannot build one).
QString thumbnailGenerationJob(double width, double height, double par, double length, double fps,
                               const MiscModelJobElement &misc, const QString &id, const QString &jobOutput);

} // namespace SubJobRecords
