#pragma once

#include "core/model/VidraxField.h"
#include "core/model/VidraxModel.h"

#include <QVariantMap>
#include <QtTest>

// Sets the fields of a model as a user would. A key marked "!" gets its
// value past the field's own check, as a list text outside the choices or a
// number beyond the range that an edited profile might hold. Check
// QTest::currentTestFailed() after it where the rest depends on it.
inline void applySettings(VidraxModel &model, const QVariantMap &settings)
{
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        QString key = it.key();
        if (key.startsWith(QLatin1Char('!'))) {
            key.remove(0, 1);
            QVERIFY(model.field(key)->VidraxField::setValue(it.value()));
        } else {
            model.set(key, QStringLiteral("value"), it.value());
        }
        QCOMPARE(model.getString(key), it.value().toString());
    }
}
