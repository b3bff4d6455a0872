// The output drivers the preview player gets from settings texts.
#include "platform/MediaPlayerOutputs.h"

#include <QtTest>

// A refused setting is reported through two channels at once, an empty driver list and a problem
// text, so both test functions check the pair.
class tst_MediaPlayerOutputs : public QObject
{
    Q_OBJECT

private slots:
    void videoOutput_data();
    void videoOutput();
    void audioOutput_data();
    void audioOutput();
};

void tst_MediaPlayerOutputs::videoOutput_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("expected");
    // A driver name from Windows gets the same list as no setting at all, without a complaint.
    QTest::newRow("empty: the display's choice") << QString() << QStringLiteral("xv,gl,x11,");
    QTest::newRow("Windows driver") << QStringLiteral("direct3d") << QStringLiteral("xv,gl,x11,");
    // Outer blanks are trimmed, but the trailing comma of the next row must come back unchanged.
    QTest::newRow("one driver") << QStringLiteral(" x11 ") << QStringLiteral("x11");
    QTest::newRow("list with fallback") << QStringLiteral("gl,xv,") << QStringLiteral("gl,xv,");
    QTest::newRow("unknown driver") << QStringLiteral("x12") << QString();
    // An inner blank refuses the whole text rather than keeping the part before it: "x11 -dumpfile
    // /tmp/x" must not become "x11".
    QTest::newRow("blank adds an option") << QStringLiteral("x11 -dumpfile /tmp/x") << QString();
    QTest::newRow("suboptions") << QStringLiteral("gl:yuv=2") << QString();
    QTest::newRow("empty item") << QStringLiteral("x11,,gl") << QString();
}

void tst_MediaPlayerOutputs::videoOutput()
{
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    QString problem;
    QCOMPARE(Platform::mediaPlayerVideoOutput(configured, &problem), expected);
    // Exactly one of the two may be empty: "x12" gives no list and a problem, "direct3d" gives
    // "xv,gl,x11," and no problem.
    QCOMPARE(problem.isEmpty(), !expected.isEmpty());
}

void tst_MediaPlayerOutputs::audioOutput_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty: pulse, then alsa, else mute") << QString() << QStringLiteral("pulse,alsa,null");
    QTest::newRow("Windows driver") << QStringLiteral("win32") << QStringLiteral("pulse,alsa,null");
    QTest::newRow("null") << QStringLiteral("null") << QStringLiteral("null");
    // Here a driver's name alone is refused, with no option added.
    QTest::newRow("pcm would write a file") << QStringLiteral("pcm") << QString();
    QTest::newRow("a second option") << QStringLiteral("alsa -ao pcm") << QString();
}

void tst_MediaPlayerOutputs::audioOutput()
{
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    QString problem;
    QCOMPARE(Platform::mediaPlayerAudioOutput(configured, &problem), expected);
    QCOMPARE(problem.isEmpty(), !expected.isEmpty());
}

QTEST_GUILESS_MAIN(tst_MediaPlayerOutputs)
#include "tst_mediaplayeroutputs.moc"
