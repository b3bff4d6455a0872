// The rules that keep the program-wide settings consistent, on the real
// GlobalDataModel: each row sets some fields, then one trigger field, and
// checks the values, enabled states and bounds that must follow.
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/config/GlobalSettingsRules.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// "field=value" writes the value; checks read "field=value",
// "field.enabled=true|false", "field.minimum=n", "field.maximum=n".
void apply(GlobalDataModel &model, const QString &assignment)
{
    // The split is at the first '=', so the value may hold further ones, and blanks are kept:
    // "ImgBurn=   " gives the field "ImgBurn" and three blanks. An assignment has to contain '=';
    // without it, field and value would both be the whole text.
    const int at = assignment.indexOf(QLatin1Char('='));
    const QString field = assignment.left(at);
    const QString value = assignment.mid(at + 1);
    // Whatever the field holds, the value goes in as text. The rows rely on the model turning "12"
    // or "true" into what the field needs.
    model.set(field, QStringLiteral("value"), QVariant(value));
}

// Turns a value, a state or a bound into text, so that one QCOMPARE in rules() can serve every
// kind of check.
QString actual(const GlobalDataModel &model, const QString &key)
{
    // A key without a dot asks for the value itself. "lavThreadsValue.enabled" is cut into the
    // field and the property.
    const int dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return model.getValue(key).toString();
    const QString field = key.left(dot);
    const QString property = key.mid(dot + 1);
    if (property == QLatin1String("enabled"))
        return model.isEnabled(field) ? QStringLiteral("true") : QStringLiteral("false");
    if (property == QLatin1String("minimum"))
        return QString::number(int(model.getMinimum(field)));
    // Whatever is neither "enabled" nor "minimum" is read as the maximum, so a new property needs
    // its own branch above. The cast to int keeps decimals out of the text: a bound of 4000 reads
    // "4000".
    return QString::number(int(model.getMaximum(field)));
}

} // namespace

// The rules are installed once for the whole run, but each row and each test works on a model of
// its own. No values pass from one row to the next, and rows can be moved freely.
class TestConfigRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rules_data();
    void rules();
    void onlyValueChangesStartRules();
    void mplsSwitchOffOpensEveryFilter();
    void outputsFollowTheFirstInput();

private:
    std::unique_ptr<GlobalDataModel> freshModel();
    // Registered by address, so it has to live until cleanupTestCase() has taken it out again.
    Platform::MemoryCredentialStore m_store;
    QTemporaryDir m_folder;
};

void TestConfigRules::initTestCase()
{
    // Filled before the first model is built. The row "subtitle languages unticked" spells out the
    // same three texts in the same order, so change both together.
    languages = QStringList{QStringLiteral("English (eng - en)"), QStringLiteral("German (ger/deu - de)"),
                            QStringLiteral("French (fre/fra - fr)")};
    Platform::setCredentialStore(&m_store);
    // Takes no model: the installation is not tied to one instance, and the models that
    // freshModel() builds later follow the rules.
    GlobalSettingsRules::install();
    QVERIFY(m_folder.isValid());
}

void TestConfigRules::cleanupTestCase()
{
    // Taken out while m_store still exists; the member is destroyed only with the test object,
    // after this.
    Platform::setCredentialStore(nullptr);
}

// Rows with an empty setup start from the model's own defaults, so a changed default can make such
// a row fail or pass for another reason.
std::unique_ptr<GlobalDataModel> TestConfigRules::freshModel()
{
    return std::make_unique<GlobalDataModel>();
}

