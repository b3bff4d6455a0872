/*
 * Checks the free functions that send messages and progress, the connect helper that reports
 * failures, and the collector that holds messages back on a worker thread. Messages and progress
 * leave through dispatcher singletons, so each test listens to the dispatcher's signal before it
 * sends and then compares the types, text or number that arrived. The listeners belong to one test
 * each, since the dispatchers are shared by all of them.
 */
#include "core/messaging/Messaging.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

class TestMessaging : public QObject
{
    Q_OBJECT
private slots:
    void labelledForms_data();
    void labelledForms();
    void typeZeroIsDropped();
    void progressRoundsHalfUp_data();
    void progressRoundsHalfUp();
    void checkedConnectReportsRefusal();
    void collectedMessagesAreSentWhereTheyAreTaken();
};

using Sender = void (*)();

// The number in the form column selects the call in labelledForms(). The maps hold at most one
// entry, because QHash has no fixed order and the expected text could vary with more.
void TestMessaging::labelledForms_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double") << 0 << "x: 1.50000000";
    QTest::newRow("bool") << 1 << "x: true";
    QTest::newRow("list") << 2 << "L:\r\n a\r\n b";
    // The separator, CR LF and a space, is written even when there is nothing to list.
    QTest::newRow("empty list") << 3 << "L:\r\n ";
    QTest::newRow("text map") << 4 << "L:\r\n k -> v";
    QTest::newRow("empty text map") << 5 << "L:\r\n ";
    // Maps with a double value or an int key are laid out differently: no leading space, and a CR
    // LF after each entry. An empty one therefore ends right after the label's line.
    QTest::newRow("double map") << 6 << "L:\r\nk -> 0.5\r\n";
    QTest::newRow("int map") << 7 << "L:\r\n3 -> x\r\n";
    QTest::newRow("empty int map") << 8 << "L:\r\n";
    QTest::newRow("int") << 9 << "n: -42";
    // 8589934592 is 2 to the power of 33 and would be lost if the value went through a 32-bit int.
    QTest::newRow("long") << 10 << "n: 8589934592";
}

void TestMessaging::labelledForms()
{
    QFETCH(int, form);
    QFETCH(QString, expected);
    // A form number without a case would send nothing and fail the count check below.
    QSignalSpy spy(MessageDispatcher::instance(), &MessageDispatcher::messageSignal);
    switch (form) {
    case 0: sendMessage(LOG, "x", 1.5); break;
    case 1: sendMessage(LOG, "x", true); break;
    case 2: sendMessage(LOG, "L", QStringList{"a", "b"}); break;
    case 3: sendMessage(LOG, "L", QStringList{}); break;
    case 4: sendMessage(LOG, "L", QHash<QString, QString>{{"k", "v"}}); break;
    case 5: sendMessage(LOG, "L", QHash<QString, QString>{}); break;
    case 6: sendMessage(LOG, "L", QHash<QString, double>{{"k", 0.5}}); break;
    case 7: sendMessage(LOG, "L", QHash<int, QString>{{3, "x"}}); break;
    case 8: sendMessage(LOG, "L", QHash<int, QString>{}); break;
    case 9: sendMessage(LOG, "n", -42); break;
    case 10: sendMessage(LOG, "n", qlonglong(8589934592LL)); break;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<MessageTypes>(), MessageTypes(LOG));
    QCOMPARE(spy.at(0).at(1).toString(), expected);
}

void TestMessaging::typeZeroIsDropped()
{
    QSignalSpy spy(MessageDispatcher::instance(), &MessageDispatcher::messageSignal);
    sendMessage(0, QStringLiteral("nobody hears this"));
    QCOMPARE(spy.count(), 0);
    // Combined types travel in one signal with both flags set, not in one signal per type.
    sendMessage(ERROR | INFO, QStringLiteral("both"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<MessageTypes>(), MessageTypes(ERROR | INFO));
}

void TestMessaging::progressRoundsHalfUp_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("shown");
    QTest::newRow("49.5") << 49.5 << 50;
    QTest::newRow("49.4") << 49.4 << 49;
    // Rounding alone would give -1; negative progress is reported as 0.
    QTest::newRow("-1") << -1.0 << 0;
}

