/*
 * Checks the queue's settings model and the start timer that JobMediator runs on it. The table
 * tests build a fresh JobManagerModel and compare defaults, limits, list entries and page
 * switches. The countdown tests give a mediator a fixed clock, set startTime on the model and then
 * arm activateTimer through the mediator, after which the model shows the time left and startQueue
 * reports the end. The last two tests follow externalCall, which is kept in a store file of its
 * own and stays out of the profiles' XML. That store outlives a model, so it is removed before
 * each test.
 */
#include "jobs/queue/JobManagerModel.h"

#include "core/model/ModelXml.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Text that does not fit hh:mm:ss gives an invalid QTime, which counts as 0 ms since midnight, so
// a mistyped row would be calculated as 00:00:00 rather than stop the test.
QTime clockAt(const QString &text)
{
    return QTime::fromString(text, QStringLiteral("hh:mm:ss"));
}

} // namespace

class TestQueueSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and init() again before each test and each
    // data row.
    void initTestCase();
    void init();

    void defaults_data();
    void defaults();
    void parallelJobsRange_data();
    void parallelJobsRange();
    void listChoices();
    void pageSwitchesExcludeEachOther_data();
    void pageSwitchesExcludeEachOther();
    void secondsUntil_data();
    void secondsUntil();
    void armingStartsCountdown();
    void armingOneSecondBeforeStartsAtOnce();
    void disarmingStopsCountdown();
    void countdownReachesStartOnce();
    void externalCallNeverTravelsInProfiles();
    void externalCallIsKeptForTheUser();

private:
    // A member, so that the folder lasts as long as the tests whose configuration path points into
    // it; it is deleted with the test object.
    QTemporaryDir m_config;
};

void TestQueueSettings::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Set before the first init() and the first model, so that configuration paths Qt derives from
    // this variable on Linux lead into the temporary folder and not to the user's own settings.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestQueueSettings::init()
{
    // The return value is ignored on purpose: remove() gives false where there is no file, which
    // is the normal case when the test before stored no command.
    QFile::remove(JobManagerModel::externalCallStorePath());
}

void TestQueueSettings::defaults_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("onQueueFinishedDo") << "onQueueFinishedDo" << "do nothing" << true;
    QTest::newRow("parallelJobs") << "parallelJobs" << "1" << true;
    QTest::newRow("minimizeJobCL") << "minimizeJobCL" << "true" << true;
    QTest::newRow("activateTimer") << "activateTimer" << "false" << true;
    QTest::newRow("startTime") << "startTime" << "0" << true;
    // The untouched default carries parentheses. Once the mediator has written the field it reads
    // 00:00:00 without them, as disarmingStopsCountdown() expects.
    QTest::newRow("timeTillStart") << "timeTillStart" << "(00:00:00)" << false;
    QTest::newRow("jobQueueView") << "jobQueueView" << "true" << true;
    QTest::newRow("jobQueueMisc") << "jobQueueMisc" << "false" << true;
    QTest::newRow("secondsTill") << "secondsTill" << "0" << true;
    QTest::newRow("jobViewStack") << "jobViewStack" << "0" << true;
    QTest::newRow("playAtJobFinished") << "playAtJobFinished" << "" << true;
    QTest::newRow("deleteOldWithSameOutput") << "deleteOldWithSameOutput" << "false" << true;
    QTest::newRow("autoDeleteFinished") << "autoDeleteFinished" << "false" << true;
    QTest::newRow("externalCall") << "externalCall" << "" << true;
    // The order names each of 0 to 6 once, and the visibility in the next row has as many signs,
    // seven.
    QTest::newRow("headerOrder") << "headerOrder" << "0|1|2|5|6|3|4" << true;
    QTest::newRow("headerVisibility") << "headerVisibility" << "+++++--" << true;
    QTest::newRow("autoSaveOnFinished") << "autoSaveOnFinished" << "false" << true;
    QTest::newRow("stallSeconds") << "stallSeconds" << "600" << true;
    QTest::newRow("sendEmail") << "sendEmail" << "never" << false;
    QTest::newRow("sendIRCMessage") << "sendIRCMessage" << "never" << false;
}

