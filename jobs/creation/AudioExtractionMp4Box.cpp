// An audio track of an MP4 file written out raw by MP4Box.
#include "jobs/creation/AudioJobCreator.h"

#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/creation/AudioExtractionSupport.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <limits>

using namespace AudioQueueEntry;

// Builds one MP4Box command line that writes the track numbered in the entry's Mp4Id field to a
// generated file name. An unusable track id or path returns an empty string before
// emitExtractionAndContinue is reached; otherwise that helper's result is returned.
QString AudioJobCreator::extractAudioWithMP4Box(const MainModelJobElement &mainElement, QStringList &entry,
                                                const MiscModelJobElement &miscElement, bool &cutApplied,
                                                const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("extractAudioWithMP4Box,..."));
    // The track id comes from the analyser and selects what MP4Box writes.
    qint64 trackId = 0;
    if (!readEntryNumber(entry, Mp4Id, QObject::tr("MP4 track id"), 0, std::numeric_limits<int>::max(), trackId))
        return QString();
    const QString input = quotePath(entry.value(Input));
    const QString output = generateAudioOutputName(entry, miscElement, true, parentJobId, false);
    const QString quotedOutput = quotePath(output);
    // Tests the quoted forms, since an empty one would drop out of the joined call and leave
    // "-out" or the track id without its path.
    if (input.isEmpty() || quotedOutput.isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("No MP4Box call for the audio of %1")).arg(entry.value(Input)));
        return QString();
    }
    // Track id 2 gives: MP4Box -raw 2 <input> -out <output>.
    const QString call = QStringList{QStringLiteral("MP4Box"), QStringLiteral("-raw ") + QString::number(trackId),
                                     input, QStringLiteral("-out"), quotedOutput}
                             .join(QLatin1Char(' '));
    // Takes the unquoted output name, and cutApplied as the caller set it, because the call
    // selects no time range.
    return emitExtractionAndContinue(*this, mainElement, miscElement, entry, call, output, cutApplied, parentJobId);
}
