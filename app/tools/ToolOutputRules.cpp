/*
 * Turns the text a tool prints when asked for its version into a version string and a list of
 * capability flags. analyseToolOutput tries three groups of rules in a fixed order: by tool name,
 * by the first output line, then by tool name again; the first group that claims the output ends
 * the search. The rules fill one shared ToolOutputAnalysis, whose capabilities are finally
 * filtered by what the tool table allows. versionCallFor supplies the arguments for the call that
 * yields such output. Apart from constant tables and patterns, nothing is kept between calls.
 */
#include "app/tools/ToolOutputRules.h"

#include "core/ProgramVersion.h"
#include "core/messaging/Messaging.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// ---- the text operations the version rules are written in

// Removes the text from the first occurrence of marker to the end.
QString cutAt(const QString &text, const QString &marker)
{
    // A missing marker leaves the text whole, here and in dropThrough and keepAfterLast. Rules can
    // therefore chain cuts for optional parts without testing for them, but text without a marker
    // passes on uncut.
    const int at = text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

// Removes everything up to and including the first occurrence of marker.
QString dropThrough(const QString &text, const QString &marker,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const int at = text.indexOf(marker, 0, cs);
    return at < 0 ? text : text.mid(at + marker.size());
}

// Removes everything up to and including the last occurrence of marker.
QString keepAfterLast(const QString &text, const QString &marker)
{
    const int at = text.lastIndexOf(marker);
    return at < 0 ? text : text.mid(at + marker.size());
}

// Unlike the cutting helpers, this removes all occurrences of the marker and keeps the text on
// both sides. The text is taken by value, so the caller's string is not changed.
QString strip(QString text, const QString &marker, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return text.remove(marker, cs);
}

// Keeps only the first "." of the text, at its place.
QString firstDotOnly(QString text)
{
    const int at = text.indexOf(QLatin1Char('.'));
    if (at < 0)
        return text;
    text.remove(QLatin1Char('.'));
    text.insert(at, QLatin1Char('.'));
    return text;
}

QString dropFirst(const QString &text, int count)
{
    // A text no longer than count gives an empty string, so a banner that holds just the tool's
    // name leaves no version.
    return text.size() <= count ? QString() : text.mid(count);
}

// Index of the first line whose trimmed text starts with prefix, -1 for none.
int firstLineStartingWith(const QStringList &lines, const QString &prefix)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().startsWith(prefix))
            return i;
    }
    return -1;
}

using Capabilities = QVector<QPair<ToolCapability, bool>>;

// ---- capability rules

Capabilities ffmpegCapabilities(const QStringList &lines)
{
    bool audioFilter = false, lame = false, avisynth = false, faac = false, libvo = false;
    bool vorbis = false, libass = false, fdkAac = false, bluray = false, oldProRes = false;
    // The first line is not searched. A flag that has become true stays true, so options spread
    // over several lines add up.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Tests for a build date strictly before 11 April 2013; the arguments are day, month,
        // year. Once one line has given true, later dates are not examined.
        if (!oldProRes && line.contains(QLatin1String("built on"), Qt::CaseInsensitive))
            oldProRes = checkFFmpegBuildBefore(11, 4, 2013, line);
        lame = lame || line.contains(QLatin1String("--enable-libmp3lame"));
        avisynth = avisynth || line.contains(QLatin1String("--enable-avisynth"));
        faac = faac || line.contains(QLatin1String("--enable-faac"));
        libvo = libvo || line.contains(QLatin1String("--enable-libvo-aacenc"));
        vorbis = vorbis || line.contains(QLatin1String("--enable-libvorbis"));
        libass = libass || line.contains(QLatin1String("--enable-libass"));
        fdkAac = fdkAac || line.contains(QLatin1String("--enable-aacplus"))
                 || line.contains(QLatin1String("--enable-libfdk-aac"));
        bluray = bluray || line.contains(QLatin1String("libbluray"));
        // The audio filters arrived with libavfilter 3; every later major has them.
        audioFilter = audioFilter || libavfilterMajorVersion(line) >= 3;
    }
    // Features that were not found are listed as false instead of being left out, so the receiver
    // can tell "not there" from "not examined".
    return {{ToolCapability::ffmpegHasAudioFilter, audioFilter}, {ToolCapability::ffmpegHasLame, lame},
            {ToolCapability::ffmpegHasAvisynth, avisynth},       {ToolCapability::ffmpegHasFaac, faac},
            {ToolCapability::ffmpegHasLibvo, libvo},             {ToolCapability::ffmpegHasVorbis, vorbis},
            {ToolCapability::ffmpegHasLibAss, libass},           {ToolCapability::ffmpegHasFdkAac, fdkAac},
            {ToolCapability::ffmpegHasLibBluray, bluray},        {ToolCapability::oldProRes, oldProRes}};
}

