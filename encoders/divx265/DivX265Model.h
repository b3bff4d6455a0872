#pragma once

#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

// The settings of a DivX265 encode: one average-bitrate mode, the key-frame
// interval in seconds, fixed GOP, wavefront coding, the adaptive
// quantization preset, and mirrors of the output's size, rate and folders.
// "shortenDivX265CL" is kept in profiles but shortens nothing: the DivX265
// call has no default options to leave out.
class DivX265Model : public VidraxModel
{
    Q_OBJECT
public:
    explicit DivX265Model(QObject *parent = nullptr);
    ~DivX265Model() override;

    // The adaptive quantization presets in the order of DivX265's -aqo 1..4.
    static QStringList aqPresets();

    void adoptFilteringOutput(const VidraxModel *filtering);
    void updateOutputPaths(const VidraxModel *global);

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;
};

// DivX265 settings have no rules between them; the service exists so the
// area has the shape of every other.
class DivX265InternalLogicService : public VidraxModelService
{
public:
    static DivX265InternalLogicService *instance();
    void handleFieldChange(VidraxModel *, const QString &, const QString &, const QVariant &) override {}
};
