/*
 * Turns the command line of a queue row into the text its Call column shows, using plain text
 * tests. callColumnText strips the prefixes and, when the short form is wanted, hands the call to
 * describeCall, which picks a rule function by the suffix of the id. Inside a rule the first test
 * that fits wins, so special cases stand before general ones and the order of the tests carries
 * meaning. In the rules for encoders, muxers and subtitles a call that fits no test comes back
 * unchanged, and the row shows the command itself. Nothing is remembered between calls.
 */
#include "jobs/queue/SubJobDescriptions.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "jobs/creation/EncoderSubJobTexts.h"
#include "jobs/execution/JobFileRecord.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const QLatin1String quote("\"");

// Descriptions are translated in the general context, except the two that
// belong to the queue tab.
QString general(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Looks the text up under the name tr() uses as context inside VdxJobManagerTab. It is a plain
// string, so renaming that class would leave these lookups without a match.
QString ofTab(const char *text)
{
    return QCoreApplication::translate("VdxJobManagerTab", text);
}

// True when the call ends in a quoted path with this extension, the quote being its last
// character. An unquoted path, a trailing blank or a further option makes it false, and case
// counts.
bool endsWithQuoted(const QString &text, const char *extension)
{
    return text.endsWith(QLatin1String(extension) + quote);
}

// Everything up to and including the first "_"; nothing without one.
QString withoutCountPrefix(const QString &text)
{
    // "count3_lame -b 192" becomes "lame -b 192". A text that does not begin with "count" stays
    // whole, so underscores in other calls are left alone.
    if (!text.startsWith(QLatin1String("count")))
        return text;
    const int underscore = text.indexOf(QLatin1Char('_'));
    return underscore < 0 ? text : text.mid(underscore + 1);
}

QString subtitleRule(const QString &text)
{
    const QLatin1String marker(":*,*:");
    // The pair is written target first: "a.ttxt:*,*:b.srt" splits into "a.ttxt" and "b.srt" and
    // gives "convert b.srt to a.ttxt". The tests include the extension before the marker, so it is
    // the target that must be .ttxt or .tx3g.
    if (text.contains(QLatin1String(".ttxt:*,*:")) || text.contains(QLatin1String(".tx3g:*,*:"))) {
        const QStringList parts = text.split(marker, Qt::KeepEmptyParts);
        return QLatin1String("convert ") + parts.value(1) + QLatin1String(" to ") + parts.value(0);
    }
    if (text.startsWith(QLatin1String("mkvextract ")))
        return general("extracting subtitle with mkvextract");
    if (text.startsWith(QLatin1String("bdsup2sub++"))) {
        // The source is the last quoted argument. In bdsup2sub++ -o "D:\out.idx" "D:\in.sup" the
        // last quote-blank-quote stands between the paths; after it comes D:\in.sup", and the cut
        // at the last quote leaves D:\in.sup. With one quoted path the text is kept from its
        // beginning.
        const QLatin1String quoteBlankQuote("\" \"");
        QString rest = text;
        const int lastPair = rest.lastIndexOf(quoteBlankQuote);
        if (lastPair >= 0)
            rest = rest.mid(lastPair + quoteBlankQuote.size());
        const int lastQuote = rest.lastIndexOf(quote);
        if (lastQuote >= 0)
            rest.truncate(lastQuote);
        return QLatin1String("convert ") + getWholeFileName(rest) + QLatin1String(" to .idx/.sub");
    }
    return text;
}

// A "_create" call is a path, " ### " and the file's content.
QString createRule(const QString &text)
{
    // The path to name is text.left(position + keep). So keep is the length of the extension when
    // the marker starts with one, 0 when the marker starts at the separator, and negative when the
    // description names no file.
    struct Marker {
        const char *marker;
        int keep; // characters of the marker that stay with the kept part
        const char *description;
    };
    // The first entry found anywhere in the call wins, and the call includes the file's content,
    // so order counts when a content holds another entry's marker. QT_TRANSLATE_NOOP makes the
    // texts visible to the translation tools, as the lookup itself gets a variable.
    static const Marker markers[] = {
        {" ### CHAPTER", 0, QT_TRANSLATE_NOOP("QObject", "generating chapter file: %1")},
        {" ### MUXOPT ", 0, QT_TRANSLATE_NOOP("QObject", "generating metadata file: %1")},
        {" ### [Script Info]", 0, QT_TRANSLATE_NOOP("QObject", "generating temporary ass file: %1")},
        {" ### [V4 Styles]", 0, QT_TRANSLATE_NOOP("QObject", "generating srt style file: %1")},
        {".qp\" ### ", 4, QT_TRANSLATE_NOOP("QObject", "generating qp file: %1")},
        {" ### <Tags>", -1, QT_TRANSLATE_NOOP("QObject", "generating tagging infos")},
        {".tc ### ", 3, QT_TRANSLATE_NOOP("QObject", "generating timecode file: %1")},
        {".ttxt ### ", 5, QT_TRANSLATE_NOOP("QObject", "generating chapter subtitle file: %1")},
        {".avs ### ", 4, QT_TRANSLATE_NOOP("QObject", "generating avisynth file: %1")},
    };
    for (const Marker &entry : markers) {
        const int position = text.indexOf(QLatin1String(entry.marker));
        if (position < 0)
            continue;
        if (entry.keep < 0)
            return general(entry.description);
        // For "D:\job.tc ### 0.0" the marker is found at 6 and keep is 3, so left(9) gives
        // "D:\job.tc".
        return general(entry.description).arg(getWholeFileName(text.left(position + entry.keep)));
    }
    // The target stands between /dest and /FILESYSTEM. Either may be missing: the text then starts
    // at its beginning or runs to its end.
    if (text.contains(QLatin1String("ImgBurn.exe\""))) {
        QString target = text;
        const int dest = target.indexOf(QLatin1String("/dest"));
        if (dest >= 0)
            target = target.mid(dest + 1);
        target = target.trimmed();
        const int fileSystem = target.indexOf(QLatin1String("/FILESYSTEM"));
        if (fileSystem >= 0)
            target.truncate(fileSystem);
        return general("calling ImgBurn to create %1").arg(getWholeFileName(target.trimmed()));
    }
    return text;
}

// Names the index by the last quoted argument: in tool "D:\a.mkv" "D:\a.idx" the first cut removes
// the closing quote, the second search finds the opening one, and D:\a.idx is left. A call without
// quotes is used whole.
QString indexRule(const QString &text)
{
    QString part = text;
    const int last = part.lastIndexOf(quote);
    if (last >= 0)
        part.truncate(last);
    const int before = part.lastIndexOf(quote);
    if (before >= 0)
        part = part.mid(before + 1);
    return general("creating index %1").arg(getWholeFileName(part));
}

QString mencoderAudioRule(const QString &text)
{
    if (text.contains(QLatin1String("-oac copy")))
        return general("extraction audio stream with mencoder");
    if (text.contains(QLatin1String(" -oac faac")) || text.contains(QLatin1String(" -lavcopts acodec=aac")))
        return general("encoding audio to aac using mencoder");
    if (text.contains(QLatin1String(" -oac mp3lame")))
        return general("encoding audio to mp3 using mencoder");
    if (text.contains(QLatin1String(" -lavcopts acodec=ac3")))
        return general("encoding audio to ac3 using mencoder");
    if (text.contains(QLatin1String(" -lavcopts acodec=vorbis")))
        return general("encoding audio to ogg vorbis using mencoder");
    if (text.contains(QLatin1String(" -oac pcm")))
        return general("encoding audio to pcm using mencoder");
    return text;
}

QString ffmpegAudioRule(const QString &text)
{
    const QLatin1String copy("-acodec copy");
    // Copying is settled completely in this branch; its calls would otherwise also pass the
    // extension tests of the encoding texts below. Several copy options mean several streams,
    // which the extension of the last file alone could not describe.
    if (text.contains(copy)) {
        if (text.count(copy) > 1)
            return general("extracting multiple audio streams using ffmpeg");
        if (endsWithQuoted(text, ".aac"))
            return general("extracting audio as aac using ffmpeg");
        if (endsWithQuoted(text, ".ac3"))
            return general("extracting audio as ac3 using ffmpeg");
        if (endsWithQuoted(text, ".dts"))
            return general("extracting audio as dts using ffmpeg");
        if (endsWithQuoted(text, ".mp3"))
            return general("extracting audio as mp3 using ffmpeg");
        return general("extraction audio stream with ffmpeg");
    }
    if (text.contains(QLatin1String("-acodec libfaac")))
        return general("encoding audio to aac using faac");
    if (text.contains(QLatin1String("-acodec libfdk_aac")))
        return general("encoding audio to aac using fdkaac");
    if (text.contains(QLatin1String("-acodec libvo_aacenc")))
        return general("encoding audio to aac using libvo aacenc");
    // The AAC encoders known by name have returned by now. Moving this test above them would hide
    // which one is used.
    if (endsWithQuoted(text, ".aac"))
        return general("encoding audio to aac using ffmpeg");
    if (text.contains(QLatin1String("-acodec alac")))
        return general("extracting audio as alac using ffmpeg");
    if (text.contains(QLatin1String("-acodec pcm")) || endsWithQuoted(text, ".wav"))
        return general("extracting audio as pcm/wav using ffmpeg");
    if (text.contains(QLatin1String("-acodec libvorbis")) || endsWithQuoted(text, ".ogg"))
        return general("encoding audio to ogg vorbis using ffmpeg");
    if (text.contains(QLatin1String("-acodec libmp3lame")) || endsWithQuoted(text, ".mp3"))
        return general("encoding audio to mp3 using ffmpeg");
    if (text.contains(QLatin1String("-acodec flac")) || endsWithQuoted(text, ".flac"))
        return general("encoding audio to flac");
    const int codec = text.indexOf(QLatin1String("-acodec"));
    // A codec without a test of its own is named by its word: "-acodec libopus -b:a 128k" leaves
    // "libopus -b:a 128k", then "libopus". At the very end of the call there is no blank to cut
    // at.
    if (codec >= 0) {
        // "-acodec" and its blank are 8 characters.
        QString word = text.mid(codec + 8).trimmed();
        const int blank = word.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            word.truncate(blank);
        return general("encoding audio to %1 using ffmpeg").arg(word);
    }
    return text;
}

QString audioRule(const QString &call)
{
    // describeCall can be called without callColumnText, so the prefix may still be there. On a
    // text without one this does nothing.
    const QString text = withoutCountPrefix(call);
    auto starts = [&text](const char *word) { return text.startsWith(QLatin1String(word)); };
    if (starts("mplayer")
        && (text.contains(QLatin1String("-msglevel statusline=5:all=0"))
            || text.contains(QLatin1String(" -dumpaudio -dumpfile"))))
        return general("extraction audio stream with mplayer");
    struct Word {
        const char *word;
        const char *description;
    };
    // Words are compared as case-sensitive prefixes, which is why tsmuxer and tsMuxeR are separate
    // entries. A new word that begins with an existing one has to stand before it, or the shorter
    // word would take its calls.
    static const Word words[] = {
        {"mkvextract", QT_TRANSLATE_NOOP("QObject", "extraction audio stream with mkvextract")},
        {"tsmuxer", QT_TRANSLATE_NOOP("QObject", "extraction audio stream with tsmuxer")},
        {"oggenc", QT_TRANSLATE_NOOP("QObject", "encoding audio stream to ogg vorbis using oggenc")},
        {"dcaenc", QT_TRANSLATE_NOOP("QObject", "encoding audio to dts with ")},
        {"opusenc", QT_TRANSLATE_NOOP("QObject", "encoding audio to opus")},
        {"lame", QT_TRANSLATE_NOOP("QObject", "encoding audio to mp3 using lame")},
        {"faac", QT_TRANSLATE_NOOP("QObject", "encoding audio to aac lc using faac")},
        {"fdkaac", QT_TRANSLATE_NOOP("QObject", "encoding audio to aac using fdkaac")},
        {"mencoder", nullptr},
        {"MP4Box", QT_TRANSLATE_NOOP("QObject", "extraction audio stream")},
        {"neroAacEnc", QT_TRANSLATE_NOOP("QObject", "encoding audio to aac using neroaacenc")},
        {"qaac", QT_TRANSLATE_NOOP("QObject", "encoding audio to aac using qaac")},
        {"fhgaacenc", QT_TRANSLATE_NOOP("QObject", "encoding audio to aac using fhgaacenc")},
        {"aften", QT_TRANSLATE_NOOP("QObject", "encoding audio to ac3")},
        {"tsMuxeR", QT_TRANSLATE_NOOP("QObject", "extracting stream(s) with tsMuxeR")},
        {"delaycut", QT_TRANSLATE_NOOP("QObject", "running audio through delaycut")},
        {"mkvmerge", QT_TRANSLATE_NOOP("QObject", "cutting audio with mkvmerge")},
        {"ffmpeg", nullptr},
    };
    for (const Word &entry : words) {
        if (!starts(entry.word))
            continue;
        if (entry.description)
            return general(entry.description);
        // The two entries with a null description get here, so what is not mencoder is ffmpeg. A
        // third one would end up in ffmpegAudioRule until it is told apart here.
        return qstrcmp(entry.word, "mencoder") == 0 ? mencoderAudioRule(text) : ffmpegAudioRule(text);
    }
    if (starts("sox")) {
        return text.endsWith(QLatin1String("-n stat")) ? general("analyzing audio stream with sox")
                                                       : general("creating wav/pcm audio with sox");
    }
    return text;
}

// The tool at the start picks the block, its options the text. The last return of a block is its
// default, so a known tool is described in any case and an unknown one shows its call.
QString muxingRule(const QString &text)
{
    auto starts = [&text](const char *word) { return text.startsWith(QLatin1String(word)); };
    auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    if (starts("tsMuxeR"))
        return general("creating m2ts file / creating structure");
    if (starts("mencoder"))
        return general("creating avi file with mencoder");
    if (starts("ffmpeg")) {
        if (has("-f mov"))
            return general("creating mov file with ffmpeg");
        if (has(".m2ts\""))
            return general("creating m2ts file with ffmpeg");
        if (has(" -ss "))
            return general("creating avi sample file with ffmpe");
        return general("creating avi file with ffmpe");
    }
    if (starts("mp4fpsmod"))
        return general("adding v2 time codes to mp4 file with mp4fpsmod");
    if (starts("MP4Box")) {
        if (has(" -splitz "))
            return general("creating mp4 sample file with MP4Box");
        if (has(" -flat "))
            return general("flattening mp4 file with MP4Box");
        if (has(" -hint "))
            return general("adding hinting to mp4 file with MP4Box");
        return general("creating mp4 file with MP4Box");
    }
    if (starts("mkvmerge")) {
        if (has("--split parts:"))
            return general("creating mkv/webm sample file with mkvmerge");
        return general("creating mkv/webm file with mkvmerge");
    }
    return text;
}

QString videoRule(const QString &text)
{
    auto starts = [&text](const char *word) { return text.startsWith(QLatin1String(word)); };
    // The pass text names the rate mode the call itself uses.
    const auto rate = [&text]() { return EncoderSubJobTexts::ratePassText(text); };
    // Tested before the tool names: a mencoder call with these options encodes, but would
    // otherwise reach the mencoder line below and be described as extracting.
    if (text.contains(QLatin1String(" -xvidencopts ")))
        return general("encoding video to MPEG-4 ASP with Xvid %1").arg(rate());
    if (starts("cuda"))
        return general("encoding video to MPEG-4 AVC with CUDA %1").arg(rate());
    if (starts("DivX265"))
        return general("encoding video to MPEG-4 HEVC with DivX265 %1").arg(rate());
    if (starts("kvazaar"))
        return general("encoding video to MPEG-4 HEVC with Kvazaar %1").arg(rate());
    if (starts("x264"))
        return general("encoding video to MPEG-4 AVC with x264 %1").arg(rate());
    if (starts("x265"))
        return general("encoding video to MPEG-4 HEVC with x265 %1").arg(rate());
    if (starts("vpxenc"))
        return general("encoding video to vp8/vp9 with vpxenc %1").arg(rate());
    // There is no default text for ffmpeg here. " -vcodec prores" is open at its end, so it also
    // matches names such as prores_ks.
    if (starts("ffmpeg")) {
        if (text.contains(QLatin1String(" -vcodec copy ")))
            return general("extracting video with ffmpeg");
        if (text.contains(QLatin1String(" -vcodec prores")))
            return general("encoding video to ProRes using ffmpeg");
        return text;
    }
    if (starts("mencoder"))
        return general("extracting video with mencoder");
    if (starts("mplayer"))
        return general("extracting video with mplayer");
    if (starts("mkvextract"))
        return general("extracting video with mkvextract");
    if (starts("tsMuxeR"))
        return general("extracting video with tsMuxer");
    if (starts("MP4Box"))
        return general("extracting video with MP4Box");
    return text;
}

// A rename call is the old path and the new one, a copy call the target and
// the source, joined by " ### ". A call without the separator names only one
// file: the other name stays empty.
QString renameRule(const QString &text)
{
    const QStringList parts = text.split(QLatin1String(" ### "), Qt::KeepEmptyParts);
    QString from = getWholeFileName(parts.value(0));
    // "film.track_2.aac" is shortened to "...track_2.aac"; the new name is shown in full.
    const int track = from.indexOf(QLatin1String(".track_"));
    if (track >= 0)
        from = QLatin1String("..") + from.mid(track);
    // One arg() call with both names replaces in a single pass. Chained calls would take a "%2"
    // inside the first name for a placeholder.
    return general("renaming %1 to %2").arg(from, getWholeFileName(parts.value(1)));
}

QString copyRule(const QString &text)
{
    // The parts are swapped against renameRule: "D:\b.mkv ### D:\a.mkv" reads "copying a.mkv to
    // b.mkv".
    const QStringList parts = text.split(QLatin1String(" ### "), Qt::KeepEmptyParts);
    return general("copying %1 to %2").arg(getWholeFileName(parts.value(1)), getWholeFileName(parts.value(0)));
}

// A clean-up deletes a file the job wrote for itself under a working name;
// its row says in words what the file was: the name is the call's, shown
// with the call.
QString cleanUpRule(const QString &call)
{
    return ofTab("deleting %1").arg(JobFiles::workingFileKind(call));
}

} // namespace

