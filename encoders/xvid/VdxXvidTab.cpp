/*
 * Builds the Xvid settings page, ties its widgets to model fields through a mediator and turns
 * button clicks into field changes. Construction lays out the form and takes the four advanced
 * pages out of the page bar; init later supplies the mediator, binds the fields and refreshes the
 * display. The button handlers read fields and widgets, work out a new value and hand it to the
 * mediator. Zones are kept as one text in a model field, which the add, modify and delete handlers
 * split, change and join again.
 */
#include "encoders/xvid/VdxXvidTab.h"

#include "ui_VdxXvidTab.h"

#include "encoders/xvid/XvidZoneEditor.h"

#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/gui/TabCorner.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>

namespace {

// Goes into the profile folder path as well as the load and save calls, so profiles are stored and
// found under the same name.
const QString encoderName = QStringLiteral("xvid");
const QString zonesField = QStringLiteral("zones");
const QString zoneTypeField = QStringLiteral("zoneType");

// The advanced pages in their places 1 to 4 of the page bar.
const QStringList &advancedPageTitles()
{
    // Index i stands for page i + 1 of the form, so the order must match the form's pages. The
    // text is both the key in m_pages and the caption a page gets when it is put back.
    static const QStringList titles{QStringLiteral("Frames"), QStringLiteral("Quantization"),
                                    QStringLiteral("Rate Control"), QStringLiteral("Zones")};
    return titles;
}
// The "Main" page plus the four titles above. showSimpleView compares the page bar with this
// number, so a page added to the form needs a change here and in the title list.
constexpr int allPageCount = 5;

} // namespace

// setupUi is virtual, but a call made during construction runs this class's version. The widgets
// therefore exist before init can be called, while there is no mediator yet.
VdxXvidTab::VdxXvidTab(QWidget *parent, const QString &settingsFolder)
    : VideoTab(parent)
    , m_settingsFolder(settingsFolder)
{
    setObjectName(QStringLiteral("VdxXvidTab"));
    setupUi();
}

// Defined here rather than in the header because unique_ptr needs the complete Ui::VdxXvidTabClass
// to delete it, and the header only declares that type.
VdxXvidTab::~VdxXvidTab() = default;

void VdxXvidTab::setupUi()
{
    // Built once: the form's placeholder choices would overwrite bound fields.
    if (m_ui)
        return;
    m_ui = std::make_unique<Ui::VdxXvidTabClass>();
    m_ui->setupUi(this);

    auto *corner = new TabCorner(this);
    // Looked up by object name among the corner's children. If no child has that name the pointer
    // is null, and bindFields then leaves out the simple mode binding.
    m_simpleModeButton = corner->findChild<QRadioButton *>(QStringLiteral("simpleModeRadioButton"));
    m_ui->xvidTabWidget->setCornerWidget(corner, Qt::TopRightCorner);
    setFocus();

    QTabWidget *pages = m_ui->xvidTabWidget;
    const QStringList &titles = advancedPageTitles();
    // Each advanced page is made current in turn so that its pointer can be fetched: i = 0 stores
    // page 1 as "Frames", i = 3 stores page 4 as "Zones".
    for (int i = 0; i < titles.size(); ++i) {
        pages->setCurrentIndex(i + 1);
        m_pages.insert(titles.at(i), pages->currentWidget());
    }
    // Has to come after the map is filled: removeTab takes a page out of the bar without deleting
    // it, and showAdvancedView needs the stored pointer to bring it back.
    showSimpleView();
}

QTabWidget *VdxXvidTab::pageTabWidget() const
{
    return m_ui->xvidTabWidget;
}

