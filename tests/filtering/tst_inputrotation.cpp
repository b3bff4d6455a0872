// A track that asks to be shown turned (a phone held upright) makes the
// output turned by as much, and the user's own rotation adds to that turn:
// the rotation the decoder applies and the output size (which the encoder is
// told) follow the sum, also when the next input is not turned.

#include "support/ModelRuleRows.h"

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include <QtTest>

namespace {

// A file input with one 320x240 video stream, turned as given ("" for none).
struct RotationInput
{
    // The stream below is built on the address of this member, so a RotationInput has to stay
    // alive for as long as a model works with its stream.
    ContainerNode container;
    StreamNode *stream;

    explicit RotationInput(const QString &rotation)
    {
        container.setType(QStringLiteral("File"));
        container.setInput(QStringLiteral("/media/phone.mp4"));
        stream = new StreamNode(&container, container.input());
        auto *info = new DataNode(QStringLiteral("Video"));
        const QList<QPair<QString, QString>> values{
            {"width", "320"},        {"height", "240"},  {"Aspect ratio", "1"},         {"Frame rate", "30"},
            {"Frame count", "90"},   {"Format", "AVC"}, {"Interlacing", "progressive"}};
        for (const auto &value : values)
            new DataNode(value.first, value.second, info);
        // An empty text leaves the Rotation node out altogether, so those rows test a track that
        // says nothing about its turn, not one that says 0.
        if (!rotation.isEmpty())
            new DataNode(QStringLiteral("Rotation"), rotation, info);
        stream->setData(QStringLiteral("Video"), info);
        container.addStream(stream);
    }
};

void rotationChange(FilteringModel &model, const QString &changes)
{
    // Settings are written one by one in the order of the text, each converted with the model's
    // help just before it is set. An empty text changes nothing.
    for (const ModelRuleRows::Setting &setting : ModelRuleRows::parseSettings(changes))
        model.set(setting.field, setting.property, ModelRuleRows::typed(model, setting));
}

} // namespace

class TestInputRotation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadResources();
        // The service is registered on the class, not on one model, so this one call serves the
        // models of all tests here. The output size checks depend on it.
        CropAndResizeInternalLogicService::install();
    }
    // Passing null takes the registered service out again, so nothing stays installed after the
    // last test.
    void cleanupTestCase() { FilteringModel::installLogicService(FilteringModel::CropAndResizeService, nullptr); }

    void turnsAddUp_data();
    void turnsAddUp();
    void outputSizeFollowsTheInputsTurn_data();
    void outputSizeFollowsTheInputsTurn();
    void nextInputWithoutTurnIsShownAsStored();
    void inputTurnIsNoSavedSetting();
};

void TestInputRotation::turnsAddUp_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing turned") << 0 << "off" << "off";
    QTest::newRow("phone held upright") << 90 << "off" << "90cw";
    // The input turn counts clockwise: 270 degrees clockwise end where 90 counterclockwise do, and
    // the shorter turn is the one named.
    QTest::newRow("held the other way") << 270 << "off" << "90ccw";
    QTest::newRow("upside down") << 180 << "off" << "180";
    QTest::newRow("the user's turn alone") << 0 << "90ccw" << "90ccw";
    // 90ccw counts as 270 clockwise: 90 + 270 = 360, a full turn, which is reported as "off".
    QTest::newRow("the user turns it back") << 90 << "90ccw" << "off";
    QTest::newRow("the user turns it further") << 90 << "90cw" << "180";
    // 270 + 180 = 450, and 450 - 360 = 90, so the sum has to wrap around before it is named.
    QTest::newRow("over a full turn") << 270 << "180" << "90cw";
}

void TestInputRotation::turnsAddUp()
{
    QFETCH(int, input);
    QFETCH(QString, own);
    QFETCH(QString, expected);
    FilteringModel model(nullptr, false);
    // The turn is written straight into the field, so the addition is tested without an input
    // stream.
    model.setValue(QStringLiteral("inputRotation"), input);
    // "off" in a row means that the user's fields are not touched at all, so the model's defaults
    // have to amount to no turn.
    if (own != QLatin1String("off")) {
        model.setValue(QStringLiteral("rotate"), true);
        model.setValue(QStringLiteral("rotateValue"), own);
    }
    QCOMPARE(FilteringModel::outputRotation(&model), expected);
}

void TestInputRotation::outputSizeFollowsTheInputsTurn_data()
{
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<QString>("settings"); // made after the input arrived
    QTest::addColumn<QString>("output");
    QTest::newRow("not turned") << "" << "" << "320x240";
    QTest::newRow("turned a quarter") << "90" << "" << "240x320";
    QTest::newRow("turned the other way") << "270" << "" << "240x320";
    QTest::newRow("upside down") << "180" << "" << "320x240";
    // The two turns add up to 360 degrees, so the sides must come back unswapped although both
    // turns are set.
    QTest::newRow("the user turns it back") << "90" << "rotate=true; rotateValue=90ccw" << "320x240";
    // Cropping works on the picture as stored: 320 - 20 = 300 wide and 240 high, and the turn then
    // swaps this to 240x300.
    QTest::newRow("cropped, then turned") << "90" << "cropping=true; cropRight=20" << "240x300";
    // The resize size is given in the output's orientation.
    QTest::newRow("resized after the turn") << "90" << "resizing=true" << "240x320";
}

void TestInputRotation::outputSizeFollowsTheInputsTurn()
{
    QFETCH(QString, rotation);
    QFETCH(QString, settings);
    QFETCH(QString, output);
    RotationInput input(rotation);
    FilteringModel model(nullptr, false);
    // The input has to come before the settings, since the rows describe changes made to a model
    // that already shows the turned track.
    model.setInputVideo(input.stream);
    rotationChange(model, settings);
    QCOMPARE(QStringLiteral("%1x%2").arg(model.getInt("outputWidth")).arg(model.getInt("outputHeight")), output);
}

void TestInputRotation::nextInputWithoutTurnIsShownAsStored()
{
    RotationInput phone(QStringLiteral("90"));
    // Braces are needed here: with parentheses around QString() the line would declare a function
    // instead of an object.
    RotationInput camera{QString()};
    FilteringModel model(nullptr, false);
    model.setInputVideo(phone.stream);
    // This check in between proves that the first turn arrived. Without it, the "off" below would
    // also pass if no turn were ever applied.
    QCOMPARE(FilteringModel::outputRotation(&model), QStringLiteral("90cw"));
    model.setInputVideo(camera.stream);
    QCOMPARE(FilteringModel::outputRotation(&model), QStringLiteral("off"));
    QCOMPARE(QStringLiteral("%1x%2").arg(model.getInt("outputWidth")).arg(model.getInt("outputHeight")),
             QStringLiteral("320x240"));
}

void TestInputRotation::inputTurnIsNoSavedSetting()
{
    RotationInput phone(QStringLiteral("90"));
    FilteringModel model(nullptr, false);
    // A turned track gives the field a value other than 0, so there is something that could
    // wrongly end up in the XML.
    model.setInputVideo(phone.stream);
    QDomDocument document;
    const QDomElement element = model.toXml(QStringLiteral("FilteringModel"), document);
    QDomDocument saved;
    // A DOM node belongs to its document, so it is imported into the new one before it is
    // appended; true copies its children as well.
    saved.appendChild(saved.importNode(element, true));
    // The quotes are part of the search, so only the complete name counts and a longer name that
    // contains it does not.
    QVERIFY(!saved.toString().contains(QLatin1String("\"inputRotation\"")));
}

QTEST_MAIN(TestInputRotation)
#include "tst_inputrotation.moc"
