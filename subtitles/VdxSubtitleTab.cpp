/*
 * Runs the subtitle page: model fields are bound to widgets through the mediator, and slots turn
 * clicks into field changes. The list's rows and the "subtitleQueue" field hold the same queue;
 * adding, moving and removing change the rows first and then write them back, while replace writes
 * the field. A chosen path goes through addSubtitleEntry into the list, after which the queue and
 * its size are refreshed. Analysis and extraction report through signals, so their results arrive
 * in later calls. Slots test for the mediator because the tab exists before init hands it one.
 */
#include "subtitles/VdxSubtitleTab.h"

#include "ui_VdxSubtitleTab.h"

#include "subtitles/SubtitleMediator.h"
#include "subtitles/SubtitleModel.h"

#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/subtitles/SubtitleExtraction.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "input/analysers/MediaInfoAnalyser.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Stands at the end of a temporary copy's name, before the extension. The load dialog turns away
// paths that contain it, so a user's file isn't taken for such a copy.
const QString tempMarker = QStringLiteral("_tempSubVidrax");

// Row order becomes queue order, so moving a row is enough to reorder the queue once this text is
// stored.
QString joinedRows(const QListWidget *list)
{
    QStringList rows;
    rows.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    return SubtitleQueue::joinEntries(rows);
}

// The queue's rows keep their entry text (the queue is read back from them);
// the list shows what a user knows of each: the file and what becomes of it.
class SubtitleEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Changes the painted text alone. item->text() still gives the whole entry, which the queue,
    // the size sum and the modify action depend on.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return description(value.toString());
    }

    static QString description(const QString &entry)
    {
        const QStringList values = SubtitleQueue::valuesOf(entry);
        // A text with too few values is no complete entry and is shown as written. The test also
        // keeps the at() calls below in range, so a value read here must not have an index above
        // ConvertToIdx.
        if (values.size() <= SubtitleQueue::ConvertToIdx)
            return entry;
        const QString file = values.at(SubtitleQueue::SubtitleFile);
        QStringList facts;
        if (values.at(SubtitleQueue::EmbedFlag) == QLatin1String("true"))
            facts << VdxSubtitleTab::tr("burned into the picture");
        else
            facts << VdxSubtitleTab::tr("as a track");
        if (values.at(SubtitleQueue::ForcedFlag) == QLatin1String("true"))
            facts << VdxSubtitleTab::tr("forced");
        if (values.at(SubtitleQueue::DefaultFlag) == QLatin1String("true"))
            facts << VdxSubtitleTab::tr("default");
        if (!values.at(SubtitleQueue::CodePage).isEmpty())
            facts << values.at(SubtitleQueue::CodePage);
        // For /v/a.srt, not embedded, forced, with code page UTF-8, the row reads "a.srt: as a
        // track, forced, UTF-8".
        return QFileInfo(file).fileName() + QStringLiteral(": ") + facts.join(QStringLiteral(", "));
    }
};

} // namespace

VdxSubtitleTab::VdxSubtitleTab(QWidget *parent, bool avisynthAvailable)
    : VdxTabWidget(parent)
    , m_ui(new Ui::VdxSubtitleTabClass)
    , m_avisynthAvailable(avisynthAvailable)
{
    // The hint image of the empty queue lives in this library.
    Q_INIT_RESOURCE(subtitles);
    // Created before setupUi, because createMenu passes the label to the menu bar and writes the
    // page title into it.
    m_pageLabel = new QLabel(tr("nothing selected"), this);
    // The generated set-up code names a widget only while it has no name, so this one stays.
    setObjectName(QStringLiteral("VdxSubtitleTab"));
    setupUi();
}

VdxSubtitleTab::~VdxSubtitleTab()
{
    // Frees just the generated structure; the widgets it points to are children of the tab and go
    // with it.
    delete m_ui;
}

void VdxSubtitleTab::setupUi()
{
    // Must come first, as it creates the widgets used below. It also connects slots by their
    // names, on_object_signal, so renaming a widget in the form or a slot in this class loses the
    // connection without a compile error.
    m_ui->setupUi(this);
    m_ui->subtitleListWidget->setItemDelegate(new SubtitleEntryDelegate(m_ui->subtitleListWidget));
    createAnalyser();
    createContextMenu();
    createMenu();
    m_ui->menuStackedWidget->setCurrentIndex(0);
}

void VdxSubtitleTab::init(ModelGuiMediator *mediator)
{
    // When the mediator isn't taken over, no field is bound.
    if (!takeMediator(mediator))
        return;
    m_mediator->excludeFields(SubtitleModel::xmlExcludedFields());
    registerFields();
}

