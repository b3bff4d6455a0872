#pragma once

#include "core/model/VidraxModel.h"

#include <QStringList>

// Every setting of a Kvazaar HEVC encode: frame size and count, quantizer,
// intra period, deblocking and SAO, references, access unit delimiters, a
// custom quantization matrix, the VUI switches and values, the input's
// colour facts the VUI values follow, the pixel aspect ratio and whether the
// call is shortened.
//
// The Kvazaar logic service is registered before the fields; the model
// follows the filtering settings by field names only.
class KvazaarModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit KvazaarModel(QObject *parent = nullptr);
    ~KvazaarModel() override;

    // The choices of the VUI list fields, as Kvazaar spells them; the
    // generator writes nothing else.
    static QStringList overscanValues();
    static QStringList videoFormatValues();
    static QStringList rangeValues();
    static QStringList colorPrimesValues();
    static QStringList transferValues();
    static QStringList colorMatrixValues();

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void initFields();
};
