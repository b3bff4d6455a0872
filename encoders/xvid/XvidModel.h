#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Every setting of an Xvid encode through mencoder. The Xvid logic service
// keeps the fields consistent with each other and with the chosen MPEG-4
// profile; the model itself copies the output facts of the filtering
// settings and the calculator's bitrate and size.
//
// "statsFile" and "hintedMeFile" name files an encode writes. They are kept
// out of the XML form, so defaults files and profiles never choose them.
class XvidModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit XvidModel(QObject *parent = nullptr);
    ~XvidModel() override;

    // Fields kept out of the XML form whatever the tab adds.
    static QStringList pathFields();
    // The fields the tab keeps out of the XML form: state of the current
    // input and of the tab.
    static QStringList xmlExcludedFields();

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

};

class XvidMediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    XvidMediator(QObject *parent, VidraxModel *model);
};
