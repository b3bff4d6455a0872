/*
 * Drives SubtitleExtractor and MkvFontExtractor with scripted fake tools, to check the arguments a
 * tool gets and how its output, files and exit are handled. A test makes an empty input in a
 * temporary folder, gives a fake its scenario and attaches signal spies before it starts the
 * extraction. The result arrives through the event loop and is compared with the reported names,
 * the files on disk, the recorded messages and the fake's invocations. For streams left to a job
 * no tool may run; the planned command is read from ProgramFiles, where it outlives the extractor,
 * so those tests set it back to empty.
 */
#include "subtitles/MkvFontExtractor.h"
#include "subtitles/SubtitleExtractor.h"

#include "core/helpers/FileNameTags.h"
#include "core/helpers/ProgramFiles.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/tables/ResourceTables.h"
#include "support/FakeTool.h"
#include "SubtitleStreams.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// tsMuxeR and MP4Box are not on this system: fakes play them.
namespace {


// Makes an empty file, or empties one that is there. It returns void because QVERIFY leaves the
// function with a plain return; a failure here is recorded, but the calling test still goes on to
// its next line.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class SubtitleExtractionFakeTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this slot once, before the first test, so the tables are loaded whichever tests
    // are picked on the command line.
    void initTestCase() { loadResources(); }
    void fakeTsMuxeRSingleStream();
    void fakeTsMuxeRAllStreams();
    void withoutTsMuxeRBlurayGoesToTheJobAndUnknownIsNamed();
    void subtitleLeftToTheJob_data();
    void subtitleLeftToTheJob();
    void fakeMp4BoxTrack_data();
    void fakeMp4BoxTrack();
    void fakeTelxccTeletext();
    void fakeMkvextractFaults_data();
    void fakeMkvextractFaults();
};

