/*
 * Turns the audio stream chosen in the model into one row of text and appends it to the
 * "audioQueue" field. A row is either an encoding, built from the current settings by encodedEntry
 * and buildQueueEntry, or a passthrough, built by buildPassthroughEntry; both lay out the same
 * numbered positions and end in addToList. The stream is found anew from "audioInput" and
 * "currentAudio", so those fields, and the ones describing the stream, must be up to date before
 * an add is called. addAllFromContainer does that for one stream after another and sets
 * m_addingAll, which switches on the language filter and quiets the duplicate message. The rows
 * already queued also matter while a new one is built, because they decide its Matroska default
 * and forced flags.
 */
#include "audio/AudioModelMediator.h"

#include "audio/AudioQueueEntry.h"
#include "audio/StreamDelay.h"
#include "core/helpers/Languages.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/maintab/MainTabModel.h"

namespace {

// The stream's own delay against the picture as analysed, "0" where it has
// none: an entry tells it, so that what the delay as set asks beyond it is
// known.
QString sourceDelayOf(StreamNode *stream)
{
    return QString::number(StreamDelay::packetDelayOf(stream));
}

// Shared by all mediators in the process and only ever counted up here, so a number is not used
// again after its row is gone. It starts at 0, which makes 1 the first number handed out.
int s_entryCounter = 0;

// The whole list is one string in this field. Rows are joined, split and compared through the
// AudioQueue helpers, so code that reads it must not assume plain text between the separators.
const QString kQueue = QStringLiteral("audioQueue");

// The source format as extraction and decoding see it.
QString normalisedInputFormat(const QString &label)
{
    // The order of the tests decides mixed labels: "truehd / ac-3" holds both "true" and "ac-3"
    // and has to become "truehd", so the TrueHD test stands ahead of the AC-3 one. A label that
    // matches none of them is passed on unchanged.
    if (label.contains(QLatin1String("vorbis")))
        return QStringLiteral("ogg");
    if (label.contains(QLatin1String("wma")))
        return QStringLiteral("wma");
    if (label.contains(QLatin1String("true"), Qt::CaseInsensitive))
        return QStringLiteral("truehd");
    if (label.contains(QLatin1String("ac3"), Qt::CaseInsensitive)
        || label.contains(QLatin1String("ac-3"), Qt::CaseInsensitive))
        return QStringLiteral("ac3");
    return label;
}

// Flags travel in a row as these exact words; queueHasFlag compares against "true" literally, so
// another spelling would count as not set.
QString truthText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The text before the first " - " of a stream choice ("2 - eng").
int choiceNumber(const QString &choice)
{
    // "2 - eng" gives 2, and a bare "2" gives 2 as well. Text that is not a number, including an
    // empty choice, gives 0, which callers have to expect. The result counts from 1, unlike the
    // stream index.
    QString text = choice.trimmed();
    const int dash = text.indexOf(QLatin1String(" - "));
    if (dash >= 0)
        text = text.left(dash);
    return text.toInt();
}

// The ffmpeg map id of the stream; a TrueHD stream with its AC-3 core has
// two ("core/whole"), and the chosen part decides which is read.
QString ffmpegIdOf(const StreamNode *stream, bool trueHdCore)
{
    const QString id = stream->getValue(QStringLiteral("ffmpegID"));
    if (!id.contains(QLatin1Char('/')))
        return id;
    // With "3/4" the core choice yields "3" and the other yields "4". An id without a slash was
    // returned above whatever the choice is, since there is nothing to pick from.
    return trueHdCore ? id.section(QLatin1Char('/'), 0, 0) : id.section(QLatin1Char('/'), 1);
}

// Compares by place in the list of choices rather than by wording, so it works with whatever text
// the list offers. Reordering audioHandlingChoices would change what the positions used here mean.
bool isHandling(const QString &handling, int position)
{
    return handling == MainTabModel::audioHandlingChoices().value(position);
}

bool addsAllByHandling(const QString &handling)
{
    // "auto add (all)" and "passthrough all"
    return isHandling(handling, 3) || isHandling(handling, 4);
}

} // namespace

