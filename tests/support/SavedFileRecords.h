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

// The records of the list, as texts.
inline QStringList pieces(const QString &listPath)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const QByteArray mark("\xEF\xBB\xBF");
    return QString::fromUtf8(bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes).split(JobListText::separator());
}

// The records' texts by parent job id.
inline QMap<QString, QString> texts(const QString &listPath)
{
    QMap<QString, QString> records;
    for (const QString &piece : pieces(listPath)) {
        QString parentId;
        QString record;
        if (JobListText::readWrittenFilesRecord(Job(piece), &parentId, &record))
            records.insert(parentId, record);
    }
    return records;
}

// The identity of the list the records are sealed for, as the list names it.
inline QString sealedList(const QString &listPath)
{
    for (const QString &piece : pieces(listPath)) {
        QString identity;
        QString check;
        if (JobListText::readSealedListRecord(Job(piece), &identity, &check))
            return identity;
    }
    return QString();
}

// Whether a job's record names a file of that name with the identity the
// program saw it with: only then can a later run take it away after a crash.
inline bool holdIdentityOf(const QString &listPath, const QString &fileName)
{
    // Read with the key of the program whose settings folder holds the list,
    // as its next start reads it.
    const QString key = QFileInfo(listPath).dir().filePath(QStringLiteral("jobFiles.key"));
    QString problem;
    if (!QFileInfo::exists(key) || !JobFileRecord::readProofKeyFile(key, &problem))
        return false;
    for (const QString &text : texts(listPath)) {
        const JobFileRecord record = JobFileRecord::fromText(text, nullptr, sealedList(listPath));
        for (const JobFileRecord::Entry &entry : record.entries()) {
            if (QFileInfo(entry.path).fileName() == fileName && (entry.seen || entry.stamped))
                return true;
        }
    }
    return false;
}

// The texts of a list as this release writes it: each job's reads (the
// files outside its folders it was made for) sealed with the key of the
// settings folder, made there where there is none, and the list's seal.
inline QStringList asThisReleaseWrites(const QString &settingsFolder, QStringList texts,
                                       const QMap<QString, QStringList> &reads)
{
    JobFileRecord::useProofKeyFile(QDir(settingsFolder).filePath(QStringLiteral("jobFiles.key")));
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
        QStringList resolved;
        for (const QString &path : it.value())
            resolved << JobFiles::resolvedPath(path);
        JobFileRecord sealed;
        sealed.noteReads(it.key(), resolved);
        texts << JobListText::writtenFilesRecord(it.key(), sealed.toText());
    }
    texts << JobListText::sealedListRecord();
    return texts;
}

} // namespace SavedFileRecords
