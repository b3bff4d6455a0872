#include "jobs/execution/JobRecord.h"
#include "jobs/execution/RecordFields.h"

#include "core/helpers/EscapedText.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const int fieldCount = 12;

struct StateName {
    JobState state;
    const char *name;
};

const StateName stateNames[] = {
    {UNINITIALIZED, "UNINITIALIZED"}, {STARTED, "STARTED"},   {STOPPED, "STOPPED"},
    {ABORTED, "ABORTED"},             {POSTPONED, "POSTPONED"}, {WAITING, "WAITING"},
    {WARNING, "WARNING"},             {FINISHED, "FINISHED"}, {CRASHED, "CRASHED"},
    {PAUSED, "PAUSED"},
};

QString fieldSeparator() { return QStringLiteral(" :*: "); }

// Positions whose text is trimmed when read.
bool isTrimmedField(int position)
{
    return position == 1 || position == 2 || position == 3 || position == 7 || position == 8;
}

// True when the plain value would not come back exactly from the text form:
// it would make a field or record separator (also together with its
// neighbours), break the line-based job list, lose blanks to trimming, or
// look like an escaped field.
bool needsEscaping(const QString &value, int position)
{
    if (value.isEmpty())
        return false;
    if (looksEscaped(value) || value.startsWith(QLatin1Char('*')) || value.endsWith(QLatin1Char('*')))
        return true;
    // One pass for ":*:", ":::" and the control characters: a restored
    // queue writes thousands of records anew.
    const QChar *data = value.constData();
    const int size = value.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = data[i].unicode();
        if (u == ':' && i + 2 < size && (data[i + 1] == QLatin1Char('*') || data[i + 1] == QLatin1Char(':'))
            && data[i + 2] == QLatin1Char(':'))
            return true;
        if (isControlCharacter(data[i]))
            return true;
    }
    if (isTrimmedField(position) && value.trimmed() != value)
        return true;
    return false;
}

QString encodeField(const QString &value, int position)
{
    if (!needsEscaping(value, position))
        return value;
    return escapedValue(value);
}

// Reverses encodeField; false for a damaged escaped field.
bool decodeField(const QString &field, QString *value)
{
    return fromEscapedValue(field, value);
}

} // namespace

