#pragma once

// Snapshot rows for the audio logic service, seen on a whole AudioModel: the
// settings before (set while no service is registered, so they are exactly
// what the rules find), one change made the way the tab makes it, and the
// settings after. Only the fields that matter for a row are listed;
// "field.property" names a property other than the value, and settings are
// separated by "; ". The rules nest through the model, so a row pins the end
// state of the whole cascade.

#include "audio/AudioInternalLogicService.h"
#include "audio/AudioModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace AudioRuleRows {

struct Setting
{
    QString field;
    QString property;
    QString value;
};

inline QVector<Setting> parseSettings(const QString &text)
{
    QVector<Setting> settings;
    const QStringList items = text.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        Q_ASSERT(equals > 0);
        const QString name = item.left(equals).trimmed();
        Setting setting;
        setting.value = item.mid(equals + 1);
        const int dot = name.indexOf(QLatin1Char('.'));
        setting.field = dot > 0 ? name.left(dot) : name;
        setting.property = dot > 0 ? name.mid(dot + 1) : QStringLiteral("value");
        settings.append(setting);
    }
    return settings;
}

// The text as the property's own type, as the tab would hand it.
inline QVariant typed(const VidraxModel &model, const Setting &setting)
{
    const QString &text = setting.value;
    if (setting.property == QLatin1String("enabled"))
        return text == QLatin1String("true");
    if (setting.property == QLatin1String("elements"))
        return text;
    const QString typ = model.getTyp(setting.field);
    if (typ.contains(QLatin1String("Bool")))
        return text == QLatin1String("true");
    if (typ.contains(QLatin1String("DoubleRange")))
        return text.toDouble();
    if (typ.contains(QLatin1String("Range")))
        return text.toInt();
    return text;
}

inline QString actual(const VidraxModel &model, const Setting &setting)
{
    const QVariant value = model.get(setting.field, setting.property);
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.userType() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 10);
    return value.toString();
}

// A model in the state "before", with the audio rules registered afterwards.
// Settings the model did not take are added to notTaken: a row built on them
// would test something else than it says.
inline std::unique_ptr<AudioModel> modelIn(const QString &before, QStringList &notTaken)
{
    auto model = std::make_unique<AudioModel>(nullptr, nullptr);
    for (const Setting &setting : parseSettings(before)) {
        model->set(setting.field, setting.property, typed(*model, setting));
        const QString now = actual(*model, setting);
        if (now != setting.value)
            notTaken << QStringLiteral("%1.%2 is \"%3\", not \"%4\"")
                            .arg(setting.field, setting.property, now, setting.value);
    }
    model->registerService(AudioInternalLogicService::instance());
    return model;
}

inline void change(VidraxModel &model, const QString &changeText)
{
    for (const Setting &setting : parseSettings(changeText))
        model.set(setting.field, setting.property, typed(model, setting));
}

// Differences between the model and "after", one line each; empty when all match.
inline QStringList differences(const VidraxModel &model, const QString &after)
{
    QStringList found;
    for (const Setting &setting : parseSettings(after)) {
        const QString name = setting.property == QLatin1String("value")
            ? setting.field
            : setting.field + QLatin1Char('.') + setting.property;
        const QString now = actual(model, setting);
        if (now != setting.value)
            found << QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(name, now, setting.value);
    }
    return found;
}

} // namespace AudioRuleRows

// One row: before, change, after; fails with every difference at once.
#define AUDIO_RULE_ROW(before, changeText, after)                                                  \
    do {                                                                                           \
        QStringList notTaken;                                                                      \
        auto model = AudioRuleRows::modelIn(before, notTaken);                                     \
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QStringLiteral("; "))));             \
        AudioRuleRows::change(*model, changeText);                                                 \
        const QStringList diff = AudioRuleRows::differences(*model, after);                        \
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QStringLiteral("; "))));                     \
    } while (false)
