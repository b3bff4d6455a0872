#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DataNode;

// One video, audio or subtitle stream of an input. It owns the information
// tree of the stream (a DataNode that becomes its child) and answers
// questions about it by information name. Streams are created with their
// container as parent.
class StreamNode : public QObject
{
    Q_OBJECT
public:
    StreamNode(QObject *parent, const QString &input);

    // Stores the information root, which becomes the stream's child, and the
    // stream type ("Video", "Audio" or "Subtitle"). A previous root is
    // deleted, so that lookups never find stale information.
    void setData(const QString &type, DataNode *data);

    // The value of the first node of that name below the stream (direct
    // children first, then level by level below each child); empty when
    // there is none.
    QString getValue(const QString &name) const;
    // Sets the first node of that name below the information root, or adds
    // it as the root's last child (with a LOG note).
    void setValue(const QString &name, const QString &value);
    // As setValue, but adds a missing node silently.
    void addString(const QString &name, const QString &value);

    QString id() const;
    QString input() const;
    QString type() const;
    QString titleName() const;
    QString stretch() const;
    void setTitleName(const QString &titleName);
    void setStretch(const QString &stretch);

private:
    void storeValue(const QString &name, const QString &value, bool noteAddition);

    QString m_id;
    QString m_input;
    QString m_type = QStringLiteral("UNKNOWN");
    QPointer<DataNode> m_data;
    QString m_titleName;
    QString m_stretch;
};