// Searches just the lines below the banner, so words in notices printed above it cannot set a
// flag. With no banner (bannerLine is -1) all four capabilities are still reported, as false.
// "fdkaac" does not contain "faac", so the two tests do not overlap.
Capabilities mencoderCapabilities(const QStringList &lines, int bannerLine)
{
    bool faac = false, lame = false, lavc = false, fdkAac = false;
    if (bannerLine >= 0) {
        for (int i = bannerLine + 1; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            faac = faac || line.contains(QLatin1String("faac"));
            lame = lame || line.contains(QLatin1String("lame"));
            lavc = lavc || line.contains(QLatin1String("lavc"));
            fdkAac = fdkAac || line.contains(QLatin1String("fdkaac"));
        }
    }
    return {{ToolCapability::mencoderHasFaac, faac},
            {ToolCapability::mencoderHasLame, lame},
            {ToolCapability::mencoderHasLavc, lavc},
            {ToolCapability::mencoderHasFdkAac, fdkAac}};
}

// Looks for options at the start of the trimmed help lines, so a mention of "--opencl" in the
// middle of another option's description does not count.
Capabilities x264Capabilities(const QStringList &lines)
{
    bool openCl = false, adaptive3 = false, fade = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("--opencl")))
            openCl = true;
        // Builds word the mode differently ("modification", "with bias to dark scenes").
        else if (line.startsWith(QLatin1String("- 3: Auto-variance AQ")))
            adaptive3 = true;
        else if (line.startsWith(QLatin1String("--fade-compensate")))
            fade = true;
    }
    return {{ToolCapability::x264SupportFadeCompensate, fade},
            {ToolCapability::x264SupportAdaptive3, adaptive3},
            {ToolCapability::x264SupportOpenCL, openCl}};
}

// Version texts of the mplayer family: "MPlayer SVN-r36498-4.8.1 (gcc)" gives
// "36498-4.8.1", Debian's "MPlayer UNKNOWN-12 (C) ..." gives "UNKNOWN-12".
QString mplayerFamilyVersion(const QString &banner, const QString &name)
{
    // The bracket and "+" parts go first, so that a "-r" inside them cannot be taken for the
    // revision marker. A banner without "-r" keeps its remaining text, as in the "UNKNOWN-12"
    // case.
    QString version = cutAt(banner, QStringLiteral("("));
    version = strip(version, name);
    version = cutAt(version, QStringLiteral("+"));
    return dropThrough(version, QStringLiteral("-r"));
}

// Cuts the build number out of x264's first line.
QString x264Version(const QString &first)
{
    // Two forms are understood. "x264 core:100 r2000 abc" is cut behind "core:" (5 characters) and
    // then behind the "r", giving "2000 abc". "x264 0.100.2000 abc" loses its first 5 characters,
    // the name and a blank, giving "0.100.2000 abc".
    QString version;
    if (first.contains(QLatin1String("core:"))) {
        const int at = first.indexOf(QLatin1String("core"));
        version = first.mid(at + 5);
        version = dropThrough(version, QStringLiteral("r"));
    } else {
        version = dropFirst(first, 5).trimmed();
    }
    // Both forms end here as "2000": the text is cut at the first blank, then kept from the last
    // dot on. Without a blank nothing more is cut, so "x264 0.100.2000" stays "0.100.2000".
    if (version.contains(QLatin1Char(' ')))
        version = keepAfterLast(cutAt(version, QStringLiteral(" ")), QStringLiteral("."));
    return version;
}

// Marks the output as handled even if the version turns out empty. Rules that may find no version
// set ruleApplied themselves first and call this just when they have a text. Trimming here lets
// the rules leave blanks at the ends.
void setVersion(ToolOutputAnalysis &result, const QString &version)
{
    result.ruleApplied = true;
    result.version = version.trimmed();
}

