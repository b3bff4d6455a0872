// The calculator's model: its fields, and how it mirrors the main tab,
// filtering, audio, subtitle and encoder models it watches.

#include "calls/calculator/CalculationService.h"
#include "calls/calculator/CalculatorModel.h"
#include "core/messaging/MessageTypes.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

// A model of another area, named as the calculator knows it, holding the
// fields a test gives it; it records what reaches its update slot.
class StandInModel : public VidraxModel
{
public:
    // The rows pass names such as "x264Model" or "MainTabModel", and the same field, bitrate for
    // one, is mirrored or ignored depending on that name. It therefore has to be set before the
    // calculator watches the model or adjusts to it.
    explicit StandInModel(const QString &name) { setObjectName(name); }

    // Picks the kind of field from the type the QVariant holds, not from the field's name. A
    // caller must write 350.5 to get a double field, as 350 would make an int field. Text literals
    // and an empty QString become string fields.
    void addField(const QString &field, const QVariant &value)
    {
        switch (value.userType()) {
        case QMetaType::Int:
            // The low bound lets currentSourceTitle hold -1 and -4, which the main tab rows need,
            // and the high one leaves room for bitrates such as 8000.
            addRangeField(field, value.toInt(), -100, 300000, 1);
            break;
        case QMetaType::Double:
            // The step of 0.001 fits 23.976, the finest value the rows use.
            addDoubleRangeField(field, value.toDouble(), 0.0, 1000.0, 0.001);
            break;
        case QMetaType::Bool:
            addBoolField(field, value.toBool());
            break;
        default:
            addStringField(field, value.toString());
        }
    }

    // Left empty so that the fields stay as the test set them.
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override
    {
        // A call without a model is not recorded, so the list holds just the updates that came
        // with a sender.
        if (model)
            updates << changes;
    }

    // One set of field names per recorded call, oldest first. last() is therefore the latest
    // update, and an empty list means that no model has reported a change to this one.
    QList<QSet<QString>> updates;
};

// A value of the field's own kind that differs from the one given, so that
// setting the given one is a change.
QVariant otherValue(const QVariant &value)
{
    // Each branch has a spare value for the case that the given one equals the first choice: 3
    // gives 7, but 7 gives 8. The numbers also lie inside the ranges of StandInModel::addField(),
    // so a field can start with them.
    switch (value.userType()) {
    case QMetaType::Int:
        return value.toInt() == 7 ? 8 : 7;
    case QMetaType::Double:
        return value.toDouble() == 7.5 ? 8.5 : 7.5;
    case QMetaType::Bool:
        return !value.toBool();
    default:
        return value.toString() == QLatin1String("other") ? QStringLiteral("another") : QStringLiteral("other");
    }
}

using Values = QMap<QString, QVariant>;

// Copies the values, so a snapshot stays as it was while the model goes on changing. QMap sorts by
// field name, which lets two lists of keys be compared directly later on.
Values valuesOf(const VidraxModel &model)
{
    Values values;
    for (const QString &field : model.fieldNames())
        values.insert(field, model.getValue(field));
    return values;
}

// The fields whose value differs, with their new values.
Values changedValues(const Values &before, const Values &after)
{
    Values changed;
    // Walks the later snapshot, so a field found in the earlier one alone would not be reported.
    // Both snapshots here come from the same calculator.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

// The result fields follow from the calculation, not from the mirrors.
Values withoutResults(Values values)
{
    // The map is passed by value, so the caller's copy keeps its results. Without this step a row
    // that mirrors a bitrate could also show a new file size and fail its comparison of keys.
    values.remove(QStringLiteral("calculatedBitrate"));
    values.remove(QStringLiteral("calculatedFilesize"));
    return values;
}

} // namespace

// addColumn() and QFETCH need a type that Qt's meta-type system knows. The macro has to stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Values)

class TestCalculatorModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, and after each data row of those that have a
    // table.
    void cleanup();

    void newCalculator();
    void fieldsKeepTheirRanges();
    // Qt Test pairs the two by name: the function ending in _data fills a table, and its partner
    // then runs once per row. Renaming one without the other breaks the pair.
    void mirrorsChangedFields_data();
    void mirrorsChangedFields();
    void adjustsToWholeModels_data();
    void adjustsToWholeModels();
    void watchModelFlowsIntoTheCalculatorOnly();
    void watchModelBothWaysLetsEncodersReadTheResults();
    void audioQueueChangeRecalculatesOnce();
    void tsMuxeRVersionReachesTheM2tsOverheads();
};

