/*
 * Asks mkvmerge to identify a Matroska input and turns its answer into default and forced track
 * numbers, codec delays, a chapter count and an attachment list. createCall builds the command;
 * analyseData then works on the collected output and picks the JSON or the older text reader by
 * the first character that is not blank. Both readers feed setTrackFlags and addAttachment, so
 * numbering and attachment rules are the same for either form. Chapters and codec delays come from
 * the JSON form alone. Output that neither reader recognises is reported as a failure instead of
 * passing as a file without tracks.
 */
#include "input/analysers/MkvAnalyser.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/messaging/Messaging.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/MkvToolnixVersion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

const QString octetStream = QStringLiteral("application/octet-stream");

// Track ids are counted from 0; one more must still fit an int (see
// setTrackFlags).
constexpr qint64 maxTrackId = std::numeric_limits<int>::max() - 1;

// The id of a JSON entry: a whole number within 0..maxTrackId, else -1.
int jsonId(const QJsonValue &id)
{
    // A missing key gives an undefined value and an id written as a string is no double, so both
    // end as -1 and the entry is skipped.
    if (!id.isDouble())
        return -1;
    const double number = id.toDouble();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. The negated form also turns NaN away. 2.0 gives 2, while 2.5 and -1 give -1.
    if (!(number >= 0 && number <= double(maxTrackId)) || number != std::trunc(number))
        return -1;
    return int(number);
}

QJsonObject parseJsonObject(const QString &text)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!document.isObject()) {
        // A cached output carries the error output behind the JSON text.
        const int first = text.indexOf(QLatin1Char('{'));
        const int last = text.lastIndexOf(QLatin1Char('}'));
        // Cuts from the first "{" to the last "}", so text after the object no longer spoils the
        // parse. A brace within that trailing text would widen the cut and make this second parse
        // fail too, which gives an empty object.
        if (first >= 0 && last > first)
            document = QJsonDocument::fromJson(text.mid(first, last - first + 1).toUtf8(), &error);
    }
    return document.isObject() ? document.object() : QJsonObject();
}

// The name an attachment may be extracted under: its base name, when that is
// a usable file name and cannot break the attachment list.
QString usableAttachmentName(const QString &fileName)
{
    // Without a slash lastIndexOf gives -1 and the whole name is kept. "fonts/a.ttf" becomes
    // "a.ttf", and "fonts/" becomes empty and is refused below.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(CommandText::fieldSeparator()) || name.contains(CommandText::subListSeparator())
        || !CommandText::isRepresentable(name))
        return QString();
    return name;
}

} // namespace

// The version matters only for how track ids are numbered; which output form is read depends on
// the output itself.
MkvAnalyser::MkvAnalyser(QObject *parent, const QString &mkvVersion)
    : Analyser(parent)
    , m_mkvVersion(mkvVersion)
{
    setTimeout(headerReadTimeoutMs);
    m_earlyStopMarker.clear();
    setObjectName(QStringLiteral("MkvAnalyser"));
}

QString MkvAnalyser::createCall(QString input)
{
    m_running = 1;
    // Today's mkvmerge gives the flags and attachments only in its JSON
    // identification; it refuses the older "-I".
    return AnalyserTools::toolCommand(toolPath(QStringLiteral("mkvmerge")),
                                      tr("MkvAnalyser: Absolute path for mkvmerge not set!"),
                                      tr("MkvAnalyser: mkvmerge does not exist at %1!"),
                                      {QStringLiteral("-J"), AnalyserTools::toolInputPath(input)});
}

// mkvtoolnix exits with 1 after warnings; the identification is complete then.
bool MkvAnalyser::exitCodeAccepted(int exitCode) const
{
    return exitCode == 0 || exitCode == 1;
}

void MkvAnalyser::analyseData()
{
    // The readers add to these three, so without the reset a second run would append to the
    // results of the first.
    m_attachments.clear();
    m_chapterCount = 0;
    m_codecDelays.clear();
    const QStringList lines = m_outData.split(QLatin1Char('\n'));
    sendMessage(ANALYSIS, QStringLiteral("mkv-Analyzer collected data"), lines);
    if (m_outData.trimmed().startsWith(QLatin1Char('{'))) {
        // Nothing that cannot be read stays in the cache (addToCache).
        if (!readJson(m_outData)) {
            failRun(tr("mkvmerge's identification of %1 could not be read.").arg(m_input));
            reportFailure(failureReason());
        }
        return;
    }
    // The older text form starts with "File '...': container: ..." and lists
    // tracks and attachments; output with none of that is no identification.
    bool identified = false;
    // A recognised line counts as identification even when its entry is then skipped, for example
    // an attachment with an unusable name.
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("Attachment ID"))) {
            readAttachmentLine(line);
            identified = true;
        } else if (line.startsWith(QLatin1String("Track ID"))) {
            readTrackLine(line);
            identified = true;
        } else if (line.startsWith(QLatin1String("File ")) && line.contains(QLatin1String(": container: "))) {
            identified = true;
        }
    }
    if (!identified)
        failUnrecognisedOutput(QStringLiteral("mkvmerge"));
}