// Rules chosen by the tool name. False when the tool has none of its own.
bool applyToolRule(const QString &tool, const QString &trimmedOutput, const QStringList &lines,
                   const QString &first, const QString &knownVersion, ToolOutputAnalysis &result)
{
    // Must come before the general delaycut rule below, which would report a missing name for
    // empty output. The first line is empty only when the whole output was blank, since the output
    // was trimmed before splitting; "0" then stands as the version.
    if (tool == QLatin1String("delaycut") && first.isEmpty()) {
        setVersion(result, QStringLiteral("0"));
        return true;
    }
    // The number of lines tells the two output forms apart. Exactly two lines match neither, so
    // the rule counts as applied but sets no version. In the longer form "BDSup2Sub++ 1.0.2
    // 0xdeadbeef" becomes "1.02": cut at the marker, kept after the last "+", reduced to one dot.
    if (tool == QLatin1String("bdsup2sub++")) {
        result.ruleApplied = true;
        if (lines.size() == 1)
            setVersion(result, firstDotOnly(strip(first, QStringLiteral("BDSup2Sub")).trimmed()));
        else if (lines.size() > 2)
            setVersion(result, firstDotOnly(keepAfterLast(cutAt(first, QStringLiteral("0xdeadbeef")),
                                                          QStringLiteral("+"))));
        return true;
    }
    // A first line "fhgaacenc version 123 by X" gives "123". With another first line the rule
    // still claims the tool, so the later groups are not tried, but the version is left unset.
    if (tool == QLatin1String("fhgaacenc")) {
        result.ruleApplied = true;
        if (first.startsWith(QLatin1String("fhgaacenc")))
            setVersion(result, dropThrough(cutAt(first, QStringLiteral(" by")), QStringLiteral(" version ")));
        return true;
    }
    if (tool == QLatin1String("ffmpeg")) {
        result.ruleApplied = true;
        // The search begins at the second line and the first match wins. Lines that start with
        // none of the three texts, such as notices, are passed over.
        for (int i = 1; i < lines.size(); ++i) {
            const QString line = lines.at(i).trimmed();
            const bool hyperFast = line.startsWith(QLatin1String("Hyper fast Audio and Video encoder"));
            if (!hyperFast && !line.startsWith(QLatin1String("ffmpeg"))
                && !line.startsWith(QLatin1String("avconv")))
                continue;
            QString version = cutAt(hyperFast ? lines.at(1) : line, QStringLiteral(","));
            version = strip(version, QStringLiteral("ffmpeg version"), Qt::CaseInsensitive);
            version = strip(version, QStringLiteral("avconv version"), Qt::CaseInsensitive);
            setVersion(result, cutAt(version.trimmed(), QStringLiteral(" ")));
            break;
        }
        // Runs over all lines again on its own, so the capabilities are reported even when no
        // version line was found.
        result.capabilities = ffmpegCapabilities(lines);
        return true;
    }
    if (tool == QLatin1String("faac")) {
        result.ruleApplied = true;
        // Needs the exact title line and at least three lines in all. "FAAC 1.2" on the second
        // line then gives "1.2".
        if (first == QLatin1String("Freeware Advanced Audio Coder") && lines.size() >= 3) {
            const QString second = lines.at(1).trimmed();
            if (second.startsWith(QLatin1String("FAAC")))
                setVersion(result, cutAt(strip(second, QStringLiteral("FAAC")).trimmed(), QStringLiteral(" ")));
        }
        return true;
    }
    if (tool == QLatin1String("delaycut")) {
        result.ruleApplied = true;
        if (!trimmedOutput.contains(QLatin1String("delaycut"))) {
            sendMessage(INFO, QStringLiteral("delaycut output does not contain 'delaycut',..."));
            return true;
        }
        // Works on the whole output, so the name may stand on any line. From "delaycut v1.4.3 Qt"
        // come " v1.4.3 Qt", "1.43 Qt" and at last "1.43". Trimming before the cut at the line end
        // matters when the number stands on the line after the name.
        QString version = dropThrough(trimmedOutput, QStringLiteral("delaycut"));
        version = firstDotOnly(strip(version, QStringLiteral("v")).trimmed());
        version = cutAt(version, QStringLiteral("Qt")).trimmed();
        setVersion(result, cutAt(version, QStringLiteral("\n")));
        return true;
    }
    if (tool == QLatin1String("mencoder")) {
        result.ruleApplied = true;
        // The banner is normally line 1; notices may come before it.
        const int banner = firstLineStartingWith(lines, QStringLiteral("MEncoder"));
        // Without a banner the version is left unset and the case is just traced; the capabilities
        // below are still reported, all false.
        if (banner < 0)
            sendMessage(PROCESSING, QStringLiteral("found no version for"), tool);
        else
            setVersion(result, mplayerFamilyVersion(lines.at(banner).trimmed(), QStringLiteral("MEncoder")));
        result.capabilities = mencoderCapabilities(lines, banner);
        return true;
    }
    if (tool == QLatin1String("oggenc")) {
        result.ruleApplied = true;
        // The name is compared without regard to case. "oggenc from vorbis-tools 1.2.3" is read
        // behind the package name, "OggEnc v1.0.2 (x)" between " v" and " (". A word following the
        // number is cut off afterwards.
        if (first.startsWith(QLatin1String("oggenc"), Qt::CaseInsensitive)) {
            QString version;
            if (first.contains(QLatin1String("vorbis-tools")))
                version = dropThrough(first, QStringLiteral("vorbis-tools"));
            else
                version = cutAt(dropThrough(first, QStringLiteral(" v")), QStringLiteral(" ("));
            setVersion(result, cutAt(version.trimmed(), QStringLiteral(" ")));
        }
        return true;
    }
    if (tool == QLatin1String("vpxenc")) {
        result.ruleApplied = true;
        // Output that is not recognised as vpxenc's leaves the capability list empty, which
        // differs from reporting VP9 as false.
        if (!first.contains(QLatin1String("vpxenc"), Qt::CaseInsensitive)
            && !first.contains(QLatin1String("Debug mode (makes output deterministic)")))
            return true;
        // The VP9 decision needs a version. It starts from the one already known and is replaced
        // when a "VP8 Encoder" line gives a newer reading, so the order of the lines matters: a
        // VP9 line is judged by the version found up to that point.
        QString current = knownVersion.trimmed();
        bool vp9 = false;
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.contains(QLatin1String("VP8 Encoder"))) {
                // "VP8 Encoder v1.3.0" is kept behind "r v", the end of "Encoder" plus the version
                // letter, and gives "1.3.0".
                const QString version = keepAfterLast(line, QStringLiteral("r v")).trimmed();
                if (!version.isEmpty()) {
                    current = version;
                    setVersion(result, version);
                }
            } else if (line.contains(QLatin1String("VP9 Encoder"))) {
                if (vpxencTooOldForVP9(current)) {
                    // Qt looks a translation up by context and source text, so changing
                    // "GetToolVersions" or the wording here detaches the message from its existing
                    // translations.
                    sendMessage(LOG, QStringLiteral("  ")
                                         + MessageText(QCoreApplication::translate("GetToolVersions",
                                                                       "Ignoring vp9 since it's too old (%1)."))
                                               .arg(current));
                } else {
                    vp9 = true;
                }
            }
        }
        result.capabilities = {{ToolCapability::vpxencHasVP9, vp9}};
        return true;
    }
    if (tool == QLatin1String("tsMuxeR")) {
        result.ruleApplied = true;
        // The web address is cut off first. The maker's name at the start then selects what ends
        // the version: "http" for SmartLabs, an opening bracket for Network Optix. Both take the
        // text behind "Version".
        const QString line = cutAt(first, QStringLiteral("www.")).trimmed();
        if (line.startsWith(QLatin1String("SmartLabs")))
            setVersion(result, dropThrough(cutAt(line, QStringLiteral("http")), QStringLiteral("Version")));
        else if (line.startsWith(QLatin1String("Network Optix tsMuxeR")))
            setVersion(result, dropThrough(cutAt(line, QStringLiteral("(")), QStringLiteral("Version")));
        return true;
    }
    // No check of the line comes before this, so a first line without "version" becomes the
    // version text as a whole. The same holds for the other rules that call setVersion directly on
    // the first line.
    if (tool == QLatin1String("MP4Box")) {
        setVersion(result, dropThrough(first, QStringLiteral("version")));
        return true;
    }
    if (tool == QLatin1String("mp4fpsmod")) {
        setVersion(result, strip(first, QStringLiteral("mp4fpsmod")));
        return true;
    }
    // Applies to all tools whose name begins with "mkv", so they share one rule. "mkvmerge v1.2.3
    // ('Title')" gives "1.2.3". The cut uses " v" with its blank, so that a "v" in the tool's name
    // is not matched.
    if (tool.startsWith(QLatin1String("mkv"))) {
        result.capabilities = {{ToolCapability::mkvtoolnixFromRovi, first.contains(QLatin1String("Rovi"))}};
        result.capabilitiesFirst = true;
        setVersion(result, cutAt(dropThrough(first, QStringLiteral(" v")), QStringLiteral("(")));
        return true;
    }
    if (tool == QLatin1String("telxcc")) {
        result.ruleApplied = true;
        // The version line may stand anywhere in the output. "Version 1.2.3 (Built)" is cut behind
        // its first blank and then at the next one, giving "1.2.3".
        const int at = firstLineStartingWith(lines, QStringLiteral("Version"));
        if (at >= 0)
            setVersion(result, cutAt(dropThrough(lines.at(at).trimmed(), QStringLiteral(" ")), QStringLiteral(" ")));
        return true;
    }
    if (tool == QLatin1String("flaccl")) {
        result.ruleApplied = true;
        // Three banner forms are tried on one line after the other, and the first line matching
        // any of them ends the search.
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("FLACCL#"))) {
                setVersion(result, cutAt(dropThrough(line, QStringLiteral("#")), QStringLiteral(",")));
                break;
            }
            if (line.startsWith(QLatin1String("CUETools FLACCL"))) {
                // 16 is the length of "CUETools FLACCL" plus the blank behind it, so "CUETools
                // FLACCL 1.2, X" gives "1.2".
                setVersion(result, cutAt(dropFirst(line, 16), QStringLiteral(",")));
                break;
            }
            if (line.startsWith(QLatin1String("flac - Command-line"))) {
                setVersion(result, dropThrough(line, QStringLiteral("version")));
                break;
            }
        }
        return true;
    }
    if (tool == QLatin1String("x264")) {
        result.capabilities = x264Capabilities(lines);
        result.capabilitiesFirst = true;
        setVersion(result, x264Version(first));
        return true;
    }
    if (tool == QLatin1String("MediaInfo")) {
        result.ruleApplied = true;
        // The version is on the second line: "MediaInfoLib - v1.2" gives "1.2". One line alone
        // leaves the version unset.
        if (lines.size() > 1)
            setVersion(result, dropThrough(lines.at(1).trimmed(), QStringLiteral("v")));
        return true;
    }
    if (tool == QLatin1String("sox")) {
        setVersion(result, dropThrough(first, QStringLiteral("v")));
        return true;
    }
    if (tool == QLatin1String("lame")) {
        setVersion(result, cutAt(dropThrough(first, QStringLiteral("version")), QStringLiteral("(")));
        return true;
    }
    if (tool == QLatin1String("dcaenc")) {
        setVersion(result, cutAt(strip(first, QStringLiteral("dcaenc-")), QStringLiteral(" ")));
        return true;
    }
    if (tool == QLatin1String("opusenc")) {
        setVersion(result, dropThrough(cutAt(first, QStringLiteral("(")), QStringLiteral("tools")));
        return true;
    }
    // Reached just for tools without a rule above. The answer sends analyseToolOutput on to the
    // first-line rules, so a tool named in this function never gets there, even if no version was
    // found.
    return false;
}

