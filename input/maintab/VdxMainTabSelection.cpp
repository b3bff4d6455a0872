// The input tab's stream, chapter, angle and title selection, the enabling
// of the selection controls, and the tab's actions: cut range, queue,
// restriction, profile combination, output file and extracted subtitles.

#include "input/maintab/VdxMainTab.h"

#include "core/gui/ButtonIcons.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/TimeCodeConversion.h"
#include "input/maintab/InputStatisticsView.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"

#include "ui_VdxMainTab.h"

#include <QIcon>

// ================================================================ streams

void VdxMainTab::selectVideostream(int video)
{
    // Without inputs or a current container the call is dropped without a word; a container that
    // has no video stream gets the popup below.
    if (m_inputs.isEmpty() || !m_currentContainer)
        return;
    const int count = int(m_currentContainer->videoStreams().size());
    if (count == 0) {
        sendMessage(POPUP, tr("No video streams in current container!"));
        return;
    }
    // The number is zero-based here: with two streams, 0 and 1 are accepted, while 2 and -1 reach
    // the error message.
    if (video >= 0 && video < count) {
        showVideoStatistics(video);
        emit currentVideo(video);
        return;
    }
    sendMessage(ERROR, MessageText(tr("There's no video stream number: %1")).arg(video));
}

// The spin box counts from 1 and uses 0 for no video, so a value of 3 selects stream index 2. The
// value is stored and the old video statistics are cleared first; the selection then fills the
// panel again.
void VdxMainTab::on_currentVideoSpinBox_valueChanged(int value)
{
    if (!m_mediator)
        return;
    const QString input = m_mediator->getString(QStringLiteral("input"));
    // A raw video file keeps video handling on even at 0; for other inputs 0 switches it off.
    const bool handled = isRawVideoFile(input) || value != 0;
    sendMessage(GUI, QStringLiteral("videoHandling"), handled);
    m_mediator->setEnabled(QStringLiteral("videoHandling"), handled);
    // Stored before the selection below, so a receiver of currentVideo that reads the model finds
    // the new number.
    m_mediator->setValue(QStringLiteral("currentVideoTitle"), value);
    if (m_avStats)
        m_avStats->clearVideoStats();
    // The test for video streams comes before the call, so that a container without them does not
    // raise selectVideostream's popup merely because the spin box changed.
    if (value > 0 && !m_inputs.isEmpty() && m_currentContainer && !input.isEmpty()
        && !m_currentContainer->videoStreams().isEmpty())
        selectVideostream(value - 1);
}

// Takes the text of a list entry, cuts it at the first " - " and turns the number before it into
// an index: "2 - eng - ac3" becomes "2" and then index 1.
void VdxMainTab::selectAudiostream(const QString &audio)
{
    sendMessage(GUI, QStringLiteral(" select audio stream"), audio);
    bool clear = false;
    // Three different reasons lead to one outcome, cleared audio statistics. They are told apart
    // for the trace alone.
    if (audio.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> selectAudiostream value is empty."));
        clear = true;
    } else if (m_inputs.isEmpty()) {
        sendMessage(GUI, QStringLiteral(" -> selectAudiostream inputs is empty."));
        clear = true;
    } else if (!m_currentContainer) {
        sendMessage(GUI, QStringLiteral(" -> selectAudiostream m_currentContainer ins NULL."));
        clear = true;
    }
    if (clear) {
        if (m_avStats)
            m_avStats->clearAudioStats();
        return;
    }
    QString number = audio;
    const int separator = number.indexOf(QLatin1String(" - "));
    if (separator >= 0)
        number.truncate(separator);
    sendMessage(GUI, QStringLiteral("  selecting"), number);
    const int index = number.trimmed().toInt() - 1;
    const int count = int(m_currentContainer->audioStreams().size());
    if (count == 0)
        return;
    // Entries are numbered from 1; 0 or no number names no stream.
    if (index >= 0 && index < count) {
        if (m_avStats)
            m_avStats->showAudioStream(index);
        emit currentAudio(index);
        return;
    }
    sendMessage(ERROR, MessageText(tr("There's no audio stream number: %1")).arg(index));
}

