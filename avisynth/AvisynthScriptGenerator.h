#pragma once

#include <QString>

// The AviSynth script generator as the script view uses it. The generator of
// the AviSynth area implements it; the view only shows what it returns.
class AvisynthScriptGenerator
{
public:
    virtual ~AvisynthScriptGenerator() = default;

    // The script for the current settings, or an empty text when nothing
    // needs AviSynth.
    virtual QString generateScript(const QString &tempFolder, const QString &frameRateMode,
                                   const QString &videoFormat, const QString &interlacedAnalyseResult,
                                   const QString &colorSampling, const QString &id, const QString &profile,
                                   bool dualView, bool cropView, bool preview, bool avisynthPreview,
                                   const QString &timecodeFile, const QString &title, const QString &videoCodec,
                                   int videoCount, const QString &ffmpegVideoId, bool scaleWithPar) = 0;
};
