#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class StreamNode;

// One input container (a file, a DVD title, a Blu-ray playlist) with its
// streams filed by type and a few container-level texts. It has no parent;
// its creator deletes it, and with it the streams created as its children.
class ContainerNode : public QObject
{
    Q_OBJECT
public:
    ContainerNode();

    // Files the stream under its current type, in front of the streams
    // already filed there. Does not change the stream's parent.
    void addStream(StreamNode *stream);
    // Newest first.
    QList<StreamNode *> videoStreams() const;
    QList<StreamNode *> audioStreams() const;
    QList<StreamNode *> subtitleStreams() const;
    int audioStreamCount() const;

    // Warnings joined by " ### ".
    void addWarning(const QString &warning);
    QString warnings() const;

    void setType(const QString &type);     // "File", "DVD" or "Blu-ray"
    QString type() const;
    void setSource(const QString &source); // the file path, or the DVD title node's name
    QString source() const;
    void setInput(const QString &input);   // the input as the user gave it
    QString input() const;
    void setAttachments(const QString &attachments);
    QString attachments() const;
    void setContainerTags(const QString &containerTags);
    QString containerTags() const;
    void setRequires(const QString &requires);
    const QString &requires() const;
    void setWritingApplication(const QString &writingApplication);
    QString writingApplication() const;
    void setIndex(int index);
    int index() const;
    void setSourceCount(int sourceCount);
    int sourceCount() const;

private:
    QList<StreamNode *> streamsOf(const QString &type) const;

    QHash<QString, QList<QPointer<StreamNode>>> m_streams;
    QString m_source;
    QString m_type;
    QString m_input;
    QString m_warnings;
    QString m_attachments;
    QString m_containerTags;
    QString m_writingApplication;
    QString m_requires;
    int m_index = 0;
    int m_sourceCount = 1;
};
