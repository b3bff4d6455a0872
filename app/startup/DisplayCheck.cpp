#include "app/startup/DisplayCheck.h"

#include <QCoreApplication>
#include <QList>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("DisplayCheck", text);
}

// The value after option ("-platform x" or "--platform x"), as Qt reads its
// own options, wherever they stand.
QByteArray argumentAfter(int argc, char **argv, const char *option)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char *argument = argv[i];
        if (argument[0] == '-' && argument[1] == '-')
            ++argument;
        if (std::strcmp(argument, option) == 0)
            return QByteArray(argv[i + 1]);
    }
    return QByteArray();
}

// The connection that found the display. A server that has just seen a
// client go may refuse the next one for a moment (Xvfb does, under load), and
// Qt's platform set-up aborts the program when its connection is refused: the
// probe stays connected until Qt holds a connection of its own.
xcb_connection_t *g_heldProbe = nullptr;

bool x11Reachable(const QByteArray &display)
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screen);
    // xcb_connect never returns null; a failed connection carries its error.
    const bool reached = xcb_connection_has_error(connection) == 0;
    if (!reached) {
        xcb_disconnect(connection);
        return false;
    }
    releaseDisplayProbe();
    g_heldProbe = connection;
    return true;
}

// The compositor's socket: WAYLAND_DISPLAY (default "wayland-0") in the
// runtime folder, or the absolute path it names.
QByteArray waylandSocket(const DisplayEnvironment &environment)
{
    const QByteArray name = environment.waylandDisplay.isEmpty() ? QByteArray("wayland-0") : environment.waylandDisplay;
    if (name.startsWith('/'))
        return name;
    if (environment.runtimeFolder.isEmpty())
        return QByteArray();
    return environment.runtimeFolder + '/' + name;
}

bool socketReachable(const QByteArray &path)
{
    sockaddr_un address = {};
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return reached;
}

QString quoted(const QByteArray &text)
{
    return QLatin1Char('"') + QString::fromLocal8Bit(text) + QLatin1Char('"');
}

} // namespace

DisplayEnvironment displayEnvironment(int argc, char **argv)
{
    DisplayEnvironment environment;
    environment.platformArgument = argumentAfter(argc, argv, "-platform");
    environment.displayArgument = argumentAfter(argc, argv, "-display");
    environment.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    environment.sessionType = qgetenv("XDG_SESSION_TYPE");
    environment.desktops = qgetenv("XDG_CURRENT_DESKTOP") + ':' + qgetenv("XDG_SESSION_DESKTOP");
    environment.display = qgetenv("DISPLAY");
    environment.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    environment.runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    return environment;
}

// Qt's own order of choice: its default (X11), the session's type (but not
// Wayland on GNOME, which Qt 5 leaves to X11), the variable, the option.
QByteArray platformChoice(const DisplayEnvironment &environment)
{
    if (!environment.platformArgument.isEmpty())
        return environment.platformArgument;
    if (!environment.qpaPlatform.isEmpty())
        return environment.qpaPlatform;
    if (environment.sessionType == "wayland" && !environment.desktops.toLower().contains("gnome"))
        return QByteArrayLiteral("wayland");
    return QByteArrayLiteral("xcb");
}

QString displayProblem(const DisplayEnvironment &environment)
{
    QStringList tried;
    for (const QByteArray &candidate : platformChoice(environment).split(';')) {
        // Options follow the name after a colon ("xcb:nograb").
        const int colon = candidate.indexOf(':');
        const QByteArray name = (colon < 0 ? candidate : candidate.left(colon)).trimmed();
        if (name == "xcb") {
            const QByteArray display =
                environment.displayArgument.isEmpty() ? environment.display : environment.displayArgument;
            if (display.isEmpty()) {
                tried << trText("an X11 display (DISPLAY is not set)");
                continue;
            }
            if (x11Reachable(display))
                return QString();
            tried << trText("the X11 display %1").arg(quoted(display));
        } else if (name.startsWith("wayland")) {
            const QByteArray socket = waylandSocket(environment);
            if (socketReachable(socket))
                return QString();
            tried << (socket.isEmpty() ? trText("a Wayland display (XDG_RUNTIME_DIR is not set)")
                                       : trText("the Wayland display %1").arg(quoted(socket)));
        } else if (!name.isEmpty()) {
            // Offscreen, minimal, a frame buffer: nothing to connect to first.
            return QString();
        }
    }
    if (tried.isEmpty())
        return QString();
    return trText("Vidrax can't reach %1. To run without a display, set QT_QPA_PLATFORM=offscreen "
                  "(as scripts/run.sh does).")
        .arg(tried.join(trText(" nor ")));
}

void releaseDisplayProbe()
{
    if (g_heldProbe)
        xcb_disconnect(g_heldProbe);
    g_heldProbe = nullptr;
}

QString displayProblem(int argc, char **argv)
{
    return displayProblem(displayEnvironment(argc, argv));
}
