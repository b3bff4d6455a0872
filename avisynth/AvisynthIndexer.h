#pragma once

#include "core/process/ToolProcess.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class VidraxModel;

// Makes the index files the source filters of a script read: ".ffindex"
// with ffmsindex, ".d2v" with DGIndex, ".dgi" with DGIndexNV. The tools run
// one after another, each as program plus arguments; their progress goes out
// through sendProgress, and the DGIndex and DGIndexNV logs tell whether an
// input is soft-telecined.
//
// The GUI is locked ("disableGui") for the time of a chain and unlocked
// ("enableGui") at its every end, and every createIndexFiles call gets
// exactly one indexingIsFinished, also when a tool cannot start, crashes,
// fails or leaves no index file (each reported as an ERROR, and the inputs
// still queued are not indexed).
class AvisynthIndexer : public QObject
{
    Q_OBJECT
public:
    // The tool names of the tool table.
    static QString ffmsIndexName() { return QStringLiteral("ffmsindex"); }
    static QString dgIndexName() { return QStringLiteral("DGIndex"); }
    static QString dgIndexNVName() { return QStringLiteral("DGIndexNV"); }

    // filteringModel ("scanorder") and mainTabModel ("DVDSupport") may be
    // null; neither is owned.
    explicit AvisynthIndexer(const VidraxModel *filteringModel, const VidraxModel *mainTabModel,
                             QObject *parent = nullptr);
    ~AvisynthIndexer() override;

    // The configured path of an index tool (by its tool name). A tool
    // without one is looked up along PATH; either way only an executable
    // regular file is used.
    void setToolPath(const QString &toolName, const QString &path);
    QString toolPath(const QString &toolName) const;

    // The command text of the tool that writes index for input, chosen by
    // the index file's extension; empty when there is no such tool or a
    // path cannot be carried. (The caller reruns its source choice first
    // for a ".dgi" index.)
    QString getIndexCall(const QString &input, const QString &index) const;

    // Indexes every input of toIndex (input -> index file) whose index file
    // does not exist yet, and returns at once; indexingIsFinished follows,
    // within the call when there is nothing to do. A call while a chain runs
    // adds its inputs to that chain.
    void createIndexFiles(const QHash<QString, QString> &toIndex);
    bool isRunning() const { return m_process != nullptr; }

    // Inputs found to be soft-telecined by the runs so far (never shrinks).
    const QHash<QString, bool> &softTelecineTable() const { return *m_softTelecine; }
    bool isSoftTelecined(const QString &input) const { return m_softTelecine->value(input); }
    // The runs fill table (which must outlive the indexer) instead of their own.
    void useSoftTelecineTable(QHash<QString, bool> *table) { m_softTelecine = table ? table : &m_ownSoftTelecine; }

    // Whether a DGIndex log tells of soft telecine: a film share above 95 %,
    // or (with a frame rate given) more than 1.25 shown frames per coded one.
    static bool softTelecineFromLog(const QString &logText, int *coded = nullptr, int *shown = nullptr);

    // The progress in one line of ffmsindex output ("Indexing, please
    // wait... 42%"): true with the percentage and the text up to "%".
    static bool parseFfmsIndexProgress(const QString &output, int *percent, QString *text);

signals:
    void indexingIsFinished();

private:
    enum class Tool { None, FFMSIndex, DGIndex, DGIndexNV };
    static Tool toolFor(const QString &index);

    void startNextIndexer();
    void handleOutput(ToolProcess::Channel channel, const QStringList &lines);
    void indexerFinished(const ToolProcess::Outcome &outcome);
    void analyseIndexLog(const QString &logText);
    // Ends the chain: unlocks the GUI and answers every waiting call.
    void finishChain(const QString &reason);
    // Removes the index and log of the current run (this run made them).
    void removeRunFiles() const;

    const VidraxModel *m_filteringModel;
    const VidraxModel *m_mainTabModel;
    QHash<QString, QString> m_toolPaths;
    QHash<QString, QString> m_toIndex;
    QStringList m_queue;
    QHash<QString, bool> m_ownSoftTelecine;
    QHash<QString, bool> *m_softTelecine = &m_ownSoftTelecine;
    QString m_currentInput;
    QString m_currentIndex;
    QString m_currentName;
    QString m_currentLog; // the log the running DGIndex/DGIndexNV was told to write
    Tool m_currentTool = Tool::None;
    int m_waitingCalls = 0;
    ToolProcess *m_process = nullptr;
    QElapsedTimer m_timer;
};