QString jobStateName(JobState state)
{
    for (const StateName &entry : stateNames) {
        if (entry.state == state)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

bool jobStateFromName(const QString &name, JobState *state)
{
    for (const StateName &entry : stateNames) {
        if (name == QLatin1String(entry.name)) {
            *state = entry.state;
            return true;
        }
    }
    return false;
}

Job::Job(const QString &text)
{
    read(text);
}

Job::~Job() = default;

void Job::read(const QString &text)
{
    if (QStringView(text).trimmed().isEmpty())
        return;
    // The cuts of a split at every separator, as views: a restored queue
    // reads hundreds of thousands of records, and the copies cost.
    const QString separator = fieldSeparator();
    QStringView parts[fieldCount];
    int count = 0;
    int start = 0;
    for (int end = indexOfMark(text, separator, 2, 0); end >= 0; end = indexOfMark(text, separator, 2, start)) {
        if (count < fieldCount)
            parts[count] = QStringView(text).mid(start, end - start);
        ++count;
        start = end + separator.size();
    }
    if (count < fieldCount)
        parts[count] = QStringView(text).mid(start);
    ++count;
    if (count != fieldCount) {
        sendMessage(LOG, MessageText(htmlBold(QStringLiteral("Ignored, old job")) + QStringLiteral(": %1")).arg(text));
        sendMessage(LOG, QStringLiteral("Ignored, new jobs always have a length of 12!"), count);
        m_valid = false;
        return;
    }
    QString values[fieldCount];
    for (int i = 0; i < fieldCount; ++i) {
        const QStringView part = isTrimmedField(i) ? parts[i].trimmed() : parts[i];
        if (!looksEscaped(part)) {
            values[i] = part.toString();
        } else if (!decodeField(part.toString(), &values[i])) {
            sendMessage(LOG, MessageText(QStringLiteral("Ignored, damaged job field %1: %2"))
                                 .arg(QString::number(i), part.toString()));
            m_valid = false;
            return;
        }
    }
    // A trace only, made only when traces are shown: a restored queue reads
    // hundreds of thousands of records.
    if (ConsoleConsumer::tracesShown())
        sendMessage(JOBS, QStringLiteral("jobString count"), fieldCount);
    m_id = values[0];
    m_progress = values[1];
    m_length = values[2];
    JobState state = m_state;
    if (jobStateFromName(values[3], &state))
        m_state = state;
    m_call = values[4];
    m_tempPath = values[5];
    m_outputFolder = values[6];
    m_output = values[7];
    m_options = values[8];
    m_subJobOutput = values[9];
    m_startTime = values[10];
    m_endTime = values[11];
}

QString Job::toString() const
{
    QString stateText = jobStateName(m_state);
    if (stateText.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("Unknown state %1").arg(int(m_state)));
        // Read back as no state at all.
        stateText = QString::number(int(m_state));
    }
    const QString values[fieldCount] = {m_id,           m_progress, m_length,  stateText,
                                        m_call,         m_tempPath, m_outputFolder, m_output,
                                        m_options,      m_subJobOutput, m_startTime, m_endTime};
    // Sized once: a restored queue writes thousands of records anew, and
    // each growth of the text copies it.
    const QString separator = fieldSeparator();
    QString encoded[fieldCount];
    int size = separator.size() * (fieldCount - 1);
    for (int i = 0; i < fieldCount; ++i) {
        encoded[i] = encodeField(values[i], i);
        size += encoded[i].size();
    }
    QString text;
    text.reserve(size);
    for (int i = 0; i < fieldCount; ++i) {
        if (i > 0)
            text += separator;
        text += encoded[i];
    }
    return text;
}

QString Job::toolPath(const QString &toolName) const
{
    QString path = relativeToAbsolutePath(m_tools.value(toolName));
    sendMessage(JOBS, QStringLiteral("Absolute path for ") + toolName, path);
    if (!path.isEmpty())
        path = Platform::shortPathName(path);
    else
        sendMessage(JOBS, QStringLiteral("m_tools"), m_tools);
    return path;
}

QString Job::parentIdOf(const QString &subJobId)
{
    return subJobId.left(parentIdLength(subJobId));
}

int Job::parentIdLength(const QString &subJobId)
{
    int length = subJobId.size();
    for (int cut = 0; cut < 2 && length > 0; ++cut) {
        const int at = subJobId.lastIndexOf(QLatin1Char('_'), length - 1);
        if (at >= 0)
            length = at;
    }
    return length;
}

bool Job::isTextSubtitleConversion(const QString &subJobId, const QString &call)
{
    return subJobId.endsWith(QStringLiteral("subs")) && !call.startsWith(QStringLiteral("bdsup2sub"))
           && !call.startsWith(QStringLiteral("mkvextract ")) && !call.startsWith(QStringLiteral("ffmpeg "));
}

QString Job::kindOf(const QString &subJobId)
{
    const int at = subJobId.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? QString() : subJobId.mid(at);
}

QString Job::subJobNumber(int number)
{
    return number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
}

int indexOfMark(const QString &text, const QString &mark, int rare, int from)
{
    const QChar wanted = mark.at(rare);
    const QStringView whole(mark);
    for (int at = text.indexOf(wanted, qMax(from, 0) + rare); at >= 0; at = text.indexOf(wanted, at + 1)) {
        const int begin = at - rare;
        if (begin + whole.size() <= text.size() && QStringView(text).mid(begin, whole.size()) == whole)
            return begin;
    }
    return -1;
}

bool readRecordFields(const QString &text, RecordFields *fields)
{
    // The same cuts as Job::read's split, without its copies.
    const QString separator = fieldSeparator();
    QStringView parts[fieldCount];
    int start = 0;
    for (int i = 0; i + 1 < fieldCount; ++i) {
        // At its "*".
        const int end = indexOfMark(text, separator, 2, start);
        if (end < 0)
            return false;
        parts[i] = QStringView(text).mid(start, end - start);
        start = end + separator.size();
    }
    if (indexOfMark(text, separator, 2, start) >= 0)
        return false;
    parts[fieldCount - 1] = QStringView(text).mid(start);
    // Every escaped field is decoded, as Job decodes it: one it can't read
    // leaves the record unread.
    const int kept[3] = {0, 4, 7};
    QStringView *views[3] = {&fields->id, &fields->call, &fields->output};
    for (int i = 0; i < fieldCount; ++i) {
        if (isTrimmedField(i))
            parts[i] = parts[i].trimmed();
        const int slot = int(std::find(std::begin(kept), std::end(kept), i) - std::begin(kept));
        if (looksEscaped(parts[i])) {
            QString value;
            if (!decodeField(parts[i].toString(), &value))
                return false;
            if (slot < 3) {
                fields->decoded[slot] = value;
                parts[i] = fields->decoded[slot];
            }
        }
        if (slot < 3)
            *views[slot] = parts[i];
    }
    return true;
}

QString parentJobRefusal(const QList<Job> &records)
{
    if (records.isEmpty())
        return QCoreApplication::translate("Job", "The job has no sub-jobs.");
    const QString parentId = Job::parentIdOf(records.first().id());
    for (const Job &record : records) {
        if (!record.isValid())
            return QCoreApplication::translate("Job", "A sub-job record of the job could not be read.");
        if (record.id() == QLatin1String("UNINITIALIZED") || record.id().isEmpty())
            return QCoreApplication::translate("Job", "A sub-job record of the job has no id.");
        if (Job::parentIdOf(record.id()) != parentId)
            return QCoreApplication::translate("Job", "Sub-job %1 does not belong to job %2.")
                .arg(record.id(), parentId);
    }
    return QString();
}

namespace {

// The ids a carrier writes as they are, without escaping.
bool isPlainCarriedId(const QString &id)
{
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')
                                     || c == QLatin1Char('.') || c == QLatin1Char(':'));
    });
}

