#include "calls/muxing/Mp4ChaptersTags.h"
#include "calls/muxing/Mp4Muxing.h"
#include "calls/muxing/MuxingCalls.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageTypes.h"
#include "core/process/ToolArguments.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/LackingToolCalls.h"
#include "Mp4MuxFixture.h"

#include <QDomDocument>
#include <QtTest>

namespace {

using namespace Mp4MuxFixture;

// The entry that holds the main MP4Box call (the one with " -new ").
QString mainEntry(const QStringList &list)
{
    // The first match wins. A timecode job has two calls with " -new ", so there this finds the
    // one that writes the _mp4Temp file, not the later one that writes the output.
    for (const QString &entry : list) {
        // Both conditions are needed: follow-up calls such as MP4Box -flat or -hint also start
        // with the tool's name but have no -new, and a RENAME record could hold " -new " inside a
        // path.
        if (entry.startsWith(QLatin1String("MP4Box")) && entry.contains(QLatin1String(" -new ")))
            return entry;
    }
    // An empty result is an answer as well: the dispatcher test reads it as "MP4Box did not make
    // this list", and cleanUpOf() turns it into no files.
    return QString();
}

// The command is what stands before the first list separator outside quotes, so a "###" within a
// quoted path does not cut it short. value(0) gives an empty string where there is no such part,
// and the comparison in the test then fails instead of the program.
QString mainCall(const QStringList &list)
{
    return CommandText::splitOutsideQuotes(mainEntry(list), CommandText::listSeparator()).value(0);
}

// Takes the files that are deleted after the call, in their listed order. With "MP4Box ... ###
// /v/x.qp :*: /v/x.mp4v" the second part is split at the field separator and gives /v/x.qp and
// /v/x.mp4v, with quotes removed.
QStringList cleanUpOf(const QString &entry)
{
    // The split must respect quotes, as file names in these tests contain the separators
    // themselves.
    const QStringList parts = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator());
    // Nothing to delete comes in two forms: no separator at all, or a call that ends in "### "
    // with nothing behind it, as for a kept video. Both give an empty list, not a list with one
    // empty name.
    if (parts.size() < 2 || parts.at(1).isEmpty())
        return {};
    QStringList files;
    for (const QString &file : CommandText::splitOutsideQuotes(parts.at(1), CommandText::fieldSeparator()))
        files << unquotePath(file);
    return files;
}

