#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A Matroska film split into linked parts (mkvmerge --split --link): each
// part's segment names the part before and after it by its segment UID.
// Read from each file's own header (its Info element, before the first
// cluster), never from a pass over a file.
namespace MatroskaLinks {

struct Segment
{
    bool read = false; // the file's header was read and holds an Info element
    QByteArray uid;
    QByteArray previous;
    QByteArray next;
};

Segment readSegment(const QString &path);

// The parts that follow input, found among the Matroska files beside it by
// the UIDs each part names, in their order. missing names the first part
// that is not there (its UID, in hex) when the chain breaks; empty when the
// input links no next part or every part was found.
struct Chain
{
    QStringList following;
    QString missing;
};

Chain followingParts(const QString &input);

} // namespace MatroskaLinks
