#pragma once

#include "avisynth/sections/AvisynthDeinterlacers.h"
#include "avisynth/sections/AvisynthFieldMatching.h"
#include "avisynth/sections/AvisynthFrameRateChange.h"
#include "avisynth/sections/AvisynthRunFlags.h"

#include <QHash>
#include <QString>
#include <QStringList>

class AvisynthPluginHandler;
class FilterSection;
class VidraxModel;

// The section of the script generator for everything about fields and
// frames: whether the script deinterlaces, the deinterlacer or the field
// matching, ghost removal, the frame-rate change and the frame number. It
// keeps no run state: it reads and updates the generator's run flags.
//
// The generator calls, in one run:
//   checkDeinterlace (after the run flags are set, before the source lines),
//   addDeinterlacingOrFieldMatching, [denoise before restore],
//   addRestoreStep, addFrameRateChange (after the filters placed before
//   deinterlacing), and addFrameNumberStep (after the logo).
class AvisynthDeinterlaceFrameAdjust
{
public:
    // globalModel (program-wide values) and filteringModel may be null.
    // flags, pluginHandler and softTelecine (input file -> found soft
    // telecined) belong to the generator and must outlive the section.
    AvisynthDeinterlaceFrameAdjust(const VidraxModel *filteringModel, const VidraxModel *globalModel,
                                   AvisynthRunFlags &flags, AvisynthPluginHandler &pluginHandler,
                                   const QHash<QString, bool> &softTelecine);
    virtual ~AvisynthDeinterlaceFrameAdjust();

    AvisynthDeinterlaceFrameAdjust(const AvisynthDeinterlaceFrameAdjust &) = delete;
    AvisynthDeinterlaceFrameAdjust &operator=(const AvisynthDeinterlaceFrameAdjust &) = delete;

    // Whether the video is deinterlaced in the script; on the automatic
    // path it also sets flags.deinterlaceNeeded.
    bool checkDeinterlace(bool noDeinterlace, const QString &deinterlacer);
    // The deinterlacer when deinterlace, else the optional field matching.
    void addDeinterlacingOrFieldMatching(QStringList &script, bool deinterlace, bool dualView, bool useRestore,
                                         const QString &clip, const QString &inputFile,
                                         const QString &inputColorSampling);
    // Ghost removal where configured; ORed into flags.filterNeeded.
    void addRestoreStep(QStringList &script, bool dualView, bool useRestore, const QString &clip,
                        const QString &inputColorSampling);
    // The motion-interpolated frame-rate change; true when it is switched on.
    bool addFrameRateChange(QStringList &script, const QString &clip, const QString &inputColorSampling);
    // The frame-number overlay where configured; ORed into flags.filterNeeded.
    void addFrameNumberStep(bool dualView, QStringList &script, const QString &clip);

private:
    void addDeinterlacing(QStringList &script, const QString &inputFile, bool dualView, bool useRestore,
                          const QString &clip);
    bool deinterlaceClip(QStringList &script, const QString &clip, const QString &inputFile);
    bool addAvisynthDeinterlacer(const QString &deinterlacer, QStringList &script, const QString &clip);

    // The field-matching, restore and frame-rate writers with the run's flags.
    bool addInverseTelecine(const QString &deinterlacer, QStringList &script, const QString &clip,
                            const QString &inputFile);
    void addFieldMatching(QStringList &script, const QString &clip, bool dualView);
    bool addRestore(QStringList &script, const QString &clip);
    bool addFrameNumber(QStringList &script, const QString &clip);

    // Runs one writer with the run's flags and takes its colour-sampling
    // state back.
    template <typename Operation>
    bool run(FilterSection &writer, Operation operation);

    bool flag(const QString &key) const;
    // A choice setting's text, only to compare with the known choices.
    QString text(const QString &key) const;

    const VidraxModel *m_filteringModel;
    AvisynthRunFlags &m_flags;
    [[maybe_unused]] AvisynthPluginHandler &m_pluginHandler;
    const QHash<QString, bool> &m_softTelecine;
    AvisynthDeinterlacers m_deinterlacers;
    AvisynthFieldMatching m_fieldMatching;
    AvisynthFrameRateChange m_frameRate;
    QString m_inputColorSampling;
};
