#pragma once

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractButton;
class QIcon;
class VidraxModel;

// Binds one settings model to the widgets of one settings tab, both ways:
// a widget's change signal writes the widget's value into the bound field,
// and every change notice of the model refreshes the widgets of the changed
// fields. While the mediator itself writes into widgets, the updating guard
// makes it drop the change signals those writes provoke, so nothing travels
// back into the model.
//
// A restriction model, when one is in force, decides which values the
// mediated model may hold: a field f of model M is represented there by the
// field "M_f".
//
// Widgets bound to one mediator must have unique object names: the way back
// from a widget to its field goes through the object name.
class ModelGuiMediator : public QObject
{
    Q_OBJECT
public:
    ModelGuiMediator(QObject *parent, VidraxModel *model);
    ~ModelGuiMediator() override;

    VidraxModel *model() const { return m_model; }

    // Called by the tab's page selector; areas show the chosen page.
    virtual void handleTrigger(const QString &actionText, const QString &tabName);

    // --- binding ---
    void addUiElementForField(const QString &field, QObject *widget);
    void addSkippedField(const QString &field);
    void excludeFields(const QStringList &fields);

    // --- writing (guard and restriction checks first) ---
    void setValue(const QString &field, int value);
    void setValue(const QString &field, double value);
    void setValue(const QString &field, const QString &value);
    void setValue(const QString &field, const char *value); // keeps literals off the bool overload
    void setValue(const QString &field, bool value);
    void setValue(const QString &field, const QVariant &value);
    void setEnabled(const QString &field, bool enabled);
    void setMinimum(const QString &field, int minimum);
    void setMaximum(const QString &field, int maximum);
    void setElements(const QString &field, const QStringList &elements);

    // --- reading ---
    QVariant getValue(const QString &field) const;
    QString getString(const QString &field) const;
    int getInt(const QString &field) const;
    double getDouble(const QString &field) const;
    bool getBool(const QString &field) const;
    double getMaximum(const QString &field) const;
    bool isEnabled(const QString &field) const;
    QStringList getElements(const QString &field) const;

    // Sets one widget from its field.
    void adjustWidget(const QString &field, QObject *widget);
    // Puts an icon on a push button in place of its text and sizes the button
    // to it. An icon without an image (null, or of a missing file) leaves the
    // text, and takes back an earlier icon so that the text shows again.
    void setButtonIcon(QAbstractButton *button, const QIcon &icon, double widthFactor, double heightFactor);

    // --- restrictions ---
    void setCheckAgainst(VidraxModel *model);
    VidraxModel *checkAgainst() const { return m_checkAgainst; }
    bool isValidValue(const QString &field, const QVariant &value) const;
    void applyModelField(const QString &field, VidraxModel *source);

    // --- loading, saving, resets ---
    // The fromXml code, or the result of the widget refresh after a good load
    // (a global profile without this model counts as 0, without a refresh).
    int loadModel(const QString &path, bool updateOnMismatch, bool setDefaults);
    // False when the file could not be written (the old file then stays).
    bool saveModel(const QString &path);
    void resetFields(const QString &group);
    void resetToDefault(const QString &field);

    // Which field a widget object name writes into (empty when none).
    QString fieldOfWidget(const QString &objectName) const { return m_fieldByWidget.value(objectName); }
    bool isUpdating() const { return m_updating; }

public slots:
    int updateCompleteUI();

protected slots:
    virtual int handleModelChanges(const VidraxModel *model, const QSet<QString> &changes);
    void setValue(int value);
    void setValue(bool value);
    void setValue(double value);
    void setValue(const QString &value);
    void setTextFromLineEdit();

protected:
    // After a widget's change was written into its field (and the rules it
    // ran are done); not for the writes of the mediator's own refreshes.
    virtual void widgetEdited(const QString &field) { Q_UNUSED(field) }

    VidraxModel *m_model;
    VidraxModel *m_checkAgainst = nullptr;
    bool m_updating = false;
    QMultiHash<QString, QObject *> m_mapping;
    QHash<QString, QString> m_fieldByWidget;
    QStringList m_skippedFields;
    bool m_applyingRestrictions = false;
    bool m_loading = false;

private:
    // The checks every write runs before it reaches the model; false when
    // the value must not be written as it is.
    bool mayWrite(const QString &field, const QVariant &value);
    void refreshField(const QString &field);
    QString senderField() const;
    template <typename Value>
    void writeEdited(const QString &field, const Value &value);
    QString restrictionKey(const QString &field) const;
    QString traceText(const QString &field, const QVariant &value) const;
    void connectWidget(const QString &field, QObject *widget);
};
