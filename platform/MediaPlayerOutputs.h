#pragma once

#include <QString>
#include <QStringList>

// The video and audio output drivers the preview player (mplayer) uses here.
// Settings may name a driver or a comma list of drivers that mplayer tries in
// turn (a trailing comma lets it go on to any other driver). Names of the
// Windows build ("direct3d", "directx", "win32", "dsound", ...) stand for the
// platform's own choice. Anything else is refused, so that a settings text
// never becomes more than the value of one option.
namespace Platform {

// mplayer's driver names; the default lists are tried in this order:
// XVideo, then OpenGL, then plain X11 pictures (whatever the display offers);
// PulseAudio, then ALSA.
QStringList mediaPlayerVideoDrivers();
QStringList mediaPlayerAudioDrivers();
QString defaultMediaPlayerVideoOutput(); // "xv,gl,x11,"
QString defaultMediaPlayerAudioOutput(); // "pulse,alsa,null"

// The value of "-vo"/"-ao" for a configured text: the default for an empty
// text or a Windows driver name, the trimmed text when every name in it is a
// known driver, else an empty text and *problem set.
QString mediaPlayerVideoOutput(const QString &configured, QString *problem = nullptr);
QString mediaPlayerAudioOutput(const QString &configured, QString *problem = nullptr);

} // namespace Platform
