// The audio logic service's stretch, speed and default-track rules: the
// Matroska stretch value of the input turned into a stretch or speed change,
// the speed and pitch switches, and whether the next queue entry may carry
// the Matroska default flag.

#include "AudioRuleRows.h"

#include "audio/AudioQueueEntry.h"
#include "core/tables/ResourceTables.h"

#include <QtTest>

#include <limits>

namespace {

// A queue entry of 67 positions: the source at 0, the default flag at 26.
QString entry(const QString &source, bool defaultTrack)
{
    // Filled: an empty last value would put "; " into the row texts.
    QStringList values = AudioQueue::blank();
    // The positions not set below hold "x", which none of the rules tested here gives a meaning
    // to.
    for (QString &value : values)
        value = QStringLiteral("x");
    // The positions are taken from AudioQueue, so the helper follows if the layout of an entry
    // changes.
    values[AudioQueue::Input] = source;
    values[AudioQueue::DefaultTrack] = defaultTrack ? QStringLiteral("true") : QStringLiteral("false");
    // joinEntry writes the entry in the queue's own form, which matters for a source path that
    // contains the separator ";".
    return AudioQueue::joinEntry(values);
}

// One entry or many, the result is the value of audioQueue; a list with one entry yields that
// entry without a separator.
QString queue(const QStringList &entries)
{
    return entries.join(QStringLiteral(" ### "));
}

// The rules turn the stretch into a speed change only for a Matroska input. The text ends in "; "
// so that a row can append its further settings directly.
const QString kMkvInput = QStringLiteral("multiInput=/media/film.mkv; ");

} // namespace

// Most rules are reached by writing a field. The last two test functions call adjustSpeedChange of
// the service directly instead, because they need factors that no ordinary label would deliver.
class TestAudioStretchRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadResources(); }

    void oneChange_data();
    void oneChange();

    void unusableSpeedFactorsChangeNothing_data();
    void unusableSpeedFactorsChangeNothing();
    void aHugeSpeedFactorIsScaledDownInFewSteps();
};

