// The input tab after the collector has reported: the tree becomes the
// tab's containers, the analysed sources are walked one after another with
// their automatic routines, and the analysis ends with the controls enabled
// and the interface lock released.

#include "input/maintab/VdxMainTab.h"

#include "core/CommandText.h"
#include "core/gui/ModelGuiMediator.h"
#include "core/helpers/Languages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/collectors/DVDTitleSelector.h"
#include "input/collectors/VdxInfoCollector.h"
#include "input/maintab/InputStatisticsView.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"

#include "ui_VdxMainTab.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QMetaMethod>
#include <QSet>
#include <QSignalBlocker>

namespace {

// The model keeps "input" and "output" as lists joined with this text. The code below splits and
// joins them through this helper, so entry i of one list can be matched with entry i of the other.
QString inputSeparator()
{
    return CommandText::fieldSeparator();
}

// The stored choice is the text shown to the user, so "no language" has to be compared in its
// translated form; an empty value counts as no choice too.
bool isLanguageChoice(const QString &value)
{
    return !value.isEmpty() && value != MainTabModel::translated("none");
}

} // namespace

// ============================================================ the result

void VdxMainTab::analyserFinished(DataNode *infos)
{
    // Takes the collector's result. A tree goes on to handleAnalyzerOutput; null means there is
    // nothing to walk, so the old sources are released, the model is emptied and the interface
    // lock is given back through endAnalysisWithoutResult.
    sendMessage(INFO, QStringLiteral(" analyser finished, infos == NULL"), infos == nullptr);
    sendProgress(0, QString());
    if (infos) {
        handleAnalyzerOutput(infos);
    } else {
        releaseInputs();
        // The output name goes with the input only when names are generated; with that setting
        // off, the user's own output stays as it is.
        if (m_mediator && m_mediator->getBool(QStringLiteral("generateOutputName")))
            m_mediator->setValue(QStringLiteral("output"), QString());
        if (m_avStats)
            m_avStats->resetInfos();
        if (m_mediator)
            m_mediator->setValue(QStringLiteral("input"), QString());
        endAnalysisWithoutResult();
    }
    // Settings that changed while the collector ran apply from now on; the
    // reporting collector is deleted later, after its signal.
    if (m_collectorRebuildPending)
        rebuildCollector();
}

// Ends an analysis without a walk. The flag is saved before it is cleared, so a second call, or a
// call while no analysis runs, emits no finishedAnalyzing. Listeners already see
// isAnalyzingInput() as false when the signal reaches them.
void VdxMainTab::endAnalysisWithoutResult()
{
    const bool wasAnalyzing = m_analyzingInput;
    m_analyzingInput = false;
    // -1 marks the walk as over: autoHandling falls to its default case and selectContainerDone no
    // longer tries to finish the analysis.
    m_autoHandlingStep = -1;
    unlockGui();
    // An analysis that found nothing usable still ends, for whoever waits on it.
    if (wasAnalyzing)
        emit finishedAnalyzing();
}

// Turns the tree into sources and starts the walk. The previous sources are released before the
// title is chosen, so a refused title choice leaves the tab without sources rather than with the
// old ones.
void VdxMainTab::handleAnalyzerOutput(DataNode *infos)
{
    sendMessage(INFO, QStringLiteral("handleAnalyzerOutput"));
    releaseInputs();
    if (m_avStats)
        m_avStats->resetInfos();
    // The order of these tests matters: chooseDvdTitle runs last, when the tree and the mediator
    // are known to exist.
    if (!infos || !m_mediator || !chooseDvdTitle(infos)) {
        endAnalysisWithoutResult();
        return;
    }
    const bool empty = convertDataNodeToContainer(infos);
    startInputAutoRoutines(empty);
}

// Returns true to go on and false to end the analysis. Without DVD input nothing is chosen and the
// title stays 1. The number counts from 1 and is used again in inputAnalysisIsfinished, which
// shows that title at the end.
bool VdxMainTab::chooseDvdTitle(DataNode *infos)
{
    m_dvdTitle = 1;
    if (!m_mediator || !m_mediator->getBool(QStringLiteral("DVDSupport")))
        return true;
    m_dvdTitleSelector->setInfos(infos);
    m_dvdTitle = m_dvdTitleSelector->getTitleByMethod(m_mediator->getString(QStringLiteral("autoDVDSelect")));
    // -1 is the selector's answer for "no title"; its own reason is preferred to the general
    // message when it gives one.
    if (m_dvdTitle == -1) {
        const QString reason = m_dvdTitleSelector->noTitleReason();
        sendMessage(ERROR, reason.isEmpty() ? tr("Title selection, returned no title!") : reason);
        resetStatistics();
        return false;
    }
    return true;
}

// Returns true when no source came out of the tree, the opposite sense of chooseDvdTitle. The old
// list is overwritten here without deleting its containers, so releaseInputs has to run before, as
// handleAnalyzerOutput does.
bool VdxMainTab::convertDataNodeToContainer(DataNode *infos)
{
    sendMessage(GUI, QStringLiteral("convertDataNodeToContainer"));
    QList<ContainerNode *> containers;
    if (m_mainMediator && infos) {
        // The text of the root node decides how the tree is read: as the titles of one DVD or as a
        // list of analysed files.
        if (infos->value() == QLatin1String("DVD Structure Information"))
            containers = m_mainMediator->insertDvdTitles(infos);
        else
            containers = m_mainMediator->insertFileData(infos);
    }
    // The tab owns the sources until the next input replaces them
    // (releaseInputs).
    for (ContainerNode *container : qAsConst(containers))
        container->setParent(this);
    m_inputs = containers;
    // The sources of a DVD tree are titles of one input, not entries of the input list, so
    // matching them by path would make no sense there.
    if (infos && infos->value() != QLatin1String("DVD Structure Information"))
        dropUnanalysedInputs();
    // The address of the member list is handed out here and in the signal below, not a temporary.
    // A receiver that keeps the pointer therefore sees later changes, such as the clearing in
    // releaseInputs.
    if (m_avStats)
        m_avStats->setInputs(&m_inputs);
    emit currentInputs(&m_inputs);
    return m_inputs.isEmpty();
}

