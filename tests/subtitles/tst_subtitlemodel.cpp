/*
 * Tests the subtitle side of the program in three steps: the text form of queue entries, the model
 * with its rules between settings, and the mediator that turns a model's settings into an entry.
 * Data moves from setting text such as "videoMode=x264" into a model, from there through
 * buildSubtitleEntry() into one entry string, and back through splitEntry() for comparison by
 * position. The model tests create a fresh model under a local owner, so settings don't carry over
 * between rows. Order counts within a test: source and queue changes reset other settings, so
 * setup is done in a fixed sequence before the step under test.
 */
#include "subtitles/SubtitleLogicService.h"
#include "subtitles/SubtitleMediator.h"
#include "subtitles/SubtitleModel.h"

#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"

#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The .mkv ending matters: flags such as "_default" in a subtitle's name are read for a Matroska
// input, while a .mp4 input needs more than that in the name (see buildEntry_data()).
const QString videoInput = QStringLiteral("/media/in/movie.mkv");
// Values of an entry by position; positions left out are empty.
using Positions = QHash<int, QString>;

// The model belongs to parent and is deleted with it, so callers keep a local QObject and never
// delete the model themselves.
SubtitleModel *newModel(QObject *parent)
{
    // "Arial" comes first in the font list and is also the assFontname that freshModel_data()
    // expects. Both flags are off, so a model starts without support for sup titles, and tests
    // that need it switch it on afterwards.
    return new SubtitleModel(parent, {QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")}, false, false);
}

// A 22-value entry with the given values at their positions.
QString entryWith(const Positions &values)
{
    // Starts from a full blank entry because joinEntry() refuses any other count of values. Keys
    // must therefore be positions that blank() has, 0 to 21.
    QStringList entry = SubtitleQueue::blank();
    // QHash gives its keys in no fixed order, which does no harm here as each key writes its own
    // position.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        entry[it.key()] = it.value();
    // Goes through joinEntry() rather than a plain join, so values that contain separators are
    // escaped as in a real queue.
    return SubtitleQueue::joinEntry(entry);
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. A new test with rows needs both slots, and the column
// names must match the QFETCH names exactly.
class TestSubtitleModel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the tables are loaded before any model or
    // mediator is built.
    void initTestCase() { loadResources(); }

    void queueEntryRoundTrip_data();
    void queueEntryRoundTrip();
    void queueEntryRefusesOtherCounts();

    void freshModel_data();
    void freshModel();

    void rules_data();
    void rules();
    void sourceChangeEmptiesQueue();
    void followsOtherModels_data();
    void followsOtherModels();
    void supTitleSupportIsAnnounced();
    void previewOfInputSubtitlesOnly_data();
    void previewOfInputSubtitlesOnly();

    void buildEntry_data();
    void buildEntry();
    void secondForcedEntryIsRefused();
    void secondDefaultEntryIsBuiltNotDefault();
    void unreadableAssIsRefused();
    void pageTriggers();
};

// ------------------------------------------------------------- entry text

void TestSubtitleModel::queueEntryRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    // True where the path can stand in the entry as it is, false where it has to be escaped. A
    // lone "#" or non-ASCII letters need no escaping.
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << QStringLiteral("/home/u/Episode #3 (en).srt") << true;
    QTest::newRow("unicode") << QStringLiteral("/home/u/字幕 ü.ass") << true;
    QTest::newRow("entry separator") << QStringLiteral("/tmp/a ### b.srt") << false;
    QTest::newRow("value separator") << QStringLiteral("/tmp/a:*,*:true.srt") << false;
    // The path alone holds no full separator, but it forms one with what follows. "/tmp/a:*,*" and
    // the separator ":*,*:" give "/tmp/a:*,*:*,*:", where the first match starts right after
    // "/tmp/a", so an unescaped path would be cut short and the next value would begin with
    // "*,*:".
    QTest::newRow("ends like a separator") << QStringLiteral("/tmp/a:*,*") << false;
    QTest::newRow("ends like an entry separator") << QStringLiteral("/tmp/a ###") << false;
    QTest::newRow("quote") << QStringLiteral("/tmp/a\"b.srt") << false;
    // Blanks around a whole queue are dropped on reading, so blanks that belong to the path have
    // to be protected.
    QTest::newRow("outer blanks") << QStringLiteral(" /tmp/a.srt ") << false;
    QTest::newRow("line break") << QStringLiteral("/tmp/a\nb.srt") << false;
    // A path that already looks like an escape must be escaped itself, or reading would turn it
    // into a different name.
    QTest::newRow("escape marker") << QStringLiteral("%%41.srt") << false;
}

// Whatever a path holds, the queue of two entries reads back as exactly the
// values written, position by position.
void TestSubtitleModel::queueEntryRoundTrip()
{
    QFETCH(QString, path);
    QFETCH(bool, plain);
    QStringList first = SubtitleQueue::blank();
    first[SubtitleQueue::SubtitleFile] = path;
    first[SubtitleQueue::EmbedFlag] = QStringLiteral("false");
    // The same path is used again in the middle of the entry. A separator that slipped through
    // there would shift the values after it, which the full comparison below would show.
    first[SubtitleQueue::VideoInput] = path;
    first[SubtitleQueue::ConvertToIdx] = QStringLiteral("false");
    QStringList second = first;
    second[SubtitleQueue::SubtitleFile] = QStringLiteral("/x/second.srt");
    second[SubtitleQueue::DeleteAfterMux] = QStringLiteral("true");

    const QString firstText = SubtitleQueue::joinEntry(first);
    // Checks both directions: an ordinary path stays readable at the start of the entry, and a
    // difficult one must not appear there unchanged.
    QCOMPARE(firstText.startsWith(path), plain);
    const QString queue = SubtitleQueue::joinEntries({firstText, SubtitleQueue::joinEntry(second)});
    // The added blanks show that entries() accepts a queue with blanks around it, while blanks
    // inside a path survive, as the "outer blanks" row proves.
    const QStringList entries = SubtitleQueue::entries(QStringLiteral("  ") + queue + QStringLiteral("  "));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(SubtitleQueue::splitEntry(entries.at(0)), first);
    QCOMPARE(SubtitleQueue::splitEntry(entries.at(1)), second);
    // valueAt() reads a single position from the entry text and must undo the escaping just as
    // splitEntry() does.
    QCOMPARE(SubtitleQueue::valueAt(entries.at(0), SubtitleQueue::VideoInput), path);
    QCOMPARE(SubtitleQueue::valueAt(entries.at(1), SubtitleQueue::DeleteAfterMux), QStringLiteral("true"));
}

// An entry has exactly 22 values. Writing refuses another count with a null string and an error
// text, and reading rejects such text through isValidEntry().
void TestSubtitleModel::queueEntryRefusesOtherCounts()
{
    QStringList values = SubtitleQueue::blank();
    values.removeLast();
    QString error;
    // Tests for null, not just empty, so a refusal can be told from a result that is merely empty.
    QVERIFY(SubtitleQueue::joinEntry(values, &error).isNull());
    QVERIFY(!error.isEmpty());
    const QString short21 = values.join(SubtitleQueue::valueSeparator());
    // values has 21 items at this point, so adding two gives 23, one too many.
    const QString long23 = (values + QStringList{QString(), QString()}).join(SubtitleQueue::valueSeparator());
    QVERIFY(!SubtitleQueue::isValidEntry(short21));
    QVERIFY(!SubtitleQueue::isValidEntry(long23));
    QVERIFY(SubtitleQueue::isValidEntry(SubtitleQueue::joinEntry(SubtitleQueue::blank())));
    // The count is right here, since replacing zero characters at position 0 just puts text in
    // front of the first value. The entry must still be rejected because of what that value holds.
    QVERIFY(!SubtitleQueue::isValidEntry(entryWith({}).replace(0, 0, QStringLiteral("%%%G1"))));
    // A short entry never matches a test on a position it lacks.
    QVERIFY(!SubtitleQueue::holdsFlaggedEntry({QStringLiteral("a.srt:*,*:true")}, QString(),
                                              SubtitleQueue::ForcedFlag));
}

// ------------------------------------------------------------------ model

void TestSubtitleModel::freshModel_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    // One row for each of the model's 50 fields, with its value as text and whether it is enabled.
    // The field name doubles as the row name, so a failure names the field. The names are the keys
    // the model is asked for, so their spelling has to be kept as it is.
    const struct {
        const char *field;
        const char *value;
        bool enabled;
    } rows[] = {{"currentSubtitlePath", "", true},     {"embedSubtitle", "false", false},
                {"setSubcode", "false", true},         {"subcode", "UTF-8", false},
                {"showExternalSubtile", "false", true}, {"subtitleQueue", "", true},
                {"externalSubtitle", "", true},        {"externalSubNumber", "0", false},
                {"externalSubLanguage", "( ? )", false}, {"externalSubInfos", "", false},
                {"extractButton", "Extract", false},   {"subtitleSize", "0", true},
                {"VideoInputPath", "", true},          {"videoMode", "", false},
                {"embedSubStack", "1", true},          {"deleteSubsAfterMux", "false", true},
                {"importExtract", "0", true},          {"extractView", "false", true},
                {"importView", "true", true},          {"setForcedForMkv", "false", true},
                {"setDefaultForMkv", "false", true},   {"vidInput", "", true},
                {"AVInputSource", "", true},           {"currentSource", "0", false},
                {"passthoughMkvFlags", "false", true}, {"internalSubtitle", "", true},
                {"overWriteAssStyle", "false", true},  {"useAssPrimaryColor", "false", true},
                {"useAssSecondaryColor", "false", true}, {"useAssOutlineColor", "false", true},
                {"useAssBackgroundColor", "false", true}, {"assPrimaryColor", "0000aaff", false},
                {"assSecondaryColor", "000000FF", false}, {"assOutlineColor", "00000000", false},
                {"assBackgroundColor", "00000000", false}, {"assFontScale", "1", true},
                {"assFontname", "Arial", true},        {"assOutline", "1", true},
                {"assShadow", "1", true},              {"assMarginV", "10", true},
                {"assGroup", "false", false},          {"tempPath", "", false},
                {"overwriteAlignment", "false", true}, {"subAlignment", "center bottom", false},
                {"fontSize", "20", true},              {"mencoderSubEmbedding", "false", true},
                {"menus", "Import", true},             {"convertSubtitleToIdx", "false", true},
                {"supTileSupport", "false", true},     {"selectedSubtitleQueueEntry", "", true}};
    for (const auto &row : rows)
        QTest::newRow(row.field) << QString::fromLatin1(row.field) << QString::fromUtf8(row.value) << row.enabled;
}