void TestCalculatorModel::cleanup()
{
    // The service is one shared instance that outlives each test's calculator. A version left
    // behind by the tsMuxeR test would change the m2ts sizes of whatever runs next.
    CalculationService::instance()->setTsMuxeRVersion(QString());
}

void TestCalculatorModel::newCalculator()
{
    CalculatorModel model;
    QCOMPARE(model.objectName(), QStringLiteral("CalculatorModel"));
    QCOMPARE(model.getDouble(QStringLiteral("calculatedFilesize")), 700.0);
    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), 0);
    QCOMPARE(model.getDouble(QStringLiteral("filter_frameRate")), 25.0);
    QCOMPARE(model.getInt(QStringLiteral("currentInput")), 1);
    QCOMPARE(model.getString(QStringLiteral("main_currentContainer")), QStringLiteral("mp4"));
    QCOMPARE(model.getString(QStringLiteral("main_videoHandling")), QStringLiteral("x264"));
    QCOMPARE(model.getString(QStringLiteral("main_audioHandling")), QStringLiteral("ignore"));
    // prefixes and modes run in parallel: index 3 pairs "cuda" with "variable bitrate minq
    // (1-pass)". A new encoder needs an entry in both lists at the same place, and the index test
    // for B-frames below has to follow.
    const QStringList prefixes = {"x264", "xvid", "vp8", "cuda", "x265"};
    const QStringList modes = {"specific filesize/bitrate (2-pass)", "specific filesize/bitrate (2-pass)",
                               "specific filesize/bitrate (2-pass)", "variable bitrate minq (1-pass)",
                               "average bitrate (1-pass)"};
    for (int i = 0; i < prefixes.size(); ++i) {
        const QString prefix = prefixes.at(i) + QLatin1Char('_');
        QCOMPARE(model.getInt(prefix + "bitrate"), 1500);
        QCOMPARE(model.getBool(prefix + "preferBitrate"), true);
        QCOMPARE(model.getString(prefix + "targetSizeMode"), QStringLiteral("custom"));
        QCOMPARE(model.getDouble(prefix + "targetSize"), 700.0);
        QCOMPARE(model.getString(prefix + "encodingTyp"), modes.at(i));
        const bool hasBFrames = i != 2 && i != 3; // VP8/VP9 and CUDA H.264 have none
        QCOMPARE(model.hasField(prefix + "maxBFrames"), hasBFrames);
    }
    // QStringList compares in order, so this pins the sequence of the names as well as the set.
    QCOMPARE(model.excludedFields(),
             QStringList({"filter_frameCount", "filter_frameRate", "inputVideoFramecount", "audio_queue",
                          "subtitle_queue", "main_currentContainer", "main_videoHandling", "main_audioHandling"}));
}

// A value outside a field's range is refused as a whole, not clamped to the nearest bound: the
// field keeps what it held before.
void TestCalculatorModel::fieldsKeepTheirRanges()
{
    CalculatorModel model;
    // One above the highest frame count, so the field stays at its starting 0. The next step shows
    // that 20,736,000 itself is still accepted.
    model.setValue(QStringLiteral("filter_frameCount"), 20736001);
    QCOMPARE(model.getInt(QStringLiteral("filter_frameCount")), 0);
    model.setValue(QStringLiteral("filter_frameCount"), 20736000);
    QCOMPARE(model.getInt(QStringLiteral("filter_frameCount")), 20736000);
    model.setValue(QStringLiteral("filter_frameRate"), 0.5);
    QCOMPARE(model.getDouble(QStringLiteral("filter_frameRate")), 25.0);
    // 15 is refused and the starting 1500 remains; clamping would have left some other number
    // here.
    model.setValue(QStringLiteral("x264_bitrate"), 15);
    QCOMPARE(model.getInt(QStringLiteral("x264_bitrate")), 1500);
    model.setValue(QStringLiteral("x264_maxBFrames"), 17);
    QCOMPARE(model.getInt(QStringLiteral("x264_maxBFrames")), 0);
}

