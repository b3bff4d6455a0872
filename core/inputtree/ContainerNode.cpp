/*
 * Collects the streams of one input by type and keeps the container's own texts and numbers beside
 * them. A stream is filed under the type it has when addStream runs, so StreamNode::setData has to
 * come first; otherwise it lands under an empty type that the video, audio and subtitle lists do
 * not read. Streams are held through QPointer, so one deleted elsewhere drops out of those lists
 * by itself.
 */
#include "core/inputtree/ContainerNode.h"

#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"

ContainerNode::ContainerNode()
    : QObject(nullptr)
{
    setObjectName(QStringLiteral("ContainerNode"));
}

void ContainerNode::addStream(StreamNode *stream)
{
    if (!stream) {
        sendMessage(INTERNALS, QStringLiteral("don't add empty streams!"));
        return;
    }
    sendMessage(INTERNALS, QStringLiteral("adding Stream"),
                stream->id() + QStringLiteral(" with typ: ") + stream->type());
    // The index operator creates the list for a type on first use. Adding A and then B gives B, A;
    // adding the same stream twice files it twice. A later type change does not move it.
    m_streams[stream->type()].prepend(stream);
}

QList<StreamNode *> ContainerNode::streamsOf(const QString &type) const
{
    QList<StreamNode *> streams;
    // value() yields an empty list for an unknown type and, unlike the index operator, adds no
    // entry to the hash.
    for (const QPointer<StreamNode> &stream : m_streams.value(type)) {
        // The entry of a deleted stream stays in the hash as a null pointer and is skipped here.
        if (stream)
            streams << stream.data();
    }
    return streams;
}

QList<StreamNode *> ContainerNode::videoStreams() const
{
    // The key must equal the type text given to the stream, letter case included.
    return streamsOf(QStringLiteral("Video"));
}

QList<StreamNode *> ContainerNode::audioStreams() const
{
    return streamsOf(QStringLiteral("Audio"));
}

QList<StreamNode *> ContainerNode::subtitleStreams() const
{
    return streamsOf(QStringLiteral("Subtitle"));
}

int ContainerNode::audioStreamCount() const
{
    // Counted from the filtered list, so deleted streams are left out.
    return audioStreams().size();
}

void ContainerNode::addWarning(const QString &warning)
{
    // The separator goes between warnings and not before the first: "a" and then "b" give "a ###
    // b".
    if (!m_warnings.isEmpty())
        m_warnings += QStringLiteral(" ### ");
    m_warnings += warning;
}

QString ContainerNode::warnings() const { return m_warnings; }
void ContainerNode::setType(const QString &type) { m_type = type; }
QString ContainerNode::type() const { return m_type; }
void ContainerNode::setSource(const QString &source) { m_source = source; }
QString ContainerNode::source() const { return m_source; }
void ContainerNode::setInput(const QString &input) { m_input = input; }
QString ContainerNode::input() const { return m_input; }
void ContainerNode::setAttachments(const QString &attachments) { m_attachments = attachments; }
QString ContainerNode::attachments() const { return m_attachments; }
void ContainerNode::setContainerTags(const QString &containerTags) { m_containerTags = containerTags; }
QString ContainerNode::containerTags() const { return m_containerTags; }
void ContainerNode::setRequires(const QString &requires) { m_requires = requires; }
// Returns a reference to the member, which is valid while this node lives and shows later
// setRequires calls.
const QString &ContainerNode::requires() const { return m_requires; }
void ContainerNode::setWritingApplication(const QString &writingApplication)
{
    m_writingApplication = writingApplication;
}
QString ContainerNode::writingApplication() const { return m_writingApplication; }
void ContainerNode::setIndex(int index) { m_index = index; }
int ContainerNode::index() const { return m_index; }
void ContainerNode::setSourceCount(int sourceCount) { m_sourceCount = sourceCount; }
int ContainerNode::sourceCount() const { return m_sourceCount; }
