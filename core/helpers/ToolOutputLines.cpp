/*
 * Reduces the printed output of a tool to the lines worth showing in an error message. The text is
 * walked line by line: noise is dropped by pattern, one socket error by its position, and overlong
 * lines are shortened. The limit on the number of lines comes last, so dropped noise never uses up
 * part of it.
 */
#include "core/helpers/ToolOutputLines.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace ToolOutputLines {

namespace {

// Lines every run of the tool prints, whatever happened.
const QRegularExpression &noisePattern()
{
    // Compiled once, at the first call. The leading anchor ties each alternative to the start of
    // the line, and what follows a match is ignored unless the alternative ends in "$". So
    // "configuration:" matches with any options after it, while the "Hyper fast" line must end
    // right there. Matching is case-sensitive.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:"
                       "(?:ffmpeg|ffprobe|ffplay) version \\S"                        // ffmpeg's banner ...
                       "|built with \\S"                                              //
                       "|configuration:"                                              //
                       "|lib(?:avutil|avcodec|avformat|avdevice|avfilter|avresample|swscale|swresample|postproc)"
                       "\\s+\\d+\\.\\s*\\d+\\.\\s*\\d+"                               // ... its library versions
                       "|Hyper fast Audio and Video encoder$"                         // ffmpeg without arguments
                       "|usage: ff(?:mpeg|probe) \\["                                 //
                       "|Use -h to get full help"                                     //
                       "|M(?:Player|Encoder) \\S+.*\\(C\\) \\d{4}"                    // mplayer's banner
                       "|do_connect: could not connect to socket$"                    // its remote-control notices
                       "|Failed to open LIRC support\\."                              //
                       "|mkv(?:merge|info|extract|propedit) v\\d+\\.\\d+"             // mkvtoolnix's version line
                       ")"));
    return pattern;
}

QString lineText(const QString &segment)
{
    QString line = segment;
    // Strips line-end characters in any mix, so "\r\n" goes as a whole and a blank line becomes
    // empty.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

bool isNoise(const QString &line)
{
    // Trimmed first because the pattern is anchored, and ffmpeg indents its build, configuration
    // and library lines.
    return noisePattern().match(line.trimmed()).hasMatch();
}

QString relevant(const QString &output, int maxLines)
{
    // Segments with their line ends, so that kept text stays as printed.
    QStringList kept;
    bool afterSocketNotice = false;
    int from = 0;
    while (from < output.size()) {
        int end = output.indexOf(QLatin1Char('\n'), from);
        // The newline stays with its segment, and a last line without one runs to the end of the
        // text: "a\nb" gives "a\n" and "b".
        end = end < 0 ? int(output.size()) : end + 1;
        const QString segment = output.mid(from, end - from);
        from = end;
        const QString line = lineText(segment).trimmed();
        // mplayer follows its socket notice with the socket's own error,
        // which is no error of the input.
        const bool socketError = afterSocketNotice && line == QLatin1String("connect: No such file or directory");
        // Updated after socketError has read the previous line's value. Any other line clears it,
        // so the same "connect:" text elsewhere in the output is kept.
        afterSocketNotice = line.startsWith(QLatin1String("do_connect:"));
        if (socketError || isNoise(line))
            continue;
        if (segment.size() > maxLineLength) {
            // The cut also removes the line end, so it is put back to keep the next line from
            // running on.
            const QString ending = segment.mid(lineText(segment).size());
            kept << segment.left(maxLineLength) + QStringLiteral(" [...]") + ending;
        } else {
            kept << segment;
        }
    }
    QString text;
    // A limit of zero or less keeps everything. With 25 kept lines and a limit of 20, left is 5:
    // the first five go and the note stands before the other 20.
    if (maxLines > 0 && kept.size() > maxLines) {
        const int left = int(kept.size()) - maxLines;
        kept = kept.mid(left);
        // %n is replaced by left and also lets a translation choose its plural form.
        text = QCoreApplication::translate("ToolOutputLines", "(%n earlier line(s) left out)", nullptr, left)
               + QLatin1Char('\n');
    }
    return text + kept.join(QString());
}

} // namespace ToolOutputLines
