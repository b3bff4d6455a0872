/*
 * Queues audio streams through the mediator and compares the stored entries with expected ones. A
 * test builds an AudioArea, hands its mediator a container made of stream facts, sets fields by
 * name and asks for the current stream or the whole container to be added, then reads the entry
 * back by its AudioQueue position. The container comes first and the fields after it, because
 * loading a stream fills in fields such as the delay. Refusals are checked through the recorded
 * messages, and later tests bind real widgets to see how a selected entry follows user changes.
 * The areas are separate, but the entry number runs on through the whole program, so expectations
 * are relative to it.
 */
#include "audio/AudioMediatorFixture.h"

#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The space in the folder name is deliberate: a path that got split or quoted on its way into an
// entry would no longer match.
const QString kQueuedMovie = QStringLiteral("/media/in put/movie.mkv");

using Settings = QList<QPair<QString, QVariant>>;

// The settings go in one by one in the order of the list, which is why Settings is a list of pairs
// and not a map. The rows rely on this to name a format before the fields that belong to it.
void apply(AudioArea &area, const Settings &settings)
{
    for (const auto &setting : settings)
        area.mediator.setValue(setting.first, setting.second);
}

// Entries are compared whole; only the program-wide entry number (55)
// depends on what ran before, so the expectation names it "#".
QString pinned(const QStringList &entry, int number)
{
    // The size is tested first so that at() can't run past the end of a short entry. An entry with
    // the wrong number keeps it, and the comparison then fails showing the number instead of
    // hiding it behind "#".
    QStringList values = entry;
    if (values.size() == AudioQueue::positionCount && values.at(AudioQueue::InternalId) == QString::number(number))
        values[AudioQueue::InternalId] = QStringLiteral("#");
    // Joined like this, a value that itself holds a semicolon can't be told from two values. That
    // is enough for the rows here; hostileMetadataKeepsPositions compares position by position
    // instead.
    return values.join(QLatin1Char(';'));
}

// Gives an empty string when the tool is not on the search path; nothing here checks for that, so
// the empty path goes on to the analysis as it is.
QString queueTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// QtTest finds the tests as private slots and runs them in the order of declaration. A slot named
// like a test with _data added fills that test's table, so both names must be changed together,
// and a column is fetched under exactly the name and type it was added with.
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
    void trueHdCore_data();
    void trueHdCore();
    void streamChoiceAddressesStream_data();
    void streamChoiceAddressesStream();
    void analysedClipEntries();
    void primingIsNoDelay_data();
    void primingIsNoDelay();
    void selectedEntryTakesTheFields();
    void selectedEntryShowsItsRateAndChannels_data();
    void selectedEntryShowsItsRateAndChannels();
    void selectedEntryTheFieldsCantChangeSaysSo();
};

// QtTest calls the slot of this name once, ahead of the first test, so the resources are there
// before any AudioArea is built.
void TestAudioQueueAdding::initTestCase()
{
    loadResources();
}

