#pragma once

#include "jobs/execution/JobRecord.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Where a parent job's file operations may act, and the one way the files a
// job wrote are taken away again.
namespace JobFiles {

// Absolute and clean; links in the folders above are resolved, the last
// element is left as it is (it may not exist yet, or be a link itself).
QString resolvedPath(const QString &path);
// While one lives on a thread, resolvedPath() and isProtectedFolder() look
// at each folder once: taking in one restored job asks them of its few
// folders hundreds of times, each time a walk of the whole path through the
// file system. Scoped to one such short piece of work, never longer: a
// folder may be linked elsewhere later.
class ResolvedFolders
{
public:
    ResolvedFolders();
    ~ResolvedFolders();
    ResolvedFolders(const ResolvedFolders &) = delete;
    ResolvedFolders &operator=(const ResolvedFolders &) = delete;

    static ResolvedFolders *current();
    QHash<QString, QString> folders;
    // Absolute paths as resolved, from the folders above: a job's records
    // name the same few files again and again.
    QHash<QString, QString> paths;
    QStringList homes;

private:
    ResolvedFolders *m_outer;
};
// The whole file system, the home folder or a folder above it is never a
// job's own.
bool isProtectedFolder(const QString &path);
bool isBelowOrEqual(const QString &path, const QString &folder, bool equalAllowed);

// The temp and output folders a parent job's records name, resolved; never
// the root or the home folder, never a relative name.
struct Folders
{
    QStringList all;
    QStringList temp;

    static Folders of(const QList<Job> &records);
    // Below one of them; a temp folder itself counts when folderItself.
    bool contain(const QString &path, bool folderItself = false) const;
    // contain() of a path resolvedPath() gave already.
    bool containResolved(const QString &resolved, bool folderItself = false) const;
    bool inTempFolder(const QString &path) const;
};

// The files (and folders) its clean-up steps delete at a job's end, and its
// final outputs, resolved: what of its finished steps goes with a job that
// did not finish. A job that keeps its intermediate files has no clean-up
// steps for them, so they stay.
QStringList filesOfFinishedStepsThatGo(const QList<Job> &records);
// Whether path is one of those or lies in one of those folders.
bool goesWithUnfinishedJob(const QString &path, const QStringList &filesThatGo);

// The files the commands of a chain name for writing, as absolute paths, as
// the reader of tool calls finds them (each tool's output options and
// positional outputs, mkvextract's "<number>:<file>", x264's --tcfile-out,
// mencoder's -dumpfile and -vobsubout pair, a pass's statistics). A step may
// write them; only those that are not there when it begins become the job's.
QStringList filesNamedForWriting(const QStringList &commands);
// A file a command of the chain reads (not the main one's).
bool isChainInput(const QStringList &commands, const QString &entry);
// What the tools of a chain write beside the files it names for writing, as
// the reader of tool calls knows them: a VobSub track's ".sub" beside its
// ".idx"; x264's and x265's
// statistics come about as "<stats>.temp", with their macroblock-tree data
// ("<stats>.mbtree", "<stats>.cutree", first with ".temp" as well); ffmpeg's
// first pass writes "<prefix>-0.log" and the same beside it. They are claimed
// with their file before the tools start, so that after a crash they are
// known as the job's.
QStringList toolCompanions(const QStringList &commands);
// The files the calls of a record name for reading (each tool's inputs, as
// the reader of tool calls finds them), as absolute, resolved paths.
QStringList filesNamedForReading(const Job &record);
// Those of the records of one job, each once, in the order they first name
// it.
QStringList filesNamedForReading(const QList<Job> &records);
// The files the program's own steps read (a copy's source, a timed-text
// conversion's input), as the record names them; nothing for a step whose
// reading is a tool's call, or one that reads only in the job's temporary
// folder (a create step's data file).
QStringList filesSpecialStepReads(const Job &record);
// What an indexer may leave beside its index: a ".bad" index and a
// ".fix.txt" list.
QStringList indexCompanions(const QString &index);
// The files a step of the record writes, as the record names them (their
// tools' companions stand beside them under names that begin with theirs).
QStringList filesWrittenBy(const Job &record);
// The names in the file's folder that begin with its name and go on with "."
// or "-": where its tools' companions stand.
QStringList namesBeside(const QString &path);
// The call with every "from" replaced by "to", when that changes nothing but
// those names: each argument of the new call must be the old argument with
// the replacement made. A name that would close a quote, split an argument
// or add a command leaves the call as it was (false).
bool replaceInCall(QString &call, const QString &from, const QString &to);
// The record with the name from, and the names of its companions (which
// begin with it), changed to to in its call and its step's outputs; false,
// the record as it was, when a piece of its call can't carry the new name.
bool renameInRecord(Job &record, const QString &from, const QString &to);

// A create step's content too bulky for its record (a long variable-rate
// input's frame times) is kept in a data file in the job's temporary folder;
// the record holds this marker and that file's quoted path instead.
QString carriedContentMarker();
// Records stay far below the length a job list's reader takes.
constexpr int maxContentInRecord = 64 * 1024;
// The data file's text, written atomically as UTF-8 and read back exactly.
bool writeCarriedContent(const QString &path, const QString &content);
bool readCarriedContent(const QString &path, QString *content);
// The data file a create step's record names for its content; empty when it
// names none.
QString carriedDataFile(const Job &record);
// The data files the records name.
QStringList carriedDataFiles(const QList<Job> &records);
// An entry of a job's file record that is a data file its create step reads.
bool isCarriedDataEntry(const QString &subJobId, const QString &path);

// What a file a job wrote for itself is, in words ("the intermediate sound"),
// from its kind: its working name says nothing to the user.
QString workingFileKind(const QString &path);


} // namespace JobFiles

