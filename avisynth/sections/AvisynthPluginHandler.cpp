/*
 * Turns plugin, library and script files into AviSynth load lines, and converts the clip's colour
 * space, by editing the script as a list of lines. The loaders get their line from fileLine, which
 * reports a path it cannot use, and insertLoadLine then places it among the earlier loads;
 * importLine hands its line back to the caller instead. The converters work at the end of the
 * script and first undo a conversion that stands there. The object itself does not change: what
 * has to last between conversions travels through the caller's interlaced and
 * colorSamplingUnchanged arguments.
 */
#include "avisynth/sections/AvisynthPluginHandler.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

namespace {

// Named once because two places must agree on it: loadDll loads this plugin first, and
// insertLoadLine keeps it ahead of the other plugins.
const QString loadDllFile = QStringLiteral("LoadDll.dll");
const QString mtCall = QStringLiteral("SetMTMode(");

// Returns -1 when no line holds the text; insertLoadLine relies on that value in both this search
// and the next.
int lastLineContaining(const QStringList &script, const QString &text,
                       Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    for (int i = script.size() - 1; i >= 0; --i) {
        if (script.at(i).contains(text, sensitivity))
            return i;
    }
    return -1;
}

int firstLineContaining(const QStringList &script, const QString &text,
                        Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    for (int i = 0; i < script.size(); ++i) {
        if (script.at(i).contains(text, sensitivity))
            return i;
    }
    return -1;
}

// A line that only converts the clip's colour space, as the conversion steps
// write it; a source line that ends in a conversion is none.
bool isConversionLine(const QString &line)
{
    // Matches ConvertToYv12(...) and Source = Source.ConvertToYv12(...), but not a line that opens
    // a file and converts it in the same chain. Removing such a line would take the source away
    // with the conversion.
    static const QRegularExpression conversion(QStringLiteral("^(\\w+ = \\w+\\.)?ConvertTo\\w*\\("));
    return conversion.match(line).hasMatch();
}

// Where the colour-space steps of a section start: a conversion line that
// ends the script is undone, so two steps in a row never stack conversions.
void dropTrailingConversion(QStringList &script)
{
    if (!script.isEmpty() && isConversionLine(script.last()))
        script.removeLast();
}

// The target of the last conversion the script makes, in small letters
// ("yv12", "rgb", ...); empty when it converts nothing.
QString lastConversionTarget(const QStringList &script)
{
    static const QRegularExpression conversion(QStringLiteral("ConvertTo(\\w+)\\("),
                                               QRegularExpression::CaseInsensitiveOption);
    for (int i = script.size() - 1; i >= 0; --i) {
        QRegularExpressionMatchIterator matches = conversion.globalMatch(script.at(i));
        QString target;
        // A line may chain several conversions, and the last one decides:
        // ConvertToRGB32().ConvertToYV12() gives yv12.
        while (matches.hasNext())
            target = matches.next().captured(1).toLower();
        if (!target.isEmpty())
            return target;
    }
    return QString();
}

bool is420Sampling(const QString &sampling)
{
    // The first three spellings must match exactly, while yv12 may stand anywhere and in either
    // case. An empty sampling is not 4:2:0, so an unknown input gets converted.
    return sampling == QLatin1String("4:2:0") || sampling == QLatin1String("420")
           || sampling == QLatin1String("i420") || sampling.contains(QLatin1String("yv12"), Qt::CaseInsensitive);
}

QString joinPath(const QString &folder, const QString &part)
{
    // An empty part adds no slash, so pluginPath with an empty subfolder gives the file directly
    // inside the plugin folder.
    if (part.isEmpty())
        return folder;
    if (folder.isEmpty())
        return part;
    return folder.endsWith(QLatin1Char('/')) ? folder + part : folder + QLatin1Char('/') + part;
}

} // namespace

