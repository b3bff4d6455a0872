// What the audio tab's list shows of a queue entry: the stream (file,
// number, language, title), its format and channels, and what becomes of
// it; never the record itself.
#include "audio/AudioQueueEntry.h"

#include <QtTest>

using namespace AudioQueue;

namespace {

using Values = QList<QPair<Position, QString>>;

// Builds a record from the named positions alone; the others keep what blank() put there, and a
// position given twice keeps its last value.
QString entry(const Values &values)
{
    QStringList parts = blank();
    for (const auto &value : values)
        parts[value.first] = value.second;
    // Joining through joinEntry() lets a title with a semicolon, as in the "encoded at a bitrate"
    // row, come back whole in the description.
    return joinEntry(parts);
}

} // namespace

class TestAudioListText : public QObject
{
    Q_OBJECT

private slots:
    void describesTheStream_data();
    void describesTheStream();
};

void TestAudioListText::describesTheStream_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    // The stream index counts from 0 and the text from 1, so index 0 reads "audio 1". With
    // passthrough, the stored 69 and the extra "low complexity" do not show, and one channel takes
    // the singular.
    QTest::newRow("passed through") << entry({{Input, "/media/films/clip.mp4"},
                                              {AudioId, "0"},
                                              {TargetFormat, "aac"},
                                              {Channels, "1"},
                                              {EncodingMode, "passthrough"},
                                              {BitrateOrQuality, "69"},
                                              {AudioExtra, "low complexity"},
                                              {Language, "eng"},
                                              {InputFormat, "aac"},
                                              {StreamIndex, "0"}})
                                    << QStringLiteral("clip.mp4, audio 1 (eng): aac, 1 channel \u2192 passthrough");
    // The input format stands left of the arrow and the target format right of it. Without a
    // language the brackets hold just the quoted title.
    QTest::newRow("encoded at a bitrate") << entry({{Input, "/m/film.mkv"},
                                                    {TargetFormat, "mp3"},
                                                    {Channels, "6"},
                                                    {EncodingMode, "bitrate"},
                                                    {BitrateOrQuality, "192"},
                                                    {Encoder, "LAME"},
                                                    {InputFormat, "ac3"},
                                                    {StreamIndex, "2"},
                                                    {Title, "Director; commentary"}})
                                          << QStringLiteral("film.mkv, audio 3 (\"Director; commentary\"): ac3, 6 "
                                                            "channels \u2192 mp3 192 kbit/s (LAME)");
    // A quality has no unit, and with no encoder set the closing brackets are left out.
    QTest::newRow("encoded at a quality") << entry({{Input, "/m/a b.wav"},
                                                    {TargetFormat, "vorbis"},
                                                    {Channels, "2"},
                                                    {EncodingMode, "quality"},
                                                    {BitrateOrQuality, "5"},
                                                    {InputFormat, "pcm"},
                                                    {StreamIndex, "0"}})
                                          << QStringLiteral("a b.wav, audio 1: pcm, 2 channels \u2192 vorbis quality 5");
    // A layout such as 5.1 is shown without the word "channels", and the missing format leaves no
    // stray comma behind.
    QTest::newRow("a channel layout, no format known")
        << entry({{Input, "/m/x.mka"}, {Channels, "5.1"}, {EncodingMode, "passthrough"}, {StreamIndex, "1"}})
        << QStringLiteral("x.mka, audio 2: 5.1 \u2192 passthrough");
    // Three fields do not make a record, so the same text is expected back unchanged.
    const QString damaged = QStringLiteral("/m/clip.mkv;0;aac");
    QTest::newRow("not an entry: shown as it stands") << damaged << damaged;
}

void TestAudioListText::describesTheStream()
{
    // This local variable hides the helper function entry() for the rest of the body.
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QCOMPARE(description(entry), shown);
}

QTEST_MAIN(TestAudioListText)
#include "tst_audiolisttext.moc"
