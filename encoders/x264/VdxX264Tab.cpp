#include "encoders/x264/VdxX264Tab.h"

#include "ui_VdxX264Tab.h"

#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/gui/TabCorner.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264CommandLineImporter.h"
#include "encoders/x264/X264ZoneEditor.h"
#include "encoders/x264/x264ModelGuiMediator.h"

#include <QDir>
#include <QLabel>
#include <QListWidgetItem>
#include <QRadioButton>

namespace {

const QString encoderName = QStringLiteral("x264");
const QString zonesField = QStringLiteral("zones");
const QString listSeparator = QStringLiteral(" ### ");

// The advanced pages: their place in the full page list and their titles.
const QStringList &advancedPageTitles()
{
    static const QStringList titles{QStringLiteral("Frames"), QStringLiteral("Rate Control"),
                                    QStringLiteral("Motion Estimation"), QStringLiteral("Quantization"),
                                    QStringLiteral("Zones, VUI")};
    return titles;
}
constexpr int fullPageCount = 7;
constexpr int simplePageCount = 2;

} // namespace

x264Configuration::x264Configuration(QWidget *parent, const QString &homeDir)
    : VideoTab(parent)
    , m_homeDir(homeDir)
    , m_pageIndicator(new QLabel(tr("nothing selected")))
{
    setObjectName(QStringLiteral("x264Configuration"));
    setupUi();
}

x264Configuration::~x264Configuration()
{
    // Never handed to a menu bar: nothing else would delete it.
    if (m_pageIndicator && !m_pageIndicator->parent())
        delete m_pageIndicator;
}

// ------------------------------------------------------------------ set-up

void x264Configuration::setupUi()
{
    if (m_ui)
        return;
    m_ui = std::make_unique<Ui::x264ConfigurationClass>();
    m_ui->setupUi(this);

    auto *corner = new TabCorner(this);
    m_simpleModeButton = corner->findChild<QRadioButton *>(QStringLiteral("simpleModeRadioButton"));
    m_ui->tabWidget->setCornerWidget(corner, Qt::TopRightCorner);
    setFocus();

    const QStringList &titles = advancedPageTitles();
    for (int i = 0; i < titles.size(); ++i)
        m_advancedPages.insert(titles.at(i), m_ui->tabWidget->widget(i + 1));
    removeAdvancedPages();

    m_showMbTypesCheckBox = m_ui->showMBCheckBox;
    buildPageMenu();
    m_ui->menuStackedWidget->setCurrentIndex(0);
}

void x264Configuration::buildPageMenu()
{
    const QString main = tr("Main");
    const QString timecodes = tr("Timecodes");
    const QString imports = tr("Imports/Additions");
    const QHash<QString, QStringList> pages{{main, {}}, {timecodes, {}}, {imports, {}}};
    m_pageTitles.insert(QStringLiteral("mainPage"), main);
    m_pageTitles.insert(QStringLiteral("timeCodePage"), timecodes);
    m_pageTitles.insert(QStringLiteral("importAdditionPage"), imports);
    createMenuBar(m_ui->menuWidget, pages, m_pageIndicator);
}

// -------------------------------------------------------- simple, advanced

void x264Configuration::removeAdvancedPages()
{
    QTabWidget *tabs = m_ui->tabWidget;
    if (tabs->count() < fullPageCount)
        return;
    for (int i = 0; i < advancedPageTitles().size(); ++i)
        tabs->removeTab(1);
    tabs->setCurrentIndex(0);
}

void x264Configuration::restoreAdvancedPages()
{
    QTabWidget *tabs = m_ui->tabWidget;
    if (tabs->count() > simplePageCount)
        return;
    const QStringList &titles = advancedPageTitles();
    for (int i = titles.size() - 1; i >= 0; --i)
        tabs->insertTab(1, m_advancedPages.value(titles.at(i)), titles.at(i));
}

void x264Configuration::simpleAdvancedChanged(bool value)
{
    if (value)
        removeAdvancedPages();
    else
        restoreAdvancedPages();
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("simpleMode"), value);
}