// When takeMediator returns false, nothing is excluded, bound or refreshed. Otherwise the order
// counts: the widgets are bound first, so that the complete update at the end reaches them.
void VdxXvidTab::init(ModelGuiMediator *mediator)
{
    if (!takeMediator(mediator))
        return;
    // Facts of the current input and output, and the zones of that input:
    // no settings of a profile or of the defaults.
    m_mediator->excludeFields({QStringLiteral("main_output"), QStringLiteral("main_defaultOutput"),
                               QStringLiteral("videoHeight"), QStringLiteral("videoWidth"),
                               QStringLiteral("videoFramerate"), QStringLiteral("video_scanorder"),
                               QStringLiteral("pixelAspectRatio"), zonesField, QStringLiteral("videoWidth"),
                               QStringLiteral("videoHeight"), QStringLiteral("progressiveToInterlace")});
    bindFields();
    refreshVideoProfiles();
    m_mediator->updateCompleteUI();
}

// Registers the pairs in list order. A field may have several widgets: "maxBFrames" drives both
// the slider and the number display, "statsFile" both the line edit and its button. Some entries
// are containers, such as the stacked widgets whose page number the logic service sets.
void VdxXvidTab::bindFields()
{
    Ui::VdxXvidTabClass &ui = *m_ui;
    // The field names are plain text that the compiler cannot check; they have to match the
    // spelling used by the model, the logic service and the command line.
    const QList<QPair<const char *, QWidget *>> pairs{
        {"encodingTyp", ui.encodingTypComboBox},
        {"bitrate", ui.bitrateSpinBox},
        {"xvidInterlaced", ui.interlacingCheckBox},
        {"ProfileLevel", ui.profileLevelComboBox},
        {"targetSizeMode", ui.targetSizeComboBox},
        {"targetSize", ui.targetSizeDoubleSpinBox},
        {"preferBitrate", ui.bitrateRadioButton},
        {"preferTargetSize", ui.targetSizeRadioButton},
        {"fast1stPass", ui.turboCheckBox},
        {"discard1stPass", ui.discard1stPassCheckBox},
        {"quantizer", ui.quantSpinBox},
        {"quantizerType", ui.quantTypeComboBox},
        {"minIQuant", ui.minISpinBox},
        {"maxIQuant", ui.maxISpinBox},
        {"minPQuant", ui.minPSpinBox},
        {"maxPQuant", ui.maxPSpinBox},
        {"minBQuant", ui.minBSpinBox},
        {"maxBQuant", ui.maxBSpinBox},
        {"trellisQuantization", ui.trellisCheckBox},
        {"threads", ui.threadsSpinBox},
        {"adaptiveQuantization", ui.adaptQuantCheckBox},
        {"fullPixelPrecision", ui.mePrecisionComboBox},
        {"VHQ", ui.vhqComboBox},
        {"gmc", ui.gmcCheckBox},
        {"bframeVHQ", ui.bframeVHQCheckBox},
        {"chromaMotion", ui.chromaMotionCheckBox},
        {"quarterPixel", ui.quarterPixelCheckBox},
        {"keyBoost", ui.keyBoostSpinBox},
        {"closerKey", ui.keyCloserSpinBox},
        {"reduceKey", ui.reduceBySpinBox},
        {"looseCurve", ui.looseCurveCheckBox},
        {"respectVBV", ui.respectVBVCheckBox},
        {"highDegration", ui.highDegrationSpinBox},
        {"lowImprovement", ui.lowImprovementSpinBox},
        {"vbvMaxBuffer", ui.vbvMaxBufferSpinBox},
        // The whole VBV group goes on and off with the buffer size.
        {"vbvMaxBuffer", ui.vbvGroupBox},
        {"vbvMaxBitrate", ui.vbvMaxBitrateSpinBox},
        {"vbvPeak", ui.vbvPeakSpinBox},
        {"overflowStrength", ui.controlStrengthSpinBox},
        {"overflowImprovement", ui.improvementSpinBox},
        {"overflowDegration", ui.degrationSpinBox},
        {"maxBFrames", ui.maxBHorizontalSlider},
        {"maxBFrames", ui.maxBLcdNumber},
        {"encodeModeStack", ui.encodeModeStackedWidget},
        {"ratecontrolStack", ui.rateControlStackedWidget},
        {"ratecontrol", ui.rateControlGroupBox},
        {"overflow", ui.overflowGroupBox},
        {"statsFile", ui.statsLineEdit},
        {"statsFile", ui.statsPushButton},
        {"zoneType", ui.zoneTypComboBox},
        {"customQuantizerMatrix", ui.custMatPushButton},
        {"customQuantizerMatrix", ui.custMatLineEdit},
        {"bframeRatio", ui.bframeRatioSpinBox},
        {"bframeOffset", ui.bframeOffsetSpinBox},
        {"bframeThreshold", ui.bframeThresholdSpinBox},
        {"packedBitstream", ui.packedBitstreamCheckBox},
        {"gopMaximum", ui.keymaxSpinBox},
        {"closedGop", ui.closedGopCheckBox},
        {"onePassAverage", ui.onePassAverageSpinBox},
        {"onePassDelayFactor", ui.onePassDelayFactorSpinBox},
        {"onePassSmoother", ui.onePassSmootherSpinBox},
        {"frameDrop", ui.frameDropSpinBox},
        {"cartoonMode", ui.cartoonCheckBox},
        {"hqAc", ui.hqACCheckBox},
        {"chromaOptimization", ui.chromaOptCheckBox},
        {"greyscale", ui.greyscaleCheckBox},
        {"zones", ui.zonesListWidget},
        {"zoneStack", ui.zoneTypeStackedWidget},
        {"zoneTab", ui.zoneTab},
    };
    for (const auto &pair : pairs)
        addUiElementForField(QString::fromLatin1(pair.first), pair.second);
    if (!m_simpleModeButton)
        return;
    // Bound before it is connected: the state it takes while being bound
    // does not switch the view.
    addUiElementForField(QStringLiteral("simpleMode"), m_simpleModeButton);
    checkedConnect(m_simpleModeButton, SIGNAL(toggled(bool)), this, SLOT(simpleAdvancedChanged(bool)));
}

