#include "jobs/creation/MuxAndCleanUpJobCreator.h"

#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "subtitles/SubtitleQueueConverter.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString generateWord = QStringLiteral("GENERATE");
const QString removeWord = QStringLiteral("REMOVE");
const QString renameWord = QStringLiteral("RENAME");
const QString copyWord = QStringLiteral("COPY");
const QString splitWord = QStringLiteral("SPLIT");
const QString jobIdPlaceholder = QStringLiteral("_JOBID");

bool isRecord(const QString &entry, const QString &word)
{
    return entry.startsWith(word + CommandText::fieldSeparator());
}

QStringList recordFields(const QString &entry)
{
    return CommandText::splitOutsideQuotes(entry, CommandText::fieldSeparator());
}

// One whole quoted argument, such as a quoted path.
bool isQuotedArgument(const QString &text)
{
    QString error;
    return text.size() > 1 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))
           && CommandText::splitArguments(text, &error).size() == 1 && error.isEmpty();
}

// A GENERATE record: the path, plain up to the first field separator or
// quoted (then it may hold anything), followed by the content lines. The
// content is data, not a name, so it is split at every field separator
// whatever quotes it holds. False when no path can be read.
bool splitGenerateRecord(const QString &entry, QString &path, QString &content)
{
    const QString separator = CommandText::fieldSeparator();
    const QString rest = entry.mid(generateWord.size() + separator.size());
    if (rest.startsWith(QLatin1Char('"'))) {
        path = CommandText::splitOutsideQuotes(rest, separator).first();
        if (!isQuotedArgument(path))
            return false;
    } else {
        path = rest.left(rest.indexOf(separator));
    }
    content = rest.mid(std::min(rest.size(), path.size() + separator.size()));
    content.replace(separator, QStringLiteral("\r\n"));
    return !unquotePath(path).isEmpty();
}

