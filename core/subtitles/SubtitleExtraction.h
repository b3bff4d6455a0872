#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SelectionHelper;
class StreamNode;

// What the input tab asks of a subtitle extractor. The extractor itself
// belongs to the subtitle area, above the input tab; the main window installs
// a factory for it on the tab, and the tab drives each run through this
// interface and its signals.
//
// One object serves one run. Every run ends with exactly one of
// subtitleExtracted (one file or a list) or aborted; these may come before
// the starting call returns or later from the event loop. Receivers never
// delete the extractor inside one of its signals (deleteLater).
class SubtitleExtraction : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SubtitleExtraction() override = default;

    // The path of a tool the extractor may run ("mkvextract", "mplayer",
    // ...), or a choice ("skipSubtitle": "true" keeps existing outputs).
    virtual void setTool(const QString &name, const QString &path) = 0;

    // One stream into files named after output (a base name, the extension
    // follows the stream's kind). dvd: the stream is a DVD title's stream,
    // title the 1-based title number.
    virtual void extractSubtitle(StreamNode *stream, bool dvd, const QString &frameRate, int title,
                                 const QString &output, bool embed, const QString &extra, bool dvdNav) = 0;
    // One tool run for every stream whose language is wanted (all when the
    // list is empty), into the output folder.
    virtual void extractAllMkvSubtitle(const QList<StreamNode *> &streams, const QString &output,
                                       const QStringList &languages) = 0;
    virtual void extractAllTsSubtitle(const QList<StreamNode *> &streams, const QString &frameRate,
                                      const QString &output, const QStringList &languages,
                                      const QString &extra) = 0;
    // Stops the running tool, drops what is pending and sends aborted.
    virtual void abort() = 0;

    // Numbers the tab keeps on the object for the run: the subtitle stream
    // index and, for a run per title, the 0-based title index.
    int streamIndex() const { return m_streamIndex; }
    void setStreamIndex(int index) { m_streamIndex = index; }
    int titleIndex() const { return m_titleIndex; }
    void setTitleIndex(int index) { m_titleIndex = index; }
    // Why a stream of the run did not come out (the last such reason); empty
    // while every stream asked for was written whole. Set before aborted,
    // or before subtitleExtracted of a list that lacks a stream.
    QString failure() const { return m_failure; }
    // The name the input gives the stream written into that output of a
    // run for several streams; empty when it has none.
    QString trackNameOf(const QString &output) const { return m_trackNames.value(output); }

protected:
    void setFailure(const QString &reason) { m_failure = reason; }
    void noteTrackName(const QString &output, const QString &name) { m_trackNames.insert(output, name); }

signals:
    void startingSubtitleExtraction();
    void extractingSubtitleFrom(QString input);
    void subtitleExtracted(QString output, bool embed);
    void subtitleExtracted(QStringList outputs);
    void aborted();

private:
    QString m_failure;
    QMap<QString, QString> m_trackNames;
    int m_streamIndex = -1;
    int m_titleIndex = -1;
};

// Makes one extractor (parent, the selection helper, the mkvtoolnix version).
using SubtitleExtractionFactory =
    std::function<SubtitleExtraction *(QObject *parent, SelectionHelper *helper, const QString &mkvVersion)>;
