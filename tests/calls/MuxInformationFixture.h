#pragma once

#include "calls/video/VideoCallList.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The information entry a muxer receives first among the video entries:
// "INFOS", the source key "Source_1" and the given fields; all others empty.
inline QString muxInformation(const QHash<int, QString> &fields)
{
    QStringList infos;
    for (int i = 0; i < CallInfo::Count; ++i)
        infos << fields.value(i);
    infos[CallInfo::Kind] = QStringLiteral("INFOS");
    infos[CallInfo::SourceTitle] = QStringLiteral("Source_1");
    return joinCallInfos(infos);
}