// --------------------------------------------------------------- page menu

void x264Configuration::on_miscStackedWidget_currentChanged(int)
{
    if (!m_pageIndicator)
        return;
    const QWidget *page = m_ui->miscStackedWidget->currentWidget();
    m_pageIndicator->setText(QLatin1Char('(') + pageTitle(page ? page->objectName() : QString()) + QLatin1Char(')'));
    if (QWidget *menuBar = m_pageIndicator->parentWidget())
        menuBar->adjustSize();
}

void x264Configuration::on_menusComboBox_currentIndexChanged(const QString &triggerName)
{
    if (!m_mediator)
        return;
    m_mediator->setValue(QStringLiteral("menus"), triggerName);
    int page = 0;
    if (triggerName == tr("Timecodes"))
        page = 1;
    else if (triggerName == tr("Imports/Additions"))
        page = 2;
    m_mediator->setValue(QStringLiteral("miscStacked"), page);
}

// --------------------------------------------------------- rate-mode pages

void x264Configuration::on_encodingTypComboBox_currentIndexChanged(const QString &encodingTyp)
{
    if (encodingTyp.isEmpty())
        return;
    enum Page { ConstantPage = 0, CrfPage = 1, TwoPassPage = 2 };
    enum MiscPage { FirstPassPage = 0, LosslessPage = 1, EmptyPage = 2 };
    int modePage = TwoPassPage;
    int miscPage = FirstPassPage;
    switch (x264RateControlModes.indexOf(encodingTyp)) {
    case 4: // constant rate factor
        modePage = CrfPage;
        miscPage = EmptyPage;
        break;
    case 5: // constant quantizer
        modePage = ConstantPage;
        miscPage = LosslessPage;
        break;
    default: // the bitrate modes, and any text the list lacks
        break;
    }
    m_ui->encodeModeStackedWidget->setCurrentIndex(modePage);
    m_ui->encodingMiscStackedWidget->setCurrentIndex(miscPage);
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("encodingTyp"), encodingTyp);
}

// ----------------------------------------------------------------- binding

QStringList x264Configuration::xmlExcludedFields()
{
    return {QStringLiteral("main_output"),
            QStringLiteral("main_defaultOutput"),
            QStringLiteral("weightedPLabel"),
            QStringLiteral("adaptiveBFrameDecisionLabel"),
            QStringLiteral("bFrameModeLabel"),
            QStringLiteral("bFramePyramidLabel"),
            QStringLiteral("videoHeight"),
            QStringLiteral("videoWidth"),
            QStringLiteral("videoFramerate"),
            QStringLiteral("video_scanorder"),
            QStringLiteral("pixelAspectRatio"),
            zonesField,
            QStringLiteral("timecodeOutput"),
            QStringLiteral("timecodeInput"),
            QStringLiteral("menus"),
            QStringLiteral("decodedBy"),
            QStringLiteral("progressiveToInterlace"),
            QStringLiteral("x264Presets"),
            QStringLiteral("x264Tune"),
            QStringLiteral("Encoding settings"),
            QStringLiteral("x264HasSupportOpenCL"),
            QStringLiteral("x264SupportFadeCompensate"),
            QStringLiteral("fadeCompensateStack"),
            QStringLiteral("x264SupportAdaptive3"),
            QStringLiteral("fadeCompensation"),
            QStringLiteral("source_inputColorMatrix"),
            QStringLiteral("source_inputColorPrimes"),
            QStringLiteral("source_inputColorTransfer")};
}

