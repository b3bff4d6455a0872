// Golden lines of the re-interlacing section: the weave line for the
// implicit clip, a named clip and both clips of the dual view, one comment
// for all of them, and the colour-sampling flag it hands back.

#include "avisynth/sections/AvisynthInterlacing.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "filtering/FilteringModel.h"

#include <QtTest>

namespace {

const QString weave = QStringLiteral("AssumeTFF().SeparateFields().SelectEvery(4, 0, 3).Weave()");
const QStringList reinterlaceHead{"SetMemoryMax(512)", "FFVideoSource(\"in.mkv\")"};

} // namespace

class TestReinterlace : public QObject
{
    Q_OBJECT

private slots:
    void reinterlacing_data();
    void reinterlacing();
};

void TestReinterlace::reinterlacing_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("dualView");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("off: nothing") << false << false << "" << reinterlaceHead << reinterlaceHead;
    QTest::newRow("off in the dual view: nothing") << false << true << "" << reinterlaceHead << reinterlaceHead;
    QTest::newRow("implicit clip: comment and bare weave")
        << true << false << "" << reinterlaceHead << reinterlaceHead + QStringList{"# reinterlace", weave};
    QTest::newRow("named clip") << true << false << "Clip" << reinterlaceHead
                                << reinterlaceHead + QStringList{"# reinterlace", "Clip = Clip." + weave};
    QTest::newRow("dual view: both clips under one comment, the given clip ignored")
        << true << true << "Other" << reinterlaceHead
        << reinterlaceHead + QStringList{"# reinterlace", "Source = Source." + weave, "SourceFiltered = SourceFiltered." + weave};
    QTest::newRow("a comment with nothing behind it gives way")
        << true << false << "" << reinterlaceHead + QStringList{"# logo adding"}
        << reinterlaceHead + QStringList{"# reinterlace", weave};
}

void TestReinterlace::reinterlacing()
{
    QFETCH(bool, on);
    QFETCH(bool, dualView);
    QFETCH(QString, clip);
    QFETCH(QStringList, before);
    QFETCH(QStringList, expected);

    FilteringModel model(nullptr, true);
    model.setValue(QStringLiteral("progressive2Interlaced"), on);
    AvisynthPluginHandler plugins(QStringLiteral("/nonexistent"), &model);
    AvisynthInterlacing section(&model, plugins);
    QVERIFY(section.inputSamplingKept());

    QStringList script = before;
    QCOMPARE(section.addReinterlacing(dualView, script, clip), on);
    QCOMPARE(script, expected);
    // The weave changes the sampling of the fields; without it the flag stays.
    QCOMPARE(section.inputSamplingKept(), !on);
}

QTEST_GUILESS_MAIN(TestReinterlace)
#include "tst_reinterlace.moc"
