/*
 * Tests the muxing overrides at two levels. The first tests use a bare MuxingModel: they set
 * fields one after another and check which values and enabled states the model's rules leave
 * behind. The later ones use BoundTab, where a mediator joins model and tab, so data can be
 * followed both ways: stream facts go through updateStreamInfo into the model, the rules and the
 * widgets, and clicks go from the widgets into the model and back. Rules run on each change, so
 * the order in which fields are set is part of what is tested.
 */
#include "calls/muxing/overrides/MuxingModel.h"
#include "calls/muxing/overrides/MuxingModelMediator.h"
#include "calls/muxing/overrides/MuxingTab.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

using OverrideValues = QList<QPair<QString, QString>>;

// Builds a stream as the tab reads it: a "Video" tree with one child per name and value. The
// stream belongs to parent, so callers keep a QObject on the stack and never delete the result.
// Without a stretch argument the stream counts as having no speed change.
StreamNode *makeStream(QObject *parent, const OverrideValues &values, const QString &stretch = QString())
{
    auto *stream = new StreamNode(parent, QStringLiteral("/in/movie.mkv"));
    auto *root = new DataNode(QStringLiteral("Video"));
    for (const auto &value : values)
        new DataNode(value.first, value.second, root);
    stream->setData(QStringLiteral("Video"), root);
    stream->setStretch(stretch);
    return stream;
}

// The two rates differ on purpose: "Frame rate" ends up as the container's rate and "Original
// Frame rate" as the stream's, so mixing them up is noticed. The blanks around the bit rate must
// be trimmed while the one inside stays. Both lengths are equal, so the frame count is shown
// unchanged.
const OverrideValues fullStream = {{"Format", "AVC"},
                                   {"Bit rate", " 4 500 kb/s "},
                                   {"Frame rate", "25.000"},
                                   {"Original Frame rate", "23.976"},
                                   {"Frame count", "1500"},
                                   {"Length", "00:01:00.000"},
                                   {"Selection length", "00:01:00.000"},
                                   {"Interlacing", "progressive"},
                                   {"Aspect ratio", "64:45"},
                                   {"width", "720"},
                                   {"height", "576"}};

// A tab bound to its model as the main window binds it.
struct BoundTab
{
    // The order of the members matters. The mediator takes the model's address, so the model is
    // built first, and since members are destroyed in reverse, the mediator goes while model and
    // tab are still there.
    MuxingModel model;
    MuxingTab tab;
    // Created without a QObject parent, so the unique_ptr is its only owner and it is deleted
    // once.
    std::unique_ptr<MuxingModelMediator> mediator{new MuxingModelMediator(nullptr, &model)};
    BoundTab() { tab.init(mediator.get()); }
    template <typename T> T *widget(const char *name)
    {
        // Searches by object name through all nested children. The names are the tab's own, so
        // renaming a widget there breaks the tests at run time, not when compiling.
        T *found = tab.findChild<T *>(QLatin1String(name));
        // Ends the test program at once, so callers can use the result without a null check.
        // QVERIFY would not work here, because on failure it returns without a value.
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    QLabel *label(const char *name) { return widget<QLabel>(name); }
};

} // namespace

class TestMuxingOverrides : public QObject
{
    Q_OBJECT

private slots:
    void initialFields_data();
    void initialFields();
    void rules_data();
    void rules();
    void stretchFollowsSpeedUp_data();
    void stretchFollowsSpeedUp();

    void tabShowsStreamFactsAndWritesModel();
    void frameCountOfSelection_data();
    void frameCountOfSelection();
    void noStreamClearsFacts();
    void userChangesReachModel();
    void initWithoutMediator();
};

void TestMuxingOverrides::initialFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("overwriteFramerate") << "overwriteFramerate" << "false" << true;
    // The rate, both PAR fields and the stretch fields start disabled because their switches are
    // off. Their values are already the ones the rules put back later.
    QTest::newRow("overwrittenFramerate") << "overwrittenFramerate" << "25" << false;
    QTest::newRow("overwriteAspectRatio") << "overwriteAspectRatio" << "false" << true;
    QTest::newRow("overwrittenParW") << "overwrittenParW" << "1" << false;
    QTest::newRow("overwrittenParH") << "overwrittenParH" << "1" << false;
    // A question mark stands for an unknown fact. The rules have to accept it as text that is not
    // a number.
    QTest::newRow("containerFps") << "containerFps" << "?" << true;
    QTest::newRow("streamFps") << "streamFps" << "?" << true;
    QTest::newRow("adjustToStreamFps") << "adjustToStreamFps" << "false" << true;
    QTest::newRow("useMkvStretch") << "useMkvStretch" << "false" << true;
    QTest::newRow("stretchHandling") << "stretchHandling" << "ignore" << false;
    QTest::newRow("mkvStretch") << "mkvStretch" << "0" << false;
    QTest::newRow("speedUp") << "speedUp" << "?" << true;
    QTest::newRow("ignoreTimecodes") << "ignoreTimecodes" << "false" << true;
}

