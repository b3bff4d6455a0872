/*
 * Binds the crop and resize widgets to the mediator's fields by key and drives one black-border
 * detection at a time for the current video stream. The form exists from construction on, but most
 * work waits until init() has supplied the mediator, because the model's values are read and
 * written through it. A detection request builds a key from stream and settings, then either
 * writes back a remembered crop or starts an AutoCrop object. That object reports through
 * enableTheGui() and autoCropFinished(), and the latter releases it, stores an applied result
 * under the key and announces the end. The running object, the key in progress and the cache are
 * the state these steps share.
 */
#include "filtering/resize/VdxResizeTab.h"

#include "ui_VdxResizeTab.h"

#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "filtering/FilteringMediator.h"
#include "filtering/resize/AutoCrop.h"

#include <QLabel>
#include <QMenuBar>
#include <QPalette>

namespace {

// These keys must match the literals in registrations(), since the cache code and the warning
// colours use them to reach the same fields the spin boxes are bound to.
const QString cropWidth = QStringLiteral("cropWidth");
const QString cropHeight = QStringLiteral("cropHeight");
const QString cropXpos = QStringLiteral("cropXpos");
const QString cropYpos = QStringLiteral("cropYpos");

} // namespace

// The indicator label must exist before setupUi() runs, because that passes it on to
// createMenuBar(). The virtual call from the constructor runs this class's setupUi(), not one of a
// derived class.
VdxResizeTab::VdxResizeTab(QWidget *parent)
    : VdxTabWidget(parent)
    , m_pageIndicator(new QLabel(tr("nothing selected")))
{
    setObjectName(QStringLiteral("VdxResizeTab"));
    setupUi();
}

// Defined here rather than in the header because the unique_ptr needs the complete Ui class to
// delete it, and the header only declares that class.
VdxResizeTab::~VdxResizeTab()
{
    // The menu bar takes the indicator as its corner widget; without one it
    // has no parent.
    if (!m_pageIndicator->parent())
        delete m_pageIndicator;
}

void VdxResizeTab::setupUi()
{
    // The form is built once; building it again would give every widget a
    // twin that nothing binds. A later call brings the texts up to date and
    // lets the mediator put back the model's choices that retranslating
    // replaced.
    if (m_ui) {
        m_ui->retranslateUi(this);
        m_ui->menuStackedWidget->setCurrentIndex(0);
        // A repeated call may come before init(), when there are no model choices to put back yet.
        if (m_mediator)
            m_mediator->updateCompleteUI();
        return;
    }
    m_ui = std::make_unique<Ui::VdxResizeTabClass>();
    m_ui->setupUi(this);
    // The titles are looked up by the object names of the pages in resizeStackedWidget, so a page
    // renamed in the form needs its entry here changed too; otherwise its title comes out empty.
    m_pageTitles.insert(QStringLiteral("mainPage"), tr("Main"));
    m_pageTitles.insert(QStringLiteral("miscPage"), tr("Misc"));
    QHash<QString, QStringList> pages;
    pages.insert(tr("Main"), QStringList());
    pages.insert(tr("Misc"), QStringList());
    createMenuBar(m_ui->menuWidget, pages, m_pageIndicator);
    m_ui->menuStackedWidget->setCurrentIndex(0);
    // The resolution row keeps its place while it waits for an input.
    for (QWidget *part : inputResolutionRow()) {
        QSizePolicy policy = part->sizePolicy();
        // A hidden widget normally gives up its space in the layout. Retaining it stops the rows
        // around it from jumping when a stream arrives or goes.
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
    }
    // No stream can be set while the constructor runs, so the row starts hidden; setVideoStream()
    // shows it later.
    showInputResolution(false);
}

QList<QWidget *> VdxResizeTab::inputResolutionRow() const
{
    return {m_ui->inputResLabel, m_ui->inputWidthLabel, m_ui->label_13, m_ui->inputHeightLabel};
}

void VdxResizeTab::showInputResolution(bool shown)
{
    // Without a video stream the fields hold the model's stand-in size,
    // which is nobody's input.
    for (QWidget *part : inputResolutionRow())
        part->setVisible(shown);
}

