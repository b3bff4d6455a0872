/*
 * Checks how the muxing code picks a tool and what ends up in its call list. The muxer tests hand
 * chooseMuxer a list of video entries, an output path and some switches, then compare the enum
 * value. The call tests go one level higher: muxingCalls builds a job around fullInfo, runs
 * generateMuxingCall and searches the returned list for a call by its opening text. The remaining
 * tests cover the helpers for VP6 notices, tags and chapters with literal strings. The extension
 * lists are loaded once before the first test, and the rows that tell streams apart by their
 * ending depend on that.
 */
#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QtTest>

// QTest stores column values in QVariant, so the enum has to be a known metatype before
// addColumn<Muxer> and QFETCH(Muxer, ...) can use it.
Q_DECLARE_METATYPE(Muxer)

namespace {

// Information entry of eight fields joined by " ### ". It stands first in the video lists, ahead
// of the stream files, and fullInfo puts the same eight values into its longer entry.
const QString muxInfo = QStringLiteral("INFOS ### 1 ### 25 ### Source_1 ### 0 ### 320 ### 240 ### 50/25");
// Every field a muxer reads, for a 25 fps H.264 encode.
QString fullInfo()
{
    QStringList fields;
    // The list must reach its full length first, because the assignments below go through
    // operator[], which needs an existing index. Fields not assigned stay empty but keep their
    // place, so the joined entry always has CallInfo::Count fields.
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << QString();
    fields[CallInfo::Kind] = QStringLiteral("INFOS");
    fields[CallInfo::AspectRatio] = QStringLiteral("1");
    fields[CallInfo::FrameRate] = QStringLiteral("25");
    fields[CallInfo::SourceTitle] = QStringLiteral("Source_1");
    fields[CallInfo::VideoId] = QStringLiteral("0");
    fields[CallInfo::Width] = QStringLiteral("320");
    fields[CallInfo::Height] = QStringLiteral("240");
    fields[CallInfo::FrameCountAndRate] = QStringLiteral("50/25");
    fields[CallInfo::Input] = QStringLiteral("/in/a.mkv");
    fields[CallInfo::ChapterSelection] = QStringLiteral("0-0");
    fields[CallInfo::InterlacedOutput] = QStringLiteral("false");
    fields[CallInfo::MkvmergeVersion] = QStringLiteral("74.0.0");
    fields[CallInfo::VideoHandling] = QStringLiteral("x264");
    fields[CallInfo::InterlacedAvc] = QStringLiteral("false");
    fields[CallInfo::TsMuxeRVersion] = QStringLiteral("2.6.12");
    fields[CallInfo::Encoder] = QStringLiteral("x264Model");
    return joinCallInfos(fields);
}

// The call list of a 25 fps encode's video file and the audio files into
// output, with the folders the muxers need.
QStringList muxingCalls(const QString &output, const QString &video, const QStringList &audio)
{
    // The two ffmpeg muxing switches are left at their defaults. The rows that expect mencoder for
    // avi and MP4Box for mp4 only hold while both defaults are off.
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/t");
    misc.outputDir = QStringLiteral("/o");
    // The information entry goes first and the video file second, the same shape the chooseMuxer
    // rows use. Audio is passed separately, so an empty list means a job with video only.
    return generateMuxingCall(QStringLiteral("m2ts"), {fullInfo(), video}, audio, {}, QString(), QString(), QString(),
                              output, misc, 10, 0, false, QString());
}

// Compared word for word with the recorded message, so a change to the wording in the muxing code
// has to be made here as well.
const QString vp6Notice = QStringLiteral("Enforcing ffmpeg as muxer since vp6 muxing is broken for mkv/webm output!");

// Builds a tag entry as a list of one, which the caller appends with <<. The name must not contain
// a semicolon, since that would shift the id away from field 58.
QStringList tagEntry(const QString &kind, const QString &name, const QString &internalId)
{
    QStringList fields{kind, name, QStringLiteral("eng")};
    // Three fields are given, so 56 empty ones are added to reach 59, which makes index 58 the
    // last field.
    while (fields.size() < 59)
        fields << QString();
    fields[58] = internalId;
    return {fields.join(QLatin1Char(';'))};
}

} // namespace

class TestMuxingCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // the extension lists

    void muxerFollowsTheOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<int>("audioCount");
        QTest::addColumn<bool>("aviFFmpegMuxing");
        QTest::addColumn<bool>("m2tsThroughFFmpeg");
        QTest::addColumn<QString>("structure");
        QTest::addColumn<bool>("mp4FFmpegMuxing");
        QTest::addColumn<Muxer>("muxer");
        // Each list pairs the information entry with one stream file, and only the file's ending
        // differs. The capital VP6 and the capital outputs further down make sure that endings are
        // compared without regard to case.
        const QStringList xvid{muxInfo, QStringLiteral("/t/v.avi")};
        const QStringList h264{muxInfo, QStringLiteral("/t/v.h264")};
        const QStringList vp6{muxInfo, QStringLiteral("/t/v.VP6")};
        const QStringList raw{muxInfo, QStringLiteral("/t/v.264")};
        // The base case for avi: no H.264, one audio file and no switch set. Each of the next
        // three rows changes the stream, the audio count or the switch, and that alone moves the
        // job to ffmpeg.
        QTest::newRow("AVI, one audio") << "/o/a.AVI" << xvid << 1 << false << false << "m2ts" << false
                                        << Muxer::Mencoder;
        QTest::newRow("avi, H.264") << "/o/a.avi" << h264 << 1 << false << false << "m2ts" << false << Muxer::FFmpeg;
        QTest::newRow("avi, two audio") << "/o/a.avi" << xvid << 2 << false << false << "m2ts" << false
                                        << Muxer::FFmpeg;
        QTest::newRow("avi, ffmpeg asked") << "/o/a.avi" << xvid << 0 << true << false << "m2ts" << false
                                           << Muxer::FFmpeg;
        QTest::newRow("mov") << "/o/a.mov" << raw << 1 << false << false << "m2ts" << false << Muxer::FFmpeg;
        QTest::newRow("m2ts through ffmpeg") << "/o/a.m2ts" << raw << 1 << false << true << "m2ts" << false
                                             << Muxer::FFmpeg;
        // The ffmpeg switch is on here as in the row before, but it counts only for the plain m2ts
        // structure. Any change to the order of these two checks shows up in this pair.
        QTest::newRow("Blu-ray structure") << "/o/a.m2ts" << raw << 1 << false << true << "Blu-ray"
                                           << false << Muxer::TsMuxeR;
        QTest::newRow("m2ts") << "/o/a.M2TS" << raw << 1 << false << false << "m2ts" << false << Muxer::TsMuxeR;
        // VP6 overrides the usual choice for mkv and mp4, which would be mkvmerge and MP4Box. The
        // m2ts row shows that the override does not reach tsMuxeR.
        QTest::newRow("mkv with VP6") << "/o/a.mkv" << vp6 << 1 << false << false << "m2ts" << false << Muxer::FFmpeg;
        QTest::newRow("mp4 with VP6") << "/o/a.mp4" << vp6 << 1 << false << false << "m2ts" << false << Muxer::FFmpeg;
        QTest::newRow("m2ts with VP6") << "/o/a.m2ts" << vp6 << 1 << false << false << "m2ts" << false
                                       << Muxer::TsMuxeR;
        QTest::newRow("mp4") << "/o/a.mp4" << raw << 1 << false << false << "m2ts" << false << Muxer::Mp4Box;
        // The closing quote follows the extension, so a plain test for the ending ".m4v" would
        // miss it. The quotes have to come off before the extension is read.
        QTest::newRow("quoted m4v") << "\"/o/a b.m4v\"" << raw << 1 << false << false << "m2ts" << false
                                    << Muxer::Mp4Box;
        // Without MP4Box ffmpeg muxes mp4; everything else keeps its muxer.
        QTest::newRow("mp4 without MP4Box") << "/o/a.mp4" << raw << 2 << false << false << "m2ts" << true
                                            << Muxer::FFmpeg;
        QTest::newRow("m4v without MP4Box") << "/o/a.M4V" << raw << 1 << false << false << "m2ts" << true
                                            << Muxer::FFmpeg;
        QTest::newRow("mkv without MP4Box") << "/o/a.mkv" << raw << 1 << false << false << "m2ts" << true
                                            << Muxer::Mkvmerge;
        QTest::newRow("avi without MP4Box") << "/o/a.avi" << xvid << 1 << false << false << "m2ts" << true
                                            << Muxer::Mencoder;
        // mencoder would space a variable rate's frames evenly.
        QTest::newRow("avi with frame times")
            << "/o/a.avi" << QStringList{"TIMECODE:/t/v.tc", "/t/v.m4v"} << 1 << false << false << "m2ts" << false
            << Muxer::FFmpeg;
        QTest::newRow("mkv") << "/o/a.mkv" << raw << 1 << false << false << "m2ts" << false << Muxer::Mkvmerge;
        QTest::newRow("webm") << "/o/a.webm" << raw << 1 << false << false << "m2ts" << false << Muxer::Mkvmerge;
        // An audio job has no video entries at all, not even the information entry, so the choice
        // must not read the first element without checking.
        QTest::newRow("mka without video") << "/o/a.mka" << QStringList() << 1 << false << false << "m2ts"
                                           << false << Muxer::Mkvmerge;
        // An output with no matching muxer yields Muxer::None instead of a default tool.
        QTest::newRow("flv") << "/o/a.flv" << raw << 1 << false << false << "m2ts" << false << Muxer::None;
        // The information entry is no stream file, whatever it ends with.
        QTest::newRow("entry with separator") << "/o/a.avi" << QStringList{"x ### y.h264"} << 1 << false << false
                                              << "m2ts" << false << Muxer::Mencoder;
    }
    void muxerFollowsTheOutput()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, video);
        QFETCH(int, audioCount);
        QFETCH(bool, aviFFmpegMuxing);
        QFETCH(bool, m2tsThroughFFmpeg);
        QFETCH(QString, structure);
        QFETCH(bool, mp4FFmpegMuxing);
        QFETCH(Muxer, muxer);
        MiscModelJobElement misc;
        misc.aviFFmpegMuxing = aviFFmpegMuxing;
        misc.mp4FFmpegMuxing = mp4FFmpegMuxing;
        // Structure and output are both strings, so swapping them would still compile; the fetched
        // order above is not the argument order.
        QCOMPARE(chooseMuxer(structure, video, audioCount, output, misc, m2tsThroughFFmpeg), muxer);
    }

    // One notice per VP6 file bound for Matroska, none for other outputs.
    void vp6IsNoticedForMatroska_data()
    {
        QTest::addColumn<bool>("matroska");
        QTest::addColumn<QStringList>("notices");
        // Two of the scanned files are VP6, so the notice is expected twice. Merging repeated
        // notices into one would fail this row.
        QTest::newRow("mkv") << true << QStringList{vp6Notice, vp6Notice};
        QTest::newRow("mp4") << false << QStringList();
    }
    void vp6IsNoticedForMatroska()
    {
        QFETCH(bool, matroska);
        QFETCH(QStringList, notices);
        // Has to exist before the scan, since it can only record messages sent while it is alive.
        MessageRecorder messages;
        // Both flags start false, so the checks below prove that the scan itself set them.
        bool hasH264 = false;
        bool hasVp6 = false;
        // The second VP6 path is quoted and in mixed case, and the H.264 file comes last. The scan
        // therefore has to strip quotes, ignore case and carry on after its first VP6 hit.
        scanVideoStreamsForMuxer({muxInfo, "/t/a.vp6", "\"/t/b.Vp6\"", "/t/c.h264"}, matroska, hasH264, hasVp6);
        QVERIFY(hasH264);
        QVERIFY(hasVp6);
        // The filter drops unrelated log lines, while the comparison of whole lists still checks
        // the number of notices as well as their text. The flags above are expected for both
        // outputs; only the notices depend on matroska.
        QCOMPARE(messages.containing(LOG, QStringLiteral("vp6")), notices);
    }

    // Each muxer's own tool call lands in the list (their texts are their
    // own tests' business).
    void generatedListFollowsTheMuxer_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("tool");
        // This prefix runs up to the output path, so it also pins the first options. The others
        // stop at the tool's name and a space.
        QTest::newRow("mkv") << "/o/a.mkv" << "/t/v.264" << "mkvmerge --ui-language en_US -o \"/o/a.mkv\"";
        QTest::newRow("mp4") << "/o/a.mp4" << "/t/v.264" << "MP4Box ";
        QTest::newRow("avi") << "/o/a.avi" << "/t/v.avi" << "mencoder ";
        QTest::newRow("mov") << "/o/a.mov" << "/t/v.264" << "ffmpeg ";
        QTest::newRow("m2ts") << "/o/a.m2ts" << "/t/v.264" << "tsMuxeR ";
        // An empty tool stands for no call at all. The test must branch on it, because startsWith
        // with an empty string is true for every entry.
        QTest::newRow("flv") << "/o/a.flv" << "/t/v.264" << "";
    }
    void generatedListFollowsTheMuxer()
    {
        QFETCH(QString, output);
        QFETCH(QString, video);
        QFETCH(QString, tool);
        MessageRecorder messages;
        const QStringList list = muxingCalls(output, video, {});
        if (tool.isEmpty()) {
            QVERIFY(list.isEmpty());
            return;
        }
        bool found = false;
        // The muxing call may stand anywhere in the list, so other entries before or after it do
        // not matter.
        for (const QString &entry : list)
            found = found || entry.startsWith(tool);
        QVERIFY2(found, qPrintable(list.join('\n') + messages.texts(ERROR).join('\n')));
    }

    // mencoder copies FLAC into avi with a header of no rate, and ffmpeg
    // copies it with a chunk per sample: ffmpeg muxes it, coding that
    // stream anew (losslessly), and copies every other stream.
    void flacIntoAviIsCodedAnewByFFmpeg_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("coded"); // the call's audio codec options after " -acodec copy"
        // Stream numbers in -c:a:N count from 0 among the audio streams. A single FLAC file is
        // therefore a:0, and in the row with MP3 first the FLAC file becomes a:1.
        QTest::newRow("Xvid and FLAC") << "/o/a.avi" << "/t/v.avi" << QStringList{"/t/a.FLAC"} << "ffmpeg " << " -c:a:0 flac";
        QTest::newRow("Xvid and MP3") << "/o/a.avi" << "/t/v.avi" << QStringList{"/t/a.mp3"} << "mencoder " << "";
        // AC-3 mencoder copies with a byte rate of 4.6 MB a second: ffmpeg
        // muxes it, copied as it is; DTS mencoder copies right.
        QTest::newRow("Xvid and AC-3") << "/o/a.avi" << "/t/v.avi" << QStringList{"/t/a.ac3"} << "ffmpeg " << "";
        QTest::newRow("Xvid and DTS") << "/o/a.avi" << "/t/v.avi" << QStringList{"/t/a.dts"} << "mencoder " << "";
        // Here the FLAC path sits behind a KEEP: prefix, inside quotes and with a space in its
        // name. Its ending must still be recognised.
        QTest::newRow("H.264, MP3 and FLAC")
            << "/o/a.avi" << "/t/v.264" << QStringList{"/t/a.mp3", "\"KEEP:/t/b c.flac\""} << "ffmpeg " << " -c:a:1 flac";
        QTest::newRow("H.264 and MP3") << "/o/a.avi" << "/t/v.264" << QStringList{"/t/a.mp3"} << "ffmpeg " << "";
        // Re-encoding is tied to avi: the same FLAC file goes into mov through ffmpeg with no
        // codec option of its own.
        QTest::newRow("mov and FLAC") << "/o/a.mov" << "/t/v.264" << QStringList{"/t/a.flac"} << "ffmpeg " << "";
        QTest::newRow("mkv and FLAC") << "/o/a.mkv" << "/t/v.264" << QStringList{"/t/a.flac"} << "mkvmerge " << "";
    }
    void flacIntoAviIsCodedAnewByFFmpeg()
    {
        QFETCH(QString, output);
        QFETCH(QString, video);
        QFETCH(QStringList, audio);
        QFETCH(QString, tool);
        QFETCH(QString, coded);
        MessageRecorder messages;
        const QStringList list = muxingCalls(output, video, audio);
        // If several entries start with the tool's name, the last one is kept and checked.
        QString call;
        for (const QString &entry : list)
            if (entry.startsWith(tool))
                call = entry;
        QVERIFY2(!call.isEmpty(), qPrintable(list.join('\n') + messages.texts(ERROR).join('\n')));
        // The codec options belong to ffmpeg's syntax, so for mencoder and mkvmerge it is enough
        // that their call exists.
        if (tool != QLatin1String("ffmpeg "))
            return;
        const int copy = call.indexOf(QLatin1String(" -acodec copy"));
        QVERIFY2(copy > 0, qPrintable(call));
        // " -acodec copy" is 13 characters long, so the text right behind it is compared. The
        // order matters to ffmpeg: the option for one stream has to follow the general copy to
        // override it.
        QCOMPARE(call.mid(copy + 13, coded.size()), coded);
        // Needed for the rows with empty options, where the comparison above is of two empty
        // strings. The leading space keeps file names out of the count, as "c.flac" has a dot
        // before flac.
        QCOMPARE(call.count(QLatin1String(" flac")), coded.isEmpty() ? 0 : 1);
    }

    void tagsAreSortedByKind()
    {
        // The leftover value shows the difference between the two calls: it survives the first and
        // is gone after the second, so the lists are replaced and not appended to.
        QStringList video{"old"};
        QStringList subtitle;
        QStringList audio;
        QStringList container;
        // "Other;x" matches no kind and has to vanish. The first entry has "Video;" inside its
        // text, which is why it is expected among the video tags as well as the audio tags.
        const QStringList entries{"Audio;a;eng;has Video; inside", "Video;v;ger", "Subtitle;s;fre",
                                  "Container;t;g;c;", "Other;x"};
        splitTags(true, entries, video, subtitle, audio, container);
        QCOMPARE(video, QStringList{"old"}); // no tags: nothing touched
        splitTags(false, entries, video, subtitle, audio, container);
        QCOMPARE(video, (QStringList{"Audio;a;eng;has Video; inside", "Video;v;ger"}));
        QCOMPARE(audio, QStringList{"Audio;a;eng;has Video; inside"});
        QCOMPARE(subtitle, QStringList{"Subtitle;s;fre"});
        QCOMPARE(container, QStringList{"Container;t;g;c;"});
    }

    void tagOfAStream_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected"); // index into the entries, -1 for none
        // The path carries iId_3, which equals field 58 of entry 1. The KEEP: prefix stands
        // outside the quotes, and both have to be ignored.
        QTest::newRow("by id before name") << "KEEP:\"/t/film_iId_3_lang_en.ac3\"" << 1;
        QTest::newRow("by name") << "DEFAULT:/t/film_lang_en.ac3" << 0;
        // No entry has 7 as its id, so the lookup goes on to the names, where entry 2 contains
        // this whole path.
        QTest::newRow("unknown id falls back to name") << "/t/film_iId_7_lang_en.ac3" << 2;
        QTest::newRow("none") << "/t/other.ac3" << -1;
    }
    void tagOfAStream()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        QStringList entries;
        // The order fixes the indexes used in the data rows: each tagEntry adds exactly one
        // element, giving entries 0 to 3.
        entries << tagEntry("Audio", "named after /t/film_lang_en.ac3", "5");
        entries << tagEntry("Audio", "id three", "3");
        entries << tagEntry("Audio", "named after /t/film_iId_7_lang_en.ac3", "");
        // Only two fields, so field 58 does not exist here; the lookup has to check the length
        // before reading the id.
        entries << QStringLiteral("Audio;short entry without id");
        QCOMPARE(getTagForStream(path, entries), expected < 0 ? QString() : entries.at(expected));
        QCOMPARE(getTagForStream(path, {}), QString());
    }

    void chaptersOfOneSource()
    {
        // Source_1 is also the beginning of Source_12, so names must be compared up to the " :*: "
        // separator. A prefix test would return all three chapters for Source_1.
        const QString chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: One :*: x ### "
                                                "Source_12 :*: 00:00:05.000 :*: Twelve :*: x ### "
                                                "Source_1 :*: 00:01:00.000 :*: Two :*: x");
        QCOMPARE(chaptersForSource(chapters, QStringLiteral("Source_1")),
                 (QStringList{"Source_1 :*: 00:00:00.000 :*: One :*: x", "Source_1 :*: 00:01:00.000 :*: Two :*: x"}));
        QCOMPARE(chaptersForSource(chapters, QStringLiteral("Source_12")),
                 QStringList{"Source_12 :*: 00:00:05.000 :*: Twelve :*: x"});
        // An empty source name selects nothing, although every entry would pass a prefix test
        // against it.
        QVERIFY(chaptersForSource(chapters, QString()).isEmpty());
    }
};

// Runs the tests under QCoreApplication, so no display is needed; anything that creates a widget
// cannot be tested here.
QTEST_GUILESS_MAIN(TestMuxingCalls)
#include "tst_muxingcalls.moc"
