#pragma once

#include "SubJobLog.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <initializer_list>
#include <utility>

// Every sub-job an audio job creator emits, in emission order, as
// "<id>_<kind> <text>": audio and aften give the call (and " => " with the
// sub-job outputs when there are any), create and cleanUp their text, rename
// and copy "from -> to".
struct AudioSubJobRecorder : SubJobLog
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

};

// A complete audio-queue entry (67 positions) with the given positions set.
inline QStringList audioEntry(std::initializer_list<std::pair<int, QString>> values)
{
    QStringList entry = AudioQueueEntry::blank();
    for (const auto &value : values)
        entry[value.first] = value.second;
    return entry;
}

using EntryValues = QHash<int, QString>;

// The entry with the given positions set.
inline QStringList withValues(QStringList entry, const EntryValues &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        AudioQueueEntry::setValue(entry, it.key(), it.value());
    return entry;
}

// Working folder /work/tmp, output folder /out.
inline MiscModelJobElement audioTestFolders()
{
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/work/tmp");
    misc.outputDir = QStringLiteral("/out");
    // A machine with delaycut configured, where a delay may be cut.
    misc.hasDelaycut = true;
    return misc;
}
