#include "jobs/execution/JobFileRecord.h"

#include "core/CommandText.h"
#include "core/helpers/EscapedText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolArguments.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFolders.h"
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>

#include <optional>

#include <nettle/hmac.h>

namespace {

// QDir::isAbsolutePath, at once for the paths the records name: a path from
// the root needs no QFileInfo to tell (only a resource path, with its ":",
// does).
bool isAbsolutePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(path);
}

} // namespace

namespace JobFiles {

namespace {

thread_local ResolvedFolders *currentResolvedFolders = nullptr;

// QDir(folder).filePath(name) without making a QDir: a restored list
// resolves the paths of every record of its jobs.
QString filePathIn(const QString &folder, const QString &name)
{
    if (isAbsolutePath(name))
        return name;
    QString base = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (name.isEmpty())
        return base;
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

QString resolvedFolder(QString folder)
{
    ResolvedFolders *known = ResolvedFolders::current();
    const auto it = known ? known->folders.constFind(folder) : QHash<QString, QString>::const_iterator();
    if (known && it != known->folders.cend())
        return it.value();
    const QString asked = folder;
    QStringList missing;
    // The nearest existing folder is resolved; what is below it follows as
    // written.
    while (!QFileInfo(folder).exists() && folder != QDir::rootPath() && !folder.isEmpty()) {
        missing.prepend(QFileInfo(folder).fileName());
        folder = QFileInfo(folder).path();
    }
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = folder;
    for (const QString &part : qAsConst(missing))
        canonical = filePathIn(canonical, part);
    if (known)
        known->folders.insert(asked, canonical);
    return canonical;
}

QStringList homeFolders()
{
    ResolvedFolders *known = ResolvedFolders::current();
    if (known && !known->homes.isEmpty())
        return known->homes;
    const QStringList homes{QFileInfo(QDir::homePath()).canonicalFilePath(), QDir::cleanPath(QDir::homePath())};
    if (known)
        known->homes = homes;
    return homes;
}

} // namespace

ResolvedFolders::ResolvedFolders()
    : m_outer(currentResolvedFolders)
{
    currentResolvedFolders = this;
}

ResolvedFolders::~ResolvedFolders()
{
    currentResolvedFolders = m_outer;
}

ResolvedFolders *ResolvedFolders::current()
{
    return currentResolvedFolders;
}

namespace {

// An absolute path without "." or ".." elements, doubled or trailing
// separators (as most paths of a job's records are), split at its last
// separator as QFileInfo splits it; false for any other.
bool splitCleanPath(const QString &path, QString *folder, QString *name)
{
    if (path.size() < 2 || path.at(0) != QLatin1Char('/') || path.endsWith(QLatin1Char('/')))
        return false;
    int from = 1;
    int last = 0;
    while (from <= path.size()) {
        int end = path.indexOf(QLatin1Char('/'), from);
        if (end < 0)
            end = path.size();
        const QStringView element = QStringView(path).mid(from, end - from);
        if (element.isEmpty() || element == QLatin1String(".") || element == QLatin1String(".."))
            return false;
        if (end < path.size())
            last = end;
        from = end + 1;
    }
    *folder = last == 0 ? QStringLiteral("/") : path.left(last);
    *name = path.mid(last + 1);
    return true;
}

} // namespace

QString resolvedPath(const QString &path)
{
    // Only an absolute one is kept: a relative one depends on the working
    // folder as well.
    ResolvedFolders *known = isAbsolutePath(path) ? ResolvedFolders::current() : nullptr;
    const auto it = known ? known->paths.constFind(path) : QHash<QString, QString>::const_iterator();
    if (known && it != known->paths.cend())
        return it.value();
    QString folder;
    QString name;
    const bool clean = splitCleanPath(path, &folder, &name);
    if (!clean) {
        const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        folder = info.path();
        name = info.fileName();
    }
    const QString canonical = resolvedFolder(folder);
    // A clean path in a folder that resolves to itself is its own result,
    // as most paths of a job's records are: not built again.
    const QString resolved = clean && canonical == folder && !isAbsolutePath(name) ? path
                             : name.isEmpty()                                        ? canonical
                                                                                     : filePathIn(canonical, name);
    if (known)
        known->paths.insert(path, resolved);
    return resolved;
}

namespace {

// isProtectedFolder of a path resolved already.
bool isProtectedResolvedFolder(const QString &resolved)
{
    // A folder above the home folder holds it whole.
    for (const QString &home : homeFolders()) {
        if (!home.isEmpty() && isBelowOrEqual(home, resolved, true))
            return true;
    }
    return resolved == QDir::rootPath();
}

} // namespace

bool isProtectedFolder(const QString &path)
{
    return isProtectedResolvedFolder(resolvedPath(path));
}

bool isBelowOrEqual(const QString &path, const QString &folder, bool equalAllowed)
{
    if (path == folder)
        return equalAllowed;
    // The folder and a separator after it, without making that text: a
    // restored list asks this of every file of every job.
    if (folder.endsWith(QLatin1Char('/')))
        return path.startsWith(folder);
    return path.size() > folder.size() && path.at(folder.size()) == QLatin1Char('/') && path.startsWith(folder);
}

Folders Folders::of(const QList<Job> &records)
{
    Folders folders;
    // A job's records name the same two folders again and again, mostly
    // one record as the one before.
    QSet<QString> seen[2];
    QString last[2];
    const auto add = [&folders, &seen, &last](const QString &text, bool temp) {
        if (text == last[temp])
            return;
        last[temp] = text;
        if (seen[temp].contains(text))
            return;
        seen[temp].insert(text);
        const QString path = unquotePath(text.trimmed());
        if (path.isEmpty() || !isAbsolutePath(path))
            return;
        // An existing folder resolved whole, a missing one beneath the
        // nearest that exists.
        const QString folder = resolvedFolder(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        // Resolved once: resolving it again gives it back, at the cost of
        // looking at its folders once more.
        if (folder.isEmpty() || isProtectedResolvedFolder(folder))
            return;
        if (!folders.all.contains(folder))
            folders.all << folder;
        if (temp && !folders.temp.contains(folder))
            folders.temp << folder;
    };
    for (const Job &job : records) {
        add(job.tempPath(), true);
        add(job.outputFolder(), false);
    }
    return folders;
}

bool Folders::contain(const QString &path, bool folderItself) const
{
    return containResolved(resolvedPath(path), folderItself);
}

bool Folders::containResolved(const QString &resolved, bool folderItself) const
{
    for (const QString &folder : all) {
        // A temp folder may go itself; an output folder never does.
        if (isBelowOrEqual(resolved, folder, folderItself && temp.contains(folder)))
            return true;
    }
    return false;
}

bool Folders::inTempFolder(const QString &path) const
{
    const QString resolved = resolvedPath(path);
    for (const QString &folder : temp) {
        if (isBelowOrEqual(resolved, folder, false))
            return true;
    }
    return false;
}

QStringList filesOfFinishedStepsThatGo(const QList<Job> &records)
{
    QStringList files;
    const auto add = [&files](const QString &path) {
        if (path.isEmpty() || !isAbsolutePath(path))
            return;
        const QString resolved = resolvedPath(path);
        if (!files.contains(resolved))
            files << resolved;
    };
    // A file renamed on its way to its clean-up goes under its first name.
    QList<QPair<QString, QString>> renames;
    for (const Job &job : records) {
        for (const QString &file : splitExpectedOutputs(job.output()))
            add(file);
        if (job.id().endsWith(QStringLiteral("_cleanUp")))
            add(unquotePath(job.call().trimmed()));
        if (job.id().endsWith(QStringLiteral("_rename"))) {
            const QStringList pieces = job.call().split(CommandText::listSeparator());
            QString from = pieces.value(0).trimmed();
            QString to = pieces.value(1).trimmed();
            stripEntryPrefixes(from);
            stripEntryPrefixes(to);
            from = unquotePath(from);
            to = unquotePath(to);
            if (!from.isEmpty() && !to.isEmpty() && isAbsolutePath(from) && isAbsolutePath(to))
                renames << qMakePair(resolvedPath(from), resolvedPath(to));
        }
    }
    for (int i = renames.size() - 1; i >= 0; --i) {
        if (files.contains(renames.at(i).second))
            add(renames.at(i).first);
    }
    return files;
}

bool goesWithUnfinishedJob(const QString &path, const QStringList &filesThatGo)
{
    for (const QString &file : filesThatGo) {
        if (isBelowOrEqual(path, file, true))
            return true;
    }
    return false;
}

QString carriedContentMarker()
{
    return QStringLiteral("CONTENT:FILE:");
}

QString carriedDataFile(const Job &record)
{
    if (!record.id().endsWith(QLatin1String("_create")))
        return QString();
    // "<file> ### <marker><data file>": a quoted file name may hold the
    // separator.
    const QStringList parts = CommandText::splitOutsideQuotes(record.call(), CommandText::listSeparator());
    const QString content = parts.value(1).trimmed();
    if (!content.startsWith(carriedContentMarker()))
        return QString();
    const QString path = unquotePath(content.mid(carriedContentMarker().size()));
    return isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QStringList carriedDataFiles(const QList<Job> &records)
{
    QStringList files;
    for (const Job &record : records) {
        const QString file = carriedDataFile(record);
        if (!file.isEmpty())
            files << resolvedPath(file);
    }
    return files;
}

bool isCarriedDataEntry(const QString &subJobId, const QString &path)
{
    return subJobId.endsWith(QLatin1String("_create")) && path.endsWith(QLatin1String(".data"));
}

bool writeCarriedContent(const QString &path, const QString &content)
{
    QSaveFile file(path);
    const QByteArray bytes = content.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool readCarriedContent(const QString &path, QString *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = QString::fromUtf8(file.readAll());
    return true;
}

bool isChainInput(const QStringList &commands, const QString &entry)
{
    const QString file = unquotePath(entry);
    for (int i = 0; i + 1 < commands.size(); ++i) {
        if (CommandText::splitArguments(commands.at(i)).contains(file))
            return true;
    }
    return false;
}

QStringList filesNamedForWriting(const QStringList &commands)
{
    QStringList files;
    for (const QString &command : commands) {
        const QStringList arguments = CommandText::splitArguments(command.trimmed());
        if (arguments.isEmpty())
            continue;
        for (const QString &path : ToolArguments::read(arguments.first(), arguments.mid(1)).written) {
            if (isAbsolutePath(path) && !files.contains(path))
                files << path;
        }
    }
    return files;
}

QStringList toolCompanions(const QStringList &commands)
{
    QStringList files;
    for (const QString &command : commands) {
        const QStringList arguments = CommandText::splitArguments(command.trimmed());
        if (arguments.isEmpty())
            continue;
        for (const QString &path : ToolArguments::read(arguments.first(), arguments.mid(1)).companions) {
            if (isAbsolutePath(path) && !files.contains(path))
                files << path;
        }
    }
    return files;
}

QStringList filesSpecialStepReads(const Job &record)
{
    const QString id = record.id();
    QString file;
    if (id.endsWith(QLatin1String("_copy"))) {
        // "<target> ### <source>"
        file = unquotePath(record.call().split(CommandText::listSeparator()).value(1).trimmed());
    } else if (Job::isTextSubtitleConversion(id, record.call()) && !record.call().contains(QLatin1String("MP4Box"))) {
        // "<timed text>:*,*:<input>:*,*:..."
        file = unquotePath(record.call().split(CommandText::subListSeparator()).value(1));
    }
    return file.isEmpty() ? QStringList() : QStringList{file};
}

namespace {

// The files the calls of records name for reading, gathered in one pass:
// each named file is resolved and listed once, however many records and
// commands of the job name it.
class FilesNamedForReading
{
public:
    FilesNamedForReading()
    {
        // Each folder looked at once: a job's commands name its few files
        // again and again.
        if (!ResolvedFolders::current())
            m_resolvedOnce.emplace();
    }

    void add(const Job &record)
    {
        for (const QString &file : filesSpecialStepReads(record)) {
            if (isAbsolutePath(file))
                list(resolvedPath(file));
        }
        // Every piece of the call that is a tool's: the special steps'
        // pieces are joined by " ### ", a chain's commands by " | ".
        const QString call = record.call();
        for (const QString &piece : CommandText::splitOutsideQuotes(call, CommandText::listSeparator())) {
            for (const QString &part : CommandText::splitOutsideQuotes(piece, QStringLiteral(":_*_:"))) {
                for (const QString &command : CommandText::splitOutsideQuotes(part, CommandText::chainSeparator())) {
                    // A const list: walking a copy of a kept one must not
                    // copy it once more.
                    const QStringList inputs = inputsOf(command.trimmed());
                    for (const QString &path : inputs) {
                        // Each name resolved once.
                        const QString file = unquotePath(path);
                        if (!isAbsolutePath(file) || m_named.contains(file))
                            continue;
                        m_named.insert(file);
                        list(resolvedPath(file));
                    }
                }
            }
        }
    }

    QStringList files() const { return m_files; }

private:
    struct Read
    {
        QString command;
        QStringList inputs;
    };

    // A job's steps repeat a command (both passes' decoder): each is read
    // once. Looked for among the job's few commands by their length first,
    // where a hash would walk each long call once more.
    QStringList inputsOf(const QString &command)
    {
        // A program without arguments names no file to read, whatever the
        // tool: most of a job's steps are no tool's (a clean-up step's file,
        // a create step's text), and they are not split and read.
        if (CommandText::holdsOneArgumentAtMost(command))
            return {};
        for (const Read &read : qAsConst(m_read)) {
            if (read.command == command)
                return read.inputs;
        }
        QStringList arguments = CommandText::splitArguments(command);
        QStringList inputs;
        if (!arguments.isEmpty()) {
            const QString program = arguments.takeFirst();
            inputs = ToolArguments::read(program, arguments).inputs;
        }
        m_read.append(Read{command, inputs});
        return inputs;
    }

    void list(const QString &resolved)
    {
        if (m_listed.contains(resolved))
            return;
        m_listed.insert(resolved);
        m_files << resolved;
    }

    std::optional<ResolvedFolders> m_resolvedOnce;
    QVector<Read> m_read;
    QSet<QString> m_named;
    QSet<QString> m_listed;
    QStringList m_files;
};

} // namespace

QStringList filesNamedForReading(const Job &record)
{
    FilesNamedForReading reads;
    reads.add(record);
    return reads.files();
}

QStringList filesNamedForReading(const QList<Job> &records)
{
    FilesNamedForReading reads;
    for (const Job &record : records)
        reads.add(record);
    return reads.files();
}

QStringList indexCompanions(const QString &index)
{
    if (!index.endsWith(QLatin1String(".d2v"), Qt::CaseInsensitive)
        && !index.endsWith(QLatin1String(".dgi"), Qt::CaseInsensitive))
        return {};
    return {index + QStringLiteral(".bad"), index.left(index.size() - 4) + QStringLiteral(".fix.txt")};
}

QStringList filesWrittenBy(const Job &record)
{
    const QString id = record.id();
    if (id.endsWith(QLatin1String("_cleanUp")) || id.endsWith(QLatin1String("_recalc")))
        return {};
    QStringList pieces = CommandText::splitOutsideQuotes(record.call(), CommandText::listSeparator());
    QStringList files;
    const auto add = [&files](QString path) {
        path = path.trimmed();
        stripEntryPrefixes(path);
        const QString file = unquotePath(path);
        if (isAbsolutePath(file) && !files.contains(file))
            files << file;
    };
    // The special steps' pieces: "<file> ### <content>", "<target> ###
    // <source>", "<old name> ### <new name>", "<reader> ### <times file> ###
    // <request>", "<subtitle> ### <MP4Box call>".
    const bool image = pieces.size() == 2 && unquotePath(pieces.first().trimmed()).endsWith(QLatin1String(".iso"), Qt::CaseInsensitive);
    if (Job::isTextSubtitleConversion(id, record.call()) && !record.call().contains(QLatin1String("MP4Box"))) {
        // The program converts "<timed text>:*,*:<input>:*,*:...".
        add(record.call().split(CommandText::subListSeparator()).value(0));
        return files;
    }
    if (id.endsWith(QLatin1String("_create")) || id.endsWith(QLatin1String("_copy"))) {
        add(pieces.value(0));
        if (!image)
            return files;
        pieces = pieces.mid(1);
    } else if (id.endsWith(QLatin1String("_rename"))) {
        add(pieces.value(1));
        return files;
    } else if (id.endsWith(QLatin1String("_tc")) && pieces.size() == 3) {
        add(pieces.at(1));
        pieces = pieces.mid(0, 1);
    } else if (pieces.size() > 1) {
        add(pieces.first());
        pieces = pieces.mid(pieces.size() - 1);
    }
    QStringList commands;
    for (const QString &part : CommandText::splitOutsideQuotes(pieces.value(0), QStringLiteral(":_*_:")))
        commands += CommandText::splitOutsideQuotes(part, CommandText::chainSeparator());
    QString expected;
    QString mainCall;
    setTempFile(commands, record.subJobOutput(), expected, mainCall);
    for (const QString &file :
         filesNamedForWriting(commands) + splitExpectedOutputs(expected) + splitExpectedOutputs(record.subJobOutput()))
        add(file);
    return files;
}

QStringList namesBeside(const QString &path)
{
    QStringList names;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Compared by hand: the name may hold characters a name filter reads as
    // a pattern.
    for (const QString &beside : info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (beside.size() > name.size() + 1 && beside.startsWith(name)
            && (beside.at(name.size()) == QLatin1Char('.') || beside.at(name.size()) == QLatin1Char('-')))
            names << beside;
    }
    return names;
}

namespace {

// The arguments of every command of a call, split as the handler splits the
// chain; false when the call does not split.
bool callArguments(const QString &call, QList<QStringList> *commands)
{
    for (const QString &command : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator())) {
        QString error;
        const QStringList arguments = CommandText::splitArguments(command, &error);
        if (!error.isEmpty())
            return false;
        commands->append(arguments);
    }
    return true;
}

} // namespace

bool replaceInCall(QString &call, const QString &from, const QString &to)
{
    if (from.isEmpty() || !call.contains(from))
        return true;
    QString changed = call;
    changed.replace(from, to);
    QList<QStringList> before;
    QList<QStringList> after;
    if (!callArguments(call, &before) || !callArguments(changed, &after) || before.size() != after.size())
        return false;
    for (int i = 0; i < before.size(); ++i) {
        QStringList expected = before.at(i);
        for (QString &argument : expected)
            argument.replace(from, to);
        if (expected != after.at(i))
            return false;
    }
    call = changed;
    return true;
}

bool renameInRecord(Job &record, const QString &from, const QString &to)
{
    QStringList pieces = CommandText::splitOutsideQuotes(record.call(), CommandText::listSeparator());
    // A create step's content is the text it writes, names and all.
    const bool content = record.id().endsWith(QLatin1String("_create")) && pieces.size() == 2
                         && !unquotePath(pieces.first().trimmed()).endsWith(QLatin1String(".iso"), Qt::CaseInsensitive);
    for (int i = 0; i < pieces.size(); ++i) {
        if (content && i == 1)
            pieces[i].replace(from, to);
        else if (!replaceInCall(pieces[i], from, to))
            return false;
    }
    const QString call = pieces.size() == 1 ? pieces.first() : CommandText::joinParts(pieces, CommandText::listSeparator());
    if (call.isNull())
        return false;
    QStringList outputs = splitExpectedOutputs(record.subJobOutput());
    for (QString &output : outputs)
        output.replace(from, to);
    record.setCall(call);
    if (!record.subJobOutput().isEmpty())
        record.setSubJobOutput(joinExpectedOutputs(outputs));
    return true;
}

QString workingFileKind(const QString &path)
{
    const auto words = [](const char *text) { return QCoreApplication::translate("JobFiles", text); };
    const QString file = unquotePath(path.trimmed());
    if (getWholeFileName(file).isEmpty())
        return words("the job's working folder");
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("stats") || suffix == QLatin1String("mbtree") || suffix == QLatin1String("temp"))
        return words("the statistics of the first pass");
    if (suffix == QLatin1String("mka") || hasExtensionIn(file, rawAudioFiles))
        return words("the intermediate sound");
    if (hasExtensionIn(file, rawVideoFiles))
        return words("the intermediate video");
    if (suffix == QLatin1String("srt") || suffix == QLatin1String("sup") || hasExtensionIn(file, rawSubtitleFiles))
        return words("an intermediate subtitle");
    return words("a working file");
}

} // namespace JobFiles

namespace {

// Nanoseconds a file system's clock may lag behind the one the step's start
// was taken from (coarse kernel clocks, a file server's own clock).
constexpr qint64 clockSlackNs = 1000000000LL;

QString tr(const char *text)
{
    return QCoreApplication::translate("JobFileRecord", text);
}

QString numberText(quint64 value)
{
    return QString::number(value);
}

constexpr int proofKeyBytes = 32;
// The key and the settings folder it was made for.
constexpr qint64 maxKeyFileBytes = proofKeyBytes + 4096;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

// The key that seals what this program recorded of a file: by default one
// of this run only, so a record from elsewhere proves nothing.
QByteArray &proofKey()
{
    static QByteArray key = randomBytes(proofKeyBytes);
    return key;
}

// The seal of the fields under the key: their HMAC-SHA256, in hex. A
// restored list checks and makes tens of thousands of seals: nettle's HMAC
// (the same seals, several times faster than Qt's, without allocations),
// one keyed context per thread, keyed again only when the key changes (a
// digest leaves it ready for the next fields under the same key).
QString sealOf(const QByteArray &fields)
{
    thread_local QByteArray codeKey;
    thread_local hmac_sha256_ctx code;
    if (codeKey.isNull() || codeKey != proofKey()) {
        codeKey = proofKey();
        hmac_sha256_set_key(&code, std::size_t(codeKey.size()), reinterpret_cast<const uint8_t *>(codeKey.constData()));
    }
    hmac_sha256_update(&code, std::size_t(fields.size()), reinterpret_cast<const uint8_t *>(fields.constData()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    hmac_sha256_digest(&code, SHA256_DIGEST_SIZE, digest);
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(digest), SHA256_DIGEST_SIZE).toHex());
}

// What a key file holds: the key, then the settings folder it serves.
QByteArray keyFileContent(const QByteArray &key, const QString &keyFile)
{
    return key + QFileInfo(QFileInfo(keyFile).absolutePath()).canonicalFilePath().toUtf8();
}

// The key of the file's content; empty with the problem when the content is
// no key of the folder that holds the file.
QByteArray keyOf(const QByteArray &content, const QString &keyFile, QString *problem)
{
    if (content.size() < proofKeyBytes) {
        *problem = tr("holds no key");
        return QByteArray();
    }
    const QByteArray folder = content.mid(proofKeyBytes);
    if (folder.isEmpty()) {
        *problem = tr("holds a key of an older release, made for no settings folder");
        return QByteArray();
    }
    if (keyFileContent(content.left(proofKeyBytes), keyFile) != content) {
        *problem = tr("was made for the settings folder %1").arg(QString::fromUtf8(folder));
        return QByteArray();
    }
    return content.left(proofKeyBytes);
}

// A string as QJsonDocument writes it: quotes, backslashes and control
// characters escaped, everything else in UTF-8 as it is.
void appendJsonString(QByteArray &out, const QString &value)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += hex[uchar(c) >> 4];
                out += hex[uchar(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// One object of a compact JSON text, its keys given in their sorted order.
class JsonObjectWriter
{
public:
    explicit JsonObjectWriter(QByteArray &out)
        : m_out(out)
    {
        m_out += '{';
    }
    void add(const char *key, const QString &value)
    {
        addKey(key);
        appendJsonString(m_out, value);
    }
    void add(const char *key, const QStringList &values)
    {
        addKey(key);
        m_out += '[';
        for (int i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_out += ',';
            appendJsonString(m_out, values.at(i));
        }
        m_out += ']';
    }
    void end() { m_out += '}'; }

private:
    void addKey(const char *key)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += key;
        m_out += "\":";
    }

    QByteArray &m_out;
    bool m_first = true;
};

} // namespace

int JobFileRecord::indexOf(const QString &path) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).path == path)
            return i;
    }
    return -1;
}

