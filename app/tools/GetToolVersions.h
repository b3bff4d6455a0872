#pragma once

#include "app/tools/ToolOutputRules.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include "core/process/ToolProcess.h"
#include <QString>
#include <QStringList>

class QTimer;

// Finds out which version of each external tool is installed, and how it was
// built, from what the tool prints for its version call. The calls run as
// processes in parallel and report through their finish events; the GUI
// thread never waits for a tool. Each call has a time-out; a tool that hangs,
// crashes, cannot be started or prints nothing is tried once more and then
// recorded with the version "0" (no usable version), so it is not asked again
// while that entry remains. A call stopped because the program ends is no
// failure: the whole check ends then, storing and announcing nothing more.
//
// A full run (setKnownToolVersions with run true) visits every tool of the
// tool path table whose version is not yet known and ends with exactly one
// toolVersionsUpdated. checkSingle(name, path, true) checks one tool and ends
// with exactly one versionUpdate for it; a full run waiting for that tool
// waits for the single check instead.
class GetToolVersions : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultProbeTimeoutMs = 10000;

    GetToolVersions(QObject *parent, QHash<QString, QString> *toolPaths);
    ~GetToolVersions() override;

    void connectToParent();
    void setKnownToolVersions(QHash<QString, QString> *knownVersions, bool run);
    void checkSingle(const QString &name, const QString &path, bool single);

    // Time one call may take before it counts as hanging.
    void setProbeTimeout(int milliseconds);
    int probeTimeout() const { return m_probeTimeoutMs; }
    // How many version calls run at the same time.
    void setMaxParallelProbes(int count);

    bool isBusy() const { return m_runActive || !m_probes.isEmpty(); }
    // Ends every call under way without storing or announcing anything more.
    void stop();

signals:
    void ffmpegHasFaac(bool);
    void ffmpegHasLame(bool);
    void ffmpegHasAudioFilter(bool);
    void ffmpegHasLibvo(bool);
    void ffmpegHasVorbis(bool);
    void ffmpegHasLibAss(bool);
    void ffmpegHasFdkAac(bool);
    void ffmpegHasLibBluray(bool);
    void oldProRes(bool);
    void mencoderHasFaac(bool);
    void mencoderHasLame(bool);
    void mencoderHasLavc(bool);
    void mencoderHasFdkAac(bool);
    void mplayerHasLibBluray(bool);
    void toolVersionsUpdated();
    void vpxencHasVP9(bool);
    void x264SupportOpenCL(bool);
    void x264SupportFadeCompensate(bool);
    void x264SupportAdaptive3(bool);
    void ffmpegHasAvisynth(bool);
    void mkvtoolnixFromRovi(bool);
    void versionUpdate(const QString &name, const QString &version, const QString &path);
    // A tool process was started for the named tool.
    void probeStarted(const QString &name);

private:
    struct Probe
    {
        QString tool;
        QString path;           // as given (possibly "./" form)
        QString program;        // absolute program that is started
        QStringList arguments;  // fixed list; ".jar" tools get java's "-jar <path>" first
        ToolProcess *process = nullptr;
        int attempt = 0;
        bool forRun = false;
        bool forSingle = false;
    };
    enum class Failure { NotStarted, TimedOut, Crashed, EmptyOutput };

    void checkNext();
    void finishRunIfDone();
    void startProbe(const QString &name, const QString &path, bool forRun, bool forSingle);
    void launch(Probe *probe);
    void processFinished(Probe *probe, const ToolProcess::Outcome &outcome);
    void probeFailed(Probe *probe, Failure failure, int exitCode);
    void analyseOutput(Probe *probe, const QString &output);
    void finishProbe(Probe *probe);
    void detachProcess(Probe *probe);
    void deleteProbe(Probe *probe);
    void storeVersion(const QString &tool, const QString &version);
    void emitCapability(ToolCapability capability, bool value);
    QString commandText(const Probe *probe) const;
    QString knownVersion(const QString &tool) const;
    double runSeconds() const;

    QHash<QString, QString> *m_toolPaths;
    bool m_ownsToolPaths = false;
    QHash<QString, QString> *m_knownVersions = nullptr;
    QHash<QString, QString> m_ownVersions; // used until the owner hands in its table
    QStringList m_queue;
    QHash<QString, Probe *> m_probes;      // tool name -> call under way
    QElapsedTimer m_runTimer;
    bool m_runActive = false;
    bool m_stopped = false;
    int m_probeTimeoutMs = defaultProbeTimeoutMs;
    int m_maxParallel = 4;
};