void VdxSubtitleTab::registerFields()
{
    // A field may have several widgets: "externalSubNumber" feeds a spin box and a label, each ASS
    // colour a line edit and a button. The names are plain strings, so they must repeat the
    // model's spelling exactly, "showExternalSubtile" included; the compiler can't check them.
    const QList<QPair<const char *, QWidget *>> bindings = {
        {"externalSubtitle", m_ui->subtitleExtractionLineEdit},
        {"externalSubNumber", m_ui->subtitleIdSpinBox},
        {"externalSubNumber", m_ui->extractSubsLabel},
        {"externalSubLanguage", m_ui->subtitleLangugageLabel},
        {"extractButton", m_ui->extractSubtitlePushButton},
        {"currentSubtitlePath", m_ui->loadSubtitleLineEdit},
        {"embedSubtitle", m_ui->hardcodedSubtitlesCheckBox},
        {"setSubcode", m_ui->subcodeCheckBox},
        {"subcode", m_ui->subcodeComboBox},
        {"showExternalSubtile", m_ui->showSubtitlesCheckBox},
        {"subtitleQueue", m_ui->subtitleListWidget},
        {"embedSubStack", m_ui->embedSubStackedWidget},
        {"setForcedForMkv", m_ui->setForcedForMkvCheckBox},
        {"setDefaultForMkv", m_ui->setDefaultForMkvCheckBox},
        {"deleteSubsAfterMux", m_ui->deleteSubsAfterMuxCheckBox},
        {"importExtract", m_ui->importExtractStackedWidget},
        {"assGroup", m_ui->assStylingGroupBox},
        {"overWriteAssStyle", m_ui->overWriteAssStyleCheckBox},
        {"useAssPrimaryColor", m_ui->assPrimaryColorCheckBox},
        {"useAssSecondaryColor", m_ui->assSecondaryColorCheckBox},
        {"useAssOutlineColor", m_ui->assOutlineColorCheckBox},
        {"useAssBackgroundColor", m_ui->assBackgroundColorCheckBox},
        {"assPrimaryColor", m_ui->assPrimaryColorLineEdit},
        {"assPrimaryColor", m_ui->selectAssColorPushButton},
        {"assSecondaryColor", m_ui->assSecondaryColorPushButton},
        {"assSecondaryColor", m_ui->assSecondaryColorLineEdit},
        {"assOutlineColor", m_ui->assOutlineColorLineEdit},
        {"assOutlineColor", m_ui->selectAssBorderColorPushButton},
        {"assBackgroundColor", m_ui->assBackgroundColorPushButton},
        {"assBackgroundColor", m_ui->assBackgroundColorLineEdit},
        {"assFontScale", m_ui->assFontScaleDoubleSpinBox},
        {"assFontname", m_ui->assFontnameComboBox},
        {"assOutline", m_ui->assOutlineSpinBox},
        {"assShadow", m_ui->assShadowSpinBox},
        {"assMarginV", m_ui->assMarginVSpinBox},
        {"fontSize", m_ui->fontSizeSpinBox},
        {"overwriteAlignment", m_ui->alignmentCheckBox},
        {"subAlignment", m_ui->alignmentComboBox},
        {"menus", m_ui->menuComboBox},
        {"convertSubtitleToIdx", m_ui->convertSubtitleToIdxCheckBox}};
    for (const auto &binding : bindings)
        addUiElementForField(QLatin1String(binding.first), binding.second);
}

void VdxSubtitleTab::setIcons()
{
    // The move buttons keep their texts, as in the audio tab: the theme's
    // image for "down.png" is the save icon of the save buttons.
    applyButtonIcons({{m_ui->addExternalSubPushButton, QStringLiteral(":/resources/buttons/add.png")},
                      {m_ui->removeExternalSubPushButton, QStringLiteral(":/resources/buttons/remove.png")},
                      {m_ui->loadExternalSubtitlePushButton, QStringLiteral(":/resources/buttons/load.png")},
                      {m_ui->selectInputPushButton, QStringLiteral(":/resources/buttons/load.png")},
                      {m_ui->extractSubtitlePushButton, QStringLiteral(":/resources/buttons/extract.png")},
                      {m_ui->selectAssColorPushButton, QStringLiteral(":/resources/buttons/select.png")},
                      {m_ui->assSecondaryColorPushButton, QStringLiteral(":/resources/buttons/select.png")},
                      {m_ui->selectAssBorderColorPushButton, QStringLiteral(":/resources/buttons/select.png")},
                      {m_ui->assBackgroundColorPushButton, QStringLiteral(":/resources/buttons/select.png")}});
    updatePreviewIcon();
}

void VdxSubtitleTab::updatePreviewIcon()
{
    // Icons can be switched off, and without a mediator there is neither a field to read nor an
    // object to set the icon.
    if (m_iconsDisabled || !m_mediator)
        return;
    const bool withSubtitles = m_mediator->getBool(QStringLiteral("showExternalSubtile"));
    m_mediator->setButtonIcon(m_ui->previewPushButton,
                              ButtonIcons::icon(withSubtitles ? QStringLiteral(":/resources/buttons/previewSubs.png")
                                                              : QStringLiteral(":/resources/buttons/preview.png")),
                              1.0, 1.0);
}

// ------------------------------------------------------------ set-up parts