void TestCalculatorModel::mirrorsChangedFields_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // The complete set of calculator fields expected to change, apart from the results. An empty
    // map says that nothing may change. A value here must differ from the calculator's starting
    // one, or the comparison of snapshots would not see it.
    QTest::addColumn<Values>("mirrored");

    QTest::newRow("x264 B-frames") << "x264Model" << "maxBFrames" << QVariant(3)
                                   << Values{{"x264_maxBFrames", 3}};
    QTest::newRow("Xvid B-frames") << "xvidModel" << "maxBFrames" << QVariant(2)
                                   << Values{{"xvid_maxBFrames", 2}};
    // x265 names its field bframes where x264 and Xvid say maxBFrames, yet all three end in a
    // field called maxBFrames on the calculator's side.
    QTest::newRow("x265 B-frames") << "x265Model" << "bframes" << QVariant(4) << Values{{"x265_maxBFrames", 4}};
    QTest::newRow("CUDA bitrate") << "cudaH264Model" << "bitrate" << QVariant(8000) << Values{{"cuda_bitrate", 8000}};
    QTest::newRow("VP8 target size") << "VP8Model" << "targetSize" << QVariant(350.5)
                                     << Values{{"vp8_targetSize", 350.5}};
    QTest::newRow("x264 prefer file size") << "x264Model" << "preferBitrate" << QVariant(false)
                                           << Values{{"x264_preferBitrate", false}};
    QTest::newRow("Xvid mode") << "xvidModel" << "encodingTyp" << QVariant("average bitrate (1-pass)")
                               << Values{{"xvid_encodingTyp", "average bitrate (1-pass)"}};
    QTest::newRow("x265 target size mode") << "x265Model" << "targetSizeMode" << QVariant("1 CD")
                                           << Values{{"x265_targetSizeMode", "1 CD"}};
    QTest::newRow("main tab: source -1 is 0") << "MainTabModel" << "currentSourceTitle" << QVariant(-1)
                                              << Values{{"currentInput", 0}};
    QTest::newRow("main tab: source 3") << "MainTabModel" << "currentSourceTitle" << QVariant(3)
                                        << Values{{"currentInput", 3}};
    QTest::newRow("main tab: video handling") << "MainTabModel" << "videoHandling" << QVariant("x265")
                                              << Values{{"main_videoHandling", "x265"}};
    QTest::newRow("main tab: mov is kept") << "MainTabModel" << "currentContainer" << QVariant("mov")
                                           << Values{{"main_currentContainer", "mov"}};
    QTest::newRow("main tab: audio handling") << "MainTabModel" << "audioHandling" << QVariant("custom")
                                              << Values{{"main_audioHandling", "custom"}};
    QTest::newRow("main tab: input") << "MainTabModel" << "input" << QVariant("/a.mkv :*: /b.mkv")
                                     << Values{{"multiSource", "/a.mkv :*: /b.mkv"}};
    QTest::newRow("main tab: other fields") << "MainTabModel" << "bitrate" << QVariant(8000) << Values{};
    QTest::newRow("filtering: frame rate") << "FilteringModel" << "outputFramerate" << QVariant(23.976)
                                           << Values{{"filter_frameRate", 23.976}};
    QTest::newRow("filtering: frame count") << "FilteringModel" << "outputFramecount" << QVariant(1234)
                                            << Values{{"filter_frameCount", 1234}};
    QTest::newRow("filtering: other fields") << "FilteringModel" << "bitrate" << QVariant(8000) << Values{};
    QTest::newRow("audio queue") << "AudioModel" << "audioQueue" << QVariant("a;1;aac")
                                 << Values{{"audio_queue", "a;1;aac"}};
    QTest::newRow("subtitle queue") << "SubtitleModel" << "subtitleQueue" << QVariant("s.srt:*,*:false")
                                    << Values{{"subtitle_queue", "s.srt:*,*:false"}};
    // A changed audioQueue is taken even from a model that is not the AudioModel. Adjusting to a
    // whole model is stricter: there the row for "AudioTabModel" expects nothing.
    QTest::newRow("audio queue of any model") << "GlobalDataModel" << "audioQueue" << QVariant("q")
                                              << Values{{"audio_queue", "q"}};
    QTest::newRow("an encoder the calculator doesn't serve") << "KvazaarModel" << "bitrate" << QVariant(8000)
                                                             << Values{};
    QTest::newRow("no B-frames of another encoder") << "KvazaarModel" << "maxBFrames" << QVariant(3) << Values{};
    // The calculator has no vp8_maxBFrames field, so there is no place for this value to go.
    QTest::newRow("VP8 B-frames land nowhere") << "VP8Model" << "maxBFrames" << QVariant(3) << Values{};
    QTest::newRow("x264 bframes land nowhere") << "x264Model" << "bframes" << QVariant(3) << Values{};
}