const QList<QPair<QString, QString>> &x264Configuration::fieldBindings()
{
    static const QList<QPair<QString, QString>> bindings = [] {
        // field, then one or more widgets; rows are separated by nullptr.
        static const char *const table[][3] = {
            // Main
            {"encodingTyp", "encodingTypComboBox", nullptr},
            {"quantizer", "quantSpinBox", "quantStrLabel"},
            {"rateFactor", "crfDoubleSpinBox", "quantFacLabel"},
            {"restrictCRF", "restrictCRFCheckBox", nullptr},
            {"crfMax", "crfMaxDoubleSpinBox", nullptr},
            {"targetSizeMode", "targetSizeComboBox", nullptr},
            {"targetSize", "targetSizeDoubleSpinBox", nullptr},
            {"bitrate", "bitrateSpinBox", nullptr},
            {"preferTargetSize", "targetSizeRadioButton", nullptr},
            {"preferBitrate", "bitrateRadioButton", nullptr},
            {"fast1stPass", "turboCheckBox", nullptr},
            {"lossless", "losslessCheckBox", nullptr},
            {"threads", "threadsSpinBox", nullptr},
            {"slicedThreads", "slicedThreadsCheckBox", nullptr},
            {"avcProfile", "avcProfileComboBox", nullptr},
            {"avcLevel", "avcLevelComboBox", nullptr},
            {"x264Presets", "presetsComboBox", nullptr},
            {"x264Tune", "tuneComboBox", nullptr},
            {"entropyCoding", "cabacComboBox", nullptr},
            {"cbrHD", "cbrHDCheckBox", nullptr},
            {"hardwareRestriction", "hardwareCompatibilityCheckBox", nullptr},
            {"hardwareValue", "hardwareComboBox", nullptr},
            {"pulldown", "pulldownCheckBox", nullptr},
            {"pulldownValue", "pulldownComboBox", nullptr},
            {"sliceLimit", "sliceLimitComboBox", nullptr},
            {"stackedSliceLimit", "sliceStackedWidget", nullptr},
            {"slicePerFrame", "slicePerFrameSpinBox", nullptr},
            {"sliceMBCount", "sliceMbCountSpinBox", nullptr},
            {"sliceSize", "sliceSizeSpinBox", nullptr},
            // Frames
            {"maxReferences", "refHorizontalSlider", "maxRefLcdNumber"},
            {"mixedReferences", "mixedRefCheckBox", nullptr},
            {"fastP-skip", "fastPskipCheckBox", nullptr},
            {"sceneChange", "sceneCutSpinBox", nullptr},
            {"gopMinimum", "keymiVdxSpinBox", nullptr},
            {"gopMaximum", "keymaxSpinBox", nullptr},
            {"syncLookahead", "syncLookaheadSpinBox", nullptr},
            {"synclookaheadMode", "synclookaheadModeComboBox", nullptr},
            {"weightedP", "weightedPComboBox", nullptr},
            {"weightedPLabel", "weigthedPLabel", nullptr},
            {"maxBFrames", "maxBHorizontalSlider", "maxBLcdNumber"},
            {"adaptiveBFrameDecision", "adaptBframeComboBox", nullptr},
            {"adaptiveBFrameDecisionLabel", "adaptiveBframeDecisionLabel", nullptr},
            {"bFrameMode", "directBComboBox", nullptr},
            {"bFrameModeLabel", "bFrameModeLabel", nullptr},
            {"boostBFrameFrequency", "bBiasSpinBox", "bFrameBoostLabel"},
            {"bFramePyramid", "bPyramidComboBox", nullptr},
            {"bFramePyramidLabel", "bPyramidLabel", nullptr},
            {"weightedReferences", "weightedCheckBox", nullptr},
            {"interlaced", "interlacingCheckBox", nullptr},
            {"forceBff", "forceBffCheckBox", nullptr},
            {"stereoscopic", "stereoCheckBox", nullptr},
            {"stereoscopicValue", "stereoComboBox", nullptr},
            {"noiseReduction", "noiseReductioVdxSpinBox", nullptr},
            {"spsPps", "spsPpsCheckBox", nullptr},
            {"spsPpsValue", "spsPpsSpinBox", nullptr},
            {"fakeInterlaced", "fakeInterlacedCheckBox", nullptr},
            {"openGop", "openGopCheckBox", nullptr},
            {"picStruct", "picStrucCheckBox", nullptr},
            {"intraRefresh", "intraRefreshCheckBox", nullptr},
            // Rate Control
            {"rateControlSettings", "rateControlGroupBox", nullptr},
            {"curveCompression", "ccDoubleSpinBox", nullptr},
            {"preCC", "preCCsmoothDoubleSpinBox", nullptr},
            {"postCC", "postCCsmoothDoubleSpinBox", nullptr},
            {"datarateFluctuation", "bitVarDoubleSpinBox", nullptr},
            {"rcLookahead", "rcLookaheadSpinBox", nullptr},
            {"mbTree", "mbTreeComboBox", nullptr},
            {"lookaheadThreadValue", "lookaheadThreadsSpinBox", nullptr},
            {"lookaheadThreadsMode", "lookaheadThreadsModeComboBox", nullptr},
            {"videoBufferVerifier", "vbvGroupBox", nullptr},
            {"vbvMaxBuffer", "vbvMaxBufferSpinBox", nullptr},
            {"vbvMaxBitrate", "vbvMaxBitrateSpinBox", nullptr},
            {"vbvInit", "vbvInitDoubleSpinBox", nullptr},
            {"mediumRestriction", "mediumCompatibilityCheckBox", nullptr},
            {"mediumValue", "mediumComboBox", nullptr},
            {"statisticFile", "statsLineEdit", nullptr},
            {"fadeCompensateStack", "fadeCompensateStackedWidget", nullptr},
            {"fadeCompensation", "x264SupportFadeCompensateDoubleSpinBox", nullptr},
            // Motion Estimation
            {"fullPixelPrecision", "mePrecisionComboBox", nullptr},
            {"motionEstimationRange", "meRangeSpinBox", nullptr},
            {"motionVectorRange", "mvRangeComboBox", nullptr},
            {"chromaMotionEstimation", "chromaMeCheckBox", nullptr},
            {"subPixelPrecision", "subMeComboBox", nullptr},
            {"adaptiveDctCalculation", "mb8x8dctCheckBox", nullptr},
            {"i4x4", "i4x4CheckBox", nullptr},
            {"b8x8", "b8x8CheckBox", nullptr},
            {"p8x8", "p8x8CheckBox", nullptr},
            {"p4x4", "p4x4CheckBox", nullptr},
            {"i8x8", "i8x8CheckBox", nullptr},
            {"alwaysAllowP4x4", "allowP4x4CheckBox", nullptr},
            {"fastDctCalculation", "dctDecimateCheckBox", nullptr},
            {"showMbTypes", "showMBCheckBox", nullptr},
            // Quantization
            {"quantizerMinimum", "minQuantSpinBox", nullptr},
            {"quantizerMaximum", "maxQuantSpinBox", nullptr},
            {"quantizerDelta", "quantDiffSpinBox", nullptr},
            {"ipFactor", "ipFactorDoubleSpinBox", nullptr},
            {"pbFactor", "pbDoubleSpinBox", nullptr},
            {"chromaBoost", "chromaOffsetSpinBox", nullptr},
            {"deadzoneInter", "interframeDeadzoneSpinBox", "deadzoneLabel"},
            {"deadzoneIntra", "intraframeDeadzoneSpinBox", "deadzoneSlashLabel"},
            {"customQuantizerMatrix", "custMatLineEdit", "custMatPushButton"},
            {"quantizerFrameAssignement", "qpLineEdit", nullptr},
            {"quantMatrix", "quantMatrixComboBox", nullptr},
            {"deblocking", "inLoopFilterGroupBox", nullptr},
            {"deblockingStrength", "inloopStrengthSpinBox", nullptr},
            {"deblockingThreshold", "inloopThresholdSpinBox", "loopSlashLabel"},
            {"adaptiveQuantization", "adaptQuantComboBox", nullptr},
            {"adaptiveQuantizationStrength", "adaptQuantStrengthDoubleSpinBox", "adaptiveQuantizationStrengthLabel"},
            {"trellisQuantization", "trellisComboBox", nullptr},
            {"trellisLabel", "trellisLabel", nullptr},
            {"psychovisualRateDistortion", "psyRDDoubleSpinBox", "psyRdLabel"},
            {"psychovisualTrellis", "psyTrellisDoubleSpinBox", "psySlashLabel"},
            // Zones, VUI
            {"zones", "zonesListWidget", nullptr},
            {"videoUsabilityInformation", "vuiGroupBox", nullptr},
            {"vuiOverscan", "vuiOverScanCheckBox", nullptr},
            {"vuiOverscanValue", "vuiOverScanComboBox", nullptr},
            {"vuiVideoFormat", "vuiVideoFormatCheckBox", nullptr},
            {"vuiVideoFormatValue", "vuiVideoFormatComboBox", nullptr},
            {"vuiRange", "vuiRangeCheckBox", nullptr},
            {"vuiRangeValue", "vuiRangeComboBox", nullptr},
            {"vuiColorPrimes", "vuiColorPrimesCheckBox", nullptr},
            {"vuiColorPrimesValue", "vuiColorPrimesComboBox", nullptr},
            {"vuiTransfer", "vuiTransferCheckBox", nullptr},
            {"vuiTransferValue", "vuiTransferComboBox", nullptr},
            {"vuiColorMatrix", "vuiColorMatrixCheckBox", nullptr},
            {"vuiColorMatrixValue", "vuiColorMatrixComboBox", nullptr},
            {"vuiChromaLocation", "vuiChromaLocCheckBox", nullptr},
            {"vuiChromaLocationValue", "vuiChromaLocSpinBox", nullptr},
            // Misc
            {"miscStacked", "miscStackedWidget", nullptr},
            {"menus", "menusComboBox", nullptr},
            {"preferX264sInternalDecoder", "useInternalCheckBox", nullptr},
            {"shortenX264CL", "minimizeClCheckBox", nullptr},
            {"calculateSSIM", "ssimCheckBox", nullptr},
            {"calculatePSNR", "psnrCheckBox", nullptr},
            {"keepVBV", "keepVBVCheckBox", nullptr},
            {"stitchable", "stitchableCheckBox", nullptr},
            {"limitThreadsByHeight", "limitThreadsByHeightCheckBox", nullptr},
            {"mediumRestrictionForBlurayAVCHD", "mediumRestrictionBDCheckBox", nullptr},
            {"nonDeterministic", "nonDeterministicCheckBox", nullptr},
            {"disableAssembler", "NoAsmCheckBox", nullptr},
            {"noPsychoVisualEnhancements", "noPsyCheckBox", nullptr},
            {"bitDepth", "bitDepthComboBox", nullptr},
            {"outputColorSpace", "outputColorComboBox", nullptr},
            {"constrainIntra", "constrainIntraCheckBox", nullptr},
            {"aud", "audCheckBox", nullptr},
            {"minimizeAvcLevel", "minimizeAVCLevelCheckBox", nullptr},
            {"createQpFile", "createQpFileCheckBox", nullptr},
            {"minimizeLevelForMBPSAndBitrate", "minimizeLevelForMBPSAndBitrateCheckBox", nullptr},
            {"adjustVUIColorTransferToInput", "cmAdjustToTransferCheckBox", nullptr},
            {"adjustVUIColorMatrixToInput", "cmAdjustToInputCheckBox", nullptr},
            {"adjustVUIColorPrimesToInput", "cmAdjustToPrimesCheckBox", nullptr},
            {"useOpenCL", "openCLGroupBox", nullptr},
            {"selectOpenCLGPU", "selectOpenCLGPUSpinBox", nullptr},
            {"timecodeInput", "inputTimeCodesLineEdit", "timecodeInPushButton"},
            {"timecodeOutput", "outputTimeCodesLineEdit", nullptr},
            {"timecodeOutPush", "timecodeOutPushButton", nullptr},
            {"forceCfr", "forceCfrCheckBox", nullptr},
            {"timeCodesFromInput", "timeCodesFromInputCheckButton", nullptr},
            {"commandLineAddition", "customCommandLineEdit", nullptr},
            {"insertClAt", "insertAtComboBox", nullptr},
        };
        QList<QPair<QString, QString>> pairs;
        for (const auto &row : table) {
            for (int i = 1; i < 3 && row[i]; ++i)
                pairs.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[i])});
        }
        return pairs;
    }();
    return bindings;
}

