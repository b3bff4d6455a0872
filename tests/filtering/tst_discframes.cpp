// Disc-compliant frames: the letterbox of each PAR type, the clamping of a
// picture into a Blu-ray/AVCHD frame until picture, letterbox and PAR type
// form an allowed combination, and the resize limits a letterbox sets. The
// model runs no rules of its own here, so each operation is seen alone.

#include "CropRulesTestModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include <QtTest>

#include <memory>

using CropRulesTestModel::modelWith;
using CropRulesTestModel::service;

namespace {

// Joins two sides into a text such as "1280x720", so that one comparison covers both and a failure
// prints the complete size.
QString size(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

const char *const kSquare = "Square Pixel (1:1)";
const char *const kBluRay43 = "Blu-ray 4:3 (4/3)";
const char *const kPal43 = "MP4 PAL 4:3 (12/11)";
// The two blanks before the bracket belong to the name. PAR types are matched as exact text:
// letterbox_data() has a row with a single blank that has to be refused.
const char *const kPal169 = "MP4 PAL 16:9  (16/11)";
const char *const kNtsc43 = "MP4 NTSC 4:3 (10/11)";

} // namespace

class TestDiscFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void letterbox_data();
    void letterbox();
    void limitToParPreset_data();
    void limitToParPreset();
    void fitToDiscPreset_data();
    void fitToDiscPreset();
    void allowedCombinationIsLeftAlone();
    void largestLetterboxWithAWiderPictureEnds();
    void resizeLimits_data();
    void resizeLimits();
    void letterboxViolationIsRecalculated();
    void snapToLetterboxByMod_data();
    void snapToLetterboxByMod();
};

void TestDiscFrames::initTestCase()
{
    loadResources();
}

void TestDiscFrames::letterbox_data()
{
    QTest::addColumn<QString>("parTyp");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("maxLetterBox");
    QTest::addColumn<QString>("letterbox"); // empty: refused

    // The first three rows pin the border for square pixels: a width of 1280 still gets the
    // 1280x720 letterbox, 1281 gets 1920x1080, and the model's maxLetterBoxOnSourceChange switch
    // gives 1920x1080 even at 1280.
    QTest::newRow("square up to 1280") << kSquare << 1280 << false << "1280x720";
    QTest::newRow("square up to 1280, largest letterbox") << kSquare << 1280 << true << "1920x1080";
    QTest::newRow("square above 1280") << kSquare << 1281 << false << "1920x1080";
    QTest::newRow("Blu-ray 4:3") << kBluRay43 << 720 << false << "1440x1080";
    QTest::newRow("PAL MP4") << kPal169 << 1920 << false << "720x576";
    QTest::newRow("PAL MPEG-2") << "MPEG-2 PAL 16:9  (64/45)" << 720 << false << "720x576";
    QTest::newRow("NTSC MP4") << "MP4 NTSC 16:9 (40/33)" << 720 << true << "720x480";
    QTest::newRow("NTSC MPEG-2") << "MPEG-2 NTSC 4:3 (8/9)" << 720 << false << "720x480";
    QTest::newRow("Custom is no PAR type") << "Custom" << 720 << false << "";
    QTest::newRow("one blank too few") << "MP4 PAL 16:9 (16/11)" << 720 << false << "";
}

void TestDiscFrames::letterbox()
{
    QFETCH(QString, parTyp);
    QFETCH(int, width);
    QFETCH(bool, maxLetterBox);
    QFETCH(QString, letterbox);
    auto model = modelWith(maxLetterBox ? QStringLiteral("maxLetterBoxOnSourceChange=true") : QString());
    MessageRecorder messages;
    // No letterbox has a side of -1, so the refused rows can prove that the two outputs were left
    // unwritten and not set to zero.
    int letterboxWidth = -1;
    int letterboxHeight = -1;
    const bool known = service()->letterboxForParTyp(model.get(), parTyp, letterboxWidth, letterboxHeight, width);
    QCOMPARE(known, !letterbox.isEmpty());
    if (known) {
        QCOMPARE(size(letterboxWidth, letterboxHeight), letterbox);
    } else {
        QCOMPARE(size(letterboxWidth, letterboxHeight), QStringLiteral("-1x-1"));
        QVERIFY(messages.contains(ERROR, QStringLiteral("Unknown PAR typ: ") + parTyp));
    }
}

