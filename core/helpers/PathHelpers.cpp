/*
 * Takes path texts apart, quotes them, builds output names from them and does the related disk
 * work. Most functions first strip quotes with unquotePath and then make the path absolute, and
 * several look at the disk, so the same text can give another answer once a folder of that name
 * exists. generateOutputFileName ties the parts together: it reads the tags out of a name, checks
 * the folder and has buildIntermediateFileName put the new name together. Failures come back as
 * empty texts, false or the autoShortenNeeded() text.
 */
#include "core/helpers/PathHelpers.h"

#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QChar quoteChar = QLatin1Char('"');
const QChar separator = QLatin1Char('/');

QString nativeSeparators(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A text that is exactly one argument quoted the way CommandText quotes it;
// *argument receives that argument.
bool isQuotedArgument(const QString &text, QString *argument)
{
    if (text.size() < 2 || !text.startsWith(quoteChar) || !text.endsWith(quoteChar))
        return false;
    QString error;
    const QStringList arguments = CommandText::splitArguments(text, &error);
    // Quoting the argument again and comparing proves that the text is exactly what
    // CommandText::quote would write. A text that merely starts and ends with quotes, such as two
    // quoted arguments in a row, is turned down here.
    if (!error.isEmpty() || arguments.size() != 1 || CommandText::quote(arguments.first()) != text)
        return false;
    *argument = arguments.first();
    return true;
}

bool isExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Folders whose removal would wipe out far more than a working folder.
bool isProtectedFolder(const QString &path)
{
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return cleaned == QDir::rootPath() || cleaned == QDir::cleanPath(QDir::homePath());
}

// Deletes what the folder holds; links are deleted as links.
void removeContents(const QString &folder)
{
    // Hidden and System are needed for a complete list: without them dot files, sockets or
    // dangling links would stay behind, and rmdir fails on a folder that is not empty.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so the link test keeps the recursion from emptying a folder that
        // lies outside this one.
        if (entry.isDir() && !entry.isSymLink()) {
            removeContents(entry.absoluteFilePath());
            QDir().rmdir(entry.absoluteFilePath());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

// The latest position at which the expression matches, trying every start
// from the end backwards (matches may overlap); -1 when there is none.
int lastMatchStart(const QRegularExpression &expression, const QString &text)
{
    // A plain search would return the leftmost match. For "a_9_1_2_3_4_5" and a pattern of five
    // "_number" groups it would give 1, while this loop gives 3, the start of "_1_2_3_4_5". The
    // match is anchored at its start only and need not reach the end of the text.
    for (int start = text.size() - 1; start >= 0; --start) {
        if (expression.match(text, start, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchoredMatchOption).hasMatch())
            return start;
    }
    return -1;
}

} // namespace

QString quotePath(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QString error;
    // Unquoting first makes the call repeatable: quoting an already quoted path gives the same
    // text again.
    const QString quoted = CommandText::quote(unquotePath(trimmed), &error);
    // A null text marks the failure, and the reason is in error.
    if (quoted.isNull()) {
        sendMessage(ERROR, error);
        return QString();
    }
    return quoted;
}

QString unquotePath(const QString &path)
{
    QString text = path.trimmed();
    QString argument;
    // The strict form is tried first, because splitting undoes whatever quoting did inside the
    // text; the fallback below only cuts quotes off the ends.
    if (isQuotedArgument(text, &argument))
        return argument;
    // A half-quoted text loses its opening quote; a closing quote without an
    // opening one belongs to the name (a Linux file name may end in one).
    if (text.startsWith(quoteChar)) {
        text.remove(0, 1);
        if (text.endsWith(quoteChar))
            text.chop(1);
    }
    return text;
}

QString getWholeFileName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = relativeToAbsolutePath(unquotePath(path));
    // A path that names an existing folder has no file name, even without a trailing separator.
    if (isExistingFolder(absolute))
        return QString();
    const QString native = nativeSeparators(absolute);
    if (native.endsWith(separator))
        return QString();
    return nativeSeparators(unquotePath(native.mid(native.lastIndexOf(separator) + 1)));
}

QString getFileName(const QString &path)
{
    sendMessage(TOOLS, QStringLiteral(" get file name"), path);
    const QString unquoted = unquotePath(path);
    if (unquoted.isEmpty())
        return QString();
    const QString absolute = relativeToAbsolutePath(unquoted);
    if (isExistingFolder(absolute))
        return QString();
    QString name = getWholeFileName(absolute);
    sendMessage(TOOLS, QStringLiteral("  getWholeFileName"), name);
    // Only the last extension goes: "archive.tar.gz" becomes "archive.tar".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    sendMessage(TOOLS, QStringLiteral(" -> file name"), name);
    return name;
}

QString directoryOfPath(const QString &path)
{
    const int last = path.lastIndexOf(separator);
    if (last < 0)
        return QString();
    return nativeSeparators(path.left(last));
}

QString withoutTrailingSeparator(const QString &path)
{
    QString native = nativeSeparators(unquotePath(path).trimmed());
    if (native.isEmpty())
        return QString();
    // Without a trailing separator the argument goes back exactly as given, with its quotes and
    // outer blanks.
    if (!native.endsWith(separator))
        return path;
    // The root alone becomes an empty text, so that a caller adding a separator and a name gets
    // "/name" and not "//name".
    if (native.size() == 1)
        return QString();
    native.chop(1);
    return native;
}

QString getFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // The first input of a multi-input text is cut off before unquoting, so
    // that quotes around each input are handled like quotes around one.
    QString first = path;
    const int position = first.indexOf(CommandText::fieldSeparator());
    if (position >= 0)
        first.truncate(position);
    const QString absolute = relativeToAbsolutePath(unquotePath(first));
    // An existing folder is its own answer; for anything else the last part is taken as a file
    // name and cut off.
    if (isExistingFolder(absolute))
        return withoutTrailingSeparator(absolute);
    return directoryOfPath(absolute);
}