AvisynthPluginHandler::AvisynthPluginHandler(const QString &pluginFolder, const VidraxModel *filteringModel)
    : m_pluginFolder(pluginFolder)
    , m_filteringModel(filteringModel)
{
}

QString AvisynthPluginHandler::pluginPath(const QString &subfolder, const QString &file) const
{
    return joinPath(joinPath(m_pluginFolder, subfolder), file);
}

QString AvisynthPluginHandler::scriptString(const QString &text, QString *error)
{
    // AviSynth string literals know no escapes: a quote would end the
    // literal and let the rest of the text run as script code.
    QString reason = CommandText::refusalReason(text);
    if (reason.isEmpty() && text.contains(QLatin1Char('"')))
        reason = QObject::tr("it holds a double quote");
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        // A null string marks a refusal. An accepted text comes back with its quotes and so is
        // never null, which is why callers test isNull and not the text itself.
        return QString();
    }
    if (error)
        error->clear();
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// On success the line is function, quoted path and closing bracket, so function must end with its
// opening bracket. On failure a message is sent and *line stays as it was. The missingMessage
// needs a %1 for the path.
bool AvisynthPluginHandler::fileLine(const QString &function, const QString &path, const QString &missingMessage,
                                     QString *line) const
{
    QString reason;
    const QString literal = scriptString(path, &reason);
    if (literal.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("%1 cannot stand in an AviSynth script (%2); it is not loaded."))
                               .arg(path, reason));
        return false;
    }
    // A folder fails this test too, as isFile is true only for a file or a link to one.
    if (!QFileInfo(path).isFile()) {
        sendMessage(ERROR, MessageText(missingMessage).arg(path));
        return false;
    }
    *line = function + literal + QLatin1Char(')');
    return true;
}

void AvisynthPluginHandler::insertLoadLine(QStringList &script, const QString &line, const QString &file,
                                           const QStringList &anchors) const
{
    // Compares whole lines, so several filters can ask for the same plugin and it is still loaded
    // once.
    if (script.contains(line))
        return;
    // Each line goes after the last line of its own kind, then of the plugin
    // loads, so the load lines keep the order they were first asked for.
    // LoadDll.dll must come before every plugin it may be needed for.
    QStringList places = anchors;
    if (file != loadDllFile)
        places << QStringLiteral("LoadPlugin(") << QStringLiteral("LoadCPlugin");
    // The anchors are tried in order and the first one found wins. An import goes after the last
    // Import line; without one, after the last LoadDll call; without that, after the plugin loads.
    for (const QString &anchor : qAsConst(places)) {
        const int index = lastLineContaining(script, anchor);
        if (index >= 0) {
            script.insert(index + 1, line);
            return;
        }
    }
    // Reached when no anchor is in the script, or for LoadDll.dll, which has none. With a
    // SetMTMode line at index 2 the new line goes to index 3; with no such line the search gives
    // -1 and the new line goes to index 0, the top.
    const int mtLine = firstLineContaining(script, mtCall, Qt::CaseInsensitive);
    script.insert(mtLine + 1, line);
}

void AvisynthPluginHandler::loadPlugin(QStringList &script, const QString &subfolder, const QString &file,
                                       bool cPlugin) const
{
    QString line;
    if (!fileLine(cPlugin ? QStringLiteral("LoadCPlugin(") : QStringLiteral("LoadPlugin("),
                  pluginPath(subfolder, file), QStringLiteral("LoadPlugin-Error: %1 does not exist!"), &line))
        return;
    insertLoadLine(script, line, file, QStringList());
}

