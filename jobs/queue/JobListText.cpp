#include "jobs/queue/JobListText.h"

#include "core/CommandText.h"
#include "core/CommandTextViews.h"
#include "core/helpers/EscapedText.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/MessageConsumers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ToolTable.h"
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/RecordFields.h"
#include "jobs/execution/ResultRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <optional>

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

QStringView tableName(QStringView word)
{
    static const QString x264 = QStringLiteral("x264");
    static const QString x265 = QStringLiteral("x265");
    static const QString flaccl = QStringLiteral("flaccl");
    if (word == QLatin1String("x264-9bit") || word == QLatin1String("x264-10bit"))
        return x264;
    if (word == QLatin1String("x265-16bit"))
        return x265;
    if (word == QLatin1String("FLACCL"))
        return flaccl;
    return word;
}

// The commands of a call as the handler splits them, as views into it.
QVector<QStringView> commandsOf(const QString &id, const QString &call)
{
    if (Job::isTextSubtitleConversion(id, call)) {
        const int end = call.indexOf(CommandText::listSeparator());
        return {QStringView(call).left(end < 0 ? call.size() : end)};
    }
    // The whole call alone where it holds no ":_*_:" outside quotes.
    const QVector<QStringView> parts = CommandText::partsOutsideQuotes(call, QStringLiteral(":_*_:"));
    if (parts.size() > 1)
        return parts;
    return CommandText::partsOutsideQuotes(call, CommandText::chainSeparator());
}

// Visits the tool word each command of a call starts with, in chain order,
// as a view (into the call or the table's name), until visit returns false.
// A list of thousands of jobs is checked record by record: no word is
// copied.
template <typename Visit>
void forEachToolWord(const QString &id, const QString &call, Visit visit)
{
    if (isFileOperation(id) || id.endsWith(QStringLiteral("_index")))
        return;
    for (QStringView command : commandsOf(id, call)) {
        command = command.trimmed();
        // "count<N>_" in front of a command counts cells; it is no part of
        // the tool.
        if (command.startsWith(QLatin1String("count"))) {
            const int underscore = command.indexOf(QLatin1Char('_'));
            if (underscore >= 0)
                command = command.mid(underscore + 1);
        }
        QString stripped;
        if (command.startsWith(QLatin1String("NamedPipe"))) {
            stripped = command.toString();
            stripNamedPipePrefix(stripped);
            command = stripped;
        }
        if (command.isEmpty())
            continue;
        const int blank = command.indexOf(QLatin1Char(' '));
        if (!visit(tableName(blank < 0 ? command : command.left(blank))))
            return;
    }
}

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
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

// What is left of the id at the head of a damaged record: its first word,
// when it holds only characters ids are made of; empty when the head itself
// is damaged.
QString idHead(const QString &text)
{
    QString head;
    int at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isSpace() || c == QLatin1Char(':'))
            break;
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            || c == QChar::ReplacementCharacter || head.size() >= 1024)
            return QString();
        head += c;
    }
    return head;
}

// Whether a damaged record with this id head may be one of the parent's:
// any may when nothing of the id is left.
bool mayBelongTo(const QString &head, const QString &parentId)
{
    const QString prefix = parentId + QLatin1Char('_');
    return head.isEmpty() || head.startsWith(prefix) || prefix.startsWith(head);
}

// Carried texts deflated in one piece of work.
constexpr int carriedBatch = 64;
// Jobs packed in one piece of work: far fewer than a reader keeps ahead of
// the packs' threads (see Reader::keepsUp).
constexpr int packBatch = 8;

// The keys naming a carrier record's parent: a job's file record, the
// list's seal.
QString writtenFilesKey()
{
    return QStringLiteral("writtenBy");
}

QString sealedListKey()
{
    return QStringLiteral("sealedList");
}

} // namespace

