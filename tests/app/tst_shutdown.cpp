/*
 * Runs both actions of ShutdownHibernate, each once accepted and once refused, and checks the
 * request made, the moment the close signal comes and the two messages sent. Every data row gets a
 * newly reset recording power control, installed globally by init and removed by cleanup. The test
 * slot sets the refusal first, then acts, then compares what the power control and the message
 * recorder collected.
 */
#include "app/system/ShutdownHibernate.h"
#include "core/messaging/Messaging.h"
#include "platform/Power.h"
#include "platform/RecordingPowerControl.h"
#include "support/MessageRecorder.h"

#include <QtTest>

// The power actions after the queue. The recording stand-in takes every
// request, so nothing is ever powered off here.
class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before every data row, so assigning a new value drops the calls and
        // the refusal left by the row before.
        m_power = Platform::RecordingPowerControl();
        Platform::setPowerControl(&m_power);
    }
    void cleanup() { Platform::setPowerControl(nullptr); }

    void asksThePowerServiceThenCloses_data()
    {
        QTest::addColumn<bool>("hibernate");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("announcement");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("shutdown") << false << false << "powerOff" << "Shutting down system"
                                  << "The system was asked to power off.";
        QTest::newRow("hibernate") << true << false << "hibernate" << "sending system into hibernation,.."
                                   << "The system was asked to hibernate.";
        // The reason set in the test holds a real <b> tag; the expected outcome has it as
        // &lt;b&gt;, so the text of a refusal must arrive escaped and not as markup.
        QTest::newRow("shutdown refused")
            << false << true << "powerOff" << "Shutting down system"
            << "Couldn't ask the system to power off: Interactive authentication &lt;b&gt;required&lt;/b&gt;";
        QTest::newRow("hibernate refused")
            << true << true << "hibernate" << "sending system into hibernation,.."
            << "Couldn't ask the system to hibernate: Interactive authentication &lt;b&gt;required&lt;/b&gt;";
    }

    void asksThePowerServiceThenCloses()
    {
        QFETCH(bool, hibernate);
        QFETCH(bool, refused);
        QFETCH(QString, call);
        QFETCH(QString, announcement);
        QFETCH(QString, outcome);

        m_power.setRefusing(refused, QStringLiteral("Interactive authentication <b>required</b>"));
        MessageRecorder messages;
        ShutdownHibernate power;
        QCOMPARE(power.objectName(), QStringLiteral("ShutdownHibernate"));

        // The close request follows the power request and comes once.
        QStringList callsAtClose;
        int closes = 0;
        // Copying the calls inside the slot fixes the order: if the signal came before the power
        // request, callsAtClose would be empty and not, say, {"powerOff"}. The rows with a refusal
        // expect the close signal too.
        connect(&power, &ShutdownHibernate::closeVidrax, this, [&] {
            ++closes;
            callsAtClose = m_power.calls();
        });

        if (hibernate)
            power.hibernate();
        else
            power.shutdown();

        QCOMPARE(closes, 1);
        QCOMPARE(callsAtClose, QStringList{call});
        // Compared again after the action has returned, so a second request made after the close
        // signal would show up here.
        QCOMPARE(m_power.calls(), QStringList{call});

        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.entries().at(0).types, MessageTypes(LOG | REPORT));
        QCOMPARE(messages.entries().at(0).text, announcement);
        // A refusal adds ERROR to the outcome's types and keeps LOG and REPORT; the announcement
        // before it has the same types either way.
        const MessageTypes outcomeTypes = refused ? (ERROR | LOG | REPORT) : (LOG | REPORT);
        QCOMPARE(messages.entries().at(1).types, outcomeTypes);
        QCOMPARE(messages.entries().at(1).text, outcome);
    }

private:
    Platform::RecordingPowerControl m_power;
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
