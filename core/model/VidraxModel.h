#pragma once

#include "core/model/VidraxField.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class VidraxModelService;

// The generic settings model: a named collection of fields addressed by text
// keys. One call of set changes one property of one field, lets the
// registered logic service adjust further fields synchronously, and then
// announces everything that changed in exactly one changed signal.
//
// A model's name is its object name; it keys the model in the version table,
// the XML form and the main window's tables.
class VidraxModel : public QObject
{
    Q_OBJECT

public:
    explicit VidraxModel(QObject *parent = nullptr);
    ~VidraxModel() override;

    // --- adding fields (the model owns them as children) ---
    void addStringField(const QString &name, const QString &value, bool enabled = true);
    void addBoolField(const QString &name, bool value, bool enabled = true);
    void addListField(const QString &name, const QString &value, const QStringList &elements,
                      bool enabled = true);
    void addRangeField(const QString &name, int value, int minimum, int maximum, int stepping,
                       bool enabled = true);
    void addDoubleRangeField(const QString &name, double value, double minimum, double maximum,
                             double stepping, bool enabled = true);
    // A text field for a tool's program file (see VidraxToolPathField).
    void addToolPathField(const QString &name, const QString &value, bool enabled = true);

    // --- reading ---
    VidraxField *field(const QString &name) const;
    bool hasField(const QString &name) const;
    QVariant get(const QString &field, const QString &property) const;
    QVariant getValue(const QString &field) const;
    QString getString(const QString &field) const;
    int getInt(const QString &field) const;
    double getDouble(const QString &field) const;
    bool getBool(const QString &field) const;
    QVariant getDefault(const QString &field) const;
    QString getTyp(const QString &field) const;
    bool isEnabled(const QString &field) const;
    double getMinimum(const QString &field) const;
    double getMaximum(const QString &field) const;
    double getStepping(const QString &field) const;
    int getCurrentIndex(const QString &field) const;
    QStringList getElements(const QString &field) const;
    QStringList fieldNames() const;
    QStringList fieldPropertyNames(const QString &field) const;

    // --- writing, each call one notification at most ---
    void set(const QString &field, const QString &property, const QVariant &value);
    void setValue(const QString &field, int value);
    void setValue(const QString &field, double value);
    void setValue(const QString &field, const QString &value);
    void setValue(const QString &field, const char *value); // keeps literals off the bool overload
    void setValue(const QString &field, bool value);
    void setEnabled(const QString &field, bool enabled);
    void setMinimum(const QString &field, int minimum);
    void setMinimum(const QString &field, double minimum);
    void setMaximum(const QString &field, int maximum);
    void setMaximum(const QString &field, double maximum);
    void setElements(const QString &field, const QString &elements);
    void setElements(const QString &field, const QStringList &elements);

    // --- writing without notification (recorded, passed to the services) ---
    bool doSetValue(const QString &field, const QVariant &value);
    bool doSetEnabled(const QString &field, bool enabled);

    // --- services, exclusions, secrets ---
    void registerService(VidraxModelService *service);
    void addExcludedFields(const QStringList &names);
    // Puts one field into or takes it out of the fields the XML form skips.
    void setFieldExcluded(const QString &name, bool excluded);
    QStringList excludedFields() const { return m_excludedFields; }
    void clear();

    // Secret fields (a password): never written to any XML form, never copied
    // into a default, and their values never appear in a trace. They are
    // addressed by name like any other field.
    void addSecretFields(const QStringList &names);
    bool isSecretField(const QString &name) const { return m_secretFields.contains(name); }
    QStringList secretFields() const { return m_secretFields; }
    // The value's text as traces may show it: secret fields come out masked.
    QString traceText(const QString &field, const QVariant &value) const;

    QString version() const { return m_version; }
    // Names changed since the pending set was last cleared.
    QSet<QString> pendingChanges() const { return m_pendingChanges; }
    // How many changed() signals of models are being delivered right now:
    // a receiver that sees more than one is hearing of a change made in
    // answer to another (a model following another, a rule of an area).
    static int changeDepth();

    // --- XML form ---
    // Builds the model element (named rootName, or the model's name when that
    // is empty) and appends it to the document; a null element on failure.
    QDomElement toXml(const QString &rootName, QDomDocument &document);
    // Reads a single-model file or a global profile; see ModelXml.h for the
    // return codes. A secret value found in the file is handed to
    // takeSecretFromFile and, once that succeeded, the file is rewritten
    // without it.
    int fromXml(const QString &path, bool checkVersion, bool setDefault);
    int fromXml(const QDomElement &element, bool checkVersion, bool setDefault);

signals:
    void changed(const VidraxModel *model, const QSet<QString> &changes);
    void updateCompleteUI();
    void resave(const QString &modelName);

public slots:
    // The base implementation; no subclass overrides it.
    virtual bool doSet(const QString &field, const QString &property, const QVariant &value);
    // Adjust to another model as a whole (chosen by the other's object name).
    virtual void adjustToModel(const VidraxModel *other) = 0;
    // React to changed fields of another model; called only from update.
    virtual void doUpdate(const VidraxModel *model, const QSet<QString> &changes) = 0;

    void update(const VidraxModel *model, const QSet<QString> &changes);

protected:
    // A secret value read from a stored XML form. The base sets the field
    // (without a default) and answers false: it has no protected storage, so
    // the file keeps the value. A model that keeps its secrets in the
    // keychain stores it there and answers done(true) once that succeeded.
    using SecretStored = std::function<void(bool stored)>;
    virtual void takeSecretFromFile(const QString &field, const QString &value, SecretStored done);

private:
    // Emits changed, counted in changeDepth while it is delivered.
    void announceChanges(const QSet<QString> &changes);
    template<typename Field> Field *createField(const QString &name);
    void addField(VidraxField *created, bool enabled);
    int applyXmlElement(const QDomElement &element, bool checkVersion, bool setDefault,
                        const QString &sourceFile);
    // As set and doSet; held (when given) receives what the field itself made
    // of the value, before any service reacted to it: a service that rewrites
    // a value it took is no refusal by the field.
    void set(const QString &field, const QString &property, const QVariant &value, QVariant *held);
    bool writeField(const QString &field, const QString &property, const QVariant &value, QVariant *held);

    // In registration order: a later service sees what an earlier one wrote.
    QVector<VidraxModelService *> m_services;
    QString m_version;
    QHash<QString, VidraxField *> m_fields;
    QSet<QString> m_pendingChanges;
    QStringList m_excludedFields;
    QStringList m_secretFields;
};

// Change notices carry the model as a const pointer; known by name so that
// spies and queued or string-based connections can carry it.
Q_DECLARE_METATYPE(const VidraxModel *)