// Binds the widgets to the model. The pointer is stored even when it is null, so the other methods
// test it themselves before use.
void VdxResizeTab::init(ModelGuiMediator *mediator)
{
    m_mediator = mediator;
    if (!mediator) {
        sendMessage(ERROR, tr("ResizeTab->init called with empty mediator!"));
        return;
    }
    sendMessage(GUI, QStringLiteral("Connected crop/resize to mediator,..."));
    const QList<QPair<QString, QObject *>> pairs = registrations();
    for (const auto &pair : pairs)
        addUiElementForField(pair.first, pair.second);
    // Comes last because the colours are worked out from values read through the mediator, and no
    // spin box need change for the first painting.
    colorCropModWarning();
}

// Needs the built form, which the constructor guarantees. The result is a list of pairs rather
// than a hash because a key may occur more than once: outputParW is bound to two labels and a spin
// box, and a hash would keep just one of them.
QList<QPair<QString, QObject *>> VdxResizeTab::registrations() const
{
    const Ui::VdxResizeTabClass &ui = *m_ui;
    const QList<QPair<const char *, QObject *>> pairs{
        {"cropping", ui.croppingGroupBox},
        {"croppingGroup", ui.cropContentWidget},
        {"cropView", ui.cropStackedWidget},
        {"cropStyle", ui.cropStyleLabel},
        {"cropStyleValue", ui.cropStyleComboBox},
        {"cropWidth", ui.cropWidthSpinBox},
        {"cropHeight", ui.cropHeightSpinBox},
        {"cropXpos", ui.cropXposSpinBox},
        {"cropYpos", ui.cropYposSpinBox},
        {"cropTop", ui.cropTopSpinBox},
        {"cropBottom", ui.cropBottomSpinBox},
        {"cropRight", ui.cropRightSpinBox},
        {"cropLeft", ui.cropLeftSpinBox},
        {"autoCropThreshold", ui.cropThresholdSpinBox},
        {"autoCropMod", ui.cropModComboBox},
        {"resizing", ui.resizingCheckBox},
        {"resizingGroup", ui.resizeGroupBox},
        {"resizeWidth", ui.targetWSpinBox},
        {"resizeHeight", ui.targetHSpinBox},
        {"flipHeightAndWidth", ui.flipOutputResolutionCheckBox},
        {"autoAdjustHeightOrWidth", ui.autoAdjustHeightWidthCheckBox},
        {"autoAdjustHeightOrWidthValue", ui.adjustHeightWidthComboBox},
        {"autoAdjustHeightOrWidthMod", ui.adjustHeightWidthToComboBox},
        {"resizer", ui.resizerComboBox},
        {"keepResize", ui.resizeKeepCheckBox},
        {"cropToDar", ui.cropToDarCheckBox},
        {"inputParW", ui.parWSpinBox},
        {"inputParH", ui.parHSpinBox},
        {"forceOutputPar", ui.forceParCheckBox},
        // the output PAR labels only follow the field's enabled state
        {"outputParW", ui.outPARLabel},
        {"outputParW", ui.outPARxLabel},
        {"forceOutputParValue", ui.forceParComboBox},
        {"outputParW", ui.outParWSpinBox},
        {"outputParH", ui.outParHSpinBox},
        {"expandGroup", ui.expandContentWidget},
        {"expand", ui.expandGroupBox},
        {"expandWidth", ui.expandWidthSpinBox},
        {"expandHeight", ui.expandHeightSpinBox},
        {"autoCropSource", ui.autoCropSourceCheckBox},
        {"inputPar", ui.inputParCheckBox},
        {"inputParTyp", ui.inputParTypComboBox},
        {"maxResOnSourceChange", ui.maxResolutionCheckBox},
        {"maxLetterBoxOnSourceChange", ui.maxExpandCheckBox},
        {"cropPreview", ui.cropPreviewCheckBox},
        {"cropResolution", ui.cropResolutionLabel},
        {"rotate", ui.rotateCheckBox},
        {"rotateValue", ui.rotateComboBox},
        {"mainMisc", ui.resizeStackedWidget},
        {"framesToAnalyse", ui.autoCropFrameCountSpinBox},
        {"minResolution", ui.minResolutionLabel},
        {"minCropWidthMult", ui.minCropWidthMultDoubleSpinBox},
        {"minCropHeightMult", ui.minCropHeightMultDoubleSpinBox},
        {"restrictResizeByCrop", ui.restrictResizeByCropCheckBox},
        {"autoCropSections", ui.autocropSectionsSpinBox},
        {"autoCropClassicScan", ui.autoCropClassicScanCheckBox},
        {"autoCropOnlyIFrames", ui.autoCropOnlyIFramesCheckBox},
        {"warnCropModValue", ui.warnModComboBox},
        {"warnCropMod", ui.warnModCheckBox},
        {"cropResizeMenus", ui.menuComboBox},
        {"onlyAutoResizeWidth", ui.onlyAutoResizeWidthCheckBox},
        {"onlyAutoResizeHeight", ui.onlyAutoResizeHeightCheckBox},
        {"onlyWidthGreaterSmaller", ui.onlyWidthGreaterSmallerComboBox},
        {"onlyHeightGreaterSmaller", ui.onlyHeightGreaterSmallerComboBox},
        {"onlyResizeWidth", ui.onlyResizeWidthSpinBox},
        {"onlyResizeHeight", ui.onlyResizeHeightSpinBox},
        {"onlyResizeTarget", ui.onlyResizeTargetSpinBox},
        {"inputWidthLabel", ui.inputWidthLabel},
        {"inputHeightLabel", ui.inputHeightLabel},
        {"outputWidthLabel", ui.outputWidthLabel},
        {"outputHeightLabel", ui.outputHeightLabel},
        {"adjustKeepResizeForSource", ui.adjustKeepResizeForSourceCheckBox},
    };
    QList<QPair<QString, QObject *>> result;
    result.reserve(pairs.size());
    // The keys are plain ASCII literals, so the Latin-1 conversion keeps them exact.
    for (const auto &pair : pairs)
        result.append({QString::fromLatin1(pair.first), pair.second});
    return result;
}