// Needs a current container. When it has no video stream, videoCount becomes 0 and chapterCount
// keeps the value the caller gave it.
void VdxMainTab::currentVideoChapterCount(int &videoCount, int &chapterCount)
{
    const QList<StreamNode *> streams = m_currentContainer->videoStreams();
    videoCount = int(streams.size());
    if (videoCount == 0)
        return;
    int video = m_mediator ? m_mediator->getInt(QStringLiteral("currentVideoTitle")) : 0;
    if (video < 0)
        sendMessage(ERROR, MessageText(tr("VideoStreamNumber: %1")).arg(video));
    // The stored title counts from 1 and may be larger than this container allows: with two
    // streams, title 5 gives min(4, 1) = 1, the last one. Zero and negative titles fall back to
    // the first stream.
    const int index = video > 0 ? qMin(video - 1, videoCount - 1) : 0;
    chapterCount = streams.at(index)->getValue(QStringLiteral("Chapter count")).trimmed().toInt();
}

// A range needs at least two chapters, so a count of 0 or 1 disables both pairs of controls.
// Blu-ray input blocks the button that encodes each chapter but leaves the range controls alone.
void VdxMainTab::enableChapterControls(bool active, int chapterCount, bool blurayInput)
{
    sendMessage(GUI, QStringLiteral(" chapter count"), chapterCount);
    const bool on = active && chapterCount > 1;
    if (m_mediator) {
        m_mediator->setEnabled(QStringLiteral("currentChapterEnd"), on);
        m_mediator->setEnabled(QStringLiteral("currentChapterStart"), on);
    }
    ui->encodeEachChapterPushButton->setEnabled(on && !blurayInput);
    if (m_mediator) {
        m_mediator->setEnabled(QStringLiteral("selectionStart"), on);
        m_mediator->setEnabled(QStringLiteral("selectionEnd"), on);
    }
}

void VdxMainTab::updateSourceTitleControls(bool active, bool blurayInput)
{
    const bool dvd = m_mediator && m_mediator->getBool(QStringLiteral("DVDSupport"));
    ui->TitleLabel->setText((dvd || blurayInput ? tr("Title") : tr("Source")) + QLatin1Char(':'));
    sendMessage(GUI, QStringLiteral(" input container count"), int(m_inputs.size()));
    // With a single input there is nothing to choose from, so the source selection needs two or
    // more.
    if (m_mediator)
        m_mediator->setEnabled(QStringLiteral("currentSourceTitle"), active && m_inputs.size() > 1);
}

// The subtitle choice needs a video stream as well as a subtitle stream. Its enabled state matters
// beyond looks: on_extractSubtitlePushButton_clicked asks the mediator for it and starts no run
// while it is off.
void VdxMainTab::enableSubtitleControls(bool active, int videoCount)
{
    if (!m_mediator || !m_currentContainer)
        return;
    const int subtitles = int(m_currentContainer->subtitleStreams().size());
    const bool on = active && videoCount > 0 && subtitles > 0;
    m_mediator->setEnabled(QStringLiteral("currentSubtitleTitle"), on);
    // Choosing all subtitles by hand is also disabled while autoAddAllSubtitle is set.
    m_mediator->setEnabled(QStringLiteral("allSubtitles"), on && !m_mediator->getBool(QStringLiteral("autoAddAllSubtitle")));
}

void VdxMainTab::adjustAngleStack(int pos)
{
    ui->angleStackedWidget->setCurrentIndex(pos);
}

void VdxMainTab::on_showSubtitlesCheckBox_toggled(bool checked)
{
    updatePreviewButtonIcon();
    emit showSubtitles(checked);
}

// The icon follows subtitleInPreview in the model, not the state passed to the checkbox slot.
void VdxMainTab::updatePreviewButtonIcon()
{
    if (m_iconsDisabled || !m_mediator)
        return;
    const QString icon = m_mediator->getBool(QStringLiteral("subtitleInPreview"))
                             ? QStringLiteral("previewSubs.png")
                             : QStringLiteral("preview.png");
    m_mediator->setButtonIcon(ui->previewPushButton, ButtonIcons::icon(icon), 1.0, 1.0);
}

void VdxMainTab::on_encodeEachChapterPushButton_clicked()
{
    if (m_mainMediator)
        m_mainMediator->encodeEachChapter(m_currentContainer);
}

// ========================================= the statistics panel and model

