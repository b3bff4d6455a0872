#pragma once

#include "core/process/ToolProcess.h"

#include <QObject>
#include <QString>

class QTimer;

// Runs vStrip once on the IFO file of one DVD title set and saves the report
// vStrip prints on its standard output into the report file:
//   vStrip dummy -i<IFO> -l
// finished() comes exactly once per start(), whether a report was written or
// not (vStrip missing, IFO missing, vStrip failing to start, crashing, hanging
// past timeout(), or staying silent on every one of its runs). A silent run is
// repeated, at most maxRuns runs in all. vStrip cannot open the "dummy" input
// it is given and may end with a non-zero code; its report counts all the
// same. A crashed or killed run writes no report.
class vstripCaller : public QObject
{
    Q_OBJECT
public:
    vstripCaller(QObject *parent, const QString &vStripPath, const QString &ifoPath, const QString &reportPath);
    ~vstripCaller() override;

    void start();
    bool buildCall();
    QString call() const { return m_call; }
    bool reportWritten() const { return m_reportWritten; }
    int runCount() const { return m_runs; }

    static constexpr int maxRuns = 3;
    // Longest time one vStrip run may take; 0 disables the limit.
    void setTimeout(int milliseconds) { m_timeoutMs = qMax(0, milliseconds); }
    static constexpr int defaultTimeoutMs = 120000;

signals:
    void finished();

private:
    void releaseProcess();
    void processFinished(const ToolProcess::Outcome &outcome);

    QString m_vStripPath;
    QString m_ifoPath;
    QString m_reportPath;
    QString m_call;
    ToolProcess *m_process = nullptr;
    QString m_output;
    QTimer *m_timer = nullptr;
    int m_timeoutMs = defaultTimeoutMs;
    int m_runs = 0;
    bool m_reportWritten = false;
};
