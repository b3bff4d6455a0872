/*
 * Ties the widgets of the tag form to named fields of a mediator and turns button clicks into
 * calls on it. The constructor builds the form. init then stores the mediator, excludes fields
 * according to "saveTags" and binds each widget in its table to a field name. The click slots read
 * little themselves: they fetch the mediator through tagMediator and pass on a kind, a row or a
 * start folder. Choosing a cover also needs the global model, so setGlobalModel has to come before
 * that button can do anything.
 */
#include "chapters/tags/VdxTagTab.h"

#include "ui_VdxTagTab.h"

#include "chapters/tags/TagModel.h"
#include "chapters/tags/TagModelMediator.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

VdxTagTab::VdxTagTab(QWidget *parent)
    : VdxTabWidget(parent)
    , m_ui(new Ui::VdxTagTabClass)
{
    // Resources in a static library may not be registered unless this macro names them, and ":/"
    // paths into them would then not resolve. It runs before the form is built.
    Q_INIT_RESOURCE(chapters);
    // Set before setupUi, because the generated form code gives the widget a name only if it has
    // none yet.
    setObjectName(QStringLiteral("VdxTagTab"));
    setupUi();
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
VdxTagTab::~VdxTagTab() = default;

void VdxTagTab::setupUi()
{
    // The generated code also connects the on_<widget>_<signal> slots by object name, so renaming
    // a widget or a slot on one side alone drops the connection without a compile error.
    m_ui->setupUi(this);
}

// Gives null when no mediator is set or it is of another kind, so callers test the result before
// use.
TagModelMediator *VdxTagTab::tagMediator() const
{
    return qobject_cast<TagModelMediator *>(m_mediator);
}

void VdxTagTab::init(ModelGuiMediator *mediator)
{
    // Stored before the check: after init(nullptr) the buttons do nothing instead of using an
    // earlier mediator.
    m_mediator = mediator;
    if (!mediator) {
        sendMessage(ERROR, tr("TagTab->init called with empty mediator!"));
        return;
    }
    // The tag model re-decides about the list whenever "saveTags" changes.
    m_mediator->excludeFields(TagModel::excludedFieldsFor(m_mediator->getBool(QStringLiteral("saveTags"))));
    sendMessage(GUI, QStringLiteral("Connected tag to mediator,..."));
    // Pairs a field name with its widget. A check box such as "videoName" has its value in a
    // second field, "videoNameTag". The remove, add container and choose cover buttons are absent
    // and work through their slots alone.
    const QList<QPair<const char *, QObject *>> bindings = {
        {"videoAdd", m_ui->addVideoTagPushButton},
        {"audioAdd", m_ui->addAudioTagPushButton},
        {"subtitleAdd", m_ui->addSubtitleTagPushButton},
        {"containerGroup", m_ui->containerGroupBox},
        {"videoName", m_ui->videoTitleCheckBox},
        {"videoNameTag", m_ui->videoTitleLineEdit},
        {"videoLanguage", m_ui->videoLanguageCheckBox},
        {"videoLanguageTag", m_ui->videoLanguageComboBox},
        {"audioName", m_ui->audioTitleCheckBox},
        {"audioNameTag", m_ui->audioTitleLineEdit},
        {"audioLanguage", m_ui->audioLanguageCheckBox},
        {"audioLanguageTag", m_ui->audioLanguageComboBox},
        {"subtitleName", m_ui->subtitleTitleCheckBox},
        {"subtitleNameTag", m_ui->subtitleTitleLineEdit},
        {"subtitleLanguage", m_ui->subtitleLanguageCheckBox},
        {"subtitleLanguageTag", m_ui->subtitleLanguageComboBox},
        {"containerName", m_ui->containerNameCheckBox},
        {"containerNameTag", m_ui->containerNameLineEdit},
        {"containerGenre", m_ui->containerGenreCheckBox},
        {"containerGenreTag", m_ui->containerGenreLineEdit},
        {"containerComment", m_ui->containerCommentCheckBox},
        {"containerCommentTag", m_ui->containerCommentLineEdit},
        {"containerCover", m_ui->containerCoverCheckBox},
        {"containerCoverTag", m_ui->containerCoverLineEdit},
        {"taggingList", m_ui->taggingListWidget},
        {"untaggedAudioStreams", m_ui->audioComboBox},
        {"untaggedSubtitleStreams", m_ui->subtitleComboBox},
        {"untaggedVideoStreams", m_ui->videoComboBox},
        {"autoAddContainer", m_ui->autoAddContainerTagsCheckBox},
    };
    for (const auto &binding : bindings)
        addUiElementForField(QLatin1String(binding.first), binding.second);
}

void VdxTagTab::setIcons()
{
    if (m_iconsDisabled) {
        adjustSize();
        return;
    }
    const QString add = QStringLiteral(":/resources/buttons/addToList.png");
    applyButtonIcons({{m_ui->addVideoTagPushButton, add},
                      {m_ui->addAudioTagPushButton, add},
                      {m_ui->addSubtitleTagPushButton, add},
                      {m_ui->addContainerTagPushButton, add},
                      {m_ui->removeTagPushButton, QStringLiteral(":/resources/buttons/remove.png")}});
}

void VdxTagTab::setQueueImage(bool show)
{
    setBackgroundImage(show, m_ui->taggingListWidget, QStringLiteral(":/resources/tagQueue.png"));
}

void VdxTagTab::on_removeTagPushButton_clicked()
{
    // With no current row this passes -1 on to removeTag.
    if (TagModelMediator *mediator = tagMediator())
        mediator->removeTag(m_ui->taggingListWidget->currentRow());
}

void VdxTagTab::on_addAudioTagPushButton_clicked()
{
    // The kind is the literal word that leads a list entry, so it is not translated.
    if (TagModelMediator *mediator = tagMediator())
        mediator->addStreamTag(QStringLiteral("Audio"));
}

void VdxTagTab::on_addVideoTagPushButton_clicked()
{
    if (TagModelMediator *mediator = tagMediator())
        mediator->addStreamTag(QStringLiteral("Video"));
}

void VdxTagTab::on_addSubtitleTagPushButton_clicked()
{
    if (TagModelMediator *mediator = tagMediator())
        mediator->addStreamTag(QStringLiteral("Subtitle"));
}

void VdxTagTab::on_addContainerTagPushButton_clicked()
{
    if (TagModelMediator *mediator = tagMediator())
        mediator->addContainerTag();
}

void VdxTagTab::on_containerCoverPushButton_clicked()
{
    TagModelMediator *mediator = tagMediator();
    if (!m_globalModel || !mediator)
        return;
    // The input's own folder comes first; "defaultInputPath" is read only if that is empty.
    QString folder = getFolder(m_globalModel->getString(QStringLiteral("videoInput")));
    if (folder.isEmpty())
        folder = m_globalModel->getString(QStringLiteral("defaultInputPath"));
    mediator->selectCover(this, folder);
}

void VdxTagTab::on_containerCoverCheckBox_toggled(bool checked)
{
    // toggled fires only on a change, whether by the user or from code, so this does not set the
    // button's initial state.
    m_ui->containerCoverPushButton->setEnabled(checked);
}

void VdxTagTab::on_taggingListWidget_currentTextChanged(const QString &currentText)
{
    // One blank row counts as an empty list: count 1 with "" shows the picture, count 1 with
    // "Video;..." hides it.
    setQueueImage(m_ui->taggingListWidget->count() == 1 && currentText.isEmpty());
}
