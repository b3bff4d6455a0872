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
    // The part's length as its header gives it; negative where it gives none.
    double seconds = -1;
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
    // The whole film's length: the input's and every following part's, as
    // their headers give them; negative where one of them gives none.
    double seconds = -1;
};

Chain followingParts(const QString &input);

// The analysis names the parts that follow a video stream's input under
// this key of the stream, in their order, for the job that joins them.
QString partsKey();
// The parts as that value holds them (each quoted), and read back; a null
// text where a path can't travel in it.
QString partsText(const QStringList &parts);
QStringList partsFromText(const QString &text);

} // namespace MatroskaLinks