void TestCalculatorModel::mirrorsChangedFields()
{
    QFETCH(QString, modelName);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(Values, mirrored);
    CalculatorModel calculator;
    StandInModel other(modelName);
    // The field starts with a different value, so the set() below is a real change. For the row
    // with 3 B-frames it goes from 7 to 3.
    other.addField(field, otherValue(value));
    calculator.watchModel(&other);
    // Taken after watchModel(), so anything that call itself may write is part of the starting
    // point and not counted as a result of the change.
    const Values before = valuesOf(calculator);
    other.set(field, QStringLiteral("value"), value);
    QCOMPARE(other.getValue(field), value);
    const Values changed = withoutResults(changedValues(before, valuesOf(calculator)));
    // Both maps are sorted by key, so the order in which a row lists its fields does not matter.
    // An additional changed field fails here just as an absent one does.
    QCOMPARE(changed.keys(), mirrored.keys());
    for (auto it = mirrored.cbegin(); it != mirrored.cend(); ++it) {
        // Doubles go through QCOMPARE's tolerant comparison. The rest are compared as text, so a
        // row may hold a value in another type than the field does, as long as both read the same,
        // such as 3 and "3".
        if (it.value().userType() == QMetaType::Double)
            QCOMPARE(changed.value(it.key()).toDouble(), it.value().toDouble());
        else
            QCOMPARE(changed.value(it.key()).toString(), it.value().toString());
    }
}

void TestCalculatorModel::adjustsToWholeModels_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<Values>("fields");
    QTest::addColumn<QStringList>("written"); // in the order written

    // Holds both maxBFrames 3 and bframes 4, so that a model reading the wrong one of the two is
    // noticed. Its other values differ from a new calculator's, because an unchanged field would
    // send no signal and be absent from the written list.
    const Values encoder = {{"bitrate", 4000},        {"encodingTyp", "specific filesize/bitrate (1st pass)"},
                            {"targetSizeMode", "1 CD"}, {"targetSize", 350.5},
                            {"preferBitrate", false},  {"maxBFrames", 3},
                            {"bframes", 4}};
    QTest::newRow("audio model") << "AudioModel" << Values{{"audioQueue", "a;1;aac"}} << QStringList{"audio_queue"};
    QTest::newRow("no audio tab model") << "AudioTabModel" << Values{{"audioQueue", "a;1;aac"}} << QStringList{};
    QTest::newRow("subtitle model") << "SubtitleModel" << Values{{"subtitleQueue", "s.srt"}}
                                    << QStringList{"subtitle_queue"};
    // currentInput starts at 1 and -4 turns into 0, so it counts as written. The bitrate of 3 is
    // there to be ignored.
    QTest::newRow("main tab") << "MainTabModel"
                              << Values{{"videoHandling", "Xvid"}, {"audioHandling", "custom"},
                                        {"currentContainer", "mkv"}, {"input", "/a.mkv"},
                                        {"currentSourceTitle", -4}, {"bitrate", 3}}
                              << QStringList{"main_videoHandling", "main_audioHandling", "main_currentContainer",
                                             "multiSource", "currentInput"};
    QTest::newRow("filtering") << "FilteringModel" << Values{{"outputFramecount", 1000}, {"outputFramerate", 23.976}}
                               << QStringList{"filter_frameCount", "filter_frameRate"};
    QTest::newRow("x264") << "x264Model" << encoder
                          << QStringList{"x264_bitrate", "x264_encodingTyp", "x264_targetSizeMode", "x264_maxBFrames",
                                         "x264_targetSize", "x264_preferBitrate"};
    QTest::newRow("Xvid") << "xvidModel" << encoder
                          << QStringList{"xvid_bitrate", "xvid_encodingTyp", "xvid_targetSizeMode", "xvid_maxBFrames",
                                         "xvid_targetSize", "xvid_preferBitrate"};
    // The mode is replaced in a copy, because the VP8 row further down still uses the original
    // map. The new mode differs from the "average bitrate (1-pass)" that x265 starts with.
    Values x265 = encoder;
    x265.insert(QStringLiteral("encodingTyp"), QStringLiteral("constant quantizer (1-pass)"));
    QTest::newRow("x265") << "x265Model" << x265
                          << QStringList{"x265_bitrate", "x265_encodingTyp", "x265_targetSizeMode", "x265_maxBFrames",
                                         "x265_targetSize", "x265_preferBitrate"};
    // The source holds both B-frame fields, but the list has none, as the calculator keeps no
    // B-frame count for VP8.
    QTest::newRow("VP8") << "VP8Model" << encoder
                         << QStringList{"vp8_bitrate", "vp8_encodingTyp", "vp8_targetSizeMode", "vp8_targetSize",
                                        "vp8_preferBitrate"};
    Values cuda = encoder;
    cuda.insert(QStringLiteral("encodingTyp"), QStringLiteral("constant bitrate (1-pass)"));
    QTest::newRow("CUDA H.264 like the others") << "cudaH264Model" << cuda
                                                << QStringList{"cuda_bitrate", "cuda_encodingTyp",
                                                               "cuda_targetSizeMode", "cuda_targetSize",
                                                               "cuda_preferBitrate"};
    QTest::newRow("any other model") << "GlobalDataModel" << encoder << QStringList{};
}

