/*
 * Binds the widgets of the filtering form to model keys through a mediator and lets the user move
 * between the form's stacked filter pages. The constructor builds the form; init() then registers
 * the widgets under their keys and adds the page menu. A choice in the page combo box is written
 * to the model as a title and a page number, and when the stacked widget changes page, the
 * indicator label and the title key follow. The title list and the page name list run in parallel
 * and tie menu text, model value and page together. Until init() has received a mediator, nothing
 * is written to the model.
 */
#include "filtering/VdxFilteringTab.h"

#include "filtering/FilteringModel.h"

#include "ui_VdxFilteringTab.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/messaging/Messaging.h"

#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QStringList>

namespace {

// The filter pages in the order of filterStackedWidget: their menu titles
// (the elements of "filterMenus", never translated) and object names. The
// position is the value of "filterStack".
const QStringList menuTitles{QStringLiteral("(De-)Interlace/Telecine"), QStringLiteral("Filtering"),
                             QStringLiteral("Post-processing"), QStringLiteral("Speed Change"),
                             QStringLiteral("Avisynth")};
// Entry n here belongs to entry n of menuTitles: "speedPage" and "Speed Change" both stand at 3.
// createPageMenu() joins the two lists by position, so a page inserted or moved in one list must
// change in the other too, and the names must equal the object names in the form.
const QStringList pageNames{QStringLiteral("deinterlacePage"), QStringLiteral("picturePage"),
                            QStringLiteral("postProcessingPage"), QStringLiteral("speedPage"),
                            QStringLiteral("avisynthFilterPage")};
// Index of the AviSynth entry in both lists above. createPageMenu() skips this position when the
// tab was built without AviSynth, so the number has to move along if a page is added before it.
constexpr int avisynthPage = 4;

// Key shared by the combo box, the menu bar and the slots that write the current title, so all of
// them meet in one model field.
const QString filterMenus = QStringLiteral("filterMenus");
const QString filterView = QStringLiteral("filterView");

} // namespace

// The indicator label is created before setupUi() runs, because the page change slot writes into
// it without testing for null. It starts without a parent and gets one only when the menu bar
// takes it over.
VdxFilteringTab::VdxFilteringTab(QWidget *parent, bool avisynth)
    : VdxTabWidget(parent)
    , m_pageIndicator(new QLabel(tr("nothing selected")))
    , m_avisynth(avisynth)
{
    // Set ahead of the form, since the generated setupUi() code names the widget itself only if it
    // still has no name.
    setObjectName(QStringLiteral("VdxFilteringTab"));
    // A virtual call from a constructor reaches this class's own version, never that of a derived
    // class.
    setupUi();
}

// Defined here and not in the header, because the unique_ptr needs the complete form class to
// delete it, and the header only forward-declares that class.
VdxFilteringTab::~VdxFilteringTab()
{
    // The menu bar takes the indicator as its corner widget; before the tab
    // is bound it has no parent.
    if (!m_pageIndicator->parent())
        delete m_pageIndicator;
}

void VdxFilteringTab::setupUi()
{
    // The form is built once; building it again would give every widget a
    // twin that nothing binds. A later call brings the texts up to date and
    // lets the mediator put back the model's choices that retranslating
    // replaced.
    if (m_ui) {
        m_ui->retranslateUi(this);
        m_ui->menuStackedWidget->setCurrentIndex(0);
        // Before init() there is no mediator and the retranslated texts simply stay as the form
        // supplies them.
        if (m_mediator)
            m_mediator->updateCompleteUI();
        return;
    }
    m_ui = std::make_unique<Ui::VdxFilteringTabClass>();
    // The generated code ends by connecting the on_<object>_<signal> slots by name, which is why
    // no connect() calls appear for them. Renaming a widget in the form or a slot in the class
    // cuts that link without a compile error.
    m_ui->setupUi(this);
    // The page that was current when the form was saved does not matter; the menu stack starts at
    // its first page, just as after a retranslation.
    m_ui->menuStackedWidget->setCurrentIndex(0);
}

