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

// The last step of an unattended run's end, once its event loop is left:
// what the run keeps has been written (the end saved the queue), so
// when no tool runs any more the program ends here with exitCode, without
// taking its window and application apart object by object; the system takes
// the memory back at once. Work running on the global thread pool is waited
// for first. Returns when a tool still runs, and always in a build that
// checks for leaks, which must see every object end.
void endWithoutTeardown(int exitCode);
