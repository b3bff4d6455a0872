#pragma once

#include "core/gui/VdxTabWidget.h"

#include <memory>

class VidraxModel;

namespace Ui {
class VdxTagTabClass;
}

// The view of the tag area: a title and language per stream, the container's
// tags and cover, and the list of tag entries. Every value lives in TagModel;
// the buttons hand over to TagModelMediator, which builds the entries.
//
// Wiring (main window): construct, setGlobalModel, init(TagModelMediator),
// setIcons(), setQueueImage(true).
class VdxTagTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit VdxTagTab(QWidget *parent = nullptr);
    ~VdxTagTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    void setGlobalModel(VidraxModel *globalModel) { m_globalModel = globalModel; }
    void setQueueImage(bool show);

private slots:
    void on_removeTagPushButton_clicked();
    void on_addAudioTagPushButton_clicked();
    void on_addVideoTagPushButton_clicked();
    void on_addSubtitleTagPushButton_clicked();
    void on_addContainerTagPushButton_clicked();
    void on_containerCoverPushButton_clicked();
    void on_containerCoverCheckBox_toggled(bool checked);
    void on_taggingListWidget_currentTextChanged(const QString &currentText);

private:
    class TagModelMediator *tagMediator() const;

    std::unique_ptr<Ui::VdxTagTabClass> m_ui;
    VidraxModel *m_globalModel = nullptr; // not owned
};
