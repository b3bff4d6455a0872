#pragma once

#include <QString>

// Whether a Matroska file's chapters hold an ordered edition, read from the
// file's own header (its Chapters element, before the first cluster), never
// from a pass over the file.
namespace MatroskaChapters {

enum class Edition {
    // Not a Matroska header, or no Chapters element before the first
    // cluster: where its chapters lie, if anywhere, is not read.
    NotKnown,
    // Chapters, in no ordered edition.
    Plain,
    // An edition whose chapters name the parts a player plays.
    Ordered
};

Edition editionOf(const QString &path);

} // namespace MatroskaChapters
