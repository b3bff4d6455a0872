/*
 * Turns the text of an ASS/SSA script into a timed-text XML document and saves it. convert checks
 * the file name, readAssInput loads the text with LF line ends, ttxtText builds the document, and
 * an error text set by one step keeps the later ones from running. ttxtText reads the dialogues
 * twice: first to learn which combinations of style and position occur, then to write the samples.
 * The link between the two passes is a key such as "Default_center_bottom", which must be built
 * alike in collectStyleKeys, ttxtText and addTextSample.
 */
#include "subtitles/AssToTtxt.h"

#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/helpers/TimedTextHeader.h"
#include "core/messaging/Messaging.h"
#include "subtitles/TimedText.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace {

// An event line cut into what the merge needs: leading holds the first nine fields, start and end
// included, and text is the rest with its own commas restored.
struct DialogueParts {
    QString start;
    QString end;
    QString leading;
    QString text;
};

// Event lines have nine leading fields before their text; anything shorter
// (lines of sections after the events) is no event.
constexpr int dialogueFieldCount = 10;

// Dialogue text may itself contain commas, so everything from the tenth field on is joined again.
// value() gives an empty string for a missing field, so a short line does no harm here.
DialogueParts splitDialogueLine(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    DialogueParts parts;
    parts.start = fields.value(1).trimmed();
    parts.end = fields.value(2).trimmed();
    parts.leading = fields.mid(0, 9).join(QLatin1Char(','));
    parts.text = fields.mid(9).join(QLatin1Char(','));
    return parts;
}

// The numbers follow the numeric keypad: 1 to 3 is the bottom row, 7 to 9 the top row, each from
// left to right. 8, for example, reads index 7 of both tables and gives top and center. Values
// outside 1 to 9 fall back to bottom center.
void alignmentFromAnTag(int n, QString &vertical, QString &horizontal)
{
    static const char *verticals[] = {"bottom", "bottom", "bottom", "center", "center", "center", "top", "top", "top"};
    static const char *horizontals[] = {"left", "center", "right", "left", "center", "right", "left", "center", "right"};
    if (n < 1 || n > 9) {
        vertical = QStringLiteral("bottom");
        horizontal = QStringLiteral("center");
        return;
    }
    vertical = QLatin1String(verticals[n - 1]);
    horizontal = QLatin1String(horizontals[n - 1]);
}

// Where one dialogue line sits on screen: its "\an" tag, else bottom centre.
void lineAlignment(const QString &raw, const QString &text, QString &vertical, QString &horizontal)
{
    vertical = QStringLiteral("bottom");
    horizontal = QStringLiteral("center");
    const int tag = raw.indexOf(QLatin1String("\\an"));
    // text differs from raw only if an override block was removed, so a line without blocks keeps
    // the default. Of "{\an8}Hello" the single character after the tag is read, giving 8; a
    // character that is no digit converts to 0 and ends up at bottom center as well.
    if (text != raw && tag >= 0)
        alignmentFromAnTag(raw.mid(tag + 3, 1).toInt(), vertical, horizontal);
}

// Skips the script's head so that the sections before the first dialogue are not taken for events.
// Content without a dialogue comes back whole.
QString textAfterDialogueStart(const QString &content)
{
    const int first = content.indexOf(QLatin1String("Dialogue:"));
    return first > 0 ? content.mid(first) : content;
}

// The rest of the line from position on, without copying the rest of the
// content.
QString restOfLine(const QString &content, int position)
{
    const int end = content.indexOf(QLatin1Char('\n'), position);
    return content.mid(position, end < 0 ? -1 : end - position);
}

// The offset 13 is the length of "ScriptType: v", the text the caller searched for. "v4.00+" and
// "v4.00" both yield 4.0, because everything from the plus sign on is cut; text that is no number
// yields 0, which the caller rejects.
double readScriptTypeVersion(const QString &content, int position)
{
    QString text = restOfLine(content, position + 13).trimmed();
    const int plus = text.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        text.truncate(plus);
    return text.toDouble();
}

} // namespace