// "setup" is written first and in its order, then "trigger", the one write under test. "expected"
// names just the consequences a row cares about; other fields may change unnoticed.
void TestConfigRules::rules_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("debug level follows create debug") << QStringList() << "createDebug=true"
                                                      << QStringList{"debugLevel.enabled=true"};
    QTest::newRow("auto embed follows auto passthrough")
        << QStringList() << "autoPassthroughSubtitle=true" << QStringList{"autoEmbedSubtitle.enabled=true"};
    QTest::newRow("split size follows split") << QStringList() << "splitOutput=true"
                                             << QStringList{"splitOutputEach.enabled=true"};
    QTest::newRow("fast start value follows fast start")
        << QStringList() << "mp4ManualFastStart=true" << QStringList{"mp4ManualFastStartValue.enabled=true"};
    QTest::newRow("thumbnail format follows thumbnails")
        << QStringList() << "generateThumbnails=true" << QStringList{"thumbnailFormat.enabled=true"};
    QTest::newRow("custom thumbnail size") << QStringList() << "thumbResolutionType=custom"
                                          << QStringList{"thumbnailWidth.enabled=true", "thumbnailHeight.enabled=true"};
    // The setup goes to "custom" first, which enables both size fields as the row above shows.
    // Only then does "input" have something to switch off.
    QTest::newRow("input thumbnail size") << QStringList{"thumbResolutionType=custom"} << "thumbResolutionType=input"
                                         << QStringList{"thumbnailWidth.enabled=false", "thumbnailHeight.enabled=false"};
    QTest::newRow("middle thumbnail has no frequency")
        << QStringList() << "thumbnailFrequencyType=middle" << QStringList{"thumbnailFrequency.enabled=false"};
    // "middle" has disabled the frequency before, so the enabled state at the end must come from
    // the trigger.
    QTest::newRow("every thumbnail has a frequency") << QStringList{"thumbnailFrequencyType=middle"}
                                                    << "thumbnailFrequencyType=every"
                                                    << QStringList{"thumbnailFrequency.enabled=true"};
    // Three blanks are not an empty text, yet they have to count as no path: the option ends both
    // off and disabled.
    QTest::newRow("blank ImgBurn path") << QStringList{"createIso=true"} << "ImgBurn=   "
                                       << QStringList{"createIso=false", "createIso.enabled=false"};
    QTest::newRow("avisynth always forces DVD") << QStringList() << "alwaysUseAvisynth=true"
                                               << QStringList{"enableAvisynthForDVD=true",
                                                              "enableAvisynthForDVD.enabled=false"};
    // Only the lock is released. The forced value stays true; nothing is put back to what it was
    // before.
    QTest::newRow("avisynth always off again")
        << QStringList{"alwaysUseAvisynth=true"} << "alwaysUseAvisynth=false"
        << QStringList{"enableAvisynthForDVD=true", "enableAvisynthForDVD.enabled=true"};
    // The dependency also runs backwards. At this moment the DVD field is disabled, but a write to
    // it still takes effect and switches off the option that had forced it.
    QTest::newRow("DVD avisynth off ends always")
        << QStringList{"alwaysUseAvisynth=true"} << "enableAvisynthForDVD=false"
        << QStringList{"alwaysUseAvisynth=false", "enableAvisynthForDVD.enabled=true"};
    QTest::newRow("original frame rate drops timecodes")
        << QStringList{"alwaysExtractTimecodes=true"} << "preferOriginalFrameRate=true"
        << QStringList{"alwaysExtractTimecodes=false", "alwaysExtractTimecodes.enabled=false"};
    // The setup writes false, so the true found afterwards can only come from the rule.
    QTest::newRow("forced ffmpeg extraction") << QStringList{"preferFFmpegBlurayExtraction=false"}
                                             << "forceFFmpegExtraction=true"
                                             << QStringList{"preferFFmpegBlurayExtraction=true",
                                                            "preferFFmpegBlurayExtraction.enabled=false"};
    // The thread count follows the processors up to 8, while the label shows the real number: 12
    // processors give 8 threads and the label 12. The next two rows, with 4 and 1, stay below that
    // limit.
    QTest::newRow("twelve processors") << QStringList() << "cpuCount=12"
                                      << QStringList{"lavThreadsValue=8", "cpuCountLabel=12"};
    QTest::newRow("four processors") << QStringList() << "cpuCount=4"
                                    << QStringList{"lavThreadsValue=4", "cpuCountLabel=4"};
    QTest::newRow("one processor") << QStringList() << "cpuCount=1"
                                  << QStringList{"lavThreadsValue=1", "cpuCountLabel=1"};
    // A count set beforehand is left alone, even where it is above the processors: 6 stays 6 with
    // 4 of them. Only the label follows.
    QTest::newRow("chosen thread count stays") << QStringList{"lavThreadsValue=6"} << "cpuCount=4"
                                              << QStringList{"lavThreadsValue=6", "cpuCountLabel=4"};
    // Switching the threads off discards the count set by hand. The 3 gives way to the value
    // derived from 16 processors, which the limit cuts to 8.
    QTest::newRow("threads off on sixteen processors")
        << QStringList{"lavThreadsValue=3", "cpuCount=16"} << "lavThreads=false"
        << QStringList{"lavThreadsValue=8", "lavThreadsValue.enabled=false"};
    // Each of the two size limits bounds the other, so the range cannot be turned inside out. A
    // lower limit of 300 becomes the smallest upper one; the next row checks the opposite
    // direction.
    QTest::newRow("lower size limit bounds the upper") << QStringList() << "ignoreEntriesWithLessThanMB=300"
                                                       << QStringList{"ignoreEntriesWithMoreThanMB.minimum=300"};
    QTest::newRow("upper size limit bounds the lower") << QStringList() << "ignoreEntriesWithMoreThanMB=4000"
                                                       << QStringList{"ignoreEntriesWithLessThanMB.maximum=4000"};
    // Entries are joined by " ### ", and each holds a name and its flag around " :*: ". The
    // entries and their order must survive; only the flags turn to false.
    QTest::newRow("subtitle languages unticked")
        << QStringList{"limitSubExtraction=true",
                       "languageOnlyMulti=English (eng - en) :*: true ### German (ger/deu - de) :*: true ### "
                       "French (fre/fra - fr) :*: true"}
        << "limitSubExtraction=false"
        << QStringList{"languageOnlyMulti=English (eng - en) :*: false ### German (ger/deu - de) :*: false ### "
                       "French (fre/fra - fr) :*: false",
                       "languageOnlyMulti.enabled=false"};
    QTest::newRow("audio languages enabled") << QStringList() << "limitAudioAll=true"
                                            << QStringList{"audioLanguageOnlyMulti.enabled=true"};
    // The output folder comes first; the next two rows take it away and then the default output as
    // well.
    QTest::newRow("temp follows output folder")
        << QStringList{"outputDir=/media/out"} << "adjustTempToOutput=true"
        << QStringList{"defaultTempPath=/media/out", "defaultTempPath.enabled=false"};
    QTest::newRow("temp follows default output without output folder")
        << QStringList{"defaultOutputPath=/media/default"} << "adjustTempToOutput=true"
        << QStringList{"defaultTempPath=/media/default"};
    // With neither output folder set there is nothing to follow, and the old path is not kept:
    // "/tmp/old" becomes empty.
    QTest::newRow("temp follows an empty default output")
        << QStringList{"defaultTempPath=/tmp/old"} << "adjustTempToOutput=true" << QStringList{"defaultTempPath="};
    // Without a video input the default input folder stands in, and it goes to both output fields.
    QTest::newRow("output follows empty input to default input")
        << QStringList{"defaultInputPath=/media/in"} << "adjustOutputToInput=true"
        << QStringList{"outputDir=/media/in", "defaultOutputPath=/media/in", "defaultOutputPath.enabled=false"};
    // The text is refused as a whole, not cut down to the "x" behind the slash.
    QTest::newRow("file name prefix with a folder refused") << QStringList() << "prefix=../x"
                                                           << QStringList{"prefix="};
    QTest::newRow("file name suffix with a separator refused") << QStringList() << "suffix=a/b"
                                                              << QStringList{"suffix="};
    QTest::newRow("plain file name suffix kept") << QStringList() << "suffix=_new" << QStringList{"suffix=_new"};
}

