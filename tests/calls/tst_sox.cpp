/*
 * Tests the sox command line built from an audio queue entry, first as text and then by running it
 * on generated sound. soxAudioEntry fills a default entry that each row changes by position, and
 * generateSoxCall turns it into a call whose effects follow the output. Refused or unsupported
 * settings are judged by the returned text together with the messages caught by a MessageRecorder.
 * The running tests pipe the ffmpeg decoder into sox, send the output to a file through
 * soxWritingTo, and measure it with wavHeader or channelPeaks. The output files share one
 * temporary folder that lasts as long as the test object.
 */
#include "calls/audio/SoxCall.h"
#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/process/ToolArguments.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An audio queue entry as the audio settings area writes it: a stereo 48 kHz
// source going to LAME with nothing to change; rows name the positions they set.
QStringList soxAudioEntry(const QStringList &settings, const QString &input = QString())
{
    // All 67 positions exist before any is set, because entry[n] may only be used on an index that
    // is already in the list. A position that no row sets stays an empty string.
    QStringList entry;
    for (int i = 0; i < 67; ++i)
        entry << QString();
    entry[0] = input;
    entry[2] = QStringLiteral("mp3");
    entry[3] = QStringLiteral("2");
    entry[6] = QStringLiteral("LAME");
    entry[8] = QStringLiteral("48000");
    entry[9] = QStringLiteral("0");
    entry[12] = QStringLiteral("1");
    entry[14] = QStringLiteral("1: ger");
    entry[16] = QStringLiteral("don't change");
    entry[22] = QStringLiteral("false");
    entry[25] = QStringLiteral("false");
    entry[30] = QStringLiteral("false");
    entry[39] = QStringLiteral("1/1");
    entry[44] = QStringLiteral("None");
    entry[62] = QStringLiteral("none");
    // A setting reads "position=value" and is cut at its first equals sign, so the value may
    // contain more of them. Settings are applied in order and the last one for a position wins:
    // after "3=6", a later "3=2" leaves 2 channels.
    for (const QString &setting : settings) {
        const int equals = setting.indexOf(QLatin1Char('='));
        entry[setting.left(equals).toInt()] = setting.mid(equals + 1);
    }
    return entry;
}

// The start of each call with default settings, up to the "-" for standard input. Expected texts
// are put together from this, an output part and the effects, in the order sox wants them.
const QString plainStart = QStringLiteral("sox --ignore-length --buffer 524288 -S -t sox -");
// The output part for the default entry, mp3 through LAME. Rows with another codec or encoder
// spell out their own.
const QString lameOutput = QStringLiteral(" -b 16 -t wav -");

