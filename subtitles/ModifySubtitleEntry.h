#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

class ModelGuiMediator;
class QColorDialog;

namespace Ui {
class ModifySubtitleEntryClass;
}

// The ASS colour text of a colour: "00" (alpha, never taken from the colour)
// followed by blue, green and red as two lower-case hexadecimal digits each.
QString assColorText(const QColor &color);

// Edits one entry of the subtitle queue in a small tool window. The dialog
// never writes a model: "Submit" rebuilds the entry from its widgets and hands
// it out through replace; the owner puts it in place of the old one.
class ModifySubtitleEntry : public QDialog
{
    Q_OBJECT
public:
    // mediator: the subtitle settings' mediator (not owned); it gives the
    // font and alignment lists and the queue the checks look at.
    ModifySubtitleEntry(QWidget *parent, ModelGuiMediator *mediator);
    ~ModifySubtitleEntry() override;

    // Shows one queue entry (22 fields joined by ":*,*:").
    void setEntry(const QString &entry);

signals:
    // oldValue: the entry as given to setEntry; newValue: the rebuilt entry.
    void replace(QString oldValue, QString newValue);

protected slots:
    void on_submitPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_overWriteAssStyleCheckBox_toggled(bool value);
    void on_assPrimaryColorCheckBox_toggled(bool value);
    void on_assSecondaryColorCheckBox_toggled(bool value);
    void on_assOutlineColorCheckBox_toggled(bool value);
    void on_assBackgroundColorCheckBox_toggled(bool value);
    void on_alignmentCheckBox_toggled(bool value);
    void on_subcodeCheckBox_toggled(bool value);
    void on_hardcodedSubtitlesCheckBox_toggled(bool value);
    void on_selectAssColorPushButton_clicked();
    void setAssColor(const QColor &color);
    void on_selectAssBorderColorPushButton_clicked();
    void setAssBorderColor(const QColor &color);
    void on_assSecondaryColorPushButton_clicked();
    void setAssSecondaryColor(const QColor &color);
    void on_assBackgroundColorPushButton_clicked();
    void setAssBackgroundColor(const QColor &color);

private:
    void initLists();
    void showEntry();
    QString buildEntry();
    bool hasForcedEntryForSource() const;
    bool hasDefaultEntryForSource() const;
    bool hasFlaggedEntryForSource(int flagPosition) const;
    QColorDialog *colorDialog(QColorDialog *&dialog, void (ModifySubtitleEntry::*setter)(const QColor &));

    Ui::ModifySubtitleEntryClass *m_ui;
    QString m_entry;
    QStringList m_entryPositions;
    QString m_videoInput;
    QString m_convertToIdx = QStringLiteral("false");
    ModelGuiMediator *m_mediator;
    QColorDialog *m_primaryColorDialog = nullptr;
    QColorDialog *m_borderColorDialog = nullptr;
    QColorDialog *m_secondaryColorDialog = nullptr;
    QColorDialog *m_backgroundColorDialog = nullptr;
};