void TestConfigRules::rules()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, trigger);
    QFETCH(QStringList, expected);
    auto model = freshModel();
    // Each of these writes starts rules of its own, so the order within a setup counts.
    for (const QString &assignment : setup)
        apply(*model, assignment);
    apply(*model, trigger);
    for (const QString &check : expected) {
        const int at = check.indexOf(QLatin1Char('='));
        // A failed comparison leaves the function, so the checks behind it in the row are not run.
        QCOMPARE(actual(*model, check.left(at)), check.mid(at + 1));
    }
}

void TestConfigRules::onlyValueChangesStartRules()
{
    auto model = freshModel();
    QVERIFY(!model->isEnabled(QStringLiteral("debugLevel")));
    // Whatever the state was before, switching off and then on makes at least one real change of
    // the enabled state, and debugLevel must not react to it.
    model->setEnabled(QStringLiteral("createDebug"), false);
    model->setEnabled(QStringLiteral("createDebug"), true);
    QVERIFY(!model->isEnabled(QStringLiteral("debugLevel")));
}

void TestConfigRules::mplsSwitchOffOpensEveryFilter()
{
    auto model = freshModel();
    model->setValue(QStringLiteral("ignoreMpls"), false);
    // "Open" means the smallest value for the lower limits and the largest for the upper ones. The
    // lower size limit ends at 1, not 0.
    const QList<QPair<const char *, int>> open{{"ignoreMplsBelow", 0},
                                               {"ignoreEntriesWithLessThanVideo", 0},
                                               {"ignoreEntriesWithLessThanAudio", 0},
                                               {"ignoreEntriesWithLessThanMB", 1},
                                               {"ignoreEntriesWithMoreThanVideo", 999},
                                               {"ignoreEntriesWithMoreThanAudio", 999},
                                               {"ignoreEntriesWithMoreThanMB", 51200}};
    for (const auto &entry : open)
        QCOMPARE(model->getInt(QLatin1String(entry.first)), entry.second);
    QVERIFY(!model->isEnabled(QStringLiteral("ignoreMplsWidget")));
    // Switching the filter on again changes no value.
    model->setValue(QStringLiteral("ignoreMpls"), true);
    // One limit stands for the others here: if earlier values were brought back, this one would no
    // longer be 999.
    QCOMPARE(model->getInt(QStringLiteral("ignoreEntriesWithMoreThanVideo")), 999);
    QVERIFY(model->isEnabled(QStringLiteral("ignoreMplsWidget")));
}

