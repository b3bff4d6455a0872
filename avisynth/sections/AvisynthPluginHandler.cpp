#include "avisynth/sections/AvisynthPluginHandler.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

namespace {

const QString loadDllFile = QStringLiteral("LoadDll.dll");
const QString mtCall = QStringLiteral("SetMTMode(");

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
        while (matches.hasNext())
            target = matches.next().captured(1).toLower();
        if (!target.isEmpty())
            return target;
    }
    return QString();
}

bool is420Sampling(const QString &sampling)
{
    return sampling == QLatin1String("4:2:0") || sampling == QLatin1String("420")
           || sampling == QLatin1String("i420") || sampling.contains(QLatin1String("yv12"), Qt::CaseInsensitive);
}

QString joinPath(const QString &folder, const QString &part)
{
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
        return QString();
    }
    if (error)
        error->clear();
    return QLatin1Char('"') + text + QLatin1Char('"');
}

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
    if (script.contains(line))
        return;
    // Each line goes after the last line of its own kind, then of the plugin
    // loads, so the load lines keep the order they were first asked for.
    // LoadDll.dll must come before every plugin it may be needed for.
    QStringList places = anchors;
    if (file != loadDllFile)
        places << QStringLiteral("LoadPlugin(") << QStringLiteral("LoadCPlugin");
    for (const QString &anchor : qAsConst(places)) {
        const int index = lastLineContaining(script, anchor);
        if (index >= 0) {
            script.insert(index + 1, line);
            return;
        }
    }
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

void AvisynthPluginHandler::loadPlugins(QStringList &script, const QStringList &files) const
{
    for (const QString &file : files)
        loadPlugin(script, QString(), file);
}

void AvisynthPluginHandler::importScript(QStringList &script, const QString &subfolder, const QString &file) const
{
    QString line;
    if (!fileLine(QStringLiteral("Import("), pluginPath(subfolder, file),
                  QStringLiteral("Import-Error: %1 does not exist!"), &line))
        return;
    insertLoadLine(script, line, file, {QStringLiteral("Import("), QStringLiteral("LoadDll(")});
}

void AvisynthPluginHandler::loadDll(QStringList &script, const QString &folderOrPath, const QString &file,
                                    bool absolute) const
{
    loadPlugin(script, QString(), loadDllFile);
    const QString path = absolute ? joinPath(folderOrPath, file) : pluginPath(folderOrPath, file);
    QString line;
    if (!fileLine(QStringLiteral("LoadDll("), path, QStringLiteral("LoadDLL-Error: %1 does not exist!"), &line))
        return;
    insertLoadLine(script, line, file, {QStringLiteral("LoadDll(")});
}

void AvisynthPluginHandler::changeMTMode(bool mtDisabled, QStringList &script, const QString &mode,
                                         const QString &extra)
{
    if (mtDisabled)
        return;
    if (!script.isEmpty() && script.last().startsWith(mtCall))
        script.removeLast();
    const int index = lastLineContaining(script, mtCall);
    if (index >= 0) {
        const QString &line = script.at(index);
        const int start = line.indexOf(mtCall) + mtCall.size();
        int end = start;
        while (end < line.size() && line.at(end) != QLatin1Char(',') && line.at(end) != QLatin1Char(')'))
            ++end;
        if (line.midRef(start, end - start) == mode)
            return;
    }
    QString line = mtCall + mode;
    if (!extra.isEmpty())
        line += QLatin1Char(',') + extra;
    script.append(line + QStringLiteral(") # change MT mode"));
}

void AvisynthPluginHandler::addSectionComment(QStringList &script, const QString &name)
{
    if (name.isEmpty())
        return;
    const QString comment = QStringLiteral("# ") + name;
    if (script.contains(comment))
        return;
    if (!script.isEmpty() && script.last().startsWith(QLatin1Char('#')))
        script.removeLast();
    script.append(comment);
}

QString AvisynthPluginHandler::clipPrefix(const QString &clip)
{
    if (clip.isEmpty())
        return QString();
    return clip + QStringLiteral(" = ") + clip + QLatin1Char('.');
}

void AvisynthPluginHandler::appendParameter(QString &line, bool &first, const QString &name, const QString &value)
{
    if (!first)
        line += QLatin1Char(',');
    first = false;
    line += name + QLatin1Char('=') + value;
}

void AvisynthPluginHandler::appendArgument(QString &line, bool &first, const QString &value)
{
    if (!first)
        line += QLatin1Char(',');
    first = false;
    line += value;
}

void AvisynthPluginHandler::callConvertToYv12(QStringList &script, const QString &clip, QString &scanOrder,
                                              QString &interlaced, bool progressive,
                                              const QString &inputColorSampling, bool &colorSamplingUnchanged) const
{
    dropTrailingConversion(script);
    sendMessage(PROCESSING, QStringLiteral("Calling callConvertToYv12"));
    scanOrder = m_filteringModel ? m_filteringModel->getString(QStringLiteral("scanorder")) : QString();
    if (interlaced.isEmpty())
        interlaced = getsHandledByAutoThroughAvisynth(progressive);
    if (colorSamplingUnchanged && is420Sampling(inputColorSampling)) {
        sendMessage(PROCESSING, QStringLiteral(" -> nothing to do video is already 4:2:0."));
        return;
    }
    colorSamplingUnchanged = false;
    if (lastConversionTarget(script) == QLatin1String("yv12"))
        return;
    script.append(clipPrefix(clip) + QStringLiteral("ConvertToYv12(interlaced=") + interlaced + QLatin1Char(')'));
}

void AvisynthPluginHandler::callConvertToRGB(QStringList &script, const QString &clip, QString &scanOrder,
                                             QString &interlaced, bool progressive,
                                             bool &colorSamplingUnchanged) const
{
    dropTrailingConversion(script);
    sendMessage(PROCESSING, QStringLiteral("Calling callConvertToRGB"));
    scanOrder = m_filteringModel ? m_filteringModel->getString(QStringLiteral("scanorder")) : QString();
    if (interlaced.isEmpty())
        interlaced = getsHandledByAutoThroughAvisynth(progressive);
    // Only the last conversion tells the clip's colour space: an earlier
    // RGB line may have been followed by a conversion back to 4:2:0.
    if (lastConversionTarget(script).startsWith(QLatin1String("rgb")))
        return;
    script.append(clipPrefix(clip) + QStringLiteral("ConvertToRGB(interlaced=") + interlaced + QLatin1Char(')'));
    colorSamplingUnchanged = false;
}

QString AvisynthPluginHandler::getsHandledByAutoThroughAvisynth(bool progressive) const
{
    const QString notInterlaced = QStringLiteral("false");
    if (progressive || !m_filteringModel)
        return progressive ? notInterlaced : QStringLiteral("true");
    if (m_filteringModel->getBool(QStringLiteral("deinterlace")))
        return notInterlaced;
    if (m_filteringModel->getBool(QStringLiteral("autoDeinterlace"))) {
        // The eight AviSynth deinterlacers stand between the player ones
        // and the closing "none"; each of them deinterlaces in the script.
        const int index = deinterlacerNames.indexOf(m_filteringModel->getString(QStringLiteral("deinterlacer")));
        const int none = deinterlacerNames.size() - 1;
        if (index >= none - 8 && index < none)
            return notInterlaced;
    }
    return QStringLiteral("true");
}
