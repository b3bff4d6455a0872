#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QObject;

// The tools a media file's analysis starts ahead, as toolInfos.xml in the
// settings folder names them, read by the rules the tool check reads that
// file by: only a cache of this program version, only tools not ignored
// whose path can still be started. The keys are the collector's tool names
// ("ffmpeg", "mplayer", "MediaInfo", "mkvmerge"); mkvVersion is the
// mkvtoolnix version the input tab hands its collector. Empty paths when the
// cache cannot serve.
struct CachedAnalysisTools
{
    QHash<QString, QString> paths;
    QString mkvVersion;
};
CachedAnalysisTools cachedAnalysisTools(const QString &settingsFolder, const QString &programVersion,
                                        const QStringList &ignoredTools);

// The analysis of the first start-up input gets a head start: its calls that
// depend only on the input and the tool paths start now, while the window is
// built, and the input tab's collector takes them over (see
// VdxFileInfoCollector::startHeadStart). Nothing starts without a usable tool
// cache (a first start probes its tools first) or for an input that is no
// media file. The runs are children of parent until taken over.
bool startAnalysisHeadStart(const QStringList &inputs, const QString &settingsFolder, const QString &programVersion,
                            const QStringList &ignoredTools, QObject *parent);