void VdxResizeTab::setIcons()
{
    if (!m_iconsDisabled) {
        updatePreviewIcon();
        m_ui->autoCropPushButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    applyButtonIcons({{m_ui->autoCropPushButton, QStringLiteral("autoCrop.png")},
                      {m_ui->resetCropPushButton, QStringLiteral("reset.png")}});
}

// Shows whether a preview would use the crop view. Before init() there is no field to ask, so the
// button keeps its look until setIcons() runs again or the cropPreview box is toggled.
void VdxResizeTab::updatePreviewIcon()
{
    if (m_iconsDisabled || !m_mediator)
        return;
    const QString image = m_mediator->getBool(QStringLiteral("cropPreview")) ? QStringLiteral("preview_crop.png")
                                                                              : QStringLiteral("preview.png");
    m_mediator->setButtonIcon(m_ui->previewPushButton, ButtonIcons::icon(image), 1.0, 1.0);
}

// Joins whatever tells one remembered result from another. The two minimum crop multipliers are
// not part of the key; their slots empty the whole cache instead.
QString VdxResizeTab::autoCropCacheKey() const
{
    if (!m_videoStream || !m_mediator)
        return QString();
    const QString frames = m_mediator->getString(QStringLiteral("framesToAnalyse"));
    // The classic scan enters a fixed 0 here, so changing the section count does not give it a new
    // key. With sections at 5, the key carries 5 for the normal scan and 0 for the classic one.
    const QString sections = m_mediator->getBool(QStringLiteral("autoCropClassicScan"))
        ? QStringLiteral("0")
        : m_mediator->getString(QStringLiteral("autoCropSections"));
    return m_videoStream->input() + QLatin1Char('_') + m_videoStream->type() + QLatin1Char('_') + m_videoStream->id()
        + QLatin1Char('_') + m_mediator->getString(QStringLiteral("autoCropMod")) + QLatin1Char('/')
        + m_mediator->getString(QStringLiteral("autoCropThreshold")) + QLatin1Char('/') + frames + QLatin1Char('/')
        + sections + QLatin1Char('/') + frames;
}

// Yields x/y/width/height, for example 0/140/1920/800, the order applyCachedCrop() relies on when
// it splits the text. The caller must have checked the mediator.
QString VdxResizeTab::currentCropText() const
{
    return QStringList{m_mediator->getString(cropXpos), m_mediator->getString(cropYpos),
                       m_mediator->getString(cropWidth), m_mediator->getString(cropHeight)}
        .join(QLatin1Char('/'));
}

void VdxResizeTab::on_autoCropPushButton_clicked()
{
    requestAutoCrop();
}

// Runs for the button and, if autoCropSource is set, for a new stream. It checks for a stream and
// mediator, then for a running detection, then the cache, and starts a new detection only when
// none of these ends the request.
void VdxResizeTab::requestAutoCrop()
{
    // The stream is held in a QPointer, so this also catches a stream object that has been deleted
    // since it was set.
    if (!m_videoStream) {
        sendMessage(POPUP, tr("No input, no autocrop,.. ;)"));
        return;
    }
    if (!m_mediator)
        return;
    const QString key = autoCropCacheKey();
    // The key cannot be empty here, as stream and mediator were checked above, so it never matches
    // the empty key of an idle tab.
    if (key == m_keyInProgress) {
        sendMessage(GUI, QStringLiteral("Ignoring since ") + key + QStringLiteral(" is already currently analysed,..."));
        return;
    }
    // A request with another key is dropped, not queued; it has to be made again once the running
    // detection has ended.
    if (m_autoCrop) {
        sendMessage(ERROR, MessageText(tr("Skipping autocrop of %1 since %2 is being analysed.")).arg(key, m_keyInProgress));
        return;
    }
    // Kept from the start of the request, so that autoCropFinished() files the result under the
    // settings it was requested with, even if the user changes them while it runs.
    m_keyInProgress = key;
    sendMessage(GUI, QStringLiteral("Autocrop cache"), m_autoCropCache);
    sendMessage(GUI, QStringLiteral("Autocrop cache check for"), key);
    // value() returns an empty string for an unknown key, which is why an empty text counts as a
    // miss below.
    const QString cached = m_autoCropCache.value(key);
    sendMessage(GUI, QStringLiteral(" -> check result"), cached);
    if (!cached.isEmpty()) {
        applyCachedCrop(cached);
        return;
    }
    m_autoCrop = new AutoCrop(this, m_mediator->getString(QStringLiteral("pathToMPlayer")),
                              m_mediator->getInt(QStringLiteral("framesToAnalyse")),
                              m_mediator->getDouble(QStringLiteral("minCropWidthMult")),
                              m_mediator->getDouble(QStringLiteral("minCropHeightMult")),
                              m_mediator->getInt(QStringLiteral("autoCropSections")),
                              m_mediator->getBool(QStringLiteral("autoCropClassicScan")),
                              m_mediator->getBool(QStringLiteral("autoCropOnlyIFrames")));
    // Both connections must be in place before analyse(), since a refused start reports its end
    // from within that call and would otherwise go unheard.
    checkedConnect(m_autoCrop, SIGNAL(finished(bool)), this, SLOT(autoCropFinished(bool)), Qt::AutoConnection);
    checkedConnect(m_autoCrop, SIGNAL(enableTheGui(bool)), this, SLOT(enableTheGui(bool)), Qt::AutoConnection);
    auto *filteringMediator = qobject_cast<FilteringMediator *>(m_mediator);
    // Set before analyse() for the same reason: autoCropFinished() may already reset the flag
    // inside that call, and setting it afterwards would leave it on with nothing running.
    if (filteringMediator)
        filteringMediator->setAutoCropRunning(true);
    // A refused start ends inside analyse(), through autoCropFinished.
    m_autoCrop->analyse(m_mediator, m_videoStream);
}

// Writes a remembered crop into the model and reads it back to see whether it held. With
// 0/140/1920/800, width 1920 and x 0 go in first, then height 800 and y 140.
void VdxResizeTab::applyCachedCrop(const QString &value)
{
    sendMessage(GUI, QStringLiteral("Cache hit! using crop values from cache"), value);
    const QStringList parts = value.split(QLatin1Char('/'));
    // A text without exactly four parts is dropped before any field is touched, which also keeps
    // the at() calls below within range.
    if (parts.size() != 4)
        return;
    // Each pair twice: the crop rules may move one side while the other is set.
    for (int round = 0; round < 2; ++round) {
        m_mediator->setValue(cropWidth, parts.at(2));
        m_mediator->setValue(cropXpos, parts.at(0));
    }
    for (int round = 0; round < 2; ++round) {
        m_mediator->setValue(cropHeight, parts.at(3));
        m_mediator->setValue(cropYpos, parts.at(1));
    }
    // Compared as text, which works because the remembered parts were themselves read with
    // getString(). A difference means the model adjusted a value, so the fields are logged before
    // the error is reported.
    if (m_mediator->getString(cropXpos) == parts.at(0) && m_mediator->getString(cropYpos) == parts.at(1)
        && m_mediator->getString(cropWidth) == parts.at(2) && m_mediator->getString(cropHeight) == parts.at(3))
        return;
    for (const QString &field : {cropXpos, cropYpos, cropWidth, cropHeight})
        sendMessage(GUI, field, m_mediator->getString(field));
    sendMessage(ERROR, tr("Autocrop detected values could not be applied successfully(2)!"));
}

// The two directions are not mirror images. Disabling also announces the start of the detection
// through autocropChecking(true), while enabling only frees the GUI; the matching false is emitted
// by autoCropFinished().
void VdxResizeTab::enableTheGui(bool value)
{
    if (value) {
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
        return;
    }
    emit autocropChecking(true);
    sendMessage(GUI, QStringLiteral("VdxResizeTab disable GUI(19),...   AUTOCROP START"));
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
}

// The common end of a detection, whether it succeeded, failed or was refused. The result flag has
// to be read before the object is let go, and the crop is read from the model, so the cache holds
// what the model accepted.
void VdxResizeTab::autoCropFinished(bool enable)
{
    if (auto *filteringMediator = qobject_cast<FilteringMediator *>(m_mediator))
        filteringMediator->setAutoCropRunning(false);
    sendMessage(GUI, QStringLiteral("autoCrop is finished, enableGui"), enable);
    sendMessage(GUI, QStringLiteral("AutoCrop cache"), m_autoCropCache);
    if (enable)
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
    // Only a detection that wrote its result is one to remember; a refused,
    // failed or aborted one would otherwise stand for a result on every
    // later request.
    const bool applied = m_autoCrop && m_autoCrop->resultApplied();
    if (m_autoCrop) {
        // This runs inside the detection's own signal.
        m_autoCrop->disconnect(this);
        // The deletion waits for the event loop because the object's own code is still on the call
        // stack. Clearing the pointer at once makes isAutoCropRunning() false and lets the next
        // request through.
        m_autoCrop->deleteLater();
        m_autoCrop = nullptr;
    }
    if (applied && m_mediator && !m_keyInProgress.isEmpty()) {
        const QString value = currentCropText();
        sendMessage(GUI, QStringLiteral("Inserting into autoCache: ") + m_keyInProgress + QStringLiteral(" -> ") + value);
        m_autoCropCache.insert(m_keyInProgress, value);
    }
    // Cleared without regard to the outcome, so that a failed or aborted detection can be
    // requested again with the same settings.
    m_keyInProgress.clear();
    // Emitted last, so that whoever reacts to it finds the tab idle and the cache up to date.
    emit autocropChecking(false);
}

void VdxResizeTab::on_resetCropPushButton_clicked()
{
    if (auto *filteringMediator = qobject_cast<FilteringMediator *>(m_mediator))
        filteringMediator->resetCropToInput(m_videoStream);
    // A detection that ends after the reset then stores nothing, because autoCropFinished()
    // inserts only under a non-empty key.
    m_keyInProgress.clear();
}

void VdxResizeTab::on_previewPushButton_clicked()
{
    // Without a mediator the preview is still requested, just without the crop view.
    const bool cropView = m_mediator && m_mediator->getBool(QStringLiteral("cropPreview"));
    emit showPreview({false, cropView, false, false});
}

// Follows a page change, whatever caused it: the page named miscPage gives the indicator text
// (Misc) and the value Misc for cropResizeMenus. Without a current page the title is empty.
void VdxResizeTab::on_resizeStackedWidget_currentChanged(int index)
{
    Q_UNUSED(index)
    const QWidget *page = m_ui->resizeStackedWidget->currentWidget();
    const QString title = page ? m_pageTitles.value(page->objectName()) : QString();
    m_pageIndicator->setText(QLatin1Char('(') + title + QLatin1Char(')'));
    // The new title may be wider or narrower than the old one, so the bar holding the label has to
    // fit itself to it again.
    if (QWidget *bar = m_pageIndicator->parentWidget())
        bar->adjustSize();
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("cropResizeMenus"), title);
}