void TestCalculatorModel::adjustsToWholeModels()
{
    QFETCH(QString, modelName);
    QFETCH(Values, fields);
    QFETCH(QStringList, written);
    StandInModel other(modelName);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        other.addField(it.key(), it.value());
    CalculatorModel calculator;
    QStringList order;
    // Must be connected before adjustToModel(), which sends the signals. A QSet has no order of
    // its own, so comparing with an exact sequence relies on the mirrored fields being reported
    // one per signal.
    connect(&calculator, &VidraxModel::changed, this, [&order](const VidraxModel *, const QSet<QString> &changes) {
        for (const QString &field : changes) {
            // Results recalculated along the way are reported through the same signal and would
            // otherwise appear between the mirrored fields.
            if (!field.startsWith(QLatin1String("calculated")))
                order << field;
        }
    });
    // Called directly and without watchModel(), so what arrives comes from reading the whole model
    // and not from a change signal.
    calculator.adjustToModel(&other);
    QCOMPARE(order, written);
    if (modelName == QLatin1String("FilteringModel"))
        QCOMPARE(calculator.getDouble(QStringLiteral("filter_frameRate")), 23.976);
    if (modelName == QLatin1String("MainTabModel")) {
        QCOMPARE(calculator.getInt(QStringLiteral("currentInput")), 0);
        QCOMPARE(calculator.getString(QStringLiteral("main_currentContainer")), QStringLiteral("mkv"));
    }
    // 4 is the value of bframes; 3 would mean that maxBFrames had been read instead.
    if (modelName == QLatin1String("x265Model"))
        QCOMPARE(calculator.getInt(QStringLiteral("x265_maxBFrames")), 4);
    // Leaves just the encoder rows: the audio, subtitle and filtering rows have no bitrate,
    // GlobalDataModel writes nothing, and the main tab is excluded by name.
    if (modelName.endsWith(QLatin1String("Model")) && !written.isEmpty() && fields.contains(QStringLiteral("bitrate"))
        && modelName != QLatin1String("MainTabModel")) {
        // Takes the part before the first underscore, so "x264_bitrate" gives "x264" and one set
        // of checks serves all the encoder rows.
        const QString prefix = written.first().section(QLatin1Char('_'), 0, 0);
        QCOMPARE(calculator.getInt(prefix + "_bitrate"), 4000);
        QCOMPARE(calculator.getDouble(prefix + "_targetSize"), 350.5);
        QCOMPARE(calculator.getBool(prefix + "_preferBitrate"), false);
        QCOMPARE(calculator.getString(prefix + "_targetSizeMode"), QStringLiteral("1 CD"));
    }
}

void TestCalculatorModel::watchModelFlowsIntoTheCalculatorOnly()
{
    CalculatorModel calculator;
    StandInModel subtitles(QStringLiteral("SubtitleModel"));
    subtitles.addField(QStringLiteral("subtitleQueue"), QString());
    calculator.watchModel(&subtitles);
    subtitles.setValue(QStringLiteral("subtitleQueue"), QStringLiteral("s.srt:*,*:true"));
    QCOMPARE(calculator.getString(QStringLiteral("subtitle_queue")), QStringLiteral("s.srt:*,*:true"));
    // A change on the calculator's own side. With one-way watching it must not travel back to the
    // subtitle model.
    calculator.setValue(QStringLiteral("calculatedBitrate"), 1234);
    QVERIFY(subtitles.updates.isEmpty());
}