// Order matters here: the excluded fields are announced first, then the form's widgets are bound,
// and the menu bar comes last. The form must already exist, which the constructor guarantees.
void VdxFilteringTab::init(ModelGuiMediator *mediator)
{
    // The mediator serves the other FilteringModel views too, so it is never
    // deleted here.
    m_mediator = mediator;
    // The null pointer has been stored by now, so after this return the slots that need the model
    // leave early and setIcons() only adjusts the size.
    if (!mediator) {
        sendMessage(ERROR, tr("VdxFilteringTab->init called with empty mediator!"));
        return;
    }
    m_mediator->excludeFields(xmlExcludedFields());
    const QList<QPair<QString, QObject *>> pairs = formRegistrations();
    // Keys may repeat in the list; each pair is registered on its own, so one field can drive
    // several widgets.
    for (const auto &pair : pairs)
        addUiElementForField(pair.first, pair.second);
    createPageMenu();
}

// Builds the menu bar on the first call and registers it on every call. A second init() therefore
// binds the existing bar to the new mediator and does not stack another one into the menu widget.
void VdxFilteringTab::createPageMenu()
{
    if (!m_menuBar) {
        // Each title maps to an empty list, that is, a menu without sub-entries. A QHash keeps no
        // insertion order, so the order of menuTitles cannot be relied on in what is handed to
        // createMenuBar().
        QHash<QString, QStringList> menus;
        for (int page = 0; page < menuTitles.size(); ++page) {
            if (page == avisynthPage && !m_avisynth)
                continue;
            menus.insert(menuTitles.at(page), QStringList());
            // Filled for offered pages only, from object name to title.
            // on_filterStackedWidget_currentChanged() uses this map to find the title of the page
            // it is shown.
            m_pageTitles.insert(pageNames.at(page), menuTitles.at(page));
        }
        m_menuBar = createMenuBar(m_ui->menuWidget, menus, m_pageIndicator);
    }
    // From the first load on, the menu follows the model's element list.
    addUiElementForField(filterMenus, m_menuBar);
}

// Rebuilds the list on each call from the same source that init() binds from, so the two cannot
// drift apart. The menu bar is appended only if it exists, which keeps null objects out of the
// result.
QList<QPair<QString, QObject *>> VdxFilteringTab::registrations() const
{
    QList<QPair<QString, QObject *>> pairs = formRegistrations();
    if (m_menuBar)
        pairs.append({filterMenus, m_menuBar});
    return pairs;
}

