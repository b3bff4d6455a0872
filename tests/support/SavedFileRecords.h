#pragma once

#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

// What a job list on disk (the autosave of a running program) records of the
// files its jobs brought into being, read back as the program reads it.
namespace SavedFileRecords {

// The records' texts by parent job id.
inline QMap<QString, QString> texts(const QString &listPath)
{
    QMap<QString, QString> records;
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    const QByteArray mark("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8(bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes);
    for (const QString &piece : text.split(JobListText::separator())) {
        QString parentId;
        QString record;
        if (JobListText::readWrittenFilesRecord(Job(piece), &parentId, &record))
            records.insert(parentId, record);
    }
    return records;
}

// Whether a job's record names a file of that name with the identity the
// program saw it with: only then can a later run take it away after a crash.
inline bool holdIdentityOf(const QString &listPath, const QString &fileName)
{
    // Read with the key of the program whose settings folder holds the list,
    // as its next start reads it.
    const QString key = QFileInfo(listPath).dir().filePath(QStringLiteral("jobFiles.key"));
    QString problem;
    if (!QFileInfo::exists(key) || !JobFileRecord::useProofKeyFile(key, &problem))
        return false;
    for (const QString &text : texts(listPath)) {
        const JobFileRecord record = JobFileRecord::fromText(text);
        for (const JobFileRecord::Entry &entry : record.entries()) {
            if (QFileInfo(entry.path).fileName() == fileName && (entry.seen || entry.stamped))
                return true;
        }
    }
    return false;
}

} // namespace SavedFileRecords
