/*
 * Writes the fields of a VidraxModel as XML and reads them back from a file or an element. toXml
 * puts one data element per stored field under a model element. Both fromXml forms end in
 * applyXmlElement, which sets the fields one by one, restores those that refuse their text and
 * then announces the changes together. toXml leaves out secrets; those found on reading go to
 * takeSecretFromFile, whose callback has removeStoredValues take them out of the file.
 */
#include "core/model/ModelXml.h"

#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxField.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString nameAttribute = QStringLiteral("name");
const QString valueAttribute = QStringLiteral("value");
const QString versionAttribute = QStringLiteral("version");

// False stands both for a file that can't be opened and for one that isn't XML; no message is
// sent.
bool parseFile(const QString &path, QDomDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return document.setContent(&file);
}

// The model element of modelName in a parsed file, by the document element's
// name: a global profile holds several model elements, any other file one.
QDomElement modelElementIn(const QDomDocument &document, const QString &modelName)
{
    const QDomElement root = document.documentElement();
    if (root.tagName() != ModelXml::globalProfileElementName())
        return root.attribute(nameAttribute) == modelName ? root : QDomElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        // Comments and text between the elements give a null element and are passed over; of two
        // elements with the same name the first counts.
        if (!element.isNull() && element.attribute(nameAttribute) == modelName)
            return element;
    }
    return QDomElement();
}

} // namespace

namespace ModelXml {

QStringList storedFieldOrder(QStringList names)
{
    // Puts capitals before small letters and "preferBitrate" before "targetSize", the order
    // applyXmlElement needs to skip the second.
    names.sort(Qt::CaseSensitive);
    const QString last = QStringLiteral("subPixelPrecision");
    if (names.removeAll(last) > 0)
        names << last;
    return names;
}

QString xmlText(const QDomDocument &document)
{
    return xmlDocumentText(document);
}

// Returns false when the file can't be read, parsed or saved. A model or value that isn't there
// counts as done, so a repeated call succeeds, and the file is written only if something was
// removed. The data element stays with its name; only its value attribute goes.
bool removeStoredValues(const QString &path, const QString &modelName, const QStringList &fields)
{
    QDomDocument document;
    if (!parseFile(path, document))
        return false;
    const QDomElement model = modelElementIn(document, modelName);
    if (model.isNull())
        return true;
    bool removed = false;
    for (QDomNode node = model.firstChild(); !node.isNull(); node = node.nextSibling()) {
        QDomElement data = node.toElement();
        if (!data.isNull() && fields.contains(data.attribute(nameAttribute)) && data.hasAttribute(valueAttribute)) {
            data.removeAttribute(valueAttribute);
            removed = true;
        }
    }
    if (!removed)
        return true;
    return saveTextTo(xmlText(document), path) == 0;
}

} // namespace ModelXml

QDomElement VidraxModel::toXml(const QString &rootName, QDomDocument &document)
{
    // Without a root name the model's own is used; with neither, the result is a null element and
    // document stays unchanged.
    const QString name = rootName.isEmpty() ? objectName() : rootName;
    if (name.isEmpty()) {
        sendMessage(ERROR, tr("ModelVersion toXml empty root name!"));
        return QDomElement();
    }
    QDomElement element = document.createElement(ModelXml::modelElementName());
    element.setAttribute(nameAttribute, name);
    // Looked up by the written name, so saving under another root name also sets m_version to that
    // name's entry.
    const QString tableVersion = modelVersions.value(name);
    if (tableVersion != m_version)
        m_version = tableVersion;
    element.setAttribute(versionAttribute, m_version);
    document.appendChild(element);

    for (const QString &fieldName : ModelXml::storedFieldOrder(fieldNames())) {
        if (m_excludedFields.contains(fieldName) || isSecretField(fieldName))
            continue;
        QDomElement data = document.createElement(ModelXml::dataElementName());
        data.setAttribute(nameAttribute, fieldName);
        const QString value = getValue(fieldName).toString().trimmed();
        // An empty value leaves out the attribute; on reading, a missing attribute gives an empty
        // text, so both mean the same.
        if (!value.isEmpty())
            data.setAttribute(valueAttribute, value);
        element.appendChild(data);
    }
    return element;
}