AssToTtxt::AssToTtxt(QObject *parent, const QString &replacementColor)
    : QObject(parent), m_replacementColor(replacementColor)
{
}

AssToTtxt::~AssToTtxt() = default;

// Reverses the byte order: the input is alpha, blue, green, red and the output red, green, blue,
// alpha. "00112233" becomes "332211FF"; the alpha of the input is dropped and the result is
// opaque.
QString AssToTtxt::assColorToTtxt(const QString &digits)
{
    return digits.mid(6, 2) + digits.mid(4, 2) + digits.mid(2, 2) + QStringLiteral("FF");
}

// Each part multiplies the sum so far by 60, so hours are optional: "0:01:02.50" runs through 0, 1
// and 62.5. Text without a colon is taken as plain seconds, and unreadable parts count as 0.
double AssToTtxt::assTimeToSeconds(const QString &time)
{
    QString text = time.trimmed();
    if (!text.contains(QLatin1Char(':')))
        return text.toDouble();
    if (text.indexOf(QLatin1Char(':')) == 1)
        text.prepend(QLatin1Char('0'));
    const QStringList clock = text.split(QLatin1Char(':'));
    double seconds = 0;
    for (const QString &part : clock)
        seconds = seconds * 60 + part.toDouble();
    return seconds;
}

// Returns the text from the tenth field on, or an empty string for a line with fewer fields. The
// parts are trimmed and joined with a comma and a blank, so "Hi,you" comes out as "Hi, you".
QString AssToTtxt::dialogueText(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() < dialogueFieldCount)
        return QString();
    QString text = fields.at(9).trimmed();
    for (int i = 10; i < fields.size(); ++i)
        text += QStringLiteral(", ") + fields.at(i).trimmed();
    return text;
}

// "{\i1}Hi{\i0}" becomes "Hi". An opening brace without a closing one ends the search, and the
// text from there on is kept as it is.
QString AssToTtxt::removeOverrideBlocks(QString text)
{
    // One pass: a line of many blocks costs no more than its length.
    QString result;
    int at = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        result += text.midRef(at, open - at);
        at = close + 1;
    }
    // at only moves past 0 once a block has been removed, so 0 means the text can be returned
    // untouched.
    if (at == 0)
        return text;
    result += text.midRef(at);
    return result;
}

// Copies nothing until the first overlong line turns up: then the part before it is taken over at
// once, and later lines are appended one by one.
QString AssToTtxt::withoutOverlongLines(const QString &content, int *dropped)
{
    *dropped = 0;
    QString kept;
    int at = 0;
    while (at < content.size()) {
        int end = content.indexOf(QLatin1Char('\n'), at);
        end = end < 0 ? content.size() : end + 1;
        // end lies behind the line feed, which is counted here but does not belong to the line;
        // hence the extra 1.
        if (end - at > maxLineLength + 1) {
            if (*dropped == 0)
                kept = content.left(at);
            ++*dropped;
        } else if (*dropped > 0) {
            kept += content.midRef(at, end - at);
        }
        at = end;
    }
    return *dropped > 0 ? kept : content;
}

// Returns the height of the script's own coordinate system, which font sizes refer to. A missing,
// unreadable or non-positive value gives 576, so the caller can divide by the result.
int AssToTtxt::readPlayRes(const QString &content)
{
    const int position = content.indexOf(QLatin1String("PlayResY:"));
    if (position < 0)
        return 576;
    const QString text = restOfLine(content, position + 9).trimmed();
    const int value = text.toInt();
    return value > 0 ? value : 576;
}