bool JobFileRecord::contains(const QString &path) const
{
    return indexOf(JobFiles::resolvedPath(path)) >= 0;
}

QStringList JobFileRecord::unfinishedFiles() const
{
    QStringList files;
    for (const Entry &entry : m_entries) {
        if (!entry.stamped)
            files << entry.path;
    }
    return files;
}

bool JobFileRecord::noteCreating(const QString &subJobId, const QString &path, qint64 sinceMs, bool rewritten)
{
    if (path.isEmpty() || !isAbsolutePath(path))
        return false;
    const QString resolved = JobFiles::resolvedPath(path);
    const int at = indexOf(resolved);
    const Platform::FileIdentity identity = Platform::fileIdentity(resolved);
    if (identity.exists) {
        // Written anew by a later step of the job: its own still, as this
        // program sees it now.
        if (!rewritten || at < 0 || !owns(resolved))
            return false;
        Entry &entry = m_entries[at];
        entry.subJobId = subJobId;
        entry.stamped = false;
        takeIdentity(entry, identity);
        entry.seen = true;
        return true;
    }
    Entry entry;
    entry.subJobId = subJobId;
    entry.path = resolved;
    entry.sinceMs = sinceMs;
    entry.standing = JobFiles::namesBeside(resolved);
    entry.notedHere = true;
    put(entry);
    return true;
}

