// Names of the files the audio steps write, and of a raw output's final
// file: markers, step numbers, extensions, folders; media values that could
// leave the folder or fake a marker; two streams never given one final name.
#include "AudioSubJobRecorder.h"

#include "core/helpers/FileNameTags.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/OutputReservations.h"
#include "support/MessageRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioQueueEntry;

namespace {

using Values = EntryValues;

// The defaults go in before the row's values, so a row can replace one of them: {Delay, "-120"}
// overrides the "0" set here. Left as they are, delay 0 and stretch 1/1 stand for an untouched
// stream and must add no marker to the name.
QStringList namingEntryWith(const Values &values)
{
    QStringList entry = blank();
    entry[TargetFormat] = QStringLiteral("mp3");
    entry[Delay] = QStringLiteral("0");
    entry[Stretch] = QStringLiteral("1/1");
    return withValues(entry, values);
}

// Creates an empty file so that a name counts as taken on disk. WriteOnly truncates a file that is
// already there, and the handle closes when the local QFile goes out of scope. The result is false
// if the file can't be opened, for instance because the folder is missing.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestAudioNaming : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The expected extensions and the choice
    // between raw and container outputs depend on these lists, so the naming tests can't run
    // without them.
    void initTestCase() { loadResources(); } // the file-type lists

    // The test starts the creator's counter at 3 with job id "J", so a name that takes the next
    // number ends in J_04. The column names and types must match the QFETCH lines in
    // generatedName().
    void generatedName_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<bool>("extraction");
        QTest::addColumn<bool>("finalEncoder");
        QTest::addColumn<QString>("expected");

