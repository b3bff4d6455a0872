/*
 * Builds the parts of an mkvmerge call that concern whole files: global tags, cover and
 * attachments. The first container tag is split into title, genre, comment and cover; the texts
 * and the job's tag additions become XML that travels in a GENERATE record, while the call gets
 * the matching --global-tags option. Attachments take a separate route, where each path is checked
 * against the job's folders first because it is also listed for deletion. A failure can leave
 * entries already appended to the caller's lists, so call and lists belong together or not at all.
 */
#include "calls/muxing/MatroskaTagXml.h"

#include "calls/muxing/MatroskaMuxing.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/ProgramVersion.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QObject>

namespace {

// Structural line break while the XML is built. generateMkvTagXml exchanges it for the field
// separator at the end, which works because xmlText turns CR and LF inside values into references,
// leaving only the breaks between elements.
const QString lineEnd = QStringLiteral("\r\n");

// Tag text as XML character data. Besides the markup characters, line breaks
// become character references (a value never adds a line), characters XML
// cannot hold are dropped, and the record separators and the file-name
// placeholder are broken up by a reference, so a title can neither split the
// GENERATE record it travels in nor be rewritten by job creation.
QString xmlText(const QString &value)
{
    QString text;
    text.reserve(value.size() + 16);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': text += QStringLiteral("&amp;"); break;
        case '<': text += QStringLiteral("&lt;"); break;
        case '>': text += QStringLiteral("&gt;"); break;
        case '"': text += QStringLiteral("&quot;"); break;
        case '\'': text += QStringLiteral("&apos;"); break;
        case '\n': text += QStringLiteral("&#10;"); break;
        case '\r': text += QStringLiteral("&#13;"); break;
        case '\t': text += QStringLiteral("&#9;"); break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                text += c;
        }
    }
    // These replacements must follow the loop: run earlier, the ampersand of each inserted
    // reference would itself be escaped and show up as literal text in the tag.
    text.replace(QLatin1String(":*:"), QLatin1String(":&#42;:"));
    text.replace(QLatin1String("###"), QLatin1String("&#35;##"));
    text.replace(QLatin1String(":*,*:"), QLatin1String(":&#42;,*:"));
    text.replace(QLatin1String("_JOBID"), QLatin1String("&#95;JOBID"));
    return text;
}

// Names are escaped like values because tag additions bring their own names. An empty value still
// gives a complete element with an empty String.
QString simpleTag(const QString &name, const QString &value)
{
    return QStringLiteral("<Simple>") + lineEnd + QStringLiteral("<Name>") + xmlText(name) + QStringLiteral("</Name>")
        + lineEnd + QStringLiteral("<String>") + xmlText(value) + QStringLiteral("</String>") + lineEnd
        + QStringLiteral("</Simple>") + lineEnd;
}

