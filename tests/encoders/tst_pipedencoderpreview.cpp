/*
 * Checks that changing a setting updates the shown command line of three encoder areas. Each row
 * picks a model and the generator function that belongs to it, registers the model with a
 * CommandLineUpdater and a text view, and then changes one field. The text in the view must equal
 * what the generator gives when called directly with the same output and temporary folder. The
 * generators have to be installed before the first row runs.
 */
#include "core/gui/CommandLineUpdater.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/cuda/CudaH264CommandLine.h"
#include "encoders/cuda/cudaH264Model.h"
#include "encoders/divx265/DivX265CommandLine.h"
#include "encoders/divx265/DivX265Model.h"
#include "encoders/kvazaar/KvazaarCommandLine.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "support/GenericModel.h"

#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>

// The command-line preview of the Kvazaar, DivX265 and CUDA H.264 areas: once
// the areas installed their generators, a change of a setting shows the call
// the job would get, for the input tab's output and the program's temporary
// folder.
class TestPipedEncoderPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest calls initTestCase once before all other tests, so each row finds the generators
        // in place.
        installKvazaarCommandLineGenerator();
        installDivX265CommandLineGenerator();
        installCudaH264CommandLineGenerator();
    }

    void previewShowsTheCallOfTheChangedSettings_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expectedPart");
        QTest::newRow("Kvazaar") << "KvazaarModel" << "quantizer" << 27 << "--qp 27";
        QTest::newRow("DivX265") << "DivX265Model" << "bitrate" << 4200 << "--bitrate 4200";
        QTest::newRow("CUDA H.264") << "cudaH264Model" << "bitrate" << 4200 << "--bitrate 4200";
    }
    void previewShowsTheCallOfTheChangedSettings()
    {
        QFETCH(QString, area);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(QString, expectedPart);
        std::unique_ptr<VidraxModel> model;
        // The generators share one signature, so a single variable can hold whichever belongs to
        // the row's model.
        std::function<QStringList(const VidraxModel *, const QString &, const QString &, bool)> generate;
        if (area == QLatin1String("KvazaarModel")) {
            model = std::make_unique<KvazaarModel>();
            generate = generateKvazaarCommandLine;
        } else if (area == QLatin1String("DivX265Model")) {
            model = std::make_unique<DivX265Model>();
            generate = generateDivX265CommandLine;
        } else {
            // Every area name not matched above ends here, so a row for a further area needs its
            // own branch.
            model = std::make_unique<cudaH264Model>();
            generate = generateCudaH264CommandLine;
        }
        GenericModel mainTab(QStringLiteral("MainTabModel"));
        mainTab.addStringField(QStringLiteral("output"), QStringLiteral("/films/my clip.mkv"));
        GenericModel global(QStringLiteral("GlobalDataModel"));
        global.addStringField(QStringLiteral("defaultTempPath"), QStringLiteral("/tmp/vidrax work"));
        global.addBoolField(QStringLiteral("noMuxAndSplit"), false);
        CommandLineUpdater updater(nullptr, nullptr);
        updater.setMainModel(&mainTab);
        updater.setGlobalModel(&global);
        QTextBrowser view;
        updater.addModel(model.get(), &view);

        // The change comes after addModel, so the updater is already watching when the field
        // changes.
        model->setValue(field, value);
        const QStringList calls = generate(model.get(), QStringLiteral("/films/my clip.mkv"),
                                           QStringLiteral("/tmp/vidrax work"), false);
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls.first().contains(expectedPart));
        // The output "my clip.mkv" becomes a raw stream in the temporary folder. The text stops at
        // ".26" so that one check fits endings such as .264 and .265, and its leading quote shows
        // that a path with blanks is quoted.
        QVERIFY(calls.first().contains(QStringLiteral("\"/tmp/vidrax work/my clip.26")));
        QCOMPARE(view.toPlainText(), calls.first());
    }
};

QTEST_MAIN(TestPipedEncoderPreview)
#include "tst_pipedencoderpreview.moc"