namespace SubJobDescriptions {

// Kinds tested above the pipe cut get the whole call, those below it the last command of the
// chain. A _create call has to be among the first, since the content it carries may hold " | " and
// the cut would then drop its path. A _join or _tc call that fails its extra condition is not
// finished there but goes on to the end.
QString describeCall(const QString &call, const QString &id)
{
    auto kind = [&id](const char *suffix) { return id.endsWith(QLatin1String(suffix)); };
    if (kind("_subs"))
        return subtitleRule(call);
    if (kind("_create"))
        return createRule(call);
    if (kind("_attach")) {
        return call.startsWith(QLatin1String("mkvextract attachments")) ? general("extracting mkv attachments,...")
                                                                       : call;
    }
    if (kind("_thumb")) {
        return call.contains(QLatin1String("-b:v 2000 -bt 20M")) ? general("creating thumbnail(s) with ffmpeg,...")
                                                                : call;
    }
    if (kind("_join") && call.startsWith(QLatin1String("mkvmerge ")))
        return general("joining the film's linked parts with mkvmerge");
    if (kind("_recalc"))
        return ofTab("recalculate x264 bitrate");
    if (kind("_cleanUp"))
        return cleanUpRule(call);
    if (kind("_index"))
        return indexRule(call);
    if (kind("_tc")) {
        // "<reader call> ### <time code file> ### <request>"
        const QStringList parts = CommandText::splitOutsideQuotes(call, CommandText::listSeparator());
        if (parts.size() == 3)
            return general("reading frame times into %1").arg(getWholeFileName(unquotePath(parts.at(1))));
    }

    // The rest is described by the chain's main process, its last command.
    QString text = call;
    // "ffmpeg ... - | x264 ..." leaves "x264 ...", so the rules can test the tool name at the very
    // start. The blanks are part of the search, so a bare | does not split.
    const QLatin1String pipe(" | ");
    const int lastPipe = text.lastIndexOf(pipe);
    if (lastPipe >= 0)
        text = text.mid(lastPipe + pipe.size()).trimmed();
    if (kind("_audio"))
        return audioRule(text);
    if (kind("_muxing"))
        return muxingRule(text);
    if (kind("_video"))
        return videoRule(text);
    if (kind("_rename"))
        return renameRule(text);
    if (kind("_copy"))
        return copyRule(text);
    // Returned before the cut below, so a split call keeps its " *:* " parts.
    if (kind("_split"))
        return text;
    const QLatin1String joined(" *:* ");
    const int lastJoin = text.lastIndexOf(joined);
    return lastJoin >= 0 ? text.mid(lastJoin + joined.size()) : text;
}

QString callColumnText(const QString &call, const QString &id, bool minimize)
{
    QString text = call;
    // Both marks are 8 characters long. They go before the count prefix, which is recognised at
    // the start of the text alone: "GETGAIN:count2_sox ..." ends as "sox ...".
    if (text.startsWith(QLatin1String("GETGAIN:")) || text.startsWith(QLatin1String("GETNORM:")))
        text.remove(0, 8);
    text = withoutCountPrefix(text);
    if (minimize)
        text = describeCall(text, id);
    else if (id.endsWith(QLatin1String("_create")))
        text = createRule(text);
    // Tested last, so that a "0" left after the prefixes, as in "count1_0", also gives an empty
    // cell unless a rule has reworded it.
    if (text == QLatin1String("0") || text == QLatin1String("0%"))
        return QString();
    return text;
}

} // namespace SubJobDescriptions
