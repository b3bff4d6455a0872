/*
 * Gathers small text conversions used across the program: paths to and from the "./" form, markup
 * and font sizes for tool tips, version and timecode checks, sorting out input files, and chapter
 * text. Most functions depend only on their arguments; several change a text or list passed by
 * reference instead of returning it. The path functions also use the program folder from Platform.
 * Sound is the part with state: playSound prefers the player set by setSoundPlayer and falls back
 * to Qt's, which is loaded on first need.
 */
#include "core/helpers/TextHelpers.h"

#include "core/ProgramVersion.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/FrameRates.h"
#include "core/helpers/Truncation.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLibrary>
#include <QTextCodec>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

const QString dotSlash = QStringLiteral("./");
const QString dotBackslash = QStringLiteral(".\\");

bool isProgramRelative(const QString &path)
{
    return path.startsWith(dotSlash) || path.startsWith(dotBackslash);
}

// The one shared player, created empty on first use. It is returned by reference so that
// setSoundPlayer can replace it in place.
SoundPlayer &installedSoundPlayer()
{
    static SoundPlayer player;
    return player;
}

// These checks expect "major.minor.patch"; a shorter text is refused.
bool hasThreeParts(const QString &version)
{
    // Empty parts count as well, and only the number of parts is tested. "3.0" has two, so
    // versionIsAtLeast207 answers false for it.
    return version.split(QLatin1Char('.'), Qt::KeepEmptyParts).size() >= 3;
}

QString twoDigitNumber(int number)
{
    return number < 10 ? QLatin1Char('0') + QString::number(number) : QString::number(number);
}

} // namespace

QString relativeToAbsolutePath(const QString &input)
{
    sendMessage(INTERNALS, QStringLiteral(" relative to absolute path called for"), input);
    // Trimmed before the test, as a leading blank would hide the "./". A path that is not
    // program-relative comes back trimmed too.
    const QString path = input.trimmed();
    if (isProgramRelative(path))
        return Platform::resolveProgramRelative(path);
    sendMessage(INTERNALS, QStringLiteral(" path doesn't start with ./ or .\\ -> nothing to replace"));
    return path;
}

QString absoluteToRelativePath(const QString &path)
{
    if (isProgramRelative(path))
        return path;
    const QString folder = Platform::programFolder();
    // With an empty folder the prefix tested below would be just "/", and every absolute path
    // would be taken as lying inside the program folder.
    if (folder.isEmpty())
        return path;
    if (path == folder)
        return QStringLiteral(".");
    // Only the folder itself counts: ".../vidraxtools/x" is not inside ".../vidrax".
    if (path.startsWith(folder + QLatin1Char('/')))
        return QLatin1Char('.') + path.mid(folder.size());
    return path;
}

// Gives the element as one flat piece: child elements show up only through their text, which
// element.text() joins together.
QString xmlElement(const QDomElement &element)
{
    QString text = QLatin1Char('<') + element.nodeName();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        text += QLatin1Char(' ') + attribute.name() + QStringLiteral("=\"") + attribute.value()
                + QLatin1Char('"');
    }
    return text + QLatin1Char('>') + element.text() + QStringLiteral("</") + element.nodeName()
           + QLatin1Char('>');
}

QString htmlBold(const QString &text)
{
    return QStringLiteral("<html><b>") + text + QStringLiteral("</b></html>");
}

QString htmlItalic(const QString &text)
{
    return QStringLiteral("<html><i>") + text + QStringLiteral("</i></html>");
}

// The stars on both sides make a whole-text match behave like a search. Wildcards inside the text
// keep their meaning; wildcardContainsEscaped is the variant that takes them literally.
QRegExp wildcardContains(const QString &text)
{
    return QRegExp(QLatin1Char('*') + text + QLatin1Char('*'), Qt::CaseInsensitive, QRegExp::Wildcard);
}

QRegExp wildcardContainsEscaped(const QString &text)
{
    // Wildcard syntax has no backslash escapes (a regular-expression escape
    // would ask for literal backslashes), so its special characters, and the
    // "]" and "\" that it does not read literally on their own, are put into
    // one-character sets; everything else is literal there already.
    static const QString special = QStringLiteral("*?[]\\");
    // "a[1]" becomes "a[[]1[]]", which matches exactly the four characters typed.
    QString literal;
    literal.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (special.contains(c))
            literal += QLatin1Char('[') + c + QLatin1Char(']');
        else
            literal += c;
    }
    return wildcardContains(literal);
}

