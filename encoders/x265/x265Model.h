#pragma once

#include "core/model/VidraxModel.h"

#include <QString>
#include <QStringList>

class VidraxModelService;

// Every setting of an x265 encode, addressed by field name: coding tree,
// motion search, frame structure, rate control and VBV, loop filters, the
// HEVC profile, tier and level with the minimum values the logic service
// works out, and mirrors of output facts other areas own (frame size, rate
// and count, aspect ratio, scan type, output folders).
//
// "customCLAddition" is free text for x265 that also arrives from profiles
// and defaults files. Whatever sets it, options that make x265 write, read or
// run files of the text's choosing are removed with their values and the user
// is told; text that cannot be read as options is refused as a whole.
class x265Model : public VidraxModel
{
    Q_OBJECT
public:
    explicit x265Model(QObject *parent = nullptr);
    ~x265Model() override;

    // x265 options whose value names a file (or a program) x265 writes,
    // reads or runs.
    static QStringList fileOptions();
    // The file options the addition holds, as written, and a bare "--".
    static QStringList fileOptionsIn(const QString &addition);
    // The addition without those options and their values.
    static QString withoutFileOptions(const QString &addition);

    void updateOutputPaths(const VidraxModel *global);
    void updateFromFilteringModel(const VidraxModel *filtering);
    void updateFromCalculatorModel(const VidraxModel *calculator);
    void adoptCalculatedTargetSize(const VidraxModel *calculator);

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void initFields();
};
