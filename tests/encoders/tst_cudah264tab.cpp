// The CUDA H.264 tab offscreen on the real model and mediator: every bound
// widget shows its field and writes back what the user does, the quantizer
// label follows its field, and video profiles are saved and listed.
#include "core/gui/Presenter.h"
#include "encoders/cuda/CudaH264Mediator.h"
#include "encoders/cuda/CudaH264Tab.h"
#include "encoders/cuda/cudaH264Model.h"
#include "support/MessageRecorder.h"
#include "support/WidgetBinding.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The real model, mediator and tab wired together for one test. The members are built in the order
// of their declaration, so the mediator gets a model that already exists and the tab comes last.
// The model belongs to its unique_ptr, the other two are deleted by hand in the destructor.
struct CudaArea
{
    explicit CudaArea(const QString &home)
        : model(new cudaH264Model)
        , mediator(new CudaH264Mediator(nullptr, model.get()))
        , tab(new CudaH264Tab(nullptr, home))
    {
        // The tab needs its mediator before the refresh, which the mediator carries out. Without a
        // mediator the form keeps its own starting state, as nullMediatorLeavesTheFormAlone shows.
        tab->init(mediator);
        mediator->updateCompleteUI();
    }
    ~CudaArea()
    {
        // The tab goes before the mediator it was given. The model goes after both, because
        // members are destroyed once this body has run.
        delete tab;
        delete mediator;
    }
    std::unique_ptr<cudaH264Model> model;
    CudaH264Mediator *mediator;
    CudaH264Tab *tab;
};

} // namespace

class TestCudaH264Tab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bindsBothWays_data();
    void bindsBothWays();
    void quantizerLabelFollowsTheField();
    void nullMediatorLeavesTheFormAlone();
    void saveSameWritesAndLists();
    void profilesLeaveTheInputFactsOut();
    void reservedDefaultIsNeitherListedNorDeleted();

private:
    // Shared by the tests of this class and not cleared between them here, so a count of zero also
    // speaks for the tests that ran before.
    RecordingPresenter m_presenter;
    QTemporaryDir m_home;
};

void TestCudaH264Tab::initTestCase()
{
    setPresenter(&m_presenter);
    QVERIFY(m_home.isValid());
}

void TestCudaH264Tab::cleanupTestCase()
{
    // The presenter is a member of this object, so the pointer to it is taken back before the
    // object goes.
    setPresenter(nullptr);
}

void TestCudaH264Tab::bindsBothWays_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("field");
    // Widget name first, model field second. The two often differ, as with minIQuantSpinBox and
    // iQuantMin, so a new row needs both looked up.
    const QList<QPair<const char *, const char *>> pairs{
        {"encSettingsStackedWidget", "encStack"}, {"pFrameDistSpinBox", "pFrameDist"},
        {"gopMaxSpinBox", "gopMax"},              {"spsPpsCheckBox", "spsPps"},
        {"interlacingCheckBox", "interlaced"},    {"dynamicGopCheckBox", "dynamicGop"},
        {"deblockCheckBox", "deblock"},           {"bitratePeakSpinBox", "bitratePeak"},
        {"bitrateSpinBox", "bitrate"},            {"targetSizeDoubleSpinBox", "targetSize"},
        {"minIQuantSpinBox", "iQuantMin"},        {"minPQuantSpinBox", "pQuantMin"},
        {"minBQuantSpinBox", "bQuantMin"},        {"encodingTypComboBox", "encodingTyp"},
        {"avcLevelComboBox", "avcLevel"},         {"avcProfileComboBox", "avcProfile"},
        {"cabacCheckBox", "cabac"},               {"naluSpinBox", "nalu"},
        {"gpuOffloadComboBox", "offload"},        {"hardwareComboBox", "hardwareValue"},
        {"hardwareCompatibilityCheckBox", "hardwareRestriction"},
        {"targetSizeComboBox", "targetSizeMode"}, {"slicesComboBox", "sliceCount"},
        {"quantSpinBox", "quantizer"},            {"forceGPUCheckBox", "forceGPU"},
        {"forceGPUSpinBox", "forceGPUValue"}};
    for (const auto &pair : pairs)
        QTest::newRow(pair.first) << QString::fromLatin1(pair.first) << QString::fromLatin1(pair.second);
}

void TestCudaH264Tab::bindsBothWays()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, field);
    CudaArea area(m_home.path());
    QWidget *widget = area.tab->findChild<QWidget *>(widgetName);
    QVERIFY(widget);
    // The mediator must name a field for every row but the stacked widget. For
    // encSettingsStackedWidget both sides are true (no field, a stack), for bitrateSpinBox both
    // are false.
    QCOMPARE(area.mediator->fieldOfWidget(widgetName).isEmpty(), qobject_cast<QStackedWidget *>(widget) != nullptr);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A list with fewer than two entries has no second choice to switch to, so the two-way
        // check could not change anything. Such a combo box gets its own check and the row ends
        // here.
        if (area.model->getElements(field).size() < 2) {
            WidgetBinding::verifySingleChoice(*area.model, combo, field);
            return;
        }
    }
    WidgetBinding::verifyBothWays(*area.model, widget, field);
}