void TestMuxingOverrides::initialFields()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    MuxingModel model;
    QCOMPARE(model.objectName(), QStringLiteral("MuxingModel"));
    QVERIFY(model.hasField(field));
    // Read as text whatever the field's type, so a switch gives "false" and the rate gives "25"
    // without decimals.
    QCOMPARE(model.getString(field), value);
    QCOMPARE(model.isEnabled(field), enabled);
}

// Each step sets one field (bool, number or text); afterwards the listed
// fields hold the values and enabled states given.
void TestMuxingOverrides::rules_data()
{
    QTest::addColumn<OverrideValues>("steps");
    QTest::addColumn<OverrideValues>("values");
    QTest::addColumn<OverrideValues>("enabled");

    // The switch has to come first: while it is off, a rate that is set falls back to 25, as the
    // row "rate stays 25 while not overwritten" shows.
    QTest::newRow("overwrite on keeps rate, enables it")
        << OverrideValues{{"overwriteFramerate", "true"}, {"overwrittenFramerate", "30"}}
        << OverrideValues{{"overwrittenFramerate", "30"}} << OverrideValues{{"overwrittenFramerate", "true"}};
    QTest::newRow("overwrite off puts 25 back")
        << OverrideValues{{"overwriteFramerate", "true"}, {"overwrittenFramerate", "50"}, {"overwriteFramerate", "false"}}
        << OverrideValues{{"overwrittenFramerate", "25"}} << OverrideValues{{"overwrittenFramerate", "false"}};
    // Adjusting turns the overwrite on by itself and then locks both fields, so the user cannot
    // work against the stream's rate.
    QTest::newRow("adjust takes the stream rate")
        << OverrideValues{{"streamFps", "23.976"}, {"adjustToStreamFps", "true"}}
        << OverrideValues{{"overwriteFramerate", "true"}, {"overwrittenFramerate", "23.976"}}
        << OverrideValues{{"overwriteFramerate", "false"}, {"overwrittenFramerate", "false"}};
    // The same two fields in the opposite order from the row above. The rule must run when the
    // stream rate changes, not only when the switch does.
    QTest::newRow("adjust follows a later stream rate")
        << OverrideValues{{"adjustToStreamFps", "true"}, {"streamFps", "50"}}
        << OverrideValues{{"overwrittenFramerate", "50"}} << OverrideValues{{"overwrittenFramerate", "false"}};
    // The stream rate is still "?", so there is nothing to copy: the overwrite is switched on and
    // locked, but the rate stays at 25.
    QTest::newRow("adjust with unknown stream rate")
        << OverrideValues{{"adjustToStreamFps", "true"}}
        << OverrideValues{{"overwriteFramerate", "true"}, {"overwrittenFramerate", "25"}}
        << OverrideValues{{"overwriteFramerate", "false"}};
    // Starting from 30 instead of the default shows that an unreadable rate leaves the current
    // value alone and does not reset it to 25. The empty last list means that no enabled state is
    // checked.
    QTest::newRow("adjust with garbage stream rate")
        << OverrideValues{{"overwriteFramerate", "true"}, {"overwrittenFramerate", "30"}, {"streamFps", "abc"},
                          {"adjustToStreamFps", "true"}}
        << OverrideValues{{"overwrittenFramerate", "30"}} << OverrideValues{};
    // Leaving the adjustment undoes all of it: the overwrite goes off, which brings back 25, and
    // its switch can be used again.
    QTest::newRow("adjust off again")
        << OverrideValues{{"streamFps", "23.976"}, {"adjustToStreamFps", "true"}, {"adjustToStreamFps", "false"}}
        << OverrideValues{{"overwriteFramerate", "false"}, {"overwrittenFramerate", "25"}}
        << OverrideValues{{"overwriteFramerate", "true"}, {"overwrittenFramerate", "false"}};
    QTest::newRow("aspect on enables PAR")
        << OverrideValues{{"overwriteAspectRatio", "true"}, {"overwrittenParW", "16"}, {"overwrittenParH", "11"}}
        << OverrideValues{{"overwrittenParW", "16"}, {"overwrittenParH", "11"}}
        << OverrideValues{{"overwrittenParW", "true"}, {"overwrittenParH", "true"}};
    QTest::newRow("aspect off resets PAR")
        << OverrideValues{{"overwriteAspectRatio", "true"}, {"overwrittenParW", "16"}, {"overwrittenParH", "11"},
                          {"overwriteAspectRatio", "false"}}
        << OverrideValues{{"overwrittenParW", "1"}, {"overwrittenParH", "1"}}
        << OverrideValues{{"overwrittenParW", "false"}, {"overwrittenParH", "false"}};
    // The last step is the point here: a speedUp of 24/25 would make the stretch 0.96 in the other
    // modes, but a manual 1.5 has to stay.
    QTest::newRow("manual stretch is editable and kept")
        << OverrideValues{{"speedUp", "25/24"}, {"useMkvStretch", "true"}, {"stretchHandling", "manual"},
                          {"mkvStretch", "1.5"}, {"speedUp", "24/25"}}
        << OverrideValues{{"mkvStretch", "1.5"}}
        << OverrideValues{{"stretchHandling", "true"}, {"mkvStretch", "true"}};
    QTest::newRow("stretch off disables handling")
        << OverrideValues{{"useMkvStretch", "true"}, {"useMkvStretch", "false"}} << OverrideValues{}
        << OverrideValues{{"stretchHandling", "false"}, {"mkvStretch", "false"}};
    // A write to the disabled field does not stick; the value is 25 again straight after it.
    QTest::newRow("rate stays 25 while not overwritten")
        << OverrideValues{{"overwrittenFramerate", "30"}} << OverrideValues{{"overwrittenFramerate", "25"}}
        << OverrideValues{{"overwrittenFramerate", "false"}};
    QTest::newRow("time codes change nothing else")
        << OverrideValues{{"ignoreTimecodes", "true"}}
        << OverrideValues{{"ignoreTimecodes", "true"}, {"overwriteFramerate", "false"}} << OverrideValues{};
}

