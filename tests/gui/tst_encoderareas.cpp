/*
 * Builds one main window for the whole run and drives its encoder models through it, so every test
 * works on state the previous one left behind. Choosing a video handling on the main tab must
 * bring the matching tab into view, and a width or bitrate set on the filtering or calculator
 * model must arrive in the encoder model. Models and tabs are looked up by object name, which is
 * why the data rows carry names instead of pointers. The checks follow the setters directly
 * without waiting, so the links have to deliver before setValue or the emit returns.
 */
#include "calls/calculator/CalculatorModel.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/VdxTabWidget.h"
#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/ToolAdditions.h"
#include "encoders/prores/ProResModel.h"
#include "encoders/vpx/VP8Model.h"
#include "filtering/FilteringModel.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/MainTabModel.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The video encoder areas besides x264 as the window builds them: model,
// bound tab, defaults, tab view and the links to the other areas.
class TestEncoderAreas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadResources();
        // The store is registered before the window is built, so whatever the window looks up
        // while it is constructed finds the in-memory one.
        Platform::setCredentialStore(&m_store);
        QVERIFY(m_dir.isValid());
        // Has to exist before the window does: links are made during construction, and a refused
        // one shows up only as an error message. The recorder ends with this function, so the
        // matching texts are copied into m_connectErrors for noLinkIsRefused.
        MessageRecorder messages;
        m_window = makeTestMainWindow(m_startTime, m_dir.path());
        m_connectErrors = messages.containing(ERROR, QStringLiteral("Couldn't connect"));
    }
    void cleanupTestCase()
    {
        // The window goes first, while the store is still registered. With the two lines swapped,
        // its destructor would run without the test's store.
        m_window.reset();
        Platform::setCredentialStore(nullptr);
    }

    void noLinkIsRefused() { QVERIFY2(m_connectErrors.isEmpty(), qPrintable(m_connectErrors.join('\n'))); }
    void areaIsBuiltAndShownWhenChosen_data();
    void areaIsBuiltAndShownWhenChosen();
    void filteringOutputReachesTheEncoders_data();
    void filteringOutputReachesTheEncoders();
    void calculatorResultReachesTheEncoders_data();
    void calculatorResultReachesTheEncoders();
    void toolCheckDecidesVp9AndProResNames_data();
    void toolCheckDecidesVp9AndProResNames();

private:
    Platform::MemoryCredentialStore m_store;
    QTemporaryDir m_dir;
    QTime m_startTime = QTime::currentTime();
    // Declared after the store and the directory, so it is destroyed before them even if
    // cleanupTestCase did not reset it.
    std::unique_ptr<VidraxMainWindow> m_window;
    QStringList m_connectErrors;
};

void TestEncoderAreas::areaIsBuiltAndShownWhenChosen_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<QString>("videoHandling");
    // A field of the model and a value it takes.
    QTest::addColumn<QString>("field");
    // A QVariant because the rows mix types: the widths are integers, the ProRes profile is a
    // text. The test picks the setValue overload from the stored type.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("x265") << "x265Model" << "x265Tab" << "x265" << "videoWidth" << QVariant(640);
    QTest::newRow("Kvazaar") << "KvazaarModel" << "KvazaarTab" << "Kvazaar" << "videoWidth" << QVariant(640);
    QTest::newRow("DivX265") << "DivX265Model" << "DivX265Tab" << "DivX265" << "videoWidth" << QVariant(640);
    // at(1) needs a list of at least two profiles; with fewer it would be out of range.
    QTest::newRow("ProRes") << "ProResModel" << "VdxProResTab" << "ProRes" << "proresProfile"
                            << QVariant(ProResModel::profiles().at(1));
    QTest::newRow("VP8/9") << "VP8Model" << "VdxVP8Tab" << "VP8/9" << "videoWidth" << QVariant(640);
    QTest::newRow("Xvid") << "xvidModel" << "VdxXvidTab" << "Xvid" << "videoWidth" << QVariant(640);
    QTest::newRow("CUDA H.264") << "cudaH264Model" << "CudaH264Tab" << "CUDA H.264" << "videoWidth" << QVariant(640);
}