void AvisynthPluginHandler::loadVirtualDubPlugin(QStringList &script, const QString &subfolder, const QString &file,
                                                 const QString &filterName, int preroll) const
{
    QString line;
    if (!fileLine(QStringLiteral("LoadVirtualDubPlugin("), pluginPath(subfolder, file),
                  QStringLiteral("LoadPlugin-Error: %1 does not exist!"), &line))
        return;
    const QString filter = scriptString(QStringLiteral("VD_") + filterName);
    if (filter.isNull())
        return;
    // Takes off the closing bracket that fileLine wrote, so that the filter name with its VD_
    // prefix and the preroll can follow the path as further arguments.
    line.chop(1);
    line += QLatin1Char(',') + filter + QLatin1Char(',') + QString::number(preroll) + QLatin1Char(')');
    insertLoadLine(script, line, file, QStringList());
}

void AvisynthPluginHandler::loadPlugins(QStringList &script, const QStringList &files) const
{
    // A file that cannot be loaded is reported by loadPlugin and the loop goes on with the next
    // one.
    for (const QString &file : files)
        loadPlugin(script, QString(), file);
}

void AvisynthPluginHandler::import(QStringList &script, const QString &subfolder, const QString &file) const
{
    QString line;
    if (!fileLine(QStringLiteral("Import("), pluginPath(subfolder, file),
                  QStringLiteral("Import-Error: %1 does not exist!"), &line))
        return;
    insertLoadLine(script, line, file, {QStringLiteral("Import("), QStringLiteral("LoadDll(")});
}

// Uses the path as given, not below the plugin folder, and does not insert anything: the caller
// places the assignment. A null string means that the file was refused and already reported.
QString AvisynthPluginHandler::importLine(const QString &path, const QString &clip) const
{
    QString line;
    if (!fileLine(QStringLiteral("Import("), path, QStringLiteral("Import-Error: %1 does not exist!"), &line))
        return QString();
    return clipAssignment(clip) + line;
}

void AvisynthPluginHandler::loadDll(QStringList &script, const QString &folderOrPath, const QString &file,
                                    bool absolute) const
{
    // LoadDll is itself a plugin function, so its plugin is requested first. Asking again for each
    // library is harmless, as an identical load line is not inserted twice.
    loadPlugin(script, QString(), loadDllFile);
    // With absolute set, folderOrPath is the complete folder; otherwise it is a subfolder of the
    // plugin folder.
    const QString path = absolute ? joinPath(folderOrPath, file) : pluginPath(folderOrPath, file);
    QString line;
    if (!fileLine(QStringLiteral("LoadDll("), path, QStringLiteral("LoadDLL-Error: %1 does not exist!"), &line))
        return;
    insertLoadLine(script, line, file, {QStringLiteral("LoadDll(")});
}

// Sets scanOrder anew on each call, but fills interlaced only when it arrives empty, so a caller
// that passes the same string again keeps the first answer. The flag colorSamplingUnchanged is
// read and may be cleared, never set.
void AvisynthPluginHandler::callConvertToYv12(QStringList &script, const QString &clip, QString &scanOrder,
                                              QString &interlaced, bool progressive,
                                              const QString &inputColorSampling, bool &colorSamplingUnchanged) const
{
    // Must run before the checks below. If the script ends in a YV12 conversion from an earlier
    // call, that line is removed here; the flag is false by then, so the conversion is written
    // again and the script still has just one.
    dropTrailingConversion(script);
    sendMessage(PROCESSING, QStringLiteral("Calling callConvertToYv12"));
    scanOrder = m_filteringModel ? m_filteringModel->getString(QStringLiteral("scanorder")) : QString();
    sendMessage(PROCESSING, QStringLiteral(" scanOrder"), scanOrder);
    if (interlaced.isEmpty())
        interlaced = getsHandledByAutoThroughAvisynth(progressive);
    sendMessage(PROCESSING, QStringLiteral(" inputColorSampling"), inputColorSampling);
    if (colorSamplingUnchanged && is420Sampling(inputColorSampling)) {
        sendMessage(PROCESSING, QStringLiteral(" -> nothing to do video is already 4:2:0."));
        return;
    }
    // Cleared even if no line is added: a clip that an earlier line made YV12 no longer has the
    // sampling of the input, and the 4:2:0 shortcut above must not be used for it again.
    colorSamplingUnchanged = false;
    if (lastConversionTarget(script) == QLatin1String("yv12"))
        return;
    sendMessage(PROCESSING, QStringLiteral(" => interlaced=") + interlaced);
    script.append(clipCallPrefix(clip) + QStringLiteral("ConvertToYv12(interlaced=") + interlaced + QLatin1Char(')'));
}