void TestDiscFrames::limitToParPreset_data()
{
    QTest::addColumn<QString>("parTyp");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("limited");
    QTest::addColumn<double>("outputPar");

    // A call cuts one side at most. 700x600 has an allowed width, so its height drops to 576;
    // 800x600 is cut to 720 wide and keeps its height of 600 for a later call.
    QTest::newRow("NTSC height capped at the PAL height") << kNtsc43 << 700.0 << 600.0 << "700x576" << 10.0 / 11;
    QTest::newRow("only the width in one call") << kNtsc43 << 800.0 << 600.0 << "720x600" << 10.0 / 11;
    QTest::newRow("PAL wide") << kPal169 << 1024.0 << 576.0 << "720x576" << 16.0 / 11;
    QTest::newRow("Blu-ray 4:3 width") << kBluRay43 << 1600.0 << 1200.0 << "1440x1200" << 4.0 / 3;
    QTest::newRow("Blu-ray 4:3 height") << kBluRay43 << 1400.0 << 1200.0 << "1400x1080" << 4.0 / 3;
    QTest::newRow("square keeps its PAR") << kSquare << 800.0 << 600.0 << "720x600" << 1.5;
}

void TestDiscFrames::limitToParPreset()
{
    QFETCH(QString, parTyp);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, limited);
    QFETCH(double, outputPar);
    // The start value 1.5 equals none of the ratios in the rows. The square row can therefore show
    // that the PAR was left alone, and the other rows that it was replaced.
    double par = 1.5;
    CropAndResizeInternalLogicService::limitToParPreset(width, height, par, parTyp);
    QCOMPARE(size(int(width), int(height)), limited);
    QCOMPARE(par, outputPar);
}

void TestDiscFrames::fitToDiscPreset_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("parTyp");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("adjustHeight");
    QTest::addColumn<QString>("fitted");
    QTest::addColumn<QString>("letterbox");
    QTest::addColumn<bool>("fittedAdjustHeight");

    // The flag in the last column tells the caller which side to recalculate next. Cutting 1024 to
    // 720 changes the width, so the height has to follow and the flag becomes true; cutting the
    // height, as in the row with 720x576 for NTSC, makes it false. A picture that already fits
    // keeps the flag it came with.
    QTest::newRow("PAL wide clamped, height follows") << "" << kPal169 << "1024x576" << false << "720x576"
                                                      << "720x576" << true;
    QTest::newRow("PAL inside its frame") << "" << kPal43 << "704x576" << true << "704x576" << "720x576" << true;
    QTest::newRow("NTSC exactly its frame") << "" << kNtsc43 << "720x480" << false << "720x480" << "720x480"
                                            << false;
    QTest::newRow("NTSC too high, width follows") << "" << kNtsc43 << "720x576" << true << "720x480" << "720x480"
                                                  << false;
    QTest::newRow("Blu-ray 4:3 too wide") << "" << kBluRay43 << "1600x1080" << false << "1440x1080"
                                          << "1440x1080" << true;
    QTest::newRow("square inside 720p") << "" << kSquare << "1000x700" << false << "1000x700" << "1280x720"
                                        << false;
    QTest::newRow("square inside 1080p") << "" << kSquare << "1900x1000" << false << "1900x1000" << "1920x1080"
                                         << false;
    // Here the width is cut from 2560 to 1920, while the letterbox variables still hold the zeros
    // they started with. A caller has to run another pass before it can use them.
    QTest::newRow("square wider than 1080p: letterbox left for the next pass")
        << "" << kSquare << "2560x1080" << false << "1920x1080" << "0x0" << true;
    QTest::newRow("largest letterbox keeps a small picture")
        << "maxLetterBoxOnSourceChange=true" << kSquare << "1000x700" << false << "1000x700" << "1920x1080"
        << false;
    QTest::newRow("largest letterbox still clamps a larger picture")
        << "maxLetterBoxOnSourceChange=true" << kSquare << "2560x853" << false << "1920x1080" << "1920x1080"
        << true;
}

