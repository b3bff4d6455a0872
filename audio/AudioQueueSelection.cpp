// The audio queue entry selected in the tab's list: its fields show it (its
// delay, whether and to what it is encoded, its channels and rate), and
// a change of a field while it is selected makes the entry anew from the
// fields, in its place.
#include "audio/AudioModelMediator.h"
#include "audio/AudioQueueEntry.h"
#include "audio/StreamDelay.h"

#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"

#include <QDir>

namespace {

const QString kQueue = QStringLiteral("audioQueue");

// Fields that choose what the tab shows or how entries are added, not how
// the selected entry is made.
bool choosesNoSetting(const QString &field)
{
    static const QStringList fields{
        QStringLiteral("audioQueue"),      QStringLiteral("currentAudio"),      QStringLiteral("audioInput"),
        QStringLiteral("currentSource"),   QStringLiteral("multiInput"),        QStringLiteral("stackedAudio"),
        QStringLiteral("audioProfile"),    QStringLiteral("autoAddBefore"),     QStringLiteral("autoAddPassthrough"),
        QStringLiteral("grabDelay"),       QStringLiteral("audioOnlyPreview"),  QStringLiteral("customAddAll"),
        QStringLiteral("autoPassthrough"), QStringLiteral("limitAudioAllLang")};
    return fields.contains(field);
}

} // namespace

void AudioModelMediator::showEntry(int row)
{
    m_selectedEntry = -1;
    const QStringList entries = AudioQueue::entries(getString(kQueue));
    if (row < 0 || row >= entries.size())
        return;
    const QStringList entry = AudioQueue::splitEntry(entries.at(row));
    if (entry.isEmpty())
        return;
    // Only an entry of the input the tab shows has its stream there.
    if (entry.at(AudioQueue::Input) != getString(QStringLiteral("audioInput"))) {
        sendMessage(LOG, MessageText(tr("The selected audio entry is a stream of %1, which the Audio tab does not "
                                        "show now: its settings change once that input is the current one."))
                             .arg(QDir::toNativeSeparators(entry.at(AudioQueue::Input))));
        return;
    }
    bool numbered = false;
    const int index = entry.at(AudioQueue::StreamIndex).toInt(&numbered);
    QString choice;
    for (const QString &element : getElements(QStringLiteral("currentAudio"))) {
        if (numbered && element.section(QStringLiteral(" - "), 0, 0).trimmed().toInt() == index + 1)
            choice = element;
    }
    if (choice.isEmpty())
        return;
    if (getString(QStringLiteral("currentAudio")) != choice) {
        setValue(QStringLiteral("currentAudio"), choice);
        adjustToCurrentAudio();
    }
    QString path;
    int current = 0;
    StreamNode *stream = getCurrentAudioStream(path, current);
    if (!stream)
        return;
    const bool passthrough = entry.at(AudioQueue::EncodingMode) == tr("passthrough");
    if (getBool(QStringLiteral("reencodeAudio")) == passthrough)
        setValue(QStringLiteral("reencodeAudio"), !passthrough);
    if (!passthrough && getElements(QStringLiteral("audioTargetFormat")).contains(entry.at(AudioQueue::TargetFormat)))
        setValue(QStringLiteral("audioTargetFormat"), entry.at(AudioQueue::TargetFormat));
    if (!passthrough) {
        // The channels it is made with, then its rate (a change of the
        // channels suggests a rate of its own).
        showSetting(QStringLiteral("upDownMix"), entry.at(AudioQueue::Downmix));
        showRateControl(entry.at(AudioQueue::TargetFormat), entry.at(AudioQueue::EncodingMode),
                        entry.at(AudioQueue::BitrateOrQuality));
    }
    // The delay as the user set it, as players play the stream.
    const QString asSet = entry.at(AudioQueue::UserDelay).trimmed().isEmpty() ? entry.at(AudioQueue::Delay)
                                                                              : entry.at(AudioQueue::UserDelay);
    setValue(QStringLiteral("audioDelay"), asSet.trimmed().toInt() + StreamDelay::primingOf(stream));
    m_selectedEntry = row;
    sendMessage(AUDIO, QStringLiteral("showing audio queue entry"), row);
}

void AudioModelMediator::widgetEdited(const QString &field)
{
    if (m_selectedEntry < 0 || m_rebuilding)
        return;
    if (field == QLatin1String("currentAudio") || field == QLatin1String("audioInput")) {
        // The fields now speak for another stream.
        m_selectedEntry = -1;
        emit entryLeft();
        return;
    }
    if (choosesNoSetting(field))
        return;
    rebuildSelectedEntry();
}

void AudioModelMediator::rebuildSelectedEntry()
{
    QStringList entries = AudioQueue::entries(getString(kQueue));
    const int row = m_selectedEntry;
    if (row < 0 || row >= entries.size())
        return;
    const QStringList old = AudioQueue::splitEntry(entries.at(row));
    QString path;
    int index = 0;
    StreamNode *stream = getCurrentAudioStream(path, index);
    if (old.isEmpty() || !stream)
        return;
    m_rebuilding = true;
    QStringList entry = getBool(QStringLiteral("reencodeAudio"))
                            ? encodedEntry(stream, getString(QStringLiteral("audioFormatLabel")), path, index)
                            : buildPassthroughEntry(path, stream, index);
    m_rebuilding = false;
    if (entry.isEmpty()) {
        sendMessage(LOG, tr("The selected audio entry stays as it was: these settings make no entry of its stream."));
        return;
    }
    // Kept as they were: the flags the queue gives one entry, and its number.
    if (entry.size() == AudioQueue::positionCount) {
        for (int position : {int(AudioQueue::DefaultTrack), int(AudioQueue::ForcedTrack), int(AudioQueue::InternalId)})
            entry[position] = old.at(position);
    }
    const QString text = entry.isEmpty() ? QString() : AudioQueue::joinEntry(entry);
    if (text.isEmpty() || text == entries.at(row))
        return;
    sendMessage(AUDIO, MessageText(QStringLiteral("audio queue entry %1 made anew: %2")).arg(QString::number(row), text));
    entries[row] = text;
    setValue(kQueue, AudioQueue::joinEntries(entries));
    // The list is filled anew; the entry stays the selected one.
    m_selectedEntry = row;
    emit entryRebuilt(row);
}
