#pragma once

#include <QString>

class QDomDocument;

// What the 3GPP timed-text (".ttxt") writers share.

// Brings a subtitle time to HH:MM:SS.mmm in place: a one-digit hour gets its
// "0", a missing or short fraction is filled up to three digits. Longer
// fractions and any other text stay as they are; "," is not touched.
void normalizeTtxtTime(QString &time);

// Eight hexadecimal digits (red, green, blue, alpha) as the file writes a
// colour: the pairs separated by single blanks ("FF8000FF" -> "FF 80 00 FF").
QString formatTtxtColor(const QString &color);

// The document as the timed-text file holds it: every node on a line of its
// own, no indentation, a line feed after every line, attributes in name
// order. A text-node child stays on its element's line.
QString ttxtDocumentText(const QDomDocument &document);
