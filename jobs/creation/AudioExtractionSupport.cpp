#include "jobs/creation/AudioExtractionSupport.h"

#include "calls/ffmpeg/FFmpegSelection.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/Mp4EditList.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <limits>

using namespace AudioQueueEntry;

bool readEntryNumber(const QStringList &entry, int position, const QString &what, qint64 minimum, qint64 maximum,
                     qint64 &value)
{
    if (readWholeNumber(entry.value(position), minimum, maximum, &value))
        return true;
    sendMessage(ERROR, MessageText(QObject::tr("Refusing the audio stream's %1 \"%2\": no call is built for it."))
                           .arg(what, entry.value(position)));
    return false;
}

QString emitExtractionAndContinue(AudioJobCreator &creator, const MainModelJobElement &mainElement,
                                  const MiscModelJobElement &miscElement, QStringList &entry, const QString &call,
                                  QString output, bool &cutApplied, const QString &parentJobId)
{
    const QString working = AudioJobCreator::workingFolder(miscElement);
    const QString outputFolder = AudioJobCreator::outputFolder(miscElement);
    const QString id = creator.subJobId(parentJobId);
    emit creator.newAudioJob(call, entry.value(Length), entry.value(TargetSampleRate), working, outputFolder, id,
                             QStringList());
    creator.extractionHelper(mainElement, miscElement, entry, output, working, outputFolder, cutApplied,
                             parentJobId);
    return output;
}

QString withExtension(const QString &path, const QString &extension)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path) + extension;
}

void replaceEntryInput(QStringList &entry, const QString &output)
{
    const QString old = entry.value(Input);
    setValue(entry, Input, output);
    sendMessage(JOBS, MessageText(QStringLiteral(" replacing %1 with %2 as new input,..")).arg(old, output));
}

bool chapterUsed(const MainModelJobElement &mainElement, int first, int last)
{
    if (first == 1 && last == mainElement.chapterCount.trimmed().toInt())
        return false;
    return first != 0 || last != 0;
}

QString mencoderCutOptions(double start, double end)
{
    QString options;
    if (start > 0)
        options += QStringLiteral(" -ss ") + QString::number(start, 'g', 6);
    if (end > 0 && end - start > 0)
        options += QStringLiteral(" -endpos ") + QString::number(end - start, 'g', 6);
    return options;
}

QString mencoderMplayerSelection(const MainModelJobElement &mainElement, bool &cutApplied, MplayerCutTimes *times)
{
    sendMessage(JOBS, QStringLiteral("set mencoder/mplayer selection,..."));
    // The range is applied once per entry; an earlier step already took it.
    if (cutApplied)
        return QString();
    const bool cut = mainElement.cutSupport;
    const int first = mainElement.currentChapterStart.trimmed().toInt();
    const int last = mainElement.currentChapterEnd.trimmed().toInt();
    const bool chapters = chapterUsed(mainElement, first, last);
    if (!cut && !chapters)
        return QString();
    double start = 0;
    double end = 0;
    bool matches = false;
    const double selectionStart = timeStringToSeconds(mainElement.selectionStart);
    const double selectionEnd = timeStringToSeconds(mainElement.selectionEnd);
    snapSelectionToChapter(timeStringToSeconds(mainElement.cutStartTime), timeStringToSeconds(mainElement.cutEndTime),
                           selectionStart, selectionEnd, start, end, matches);
    QString selection;
    if (chapters && matches && end > 0) {
        selection = QStringLiteral("-chapter ") + QString::number(first) + QLatin1Char('-') + QString::number(last);
    } else {
        selection = mencoderCutOptions(start, end).trimmed();
        if (times)
            *times = {start, end};
    }
    if (!selection.isEmpty())
        cutApplied = true;
    return selection;
}