void TestSubtitleModel::freshModel()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    // Asked first, so a misspelt or removed field fails here and not as a puzzling difference in
    // value.
    QVERIFY(model->hasField(field));
    QCOMPARE(model->getString(field), value);
    QCOMPARE(model->isEnabled(field), enabled);
    // Catches a field that was added to the model without a row above. A new field needs a row and
    // a higher number here.
    QCOMPARE(model->fieldNames().size(), 50);
}

// Rows: settings before, the change, settings after (see ModelRuleRows.h).
void TestSubtitleModel::rules_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");
    // The suffix is compared without regard to case, so "B.SRT" counts as srt.
    QTest::newRow("srt in capitals can be embedded with x264")
        << "videoMode=x264" << "currentSubtitlePath=/a/B.SRT" << "embedSubtitle.enabled=true";
    // Changing the mode has to undo an embedding that is already on, not just lock the switch, and
    // it brings the page back to 1.
    QTest::newRow("passthrough never embeds")
        << "videoMode=x264; currentSubtitlePath=/a/b.srt; embedSubtitle=true" << "videoMode=passthrough"
        << "embedSubtitle=false; embedSubtitle.enabled=false; embedSubStack=1";
    QTest::newRow("ignore never embeds")
        << "currentSubtitlePath=/a/b.srt" << "videoMode=ignore" << "embedSubtitle.enabled=false";
    QTest::newRow("timed text is never embedded")
        << "videoMode=x264" << "currentSubtitlePath=/a/b.ttxt" << "embedSubtitle.enabled=false";
    QTest::newRow("sub needs AviSynth")
        << "videoMode=x264" << "currentSubtitlePath=/a/b.sub" << "embedSubtitle.enabled=false";
    // This row and the next two belong together. A sup file can be embedded if it is converted to
    // idx or if the plugin is there; with neither the switch stays locked, but the conversion can
    // still be chosen.
    QTest::newRow("sup without plugin or conversion")
        << "videoMode=x264" << "currentSubtitlePath=/a/b.sup"
        << "embedSubtitle.enabled=false; convertSubtitleToIdx.enabled=true";
    QTest::newRow("sup with conversion to idx")
        << "videoMode=x264; currentSubtitlePath=/a/b.sup" << "convertSubtitleToIdx=true"
        << "embedSubtitle.enabled=true";
    QTest::newRow("sup with the plugin")
        << "videoMode=x264; supTileSupport=true" << "currentSubtitlePath=/a/b.sup" << "embedSubtitle.enabled=true";
    // Switching embedding on also takes back the forced flag, which was set beforehand so that the
    // reset can be seen.
    QTest::newRow("embedding srt shows the text page")
        << "videoMode=x264; currentSubtitlePath=/a/b.srt; setForcedForMkv=true" << "embedSubtitle=true"
        << "embedSubStack=2; setForcedForMkv=false; deleteSubsAfterMux=false";
    QTest::newRow("embedding sup shows the picture page")
        << "videoMode=x264; supTileSupport=true; currentSubtitlePath=/a/b.sup" << "embedSubtitle=true"
        << "embedSubStack=3";
    // A colour is enabled when both its own switch and the overwrite switch are on. Here only the
    // primary switch was set, so the other three colours stay locked although the group opens.
    QTest::newRow("ass style overrides follow their switches")
        << "videoMode=x264; currentSubtitlePath=/a/b.ass; embedSubtitle=true; useAssPrimaryColor=true"
        << "overWriteAssStyle=true"
        << "assPrimaryColor.enabled=true; assSecondaryColor.enabled=false; assOutlineColor.enabled=false; "
           "assBackgroundColor.enabled=false; assGroup.enabled=true";
    // The primary and outline switches were on before, yet both colours lock again, because the
    // overwrite switch outranks them.
    QTest::newRow("overwrite off disables all five")
        << "videoMode=x264; currentSubtitlePath=/a/b.ass; embedSubtitle=true; useAssPrimaryColor=true; "
           "useAssOutlineColor=true; overWriteAssStyle=true"
        << "overWriteAssStyle=false"
        << "assPrimaryColor.enabled=false; assOutlineColor.enabled=false; assGroup.enabled=false";
    QTest::newRow("ssa has no font scale")
        << "" << "currentSubtitlePath=/a/b.ssa" << "assFontScale.enabled=false; convertSubtitleToIdx.enabled=false";
    QTest::newRow("subcode switch")
        << "" << "setSubcode=true" << "subcode.enabled=true";
    QTest::newRow("alignment switch")
        << "" << "overwriteAlignment=true" << "subAlignment.enabled=true";
    // Entries are separated by " ### " and the language is the second value in each. Two infos
    // give a range of 1 to 2 with the first one chosen, so the language shown is "(English)".
    QTest::newRow("two stream infos")
        << "" << "externalSubInfos=0,English,2,,S_TEXT/UTF8 ### 1,German,3,,S_TEXT/ASS"
        << "externalSubNumber=1; externalSubNumber.maximum=2; externalSubNumber.minimum=1; "
           "externalSubNumber.enabled=true; externalSubLanguage=(English)";
    // Stream numbers start at 1 while the infos form a list that starts at 0: number 2 picks the
    // second info, "1,German,...", hence "(German)".
    QTest::newRow("second stream's language")
        << "externalSubInfos=0,English,2,,S_TEXT/UTF8 ### 1,German,3,,S_TEXT/ASS" << "externalSubNumber=2"
        << "externalSubLanguage=(German)";
    QTest::newRow("info without language")
        << "" << "externalSubInfos=0,,2,,S_TEXT/UTF8" << "externalSubLanguage=( ? )";
    // Without infos the number goes back to 0, below the minimum of 1 that holds while there are
    // streams, and the language falls back to its placeholder.
    QTest::newRow("infos cleared")
        << "externalSubInfos=0,English,2" << "externalSubInfos="
        << "externalSubNumber=0; externalSubNumber.enabled=false; externalSubLanguage=( ? )";
    // Rules react to values. Changing just the enabled state leaves the dependent settings as they
    // were in a fresh model.
    QTest::newRow("a change of enabled runs no rule")
        << "" << "currentSubtitlePath.enabled=false" << "embedSubtitle.enabled=false; embedSubStack=1";
    QTest::newRow("new video input sets its folder")
        << "" << "vidInput=/media/in/movie.mkv" << "VideoInputPath=/media/in";
}

