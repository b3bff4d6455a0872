#pragma once

#include "core/model/VidraxModel.h"

// What the muxing step writes for the output video in place of the input's
// values: frame rate, pixel aspect ratio, time codes and the Matroska
// stretch, plus the facts of the current video stream they depend on. The
// video call generation reads its fields by name.
class MuxingModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit MuxingModel(QObject *parent = nullptr);

    // "ignore", "pass-through", "pass-through inverted", "manual".
    static QStringList stretchHandlingChoices();

    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void registerFields();
};
