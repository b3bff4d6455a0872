#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The pieces of the Matroska muxing that are files rather than streams: the
// global tag XML, the cover picture and the source's attachments.

// The " --global-tags" (and cover) options; adds the tag file's GENERATE
// record to callList and its quoted path to cleanupList. Nothing for webm.
// A null text (with an ERROR) when a path cannot be carried.
QString generateMkvGlobalTagsPart(bool isWebm, const QStringList &containerTags, const QString &output,
                                  const QString &workFolder, QStringList &cleanupList, QStringList &callList,
                                  const MiscModelJobElement &misc);

// Title, genre, comment and cover path of the first container tag, trimmed;
// all empty without one.
void splitContainerTags(const QStringList &containerTags, QString &title, QString &genre, QString &comment,
                        QString &cover);

// The tag XML, its lines joined by " :*: " so that it can be the content of a
// GENERATE record. Names and values are XML-escaped; a value can never add a
// line or a record field.
QString generateMkvTagXml(bool hasTitle, const QString &title, bool hasGenre, const QString &genre,
                          bool hasComment, const QString &comment, const MiscModelJobElement &misc);

// Appends the cover as the attachment named "Cover". False when the path
// cannot be carried.
bool mkvCoverAttachment(bool hasCover, QString &text, const QString &coverPath);

// The ending of the folder below a job's folder for intermediate files that
// a sub-job extracts the source's attachments into ("<sub-job id>_attachments").
inline QString attachmentsFolderSuffix() { return QStringLiteral("_attachments"); }

// Appends one option group per attachment. Attachments are files an earlier
// sub-job extracted into one of the job's folders (jobFolders), directly or
// into its folder of attachments there; a path that leads anywhere else, or whose name is no plain base name, is refused, so a
// name stored in a source can neither reach nor delete another file. False
// (with an ERROR) when an attachment is refused.
bool mkvAttachmentPart(bool noAttachments, const QStringList &attachmentsToMux, const QStringList &jobFolders,
                       QStringList &cleanupList, QString &call);