// What one parent job brought into being on disk: every file one of its steps
// was about to write and that was not there before the step began, with the
// step and when it began; while the step writes it, the file's identity as
// this program saw it come into being (device, inode, birth); once the step
// has ended whole, its identity as the step left it. It is kept with the job
// and saved with the queue, so that whatever ends the job (a failure, a stop,
// the program's end, a crash) its files can go again, and nothing else: never
// a file the user had, never a file that has changed since, never one named
// only by a call. A record read back from a list is outside input: there a
// file is the job's only by the identity recorded for it, never by a time or
// a name the record holds.
class JobFileRecord
{
public:
    struct Entry
    {
        QString subJobId;
        // Resolved, absolute.
        QString path;
        // Milliseconds since the epoch when the step began.
        qint64 sinceMs = 0;
        // The file as its step left it; unset while the step writes it.
        bool stamped = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        // When the file came into being (0 in the stamps of older lists).
        qint64 bornNs = 0;
        // While unstamped: device, inode and bornNs hold the file this
        // program saw its step bring into being under the name.
        bool seen = false;
        // Names beside it that begin with its name and stood there when the
        // step began: never its tools' companions.
        QStringList standing;
        // Read from a list: this program noted, when the step began, that
        // nothing stood under the name (its seal says so), so a file born
        // there since is the one the step brought into being.
        bool claimed = false;
        // Noted by this run of the program (never saved): only then do
        // sinceMs and standing tell what came into being since the step
        // began.
        bool notedHere = false;
        // Made by the program for the job before its steps ran (a subtitle
        // taken out of its input while it was analysed): no step's, so it
        // stays for the job's next run when the job fails, is stopped or
        // ends with the program, and goes with the step that cleans it up
        // or with the job when the job leaves the queue.
        bool madeForJob = false;
    };

    bool isEmpty() const { return m_entries.isEmpty() && !m_readsKnown && !m_readsUnproven; }
    const QList<Entry> &entries() const { return m_entries; }
    bool contains(const QString &path) const;
    // The files a step is writing (not stamped yet).
    QStringList unfinishedFiles() const;
    bool operator==(const JobFileRecord &other) const { return toText() == other.toText(); }
    bool operator!=(const JobFileRecord &other) const { return !(*this == other); }