void VdxSubtitleTab::createAnalyser()
{
    // One analyser, owned by the tab, serves all runs. Its result is read in analyserFinished, not
    // where the run is started.
    m_analyser = new MediaInfoAnalyser(this);
    m_analyser->setMode(3);
    connect(m_analyser, &Analyser::finished, this, &VdxSubtitleTab::analyserFinished);
}

void VdxSubtitleTab::createContextMenu()
{
    m_contextMenu = new QMenu(this);
    // subAction recognises the actions by these translated texts. A text changed here has to be
    // changed there too, or the action ends in the "Forgot to implement" message.
    m_contextMenu->addAction(tr("move up"));
    m_contextMenu->addAction(tr("move down"));
    m_contextMenu->addAction(tr("modify"));
    m_contextMenu->addAction(tr("delete whole entry"));
    connect(m_contextMenu, &QMenu::triggered, this, &VdxSubtitleTab::subAction);
}

void VdxSubtitleTab::createMenu()
{
    QHash<QString, QStringList> pages;
    pages.insert(tr("Import"), QStringList());
    pages.insert(tr("Extract"), QStringList());
    createMenuBar(m_ui->menuWidget, pages, m_pageLabel);
    // Keyed by the object names of the stack's pages, which is how the page-change slot asks for a
    // title.
    m_pageTitles.insert(QStringLiteral("importPage"), tr("Import"));
    m_pageTitles.insert(QStringLiteral("extractPage"), tr("Extract"));
    // The menu bar names its first page; the indicator names the page shown.
    on_importExtractStackedWidget_currentChanged(m_ui->importExtractStackedWidget->currentIndex());
}

// --------------------------------------------------------- main window's

void VdxSubtitleTab::setSubtitleExtractor(SubtitleExtraction *extractor)
{
    // Drops every connection from the old extractor to this tab, the lambda for aborted included,
    // since it was connected with the tab as its context. Without this, setting the same extractor
    // twice would run each slot twice per signal.
    if (m_extractor)
        disconnect(m_extractor, nullptr, this, nullptr);
    m_extractor = extractor;
    if (!extractor)
        return;
    // The signal is overloaded, so the wanted signature has to be named.
    connect(extractor, qOverload<QString, bool>(&SubtitleExtraction::subtitleExtracted), this,
            &VdxSubtitleTab::extractingSubtitleEnd);
    connect(extractor, &SubtitleExtraction::startingSubtitleExtraction, this,
            &VdxSubtitleTab::extractingSubtitleStart);
    connect(extractor, &SubtitleExtraction::extractingSubtitleFrom, this, &VdxSubtitleTab::extractedSubtitlesFrom);
    // A run that ends without a file still has to unlock the window.
    connect(extractor, &SubtitleExtraction::aborted, this, [this] { extractingSubtitleEnd(QString(), false); });
}

void VdxSubtitleTab::setGlobalModel(VidraxModel *globalModel)
{
    // The pointer is just kept, never deleted here, so the model has to outlive its use by the
    // tab. Null is allowed: globalText then answers with empty texts.
    m_globalModel = globalModel;
}

void VdxSubtitleTab::setQueueImage(bool show)
{
    setBackgroundImage(show, m_ui->subtitleListWidget, QStringLiteral(":/resources/subtitleQueue.png"));
}

void VdxSubtitleTab::adjustToSupTool(const QString &tool)
{
    // Shows the second page of the stack for this one tool; another name leaves the page as it is.
    if (tool == QLatin1String("bdsup2sub++"))
        m_ui->convertIdxStackedWidget->setCurrentIndex(1);
}

void VdxSubtitleTab::setVideoStream(StreamNode *stream)
{
    sendMessage(GUI, QStringLiteral("VdxSubtitleTab setVideoStream,..."));
    // Remembered even without a mediator, because the add button asks this pointer whether there
    // is a video input.
    m_videoStream = stream;
    if (!m_mediator)
        return;
    if (stream) {
        sendMessage(GUI, QStringLiteral(" -> input"), stream->input());
        m_mediator->setValue(QStringLiteral("vidInput"), stream->input());
    } else {
        sendMessage(GUI, QStringLiteral(" -> input: NULL"));
        m_mediator->setValue(QStringLiteral("vidInput"), QString());
    }
    // The path was chosen for the previous input, so it is cleared for a new stream as well as for
    // none.
    m_mediator->setValue(QStringLiteral("currentSubtitlePath"), QString());
}

// ------------------------------------------------------------ start folder

QString VdxSubtitleTab::globalText(const QString &field) const
{
    // A missing model, an unknown field and an empty value all give an empty text, so callers need
    // just one test.
    return m_globalModel && m_globalModel->hasField(field) ? m_globalModel->getString(field) : QString();
}

