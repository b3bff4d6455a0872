/*
 * Checks the texts that the Matroska muxing generators produce: options for video, audio and
 * subtitle tracks, tag XML, covers, attachments, and the list of calls that makes up a job. Most
 * tests are table driven: a _data slot fills rows, and the slot of the same name builds a settings
 * object and an information entry, calls one generator and compares the command text and the
 * cleanup list with literals. Helpers at the top build those inputs, and a message recorder
 * catches the log and error lines. The last test runs the generated call with the real mkvmerge
 * and reads the file back, so it needs the tools and generated clips, while the others compare
 * text.
 */
#include "calls/muxing/MatroskaMuxing.h"
#include "calls/muxing/MatroskaTagXml.h"
#include "calls/muxing/MatroskaTracks.h"
#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "calls/video/VideoCallList.h"
#include "core/CommandText.h"
#include "core/helpers/OrderedEditions.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Stands between the parts of a GENERATE record, and in a whole call between the files of the
// cleanup part. The spaces belong to it. It must be defined before plainTags, which uses it while
// the globals of this file are initialised in order.
const QString lineSeparator = QStringLiteral(" :*: ");

// An information entry with the fields the Matroska muxer reads; changes is
// "field=value" texts.
QString infoEntry(const QStringList &changes = {})
{
    // The list first gets one empty text per field, so that the assignments below can go by index
    // and whatever is not set reaches the muxer as empty.
    QStringList fields;
    for (int i = 0; i < CallInfo::Count; ++i)
        fields << QString();
    // The defaults describe a progressive 25 fps encode of the whole of Source_1, so a row names
    // only what differs from that. "50/25" is a frame count and a rate: rows with this default
    // expect 25fps.
    fields[CallInfo::Kind] = QStringLiteral("INFOS");
    fields[CallInfo::AspectRatio] = QStringLiteral("1");
    fields[CallInfo::SourceTitle] = QStringLiteral("Source_1");
    fields[CallInfo::FrameCountAndRate] = QStringLiteral("50/25");
    fields[CallInfo::ChapterSelection] = QStringLiteral("0-0");
    fields[CallInfo::InterlacedOutput] = QStringLiteral("false");
    fields[CallInfo::MkvmergeVersion] = QStringLiteral("74.0.0");
    fields[CallInfo::InterlacedAvc] = QStringLiteral("false");
    fields[CallInfo::Encoder] = QStringLiteral("x264Model");
    // The text before the first "=" is the field's number, the rest its value: "21=5.3.0" puts
    // 5.3.0 into field 21, and "21=" empties that field. A later "=" stays in the value. The index
    // isn't checked, and a text that is no number turns into 0 and overwrites field 0.
    for (const QString &change : changes)
        fields[change.section(QLatin1Char('='), 0, 0).toInt()] = change.section(QLatin1Char('='), 1);
    return joinCallInfos(fields);
}

// The settings snapshot of a test: "name" sets a flag, "name=value" a text.
MiscModelJobElement miscWith(const QStringList &settings)
{
    // Without a setting, intermediate files belong in /t and output in /o. The expected texts of
    // the tests rely on these two folders, so a change here alters many rows.
    MiscModelJobElement misc;
    misc.defaultTempPath = QStringLiteral("/t");
    misc.outputDir = QStringLiteral("/o");
    for (const QString &setting : settings) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        // The tables map a setting's name to a member of the local misc, so one assignment through
        // the pointer serves every name. A new setting needs an entry in one of them before a row
        // can use it.
        const QHash<QString, bool *> flags{{"keepIntermediate", &misc.keepIntermediate},
                                           {"signalPAROne", &misc.signalPAROne},
                                           {"disableMkvHeadCompression", &misc.disableMkvHeadCompression},
                                           {"addChapterTime", &misc.addChapterTime},
                                           {"mkvClusterSeek", &misc.mkvClusterSeek},
                                           {"mkvNoSimpleBlocks", &misc.mkvNoSimpleBlocks},
                                           {"mkvNoLacing", &misc.mkvNoLacing},
                                           {"mkvNoCueDur", &misc.mkvNoCueDur},
                                           {"mkvNoCueRelPos", &misc.mkvNoCueRelPos},
                                           {"splitOutput", &misc.splitOutput},
                                           {"linkMkvFiles", &misc.linkMkvFiles},
                                           {"createSampleFile", &misc.createSampleFile},
                                           {"audioLangPassthrough", &misc.audioLangPassthrough}};
        // These settings take what follows the first "=", so a value may hold further equals
        // signs, spaces and quotes: "splitOutputEach=700" stores 700.
        const QHash<QString, QString *> texts{{"splitOutputEach", &misc.splitOutputEach},
                                              {"customMkvmergeAddition", &misc.customMkvmergeAddition},
                                              {"tagAdditionValue", &misc.tagAdditionValue}};
        // A flag is set to true whatever follows its name, so a row can't switch one off by a
        // value. An unknown name ends the program, as a misspelt setting would otherwise leave a
        // row testing the defaults without notice.
        if (flags.contains(name))
            *flags.value(name) = true;
        else if (texts.contains(name))
            *texts.value(name) = value;
        else
            qFatal("unknown setting %s", qPrintable(name));
    }
    return misc;
}

// Builds the expected GENERATE record for a tag file: the keyword, the path, then each line of the
// XML, all joined by the separator. simpleTags alternates name and value, so {"Genre", "Drama"}
// gives one Simple block. Nothing is escaped here: a caller passes the texts as they should stand
// in the XML.
QString tagXmlRecord(const QString &path, const QStringList &simpleTags)
{
    QStringList lines{"<Tags>", "<Tag>"};
    // Steps by pairs; the bound i + 1 leaves out a last name that has no value instead of reading
    // past the end of the list.
    for (int i = 0; i + 1 < simpleTags.size(); i += 2)
        lines << "<Simple>" << "<Name>" + simpleTags.at(i) + "</Name>" << "<String>" + simpleTags.at(i + 1) + "</String>"
              << "</Simple>";
    // The lines are joined with the same separator that stands between path and content. Whoever
    // writes the file therefore takes the second part as the path and all later ones as lines, as
    // the last test does.
    lines << "</Tag>" << "</Tags>";
    return QStringLiteral("GENERATE :*: ") + path + lineSeparator + lines.join(lineSeparator);
}

// The record expected for /o/film.mkv with no title, genre, comment or additions: the file takes
// the output's base name and lies in the temporary folder.
const QString plainTags = tagXmlRecord("/t/film_JOBID.tag.xml", {"Encoding Gui", "Vidrax 2014.02.25.2"});

} // namespace

