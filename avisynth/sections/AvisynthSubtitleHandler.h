#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class AvisynthPluginHandler;
class VidraxModel;

// Burns the subtitles marked for it into the picture: one renderer call per
// queue entry (TextSub, AssRender, VobSub or SupTitle), pointed at a
// time-code file for variable frame rate input. For SRT subtitles it keeps
// an ASS style block built from the subtitle settings, which the callers
// write next to the subtitle (srtStyleFor).
//
// Paths reach the script only as AviSynth strings: a subtitle or time-code
// path holding a double quote or a line break is refused with an ERROR and
// its renderer line is left out.
class AvisynthSubtitleHandler
{
public:
    // subtitleModel and filteringModel are read by field name ("SubtitleModel"
    // and "FilteringModel"); any may be null, none is owned.
    AvisynthSubtitleHandler(const VidraxModel *subtitleModel, const VidraxModel *filteringModel,
                            AvisynthPluginHandler &pluginHandler);
    virtual ~AvisynthSubtitleHandler();

    AvisynthSubtitleHandler(const AvisynthSubtitleHandler &) = delete;
    AvisynthSubtitleHandler &operator=(const AvisynthSubtitleHandler &) = delete;

    // Writes the burn-in lines on clip ("SourceFiltered" in the dual view)
    // and sets subtitleNeeded. streamId names this run's time-code file.
    void addSubtitles(bool dualView, QStringList &script, const QString &clip, const QString &streamId);

    // For an .srt subtitle whose style was kept for the input: the subtitle
    // path + ".style", ":*,*:" and the style block; empty otherwise.
    QString srtStyleFor(const QString &inputFileName, const QString &subtitlePath) const;
    // Without subtitle settings no script can be made.
    bool lacksSubtitleModel() const { return m_subtitleModel == nullptr; }

    bool subtitleNeeded() const { return m_subtitleNeeded; }
    void setSubtitleNeeded(bool needed) { m_subtitleNeeded = needed; }

    // Set by the generator before every run.
    void setFrameRateMode(const QString &mode) { m_frameRateMode = mode; }
    void setInputTimecodeFile(const QString &file) { m_inputTimecodeFile = file; }
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }
    // Set right before addSubtitles; distributorDisabled is read back after it.
    void setMtDisabled(bool disabled) { m_mtDisabled = disabled; }
    void setDistributorDisabled(bool disabled) { m_distributorDisabled = disabled; }
    bool distributorDisabled() const { return m_distributorDisabled; }

    // The time-code file the last run's renderer lines name (in the run's
    // temporary folder, named after its stream id); empty when they name
    // none. The callers fill it from the input's time codes.
    QString timecodeFile() const { return m_timecodeFile; }

private:
    bool addBurnInLines(QStringList &script, const QString &clip, const QString &streamId);
    static QList<QStringList> burnInEntries(const QString &queue);
    void addPreroll(QStringList &script, const QString &clip, int frames) const;
    bool addTextSubtitle(QStringList &script, const QString &path, const QString &lineStart,
                         const QStringList &fields, const QString &streamId, const QString &renderer);
    // TextSub or AssRender: the plugin, MT mode 5 and the call, with the
    // time-code file when the input has time codes.
    bool addTextRenderer(QStringList &script, const QString &lineStart, const QString &path,
                         const QString &streamId, const QString &call, const QString &plugin, bool cPlugin);
    // VobSub or SupTitle: MT mode 2, the plugin and the call.
    bool addPictureSubtitle(QStringList &script, const QString &lineStart, const QString &scriptPath,
                            const QString &call, const QString &plugin) const;
    // ", vfr=" and the quoted time-code file, or a null text (with an ERROR)
    // when its path cannot stand in a script.
    QString vfrArgument(const QString &streamId);
    void storeSrtStyle(const QString &path);
    void styleColours(QStringList &values) const;
    void styleAlignment(QStringList &values) const;
    QString subtitleText(const QString &key) const;

    const VidraxModel *m_subtitleModel;
    const VidraxModel *m_filteringModel;
    AvisynthPluginHandler &m_pluginHandler;
    bool m_subtitleNeeded = false;
    QHash<QString, QString> m_srtStyles; // input name + '\n' + subtitle path -> style value
    QString m_frameRateMode;
    QString m_inputTimecodeFile;
    QString m_timecodeFile;
    QString m_tempFolder;
    bool m_mtDisabled = false;
    bool m_distributorDisabled = false;
};
