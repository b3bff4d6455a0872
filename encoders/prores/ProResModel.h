#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/model/VidraxModel.h"
#include "core/model/VidraxModelService.h"

#include <QString>
#include <QStringList>

// The settings of a ProRes encode through ffmpeg: the encoder, the ProRes
// profile, and whether the installed ffmpeg predates the encoders' present
// names. It follows no other model.
class ProResModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit ProResModel(QObject *parent = nullptr);
    ~ProResModel() override;

    // The "proresProfile" choices, and ffmpeg's profile number for one of
    // them; -1 for a text that is none of them.
    static QStringList profiles();
    static int ffmpegProfile(const QString &profile);

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;
};

// Checks nothing: it only traces calls that arrive without model, field,
// property or value.
class ProResLogicService : public VidraxModelService
{
public:
    ProResLogicService();
    static ProResLogicService *instance();
    void handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                           const QVariant &value) override;
};

class ProResMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    ProResMediator(QObject *parent, VidraxModel *model);
};
