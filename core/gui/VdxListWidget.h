#pragma once

#include <QListWidget>

// A list widget that edits a text field: whenever its content changes it
// reports all item texts joined by " ### ".
class VdxListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit VdxListWidget(QWidget *parent = nullptr);

    QString joinedText() const;

signals:
    void textChanged(const QString &text);

private slots:
    void contentChanged();
};