void VdxXvidTab::setIcons()
{
    const QString add = QStringLiteral("add.png");
    const QString remove = QStringLiteral("remove.png");
    const QString load = QStringLiteral("load.png");
    applyButtonIcons({{m_ui->addZonePushButton, add},
                      {m_ui->modZonePushButton, QStringLiteral("edit.png")},
                      {m_ui->delZonePushButton, remove},
                      {m_ui->xvidLoadVideoProfilePushButton, load},
                      {m_ui->xvidDeleteVideoProfilePushButton, remove},
                      {m_ui->xvidSaveVideoProfilePushButton, add},
                      {m_ui->custMatPushButton, load},
                      {m_ui->statsPushButton, load},
                      {m_ui->saveSamePushButton, QStringLiteral("saveSame.png")}});
}

// ------------------------------------------------------ simple, advanced

void VdxXvidTab::showSimpleView()
{
    QTabWidget *pages = m_ui->xvidTabWidget;
    // Pages are taken out only of the full set of five. A repeated call finds a single page and
    // changes nothing.
    if (pages->count() != allPageCount)
        return;
    // Index 1 every time: after a removal the next advanced page moves into that place, so four
    // rounds leave only page 0.
    for (int i = 0; i < advancedPageTitles().size(); ++i)
        pages->removeTab(1);
    pages->setCurrentIndex(0);
}

void VdxXvidTab::showAdvancedView()
{
    QTabWidget *pages = m_ui->xvidTabWidget;
    // With the advanced pages already in the bar the count is 5, and inserting them a second time
    // is skipped.
    if (pages->count() > 2)
        return;
    const QStringList &titles = advancedPageTitles();
    // Each page goes in at place 1 and pushes the earlier ones to the right. Going backwards from
    // "Zones" to "Frames" therefore ends in the order of the titles.
    for (int i = titles.size() - 1; i >= 0; --i)
        pages->insertTab(1, m_pages.value(titles.at(i)), titles.at(i));
    pages->setCurrentIndex(0);
}

void VdxXvidTab::simpleAdvancedChanged(bool simple)
{
    if (simple)
        showSimpleView();
    else
        showAdvancedView();
    // The view switches even before a mediator is there; the choice reaches the model only once
    // there is one.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("simpleMode"), simple);
}

