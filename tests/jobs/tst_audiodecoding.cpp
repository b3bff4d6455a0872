// Delay cutting, the decoding heads, sox processing and ffmpeg encoding of
// the audio job creator: tables of entries against the calls and sub-jobs
// they become, and the calls run with the real ffmpeg, sox and mplayer (the
// mplayer head through a FIFO, as the job handler runs it); delaycut, which
// Debian lacks, through the fake tool.
#include "AudioSubJobRecorder.h"

#include "calls/audio/SoxCall.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolArguments.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "platform/NamedPipes.h"
#include "support/CommandRun.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/LackingToolCalls.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

namespace Entry = AudioQueueEntry;

// A stereo 48 kHz AC-3 stream going to mp3 with LAME and nothing to change;
// rows set the positions they are about as "position=value".
QStringList entryWith(const QStringList &settings, const QString &input = QStringLiteral("/m/in.ac3"))
{
    // With no settings this entry needs neither a delay cut nor sox: gain and delay are "0", the
    // rates agree and no downmix is asked. A row therefore tests just the positions it sets.
    // Values are compared as text, so "0" and an empty position are different inputs.
    QStringList entry = audioEntry({{Entry::Input, input},
                                    {Entry::AudioId, QStringLiteral("1")},
                                    {Entry::TargetFormat, QStringLiteral("mp3")},
                                    {Entry::Channels, QStringLiteral("2")},
                                    {Entry::EncodingMode, QStringLiteral("bitrate")},
                                    {Entry::BitrateOrQuality, QStringLiteral("192")},
                                    {Entry::Encoder, QStringLiteral("LAME")},
                                    {Entry::AudioExtra, QStringLiteral("false")},
                                    {Entry::InputSampleRate, QStringLiteral("48000")},
                                    {Entry::Gain, QStringLiteral("0")},
                                    {Entry::Language, QStringLiteral("eng")},
                                    {Entry::Delay, QStringLiteral("0")},
                                    {Entry::Length, QStringLiteral("1")},
                                    {Entry::InputFormat, QStringLiteral("ac3")},
                                    {Entry::StreamIndex, QStringLiteral("0")},
                                    {Entry::Downmix, QStringLiteral("don't change")},
                                    {Entry::ChangeSpeed, QStringLiteral("false")},
                                    {Entry::ResamplingNeeded, QStringLiteral("false")},
                                    {Entry::TargetSampleRate, QStringLiteral("48000")},
                                    {Entry::Stretch, QStringLiteral("1/1")},
                                    {Entry::DrcMode, QStringLiteral("None")},
                                    {Entry::InternalId, QStringLiteral("1")},
                                    {Entry::FlacBitsPerSample, QStringLiteral("16")},
                                    {62, QStringLiteral("none")}});
    // Splits at the first "=" only, so a value may hold further ones, and "11=" sets position 11
    // to an empty text. For "11=-120" the left part gives position 11 and the rest "-120". The
    // position has to be a number within the entry, as the text is written straight into the list.
    // Later settings override earlier ones.
    for (const QString &setting : settings) {
        const int equals = setting.indexOf(QLatin1Char('='));
        entry[setting.left(equals).toInt()] = setting.mid(equals + 1);
    }
    return entry;
}

// Temporary and output folder are the same here, so tests that need to tell them apart pass their
// own paths. The encoder flags let rows with LAME or ogg get libmp3lame and libvorbis, and
// hasDelaycut lets cuts be made at all. Some tests pass an empty folder where the paths come from
// other arguments.
MiscModelJobElement miscFor(const QString &folder)
{
    MiscModelJobElement misc;
    misc.defaultTempPath = folder;
    misc.outputDir = folder;
    misc.ffmpegHasLame = true;
    misc.ffmpegHasVorbis = true;
    misc.hasDelaycut = true;
    return misc;
}

// The arguments of every command of a chain text, split as a job splits it.
QVector<QStringList> commandArguments(const QString &text)
{
    // The chain is split first and the arguments second, both with respect to quotes, so a " | "
    // inside a quoted file name doesn't start another command. The size of the result is the
    // number of commands: "ffmpeg ... | sox ... | ffmpeg ..." gives three lists, each beginning
    // with its program.
    QVector<QStringList> commands;
    for (const QString &part : CommandText::splitOutsideQuotes(text, CommandText::chainSeparator()))
        commands << CommandText::splitArguments(part);
    return commands;
}

// Where the probe found no stream, first() of the empty array is an undefined value and the result
// an empty object. A test then compares an empty codec name or 0 channels and fails there, without
// a crash.
QJsonObject firstStream(const QString &path)
{
    return TestMedia::probe(path).value(QStringLiteral("streams")).toArray().first().toObject();
}

// 1 s of six channels at 48 kHz, each its own pitch, as WAV or as AC-3.
QStringList sixChannelRecipe()
{
    // The six expressions follow ffmpeg's 5.1 order: front left, front right, centre, LFE, back
    // left, back right. The 110 Hz tone is thus the LFE channel. The duration d=1 is what the runs
    // with the real tools compare their results with, so both have to change together.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=sin(440*2*PI*t)|sin(550*2*PI*t)|sin(660*2*PI*t)|sin(110*2*PI*t)|"
                           "sin(770*2*PI*t)|sin(880*2*PI*t):s=48000:d=1:c=5.1")};
}

// The WAV version of the clip. An entry for it must set its input format to pcm_s16le, since
// entryWith() says ac3 unless told otherwise.
QString sixChannelWav()
{
    return TestMedia::makeClip(QStringLiteral("sixchannels.wav"),
                               sixChannelRecipe() << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le"));
}

// The AC-3 version, which fits the input format entryWith() gives by itself. The mplayer runs use
// it as a raw file with a single stream, so the head needs no demuxer or stream choice.
QString sixChannelAc3()
{
    return TestMedia::makeClip(QStringLiteral("sixchannels.ac3"), sixChannelRecipe()
                                                                      << QStringLiteral("-c:a") << QStringLiteral("ac3")
                                                                      << QStringLiteral("-b:a") << QStringLiteral("384k"));
}

// A job making a Matroska file in a folder of its own, for the runs with the
// real tools.
struct RealRun
{
    // The order of the members matters: the creator's output name is taken from the folder, and
    // the recorder connects to the creator, so each needs the one before it. They are destroyed in
    // reverse, so the folder with the written files goes last, after a test has probed them. The
    // constructor gives main the same output name the creator got.
    QTemporaryDir work;
    AudioJobCreator creator{nullptr, 0, work.filePath(QStringLiteral("movie.mkv")), QStringLiteral("mkv"), 1};
    AudioSubJobRecorder jobs{creator};
    MainModelJobElement main;
    RealRun() { main.output = work.filePath(QStringLiteral("movie.mkv")); }
};

// Runs a call whose head is mplayer writing into a named pipe the way the job
// handler does: the placeholder becomes a FIFO of the platform layer, mplayer
// writes into it, and the named-pipe reader (here cat) feeds the next command.
CommandRun::Result runThroughFifo(const QString &call, const QString &folder)
{
    // A head looks like "mplayer ... file=PIPE_PLACEHOLDER:_*_:NamedPipe PIPE_PLACEHOLDER sox
    // ...". It must split into exactly two pieces, the second opening with the reader's prefix.
    // For anything else a default result comes back and nothing is run. Splitting outside quotes
    // keeps a file name that holds the separator in one piece.
    const QStringList pieces = CommandText::splitOutsideQuotes(call, QStringLiteral(":_*_:"));
    if (pieces.size() != 2 || !pieces.at(1).startsWith(QLatin1String("NamedPipe PIPE_PLACEHOLDER ")))
        return {};
    // Owns the folder of the FIFO and has to live until the run below has ended, which is why it
    // is a local of the whole function.
    Platform::FifoFolder fifos;
    const QString fifo = fifos.createFifo(QStringLiteral("pipe.wav"));
    if (fifo.isEmpty())
        return {};
    // Only the first piece gets the path put in for the placeholder. In the second piece the
    // placeholder is part of the prefix, which is cut off below, leaving just the command that
    // reads the stream.
    QString writer = pieces.at(0);
    writer.replace(QStringLiteral("PIPE_PLACEHOLDER"), QStringLiteral("\"\"\"\"") + fifo + QStringLiteral("\"\"\"\""));
    const QString rest = pieces.at(1).mid(QStringLiteral("NamedPipe PIPE_PLACEHOLDER ").size());
    // The chain becomes mplayer | cat FIFO | reader. cat is given the FIFO by name, so it doesn't
    // read mplayer's standard output. Opening a FIFO for reading blocks until somebody opens it
    // for writing, and the other way round, so writer and reader have to be in one chain; run one
    // after the other, the first would wait forever.
    return CommandRun::run(writer + CommandText::chainSeparator() + QStringLiteral("cat ") + CommandText::quote(fifo)
                               + CommandText::chainSeparator() + rest,
                           folder);
}

} // namespace

// Qt Test runs the private slots, and for a slot with a "_data" partner it runs that first and
// then the slot once per row. The recorder's lambdas are called directly by the creator's signals,
// so its log is complete as soon as a creator method returns and no test has to wait for events.
// The tests up to the real tools section mostly compare texts; the later ones run the calls and
// probe the files.
class TestAudioDecoding : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests that only need a valid folder name for their calls. Tests that run tools
    // make a folder of their own, so files of one can't be taken for those of another.
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }

private slots:
    void initTestCase()
    {
        // Loads the resource tables once, before the first test. Qt Test calls initTestCase()
        // ahead of all other slots, and a failure here keeps them from running.
        loadResources();
        QVERIFY(m_dir.isValid());
    }

    // ---- delay cutting -------------------------------------------------------------------

    void delayCutDecision_data()
    {
        // Each row names the entry positions it changes, the job's output and container, two
        // switches of the settings and the answer. Neighbouring rows mostly differ in one of
        // these, so a failing row points to the condition that decided it.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("useDelayCut");
        QTest::addColumn<bool>("extractAsWav");
        QTest::addColumn<bool>("expected");

        const QString mkv = QStringLiteral("/o/movie.mkv");
        const QString mp4 = QStringLiteral("/o/movie.mp4");
        QTest::newRow("ac3 without delay or repair") << QStringList() << mkv << "mkv" << true << false << false;
        // The delay is compared as text with "0". An empty position 11 isn't equal to it and
        // counts as a delay, so this row expects a cut where the row above, with "0", does not.
        QTest::newRow("an empty delay is not 0") << QStringList{"11="} << mkv << "mkv" << true << false << true;
        // The next three rows show how option and container work together: into mkv the delay of
        // -120 is cut only with useDelayCut on, into avi it is cut even with the option off.
        QTest::newRow("ac3 with a delay") << QStringList{"11=-120"} << mkv << "mkv" << true << false << true;
        QTest::newRow("delay but delaycut off") << QStringList{"11=-120"} << mkv << "mkv" << false << false << false;
        QTest::newRow("delay into avi") << QStringList{"11=-120"} << "/o/movie.avi" << "avi" << false << false << true;
        // With the same delay and option, mp3 input is refused as it stands but accepted once it
        // is extracted as WAV, because the cut then works on the WAV file.
        QTest::newRow("mp3 is not compatible") << QStringList{"13=mp3", "11=-120"} << mkv << "mkv" << true << false
                                               << false;
        QTest::newRow("mp3 extracted as wav") << QStringList{"13=mp3", "11=-120"} << mkv << "mkv" << true << true
                                              << true;
        QTest::newRow("pcm-like input") << QStringList{"13=PCM_S16LE", "11=40"} << mkv << "mkv" << true << false
                                        << true;
        // For a TrueHD core the container decides: useDelayCut is on for mkv and yet nothing is
        // cut, while for mov the cut is made with the option off.
        QTest::newRow("truehd core, delaycut alone does not cut")
            << QStringList{"13=TrueHD", "11=40"} << mkv << "mkv" << true << false << false;
        QTest::newRow("truehd core into mov") << QStringList{"13=TrueHD", "11=40"} << "/o/movie.mov" << "mov" << false
                                              << false << true;
        // Passing the stream through takes away the reason avi gives for a cut, even though
        // useDelayCut is on here.
        QTest::newRow("truehd passed through is no core")
            << QStringList{"13=truehd", "4=passthrough", "11=40"} << "/o/movie.avi" << "avi" << true << false << false;
        // This row and the next differ in the channel count alone: 6 channels give no cut and 8
        // channels give one, both with the downsampleDTSHD setting and a delay of 40.
        QTest::newRow("dts-hd with 6 channels") << QStringList{"13=dts-hd", "3=6", "7=downsampleDTSHD", "11=40"} << mkv
                                                << "mkv" << true << false << false;
        QTest::newRow("dts-hd core with 8 channels")
            << QStringList{"13=dts-hd", "3=8", "7=downsampleDTSHD", "11=40"} << mkv << "mkv" << true << false << true;
        // A repair needs neither a delay nor useDelayCut: the delay is "0" and the option off, and
        // the answer is still yes.
        QTest::newRow("repair asked") << QStringList{"35=true"} << mkv << "mkv" << false << false << true;
        // The mp4 repair at position 27 takes three things at once: mp4 output, a passed-through
        // stream and an input that isn't Matroska. This row has all of them, and each of the next
        // two takes one away.
        QTest::newRow("mp4 repair of a passed-through stream")
            << QStringList{"27=true", "4=passthrough"} << mp4 << "mp4" << false << false << true;
        QTest::newRow("no mp4 repair from a matroska input")
            << QStringList{"27=true", "4=passthrough", "0=/m/in.mka"} << mp4 << "mp4" << false << false << false;
        QTest::newRow("no mp4 repair of an encoded stream") << QStringList{"27=true"} << mp4 << "mp4" << false << false
                                                             << false;
        // Without delaycut installed no step could run it: the muxer
        // applies the delay, also into avi, and nothing is repaired.
        QTest::newRow("delay into avi, no delaycut") << QStringList{"11=-120", "delaycut=missing"} << "/o/movie.avi"
                                                     << "avi" << false << false << false;
        QTest::newRow("ac3 with a delay, no delaycut") << QStringList{"11=-120", "delaycut=missing"} << mkv << "mkv"
                                                       << true << false << false;
        QTest::newRow("repair asked, no delaycut") << QStringList{"35=true", "delaycut=missing"} << mkv << "mkv"
                                                   << false << false << false;
    }

    void delayCutDecision()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, jobOutput);
        QFETCH(QString, container);
        QFETCH(bool, useDelayCut);
        QFETCH(bool, extractAsWav);
        QFETCH(bool, expected);
        AudioJobCreator creator(nullptr, 0, jobOutput, container, 1);
        MiscModelJobElement misc = miscFor(folder());
        misc.useDelayCut = useDelayCut;
        misc.extractAsWav = extractAsWav;
        // removeAll() returns how many it took out, so hasDelaycut is false exactly where the row
        // held the marker. It also has to come out before entryWith() sees the settings:
        // "delaycut" is no number, so toInt() would give 0 and the input name would be overwritten
        // with "missing".
        misc.hasDelaycut = !settings.removeAll(QStringLiteral("delaycut=missing"));
        QCOMPARE(creator.checkUseDelayCut(entryWith(settings), misc), expected);
    }

    // The call, the sub-jobs and the entry afterwards. The cut file's name is
    // the naming's, without the delay marker once the delay is cut.
    void delayCutJob_data()
    {
        // The options column covers what stands between the program and the output name, including
        // the "-o" or "-out" that announces it. dropsMarker says that the cut file's name loses
        // its "_DELAY_...ms" part, fixedName that the tool writes a file with "_fixed" in its name
        // instead of the one given.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<double>("version");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<bool>("useDelayCut");
        QTest::addColumn<QStringList>("options"); // between "delaycut" and the output
        QTest::addColumn<bool>("dropsMarker");
        QTest::addColumn<bool>("fixedName");

        const QString mkv = QStringLiteral("/o/movie.mkv");
        // The sign picks the option for a new version and the number is written without it: a
        // delay of -120 becomes "-startcut 120", one of 80 becomes "-startdelay 80".
        QTest::newRow("new version cuts the start")
            << QStringList{"11=-120"} << 1.5 << mkv << true << QStringList{"-startcut", "120", "-o"} << true << false;
        QTest::newRow("new version delays the start")
            << QStringList{"11=80"} << 1.5 << mkv << true << QStringList{"-startdelay", "80", "-o"} << true << false;
        // 1.435 is the boundary of the new options. It already takes "-startcut" and "-o", but the
        // file it leaves still has "_fixed" in its name, unlike 1.5.
        QTest::newRow("1.435 takes the new options and the old name")
            << QStringList{"11=-120"} << 1.435 << mkv << true << QStringList{"-startcut", "120", "-o"} << true << true;
        // Old versions know a single option and get the signed number: "-start -120", followed by
        // "-out". A version of 0.0, as in the next row, is treated the same way.
        QTest::newRow("old version") << QStringList{"11=-120"} << 1.4 << mkv << true
                                     << QStringList{"-start", "-120", "-out"} << true << true;
        QTest::newRow("unknown version is old") << QStringList{"11=-120"} << 0.0 << mkv << true
                                                << QStringList{"-start", "-120", "-out"} << true << true;
        // The repair options come before the cut, and both are done in one call, so the stream is
        // rewritten once and not twice.
        QTest::newRow("repair and cut") << QStringList{"11=-120", "35=true"} << 1.5 << mkv << true
                                        << QStringList{"-fixcrc", "fix", "-startcut", "120", "-o"} << true << false;
        // useDelayCut is off and the container is mp4, so the call only repairs. No start option
        // is given, and the delay stays in the file name because the audio was not shifted.
        QTest::newRow("mp4 repair keeps the delay in the name")
            << QStringList{"11=-120", "27=true"} << 1.5 << "/o/movie.mp4" << false
            << QStringList{"-fixcrc", "fix", "-o"} << false << false;
        QTest::newRow("mp4 repair of a pass-through without delay")
            << QStringList{"11=0", "27=true", "4=passthrough"} << 1.5 << "/o/movie.mp4" << false
            << QStringList{"-fixcrc", "fix", "-o"} << false << false;
        // Text that isn't a number counts as 0 for the option and is never copied into it. The new
        // version then gets "-startdelay 0", the old one in the next row "-start 0".
        QTest::newRow("a delay that is no number cuts nothing")
            << QStringList{"11=12; rm x"} << 1.5 << mkv << true << QStringList{"-startdelay", "0", "-o"} << false
            << false;
        QTest::newRow("old version writes the number, never the text")
            << QStringList{"11=$(x)"} << 1.0 << mkv << true << QStringList{"-start", "0", "-out"} << false << true;
    }

    void delayCutJob()
    {
        QFETCH(QStringList, settings);
        QFETCH(double, version);
        QFETCH(QString, jobOutput);
        QFETCH(bool, useDelayCut);
        QFETCH(QStringList, options);
        QFETCH(bool, dropsMarker);
        QFETCH(bool, fixedName);
        // The second argument is the number of sub-jobs already there: with 3 the first one
        // emitted here is J_04, whereas creators made with 0 start at J_01.
        AudioJobCreator creator(nullptr, 3, jobOutput, containerForExtension(jobOutput), 1);
        AudioSubJobRecorder jobs(creator);
        MiscModelJobElement misc = miscFor(folder());
        misc.useDelayCut = useDelayCut;
        MainModelJobElement main;
        main.output = jobOutput;
        main.delaycutVersion = version;
        QStringList entry = entryWith(settings, QStringLiteral("/w/J_02.ac3"));
        // The expected name is asked for before the job is created, because createDelayCutJob()
        // changes the entry: afterwards the input is the cut file and the delay "0", and the
        // naming would give something else.
        QString name = creator.generateAudioOutputName(entry, misc, true, QStringLiteral("J"), false);
        QVERIFY(!name.isEmpty());
        // For a delay of -120 this takes out "_DELAY_-120ms". The check behind it makes sure that
        // no second marker is left in the name.
        if (dropsMarker) {
            name.remove(QStringLiteral("_DELAY_") + entry.at(Entry::Delay) + QStringLiteral("ms"));
            QVERIFY(!name.contains(QStringLiteral("DELAY")));
        }
        // Both variables are passed by reference and are results as well as inputs: after the
        // call, input names the cut file and deleteInput tells whether that file may be removed
        // later.
        bool deleteInput = true;
        QString input = entry.at(Entry::Input);

        creator.createDelayCutJob(entry, deleteInput, input, main, misc, QStringLiteral("J"));

        QStringList expected = QStringList{QStringLiteral("delaycut")} + options;
        expected << name;
        // From 1.435 on the input is announced with "-i"; before that it simply stands last. For
        // 1.4 the call thus ends in "-out", the name and the input.
        if (version >= 1.435)
            expected << QStringLiteral("-i");
        expected << QStringLiteral("/w/J_02.ac3");
        QCOMPARE(jobs.kinds(), (QStringList{"J_04_audio", "J_05_cleanUp", "J_06_cleanUp"}));
        QCOMPARE(CommandText::splitArguments(jobs.text(QStringLiteral("J_04_audio"))), expected);
        QCOMPARE(jobs.text(QStringLiteral("J_05_cleanUp")), QStringLiteral("\"/w/J_02.ac3\""));
        // The log's name comes from the input and not from the cut file: /w/J_02.ac3 gives
        // /w/J_02_log.txt. It is removed by a clean-up of its own.
        QCOMPARE(jobs.text(QStringLiteral("J_06_cleanUp")), QStringLiteral("\"/w/J_02_log.txt\""));
        QString cutFile = name;
        // The call still names the plain file, but the tool adds "_fixed" before the extension, so
        // name.ac3 becomes name_fixed.ac3. Entry and input have to carry that second name, or the
        // following steps would look for a file that was never written.
        if (fixedName)
            cutFile.insert(cutFile.lastIndexOf(QLatin1Char('.')), QStringLiteral("_fixed"));
        QCOMPARE(entry.at(Entry::Input), cutFile);
        QCOMPARE(input, cutFile);
        // A stored copy of the call is read whole, and what it writes under
        // names of its own (the cut file of an old version, the log beside
        // the input) is known.
        const ToolArguments::Reading reading = ToolArguments::read(expected.first(), expected.mid(1));
        // Three things are asked of the reading: no argument it can't place, the input recognised
        // as the one file read, and the cut file and the log among the files written. For an old
        // version the cut file's name is nowhere in the arguments, so it has to be derived there
        // too.
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        QCOMPARE(reading.inputs, QStringList{"/w/J_02.ac3"});
        QVERIFY(ToolArguments::writtenFiles(expected.first(), expected.mid(1)).contains(cutFile));
        QVERIFY(reading.companions.contains("/w/J_02_log.txt"));
        QCOMPARE(entry.at(Entry::Delay), QStringLiteral("0"));
        QVERIFY(deleteInput);
        // The delay is in the audio now: nothing asks for a cut again.
        misc.useDelayCut = true;
        // Setting the delay to "0" ends the need for a cut but not for a repair, which doesn't
        // look at the delay. Rows with 35=true, or with 27=true and a pass-through, therefore
        // still get a yes. The mp4 row without pass-through gets a no.
        const bool repairAgain = settings.contains(QStringLiteral("35=true"))
                                 || (settings.contains(QStringLiteral("27=true"))
                                     && settings.contains(QStringLiteral("4=passthrough")));
        QCOMPARE(creator.checkUseDelayCut(entry, misc), repairAgain);
    }

    // delaycut's table holds what the builder gives it and no more: the
    // calls of old and new versions, cutting, delaying and repairing, are
    // read whole, and each option of the table is one a call gives (delaycut
    // isn't run: Debian lacks it).
    void delayCutTableIsWhatTheBuilderGivesWithoutTheTool()
    {
        struct Scenario
        {
            QStringList settings;
            double version;
            QString jobOutput;
        };
        // Together the five rows produce the options of the builder: "-startcut" and "-startdelay"
        // from the sign of the delay, "-start" and "-out" from version 1.4, and the repair options
        // from positions 35 and 27. An option added to the builder needs a scenario here that
        // makes it appear.
        const QVector<Scenario> scenarios{{{"11=-120"}, 1.5, "/o/movie.mkv"},
                                          {{"11=80"}, 1.5, "/o/movie.mkv"},
                                          {{"11=-120"}, 1.4, "/o/movie.mkv"},
                                          {{"11=-120", "35=true"}, 1.5, "/o/movie.mkv"},
                                          {{"11=0", "27=true", "4=passthrough"}, 1.5, "/o/movie.mp4"}};
        LackingToolCalls calls(QStringLiteral("delaycut"));
        // Creator and recorder are new for each scenario, so the numbering starts over and the
        // call is J_04_audio every time. Only the collected calls are kept across the rounds; they
        // are judged together at the end, since a table option counts as used if any one of them
        // gives it.
        for (const Scenario &scenario : scenarios) {
            AudioJobCreator creator(nullptr, 3, scenario.jobOutput, containerForExtension(scenario.jobOutput), 1);
            AudioSubJobRecorder jobs(creator);
            MiscModelJobElement misc = miscFor(folder());
            misc.useDelayCut = true;
            MainModelJobElement main;
            main.output = scenario.jobOutput;
            main.delaycutVersion = scenario.version;
            QStringList entry = entryWith(scenario.settings, QStringLiteral("/w/J_02.ac3"));
            bool deleteInput = true;
            QString input = entry.at(Entry::Input);
            creator.createDelayCutJob(entry, deleteInput, input, main, misc, QStringLiteral("J"));
            calls.addCallText(jobs.text(QStringLiteral("J_04_audio")));
        }
        const QStringList failures = calls.failures();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // The rows differ in who owns the input. An intermediate file is removed together with the
    // log, a user's file stays and only the log goes, and with keepIntermediate no clean-up is
    // emitted, not even for the log.
    void delayCutCleanUps_data()
    {
        QTest::addColumn<bool>("deleteInput");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("intermediate input") << true << false << QStringList{"J_01_audio", "J_02_cleanUp", "J_03_cleanUp"};
        QTest::newRow("the user's own file: only the log goes") << false << false
                                                                 << QStringList{"J_01_audio", "J_02_cleanUp"};
        QTest::newRow("intermediates kept") << true << true << QStringList{"J_01_audio"};
    }

    void delayCutCleanUps()
    {
        QFETCH(bool, deleteInput);
        QFETCH(bool, keepIntermediate);
        QFETCH(QStringList, kinds);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        MiscModelJobElement misc = miscFor(folder());
        misc.useDelayCut = true;
        misc.keepIntermediate = keepIntermediate;
        MainModelJobElement main;
        main.delaycutVersion = 1.5;
        QStringList entry = entryWith({"11=-120"}, QStringLiteral("/m/user.ac3"));
        QString input = entry.at(Entry::Input);
        bool remove = deleteInput;
        creator.createDelayCutJob(entry, remove, input, main, misc, QStringLiteral("J"));
        QCOMPARE(jobs.kinds(), kinds);
        // The value is true afterwards even where false went in: the current input is now the cut
        // file, which the creator itself had written, so later steps may delete it. The user's
        // file is protected by having no clean-up of its own in the list.
        QVERIFY(remove);
        if (kinds.size() == 2)
            QCOMPARE(jobs.text(QStringLiteral("J_02_cleanUp")), QStringLiteral("\"/m/user_log.txt\""));
    }

    // Refusals leave the entry, the input and deleteInput as they were.
    void delayCutSkips_data()
    {
        // An empty message column doesn't mean silence. It stands for a refusal whose text isn't
        // compared, where at least one message of the kind ERROR must come; the other rows name
        // the text expected in the job log.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("mpa2 codec in capitals") << QStringList{"53=MPA2L3", "11=-120"} << "/m/in.mp2"
                                                << "delaycut has problems with MPA2L3";
        QTest::newRow("format delaycut does not cut") << QStringList{"13=aac", "11=-120"} << "/m/in.aac"
                                                      << "audio format aac can't be cut";
        QTest::newRow("input in a container") << QStringList{"11=-120"} << "/m/in.mkv"
                                              << "createDelayCutJob called for non-raw input";
        // A line break can't be written into a command text, so the refusal has to come before any
        // sub-job is emitted.
        QTest::newRow("input no command can carry") << QStringList{"11=-120"} << "/m/in\nx.ac3" << "";
    }

    void delayCutSkips()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, input);
        QFETCH(QString, message);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        MiscModelJobElement misc = miscFor(folder());
        misc.useDelayCut = true;
        MainModelJobElement main;
        main.delaycutVersion = 1.5;
        QStringList entry = entryWith(settings, input);
        // Entry, input and deleteInput are all passed by reference, so each is compared with its
        // value from before the call. deleteInput starts as false because a refusal that set it to
        // true would make a later step delete the user's file.
        const QStringList before = entry;
        QString current = input;
        bool deleteInput = false;
        MessageRecorder messages;
        creator.createDelayCutJob(entry, deleteInput, current, main, misc, QStringLiteral("J"));
        QVERIFY(jobs.jobs.isEmpty());
        QCOMPARE(entry, before);
        QCOMPARE(current, input);
        QVERIFY(!deleteInput);
        if (!message.isEmpty())
            QVERIFY2(messages.contains(JOBS | LOG, message), qPrintable(messages.texts().join('\n')));
        else
            QVERIFY(messages.count(ERROR) > 0);
    }

    // delaycut is not on Debian: the call runs against the fake tool, which
    // must get exactly the arguments and writes the file named by "-o".
    void delayCutCallRunsFakeTool()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The script answers a call that has "-o" by writing 4K to the file named after it and
        // ending with 0. Any other call fails with 2, so a builder that used the old "-out" here
        // would be noticed through the exit code.
        FakeTool delaycut(QStringLiteral("delaycut"),
                          QStringLiteral("[match -o]\nwrite {after:-o} 4K\nexit 0\n[default]\nerr unknown option\n"
                                         "exit 2\n"));
        VERIFY_FAKE_TOOL(delaycut);
        AudioJobCreator creator(nullptr, 0, work.filePath(QStringLiteral("movie.mp4")), QStringLiteral("mp4"), 1);
        AudioSubJobRecorder jobs(creator);
        MiscModelJobElement misc = miscFor(work.path());
        misc.useDelayCut = true;
        MainModelJobElement main;
        main.delaycutVersion = 1.5;
        // The name holds a single quote, double quotes and a chain bar at once. It has to survive
        // the quoting, the splitting of the chain and the start of the process, and reach the tool
        // as one argument.
        const QString input = work.filePath(QStringLiteral("it's \"a\" | b.ac3"));
        QStringList entry = entryWith({"11=-120", "27=true"}, input);
        QString current = input;
        bool deleteInput = false;
        creator.createDelayCutJob(entry, deleteInput, current, main, misc, QStringLiteral("J"));
        QCOMPARE(jobs.kinds().value(0), QStringLiteral("J_01_audio"));
        QString call = jobs.text(QStringLiteral("J_01_audio"));
        QVERIFY(call.startsWith(QLatin1String("delaycut ")));
        // Replaces the program name, the first 8 characters, with the quoted path of the fake tool
        // and leaves the space after it. The check above makes sure that these 8 characters are
        // "delaycut" and nothing else.
        call.replace(0, 8, CommandText::quote(delaycut.path()));
        const CommandRun::Result result = CommandRun::run(call, work.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        QCOMPARE(delaycut.invocations().size(), 1);
        // current was changed by createDelayCutJob() and names the cut file now, while input still
        // holds the name from before. The order shows both: the output after "-o", the input after
        // "-i". The repair options are there because the job writes mp4 and position 27 is set.
        QCOMPARE(delaycut.invocations().at(0).arguments,
                 (QStringList{"-fixcrc", "fix", "-startcut", "120", "-o", current, "-i", input}));
        QVERIFY(QFileInfo(current).isFile());
        QCOMPARE(QFileInfo(current).path(), work.path());
    }

    // ---- decoding heads ------------------------------------------------------------------

    void mplayerHead_data()
    {
        // The expected text is the common start, the input with the options its extension calls
        // for, the channel count and the common end. An empty text means that the head is refused
        // with an error.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("expected");
        const QString start = QStringLiteral("mplayer -really-quiet -mc 0 -vc dummy -nocorrect-pts -noconsolecontrols "
                                             "-nocorrect-pts -vc null -vo null -nocache -hardframedrop ");
        const QString end = QStringLiteral(" -af format=s16le -ao pcm:fast:waveheader:file=PIPE_PLACEHOLDER");
        QTest::newRow("raw ac3 has its one stream") << "/m/a.ac3" << "6" << start + "\"/m/a.ac3\" -channels 6" + end;
        // The blanks around the name are trimmed before it is quoted, and the decoder option
        // stands in front of the file. The demuxer options in the rows below follow the file
        // instead.
        QTest::newRow("mp3 through ffmpeg's decoder") << " /m/a.mp3 " << "2"
                                                      << start + "-afm ffmpeg \"/m/a.mp3\" -channels 2" + end;
        // Extensions are compared without regard to case, as .M2TS here and .SFD further down
        // show, while the name itself keeps its capitals in the call.
        QTest::newRow("transport stream probed") << "/m/a.M2TS" << "2"
                                                 << start + "-tsprobe 100000000 \"/m/a.M2TS\" -channels 2" + end;
        QTest::newRow("matroska demuxer") << "/m/a.mkv" << "6" << start + "\"/m/a.mkv\" -demuxer mkv -channels 6" + end;
        QTest::newRow("wmv through lavf") << "/m/a.wmv" << "2" << start + "\"/m/a.wmv\" -demuxer lavf -channels 2" + end;
        QTest::newRow("sfd through lavf") << "/m/a.SFD" << "2" << start + "\"/m/a.SFD\" -demuxer lavf -channels 2" + end;
        QTest::newRow("ogm demuxer") << "/m/a.ogm" << "2" << start + "\"/m/a.ogm\" -demuxer ogg -channels 2" + end;
        // A leading "-" would make mplayer take the name for an option. Writing it as "./-x.ac3"
        // names the same file and can't be read that way.
        QTest::newRow("a name like an option stays a file") << "-x.ac3" << "2"
                                                            << start + "\"./-x.ac3\" -channels 2" + end;
        // A channel count with anything behind the number is refused as a whole. Taking just the
        // leading 2 would hide a broken entry, and writing the text unchanged would add options to
        // the call.
        QTest::newRow("channel count no number") << "/m/a.ac3" << "2 -ao null" << QString();
        QTest::newRow("no input") << " " << "2" << QString();
    }

    void mplayerHead()
    {
        QFETCH(QString, input);
        QFETCH(QString, channels);
        QFETCH(QString, expected);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        MessageRecorder messages;
        const QStringList entry = entryWith({"3=" + channels}, input);
        QCOMPARE(creator.MPlayerToRawDecode(entry), expected);
        if (expected.isEmpty())
            QVERIFY(messages.count(ERROR) > 0);
        bool cutApplied = false;
        // The complete head is the mplayer command plus the separator and the reader's prefix. It
        // ends in a blank, so the next command can be appended directly. Where the mplayer command
        // is refused, the head must be empty too and not consist of the suffix alone.
        const QString head = creator.rawDecodeCall(true, entry, MainModelJobElement(), miscFor(folder()), true, false,
                                                   cutApplied);
        QCOMPARE(head, expected.isEmpty() ? QString() : expected + ":_*_:NamedPipe PIPE_PLACEHOLDER ");
    }

    // The ffmpeg head ends in "- | "; the job's cut is applied once per entry.
    void ffmpegHeadCutsOnce()
    {
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        MainModelJobElement main;
        // A cut from 10 to 60 becomes "-ss 10 -t 50", as "-t" takes a duration and not an end
        // time. The entry's length of 120 leaves the cut inside the stream.
        main.cutStartTime = QStringLiteral("10");
        main.cutEndTime = QStringLiteral("60");
        main.currentChapterStart = QStringLiteral("0");
        main.currentChapterEnd = QStringLiteral("0");
        const QStringList entry = entryWith({"12=120"});
        // Passed by reference and set to true by the head that makes the cut. The second call
        // below gets it as true and leaves "-ss" and "-t" out; cutting again would drop another 10
        // seconds. One variable has to go through all steps of an entry, and a new entry needs it
        // false again.
        bool cutApplied = false;
        QCOMPARE(creator.rawDecodeCall(false, entry, main, miscFor(folder()), true, false, cutApplied),
                 QStringLiteral("ffmpeg -y -threads 1 -v -10 -i \"/m/in.ac3\" -ss 10 -t 50 -af aresample=async=1 -ac 2 -ar 48000 "
                                "-acodec pcm_s16le -f wav - | "));
        QVERIFY(cutApplied);
        // A second head of the same entry reads what was already cut.
        QCOMPARE(creator.rawDecodeCall(false, entry, main, miscFor(folder()), false, true, cutApplied),
                 QStringLiteral("ffmpeg -y -threads 1 -v -10 -i \"/m/in.ac3\" -af aresample=async=1 -ac 2 -ar 48000 -f sox - | "));
        QVERIFY(cutApplied);
    }

    // From a container the head decodes the entry's stream, not the one
    // ffmpeg would choose.
    void ffmpegHeadPicksTheEntrysStream_data()
    {
        // The map column has three meanings: a text with its trailing blank is expected as it is,
        // an empty one means that no "-map" is written, and a null QString means that the head is
        // refused.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("map");
        // "0:2" is the stream with id 2 in the file, "0:a:1" in the next row the second audio
        // stream, counted from 0. The id at position 15 is used when there is one, the index at 14
        // otherwise.
        QTest::newRow("ffmpeg id") << QStringList{"0=/m/movie.mkv", "15=2"} << "-map 0:2 ";
        QTest::newRow("index without an id") << QStringList{"0=/m/movie.mp4", "14=1"} << "-map 0:a:1 ";
        // The id is set to 2 here as well, but a raw file has a single stream, so a map to 0:2
        // would find nothing and it is left out.
        QTest::newRow("a raw file has one stream") << QStringList{"0=/m/in.ac3", "15=2"} << "";
        QTest::newRow("an id that is no number") << QStringList{"0=/m/movie.mkv", "15=2 -i x"} << QString();
    }

    void ffmpegHeadPicksTheEntrysStream()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, map);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        const QStringList entry = entryWith(settings);
        bool cutApplied = false;
        MessageRecorder messages;
        const QString head =
            creator.rawDecodeCall(false, entry, MainModelJobElement(), miscFor(folder()), false, true, cutApplied);
        // isNull() and not isEmpty(), because the raw file row has an empty text that is still an
        // expected result.
        if (map.isNull()) {
            QVERIFY(head.isEmpty());
            QVERIFY(messages.count(ERROR) > 0);
            return;
        }
        QCOMPARE(head, "ffmpeg -y -threads 1 -v -10 -i " + CommandText::quote(entry.at(0)) + ' ' + map
                           + "-af aresample=async=1 -ac 2 -ar 48000 -f sox - | ");
    }

    // ---- sox -------------------------------------------------------------------------------

    void soxNeeded_data()
    {
        // An empty reason means that sox isn't needed. Each of the other rows sets one cause, so
        // the message tells which condition answered.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("reason");
        const QString mkv = QStringLiteral("/o/movie.mkv");
        QTest::newRow("nothing to do") << QStringList() << mkv << QString();
        // The same stretch of 25/24 appears three times with different outputs: Matroska and raw
        // output leave it out of sox, mp4 needs it. The raw row also has its extension in
        // capitals, so the comparison can't depend on case.
        QTest::newRow("stretch into matroska is the muxer's") << QStringList{"39=25/24"} << mkv << QString();
        QTest::newRow("stretch into raw output") << QStringList{"39=25/24"} << "/o/x.RAW" << QString();
        QTest::newRow("stretch into mp4") << QStringList{"39=25/24"} << "/o/movie.mp4" << "stretch";
        QTest::newRow("drc") << QStringList{"44=Film Standard"} << mkv << "drc";
        QTest::newRow("gain") << QStringList{"9=3"} << mkv << "volume adjustment";
        QTest::newRow("dts input") << QStringList{"13=DTS-HD"} << mkv << "dts input";
        // The blanks around the downmix are part of the row: the value has to be trimmed before it
        // is compared.
        QTest::newRow("downmix") << QStringList{"16= toStereo "} << mkv << "down mix";
        QTest::newRow("speed") << QStringList{"22=true"} << mkv << "speed change";
        QTest::newRow("resampling") << QStringList{"30=true"} << mkv << "resampling";
        QTest::newRow("pitch") << QStringList{"56=25/24"} << mkv << "pitch change";
        QTest::newRow("opus") << QStringList{"2=opus", "6=opus"} << mkv << "opus audio output";
        // DTS as target needs sox, but only where something is encoded: the next row has the same
        // target passed through and needs none.
        QTest::newRow("dts output") << QStringList{"2=dts", "6="} << mkv << "dts output";
        QTest::newRow("dts passed through") << QStringList{"2=dts", "6=", "4=passthrough"} << mkv << QString();
    }

    void soxNeeded()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, jobOutput);
        QFETCH(QString, reason);
        AudioJobCreator creator(nullptr, 0, jobOutput, containerForExtension(jobOutput), 1);
        MessageRecorder messages;
        QCOMPARE(creator.needsSoxManipulation(entryWith(settings)), !reason.isEmpty());
        // Comparing the yes or no alone would also accept a yes given for some other reason, so
        // the logged reason is checked as well.
        if (!reason.isEmpty())
            QVERIFY(messages.contains(JOBS, QStringLiteral("  sox manipulation needed for ") + reason));
    }

    void downmixedChannels_data()
    {
        // Channel count, downmix and custom remix go in, the number of channels behind the downmix
        // comes out. The encoder calls write this number after "-ac", so a wrong one here would
        // give a wrong option there.
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("downmix");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<int>("expected");
        QTest::newRow("unchanged 5.1") << "6" << "don't change" << "" << 6;
        QTest::newRow("5.1 to mono") << "6" << "Mono" << "" << 1;
        QTest::newRow("stereo to mono, left to the encoder") << "2" << "Mono" << "" << 1;
        QTest::newRow("5.1 to stereo") << "6" << "toStereo" << "" << 2;
        QTest::newRow("5.1 to dpl2") << "6" << "toStereo (dpl2)" << "" << 2;
        QTest::newRow("7.1 to 5.1") << "8" << "to5.1" << "" << 6;
        QTest::newRow("5.1 to 5.1") << "6" << "to5.1" << "" << 6;
        QTest::newRow("mono spread to both sides") << "1" << "toStereo" << "" << 2;
        // In a custom remix each group between blanks makes one output channel, and the commas
        // inside a group list the inputs mixed into it. "1v0.5,3 2v0.5,3 4" has three groups, so 3
        // channels.
        QTest::newRow("custom remix: one per group") << "6" << "custom" << "1v0.5,3 2v0.5,3 4" << 3;
        // A remix that is refused changes nothing, so the count stays at the 6 channels of the
        // input.
        QTest::newRow("custom remix refused") << "6" << "custom" << "1; x" << 6;
        // A count that is no number gives 0 even with a downmix to stereo set; the downmix can't
        // stand in for an unknown input.
        QTest::newRow("no count") << "six" << "toStereo" << "" << 0;
    }

    void downmixedChannels()
    {
        QFETCH(QString, channels);
        QFETCH(QString, downmix);
        QFETCH(QString, custom);
        QFETCH(int, expected);
        QCOMPARE(downmixedChannelCount(entryWith({"3=" + channels, "16=" + downmix, "40=" + custom})), expected);
    }

    // The heads the encoder builders put in front of their own command.
    void soxHeads()
    {
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        const MainModelJobElement main;
        MiscModelJobElement misc = miscFor(QString());
        const QStringList plain = entryWith({});
        const QStringList downmix = entryWith({"3=6", "16=toStereo"});
        // The decoder keeps all six channels ("-ac 6") although stereo is asked for. The downmix
        // is left to sox, which needs the separate channels for its remix.
        const QString decode = QStringLiteral("ffmpeg -y -threads 1 -v -10 -i \"/m/in.ac3\" -af aresample=async=1 -ac 6 -ar 48000 -f sox -");
        const QString sox = QStringLiteral("sox --ignore-length --buffer 524288 -S -t sox -");
        // Two groups for two output channels. The left one takes inputs 1, 3 and 5, the right one
        // 2, 3 and 6; input 4, the LFE channel, is in neither. The factors of a group add up to 1
        // (0.3694 + 0.2612 + 0.3694), so three inputs at full level still don't exceed full level
        // together.
        const QString remix = QStringLiteral(" remix -m 1v0.3694,3v0.2612,5v0.3694 2v0.3694,3v0.2612,6v0.3694");
        bool cutApplied = false;

        QString call;
        // Returns the head as one text that ends in " | ", ready for the encoder's command. The
        // output type is wav here, whereas appendSoxCallIfNeeded() further down has sox write its
        // own format.
        creator.createRawToXfromSox(main, misc, downmix, cutApplied, call);
        QCOMPARE(call, decode + " | " + sox + " -b 16 -t wav -" + remix + " | ");
        // An entry with nothing to change gets no sox: ffmpeg decodes straight to WAV. The
        // variable still holds the head from above, so the comparison also shows that it is
        // replaced and not added to.
        creator.createRawToXfromSox(main, misc, plain, cutApplied, call);
        QCOMPARE(call, QStringLiteral("ffmpeg -y -threads 1 -v -10 -i \"/m/in.ac3\" -af aresample=async=1 -ac 2 -ar 48000 -acodec pcm_s16le "
                                      "-f wav - | "));

        QStringList arguments;
        // The list variant puts the bar in as an element of its own, without blanks, because the
        // elements are joined with blanks later. decode and sox call together are a single
        // element.
        creator.appendDecodeAndSoxCall(arguments, cutApplied, downmix, main, misc, false);
        QCOMPARE(arguments, (QStringList{decode + " | " + sox + " -b 16 -t wav -" + remix, "|"}));
        arguments.clear();
        // With the last argument true mplayer decodes. The result is one element without a bar
        // behind it, because the named-pipe reader takes the place of the pipe; a bar there would
        // start a command with nothing in front of it.
        creator.appendDecodeAndSoxCall(arguments, cutApplied, plain, main, misc, true);
        QCOMPARE(arguments.size(), 1);
        QVERIFY(arguments.first().endsWith(QLatin1String("file=PIPE_PLACEHOLDER:_*_:NamedPipe PIPE_PLACEHOLDER")));

        arguments.clear();
        // With false as its second argument the method adds nothing, even though this entry asks
        // for a downmix; with true in the call below the same entry gets the chain.
        creator.appendSoxCallIfNeeded(main, false, downmix, misc, cutApplied, arguments);
        QVERIFY(arguments.isEmpty());
        creator.appendSoxCallIfNeeded(main, true, downmix, misc, cutApplied, arguments);
        QCOMPARE(arguments, (QStringList{decode + " | " + sox + " -b 16 -t sox -" + remix, "|"}));

        // mplayer decoding feeds sox a WAV stream through the named pipe.
        misc.rawDecoder = true;
        creator.createRawToXfromSox(main, misc, downmix, cutApplied, call);
        QVERIFY(call.contains(QLatin1String("-ao pcm:fast:waveheader:file=PIPE_PLACEHOLDER:_*_:NamedPipe "
                                            "PIPE_PLACEHOLDER sox")));
        // The input type has to follow the decoder. ffmpeg hands over the sox format ("-t sox -"),
        // mplayer a WAV stream, so here sox is told "-t wav -" for its input as well.
        QVERIFY(call.contains(QLatin1String(" -t wav - -b 16 -t wav -")));
        QVERIFY(call.endsWith(QLatin1String(" | ")));

        // A head that cannot be built gives none at all.
        MessageRecorder messages;
        // The sample rate is "fast", which no decoder call can be built from. rawDecoder is set
        // back first, so it is the ffmpeg head that gets refused.
        const QStringList broken = entryWith({"3=6", "16=toStereo", "8=fast"});
        misc.rawDecoder = false;
        creator.createRawToXfromSox(main, misc, broken, cutApplied, call);
        // call held the mplayer head until now, so an empty text proves that the refusal clears
        // it. A caller that put its encoder behind the old text would run a head that belongs to
        // another entry.
        QVERIFY(call.isEmpty());
        arguments.clear();
        // Both list variants are tried on the same empty list. Neither may leave a lone bar or
        // half a chain behind when the decoder part fails.
        creator.appendDecodeAndSoxCall(arguments, cutApplied, broken, main, misc, false);
        creator.appendSoxCallIfNeeded(main, true, broken, misc, cutApplied, arguments);
        QVERIFY(arguments.isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    // sox writes the PCM target itself: its output part becomes the file.
    void soxWavOutput_data()
    {
        QTest::addColumn<QString>("soxCall");
        QTest::addColumn<bool>("littleEndian");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("wavType");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("expected");

        const QString head = QStringLiteral("ffmpeg -y -v -10 -i \"/m/in.ac3\" -f sox - | sox -S ");
        // The form sox calls have when they write to standard output: input, then "-b 16 -t sox
        // -", then the effects. The job replaces the middle part with a file and keeps the
        // effects, which sox expects after the output.
        const QString ffmpegForm = head + QStringLiteral("-t sox - -b 16 -t sox - remix -m -");
        const QString mkv = QStringLiteral("/o/movie.mkv");
        // "-b 16 -t sox -" becomes "--endian little -b 16 -c 2 -t wav" and the quoted file. The
        // bit depth comes from the bits argument, so the 16 in the call is replaced even where, as
        // in the next row, 24 is wanted.
        QTest::newRow("16 bit stereo")
            << ffmpegForm << true << 16 << "2" << "wav" << mkv
            << head + "-t sox - --endian little -b 16 -c 2 -t wav \"/w/a.wav\" remix -m -";
        // The wavType column says "wav" here and yet wavpcm is written: for a job that isn't raw,
        // more than 16 bits or more than two channels decide the type. The six channel row does
        // the same at 16 bits.
        QTest::newRow("24 bit is wavpcm") << ffmpegForm << false << 24 << "2" << "wav" << mkv
                                          << head + "-t sox - --endian big -b 24 -c 2 -t wavpcm \"/w/a.wav\" remix -m -";
        QTest::newRow("six channels are wavpcm")
            << ffmpegForm << true << 16 << "6" << "wav" << mkv
            << head + "-t sox - --endian little -b 16 -c 6 -t wavpcm \"/w/a.wav\" remix -m -";
        QTest::newRow("raw output takes its wav type")
            << ffmpegForm << true << 16 << "6" << "wavpcm" << "/o/x.raw"
            << head + "-t sox - --endian little -b 16 -c 6 -t wavpcm \"/w/a.wav\" remix -m -";
        QTest::newRow("raw output plain wav") << ffmpegForm << true << 16 << "2" << "wav" << "/o/x.RAW"
                                              << head + "-t sox - --endian little -b 16 -c 2 -t wav \"/w/a.wav\" remix -m -";
        // The part to replace may come without a bit depth. "-t sox -" also stands for the input
        // in the same command, so only the output one may be exchanged.
        QTest::newRow("sox format without bit depth")
            << head + "-t sox - -t sox -" << true << 16 << "1" << "wav" << mkv
            << head + "-t sox - --endian little -b 16 -c 1 -t wav \"/w/a.wav\"";
        QTest::newRow("after mplayer the file is written too")
            << QStringLiteral("mplayer x -ao pcm:fast:waveheader:file=PIPE_PLACEHOLDER:_*_:NamedPipe PIPE_PLACEHOLDER "
                              "sox -S -t wav - -b 16 -t sox - gain 3")
            << true << 16 << "2" << "wav" << mkv
            << "mplayer x -ao pcm:fast:waveheader:file=PIPE_PLACEHOLDER:_*_:NamedPipe PIPE_PLACEHOLDER "
               "sox -S -t wav - --endian little -b 16 -c 2 -t wav \"/w/a.wav\" gain 3";
        // This call writes WAV to standard output and so lacks the sox output part the job looks
        // for. It is refused, since running it unchanged would leave no file.
        QTest::newRow("nothing to redirect") << head + "-t sox - -t wav -" << true << 16 << "2" << "wav" << mkv
                                             << QString();
        // Only known WAV types are accepted: "wav -x" would otherwise bring an option of its own
        // into the call. The channel count "2;" in the next row is refused in the same way.
        QTest::newRow("unknown wav type") << ffmpegForm << true << 16 << "2" << "wav -x" << "/o/x.raw" << QString();
        QTest::newRow("channel count no number") << ffmpegForm << true << 16 << "2;" << "wav" << mkv << QString();
    }

    void soxWavOutput()
    {
        QFETCH(QString, soxCall);
        QFETCH(bool, littleEndian);
        QFETCH(int, bits);
        QFETCH(QString, channels);
        QFETCH(QString, wavType);
        QFETCH(QString, jobOutput);
        QFETCH(QString, expected);
        AudioJobCreator creator(nullptr, 0, jobOutput, containerForExtension(jobOutput), 1);
        AudioSubJobRecorder jobs(creator);
        QString output = QStringLiteral("/w/a.pcm");
        MessageRecorder messages;
        // The input is marked as deletable, so the expected list has a clean-up behind the call.
        // output goes in as /w/a.pcm and comes back as /w/a.wav, the file sox really writes.
        creator.createSoxWavOutputJob(littleEndian, bits, channels, "1", wavType, "/o", "/w", soxCall, "48000", true,
                                      miscFor(QString()), "J", "/w/in.ac3", output, jobOutput);
        if (expected.isEmpty()) {
            QVERIFY(jobs.jobs.isEmpty());
            // The name is emptied on a refusal, which is how the caller learns that there is no
            // file to go on with.
            QVERIFY(output.isEmpty());
            QVERIFY(messages.count(ERROR) > 0);
            return;
        }
        QCOMPARE(jobs.kinds(), (QStringList{"J_01_audio", "J_02_cleanUp"}));
        QCOMPARE(jobs.text("J_01_audio"), expected);
        QCOMPARE(jobs.text("J_02_cleanUp"), QStringLiteral("\"/w/in.ac3\""));
        QCOMPARE(output, QStringLiteral("/w/a.wav"));
    }

    // ---- ffmpeg writing the target ------------------------------------------------------

    void ffmpegCodecOptions_data()
    {
        // The expected column holds just the options added, joined with blanks. Where it is empty
        // the settings are refused and an error has to be logged; a message is expected only where
        // that column is filled.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<bool>("libvo");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");

        // Setting position 7 to true holds the bitrate constant by giving it as minimum and
        // maximum too. The rate of 44100 comes from position 8, the input's, because no resampling
        // is asked for.
        QTest::newRow("mp3 constant bitrate") << QStringList{"7=true", "8=44100"} << "2" << false
                                              << "-c:a libmp3lame -b:a 192k -minrate 192k -maxrate 192k -ac 2 -ar 44100 "
                                                 "-f mp3 -write_xing 0"
                                              << "";
        // The codec is named only for the encoder LAME. Here ffmpeg picks its own for the mp3
        // format, and without position 7 the minimum and maximum are left out as well.
        QTest::newRow("mp3 without LAME chosen") << QStringList{"6=ffmpeg"} << "2" << false
                                                 << "-b:a 192k -ac 2 -ar 48000 -f mp3 -write_xing 0" << "";
        // The text at position 5 is a format and no number: depth and byte order make the codec
        // name, "24bit Little Endian" giving pcm_s24le and "16bit Big Endian" pcm_s16be. The
        // channel count comes from the argument, which is why the second row can say 6.
        QTest::newRow("pcm 24 bit") << QStringList{"2=pcm", "4=quality", "5=24bit Little Endian"} << "2" << false
                                    << "-acodec pcm_s24le -ac 2 -ar 48000" << "";
        QTest::newRow("pcm 16 bit big endian") << QStringList{"2=pcm", "4=quality", "5=16bit Big Endian"} << "6"
                                               << false << "-acodec pcm_s16be -ac 6 -ar 48000" << "";
        QTest::newRow("vorbis quality") << QStringList{"2=ogg", "4=quality", "5=3", "6=ogg"} << "2" << false
                                        << "-c:a libvorbis -aq 3 -ac 2 -ar 48000" << "";
        // Level 5 and 32 bits become "-compression_level 5" and "-sample_fmt s32". 24 bits are
        // refused further down, as ffmpeg has no sample format of that size.
        QTest::newRow("flac") << QStringList{"2=flac", "4=quality", "5=5", "6=", "61=32"} << "6" << false
                              << "-c:a flac -compression_level 5 -sample_fmt s32 -ac 6 -ar 48000" << "";
        // ALAC is lossless, so the bitrate of 192 that the entry still carries must not show up in
        // the call.
        QTest::newRow("alac has no rate control") << QStringList{"2=aac", "34=alac", "6="} << "2" << false
                                                  << "-c:a alac -ac 2 -ar 48000" << "";
        // The profile is found by comparing the setting's text, so the spelling "high efficency"
        // has to stay as it is here. The variant with v2 must not be taken for the plain one,
        // whose text it begins with.
        QTest::newRow("fdk he-aac v2") << QStringList{"2=aac", "6=FDK", "7=high efficency v2", "5=48"} << "2" << false
                                       << "-c:a libfdk_aac -profile:a aac_he_v2 -b:a 48k -ac 2 -ar 48000" << "";
        QTest::newRow("fdk he-aac") << QStringList{"2=aac", "6=FDK", "7=high efficency", "5=64"} << "2" << false
                                    << "-c:a libfdk_aac -profile:a aac_he -b:a 64k -ac 2 -ar 48000" << "";
        // libvo_aacenc takes mono and stereo only, so six channels go to ffmpeg's own aac encoder
        // and the change is logged. The wanted 96000 is lowered to 48000 on this path. With two
        // channels, in the next row, libvo is used and nothing is logged.
        QTest::newRow("libvo cannot take six channels: native aac, 48 kHz at most")
            << QStringList{"2=aac", "6=", "5=384", "30=true", "31=96000"} << "6" << true
            << "-c:a aac -strict -2 -b:a 384k -ac 6 -ar 48000"
            << "Couldn't use libvo_aacenc audio has 6 channels,..and libvo only support mono&stereo audio,..";
        QTest::newRow("libvo stereo") << QStringList{"2=aac", "6=", "5=128"} << "2" << true
                                      << "-c:a libvo_aacenc -b:a 128k -ac 2 -ar 48000" << "";
        QTest::newRow("aac left to ffmpeg, resampled") << QStringList{"2=aac", "6=", "5=128", "30=true", "31=44100"}
                                                       << "2" << false << "-b:a 128k -ac 2 -ar 44100" << "";
        // From here to the end each row has one value that should be a number or a known size and
        // isn't. Nothing may be added then: a number with text behind it, such as "192k -f null",
        // would put further options into the call.
        QTest::newRow("bitrate no number") << QStringList{"5=192k -f null"} << "2" << false << "" << "";
        QTest::newRow("flac level no number") << QStringList{"2=flac", "5=5;rm"} << "2" << false << "" << "";
        QTest::newRow("flac bits ffmpeg has no sample format for")
            << QStringList{"2=flac", "5=5", "61=24"} << "2" << false << "" << "";
        QTest::newRow("channels no number") << QStringList() << "2 -y" << false << "" << "";
        QTest::newRow("sample rate no number") << QStringList{"8=48000 -i x"} << "2" << false << "" << "";
    }

    void ffmpegCodecOptions()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, channels);
        QFETCH(bool, libvo);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        MiscModelJobElement misc = miscFor(folder());
        misc.ffmpegHasLibvo = libvo;
        // The list already holds the program, as it does when a call is being built. mid(1) below
        // is therefore what the method added, and it is empty for a refused entry.
        QStringList arguments{QStringLiteral("ffmpeg")};
        MessageRecorder messages;
        creator.addFfmpegCodecOptions(misc, entryWith(settings), arguments, channels);
        QCOMPARE(arguments.mid(1).join(' '), expected);
        if (!message.isEmpty())
            QVERIFY(messages.contains(LOG, message));
        if (expected.isEmpty())
            QVERIFY(messages.count(ERROR) > 0);
    }

    void ffmpegToCalls_data()
    {
        // output is the name asked for and produced the one that comes back; they differ where the
        // format calls for another extension or the file is renamed. Only the last command of the
        // chain is compared, since the heads have tests of their own.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<bool>("intermediate");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("last"); // the last command of the call
        QTest::addColumn<QString>("produced");

        const QString mkv = QStringLiteral("/o/movie.mkv");
        QTest::newRow("mp3 straight") << QStringList{"7=true"} << mkv << false << "/w/a.mp3" << QStringList{"J_01_audio"}
                                      << "ffmpeg -y -threads 1 -i \"/m/in.ac3\" -af aresample=async=1 -c:a libmp3lame -b:a 192k -minrate "
                                         "192k -maxrate 192k -ac 2 -ar 48000 -f mp3 -write_xing 0 \"/w/a.mp3\""
                                      << "/w/a.mp3";
        // The name goes in as .pcm and comes back as .wav, because ffmpeg picks the container by
        // the extension. The input is an intermediate file in this row, which adds the clean-up.
        QTest::newRow("pcm gets wav") << QStringList{"2=pcm", "4=quality", "5=16bit Little Endian"} << mkv << true
                                      << "/w/a.pcm" << QStringList{"J_01_audio", "J_02_cleanUp"}
                                      << "ffmpeg -y -threads 1 -i \"/m/in.ac3\" -af aresample=async=1 -acodec pcm_s16le -ac 2 -ar 48000 "
                                         "\"/w/a.wav\""
                                      << "/w/a.wav";
        // ALAC has to sit in an MP4 container, so the .aac name asked for becomes .m4a. A caller
        // that kept using the old name wouldn't find the file.
        QTest::newRow("alac gets m4a") << QStringList{"2=aac", "34=alac", "6="} << mkv << false << "/w/a.aac"
                                       << QStringList{"J_01_audio"}
                                       << "ffmpeg -y -threads 1 -i \"/m/in.ac3\" -af aresample=async=1 -c:a alac -ac 2 -ar 48000 \"/w/a.m4a\""
                                       << "/w/a.m4a";
        // The entry has six channels, but what reaches the encoder is the stereo stream from sox.
        // ffmpeg therefore reads "-f sox -i -" and writes "-ac 2"; a 6 would spread the two
        // channels over six again.
        QTest::newRow("downmix through sox: ffmpeg writes the downmixed count")
            << QStringList{"2=ogg", "4=quality", "5=3", "6=ogg", "3=6", "16=toStereo"} << mkv << false << "/w/a.ogg"
            << QStringList{"J_01_audio"}
            << "ffmpeg -y -threads 1 -f sox -i - -c:a libvorbis -aq 3 -ac 2 -ar 48000 \"/w/a.ogg\"" << "/w/a.ogg";
        // Both sox rows name a WAV type at position 7, and sox is the last command of the chain.
        // The pcm row above leaves that position alone, and there ffmpeg writes the file.
        QTest::newRow("sox writes the pcm target")
            << QStringList{"2=pcm", "4=quality", "5=16bit Little Endian", "3=6", "16=Mono", "7=wav"} << mkv << true
            << "/w/a.wav" << QStringList{"J_01_audio", "J_02_cleanUp"}
            << "sox --ignore-length --buffer 524288 -S -t sox - --endian little -b 16 -c 1 -t wav \"/w/a.wav\" "
               "remix -m -"
            << "/w/a.wav";
        // 24 bits make the type wavpcm. The job's own output is the audio file here, so the result
        // is moved from /w/a.wav to /o/x.wav: the job's name with the extension of what was
        // written.
        QTest::newRow("sox writes the raw output, renamed to the job's name")
            << QStringList{"2=pcm", "4=quality", "5=24bit Little Endian", "7=wavpcm"} << "/o/x.raw" << false
            << "/w/a.wav" << QStringList{"J_01_audio", "J_02_rename"}
            << "sox --ignore-length --buffer 524288 -S -t sox - --endian little -b 24 -c 2 -t wavpcm \"/w/a.wav\""
            << "/o/x.wav";
    }

    void ffmpegToCalls()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, jobOutput);
        QFETCH(bool, intermediate);
        QFETCH(QString, output);
        QFETCH(QStringList, kinds);
        QFETCH(QString, last);
        QFETCH(QString, produced);
        // The creator is given "wav" as container for raw output and "mkv" for the rest, so that
        // the rename is only asked for in the raw row.
        AudioJobCreator creator(nullptr, 0, jobOutput, containerForExtension(jobOutput) == "raw" ? "wav" : "mkv", 1);
        AudioSubJobRecorder jobs(creator);
        MainModelJobElement main;
        main.output = jobOutput;
        MiscModelJobElement misc = miscFor(QString());
        misc.useSoxForWavGeneration = true;
        QStringList entry = entryWith(settings);
        bool cutApplied = false;
        // ffmpegTo() takes the name by reference and changes it to the file that really exists at
        // the end, so the wanted name is copied first and compared with produced afterwards.
        QString name = output;
        creator.ffmpegTo(main, entry, entry.at(0), name, "/w", "/o", intermediate, misc, cutApplied, "J");
        QCOMPARE(jobs.kinds(), kinds);
        const QStringList commands = CommandText::splitOutsideQuotes(jobs.text("J_01_audio"), " | ");
        QCOMPARE(commands.last(), last);
        QCOMPARE(name, produced);
        if (kinds.contains("J_02_cleanUp"))
            QCOMPARE(jobs.text("J_02_cleanUp"), QStringLiteral("\"/m/in.ac3\""));
        if (kinds.contains("J_02_rename"))
            QCOMPARE(jobs.text("J_02_rename"), QStringLiteral("/w/a.wav -> /o/x.wav"));
    }

    // ---- ffmpeg encoding straight from the container ---------------------------------------

    void ffmpegEncodingOptions_data()
    {
        // The method fills an argument list and also rewrites the output name: it gets the
        // extension of the format and comes back quoted, ready to be the last argument.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("quotedOutput");

        // These options take the bitrate in bits per second: the entry's 192 becomes 192000, where
        // addFfmpegCodecOptions() writes 192k. The name asked for ends in .wav and is changed to
        // .mp3.
        QTest::newRow("mp3 constant bitrate")
            << "mp3" << QStringList{"7=true", "8=44100", "31=44100"} << "/w/a.wav"
            << "-acodec libmp3lame -ab 192000 -minrate 192000 -maxrate 192000 -ac 2 -ar 44100 -f mp3 -write_xing 0"
            << "\"/w/a.mp3\"";
        QTest::newRow("flac quality writes -aq as well")
            << "flac" << QStringList{"2=flac", "4=quality", "5=8"} << "/w/a.flac"
            << "-acodec flac -compression_level 8 -aq 8 -ac 2 -ar 48000" << "\"/w/a.flac\"";
        // Raw PCM is written as WAV, so "-f wav" and the new extension have to go together. A .pcm
        // name would leave later steps with a wrong idea of the file.
        QTest::newRow("pcm 24 bit: .pcm becomes .wav")
            << "pcm" << QStringList{"2=pcm", "4=quality", "5=24bit Little Endian"} << "/w/a.pcm"
            << "-acodec pcm_s24le -f wav -ac 2 -ar 48000" << "\"/w/a.wav\"";
        // A quality may have a fraction: 4.5 is passed on as it is and not rounded, while "3 -f"
        // further down is refused.
        QTest::newRow("vorbis") << "ogg" << QStringList{"2=ogg", "4=quality", "5=4.5"} << "/w/a.ogg"
                                << "-acodec libvorbis -aq 4.5 -ac 2 -ar 48000" << "\"/w/a.ogg\"";
        QTest::newRow("aac with FDK has no codec option")
            << "aac" << QStringList{"2=aac", "6=FDK", "5=128"} << "/w/a.m4a" << "-ab 128000 -ac 2 -ar 48000"
            << "\"/w/a.aac\"";
        // The entry has six channels and a dpl2 downmix, so "-ac" has to say 2. With the 6 of the
        // input ffmpeg would undo the downmix.
        QTest::newRow("the downmix survives ffmpeg")
            << "mp3" << QStringList{"3=6", "16=toStereo (dpl2)"} << "/w/a.mp3"
            << "-acodec libmp3lame -ab 192000 -ac 2 -ar 48000 -f mp3 -write_xing 0" << "\"/w/a.mp3\"";
        QTest::newRow("a name with quotes and bars stays one argument")
            << "mp3" << QStringList() << "/w/a \"b\" | c.mp3" << "-acodec libmp3lame -ab 192000 -ac 2 -ar 48000 -f mp3 -write_xing 0"
            << CommandText::quote("/w/a \"b\" | c.mp3");
        // On a refusal the list stays empty and the name comes back exactly as it went in, without
        // quotes. ffmpegTo() behaves differently and empties the name.
        QTest::newRow("quality no number") << "ogg" << QStringList{"2=ogg", "4=quality", "5=3 -f"} << "/w/a.ogg" << ""
                                           << "/w/a.ogg";
        QTest::newRow("target rate no number") << "mp3" << QStringList{"31=x"} << "/w/a.mp3" << "" << "/w/a.mp3";
    }

    void ffmpegEncodingOptions()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, settings);
        QFETCH(QString, output);
        QFETCH(QString, expected);
        QFETCH(QString, quotedOutput);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        QStringList arguments;
        QString name = output;
        MessageRecorder messages;
        creator.addFfmpegEncodingOptions(miscFor(folder()), format, entryWith(settings), arguments, name);
        QCOMPARE(arguments.join(' '), expected);
        QCOMPARE(name, quotedOutput);
        if (expected.isEmpty())
            QVERIFY(messages.count(ERROR) > 0);
    }

    void ffmpegEncodingJob_data()
    {
        // firstArguments is compared with the start of the last command only, up to where the
        // encoding options begin. commands is the length of the chain: 1 when ffmpeg does
        // everything, 3 when decoder, sox and encoder are separate.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("firstArguments"); // up to the encoding options
        QTest::addColumn<int>("commands");

        QTest::newRow("straight from the container")
            << QStringList{"0=/m/movie.mp4", "15=2"} << false
            << QStringList{"ffmpeg", "-y", "-threads", "1", "-i", "/m/movie.mp4", "-map", "0:2"} << 1;
        // Without an id at position 15 the index at 14 is used, so 1 gives "0:a:1". The flv input
        // also gets a longer analysis than the mp4 rows.
        QTest::newRow("no ffmpeg id: the stream index")
            << QStringList{"0=/m/movie.flv", "14=1"} << false
            << QStringList{"ffmpeg", "-y", "-analyzeduration", "100M", "-probesize", "100M", "-threads", "1", "-i",
                           "/m/movie.flv", "-map", "0:a:1"}
            << 1;
        // The cut from 10 to 60 is made by the encoding command itself as "-ss 10 -t 50", since it
        // is the only one that reads the source.
        QTest::newRow("the job's cut, made here") << QStringList{"0=/m/movie.mp4", "15=2", "12=120"} << true
                                                  << QStringList{"ffmpeg", "-y", "-threads", "1", "-i", "/m/movie.mp4",
                                                                 "-map", "0:2", "-ss", "10", "-t", "50"}
                                                  << 1;
        // Here the encoder reads "-", a stream that the first command already cut. A second "-ss"
        // in it would take away ten more seconds, so the cut belongs to the decoder alone.
        QTest::newRow("through sox the decoder cuts")
            << QStringList{"0=/m/movie.mp4", "15=2", "12=120", "3=6", "16=toStereo"} << true
            << QStringList{"ffmpeg", "-y", "-threads", "1", "-i", "-"} << 3;
    }

    void ffmpegEncodingJob()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, cut);
        QFETCH(QStringList, firstArguments);
        QFETCH(int, commands);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        MainModelJobElement main;
        main.output = QStringLiteral("/o/movie.mkv");
        if (cut) {
            main.cutStartTime = QStringLiteral("10");
            main.cutEndTime = QStringLiteral("60");
            main.currentChapterStart = QStringLiteral("0");
            main.currentChapterEnd = QStringLiteral("0");
        }
        QStringList entry = entryWith(settings);
        bool cutApplied = false;
        const QString stream =
            creator.createFFmpegAudioEncodingJob(main, entry, miscFor(folder()), cutApplied, "J", QString());
        QCOMPARE(jobs.kinds(), QStringList{"J_01_audio"});
        const QVector<QStringList> chain = commandArguments(jobs.text("J_01_audio"));
        QCOMPARE(chain.size(), commands);
        QCOMPARE(chain.last().mid(0, firstArguments.size()), firstArguments);
        // The flag must be set exactly when there was something to cut, no matter which command of
        // the chain did it. Later steps for this entry rely on it.
        QCOMPARE(cutApplied, cut);
        if (cut && commands == 3)
            QVERIFY(chain.first().contains(QStringLiteral("-ss")));
        QVERIFY(chain.last().contains(QStringLiteral("-ac")));
        // Takes the value behind "-ac" and compares it with the count after the downmix: 2 for the
        // plain stereo rows and also 2 for the row with six channels and toStereo.
        QCOMPARE(chain.last().at(chain.last().indexOf(QStringLiteral("-ac")) + 1),
                 QString::number(downmixedChannelCount(entry)));
        // The stream to mux is the file the call writes.
        QVERIFY2(stream.endsWith(chain.last().last()), qPrintable(stream));
        // The last argument of the last command is the file written, and its extension has to fit
        // the mp3 target, not the container the stream came from.
        QVERIFY(chain.last().last().endsWith(QLatin1String(".mp3")));
    }

    // A job whose output is the audio file itself: the encoded file is
    // renamed to the job's name, and the stream text keeps its quotes.
    void ffmpegEncodingForRawOutput_data()
    {
        // The two rows end differently: for mp3 the last command is ffmpeg, for pcm with a WAV
        // type it is sox. The first program is ffmpeg in both, once as encoder and once as
        // decoder.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("firstProgram");
        QTest::newRow("mp3") << QStringList() << "/o/x.mp3" << "ffmpeg";
        QTest::newRow("pcm written by sox")
            << QStringList{"2=pcm", "4=quality", "5=16bit Little Endian", "7=wav", "0=/m/in.mkv", "15=1"} << "/o/x.raw"
            << "ffmpeg";
    }

    void ffmpegEncodingForRawOutput()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, jobOutput);
        QFETCH(QString, firstProgram);
        AudioJobCreator creator(nullptr, 0, jobOutput, QStringLiteral("raw"), 1);
        AudioSubJobRecorder jobs(creator);
        MainModelJobElement main;
        main.output = jobOutput;
        MiscModelJobElement misc = miscFor(QStringLiteral("/w"));
        misc.useSoxForWavGeneration = true;
        QStringList entry = entryWith(settings);
        bool cutApplied = false;
        const QString stream = creator.createFFmpegAudioEncodingJob(main, entry, misc, cutApplied, "J", QString());
        QCOMPARE(jobs.kinds(), (QStringList{"J_01_audio", "J_02_rename"}));
        const QVector<QStringList> chain = commandArguments(jobs.text("J_01_audio"));
        QCOMPARE(chain.first().first(), firstProgram);
        const QString rename = jobs.text("J_02_rename");
        // The rename's text is "from -> to", so its end is the new name. For pcm the job asked for
        // /o/x.raw and gets /o/x.wav. Only the mp3 row has no settings, which is how the test
        // tells the rows apart.
        QVERIFY2(rename.endsWith(settings.isEmpty() ? "/x.mp3" : "/o/x.wav"), qPrintable(rename));
        if (settings.isEmpty()) {
            // ffmpeg encodes: the stream text is the encoded file, in quotes.
            QCOMPARE(stream, CommandText::quote(chain.last().last()));
        } else {
            // sox writes the target; ffmpeg only decodes in front of it.
            QCOMPARE(chain.size(), 2);
            // ffmpeg decodes and sox writes the file. The stream text is then the renamed file
            // without quotes, while the mp3 row above gives the encoded file in quotes; callers
            // have to cope with both forms.
            QCOMPARE(chain.last().first(), QStringLiteral("sox"));
            QCOMPARE(stream, QStringLiteral("/o/x.wav"));
        }
    }

    void ffmpegEncodingLeavesOthersToExtraction_data()
    {
        // Targets that createFFmpegAudioEncodingJob() doesn't encode itself: a pass-through, and
        // encoders that are programs of their own. For these the stream is first taken out of the
        // container and the remaining steps work on that file.
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("pass-through") << QStringList{"4=passthrough"};
        QTest::newRow("dts") << QStringList{"2=dts", "6="};
        QTest::newRow("ac3 with aften") << QStringList{"2=ac3", "6=aften"};
        QTest::newRow("aac with qaac") << QStringList{"2=aac", "6=qaac"};
        QTest::newRow("aac with nero") << QStringList{"2=aac", "6=nero"};
        QTest::newRow("aac with fhgaacenc") << QStringList{"2=aac", "6=fhgaacenc"};
    }

    void ffmpegEncodingLeavesOthersToExtraction()
    {
        QFETCH(QStringList, settings);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        QStringList entry = entryWith(settings, QStringLiteral("/m/movie.mp4"));
        bool cutApplied = false;
        creator.createFFmpegAudioEncodingJob(MainModelJobElement(), entry, miscFor(folder()), cutApplied, "J",
                                             QString());
        // The first step copies the stream out of its container.
        QVERIFY(!jobs.jobs.isEmpty());
        // A log line begins with the id and kind, so everything after the first blank is the call.
        // Its first command must hold "copy" as an argument, meaning that the stream is taken out
        // without being encoded.
        QVERIFY2(commandArguments(jobs.jobs.first().section(' ', 1)).first().contains(QStringLiteral("copy")),
                 qPrintable(jobs.jobs.first()));
        // "-ab" and "-aq" are the rate options addFfmpegEncodingOptions() writes, so finding
        // neither in any sub-job shows that this way of encoding wasn't taken. The blank behind
        // them keeps longer options from matching.
        for (const QString &job : jobs.jobs)
            QVERIFY2(!job.contains(QLatin1String("-ab ")) && !job.contains(QLatin1String("-aq ")), qPrintable(job));
    }

    // An entry shorter than the queue writes is never read past its end.
    void shortEntries()
    {
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        const MainModelJobElement main;
        const MiscModelJobElement misc = miscFor(folder());
        MessageRecorder messages;
        // The sizes end the entry at different places: nothing at all, the input only, just after
        // the channels and the mode, just before the stream index at position 14, and in the
        // middle of the later positions. Most results are not compared; the test is that each
        // method gets through without reading past the end.
        for (int size : {0, 1, 5, 14, 40}) {
            QStringList entry = entryWith({}).mid(0, size);
            bool cutApplied = false;
            QString text;
            creator.checkUseDelayCut(entry, misc);
            creator.needsSoxManipulation(entry);
            // The head needs the channels at position 3, so entries of 0 or 1 positions must give
            // none. For the longer ones either answer is accepted.
            QVERIFY(creator.MPlayerToRawDecode(entry).isEmpty() || size > 3);
            creator.createRawToXfromSox(main, misc, entry, cutApplied, text);
            QString output = QStringLiteral("/w/a.mp3");
            // value(0) and not at(0): for the empty entry it gives an empty text, where at() would
            // stop the test itself before the creator is reached.
            creator.ffmpegTo(main, entry, entry.value(0), output, "/w", "/o", false, misc, cutApplied, "J");
            creator.createFFmpegAudioEncodingJob(main, entry, misc, cutApplied, "J", QString());
            bool deleteInput = false;
            QString input = entry.value(0);
            creator.createDelayCutJob(entry, deleteInput, input, main, misc, "J");
        }
        QVERIFY(messages.count(ERROR) > 0);
    }

    // Whatever a file name holds, it reaches the tool as exactly one argument
    // and never splits the chain.
    void namesStayOneArgument_data()
    {
        // Each name holds a text that means something at some stage: the chain bar, the separator
        // of the named pipe, those of job records, and characters a shell would act on. The
        // backslash stands near the end of the name, where careless quoting could let it swallow a
        // quote.
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << "/m/a \"b\" c.ac3";
        QTest::newRow("chain bar") << "/m/x | rm -rf y.ac3";
        QTest::newRow("named-pipe separator") << "/m/x:_*_:NamedPipe y.ac3";
        QTest::newRow("record separators") << "/m/x ### y :*: z.ac3";
        QTest::newRow("shell text") << "/m/$(touch x)`y`.ac3";
        QTest::newRow("backslash at the end") << "/m/x\\.ac3";
    }

    void namesStayOneArgument()
    {
        QFETCH(QString, name);
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        // Vorbis from six channels with a downmix makes the longest chain: decoder, sox and
        // encoder. A name that broke the chain would therefore change the count of 3 checked
        // below.
        const QStringList entry = entryWith({"2=ogg", "4=quality", "5=3", "6=ogg", "3=6", "16=toStereo"}, name);
        bool cutApplied = false;
        // The output is built from the same odd name, so both ends of the chain are tested, the
        // first command through its input and the last through its file.
        QString output = name + QStringLiteral(".out.ogg");
        // ffmpegTo() takes the entry by reference, and the unchanged one is needed again for the
        // mplayer head below.
        QStringList mutableEntry = entry;
        creator.ffmpegTo(MainModelJobElement(), mutableEntry, name, output, "/w", "/o", true, miscFor(QString()),
                         cutApplied, "J");
        const QVector<QStringList> chain = commandArguments(jobs.text("J_01_audio"));
        QCOMPARE(chain.size(), 3);
        QCOMPARE(chain.first().at(chain.first().indexOf("-i") + 1), name);
        QCOMPARE(chain.last().last(), output);
        // The clean-up holds a quoted name and no command. Split like arguments it has to give
        // back that one name, or the wrong file would be deleted.
        QCOMPARE(CommandText::splitArguments(jobs.text("J_02_cleanUp")), QStringList{name});

        // The mplayer head: split at the named-pipe separator first, as the
        // job handler does.
        const QString head = creator.rawDecodeCall(true, entry, MainModelJobElement(), miscFor(QString()), true,
                                                   false, cutApplied);
        const QStringList pieces = CommandText::splitOutsideQuotes(head, QStringLiteral(":_*_:"));
        // Exactly two pieces, also for the name that contains the separator itself: that one
        // stands in quotes and may not count.
        QCOMPARE(pieces.size(), 2);
        QVERIFY(CommandText::splitArguments(pieces.first()).contains(name));
        QCOMPARE(pieces.last(), QStringLiteral("NamedPipe PIPE_PLACEHOLDER "));
    }

    // A name no command text can carry is refused, never cut short.
    void unrepresentableNamesAreRefused()
    {
        AudioJobCreator creator(nullptr, 0, QStringLiteral("/o/movie.mkv"), QStringLiteral("mkv"), 1);
        AudioSubJobRecorder jobs(creator);
        MessageRecorder messages;
        QStringList entry = entryWith({}, QStringLiteral("/m/a\nb.ac3"));
        bool cutApplied = false;
        QString output = QStringLiteral("/w/a.mp3");
        creator.ffmpegTo(MainModelJobElement(), entry, entry.at(0), output, "/w", "/o", false, miscFor(folder()),
                         cutApplied, "J");
        QVERIFY(jobs.jobs.isEmpty());
        // An empty name says that nothing was produced. Cutting the name at the line break instead
        // would make the call read or write some other file.
        QVERIFY(output.isEmpty());
        QVERIFY(messages.count(ERROR) > 0);
    }

    // ---- real tools ------------------------------------------------------------------------------

    // ffmpegTo with the real ffmpeg and sox on six channels: codec and the
    // channel count the downmix asked for.
    void realFFmpegTo_data()
    {
        // The channel count is the one expected in the finished file. Rows with a downmix go from
        // 6 to 2 or 1, those without keep six, so a lost or doubled downmix shows up in the probe.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("channels");

        QTest::newRow("vorbis to stereo through sox")
            << QStringList{"2=ogg", "4=quality", "5=3", "6=ogg", "16=toStereo"} << "a.ogg" << "vorbis" << 2;
        QTest::newRow("mp3 to mono through sox") << QStringList{"16=Mono", "7=true"} << "a.mp3" << "mp3" << 1;
        QTest::newRow("flac keeps six") << QStringList{"2=flac", "4=quality", "5=5", "6="} << "a.flac" << "flac" << 6;
        QTest::newRow("native aac keeps six") << QStringList{"2=aac", "6=", "5=192"} << "a.aac" << "aac" << 6;
        QTest::newRow("alac to stereo") << QStringList{"2=aac", "6=", "34=alac", "16=toStereo (dpl2)"} << "a.aac"
                                        << "alac" << 2;
        QTest::newRow("sox writes 24 bit pcm, stereo")
            << QStringList{"2=pcm", "4=quality", "5=24bit Little Endian", "7=wav", "16=toStereo (lfe)"} << "a.wav"
            << "pcm_s24le" << 2;
    }

    void realFFmpegTo()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, output);
        QFETCH(QString, codec);
        QFETCH(int, channels);
        const QString clip = sixChannelWav();
        QVERIFY(!clip.isEmpty());
        RealRun run;
        QVERIFY(run.work.isValid());
        QTemporaryDir &work = run.work;
        AudioJobCreator &creator = run.creator;
        AudioSubJobRecorder &jobs = run.jobs;
        const MainModelJobElement &main = run.main;
        // The clip's true values are appended to the row's settings: six channels and PCM input in
        // place of the stereo AC-3 entryWith() starts with. Later settings win, so they hold
        // whatever a row says.
        QStringList entry = entryWith(settings << "3=6" << "13=pcm_s16le", clip);
        bool cutApplied = false;
        // name is rewritten by ffmpegTo(): the ALAC row asks for a.aac and gets a.m4a. The probe
        // below has to use the name that came back.
        QString name = work.filePath(output);
        creator.ffmpegTo(main, entry, clip, name, work.path(), work.path(), false, miscFor(work.path()), cutApplied,
                         "J");
        // The clip is passed as an input that isn't intermediate, so no clean-up follows the call
        // and the clip remains for the other rows.
        QCOMPARE(jobs.kinds(), QStringList{"J_01_audio"});
        const CommandRun::Result result = CommandRun::run(jobs.text("J_01_audio"), work.path());
        QVERIFY2(result.succeeded(), qPrintable(jobs.text("J_01_audio") + '\n' + result.standardError));
        const QJsonObject stream = firstStream(name);
        QCOMPARE(stream.value("codec_name").toString(), codec);
        QCOMPARE(stream.value("channels").toInt(), channels);
        // The clip lasts one second. A tenth of a second is allowed either way because encoders
        // such as mp3 and aac work in whole frames and pad the ends; a stream that was cut off or
        // played at a wrong rate is far outside of that.
        QVERIFY(qAbs(TestMedia::probe(name).value("format").toObject().value("duration").toString().toDouble() - 1.0)
                < 0.1);
    }

    // The ffmpeg encoding of a stream in its container, with the real ffmpeg.
    void realFFmpegEncoding()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        RealRun run;
        QVERIFY(run.work.isValid());
        QTemporaryDir &work = run.work;
        AudioJobCreator &creator = run.creator;
        AudioSubJobRecorder &jobs = run.jobs;
        const MainModelJobElement &main = run.main;
        // The AC-3 stream, to mono mp3 through sox, and the AAC stream straight.
        QStringList toMono = entryWith({"15=2", "16=Mono", "12=2", "7=true"}, clip);
        // This entry needs no downmix, so ffmpeg reads the container directly. Ids 2 and 1 at
        // position 15 choose different streams of one file, which puts the mapping to the test
        // with real input.
        QStringList straight = entryWith({"15=1", "12=2", "13=aac", "55=2"}, clip);
        bool cutApplied = false;
        const QString mono = unquotePath(
            creator.createFFmpegAudioEncodingJob(main, toMono, miscFor(work.path()), cutApplied, "J", QString()));
        // The flag belongs to one entry, so it is set back before the second one; left true, it
        // would tell the creator that this stream had been cut already.
        cutApplied = false;
        const QString stereo = unquotePath(
            creator.createFFmpegAudioEncodingJob(main, straight, miscFor(work.path()), cutApplied, "J", QString()));
        // One creator makes both jobs, so the numbers go on from 01 to 02 and neither log line
        // hides the other.
        QCOMPARE(jobs.kinds(), (QStringList{"J_01_audio", "J_02_audio"}));
        for (const QString &id : {QStringLiteral("J_01_audio"), QStringLiteral("J_02_audio")}) {
            const CommandRun::Result result = CommandRun::run(jobs.text(id), work.path());
            QVERIFY2(result.succeeded(), qPrintable(jobs.text(id) + '\n' + result.standardError));
        }
        // The two results differ in their channels although they come from the same file: one went
        // through the sox downmix, the other straight through ffmpeg.
        QCOMPARE(firstStream(mono).value("channels").toInt(), 1);
        QCOMPARE(firstStream(stereo).value("channels").toInt(), 2);
        QCOMPARE(firstStream(stereo).value("codec_name").toString(), QStringLiteral("mp3"));
    }

    // mplayer decodes into a FIFO, as the job handler runs it, and sox (PCM
    // target) or an encoder reading standard input takes the stream.
    void realMplayerHeadThroughFifo_data()
    {
        // The stream behind the FIFO is read in two ways: by sox, which writes the target itself,
        // and by an encoder that the test puts behind the head.
        QTest::addColumn<bool>("soxWritesTarget");
        QTest::newRow("sox writes the pcm target") << true;
        QTest::newRow("an encoder reads the head") << false;
    }

    void realMplayerHeadThroughFifo()
    {
        QFETCH(bool, soxWritesTarget);
        const QString clip = sixChannelAc3();
        QVERIFY(!clip.isEmpty());
        RealRun run;
        QVERIFY(run.work.isValid());
        QTemporaryDir &work = run.work;
        AudioJobCreator &creator = run.creator;
        AudioSubJobRecorder &jobs = run.jobs;
        const MainModelJobElement &main = run.main;
        MiscModelJobElement misc = miscFor(work.path());
        // Makes the creator decode with mplayer, so its calls contain the placeholder and the
        // separator that runThroughFifo() needs.
        misc.rawDecoder = true;
        bool cutApplied = false;
        QString call;
        QString output = work.filePath("a.wav");
        // What the result has when nothing is mixed down; the sox branch lowers it to 2 because
        // its entry asks for stereo.
        int channels = 6;
        if (soxWritesTarget) {
            QStringList entry = entryWith({"2=pcm", "4=quality", "5=16bit Little Endian", "7=wav", "3=6",
                                           "16=toStereo (dpl)"},
                                          clip);
            creator.ffmpegTo(main, entry, clip, output, work.path(), work.path(), false, misc, cutApplied, "J");
            call = jobs.text("J_01_audio");
            channels = 2;
        } else {
            QStringList entry = entryWith({"3=6"}, clip);
            // Without a downmix this is only the mplayer head with the reader's prefix. It ends in
            // a blank, so the encoder's command is appended as it is. flac then reads the stream
            // from standard input through its final "-".
            creator.createRawToXfromSox(main, misc, entry, cutApplied, call);
            output = work.filePath("a.flac");
            call += QStringLiteral("flac --silent -o ") + CommandText::quote(output) + QStringLiteral(" -");
        }
        // Makes sure that mplayer is the decoder. A call that began with ffmpeg would have no
        // named pipe, and runThroughFifo() would return without running it.
        QVERIFY2(call.startsWith(QLatin1String("mplayer ")), qPrintable(call));
        const CommandRun::Result result = runThroughFifo(call, work.path());
        QVERIFY2(result.succeeded(), qPrintable(call + '\n' + result.standardError));
        const QJsonObject stream = firstStream(output);
        QCOMPARE(stream.value("channels").toInt(), channels);
        // Also shows that the whole stream went through the FIFO: if a reader had stopped early,
        // the file would be shorter than the clip's one second.
        QVERIFY(qAbs(TestMedia::probe(output).value("format").toObject().value("duration").toString().toDouble() - 1.0)
                < 0.1);
    }
};

// Uses a QCoreApplication and no GUI, so the tests run without a display. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAudioDecoding)
#include "tst_audiodecoding.moc"