// Rules chosen by the first output line, whatever the tool.
bool applyFirstLineRule(const QStringList &lines, const QString &first, ToolOutputAnalysis &result)
{
    // Banners of this kind carry the version in a framed line further down. "* Package version:
    // 1.2 *" is kept behind the last colon and loses its stars, giving "1.2".
    if (first.startsWith(QLatin1String("*********"))
        || first.startsWith(QLatin1String("ERROR: no input file specified"))) {
        result.ruleApplied = true;
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (!line.contains(QLatin1String("Package version")))
                continue;
            const QString version = strip(keepAfterLast(line, QStringLiteral(":")), QStringLiteral("*")).trimmed();
            if (!version.isEmpty())
                setVersion(result, version);
            // Ends the search at the first "Package version" line, even when nothing was left of
            // it and the version stays unset.
            break;
        }
        return true;
    }
    if (first.startsWith(QLatin1String("vStrip"))) {
        setVersion(result, cutAt(dropThrough(first, QStringLiteral("version")), QStringLiteral(",")));
        return true;
    }
    if (first.startsWith(QLatin1String("qaac"))) {
        setVersion(result, strip(first, QStringLiteral("qaac")));
        return true;
    }
    if (first.startsWith(QLatin1String("lsdvd"))) {
        setVersion(result, strip(cutAt(first, QStringLiteral("-")), QStringLiteral("lsdvd")));
        return true;
    }
    if (first.startsWith(QLatin1String("FLV Extract CL"))) {
        // The search for "v" is case-sensitive, so the capital in "FLV" is passed over: "FLV
        // Extract CL v1.6 X" gives "1.6".
        setVersion(result, cutAt(dropThrough(first, QStringLiteral("v")), QStringLiteral(" ")));
        return true;
    }
    if (first.startsWith(QLatin1String("avs2yuv"))) {
        setVersion(result, dropThrough(first.trimmed(), QStringLiteral(" ")));
        return true;
    }
    if (first.startsWith(QLatin1String("DivX 265/HEVC"))) {
        // "DivX 265/HEVC Encoder (version 1.4)" is reduced to the bracket's content, "version
        // 1.4", and then to "1.4".
        QString version = cutAt(dropThrough(first.trimmed(), QStringLiteral("(")), QStringLiteral(")"));
        setVersion(result, strip(version, QStringLiteral("version")));
        return true;
    }
    return false;
}

