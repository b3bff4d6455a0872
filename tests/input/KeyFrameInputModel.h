/*
 * Sets up five fields in the constructor, starting with no disc support, title 1, angle 0 and an
 * empty input.
 */
#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>

// The fields of the input tab's model that the key-frame listing reads.
class KeyFrameInputModel : public VidraxModel
{
public:
    KeyFrameInputModel()
    {
        setObjectName(QStringLiteral("MainTabModel"));
        addBoolField(QStringLiteral("DVDSupport"), false);
        addBoolField(QStringLiteral("BluraySupport"), false);
        addRangeField(QStringLiteral("currentSourceTitle"), 1, 1, 65554, 1);
        addStringField(QStringLiteral("input"), QString());
        addRangeField(QStringLiteral("videoAngle"), 0, 0, 9, 1);
    }
    // Both hooks do nothing, so no field here changes in answer to another model; values stay as
    // they were last set.
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}
};