// Inputs the analysis dropped (no streams, the analyser failed) leave the
// input list, and their outputs with them: the sources and the output names
// are paired by position, so a gap would give each later source the output
// name of the one before it.
void VdxMainTab::dropUnanalysedInputs()
{
    if (!m_mediator)
        return;
    // Sources are matched to list entries by their exact path text. A path that was entered twice
    // stays twice, since both entries find the same element of the set.
    QSet<QString> analysed;
    for (const ContainerNode *container : qAsConst(m_inputs))
        analysed.insert(container->input());
    const QStringList inputs = m_mediator->getString(QStringLiteral("input")).split(inputSeparator());
    const QStringList outputs = m_mediator->getString(QStringLiteral("output")).split(inputSeparator());
    // Outputs are filtered only if there is one per input. With inputs a, b, c and outputs x, y,
    // z, losing b leaves a, c and x, z. With a single output for three inputs, the output is left
    // untouched.
    const bool paired = outputs.size() == inputs.size();
    QStringList keptInputs;
    QStringList keptOutputs;
    for (int i = 0; i < inputs.size(); ++i) {
        if (!analysed.contains(inputs.at(i)))
            continue;
        keptInputs << inputs.at(i);
        if (paired)
            keptOutputs << outputs.at(i);
    }
    // Nothing is written when no entry was dropped, and also when none matched: the list is never
    // emptied here. An analysis without sources is dealt with in handleMissingContainer, which
    // clears "input" itself.
    if (keptInputs.size() == inputs.size() || keptInputs.isEmpty())
        return;
    m_mediator->setValue(QStringLiteral("input"), keptInputs.join(inputSeparator()));
    if (paired)
        m_mediator->setValue(QStringLiteral("output"), keptOutputs.join(inputSeparator()));
}

// Called when the walk has no source to start with. While a routine still counts as active it
// returns without touching the input or the lock; otherwise it reports the error, clears the input
// and ends the analysis.
void VdxMainTab::handleMissingContainer()
{
    if (m_autoCropChecking || m_subtitleExtracting || m_audioRoutineCheck != 0) {
        sendMessage(GUI, QStringLiteral(
                             "Not resetting input due to container == NULL since analysis is still running,..."));
        return;
    }
    if (!m_mediator)
        return;
    m_mediator->setMaximum(QStringLiteral("currentSourceTitle"), 0);
    // The field is read before "input" is cleared below, so the message can still name what was
    // opened. Escaping keeps a file name with "&" or "<" from being taken for markup.
    sendMessage(ERROR, tr("Couldn't find enough video/audio data in input!") + QLatin1String("\r\n")
                           + ui->inputLineEdit->text().toHtmlEscaped());
    m_mediator->setValue(QStringLiteral("input"), QString());
    endAnalysisWithoutResult();
}

QStringList VdxMainTab::inputAttachments() const
{
    QStringList attachments;
    for (const ContainerNode *container : m_inputs)
        attachments << container->attachments();
    return attachments;
}

// ============================================ the walk through the sources

void VdxMainTab::startInputAutoRoutines(bool empty)
{
    // Sets the range of source numbers and selects the first source. What follows is driven by
    // selectContainer and the routines' reports; without sources handleMissingContainer ends the
    // analysis instead.
    sendMessage(GUI, QStringLiteral(" container node is empty"), empty);
    sendMessage(GUI, QStringLiteral(" inputs is empty"), m_inputs.isEmpty());
    resetStatistics();
    if (empty || m_inputs.isEmpty()) {
        handleMissingContainer();
        return;
    }
    const int count = int(m_inputs.size());
    sendMessage(GUI, QStringLiteral("inputs count"), count);
    // The range first, so the walk can keep the source number in line.
    m_mediator->setMaximum(QStringLiteral("currentSourceTitle"), count);
    m_mediator->setMinimum(QStringLiteral("currentSourceTitle"), 1);
    sendMessage(GUI, QStringLiteral("Starting auto routines,..."));
    selectContainer(0); // the whole walk may run inside this call
    // A newly selected source already had both languages applied in selectStreamsOfContainer. This
    // pass works on whichever container is current once the call above has returned.
    const QString audioLanguage = m_mediator->getString(QStringLiteral("selectAudioWithLang"));
    if (isLanguageChoice(audioLanguage))
        selectAudioByLanguage(audioLanguage);
    const QString subtitleLanguage = m_mediator->getString(QStringLiteral("selectSubtitleWithLang"));
    if (isLanguageChoice(subtitleLanguage))
        selectSubtitleByLanguage(subtitleLanguage);
}