void VdxMainTab::resetStatistics()
{
    if (m_mediator) {
        m_mediator->setElements(QStringLiteral("currentAudioTitle"), QStringList());
        m_mediator->setElements(QStringLiteral("currentSubtitleTitle"), QStringList());
    }
    if (m_avStats)
        m_avStats->resetAll();
}

// Shows one video stream, given by zero-based index, and adapts the angle and chapter controls to
// it. A bad index returns before anything changes, so the panel of the previous stream stays.
void VdxMainTab::showVideoStatistics(int index)
{
    if (!m_currentContainer)
        return;
    const QList<StreamNode *> streams = m_currentContainer->videoStreams();
    if (index < 0 || index >= streams.size())
        return;
    if (m_avStats)
        m_avStats->showVideoStream(index);
    // An absent or non-numeric "Angles" value converts to 0 and counts as no choice of angle. A
    // value of 3 gives the range 1 to 3 and page 0 of the stack; 0 or 1 gives page 1 and leaves
    // the old limits in place.
    const int angles = streams.at(index)->getValue(QStringLiteral("Angles")).trimmed().toInt();
    if (m_mediator && angles >= 2) {
        m_mediator->setMinimum(QStringLiteral("videoAngle"), 1);
        m_mediator->setMaximum(QStringLiteral("videoAngle"), angles);
    }
    adjustAngleStack(angles < 2 ? 1 : 0);
    // The chapter count belongs to the video stream, so the chapter selection has to be adjusted
    // again after a change of stream.
    if (m_mainMediator)
        m_mainMediator->adjustChapterSelection(m_currentContainer);
}

// ================================================================ actions

void VdxMainTab::on_restrictCheckBox_toggled(bool value)
{
    // An empty string is how restrictTo says that no restriction applies; it is also sent when
    // there is no model to read the value from.
    if (!value || !m_mediator) {
        emit restrictTo(QString());
        return;
    }
    const QString restriction = m_mediator->getString(QStringLiteral("restrictValue"));
    // The model holds the word as shown in the user's language, hence the comparison with the
    // translated "none".
    if (restriction.isEmpty() || restriction == MainTabModel::translated("none"))
        emit restrictTo(QString());
    else
        emit restrictTo(restriction);
}

// Both edits keep the milliseconds, so the same time gives the same cut
// point at either end of the range.
void VdxMainTab::on_startTimeEdit_timeChanged(const QTime &time)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("cutStartTime"), timeToSeconds(time));
}

void VdxMainTab::on_endTimeEdit_timeChanged(const QTime &time)
{
    if (m_mediator)
        m_mediator->setValue(QStringLiteral("cutEndTime"), timeToSeconds(time));
}

void VdxMainTab::on_endTimeEdit2_timeChanged(const QTime &time)
{
    on_endTimeEdit_timeChanged(time);
}

void VdxMainTab::on_addToQueuePushButton_clicked()
{
    sendMessage(GUI, QStringLiteral("Add job to queue,..."));
    emit addJobToQueue();
}

void VdxMainTab::on_startQueuePushButton_clicked()
{
    emit startQueue();
}

void VdxMainTab::on_applyAvPushButton_clicked()
{
    emit applyAvCombo(ui->avCombosComboBox->currentText());
}

void VdxMainTab::on_outputPushButton_clicked()
{
    if (m_mainMediator)
        m_mainMediator->setOutputFile(this, m_defaultOutputPath);
}

void VdxMainTab::addExtractedSubtitleToQueue(const QString &path, bool embed)
{
    if (!m_extractAddSubtitle) {
        sendMessage(LOG, htmlBold(tr("m_extractAddSubtitle(1) is false -> subtitles were only extracted subtitles,...")));
        return;
    }
    sendMessage(LOG, QLatin1String(" -> ") + MessageText(tr("adding %1 subtitle to queue(1)")).arg(path));
    emit addToSubtitleQueue(path, embed);
}

// Either a typed output path or a default folder will do. The "+" button asks this first, because
// its extraction needs a place to write to.
bool VdxMainTab::hasOutputFolder() const
{
    if (!m_mediator)
        return false;
    return !m_mediator->getString(QStringLiteral("output")).isEmpty()
           || !m_mediator->getString(QStringLiteral("defaultOutputDir")).isEmpty();
}
