#pragma once

#include "core/model/VidraxField.h"
#include "core/model/VidraxModel.h"

#include <QPair>
#include <QVariant>
#include <QVector>

#include <QtTest>

// Settings of one table row: "field" sets the value, "field.enabled" the
// enabled state and "field.elements" a choice list (set before any value).
using X264Settings = QVector<QPair<QString, QVariant>>;

// Writes the settings straight into the fields, past any logic service (a
// builder test states the settings, not the rules that lead to them), and
// fails the test when a field refuses a value.
inline void applyX264Settings(VidraxModel &model, const X264Settings &settings)
{
    for (const auto &setting : settings) {
        if (setting.first.endsWith(QLatin1String(".elements"))) {
            VidraxField *field = model.field(setting.first.chopped(9));
            QVERIFY2(field, qPrintable(setting.first));
            QVERIFY2(field->setProperty("elements", setting.second), qPrintable(setting.first));
        }
    }
    for (const auto &setting : settings) {
        if (setting.first.endsWith(QLatin1String(".elements")))
            continue;
        if (setting.first.endsWith(QLatin1String(".enabled"))) {
            VidraxField *field = model.field(setting.first.chopped(8));
            QVERIFY2(field, qPrintable(setting.first));
            field->setEnabled(setting.second.toBool());
            continue;
        }
        VidraxField *field = model.field(setting.first);
        QVERIFY2(field, qPrintable(setting.first));
        QVERIFY2(field->setValue(setting.second), qPrintable(setting.first + QLatin1String(" refused ")
                                                             + setting.second.toString()));
    }
}