void withToolTipFontSize(QString &tip, int size)
{
    const QString fontFamily = QStringLiteral("font-family");
    // Each search starts from the beginning again, and the loop ends because every pass removes
    // the entry it found, including its semicolon.
    for (int start = tip.indexOf(fontFamily); start >= 0; start = tip.indexOf(fontFamily)) {
        const int end = tip.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            break; // an unterminated run stays rather than looping for ever
        tip.remove(start, end - start + 1);
    }

    const QString fontSize = QStringLiteral("font-size");
    const QString points = QStringLiteral("pt;");
    const QString sizeText = QString::number(size);
    int start = tip.indexOf(fontSize);
    int end = start < 0 ? -1 : tip.indexOf(points, start);
    // Without a size in points there is nothing to replace, so the whole tip is wrapped in a
    // rich-text document that carries the size.
    if (end < 0) {
        tip = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                             "\"http://www.w3.org/TR/REC-html40/strict.dtd\">"
                             "<html><head><meta name=\"qrichtext\" content=\"1\" />"
                             "<style type=\"text/css\">p, li { white-space: pre-wrap; }</style>"
                             "</head><body style=\" font-size:")
              + sizeText
              + QStringLiteral("px; font-weight:400; font-style:normal;\">"
                               "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
                               "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">"
                               "<span style=\" font-size: ")
              + sizeText + QStringLiteral("px;\">") + tip.trimmed()
              + QStringLiteral("</span></p></body></html>");
        return;
    }
    const QString replacement = QStringLiteral("font-size: ") + sizeText + QStringLiteral("px;");
    while (start >= 0 && end >= 0) {
        // With size 12, "font-size:8pt;" becomes "font-size: 12px;".
        tip.replace(start, end + points.size() - start, replacement);
        // The search goes on behind the entry just written. Found again, that entry would be
        // paired with a later "pt;" and everything between them would be replaced.
        start = tip.indexOf(fontSize, start + 16);
        end = start < 0 ? -1 : tip.indexOf(points, start);
    }
}

// Applies the size to the widget and, by recursion, to all widgets below it.
void applyFontSize(QWidget *widget, int size)
{
    if (!widget)
        return;
    if (auto *keeper = dynamic_cast<ToolTipFontSizeKeeper *>(widget))
        keeper->setToolTipFontSize(size);
    QString tip = widget->toolTip();
    // A blank tip has to stay as it is: withToolTipFontSize would wrap it in markup, and the
    // widget would then have a tip that is no longer empty.
    if (!tip.trimmed().isEmpty()) {
        withToolTipFontSize(tip, size);
        widget->setToolTip(tip);
    }
    for (QObject *child : widget->children()) {
        // Children also include layouts and other plain objects. The test makes the static_cast
        // valid; widgets in a layout are still reached, since their parent is the widget and not
        // the layout.
        if (child->isWidgetType())
            applyFontSize(static_cast<QWidget *>(child), size);
    }
}

void valueAfterColon(QString &text)
{
    // Only the first colon counts: "Start: 00:01" gives "00:01". Without a colon indexOf gives -1,
    // so the text is kept from position 0 and just trimmed.
    text = text.mid(text.indexOf(QLatin1Char(':')) + 1).trimmed();
}

// Accepts the ASCII digits only, whereas QChar::isDigit would also take digits of other scripts.
bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

// Cuts the text at the first marker. When the marker is missing, the last character is dropped
// instead; an empty text stays empty.
void cutAtMarker(const QString &marker, QString &text)
{
    const int position = text.indexOf(marker);
    if (position < 0)
        text.chop(1);
    else
        text.truncate(position);
    text = text.trimmed();
}

bool containsNonLatin1(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForName("latin1");
    // Without the codec nothing can be tested, and the answer is false.
    return codec && !codec->canEncode(text);
}

bool isVfrTimecodes(const QString &text)
{
    sendMessage(PROCESSING, QStringLiteral("checking if time codes indicate VFR,..."));
    if (text.isEmpty())
        return false;
    // The first line is the header; the times are read once, in the order written.
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<double> times;
    // A text of line feeds alone has no lines, and the -1 would become a huge size_t; qMax keeps
    // the request at 0.
    times.reserve(size_t(qMax(0, lines.size() - 1)));
    for (int i = 1; i < lines.size(); ++i)
        times.push_back(double(lines.at(i).trimmed().toLongLong()));
    const bool variable = isVariableFrameTimes(times);
    sendMessage(PROCESSING, variable ? QStringLiteral(" -> true") : QStringLiteral(" -> false"));
    return variable;
}