QString VdxSubtitleTab::getStartPath(const QString &current) const
{
    sendMessage(GUI, QStringLiteral("Startpath"), current);
    QString start;
    // A folder already in use wins over everything below.
    if (!current.isEmpty()) {
        sendMessage(GUI, QStringLiteral("=> Startpath"), current);
        return current;
    }
    sendMessage(GUI, QStringLiteral(" -> is empty"));
    const QString videoInput = globalText(QStringLiteral("videoInput"));
    sendMessage(GUI, QStringLiteral(" videoInput"), videoInput);
    // Compared as a whole path and with case. Extraction adds to this list in
    // on_extractSubtitlePushButton_clicked and extractedSubtitlesFrom.
    const bool extracted = m_extractedSubtitleFor.contains(videoInput, Qt::CaseSensitive);
    sendMessage(GUI, QLatin1String(" extracted something form ") + videoInput, extracted);
    const QString folder = getFolder(videoInput);
    sendMessage(GUI, QStringLiteral(" videoInput folder"), folder);
    // Once subtitles were extracted from the input, the output folder is preferred to the input's
    // own. For /v/film.mkv the dialog thus starts in /v before an extraction and in "outputDir"
    // after it, or in "defaultOutputPath" if that is empty.
    if (folder.isEmpty() || extracted) {
        start = globalText(QStringLiteral("outputDir"));
        sendMessage(GUI, QStringLiteral("-> looking at outputDir"), start);
        if (start.isEmpty()) {
            start = globalText(QStringLiteral("defaultOutputPath"));
            sendMessage(GUI, QStringLiteral("-> looking at default outputPath"), start);
        }
    } else {
        sendMessage(GUI, QLatin1String(" -> ") + folder + QLatin1String(" is not empty"));
        if (QFileInfo(folder).isDir()) {
            sendMessage(GUI, QLatin1String("  -> ") + folder + QLatin1String(" is directory"));
            start = folder;
        } else {
            sendMessage(GUI, QLatin1String(" -> ") + folder + QLatin1String(" is file"));
            start = getFolder(folder);
        }
    }
    sendMessage(GUI, QStringLiteral("  -> path"), start);
    const struct {
        const char *announce;
        const char *field;
        const char *result;
    } fallbacks[] = {{" -> is empty", "defaultInputPath", "-> defaultInputPath"},
                     {" -> is outputDir", "outputDir", "-> outputDir"},
                     {" -> is empty", "defaultOutputPath", "-> defaultOutputPath"},
                     {" -> is empty", "defaultTempPath", "-> defaultTempPath"}};
    // Tried in table order until one gives a text, so a start found above skips the loop. If all
    // four are empty the result is empty too. The announce and result texts go to the log alone.
    for (const auto &fallback : fallbacks) {
        if (!start.isEmpty())
            break;
        sendMessage(GUI, QLatin1String(fallback.announce));
        sendMessage(GUI, QLatin1String(fallback.field));
        start = globalText(QLatin1String(fallback.field));
        sendMessage(GUI, QLatin1String(fallback.result), start);
    }
    sendMessage(GUI, QStringLiteral("=> Startpath"), start);
    return start;
}

// ------------------------------------------------------------------ queue

SubtitleMediator *VdxSubtitleTab::subtitleMediator() const
{
    // Null without a mediator, and also when the mediator is of another class, so callers have to
    // test the result.
    return qobject_cast<SubtitleMediator *>(m_mediator);
}

QString VdxSubtitleTab::queueText() const
{
    return m_mediator ? m_mediator->getString(QStringLiteral("subtitleQueue")) : QString();
}

bool VdxSubtitleTab::hasEmbeddedEntryForInput(QStringList entries) const
{
    const QString videoInput = globalText(QStringLiteral("videoInput"));
    // With Avisynth at hand, an input that isn't an existing path may have several burned-in
    // subtitles, so the question is answered with no before the queue is looked at.
    if (m_avisynthAvailable && !videoInput.isEmpty() && !pathExists(videoInput))
        return false;
    // An empty list stands for the current queue, not for a queue without entries. A caller that
    // means the latter must not call this at all; replace tests for it first.
    if (entries.isEmpty()) {
        entries = SubtitleQueue::entries(queueText());
        // Blank entries, such as the one left by splitting an empty queue text, are no subtitles
        // and are taken out.
        entries.removeAll(QString());
    }
    return SubtitleQueue::holdsFlaggedEntry(entries, videoInput, SubtitleQueue::EmbedFlag);
}

// The way in for callers that already have a file. It skips the checks of the add button, such as
// the one for a second burned-in entry, and can force embedding.
void VdxSubtitleTab::addToSubtitleQueue(QString subtitle, bool embed)
{
    if (!subtitle.isEmpty())
        addSubtitleEntry(subtitle, embed);
}

void VdxSubtitleTab::extractedSubtitlesFrom(QString input)
{
    // The same input may be added more than once; the list is just asked whether it contains a
    // path, so duplicates change nothing.
    if (!input.isEmpty())
        m_extractedSubtitleFor << input;
}

