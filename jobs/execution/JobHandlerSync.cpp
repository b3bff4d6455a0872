// The sync check of a muxed result against the job's source, and the one
// correction of its muxing call.
#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/SyncEstimation.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// The first file a call reads from outside the job's folders.
QString outsideFile(const QString &call, const JobFiles::Folders &folders)
{
    for (const QString &command : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        for (const QString &argument : CommandText::splitArguments(command)) {
            if (!argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1String("/dev/"))
                || argument.startsWith(QLatin1String("/proc/")))
                continue;
            const QString path = QDir::cleanPath(argument);
            if (QFileInfo(path).isFile() && !folders.contain(path))
                return path;
        }
    }
    return QString();
}

} // namespace

void JobHandler::noteSyncSource(const QList<Job> &jobs)
{
    m_syncSource.clear();
    m_syncSkipped.clear();
    m_syncSourceStart = 0;
    // The video steps read the source; where the picture is passed
    // through, the audio or muxing steps do.
    for (const char *kind : {"_video", "_audio", "_muxing"}) {
        for (const Job &job : jobs) {
            if (!job.id().endsWith(QLatin1String(kind)))
                continue;
            const QString file = outsideFile(job.call(), m_folders);
            if (file.isEmpty())
                continue;
            const double start = SyncEstimation::cutStart(job.call());
            if (start < 0) {
                m_syncSkipped = QStringLiteral("the start of the cut range can't be read from ") + job.id();
                return;
            }
            m_syncSource = file;
            m_syncSourceStart = start;
            sendMessage(JOBS, QStringLiteral("sync source"),
                        file + QStringLiteral(" from ") + QString::number(start, 'f', 3) + QStringLiteral(" s"));
            return;
        }
    }
    m_syncSkipped = QStringLiteral("no record reads a file outside the job's folders");
}

bool JobHandler::startResultSyncCheck()
{
    m_syncCheck = newResultSyncCheck(false);
    if (!m_syncCheck)
        return false;
    m_syncCheck->start();
    return true;
}

ResultSyncCheck *JobHandler::newResultSyncCheck(bool resultProbedByCaller)
{
    const QString result = shouldBeThere;
    if (!m_currentJobId.endsWith(QLatin1String("_muxing")) || m_split || !isProbedResult(result))
        return nullptr;
    // An intermediate file is checked where it ends up, in the result.
    if (m_folders.inTempFolder(result))
        return nullptr;
    if (m_syncSource.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("sync of ") + result + QStringLiteral(" not checked: ") + m_syncSkipped);
        return nullptr;
    }
    QString ffmpeg = m_currentJob.toolPath(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        ffmpeg = Platform::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = ffprobePath();
    if (ffmpeg.isEmpty() || ffprobe.isEmpty()) {
        sendMessage(LOG, tr("No ffmpeg and ffprobe: the sync of %1 is not checked.").arg(QDir::toNativeSeparators(result)));
        return nullptr;
    }
    if (analysisGaveUpOn(ffprobe) || analysisGaveUpOn(ffmpeg)) {
        sendMessage(LOG | REPORT, m_reportPrefix + tr("A tool stopped answering on the job's input in its analysis: the sync of %1 is not checked.")
                                                       .arg(QDir::toNativeSeparators(result)));
        return nullptr;
    }
    ResultSyncCheck::Request request;
    request.ffmpeg = ffmpeg;
    request.ffprobe = ffprobe;
    request.source = m_syncSource;
    request.result = result;
    request.sourceStart = m_syncSourceStart;
    request.expectedLength = m_expectedLengths.video;
    request.resultProbedByCaller = resultProbedByCaller;
    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    request.priority = known ? priority : Platform::ProcessPriority::Normal;
    auto *check = new ResultSyncCheck(request, this);
    const quint64 step = m_stepNumber;
    connect(check, &ResultSyncCheck::finished, this, [this, step](const ResultSyncCheck::Report &report) {
        if (m_stopped || m_crashed || step != m_stepNumber || !m_syncCheck)
            return;
        m_syncCheck->deleteLater();
        m_syncCheck = nullptr;
        resultSyncChecked(report);
    });
    sendMessage(JOBS, QStringLiteral("checking the sync of"), result + QStringLiteral(" against ") + m_syncSource);
    return check;
}

