// The encoders that read decoded audio on standard input: which sub-jobs an
// entry gives and what their calls say (aften, dcaenc, FLACCL and the AAC
// encoders as texts and against the fake tool; oggenc, lame and opusenc run
// for real on a clip made here and read back with ffprobe).
#include "AudioSubJobRecorder.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolArguments.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "jobs/creation/AudioStdinEncoder.h"
#include "support/CommandRun.h"
#include "support/FakeTool.h"
#include "support/LackingToolCalls.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioQueueEntry;

namespace {

using Values = QHash<int, QString>;
using Builder = QString (AudioJobCreator::*)(const MainModelJobElement &, QStringList &, bool,
                                             const MiscModelJobElement &, bool &, const QString &);

// The builders put this name into the sub-job names, as in "J_01_audio", and into the names of the
// files they make, as in "_J_01.". The expected texts below spell the J out, so a change here has
// to be made there too.
const QString parentJob = QStringLiteral("J");

// Turns the tool name of a data row into the creator method that builds its call, which is
// possible because the eleven methods share one signature. The lookup is by exact text ("FLACCL",
// "neroAacEnc"). A name that isn't in the table gives a null method pointer, and build() must not
// call through that, so a new row needs a name listed here.
Builder builderNamed(const QString &name)
{
    static const QHash<QString, Builder> builders = {
        {QStringLiteral("aften"), &AudioJobCreator::createRawToAften},
        {QStringLiteral("dcaenc"), &AudioJobCreator::createRawToDcaenc},
        {QStringLiteral("oggenc"), &AudioJobCreator::createRawToOggEnc},
        {QStringLiteral("FLACCL"), &AudioJobCreator::createRawToFlacCL},
        {QStringLiteral("fhgaacenc"), &AudioJobCreator::createRawToFhgAac},
        {QStringLiteral("qaac"), &AudioJobCreator::createRawToQaac},
        {QStringLiteral("fdkaac"), &AudioJobCreator::createRawToFdkaac},
        {QStringLiteral("faac"), &AudioJobCreator::createRawToFaac},
        {QStringLiteral("neroAacEnc"), &AudioJobCreator::createRawToNero},
        {QStringLiteral("lame"), &AudioJobCreator::createRawToLame},
        {QStringLiteral("opusenc"), &AudioJobCreator::createRawToOpusenc}};
    return builders.value(name);
}

// An AC-3 stereo stream of a raw file, 48 kHz, to be encoded without sox,
// delay, markers or tags; rows change what they test.
QStringList encoderEntryWith(const Values &values)
{
    // blank() gives an entry with its full number of positions; those not set below stay as
    // blank() leaves them. QaacVersion, Encoder and DtsByteSwap are such positions, so rows that
    // depend on them set them themselves.
    QStringList entry = blank();
    entry[Input] = QStringLiteral("/media/in.ac3");
    entry[AudioId] = QStringLiteral("1");
    entry[TargetFormat] = QStringLiteral("aac");
    entry[Channels] = QStringLiteral("2");
    // Rows that change neither the mode nor the rate get 128 at a bitrate, which is where "-b
    // 128", "--bitrate 128000" (128 * 1000) and the like in the expected words come from.
    entry[EncodingMode] = QStringLiteral("bitrate");
    entry[BitrateOrQuality] = QStringLiteral("128");
    // Equal to TargetSampleRate below, and ResamplingNeeded is false, so nothing has to be
    // resampled. Rows that test another rate change both positions together.
    entry[InputSampleRate] = QStringLiteral("48000");
    entry[Gain] = QStringLiteral("0");
    entry[Language] = QStringLiteral("eng");
    entry[Delay] = QStringLiteral("0");
    entry[Length] = QStringLiteral("1");
    entry[InputFormat] = QStringLiteral("ac3");
    entry[Downmix] = QStringLiteral("don't change");
    entry[HeAac] = QStringLiteral("false");
    entry[ChangeSpeed] = QStringLiteral("false");
    entry[DefaultTrack] = QStringLiteral("false");
    // The one switch here whose plain value is "true": "false" is what puts KEEPHEAD: in front of
    // the stream text. The forced, default and HE-AAC switches work the other way round and add
    // their markers on "true".
    entry[AutoMp4DelayCutFix] = QStringLiteral("true");
    entry[ResamplingNeeded] = QStringLiteral("false");
    entry[TargetSampleRate] = QStringLiteral("48000");
    entry[FixInputWithDelayCut] = QStringLiteral("false");
    entry[ForcedTrack] = QStringLiteral("false");
    entry[Stretch] = QStringLiteral("1/1");
    entry[DrcMode] = QStringLiteral("None");
    entry[OpusComplexity] = QStringLiteral("10");
    entry[OpusFrameSize] = QStringLiteral("20");
    entry[OpusExpectedLoss] = QStringLiteral("0");
    entry[OpusMaxDelay] = QStringLiteral("1000");
    // 31 is the value for which the aften call carries no -dnorm, so the base entry adds no such
    // words.
    entry[AftenDNorm] = QStringLiteral("31");
    entry[FlacclCpuThreads] = QStringLiteral("1");
    // The row's values go in last and so win over the ones above. The keys are used as list
    // positions without a check, so each has to lie inside the entry; a helper key such as -1 must
    // be taken out before the values come here.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        entry[it.key()] = it.value();
    return entry;
}

// Fills in the output alone and leaves the other members at their defaults. As a function it can
// be used in the initialiser list of EncoderJobRun.
MainModelJobElement jobWithOutput(const QString &output)
{
    MainModelJobElement main;
    main.output = output;
    return main;
}

// What the encoder's words stand behind: the decoding head (with sox where
// the entry needs it), made the way the builders make it.
QString expectedHead(const QStringList &entry, const MainModelJobElement &main, const MiscModelJobElement &misc,
                     bool aften)
{
    // A creator of its own: whatever it does to its sub-job counter leaves the tested creator's
    // numbering alone, and the run's recorder isn't attached to it.
    AudioJobCreator reference(nullptr, 0, main.output, QStringLiteral("mkv"), 1);
    // The head is made from the entry as headEntry() gives it, not from the stored entry, because
    // that is the form the decoding step receives.
    const QStringList decodeEntry = AudioStdinEncoder::headEntry(entry);
    bool cutApplied = false;
    QString head;
    // aften's head comes as a list of parts from another method than the rest, and is joined here.
    // The blank at the end lets the encoder's words follow directly. For the other encoders the
    // text from createRawToXfromSox() is used as it comes.
    if (aften) {
        QStringList parts;
        reference.appendDecodeAndSoxCall(parts, cutApplied, decodeEntry, main, misc, misc.rawDecoder);
        head = parts.join(QLatin1Char(' ')) + QLatin1Char(' ');
    } else {
        reference.createRawToXfromSox(main, misc, decodeEntry, cutApplied, head);
    }
    // The head comes from the same creator methods the builders use, so a comparison against it
    // tests the words after the head. A change inside those shared methods moves both sides and
    // goes unnoticed here.
    return head;
}

// The stream text without its track markers.
QString pathOf(QString streamText)
{
    // Each marker is removed wherever it stands, so neither their order nor their number matters:
    // "FORCED:DEFAULT:/t/a.aac" gives "/t/a.aac". The parameter is a copy, so the caller's stream
    // text keeps its markers.
    for (const char *marker : {"FORCED:", "KEEPHEAD:", "DEFAULT:", "HE-AAC:"})
        streamText.remove(QLatin1String(marker));
    return streamText;
}

// Everything one builder call needs, fresh for each test: the creator, a recorder of the sub-jobs
// it emits, the job and the settings. Tests change main and misc before they call build() and read
// the recorder and the counter afterwards. As each run has a new creator, the numbering starts at
// 01.
struct EncoderJobRun
{
    // The output's extension and the container are separate arguments and nothing here checks that
    // they agree. A test of a raw output therefore passes both "/out/x.raw" and "raw".
    explicit EncoderJobRun(const QString &jobOutput = QStringLiteral("/out/movie.mkv"),
                           const QString &container = QStringLiteral("mkv"))
        : creator(nullptr, 0, jobOutput, container, 1)
        , recorder(creator)
        , main(jobWithOutput(jobOutput))
        , misc(audioTestFolders())
    {
    }
    // Returns the stream text, or an empty text when the builder refuses the entry. The entry is
    // passed on by reference because a builder may rewrite it: after a delay cut it holds the cut
    // file as input and a delay of 0. Anything to be computed from the entry as it was must be
    // computed before this call.
    QString build(const QString &builder, QStringList &entry, bool inputIsIntermediate = false)
    {
        bool cutApplied = false;
        return (creator.*builderNamed(builder))(main, entry, inputIsIntermediate, misc, cutApplied, parentJob);
    }
    // Has to stay ahead of recorder: members are initialised in the order of their declaration,
    // and the recorder is constructed from the creator. They are destroyed in reverse order, so
    // the creator also outlives its recorder.
    AudioJobCreator creator;
    AudioSubJobRecorder recorder;
    MainModelJobElement main;
    MiscModelJobElement misc;
};

// One encoder sub-job built for a WAV input in folder and run there, the way
// the job handler runs it; a tool Debian lacks is replaced by its fake.
struct EncoderRun
{
    // The text the builder returned, which may begin with track markers; pathOf() gives the bare
    // path.
    QString stream;
    QString call;
    QString failure; // empty when the sub-job was built and ran
};

// Builds one encoder sub-job and runs its command in folder. The input and its format are set here
// and override the row's values, since the clips are WAV files. With a tool name given, the call
// goes to the program at fakePath instead. The caller looks at failure first and can trust the
// output file only if it is empty.
EncoderRun encodeForReal(const QString &builder, QStringList entry, const QString &input, const QString &folder,
                         const QString &tool = QString(), const QString &fakePath = QString())
{
    EncoderRun real;
    EncoderJobRun run;
    // Sends the generated output name into the test's own folder, where the command can write, in
    // place of the made-up folder that audioTestFolders() names.
    run.misc.defaultTempPath = folder;
    entry[Input] = input;
    entry[InputFormat] = QStringLiteral("pcm");
    real.stream = run.build(builder, entry);
    // Only the first sub-job is run below, so there must be exactly one. A delay cut or a clean-up
    // would add further ones and make the result depend on steps that were not run. The texts of
    // all recorded jobs go into the failure message.
    if (real.stream.isEmpty() || run.recorder.jobs.size() != 1) {
        real.failure = QStringLiteral("no single sub-job: ") + run.recorder.jobs.join(QLatin1Char('\n'));
        return real;
    }
    // Drops everything up to the first blank, which is the sub-job's name; the rest is the command
    // as it would be executed.
    real.call = run.recorder.jobs.first().section(QLatin1Char(' '), 1);
    // The pattern includes the pipe and the blanks on both sides, so the same word inside a file
    // name is left alone. The new path is quoted because a folder name may hold blanks.
    if (!tool.isEmpty()) // the job handler puts the tool's path in place of its name
        real.call.replace(" | " + tool + ' ', " | " + CommandText::quote(fakePath) + ' ');
    const CommandRun::Result result = CommandRun::run(real.call, folder);
    // The call goes into the message next to the tool's error output and any parse error, so that
    // a failing row shows what was run.
    if (!result.succeeded())
        real.failure = real.call + '\n' + result.standardError + result.parseError;
    return real;
}

// ffprobe's view of the first audio stream of a file.
struct Probe
{
    // The defaults are values no good file gives: when ffprobe finds nothing, the codec stays
    // empty and the channels and duration 0, and the caller's comparisons fail.
    QString codec;
    int channels = 0;
    double duration = 0.0;
};

Probe probeAudio(const QString &path)
{
    const QJsonObject info = TestMedia::probe(path);
    Probe probe;
    // Needs no check for missing parts: an absent key or an empty stream list gives an undefined
    // JSON value, which turns into an empty object and then into an empty text and 0.
    const QJsonObject stream = info.value(QStringLiteral("streams")).toArray().first().toObject();
    probe.codec = stream.value(QStringLiteral("codec_name")).toString();
    probe.channels = stream.value(QStringLiteral("channels")).toInt();
    // ffprobe writes the duration as a JSON string, such as "1.000000", while the channels are a
    // JSON number. Asking the value for a double directly would give 0, hence the way through the
    // text.
    probe.duration =
        info.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    return probe;
}

} // namespace

