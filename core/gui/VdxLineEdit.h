#pragma once

#include <QLineEdit>

class QDragEnterEvent;
class QDropEvent;

// A line edit that, once drops are switched on with acceptDrops(true), takes
// files dragged onto it and reports them as one text of local paths joined by
// " :*: ". Until then every drag is refused, whatever the widget's own
// accept-drops attribute says.
class VdxLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit VdxLineEdit(QWidget *parent = nullptr);

signals:
    void droppedInput(const QString &input);

public slots:
    void acceptDrops(bool value);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_dropsEnabled = false;
};