// Selects a source by its index from 0, both for the walk and for the user. The model's
// "currentSourceTitle" and the list of sources already handled count from 1, so index 0 is source
// 1 there. A source already selected is only announced again; another one goes through
// selectContainerStreams.
void VdxMainTab::selectContainer(int index)
{
    sendMessage(GUI, QStringLiteral("Setting current container index to"), index);
    // The audio state is 0 before the routines start, 2 while they run and 3 when they are done. A
    // finished state belongs to the previous source, so it goes back to 0; a running one stays and
    // leads to the refusal below.
    if (m_audioRoutineCheck == 3)
        m_audioRoutineCheck = 0;
    // The routines report without naming their source, and the report is credited to
    // m_currentAutoRoutineSource. Moving on while one runs would book its result on the wrong
    // source, so the selection is refused.
    if (m_autoCropChecking || m_subtitleExtracting || m_audioRoutineCheck > 0 || m_interlaceChecking) {
        sendMessage(GUI, QStringLiteral(" m_autoCropChecking"), m_autoCropChecking);
        sendMessage(GUI, QStringLiteral(" m_subtitleExtracting"), m_subtitleExtracting);
        sendMessage(GUI, QStringLiteral(" m_audioRoutineCheck"), m_audioRoutineCheck);
        sendMessage(GUI, QStringLiteral(" m_interlaceChecking"), m_interlaceChecking);
        sendMessage(ERROR, QLatin1String("selectContainer ") + QString::number(index)
                               + QLatin1String(" was called too early!"));
        return;
    }
    sendMessage(GUI, QStringLiteral("m_autoHandlingStep"), m_autoHandlingStep);
    // An index outside the list has no source to select. During an analysis it is taken as the end
    // of the walk, otherwise nothing happens.
    if (index < 0 || index >= m_inputs.size() || !m_mediator) {
        sendMessage(GUI, QStringLiteral("no container for index"), index);
        if (m_analyzingInput) {
            sendMessage(GUI, QStringLiteral("selectContainer(1) -> inputAnalysisIsfinished"));
            inputAnalysisIsfinished();
        }
        return;
    }
    ContainerNode *container = m_inputs.at(index);
    // For a DVD the source is named after its title, so "Title_3" puts "3" into "currentVTS".
    if (m_mediator->getBool(QStringLiteral("DVDSupport")))
        m_mediator->setValue(QStringLiteral("currentVTS"), container->input().remove(QStringLiteral("Title_")));
    {
        // The model names the selected source; the spin box shows it without
        // asking for the selection again.
        const QSignalBlocker blocker(ui->currentTitleSpinBox);
        m_mediator->setValue(QStringLiteral("currentSourceTitle"), index + 1);
    }
    if (container == m_currentContainer) {
        sendMessage(GUI, QLatin1String("container with index ") + QString::number(index)
                             + QLatin1String(" is already selected,..."));
        selectContainerDone();
        return;
    }
    // The list holds numbers from 1, hence index + 1. A source found in it gets its streams
    // selected again but its automatic routines do not run a second time.
    const bool isNew = !m_didAutoRoutinesForContainer.contains(index + 1);
    if (isNew) {
        sendMessage(LOG | GUI, MessageText(htmlBold(tr("starting auto routines for source number: %1"))).arg(index + 1));
        sendMessage(GUI, QLatin1String("Path: ") + container->source());
        // Step 1 means that the routines of a source are under way. A source seen before leaves
        // the step alone, so after the analysis it stays at -1.
        m_autoHandlingStep = 1;
    }
    // Has to be set before selectContainerStreams, which takes its container from this index and
    // not from a parameter.
    m_currentAutoRoutineSource = index;
    const bool discInput =
        m_mediator->getBool(QStringLiteral("DVDSupport")) || m_mediator->getBool(QStringLiteral("BluraySupport"));
    selectContainerStreams(isNew, discInput);
}

// Makes the source current and tells the other areas, then selects its streams and lets
// autoHandling decide how the walk goes on.
void VdxMainTab::selectContainerStreams(bool isNew, bool discInput)
{
    sendMessage(GUI, QStringLiteral("selectContainer (new) with index"), m_currentAutoRoutineSource);
    ContainerNode *container = m_inputs.at(m_currentAutoRoutineSource);
    // Reset here because selectSubtitlesAndChapters, which counts anew, is skipped for a source
    // without video; the count of the previous source would otherwise remain.
    m_subtitleStreamCount = 0;
    // Set before the signal below, so that a slot asking currentContainerNode() gets the new
    // source.
    m_currentContainer = container;
    const QList<StreamNode *> videos = container->videoStreams();
    const bool hasVideo = !videos.isEmpty();
    sendMessage(GUI, QStringLiteral(" -> has video"), hasVideo);
    if (m_avStats)
        m_avStats->setCurrentContainer(container);
    emit currentContainer(container);
    if (m_mainMediator)
        m_mainMediator->setCurrentAudioContainer(container);
    selectStreamsOfContainer(hasVideo, int(videos.size()), isNew);
    // Asked only after the streams are selected: audio routines that end inside their start signal
    // may already have finished the whole analysis, and then there is no walk left to continue.
    if (m_analyzingInput)
        autoHandling(discInput);
    else
        sendMessage(GUI, QStringLiteral(" -> input already analyzed -> skipping auto handling routines,.."));
}

// Selects chapters, video, subtitles and audio, in that order. As audio comes last, a subtitle
// extraction already marked as running holds the walk back even if the audio routines finish at
// once.
void VdxMainTab::selectStreamsOfContainer(bool hasVideo, int videoCount, bool isNew)
{
    if (!m_currentContainer || !m_mainMediator)
        return;
    // value(0) gives null for an empty list, so a source without video needs no check of its own
    // here.
    StreamNode *firstVideo = m_currentContainer->videoStreams().value(0);
    sendMessage(GUI, QStringLiteral(" -> set video stream for chapter infos"));
    m_mainMediator->setCurrentChapterInfos(hasVideo, firstVideo);
    sendMessage(GUI, QStringLiteral(" -> set current video stream"));
    m_mainMediator->setCurrentVideoInfos(hasVideo, videoCount);
    if (hasVideo && firstVideo)
        selectSubtitlesAndChapters(isNew, firstVideo->input());
    sendMessage(GUI, QStringLiteral(" -> set current audio container"));
    sendMessage(GUI, QStringLiteral(" -> set current audio stream"));
    m_mainMediator->setCurrentAudioContainer(m_currentContainer);
    const QString audioLanguage = m_mediator->getString(QStringLiteral("selectAudioWithLang"));
    // The language is looked up in the choices of "currentAudioTitle", so the audio container has
    // to be set first.
    if (isLanguageChoice(audioLanguage)) {
        sendMessage(GUI, QStringLiteral("  -> set audio by language"));
        selectAudioByLanguage(audioLanguage);
    }
    // Three cases: a source handled before starts nothing; while separate audio is analysed the
    // start is left to separateAudioGetsAnalysed; otherwise the routines start now. In the second
    // case the audio state is not 3, so routinesRunning keeps the walk waiting.
    if (!isNew) {
        sendMessage(GUI, QStringLiteral("-> Finished auto routines for current container,..."));
    } else if (m_separateAudioAnalyzing) {
        sendMessage(GUI, QStringLiteral("-> Waiting for separate audio analysis to finish,..."));
    } else {
        sendMessage(GUI, QString(45, QLatin1Char(' ')) + QLatin1String("AUTO AUDIO ROUTINES START(2),.."));
        if (isSignalConnected(QMetaMethod::fromSignal(&VdxMainTab::startAudioAutoRoutines))) {
            // Must be set before the signal. A directly connected slot may call
            // autoAudioRoutinesFinished during the emit, which accepts only state 2; set
            // afterwards, the 2 would overwrite the finished state 3 and the walk would never go
            // on.
            m_audioRoutineCheck = 2;
            emit startAudioAutoRoutines();
        } else {
            // No audio area listens: there is nothing to wait for.
            sendMessage(GUI, QStringLiteral(" -> no audio routines connected"));
            m_audioRoutineCheck = 3;
        }
    }
}