// Returns false before any result is changed. Once the container is accepted the result is true,
// and single entries with a bad id are skipped without failing the rest.
bool MkvAnalyser::readJson(const QString &text)
{
    const QJsonObject identification = parseJsonObject(text);
    // mkvmerge's identification always describes the container; one it did
    // not recognise has nothing to read.
    const QJsonValue container = identification.value(QStringLiteral("container"));
    // Text that could not be parsed arrives here as an empty object and fails the first test. Only
    // an explicit false rejects the container; a missing "recognized" key is let through.
    if (!container.isObject() || container.toObject().value(QStringLiteral("recognized")) == QJsonValue(false))
        return false;
    // Chapters are summed over all editions: two editions with 12 and 3 entries give 15. A
    // negative count adds nothing.
    for (const QJsonValue &edition : identification.value(QStringLiteral("chapters")).toArray())
        m_chapterCount += qMax(0, edition.toObject().value(QStringLiteral("num_entries")).toInt());
    for (const QJsonValue &entry : identification.value(QStringLiteral("tracks")).toArray()) {
        const QJsonObject track = entry.toObject();
        const int id = jsonId(track.value(QStringLiteral("id")));
        if (id < 0)
            continue;
        const QString type = track.value(QStringLiteral("type")).toString();
        const QJsonObject properties = track.value(QStringLiteral("properties")).toObject();
        const TrackKind kind = type == QLatin1String("audio")       ? TrackKind::Audio
                               : type == QLatin1String("subtitles") ? TrackKind::Subtitles
                                                                    : TrackKind::Other;
        setTrackFlags(id, kind, properties.value(QStringLiteral("default_track")).toBool(),
                      properties.value(QStringLiteral("forced_track")).toBool());
        const double codecDelay = properties.value(QStringLiteral("codec_delay")).toDouble();
        // A missing delay reads as 0 and is not stored. The upper bound, 10 seconds in
        // nanoseconds, drops absurd values and keeps the cast to qint64 in range. The key must
        // follow the numbering in setTrackFlags, or callers would look up the delay of another
        // track.
        if (kind == TrackKind::Audio && codecDelay > 0 && codecDelay < 10e9)
            m_codecDelays.insert(mkvToolsCountTracksFromZero(m_mkvVersion) ? id + 1 : id, qint64(codecDelay));
    }
    for (const QJsonValue &entry : identification.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject attachment = entry.toObject();
        const int id = jsonId(attachment.value(QStringLiteral("id")));
        if (id < 0)
            continue;
        const QString idText = QString::number(id);
        const QString type = attachment.value(QStringLiteral("content_type")).toString();
        const QString fileName = attachment.value(QStringLiteral("file_name")).toString();
        // Mirrors the older text line, so messages look alike for both forms. Passing all four
        // texts to one arg call keeps a "%1" inside a file name from being replaced.
        const QString description
            = QStringLiteral("Attachment ID %1: type '%2', size %3 bytes, file name '%4'")
                  .arg(idText, type, QString::number(attachment.value(QStringLiteral("size")).toDouble(), 'f', 0),
                       fileName);
        addAttachment(idText, type, fileName, description);
    }
    return true;
}

void MkvAnalyser::readTrackLine(const QString &line)
{
    // Skips the nine characters of "Track ID ", then cuts at the colon: "Track ID 1: audio
    // (A_AC3)" leaves "1".
    QString id = line.mid(9);
    id.truncate(id.indexOf(QLatin1Char(':')) < 0 ? id.size() : id.indexOf(QLatin1Char(':')));
    const TrackKind kind = line.contains(QLatin1String(": audio"))       ? TrackKind::Audio
                           : line.contains(QLatin1String(": subtitles")) ? TrackKind::Subtitles
                                                                         : TrackKind::Other;
    qint64 trackId = 0;
    if (!readWholeNumber(id, 0, maxTrackId, &trackId))
        return; // "Track ID 2147483647" and the like name no track of ours
    setTrackFlags(int(trackId), kind, line.contains(QLatin1String("default_track:1")),
                  line.contains(QLatin1String("forced_track:1")));
}

void MkvAnalyser::readAttachmentLine(const QString &line)
{
    QString id = line.mid(14);
    id.truncate(id.indexOf(QLatin1Char(':')) < 0 ? id.size() : id.indexOf(QLatin1Char(':')));
    const QString marker = QStringLiteral(", file name ");
    const int name = line.lastIndexOf(marker);
    QString fileName = name < 0 ? QString() : line.mid(name + marker.size());
    fileName.remove(QLatin1Char('\''));
    // Only the octet-stream type is passed on, since addAttachment tests for no other.
    addAttachment(id.trimmed(), line.contains(octetStream) ? octetStream : QString(), fileName.trimmed(), line);
}

void MkvAnalyser::setTrackFlags(int trackId, TrackKind kind, bool isDefault, bool isForced)
{
    // With ids counted from 0, id 1 becomes track 2. The largest accepted id still fits after the
    // addition.
    const int number = mkvToolsCountTracksFromZero(m_mkvVersion) ? trackId + 1 : trackId;
    if (kind == TrackKind::Audio) {
        // A flag that is not set leaves the number alone, so an unflagged track never clears an
        // earlier flagged one. One track may hold both flags.
        if (isDefault)
            m_defaultAudioTrack = number;
        if (isForced)
            m_forcedAudioTrack = number;
    } else if (kind == TrackKind::Subtitles) {
        if (isDefault)
            m_defaultSubtitleTrack = number;
        if (isForced)
            m_forcedSubtitleTrack = number;
    }
}

void MkvAnalyser::addAttachment(const QString &id, const QString &type, const QString &fileName,
                                const QString &description)
{
    if (type == octetStream) {
        sendMessage(INFO | LOG, tr("Ignored attachment"), description);
        return;
    }
    // The id and the name later name an extraction target: only plain
    // numbers and base names pass.
    bool numeric = false;
    const int number = id.toInt(&numeric);
    const QString name = usableAttachmentName(fileName);
    if (!numeric || number < 0 || name.isEmpty()) {
        sendMessage(LOG, tr("Ignored attachment with an unusable id or file name"), description);
        return;
    }
    if (!m_attachments.isEmpty())
        m_attachments += CommandText::fieldSeparator();
    // The id is written back from the parsed number, so "007" is listed as "7".
    m_attachments += QString::number(number) + CommandText::subListSeparator() + name;
}