// Why the list's entry cannot become sub-jobs; empty when it can. A list with
// one refused entry makes no sub-job at all, so that no later step (a
// clean-up, a rename) runs without the step it depends on.
QString refusalOf(const QString &entry)
{
    auto pathRefusal = [](const QString &path) -> QString {
        const QString plain = unquotePath(path);
        if (plain.isEmpty())
            return QObject::tr("a record without its path");
        return CommandText::refusalReason(plain);
    };
    if (isRecord(entry, generateWord)) {
        QString path, content;
        if (!splitGenerateRecord(entry, path, content))
            return QObject::tr("a file to write without a readable path");
        // Writing a file never runs anything: a disc image is a tool call of
        // its own, not a file whose name decides that its content is run.
        if (unquotePath(path).endsWith(QLatin1String(".iso"), Qt::CaseInsensitive))
            return QObject::tr("a disc image given as a file to write");
        return pathRefusal(path);
    }
    const int needed = isRecord(entry, removeWord) ? 2
                       : (isRecord(entry, renameWord) || isRecord(entry, copyWord)) ? 3
                                                                                     : 0;
    if (needed > 0) {
        const QStringList fields = recordFields(entry);
        if (fields.size() < needed)
            return QObject::tr("a record with fewer paths than it needs");
        for (int i = 1; i < needed; ++i) {
            const QString refusal = pathRefusal(fields.at(i));
            if (!refusal.isEmpty())
                return refusal;
        }
        return QString();
    }
    if (isRecord(entry, splitWord))
        return QString();
    // A tool call and the files it leaves behind: quotes must close, so that
    // no argument and no file to delete runs into the next.
    QString error;
    const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
    CommandText::splitArguments(parts.first(), &error);
    if (!error.isEmpty() || parts.size() < 2)
        return error;
    for (const QString &file : CommandText::splitOutsideQuotes(parts.at(1), CommandText::fieldSeparator())) {
        if (file.contains(QLatin1Char('"')))
            CommandText::splitArguments(file, &error);
        else if (!file.trimmed().isEmpty())
            error = CommandText::refusalReason(file.trimmed());
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

// The tag written by the demuxers or by the program, "DELAY -40ms" or
// "DELAY_-40ms", standing on its own in the file name (never in a folder);
// the last one counts, as for the delay itself.
QRegularExpressionMatch lastDelayTag(const QString &path, int &fileNameStart)
{
    static const QRegularExpression delayTag(QStringLiteral("(?:^|[_ ])(DELAY[ _](-?\\d+)ms)(?=[_. \"]|$)"));
    fileNameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    QRegularExpressionMatch last;
    QRegularExpressionMatchIterator matches = delayTag.globalMatch(path.mid(fileNameStart));
    while (matches.hasNext())
        last = matches.next();
    return last;
}

} // namespace

struct MuxAndCleanUpJobCreator::FileIds
{
    QString meta;
    QString chapter;
    QString tag;
    QString mp4;
    QString mp4Temp;
};

MuxAndCleanUpJobCreator::MuxAndCleanUpJobCreator(QObject *parent, const QString &jobOutput, int subJobCounter)
    : QObject(parent), m_jobOutput(jobOutput), m_subJobCounter(subJobCounter)
{
}

QString MuxAndCleanUpJobCreator::zeroPadTwoDigits(int number)
{
    const QString digits = QString::number(number);
    return (number >= 0 && number < 10) ? QLatin1Char('0') + digits : digits;
}

QString MuxAndCleanUpJobCreator::newSubJobId(const QString &parentJobId)
{
    ++m_subJobCounter;
    emit newSubJobCounter(m_subJobCounter);
    return parentJobId + QLatin1Char('_') + zeroPadTwoDigits(m_subJobCounter);
}

QString MuxAndCleanUpJobCreator::nextFileId(const QString &parentJobId) const
{
    return parentJobId + QStringLiteral("__") + zeroPadTwoDigits(m_subJobCounter + 1);
}

bool MuxAndCleanUpJobCreator::createJob(const QStringList &videoStreamsToMux, QStringList audioStreamsToMux,
                                        const QStringList &attachmentsToMux, const QString &chapters,
                                        const QString &subtitleQueue, const QString &tagList,
                                        const QString &output, const MiscModelJobElement &misc,
                                        double sourceDuration, bool m2tsThroughFFmpeg,
                                        const QString &tsMuxerVersion, const QString &tempPath,
                                        const QString &outputPath, const QString &parentJobId,
                                        const QStringList &subtitleFilesToDelete, bool keepIntermediate,
                                        bool generateStructure, const QString &targetStructure)
{
    const QString structure = generateStructure ? targetStructure : QStringLiteral("m2ts");
    int audioDelayOffset = 0;
    // MP4Box takes no negative delay, so the video moves later instead;
    // ffmpeg gives each stream its own start (an edit list skips what lies
    // before the video's), so its mp4 keeps the delays as they are.
    if (output.endsWith(QLatin1String("mp4"), Qt::CaseInsensitive) && !videoStreamsToMux.isEmpty()
        && !audioStreamsToMux.isEmpty() && !misc.mp4FFmpegMuxing)
        audioDelayOffset = shiftNegativeAudioDelays(audioStreamsToMux, tempPath, outputPath, parentJobId);
    const QStringList callList =
        generateMuxingCall(structure, videoStreamsToMux, audioStreamsToMux, attachmentsToMux, chapters,
                           subtitleQueue, tagList, m_jobOutput, misc, sourceDuration, audioDelayOffset,
                           m2tsThroughFFmpeg, tsMuxerVersion);
    if (callList.isEmpty()
        && chooseMuxer(structure, videoStreamsToMux, audioStreamsToMux.size(), m_jobOutput, misc, m2tsThroughFFmpeg,
                       holdsAudioMencoderMiscopies(audioStreamsToMux))
               != Muxer::None)
        return false;
    createMuxerAndCleanUpJobs(callList, tempPath, outputPath, parentJobId, subtitleFilesToDelete,
                              keepIntermediate);
    return true;
}

int MuxAndCleanUpJobCreator::shiftNegativeAudioDelays(QStringList &audioStreamsToMux, const QString &tempPath,
                                                      const QString &outputPath, const QString &parentJobId)
{
    auto firstPart = [](const QString &entry) {
        return CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).first().trimmed();
    };
    int minimum = 0;
    for (const QString &entry : qAsConst(audioStreamsToMux)) {
        QString file = firstPart(entry);
        stripEntryPrefixes(file);
        minimum = std::min(minimum, grabDelayFromFilename(file).toInt());
    }
    if (minimum == 0)
        return 0;

    QStringList shifted;
    for (const QString &entry : qAsConst(audioStreamsToMux)) {
        QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
        const QString name = parts.takeFirst().trimmed();
        const bool keep = name.contains(QLatin1String("KEEP:"));
        const bool isDefault = name.contains(QLatin1String("DEFAULT:"));
        QString oldName = name;
        stripEntryPrefixes(oldName);
        QString newName = oldName;

        int fileNameStart = 0;
        const QRegularExpressionMatch tag = lastDelayTag(oldName, fileNameStart);
        const int delay = tag.hasMatch() ? tag.captured(2).toInt() : 0;
        if (!tag.hasMatch()) {
            // No tag yet: this stream starts later by the shift.
            const int dot = oldName.lastIndexOf(QLatin1Char('.'));
            if (dot >= fileNameStart)
                newName.insert(dot, QStringLiteral("_DELAY_%1ms").arg(-minimum));
        } else if (delay == minimum) {
            // The earliest stream becomes the start: its delay goes, "ms" stays.
            newName.remove(fileNameStart + tag.capturedStart(1), tag.capturedLength(1) - 2);
        } else {
            newName.replace(fileNameStart + tag.capturedStart(1), tag.capturedLength(1),
                            QStringLiteral("__DELAY_%1ms").arg(delay - minimum));
        }
        if (newName == oldName) {
            // Nothing to rename (no suffix to put the tag before): the entry
            // stays as it was, markers and all, so the user's file keeps KEEP.
            shifted.append(entry);
            continue;
        }
        // The user's own file stays as it is; its shifted copy is an
        // intermediate file like the others and goes where they go, never
        // beside the user's files.
        if (keep)
            newName = SubtitleQueueConverter::carriedField(
                QDir::cleanPath(tempPath + QLatin1Char('/') + getWholeFileName(newName)));
        parts.prepend(isDefault ? QStringLiteral("DEFAULT:") + newName : newName);
        shifted.append(parts.join(CommandText::listSeparator()));

        const QString id = newSubJobId(parentJobId);
        if (keep)
            emit newCopyJob(oldName, newName, tempPath, outputPath, id);
        else
            emit newRenameJob(oldName, newName, tempPath, outputPath, id);
    }
    audioStreamsToMux = shifted;
    return minimum;
}

