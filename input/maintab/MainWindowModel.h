#pragma once

#include "core/model/VidraxModel.h"

#include <QSet>
#include <QString>

// Which area tabs the main window shows: one bool per tab, named after the
// tab. It follows the input settings model: the chosen video handling shows
// exactly the tab of its encoder, the audio handling the audio tab, and the
// tagging, subtitle, chapter and configuration switches their tabs. It has
// no logic service, and the main window keeps no defaults file of it.
class MainWindowModel : public VidraxModel
{
    Q_OBJECT
public:
    explicit MainWindowModel(QObject *parent = nullptr);
    ~MainWindowModel() override;

    // The flags in their order, one per area tab.
    static QStringList tabFlags();

public slots:
    void adjustToModel(const VidraxModel *other) override;
    void doUpdate(const VidraxModel *model, const QSet<QString> &changes) override;

private:
    void adoptInputSettings(const VidraxModel *model);
    void followVideoHandling(const QString &handling);
    void followAudioHandling(const QString &handling);
};