void TestEncoderAreas::areaIsBuiltAndShownWhenChosen()
{
    QFETCH(QString, modelName);
    QFETCH(QString, tabName);
    QFETCH(QString, videoHandling);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    VidraxMainWindow &window = *m_window;
    // The model has to be a direct child of the window; one of the same name deeper in the object
    // tree does not count.
    auto *model = window.findChild<VidraxModel *>(modelName, Qt::FindDirectChildrenOnly);
    QVERIFY(model);
    // Its defaults file is kept.
    QVERIFY2(window.defaultsModelNames().contains(modelName), qPrintable(window.defaultsModelNames().join(' ')));
    QTabWidget *tabs = window.tabWidget();
    // Started after the lookups, so the error check below covers just the switch of the video
    // handling and the change of the field.
    MessageRecorder messages;
    window.mainTabModel()->setValue(QStringLiteral("videoHandling"), videoHandling);
    // A change of the settings reaches no mediator without widgets.
    if (value.type() == QVariant::Int)
        model->setValue(field, value.toInt());
    else
        model->setValue(field, value.toString());
    // Compared as text so that one line serves both kinds of row: the integer 640 and the value
    // read back both become "640".
    QCOMPARE(model->getValue(field).toString(), value.toString());
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
    if (tabName.isEmpty()) {
        QCOMPARE(window.registeredMediator(modelName), nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            auto *tab = qobject_cast<VdxTabWidget *>(tabs->widget(i));
            QVERIFY(!tab || !tab->mediator() || tab->mediator()->model() != model);
        }
        return;
    }
    // Searches the whole object tree, so finding the tab does not yet mean it is shown. The
    // indexOf check further down decides that.
    auto *tab = window.findChild<VdxTabWidget *>(tabName);
    QVERIFY(tab);
    QVERIFY(tab->mediator());
    QCOMPARE(tab->mediator()->model(), model);
    QCOMPARE(window.registeredMediator(modelName), tab->mediator());
    QVERIFY(window.toolTipWidgets().contains(tab));
    QVERIFY(tabs->indexOf(tab) >= 0);
    // Another encoder hides it again.
    const QString other = videoHandling == QLatin1String("x265") ? QStringLiteral("Xvid") : QStringLiteral("x265");
    // The x265 row needs a different partner, as choosing x265 again would change nothing: it
    // switches to Xvid, the other rows to x265.
    window.mainTabModel()->setValue(QStringLiteral("videoHandling"), other);
    // indexOf gives -1 for a widget that is not a page of the tab widget.
    QCOMPARE(tabs->indexOf(tab), -1);
}

void TestEncoderAreas::filteringOutputReachesTheEncoders_data()
{
    // ProRes has no row here, so a pass says nothing about its link to the filtering.
    QTest::addColumn<QString>("modelName");
    QTest::newRow("x265") << "x265Model";
    QTest::newRow("Kvazaar") << "KvazaarModel";
    QTest::newRow("DivX265") << "DivX265Model";
    QTest::newRow("VP8/9") << "VP8Model";
    QTest::newRow("Xvid") << "xvidModel";
    QTest::newRow("CUDA H.264") << "cudaH264Model";
}

void TestEncoderAreas::filteringOutputReachesTheEncoders()
{
    QFETCH(QString, modelName);
    auto *model = m_window->findChild<VidraxModel *>(modelName, Qt::FindDirectChildrenOnly);
    QVERIFY(model);
    FilteringModel &filtering = *m_window->filteringModel();
    // The window is shared between rows, so the width of the previous row is still set. Taking the
    // other of two values guarantees a real change: a start at 640 gives 704, the next row 720,
    // the one after 704 again.
    const int width = filtering.getInt(QStringLiteral("outputWidth")) == 704 ? 720 : 704;
    filtering.setValue(QStringLiteral("outputWidth"), width);
    // Checked first, so that a width the filtering model itself did not take is not mistaken for a
    // broken link.
    QCOMPARE(filtering.getInt(QStringLiteral("outputWidth")), width);
    QCOMPARE(model->getInt(QStringLiteral("videoWidth")), width);
}

void TestEncoderAreas::calculatorResultReachesTheEncoders_data()
{
    QTest::addColumn<QString>("modelName");
    QTest::newRow("x265") << "x265Model";
    QTest::newRow("VP8/9") << "VP8Model";
    QTest::newRow("Xvid") << "xvidModel";
    QTest::newRow("CUDA H.264") << "cudaH264Model";
}

void TestEncoderAreas::calculatorResultReachesTheEncoders()
{
    QFETCH(QString, modelName);
    auto *model = m_window->findChild<VidraxModel *>(modelName, Qt::FindDirectChildrenOnly);
    QVERIFY(model);
    CalculatorModel &calculator = *m_window->calculatorModel();
    // Chosen from the encoder's own bitrate, so the final comparison cannot pass on a value that
    // was there before: a model already at 1234 is sent 1500.
    const int bitrate = model->getInt(QStringLiteral("bitrate")) == 1234 ? 1500 : 1234;
    calculator.setValue(QStringLiteral("calculatedBitrate"), bitrate);
    QCOMPARE(model->getInt(QStringLiteral("bitrate")), bitrate);
}

void TestEncoderAreas::toolCheckDecidesVp9AndProResNames_data()
{
    QTest::addColumn<bool>("found");
    // The order matters on the shared window: the second row also shows that a support found
    // earlier is withdrawn when the tool no longer has it.
    QTest::newRow("present") << true;
    QTest::newRow("absent") << false;
}

void TestEncoderAreas::toolCheckDecidesVp9AndProResNames()
{
    QFETCH(bool, found);
    // Lives on the stack while the window holds its address, so the pointer is cleared before the
    // comparisons, which leave the function early when they fail.
    ToolAdditions facts;
    facts.vpxencHasVP9 = found;
    facts.oldProRes = found;
    m_window->setToolInfos(&facts);
    // Raised by hand in place of a real tool check, so the result does not depend on the tools
    // installed on the machine.
    emit m_window->toolsChecked();
    m_window->setToolInfos(nullptr);
    QCOMPARE(m_window->vp8SettingsModel()->vp9Support(), found);
    QCOMPARE(m_window->proResSettingsModel()->getBool(QStringLiteral("ffmpegBeforeApril2013")), found);
}

// The variant with a full application object, which the window's widgets need.
QTEST_MAIN(TestEncoderAreas)
#include "tst_encoderareas.moc"
