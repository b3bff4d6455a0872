#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class MPLSSelectorClass;
}

// Lets the user tick the Blu-ray playlists to analyse: one check box per
// selection text, handed back unchanged through selectedItems() on OK.
class MPLSSelector : public QDialog
{
    Q_OBJECT
public:
    MPLSSelector(QWidget *parent, const QStringList &items);
    ~MPLSSelector() override;

signals:
    void selectedItems(QStringList items);

private slots:
    void on_okPushButton_clicked();
    void on_cancelPushButton_clicked();

private:
    std::unique_ptr<Ui::MPLSSelectorClass> m_ui;
};