// Qt Test calls each private slot, and a slot ending in _data supplies the rows for the one it is
// named after. Most tests follow one path: encoderEntryWith() makes an entry, EncoderJobRun builds
// the sub-jobs, and the recorder shows which came out. Others go on to run the recorded command
// through CommandRun and look at the file. The tests share no creator or settings, so they don't
// depend on each other's order.
class TestAudioEncoders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, ahead of the tests, so the resource tables are loaded before
    // the first builder is called.
    void initTestCase() { loadResources(); }

    // One encoder sub-job per entry; its call is the decoding head followed by
    // the encoder's words, which name the output the stream text gives.
    void encoderCall_data()
    {
        // The column names and types must match the QFETCH lines of encoderCall(). Values can be a
        // column without being declared as a metatype, because Qt does that itself for a QHash of
        // known types.
        QTest::addColumn<QString>("builder");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("words"); // OUT stands for the quoted output
        QTest::addColumn<QString>("extension");

        QTest::newRow("aften at a bitrate, dnorm 31 left out")
            << "aften" << Values{{TargetFormat, "ac3"}, {Encoder, "aften"}, {BitrateOrQuality, "448"}}
            << "aften -v 2 -pad 0 -readtoeof 1 -b 448 - OUT" << ".ac3";

        // The stored quality is a hundred times aften's own: 240 / 100 = 2.4, and in the next row
        // 1000 / 100 = 10, written without a decimal point.
        QTest::newRow("aften quality 240 is -q 2.4; Film Light and dnorm 27")
            << "aften"
            << Values{{TargetFormat, "ac3"}, {EncodingMode, "quality"}, {BitrateOrQuality, "240"},
                      {AftenDrcSignal, "Film Light"}, {AftenDNorm, "27"}}
            << "aften -v 2 -pad 0 -dynrng 0 -dnorm 27 -readtoeof 1 -q 2.4 - OUT" << ".ac3";
        QTest::newRow("aften quality 1000 is -q 10; Custom Range and an empty dnorm add nothing")
            << "aften"
            << Values{{TargetFormat, "ac3"}, {EncodingMode, "quality"}, {BitrateOrQuality, "1000"},
                      {AftenDrcSignal, "Custom Range"}, {AftenDNorm, ""}}
            << "aften -v 2 -pad 0 -readtoeof 1 -q 10 - OUT" << ".ac3";
        QTest::newRow("aften: Speech is profile 4")
            << "aften" << Values{{TargetFormat, "ac3"}, {AftenDrcSignal, "Speech"}}
            << "aften -v 2 -pad 0 -dynrng 4 -readtoeof 1 -b 128 - OUT" << ".ac3";
        QTest::newRow("aften: a PCM input's .wav name becomes .ac3")
            << "aften" << Values{{TargetFormat, "ac3"}, {InputFormat, "pcm"}}
            << "aften -v 2 -pad 0 -readtoeof 1 -b 128 - OUT" << ".ac3";

        // The channel layout is looked up by its text and becomes the number after -c: 10 for this
        // one, 1 for "C", 9 for the five-channel row. Both rows that have an LFE channel and a -c
        // also get -f.
        QTest::newRow("dcaenc 5.1 at 1509")
            << "dcaenc"
            << Values{{TargetFormat, "dts"}, {Channels, "6"}, {BitrateOrQuality, "1509"},
                      {ChannelMapping, "Front: L C R, Side: L R, LFE"}}
            << "dcaenc -i - -o OUT -b 1509 -c 10 -f -l" << ".dts";
        // Without a -c the LFE in the layout doesn't bring -f either; only -l stays.
        QTest::newRow("dcaenc 7.1 has no -c")
            << "dcaenc"
            << Values{{TargetFormat, "dts"}, {Channels, "8"}, {BitrateOrQuality, "1509"},
                      {ChannelMapping, "Front: L C R, Side: L R, Back: L R, LFE"}}
            << "dcaenc -i - -o OUT -b 1509 -l" << ".dts";
        // Quality mode leaves out -b altogether. The two blanks after -e belong to the expected
        // text, because the call is compared letter by letter.
        QTest::newRow("dcaenc byte swap, mono, quality mode")
            << "dcaenc"
            << Values{{TargetFormat, "dts"}, {Channels, "1"}, {EncodingMode, "quality"}, {DtsByteSwap, "true"},
                      {ChannelMapping, "C"}}
            << "dcaenc -i - -o OUT -e  -c 1 -l" << ".dts";
        QTest::newRow("dcaenc: layout without LFE blank matched as stored")
            << "dcaenc" << Values{{TargetFormat, "dts"}, {Channels, "5"}, {ChannelMapping, "Front: L R, Side: L R,LFE"}}
            << "dcaenc -i - -o OUT -b 128 -c 9 -f -l" << ".dts";

        // A WAV stream written into a pipe has no usable length in its header, since the writer
        // can't go back and fill it in. The encoders that read that header are told to ignore the
        // length and read to the end.
        QTest::newRow("oggenc at a bitrate reads the WAV header")
            << "oggenc" << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}, {BitrateOrQuality, "192"}}
            << "oggenc --quiet --ignorelength -b 192 --utf8 -o OUT -" << ".ogg";
        // A negative number is a valid value here, while fdkaac's bitrate of -128 is refused
        // further down: the permitted range belongs to the encoder.
        QTest::newRow("oggenc quality -1")
            << "oggenc" << Values{{TargetFormat, "ogg"}, {EncodingMode, "quality"}, {BitrateOrQuality, "-1"}}
            << "oggenc --quiet --ignorelength -q -1 --utf8 -o OUT -" << ".ogg";

        // The stored number itself becomes the option, 8 giving "-8". It does so in either rate
        // mode: this row is in quality mode, the next two keep the base entry's bitrate mode.
        QTest::newRow("FLACCL without OpenCL choices, always --slow-gpu")
            << "FLACCL"
            << Values{{TargetFormat, "flac"}, {EncodingMode, "quality"}, {BitrateOrQuality, "8"},
                      {FlacclCpuThreads, "2"}}
            << "FLACCL -8 --cpu-threads 2 --slow-gpu -o OUT -" << ".flac";
        // The platform name must reach FLACCL as one argument, so it is quoted in the command
        // text.
        QTest::newRow("FLACCL with type and a platform that holds blanks")
            << "FLACCL"
            << Values{{TargetFormat, "flac"}, {BitrateOrQuality, "5"}, {FlacclOpenCLType, "GPU"},
                      {FlacclOpenCLPlatform, "NVIDIA CUDA"}}
            << "FLACCL -5 --cpu-threads 1 --opencl-type GPU --opencl-platform \"NVIDIA CUDA\" --slow-gpu -o OUT -"
            << ".flac";
        QTest::newRow("FLACCL at the lowest level the settings offer")
            << "FLACCL" << Values{{TargetFormat, "flac"}, {BitrateOrQuality, "0"}}
            << "FLACCL -0 --cpu-threads 1 --slow-gpu -o OUT -" << ".flac";

        // Positions are shared between encoders. DtsByteSwap is the byte swap for dcaenc but the
        // rate mode for fhgaacenc, qaac and opusenc; AudioExtra is the AAC profile here and the
        // constant bitrate switch for lame. "efficency" is the spelling the builder matches, so it
        // has to stay as it is.
        QTest::newRow("fhgaacenc cbr with its profile")
            << "fhgaacenc" << Values{{DtsByteSwap, "cbr"}, {AudioExtra, "high efficency v2"}}
            << "fhgaacenc --ignorelength --cbr 128 --profile hev2 - OUT" << ".aac";
        QTest::newRow("fhgaacenc vbr: no profile")
            << "fhgaacenc" << Values{{DtsByteSwap, "vbr"}, {BitrateOrQuality, "4"}, {AudioExtra, "low complexity"}}
            << "fhgaacenc --ignorelength --vbr 4 - OUT" << ".aac";
        // An empty rate is accepted because lossless coding uses none; neroAacEnc with an empty
        // bitrate is refused.
        QTest::newRow("fhgaacenc alac: neither rate nor profile")
            << "fhgaacenc" << Values{{DtsByteSwap, "alac"}, {BitrateOrQuality, ""}}
            << "fhgaacenc --ignorelength --alac - OUT" << ".aac";

        // The version decides on --no-delay: 2.12 gets it, 2.11 and an empty version don't. The
        // decoder's WAV stream describes itself, so no --raw options are needed.
        QTest::newRow("qaac 2.12 without sox reads WAV: --no-delay, --he")
            << "qaac"
            << Values{{Encoder, "qaac"}, {QaacVersion, "2.12"}, {DtsByteSwap, "cvbr"}, {BitrateOrQuality, "160"},
                      {AudioExtra, "high efficency"}}
            << "qaac --no-delay --threading --cvbr 160 --he - -o OUT" << ".aac";
        // sox hands over bare samples, so the call must state their form. The channel count is the
        // one after the downmix, 2, and not the 6 the entry holds. In this row the profile adds no
        // option.
        QTest::newRow("qaac 2.11, downmix through sox gives raw stereo")
            << "qaac"
            << Values{{Encoder, "qaac"}, {QaacVersion, "2.11"}, {Channels, "6"}, {Downmix, "toStereo (dpl2)"},
                      {EncodingMode, "quality"}, {BitrateOrQuality, "91"}, {AudioExtra, "high efficency v2"}}
            << "qaac --threading --raw-channels 2 --raw-rate 48000 --tvbr 91 --raw - -o OUT" << ".aac";
        QTest::newRow("qaac to5.1 keeps the stream's six channels")
            << "qaac"
            << Values{{Encoder, "qaac"}, {Channels, "6"}, {Downmix, "to5.1"}, {DtsByteSwap, "abr"}}
            << "qaac --threading --raw-channels 6 --raw-rate 48000 --abr 128 --raw - -o OUT" << ".aac";
        QTest::newRow("qaac alac")
            << "qaac" << Values{{Encoder, "qaac"}, {EncodingMode, "quality"}, {DtsByteSwap, "alac"}}
            << "qaac --threading --alac - -o OUT" << ".aac";

        // fdkaac takes bits per second: 128 * 1000 = 128000. neroAacEnc's -br is scaled the same
        // way, while most of the other encoders take the stored kbit/s unchanged.
        QTest::newRow("fdkaac HE at 128 kbit/s")
            << "fdkaac" << Values{{Encoder, "FDK"}, {AudioExtra, "high efficency"}}
            << "fdkaac --bitrate 128000 --profile 5 --transport-format 2 --adts-crc-check --ignorelength -o OUT -"
            << ".aac";
        QTest::newRow("fdkaac auto: no profile")
            << "fdkaac" << Values{{Encoder, "FDK"}, {AudioExtra, "auto"}}
            << "fdkaac --bitrate 128000 --transport-format 2 --adts-crc-check --ignorelength -o OUT -" << ".aac";

        // The number after -c is the entry's TargetSampleRate.
        QTest::newRow("faac at a bitrate")
            << "faac" << Values{{Encoder, "FAAC"}} << "faac -b 128 -c 48000 -w -o OUT -" << ".aac";
        // faac's quality is passed on as stored, 100 staying 100, unlike the qualities of aften
        // and neroAacEnc, which are divided by 100.
        QTest::newRow("faac quality")
            << "faac" << Values{{Encoder, "FAAC"}, {EncodingMode, "quality"}, {BitrateOrQuality, "100"}}
            << "faac -q 100 -c 48000 -w -o OUT -" << ".aac";

        QTest::newRow("neroAacEnc LC at a bitrate")
            << "neroAacEnc" << Values{{Encoder, "nero"}, {AudioExtra, "low complexity"}}
            << "neroAacEnc -br 128000 -lc -ignorelength -if - -of OUT" << ".aac";
        // 35 / 100 = 0.35, the fraction neroAacEnc expects after -q.
        QTest::newRow("neroAacEnc quality 35 is 0.35, auto adds nothing")
            << "neroAacEnc"
            << Values{{Encoder, "nero"}, {EncodingMode, "quality"}, {BitrateOrQuality, "35"}, {AudioExtra, "auto"}}
            << "neroAacEnc -q 0.35 -ignorelength -if - -of OUT" << ".aac";

        // lame's -s is in kHz: 48000 / 1000 = 48, and in the next two rows 44100 gives 44.1 and
        // 22050 gives 22.05, with no zeros left at the end. AudioExtra "true" is what adds --cbr
        // at a bitrate.
        QTest::newRow("lame 48 kHz, constant 192")
            << "lame"
            << Values{{TargetFormat, "mp3"}, {Encoder, "LAME"}, {BitrateOrQuality, "192"}, {AudioExtra, "true"}}
            << "lame -s 48 -b 192 --cbr -t --disptime 1 --nohist - OUT" << ".mp3";
        QTest::newRow("lame 44.1 kHz, bitrate without --cbr")
            << "lame"
            << Values{{TargetFormat, "mp3"}, {TargetSampleRate, "44100"}, {InputSampleRate, "44100"},
                      {AudioExtra, "false"}}
            << "lame -s 44.1 -b 128 -t --disptime 1 --nohist - OUT" << ".mp3";
        QTest::newRow("lame 22.05 kHz quality: -V, never --cbr")
            << "lame"
            << Values{{TargetFormat, "mp3"}, {TargetSampleRate, "22050"}, {InputSampleRate, "22050"},
                      {EncodingMode, "quality"}, {BitrateOrQuality, "2"}, {AudioExtra, "true"}}
            << "lame -s 22.05 -V 2 -t --disptime 1 --nohist - OUT" << ".mp3";
        QTest::newRow("lame: a PCM input's .wav name becomes .mp3")
            << "lame" << Values{{TargetFormat, "mp3"}, {InputFormat, "pcm_s16le"}}
            << "lame -s 48 -b 128 -t --disptime 1 --nohist - OUT" << ".mp3";

        QTest::newRow("opusenc vbr")
            << "opusenc"
            << Values{{TargetFormat, "opus"}, {Encoder, "opus"}, {DtsByteSwap, "vbr"}, {BitrateOrQuality, "96"}}
            << "opusenc --vbr --bitrate 96 --comp 10 --framesize 20 --expect-loss 0 --max-delay 1000 "
               "--ignorelength - OUT"
            << ".opus";
        // "hard-vbr" and "cvbr" are two stored words for the same option, as the next row shows.
        // The frame size goes through as text, so 2.5 keeps its fraction.
        QTest::newRow("opusenc hard-vbr is --cvbr, frame size 2.5")
            << "opusenc"
            << Values{{TargetFormat, "opus"}, {Encoder, "opus"}, {DtsByteSwap, "hard-vbr"}, {OpusFrameSize, "2.5"},
                      {OpusExpectedLoss, "5"}, {OpusMaxDelay, "0"}, {OpusComplexity, "3"}}
            << "opusenc --cvbr --bitrate 128 --comp 3 --framesize 2.5 --expect-loss 5 --max-delay 0 "
               "--ignorelength - OUT"
            << ".opus";
        // The setting may still be stored in an entry; it has to leave the call exactly as it
        // would be without it.
        QTest::newRow("opusenc: uncoupled is no option of opus-tools 0.2")
            << "opusenc"
            << Values{{TargetFormat, "opus"}, {Encoder, "opus"}, {DtsByteSwap, "cvbr"}, {OpusUncoupled, "true"}}
            << "opusenc --cvbr --bitrate 128 --comp 10 --framesize 20 --expect-loss 0 --max-delay 1000 "
               "--ignorelength - OUT"
            << ".opus";
    }
    // Builds each row's call and compares it whole with the expected head followed by the row's
    // words.
    void encoderCall()
    {
        QFETCH(QString, builder);
        QFETCH(Values, values);
        QFETCH(QString, words);
        QFETCH(QString, extension);

        EncoderJobRun run;
        QStringList entry = encoderEntryWith(values);
        // Must come before build(), which gets the entry by reference and may change it.
        const QString head = expectedHead(entry, run.main, run.misc, builder == QLatin1String("aften"));
        QVERIFY(!head.trimmed().isEmpty());

        const QString stream = run.build(builder, entry);
        QVERIFY2(stream.endsWith(extension), qPrintable(stream));
        // The temp folder of audioTestFolders(), where the generated file belongs as long as
        // intermediate files aren't kept.
        QVERIFY2(stream.startsWith(QLatin1String("/work/tmp/")), qPrintable(stream));
        // Named before the sub-job takes its number: the name carries it.
        QVERIFY2(stream.contains(QLatin1String("_J_01.")), qPrintable(stream));
        // aften's sub-job has a kind of its own, while the other encoders share "audio".
        const QString kind = builder == QLatin1String("aften") ? QStringLiteral("aften") : QStringLiteral("audio");
        QCOMPARE(run.recorder.kinds(), QStringList{"J_01_" + kind});
        // The output name is known only after the build, so OUT is replaced here. The replacement
        // takes each "OUT" in capitals, so a row's words may hold it only where the output stands.
        QCOMPARE(run.recorder.text("J_01_" + kind), head + QString(words).replace("OUT", quotePath(stream)));
        // One sub-job must use up exactly one number, as later names in the job depend on the
        // counter.
        QCOMPARE(run.creator.subJobCounter(), 1);
    }

    // "-v 2" reaches aften as two arguments, after an ffmpeg head and after
    // mplayer's named pipe alike.
    void aftenVerbosityIsTwoArguments_data()
    {
        // rawDecoder switches the head between mplayer and ffmpeg. The two heads are built
        // differently, and aften's words have to come out the same behind both.
        QTest::addColumn<bool>("rawDecoder");
        QTest::addColumn<QString>("inputFormat");
        QTest::newRow("mplayer decoding an AC-3 stream") << true << "ac3";
        QTest::newRow("mplayer decoding a DTS stream") << true << "dts";
        QTest::newRow("ffmpeg decoding") << false << "ac3";
    }
    void aftenVerbosityIsTwoArguments()
    {
        QFETCH(bool, rawDecoder);
        QFETCH(QString, inputFormat);
        EncoderJobRun run;
        run.misc.rawDecoder = rawDecoder;
        QStringList entry = encoderEntryWith({{TargetFormat, "ac3"}, {InputFormat, inputFormat}});
        QVERIFY(!run.build(QStringLiteral("aften"), entry).isEmpty());
        const QString call = run.recorder.text(QStringLiteral("J_01_aften"));
        // The search includes the blanks around the name, and + 1 steps over the first. If nothing
        // is found, -1 + 1 = 0 keeps the whole call, whose first arguments then fail the
        // comparison.
        const QString aftenPart = call.mid(call.indexOf(QLatin1String(" aften ")) + 1);
        // Splits the text the way a command line is read. That shows whether "-v 2" is one
        // argument or two, which a plain text search could not tell.
        const QStringList arguments = CommandText::splitArguments(aftenPart);
        QCOMPARE(arguments.mid(0, 5), (QStringList{"aften", "-v", "2", "-pad", "0"}));
        QVERIFY2(!call.contains(QLatin1String("\"-v 2\"")), qPrintable(call));
    }

    // qaac takes a bare number for an input file: every bitrate comes with
    // one of its rate modes, and the reader of tool calls reads each call
    // whole, its one written file the sub-job's output (qaac isn't on Debian,
    // so the call is checked, not run).
    void qaacCallNamesItsRateMode_data()
    {
        // "vbr" and an empty mode both become --cvbr at a bitrate. --tvbr, true VBR, belongs to
        // quality mode, where the number is a quality and not a rate.
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("rate");
        QTest::newRow("cvbr") << Values{{DtsByteSwap, "cvbr"}} << "--cvbr 128";
        QTest::newRow("abr") << Values{{DtsByteSwap, "abr"}} << "--abr 128";
        QTest::newRow("cbr") << Values{{DtsByteSwap, "cbr"}} << "--cbr 128";
        QTest::newRow("vbr at a bitrate is constrained VBR") << Values{{DtsByteSwap, "vbr"}} << "--cvbr 128";
        QTest::newRow("no mode at a bitrate is constrained VBR") << Values{{DtsByteSwap, ""}} << "--cvbr 128";
        QTest::newRow("quality") << Values{{EncodingMode, "quality"}, {BitrateOrQuality, "91"}} << "--tvbr 91";
        QTest::newRow("alac") << Values{{EncodingMode, "quality"}, {DtsByteSwap, "alac"}} << "--alac";
    }
    void qaacCallNamesItsRateMode()
    {
        QFETCH(Values, values);
        QFETCH(QString, rate);
        EncoderJobRun run;
        QStringList entry = encoderEntryWith(values);
        entry[Encoder] = QStringLiteral("qaac");
        const QString stream = run.build(QStringLiteral("qaac"), entry);
        QVERIFY(!stream.isEmpty());
        const QString call = run.recorder.text(QStringLiteral("J_01_audio"));
        const QString qaacPart = call.mid(call.indexOf(QLatin1String(" qaac ")) + 1);
        // The rate must follow --threading directly, which holds because the entry has no qaac
        // version and so no --no-delay. The blank at the end makes the match exact: "--cvbr 128"
        // doesn't pass for "--cvbr 1280".
        QVERIFY2(qaacPart.startsWith(QLatin1String("qaac --threading ") + rate + QLatin1Char(' ')),
                 qPrintable(qaacPart));
        const QStringList arguments = CommandText::splitArguments(qaacPart);
        // The first argument names the tool and the others are read by its table. An argument the
        // table can't place is reported as unknown.
        const ToolArguments::Reading reading = ToolArguments::read(arguments.first(), arguments.mid(1));
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join(QLatin1String("; "))));
        // Compares the whole list, so a second written file fails as surely as a wrong one.
        QCOMPARE(reading.written, QStringList{stream});
    }

    // The dispatcher's choice: the five encoders, and "NOTHING" (no sub-job)
    // where none applies, so that ffmpeg encodes instead.
    void aacEncoderChoice_data()
    {
        // The fhgaacenc, qaac and nero rows pass with both flags false, so their choice doesn't
        // depend on them; FAAC and FDK need their own flag. The encoder names are compared with
        // their case.
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("hasFaac");
        QTest::addColumn<bool>("hasFdk");
        QTest::addColumn<QString>("tool"); // empty: NOTHING

        QTest::newRow("fhgaacenc") << "fhgaacenc" << "bitrate" << false << false << "fhgaacenc";
        QTest::newRow("qaac") << "qaac" << "quality" << false << false << "qaac";
        QTest::newRow("FAAC with faac") << "FAAC" << "bitrate" << true << false << "faac";
        QTest::newRow("FAAC without faac") << "FAAC" << "bitrate" << false << false << "";
        QTest::newRow("faac in small letters") << "faac" << "bitrate" << true << false << "";
        QTest::newRow("nero") << "nero" << "bitrate" << false << false << "neroAacEnc";
        // The blanks around the mode are deliberate input: the comparison has to ignore them.
        QTest::newRow("FDK at a bitrate") << "FDK" << " bitrate " << false << true << "fdkaac";
        QTest::newRow("FDK in quality mode") << "FDK" << "quality" << false << true << "";
        QTest::newRow("FDK without fdkaac") << "FDK" << "bitrate" << false << false << "";
    }
    void aacEncoderChoice()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, mode);
        QFETCH(bool, hasFaac);
        QFETCH(bool, hasFdk);
        QFETCH(QString, tool);

        EncoderJobRun run;
        run.misc.hasFaac = hasFaac;
        run.misc.hasFDKAACEnc = hasFdk;
        QStringList entry = encoderEntryWith({{Encoder, encoder}, {EncodingMode, mode}});
        // fhgaacenc's tab always names its rate mode, cbr at first.
        if (encoder == QLatin1String("fhgaacenc")) {
            // The base entry leaves this position empty, and the fhgaacenc builder refuses an
            // entry without a rate mode. The row would then fail for a reason that has nothing to
            // do with the choice of encoder.
            entry[DtsByteSwap] = QStringLiteral("cbr");
            entry[AudioExtra] = QStringLiteral("low complexity");
        }
        bool cutApplied = false;
        const QString result =
            run.creator.createAudioJobRawToAac(encoder, run.main, entry, false, run.misc, cutApplied, parentJob);
        if (tool.isEmpty()) {
            // "NOTHING" is not the same as an empty text. A builder returns an empty text when it
            // refuses an entry, whereas "NOTHING" means no encoder was chosen, and no number may
            // be used up for that.
            QCOMPARE(result, QStringLiteral("NOTHING"));
            QVERIFY(run.recorder.jobs.isEmpty());
            QCOMPARE(run.creator.subJobCounter(), 0);
            return;
        }
        QVERIFY(result.endsWith(QLatin1String(".aac")));
        QCOMPARE(run.recorder.kinds(), QStringList{"J_01_audio"});
        // Behind the pipe the name is the program being run; elsewhere in the call it could be
        // part of a path.
        QVERIFY2(run.recorder.text("J_01_audio").contains(" | " + tool + ' '),
                 qPrintable(run.recorder.jobs.join('\n')));
    }

    // What follows the encoder: the clean-up of an intermediate input, the
    // rename of a raw output, the track markers of a muxed stream.
    void subJobsAroundTheEncoder_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<bool>("intermediate");
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("markers");

        const QString mkv = QStringLiteral("/out/movie.mkv");
        QTest::newRow("user's own input: no clean-up")
            << "lame" << false << false << mkv << Values{{TargetFormat, "mp3"}} << QStringList{"J_01_audio"} << "";
        QTest::newRow("intermediate input is cleaned up after the encoder")
            << "opusenc" << true << false << mkv << Values{{TargetFormat, "opus"}, {Encoder, "opus"}}
            << QStringList{"J_01_audio", "J_02_cleanUp"} << "";
        QTest::newRow("kept intermediate files: no clean-up")
            << "oggenc" << true << true << mkv << Values{{TargetFormat, "ogg"}} << QStringList{"J_01_audio"} << "";
        QTest::newRow("aften: clean-up after the aften job")
            << "aften" << true << false << mkv << Values{{TargetFormat, "ac3"}}
            << QStringList{"J_01_aften", "J_02_cleanUp"} << "";
        // The switches for two markers are on, yet none may appear: the raw file is the job's own
        // result and isn't passed on to a muxer.
        QTest::newRow("raw output: rename after clean-up, no markers")
            << "fhgaacenc" << true << false << "/out/x.raw"
            << Values{{DtsByteSwap, "cbr"}, {AudioExtra, "low complexity"}, {HeAac, "true"}, {DefaultTrack, "true"}}
            << QStringList{"J_01_audio", "J_02_cleanUp", "J_03_rename"} << "";
        QTest::newRow("every marker, in their order")
            << "neroAacEnc" << false << false << mkv
            << Values{{Encoder, "nero"}, {HeAac, "true"}, {DefaultTrack, "true"}, {AutoMp4DelayCutFix, "false"},
                      {ForcedTrack, "true"}}
            << QStringList{"J_01_audio"} << "FORCED:KEEPHEAD:DEFAULT:HE-AAC:";
    }
    void subJobsAroundTheEncoder()
    {
        QFETCH(QString, builder);
        QFETCH(bool, intermediate);
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, jobOutput);
        QFETCH(Values, values);
        QFETCH(QStringList, kinds);
        QFETCH(QString, markers);

        // The container has to fit the output name, so both are derived from the one column.
        const bool raw = jobOutput.endsWith(QLatin1String(".raw"));
        EncoderJobRun run(jobOutput, raw ? QStringLiteral("raw") : QStringLiteral("mkv"));
        run.misc.keepIntermediate = keepIntermediate;
        QStringList entry = encoderEntryWith(values);
        const QString stream = run.build(builder, entry, intermediate);
        QCOMPARE(run.recorder.kinds(), kinds);
        QVERIFY2(stream.startsWith(markers), qPrintable(stream));
        // Cuts off the expected markers by length. The paths used here hold no colon, so a colon
        // in what is left means a marker too many.
        const QString path = stream.mid(markers.size());
        QVERIFY2(!path.contains(':'), qPrintable(stream));
        QVERIFY2(run.recorder.jobs.first().contains(quotePath(path)), qPrintable(run.recorder.jobs.first()));
        // What is cleaned up is the encoder's input, which an earlier step made, and not the file
        // the encoder has just written.
        if (kinds.contains(QLatin1String("J_02_cleanUp")))
            QCOMPARE(run.recorder.text(QStringLiteral("J_02_cleanUp")), QStringLiteral("/media/in.ac3"));
        // For a raw job the encoder writes ADTS to its generated name first, and the last sub-job
        // renames that file to the job's own name with the real extension: /out/x.raw ends up as
        // x.aac.
        if (raw) {
            QVERIFY(run.recorder.text(QStringLiteral("J_01_audio")).contains(QLatin1String(" --adts ")));
            const QString rename = run.recorder.text(QStringLiteral("J_03_rename"));
            QVERIFY2(rename.startsWith(path + " -> ") && rename.endsWith(QLatin1String("/x.aac")), qPrintable(rename));
        }
        // Kept files go to the folder of the job's output instead of the temp folder.
        if (keepIntermediate)
            QVERIFY2(path.startsWith(QLatin1String("/out/")), qPrintable(path));
    }

    // With a delay to cut, delaycut runs first, the encoder reads its file and
    // that file goes after the encoder.
    void delayCutComesFirst()
    {
        EncoderJobRun run;
        // Both the setting and the delaycut version are given, along with an entry that has a
        // delay.
        run.misc.useDelayCut = true;
        run.main.delaycutVersion = 1.5;
        QStringList entry = encoderEntryWith({{TargetFormat, "mp3"}, {Delay, "-120"}});
        const QString stream = run.build(QStringLiteral("lame"), entry);
        QCOMPARE(run.recorder.kinds(), (QStringList{"J_01_audio", "J_02_cleanUp", "J_03_audio", "J_04_cleanUp"}));
        const QString delaycut = run.recorder.text(QStringLiteral("J_01_audio"));
        QVERIFY2(delaycut.startsWith(QLatin1String("delaycut ")), qPrintable(delaycut));
        // The builder has written the cut file into the entry, which is how the rest of the chain
        // finds it. The delay is set to 0 at the same time; left at -120, it would be applied a
        // second time.
        const QString cutFile = entry.at(Input);
        QVERIFY(cutFile != QLatin1String("/media/in.ac3"));
        QCOMPARE(entry.at(Delay), QStringLiteral("0"));
        QVERIFY2(run.recorder.text(QStringLiteral("J_03_audio")).contains(quotePath(cutFile)),
                 qPrintable(run.recorder.text(QStringLiteral("J_03_audio"))));
        // The cut file may go only after sub-job 03 has read it, hence its place at the end. It is
        // removed although the user's own input wasn't an intermediate file.
        QCOMPARE(run.recorder.text(QStringLiteral("J_04_cleanUp")), cutFile);
        // A delay in the name tells the muxer what is still to be corrected. After the cut there
        // is nothing left.
        QVERIFY2(!stream.contains(QLatin1String("DELAY")), qPrintable(stream));
    }

    // From mkvmerge 5.3.0 on, an entry not muxed into Matroska goes back to
    // the user's delay, which the generated name then carries.
    void mkvmergeDelayRule_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("jobOutput");
        QTest::addColumn<QString>("delayMarker");

        // The entry has a delay of -30 and a user delay of -50. An MP4 job with 5.3.0 takes -50;
        // with 5.2.1 it stays at -30, and so does a Matroska job with a newer version. faac keeps
        // -30 whatever the version.
        QTest::newRow("qaac, 5.3.0, mp4") << "qaac" << "5.3.0" << "/out/movie.mp4" << "_DELAY_-50ms";
        QTest::newRow("qaac, 5.2.1, mp4") << "qaac" << "5.2.1" << "/out/movie.mp4" << "_DELAY_-30ms";
        QTest::newRow("fhgaacenc, 74.0.0, Matroska") << "fhgaacenc" << "74.0.0" << "/out/movie.mkv" << "_DELAY_-30ms";
        QTest::newRow("neroAacEnc, 74.0.0, mp4") << "neroAacEnc" << "74.0.0" << "/out/movie.mp4" << "_DELAY_-50ms";
        QTest::newRow("faac never") << "faac" << "74.0.0" << "/out/movie.mp4" << "_DELAY_-30ms";
    }
    void mkvmergeDelayRule()
    {
        QFETCH(QString, builder);
        QFETCH(QString, version);
        QFETCH(QString, jobOutput);
        QFETCH(QString, delayMarker);
        // The container argument is "mp4" in each row, the Matroska one included, so it is the
        // output name that makes the difference here.
        EncoderJobRun run(jobOutput, QStringLiteral("mp4"));
        run.main.mkvmergeVersion = version;
        run.misc.hasFaac = true;
        // The rate mode and profile are there for fhgaacenc, which refuses an entry without them.
        QStringList entry = encoderEntryWith({{Delay, "-30"}, {UserDelay, "-50"}, {DtsByteSwap, "cbr"},
                                              {AudioExtra, "low complexity"}});
        const QString stream = run.build(builder, entry);
        QVERIFY2(stream.contains(delayMarker), qPrintable(stream));
    }

    // Values that become encoder arguments are numbers or choices; anything
    // else is refused with an ERROR before any sub-job is emitted.
    void refusedValues_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<Values>("values");

        // Put into the text as it is, this value would become two arguments, the second one an
        // option of its own.
        QTest::newRow("lame: bitrate with a second option")
            << "lame" << Values{{TargetFormat, "mp3"}, {BitrateOrQuality, "192 --decode"}};
        QTest::newRow("aften: dnorm that is no number") << "aften" << Values{{AftenDNorm, "x"}};
        QTest::newRow("oggenc: quality text")
            << "oggenc" << Values{{EncodingMode, "quality"}, {BitrateOrQuality, "high"}};
        QTest::newRow("FLACCL: unknown platform")
            << "FLACCL" << Values{{BitrateOrQuality, "8"}, {FlacclOpenCLPlatform, "x\" --evil \""}};
        // The settings offer levels 0 to 8: a stored 100 built "-100".
        QTest::newRow("FLACCL: compression level 100") << "FLACCL" << Values{{BitrateOrQuality, "100"}};
        // The first number above the range, next to 100 far outside it; 0, the lower end, is
        // accepted in encoderCall.
        QTest::newRow("FLACCL: compression level 9") << "FLACCL" << Values{{BitrateOrQuality, "9"}};
        QTest::newRow("FLACCL: empty thread count")
            << "FLACCL" << Values{{BitrateOrQuality, "8"}, {FlacclCpuThreads, ""}};
        // 7 is a number but not one of the choices, so a check for digits alone wouldn't do. 2.5
        // is on the list.
        QTest::newRow("opusenc: frame size off the list") << "opusenc" << Values{{OpusFrameSize, "7"}};
        QTest::newRow("fhgaacenc cbr: profile off the list")
            << "fhgaacenc" << Values{{DtsByteSwap, "cbr"}, {AudioExtra, "lc"}};
        // It would take the bare number for its input file.
        QTest::newRow("fhgaacenc: no rate mode") << "fhgaacenc" << Values{{DtsByteSwap, ""}};
        // Each encoder has its own set of rate modes, although they are stored in the same
        // position.
        QTest::newRow("fhgaacenc: qaac's abr") << "fhgaacenc" << Values{{DtsByteSwap, "abr"}, {AudioExtra, "low complexity"}};
        QTest::newRow("faac: sample rate no number") << "faac" << Values{{TargetSampleRate, "48k"}};
        QTest::newRow("dcaenc: bitrate with a fraction") << "dcaenc" << Values{{BitrateOrQuality, "1509.5"}};
        QTest::newRow("neroAacEnc: empty bitrate") << "neroAacEnc" << Values{{BitrateOrQuality, ""}};
        QTest::newRow("fdkaac: negative bitrate") << "fdkaac" << Values{{BitrateOrQuality, "-128"}};
        // Refused even though this entry goes without sox, where the channel count doesn't show up
        // in the call.
        QTest::newRow("qaac: channel count no number") << "qaac" << Values{{Channels, "two"}};
    }
    void refusedValues()
    {
        QFETCH(QString, builder);
        QFETCH(Values, values);
        EncoderJobRun run;
        // With delay cutting on and a delay in the entry, a check made too late would already have
        // left a delaycut sub-job in the recorder.
        run.misc.useDelayCut = true;
        QStringList entry = encoderEntryWith(values);
        entry[Delay] = QStringLiteral("-120"); // a delay cut would come first
        // Has to exist before build() runs, as it collects the messages sent during the call.
        MessageRecorder messages;
        QCOMPARE(run.build(builder, entry), QString());
        QVERIFY(run.recorder.jobs.isEmpty());
        // A refused entry must not use up a number either, or the next sub-job's name would skip
        // one.
        QCOMPARE(run.creator.subJobCounter(), 0);
        // Exactly one: the same bad value must not be reported again by a second check.
        QVERIFY2(messages.count(ERROR) == 1, qPrintable(messages.texts(ERROR).join('\n')));
    }

    // mid(0, 40) keeps positions 0 to 39. The builder has to notice the missing ones before it
    // reads any of them, and say so instead of reading past the end of the list.
    void shortEntryIsRefused()
    {
        EncoderJobRun run;
        QStringList entry = encoderEntryWith({}).mid(0, 40);
        MessageRecorder messages;
        QCOMPARE(run.build(QStringLiteral("opusenc"), entry), QString());
        QVERIFY(run.recorder.jobs.isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("too few positions")));
    }

    // A path no command text can carry gives no call.
    void outputPathWithLineBreakIsRefused()
    {
        EncoderJobRun run;
        // The line break sits in the folder and so gets into the generated output name, while the
        // entry itself is in order.
        run.misc.defaultTempPath = QStringLiteral("/work/t\nmp");
        QStringList entry = encoderEntryWith({{TargetFormat, "ogg"}});
        MessageRecorder messages;
        QCOMPARE(run.build(QStringLiteral("oggenc"), entry), QString());
        QVERIFY(run.recorder.jobs.isEmpty());
        // The number of messages isn't fixed here, only that the refusal is reported.
        QVERIFY(messages.count(ERROR) >= 1);
    }

    // The three tests differ in what counts as having the extension already. EndsWithIgnoreCase
    // leaves .AAC alone, EndsWith takes .AC3 for a different ending, and EndsWithWord is content
    // with "a_dts", which has no dot. In the last row the dot belongs to the folder, so .mp3 is
    // appended to the name and the path isn't cut at "/t".
    void forcedExtension_data()
    {
        using AudioStdinEncoder::ExtensionTest;
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("test");
        QTest::addColumn<QString>("expected");
        QTest::newRow(".m4a becomes .aac") << "/t/a.m4a"
                                           << ".aac" << int(ExtensionTest::EndsWithIgnoreCase) << "/t/a.aac";
        QTest::newRow(".AAC stays") << "/t/a.AAC" << ".aac" << int(ExtensionTest::EndsWithIgnoreCase) << "/t/a.AAC";
        QTest::newRow(".AC3 is replaced") << "/t/a.AC3" << ".ac3" << int(ExtensionTest::EndsWith) << "/t/a.ac3";
        QTest::newRow("dts word") << "/t/a_dts" << ".dts" << int(ExtensionTest::EndsWithWord) << "/t/a_dts";
        QTest::newRow("a dot in the folder only") << "/t.d/a" << ".mp3" << int(ExtensionTest::EndsWithWord)
                                                  << "/t.d/a.mp3";
    }
    void forcedExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(int, test);
        QFETCH(QString, expected);
        // The enum travels through the data table as an int and is turned back here, which spares
        // declaring it as a metatype.
        QCOMPARE(AudioStdinEncoder::withExtension(path, extension, AudioStdinEncoder::ExtensionTest(test)), expected);
    }

    // The calls of tools Debian lacks run against the fake tool: their
    // arguments arrive as built, and the output is written where the stream
    // text says.
    void fakeEncodersReceiveTheirArguments_data()
    {
        // "{arg-1}" makes the fake write to its last argument and "{after:-o}" to the one behind
        // -o. aften and fhgaacenc have the output last, right after the "-" for standard input,
        // which is why "-" is their outputOption.
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("outputOption"); // the argument before the output path
        QTest::addColumn<QString>("written");      // where the fake writes its output
        QTest::addColumn<Values>("values");
        QTest::newRow("Fake aften") << "aften" << "aften" << "-" << "{arg-1}" << Values{{TargetFormat, "ac3"}};
        QTest::newRow("Fake dcaenc") << "dcaenc" << "dcaenc" << "-o" << "{after:-o}" << Values{{TargetFormat, "dts"}};
        QTest::newRow("Fake FLACCL") << "FLACCL" << "FLACCL" << "-o" << "{after:-o}"
                                     << Values{{TargetFormat, "flac"}, {BitrateOrQuality, "8"}};
        QTest::newRow("Fake fhgaacenc") << "fhgaacenc" << "fhgaacenc" << "-" << "{arg-1}"
                                        << Values{{DtsByteSwap, "vbr"}, {BitrateOrQuality, "4"}};
        QTest::newRow("Fake qaac") << "qaac" << "qaac" << "-o" << "{after:-o}" << Values{{Encoder, "qaac"}};
        QTest::newRow("Fake fdkaac") << "fdkaac" << "fdkaac" << "-o" << "{after:-o}" << Values{{Encoder, "FDK"}};
        QTest::newRow("Fake faac") << "faac" << "faac" << "-o" << "{after:-o}" << Values{{Encoder, "FAAC"}};
        QTest::newRow("Fake neroAacEnc") << "neroAacEnc" << "neroAacEnc" << "-of" << "{after:-of}"
                                         << Values{{Encoder, "nero"}};
    }
    void fakeEncodersReceiveTheirArguments()
    {
        QFETCH(QString, builder);
        QFETCH(QString, tool);
        QFETCH(QString, outputOption);
        QFETCH(QString, written);
        QFETCH(Values, values);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The blank in the name shows whether the path is quoted on its way through the command.
        const QString input = folder.filePath(QStringLiteral("in put.wav"));
        QVERIFY(QFile::copy(TestMedia::wavClip(), input));
        // Like the real encoder: the whole stream is read, then the file written.
        FakeTool fake(tool, "stdin\nwrite " + written + " 1K\nexit 0\n", folder.path());
        VERIFY_FAKE_TOOL(fake);

        const EncoderRun real = encodeForReal(builder, encoderEntryWith(values), input, folder.path(), tool, fake.path());
        QVERIFY2(real.failure.isEmpty(), qPrintable(real.failure));

        const QVector<FakeTool::Invocation> runs = fake.invocations();
        // One start of the tool, so the first invocation is the one to look at.
        QCOMPARE(runs.size(), 1);
        const QStringList arguments = runs.first().arguments;
        // The tool receives the bare path; markers exist in the stream text alone.
        const QString path = pathOf(real.stream);
        const int at = arguments.indexOf(path);
        // -1 would mean the path never arrived, and at 0 there would be no argument before it to
        // read in the next line.
        QVERIFY2(at > 0, qPrintable(arguments.join(" | ")));
        QCOMPARE(arguments.at(at - 1), outputOption);
        // The file exists only if the fake found its output argument where the stream text says,
        // so the two agree.
        QVERIFY(QFileInfo(path).isFile());
    }

    // oggenc, lame and opusenc run for real on a clip made here; the result
    // has the codec, the channels the downmix makes and the clip's length.
    void realEncoderRun_data()
    {
        // sourceChannels describes the clip and channels the result after the downmix, so 6 with
        // "toStereo" has to give 2.
        QTest::addColumn<QString>("builder");
        QTest::addColumn<int>("sourceChannels");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("channels");

        QTest::newRow("oggenc stereo") << "oggenc" << 2 << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}} << "vorbis"
                                       << 2;
        QTest::newRow("oggenc 5.1 down to stereo through sox")
            << "oggenc" << 6 << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}, {Downmix, "toStereo"}} << "vorbis" << 2;
        QTest::newRow("oggenc stereo to mono")
            << "oggenc" << 2 << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}, {Downmix, "Mono"}} << "vorbis" << 1;
        QTest::newRow("lame stereo to mono")
            << "lame" << 2 << Values{{TargetFormat, "mp3"}, {Encoder, "LAME"}, {Downmix, "Mono"}} << "mp3" << 1;
        QTest::newRow("lame 5.1 to stereo (dpl2)")
            << "lame" << 6 << Values{{TargetFormat, "mp3"}, {Encoder, "LAME"}, {Downmix, "toStereo (dpl2)"}} << "mp3"
            << 2;
        QTest::newRow("opusenc 5.1 kept")
            << "opusenc" << 6 << Values{{TargetFormat, "opus"}, {Encoder, "opus"}, {BitrateOrQuality, "256"}} << "opus"
            << 6;
        QTest::newRow("opusenc stereo to mono")
            << "opusenc" << 2 << Values{{TargetFormat, "opus"}, {Encoder, "opus"}, {Downmix, "Mono"}} << "opus" << 1;
        QTest::newRow("opusenc 5.1 to mono")
            << "opusenc" << 6 << Values{{TargetFormat, "opus"}, {Encoder, "opus"}, {Downmix, "Mono"}} << "opus" << 1;
    }
    // The length may differ from one second by 0.08 s, because codecs work in whole frames and may
    // pad the ends: an MP3 frame at 48 kHz lasts 1152 / 48000 = 0.024 s.
    void realEncoderRun()
    {
        QFETCH(QString, builder);
        QFETCH(int, sourceChannels);
        QFETCH(Values, values);
        QFETCH(QString, codec);
        QFETCH(int, channels);

        // The 5.1 clip is made by copying one tone into all six channels. That is enough for
        // counting channels and measuring the length; their order is tested separately with a
        // one-sided clip.
        const QString source =
            sourceChannels == 2
                ? TestMedia::wavClip()
                : TestMedia::makeClip(QStringLiteral("sine51.wav"),
                                      {"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=48000", "-af",
                                       "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "pcm_s16le"});
        QVERIFY(!source.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList entry = encoderEntryWith(values);
        // Must match the clip, since behind sox the samples carry no header and the encoder relies
        // on the stated count. Six channels read as two would last three times as long.
        entry[Channels] = QString::number(sourceChannels);
        const EncoderRun real = encodeForReal(builder, entry, source, folder.path());
        QVERIFY2(real.failure.isEmpty(), qPrintable(real.failure));

        // The stream text can serve as a path here because the base entry's switches add no
        // markers.
        const Probe probe = probeAudio(real.stream);
        QCOMPARE(probe.codec, codec);
        QCOMPARE(probe.channels, channels);
        // A header read as samples, or samples told the wrong channel count,
        // would change the length.
        QVERIFY2(qAbs(probe.duration - 1.0) < 0.08, qPrintable(QString::number(probe.duration)));
    }

    // A queue entry of a WAV file reaches the encoder through the creator's
    // own chain; the one sub-job runs and its file is the stream to mux.
    void queueEntryToEncodedFile_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("codec");
        QTest::newRow("opus") << Values{{TargetFormat, "opus"}, {Encoder, "opus"}} << "opus";
        QTest::newRow("ogg with oggenc") << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}} << "vorbis";
        QTest::newRow("mp3 with lame") << Values{{TargetFormat, "mp3"}, {Encoder, "LAME"}} << "mp3";
    }
    void queueEntryToEncodedFile()
    {
        QFETCH(Values, values);
        QFETCH(QString, codec);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        EncoderJobRun run;
        run.misc.defaultTempPath = folder.path();
        // The creator chooses the encoder itself in this test, and these flags tell it that oggenc
        // and lame are there. The other tests name the builder and skip that choice.
        run.misc.hasOggEnc = true;
        run.misc.hasLame = true;
        QStringList entry = encoderEntryWith(values);
        entry[Input] = TestMedia::wavClip();
        entry[InputFormat] = QStringLiteral("pcm");
        // The entry goes in as one joined text, the form it has in the queue, so the creator's own
        // splitting is tested along with the rest.
        const QStringList streams = run.creator.createJob(run.main, run.misc, join(entry), QString(), parentJob,
                                                          QString());
        // One stream and one "audio" sub-job: the encoder is fed directly, with no intermediate
        // file to make or clean up.
        QCOMPARE(streams.size(), 1);
        QCOMPARE(run.recorder.kinds(), QStringList{"J_01_audio"});
        const CommandRun::Result result = CommandRun::run(run.recorder.text("J_01_audio"), folder.path());
        QVERIFY2(result.succeeded(), qPrintable(run.recorder.jobs.first() + '\n' + result.standardError));
        const Probe probe = probeAudio(streams.first());
        QCOMPARE(probe.codec, codec);
        QCOMPARE(probe.channels, 2);
    }

    // Left stays left: a tone on the left and silence on the right come out
    // that way (a WAV header taken for samples would swap the channels).
    void realEncoderKeepsChannelOrder_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<Values>("values");
        QTest::newRow("oggenc behind ffmpeg") << "oggenc" << Values{{TargetFormat, "ogg"}, {Encoder, "ogg"}};
        QTest::newRow("opusenc behind sox") << "opusenc" << Values{{TargetFormat, "opus"}, {Encoder, "opus"}};
        QTest::newRow("lame behind ffmpeg") << "lame" << Values{{TargetFormat, "mp3"}, {Encoder, "LAME"}};
    }
    void realEncoderKeepsChannelOrder()
    {
        QFETCH(QString, builder);
        QFETCH(Values, values);
        // The pan filter copies the tone to the left and multiplies it by 0 for the right, so the
        // right channel is digital silence before encoding.
        const QString source = TestMedia::makeClip(
            QStringLiteral("leftonly.wav"), {"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=48000",
                                             "-af", "pan=stereo|c0=c0|c1=0*c0", "-c:a", "pcm_s16le"});
        QVERIFY(!source.isEmpty());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const EncoderRun real = encodeForReal(builder, encoderEntryWith(values), source, folder.path());
        QVERIFY2(real.failure.isEmpty(), qPrintable(real.failure));
        const QString stream = real.stream;

        // The loudest sample of one channel, in dB.
        auto peak = [&](int channel) {
            // pan picks out one channel by its number and volumedetect prints its peak to standard
            // error, which is why the result is read from there. "-f null -" decodes without
            // writing a file.
            const CommandRun::Result measured = CommandRun::run(
                "ffmpeg -nostats -i " + quotePath(stream) + " -af pan=mono|c0=c" + QString::number(channel)
                    + ",volumedetect -f null -",
                folder.path());
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("max_volume: (\\S+) dB")).match(measured.standardError);
            if (!match.hasMatch())
                return 0.0; // no measurement: fails below
            bool number = false;
            const double decibels = match.captured(1).toDouble(&number);
            return number ? decibels : -1000.0; // "-inf": digital silence
        };
        // ffmpeg's sine source has a peak of 1/8, which is 20 * log10(0.125), or about -18 dB, so
        // the limit of -20 leaves about 2 dB for loss in encoding. Swapped channels would put the
        // silence on the left and fail the first check. The limit for the right is -60 and not
        // silence, as a lossy encoder may let a little through.
        const double left = peak(0);
        const double right = peak(1);
        QVERIFY2(left > -20.0, qPrintable(QString::number(left)));
        QVERIFY2(right < -60.0 && right < left, qPrintable(QString::number(right)));
    }

    // The tables of the encoders Debian lacks hold what the builders give
    // them and no more: over the settings that shape an encoder's call, each
    // on its own in either rate mode and every channel layout with every
    // downmix, every call the builder makes is read whole, its written file
    // the stream, and each option of the tool's table is one some call gave.
    // The tools aren't run: Debian lacks them.
    void encoderTablesAreWhatTheBuildersGiveWithoutTheTools_data()
    {
        // base holds what an encoder needs in order to accept an entry at all; the loops then
        // change one thing at a time from there.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Values>("base");
        QTest::addColumn<QStringList>("rates"); // bitrates and qualities the tab offers
        // The same list serves bitrates and qualities of several encoders. A number that one of
        // them doesn't take is refused by its builder and skipped in the loop.
        const QStringList rates{"1", "4", "35", "91", "100", "160", "240", "448", "1000", "1509"};
        QTest::newRow("aften") << "aften" << Values{{TargetFormat, "ac3"}, {Encoder, "aften"}} << rates;
        QTest::newRow("dcaenc") << "dcaenc" << Values{{TargetFormat, "dts"}} << rates;
        // The base entry's rate of 128 is no level FLACCL accepts. Without the 5, each entry that
        // varies another setting would be refused and its options never seen.
        QTest::newRow("FLACCL") << "FLACCL" << Values{{TargetFormat, "flac"}, {BitrateOrQuality, "5"}}
                                << QStringList{"0", "5", "8"};
        // As with FLACCL, the plain entry wouldn't do: an empty rate mode is refused.
        QTest::newRow("fhgaacenc") << "fhgaacenc" << Values{{DtsByteSwap, "cbr"}, {AudioExtra, "low complexity"}} << rates;
        QTest::newRow("qaac") << "qaac" << Values{{Encoder, "qaac"}} << rates;
        QTest::newRow("fdkaac") << "fdkaac" << Values{{Encoder, "FDK"}} << rates;
        QTest::newRow("faac") << "faac" << Values{{Encoder, "FAAC"}} << rates;
        QTest::newRow("neroAacEnc") << "neroAacEnc" << Values{{Encoder, "nero"}} << rates;
    }
    void encoderTablesAreWhatTheBuildersGiveWithoutTheTools()
    {
        QFETCH(QString, tool);
        QFETCH(Values, base);
        QFETCH(QStringList, rates);
        // Each line is an entry position with the values to try there. They are tried one by one
        // and not in combination, which keeps the number of entries to the sum of the lists and
        // not their product. An option that appears only when two of these settings change
        // together needs a base value or a line of its own.
        const QVector<QPair<int, QStringList>> settings{
            {BitrateOrQuality, rates},
            {DtsByteSwap, {"", "cbr", "abr", "cvbr", "vbr", "hard-vbr", "alac", "true", "false"}},
            {AudioExtra, aacProfiles + QStringList{"", "true", "false"}},
            {QaacVersion, {"", "2.11", "2.12"}},
            {AftenDrcSignal, aftenDrcProfiles + QStringList{"Custom Range"}},
            {AftenDNorm, {"", "27", "31"}},
            {FlacclOpenCLType, {"", "GPU", "CPU"}},
            {FlacclOpenCLPlatform, {"", "NVIDIA CUDA"}},
            {FlacclCpuThreads, {"1", "2"}},
            {InputFormat, {"ac3", "pcm"}},
            {TargetSampleRate, {"44100", "48000"}},
        };
        // The channel count and the layout text belong together, so they are changed as a pair.
        const QVector<QPair<QString, QString>> layouts{{"1", "C"},
                                                       {"2", "Front: L R"},
                                                       {"6", "Front: L C R, Side: L R, LFE"},
                                                       {"8", "Front: L C R, Side: L R, Back: L R, LFE"}};
        QVector<Values> entries;
        for (const char *mode : {"bitrate", "quality"}) {
            Values values = base;
            values[EncodingMode] = QLatin1String(mode);
            entries << values;
            for (const auto &setting : settings) {
                for (const QString &value : setting.second) {
                    // Adds a copy of the mode's plain entry and changes the copy, so the next
                    // value starts from the plain entry again.
                    entries << values;
                    entries.last()[setting.first] = value;
                }
            }
            for (const auto &layout : layouts) {
                // Here all combinations are made, 4 layouts times the number of downmix modes,
                // because the channels a call names depend on both.
                for (const QString &downmix : downmixModes) {
                    entries << values;
                    entries.last()[Channels] = layout.first;
                    entries.last()[ChannelMapping] = layout.second;
                    entries.last()[Downmix] = downmix;
                }
            }
        }
        QVector<Values> withOutputs;
        for (const Values &values : qAsConst(entries)) {
            // A job whose output is the raw stream.
            withOutputs << values << values;
            // -1 is no entry position but a place to carry the job's output along. It must be
            // taken out again before encoderEntryWith(), which would use it as an index into the
            // list.
            withOutputs.last()[-1] = QStringLiteral("/out/movie.raw");
        }
        // Gathers the calls of all entries. It has to live outside the loop, because whether an
        // option is ever used shows only over all of them.
        LackingToolCalls calls(tool);
        // A copy, because take() removes the extra key from it.
        for (Values values : qAsConst(withOutputs)) {
            // take() gives an empty text when the key isn't there, which stands for the ordinary
            // Matroska job.
            const QString rawOutput = values.take(-1);
            EncoderJobRun run(rawOutput.isEmpty() ? QStringLiteral("/out/movie.mkv") : rawOutput,
                              rawOutput.isEmpty() ? QStringLiteral("mkv") : QStringLiteral("raw"));
            QStringList entry = encoderEntryWith(values);
            // The tool's name is also the builder's name for these eight rows, so one column
            // serves both.
            const QString stream = run.build(tool, entry);
            if (stream.isEmpty())
                continue; // settings the builder refuses
            // Cuts off the sub-job's name at the front and anything from " => " on, which leaves
            // the command text. The stream goes along as the one file the call is expected to
            // write.
            for (const QString &job : qAsConst(run.recorder.jobs))
                calls.addCallText(job.section(QLatin1Char(' '), 1).section(QStringLiteral(" => "), 0, 0), {stream});
        }
        // Asked for after the loop: an option missing from the first calls may still turn up in a
        // later one.
        const QStringList failures = calls.failures();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc file has to
// be included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAudioEncoders)
#include "tst_audioencoders.moc"