void TestQueueSettings::defaults()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, enabled);
    JobManagerModel model;
    QCOMPARE(model.objectName(), QStringLiteral("JobManagerModel"));
    // Asked first, so that a field renamed in the model is reported as missing and not as a wrong
    // value.
    QVERIFY(model.hasField(field));
    // Compared as text so that one table can hold switches, numbers and strings: a bool reads
    // "true" or "false", and the number 600 reads "600".
    QCOMPARE(model.getValue(field).toString(), value);
    QCOMPARE(model.isEnabled(field), enabled);
}

void TestQueueSettings::parallelJobsRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    QTest::newRow("lowest") << 1 << 1;
    QTest::newRow("highest") << 64 << 64;
    // A value outside 1 to 64 is dropped and the one set before it stays, here the 2 that
    // parallelJobsRange() sets first.
    QTest::newRow("zero") << 0 << 2;
    QTest::newRow("too many") << 65 << 2;
}

void TestQueueSettings::parallelJobsRange()
{
    QFETCH(int, value);
    QFETCH(int, result);
    JobManagerModel model;
    // 2 is neither the default nor a limit. A refused 65 therefore shows as 2, while cutting it to
    // the limit would show 64 and falling back to the default would show 1.
    model.setValue(QStringLiteral("parallelJobs"), 2);
    model.setValue(QStringLiteral("parallelJobs"), value);
    QCOMPARE(model.getInt(QStringLiteral("parallelJobs")), result);
}

void TestQueueSettings::listChoices()
{
    JobManagerModel model;
    // The comparison covers the order as well as the texts, so an entry moved or inserted in the
    // model fails here.
    QCOMPARE(model.getElements(QStringLiteral("onQueueFinishedDo")),
             (QStringList{"do nothing", "close", "shutdown", "hibernate", "call external"}));
    QCOMPARE(model.getElements(QStringLiteral("sendEmail")),
             (QStringList{"never", "on job finish", "on queue finish", "on job & queue finish"}));
    QCOMPARE(model.getElements(QStringLiteral("sendIRCMessage")), model.getElements(QStringLiteral("sendEmail")));
}

void TestQueueSettings::pageSwitchesExcludeEachOther_data()
{
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<bool>("queueView");
    QTest::addColumn<int>("stack");
    // Clearing jobQueueView must set jobQueueMisc and bring up stack 1; the second row goes the
    // other way, back to stack 0.
    QTest::newRow("options page") << "jobQueueView" << false << 1;
    QTest::newRow("queue page") << "jobQueueMisc" << true << 0;
}

void TestQueueSettings::pageSwitchesExcludeEachOther()
{
    QFETCH(QString, cleared);
    QFETCH(bool, queueView);
    QFETCH(int, stack);
    JobManagerModel model;
    // The radio button being cleared is the one that was set.
    model.setValue(cleared, true);
    // jobQueueMisc is false by default. Had it not been set first, clearing it would change
    // nothing, and the queue page row would pass on the defaults alone.
    model.setValue(cleared, false);
    QCOMPARE(model.getBool(QStringLiteral("jobQueueView")), queueView);
    QCOMPARE(model.getBool(QStringLiteral("jobQueueMisc")), !queueView);
    QCOMPARE(model.getInt(QStringLiteral("jobViewStack")), stack);
}

void TestQueueSettings::secondsUntil_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("seconds");
    // 60 is 00:01:00 and 23:59:30 is second 86370. The difference of -86310 is negative, so a day
    // is added: 86400 - 86310 = 90.
    QTest::newRow("past midnight") << 60 << "23:59:30" << 90;
    // 36000 is 10:00:00 itself. A difference of 0 means the same time tomorrow, a whole day, and
    // not a start at once.
    QTest::newRow("this very second") << 36000 << "10:00:00" << 86400;
    QTest::newRow("one second ahead") << 36001 << "10:00:00" << 1;
    // 01:00:00 lies an hour behind 02:00:00, so 86400 - 3600 = 82800 seconds are left.
    QTest::newRow("passed today") << 3600 << "02:00:00" << 82800;
}