// Reads the style lines from the first "Styles]" on, which fits the headers of both script types.
// A name that occurs twice keeps its last record, while the index goes on counting, so indexes are
// unique but may have gaps. The table is never returned empty: without any style a "Default" entry
// is added.
AssToTtxt::StyleTable AssToTtxt::detectAssStyles(const QString &content)
{
    StyleTable styles;
    const int section = content.indexOf(QLatin1String("Styles]"));
    if (section >= 0) {
        sendMessage(INFO, QStringLiteral("\r\n--- Style detection start ---"));
        int index = 0;
        const QLatin1String marker("Style:");
        for (int p = content.indexOf(marker, section); p >= 0;) {
            // Only this style's line is read (blanks and empty lines before
            // it skipped), and the search goes on after it.
            int start = p + marker.size();
            while (start < content.size() && content.at(start).isSpace())
                ++start;
            const int end = content.indexOf(QLatin1Char('\n'), start);
            const QString line = content.mid(start, end < 0 ? -1 : end - start).trimmed();
            p = end < 0 ? -1 : content.indexOf(marker, end);
            const QStringList fields = line.split(QLatin1Char(','));
            const QString name = fields.value(0);
            ++index;
            QString font = fields.value(1);
            if (font.startsWith(QLatin1Char('@'))) {
                font.remove(QLatin1Char('@'));
                sendMessage(INFO, MessageText(QStringLiteral(" -Warning:\r\n %1")).arg(line));
                sendMessage(INFO, MessageText(QStringLiteral("  -") + tr("refers to an 'attached' font (%1)")).arg(font));
                sendMessage(INFO, QStringLiteral("  -") + tr("font will be needed during playback or rendering will be off."));
            }
            QString kind;
            if (fields.value(7) == QLatin1String("1"))
                kind += QStringLiteral(" Bold");
            if (fields.value(8) == QLatin1String("1"))
                kind += QStringLiteral(" Italic");
            if (fields.value(9) == QLatin1String("1"))
                kind += QStringLiteral(" Underlined");
            if (kind.isEmpty())
                kind = QStringLiteral("Normal");
            // The order of this record is relied on by position in addStyle and ttxtText. mid(2)
            // drops the "&H" in front of the colour digits.
            const QStringList record{QString::number(index), font, kind, fields.value(2),
                                     assColorToTtxt(fields.value(3).mid(2)), assColorToTtxt(fields.value(6).mid(2))};
            styles.insert(name, record);
            sendMessage(INFO, MessageText(QStringLiteral(" - %1: %2")).arg(name, record.join(QLatin1Char(','))));
        }
    }
    sendMessage(INFO, QStringLiteral("--- Style detection end ---\r\n"));
    if (styles.isEmpty()) {
        sendMessage(INFO, QStringLiteral("Styles is empty, using defaults,..."));
        styles.insert(QStringLiteral("Default"), {QStringLiteral("1"), QStringLiteral("Sans"), QStringLiteral("Normal"),
                                                  QStringLiteral("36"), QStringLiteral("ffffffff"),
                                                  QStringLiteral("00000000")});
    }
    return styles;
}

// Drops lines that are no events or have no duration and merges events with the same start into
// one, because a sample replaces the one before it and two texts at one time could not show
// together.
QStringList AssToTtxt::cleanAssDialogues(QStringList lines)
{
    sendMessage(PROCESSING, QStringLiteral("Start cleaning ass file for ttxt conversion,..."));
    // The merge below only compares neighbours, so equal starts have to stand next to each other.
    // Sorting as text does this for lines that agree in what precedes the start field, as times
    // such as 0:00:01.00 and 0:00:02.50 have the same width.
    std::sort(lines.begin(), lines.end());
    QStringList cleaned;
    int i = 0;
    while (i < lines.size()) {
        const QString current = lines.at(i).trimmed();
        ++i;
        if (current.isEmpty() || current.count(QLatin1Char(',')) + 1 < dialogueFieldCount)
            continue;
        DialogueParts parts = splitDialogueLine(current);
        if (parts.start == parts.end)
            continue;
        // Continues with the outer index, so that merged lines are not visited again and the outer
        // loop goes on at the first line with another start. Texts "A" and "B" with one start
        // become "A\NB"; end, style and the other leading fields are those of the first line.
        for (; i < lines.size(); ++i) {
            const QString next = lines.at(i).trimmed();
            if (next.isEmpty() || next.count(QLatin1Char(',')) + 1 < dialogueFieldCount)
                continue;
            const DialogueParts nextParts = splitDialogueLine(next);
            if (nextParts.start == nextParts.end)
                continue;
            if (nextParts.start != parts.start)
                break;
            parts.text += QStringLiteral("\\N") + nextParts.text;
        }
        if (!parts.text.isEmpty())
            cleaned.append(parts.leading + QLatin1Char(',') + parts.text);
    }
    sendMessage(PROCESSING, QStringLiteral("Finished cleaning ass file for ttxt conversion."));
    return cleaned;
}

