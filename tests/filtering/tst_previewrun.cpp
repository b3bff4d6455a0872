// A source preview run without a display: the dialog, the picture and window
// size, the title, the keys as slave commands (read back by a fake player),
// and the end of a run, also when the player cannot start.
#include "PreviewTestSetup.h"
#include "core/gui/VdxSlider.h"
#include "filtering/preview/PreviewDialog.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QtTest>

namespace {

// A player that keeps everything it is told on its standard input until it
// ends.
struct RecordingPlayer {
    // The folder must stay declared before the tool: members are initialised in declaration order,
    // and the tool's script takes its stdin file path from this folder.
    QTemporaryDir folder;
    FakeTool tool{QStringLiteral("mplayer"),
                  QStringLiteral("stdin %1\nexit 0\n").arg(folder.filePath(QStringLiteral("stdin.txt")))};

    // Gives back the whole transcript, so compare it only after the run has ended; the tests first
    // wait until the dialog is gone.
    QString received() const
    {
        return QString::fromLocal8Bit(FakeTool::keptStdin(folder.filePath(QStringLiteral("stdin.txt"))));
    }
};

} // namespace

// Qt Test runs the private slots in order and pairs each one with the slot of the same name plus
// _data, once per row. The tests build their own setup and player, so no row depends on what an
// earlier one left behind.
class tst_PreviewRun : public QObject
{
    Q_OBJECT

private slots:
    void dialogTurnsKeysIntoSignals();
    void fittedWindowSize_data();
    void fittedWindowSize();
    void pictureSizeAndTitle_data();
    void pictureSizeAndTitle();
    void cropKeyRotation_data();
    void cropKeyRotation();
    void sliderPosition_data();
    void sliderPosition();
    void keysBecomeSlaveCommands_data();
    void keysBecomeSlaveCommands();
    void cropKeysMoveEdges();
    void playerThatCannotStartEndsRun();
    void dualRunStopsBothPlayers();
};

// The dialog decides nothing about the run itself. A key press is only reported, and a close
// request is reported as Escape too, so whoever listens has a single way to end a preview.
void tst_PreviewRun::dialogTurnsKeysIntoSignals()
{
    PreviewDialog dialog;
    QSignalSpy pressed(&dialog, &PreviewDialog::keyPressSignal);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().first().toInt(), int(Qt::Key_Escape));
    // Escape alone must leave the dialog open; hiding it is left to the receiver of the signal.
    QVERIFY(dialog.isVisible());
    // Emptied so that the count of 1 below belongs to close() alone.
    pressed.clear();
    dialog.close();
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().first().toInt(), int(Qt::Key_Escape));
    QVERIFY(!dialog.isVisible());
}

void tst_PreviewRun::fittedWindowSize_data()
{
    // The frame is extra height on top of the picture, and the expected size includes it: 576 + 30
    // = 606 in the first row.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("fits") << QSize(720, 576) << 30 << QSize(1920, 1080) << QSize(720, 606);
    // The window would be 1920x1110, 30 too high for the desktop. One step takes both sides to 90
    // %, frame included: 1920 becomes 1728 and 1110 becomes 999.
    QTest::newRow("one step") << QSize(1920, 1080) << 30 << QSize(1920, 1080) << QSize(1728, 999);
    // A desktop too small for any picture: the loop still ends.
    QTest::newRow("tiny desktop") << QSize(1920, 1080) << 30 << QSize(8, 8) << QSize(5, 5);
}

void tst_PreviewRun::fittedWindowSize()
{
    QFETCH(QSize, picture);
    QFETCH(int, frame);
    QFETCH(QSize, desktop);
    QFETCH(QSize, expected);
    QCOMPARE(Preview::fittedWindowSize(picture.width(), picture.height(), frame, desktop.width(), desktop.height()),
             expected);
}

