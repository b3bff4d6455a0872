#include "platform/MediaPlayerOutputs.h"

namespace Platform {

namespace {

QString checkedDriverList(const QString &configured, const QStringList &known, const QStringList &windowsNames,
                          const QString &fallback, QString *problem)
{
    if (problem)
        problem->clear();
    const QString text = configured.trimmed();
    if (text.isEmpty() || windowsNames.contains(text, Qt::CaseInsensitive))
        return fallback;
    QStringList names = text.split(QLatin1Char(','));
    // "a,b," lets mplayer fall back to any other driver after a and b.
    if (names.size() > 1 && names.last().isEmpty())
        names.removeLast();
    for (const QString &name : names) {
        if (!known.contains(name)) {
            if (problem)
                *problem = QStringLiteral("unknown output driver \"%1\"").arg(name);
            return QString();
        }
    }
    return text;
}

} // namespace

QStringList mediaPlayerVideoDrivers()
{
    static const QStringList drivers{
        QStringLiteral("xv"),      QStringLiteral("gl"),        QStringLiteral("x11"),     QStringLiteral("gl_nosw"),
        QStringLiteral("vdpau"),   QStringLiteral("xover"),     QStringLiteral("sdl"),     QStringLiteral("gl_tiled"),
        QStringLiteral("xvmc"),    QStringLiteral("matrixview"), QStringLiteral("caca"),   QStringLiteral("aa"),
        QStringLiteral("fbdev"),   QStringLiteral("fbdev2"),    QStringLiteral("null")};
    return drivers;
}

QStringList mediaPlayerAudioDrivers()
{
    static const QStringList drivers{QStringLiteral("pulse"), QStringLiteral("alsa"), QStringLiteral("oss"),
                                     QStringLiteral("jack"),  QStringLiteral("sdl"),  QStringLiteral("openal"),
                                     QStringLiteral("null")};
    return drivers;
}

QString defaultMediaPlayerVideoOutput()
{
    return QStringLiteral("xv,gl,x11,");
}

QString defaultMediaPlayerAudioOutput()
{
    // No open end: a player free to try every driver reaches NAS, which
    // waits seconds for a sound server on the display's host, and the
    // picture waits with it. Without a sound device the picture plays mute.
    return QStringLiteral("pulse,alsa,null");
}

QString mediaPlayerVideoOutput(const QString &configured, QString *problem)
{
    static const QStringList windowsNames{QStringLiteral("direct3d"), QStringLiteral("directx"),
                                          QStringLiteral("gl2"), QStringLiteral("winvidix")};
    return checkedDriverList(configured, mediaPlayerVideoDrivers(), windowsNames, defaultMediaPlayerVideoOutput(),
                             problem);
}

QString mediaPlayerAudioOutput(const QString &configured, QString *problem)
{
    static const QStringList windowsNames{QStringLiteral("win32"), QStringLiteral("dsound")};
    return checkedDriverList(configured, mediaPlayerAudioDrivers(), windowsNames, defaultMediaPlayerAudioOutput(),
                             problem);
}

} // namespace Platform