// A row names the stream (1 is AC-3 5.1 at 48 kHz, 2 is AAC stereo at 44.1 kHz), the fields that
// differ from the defaults, and the whole entry. A new position in the queue changes the text of
// each row, and a changed default shows up in the rows that don't set that field.
void TestAudioQueueAdding::entriesForChoices_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("expected");

    const QString reencode = QStringLiteral("reencodeAudio");
    const QString format = QStringLiteral("audioTargetFormat");
    // Only reencodeAudio is set, so this row also pins the defaults: aac by Nero at 128 kbit/s.
    // The source lies at -40 ms and the encoder compensation takes off another 97, which gives
    // -137, while the user's own -40 is kept in a later position.
    QTest::newRow("aac by nero, auto profile, 5.1 at 128 kbit/s")
        << 1 << Settings{{reencode, true}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;aac;6;bitrate;128;nero;auto;48000;0;eng;-137;12.5;ac3;0;1;don't ch"
           "ange;;false;;false;2;false;;;;false;true;;;false;48000;2;-40;;false;true;false;Front: L C R, Si"
           "de: L R, LFE;1/1;;-40;0;;None;54:_:15;10;20;0;1000;;false;;A_AC3;false;#;;;;Main mix;0;16;-n"
           ";4;GPU;NVIDIA CUDA;");
    // ffmpeg's own encoder primes with 1024 samples: 21 ms at 48 kHz.
    QTest::newRow("aac by ffmpeg, low complexity, downmix toStereo, 160 kbit/s, delay 100")
        << 1
        << Settings{{reencode, true}, {QStringLiteral("useNeroAAC"), false}, {QStringLiteral("aacProfile"), QStringLiteral("low complexity")},
                    {QStringLiteral("upDownMix"), QStringLiteral("toStereo")}, {QStringLiteral("audioTargetBitrate"), QStringLiteral("160")},
                    {QStringLiteral("audioDelay"), 100}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;aac;6;bitrate;160;faac;low complexity;48000;0;eng;79;12.5;ac3;0;1;"
           "toStereo;;false;;false;2;false;;;;false;true;;;false;48000;2;-40;;false;true;false;Front: L C R"
           ", Side: L R, LFE;1/1;;100;0;;None;54:_:15;10;20;0;1000;;false;;A_AC3;false;#;;;;Main mix;0;1"
           "6;-n;4;GPU;NVIDIA CUDA;");
    // upDownMix is not set here, yet the entry says toStereo: the mix follows from the target
    // format. The 6 further left remains, as it counts the channels of the source and not of the
    // result.
    QTest::newRow("mp3 by lame, quality, 5.1 forced to stereo")
        << 1
        << Settings{{reencode, true}, {format, QStringLiteral("mp3")}, {QStringLiteral("useLame"), true},
                    {QStringLiteral("bitrateEncode"), false}, {QStringLiteral("lameVBR"), 3}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;mp3;6;quality;3;LAME;false;48000;0;eng;-40;12.5;ac3;0;1;toStereo;;"
           "false;;false;2;false;;;;false;true;;;false;48000;2;-40;;false;true;false;Front: L C R, Side: L "
           "R, LFE;1/1;;-40;0;;None;54:_:15;10;20;0;1000;;false;;A_AC3;false;#;;;;Main mix;0;16;-n;4;GPU"
           ";NVIDIA CUDA;");
    // No encoder compensation applies to ac3, so the delay and the user's delay are both the
    // source's -40. The encoder and profile positions stay empty.
    QTest::newRow("ac3 by ffmpeg, 384 kbit/s, 5.1 kept")
        << 1 << Settings{{reencode, true}, {format, QStringLiteral("ac3")}, {QStringLiteral("audioTargetBitrate"), QStringLiteral("384")}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;ac3;6;bitrate;384;;;48000;0;eng;-40;12.5;ac3;0;1;don't change;;fal"
           "se;;false;2;false;;;;false;true;;;false;48000;2;-40;;false;true;false;Front: L C R, Side: L R, "
           "LFE;1/1;;-40;0;;None;54:_:15;10;20;0;1000;;false;;A_AC3;false;#;;;;Main mix;0;16;-n;4;GPU;NV"
           "IDIA CUDA;");
    // The 96000 asked for ends as "true;48000", the flag for resampling and the output rate. The
    // 44100 further left is the input rate and stays whatever the output becomes.
    QTest::newRow("ogg quality 5 asked for 96 kHz: 48 kHz")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("ogg")}, {QStringLiteral("bitrateEncode"), false},
                    {QStringLiteral("oggQuality"), 5.0}, {QStringLiteral("targetSamplerate"), QStringLiteral("96000")}}
        << QStringLiteral(
           "/media/in put/movie.mkv;3;ogg;2;quality;5;ogg;;44100;0;ger;0;12.5;AAC;1;2;don't change;;fals"
           "e;;false;2;false;;;;false;true;;;true;48000;3;0;;false;true;false;Front: L R;1/1;;0;0;;None;5"
           "4:_:15;10;20;0;1000;;false;;A_AAC;false;#;;;;;0;16;-n;4;GPU;NVIDIA CUDA;");
    // With the input's rate kept, the pair reads "false;44100" where the neighbouring stereo rows
    // have "true;48000". Flac has no bitrate, so its level 8 is stored under the quality mode.
    QTest::newRow("flac level 8 at the input's rate")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("flac")}, {QStringLiteral("flacCompLevel"), 8},
                    {QStringLiteral("keepInputSampleRate"), true}}
        << QStringLiteral(
           "/media/in put/movie.mkv;3;flac;2;quality;8;;;44100;0;ger;0;12.5;AAC;1;2;don't change;;false;"
           ";false;2;false;;;;false;true;;;false;44100;3;0;;false;true;false;Front: L R;1/1;;0;0;;None;54"
           ":_:15;10;20;0;1000;;false;;A_AAC;false;#;;;;;0;16;-n;4;GPU;NVIDIA CUDA;");
    // The sample format takes the place of the bitrate or quality. No rate is set in this row, and
    // the 44.1 kHz stream still goes to 48 kHz, so resampling is what happens unless
    // keepInputSampleRate is set.
    QTest::newRow("pcm in wav, mono")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("pcm")}, {QStringLiteral("upDownMix"), QStringLiteral("Mono")}}
        << QStringLiteral(
           "/media/in put/movie.mkv;3;pcm;2;quality;16bit Little Endian;;wav;44100;0;ger;0;12.5;AAC;1;2;"
           "Mono;;false;;false;2;false;;;;false;true;;;true;48000;3;0;;false;true;false;Front: L R;1/1;;0"
           ";0;;None;54:_:15;10;20;0;1000;;false;;A_AAC;false;#;;;;;0;16;-n;4;GPU;NVIDIA CUDA;");
    // The target comes from opusTargetBitrate, a field of its own, and not from
    // audioTargetBitrate. The gain is written as -3.5, without trailing zeros.
    QTest::newRow("opus 96 kbit/s, gain -3.5, drc custom")
        << 2
        << Settings{{reencode, true}, {format, QStringLiteral("opus")}, {QStringLiteral("opusTargetBitrate"), 96},
                    {QStringLiteral("audioGain"), -3.5}, {QStringLiteral("dynamicRangeCompressionMode"), QStringLiteral("Custom Range")}}
        << QStringLiteral(
           "/media/in put/movie.mkv;3;opus;2;bitrate;96;opus;;44100;-3.5;ger;0;12.5;AAC;1;2;don't change"
           ";;false;;false;2;false;;;;false;true;;;true;48000;3;0;;false;true;false;Front: L R;1/1;;0;0;;"
           "Custom Range;54:_:15;10;20;0;1000;;false;;A_AAC;false;#;;;;;0;16;-n;4;GPU;NVIDIA CUDA;");
    // The 670 kbit/s are not set by the row but come with the format. The delay stays at -40
    // despite the speed change, because adjustDelayWithSpeedChange is off: it is the first "false"
    // after "25;24".
    QTest::newRow("dts, byte swap, speed change 25 -> 24")
        << 1
        << Settings{{reencode, true}, {format, QStringLiteral("dts")}, {QStringLiteral("dtsByteSwap"), true},
                    {QStringLiteral("changeAudioSpeed"), true}, {QStringLiteral("audioSpeedTo"), 24.0}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;dts;6;bitrate;670;;;48000;0;eng;-40;12.5;ac3;0;1;don't change;;fal"
           "se;;false;2;true;25;24;false;false;true;;;false;48000;2;-40;true;false;true;false;Front: L C R,"
           " Side: L R, LFE;1/1;;-40;0;;None;54:_:15;10;20;0;1000;;false;;A_AC3;false;#;;;;Main mix;0;16"
           ";-n;4;GPU;NVIDIA CUDA;");
    // The remix text has commas and a space in it and must come out unchanged in a single
    // position, the one the other rows leave empty after "1/1".
    QTest::newRow("custom remix kept with its text")
        << 1
        << Settings{{reencode, true}, {format, QStringLiteral("ac3")}, {QStringLiteral("upDownMix"), QStringLiteral("custom")},
                    {QStringLiteral("soxCustom"), QStringLiteral("1v0.5,3v0.5 2v0.5,3v0.5")}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;ac3;6;bitrate;128;;;48000;0;eng;-40;12.5;ac3;0;1;custom;;false;;fa"
           "lse;2;false;;;;false;true;;;false;48000;2;-40;;false;true;false;Front: L C R, Side: L R, LFE;1/"
           "1;1v0.5,3v0.5 2v0.5,3v0.5;-40;0;;None;54:_:15;10;20;0;1000;;false;;A_AC3;false;#;;;;Main mix"
           ";0;16;-n;4;GPU;NVIDIA CUDA;");
    // A pass-through entry leaves the encoder's positions empty, the user's delay among them, so
    // the delay itself is the only place that holds it. The bitrate is the stream's own in bit/s,
    // 448000, where re-encoded entries count in kbit/s.
    QTest::newRow("pass-through of the AC-3 track")
        << 1 << Settings{{reencode, false}}
        << QStringLiteral(
           "/media/in put/movie.mkv;2;ac3;6;passthrough;448000;;;48000;;eng;-40;12.5;ac3;0;1;don't chang"
           "e;;false;;false;2;false;;;;false;true;;;false;48000;2;-40;;false;true;false;Front: L C R, Side:"
           " L R, LFE;1/1;;;;;None;;;;;;;;;A_AC3;false;#;;;;Main mix;;;;;;;");
    // Against the re-encoded rows of this stream one more flag is true, the last one before the
    // channel mapping: the forced flag set here.
    QTest::newRow("pass-through of the AAC track, Matroska flags passed on")
        << 2 << Settings{{reencode, false}, {QStringLiteral("passthoughMkvFlags"), true}, {QStringLiteral("mkvForcedAudio"), true}}
        << QStringLiteral(
           "/media/in put/movie.mkv;3;aac;2;passthrough;128000;;;44100;;ger;0;12.5;AAC;1;2;don't change;"
           ";false;;false;2;false;;;;false;true;;;false;44100;3;0;;false;true;true;Front: L R;1/1;;;;;Non"
           "e;;;;;;;;;A_AAC;false;#;;;;;;;;;;;");
}