// Rules of tools whose names come after the first-line rules.
bool applyLateToolRule(const QString &tool, const QStringList &lines, const QString &first,
                       ToolOutputAnalysis &result)
{
    // The capability is searched in all lines, including those above the banner, and is reported
    // whether or not a banner is found.
    if (tool == QLatin1String("mplayer")) {
        result.ruleApplied = true;
        bool bluray = false;
        for (const QString &line : lines) {
            if (line.trimmed().contains(QLatin1String("libbluray"))) {
                bluray = true;
                break;
            }
        }
        result.capabilities = {{ToolCapability::mplayerHasLibBluray, bluray}};
        result.capabilitiesFirst = true;
        // A first run may announce the config file it creates before the banner.
        const int banner = firstLineStartingWith(lines, QStringLiteral("MPlayer"));
        if (banner >= 0)
            setVersion(result, mplayerFamilyVersion(lines.at(banner).trimmed(), QStringLiteral("MPlayer")));
        return true;
    }
    if (tool == QLatin1String("fdkaac")) {
        // 7 is the length of "fdkaac" plus one blank: "fdkaac 1.2" gives "1.2".
        setVersion(result, dropFirst(first, 7));
        return true;
    }
    if (tool == QLatin1String("x265")) {
        // x265 writes its version line to standard error, which follows any
        // standard output; take the first line that carries it.
        QString line = first;
        for (const QString &raw : lines) {
            if (raw.contains(QLatin1String("version "))) {
                line = raw.trimmed();
                break;
            }
        }
        // "x265 [info]: HEVC encoder version 1.9" gives "1.9". If no line holds "version ", the
        // first line is taken as it is.
        setVersion(result, dropThrough(line, QStringLiteral("version ")));
        return true;
    }
    if (tool == QLatin1String("Kvazaar")) {
        result.ruleApplied = true;
        for (const QString &raw : lines) {
            if (!raw.contains(QLatin1String("HEVC Encoder v.")))
                continue;
            // The stars of the surrounding frame are removed after the cut: "* HEVC Encoder v. 1.0
            // *" leaves " 1.0 ", which setVersion trims.
            setVersion(result, strip(dropThrough(raw, QStringLiteral("HEVC Encoder v.")), QStringLiteral("*")));
            break;
        }
        return true;
    }
    return false;
}

} // namespace

