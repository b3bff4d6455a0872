#pragma once

#include "avisynth/sections/FilterSection.h"

// The AviSynth deinterlacers of the script (QTGMC, Yadif, Yadifmod, TDeint)
// with the plugins each needs, and the bob clips other filters take as an
// argument (TFM's clip2, TDeint's edeint). The deinterlacing section hands
// it the run's flags around every call, as the generator does with the
// other sections.
class AvisynthDeinterlacers : public FilterSection
{
public:
    using FilterSection::FilterSection;

    // Each writer: true when its deinterlacer line was written; false, with
    // an ERROR and nothing of the filter written, when a setting cannot
    // stand in the script.
    bool addQTGMC(QStringList &script, const QString &clip);
    // deinterlacer is "Yadif (Avisynth)" or "Yadif - custom (Avisynth)".
    bool addYadif(QStringList &script, const QString &clip, const QString &deinterlacer);
    bool addYadifmod(QStringList &script, const QString &clip);
    bool addTDeint(QStringList &script, const QString &clip);

    void loadQTGMCPlugins(QStringList &script) const;
    void loadYadifPlugin(QStringList &script) const;
    void loadYadifmodPlugins(QStringList &script) const;
    void loadTDeintPlugins(QStringList &script) const;

    // TFM's bob clip for the "tfmDeinterlacer" choice: for "QTGMC(preset=fast)"
    // or "Yadif" writes the bob clip (see bobClip) and appends
    // "clip2 = <name>, " to tfmArguments; "inner" (and any other text) adds
    // nothing.
    static void addTfmBobClip(const AvisynthPluginHandler &plugins, QStringList &script, const QString &clip,
                              QString &tfmArguments, const QString &tfmDeinterlacer);

private:
    enum class Bob { Yadif, QTGMC, EEDI2 };
    // Writes a copy of the clip deinterlaced to full frames and returns its
    // variable: "A2" for AviSynth's implicit clip, "<clip>_bob" for a named
    // one, so the clip itself stays as it is for the filter that takes both.
    static QString bobClipName(const QString &clip);
    static QString bobClip(const AvisynthPluginHandler &plugins, QStringList &script, const QString &clip, Bob bob);
    static void loadQTGMCPlugins(const AvisynthPluginHandler &plugins, QStringList &script);
    static void loadYadifPlugin(const AvisynthPluginHandler &plugins, QStringList &script);
    // The common frame of a deinterlacer on interlaced input: the MT mode,
    // the conversion and the checked line; false (ERROR) for a refused line.
    bool writeInterlacedLine(QStringList &script, const QString &clip, const FilterLine &filter,
                             const QString &filterName);
    void addFieldOrder(QStringList &script, const QString &clip, int order);
    // The QTGMC call, ")" included; *error gets why a setting cannot stand
    // in it (the call is then not to be written).
    QString qtgmcCall(bool bob, const QString &select, QString *error) const;
    // name=value of the int setting unless it holds TDeint's own default.
    void unlessDefault(FilterLine &filter, const QString &name, const QString &key, int tdeintDefault) const;
    // A setting's value for choosing what to write; never written itself.
    int whole(const QString &key) const;
    double decimal(const QString &key) const;
};
