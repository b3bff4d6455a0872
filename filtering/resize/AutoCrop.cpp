#include "filtering/resize/AutoCrop.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolProcess.h"
#include "input/interlacing/ToolRun.h"

AutoCrop::AutoCrop(QObject *parent, const QString &mplayerPath, int framesToAnalyse, double minCropWidthMult,
                   double minCropHeightMult, int sections, bool classicScan, bool iFrameOnly)
    : QObject(parent)
    , m_mplayerPath(mplayerPath)
    , m_framesToAnalyse(framesToAnalyse)
    , m_minCropWidthMult(minCropWidthMult)
    , m_minCropHeightMult(minCropHeightMult)
    , m_sections(sections)
    , m_classicScan(classicScan)
    , m_iFrameOnly(iFrameOnly)
{
    setObjectName(QStringLiteral("AutoCrop"));
}

AutoCrop::~AutoCrop()
{
    releaseProcess();
}

void AutoCrop::analyse(ModelGuiMediator *mediator, StreamNode *stream)
{
    m_runTime.start();
    m_calls.clear();
    m_applied = false;
    if (m_mplayerPath.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("Autocrop called with empty path to mplayer!"));
        emit finished(false);
        return;
    }
    m_mediator = mediator;
    if (!m_mediator) {
        sendMessage(ERROR, tr("Autocrop called with an empty model!"));
        emit finished(false);
        return;
    }
    if (!stream) {
        sendMessage(INFO, tr("VideoInfos is empty, nothing to do for autocrop,..."));
        emit finished(false);
        return;
    }
    const AutoCropSource source = AutoCropSource::fromStream(*stream);
    if (source.input.trimmed().isEmpty()) {
        sendMessage(INFO, tr("VideoInput is empty, nothing to do for autocrop,..."));
        emit finished(false);
        return;
    }
    m_running = true;
    emit enableTheGui(false);

    m_frameCount = source.frameCount;
    m_width = source.width;
    m_height = source.height;
    m_minWidth = int(m_width * m_minCropWidthMult);
    m_minHeight = int(m_height * m_minCropHeightMult);
    sendMessage(FILTERING, QStringLiteral("minWidth"), m_minWidth);
    sendMessage(FILTERING, QStringLiteral("minHeight"), m_minHeight);

    AutoCropSettings settings;
    settings.framesToAnalyse = m_framesToAnalyse;
    settings.sections = m_sections;
    settings.classicScan = m_classicScan;
    settings.iFrameOnly = m_iFrameOnly;
    settings.threshold = m_mediator->getString(QStringLiteral("autoCropThreshold"));
    settings.mod = m_mediator->getString(QStringLiteral("autoCropMod"));
    settings.dvdNav = m_mediator->getBool(QStringLiteral("dvdNavInsteadOfDVD"));
    const AutoCropPlan plan = AutoCropCalls::plan(relativeToAbsolutePath(m_mplayerPath), source, settings);
    if (!plan.error.isEmpty()) {
        sendMessage(ERROR, plan.error);
        end(true);
        return;
    }
    m_calls = plan.calls;
    m_collector = std::make_unique<CropAreaCollector>(m_width, m_height, m_minWidth, m_minHeight,
                                                      settings.mod.trimmed().toInt(), qMax(1, m_framesToAnalyse));
    startNextCall();
}

void AutoCrop::abort()
{
    if (!m_process)
        return;
    m_process->setStopGracePeriod(0);
    m_process->stop();
}

void AutoCrop::startNextCall()
{
    // The previous process may be the one whose end is being handled.
    releaseProcess();
    const CommandText::Command call = m_calls.takeFirst();
    m_process = ToolRun::create(this, QStringLiteral("mplayer_autocrop"), call, ToolRun::defaultTimeoutMs,
                                Platform::ProcessPriority::Idle);
    m_process->setDiscardStandardError(true); // only standard output is read
    connect(m_process, &ToolProcess::linesRead, this, [this](ToolProcess::Channel, const QStringList &lines) {
        if (sender() == m_process)
            handleLines(lines);
    });
    connect(m_process, &ToolProcess::finished, this, [this](const ToolProcess::Outcome &outcome) {
        if (sender() != m_process || !m_running)
            return;
        if (outcome.result == ToolProcess::Result::Finished
            || (outcome.result == ToolProcess::Result::Stopped && m_budgetStop)) {
            callFinished();
            return;
        }
        if (outcome.result == ToolProcess::Result::NonZeroExit) {
            // A failed run's output is no result.
            sendMessage(ERROR, MessageText(tr("AutoCrop - exitCode %1")).arg(outcome.exitCode));
            sendMessage(ERROR, MessageText(tr("AutoCrop - exitStatus %1")).arg(0));
        } else if (m_frameCount > 0) {
            switch (outcome.result) {
            case ToolProcess::Result::FailedToStart:
                sendMessage(ERROR, tr("Crop failed to start"));
                break;
            case ToolProcess::Result::TimedOut:
                sendMessage(ERROR, tr("Crop TimedOut"));
                break;
            default:
                sendMessage(ERROR, tr("Crop crashed"));
                break;
            }
        }
        end(true);
    });
    m_collector->startRun();
    m_budgetStop = false;
    sendMessage(FILTERING, QStringLiteral("Calling AutoCrop with"), CommandText::join(call));
    m_callTime.start();
    m_process->start();
}