// Fills the subtitle and chapter choices of the current source; runs only for a source with video,
// whose path is used to look for subtitle files.
void VdxMainTab::selectSubtitlesAndChapters(bool isNew, const QString &videoInput)
{
    sendMessage(GUI, QStringLiteral(" -> select subtitle and chapters"));
    m_subtitleStreamCount = int(m_currentContainer->subtitleStreams().size());
    sendMessage(GUI, QStringLiteral(" -> subtitle count"), m_subtitleStreamCount);
    sendMessage(GUI, QStringLiteral(" -> set current subtitle container"));
    sendMessage(GUI, QStringLiteral(" -> m_autoHandlingStep"), m_autoHandlingStep);
    // Also for a source without subtitles: the choices of the previous
    // source must not stay.
    m_mainMediator->setCurrentSubtitleContainer(m_currentContainer);
    const bool disc =
        m_mediator->getBool(QStringLiteral("DVDSupport")) || m_mediator->getBool(QStringLiteral("BluraySupport"));
    // Subtitle files beside the input are considered only when the source has no subtitle streams
    // of its own and is not a disc. A disc without subtitles gets neither branch.
    if (m_subtitleStreamCount == 0 && !disc)
        addExternalSubtitles(videoInput);
    else if (m_subtitleStreamCount > 0)
        selectSubtitleAutoRoutines(isNew);
    sendMessage(GUI, QStringLiteral(" -> set current chapter container"));
    m_mainMediator->adjustChapterSelection(m_currentContainer);
}

// Applies the language choice on each visit, but extracts the subtitles only once per source.
void VdxMainTab::selectSubtitleAutoRoutines(bool isNew)
{
    sendMessage(GUI, QStringLiteral("selectSubtitle, autoRoutines"), isNew);
    const QString language = m_mediator->getString(QStringLiteral("selectSubtitleWithLang"));
    sendMessage(GUI, QStringLiteral(" selectSubtiteWith language"), language);
    if (isLanguageChoice(language))
        selectSubtitleByLanguage(language);
    const bool passthrough = m_mediator->getBool(QStringLiteral("subtitlePassthroughAll"));
    sendMessage(GUI, QStringLiteral(" subtitlePassthrougAll"), passthrough);
    sendMessage(GUI, QStringLiteral(" m_autoHandlingStep"), m_autoHandlingStep);
    // A source selected again has isNew false, so going back to it does not extract and queue its
    // subtitles another time.
    if (passthrough && isNew && m_autoHandlingStep == 1) {
        sendMessage(GUI, QStringLiteral(" -> extracting subtitles for container"), m_currentContainer->source());
        extractAllSubs(true);
    }
}

// The end of selecting a source that is already current: its audio and the other areas are
// refreshed, while streams and routines are left alone.
void VdxMainTab::selectContainerDone()
{
    sendMessage(GUI, QStringLiteral("selecting first audio stream of container"));
    if (m_mainMediator)
        m_mainMediator->setCurrentAudioContainer(m_currentContainer);
    sendMessage(GUI, QStringLiteral("emitting current container"));
    emit currentContainer(m_currentContainer);
    // inputAnalysisIsfinished itself selects a title and can arrive here. The step is -1 by then,
    // which keeps the two from calling each other again.
    if (m_analyzingInput && m_autoHandlingStep != -1) {
        sendMessage(GUI, QStringLiteral("selectContainer(2) -> inputAnalysisIsfinished"));
        inputAnalysisIsfinished();
    }
}

// Anything but 3 counts as running for audio, also the 0 of routines not started yet. A source can
// therefore not be left before its audio routines have reported or were found to have no listener.
bool VdxMainTab::routinesRunning() const
{
    return m_autoCropChecking || m_subtitleExtracting || m_audioRoutineCheck != 3 || m_interlaceChecking
           || m_collectingKeyFrames;
}

// The same answer as routinesRunning, with the state behind it written to the log so that a walk
// that waits can be explained.
bool VdxMainTab::autoRoutinesPending()
{
    sendMessage(GUI, QStringLiteral(" -> m_analyzingInput"), m_analyzingInput);
    sendMessage(GUI, QStringLiteral(" -> m_interlaceChecking"), m_interlaceChecking);
    sendMessage(GUI, QStringLiteral(" -> m_subtitleExtracting"), m_subtitleExtracting);
    sendMessage(GUI, QStringLiteral(" -> m_audioRoutineCheck"), m_audioRoutineCheck);
    sendMessage(GUI, QStringLiteral(" -> m_autoCropChecking"), m_autoCropChecking);
    sendMessage(GUI, QStringLiteral(" -> m_collectingKeyFrames"), m_collectingKeyFrames);
    sendMessage(GUI, QStringLiteral(" -> m_autoHandlingStep"), m_autoHandlingStep);
    if (routinesRunning()) {
        sendMessage(GUI, QStringLiteral("-> not finished, other checks are still running for current source,..."));
        return true;
    }
    sendMessage(GUI, QStringLiteral(" auto routines for current source should be finished"));
    return false;
}

// Chooses the next move once a source's streams are selected. If a routine is still pending it
// does nothing, because the last report moves the walk on through continueAutoRoutines.
void VdxMainTab::autoHandling(bool discInput)
{
    sendMessage(GUI, QStringLiteral("autoHandling, dvdOr"), discInput);
    if (routinesRunning()) {
        sendMessage(GUI, QStringLiteral("-> autohandling is already running, nothing to do,.."));
        return;
    }
    switch (m_autoHandlingStep) {
    case 0:
        startAutoRoutines();
        // Nothing started and nothing pending: the source is done.
        if (m_autoHandlingStep == 0 && m_analyzingInput)
            finishAutoRoutines();
        break;
    case 1:
        // The titles of a disc are not walked one by one: the first title's routines end the
        // analysis, and another title gets its routines when it is selected. Files go on to the
        // next source.
        if (discInput) {
            sendMessage(GUI, QStringLiteral("CALLING finishAutoRoutines (selectContainer)"));
            finishAutoRoutines();
        } else {
            sendMessage(GUI, QStringLiteral("CALLING nextContainerAutoRoutines (selectContainer)"));
            nextContainerAutoRoutines();
        }
        break;
    default:
        sendMessage(GUI, QLatin1String("doing nothing for autoHandling: ") + QString::number(m_autoHandlingStep)
                             + QLatin1String(" (selectContainer)"));
        break;
    }
}