// A carrier's object around its array's text, as QJsonDocument writes it
// (its keys in order); parent is the id as a JSON string.
struct CarrierFrame
{
    QString head;
    QString tail;
};

CarrierFrame carrierFrame(const QString &parentKey, const QString &parent, const QString &dataKey)
{
    const QString parentPair = QLatin1Char('"') + parentKey + QStringLiteral("\":") + parent;
    const QString dataHead = QLatin1Char('"') + dataKey + QStringLiteral("\":");
    if (dataKey < parentKey)
        return {QLatin1Char('{') + dataHead, QLatin1Char(',') + parentPair + QLatin1Char('}')};
    return {QLatin1Char('{') + parentPair + QLatin1Char(',') + dataHead, QStringLiteral("}")};
}

// The data's text in a call that is valid JSON, where the call is the frame
// carrierRecord makes around one array that escapes nothing: then that text
// is the data pair's whole value (its first bracket is closed by its last,
// outside any string), the object has no other pair, and the text read on
// its own is the same array, with the same keys spelt out wherever it holds
// them. Null for any other call.
QStringView arrayAsItStands(const QString &call, const QString &parentKey, const QString &parentId,
                            const QString &dataKey)
{
    if (!isPlainCarriedId(parentId))
        return QStringView();
    const CarrierFrame frame = carrierFrame(parentKey, QLatin1Char('"') + parentId + QLatin1Char('"'), dataKey);
    if (call.size() < frame.head.size() + frame.tail.size() + 2 || !call.startsWith(frame.head)
        || !call.endsWith(frame.tail))
        return QStringView();
    const QStringView text = QStringView(call).mid(frame.head.size(), call.size() - frame.head.size() - frame.tail.size());
    if (text.front() != QLatin1Char('[') || text.back() != QLatin1Char(']'))
        return QStringView();
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\'))
            return QStringView();
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (inString)
            continue;
        else if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0 && i != text.size() - 1)
            return QStringView();
    }
    return text;
}

} // namespace

QString carrierRecord(const QString &parentKey, const QString &parentId, const QString &dataKey,
                      const QString &arrayText)
{
    Job carrier;
    carrier.setProgress(QStringLiteral("0"));
    // The texts the queue carries are arrays as QJsonDocument writes them
    // compactly: such a text goes in as it stands, in the object as
    // QJsonDocument writes it (its keys in order), so that a restored queue
    // does not read and write each job's record once more. Any other text
    // is read: what is no array is carried as an empty one.
    if (arrayText.startsWith(QLatin1Char('[')) && arrayText.endsWith(QLatin1Char(']'))
        && !arrayText.contains(QLatin1Char('\n')) && arrayText.trimmed() == arrayText) {
        // The program's ids need no escaping (a restored queue makes the
        // carriers of all its jobs anew); any other goes through
        // QJsonDocument.
        const QString parent =
            isPlainCarriedId(parentId)
                ? QLatin1Char('"') + parentId + QLatin1Char('"')
                : QString::fromUtf8(QJsonDocument(QJsonArray{parentId}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        const CarrierFrame frame = carrierFrame(parentKey, parent, dataKey);
        carrier.setCall(frame.head + arrayText + frame.tail);
        return carrier.toString();
    }
    const QJsonObject content{{parentKey, parentId}, {dataKey, QJsonDocument::fromJson(arrayText.toUtf8()).array()}};
    carrier.setCall(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    return carrier.toString();
}

bool readCarrierRecord(const Job &record, const QString &parentKey, const QString &dataKey, QString *parentId,
                       QString *arrayText, CarriedArray form)
{
    if (!record.isValid() || record.id() != QLatin1String("UNINITIALIZED"))
        return false;
    const QString call = record.call();
    const QJsonDocument document = QJsonDocument::fromJson(call.toUtf8());
    const QJsonObject content = document.object();
    const QString parent = content.value(parentKey).toString();
    if (!document.isObject() || parent.isEmpty() || holdsControlCharacter(parent) || !content.value(dataKey).isArray())
        return false;
    *parentId = parent;
    if (form == CarriedArray::ReadAgain) {
        // Writing the array anew costs more than reading it: where the call
        // is the object carrierRecord makes around it, its text as it
        // stands reads as the same array.
        const QStringView asItStands = arrayAsItStands(call, parentKey, parent, dataKey);
        if (!asItStands.isNull()) {
            *arrayText = asItStands.toString();
            return true;
        }
    }
    *arrayText = QString::fromUtf8(QJsonDocument(content.value(dataKey).toArray()).toJson(QJsonDocument::Compact));
    return true;
}