// The subtraction turns the set delay into one for the first packet: with 100 in the field and a
// priming of 21 the result is "79", and with 0 in the field it is "-21". Both row builders use
// this, so encoded and passthrough rows start from the same figure.
QString AudioModelMediator::packetDelayAsSet(const StreamNode *stream) const
{
    // The field holds the delay as players play the stream; the entry
    // places the stream's first packet, its priming ahead of the sound.
    return QString::number(getInt(QStringLiteral("audioDelay")) - StreamDelay::primingOf(stream));
}

// Only looks ahead and uses nothing up: repeated calls give the same number until takeEntryNumber
// is called.
int AudioModelMediator::nextEntryNumber()
{
    return s_entryCounter + 1;
}

// Uses the number up. The row builders call it after their own checks for failure, so a row that
// is turned down there leaves no gap in the numbering.
int AudioModelMediator::takeEntryNumber()
{
    return ++s_entryCounter;
}

void AudioModelMediator::addCurrentAudioToList()
{
    addCurrentAudioToList(false);
}

// Entry point for the current stream. It picks between a passthrough row and an encoded one by
// "reencodeAudio", after the checks that can drop the stream altogether. isRetry is true only for
// the single repeat made below when the format was still unknown.
void AudioModelMediator::addCurrentAudioToList(bool isRetry)
{
    // While the model is being updated its fields may describe two different streams, so the
    // request is dropped, not postponed; the caller gets no row and has to ask again.
    if (m_updating) {
        sendMessage(AUDIO, QStringLiteral("Ignoring 'addCurrentAudioToList while updating',..."));
        return;
    }
    sendMessage(AUDIO, QStringLiteral("addCurrentAudioToList called,...."));
    const QString label = getString(QStringLiteral("audioFormatLabel"));
    if (label == QLatin1String("?")) {
        // A container is there but the format label is not filled in yet, so the fields are
        // brought up to date and the call is repeated once. Passing true is what ends the
        // recursion: if the label is still "?" the second time, the stream is ignored.
        if (m_audioContainer && !isRetry) {
            sendMessage(AUDIO, QStringLiteral(" input format = ?, but audioContainer != NULL"));
            adjustToCurrentAudio();
            sendMessage(AUDIO, QStringLiteral(" RECALL!!"));
            addCurrentAudioToList(true);
            return;
        }
        sendMessage(AUDIO, QStringLiteral(" Ignoring,.. unknown inputFormat"));
        return;
    }
    if (ignoredForLanguage())
        return;
    sendMessage(AUDIO, QStringLiteral(" Current Audio Queue"),
                getString(kQueue).split(QStringLiteral(" ### ")));
    if (!getBool(QStringLiteral("reencodeAudio"))) {
        addCurrentPassthroughAudioToList();
        return;
    }
    QString path;
    // This value is only a start: getCurrentAudioStream replaces it with the position counted from
    // 0 whenever it returns a stream. For "2 - eng" the row therefore carries 1, not 2.
    int index = choiceNumber(getString(QStringLiteral("currentAudio")));
    StreamNode *stream = getCurrentAudioStream(path, index);
    if (stream)
        addStreamToList(stream, label, path, index);
}

int AudioModelMediator::getCurrentAudioIndex()
{
    sendMessage(AUDIO, QStringLiteral("  get current audio index"));
    const QString title = getString(QStringLiteral("currentAudio")).trimmed();
    sendMessage(AUDIO, QStringLiteral("   current audio title") + title);
    // Choices count from 1 and the stream list from 0, so "2 - eng" becomes 1. A choice without a
    // number parses as 0 and would give -1; the lower bound turns that into the first stream.
    const int index = qMax(0, choiceNumber(title) - 1);
    sendMessage(AUDIO, QStringLiteral("  -> index") + QString::number(index));
    return index;
}

// Returns null when there is no stream to work on, so callers must test the result before using
// it. path is written in any case, index only once the container is known to have streams.
StreamNode *AudioModelMediator::getCurrentAudioStream(QString &path, int &index)
{
    sendMessage(AUDIO, QStringLiteral(" get input stream,..."));
    path = getString(QStringLiteral("audioInput"));
    if (path.isEmpty()) {
        sendMessage(AUDIO, QStringLiteral("  -> empty audioInput, nothing to do,..."));
        return nullptr;
    }
    if (!m_audioContainer) {
        sendMessage(ERROR, tr("  -> audio container for audioInput is NULL,..."));
        return nullptr;
    }
    const QList<StreamNode *> streams = m_audioContainer->audioStreams();
    if (streams.isEmpty()) {
        sendMessage(AUDIO, QStringLiteral(" -> audio streams count == 0 -> nothing to do,..."));
        return nullptr;
    }
    // Paths stay in the program's own form ("/"); no separator is rewritten.
    sendMessage(AUDIO, QStringLiteral("  from"), path);
    index = getCurrentAudioIndex();
    // The choice text may name a number beyond the container's streams, for example "3 - eng" with
    // two streams gives index 2. That is reported as an error instead of falling back to another
    // stream.
    if (index < streams.size() && streams.at(index))
        return streams.at(index);
    sendMessage(ERROR, MessageText(tr("No audio stream at position %1")).arg(index));
    return nullptr;
}

