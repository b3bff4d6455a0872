#include "core/model/VidraxField.h"

#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString listSeparator = QStringLiteral(" ### ");

} // namespace

// ---------------------------------------------------------------- VidraxField

// No default until the model that adds the field gives it its built-in value
// (an unset default is no text a reset could write).
VidraxField::VidraxField(QObject *parent)
    : QObject(parent)
    , m_typ(QStringLiteral("Field"))
    , m_value(QString())
{
}

QString VidraxField::fieldName() const
{
    return property("name").toString();
}

bool VidraxField::setValue(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return false;
    storeText(value);
    return true;
}

// ------------------------------------------------------------ VidraxBoolField

VidraxBoolField::VidraxBoolField(QObject *parent)
    : VidraxField(parent)
{
    m_typ = QStringLiteral("BoolField");
}

bool VidraxBoolField::setValue(const QVariant &value)
{
    if (!value.canConvert<bool>())
        return false;
    // Any text converts to a bool ("banana" to true): a text counts only when
    // it is one of the forms a switch is written in.
    if (value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray) {
        static const QStringList forms{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("1"),
                                       QStringLiteral("0")};
        if (!forms.contains(value.toString().trimmed(), Qt::CaseInsensitive))
            return false;
    }
    return VidraxField::setValue(value);
}

// ----------------------------------------------------------- VidraxRangeField

VidraxRangeField::VidraxRangeField(QObject *parent)
    : VidraxField(parent)
{
    m_typ = QStringLiteral("RangeField");
}

bool VidraxRangeField::setValue(const QVariant &value)
{
    if (!value.canConvert<int>())
        return false;
    const int number = value.toInt();
    if (number >= m_minimum && number <= m_maximum) {
        storeText(value);
        return true;
    }
    sendMessage(TOOLS, fieldName() + QLatin1String(" setValue ") + value.toString()
                           + QLatin1String(" out of range ") + QLatin1Char('[')
                           + QString::number(m_minimum) + QLatin1String(", ")
                           + QString::number(m_maximum) + QLatin1Char(']'));
    return false;
}

bool VidraxRangeField::setMinimum(int minimum)
{
    m_minimum = minimum;
    if (m_maximum < minimum)
        m_maximum = minimum;
    if (m_value.toInt() < minimum)
        setValue(minimum);
    return true;
}

bool VidraxRangeField::setMaximum(int maximum)
{
    m_maximum = maximum;
    if (m_minimum > maximum)
        m_minimum = maximum;
    if (m_value.toInt() > maximum)
        setValue(maximum);
    return true;
}

bool VidraxRangeField::setStepping(int stepping)
{
    // 64-bit difference: the full int range must not overflow.
    if (qint64(stepping) > qint64(m_maximum) - qint64(m_minimum))
        return false;
    m_stepping = stepping;
    return true;
}

// ----------------------------------------------------- VidraxDoubleRangeField

VidraxDoubleRangeField::VidraxDoubleRangeField(QObject *parent)
    : VidraxField(parent)
{
    m_typ = QStringLiteral("DoubleRangeField");
}

bool VidraxDoubleRangeField::setValue(const QVariant &value)
{
    if (!value.canConvert<double>())
        return false;
    const double number = value.toDouble();
    if (number >= m_minimum && number <= m_maximum) {
        storeText(value);
        return true;
    }
    return false;
}

bool VidraxDoubleRangeField::setMinimum(double minimum)
{
    m_minimum = minimum;
    if (m_maximum < minimum)
        m_maximum = minimum;
    if (m_value.toDouble() < minimum)
        setValue(minimum);
    return true;
}

bool VidraxDoubleRangeField::setMaximum(double maximum)
{
    m_maximum = maximum;
    if (m_minimum > maximum)
        m_minimum = maximum;
    if (m_value.toDouble() > maximum)
        setValue(maximum);
    return true;
}

bool VidraxDoubleRangeField::setStepping(double stepping)
{
    if (stepping > m_maximum - m_minimum)
        return false;
    m_stepping = stepping;
    return true;
}

// ------------------------------------------------------------ VidraxListField

VidraxListField::VidraxListField(QObject *parent)
    : VidraxField(parent)
    , m_elements(QStringList() << QString())
{
    m_typ = QStringLiteral("ListField");
    setObjectName(QStringLiteral("generic Vidrax ListField"));
}