void x264Configuration::registerWidgets()
{
    for (const auto &binding : fieldBindings()) {
        QWidget *widget = findChild<QWidget *>(binding.second);
        if (!widget) // an option widget already taken away
            continue;
        addUiElementForField(binding.first, widget);
    }
    if (!m_simpleModeButton)
        return;
    // Bound first, so that the connection below sees the stored mode.
    addUiElementForField(QStringLiteral("simpleMode"), m_simpleModeButton);
    checkedConnect(m_simpleModeButton, SIGNAL(toggled(bool)), this, SLOT(simpleAdvancedChanged(bool)));
}

void x264Configuration::init(ModelGuiMediator *mediator)
{
    if (!takeMediator(mediator))
        return;
    m_mediator->excludeFields(xmlExcludedFields());
    registerWidgets();
    refreshVideoProfiles();
    m_commandLineImporter = std::make_unique<X264CommandLineImporter>(this, m_mediator);
}

void x264Configuration::removeOptionWidget(const QString &name)
{
    if (name != QLatin1String("showMbTypes") || !m_showMbTypesCheckBox)
        return;
    if (m_mediator)
        m_mediator->addSkippedField(name);
    delete m_showMbTypesCheckBox.data();
}

void x264Configuration::setIcons()
{
    const Ui::x264ConfigurationClass &ui = *m_ui;
    const QString load = QStringLiteral(":/resources/buttons/load.png");
    const QString add = QStringLiteral(":/resources/buttons/add.png");
    const QString remove = QStringLiteral(":/resources/buttons/remove.png");
    applyButtonIcons({{ui.x264LoadVideoProfilePushButton, load},
                      {ui.x264DeleteVideoProfilePushButton, remove},
                      {ui.x264SaveVideoProfilePushButton, add},
                      {ui.applyPresetPushButton, load},
                      {ui.applyTunePushButton, load},
                      {ui.addZonePushButton, add},
                      {ui.modZonePushButton, QStringLiteral(":/resources/buttons/edit.png")},
                      {ui.delZonePushButton, remove},
                      {ui.custMatPushButton, load},
                      {ui.qpPushButton, load},
                      {ui.statsPushButton, load},
                      {ui.timecodeInPushButton, load},
                      {ui.timecodeOutPushButton, load},
                      {ui.importLinePushButton, load},
                      {ui.mediaInfoImportPushButton, load},
                      {ui.adjustToInputPushButton, QStringLiteral(":/resources/buttons/inputFile.png")},
                      {ui.saveSamePushButton, QStringLiteral(":/resources/buttons/saveSame.png")}});
}