void TestAudioQueueAdding::entriesForChoices()
{
    QFETCH(int, stream);
    QFETCH(Settings, settings);
    QFETCH(QString, expected);
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts(), aacFacts()});
    area.mediator.setAVContainer(container.get());
    // Streams count from 1 and the list from 0. value() gives an empty string for a stream that is
    // not there, where at() would abort the program.
    area.mediator.setValue(QStringLiteral("currentAudio"), area.model.getElements(QStringLiteral("currentAudio")).value(stream - 1));
    // This loads the chosen stream's own values into the fields, its delay for one. It has to run
    // before the row's settings are applied, or it would overwrite an audioDelay such as the 100
    // of the ffmpeg row.
    area.mediator.adjustToCurrentAudio();
    apply(area, settings);
    // Asking for the next number does not use it up: the entry added below gets exactly this one.
    // It must be read before the add.
    const int number = AudioModelMediator::nextEntryNumber();
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    const QStringList entry = area.entry(0);
    // Checked ahead of the text so that a lost or extra position fails as a count and not as two
    // long strings that differ somewhere.
    QCOMPARE(entry.size(), AudioQueue::positionCount);
    QCOMPARE(pinned(entry, number), expected);
}

// A track title, a language and a path that hold the queue's own separators
// are carried as values: every later position stays where it is.
void TestAudioQueueAdding::hostileMetadataKeepsPositions()
{
    AudioArea area;
    const QString path = QStringLiteral("/media/a;b ### c/movie.mkv");
    const QString title = QStringLiteral("Director; comments ### part 2");
    // The title holds both kinds of separator, the semicolon between values and the "###" between
    // the items of a list. The language and the folder name hold both as well.
    Facts hostile = withFact(ac3Facts(), QStringLiteral("Title"), title);
    hostile = withFact(hostile, QStringLiteral("Language"), QStringLiteral("eng;1 ### x"));
    auto container = makeContainer(path, {hostile, withFact(aacFacts(), QStringLiteral("Title"), QStringLiteral(";;;"))});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    area.mediator.addAllFromContainer();

    QCOMPARE(area.entries().size(), 2);
    const QStringList first = area.entry(0);
    QCOMPARE(first.size(), AudioQueue::positionCount);
    QCOMPARE(first.at(AudioQueue::Input), path);
    QCOMPARE(first.at(AudioQueue::Title), title);
    QCOMPARE(first.at(AudioQueue::Language), QStringLiteral("eng;1 ### x"));
    QCOMPARE(first.at(AudioQueue::ChannelMapping), QStringLiteral("Front: L C R, Side: L R, LFE"));
    QCOMPARE(first.at(AudioQueue::MkvId), QStringLiteral("2"));
    // A position that should be empty is a good witness too, since a value broken in two would
    // push its text into one further on.
    QCOMPARE(first.at(AudioQueue::TsMuxeRId), QString());
    const QStringList second = area.entry(1);
    QCOMPARE(second.size(), AudioQueue::positionCount);
    // A title made of separators alone is the hardest case: read wrongly, it would turn into
    // several empty values and move the ids after it.
    QCOMPARE(second.at(AudioQueue::Title), QStringLiteral(";;;"));
    QCOMPARE(second.at(AudioQueue::AudioId), QStringLiteral("3"));
    QCOMPARE(second.at(AudioQueue::MkvId), QStringLiteral("3"));
    // The same entry again is recognised as a duplicate despite the escapes.
    area.mediator.addAllFromContainer();
    QCOMPARE(area.entries().size(), 2);
}

void TestAudioQueueAdding::duplicateIsIgnoredButCounted()
{
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    const int first = AudioModelMediator::nextEntryNumber();
    area.mediator.addCurrentAudioToList();
    // The recorder starts after the first add, so what it holds comes from the second one, which
    // is refused.
    MessageRecorder messages;
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    // "+" says why it added nothing, naming the stream as the list shows it.
    QVERIFY2(messages.contains(LOG, QStringLiteral("Not added: the audio list holds movie.mkv, audio 1 (eng")),
             qPrintable(messages.texts(LOG).join(QLatin1Char('\n'))));
    QCOMPARE(area.entry(0).at(AudioQueue::InternalId), QString::number(first));
    // The refused add used up a number as well: with the first entry at n, the next one is n + 2.
    // Numbers may therefore have gaps, and code must not take them for a count of entries.
    QCOMPARE(AudioModelMediator::nextEntryNumber(), first + 2);
    // Another setting is another entry.
    area.mediator.setValue(QStringLiteral("audioTargetBitrate"), QStringLiteral("192"));
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 2);
    QCOMPARE(area.entry(1).at(AudioQueue::BitrateOrQuality), QStringLiteral("192"));
}

void TestAudioQueueAdding::passthroughBesideReencoded_data()
{
    QTest::addColumn<bool>("before");
    QTest::newRow("after") << false;
    QTest::newRow("before") << true;
}

// One press of "+" makes two entries here, and the row decides which of them comes first in the
// list.
void TestAudioQueueAdding::passthroughBesideReencoded()
{
    QFETCH(bool, before);
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("autoAddPassthrough"), true);
    area.mediator.setValue(QStringLiteral("autoAddBefore"), before);
    // Makes sure the mediator kept the value. If one of its rules had taken it back, the order
    // below would be wrong for a reason this test is not about.
    QCOMPARE(area.model.getBool(QStringLiteral("autoAddBefore")), before);
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 2);
    const QStringList passthrough = area.entry(before ? 0 : 1);
    const QStringList reencoded = area.entry(before ? 1 : 0);
    QCOMPARE(passthrough.at(AudioQueue::EncodingMode), QStringLiteral("passthrough"));
    QCOMPARE(reencoded.at(AudioQueue::EncodingMode), QStringLiteral("bitrate"));
    // The re-encoded entry is built first in both orders.
    QVERIFY(passthrough.at(AudioQueue::InternalId).toInt() > reencoded.at(AudioQueue::InternalId).toInt());
}

// The same 64 kbit/s are too little for 5.1 but enough once the stream is mixed down, so the check
// has to look at the channels of the result and not at those of the source.
void TestAudioQueueAdding::ac3BitrateTooLowForChannels_data()
{
    QTest::addColumn<QString>("downMix");
    QTest::addColumn<bool>("added");
    QTest::newRow("don't change") << QStringLiteral("don't change") << false;
    QTest::newRow("Mono") << QStringLiteral("Mono") << true;
    QTest::newRow("toStereo (dpl2)") << QStringLiteral("toStereo (dpl2)") << true;
}

void TestAudioQueueAdding::ac3BitrateTooLowForChannels()
{
    QFETCH(QString, downMix);
    QFETCH(bool, added);
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    area.mediator.setValue(QStringLiteral("upDownMix"), downMix);
    area.mediator.setValue(QStringLiteral("audioTargetBitrate"), QStringLiteral("64"));
    // The bitrate has to have arrived in the model as 64. Had it been replaced by another value,
    // the add could succeed or fail without testing the limit at all.
    QCOMPARE(area.model.getString(QStringLiteral("audioTargetBitrate")), QStringLiteral("64"));
    MessageRecorder messages;
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), added ? 1 : 0);
    // Exactly one popup for a refusal, and none when the entry is made: a warning beside a
    // successful add would fail here too.
    QCOMPARE(messages.containing(POPUP, QStringLiteral("Bitrate is to low")).size(), added ? 0 : 1);
}

