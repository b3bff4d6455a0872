#pragma once

#include "core/gui/VdxTabWidget.h"

#include <memory>

namespace Ui {
class DivX265TabClass;
}

// The DivX265 settings page: bitrate, GOP, wavefront and adaptive
// quantization, bound to DivX265Model through its mediator. No profiles.
class DivX265Tab : public VdxTabWidget
{
    Q_OBJECT
public:
    explicit DivX265Tab(QWidget *parent = nullptr);
    ~DivX265Tab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;

private:
    std::unique_ptr<Ui::DivX265TabClass> m_ui;
};
