/*
 * Builds the names of audio files and emits the rename jobs that give finished files their final
 * name. generateAudioOutputName packs ids, language, delay and stretch of a queue entry into the
 * name of a step's output; renameAudioForRawOutput later reads ids and delay back out of such a
 * name, so a marker changed in one place has to stay readable in the other. Both rename methods go
 * through reserveOutputName, which records the names given out in a set kept by the creator. Names
 * from generateAudioOutputName are not reserved and rely on the job and sub-job number in them.
 */
#include "jobs/creation/AudioJobCreator.h"

#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/JobRecord.h"

#include <QFileInfo>

using namespace AudioQueueEntry;

namespace {

// An empty folder gives the bare name, as a "/" put in front would point to the root directory. A
// folder that already ends in "/" gets no second one.
QString joinedPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The extension of a step that copies the stream out of its container.
QString extractionExtension(QString format, const QString &jobOutput)
{
    // All forms of AC-3 are reduced to one name first, so they end up with the same extension.
    if (isAc3Format(format))
        format = QStringLiteral("ac3");
    if (isPcmLikeFormat(format))
        return QStringLiteral("wav");
    // This exception depends on the job's output as well as the format: a wma stream gets mkv only
    // when the job writes an mkv file, and otherwise falls through to its own name.
    if (format == QLatin1String("wma") && jobOutput.endsWith(QLatin1String("mkv"), Qt::CaseInsensitive))
        return QStringLiteral("mkv");
    if (format.contains(QLatin1String("dts"), Qt::CaseInsensitive))
        return QStringLiteral("dts");
    if (format.contains(QLatin1String("aac"), Qt::CaseInsensitive))
        return QStringLiteral("aac");
    // Matching on a part of the name covers longer spellings: "truehd" gives "thd".
    if (format.contains(QLatin1String("true"), Qt::CaseInsensitive))
        return QStringLiteral("thd");
    if (format.contains(QLatin1String("vorbis"), Qt::CaseInsensitive))
        return QStringLiteral("ogg");
    return AudioJobCreator::safeNamePart(format);
}

// Maps the suffix of the file a step produced to the one the user gets: "pcm" becomes "wav",
// "vorbis" becomes "ogg", and "ac3" stays as it is.
QString finalExtension(const QString &producedFile)
{
    const QString suffix = getFileSuffix(producedFile);
    if (suffix.contains(QLatin1String("aac")))
        return QStringLiteral("aac");
    if (suffix.contains(QLatin1String("true"), Qt::CaseInsensitive))
        return QStringLiteral("thd");
    if (suffix.contains(QLatin1String("vorbis"), Qt::CaseInsensitive))
        return QStringLiteral("ogg");
    if (suffix == QLatin1String("pcm"))
        return QStringLiteral("wav");
    return suffix;
}

} // namespace