// ---------------------------------------------------------- file pickers

QString VdxXvidTab::statisticsStartFolder() const
{
    // A bare drive such as "D:" means the current folder of that drive on Windows, so it gets a
    // slash and becomes its root, "D:/". The default output folder is used only when the output
    // path yields no folder at all.
    QString folder = getFolder(m_mediator->getString(QStringLiteral("main_output")));
    if (folder.endsWith(QLatin1Char(':')))
        folder += QLatin1Char('/');
    else if (folder.isEmpty())
        folder = m_mediator->getString(QStringLiteral("main_defaultOutput"));
    return QDir::toNativeSeparators(folder);
}

// The name follows Qt's on_<object>_<signal> pattern, by which a form's setupUi connects slots.
// The button and this slot have to be renamed together, and the same goes for the other click
// handlers.
void VdxXvidTab::on_statsPushButton_clicked()
{
    if (!m_mediator)
        return;
    QString file = presenter()->getSaveFileName(this, tr("Select statistic file"), statisticsStartFolder(),
                                                tr("stats file") + QLatin1String(" (*.stats)"));
    file = QDir::toNativeSeparators(file);
    // An empty name means that no file was chosen. It must be caught before the suffix is added,
    // or ".stats" alone would be stored as the file.
    if (file.isEmpty())
        return;
    const QString suffix = QStringLiteral(".stats");
    // "movie" becomes "movie.stats", while "movie.stats" stays as it is.
    if (!file.endsWith(suffix))
        file += suffix;
    m_mediator->setValue(QStringLiteral("statsFile"), file);
}

void VdxXvidTab::on_custMatPushButton_clicked()
{
    const QString file = QDir::toNativeSeparators(presenter()->getOpenFileName(
        this, tr("Select matrix file"), m_settingsFolder, tr("CustomMatrix") + QLatin1String(" (*.cm *.cqm)")));
    // Without a chosen file the present matrix stays. The path alone does not put the matrix to
    // use: the command line takes it only while the field is enabled, which the logic service ties
    // to the quantizer type "Custom".
    if (!file.isEmpty() && m_mediator)
        m_mediator->setValue(QStringLiteral("customQuantizerMatrix"), file);
}

// ----------------------------------------------------------------- zones

void VdxXvidTab::on_addZonePushButton_clicked()
{
    if (!m_mediator)
        return;
    const int start = m_ui->zoneStartSpinBox->value();
    const QString type = m_mediator->getString(zoneTypeField);
    QStringList zones = XvidZoneEditor::entries(m_mediator->getString(zonesField));
    // A list that already holds the maximum takes no further zone; with one entry fewer it still
    // does.
    if (zones.size() >= XvidZoneEditor::maximumZones) {
        sendMessage(POPUP, tr("Sorry, can't add more zones, mencoder only supports 64 zones."));
        return;
    }
    // Start frames are unique within the list. A second zone at the same frame is refused and the
    // stored text stays unchanged.
    if (XvidZoneEditor::startsAt(zones, start)) {
        sendMessage(POPUP, tr("There's already a zone starting with"), QString::number(start));
        return;
    }
    // The type decides which editor supplies the value. Any other type, such as "misc", takes no
    // value from the page and is stored with the weight 1.0.
    if (type == tr("fixed quantizer"))
        zones << XvidZoneEditor::quantizerEntry(start, m_ui->fixedQuantSpinBox->value());
    else if (type == tr("bitrate modifier"))
        zones << XvidZoneEditor::weightEntry(start, m_ui->modifierDoubleSpinBox->value());
    else
        zones << XvidZoneEditor::weightEntry(start, 1.0);
    // A new zone is appended at the end, so the list is sorted before it is stored. The modify and
    // delete handlers use the selected row as an index into this same order.
    XvidZoneEditor::sortByStart(zones);
    m_mediator->setValue(zonesField, XvidZoneEditor::joined(zones));
}

