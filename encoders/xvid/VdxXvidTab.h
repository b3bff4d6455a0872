#pragma once

#include "encoders/VideoTab.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QRadioButton>
#include <QString>

#include <memory>

class QTabWidget;
class TabCorner;

namespace Ui {
class VdxXvidTabClass;
}

// The Xvid settings tab: its pages, bound to XvidModel through XvidMediator,
// and the Simple/Advanced switch in the corner of its page bar. In simple
// mode only the first and the last page stay.
class VdxXvidTab : public VideoTab
{
    Q_OBJECT
public:
    VdxXvidTab(QWidget *parent, const QString &homeFolder);
    ~VdxXvidTab() override;

    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void loadVideoProfile(const QString &name) override;
    QString getProfilePath() override;

    // The Simple/Advanced switch as the page bar's top-right corner widget.
    void addTabCorner();
    // With at least six pages: only the first and the last stay, and the
    // first is shown.
    void showSimplePages();

    QTabWidget *pageTabWidget() const;
    QRadioButton *simpleModeButton() const { return m_simpleModeButton; }

public slots:
    void refreshVideoProfiles() override;
    void simpleAdvancedChanged(bool simple);

private:
    // Puts the pages simple mode took away back in their places.
    void showAllPages();

    std::unique_ptr<Ui::VdxXvidTabClass> m_ui;
    QString m_homeFolder;
    QPointer<TabCorner> m_corner;
    QPointer<QRadioButton> m_simpleModeButton;
    // The pages simple mode took away, with their titles, in page order.
    QList<QPair<QWidget *, QString>> m_hiddenPages;
};