// A stretch is a ratio of two speeds. For 25/24 the stored value is 1.0416666666666667, and the
// speed change runs from the denominator 24 to the numerator 25.
void TestAudioStretchRules::oneChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");

    // --- stretch value and speed change
    QTest::newRow("25/24 to a speed change: the denominator is the from value")
        << kMkvInput + "mkvStretchHandling=pass-through to speed change" << "stretchLabel=25/24"
        << "mkvStretchValue=1.0416666666666667; changeAudioSpeed=true; audioSpeedFrom=24; audioSpeedTo=25; "
           "audioSpeedFrom.enabled=true; audioSpeedTo.enabled=true; adjustPitch.enabled=true; "
           "changePitch=false; changePitch.enabled=false; mkvStretchValue.enabled=false";
    // Inverting affects the stored value, 24/25 = 0.96, but not the speed pair, which remains 24
    // to 25 as in the row above.
    QTest::newRow("25/24 inverted to a speed change: the same speed")
        << kMkvInput + "mkvStretchHandling=pass-through inverted to speed change" << "stretchLabel=25/24"
        << "mkvStretchValue=0.96; changeAudioSpeed=true; audioSpeedFrom=24; audioSpeedTo=25";
    // The pair is made from the two frame rates as they stand: from the container's 23.976 to the
    // stream's 25.
    QTest::newRow("a speed change to the stream's frame rate")
        << kMkvInput + "mkvStretchHandling=adjust speed change to stream fps; containerFps=23.976"
        << "streamFps=25"
        << "changeAudioSpeed=true; audioSpeedFrom=23.976; audioSpeedTo=25";
    // Without containerFps there is no from value. A speed change left over from before is then
    // switched off instead of being kept with old numbers.
    QTest::newRow("without a container frame rate nothing is adjusted")
        << kMkvInput + "mkvStretchHandling=adjust speed change to stream fps; changeAudioSpeed=true; "
           "stretchLabel=1"
        << "streamFps=25"
        << "mkvStretchValue=1; changeAudioSpeed=false";
    QTest::newRow("manual: the value is the user's")
        << kMkvInput + "mkvStretchValue=2; changeAudioSpeed=true" << "mkvStretchHandling=manual"
        << "mkvStretchValue=2; mkvStretchValue.enabled=true; changeAudioSpeed=false";
    QTest::newRow("pass-through: a stretch value, no speed change")
        << kMkvInput + "changeAudioSpeed=true" << "stretchLabel=25/24"
        << "mkvStretchValue=1.0416666666666667; changeAudioSpeed=false";
    // For an mp4 input the stretch value is still calculated from the label, but changeAudioSpeed
    // is not touched although the handling asks for a speed change.
    QTest::newRow("no Matroska input: the value is written, the speed left alone")
        << "multiInput=/media/film.mp4; mkvStretchHandling=pass-through to speed change; changeAudioSpeed=false"
        << "stretchLabel=25/24"
        << "mkvStretchValue=1.0416666666666667; changeAudioSpeed=false";
    QTest::newRow("stretch handling off clears a speed change from it")
        << kMkvInput + "mkvStretchHandling=pass-through to speed change; stretchLabel=25/24; "
           "changeAudioSpeed=true"
        << "useMkvStretch=false"
        << "mkvStretchHandling.enabled=false; changeAudioSpeed=false";
    // Dividing by the zero would give infinity. The label counts as 1 instead, which means no
    // stretch, and the earlier speed change is taken back.
    QTest::newRow("a zero denominator in the label is no stretch")
        << kMkvInput + "mkvStretchHandling=pass-through to speed change; changeAudioSpeed=true"
        << "stretchLabel=25/0"
        << "mkvStretchValue=1; changeAudioSpeed=false";
    QTest::newRow("a negative label is no stretch")
        << kMkvInput + "mkvStretchHandling=pass-through inverted to speed change; changeAudioSpeed=true"
        << "stretchLabel=-3"
        << "mkvStretchValue=1; changeAudioSpeed=false";
    // 1e999 lies beyond the range of a double, whose largest value is about 1.8e308, so it has no
    // finite value to work with and counts as 1 like the labels above.
    QTest::newRow("an endless label is no stretch")
        << kMkvInput + "mkvStretchHandling=pass-through to speed change; changeAudioSpeed=true"
        << "stretchLabel=1e999"
        << "mkvStretchValue=1; changeAudioSpeed=false";

    // --- speed and pitch
    QTest::newRow("speed change on excludes pitch change")
        << "changePitch=true" << "changeAudioSpeed=true"
        << "changePitch=false; changePitch.enabled=false; audioSpeedFrom.enabled=true; audioSpeedTo.enabled=true; "
           "adjustPitch.enabled=true";
    QTest::newRow("speed change off frees pitch change")
        << "changeAudioSpeed=true; changePitch.enabled=false; audioSpeedFrom.enabled=true" << "changeAudioSpeed=false"
        << "changePitch=false; changePitch.enabled=true; audioSpeedFrom.enabled=false";

    // --- queue order buttons and the default flag
    const QString one = entry(QStringLiteral("/media/film.mkv"), true);
    // The pair for the rows with several inputs: source 1 has a default entry, source 2 has one
    // without the flag. Their order in the queue varies between the rows.
    const QString first = entry(QStringLiteral("/media/1.mkv"), true);
    const QString second = entry(QStringLiteral("/media/2.mkv"), false);
    QTest::newRow("empty queue: the next entry may be default")
        << "audioQueue=" + one + "; mkvDefault=false; mkvDefault.enabled=false" << "audioQueue="
        << "mkvDefault=true; mkvDefault.enabled=true; audioUpDown.enabled=false";
    // Matroska default flags are counted per source here. The entry already carries the flag, so
    // the choice is cleared and locked; one entry also leaves nothing to reorder.
    QTest::newRow("one input whose entry is default: no second default")
        << "mkvDefault=true" << "audioQueue=" + one
        << "mkvDefault=false; mkvDefault.enabled=false; audioUpDown.enabled=false";
    QTest::newRow("two entries: the order buttons")
        << "" << "audioQueue=" + queue({entry("/media/film.mkv", false), entry("/media/film.mkv", false)})
        << "audioUpDown.enabled=true; mkvDefault.enabled=true; mkvDefault=false";
    // currentSource counts from 1, so 2 means /media/2.mkv. The flag of the entry from 1.mkv is
    // passed over, and with mkvDefaultForNewSource on the choice is even ticked.
    QTest::newRow("several inputs: only the current source's entries count")
        << "multiInput=/media/1.mkv :*: /media/2.mkv; currentSource=2; mkvDefaultForNewSource=true"
        << "audioQueue=" + queue({first, second})
        << "mkvDefault=true; mkvDefault.enabled=true";
    QTest::newRow("several inputs: the current source has its default")
        << "multiInput=/media/1.mkv :*: /media/2.mkv; currentSource=1; mkvDefault=true"
        << "audioQueue=" + queue({first, second})
        << "mkvDefault=false; mkvDefault.enabled=false";
    // The path contains ";", which also parts the values of an entry. It has to be unescaped
    // before it is compared with the input; otherwise the entry would not be recognised and a
    // second default would be allowed.
    QTest::newRow("several inputs: a source path written escaped still counts")
        << "multiInput=/media/#1;a.mkv :*: /media/2.mkv; currentSource=1; mkvDefault=true"
        << "audioQueue=" + queue({second, entry(QStringLiteral("/media/#1;a.mkv"), true)})
        << "mkvDefault=false; mkvDefault.enabled=false";
    // Number 5 points past the two inputs, so there is no path to filter by. The whole queue is
    // looked at, and the flag in its second entry is enough to lock the choice.
    QTest::newRow("several inputs and no such source: every entry counts")
        << "multiInput=/media/1.mkv :*: /media/2.mkv; currentSource=5; mkvDefault=true"
        << "audioQueue=" + queue({second, first})
        << "mkvDefault=false; mkvDefault.enabled=false";
    // The same queue and source as above, but now the switch itself is the change, so the rule
    // must also run when the queue stays as it is.
    QTest::newRow("a default per new source")
        << "multiInput=/media/1.mkv :*: /media/2.mkv; currentSource=2; audioQueue=" + queue({first, second})
        << "mkvDefaultForNewSource=true"
        << "mkvDefault=true; mkvDefault.enabled=true";
}

