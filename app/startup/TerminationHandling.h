#pragma once

#include <functional>

class QCoreApplication;

// SIGTERM, SIGINT or SIGHUP to the program: every running tool is stopped
// (terminated, then killed after its grace period), and once all of them are
// reaped, or after a last deadline, the application leaves its event loop
// with 128 + the signal's number. A second signal while tools are being
// stopped leaves at once. Returns false when the signals can't be watched.
bool stopToolsAndQuitOnTermination(QCoreApplication *application);

// The program's own end (its window closed, or closing asked for): the same
// stop of every running tool before the event loop is left with 0.
void quitAfterStoppingTools(QCoreApplication *application);

// What runs when such a signal comes, before the tools are stopped (the
// main window stops its jobs so that they are saved as waiting ones).
void setTerminationPreparation(std::function<void()> prepare);
