#pragma once

#include <QObject>
#include <QString>

class QDomDocument;
class QDomElement;

// One named piece of information about an input ("Frame rate" = "25.000"),
// with nested information as child nodes. The object name is the key by which
// nodes are found; names need not be unique. The tree is the QObject tree:
// deleting a node deletes its subtree.
class DataNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue)
public:
    explicit DataNode(const QString &name, QObject *parent = nullptr);
    DataNode(const QString &name, const QString &value, QObject *parent = nullptr);

    QString value() const;
    void setValue(const QString &value);
    // The value as a base-10 integer; 0 when it is not one ("25.000" gives 0).
    int intValue() const;

    // An "input_data" element with one attribute per non-empty property (the
    // object name as "name", then "value") and the elements of the DataNode
    // children in child order.
    QDomElement toXml(QDomDocument &document) const;

private:
    QString m_value;
};