QByteArray keptText(const QString &text)
{
    // Most records are plain ASCII, whose Latin-1 form is its UTF-8 form
    // and is made to its size at once, without a second copy.
    if (!text.isEmpty() && QtPrivate::isAscii(QStringView(text)))
        return text.toLatin1();
    // Copied to its size, not shrunk in place (see RecordPack::deflate).
    const QByteArray bytes = text.toUtf8();
    return QByteArray(bytes.constData(), bytes.size());
}

QString outputOfKeptText(const QByteArray &text)
{
    const QString record = QString::fromUtf8(text);
    RecordFields fields;
    if (!ConsoleConsumer::tracesShown() && readRecordFields(record, &fields))
        return fields.output.toString();
    return Job(record).output();
}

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
    QStringList words;
    forEachToolWord(record.id(), record.call(), [&words](QStringView word) {
        words << word.toString();
        return true;
    });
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

namespace {

QString refusalOf(const QString &id, const QString &call, const QSet<QString> &knownTools)
{
    if (!hasParent(id))
        return tr("the sub-job id %1 names no job").arg(id);
    if (id.endsWith(QStringLiteral("_index"))) {
        if (ResultRules::indexerOf(call) == ResultRules::Indexer::None)
            return tr("the indexing sub-job %1 names no known indexer").arg(id);
        return QString();
    }
    QString refusal;
    forEachToolWord(id, call, [&](QStringView word) {
        // Looked up in place, without a copy of the word.
        if (knownTools.contains(QString::fromRawData(word.data(), word.size())))
            return true;
        refusal = tr("sub-job %1 would run %2, which is no known tool").arg(id, word.toString());
        return false;
    });
    return refusal;
}

} // namespace

QString recordRefusal(const Job &record, const QSet<QString> &knownTools)
{
    return refusalOf(record.id(), record.call(), knownTools);
}

Reader::Reader(const QSet<QString> &knownTools)
    : m_knownTools(knownTools)
{
}

// The work it left on the packs' threads holds copies of what it works on
// and ends by itself: nothing waits for it.
Reader::~Reader() = default;