x264ModelGuiMediator *x264Configuration::x264Mediator() const
{
    return qobject_cast<x264ModelGuiMediator *>(m_mediator);
}

// -------------------------------------------------------------- zone editor

void x264Configuration::on_addZonePushButton_clicked()
{
    const int start = m_ui->zoneStartSpinBox->value();
    const int end = m_ui->zoneEndSpinBox->value();
    const int kind = m_ui->zoneTypComboBox->currentIndex();
    const double value = m_ui->zoneModQuantDoubleSpinBox->value();
    const QString range = QStringLiteral("Zone-Start: ") + QString::number(start) + QStringLiteral(", end: ")
                          + QString::number(end);
    sendMessage(GUI, range);
    if (!X264ZoneEditor::isValidRange(start, end, kind, value)) {
        sendMessage(ERROR, tr("Invalid start&end values") + QLatin1Char(' ') + range);
        return;
    }
    QListWidget *list = m_ui->zonesListWidget;
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << (list->item(i) ? list->item(i)->text() : QString());
    int insertRow = 0;
    const int collision = X264ZoneEditor::firstCollision(entries, start, end, &insertRow);
    if (collision >= 0) {
        sendMessage(ERROR, tr("Invalid start&end values") + QLatin1Char(' ') + QStringLiteral("i: ")
                               + QString::number(collision) + QStringLiteral("currentStart: ")
                               + QString::number(X264ZoneEditor::entryStart(entries.at(collision)))
                               + QStringLiteral(", start: ") + QString::number(start) + QStringLiteral(", end: ")
                               + QString::number(end));
        return;
    }
    list->insertItem(insertRow, X264ZoneEditor::entryText(start, end, kind, value));
    buildAndSaveZones();
}