void JobHandler::resultSyncChecked(const ResultSyncCheck::Report &report)
{
    const QString result = QDir::toNativeSeparators(shouldBeThere);
    if (!report.applicable) {
        sendMessage(JOBS, QStringLiteral("no picture with sound in ") + result + QStringLiteral(": no sync to check"));
        endStepWhole();
        startNextJob();
        return;
    }
    if (!report.notChecked.isEmpty()) {
        sendMessage(LOG | REPORT, m_reportPrefix + tr("The sync of %1 could not be checked: %2.").arg(result, report.notChecked));
        endStepWhole();
        startNextJob();
        return;
    }
    QStringList unmeasured;
    QStringList wrong;
    // Off by more than may be kept: the job fails unless a correction mends it.
    bool failing = false;
    bool moving = false;
    QString call = m_currentJob.call();
    for (int track = 0; track < report.tracks.size(); ++track) {
        const ResultSyncCheck::Track &measured = report.tracks.at(track);
        const SyncEstimation::TrackVerdict &verdict = measured.verdict;
        switch (verdict.kind) {
        case SyncEstimation::TrackVerdict::InSync:
            sendMessage(JOBS, SyncEstimation::describe(verdict, track + 1),
                        QString::number(std::lround(verdict.error * 1000)) + QStringLiteral(" ms"));
            continue;
        case SyncEstimation::TrackVerdict::NotMeasured:
            unmeasured << QString::number(track + 1);
            continue;
        case SyncEstimation::TrackVerdict::Moving:
            moving = true;
            failing = true;
            break;
        case SyncEstimation::TrackVerdict::Constant:
            failing = failing || std::abs(verdict.error) > report.limit;
            // Moved back by what it is off; an empty call can't be corrected.
            if (!call.isEmpty())
                call = SyncEstimation::withAudioMoved(call, track, -int(std::lround(verdict.error * 1000)),
                                                      report.streamKinds);
            break;
        }
        QString text = SyncEstimation::describe(verdict, track + 1);
        if (measured.duration > 0 && measured.sourceDuration > 0
            && std::abs(measured.duration - measured.sourceDuration) > report.tolerance)
            text += tr(" (it lasts %1 s, the source's %2 s)")
                        .arg(measured.duration, 0, 'f', 2)
                        .arg(measured.sourceDuration, 0, 'f', 2);
        wrong << text;
    }
    if (!unmeasured.isEmpty())
        sendMessage(LOG | REPORT, m_reportPrefix + tr("The sync of audio %1 of %2 could not be checked: too little in it "
                                                      "to be matched with the source.")
                                                       .arg(unmeasured.join(QStringLiteral(", ")), result));
    if (wrong.isEmpty()) {
        if (unmeasured.size() < report.tracks.size())
            sendMessage(LOG, tr("%1 is in sync with its source.").arg(result));
        endStepWhole();
        startNextJob();
        return;
    }
    const QString figures = wrong.join(QStringLiteral("; "));
    const bool corrected = m_syncCorrectedStep == m_currentJobId;
    // Every constant error beyond half a frame is taken back where the
    // muxing call says how; a drift or a gap no shift mends.
    const bool correctable = !moving && !corrected && !call.isEmpty();
    if (!failing && !correctable) {
        // Within a frame: a player shows it in sync.
        sendMessage(LOG | REPORT, m_reportPrefix + tr("%1: %2, within a frame: kept.").arg(result, figures));
        endStepWhole();
        startNextJob();
        return;
    }
    if (correctable) {
        // Once: the mux runs again with the measured delay; what it made
        // first is no result.
        m_syncCorrectedStep = m_currentJobId;
        sendMessage(LOG | REPORT | CONSOLE,
                    m_reportPrefix + tr("%1: %2. Muxing again with the sound moved.").arg(result, figures));
        sendMessage(JOBS, QStringLiteral("corrected muxing call"), call);
        m_currentJob.setCall(call);
        discardOwnOutputs(unfinishedStepOutputs());
        m_jobs.prepend(m_currentJob);
        startNextJob();
        return;
    }
    QString text = tr("%1 is out of sync: %2").arg(result, figures);
    if (corrected)
        text += tr(" (after muxing again with the measured delay)");
    else if (!moving)
        text += tr(" (the muxing call does not show where to correct it)");
    sendMessage(JOBS | REPORT, m_reportPrefix + text);
    abort(QStringLiteral("ERROR: ") + text);
}

void JobHandler::afterLengthCheck()
{
    if (startResultSyncCheck())
        return;
    endStepWhole();
    startNextJob();
}

void JobHandler::afterLengthCheck(bool probeRead, const QByteArray &probe)
{
    if (m_syncCheck) {
        m_syncCheck->resultProbed(probeRead, probe);
        return;
    }
    // Where a check applied, it was started beside the length check.
    endStepWhole();
    startNextJob();
}