void TestDiscFrames::fitToDiscPreset()
{
    QFETCH(QString, settings);
    QFETCH(QString, parTyp);
    QFETCH(QString, picture);
    QFETCH(bool, adjustHeight);
    QFETCH(QString, fitted);
    QFETCH(QString, letterbox);
    QFETCH(bool, fittedAdjustHeight);
    auto model = modelWith(settings);
    int width = picture.section(QLatin1Char('x'), 0, 0).toInt();
    int height = picture.section(QLatin1Char('x'), 1, 1).toInt();
    int letterboxWidth = 0;
    int letterboxHeight = 0;
    QVERIFY(service()->fitToDiscPreset(model.get(), width, height, letterboxWidth, letterboxHeight, adjustHeight,
                                       parTyp));
    QCOMPARE(size(width, height), fitted);
    QCOMPARE(size(letterboxWidth, letterboxHeight), letterbox);
    QCOMPARE(adjustHeight, fittedAdjustHeight);

    // The second call reuses the fitted values with a name that has no letterbox. It has to return
    // false and report the error, which is why the recorder is created just before it.
    MessageRecorder messages;
    QVERIFY(!service()->fitToDiscPreset(model.get(), width, height, letterboxWidth, letterboxHeight, adjustHeight,
                                        QStringLiteral("Custom")));
    QVERIFY(messages.contains(ERROR, QStringLiteral("Something went wrong when calculating width&height for Blu-ray")));
}

void TestDiscFrames::allowedCombinationIsLeftAlone()
{
    auto model = modelWith(QStringLiteral("inputWidth=1920; inputHeight=1080; hardware_restriction=true"));
    // The recorder has to exist before the call, since the last check relies on the absence of the
    // "adjusting resolution" message that would betray a needless pass.
    MessageRecorder messages;
    QStringList parts{QStringLiteral("1280"), QStringLiteral("720")};
    int width = 1280;
    int height = 720;
    int letterboxWidth = 1280;
    int letterboxHeight = 720;
    bool adjustHeight = true;
    service()->adjustToDiscPreset(model.get(), parts, width, height, letterboxWidth, letterboxHeight,
                                  QString::fromLatin1(kSquare), adjustHeight);
    QCOMPARE(size(width, height), QStringLiteral("1280x720"));
    QCOMPARE(size(letterboxWidth, letterboxHeight), QStringLiteral("1280x720"));
    QVERIFY(!messages.contains(FILTERING, QStringLiteral("adjusting resolution")));
}

void TestDiscFrames::largestLetterboxWithAWiderPictureEnds()
{
    // A 3:1 picture given 2560 wide under the largest letterbox: the
    // letterbox alone never makes it fit, the picture has to shrink into it.
    auto model = modelWith(QStringLiteral("inputWidth=2560; inputHeight=852; hardware_restriction=true; "
                                          "maxLetterBoxOnSourceChange=true"));
    QStringList parts;
    int width = 2560;
    int height = 852;
    int letterboxWidth = 1920;
    int letterboxHeight = 1080;
    bool adjustHeight = true;
    // The width is cut to the letterbox's 1920 and the height follows the input's shape: 1920 *
    // 852 / 2560 = 639, expected as the even number 640. The result has to arrive in three places:
    // the two size variables, the text parts, and the expand fields of the model, which take the
    // letterbox.
    service()->adjustToDiscPreset(model.get(), parts, width, height, letterboxWidth, letterboxHeight,
                                  QString::fromLatin1(kSquare), adjustHeight);
    QCOMPARE(size(width, height), QStringLiteral("1920x640"));
    QCOMPARE(size(letterboxWidth, letterboxHeight), QStringLiteral("1920x1080"));
    QCOMPARE(parts, QStringList({QStringLiteral("1920"), QStringLiteral("640")}));
    QCOMPARE(model->getInt(QStringLiteral("expandWidth")), 1920);
    QCOMPARE(model->getInt(QStringLiteral("expandHeight")), 1080);
}

void TestDiscFrames::resizeLimits_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("letterbox");
    QTest::addColumn<QString>("parTyp");
    QTest::addColumn<QString>("limits");

    // The cropped picture is wider in shape than the letterbox, so the limits are the letterbox
    // sides themselves.
    QTest::newRow("2.35:1 in full HD")
        << "inputWidth=1920; inputHeight=1080; cropping=true; cropWidth=1920; cropHeight=817" << "1920x1080"
        << kSquare << "1920x1080";
    // The picture is narrower in shape than the letterbox. At a height of 1080 it is 1080 * 4 / 3
    // = 1440 wide, and at a width of 1920 it would be 1920 * 3 / 4 = 1440 high, which gives the
    // two limits.
    QTest::newRow("4:3 in full HD") << "inputWidth=1440; inputHeight=1080" << "1920x1080" << kSquare
                                    << "1440x1440";
    // Both pixel shapes count. 720x576 with an input PAR of 16:15 shows as 4:3; divided by the
    // output PAR 12/11 this is a stored shape of 11:9. So 576 * 11 / 9 = 704 wide, and 720 * 9 /
    // 11 = 589.1, expected as 590 high.
    QTest::newRow("PAL 4:3 in its frame") << "inputWidth=720; inputHeight=576; inputParW=16; inputParH=15"
                                          << "720x576" << kPal43 << "704x590";
    // Without an input size there is no shape to derive limits from, so the maximum of the fields,
    // 8196, has to survive.
    QTest::newRow("no input size: limits stay") << "" << "1920x1080" << kSquare << "8196x8196";
}