// Applies before and change to a fresh model and compares just the settings named in after, so a
// row says nothing about settings it leaves out.
void TestSubtitleModel::rules()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    QStringList notTaken;
    ModelRuleRows::apply(*model, before, notTaken);
    // Every starting setting must be accepted; otherwise the row would test the change from a
    // different state than it describes.
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QLatin1Char('\n'))));
    ModelRuleRows::apply(*model, change, notTaken);
    const QStringList differences = ModelRuleRows::differences(*model, after);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestSubtitleModel::sourceChangeEmptiesQueue()
{
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    // Set before the queue, because a new video input or source resets settings that depend on the
    // queue.
    model->setValue(QStringLiteral("vidInput"), videoInput);
    // The entry carries the same video input as the model. The lock on the forced switch concerns
    // entries for the current source, so another input here would not test it.
    const QString forced = entryWith({{SubtitleQueue::SubtitleFile, QStringLiteral("/a/b.srt")},
                                      {SubtitleQueue::VideoInput, videoInput},
                                      {SubtitleQueue::ForcedFlag, QStringLiteral("true")}});
    model->setValue(QStringLiteral("currentSubtitlePath"), QStringLiteral("/a/c.srt"));
    model->setValue(QStringLiteral("subtitleQueue"), forced);
    // Filling the queue also selects the entry. The entry is forced but not default, so one switch
    // locks and the other stays free.
    QCOMPARE(model->getString(QStringLiteral("selectedSubtitleQueueEntry")), forced);
    QVERIFY(!model->isEnabled(QStringLiteral("setForcedForMkv")));
    QVERIFY(model->isEnabled(QStringLiteral("setDefaultForMkv")));

    // A second input joined to the first keeps the chosen file.
    model->setValue(QStringLiteral("AVInputSource"), QStringLiteral("/a.mkv :*: /b.mkv"));
    // The queue is filled again because the change of AVInputSource just before empties it, and
    // the next step needs a queue that isn't empty.
    model->setValue(QStringLiteral("subtitleQueue"), forced);
    model->setValue(QStringLiteral("vidInput"), QStringLiteral("/b.mkv"));
    QCOMPARE(model->getString(QStringLiteral("currentSubtitlePath")), QStringLiteral("/a/c.srt"));

    // The spy starts after the setup, so it counts the signals of the next change alone. Queue,
    // selection and lock all change there, yet one signal is expected.
    QSignalSpy changed(model, &VidraxModel::changed);
    model->setValue(QStringLiteral("AVInputSource"), QStringLiteral("/other.mkv"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->getString(QStringLiteral("subtitleQueue")), QString());
    QCOMPARE(model->getString(QStringLiteral("selectedSubtitleQueueEntry")), QString());
    QVERIFY(model->isEnabled(QStringLiteral("setForcedForMkv")));

    // A single input: a new video input with a queue clears the chosen file.
    model->setValue(QStringLiteral("subtitleQueue"), forced);
    model->setValue(QStringLiteral("vidInput"), QStringLiteral("/c.mkv"));
    QCOMPARE(model->getString(QStringLiteral("currentSubtitlePath")), QString());
}

void TestSubtitleModel::followsOtherModels_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<bool>("whole");
    QTest::newRow("main tab, whole") << "MainTabModel" << true;
    QTest::newRow("main tab, by change") << "MainTabModel" << false;
    QTest::newRow("global, whole") << "GlobalDataModel" << true;
    QTest::newRow("global, by change") << "GlobalDataModel" << false;
    QTest::newRow("another model, whole") << "AudioModel" << true;
}