void MuxAndCleanUpJobCreator::createMuxerAndCleanUpJobs(QStringList callList, const QString &tempPath,
                                                        const QString &outputPath, const QString &parentJobId,
                                                        const QStringList &subtitleFilesToDelete,
                                                        bool keepIntermediate)
{
    sendMessage(INFO, tr("creating Muxer- and CleanUp-Jobs...."));
    if (callList.isEmpty()) {
        sendMessage(INFO, tr("Nothing to do, no muxing calls present,.."));
        return;
    }
    if (!subtitleFilesToDelete.isEmpty())
        sendMessage(JOBS, QStringLiteral(" subtitle files to delete"), subtitleFilesToDelete);
    for (const QString &entry : qAsConst(callList)) {
        const QString refusal = refusalOf(entry);
        if (!refusal.isEmpty()) {
            sendMessage(ERROR, MessageText(tr("Muxing steps not created, %1:\r\n%2")).arg(refusal, entry));
            return;
        }
    }

    FileIds ids;
    for (int i = 0; i < callList.size(); ++i) {
        QString entry = callList.at(i);
        addSubIds(entry, ids, parentJobId);
        if (isRecord(entry, generateWord)) {
            QString path, content;
            splitGenerateRecord(entry, path, content);
            const QString id = newSubJobId(parentJobId);
            // The path stays plain where it can; quoted where it holds what
            // would split the record.
            emit newCreateJob(SubtitleQueueConverter::carriedField(unquotePath(path)) + CommandText::listSeparator()
                                  + content,
                              tempPath, outputPath, id);
        } else if (isRecord(entry, removeWord)) {
            const QString id = newSubJobId(parentJobId);
            emit newCleanUpJob(recordFields(entry).at(1), tempPath, outputPath, id);
        } else if (isRecord(entry, renameWord)) {
            entry.replace(jobIdPlaceholder, ids.mp4Temp.isEmpty()
                                                ? parentJobId + QStringLiteral("__") + zeroPadTwoDigits(m_subJobCounter)
                                                : ids.mp4Temp);
            const QStringList fields = recordFields(entry);
            const QString id = newSubJobId(parentJobId);
            emit newRenameJob(fields.at(1), fields.at(2), tempPath, outputPath, id);
        } else if (isRecord(entry, copyWord)) {
            // The target comes first in the record.
            const QStringList fields = recordFields(entry);
            const QString id = newSubJobId(parentJobId);
            emit newCopyJob(fields.at(2), fields.at(1), tempPath, outputPath, id);
        } else if (isRecord(entry, splitWord)) {
            sendMessage(LOG, tr("Sorry, no splitting of .avi and .mov atm."));
        } else {
            if (entry.startsWith(QLatin1String("MP4Box"))) {
                if (ids.mp4Temp.isEmpty())
                    ids.mp4Temp = nextFileId(parentJobId);
                entry.replace(QStringLiteral("_JOBID_mp4Temp"), ids.mp4Temp + QStringLiteral("_mp4Temp"));
            }
            if (entry.startsWith(QLatin1String("mp4fpsmod"))) {
                const QString tempName = QStringLiteral("_JOBID_mp4Temp.");
                entry.replace(tempName, ids.mp4Temp + QStringLiteral("_mp4Temp."));
                // The clean-up right after it deletes the MP4Box output the
                // timecodes were applied to.
                if (i + 1 < callList.size() && callList.at(i + 1).startsWith(removeWord))
                    callList[i + 1].replace(tempName, ids.mp4Temp + QStringLiteral("_mp4Temp."));
                ids.mp4Temp = nextFileId(parentJobId);
                entry.replace(QStringLiteral("_JOBID_withTimeCodes"), ids.mp4Temp + QStringLiteral("_withTimeCodes"));
            }
            muxCallCleanUp(entry, keepIntermediate, tempPath, outputPath, subtitleFilesToDelete, parentJobId);
        }
    }

    if (keepIntermediate)
        return;
    for (const QString &file : subtitleFilesToDelete) {
        if (file.isEmpty())
            continue;
        const QString id = newSubJobId(parentJobId);
        emit newCleanUpJob(file, tempPath, outputPath, id);
    }
}

