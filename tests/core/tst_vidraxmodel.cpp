#include "ModelTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QSet<QString> namesOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(1).value<QSet<QString>>();
}

} // namespace

class TestVidraxModel : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void sameValueEmitsNothing();
    void defaultIsStoredSilently();
    void unknownFieldAndProperty();
    void serviceChangesAreAnnouncedOnce();
    void refusedValueIsNoChange_data();
    void refusedValueIsNoChange();
    void listFallbackIsAChangeOfWhatTheFieldHolds();
    void typedSetters();
    void typedGetters_data();
    void typedGetters();
    void unknownFieldReads();
    void fieldPropertyNamesPerKind();
    void updateRunsDoUpdate();
    void updateAnnouncesOnceAndClears();
    void pendingChangeWithoutSet();
    void secondAddReplacesTheField();
    void addReportsFailedSteps();
    void serviceRegistrationAndClear();
    void slotsAndSignalsByName();
    void secretValuesNeverTraced();
};

void TestVidraxModel::initialState()
{
    TestModel model;
    QCOMPARE(model.version(), QString("1"));
    QCOMPARE(model.getString("title"), QString("t"));
    QCOMPARE(model.getInt("count"), 3);
    QCOMPARE(model.getString("mode"), QString("a"));
    QCOMPARE(model.getTyp("mode"), QString("ListField"));
    QCOMPARE(model.getElements("mode"), (QStringList{"a", "b", "c"}));
    QCOMPARE(model.getMaximum("count"), 10.0);
    QCOMPARE(model.field("mode")->objectName(), QString("mode"));
    QCOMPARE(model.field("mode")->property("name").toString(), QString("mode"));
    QCOMPARE(model.field("mode")->parent(), &model);
    QVERIFY(model.pendingChanges().isEmpty());
    QCOMPARE(VidraxModel::staticMetaObject.className(), "VidraxModel");
}

void TestVidraxModel::sameValueEmitsNothing()
{
    TestModel model;
    RecordingService service;
    model.registerService(&service);
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.setValue("count", 3);      // int 5 equals the stored text "5"
    model.setValue("title", "t");
    QCOMPARE(spy.count(), 0);
    QVERIFY(service.calls.isEmpty());
}

void TestVidraxModel::defaultIsStoredSilently()
{
    TestModel model;
    RecordingService service;
    model.registerService(&service);
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.set("title", "default", QString("dflt"));
    QCOMPARE(model.getDefault("title").toString(), QString("dflt"));
    QCOMPARE(spy.count(), 0);
    QVERIFY(service.calls.isEmpty());
}

void TestVidraxModel::unknownFieldAndProperty()
{
    TestModel model;
    QSignalSpy spy(&model, &VidraxModel::changed);
    MessageRecorder log;
    model.set("nope", "value", 1);
    QVERIFY(log.texts(ERROR).contains("TestModel doSet->found no field: nope"));
    model.set("title", "", QString("x"));
    QVERIFY(log.texts(ERROR).contains("TestModel -> title doSet property to x for an empty property title"));
    model.set("title", "bogus", QString("x"));
    QVERIFY(log.texts(ERROR).contains("Couldn't set property: bogus in title - TestModel to x"));
    // The field did not grow a dynamic property on the way.
    QVERIFY(!model.field("title")->dynamicPropertyNames().contains("bogus"));
    QCOMPARE(spy.count(), 0);
}

void TestVidraxModel::serviceChangesAreAnnouncedOnce()
{
    TestModel model;
    RecordingService service;
    service.rule = [](RecordingService *self, VidraxModel *m, const QString &field, const QVariant &) {
        if (field == QLatin1String("title")) {
            self->setValue(m, "count", 7);
            self->setValue(m, "mode", QString("c"));
            self->setEnabled(m, "mode", false);
        }
    };
    model.registerService(&service);
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.setValue("title", "new");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<const VidraxModel *>(), &model);
    QCOMPARE(namesOf(spy, 0), (QSet<QString>{"title", "count", "mode"}));
    QCOMPARE(model.getInt("count"), 7);
    QVERIFY(!model.isEnabled("mode"));
    QVERIFY(model.pendingChanges().isEmpty());
    // title, count, mode value, mode enabled
    QCOMPARE(service.calls.size(), 4);
}

void TestVidraxModel::refusedValueIsNoChange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kept");
    QTest::newRow("out of range") << "count" << QVariant(11) << "3";
    QTest::newRow("not in list, already first") << "mode" << QVariant(QString("zz")) << "a";
}

void TestVidraxModel::refusedValueIsNoChange()
{
    // A refused write is no change: no service call, nothing announced.
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, kept);
    TestModel model;
    RecordingService service;
    model.registerService(&service);
    QSignalSpy spy(&model, &VidraxModel::changed);
    MessageRecorder log;
    model.set(field, "value", value);
    QCOMPARE(model.getString(field), kept);
    QCOMPARE(spy.count(), 0);
    QVERIFY(service.calls.isEmpty());
    QVERIFY(log.texts(INTERNALS).contains("  -> couldn't set value"));
    QVERIFY(!model.doSetValue(field, value));
    QVERIFY(model.pendingChanges().isEmpty());
}