void x264Configuration::on_modZonePushButton_clicked()
{
    QListWidget *list = m_ui->zonesListWidget;
    if (list->count() == 0 || list->currentRow() < 0)
        return;
    std::unique_ptr<QListWidgetItem> item(list->takeItem(list->currentRow()));
    const X264ZoneEditor::EditorValues values = X264ZoneEditor::editorValues(item ? item->text() : QString());
    m_ui->zoneStartSpinBox->setValue(values.start);
    m_ui->zoneEndSpinBox->setValue(values.end);
    m_ui->zoneModQuantDoubleSpinBox->setValue(values.value);
    if (values.kind >= 0)
        m_ui->zoneTypComboBox->setCurrentIndex(values.kind);
    buildAndSaveZones();
}

void x264Configuration::on_delZonePushButton_clicked()
{
    QListWidget *list = m_ui->zonesListWidget;
    if (list->currentRow() >= 0)
        delete list->takeItem(list->currentRow());
    buildAndSaveZones();
}

void x264Configuration::buildAndSaveZones()
{
    sendMessage(GUI, QStringLiteral("buildAndSaveList()"));
    const QListWidget *list = m_ui->zonesListWidget;
    const int count = list->count();
    const QString ofCount = QStringLiteral(", of ") + QString::number(count);
    QString zones;
    for (int i = 0; i < count; ++i) {
        sendMessage(GUI, QString::number(i) + ofCount);
        const QString text = list->item(i) ? list->item(i)->text() : QString();
        if (text.isEmpty())
            continue;
        sendMessage(GUI, QStringLiteral("value at ") + QString::number(i) + ofCount);
        zones += text;
        if (i + 1 < count)
            zones += listSeparator;
    }
    if (m_mediator)
        m_mediator->setValue(zonesField, zones);
}