VersionCall versionCallFor(const QString &tool, const QString &path)
{
    VersionCall call;
    const ToolTable::Tool *entry = ToolTable::find(tool);
    // A tool missing from the table, or one without version arguments there, gets a call whose
    // known flag is not set here. Test that flag and not an empty argument list to see whether the
    // tool can be asked.
    if (!entry || !entry->versionArguments)
        return call;
    call.known = true;
    call.arguments = ToolTable::versionArguments(*entry, path);
    return call;
}

ToolOutputAnalysis analyseToolOutput(const QString &tool, const QString &output, const QString &knownVersion)
{
    ToolOutputAnalysis result;
    const QString trimmed = output.trimmed();
    const QStringList lines = trimmed.split(QLatin1Char('\n'));
    const QString first = lines.value(0).trimmed();
    // The && chain stops at the first group returning true, so a name rule beats a first-line
    // rule, and the late name rules run only if the first line matched nothing.
    if (!applyToolRule(tool, trimmed, lines, first, knownVersion, result)
        && !applyFirstLineRule(lines, first, result))
        applyLateToolRule(tool, lines, first, result);
    // Only what the tool table says the tool can tell is passed on.
    const ToolTable::Tool *entry = ToolTable::find(tool);
    // A tool that is not in the table has no permitted bits, so all its capabilities are dropped
    // while its version is kept.
    const quint32 allowed = entry ? entry->capabilities : 0;
    // Runs backwards because removing an entry moves the later ones down; going forwards would
    // skip the entry after a removed one.
    for (int i = result.capabilities.size() - 1; i >= 0; --i) {
        if (!(allowed & ToolTable::capabilityBit(result.capabilities.at(i).first)))
            result.capabilities.remove(i);
    }
    return result;
}

