#pragma once

#include <QString>
#include <QStringList>

// Paths travel through the program as texts and reach tools inside command
// texts. Every function here accepts a path with or without surrounding
// double quotes, and most accept the program-relative form "./name"
// (relativeToAbsolutePath). Separators are "/"; a backslash is an ordinary
// character of a Linux file name. None throws: an unusable input gives an
// empty text, 0 or false.

// A multi-input text joins several input paths with " :*: "
// (CommandText::fieldSeparator()); the first is the main input.

// Stands in for a path that could not be shortened.
inline QString autoShortenNeeded() { return QStringLiteral("AUTOSHORTEN-NEEDED"); }

// The path as one quoted argument of a command text (CommandText::quote):
// whatever it holds, it splits back to exactly that path. Surrounding quotes
// of an already quoted path are not doubled; an empty or all-blank text gives
// an empty text, and so does a path that no command text can carry (a line
// break or NUL), which is reported as an ERROR.
QString quotePath(const QString &path);
// The trimmed path without its surrounding quotes; the exact inverse of
// quotePath.
QString unquotePath(const QString &path);

QString getFileName(const QString &path);        // file name without its last extension
QString getWholeFileName(const QString &path);   // file name with extension
QString getFolder(const QString &path);          // folder, no trailing separator
QString directoryOfPath(const QString &path);    // everything before the last separator
QString withoutTrailingSeparator(const QString &path);
QString getFileSuffix(const QString &path);      // lower case, at most 6 characters
QString withoutExtension(const QString &path);   // the path up to the last dot of its file name
// The next name to try for a taken one: "movie.mkv" -> "movie_new.mkv" ->
// "movie_new_2.mkv" -> "movie_new_3.mkv". "_new" goes before the file
// name's extension, or at the end of a name without one (a hidden file's
// leading dot is no extension); never into the folder part.
QString withNewBeforeExtension(const QString &path);
// The offset where the file-name part of a path (quoted or not) begins:
// a name is changed there, never in the folders above it.
int fileNameStart(const QString &path);
// Every "from" in the file-name part replaced by "to"; the folder part
// stays as it is.
QString replacedInFileName(const QString &path, const QString &from, const QString &to,
                           Qt::CaseSensitivity cs = Qt::CaseSensitive);

qint64 fileSize(const QString &path);            // 0 when there is no file
bool folderExists(const QString &path);          // true for an empty path
bool pathExists(const QString &path);            // file or folder; true for an empty path

// Short (8.3) path names do not exist here: the path stays as it is.
void toShortPathName(QString &path);
QString shortFileName(const QString &path);
QString generateOutputFileName(const QString &path);
QString buildIntermediateFileName(const QString &name, int numberTailPosition, int delay,
                                  const QString &language, const QString &audioId,
                                  const QString &stretch, const QString &internalId,
                                  const QString &extension, const QString &folder);

// Deletes a folder with everything in it, hidden entries included. Symbolic
// links are removed as links, never followed. The file-system root and the
// home folder are refused. True when the folder is gone or the path is empty.
bool removeDirectoryRecursively(const QString &path);

// Plain files of one folder (no links, no recursion) whose extension matches
// (case-insensitive; an empty extension matches all). Mode 0: names without
// the last extension, 1: names, 2: full paths (nothing for an empty extension).
QStringList collectFilesBySuffix(const QString &folder, const QString &extension, int mode);

// Every part of a multi-input text in native separators.
QString nativeSeparatorInputs(const QString &inputs);
inline QString splitInputs(const QString &inputs) { return nativeSeparatorInputs(inputs); }

// Inputs and names for joining sources: from tool version 2.0.7 on the input
// itself, before that the list's quoted paths joined by " + " and their names
// joined by "+".
void concatenationInputs(const QString &input, QStringList inputs, QString &inputsText,
                         QString &namesText, const QString &toolVersion);
