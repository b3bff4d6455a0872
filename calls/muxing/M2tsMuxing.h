#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// tsMuxeR putting one job's streams into an MPEG transport stream ("m2ts") or
// a Blu-ray or AVCHD folder structure ("Blu-ray", "AVCHD"). Returns the call
// list: the GENERATE record of the meta file, the tsMuxeR call with its
// clean-up list and, with createIso, the ImgBurn call and the REMOVE of what
// it packed. An empty list (with an ERROR) when no call can be made: also for
// an audio file tsMuxeR cannot take, a name the meta file cannot hold, or a
// disc structure folder that exists and is not empty.
QStringList generateM2tsMuxCall(const QString &targetStructure, const QStringList &videoStreamsToMux,
                                const QStringList &audioStreamsToMux, const QString &chapters,
                                const QString &subtitleQueue, const QString &tagList, const QString &output,
                                const MiscModelJobElement &misc, const QString &tsMuxerVersion);

// The first line of the meta file: the options for the target.
QString generateM2tsMuxOptions(const QString &targetStructure, const MiscModelJobElement &misc);
