#pragma once

// Snapshot rows for a logic service seen on a whole model: settings written
// as "field=value; field.property=value", separated by "; ". A row sets the
// settings before, makes one change the way a tab makes it, and compares the
// settings after; "field.property" names a property other than the value.

#include "core/model/VidraxModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace ModelRuleRows {

struct Setting
{
    QString field;
    QString property;
    QString value;
};

// "a=1; b.enabled=false" -> settings in the order written.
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

// The text of a setting as the property's own type, so that the field sees
// what the tab would hand it.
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
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Writes the settings; those the model did not take are added to notTaken,
// since a row built on them would test something else than it says.
inline void apply(VidraxModel &model, const QString &settings, QStringList &notTaken)
{
    for (const Setting &setting : parseSettings(settings)) {
        model.set(setting.field, setting.property, typed(model, setting));
        const QString now = actual(model, setting);
        if (now != setting.value)
            notTaken << QStringLiteral("%1.%2 is \"%3\", not \"%4\"")
                            .arg(setting.field, setting.property, now, setting.value);
    }
}

// Differences between the model and the settings, one line each; empty when all match.
inline QStringList differences(const VidraxModel &model, const QString &settings)
{
    QStringList found;
    for (const Setting &setting : parseSettings(settings)) {
        const QString name = setting.property == QLatin1String("value")
            ? setting.field
            : setting.field + QLatin1Char('.') + setting.property;
        const QString now = actual(model, setting);
        if (now != setting.value)
            found << QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(name, now, setting.value);
    }
    return found;
}

} // namespace ModelRuleRows
