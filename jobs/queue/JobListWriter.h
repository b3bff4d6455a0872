#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// A job list as it is written: the records' text forms in UTF-8, in id
// order. The texts are shared with the queue, so taking one costs the GUI
// thread no copy of the records.
using JobListSnapshot = QVector<QByteArray>;

// Writes job list files off the GUI thread. One write runs at a time, in
// the order asked for; while one runs, of the writes waiting for a path only
// the newest is kept, since it holds every change of the ones before it.
// Every file is replaced atomically: a write that fails keeps the old file.
class JobListWriter : public QObject
{
    Q_OBJECT
public:
    explicit JobListWriter(QObject *parent = nullptr);
    // Waits for the write that runs: a half-written temporary file is
    // never left behind.
    ~JobListWriter() override;

    // Writes the list to path; with removeWhenEmpty an empty list removes
    // the file instead (an empty queue leaves no list behind), otherwise it
    // leaves the file as it is.
    void write(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty);
    // Waits until every write asked for is done (their written signals come
    // from the event loop as usual).
    void waitForWrites();
    bool isBusy() const;

    // The same write on the calling thread; false with the reason when the
    // file could not be written.
    static bool writeFile(const QString &path, const JobListSnapshot &records, bool removeWhenEmpty,
                          QString *error);

signals:
    void written(const QString &path, bool ok, const QString &error);

private:
    struct Request
    {
        QString path;
        JobListSnapshot records;
        bool removeWhenEmpty = false;
    };
    struct Result
    {
        QString path;
        bool ok = false;
        QString error;
    };

    void startNext();
    // The end of the write of that number; a notice of a write already
    // handled changes nothing.
    void finishRunning(quint64 number, const Result &result);

    QList<Request> m_waiting;
    QFuture<Result> m_running;
    quint64 m_number = 0;
    bool m_busy = false;
};
