#pragma once

class QCoreApplication;

// SIGTERM, SIGINT or SIGHUP to the program: every running tool is stopped
// (terminated, then killed after its grace period), and once all of them are
// reaped, or after a last deadline, the application leaves its event loop
// with 128 + the signal's number. A second signal while tools are being
// stopped leaves at once. Returns false when the signals can't be watched.
bool stopToolsAndQuitOnTermination(QCoreApplication *application);
