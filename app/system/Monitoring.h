#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>


class QFileSystemWatcher;
class VidraxModel;

// The watch folder: when the program runs with the auto-add mode "add" or
// "addStart", files that appear in the configured folder are handed to the
// input tab, whose analysis leads the main window to create (and start) jobs.
//
// Each file is handed over once: a file counts as known by its path, size and
// modification time, whether it was handed over here or reported through
// setProcessedFiles, and stays known across checks; a file that is replaced
// (other size or time) is new again, also one that changed after it was
// handed over. A check that finds nothing new does not touch the input tab,
// so the user's queues stay as they are. A file counts as complete only when
// its size and time have stayed the same for the quiet time and no process
// of this user's (every process for root) holds it open for writing; until
// then the folder is looked at again. The writers are looked up on a worker
// thread. A file that changes after it was handed over is watched and handed
// over again once it has settled. No check runs while the main window creates
// jobs; one follows when it is done. Names holding control characters or the
// input list separator " :*: " are refused, names that are no UTF-8 named.
//
// The input tab is reached by its slot setInput(QString input, bool
// checkSubDirectories), the configuration tab by showMonitoredFolder(QString).
class Monitoring : public QObject
{
    Q_OBJECT
public:
    Monitoring(QObject *parent, const QString &monitorFolder, VidraxModel *inputModel, QObject *inputTab,
               const QString &autoAdd);
    ~Monitoring() override;

    void setupMonitoring(QObject *miscTab);
    void checkMonitoredFolder();
    void setProcessedFiles(const QStringList &files);
    void setCreatingJobs(bool creatingJobs);

    bool isWatching() const { return m_watcher != nullptr; }
    // The delay of the re-check; 1000 ms unless changed.
    void setRecheckInterval(int milliseconds);
    // How long a file must stay unchanged to count as complete: ten re-check
    // intervals (10 s) unless set.
    void setQuietTime(int milliseconds);
    qint64 quietTime() const;

protected slots:
    void monitorFileChanged(const QString &path);
    void retryMonitorFile();

private:
    struct FileStamp {
        qint64 size = -1;
        qint64 modified = 0; // ms since the epoch
        bool operator==(const FileStamp &other) const { return size == other.size && modified == other.modified; }
        bool operator!=(const FileStamp &other) const { return !(*this == other); }
    };
    struct Sighting {
        FileStamp stamp;
        qint64 since = 0; // m_clock time the stamp was first seen
    };

    // The files of the folder this user's processes hold open for writing.
    struct Writers {
        QSet<QString> open;
    };

    static FileStamp stampOf(const QString &path);
    static Writers writersIn(const QString &folder);
    // Starts a look at the writers, off the GUI thread, unless one runs.
    void askForWriters(const QString &folder);
    void takeWriters();
    static QString keyOf(const QString &path);
    // True when the name can be passed on; a refused name is reported once.
    bool acceptName(const QString &name);
    void refuseUnreadableName(const QString &name);
    // True once no process holds the file open for writing and it has kept
    // its stamp for a re-check interval (the quiet time where writers may go
    // unseen).
    bool isComplete(const QString &path, const FileStamp &stamp, const QString &folder,
                    QHash<QString, Sighting> &sightings);
    void forgetVanishedFiles();
    bool handOver(const QStringList &files);

    QFileSystemWatcher *m_watcher = nullptr;
    QHash<QString, FileStamp> m_processedFiles;
    QHash<QString, Sighting> m_sightings;   // files seen but not yet complete
    QSet<QString> m_refusedNames;
    QString m_monitorFolder;
    QPointer<VidraxModel> m_inputModel;
    QPointer<QObject> m_inputTab;
    QString m_autoAdd;
    bool m_creatingJobs = false;
    QTimer m_recheck;
    int m_quietMs = -1; // ten re-check intervals
    QElapsedTimer m_clock;
    QFutureWatcher<Writers> m_writersLook;
    Writers m_writers;
    // m_clock times the last finished look began (-1: none yet) and the
    // running one began.
    qint64 m_writersSince = -1;
    qint64 m_writersAsked = -1;
};
