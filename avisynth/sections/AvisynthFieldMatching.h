#pragma once

#include "avisynth/sections/FilterSection.h"

// Inverse telecine (Decomb's Telecide and Decimate, TIVTC's TFM and
// TDecimate) and the field-matching filter (TFM alone, when the script does
// not deinterlace). The deinterlacing section calls these writers with its
// flags handed in beforehand (setMtDisabled, setProgressiveInput,
// setInputColorSampling, setColorSamplingUnchanged) and takes the colour
// sampling state back afterwards.
class AvisynthFieldMatching : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // For "Decomb (Avisynth)" and "TIVTC (Avisynth)": the telecine removal
    // of the clip; false for any other deinterlacer. softTelecinedByDGSource:
    // the input is loaded through DGSource and was found soft-telecined, so
    // the source filter already gives the film frames (when the settings
    // allow it, nothing is written and the result is true).
    bool addInverseTelecine(const QString &deinterlacer, QStringList &script, const QString &clip,
                            bool softTelecinedByDGSource);
    // The field-matching filter, when "fieldMatch" is on: TFM on the clip,
    // in the dual view on "SourceFiltered" and "Source". True when TFM was
    // written: the script is then needed for it.
    bool addFieldMatching(QStringList &script, const QString &clip, bool dualView);

private:
    bool addDecomb(QStringList &script, const QString &clip);
    bool addTIVTC(QStringList &script, const QString &clip);
    // "AssumeBFF()" or "AssumeTFF()" for the scan order, nothing for others.
    void addFieldOrder(QStringList &script, const QString &clip, const QString &scanOrder);
    // The TFM line from the keys that start with prefix ("tfm" or "otfm").
    FilterLine tfmLine(const QString &clip, const QString &prefix) const;
    FilterLine tdecimateLine(const QString &clip) const;
    // False, with an ERROR, when the "tfmDeinterlacer"/"otfmDeinterlacer"
    // setting holds none of its choices.
    bool bobChoiceKnown(const QString &choiceKey) const;
    // For a choice other than "inner": writes the bob clip and adds TFM's
    // clip2 argument naming it.
    void addBobClip(QStringList &script, const QString &clip, const QString &choiceKey, FilterLine &tfm);
};