// Adds the encoded row and, with "autoAddPassthrough", a passthrough row of the same stream before
// or after it. A refused encoding ends the whole step, so no passthrough row is left standing
// alone in that case. The stream's row is built first because only then is it known whether it was
// refused.
void AudioModelMediator::addStreamToList(StreamNode *stream, const QString &label, const QString &path, int index)
{
    bool refused = false;
    const QStringList entry = encodedEntry(stream, label, path, index, &refused);
    if (refused)
        return;
    const bool before = getBool(QStringLiteral("autoAddBefore"));
    const bool withPassthrough = getBool(QStringLiteral("autoAddPassthrough"));
    if (before && withPassthrough)
        addCurrentPassthroughAudioToList();
    // The entry can be empty without having been refused, namely when no encoder is available.
    // addToList then stores nothing, and the passthrough row is still added if it is wanted.
    addToList(entry);
    if (withPassthrough && !before)
        addCurrentPassthroughAudioToList();
}

// Collects the settings for an encoded row and checks that they fit together. An empty result has
// two meanings that refused tells apart: true when the settings themselves were turned down here,
// false when buildQueueEntry could not produce a row. refused may be null if the caller does not
// need the difference.
QStringList AudioModelMediator::encodedEntry(StreamNode *stream, const QString &label, const QString &path, int index,
                                             bool *refused)
{
    // Set to true at the start so that each early return below counts as a refusal without having
    // to say so; it is cleared only when all checks have passed.
    if (refused)
        *refused = true;
    EntrySettings settings;
    settings.label = label;
    settings.index = index;
    settings.channels = stream->getValue(QStringLiteral("Channels"));
    const int count = settings.channels.toInt();
    sendMessage(AUDIO, QStringLiteral(" current channel count"), count);
    settings.format = getString(QStringLiteral("audioTargetFormat"));
    if (settings.format.isEmpty())
        return {};
    getAudioExtra(settings.format, settings.extra, settings.extra2, count);
    checkResampling(stream, settings.sourceRate, settings.outputRate, settings.resample);
    settings.gain = getGain();
    // PCM has no rate control to ask for. Its sample coding takes the value position under the
    // mode "quality", so the row keeps the same shape as for other formats.
    if (settings.format == QLatin1String("pcm")) {
        settings.mode = QStringLiteral("quality");
        settings.value = getString(QStringLiteral("wavCoding"));
    } else {
        getRateControl(settings.format, settings.mode, settings.value);
    }
    settings.isDts = settings.format == QLatin1String("dts");
    settings.isOpus = settings.format == QLatin1String("opus");
    settings.mix = getDownMix(label, settings.format, settings.channels, count, settings.reduced);
    // True only for the Nero AAC encoder in quality mode with a value of 30 or less: 30 counts as
    // low, 31 does not. It is worked out here because getSignalHeAac needs it along with the
    // format.
    const bool neroLowQuality = settings.format == QLatin1String("aac") && getBool(QStringLiteral("useNeroAAC"))
                                && settings.mode == QLatin1String("quality") && settings.value.toInt() <= 30;
    settings.signal = getSignalHeAac(settings.format, neroLowQuality);
    // Refuses AC-3 at 64 or less for more than two channels unless the sound is mixed down to
    // stereo or mono. Six channels at 64 stop here with a popup, six at 96 pass, and so do six at
    // 64 when the mix starts with "toStereo".
    if (!settings.mix.startsWith(QLatin1String("toStereo")) && settings.mix != QLatin1String("Mono")
        && settings.format == QLatin1String("ac3") && settings.mode == QLatin1String("bitrate")
        && settings.channels.toInt() > 2 && getInt(QStringLiteral("audioTargetBitrate")) <= 64) {
        sendMessage(POPUP, tr("Bitrate is to low for the number of selected channels, you might want to downmix "
                              "to stereo or mono!"));
        return {};
    }
    if (refused)
        *refused = false;
    return buildQueueEntry(path, stream, settings);
}

