/*
 * Appends tag, chapter and timing options to the MP4Box command text in Mp4MuxState and adds the
 * helper records that go with them to its call list. generateMp4MuxCall drives it: the timecode
 * chain runs after the video part and before the audio part, because it replaces the main call
 * built so far. The track tag functions write ":" options, so they must run straight after the "
 * -add" they belong to. Temporary files go on cleanUpList, which a later command carries as its
 * list of files to delete. Failures are noted in state.failed, which the caller has to check.
 */
#include "calls/muxing/Mp4ChaptersTags.h"

#include "calls/muxing/Mp4Muxing.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TimedTextHeader.h"
#include "core/messaging/Messaging.h"

#include <QDomDocument>
#include <QObject>

namespace {

const QString timecodeConvertMarker = QStringLiteral("TIMECODE:CONVERT:");

// A GENERATE record: the content travels as the last field, so it must not
// hold the field separator itself.
void addGenerateRecord(Mp4MuxState &state, const QString &path, const QString &content)
{
    // A record is a single list entry, so line breaks travel as field separators: "A\r\nB" becomes
    // "A :*: B".
    QString text = content;
    text.replace(QStringLiteral("\r\n"), CommandText::fieldSeparator());
    // The test reads content, not text, because text holds separators of its own by now. One that
    // came with a chapter name could not be told from a line break.
    if (content.contains(CommandText::fieldSeparator())) {
        state.fail(QObject::tr("The chapters cannot be written: a chapter name holds \"%1\".")
                       .arg(CommandText::fieldSeparator().trimmed()));
        return;
    }
    state.mp4CallList << QStringLiteral("GENERATE") + CommandText::fieldSeparator() + mp4ListPath(path)
            + CommandText::fieldSeparator() + text;
}

QString toolTag()
{
    // Quoted because the value holds a space.
    return QStringLiteral("tool=") + CommandText::quote(QStringLiteral("Vidrax ") + programVersion());
}

} // namespace

// Sorts by the prefix alone and appends to both lists without clearing them. What follows the
// marker is passed on as it is, so "TIMECODE:CONVERT:KEEP:a.txt" yields "KEEP:a.txt", and
// mp4ConvertTimeCodes removes quotes and flags later.
void separateTimecodeEntries(QStringList &otherEntries, QStringList &timecodeFiles, const QStringList &videoEntries)
{
    for (const QString &entry : videoEntries) {
        if (entry.startsWith(timecodeConvertMarker)) {
            const QString file = entry.mid(timecodeConvertMarker.size());
            if (!timecodeFiles.contains(file))
                timecodeFiles << file;
        } else {
            otherEntries << entry;
        }
    }
}