void TestAudioStretchRules::oneChange()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);
    AUDIO_RULE_ROW(before, change, after);
}

// One row for each kind of factor that has no usable ratio. Not-a-number needs its own row because
// every ordering comparison with it is false, so a test such as "not above zero" written as factor
// <= 0 lets it through.
void TestAudioStretchRules::unusableSpeedFactorsChangeNothing_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -2.0;
}

// The pair 24 to 25 must come out exactly as it went in: a refused factor may not leave one half
// of it changed.
void TestAudioStretchRules::unusableSpeedFactorsChangeNothing()
{
    QFETCH(double, factor);
    QStringList notTaken;
    auto model = AudioRuleRows::modelIn(QStringLiteral("audioSpeedFrom=24; audioSpeedTo=25"), notTaken);
    QVERIFY(notTaken.isEmpty());
    model->set(QStringLiteral("audioSpeedFrom"), QStringLiteral("enabled"), true); // any outer write
    AudioInternalLogicService::instance()->adjustSpeedChange(model.get(), factor, false);
    QCOMPARE(model->getDouble(QStringLiteral("audioSpeedFrom")), 24.0);
    QCOMPARE(model->getDouble(QStringLiteral("audioSpeedTo")), 25.0);
}

// 1e300 is finite and positive, so it is not refused like the factors above, yet both resulting
// speeds have to end at 1000 or below.
void TestAudioStretchRules::aHugeSpeedFactorIsScaledDownInFewSteps()
{
    QStringList notTaken;
    auto model = AudioRuleRows::modelIn(QString(), notTaken);
    AudioInternalLogicService::instance()->adjustSpeedChange(model.get(), 1e300, false);
    QVERIFY(model->getDouble(QStringLiteral("audioSpeedTo")) <= 1000);
    QVERIFY(model->getDouble(QStringLiteral("audioSpeedFrom")) <= 1000);
}

QTEST_GUILESS_MAIN(TestAudioStretchRules)
#include "tst_audiorules_stretch.moc"