// The counterpart of the page slot: the chosen title becomes the page index in mainMisc, the field
// resizeStackedWidget is bound to. The comparison uses the translated word, so it must be the same
// translation setupUi() gives the page. Any other text selects page 0.
void VdxResizeTab::on_menuComboBox_currentIndexChanged(const QString &value)
{
    if (!m_mediator)
        return;
    m_mediator->setValue(QStringLiteral("mainMisc"), value == tr("Misc") ? 1 : 0);
}

void VdxResizeTab::on_warnModCheckBox_toggled(bool)
{
    colorCropModWarning();
}

void VdxResizeTab::on_warnModComboBox_currentIndexChanged(const QString &)
{
    colorCropModWarning();
}

// Results found with the old multiplier no longer apply, and the key does not show the difference,
// so all entries go.
void VdxResizeTab::on_minCropHeightMultDoubleSpinBox_valueChanged(double)
{
    m_autoCropCache.clear();
}

// Empties the cache for the same reason as the height multiplier does.
void VdxResizeTab::on_minCropWidthMultDoubleSpinBox_valueChanged(double)
{
    m_autoCropCache.clear();
}

void VdxResizeTab::on_cropPreviewCheckBox_toggled(bool)
{
    updatePreviewIcon();
}

void VdxResizeTab::on_cropWidthSpinBox_valueChanged(int)
{
    colorCropModWarning();
}