void VdxSubtitleTab::addSubtitleEntry(const QString &subtitle, bool forceEmbed)
{
    sendMessage(INFO, MessageText(tr("building a new subtitle entry for: %1")).arg(subtitle));
    SubtitleMediator *mediator = subtitleMediator();
    if (!mediator)
        return;
    // The mediator's "vidInput" is used here, which setVideoStream fills, and not the global
    // model's "videoInput".
    const QString videoInput = mediator->getString(QStringLiteral("vidInput"));
    if (videoInput.isEmpty()) {
        sendMessage(INFO, tr("Nothing to to for empty vidInput"));
        return;
    }
    const QString entry = mediator->buildSubtitleEntry(subtitle, videoInput, forceEmbed);
    if (entry.isEmpty()) {
        sendMessage(INFO, tr("buildSubtitleEntry created empty output -> nothing to do"));
        return;
    }
    // Whole entries are compared: the entry's text inside a longer one (a
    // file of the same name in a deeper folder) is another subtitle.
    if (SubtitleQueue::entries(queueText()).contains(entry)) {
        sendMessage(GUI, QStringLiteral("Not adding subtitle entry:\r\n%1\r\n since queue already contains it.").arg(entry));
        return;
    }
    sendMessage(GUI, QStringLiteral(" adding"), entry);
    // The row has to exist first: the refresh reads the queue from the rows, and the size is
    // summed over them as well.
    m_ui->subtitleListWidget->addItem(entry);
    refreshSubtitleQueue();
    adjustSubtitleSize();
}

void VdxSubtitleTab::refreshSubtitleQueue()
{
    // Carries the rows into the model. It must follow each direct change to the list, or the model
    // goes on with the old queue.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("subtitleQueue"), joinedRows(m_ui->subtitleListWidget));
}

void VdxSubtitleTab::on_subtitleListWidget_itemsMoved()
{
    refreshSubtitleQueue();
}

void VdxSubtitleTab::on_addExternalSubPushButton_clicked()
{
    // Tested on the stream itself, so the user is told why nothing happens; an empty path further
    // down is ignored silently.
    if (!m_videoStream) {
        sendMessage(POPUP, tr("Video input needs to be specified before adding subtitles."));
        return;
    }
    if (!m_mediator)
        return;
    const QString path = m_mediator->getString(QStringLiteral("currentSubtitlePath"));
    if (path.isEmpty())
        return;
    const bool embed = m_mediator->getBool(QStringLiteral("embedSubtitle"));
    // The check sits before the style adjuster is started, so no adjusted file is made for an
    // entry that would be turned down.
    if (embed && hasEmbeddedEntryForInput(QStringList())) {
        sendMessage(POPUP, tr("Can't add to list, since there's already an entry which will be embedded"));
        return;
    }
    const bool isAss = path.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)
                       || path.endsWith(QLatin1String(".ssa"), Qt::CaseInsensitive);
    // Overwriting styles needs a changed file. The entry is therefore not added here but in
    // assAdjustedFinished, once the adjusted file's path is known.
    if (embed && isAss && m_mediator->getBool(QStringLiteral("overWriteAssStyle"))) {
        startAssAdjuster(path);
        return;
    }
    addSubtitleEntry(path, false);
}

void VdxSubtitleTab::assAdjustedFinished(QString input)
{
    // An empty path means there is no adjusted file, and the queue stays as it is.
    if (!input.isEmpty())
        addSubtitleEntry(input, false);
}

void VdxSubtitleTab::on_loadExternalSubtitlePushButton_clicked()
{
    if (!m_mediator)
        return;
    const QString start = getStartPath(getFolder(m_mediator->getString(QStringLiteral("currentSubtitlePath"))));
    const QString path = presenter()->getOpenFileName(this, tr("Select subtitle file"), start,
                                                      tr("Subtitle") + QStringLiteral(" (*.srt *.ass *.ssa *.tx3g *.idx *.sup)"));
    if (path.isEmpty())
        return;
    // The queue is one text split at this separator, so a path containing it could break an entry
    // in two.
    if (path.contains(SubtitleQueue::entrySeparator())) {
        sendMessage(POPUP, MessageText(tr("Sorry, '%1' is not allowed in a subtitle path!")).arg(SubtitleQueue::entrySeparator()));
        return;
    }
    // Such a name would later be taken for one of the program's own temporary copies, see the
    // remove button.
    if (path.contains(tempMarker)) {
        sendMessage(POPUP, tr("Sorry, '_tempSubVidrax' is not allowed in a subtitle path!"));
        return;
    }
    // Separators stay "/": this platform's own.
    m_mediator->setValue(QStringLiteral("currentSubtitlePath"), path);
}

void VdxSubtitleTab::moveCurrentRow(int step)
{
    QListWidget *list = m_ui->subtitleListWidget;
    const int row = list->currentRow();
    // Moving down with nothing selected just selects the first row; a second click then moves it.
    // Moving up without a selection does nothing.
    if (step > 0 && row < 0 && list->count() > 0) {
        list->setCurrentRow(0);
        return;
    }
    // In a list of three, row 2 moved down gives 3, which is outside, so the call ends before the
    // list is touched. The same holds for row 0 moved up.
    const int target = row + step;
    if (row < 0 || target < 0 || target >= list->count())
        return;
    // takeItem hands the item over without deleting it and insertItem gives it back to the list,
    // so the entry's text survives the move.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    refreshSubtitleQueue();
    // Taking the row out has moved the selection to another one; it is put back so that repeated
    // clicks move the same entry.
    list->setCurrentRow(target);
}