void TestQueueSettings::secondsUntil()
{
    QFETCH(int, start);
    QFETCH(QString, now);
    QFETCH(int, seconds);
    // Both arguments are seconds since midnight, hence the division of the clock's milliseconds by
    // 1000.
    QCOMPARE(JobMediator::secondsUntil(start, clockAt(now).msecsSinceStartOfDay() / 1000), seconds);
}

void TestQueueSettings::armingStartsCountdown()
{
    // The mediator is handed a pointer to the model, so the model is declared first and, as locals
    // go in reverse order, destroyed last.
    JobManagerModel model;
    JobMediator mediator(nullptr, &model);
    mediator.setClock([] { return clockAt(QStringLiteral("23:59:30")); });
    QSignalSpy startQueue(&mediator, &JobMediator::startQueue);
    model.setValue(QStringLiteral("startTime"), 60);
    mediator.setValue(QStringLiteral("activateTimer"), true);
    // The first tick comes at once.
    QCOMPARE(model.getInt(QStringLiteral("secondsTill")), 89);
    // From 23:59:30 to 00:01:00 are 90 seconds. The immediate tick has taken one, and the
    // remaining 89 read 00:01:29.
    QCOMPARE(model.getString(QStringLiteral("timeTillStart")), QStringLiteral("00:01:29"));
    QVERIFY(mediator.timer()->isActive());
    QCOMPARE(mediator.timer()->interval(), 1000);
    // The start time is locked while the timer is armed; disarming or reaching the start unlocks
    // it again.
    QVERIFY(!model.isEnabled(QStringLiteral("startTime")));
    QVERIFY(startQueue.isEmpty());
}

void TestQueueSettings::armingOneSecondBeforeStartsAtOnce()
{
    JobManagerModel model;
    JobMediator mediator(nullptr, &model);
    mediator.setClock([] { return clockAt(QStringLiteral("09:59:59")); });
    QSignalSpy startQueue(&mediator, &JobMediator::startQueue);
    model.setValue(QStringLiteral("startTime"), 36000);
    mediator.setValue(QStringLiteral("activateTimer"), true);
    // One second is left at 09:59:59, and the immediate tick uses it up. No event loop runs in
    // between, so the signal must come from within setValue() itself.
    QCOMPARE(startQueue.size(), 1);
    QVERIFY(!model.getBool(QStringLiteral("activateTimer")));
    QVERIFY(!mediator.timer()->isActive());
    QCOMPARE(model.getInt(QStringLiteral("secondsTill")), 0);
    QVERIFY(model.isEnabled(QStringLiteral("startTime")));
}

void TestQueueSettings::disarmingStopsCountdown()
{
    JobManagerModel model;
    JobMediator mediator(nullptr, &model);
    mediator.setClock([] { return clockAt(QStringLiteral("08:00:00")); });
    QSignalSpy startQueue(&mediator, &JobMediator::startQueue);
    // 08:10:00, ten minutes after the fixed clock: 600 seconds, of which 599 are left after the
    // first tick.
    model.setValue(QStringLiteral("startTime"), 8 * 3600 + 600);
    mediator.setValue(QStringLiteral("activateTimer"), true);
    QCOMPARE(model.getInt(QStringLiteral("secondsTill")), 599);
    mediator.setValue(QStringLiteral("activateTimer"), false);
    QVERIFY(!mediator.timer()->isActive());
    QCOMPARE(model.getInt(QStringLiteral("secondsTill")), 0);
    QCOMPARE(model.getString(QStringLiteral("timeTillStart")), QStringLiteral("00:00:00"));
    QVERIFY(model.isEnabled(QStringLiteral("startTime")));
    // Disarming also brings secondsTill to 0, and that 0 must not be taken for a countdown that
    // has run out.
    QVERIFY(startQueue.isEmpty());
}

