#pragma once

#include "core/model/VidraxModel.h"
#include "encoders/x264/X264InternalLogicService.h"

#include <QString>
#include <QStringList>

class VidraxModelService;

// Every setting of an x264 encode, addressed by field name: rate control and
// target size, profile and level, device and medium restrictions, frame
// structure, analysis, quantisation, VUI, threads, time codes, the user's
// extra options, and mirrors of output facts other areas own (frame size and
// rate, aspect ratio, scan type, colours, output folders).
//
// The x264 logic service (given to the constructor, registered before the
// fields) keeps the fields consistent; the model itself follows other models
// by their object name and field names only.
//
// "commandLineAddition" is free text for x264, and it also arrives from
// defaults files and profiles that others may have written. It must not make
// x264 write or load files of the text's choosing: whatever sets it (a file,
// the tab, another model), options that name such a file are removed with
// their values and the user is told; text that cannot be read as options is
// refused as a whole. The program sets each of those options from a field of
// its own.
class x264Model : public VidraxModel
{
    Q_OBJECT
public:
    explicit x264Model(QObject *parent = nullptr,
                       VidraxModelService *logicService = X264InternalLogicService::instance());
    ~x264Model() override;

    // The defaults file of this model ("x264ModelDefaults.xml").
    static QString defaultsFileName();

    // x264 options whose value names a file x264 writes or loads; the program
    // sets each of them from a field of its own, never from free text.
    static QStringList fileOptions();
    // The file options (as written in the text, "--opt" or "--opt=value")
    // that the addition holds.
    static QStringList fileOptionsIn(const QString &addition);
    // The addition without those options and their values.
    static QString withoutFileOptions(const QString &addition);

    // Following other models; each write runs the logic service and is
    // announced on its own. Other models are known by object name and field
    // names only.
    void adjustToFilteringModel(const VidraxModel *filtering);
    void adjustToMainTabModel(const VidraxModel *mainTab);
    void adjustToCalculatorModel(const VidraxModel *calculator);
    void adjustToGlobalDataModel(const VidraxModel *global);
    bool applyCalculatorField(const VidraxModel *model, const QString &name);
    bool applyMirrorField(const VidraxModel *model, const QString &name);
    void updateTargetSize(const VidraxModel *model);
    void videoHandlingChanged(const VidraxModel *model, const QString &name);
    void enforceBluRayStructure();

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void initFields();
};