// Writes the settings into the fixed row layout. It returns an empty list when no encoder is
// found, and that test comes before anything else so that no entry number is used for it.
QStringList AudioModelMediator::buildQueueEntry(const QString &path, StreamNode *stream, EntrySettings &settings)
{
    const QString encoder = getEncoder(settings.format, settings.isOpus);
    if (encoder == QLatin1String("ERROR"))
        return {};
    const QString file = stream->input();
    const QString mkvId = isMatroskaFile(file) ? stream->getValue(QStringLiteral("mkvID")) : QStringLiteral("unknown");
    const bool changeSpeed = getBool(QStringLiteral("changeAudioSpeed"));
    const QString delayAsSet = packetDelayAsSet(stream);
    // Stays "0" unless getEffectiveDelay writes a correction into it. The row keeps three figures
    // apart: the effective delay at 11, the delay as set at 41 and this correction at 42.
    QString mkvDelayFix = QStringLiteral("0");
    const QString delay = getEffectiveDelay(settings.format, delayAsSet, settings.mode, settings.channels,
                                            settings.outputRate, mkvDelayFix, changeSpeed);
    const QString ffmpegId = ffmpegIdOf(stream, getBool(QStringLiteral("downsampleTrueHDtoAC3")));
    // When the channels are already reduced, a mix to 5.1 is written as "don't change". The text
    // is translated, as is the "custom" compared further down, so both depend on the language of
    // the interface.
    const QString mix = settings.reduced && settings.mix == QLatin1String("to5.1") ? tr("don't change") : settings.mix;
    const bool useAften = getBool(QStringLiteral("useAften"));

    QStringList entry;
    entry.reserve(AudioQueue::positionCount);
    // The order of these values is the row format: readers address them by number, as queueHasFlag
    // does with 26 and 37. A value that does not apply is written as an empty string and not left
    // out, because a missing one would shift everything behind it. A change of order here must be
    // made in buildPassthroughEntry too. Position 34 serves two purposes: the byte swap setting
    // for DTS, the second extra value for other formats.
    entry << path                                                     // 0
          << stream->getValue(QStringLiteral("AudioID"))               // 1
          << settings.format.toLower()                                 // 2
          << settings.channels                                         // 3
          << settings.mode << settings.value                           // 4, 5
          << encoder << settings.extra                                 // 6, 7
          << settings.sourceRate << settings.gain                      // 8, 9
          << stream->getValue(QStringLiteral("Language"))              // 10
          << delay                                                     // 11
          << stream->getValue(QStringLiteral("Length"))                // 12
          << normalisedInputFormat(settings.label)                     // 13
          << QString::number(settings.index)                           // 14
          << ffmpegId                                                  // 15
          << mix                                                       // 16
          << (isMp4File(file) ? stream->getValue(QStringLiteral("mp4ID")) : QString()) // 17
          << settings.signal                                           // 18
          << (path.endsWith(QLatin1String(".mpls")) ? stream->getValue(QStringLiteral("PlaylistItems")) : QString())
          << truthText(isRawAudioFile(file))                           // 20
          << QString::number(m_audioContainer ? m_audioContainer->audioStreamCount() : 0)
          << truthText(changeSpeed)                                    // 22
          << (changeSpeed ? getString(QStringLiteral("audioSpeedFrom")) : QString())
          << (changeSpeed ? getString(QStringLiteral("audioSpeedTo")) : QString())
          << (changeSpeed ? getString(QStringLiteral("adjustPitch")) : QString())
          << getMkvDefault(stream)                                     // 26
          << getString(QStringLiteral("autoMp4DelayCutFix"))           // 27
          << stream->getValue(QStringLiteral("no mplayer audio extraction"))
          << (getBool(QStringLiteral("useSpeedUpTweak")) ? getString(QStringLiteral("speedUpTweak")) : QString())
          << settings.resample << settings.outputRate                  // 30, 31
          << mkvId << sourceDelayOf(stream) // 32, 33
          << (settings.isDts ? getString(QStringLiteral("dtsByteSwap")) : settings.extra2)
          << (settings.label.contains(QLatin1String("true"), Qt::CaseInsensitive)
                  ? QStringLiteral("false")
                  : getString(QStringLiteral("fixInputStreamWithDelayCut"))) // 35
          << isInVideoContainer()                                      // 36
          << getMkvForced(stream)                                      // 37
          << stream->getValue(QStringLiteral("Channel Mapping"))       // 38
          << getStretch()                                              // 39
          << (mix == tr("custom") ? getString(QStringLiteral("soxCustom")) : QString())
          << delayAsSet << mkvDelayFix                                 // 41, 42
          << getDvdTitlePath()                                         // 43
          << getString(QStringLiteral("dynamicRangeCompressionMode"))  // 44
          << getString(QStringLiteral("dynamicRangeCompressionRange")) + QLatin1String(":_:")
                 + getString(QStringLiteral("dynamicRangeCompressionLimit"))
          << getString(QStringLiteral("opusComplexity")) << getString(QStringLiteral("opusFrameSize"))
          << getString(QStringLiteral("opusExpectedLoss")) << getString(QStringLiteral("opusMaxDelay"))
          << stream->getValue(QStringLiteral("Bit depth"))             // 50
          << getString(QStringLiteral("opusUncoupled"))                // 51
          << (m_avContainer ? m_avContainer->requires() : QString())  // 52
          << stream->getValue(QStringLiteral("Codec"))                 // 53
          << truthText(stream->getValue(QStringLiteral("Muxing mode")) == QLatin1String("LATM"))
          << QString::number(takeEntryNumber())                       // 55
          << (getBool(QStringLiteral("changePitch")) ? getString(QStringLiteral("pitchMulValue")) + QLatin1Char('/')
                                                           + getString(QStringLiteral("pitchDivValue"))
                                                     : QString())
          << (useAften ? getString(QStringLiteral("aftenDRCSignal")) : QString())
          << (useAften ? getString(QStringLiteral("aftenDNorm")) : QString())
          << stream->getValue(QStringLiteral("Title"))                 // 59
          << QString::number(m_qaacVersion, 'g', 6)                    // 60
          << getString(QStringLiteral("flacBitsPerSample")) << getString(QStringLiteral("gainMethod"))
          << getString(QStringLiteral("flacclCpuThreads")) << getString(QStringLiteral("flacclOpenCLType"))
          << getString(QStringLiteral("flacclOpenCLPlatform"))         // 65
          << stream->getValue(QStringLiteral("tsMuxeR ID"));           // 66
    return entry;
}

