#pragma once

#include <QByteArray>
#include <QString>

// What ffprobe listed of an input at its opening (its streams and the
// packets of its first seconds): whoever needs the same of the same file
// later in this run (the result check, of its source) reads it here instead
// of probing the file again, where it holds all that is needed. A file
// changed since (size or time) has no listing.
namespace ProbeListings {

struct Listing
{
    // ffprobe's JSON: every stream's entries and tags, the format's name,
    // start and length, and each packet's stream, time, size, flags and
    // adler32 hash of its payload.
    QByteArray json;
    // How far from the first packet on it lists packets.
    double seconds = 0;
};

// program: the ffprobe that listed it; input: the file.
void keep(const QString &program, const QString &input, const Listing &listing);
bool find(const QString &program, const QString &input, Listing *listing);

} // namespace ProbeListings
