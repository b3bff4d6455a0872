#pragma once

#include <functional>

class QCoreApplication;

// SIGTERM, SIGINT or SIGHUP to the program asks for its end (ProgramEnd)
// with 128 + the signal's number: no tool starts any more
// (ToolProcess::isQuitting), the queue is stopped, every running tool is
// stopped (terminated, then killed after its grace period), and once all of
// them are reaped, or after a last deadline, the queue is saved and the
// application leaves its event loop. A second signal while tools are being
// stopped ends at once. Any end of the program (the window's close too)
// leaves the event loop from here on. Returns false when the signals can't
// be watched.
bool stopToolsAndQuitOnTermination(QCoreApplication *application);

// The program's own end (its window closed, or closing asked for): the same
// end, left with exitCode.
void quitAfterStoppingTools(QCoreApplication *application, int exitCode = 0);

// What runs when such a signal comes, before the end is asked for (an
// unattended run notes that it was stopped).
void setTerminationPreparation(std::function<void()> prepare);
