// The main window's video encoder areas besides x264: each with its model,
// its mediator and (where the encoder has one) its tab, its command-line
// preview generator, and its links to the program settings, the filtering
// output, the calculator and the input settings.
#include "gui/VidraxMainWindow.h"

#include "calls/calculator/CalculatorModel.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ToolAdditions.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/cuda/CudaH264CommandLine.h"
#include "encoders/cuda/cudaH264Model.h"
#include "encoders/cuda/CudaH264Mediator.h"
#include "encoders/cuda/CudaH264Tab.h"
#include "encoders/divx265/DivX265CommandLine.h"
#include "encoders/divx265/DivX265Mediator.h"
#include "encoders/divx265/DivX265Model.h"
#include "encoders/divx265/DivX265Tab.h"
#include "encoders/kvazaar/KvazaarCommandLine.h"
#include "encoders/kvazaar/KvazaarMediator.h"
#include "encoders/kvazaar/KvazaarModel.h"
#include "encoders/kvazaar/KvazaarTab.h"
#include "encoders/prores/ProResModel.h"
#include "encoders/prores/VdxProResTab.h"
#include "encoders/vpx/VP8Model.h"
#include "encoders/vpx/VdxVP8Tab.h"
#include "encoders/x265/X265CommandLine.h"
#include "encoders/x265/X265Tab.h"
#include "encoders/x265/x265Model.h"
#include "encoders/x265/x265ModelGuiMediator.h"
#include "encoders/xvid/VdxXvidTab.h"
#include "encoders/xvid/XvidModel.h"
#include "filtering/FilteringModel.h"
#include "input/maintab/MainTabModel.h"

namespace {

const char *const modelChanged = SIGNAL(changed(const VidraxModel *, const QSet<QString> &));
const char *const modelUpdate = SLOT(update(const VidraxModel *, const QSet<QString> &));

// The preview generators of the encoders whose own code installs none.
void installRemainingCommandLineGenerators()
{
    CommandLineGenerators &generators = commandLineGenerators();
    generators.vp8 = [](VidraxModel *model, const QString &output, const QString &tempFolder, bool noMux) {
        return generateVP8CommandLine(model, output, tempFolder, noMux);
    };
    generators.proRes = [](VidraxModel *model, const QString &output, const QString &tempFolder, bool noMux) {
        return generateProResCommandLine(model, output, tempFolder, noMux);
    };
    generators.xvid = [](VidraxModel *model, const QString &output, const QString &tempFolder, bool noMux) {
        return generateXvidCommandLine(model, output, tempFolder, noMux);
    };
}

} // namespace

