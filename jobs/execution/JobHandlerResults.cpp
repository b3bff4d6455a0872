#include "jobs/execution/JobHandler.h"

#include "calls/calculator/ContainerOverheads.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/ResultRules.h"

#include <QFile>
#include <QFileInfo>

void JobHandler::setCurrentLengthAndFrameCount()
{
    // Every sub-job starts as an ordinary one; indexJob says otherwise.
    m_indexing = false;
    sendMessage(JOBS, QStringLiteral("setting current length and frame count,.."));
    const QString text = m_currentJob.length().trimmed();
    sendMessage(JOBS, QStringLiteral("m_currentJob.length()"), text);
    const ResultRules::Length length = ResultRules::readLength(text);
    m_currentFrameCount = length.frameCount;
    m_currentLength = length.seconds;
    if (length.framed) {
        sendMessage(JOBS, QStringLiteral("current frame count: ") + QString::number(length.frameCount, 'g', 6)
                              + QStringLiteral(", rate: ") + QString::number(length.rate, 'g', 6));
        if (length.frameCount == 0) {
            sendMessage(ERROR, MessageText(tr("Current Frame count == 0, current job length: %1")).arg(text));
            return;
        }
    }
    sendMessage(JOBS, QStringLiteral("-> current length"), m_currentLength);
}

void JobHandler::prepareExpectedOutput(QString &expectedOutput, const QString &mainCall)
{
    expectedOutput = ResultRules::firstPictureName(ResultRules::repairedExpectedOutput(
        unquotePath(expectedOutput), mainCall, m_currentJob.subJobOutput()));
    sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("-> should be there after processing: %1")).arg(expectedOutput));
    if (mainCall.startsWith(QLatin1String("MP4Box -hint")) || mainCall.startsWith(QLatin1String("MP4Box -flat")))
        return;
    // The file named after -splits is the input, which stays; the run is
    // judged by its first part.
    if (mainCall.startsWith(QLatin1String("MP4Box -splits "))) {
        expectedOutput = ResultRules::firstSplitFile(expectedOutput);
        return;
    }
    if (!QFileInfo::exists(expectedOutput))
        return;
    // Only a leftover of the job's own intermediate files goes; anything else
    // (a source, a file changed in place, a user's file) stays, and the
    // output checks judge what the tool leaves.
    if (!ResultRules::mayDeleteStaleOutput(expectedOutput, mainCall, m_currentJob.tempPath())) {
        sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("%1 already exists -> kept, it is not a file of the job's temp folder"))
                              .arg(expectedOutput));
        return;
    }
    sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("%1 already exists -> deleting it,..")).arg(expectedOutput));
    if (!QFile::remove(expectedOutput))
        sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("could't delete %1")).arg(expectedOutput));
}

void JobHandler::reportFinished(const QString &jobOutput)
{
    if (m_grab)
        saveGrabbedSubtitles();
    if (!jobOutput.isEmpty())
        sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix) + QStringLiteral("finished...\r\n"));
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100 ### finished..."), JobState::FINISHED);
}

void JobHandler::reportCrash(ToolExitStatus exitStatus, const QString &jobOutput)
{
    const QString message = tr("Crash: %1").arg(int(exitStatus));
    if (!jobOutput.isEmpty())
        sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix) + message);
    m_aborted = true;
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(QStringLiteral("-1 ### ") + message, JobState::CRASHED);
}

bool JobHandler::checkForSplitFiles()
{
    if (m_aborted || m_stopped)
        return false;
    sendMessage(INFO, MessageText(tr("Couldn't find %1, checking for split files.")).arg(m_expectedOutput));
    const QString firstPart = ResultRules::firstSplitFile(m_expectedOutput);
    if (QFileInfo::exists(firstPart)) {
        m_expectedOutput = firstPart;
        return true;
    }
    QString output = m_toolOutput;
    if (m_process) {
        output += m_process->collectedText(ToolProcess::Channel::StandardOutput);
        output += m_process->collectedText(ToolProcess::Channel::StandardError);
    }
    if (output.contains(
            QLatin1String("Cannot split file (Not enough sync samples, duration too large or size too big)"))) {
        // The command without splitting is kept in the record, so a restart
        // of the job muxes unsplit; this run made no output, so it fails.
        const QString shortened = ResultRules::withoutSplitsOption(m_currentJob.call());
        m_currentJob.setCall(shortened);
        sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix)
                                + MessageText(tr("Changed muxing command to %1.")).arg(shortened));
    }
    return false;
}

qint64 JobHandler::videoOverhead(const QString &container, double frameCount, double frameRate, int bFrames,
                                 qint64 sizeLeft)
{
    qint64 overhead = 0;
    const int frames = int(qBound(0.0, frameCount, 2147483647.0));
    if (container == QLatin1String("mkv") || container == QLatin1String("webm"))
        overhead = mkvVideoOverhead(frames, frameRate, bFrames > 0);
    else if (container == QLatin1String("m2ts"))
        overhead = m2tsVideoOverheadMuxed(sizeLeft, frames, m_tsMuxeRVersion, bFrames);
    // "mov" is an mp4 file to the muxer, as the size calculator counts it.
    else if (container == QLatin1String("mp4") || container == QLatin1String("mov"))
        overhead = mp4VideoOverhead(frames, bFrames > 0);
    sendMessage(JOBS, QStringLiteral("videoOverhead"), qlonglong(overhead));
    return overhead;
}

void JobHandler::saveGrabbedSubtitles()
{
    // The sub-job's own output names the file unless a target was set.
    const QString target = m_grabTarget.isEmpty() ? unquotePath(m_currentJob.subJobOutput()) : m_grabTarget;
    if (target.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("no target for the grabbed subtitles"));
        return;
    }
    const int first = m_subtitleContent.indexOf(QLatin1Char('<'));
    const int last = m_subtitleContent.lastIndexOf(QLatin1Char('>'));
    const QString content = first >= 0 && last >= first ? m_subtitleContent.mid(first, last - first + 1) : QString();
    m_subtitleContent.clear();
    if (saveTextTo(content, target) != 0)
        sendMessage(ERROR, MessageText(tr("Couldn't create %1")).arg(target));
}