// Splits a command into its arguments, with the tool's name as the first one. Callers compare
// whole argument lists, so a quoting mistake shows up as a different number or content of
// arguments.
QStringList argumentsOf(const QString &call)
{
    QString error;
    QStringList arguments = CommandText::splitArguments(call, &error);
    // A parse error is only logged here. The caller's comparison is what fails the test; the
    // warning tells why.
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return arguments;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads the columns with QFETCH, so column names
// and types have to agree in both. A new Mux per run keeps rows independent of each other.
class TestMp4Muxing : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the other tests, so the resources are there for each list
    // built later.
    void initTestCase() { loadResources(); }

    // ---- the whole list

    void plainVideoGivesMainCallAndRename()
    {
        // An untouched Mux stands for /v/x.264 at 25 fps going to /out/movie.mp4. The call writes
        // to a working name with _JOBID in the output folder, and the RENAME at the end gives it
        // the wanted name. The video behind "###" is deleted once it is muxed.
        const QStringList list = Mux().run();
        QCOMPARE(list, (QStringList{QStringLiteral("MP4Box -add \"/v/x.264\"#video:fps=25 -itags ") + toolTag
                                        + QStringLiteral(" -tmp \"/tmp/t\" -new \"/out/_JOBID.mp4\" ### /v/x.264"),
                                    QStringLiteral("RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4")}));
    }

    void settingsShapeTheList_data()
    {
        // The flags are the short words mp4MiscWith() turns into settings; some carry a value
        // after "=".
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("expected");
        const QString tmp = QStringLiteral(" -tmp \"/tmp/t\"");
        const QString add = QStringLiteral("-add \"/v/x.264\"#video:fps=25");
        // The -inter option stands before the first -add, unlike the other options in this table,
        // which follow the inputs.
        QTest::newRow("interleaving") << QStringList{"inter=500"}
                                      << QStringList{"MP4Box -inter 500 " + add + " -itags " + toolTag + tmp
                                                         + " -new \"/out/_JOBID.mp4\" ### /v/x.264",
                                                     "RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4"};
        // The iTunes setting adds -ipod and changes the working file to .m4v. The final name is
        // still the one the user asked for, so only the source side of RENAME changes.
        QTest::newRow("iTunes without chapters")
            << QStringList{"itunes"}
            << QStringList{"MP4Box " + add + " -ipod -itags " + toolTag + tmp + " -new \"/out/_JOBID.m4v\" ### /v/x.264",
                           "RENAME :*: /out/_JOBID.m4v :*: /out/movie.mp4"};
        // Keeping intermediate files moves MP4Box's own temporary folder from /tmp/t to /o. The
        // video is still listed behind "###" here, so this setting does not empty the clean-up of
        // the main call.
        QTest::newRow("intermediate files kept")
            << QStringList{"keep"}
            << QStringList{"MP4Box " + add + " -itags " + toolTag + " -tmp \"/o\" -new \"/out/_JOBID.mp4\" ### /v/x.264",
                           "RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4"};
        // The split size is multiplied by 1024: 700 becomes 716800. Flat storage and hinting are
        // calls of their own on the working file, so they stand after the main call and before
        // RENAME takes that name away. They have no files to clean up, hence the bare "### ".
        QTest::newRow("split, flat, hinted")
            << QStringList{"split=700", "flat", "hint"}
            << QStringList{"MP4Box " + add + " -itags " + toolTag + tmp
                               + " -splits 716800 -new \"/out/_JOBID.mp4\" ### /v/x.264",
                           "MP4Box -flat \"/out/_JOBID.mp4\" ### ", "MP4Box -hint \"/out/_JOBID.mp4\" ### ",
                           "RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4"};
        // The text 7e2 is not read as 700, though it would be one as a floating-point number. It
        // counts as 0, and the option is still written with that value.
        QTest::newRow("split size not a number")
            << QStringList{"split=7e2"}
            << QStringList{"MP4Box " + add + " -itags " + toolTag + tmp + " -splits 0 -new \"/out/_JOBID.mp4\" ### /v/x.264",
                           "RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4"};
    }
    void settingsShapeTheList()
    {
        QFETCH(QStringList, flags);
        QFETCH(QStringList, expected);
        Mux mux;
        // The whole settings record is replaced, so a row depends only on its own flags.
        mux.misc = mp4MiscWith(flags);
        // Comparing the complete list pins the order and the number of entries too, not just the
        // text of the main call.
        QCOMPARE(mux.run(), expected);
    }

    void sampleExcerpt_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<QStringList>("sample");
        // For 601 seconds the excerpt starts at the middle, 300.5 cut to 300, and ends 61 seconds
        // later at 361. The cut reads the working file, so it can only follow the main call. An
        // empty sample column means that neither of the two entries may appear.
        QTest::newRow("ten minutes") << 601.0
                                     << QStringList{"MP4Box -splitz 300:361 \"/out/_JOBID.mp4\"",
                                                    "RENAME :*: /out/_JOBID_%From_To%.mp4 :*: \"/out/_JOBID_sample.mp4\""};
        QTest::newRow("two minutes") << 120.0 << QStringList{};
        // Comparisons with NaN are false in C++, so a plain "shorter than the limit" test would
        // let it through. Infinity passes such a test as well and has no integer value to write
        // into -splitz. Both have to be treated like a short source.
        QTest::newRow("not a number") << qQNaN() << QStringList{};
        QTest::newRow("endless") << qInf() << QStringList{};
    }
    void sampleExcerpt()
    {
        QFETCH(double, duration);
        QFETCH(QStringList, sample);
        Mux mux;
        // Flat storage is switched on to have an entry behind the excerpt, so that its place
        // between the main call and the follow-up calls can be checked.
        mux.misc = mp4MiscWith({"sample", "flat"});
        mux.duration = duration;
        MessageRecorder messages;
        const QStringList list = mux.run();
        // The three fixed entries are the main call, flat storage and RENAME. The row with an
        // excerpt adds two, which makes five.
        QCOMPARE(list.size(), 3 + sample.size());
        QCOMPARE(list.mid(1, sample.size()), sample); // after the main call, before flat storage
        QVERIFY(list.at(1 + sample.size()).startsWith(QLatin1String("MP4Box -flat")));
        // The log line is checked both ways: it must appear when the excerpt is left out and must
        // be absent when it is made.
        QCOMPARE(messages.contains(LOG, QStringLiteral("Not generating sample job, source is too short")),
                 sample.isEmpty());
    }

    // ---- video

    void videoOptions_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<int>("audioDelayOffset");
        QTest::addColumn<QString>("options"); // the main call between "MP4Box" and " -itags"
        // Builds the usual pair of information entry and video file. The map replaces single
        // numbered fields of the entry; with an empty map the fixture's values stay, which are a
        // PAR of 1:1 and 25 fps in these rows.
        const auto withInfo = [](const QHash<int, QString> &fields, const QString &file) {
            return QStringList{info(fields), file};
        };
        // Square pixels are the normal case and are written only on request. The next row, with
        // signalPAROne, shows the same input with the option present.
        QTest::newRow("PAR 1:1 unsignalled") << withInfo({}, "/v/x.264") << QStringList{} << 0
                                             << " -add \"/v/x.264\"#video:fps=25";
        QTest::newRow("PAR 1:1 signalled") << withInfo({}, "/v/x.264") << QStringList{"signalPAROne"} << 0
                                           << " -par 1=1:1 -add \"/v/x.264\"#video:fps=25";
        // The value is rewritten with a colon, because the option has the form track=width:height.
        // A PAR other than 1:1 needs no flag to be written.
        QTest::newRow("PAR with a slash") << withInfo({{1, "64/45"}}, "/v/x.264") << QStringList{} << 0
                                          << " -par 1=64:45 -add \"/v/x.264\"#video:fps=25";
        // A bare 1 is first completed to 1:1 and then follows the rule for square pixels, so the
        // flag is needed here for the option to appear.
        QTest::newRow("PAR 1") << withInfo({{1, "1"}}, "/v/x.264") << QStringList{"signalPAROne"} << 0
                               << " -par 1=1:1 -add \"/v/x.264\"#video:fps=25";
        // The file type decides, not the flag's name: for .h265 the PAR of 64:45 is dropped, and
        // avcBrand leads to the hvc1 brand instead of avc1.
        QTest::newRow("hevc: no PAR, hvc1 brand")
            << withInfo({{1, "64:45"}}, "/v/x.h265") << QStringList{"avcBrand"} << 0
            << " -add \"/v/x.h265\"#video:fps=25 -brand hvc1";
        QTest::newRow("avc brand asked") << withInfo({}, "/v/x.264") << QStringList{"avcBrand"} << 0
                                         << " -add \"/v/x.264\"#video:fps=25 -brand avc1";
        // The rate is the part behind the slash, not the result of a division: 10/50 in a later
        // row gives 50. Here 29.970029 is shortened to 29.97.
        QTest::newRow("NTSC rate") << withInfo({{7, "1000/29.970029"}}, "/v/x.264") << QStringList{} << 0
                                   << " -add \"/v/x.264\"#video:fps=29.97";
        // With these three fields set, the rate is doubled from 29.97 to 59.94, as a
        // passed-through PAFF stream is counted in fields and not in frames. The next row lacks
        // field 29 and keeps 29.97.
        QTest::newRow("PAFF passed through: field rate")
            << withInfo({{7, "1000/29.97"}, {20, "true"}, {27, "true"}, {29, "extract"}}, "/v/x.264")
            << QStringList{} << 0 << " -add \"/v/x.264\"#video:fps=59.94";
        QTest::newRow("PAFF re-encoded") << withInfo({{7, "1000/29.97"}, {20, "true"}, {27, "true"}}, "/v/x.264")
                                         << QStringList{} << 0 << " -add \"/v/x.264\"#video:fps=29.97";
        // Audio that should start 120 ms earlier is the same as video that starts 120 ms later. So
        // the sign is turned and the delay goes to the video track. A positive offset, as in the
        // row below, leaves the video alone.
        QTest::newRow("negative audio delay delays the video")
            << withInfo({}, "/v/x.264") << QStringList{} << -120 << " -add \"/v/x.264\"#video:fps=25:delay=120";
        QTest::newRow("positive offset: no video delay") << withInfo({}, "/v/x.264") << QStringList{} << 80
                                                         << " -add \"/v/x.264\"#video:fps=25";
        // The .qp, .stats and .chp files travel in the video list only to be cleaned up later.
        // Each would break the call if it were given to -add as a track.
        QTest::newRow("side files add nothing")
            << QStringList{info(), "/v/x.264", "/v/x.qp", "/v/x.stats", "/v/x.chp"} << QStringList{} << 0
            << " -add \"/v/x.264\"#video:fps=25";
        // The KEEP: marker and the quotes belong to the list entry, not to the path. They have to
        // be gone before the path is quoted again for the call.
        QTest::newRow("markers and quotes") << QStringList{info(), "KEEP:\"/v/my film.264\""} << QStringList{} << 0
                                            << " -add \"/v/my film.264\"#video:fps=25";
        // The information entry is looked up wherever it stands in the list. The rate of 50
        // differs from the fixture's 25, so a file handled before the entry was read would show.
        QTest::newRow("information entry after the file")
            << QStringList{"/v/x.264", info({{7, "10/50"}})} << QStringList{} << 0
            << " -add \"/v/x.264\"#video:fps=50";
        QTest::newRow("interleaving first") << withInfo({}, "/v/x.264") << QStringList{"inter=500"} << 0
                                            << " -inter 500 -add \"/v/x.264\"#video:fps=25";
    }
    void videoOptions()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, flags);
        QFETCH(int, audioDelayOffset);
        QFETCH(QString, options);
        Mux mux;
        mux.video = video;
        mux.misc = mp4MiscWith(flags);
        mux.audioDelayOffset = audioDelayOffset;
        const QString call = mainCall(mux.run());
        // Only the text before " -itags" is compared, which leaves tags, temporary folder and
        // target to other tests. The expected options start with a blank, so an empty column would
        // mean a bare "MP4Box".
        QCOMPARE(call.section(QStringLiteral(" -itags"), 0, 0), QStringLiteral("MP4Box") + options);
    }

    void videoCleanUp_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QStringList>("cleanUp");
        // Side files that got no -add are still deleted after the call. The quoted entry shows
        // that they come back as plain paths.
        QTest::newRow("stream and side files") << QStringList{info(), "/v/x.264", "\"/v/x.qp\"", "/v/x.stats"}
                                               << QStringList{"/v/x.264", "/v/x.qp", "/v/x.stats"};
        // KEEP: protects just the file it is written on; the side file next to it goes.
        QTest::newRow("kept file") << QStringList{info(), "KEEP:/v/mine.264", "/v/x.qp"} << QStringList{"/v/x.qp"};
        // Without CONVERT: the timecode file starts no mp4fpsmod call. It stays among the video
        // entries and is deleted with them.
        QTest::newRow("timecode file beside the video")
            << QStringList{info(), "/v/x.264", "TIMECODE:/v/x.tc"} << QStringList{"/v/x.264", "/v/x.tc"};
    }
    void videoCleanUp()
    {
        QFETCH(QStringList, video);
        QFETCH(QStringList, cleanUp);
        Mux mux;
        mux.video = video;
        QCOMPARE(cleanUpOf(mainEntry(mux.run())), cleanUp);
    }

    // A raw .h264 file is copied to .264 first; the copy is named for the
    // job so that jobs sharing the folder do not overwrite each other.
    void rawH264IsCopied_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("intermediate files removed") << false;
        QTest::newRow("intermediate files kept") << true;
    }
    void rawH264IsCopied()
    {
        QFETCH(bool, keep);
        Mux mux;
        // The .h264 ending alone triggers the copy; the .264 files of the other tests are read in
        // place.
        mux.video = QStringList{info(), QStringLiteral("/v/clip.h264")};
        mux.misc.keepIntermediate = keep;
        const QStringList list = mux.run();
        // The COPY record names the target first and the source second, the other way round from
        // RENAME. It has to be the first entry, since the main call reads the copy.
        QCOMPARE(list.first(), QStringLiteral("COPY :*: /tmp/t/clip_JOBID.264 :*: /v/clip.h264"));
        QVERIFY(mainCall(list).contains(QLatin1String(" -add \"/tmp/t/clip_JOBID.264\"#video:fps=25")));
        // The copy belongs to the job, so it goes with a REMOVE after everything else. With kept
        // intermediate files that entry is missing and RENAME is the last one.
        QCOMPARE(list.last(), keep ? QStringLiteral("RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4")
                                   : QStringLiteral("REMOVE :*: /tmp/t/clip_JOBID.264"));
    }

    void missingInformationEntry()
    {
        Mux mux;
        mux.video = QStringList{QStringLiteral("/v/x.264")};
        // The audio file gives the call something to mux, so the test can tell "the video was left
        // out" from "no call was made".
        mux.audio = QStringList{QStringLiteral("/a/x.aac")};
        MessageRecorder messages;
        const QString call = mainCall(mux.run());
        // A missing information entry is reported, but the list goes on without the video. This
        // differs from a bad number inside the entry, which stops the whole list.
        QVERIFY(messages.contains(ERROR, QStringLiteral("Something went wrong during mp4-muxing-call generation!")));
        QVERIFY2(call.startsWith(QLatin1String("MP4Box -add \"/a/x.aac\"#audio")), qPrintable(call));
        QVERIFY(!call.contains(QLatin1String("#video")));
    }

    void emptyFrameRateAssumes25()
    {
        Mux mux;
        mux.video = QStringList{info({{7, ""}}), QStringLiteral("/v/x.264")};
        MessageRecorder messages;
        // The blank after 25 is part of the check: it shows that the rate ends there and no
        // further track option follows.
        QVERIFY(mainCall(mux.run()).contains(QLatin1String("#video:fps=25 ")));
        QVERIFY(messages.contains(ERROR, QStringLiteral("Empty fps entry, assuming 25fps:")));
    }

    // Numbers from the information entry are written into the call as they
    // are, so anything else stops the list.
    void informationValuesMustBeNumbers_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // Written out unchecked, this would give "fps=25 -new /etc/x" and so a second target. In
        // the next row the colon would start another track option, because ":" separates them.
        QTest::newRow("frame rate with an option") << 7 << "10/25 -new /etc/x";
        QTest::newRow("frame rate with a colon") << 7 << "10/25:delay=5";
        QTest::newRow("PAR with an option") << 1 << "1:1 -new x";
    }
    void informationValuesMustBeNumbers()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        Mux mux;
        mux.video = QStringList{info({{field, value}}), QStringLiteral("/v/x.264")};
        MessageRecorder messages;
        // The whole list is empty, not just the video part, so no other step of the job runs on a
        // value that was refused.
        QVERIFY(mux.run().isEmpty());
        QVERIFY(!messages.texts(ERROR).isEmpty());
    }

    void parNormalisation_data()
    {
        QTest::addColumn<QString>("par");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("colon") << "64:45" << "64:45";
        QTest::newRow("slash") << "16/11" << "16:11";
        QTest::newRow("one") << "1" << "1:1";
        QTest::newRow("blank around") << " 10:11 " << "10:11";
    }
    void parNormalisation()
    {
        QFETCH(QString, par);
        QFETCH(QString, normalised);
        // The function changes its argument in place. That works here because QFETCH has made par
        // a local copy of the table's value.
        normalizeParForMp4(par);
        QCOMPARE(par, normalised);
    }

    // ---- audio

    void audioOptions_data()
    {
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("flags");
        // Some audio options depend on a video being present, so the same audio entry is tried
        // with and without one.
        QTest::addColumn<bool>("withVideo");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("cleanUp");
        // The delay is read from the file name: "DELAY 40ms" becomes delay=40. HE-AAC puts -sbr in
        // front of this file's -add, and -mpeg4 follows behind it. KEEP leaves the audio out of
        // the clean-up, so only the video remains there.
        QTest::newRow("HE-AAC kept, delayed")
            << QStringList{"HE-AAC:KEEP:/a/x_DELAY 40ms.aac"} << "" << QStringList{} << true
            << " -sbr -add \"/a/x_DELAY 40ms.aac\"#audio:delay=40 -mpeg4" << QStringList{"/v/x.264"};
        // Without a video there is nothing to be in step with: both the delay and -mpeg4
        // disappear, while -sbr stays. With the audio kept as well, no file is left to delete.
        QTest::newRow("same without video") << QStringList{"HE-AAC:KEEP:/a/x_DELAY 40ms.aac"} << "" << QStringList{}
                                            << false << " -sbr -add \"/a/x_DELAY 40ms.aac\"#audio" << QStringList{};
        // The text behind "###" in the audio entry is its own tag record. It gives the name
        // Commentary but no language, so "ger" is taken from "_lang_ger_" in the file name.
        QTest::newRow("name from the entry, language from the file name")
            << QStringList{"/a/x_lang_ger_.ac3 ### Audio;Commentary;;desc"} << "" << QStringList{"langPassthrough"}
            << true << " -add \"/a/x_lang_ger_.ac3\"#audio:name=\"Commentary\":lang=\"ger\""
            << QStringList{"/v/x.264", "/a/x_lang_ger_.ac3"};
        // Here the entry has no record of its own. The job's tag list is searched instead, and the
        // last field, /a/b.ac3, ties the record to the file.
        QTest::newRow("tag found by the file name")
            << QStringList{"/a/b.ac3"} << "Audio;Director;eng;/a/b.ac3" << QStringList{} << true
            << " -add \"/a/b.ac3\"#audio:name=\"Director\":lang=\"eng\"" << QStringList{"/v/x.264", "/a/b.ac3"};
        // All tracks share group 1 and only the first stays enabled. The second and third get
        // :disable, so that a player has one default among the alternatives.
        QTest::newRow("iTunes groups")
            << QStringList{"/a/1.ac3", "/a/2.ac3", "/a/3.ac3"} << "" << QStringList{"itunes"} << true
            << " -add \"/a/1.ac3\"#audio:group=1 -add \"/a/2.ac3\"#audio:group=1:disable -add "
               "\"/a/3.ac3\"#audio:group=1:disable -ipod"
            << QStringList{"/v/x.264", "/a/1.ac3", "/a/2.ac3", "/a/3.ac3"};
    }
    void audioOptions()
    {
        QFETCH(QStringList, audio);
        QFETCH(QString, tags);
        QFETCH(QStringList, flags);
        QFETCH(bool, withVideo);
        QFETCH(QString, options);
        QFETCH(QStringList, cleanUp);
        Mux mux;
        if (!withVideo)
            mux.video.clear();
        mux.audio = audio;
        mux.tags = tags;
        mux.misc = mp4MiscWith(flags);
        const QStringList list = mux.run();
        const QString call = mainCall(list);
        // The video part is the same in each row with video, so the options column holds only what
        // the audio adds.
        const QString videoPart = withVideo ? QStringLiteral(" -add \"/v/x.264\"#video:fps=25") : QString();
        QCOMPARE(call.section(QStringLiteral(" -itags"), 0, 0), QStringLiteral("MP4Box") + videoPart + options);
        QCOMPARE(cleanUpOf(mainEntry(list)), cleanUp);
    }

    // A negative delay left on an audio file would put it out of sync: no
    // muxing call at all rather than a broken one.
    void negativeAudioDelayStopsTheList()
    {
        Mux mux;
        // The minus sign in the file name is the trigger. A negative audioDelayOffset, in
        // contrast, is accepted, because that one has already been turned into a delay of the
        // video.
        mux.audio = QStringList{QStringLiteral("/a/x_DELAY -40ms.aac")};
        MessageRecorder messages;
        QVERIFY(mux.run().isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("Negative delays were not fixed properly!")));
    }

    // ---- subtitles

    void subtitleOptions_data()
    {
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("cleanUp");
        // The first switch of subtitleEntry() marks a burnt-in subtitle, the second one to be
        // deleted. A burnt-in file is already part of the picture, so it gets no -add, and the
        // muxing call does not delete it even though the second switch is set.
        QTest::newRow("burnt in: not added") << QStringList{subtitleEntry("/s/a.srt", true, true)} << ""
                                             << QStringList{} << "" << QStringList{};
        // An .idx file is only the index; the pictures are in the .sub file beside it. Only the
        // .idx is named in the call, but both have to be deleted together.
        QTest::newRow("idx to delete") << QStringList{subtitleEntry("/s/b.idx", false, true)} << "" << QStringList{}
                                       << " -add \"/s/b.idx\"" << QStringList{"/s/b.idx", "/s/b.sub"};
        // A user's own timed text stays, whatever its name looks like.
        QTest::newRow("user's ttxt with underscores")
            << QStringList{subtitleEntry("/s/my_film_2020_x_.ttxt", false, false)} << "" << QStringList{}
            << " -add \"/s/my_film_2020_x_.ttxt\"" << QStringList{};
        // The last field of a subtitle tag is a whole subtitle record. It names the file without
        // its folder and still matches /s/own_lang_fr_.ttxt. Its language field is empty, so "fr"
        // comes from the file name.
        QTest::newRow("user's ttxt keeps its own tags")
            << QStringList{subtitleEntry("/s/own_lang_fr_.ttxt", false, false)}
            << "Subtitle;Mine;;" + QStringList{"own_lang_fr_.ttxt", "false", "s2", "s3", "false", "/in/a.mkv", "s6",
                                               "s7", "s8", "s9", "s10", "s11", "s12", "s13", "s14", "s15", "s16", "s17"}
                                       .join(":*,*:")
            << QStringList{} << " -add \"/s/own_lang_fr_.ttxt\":name=\"Mine\":lang=\"fr\"" << QStringList{};
        // A converted subtitle has the new path in front of the original entry. That new file was
        // made by the job, so it is deleted, although the original entry says its own file is not
        // to be.
        QTest::newRow("ttxt converted by the job")
            << QStringList{"/t/job_01_lang_de_.ttxt:*,*:" + subtitleEntry("/s/c_lang_de_.srt", false, false)} << ""
            << QStringList{} << " -add \"/t/job_01_lang_de_.ttxt\":lang=\"de\"" << QStringList{"/t/job_01_lang_de_.ttxt"};
        // The tag record knows only the original c.srt, so the match has to use the original entry
        // and not job_01.ttxt. The old language code iw is written as he, the current code for
        // Hebrew.
        QTest::newRow("tags of the unconverted file")
            << QStringList{"/t/job_01.ttxt:*,*:" + subtitleEntry("/s/c.srt", false, false)}
            << "Subtitle;Signs;iw;" + QStringList{"c.srt", "false", "s2", "s3", "false", "/in/a.mkv", "s6", "s7", "s8",
                                                  "s9", "s10", "s11", "s12", "s13", "s14", "s15", "s16", "s17"}
                                          .join(":*,*:")
            << QStringList{} << " -add \"/t/job_01.ttxt\":name=\"Signs\":lang=\"he\"" << QStringList{"/t/job_01.ttxt"};
        // The burnt-in b.srt in the middle does not count. So a is the first track and stays
        // enabled, while c is the second and gets :disable. Subtitles use group 2, apart from the
        // audio tracks in group 1.
        QTest::newRow("iTunes handlers")
            << QStringList{subtitleEntry("/s/a_lang_en_.srt", false, false), subtitleEntry("/s/b.srt", true, false),
                           subtitleEntry("/s/c.srt", false, false)}
            << "" << QStringList{"itunes"}
            << " -add \"/s/a_lang_en_.srt\":lang=\"en\":hdlr=sbtl:group=2 -add \"/s/c.srt\":hdlr=sbtl:group=2:disable"
            << QStringList{};
    }
    void subtitleOptions()
    {
        QFETCH(QStringList, queue);
        QFETCH(QString, tags);
        QFETCH(QStringList, flags);
        QFETCH(QString, options);
        QFETCH(QStringList, cleanUp);
        Mux mux;
        // The video is marked KEEP, so the cleanUp column lists subtitle files only.
        mux.video = QStringList{info(), QStringLiteral("KEEP:/v/x.264")};
        mux.subtitles = queue.join(QStringLiteral(" ### "));
        mux.tags = tags;
        mux.misc = mp4MiscWith(flags);
        const QStringList list = mux.run();
        QString call = mainCall(list).section(QStringLiteral(" -itags"), 0, 0);
        // The iTunes row also brings -ipod. It is removed before comparing because this table is
        // about the subtitle options.
        call.remove(QStringLiteral(" -ipod"));
        QCOMPARE(call, QStringLiteral("MP4Box -add \"/v/x.264\"#video:fps=25") + options);
        QCOMPARE(cleanUpOf(mainEntry(list)), cleanUp);
    }

    // ---- chapters

    void chapterFiles_data()
    {
        QTest::addColumn<bool>("itunes");
        QTest::newRow("plain") << false;
        QTest::newRow("iTunes") << true;
    }
    void chapterFiles()
    {
        QFETCH(bool, itunes);
        Mux mux;
        mux.misc.itunesCompatible = itunes;
        // A chapter has four fields: source, start time, name and language. Chapters are separated
        // from each other by " ### ".
        mux.chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Intro :*: eng ### "
                                      "Source_1 :*: 00:01:00.000 :*: Main :*: eng");
        const QStringList list = mux.run();
        // The chapter file has to be generated before the main call reads it. Its name comes from
        // the output, movie.mp4, plus the job placeholder, and lies in the temporary folder. The
        // text numbers the chapters from 01, with one line for the time and one for the name.
        QCOMPARE(list.at(0), QStringLiteral("GENERATE :*: /tmp/t/movie_JOBID.chp :*: CHAPTER01=00:00:00.000\n"
                                            "CHAPTER01NAME=Intro\nCHAPTER02=00:01:00.000\nCHAPTER02NAME=Main"));
        const QString call = mainCall(list);
        // iTunes gets the chapters twice, as a chapter list through -chap and as a timed-text
        // track added with ":chap". The second form needs its own GENERATE entry, which moves the
        // main call from place 1 to place 2.
        if (itunes) {
            QVERIFY(list.at(1).startsWith(QLatin1String("GENERATE :*: /tmp/t/movie_chapters_JOBID.ttxt :*: <?xml")));
            QVERIFY2(call.contains(QLatin1String(" -chap \"/tmp/t/movie_JOBID.chp\" -ipod -add "
                                                 "\"/tmp/t/movie_chapters_JOBID.ttxt\":chap -itags")),
                     qPrintable(call));
            // Both the iTunes setting and the chapter track are reasons for -ipod, and it must
            // still be written once.
            QCOMPARE(call.count(QLatin1String(" -ipod")), 1);
        } else {
            // Without iTunes the main call follows directly, which shows that no timed-text file
            // is generated for nothing.
            QVERIFY(list.at(1).startsWith(QLatin1String("MP4Box")));
            QVERIFY(call.contains(QLatin1String(" -chap \"/tmp/t/movie_JOBID.chp\" -itags")));
        }
        // Generated files are cleaned up by the main call, behind the video, in the order in which
        // they were made.
        QStringList expectedCleanUp{"/v/x.264", "/tmp/t/movie_JOBID.chp"};
        if (itunes)
            expectedCleanUp << QStringLiteral("/tmp/t/movie_chapters_JOBID.ttxt");
        QCOMPARE(cleanUpOf(mainEntry(list)), expectedCleanUp);
    }

    // The source's chapters are picked by the whole source field:
    // Source_10 is not Source_1.
    void chaptersOfThisSourceOnly_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("text"); // empty: no chapter part
        QTest::newRow("Source_1") << "Source_1" << "0-0"
                                  << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=One\nCHAPTER02=00:02:00.000\nCHAPTER02NAME=Two";
        QTest::newRow("Source_10") << "Source_10" << "0-0" << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Ten";
        // The two chapters start at 10 and 12 minutes. The selection makes the first of them the
        // new zero, so 00:10:00 becomes 00:00:00 and 00:12:00 becomes 00:02:00. The selection 0-0
        // of the other rows leaves the times as they are.
        QTest::newRow("a range rebased") << "Source_1" << "2-3"
                                         << "CHAPTER01=00:00:00.000\nCHAPTER01NAME=One\nCHAPTER02=00:02:00.000\n"
                                            "CHAPTER02NAME=Two";
        // With no chapter left, neither a chapter file nor a -chap option may remain. An option
        // without its file would make the call fail.
        QTest::newRow("no chapters of this source") << "Source_2" << "0-0" << "";
    }
    void chaptersOfThisSourceOnly()
    {
        QFETCH(QString, source);
        QFETCH(QString, selection);
        QFETCH(QString, text);
        Mux mux;
        // Field 3 of the information entry names the source and field 14 the selected chapters.
        // Both are needed to pick from the list, which holds the chapters of all sources.
        mux.video = QStringList{info({{3, source}, {14, selection}}), QStringLiteral("/v/x.264")};
        const QString offset = selection == QLatin1String("2-3") ? QStringLiteral("00:10") : QStringLiteral("00:00");
        // The chapter of Source_10 stands between the two of Source_1, so a comparison by prefix
        // would show up as a third chapter. Position 4 is the last digit of "hh:mm", so replacing
        // it puts the second chapter two minutes after the first: 00:10 gives 00:12.
        mux.chapters = QStringList{"Source_1 :*: " + offset + ":00.000 :*: One :*: eng",
                                   "Source_10 :*: 00:00:00.000 :*: Ten :*: eng",
                                   "Source_1 :*: " + QString(offset).replace(4, 1, "2") + ":00.000 :*: Two :*: eng"}
                           .join(QStringLiteral(" ### "));
        const QStringList list = mux.run();
        if (text.isEmpty()) {
            QVERIFY(list.first().startsWith(QLatin1String("MP4Box")));
            QVERIFY(!mainCall(list).contains(QLatin1String(" -chap ")));
        } else {
            QCOMPARE(list.first(), QStringLiteral("GENERATE :*: /tmp/t/movie_JOBID.chp :*: ") + text);
        }
    }

    // The chapter file travels as the last field of its record: whatever
    // the names and the output hold, the record splits back into the path
    // and the whole text.
    void chapterRecordSplitsBack()
    {
        Mux mux;
        // The output name matters because the chapter file's path is built from it. It brings a
        // quote and a field separator into the record.
        mux.output = QStringLiteral("/out/my \"film\" :*: x.mp4");
        // The first name has a single, unclosed quote. In a field before the last one it would
        // hide the separators that follow; at the end of the record nothing is left to hide.
        mux.chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: 5\" floppy :*: eng ### "
                                      "Source_1 :*: 00:01:00.000 :*: a ### b :*: eng ### "
                                      "Source_1 :*: 00:02:00.000 :*: c :* :*: eng");
        const QStringList list = mux.run();
        const QStringList fields = CommandText::splitOutsideQuotes(list.value(0), CommandText::fieldSeparator());
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(0), QStringLiteral("GENERATE"));
        // The path is quoted in the record, so the " :*: " inside it does not split it, and
        // unquoting gives back the exact name.
        QCOMPARE(unquotePath(fields.at(1)), QStringLiteral("/tmp/t/my \"film\" :*: x_JOBID.chp"));
        QVERIFY2(fields.at(2).startsWith(QLatin1String("CHAPTER01=00:00:00.000\nCHAPTER01NAME=5\" floppy\n")),
                 qPrintable(fields.at(2)));
        // The name ends in the first characters of a separator and must not lose them. The
        // language field is not part of the chapter text.
        QVERIFY(fields.at(2).endsWith(QLatin1String("CHAPTER03NAME=c :*")));
    }

    void timedTextChapters()
    {
        // The name holds a closing tag, an attribute and a ready-made entity. The "&" of "&amp;"
        // has to be escaped again, or it would read back as a single "&".
        const QString hostile = QStringLiteral("a</TextSample><x y=\"1\">&amp; \" 'b'");
        const QString text = mp4ChapterTtxt({QStringLiteral("Source_1 :*: 00:00:00.000 :*: Intro :*: eng"),
                                             QStringLiteral("Source_1 :*: 00:01:00.000 :*: ") + hostile
                                                 + QStringLiteral(" :*: eng"),
                                             QStringLiteral("Source_1 :*: 00:02:00.000 :*: three fields")});
        QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<!--GPAC 3GPP Text Stream-->\n<TextStream version=\"1.1\">\n")));
        QVERIFY2(!text.contains(QLatin1String("\n ")), "no indentation");
        QDomDocument document;
        QString error;
        // setContent() refuses text that is not well-formed XML, so a name written without
        // escaping already fails here, before its content is compared.
        QVERIFY2(document.setContent(text, &error), qPrintable(error));
        const QDomElement stream = document.documentElement();
        QCOMPARE(stream.tagName(), QStringLiteral("TextStream"));
        const QDomElement header = stream.firstChildElement(QStringLiteral("TextStreamHeader"));
        QCOMPARE(header.attribute(QStringLiteral("width")), QStringLiteral("0"));
        QCOMPARE(header.attribute(QStringLiteral("translation_y")), QStringLiteral("0"));
        const QDomElement description = header.firstChildElement(QStringLiteral("TextSampleDescription"));
        QCOMPARE(description.attribute(QStringLiteral("name")), QStringLiteral("Chapters"));
        QCOMPARE(description.attribute(QStringLiteral("horizontalJustification")), QStringLiteral("left"));
        QCOMPARE(description.attribute(QStringLiteral("backColor")), QStringLiteral("00 00 00 00"));
        QStringList children;
        // The child elements are gathered in document order, so the comparison covers their order
        // and rejects an additional one.
        for (QDomElement child = description.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            children << child.tagName();
        QCOMPARE(children, (QStringList{"FontTable", "TextBox", "Style"}));
        QCOMPARE(description.firstChildElement(QStringLiteral("TextBox")).attribute(QStringLiteral("bottom")),
                 QStringLiteral("-12012"));
        QCOMPARE(description.firstChildElement(QStringLiteral("Style")).attribute(QStringLiteral("color")),
                 QStringLiteral("0 9 95 0"));
        QStringList samples;
        for (QDomElement sample = stream.firstChildElement(QStringLiteral("TextSample")); !sample.isNull();
             sample = sample.nextSiblingElement(QStringLiteral("TextSample"))) {
            QCOMPARE(sample.attribute(QStringLiteral("xml:space")), QStringLiteral("preserve"));
            // Time and text are joined to compare a sample as one string. text() returns the name
            // with its escapes resolved, which is what makes the comparison with the original name
            // possible.
            samples << sample.attribute(QStringLiteral("sampleTime")) + QLatin1Char('|') + sample.text();
        }
        // The malformed entry is left out; the hostile name reads back as it was.
        QCOMPARE(samples, (QStringList{"00:00:00.000|Intro", "00:01:00.000|" + hostile}));
    }

    // ---- tags

    void containerTags_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("option");
        QTest::newRow("none") << "" << " -itags " + toolTag;
        // Empty fields give no option: comment and cover are missing here. The tool's own tag is
        // still written, and last.
        QTest::newRow("title and genre") << "Container;My Film;Drama;;"
                                         << " -itags name=\"My Film\":genre=\"Drama\":" + toolTag;
        // The record's order is title, genre, comment, cover, but the call writes name, comment,
        // genre, cover. Different letters in the row make a mix-up visible.
        QTest::newRow("all four") << "Container;T;G;C;/c/cover.jpg"
                                  << " -itags name=\"T\":comment=\"C\":genre=\"G\":cover=\"/c/cover.jpg\":" + toolTag;
        QTest::newRow("only a cover") << "Container;;;;/c/cover.jpg" << " -itags cover=\"/c/cover.jpg\":" + toolTag;
        // A colon separates the tags within -itags, so one that belongs to a value is doubled.
        // Otherwise the title would end at "Alien".
        QTest::newRow("a colon in the title") << "Container;Alien: Covenant;;;"
                                              << " -itags name=\"Alien:: Covenant\":" + toolTag;
    }
    void containerTags()
    {
        QFETCH(QString, tags);
        QFETCH(QString, option);
        Mux mux;
        mux.tags = tags;
        const QString call = mainCall(mux.run());
        // The piece from " -itags" up to " -tmp" is cut out, so the check does not depend on the
        // inputs in front of it.
        QCOMPARE(call.mid(call.indexOf(QLatin1String(" -itags")))
                     .section(QStringLiteral(" -tmp"), 0, 0),
                 option);
    }

    void videoTags()
    {
        Mux mux;
        // The file is appended to the fixture's list, which gives the call two video tracks under
        // one information entry.
        mux.video << QStringLiteral("/v/y.264");
        mux.tags = QStringLiteral("Video;;fra;d ### Video;Second;eng;d");
        const QString call = mainCall(mux.run());
        // Every video file gets the first entry; an empty name is still written.
        QVERIFY2(call.startsWith(QLatin1String("MP4Box -add \"/v/x.264\"#video:fps=25:name=:lang=\"fra\" -add "
                                               "\"/v/y.264\"#video:fps=25:name=:lang=\"fra\" -itags")),
                 qPrintable(call));
    }

    // ---- timecodes

    void timecodeChain()
    {
        Mux mux;
        // The same timecode file is listed twice, and the expected list has just one mp4fpsmod
        // call for it.
        mux.video = QStringList{info(), QStringLiteral("/v/x.264"), QStringLiteral("TIMECODE:CONVERT:/t/tc.txt"),
                                QStringLiteral("TIMECODE:CONVERT:/t/tc.txt")};
        const QStringList list = mux.run();
        // The raw video is first muxed alone, without a frame rate, since the timecode file will
        // set the timing. mp4fpsmod cannot write over its input, so it writes a second file, and
        // RENAME moves that back to the _mp4Temp name, which the clean-up has just freed. The main
        // call then starts from this file and adds the tags, which the first call did not need.
        QCOMPARE(list, (QStringList{
                           "MP4Box -add \"/v/x.264\" -brand avc1 -tmp \"/tmp/t\" -new \"/out/_JOBID_mp4Temp.mp4\" ### "
                           "/v/x.264",
                           "mp4fpsmod -t \"/t/tc.txt\" -x \"/out/_JOBID_mp4Temp.mp4\" -o "
                           "\"/out/_JOBID_withTimeCodes_0.mp4\" ###  :*: /out/_JOBID_mp4Temp.mp4 :*: /t/tc.txt",
                           "RENAME :*: /out/_JOBID_withTimeCodes_0.mp4 :*: /out/_JOBID_mp4Temp.mp4",
                           "MP4Box -add \"/out/_JOBID_mp4Temp.mp4\" -itags " + toolTag
                               + " -tmp \"/tmp/t\" -new \"/out/_JOBID.mp4\" ### /out/_JOBID_mp4Temp.mp4",
                           "RENAME :*: /out/_JOBID.mp4 :*: /out/movie.mp4"}));
    }

    // Every MP4Box call the mux makes, over the settings that shape it (each
    // setting on, video kinds, sound with names, languages and groups,
    // subtitles of each kind, chapters, tags, time codes), is read whole by
    // MP4Box's table: what each reads and writes is known (MP4Box isn't
    // run: Debian lacks it).
    void mp4BoxMuxCallsAreReadWholeWithoutTheTool()
    {
        LackingToolCalls calls(QStringLiteral("MP4Box"));
        const QVector<Mux> muxes = muxesOfEverySetting();
        for (const Mux &mux : qAsConst(muxes)) {
            const QStringList list = mux.run();
            QVERIFY(!list.isEmpty());
            // The calls are collected over all settings first and judged together afterwards, so
            // one run reports the whole set of unread calls.
            calls.addCallList(list);
        }
        const QStringList failures = calls.unreadCalls();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // mp4fpsmod's table holds what the mux gives it and no more: its calls
    // for one and for several time-code files are read whole, and each
    // option of the table is one a call gives (mp4fpsmod isn't run: Debian
    // lacks it).
    void mp4fpsmodTableIsWhatTheMuxGivesWithoutTheTool()
    {
        LackingToolCalls calls(QStringLiteral("mp4fpsmod"));
        // The second case has a blank in a file name and mixes an entry with CONVERT: and one
        // without.
        for (const QStringList &timecodes : {QStringList{"TIMECODE:CONVERT:/t/tc.txt"},
                                             QStringList{"TIMECODE:/t/a b.txt", "TIMECODE:CONVERT:/t/c.txt"}}) {
            Mux mux;
            mux.video = QStringList{info(), QStringLiteral("/v/x.264")} + timecodes;
            calls.addCallList(mux.run());
        }
        const QStringList failures = calls.failures();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    void timecodeChainVariants_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<int>("audioDelayOffset");
        QTest::addColumn<QString>("tags");
        // The position in the list to compare. With two timecode files it reads: 0 the first
        // MP4Box call, 1 and 2 mp4fpsmod and RENAME for a.txt, 3 and 4 the same for b.txt, 5 the
        // restarted main call, then the follow-ups.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("firstTimecode");
        // With kept intermediates the part behind "###" is empty: neither the temporary mp4 nor
        // the timecode file is deleted.
        QTest::newRow("kept intermediates") << QStringList{"keep"} << 0 << "" << 1
                                            << "mp4fpsmod -t \"/t/a.txt\" -x \"/out/_JOBID_mp4Temp.mp4\" -o "
                                               "\"/out/_JOBID_withTimeCodes_0.mp4\" ### "
            << QStringLiteral("TIMECODE:CONVERT:/t/a.txt");
        // The second round reads the same _mp4Temp name, which now holds the result of the first.
        // The number in the output name goes from 0 to 1.
        QTest::newRow("second timecode file") << QStringList{} << 0 << "" << 3
                                              << "mp4fpsmod -t \"/t/b.txt\" -x \"/out/_JOBID_mp4Temp.mp4\" -o "
                                                 "\"/out/_JOBID_withTimeCodes_1.mp4\" ###  :*: "
                                                 "/out/_JOBID_mp4Temp.mp4 :*: /t/b.txt"
            << QStringLiteral("TIMECODE:CONVERT:/t/a.txt");
        // KEEP: protects the timecode file, so only the temporary mp4 is left to delete. The
        // marker and the quotes are removed from the path in the call.
        QTest::newRow("the user's own timecode file stays")
            << QStringList{} << 0 << "" << 1
            << "mp4fpsmod -t \"/t/a.txt\" -x \"/out/_JOBID_mp4Temp.mp4\" -o "
               "\"/out/_JOBID_withTimeCodes_0.mp4\" ###  :*: /out/_JOBID_mp4Temp.mp4"
            << QStringLiteral("TIMECODE:CONVERT:KEEP:\"/t/a.txt\"");
        // The PAR goes into the first call, where the raw stream is added. The restarted call of
        // the row below has no raw stream to set it on.
        QTest::newRow("PAR signalled in the first call")
            << QStringList{"signalPAROne"} << 0 << "" << 0
            << "MP4Box -par 1=1:1 -add \"/v/x.264\" -brand avc1 -tmp \"/tmp/t\" -new \"/out/_JOBID_mp4Temp.mp4\" ### "
               "/v/x.264"
            << QStringLiteral("TIMECODE:CONVERT:/t/a.txt");
        // The restarted main call keeps what the track needs: its delay, its
        // name and language, and the interleaving.
        QTest::newRow("restart keeps delay, tags and interleaving")
            << QStringList{"inter=500"} << -120 << "Video;Main;eng;" << 5
            << "MP4Box -inter 500 -add \"/out/_JOBID_mp4Temp.mp4\"#video:delay=120:name=\"Main\":lang=\"eng\" -itags "
                   + toolTag + " -tmp \"/tmp/t\" -new \"/out/_JOBID.mp4\" ### /out/_JOBID_mp4Temp.mp4"
            << QStringLiteral("TIMECODE:CONVERT:/t/a.txt");
        // In a plain job -splits is an option of the main call; here it is a call of its own
        // behind flat storage at place 6. The parts are new files, so the unsplit _JOBID.mp4 is
        // deleted afterwards.
        QTest::newRow("split after the other follow-ups")
            << QStringList{"split=700", "flat"} << 0 << "" << 7
            << "MP4Box -splits 716800 \"/out/_JOBID.mp4\" ### /out/_JOBID.mp4"
            << QStringLiteral("TIMECODE:CONVERT:/t/a.txt");
    }
    void timecodeChainVariants()
    {
        QFETCH(QStringList, flags);
        QFETCH(int, audioDelayOffset);
        QFETCH(QString, tags);
        QFETCH(int, entry);
        QFETCH(QString, expected);
        QFETCH(QString, firstTimecode);
        Mux mux;
        // The second timecode file is the same in each row; only the first one varies.
        mux.video = QStringList{info(), QStringLiteral("/v/x.264"), firstTimecode,
                                QStringLiteral("TIMECODE:CONVERT:\"/t/b.txt\"")};
        mux.misc = mp4MiscWith(flags);
        mux.audioDelayOffset = audioDelayOffset;
        mux.tags = tags;
        const QStringList list = mux.run();
        // at() needs a valid index, so the size is checked first. On failure the message shows the
        // whole list.
        QVERIFY2(list.size() > entry, qPrintable(list.join('\n')));
        QCOMPARE(list.at(entry), expected);
        // In this list mainCall() finds the first call, which writes the _mp4Temp file. That one
        // must not be split, as mp4fpsmod reads it as a single file.
        QVERIFY(!mainCall(list).contains(QLatin1String(" -splits")));
    }

    // The chain reads the first video file, also when it is the user's own
    // (which then is not cleaned up), and never a side file listed before it.
    void timecodeChainVideoFile_data()
    {
        QTest::addColumn<QStringList>("video");
        QTest::addColumn<QString>("first");
        // The kept video is still the input of the chain. Nothing stands behind "###", so the
        // user's file survives the job.
        QTest::newRow("kept video") << QStringList{info(), "KEEP:/v/mine.264", "TIMECODE:CONVERT:/t/a.txt"}
                                    << "MP4Box -add \"/v/mine.264\" -brand avc1 -tmp \"/tmp/t\" -new "
                                       "\"/out/_JOBID_mp4Temp.mp4\" ### ";
        // The .qp file comes first but is no video, so -add takes the .mp4v behind it. Both are
        // deleted. The brand avc1 is missing, as it goes with the .264 files only.
        QTest::newRow("side file first") << QStringList{info(), "/v/x.qp", "/v/x.mp4v", "TIMECODE:CONVERT:/t/a.txt"}
                                         << "MP4Box -add \"/v/x.mp4v\" -tmp \"/tmp/t\" -new "
                                            "\"/out/_JOBID_mp4Temp.mp4\" ### /v/x.qp :*: /v/x.mp4v";
        // Timecodes need a video to act on. The expected result is an empty list and a reported
        // error.
        QTest::newRow("no video at all") << QStringList{"TIMECODE:CONVERT:/t/a.txt"} << "";
    }
    void timecodeChainVideoFile()
    {
        QFETCH(QStringList, video);
        QFETCH(QString, first);
        Mux mux;
        mux.video = video;
        MessageRecorder messages;
        const QStringList list = mux.run();
        if (first.isEmpty()) {
            QVERIFY(list.isEmpty());
            QVERIFY(!messages.texts(ERROR).isEmpty());
        } else {
            QCOMPARE(list.value(0), first);
        }
    }

    void separateTimecodes()
    {
        QStringList others;
        QStringList timecodes;
        separateTimecodeEntries(others, timecodes,
                                {QStringLiteral("INFOS ### x"), QStringLiteral("TIMECODE:CONVERT:/a.tc"),
                                 QStringLiteral("TIMECODE:/b.tc"), QStringLiteral(" TIMECODE:CONVERT:/c.tc"),
                                 QStringLiteral("TIMECODE:CONVERT:/a.tc")});
        // Only an entry that starts with TIMECODE:CONVERT: is moved, without its marker, and the
        // repeated /a.tc is taken once.
        QCOMPARE(timecodes, QStringList{QStringLiteral("/a.tc")});
        // The rest keeps its order and its exact text. A leading blank is enough for an entry not
        // to count as a timecode to convert.
        QCOMPARE(others, (QStringList{"INFOS ### x", "TIMECODE:/b.tc", " TIMECODE:CONVERT:/c.tc"}));
    }

    // ---- names from outside

    // Whatever a name holds, each reaches MP4Box as the one argument it
    // belongs to, and a ":" in MP4Box's own option syntax is escaped.
    void hostileNamesKeepTheirArguments_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("arguments");
        // The name contains its own quotes and a -new. It must arrive as one argument, with the
        // track options directly behind it.
        QTest::newRow("quote and option in the video name")
            << "/v/a\" -new \"/etc/passwd.264" << "" << "/out/m.mp4"
            << QStringList{"-add", "/v/a\" -new \"/etc/passwd.264#video:fps=25", "-itags", "tool=Vidrax 2014.02.25.2",
                           "-tmp", "/tmp/t", "-new", "/out/_JOBID.mp4"};
        // The colons of the name are doubled, while the one in front of fps=25 stays single,
        // because it is MP4Box syntax and not part of the name.
        QTest::newRow("MP4Box options in the video name")
            << "/v/a.264:fps=1:delay=99" << "" << "/out/m.mp4"
            << QStringList{"-add", "/v/a.264::fps=1::delay=99#video:fps=25", "-itags", "tool=Vidrax 2014.02.25.2",
                           "-tmp", "/tmp/t", "-new", "/out/_JOBID.mp4"};
        // The quote stays in the value and the colon behind it is doubled. So "tool=evil" remains
        // text of the title and only the last tool= is an option.
        QTest::newRow("a title that closes its quote")
            << "/v/a.264" << "x\":tool=evil -add /etc/shadow \"" << "/out/m.mp4"
            << QStringList{"-add", "/v/a.264#video:fps=25", "-itags",
                           "name=x\"::tool=evil -add /etc/shadow \":tool=Vidrax 2014.02.25.2", "-tmp", "/tmp/t",
                           "-new", "/out/_JOBID.mp4"};
        // The list and field separators, a pipe and a command substitution all stand in the
        // folder's name. They reach -new literally, and the working file is still put into that
        // folder.
        QTest::newRow("separators in the output folder")
            << "/v/a.264" << "" << "/o | x ### y :*: z $(id)/m.mp4"
            << QStringList{"-add", "/v/a.264#video:fps=25", "-itags", "tool=Vidrax 2014.02.25.2", "-tmp", "/tmp/t",
                           "-new", "/o | x ### y :*: z $(id)/_JOBID.mp4"};
    }
    void hostileNamesKeepTheirArguments()
    {
        QFETCH(QString, video);
        QFETCH(QString, title);
        QFETCH(QString, output);
        QFETCH(QStringList, arguments);
        Mux mux;
        // A path has to be quoted before it goes into the video list; the generator takes the
        // quotes off again.
        mux.video = QStringList{info(), quotePath(video)};
        mux.output = output;
        if (!title.isEmpty())
            mux.tags = QStringLiteral("Container;") + title + QStringLiteral(";;;");
        const QStringList list = mux.run();
        QVERIFY(!list.isEmpty());
        const QStringList parts = CommandText::splitOutsideQuotes(mainEntry(list), CommandText::listSeparator());
        QCOMPARE(parts.size(), 2);
        QCOMPARE(argumentsOf(parts.at(0)), QStringList{"MP4Box"} + arguments);
        // The clean-up names the file as it is on disk: the doubled colons belong to MP4Box's
        // option syntax and must not appear here.
        QCOMPARE(cleanUpOf(mainEntry(list)), QStringList{video});
        // The RENAME record splits back into exactly its two paths.
        const QStringList rename = CommandText::splitOutsideQuotes(list.last(), CommandText::fieldSeparator());
        QCOMPARE(rename.size(), 3);
        // RENAME must start from the very path that -new has written, which is the last argument
        // in each row. Otherwise the finished file would keep its working name.
        QCOMPARE(unquotePath(rename.at(1)), arguments.last());
        QCOMPARE(unquotePath(rename.at(2)), output);
    }

    void unrepresentableNameGivesNoList()
    {
        Mux mux;
        // The lists are made of text entries, and a line break inside a name cannot be carried in
        // them. The expected answer is an error and no list at all.
        mux.audio = QStringList{QStringLiteral("/a/line\nbreak.aac")};
        MessageRecorder messages;
        QVERIFY(mux.run().isEmpty());
        QVERIFY(!messages.texts(ERROR).isEmpty());
    }

    // The MP4Box and mp4fpsmod calls of a timecode job, run against stand-ins
    // of the tools: every argument arrives as generated, hostile names
    // included.
    void timecodeJobOnFakeToolsGetsExactArguments()
    {
        FakeTool mp4box(QStringLiteral("MP4Box"), QStringLiteral("exit 0\n"));
        VERIFY_FAKE_TOOL(mp4box);
        FakeTool fpsmod(QStringLiteral("mp4fpsmod"), QStringLiteral("exit 0\n"), mp4box.folder());
        VERIFY_FAKE_TOOL(fpsmod);
        const QString video = QStringLiteral("/v/it's \"a\" | b ### c.264");
        const QString timecodes = QStringLiteral("/t/tc $(rm -rf x);.txt");
        Mux mux;
        mux.video = QStringList{info(), quotePath(video), QStringLiteral("TIMECODE:CONVERT:") + quotePath(timecodes)};
        mux.output = QStringLiteral("/out dir/movie.mp4");
        mux.tags = QStringLiteral("Container;A \"title\": 1;;; ### Video;Main \\ name;eng;");
        const QStringList list = mux.run();
        QVERIFY(!list.isEmpty());
        for (const QString &entry : list) {
            // RENAME is a record for the program itself and not a tool call, so there is nothing
            // to run.
            if (entry.startsWith(QLatin1String("RENAME")))
                continue;
            QStringList arguments = argumentsOf(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).at(0));
            QVERIFY(!arguments.isEmpty());
            const QString tool = arguments.takeFirst();
            // A stored copy of each call is read whole.
            const ToolArguments::Reading reading = ToolArguments::read(tool, arguments);
            QVERIFY2(reading.fullyKnown(), qPrintable(entry + QLatin1Char('\n') + reading.unknown.join('\n')));
            const QString program = tool == QLatin1String("MP4Box") ? mp4box.path() : fpsmod.path();
            const CommandRun::Result result = CommandRun::run(CommandText::join(QStringList{program} + arguments));
            QVERIFY2(result.succeeded(), qPrintable(entry + QLatin1Char('\n') + result.parseError));
        }
        const auto boxRuns = mp4box.invocations();
        const auto fpsRuns = fpsmod.invocations();
        // MP4Box runs twice, once for the raw video and once for the final file, and mp4fpsmod
        // once between them for the single timecode file.
        QCOMPARE(boxRuns.size(), 2);
        QCOMPARE(fpsRuns.size(), 1);
        QCOMPARE(boxRuns.at(0).arguments, (QStringList{"-add", video, "-brand", "avc1", "-tmp", "/tmp/t", "-new",
                                                       "/out dir/_JOBID_mp4Temp.mp4"}));
        QCOMPARE(fpsRuns.at(0).arguments, (QStringList{"-t", timecodes, "-x", "/out dir/_JOBID_mp4Temp.mp4", "-o",
                                                       "/out dir/_JOBID_withTimeCodes_0.mp4"}));
        // The arguments that really arrived are read with the tool's table. The table has to tell
        // the file written from the two files read, also with these names.
        const ToolArguments::Reading timed = ToolArguments::read(QStringLiteral("mp4fpsmod"), fpsRuns.at(0).arguments);
        QCOMPARE(timed.written, QStringList{"/out dir/_JOBID_withTimeCodes_0.mp4"});
        QCOMPARE(timed.inputs, (QStringList{timecodes, "/out dir/_JOBID_mp4Temp.mp4"}));
        // The colon in the title is doubled, while quotes and the backslash arrive as typed. The
        // track's name and language are set in this second call, on the temporary file.
        QCOMPARE(boxRuns.at(1).arguments,
                 (QStringList{"-add", "/out dir/_JOBID_mp4Temp.mp4#video:name=Main \\ name:lang=eng", "-itags",
                              "name=A \"title\":: 1:tool=Vidrax 2014.02.25.2", "-tmp", "/tmp/t", "-new",
                              "/out dir/_JOBID.mp4"}));
    }

    // Every MP4Box call of a full job with hostile names, run against the
    // stand-in: each arrives with exactly the arguments its text holds, and
    // no name adds a target of its own.
    void fullJobOnFakeMp4BoxKeepsArgumentBoundaries()
    {
        FakeTool mp4box(QStringLiteral("MP4Box"), QStringLiteral("exit 0\n"));
        VERIFY_FAKE_TOOL(mp4box);
        const QString audio = QStringLiteral("/a/x\" -new \"/etc/y_DELAY 40ms.aac");
        Mux mux;
        // The .h264 ending also brings in the COPY step, so the call reads the job's copy and not
        // this file.
        mux.video = QStringList{info(), QStringLiteral("/v/clip | rm.h264")};
        mux.audio = QStringList{QStringLiteral("HE-AAC:") + quotePath(audio)
                                + QStringLiteral(" ### Audio;a\":lang=\"x -new /z;de;")};
        mux.subtitles = subtitleEntry(QStringLiteral("/s/a:b_lang_en_.srt"), false, true);
        mux.chapters = QStringLiteral("Source_1 :*: 00:00:00.000 :*: Intro\" -new x :*: eng");
        mux.tags = QStringLiteral("Container;T:cover=/etc/passwd;;;");
        mux.misc = mp4MiscWith({"itunes", "flat", "hint", "sample"});
        mux.duration = 600.0;
        const QStringList list = mux.run();
        QVERIFY(!list.isEmpty());
        QStringList expectedRuns;
        for (const QString &entry : list) {
            // The list also holds records such as COPY, GENERATE and RENAME. The blank after the
            // name limits the loop to calls of the tool.
            if (!entry.startsWith(QLatin1String("MP4Box ")))
                continue;
            QStringList arguments =
                argumentsOf(CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).at(0));
            arguments.removeFirst();
            // The arguments are joined with a control character that does not occur in them. With
            // a blank, two arguments "a" and "b" would look the same as one argument "a b".
            expectedRuns << arguments.join(QLatin1Char('\x1f'));
            const CommandRun::Result result = CommandRun::run(CommandText::join(QStringList{mp4box.path()} + arguments));
            QVERIFY2(result.succeeded(), qPrintable(entry));
        }
        QStringList runs;
        QStringList targets;
        for (const FakeTool::Invocation &run : mp4box.invocations()) {
            runs << run.arguments.join(QLatin1Char('\x1f'));
            // The bound i + 1 keeps the read of the following argument inside the list, even if
            // -new were the last one.
            for (int i = 0; i + 1 < run.arguments.size(); ++i) {
                if (run.arguments.at(i) == QLatin1String("-new"))
                    targets << run.arguments.at(i + 1);
            }
        }
        QCOMPARE(runs, expectedRuns);
        // A "-new" inside a name is part of a longer argument and does not match. So exactly one
        // target may be found, the .m4v working file of the iTunes setting.
        QCOMPARE(targets, QStringList{QStringLiteral("/out/_JOBID.m4v")});
        const QStringList main = mp4box.invocations().at(0).arguments;
        // Colons from the file name or the track name are doubled and the quotes are kept. The
        // single colons separate the generator's own options: name, language, group and delay.
        QVERIFY(main.contains(QStringLiteral("/a/x\" -new \"/etc/y_DELAY 40ms.aac#audio:name=a\"::lang=\"x -new "
                                             "/z:lang=de:group=1:delay=40")));
        QVERIFY(main.contains(QStringLiteral("/s/a::b_lang_en_.srt:lang=en:hdlr=sbtl:group=2")));
        QVERIFY(main.contains(QStringLiteral("name=T::cover=/etc/passwd:tool=Vidrax 2014.02.25.2")));
    }

    // The dispatcher hands mp4 outputs to this generator.
    void dispatcherPicksMp4Box_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("mp4box");
        QTest::newRow("mp4") << "/out/a.mp4" << true;
        // The ending is compared without regard to case.
        QTest::newRow("M4V") << "/out/a.M4V" << true;
        QTest::newRow("mov") << "/out/a.mov" << false;
    }
    void dispatcherPicksMp4Box()
    {
        QFETCH(QString, output);
        QFETCH(bool, mp4box);
        const QStringList list = generateMuxingCall(QStringLiteral("m2ts"), {info(), QStringLiteral("/v/x.264")}, {}, {},
                                                    QString(), QString(), QString(), output, baseMisc(), 0.0, 0, false,
                                                    QString());
        // The choice is recognised by its result: only a list with an MP4Box call that has -new
        // counts. For .mov such an entry must be missing.
        QCOMPARE(!mainEntry(list).isEmpty(), mp4box);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The .moc include
// behind it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMp4Muxing)
#include "tst_mp4muxing.moc"