// Moves the step from 0 to 1 if at least one of the three options is on. With none of them the
// step stays 0, which autoHandling takes as "nothing to wait for" and finishes.
void VdxMainTab::startAutoRoutines()
{
    sendMessage(GUI, QStringLiteral("checking auto routines,..."));
    const bool autoCropping = m_mediator->getBool(QStringLiteral("autoCropping"));
    sendMessage(GUI, QStringLiteral("-> autoCropping"), autoCropping);
    const bool passthrough = m_mediator->getBool(QStringLiteral("subtitlePassthroughAll"));
    sendMessage(GUI, QStringLiteral("-> subtitlePassthroughAll"), passthrough);
    const bool interlaceCheck = m_mediator->getBool(QStringLiteral("interlaceCheck"));
    sendMessage(GUI, QStringLiteral("-> interlaceCheck"), interlaceCheck);
    if (!autoCropping && !passthrough && !interlaceCheck)
        return;
    sendMessage(GUI, QStringLiteral(" -> enabling auto routines"));
    m_autoHandlingStep = 1;
    sendMessage(GUI, QStringLiteral("CHANGED m_autoHandlingStep(3)"));
    sendMessage(GUI, QStringLiteral(" m_interlaceChecking"), m_interlaceChecking);
    sendMessage(GUI, QStringLiteral(" m_autoCropChecking"), m_autoCropChecking);
    sendMessage(GUI, QStringLiteral(" m_subtitleExtracting"), m_subtitleExtracting);
    sendMessage(GUI, QStringLiteral(" m_audioRoutineCheck"), m_audioRoutineCheck);
    if (!m_interlaceChecking && !m_autoCropChecking && !m_subtitleExtracting && m_audioRoutineCheck == 3) {
        sendMessage(GUI, QStringLiteral("CALLING nextContainerAutoRoutines (startAutoRoutines)"));
        nextContainerAutoRoutines();
    }
}

// Closes the current source and goes to the next, or finishes after the last. It is reached from
// autoHandling as well as from the routines' reports, so it has to cope with being called twice
// for one source.
void VdxMainTab::nextContainerAutoRoutines()
{
    sendMessage(GUI, QStringLiteral(" nextContainerAutoRoutines"));
    if (routinesRunning()) {
        sendMessage(ERROR, tr("Got the 'nextContainerAutoRoutines' signal while checks are running,.."));
        return;
    }
    // One number with two meanings: the index of the next source and, counted from 1, the number
    // of the source just done. With three sources and current index 0 it is 1: source 1 is
    // recorded and index 1 scheduled. At index 2 it is 3, which is past the end, so the walk
    // finishes.
    const int next = m_currentAutoRoutineSource + 1;
    // Happens when the audio routines end inside their start signal: their report schedules the
    // next source, and autoHandling arrives here afterwards for the same one. Without the check
    // the source would be scheduled twice.
    if (m_scheduledSource == next) {
        // The end of the source's last routine already moved on.
        sendMessage(GUI, QStringLiteral(" -> next container is already on its way"));
        return;
    }
    sendMessage(GUI, QStringLiteral("calling next container for auto routines,.."));
    sendMessage(LOG, QLatin1String(" -> ") + MessageText(tr("finished auto routines for source number %1.")).arg(next));
    if (!m_didAutoRoutinesForContainer.contains(next)) {
        sendMessage(GUI, QLatin1String("Adding ") + QString::number(next)
                             + QLatin1String(" to 'm_didAutoRoutinesForContainer'(1)"));
        m_didAutoRoutinesForContainer << next;
    }
    if (next < m_inputs.size()) {
        sendMessage(GUI, QStringLiteral("selecting next container for auto routines"));
        scheduleContainerSelection(next);
    } else {
        sendMessage(GUI, QStringLiteral("CALLING finishAutoRoutines (1)"));
        finishAutoRoutines();
    }
}

// The reports of the audio, interlace, crop and key frame routines meet here. Only the one that
// leaves nothing running gets past the first check, so they may finish in whatever order they
// like.
void VdxMainTab::continueAutoRoutines()
{
    if (routinesRunning())
        return;
    if (!m_analyzingInput) {
        // A source the user picked after the analysis: its routines are
        // done, and the selection stays where the user put it.
        const int number = m_currentAutoRoutineSource + 1;
        if (!m_didAutoRoutinesForContainer.contains(number))
            m_didAutoRoutinesForContainer << number;
        m_autoHandlingStep = -1;
        return;
    }
    if (m_autoHandlingStep == 0 || m_autoHandlingStep == 1) {
        sendMessage(GUI, QStringLiteral("CALLING nextContainerAutoRoutines (autocropChecking)"));
        nextContainerAutoRoutines();
    }
}

void VdxMainTab::scheduleContainerSelection(int index)
{
    // The next source is selected from the event loop: a walk over any
    // number of sources whose routines end at once never nests.
    m_scheduledSource = index;
    // releaseInputs raises the counter. A timer left from an older input then finds a different
    // number and does nothing; it also leaves m_scheduledSource alone, which may already belong to
    // the new walk.
    const quint64 walk = m_walkGeneration;
    QTimer::singleShot(0, this, [this, walk, index] {
        if (walk != m_walkGeneration)
            return;
        // Cleared before the selection, since selecting the source may schedule the one after it.
        m_scheduledSource = -1;
        if (m_analyzingInput)
            selectContainer(index);
    });
}

// Ends the extraction of the subtitle buttons and the one of the title sequence, then gives back
// the lock taken for extraction.
void VdxMainTab::stopSubtitleRuns()
{
    // A run still working on the streams of a replaced input ends unheard.
    for (QPointer<SubtitleExtraction> *extractor : {&m_subtitleExtractor, &m_titleSubtitleExtractor}) {
        if (*extractor) {
            // Disconnected before abort(), so signals sent while the run is being stopped no
            // longer reach this tab and cannot continue with streams about to go.
            disconnect(*extractor, nullptr, this, nullptr);
            (*extractor)->abort();
        }
        if (*extractor)
            m_subtitleExtracting = false;
        releaseExtractor(*extractor);
    }
    if (m_titleSequenceRunning) {
        m_titleSequenceRunning = false;
        ++m_titleSequence;
    }
    unlockAfterExtraction(QStringLiteral("subtitle runs stopped"));
}

