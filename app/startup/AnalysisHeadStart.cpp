/*
 * Reads the stored tool cache and, if it names usable tools, starts the analysis of the first
 * input early. The cache reader answers every doubt with empty paths, and the starter takes those
 * as the sign to start nothing.
 */
#include "app/startup/AnalysisHeadStart.h"

#include "app/tools/ToolManager.h"
#include "core/helpers/TextHelpers.h"
#include "core/model/VidraxField.h"
#include "input/collectors/VdxFileInfoCollector.h"

#include <QFile>
#include <QXmlStreamReader>

CachedAnalysisTools cachedAnalysisTools(const QString &settingsFolder, const QString &programVersion,
                                        const QStringList &ignoredTools)
{
    static const QStringList wanted{QStringLiteral("ffmpeg"), QStringLiteral("mplayer"), QStringLiteral("MediaInfo"),
                                    QStringLiteral("mkvmerge")};
    CachedAnalysisTools tools;
    QFile file(ToolManager::toolInfosPath(settingsFolder));
    if (!file.open(QIODevice::ReadOnly))
        return tools;
    // The tool check takes a cache whose first node is its root element,
    // not one that begins with a declaration or a comment.
    QXmlStreamReader xml(&file);
    xml.readNext();
    // An XML declaration shows up as a non-empty document version, so this turns away a file that
    // begins with one.
    if (!xml.isStartDocument() || !xml.documentVersion().isEmpty())
        return tools;
    do
        xml.readNext();
    while (xml.isWhitespace());
    if (!xml.isStartElement() || xml.attributes().value(QStringLiteral("version")) != programVersion)
        return tools;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString name = attributes.value(QStringLiteral("name")).toString();
        // Moves to the element's end, so the next round finds its sibling. Without it the loop
        // would stop at the first childless element's end tag.
        xml.skipCurrentElement();
        if (name.isEmpty() || ignoredTools.contains(name))
            continue;
        // This entry gives only the version; the path used comes from "mkvmerge".
        if (name == QLatin1String("mkvextract")) {
            tools.mkvVersion = attributes.value(QStringLiteral("version")).toString();
            continue;
        }
        const QString path = relativeToAbsolutePath(attributes.value(QStringLiteral("path")).toString());
        if (wanted.contains(name) && !path.isEmpty() && VidraxToolPathField::isStartableTool(path))
            tools.paths.insert(name, path);
    }
    // A damaged file may have delivered some tools before the error, so those are dropped too. The
    // version may stay, as the starter looks only at the paths.
    if (xml.hasError())
        tools.paths.clear();
    return tools;
}

bool startAnalysisHeadStart(const QStringList &inputs, const QString &settingsFolder, const QString &programVersion,
                            const QStringList &ignoredTools, QObject *parent)
{
    if (inputs.isEmpty())
        return false;
    const CachedAnalysisTools tools = cachedAnalysisTools(settingsFolder, programVersion, ignoredTools);
    if (tools.paths.isEmpty())
        return false;
    return VdxFileInfoCollector::startHeadStart(inputs.constFirst(), tools.paths, tools.mkvVersion, parent);
}
