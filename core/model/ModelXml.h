#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// The stored form of a settings model: one "VidraxModel" element with one
// "VidraxData" element (name, value) per stored field. A file holds either
// one model element as its document element, or a "VidraxGlobalProfile"
// document element with several model elements below it.
namespace ModelXml {

// Results of VidraxModel::fromXml.
enum ReadResult : int {
    Applied = 0,
    WrongModel = -1,     // the element names another model
    NoFile = -10,
    CannotOpen = -11,
    NotXml = -12,
    NotInProfile = -13,  // a global profile without an element for this model
};

inline const QString modelElementName() { return QStringLiteral("VidraxModel"); }
inline const QString globalProfileElementName() { return QStringLiteral("VidraxGlobalProfile"); }
inline const QString dataElementName() { return QStringLiteral("VidraxData"); }

// The field names in the order the XML form writes them: Qt's case-sensitive
// text order, with "subPixelPrecision" moved to the end.
QStringList storedFieldOrder(QStringList names);

// The document as text, indented by one blank per level like
// QDomDocument::toString(1), but with every element's attributes in name
// order. QDom writes attributes in the order of a per-process seeded hash,
// so its text of one and the same document differs from run to run; stored
// forms that are compared or must reproduce byte for byte use this text.
QString xmlText(const QDomDocument &document);

// Removes the values of the given fields from the model element of modelName
// in the file at path and saves it again; false when the file could not be
// read or saved (the file then stays as it was). True without a write when
// nothing had to be removed.
bool removeStoredValues(const QString &path, const QString &modelName, const QStringList &fields);

} // namespace ModelXml
