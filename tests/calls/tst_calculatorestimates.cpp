// What everything but the video takes in the output: the current source's
// audio streams at their assumed bitrates with the container's overhead, and
// the muxed subtitle files.

#include "calls/calculator/CalculationService.h"
#include "calls/calculator/CalculatorModel.h"
#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the calculator's estimates of audio bitrate, audio size and subtitle size against worked
// numbers. Qt Test runs each slot once per row of the slot with the same name plus _data, where
// there is one. The bitrate and sample rate tests call static functions, while the size tests fill
// a fresh CalculatorModel by key and pass it to the shared CalculationService instance. The muxer
// version is set on that instance, not on the model, so it outlives a test unless it is put back.
// Tests that need real file sizes write their files into one temporary folder.
class TestCalculatorEstimates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void assumedAudioBitrate_data();
    void assumedAudioBitrate();
    void audioSampleRate_data();
    void audioSampleRate();

    void audioSize_data();
    void audioSize();
    void emptyBitrateIsAssumed128();
    void currentSourceChoosesTheEntries_data();
    void currentSourceChoosesTheEntries();
    void rawAudioSourceCountsItsFileSize();
    void sourceWithoutAudioTakesNoCorrection();

    void subtitleSize_data();
    void subtitleSize();

private:
    // Returns the path of a new file of exactly size bytes, or an empty string if it could not be
    // opened or fully written. Callers check for the empty string first, since a missing file
    // would otherwise show up as a wrong estimate.
    QString fileOf(const QString &name, int size);

    // Lives as long as the test object and is deleted with its files when that object is
    // destroyed.
    QTemporaryDir m_folder;
};

void TestCalculatorEstimates::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other test functions, so none of
    // them works with an unusable folder.
    QVERIFY(m_folder.isValid());
    loadResources();
}

QString TestCalculatorEstimates::fileOf(const QString &name, int size)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    // WriteOnly truncates, so a name used again by the next data row starts from an empty file
    // instead of growing. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 's')) != size)
        return QString();
    // The file object closes on return, which flushes the bytes before the caller has the size
    // measured.
    return path;
}

void TestCalculatorEstimates::assumedAudioBitrate_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("bitrate");
    // source;track;format;channels;mode;bitrate or quality;encoder;extra mode;sample rate
    QTest::newRow("bitrate as given") << "a;1;ac3;6;bitrate;448;aften;;48000" << 448;
    // Text that is no number gives 0 instead of a default. The fallback to 128 belongs to the size
    // calculation, see emptyBitrateIsAssumed128.
    QTest::newRow("no number") << "a;1;ac3;6;bitrate;fast;aften;;48000" << 0;
    QTest::newRow("negative is no bitrate") << "a;1;ac3;6;bitrate;-448;aften;;48000" << 0;
    // These rows fit 0.64 kbit/s per quality point and channel: 50 * 0.64 * 2 = 64, and with 6
    // channels 192.
    QTest::newRow("quality 50, stereo") << "a;1;aac;2;quality;50;ffmpeg;;48000" << 64;
    QTest::newRow("quality 50, no channel count: 6") << "a;1;aac;;quality;50;ffmpeg;;48000" << 192;
    QTest::newRow("quality 50, zero channels: 6") << "a;1;aac;0;quality;50;ffmpeg;;48000" << 192;
    // 33.3 * 0.64 * 2 = 42.6, so the expected 43 needs rounding; cutting off the fraction would
    // give 42.
    QTest::newRow("quality 33.3, stereo") << "a;1;aac;2;quality;33.3;ffmpeg;;48000" << 43;
    QTest::newRow("FhG vbr level 4") << "a;1;aac;2;bitrate;4;fhgaacenc;vbr;48000" << 256;
    QTest::newRow("FhG vbr level 1") << "a;1;aac;2;bitrate;1;fhgaacenc;vbr;48000" << 16;
    QTest::newRow("FhG vbr level 0") << "a;1;aac;2;bitrate;0;fhgaacenc;vbr;48000" << 0;
    QTest::newRow("FhG vbr level 2") << "a;1;aac;2;bitrate;2;fhgaacenc;vbr;48000" << 64;
    QTest::newRow("FhG vbr level 6") << "a;1;aac;2;bitrate;6;fhgaacenc;vbr;48000" << 768;
    QTest::newRow("FhG vbr level 7") << "a;1;aac;2;bitrate;7;fhgaacenc;vbr;48000" << 112;
    // The number is read as a level when the encoder is fhgaacenc, the extra mode is vbr and the
    // mode is bitrate. This row and the next two each change one of these conditions and get the
    // ordinary result.
    QTest::newRow("FhG cbr takes the bitrate") << "a;1;aac;2;bitrate;4;fhgaacenc;cbr;48000" << 4;
    QTest::newRow("FhG by quality") << "a;1;aac;2;quality;50;fhgaacenc;vbr;48000" << 64;
    QTest::newRow("vbr of another encoder") << "a;1;aac;2;bitrate;4;qaac;vbr;48000" << 4;
    // The raised value needs 8 channels, a bitrate of 1536 and no downsampling. The three rows
    // below break one condition each and keep the bitrate as given.
    QTest::newRow("dts-hd 1536 with 8 channels") << "a;1;dts-hd;8;bitrate;1536;dcaenc;;48000" << 2048;
    QTest::newRow("dts-hd 1536 downsampled") << "a;1;dts-hd;8;bitrate;1536;dcaenc;downsampleDTSHD;48000" << 1536;
    QTest::newRow("dts-hd 1536 with 6 channels") << "a;1;dts-hd;6;bitrate;1536;dcaenc;;48000" << 1536;
    QTest::newRow("dts-hd 1509 with 8 channels") << "a;1;dts-hd;8;bitrate;1509;dcaenc;;48000" << 1509;
    QTest::newRow("short entry") << "a;1;aac" << 0;
}

