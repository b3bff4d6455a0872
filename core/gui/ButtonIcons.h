#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QAbstractButton;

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
// Adwaita theme from the XDG data folders is used. The queue's start, pause,
// stop and postpone images take the theme's symbolic glyph in the text
// colour where it has one, so that an enabled button never looks greyed.
QIcon icon(const QString &imageName);

// True when the icon has an image to show (a QIcon of a missing file is not
// null, yet shows nothing).
bool showsImage(const QIcon &icon);

// The image names of the table.
QStringList imageNames();

// For the main actions ("Add to Queue", "Start"): the icon beside the
// button's text, sized to the text, where ModelGuiMediator::setButtonIcon
// puts it in the text's place; a picture alone leaves a user guessing what
// the button starts. An icon without an image takes back an earlier one; a
// text an earlier setButtonIcon took away comes back.
void showBesideText(QAbstractButton *button, const QIcon &icon);

// The name a user sees for the button: its text, or where it shows only
// its icon the title of its tool tip ("File Input" of "File Input: ...").
QString shownName(const QAbstractButton *button);

} // namespace ButtonIcons