        const QString mkv = QStringLiteral("/out/movie.mkv");
        // The markers come in a fixed order, before the job id: audio id, language, delay.
        // Extraction names the file after the input format, so "AC-3" gives .ac3 although the
        // entry's target is still mp3.
        QTest::newRow("ids, language, negative delay; extraction of AC-3")
            << Values{{AudioId, "2"}, {Language, "eng"}, {Delay, "-120"}, {InputFormat, "AC-3"}} << mkv << true
            << false << "/work/tmp/aid_2_lang_eng_DELAY_-120ms_J_04.ac3";
        QTest::newRow("no markers: job id and next number only")
            << Values{} << mkv << false << false << "/work/tmp/J_04.mp3";
        QTest::newRow("internal id first, values trimmed")
            << Values{{InternalId, " 7 "}, {AudioId, " 1"}, {Language, "ger "}} << mkv << false << false
            << "/work/tmp/iId_7_aid_1_lang_ger_J_04.mp3";
        QTest::newRow("empty delay") << Values{{Delay, ""}} << mkv << false << false << "/work/tmp/J_04.mp3";
        // The slash of 25/24 can't stand in a file name, so the marker writes the ratio as 25-24.
        QTest::newRow("stretch 25/24") << Values{{Stretch, "25/24"}} << mkv << false << false
                                       << "/work/tmp/VdxMkvStretch25-24V_J_04.mp3";
        QTest::newRow("stretch ? and 0 give none")
            << Values{{Stretch, "?"}} << mkv << false << false << "/work/tmp/J_04.mp3";
        // Raw in and raw out uses the number already given, 3, joined without an underscore: J03.
        // The file also goes straight to the folder of the job's output rather than to the working
        // folder.
        QTest::newRow("raw output from a raw input: current number, output folder")
            << Values{{Input, "/in/a.ac3"}, {TargetFormat, "ac3"}} << "/out/x.ac3" << false << false
            << "/out/J03.ac3";
        // The input is a container here, so the next number is used again. The finalEncoder flag
        // alone decides the folder: this row and the following one differ in nothing else.
        QTest::newRow("raw output, final encoder: output folder")
            << Values{{Input, "/in/a.mkv"}, {TargetFormat, "ac3"}} << "/out/x.ac3" << false << true
            << "/out/J_04.ac3";
        QTest::newRow("raw output, intermediate step: working folder")
            << Values{{Input, "/in/a.mkv"}, {TargetFormat, "ac3"}} << "/out/x.ac3" << false << false
            << "/work/tmp/J_04.ac3";
        // The output's suffix is compared without regard to case, since .MKV has to act like .mkv.
        // The same wma stream keeps .wma when the job writes an mp4, as the next row shows.
        QTest::newRow("wma for a Matroska output") << Values{{InputFormat, "wma"}} << "/out/movie.MKV" << true
                                                   << false << "/work/tmp/J_04.mkv";
        QTest::newRow("wma for an MP4 output")
            << Values{{InputFormat, "wma"}} << "/out/movie.mp4" << true << false << "/work/tmp/J_04.wma";
        QTest::newRow("TrueHD extraction") << Values{{InputFormat, "truehd"}} << mkv << true << false
                                           << "/work/tmp/J_04.thd";
        // The input format decides the extension when extracting, the target when encoding. The
        // same truehd input gives .thd in the row before and .ac3 here.
        QTest::newRow("TrueHD encoding uses the target")
            << Values{{InputFormat, "truehd"}, {TargetFormat, "ac3"}} << mkv << false << false
            << "/work/tmp/J_04.ac3";
        // An exception to the target rule: the entry's target is still mp3 from the defaults, yet
        // a PCM input that isn't being extracted gives .wav.
        QTest::newRow("PCM-like input when encoding: wav")
            << Values{{InputFormat, "PCM_S16LE"}} << mkv << false << false << "/work/tmp/J_04.wav";
        QTest::newRow("DTS-HD, AAC LC, Vorbis extraction")
            << Values{{InputFormat, "DTS-HD MA"}} << mkv << true << false << "/work/tmp/J_04.dts";
        QTest::newRow("AAC LC extraction") << Values{{InputFormat, "AAC LC"}} << mkv << true << false
                                           << "/work/tmp/J_04.aac";
        QTest::newRow("Vorbis extraction") << Values{{InputFormat, "Vorbis"}} << mkv << true << false
                                           << "/work/tmp/J_04.ogg";
        // Values from the media file: nothing but [A-Za-z0-9-] reaches the name.
        QTest::newRow("language with folders") << Values{{Language, "../../etc/x"}} << mkv << false << false
                                               << "/work/tmp/lang_etcx_J_04.mp3";
        // Underscores are dropped from the value, so "_DELAY_" can't survive as a marker. What is
        // left, enDELAY999ms, is plain text to the functions that read markers back.
        QTest::newRow("language faking a delay marker")
            << Values{{Language, "en_DELAY_999ms"}} << mkv << false << false
            << "/work/tmp/lang_enDELAY999ms_J_04.mp3";
        // Ids go through the same filter as the language: slash, quotes, blanks, pipe and
        // semicolon vanish, and 1/"x" | y becomes 1xy.
        QTest::newRow("ids with separators and quotes")
            << Values{{AudioId, "1/\"x\" | y"}, {InternalId, "5;rm"}} << mkv << false << false
            << "/work/tmp/iId_5rm_aid_1xy_J_04.mp3";
        // An unknown format name becomes the extension itself, so it must be filtered as well.
        // Otherwise "../../x" would move the file out of the working folder.
        QTest::newRow("format name with a path") << Values{{InputFormat, "../../x"}} << mkv << true << false
                                                 << "/work/tmp/J_04.x";
    }
    void generatedName()
    {
        QFETCH(Values, values);
        QFETCH(QString, jobOutput);
        QFETCH(bool, extraction);
        QFETCH(bool, finalEncoder);
        QFETCH(QString, expected);
        // The second argument is the last number already used, the third the job's output, whose
        // suffix and folder steer the name. The last one is the count of audio entries.
        AudioJobCreator creator(nullptr, 3, jobOutput, QString(), 1);
        const QString name =
            creator.generateAudioOutputName(namingEntryWith(values), audioTestFolders(), extraction, "J", finalEncoder);
        QCOMPARE(name, expected);
        QCOMPARE(creator.subJobCounter(), 3); // naming takes no number
    }

    // Writes a name and reads it back with the FileNameTags functions. The language carries a
    // false delay of 999 and a false audio id of 9; the readers must still return -40 and 3, so
    // writer and readers have to agree on the markers.
    void markersReadBack()
    {
        AudioJobCreator creator(nullptr, 0, "/out/movie.mkv", QString(), 1);
        const QString name = creator.generateAudioOutputName(
            namingEntryWith({{InternalId, "12"}, {AudioId, "3"}, {Language, "x_DELAY_999ms_aid_9"}, {Delay, "-40"}}),
            audioTestFolders(), false, "J", false);
        QCOMPARE(grabDelayFromFilename(name), QStringLiteral("-40"));
        QCOMPARE(grabAudioIdFromFilename(name), QStringLiteral("3"));
        QCOMPARE(grabInternalIdFromFilename(name), QStringLiteral("12"));
        // The folder is checked as well, since a marker read correctly says nothing about where
        // the file would be written.
        QCOMPARE(QFileInfo(name).path(), QStringLiteral("/work/tmp"));
    }

    void foldersOfTheName_data()
    {
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("tempPath");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("working folder") << false << false << "/work/tmp" << "/work/tmp";
        // Either flag moves the file from the working folder to the folder of the job's output,
        // here /out from /out/movie.mkv.
        QTest::newRow("keep intermediate") << true << false << "/work/tmp" << "/out";
        QTest::newRow("no muxing") << false << true << "/work/tmp" << "/out";
        // A path typed by hand is tidied first: outer blanks go, backslashes become slashes and
        // the trailing one is dropped. Without that the name would hold a double slash.
        QTest::newRow("blanks and backslashes") << false << false << "  \\work\\tmp\\ " << "/work/tmp";
    }
    void foldersOfTheName()
    {
        QFETCH(bool, keepIntermediate);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, tempPath);
        QFETCH(QString, expectedFolder);
        MiscModelJobElement misc = audioTestFolders();
        misc.keepIntermediate = keepIntermediate;
        misc.noMuxAndSplit = noMuxAndSplit;
        misc.defaultTempPath = tempPath;
        AudioJobCreator creator(nullptr, 0, "/out/movie.mkv", QString(), 1);
        QCOMPARE(creator.generateAudioOutputName(namingEntryWith({}), misc, false, "J", false),
                 expectedFolder + "/J_01.mp3");
    }

    // A delay that isn't a number is reported as an error and left out of the name. Naming still
    // returns a usable path, so the caller gets no empty string to deal with.
    void invalidDelayIsRefused()
    {
        // The recorder has to exist before the call, or the message would be sent with nobody
        // listening.
        MessageRecorder messages;
        AudioJobCreator creator(nullptr, 0, "/out/movie.mkv", QString(), 1);
        const QString name =
            creator.generateAudioOutputName(namingEntryWith({{Delay, "12ms_x"}}), audioTestFolders(), false, "J", false);
        QCOMPARE(name, QStringLiteral("/work/tmp/J_01.mp3"));
        QVERIFY(messages.contains(ERROR, "12ms_x"));
    }

    // The number is padded to two digits but not cut to them: 9 gives 10 after one step, and 99
    // gives 100.
    void subJobIds_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "1030_2_01";
        QTest::newRow("9") << 9 << "1030_2_10";
        QTest::newRow("99") << 99 << "1030_2_100";
    }
    void subJobIds()
    {
        QFETCH(int, counter);
        QFETCH(QString, expected);
        AudioJobCreator creator(nullptr, counter, QString(), QString(), 1);
        // The spy must be connected before subJobId(), which takes the number and emits the signal
        // in one go.
        QSignalSpy counters(&creator, &AudioJobCreator::newSubJobCounter);
        QCOMPARE(creator.subJobId("1030_2"), expected);
        QCOMPARE(creator.subJobCounter(), counter + 1);
        QCOMPARE(counters.size(), 1);
        QCOMPARE(counters.at(0).at(0).toInt(), counter + 1);
        // section('_', 2) leaves the part after the second underscore, "01" for 1030_2_01. The
        // append uses the number just given without taking another, so x becomes x01.
        QCOMPARE(creator.appendCurrentSubJobNumber("x"), "x" + expected.section('_', 2));
    }

    // The final name starts from the job's output, x.ac3, and picks up markers found in the
    // produced file's name. Id markers need both their flag and more than one entry, since a lone
    // stream can't be mixed up with another.
    void rawOutputRename_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("addAudioID");
        QTest::addColumn<bool>("addInternalID");
        QTest::addColumn<bool>("addDelay");
        QTest::addColumn<QString>("produced");
        QTest::addColumn<QString>("expectedName");
        const QString produced = QStringLiteral("iId_4_aid_2_lang_eng_DELAY_-120ms_J_05.ac3");
        QTest::newRow("one entry: no id markers") << 1 << true << true << false << produced << "x.ac3";
        QTest::newRow("two entries, audio id") << 2 << true << false << false << produced << "x_aid_2.ac3";
        QTest::newRow("two entries, both ids")
            << 2 << true << true << false << produced << "x_aid_2_iid_4.ac3";
        // The final name writes the delay with a blank after DELAY, where the working name has an
        // underscore.
        QTest::newRow("delay") << 1 << false << false << true << produced << "x_DELAY -120ms.ac3";
        QTest::newRow("no delay in the name") << 1 << false << false << true << "J_05.ac3" << "x.ac3";
        // The extension follows the produced file rather than the job's output, and is mapped on
        // the way: pcm to wav, TrueHD to thd.
        QTest::newRow("pcm becomes wav") << 1 << false << false << false << "J_05.pcm" << "x.wav";
        QTest::newRow("truehd becomes thd") << 1 << false << false << false << "J_05.TrueHD" << "x.thd";
    }
    void rawOutputRename()
    {
        QFETCH(int, entries);
        QFETCH(bool, addAudioID);
        QFETCH(bool, addInternalID);
        QFETCH(bool, addDelay);
        QFETCH(QString, produced);
        QFETCH(QString, expectedName);
        // A new folder for each row keeps x.ac3 free, so no _new suffix can creep into the
        // expected name.
        QTemporaryDir dir;
        MiscModelJobElement misc = audioTestFolders();
        misc.addAudioID = addAudioID;
        misc.addInternalID = addInternalID;
        misc.addDelay = addDelay;
        AudioJobCreator creator(nullptr, 5, dir.filePath("x.ac3"), QStringLiteral("raw"), entries);
        AudioSubJobRecorder jobs(creator);
        creator.renameAudioForRawOutput(misc, dir.filePath(produced), "/work/tmp", "/out", "J");
        QCOMPARE(jobs.jobs, QStringList{"J_06_rename " + dir.filePath(produced) + " -> " + dir.filePath(expectedName)});
    }

    // Names already on disk, and names already given to another stream of the
    // same job, are both avoided.
    void finalNamesNeverCollide()
    {
        QTemporaryDir dir;
        // With x.ac3 and x_new.ac3 taken on disk, the first free candidate is x_new_2.ac3. The
        // three renames that follow must then count up to 2, 3 and 4.
        QVERIFY(touch(dir.filePath("x.ac3")));
        QVERIFY(touch(dir.filePath("x_new.ac3")));
        AudioJobCreator creator(nullptr, 0, dir.filePath("x.ac3"), QStringLiteral("raw"), 2);
        AudioSubJobRecorder jobs(creator);
        const MiscModelJobElement misc = audioTestFolders(); // no id markers: both streams would be "x.ac3"
        creator.renameAudioForRawOutput(misc, dir.filePath("aid_1_J_01.ac3"), "/w", "/o", "J");
        creator.renameAudioForRawOutput(misc, dir.filePath("aid_2_J_03.ac3"), "/w", "/o", "J");
        // The other rename method has to respect the names given out by renameAudioForRawOutput(),
        // so both must draw on the same reservations.
        creator.renameToOutputName(dir.filePath("J_05.ac3"), dir.path(), "J");
        QCOMPARE(jobs.jobs, (QStringList{
                                "J_01_rename " + dir.filePath("aid_1_J_01.ac3") + " -> " + dir.filePath("x_new_2.ac3"),
                                "J_02_rename " + dir.filePath("aid_2_J_03.ac3") + " -> "
                                    + dir.filePath("x_new_3.ac3"),
                                "J_03_rename " + dir.filePath("J_05.ac3") + " -> "
                                    + dir.filePath("x_new_4.ac3")}));
        // The names are held for job J until it ends, with nothing on disk;
        // then a new job starts with no names reserved.
        for (const char *name : {"x_new_2.ac3", "x_new_3.ac3", "x_new_4.ac3"}) {
            QVERIFY(OutputReservations::isReservedFor(dir.filePath(name), {dir.filePath("x.ac3")}));
            QVERIFY(!QFileInfo::exists(dir.filePath(name)));
        }
        // Reservations are kept under the job's output path, so that path is also the key that
        // frees them.
        OutputReservations::releaseJob(dir.filePath("x.ac3"));
        QVERIFY(!OutputReservations::isReservedFor(dir.filePath("x_new_2.ac3"), {dir.filePath("x.ac3")}));
        creator.createJob({}, misc, QString(), QString(), "K", QString());
        // The trailing slash must not change the result. Names start over at x_new_2 because the
        // two files on disk are still there, while the step number runs on from 3 to K_04.
        creator.renameToOutputName(dir.filePath("J_05.ac3"), dir.path() + "/", "K");
        QCOMPARE(jobs.jobs.last(), "K_04_rename " + dir.filePath("J_05.ac3") + " -> " + dir.filePath("x_new_2.ac3"));
    }

    void renameToOutputNameUsesOneFolder()
    {
        AudioJobCreator creator(nullptr, 1, "/out/movie.mp4", QString(), 1);
        QSignalSpy renames(&creator, &AudioJobCreator::newRenameJob);
        creator.renameToOutputName("/work/tmp/J_02.m4a", "/final", "J");
        QCOMPARE(renames.size(), 1);
        const QList<QVariant> args = renames.at(0);
        // The base name comes from the job's output and the extension from the produced file:
        // movie.mp4 and J_02.m4a give movie.m4a.
        QCOMPARE(args.at(1).toString(), QStringLiteral("/final/movie.m4a"));
        QCOMPARE(args.at(2).toString(), QStringLiteral("/final"));
        QCOMPARE(args.at(3).toString(), QStringLiteral("/final"));
        QCOMPARE(args.at(4).toString(), QStringLiteral("J_02"));
    }
};

// The guiless main starts a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAudioNaming)
#include "tst_audionaming.moc"