void tst_PreviewRun::pictureSizeAndTitle_data()
{
    // The flags go by position: the second asks for the crop view, the third for chapter marks and
    // the fourth for the dual view. The first stays false in these rows.
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QStringList>("settings"); // field=value of the filtering model
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("title");
    // Pixel shape widens the picture and leaves the height alone: 720 * 16 / 15 = 768.
    QTest::newRow("PAL 16:15") << QList<bool>{false, false, false, false}
                               << QStringList{"inputParW=16", "inputParH=15"} << QSize(768, 576)
                               << QStringLiteral("movie.mkv - delay: 0");
    // With the forced shape the output width counts, not the input: 1440 * 4 / 3 = 1920, height
    // still 1080.
    QTest::newRow("forced 4:3 on square pixels")
        << QList<bool>{false, false, false, false}
        << QStringList{"outputWidth=1440", "outputHeight=1080", "forceOutputPar=true", "outputParW=4",
                       "outputParH=3"}
        << QSize(1920, 1080) << QStringLiteral("movie.mkv - delay: 0");
    // Crop edges refer to input pixels, so the forced 4:3 must not apply here; it would turn 1920
    // into 2560. The crop size of 1904x800 appears only in the title and does not shrink the
    // picture.
    QTest::newRow("crop view uses the input")
        << QList<bool>{false, true, false, false}
        << QStringList{"inputWidth=1920", "inputHeight=1080", "expand=true", "forceOutputPar=true", "outputParW=4",
                       "outputParH=3", "cropWidth=1904", "cropHeight=800"}
        << QSize(1920, 1080) << QStringLiteral("movie.mkv - 1904x800 (crop resolution) - delay: 0");
    // The size stays that of one picture, not two side by side, and the note about the sides
    // follows the delay without a space.
    QTest::newRow("dual view") << QList<bool>{false, false, false, true} << QStringList{} << QSize(720, 576)
                               << QStringLiteral("movie.mkv - delay: 0(left side = filtered; right side = original)");
}

void tst_PreviewRun::pictureSizeAndTitle()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QStringList, settings);
    QFETCH(QSize, picture);
    QFETCH(QString, title);
    FakeTool player(QStringLiteral("mplayer"), QStringLiteral("stdin\nexit 0\n"));
    VERIFY_FAKE_TOOL(player);
    PreviewTestSetup setup(QStringLiteral("/media/movie.mkv"));
    setup.global.setValue(QStringLiteral("mplayer"), player.path());
    for (const QString &setting : settings) {
        // The split is at the first equals sign only; whatever follows it belongs to the value.
        const QString field = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        // The model's own type for the field decides, so that a flag is stored as a real bool and
        // not as the text "true".
        if (setup.filtering.getTyp(field) == QLatin1String("bool"))
            setup.filtering.setValue(field, value == QLatin1String("true"));
        else
            setup.filtering.setValue(field, value);
    }
    setup.preview->showPreview(flags);
    QVERIFY(setup.preview->dialog());
    QCOMPARE(QSize(setup.preview->windowWidth(), setup.preview->windowHeight()), picture);
    QCOMPARE(setup.preview->dialog()->windowTitle(), title);
    // The QPointer turns null when the dialog is deleted, which is what the wait below looks for;
    // a plain pointer would dangle.
    QPointer<PreviewDialog> dialog = setup.preview->dialog();
    // Q ends a run just as Escape does in the other tests.
    QTest::keyClick(dialog, Qt::Key_Q);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(10000));
    QVERIFY(!setup.preview->isPlaying());
}

void tst_PreviewRun::cropKeyRotation_data()
{
    // Keys name the edge as seen on screen, the crop fields the edge of the unrotated picture.
    // After a clockwise quarter turn the old bottom edge is on the left, so A (left) has to act as
    // S (bottom), and W (top) as A.
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("off") << QStringLiteral("off") << int(Qt::Key_A) << int(Qt::Key_A);
    QTest::newRow("cw A") << QStringLiteral("90cw") << int(Qt::Key_A) << int(Qt::Key_S);
    QTest::newRow("cw W") << QStringLiteral("90cw") << int(Qt::Key_W) << int(Qt::Key_A);
    QTest::newRow("ccw D") << QStringLiteral("90ccw") << int(Qt::Key_D) << int(Qt::Key_S);
    QTest::newRow("180 S") << QStringLiteral("180") << int(Qt::Key_S) << int(Qt::Key_W);
    // A key without a counterpart in the rotated picture becomes 0, which callers must read as no
    // key at all.
    QTest::newRow("cw E dropped") << QStringLiteral("90cw") << int(Qt::Key_E) << 0;
}

void tst_PreviewRun::cropKeyRotation()
{
    QFETCH(QString, rotation);
    QFETCH(int, key);
    QFETCH(int, expected);
    QCOMPARE(Preview::mapCropKeyForRotation(key, rotation), expected);
}

void tst_PreviewRun::sliderPosition_data()
{
    // The slider runs to 100000 for the full length: 12.3 of 123 seconds is a tenth, so 10000. A
    // result of -1 means that the line gives no position.
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("audio and video") << QStringLiteral("A:  12.3 V:  12.3 A-V:  0.000") << 123.0 << 10000;
    QTest::newRow("video only") << QStringLiteral("V:  61.5   0/  0  0%") << 123.0 << 50000;
    QTest::newRow("no status line") << QStringLiteral("VO: [x11] 320x240") << 123.0 << -1;
    // A length of 0 has to be caught before the division, so even a proper status line yields -1.
    QTest::newRow("unknown length") << QStringLiteral("A:  12.3 V:  12.3") << 0.0 << -1;
    // This still counts as a status line because of its "A:" start; the unreadable time is taken
    // as 0, so the result is 0 and not -1.
    QTest::newRow("no number") << QStringLiteral("A: ??") << 10.0 << 0;
}