// Follows one Blu-ray stream through a tsMuxeR run. The fake writes the file under the name
// tsMuxeR picks itself, "Film One.track_4608.sup", and the extractor has to rename it to carry the
// language, "Film One.track_4608_lang_eng.sup", before it reports it.
void SubtitleExtractionFakeTest::fakeTsMuxeRSingleStream()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("Film One.m2ts");
    touch(input);
    // The doubled backslashes pass \r and \x20 on as escapes in the scenario text. A space parts
    // the path from the content on a "text" line, so the one inside "Film One" has to be written
    // as \x20. The {arg2} is the fake's second argument, here the output folder.
    FakeTool tsMuxeR("tsMuxeR", "outraw 12.5% complete\\r\noutraw 100.0% complete\\r\n"
                                "text {arg2}/Film\\x20One.track_4608.sup PGS\n");
    VERIFY_FAKE_TOOL(tsMuxeR);
    MessageRecorder messages;
    // The id has a part after a dash. Only 4608 may reach the meta file (track=4608) and the file
    // names.
    auto node = subtitleStream(input, {{"SubtitleID", "4608-1"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("tsMuxeR", tsMuxeR.path());
    // subtitleExtracted is overloaded: a single extraction reports a name and a bool, a run over
    // several streams a list of names. QOverload picks the form to spy on; with the wrong one the
    // wait below would time out although the extraction went well.
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    QSignalSpy aborted(&extractor, &SubtitleExtraction::aborted);
    extractor.extractSubtitle(node.get(), false, "23.976", 0, dir.filePath("x.mkv"), false, "2.6.12", false);
    // QSignalSpy::wait() counts only signals that come after it is called. The test thus also
    // relies on the extractor giving its result from the event loop and not from within
    // extractSubtitle().
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(aborted.count(), 0);
    const QString final = dir.filePath("Film One.track_4608_lang_eng.sup");
    QCOMPARE(extracted.first().first().toString(), final);
    QVERIFY(QFile::exists(final));
    // The file must have been moved, not copied: the name tsMuxeR gave it is gone.
    QVERIFY(!QFile::exists(dir.filePath("Film One.track_4608.sup")));
    // The meta file is ours and goes with the run.
    const QString meta = dir.filePath("Film One_extractCall.meta");
    QVERIFY(!QFile::exists(meta));
    QCOMPARE(tsMuxeR.invocations().size(), 1);
    QCOMPARE(tsMuxeR.invocations().first().arguments, (QStringList{meta, dir.path()}));
    // The meta file is deleted by now, so its content is checked through the PROCESSING message.
    // The lines are joined by \r\n, and the frame rate is the "23.976" passed to
    // extractSubtitle().
    QVERIFY(messages.contains(PROCESSING, "MUXOPT --no-pcr-on-video-pid --demux --vbr --vbv-len=500\r\n"
                                          "S_HDMV/PGS, \"" + input + "\", fps=23.976, track=4608"));
}

// Takes two of three streams out in one run. tsMuxeR's own names stop at the first dot of the
// input ("a.b.c.m2ts" gives "a.track_4609.sup"), while the reported ones keep the whole base name
// ("a.b.c.track_4609_lang_eng.sup"), so the extractor has to look for one name and rename to
// another. The French stream is not among the wanted languages and must be missing from the
// result.
void SubtitleExtractionFakeTest::fakeTsMuxeRAllStreams()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("a.b.c.m2ts");
    touch(input);
    // The scenario writes 4609 only. That 4610 is reported as well can come only from the file put
    // there beforehand.
    FakeTool tsMuxeR("tsMuxeR", "text {arg2}/a.track_4609.sup PGS\n");
    VERIFY_FAKE_TOOL(tsMuxeR);
    // The file of a wanted stream that is already there is kept.
    touch(dir.filePath("a.track_4610.sup"));
    auto english = subtitleStream(input, {{"SubtitleID", "4609"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    auto secondEnglish = subtitleStream(input, {{"SubtitleID", "4610"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    auto french = subtitleStream(input, {{"SubtitleID", "4611"}, {"Typ", "S_HDMV/PGS"}, {"Language", "fre"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("tsMuxeR", tsMuxeR.path());
    extractor.setSkipExisting(true);
    QSignalSpy extracted(&extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractAllTsSubtitle({english.get(), secondEnglish.get(), french.get()}, "25", dir.filePath("x.mkv"), {"eng"},
                                   "2.6.12");
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(extracted.first().first().toStringList(),
             (QStringList{dir.filePath("a.b.c.track_4609_lang_eng.sup"), dir.filePath("a.b.c.track_4610_lang_eng.sup")}));
}

// Debian has no tsMuxeR: a Blu-ray subtitle, named by MediaInfo's codec name
// or id, is left to the job's ffmpeg, and a subtitle sent as private data
// whose format is not known (DVB or teletext) is named once and left out
// without failing the rest.
void SubtitleExtractionFakeTest::withoutTsMuxeRBlurayGoesToTheJobAndUnknownIsNamed()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("recording.ts");
    touch(input);
    FakeTool ffmpeg("ffmpeg", "exit 0\n");
    VERIFY_FAKE_TOOL(ffmpeg);
    auto bluray = subtitleStream(input, {{"SubtitleID", "4609"}, {"Typ", "S_HDMV/PGS"}, {"Language", "eng"}});
    // Today's MediaInfo names the kinds by codec id: 144 a Blu-ray, 6 a DVB
    // or teletext subtitle.
    auto bluray2 = subtitleStream(input, {{"SubtitleID", "4610"}, {"Typ", "144"}, {"Language", "eng"}});
    auto dvb = subtitleStream(input, {{"SubtitleID", "259"}, {"Typ", "6"}, {"Language", "ger"}});
    MessageRecorder messages;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("ffmpeg", ffmpeg.path());
    QSignalSpy extracted(&extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted));
    QSignalSpy aborted(&extractor, &SubtitleExtraction::aborted);
    // Both languages are wanted, so the DVB stream is not dropped by the language filter; its
    // format alone keeps it out. The last argument, the tsMuxeR version, is empty, as no such tool
    // is set.
    extractor.extractAllTsSubtitle({bluray.get(), bluray2.get(), dvb.get()}, "25", dir.filePath("x.mkv"), {"eng", "ger"},
                                   QString());
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(aborted.count(), 0);
    const QStringList copies{dir.filePath("recording.track_4609_lang_eng.sup"),
                             dir.filePath("recording.track_4610_lang_eng.sup")};
    QCOMPARE(extracted.first().first().toStringList(), copies);
    for (const QString &copy : copies) {
        // The name is promised to the job, but nothing may have been written yet. Only the end of
        // the command is compared here, the part that differs between a .sup and a Matroska copy.
        QVERIFY(!QFile::exists(copy));
        QVERIFY2(ProgramFiles::remakeCall(copy).endsWith(" -c copy -f sup \"" + copy + "\""),
                 qPrintable(ProgramFiles::remakeCall(copy)));
        // The planned call is held outside the extractor and would still be there for tests that
        // run later in this process, so it is replaced by an empty one.
        ProgramFiles::setRemakeCall(copy, QString());
    }
    QCOMPARE(ffmpeg.invocations().size(), 0);
    const QStringList leftOut = messages.containing(CONSOLE, "is left out: ");
    QCOMPARE(leftOut.size(), 1);
    // The codec id "6" does not tell DVB from teletext, so the message names both, with the
    // stream's id and language.
    QVERIFY2(leftOut.first().contains("Subtitle 259 (DVB or teletext, ger)"), qPrintable(leftOut.first()));
}

void SubtitleExtractionFakeTest::subtitleLeftToTheJob_data()
{
    QTest::addColumn<QString>("kind"); // as the analysis names it
    QTest::addColumn<bool>("tsMuxeR");
    QTest::addColumn<bool>("intermediate");
    QTest::addColumn<QString>("flags"); // the stream's, as they end the name
    QTest::addColumn<QString>("pictureStart"); // ms on the input's clock; empty: not known
    QTest::addColumn<QString>("tag"); // the delay tag the name carries
    QTest::addColumn<QString>("shift"); // the copy's -itsoffset; empty: none
    // Both kinds go through the same five rows. The delay tag is the picture start with its sign
    // turned: a picture at 2930 ms gives "_DELAY_-2930ms", which moves the copy's events back to
    // where they belong against the picture.
    for (const char *kind : {"DVB Subtitle", "S_HDMV/PGS"}) {
        const QString name = QString::fromLatin1(kind);
        QTest::addRow("%s, ffmpeg alone", kind) << name << false << false << "" << "" << "" << "";
        QTest::addRow("%s, ffmpeg alone, into the intermediate folder", kind)
            << name << false << true << "" << "" << "" << "";
        QTest::addRow("%s, default and forced", kind) << name << false << false << "_default_forced" << "" << "" << "";
        // The copy keeps the input's clock; its name says where the picture
        // starts on it, before the flags.
        QTest::addRow("%s, picture starting at 2.93 s", kind)
            << name << false << false << "" << "2930" << "_DELAY_-2930ms" << "";
        QTest::addRow("%s, picture starting at 2.93 s, default and forced", kind)
            << name << false << false << "_default_forced" << "2930" << "_DELAY_-2930ms" << "";
    }
    // tsMuxeR takes Blu-ray subtitles out; a DVB one it can't.
    QTest::newRow("DVB Subtitle, tsMuxeR beside ffmpeg") << "DVB Subtitle" << true << false << "" << "" << "" << "";
    // A .sup keeps 32 bits of the 90 kHz clock: 50000 s on the input's is
    // 2278.141 s on the copy's; Matroska keeps it.
    QTest::newRow("DVB Subtitle, picture starting past 13.25 hours")
        << "DVB Subtitle" << false << false << "" << "50000000" << "_DELAY_-50000000ms" << "";
    QTest::newRow("S_HDMV/PGS, picture starting past 13.25 hours")
        << "S_HDMV/PGS" << false << false << "" << "50000000" << "_DELAY_-2278141ms" << "";
    // A clock that wraps 3 s into the picture starts it below zero, as
    // ffmpeg reads it: the Matroska copy is moved past the wrap, so that no
    // event before it falls below zero; a .sup keeps its 32 bits.
    QTest::newRow("DVB Subtitle, picture starting before a wrap of the clock")
        << "DVB Subtitle" << false << false << "" << "-2998" << "_DELAY_-95440720ms" << "95443.718";
    QTest::newRow("S_HDMV/PGS, picture starting before a wrap of the clock")
        << "S_HDMV/PGS" << false << false << "" << "-2998" << "_DELAY_-47718861ms" << "";
}

// Without tsMuxeR, a DVB subtitle (into a Matroska file of its own) and a
// Blu-ray one (a .sup) are named now and copied by ffmpeg by the job that
// muxes them: nothing runs while the input is opened. A teletext subtitle
// is still left out, named once.
void SubtitleExtractionFakeTest::subtitleLeftToTheJob()
{
    QFETCH(QString, kind);
    QFETCH(bool, tsMuxeR);
    QFETCH(bool, intermediate);
    QFETCH(QString, flags);
    QFETCH(QString, pictureStart);
    QFETCH(QString, tag);
    QFETCH(QString, shift);
    const bool pgs = kind.contains("PGS");
    const QString suffix = pgs ? ".sup" : ".mks";
    QTemporaryDir dir;
    const QString input = dir.filePath("recording.ts");
    touch(input);
    FakeTool ffmpeg("ffmpeg", "exit 0\n");
    VERIFY_FAKE_TOOL(ffmpeg);
    FakeTool fakeTsMuxeR("tsMuxeR", "exit 0\n");
    VERIFY_FAKE_TOOL(fakeTsMuxeR);
    // One flags column sets both "default" and "forced", so a row can have both or neither; a row
    // with only one of them would need a column of its own.
    QHash<QString, QString> values{{"SubtitleID", "258"},
                                   {"Typ", kind},
                                   {"Language", "ger"},
                                   {"default", flags.isEmpty() ? "false" : "true"},
                                   {"forced", flags.isEmpty() ? "false" : "true"}};
    // An unknown start is a missing key, not an empty or zero value, and the name then carries no
    // delay tag.
    if (!pictureStart.isEmpty())
        values.insert("Picture start", pictureStart);
    auto stream = subtitleStream(input, values);
    auto teletext = subtitleStream(input, {{"SubtitleID", "259"}, {"Typ", "Teletext Subtitle"}, {"Language", "ger"}});
    MessageRecorder messages;
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("ffmpeg", ffmpeg.path());
    if (tsMuxeR)
        extractor.setTool("tsMuxeR", fakeTsMuxeR.path());
    const QString folder = intermediate ? dir.filePath("work") : dir.path();
    if (intermediate) {
        QVERIFY(QDir(dir.path()).mkdir("work"));
        extractor.setTool("intermediateFolder", folder);
    }
    // A file already at the name is not the job's: the job's gets another.
    const QString existing = QDir(folder).filePath("recording.track_258_lang_ger" + tag + flags + suffix);
    touch(existing);
    QSignalSpy extracted(&extractor, QOverload<QStringList>::of(&SubtitleExtraction::subtitleExtracted));
    QSignalSpy aborted(&extractor, &SubtitleExtraction::aborted);
    extractor.extractAllTsSubtitle({stream.get(), teletext.get()}, "25", dir.filePath("x.mkv"), {}, QString());
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(aborted.count(), 0);
    const QStringList outputs = extracted.first().first().toStringList();
    QCOMPARE(outputs.size(), 1);
    const QString copy = outputs.first();
    QCOMPARE(QFileInfo(copy).path(), folder);
    // The dot after the flags leaves that run of name parts unbroken. Whatever makes the name
    // differ from the existing file has to stand before "track_" or after that dot.
    QVERIFY2(QFileInfo(copy).fileName().contains("track_258_lang_ger" + tag + flags + ".") && copy.endsWith(suffix)
                 && copy != existing,
             qPrintable(copy));
    // Reads the delay back from the name as the muxing side would. mid(7) drops "_DELAY_" and
    // chopped(2) drops "ms", so "_DELAY_-2930ms" has to give "-2930"; a name without a tag gives
    // "0".
    QCOMPARE(grabDelayFromFilename(copy), tag.isEmpty() ? QString("0") : tag.mid(7).chopped(2));
    QVERIFY(!QFile::exists(copy));
    const QString shifted = shift.isEmpty() ? QString() : "-itsoffset " + shift + " ";
    // -copyts keeps the input's clock, on which the delay in the name is based; without it ffmpeg
    // would start the times near zero and the tag would be wrong. -itsoffset stands before -i
    // because it applies to the input that follows, and 0:i:258 picks the stream by its id, not by
    // its place.
    QCOMPARE(ProgramFiles::remakeCall(copy), "ffmpeg -y -copyts " + shifted + "-i \"" + input
                                                 + "\" -map 0:i:258 -c copy -f " + (pgs ? "sup" : "matroska") + " \""
                                                 + copy + "\"");
    // The same call asked for directly, with the shift in milliseconds: "95443.718" gives 95443718
    // and an empty shift gives 0. Rounding matters, as the product of the double may lie just
    // below the whole number and a cut would lose a millisecond.
    QCOMPARE(ProgramFiles::remakeCall(copy), SubtitleExtractor::streamCopyJobCall(input, "258", copy, false,
                                                                                   std::llround(shift.toDouble() * 1000)));
    // Neither tool may have been started, not even for the row in which tsMuxeR is set.
    QCOMPARE(ffmpeg.invocations().size(), 0);
    QCOMPARE(fakeTsMuxeR.invocations().size(), 0);
    const QStringList leftOut = messages.containing(CONSOLE, "is left out: ");
    QCOMPARE(leftOut.size(), 1);
    QVERIFY2(leftOut.first().contains("Subtitle 259 (Teletext Subtitle, ger)"), qPrintable(leftOut.first()));
    ProgramFiles::setRemakeCall(copy, QString());
}

void SubtitleExtractionFakeTest::fakeMp4BoxTrack_data()
{
    // Where the fake MP4Box writes the export, and the file reported.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("reported");
    // MP4Box writes a text export under the name -out gives it.
    QTest::newRow("under the name -out gives") << "{after:-out}" << "base_lang_eng.srt";
    // Older releases put "_<track>_text" before the extension.
    QTest::newRow("named after the track, as older releases name it") << "base_lang_eng_3_text.srt"
                                                                     << "base_lang_eng_3_text.srt";
}

void SubtitleExtractionFakeTest::fakeMp4BoxTrack()
{
    QFETCH(QString, written);
    QFETCH(QString, reported);
    QTemporaryDir dir;
    const QString input = dir.filePath("clip.mp4");
    touch(input);
    // A value in braces is passed on for the fake to fill in from its own arguments; a plain file
    // name is first placed in the temporary folder. The progress line goes to the error output and
    // ends in a bare \r after the percentage part, so it has to be handled as unfinished output.
    FakeTool mp4Box("MP4Box", "errraw Media Export: |=====     | (45/100)\\r\n"
                              "text " + (written.startsWith('{') ? written : dir.filePath(written)) + " 1\n");
    VERIFY_FAKE_TOOL(mp4Box);
    auto node = subtitleStream(input, {{"SubtitleID", "3"}, {"Typ", "tx3g"}, {"Language", "eng"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("MP4Box", mp4Box.path());
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractSubtitle(node.get(), false, "25", 0, dir.filePath("base"), false, QString(), false);
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(extracted.first().first().toString(), dir.filePath(reported));
    QVERIFY(QFileInfo(dir.filePath(reported)).isFile());
    // The requested name is the same in both rows. In the second one the tool writes elsewhere,
    // and the extractor must find that file and report it under the name it has, without renaming
    // it.
    QCOMPARE(mp4Box.invocations().first().arguments,
             (QStringList{input, "-srt", "3", "-out", dir.filePath("base_lang_eng.srt")}));
}

void SubtitleExtractionFakeTest::fakeTelxccTeletext()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("news.ts");
    touch(input);
    FakeTool telxcc("telxcc", "err telxcc 2.6\nerr done\ntext {after:-o} 1\\n00:00:01,000\\x20-->\\x2000:00:02,000\\nNews\n");
    VERIFY_FAKE_TOOL(telxcc);
    MessageRecorder messages;
    // Of "801-888" only the part before the dash is used, both as the value of -t and in the
    // output name.
    auto node = subtitleStream(input, {{"SubtitleID", "801-888"}, {"Typ", "Teletext"}, {"Language", "ger"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("telxcc", telxcc.path());
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractSubtitle(node.get(), false, "25", 0, dir.filePath("base"), true, QString(), false);
    QVERIFY(extracted.wait(TestTimeouts::ms(20000)));
    const QString output = dir.filePath("base_id_801_lang_ger.srt");
    QCOMPARE(extracted.first().first().toString(), output);
    // The sixth argument of extractSubtitle() comes back unchanged as the second value of the
    // signal.
    QCOMPARE(extracted.first().at(1).toBool(), true);
    QCOMPARE(telxcc.invocations().first().arguments, (QStringList{"-t", "801", "-i", input, "-o", output}));
    QVERIFY(messages.contains(PROCESSING, "telxcc output"));
}

void SubtitleExtractionFakeTest::fakeMkvextractFaults_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("crash") << "outraw Progress: 45%\\r\ncrash SEGV\n";
    QTest::newRow("exit code 2") << "err Error: bad\nexit 2\n";
}

// A crashed or failing mkvextract is a failure, and the controls come back once.
void SubtitleExtractionFakeTest::fakeMkvextractFaults()
{
    QFETCH(QString, scenario);
    QTemporaryDir dir;
    const QString input = dir.filePath("fonts.mkv");
    touch(input);
    FakeTool mkvextract("mkvextract", scenario);
    VERIFY_FAKE_TOOL(mkvextract);
    MessageRecorder messages;
    MkvFontExtractor fonts;
    fonts.setMkvExtract(mkvextract.path());
    fonts.extractFonts({"1:*,*:A.ttf"}, input, dir.filePath("fonts"));
    // MkvFontExtractor tells of its end by messages, not by a signal, so the test polls for
    // "enableGui". The wait after it gives a second one, say from both an error and a finish
    // handler, time to show up before they are counted.
    QTRY_VERIFY_WITH_TIMEOUT(messages.contains(SYSTEM, "enableGui"), TestTimeouts::ms(20000));
    QTest::qWait(50);
    QCOMPARE(messages.containing(SYSTEM, "enableGui").size(), 1);
    QCOMPARE(messages.containing(ERROR, "couldn't extract attachments from " + input).size(), 1);

    // The same faulty tool now serves the subtitle extractor, which must end in aborted and never
    // in subtitleExtracted. Skipping is switched off so that the tool is run in any case.
    auto node = subtitleStream(input, {{"SubtitleOrder", "0"}, {"Typ", "S_TEXT/UTF8"}, {"Language", "eng"}});
    SubtitleExtractor extractor(nullptr, nullptr, "74.0.0");
    extractor.setTool("mkvextract", mkvextract.path());
    extractor.setSkipExisting(false);
    QSignalSpy aborted(&extractor, &SubtitleExtraction::aborted);
    QSignalSpy extracted(&extractor, QOverload<QString, bool>::of(&SubtitleExtraction::subtitleExtracted));
    extractor.extractSubtitle(node.get(), false, "25", 0, dir.filePath("base"), false, QString(), false);
    QVERIFY(aborted.wait(TestTimeouts::ms(20000)));
    QCOMPARE(extracted.count(), 0);
}

QTEST_GUILESS_MAIN(SubtitleExtractionFakeTest)
#include "tst_subtitleextractionfake.moc"