void VdxXvidTab::on_modZonePushButton_clicked()
{
    if (!m_mediator)
        return;
    const QString text = m_mediator->getString(zonesField);
    if (text.isEmpty())
        return;
    // currentRow is -1 when no row is selected; qMax turns that into 0, so the first zone is
    // taken.
    const int row = qMax(0, m_ui->zonesListWidget->currentRow());
    QStringList zones = XvidZoneEditor::entries(text);
    // takeAt needs a valid index, and the row comes from the list widget while the entries come
    // from the field's text.
    if (row >= zones.size())
        return;
    // The entry is taken out and the shortened list stored at once. Adding the edited zone with
    // its old start frame is then not refused as a duplicate; until it is added, the zone is
    // missing from the settings.
    const QString entry = zones.takeAt(row);
    m_mediator->setValue(zonesField, XvidZoneEditor::joined(zones));

    // The zone now lives in the editor only; the type first, so that the
    // value editor that fits it is shown before the value arrives.
    const XvidZoneEditor::EditorValues values = XvidZoneEditor::editorValues(entry);
    m_ui->zoneStartSpinBox->setValue(values.start);
    if (values.quantizer) {
        m_mediator->setValue(zoneTypeField, tr("fixed quantizer"));
        m_ui->fixedQuantSpinBox->setValue(values.quantizerValue);
    } else {
        m_mediator->setValue(zoneTypeField, tr("bitrate modifier"));
        m_ui->modifierDoubleSpinBox->setValue(values.weight);
    }
}

void VdxXvidTab::on_delZonePushButton_clicked()
{
    if (!m_mediator)
        return;
    const QString text = m_mediator->getString(zonesField);
    if (text.isEmpty())
        return;
    QStringList zones = XvidZoneEditor::entries(text);
    const int row = qMax(0, m_ui->zonesListWidget->currentRow());
    // A row past the end removes nothing. As in the modify handler, no selection means the first
    // zone.
    if (row < zones.size())
        zones.removeAt(row);
    m_mediator->setValue(zonesField, XvidZoneEditor::joined(zones));
}

// -------------------------------------------------------------- profiles

QString VdxXvidTab::getProfilePath()
{
    // Without a settings folder the path stays relative rather than
    // starting at the root.
    const QString folder = profileFolder(m_settingsFolder, encoderName);
    // mid(1) drops exactly one character, the separator the path begins with when the settings
    // folder is empty.
    return m_settingsFolder.isEmpty() ? folder.mid(1) : folder;
}

void VdxXvidTab::loadVideoProfile(const QString &name)
{
    sendMessage(GUI, QStringLiteral("loading video profile"), name);
    loadProfile(name, encoderName);
}

void VdxXvidTab::refreshVideoProfiles()
{
    fillProfileList(m_ui->configComboBox);
}

void VdxXvidTab::saveVideoProfile(bool saveSame)
{
    // Saving is stricter than getProfilePath: with an empty settings folder it stops with an error
    // instead of going on with a relative path.
    if (m_settingsFolder.isEmpty()) {
        sendMessage(ERROR, tr("Empty homeDir, can't work with an empty home directory"));
        return;
    }
    // The name is whatever the combo box shows at this moment. saveSame is only passed on: false
    // from the save button, true from the "save same" button.
    saveProfile(saveSame, m_settingsFolder, m_ui->configComboBox->currentText(), encoderName, m_mediator);
}

void VdxXvidTab::on_xvidLoadVideoProfilePushButton_clicked()
{
    loadVideoProfile(m_ui->configComboBox->currentText());
}

void VdxXvidTab::on_xvidSaveVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_xvidSaveVideoProfilePushButton_clicked"));
    saveVideoProfile(false);
}

void VdxXvidTab::on_xvidDeleteVideoProfilePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("on_xvidDeleteVideoProfilePushButton_clicked"));
    deleteProfile(m_ui->configComboBox->currentText());
}

void VdxXvidTab::on_saveSamePushButton_clicked()
{
    saveVideoProfile(true);
}
