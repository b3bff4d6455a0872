#pragma once

// Small fixtures for the settings model tests: whole-file reads and writes, a
// recorder of every message sent, a logic service that records its calls,
// and a three-field model.

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

#include <QtTest>

#include <functional>

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every message sent while it lives.
struct MessageLog {
    QList<QPair<MessageTypes, QString>> lines;
    QMetaObject::Connection connection;

    MessageLog()
    {
        connection = QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal,
                                      [this](MessageTypes types, const QString &text) { lines << qMakePair(types, text); });
    }
    ~MessageLog() { QObject::disconnect(connection); }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList texts(MessageTypes types) const
    {
        QStringList found;
        for (const auto &line : lines) {
            if (line.first & types)
                found << line.second;
        }
        return found;
    }
    bool anyContains(const QString &part) const
    {
        for (const auto &line : lines) {
            if (line.second.contains(part))
                return true;
        }
        return false;
    }
};

// Records every call and runs an optional rule.
class RecordingService : public VidraxModelService
{
public:
    RecordingService() { m_name = QStringLiteral("RecordingService"); }
    struct Call {
        QString field;
        QString property;
        QVariant value;
    };
    QList<Call> calls;
    std::function<void(RecordingService *, VidraxModel *, const QString &, const QVariant &)> rule;

    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override
    {
        calls << Call{field, property, value};
        if (rule)
            rule(this, model, field, value);
    }
};

// Three fields: a text "title", a range "count" (0 to 10) and a choice
// "mode" (a, b, c). It records what doUpdate receives.
class TestModel : public VidraxModel
{
public:
    explicit TestModel(QObject *parent = nullptr, const QString &name = QStringLiteral("TestModel"))
        : VidraxModel(parent)
    {
        setObjectName(name);
        addStringField(QStringLiteral("title"), QStringLiteral("t"));
        addRangeField(QStringLiteral("count"), 3, 0, 10, 1);
        addListField(QStringLiteral("mode"), QStringLiteral("a"), QStringList{"a", "b", "c"});
    }
    QList<QSet<QString>> updates;
    std::function<void(TestModel *)> onUpdate;

    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &changes) override
    {
        updates << changes;
        if (onUpdate)
            onUpdate(this);
    }
};
