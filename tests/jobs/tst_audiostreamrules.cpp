/*
 * Checks how an audio queue entry's fields change its timing, its track header marker and its
 * place in an mp4. The first two groups build a bare entry with entryWith() and pass it to static
 * functions of AudioJobCreator that change the entry or the output name in place. The third puts
 * one entry into models and reads the refusal text of checkAudioSettings(), where an empty text
 * means the stream is accepted. The file-type lists are loaded first, as the check has to
 * recognise the output's container.
 */
#include "audio/AudioQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "jobs/checks/AudioSubtitleChecks.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "QueueEntries.h"

#include <QtTest>

// What a stream's entry makes of its timing and its track header, and which
// audio an mp4 takes when ffmpeg muxes it.
class TestAudioStreamRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); } // the extension lists
    void encoderDelayIsTakenOff_data();
    void encoderDelayIsTakenOff();
    void sbrMarkerFollowsTheEntry_data();
    void sbrMarkerFollowsTheEntry();
    void mp4ByFFmpeg_data();
    void mp4ByFFmpeg();
};

namespace {

// Fills the full number of positions with empty strings first, so that assigning by index stays in
// range and unset fields read as empty. If a position is given twice, the later value wins.
QStringList entryWith(std::initializer_list<std::pair<int, QString>> values)
{
    QStringList entry;
    for (int i = 0; i < AudioQueue::positionCount; ++i)
        entry << QString();
    for (const auto &value : values)
        entry[value.first] = value.second;
    return entry;
}

} // namespace

// The expected delay is the input's delay minus the encoder's samples in milliseconds, rounded to
// the nearest. For mp3 at 48 kHz, 1105 * 1000 / 48000 is 23.02, giving -23; at 22.05 kHz it is
// 50.1, so -128 becomes -178.
void TestAudioStreamRules::encoderDelayIsTakenOff_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // 576 + 529 samples.
    row("mp3 at 48 kHz") << "mp3" << "bitrate" << "48000" << "0" << "-23";
    row("mp3 at 22.05 kHz with the input's delay") << "mp3" << "quality" << "22050" << "-128" << "-178";
    // 256 samples.
    row("ac3 at 48 kHz") << "ac3" << "bitrate" << "48000" << "40" << "35";
    // This row shows rounding rather than cutting off: 256 samples at 44.1 kHz last 5.8 ms, which
    // gives -6.
    row("ac3 at 44.1 kHz") << "ac3" << "bitrate" << "44100" << "0" << "-6";
    // Opus and FLAC carry their own note (or add nothing); AAC's priming is
    // taken off where the entry is made.
    row("opus") << "opus" << "bitrate" << "48000" << "-21" << "-21";
    row("flac") << "flac" << "quality" << "96000" << "0" << "0";
    row("aac") << "aac" << "bitrate" << "48000" << "-43" << "-43";
    // A copied stream meets no encoder here, so there is nothing to take off although the target
    // is mp3.
    row("passed through mp3 keeps the input's") << "mp3" << "passthrough" << "44100" << "-26" << "-26";
    // Without a rate the samples can't be turned into milliseconds; the delay has to stay as it
    // was.
    row("no rate, nothing taken off") << "mp3" << "bitrate" << "" << "-5" << "-5";
}

void TestAudioStreamRules::encoderDelayIsTakenOff()
{
    QFETCH(QString, target);
    QFETCH(QString, mode);
    QFETCH(QString, rate);
    QFETCH(QString, delay);
    QFETCH(QString, expected);
    // The table's word "passthrough" is swapped for the creator's own text, so the rows hold even
    // if that text changes.
    QStringList entry = entryWith({{AudioQueue::TargetFormat, target},
                                   {AudioQueue::EncodingMode, mode == QLatin1String("passthrough")
                                                                  ? AudioJobCreator::passthroughText()
                                                                  : mode},
                                   {AudioQueue::TargetSampleRate, rate},
                                   {AudioQueue::Delay, delay}});
    AudioJobCreator::compensateEncoderDelay(entry);
    QCOMPARE(entry.at(AudioQueue::Delay), expected);
}