void tst_PreviewRun::sliderPosition()
{
    QFETCH(QString, line);
    QFETCH(double, length);
    QFETCH(int, expected);
    QCOMPARE(Preview::sliderPositionFor(line, length), expected);
}

void tst_PreviewRun::keysBecomeSlaveCommands_data()
{
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QStringList>("keep");
    // Eight keys give six commands: Z and R send nothing in this view. The final quit comes from
    // the Escape that the test adds to every row. The text is compared exactly, including the two
    // spaces before -1.
    QTest::newRow("playback") << QList<bool>{false, false, false, false}
                              << QList<int>{Qt::Key_Space, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Control,
                                            Qt::Key_Asterisk, Qt::Key_O, Qt::Key_Z, Qt::Key_R}
                              << QStringLiteral("pausing_keep pause\npausing_keep seek  -1 0\n"
                                                "pausing_keep seek -600 0\nframe_step\n"
                                                "pausing_keep_force volume 1\npausing_keep_force osd\nquit\n")
                              << QStringList{};
    // Each G sends edl_mark twice, which opens and closes one EDL entry at the same spot. H sends
    // nothing and only turns the flag of the last mark to false, so two marks end as true, false
    // with four commands.
    QTest::newRow("chapter marks") << QList<bool>{false, false, true, false}
                                   << QList<int>{Qt::Key_G, Qt::Key_G, Qt::Key_H}
                                   << QStringLiteral("pausing_keep edl_mark\npausing_keep edl_mark\n"
                                                     "pausing_keep edl_mark\npausing_keep edl_mark\nquit\n")
                                   << QStringList{"true", "false"};
    // Cleared marks keep their EDL lines, so later marks stay paired with theirs.
    QTest::newRow("cleared marks") << QList<bool>{false, false, true, false}
                                   << QList<int>{Qt::Key_G, Qt::Key_X, Qt::Key_G}
                                   << QStringLiteral("pausing_keep edl_mark\npausing_keep edl_mark\n"
                                                     "pausing_keep edl_mark\npausing_keep edl_mark\nquit\n")
                                   << QStringList{"false", "true"};
    // Without the third flag G is ignored, and no chapterPoints signal is expected, so the empty
    // keep list is not compared.
    QTest::newRow("marks only in a chapter view")
        << QList<bool>{false, false, false, false} << QList<int>{Qt::Key_G} << QStringLiteral("quit\n")
        << QStringList{};
    // The player gets the step of 0.01 s each time, not the running total, while the title adds up
    // milliseconds: two steps make 20.
    QTest::newRow("audio delay") << QList<bool>{false, false, false, false} << QList<int>{Qt::Key_Plus, Qt::Key_Plus}
                                 << QStringLiteral("pausing_keep_force audio_delay 0.01\n"
                                                   "pausing_keep_force audio_delay 0.01\nquit\n")
                                 << QStringList{};
}

void tst_PreviewRun::keysBecomeSlaveCommands()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QList<int>, keys);
    QFETCH(QString, commands);
    QFETCH(QStringList, keep);
    RecordingPlayer player;
    VERIFY_FAKE_TOOL(player.tool);
    PreviewTestSetup setup;
    setup.global.setValue(QStringLiteral("mplayer"), player.tool.path());
    QSignalSpy marks(setup.preview.get(), &Preview::chapterPoints);
    setup.preview->showPreview(flags);
    QTRY_VERIFY_WITH_TIMEOUT(setup.preview->isPlaying(), TestTimeouts::ms(10000));
    QPointer<PreviewDialog> dialog = setup.preview->dialog();
    for (int key : keys)
        QTest::keyClick(dialog, Qt::Key(key));
    // The title has to be checked before Escape, since the dialog is gone afterwards.
    if (keys.contains(Qt::Key_Plus))
        QVERIFY(dialog->windowTitle().endsWith(QStringLiteral("delay: 20")));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Both conditions matter: the transcript is complete only when the player has ended too.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog && !setup.preview->isPlaying(), TestTimeouts::ms(10000));
    QCOMPARE(player.received(), commands);
    // A chapter view reports its marks exactly once per run, other views not at all.
    QCOMPARE(marks.size(), flags.at(2) ? 1 : 0);
    if (flags.at(2)) {
        // The signal carries the EDL path first, then one keep flag per mark in the order they
        // were set.
        QCOMPARE(marks.first().at(0).toString(), setup.preview->edlPath());
        QCOMPARE(marks.first().at(1).toStringList(), keep);
    }
}

