#pragma once

#include "core/model/VidraxModel.h"

// Every setting of an encode with NVIDIA's CUDA H.264 encoder: mirrors of the
// output (size, rate, aspect ratio, scan order, whether the frames reaching
// the encoder still need deinterlacing), rate control and target size,
// quantizers, GOP and slices, profile and level, the device restriction and
// the GPU options.
//
// The CUDA logic service keeps the fields consistent; the model follows the
// input tab, the filtering settings, the program settings and the size
// calculator by object and field names only.
class cudaH264Model : public VidraxModel
{
    Q_OBJECT
public:
    explicit cudaH264Model(QObject *parent = nullptr);
    ~cudaH264Model() override;

    // The level choices of a fresh model: every H.264 level below 5.2, "auto".
    static QStringList initialLevels();

    void enforceBluRayStructure();
    void followCalculatedFilesize(const VidraxModel *calculator);
    void followInterlacing(const VidraxModel *filtering);

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void initFields();
    bool applyFirstTableField(const VidraxModel *model, const QString &name);
    void applySecondTableField(const VidraxModel *model, const QString &name);
};