void JobFileRecord::noteWritten(const QString &subJobId, const QString &path, qint64 sinceMs)
{
    Entry entry;
    entry.subJobId = subJobId;
    entry.path = JobFiles::resolvedPath(path);
    entry.sinceMs = sinceMs;
    entry.notedHere = true;
    stamp(entry);
}

void JobFileRecord::noteMadeForJob(const QString &subJobId, const QString &path, const Platform::FileIdentity &asMade)
{
    Entry entry;
    entry.subJobId = subJobId;
    entry.path = JobFiles::resolvedPath(path);
    entry.sinceMs = asMade.bornNs / 1000000;
    entry.madeForJob = true;
    const Platform::FileIdentity identity = Platform::fileIdentity(entry.path);
    if (!identity.isRegularFile || identity.isLink || !identity.sameFileAs(asMade) || identity.bornNs != asMade.bornNs)
        return;
    entry.stamped = true;
    takeIdentity(entry, identity);
    put(entry);
}

void JobFileRecord::keepOnlyMadeForJob()
{
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        const Entry &entry = m_entries.at(i);
        if (!entry.madeForJob || !isOwn(entry, Platform::fileIdentity(entry.path)))
            m_entries.removeAt(i);
    }
}

void JobFileRecord::takeIdentity(Entry &entry, const Platform::FileIdentity &identity)
{
    entry.device = identity.device;
    entry.inode = identity.inode;
    entry.size = identity.size;
    entry.modifiedNs = identity.modifiedNs;
    entry.bornNs = identity.bornNs;
}

