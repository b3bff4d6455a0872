#pragma once

#include "avisynth/sections/FilterSection.h"

// The geometry lines of the script: crop, resize (field-wise for a clip the
// script keeps interlaced) and the letterbox borders. The values come from
// the crop and resize settings; this section only writes them.
class AvisynthCropResize : public FilterSection
{
public:
    AvisynthCropResize(const VidraxModel *filteringModel, AvisynthPluginHandler &pluginHandler);

    void addCrop(QStringList &script, const QString &clip);
    // With scaleWithPAR the width is scaled by the output pixel aspect
    // ratio, and the resize happens even with resizing switched off.
    void addResize(QStringList &script, const QString &clip, bool scaleWithPAR);
    // For "Source" and "SourceFiltered" with dualView, else for clip.
    void addBorders(bool dualView, QStringList &script, const QString &clip);
    // Appends the resize function with "(" for a resizer choice.
    static void resizerFunction(const QString &resizer, QString &line);

    void setDeinterlaceNeeded(bool needed) { m_deinterlaceNeeded = needed; }
    bool deinterlaceNeeded() const { return m_deinterlaceNeeded; }
    void setAvisynthPreview(bool preview) { m_avisynthPreview = preview; }
    bool avisynthPreview() const { return m_avisynthPreview; }

private:
    void addLetterbox(QStringList &script, const QString &clip);
    // The checked number of an int setting; false (with the ERROR sent)
    // when it is none.
    bool checkedInt(const QString &key, const QString &what, int *value) const;

    bool m_deinterlaceNeeded = false;
    bool m_avisynthPreview = false;
};
