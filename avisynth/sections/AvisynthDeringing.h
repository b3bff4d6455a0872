#pragma once

#include "avisynth/sections/FilterSection.h"

// Two independent pieces of the script: the deringing filter (MosquitoNR,
// HQDeringmod or Undot) and the edge cleaner.
class AvisynthDeringing : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // True when a deringer's line was written.
    bool addDeringing(QStringList &script, const QString &clip);
    // True when the edge cleaner's line was written.
    bool addEdgeCleaner(QStringList &script, const QString &clip);

private:
    bool addMosquitoNR(QStringList &script, const QString &clip);
    bool addHQDering(QStringList &script, const QString &clip);
    bool addUndot(QStringList &script, const QString &clip);
};
