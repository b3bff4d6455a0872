#pragma once

#include "jobs/queue/RecordPack.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

template <typename T>
class QFutureWatcher;

// A job list as it is written: the records' text forms in UTF-8, in id
// order. The texts are shared with the queue, so taking one costs the GUI
// thread no copy of the records; those the queue keeps deflated are
// inflated by the writer. What is cheaper to share as whole tables than
// record by record (the records carried for each job) comes as a completion
// that gives those records where the list is written.
struct JobListSnapshot
{
    using Visit = std::function<void(const JobListPiece &)>;

    JobListSnapshot(const QVector<JobListPiece> &pieces = QVector<JobListPiece>())
        : records(pieces)
    {
    }
    // Gives every piece, in the list's order, where it is kept: a list of a
    // hundred thousand jobs is written without a copy of each of its pieces.
    void forEach(const Visit &visit) const
    {
        for (const JobListPiece &piece : records)
            visit(piece);
        if (completion)
            completion(visit);
    }
    // Every piece, in the list's order.
    QVector<JobListPiece> complete() const
    {
        QVector<JobListPiece> all;
        forEach([&all](const JobListPiece &piece) { all << piece; });
        return all;
    }

    QVector<JobListPiece> records;
    // Gives the rest of the list; works on copies of its own, on any thread.
    std::function<void(const Visit &)> completion;
};

// Writes job list files off the GUI thread. One write runs at a time, in
// the order asked for; while one runs, of the writes one requester waits for
// with a path only the newest is kept, since it holds every change of the
// ones before it.
// Every file is replaced atomically: a write that fails keeps the old file.
// Nothing waits for a write: a write overtaken by a newer one of the same
// path (writeNow) drops its text instead of replacing the newer file, and a
// writer that goes leaves its write running on copies of its own.
class JobListWriter : public QObject
{
    Q_OBJECT
public:
    explicit JobListWriter(QObject *parent = nullptr);
    ~JobListWriter() override;

    // Writes the list to path; with removeWhenEmpty an empty list removes
    // the file instead (an empty queue leaves no list behind), otherwise it
    // leaves the file as it is.
    // written names the requester given here.
    void write(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty,
               const QObject *requester = nullptr);
    // The write on the calling thread, done when it returns; false with the
    // reason when the file could not be written. Earlier writes of the path
    // still waiting are dropped, and one running lands before it or not at
    // all.
    bool writeNow(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty, QString *error);
    bool isBusy() const;

    // For the program's end: returns when the writes under way, also those
    // of writers already gone, have ended, so none is cut off half-written.
    static void finishBackgroundWrites();

    // For tests: runs in every write of a list, on the thread that writes
    // it, once its text is out and before it may replace the file; an empty
    // function removes it. A test holds a write there to order writes.
    using ReplaceHook = std::function<void(const QString &path)>;
    static void setBeforeReplaceHook(ReplaceHook hook);

signals:
    void written(const QString &path, bool ok, const QString &error, const QObject *requester);

private:
    struct Request
    {
        QString path;
        JobListSnapshot records;
        bool removeWhenEmpty = false;
        const QObject *requester = nullptr;
    };
    struct Result
    {
        QString path;
        bool ok = false;
        QString error;
        const QObject *requester = nullptr;
    };
    // Shared with the writes under way: for each path, the number of the
    // newest write asked for. A write replaces its file only while it is
    // the newest one, and checks that under the lock it replaces it in.
    struct Commits;

    // The number of a new write of path, from now on the newest one.
    quint64 claimNewest(const QString &path);
    void startNext();
    void finishRunning(const Result &result);
    static bool writeGuarded(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty,
                             QString *error, Commits &commits, quint64 number);

    QList<Request> m_waiting;
    std::shared_ptr<Commits> m_commits;
    QFutureWatcher<Result> *m_running;
    quint64 m_number = 0;
    bool m_busy = false;
};