void TestCalculatorEstimates::assumedAudioBitrate()
{
    QFETCH(QString, entry);
    QFETCH(int, bitrate);
    const QStringList fields = entry.split(QLatin1Char(';'));
    // value() gives an empty string past the end of the list, so the short entry reaches the
    // function with an empty mode instead of failing an index check.
    QCOMPARE(CalculationService::assumedAudioBitrate(fields.value(4), fields), bitrate);
}

void TestCalculatorEstimates::audioSampleRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rate");
    QTest::newRow("empty") << "" << 48000;
    QTest::newRow("no number") << "auto" << 48000;
    // This row and the next fix the lower limit: 7999 falls back to 48000, while 8000 itself is
    // accepted.
    QTest::newRow("below 8000") << "7999" << 48000;
    QTest::newRow("8000") << "8000" << 8000;
    QTest::newRow("44100 with blanks") << " 44100 " << 44100;
}

void TestCalculatorEstimates::audioSampleRate()
{
    QFETCH(QString, text);
    QFETCH(int, rate);
    QCOMPARE(CalculationService::audioSampleRate(text), rate);
}

void TestCalculatorEstimates::audioSize_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<qint64>("size");
    // 2500 frames at 25 fps: 100 s.
    QTest::newRow("ac3 in mkv") << "mkv" << "" << "in.mkv;1;ac3;6;bitrate;448;aften;;48000"
                                << qint64(5600000 + 9233);
    QTest::newRow("aac in mkv") << "mkv" << "" << "in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000"
                                << qint64(1600000 + 13530);
    // Each stream brings its own overhead, so the total is the sum of the two single-stream
    // results above.
    QTest::newRow("aac and ac3 in webm")
        << "webm" << "" << "in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000 ### in.mkv;2;ac3;6;bitrate;448;aften;;48000"
        << qint64(1613530 + 5609233);
    QTest::newRow("aac in mp4: no audio overhead") << "mp4" << "" << "in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000"
                                                   << qint64(1600000);
    // The saving is 2500 * 128 = 320000 bytes, exactly what the tsMuxeR 2 row below adds back.
    QTest::newRow("aac in m2ts, older tsMuxeR: interleaving saves 128 bytes a frame")
        << "m2ts" << "1.10.6" << "in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000" << qint64(1388847);
    QTest::newRow("aac in m2ts, tsMuxeR 2") << "m2ts" << "2.0.7" << "in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000"
                                            << qint64(1388847 + 320000);
    QTest::newRow("an empty entry is no stream")
        << "mkv" << "" << "in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000 ###  ### in.mkv;2;ac3;6;bitrate;448;aften;;48000"
        << qint64(1613530 + 5609233);
}