// N channels of 1 s at 48 kHz, channel k a sine of its own pitch; silent
// where a row asks for silence ("0").
QString channelClip(const QStringList &expressions)
{
    // aevalsrc takes one expression per channel, separated by "|", so the length of the list
    // decides the channel count. The clip is 1 s long at 48 kHz, the base for the durations
    // expected later.
    return TestMedia::makeClip(QStringLiteral("channels%1.wav").arg(expressions.size()),
                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("aevalsrc=") + expressions.join(QLatin1Char('|'))
                                    + QStringLiteral(":s=48000:d=1"),
                                QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
}

QString sineChannels(int count)
{
    QStringList expressions;
    // Channel 0 gets 300 Hz, channel 1 gets 410 Hz and channel 5 gets 850 Hz, so no two channels
    // carry the same signal.
    for (int i = 0; i < count; ++i)
        expressions << QStringLiteral("0.3*sin(%1*2*PI*t)").arg(300 + 110 * i);
    return channelClip(expressions);
}

// The sox command text with its output (the second "-", the first being the
// input) replaced by a file.
QString soxWritingTo(const QString &soxCall, const QString &file)
{
    // Works on split arguments, not on the text, so options such as "-S" and a hyphen within a
    // name are not mistaken for the lone "-". The effects behind the output keep their place, and
    // join() quotes again where needed.
    QStringList arguments = CommandText::splitArguments(soxCall);
    const int input = arguments.indexOf(QStringLiteral("-"));
    const int output = arguments.indexOf(QStringLiteral("-"), input + 1);
    // A call without both hyphens gives an empty string, which also covers an empty call from a
    // refused entry.
    if (input < 0 || output < 0)
        return QString();
    arguments[output] = file;
    return CommandText::join(arguments);
}

// The peak amplitude of each channel of file, first channel first, from
// one sox run; empty when sox fails.
QVector<double> channelPeaks(const QString &file)
{
    // The stats effect prints its table to standard error, so that is the stream parsed below;
    // "-n" means that no audio is written.
    const CommandRun::Result result = CommandRun::run(
        CommandText::join({QStringLiteral("sox"), file, QStringLiteral("-n"), QStringLiteral("stats")}));
    if (!result.succeeded())
        return {};
    // "Min level" and "Max level" rows: the whole file, then each channel.
    QVector<double> peaks;
    for (const char *row : {"Min level", "Max level"}) {
        // Matches a whole line made of the label and its numbers. MultilineOption is needed
        // because the row stands in the middle of the output, where ^ and $ would otherwise match
        // only at its ends.
        const QRegularExpression line(QLatin1String("^") + QLatin1String(row) + QStringLiteral("((?:\\s+-?[0-9.]+)+)$"),
                                      QRegularExpression::MultilineOption);
        const QStringList levels = line.match(result.standardError).captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The first number covers the whole file, so a usable row has at least two. A missing row
        // gives no numbers and ends here too.
        if (levels.size() < 2)
            return {};
        // The first pass creates the peaks as zeros; the second finds the same size and keeps
        // them. Each channel thus ends with the larger of both absolute levels: -0.42 and 0.40
        // give 0.42.
        peaks.resize(levels.size() - 1);
        for (int channel = 1; channel < levels.size(); ++channel)
            peaks[channel - 1] = qMax(peaks[channel - 1], qAbs(levels.at(channel).toDouble()));
    }
    return peaks;
}

// Channels, sample rate and duration of a PCM WAV file as its header
// states them (the chunk sizes sox writes into a file it can seek in);
// channels 0 when the file is no such WAV.
struct WavHeader
{
    // Zero channels is the sign of failure, which is why the fields start at 0 and callers compare
    // channels first.
    int channels = 0;
    int sampleRate = 0;
    double duration = 0;
};

WavHeader wavHeader(const QString &path)
{
    QFile file(path);
    WavHeader header;
    if (!file.open(QIODevice::ReadOnly))
        return header;
    // A WAV file opens with "RIFF", four bytes of size and "WAVE". The size is not looked at,
    // since the chunks are walked one by one anyway.
    const QByteArray head = file.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return header;
    // Reads a little-endian number by starting at its highest byte: 80 BB 00 00 gives 0xBB80,
    // which is 48000. The cast to quint8 keeps bytes from 0x80 up from turning negative and
    // spilling ones into the higher bits.
    const auto number = [](const QByteArray &bytes, int at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(at + i));
        return value;
    };
    int blockAlign = 0;
    // Values are gathered here while the other record stays at zero. Every failure leaves the loop
    // and returns the zero record, so a half-read format never reaches the caller.
    WavHeader read;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() != 8)
            break;
        const quint32 size = number(chunk, 4, 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray format = file.read(size);
            // The fields read below end at byte 14, and a PCM format block has at least 16 bytes.
            // A shorter one, cut off or malformed, counts as no WAV.
            if (format.size() < 16)
                break;
            read.channels = int(number(format, 2, 2));
            read.sampleRate = int(number(format, 4, 4));
            blockAlign = int(number(format, 12, 2));
            // Chunks start at even offsets, so one of odd size is followed by a padding byte. The
            // read has already moved past the content, which leaves just that byte to skip.
            file.seek(file.pos() + (size & 1));
        } else if (chunk.startsWith("data")) {
            // The format must have come before the data, as the duration needs its values and a
            // block size of 0 would divide by zero. A stated size larger than the rest of the file
            // is rejected too; a header written to a pipe can hold such a number.
            if (read.channels == 0 || read.sampleRate == 0 || blockAlign == 0
                || qint64(size) > file.size() - file.pos())
                break;
            // Bytes divided by the block size are sample frames, and frames divided by the rate
            // are seconds: 192000 bytes of 16-bit stereo are 48000 frames, or 1.0 s at 48 kHz.
            read.duration = double(size / quint32(blockAlign)) / read.sampleRate;
            return read;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            break;
        }
    }
    return header;
}

} // namespace

