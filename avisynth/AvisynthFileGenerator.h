#pragma once

#include "avisynth/AvisynthScriptGenerator.h"

#include <QStringList>

// The AviSynth script generator the call builders ask. AviSynth does not
// exist on this system, so no settings ever need a script: generateScript
// gives the script set with setScript (empty unless a caller sets one), and
// the flags describe that script as its setters left them.
class AvisynthFileGenerator : public AvisynthScriptGenerator
{
public:
    QString generateScript(const QString &tempFolder, const QString &frameRateMode, const QString &videoFormat,
                           const QString &interlacedAnalyseResult, const QString &colorSampling, const QString &id,
                           const QString &profile, bool dualView, bool cropView, bool preview, bool avisynthPreview,
                           const QString &timecodeFile, const QString &title, const QString &videoCodec,
                           int videoCount, const QString &ffmpegVideoId, bool scaleWithPar) override;

    QStringList filesToIndex() const { return m_filesToIndex; }
    QString timecodeFile() const { return m_timecodeFile; }
    bool deinterlaceNeeded() const { return m_deinterlaceNeeded; }
    bool filterNeeded() const { return m_filterNeeded; }
    bool trimmNeeded() const { return m_trimmNeeded; }

    void setScript(const QString &script) { m_script = script; }
    void setFilesToIndex(const QStringList &files) { m_filesToIndex = files; }
    void setTimecodeFile(const QString &file) { m_timecodeFile = file; }
    void setDeinterlaceNeeded(bool needed) { m_deinterlaceNeeded = needed; }
    void setFilterNeeded(bool needed) { m_filterNeeded = needed; }
    void setTrimmNeeded(bool needed) { m_trimmNeeded = needed; }

private:
    QString m_script;
    QStringList m_filesToIndex;
    QString m_timecodeFile;
    bool m_deinterlaceNeeded = false;
    bool m_filterNeeded = false;
    bool m_trimmNeeded = false;
};