void TestDiscFrames::resizeLimits()
{
    QFETCH(QString, settings);
    QFETCH(QString, letterbox);
    QFETCH(QString, parTyp);
    QFETCH(QString, limits);
    auto model = modelWith(settings);
    service()->limitResizeToLetterbox(model.get(), letterbox.section(QLatin1Char('x'), 0, 0).toInt(),
                                      letterbox.section(QLatin1Char('x'), 1, 1).toInt(), parTyp);
    QCOMPARE(size(int(model->getMaximum(QStringLiteral("resizeWidth"))),
                  int(model->getMaximum(QStringLiteral("resizeHeight")))),
             limits);
}

void TestDiscFrames::letterboxViolationIsRecalculated()
{
    auto model = modelWith(QStringLiteral("inputWidth=1440; inputHeight=1080"));
    QStringList parts;
    int width = 1920;
    int height = 1440;
    // Unrestricted: nothing is recalculated.
    service()->redoOnLetterboxViolation(model.get(), true, width, height, 1920, 1080, 1920, 1440,
                                        QString::fromLatin1(kSquare), parts);
    // The second call starts from these same variables, so this check also secures its starting
    // point: a 4:3 picture whose height of 1440 exceeds the letterbox's 1080.
    QCOMPARE(size(width, height), QStringLiteral("1920x1440"));
    // Restricted: the height is fixed at the letterbox and the width follows.
    model->setValue(QStringLiteral("hardware_restriction"), true);
    service()->redoOnLetterboxViolation(model.get(), true, width, height, 1920, 1080, 1920, 1440,
                                        QString::fromLatin1(kSquare), parts);
    // With the height held at 1080, the 4:3 input gives 1080 * 1440 / 1080 = 1440 for the width.
    QCOMPARE(size(width, height), QStringLiteral("1440x1080"));
    QCOMPARE(parts, QStringList({QStringLiteral("1440"), QStringLiteral("1080")}));
}

void TestDiscFrames::snapToLetterboxByMod_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<bool>("adjustHeight");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("snapped");

    // The modulus is 16. 1070 lies 10 below the letterbox height and is raised to 1080; 1060 lies
    // 20 below and stays.
    QTest::newRow("height within the modulus") << true << true << "1920x1070" << "1920x1080";
    QTest::newRow("height too far below") << true << true << "1920x1060" << "1920x1060";
    // With the flag false the width is the side that may snap: 1910 lies 10 below 1920. The height
    // of 800 is left as it is.
    QTest::newRow("width within the modulus") << true << false << "1910x800" << "1920x800";
    QTest::newRow("never lowers a side") << true << true << "1920x1090" << "1920x1090";
    QTest::newRow("unrestricted") << false << true << "1920x1070" << "1920x1070";
}

void TestDiscFrames::snapToLetterboxByMod()
{
    QFETCH(bool, restricted);
    QFETCH(bool, adjustHeight);
    QFETCH(QString, picture);
    QFETCH(QString, snapped);
    auto model = modelWith(QStringLiteral("expandWidth=1920; expandHeight=1080; autoAdjustHeightOrWidthMod=16"));
    // Set separately from the settings text, so that each row can switch the restriction on or
    // off; without it no side may move.
    model->setValue(QStringLiteral("hardware_restriction"), restricted);
    int width = picture.section(QLatin1Char('x'), 0, 0).toInt();
    int height = picture.section(QLatin1Char('x'), 1, 1).toInt();
    service()->snapToLetterboxByMod(model.get(), adjustHeight, width, height);
    QCOMPARE(size(width, height), snapped);
}

QTEST_GUILESS_MAIN(TestDiscFrames)
#include "tst_discframes.moc"