// -------------------------------------------------------------- file pickers

QString x264Configuration::outputFolder() const
{
    QString folder = getFolder(m_mediator ? m_mediator->getString(QStringLiteral("main_output")) : QString());
    if (folder.endsWith(QLatin1Char(':')))
        folder += QLatin1Char('/');
    if (folder.isEmpty() && m_mediator)
        folder = m_mediator->getString(QStringLiteral("main_defaultOutput"));
    return QDir::toNativeSeparators(folder);
}

void x264Configuration::pickFile(bool save, const QString &caption, const QString &filter, const QString &folder,
                                 const QString &field, bool nativeSeparators, const QString &suffix)
{
    QString file = save ? presenter()->getSaveFileName(this, caption, folder, filter)
                        : presenter()->getOpenFileName(this, caption, folder, filter);
    if (file.isEmpty() || !m_mediator)
        return;
    if (nativeSeparators)
        file = QDir::toNativeSeparators(file);
    if (!suffix.isEmpty() && !file.endsWith(suffix))
        file += suffix;
    m_mediator->setValue(field, file);
}

void x264Configuration::on_statsPushButton_clicked()
{
    pickFile(true, tr("Select statistic file"), tr("stats file") + QLatin1String(" (*.stats)"), outputFolder(),
             QStringLiteral("statisticFile"), true, QStringLiteral(".stats"));
}