void VdxSubtitleTab::on_subsUpPushButton_clicked()
{
    moveCurrentRow(-1);
}

void VdxSubtitleTab::on_subDownPushButton_clicked()
{
    moveCurrentRow(1);
}

void VdxSubtitleTab::on_removeExternalSubPushButton_clicked()
{
    if (queueText().isEmpty())
        return;
    QListWidget *list = m_ui->subtitleListWidget;
    const int row = list->currentRow();
    if (row < 0)
        return;
    // After takeItem the list no longer owns the item, so it is deleted here. Its text is copied
    // first, because the file name is still needed.
    QListWidgetItem *item = list->takeItem(row);
    const QString text = item ? item->text() : QString();
    delete item;
    if (!text.isEmpty()) {
        // Temporary copies are never deleted here: other entries or the
        // user may still need them.
        const QString file = SubtitleQueue::valueAt(text, SubtitleQueue::SubtitleFile);
        if (getFileName(file).endsWith(tempMarker) && QFileInfo::exists(file))
            sendMessage(LOG, MessageText(tr("Temp file %1 was not deleted since it's unclear if you still need it."))
                                 .arg(file));
    }
    refreshSubtitleQueue();
    adjustSubtitleSize();
}

void VdxSubtitleTab::adjustSubtitleSize()
{
    // Adds up the files that are muxed as tracks. Burned-in entries add no track, and files that
    // don't exist count as nothing, so the sum may be 0 for a queue that isn't empty.
    qint64 sum = 0;
    const QListWidget *list = m_ui->subtitleListWidget;
    for (int row = 0; row < list->count(); ++row) {
        const QString entry = list->item(row)->text();
        const QString file = SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile);
        if (SubtitleQueue::valueAt(entry, SubtitleQueue::EmbedFlag) == QLatin1String("true") || file.isEmpty())
            continue;
        QString sized = file;
        // An .idx holds just the index; the pictures are in the .sub next to it. "a.idx" loses its
        // last three characters and "a." becomes "a.sub", or "a.SUB" if the first doesn't exist,
        // which matters where file names are case-sensitive.
        if (file.endsWith(QLatin1String("idx"), Qt::CaseInsensitive)) {
            const QString base = file.left(file.size() - 3);
            sized = QFileInfo::exists(base + QStringLiteral("sub")) ? base + QStringLiteral("sub")
                                                                   : base + QStringLiteral("SUB");
        }
        if (QFileInfo::exists(sized))
            sum += fileSize(sized);
    }
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("subtitleSize"), bytesToMB(sum));
}

void VdxSubtitleTab::on_previewPushButton_clicked()
{
    emit showPreview({false, false, false, false});
}

// ----------------------------------------------------------- context menu

void VdxSubtitleTab::on_subtitleListWidget_customContextMenuRequested(const QPoint &position)
{
    QListWidgetItem *item = m_ui->subtitleListWidget->itemAt(position);
    if (!item)
        return;
    // The menu's actions work on the current or selected row, so the row under the pointer has to
    // become that row before the menu opens.
    m_ui->subtitleListWidget->setCurrentItem(item);
    // popup, not exec: no work of the program waits inside the menu.
    m_contextMenu->popup(m_ui->subtitleListWidget->viewport()->mapToGlobal(position));
}

void VdxSubtitleTab::subAction(QAction *action)
{
    const QString text = action ? action->text() : QString();
    // Deleting and moving reuse the button slots, so the menu keeps the queue and its size up to
    // date in the same way.
    if (text == tr("delete whole entry")) {
        on_removeExternalSubPushButton_clicked();
    } else if (text == tr("move up")) {
        on_subsUpPushButton_clicked();
    } else if (text == tr("move down")) {
        on_subDownPushButton_clicked();
    } else if (text == tr("modify")) {
        // The dialog gets the entry's full text, not the short form shown in the list.
        const QList<QListWidgetItem *> selected = m_ui->subtitleListWidget->selectedItems();
        if (!selected.isEmpty())
            openEntryDialog(selected.first()->text());
    } else {
        sendMessage(POPUP, tr("Forgot to implement action for"), text);
    }
}