void VdxResizeTab::on_cropHeightSpinBox_valueChanged(int)
{
    colorCropModWarning();
}

// Marks crop sizes that are not a multiple of the chosen value. With a value of 8, a width of 1916
// leaves a remainder of 4 and turns red, while 1920 stays white. Width and height are judged
// separately.
void VdxResizeTab::colorCropModWarning()
{
    if (!m_mediator)
        return;
    const bool warn = m_mediator->getBool(QStringLiteral("warnCropMod"));
    const int mod = m_mediator->getInt(QStringLiteral("warnCropModValue"));
    const auto paint = [warn, mod](QWidget *box, int value) {
        // The test for mod above 0 must come before the remainder, since dividing by zero is
        // undefined.
        const bool bad = warn && mod > 0 && value % mod != 0;
        QPalette palette = box->palette();
        // Only the active colour group is changed, so a disabled box or one in an inactive window
        // keeps its usual background. White is set explicitly to take back an earlier red.
        palette.setBrush(QPalette::Active, QPalette::Base, QBrush(QColor(bad ? Qt::red : Qt::white)));
        box->setPalette(palette);
    };
    paint(m_ui->cropWidthSpinBox, m_mediator->getInt(cropWidth));
    paint(m_ui->cropHeightSpinBox, m_mediator->getInt(cropHeight));
}

