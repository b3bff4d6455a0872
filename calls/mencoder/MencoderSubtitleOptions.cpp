/*
 * Turns the subtitle queue of the model into the mencoder options that burn one subtitle into the
 * picture. The queue text is split into entries and fields, the first marked entry is picked, and
 * its file is handed over either as a VobSub pair or as a text subtitle rendered through -ass.
 * Fields of a short entry read as null texts, so positions can be looked up without a size check.
 * A null or empty text, or false, reports a refusal, and the ERROR message has then gone out by
 * way of this code or a helper. The caller's tail is written in one step at the end, so a refused
 * subtitle leaves it as it was.
 */
#include "calls/mencoder/MencoderSubtitleOptions.h"

#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString entryFieldSeparator = QStringLiteral(":*,*:");

// The fields of the first queue entry marked for burning in; empty when none.
QStringList firstEmbeddedEntry(const VidraxModel *subtitleModel)
{
    // A missing model and an empty queue both give an empty list, which callers read through
    // field() and so see as an empty path.
    if (!subtitleModel)
        return {};
    const QString queue = subtitleModel->getString(QStringLiteral("subtitleQueue")).trimmed();
    if (queue.isEmpty())
        return {};
    const QStringList entries = queue.split(CommandText::listSeparator());
    for (const QString &entry : entries) {
        // An entry without the separator yields a single field and is passed over; the size test
        // has to come before at(1). With two entries whose second fields are "false" and "true",
        // the second entry is returned, and a later "true" is not looked at.
        const QStringList fields = entry.split(entryFieldSeparator);
        if (fields.size() > 1 && fields.at(1) == QLatin1String("true"))
            return fields;
    }
    return {};
}

// Only the upper end is checked, so position must not be negative. A null text comes back for a
// field the entry does not have.
QString field(const QStringList &fields, int position)
{
    return position < fields.size() ? fields.at(position) : QString();
}

// These go to options, not to the tail. -nosub keeps mencoder from showing a subtitle of the input
// that it would select by itself.
void appendSwitchOff(QString &options)
{
    options += QStringLiteral(" -forcedsubsonly -nosub");
}

// Numbers and colours go unquoted into the style list, whose items mencoder
// splits at ",": only plain numbers and hex colours may stand there.
bool isStyleNumber(const QString &text)
{
    // An empty text passes as well, since isFilterNumber accepts it.
    return isFilterNumber(text);
}

// Up to eight digits, as an SSA colour holds two each for alpha, blue, green and red. An empty
// text does not match, so assForceStyle skips empty colours before it asks.
bool isHexColour(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    return hex.match(text).hasMatch();
}

// Only reports the refusal; the caller still has to return its null text.
void refuseStyleValue(const QString &name, const QString &value)
{
    sendMessage(ERROR, MessageText(QStringLiteral("The subtitle style value %1 \"%2\" cannot be handed to mencoder."))
                           .arg(name, value));
}

// The largest subtitle id inside the input, plus 5: beyond the input's own
// subtitles, where mencoder puts the external one.
QString externalSubtitleId(const QString &internalSubtitles)
{
    // Entries look like "3 - name": the text before the first " - " is the id, and an entry
    // without that mark is read whole. Ids 3 and 7 give 12. An entry with no usable id counts as
    // 0, so a list without any gives 5.
    int highest = 0;
    for (const QString &entry : internalSubtitles.split(CommandText::listSeparator())) {
        const int cut = entry.indexOf(QLatin1String(" - "));
        qint64 id = 0;
        // The upper limit is 5 below the int maximum so that the addition at the end cannot
        // overflow.
        if (!readWholeNumber(cut < 0 ? entry : entry.left(cut), 0, std::numeric_limits<int>::max() - 5, &id))
            id = 0;
        highest = qMax(highest, static_cast<int>(id));
    }
    return QString::number(highest + 5);
}

} // namespace

QString firstEmbeddedSubtitle(const VidraxModel *subtitleModel)
{
    return field(firstEmbeddedEntry(subtitleModel), 0).trimmed();
}

QString assAlignmentValue(const QString &alignment)
{
    // The SSA numbering runs bottom 1 to 3, top 5 to 7, centre 9 to 11. The two empty entries hold
    // the places of 4 and 8, so position plus 1 is the number: "left top" stands at index 4 and
    // gives 5.
    static const QStringList names = {QStringLiteral("left bottom"),   QStringLiteral("center bottom"),
                                      QStringLiteral("right bottom"),  QString(),
                                      QStringLiteral("left top"),      QStringLiteral("center top"),
                                      QStringLiteral("right top"),     QString(),
                                      QStringLiteral("left center"),   QStringLiteral("center center"),
                                      QStringLiteral("right center")};
    // The empty name is sorted out first, because indexOf would find it at the first placeholder
    // and return 4.
    const int position = alignment.isEmpty() ? -1 : names.indexOf(alignment);
    return position < 0 ? QString() : QString::number(position + 1);
}

