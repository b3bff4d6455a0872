#pragma once

#include <QByteArray>
#include <QString>

// Whether the window system the program would show its window on can be
// reached, found out before the application object is made: Qt's platform
// set-up aborts the whole program when it can't connect. The platform is
// the one Qt picks: "-platform" on the command line, else QT_QPA_PLATFORM,
// else the session's type, else X11; a list ("wayland;xcb") is tried in
// order. Platforms that show nothing on a display (offscreen, minimal, ...)
// always can.
//
// Empty when the display can be reached; otherwise one line that names the
// display tried and how to run without one.
//
// An X11 display found this way is held connected until
// releaseDisplayProbe(): its server may briefly refuse a client that comes
// right after one has left, so the probe leaves only once the application
// object has connected.
QString displayProblem(int argc, char **argv);
void releaseDisplayProbe();

// What the choice of the platform and its display depends on (empty: not
// given or not set).
struct DisplayEnvironment
{
    QByteArray platformArgument; // after "-platform"
    QByteArray displayArgument;  // after "-display"
    QByteArray qpaPlatform;      // QT_QPA_PLATFORM
    QByteArray sessionType;      // XDG_SESSION_TYPE
    QByteArray desktops;         // XDG_CURRENT_DESKTOP and XDG_SESSION_DESKTOP
    QByteArray display;          // DISPLAY
    QByteArray waylandDisplay;   // WAYLAND_DISPLAY
    QByteArray runtimeFolder;    // XDG_RUNTIME_DIR
};
DisplayEnvironment displayEnvironment(int argc, char **argv);
// The platform names Qt tries, in order, separated by ";".
QByteArray platformChoice(const DisplayEnvironment &environment);
QString displayProblem(const DisplayEnvironment &environment);
