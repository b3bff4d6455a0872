/*
 * Carries the audio handling chosen on the main tab into the audio queue, and looks for a matching
 * audio file when the source brings no audio. adjustToAudioHandling turns the choice into three
 * model flags; runHandlingRoutine later reads those flags, not the choice, to decide what is
 * queued. applyHandlingToEveryInput repeats this for the other opened inputs by swapping the
 * current containers for a while and then restoring them.
 */
#include "audio/AudioModelMediator.h"

#include "audio/AudioQueueEntry.h"

#include "core/helpers/PathHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "input/maintab/MainTabModel.h"

#include <QDir>

namespace {

// Positions of the main tab's audio handling choices.
enum Handling { Ignore, Custom, AutoAddFirst, AutoAddAll, PassthroughAll };

// The enum value is the index into the choice list, so both must keep the same order: Custom is 1
// and reads the second entry.
QString handlingName(Handling handling)
{
    return MainTabModel::audioHandlingChoices().value(handling);
}

} // namespace

void AudioModelMediator::adjustToAudioHandling()
{
    const QString handling = getString(QStringLiteral("main_audioHandling"));
    sendMessage(AUDIO, QStringLiteral("adjusting to changed audio handling"), handling);
    const bool passthroughAll = handling == handlingName(PassthroughAll);
    const bool ignore = handling == handlingName(Ignore);
    const bool custom = handling == handlingName(Custom);
    if (passthroughAll)
        setValue(QStringLiteral("reencodeAudio"), false);
    setValue(QStringLiteral("autoPassthrough"), passthroughAll);
    // Custom keeps its queue. The automatic modes clear it only for a single input; with several
    // inputs it may hold entries of other sources and stays.
    if (ignore || (!custom && !getString(QStringLiteral("multiInput")).contains(QLatin1String(" :*: ")))) {
        sendMessage(AUDIO, QStringLiteral("adjustToAudioHandling clearing audio queue,..."));
        setValue(QStringLiteral("audioQueue"), QString());
    }
    // Both flags must be written before startAutoRoutines below, since runHandlingRoutine chooses
    // by them: AutoAddAll leaves customAddCurrent false and customAddAll true.
    setValue(QStringLiteral("customAddCurrent"), handling == handlingName(AutoAddFirst));
    setValue(QStringLiteral("customAddAll"), handling == handlingName(AutoAddAll));
    if (ignore || custom)
        adjustToCurrentAudio();
    else
        startAutoRoutines();
}

// Each way out passes through finishAutoRoutines, so m_autoRoutines is reset and the finished
// signal is sent even when there was nothing to add.
void AudioModelMediator::startAutoRoutines()
{
    sendMessage(AUDIO, QStringLiteral("starting audio auto routines,.."));
    m_autoRoutines = true;
    if (!m_audioContainer) {
        sendMessage(AUDIO, QStringLiteral("m_audioContainer == NULL -> nothing to do for startAutoRoutines"));
        finishAutoRoutines();
        return;
    }
    const QString handling = getString(QStringLiteral("main_audioHandling"));
    sendMessage(AUDIO, QStringLiteral(" audio handling"), handling);
    if (handling == handlingName(Ignore) || handling == handlingName(Custom)) {
        sendMessage(AUDIO, QStringLiteral("  audiohandling = ignore/custom -> nothing to do,..."));
        finishAutoRoutines();
        return;
    }
    runHandlingRoutine();
    finishAutoRoutines();
}

void AudioModelMediator::runHandlingRoutine()
{
    if (getBool(QStringLiteral("autoPassthrough")) || getBool(QStringLiteral("customAddAll"))) {
        if (!m_addingAll)
            addAllFromContainer();
        return;
    }
    if (getBool(QStringLiteral("customAddCurrent"))) {
        sendMessage(AUDIO, QStringLiteral(" 'Custom add current' -> adding current audio to list,..."));
        addCurrentAudioToList();
        sendMessage(AUDIO, QStringLiteral("finished auto audio handling routines!"));
    }
}

bool AudioModelMediator::queueHoldsEntryOf(const QString &input) const
{
    for (const QString &entry : AudioQueue::entries(getString(QStringLiteral("audioQueue")))) {
        if (AudioQueue::entryInput(entry) == input)
            return true;
    }
    return false;
}