// Expects generateMp4VideoPart to have filled firstVideoFile and cleanUpList. With the target
// "/out/_JOBID.mp4" the video goes into "/out/_JOBID_mp4Temp.mp4"; pass i writes
// "/out/_JOBID_withTimeCodes_i.mp4", which is renamed back to the _mp4Temp name. So that one name
// stands for the newest state of the video, and the next pass and the main call can both read it.
void mp4ConvertTimeCodes(bool convertTimecodes, const MiscModelJobElement &misc, const QString &tempTarget,
                         Mp4MuxState &state, const QStringList &timecodeFiles, QString par, int videoDelay,
                         bool hasNoTags, const QStringList &videoTags)
{
    // Without timecode files the main call of the video part stays as it is.
    if (!convertTimecodes || state.failed)
        return;
    sendMessage(JOBS, QStringLiteral("mp4ConvertTimeCodes,..."));
    // The first video file, also when it is the user's own: the chain only
    // reads it.
    const QString video = state.firstVideoFile;
    // Stays empty when the video part found no entry it could mux.
    if (video.isEmpty()) {
        state.fail(QObject::tr("There is no video file to apply the timecodes to."));
        return;
    }
    const QString folder = mp4IntermediateFolder(misc);
    const QString timecodeTemp = mp4DerivedName(tempTarget, QStringLiteral("_mp4Temp"));

    QString prepare = QStringLiteral("MP4Box");
    // The ratio arrives raw from the information entry. The video part normalised a copy of its
    // own, so the work is done again here, and it must come before the isPlainRatio test, which
    // refuses forms such as "16/11" or "1".
    normalizeParForMp4(par);
    if (!isPlainRatio(par)) {
        state.fail(QObject::tr("The pixel aspect ratio \"%1\" is not a ratio of numbers.").arg(par));
        return;
    }
    // A square ratio is written just when signalPAROne asks for it; any other ratio has to be
    // stated.
    if (misc.signalPAROne || par != QLatin1String("1:1"))
        prepare += QStringLiteral(" -par 1=") + par;
    prepare += QStringLiteral(" -add ") + state.optionValue(video);
    if (video.endsWith(QLatin1String("264"), Qt::CaseInsensitive)
        || video.endsWith(QLatin1String("avc"), Qt::CaseInsensitive))
        prepare += QStringLiteral(" -brand avc1");
    if (!folder.trimmed().isEmpty())
        prepare += QStringLiteral(" -tmp ") + state.quoted(folder);
    prepare += QStringLiteral(" -new ") + state.quoted(timecodeTemp);
    // The video files are done with once the video sits in the temporary mp4.
    QStringList cleanUp;
    for (const QString &path : qAsConst(state.cleanUpList))
        cleanUp << mp4ListPath(path);
    state.mp4CallList << prepare + CommandText::listSeparator() + cleanUp.join(CommandText::fieldSeparator());
    // The list went with the prepare call above. Left in place, the same files would be named
    // again by a later command, when they are already gone.
    state.cleanUpList.clear();

    for (int i = 0; i < timecodeFiles.size(); ++i) {
        // Quotes may sit outside or inside the KEEP: marker, hence one unquotePath before the
        // marker is read and one after.
        QString timecodes = unquotePath(timecodeFiles.at(i));
        const bool keptTimecodes = isKeptEntry(timecodes); // the user's own file stays
        timecodes = unquotePath(timecodes);
        const QString withTimecodes = mp4DerivedName(tempTarget, QStringLiteral("_withTimeCodes_%1").arg(i));
        QString call = QStringLiteral("mp4fpsmod -t ") + state.quoted(timecodes) + QStringLiteral(" -x ")
            + state.quoted(timecodeTemp) + QStringLiteral(" -o ") + state.quoted(withTimecodes)
            + CommandText::listSeparator();
        // With keepIntermediate the part behind the list separator stays empty, so nothing is
        // deleted. Otherwise the old temporary mp4 goes once mp4fpsmod has read it, which also
        // frees the name that the RENAME below gives to the new file.
        if (!misc.keepIntermediate) {
            call += CommandText::fieldSeparator() + mp4ListPath(timecodeTemp);
            if (!keptTimecodes)
                call += CommandText::fieldSeparator() + mp4ListPath(timecodes);
        }
        state.mp4CallList << call;
        state.mp4CallList << QStringLiteral("RENAME") + CommandText::fieldSeparator() + mp4ListPath(withTimecodes)
                + CommandText::fieldSeparator() + mp4ListPath(timecodeTemp);
    }

    // The main call starts from the timed video; what the video part had
    // given the track (interleaving, delay, name and language) is given again,
    // or the output would lose its sync and its tags.
    state.mp4BoxCall = QStringLiteral("MP4Box");
    // generateMp4MuxCall had put this option at the front of the call that was just replaced.
    if (misc.mp4ManualFastStartValue > 0)
        state.mp4BoxCall += QStringLiteral(" -inter ") + QString::number(misc.mp4ManualFastStartValue);
    state.mp4BoxCall += QStringLiteral(" -add ") + state.optionValue(timecodeTemp);
    // The same condition as the early return in mp4VideoHandleTags, so "#video" is written exactly
    // when an option will follow it.
    const bool withTags = !hasNoTags && !videoTags.isEmpty();
    if (videoDelay > 0 || withTags) {
        state.mp4BoxCall += QStringLiteral("#video");
        if (videoDelay > 0)
            state.mp4BoxCall += QStringLiteral(":delay=") + QString::number(videoDelay);
        mp4VideoHandleTags(hasNoTags, videoTags, state);
    }
    // From here on the list belongs to the main call, which is the last reader of the timed mp4.
    // The audio, chapter and subtitle parts add their files to it.
    state.cleanUpList = QStringList{timecodeTemp};
}

