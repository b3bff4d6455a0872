#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>

// The bitrate and file size calculator's settings: its two results
// (calculatedBitrate in kbit/s, calculatedFilesize in MB) and mirrored copies
// of what the calculation needs from the main tab, filtering, audio,
// subtitle and the five encoder models it serves (x264, Xvid, VP8/VP9, CUDA
// H.264, x265). CalculationService recomputes a result on every change of a
// field it depends on. It has no tab, no defaults file and is left out of
// global profiles.
class CalculatorModel : public VidraxModel
{
    Q_OBJECT

public:
    explicit CalculatorModel(QObject *parent = nullptr);

    // Changes of the model flow into the calculator only.
    void watchModel(const VidraxModel *model);
    // The calculator's changes flow into the model and the model's into the
    // calculator (the encoder models read the results).
    void watchModelBothWays(VidraxModel *model);
    // The m2ts overheads depend on the configured tsMuxeR's version.
    void setTsMuxeRVersion(const QString &version);

    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

    // The choices of main_currentContainer.
    static QStringList containerChoices();

private:
    void registerFields();
    // Writes one mirrored encoder value; models the calculator doesn't serve
    // write nothing.
    void mirrorEncoderField(const VidraxModel *model, const QString &field);
};