void JobFileRecord::stamp(Entry entry)
{
    const Platform::FileIdentity identity = Platform::fileIdentity(entry.path);
    if (!madeByStep(entry, identity))
        return;
    entry.stamped = true;
    entry.seen = false;
    takeIdentity(entry, identity);
    put(entry);
}

void JobFileRecord::put(const Entry &entry)
{
    const int at = indexOf(entry.path);
    if (at >= 0)
        m_entries[at] = entry;
    else
        m_entries << entry;
}

void JobFileRecord::stampStep(const QString &subJobId, const JobFiles::Folders &folders)
{
    QList<Entry> companions;
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        const Entry entry = m_entries.at(i);
        if (entry.subJobId != subJobId || entry.stamped)
            continue;
        for (const QString &companion : companionsOf(entry, folders)) {
            if (indexOf(companion) < 0) {
                Entry made = entry;
                made.path = companion;
                made.seen = false;
                companions << made;
            }
        }
        m_entries.removeAt(i);
        stamp(entry);
    }
    for (const Entry &companion : qAsConst(companions))
        stamp(companion);
}

void JobFileRecord::renamed(const QString &from, const QString &to)
{
    const int at = indexOf(JobFiles::resolvedPath(from));
    if (at < 0)
        return;
    const QString target = JobFiles::resolvedPath(to);
    const int existing = indexOf(target);
    Entry entry = m_entries.at(at);
    entry.path = target;
    m_entries[at] = entry;
    if (existing >= 0)
        m_entries.removeAt(existing);
}

