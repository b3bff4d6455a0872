/*
 * Runs tools ahead of need and passes each result to whoever asks for it with the same command
 * text. start() puts an entry in m_entries and its process in m_waiting; onFinished() stores the
 * output in the entry, informs the watchers and, if the run is claimed, hands it over, which
 * removes the entry. An entry's null process pointer marks a result that is ready.
 */
#include "input/analysers/AnalysisPrefetch.h"

#include "core/CommandText.h"
#include "input/analysers/AnalyserTools.h"

#include <QFileInfo>
#include <QTimer>

AnalysisPrefetch::AnalysisPrefetch(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("AnalysisPrefetch"));
}

AnalysisPrefetch::~AnalysisPrefetch()
{
    stop();
}

bool AnalysisPrefetch::start(const QString &call, int silenceTimeoutMs)
{
    if (call.isEmpty() || m_entries.contains(call))
        return false;
    const CommandText::Command command = CommandText::parse(call);
    if (command.isEmpty())
        return false;
    auto *process = new ToolProcess(this);
    process->setObjectName(QStringLiteral("prefetch_") + QFileInfo(command.program).fileName());
    process->setCommand(command);
    // The same conditions as the analyser's own run would have.
    process->setPriority(Platform::ProcessPriority::Idle);
    process->setSilenceTimeout(silenceTimeoutMs);
    process->setCollectOutput(true);
    AnalyserTools::logSilence(process);
    connect(process, &ToolProcess::finished, this,
            [this, process, call](const ToolProcess::Outcome &outcome) { onFinished(process, call, outcome); });
    // Held from now on; a tool that can't start ends with that outcome,
    // which its stage reports.
    Entry entry;
    entry.process = process;
    m_entries.insert(call, entry);
    m_waiting.append(process);
    // Only the first waiting process sets the timer: while others wait, a turn is already pending,
    // and startNextWaiting sets the next one itself.
    if (m_waiting.size() == 1)
        QTimer::singleShot(0, this, &AnalysisPrefetch::startNextWaiting);
    return true;
}

void AnalysisPrefetch::startNextWaiting()
{
    while (!m_waiting.isEmpty()) {
        const QPointer<ToolProcess> process = m_waiting.takeFirst();
        // A process deleted while it waited reads as null here and is passed over without using up
        // this turn.
        if (process) {
            process->start();
            break;
        }
    }
    if (!m_waiting.isEmpty())
        QTimer::singleShot(0, this, &AnalysisPrefetch::startNextWaiting);
}

bool AnalysisPrefetch::claim(const QString &call, QObject *context, Receiver receiver)
{
    const auto entry = m_entries.find(call);
    if (entry == m_entries.end() || entry->claimed || !context || !receiver)
        return false;
    entry->claimed = true;
    entry->context = context;
    entry->receiver = std::move(receiver);
    // The tool has already ended, so no finished signal will come to trigger the hand-over.
    if (!entry->process)
        handOver(call);
    return true;
}

bool AnalysisPrefetch::whenEnded(const QString &call, QObject *context, Receiver receiver)
{
    const auto entry = m_entries.find(call);
    if (entry == m_entries.end() || !context || !receiver)
        return false;
    if (entry->process)
        entry->watchers.append({QPointer<QObject>(context), std::move(receiver)});
    else
        notify(context, receiver, entry->run);
    return true;
}

void AnalysisPrefetch::notify(const QPointer<QObject> &context, const Receiver &receiver, const PrefetchedRun &run)
{
    if (!context)
        return;
    // Queued, as a hand-over is: the receiver may start further runs here.
    QMetaObject::invokeMethod(
        context.data(), [receiver, run] { receiver(run); }, Qt::QueuedConnection);
}

void AnalysisPrefetch::onFinished(ToolProcess *process, const QString &call, const ToolProcess::Outcome &outcome)
{
    const auto entry = m_entries.find(call);
    if (entry == m_entries.end() || entry->process != process)
        return;
    entry->run.outcome = outcome;
    entry->run.standardOutput = process->takeCollectedText(ToolProcess::Channel::StandardOutput);
    entry->run.standardError = process->takeCollectedText(ToolProcess::Channel::StandardError);
    entry->process = nullptr;
    process->deleteLater();
    // notify only queues its calls, so no receiver can change m_entries while entry is still in
    // use.
    for (const auto &watcher : qAsConst(entry->watchers))
        notify(watcher.first, watcher.second, entry->run);
    entry->watchers.clear();
    if (entry->claimed)
        handOver(call);
}

void AnalysisPrefetch::handOver(const QString &call)
{
    // Taken out before delivery, so a second claim of this call fails and start accepts the text
    // again. A run whose context has died is dropped with the entry.
    const Entry entry = m_entries.take(call);
    if (!entry.context)
        return;
    // Queued: the receiver may end its run and with it this prefetch.
    const Receiver receiver = entry.receiver;
    const PrefetchedRun run = entry.run;
    QMetaObject::invokeMethod(entry.context.data(), [receiver, run] { receiver(run); }, Qt::QueuedConnection);
}

void AnalysisPrefetch::stop()
{
    m_waiting.clear();
    for (Entry &entry : m_entries) {
        if (!entry.process)
            continue;
        // Disconnected before stop(), so that an ending process cannot reach onFinished while this
        // loop walks m_entries.
        disconnect(entry.process, nullptr, this, nullptr);
        entry.process->stop();
        entry.process->deleteLater();
        entry.process = nullptr;
    }
    m_entries.clear();
}