QString mencoderLavdoptsThreads(const MiscModelJobElement &miscElement)
{
    if (!miscElement.lavThreads)
        return QStringLiteral("-lavdopts threads=1");
    qint64 threads = 0;
    if (!readWholeNumber(miscElement.lavThreadsValue, 0, std::numeric_limits<int>::max(), &threads)) {
        sendMessage(ERROR, QObject::tr("Refusing the decoder thread count"), miscElement.lavThreadsValue);
        return QString();
    }
    if (threads > 16) {
        threads = 16;
        sendMessage(REPORT, QObject::tr("Lowering threads to 16 mencoder only allows <= 16 threads."));
    }
    return QStringLiteral("-lavdopts threads=") + QString::number(threads);
}

int dvdTitleNumber(const QStringList &entry, const MainModelJobElement &mainElement)
{
    const QString title = entry.value(DvdTitle).trimmed();
    return (title.isEmpty() ? mainElement.currentSourceTitle.trimmed() : title).toInt();
}

QString dvdDeviceOption(const QStringList &entry)
{
    const QString device = mplayerPathArgument(shortFileName(entry.value(Input).trimmed()));
    if (device.isEmpty()) {
        sendMessage(ERROR, MessageText(QObject::tr("No DVD folder for the audio of %1")).arg(entry.value(Input)));
        return QString();
    }
    return QStringLiteral("-dvd-device ") + device;
}

QString mplayerAudioIdOption(const QStringList &entry, bool indexForSfd)
{
    const QString input = unquotePath(entry.value(Input));
    const bool byIndex =
        isWmvFile(input) || (indexForSfd && input.endsWith(QLatin1String(".sfd"), Qt::CaseInsensitive));
    qint64 id = 0;
    if (!readEntryNumber(entry, byIndex ? StreamIndex : AudioId, QObject::tr("audio id"), 0,
                         std::numeric_limits<int>::max(), id))
        return QString();
    return QStringLiteral("-aid ") + QString::number(id);
}

QStringList withPlainDvdAudioId(const QStringList &entry)
{
    QStringList plain = entry;
    const QString id = entry.value(AudioId);
    const int description = id.indexOf(QLatin1String(" ("));
    setValue(plain, AudioId, (description >= 0 ? id.left(description) : id).trimmed());
    return plain;
}

QString dvdAudioIdOption(const QStringList &entry)
{
    return mplayerAudioIdOption(withPlainDvdAudioId(entry), false);
}

// A copied stream that goes into the result as it is keeps its packets'
// times in a Matroska audio file: a bare elementary stream would close up
// a gap inside the stream (a loss of signal, the jump after an encoder's
// priming packet) and the muxer would place every packet after it too
// early. The file starts at 0 on its own clock, so the delay in its name is
// the one offset the muxer applies, whatever start the container kept.
// Only where the muxer reads Matroska (mkvmerge, or ffmpeg for mp4) and no
// step after the copy reads the file as an elementary stream.
// A stream copied to be encoded anew goes into such a file too: the decoder
// (ffmpeg or mplayer) reads Matroska, and ffmpeg fills the gap with silence
// from the packets' times.
bool cutByEditList(const QStringList &entry)
{
    const QString input = entry.value(AudioQueueEntry::Input);
    return entry.value(AudioQueueEntry::InVideoContainer) == QLatin1String("true")
           && isMp4File(input) && Mp4EditList::cutsTrack(input);
}

bool copiesIntoTimedFile(const QString &jobOutput, const MiscModelJobElement &misc, bool passthrough,
                         bool delayCut, const QString &format)
{
    // TrueHD and DTS-HD may go on to a step that takes their core out.
    if (delayCut || isPcmLikeFormat(format) || format.contains(QLatin1String("true"), Qt::CaseInsensitive)
        || format == QLatin1String("dts-hd"))
        return false;
    if (!passthrough)
        return true;
    if (misc.noMuxAndSplit)
        return false;
    return isMatroskaFile(jobOutput) || (isMp4File(jobOutput) && misc.mp4FFmpegMuxing);
}
