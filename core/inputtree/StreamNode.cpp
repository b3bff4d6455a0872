/*
 * Represents one stream of an input: a generated id, a type and a tree of named values. setData
 * hands over the tree and the type, and has to run before values are read or written; until then
 * those calls report an error and do nothing else. Reading and writing find nodes by object name,
 * and both writing methods share storeValue.
 */
#include "core/inputtree/StreamNode.h"

#include "core/helpers/PathHelpers.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"

#include <QCryptographicHash>

namespace {

// The C library's classic generator: never seeded, values 0 to 32767, the
// same sequence in every run.
int nextStreamNumber()
{
    static quint32 state = 1;
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The first call turns
    // state 1 into 1103527590, and the next line makes 16838 of it.
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state / 65536u) % 32768u);
}

QString streamId(const QString &input)
{
    // The digest of a constant, computed once and the same in every id; the number and the suffix
    // are what vary. The number depends on how many streams were created before in this run.
    static const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("tinLantern"), QCryptographicHash::Md5).toHex());
    QString id = digest + QLatin1Char('_') + QString::number(nextStreamNumber());
    if (!getWholeFileName(input).isEmpty()) {
        const QString suffix = getFileSuffix(input);
        if (!suffix.isEmpty())
            id = suffix + QLatin1Char('_') + id;
    }
    return id;
}

} // namespace

StreamNode::StreamNode(QObject *parent, const QString &input)
    : QObject(parent)
    , m_id(streamId(input))
    , m_input(input)
{
    setObjectName(QStringLiteral("StreamNode=") + input);
    sendMessage(TOOLS, QStringLiteral("creating new Stream for ") + input + QStringLiteral(" with id"), m_id);
}

void StreamNode::setData(const QString &type, DataNode *data)
{
    // The former tree is deleted with all its nodes, so pointers into it end here. Passing the
    // current root again must not delete it, hence the comparison.
    if (m_data && m_data != data)
        delete m_data.data();
    m_data = data;
    // Makes the stream the owner of the tree and puts the root within reach of the findChild call
    // in getValue.
    if (data)
        data->setParent(this);
    m_type = type;
}

QString StreamNode::getValue(const QString &name) const
{
    // Checked before the search because findChild takes a null name as a match for any node.
    if (name.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("%1 getValue was called with empty propertyName!")).arg(m_id));
        return QString();
    }
    if (!m_data) {
        sendMessage(ERROR, MessageText(tr("Looking for %1 before data was set!")).arg(name));
        return QString();
    }
    // Searches the stream's descendants at every depth, the root included. Where names repeat, one
    // match decides the result.
    if (const DataNode *node = findChild<DataNode *>(name))
        return node->value();
    // The caller gets an empty text both for a missing node and for an empty value; this message
    // marks the missing one.
    sendMessage(TOOLS, QStringLiteral("There's no ") + name + QStringLiteral(" in ") + m_id);
    return QString();
}

void StreamNode::setValue(const QString &name, const QString &value)
{
    if (name.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("%1 setValue was called with empty propertyName!")).arg(m_id));
        return;
    }
    if (!m_data) {
        sendMessage(ERROR, MessageText(tr("Looking for %1 in %2(getValue) before data was set!")).arg(name, m_id));
        return;
    }
    storeValue(name, value, true);
}

void StreamNode::addString(const QString &name, const QString &value)
{
    if (name.isEmpty()) {
        sendMessage(ERROR, MessageText(tr("%1 addString was called with empty propertyName!")).arg(m_id));
        return;
    }
    if (!m_data) {
        sendMessage(ERROR, MessageText(tr("addString was looking for %1 before data was set!")).arg(name));
        return;
    }
    // Differs from setValue in passing false, which adds a new node without a log entry.
    storeValue(name, value, false);
}

// Callers must have checked m_data, which is used here without a test.
void StreamNode::storeValue(const QString &name, const QString &value, bool noteAddition)
{
    // The root's own name is not compared: a node of that name is added below it.
    if (DataNode *node = m_data->findChild<DataNode *>(name)) {
        node->setValue(value);
        return;
    }
    if (noteAddition)
        sendMessage(LOG, MessageText(tr("added new info node (%1) to stream,..")).arg(name));
    // The parent argument places the node directly below the root and makes the root its owner, so
    // no pointer needs keeping.
    new DataNode(name, value, m_data);
}

QString StreamNode::id() const
{
    return m_id;
}

QString StreamNode::input() const
{
    return m_input;
}

QString StreamNode::type() const
{
    return m_type;
}

QString StreamNode::titleName() const
{
    return m_titleName;
}

QString StreamNode::stretch() const
{
    return m_stretch;
}

void StreamNode::setTitleName(const QString &titleName)
{
    // Held outside the data tree, so replacing the tree through setData leaves it unchanged; the
    // same goes for the stretch.
    m_titleName = titleName;
}

void StreamNode::setStretch(const QString &stretch)
{
    m_stretch = stretch;
}