// Runs the same cleaning as writeTtxtSamples, because merging decides which line's style and
// position count. Lines whose text is empty without its override blocks need no description and
// give no key.
QSet<QString> AssToTtxt::collectStyleKeys(const QString &content) const
{
    QSet<QString> keys;
    const QStringList lines = cleanAssDialogues(textAfterDialogueStart(content).trimmed().split(QLatin1Char('\n')));
    for (const QString &cleanedLine : lines) {
        const QString line = cleanedLine.trimmed();
        if (line.isEmpty() || line.count(QLatin1Char(',')) < 3)
            continue;
        const QString raw = dialogueText(line);
        const QString text = removeOverrideBlocks(raw);
        if (text.isEmpty())
            continue;
        QString vertical;
        QString horizontal;
        lineAlignment(raw, text, vertical, horizontal);
        keys.insert(line.section(QLatin1Char(','), 3, 3) + QLatin1Char('_') + horizontal + QLatin1Char('_') + vertical);
    }
    return keys;
}

// Appends one sample; a null line makes an empty one, which clears the text shown before it. time
// is a copy, so a shift made here does not reach the caller.
void AssToTtxt::addTextSample(QDomDocument &document, QDomElement &root, QString time, const QString *line,
                              const QHash<QString, int> &indexMap, QSet<QString> &usedTimes) const
{
    // Sample times have to differ, so a taken time is moved by 0.01 seconds. This happens, for
    // example, to a dialogue starting at zero, since the opening empty sample already holds that
    // time.
    if (usedTimes.contains(time)) {
        sendMessage(PROCESSING, QStringLiteral("Fixing second occurance of"), time);
        time = secondsToTimeStringMs(timeStringToSeconds(time) + 0.01);
        sendMessage(PROCESSING, QStringLiteral("new time"), time);
    }
    usedTimes.insert(time);
    QDomElement sample = document.createElement(QStringLiteral("TextSample"));
    sample.setAttribute(QStringLiteral("sampleTime"), time);
    if (line) {
        const QString style = line->section(QLatin1Char(','), 3, 3);
        const QString raw = dialogueText(*line);
        QString text = removeOverrideBlocks(raw);
        if (!text.isEmpty()) {
            QString vertical;
            QString horizontal;
            lineAlignment(raw, text, vertical, horizontal);
            // Line breaks are converted only after the position was read, because lineAlignment
            // compares the text with its raw form.
            text.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
            const QString key = style + QLatin1Char('_') + horizontal + QLatin1Char('_') + vertical;
            sample.setAttribute(QStringLiteral("text"), text);
            // Description indexes start at 1, so the fallback for an unknown key, such as a style
            // name missing from the table, is the first description.
            sample.setAttribute(QStringLiteral("sampleDescriptionIndex"), indexMap.value(key, 1));
        }
    }
    sample.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    root.appendChild(sample);
}