int VidraxModel::fromXml(const QString &path, bool checkVersion, bool setDefault)
{
    sendMessage(INTERNALS, QStringLiteral("fromXml"), path);
    const QString absolute = relativeToAbsolutePath(path);
    if (!QFileInfo::exists(absolute)) {
        sendMessage(ERROR, MessageText(tr("There exists no file named: %1")).arg(absolute));
        return ModelXml::NoFile;
    }
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly)) {
        sendMessage(ERROR, MessageText(tr("Couldn't open: %1")).arg(absolute));
        return ModelXml::CannotOpen;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &error, &line, &column)) {
        sendMessage(ERROR, tr("Found no xml structure in %1, at line %2").arg(absolute).arg(line), error);
        file.close();
        return ModelXml::NotXml;
    }
    file.close();

    // The layout is told by the document element, never by the path's text.
    const QDomElement root = document.documentElement();
    QDomElement element;
    if (root.tagName() == ModelXml::globalProfileElementName()) {
        element = modelElementIn(document, objectName());
        if (element.isNull())
            return ModelXml::NotInProfile;
    } else {
        // The name isn't tested here; applyXmlElement refuses an element that isn't this model's.
        element = root;
    }
    return applyXmlElement(element, checkVersion, setDefault, absolute);
}

int VidraxModel::fromXml(const QDomElement &element, bool checkVersion, bool setDefault)
{
    // Without a source file, messages about unreadable values name the model instead, and no file
    // is rewritten for a secret.
    return applyXmlElement(element, checkVersion, setDefault, QString());
}