// Turns the text of a step into the type the field expects, so a whole scenario fits in one list
// of strings. Texts other than "true" switch a bool off, and unreadable numbers become 0, so a
// typing error in a row shows up as a wrong value, not as an error.
static void applyStep(VidraxModel &model, const QString &field, const QString &value)
{
    const QString typ = model.getTyp(field);
    if (typ == QLatin1String("BoolField"))
        model.setValue(field, value == QLatin1String("true"));
    else if (typ == QLatin1String("RangeField"))
        model.setValue(field, value.toInt());
    else if (typ == QLatin1String("DoubleRangeField"))
        model.setValue(field, value.toDouble());
    else
        model.setValue(field, value);
}

void TestMuxingOverrides::rules()
{
    QFETCH(OverrideValues, steps);
    QFETCH(OverrideValues, values);
    QFETCH(OverrideValues, enabled);
    MuxingModel model;
    // One model takes all steps in turn, and the rules react after each. Only the final state is
    // compared.
    for (const auto &step : steps)
        applyStep(model, step.first, step.second);
    for (const auto &value : values) {
        // Rates and stretches are compared as numbers, since 50 and 50.0 are the same value but
        // different texts.
        if (model.getTyp(value.first) == QLatin1String("DoubleRangeField"))
            QCOMPARE(model.getDouble(value.first), value.second.toDouble());
        else
            QCOMPARE(model.getString(value.first), value.second);
    }
    // The field's name is the failure message, because a row may list several fields.
    for (const auto &state : enabled)
        QVERIFY2(model.isEnabled(state.first) == (state.second == QLatin1String("true")), qPrintable(state.first));
}

