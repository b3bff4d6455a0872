#pragma once

// Small fixtures for the settings model tests: a logic service that records
// its calls and a three-field model. Whole-file reads and writes and the
// message recorder come along, since nearly every model test uses them.

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QList>
#include <QStringList>

#include <QtTest>

#include <functional>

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
