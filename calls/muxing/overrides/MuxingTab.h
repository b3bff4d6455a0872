#pragma once

#include "core/gui/VdxTabWidget.h"

#include <memory>

class StreamNode;

namespace Ui {
class MuxingTabClass;
}

// The muxing overrides tab: frame rate, pixel aspect ratio, time codes and
// Matroska stretch of the output, beside the facts of the current video
// stream they depend on.
class MuxingTab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit MuxingTab(QWidget *parent = nullptr);
    ~MuxingTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

    // Shows the facts of the current video stream; null clears them.
    void updateStreamInfo(const StreamNode *stream);

private:
    void registerFieldWidgets();
    void clearStreamInfo();
    void showStreamRates(const StreamNode *stream);
    void showStreamPicture(const StreamNode *stream);
    void showFrameCount(const StreamNode *stream);

    std::unique_ptr<Ui::MuxingTabClass> m_ui;
};
