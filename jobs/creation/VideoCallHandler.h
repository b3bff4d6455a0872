#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

struct VideoCallContext;

// The video calls of one source reach the job creator only through its call
// table: a hash from "Source_" + source id to that source's call list.
using VideoCallTable = QHash<QString, QStringList>;

// Runs the call generator that belongs to the source's encoder model (picked
// by the model's object name) and files the list in the call table.
class VideoCallHandler
{
public:
    VideoCallHandler() = delete;

    // True when a non-empty call list has been stored under the source's key.
    // An unknown model or an empty generator result leaves the table as it is.
    static bool handleCall(bool &firstSourceInProgress, QStringList &callList, VideoCallTable &callTable,
                           VideoCallContext &context);
    // Appends what the generator returned to callList and stores the whole
    // list under "Source_" + sourceId (an ERROR and false for an empty result).
    static bool storeCalls(const QString &label, const QStringList &returned, QStringList &callList,
                           VideoCallTable &callTable, const QString &sourceId);

    // "Source_" + sourceId.
    static QString sourceKey(const QString &sourceId);
};