void TestMessaging::progressRoundsHalfUp()
{
    QFETCH(double, percent);
    QFETCH(int, shown);
    QSignalSpy spy(ProgressDispatcher::instance(),
                   qOverload<int, const QString &>(&ProgressDispatcher::progressSignal));
    sendProgress(percent, QStringLiteral("m"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), shown);
}

void TestMessaging::checkedConnectReportsRefusal()
{
    QObject sender;
    sender.setObjectName("S");
    QObject receiver;
    receiver.setObjectName("R");
    QSignalSpy spy(MessageDispatcher::instance(), &MessageDispatcher::messageSignal);
    // Qt prints its own warning when it refuses the connection. It must be announced beforehand,
    // and the test fails if it doesn't come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: .*"));
    // The digits are the codes that the SIGNAL (2) and SLOT (1) macros put in front. No signal
    // "destroyedd" exists, so the connection is refused; type 0 in the text is Qt::AutoConnection.
    checkedConnect(&sender, "2destroyedd(QObject*)", &receiver, "1deleteLater()");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<MessageTypes>(), MessageTypes(ERROR));
    QCOMPARE(spy.at(0).at(1).toString(),
             QString("Couldn't connect S->2destroyedd(QObject*) to R->1deleteLater(), type: 0"));
}

// The last test may be defined after this, since the class declaration above already names it.
QTEST_MAIN(TestMessaging)
void TestMessaging::collectedMessagesAreSentWhereTheyAreTaken()
{
    QVector<QPair<MessageTypes, QString>> seen;
    QVector<QThread *> senders;
    // Without a receiver object the lambda runs directly in the thread that emits, so
    // currentThread() tells who sent the message.
    const auto connection = connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal,
                                    [&](MessageTypes types, const QString &text) {
                                        seen.append({types, text});
                                        senders.append(QThread::currentThread());
                                    });
    // Work on another thread says nothing there: its words come back with it.
    QVector<CollectedMessages::Message> collected;
    QThread *worker = QThread::create([&collected] {
        CollectedMessages outer;
        sendMessage(LOG, QStringLiteral("first"));
        {
            // While the inner collector lives it receives this thread's messages. Nobody takes
            // them, so "kept apart" reaches neither the outer collector nor the dispatcher.
            CollectedMessages inner;
            sendMessage(ERROR, QStringLiteral("kept apart"));
        }
        sendMessage(LOG | STATUS, QStringLiteral("line"), 7);
        // Written by the worker and read by the test only after wait(), so no lock is needed.
        collected = outer.take();
    });
    worker->start();
    QVERIFY(worker->wait(30000));
    // QThread::create leaves the thread to the caller, and it may only be deleted once it has
    // finished.
    delete worker;
    QVERIFY(seen.isEmpty());
    QCOMPARE(collected.size(), 2);
    CollectedMessages::send(collected);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).second, QStringLiteral("first"));
    QCOMPARE(seen.at(1).first, MessageTypes(LOG | STATUS));
    QCOMPARE(seen.at(1).second, QStringLiteral("line: 7"));
    // Both messages were created on the worker but are emitted by the thread that calls send().
    QCOMPARE(senders, (QVector<QThread *>{QThread::currentThread(), QThread::currentThread()}));
    // Whether they are quiet is judged as they are sent at last.
    {
        // Silence lasts as long as this object lives, so the second send of the same messages
        // leaves the count at 2.
        const QuietMessages quiet;
        CollectedMessages::send(collected);
    }
    QCOMPARE(seen.size(), 2);
    // Without a collector a message goes out at once, as before.
    sendMessage(LOG, QStringLiteral("at once"));
    QCOMPARE(seen.last().second, QStringLiteral("at once"));
    // The lambda refers to local variables, so the connection has to end before they do.
    disconnect(connection);
}

#include "tst_messaging.moc"