void TestMuxingOverrides::stretchFollowsSpeedUp_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<QString>("speedUp");
    QTest::addColumn<double>("stretch");

    // "ignore" gives the same number as pass-through, 25/24 or about 1.0417; the stretch is
    // calculated in that mode too.
    QTest::newRow("ignore") << "ignore" << "25/24" << 25.0 / 24;
    QTest::newRow("pass-through") << "pass-through" << "25/24" << 25.0 / 24;
    QTest::newRow("pass-through colon form") << "pass-through" << "25:24" << 25.0 / 24;
    // The fraction is turned round: 24/25 = 0.96.
    QTest::newRow("pass-through inverted") << "pass-through inverted" << "25/24" << 0.96;
    QTest::newRow("unknown keeps the value") << "pass-through" << "?" << 2.0;
    QTest::newRow("garbage keeps the value") << "pass-through" << "25/x" << 2.0;
    // Turned round, 25/0 would be 0/25 = 0, which can be calculated but is no usable stretch. The
    // zero has to be caught before the division in either direction.
    QTest::newRow("zero denominator keeps the value") << "pass-through inverted" << "25/0" << 2.0;
}

void TestMuxingOverrides::stretchFollowsSpeedUp()
{
    QFETCH(QString, handling);
    QFETCH(QString, speedUp);
    QFETCH(double, stretch);
    MuxingModel model;
    // Differs from every calculated result and from the default of 0, so the rows that expect 2.0
    // prove that the value was left alone.
    model.setValue("mkvStretch", 2.0);
    model.setValue("stretchHandling", handling);
    model.setValue("speedUp", speedUp);
    // Switched on last, when handling and speedUp are already in place, so this one change has to
    // bring the stretch up to date.
    model.setValue("useMkvStretch", true);
    QVERIFY(qAbs(model.getDouble("mkvStretch") - stretch) < 1e-9);
    // Only manual handling opens the stretch for editing; in the modes tested here it stays a
    // display of the calculated value.
    QVERIFY(!model.isEnabled("mkvStretch"));
    QVERIFY(model.isEnabled("stretchHandling"));
}

void TestMuxingOverrides::tabShowsStreamFactsAndWritesModel()
{
    BoundTab bound;
    QCOMPARE(bound.tab.objectName(), QStringLiteral("MuxingTab"));
    QCOMPARE(bound.widget<QComboBox>("mkvStretchComboBox")->count(), 4);
    // Index 2 of the list must be the inverted mode. userChangesReachModel relies on the same
    // order when it picks index 3 for manual.
    QCOMPARE(bound.widget<QComboBox>("mkvStretchComboBox")->itemText(2), QStringLiteral("pass-through inverted"));
    // The stream facts are never saved.
    QVERIFY(bound.model.excludedFields().contains("containerFps"));
    QVERIFY(bound.model.excludedFields().contains("streamFps"));

    // The switches are set before a stream is known, so the values below can only come from rules
    // that run when updateStreamInfo writes the facts.
    bound.model.setValue("adjustToStreamFps", true);
    bound.model.setValue("useMkvStretch", true);
    bound.model.setValue("stretchHandling", QStringLiteral("pass-through inverted"));
    // Parent of both streams made in this test; they are freed together when it goes out of scope.
    QObject owner;
    bound.tab.updateStreamInfo(makeStream(&owner, fullStream, "25/24"));

    QCOMPARE(bound.model.getString("containerFps"), QStringLiteral("25.000"));
    QCOMPARE(bound.model.getString("streamFps"), QStringLiteral("23.976"));
    QCOMPARE(bound.model.getString("speedUp"), QStringLiteral("25/24"));
    // The rules ran: the frame rate follows the stream, the stretch its inverse.
    QCOMPARE(bound.model.getDouble("overwrittenFramerate"), 23.976);
    QVERIFY(qAbs(bound.model.getDouble("mkvStretch") - 0.96) < 1e-9);
    // A QDoubleSpinBox rounds to its number of decimals, so this also requires at least three of
    // them. The box shows the value although it is disabled.
    QCOMPARE(bound.widget<QDoubleSpinBox>("rateDoubleSpinBox")->value(), 23.976);
    QVERIFY(!bound.widget<QDoubleSpinBox>("rateDoubleSpinBox")->isEnabled());
    QCOMPARE(bound.widget<QDoubleSpinBox>("mkvStretchDoubleSpinBox")->value(), 0.96);

    // Width and height are shown joined as one text, and the bit rate has lost its outer blanks.
    const QList<QPair<QLabel *, QString>> labels = {
        {bound.widget<QLabel>("videoFormatLabel"), "AVC"},          {bound.widget<QLabel>("videoBitrateLabel"), "4 500 kb/s"},
        {bound.widget<QLabel>("videoFrameRateLabel"), "25.000"},    {bound.widget<QLabel>("streamFpsLabel"), "23.976"},
        {bound.widget<QLabel>("videoResolutionLabel"), "720x576"},  {bound.widget<QLabel>("videoInterlaceLabel"), "progressive"},
        {bound.widget<QLabel>("videoPARLabel"), "64:45"},           {bound.widget<QLabel>("videoFrameCountLabel"), "1500"},
        {bound.widget<QLabel>("speedLabel"), "25/24"}};
    for (const auto &label : labels)
        QCOMPARE(label.first->text(), label.second);

    // A stream without stretch, rates or size.
    bound.tab.updateStreamInfo(makeStream(&owner, {{"Format", "MPEG-4 Visual"}}));
    QCOMPARE(bound.model.getString("speedUp"), QStringLiteral("?"));
    QCOMPARE(bound.model.getString("containerFps"), QStringLiteral("?"));
    QCOMPARE(bound.widget<QLabel>("videoResolutionLabel")->text(), QStringLiteral("?x?"));
    QCOMPARE(bound.widget<QLabel>("videoFrameCountLabel")->text(), QStringLiteral("?"));
    QCOMPARE(bound.widget<QLabel>("speedLabel")->text(), QStringLiteral("?"));
}