    // The step is about to write path: it becomes the job's own when nothing
    // stands under that name now. False when something does (it is never
    // the job's).
    // A file the step reads, when there, is never taken for one it writes
    // anew unless rewritten says so.
    bool noteCreating(const QString &subJobId, const QString &path, qint64 sinceMs, bool rewritten = true);
    // The step ended whole: its files are stamped as they stand, those that
    // are not there are forgotten, and files its tools made beside them under
    // their names in a temp folder (a stats file's ".temp" and ".mbtree")
    // join it.
    void stampStep(const QString &subJobId, const JobFiles::Folders &folders);
    // A file the job wrote itself, whole.
    void noteWritten(const QString &subJobId, const QString &path, qint64 sinceMs);
    // A file the program made for the job before it was queued, recorded as
    // the program saw it made (asMade); nothing is noted when the file is no
    // longer that one. subJobId names the step that uses it up.
    void noteMadeForJob(const QString &subJobId, const QString &path, const Platform::FileIdentity &asMade);
    // Only the entries of files made for the job that are still as it left
    // them stay: what a job that ended short of its end keeps for its next run.
    void keepOnlyMadeForJob();
    // While steps write: the files they brought into being so far (and what
    // their tools made beside them in a temp folder) are recorded with their
    // identity as they stand, so that a list saved now lets them go after a
    // crash. Only entries noted by this run are looked at. True when the
    // record changed.
    bool observe(const JobFiles::Folders &folders);
    void renamed(const QString &from, const QString &to);
    void forget(const QString &path);
    // What the job wrote is forgotten; what it reads stays with the job.
    void clear() { m_entries.clear(); }
    // The files the calls of the job's records read, as the program's own
    // builder made them when the job was queued (resolved): sealed with the
    // record, so that a stored call of the job reads only these where it
    // reads outside the job's folders.
    void noteReads(const QString &parentId, const QStringList &paths);
    // The record proves what the job's calls read (this run noted it, or a
    // list carried it under this program's seal); older lists don't say.
    bool readsKnown() const { return m_readsKnown; }
    bool mayRead(const QString &path) const;
    // The job came with a list that can't say what its calls read (an older
    // release's, or one no seal of this program's holds for); sealed as
    // such, so that only this program can say it of a job. A record that
    // says neither this nor what the job reads allows no read outside the
    // job's folders.
    void noteReadsUnproven(const QString &parentId);
    bool readsUnproven() const { return m_readsUnproven; }
    // A record of what the job reads alone (empty where that isn't known).
    JobFileRecord onlyReads() const;
    // Leaves out entries that name a step of another parent job.
    void keepOnlyJob(const QString &parentId);
    // Still the file the job left there (stamped and unchanged), or one a
    // step of it was writing.
    bool owns(const QString &path) const;
    // The file the job left there as its identity was taken (stamped, or
    // seen coming into being): not merely one born under the name since a
    // step began, which another program may have put there.
    bool ownsAsRecorded(const QString &path) const;

    // JSON; empty for an empty record. What it says of a file's identity is
    // sealed with the program's key, bound to the lists this run writes
    // (listIdentity), so that an entry copied into another list proves
    // nothing there.
    QString toText() const;
    // As a list of that identity holds it (a list an earlier run wrote).
    QString toText(const QString &list) const;
    // Entries that can't be read are left out (a record from a file is
    // outside input); an empty record for a text that is no record. An
    // identity without this program's seal for the list it comes from
    // (sealedFor; this run's lists by default, none for a list whose
    // identity could not be proven) proves nothing: its entry is left out
    // too, and so is a claim whose seal fails; their paths go to unproven.
    static JobFileRecord fromText(const QString &text, QStringList *unproven = nullptr);
    static JobFileRecord fromText(const QString &text, QStringList *unproven, const QString &sealedFor);
    // The same of the text in UTF-8, as a list's reader carries it.
    static JobFileRecord fromUtf8(const QByteArray &text, QStringList *unproven, const QString &sealedFor);
    // False when a record's text (as toText writes it) holds no entry of a
    // file made for the job, without reading the record.
    static bool mayHoldMadeForJob(const QString &text);