// Attaches the header to the stream and returns it, so that the caller can hang the sample
// description below it.
QDomElement addTtxtStreamHeader(QDomDocument &document, QDomElement &textStream, int width, int height)
{
    QDomElement header = document.createElement(QStringLiteral("TextStreamHeader"));
    header.setAttribute(QStringLiteral("width"), width);
    header.setAttribute(QStringLiteral("height"), height);
    header.setAttribute(QStringLiteral("layer"), 0);
    header.setAttribute(QStringLiteral("translation_x"), 0);
    header.setAttribute(QStringLiteral("translation_y"), 0);
    textStream.appendChild(header);
    return header;
}

QDomElement addTtxtTextBox(QDomDocument &document, QDomElement &parent)
{
    QDomElement box = document.createElement(QStringLiteral("TextBox"));
    box.setAttribute(QStringLiteral("top"), -6106);
    box.setAttribute(QStringLiteral("left"), 8337);
    box.setAttribute(QStringLiteral("bottom"), -12012);
    box.setAttribute(QStringLiteral("right"), 4146);
    parent.appendChild(box);
    return box;
}

// Unlike the header and text box helpers, this returns an element that is not attached yet; the
// caller has to append it.
QDomElement createTtxtStyle(QDomDocument &document)
{
    QDomElement style = document.createElement(QStringLiteral("Style"));
    style.setAttribute(QStringLiteral("fromChar"), 26977);
    style.setAttribute(QStringLiteral("toChar"), 28004);
    style.setAttribute(QStringLiteral("styles"), QStringLiteral("Normal"));
    style.setAttribute(QStringLiteral("fontID"), 0);
    style.setAttribute(QStringLiteral("fontSize"), 0);
    style.setAttribute(QStringLiteral("color"), QStringLiteral("0 9 95 0"));
    return style;
}

void addTtxtChapterSample(QDomDocument &document, QDomElement &textStream, const QString &chapterEntry)
{
    const QStringList fields = chapterEntry.split(CommandText::fieldSeparator());
    // An entry that does not split into four fields is logged and left out, and the other chapters
    // are still written. Field 1 is the start and field 2 the name: "a :*: 00:05:00.000 :*: Intro
    // :*: b" gives a sample at 00:05:00.000 with the text Intro.
    if (fields.size() != 4) {
        sendMessage(JOBS, QStringLiteral("Something is wrong with this chapter definition"), fields);
        return;
    }
    QDomElement sample = document.createElement(QStringLiteral("TextSample"));
    sample.setAttribute(QStringLiteral("sampleTime"), fields.at(1));
    // Keeps an XML reader from dropping blanks that belong to the chapter name.
    sample.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    sample.appendChild(document.createTextNode(fields.at(2)));
    textStream.appendChild(sample);
}

QString mp4ChapterTtxt(const QStringList &chapters)
{
    QDomDocument document;
    QDomElement textStream;
    // Has to come first: it sets up textStream, to which the header and the samples are attached.
    writeTtxtHeader(textStream, document);
    QDomElement header = addTtxtStreamHeader(document, textStream, 0, 0);
    QDomElement description = addTtxtSampleDescription(document, header, QStringLiteral("left"),
                                                       QStringLiteral("top"), QStringLiteral("Chapters"));
    description.appendChild(document.createElement(QStringLiteral("FontTable")));
    addTtxtTextBox(document, description);
    description.appendChild(createTtxtStyle(document));
    // The samples follow the header in the order of the list; nothing is sorted here.
    for (const QString &chapter : chapters)
        addTtxtChapterSample(document, textStream, chapter);
    return document.toString(0);
}

