#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Buttons take their images from the desktop's icon theme. The image names
// the program's resource catalogue gives its buttons ("add.png",
// "inputFile.png", ...) map to freedesktop icon names in one table here; no
// images are bundled. Where the table has no name or the theme no icon, the
// button keeps its text (ModelGuiMediator::setButtonIcon).
namespace ButtonIcons {

// The freedesktop icon name for an image name (a leading
// ":/resources/buttons/" is ignored); empty when the table has none.
QString themeIconName(const QString &imageName);

// The theme's icon for the image; a null icon when there is none. Without a
// desktop theme (no platform theme, as offscreen or in a bare X session) the
// Adwaita theme from the XDG data folders is used.
QIcon icon(const QString &imageName);

// True when the icon has an image to show (a QIcon of a missing file is not
// null, yet shows nothing).
bool showsImage(const QIcon &icon);

// The image names of the table.
QStringList imageNames();

} // namespace ButtonIcons