// The one table that ties model keys to form widgets; a new widget with a setting needs its row
// here to be bound. It dereferences the form directly and so may only be called after setupUi().
QList<QPair<QString, QObject *>> VdxFilteringTab::formRegistrations() const
{
    const Ui::VdxFilteringTabClass &ui = *m_ui;
    // A key may occur in several rows, so that labels follow the field of their value: "hbDiff"
    // names both its spin box and its label. "yadifMode" and "yadifOrder" likewise name two spin
    // boxes each, one pair per Yadif page. A misspelt key still compiles, as the keys are plain
    // strings, while a misspelt widget does not.
    const QList<QPair<const char *, QObject *>> pairs{
        // deinterlace page
        {"scanType", ui.scanTypLabel},
        {"deinterlace", ui.deinterlaceCheckBox},
        {"deinterlacer", ui.deinterlacerComboBox},
        {"autoDeinterlace", ui.autoDeinterlaceCheckBox},
        // picture page
        {"sharpen", ui.sharpenCheckBox},
        {"sharpenStrength", ui.sharpenStrengthDoubleSpinBox},
        {"sharpenStrength", ui.sharpenStrengthLabel},
        {"sharpenStrength", ui.sharpenRadiusLabel},
        {"unsharpenLabel", ui.unsharpenLabel},
        {"sharpenRadius", ui.sharpenRadiusComboBox},
        {"denoise", ui.denoiserCheckBox},
        {"denoiser", ui.denoiserComboBox},
        {"denoiseLabel", ui.denoiseLabel},
        {"denoiseLabel", ui.denoiseAt_Label},
        {"denoiseLabel", ui.denoisex1Label},
        {"denoiseLabel", ui.denoisex2Label},
        {"denoiseLabel", ui.denoisex3Label},
        {"denoisePar1", ui.denoiserParam1SpinBox},
        {"denoisePar2", ui.denoiserParam2SpinBox},
        {"denoisePar3", ui.denoiserParam3SpinBox},
        {"denoisePar4", ui.denoiserParam4SpinBox},
        {"denoisingLabel", ui.denoisingLabel},
        {"denoisePresets", ui.denoiseComboBox},
        // speed page
        {"scaleFramerate", ui.scaleFramerateCheckBox},
        {"scaleFramerateValue", ui.forceOutputFpsComboBox},
        {"ignoreHardwareRestriction", ui.ignoreHardwareRestrictionCheckBox},
        {"allowAVCCHDFramerates", ui.allowAVCHDFrameratesCheckBox},
        {"videoRestrictions", ui.restrictionStackedWidget},
        {"telecine", ui.telecineCheckBox},
        // frame rate box
        {"outputFramerateLabel", ui.outputFramerateLabel},
        {"outputFramecountLabel", ui.outputFramecountLabel},
        {"inputFramecountLabel", ui.inputFramecountLabel},
        {"streamFpsLabel", ui.streamFpsLabel},
        {"containerFpsLabel", ui.containerFpsLabel},
        // colour adjustments
        {"colorMod", ui.colorModCheckBox},
        {"gammaValue", ui.gammaDoubleSpinBox},
        {"gammaValue", ui.gammaLabel},
        {"gammaValue", ui.contrastLabel},
        {"gammaValue", ui.brightnessLabel},
        {"gammaValue", ui.saturationLabel},
        {"gammaValue", ui.rgbGammaLabel},
        {"gammaValue", ui.separator1Label},
        {"gammaValue", ui.separator2Label},
        {"gammaValue", ui.gammeWeightLabel},
        {"colorAdjustLabel", ui.colorAdjustLabel},
        {"contrastValue", ui.contrastDoubleSpinBox},
        {"brightnessValue", ui.brightnessDoubleSpinBox},
        {"saturationValue", ui.saturationDoubleSpinBox},
        {"redGammaValue", ui.redGammaDoubleSpinBox},
        {"greenGammaValue", ui.greenGammaDoubleSpinBox},
        {"blueGammaValue", ui.blueGammaDoubleSpinBox},
        {"gammaWeightValue", ui.gammaWeightDoubleSpinBox},
        {"changeSpeed", ui.changeSpeedCheckBox},
        {"changeSpeedValue", ui.changeOutputFpsComboBox},
        // deinterlacer settings pages
        {"customDeinterlacerStack", ui.customDeinterlacerStackedWidget},
        {"yadifMode", ui.yadifModeSpinBox},
        {"yadifOrder", ui.yadifOrderSpinBox},
        {"mcdeintField", ui.mcDeintFieldComboBox},
        {"mcdeintMode", ui.mcDeintModeComboBox},
        {"mcdeintOrder", ui.mcdeintOrderSpinBox},
        {"mcdeintQuant", ui.mcdeintQuantSpinBox},
        {"mcdeintFramestep", ui.mcdeintFramestepSpinBox},
        {"filterStack", ui.filterStackedWidget},
        // gradfun
        {"gradFun", ui.gradFunCheckBox},
        {"gradFunStrength", ui.gradFunStrengthDoubleSpinBox},
        {"gradFunStrength", ui.gradFunStrengthLabel},
        {"gradFunRadius", ui.gradFunRadiusSpinBox},
        {"gradFunRadius", ui.gradFunRadiusLabel},
        {"gradFunLabel", ui.gradFunLabel},
        // post-processing page
        {"horizontalDeblocking", ui.hbCheckBox},
        {"hbDiff", ui.hbDiffSpinBox},
        {"hbDiff", ui.hbDiffLabel},
        {"hbFlat", ui.hbFlatSpinBox},
        {"hbFlat", ui.hbFlatLabel},
        {"verticalDeblocking", ui.vbCheckBox},
        {"vbDiff", ui.vbDiffSpinBox},
        {"vbDiff", ui.vbDiffLabel},
        {"vbFlat", ui.vbFlatSpinBox},
        {"vbFlat", ui.vbFlatLabel},
        {"deringing", ui.deringingCheckBox},
        {"tempDenoise", ui.tempNoiseCheckBox},
        {"tnT1", ui.tnT1SpinBox},
        {"tnT2", ui.tnT2SpinBox},
        {"tnT3", ui.tnT3SpinBox},
        {"tnT3", ui.tSeparator1Label},
        {"tnT3", ui.tSeparator2Label},
        {"tnT3", ui.tempDenoiseLabel},
        {"autoLevels", ui.autoLevelCheckBox},
        {"alFullRange", ui.alFullRangeCheckBox},
        {"filterView", ui.filterViewCheckBox},
        {"adjustSpeedToStream", ui.adjustSpeedToStreamFpsCheckBox},
        {"interlaceResultLabel", ui.analyseResultLabel},
        // Telecide and Decimate
        {"telecide", ui.telecideCheckBox},
        {"telecideGuide", ui.telecideGuideSpinBox},
        {"telecideGuide", ui.telecideGuideLabel},
        {"telecidePost", ui.telecidePostSpinBox},
        {"telecidePost", ui.telecidePostLabel},
        {"telecideBlend", ui.telecideBlendCheckBox},
        {"telecideChroma", ui.telecideChromaCheckBox},
        {"telecideHints", ui.hintsCheckBox},
        {"telecideBack", ui.telecideBackSpinBox},
        {"telecideBack", ui.telecideBackLabel},
        {"telecideBack", ui.telecideBThreshLabel},
        {"telecideBthresh", ui.telecideBthreshDoubleSpinBox},
        {"telecideNt", ui.telecideNtSpinBox},
        {"telecideNt", ui.telecideNtLabel},
        {"telecideVtresh", ui.telecideVtreshDoubleSpinBox},
        {"telecideVtresh", ui.telecideVtreshLabel},
        {"telecideDtresh", ui.telecideDtreshDoubleSpinBox},
        {"telecideDtresh", ui.telecideDtreshLabel},
        {"telecideGtresh", ui.telecideGtreshDoubleSpinBox},
        {"telecideGtresh", ui.telecideGtreshLabel},
        {"decimate", ui.decimateCheckBox},
        {"decimateCycle", ui.decimateCycleSpinBox},
        {"decimateCycle", ui.decimateCycleLabel},
        {"decimateMode", ui.decimateModeSpinBox},
        {"decimateMode", ui.decimateModeLabel},
        {"decimateQuality", ui.decimateQualitySpinBox},
        {"decimateQuality", ui.decimateQualityLabel},
        {"decimateThresh1", ui.decimateThresh1DoubleSpinBox},
        {"decimateThresh1", ui.decimateThresh1Label},
        {"decimateThresh2", ui.decimateThresh2DoubleSpinBox},
        {"decimateThresh2", ui.decimateThresh2Label},
        // QTGMC
        {"qtgmcBob", ui.qtgmcBobCheckBox},
        {"qtgmcOrder", ui.qtgmcOrderSpinBox},
        {"qtgmcPreset", ui.qtgmcPresetComboBox},
        {"qtgmcCPreset", ui.qtgmcCPresetComboBox},
        {"analysePercentage", ui.interlacePercentDoubleSpinBox},
        // TFM and TDecimate
        {"tfmMode", ui.tfmModeComboBox},
        {"tfmPP", ui.tfmPPComboBox},
        {"tfmFieldMatching", ui.tfmSpeedComboBox},
        {"tfmMChroma", ui.tfmMChromaCheckBox},
        {"tfmDeinterlacer", ui.tfmDeinterlacerComboBox},
        {"tdecimateMode", ui.tdecimateModeSpinBox},
        {"tdecimateCycle", ui.tdecimateCycleSpinBox},
        {"tdecimateCycleR", ui.tdecimateCycleRSpinBox},
        {"tdecimateVidrax", ui.tdecimateVidraxComboBox},
        {"tdecimateRate", ui.tdecimateRateComboBox},
        {"ivtcMethod", ui.ivtcMethodComboBox},
        {"qtgmcCustomStack", ui.qtgmcCustomStackedWidget},
        {"qtgmcInputTyp", ui.qtgmcInputTypSpinBox},
        {"qtgmcTr2", ui.qtgmcTr2SpinBox},
        {"qtgmcSharpness", ui.qtgmcSharpnessDoubleSpinBox},
        {"qtgmcSourceMatch", ui.qtgmcSourceMatchComboBox},
        {"qtgmcNoisePreset", ui.qtgmcNoisePresetComboBox},
        {"qtgmcNoisePreset", ui.qtgmcNoisePresetLabel},
        {"qtgmcShow", ui.qtgmcShowCheckBox},
        {"qtgmcShowNoise", ui.qtgmcShowNoiseCheckBox},
        {"qtgmcUseEzd", ui.qtgmcEzdCheckBox},
        {"qtgmcUseEzk", ui.qtgmcEzkCheckBox},
        {"qtgmcEzdValue", ui.qtgmcEzdDoubleSpinBox},
        {"qtgmcEzkValue", ui.qtgmcEzkDoubleSpinBox},
        {"qtgmcLossless", ui.qtgmcLosslessComboBox},
        // scan type override, interlace check, re-interlacing, page menu
        {"overwriteScantyp", ui.overwriteScantypeCheckBox},
        {"overwriteScantypValue", ui.newScanTypeComboBox},
        {"interlaceButton", ui.interlaceCheckPushButton},
        {"progressive2Interlaced", ui.interlaceCheckBox},
        {"filterMenus", ui.menuComboBox},
        // Yadif on AviSynth and Yadifmod
        {"yadifMode", ui.yadifModeSpinBox_2},
        {"yadifOrder", ui.yadifOrderSpinBox_2},
        {"yadifmodMode", ui.yadifmodModeSpinBox},
        {"yadifmodOrder", ui.yadifmodOrderSpinBox},
        {"yadifmodEdeint", ui.yadifmodEdeintComboBox},
        {"nnediField", ui.nnediFieldComboBox},
        {"qtgmcSelect", ui.qtgmcSelectComboBox},
        {"qtgmcSelect", ui.qtgmcSelectLabel},
        {"avisynthPreviewStack", ui.avisynthPreviewStackedWidget},
        // TDeint
        {"tDeintMode", ui.tDeintModeSpinBox},
        {"tDeintOrder", ui.tDeintOrderSpinBox},
        {"tDeintField", ui.tDeintFieldSpinBox},
        {"tDeintMotionL", ui.tDeintMotionLSpinBox},
        {"tDeintMotionC", ui.tDeintMotionCSpinBox},
        {"tDeintMap", ui.tDeintMapComboBox},
        {"tDeintInterpolation", ui.tDeintInterpolationComboBox},
        {"tDeintDebug", ui.tDeintDebugCheckBox},
        {"tDeintMotionMode", ui.tDeintMotionModeComboBox},
        {"tDeintSharp", ui.tDeintSharpCheckBox},
        {"tDeintEDeint", ui.tDeintEDeintComboBox},
        {"tDeintEDeintMask", ui.tDeintEDeintMaskComboBox},
        {"tDeintSpeed", ui.tDeintSpeedComboBox},
        {"tDeintChroma", ui.tDeintChromaCheckBox},
        {"tDeintFull", ui.tDeintFullCheckBox},
        {"tDeintCombedThresh", ui.tDeintCombedThreshSpinBox},
        {"tDeintMI", ui.tDeintMISpinBox},
        // inverse telecine by mencoder or ffmpeg
        {"normaleDeinterlaceStack", ui.normaleDeinterlaceStackedWidget},
        {"detcDrValue", ui.detcDrSpinBox},
        {"filmdeintCombThresh", ui.filmdeintCombThreshSpinBox},
        {"filmDeintDeintThresh", ui.filmDeintDeintThreshSpinBox},
        {"filmDeintDiffThresh", ui.filmDeintDiffThreshSpinBox},
        // DGDecodeNV
        {"dgdecDeinterlaceMode", ui.dgdecDeinterlaceModeSpinBox},
        {"dgdecFrameIndication", ui.dgdecFrameIndicationCheckBox},
        // the post-processing filters' status texts
        {"vfTemporalDenoise", ui.temporalDenoiseLabel},
        {"vfHorizontalDeblocking", ui.horizontalDeblockingLabel},
        {"vfVerticalDeblocking", ui.verticalDeblockingLabel},
        {"vfAutoLevels", ui.autoLevelsLabel},
        {"vfDeringing", ui.deringingLabel},
    };
    // The table holds plain C strings to keep its rows short; the mediator wants QString keys, so
    // they are converted here in table order. The conversion reads Latin-1, so keys should stay
    // plain ASCII.
    QList<QPair<QString, QObject *>> result;
    result.reserve(pairs.size());
    for (const auto &pair : pairs)
        result.append({QString::fromLatin1(pair.first), pair.second});
    return result;
}

