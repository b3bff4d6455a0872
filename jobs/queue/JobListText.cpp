#include "jobs/queue/JobListText.h"

#include "core/CommandText.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ToolTable.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/ResultRules.h"

#include <QCoreApplication>

#include <limits>

namespace JobListText {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("JobManager", text);
}

// Sub-jobs the handler runs as file operations of its own; it keeps them
// inside the folders of their own job.
bool isFileOperation(const QString &id)
{
    static const char *const kinds[] = {"_create", "_copy", "_rename", "_cleanUp", "_recalc"};
    for (const char *kind : kinds) {
        if (id.endsWith(QLatin1String(kind)))
            return true;
    }
    return false;
}

// The commands of a call as the handler splits them.
QStringList commandsOf(const Job &record)
{
    const QString call = record.call();
    if (Job::isTextSubtitleConversion(record.id(), call))
        return call.split(CommandText::listSeparator()).mid(0, 1);
    if (CommandText::containsOutsideQuotes(call, QStringLiteral(":_*_:")))
        return CommandText::splitOutsideQuotes(call, QStringLiteral(":_*_:"));
    return CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
}

// "count<N>_" in front of a command counts cells; it is no part of the tool.
void dropCountPrefix(QString &command)
{
    if (!command.startsWith(QStringLiteral("count")))
        return;
    const int underscore = command.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        command.remove(0, underscore + 1);
}

QString tableName(const QString &word)
{
    if (word == QLatin1String("x264-9bit") || word == QLatin1String("x264-10bit"))
        return QStringLiteral("x264");
    if (word == QLatin1String("x265-16bit"))
        return QStringLiteral("x265");
    if (word == QLatin1String("FLACCL"))
        return QStringLiteral("flaccl");
    return word;
}

// An id the queue can group: "<parent>_<number>_<kind>" with a parent.
bool hasParent(const QString &id)
{
    const int kindAt = id.lastIndexOf(QLatin1Char('_'));
    if (kindAt <= 0)
        return false;
    const int numberAt = id.lastIndexOf(QLatin1Char('_'), kindAt - 1);
    return numberAt > 0;
}

} // namespace

QString separator()
{
    return QStringLiteral("**:::**");
}

QString join(const QList<const Job *> &records)
{
    QString text;
    for (const Job *record : records) {
        if (!text.isEmpty())
            text += separator();
        text += record->toString();
    }
    return text;
}

QStringList toolWords(const Job &record)
{
    const QString id = record.id();
    if (isFileOperation(id) || id.endsWith(QStringLiteral("_index")))
        return QStringList();
    QStringList words;
    for (QString command : commandsOf(record)) {
        command = command.trimmed();
        dropCountPrefix(command);
        if (command.startsWith(QStringLiteral("NamedPipe")))
            stripNamedPipePrefix(command);
        if (command.isEmpty())
            continue;
        words << tableName(command.section(QLatin1Char(' '), 0, 0));
    }
    return words;
}

QSet<QString> knownToolNames(const QHash<QString, QString> &tools)
{
    QSet<QString> names;
    for (const ToolTable::Tool *tool : ToolTable::tools())
        names << ToolTable::jobKey(*tool);
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        names << it.key();
    return names;
}

QString recordRefusal(const Job &record, const QSet<QString> &knownTools)
{
    const QString id = record.id();
    if (!hasParent(id))
        return tr("the sub-job id %1 names no job").arg(id);
    if (id.endsWith(QStringLiteral("_index"))) {
        if (ResultRules::indexerOf(record.call()) == ResultRules::Indexer::None)
            return tr("the indexing sub-job %1 names no known indexer").arg(id);
        return QString();
    }
    for (const QString &word : toolWords(record)) {
        if (!knownTools.contains(word))
            return tr("sub-job %1 would run %2, which is no known tool").arg(id, word);
    }
    return QString();
}

Reader::Reader(const QSet<QString> &knownTools)
    : m_knownTools(knownTools)
{
}

void Reader::append(const QString &text)
{
    // The part already read goes first, so the text kept stays small.
    if (m_position > 0) {
        m_text.remove(0, m_position);
        m_position = 0;
    }
    m_text += text;
    m_empty = m_empty && text.isEmpty();
}

void Reader::finish()
{
    m_complete = true;
}

bool Reader::read(int count)
{
    const QString mark = separator();
    for (int i = 0; i < count && !m_ended; ++i) {
        // Record texts are cut one by one: no copy of the whole list is made.
        const int end = m_text.indexOf(mark, m_position);
        if (end < 0 && !m_complete)
            break; // the rest of the record is still to come
        const int length = end < 0 ? m_text.size() - m_position : end - m_position;
        readRecord(m_text.mid(m_position, length));
        if (end < 0 || !m_parsed.refusal.isEmpty())
            m_ended = true;
        else
            m_position = end + mark.size();
    }
    if (m_ended) {
        m_text.clear();
        m_position = 0;
        if (!m_parsed.refusal.isEmpty())
            m_parsed.records.clear();
    }
    return m_ended;
}

void Reader::readRecord(const QString &text)
{
    ++m_number;
    if (text.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("Not adding empty jobs!"));
        return;
    }
    Job record(text);
    if (!record.isValid()) {
        m_parsed.refusal = tr("record %1 can't be read").arg(m_number);
        return;
    }
    if (record.id() == QLatin1String("UNINITIALIZED")) {
        sendMessage(JOBS, QStringLiteral("Created empty job, which is now ignored!"));
        return;
    }
    const QString refusal = recordRefusal(record, m_knownTools);
    if (!refusal.isEmpty()) {
        m_parsed.refusal = refusal;
        return;
    }
    m_parsed.records << record;
}

Parsed parse(const QString &text, const QSet<QString> &knownTools)
{
    Reader reader(knownTools);
    reader.append(text);
    reader.finish();
    reader.read(std::numeric_limits<int>::max());
    return reader.takeParsed();
}

} // namespace JobListText