// Covers two ways in: adjustToModel() takes over a whole model and decides by its name what
// applies, while update() goes by the names of the changed fields.
void TestSubtitleModel::followsOtherModels()
{
    QFETCH(QString, modelName);
    QFETCH(bool, whole);
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    // Off in a fresh model, so it is switched on here to make it visible when the preview setting
    // turns it off.
    model->setValue(QStringLiteral("showExternalSubtile"), true);
    // Holds the fields of both the main tab and the global data under whichever name the row
    // gives. What gets through in the whole case is thus decided by the name alone.
    GenericModel other(modelName);
    other.addStringField(QStringLiteral("input"), QStringLiteral("/in.mkv"));
    other.addStringField(QStringLiteral("videoHandling"), QStringLiteral("passthrough"));
    other.addBoolField(QStringLiteral("subtitleInPreview"), true);
    other.addRangeField(QStringLiteral("currentSourceTitle"), 3, 0, 10, 1);
    other.addListField(QStringLiteral("currentSubtitleTitle"), QStringLiteral("1 - eng"),
                       {QStringLiteral("1 - eng"), QStringLiteral("2 - ger")});
    other.addStringField(QStringLiteral("defaultTempPath"), QStringLiteral("/tmp/vdx"));
    other.addBoolField(QStringLiteral("passthoughMkvSubtitleForcedDefault"), true);
    other.addBoolField(QStringLiteral("forceMencoderSubtitleEmbedding"), true);

    QSignalSpy changed(model, &VidraxModel::changed);
    if (whole) {
        model->adjustToModel(&other);
    } else {
        model->update(&other, QSet<QString>(
                                  {QStringLiteral("input"), QStringLiteral("videoHandling"),
                                   QStringLiteral("subtitleInPreview"), QStringLiteral("currentSourceTitle"),
                                   QStringLiteral("currentSubtitleTitle"), QStringLiteral("defaultTempPath"),
                                   QStringLiteral("passthoughMkvSubtitleForcedDefault"),
                                   QStringLiteral("forceMencoderSubtitleEmbedding")}));
        // All of one update is announced together.
        QCOMPARE(changed.count(), 1);
    }
    // By change, both groups are expected whatever the name. For "global, whole", main is false
    // and global true; for "another model, whole", both are false and the model must keep its
    // starting values.
    const bool main = modelName == QLatin1String("MainTabModel") || !whole;
    const bool global = modelName == QLatin1String("GlobalDataModel") || !whole;
    QCOMPARE(model->getString(QStringLiteral("AVInputSource")), main ? QStringLiteral("/in.mkv") : QString());
    QCOMPARE(model->getString(QStringLiteral("videoMode")), main ? QStringLiteral("passthrough") : QString());
    QCOMPARE(model->getBool(QStringLiteral("showExternalSubtile")), !main);
    QCOMPARE(model->getInt(QStringLiteral("currentSource")), main ? 3 : 0);
    // The full list of titles is taken over, joined with " ### ", and not just the chosen "1 -
    // eng".
    QCOMPARE(model->getString(QStringLiteral("internalSubtitle")),
             main ? QStringLiteral("1 - eng ### 2 - ger") : QString());
    QCOMPARE(model->getString(QStringLiteral("tempPath")), global ? QStringLiteral("/tmp/vdx") : QString());
    QCOMPARE(model->getBool(QStringLiteral("passthoughMkvFlags")), global);
    QCOMPARE(model->getBool(QStringLiteral("mencoderSubEmbedding")), global);
}