void AutoCrop::handleLines(const QStringList &lines)
{
    if (!m_running || m_budgetStop)
        return;
    if (m_frameCount <= 0) {
        sendMessage(FILTERING, QStringLiteral("found no frames!"));
        end(true);
        return;
    }
    for (const QString &line : lines) {
        if (!m_collector->addLine(line)) {
            // Enough frames seen: later runs could add no line.
            m_calls.clear();
            m_budgetStop = true;
            m_process->setStopGracePeriod(0);
            m_process->stop();
            return;
        }
    }
}

void AutoCrop::callFinished()
{
    if (!m_calls.isEmpty()) {
        startNextCall();
        return;
    }
    sendMessage(INFO, QStringLiteral(" ") + tr("Crop finished after %1ms").arg(m_callTime.elapsed()));
    releaseProcess();
    if (m_collector->scannedLines() == 0) {
        // mplayer decoded nothing (an unreadable input): the full frame would
        // be a guess, not a detection.
        sendMessage(ERROR, tr("AutoCrop: mplayer reported no crop area, nothing was changed."));
        end(true);
        return;
    }
    applyResult();
    end(true);
}

void AutoCrop::applyResult()
{
    const QRect area = m_collector->result();
    const QString width = QString::number(area.width());
    const QString height = QString::number(area.height());
    const QString x = QString::number(area.x());
    const QString y = QString::number(area.y());
    sendMessage(LOG, QStringLiteral("   -> ") + tr("crop result") + QStringLiteral(": ")
                         + tr("%1:%2:%3:%4, after %5hrs")
                               .arg(width, height, x, y, msToTimeString(int(m_runTime.elapsed()))));
    sendMessage(FILTERING, QStringLiteral("Setting crop width(") + width + QStringLiteral(") and x-pos(") + x
                               + QLatin1Char(')'));
    m_mediator->setValue(QStringLiteral("cropWidth"), width);
    m_mediator->setValue(QStringLiteral("cropXpos"), x);
    sendMessage(FILTERING, QStringLiteral("Setting crop height(") + height + QStringLiteral(") and y-pos(") + y
                               + QLatin1Char(')'));
    m_mediator->setValue(QStringLiteral("cropHeight"), height);
    m_mediator->setValue(QStringLiteral("cropYpos"), y);

    const QList<QPair<QString, int>> expected{{QStringLiteral("cropXpos"), area.x()},
                                              {QStringLiteral("cropYpos"), area.y()},
                                              {QStringLiteral("cropWidth"), area.width()},
                                              {QStringLiteral("cropHeight"), area.height()}};
    for (const auto &field : expected) {
        if (m_mediator->getInt(field.first) != field.second) {
            for (const auto &each : expected)
                sendMessage(FILTERING, each.first, m_mediator->getString(each.first));
            sendMessage(ERROR, tr("Autocrop detected values could not be applied successfully(1)!"));
            return;
        }
    }
    m_applied = true;
    if (area.width() == m_width && area.height() == m_height
        && (m_collector->heightRejected() || m_collector->widthRejected())) {
        const QString limit = m_collector->heightRejected() ? tr("min height (%1)").arg(m_minHeight)
                                                            : tr("min width (%1)").arg(m_minWidth);
        sendMessage(LOG, QStringLiteral("  -> ") + tr("crop detection might be of, some results were ignored.")
                             + QStringLiteral("\r\n     ") + tr("Detected values collided with %1").arg(limit)
                             + QStringLiteral("\r\n     ") + tr("see: Crop/Resize → Misc → Minimum width/height mult"));
    }
}

void AutoCrop::end(bool enable)
{
    if (!m_running)
        return;
    m_running = false;
    m_calls.clear();
    releaseProcess();
    // The progress in the window title ends with the detection, whatever its end.
    if (m_collector && m_collector->scannedLines() > 0)
        sendMessage(TITLE, QString());
    emit finished(enable);
}

void AutoCrop::releaseProcess()
{
    ToolRun::release(m_process, this);
}