void TestMuxingOverrides::frameCountOfSelection_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("frameCount");
    QTest::addColumn<QString>("shown");

    // 10.5 seconds at 25 frames a second make 262.5 frames, which is rounded up to 263. The count
    // of 1500 belongs to the full minute.
    QTest::newRow("part of the stream") << "00:01:00.000" << "00:00:10.500" << "1500" << "263";
    QTest::newRow("whole stream") << "00:01:00.000" << "00:01:00.000" << "1500" << "1500";
    // 60.2 and 60.9 seconds differ only behind the decimal point. That is treated as the whole
    // stream, so the stored count is used and nothing is calculated.
    QTest::newRow("same whole seconds") << "00:01:00.200" << "00:01:00.900" << "1500" << "1500";
    // A selection below zero is no selection, so the count of the whole stream is shown. It is
    // written as plain seconds, a second form besides hours, minutes and seconds.
    QTest::newRow("negative selection") << "00:01:00.000" << "-5" << "1500" << "1500";
    // A count of zero is treated as unknown, even though the lengths match.
    QTest::newRow("count of zero") << "00:01:00.000" << "00:01:00.000" << "0" << "?";
    // At 25 frames a second this gives about 2.5e301 frames, far beyond any integer type. The
    // range has to be checked before the conversion, and the label falls back to "?".
    QTest::newRow("absurd selection") << "1" << "1e300" << "1" << "?";
}

void TestMuxingOverrides::frameCountOfSelection()
{
    QFETCH(QString, length);
    QFETCH(QString, selection);
    QFETCH(QString, frameCount);
    QFETCH(QString, shown);
    BoundTab bound;
    QObject owner;
    bound.tab.updateStreamInfo(makeStream(
        &owner, {{"Frame rate", "25"}, {"Length", length}, {"Selection length", selection}, {"Frame count", frameCount}}));
    QCOMPARE(bound.label("videoFrameCountLabel")->text(), shown);
}

void TestMuxingOverrides::noStreamClearsFacts()
{
    BoundTab bound;
    QObject owner;
    // Fills the labels first; on a fresh tab a "?" would not prove that anything was cleared.
    bound.tab.updateStreamInfo(makeStream(&owner, fullStream, "25/24"));
    bound.tab.updateStreamInfo(nullptr);
    // Without a stream the resolution is a single "?", unlike the "?x?" of a stream that lacks its
    // size.
    for (QLabel *label : {bound.widget<QLabel>("videoFormatLabel"), bound.widget<QLabel>("videoInterlaceLabel"), bound.widget<QLabel>("videoBitrateLabel"), bound.widget<QLabel>("videoResolutionLabel"),
                          bound.widget<QLabel>("videoPARLabel"), bound.widget<QLabel>("videoFrameCountLabel"), bound.widget<QLabel>("speedLabel"), bound.widget<QLabel>("videoFrameRateLabel"),
                          bound.widget<QLabel>("streamFpsLabel")})
        QVERIFY2(label->text() == QLatin1String("?"), qPrintable(label->objectName() + ": " + label->text()));
    QCOMPARE(bound.model.getString("containerFps"), QStringLiteral("?"));
    QCOMPARE(bound.model.getString("streamFps"), QStringLiteral("?"));
    // The model keeps its speedUp when the stream goes away, although the label shows "?". The two
    // rates are reset in both places.
    QCOMPARE(bound.model.getString("speedUp"), QStringLiteral("25/24"));
}

