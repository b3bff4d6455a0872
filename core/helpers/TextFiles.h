#pragma once

#include <QString>

class DataNode;
class QDomDocument;

// Every text file of the program is written and read here. Written files get
// a UTF-8 byte-order mark and CR LF line ends, except AviSynth scripts and the
// index and timecode types (".avs", ".meta", ".qp", ".d2v": local code page,
// no mark, LF; ".idx": mark and CR LF, local code page; ".ttxt": UTF-8, no
// mark, LF). Paths may start with "./" (the program folder). Status codes:
// 0 for success (also when there was nothing to write), -1 for failure.

// Replaces the file atomically: the text goes to a temporary file beside it,
// which takes the old file's place only when everything was written. A failed
// save leaves the old file untouched.
int saveTextTo(const QString &text, const QString &path);
// Appends UTF-8 text without mark or line-end conversion (the debug file and
// the job reports grow through it); sends no messages.
int appendTextTo(const QString &text, const QString &path);
// The whole text of a file; "auto" decodes in the local code page unless a
// Unicode byte-order mark says otherwise, any other name picks that codec.
QString readTextFrom(const QString &path, const QString &codecName = QStringLiteral("auto"));

// XML written with an indentation of one blank per level.
// The document as text, indented by one blank, with every element's
// attributes in name order (Qt's DOM orders them differently from run to run,
// which would make equal documents compare unequal).
QString xmlDocumentText(const QDomDocument &document);
int saveXmlTo(const QDomDocument &document, const QString &path);
// An information tree as a "DataNode" document (used for diagnosis files).
QString dataNodeToXml(const DataNode *node);
int saveDataNode(const DataNode *node, const QString &path);