// Takes the new current stream, or null when there is none. The pointer is stored first because
// requestAutoCrop() below works on the member, and the stream is remembered even before init().
void VdxResizeTab::setVideoStream(StreamNode *stream)
{
    m_videoStream = stream;
    showInputResolution(stream != nullptr);
    if (!m_mediator)
        return;
    if (!stream) {
        m_mediator->setValue(QStringLiteral("streamFpsLabel"), tr("?"));
        return;
    }
    // The original frame rate takes precedence over the plain one. A value of 25 is shown as
    // 25fps, and a question mark appears when the stream has neither.
    QString fps = stream->getValue(QStringLiteral("Original Frame rate"));
    if (fps.isEmpty())
        fps = stream->getValue(QStringLiteral("Frame rate"));
    m_mediator->setValue(QStringLiteral("streamFpsLabel"), fps.isEmpty() ? tr("?") : fps + QStringLiteral("fps"));
    // A detection still running for the previous stream is not stopped here, so in that case the
    // new request is skipped with an error message.
    if (m_mediator->getBool(QStringLiteral("autoCropSource")))
        requestAutoCrop();
    m_mediator->setValue(QStringLiteral("inputAspectRatio"), stream->getValue(QStringLiteral("Aspect ratio")));
}

// Does nothing when no detection is running. The object is not released here; that is left to
// autoCropFinished() when the detection reports its end.
void VdxResizeTab::abortAutoCrop()
{
    if (m_autoCrop)
        m_autoCrop->abort();
}