// Safe to repeat in the sense that a second call finds an empty list and sends no signal. The
// counter is raised first, which makes a selection still waiting in the event loop void.
void VdxMainTab::releaseInputs()
{
    ++m_walkGeneration;
    m_scheduledSource = -1;
    stopSubtitleRuns();
    // The pointers are copied because the member list has to be empty before anyone is told, yet
    // the containers still need deleting afterwards.
    const QList<ContainerNode *> old = m_inputs;
    m_inputs.clear();
    m_currentContainer = nullptr;
    if (m_avStats) {
        m_avStats->setCurrentContainer(nullptr);
        m_avStats->setInputs(&m_inputs);
    }
    if (old.isEmpty())
        return;
    emit currentContainer(nullptr);
    // deleteLater waits for the event loop, so code further up the call stack that still holds one
    // of these containers can return first.
    for (ContainerNode *container : old)
        container->deleteLater();
}

// Marks the walk as over and passes on to inputAnalysisIsfinished; discs take their own way, which
// also records the title. The step has to be -1 before that call, because the title selected there
// may be the current one.
void VdxMainTab::finishAutoRoutines()
{
    sendMessage(GUI, QStringLiteral("called finishAutoRoutines,.."));
    if (m_mediator
        && (m_mediator->getBool(QStringLiteral("DVDSupport")) || m_mediator->getBool(QStringLiteral("BluraySupport")))) {
        finishDiscAutoRoutines();
        return;
    }
    sendMessage(GUI, QStringLiteral(" m_autoHandlingStep"), m_autoHandlingStep);
    sendMessage(GUI, QStringLiteral("CHANGED m_autoHandlingStep to -1"));
    m_autoHandlingStep = -1;
    sendMessage(GUI, QStringLiteral("finishAutoRoutines(2) -> inputAnalysisIsfinished"));
    inputAnalysisIsfinished();
}

void VdxMainTab::finishDiscAutoRoutines()
{
    // autoHandling sends a disc title here without passing nextContainerAutoRoutines, so its
    // number, counted from 1, is recorded here. The check keeps it from being entered twice.
    const int number = m_currentAutoRoutineSource + 1;
    if (!m_didAutoRoutinesForContainer.contains(number)) {
        sendMessage(GUI, MessageText(tr("Adding %1 to 'm_didAutoRoutinesForContainer'(2)")).arg(number));
        m_didAutoRoutinesForContainer << number;
    }
    m_autoHandlingStep = -1;
    sendMessage(GUI, QStringLiteral("CHANGED m_autoHandlingStep(1)"), -1);
    sendMessage(GUI, QStringLiteral("finishAutoRoutines(1) -> inputAnalysisIsfinished"));
    inputAnalysisIsfinished();
}

// The regular end of an analysis: it picks the source to show, enables the controls, releases the
// lock and tells the listeners. Without a running analysis it does nothing, so repeated calls do
// no harm.
void VdxMainTab::inputAnalysisIsfinished()
{
    if (!m_analyzingInput)
        return;
    if (autoRoutinesPending()) {
        sendMessage(ERROR, tr("'InputAnalysisIsfinished' was called to early!"));
        return;
    }
    sendMessage(LOG | CONSOLE, htmlBold(tr("Input is completely analysed,...")));
    const bool dvd = m_mediator && m_mediator->getBool(QStringLiteral("DVDSupport"));
    // The walk ends on the last file, so several files go back to the first, and a DVD goes to the
    // chosen title. With title 5, selectContainer(4) meets a new source. If its routines finish at
    // once, this method runs again inside the call, unlocks and emits, and the outer call stops at
    // the check below.
    if (dvd)
        on_currentTitleSpinBox_valueChanged(m_dvdTitle);
    else if (m_inputs.size() > 1)
        on_currentTitleSpinBox_valueChanged(1);
    // Selecting a title not walked yet can end the analysis by itself.
    if (!m_analyzingInput)
        return;
    // Also reached when the title just selected still has audio routines running. The analysis
    // ends all the same, and continueAutoRoutines records that source once they report.
    activateControls(true);
    unlockGui();
    emit finishedAnalyzing();
    // Cleared after the signal, so directly connected slots still see isAnalyzingInput() as true,
    // unlike in endAnalysisWithoutResult.
    m_analyzingInput = false;
}

// Titles count from 1, selectContainer from 0. inputAnalysisIsfinished calls this slot directly,
// and selectContainer blocks the spin box while writing the number, so that write does not lead
// back here.
void VdxMainTab::on_currentTitleSpinBox_valueChanged(int title)
{
    if (m_inputs.isEmpty()) {
        resetStatistics();
        return;
    }
    selectContainer(title - 1);
    activateControls(true);
}

// ====================================================== routine reports

void VdxMainTab::autoAudioRoutinesFinished()
{
    // Only a report for routines that were started counts. A repeated one (state 3) or one after
    // the state went back to 0 is ignored and cannot move the walk.
    if (m_audioRoutineCheck != 2)
        return;
    m_audioRoutineCheck = 3;
    sendMessage(GUI, QString(45, QLatin1Char(' ')) + QLatin1String("AUTO AUDIO ROUTINES FINISHED,.."));
    if (m_currentContainer)
        sendMessage(GUI, MessageText(QStringLiteral("Finished audio routines for source: %1")).arg(m_currentAutoRoutineSource));
    continueAutoRoutines();
}

// Called at the start and at the end of the check. The flag is stored first because
// continueAutoRoutines reads it to see whether something still runs.
void VdxMainTab::interlaceChecking(bool running)
{
    m_interlaceChecking = running;
    sendMessage(GUI, QStringLiteral("INTERLACED CHECKING"), running);
    if (running) {
        sendMessage(GUI, QLatin1String(" ") + MessageText(tr("started interlaced check for source: %1")).arg(m_currentAutoRoutineSource));
        return;
    }
    sendMessage(GUI, QLatin1String(" ") + MessageText(tr("Finished interlaced check for source: %1")).arg(m_currentAutoRoutineSource));
    continueAutoRoutines();
}