// AviSynth's availability is kept outside the fields and raises no signal, whereas sup support is
// a field with rules attached and must be announced once.
void TestSubtitleModel::supTitleSupportIsAnnounced()
{
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    QSignalSpy changed(model, &VidraxModel::changed);
    model->setAvisynthAvailable(true);
    QCOMPARE(changed.count(), 0);
    QVERIFY(model->avisynthAvailable());
    model->setSupTitleSupport(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(model->getBool(QStringLiteral("supTileSupport")));
}

void TestSubtitleModel::previewOfInputSubtitlesOnly_data()
{
    QTest::addColumn<bool>("inPreview");
    QTest::newRow("switched on") << true;
    QTest::newRow("switched off") << false;
}

// The input's own subtitle in the preview switches the external one off;
// switching it off again leaves the external one as the user left it.
void TestSubtitleModel::previewOfInputSubtitlesOnly()
{
    QFETCH(bool, inPreview);
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    // Without this the "switched off" row would prove nothing, since the external subtitle is off
    // in a fresh model.
    model->setValue(QStringLiteral("showExternalSubtile"), true);
    GenericModel mainTab(QStringLiteral("MainTabModel"));
    mainTab.addBoolField(QStringLiteral("subtitleInPreview"), inPreview);
    model->update(&mainTab, {QStringLiteral("subtitleInPreview")});
    QCOMPARE(model->getBool(QStringLiteral("showExternalSubtile")), !inPreview);
}

// --------------------------------------------------------------- mediator

void TestSubtitleModel::buildEntry_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("forceEmbed");
    // Keys are the 22 entry positions, written as numbers. Among them are 0 the file, 1 embedding,
    // 3 forced, 4 deletion after muxing, 5 the video input, 6 default, 9 the style overwrite and
    // 21 the conversion to idx.
    QTest::addColumn<Positions>("expected"); // positions that are not empty

    const QString srt = QStringLiteral("/subs/movie.srt");
    QTest::newRow("plain srt")
        << "setSubcode=true; subcode=UTF-8" << srt << videoInput << false
        << Positions{{0, srt}, {1, "false"}, {2, "UTF-8"}, {3, "false"}, {4, "false"},
                               {5, videoInput}, {6, "false"}, {9, "false"}, {21, "false"}};
    // Position 3 is left out and so must be empty, and 4 is "false" although deletion was asked
    // for: neither applies to an embedded subtitle. Of the colours just 10 is filled, because only
    // the primary switch is on, so 11 to 13 stay empty.
    QTest::newRow("embedded srt with styles, outline colour off")
        << "videoMode=x264; currentSubtitlePath=/subs/movie.srt; embedSubtitle=true; useAssPrimaryColor=true; "
           "overWriteAssStyle=true; deleteSubsAfterMux=true"
        << srt << videoInput << false
        << Positions{{0, srt},        {1, "true"},   {2, "UTF-8"},         {4, "false"},
                               {5, videoInput}, {6, "false"},  {9, "true"},          {10, "0000aaff"},
                               {14, "1"},       {15, "Arial"}, {16, "1"},            {17, "1"},
                               {18, "10"},      {19, "center bottom"}, {20, "20"},   {21, "false"}};
    // "ASS" is no path but a marker; buildEntry() replaces it with a real file in a temporary
    // folder and adds that path as position 0.
    QTest::newRow("embedded ass without overwrite has no styles")
        << "videoMode=x264; currentSubtitlePath=/subs/movie.srt; embedSubtitle=true" << "ASS" << videoInput << false
        << Positions{{1, "true"}, {2, "UTF-8"}, {4, "false"}, {5, videoInput}, {6, "false"},
                               {9, "false"}, {21, "false"}};
    // Embedding comes from the argument here and not from the model's switch. It sets position 1,
    // but the entry keeps its forced and deletion values, so 4 is "true", unlike in the embedded
    // rows above.
    QTest::newRow("forced embedding keeps the rest unembedded")
        << "deleteSubsAfterMux=true" << srt << videoInput << true
        << Positions{{0, srt}, {1, "true"}, {2, "UTF-8"}, {3, "false"}, {4, "true"},
                               {5, videoInput}, {6, "false"}, {9, "false"}, {21, "false"}};
    // The conversion switch is off, yet position 21 is "true": forcing a .sup to be embedded
    // without the plugin turns the conversion on for this entry.
    QTest::newRow("forced sup without plugin is converted")
        << "" << "/subs/movie.sup" << videoInput << true
        << Positions{{0, "/subs/movie.sup"}, {1, "true"}, {2, "UTF-8"}, {3, "false"}, {4, "false"},
                               {5, videoInput}, {6, "false"}, {9, "false"}, {21, "true"}};
    QTest::newRow("SUP in capitals is never converted")
        << "currentSubtitlePath=/subs/movie.SUP; convertSubtitleToIdx=true" << "/subs/movie.SUP" << videoInput
        << true
        << Positions{{0, "/subs/movie.SUP"}, {1, "true"}, {2, "UTF-8"}, {3, "false"}, {4, "false"},
                               {5, videoInput}, {6, "false"}, {9, "false"}, {21, "false"}};
    // Both flags are off in the model and come from "_default" and "_forced" in the name, which
    // are read because passthoughMkvFlags is on.
    QTest::newRow("flags from the extracted name")
        << "passthoughMkvFlags=true" << "/subs/movie_track2_default_forced.sup" << videoInput << false
        << Positions{{0, "/subs/movie_track2_default_forced.sup"}, {1, "false"}, {2, "UTF-8"},
                               {3, "true"}, {4, "false"}, {5, videoInput}, {6, "true"}, {9, "false"},
                               {21, "false"}};
    QTest::newRow("names count only for Matroska inputs")
        << "passthoughMkvFlags=true" << "/subs/movie_default.srt" << "/media/in/movie.mp4" << false
        << Positions{{0, "/subs/movie_default.srt"}, {1, "false"}, {2, "UTF-8"}, {3, "false"},
                               {4, "false"}, {5, "/media/in/movie.mp4"}, {6, "false"}, {9, "false"},
                               {21, "false"}};
    // The input is again no Matroska file, but this name has the longer form with language, number
    // and kind, so its "_default" does count. Compare the row above, where a bare "_default" does
    // not.
    QTest::newRow("flags from a name extracted from an mp4")
        << "passthoughMkvFlags=true" << "/subs/movie_lang_ger_3_text_default.srt" << "/media/in/movie.mp4" << false
        << Positions{{0, "/subs/movie_lang_ger_3_text_default.srt"}, {1, "false"}, {2, "UTF-8"}, {3, "false"},
                               {4, "false"}, {5, "/media/in/movie.mp4"}, {6, "true"}, {9, "false"},
                               {21, "false"}};
    // The number after "_TITLE_" is carried into position 8, so 3 gives "SOURCE_3".
    QTest::newRow("title tag")
        << "" << "/subs/movie_TITLE_3.eng.srt" << videoInput << false
        << Positions{{0, "/subs/movie_TITLE_3.eng.srt"}, {1, "false"}, {2, "UTF-8"}, {3, "false"},
                               {4, "false"}, {5, videoInput}, {6, "false"}, {8, "SOURCE_3"}, {9, "false"},
                               {21, "false"}};
    QTest::newRow("separator in the names is carried")
        << "" << "/subs/a ### b:*,*:true.srt" << "/in/x:*,*:true.mkv" << false
        << Positions{{0, "/subs/a ### b:*,*:true.srt"}, {1, "false"}, {2, "UTF-8"}, {3, "false"},
                               {4, "false"}, {5, "/in/x:*,*:true.mkv"}, {6, "false"}, {9, "false"},
                               {21, "false"}};
}

