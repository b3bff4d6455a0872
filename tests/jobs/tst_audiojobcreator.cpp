// The audio job creator's own steps: the queue loop with its tag lines, the
// refusal of short entries, the per-entry decisions and the raw pass-through
// with its track-flag markers.
#include "AudioSubJobRecorder.h"

#include "core/CommandText.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QtTest>

using namespace AudioQueueEntry;

namespace {

using Values = EntryValues;

// A pass-through entry of a raw file: no tool runs unless the delays differ.
QStringList rawPassthrough(const QString &input, const Values &values = {})
{
    // Starts from a blank entry and sets only what a pass-through needs. The caller's values are
    // laid over these defaults last, so a test can replace any of them, even the encoding mode.
    QStringList entry = blank();
    entry[Input] = input;
    entry[TargetFormat] = QStringLiteral("ac3");
    entry[EncodingMode] = AudioJobCreator::passthroughText();
    entry[Delay] = QStringLiteral("0");
    entry[Stretch] = QStringLiteral("1/1");
    // With "false" the creator would put KEEPHEAD: in front of the stream name, as the
    // trackFlagMarkers rows show, and the plain names expected below would no longer match.
    entry[AutoMp4DelayCutFix] = QStringLiteral("true");
    return withValues(entry, values);
}

// An audio tag line: kind, title, language, then the tagged entry.
QString tagLine(const QString &title, const QString &language, const QStringList &entry)
{
    // Only the entry goes through join(); title and language are put in as they are, so a test
    // title must not hold ";" or it would shift the fields. The leading word "Audio" is five
    // characters long, which the tests rely on when they swap it for the stream text with
    // replace(0, 5, ...).
    return QStringLiteral("Audio;") + title + ';' + language + ';' + join(entry);
}


// The programs of each sub-job of a creator's run: "kind: program | program"
// per sub-job (the programs of a chain in order), or "kind" for file steps.
QStringList programsOf(const AudioSubJobRecorder &jobs)
{
    QStringList result;
    for (const QString &job : jobs.jobs) {
        // The kind is what follows the last underscore of the first word: "J_01_copy /in/a.ac3 ->
        // ..." gives "J_01_copy" and then "copy". This needs a job id without spaces.
        const QString kind = job.section(' ', 0, 0).section('_', -1);
        // Only these two kinds carry a command line to take apart. Steps such as copy or cleanUp
        // are listed by their kind alone, so their file names are not compared.
        if (kind != QLatin1String("audio") && kind != QLatin1String("aften")) {
            result << kind;
            continue;
        }
        // Drops the job name in front and everything from the first " => " on, which leaves the
        // bare command line.
        QString call = job.section(' ', 1).section(" => ", 0, 0);
        // Turns the second way of joining commands into the chain separator, so that one split
        // below handles both.
        call.replace(QLatin1String(":_*_:"), CommandText::chainSeparator());
        QStringList programs;
        // Splitting outside quotes keeps a quoted argument whole even if it holds the separator; a
        // plain split would report part of that argument as a program.
        for (const QString &command : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator()))
            programs << CommandText::parse(command).program;
        // A decoder feeding an encoder becomes one item such as "audio: ffmpeg | lame", while two
        // separate sub-jobs stay two items. The route tests depend on that difference.
        result << kind + ": " + programs.join(" | ");
    }
    return result;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the ending then runs once per row, reading the columns
// with QFETCH. Column names and types must therefore agree in both slots. Most tests build an
// entry, hand it to a creator and compare the returned streams, the recorded sub-jobs or the
// messages.
class TestAudioJobCreator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the lists are in place before any creator
    // is made.
    void initTestCase() { loadResources(); } // the file-type lists

    void emptyQueueDoesNothing()
    {
        MessageRecorder messages;
        // The counter starts at 4 rather than 0, so the last check can tell an untouched counter
        // from one that was reset.
        AudioJobCreator creator(nullptr, 4, "/out/x.mkv", "matroska", 0);
        AudioSubJobRecorder jobs(creator);
        QSignalSpy counters(&creator, &AudioJobCreator::newSubJobCounter);
        // A tag line is passed although the queue is empty: tags alone must produce neither a
        // stream nor a message.
        QVERIFY(creator.createJob({}, audioTestFolders(), QString(), "Audio;a;b", "J", QString()).isEmpty());
        QCOMPARE(messages.count(), 0);
        QVERIFY(jobs.jobs.isEmpty());
        QCOMPARE(counters.size(), 0);
        QCOMPARE(creator.subJobCounter(), 4);
    }

