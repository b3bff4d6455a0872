#pragma once

#include <QWidget>

namespace Ui {
class TabCornerClass;
}

// The Simple/Advanced switch in the corner of a tab bar. The two buttons are
// not auto-exclusive; the slots keep exactly one of them checked.
class TabCorner : public QWidget
{
    Q_OBJECT
public:
    explicit TabCorner(QWidget *parent = nullptr);
    ~TabCorner() override;

signals:
    // true when Simple is chosen, false when Advanced is chosen.
    void stateChanged(bool value);

private slots:
    void on_simpleModeRadioButton_toggled(bool value);
    void on_advancedModeRadioButton_toggled(bool value);

private:
    Ui::TabCornerClass *m_ui;
};