int monthNumber(const QString &name)
{
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // Expects the three-letter English form with a capital: "May" gives 5, while "may" and "June"
    // give -1.
    const int index = months.indexOf(name);
    return index < 0 ? -1 : index + 1;
}

// True only when the date is proven to be earlier than the limit; a missing or unreadable date
// gives false. Year, month and day are compared in that order, and the first difference decides.
// With the limit 11 April 2013, "Apr 10 2013" is true and "Apr 11 2013" is false.
bool checkFFmpegBuildBefore(int day, int month, int year, const QString &line)
{
    sendMessage(PROCESSING, QStringLiteral(" checkFFmpegBuildBefore,.."));
    const int at = line.indexOf(QLatin1String("built on"));
    if (at < 0) {
        sendMessage(PROCESSING, QStringLiteral(" -> no built on"));
        return false;
    }
    // "built on Nov 10 2013 21:43:36 with gcc ...": the day may be padded with a
    // blank or written with one digit.
    static const QRegularExpression datePattern(
        QStringLiteral("^\\s*([A-Za-z]+)\\s+(\\d{1,2}),?\\s+(\\d{4})(?!\\d)"));
    // 8 is the length of "built on", so the pattern, anchored at the start, begins right behind
    // it. The look-ahead in the pattern refuses a year with more than four digits.
    const QRegularExpressionMatch match = datePattern.match(line.mid(at + 8));
    if (!match.hasMatch()) {
        sendMessage(PROCESSING, QStringLiteral(" -> no build date"));
        return false;
    }
    const int buildYear = match.captured(3).toInt();
    sendMessage(PROCESSING, QStringLiteral(" build year"), buildYear);
    if (buildYear > year) {
        sendMessage(PROCESSING, QStringLiteral(" -> build-year is greater"));
        return false;
    }
    if (buildYear < year) {
        sendMessage(PROCESSING, QStringLiteral(" -> build-year is smaller"));
        return true;
    }
    // The month is read only when the years are equal, so an unknown month name does no harm in a
    // build from another year.
    const int buildMonth = monthNumber(match.captured(1));
    sendMessage(PROCESSING, QStringLiteral(" build month"), buildMonth);
    if (buildMonth == -1) {
        sendMessage(PROCESSING, QStringLiteral(" -> unknown build-month for ffmpeg!"));
        return false;
    }
    if (buildMonth > month) {
        sendMessage(PROCESSING, QStringLiteral(" -> build-month is greater"));
        return false;
    }
    if (buildMonth < month) {
        sendMessage(PROCESSING, QStringLiteral(" -> build-month is smaller"));
        return true;
    }
    const int buildDay = match.captured(2).toInt();
    sendMessage(PROCESSING, QStringLiteral(" build day"), buildDay);
    return buildDay < day;
}

bool vpxencTooOldForVP9(const QString &version)
{
    // An unknown version is given the benefit of the doubt.
    return hasVersionNumber(version) && compareVersions(version, QStringLiteral("1.2")) < 0;
}

int libavfilterMajorVersion(const QString &line)
{
    // Accepts blanks before the number and before the dot: "libavfilter   3. 42" gives 3. The
    // number is compared as an integer, so 10 ranks above 3. A line without a match gives -1,
    // which fails the caller's ">= 3" test.
    static const QRegularExpression pattern(QStringLiteral("libavfilter\\s+(\\d+)\\s*\\."));
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
