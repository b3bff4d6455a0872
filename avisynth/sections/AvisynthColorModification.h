#pragma once

#include "avisynth/sections/FilterSection.h"

// The colour filters of the script (HDRAGC, Tweak, Levels, RGBAdjust, in
// this order) and the ColorMatrix conversion right after the source lines.
class AvisynthColorModification : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // True when at least one colour filter's line was written.
    bool add(QStringList &script, const QString &clip);
    // True when the ColorMatrix line was written.
    bool addColorMatrix(QStringList &script, const QString &clip);

    // Set when the source lines load the input through DGDecode.
    void setUseDGDecode(bool use) { m_useDGDecode = use; }
    bool useDGDecode() const { return m_useDGDecode; }

private:
    bool addHdragc(QStringList &script, const QString &clip);
    bool addTweak(QStringList &script, const QString &clip);
    bool addLevels(QStringList &script, const QString &clip);
    bool addRgbAdjust(QStringList &script, const QString &clip);
    // A filter line enclosed by SeparateFields() and Weave() for a clip the
    // script keeps interlaced.
    void appendFieldWise(QStringList &script, const QString &clip, const QString &interlaced,
                         const FilterLine &filter);

    bool m_useDGDecode = false;
};