void TestConfigRules::outputsFollowTheFirstInput()
{
    // The folders are created but the two files are not, so the rule has to find the folder from
    // the path alone.
    QDir(m_folder.path()).mkpath(QStringLiteral("a"));
    QDir(m_folder.path()).mkpath(QStringLiteral("b"));
    const QString first = m_folder.filePath(QStringLiteral("a/one.mkv"));
    const QString second = m_folder.filePath(QStringLiteral("b/two.mkv"));
    auto model = freshModel();
    model->setValue(QStringLiteral("adjustTempToOutput"), true);
    model->setValue(QStringLiteral("adjustOutputToInput"), true);
    // Written last, with both switches already on, so this one write has to start the whole chain:
    // input to output, output to temporary folder. The inputs lie in different folders, so
    // following the second one would give "b" and fail.
    model->setValue(QStringLiteral("videoInput"), first + QStringLiteral(" :*: ") + second);
    const QString folder = m_folder.filePath(QStringLiteral("a"));
    QCOMPARE(model->getString(QStringLiteral("outputDir")), folder);
    QCOMPARE(model->getString(QStringLiteral("defaultOutputPath")), folder);
    // The temporary folder follows the output through the cascade.
    QCOMPARE(model->getString(QStringLiteral("defaultTempPath")), folder);
}

QTEST_MAIN(TestConfigRules)
#include "tst_configrules.moc"
