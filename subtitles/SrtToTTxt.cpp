/*
 * Turns SRT text into a timed-text XML document and saves it. convert clears the old output, reads
 * the input with the chosen code page and passes the text to ttxtText, which builds the document
 * in memory: root first, then the stream header, then the samples. Nothing is written until the
 * document is complete. Each way out of convert emits finished once, with an empty text for
 * success.
 */
#include "subtitles/SrtToTTxt.h"

#include "core/helpers/TextFiles.h"
#include "core/helpers/TimedTextHeader.h"
#include "core/messaging/Messaging.h"
#include "subtitles/TimedText.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

SrtToTTxt::SrtToTTxt(QObject *parent, const QString &replacementColor)
    : QObject(parent), m_replacementColor(replacementColor)
{
}

namespace {

// The sample isn't in the document until the caller appends it. Left without text, it clears the
// display from its time on.
QDomElement newSample(QDomDocument &document, const QString &time)
{
    QDomElement sample = document.createElement(QStringLiteral("TextSample"));
    sample.setAttribute(QStringLiteral("sampleTime"), time);
    return sample;
}

void addHeader(QDomDocument &document, QDomElement &root, double width, double height, bool largeFont)
{
    // The text box takes the lowest fifth of the picture and 80% of its width, cut to whole
    // pixels. For 1920x1080 that is a width of 1536, a height of 216 and a translation_y of 864.
    const int boxHeight = static_cast<int>(height * 0.2);
    QDomElement header = document.createElement(QStringLiteral("TextStreamHeader"));
    header.setAttribute(QStringLiteral("width"), QString::number(static_cast<int>(width * 0.8)));
    header.setAttribute(QStringLiteral("height"), QString::number(boxHeight));
    header.setAttribute(QStringLiteral("translation_x"), QStringLiteral("0"));
    header.setAttribute(QStringLiteral("layer"), QStringLiteral("0"));
    header.setAttribute(QStringLiteral("translation_y"), QString::number(height - boxHeight, 'g', 6));
    root.appendChild(header);

    QDomElement description = document.createElement(QStringLiteral("TextSampleDescription"));
    // Values and names are paired by index and the loop counts the values, so both lists must grow
    // together. No value may hold a comma.
    const QStringList values = QStringLiteral("center,bottom,00 00 00 00,no,no,no,None").split(QLatin1Char(','));
    const char *names[] = {"horizontalJustification", "verticalJustification", "backColor", "verticalText",
                           "fillTextRegion", "continuousKaraoke", "scroll"};
    for (int i = 0; i < values.size(); ++i)
        description.setAttribute(QLatin1String(names[i]), values.at(i));
    header.appendChild(description);

    QDomElement fontTable = document.createElement(QStringLiteral("FontTable"));
    // A QDomElement is a handle to a shared node, so children added after appendChild still end up
    // in the document.
    description.appendChild(fontTable);
    QDomElement font = document.createElement(QStringLiteral("FontTableEntry"));
    font.setAttribute(QStringLiteral("fontName"), QStringLiteral("Serif"));
    font.setAttribute(QStringLiteral("fontID"), QStringLiteral("1"));
    fontTable.appendChild(font);

    QDomElement box = document.createElement(QStringLiteral("TextBox"));
    for (const char *side : {"top", "left", "bottom", "right"})
        box.setAttribute(QLatin1String(side), QStringLiteral("0"));
    description.appendChild(box);

    QDomElement style = document.createElement(QStringLiteral("Style"));
    style.setAttribute(QStringLiteral("styles"), QStringLiteral("Normal"));
    // The limit is exclusive: a height of exactly 576 keeps 18.
    style.setAttribute(QStringLiteral("fontSize"), largeFont && height > 576 ? 36 : 18);
    style.setAttribute(QStringLiteral("color"), QStringLiteral("ff ff ff ff"));
    description.appendChild(style);
}

// Scans for timing lines and takes the lines below each as its cue. A kept cue adds two samples,
// its text at the start time and an empty one at the end time. Cue numbers and stray lines are
// passed over, as they hold no arrow.
void addSamples(QDomDocument &document, QDomElement &root, const QString &text)
{
    static const QRegularExpression clockStart(QStringLiteral("[0-9][0-9]:"));
    static const QString arrow = QStringLiteral(" --> ");
    // The three characters an em dash turns into when its UTF-8 bytes are read as Windows-1252; a
    // space replaces them in the cue.
    static const QString mojibakeDash = QString(QChar(0x00E2)) + QChar(0x20AC) + QChar(0x201D);

    const QStringList lines = text.split(QLatin1Char('\n'));
    // Matches the time of the leading empty sample, so a first cue with text that starts at zero
    // replaces that sample like any other clearing one.
    QString previousEnd = QStringLiteral("00:00:00.000");
    QDomElement leading = newSample(document, QStringLiteral("00:00:00.000"));
    leading.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    root.appendChild(leading);

    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // capturedStart is -1 without a match, so this also drops lines with no clock at all. The
        // two digits and the colon must open the line: "1:00:00,000" is not taken.
        if (line.isEmpty() || !line.contains(arrow) || clockStart.match(line).capturedStart() != 0)
            continue;
        // SRT separates milliseconds with a comma, the output with a point: "00:00:01,500 -->
        // 00:00:04,000" gives "00:00:01.500" and "00:00:04.000".
        const QStringList times = QString(line).replace(QLatin1Char(','), QLatin1Char('.')).split(arrow);
        if (times.size() != 2)
            continue;
        QString cue;
        int j = i + 1;
        // Only a blank line or the end of the text closes a cue. Its lines are trimmed and joined
        // with line feeds.
        for (; j < lines.size(); ++j) {
            const QString textLine = lines.at(j).trimmed();
            if (textLine.isEmpty())
                break;
            if (!cue.isEmpty())
                cue += QLatin1Char('\n');
            cue += textLine;
        }
        // Moves the outer loop to the closing blank line, so cue text isn't scanned for timing
        // lines. At the end of the text j equals the line count and is pulled back to the last
        // line.
        i = qMin(j, lines.size() - 1);
        cue.replace(mojibakeDash, QStringLiteral(" "));
        cue.replace(QStringLiteral("&#xd;"), QStringLiteral("\n"));

        const QString startAsRead = times.at(0).trimmed();
        QString start = startAsRead;
        normalizeTtxtTime(start);
        const QString endAsRead = times.at(1).trimmed();
        QString end = endAsRead;
        normalizeTtxtTime(end);
        // A cue of no length shows nothing; it must neither cut the previous
        // cue's clearing sample nor lend its text to another sample.
        if (start == end)
            continue;
        // A cue that starts where the last one ended needs no clearing in between. With cues of 1
        // to 4 s and 4 to 6 s, the empty sample at 4 s goes if normalizeTtxtTime left that end as
        // it was. A cue without text doesn't remove it, and the tag check keeps anything but a
        // sample from going.
        if (startAsRead == previousEnd && !cue.isEmpty()
            && root.lastChild().toElement().tagName() == QLatin1String("TextSample"))
            root.removeChild(root.lastChild());
        previousEnd = end;

        QDomElement sample = newSample(document, start);
        sample.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        // As a text node, tags such as <i> are escaped on writing and show up as plain characters.
        sample.appendChild(document.createTextNode(cue));
        root.appendChild(sample);
        root.appendChild(newSample(document, endAsRead));
    }
}

} // namespace

