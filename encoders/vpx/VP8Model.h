#pragma once

#include "core/gui/ModelGuiMediator.h"
#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Every setting of a VP8/VP9 encode through vpxenc. The VP8/VP9 logic
// service keeps the fields consistent; the model itself copies the output
// facts of the filtering settings and the calculator's bitrate and size.
//
// "firstPassStatsFile" names a file the first pass writes. It is kept out of
// the XML form, so defaults files and profiles never choose it: only the
// user's own choice in the tab does, else the job's temporary folder.
class VP8Model : public VidraxModel
{
    Q_OBJECT
public:
    explicit VP8Model(QObject *parent = nullptr);
    ~VP8Model() override;

    bool vp9Support() const { return m_vp9Support; }

    // Fields kept out of the XML form whatever the tab adds.
    static QStringList pathFields();

public slots:
    // Whether the installed vpxenc encodes VP9 (the tool manager's
    // vp9Support); decides whether "VP9" is a "codecChoice". The value of
    // the field is left to the field.
    void setVP9Support(bool supported);
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    QStringList codecChoices() const;

    bool m_vp9Support = true;
};

class VP8Mediator : public ModelGuiMediator
{
    Q_OBJECT
public:
    VP8Mediator(QObject *parent, VidraxModel *model);
};