void JobFileRecord::forget(const QString &path)
{
    const int at = indexOf(JobFiles::resolvedPath(path));
    if (at >= 0)
        m_entries.removeAt(at);
}

void JobFileRecord::noteReads(const QString &parentId, const QStringList &paths)
{
    if (m_readsOf != parentId) {
        m_reads.clear();
        m_readsOf = parentId;
    }
    m_readsKnown = true;
    m_readsUnproven = false;
    for (const QString &path : paths) {
        if (!m_reads.contains(path))
            m_reads << path;
    }
}

bool JobFileRecord::mayRead(const QString &path) const
{
    return m_readsKnown && (m_reads.contains(path) || m_reads.contains(JobFiles::resolvedPath(path)));
}

void JobFileRecord::noteReadsUnproven(const QString &parentId)
{
    m_readsOf = parentId;
    m_reads.clear();
    m_readsKnown = false;
    m_readsUnproven = true;
}

JobFileRecord JobFileRecord::onlyReads() const
{
    JobFileRecord reads;
    if (m_readsKnown)
        reads.noteReads(m_readsOf, m_reads);
    else if (m_readsUnproven)
        reads.noteReadsUnproven(m_readsOf);
    return reads;
}

void JobFileRecord::keepOnlyJob(const QString &parentId)
{
    if (m_readsOf != parentId) {
        m_readsOf.clear();
        m_reads.clear();
        m_readsKnown = false;
        m_readsUnproven = false;
    }
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (Job::parentIdOf(m_entries.at(i).subJobId) != parentId)
            m_entries.removeAt(i);
    }
}