QString SrtToTTxt::ttxtText(const QString &srt, double width, double height, bool largeFont)
{
    QDomDocument document;
    QDomElement root;
    // root is a null element until this call sets it, so it must come before anything is appended.
    writeTtxtHeader(root, document);
    addHeader(document, root, width, height, largeFont);
    addSamples(document, root, srt);
    return ttxtDocumentText(document);
}

void SrtToTTxt::convert(const QString &output, const QStringList &fields, const QString &input, double width,
                        double height, bool largeFont)
{
    // The old file goes before the input is read, so a later failure leaves no output that could
    // pass for a new one.
    if (QFile::exists(output)) {
        if (!QFile::remove(output)) {
            emit finished(tr("Output file already exists an couldn't be deleted: %1").arg(output));
            return;
        }
        sendMessage(LOG, MessageText(tr("Deleted existing %1.")).arg(output));
    }
    // A list with fewer than four fields gives an empty text here, which is read as "auto" below.
    const QString codePage = fields.value(3);
    sendMessage(PROCESSING, QStringLiteral("code page used to read srt file"), codePage);
    QString text = readTextFrom(input, codePage.isEmpty() ? QStringLiteral("auto") : codePage).trimmed();
    // Input of nothing but white space ends here too, since the text was trimmed.
    if (text.isEmpty()) {
        emit finished(tr("ERROR: %1 is empty or couldn't be opened.").arg(input));
        return;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    sendMessage(PROCESSING, MessageText(QStringLiteral("Generating ttxt content for %1,...")).arg(output));
    const QString content = ttxtText(text, width, height, largeFont);
    sendMessage(PROCESSING, QStringLiteral("saving subtitles to"), output);
    // Any result other than 0 counts as a failed save.
    if (saveTextTo(content, QDir::toNativeSeparators(output)) != 0) {
        emit finished(tr("Couldn't save ttxt content to ") + output);
        return;
    }
    emit finished(QString());
}