void TestVidraxModel::listFallbackIsAChangeOfWhatTheFieldHolds()
{
    TestModel model;
    model.setValue("mode", "b");
    RecordingService service;
    model.registerService(&service);
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.setValue("mode", "zz");
    QCOMPARE(model.getString("mode"), QString("a"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(service.calls.size(), 1);
    QCOMPARE(service.calls.at(0).value.toString(), QString("a"));
}

void TestVidraxModel::typedSetters()
{
    TestModel model;
    model.addBoolField("flag", false);
    model.addDoubleRangeField("rate", 1.0, 0.0, 100.0, 0.5);
    model.setValue("title", "  padded  ");
    QCOMPARE(model.getValue("title").toString(), QString("padded"));
    model.setValue("title", "literal"); // a literal must not pick the bool overload
    QCOMPARE(model.getString("title"), QString("literal"));
    model.setValue("flag", true);
    QCOMPARE(model.getValue("flag").toString(), QString("true"));
    model.setValue("rate", 12.5);
    QCOMPARE(model.getDouble("rate"), 12.5);
    model.setMaximum("count", 20);
    model.setValue("count", 15);
    QCOMPARE(model.getInt("count"), 15);
    model.setMinimum("rate", 20.0);
    QCOMPARE(model.getDouble("rate"), 20.0);
    model.setElements("mode", QStringList{"x", "a"});
    QCOMPARE(model.getElements("mode"), (QStringList{"x", "a"}));
    QCOMPARE(model.getCurrentIndex("mode"), 1);
    model.setElements("mode", QString("p ### q"));
    QCOMPARE(model.getString("mode"), QString("p"));
    model.setEnabled("title", false);
    QVERIFY(!model.isEnabled("title"));
}

void TestVidraxModel::typedGetters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<QString>("asString");
    QTest::newRow("7.9") << "7.9" << 7 << true << "7.9";
    QTest::newRow("-2.7") << "-2.7" << -2 << true << "-2.7";
    QTest::newRow("blanks") << "   " << 0 << true << QString();
    QTest::newRow("empty") << "" << 0 << false << QString();
    QTest::newRow("0") << "0" << 0 << false << "0";
    QTest::newRow("FALSE") << "FALSE" << 0 << false << "FALSE";
    QTest::newRow("beyond int") << "1e12" << INT_MAX << true << "1e12";
    QTest::newRow("below int") << "-1e12" << INT_MIN << true << "-1e12";
}

void TestVidraxModel::typedGetters()
{
    QFETCH(QString, stored);
    QFETCH(int, asInt);
    QFETCH(bool, asBool);
    QFETCH(QString, asString);
    TestModel model;
    model.field("title")->setValue(stored);
    QCOMPARE(model.getInt("title"), asInt);
    QCOMPARE(model.getBool("title"), asBool);
    QCOMPARE(model.getString("title"), asString);
    QCOMPARE(model.getString("title").isNull(), asString.isNull());
}

void TestVidraxModel::unknownFieldReads()
{
    TestModel model;
    MessageRecorder log;
    QVERIFY(!model.get("nope", "value").isValid());
    QCOMPARE(model.getInt("nope"), 0);
    QCOMPARE(model.getString("nope"), QString());
    QVERIFY(!model.hasField("nope"));
    QVERIFY(!model.field("nope"));
    QVERIFY(log.texts(ERROR).contains("TestModel get->found no field nope"));
}

void TestVidraxModel::fieldPropertyNamesPerKind()
{
    TestModel model;
    model.addBoolField("flag", true);
    model.addDoubleRangeField("rate", 1.0, 0.0, 10.0, 1.0);
    const QStringList base{"value", "enabled", "typ", "default"};
    QCOMPARE(model.fieldPropertyNames("title"), base);
    QCOMPARE(model.fieldPropertyNames("flag"), base);
    const QStringList range = base + QStringList{"minimum", "maximum", "stepping"};
    const QStringList list = base + QStringList{"elements", "currentIndex"};
    QCOMPARE(model.fieldPropertyNames("count"), range);
    QCOMPARE(model.fieldPropertyNames("rate"), range);
    QCOMPARE(model.fieldPropertyNames("mode"), list);
    MessageRecorder log;
    QVERIFY(model.fieldPropertyNames("nope").isEmpty());
    QVERIFY(log.texts(INTERNALS).contains("TestModel fieldPropertyNames->found no field: nope"));
}

void TestVidraxModel::updateRunsDoUpdate()
{
    TestModel model;
    TestModel other;
    other.setObjectName("Other");
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.update(&other, {});
    QVERIFY(model.updates.isEmpty());
    model.update(&other, {"x"});
    QCOMPARE(model.updates.size(), 1);
    QCOMPARE(spy.count(), 0);

    // Following another model through the string-based connection.
    QVERIFY(QObject::connect(&other, SIGNAL(changed(const VidraxModel*,QSet<QString>)), &model,
                             SLOT(update(const VidraxModel*,QSet<QString>))));
    other.setValue("title", "changed");
    QCOMPARE(model.updates.size(), 2);
    QCOMPARE(model.updates.last(), QSet<QString>{"title"});
}

void TestVidraxModel::updateAnnouncesOnceAndClears()
{
    TestModel model;
    TestModel other;
    model.onUpdate = [](TestModel *self) { self->doSetValue("count", 4); };
    QSignalSpy spy(&model, &VidraxModel::changed);
    model.update(&other, {"x"});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(namesOf(spy, 0), QSet<QString>{"count"});
    QVERIFY(model.pendingChanges().isEmpty());
    // Nothing new: nothing announced again.
    model.update(&other, {"x"});
    QCOMPARE(spy.count(), 1);
}

void TestVidraxModel::pendingChangeWithoutSet()
{
    TestModel model;
    QSignalSpy spy(&model, &VidraxModel::changed);
    QVERIFY(model.doSetValue("count", 5));
    QVERIFY(model.doSetEnabled("title", false));
    QCOMPARE(model.pendingChanges(), (QSet<QString>{"count", "title"}));
    QCOMPARE(spy.count(), 0);
    model.setValue("mode", "b");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(namesOf(spy, 0), QSet<QString>{"mode"});
}

void TestVidraxModel::secondAddReplacesTheField()
{
    TestModel model;
    model.addBoolField("count", true);
    QCOMPARE(model.getTyp("count"), QString("BoolField"));
    QCOMPARE(model.fieldNames().count("count"), 1);
    QCOMPARE(model.fieldNames().size(), 3);
}

void TestVidraxModel::addReportsFailedSteps()
{
    TestModel model;
    MessageRecorder log;
    model.addRangeField("steps", 2, 0, 5, 6);
    QVERIFY(log.texts(ERROR).contains("something went wrong in addRangeField for: steps"));
    QCOMPARE(model.getStepping("steps"), 1.0);
    QCOMPARE(model.getInt("steps"), 2);
    model.addListField("empty", QString(), QStringList());
    QCOMPARE(model.getElements("empty"), QStringList{QString()});
    QVERIFY(model.getString("empty").isEmpty());
    model.addListField("choice", QString(), QStringList{"x", "y"});
    QCOMPARE(model.getString("choice"), QString("x"));
    model.addRangeField("disabled", 1, 0, 2, 1, false);
    QVERIFY(!model.isEnabled("disabled"));
}

void TestVidraxModel::serviceRegistrationAndClear()
{
    TestModel model;
    RecordingService service;
    model.registerService(&service);
    model.registerService(&service);
    model.setValue("title", "x");
    QCOMPARE(service.calls.size(), 1);
    model.addExcludedFields({"mode"});
    model.doSetValue("count", 1);
    QCOMPARE(service.calls.size(), 2);
    model.clear();
    QVERIFY(model.fieldNames().isEmpty());
    QVERIFY(model.pendingChanges().isEmpty());
    QCOMPARE(model.excludedFields(), QStringList{"mode"});
    model.addStringField("title", "a");
    model.setValue("title", "b");
    QCOMPARE(service.calls.size(), 2);
}

void TestVidraxModel::slotsAndSignalsByName()
{
    const QMetaObject &meta = VidraxModel::staticMetaObject;
    QVERIFY(meta.indexOfSlot("update(const VidraxModel*,QSet<QString>)") >= 0);
    QVERIFY(meta.indexOfSlot("doSet(QString,QString,QVariant)") >= 0);
    QVERIFY(meta.indexOfSignal("changed(const VidraxModel*,QSet<QString>)") >= 0);
    QVERIFY(meta.indexOfSignal("updateCompleteUI()") >= 0);
    QVERIFY(meta.indexOfSignal("resave(QString)") >= 0);

    TestModel model;
    bool result = false;
    QVERIFY(QMetaObject::invokeMethod(&model, "doSet", Q_RETURN_ARG(bool, result), Q_ARG(QString, "count"),
                                      Q_ARG(QString, "value"), Q_ARG(QVariant, QVariant(9))));
    QVERIFY(result);
    QCOMPARE(model.getInt("count"), 9);
}

void TestVidraxModel::secretValuesNeverTraced()
{
    const QString secret = QStringLiteral("s3cr3t-Pa55");
    TestModel model;
    model.addStringField("pin", QString());
    model.addSecretFields({"pin"});
    RecordingService service;
    model.registerService(&service);
    MessageRecorder log;
    model.setValue("pin", secret);
    model.setValue("pin", secret); // the "already equals" trace
    model.set("pin", "bogus", secret);
    model.set("pin", "", secret);
    QCOMPARE(model.getString("pin"), secret);
    QVERIFY(!log.entries().isEmpty());
    QVERIFY(!log.contains(MessageRecorder::AnyType, secret));
    QVERIFY(log.texts(INTERNALS).contains("TestModel set pin value to (hidden)"));
    QCOMPARE(model.traceText("title", QString("x")), QString("x"));
}

QTEST_GUILESS_MAIN(TestVidraxModel)
#include "tst_vidraxmodel.moc"