class TestSox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tables have to be in place before any call is built. The folder is checked here
        // once, so that a failure is reported before the rows that write into it.
        loadResources();
        buildFrameRateFractionTable();
        QVERIFY(m_dir.isValid());
    }

    void callTexts_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("sourceFile");
        QTest::addColumn<bool>("soxFormatOutput");
        QTest::addColumn<QString>("expected");

        // These two compand texts are shared by several rows. In the second, the range of 54 dB
        // shows up as -54 and the limit of 5 dB as the gain -5, which the custom range row repeats
        // from "54:_:5".
        const QString film = QStringLiteral(" compand 0.1,0.3 -90,-90,-70,-64,-43,-37,-31,-31,-21,-21,0,-20 0 0 0.1");
        const QString range54 = QStringLiteral(" compand 0.3,1 5:-80,-79,-54 -5 -90 0.2");

        QTest::newRow("nothing to change") << QStringList() << QString() << false << plainStart + lameOutput;
        // Asking for sox output wins over the encoder: the same encoder gets wavpcm when flac is
        // the codec and this flag is false.
        QTest::newRow("sox format for the next process")
            << QStringList{QStringLiteral("6=flac")} << QString() << true << plainStart + QStringLiteral(" -b 16 -t sox -");
        QTest::newRow("qaac aac is raw") << QStringList{QStringLiteral("2=aac"), QStringLiteral("6=qaac")} << QString()
                                         << false << plainStart + QStringLiteral(" -b 16 -t raw -");
        // The codec text carries capitals and outer blanks on purpose; it must be trimmed and
        // compared without regard to case.
        QTest::newRow("dts in capitals is wavpcm") << QStringList{QStringLiteral("2= DTS "), QStringLiteral("6=dcaenc")}
                                                   << QString() << false << plainStart + QStringLiteral(" -t wavpcm -");
        QTest::newRow("flac is wavpcm") << QStringList{QStringLiteral("2=flac"), QStringLiteral("6=flac")} << QString()
                                        << false << plainStart + QStringLiteral(" -t wavpcm -");
        QTest::newRow("other encoders keep their depth")
            << QStringList{QStringLiteral("2=ac3"), QStringLiteral("6=aften")} << QString() << false
            << plainStart + QStringLiteral(" -t wav -");

        // Left takes channels 1, 3 and 5, right takes 2, 3 and 6, and channel 4 goes into neither.
        // The weights of each side add up to 1 (0.3694 + 0.2612 + 0.3694), so full-scale inputs
        // can't push the mix above full scale.
        const QString stereo6 = QStringLiteral(" remix -m 1v0.3694,3v0.2612,5v0.3694 2v0.3694,3v0.2612,6v0.3694");
        // An empty volume field adds the norm effect after a downmix. The default "0" in the next
        // row adds nothing.
        QTest::newRow("5.1 to stereo, no volume: norm")
            << QStringList{QStringLiteral("3=6"), QStringLiteral("16=toStereo"), QStringLiteral("9=")} << QString()
            << false << plainStart + lameOutput + stereo6 + QStringLiteral(" norm gain");
        QTest::newRow("5.1 to stereo") << QStringList{QStringLiteral("3=6"), QStringLiteral("16=toStereo")} << QString()
                                       << false << plainStart + lameOutput + stereo6;
        // This request and the two after it need no remix and are not errors: the call stays as it
        // is, and the test body checks that no error was reported.
        QTest::newRow("stereo to mono: nothing") << QStringList{QStringLiteral("16=Mono")} << QString() << false
                                                 << plainStart + lameOutput;
        QTest::newRow("mono to mono: nothing") << QStringList{QStringLiteral("3=1"), QStringLiteral("16=Mono")}
                                               << QString() << false << plainStart + lameOutput;
        QTest::newRow("5.1 to 5.1: nothing") << QStringList{QStringLiteral("3=6"), QStringLiteral("16=to5.1")}
                                             << QString() << false << plainStart + lameOutput;
        QTest::newRow("mono to stereo") << QStringList{QStringLiteral("3=1"), QStringLiteral("16=toStereo")} << QString()
                                        << false << plainStart + lameOutput + QStringLiteral(" remix -m 1 1");
        // A lone "-" in remix stands for all input channels, mixed here into one output.
        QTest::newRow("5 channels to mono") << QStringList{QStringLiteral("3=5"), QStringLiteral("16=Mono")} << QString()
                                            << false << plainStart + lameOutput + QStringLiteral(" remix -m -");
        // The right side starts from channel 2. Its negative weights turn the phase of channels 3
        // and 5, and the absolute weights still add up to 1: 0.3205 + 3 * 0.2265.
        QTest::newRow("5 channels pro logic: right output from the right front")
            << QStringList{QStringLiteral("3=5"), QStringLiteral("16=toStereo (dpl)")} << QString() << false
            << plainStart + lameOutput
                   + QStringLiteral(" remix -m 1v0.3205,3v0.2265,4v0.2265,5v0.2265 2v0.3205,3v-0.2265,4v0.2265,5v-0.2265");
        // Each group separated by a blank is one output channel, so six groups turn eight channels
        // into six. The mixed groups weigh 0.66 + 0.17 + 0.17 = 1, and the last two pass their
        // input through.
        QTest::newRow("7.1 to 5.1") << QStringList{QStringLiteral("3=8"), QStringLiteral("16=to5.1")} << QString()
                                    << false
                                    << plainStart + lameOutput
                                           + QStringLiteral(" remix -m 1v0.66,5v0.17,7v0.17 2v0.66,5v0.17,7v0.17 "
                                                            "3v0.66,6v0.17,8v0.17 4v0.66,6v0.17,8v0.17 5 6");
        QTest::newRow("6.1 to 5.1") << QStringList{QStringLiteral("3=7"), QStringLiteral("16=to5.1")} << QString()
                                    << false << plainStart + lameOutput + QStringLiteral(" remix -m 1 2 3 4 5 6");
        QTest::newRow("3 channels, other mode") << QStringList{QStringLiteral("3=3"), QStringLiteral("16=toStereo (lfe)")}
                                                << QString() << false
                                                << plainStart + lameOutput
                                                       + QStringLiteral(" remix -m 1v0.5858,3v0.4142 2v0.5858,3v-0.4142");
        QTest::newRow("custom remix")
            << QStringList{QStringLiteral("3=6"), QStringLiteral("16=custom"), QStringLiteral("40= 1v0.5,3p-3 2,6v-0.25 ")}
            << QString() << false << plainStart + lameOutput + QStringLiteral(" remix -m 1v0.5,3p-3 2,6v-0.25");

        // The rate is written in kHz with a "k", and without trailing zeros: 22050 becomes 22.05k
        // and 48000 becomes 48k.
        QTest::newRow("resample 22050") << QStringList{QStringLiteral("30=true"), QStringLiteral("31=22050")} << QString()
                                        << false << plainStart + lameOutput + QStringLiteral(" rate 22.05k");
        QTest::newRow("resample 44100") << QStringList{QStringLiteral("30=true"), QStringLiteral("31=44100")} << QString()
                                        << false << plainStart + lameOutput + QStringLiteral(" rate 44.1k");
        QTest::newRow("resample off ignores the rate")
            << QStringList{QStringLiteral("30=false"), QStringLiteral("31=44100")} << QString() << false
            << plainStart + lameOutput;

        // The factor is the target rate over the source rate. 25 / 23.976 gives 1.04270938, so the
        // decimal is used as written; 24000/1001 would give 1.04270833.
        const QStringList speedUp{QStringLiteral("22=true"), QStringLiteral("23=23.976"), QStringLiteral("24=25")};
        QTest::newRow("tempo with option") << speedUp + QStringList{QStringLiteral("29=-m")} << QString() << false
                                           << plainStart + lameOutput + QStringLiteral(" tempo -m 1.04270938");
        // The tempo effect keeps the pitch while speed changes both together. The option "-m"
        // belongs to tempo, so it is dropped here although it is set.
        QTest::newRow("speed when the pitch follows")
            << speedUp + QStringList{QStringLiteral("25=true"), QStringLiteral("29=-m")} << QString() << false
            << plainStart + lameOutput + QStringLiteral(" speed 1.04270938");
        // The factor describes the length, while tempo describes the pace, hence the inverse: 1 /
        // 1.04166667 = 0.96. The two rows after it show that the source file's extension can
        // switch this off, in capitals as well.
        QTest::newRow("stretch is the inverse") << QStringList{QStringLiteral("39=1.04166667")} << QStringLiteral("/a/s.ac3")
                                                << false << plainStart + lameOutput + QStringLiteral(" tempo 0.96000000");
        QTest::newRow("no stretch for .RAW") << QStringList{QStringLiteral("39=1.04166667")} << QStringLiteral("/a/s.RAW")
                                             << false << plainStart + lameOutput;
        QTest::newRow("no stretch for Matroska") << QStringList{QStringLiteral("39=1.04166667")}
                                                 << QStringLiteral("/a/s.mka") << false << plainStart + lameOutput;
        QTest::newRow("pitch 25/25: nothing") << QStringList{QStringLiteral("56=25/25")} << QString() << false
                                              << plainStart + lameOutput;
        // 1200 cents make an octave, and the second number is divided by the first: 1200 *
        // log2(24/25) = -70.67. The mirrored ratio in the next row gives the same number with a
        // plus sign.
        QTest::newRow("pitch in cents") << QStringList{QStringLiteral("56= 25/24 ")} << QString() << false
                                        << plainStart + lameOutput + QStringLiteral(" pitch -70.67242686");
        QTest::newRow("pitch up in cents") << QStringList{QStringLiteral("56=24/25")} << QString() << false
                                           << plainStart + lameOutput + QStringLiteral(" pitch 70.67242686");
        // With both set, just the tempo effect is written and the pitch ratio is ignored.
        QTest::newRow("speed change wins over pitch")
            << speedUp + QStringList{QStringLiteral("56=25/24")} << QString() << false
            << plainStart + lameOutput + QStringLiteral(" tempo 1.04270938");

        QTest::newRow("film standard") << QStringList{QStringLiteral("44=Film Standard")} << QString() << false
                                       << plainStart + lameOutput + film;
        QTest::newRow("54 dB range") << QStringList{QStringLiteral("44=54db Range / 5db Limit")} << QString() << false
                                     << plainStart + lameOutput + range54;
        QTest::newRow("custom range as the table")
            << QStringList{QStringLiteral("44=Custom Range"), QStringLiteral("45=54:_:5")} << QString() << false
            << plainStart + lameOutput + range54;

        QTest::newRow("gain with method") << QStringList{QStringLiteral("9=3"), QStringLiteral("62=-n")} << QString()
                                          << false << plainStart + lameOutput + QStringLiteral(" gain -n 3");
        QTest::newRow("negative gain") << QStringList{QStringLiteral("9=-2.5")} << QString() << false
                                       << plainStart + lameOutput + QStringLiteral(" gain -2.5");
        // "auto" leaves the work to the method, so no number follows it. Without a method there
        // would be nothing to do, and the effect is left out.
        QTest::newRow("auto gain with method") << QStringList{QStringLiteral("9=auto"), QStringLiteral("62=-n")}
                                               << QString() << false << plainStart + lameOutput + QStringLiteral(" gain -n");
        QTest::newRow("auto gain without method") << QStringList{QStringLiteral("9=auto")} << QString() << false
                                                  << plainStart + lameOutput;

        // Sox applies effects in the order written, so the order is part of the result: remix,
        // rate, pitch, compand, gain. The gain comes last and works on the compressed sound.
        QTest::newRow("every effect in order")
            << QStringList{QStringLiteral("3=6"), QStringLiteral("16=toStereo"), QStringLiteral("30=true"),
                           QStringLiteral("31=48000"), QStringLiteral("56=25/24"), QStringLiteral("44=Speech"),
                           QStringLiteral("9=1"), QStringLiteral("62=-B")}
            << QString() << false
            << plainStart + lameOutput + stereo6 + QStringLiteral(" rate 48k pitch -70.67242686")
                   + QStringLiteral(" compand 0.1,0.3 -90,-90,-70,-55,-50,-35,-31,-31,-21,-21,0,-20 0 0 0.1 gain -B 1");
    }
    void callTexts()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, sourceFile);
        QFETCH(bool, soxFormatOutput);
        QFETCH(QString, expected);
        // The recorder has to exist before the call is generated, or it would miss the messages
        // checked below.
        MessageRecorder messages;
        QCOMPARE(generateSoxCall(soxAudioEntry(settings), sourceFile, soxFormatOutput, MiscModelJobElement()), expected);
        QVERIFY2(!messages.contains(ERROR, QString()), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
        QVERIFY(messages.contains(JOBS, QStringLiteral(" -> sox call: ") + expected));
    }

    void baseFollowsTheGlobalSettings()
    {
        MiscModelJobElement misc;
        misc.multithreadSox = true;
        misc.rawDecoder = true;
        // Quotes and the chain separator are both in the folder name, so the name tests quoting
        // inside an argument as well as the splitting of a chain.
        misc.defaultTempPath = QStringLiteral("/tmp/a \"b\" | c");
        const QString call = generateSoxCall(soxAudioEntry({}), QString(), false, misc);
        // rawDecoder turns the input type from sox into wav, while the output part stays as
        // before. The folder comes back from splitArguments as one argument with its own quotes
        // intact.
        QCOMPARE(CommandText::splitArguments(call),
                 QStringList({"sox", "--multi-threaded", "--ignore-length", "--temp", "/tmp/a \"b\" | c", "--buffer",
                              "524288", "-S", "-t", "wav", "-", "-b", "16", "-t", "wav", "-"}));
        // The chain separator inside the folder name does not split the call.
        QCOMPARE(CommandText::splitOutsideQuotes(call, CommandText::chainSeparator()).size(), 1);
    }

    void customRemixIsLogged()
    {
        // A remix typed by the user is used but also noted in the log, so that odd channel mixes
        // in a result can be traced.
        MessageRecorder messages;
        generateSoxCall(soxAudioEntry({QStringLiteral("16=custom"), QStringLiteral("40=2 1")}), QString(), false,
                        MiscModelJobElement());
        QVERIFY(messages.contains(LOG, QStringLiteral("Using unverified sox-remix: 2 1")));
    }

    // Reported, and the call goes on without the effect.
    void unsupportedChoicesLeaveTheEffectOut_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("error");
        // Adding channels is not offered, so 2 to 5.1 is reported. The message names the source
        // channel count and the mode.
        QTest::newRow("stereo to 5.1") << QStringList{QStringLiteral("16=to5.1")}
                                       << QStringLiteral("Unsupported downmix call 2, to5.1!");
        QTest::newRow("9 channels") << QStringList{QStringLiteral("3=9"), QStringLiteral("16=toStereo")}
                                    << QStringLiteral("Unsupported downmix call 9, toStereo!");
        QTest::newRow("6 channels, dpl2 of 8 is none")
            << QStringList{QStringLiteral("3=8"), QStringLiteral("16=toStereo (dpl2)")}
            << QStringLiteral("Unsupported downmix call 8, toStereo (dpl2)!");
        QTest::newRow("custom without text") << QStringList{QStringLiteral("16=custom")}
                                             << QStringLiteral("Unsupported downmix call 2, custom!");
        QTest::newRow("unknown compression") << QStringList{QStringLiteral("44=Loud")}
                                             << QStringLiteral("Unknown dynamic range compression value: Loud");
    }
    void unsupportedChoicesLeaveTheEffectOut()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, error);
        MessageRecorder messages;
        // The call equals the one for an entry with nothing to change, so just the effect is
        // missing. Comparing the full list of errors also rules out a second report.
        QCOMPARE(generateSoxCall(soxAudioEntry(settings), QString(), false, MiscModelJobElement()), plainStart + lameOutput);
        QCOMPARE(messages.texts(ERROR), QStringList{error});
    }

    // Texts that would become sox arguments must have their form; anything
    // else could add arguments (another output file, other effects).
    void argumentTextsOfTheWrongFormAreRefused_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("error");
        // The remix rows share this mode, since the text in position 40 is used only with it. Each
        // row breaks the form in one way: a foreign word, an option, a quote, a tab, an empty part
        // after a comma, or a "v" without its number.
        const QString custom = QStringLiteral("16=custom");
        QTest::newRow("remix adding an output") << QStringList{custom, QStringLiteral("40=1 2 /tmp/evil.wav")}
                                                << QStringLiteral("The custom sox remix is no list of channel mixes");
        QTest::newRow("remix adding an option") << QStringList{custom, QStringLiteral("40=1v0.5 -t raw")}
                                                << QStringLiteral("The custom sox remix is no list of channel mixes");
        QTest::newRow("remix with a quote") << QStringList{custom, QStringLiteral("40=1 \"2 3\"")}
                                            << QStringLiteral("The custom sox remix is no list of channel mixes");
        QTest::newRow("remix with a tab") << QStringList{custom, QStringLiteral("40=1\t2")}
                                          << QStringLiteral("The custom sox remix is no list of channel mixes");
        QTest::newRow("remix with a dangling comma") << QStringList{custom, QStringLiteral("40=1, 2")}
                                                     << QStringLiteral("The custom sox remix is no list of channel mixes");
        QTest::newRow("remix gain without number") << QStringList{custom, QStringLiteral("40=1v 2")}
                                                   << QStringLiteral("The custom sox remix is no list of channel mixes");
        QTest::newRow("volume with options") << QStringList{QStringLiteral("9=3 -t raw /tmp/x")}
                                             << QStringLiteral("The volume change is no number of dB");
        // The volume itself is valid here, so the refusal must come from the method, which has to
        // match an offered one exactly.
        QTest::newRow("gain method not offered") << QStringList{QStringLiteral("9=3"), QStringLiteral("62=-n --temp /")}
                                                 << QStringLiteral("Unknown sox gain method");
        // The rates 1 and 2 ask for a real change of speed; with equal rates there would be no
        // tempo effect for the option to go into.
        QTest::newRow("tempo option not offered")
            << QStringList{QStringLiteral("22=true"), QStringLiteral("23=1"), QStringLiteral("24=2"),
                           QStringLiteral("29=-m reverse")}
            << QStringLiteral("Unknown sox tempo option");
        QTest::newRow("compression range with options")
            << QStringList{QStringLiteral("44=Custom Range"), QStringLiteral("45=54 -t:_:5")}
            << QStringLiteral("The compression range and limit are no numbers of dB");
        QTest::newRow("compression range without limit")
            << QStringList{QStringLiteral("44=Custom Range"), QStringLiteral("45=54")}
            << QStringLiteral("The compression range and limit are no numbers of dB");
        QTest::newRow("pitch ratio without numbers") << QStringList{QStringLiteral("56=a/b")}
                                                     << QStringLiteral("The pitch ratio is no ratio of two positive numbers");
        QTest::newRow("pitch ratio with zero") << QStringList{QStringLiteral("56=0/25")}
                                               << QStringLiteral("The pitch ratio is no ratio of two positive numbers");
    }
    void argumentTextsOfTheWrongFormAreRefused()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, error);
        MessageRecorder messages;
        // Unlike an unsupported choice, a malformed text gives no call at all. The last check
        // makes sure that no finished call is announced in the job messages either.
        QVERIFY(generateSoxCall(soxAudioEntry(settings), QString(), false, MiscModelJobElement()).isEmpty());
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join(QLatin1Char('\n'))));
        QVERIFY(!messages.contains(JOBS, QStringLiteral(" -> sox call")));
    }

    void aTemporaryFolderNoCallCanCarryIsRefused()
    {
        MiscModelJobElement misc;
        // A line break can't be carried in a call, so the folder is refused. Quotes and separators
        // in a folder name are accepted, as baseFollowsTheGlobalSettings shows.
        misc.defaultTempPath = QStringLiteral("/tmp/a\nb");
        MessageRecorder messages;
        QVERIFY(generateSoxCall(soxAudioEntry({}), QString(), false, misc).isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("sox cannot use the temporary folder")));
    }

    // The decoder of an audio job piped into sox, run with the real tools.
    void decodedAudioRunsThroughSox_data()
    {
        QTest::addColumn<int>("sourceChannels");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<double>("duration");

        // Sets the channel count and the downmix mode together, since a downmix is chosen by both.
        // Despite its name it serves the 5.1 and mono rows too.
        const auto stereo = [](int count, const char *mode) {
            return QStringList{QStringLiteral("3=%1").arg(count), QStringLiteral("16=") + QLatin1String(mode)};
        };
        QTest::newRow("3 to stereo") << 3 << stereo(3, "toStereo") << 2 << 48000 << 1.0;
        QTest::newRow("4 to stereo dpl") << 4 << stereo(4, "toStereo (dpl)") << 2 << 48000 << 1.0;
        QTest::newRow("4 to stereo dpl2") << 4 << stereo(4, "toStereo (dpl2)") << 2 << 48000 << 1.0;
        QTest::newRow("5 to stereo") << 5 << stereo(5, "toStereo") << 2 << 48000 << 1.0;
        QTest::newRow("5 to stereo dpl") << 5 << stereo(5, "toStereo (dpl)") << 2 << 48000 << 1.0;
        QTest::newRow("6 to stereo") << 6 << stereo(6, "toStereo") << 2 << 48000 << 1.0;
        QTest::newRow("6 to stereo dpl") << 6 << stereo(6, "toStereo (dpl)") << 2 << 48000 << 1.0;
        QTest::newRow("6 to stereo dpl2") << 6 << stereo(6, "toStereo (dpl2)") << 2 << 48000 << 1.0;
        QTest::newRow("6 to stereo lfe") << 6 << stereo(6, "toStereo (lfe)") << 2 << 48000 << 1.0;
        QTest::newRow("6 to stereo dpllfe") << 6 << stereo(6, "toStereo (dpllfe)") << 2 << 48000 << 1.0;
        QTest::newRow("6 to stereo dpl2lfe") << 6 << stereo(6, "toStereo (dpl2lfe)") << 2 << 48000 << 1.0;
        QTest::newRow("7 to 5.1") << 7 << stereo(7, "to5.1") << 6 << 48000 << 1.0;
        QTest::newRow("8 to 5.1") << 8 << stereo(8, "to5.1") << 6 << 48000 << 1.0;
        QTest::newRow("8 to stereo") << 8 << stereo(8, "toStereo") << 2 << 48000 << 1.0;
        QTest::newRow("5 to mono") << 5 << stereo(5, "Mono") << 1 << 48000 << 1.0;
        QTest::newRow("mono to stereo") << 1 << stereo(1, "toStereo") << 2 << 48000 << 1.0;
        // The custom text has a single group, so the two source channels end up in one output
        // channel.
        QTest::newRow("custom remix") << 2 << QStringList{QStringLiteral("16=custom"), QStringLiteral("40=1v0.5,2v0.5")}
                                      << 1 << 48000 << 1.0;
        QTest::newRow("resample") << 2 << QStringList{QStringLiteral("30=true"), QStringLiteral("31=22050")} << 2 << 22050
                                  << 1.0;
        // Playing at 25/23.976 of the pace shortens 1 s to 23.976 / 25 = 0.959 s; the sample rate
        // does not change.
        QTest::newRow("tempo") << 2
                               << QStringList{QStringLiteral("22=true"), QStringLiteral("23=23.976"),
                                              QStringLiteral("24=25"), QStringLiteral("29=-m")}
                               << 2 << 48000 << 23.976 / 25;
        // Here the pace drops to 20/25 = 0.8, so 1 s lasts 1 / 0.8 = 1.25 s.
        QTest::newRow("speed") << 2
                               << QStringList{QStringLiteral("22=true"), QStringLiteral("23=25"),
                                              QStringLiteral("24=20"), QStringLiteral("25=true")}
                               << 2 << 48000 << 1.25;
        QTest::newRow("pitch") << 2 << QStringList{QStringLiteral("56=25/24")} << 2 << 48000 << 1.0;
        QTest::newRow("compand") << 2 << QStringList{QStringLiteral("44=Music Light")} << 2 << 48000 << 1.0;
        QTest::newRow("custom compand") << 2 << QStringList{QStringLiteral("44=Custom Range"), QStringLiteral("45=46:_:7")}
                                        << 2 << 48000 << 1.0;
        QTest::newRow("gain") << 2 << QStringList{QStringLiteral("9=-3"), QStringLiteral("62=-n")} << 2 << 48000 << 1.0;
    }
    void decodedAudioRunsThroughSox()
    {
        QFETCH(int, sourceChannels);
        QFETCH(QStringList, settings);
        QFETCH(int, channels);
        QFETCH(int, sampleRate);
        QFETCH(double, duration);
        const QString source = sineChannels(sourceChannels);
        QVERIFY(!source.isEmpty());
        // The channel count is appended last and so overrides both the default and a count from
        // the row. The entry then always agrees with the clip just made.
        const QStringList entry = soxAudioEntry(settings + QStringList{QStringLiteral("3=%1").arg(sourceChannels)}, source);
        // The row name becomes the file name, with blanks turned into underscores, so each row
        // writes its own file.
        const QString output = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".wav");

        bool cutUsed = false;
        // As in a job: sox keeps its temporary files (normalising needs one)
        // in the folder it may write in, not in /tmp, whatever TMPDIR says.
        MiscModelJobElement misc;
        misc.defaultTempPath = m_dir.path();
        const QString decoder = ffmpegRawDecode(entry, MainModelJobElement(), misc, false, true, cutUsed);
        // The decoder and sox get the same misc record, as its rawDecoder setting decides which
        // input type sox is told to expect.
        const QString sox = generateSoxCall(entry, source, false, misc);
        QVERIFY(!decoder.isEmpty() && !sox.isEmpty());
        // The reader of tool calls reads the call whole, so a stored copy
        // runs also where the kernel can't confine sox; its output is the
        // file it writes.
        const QStringList arguments = CommandText::splitArguments(soxWritingTo(sox, output));
        const ToolArguments::Reading reading = ToolArguments::read(arguments.first(), arguments.mid(1));
        QVERIFY2(reading.fullyKnown(), qPrintable(reading.unknown.join('\n')));
        // The output is replaced in the argument list first, because the written files are read
        // from arguments and standard output would not show up as one.
        QCOMPARE(reading.written, QStringList{output});
        // The decoder's standard output feeds the "-" that soxWritingTo leaves as the input; only
        // the second one was replaced.
        const CommandRun::Result result =
            CommandRun::run(decoder + CommandText::chainSeparator() + soxWritingTo(sox, output), m_dir.path());
        QVERIFY2(result.succeeded(), qPrintable(decoder + '\n' + sox + '\n' + result.standardError));

        // What sox wrote, as its header states it.
        const WavHeader written = wavHeader(output);
        QCOMPARE(written.channels, channels);
        QCOMPARE(written.sampleRate, sampleRate);
        // The length is compared with a margin of 20 ms, 960 frames at 48 kHz, since the tempo
        // effect works in overlapping segments and need not hit the exact frame.
        QVERIFY2(qAbs(written.duration - duration) < 0.02, qPrintable(QString::number(written.duration)));
    }

    // A source that sounds only on its right front: every stereo downmix must
    // carry it to the right output.
    void rightFrontReachesTheRightOutput_data()
    {
        QTest::addColumn<int>("sourceChannels");
        QTest::addColumn<QString>("mode");
        // Three channel counts with three modes each give nine rows. Each of these modes has its
        // own weights for a given count, so each needs its own check.
        for (int count : {4, 5, 6}) {
            for (const char *mode : {"toStereo", "toStereo (dpl)", "toStereo (dpl2)"})
                QTest::addRow("%d channels, %s", count, mode) << count << QString::fromLatin1(mode);
        }
    }
    void rightFrontReachesTheRightOutput()
    {
        QFETCH(int, sourceChannels);
        QFETCH(QString, mode);
        QStringList expressions;
        // Index 1 is the second channel, the right front in WAV order; the others are silent, so
        // anything heard in the output comes from it.
        for (int i = 0; i < sourceChannels; ++i)
            expressions << (i == 1 ? QStringLiteral("0.5*sin(440*2*PI*t)") : QStringLiteral("0"));
        const QString source = channelClip(expressions);
        QVERIFY(!source.isEmpty());
        const QStringList entry = soxAudioEntry({QStringLiteral("3=%1").arg(sourceChannels), QStringLiteral("16=") + mode},
                                                source);
        // The three modes of one channel count write to the same file. Each row has read its peaks
        // before the next one starts, so overwriting does no harm.
        const QString output = m_dir.filePath(QStringLiteral("right%1.wav").arg(sourceChannels));
        bool cutUsed = false;
        MiscModelJobElement misc;
        misc.rawDecoder = true;
        const QString decoder = ffmpegRawDecode(entry, MainModelJobElement(), misc, true, false, cutUsed);
        const QString sox = generateSoxCall(entry, source, false, misc);
        const CommandRun::Result result =
            CommandRun::run(decoder + CommandText::chainSeparator() + soxWritingTo(sox, output), m_dir.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        const QVector<double> peaks = channelPeaks(output);
        // channelPeaks gives an empty list when sox fails, so the size is checked before at() is
        // used.
        QCOMPARE(peaks.size(), 2);
        // The 0.5 amplitude is scaled by the mix: the 5-channel Pro Logic weight of 0.3205 still
        // leaves about 0.16, well above 0.1.
        QVERIFY(peaks.at(1) > 0.1);
        // Not compared with exact zero: 0.001 is about 33 steps of a 16-bit sample, which leaves
        // room for dither and rounding but not for an audible share of the tone.
        QVERIFY(peaks.at(0) < 0.001);
    }

private:
    // Holds the outputs and sox's temporary files, and is deleted with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSox)
#include "tst_sox.moc"
