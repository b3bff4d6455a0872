#pragma once

#include <QByteArray>
#include <QFuture>
#include <QtConcurrent>
#include <QString>
#include <QVector>

#include <memory>

// The texts of one job's records (UTF-8, as a job list holds them), kept
// deflated together. A restored queue of thousands of jobs holds each job
// this way until one of its records is needed: a job's records repeat its
// paths and options, so together they take about a sixth of their size.
// Immutable once made, so a list being written on another thread may share
// it.
class RecordPack
{
public:
    // Null for no texts. output: the one the first of them names.
    static std::shared_ptr<const RecordPack> make(const QVector<QByteArray> &texts, const QString &output);
    // The same on a thread of the packs' own (deflating a long list's jobs
    // would hold the GUI thread for seconds).
    static QFuture<std::shared_ptr<const RecordPack>> makeLater(const QVector<QByteArray> &texts,
                                                                 const QString &output);
    // Other work of a long list's load on those threads, in turn with the
    // packs.
    template <typename Work>
    static auto run(Work work) -> QFuture<decltype(work())>
    {
        return QtConcurrent::run(threads(), [work]() mutable {
            belowTheWindow();
            return work();
        });
    }

    int count() const { return m_ends.size(); }
    // The texts as they went in.
    QVector<QByteArray> texts() const;
    // The texts joined by the job list's separator, as a list holds them.
    QByteArray joined() const;
    // That text deflated, as a list being written takes it.
    const QByteArray &deflated() const { return m_deflated; }
    // The texts joined, from deflated(); empty for a damaged one.
    static QByteArray inflate(const QByteArray &deflated);
    // Texts deflated the same way.
    static QByteArray deflate(const QByteArray &text);
    // Texts shorter than this together are kept as they are: deflating them
    // saves little and costs the setting up of a deflater each time.
    static bool worthPacking(qsizetype size) { return size >= 2048; }
    static bool worthPacking(const QVector<QByteArray> &texts)
    {
        qsizetype size = 0;
        for (const QByteArray &text : texts)
            size += text.size();
        return worthPacking(size);
    }
    // The same for a text kept on its own (a job's file record): a few
    // hundred bytes of paths and seals.
    static bool worthDeflating(qsizetype size) { return size >= 512; }

    // What the queue asks of every job without reading its records: the
    // output its first record names (every record of a job names it), and
    // whether a record waits to run.
    const QString &output() const { return m_output; }
    bool holdsWaiting() const { return m_holdsWaiting; }

private:
    static QThreadPool *threads();
    // The thread it runs on yields to the GUI thread, which shares the
    // cores with it.
    static void belowTheWindow();

    QByteArray m_deflated;
    // Where each text ends in the joined text.
    QVector<int> m_ends;
    QString m_output;
    bool m_holdsWaiting = false;
};

// One piece of a job list as it is written: a record's text, or texts
// deflated together (a pack's, a carried record's), written out inflated on
// the writer's thread.
struct JobListPiece
{
    JobListPiece(const QByteArray &text = QByteArray())
        : bytes(text)
    {
    }
    static JobListPiece ofDeflated(const QByteArray &deflatedText)
    {
        JobListPiece piece(deflatedText);
        piece.deflated = true;
        return piece;
    }
    QByteArray text() const;

    QByteArray bytes;
    bool deflated = false;
};