void TestQueueSettings::countdownReachesStartOnce()
{
    JobManagerModel model;
    JobMediator mediator(nullptr, &model);
    // The clock stands still at 12:00:00 for the whole test. The start can thus be reached only by
    // counting down tick by tick, not by reading the remaining time from the clock again.
    mediator.setClock([] { return clockAt(QStringLiteral("12:00:00")); });
    QSignalSpy startQueue(&mediator, &JobMediator::startQueue);
    model.setValue(QStringLiteral("startTime"), 12 * 3600 + 2);
    mediator.setValue(QStringLiteral("activateTimer"), true);
    QCOMPARE(model.getInt(QStringLiteral("secondsTill")), 1);
    // One second is left after arming, so this waits for a real timer tick in the event loop.
    QVERIFY(startQueue.wait(TestTimeouts::ms(3000)));
    QCOMPARE(startQueue.size(), 1);
    QVERIFY(!model.getBool(QStringLiteral("activateTimer")));
    QVERIFY(!mediator.timer()->isActive());
    // 1500 ms is longer than the timer's 1000 ms interval, so a timer still running would tick
    // again within this wait and could show a second start.
    QVERIFY(!startQueue.wait(1500));
}

void TestQueueSettings::externalCallNeverTravelsInProfiles()
{
    JobManagerModel model;
    model.setValue(QStringLiteral("externalCall"), QStringLiteral("/usr/bin/notify-send done"));
    JobMediator mediator(nullptr, &model);
    // The tab excludes fields of its own later; the command stays excluded.
    mediator.excludeFields({QStringLiteral("timeTillStart")});

    QDomDocument written;
    const QDomElement element = model.toXml(QString(), written);
    QVERIFY(!element.isNull());
    // Name and value are looked for separately: the field could be written without its command, or
    // the command under another name.
    QVERIFY(!written.toString().contains(QStringLiteral("externalCall")));
    QVERIFY(!written.toString().contains(QStringLiteral("notify-send")));

    // A shared global profile that names a command.
    QDomDocument profile;
    QDomElement root = profile.createElement(ModelXml::globalProfileElementName());
    profile.appendChild(root);
    QDomElement modelElement = profile.createElement(ModelXml::modelElementName());
    modelElement.setAttribute(QStringLiteral("name"), QStringLiteral("JobManagerModel"));
    // The element carries the model's own name and version, so that the profile is one meant for
    // this model and is applied, not turned away as a whole.
    modelElement.setAttribute(QStringLiteral("version"), model.version());
    root.appendChild(modelElement);
    // parallelJobs is the control value. Its change to 4 shows that the profile was read, so an
    // unchanged externalCall was left out and not merely missed by a failed load.
    const QList<QPair<QString, QString>> values = {{"externalCall", "sh -c \"rm -rf ~\""}, {"parallelJobs", "4"}};
    for (const auto &value : values) {
        QDomElement data = profile.createElement(ModelXml::dataElementName());
        data.setAttribute(QStringLiteral("name"), value.first);
        data.setAttribute(QStringLiteral("value"), value.second);
        modelElement.appendChild(data);
    }
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("shared.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(profile.toByteArray());
    // Closed before loading, because fromXml() opens the file by its path and would otherwise find
    // data still in the buffer missing.
    file.close();

    QCOMPARE(model.fromXml(path, false, true), int(ModelXml::Applied));
    QCOMPARE(model.getInt(QStringLiteral("parallelJobs")), 4);
    QCOMPARE(model.getString(QStringLiteral("externalCall")), QStringLiteral("/usr/bin/notify-send done"));
    // The default is checked beside the current value, so that the profile's command cannot have
    // come in that way either.
    QCOMPARE(model.getDefault(QStringLiteral("externalCall")).toString(), QString());
}

void TestQueueSettings::externalCallIsKeptForTheUser()
{
    {
        JobManagerModel model;
        QCOMPARE(model.getString(QStringLiteral("externalCall")), QString());
        // The quotes and the space inside them must come back unchanged, or the stored command
        // would split into other arguments.
        model.setValue(QStringLiteral("externalCall"), QStringLiteral("/usr/bin/notify-send \"queue done\""));
    }
    JobManagerModel again;
    QCOMPARE(again.getString(QStringLiteral("externalCall")), QStringLiteral("/usr/bin/notify-send \"queue done\""));
    // The next model is built while this one still lives, so clearing the command has to reach the
    // store at once and not when the model is destroyed.
    again.setValue(QStringLiteral("externalCall"), QString());
    JobManagerModel cleared;
    QCOMPARE(cleared.getString(QStringLiteral("externalCall")), QString());
}

QTEST_GUILESS_MAIN(TestQueueSettings)
#include "tst_queuesettings.moc"