// Static, so the list can be had without a tab. It is taken straight from the model class, which
// leaves a single place to edit when a field is to be left out.
QStringList VdxFilteringTab::xmlExcludedFields()
{
    return FilteringModel::xmlExcludedFields();
}

// Can be called again at any time; the preview icons depend on "filterView", so a later change of
// that field shows in them only after another call.
void VdxFilteringTab::setIcons()
{
    // Unbound, or with icons disabled, the buttons keep their texts.
    if (iconsDisabled() || !m_mediator) {
        adjustSize();
        return;
    }
    // The preview icons show the filter view as it is now.
    const bool dualView = m_mediator->getBool(filterView);
    // Both preview buttons switch together: with "filterView" on they get the two _filter images,
    // otherwise the plain ones. The analyze icon is the same in either case.
    applyButtonIcons(
        {{m_ui->previewPushButton, dualView ? QStringLiteral(":/resources/buttons/preview_filter.png")
                                            : QStringLiteral(":/resources/buttons/preview.png")},
         {m_ui->avisynthPreviewPushButton, dualView ? QStringLiteral(":/resources/buttons/preview_AVS_filter.png")
                                                    : QStringLiteral(":/resources/buttons/preview_AVS.png")},
         {m_ui->interlaceCheckPushButton, QStringLiteral(":/resources/buttons/analyze.png")}});
}

