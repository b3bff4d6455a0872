#pragma once

#include <QListWidget>

// A list widget filled from the one-text form in which list fields travel
// (entries joined by " ### "). textChanged comes only from setText; user
// reordering by drag and drop is reported by itemsMoved.
class VdxListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit VdxListWidget(QWidget *parent = nullptr);

    virtual void removeAllItems();
    QString joinedText() const;

signals:
    void textChanged(const QString &text);
    void itemsMoved();

public slots:
    virtual void setText(const QString &text);
    void dropEvent(QDropEvent *e) override;
};
