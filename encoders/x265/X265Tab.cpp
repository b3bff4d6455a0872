/*
 * Builds the x265 settings page, ties its widgets to model fields by name, and saves, loads and
 * deletes the user's x265 profiles. The constructor creates the widgets, but nothing is bound
 * until init() receives a mediator, which from then on links fields and widgets. The button slots
 * hold little logic: the profile buttons go to the profile methods, while the preset and tune
 * buttons hand over to the mediator. The home directory given to the constructor is kept for the
 * life of the page and is the root of the profile folder.
 */
#include "encoders/x265/X265Tab.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x265/x265ModelGuiMediator.h"

#include "ui_X265Tab.h"

#include <QDir>

// setupUi() is virtual, but a call from a constructor reaches this class's version and not that of
// a subclass. The object name is set first because the generated form code only assigns a name
// when the widget has none.
X265Tab::X265Tab(QWidget *parent, const QString &homeDir)
    : VideoTab(parent)
    , m_homeDir(homeDir)
{
    setObjectName(QStringLiteral("x265Tab"));
    setupUi();
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the full
// Ui::X265TabClass, which the header only forward-declares.
X265Tab::~X265Tab() = default;

// Since m_ui also serves as the "already built" mark, a second call returns at once. Without that
// check the widgets would be created twice and the preset sections appended twice to the tooltip.
void X265Tab::setupUi()
{
    if (m_ui)
        return;
    m_ui = std::make_unique<Ui::X265TabClass>();
    m_ui->setupUi(this);
    // Has to follow the form's setup, as it extends the tooltip that the form gave the combo box.
    completePresetToolTip();
}

void X265Tab::completePresetToolTip()
{
    // One section per preset, in the order of the preset list; medium shows
    // the options equal to x265's defaults.
    const QList<QPair<const char *, const QStringList *>> sections{
        {"ultrafast", &x265UltrafastOptions}, {"superfast", &x265SuperfastOptions},
        {"veryfast", &x265VeryfastOptions},   {"faster", &x265FasterOptions},
        {"fast", &x265FastOptions},           {"medium", &x265DefaultOptions},
        {"slow", &x265SlowOptions},           {"slower", &x265SlowerOptions},
        {"veryslow", &x265VeryslowOptions},   {"placebo", &x265PlaceboOptions}};
    // Starts from the text already set on the combo box, so the sections are added behind it.
    // Running this twice would list every preset twice.
    QString toolTip = m_ui->presetsComboBox->toolTip();
    bool first = true;
    for (const auto &section : sections) {
        if (!first)
            toolTip += QStringLiteral("<br/>");
        first = false;
        // Nothing is put between the joined entries, so any gap must come from the entries
        // themselves. simplified() then shrinks each run of whitespace to one blank and trims the
        // ends: "--a 1 " and " --b" become "--a 1 --b".
        toolTip += QStringLiteral("<b>") + QString::fromLatin1(section.first) + QStringLiteral(":</b><br/>")
                   + section.second->join(QString()).simplified();
    }
    m_ui->presetsComboBox->setToolTip(toolTip);
}

// The names must match those in x265Model::initFields() exactly. As preset and tune are left out,
// a profile carries the resulting settings and not the choice that led to them.
QStringList X265Tab::xmlExcludedFields()
{
    // What the model takes over from the input, the filtering settings and
    // the main tab, the computed minima, and the preset and tune choice.
    return {QStringLiteral("minTier"),           QStringLiteral("minProfile"),
            QStringLiteral("minLevel"),          QStringLiteral("videoFramecount"),
            QStringLiteral("main_output"),       QStringLiteral("main_defaultOutput"),
            QStringLiteral("videoHeight"),       QStringLiteral("videoWidth"),
            QStringLiteral("videoFramerate"),    QStringLiteral("video_scanorder"),
            QStringLiteral("pixelAspectRatio"),  QStringLiteral("x265Presets"),
            QStringLiteral("x265Tune"),          QStringLiteral("advancedBFrameSettings")};
}

void X265Tab::init(ModelGuiMediator *mediator)
{
    // When the mediator is not taken, the page stays unbound and the profile list unfilled. The
    // next line dereferences m_mediator, so it relies on a true result meaning that the pointer is
    // set.
    if (!takeMediator(mediator))
        return;
    m_mediator->excludeFields(xmlExcludedFields());
    registerWidgets();
    refreshVideoProfiles();
}

void X265Tab::registerWidgets()
{
    const Ui::X265TabClass &ui = *m_ui;
    // A list of pairs and not a map, because a field may have more than one widget: "references"
    // and "bframes" each feed a slider and the LCD number beside it. A map keyed by field name
    // would keep just one of the two.
    const QList<QPair<const char *, QWidget *>> pairs{
        {"hevcProfile", ui.hevcProfileComboBox},
        {"hevcLevel", ui.hevcLevelComboBox},
        {"hevcTier", ui.hevcTierComboBox},
        {"internalBitDepth", ui.internalBitDepthComboBox},
        {"threads", ui.threadsSpinBox},
        {"frameThreads", ui.frameThreadsSpinBox},
        {"wavefrontPP", ui.wppCheckBox},
        {"maxCuSize", ui.maxCodingUnitComboBox},
        {"maxTuDepthIntra", ui.maxTuDepthIntraSpinBox},
        {"maxTuDepthInter", ui.maxTuDepthInterSpinBox},
        {"motionEstimation", ui.motionEstimationComboBox},
        {"subMe", ui.subMeComboBox},
        {"meRange", ui.meRangeSpinBox},
        {"rectMoPart", ui.rectMoPartCheckBox},
        {"asynMoPart", ui.asynMoPartCheckBox},
        {"maxMerge", ui.maxMergeSpinBox},
        {"earlySkip", ui.earlySkipCheckBox},
        {"fastCbf", ui.fastCbfCheckBox},
        {"rdPenality", ui.rdPenalityComboBox},
        {"transformSkip", ui.transformSkipCheckBox},
        {"fastTransformSkip", ui.fastTransformSkipCheckBox},
        {"intraSmoothing", ui.intraSmoothingCheckBox},
        {"constrainedIntraPrediction", ui.constrainedIntraPredictionCheckBox},
        {"opengop", ui.openGopCheckBox},
        {"gopMax", ui.gopMaxSpinBox},
        {"gopMin", ui.gopMinSpinBox},
        {"lookahead", ui.lookaheadSpinBox},
        {"references", ui.refHorizontalSlider},
        {"references", ui.maxRefLcdNumber},
        {"bframes", ui.maxBHorizontalSlider},
        {"bframes", ui.maxBLcdNumber},
        {"bAdapt", ui.adaptBframeComboBox},
        {"bframeBoost", ui.bBiasSpinBox},
        {"weigthedP", ui.weigthedPCheckBox},
        {"encodingTyp", ui.encodingTypComboBox},
        {"quantizer", ui.quantSpinBox},
        {"bitrate", ui.bitrateSpinBox},
        {"targetSizeMode", ui.targetSizeComboBox},
        {"targetSize", ui.targetSizeDoubleSpinBox},
        {"preferTargetSize", ui.targetSizeRadioButton},
        {"preferBitrate", ui.bitrateRadioButton},
        {"chromaCbOffset", ui.chromaCbOffsetSpinBox},
        {"chromaCrOffset", ui.chromaCrOffsetSpinBox},
        {"rateDo", ui.rdoComboBox},
        {"rdoSignBithide", ui.rdoSignBithideCheckBox},
        {"loopFilter", ui.LoopFilterCheckBox},
        {"saoLoopFilter", ui.saoLoopFilterCheckBox},
        {"saoLcuBounds", ui.saoLcuBoundsComboBox},
        {"saoLcuopt", ui.saoLcuoptComboBox},
        {"calculatePSNR", ui.calculatePSNRCheckBox},
        {"calculateSSIM", ui.calculateSSIMCheckBox},
        {"shortenX265CL", ui.minimizeClCheckBox},
        {"encodeModeStack", ui.encodeModeStackedWidget},
        {"x265Presets", ui.presetsComboBox},
        {"x265Tune", ui.tuneComboBox},
        {"advancedBFrameSettings", ui.advancedBFrameFrame},
        {"rateFactor", ui.crfDoubleSpinBox},
        {"adaptiveQuantizationMode", ui.adaptiveQuantComboBox},
        {"adaptiveQuantizationStrength", ui.adaptiveQuantizationStrengthDoubleSpinBox},
        {"bPyramid", ui.bPyramidCheckBox},
        {"videoInputDepth", ui.videoInputDepthComboBox},
        {"customCLAddition", ui.customCLAdditionLineEdit},
        {"cuTree", ui.cutreeCheckBox},
        {"useSceneCut", ui.sceneCutCheckBox},
        {"sceneCut", ui.sceneCutSpinBox},
        {"mediumCompatibility", ui.mediumCompatibilityCheckBox},
        {"mediumVBV", ui.mediumComboBox},
        {"vbvMaxBuffer", ui.vbvMaxBufferSpinBox},
        {"vbvMaxBitrate", ui.vbvMaxBitrateSpinBox},
        {"vbvInit", ui.vbvInitDoubleSpinBox},
        {"outputColorSpace", ui.outputColorSpace},
    };
    for (const auto &pair : pairs)
        addUiElementForField(QString::fromLatin1(pair.first), pair.second);
}

void X265Tab::setIcons()
{
    applyButtonIcons({{m_ui->x265LoadVideoProfilePushButton, QStringLiteral("reset.png")},
                      {m_ui->x265DeleteVideoProfilePushButton, QStringLiteral("remove.png")},
                      {m_ui->x265SaveVideoProfilePushButton, QStringLiteral("add.png")},
                      {m_ui->saveSamePushButton, QStringLiteral("saveSame.png")}});
}

// With the home directory "/home/u" the result is "/home/u/profiles/video/x265" where "/" is the
// separator. The path is only put together, not created or checked.
QString X265Tab::getProfilePath()
{
    QString path = m_homeDir;
    // An empty home directory gets no separator, since a leading one would turn the relative
    // "profiles/video/x265" into a path at the file system root.
    if (!path.isEmpty())
        path += QDir::separator();
    path += QStringLiteral("profiles");
    path += QDir::separator() + QStringLiteral("video") + QDir::separator() + QStringLiteral("x265");
    return path;
}

void X265Tab::loadVideoProfile(const QString &name)
{
    loadProfile(name, QStringLiteral("x265"));
}

void X265Tab::refreshVideoProfiles()
{
    fillProfileList(m_ui->x265ProfileComboBox);
}

void X265Tab::saveVideoProfile(bool saveSame)
{
    // getProfilePath() copes with an empty home directory by returning a relative path, but saving
    // refuses it, so no profile is written relative to the working directory.
    if (m_homeDir.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir, can't work with an empty home directory"));
        return;
    }
    saveProfile(saveSame, m_homeDir, m_ui->x265ProfileComboBox->currentText(), QStringLiteral("x265"), m_mediator);
}

// qobject_cast gives null for a null pointer as well as for a mediator of another class, so
// callers have to test the result. The apply buttons do nothing in that case.
x265ModelGuiMediator *X265Tab::x265Mediator() const
{
    return qobject_cast<x265ModelGuiMediator *>(m_mediator);
}

// No connect() call exists for the on_..._clicked slots: the generated form code connects them by
// name. Renaming a button in the form or a slot here breaks the link without a compile error.
void X265Tab::on_x265LoadVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_x265LoadVideoProfilePushButton_clicked"));
    loadVideoProfile(m_ui->x265ProfileComboBox->currentText());
}

void X265Tab::on_x265SaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_x265SaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

void X265Tab::on_x265DeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_x265DeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->x265ProfileComboBox->currentText());
}

void X265Tab::on_saveSamePushButton_clicked()
{
    saveVideoProfile(true);
}

// No preset name is passed on. The mediator reads it from the field "x265Presets", which
// registerWidgets() ties to the combo box. Picking an entry there does not apply it; that takes
// this button.
void X265Tab::on_applyPresetPushButton_clicked()
{
    if (x265ModelGuiMediator *mediator = x265Mediator())
        mediator->applySelectedPreset();
}

void X265Tab::on_applyTunePushButton_clicked()
{
    if (x265ModelGuiMediator *mediator = x265Mediator())
        mediator->applySelectedTune();
}