QString getFileSuffix(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString unquoted = unquotePath(path);
    const int dot = unquoted.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString suffix = unquoted.mid(dot + 1);
    // A longer ending is not treated as an extension: "name.backup" gives "backup", while
    // "name.original" gives an empty text.
    return suffix.size() <= 6 ? suffix.toLower() : QString();
}

QString withoutExtension(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot has to lie behind the last slash. In "/a.b/movie" the dot is at 2 and the slash at
    // 4, so the path stays whole.
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path;
}

int fileNameStart(const QString &path)
{
    // Without a slash, lastIndexOf gives -1 and the name starts at 0; for a path ending in a slash
    // the result is the length of the text.
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

QString replacedInFileName(const QString &path, const QString &from, const QString &to, Qt::CaseSensitivity cs)
{
    const int start = fileNameStart(path);
    return path.left(start) + path.mid(start).replace(from, to, cs);
}

QString withNewBeforeExtension(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot directly behind the slash starts a hidden file's name, so the whole path is the base
    // and the extension is empty.
    const int end = dot > slash + 1 ? dot : int(path.size());
    QString base = path.left(end);
    const QString extension = path.mid(end);
    // The next free name counts on rather than stacking: movie_new,
    // movie_new_2, movie_new_3.
    static const QRegularExpression counted(QStringLiteral("_new(?:_(\\d+))?$"));
    // The count is read from the name alone, and because the match sits at the end of the base,
    // chopping its length removes exactly that count.
    const QRegularExpressionMatch match = counted.match(base.mid(slash + 1));
    if (!match.hasMatch())
        return base + QLatin1String("_new") + extension;
    bool numeric = false;
    const int number = match.captured(1).toInt(&numeric);
    base.chop(match.capturedLength());
    // "movie_new" captures no digits, so it goes on with 2; "movie_new_2" captures 2 and becomes
    // "movie_new_3".
    return base + QLatin1String("_new_") + QString::number(numeric ? number + 1 : 2) + extension;
}

qint64 fileSize(const QString &path)
{
    const QString unquoted = unquotePath(path).trimmed();
    if (path.isEmpty() || unquoted.isEmpty())
        return 0;
    const QFileInfo info(relativeToAbsolutePath(unquoted));
    // A folder gives 0 as well, and an empty file cannot be told from a missing one by this
    // result.
    return info.isFile() ? info.size() : 0;
}

bool folderExists(const QString &path)
{
    // Lets the empty folder text that getFolder can return pass the checks in
    // generateOutputFileName.
    if (path.isEmpty())
        return true;
    return isExistingFolder(nativeSeparators(relativeToAbsolutePath(path)));
}

bool pathExists(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QString absolute = relativeToAbsolutePath(path);
    return !absolute.isEmpty() && QFileInfo::exists(absolute);
}

void toShortPathName(QString &path)
{
    sendMessage(PROCESSING, QStringLiteral(" asking windows for short name for"), path);
    path = Platform::shortPathName(path);
    sendMessage(TOOLS, QStringLiteral(" -> shortened"), path);
}

QString shortFileName(const QString &path)
{
    // There are no short names here, and a tool can open every name as it
    // stands, so the path is the answer whether or not the file exists yet.
    sendMessage(PROCESSING, QStringLiteral("shortFileName for"), path);
    if (path.isEmpty())
        return QString();
    const QString result = nativeSeparators(unquotePath(path));
    sendMessage(PROCESSING, QStringLiteral("-> shortened name"), result);
    return result;
}

// Chooses by the shape of the name. A tail of five "_number" groups leads to a rebuilt name with
// fresh tags, a name ending in a job marker is cut down to tags and marker, and a name ending in
// four groups returns unchanged. Any other name is returned only if the file exists. Callers have
// to compare the result with autoShortenNeeded(), which stands for failure here.
QString generateOutputFileName(const QString &path)
{
    sendMessage(PROCESSING, QStringLiteral("creating new filename for"), path);
    // A delay text that is no number counts as 0.
    const int delay = grabDelayFromFilename(path).toInt(nullptr, 10);
    const QString audioId = grabAudioIdFromFilename(path);
    const QString language = grabLanguageFromFilename(path);
    const QString stretch = grabMkvStrecthFromFilename(path);
    const QString internalId = grabInternalIdFromFilename(path);
    const QString wholeName = getWholeFileName(path);
    const QString name = getFileName(path);
    const QString suffix = getFileSuffix(path);
    QString folder = getFolder(path);

    sendMessage(PROCESSING, QStringLiteral(" path"), folder);
    // toShortPathName overwrites its argument, so the folder is kept here as the fallback for a
    // shortened form that does not exist.
    const QString givenFolder = folder;
    toShortPathName(folder);
    if (!folderExists(folder)) {
        sendMessage(PROCESSING, folder + QStringLiteral(" doesn't exist will use ") + givenFolder
                                    + QStringLiteral(" instead."));
        folder = givenFolder;
    }
    if (!folderExists(folder)) {
        sendMessage(ERROR, MessageText(QObject::tr("Generated path %1 for %2 does not exist!")).arg(folder, path));
        return autoShortenNeeded();
    }

    static const QRegularExpression numberTail(
        QStringLiteral("_[0-9]*_[0-9]*_[0-9]*_[0-9]*_[0-9]*"));
    // The last possible start is wanted: should the name itself hold further numbers before the
    // five groups, they stay in the head. Each group may also have no digits, since the pattern
    // asks only for the underscores.
    const int tailPosition = lastMatchStart(numberTail, name);
    if (tailPosition >= 0)
        return buildIntermediateFileName(name, tailPosition, delay, language, audioId, stretch,
                                         internalId, suffix, folder);

    // The order of the two markers does not matter, as a name ending in "_SUBJOBID" does not end
    // in "_JOBID".
    for (const QString &marker : {QStringLiteral("_JOBID"), QStringLiteral("_SUBJOBID")}) {
        if (!name.endsWith(marker))
            continue;
        // Only the marker and the extension survive of the name; the tags go
        // in front of them, so that later steps still read delay, language
        // and ids from the shortened name.
        QString tags;
        appendNameTags(delay, tags, language, audioId, stretch, internalId);
        // Taken from the whole name so that the extension comes along: "movie_JOBID.mkv" leaves
        // "_JOBID.mkv".
        const QString shortName = tags + wholeName.mid(wholeName.lastIndexOf(marker));
        return nativeSeparators(folder + separator + shortName);
    }

    static const QRegularExpression fourNumbers(QStringLiteral("_[0-9]*_[0-9]*_[0-9]*_[0-9]*$"));
    if (!fourNumbers.match(name).hasMatch()) {
        if (QFileInfo::exists(path)) {
            sendMessage(INFO, QStringLiteral("this might be a bug,..."));
            return path;
        }
        sendMessage(PROCESSING,
                    MessageText(QStringLiteral("%1 does not exist and contains not enough job or subjob id,...")).arg(path));
        return autoShortenNeeded();
    }
    return path;
}

// Splits the name at the given position, renews the tags in the front part and puts the number
// tail back unchanged. The position must be an offset into this same name, as lastMatchStart
// delivers it.
QString buildIntermediateFileName(const QString &name, int numberTailPosition, int delay,
                                  const QString &language, const QString &audioId,
                                  const QString &stretch, const QString &internalId,
                                  const QString &extension, const QString &folder)
{
    const QString tail = name.mid(numberTailPosition);
    sendMessage(TOOLS, QStringLiteral("  subJobNumber"), name);
    QString head = name.left(numberTailPosition);
    sendMessage(TOOLS, QStringLiteral("  name without subJobNumber"), head);
    // The old tags must go before the new ones are added, or each pass over a name would add
    // another set.
    removeNameTags(head);
    appendNameTags(delay, head, language, audioId, stretch, internalId);
    QString result = folder;
    // An empty folder adds no separator, which would otherwise place the file in the root.
    if (!folder.isEmpty())
        result += separator;
    result += head + tail + QLatin1Char('.') + extension;
    return nativeSeparators(result);
}

bool removeDirectoryRecursively(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QString folder = nativeSeparators(relativeToAbsolutePath(unquotePath(path)));
    if (folder.isEmpty())
        return true;
    // This check has to come before anything is deleted, and it works on the absolute, cleaned
    // path, so a relative spelling or ".." does not get round it.
    if (isProtectedFolder(folder)) {
        sendMessage(ERROR, MessageText(QObject::tr("Refusing to delete the folder %1.")).arg(folder));
        return false;
    }
    const QFileInfo info(folder);
    // A link in place of the folder goes as a link; what it points to stays.
    if (info.isSymLink())
        return QFile::remove(folder);
    removeContents(folder);
    // Failures on single entries are not reported by removeContents; they show here, because rmdir
    // refuses a folder that still holds something.
    return QDir().rmdir(folder);
}

QStringList collectFilesBySuffix(const QString &folder, const QString &extension, int mode)
{
    sendMessage(PROCESSING, QStringLiteral("collecting files from %1 which end with").arg(folder), extension);
    QStringList result;
    if (mode == 2 && extension.isEmpty()) {
        sendMessage(PROCESSING, QStringLiteral(" -> file count"), 0);
        return result;
    }
    // The list comes in no particular order, and hidden files are left out because the filter does
    // not ask for them.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        // suffix() is the part behind the last dot, so "a.tar.gz" matches "gz" but not "tar.gz".
        if (!extension.isEmpty() && file.suffix().compare(extension, Qt::CaseInsensitive) != 0)
            continue;
        QString entry;
        switch (mode) {
        case 0: entry = file.completeBaseName(); break;
        case 1: entry = file.fileName(); break;
        case 2: entry = folder + separator + file.fileName(); break;
        // An unknown mode leaves every entry empty, and the result with it.
        default: break;
        }
        if (!entry.isEmpty())
            result << entry;
    }
    sendMessage(PROCESSING, QStringLiteral(" -> file count"), result.size());
    return result;
}

QString nativeSeparatorInputs(const QString &inputs)
{
    // Empty parts are kept so that each input stays at its position in the joined text.
    QStringList parts = inputs.split(CommandText::fieldSeparator(), Qt::KeepEmptyParts);
    for (QString &part : parts)
        part = nativeSeparators(part);
    return parts.join(CommandText::fieldSeparator());
}

void concatenationInputs(const QString &input, QStringList inputs, QString &inputsText,
                         QString &namesText, const QString &toolVersion)
{
    // From this version on the list of inputs is not looked at.
    if (versionIsAtLeast207(toolVersion)) {
        inputsText = input;
        namesText = getFileName(input);
        return;
    }
    // Both outputs are built by appending, so leftovers of the caller have to go; an empty list
    // leaves both empty.
    inputsText.clear();
    namesText.clear();
    for (int i = 0; i < inputs.size(); ++i) {
        if (i > 0) {
            inputsText += QStringLiteral(" + ");
            namesText += QLatin1Char('+');
        }
        inputsText += quotePath(inputs.at(i));
        // For "/v/a.mkv" and "/v/b.mkv" the names become "a+b", with the quoted paths joined in
        // the same order.
        namesText += getFileName(inputs.at(i));
    }
}
