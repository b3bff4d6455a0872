// Dialogs of the program's own through the presenter: shown without waiting,
// answered once, deleted after the answer; the recording presenter keeps them
// for the test to answer.

#include "core/gui/Presenter.h"

#include <QDialog>
#include <QPointer>
#include <QtTest>

class TestPresenterDialogs : public QObject
{
    Q_OBJECT
private slots:
    void liveDialogOpensWithoutWaiting_data();
    void liveDialogOpensWithoutWaiting();
    void recordedDialogWaitsForTheTest();
};

void TestPresenterDialogs::liveDialogOpensWithoutWaiting_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("rejected") << false;
}

void TestPresenterDialogs::liveDialogOpensWithoutWaiting()
{
    QFETCH(bool, accept);
    PresenterScope live(nullptr);
    QPointer<QDialog> dialog = new QDialog;
    QList<int> results;
    presenter()->openDialog(dialog, [&results](int result) { results << result; });
    // Back at once, the dialog open and unanswered.
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(results.isEmpty());

    if (accept)
        dialog->accept();
    else
        dialog->reject();
    // A second ending before the deletion is no second answer.
    dialog->done(QDialog::Accepted);
    QCOMPARE(results, QList<int>{accept ? int(QDialog::Accepted) : int(QDialog::Rejected)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestPresenterDialogs::recordedDialogWaitsForTheTest()
{
    RecordingPresenter recording;
    PresenterScope scope(&recording);
    QPointer<QDialog> dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("SampleDialog"));
    dialog->setWindowTitle(QStringLiteral("Choose"));
    QList<int> results;
    presenter()->openDialog(dialog, [&results](int result) { results << result; });

    QCOMPARE(recording.count(RecordingPresenter::Kind::Dialog), 1);
    QCOMPARE(recording.requests.last().title, QStringLiteral("Choose"));
    QCOMPARE(recording.requests.last().text, QStringLiteral("SampleDialog"));
    QCOMPARE(recording.openDialogs.size(), 1);
    QCOMPARE(recording.openDialogs.first().data(), dialog.data());
    QVERIFY(!dialog->isVisible());
    QVERIFY(results.isEmpty());

    dialog->reject();
    QCOMPARE(results, QList<int>{int(QDialog::Rejected)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QVERIFY(!recording.openDialogs.first());
}

QTEST_MAIN(TestPresenterDialogs)
#include "tst_presenterdialogs.moc"
