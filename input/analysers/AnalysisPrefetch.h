#pragma once

#include "core/process/ToolProcess.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

// How a tool run started ahead ended: its outcome and what it printed on
// each channel, as an analyser's own run would have collected it.
struct PrefetchedRun
{
    ToolProcess::Outcome outcome;
    QString standardOutput;
    QString standardError;
};

// Tool runs of one input's analysis whose command texts are known before the
// stages that need them come up. They run side by side from the start of the
// input; a stage whose command is held here takes that run (at once when it
// has ended, else when it ends) instead of starting the same tool again.
//
// A run is handed over once and then forgotten here: a successful one lives
// on in the analysis cache through the analyser that took it, a failed one is
// reported by that analyser alone. The prefetch itself reports nothing.
//
// Results are always handed over from the event loop, and only while the
// receiving context lives. stop() and the destructor stop every run still
// going; nothing is handed over afterwards.
class AnalysisPrefetch : public QObject
{
    Q_OBJECT
public:
    using Receiver = std::function<void(const PrefetchedRun &run)>;

    explicit AnalysisPrefetch(QObject *parent = nullptr);
    ~AnalysisPrefetch() override;

    // Starts the tool of a command text at idle priority with the silence
    // limit an analyser would use. False (nothing started) for a text that is
    // already held or does not split into a program and arguments. The tools
    // start one per turn of the event loop, in the order asked for: each
    // start forks the program, and the half dozen of an input's analysis in
    // one turn would keep the window from painting.
    bool start(const QString &call, int silenceTimeoutMs);
    bool holds(const QString &call) const { return m_entries.contains(call); }

    // Takes the run of call: receiver gets its result, from the event loop,
    // once the tool has ended, unless context is gone by then. False when
    // call is not held or was taken already.
    bool claim(const QString &call, QObject *context, Receiver receiver);

    // Lets receiver see the run of call once its tool has ended (from the
    // event loop, while context lives), without taking it: a stage still
    // takes it with claim. False when call is not held.
    bool whenEnded(const QString &call, QObject *context, Receiver receiver);

    // Stops every run and forgets all of them, handed over or not. A
    // claimant still waiting gets nothing: its owner stops it first.
    void stop();

private:
    struct Entry
    {
        ToolProcess *process = nullptr; // null once the tool has ended
        PrefetchedRun run;
        bool claimed = false;
        QPointer<QObject> context;
        Receiver receiver;
        QVector<QPair<QPointer<QObject>, Receiver>> watchers; // see whenEnded
    };

    static void notify(const QPointer<QObject> &context, const Receiver &receiver, const PrefetchedRun &run);

    void onFinished(ToolProcess *process, const QString &call, const ToolProcess::Outcome &outcome);
    void handOver(const QString &call);
    void startNextWaiting();

    QHash<QString, Entry> m_entries;
    // Held, not started yet.
    QVector<QPointer<ToolProcess>> m_waiting;
};