// The delay column is what the encoder run is to apply, asSet is what the user typed, and mkvFix
// is a further correction in ms kept apart from both. A qaacVersion of 0.0 stands for a version
// that was not reported. Plain literals may be used for the QString columns, as QtTest converts
// them.
void TestAudioQueueAdding::encoderDelay_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<double>("qaacVersion");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("asSet");
    QTest::addColumn<QString>("mkvFix");

    const QString nero = QStringLiteral("useNeroAAC");
    const QString qaac = QStringLiteral("useQaac");
    const QString profile = QStringLiteral("aacProfile");
    const QString delay = QStringLiteral("audioDelay");
    // Nero's low complexity compensation is 55 ms at 48 kHz: 0 - 55 = -55.
    QTest::newRow("nero, low complexity, 48 kHz, 0 ms")
        << Settings{{profile, QStringLiteral("low complexity")}, {delay, 0}} << 0.0 << "-55" << "0" << "0";
    // An unknown version is treated like an old one, so the compensation of 108 ms applies, and
    // with it the separate 64 ms in mkvFix.
    QTest::newRow("qaac, high efficency, version not reported")
        << Settings{{nero, false}, {qaac, true}, {profile, QStringLiteral("high efficency")}, {delay, 0}} << 0.0
        << "-108" << "0" << "64";
    // This row and the next hold the limit from both sides: 2.11 still gets the 108 and 64 ms,
    // 2.12 gets neither, and the typed 30 goes through as it is.
    QTest::newRow("qaac 2.11 is still compensated")
        << Settings{{nero, false}, {qaac, true}, {profile, QStringLiteral("high efficency")}, {delay, 0}} << 2.11
        << "-108" << "0" << "64";
    QTest::newRow("qaac 2.12 compensates itself")
        << Settings{{nero, false}, {qaac, true}, {profile, QStringLiteral("high efficency")}, {delay, 30}} << 2.12
        << "30" << "30" << "0";
    // The auto profile is settled by the quality and the channels. At quality 20 on stereo it ends
    // at high efficiency, seen by its 97 ms instead of the 55 of low complexity.
    QTest::newRow("nero, auto profile, quality 20 on stereo: HE-AAC")
        << Settings{{profile, QStringLiteral("auto")}, {QStringLiteral("bitrateEncode"), false},
                    {QStringLiteral("audioQuality"), 20}, {QStringLiteral("upDownMix"), QStringLiteral("toStereo")},
                    {delay, 0}}
        << 0.0 << "-97" << "0" << "0";
    // The compensation here is 43 ms: 10 - 43 = -33. The user's 10 is still kept as typed.
    QTest::newRow("fdkaac, auto profile: low complexity")
        << Settings{{nero, false}, {QStringLiteral("useFDKAac"), true}, {profile, QStringLiteral("auto")}, {delay, 10}}
        << 0.0 << "-33" << "10" << "0";
    // With the switch off the typed -20 is also the delay of the entry; the default Nero encoder
    // would otherwise have moved it.
    QTest::newRow("compensation off")
        << Settings{{QStringLiteral("compensateAacEncDelay"), false}, {delay, -20}} << 0.0 << "-20" << "-20" << "0";
    QTest::newRow("ac3 is never compensated")
        << Settings{{QStringLiteral("audioTargetFormat"), QStringLiteral("ac3")}, {delay, 0}} << 0.0 << "0" << "0"
        << "0";
    // The compensated sum is scaled by 25/23.976, about 1.043, and not just the typed -45. Scaling
    // -45 alone gives about -47, and taking 55 off that would end at -102 instead of -103. The
    // value kept for the user stays unscaled.
    QTest::newRow("speed change 25 -> 23.976 scales the compensated delay")
        << Settings{{profile, QStringLiteral("low complexity")}, {delay, -45},
                    {QStringLiteral("changeAudioSpeed"), true}, {QStringLiteral("audioSpeedTo"), 23.976},
                    {QStringLiteral("adjustDelayWithSpeedChange"), true}}
        << 0.0 << "-103" << "-45" << "0";
}

void TestAudioQueueAdding::encoderDelay()
{
    QFETCH(Settings, settings);
    QFETCH(double, qaacVersion);
    QFETCH(QString, delay);
    QFETCH(QString, asSet);
    QFETCH(QString, mkvFix);
    AudioArea area;
    // The source's own delay is emptied, so the numbers come only from the delay of the row and
    // the encoder. Each row sets audioDelay itself for this reason.
    auto container = makeContainer(kQueuedMovie, {withFact(ac3Facts(), QStringLiteral("Video delay"), QString())});
    area.mediator.setAVContainer(container.get());
    // The version has to be known before the add, as the compensation is worked out while the
    // entry is built.
    area.mediator.setQaacVersion(qaacVersion);
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    apply(area, settings);
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    const QStringList entry = area.entry(0);
    // The expected delays hold at this rate only: the same number of samples is another time at
    // another rate, 1024 of them being 21 ms at 48 kHz and 23 ms at 44.1 kHz.
    QCOMPARE(entry.at(AudioQueue::TargetSampleRate), QStringLiteral("48000"));
    QCOMPARE(entry.at(AudioQueue::Delay), delay);
    QCOMPARE(entry.at(AudioQueue::UserDelay), asSet);
    QCOMPARE(entry.at(AudioQueue::MkvDelayFix), mkvFix);
    // Written with up to six significant digits and no trailing zeros, so 0.0 is stored as "0" and
    // 2.12 as "2.12".
    QCOMPARE(entry.at(AudioQueue::QaacVersion), QString::number(qaacVersion, 'g', 6));
}

// The compensation divides by the output rate: a stream without a usable
// rate kept as it is gets the delay as set.
void TestAudioQueueAdding::unknownOutputRateSkipsCompensation()
{
    AudioArea area;
    // The rate of 0 reaches the output only because keepInputSampleRate is set below; otherwise
    // the entry would get a real output rate and the compensation would run.
    auto container = makeContainer(kQueuedMovie, {withFact(ac3Facts(), QStringLiteral("Sample rate"), QStringLiteral("0"))});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("keepInputSampleRate"), true);
    area.mediator.setValue(QStringLiteral("aacProfile"), QStringLiteral("low complexity"));
    MessageRecorder messages;
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    QCOMPARE(area.entry(0).at(AudioQueue::TargetSampleRate), QStringLiteral("0"));
    // At 48 kHz the default Nero encoder with this profile would have made it -95, that is -40 -
    // 55. The entry is still added: a delay that can't be compensated is no reason to refuse the
    // stream.
    QCOMPARE(area.entry(0).at(AudioQueue::Delay), QStringLiteral("-40"));
    QCOMPARE(messages.containing(AUDIO, QStringLiteral("Skipping encoder delay compensation")).size(), 1);
}

void TestAudioQueueAdding::missingAacEncoderAddsNothing()
{
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    // With Nero off the choice falls to ffmpeg's own encoder, and that is the one aacAvailable
    // then rules out. Both are needed for the refusal.
    area.mediator.setValue(QStringLiteral("useNeroAAC"), false);
    area.mediator.setValue(QStringLiteral("aacAvailable"), false);
    MessageRecorder messages;
    area.mediator.addCurrentAudioToList();
    QVERIFY(area.queue().isEmpty());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("FFmpeg does not support aac encoding")).size(), 1);
}