void TestSubtitleModel::buildEntry()
{
    QFETCH(QString, settings);
    QFETCH(QString, file);
    QFETCH(QString, input);
    QFETCH(bool, forceEmbed);
    QFETCH(Positions, expected);
    QTemporaryDir folder;
    if (file == QLatin1String("ASS")) {
        file = folder.filePath(QStringLiteral("movie.ass"));
        // Lives in this block only, so its destructor writes and closes the file before the
        // mediator reads it.
        QFile ass(file);
        QVERIFY(ass.open(QIODevice::WriteOnly));
        ass.write("[V4+ Styles]\nStyle: Default,Arial,20\n");
        // Changes the row's local copy, as the path isn't known until the folder exists.
        expected.insert(0, file);
    }
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    // Declared after owner and so destroyed first, while the model it works with still exists. The
    // other mediator tests rely on the same order.
    SubtitleMediator mediator(&owner, model);
    QStringList notTaken;
    ModelRuleRows::apply(*model, settings, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QLatin1Char('\n'))));
    // Comes after the settings; the queue is empty at this point, so the new input doesn't clear
    // the chosen file.
    model->setValue(QStringLiteral("vidInput"), input);

    const QString entry = mediator.buildSubtitleEntry(file, input, forceEmbed);
    const QStringList values = SubtitleQueue::splitEntry(entry);
    QCOMPARE(values.size(), SubtitleQueue::positionCount);
    // Goes through every position, not just the expected ones. value(i) gives an empty string for
    // a missing key, so positions a row leaves out are checked to be empty.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(values.at(i) == expected.value(i),
                 qPrintable(QStringLiteral("position %1: \"%2\", expected \"%3\"")
                                .arg(i)
                                .arg(values.at(i), expected.value(i))));
    // A name that contains " ### " must not make one entry look like two when it is read as a
    // queue.
    QCOMPARE(SubtitleQueue::entries(entry).size(), 1);
}