// Page 1 of the small stack is shown when the preview is available, page 0 when it is not. The
// same stack is also bound to the key "avisynthPreviewStack", so the mediator can change its page
// as well.
void VdxFilteringTab::setAvisynthPreviewAvailable(bool available)
{
    m_ui->avisynthPreviewStackedWidget->setCurrentIndex(available ? 1 : 0);
}

void VdxFilteringTab::addAvisynthFilterWidget(QWidget *widget)
{
    // A null widget is ignored. Adding to the layout reparents the widget to the page, so a caller
    // must not delete it through another owner afterwards.
    if (widget)
        m_ui->verticalLayout_13->addWidget(widget);
}

// ------------------------------------------------------------ buttons

void VdxFilteringTab::on_previewPushButton_clicked()
{
    // The dual view flag comes from the model, so an unbound tab has nothing to ask for and emits
    // no signal.
    if (!m_mediator)
        return;
    // Only the last flag varies: with "filterView" on, the list is {false, false, false, true}.
    emit showPreview({false, false, false, m_mediator->getBool(filterView)});
}

// Needs no mediator, unlike the normal preview: the signal carries no value from the model.
void VdxFilteringTab::on_avisynthPreviewPushButton_clicked()
{
    emit showAvisynthPreview();
}

void VdxFilteringTab::on_interlaceCheckPushButton_clicked()
{
    emit checkInterlacing();
}