void MuxAndCleanUpJobCreator::addSubIds(QString &entry, FileIds &ids, const QString &parentJobId)
{
    sendMessage(JOBS, MessageText(QStringLiteral("adding subIDs to:\r\n%1")).arg(entry));
    const struct
    {
        const char *placeholder;
        QString FileIds::*id;
    } placeholders[] = {{"_JOBID.m4v", &FileIds::mp4},       {"_JOBID.mp4", &FileIds::mp4},
                        {"_JOBID.meta", &FileIds::meta},     {"_JOBID.chp", &FileIds::chapter},
                        {"_JOBID.ttxt", &FileIds::chapter},  {"_JOBID.tag.xml", &FileIds::tag}};
    for (const auto &item : placeholders) {
        const QString placeholder = QString::fromLatin1(item.placeholder);
        if (!entry.contains(placeholder))
            continue;
        QString &id = ids.*(item.id);
        if (id.isEmpty()) {
            id = nextFileId(parentJobId);
            sendMessage(JOBS, QStringLiteral("-> fileID"), id);
        }
        const QString suffix = QLatin1Char('.') + getFileSuffix(placeholder);
        // A placeholder that is the whole file name becomes the id; one after
        // a base name is joined to it with "_". Decided per occurrence, so the
        // same file is named alike in every entry.
        for (int position = entry.indexOf(placeholder); position >= 0;
             position = entry.indexOf(placeholder, position)) {
            const bool wholeName = position > 0 && entry.at(position - 1) == QLatin1Char('/');
            const QString replacement = (wholeName ? QString() : QStringLiteral("_")) + id + suffix;
            entry.replace(position, placeholder.size(), replacement);
            position += replacement.size();
        }
    }
    sendMessage(JOBS, MessageText(QStringLiteral(" -> %1")).arg(entry));
}

void MuxAndCleanUpJobCreator::muxCallCleanUp(const QString &entry, bool keepIntermediate, const QString &tempPath,
                                             const QString &outputPath, const QStringList &subtitleFilesToDelete,
                                             const QString &parentJobId)
{
    sendMessage(JOBS, QStringLiteral("muxCallCleanUp called,..."));
    const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
    const QString muxingId = newSubJobId(parentJobId);
    emit newMuxingJob(parts.first(), tempPath, outputPath, muxingId);
    if (keepIntermediate || parts.size() < 2 || parts.at(1).trimmed().isEmpty())
        return;

    QStringList cleanedOnceAtTheEnd;
    for (const QString &file : subtitleFilesToDelete)
        cleanedOnceAtTheEnd.append(unquotePath(file));
    QStringList files;
    for (const QString &part : CommandText::splitOutsideQuotes(parts.at(1), CommandText::fieldSeparator())) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Several quoted files written as one part: each becomes a file of
        // its own, quotes and all.
        QStringList names = CommandText::splitOutsideQuotes(trimmed, QStringLiteral(" "));
        names.removeAll(QString());
        const bool severalQuoted =
            names.size() > 1 && std::all_of(names.cbegin(), names.cend(), [](const QString &name) {
                return isQuotedArgument(name);
            });
        if (!severalQuoted)
            names = QStringList{part};
        for (const QString &name : qAsConst(names)) {
            if (!cleanedOnceAtTheEnd.contains(unquotePath(name)))
                files.append(name);
        }
    }
    for (const QString &file : qAsConst(files)) {
        const QString id = newSubJobId(parentJobId);
        emit newCleanUpJob(file, tempPath, outputPath, id);
    }
}