// Without its track id the stream cannot be taken from the Matroska file:
// the pass-through entry is refused rather than stored with an empty id.
void TestAudioQueueAdding::matroskaPassthroughWithoutTrackId()
{
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {withFact(ac3Facts(), QStringLiteral("mkvID"), QString())});
    area.mediator.setAVContainer(container.get());
    MessageRecorder messages;
    // This call makes a pass-through entry by itself, so reencodeAudio need not be set before it.
    area.mediator.addCurrentPassthroughAudioToList();
    QVERIFY(area.queue().isEmpty());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("mkv ID missing for mkv input!!")).size(), 1);
}

void TestAudioQueueAdding::addAllKeepsToChosenLanguages()
{
    AudioArea area;
    // Three streams for three cases: a language that is listed but switched off, one that is
    // switched on, and a stream that names no language.
    auto container = makeContainer(kQueuedMovie, {ac3Facts(), aacFacts(), withFact(aacFacts(), QStringLiteral("Language"), QString())});
    area.mediator.setAVContainer(container.get());
    // Each item is a language with its codes, then true or false for whether it is wanted. English
    // is listed and still left out, so being in the list is not enough; the stream without a
    // language is left out as well.
    area.mediator.setValue(QStringLiteral("limitAudioAllLang"),
                           QStringLiteral("German (ger/deu - de):true ### English (eng - en):false"));
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("auto add (all)"));
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    area.mediator.addAllFromContainer();
    QCOMPARE(area.entries().size(), 1);
    QCOMPARE(area.entry(0).at(AudioQueue::Language), QStringLiteral("ger"));
    // The walk ends on the first stream.
    QCOMPARE(area.model.getString(QStringLiteral("currentAudio")), QStringLiteral("1 - eng"));
}

// The flag belongs to one track per input, not per queue. Two entries from the first file and one
// from the second must therefore come out as true, false, true.
void TestAudioQueueAdding::defaultFlagPerInput()
{
    AudioArea area;
    const QString other = QStringLiteral("/media/other.mkv");
    auto first = makeContainer(other, {ac3Facts()});
    auto second = makeContainer(kQueuedMovie, {ac3Facts()});
    // The inputs are joined with " :*: ", and currentSource counts them from 1, so 1 is the other
    // file and 2 the queued movie.
    area.mediator.setValue(QStringLiteral("multiInput"), other + QLatin1String(" :*: ") + kQueuedMovie);
    area.mediator.setValue(QStringLiteral("mkvDefault"), true);
    area.mediator.setValue(QStringLiteral("currentSource"), 1);
    area.mediator.setValue(QStringLiteral("main_audioHandling"), QStringLiteral("custom"));
    area.mediator.setAVContainer(first.get());
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.addCurrentAudioToList();
    // The change of format keeps the second add from being dropped as a duplicate of the first,
    // which would leave nothing to compare the flag on.
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("ac3"));
    area.mediator.addCurrentAudioToList();
    area.mediator.setValue(QStringLiteral("currentSource"), 2);
    // The container has to be changed together with currentSource, as the entry takes its path and
    // streams from the container.
    area.mediator.setAVContainer(second.get());
    // The default-track rule may have taken the flag back after the first
    // entry; the user asks for it again.
    area.mediator.setValue(QStringLiteral("mkvDefault"), true);
    QVERIFY(area.model.getBool(QStringLiteral("mkvDefault")));
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 3);
    QCOMPARE(area.entry(0).at(AudioQueue::DefaultTrack), QStringLiteral("true"));
    QCOMPARE(area.entry(1).at(AudioQueue::DefaultTrack), QStringLiteral("false"));
    QCOMPARE(area.entry(2).at(AudioQueue::Input), kQueuedMovie);
    QCOMPARE(area.entry(2).at(AudioQueue::DefaultTrack), QStringLiteral("true"));
}

// A TrueHD track with an AC-3 core is addressed by one of two ids. Where the analysis names both
// as "1/2", the core is the first and the whole track the second; where it names a single id, the
// core is the next one, so 3 becomes 4. Taking the core is also noted in the extra position.
void TestAudioQueueAdding::trueHdCore_data()
{
    QTest::addColumn<bool>("reencode");
    QTest::addColumn<QString>("ffmpegId");
    QTest::addColumn<bool>("core");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("extra");
    QTest::newRow("re-encoded, core of 1/2") << true << "1/2" << true << "1" << "downsampleTrueHDtoAC3";
    QTest::newRow("re-encoded, whole of 1/2") << true << "1/2" << false << "2" << "";
    QTest::newRow("pass-through, core after the id") << false << "3" << true << "4" << "downsampleTrueHDtoAC3";
    QTest::newRow("pass-through, whole") << false << "3" << false << "3" << "";
}

void TestAudioQueueAdding::trueHdCore()
{
    QFETCH(bool, reencode);
    QFETCH(QString, ffmpegId);
    QFETCH(bool, core);
    QFETCH(QString, expectedId);
    QFETCH(QString, extra);
    AudioArea area;
    // The analysis names both parts in one format. The entry must carry only "truehd", also in the
    // rows that take the core.
    Facts facts = withFact(ac3Facts(), QStringLiteral("Format"), QStringLiteral("truehd / ac-3"));
    facts = withFact(facts, QStringLiteral("ffmpegID"), ffmpegId);
    auto container = makeContainer(kQueuedMovie, {facts});
    area.mediator.setAVContainer(container.get());
    area.mediator.setValue(QStringLiteral("downsampleTrueHDtoAC3"), core);
    area.mediator.setValue(QStringLiteral("fixInputStreamWithDelayCut"), true);
    area.mediator.setValue(QStringLiteral("reencodeAudio"), reencode);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("flac"));
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    const QStringList entry = area.entry(0);
    QCOMPARE(entry.at(AudioQueue::FFmpegId), expectedId);
    QCOMPARE(entry.at(AudioQueue::AudioExtra), extra);
    QCOMPARE(entry.at(AudioQueue::InputFormat), QStringLiteral("truehd"));
    // delaycut cannot repair TrueHD.
    QCOMPARE(entry.at(AudioQueue::FixInputWithDelayCut), QStringLiteral("false"));
}

// The number at the start of the choice picks the stream by its place, while the AudioID comes
// from the stream's facts. "3 - ger" is therefore index 2, counted from 0, with AudioID 4. A
// stream without a language is listed by its bare number and must be found as well.
void TestAudioQueueAdding::streamChoiceAddressesStream_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("audioId");
    QTest::addColumn<QString>("index");
    QTest::newRow("3 - ger") << QStringLiteral("3 - ger") << QStringLiteral("4") << QStringLiteral("2");
    QTest::newRow("2") << QStringLiteral("2") << QStringLiteral("3") << QStringLiteral("1");
}

void TestAudioQueueAdding::streamChoiceAddressesStream()
{
    QFETCH(QString, choice);
    QFETCH(QString, audioId);
    QFETCH(QString, index);
    AudioArea area;
    // The third stream gets an AudioID of its own. The second and third are both made from
    // aacFacts and would otherwise share one, and picking the wrong stream would go unnoticed.
    auto container = makeContainer(kQueuedMovie, {ac3Facts(), withFact(aacFacts(), QStringLiteral("Language"), QString()),
                                                  withFact(aacFacts(), QStringLiteral("AudioID"), QStringLiteral("4"))});
    area.mediator.setAVContainer(container.get());
    // The choices are checked first: a row whose text is not in this list would say nothing about
    // finding the stream.
    QCOMPARE(area.model.getElements(QStringLiteral("currentAudio")),
             (QStringList{QStringLiteral("1 - eng"), QStringLiteral("2"), QStringLiteral("3 - ger")}));
    area.mediator.setValue(QStringLiteral("currentAudio"), choice);
    area.mediator.adjustToCurrentAudio();
    area.mediator.addCurrentPassthroughAudioToList();
    QCOMPARE(area.entries().size(), 1);
    QCOMPARE(area.entry(0).at(AudioQueue::AudioId), audioId);
    QCOMPARE(area.entry(0).at(AudioQueue::StreamIndex), index);
    QCOMPARE(area.entry(0).at(AudioQueue::StreamCount), QStringLiteral("3"));
}

