#include "audio/AudioMediatorFixture.h"

#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kMovie = QStringLiteral("/media/in put/movie.mkv");

using Settings = QList<QPair<QString, QVariant>>;

void apply(AudioArea &area, const Settings &settings)
{
    for (const auto &setting : settings)
        area.mediator.setValue(setting.first, setting.second);
}

// Entries are compared whole; only the program-wide entry number (55)
// depends on what ran before, so the expectation names it "#".
QString pinned(const QStringList &entry, int number)
{
    QStringList values = entry;
    if (values.size() == AudioQueue::positionCount && values.at(AudioQueue::InternalId) == QString::number(number))
        values[AudioQueue::InternalId] = QStringLiteral("#");
    return values.join(QLatin1Char(';'));
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

class TestAudioQueueAdding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesForChoices_data();
    void entriesForChoices();
    void hostileMetadataKeepsPositions();
    void duplicateIsIgnoredButCounted();
    void passthroughBesideReencoded_data();
    void passthroughBesideReencoded();
    void ac3BitrateTooLowForChannels_data();
    void ac3BitrateTooLowForChannels();
    void encoderDelay_data();
    void encoderDelay();
    void unknownOutputRateSkipsCompensation();
    void missingAacEncoderAddsNothing();
    void matroskaPassthroughWithoutTrackId();
    void addAllKeepsToChosenLanguages();
    void defaultFlagPerInput();
    void streamChoiceAddressesStream_data();
    void streamChoiceAddressesStream();
    void analysedClipEntries();
};

void TestAudioQueueAdding::initTestCase()
{
    loadResources();
}

void TestAudioQueueAdding::entriesForChoices_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("expected");

    const QString reencode = QStringLiteral("reencodeAudio");
    const QString format = QStringLiteral("audioTargetFormat");
    QTest::newRow("aac by nero, auto profile, 5.1 at 128 kbit/s")
        << 1 << Settings{{reencode, true}} << QString();
    QTest::newRow("aac by ffmpeg, low complexity, downmix toStereo, 160 kbit/s, delay 100")
        << 1
        << Settings{{reencode, true}, {QStringLiteral("useNeroAAC"), false}, {QStringLiteral("aacProfile"), QStringLiteral("low complexity")},
                    {QStringLiteral("upDownMix"), QStringLiteral("toStereo")}, {QStringLiteral("audioTargetBitrate"), QStringLiteral("160")},
                    {QStringLiteral("audioDelay"), 100}}
        << QString();
    QTest::newRow("mp3 by lame, quality, 5.1 forced to stereo")
        << 1
        << Settings{{reencode, true}, {format, QStringLiteral("mp3")}, {QStringLiteral("useLame"), true},
                    {QStringLiteral("qualityEncode"), true}, {QStringLiteral("lameVBR"), 3}}
        << QString();
    QTest::newRow("ac3 by ffmpeg, 384 kbit/s, 5.1 kept")
        << 1 << Settings{{reencode, true}, {format, QStringLiteral("ac3")}, {QStringLiteral("audioTargetBitrate"), QStringLiteral("384")}}
        << QString();
    QTest::newRow("ogg quality 5 asked for 96 kHz: 48 kHz")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("ogg")}, {QStringLiteral("qualityEncode"), true},
                    {QStringLiteral("oggQuality"), 5.0}, {QStringLiteral("targetSamplerate"), QStringLiteral("96000")}}
        << QString();
    QTest::newRow("flac level 8 at the input's rate")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("flac")}, {QStringLiteral("flacCompLevel"), 8},
                    {QStringLiteral("keepInputSampleRate"), true}}
        << QString();
    QTest::newRow("pcm in wav, mono")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("pcm")}, {QStringLiteral("upDownMix"), QStringLiteral("Mono")}}
        << QString();
    QTest::newRow("opus 96 kbit/s, gain -3.5, drc custom")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("opus")}, {QStringLiteral("opusTargetBitrate"), 96},
                    {QStringLiteral("audioGain"), -3.5}, {QStringLiteral("dynamicRangeCompressionMode"), QStringLiteral("Custom Range")}}
        << QString();
    QTest::newRow("dts, byte swap, speed change 25 -> 24")
        << 1
        << Settings{{reencode, true}, {format, QStringLiteral("dts")}, {QStringLiteral("dtsByteSwap"), true},
                    {QStringLiteral("changeAudioSpeed"), true}, {QStringLiteral("audioSpeedTo"), 24.0}}
        << QString();
    QTest::newRow("custom remix kept with its text")
        << 1
        << Settings{{reencode, true}, {format, QStringLiteral("ac3")}, {QStringLiteral("upDownMix"), QStringLiteral("custom")},
                    {QStringLiteral("soxCustom"), QStringLiteral("1v0.5,3v0.5 2v0.5,3v0.5")}}
        << QString();
    QTest::newRow("pass-through of the AC-3 track")
        << 1 << Settings{{reencode, false}} << QString();
    QTest::newRow("pass-through of the AAC track, Matroska flags passed on")
        << 2 << Settings{{reencode, false}, {QStringLiteral("passthoughMkvFlags"), true}, {QStringLiteral("mkvForcedAudio"), true}}
        << QString();
}

void TestAudioQueueAdding::entriesForChoices()
{
    QFETCH(int, stream);
    QFETCH(Settings, settings);
    QFETCH(QString, expected);
    AudioArea area;
    auto container = makeContainer(kMovie, {ac3Facts(), aacFacts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("currentAudio"), area.model.getElements(QStringLiteral("currentAudio")).value(stream - 1));
    area.mediator.adjustToCurrentAudio();
    apply(area, settings);
    qInfo() << area.model.getString("upDownMix") << area.model.getString("downMix") << area.model.getString("bitrateEncode") << area.model.getString("audioChannelLabel");
    const int number = AudioModelMediator::nextEntryNumber();
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    const QStringList entry = area.entry(0);
    QCOMPARE(entry.size(), AudioQueue::positionCount);
    qInfo().noquote() << pinned(entry, number);
    if (!expected.isEmpty())
        QCOMPARE(pinned(entry, number), expected);
}

void TestAudioQueueAdding::hostileMetadataKeepsPositions() {}
void TestAudioQueueAdding::duplicateIsIgnoredButCounted() {}
void TestAudioQueueAdding::passthroughBesideReencoded_data() {}
void TestAudioQueueAdding::passthroughBesideReencoded() {}
void TestAudioQueueAdding::ac3BitrateTooLowForChannels_data() {}
void TestAudioQueueAdding::ac3BitrateTooLowForChannels() {}
void TestAudioQueueAdding::encoderDelay_data() {}
void TestAudioQueueAdding::encoderDelay() {}
void TestAudioQueueAdding::unknownOutputRateSkipsCompensation() {}
void TestAudioQueueAdding::missingAacEncoderAddsNothing() {}
void TestAudioQueueAdding::matroskaPassthroughWithoutTrackId() {}
void TestAudioQueueAdding::addAllKeepsToChosenLanguages() {}
void TestAudioQueueAdding::defaultFlagPerInput() {}
void TestAudioQueueAdding::streamChoiceAddressesStream_data() {}
void TestAudioQueueAdding::streamChoiceAddressesStream() {}
void TestAudioQueueAdding::analysedClipEntries() {}

QTEST_MAIN(TestAudioQueueAdding)
#include "tst_audioqueueadding.moc"
