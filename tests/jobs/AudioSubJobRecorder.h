#pragma once

#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <QObject>
#include <QStringList>

#include <initializer_list>
#include <utility>

// Every sub-job an audio job creator emits, in emission order, as
// "<id>_<kind> <text>": audio and aften give the call (and " => " with the
// sub-job outputs when there are any), create and cleanUp their text, rename
// and copy "from -> to".
struct AudioSubJobRecorder
{
    explicit AudioSubJobRecorder(AudioJobCreator &creator)
    {
        QObject::connect(&creator, &AudioJobCreator::newAudioJob,
                         [this](const QString &call, const QString &, const QString &, const QString &,
                                const QString &, const QString &id, const QStringList &outputs) {
                             add(id, "audio", outputs.isEmpty() ? call : call + " => " + outputs.join(" ### "));
                         });
        QObject::connect(&creator, &AudioJobCreator::newAftenJob,
                         [this](const QString &call, const QString &, const QString &, const QString &,
                                const QString &, const QString &id) { add(id, "aften", call); });
        QObject::connect(&creator, &AudioJobCreator::newCreateJob,
                         [this](const QString &text, const QString &, const QString &, const QString &id) {
                             add(id, "create", text);
                         });
        QObject::connect(&creator, &AudioJobCreator::newCleanUpJob,
                         [this](const QString &file, const QString &, const QString &, const QString &id) {
                             add(id, "cleanUp", file);
                         });
        QObject::connect(&creator, &AudioJobCreator::newRenameJob,
                         [this](const QString &from, const QString &to, const QString &, const QString &,
                                const QString &id) { add(id, "rename", from + " -> " + to); });
        QObject::connect(&creator, &AudioJobCreator::newCopyJob,
                         [this](const QString &from, const QString &to, const QString &, const QString &,
                                const QString &id) { add(id, "copy", from + " -> " + to); });
    }

    void add(const QString &id, const char *kind, const QString &text)
    {
        jobs << id + '_' + QLatin1String(kind) + ' ' + text;
    }
    // "<id>_<kind>" of every sub-job, in order.
    QStringList kinds() const
    {
        QStringList result;
        for (const QString &job : jobs)
            result << job.section(' ', 0, 0);
        return result;
    }
    // The text of the sub-job with that "<id>_<kind>"; empty when none.
    QString text(const QString &idAndKind) const
    {
        for (const QString &job : jobs)
            if (job.section(' ', 0, 0) == idAndKind)
                return job.section(' ', 1);
        return QString();
    }

    QStringList jobs;
};

// A complete audio-queue entry (67 positions) with the given positions set.
inline QStringList audioEntry(std::initializer_list<std::pair<int, QString>> values)
{
    QStringList entry = AudioQueueEntry::blank();
    for (const auto &value : values)
        entry[value.first] = value.second;
    return entry;
}
