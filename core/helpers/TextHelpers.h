#pragma once

#include <QHash>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <functional>

class QDomElement;
class QWidget;

// Paths relative to the program folder: "./x" (also the Windows form ".\x")
// names x below Platform::programFolder().

// Trimmed path with a leading "./" or ".\" replaced by the program folder;
// other paths come back trimmed.
QString relativeToAbsolutePath(const QString &path);
// A path inside the program folder in its "./" form; the folder is replaced
// only where it starts the path and is followed by a separator (or is the
// whole path). Other paths, and paths already relative, come back unchanged.
QString absoluteToRelativePath(const QString &path);

// Small markup pieces. xmlElement copies names, values and text unescaped and
// is meant for traces only, never for a file or a command.
QString xmlElement(const QDomElement &element);
QString htmlBold(const QString &text);
QString htmlItalic(const QString &text);
QRegExp wildcardContains(const QString &text);
QRegExp wildcardContainsEscaped(const QString &text);

// Tool-tip font sizes. Widgets that build tool tips later (the settings tabs)
// keep the size through this interface.
class ToolTipFontSizeKeeper
{
public:
    virtual ~ToolTipFontSizeKeeper() = default;
    virtual void setToolTipFontSize(int size) = 0;
};
void withToolTipFontSize(QString &toolTip, int size);
void applyFontSize(QWidget *widget, int size);

// Pieces of tool output.
void valueAfterColon(QString &text);
bool startsWithDigit(const QString &text);
// Cuts the text at the first occurrence of marker and trims it. A missing
// marker removes the last character (Qt's remove at position -1): callers cut
// "95.5%" at " " to get "95.5".
void cutAtMarker(const QString &marker, QString &text);
bool containsNonLatin1(const QString &text);

// Timecode file text: a header line, then one time stamp per line.
bool isVfrTimecodes(const QString &text);

// Version texts "major.minor.patch".
bool versionIsAtLeast207(const QString &version);
bool versionIsAtLeast255(const QString &version);
// True for "VP8Model" when versions["vpxenc"] is 1.3 or newer (components
// compared as numbers, so 1.12 is newer than 1.3).
bool vpxencAtLeast13(const QString &modelName, const QHash<QString, QString> &versions);

// Sound output goes through the installed player; the default plays the file
// with Qt's simple sound player. Tests install one that records the path.
using SoundPlayer = std::function<void(const QString &path)>;
void setSoundPlayer(SoundPlayer player); // an empty player restores the default
// Qt Multimedia's player, its library loaded at the first call; empty when
// it cannot be loaded.
SoundPlayer defaultSoundPlayer();
void playSound(const QString &path);

// Input files dropped or scanned: which extensions are skipped.
bool ignoredInputExtensions(const QString &onlySupported, const QString &ignoreSetting,
                            QStringList &ignored);
void filterInputFiles(const QStringList &files, const QStringList &ignored, int &ignoredCount,
                      QStringList &kept);

// The stretch ratio of a "_VdxMkvStretch_25-24V" tag ("25/24"); empty when
// there is none or it is 0, 1 or 1/1.
QString grabMkvStrecthFromFilename(const QString &name);

// The simple chapter format (CHAPTERnn=time, CHAPTERnnNAME=name) of chapter
// entries "source :*: time :*: name :*: input".
QString generateChapterText(const QStringList &entries, bool withTime);

// Rounds half up to the given number of decimals (33.3333, 2 -> 33.33).
double roundToDecimals(double value, int decimals);
