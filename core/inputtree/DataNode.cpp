/*
 * Stores one named value per node and turns a whole subtree into nested XML. Name and nesting are
 * QObject's own, so lookups by object name and deletion with the parent need no code here.
 */
#include "core/inputtree/DataNode.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMetaProperty>

DataNode::DataNode(const QString &name, QObject *parent)
    : DataNode(name, QString(), parent)
{
}

DataNode::DataNode(const QString &name, const QString &value, QObject *parent)
    : QObject(parent)
    , m_value(value)
{
    setObjectName(name);
}

QString DataNode::value() const
{
    return m_value;
}

void DataNode::setValue(const QString &value)
{
    m_value = value;
}

int DataNode::intValue() const
{
    // No success flag is requested, so callers cannot tell a stored "0" from text that is not a
    // number.
    return m_value.toInt(nullptr, 10);
}

QDomElement DataNode::toXml(QDomDocument &document) const
{
    QDomElement element = document.createElement(QStringLiteral("input_data"));
    const QMetaObject *meta = metaObject();
    // The count includes inherited properties, so objectName is covered too, and a property added
    // to the class becomes an attribute without a change here.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString text = property.read(this).toString();
        if (text.isEmpty())
            continue;
        const QString name = QLatin1String(property.name());
        element.setAttribute(name == QLatin1String("objectName") ? QStringLiteral("name") : name, text);
    }
    // children() lists direct children; the recursive call reaches the deeper levels.
    for (const QObject *child : children()) {
        if (const auto *node = qobject_cast<const DataNode *>(child))
            element.appendChild(node->toXml(document));
    }
    return element;
}
