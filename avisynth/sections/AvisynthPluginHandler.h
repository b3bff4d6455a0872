#pragma once

#include <QString>
#include <QStringList>

#include "avisynth/ScriptLines.h"

class VidraxModel;

// The script generator's helper for everything around the filter lines of a
// script: the load and import lines of the plugin folder, the multithreading
// mode line, the section comments, colour-space conversions and the small
// pieces every filter line is built from. Every operation that takes a
// script changes that list of lines in place.
//
// Paths go into the script as AviSynth string literals, which have no escape
// for a double quote and end at a line break: a path holding either is
// refused with an ERROR and gives no line.
class AvisynthPluginHandler
{
public:
    // filteringModel may be null: then every setting reads as not set.
    AvisynthPluginHandler(const QString &pluginFolder, const VidraxModel *filteringModel);

    QString pluginFolder() const { return m_pluginFolder; }
    void setPluginFolder(const QString &folder) { m_pluginFolder = folder; }
    const VidraxModel *filteringModel() const { return m_filteringModel; }

    // A "LoadPlugin(" ("LoadCPlugin(" with cPlugin) line for the file in the
    // plugin folder (below subfolder when that is not empty), placed near
    // the top and never twice; a missing file gives an ERROR and no line.
    void loadPlugin(QStringList &script, const QString &subfolder, const QString &file, bool cPlugin = false) const;
    void loadPlugins(QStringList &script, const QStringList &files) const;
    // An "Import(" line after the plugin loads, never twice; a missing file
    // gives an ERROR and no line.
    void import(QStringList &script, const QString &subfolder, const QString &file) const;
    // clipAssignment(clip) + "Import(" + path + ")" for an existing script
    // file (the source line of an .avs input); empty with an ERROR otherwise.
    QString importLine(const QString &path, const QString &clip) const;
    // A "LoadVirtualDubPlugin(" line for a VirtualDub filter, placed and
    // checked like a plugin load.
    void loadVirtualDubPlugin(QStringList &script, const QString &subfolder, const QString &file,
                              const QString &filterName, int preroll) const;
    // Loads "LoadDll.dll", then a "LoadDll(" line for file in folderOrPath
    // (absolute) or in the plugin folder below folderOrPath.
    void loadDll(QStringList &script, const QString &folderOrPath, const QString &file, bool absolute) const;

    // Makes the clip planar 4:2:0 unless it still is in the input's 4:2:0
    // sampling. scanOrder gets the "scanorder" setting; interlaced, when
    // empty, gets getsHandledByAutoThroughAvisynth(progressive).
    void callConvertToYv12(QStringList &script, const QString &clip, QString &scanOrder, QString &interlaced,
                           bool progressive, const QString &inputColorSampling,
                           bool &colorSamplingUnchanged) const;
    // Makes the clip RGB (RGB32) unless the script already converts it to it.
    void callConvertToRGB(QStringList &script, const QString &clip, QString &scanOrder, QString &interlaced,
                          bool progressive, bool &colorSamplingUnchanged) const;
    void callConvertToRGB32(QStringList &script, const QString &clip, QString &scanOrder, QString &interlaced,
                            bool progressive, bool &colorSamplingUnchanged) const;
    // "false" when the clip counts as progressive at this point of the
    // script (progressive input, or deinterlaced by the script), else "true".
    QString getsHandledByAutoThroughAvisynth(bool progressive) const;

    // The path in the plugin folder (and subfolder) as the load lines name
    // it, with "/" separators.
    QString pluginPath(const QString &subfolder, const QString &file) const;
    // text as an AviSynth string literal ("text"); a null text and *error
    // set when text holds a double quote, a line break or a NUL.
    static QString scriptString(const QString &text, QString *error = nullptr);

private:
    void convertToRgbFormat(const QString &format, QStringList &script, const QString &clip, QString &scanOrder,
                            QString &interlaced, bool progressive, bool &colorSamplingUnchanged) const;
    // Inserts the line at the load lines' place unless the script holds it.
    void insertLoadLine(QStringList &script, const QString &line, const QString &file,
                        const QStringList &anchors) const;
    bool fileLine(const QString &function, const QString &path, const QString &missingMessage,
                  QString *line) const;

    QString m_pluginFolder;
    const VidraxModel *m_filteringModel;
};
