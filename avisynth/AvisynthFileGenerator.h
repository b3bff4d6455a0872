#pragma once

#include "avisynth/AvisynthScriptGenerator.h"

#include <QHash>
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

    // The index file of an input in folder: named after a hash of the input
    // path followed by jobPart when jobPart is given (so several jobs can
    // index the same input in one folder), else after the input's name.
    static QString cachePath(bool useDGDecodeNV, bool useDGDecode, const QString &input, const QString &folder,
                             const QString &jobPart);
    // The indexer call that writes index for input, chosen by the source
    // filter the last script uses; empty (with an ERROR) when a path cannot
    // be carried in a command text.
    QString getIndexCall(const QString &input, const QString &index) const;
    // For an .srt subtitle whose style was kept for the input: the subtitle
    // path + ".style", ":*,*:" and the style block; empty otherwise.
    QString srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const;
    bool useDGDecode() const { return m_useDGDecode; }
    bool useDGDecodeNV() const { return m_useDGDecodeNV; }

    void setScript(const QString &script) { m_script = script; }
    void setUseDGDecode(bool use) { m_useDGDecode = use; }
    void setUseDGDecodeNV(bool use) { m_useDGDecodeNV = use; }
    void setSrtStyle(const QString &inputFileName, const QString &subtitlePath, const QString &styleBlock);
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
    bool m_useDGDecode = false;
    bool m_useDGDecodeNV = false;
    QHash<QString, QString> m_srtStyles; // input name + '\n' + subtitle path -> style block
};