// Qt Test runs the private slots in their order here. A slot ending in _data runs before the slot
// of the same name and gives it its rows, so the two names must stay in step. The tests don't hand
// results to each other; what one sets globally, such as an ordered edition, it takes back itself.
class TestMkvMuxing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once and before the tests, so that file types can be
    // told by extension in all of them.
    void initTestCase() { loadResources(); } // the extension lists

    // ---- video tracks

    void videoTrackPart_data()
    {
        // video holds the information entry first and the files after it; tag is one
        // "Video;name;language" text or empty; part is the exact option text including its leading
        // space; cleanup lists, quoted, the files to delete once muxed.
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("cleanup");

        // Ends right after "0:", so that each row appends its own rate and whatever follows it.
        // Track 0 is the id of a raw stream; the Matroska rows below use 1.
        const QString raw = QStringLiteral(" -d 0 --default-track 0:yes --default-duration 0:");
        const QString rawTail = QStringLiteral(" --no-chapters --compression -1:none --forced-track 0:no"
                                               " --no-audio --no-subtitles \"/t/v.264\"");
        // The base case: no changed field and no setting. The file has no KEEP: mark, so it counts
        // as the job's own and is listed for deletion.
        QTest::newRow("raw H.264") << QStringList{infoEntry(), "/t/v.264"} << QStringList() << QString()
                                   << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        // mkvmerge's "i" unit counts fields a second, so 25 pictures become 50i.
        QTest::newRow("interlaced encode doubles the rate")
            << QStringList{infoEntry({"20=true"}), "/t/v.264"} << QStringList() << QString()
            << raw + "50i --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        // Field 20 alone would give 50i, as in the row above. With field 27 set as well and
        // "extract" in place of an encoder name, the stream was not encoded by the job, and the
        // rate stays at 25fps.
        QTest::newRow("PAFF passed through keeps it")
            << QStringList{infoEntry({"20=true", "27=true", "29=extract"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        // This row and the next one pin the boundary: up to 5.3.0 an interlaced picture gets the
        // plain 25fps, from 5.3.1 on it gets 50i.
        QTest::newRow("5.3.0 knows no field unit")
            << QStringList{infoEntry({"20=true", "21=5.3.0"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        QTest::newRow("5.3.1 does")
            << QStringList{infoEntry({"20=true", "21=5.3.1"}), "/t/v.264"} << QStringList() << QString()
            << raw + "50i --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        // Three things at once: the id 2 from field 4 appears in every option that names a track,
        // the rounded 23.976023 becomes the exact fraction 24000/1001, and KEEP: is stripped from
        // the path and keeps the file out of the cleanup list. The path has a space, so its quotes
        // must survive.
        QTest::newRow("NTSC film in mp4, analysed id")
            << QStringList{infoEntry({"4=2", "7=100/23.976023"}), "KEEP:\"/t/my film.mp4\""} << QStringList()
            << QString()
            << " --default-track 2:yes --default-duration 2:24000/1001fps --no-chapters --compression -1:none"
               " --forced-track 2:no --no-audio --no-subtitles \"/t/my film.mp4\""
            << QStringList();
        // Twice 29.970 is 59.94, written as a decimal and not as a fraction. Matroska input has
        // neither -d nor --fourcc, and its track id is 1.
        QTest::newRow("interlaced MPEG-4 in Matroska")
            << QStringList{infoEntry({"20=true", "7=50/29.970"}), "/t/v.mkv"} << QStringList() << QString()
            << " --default-track 1:yes --default-duration 1:59.94i --no-chapters --compression -1:none"
               " --forced-track 1:no --no-audio --no-subtitles \"/t/v.mkv\""
            << QStringList{"\"/t/v.mkv\""};
        // mkvmerge's reader of MPEG-1/2 video takes an "i" rate as pictures
        // a second: doubled, the picture would last half as long. Its other
        // readers take fields a second (the AVI's native MPEG-4 included).
        QTest::newRow("interlaced MPEG-2 stream")
            << QStringList{infoEntry({"20=true", "7=50/29.970"}), "/t/v.m2v"} << QStringList() << QString()
            << " -d 0 --default-track 0:yes --default-duration 0:30000/1001i --no-chapters --compression -1:none"
               " --forced-track 0:no --no-audio --no-subtitles \"/t/v.m2v\""
            << QStringList{"\"/t/v.m2v\""};
        // The doubled rate holds here too, unlike for the .m2v stream above. The avi input also
        // gets --engage native_mpeg4, placed between the rate and --no-chapters.
        QTest::newRow("interlaced MPEG-4 in avi")
            << QStringList{infoEntry({"20=true", "7=50/29.970"}), "/t/v.avi"} << QStringList() << QString()
            << " -d 0 --default-track 0:yes --default-duration 0:59.94i --engage native_mpeg4 --no-chapters"
               " --compression -1:none --forced-track 0:no --no-audio --no-subtitles \"/t/v.avi\""
            << QStringList{"\"/t/v.avi\""};
        // With field 16 true, "--compression -1:none" is missing from the text, so mkvmerge may
        // compress headers. The pixel aspect ratio 64:45 is written with a slash, as
        // --aspect-ratio-factor wants a fraction.
        QTest::newRow("header compression allowed, PAR shown")
            << QStringList{infoEntry({"16=true", "1=64:45"}), "/t/v.m4v"} << QStringList() << QString()
            << " --default-track 0:yes --default-duration 0:25000/1000fps --aspect-ratio-factor 0:64/45"
               " --fourcc 0:MP4V --no-chapters --forced-track 0:no --no-audio --no-subtitles \"/t/v.m4v\""
            << QStringList{"\"/t/v.m4v\""};
        // A ratio of 1:1 is written out with the signalPAROne setting. The rows that leave the
        // ratio at its default of 1 carry no --aspect-ratio-factor at all.
        QTest::newRow("PAR one signalled")
            << QStringList{infoEntry({"1=1:1"}), "/t/v.264"} << QStringList{"signalPAROne"} << QString()
            << raw + "25fps --aspect-ratio-factor 0:1/1 --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        // Five entries, of which two show in the call: the timecode file before the video and the
        // video itself. The QP file and the later .tc file are left out of the command but still
        // deleted. Stretch 25-24 in the file name becomes the factor 24/25 after a delay of 0. In
        // the tag, quotes are escaped and the old Hebrew code iw becomes he.
        QTest::newRow("timecodes, QP file, stretch and a tag")
            << QStringList{infoEntry(), "\"/t/tc file.txt\"", "/t/v.qp", "/t/v__VdxMkvStretch_25-24V.264",
                           "/t/late.tc"}
            << QStringList{"disableMkvHeadCompression"} << "Video;the \"best\" | cut;iw"
            << " -d 0 --default-track 0:yes --track-name 0:\"the \\\"best\\\" | cut\" --language 0:he"
               " --sync 0:0,24/25 --default-duration 0:25fps --fourcc 0:MP4V --no-chapters --compression -1:none"
               " --forced-track 0:no --no-audio --no-subtitles --timecodes 0:\"/t/tc file.txt\""
               " \"/t/v__VdxMkvStretch_25-24V.264\""
            << QStringList{"\"/t/tc file.txt\"", "\"/t/v.qp\"", "\"/t/v__VdxMkvStretch_25-24V.264\"",
                           "\"/t/late.tc\""};
        // Matroska's roll turns counter-clockwise: a track shown a quarter
        // turn clockwise has -90, as players read it back.
        QTest::newRow("passed through, shown a quarter turn clockwise")
            << QStringList{infoEntry({"30=90"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V --projection-pose-roll 0:-90" + rawTail << QStringList{"\"/t/v.264\""};
        // Half a turn is the same in both directions, so 180 keeps its sign.
        QTest::newRow("passed through, shown upside down")
            << QStringList{infoEntry({"30=180"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V --projection-pose-roll 0:180" + rawTail << QStringList{"\"/t/v.264\""};
        // 270 degrees clockwise equal 90 counter-clockwise, so the roll is 360 - 270 = 90 and not
        // -270.
        QTest::newRow("passed through, shown a quarter turn counter-clockwise")
            << QStringList{infoEntry({"30=270"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V --projection-pose-roll 0:90" + rawTail << QStringList{"\"/t/v.264\""};
        // The same quarter turn as above, with a version of 16.0.0: the option must be missing
        // altogether, as an mkvmerge that doesn't know it would refuse the whole call.
        QTest::newRow("mkvmerge before 17 writes no roll")
            << QStringList{infoEntry({"30=90", "21=16.0.0"}), "/t/v.264"} << QStringList() << QString()
            << raw + "25fps --fourcc 0:MP4V" + rawTail << QStringList{"\"/t/v.264\""};
        // vpxenc's VP8 holds alt-ref frames as packets of their own: a slot
        // each would push the pictures late. VP9 packs them with a picture.
        QTest::newRow("VP8 from vpxenc keeps its times")
            << QStringList{infoEntry(), "/t/v.vp8"} << QStringList() << QString()
            << " -d 0 --default-track 0:yes --no-chapters --compression -1:none --forced-track 0:no"
               " --no-audio --no-subtitles \"/t/v.vp8\""
            << QStringList{"\"/t/v.vp8\""};
        // The counterpart of the VP8 row: here the rate is written, as 25000/1000fps, because one
        // packet is one picture.
        QTest::newRow("VP9 from vpxenc has one picture a packet")
            << QStringList{infoEntry(), "/t/v.vp9"} << QStringList() << QString()
            << " -d 0 --default-track 0:yes --default-duration 0:25000/1000fps --no-chapters --compression -1:none"
               " --forced-track 0:no --no-audio --no-subtitles \"/t/v.vp9\""
            << QStringList{"\"/t/v.vp9\""};
        // Each file gets its own full set of options, as mkvmerge applies them to the file that
        // follows. Only the first track is marked default. Both ids are 1, since ids count within
        // a file. The first file is kept by its mark, the second is deleted.
        QTest::newRow("second track is no default")
            << QStringList{infoEntry(), "KEEP:/t/a.mkv", "/t/b.mkv"} << QStringList() << QString()
            << " --default-track 1:yes --default-duration 1:25000/1000fps --no-chapters --compression -1:none"
               " --forced-track 1:no --no-audio --no-subtitles \"/t/a.mkv\""
               " --default-track 1:no --default-duration 1:25000/1000fps --no-chapters --compression -1:none"
               " --forced-track 1:no --no-audio --no-subtitles \"/t/b.mkv\""
            << QStringList{"\"/t/b.mkv\""};
    }
    // Compares the whole text and not parts of it, so the order of the options and each space
    // count.
    void videoTrackPart()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, settings);
        QFETCH(QString, tag);
        QFETCH(QString, part);
        QFETCH(QStringList, cleanup);
        // The generator writes its results into these three: calls to run before the muxing, files
        // to delete, and the option text. They start empty so that the comparisons see this call's
        // output alone.
        QStringList callList;
        QStringList cleanupList;
        QString call;
        // The output name and the temporary folder matter for files the part would have to create.
        // The chapter text is empty here, so none is needed.
        QVERIFY(generateMkvVideoPart(false, video, tag.isEmpty() ? QStringList() : QStringList{tag},
                                     QStringLiteral("/o/film.mkv"), QStringLiteral("/t"), callList, cleanupList,
                                     QString(), call, miscWith(settings)));
        QCOMPARE(call, part);
        QCOMPARE(cleanupList, cleanup);
        // A video part without chapters must not ask for a file to be generated first.
        QVERIFY(callList.isEmpty());
        // Every part splits back into whole arguments.
        QString error;
        // The text starts with an option, so a program name is put in front to make it a full
        // command. This finds broken quoting that a literal with the same mistake would let
        // through.
        QVERIFY(!CommandText::splitArguments(QStringLiteral("mkvmerge") + call, &error).isEmpty());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void chaptersOfTheSource_data()
    {
        // content is the chapter file as one text with plain line breaks, in the simple CHAPTERnn
        // form.
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("addTime");
        QTest::addColumn<QString>("content");
        const QString chapters = QStringLiteral("CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n"
                                                "CHAPTER02=00:01:00.000\nCHAPTER02NAME=Closing");
        QTest::newRow("whole source") << "0-0" << false << chapters;
        // The test moves the listed times to 30 s and 60 s for this row. The first one is taken
        // off both, so the chapters start at 0 and 30 s, as the picture does when it begins at
        // chapter 2.
        QTest::newRow("from chapter 2") << "2-3" << false
                                        << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\n"
                                           "CHAPTER02=00:00:30.000\nCHAPTER02NAME=Closing";
        // The time added to a name is the chapter's own time in the output, written exactly like
        // the one in the line before.
        QTest::newRow("names with times") << "0-0" << true
                                          << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening - 00:00:00.000\n"
                                             "CHAPTER02=00:01:00.000\nCHAPTER02NAME=Closing - 00:01:00.000";
    }
    // Runs the video part with a chapter list and checks the three places where it shows: the
    // record that creates the chapter file, the options that read it, and the cleanup list.
    void chaptersOfTheSource()
    {
        QFETCH(QString, selection);
        QFETCH(bool, addTime);
        QFETCH(QString, content);
        // Entries are divided by " ### " and hold source, time, name and a fourth text. Source_12
        // begins with Source_1, so a comparison by prefix would let "Elsewhere" slip in; the names
        // must match in full.
        QString source = QStringLiteral("Source_1 :*: 00:00:%1 :*: Opening :*: eng ### "
                                        "Source_12 :*: 00:00:10.000 :*: Elsewhere :*: eng ### "
                                        "Source_1 :*: 00:01:%2 :*: Closing :*: eng");
        // %1 and %2 are the seconds of the first and the last entry: 30.000 and 00.000 give
        // 00:00:30 and 00:01:00, the other case gives 00:00:00 and 00:01:00.
        if (selection == QLatin1String("2-3"))
            source = source.arg("30.000", "00.000");
        else
            source = source.arg("00.000", "00.000");
        QStringList callList;
        QStringList cleanupList;
        QString call;
        QStringList settings{"keepIntermediate"};
        if (addTime)
            settings << "addChapterTime";
        // The output name has a space, which the chapter file inherits, so the path has to be
        // quoted in the call and in the cleanup list.
        QVERIFY(generateMkvVideoPart(false, {infoEntry({"14=" + selection}), "/t/v.264"}, {},
                                     QStringLiteral("/o/my film.mkv"), QStringLiteral("/o"), callList, cleanupList,
                                     source, call, miscWith(settings)));
        // Within the record the path stands without quotes, as the separator alone divides the
        // parts. The _JOBID in it is a placeholder that gets a job's own id later.
        QCOMPARE(callList, QStringList{"GENERATE :*: /o/my film_JOBID.chp :*: " + content});
        // The options must stand where --no-chapters would, before --compression. The character
        // set comes first, since mkvmerge applies it to the chapter file named after it.
        QVERIFY(call.contains(" --chapter-charset UTF-8 --chapters \"/o/my film_JOBID.chp\" --compression"));
        QVERIFY(!call.contains("--no-chapters"));
        // The chapter file is deleted after muxing along with the video, also with
        // keepIntermediate set.
        QCOMPARE(cleanupList, (QStringList{"\"/t/v.264\"", "\"/o/my film_JOBID.chp\""}));
    }

    // An input whose analysis found an ordered edition gives its chapters
    // itself, where it is converted whole: mkvmerge reads the edition from
    // it. A range of it, added times or a file changed since take the
    // chapters as listed.
    void orderedEditionOfTheInput_data()
    {
        // fromInput tells which of two ways is expected: the input itself read for its chapters,
        // or a chapter file made from the list. "1-2" names both chapters of the list and so
        // counts as the whole source, while "2-2" is a range.
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("addTime");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("fromInput");
        QTest::newRow("whole") << "0-0" << false << false << true;
        QTest::newRow("every chapter") << "1-2" << false << false << true;
        QTest::newRow("a range") << "2-2" << false << false << false;
        QTest::newRow("names with times") << "0-0" << true << false << false;
        QTest::newRow("changed since its analysis") << "0-0" << false << true << false;
    }
    // Marks a real file as having an ordered edition, generates the video part and checks which
    // way the chapters took. The file has to exist, as the state it had when marked must be
    // comparable with the one found later.
    void orderedEditionOfTheInput()
    {
        QFETCH(QString, selection);
        QFETCH(bool, addTime);
        QFETCH(bool, changed);
        QFETCH(bool, fromInput);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("ordered file.mkv"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("ordered") > 0);
        file.close();
        // The mark is kept outside this test, under the file's path, and is taken back after the
        // call so that nothing of it stays behind.
        OrderedEditions::setOrdered(input, true);
        // Appending after the mark was set makes the file differ from the analysed one. The mark
        // then no longer counts, and the chapters come from the list.
        if (changed) {
            QVERIFY(file.open(QIODevice::Append) && file.write(" and more") > 0);
            file.close();
        }
        // The input's path reaches the generator only here, as the fourth text of each chapter.
        // Both %1 are filled by the single arg call.
        const QString chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Part A :*: %1 ### "
                                                "Source_1 :*: 00:00:08.000 :*: Part B :*: %1")
                                     .arg(input);
        QStringList callList;
        QStringList cleanupList;
        QString call;
        QVERIFY(generateMkvVideoPart(false, {infoEntry({"14=" + selection}), "/t/v.264"}, {}, "/o/f.mkv", "/t",
                                     callList, cleanupList, chapters, call,
                                     miscWith(addTime ? QStringList{"addChapterTime"} : QStringList())));
        OrderedEditions::setOrdered(input, false);
        // The switches turn off audio, video, subtitles, buttons and attachments, and both kinds
        // of tags, so that only the chapters are left to take from the input. It is named last,
        // after the video track.
        const QString ownChapters = " -A -D -S -B -M --no-track-tags --no-global-tags \"" + input + "\"";
        QCOMPARE(call.endsWith(ownChapters), fromInput);
        // The trailing space and the two dashes matter: "--no-chapters" doesn't contain this text,
        // so only the option that names a chapter file matches. With the line above and below, a
        // mixture of both ways fails.
        QCOMPARE(call.contains("--chapters "), !fromInput);
        QCOMPARE(callList.isEmpty(), fromInput);
    }

    // An empty version text must not stop the muxing: options that depend on a version are left
    // out, an error is reported, and the call goes on without them.
    void versionMissing()
    {
        MessageRecorder messages;
        QString call;
        mkvDisableCue(false, {infoEntry({"21="})}, miscWith({"mkvNoCueDur", "mkvNoCueRelPos"}), call);
        QVERIFY(call.isEmpty());
        QStringList callList;
        QStringList cleanupList;
        QVERIFY(generateMkvVideoPart(false, {infoEntry({"21=", "20=true"}), "/t/v.264"}, {}, "/o/f.mkv", "/t",
                                     callList, cleanupList, QString(), call, miscWith({})));
        // Field 20 asks for interlaced output, but without a known version the field unit isn't
        // used, and the rate stays at 25fps instead of 50i.
        QVERIFY(call.contains(" --default-duration 0:25fps "));
        // The numbers at the end tell the two places apart: (4) comes from the cue options called
        // first, (3) from the video part. The comparison also proves that each reports once.
        QCOMPARE(messages.texts(ERROR), (QStringList{"Aborting,.. found no version info for mkvextract!(4)",
                                                     "Aborting,.. found no version info for mkvextract!(3)"}));
    }

    // An entry without fields leaves nothing to go by. The generator still returns true and leaves
    // the text empty, so the recorded error is the only sign of the problem; a caller can't rely
    // on the return value here.
    void emptyInformationEntry()
    {
        MessageRecorder messages;
        QString call;
        QStringList callList;
        QStringList cleanupList;
        QVERIFY(generateMkvVideoPart(false, {QString(), "/t/v.264"}, {}, "/o/f.mkv", "/t", callList, cleanupList,
                                     QString(), call, miscWith({})));
        QCOMPARE(call, QString());
        QCOMPARE(messages.texts(ERROR), QStringList{"Something went wrong during mkv-muxing-call generation!"});
    }

    void paffPassthroughIsNoticed_data()
    {
        // Both rows describe the same interlaced stream and differ only in the encoder text, which
        // alone decides between keeping the rate and doubling it.
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("notice");
        // 29.97 stays as it is for a stream passed through; encoded, it becomes 2 x 29.97 = 59.94
        // with the field unit.
        QTest::newRow("passed through") << "extract" << "29.97fps" << true;
        QTest::newRow("encoded") << "x264Model" << "59.94i" << false;
    }
    // Covers the log line that goes with the unchanged rate. The recorder must exist before the
    // generator runs, or the line would be missed.
    void paffPassthroughIsNoticed()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, rate);
        QFETCH(bool, notice);
        MessageRecorder messages;
        QString call;
        QStringList callList;
        QStringList cleanupList;
        QVERIFY(generateMkvVideoPart(false, {infoEntry({"20=true", "27=true", "7=50/29.97", "29=" + encoder}),
                                             "/t/v.h264"},
                                     {}, "/o/f.mkv", "/t", callList, cleanupList, QString(), call, miscWith({})));
        // The colon before and the space after the rate make it match as a whole, so that 29.97fps
        // can't be found inside a longer number.
        QVERIFY2(call.contains(" --default-duration 0:" + rate + " "), qPrintable(call));
        QCOMPARE(messages.contains(LOG, "Not changing fps-extension to 'i'"), notice);
    }

    void cueOptions_data()
    {
        // The rows stand on both sides of 5.9.0, the first version for which the two options are
        // expected. 74.0.0 makes sure that versions are compared as numbers: as text, "74" would
        // sort before "8" but so would "5.10" before "5.9".
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("options");
        QTest::newRow("5.8.0") << "5.8.0" << "";
        QTest::newRow("5.9.0") << "5.9.0" << " --engage no_cue_duration --engage no_cue_relative_position";
        QTest::newRow("74") << "74.0.0" << " --engage no_cue_duration --engage no_cue_relative_position";
    }
    void cueOptions()
    {
        QFETCH(QString, version);
        QFETCH(QString, options);
        QString call;
        mkvDisableCue(false, {infoEntry({"21=" + version})}, miscWith({"mkvNoCueDur", "mkvNoCueRelPos"}), call);
        QCOMPARE(call, options);
        // Emptied so that the second result stands alone, whether the function appends or assigns.
        call.clear();
        // With true as the first argument nothing is written, whatever the version and the
        // settings say.
        mkvDisableCue(true, {infoEntry({"21=" + version})}, miscWith({"mkvNoCueDur", "mkvNoCueRelPos"}), call);
        QCOMPARE(call, QString());
    }

    // ---- audio and subtitle tracks

    void audioTrackParts_data()
    {
        // Each audio text may carry marks in front of the path and a tag after " ### ". cleanup
        // keeps the order of the tracks and leaves out those marked KEEP:.
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("webm");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("cleanup");
        // The options every track ends with, so that an audio file gives nothing but its sound.
        // The path follows directly, hence the space at the end.
        const QString tail = QStringLiteral(" --no-video --no-subtitles --no-chapters ");
        // With no mark on any track the first one becomes the default, so that there is always
        // exactly one in this case.
        QTest::newRow("first is default without DEFAULT")
            << QStringList{"/t/a.ac3", "/t/b.ac3"} << QStringList() << false
            << " --default-track 0:yes --forced-track 0:no -a 0" + tail + "\"/t/a.ac3\""
                   " --default-track 0:no --forced-track 0:no -a 0" + tail + "\"/t/b.ac3\""
            << QStringList{"\"/t/a.ac3\"", "\"/t/b.ac3\""};
        // A DEFAULT: mark takes the role from the first track, which now gets "no". Marks can be
        // chained in front of a quoted path and are all removed from it.
        QTest::newRow("DEFAULT picks the track")
            << QStringList{"/t/a.ac3", "DEFAULT:KEEP:\"/t/b c.ac3\""} << QStringList() << false
            << " --default-track 0:no --forced-track 0:no -a 0" + tail + "\"/t/a.ac3\""
                   " --default-track 0:yes --forced-track 0:no -a 0" + tail + "\"/t/b c.ac3\""
            << QStringList{"\"/t/a.ac3\""};
        // Delay and stretch are read from the file name. The delay is found after a space as well
        // as after an underscore, and -120 keeps its sign. A delay of 0 is still written when a
        // stretch follows, because --sync takes the factor only after a delay.
        QTest::newRow("delay and stretch")
            << QStringList{"/t/a_DELAY -120ms__VdxMkvStretch_25-24V.ac3", "/t/b_DELAY_0ms__VdxMkvStretch_25-24V.ac3",
                           "/t/c_DELAY_40ms__VdxMkvStretch_25-1V.ac3"}
            << QStringList() << false
            << " --default-track 0:yes --sync 0:-120,24/25 --forced-track 0:no -a 0" + tail
                   + "\"/t/a_DELAY -120ms__VdxMkvStretch_25-24V.ac3\""
                   " --default-track 0:no --sync 0:0,24/25 --forced-track 0:no -a 0" + tail
                   + "\"/t/b_DELAY_0ms__VdxMkvStretch_25-24V.ac3\""
                   " --default-track 0:no --sync 0:40,25 --forced-track 0:no -a 0" + tail
                   + "\"/t/c_DELAY_40ms__VdxMkvStretch_25-1V.ac3\""
            << QStringList{"\"/t/a_DELAY -120ms__VdxMkvStretch_25-24V.ac3\"",
                           "\"/t/b_DELAY_0ms__VdxMkvStretch_25-24V.ac3\"",
                           "\"/t/c_DELAY_40ms__VdxMkvStretch_25-1V.ac3\""};
        // The marks turn into options, such as --aac-is-sbr 0:1 and --forced-track 0:yes. In the
        // track name the double quotes are escaped, while the apostrophe and the bar can stay as
        // they are within them. The .mov input has no -a 0.
        QTest::newRow("markers, mov, tag with hostile name")
            << QStringList{"HE-AAC:KEEPHEAD:FORCED:/t/a.mov ### Audio;Director's \"cut\" | more;eng"}
            << QStringList() << false
            << " --track-name 0:\"Director's \\\"cut\\\" | more\" --language 0:eng --default-track 0:yes"
               " --aac-is-sbr 0:1 --forced-track 0:yes --compression -1:none" + tail + "\"/t/a.mov\""
            << QStringList{"\"/t/a.mov\""};
        // No tag is given, so the language comes from _lang_iw in the file name and is written as
        // he. The second setting adds --compression -1:none right before the common options.
        QTest::newRow("language from the name, head compression off")
            << QStringList{"/t/a_lang_iw.ac3"} << QStringList{"audioLangPassthrough", "disableMkvHeadCompression"}
            << false << " --language 0:he --default-track 0:yes --forced-track 0:no -a 0 --compression -1:none" + tail
                   + "\"/t/a_lang_iw.ac3\""
            << QStringList{"\"/t/a_lang_iw.ac3\""};
        // Both sources of a language are present, the tag and the file name, and neither may show,
        // nor the track name. The tag text must still be cut from the path.
        QTest::newRow("webm leaves tags out")
            << QStringList{"/t/a_lang_de.ogg ### Audio;name;ger"} << QStringList{"audioLangPassthrough"} << true
            << " --default-track 0:yes --forced-track 0:no -a 0" + tail + "\"/t/a_lang_de.ogg\""
            << QStringList{"\"/t/a_lang_de.ogg\""};
    }
    // Generates the audio part for all tracks of a row in one call, as the default flag depends on
    // the tracks together.
    void audioTrackParts()
    {
        QFETCH(QStringList, audio);
        QFETCH(QStringList, settings);
        QFETCH(bool, webm);
        QFETCH(QString, part);
        QFETCH(QStringList, cleanup);
        const MiscModelJobElement misc = miscWith(settings);
        MessageRecorder messages;
        QString call;
        QStringList cleanupList;
        // The language setting is passed twice, on its own and within misc; taking it from misc
        // keeps both in agreement.
        QVERIFY(generateMkvAudioPart(audio, {}, cleanupList, webm, call, misc.audioLangPassthrough, misc));
        QCOMPARE(call, part);
        QCOMPARE(cleanupList, cleanup);
        // The notice must appear for webm and must not appear in any other row.
        QCOMPARE(messages.contains(LOG, QStringLiteral("Ignoring audio tags since webm doesn't support them!")), webm);
    }

    // The track's own tag is empty after " ### ", so the tag is looked up in the separate list,
    // where the fourth field names the file. Its language fre is used and not the en of the file
    // name.
    void audioTagFoundByName()
    {
        QString call;
        QStringList cleanupList;
        QVERIFY(generateMkvAudioPart({"/t/x_lang_en.ac3 ### "}, {"Audio;Commentary;fre;/t/x_lang_en.ac3"},
                                     cleanupList, false, call, false, miscWith({})));
        QVERIFY2(call.startsWith(" --track-name 0:\"Commentary\" --language 0:fre --default-track 0:yes"),
                 qPrintable(call));
    }

    void subtitleTrackParts_data()
    {
        // queue holds subtitle entries divided by " ### ", each with fields divided by ":*,*:". A
        // tag is "Subtitle;name;language;" followed by the entry it belongs to.
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("cleanup");
        QTest::addColumn<int>("leadIn"); // ms every track of the file is moved later by
        // Fills an entry up to 22 fields. The filler carries its own index, x8 for field 8, so a
        // generator that reads a wrong field would show which one it took.
        const auto entry = [](const QStringList &front) {
            QStringList fields = front;
            while (fields.size() < 22)
                fields << QStringLiteral("x%1").arg(fields.size());
            return fields.join(QStringLiteral(":*,*:"));
        };
        // As the rows show, the fields used are: 0 the file, 1 whether it is burned into the
        // picture, 2 the character set, 3 forced, 4 whether to delete it after muxing, and 6
        // default. Here 3 is true and 4 and 6 are false, hence forced, not default and no cleanup.
        const QString srt = entry({"/t/s_lang_iw.srt", "false", "UTF-8", "true", "false", "/in/f.mkv", "false", "true"});
        const QString idx = entry({"/t/v.idx", "false", "cp1252", "false", "true", "/in/f.mkv", "true", "false"});
        // Field 4 asks for deletion, but the entry is burned in: it gives neither a track nor a
        // cleanup entry from this part.
        const QString burned = entry({"/t/b.srt", "true", "UTF-8", "false", "true", "/in/f.mkv", "true", "true"});
        const QString tail = QStringLiteral(" --no-video --no-audio --no-chapters");
        QTest::newRow("language from the name")
            << srt << QStringList()
            << " --forced-track 0:yes --default-track 0:no" + tail + " --language 0:he --sub-charset 0:UTF-8"
                   " \"/t/s_lang_iw.srt\""
            << QStringList() << 0;
        // An .idx file holds only the index and the pictures are in the .sub of the same name, so
        // both must go. The cp1252 of the entry is not written, as the track has no text to
        // decode.
        QTest::newRow("idx deleted with its sub, no charset, burned skipped")
            << idx + " ### " + burned << QStringList()
            << " --forced-track 0:no --default-track 0:yes --compression -1:none" + tail + " \"/t/v.idx\""
            << QStringList{"\"/t/v.idx\"", "\"/t/v.sub\""} << 0;
        // A DVB subtitle the job copied into a Matroska file: its language
        // and flags, no character set, and it goes once muxed.
        const QString mks = entry({"/t/rec.track_258_lang_ger.mks", "false", "UTF-8", "false", "true", "/in/rec.ts",
                                   "true", "false"});
        QTest::newRow("stream copied into a Matroska file")
            << mks << QStringList()
            << " --forced-track 0:no --default-track 0:yes --compression -1:none" + tail
                   + " --language 0:ger \"/t/rec.track_258_lang_ger.mks\""
            << QStringList{"\"/t/rec.track_258_lang_ger.mks\""} << 0;
        // A copy on the input's clock, tagged with where the picture starts
        // on it, goes where the picture goes: the delay plus the lead-in.
        const QString timed = entry({"/t/rec.track_258_lang_ger_DELAY_-2930ms.mks", "false", "UTF-8", "false", "true",
                                     "/in/rec.ts", "true", "false"});
        // The name says -2930 ms and the lead-in is 1530 ms, so the track moves by -2930 + 1530 =
        // -1400.
        QTest::newRow("copy on the input's clock, the sound 1.53 s ahead of the picture")
            << timed << QStringList()
            << " --forced-track 0:no --default-track 0:yes --compression -1:none" + tail
                   + " --sync 0:-1400 --language 0:ger \"/t/rec.track_258_lang_ger_DELAY_-2930ms.mks\""
            << QStringList{"\"/t/rec.track_258_lang_ger_DELAY_-2930ms.mks\""} << 1530;
        // Here the two cancel out, -2930 + 2930 = 0, and the option is left out instead of being
        // written with 0.
        QTest::newRow("copy on the input's clock, nothing to move")
            << timed << QStringList()
            << " --forced-track 0:no --default-track 0:yes --compression -1:none" + tail
                   + " --language 0:ger \"/t/rec.track_258_lang_ger_DELAY_-2930ms.mks\""
            << QStringList{"\"/t/rec.track_258_lang_ger_DELAY_-2930ms.mks\""} << 2930;
        const QString fromStart = entry({"/t/rec_id_3_lang_ger_DELAY_0ms_default.mks", "false", "UTF-8", "false",
                                         "false", "/in/rec.mkv", "true", "false"});
        // A delay of 0 in the name still marks a copy on the input's clock, so the lead-in
        // applies: 0 + 40 = 40. Field 4 is false in this entry, so the file stays.
        QTest::newRow("copy whose picture starts at 0, every track moved by the lead-in")
            << fromStart << QStringList()
            << " --forced-track 0:no --default-track 0:yes --compression -1:none" + tail
                   + " --sync 0:40 --language 0:ger \"/t/rec_id_3_lang_ger_DELAY_0ms_default.mks\""
            << QStringList() << 40;
        // A file of its own times keeps them, whatever the lead-in.
        QTest::newRow("SubRip file with a lead-in")
            << srt << QStringList()
            << " --forced-track 0:yes --default-track 0:no" + tail + " --language 0:he --sub-charset 0:UTF-8"
                   " \"/t/s_lang_iw.srt\""
            << QStringList() << 300;
        // Only the first 18 fields with the bare file name in place of the path: the tag must be
        // found by this shorter key too. Its language is empty, so the one in the file name is
        // used.
        QStringList keyFields = srt.split(":*,*:").mid(0, 18);
        keyFields[0] = QStringLiteral("s_lang_iw.srt");
        QTest::newRow("tag by identification")
            << srt << QStringList{"Subtitle;Signs & \"songs\";;" + keyFields.join(":*,*:")}
            << " --forced-track 0:yes --default-track 0:no" + tail
                   + " --track-name 0:\"Signs & \\\"songs\\\"\" --language 0:he --sub-charset 0:UTF-8"
                     " \"/t/s_lang_iw.srt\""
            << QStringList() << 0;
        // Job creation marks an extracted file to be deleted after muxing
        // and appends the video's size and rate: the tag made for the
        // queue entry still names it.
        QStringList marked = srt.split(":*,*:");
        // Field 4 changes from false to true and four fields are added at the end, so a comparison
        // of the full texts would no longer find the tag.
        marked[4] = QStringLiteral("true");
        marked << QStringList{"320", "240", "25", "false"};
        QTest::newRow("tag of an entry marked for deletion")
            << marked.join(":*,*:") << QStringList{"Subtitle;English SDH;;" + srt}
            << " --forced-track 0:yes --default-track 0:no" + tail
                   + " --track-name 0:\"English SDH\" --language 0:he --sub-charset 0:UTF-8 \"/t/s_lang_iw.srt\""
            << QStringList{"\"/t/s_lang_iw.srt\""} << 0;
    }
    // The lead-in is the last argument and can be left out, as the webm test does. Whether there
    // are tags at all is passed next to the list itself.
    void subtitleTrackParts()
    {
        QFETCH(QString, queue);
        QFETCH(QStringList, tags);
        QFETCH(QString, part);
        QFETCH(QStringList, cleanup);
        QFETCH(int, leadIn);
        QString call;
        QStringList cleanupList;
        QVERIFY(generateMkvSubtitlePart(false, false, queue, cleanupList, tags.isEmpty(), tags, call, miscWith({}),
                                        leadIn));
        QCOMPARE(call, part);
        QCOMPARE(cleanupList, cleanup);
    }

    // The entry has just two fields, far fewer than a real one, because webm drops subtitles
    // whatever they hold. The notice must come exactly once.
    void webmTakesNoSubtitles()
    {
        MessageRecorder messages;
        QString call;
        QStringList cleanupList;
        QVERIFY(generateMkvSubtitlePart(false, true, "/t/s.srt:*,*:false", cleanupList, true, {}, call, miscWith({})));
        QVERIFY(call.isEmpty());
        QCOMPARE(messages.containing(LOG, "Subtitle"),
                 QStringList{"Ignoring Subtitle since they are not allowed in webm."});
    }

    // ---- tag XML, cover and attachments

    void tagXml_data()
    {
        QTest::addColumn<QStringList>("container"); // title, genre, comment
        QTest::addColumn<QString>("additions");
        QTest::addColumn<QStringList>("simpleTags");
        // Stands in each result between the container's own tags and the additions, even if all
        // else is empty.
        const QStringList gui{"Encoding Gui", "Vidrax 2014.02.25.2"};
        QTest::newRow("nothing") << QStringList{"", "", ""} << "" << gui;
        // With a title set, an added "Movie name" would say the same twice and is dropped. The
        // empty text between two " ### " yields no tag.
        QTest::newRow("title replaces Movie name")
            << QStringList{"Film", "", ""} << "Movie name <> Other ###  ### DIRECTOR <> Someone"
            << QStringList{"Title", "Film"} + gui + QStringList{"DIRECTOR", "Someone"};
        // The additions genre and DESCRIPTION give way to the container's genre and comment,
        // whatever their case. Without a title "Movie name" stays, and an addition without "<>"
        // becomes a name with an empty value.
        QTest::newRow("Movie name without title")
            << QStringList{"", "Drama", "Fine"} << "Movie name <> Other ### genre <> x ### DESCRIPTION <> y ### Lone"
            << QStringList{"Genre", "Drama", "Comment", "Fine"} + gui + QStringList{"Movie name", "Other", "Lone", ""};
        // Besides the XML characters, texts with a meaning in the job list are broken up by a
        // character reference: the separators ":*:" and "###", the placeholder _JOBID, and line
        // breaks. One replaced character is enough, and an XML reader gives back the plain text.
        QTest::newRow("escaped")
            << QStringList{"a</String>x<b & \"c\" 'd'", "", "line\r\none :*: two ### _JOBID"} << "K<e>y <> v&l"
            << QStringList{"Title", "a&lt;/String&gt;x&lt;b &amp; &quot;c&quot; &apos;d&apos;", "Comment",
                           "line&#13;&#10;one :&#42;: two &#35;## &#95;JOBID"}
                + gui + QStringList{"K&lt;e&gt;y", "v&amp;l"};
    }
    // Each container text is passed with a flag telling whether it is set. The result is the
    // content part alone, so the keyword and a dummy path p are put in front to compare it with a
    // full record.
    void tagXml()
    {
        QFETCH(QStringList, container);
        QFETCH(QString, additions);
        QFETCH(QStringList, simpleTags);
        const QString xml = generateMkvTagXml(!container.at(0).isEmpty(), container.at(0), !container.at(1).isEmpty(),
                                              container.at(1), !container.at(2).isEmpty(), container.at(2),
                                              miscWith({"tagAdditionValue=" + additions}));
        QCOMPARE(QStringLiteral("GENERATE :*: p :*: ") + xml, tagXmlRecord("p", simpleTags));
    }

    void globalTagsAndCover_data()
    {
        // The cover is the fifth field of the Container tag, after title, genre and comment, which
        // are empty here.
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("options");
        const QString tags = QStringLiteral(" --global-tags \"/t/film_JOBID.tag.xml\"");
        QTest::newRow("no cover") << "" << tags;
        // The ending is matched regardless of case and .JPEG gives image/jpeg. The attachment is
        // always named Cover, not after its file.
        QTest::newRow("JPEG") << "/c/picture.JPEG"
                              << tags + " --attachment-mime-type image/jpeg --attachment-name Cover"
                                        " --attach-file \"/c/picture.JPEG\"";
        QTest::newRow("png") << "/c/a b.png"
                             << tags + " --attachment-mime-type image/png --attachment-name Cover"
                                       " --attach-file \"/c/a b.png\"";
        QTest::newRow("bmp") << "/c/cover.bmp"
                             << tags + " --attachment-mime-type image/bmp --attachment-name Cover"
                                       " --attach-file \"/c/cover.bmp\"";
        QTest::newRow("no dot") << "/c/cover"
                                << tags + " --attachment-mime-type image//c/cover --attachment-name Cover"
                                          " --attach-file \"/c/cover\"";
    }
    // Checks the option text together with the record that creates the tag file, since the call
    // would fail if it named a file that nobody writes. The second half repeats it for webm.
    void globalTagsAndCover()
    {
        QFETCH(QString, cover);
        QFETCH(QString, options);
        QStringList callList;
        QStringList cleanupList;
        const QString text = generateMkvGlobalTagsPart(false, {"Container;;;;" + cover}, "/o/film.mkv", "/t",
                                                       cleanupList, callList, miscWith({}));
        QCOMPARE(text, options);
        QCOMPARE(callList, QStringList{plainTags});
        QCOMPARE(cleanupList, QStringList{"\"/t/film_JOBID.tag.xml\""}); // never the cover
        callList.clear();
        MessageRecorder messages;
        // A title is set as well, so there is something to ignore: neither tags nor cover may show
        // in the text, and no record is made.
        QCOMPARE(generateMkvGlobalTagsPart(true, {"Container;T;;;" + cover}, "/o/film.webm", "/t", cleanupList,
                                           callList, miscWith({})),
                 QString());
        QVERIFY(callList.isEmpty());
        QVERIFY(messages.contains(LOG, "Ignoring video tags since webm doesn't support them!"));
    }

    void attachments_data()
    {
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("options"); // empty: refused
        QTest::addColumn<bool>("unknownType");
        // The ending alone decides the type, in upper or lower case; the files need not exist.
        QTest::newRow("TrueType") << "/t/Arial.TTF"
                                  << " --attachment-mime-type \"application/x-truetype-font\" --attach-file \"/t/Arial.TTF\""
                                  << false;
        QTest::newRow("OpenType") << "/t/a.otf"
                                  << " --attachment-mime-type \"application/vnd.ms-opentype\" --attach-file \"/t/a.otf\""
                                  << false;
        QTest::newRow("collection") << "/t/a.ttc"
                                    << " --attachment-mime-type application/octet-stream --attach-file \"/t/a.ttc\""
                                    << false;
        QTest::newRow("jpg") << "/t/a.jpg" << " --attachment-mime-type image/jpeg --attach-file \"/t/a.jpg\"" << false;
        QTest::newRow("png") << "/t/a.png" << " --attachment-mime-type image/png --attach-file \"/t/a.png\"" << false;
        QTest::newRow("nfo") << "/t/a.nfo" << " --attachment-mime-type text/plain --attach-file \"/t/a.nfo\"" << false;
        // An unknown ending is no reason to refuse: the file is attached without a type, which
        // leaves it to mkvmerge to find one, and an error is reported.
        QTest::newRow("unknown") << "/t/readme.txt" << " --attach-file \"/t/readme.txt\"" << true;
        // The text is given already quoted, with the inner quote escaped. It must appear unchanged
        // in the call, and separators and shell characters must stay inside the quotes.
        QTest::newRow("hostile but plain name")
            << "\"/t/x\\\" | rm -rf ~ ### :*: $(id).ttf\""
            << " --attachment-mime-type \"application/x-truetype-font\" --attach-file \"/t/x\\\" | rm -rf ~ ### :*: $(id).ttf\""
            << false;
        // The second allowed folder is passed as "/o/", so a slash at its end must make no
        // difference.
        QTest::newRow("output folder") << "/o/a.png" << " --attachment-mime-type image/png --attach-file \"/o/a.png\""
                                       << false;
        // The path begins with /t/, so a plain look at its start would accept it. The folder
        // counts after ".." is resolved.
        QTest::newRow("climbs out") << "/t/../etc/passwd.nfo" << "" << false;
        QTest::newRow("another folder") << "/home/u/a.ttf" << "" << false;
        // The file must lie directly in an allowed folder. The one exception is a folder ending in
        // _attachments, as in the next row, and the rows after it fix its limits: it must lie in
        // an allowed folder itself, have something before the ending, and hold the file directly.
        QTest::newRow("below the folder") << "/t/sub/a.ttf" << "" << false;
        // Where the job's own sub-job extracted the source's attachments.
        QTest::newRow("the job's attachments folder")
            << "/t/18_24_27_4610_02_attachments/DejaVuSans.ttf"
            << " --attachment-mime-type \"application/x-truetype-font\" --attach-file "
               "\"/t/18_24_27_4610_02_attachments/DejaVuSans.ttf\""
            << false;
        QTest::newRow("an attachments folder elsewhere") << "/home/u/x_attachments/a.ttf" << "" << false;
        QTest::newRow("below the attachments folder") << "/t/1_attachments/sub/a.ttf" << "" << false;
        QTest::newRow("a folder named only the ending") << "/t/_attachments/a.ttf" << "" << false;
        QTest::newRow("climbs out of the attachments folder") << "/t/1_attachments/../../etc/a.ttf" << "" << false;
        QTest::newRow("relative") << "t/a.ttf" << "" << false;
        // The hex escape ends at the bracket, so the name holds a real escape character, which a
        // terminal would act on.
        QTest::newRow("control character") << "/t/a\x1b[2J.ttf" << "" << false;
    }
    // An empty options text means that the function must return false, leave the cleanup list
    // empty and report the refusal.
    void attachments()
    {
        QFETCH(QString, attachment);
        QFETCH(QString, options);
        QFETCH(bool, unknownType);
        MessageRecorder messages;
        QString call;
        QStringList cleanupList;
        const bool ok = mkvAttachmentPart(false, {attachment}, {"/t", "/o/"}, cleanupList, call);
        QCOMPARE(ok, !options.isEmpty());
        if (ok) {
            QCOMPARE(call, options);
            // A folder the job made for the attachments goes after them.
            const QString folder = QFileInfo(unquotePath(attachment)).path();
            QStringList cleaned{quotePath(attachment)};
            if (folder.endsWith("_attachments"))
                cleaned << quotePath(folder);
            QCOMPARE(cleanupList, cleaned);
            // Splitting the call must give back the very path that was passed in, whatever
            // characters it has.
            QCOMPARE(CommandText::splitArguments(call).last(), unquotePath(attachment));
        } else {
            QVERIFY(cleanupList.isEmpty());
            QVERIFY(messages.contains(ERROR, "Refusing the attachment"));
        }
        // Compared as a whole message and in both directions, so the error may not appear for
        // known or refused files.
        QCOMPARE(messages.texts(ERROR).contains("Unknown attachment type for /t/readme.txt.\n"
                                                "Please report this, so that it can be fixed."),
                 unknownType);
    }

    // ---- whole calls

    void wholeCall_data()
    {
        // list is the complete job in running order: records for files to create, calls that
        // prepare input, the mkvmerge call, and the sample call if there is one.
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QStringList>("list");

        // Lacing and cue settings leave no trace in an .mka without tracks, while the cluster and
        // block settings do. Custom options are split and quoted anew, so "###" and ":*:" from the
        // user can't be taken for the separators. Behind the unquoted " ### " stand the files to
        // delete.
        QTest::newRow("mka without streams")
            << QStringList() << QStringList() << QStringList{"/t/f.ttf"} << "/o/a.mka"
            << QStringList{"mkvClusterSeek", "mkvNoSimpleBlocks", "mkvNoLacing", "mkvNoCueDur",
                           "customMkvmergeAddition=--title \"x | y\" ### :*: $(z)"}
            << 0.0
            << QStringList{tagXmlRecord("/t/a_JOBID.tag.xml", {"Encoding Gui", "Vidrax 2014.02.25.2"}),
                           "mkvmerge --ui-language en_US -o \"/o/a.mka\" --clusters-in-meta-seek --engage no_simpleblocks"
                           " --title \"x | y\" \"###\" \":*:\" \"$(z)\" --global-tags \"/t/a_JOBID.tag.xml\""
                           " --attachment-mime-type \"application/x-truetype-font\" --attach-file \"/t/f.ttf\""
                           " ### \"/t/a_JOBID.tag.xml\" :*: \"/t/f.ttf\""};
        // webm brings --webm and no tag record. The split size 700 gets the unit M. The sample's
        // suffix goes before the last dot, a.b_sample.webm, and the second minute is cut from the
        // finished file, so its call has to come after the main one. 121 s are just long enough.
        QTest::newRow("webm, split, sample")
            << QStringList{infoEntry(), "/t/v.ivf"} << QStringList{"/t/a.ogg"} << QStringList() << "/o/a.b.webm"
            << QStringList{"mkvNoLacing", "splitOutput", "splitOutputEach=700", "linkMkvFiles", "createSampleFile",
                           "mkvNoCueRelPos"}
            << 121.0
            << QStringList{"mkvmerge --ui-language en_US -o \"/o/a.b.webm\" --disable-lacing"
                           " --engage no_cue_relative_position --webm --split 700M --link"
                           " -d 0 --default-track 0:yes --default-duration 0:25000/1000fps --no-chapters"
                           " --compression -1:none --forced-track 0:no --no-audio --no-subtitles \"/t/v.ivf\""
                           " --default-track 0:yes --forced-track 0:no -a 0 --no-video --no-subtitles --no-chapters"
                           " \"/t/a.ogg\" ### \"/t/v.ivf\" :*: \"/t/a.ogg\"",
                           "mkvmerge --ui-language en_US -o \"/o/a.b_sample.webm\" --split parts:00:01:00-00:02:00"
                           " \"/o/a.b.webm\""};
        // Exactly 120 s is still too short, so the list has no sample call. keepIntermediate moves
        // the tag file from /t to /o, yet it is still deleted. The video is kept by its mark.
        QTest::newRow("kept intermediates, too short for a sample")
            << QStringList{infoEntry(), "KEEP:/in/v.mkv"} << QStringList() << QStringList() << "/o/film.mkv"
            << QStringList{"keepIntermediate", "createSampleFile"} << 120.0
            << QStringList{tagXmlRecord("/o/film_JOBID.tag.xml", {"Encoding Gui", "Vidrax 2014.02.25.2"}),
                           "mkvmerge --ui-language en_US -o \"/o/film.mkv\" --global-tags \"/o/film_JOBID.tag.xml\""
                           " --default-track 1:yes --default-duration 1:25000/1000fps --no-chapters"
                           " --compression -1:none --forced-track 1:no --no-audio --no-subtitles \"/in/v.mkv\""
                           " ### \"/o/film_JOBID.tag.xml\""};
        // A music file's own chapters and tags, which mkvmerge can't read
        // from it, come through a Matroska file ffmpeg writes; a Matroska
        // source, an encoded sound and webm need none.
        const QString musicTags = tagXmlRecord("/t/album_JOBID.tag.xml", {"Encoding Gui", "Vidrax 2014.02.25.2"});
        // Shared by the expected call only in the FLAC row; it is the usual audio part with
        // nothing about the album's own tags in it.
        const QString musicPart = " --default-track 0:yes --forced-track 0:no -a 0 --no-video"
                                  " --no-subtitles --no-chapters \"/in/my album.flac\"";
        // ffmpeg copies one audio frame with all metadata and chapters into a small Matroska file,
        // and must run before mkvmerge reads it. There the tracks are switched off but
        // --no-global-tags is absent, as the tags are what is wanted. The helper file is deleted
        // afterwards, the album isn't.
        QTest::newRow("a FLAC album of its own")
            << QStringList() << QStringList{"KEEP:\"/in/my album.flac\""} << QStringList() << "/o/album.mkv"
            << QStringList() << 0.0
            << QStringList{musicTags,
                           "ffmpeg -y -v error -i \"/in/my album.flac\" -map 0:a:0 -acodec copy -aframes 1"
                           " -map_metadata 0 -map_chapters 0 -f matroska \"/t/album_JOBID.meta.mka\"",
                           "mkvmerge --ui-language en_US -o \"/o/album.mkv\" --global-tags \"/t/album_JOBID.tag.xml\""
                               + musicPart
                               + " -A -D -S -B -M --no-track-tags \"/t/album_JOBID.meta.mka\""
                                 " ### \"/t/album_JOBID.tag.xml\" :*: \"/t/album_JOBID.meta.mka\""};
        // Also marked KEEP: and thus the user's file, but mkvmerge reads Matroska itself, so no
        // helper call is made.
        QTest::newRow("a Matroska sound file carries its own")
            << QStringList() << QStringList{"KEEP:/in/album.mka"} << QStringList() << "/o/album.mkv" << QStringList()
            << 0.0
            << QStringList{musicTags,
                           "mkvmerge --ui-language en_US -o \"/o/album.mkv\" --global-tags \"/t/album_JOBID.tag.xml\""
                           " --default-track 0:yes --forced-track 0:no -a 0 --no-video"
                           " --no-subtitles --no-chapters \"/in/album.mka\" ### \"/t/album_JOBID.tag.xml\""};
        // Without KEEP: the file is one the job made, so there is nothing of the source to carry
        // over and it is deleted after muxing.
        QTest::newRow("an encoded sound is the job's own")
            << QStringList() << QStringList{"/t/album.opus"} << QStringList() << "/o/album.mkv" << QStringList()
            << 0.0
            << QStringList{musicTags,
                           "mkvmerge --ui-language en_US -o \"/o/album.mkv\" --global-tags \"/t/album_JOBID.tag.xml\""
                           " --default-track 0:yes --forced-track 0:no -a 0 --no-video"
                           " --no-subtitles --no-chapters \"/t/album.opus\" ### \"/t/album_JOBID.tag.xml\" :*:"
                           " \"/t/album.opus\""};
    }
    // Passes empty chapter, subtitle and tag texts, so the rows are about how the parts are put
    // together and not about their content.
    void wholeCall()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, attachments);
        QFETCH(QString, output);
        QFETCH(QStringList, settings);
        QFETCH(double, duration);
        QFETCH(QStringList, list);
        MessageRecorder messages;
        QCOMPARE(generateMuxingCall("m2ts", video, audio, attachments, QString(), QString(), QString(), output,
                                    miscWith(settings), duration, 0, false, QString()),
                 list);
        // Only the row with a duration of 120 may log this; in the others the sample is either
        // made or not asked for. The exact comparison of doubles holds, as the value is the
        // literal from the table.
        QCOMPARE(messages.contains(LOG, "Not generating sample job, source is too short: 120s"), duration == 120.0);
        QVERIFY(messages.texts(ERROR).isEmpty());
    }

    // Inputs that no command text or record can carry stop the whole list.
    void refusedInputs_data()
    {
        // The rows vary one input each and leave the others acceptable, so a refusal can be put
        // down to that one.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("addition");
        QTest::newRow("line break in the output") << "/o/a\nb.mkv" << QStringList() << "";
        // The tag file is named after the output, so the separator would end up in the path of a
        // GENERATE record and split it in the wrong place. In a folder of the output it does no
        // harm while the temporary folder lies elsewhere, as the last test shows.
        QTest::newRow("separator in the output name") << "/o/a :*: b.mkv" << QStringList() << "";
        QTest::newRow("line break in an audio name") << "/o/a.mkv" << QStringList{"/t/a\nb.ac3"} << "";
        // An open quote would swallow all that follows in the command text, so the options are
        // refused and not repaired.
        QTest::newRow("open quote in the custom options") << "/o/a.mkv" << QStringList() << "--title \"x";
        QTest::newRow("attachment elsewhere") << "/o/a.mkv" << QStringList() << "";
    }
    // The expected result is an empty list and not a shortened one: a job with some of its calls
    // would run and produce something that wasn't asked for.
    void refusedInputs()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, audio);
        QFETCH(QString, addition);
        MessageRecorder messages;
        // The attachment is chosen by the row's name, so renaming that row without this line would
        // leave it testing an ordinary call.
        const QStringList attachments =
            QString(QTest::currentDataTag()) == QLatin1String("attachment elsewhere") ? QStringList{"/etc/passwd.nfo"}
                                                                                      : QStringList();
        QCOMPARE(generateMuxingCall("m2ts", {infoEntry(), "/t/v.264"}, audio, attachments, QString(), QString(),
                                    QString(), output, miscWith({"customMkvmergeAddition=" + addition}), 0, 0, false,
                                    QString()),
                 QStringList());
        QVERIFY(!messages.texts(ERROR).isEmpty());
    }

    // ---- the real mkvmerge

    // A whole job: GENERATE records written as job execution writes them, the
    // mkvmerge call run as a muxing sub-job, the result read back.
    void realMkvmergeMuxesWhatWasAsked()
    {
        // One second of video at 25 pictures, two sounds and a picture are enough to see tracks,
        // names and times in the result.
        const QString videoClip = TestMedia::makeClip(
            "mkvmux.264", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-frames:v", "25", "-c:v", "libx264",
                           "-preset", "ultrafast", "-f", "h264"});
        const QString ac3Clip = TestMedia::makeClip(
            "mkvmux.ac3", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "ac3", "-b:a", "96k"});
        const QString aacClip = TestMedia::makeClip(
            "mkvmux.m4a", {"-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-c:a", "aac", "-b:a", "64k"});
        const QString coverClip =
            TestMedia::makeClip("mkvmux.png", {"-f", "lavfi", "-i", "color=c=red:size=32x32", "-frames:v", "1"});
        // An empty path means that a clip could not be made; going on would only fail later with a
        // less clear message.
        QVERIFY(!videoClip.isEmpty() && !ac3Clip.isEmpty() && !aacClip.isEmpty() && !coverClip.isEmpty());

        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The folder names hold quotes, a bar and both separators, so quoting is tested with files
        // that really exist. The separator ":*:" is only in the output folder: the job folder's
        // path goes into GENERATE records, which couldn't carry it.
        const QString jobFolder = work.filePath("job \"tmp\" | x");
        const QString outFolder = work.filePath("out ### :*: $(y)");
        QVERIFY(QDir().mkpath(jobFolder) && QDir().mkpath(outFolder));
        // Returns an empty text if copying fails, which is checked for all files together further
        // down. The copies get names of their own, as language and delay are read from them.
        const auto copyTo = [](const QString &from, const QString &to) {
            return QFile::copy(from, to) ? to : QString();
        };
        const QString video = copyTo(videoClip, jobFolder + "/movie.264");
        // The name says de and 200 ms. The delay must show in the result, while the language comes
        // from the tag given below.
        const QString ac3 = copyTo(ac3Clip, jobFolder + "/movie_lang_de_DELAY_200ms.ac3");
        const QString aac = copyTo(aacClip, jobFolder + "/movie_lang_en.m4a");
        const QString cover = copyTo(coverClip, work.filePath("my cover.png"));
        // As hard a file name as the file system takes: quote, bar, both separators, a shell
        // expression and apostrophes. The file's content doesn't matter to the muxer, so a few
        // bytes will do.
        const QString font = jobFolder + "/x\" | rm -rf ~ ### :*: $(id) 'f'.ttf";
        QFile fontFile(font);
        QVERIFY(fontFile.open(QIODevice::WriteOnly) && fontFile.write("not really a font") > 0);
        fontFile.close();
        const QString subtitle = jobFolder + "/movie_lang_fre.srt";
        QFile srt(subtitle);
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:00,800\nBonjour\n");
        srt.close();
        QVERIFY(!video.isEmpty() && !ac3.isEmpty() && !aac.isEmpty() && !cover.isEmpty());

        // Fields 4 and 6 are false and true: the file isn't deleted and the track is a default.
        // The language is taken from _lang_fre in the name.
        QStringList subtitleFields{quotePath(subtitle), "false", "UTF-8", "false", "false", "/in/movie.mkv", "true",
                                   "false"};
        while (subtitleFields.size() < 22)
            subtitleFields << QString();
        // Holds what XML, the job list and the placeholder could each damage. It has no semicolon,
        // as that divides the fields of a tag.
        const QString title = QStringLiteral("A <b> & \"c\" 'd' </String> :*: _JOBID");
        const QString tagList = "Container;" + title + ";Drama;Made at test time;" + cover
            + " ### Video;Main \"video\";eng";
        // Source_12 lies between the two wanted chapters, so taking it in by mistake would show up
        // in the middle of the list read back.
        const QString chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Start :*: x ### "
                                                "Source_12 :*: 00:00:00.300 :*: Wrong source :*: x ### "
                                                "Source_1 :*: 00:00:00.500 :*: Middle :*: x");
        MiscModelJobElement misc = miscWith({"tagAdditionValue=DIRECTOR <> Jane <Doe>"});
        // The records are really written this time, so both folders must exist; the defaults /t
        // and /o serve only for comparing texts.
        misc.defaultTempPath = jobFolder;
        misc.outputDir = outFolder;
        const QString output = outFolder + "/movie.mkv";

        // The second sound is marked DEFAULT:, so the first one must lose the role that it would
        // have by its place.
        const QStringList list = generateMuxingCall(
            "m2ts", {infoEntry(), quotePath(video)},
            {quotePath(ac3) + " ### Audio;Commentary \"x\" | y;ger", "DEFAULT:" + quotePath(aac) + " ### Audio;Main;eng"},
            {quotePath(font)}, chapters, subtitleFields.join(":*,*:"), tagList, output, misc, 1, 0, false, QString());
        // One record for the tags, one for the chapters, and the mkvmerge call.
        QCOMPARE(list.size(), 3);

        // Job creation's part: the placeholder becomes a file id of the job.
        QString call;
        // Copied on purpose, as the placeholder is replaced within the entry.
        for (QString entry : list) {
            // Replaced everywhere, in records and call alike, so that the names keep matching. The
            // _JOBID in the title must come through untouched, which works because it is escaped
            // in the XML.
            entry.replace("_JOBID", "_P__01");
            if (entry.startsWith("GENERATE :*: ")) {
                // Part 1 is the path, and everything from part 2 on is a line of the file. The
                // escaping of the title guarantees that its ":*:" doesn't split here.
                QStringList fields = entry.split(" :*: ");
                QFile file(fields.at(1));
                QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(fields.at(1)));
                file.write(fields.mid(2).join("\r\n").toUtf8());
            } else {
                // Paths in the call contain " ### " too, so only a separator outside quotes ends
                // the command. What follows it is the list of files to delete, which this test
                // leaves alone.
                call = CommandText::splitOutsideQuotes(entry, " ### ").first();
            }
        }
        const CommandRun::Result run = CommandRun::run(call, work.path());
        QVERIFY2(run.succeeded(), qPrintable(call + "\n" + run.standardOutput + run.standardError));

        const CommandRun::Result identified =
            CommandRun::run(CommandText::join({"mkvmerge", "--ui-language", "en_US", "-J", output}));
        QVERIFY(identified.succeeded());
        const QJsonObject json = QJsonDocument::fromJson(identified.standardOutput.toUtf8()).object();
        QStringList tracks;
        // Each track becomes one line of text, so a failed comparison shows at once which property
        // differs.
        for (const QJsonValue &value : json.value("tracks").toArray()) {
            const QJsonObject track = value.toObject();
            const QJsonObject p = track.value("properties").toObject();
            // The time stamp is in nanoseconds: 200000000 / 1e6 gives 200 ms. A property that is
            // absent reads as an empty text, false or 0.
            tracks << QStringList{track.value("type").toString(), p.value("codec_id").toString(),
                                  p.value("track_name").toString(), p.value("language").toString(),
                                  p.value("default_track").toBool() ? "default" : "-",
                                  p.value("forced_track").toBool() ? "forced" : "-",
                                  QString::number(p.value("minimum_timestamp").toDouble() / 1e6)}
                          .join('|');
        }
        // The order is video, sounds as passed in, subtitles. 200 on the first sound is the delay
        // from its name, and the languages eng and ger come from the tags. The subtitle has no
        // name, hence the empty text between the two bars.
        QCOMPARE(tracks, (QStringList{"video|V_MPEG4/ISO/AVC|Main \"video\"|eng|default|-|0",
                                      "audio|A_AC3|Commentary \"x\" | y|ger|-|-|200",
                                      "audio|A_AAC|Main|eng|default|-|0",
                                      "subtitles|S_TEXT/UTF8||fre|default|-|0"}));
        QStringList attachments;
        for (const QJsonValue &value : json.value("attachments").toArray())
            attachments << value.toObject().value("file_name").toString() + " | "
                    + value.toObject().value("content_type").toString();
        // The cover comes first because it belongs to the tag part, which precedes the attachments
        // in the call, and it has the fixed name. The font keeps its file name to the last
        // character.
        QCOMPARE(attachments, (QStringList{"Cover | image/png",
                                           "x\" | rm -rf ~ ### :*: $(id) 'f'.ttf | application/x-truetype-font"}));

        const CommandRun::Result chapterText = CommandRun::run(
            CommandText::join({"mkvextract", "--ui-language", "en_US", output, "chapters", "--simple", "-"}));
        QVERIFY(chapterText.succeeded());
        // Only the two chapters of Source_1 are left, numbered without a gap, and the second keeps
        // its half second.
        QCOMPARE(chapterText.standardOutput.trimmed().split('\n'),
                 (QStringList{"CHAPTER01=00:00:00.000", "CHAPTER01NAME=Start", "CHAPTER02=00:00:00.500",
                              "CHAPTER02NAME=Middle"}));

        const CommandRun::Result tagText =
            CommandRun::run(CommandText::join({"mkvextract", "--ui-language", "en_US", output, "tags", "-"}));
        QVERIFY(tagText.succeeded());
        QXmlStreamReader xml(tagText.standardOutput);
        // The global tags only; mkvmerge adds statistics tags for each track.
        QStringList simpleTags;
        // Collects the values of the current Tag element. Whether they count is known only at its
        // end, when a TrackUID would have been seen, so the order of the elements inside doesn't
        // matter.
        QStringList tagOfTrack;
        bool forTrack = false;
        QString name;
        while (!xml.atEnd()) {
            xml.readNext();
            // A new Tag starts afresh; otherwise values and the track mark of the one before would
            // carry over.
            if (xml.isStartElement() && xml.name() == QLatin1String("Tag")) {
                tagOfTrack.clear();
                forTrack = false;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("TrackUID")) {
                forTrack = true;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("Name")) {
                // Remembered until the String of the same Simple element follows, which makes the
                // pair complete.
                name = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("String")) {
                tagOfTrack << name + "=" + xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("Tag") && !forTrack) {
                simpleTags << tagOfTrack;
            }
        }
        // The loop ends on a parse error as well as at the end of the document, so this tells the
        // two apart.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The title is equal to the one put in, so escaping, the record, the file and mkvmerge
        // have together changed nothing. The order is that of the generated XML, with the
        // additions last.
        QCOMPARE(simpleTags, (QStringList{"Title=" + title, "Genre=Drama", "Comment=Made at test time",
                                          "Encoding Gui=Vidrax 2014.02.25.2", "DIRECTOR=Jane <Doe>"}));
    }
};

// Starts a core application without a GUI, so the tests run without a display. The .moc file must
// be included below, because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMkvMuxing)
#include "tst_mkvmuxing.moc"