void AvisynthPluginHandler::convertToRgbFormat(const QString &format, QStringList &script, const QString &clip,
                                               QString &scanOrder, QString &interlaced, bool progressive,
                                               bool &colorSamplingUnchanged) const
{
    dropTrailingConversion(script);
    sendMessage(PROCESSING, QStringLiteral("Calling callConvertTo") + format);
    scanOrder = m_filteringModel ? m_filteringModel->getString(QStringLiteral("scanorder")) : QString();
    if (interlaced.isEmpty())
        interlaced = getsHandledByAutoThroughAvisynth(progressive);
    // Only the last conversion tells the clip's colour space: an earlier
    // RGB line may have been followed by a conversion back to 4:2:0.
    if (lastConversionTarget(script) == format.toLower()) {
        sendMessage(PROCESSING, QStringLiteral(" -> nothing to do, script already contains 'ConvertTo") + format
                                    + QLatin1Char('\''));
        return;
    }
    script.append(clipCallPrefix(clip) + QStringLiteral("ConvertTo") + format + QStringLiteral("(interlaced=")
                  + interlaced + QLatin1Char(')'));
    colorSamplingUnchanged = false;
}

void AvisynthPluginHandler::callConvertToRGB(QStringList &script, const QString &clip, QString &scanOrder,
                                             QString &interlaced, bool progressive,
                                             bool &colorSamplingUnchanged) const
{
    convertToRgbFormat(QStringLiteral("RGB"), script, clip, scanOrder, interlaced, progressive,
                       colorSamplingUnchanged);
}

void AvisynthPluginHandler::callConvertToRGB32(QStringList &script, const QString &clip, QString &scanOrder,
                                               QString &interlaced, bool progressive,
                                               bool &colorSamplingUnchanged) const
{
    convertToRgbFormat(QStringLiteral("RGB32"), script, clip, scanOrder, interlaced, progressive,
                       colorSamplingUnchanged);
}

// Answers with the word for the interlaced argument of a conversion, so the sense is reversed: a
// progressive clip gives false. Without a model the parameter alone decides.
QString AvisynthPluginHandler::getsHandledByAutoThroughAvisynth(bool progressive) const
{
    sendMessage(PROCESSING, QStringLiteral(" progressive(1)"), progressive);
    bool countsAsProgressive = progressive;
    if (!progressive && m_filteringModel) {
        const QString deinterlacer = m_filteringModel->getString(QStringLiteral("deinterlacer"));
        // With autoDeinterlace on, either field matching or a deinterlacer other than none is
        // enough. For autoDeinterlace on, fieldMatch off and deinterlacer none, this is false, and
        // the clip counts as interlaced unless deinterlace is set.
        const bool automatic = m_filteringModel->getBool(QStringLiteral("autoDeinterlace"))
                               && (m_filteringModel->getBool(QStringLiteral("fieldMatch"))
                                   || deinterlacer != QLatin1String("none"));
        // A deinterlacer of the script's own makes the clip progressive.
        const bool handled = deinterlacerNeedsAvisynth(deinterlacer) && automatic;
        sendMessage(PROCESSING, QStringLiteral("  getsHandledByAutoThroughAvisynth"), handled);
        countsAsProgressive = m_filteringModel->getBool(QStringLiteral("deinterlace")) || handled;
    }
    sendMessage(PROCESSING, QStringLiteral(" progressive(2)"), countsAsProgressive);
    return countsAsProgressive ? QStringLiteral("false") : QStringLiteral("true");
}