void TestCudaH264Tab::quantizerLabelFollowsTheField()
{
    CudaArea area(m_home.path());
    auto *label = area.tab->findChild<QLabel *>(QStringLiteral("quantStrLabel"));
    auto *spin = area.tab->findChild<QWidget *>(QStringLiteral("quantSpinBox"));
    // Enabled first, so that disabling it below is a real change. WA_ForceDisabled marks a widget
    // that was itself disabled, whereas isEnabled() would also turn false through a disabled
    // parent.
    area.model->setEnabled(QStringLiteral("quantizer"), true);
    QVERIFY(label->testAttribute(Qt::WA_ForceDisabled) == false);
    QVERIFY(!spin->testAttribute(Qt::WA_ForceDisabled));
    area.model->setEnabled(QStringLiteral("quantizer"), false);
    QVERIFY(label->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(spin->testAttribute(Qt::WA_ForceDisabled));
}

void TestCudaH264Tab::nullMediatorLeavesTheFormAlone()
{
    MessageRecorder messages;
    CudaH264Tab tab(nullptr, m_home.path());
    tab.init(nullptr);
    QVERIFY(messages.contains(ERROR, QStringLiteral("CudaH264Tab->init called with empty mediator!")));
    auto *box = tab.findChild<QComboBox *>(QStringLiteral("cudaH264ProfileComboBox"));
    // One entry, "Custom", is what the form itself brings. With a mediator and an empty profile
    // folder the same box holds none, as saveSameWritesAndLists checks.
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("Custom"));
    // Before any binding the form shows its own starting state.
    QCOMPARE(tab.findChild<QComboBox *>(QStringLiteral("hardwareComboBox"))->currentText(),
             QStringLiteral("Blu-ray/AVCHD"));
    QCOMPARE(tab.findChild<QStackedWidget *>(QStringLiteral("encSettingsStackedWidget"))->currentIndex(), 1);
}

void TestCudaH264Tab::saveSameWritesAndLists()
{
    // A home of its own, because the box must start empty and a profile left in m_home by another
    // test would be listed.
    QTemporaryDir home;
    CudaArea area(home.path());
    auto *box = area.tab->findChild<QComboBox *>(QStringLiteral("cudaH264ProfileComboBox"));
    QCOMPARE(box->count(), 0);
    // The current text of the box is the profile name the button saves under, so "night" ends up
    // as night.xml.
    box->addItem(QStringLiteral("night"));
    box->setCurrentIndex(0);
    QSignalSpy refreshed(area.tab, &VideoTab::refreshVProfiles);
    area.tab->findChild<QPushButton *>(QStringLiteral("saveSamePushButton"))->click();
    const QString file = QDir(home.path()).filePath(QStringLiteral("profiles/video/cudaH264/night.xml"));
    QVERIFY(QFileInfo::exists(file));
    // Saving under the same name must not ask for a file name.
    QCOMPARE(m_presenter.count(RecordingPresenter::Kind::SaveFileName), 0);
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("night"));
    QVERIFY(refreshed.count() >= 1);
}

void TestCudaH264Tab::profilesLeaveTheInputFactsOut()
{
    CudaArea area(m_home.path());
    const QStringList excluded = area.model->excludedFields();
    for (const char *name : {"main_output", "main_defaultOutput", "videoHeight", "videoWidth", "videoFramerate",
                             "video_scanorder", "pixelAspectRatio"})
        QVERIFY2(excluded.contains(QLatin1String(name)), name);
    // The counterpart to the loop: a model that excluded every field would pass the checks above,
    // but a profile has to keep what the user sets.
    QVERIFY(!excluded.contains(QStringLiteral("bitrate")));
}

void TestCudaH264Tab::reservedDefaultIsNeitherListedNorDeleted()
{
    QTemporaryDir home;
    const QDir folder(home.filePath(QStringLiteral("profiles/video/cudaH264")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Both files are left empty, since the list goes by file names. They must exist before
    // CudaArea is built, because the tab reads the folder while it is being set up.
    for (const char *name : {"cudaH264 Vidrax Default.xml", "night.xml"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CudaArea area(home.path());
    auto *box = area.tab->findChild<QComboBox *>(QStringLiteral("cudaH264ProfileComboBox"));
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("night"));
    MessageRecorder messages;
    // Called directly, because the reserved profile is not in the box and so cannot be chosen for
    // the button.
    area.tab->deleteProfile(QStringLiteral("cudaH264 Vidrax Default"));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("cudaH264 Vidrax Default.xml"))));
    QVERIFY(messages.contains(POPUP, QStringLiteral("reserved for internal use")));
    // The button deletes the profile chosen in the box, here "night" as its single entry. This
    // shows that the refusal above concerned the reserved name and not deleting as such.
    area.tab->findChild<QPushButton *>(QStringLiteral("cudaH264DeleteVideoProfilePushButton"))->click();
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("night.xml"))));
    QCOMPARE(box->count(), 0);
}

QTEST_MAIN(TestCudaH264Tab)
#include "tst_cudah264tab.moc"