void Reader::append(const QString &text)
{
    // The part already read goes first, so the text kept stays small.
    if (m_position > 0) {
        m_text.remove(0, m_position);
        m_searchFrom -= m_position;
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
    int done = 0;
    while (done < count && !m_ended) {
        // At its first "*".
        const int end = indexOfMark(m_text, mark, 0, qMax(m_searchFrom, m_position));
        if (m_skipping) {
            if (end < 0 && !m_complete) {
                // Only the tail that may begin a separator is kept.
                const int keep = qMin(int(m_text.size()) - m_position, int(mark.size()) - 1);
                m_position = m_text.size() - keep;
                m_searchFrom = m_position;
                break;
            }
            endSkipping();
            ++done;
            if (end < 0)
                m_ended = true;
            else
                m_position = m_searchFrom = end + mark.size();
            continue;
        }
        if (end < 0 && !m_complete) {
            // The rest of the record is still to come; what was searched
            // holds no separator (but its last characters may begin one).
            if (m_text.size() - m_position > maxRecordLength) {
                startSkipping();
                continue;
            }
            m_searchFrom = qMax(m_position, int(m_text.size()) - int(mark.size()) + 1);
            break;
        }
        const int length = end < 0 ? m_text.size() - m_position : end - m_position;
        if (length > maxRecordLength) {
            startSkipping();
            continue;
        }
        // Read in place: what is kept of it is copied where it is kept.
        readRecord(QString::fromRawData(m_text.constData() + m_position, length));
        ++done;
        if (end < 0)
            m_ended = true;
        else
            m_position = m_searchFrom = end + mark.size();
    }
    // Ordered at once where the packs' threads have no other packs to make:
    // they never wait for more of the text.
    while (!m_packsMade.isEmpty() && m_packsMade.first().isFinished())
        m_packsMade.removeFirst();
    if (m_packsMade.size() <= int(m_packOrders.size()))
        orderPacks();
    if (m_ended) {
        m_text.clear();
        m_position = 0;
        m_searchFrom = 0;
    }
    return m_ended;
}

void Reader::startSkipping()
{
    ++m_number;
    m_skipping = true;
    const QString head = m_text.mid(m_position, 64 * 1024);
    m_skippedId = idAtHead(head);
    m_skippedHead = head.left(1024);
    // The separator search goes on where it stood.
}

void Reader::endSkipping()
{
    m_skipping = false;
    refuse(m_skippedId, tr("record %1 is longer than %2 characters").arg(m_number).arg(maxRecordLength),
           m_skippedHead);
    m_skippedId.clear();
    m_skippedHead.clear();
}

void Reader::readRecord(const QString &text)
{
    ++m_number;
    if (isBlank(text)) {
        sendMessage(ERROR, tr("Not adding empty jobs!"));
        return;
    }
    // Only the fields the decision needs are looked at, where they stand;
    // a record that can't be read (and every one while traces are shown)
    // is read whole by Job, which says what is wrong with it.
    RecordFields plain;
    std::optional<Job> record;
    QString id;
    QString call;
    if (!ConsoleConsumer::tracesShown() && readRecordFields(text, &plain)) {
        id = plain.id.toString();
        call = QString::fromRawData(plain.call.data(), plain.call.size());
    } else {
        record.emplace(text);
        if (!record->isValid()) {
            refuse(idAtHead(text), tr("record %1 can't be read").arg(m_number), text);
            return;
        }
        id = record->id();
        call = record->call();
    }
    if (id == QLatin1String("UNINITIALIZED")) {
        Carried carried;
        // A plain one is read where it is taken in.
        if (record)
            carried.record = *record;
        else
            carried.recordText = QString(text.constData(), text.size());
        if (!m_packing) {
            readCarried(carried);
            takeIn(carried);
            return;
        }
        // Read, and deflated, in batches on the packs' threads; taken in at
        // the end in the order read (the last text of a parent counts).
        m_carrying << carried;
        if (m_carrying.size() >= carriedBatch)
            deflateCarried();
        return;
    }
    const QString refusal = refusalOf(id, call, m_knownTools);
    if (!refusal.isEmpty()) {
        // An id that names no parent job leaves no parent job incomplete.
        if (!hasParent(id))
            m_parsed.refusals << tr("record %1: %2").arg(m_number).arg(refusal);
        else
            refuse(id, refusal, QString());
        return;
    }
    const QString parentId = Job::parentIdOf(id);
    noteParent(parentId);
    // Grouped as they come, so that no step of the reading has all of them
    // to sort.
    auto job = m_jobOf.find(parentId);
    if (job == m_jobOf.end()) {
        job = m_jobOf.insert(parentId, m_parsed.jobs.size());
        m_parsed.jobs.append(QVector<ParsedRecord>());
    }
    if (m_packing && job.value() != m_openJob) {
        packJob(m_openJob);
        // A job whose records don't stand together takes its pack apart.
        unpackJob(job.value());
        m_openJob = job.value();
        // The output the pack tells is its first record's.
        const QVector<ParsedRecord> &open = m_parsed.jobs.at(m_openJob);
        if (!open.isEmpty())
            m_openOutput = outputOfKeptText(open.first().text);
        else
            m_openOutput = record ? record->output() : plain.output.toString();
    }
    m_parsed.jobs[job.value()].append(ParsedRecord{id, keptText(text)});
}

void Reader::readCarried(Carried &carried)
{
    if (!carried.recordText.isNull())
        carried.record = Job(std::exchange(carried.recordText, QString()));
    QString text;
    // Its object is read once, by the reader of its kind: a key stands in
    // the text as it is wherever the text escapes nothing, so a reader
    // whose key it lacks is passed over.
    const QString &call = carried.record.call();
    const bool literal = !call.contains(QLatin1Char('\\'));
    const auto mayHold = [&call, literal](const QString &key) {
        return !literal || call.contains(QLatin1Char('"') + key + QLatin1Char('"'));
    };
    // A file record's array is only read again (by JobFileRecord), so its
    // text may stand as it is.
    if (mayHold(writtenFilesKey())
        && readWrittenFilesRecord(carried.record, &carried.parentId, &text, CarriedArray::ReadAgain)) {
        carried.kind = Carried::WrittenFiles;
        carried.holdsReads = JobFileRecord::mayHoldReads(text);
    }
    else if (mayHold(sealedListKey())
             && readSealedListRecord(carried.record, &carried.parentId, &carried.check, &carried.readsCheck))
        carried.kind = Carried::SealedList;
    else if (AnalysedInputs::readCarrierRecord(carried.record, &carried.parentId, &text))
        carried.kind = Carried::AnalysedInputs;
    carried.record = Job();
    // Analysed inputs go on into the queue as read: kept with their record
    // here, not deflated once more as each job is taken in.
    if (carried.kind == Carried::AnalysedInputs) {
        carried.item = CarriedTexts::made(&AnalysedInputs::carrierRecord, carried.parentId, text);
        return;
    }
    carried.text = keptText(text);
    carried.deflated = RecordPack::worthDeflating(carried.text.size());
    if (carried.deflated)
        carried.text = RecordPack::deflate(carried.text);
}

void Reader::takeIn(const Carried &carried)
{
    switch (carried.kind) {
    case Carried::WrittenFiles:
        m_parsed.readsSealed = m_parsed.readsSealed || carried.holdsReads;
        m_parsed.writtenFiles.insertDeflated(carried.parentId, carried.text, carried.deflated);
        break;
    case Carried::AnalysedInputs:
        m_parsed.analysedInputs.insertMade(carried.parentId, carried.item);
        break;
    case Carried::SealedList: {
        // Two identities leave the seals bound to neither.
        const bool first = !m_sealedListSeen;
        m_sealedListSeen = true;
        m_parsed.sealedList = first ? carried.parentId : QString();
        m_parsed.sealedListCheck = first ? carried.check : QString();
        m_parsed.sealedListReadsCheck = first ? carried.readsCheck : QString();
        break;
    }
    case Carried::Nothing:
        sendMessage(JOBS, QStringLiteral("Created empty job, which is now ignored!"));
        break;
    }
}

void Reader::deflateCarried()
{
    if (m_carrying.isEmpty())
        return;
    QVector<Carried> batch = std::exchange(m_carrying, QVector<Carried>());
    m_deflating << RecordPack::run([batch]() mutable {
        for (Carried &carried : batch)
            readCarried(carried);
        return batch;
    });
    // Those done are taken in as the list comes in, not all at its end.
    takeCarried(false);
}

void Reader::takeCarried(bool all)
{
    if (all)
        deflateCarried();
    while (!m_deflating.isEmpty() && (all || m_deflating.first().isFinished())) {
        for (const Carried &carried : m_deflating.first().result())
            takeIn(carried);
        m_deflating.removeFirst();
    }
}

void Reader::packJob(int job)
{
    if (job < 0 || job >= m_parsed.jobs.size() || m_parsed.jobs.at(job).isEmpty())
        return;
    qsizetype size = 0;
    for (const ParsedRecord &record : qAsConst(m_parsed.jobs.at(job)))
        size += record.text.size();
    if (!RecordPack::worthPacking(size))
        return;
    if (m_parsed.packs.size() <= job)
        m_parsed.packs.resize(job + 1);
    QVector<QByteArray> texts;
    QVector<ParsedRecord> &records = m_parsed.jobs[job];
    texts.reserve(records.size());
    for (ParsedRecord &record : records)
        texts << std::exchange(record.text, QByteArray());
    // The other ids are in the texts.
    records.resize(1);
    records.squeeze();
    PackOrder order{job, std::move(texts), m_openOutput, {}};
    order.made.reportStarted();
    m_parsed.packs[job] = order.made.future();
    while (!m_packsMade.isEmpty() && m_packsMade.first().isFinished())
        m_packsMade.removeFirst();
    m_packsMade << m_parsed.packs[job];
    m_packOrders.push_back(std::move(order));
    if (int(m_packOrders.size()) >= packBatch)
        orderPacks();
}

void Reader::orderPacks()
{
    if (m_packOrders.empty())
        return;
    auto orders = std::make_shared<std::vector<PackOrder>>(std::exchange(m_packOrders, {}));
    RecordPack::run([orders] {
        for (PackOrder &order : *orders) {
            order.made.reportResult(RecordPack::make(order.texts, order.output));
            order.made.reportFinished();
            // Its texts go now, not once the last of them is packed.
            order.texts = QVector<QByteArray>();
        }
    });
}

void Reader::unpackJob(int job)
{
    // One still to be made is taken back as it is.
    const auto ordered = std::find_if(m_packOrders.begin(), m_packOrders.end(),
                                      [job](const PackOrder &order) { return order.job == job; });
    QVector<QByteArray> texts;
    if (ordered != m_packOrders.end()) {
        texts = std::move(ordered->texts);
        ordered->made.reportCanceled();
        ordered->made.reportFinished();
        m_packOrders.erase(ordered);
    } else if (const std::shared_ptr<const RecordPack> pack = m_parsed.packOf(job)) {
        texts = pack->texts();
    } else {
        return;
    }
    QVector<ParsedRecord> &records = m_parsed.jobs[job];
    records.clear();
    for (const QByteArray &text : qAsConst(texts))
        records << ParsedRecord{idAtHead(QString::fromUtf8(text)), text};
    m_parsed.packs[job] = QFuture<std::shared_ptr<const RecordPack>>();
}

void Reader::noteParent(const QString &parentId)
{
    if (m_refuseNextParent) {
        m_refuseNextParent = false;
        // Between two records of one job it can only be that job's.
        if (parentId != m_lastParent && mayBelongTo(m_pendingHead, parentId))
            refuseParent(parentId, m_nextParentReason);
    }
    m_lastParent = parentId;
}

void Reader::refuse(const QString &id, const QString &reason, const QString &text)
{
    if (!id.isEmpty()) {
        const QString parentId = Job::parentIdOf(id);
        noteParent(parentId);
        refuseParent(parentId, reason);
        return;
    }
    // Records of one parent job stand together: the one this record may
    // belong to is the job before it or the job after it, as far as what
    // is left of its id tells.
    m_parsed.refusals << reason;
    const QString head = idHead(text);
    const QString beside = tr("it stands next to record %1, which can't be read").arg(m_number);
    if (!m_lastParent.isEmpty() && mayBelongTo(head, m_lastParent))
        refuseParent(m_lastParent, beside);
    m_refuseNextParent = true;
    m_pendingHead = head;
    m_nextParentReason = beside;
}

void Reader::refuseParent(const QString &parentId, const QString &reason)
{
    if (m_parsed.refusedParents.contains(parentId))
        return;
    m_parsed.refusedParents.insert(parentId);
    m_parsed.refusals << tr("job %1: %2").arg(parentId, reason);
}

bool Reader::keepsUp(int allowed, QFuture<void> *pending)
{
    while (!m_packsMade.isEmpty() && m_packsMade.first().isFinished())
        m_packsMade.removeFirst();
    takeCarried(false);
    if (m_packsMade.size() + m_deflating.size() <= allowed)
        return true;
    // What it waits for is being made.
    orderPacks();
    *pending = m_packsMade.isEmpty() ? QFuture<void>(m_deflating.first()) : QFuture<void>(m_packsMade.first());
    return false;
}

bool Reader::carriedTaken(QFuture<void> *pending)
{
    deflateCarried();
    takeCarried(false);
    if (m_deflating.isEmpty())
        return true;
    *pending = QFuture<void>(m_deflating.first());
    return false;
}

Parsed Reader::takeParsed()
{
    if (m_packing) {
        takeCarried(true);
        packJob(m_openJob);
        orderPacks();
        m_openJob = -1;
        // The reading is done: nothing waits for them any more.
        m_packsMade.clear();
    }
    if (!m_parsed.refusedParents.isEmpty()) {
        for (const QString &parentId : qAsConst(m_parsed.refusedParents)) {
            const auto job = m_jobOf.constFind(parentId);
            if (job != m_jobOf.cend())
                m_parsed.jobs[job.value()].clear();
        }
        int kept = 0;
        for (int job = 0; job < m_parsed.jobs.size(); ++job) {
            if (m_parsed.jobs.at(job).isEmpty())
                continue;
            m_parsed.jobs[kept] = std::move(m_parsed.jobs[job]);
            // Packs stand only as far as the last job that has one: a list
            // of short jobs has none, and holds no empty ones either.
            if (kept < m_parsed.packs.size())
                m_parsed.packs[kept] = m_parsed.packs.value(job);
            ++kept;
        }
        m_parsed.jobs.resize(kept);
        if (m_parsed.packs.size() > kept)
            m_parsed.packs.resize(kept);
    }
    return std::move(m_parsed);
}

std::shared_ptr<const RecordPack> Parsed::packOf(int job) const
{
    const QFuture<std::shared_ptr<const RecordPack>> pack = packs.value(job);
    // One never started (none made) reads as cancelled.
    return pack.isCanceled() ? nullptr : pack.result();
}

QVector<QByteArray> Parsed::textsOf(int job) const
{
    if (const std::shared_ptr<const RecordPack> pack = packOf(job))
        return pack->texts();
    QVector<QByteArray> texts;
    for (const ParsedRecord &record : jobs.value(job))
        texts << record.text;
    return texts;
}

QVector<ParsedRecord> Parsed::records() const
{
    QVector<ParsedRecord> all;
    for (int job = 0; job < jobs.size(); ++job) {
        const std::shared_ptr<const RecordPack> pack = packOf(job);
        if (!pack) {
            all += jobs.at(job);
            continue;
        }
        for (const QByteArray &text : pack->texts())
            all << ParsedRecord{idAtHead(QString::fromUtf8(text)), text};
    }
    return all;
}

Parsed parse(const QString &text, const QSet<QString> &knownTools)
{
    Reader reader(knownTools);
    reader.append(text);
    reader.finish();
    reader.read(std::numeric_limits<int>::max());
    return reader.takeParsed();
}

QString idAtHead(const QString &recordText)
{
    const int end = recordText.indexOf(CommandText::fieldSeparator());
    if (end < 0)
        return QString();
    QString id;
    if (!fromEscapedValue(recordText.left(end), &id) || id.isEmpty() || holdsControlCharacter(id))
        return QString();
    return hasParent(id) ? id : QString();
}

QString writtenFilesRecord(const QString &parentId, const QString &recordText)
{
    return carrierRecord(writtenFilesKey(), parentId, QStringLiteral("files"), recordText);
}

bool readWrittenFilesRecord(const Job &record, QString *parentId, QString *recordText, CarriedArray form)
{
    return readCarrierRecord(record, writtenFilesKey(), QStringLiteral("files"), parentId, recordText, form);
}

QString sealedListRecord(const QString &identity, const QString &check, const QString &readsCheck)
{
    QJsonArray checks{check};
    // Read by older releases as the one check they know.
    if (!readsCheck.isEmpty())
        checks.append(readsCheck);
    return carrierRecord(sealedListKey(), identity, QStringLiteral("check"),
                         QString::fromUtf8(QJsonDocument(checks).toJson(QJsonDocument::Compact)));
}

QString sealedListRecord()
{
    const QString identity = JobFileRecord::listIdentity();
    return sealedListRecord(identity, JobFileRecord::listIdentityCheck(identity), JobFileRecord::listReadsCheck(identity));
}

bool readSealedListRecord(const Job &record, QString *identity, QString *check, QString *readsCheck)
{
    QString array;
    if (!readCarrierRecord(record, sealedListKey(), QStringLiteral("check"), identity, &array))
        return false;
    const QJsonArray checks = QJsonDocument::fromJson(array.toUtf8()).array();
    *check = checks.at(0).toString();
    if (readsCheck)
        *readsCheck = checks.at(1).toString();
    return true;
}

} // namespace JobListText