// Internal id 1, audio id 2, language en and delay -80 give "iId_1_aid_2_lang_en_DELAY_-80ms_",
// followed by the parent job id, the sub-job number and the extension. Nothing is created on disk.
QString AudioJobCreator::generateAudioOutputName(const QStringList &entry, const MiscModelJobElement &miscElement,
                                                 bool extraction, const QString &parentJobId, bool finalEncoder)
{
    sendMessage(JOBS, QStringLiteral("generating audio output name,.."));
    sendMessage(TOOLS, QStringLiteral("current output"), m_jobOutput);
    // Values from the media file become name parts only as [A-Za-z0-9-], so
    // they can neither leave the folder nor fake a second marker that the
    // name readers would pick up.
    QString name;
    const auto addMarker = [&name](const QString &marker, const QString &value) {
        // Tested after the reduction, so a value that loses all its characters drops its marker
        // too and no marker is left without a value.
        const QString part = safeNamePart(value.trimmed());
        if (part.isEmpty())
            return;
        name += marker + part;
        sendMessage(TOOLS, QStringLiteral("with ") + marker, name);
    };
    addMarker(QStringLiteral("_iId_"), value(entry, InternalId));
    addMarker(QStringLiteral("_aid_"), value(entry, AudioId));
    addMarker(QStringLiteral("_lang_"), value(entry, Language));

    const QString delay = value(entry, Delay);
    if (!delay.isEmpty() && delay != QLatin1String("0")) {
        bool isNumber = false;
        // The number is parsed and printed again, so " 080 " becomes "_DELAY_80ms". A text that is
        // no number is reported and left out, and the name is still completed.
        const int ms = delay.trimmed().toInt(&isNumber);
        if (isNumber) {
            name += QStringLiteral("_DELAY_") + QString::number(ms) + QStringLiteral("ms");
            sendMessage(TOOLS, QStringLiteral("with delay"), name);
        } else {
            sendMessage(ERROR, MessageText(tr("The audio delay %1 is not a number of milliseconds; "
                                              "the stream keeps no delay."))
                                   .arg(delay));
        }
    }
    const QString stretch = value(entry, Stretch).trimmed();
    if (!stretch.isEmpty() && stretch != QLatin1String("1/1") && stretch != QLatin1String("0")
        && stretch != QLatin1String("?")) {
        QString ratio = stretch;
        // The slash is turned into an allowed character before safeNamePart sees it, which keeps
        // both numbers apart: 25/24 gives "_VdxMkvStretch25-24V".
        ratio.replace(QLatin1Char('/'), QLatin1Char('-'));
        name += QStringLiteral("_VdxMkvStretch") + safeNamePart(ratio) + QLatin1Char('V');
        sendMessage(TOOLS, QStringLiteral("with stretch"), name);
    }

    const QString input = value(entry, Input);
    const QString target = value(entry, TargetFormat);
    const bool rawInput = isRawAudioFile(input);
    const bool rawOutput = isRawAudioFile(m_jobOutput);
    sendMessage(TOOLS, QStringLiteral("input"), input);
    sendMessage(TOOLS, QStringLiteral("rawInput"), rawInput);
    sendMessage(TOOLS, QStringLiteral("rawOutput"), rawOutput);
    // The second form uses the number after the current counter without moving the counter, so two
    // calls for the same entry with no new sub-job in between give the same name.
    if (rawOutput && (rawInput || target == QLatin1String("pcm")))
        name += QLatin1Char('_') + appendCurrentSubJobNumber(parentJobId);
    else
        name += QLatin1Char('_') + parentJobId + QLatin1Char('_') + Job::subJobNumber(m_subJobCounter + 1);

    const QString inputFormat = value(entry, InputFormat);
    // An extraction is named after the stream it copies, other steps after their target. PCM-like
    // input gives wav even when the target is a different format; AudioStdinEncoder::encode
    // corrects that with withExtension.
    QString extension;
    if (extraction)
        extension = extractionExtension(inputFormat, m_jobOutput);
    else if (isPcmLikeFormat(inputFormat) || target == QLatin1String("pcm"))
        extension = QStringLiteral("wav");
    else
        extension = safeNamePart(target);
    name += QLatin1Char('.') + extension;
    // Each part brings its own underscore in front, so the first one is surplus.
    if (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);

    // noMuxAndSplit and keepIntermediate send every file to the output folder. Otherwise only
    // certain steps of a job with raw output write there, and the rest go to the temp folder.
    const bool useOutputFolder = (rawOutput
                                  && (rawInput || value(entry, EncodingMode) == passthroughText()
                                      || target == QLatin1String("pcm") || finalEncoder))
                                 || miscElement.noMuxAndSplit || miscElement.keepIntermediate;
    sendMessage(JOBS, QStringLiteral("useOutputPassInsteadOfTempPath"), useOutputFolder);
    QString folder = miscElement.outputDir;
    if (!useOutputFolder) {
        folder = miscElement.defaultTempPath.trimmed();
        // With forward slashes joinedPath recognises the end of the folder: "C:\Temp\" becomes
        // "C:/Temp/" and gets no second slash.
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    const QString path = joinedPath(folder, name);
    sendMessage(JOBS, QStringLiteral("-> generated name"), path);
    return path;
}

// The result can differ from path, so callers have to go on with the returned name.
QString AudioJobCreator::reserveOutputName(const QString &path)
{
    // Held on disk at once, so another stream of this job, another job or
    // another program started at the same moment sees the name taken. A name
    // that can't be held there is still given only once within the job.
    QString name = OutputReservations::reserve(path, m_jobOutput);
    // Each round alters the name that was already given out and reserves again, because the
    // altered name may be taken as well.
    while (m_reservedOutputNames.contains(name))
        name = OutputReservations::reserve(withNewBeforeExtension(name), m_jobOutput);
    m_reservedOutputNames.insert(name);
    return name;
}

// Starts from the base name of the job's output and adds only the markers asked for. Audio id 2
// and delay -80 append "_aid_2_DELAY -80ms".
void AudioJobCreator::renameAudioForRawOutput(const MiscModelJobElement &miscElement, const QString &producedFile,
                                              const QString &workingFolder, const QString &outputFolder,
                                              const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("renameAudioForRawOutput called,.."));
    sendMessage(JOBS, QStringLiteral("output"), producedFile);
    sendMessage(JOBS, QStringLiteral("audio queue count"), m_audioEntryCount);
    sendMessage(JOBS, QStringLiteral("addAudioID"), miscElement.addAudioID);
    sendMessage(JOBS, QStringLiteral("addInternalID"), miscElement.addInternalID);
    sendMessage(JOBS, QStringLiteral("addDelay"), miscElement.addDelay);

    QString name = getFileName(m_jobOutput);
    // Ids serve to tell streams apart, so a job with a single stream gets none even when the
    // options are on. The delay below does not depend on the number of streams.
    const bool severalStreams = m_audioEntryCount > 1;
    if (severalStreams && miscElement.addAudioID) {
        const QString audioId = safeNamePart(grabAudioIdFromFilename(producedFile));
        if (!audioId.isEmpty())
            name += QStringLiteral("_aid_") + audioId;
    }
    if (severalStreams && miscElement.addInternalID) {
        const QString internalId = safeNamePart(grabInternalIdFromFilename(producedFile));
        if (!internalId.isEmpty())
            name += QStringLiteral("_iid_") + internalId;
    }
    if (miscElement.addDelay) {
        const QString delay = grabDelayFromFilename(producedFile);
        // toInt gives 0 for an empty or unreadable text, so a file name without a delay adds no
        // empty marker.
        if (delay.toInt() != 0)
            name += QStringLiteral("_DELAY ") + delay + QStringLiteral("ms");
    }
    name += QLatin1Char('.') + finalExtension(producedFile);
    // The new name stays in the folder of the produced file, so the job only renames and never
    // moves it to another folder.
    const QString newName = reserveOutputName(joinedPath(getFolder(producedFile), name));
    sendMessage(JOBS, QStringLiteral("-> new name"), newName);
    emit newRenameJob(producedFile, newName, workingFolder, outputFolder, subJobId(parentJobId));
}

// Adds no markers, so several streams with the same suffix would get the same name;
// reserveOutputName is what keeps them apart. The suffix is taken over without the mapping of
// finalExtension.
void AudioJobCreator::renameToOutputName(const QString &producedFile, const QString &folder,
                                         const QString &parentJobId)
{
    const QString name = getFileName(m_jobOutput) + QLatin1Char('.') + getFileSuffix(producedFile);
    const QString newName = reserveOutputName(joinedPath(folder, name));
    sendMessage(JOBS, QStringLiteral("-> new name"), newName);
    emit newRenameJob(producedFile, newName, folder, folder, subJobId(parentJobId));
}