// ------------------------------------------------------------ page switching

void VdxFilteringTab::on_menuComboBox_currentIndexChanged(const QString &text)
{
    if (!m_mediator)
        return;
    // The title goes in first, then the page number that belongs to it, so whatever reacts to
    // "filterStack" already finds the matching title in the model.
    m_mediator->setValue(filterMenus, text);
    // The number is the title's position in menuTitles: "Post-processing" gives 2, which is
    // postProcessingPage. This works only because the titles are never translated.
    m_mediator->setValue(QStringLiteral("filterStack"), int(menuTitles.indexOf(text)));
}

// Runs for each page change of the stack, whether a user's choice or the model caused it, and so
// keeps the label and the title key in step with the page that is visible.
void VdxFilteringTab::on_filterStackedWidget_currentChanged(int index)
{
    // The page is identified by its object name and not by its index, so the lookup does not
    // depend on where the page sits in the stack.
    Q_UNUSED(index)
    const QWidget *page = m_ui->filterStackedWidget->currentWidget();
    // An empty stack has no current widget, and a page that createPageMenu() left out has no entry
    // in the map; both give an empty title.
    const QString title = page ? m_pageTitles.value(page->objectName()) : QString();
    // The speed page reads "(Speed Change)", and an empty title leaves just "()".
    m_pageIndicator->setText(QLatin1Char('(') + title + QLatin1Char(')'));
    // The corner widget gets room for its new text.
    if (QWidget *menuBar = m_pageIndicator->parentWidget())
        menuBar->adjustSize();
    // Ignored while the mediator itself shows the page.
    if (m_mediator)
        m_mediator->setValue(filterMenus, title);
}
