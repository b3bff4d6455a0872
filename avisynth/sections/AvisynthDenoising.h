#pragma once

#include "avisynth/sections/FilterSection.h"

// The denoiser of a script (dfttest, FFT3DFilter, FFT3DGPU, VagueDenoiser,
// Deen or Deathray) and the chroma and rainbow cleaners (Cnr2, Bifrost,
// DeRainbow, CCD, vinverse). Each entry is independent: the generator calls
// it at its place in the filter order and counts a true result as a filter
// of the script. Like every section it is handed the generator's flags
// before a script and its colour-sampling state around each call.
class AvisynthDenoising : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // The script deinterlaces: FFT3DFilter and FFT3DGPU then treat the clip
    // as progressive.
    void setDeinterlaceNeeded(bool needed) { m_deinterlaceNeeded = needed; }
    bool deinterlaceNeeded() const { return m_deinterlaceNeeded; }

    // True when the chosen denoiser's line was written.
    bool addDenoising(QStringList &script, const QString &clip);

    // True when the cleaner is switched on and its line was written.
    bool addCnr2(QStringList &script, const QString &clip);
    bool addBifrost(QStringList &script, const QString &clip);
    bool addDeRainbow(QStringList &script, const QString &clip);
    bool addCCD(QStringList &script, const QString &clip);
    bool addVinverse(QStringList &script, const QString &clip);

private:
    bool addDfttest(QStringList &script, const QString &clip);
    bool addFft3d(QStringList &script, const QString &clip, bool gpu);
    bool addVagueDenoiser(QStringList &script, const QString &clip);
    bool addDeen(QStringList &script, const QString &clip);
    bool addDeathray(QStringList &script, const QString &clip);

    // True when the clip counts as progressive where the denoiser runs.
    bool countsAsProgressive() const;
    // Writes a checked denoiser line: the optional restriction to dark
    // areas, the ApplyInterlacedFilter wrapper when asked and the clip is
    // interlaced there, the line itself; clears the colour-sampling state.
    void writeFilter(QStringList &script, const QString &clip, const FilterLine &filter, bool darkOnly,
                     bool wrapInterlaced);

    bool m_deinterlaceNeeded = false;
};