int VidraxModel::applyXmlElement(const QDomElement &element, bool checkVersion, bool setDefault,
                                 const QString &sourceFile)
{
    const QString name = element.attribute(nameAttribute);
    // Tested before anything is changed, so a refused element leaves fields and version as they
    // were.
    if (name != objectName()) {
        sendMessage(ERROR, MessageText(tr("No element %1 found!")).arg(objectName()) + QLatin1String("\r\n")
                               + tr("This might be connected to an old Vidrax defaults file.")
                               + QLatin1String("\r\n")
                               + tr("Reset the defaults: Config → Defaults → Reset All.")
                               + QLatin1String("\r\n") + tr("If the problem persists contact the author."));
        return ModelXml::WrongModel;
    }
    sendMessage(INTERNALS, MessageText(tr("VidraxModel(2)::fromXml(%1, %2)")).arg(name).arg(checkVersion ? 1 : 0));
    const QString tableVersion = modelVersions.value(objectName());
    const QString storedVersion = element.attribute(versionAttribute);
    bool rewrite = false;
    // A mismatch doesn't stop the reading: the values are applied as usual and resave is emitted
    // at the end.
    if (tableVersion != storedVersion && checkVersion) {
        sendMessage(INTERNALS, MessageText(tr("There's a version mismatch for %1: %2 vs %3, Vidrax will the file/defaults."))
                                   .arg(name, tableVersion, storedVersion));
        rewrite = true;
    }
    m_version = tableVersion;
    // What is still pending from before would otherwise be announced as a change of this read.
    m_pendingChanges.clear();

    bool applied = false;
    bool preferBitrate = false;
    QList<QPair<QString, QString>> secretsFound;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement data = node.toElement();
        const QString fieldName = data.attribute(nameAttribute);
        if (!m_excludedFields.isEmpty() && m_excludedFields.contains(fieldName))
            continue;
        // Depends on the order in the file: once preferBitrate has been read as "true", a
        // targetSize after it is ignored, while one before it has been set already.
        if (preferBitrate && fieldName == QLatin1String("targetSize"))
            continue;
        if (isSecretField(fieldName)) {
            // Never a default: the secret must not live on in a second place.
            const QString secret = data.attribute(valueAttribute).trimmed();
            // Only collected here; handing over waits until the other fields are set and
            // announced. An empty secret is ignored, so it can't replace one stored earlier.
            if (!secret.isEmpty()) {
                applied = true;
                secretsFound << qMakePair(fieldName, secret);
            }
            continue;
        }
        if (!fieldPropertyNames(fieldName).contains(QLatin1String("value")))
            continue;
        const QString text = data.attribute(valueAttribute).trimmed();
        if (fieldName == QLatin1String("preferBitrate") && text == QLatin1String("true"))
            preferBitrate = true;
        applied = true;
        const QVariant before = getValue(fieldName);
        QVariant held;
        set(fieldName, QStringLiteral("value"), QVariant(text), &held);
        // A choice written in another case is read as the choice: the field
        // holds it as the program writes it.
        const QString taken = held.toString().trimmed();
        // If the field held "slow", the file says "fats" and held comes back as "medium", the
        // field is set to "slow" again; "Medium" read as "medium" passes. An empty text never
        // counts as refused.
        if (!text.isEmpty() && taken.compare(text, Qt::CaseInsensitive) != 0) {
            // The field refused the text (or fell back to its first choice):
            // the value it held stands (at start-up the built-in one), and
            // the user learns which. A tool path names its refusal itself.
            // A service that rewrites a value the field took (an addition
            // without its file options) names that itself and keeps its part.
            set(fieldName, QStringLiteral("value"), before);
            // Read after the restore, so the message shows the value now in force.
            const QString kept = getValue(fieldName).toString().trimmed();
            const QString source = sourceFile.isEmpty() ? objectName() : sourceFile;
            if (qobject_cast<const VidraxToolPathField *>(field(fieldName)))
                continue;
            if (kept == getDefault(fieldName).toString().trimmed())
                sendMessage(ERROR, MessageText(tr("%1: the value \"%2\" of %3 can't be read; the built-in value "
                                                  "\"%4\" is used."))
                                       .arg(source, text, fieldName, kept));
            else
                sendMessage(ERROR, MessageText(tr("%1: the value \"%2\" of %3 can't be read; it stays \"%4\"."))
                                       .arg(source, text, fieldName, kept));
            continue;
        }
        // A refused text never gets here and so can't become the default. The default takes the
        // field's spelling, but an empty text is stored as empty whatever the field holds.
        if (setDefault)
            set(fieldName, QStringLiteral("default"), QVariant(text.isEmpty() ? text : taken));
    }

    if (m_pendingChanges.isEmpty()) {
        sendMessage(INTERNALS, QStringLiteral(" -> (fromXml) no changes"));
    } else if (applied) {
        // Copied and cleared before the call, so whatever announceChanges sets off starts with an
        // empty set.
        const QSet<QString> changes = m_pendingChanges;
        m_pendingChanges.clear();
        announceChanges(changes);
    }

    // Secrets leave the file only after the protected storage has them.
    const QString modelName = objectName();
    for (const auto &secret : secretsFound) {
        const QString fieldName = secret.first;
        // The callback holds copies and not the model, so it doesn't need this function's
        // variables once it runs. When storing failed the file keeps the secret, which would
        // otherwise be lost.
        takeSecretFromFile(fieldName, secret.second, [sourceFile, modelName, fieldName](bool stored) {
            if (!stored || sourceFile.isEmpty())
                return;
            if (!ModelXml::removeStoredValues(sourceFile, modelName, QStringList{fieldName}))
                sendMessage(ERROR, MessageText(QCoreApplication::translate("VidraxModel",
                                                               "Couldn't rewrite %1 without the stored value of %2."))
                                       .arg(sourceFile, fieldName));
        });
    }

    // Emitted last, when the fields hold the values read. Applied is returned even if some texts
    // were refused or nothing changed.
    if (rewrite)
        emit resave(objectName());
    return ModelXml::Applied;
}