void x264Configuration::on_timecodeOutPushButton_clicked()
{
    pickFile(true, tr("Select output time code file"), tr("timecode file") + QLatin1String(" (*.tc)"), outputFolder(),
             QStringLiteral("timecodeOutput"), false);
}

void x264Configuration::on_timecodeInPushButton_clicked()
{
    pickFile(false, tr("Select timecode file"), tr("Time code") + QLatin1String(" (*.*)"), m_homeDir,
             QStringLiteral("timecodeInput"), true);
}

void x264Configuration::on_custMatPushButton_clicked()
{
    pickFile(false, tr("Select matrix file"), tr("CustomMatrix") + QLatin1String(" (*.cm)"), m_homeDir,
             QStringLiteral("customQuantizerMatrix"), true);
}

void x264Configuration::on_qpPushButton_clicked()
{
    pickFile(false, tr("Select QP file"), tr("QP-File") + QLatin1String(" (*.qp)"), m_homeDir,
             QStringLiteral("quantizerFrameAssignement"), true);
}

// ---------------------------------------------------------------- profiles

QString x264Configuration::getProfilePath()
{
    QString path = m_homeDir;
    for (const char *part : {"profiles", "video", "x264"}) {
        if (!path.isEmpty())
            path += QDir::separator();
        path += QLatin1String(part);
    }
    return path;
}

void x264Configuration::loadVideoProfile(const QString &name)
{
    loadProfile(name, encoderName);
    showCommandLineAddition();
}

void x264Configuration::showCommandLineAddition()
{
    // The addition reaches every x264 call; a profile may come from anyone.
    const QString addition = m_mediator ? m_mediator->getString(QStringLiteral("commandLineAddition")) : QString();
    if (addition.isEmpty())
        return;
    sendMessage(POPUP, MessageText(tr("The loaded settings add these options to every x264 call: %1")).arg(addition));
}

void x264Configuration::refreshVideoProfiles()
{
    fillProfileList(m_ui->x264ProfileComboBox);
}

void x264Configuration::saveVideoProfile(bool same)
{
    // saveProfile refuses an empty home folder with its message.
    saveProfile(same, m_homeDir, m_ui->x264ProfileComboBox->currentText(), encoderName, m_mediator);
}

void x264Configuration::on_x264LoadVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_x264LoadVideoProfilePushButton_clicked"));
    loadVideoProfile(m_ui->x264ProfileComboBox->currentText());
}

void x264Configuration::on_x264SaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_x264SaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

void x264Configuration::on_saveSamePushButton_clicked()
{
    saveVideoProfile(true);
}

void x264Configuration::on_x264DeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_x264DeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->x264ProfileComboBox->currentText());
}

// ------------------------------------------------------- presets, imports

void x264Configuration::on_applyPresetPushButton_clicked()
{
    if (x264ModelGuiMediator *mediator = x264Mediator())
        mediator->applySelectedPreset();
}

void x264Configuration::on_applyTunePushButton_clicked()
{
    if (x264ModelGuiMediator *mediator = x264Mediator())
        mediator->applySelectedTune();
}

void x264Configuration::on_mediaInfoImportPushButton_clicked()
{
    if (x264ModelGuiMediator *mediator = x264Mediator())
        mediator->importSettingsString(m_ui->mediaInfoImportLineEdit->text());
}

void x264Configuration::on_adjustToInputPushButton_clicked()
{
    x264ModelGuiMediator *mediator = x264Mediator();
    if (!mediator)
        return;
    const QString settings = mediator->getString(QStringLiteral("Encoding settings"));
    if (settings.isEmpty())
        sendMessage(POPUP, tr("No settings found to import!"));
    mediator->importSettingsString(settings);
}

void x264Configuration::on_importLinePushButton_clicked()
{
    if (m_commandLineImporter)
        m_commandLineImporter->import(m_ui->importLineLineEdit->text());
}