// Runs before the main call is put on the call list, so the GENERATE records stand ahead of the
// command that reads their files. For iTunes the chapters are written twice, as a text file for "
// -chap" and as a timed-text track.
void generateMp4ChapterPart(const MiscModelJobElement &misc, Mp4MuxState &state, const QStringList &chapters,
                            const QString &output)
{
    sendMessage(JOBS, QStringLiteral("mp4 chapter part ..."));
    const QString base = getFileName(output);
    QString chapterFile = mp4PathIn(mp4IntermediateFolder(misc), base + QStringLiteral("_JOBID.chp"));
    sendMessage(JOBS, QStringLiteral("old chapter filename"), chapterFile);
    // The shortened name replaces the long one for good: the record, the MP4Box option and the
    // clean-up entry must all name the same file.
    chapterFile = shortFileName(chapterFile);
    sendMessage(JOBS, QStringLiteral("new chapter filename"), chapterFile);
    const QString text = chapterTextForMuxing(chapters, misc.addChapterTime);
    // Leaves before anything is added to the state, so no option points to a file that was not
    // written.
    if (text.isEmpty())
        return;
    addGenerateRecord(state, chapterFile, text);
    state.mp4BoxCall += QStringLiteral(" -chap ") + state.quoted(chapterFile);
    state.cleanUpList << chapterFile;
    if (!misc.itunesCompatible)
        return;
    state.mp4BoxCall += QStringLiteral(" -ipod");
    const QString ttxt =
        shortFileName(mp4PathIn(mp4IntermediateFolder(misc), base + QStringLiteral("_chapters_JOBID.ttxt")));
    // The ":chap" suffix has to touch the file value, as it is an option of this one " -add".
    state.mp4BoxCall += QStringLiteral(" -add ") + state.optionValue(ttxt) + QStringLiteral(":chap");
    addGenerateRecord(state, ttxt, mp4ChapterTtxt(chapters));
    state.cleanUpList << ttxt;
}

void mp4VideoHandleTags(bool hasNoTags, const QStringList &videoTags, Mp4MuxState &state)
{
    if (hasNoTags || videoTags.isEmpty())
        return;
    sendMessage(JOBS, QStringLiteral("mp4VideoHandleTags"), videoTags);
    // Only the first video tag is used. Field 1 is the name and field 2 the language, so
    // "0;Main;en" sets the name Main and the language en. A missing field reads as empty text
    // through value().
    const QStringList fields = videoTags.first().split(QLatin1Char(';'));
    state.mp4BoxCall += QStringLiteral(":name=") + state.optionValue(fields.value(1));
    if (!fields.value(2).isEmpty())
        state.mp4BoxCall += QStringLiteral(":lang=") + state.optionValue(fields.value(2));
    sendMessage(JOBS, QStringLiteral(" -> call"), state.mp4BoxCall);
}

void mp4AudioHandleTags(Mp4MuxState &state, bool hasTag, const QString &streamTag, bool audioLangPassthrough,
                        const QString &audioFile, bool itunesCompatible, int audioIndex)
{
    QString language;
    if (hasTag) {
        const QStringList fields = streamTag.split(QLatin1Char(';'));
        sendMessage(JOBS, QStringLiteral("    name tag"), fields.value(1));
        if (!fields.value(1).isEmpty())
            state.mp4BoxCall += QStringLiteral(":name=") + state.optionValue(fields.value(1));
        language = fields.value(2);
        sendMessage(JOBS, QStringLiteral("    language tag"), language);
        if (!language.isEmpty())
            state.mp4BoxCall += QStringLiteral(":lang=") + state.optionValue(language);
    }
    // A language in the tag wins; the one in the file name is a fallback, and just when
    // passthrough is switched on.
    if (language.isEmpty() && audioLangPassthrough)
        state.mp4BoxCall += QStringLiteral(":lang=") + state.optionValue(grabLanguageFromFilename(audioFile));
    if (itunesCompatible) {
        // One alternate group; only the first track plays by default.
        state.mp4BoxCall += QStringLiteral(":group=1");
        if (audioIndex > 0)
            state.mp4BoxCall += QStringLiteral(":disable");
    }
}

