#pragma once

#include <QString>
#include <QStringList>

// The counts of one pass of mplayer's pullup filter over the lines it printed
// ("affinity", "breaks" and "duration" lines). Index k of the affinity arrays
// is the pair of fields k and k+1.
struct PassStatistics {
    int lightAffinity[3] = {0, 0, 0};  // one-sided affinity ("k+" without "k++")
    int strongAffinity[3] = {0, 0, 0}; // two-sided affinity ("k++")
    int fullLight = 0;                 // "0+.1+.2+.3"
    int fullStrong = 0;                // "0++1++2++3" (and not full light)
    int cadenceChanges = 0;            // a duration of 2 after 3, or 3 after 2
    QStringList affinityTexts;         // per affinity line: its text from the first ":" on
    QStringList breakTexts;            // per breaks line: likewise
    int lineCount = 0;                 // affinity, breaks and duration lines together

    // Counts one filter line; the previous duration is carried by the caller
    // (0 at the start of a pass).
    void addLine(const QString &line, int &previousDuration);
};

// Turns the two passes (plain pullup, then pullup behind a linear-blend
// deinterlace) into the calculation report. The report's last line carries
// the verdict after the first "=> " ("interlaced (5)", "telecine 3:2",
// "progressive", ...). What changes between the passes tells the source:
// telecine shows a 2-3 cadence that the blend destroys, interlacing shows
// field affinities that the blend removes, progressive material looks alike
// in both. secondLineCount is the second pass's line count; the first pass's
// lineCount is not used. frameRate is the input frame rate (a rate above 25
// and up to 30 counts as NTSC-like for field-blend detection).
QString interlacingReport(const PassStatistics &first, const PassStatistics &second, int secondLineCount,
                          double frameRate);

// The verdict of a report: the text after its first "=> ", trimmed; empty
// when there is none.
QString interlacingVerdict(const QString &report);