// The facts of a clip analysed by the real tools become the entries of both
// of its audio tracks.
void TestAudioQueueAdding::analysedClipEntries()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    AudioArea area;
    // The spy is set up before the analysis starts, because a signal sent during the call itself
    // would otherwise be missed.
    QSignalSpy analysing(&area.mediator, &AudioModelMediator::analyzingSeparateAudio);
    area.mediator.analyseInput(clip, queueTool("mplayer"), queueTool("mediainfo"), queueTool("ffmpeg"), queueTool("mkvmerge"));
    // wait() only sees signals that arrive while it runs. If both came during analyseInput it
    // times out with false, and the size is what saves the test; if only one has arrived so far,
    // the next lines wait for the second.
    QVERIFY(analysing.wait(TestTimeouts::ms(60000)) || analysing.size() == 2);
    if (analysing.size() < 2)
        QVERIFY(analysing.wait(TestTimeouts::ms(60000)));
    // The last signal carries false, which marks the end of the analysis. Adding before that would
    // work on a container that is not complete.
    QCOMPARE(analysing.last().at(0).toBool(), false);
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("flac"));
    area.mediator.addAllFromContainer();
    QCOMPARE(area.entries().size(), 2);
    const QStringList first = area.entry(0);
    const QStringList second = area.entry(1);
    QCOMPARE(first.at(AudioQueue::Input), clip);
    // MediaInfo names the languages with their two-letter codes.
    QCOMPARE(first.at(AudioQueue::Language), QStringLiteral("en"));
    QCOMPARE(second.at(AudioQueue::Language), QStringLiteral("de"));
    QCOMPARE(first.at(AudioQueue::Channels), QStringLiteral("2"));
    // Compared in lower case, as the name of this format is not spelled the same way everywhere:
    // the rows of this file have both "AAC" and "aac".
    QCOMPARE(first.at(AudioQueue::InputFormat).toLower(), QStringLiteral("aac"));
    QCOMPARE(second.at(AudioQueue::InputFormat), QStringLiteral("ac3"));
    QCOMPARE(first.at(AudioQueue::InputSampleRate), QStringLiteral("48000"));
    QCOMPARE(first.at(AudioQueue::StreamIndex), QStringLiteral("0"));
    QCOMPARE(second.at(AudioQueue::StreamIndex), QStringLiteral("1"));
    QCOMPARE(first.at(AudioQueue::StreamCount), QStringLiteral("2"));
    // Matroska track ids as mkvmerge counts them, distinct per track.
    QVERIFY(!first.at(AudioQueue::MkvId).isEmpty());
    QVERIFY(first.at(AudioQueue::MkvId) != second.at(AudioQueue::MkvId));
    // A separately analysed file is not the main container.
    QCOMPARE(first.at(AudioQueue::InVideoContainer), QStringLiteral("false"));
}

// AAC made by ffmpeg into mp4 starts one frame (1024 samples, 21 ms at
// 48 kHz) before its sound: the priming its edit list skips. Players start
// the sound with the picture, so the field shows 0 and a typed delay is the
// delay the result plays with; the entry places the stream's first packet
// that much earlier, where the source has it.
void TestAudioQueueAdding::primingIsNoDelay_data()
{
    QTest::addColumn<QString>("packetDelay"); // where the first packet lies, ms
    QTest::addColumn<QString>("priming");     // ms, empty for none
    QTest::addColumn<bool>("reencode");
    QTest::addColumn<int>("shown");           // what the delay field shows
    QTest::addColumn<QString>("format");      // of the stream, as the analysis names it
    QTest::addColumn<QString>("rate");        // Hz
    QTest::addColumn<QString>("file");        // the input's name
    QTest::newRow("AAC with priming, passed through") << "-21" << "21" << false << 0 << "AAC" << "48000" << "movie.mp4";
    QTest::newRow("AAC with priming, encoded to flac") << "-21" << "21" << true << 0 << "AAC" << "48000" << "movie.mp4";
    QTest::newRow("AAC 100 ms late with priming, passed through")
        << "79" << "21" << false << 100 << "AAC" << "48000" << "movie.mp4";
    QTest::newRow("AC-3 40 ms early, no priming") << "-40" << "" << false << -40 << "AAC" << "44100" << "movie.mp4";
    // Matroska names no priming: an AAC stream one frame (1024 samples)
    // before its picture starts with it, as ffmpeg writes and players play.
    QTest::newRow("AAC in Matroska one frame early, 48 kHz")
        << "-21" << "" << false << 0 << "aac" << "48000" << "movie.mkv";
    QTest::newRow("AAC in Matroska one frame early, 44.1 kHz, encoded")
        << "-23" << "" << true << 0 << "aac" << "44100" << "movie.mkv";
    // 40 ms at 48 kHz are 1920 samples, none of the known priming lengths, so the lead is a real
    // delay and stays visible. A rule that dropped any short lead of AAC would fail here.
    QTest::newRow("AAC in Matroska 40 ms early") << "-40" << "" << false << -40 << "aac" << "48000" << "movie.mkv";
    // Other encoders prime longer: 2112 samples (44 ms at 48 kHz) or 2048
    // (46 ms at 44.1 kHz), as mkvmerge keeps an mp4's edit list.
    QTest::newRow("AAC in Matroska 2112 samples early, 48 kHz")
        << "-44" << "" << false << 0 << "aac" << "48000" << "movie.mkv";
    QTest::newRow("AAC in Matroska 2048 samples early, 44.1 kHz, encoded")
        << "-46" << "" << true << 0 << "aac" << "44100" << "movie.mkv";
    // The rows from here on are those where the lead must not be dropped: too long, on the wrong
    // side of the picture, another format or another kind of file.
    QTest::newRow("AAC in Matroska 60 ms early") << "-60" << "" << false << -60 << "aac" << "48000" << "movie.mkv";
    QTest::newRow("AAC in Matroska 21 ms late") << "21" << "" << false << 21 << "aac" << "48000" << "movie.mkv";
    QTest::newRow("AC-3 one AAC frame's time early") << "-21" << "" << false << -21 << "ac3" << "48000" << "movie.mkv";
    QTest::newRow("HE-AAC one frame's time early") << "-21" << "" << false << -21 << "he-aac" << "48000" << "movie.mkv";
    // Opus names its pre-skip (the analysis counts it into the delay, where
    // its first block lies): a lead of one AAC frame's time is its own.
    QTest::newRow("Opus in Matroska one AAC frame's time early")
        << "-21" << "" << false << -21 << "opus" << "48000" << "movie.mkv";
    // Elsewhere a stream may lead its picture by any time.
    QTest::newRow("AAC in MPEG-TS one frame early") << "-21" << "" << false << -21 << "aac" << "48000" << "movie.ts";
    // The file's own note counts, also where it says there is none.
    QTest::newRow("AAC one frame early, its note saying none")
        << "-21" << "0" << false << -21 << "aac" << "48000" << "movie.mkv";
}