    // The identity of the lists this run writes, and the proof that this
    // program's key made it: a list carries both, and its seals bind the
    // identity.
    static QString listIdentity();
    static QString listIdentityCheck(const QString &identity);
    // False when a record's text (as toText writes it) holds no sealed
    // reads element, nor one saying the reads are unproven, without reading
    // the record: only releases that seal their lists write those.
    static bool mayHoldReads(const QString &text);
    // The proof that a list of that identity records what each of its jobs
    // reads: a job of it without a sealed reads element reads nothing
    // outside its folders.
    static QString listReadsCheck(const QString &identity);

    // The key of the seals, kept in the settings folder that holds path for
    // the runs to come: a private file of the user's made for that folder.
    // One the program can't use (missing, a link, open to others, another
    // user's, empty, made for another folder) is set aside under a name of
    // its own (never deleted) and a new one made, owner-only from its first
    // moment and synced. Empty when the key there was used; otherwise why
    // earlier seals prove nothing now.
    static QString useProofKeyFile(const QString &path);
    // Only reads the key at path (as a run of the program on that folder
    // would use it); false with the problem, the key unchanged.
    static bool readProofKeyFile(const QString &path, QString *problem);

    // The one removal of what a job wrote, used by every way a job ends.
    // A file goes only when it is a regular file with one name (no link, no
    // hard link of something else), lies in the job's folders and is the
    // job's own: a file a step was writing when the job ended is the one
    // this program saw the step bring into being (the same device, inode and
    // birth; for an entry of this run, one born since its step began); a
    // stamped one is still exactly as its step left it and mayGo allows it.
    // A file being written counts with the files its tools were making
    // beside it under its name in a temp folder. An entry read from a list
    // without an identity removes nothing.
    // Entries whose files are gone, or went now, leave the record; removed
    // and refused get the paths (refused with why).
    void remove(const JobFiles::Folders &folders, const std::function<bool(const Entry &)> &mayGo,
                QStringList *removed, QStringList *refused);

private:
    int indexOf(const QString &path) const;
    // The entry in place of the one of its path, or added.
    void put(const Entry &entry);
    static QString seal(const Entry &entry, const QString &list);
    // The entry with the identity of its file as it stands (left out when
    // the file is not one the step made).
    void stamp(Entry entry);
    // Files in a temp folder named "<file name>.<more>" or "<file name>-<more>"
    // that came into being since the entry's step began (not standing there
    // then).
    static QStringList companionsOf(const Entry &entry, const JobFiles::Folders &folders);
    static bool bornSince(const Platform::FileIdentity &identity, qint64 sinceMs);
    // The file under an unstamped entry's name is the one its step brought
    // into being: the one seen, or one born since the step began where this
    // run or a sealed claim knows the name was free then.
    static bool madeByStep(const Entry &entry, const Platform::FileIdentity &identity);
    // The file under the name is the one this program saw its step bring
    // into being (device, inode and birth as recorded).
    static bool isSeenFile(const Entry &entry, const Platform::FileIdentity &identity);
    // The entry's file as it stands is the job's own.
    static bool isOwn(const Entry &entry, const Platform::FileIdentity &identity);
    static void takeIdentity(Entry &entry, const Platform::FileIdentity &identity);
    // Whether observe() looks for an entry's companions now: only when its
    // folder's entries changed since the last look (the folder's own time),
    // so a watch that runs often does not list the folder each time.
    bool companionSearchDue(const Entry &entry);

    static QString readsSeal(const QString &parentId, const QStringList &reads, const QString &list,
                             bool unproven = false);

    QList<Entry> m_entries;
    QString m_readsOf;
    QStringList m_reads;
    bool m_readsKnown = false;
    bool m_readsUnproven = false;
    // Entry path -> its folder's modification time at the last look.
    QHash<QString, qint64> m_companionsSearched;
};