void AssToTtxt::writeTtxtSamples(QDomDocument &document, QDomElement &root, const QString &content,
                                 const QHash<QString, int> &indexMap) const
{
    QSet<QString> usedTimes;
    // The track begins with an empty sample at zero, so nothing is shown until the first dialogue
    // starts.
    addTextSample(document, root, QStringLiteral("00:00:00.000"), nullptr, indexMap, usedTimes);
    const QStringList lines = cleanAssDialogues(textAfterDialogueStart(content).split(QLatin1Char('\n')));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(','));
        QString start = fields.value(1).trimmed();
        normalizeTtxtTime(start);
        QString end = fields.value(2).trimmed();
        normalizeTtxtTime(end);
        addTextSample(document, root, start, &lines.at(i), indexMap, usedTimes);
        // An empty sample is needed only for a real gap: with an end at 3 seconds and the next
        // start at 5, one is written at 3; with a next start at 3 or earlier, the next text simply
        // takes over. Both times are compared as seconds because end is already normalized and the
        // next start is still in script form.
        if (i + 1 < lines.size()
            && assTimeToSeconds(lines.at(i + 1).section(QLatin1Char(','), 1, 1)) > assTimeToSeconds(end))
            addTextSample(document, root, end, nullptr, indexMap, usedTimes);
    }
}

// Builds the style element from a record of detectAssStyles. The font size is scaled to the
// picture, raised by one and cut to a whole number: 36 at a scale of 1.875 is 67.5 and becomes 68.
QDomElement AssToTtxt::addStyle(QDomDocument &document, const QStringList &record, double scale,
                                bool reducedBox) const
{
    QDomElement style = document.createElement(QStringLiteral("Style"));
    style.setAttribute(QStringLiteral("styles"), record.value(2));
    style.setAttribute(QStringLiteral("fontID"), record.value(0));
    style.setAttribute(QStringLiteral("fontSize"), static_cast<int>(record.value(3).toInt() * scale + 1.0));
    QString color = record.value(4);
    // Text in its own background colour would vanish: keep it opaque.
    if (color == record.value(5) && !color.startsWith(QLatin1String("FF")))
        color = QStringLiteral("00") + color.mid(2);
    if (color == QLatin1String("FFFFFFFF") && reducedBox)
        color = m_replacementColor;
    style.setAttribute(QStringLiteral("color"), formatTtxtColor(color));
    return style;
}

// Builds header, descriptions and samples in this order, since the samples refer to descriptions
// by number. On an error the half-built document is dropped with the return, and *error tells the
// caller that the empty result is no success.
QString AssToTtxt::ttxtText(const QString &text, int width, int height, bool reducedBox, QString *error) const
{
    int dropped = 0;
    const QString content = withoutOverlongLines(text, &dropped);
    if (dropped > 0)
        sendMessage(INFO, MessageText(tr("Ignored %1 line(s) longer than %2 characters."))
                              .arg(dropped)
                              .arg(maxLineLength));
    const QSet<QString> keys = collectStyleKeys(content);
    QDomDocument document;
    QDomElement root;
    writeTtxtHeader(root, document);
    const StyleTable styles = detectAssStyles(content);
    const int playResY = readPlayRes(content);

    int boxWidth = width;
    int boxHeight = height;
    if (reducedBox) {
        // Box sizes are raised to even numbers: a width of 850 gives 765 and then 766. A picture
        // of 1920 by 1080 gives a box of 1728 by 216.
        boxWidth = static_cast<int>(width * 0.9);
        boxWidth += boxWidth % 2;
        boxHeight = static_cast<int>(height * 0.2);
        boxHeight += boxHeight % 2;
    }
    // Uses the full picture height even with the reduced box, so text has the same size in both
    // modes: 1080 over 576 is 1.875.
    const double scale = static_cast<double>(height) / playResY;

    QDomElement header = document.createElement(QStringLiteral("TextStreamHeader"));
    header.setAttribute(QStringLiteral("width"), boxWidth);
    header.setAttribute(QStringLiteral("height"), boxHeight);
    header.setAttribute(QStringLiteral("layer"), QStringLiteral("0"));
    // Centres the box horizontally, at an even offset, and moves it to the bottom edge: for 1920
    // by 1080 the reduced box sits at 96 and 864. With the full box both values are 0.
    int translationX = std::abs(width - boxWidth) / 2;
    translationX -= translationX % 2;
    header.setAttribute(QStringLiteral("translation_x"), translationX);
    header.setAttribute(QStringLiteral("translation_y"), std::abs(height - boxHeight));
    root.appendChild(header);

    QHash<QString, int> indexMap;
    int count = 0;
    for (auto style = styles.cbegin(); style != styles.cend(); ++style) {
        for (const char *horizontal : {"center", "left", "right"}) {
            for (const char *vertical : {"bottom", "center", "top"}) {
                const QString key = style.key() + QLatin1Char('_') + QLatin1String(horizontal) + QLatin1Char('_')
                                    + QLatin1String(vertical);
                // Only combinations that some dialogue uses get a description, instead of nine for
                // every style.
                if (!keys.contains(key))
                    continue;
                QDomElement description = addTtxtSampleDescription(document, header, QLatin1String(horizontal),
                                                                   QLatin1String(vertical), key);
                QDomElement box = document.createElement(QStringLiteral("TextBox"));
                box.setAttribute(QStringLiteral("top"), QStringLiteral("0"));
                box.setAttribute(QStringLiteral("left"), QStringLiteral("0"));
                box.setAttribute(QStringLiteral("bottom"), boxHeight);
                box.setAttribute(QStringLiteral("right"), boxWidth);
                description.appendChild(box);
                QDomElement fontTable = document.createElement(QStringLiteral("FontTable"));
                description.appendChild(fontTable);
                QDomElement font = document.createElement(QStringLiteral("FontTableEntry"));
                font.setAttribute(QStringLiteral("fontID"), style.value().value(0));
                font.setAttribute(QStringLiteral("fontName"), style.value().value(1));
                fontTable.appendChild(font);
                description.appendChild(addStyle(document, style.value(), scale, reducedBox));
                // The number must match the position of the description in the document, so it is
                // raised only when one has been added.
                indexMap.insert(key, ++count);
            }
        }
    }
    sendMessage(INFO, QStringLiteral("Generating content,..."));
    const int scriptType = content.indexOf(QLatin1String("ScriptType: v"));
    if (scriptType < 0) {
        *error = tr("Couldn't find ScriptType version,...");
        return QString();
    }
    const double version = readScriptTypeVersion(content, scriptType);
    if (version != 4.0) {
        *error = tr("Unsupported .ass ScriptType: %1").arg(version);
        return QString();
    }
    writeTtxtSamples(document, root, content, indexMap);
    sendMessage(INFO, QStringLiteral("Finished generating content."));
    error->clear();
    return ttxtDocumentText(document);
}

