#pragma once

#include "core/messaging/Messaging.h"
#include "input/analysers/Analyser.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AnalysisPrefetch;
class DataNode;
class QTimer;

// Base of the input information collectors. A collector is handed one input
// (setInput) or several (setInputs), runs the input analysers one after
// another, writes what they report into one tree of DataNodes below its root
// ("Vidrax") and hands that root over with finished().
//
// Every run ends with exactly one finished(): with the root, or with null
// when the run was aborted or found nothing. That holds on every path: a
// missing input, an analyser whose tool cannot start, crashes, exits with an
// error or prints nothing (the analyser reports that itself and still
// finishes), and a stage that never reports at all, which the stage watchdog
// ends with an ERROR and an abort. The collector never touches the interface
// lock: its owner locks before the run and unlocks on finished().
//
// The collector owns its root: resetInfos, abortAnalysis and the destructor
// delete it. A receiver keeps nodes beyond that only by re-parenting them.
// The root's QObject parent is the collector's own parent.
//
// Analysers made by a collector are its children. They are released with
// releaseAnalyser: disconnected, stopped and deleted later, never inside
// their own signal.
class VdxInfoCollector : public QObject
{
    Q_OBJECT
public:
    VdxInfoCollector(QObject *parent, AnalysisCache *cache);
    ~VdxInfoCollector() override;

    void resetInfos();
    void setToolPath(const QString &name, const QString &path);
    QString toolPath(const QString &name) const { return m_tools.value(name); }
    QHash<QString, QString> tools() const { return m_tools; }

    void setIgnoreAudioOnNoSound(bool ignore) { m_ignoreAudioOnNoSound = ignore; }
    void setPreferOriginalAspectRatio(bool prefer) { m_preferOriginalAspectRatio = prefer; }
    void setPreferOriginalFrameRate(bool prefer) { m_preferOriginalFrameRate = prefer; }
    void setPreferOriginalResolution(bool prefer) { m_preferOriginalResolution = prefer; }

    // Sets the value of the node called name below parent (recursive search:
    // direct children first, then each child's subtree), creating it as the
    // parent's last child when there is none. Returns value.
    QString addOrOverwriteValue(DataNode *parent, const QString &name, const QString &value);
    // Copies the analyser's trimmed result for key into the node called name
    // below parent; an empty result writes nothing, so a known value is never
    // replaced by an empty one. Returns the value written, or empty text.
    QString copyAnalyserValue(const Analyser *analyser, DataNode *parent, const QString &key,
                              const QString &name);

    DataNode *infos() const { return m_infos; }
    bool isRunning() const { return m_runActive; }

    // Longest time one stage (one analyser or time-code run) may take before
    // the watchdog stops it and aborts the run; 0 disables the watchdog.
    void setStageTimeout(int milliseconds);
    int stageTimeout() const { return m_stageTimeoutMs; }
    static constexpr int defaultStageTimeoutMs = 60 * 60 * 1000;
    // Silence limit handed to every analyser the collector makes (a tool that
    // prints nothing for this long is killed and its run fails); 0 keeps the
    // analyser's own default.
    void setToolTimeout(int milliseconds) { m_toolTimeoutMs = qMax(0, milliseconds); }
    int toolTimeout() const { return m_toolTimeoutMs; }

public slots:
    virtual void setInputs(QStringList inputs) = 0;
    virtual void setInput(QString input) = 0;
    virtual void cleanUpAndFinish() = 0;

signals:
    void finished(DataNode *infos);

protected:
    // Ends the current run without a tree: deletes the root, clears the
    // progress and calls cleanUpAndFinish.
    void abortAnalysis();

    // Marks the start of a run; emitFinished is the only way a run ends.
    void beginRun();
    // Emits finished(infos) when a run is active and ends it; a second call
    // for the same run sends nothing. Must be the last thing its caller does:
    // the receiver may delete the collector.
    void emitFinished(DataNode *infos);

    // Gives an analyser what every analyser of a collector gets: the cache,
    // the runs started ahead (m_prefetch) and the tool time-out.
    void prepareAnalyser(Analyser *analyser) const;
    // Disconnects, stops and deletes later the object of the member and sets
    // the member to null, with the INFO trace "deleting " + memberName.
    template <typename T>
    void releaseAnalyser(T *&member, const QString &memberName)
    {
        if (!member)
            return;
        T *analyser = member;
        member = nullptr;
        releaseObject(analyser, memberName);
    }
    void releaseObject(QObject *object, const QString &memberName);
    // Replaces the role's analyser by a new one (parent: the collector, then
    // any further constructor arguments) with its tool paths from the tool
    // table, the cache, the tool time-out and its finished() connected to
    // slot (connected before any start: a cache hit reports inside start).
    template <typename T, typename... Extra>
    T *newAnalyser(T *&member, const QString &memberName, const QStringList &tools, const char *slot,
                   Extra... extra)
    {
        releaseAnalyser(member, memberName);
        member = new T(this, extra...);
        for (const QString &tool : tools)
            member->setToolPath(tool, toolPath(tool));
        prepareAnalyser(member);
        connectStage(member, slot);
        return member;
    }
    // Connects the analyser's finished() to slot (a SLOT() without
    // arguments). A run whose tool was stopped because the program ends
    // goes to endStoppedRun instead: no further stage starts.
    void connectStage(Analyser *analyser, const char *slot);
    // The program ends while input was analysed: the run ends without a
    // tree, and that is said once, as what it is (no error of the input).
    void endStoppedRun(const QString &input);
    // The input an analyser's run was about, as the collector was given it.
    virtual QString inputOf(const Analyser *analyser) const { return analyser->input(); }

    // The stage watchdog: armed before each stage starts its analyser,
    // disarmed when the run ends. stage names the running stage in the
    // message when it expires.
    void armWatchdog(const QString &stage);
    void disarmWatchdog();
    // Called when the watchdog expires: the default sends the ERROR and
    // aborts the run (the analysers are released by cleanUpAndFinish).
    virtual void stageTimedOut(const QString &stage);

    DataNode *m_infos = nullptr;
    QHash<QString, QString> m_tools;
    bool m_ignoreAudioOnNoSound = true;
    bool m_preferOriginalAspectRatio = true;
    bool m_preferOriginalFrameRate = false;
    bool m_preferOriginalResolution = true;
    AnalysisCache *m_cache = nullptr;
    // Tool runs of the current input started ahead of their stages (null:
    // none); a child of the collector.
    QPointer<AnalysisPrefetch> m_prefetch;

private:
    void onWatchdog();

    QTimer *m_watchdog = nullptr;
    QString m_watchedStage;
    int m_stageTimeoutMs = defaultStageTimeoutMs;
    int m_toolTimeoutMs = 0;
    bool m_runActive = false;
};