void TestMuxingOverrides::userChangesReachModel()
{
    BoundTab bound;
    // Checked before the first click, so that the later enabled states are known to come from the
    // click.
    QVERIFY(!bound.widget<QSpinBox>("parWSpinBox")->isEnabled());
    QVERIFY(!bound.widget<QLabel>("xLabel")->isEnabled());

    // click() toggles the box and sends its signals as a real click would. It does nothing on a
    // disabled box, so the box has to be enabled at this point.
    bound.widget<QCheckBox>("aspectCheckBox")->click();
    QVERIFY(bound.model.getBool("overwriteAspectRatio"));
    QVERIFY(bound.widget<QSpinBox>("parWSpinBox")->isEnabled());
    // The label between the two PAR boxes is no model field, yet it has to follow the same switch.
    QVERIFY(bound.widget<QLabel>("xLabel")->isEnabled());
    // Set only after the switch is on, as the values would otherwise be put back to 1.
    bound.widget<QSpinBox>("parWSpinBox")->setValue(16);
    bound.widget<QSpinBox>("parHSpinBox")->setValue(11);
    QCOMPARE(bound.model.getInt("overwrittenParW"), 16);
    QCOMPARE(bound.model.getInt("overwrittenParH"), 11);

    bound.widget<QCheckBox>("rateCheckBox")->click();
    QVERIFY(bound.model.getBool("overwriteFramerate"));
    QVERIFY(bound.widget<QDoubleSpinBox>("rateDoubleSpinBox")->isEnabled());
    bound.widget<QDoubleSpinBox>("rateDoubleSpinBox")->setValue(29.97);
    QCOMPARE(bound.model.getDouble("overwrittenFramerate"), 29.97);

    bound.widget<QCheckBox>("ignoreTimecodesCheckBox")->click();
    QVERIFY(bound.model.getBool("ignoreTimecodes"));

    bound.widget<QCheckBox>("mkvStretchHandlingCheckBox")->click();
    QVERIFY(bound.widget<QComboBox>("mkvStretchComboBox")->isEnabled());
    // Index 3 is the manual mode. The stretch box opens only through this choice; the check box
    // above enables the list alone.
    bound.widget<QComboBox>("mkvStretchComboBox")->setCurrentIndex(3);
    QCOMPARE(bound.model.getString("stretchHandling"), QStringLiteral("manual"));
    QVERIFY(bound.widget<QDoubleSpinBox>("mkvStretchDoubleSpinBox")->isEnabled());
    bound.widget<QDoubleSpinBox>("mkvStretchDoubleSpinBox")->setValue(1.25);
    QCOMPARE(bound.model.getDouble("mkvStretch"), 1.25);

    // Switching the overwrites off again puts their values back.
    bound.widget<QCheckBox>("aspectCheckBox")->click();
    // The reset travels from the rules back into the widget: 16 becomes 1 here, and further down
    // 29.97 becomes 25.
    QCOMPARE(bound.widget<QSpinBox>("parWSpinBox")->value(), 1);
    QVERIFY(!bound.widget<QLabel>("xLabel")->isEnabled());
    bound.widget<QCheckBox>("rateCheckBox")->click();
    QCOMPARE(bound.widget<QDoubleSpinBox>("rateDoubleSpinBox")->value(), 25.0);
    QVERIFY(!bound.widget<QDoubleSpinBox>("rateDoubleSpinBox")->isEnabled());
}

void TestMuxingOverrides::initWithoutMediator()
{
    // Created before init, so the error sent during that call is recorded.
    MessageRecorder messages;
    MuxingTab tab;
    // A missing mediator is reported and survived. The tab still sets its title, but mediator()
    // stays null.
    tab.init(nullptr);
    QVERIFY(messages.texts(ERROR).contains("MuxingTab->init called with empty mediator!"));
    QVERIFY(!tab.mediator());
    QCOMPARE(tab.windowTitle(), QStringLiteral("MuxingTab"));
}

// Creates a QApplication, which widgets need before they can be constructed. The guiless variant
// would abort at the first MuxingTab.
QTEST_MAIN(TestMuxingOverrides)
#include "tst_muxingoverrides.moc"