bool JobFileRecord::owns(const QString &path) const
{
    const int at = indexOf(JobFiles::resolvedPath(path));
    if (at < 0)
        return false;
    const Entry &entry = m_entries.at(at);
    return isOwn(entry, Platform::fileIdentity(entry.path));
}

bool JobFileRecord::ownsAsRecorded(const QString &path) const
{
    const int at = indexOf(JobFiles::resolvedPath(path));
    if (at < 0)
        return false;
    const Entry &entry = m_entries.at(at);
    const Platform::FileIdentity identity = Platform::fileIdentity(entry.path);
    return entry.stamped ? isOwn(entry, identity) : identity.isRegularFile && isSeenFile(entry, identity);
}

bool JobFileRecord::bornSince(const Platform::FileIdentity &identity, qint64 sinceMs)
{
    return identity.exists && identity.bornNs >= sinceMs * 1000000LL - clockSlackNs;
}

bool JobFileRecord::isSeenFile(const Entry &entry, const Platform::FileIdentity &identity)
{
    // A file made later under the name (even on an inode used again) has
    // another birth.
    return entry.seen && identity.device == entry.device && identity.inode == entry.inode
           && identity.bornNs == entry.bornNs;
}

bool JobFileRecord::madeByStep(const Entry &entry, const Platform::FileIdentity &identity)
{
    if (!identity.isRegularFile)
        return false;
    // The file this program saw come into being.
    if (isSeenFile(entry, identity))
        return true;
    // This run knows the name was free when the step began, and so does a
    // claim this program sealed; a time read from a list proves nothing
    // without its seal.
    return (entry.notedHere || entry.claimed) && bornSince(identity, entry.sinceMs);
}

bool JobFileRecord::isOwn(const Entry &entry, const Platform::FileIdentity &identity)
{
    if (!entry.stamped)
        return madeByStep(entry, identity);
    return identity.isRegularFile && identity.device == entry.device && identity.inode == entry.inode
           && identity.size == entry.size && identity.modifiedNs == entry.modifiedNs
           && (entry.bornNs == 0 || identity.bornNs == entry.bornNs);
}

bool JobFileRecord::observe(const JobFiles::Folders &folders)
{
    bool changed = false;
    QList<Entry> companions;
    for (Entry &entry : m_entries) {
        if (entry.stamped || !entry.notedHere)
            continue;
        const Platform::FileIdentity identity = Platform::fileIdentity(entry.path);
        if (madeByStep(entry, identity) && !isSeenFile(entry, identity)) {
            takeIdentity(entry, identity);
            entry.seen = true;
            changed = true;
        }
        if (!entry.notedHere || !folders.inTempFolder(entry.path) || !companionSearchDue(entry))
            continue;
        for (const QString &companion : companionsOf(entry, folders)) {
            if (indexOf(companion) >= 0)
                continue;
            Entry made = entry;
            made.path = companion;
            takeIdentity(made, Platform::fileIdentity(companion));
            made.seen = true;
            companions << made;
        }
    }
    for (const Entry &companion : qAsConst(companions)) {
        if (indexOf(companion.path) < 0) {
            m_entries << companion;
            changed = true;
        }
    }
    return changed;
}

bool JobFileRecord::companionSearchDue(const Entry &entry)
{
    const qint64 folderChanged = Platform::fileIdentity(QFileInfo(entry.path).absolutePath()).modifiedNs;
    const auto searched = m_companionsSearched.constFind(entry.path);
    if (searched != m_companionsSearched.cend() && *searched == folderChanged)
        return false;
    // A folder time close to now may not move for a file made right after
    // this look (file times are coarse): such a look is not remembered.
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    if (nowNs - folderChanged > 100 * qint64(1000000))
        m_companionsSearched.insert(entry.path, folderChanged);
    return true;
}

QStringList JobFileRecord::companionsOf(const Entry &entry, const JobFiles::Folders &folders)
{
    QStringList companions;
    // What stood beside it and when its step began are known only to the
    // run that noted it.
    if (!entry.notedHere || !folders.inTempFolder(entry.path))
        return companions;
    const QDir folder = QFileInfo(entry.path).dir();
    for (const QString &name : JobFiles::namesBeside(entry.path)) {
        if (entry.standing.contains(name))
            continue;
        const QString path = folder.filePath(name);
        const Platform::FileIdentity identity = Platform::fileIdentity(path);
        if (identity.isRegularFile && bornSince(identity, entry.sinceMs))
            companions << path;
    }
    return companions;
}

bool JobFileRecord::readProofKeyFile(const QString &path, QString *problem)
{
    QByteArray content;
    if (!Platform::readPrivateFile(path, maxKeyFileBytes, &content, problem))
        return false;
    const QByteArray key = keyOf(content, path, problem);
    if (key.isEmpty())
        return false;
    proofKey() = key;
    return true;
}

