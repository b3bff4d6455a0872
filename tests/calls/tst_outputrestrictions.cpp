/*
 * Checks the rules that accept or refuse an output format: even picture sizes, multiples of 16 for
 * DXVA, the sizes and rates of AVCHD and Blu-ray, and forced constant frame rate. The tables are
 * filled by functions ending in _data; the function of the same name then builds a fresh
 * RealFilteringFixture for the row, applies its settings and passes the fixture's context to the
 * check. The checks answer through a reference argument, so the tests seed the message or flag
 * first and compare what is left in it. Log, job and popup texts are caught by a MessageRecorder
 * created before the call.
 */
#include "DecoderCallFixture.h"

#include "calls/video/OutputRestrictions.h"
#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QtTest>

namespace {

// The size rows put their text together in a fixed order: subject and size, this rule with its
// line break, the advice, the tab and an example size. It starts with the comma, so it has to
// follow the size directly.
const QString evenRule = QStringLiteral(", but video encoders need a width and a height that are both even.\r\n");
const QString tab = QStringLiteral(" on the crop and resize tab");
// Expected when the size fits the disc but a progressive rate doesn't, such as 25p at 1920x1080 or
// 720x576, for both AVCHD and Blu-ray. QCOMPARE is exact, so the line breaks count as well.
const QString progressiveNotAllowed = QStringLiteral(
    "Not supported framerate and interlacing for current output resolution!\r\n"
    "Activate 'Interlaced encoding' or 'Fake interlaced encoding flag'\r\n"
    "(under: x264->Frames->Advanced Frame Settings)");
const QString adjust = QStringLiteral("\r\nAdjust your filtering/pulldown or output settings accordingly.");
// Expected for a listed width with a wrong height, such as 1920x1088 or 720x540. An unlisted AVCHD
// width, such as 640, has a text of its own in discRules_data.
const QString avchdResolution = QStringLiteral(
    "Not supported output resolution for AVCHD, needs to be:\r\n1920/1440x1080\r\n1280x720\r\n720x576\r\n720x480\r\n");
const QString bluRayResolution = QStringLiteral(
    "Not supported output resolution for Blu-ray, needs to be:\r\n1920/1440x1080 23.976p/24p/25i/29.97i\r\n"
    "1280x720 23.97p. 24p, 50p, 59,940p\r\n720x576 25i\r\n720x480 29.97i");
// Expected for AVCHD at 576 lines and for Blu-ray at 576 and 480 lines, so a change of this
// wording touches the rows of both discs.
const QString sdRates = QStringLiteral("AVCHD only allows 30i and 25i for current input resolution!") + adjust;

} // namespace