bool versionIsAtLeast207(const QString &version)
{
    return hasThreeParts(version) && compareVersions(version, QStringLiteral("2.0.7")) >= 0;
}

bool versionIsAtLeast255(const QString &version)
{
    return hasThreeParts(version) && compareVersions(version, QStringLiteral("2.5.5")) >= 0;
}

bool vpxencAtLeast13(const QString &modelName, const QHash<QString, QString> &versions)
{
    if (modelName != QLatin1String("VP8Model"))
        return false;
    // A tool without an entry yields an empty text, so hasVersionNumber is asked before anything
    // is compared. hasThreeParts would not fit here, because it refuses a plain "1.3".
    const QString version = versions.value(QStringLiteral("vpxenc"));
    return hasVersionNumber(version) && compareVersions(version, QStringLiteral("1.3")) >= 0;
}

// Qt Multimedia brings the sound server's client and a dozen codec libraries
// with it. Loaded when the first sound plays, they stay out of every start
// of the program and out of every tool it forks.
SoundPlayer defaultSoundPlayer()
{
    using Play = void (*)(const QString &);
    // Runs once per program run, so a failed load is logged once and not tried again. The QLibrary
    // object may go out of scope, as its destructor does not unload the library and the function
    // pointer stays valid.
    static const Play play = [] {
        QLibrary library(QStringLiteral("Qt5Multimedia"), 5);
        // QSound::play(const QString &), exported alike by every Qt 5 release.
        const auto resolved = reinterpret_cast<Play>(library.resolve("_ZN6QSound4playERK7QString"));
        if (!resolved)
            sendMessage(LOG, QStringLiteral("Sounds cannot be played: %1").arg(library.errorString()));
        return resolved;
    }();
    // A null pointer becomes an empty player, which playSound can test before calling it.
    return play ? SoundPlayer(play) : SoundPlayer();
}

// Setting an empty player brings back the Qt player as the fallback.
void setSoundPlayer(SoundPlayer player)
{
    installedSoundPlayer() = std::move(player);
}

void playSound(const QString &path)
{
    // A missing file, or a path that names a folder, is passed over without a message.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const SoundPlayer &player = installedSoundPlayer();
    if (player)
        player(path);
    else if (const SoundPlayer qtPlayer = defaultSoundPlayer())
        qtPlayer(path);
}

bool ignoredInputExtensions(const QString &onlySupported, const QString &ignoreSetting,
                            QStringList &ignored)
{
    // When only supported types are wanted, the list is left as the caller passed it.
    if (!onlySupported.isEmpty())
        return true;
    // Replaces what the caller's list held; the fixed types below are added whatever the setting
    // says.
    ignored = ignoreSetting.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    ignored << QStringLiteral("exe") << QStringLiteral("txt") << QStringLiteral("srt")
            << QStringLiteral("ass") << QStringLiteral("idx") << QStringLiteral("sub")
            << QStringLiteral("sup") << QStringLiteral("nfo") << QStringLiteral("pdf")
            << QStringLiteral("docx") << QStringLiteral("doc") << QStringLiteral("ssa")
            << QStringLiteral("zip") << QStringLiteral("rar") << QStringLiteral("7z")
            << QStringLiteral("odt") << QStringLiteral("xls") << QStringLiteral("dgi")
            << QStringLiteral("d2v") << QStringLiteral("log") << QStringLiteral("srr")
            << QStringLiteral("sfv") << QStringLiteral("par");
    return true;
}

// Splits the files by extension and keeps their order. The count and the kept list are added to,
// not reset, so the caller has to pass them with their starting values.
void filterInputFiles(const QStringList &files, const QStringList &ignored, int &ignoredCount,
                      QStringList &kept)
{
    for (const QString &file : files) {
        // Without a dot lastIndexOf gives -1 and the whole name is compared: a file called just
        // "log" is ignored, but "/data/log" is kept.
        const QString extension = file.mid(file.lastIndexOf(QLatin1Char('.')) + 1);
        if (ignored.contains(extension, Qt::CaseInsensitive))
            ++ignoredCount;
        else
            kept << file;
    }
    sendMessage(GUI, QStringLiteral(" -> valid input count"), kept.size());
    sendMessage(GUI, QStringLiteral(" -> ignored input count"), ignoredCount);
    sendMessage(GUI, QStringLiteral("-> finished filtering input files"));
}