void TestCalculatorEstimates::audioSize()
{
    QFETCH(QString, container);
    QFETCH(QString, version);
    QFETCH(QString, queue);
    QFETCH(qint64, size);
    CalculatorModel model;
    // Set for every row, including the empty version, so that no row depends on the one before.
    CalculationService::instance()->setTsMuxeRVersion(version);
    model.setValue(QStringLiteral("main_currentContainer"), container);
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    model.setValue(QStringLiteral("filter_frameRate"), 25.0);
    model.setValue(QStringLiteral("multiSource"), QStringLiteral("in.mkv"));
    model.setValue(QStringLiteral("audio_queue"), queue);
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), size);
    // The instance is shared with the tests that follow, and sourceWithoutAudioTakesNoCorrection
    // expects the older muxer's size without setting a version itself.
    CalculationService::instance()->setTsMuxeRVersion(QString());
}

void TestCalculatorEstimates::emptyBitrateIsAssumed128()
{
    CalculatorModel model;
    model.setValue(QStringLiteral("main_currentContainer"), QStringLiteral("mkv"));
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    // Bitrate and sample rate are both empty. The result must equal the "aac in mkv" row, which
    // has 128 and 48000 written out.
    model.setValue(QStringLiteral("audio_queue"), QStringLiteral("in.mkv;1;aac;2;bitrate;;ffmpeg;;"));
    // Has to exist before the calculation, because the message is sent during that call.
    MessageRecorder messages;
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), qint64(1613530));
    QVERIFY(messages.texts(CALCULATION).contains(QStringLiteral(" empty bitrate assuming: 128")));
}

void TestCalculatorEstimates::currentSourceChoosesTheEntries_data()
{
    QTest::addColumn<int>("currentInput");
    QTest::addColumn<qint64>("size");
    // In avi the estimate is the raw size: A has 128 kbit/s, B 448 + 192 kbit/s.
    QTest::newRow("second source") << 2 << qint64(8000000);
    QTest::newRow("first source") << 1 << qint64(1600000);
    QTest::newRow("0 counts as the first") << 0 << qint64(1600000);
    QTest::newRow("past the sources: none") << 3 << qint64(0);
}

void TestCalculatorEstimates::currentSourceChoosesTheEntries()
{
    QFETCH(int, currentInput);
    QFETCH(qint64, size);
    CalculatorModel model;
    model.setValue(QStringLiteral("main_currentContainer"), QStringLiteral("avi"));
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    model.setValue(QStringLiteral("multiSource"), QStringLiteral("/m/A.mkv :*: /m/B.mkv"));
    model.setValue(QStringLiteral("currentInput"), currentInput);
    // B's entries stand on both sides of A's, so picking entries by their position in the queue
    // instead of by source path would give wrong sums.
    model.setValue(QStringLiteral("audio_queue"),
                   QStringLiteral("/m/B.mkv;1;ac3;6;bitrate;448;aften;;48000 ### /m/A.mkv;1;aac;2;bitrate;128;ffmpeg;;"
                                  " ### /m/B.mkv;2;aac;2;bitrate;192;ffmpeg;;"));
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), size);
}

void TestCalculatorEstimates::rawAudioSourceCountsItsFileSize()
{
    const QString raw = fileOf(QStringLiteral("music.ac3"), 12345);
    QVERIFY(!raw.isEmpty());
    CalculatorModel model;
    model.setValue(QStringLiteral("main_currentContainer"), QStringLiteral("avi"));
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    model.setValue(QStringLiteral("multiSource"), raw + QLatin1String(" :*: /m/B.mkv"));
    model.setValue(QStringLiteral("currentInput"), 1);
    model.setValue(QStringLiteral("audio_queue"), raw + QLatin1String(";1;ac3;6;bitrate;448;aften;;48000"));
    // The entry's 448 kbit/s would give 5600000 bytes, so 12345 shows that the file's real size
    // replaces the bitrate estimate.
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), qint64(12345));

    // A single source is its input path as well, never the entry's text.
    model.setValue(QStringLiteral("multiSource"), raw);
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), qint64(12345));
    // The source is now a video file while the queue entry still names the raw file. With a single
    // source the entry counts all the same, but by its bitrate: 5600000 bytes.
    model.setValue(QStringLiteral("multiSource"), QStringLiteral("/m/B.mkv"));
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), qint64(5600000));
}