bool VidraxListField::setValue(const QVariant &value)
{
    if (!value.canConvert<QString>()) {
        sendMessage(ERROR, tr("Couldn't convert value to String!"), value.toString());
        return false;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || m_elements.isEmpty()) {
        sendMessage(INFO, QStringLiteral("val is empty"), text.isEmpty());
        sendMessage(INFO, QStringLiteral("m_elements is empty"), m_elements.isEmpty());
        return false;
    }
    const QString modelName = parent() ? parent()->objectName() : QString();
    int index = m_elements.indexOf(text);
    if (index < 0) {
        // The choice the text names, stored as the program writes it.
        const int named = choiceNamedBy(text);
        if (named >= 0) {
            if (named != m_currentIndex)
                setCurrentIndex(named);
            storeText(m_elements.at(named));
            return true;
        }
    }
    if (index < 0) {
        sendMessage(INFO, QLatin1String(" -> didn't find ") + text + QLatin1String(" inside "),
                    m_elements);
        const QByteArray context = modelName.toUtf8();
        const QByteArray source = text.toUtf8();
        const QString translated = QCoreApplication::translate(context.constData(), source.constData());
        if (!translated.isEmpty())
            index = m_elements.indexOf(translated);
        else
            sendMessage(INFO, QStringLiteral(" no translation found"));
    }
    if (index < 0) {
        sendMessage(INFO, modelName + QLatin1String(" -> ") + objectName() + QLatin1String(":\r\n ")
                              + MessageText(tr("value '%1' is not present in current list:\r\n%2"))
                                    .arg(text, m_elements.join(QLatin1String("\r\n"))));
        if (!m_elements.isEmpty())
            setCurrentIndex(0);
        return false;
    }
    if (index != m_currentIndex)
        setCurrentIndex(index);
    storeText(value);
    return true;
}

int VidraxListField::choiceNamedBy(const QString &text) const
{
    // A choice may end in a blank (a form's text kept as it stands); the
    // value arrives trimmed, so it matches the choice it names.
    for (int i = 0; i < m_elements.size(); ++i) {
        if (m_elements.at(i).trimmed() == text)
            return i;
    }
    // A file written by hand spells a choice in any case ("Opus" for
    // "opus"). Only one choice may answer: where two differ by case alone
    // the text names neither for certain.
    int found = -1;
    for (int i = 0; i < m_elements.size(); ++i) {
        if (m_elements.at(i).trimmed().compare(text, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

QVariant VidraxListField::elements() const
{
    return QVariant(m_elements.join(listSeparator));
}

bool VidraxListField::setElements(const QStringList &list)
{
    if (list == m_elements)
        return false;
    m_elements = list;
    const int index = m_elements.indexOf(m_value.toString());
    if (index < 0) {
        if (!m_elements.isEmpty())
            setValue(m_elements.first());
    } else if (index != m_currentIndex) {
        setCurrentIndex(index);
    }
    // A refused first element (an empty text) would leave the index past the
    // end of a shorter list.
    if (m_currentIndex >= m_elements.size())
        m_currentIndex = 0;
    return true;
}

bool VidraxListField::setElements(const QVariant &value)
{
    // A string list is checked first: Qt also "converts" a list to text, but
    // only a one-element list keeps its content that way.
    const int type = value.userType();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return setElements(QVariant(value.toStringList().join(listSeparator)));
    if (value.canConvert<QString>())
        return setElements(value.toString().split(listSeparator, Qt::KeepEmptyParts));
    sendMessage(ERROR, fieldName() + QLatin1Char(' ')
                           + QCoreApplication::translate("QObject", "can't convert value to QString or QStringList!"));
    return false;
}

int VidraxListField::currentIndex() const
{
    return m_currentIndex;
}

bool VidraxListField::setCurrentIndex(int index)
{
    if (index >= 0 && index < m_elements.size()) {
        m_currentIndex = index;
        if (m_elements.at(index) != m_value.toString())
            setValue(m_elements.at(index));
        return true;
    }
    sendMessage(ERROR, fieldName() + QLatin1Char(' ') + MessageText(tr("index %1 out of bounds!")).arg(index));
    return false;
}

// -------------------------------------------------------- VidraxToolPathField

VidraxToolPathField::VidraxToolPathField(QObject *parent)
    : VidraxField(parent)
{
}

bool VidraxToolPathField::isStartableTool(const QString &path)
{
    // A bare name would be looked up along PATH: only real files count here.
    const QString resolved = Platform::resolveProgramRelative(path.trimmed());
    if (!QDir::isAbsolutePath(resolved))
        return false;
    if (resolved.endsWith(QLatin1String(".jar"), Qt::CaseInsensitive))
        return QFileInfo(resolved).isFile();
    return Platform::isExecutableFile(resolved);
}

bool VidraxToolPathField::setValue(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return false;
    const QString path = value.toString().trimmed();
    if (!path.isEmpty() && !isStartableTool(path)) {
        sendMessage(LOG, MessageText(tr("%1: \"%2\" is no program file that can be started; the path was not taken."))
                             .arg(fieldName(), path));
        return false;
    }
    storeText(value);
    return true;
}