// QtTest finds its tests through the meta-object: a test must stay a private slot to be run, and a
// table is tied to its test only by the _data suffix of the name.
class TestOutputRestrictions : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test, so the loaded tables are shared by the tests while the
    // fixtures are not.
    void initTestCase() { loadResources(); }

    void outputResolution_data()
    {
        // The type streamed into a row must be exactly the type of its column, hence the
        // spelled-out L{} even where no setting is changed. Plain character literals are turned
        // into QString by QtTest.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("expected"); // empty: passes

        using L = QStringList;
        // The messages quote the input, so this has to be the name the fixture's context carries.
        const QString input = QStringLiteral("/media/clip.mkv");
        QTest::newRow("plain") << L{} << "";
        // Both the output width and the resize width are odd, yet only the output is reported: the
        // first broken rule ends the check, and a later one must not replace or extend its text.
        QTest::newRow("odd output width ends the check")
            << L{"f:outputWidth=1919", "f:outputHeight=1080", "f:resizing=true", "f:resizeWidth=1919",
                 "f:resizeHeight=1080"}
            << "The picture of " + input + " would be encoded at 1919x1080" + evenRule + "Resize to an even size"
                   + tab + ", for example 1918x1080.";
        // Only the height is set; the 320 in the text is the fixture's default width. The advice
        // rounds down, 241 to 240, because cropping can only take pixels away.
        QTest::newRow("odd output height")
            << L{"f:outputHeight=241"}
            << "The picture of " + input + " would be encoded at 320x241" + evenRule + "Crop it to 320x240" + tab
                   + ": one pixel more off the bottom.";
        QTest::newRow("odd input, nothing cropped")
            << L{"s:width=321", "s:height=241", "f:outputWidth=321", "f:outputHeight=241"}
            << "The picture of " + input + " would be encoded at 321x241" + evenRule + "Crop it to 320x240" + tab
                   + ": one pixel more off the right edge and one more off the bottom.";
        // With borders on, the advice is about the letterbox and not about cropping or resizing,
        // although the output width is odd as well.
        QTest::newRow("odd letterbox")
            << L{"f:expand=true", "f:expandWidth=325", "f:expandHeight=240", "f:outputWidth=325"}
            << "The picture of " + input + " would be encoded at 325x240" + evenRule
                   + "Choose an even letterbox size" + tab + ", for example 324x240.";
        // 1080 output lines against 1088 input lines. Both sizes are even, so only the
        // crop-to-aspect rule can refuse this row.
        QTest::newRow("crop to aspect needs the input size")
            << L{"f:cropToDar=true", "f:outputWidth=1920", "f:outputHeight=1080", "s:width=1920", "s:height=1088"}
            << "CropToDar is enabled but output != input resolution !";
        // The output is still 320 wide, but "320 px" is not a number, so the input size counts as
        // different instead of being read as 320.
        QTest::newRow("crop to aspect with an unreadable input size")
            << L{"f:cropToDar=true", "s:width=320 px"} << "CropToDar is enabled but output != input resolution !";
        // Input and output are both 320x240, so the aspect rule lets the row through and the check
        // goes on to the resize size, 321x240.
        QTest::newRow("crop to aspect passes, then the resize rule")
            << L{"f:cropToDar=true", "f:resizing=true", "f:resizeWidth=321"}
            << input + " would be resized to 321x240" + evenRule + "Resize to an even size" + tab
                   + ", for example 320x240.";
        QTest::newRow("odd resize") << L{"f:resizing=true", "f:resizeHeight=179"}
                                    << input + " would be resized to 320x179" + evenRule + "Resize to an even size"
                                           + tab + ", for example 320x178.";
        // Same height as in the row above, but without f:resizing=true. Leftover values of a
        // switched-off filter must not block the encode.
        QTest::newRow("odd resize values while not resizing") << L{"f:resizeHeight=179"} << "";
        QTest::newRow("odd crop width") << L{"f:cropping=true", "f:cropWidth=317"}
                                        << input + " would be cropped to 317x240" + evenRule + "Crop it to 316x240"
                                               + tab + ": one pixel more off the right edge.";
        QTest::newRow("odd crop values while not cropping") << L{"f:cropWidth=317"} << "";
        const QString dxva = " but DXVA playback needs a width and a height that are both multiples of 16.";
        // 1280 is 80 x 16 and 720 is 45 x 16. In the next row 714 is even but 44.625 x 16, so it
        // passes the even rule and fails only this one.
        QTest::newRow("DXVA 1280x720") << L{"f:hardware_value=DXVA", "f:outputWidth=1280", "f:outputHeight=720"}
                                       << "";
        QTest::newRow("DXVA 1280x714") << L{"f:hardware_value=DXVA", "f:outputWidth=1280", "f:outputHeight=714"}
                                       << "The picture of " + input + " would be encoded at 1280x714," + dxva;
        QTest::newRow("DXVA checks the encoded size, not an unused resize")
            << L{"f:hardware_value=DXVA", "f:outputWidth=1280", "f:outputHeight=720", "f:resizeWidth=1270",
                 "f:resizeHeight=714"}
            << "";
        // The resize itself is fine, as 1280x714 is even; the refusal comes from the DXVA rule and
        // names the encoded picture, not the resize.
        QTest::newRow("DXVA with a resized odd-sixteenth output")
            << L{"f:hardware_value=DXVA", "f:resizing=true", "f:resizeWidth=1280", "f:resizeHeight=714",
                 "f:outputWidth=1280", "f:outputHeight=714"}
            << "The picture of " + input + " would be encoded at 1280x714," + dxva;
        // With borders the encoded size is the expanded one: 736 is 46 x 16, so the 714 lines of
        // the output before the borders don't matter.
        QTest::newRow("DXVA with borders to a multiple of 16")
            << L{"f:hardware_value=DXVA", "f:expand=true", "f:expandWidth=1280", "f:expandHeight=736",
                 "f:outputWidth=1280", "f:outputHeight=714"}
            << "";
        // The reverse case: 720 output lines would pass, but the borders make it 730, which is
        // 45.625 x 16, and the text names the expanded size.
        QTest::newRow("DXVA with borders to another size")
            << L{"f:hardware_value=DXVA", "f:expand=true", "f:expandWidth=1280", "f:expandHeight=730",
                 "f:outputWidth=1280", "f:outputHeight=720"}
            << "The picture of " + input + " would be encoded at 1280x730," + dxva;
        QTest::newRow("no DXVA, any even size") << L{"f:outputWidth=1282", "f:outputHeight=714"} << "";
    }
    void outputResolution()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, expected);
        RealFilteringFixture fixture;
        fixture.apply(settings);
        // A seed that no rule would write. It shows that a passing check leaves the message alone,
        // where an empty seed couldn't tell that from a cleared message.
        QString message = QStringLiteral("untouched");
        QCOMPARE(checkOutputResolution(fixture.context(), message), expected.isEmpty());
        QCOMPARE(message, expected.isEmpty() ? QStringLiteral("untouched") : expected);
    }

    void dxvaBordersAreTraced()
    {
        RealFilteringFixture fixture;
        fixture.apply({"f:hardware_value=DXVA", "f:expand=true", "f:expandWidth=1280", "f:expandHeight=730"});
        MessageRecorder messages;
        // The size test takes the filtering model itself, without a context. 730 is no multiple of
        // 16, and the refusal must still trace both border values, width first.
        QVERIFY(!isDxvaCompatibleSize(&fixture.filtering));
        QCOMPARE(messages.texts(JOBS), (QStringList{"ExpandWidth: 1280", "ExpandHeight: 730"}));
    }

    void discRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("interlaced");
        // Rates need a decimal point in the rows: a plain 25 would be streamed as an int and not
        // match this column.
        QTest::addColumn<double>("fps");
        QTest::addColumn<QString>("expected"); // empty: passes

        const QString avchd = QStringLiteral("AVCHD");
        const QString bd = QStringLiteral("Blu-ray");
        const QString avchdHd = QStringLiteral("AVCHD only allows 30i/25i/24p for current input resolution!") + adjust;
        const QString avchd720 = QStringLiteral("AVCHD only allows 60p/50p/24p for current input resolution!") + adjust;
        const QString bdHd =
            QStringLiteral("Blu-ray only allows 23.976p, 24p, 25i and 29,97i for current input resolution!") + adjust;
        const QString bd720 =
            QStringLiteral("Blu-ray only allows 23.976p, 24p, 50p and 59.94p for current input resolution!") + adjust;

        // AVCHD takes both 29.97i and 30i here. The Blu-ray rows accept only the first at this
        // size, so the two rates can't be treated as one.
        QTest::newRow("AVCHD 1080 29.97i") << avchd << 1920 << 1080 << true << 29.97 << "";
        QTest::newRow("AVCHD 1080 30i") << avchd << 1920 << 1080 << true << 30.0 << "";
        QTest::newRow("AVCHD 1080 25i") << avchd << 1440 << 1080 << true << 25.0 << "";
        // Half a frame off must be refused: a check that cut the rate down to a whole number would
        // take 25.5 for 25.
        QTest::newRow("AVCHD 1080 25.5i") << avchd << 1920 << 1080 << true << 25.5 << avchdHd;
        // 24000/1001 is 23.97602..., while other rows give 23.976. Both must pass, so the
        // comparison needs a small tolerance.
        QTest::newRow("AVCHD 1080 23.976p") << avchd << 1920 << 1080 << false << 24000.0 / 1001 << "";
        QTest::newRow("AVCHD 1080 25p") << avchd << 1920 << 1080 << false << 25.0 << progressiveNotAllowed;
        QTest::newRow("AVCHD 1088 lines") << avchd << 1920 << 1088 << true << 25.0 << avchdResolution;
        QTest::newRow("AVCHD 720 59.94p") << avchd << 1280 << 720 << false << 60000.0 / 1001 << "";
        QTest::newRow("AVCHD 720 60p") << avchd << 1280 << 720 << false << 60.0 << "";
        QTest::newRow("AVCHD 720 50p") << avchd << 1280 << 720 << false << 50.0 << "";
        QTest::newRow("AVCHD 720 23.976p") << avchd << 1280 << 720 << false << 23.976 << "";
        QTest::newRow("AVCHD 720 30p") << avchd << 1280 << 720 << false << 30.0 << avchd720;
        QTest::newRow("AVCHD 720 interlaced")
            << avchd << 1280 << 720 << true << 50.0
            << "Illegal framerate/interlacing combination!\r\nDeinterlace input and/or deactivate interlaced output.'\r\n";
        QTest::newRow("AVCHD 576 25i") << avchd << 720 << 576 << true << 25.0 << "";
        QTest::newRow("AVCHD 480 29.97i") << avchd << 720 << 480 << true << 29.97 << "";
        QTest::newRow("AVCHD 576 24i") << avchd << 720 << 576 << true << 24.0 << sdRates;
        QTest::newRow("AVCHD 576 progressive") << avchd << 720 << 576 << false << 25.0 << progressiveNotAllowed;
        QTest::newRow("AVCHD 720x540") << avchd << 720 << 540 << true << 25.0 << avchdResolution;
        QTest::newRow("AVCHD 640x480")
            << avchd << 640 << 480 << true << 25.0
            << "Illegal resolution/interlacing combination for AVCHD!\r\nAllowed are:\r\n1920/1440x1080 30i/25i/24p\r\n"
               "1280x720 60p/50p/24p\r\n720x576 25i\r\n720x480 30i";

        QTest::newRow("Blu-ray 1080 25p") << bd << 1920 << 1080 << false << 25.0 << progressiveNotAllowed;
        QTest::newRow("Blu-ray 1080 25i") << bd << 1920 << 1080 << true << 25.0 << "";
        QTest::newRow("Blu-ray 1080 29.97i") << bd << 1440 << 1080 << true << 30000.0 / 1001 << "";
        // The tolerance has an upper limit: 30 is only 0.03 away from 29.97 and must still be
        // refused.
        QTest::newRow("Blu-ray 1080 30i") << bd << 1920 << 1080 << true << 30.0 << bdHd;
        QTest::newRow("Blu-ray 1080 25.5i") << bd << 1920 << 1080 << true << 25.5 << bdHd;
        QTest::newRow("Blu-ray 1080 23.976p") << bd << 1920 << 1080 << false << 23.976 << "";
        QTest::newRow("Blu-ray 1080 24p") << bd << 1920 << 1080 << false << 24.0 << "";
        QTest::newRow("Blu-ray 720 59.94p") << bd << 1280 << 720 << false << 59.94 << "";
        // The same limit at 720 lines, where 59.94 passes and 60, only 0.06 away, does not.
        QTest::newRow("Blu-ray 720 60p") << bd << 1280 << 720 << false << 60.0 << bd720;
        QTest::newRow("Blu-ray 720 50p") << bd << 1280 << 720 << false << 50.0 << "";
        QTest::newRow("Blu-ray 720 interlaced")
            << bd << 1280 << 720 << true << 59.94
            << "Not supported framerate and interlacing for current output resolution!\r\n"
               "Deinterlace input and/or deactivate interlaced output.'\r\n";
        // Blu-ray ties the rate to the height: 576 lines take 25i and 480 lines take 29.97i, and
        // the swapped pairs fail.
        QTest::newRow("Blu-ray 576 29.97i") << bd << 720 << 576 << true << 29.97 << sdRates;
        QTest::newRow("Blu-ray 576 25i") << bd << 720 << 576 << true << 25.0 << "";
        QTest::newRow("Blu-ray 480 29.97i") << bd << 720 << 480 << true << 29.97 << "";
        QTest::newRow("Blu-ray 480 25i") << bd << 720 << 480 << true << 25.0 << sdRates;
        QTest::newRow("Blu-ray 576 progressive") << bd << 720 << 576 << false << 25.0 << progressiveNotAllowed;
        QTest::newRow("Blu-ray 1280x1080") << bd << 1280 << 1080 << false << 24.0 << bluRayResolution;
        QTest::newRow("Blu-ray 1024x576") << bd << 1024 << 576 << false << 24.0 << bluRayResolution;
    }
    void discRules()
    {
        QFETCH(QString, target);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, interlaced);
        QFETCH(double, fps);
        QFETCH(QString, expected);
        RealFilteringFixture fixture;
        fixture.main.generateStructure = true;
        fixture.main.targetStructure = target;
        fixture.setFiltering(QStringLiteral("outputWidth"), width);
        fixture.setFiltering(QStringLiteral("outputHeight"), height);
        // The rate goes into the field's "value" property as a double, without a detour through
        // text that could round 24000/1001.
        fixture.filtering.set(QStringLiteral("outputFramerate"), QStringLiteral("value"), fps);
        fixture.setEncoder(QStringLiteral("interlaced"), interlaced);
        // The check returns nothing that is used here, so a message still holding this single
        // blank is what counts as a pass.
        QString message = QStringLiteral(" ");
        checkBluRayAvchdRestrictions(fixture.context(), message);
        QCOMPARE(message, expected.isEmpty() ? QStringLiteral(" ") : expected);
    }

    void discRulesNeedAKnownStructure_data()
    {
        QTest::addColumn<bool>("generateStructure");
        QTest::addColumn<QString>("target");
        // Either condition alone must stop the check: a known target without a structure to make,
        // or a structure that is neither AVCHD nor Blu-ray.
        QTest::newRow("no structure made") << false << "Blu-ray";
        QTest::newRow("DVD structure") << true << "DVD";
    }
    void discRulesNeedAKnownStructure()
    {
        QFETCH(bool, generateStructure);
        QFETCH(QString, target);
        RealFilteringFixture fixture;
        fixture.main.generateStructure = generateStructure;
        fixture.main.targetStructure = target;
        MessageRecorder messages;
        QString message;
        checkBluRayAvchdRestrictions(fixture.context(), message); // 320x240 fits neither disc
        QVERIFY(message.isEmpty());
        QCOMPARE(messages.texts(LOG), QStringList{"Not checking output framerate/interlace combination since Vidrax "
                                                  "doesn't know if the input should be AVCHD or Blu-ray compatible.(1)"});
    }

    void forcedCfrNeedsX264sOwnDecoding_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("passes");
        QTest::newRow("x264 reads the source") << QStringList{} << true;
        // One setting per row is enough to take the decoding away from x264; the last row needs
        // the deinterlacer together with a scan order.
        QTest::newRow("mencoder decodes") << QStringList{"f:telecine=true"} << false;
        QTest::newRow("ffmpeg decodes") << QStringList{"g:preferFFmpeg=true"} << false;
        QTest::newRow("decoder deinterlaces")
            << QStringList{"f:deinterlacer=Yadif - fast", "f:scanorder=top field first"} << false;
    }
    void forcedCfrNeedsX264sOwnDecoding()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, passes);
        RealFilteringFixture fixture;
        fixture.apply(settings);
        MessageRecorder messages;
        // Handed over by reference and switched on first: a refusal has to switch it off as well
        // as return false, and a pass has to leave it on.
        bool flag = true;
        QCOMPARE(checkForcedCfr(flag, fixture.context()), passes);
        QCOMPARE(flag, passes);
        // The empty list checks that a pass opens no popup. The arrow in the text is not ASCII,
        // and QString reads literals as UTF-8, so the file has to stay in that encoding.
        QCOMPARE(messages.texts(POPUP),
                 passes ? QStringList()
                        : QStringList{"Force constant frame rate output is enabled, but since source can't be decoded "
                                      "with x264 it can't be used.\r\nTick Config → Input → CFR output instead."});
    }
};

// The tests need an event-capable application object but no display. The class is declared in a
// source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestOutputRestrictions)
#include "tst_outputrestrictions.moc"
