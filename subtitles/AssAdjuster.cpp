/*
 * Overwrites chosen fields of a script's "Style: Default," line with values from the mediator and
 * saves the result as a new, time-stamped file. adjust runs the steps in a fixed order: read the
 * text, detect the line separator, locate section header, format line and style line, replace the
 * fields, save. Each way out of it goes through done, which emits finished, so a return without
 * done would leave the receiver without an answer. The field count of the style line decides which
 * set of field positions applies.
 */
#include "subtitles/AssAdjuster.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QRegularExpression>
#include <QTime>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

QString reportTail()
{
    return lineEnd + AssAdjuster::tr("-> Please send a copy of the file to the author.") + lineEnd
           + AssAdjuster::tr("If it's a valid format Vidrax will be updated. :)");
}

// Zero-based position of one value in a comma-separated style line: assIndex applies to the
// 23-field layout, ssaIndex to the 18-field one. The label is only used for the log message.
struct StyleField {
    const char *label;
    int assIndex;
    int ssaIndex;
};

} // namespace

AssAdjuster::AssAdjuster(QObject *parent, const QString &input, ModelGuiMediator *mediator)
    : QObject(parent), m_input(input), m_mediator(mediator)
{
}

void AssAdjuster::done(const QString &newInput)
{
    emit finished(newInput);
}

// Puts a time stamp with milliseconds before the last dot, so that repeated runs on one input get
// different names: "movie.ass" at 10:20:30.123 becomes "movie_10_20_30_123_tempSubVidrax.ass". A
// name without a dot gets the stamp at its end, and without a temp path the result is a bare,
// relative file name.
QString AssAdjuster::outputPath() const
{
    QString name = getWholeFileName(m_input);
    const QString stamp =
        QLatin1Char('_') + QTime::currentTime().toString(QStringLiteral("hh_mm_ss_zzz")) + QStringLiteral("_tempSubVidrax");
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    name.insert(dot < 0 ? name.size() : dot, stamp);
    const QString tempPath = m_mediator->getString(QStringLiteral("tempPath"));
    return QDir::toNativeSeparators(tempPath.isEmpty() ? name : QDir(tempPath).filePath(name));
}