void TestCalculatorModel::watchModelBothWaysLetsEncodersReadTheResults()
{
    CalculatorModel calculator;
    // 2500 frames at the starting 25 fps make 100 seconds, which gives the bitrate a length from
    // which a file size can follow.
    calculator.setValue(QStringLiteral("filter_frameCount"), 2500);
    StandInModel x264(QStringLiteral("x264Model"));
    x264.addField(QStringLiteral("bitrate"), 1500);
    x264.addField(QStringLiteral("preferBitrate"), true);
    calculator.watchModelBothWays(&x264);

    x264.setValue(QStringLiteral("bitrate"), 5000);
    QCOMPARE(calculator.getInt(QStringLiteral("x264_bitrate")), 5000);
    // The new bitrate gave a new file size, which the encoder model is told of.
    QVERIFY(!x264.updates.isEmpty());
    // The last update has to name the result, so the encoder hears of the new size after its own
    // bitrate has gone in. At 5000 kbit/s, 100 seconds of video are 62,500,000 bytes, about 60 MB
    // and far from the starting 700.
    QVERIFY(x264.updates.last().contains(QStringLiteral("calculatedFilesize")));
    QVERIFY(calculator.getDouble(QStringLiteral("calculatedFilesize")) != 700.0);
}

void TestCalculatorModel::audioQueueChangeRecalculatesOnce()
{
    CalculatorModel calculator;
    calculator.setValue(QStringLiteral("filter_frameCount"), 2500);
    StandInModel audio(QStringLiteral("AudioModel"));
    audio.addField(QStringLiteral("audioQueue"), QString());
    calculator.watchModel(&audio);
    // Created after the setup, so a calculation caused by the frame count above is not counted.
    MessageRecorder messages;
    // 128 kbit/s over 100 seconds are 1,600,000 bytes, the audio size looked for in the messages
    // below.
    audio.setValue(QStringLiteral("audioQueue"), QStringLiteral("in.mkv;1;aac;2;bitrate;128;ffmpeg;;48000"));
    QCOMPARE(messages.containing(CALCULATION, QStringLiteral("updateBitrateOrSize got triggered")).size(), 1);
    // x264 2-pass preferring bitrate: the file size now holds the audio.
    QVERIFY(messages.texts(CALCULATION).contains(QStringLiteral(" audio size: 1600000")));
}

void TestCalculatorModel::tsMuxeRVersionReachesTheM2tsOverheads()
{
    CalculatorModel calculator;
    calculator.setValue(QStringLiteral("main_currentContainer"), QStringLiteral("m2ts"));
    calculator.setValue(QStringLiteral("filter_frameCount"), 2500);
    calculator.setValue(QStringLiteral("x264_bitrate"), 5000);
    // Read before a version is set, to have the older tsMuxeR's result for comparison.
    const double olderSize = calculator.getDouble(QStringLiteral("calculatedFilesize"));
    MessageRecorder messages;
    calculator.setTsMuxeRVersion(QStringLiteral("2.6.12"));
    QCOMPARE(messages.texts(TOOLS), QStringList(QStringLiteral("  tsMuxeR version in calculator: 2.6.12")));
    // The calculator passes the version on to the shared service, where the overhead functions get
    // it.
    QCOMPARE(CalculationService::instance()->tsMuxeRVersion(), QStringLiteral("2.6.12"));
    // 62,500,000 bytes of video; new versions add more per frame.
    calculator.setValue(QStringLiteral("x264_bitrate"), 5001);
    // Going to 5001 and back makes this a real change, which brings a fresh calculation. Setting
    // 5000 over 5000 would be no change, and the size from before the new version could remain.
    calculator.setValue(QStringLiteral("x264_bitrate"), 5000);
    // The field holds megabytes of 1,048,576 bytes; multiplying and rounding gives back whole
    // bytes. The newer version costs 3,789,565 - 3,343,478 = 446,087 bytes more for the same
    // video.
    QCOMPARE(qRound64(olderSize * 1048576), qint64(62500000 + 3343478));
    QCOMPARE(qRound64(calculator.getDouble(QStringLiteral("calculatedFilesize")) * 1048576),
             qint64(62500000 + 3789565));
}

// Runs the tests with a core application and without a GUI. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCalculatorModel)
#include "tst_calculatormodel.moc"