// A source can have one forced subtitle. A second one is refused with an empty entry and a popup,
// in contrast to a second default one, which is built without the flag.
void TestSubtitleModel::secondForcedEntryIsRefused()
{
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    SubtitleMediator mediator(&owner, model);
    model->setValue(QStringLiteral("vidInput"), videoInput);
    model->setValue(QStringLiteral("currentSubtitlePath"), QStringLiteral("/subs/a.srt"));
    model->setValue(QStringLiteral("setForcedForMkv"), true);
    const QString first = mediator.buildSubtitleEntry(QStringLiteral("/subs/a.srt"), videoInput, false);
    QCOMPARE(SubtitleQueue::valueAt(first, SubtitleQueue::ForcedFlag), QStringLiteral("true"));
    // The first entry must be in the queue before the second is built, because the clash is looked
    // up there.
    model->setValue(QStringLiteral("subtitleQueue"), first);
    // The rules now lock the switch; a switch left on while enabled (as a
    // loaded profile could leave it) is what the refusal guards against.
    QVERIFY(!model->isEnabled(QStringLiteral("setForcedForMkv")));
    model->setEnabled(QStringLiteral("setForcedForMkv"), true);
    MessageRecorder messages;
    QVERIFY(mediator.buildSubtitleEntry(QStringLiteral("/subs/b.srt"), videoInput, false).isEmpty());
    QVERIFY(messages.contains(POPUP, QStringLiteral("There's already a forced subtitle entry for this source!")));
}