QString JobFileRecord::useProofKeyFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    QString problem;
    QString notice;
    if (!info.exists() && !info.isSymLink()) {
        notice = tr("%1 was not there; a new key was made").arg(shown);
    } else if (readProofKeyFile(path, &problem)) {
        return QString();
    } else {
        // Set aside as it is, never deleted: it may be the user's.
        const QString aside = path + QStringLiteral(".unusable-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString free = aside;
        for (int n = 2; QFileInfo::exists(free) || QFileInfo(free).isSymLink(); ++n)
            free = aside + QLatin1Char('-') + QString::number(n);
        QString renameProblem;
        if (!Platform::renameToFreeName(path, free, &renameProblem))
            return tr("%1 %2, and it %3: this run's seals prove nothing to the runs after it").arg(shown, problem, renameProblem);
        notice = tr("%1 %2; it was set aside as %3 and a new key was made")
                     .arg(shown, problem, QDir::toNativeSeparators(QFileInfo(free).fileName()));
    }
    const QByteArray key = randomBytes(proofKeyBytes);
    QString writeProblem;
    if (!Platform::writeNewPrivateFile(path, keyFileContent(key, path), &writeProblem))
        return notice + QStringLiteral("; ")
               + tr("but %1 %2: this run's seals prove nothing to the runs after it").arg(shown, writeProblem);
    proofKey() = key;
    return notice;
}

QString JobFileRecord::listIdentity()
{
    static const QString identity = QString::fromLatin1(randomBytes(16).toHex());
    return identity;
}

QString JobFileRecord::listIdentityCheck(const QString &identity)
{
    return sealOf(QByteArrayLiteral("job list ") + identity.toUtf8());
}

QString JobFileRecord::seal(const Entry &entry, const QString &list)
{
    // Without a list it was made for, nothing is sealed.
    if (list.isEmpty())
        return QString();
    // The fields in UTF-8, each after a NUL but the first, without a list of
    // texts.
    QByteArray fields;
    fields.reserve(256 + 3 * (list.size() + entry.subJobId.size() + entry.path.size()));
    const auto add = [&fields](const QByteArray &field) {
        fields += '\0';
        fields += field;
    };
    fields += list.toUtf8();
    add(entry.subJobId.toUtf8());
    add(entry.path.toUtf8());
    add(QByteArray::number(entry.sinceMs));
    add(QByteArray::number(entry.device));
    add(QByteArray::number(entry.inode));
    add(QByteArray::number(entry.bornNs));
    add(entry.stamped ? QByteArray::number(entry.size) : QByteArray());
    add(entry.stamped ? QByteArray::number(entry.modifiedNs) : QByteArray());
    if (entry.madeForJob)
        add(QByteArrayLiteral("madeForJob"));
    return sealOf(fields);
}

QString JobFileRecord::listReadsCheck(const QString &identity)
{
    return sealOf(QByteArrayLiteral("job list with reads ") + identity.toUtf8());
}

QString JobFileRecord::readsSeal(const QString &parentId, const QStringList &reads, const QString &list, bool unproven)
{
    if (list.isEmpty())
        return QString();
    const QStringList fields =
        QStringList{list, unproven ? QStringLiteral("reads unproven") : QStringLiteral("reads"), parentId} + reads;
    return sealOf(fields.join(QChar(0)).toUtf8());
}

QString JobFileRecord::toText() const
{
    return toText(listIdentity());
}

QString JobFileRecord::toText(const QString &list) const
{
    if (isEmpty())
        return QString();
    // Written as QJsonDocument writes the array compactly (its objects' keys
    // in order), without building one: a restored queue writes the records
    // of all its jobs anew.
    QByteArray text;
    text.reserve(m_entries.size() * 384);
    text += '[';
    // What the job reads: one element of its own, sealed whole, so that no
    // file can be added to it.
    if (m_readsKnown) {
        JsonObjectWriter reads(text);
        reads.add("reads", m_reads);
        reads.add("readsOf", m_readsOf);
        reads.add("seal", readsSeal(m_readsOf, m_reads, list));
        reads.end();
    } else if (m_readsUnproven) {
        JsonObjectWriter unproven(text);
        unproven.add("readsOf", m_readsOf);
        unproven.add("seal", readsSeal(m_readsOf, {}, list, true));
        unproven.add("unproven", QStringLiteral("reads"));
        unproven.end();
    }
    for (const Entry &entry : m_entries) {
        if (text.size() > 1)
            text += ',';
        JsonObjectWriter file(text);
        const bool identity = entry.stamped || entry.seen;
        if (identity && entry.bornNs != 0)
            file.add("born", QString::number(entry.bornNs));
        file.add("by", entry.subJobId);
        if (identity) {
            file.add("device", numberText(entry.device));
            file.add("inode", numberText(entry.inode));
        }
        if (entry.madeForJob)
            file.add("madeFor", QStringLiteral("job"));
        if (entry.stamped)
            file.add("modified", QString::number(entry.modifiedNs));
        file.add("path", entry.path);
        // A claim of a name still to be written is sealed too: after a crash
        // it shows the step found the name free. A claim read from a list
        // without its seal stays without one: written again, it still
        // proves nothing.
        if (entry.notedHere || entry.claimed || entry.stamped || entry.seen)
            file.add("seal", seal(entry, list));
        file.add("since", QString::number(entry.sinceMs));
        if (entry.stamped)
            file.add("size", QString::number(entry.size));
        if (!entry.standing.isEmpty())
            file.add("standing", entry.standing);
        file.end();
    }
    text += ']';
    return QString::fromUtf8(text);
}

bool JobFileRecord::mayHoldReads(const QString &text)
{
    // Its key, whole, as in mayHoldMadeForJob.
    return text.contains(QLatin1String("\"readsOf\""));
}

bool JobFileRecord::mayHoldMadeForJob(const QString &text)
{
    // Its key, whole: a name in a path has its quotes escaped.
    return text.contains(QLatin1String("\"madeFor\""));
}

JobFileRecord JobFileRecord::fromText(const QString &text, QStringList *unproven)
{
    return fromText(text, unproven, listIdentity());
}

JobFileRecord JobFileRecord::fromText(const QString &text, QStringList *unproven, const QString &sealedFor)
{
    return fromUtf8(text.toUtf8(), unproven, sealedFor);
}

