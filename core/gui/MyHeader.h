#pragma once

#include <QHeaderView>
#include <QStringList>

class QAction;
class QMenu;

// A horizontal table header whose context menu shows and hides columns.
class MyHeader : public QHeaderView
{
    Q_OBJECT
public:
    MyHeader(QWidget *parent, const QStringList &columnNames);

    // Hide or show a column and keep its menu entry in step; no signal.
    void hideColumn(int index);
    void showColumn(int index);

    QMenu *columnMenu() const { return m_menu; }

signals:
    void showing(int index);
    void hiding(int index);

protected slots:
    void menuGotTriggerdBy(QAction *action);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QStringList m_columnNames;
    QMenu *m_menu;
};