void TestCalculatorEstimates::sourceWithoutAudioTakesNoCorrection()
{
    // Older tsMuxeR versions save 128 bytes a frame when audio is muxed with
    // the video; a source without audio saves nothing and never gets a
    // negative audio size.
    CalculatorModel model;
    model.setValue(QStringLiteral("main_currentContainer"), QStringLiteral("m2ts"));
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    model.setValue(QStringLiteral("multiSource"), QStringLiteral("/m/A.mkv :*: /m/B.mkv"));
    model.setValue(QStringLiteral("currentInput"), 1);
    model.setValue(QStringLiteral("audio_queue"), QStringLiteral("/m/B.mkv;1;aac;2;bitrate;128;ffmpeg;;48000"));
    MessageRecorder messages;
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), qint64(0));
    // The size alone could also come from clamping a negative result to 0; the absent message
    // shows that the correction was not applied at all.
    QVERIFY(!messages.contains(CALCULATION, QStringLiteral("since audio&video get muxed")));

    model.setValue(QStringLiteral("currentInput"), 2);
    // The same model with B selected takes the correction: 1600000 bytes of audio plus 108847
    // overhead minus 320000 saved.
    QCOMPARE(CalculationService::instance()->calculateAudioSize(&model), qint64(1388847));
}

void TestCalculatorEstimates::subtitleSize_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QStringList>("burnedIn"); // per file of 100,000, 50,000 and 70,000 bytes
    QTest::addColumn<bool>("withMissingFile");
    QTest::addColumn<qint64>("size");
    // The third file is burned into the picture and takes no space, leaving 100000 + 50000 =
    // 150000 bytes, of which mkv counts 30%: 45000.
    const QStringList muxed = {"false", "false", "true"};
    QTest::newRow("mkv: 30%") << "mkv" << muxed << false << qint64(45000);
    QTest::newRow("mp4 in full") << "mp4" << muxed << false << qint64(150000);
    QTest::newRow("webm in full") << "webm" << muxed << false << qint64(150000);
    QTest::newRow("all burned in") << "mkv" << QStringList{"true", "true", "true"} << false << qint64(0);
    QTest::newRow("a missing file counts nothing") << "mp4" << muxed << true << qint64(150000);
}

void TestCalculatorEstimates::subtitleSize()
{
    QFETCH(QString, container);
    QFETCH(QStringList, burnedIn);
    QFETCH(bool, withMissingFile);
    QFETCH(qint64, size);
    const QList<int> sizes = {100000, 50000, 70000};
    QStringList entries;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = fileOf(QStringLiteral("sub %1.srt").arg(i), sizes.at(i));
        QVERIFY(!path.isEmpty());
        // The first path is wrapped in quotes, which must be stripped before the file is looked
        // up, or its 100000 bytes would be lost from the sum.
        entries << QStringList({i == 0 ? QLatin1Char('"') + path + QLatin1Char('"') : path, burnedIn.at(i),
                                QStringLiteral("UTF-8"), QStringLiteral("false")})
                       .join(QStringLiteral(":*,*:"));
    }
    if (withMissingFile)
        entries << m_folder.filePath(QStringLiteral("gone.srt")) + QLatin1String(":*,*:false");
    CalculatorModel model;
    model.setValue(QStringLiteral("main_currentContainer"), container);
    model.setValue(QStringLiteral("subtitle_queue"), entries.join(QStringLiteral(" ### ")));
    QCOMPARE(CalculationService::instance()->calculateSubtitleSize(&model), size);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCalculatorEstimates)
#include "tst_calculatorestimates.moc"