void TestAudioQueueAdding::primingIsNoDelay()
{
    QFETCH(QString, packetDelay);
    QFETCH(QString, priming);
    QFETCH(bool, reencode);
    QFETCH(int, shown);
    QFETCH(QString, format);
    QFETCH(QString, rate);
    QFETCH(QString, file);
    AudioArea area;
    Facts facts = withFact(withFact(withFact(aacFacts(), QStringLiteral("Video delay"), packetDelay),
                                    QStringLiteral("Format"), format),
                           QStringLiteral("Sample rate"), rate);
    // An empty column leaves the fact out altogether, while "0" is added as a value.
    if (!priming.isEmpty())
        facts = withFact(facts, QStringLiteral("Priming"), priming);
    // The rows differ in the file's ending alone to tell Matroska, mp4 and MPEG-TS apart, so the
    // name must keep it.
    auto container = makeContainer(QStringLiteral("/media/in put/") + file, {facts});
    area.mediator.setAVContainer(container.get());
    area.mediator.adjustToCurrentAudio();
    // Only the shown value leaves the priming out; the packet delay itself is kept for the entry
    // and checked below as SourceDelay.
    QCOMPARE(area.model.getInt(QStringLiteral("audioDelay")), shown);
    QCOMPARE(area.model.getString(QStringLiteral("videoDelayLabel")), QString::number(shown));

    area.mediator.setValue(QStringLiteral("reencodeAudio"), reencode);
    if (reencode)
        area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("flac"));
    // The user moves the sound by 300 ms from what the field shows. For the stream 100 ms late
    // that is 400; less the 21 of priming the entry holds 379, which is 300 more than its packet
    // delay of 79.
    area.mediator.setValue(QStringLiteral("audioDelay"), shown + 300);
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    const QStringList entry = area.entry(0);
    QCOMPARE(entry.at(AudioQueue::SourceDelay), packetDelay);
    // A pass-through entry leaves the user's delay empty, so there the delay itself has to be
    // read. A re-encoded one may have the encoder's compensation in its delay, and UserDelay is
    // the value without it.
    const QString asSet = reencode ? entry.at(AudioQueue::UserDelay) : entry.at(AudioQueue::Delay);
    // 300 ms later than the source plays it, whatever its priming.
    QCOMPARE(asSet.toInt() - packetDelay.toInt(), 300);
}

// A queued entry selected in the list: the fields show its delay and
// whether it is encoded, and a field the user changes changes that entry
// in its place (the delay, passthrough to opus); with none selected a
// change waits for the next "+".
void TestAudioQueueAdding::selectedEntryTakesTheFields()
{
    AudioArea area;
    QSpinBox delayBox;
    delayBox.setObjectName(QStringLiteral("audioDelaySpinBox"));
    // A spin box goes from 0 to 99 unless told otherwise, and would cut both the 300 typed below
    // and any negative delay.
    delayBox.setRange(-60000, 60000);
    QCheckBox reencodeBox;
    reencodeBox.setObjectName(QStringLiteral("reencodeCheckBox"));
    // Ties the widget to the field, so that the mediator shows values in it and takes the changes
    // made in it as the user's.
    area.mediator.addUiElementForField(QStringLiteral("audioDelay"), &delayBox);
    area.mediator.addUiElementForField(QStringLiteral("reencodeAudio"), &reencodeBox);
    auto container = makeContainer(QStringLiteral("/media/in put/movie.mp4"),
                                   {withFact(withFact(aacFacts(), QStringLiteral("Video delay"), QStringLiteral("-21")),
                                             QStringLiteral("Priming"), QStringLiteral("21"))});
    area.mediator.setAVContainer(container.get());
    area.mediator.adjustToCurrentAudio();
    area.mediator.setValue(QStringLiteral("reencodeAudio"), false);
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    // Kept to tell at the end whether the entry was changed in place or replaced by a new one.
    const QString number = area.entry(0).at(AudioQueue::InternalId);

    // Not selected: the entry stays as it was added.
    delayBox.setValue(300);
    QCOMPARE(area.entry(0).at(AudioQueue::Delay), QStringLiteral("-21"));

    // Set up after the add, so it counts only the times an existing entry is built again.
    QSignalSpy rebuilt(&area.mediator, &AudioModelMediator::entryRebuilt);
    area.mediator.showEntry(0);
    QCOMPARE(area.mediator.selectedEntry(), 0);
    // The box still held the 300 from above. Selecting the entry brings it back to 0, the entry's
    // -21 with its 21 ms of priming added.
    QCOMPARE(delayBox.value(), 0);
    QVERIFY(!reencodeBox.isChecked());
    delayBox.setValue(300);
    QCOMPARE(area.entries().size(), 1);
    // 300 as typed, less the 21 ms of priming: the entry stores where the first packet has to lie.
    QCOMPARE(area.entry(0).at(AudioQueue::Delay), QStringLiteral("279"));
    QCOMPARE(area.entry(0).at(AudioQueue::EncodingMode), QStringLiteral("passthrough"));
    // One change by the user must rebuild the entry once. Setting the fields while showing the
    // entry must not count as a change.
    QCOMPARE(rebuilt.size(), 1);
    QCOMPARE(rebuilt.at(0).at(0).toInt(), 0);

    reencodeBox.setChecked(true);
    area.mediator.setValue(QStringLiteral("audioTargetFormat"), QStringLiteral("opus"));
    // The format is chosen by the user too: it makes the entry anew.
    QComboBox formatBox;
    formatBox.setObjectName(QStringLiteral("audioTargetFormatComboBox"));
    area.mediator.addUiElementForField(QStringLiteral("audioTargetFormat"), &formatBox);
    // The box is new and empty; this fills it with the formats, which findText needs.
    area.mediator.updateCompleteUI();
    const int opus = formatBox.findText(QStringLiteral("opus"));
    QVERIFY(opus >= 0);
    // A combo box reports a change only when its index really changes, and it may already stand on
    // opus. Going to another format first makes sure that the choice of opus is noticed.
    formatBox.setCurrentIndex(opus == 0 ? 1 : 0);
    formatBox.setCurrentIndex(opus);
    QCOMPARE(area.entries().size(), 1);
    const QStringList entry = area.entry(0);
    QCOMPARE(entry.at(AudioQueue::TargetFormat), QStringLiteral("opus"));
    QVERIFY(entry.at(AudioQueue::EncodingMode) != QLatin1String("passthrough"));
    // The delay typed while the entry was passed through is still there after the change to
    // encoding, now as the user's delay.
    QCOMPARE(entry.at(AudioQueue::UserDelay), QStringLiteral("279"));
    QCOMPARE(entry.at(AudioQueue::InternalId), number);

    // Another stream chosen: the fields no longer speak for the entry.
    area.mediator.showEntry(-1);
    delayBox.setValue(50);
    QCOMPARE(area.entry(0).at(AudioQueue::UserDelay), QStringLiteral("279"));
}