void AssAdjuster::adjust()
{
    // The mediator is tested here once because the settings and the temp path below are all
    // fetched through it without another check.
    if (!m_mediator || (!m_input.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
                        && !m_input.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive))) {
        done(m_input);
        return;
    }
    QString text = readTextFrom(m_input, QStringLiteral("auto")).trimmed();
    if (text.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("There's no or an empty .ass File at: %1!")).arg(m_input) + lineEnd
                               + tr("Vidrax will ignore this subtitle."));
        done(QString());
        return;
    }
    // Whatever stands before the first section header is cut off, so the text begins with its
    // bracket.
    const int bracket = text.indexOf(QLatin1Char('['));
    if (bracket > 0)
        text.remove(0, bracket);
    QString separator;
    // CRLF has to be tested first, since such a text contains a plain LF as well. A text of one
    // single line has no separator and is rejected below.
    if (text.contains(QLatin1String("\r\n")))
        separator = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\n')))
        separator = QStringLiteral("\n");
    if (separator.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("Current ass input (%1) contains an unknown line separator!")).arg(m_input)
                               + reportTail());
        done(QString());
        return;
    }
    QStringList lines = text.split(separator);
    const MessageText unknownFormat = MessageText(tr("Current ass input (%1) contains an unknown formatting!")).arg(m_input);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Line indexes of the three things searched for; -1 means not found yet. The loop ends as soon
    // as the style line is known, so later styles are not looked at.
    int header = -1;
    int format = -1;
    int styleLine = -1;
    QStringList formatFields;
    QStringList styleFields;
    for (int i = 0; i < lines.size() && styleLine < 0; ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (header < 0) {
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1String("Styles]")))
                header = i;
            continue;
        }
        // Reaching the events before a Default style was found means there is nothing to adjust,
        // so the input is handed on unchanged instead of an empty path.
        if (line.startsWith(QLatin1String("[Events]"))) {
            sendMessage(ERROR, MessageText(tr("%1 contains no styling information.")).arg(m_input));
            done(m_input);
            return;
        }
        if (line.startsWith(QLatin1String("Format:"))) {
            formatFields = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed().split(QStringLiteral(", "));
            format = i;
            // Only these two lengths have known field positions: 23 uses assIndex, 18 uses
            // ssaIndex.
            if (formatFields.size() != 23 && formatFields.size() != 18) {
                sendMessage(ERROR, unknownFormat + lineEnd
                                       + MessageText(tr("-> unknown Format length (%1).")).arg(formatFields.size())
                                       + reportTail());
                done(QString());
                return;
            }
            continue;
        }
        // Runs of blanks are folded in a temporary copy just for this test, so "Style:
        // Default,Arial" matches too, while the fields are taken from the line as it was.
        if (QString(line).replace(blanks, QStringLiteral(" ")).startsWith(QLatin1String("Style: Default,"))) {
            styleFields = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed().split(QLatin1Char(','));
            styleLine = i;
            // Also catches a style line that comes before its format line: formatFields is still
            // empty then, and the split style has at least one field. Passing this check
            // guarantees 18 or 23 fields, which keeps the fixed indexes used further down in
            // range.
            if (styleFields.size() != formatFields.size()) {
                sendMessage(ERROR, unknownFormat + lineEnd + tr("-> Style and Format length do not match.")
                                       + reportTail());
                done(QString());
                return;
            }
        }
    }
    if (header < 0 || format < 0 || styleLine < 0) {
        sendMessage(ERROR, unknownFormat + lineEnd
                               + MessageText(tr("-> could not find everything,.. (%1, %2, %3)"))
                                     .arg(header)
                                     .arg(format)
                                     .arg(styleLine)
                               + reportTail());
        done(QString());
        return;
    }

    const bool ssa = styleFields.size() == 18;
    // Replaces one field in styleFields by reference; the message must go out before the
    // assignment because it shows the old value.
    auto write = [&styleFields, ssa](const StyleField &field, const QString &value) {
        const int index = ssa ? field.ssaIndex : field.assIndex;
        sendMessage(PROCESSING, QLatin1String(field.label) + styleFields.at(index) + QStringLiteral(", new value"),
                    value);
        styleFields[index] = value;
    };
    auto setting = [this](const char *name) { return m_mediator->getString(QLatin1String(name)); };
    write({"Fontname old value: ", 1, 1}, setting("assFontname"));
    write({"Fontsize old value: ", 2, 2}, setting("fontSize"));
    const struct {
        const char *use;
        const char *color;
        StyleField field;
    } colors[] = {{"useAssPrimaryColor", "assPrimaryColor", {"PrimaryColour old value: ", 3, 3}},
                  {"useAssSecondaryColor", "assSecondaryColor", {"SecondaryColour old value: ", 4, 4}},
                  {"useAssOutlineColor", "assOutlineColor", {"OutlineColour old value: ", 5, 5}},
                  {"useAssBackgroundColor", "assBackgroundColor", {"BackgroundColour old value: ", 6, 6}}};
    // A colour is replaced only if its own switch is on; otherwise the colour from the file stays.
    for (const auto &color : colors) {
        if (m_mediator->getBool(QLatin1String(color.use)))
            write(color.field, QStringLiteral("&H") + setting(color.color));
    }
    // The scale is a factor in the settings and a whole percentage in the file: "1.5" becomes
    // "150". The 18-field layout has no scale fields; index 11 is its shadow, so writing a scale
    // there would hit the wrong value.
    if (!ssa) {
        const QString scale = QString::number(static_cast<int>(setting("assFontScale").toDouble() * 100));
        write({"ScaleX old value: ", 11, 11}, scale);
        write({"ScaleY old value: ", 12, 12}, scale);
    }
    write({"Outline old value: ", 16, 10}, setting("assOutline"));
    write({"Shadow old value: ", 17, 11}, setting("assShadow"));
    write({"MarginV old value: ", 21, 15}, setting("assMarginV"));

    const QString joined = styleFields.join(QLatin1Char(','));
    sendMessage(PROCESSING, QStringLiteral("Style old value: ") + lines.at(styleLine) + QStringLiteral(", new value"),
                joined);
    // The line index is still valid because no line was added or removed since the search. The
    // copy is joined with LF below, whichever separator the input had.
    lines[styleLine] = QStringLiteral("Style: ") + joined;
    const QString output = outputPath();
    if (saveTextTo(lines.join(QLatin1Char('\n')), output) != 0) {
        sendMessage(ERROR, MessageText(tr("Could not save new .ass/.ssa file to %1!")).arg(output));
        done(QString());
        return;
    }
    done(output);
}