void tst_PreviewRun::cropKeysMoveEdges()
{
    RecordingPlayer player;
    VERIFY_FAKE_TOOL(player.tool);
    PreviewTestSetup setup;
    setup.global.setValue(QStringLiteral("mplayer"), player.tool.path());
    setup.filtering.setValue(QStringLiteral("cropping"), true);
    // Stands in for the crop rules: the left edge moves the crop area.
    connect(&setup.filtering, &VidraxModel::changed, &setup.filtering, [&setup]() {
        // Handles both changes below: a left edge of 2 gives an x position of 2 and a width of
        // 718, so position plus width stays 720 and the right edge does not move.
        const int left = setup.filtering.getInt(QStringLiteral("cropLeft"));
        setup.filtering.setValue(QStringLiteral("cropXpos"), QString::number(left));
        setup.filtering.setValue(QStringLiteral("cropWidth"), QString::number(720 - left));
    });
    setup.preview->showPreview({false, true, false, false});
    QTRY_VERIFY_WITH_TIMEOUT(setup.preview->isPlaying(), TestTimeouts::ms(10000));
    QPointer<PreviewDialog> dialog = setup.preview->dialog();
    QTest::keyClick(dialog, Qt::Key_A);
    QCOMPARE(setup.filtering.getInt(QStringLiteral("cropLeft")), 2);
    QVERIFY(dialog->windowTitle().contains(QStringLiteral("718x576 (crop resolution)")));
    // Shift+A at edge 0 would go below 0: nothing stored, nothing sent.
    setup.filtering.setValue(QStringLiteral("cropLeft"), QStringLiteral("0"));
    // Shift goes out as a key event of its own and the click on A carries no modifier, so the
    // preview has to follow the Shift press and release itself.
    QTest::keyPress(dialog, Qt::Key_Shift);
    QTest::keyClick(dialog, Qt::Key_A);
    QTest::keyRelease(dialog, Qt::Key_Shift);
    QCOMPARE(setup.filtering.getInt(QStringLiteral("cropLeft")), 0);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(10000));
    // One step of the left edge takes two commands: value 0 is the rectangle's width, made 2
    // smaller, and value 2 its x position, moved 2 to the right. Nothing else may appear, neither
    // for the reset of cropLeft to 0 nor for the refused Shift+A.
    QCOMPARE(player.received(),
             QStringLiteral("pausing_keep change_rectangle 0 -2\npausing_keep change_rectangle 2 2\nquit\n"));
}

// A failed start has to end like a normal run, with the marks signal sent, the dialog deleted and
// the error reported, or a caller waiting for the marks would wait for good.
void tst_PreviewRun::playerThatCannotStartEndsRun()
{
    PreviewTestSetup setup;
    setup.global.setValue(QStringLiteral("mplayer"), QStringLiteral("/nonexistent/mplayer"));
    MessageRecorder messages;
    QSignalSpy marks(setup.preview.get(), &Preview::chapterPoints);
    setup.preview->showPreview({false, false, true, false});
    QPointer<PreviewDialog> dialog = setup.preview->dialog();
    QVERIFY(dialog);
    // The signal must arrive from the event loop, after showPreview has returned: wait() does not
    // count one that was emitted earlier.
    QVERIFY(marks.wait(TestTimeouts::ms(10000)));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(10000));
    QVERIFY(!setup.preview->isPlaying());
    QVERIFY(messages.contains(ERROR, QStringLiteral("could not be started")));
    // A keyboard grab left behind by the closed dialog would keep keys from the program's other
    // windows.
    QVERIFY(QWidget::keyboardGrabber() == nullptr);
}

void tst_PreviewRun::dualRunStopsBothPlayers()
{
    // One script plays both parts: started with -udp-slave it hangs and ignores any quit,
    // otherwise it reads its input and exits normally.
    FakeTool player(QStringLiteral("mplayer"), QStringLiteral("[match -udp-slave]\nhang\n[default]\nstdin\nexit 0\n"));
    VERIFY_FAKE_TOOL(player);
    PreviewTestSetup setup;
    setup.global.setValue(QStringLiteral("mplayer"), player.path());
    setup.preview->showPreview({false, false, false, true});
    QTRY_VERIFY_WITH_TIMEOUT(setup.preview->isPlaying(), TestTimeouts::ms(10000));
    // Both players have to be running before the count is taken, or the drop by two checked at the
    // end would mean nothing.
    QTRY_COMPARE_WITH_TIMEOUT(player.invocations().size(), 2, TestTimeouts::ms(10000));
    const int before = ToolProcess::liveCount();
    QVERIFY(before >= 2);
    // The slave hangs; ending the run must not leave it behind.
    setup.preview->stopPreview();
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcess::liveCount() <= before - 2, TestTimeouts::ms(15000));
}

QTEST_MAIN(tst_PreviewRun)
#include "tst_previewrun.moc"