    // An entry from an older job list may be short: it is refused as a whole
    // (never read past its end) and the other entries go on.
    void shortEntryIsRefused()
    {
        MessageRecorder messages;
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 2);
        QStringList shortEntry = rawPassthrough("/in/a.ac3");
        // Keeps the first 40 of the 67 values, which is the count the error message has to name.
        shortEntry = shortEntry.mid(0, 40);
        // The short entry comes first, so the test would fail if its refusal ended the loop. The
        // queue also ends with a separator, and the single expected stream shows that nothing is
        // made from the empty piece after it.
        const QString queue = join(shortEntry) + " ### " + join(rawPassthrough("/in/b.ac3")) + " ### ";
        const QStringList streams = creator.createJob({}, audioTestFolders(), queue, QString(), "J", QString());
        QCOMPARE(streams, QStringList{"KEEP:/in/b.ac3"});
        QCOMPARE(messages.containing(ERROR, "holds 40 of its 67 values").size(), 1);
    }

    void entryAccess()
    {
        // 66 separators enclose 67 empty values, a full entry. With 65 there are 66 values, one
        // too few, and split() returns an empty list and reports the count.
        QCOMPARE(split(QString(66, ';')).size(), 67);
        MessageRecorder messages;
        QVERIFY(split(QString(65, ';')).isEmpty());
        QVERIFY(messages.contains(ERROR, "holds 66 of its 67 values"));
        QStringList entry{"a"};
        // The list holds one value, so setValue() has to lengthen it: Delay sits at index 11, and
        // the list grows to 12 values. Reading a position that was never set gives an empty
        // string.
        setValue(entry, Delay, "0");
        QCOMPARE(entry.size(), 12);
        QCOMPARE(value(entry, Delay), QStringLiteral("0"));
        QCOMPARE(value(entry, TsMuxeRId), QString());
    }

    // What the audio area writes, escaped, the creator reads back in place:
    // a path or title holding the separators never shifts a position.
    void entryWrittenByTheAreaReadsBackInPlace()
    {
        QStringList written = AudioQueue::blank();
        // The path holds both separators, the ";" between values and the " ### " between entries.
        // Unescaped, the first would shift every later value and the second would split the entry
        // in two.
        written[Input] = "/in/a;b ### c.mka";
        written[AudioId] = "1";
        // Percent signs in a value must come back unchanged as well.
        written[TsMuxeRId] = "%%7";
        const QStringList read = split(AudioQueue::joinEntry(written));
        QCOMPARE(read, written);
        // The same round trip for the creator's own join(): a path replaced while the entry is
        // being worked on may hold ";" too and must survive being written and split again.
        QStringList changed = read;
        setValue(changed, Input, "/tmp/x;y.wav");
        QCOMPARE(split(AudioQueueEntry::join(changed)), changed);
    }

    // Two raw inputs whose names carry other delays than asked: each is
    // copied to its generated name; the second entry's numbers follow the
    // first's.
    void twoEntriesInQueueOrder()
    {
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 2);
        AudioSubJobRecorder jobs(creator);
        // No separator follows the last entry here, unlike in shortEntryIsRefused; both forms of
        // the queue are accepted.
        const QString queue = join(rawPassthrough("/in/a.ac3", {{Delay, "-40"}, {AudioId, "1"}})) + " ### "
                              + join(rawPassthrough("/in/b.ac3", {{Delay, "30"}, {AudioId, "2"}}));
        const QStringList streams = creator.createJob({}, audioTestFolders(), queue, QString(), "J", QString());
        // The generated name carries the track id, the delay and the numbered job id, so -40 on
        // track 1 in job J gives aid_1_DELAY_-40ms_J_01. The copies come back without the KEEP:
        // that the other tests expect when the input file itself is the stream.
        QCOMPARE(streams, (QStringList{"/work/tmp/aid_1_DELAY_-40ms_J_01.ac3", "/work/tmp/aid_2_DELAY_30ms_J_02.ac3"}));
        QCOMPARE(jobs.jobs, (QStringList{"J_01_copy /in/a.ac3 -> /work/tmp/aid_1_DELAY_-40ms_J_01.ac3",
                                         "J_02_copy /in/b.ac3 -> /work/tmp/aid_2_DELAY_30ms_J_02.ac3"}));
        // One copy step per entry moves the counter from 0 to 2, so a later creator can go on from
        // there without reusing a number.
        QCOMPARE(creator.subJobCounter(), 2);
    }

    void rawPassthroughWithoutCopy_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("delay");
        // In both rows the file name already says what is asked: no delay in the name for "0", and
        // DELAY_-40ms for "-40". Compare twoEntriesInQueueOrder, where name and request differ and
        // a copy is made.
        QTest::newRow("delay 0") << "/in/a.ac3" << "0";
        QTest::newRow("the name carries the delay") << "/in/a_DELAY_-40ms.ac3" << "-40";
    }
    void rawPassthroughWithoutCopy()
    {
        QFETCH(QString, input);
        QFETCH(QString, delay);
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        AudioSubJobRecorder jobs(creator);
        const QStringList streams = creator.createJob(
            {}, audioTestFolders(), join(rawPassthrough(input, {{Delay, delay}, {DefaultTrack, "true"}})), QString(), "J",
            QString());
        // KEEP: stands outermost and the track flag follows it, directly before the path.
        QCOMPARE(streams, QStringList{"KEEP:DEFAULT:" + input});
        QVERIFY(jobs.jobs.isEmpty());
    }

    void tagLines_data()
    {
        QTest::addColumn<bool>("passthroughTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("expected");

        // The stream's internal id is read from its file name.
        const QString input = QStringLiteral("/in/iId_7_a.ac3");
        // Both entries name the same file and differ only in the internal id, so the path alone
        // cannot decide between their tag lines. Id 7 is the one in the file name.
        QStringList tagged = rawPassthrough(input, {{InternalId, "7"}});
        QStringList other = rawPassthrough(input, {{InternalId, "8"}});
        const QString stream = "KEEP:" + input;
        // The only tag line belongs to another file, so a new one is made from the title. Its
        // language stays empty and it names the file without its folder.
        QTest::newRow("no tag for the file: a line of its own")
            << true << "Commentary" << "Audio;x;eng;/in/other.ac3" << stream + " ### Audio;Commentary;;iId_7_a.ac3";
        // Two tag lines name the file. Id 7 selects the second, so the language must be "eng" and
        // not "ger". In the expected text the stream takes the place of "Audio", giving
        // "KEEP:/in/iId_7_a.ac3;Commentary;eng;" and then the entry.
        QTest::newRow("a tag without title gets the title; the language stays")
            << true << "Commentary" << tagLine("", "ger", other) + " ### " + tagLine("", "eng", tagged)
            << stream + " ### " + tagLine("Commentary", "eng", tagged).replace(0, 5, stream);
        QTest::newRow("a tag with its own title keeps it")
            << true << "Commentary" << tagLine("Director", "eng", tagged)
            << stream + " ### " + tagLine("Director", "eng", tagged).replace(0, 5, stream);
        // Unlike the first row, a tag line does name this file, but with id 8. No line is made up
        // from the title then, and only the separator follows the stream.
        QTest::newRow("tags for the file, none with the id: empty tag line")
            << true << "Commentary" << tagLine("", "ger", other) << stream + " ### ";
        // The tag line would match by path and id, so the switch alone is what keeps it out.
        QTest::newRow("title not passed through") << false << "Commentary" << tagLine("", "eng", tagged) << stream;
        // Three spaces must not lead to a tag line with a title that only looks empty.
        QTest::newRow("a blank title counts as empty") << true << "   " << QString() << stream;
    }
    void tagLines()
    {
        QFETCH(bool, passthroughTitle);
        QFETCH(QString, title);
        QFETCH(QString, tags);
        QFETCH(QString, expected);
        MiscModelJobElement misc = audioTestFolders();
        misc.passthroughAudioTitle = passthroughTitle;
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        // The stream text of a pass-through is the input itself.
        QStringList entry = rawPassthrough("/in/iId_7_a.ac3", {{Title, title}});
        const QStringList streams = creator.createJob({}, misc, join(entry), tags, "J", QString());
        QCOMPARE(streams, QStringList{expected});
    }

    void tagSelectionByInternalId()
    {
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        const QStringList tagged = rawPassthrough("/in/a.ac3", {{InternalId, "7"}});
        // The tagged path /in/a.ac3 differs from the stream's path, so only id 7 in the stream's
        // file name can link the two.
        const QString line = tagLine("", "eng", tagged);
        // The " ### old" after the stream name has to disappear: the result starts with the part
        // before the separator. The first tag line is built from a blank entry and must be passed
        // over in favour of the second.
        const QString selected =
            creator.selectTags("/t/iId_7_aid_1_J_02.ac3 ### old", {tagLine("", "ger", blank()), line}, "Title");
        QCOMPARE(selected, tagLine("Title", "eng", tagged).replace(0, 5, "/t/iId_7_aid_1_J_02.ac3"));
        // A short tag line is passed over, not read past its end.
        QCOMPARE(creator.selectTags("/t/J_02.ac3", {"Audio;;eng;/in/a.ac3"}, "Title"), QString());
    }

    // The entry format keeps ";" and " ### " out of a title; a line break
    // would still end the tag line (and the job record that carries it).
    void hostileTitleIsNotPassedOn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("line feed") << "a\nb";
        QTest::newRow("carriage return") << "a\rAudio";
    }
    void hostileTitleIsNotPassedOn()
    {
        QFETCH(QString, title);
        MessageRecorder messages;
        MiscModelJobElement misc = audioTestFolders();
        misc.passthroughAudioTitle = true;
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        const QStringList streams = creator.createJob(
            {}, misc, join(rawPassthrough("/in/a.ac3", {{Title, title}})), QString(), "J", QString());
        // The stream itself is still delivered; only its tag line is left out. An ignored title
        // would give the same list, so the message check below is what proves that the title was
        // refused and reported.
        QCOMPARE(streams, QStringList{"KEEP:/in/a.ac3"});
        QVERIFY(messages.contains(ERROR, "cannot be passed on"));
    }

    void tagLookupByWholePath()
    {
        MiscModelJobElement misc = audioTestFolders();
        misc.passthroughAudioTitle = true;
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        // The input has no folder, so there is no slash to cut the file name at. The whole path
        // then serves as the name in the new tag line.
        const QStringList streams = creator.createJob(
            {}, misc, join(rawPassthrough("a.ac3", {{Title, "T"}})), QString(), "J", QString());
        QCOMPARE(streams, QStringList{"KEEP:a.ac3 ### Audio;T;;a.ac3"});
    }

    void pcmLikeFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("pcmLike");
        // The formats are given in mixed case on purpose. The group is not the same as "lossless":
        // cook is in it, and truehd is not.
        QTest::newRow("PCM_S16LE") << "PCM_S16LE" << true;
        QTest::newRow("WavPack") << "WavPack" << true;
        QTest::newRow("ALAC") << "ALAC" << true;
        QTest::newRow("pcm_mulaw") << "ulaw" << true;
        QTest::newRow("cook") << "cook" << true;
        QTest::newRow("dts") << "dts" << false;
        QTest::newRow("truehd") << "truehd" << false;
    }
    void pcmLikeFormats()
    {
        QFETCH(QString, format);
        QFETCH(bool, pcmLike);
        QCOMPARE(isPcmLikeFormat(format), pcmLike);
    }

    void trackFlagMarkers_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");
        // The output is handed over in quotes, so even the row without markers shows a change: the
        // quotes are gone.
        QTest::newRow("none") << Values{} << "/t/a.aac";
        // The values are listed in another order than the markers come out, so the order is set by
        // the function and not by the entry. KEEPHEAD: is the inverted one, added when
        // AutoMp4DelayCutFix is "false".
        QTest::newRow("all, in their order")
            << Values{{TargetFormat, "aac"}, {HeAac, "true"}, {DefaultTrack, "true"}, {AutoMp4DelayCutFix, "false"},
                      {ForcedTrack, "true"}}
            << "FORCED:KEEPHEAD:DEFAULT:HE-AAC:/t/a.aac";
        QTest::newRow("HE-AAC only for an aac target")
            << Values{{TargetFormat, "mp3"}, {HeAac, "true"}} << "/t/a.aac";
        // The leading space makes the target differ from "aac". The value is compared as stored,
        // without trimming, so no HE-AAC: appears.
        QTest::newRow("HE-AAC compares the stored target") << Values{{TargetFormat, " aac"}, {HeAac, "true"}}
                                                           << "/t/a.aac";
    }
    void trackFlagMarkers()
    {
        QFETCH(Values, values);
        QFETCH(QString, expected);
        QStringList entry = blank();
        entry[AutoMp4DelayCutFix] = QStringLiteral("true");
        // The row's values come last, so a row can turn the "true" set above back to "false" and
        // get KEEPHEAD:.
        entry = withValues(entry, values);
        QString output = QStringLiteral("\"/t/a.aac\"");
        AudioJobCreator::addMiscAudioAdditions(entry, output);
        QCOMPARE(output, expected);
        AudioJobCreator::addMiscAudioAdditions(entry, output); // applying twice changes nothing
        QCOMPARE(output, expected);
    }

    void emptyOutputIsReported()
    {
        MessageRecorder messages;
        QStringList entry = blank();
        entry[DefaultTrack] = QStringLiteral("true");
        QString output;
        AudioJobCreator::addMiscAudioAdditions(entry, output);
        // The marker is added even to an empty name, so the result is no longer empty and a later
        // test for emptiness would miss the case. The message is what reveals it.
        QCOMPARE(output, QStringLiteral("DEFAULT:"));
        QVERIFY(messages.contains(ERROR, "No audio job could be made for this stream: its output has no name."));
    }

    // Which tools one entry's sub-jobs run: extraction, cut, decoding and
    // encoding as the decisions choose them.
    void routes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Values>("values");
        // flags set: lame, ogg, lavc, cut, chapter, delaycut, mp4box; mp4out: the output is an mp4
        QTest::addColumn<QString>("misc");
        QTest::addColumn<QStringList>("programs");
        // Shared by the rows that encode to mp3. LAME stays the requested encoder in all of them,
        // and the misc column decides whether the tool is there.
        const Values mp3{{TargetFormat, "mp3"}, {Encoder, "LAME"}, {EncodingMode, "bitrate"}, {BitrateOrQuality, "128"}};
        // ffmpeg copies a Matroska track into a Matroska audio file that keeps
        // its packets' times; mkvextract would write a bare stream.
        QTest::newRow("Matroska pass-through: ffmpeg's timed copy only")
            << "/in/a.mkv" << Values{{EncodingMode, AudioJobCreator::passthroughText()}, {Encoder, ""}} << ""
            << QStringList{"audio: ffmpeg"};
        // With TrueHD the copy goes through mkvextract instead of the ffmpeg copy of the row
        // above.
        QTest::newRow("Matroska TrueHD pass-through: mkvextract only")
            << "/in/a.mkv" << Values{{EncodingMode, AudioJobCreator::passthroughText()}, {InputFormat, "TrueHD"}} << ""
            << QStringList{"audio: mkvextract"};
        // The first ffmpeg extracts the track, the second decodes it into lame as one chain, and
        // the extracted file is removed at the end.
        QTest::newRow("Matroska to mp3 with lame: extract, decode, encode, clean up")
            << "/in/a.mkv" << mp3 << "lame" << QStringList{"audio: ffmpeg", "audio: ffmpeg | lame", "cleanUp"};
        // Differs from the row above only in the missing lame flag: the chain becomes a single
        // ffmpeg call, although the entry still names LAME.
        QTest::newRow("lame missing: ffmpeg encodes")
            << "/in/a.mkv" << mp3 << "" << QStringList{"audio: ffmpeg", "audio: ffmpeg", "cleanUp"};
        // Starting at chapter 2 puts a mkvmerge step in front, and mkvextract then replaces ffmpeg
        // as the extractor. There is one more intermediate step than in the plain lame row, and
        // one more cleanUp.
        QTest::newRow("Matroska from chapter 2: mkvmerge cut")
            << "/in/a.mkv" << mp3 << "lame chapter"
            << QStringList{"audio: mkvmerge", "audio: mkvextract", "audio: ffmpeg | lame", "cleanUp", "cleanUp"};
        QTest::newRow("MP4 with a cut: ffmpeg extraction")
            << "/in/a.mp4" << mp3 << "lame cut" << QStringList{"audio: ffmpeg", "audio: ffmpeg | lame", "cleanUp"};
        // Compared with the stereo row without MP4Box further down, only the channel count
        // differs: 8 instead of 2 moves the extraction from ffmpeg to mencoder.
        QTest::newRow("MP4 with eight channels: mencoder, not MP4Box")
            << "/in/a.mp4" << Values{{EncodingMode, AudioJobCreator::passthroughText()}, {Channels, "8"}} << ""
            << QStringList{"audio: mencoder"};
        QTest::newRow("MP4 stereo pass-through: MP4Box")
            << "/in/a.mp4" << Values{{EncodingMode, AudioJobCreator::passthroughText()}} << "mp4box"
            << QStringList{"audio: MP4Box"};
        QTest::newRow("MP4 stereo pass-through without MP4Box: ffmpeg")
            << "/in/a.mp4" << Values{{EncodingMode, AudioJobCreator::passthroughText()}} << ""
            << QStringList{"audio: ffmpeg"};
        // MP4Box wants an AC-3 stream from outside Matroska mended by delaycut;
        // ffmpeg, muxing without MP4Box, takes it as it is.
        QTest::newRow("MP4 AC-3 pass-through into mp4 by MP4Box: delaycut")
            << "/in/a.mp4" << Values{{EncodingMode, AudioJobCreator::passthroughText()}} << "mp4box mp4out"
            << QStringList{"audio: MP4Box", "audio: delaycut", "cleanUp", "cleanUp"};
        // Only the missing mp4box flag separates this row from the one above; no delaycut step
        // means no cleanUp either.
        QTest::newRow("MP4 AC-3 pass-through into mp4 by ffmpeg: no delaycut")
            << "/in/a.mp4" << Values{{EncodingMode, AudioJobCreator::passthroughText()}} << "mp4out"
            << QStringList{"audio: ffmpeg"};
        // The same fallback as for lame: the entry asks for ogg, hasOggEnc is off, and ffmpeg does
        // the encoding after the extraction.
        QTest::newRow("ogg without oggenc: ffmpeg")
            << "/in/a.mkv" << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}, {EncodingMode, "quality"}, {BitrateOrQuality, "3"}}
            << "" << QStringList{"audio: ffmpeg", "audio: ffmpeg", "cleanUp"};
        QTest::newRow("AAC with FDK in quality mode: ffmpeg encodes")
            << "/in/a.mkv" << Values{{TargetFormat, "aac"}, {Encoder, "FDK"}, {EncodingMode, "quality"}, {BitrateOrQuality, "3"}}
            << "" << QStringList{"audio: ffmpeg", "audio: ffmpeg", "cleanUp"};
        // ffmpeg reads the AVI directly, so there is neither an extraction nor anything to clean
        // up. The capitals in the extension must not change the route.
        QTest::newRow("AC-3 target with lavc: ffmpeg reads the container")
            << "/in/a.AVI" << Values{{TargetFormat, "ac3"}, {Encoder, ""}, {EncodingMode, "bitrate"}, {BitrateOrQuality, "384"}}
            << "lavc" << QStringList{"audio: ffmpeg"};
        QTest::newRow("AC-3 target without lavc from a VOB: mplayer dump, ffmpeg encodes")
            << "/in/a.vob" << Values{{TargetFormat, "ac3"}, {Encoder, ""}, {EncodingMode, "bitrate"}, {BitrateOrQuality, "384"}}
            << "" << QStringList{"audio: mplayer", "audio: ffmpeg", "cleanUp"};
    }
    void routes()
    {
        QFETCH(QString, input);
        QFETCH(Values, values);
        QFETCH(QString, misc);
        QFETCH(QStringList, programs);
        // The common ground of all rows: a stereo AC-3 track of two seconds inside a video
        // container, with no delay, stretch, gain or resampling. Each row then changes only what
        // its route depends on.
        QStringList entry = withValues(blank(), {{Input, input},
                                                 {AudioId, "1"},
                                                 {TargetFormat, "ac3"},
                                                 {Channels, "2"},
                                                 {EncodingMode, "bitrate"},
                                                 {BitrateOrQuality, "192"},
                                                 {InputSampleRate, "48000"},
                                                 {Gain, "0"},
                                                 {Language, "eng"},
                                                 {Delay, "0"},
                                                 {Length, "2"},
                                                 {InputFormat, "ac3"},
                                                 {StreamIndex, "1"},
                                                 {FFmpegId, "1"},
                                                 {Downmix, "don't change"},
                                                 {Mp4Id, "2"},
                                                 {HeAac, "false"},
                                                 {ChangeSpeed, "false"},
                                                 {DefaultTrack, "false"},
                                                 {AutoMp4DelayCutFix, "true"},
                                                 {NoMplayerExtraction, "false"},
                                                 {ResamplingNeeded, "false"},
                                                 {TargetSampleRate, "48000"},
                                                 {MkvId, "2"},
                                                 {FixInputWithDelayCut, "false"},
                                                 {InVideoContainer, "true"},
                                                 {ForcedTrack, "false"},
                                                 {Stretch, "1/1"},
                                                 {DrcMode, "None"},
                                                 {Latm, "false"},
                                                 {InternalId, "3"},
                                                 {FlacBitsPerSample, "16"}});
        entry = withValues(entry, values);
        MainModelJobElement main;
        // The words of the misc column are found as substrings. A new word must therefore not
        // contain an existing one, or it would switch that flag on too.
        main.output = misc.contains("mp4out") ? QStringLiteral("/out/movie.mp4") : QStringLiteral("/out/movie.mkv");
        main.mkvmergeVersion = QStringLiteral("74.0.0");
        main.currentChapterStart = misc.contains("chapter") ? QStringLiteral("2") : QStringLiteral("1");
        // The end equals the chapter count of 3, so whether only a part of the film is chosen
        // depends on the start chapter alone.
        main.currentChapterEnd = main.chapterCount = QStringLiteral("3");
        main.cutStartTime = misc.contains("cut") ? QStringLiteral("00:00:01.000") : QStringLiteral("0");
        main.cutEndTime = QStringLiteral("0");
        main.selectionStart = QStringLiteral("0");
        main.selectionEnd = QStringLiteral("2");
        // Cut support is set here and again in the misc flags below; both follow the same word so
        // that the two job elements agree.
        main.cutSupport = misc.contains("cut");
        MiscModelJobElement flags = audioTestFolders();
        flags.hasLame = misc.contains("lame");
        flags.hasOggEnc = misc.contains("ogg");
        flags.mencoderHasLavc = misc.contains("lavc");
        flags.cutSupport = misc.contains("cut");
        flags.hasMp4Box = misc.contains("mp4box");
        // Exactly one of the two ways to mux an mp4 is on in every row. The delaycut rows rely on
        // this, as their result depends on which one it is.
        flags.mp4FFmpegMuxing = !flags.hasMp4Box;
        // The container named here and the extension of main.output come from the same word and
        // have to match.
        AudioJobCreator creator(nullptr, 0, main.output, misc.contains("mp4out") ? "mp4" : "matroska", 1);
        AudioSubJobRecorder jobs(creator);
        const QStringList streams = creator.createJob(main, flags, join(entry), QString(), "J", QString());
        // Only program names and step kinds are compared, so a changed option or file name does
        // not fail this test.
        QCOMPARE(programsOf(jobs), programs);
        QCOMPARE(streams.size(), 1);
    }

    // Once delaycut has applied the delay, the encoded file's name must not
    // announce it any more, or the muxer would apply it a second time.
    void delayCutIsNotAnnouncedAgain_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("encoded by ffmpeg") << "bitrate";
        QTest::newRow("passed through") << AudioJobCreator::passthroughText();
    }
    void delayCutIsNotAnnouncedAgain()
    {
        QFETCH(QString, mode);
        MainModelJobElement main;
        main.output = QStringLiteral("/out/movie.mkv");
        main.delaycutVersion = 1.5;
        MiscModelJobElement misc = audioTestFolders();
        misc.useDelayCut = true;
        AudioJobCreator creator(nullptr, 0, main.output, "matroska", 1);
        AudioSubJobRecorder jobs(creator);
        // These values override the pass-through defaults, including the encoding mode, which
        // comes from the row. The name a.ac3 carries no delay while -120 is asked, so there is a
        // delay left to apply.
        const QStringList entry = rawPassthrough("/in/a.ac3", {{EncodingMode, mode},
                                                              {TargetFormat, "mp3"},
                                                              {Encoder, "LAME"},
                                                              {BitrateOrQuality, "128"},
                                                              {Channels, "2"},
                                                              {InputFormat, "ac3"},
                                                              {InputSampleRate, "48000"},
                                                              {TargetSampleRate, "48000"},
                                                              {Downmix, "don't change"},
                                                              {Gain, "0"},
                                                              {Length, "2"},
                                                              {Delay, "-120"},
                                                              {AudioId, "1"}});
        const QStringList streams = creator.createJob(main, misc, join(entry), QString(), "J", QString());
        // value(0) gives an empty string if no sub-job was recorded, so the check fails with its
        // message instead of reading past the end of the list.
        QVERIFY2(jobs.jobs.value(0).contains("delaycut"), qPrintable(jobs.jobs.join('\n')));
        QCOMPARE(streams.size(), 1);
        // The search is case-sensitive: it catches the DELAY_ part of a generated name but not a
        // lower-case "delaycut".
        QVERIFY2(!streams.first().contains("DELAY"), qPrintable(streams.first()));
    }

    // The decisions of one entry, as traced: which route the entry takes.
    void decisions_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("cutSupport");
        QTest::addColumn<QString>("chapterStart");
        QTest::addColumn<QString>("cutStart");
        QTest::addColumn<QStringList>("expected");
        const Values mkvAac{{TargetFormat, "aac"}, {InputFormat, "AC-3"}, {MkvId, "2"}};
        // mkvextract is chosen by the first decision and withdrawn by the second because of the
        // start chapter. Neither MP4Box nor ffmpeg takes its place.
        QTest::newRow("Matroska, chapter 2: mkvmerge cut")
            << "/in/a.mkv" << mkvAac << false << "2" << ""
            << QStringList{"mkvextract(1): true", "mkvextract(2): false", "useMP4Box: false", "needsFFmpeg: false"};
        QTest::newRow("MP4 with a cut: ffmpeg")
            << "/in/a.mp4" << mkvAac << true << "1" << "00:00:05.000"
            << QStringList{"cut: true", "useMP4Box: false", "needsFFmpeg: true"};
        // A start time of "0" does not count as a cut even with cut support on, so MP4Box stays
        // possible.
        QTest::newRow("MP4 without a cut: MP4Box possible")
            << "/in/a.mp4" << mkvAac << true << "1" << "0" << QStringList{"cut: false", "useMP4Box: true"};
        // The same start time of five seconds as in the ffmpeg row, but the switch is off and the
        // time is ignored.
        QTest::newRow("cut support off: never a cut")
            << "/in/a.mp4" << mkvAac << false << "1" << "00:00:05.000" << QStringList{"cut: false"};
        // The AC-3 track in the first row passes the first mkvextract decision; PCM fails it and
        // is sent to ffmpeg at once.
        QTest::newRow("Matroska PCM: no mkvextract")
            << "/in/a.mkv" << Values{{TargetFormat, "flac"}, {InputFormat, "PCM"}} << false << "1" << ""
            << QStringList{"mkvextract(1): false", "needsFFmpeg(1): true"};
        QTest::newRow("AVI in capitals") << "/in/A.AVI" << mkvAac << false << "1" << ""
                                         << QStringList{"avi: true", "needsFFmpeg: true"};
        QTest::newRow("playlist in capitals") << "/in/00001.MPLS" << mkvAac << false << "1" << ""
                                              << QStringList{"mpls: true"};
        QTest::newRow("pass-through extracts")
            << "/in/a.mkv" << Values{{EncodingMode, AudioJobCreator::passthroughText()}, {InputFormat, "DTS"}}
            << false << "1" << "" << QStringList{"passthrough: true", "extractAudio: true"};
    }
    void decisions()
    {
        QFETCH(QString, input);
        QFETCH(Values, values);
        QFETCH(bool, cutSupport);
        QFETCH(QString, chapterStart);
        QFETCH(QString, cutStart);
        QFETCH(QStringList, expected);
        QStringList entry = blank();
        entry[Input] = input;
        entry[Delay] = QStringLiteral("0");
        entry[Stretch] = QStringLiteral("1/1");
        entry[InVideoContainer] = QStringLiteral("true");
        entry[Channels] = QStringLiteral("2");
        entry = withValues(entry, values);
        MainModelJobElement main;
        main.currentChapterStart = chapterStart;
        // The end chapter equals the chapter count, so only a start chapter above 1 selects a
        // part.
        main.currentChapterEnd = QStringLiteral("5");
        main.chapterCount = QStringLiteral("5");
        main.cutStartTime = cutStart;
        main.selectionStart = QStringLiteral("0");
        main.cutEndTime = QStringLiteral("0");
        MiscModelJobElement misc = audioTestFolders();
        misc.cutSupport = cutSupport;
        // Has to exist before the call below, because the decisions are read from the messages it
        // records and not from a return value.
        MessageRecorder messages;
        AudioJobCreator creator(nullptr, 0, "/out/x.mkv", "matroska", 1);
        bool cutApplied = false;
        // Calls the step for one entry directly, without the queue loop and the tag lines around
        // it.
        creator.createAudioJobForFile(main, entry, misc, cutApplied, "J", QString());
        const QStringList traces = messages.texts(TOOLS | JOBS);
        // The label keeps its colon, so "needsFFmpeg: " does not pick up a numbered trace such as
        // "needsFFmpeg(1): true"; the numbered steps are looked up under their own labels.
        for (const QString &trace : expected) {
            // The last trace of a flag is its final value.
            const QString label = trace.section(": ", 0, 0) + ": ";
            // Stays empty if the flag was never traced, and the comparison below then fails
            // instead of passing unnoticed.
            QString last;
            for (const QString &t : traces)
                if (t.startsWith(label))
                    last = t;
            QCOMPARE(last, trace);
        }
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The include after it is required
// because the Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestAudioJobCreator)
#include "tst_audiojobcreator.moc"
