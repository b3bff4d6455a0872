#pragma once
// One range of frames to keep, as the cut list writes it: "a-b", the first
// and the last kept frame.

#include <QString>

struct CutRange
{
    int first = 0;
    int last = 0;

    // Both ends are decimal digits and nothing else (no sign, no blanks), so a
    // range that reads back is exactly two numbers joined by "-".
    static bool parse(const QString &text, CutRange *range);
    bool overlaps(const CutRange &other) const { return first <= other.last && other.first <= last; }
};