// A queued entry selected in the list shows its channels and its rate or
// quality in the fields, as it shows its delay and format, whatever the
// fields said before; selecting it changes nothing of it.
void TestAudioQueueAdding::selectedEntryShowsItsRateAndChannels_data()
{
    QTest::addColumn<Settings>("settings"); // the entry is added with these
    QTest::addColumn<QString>("field");     // that holds its rate or quality
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("bitrate");
    QTest::addColumn<QString>("mix");
    const QString format = QStringLiteral("audioTargetFormat");
    const QString mix = QStringLiteral("upDownMix");
    QTest::newRow("ac3 at 384 kbit/s, 5.1 kept")
        << Settings{{format, QStringLiteral("ac3")}, {QStringLiteral("bitrateEncode"), true},
                    {mix, QStringLiteral("don't change")}, {QStringLiteral("audioTargetBitrate"), QStringLiteral("384")}}
        << "audioTargetBitrate" << "384" << true << "don't change";
    QTest::newRow("aac at 160 kbit/s, to stereo")
        << Settings{{format, QStringLiteral("aac")}, {QStringLiteral("useNeroAAC"), false},
                    {QStringLiteral("bitrateEncode"), true}, {mix, QStringLiteral("toStereo")},
                    {QStringLiteral("audioTargetBitrate"), QStringLiteral("160")}}
        << "audioTargetBitrate" << "160" << true << "toStereo";
    QTest::newRow("mp3 by lame at quality 2, mono")
        << Settings{{format, QStringLiteral("mp3")}, {QStringLiteral("useLame"), true},
                    {QStringLiteral("bitrateEncode"), false}, {mix, QStringLiteral("Mono")},
                    {QStringLiteral("lameVBR"), 2}}
        << "lameVBR" << "2" << false << "Mono";
    QTest::newRow("opus at 96 kbit/s, to stereo (dpl2)")
        << Settings{{format, QStringLiteral("opus")}, {QStringLiteral("bitrateEncode"), true},
                    {mix, QStringLiteral("toStereo (dpl2)")}, {QStringLiteral("opusTargetBitrate"), 96}}
        << "opusTargetBitrate" << "96" << true << "toStereo (dpl2)";
    QTest::newRow("flac at level 8")
        << Settings{{format, QStringLiteral("flac")}, {mix, QStringLiteral("don't change")},
                    {QStringLiteral("flacCompLevel"), 8}}
        << "flacCompLevel" << "8" << false << "don't change";
}

void TestAudioQueueAdding::selectedEntryShowsItsRateAndChannels()
{
    QFETCH(Settings, settings);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, bitrate);
    QFETCH(QString, mix);
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.adjustToCurrentAudio();
    area.mediator.setValue(QStringLiteral("reencodeAudio"), true);
    apply(area, settings);
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    // The whole entry is kept as text, so that a change to any of its positions would be found at
    // the end.
    const QString added = area.entries().first();
    // Other settings in the fields, none of them the entry's.
    area.mediator.showEntry(-1);
    // No row uses any of these values, and the mode is turned round. A field that still shows one
    // of them afterwards was not filled from the entry.
    apply(area, {{QStringLiteral("upDownMix"), QStringLiteral("toStereo (dpl)")},
                 {QStringLiteral("bitrateEncode"), !bitrate},
                 {QStringLiteral("audioTargetBitrate"), QStringLiteral("64")},
                 {QStringLiteral("opusTargetBitrate"), 24},
                 {QStringLiteral("lameVBR"), 7},
                 {QStringLiteral("flacCompLevel"), 1}});
    area.mediator.showEntry(0);
    QCOMPARE(area.mediator.selectedEntry(), 0);
    QCOMPARE(area.model.getString(QStringLiteral("upDownMix")), mix);
    QCOMPARE(area.model.getString(field), value);
    // For flac the mode says nothing, so its state after the selection is left open.
    if (field != QLatin1String("flacCompLevel"))
        QCOMPARE(area.model.getBool(QStringLiteral("bitrateEncode")), bitrate);
    QCOMPARE(area.entries().first(), added);
}

// Where the fields can't change the selected entry, the log says so: an
// entry of an input the tab does not show, and settings that make no entry
// of its stream (an AC-3 5.1 entry at 64 kbit/s); the entry stays as it was.
void TestAudioQueueAdding::selectedEntryTheFieldsCantChangeSaysSo()
{
    AudioArea area;
    auto container = makeContainer(kQueuedMovie, {ac3Facts()});
    area.mediator.setAVContainer(container.get());
    area.mediator.adjustToCurrentAudio();
    apply(area, {{QStringLiteral("reencodeAudio"), true},
                 {QStringLiteral("audioTargetFormat"), QStringLiteral("ac3")},
                 {QStringLiteral("upDownMix"), QStringLiteral("don't change")},
                 {QStringLiteral("audioTargetBitrate"), QStringLiteral("384")}});
    area.mediator.addCurrentAudioToList();
    QCOMPARE(area.entries().size(), 1);
    const QString added = area.queue();

    QComboBox bitrateBox;
    bitrateBox.setObjectName(QStringLiteral("audioTargetBitrateComboBox"));
    area.mediator.addUiElementForField(QStringLiteral("audioTargetBitrate"), &bitrateBox);
    area.mediator.updateCompleteUI();
    // Selected before the recorder starts, so that the messages seen are those of the change and
    // not of the selection.
    area.mediator.showEntry(0);
    QCOMPARE(area.mediator.selectedEntry(), 0);
    MessageRecorder messages;
    // findText gives -1 for a text that is not there, and setting that index would merely empty
    // the box. The check makes sure that 64 is really chosen.
    QVERIFY(bitrateBox.findText(QStringLiteral("64")) >= 0);
    // 64 kbit/s are refused for 5.1 ac3, as in ac3BitrateTooLowForChannels, so no new entry can
    // take the place of the one at 384.
    bitrateBox.setCurrentIndex(bitrateBox.findText(QStringLiteral("64")));
    QVERIFY(messages.contains(LOG, QStringLiteral("The selected audio entry stays as it was")));
    QCOMPARE(area.queue(), added);

    // The entry selected while the tab shows another input.
    area.mediator.showEntry(-1);
    auto other = makeContainer(QStringLiteral("/media/other.mkv"), {ac3Facts()});
    area.mediator.setAVContainer(other.get());
    area.mediator.adjustToCurrentAudio();
    // A queue of several inputs keeps it.
    area.model.setValue(QStringLiteral("audioQueue"), added);
    area.mediator.showEntry(0);
    // The selection is refused, not just made without effect: with -1 the fields speak for no
    // entry, and later changes can't reach one of another file.
    QCOMPARE(area.mediator.selectedEntry(), -1);
    QVERIFY2(messages.contains(LOG, QStringLiteral("is a stream of /media/in put/movie.mkv, which the Audio tab")),
             qPrintable(messages.texts(LOG).join(QLatin1Char('\n'))));
    QCOMPARE(area.queue(), added);
    // Locals are destroyed in reverse order, so both containers go before the area. Taking the
    // container away first leaves the mediator without a pointer to either.
    area.mediator.setAVContainer(nullptr);
}

// Makes the main function with an application object, which the spin box, check box and combo
// boxes need. The moc file is included after it because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_MAIN(TestAudioQueueAdding)
#include "tst_audioqueueadding.moc"
