#pragma once

#include <QDialog>

class QCloseEvent;
class QKeyEvent;

// The window of a source preview: it hosts the player windows and the
// position slider and hands every key to the preview as a signal. Closing
// the window counts as Escape.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewDialog(QWidget *parent = nullptr);

signals:
    void keyPressSignal(int key);
    void keyReleaseSignal(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

protected slots:
    void closeEvent(QCloseEvent *event) override;
};
