// The crop and resize rules run nested inside every write, all of them
// inside one model call. Whatever the order of the user's changes and the
// input, that cascade must end: here long fixed pseudo-random series of
// changes from the tabs, before and after an input arrives, are run against
// all the filtering model's rules (the same series each run). A cascade
// that hands a value back and forth ends the program with a stack overflow.

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// One field the sweep may change, with the values it may be given. Switches, numbers and list
// choices are all kept as text here and go through typed() just before they are set.
struct Choice
{
    const char *field;
    QStringList values;
};

// The entries are part of the random series. Adding or removing an entry or a value changes a
// range passed to random.bounded(), so the drawn changes differ from that point on even though the
// seed stays the same.
const QVector<Choice> &choices()
{
    static const QVector<Choice> list{
        {"cropping", {"true", "false"}},
        {"resizing", {"true", "false"}},
        {"autoAdjustHeightOrWidth", {"true", "false"}},
        {"autoAdjustHeightOrWidthValue", {"height", "width"}},
        {"autoAdjustHeightOrWidthMod", {"2", "4", "8", "16", "32"}},
        {"cropLeft", {"0", "4", "10", "120"}},
        {"cropTop", {"0", "6", "140"}},
        {"cropRight", {"0", "8", "64"}},
        {"cropBottom", {"0", "2", "138"}},
        {"resizeWidth", {"640", "1280", "1904", "1920", "2560"}},
        {"resizeHeight", {"480", "720", "1080"}},
        {"restrictResizeByCrop", {"true", "false"}},
        {"maxResOnSourceChange", {"true", "false"}},
        {"maxLetterBoxOnSourceChange", {"true", "false"}},
        {"expand", {"true", "false"}},
        {"expandWidth", {"1280", "1920"}},
        {"hardware_restriction", {"true", "false"}},
        {"hardware_value", {"unrestricted", "DXVA", "Blu-ray/AVCHD"}},
        {"avcCodec", {"true", "false"}},
        {"forceOutputPar", {"true", "false"}},
        {"forceOutputParValue",
         {"Custom", "Square Pixel (1:1)", "MP4 PAL 16:9  (16/11)", "Blu-ray 4:3 (4/3)", "MP4 NTSC 4:3 (10/11)"}},
        {"cropToDar", {"true", "false"}},
        {"rotate", {"true", "false"}},
        {"rotateValue", {"90cw", "off", "180"}},
        {"onlyAutoResizeWidth", {"true", "false"}},
        {"onlyAutoResizeHeight", {"true", "false"}},
        {"inputPar", {"true", "false"}},
        {"inputParTyp", {"generic", "MPEG-4", "ITU 601"}},
        {"keepResize", {"true", "false"}},
    };
    return list;
}

// Just the two exact words become a bool. A number such as "1280" stays text inside the QVariant,
// in the same form as a list choice such as "90cw".
QVariant typed(const QString &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return text;
}

} // namespace

class TestCropResizeSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyCascadeEnds();
};

void TestCropResizeSweep::initTestCase()
{
    loadResources();
    CropAndResizeInternalLogicService::install();
    FilterInternalLogicService::install();
}

void TestCropResizeSweep::cleanupTestCase()
{
    // Services are installed on the class and not on one model, so the two installed in
    // initTestCase() serve the model of each series. Null takes them out again once the sweep is
    // over.
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, nullptr);
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
}

// There is no comparison in here: the test passes when the 300 series of 14 changes, 4200 changes
// in all, have returned.
void TestCropResizeSweep::everyCascadeEnds()
{
    const QVector<QPair<int, int>> sizes{{1920, 1080}, {720, 576}, {1440, 1080}, {2560, 1080},
                                         {720, 480},   {1280, 720}, {3840, 1600}};
    QRandomGenerator random(8);
    for (int series = 0; series < 300; ++series) {
        // Each series gets a new model and a new container, so no setting carries over and a
        // cascade has to arise from at most 14 changes and one input.
        FilteringModel model(nullptr, false);
        ContainerNode container;
        container.setType(QStringLiteral("File"));
        container.setInput(QStringLiteral("/media/clip.mkv"));
        const QPair<int, int> size = sizes.at(random.bounded(sizes.size()));
        auto *stream = new StreamNode(&container, container.input());
        auto *info = new DataNode(QStringLiteral("Video"));
        new DataNode(QStringLiteral("width"), QString::number(size.first), info);
        new DataNode(QStringLiteral("height"), QString::number(size.second), info);
        new DataNode(QStringLiteral("Aspect ratio"), random.bounded(2) ? QStringLiteral("1:1") : QStringLiteral("16:11"),
                     info);
        new DataNode(QStringLiteral("Frame rate"), QStringLiteral("25"), info);
        stream->setData(QStringLiteral("Video"), info);
        container.addStream(stream);

        // Draws 0 to 3. With 0 the input is set before the first change; with 3 the changes of
        // steps 0 to 2 meet a model without input and the other eleven follow the input.
        const int inputArrives = random.bounded(4);
        for (int step = 0; step < 14; ++step) {
            if (step == inputArrives)
                model.setInputVideo(stream);
            // Field and value are drawn without regard to earlier steps, so a field can come up
            // again, even with the value it already holds.
            const Choice &choice = choices().at(random.bounded(choices().size()));
            const QString value = choice.values.at(random.bounded(choice.values.size()));
            model.set(QString::fromLatin1(choice.field), QStringLiteral("value"), typed(value));
        }
    }
}

QTEST_GUILESS_MAIN(TestCropResizeSweep)
#include "tst_cropresizesweep.moc"