// Works like interlaceChecking. The start line for the user's log counts sources from 1, while the
// trace at the end shows the index from 0.
void VdxMainTab::autocropChecking(bool running)
{
    m_autoCropChecking = running;
    sendMessage(GUI, QStringLiteral("AUTOCROP CHECKING"), running);
    if (running) {
        sendMessage(LOG, QLatin1String("  ") + MessageText(tr("started AutoCropCheck for source: %1")).arg(m_currentAutoRoutineSource + 1));
        return;
    }
    sendMessage(GUI, QStringLiteral("finished AutoCropCheck for source"), m_currentAutoRoutineSource);
    continueAutoRoutines();
}

void VdxMainTab::setCollectingKeyFrames(bool collecting)
{
    const bool previous = m_collectingKeyFrames;
    m_collectingKeyFrames = collecting;
    // Only a call that follows a running collection can move the walk on; reporting false when
    // nothing was collected has no effect.
    if (previous) {
        sendMessage(GUI, QStringLiteral("Collecting key frames finished,..."));
        continueAutoRoutines();
    }
}

// While separate audio is analysed, a newly selected source does not start its audio routines. The
// end of that analysis starts them here, with the state set to 2 before the signal for the same
// reason as in selectStreamsOfContainer.
void VdxMainTab::separateAudioGetsAnalysed(bool analyzing)
{
    sendMessage(GUI, QStringLiteral("separateAudioGetsAnalysed changed to"), analyzing);
    m_separateAudioAnalyzing = analyzing;
    if (analyzing)
        return;
    sendMessage(GUI, QString(45, QLatin1Char(' ')) + QLatin1String("AUTO AUDIO ROUTINES START(1),.."));
    m_audioRoutineCheck = 2;
    sendMessage(GUI, QStringLiteral("  m_audioRoutineCheck"), m_audioRoutineCheck);
    emit startAudioAutoRoutines();
}

// ======================================================== enabling helpers

void VdxMainTab::activateControls(bool active)
{
    // Enabling depends on what the source offers: the video choice needs at least two videos.
    // Without a current container the counts stay 0 and the subtitle controls are left untouched.
    sendMessage(GUI, QStringLiteral("activateControls"), active);
    sendMessage(GUI, QStringLiteral(" current container != NULL"), m_currentContainer != nullptr);
    if (!m_mediator)
        return;
    int videoCount = 0;
    int chapterCount = 0;
    if (m_currentContainer) {
        currentVideoChapterCount(videoCount, chapterCount);
        sendMessage(GUI, QStringLiteral(" video count"), videoCount);
        m_mediator->setEnabled(QStringLiteral("currentVideoTitle"), active && videoCount >= 2);
    }
    const bool bluray = m_mediator->getBool(QStringLiteral("BluraySupport"));
    enableChapterControls(active, chapterCount, bluray);
    updateSourceTitleControls(active, bluray);
    enableAudioSelection(active);
    if (m_currentContainer)
        enableSubtitleControls(active, videoCount);
}

void VdxMainTab::enableAudioSelection(bool active)
{
    if (!m_mediator)
        return;
    const QStringList choices = m_mediator->getElements(QStringLiteral("currentAudioTitle"));
    // A list with one empty entry is treated like an empty list, as it offers nothing to choose.
    const bool hasChoices = !(choices.isEmpty() || (choices.size() == 1 && choices.first().isEmpty()));
    const bool ignored = m_mediator->getString(QStringLiteral("audioHandling")) == MainTabModel::translated("ignore");
    m_mediator->setEnabled(QStringLiteral("currentAudioTitle"), active && hasChoices && !ignored);
}

// ================================================= language and subtitles

void VdxMainTab::selectAudioByLanguage(const QString &language)
{
    // Selects the first audio stream in the wanted language. Stream i belongs to entry i of the
    // choices, so a stream beyond the end of that list is passed over. Without a match the present
    // selection stays.
    sendMessage(INFO, MessageText(tr("select audio by language: %1")).arg(language));
    if (m_inputs.isEmpty() || !m_currentContainer || !m_mediator)
        return;
    const QList<StreamNode *> streams = m_currentContainer->audioStreams();
    const QStringList choices = m_mediator->getElements(QStringLiteral("currentAudioTitle"));
    for (int i = 0; i < streams.size(); ++i) {
        QString lang = streams.at(i)->getValue(QStringLiteral("Language")).trimmed();
        // An undetermined language is taken as English: a stream marked "und" matches the choice
        // "eng" and no other language. Subtitles get no such treatment below.
        if (lang == QLatin1String("und"))
            lang = QStringLiteral("eng");
        sendMessage(GUI, QLatin1String(" comparing ") + language + QLatin1String(" and ") + lang);
        if (sameLanguage(lang, language) && i < choices.size()) {
            sendMessage(GUI, QStringLiteral("  found"));
            const QString entry = choices.at(i);
            m_mediator->setValue(QStringLiteral("currentAudioTitle"), entry);
            selectAudiostream(entry);
            return;
        }
        sendMessage(GUI, QStringLiteral("  not found"));
    }
    sendMessage(GUI, QStringLiteral("Found no audio with language"), language);
}

// The counterpart for subtitles, with the same pairing of streams and choices. The match is handed
// on by its index, not by its text.
void VdxMainTab::selectSubtitleByLanguage(const QString &language)
{
    if (!m_currentContainer || !m_mediator)
        return;
    const QList<StreamNode *> streams = m_currentContainer->subtitleStreams();
    if (streams.isEmpty())
        return;
    sendMessage(GUI, QStringLiteral("selectSubtitleByLanguage"), language);
    const QStringList choices = m_mediator->getElements(QStringLiteral("currentSubtitleTitle"));
    for (int i = 0; i < streams.size(); ++i) {
        const QString lang = streams.at(i)->getValue(QStringLiteral("Language")).trimmed();
        sendMessage(GUI, QLatin1String(" comparing ") + language + QLatin1String(" and ") + lang);
        if (sameLanguage(lang, language) && i < choices.size()) {
            sendMessage(GUI, QStringLiteral("  found"));
            sendMessage(GUI, QStringLiteral("  selecting"), i);
            m_mediator->setValue(QStringLiteral("currentSubtitleTitle"), choices.at(i));
            selectSubtitle(i);
            return;
        }
        sendMessage(GUI, QStringLiteral("  not found"));
    }
    sendMessage(GUI, QStringLiteral("Found no subtitle with language"), language);
}

