#pragma once

#include "avisynth/sections/FilterSection.h"

#include <functional>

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

    // Writes the lines of a clip deinterlaced to full frames for TFM's clip2
    // argument (choice: "QTGMC(preset=fast)" or "Yadif") and gives the bob
    // clip's variable name; empty when it wrote nothing.
    using BobClipWriter =
        std::function<QString(QStringList &script, const QString &clip, const QString &choice)>;
    void setBobClipWriter(BobClipWriter writer) { m_bobClipWriter = std::move(writer); }

    // For "Decomb (Avisynth)" and "TIVTC (Avisynth)": the telecine removal
    // of the clip; false for any other deinterlacer. softTelecinedByDGSource:
    // the input is loaded through DGSource and was found soft-telecined, so
    // the source filter already gives the film frames (when the settings
    // allow it, nothing is written and the result is true).
    bool addInverseTelecine(const QString &deinterlacer, QStringList &script, const QString &clip,
                            bool softTelecinedByDGSource);
    // The field-matching filter, when "fieldMatch" is on: TFM on the clip,
    // in the dual view on "SourceFiltered" and "Source". True when it is on
    // (the script is then needed for it), whether or not TFM was written.
    bool addFieldMatching(QStringList &script, const QString &clip, bool dualView);

private:
    bool addDecomb(QStringList &script, const QString &clip);
    bool addTIVTC(QStringList &script, const QString &clip);
    // "AssumeBFF()" or "AssumeTFF()" for the scan order, nothing for others.
    void addFieldOrder(QStringList &script, const QString &clip, const QString &scanOrder);
    // The TFM line from the keys that start with prefix ("tfm" or "otfm").
    FilterLine tfmLine(const QString &clip, const QString &prefix) const;
    FilterLine tdecimateLine(const QString &clip, QString *refusal) const;
    // The bob clip's "clip2 = <name>" argument for the choice; empty for
    // "inner". A choice outside the list, or no writer, is refused.
    bool addBobClip(QStringList &script, const QString &clip, const QString &choice, FilterLine &tfm);

    BobClipWriter m_bobClipWriter;
};