void VdxSubtitleTab::replace(QString oldValue, QString newValue)
{
    if (oldValue == newValue || !m_mediator)
        return;
    // Checked before the queue is read, so an entry that can't be used never reaches the stored
    // text.
    if (!SubtitleQueue::isValidEntry(newValue)) {
        sendMessage(ERROR, MessageText(tr("Ignored an invalid subtitle queue entry:\r\n%1")).arg(newValue));
        return;
    }
    QStringList entries = SubtitleQueue::entries(queueText());
    // Matches an entry that contains the old text anywhere, ignoring case. The old text is
    // escaped, because paths hold dots and other pattern signs, and the dot option lets the match
    // run over line breaks.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
                                         QStringLiteral(".*") + QRegularExpression::escape(oldValue) + QStringLiteral(".*")),
                                     QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (pattern.match(entries.at(i)).hasMatch()) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        sendMessage(POPUP, MessageText(tr("Ignored since current subtitle queue does not include:\r\n%1")).arg(oldValue));
        return;
    }
    if (SubtitleQueue::valueAt(newValue, SubtitleQueue::EmbedFlag) == QLatin1String("true")) {
        // The entry and its equals go, the new one takes the found place.
        QStringList rest;
        int position = 0;
        // From A, B, C with B found, the rest is A, C and the position is 1, which gives A, new,
        // C. Entries equal to the old value can't stand before the found one, since they would
        // have matched first, so the position stays right.
        for (int i = 0; i < entries.size(); ++i) {
            if (i == found) {
                position = rest.size();
                continue;
            }
            if (entries.at(i) != oldValue)
                rest << entries.at(i);
        }
        // The test for an empty rest is needed: hasEmbeddedEntryForInput would read an empty list
        // as the current queue, which still holds the old entry. A single burned-in entry could
        // then not be modified, because it would collide with itself.
        if (!rest.isEmpty() && hasEmbeddedEntryForInput(rest)) {
            sendMessage(POPUP, tr("Subtitle queue can't include multiple subtitles which get embedded into the same "
                                  "source without the avisynth extension!")
                                   + QStringLiteral("\r\n") + QStringLiteral("\r\n -> ") + tr("Modifications got ignored!"));
            return;
        }
        rest.insert(position, newValue);
        entries = rest;
    } else {
        // Whole entries only: the old text inside another entry is not it.
        for (int i = 0; i < entries.size(); ++i) {
            // The found entry is replaced even if it merely contains the old text; other entries
            // have to equal it.
            if (i == found || entries.at(i) == oldValue)
                entries[i] = newValue;
        }
    }
    // Written to the field, not to the list: this is the opposite direction to
    // refreshSubtitleQueue.
    m_mediator->setValue(QStringLiteral("subtitleQueue"), SubtitleQueue::joinEntries(entries));
}

// -------------------------------------------------------------- colours

void VdxSubtitleTab::on_selectAssColorPushButton_clicked()
{
    // The colour buttons differ just in the setter they pass on; the setter decides which field
    // receives the chosen colour.
    chooseColor(&VdxSubtitleTab::setAssColor);
}

void VdxSubtitleTab::on_selectAssBorderColorPushButton_clicked()
{
    chooseColor(&VdxSubtitleTab::setAssBorderColor);
}

void VdxSubtitleTab::on_assSecondaryColorPushButton_clicked()
{
    chooseColor(&VdxSubtitleTab::setAssSecondaryColor);
}

void VdxSubtitleTab::on_assBackgroundColorPushButton_clicked()
{
    chooseColor(&VdxSubtitleTab::setAssBackgroundColor);
}

// Like the other three setters, this writes the field and leaves the widgets alone; the line edit
// and button bound to the field follow it through the mediator.
void VdxSubtitleTab::setAssColor(const QColor &color)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("assPrimaryColor"), colorText(color));
}

// The form says border, the model says outline: both mean "assOutlineColor".
void VdxSubtitleTab::setAssBorderColor(const QColor &color)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("assOutlineColor"), colorText(color));
}

void VdxSubtitleTab::setAssSecondaryColor(const QColor &color)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("assSecondaryColor"), colorText(color));
}

void VdxSubtitleTab::setAssBackgroundColor(const QColor &color)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("assBackgroundColor"), colorText(color));
}

// --------------------------------------------------------- extraction page

void VdxSubtitleTab::on_selectInputPushButton_clicked()
{
    if (!m_mediator)
        return;
    const QString start = getStartPath(getFolder(m_mediator->getString(QStringLiteral("currentSubtitlePath"))));
    const QString file = presenter()->getOpenFileName(parentWidget(), tr("Select input file"), start,
                                                      tr("Input") + QStringLiteral(" (*.*)"));
    if (file.isEmpty())
        return;
    // The path is read anew for each run and set before the start, so a change in the global
    // settings counts from the next file on.
    m_analyser->setToolPath(QStringLiteral("MediaInfo"), globalText(QStringLiteral("MediaInfo")));
    m_analyser->start(file);
}

void VdxSubtitleTab::analyserFinished()
{
    sendMessage(INFO, tr("subtitle analyser finished"));
    if (!m_mediator)
        return;
    bool isNumber = false;
    // "2" gives 2; a missing or unreadable count gives 0. A failed run counts as 0 too, even if it
    // left a number behind.
    int count = m_analyser->value(QStringLiteral("Subtitle count")).toInt(&isNumber, 10);
    if (!isNumber || m_analyser->runFailed())
        count = 0;
    // A failure that was already reported isn't shown a second time. The "found no subtitles"
    // message below is kept for runs that succeeded, so a failure isn't mistaken for a file
    // without subtitles.
    if (m_analyser->runFailed() && !m_analyser->failureReported())
        sendMessage(ERROR, m_analyser->failureReason());
    if (count > 0) {
        // File and stream descriptions are set or cleared as a pair, because the extract button
        // picks a description by number and applies it to this file.
        m_mediator->setValue(QStringLiteral("externalSubtitle"), m_analyser->input());
        m_mediator->setValue(QStringLiteral("externalSubInfos"), m_analyser->value(QStringLiteral("Subtitles")));
    } else {
        if (!m_analyser->runFailed())
            sendMessage(POPUP, tr("Found no subtitles to extract!"));
        m_mediator->setValue(QStringLiteral("externalSubtitle"), QString());
        m_mediator->setValue(QStringLiteral("externalSubInfos"), QString());
    }
    // Enabled last, when the fields the button reads are filled.
    m_mediator->setEnabled(QStringLiteral("extractButton"), count > 0);
}