// Queues the subtitle files found beside the input, provided that all subtitles are to be passed
// through. m_extractAddSubtitle follows that setting even when no file was found.
void VdxMainTab::addExternalSubtitles(const QString &input)
{
    const QStringList files = subtitleFilesBesideInput(input);
    m_extractAddSubtitle = m_mediator && m_mediator->getBool(QStringLiteral("subtitlePassthroughAll"));
    if (!m_extractAddSubtitle || files.isEmpty())
        return;
    QStringList shown;
    for (const QString &file : files)
        shown << file;
    sendMessage(LOG, QLatin1String(" ") + tr("external subtitles detected"), shown);
    const bool embedFirst = m_mediator->getBool(QStringLiteral("autoEmbedSubtitle"));
    // At most the first file is embedded: with three files and "autoEmbedSubtitle" on, the flags
    // are true, false, false.
    for (int i = 0; i < files.size(); ++i)
        emit addToSubtitleQueue(files.at(i), i == 0 && embedFirst);
}

// Returns the output that belongs to the source at hand. If no output is set, the result is the
// default output folder, so a caller may get a folder instead of a file name.
QString VdxMainTab::extractAllSubtitlesGetOutput()
{
    sendMessage(GUI, QStringLiteral(" extractAllSubtitlesGetOutput"));
    const QString out = m_mediator ? m_mediator->getString(QStringLiteral("output")) : QString();
    sendMessage(GUI, QStringLiteral("  output"), out);
    sendMessage(GUI, QStringLiteral("  m_currentAutoRoutineSource"), m_currentAutoRoutineSource);
    sendMessage(GUI, QStringLiteral("  autoHandlingStep"), m_autoHandlingStep);
    if (out.isEmpty()) {
        const QString folder = m_mediator ? m_mediator->getString(QStringLiteral("defaultOutputDir")) : QString();
        sendMessage(GUI, QStringLiteral(" -> output directory"), folder);
        return folder;
    }
    QString result = out;
    if (out.contains(inputSeparator())) {
        const QStringList parts = out.split(inputSeparator());
        int index = m_currentAutoRoutineSource;
        // During the walk the source being walked counts; otherwise it is the one selected in the
        // model, whose number starts at 1. An index without an entry gives an empty text through
        // value().
        if (m_autoHandlingStep <= 0) {
            index = m_mediator->getInt(QStringLiteral("currentSourceTitle")) - 1;
            sendMessage(GUI, QStringLiteral("sourceTitle"), index);
        }
        result = parts.value(index);
    }
    sendMessage(GUI, QStringLiteral(" -> output"), result);
    return result;
}

// Works out where extracted subtitles go and stores it in m_subtitleOutput. On an error the method
// returns early and the former value stays.
void VdxMainTab::setSubtitleOutput(const QString &source, const QString &type, int sourceIndex)
{
    sendMessage(GUI, QLatin1String("setSubtitleOutput for ") + source + QLatin1String(", type"), type);
    if (!m_mediator)
        return;
    const int index = sourceIndex < 0 ? m_currentAutoRoutineSource : sourceIndex;
    QString out = m_mediator->getString(QStringLiteral("output"));
    // Splitting a text without separator gives one entry, so a size of 1 means a shared output.
    // With two outputs and index 2 there is no entry, and the default folder is used.
    const QStringList parts = out.split(inputSeparator());
    // One output serves every source; joined outputs are one per source.
    if (out.isEmpty() || (parts.size() > 1 && index >= parts.size()))
        out = m_mediator->getString(QStringLiteral("defaultOutputDir"));
    else
        out = parts.size() == 1 ? out : parts.at(index);
    if (out.isEmpty()) {
        sendMessage(ERROR, tr("No output folder! Set output for default output path!"));
        return;
    }
    // "output" names a file, "defaultOutputDir" a folder.
    const QString folder = QFileInfo(out).isDir() ? withoutTrailingSeparator(out) : getFolder(out);
    const bool disc =
        m_mediator->getBool(QStringLiteral("DVDSupport")) || m_mediator->getBool(QStringLiteral("BluraySupport"));
    // Discs and inputs that isTsMuxeRInput accepts get a folder, except for Teletext. Other
    // sources get a path built from the folder and the source's name: output "/out/x.mkv" and a
    // source named "a" give "/out/a".
    if (disc || (isTsMuxeRInput(source) && type != QLatin1String("Teletext"))) {
        m_subtitleOutput = folder;
    } else {
        // Only the input's own name goes below the folder: a name that
        // would lead out of it ("..") is not used.
        const QString name = getFileName(source);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))) {
            sendMessage(ERROR, MessageText(tr("No subtitle output name can be made from %1.")).arg(source));
            return;
        }
        m_subtitleOutput = folder.isEmpty() ? name : QDir(folder).filePath(name);
    }
    sendMessage(GUI, QStringLiteral(" -> subtitle output name"), m_subtitleOutput);
}

// Gives the path of one source, with the index counted from 0. An index outside the list is
// reported as an error and returns an empty text.
QString VdxMainTab::inputOfSource(bool dvd, int index)
{
    sendMessage(GUI, QLatin1String("currentSourceIndex dvd: ") + (dvd ? QLatin1String("true") : QLatin1String("false"))
                         + QLatin1String(", index: ") + QString::number(index));
    if (!m_mediator)
        return QString();
    const QString input = m_mediator->getString(QStringLiteral("input"));
    // A disc is a single input however many titles it has, so its text is returned whole and the
    // index is not used.
    if (dvd || m_mediator->getBool(QStringLiteral("BluraySupport")))
        return input;
    const QStringList parts = input.split(inputSeparator());
    sendMessage(GUI, QStringLiteral("Input count"), int(parts.size()));
    if (index >= 0 && index < parts.size())
        return parts.at(index);
    sendMessage(ERROR, tr("Please enable debuglog, redo and send me the 'debug log', thanks!"));
    return QString();
}
