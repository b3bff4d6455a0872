#pragma once

class QDomDocument;
class QDomElement;

// The head of a 3GPP timed-text (TTXT) document as MP4Box reads it: the XML
// declaration (version 1.0, UTF-8), the comment "GPAC 3GPP Text Stream" and
// the root "TextStream" (version 1.1), which is returned and also stored in
// element.
QDomElement writeTtxtHeader(QDomElement &element, QDomDocument &document);