QString assForceStyle(const QStringList &fields)
{
    // The whole style is one argument of mencoder. The font name is quoted
    // into it (a quote or backslash in it is escaped); mencoder splits the
    // style at "," and the name cannot say otherwise, so a name with a comma
    // is refused.
    const QString fontName = field(fields, 15);
    // This test comes before the quoting, which keeps the argument together on the command line
    // but does not stop mencoder from splitting at the comma.
    if (fontName.contains(QLatin1Char(','))) {
        refuseStyleValue(QStringLiteral("Fontname"), fontName);
        return QString();
    }
    QString error;
    const QString quotedFontName = CommandText::quote(fontName, &error);
    if (quotedFontName.isNull()) {
        sendMessage(ERROR, error);
        return QString();
    }
    QString style = QStringLiteral(" -ass-force-style Fontname=") + quotedFontName;
    // Each pair is a field position and the style name it feeds. These three are written in every
    // style, while an empty colour further down is left out.
    static const QList<QPair<int, QString>> numbers = {{16, QStringLiteral("Outline")},
                                                       {17, QStringLiteral("Shadow")},
                                                       {18, QStringLiteral("MarginV")}};
    for (const auto &number : numbers) {
        const QString value = field(fields, number.first);
        if (!isStyleNumber(value)) {
            refuseStyleValue(number.second, value);
            return QString();
        }
        style += QLatin1Char(',') + number.second + QLatin1Char('=') + value;
    }
    static const QList<QPair<int, QString>> colours = {{10, QStringLiteral("PrimaryColour")},
                                                       {11, QStringLiteral("SecondaryColour")},
                                                       {12, QStringLiteral("OutlineColour")},
                                                       {13, QStringLiteral("BackColour")}};
    for (const auto &colour : colours) {
        const QString value = field(fields, colour.first);
        if (value.isEmpty())
            continue;
        if (!isHexColour(value)) {
            refuseStyleValue(colour.second, value);
            return QString();
        }
        // Only the "&H" prefix is quoted, as "&" has a meaning of its own in command lines; the
        // digits have passed isHexColour. A field "00FFFFFF" adds the quoted prefix followed by
        // 00FFFFFF.
        style += QLatin1Char(',') + colour.second + QLatin1Char('=') + quotePath(QStringLiteral("&H")) + value;
    }
    // libass takes a forced ScaleX/ScaleY as a factor (1 is the style's own
    // size), unlike the percentages of a style line.
    bool isNumber = false;
    // A field that is missing or is no number leaves the scale out. The percentage serves only for
    // the test: a field of 1.5 gives 150 and passes, and the factor 1.5 itself is written for both
    // directions. Zero and negative values write nothing.
    const double scale = field(fields, 14).toDouble(&isNumber);
    const int percent = isNumber ? toIntClamped(finiteOr(scale, 0.0) * 100) : 0;
    if (percent > 0 && percent != 1) {
        const QString factor = QString::number(scale, 'g', 6);
        style += QStringLiteral(",ScaleX=") + factor + QStringLiteral(",ScaleY=") + factor;
    }
    style += QStringLiteral(",Alignment=") + assAlignmentValue(field(fields, 19));
    const QString fontSize = field(fields, 20);
    if (!isStyleNumber(fontSize)) {
        refuseStyleValue(QStringLiteral("Fontsize"), fontSize);
        return QString();
    }
    style += QStringLiteral(",Fontsize=") + fontSize;
    return style;
}

bool mencoderSetSubtitle(const VidraxModel *subtitleModel, QString &tail, QString &options, bool embed)
{
    // The decision runs from cheap to costly: embedding wanted, queue filled, entry marked, file
    // present. The first three end in true with the subtitles switched off, because having nothing
    // to burn in is a valid job.
    sendMessage(JOBS, QStringLiteral("mencoderSetSubtitle, embed"), embed);
    if (!embed) {
        sendMessage(JOBS, QStringLiteral("-> nothing to embed"));
        appendSwitchOff(options);
        return true;
    }
    const QString queue = subtitleModel ? subtitleModel->getString(QStringLiteral("subtitleQueue")).trimmed() : QString();
    if (queue.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("-> no subtitles"));
        appendSwitchOff(options);
        return true;
    }
    sendMessage(JOBS, QStringLiteral(" subtitles"), queue);
    const QStringList fields = firstEmbeddedEntry(subtitleModel);
    const QString file = field(fields, 0).trimmed();
    if (file.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("-> no subtitles to embed"));
        appendSwitchOff(options);
        return true;
    }
    sendMessage(JOBS, QStringLiteral(" subtitles to embed"), file);
    // The path is unquoted for the file test, since quotes belong to the command text and not to
    // the name on disk.
    if (!QFileInfo(unquotePath(file)).isFile()) {
        // Going on without the subtitle would make a job that silently lacks
        // the burnt-in text it was asked for.
        sendMessage(ERROR, QStringLiteral("Chosen subtitle don't exist!"));
        return false;
    }
    if (file.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive)) {
        // -vobsub expects the common base name of the .idx and .sub files, so the four characters
        // of ".idx" are cut off: /a/film.idx becomes /a/film. No code page or style applies to
        // these picture subtitles.
        const QString quoted = quotePath(unquotePath(file).chopped(4));
        if (quoted.isEmpty())
            return false;
        tail += QStringLiteral(" -vobsub ") + quoted;
        return true;
    }
    QString error;
    const QString codePage = CommandText::quoteIfNeeded(field(fields, 2), &error);
    if (codePage.isNull()) {
        sendMessage(ERROR, error);
        return false;
    }
    const QString quotedFile = quotePath(file);
    if (quotedFile.isEmpty())
        return false;
    QString text = QStringLiteral(" -subcp ") + codePage + QStringLiteral(" -sub ") + quotedFile;
    // With subtitles inside the input, the external file has to be selected by id, or mencoder
    // could show one of the input's own.
    const QString internal = subtitleModel->getString(QStringLiteral("internalSubtitle"));
    if (!internal.isEmpty())
        text += QStringLiteral(" -sid ") + externalSubtitleId(internal);
    text += QStringLiteral(" -ass");
    // An .ass file brings its own styles and keeps them unless field 9 asks for the override.
    // Other text formats have none, so they get the style in each case.
    if (field(fields, 9) == QLatin1String("true") || !file.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)) {
        const QString style = assForceStyle(fields);
        if (style.isNull())
            return false;
        text += style;
    }
    tail += text;
    return true;
}