void mp4SubtitleHandleTags(const QStringList &subtitleFields, const QStringList &subtitleTags, Mp4MuxState &state,
                           const MiscModelJobElement &misc, int subtitleIndex)
{
    QStringList fields = subtitleFields;
    // A converted entry holds the .ttxt file first and the subtitle it came from second. The test
    // guarantees a second field, so the second takeFirst below cannot meet an empty list.
    const bool converted = isConvertedTimedTextEntry(fields);
    QString file = fields.isEmpty() ? QString() : fields.takeFirst();
    if (converted)
        file = fields.takeFirst(); // the tags belong to the unconverted subtitle
    sendMessage(JOBS, QStringLiteral("Adding tags for"), file);
    // By now fields has lost its file names and starts with the value behind them, for converted
    // and plain entries alike.
    const QString match = subtitleTagFor(subtitleTags, unquotePath(file), fields);
    QString options;
    QString language;
    if (match.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" -> no subtitle tags"));
    } else {
        sendMessage(JOBS, QStringLiteral(" -> subtitle tags"), match);
        const QStringList tagFields = match.split(QLatin1Char(';'));
        const QString name = tagFields.value(1).trimmed();
        sendMessage(JOBS, QStringLiteral("subtitleTags, name"), name);
        if (!name.isEmpty())
            options += QStringLiteral(":name=") + state.optionValue(name);
        language = tagFields.value(2).trimmed();
        sendMessage(JOBS, QStringLiteral("subtitleTags, language"), language);
    }
    // Unlike for audio, the file name is asked without any setting, also when a tag was found but
    // has no language.
    if (language.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Grabbing subtitle language from file name"), file);
        language = grabLanguageFromFilename(file);
        sendMessage(JOBS, QStringLiteral("subtitleTags, language"), language);
    }
    if (!language.isEmpty()) {
        // MP4 knows Hebrew only by its current code.
        if (language == QLatin1String("iw"))
            language = QStringLiteral("he");
        options += QStringLiteral(":lang=") + state.optionValue(language);
    }
    // Group 2 keeps the subtitles apart from the audio tracks in group 1, so choosing one kind
    // does not switch off the other.
    if (misc.itunesCompatible) {
        options += QStringLiteral(":hdlr=sbtl:group=2");
        if (subtitleIndex != 0)
            options += QStringLiteral(":disable");
    }
    sendMessage(JOBS, QStringLiteral(" => adding"), options);
    state.mp4BoxCall += options;
}

void addMp4ContainerTags(bool hasNoTags, const QStringList &containerTags, Mp4MuxState &state)
{
    // Both branches write the tool tag. The check for an empty list also protects
    // generateMp4GlobalTagsPart, which takes first() without asking.
    if (!hasNoTags && !containerTags.isEmpty())
        generateMp4GlobalTagsPart(containerTags, state);
    else
        state.mp4BoxCall += QStringLiteral(" -itags ") + toolTag();
}

void generateMp4GlobalTagsPart(const QStringList &containerTags, Mp4MuxState &state)
{
    sendMessage(JOBS, QStringLiteral("mp4 global tags part ..."));
    // The tag fields come in the order name, genre, comment, cover, after a field 0 that is not
    // read. "x;Film;Drama;;" gives name, genre and tool; blank fields are left out.
    const QStringList fields = containerTags.first().split(QLatin1Char(';'));
    const QString name = fields.value(1).trimmed();
    const QString genre = fields.value(2).trimmed();
    const QString comment = fields.value(3).trimmed();
    const QString cover = fields.value(4).trimmed();
    // Tag names are ours; only the values come from outside, each one quoted
    // with MP4Box's separator escaped.
    QStringList items;
    if (!name.isEmpty())
        items << QStringLiteral("name=") + state.optionValue(name);
    if (!comment.isEmpty())
        items << QStringLiteral("comment=") + state.optionValue(comment);
    if (!genre.isEmpty())
        items << QStringLiteral("genre=") + state.optionValue(genre);
    // Quotes of its own are removed first, as optionValue would otherwise treat them as part of
    // the path.
    if (!cover.isEmpty())
        items << QStringLiteral("cover=") + state.optionValue(unquotePath(cover));
    items << toolTag();
    // A bare ":" divides the items, while colons inside the values were doubled by optionValue, so
    // the two stay distinct.
    state.mp4BoxCall += QStringLiteral(" -itags ") + items.join(QLatin1Char(':'));
}