void VdxSubtitleTab::on_extractSubtitlePushButton_clicked()
{
    if (!m_mediator)
        return;
    // Counts from 1, with 0 or less meaning that no stream is chosen.
    const int number = m_mediator->getInt(QStringLiteral("externalSubNumber"));
    if (number <= 0)
        return;
    const QString file = m_mediator->getString(QStringLiteral("externalSubtitle"));
    // Empty parts are kept, so a stream without a description still takes up its number. With
    // three descriptions, number 2 reads index 1.
    const QStringList infos =
        m_mediator->getString(QStringLiteral("externalSubInfos")).split(SubtitleQueue::entrySeparator(), Qt::KeepEmptyParts);
    if (number > infos.size())
        return; // the rules keep the number within the streams found
    const QString description = infos.at(number - 1);
    if (!m_extractor) {
        sendMessage(ERROR, tr("Subtitle extractor hasn't been set!"));
        return;
    }
    // Noted just after the extractor was found, so a click that can't extract anything doesn't
    // change the start folder of later file dialogs.
    if (!file.isEmpty()) {
        m_extractedSubtitleFor << file;
        sendMessage(LOG, QStringLiteral("adding to m_extractedSubtitleFor(1)"), file);
    }
    extractFromFile(file, description);
}

void VdxSubtitleTab::extractingSubtitleStart()
{
    sendMessage(INFO, tr("Subtitle extraction started,..."));
    sendMessage(GUI, QStringLiteral("VdxSubtitleTab::extractingSubtitleStart"));
    // Locks the window until extractingSubtitleEnd sends the counterpart; a start must therefore
    // be followed by an end, whether the run succeeds or not.
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
}

// Serves finished and aborted runs alike; an aborted one arrives with an empty name. The file
// isn't added to the queue here.
void VdxSubtitleTab::extractingSubtitleEnd(QString name, bool embeded)
{
    sendMessage(LOG, tr("extracted: %1, embedded").arg(name), embeded);
    sendMessage(GUI, QStringLiteral("VdxSubtitleTab::extractingSubtitleEnd"));
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
}

// ------------------------------------------------------------------ pages

void VdxSubtitleTab::on_subtitleListWidget_currentTextChanged(const QString &currentText)
{
    // When the last row is taken out, the list announces the empty text while it still counts that
    // row. One row and no text thus means that the list is about to be empty, and the hint image
    // is shown.
    setQueueImage(m_ui->subtitleListWidget->count() == 1 && currentText.isEmpty());
}

void VdxSubtitleTab::on_importExtractStackedWidget_currentChanged(int index)
{
    Q_UNUSED(index)
    const QWidget *page = m_ui->importExtractStackedWidget->currentWidget();
    // The index isn't needed: the title is looked up by the page's object name, so reordering the
    // pages in the form doesn't mix up the titles.
    const QString title = page ? pageTitle(page->objectName()) : QString();
    m_pageLabel->setText(QLatin1Char('(') + title + QLatin1Char(')'));
    if (m_pageLabel->parentWidget())
        m_pageLabel->parentWidget()->adjustSize();
    if (!m_mediator)
        return;
    // A page change made by the mediator itself (it shows "importExtract")
    // would be dropped by its update guard: written once it is done.
    if (m_mediator->isUpdating())
        QTimer::singleShot(0, this, [this, title] {
            // Tested again, since this runs from the event loop later. The timer has the tab as
            // its context, so nothing runs if the tab is gone by then.
            if (m_mediator)
                m_mediator->setValue(QStringLiteral("menus"), title);
        });
    else
        m_mediator->setValue(QStringLiteral("menus"), title);
}

void VdxSubtitleTab::on_menuComboBox_currentIndexChanged(const QString &value)
{
    // Closes the circle between menu and page: "menus" sets this box, the box sets
    // "importExtract", and that shows the page. It comes to rest because a stacked widget
    // announces a change just when the page really differs.
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("importExtract"), value == tr("Extract") ? 1 : 0);
}

void VdxSubtitleTab::on_showSubtitlesCheckBox_toggled(bool checked)
{
    // The state passed in is ignored; updatePreviewIcon reads the model's field instead, as it
    // also does when called from setIcons.
    Q_UNUSED(checked)
    updatePreviewIcon();
}