void AudioModelMediator::applyHandlingToEveryInput()
{
    const QString handling = getString(QStringLiteral("main_audioHandling"));
    if (!m_inputContainers || handling == handlingName(Ignore) || handling == handlingName(Custom)
        || !getString(QStringLiteral("multiInput")).contains(QLatin1String(" :*: ")))
        return;
    // A separately chosen audio file stands for the current input alone.
    if (m_audioContainer != m_avContainer)
        return;
    const QList<ContainerNode *> inputs = m_inputContainers();
    // A QPointer becomes null if the container is deleted during the loop, so the restore at the
    // end hands on no dangling pointer.
    const QPointer<ContainerNode> current = m_avContainer;
    const QString currentChoice = getString(QStringLiteral("currentAudio"));
    const QString currentInput = getString(QStringLiteral("audioInput"));
    bool switched = false;
    for (int i = 0; i < inputs.size(); ++i) {
        ContainerNode *container = inputs.at(i);
        // Inputs that already have queue entries are passed over, so a repeated run does not queue
        // them again.
        if (!container || container == current || container->audioStreams().isEmpty()
            || queueHoldsEntryOf(container->input()))
            continue;
        sendMessage(AUDIO, QStringLiteral("applying the audio handling to source"), i + 1);
        switched = true;
        // Sources count from 1 and 0 means no override: with three inputs and the second one
        // current, the loop handles i = 0 and i = 2 and sets 1 and 3.
        m_sourceOverride = i + 1;
        m_avContainer = container;
        m_audioContainer = container;
        setValue(QStringLiteral("audioInput"), container->input());
        audioComboBoxToAudioContainer(QString());
        adjustToCurrentAudio();
        runHandlingRoutine();
    }
    m_sourceOverride = 0;
    if (!switched)
        return;
    // Follows the same order as the loop: containers, input, stream choice, then the adjustment
    // that reads them.
    m_avContainer = current;
    m_audioContainer = current;
    setValue(QStringLiteral("audioInput"), currentInput);
    audioComboBoxToAudioContainer(currentChoice);
    adjustToCurrentAudio();
}

void AudioModelMediator::finishAutoRoutines()
{
    m_autoRoutines = false;
    emit autoAudioRoutinesFinished();
}

void AudioModelMediator::adjustToNoAudioPresent()
{
    sendMessage(AUDIO, QStringLiteral("adjustToNoAudioPresent,..."));
    const QString videoInput = globalString(QStringLiteral("videoInput"));
    if (videoInput.isEmpty()) {
        sendMessage(AUDIO, QStringLiteral("Ignoring audio since no main av source is loaded,.."));
        adjustToEmptyContainer();
        return;
    }
    // autoLoad sets this flag before it loads, so a loaded file that leads back here does not
    // start another search.
    if (m_autoLoading) {
        sendMessage(AUDIO, QStringLiteral("already autoloading, nothing to do,.."));
        return;
    }
    const QString name = getFileName(videoInput);
    if (name.isEmpty() || !autoLoad(videoInput, name))
        adjustToEmptyContainer();
}

// Takes the first match in directory order. The name is compared with case, the extension without:
// for "movie" and ".ac3", "movie_en.AC3" matches and "Movie.ac3" does not. True means that a load
// was started, not that audio was found.
bool AudioModelMediator::autoLoad(const QString &videoInput, const QString &name)
{
    sendMessage(AUDIO, MessageText(QStringLiteral("autoLoad for %1 and %2")).arg(videoInput, name));
    const QString folder = getFolder(videoInput);
    // The first raw extension (".raw") names no format that can be analysed.
    const QStringList extensions = rawAudioFiles.mid(1);
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Plain files only: no folders, links or hidden files; extensions in any case.
    const QStringList candidates = dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString &entry : candidates) {
        bool matches = false;
        // Blank extensions are skipped because every file name ends with an empty text.
        for (const QString &extension : extensions)
            matches = matches || (!extension.trimmed().isEmpty()
                                  && entry.endsWith(extension.trimmed(), Qt::CaseInsensitive));
        if (!matches || !entry.startsWith(name))
            continue;
        const QString path = folder.isEmpty() ? entry : QDir(folder).filePath(entry);
        setValue(QStringLiteral("audioInput"), path);
        sendMessage(LOG, MessageText(tr("-> Auto loading: %1")).arg(path));
        m_autoLoading = true;
        adjustAudioContainer(path);
        return true;
    }
    return false;
}
