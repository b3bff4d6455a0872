#pragma once

#include <functional>

class QCoreApplication;

// SIGTERM, SIGINT or SIGHUP to the program: no tool starts any more
// (ToolProcess::isQuitting), every running tool is stopped
// (terminated, then killed after its grace period), and once all of them are
// reaped, or after a last deadline, the application leaves its event loop
// with 128 + the signal's number. A second signal while tools are being
// stopped leaves at once. Returns false when the signals can't be watched.
bool stopToolsAndQuitOnTermination(QCoreApplication *application);

// The program's own end (its window closed, or closing asked for): the same
// refusal of new tools and stop of every running one before the event loop
// is left with exitCode.
void quitAfterStoppingTools(QCoreApplication *application, int exitCode = 0);

// What runs when such a signal comes, before the tools are stopped (the
// main window stops its jobs so that they are saved as waiting ones).
void setTerminationPreparation(std::function<void()> prepare);

// The end of an unattended run, once its event loop is left: what the run
// keeps has been written (the window's close and aboutToQuit saved it), so
// when no tool runs any more the program ends here with exitCode, without
// taking its window and application apart object by object; the system takes
// the memory back at once. Work running on the global thread pool is waited
// for first. Returns when a tool still runs, and always in a build that
// checks for leaks, which must see every object end.
void endWithoutTeardown(int exitCode);