void VidraxMainWindow::followOutputFacts(VidraxModel *model)
{
    checkedConnect(model, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    checkedConnect(m_globalModel, modelChanged, model, modelUpdate);
    checkedConnect(m_filteringModel, modelChanged, model, modelUpdate);
    model->adjustToModel(m_globalModel);
    model->adjustToModel(m_filteringModel);
}

void VidraxMainWindow::bindEncoderTab(VdxTabWidget *tab, const QString &flag, ModelGuiMediator *mediator)
{
    areaTabSteps(tab, flag);
    registerModelMediator(mediator);
    tab->init(mediator);
    tab->setIcons();
}

void VidraxMainWindow::initCudaH264Area()
{
    m_cudaH264Model = new cudaH264Model(this);
    installCudaH264CommandLineGenerator();
    m_cudaH264Tab = new CudaH264Tab(this, m_settingsFolder);
    bindEncoderTab(m_cudaH264Tab, QStringLiteral("cudaH264"), new CudaH264Mediator(this, m_cudaH264Model));
    followOutputFacts(m_cudaH264Model);
    // The filtering output honours the encoder's interlacing and device restriction.
    checkedConnect(m_cudaH264Model, modelChanged, m_filteringModel, modelUpdate);
    m_filteringModel->adjustToModel(m_cudaH264Model);
}

void VidraxMainWindow::initDivX265Area()
{
    m_divX265Model = new DivX265Model(this);
    installDivX265CommandLineGenerator();
    m_divX265Tab = new DivX265Tab(this);
    bindEncoderTab(m_divX265Tab, QStringLiteral("DivX265"), new DivX265Mediator(this, m_divX265Model));
    followOutputFacts(m_divX265Model);
}

void VidraxMainWindow::initX265Area()
{
    m_x265Model = new x265Model(this);
    installX265CommandLineGenerator();
    m_x265Tab = new X265Tab(this, m_settingsFolder);
    bindEncoderTab(m_x265Tab, QStringLiteral("x265"), new x265ModelGuiMediator(this, m_x265Model));
    followOutputFacts(m_x265Model);
}

void VidraxMainWindow::initXvidArea()
{
    m_xvidModel = new XvidModel(this);
    installRemainingCommandLineGenerators();
    m_xvidTab = new VdxXvidTab(this, m_settingsFolder);
    bindEncoderTab(m_xvidTab, QStringLiteral("Xvid"), new XvidMediator(this, m_xvidModel));
    followOutputFacts(m_xvidModel);
    // The filtering output honours Xvid's interlacing and resolution restriction.
    checkedConnect(m_xvidModel, modelChanged, m_filteringModel, modelUpdate);
    m_filteringModel->adjustToModel(m_xvidModel);
}

void VidraxMainWindow::initVP8Area()
{
    m_vp8Model = new VP8Model(this);
    m_vp8Tab = new VdxVP8Tab(this, m_settingsFolder);
    bindEncoderTab(m_vp8Tab, QStringLiteral("VP8/9"), new VP8Mediator(this, m_vp8Model));
    followOutputFacts(m_vp8Model);
    connect(this, &VidraxMainWindow::toolsChecked, this, &VidraxMainWindow::applyEncoderToolFacts,
            Qt::UniqueConnection);
}

void VidraxMainWindow::initProResArea()
{
    m_proResModel = new ProResModel(this);
    m_proResTab = new VdxProResTab(this, m_settingsFolder);
    bindEncoderTab(m_proResTab, QStringLiteral("ProRes"), new ProResMediator(this, m_proResModel));
    // ProRes follows no other model.
    checkedConnect(m_proResModel, SIGNAL(resave(QString)), this, SLOT(save(QString)));
    connect(this, &VidraxMainWindow::toolsChecked, this, &VidraxMainWindow::applyEncoderToolFacts,
            Qt::UniqueConnection);
}

void VidraxMainWindow::initKvazaarArea()
{
    m_kvazaarModel = new KvazaarModel(this);
    installKvazaarCommandLineGenerator();
    m_kvazaarTab = new KvazaarTab(this, m_settingsFolder);
    bindEncoderTab(m_kvazaarTab, QStringLiteral("Kvazaar"), new KvazaarMediator(this, m_kvazaarModel));
    followOutputFacts(m_kvazaarModel);
}

void VidraxMainWindow::linkEncodersToCalculator()
{
    if (!m_calculatorModel)
        return;
    for (VidraxModel *model : {static_cast<VidraxModel *>(m_xvidModel), static_cast<VidraxModel *>(m_vp8Model),
                               static_cast<VidraxModel *>(m_cudaH264Model), static_cast<VidraxModel *>(m_x265Model)}) {
        if (model)
            m_calculatorModel->watchModelBothWays(model);
    }
}

void VidraxMainWindow::linkEncodersToMainTab()
{
    if (!m_mainTabModel || !m_cudaH264Model)
        return;
    checkedConnect(m_mainTabModel, modelChanged, m_cudaH264Model, modelUpdate);
    m_cudaH264Model->adjustToModel(m_mainTabModel);
}

void VidraxMainWindow::applyEncoderToolFacts()
{
    if (!m_toolInfos)
        return;
    if (m_vp8Model)
        m_vp8Model->setVP9Support(m_toolInfos->vpxencHasVP9);
    if (m_proResModel)
        m_proResModel->setValue(QStringLiteral("ffmpegBeforeApril2013"), m_toolInfos->oldProRes);
}
