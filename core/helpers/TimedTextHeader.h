#pragma once

class QDomDocument;
class QDomElement;
class QString;

// The head of a 3GPP timed-text (TTXT) document as MP4Box reads it: the XML
// declaration (version 1.0, UTF-8), the comment "GPAC 3GPP Text Stream" and
// the root "TextStream" (version 1.1), which is returned and also stored in
// element.
QDomElement writeTtxtHeader(QDomElement &element, QDomDocument &document);

// One text sample description (name, justification, transparent back
// colour, no vertical text, fill, karaoke or scroll, automatic wrap),
// appended to parent.
QDomElement addTtxtSampleDescription(QDomDocument &document, QDomElement &parent,
                                     const QString &horizontalJustification,
                                     const QString &verticalJustification, const QString &name);