// Reads the stretch between the tag and the next capital "V": "a_VdxMkvStretch_16-15_Vdx.mkv"
// gives "_16-15_" and then "16/15". Without a "V" after the value the result is empty.
QString grabMkvStrecthFromFilename(const QString &name)
{
    if (name.isEmpty())
        return QString();
    sendMessage(PROCESSING, QStringLiteral("grabMkvStrecthFromFilename"), name);
    const QString tag = QStringLiteral("_VdxMkvStretch");
    const int position = name.indexOf(tag);
    if (position < 0) {
        sendMessage(PROCESSING, QStringLiteral(" -> found no '_VdxMkvStretch'"));
        return QString();
    }
    QString stretch = name.mid(position + tag.size());
    const int end = stretch.indexOf(QLatin1Char('V'));
    if (end < 0) {
        sendMessage(PROCESSING, QStringLiteral(" -> found no 'V'"));
        return QString();
    }
    stretch.truncate(end);
    stretch.remove(QLatin1Char('_'));
    // A file name cannot contain "/", so the ratio is written with "-" there.
    stretch.replace(QLatin1Char('-'), QLatin1Char('/'));
    stretch = stretch.trimmed();
    sendMessage(PROCESSING, QStringLiteral(" strech"), stretch);
    // These values leave the picture unchanged and are reported like a missing tag.
    if (stretch == QLatin1String("0") || stretch == QLatin1String("1") || stretch == QLatin1String("1/1")) {
        sendMessage(PROCESSING, QStringLiteral(" -> no stretch"));
        return QString();
    }
    sendMessage(PROCESSING, QStringLiteral(" -> mkv stretch"), stretch);
    return stretch;
}

// Each entry has fields separated by " :*: "; the second is the start time and the third the name.
// The entry "1 :*: 00:00:00 :*: Intro" gives "CHAPTER01=00:00:00.000" and "CHAPTER01NAME=Intro".
QString generateChapterText(const QStringList &entries, bool withTime)
{
    sendMessage(PROCESSING, QStringLiteral("generateMKV/MP4ChapterData"));
    if (entries.isEmpty())
        return QString();
    const QString fieldSeparator = QStringLiteral(" :*: ");
    const QString timeSeparator = QStringLiteral(" - ");
    QString text;
    int firstNumber = 1;
    // value() gives an empty text for a missing field instead of failing, so an entry without a
    // start also leads to the added chapter at zero.
    const QString firstStart = entries.first().split(fieldSeparator, Qt::KeepEmptyParts).value(1);
    if (!firstStart.startsWith(QLatin1String("00:00:00"))) {
        sendMessage(PROCESSING, QStringLiteral("Adding dummy chapter at start,..."));
        const QString zero = QStringLiteral("00:00:00.000");
        text += QStringLiteral("CHAPTER00=") + zero + QLatin1Char('\n');
        text += QStringLiteral("CHAPTER00NAME=") + QObject::tr("Chapter") + QStringLiteral(" 0");
        if (withTime)
            text += timeSeparator + zero;
        text += QLatin1Char('\n');
        firstNumber = 2;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList fields = entries.at(i).split(fieldSeparator, Qt::KeepEmptyParts);
        QString start = fields.value(1);
        if (start.isEmpty())
            continue; // its number stays used up
        if (!start.contains(QLatin1Char('.')))
            start += QStringLiteral(".000");
        // Numbers follow the position in the list, not the count of chapters written.
        const QString number = twoDigitNumber(i + firstNumber);
        text += QStringLiteral("CHAPTER") + number + QLatin1Char('=') + start + QLatin1Char('\n');
        text += QStringLiteral("CHAPTER") + number + QStringLiteral("NAME=") + fields.value(2);
        if (withTime)
            text += timeSeparator + start;
        // The line feed separates entries, so the text normally ends without one.
        if (i + 1 < entries.size())
            text += QLatin1Char('\n');
    }
    return text;
}

// Scales, rounds through an integer and scales back: 1.237 with 2 decimals gives 123.7 + 0.5, cut
// to 124, so 1.24. The scaled value has to fit into a qint64.
double roundToDecimals(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return static_cast<double>(truncateToward0<qint64>(value * factor + 0.5)) / factor;
}
