/*
 * Feeds MediaInfo report lines to the audio parser and checks the audio format and source delay it
 * stores. One half hands over short hand-written lines and needs no tool; the other half encodes a
 * sine tone, runs the real mediainfo on it and passes on the audio section. Both go through
 * Reader, which gets its input path and output before the first line is parsed, and the results
 * are read back from the analyser's value table.
 */
#include "input/analysers/MediaInfoAnalyser.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Whether an AAC stream is HE-AAC (SBR) is what MediaInfo reports of it,
// never its sample rate: plain AAC-LC at 8 kHz stays "aac". The priming an
// mp4 edit list skips is read as well: the stream taken out of the file
// starts with it.
class TestAacAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void realMediaInfo_data();
    void realMediaInfo();
    void skippedPrimingOfAnMp4();
};

namespace {

// The using declarations make these inherited names public here, so a test can call the parser
// directly, without start(), a finished signal or an event loop.
class Reader : public MediaInfoAnalyser
{
public:
    using MediaInfoAnalyser::readAudioLine;
    using MediaInfoAnalyser::selectRelevantAVData;
    using MediaInfoAnalyser::StreamKind;

    // Sets the base's input and output by hand, since start() is never called here. The output may
    // be empty when the lines are handed over one by one, as lines() does.
    void prepare(const QString &input, const QString &output)
    {
        m_input = input;
        m_outData = output;
    }

    // The audio section of the real MediaInfo's report on file, line by
    // line as the analysis reads it; false when there is none.
    bool readAudioOf(const QString &file)
    {
        QProcess mediainfo;
        mediainfo.start(QStringLiteral("mediainfo"), {QStringLiteral("--Full"), file});
        // waitForFinished() is also false when the program never started, and the exit code is
        // read only after it succeeded.
        if (!mediainfo.waitForFinished(TestTimeouts::ms(30000)) || mediainfo.exitCode() != 0)
            return false;
        const QString text = QString::fromUtf8(mediainfo.readAllStandardOutput());
        prepare(file, text);
        // The report has a Format line for the container as well, so only the audio section may
        // reach the parser.
        const QString audio = selectRelevantAVData(text, StreamKind::Audio);
        for (const QString &line : audio.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            readAudioLine(line.trimmed());
        // True says only that an audio section was found, not that its format was recognised; the
        // callers compare the values themselves.
        return !audio.isEmpty();
    }
};

} // namespace

void TestAacAnalysis::lines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("format");

    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // MediaInfo 23.04 on ffmpeg's AAC at 8 kHz.
    row("AAC-LC at 8 kHz") << QStringList{"Format : AAC", "Format : AAC LC", "Commercial name : AAC",
                                          "Format settings, SBR : No (Explicit)", "Sampling rate : 8000"}
                           << "aac";
    row("explicit SBR") << QStringList{"Format : AAC", "Format : AAC LC SBR", "Commercial name : HE-AAC",
                                       "Format settings, SBR : Yes (Explicit)", "Sampling rate : 16000"}
                        << "he-aac";
    row("implicit SBR") << QStringList{"Format : AAC", "Format settings, SBR : Yes (Implicit)"} << "he-aac";
    row("HE-AACv2 by its commercial name") << QStringList{"Format : AAC", "Commercial name : HE-AACv2"} << "he-aac";
    row("the field name of the XML form") << QStringList{"Format : AAC", "Format_Settings_SBR : Yes"} << "he-aac";
    row("older MediaInfo's profile") << QStringList{"Format : AAC", "Format profile : HE-AAC / LC"} << "he-aac";
    // The SBR line comes after the format here, so it must not overwrite a value that is already
    // right.
    row("an SBR line on another format changes nothing")
        << QStringList{"Format : AC-3", "Format settings, SBR : Yes"} << "ac-3";
}

void TestAacAnalysis::lines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, format);
    Reader reader;
    reader.prepare(QStringLiteral("/films/clip.mkv"), QString());
    for (QString line : lines) {
        // As MediaInfo pads its names.
        const int colon = line.indexOf(QLatin1String(" : "));
        // "Format : AAC" has its separator at 6: "Format" is padded to 41 characters and " : AAC"
        // appended, which puts the colon at index 42. Each row needs a " : ", because with -1 both
        // left() and mid() would return the whole line and double it.
        line = line.left(colon).leftJustified(41) + line.mid(colon);
        reader.readAudioLine(line);
    }
    QCOMPARE(reader.value(QStringLiteral("audio_format")), format);
}

void TestAacAnalysis::realMediaInfo_data()
{
    QTest::addColumn<bool>("signalled"); // mkvmerge told to signal SBR
    QTest::addColumn<QString>("format");

    QTest::newRow("AAC-LC at 8 kHz") << false << "aac";
    QTest::newRow("the same stream signalled as SBR") << true << "he-aac";
}

void TestAacAnalysis::realMediaInfo()
{
    QFETCH(bool, signalled);
    QFETCH(QString, format);
    REQUIRE_TOOLS("mediainfo", "mkvmerge");
    // ADTS headers do not state SBR explicitly, so both rows can share one stream and differ only
    // in what mkvmerge writes about it.
    const QString adts = TestMedia::makeClip(
        QStringLiteral("sbr8k.aac"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=sample_rate=8000:duration=1"), QStringLiteral("-c:a"),
                                      QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")});
    QVERIFY(!adts.isEmpty());
    QTemporaryDir folder;
    const QString mkv = folder.filePath(QStringLiteral("audio.mkv"));
    QProcess mkvmerge;
    // The option names track 0 of the file that follows it, so it has to stand before the input:
    // "0:1" marks the track as SBR, "0:0" as plain AAC.
    mkvmerge.start(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), mkv, QStringLiteral("--aac-is-sbr"),
                                                signalled ? QStringLiteral("0:1") : QStringLiteral("0:0"), adts});
    QVERIFY(mkvmerge.waitForFinished(TestTimeouts::ms(30000)) && mkvmerge.exitCode() == 0);
    Reader reader;
    QVERIFY(reader.readAudioOf(mkv));
    QCOMPARE(reader.value(QStringLiteral("audio_format")), format);
}

// ffmpeg's mp4 skips its AAC encoder's 1024 samples of priming with an edit
// list: 46 ms at 22.05 kHz.
void TestAacAnalysis::skippedPrimingOfAnMp4()
{
    REQUIRE_TOOLS("mediainfo");
    const QString mp4 = TestMedia::makeClip(
        QStringLiteral("priming22k.mp4"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("sine=sample_rate=22050:duration=1"), QStringLiteral("-c:a"),
                                           QStringLiteral("aac")});
    QVERIFY(!mp4.isEmpty());
    Reader reader;
    QVERIFY(reader.readAudioOf(mp4));
    // 1024 / 22050 s is 46.44 ms, stored as text in whole milliseconds. It is negative because the
    // priming lies before the point where playback starts.
    QCOMPARE(reader.value(QStringLiteral("audio_sourceDelay")), QStringLiteral("-46"));
    // A low rate such as 22.05 kHz is also common for the core of HE-AAC, so this catches a guess
    // made from the rate.
    QCOMPARE(reader.value(QStringLiteral("audio_format")), QStringLiteral("aac"));
}

QTEST_GUILESS_MAIN(TestAacAnalysis)
#include "tst_aacanalysis.moc"
