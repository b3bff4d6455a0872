/*
 * Tests platformChoice(), which names the Qt platform to use, and displayProblem(), which returns
 * an empty string when nothing stands in the way and otherwise a line for the user. The tests fill
 * a DisplayEnvironment by hand and pass it in, so a case is described by its fields alone. For
 * Wayland a QLocalServer plays the compositor and is closed halfway through the test. The tests
 * share no state, so they can run in any order.
 */
#include "app/startup/DisplayCheck.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

// Which window system the program would open its window on, and whether it
// is there, decided before Qt's own platform set-up (which aborts the whole
// program when it can't connect).
class TestDisplayCheck : public QObject
{
    Q_OBJECT

private slots:
    void platformIsChosenAsQtChoosesIt_data();
    void platformIsChosenAsQtChoosesIt();
    void waylandSocketDecides();
    void platformsWithoutDisplayNeedNone_data();
    void platformsWithoutDisplayNeedNone();
};

void TestDisplayCheck::platformIsChosenAsQtChoosesIt_data()
{
    // The first three columns stand in order of rank: the option beats the variable, and the
    // variable beats the session type. The desktops only matter once the session type is what
    // decides, and with nothing set at all the answer is "xcb".
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("desktops");
    QTest::addColumn<QByteArray>("chosen");
    QTest::newRow("nothing said") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray("xcb");
    QTest::newRow("an X11 session") << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray("KDE:")
                                    << QByteArray("xcb");
    QTest::newRow("a Wayland session") << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray("KDE:")
                                       << QByteArray("wayland");
    // The desktops form a list separated by colons, so GNOME has to be found in second place as
    // well. The "KDE:" rows show that an empty last entry does no harm.
    QTest::newRow("Wayland on GNOME stays X11") << QByteArray() << QByteArray() << QByteArray("wayland")
                                                << QByteArray("ubuntu:GNOME") << QByteArray("xcb");
    QTest::newRow("the variable beats the session") << QByteArray() << QByteArray("offscreen") << QByteArray("wayland")
                                                    << QByteArray() << QByteArray("offscreen");
    QTest::newRow("the option beats the variable") << QByteArray("xcb") << QByteArray("offscreen") << QByteArray()
                                                   << QByteArray() << QByteArray("xcb");
}

void TestDisplayCheck::platformIsChosenAsQtChoosesIt()
{
    DisplayEnvironment environment;
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, desktops);
    environment.platformArgument = argument;
    environment.qpaPlatform = variable;
    environment.sessionType = session;
    environment.desktops = desktops;
    QTEST(platformChoice(environment), "chosen");
}

// A compositor's socket that takes connections is a display; once it is
// gone, the line names where it was looked for.
void TestDisplayCheck::waylandSocketDecides()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    DisplayEnvironment environment;
    environment.qpaPlatform = "wayland";
    environment.runtimeFolder = QFile::encodeName(runtime.path());
    environment.waylandDisplay = "wayland-test";
    // This is the path the check has to build itself from runtimeFolder, a slash and
    // waylandDisplay. The two must agree, or the check would look beside the listening socket.
    const QString socket = runtime.filePath(QStringLiteral("wayland-test"));

    QLocalServer compositor;
    QVERIFY(compositor.listen(socket));
    QCOMPARE(displayProblem(environment), QString());
    // The environment stays the same for the second call. Only the listening socket is gone, so
    // the changed answer can come from nothing else.
    compositor.close();
    const QString problem = displayProblem(environment);
    QVERIFY2(problem.contains(QLatin1Char('"') + socket + QLatin1Char('"')), qPrintable(problem));
    QVERIFY2(problem.contains(QLatin1String("QT_QPA_PLATFORM=offscreen")), qPrintable(problem));
    // The explanation has to fit on one line, with the path and the way out both in it.
    QVERIFY(!problem.contains(QLatin1Char('\n')));
}

void TestDisplayCheck::platformsWithoutDisplayNeedNone_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::newRow("offscreen") << QByteArray("offscreen");
    // Options follow the platform name after a colon, so "minimal:enable_fonts" has to be treated
    // as "minimal".
    QTest::newRow("minimal with options") << QByteArray("minimal:enable_fonts");
    // A semicolon separates platforms tried in turn. "xcb" fails because of the display set in the
    // test, "offscreen" needs none, and one usable entry is enough for an empty answer.
    QTest::newRow("offscreen after an X11 display that is not there") << QByteArray("xcb;offscreen");
}

void TestDisplayCheck::platformsWithoutDisplayNeedNone()
{
    QFETCH(QByteArray, platform);
    DisplayEnvironment environment;
    environment.qpaPlatform = platform;
    environment.display = ":9999"; // no X server
    QCOMPARE(displayProblem(environment), QString());
}

// Without a GUI application object the test itself needs no display, so it also runs where there
// is none.
QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
