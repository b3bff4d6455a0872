#pragma once

#include <QString>

// The Matroska inputs of this run whose chapters hold an ordered edition
// (the parts of the file a player plays), as their analysis found them:
// an mkv made of such an input takes its chapters from the input itself,
// so that the edition stays as it is. A file is known by its identity, so
// one replaced since its analysis is no longer known as ordered.
namespace OrderedEditions {

void setOrdered(const QString &path, bool ordered);
bool isOrdered(const QString &path);

} // namespace OrderedEditions