// Yields the part after image/ of the cover's MIME type: both .jpg and .jpeg give jpeg, while an
// ending other than these and .png is used as it stands, so cover.webp gives image/webp.
QString coverSubtype(const QString &cover)
{
    if (cover.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || cover.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        return QStringLiteral("jpeg");
    if (cover.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QStringLiteral("png");
    return cover.mid(cover.lastIndexOf(QLatin1Char('.')) + 1);
}

// The mime option of an attachment; false for an ending without one.
bool attachmentMimeOption(const QString &path, QString &option)
{
    const QString ending = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (ending == QLatin1String("ttf"))
        option = QStringLiteral(" --attachment-mime-type \"application/x-truetype-font\"");
    else if (ending == QLatin1String("otf"))
        option = QStringLiteral(" --attachment-mime-type \"application/vnd.ms-opentype\"");
    else if (ending == QLatin1String("ttc"))
        option = QStringLiteral(" --attachment-mime-type application/octet-stream");
    else if (ending == QLatin1String("jpg"))
        option = QStringLiteral(" --attachment-mime-type image/jpeg");
    else if (ending == QLatin1String("png"))
        option = QStringLiteral(" --attachment-mime-type image/png");
    else if (ending == QLatin1String("nfo"))
        option = QStringLiteral(" --attachment-mime-type text/plain");
    else
        return false;
    return true;
}

// The attachment's path when it is a plain file name inside one of the
// job's folders: directly, or in the folder of attachments a sub-job of the
// job extracted them into ("<sub-job id>_attachments"); empty otherwise.
QString attachmentInJobFolder(const QString &attachment, const QStringList &jobFolders)
{
    // With the job folder /tmp/job, /tmp/job/a.ttf matches directly. For
    // /tmp/job/7_attachments/a.ttf the folder is /tmp/job/7_attachments and the parent /tmp/job,
    // so it is accepted through the parent; /tmp/job/sub/a.ttf matches neither way.
    const QString path = unquotePath(attachment);
    // A clean absolute path has no "." or ".." steps that could lead out.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return QString();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    // A file directly below the root has its only slash at index 0, where left(0) would give an
    // empty folder, so the root is spelled out here and for the parent.
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    const int folderSlash = folder.lastIndexOf(QLatin1Char('/'));
    const QString folderName = folder.mid(folderSlash + 1);
    const QString parent = folderSlash <= 0 ? QStringLiteral("/") : folder.left(folderSlash);
    // The size test demands something before the suffix, so a folder called just _attachments does
    // not count.
    const bool attachmentsFolder = folderName.size() > attachmentsFolderSuffix().size()
                                   && folderName.endsWith(attachmentsFolderSuffix());
    for (const QString &jobFolder : jobFolders) {
        const QString cleaned = unquotePath(jobFolder);
        if (cleaned.isEmpty())
            continue;
        const QString own = QDir::cleanPath(cleaned);
        if (own == folder || (attachmentsFolder && own == parent))
            return path;
    }
    return QString();
}

} // namespace

void splitContainerTags(const QStringList &containerTags, QString &title, QString &genre, QString &comment,
                        QString &cover)
{
    sendMessage(JOBS, QStringLiteral("splitContainerTags"), containerTags);
    // Only the first tag is read, and its field 0 is skipped: x;My Film;Drama;;/c.png gives the
    // title My Film, the genre Drama, no comment and the cover /c.png. Missing fields come out
    // empty, so none of the out parameters keeps an old value.
    const QStringList fields = containerTags.value(0).split(QLatin1Char(';'));
    title = fields.value(1).trimmed();
    genre = fields.value(2).trimmed();
    comment = fields.value(3).trimmed();
    cover = fields.value(4).trimmed();
}

QString generateMkvTagXml(bool hasTitle, const QString &title, bool hasGenre, const QString &genre,
                          bool hasComment, const QString &comment, const MiscModelJobElement &misc)
{
    sendMessage(JOBS, QStringLiteral("called generateMkvTagXml,.."));
    QString xml = QStringLiteral("<Tags>") + lineEnd + QStringLiteral("<Tag>") + lineEnd;
    if (hasTitle)
        xml += simpleTag(QStringLiteral("Title"), title);
    if (hasGenre)
        xml += simpleTag(QStringLiteral("Genre"), genre);
    if (hasComment)
        xml += simpleTag(QStringLiteral("Comment"), comment);
    xml += simpleTag(QStringLiteral("Encoding Gui"), QStringLiteral("Vidrax ") + programVersion());
    sendMessage(JOBS, QStringLiteral(" -> basic tags:\r\n") + xml);
    for (const QString &entry : misc.tagAdditionValue.split(CommandText::listSeparator(), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QStringLiteral(" <> "));
        const QString name = parts.value(0);
        // An addition without a value is still a tag, with an empty value.
        const QString value = parts.value(1);
        // A title, genre or comment passed in wins over an addition for the same thing. The test
        // looks at the beginning of the name and ignores case, so with a title set, additions
        // called TITLE or Title sort are dropped; without one both are kept.
        if ((hasTitle
             && (name.startsWith(QLatin1String("Title"), Qt::CaseInsensitive)
                 || name.startsWith(QLatin1String("Movie name"), Qt::CaseInsensitive)))
            || (hasGenre && name.startsWith(QLatin1String("Genre"), Qt::CaseInsensitive))
            || (hasComment && name.startsWith(QLatin1String("Description"), Qt::CaseInsensitive)))
            continue;
        xml += simpleTag(name, value);
    }
    xml += QStringLiteral("</Tag>") + lineEnd + QStringLiteral("</Tags>");
    sendMessage(JOBS, QStringLiteral(" -> finished tags:\r\n") + xml);
    return xml.replace(lineEnd, CommandText::fieldSeparator());
}

bool mkvCoverAttachment(bool hasCover, QString &text, const QString &coverPath)
{
    if (!hasCover)
        return true;
    // mkvmerge applies attachment options to the next --attach-file, so the type and the name have
    // to stand before the path.
    return appendPlainValue(text, QStringLiteral(" --attachment-mime-type "),
                            QStringLiteral("image/") + coverSubtype(coverPath))
        && appendQuotedPath(text, QStringLiteral(" --attachment-name Cover --attach-file "), coverPath);
}

QString generateMkvGlobalTagsPart(bool isWebm, const QStringList &containerTags, const QString &output,
                                  const QString &workFolder, QStringList &cleanupList, QStringList &callList,
                                  const MiscModelJobElement &misc)
{
    sendMessage(JOBS, QStringLiteral("mkv global tags..."));
    if (isWebm) {
        sendMessage(LOG, QObject::tr("Ignoring video tags since webm doesn't support them!"));
        return QStringLiteral("");
    }
    QString title;
    QString genre;
    QString comment;
    QString cover;
    splitContainerTags(containerTags, title, genre, comment, cover);
    // The option, the clean-up entry and the GENERATE record must all use this one path; otherwise
    // mkvmerge would look for a file that is not the one written.
    const QString tagFile = plannedFilePath(workFolder, output, QStringLiteral("_JOBID.tag.xml"));
    if (tagFile.isEmpty())
        return QString();
    QString text;
    if (!appendQuotedPath(text, QStringLiteral(" --global-tags "), tagFile))
        return QString();
    cleanupList << quotePath(tagFile);
    const QString xml =
        generateMkvTagXml(!title.isEmpty(), title, !genre.isEmpty(), genre, !comment.isEmpty(), comment, misc);
    callList << QStringLiteral("GENERATE") + CommandText::fieldSeparator() + tagFile + CommandText::fieldSeparator()
            + xml;
    // Here the record and the clean-up entry are already in the lists; a null result because of
    // the cover does not take them back.
    if (!mkvCoverAttachment(!cover.isEmpty(), text, cover))
        return QString();
    sendMessage(JOBS, QStringLiteral("adding"), text);
    return text;
}

bool mkvAttachmentPart(bool noAttachments, const QStringList &attachmentsToMux, const QStringList &jobFolders,
                       QStringList &cleanupList, QString &call)
{
    sendMessage(JOBS, QStringLiteral("mkvAttachmentPart,..."));
    if (noAttachments) {
        sendMessage(JOBS, QStringLiteral(" no attachments from source,..."));
        return true;
    }
    sendMessage(JOBS, QStringLiteral(" attachments"), attachmentsToMux);
    QStringList attachmentFolders;
    for (const QString &attachment : attachmentsToMux) {
        const QString path = attachmentInJobFolder(attachment, jobFolders);
        // One refused path fails the whole part, although options and clean-up entries of earlier
        // attachments have already been added.
        if (path.isEmpty()) {
            sendMessage(ERROR, QObject::tr("Refusing the attachment %1: it is no file of this job's folder.")
                                   .arg(attachment));
            return false;
        }
        // An unknown ending is reported but does not stop the muxing: the file is then attached
        // without a MIME option.
        QString option;
        if (attachmentMimeOption(path, option))
            call += option;
        else
            sendMessage(ERROR, QObject::tr("Unknown attachment type for %1.").arg(path) + QLatin1Char('\n')
                                   + QObject::tr("Please report this, so that it can be fixed."));
        if (!appendQuotedPath(call, QStringLiteral(" --attach-file "), path))
            return false;
        // Listed for deletion, which is why only paths accepted by attachmentInJobFolder may get
        // this far.
        cleanupList << quotePath(path);
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        if (folder.endsWith(attachmentsFolderSuffix()) && !attachmentFolders.contains(folder))
            attachmentFolders << folder;
    }
    // The folder the sub-job made for them goes once they are gone.
    for (const QString &folder : qAsConst(attachmentFolders))
        cleanupList << quotePath(folder);
    return true;
}