JobFileRecord JobFileRecord::fromUtf8(const QByteArray &text, QStringList *unproven, const QString &sealedFor)
{
    const auto sealed = [&sealedFor](const QString &seal, const Entry &entry) {
        return !seal.isEmpty() && seal == JobFileRecord::seal(entry, sealedFor);
    };
    const auto note = [unproven](const QString &path) {
        if (unproven && !unproven->contains(path))
            *unproven << path;
    };
    JobFileRecord record;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isArray())
        return record;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject file = value.toObject();
        if (file.value(QStringLiteral("unproven")).toString() == QLatin1String("reads")) {
            const QString parentId = file.value(QStringLiteral("readsOf")).toString();
            const QString seal = file.value(QStringLiteral("seal")).toString();
            // Only this program says that a job's list couldn't tell.
            if (!parentId.isEmpty() && !seal.isEmpty() && seal == readsSeal(parentId, {}, sealedFor, true))
                record.noteReadsUnproven(parentId);
            continue;
        }
        if (file.contains(QStringLiteral("reads"))) {
            QStringList reads;
            for (const QJsonValue &read : file.value(QStringLiteral("reads")).toArray())
                reads << read.toString();
            const QString parentId = file.value(QStringLiteral("readsOf")).toString();
            const QString seal = file.value(QStringLiteral("seal")).toString();
            // Unsealed, it proves nothing: the job's reads are not known.
            if (!parentId.isEmpty() && !seal.isEmpty() && seal == readsSeal(parentId, reads, sealedFor))
                record.noteReads(parentId, reads);
            continue;
        }
        Entry entry;
        entry.subJobId = file.value(QStringLiteral("by")).toString();
        const QString path = file.value(QStringLiteral("path")).toString();
        bool sinceRead = false;
        entry.sinceMs = file.value(QStringLiteral("since")).toString().toLongLong(&sinceRead);
        if (entry.subJobId.isEmpty() || path.isEmpty() || !isAbsolutePath(path) || !sinceRead
            || entry.sinceMs <= 0 || holdsControlCharacter(path))
            continue;
        entry.path = QDir::cleanPath(path);
        for (const QJsonValue &name : file.value(QStringLiteral("standing")).toArray())
            entry.standing << name.toString();
        entry.madeForJob = file.value(QStringLiteral("madeFor")).toString() == QLatin1String("job");
        if (!file.contains(QStringLiteral("inode"))) {
            // Older lists hold their claims unsealed: they prove nothing.
            const QString seal = file.value(QStringLiteral("seal")).toString();
            entry.claimed = sealed(seal, entry);
            if (!seal.isEmpty() && !entry.claimed)
                note(entry.path);
        } else {
            bool read[3] = {};
            entry.device = file.value(QStringLiteral("device")).toString().toULongLong(&read[0]);
            entry.inode = file.value(QStringLiteral("inode")).toString().toULongLong(&read[1]);
            // Stamps of older lists have no birth.
            read[2] = !file.contains(QStringLiteral("born"));
            if (!read[2])
                entry.bornNs = file.value(QStringLiteral("born")).toString().toLongLong(&read[2]);
            if (!read[0] || !read[1] || !read[2] || entry.inode == 0)
                continue;
            if (file.contains(QStringLiteral("size"))) {
                bool sized = false;
                bool modified = false;
                entry.size = file.value(QStringLiteral("size")).toString().toLongLong(&sized);
                entry.modifiedNs = file.value(QStringLiteral("modified")).toString().toLongLong(&modified);
                if (!sized || !modified)
                    continue;
                entry.stamped = true;
            } else {
                // A file seen while its step wrote it: known by its birth.
                if (entry.bornNs == 0)
                    continue;
                entry.seen = true;
            }
            // What a list says of a file proves nothing unless this program
            // sealed it: anyone who can edit the list can read a file's
            // identity.
            if (!sealed(file.value(QStringLiteral("seal")).toString(), entry)) {
                note(entry.path);
                continue;
            }
        }
        if (record.indexOf(entry.path) < 0)
            record.m_entries << entry;
    }
    return record;
}

void JobFileRecord::remove(const JobFiles::Folders &folders, const std::function<bool(const Entry &)> &mayGo,
                           QStringList *removed, QStringList *refused)
{
    const auto refuse = [refused](const QString &path, const QString &why) {
        if (refused)
            *refused << path + QStringLiteral(": ") + why;
    };
    // What this run's steps are writing, with what their tools made beside
    // it, as it stands now.
    observe(folders);
    QList<Entry> candidates;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (!entry.stamped || mayGo(entry))
            candidates << entry;
    }
    // A working folder a file was (to be) written in goes with it once empty.
    const auto dropWorkingFolder = [](const QString &path) {
        if (JobFolders::isWorkingFolderName(QFileInfo(QFileInfo(path).path()).fileName()))
            QDir().rmdir(QFileInfo(path).path());
    };
    for (const Entry &entry : qAsConst(candidates)) {
        const Platform::FileIdentity identity = Platform::fileIdentity(entry.path);
        if (!identity.exists) {
            // Its tool ended before it made the file.
            dropWorkingFolder(entry.path);
            forget(entry.path);
            continue;
        }
        if (identity.isLink || !identity.isRegularFile) {
            refuse(entry.path, tr("not a regular file"));
            continue;
        }
        if (identity.linkCount != 1) {
            refuse(entry.path, tr("the file has other names"));
            continue;
        }
        // Resolved once for both questions.
        const QString resolved = JobFiles::resolvedPath(entry.path);
        if (JobFiles::isProtectedResolvedFolder(resolved) || !folders.containResolved(resolved)) {
            refuse(entry.path, tr("outside the job's folders"));
            continue;
        }
        if (!isOwn(entry, identity)) {
            refuse(entry.path, entry.stamped ? tr("changed since the job wrote it")
                                             : tr("not the file the job's step brought into being"));
            forget(entry.path);
            continue;
        }
        if (!QFile::remove(entry.path)) {
            refuse(entry.path, tr("it could not be removed"));
            continue;
        }
        dropWorkingFolder(entry.path);
        forget(entry.path);
        if (removed)
            *removed << entry.path;
    }
}
