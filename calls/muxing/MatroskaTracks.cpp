/*
 * Writes the mkvmerge options for audio and subtitle files, one group per file, from entry
 * prefixes, tag lists and file names. A group ends with the path, since mkvmerge applies file
 * options to the file that follows. mkvAudioLeadIn turns the most negative audio delay into an
 * offset, and the same offset has to reach the audio, subtitle and video parts or they drift
 * apart. A group joins the call only when complete, while clean-up entries are added along the
 * way, so after a false result neither is to be used.
 */
#include "calls/muxing/MatroskaTracks.h"

#include "calls/muxing/MatroskaMuxing.h"
#include "calls/muxing/MuxingTags.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/FileTypes.h"

#include <QObject>

namespace {

// Flags in a subtitle queue entry are compared with exactly this text, so a missing or differently
// written flag counts as not set.
const QString trueText = QStringLiteral("true");

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The delay (plus the lead-in every track of the file gets) and stretch of
// an audio file name as the value of --sync; empty when there is nothing to
// shift.
QString audioSync(const QString &path, int leadIn)
{
    // The lead-in is added before the zero test: a delay of -120 with a lead-in of 120 gives 0 and
    // needs no shift, while a file without a delay gets 120. A delay that is no number reads as 0.
    const QString delay = QString::number(grabDelayFromFilename(path).toLongLong() + leadIn);
    sendMessage(JOBS, QStringLiteral("audioDelay"), delay);
    const QString stretch = grabMkvStrecthFromFilename(path);
    sendMessage(JOBS, QStringLiteral("audioStretch"), stretch);
    const bool hasDelay = delay != QLatin1String("0");
    const bool hasStretch = !stretch.isEmpty() && stretch != QLatin1String("1/1") && stretch != QLatin1String("0");
    if (!hasDelay && !hasStretch)
        return QString();
    // The delay stands before the factor, so a stretch alone needs a leading 0. A delay of 40 with
    // a stretch of 25/24 gives 40,24/25; a factor that cannot be inverted is left out and the
    // delay stays.
    QString sync = hasDelay ? delay : QStringLiteral("0");
    if (hasStretch) {
        const QString factor = invertedStretch(stretch, true);
        if (!factor.isEmpty())
            sync += QLatin1Char(',') + factor;
    }
    return sync;
}

// ADTS and mp4 AAC tracks whose header names a rate of 24 kHz or less are
// taken by mkvmerge as SBR unless told otherwise; what the analysis found
// (the "HE-AAC:" marker) decides instead.
bool isAacFile(const QString &path)
{
    for (const char *suffix : {".aac", ".m4a", ".mp4"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

int mkvAudioLeadIn(const QStringList &audioStreamsToMux)
{
    // Starting at 0 makes files with only positive delays give no lead-in. Delays of -120 and 40
    // give 120, which audioSync turns into 0 and 160, so neither track has to start before zero.
    qint64 earliest = 0;
    for (const QString &entry : audioStreamsToMux) {
        QString path = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0).trimmed();
        stripEntryPrefixes(path);
        earliest = qMin(earliest, grabDelayFromFilename(unquotePath(path)).toLongLong());
    }
    // Far beyond any real delay: a name can't make the offset overflow.
    return int(qBound<qint64>(0, -earliest, 24 * 3600 * 1000));
}

bool generateMkvAudioPart(const QStringList &audioStreamsToMux, const QStringList &audioTags,
                          QStringList &cleanupList, bool isWebm, QString &call, bool audioLangPassthrough,
                          const MiscModelJobElement &misc, int leadIn)
{
    if (audioStreamsToMux.isEmpty())
        return true;
    sendMessage(JOBS, QStringLiteral("mkv audio part ..."));
    sendMessage(JOBS, QStringLiteral("AudioTagList"), audioTags.join(QStringLiteral("\r\n")));
    sendMessage(JOBS, QStringLiteral("audioStreamsToMux"), audioStreamsToMux);
    // One explicit mark on any entry takes the default away from an unmarked first one, so this
    // has to be known before the loop over the tracks.
    bool defaultSet = false;
    for (const QString &entry : audioStreamsToMux)
        defaultSet = defaultSet || entry.contains(QLatin1String("DEFAULT:"));
    sendMessage(JOBS, QStringLiteral("DEFAULT is set"), defaultSet);

    const int count = audioStreamsToMux.size();
    for (int i = 0; i < count; ++i) {
        const QStringList fields =
            CommandText::splitOutsideQuotes(audioStreamsToMux.at(i), CommandText::listSeparator());
        QString path = fields.value(0).trimmed();
        QString streamTag;
        if (fields.size() > 1) {
            streamTag = fields.at(1);
            sendMessage(JOBS, QStringLiteral("streamTag(1)"), streamTag);
        }
        // The entry's own tag wins; the tag list is asked only when that is blank. The lookup gets
        // the path with its prefixes still on.
        if (streamTag.trimmed().isEmpty()) {
            streamTag = getTagForStream(path, audioTags);
            sendMessage(JOBS, QStringLiteral("streamTag(2)"), streamTag);
        }
        // The marks have to be read before stripEntryPrefixes removes them. KEEPHEAD: does not
        // contain KEEP:, so the two are independent. With three unmarked entries only the first
        // becomes the default.
        const bool isDefault = path.contains(QLatin1String("DEFAULT:")) || (i == 0 && !defaultSet);
        const bool heAac = path.contains(QLatin1String("HE-AAC:"));
        const bool keepHead = path.contains(QLatin1String("KEEPHEAD:"));
        const bool forced = path.contains(QLatin1String("FORCED:"));
        const bool keep = path.contains(QLatin1String("KEEP:"));
        stripEntryPrefixes(path);
        path = unquotePath(path);
        sendMessage(JOBS, QStringLiteral("KEEP"), keep);
        // Without the mark the file is listed for deletion, so an entry naming a file that must
        // survive needs KEEP:.
        if (!keep)
            cleanupList << quotePath(path);
        const QString id = QStringLiteral("0");
        sendMessage(JOBS, QStringLiteral("audioID"), id);
        sendMessage(JOBS, QStringLiteral("ToMux"), path);

        QString part;
        sendMessage(JOBS, QStringLiteral("audioLangPassthrough"), audioLangPassthrough);
        if (!streamTag.isEmpty() || audioLangPassthrough) {
            sendMessage(JOBS, QStringLiteral("audioTags"), streamTag);
            if (isWebm) {
                sendMessage(LOG, QObject::tr("Ignoring audio tags since webm doesn't support them!"));
            } else {
                QString language;
                if (!streamTag.isEmpty()) {
                    // Field 1 is the track name and field 2 the language: x;Director;de gives the
                    // name Director and the language de.
                    const QStringList tag = streamTag.split(QLatin1Char(';'));
                    const QString name = tag.value(1);
                    sendMessage(JOBS, QStringLiteral("Audio name tag"), name);
                    if (!name.isEmpty() && !appendQuotedValue(part, QStringLiteral(" --track-name 0:"), name))
                        return false;
                    language = tag.value(2).trimmed();
                    sendMessage(JOBS, QStringLiteral("Audio language tag"), language);
                }
                // The file name is consulted only when the tag gave no language, and only with
                // passthrough on. Its code goes through mkvLanguage, so iw becomes he.
                if (language.isEmpty() && audioLangPassthrough)
                    language = mkvLanguage(grabLanguageFromFilename(path));
                if (!language.isEmpty() && !appendPlainValue(part, QStringLiteral(" --language 0:"), language))
                    return false;
            }
        }
        // Written for each track, with no as well as yes, because mkvmerge otherwise sets the flag
        // by its own rules.
        part += QStringLiteral(" --default-track 0:") + yesNo(isDefault || count == 1);
        const QString sync = audioSync(path, leadIn);
        if (!sync.isEmpty())
            part += QStringLiteral(" --sync 0:") + sync;
        sendMessage(JOBS, QStringLiteral("HE-AAC"), heAac);
        if (heAac)
            part += QStringLiteral(" --aac-is-sbr 0:1");
        else if (isAacFile(path))
            part += QStringLiteral(" --aac-is-sbr 0:0");
        part += QStringLiteral(" --forced-track 0:") + yesNo(forced);
        if (!isMovFile(path))
            part += QStringLiteral(" -a 0");
        sendMessage(JOBS, QStringLiteral("KEEPHEAD"), keepHead);
        // Track id -1 addresses all tracks of the file; none turns off any compression mkvmerge
        // would apply on its own.
        if (keepHead || misc.disableMkvHeadCompression)
            part += QStringLiteral(" --compression -1:none");
        if (!appendQuotedPath(part, QStringLiteral(" --no-video --no-subtitles --no-chapters "), path))
            return false;
        sendMessage(JOBS, QStringLiteral("adding"), part);
        call += part;
    }
    return true;
}

bool generateMkvSubtitlePart(bool noSubtitles, bool isWebm, const QString &subtitleQueue,
                             QStringList &cleanupList, bool noTags, const QStringList &subtitleTags, QString &call,
                             const MiscModelJobElement &misc, int leadIn)
{
    if (noSubtitles)
        return true;
    if (isWebm) {
        sendMessage(LOG, QObject::tr("Ignoring Subtitle since they are not allowed in webm."));
        return true;
    }
    sendMessage(JOBS, QStringLiteral("mkv subtitle part ..."));
    for (const QString &entry : CommandText::splitOutsideQuotes(subtitleQueue, CommandText::listSeparator())) {
        // Fields used here, counted from 0: path, burned in, character set, forced, delete
        // afterwards, then default at 6 and permission to leave mkvmerge's compression alone at 7.
        const QStringList fields = SubtitleQueue::valuesOf(entry);
        if (fields.value(1) == trueText)
            continue; // burned into the picture
        QString part = QStringLiteral(" --forced-track 0:") + yesNo(fields.value(3) == trueText)
            + QStringLiteral(" --default-track 0:") + yesNo(fields.value(6) == trueText);
        if (misc.disableMkvHeadCompression || fields.value(7) != trueText)
            part += QStringLiteral(" --compression -1:none");
        part += QStringLiteral(" --no-video --no-audio --no-chapters");
        const QString sub = unquotePath(fields.value(0));
        // Subtitles get the lead-in too, so they stay level with the audio and video that were
        // moved by it.
        const qint64 sync = subtitleSync(fields, leadIn);
        if (sync != 0)
            part += QStringLiteral(" --sync 0:") + QString::number(sync);
        const QString matching = noTags || fields.isEmpty() ? QString() : subtitleTagFor(subtitleTags, sub, fields.mid(1));
        QString language;
        if (!matching.isEmpty()) {
            const QStringList tag = matching.split(QLatin1Char(';'));
            const QString name = tag.value(1).trimmed();
            if (!name.isEmpty() && !appendQuotedValue(part, QStringLiteral(" --track-name 0:"), name))
                return false;
            language = tag.value(2).trimmed();
        }
        if (language.isEmpty())
            language = grabLanguageFromFilename(sub);
        if (!language.isEmpty()
            && !appendPlainValue(part, QStringLiteral(" --language 0:"), mkvLanguage(language)))
            return false;

        const QString charset = fields.value(2).trimmed();
        // Pictures carry no character set: neither a VobSub nor a stream in a
        // Matroska file of its own.
        if (!charset.isEmpty() && !sub.endsWith(QLatin1String(".idx")) && !sub.endsWith(QLatin1String(".mks"))
            && !appendPlainValue(part, QStringLiteral(" --sub-charset 0:"), charset))
            return false;
        // A VobSub is a pair of files but only the .idx is named in the call, so its .sub has to
        // be listed here: /w/a.idx also adds /w/a.sub.
        if (fields.value(4) == trueText) {
            cleanupList << quotePath(sub);
            if (sub.endsWith(QLatin1String(".idx")))
                cleanupList << quotePath(sub.left(sub.size() - 4) + QStringLiteral(".sub"));
        }
        if (!appendQuotedPath(part, QStringLiteral(" "), sub))
            return false;
        sendMessage(JOBS, QStringLiteral("adding"), part);
        call += part;
    }
    return true;
}