// Loads the script after clearing away an old output file. An empty result comes with *error set.
QString AssToTtxt::readAssInput(const QString &input, const QString &output, QString *error) const
{
    if (!QFile::exists(input)) {
        *error = tr("ERROR: There exists no file named: %1").arg(input);
        return QString();
    }
    if (QFile::exists(output)) {
        if (!QFile::remove(output)) {
            *error = tr("Output file already exists an couldn't be deleted: %1").arg(output);
            return QString();
        }
        sendMessage(INFO, MessageText(QStringLiteral(" -") + tr("Deleted existing %1.")).arg(output));
    }
    QString text = readTextFrom(input, QStringLiteral("auto"));
    if (text.isEmpty()) {
        *error = tr("Found no input in %1, or couldn't access it.").arg(input);
        return QString();
    }
    // The parsing code looks for LF alone, so CRLF is converted here once for all later steps.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void AssToTtxt::convert(const QString &input, const QString &output, int width, int height, bool reducedBox)
{
    // Every end, failures included, reports through finished: the job waits
    // for it.
    QString error;
    if (!input.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
        && !input.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive)) {
        error = tr("Input needs to be .ass or .ssa!");
    }
    // Each step runs only while error is still empty, so the first failure is the one reported.
    const QString content = error.isEmpty() ? readAssInput(input, output, &error) : QString();
    const QString text = error.isEmpty() ? ttxtText(content, width, height, reducedBox, &error) : QString();
    if (!error.isEmpty()) {
        sendMessage(INFO, error);
        emit finished(error);
        return;
    }
    if (saveTextTo(text, QDir::toNativeSeparators(output)) != 0) {
        emit finished(tr("Couldn't save ttxt content to ") + output);
        return;
    }
    emit finished(QString());
}