// The marker is a prefix on the output name. It needs both an AAC target and the HE-AAC flag, so
// ac3 with the flag set stays unmarked.
void TestAudioStreamRules::sbrMarkerFollowsTheEntry_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("heAac");
    QTest::addColumn<bool>("marked");

    QTest::newRow("passed-through HE-AAC") << "he-aac" << "true" << true;
    QTest::newRow("AAC-LC") << "aac" << "false" << false;
    QTest::newRow("AAC the user signals") << "aac" << "true" << true;
    QTest::newRow("ac3 never") << "ac3" << "true" << false;
}

void TestAudioStreamRules::sbrMarkerFollowsTheEntry()
{
    QFETCH(QString, target);
    QFETCH(QString, heAac);
    QFETCH(bool, marked);
    QString output = QStringLiteral("/t/a.aac");
    AudioJobCreator::addMiscAudioAdditions(
        entryWith({{AudioQueue::TargetFormat, target}, {AudioQueue::HeAac, heAac}, {AudioQueue::AutoMp4DelayCutFix, "true"}}),
        output);
    QCOMPARE(output, marked ? QStringLiteral("HE-AAC:/t/a.aac") : QStringLiteral("/t/a.aac"));
}

void TestAudioStreamRules::mp4ByFFmpeg_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("byFFmpeg");
    QTest::addColumn<bool>("taken");

    // Vorbis copied from the source is coded anew as AAC when it is taken
    // out; coded as Vorbis ("ogg") it is refused: mp4 defines none.
    for (const char *format : {"aac", "he-aac", "ac3", "e-ac-3", "mp3", "mp2", "opus", "flac", "dts", "alac", "vorbis"})
        QTest::addRow("%s by ffmpeg", format) << QString::fromLatin1(format) << true << true;
    // These formats are refused even when ffmpeg muxes; the rows above cover those it takes.
    for (const char *format : {"pcm", "true-hd", "wma", "ogg"})
        QTest::addRow("%s by ffmpeg", format) << QString::fromLatin1(format) << true << false;
    // MP4Box's own list stays where MP4Box muxes.
    QTest::newRow("opus by MP4Box") << "opus" << false << false;
    QTest::newRow("flac by MP4Box") << "flac" << false << false;
    QTest::newRow("ac3 by MP4Box") << "ac3" << false << true;
}

void TestAudioStreamRules::mp4ByFFmpeg()
{
    QFETCH(QString, format);
    QFETCH(bool, byFFmpeg);
    QFETCH(bool, taken);
    GenericModel audioModel(QStringLiteral("AudioModel"));
    // Field 0 is the input, 1 the stream's id, 2 the format and 4 the mode. The refusal below has
    // to name the first three.
    audioModel.addStringField(QStringLiteral("audioQueue"),
                              audioQueueEntry({{0, QStringLiteral("/in/my film.mkv")}, {1, QStringLiteral("2")},
                                               {2, format}, {4, QStringLiteral("passthrough")}}));
    GenericModel mainTabModel(QStringLiteral("MainTabModel"));
    mainTabModel.addStringField(QStringLiteral("output"), QStringLiteral("/out/my film.mp4"));
    mainTabModel.addStringField(QStringLiteral("input"), QStringLiteral("/in/my film.mkv"));
    GenericModel globalModel(QStringLiteral("GlobalDataModel"));
    globalModel.addStringField(QStringLiteral("defaultTempPath"), QStringLiteral("/tmp"));
    MessageRecorder messages;
    const QString refusal = AudioSubtitleChecks::checkAudioSettings(
        audioModel, mainTabModel, globalModel, {{QStringLiteral("mkvextract"), QStringLiteral("74.0.0")}}, false,
        byFFmpeg);
    // An accepted stream ends the test here; a wrong refusal is printed with its text.
    if (taken) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        return;
    }
    QVERIFY(!refusal.isEmpty());
    // The detailed wording is required when ffmpeg muxes. For MP4Box it is enough that a refusal
    // is given.
    if (byFFmpeg) {
        // The stream, its format and what to choose instead.
        for (const QString &part : {QStringLiteral("Audio stream 2 of /in/my film.mkv (") + format + QLatin1Char(')'),
                                    QStringLiteral("Re-encode"), QStringLiteral("mkv")})
            QVERIFY2(refusal.contains(part), qPrintable(refusal));
    }
}

QTEST_GUILESS_MAIN(TestAudioStreamRules)
#include "tst_audiostreamrules.moc"
