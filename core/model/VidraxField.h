#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// One named, typed setting of a settings model. The state is exposed as Qt
// properties so that models, mediators and the XML form can address any
// property of any field by name without knowing its kind. A field never
// notifies anybody: change tracking belongs to its model.
//
// The value is always stored as text (whatever type was written); typed
// conversions happen when the model reads it.
class VidraxField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QString typ READ typ WRITE setTyp)
    Q_PROPERTY(QVariant default READ defaultValue WRITE setDefault)

public:
    explicit VidraxField(QObject *parent = nullptr);

    QVariant value() const { return m_value; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QString typ() const { return m_typ; }
    void setTyp(const QString &typ) { m_typ = typ; }
    QVariant defaultValue() const { return m_default; }
    void setDefault(const QVariant &value) { m_default = value; }

    // The field's name as the model gave it (dynamic property "name").
    QString fieldName() const;

public slots:
    // True when the value was taken; a refused value leaves the field as it was.
    virtual bool setValue(const QVariant &value);

protected:
    // Stores the value's text, the form every kind keeps.
    void storeText(const QVariant &value) { m_value = QVariant(value.toString()); }

    QString m_typ;
    QVariant m_value;
    QVariant m_default;
    bool m_enabled = true;
};

class VidraxBoolField : public VidraxField
{
    Q_OBJECT
public:
    explicit VidraxBoolField(QObject *parent = nullptr);

public slots:
    bool setValue(const QVariant &value) override;
};

class VidraxRangeField : public VidraxField
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int stepping READ stepping WRITE setStepping)

public:
    explicit VidraxRangeField(QObject *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int stepping() const { return m_stepping; }
    bool setMinimum(int minimum);
    bool setMaximum(int maximum);
    bool setStepping(int stepping);

public slots:
    bool setValue(const QVariant &value) override;

private:
    int m_minimum = 0;
    int m_maximum = 0;
    int m_stepping = 1;
};

class VidraxDoubleRangeField : public VidraxField
{
    Q_OBJECT
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double stepping READ stepping WRITE setStepping)

public:
    explicit VidraxDoubleRangeField(QObject *parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double stepping() const { return m_stepping; }
    bool setMinimum(double minimum);
    bool setMaximum(double maximum);
    bool setStepping(double stepping);

public slots:
    bool setValue(const QVariant &value) override;

private:
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_stepping = 1.0;
};

// A choice among texts. Read through the "elements" property the list comes
// out as one text joined with " ### ".
class VidraxListField : public VidraxField
{
    Q_OBJECT
    Q_PROPERTY(QVariant elements READ elements WRITE setElements)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex)

public:
    explicit VidraxListField(QObject *parent = nullptr);

    QStringList elementList() const { return m_elements; }

public slots:
    bool setValue(const QVariant &value) override;
    virtual QVariant elements() const;
    virtual bool setElements(const QStringList &list);
    virtual bool setElements(const QVariant &value);
    virtual int currentIndex() const;
    virtual bool setCurrentIndex(int index);

private:
    // The index of the choice a trimmed text names other than by its exact
    // text (trailing blanks, another case), or -1.
    int choiceNamedBy(const QString &text) const;

    QStringList m_elements;
    int m_currentIndex = 0;
};

// A text field that holds the path of an external tool's program file. It
// takes an empty text or the path of a file that can be started (an existing
// regular executable file, or a ".jar" run through java; "./" paths count
// from the program folder) and refuses anything else, so that a settings file
// from elsewhere cannot point the program at an arbitrary file. Its kind text
// is that of a plain text field.
class VidraxToolPathField : public VidraxField
{
    Q_OBJECT
public:
    explicit VidraxToolPathField(QObject *parent = nullptr);

    static bool isStartableTool(const QString &path);

public slots:
    bool setValue(const QVariant &value) override;
};