// Builds a row that keeps the stream as it is, so format, bit rate and sample rate come from the
// stream and not from the target settings. Positions that only concern encoding stay empty but are
// still written, which keeps the numbering equal to that of an encoded row.
QStringList AudioModelMediator::buildPassthroughEntry(const QString &path, StreamNode *stream, int index)
{
    QString format = stream->getValue(QStringLiteral("Format")).trimmed();
    const QString label = getString(QStringLiteral("audioFormatLabel"));
    if (format.contains(QLatin1String("ac3"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("ac-3"), Qt::CaseInsensitive))
        format = QStringLiteral("ac3");
    QString extra;
    QString unusedExtra;
    getAudioExtra(format, extra, unusedExtra, stream->getValue(QStringLiteral("Channels")).toInt());
    const bool trueHdCore = getBool(QStringLiteral("downsampleTrueHDtoAC3"));
    QString ffmpegId = ffmpegIdOf(stream, trueHdCore);
    // Here the id names one stream only, although the label announces TrueHD with an AC-3 core and
    // the core is wanted. The core is then taken to be the next id, so "1" becomes "2". An id that
    // is not a plain number is left as it is.
    if (!stream->getValue(QStringLiteral("ffmpegID")).contains(QLatin1Char('/'))
        && label == QLatin1String("truehd / ac-3") && trueHdCore) {
        bool ok = false;
        const int id = ffmpegId.toInt(&ok);
        if (ok)
            ffmpegId = QString::number(id + 1);
    }
    // Plain AAC is marked as HE-AAC only if the setting asks for it, while a stream whose format
    // already is "he-aac" is marked in any case.
    const bool signal = (format == QLatin1String("aac") && getBool(QStringLiteral("signalHeAac")))
                        || format == QLatin1String("he-aac");
    QString mkvId = QStringLiteral("unknown");
    if (isMatroskaFile(path)) {
        mkvId = stream->getValue(QStringLiteral("mkvID"));
        if (mkvId.isEmpty()) {
            // Without its track id the stream cannot be extracted from the file.
            sendMessage(ERROR, tr("mkv ID missing for mkv input!!"));
            return {};
        }
    }
    const QString none;
    QStringList entry;
    entry.reserve(AudioQueue::positionCount);
    // Must match the layout in buildQueueEntry position by position. Position 4 holds the
    // translated word "passthrough" in place of a rate mode, and position 11 takes the delay as
    // set directly, since no encoder delay is worked out for this row.
    entry << path << stream->getValue(QStringLiteral("AudioID")) << format.toLower()
          << stream->getValue(QStringLiteral("Channels")) << tr("passthrough")
          << stream->getValue(QStringLiteral("Bit rate")) << none << extra
          << stream->getValue(QStringLiteral("Sample rate")) << none
          << stream->getValue(QStringLiteral("Language")) << packetDelayAsSet(stream)
          << stream->getValue(QStringLiteral("Length")) << normalisedInputFormat(label) << QString::number(index)
          << ffmpegId << getString(QStringLiteral("downMix"))
          << (isMp4File(path) ? stream->getValue(QStringLiteral("mp4ID")) : QString()) << truthText(signal)
          << (path.endsWith(QLatin1String(".mpls")) ? stream->getValue(QStringLiteral("PlaylistItems")) : QString())
          << truthText(isRawAudioFile(path))
          << QString::number(m_audioContainer ? m_audioContainer->audioStreamCount() : 0)
          << getString(QStringLiteral("changeAudioSpeed")) << none << none << none  // 22-25
          << getMkvDefault(stream) << getString(QStringLiteral("autoMp4DelayCutFix"))
          << stream->getValue(QStringLiteral("no mplayer audio extraction")) << none // 28, 29
          << QStringLiteral("false") << stream->getValue(QStringLiteral("Sample rate")) // 30, 31
          << mkvId << sourceDelayOf(stream) << none // 32-34
          << (label.contains(QLatin1String("true"), Qt::CaseInsensitive)
                  ? QStringLiteral("false")
                  : getString(QStringLiteral("fixInputStreamWithDelayCut")))
          << isInVideoContainer() << getMkvForced(stream)                           // 36, 37
          << stream->getValue(QStringLiteral("Channel Mapping")) << getStretch()    // 38, 39
          << none << none << none                                                   // 40-42
          << getDvdTitlePath() << tr("None")                                        // 43, 44
          << none << none << none << none << none                                   // 45-49
          << stream->getValue(QStringLiteral("Bit depth")) << none                  // 50, 51
          << (m_avContainer ? m_avContainer->requires() : QString())
          << stream->getValue(QStringLiteral("Codec"))
          << truthText(stream->getValue(QStringLiteral("Muxing mode")) == QLatin1String("LATM"))
          << QString::number(takeEntryNumber())                                    // 55
          << none << none << none                                                   // 56-58
          << stream->getValue(QStringLiteral("Title"))                             // 59
          << none << none << none << none << none << none                           // 60-65
          << stream->getValue(QStringLiteral("tsMuxeR ID"));                       // 66
    return entry;
}

// The one place in this code where rows enter the queue. An empty entry is dropped, the first row
// is stored as it is, and a later one is appended only if the list does not hold it already.
void AudioModelMediator::addToList(const QStringList &entry)
{
    sendMessage(AUDIO, QStringLiteral("called addToList,..."));
    const QString queue = getString(kQueue).trimmed();
    const QString text = entry.isEmpty() ? QString() : AudioQueue::joinEntry(entry);
    if (queue.isEmpty()) {
        // An entry that could not be built is never stored.
        if (text.isEmpty())
            return;
        sendMessage(AUDIO, QStringLiteral("adding(1): %1"), text);
        setValue(kQueue, text);
        return;
    }
    if (text.isEmpty())
        return;
    // Adding the same stream again with unchanged settings would otherwise queue the same work
    // twice. A queue that was empty needs no such test and has been dealt with above.
    if (AudioQueue::isDuplicate(queue, text)) {
        // "+" answers: the user sees why no row came; the automatic
        // routines meet their own entries again and say it in the trace.
        const bool byHand = !m_addingAll && !m_autoRoutines;
        sendMessage(byHand ? LOG : AUDIO,
                    MessageText(tr("Not added: the audio list holds %1 with these settings already."))
                        .arg(AudioQueue::description(text)));
        return;
    }
    sendMessage(AUDIO, QStringLiteral("adding(3): %1"), text);
    setValue(kQueue, AudioQueue::appendEntry(queue, text));
}

// Finds the current stream by itself, so it can be called directly or next to an encoded row. It
// adds nothing for a stream without a format, silently, or with an unknown format label, with an
// error.
void AudioModelMediator::addCurrentPassthroughAudioToList()
{
    sendMessage(AUDIO, QStringLiteral(" -> addCurrentPassthroughAudioToList,..."));
    const QString current = getString(QStringLiteral("currentAudio")).trimmed();
    sendMessage(AUDIO, QStringLiteral("  -> current audio") + current);
    QString path;
    int index = choiceNumber(current);
    StreamNode *stream = getCurrentAudioStream(path, index);
    if (!stream) {
        sendMessage(AUDIO, QStringLiteral(" -> ") + QStringLiteral("addCurrentPassthroughAudioToList calls with audioStream == NULLL"));
        return;
    }
    // addAllFromContainer can call this method directly, past the test in addCurrentAudioToList,
    // so the language filter is applied here as well. Rows added by hand are not filtered, as
    // m_addingAll is false then.
    if (m_addingAll && addsAllByHandling(getString(QStringLiteral("main_audioHandling"))) && isLanguageExcluded()) {
        sendMessage(AUDIO, QStringLiteral("Ignored audio stream with non-valid language")
                               + getString(QStringLiteral("audioLangLabel")));
        return;
    }
    if (stream->getValue(QStringLiteral("Format")).trimmed().isEmpty())
        return;
    if (getString(QStringLiteral("audioFormatLabel")) == QLatin1String("?")) {
        sendMessage(ERROR, tr("Aborting since input audio format is unknown!"));
        return;
    }
    const QStringList entry = buildPassthroughEntry(path, stream, index);
    if (!entry.isEmpty())
        addToList(entry);
}

// Reads the ticked languages from "limitAudioAllLang". With "eng:true ### ger:false" only "eng" is
// selected, so a stream whose language the list does not contain is excluded.
bool AudioModelMediator::isLanguageExcluded()
{
    QStringList selected;
    const QStringList parts = getString(QStringLiteral("limitAudioAllLang")).split(QStringLiteral(" ### "));
    for (const QString &part : parts) {
        if (part.endsWith(QLatin1String("true")))
            selected << part.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    // Nothing ticked means no restriction; without this test an empty selection would exclude
    // every stream.
    if (selected.isEmpty())
        return false;
    // An unknown language is looked up as "und", so such streams pass a restriction only if "und"
    // is among the selected ones.
    QString language = getString(QStringLiteral("audioLangLabel"));
    if (language == QLatin1String("?"))
        language = QStringLiteral("und");
    return !languageListContains(language, selected);
}

// The filter applies only during addAllFromContainer and only when the handling is one of the two
// that take in all streams. In other cases the language is not looked at here and the stream goes
// on.
bool AudioModelMediator::ignoredForLanguage()
{
    if (!m_addingAll || !addsAllByHandling(getString(QStringLiteral("main_audioHandling"))) || !isLanguageExcluded())
        return false;
    sendMessage(AUDIO, QStringLiteral(" Ignored audio stream with non-valid language")
                           + getString(QStringLiteral("audioLangLabel")));
    return true;
}

// Steps through the choices of "currentAudio" and adds each stream as if it had been chosen by
// hand. The adding methods read the model's fields, so the choice is set and the fields adjusted
// before each add; swapping those steps would queue one stream with the data of another.
void AudioModelMediator::addAllFromContainer()
{
    sendMessage(AUDIO, QStringLiteral("addAllFromContainer start!"));
    if (m_addingAll) {
        sendMessage(ERROR, tr(" called with addAllFromContainer == true!"));
        return;
    }
    // Guards against a nested call and tells the methods called below that a whole container is
    // being added. It must be cleared on every way out, or later calls would be refused, so a
    // return added inside the loop would have to reset it.
    m_addingAll = true;
    QStringList elements = getElements(QStringLiteral("currentAudio"));
    // A field without choices can appear as one empty element; treating that as no streams keeps
    // the loop from running for nothing.
    if (elements.size() == 1 && elements.first().isEmpty())
        elements.clear();
    const int count = int(elements.size());
    const int source = getInt(QStringLiteral("currentSource"));
    const bool pass = getBool(QStringLiteral("autoPassthrough"));
    for (int i = 0; i < count; ++i) {
        sendMessage(AUDIO, MessageText(QStringLiteral("addAllFrom source: %1 of %4, stream %2 of %3"))
                               .arg(QString::number(source), QString::number(i + 1), QString::number(count),
                                    QString::number(getMaximum(QStringLiteral("currentSource")))));
        setValue(QStringLiteral("currentAudio"), elements.at(i));
        adjustToCurrentAudio();
        // In the automatic routines the language restriction holds whatever handling is set, which
        // is wider than the test in ignoredForLanguage. The stream is skipped before either kind
        // of row is tried.
        if (m_autoRoutines && isLanguageExcluded())
            sendMessage(AUDIO, QStringLiteral(" ignored stream due to autoRoutine and language restriction"));
        else if (pass)
            addCurrentPassthroughAudioToList();
        else
            addCurrentAudioToList();
    }
    // The choice ends on the first stream, not on the one that was chosen before the loop.
    if (count > 0)
        setValue(QStringLiteral("currentAudio"), elements.first());
    m_addingAll = false;
    sendMessage(AUDIO, QStringLiteral("addAllFromContainer end!"));
}

// Tells whether a queued row has "true" at the given position. With several inputs only the rows
// of the current source count, so each source can have its own flagged row. A row too short to
// have that position counts as not flagged.
bool AudioModelMediator::queueHasFlag(int position)
{
    const QString queue = getString(kQueue).trimmed();
    if (queue.isEmpty())
        return false;
    QStringList entries = AudioQueue::entries(queue);
    const QString multiInput = getString(QStringLiteral("multiInput"));
    if (multiInput.contains(QLatin1String(" :*: "))) {
        const QStringList inputs = multiInput.split(QStringLiteral(" :*: "));
        const int source = m_sourceOverride > 0 ? m_sourceOverride : getInt(QStringLiteral("currentSource"));
        // Without a valid source number every entry counts, so that no second
        // flag can appear.
        if (source >= 1 && source <= inputs.size()) {
            // Sources count from 1, so with "a.mkv :*: b.mkv" and source 2 the rows containing
            // b.mkv are kept. The name is encoded first because the rows hold their values in
            // encoded form and a raw path might not be found in them.
            const QString input = AudioQueue::encodeValue(inputs.at(source - 1));
            QStringList kept;
            for (const QString &entry : entries) {
                if (entry.contains(input))
                    kept << entry;
            }
            entries = kept;
        }
    }
    for (const QString &entry : entries) {
        if (AudioQueue::splitEntry(entry).value(position) == QLatin1String("true"))
            return true;
    }
    return false;
}

// Once a row of this source carries the default flag, further ones get "false", whatever the
// stream or the settings say. The row being built is not in the queue yet, so it does not count
// itself. After that the stream's own flag wins over the "mkvDefault" setting.
QString AudioModelMediator::getMkvDefault(StreamNode *stream)
{
    if (queueHasFlag(26))
        return QStringLiteral("false");
    if (getBool(QStringLiteral("passthoughMkvFlags")) && stream->getValue(QStringLiteral("default")) == QLatin1String("true"))
        return QStringLiteral("true");
    return getString(QStringLiteral("mkvDefault"));
}

QString AudioModelMediator::getMkvForced(StreamNode *stream)
{
    // This setting is tested ahead of the queue, so with it on several rows can be forced. Without
    // it a flag taken over from the stream goes to the first such row only, and the fallback is
    // "false" rather than a setting.
    if (getBool(QStringLiteral("mkvForcedAudio")))
        return QStringLiteral("true");
    if (queueHasFlag(37))
        return QStringLiteral("false");
    if (getBool(QStringLiteral("passthoughMkvFlags")) && stream->getValue(QStringLiteral("forced")) == QLatin1String("true"))
        return QStringLiteral("true");
    return QStringLiteral("false");
}