// Unlike a forced clash this isn't fatal: the entry for b.srt is built with its default flag
// "false", and a popup tells the user why.
void TestSubtitleModel::secondDefaultEntryIsBuiltNotDefault()
{
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    SubtitleMediator mediator(&owner, model);
    model->setValue(QStringLiteral("vidInput"), videoInput);
    model->setValue(QStringLiteral("currentSubtitlePath"), QStringLiteral("/subs/a.srt"));
    model->setValue(QStringLiteral("setDefaultForMkv"), true);
    const QString first = mediator.buildSubtitleEntry(QStringLiteral("/subs/a.srt"), videoInput, false);
    QCOMPARE(SubtitleQueue::valueAt(first, SubtitleQueue::DefaultFlag), QStringLiteral("true"));
    model->setValue(QStringLiteral("subtitleQueue"), first);
    // Makes the switch both on and enabled, so the request for a second default subtitle really
    // reaches the builder.
    model->setEnabled(QStringLiteral("setDefaultForMkv"), true);
    MessageRecorder messages;
    const QString second = mediator.buildSubtitleEntry(QStringLiteral("/subs/b.srt"), videoInput, false);
    QCOMPARE(SubtitleQueue::valueAt(second, SubtitleQueue::DefaultFlag), QStringLiteral("false"));
    QVERIFY(messages.contains(POPUP, QStringLiteral("There's already a default subtitle entry for this source!")));
}

// Covers two outcomes: a missing file gives an empty entry and an error, while a readable file
// with a doubtful font gives a warning and is still built.
void TestSubtitleModel::unreadableAssIsRefused()
{
    QTemporaryDir folder;
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    SubtitleMediator mediator(&owner, model);
    MessageRecorder messages;
    QVERIFY(mediator.buildSubtitleEntry(folder.filePath(QStringLiteral("missing.ass")), videoInput, false)
                .isEmpty());
    QVERIFY(messages.contains(ERROR, QStringLiteral("is empty or couldn't be opened")));

    const QString vertical = folder.filePath(QStringLiteral("vertical.ssa"));
    QFile file(vertical);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The font marked with "@" is in the second Style line, so looking at the first style alone
    // would miss it.
    file.write("[V4 Styles]\nStyle: Other,Arial,20\nStyle: Default,@MS Gothic,20\n");
    // Closed by hand because file lives until the end of the test, and the text has to be on disk
    // before the mediator reads it.
    file.close();
    // Drops the error about the missing file, so the next check sees messages from the second call
    // alone.
    messages.clear();
    QVERIFY(!mediator.buildSubtitleEntry(vertical, videoInput, false).isEmpty());
    QVERIFY(messages.contains(JOBS, QStringLiteral("Warning: using embedded fonts in ass is discouraged")));
}

// The page is kept in importExtract, 1 for Extract and 0 for Import. Triggers carry the name of
// their tab, and the mediator acts on those of the subtitle tab.
void TestSubtitleModel::pageTriggers()
{
    QObject owner;
    SubtitleModel *model = newModel(&owner);
    SubtitleMediator mediator(&owner, model);
    mediator.handleTrigger(QStringLiteral("Extract"), QStringLiteral("VdxSubtitleTab"));
    QCOMPARE(model->getInt(QStringLiteral("importExtract")), 1);
    // The name would be valid here, but it comes from the audio tab, so the page must stay at 1.
    mediator.handleTrigger(QStringLiteral("Import"), QStringLiteral("VdxAudioTab"));
    QCOMPARE(model->getInt(QStringLiteral("importExtract")), 1);
    MessageRecorder messages;
    mediator.handleTrigger(QStringLiteral("Import"), QStringLiteral("VdxSubtitleTab"));
    QCOMPARE(model->getInt(QStringLiteral("importExtract")), 0);
    // An unknown name on the right tab is reported as an error instead of being passed over in
    // silence.
    mediator.handleTrigger(QStringLiteral("Export"), QStringLiteral("VdxSubtitleTab"));
    QVERIFY(messages.contains(ERROR, QStringLiteral("Unknown trigger name Export, please report!")));
}

// Runs the tests with a QCoreApplication and no GUI, so they also work without a display. This
// fits newModel(), which hands the font names in as a fixed list.
QTEST_GUILESS_MAIN(TestSubtitleModel)
#include "tst_subtitlemodel.moc"
