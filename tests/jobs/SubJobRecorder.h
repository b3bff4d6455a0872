/*
 * Listens to a VideoJobCreator and keeps each emission it is connected to in up to two forms. The
 * lambdas write one line per sub-job into the jobs list of SubJobLog, which is the only place that
 * shows the order across different signals. The spies keep the complete arguments, but each of
 * them knows just its own signal. The recorder has to be built before the creator is asked for
 * jobs and must still exist whenever the creator emits.
 */
#pragma once

#include "SubJobLog.h"
#include "jobs/creation/VideoJobCreator.h"

#include <QObject>
#include <QSignalSpy>
#include <QStringList>

// Every sub-job a video job creator emits, in emission order, as
// "<id>_<kind> <text>" (create, cleanUp, rename, copy, index, video, recalc),
// next to a QSignalSpy per signal for the arguments themselves.
struct SubJobRecorder : SubJobLog
{
    // The spies are connected in the initializer list and the lambdas in the body, so by the time
    // a lambda logs a sub-job, the spy of that signal already holds it.
    explicit SubJobRecorder(VideoJobCreator &creator)
        : video(&creator, &VideoJobCreator::newVideoJob)
        , create(&creator, &VideoJobCreator::newCreateJob)
        , cleanUp(&creator, &VideoJobCreator::newCleanUpJob)
        , rename(&creator, &VideoJobCreator::newRenameJob)
        , copy(&creator, &VideoJobCreator::newCopyJob)
        , index(&creator, &VideoJobCreator::newIndexingJob)
        , recalc(&creator, &VideoJobCreator::newAdjustSizeJob)
    {
        QObject::connect(&creator, &VideoJobCreator::newVideoJob,
                         [this](const QString &call, const QString &, const QString &, const QString &,
                                const QString &id, const QString &) { add(id, "video", call); });
        QObject::connect(&creator, &VideoJobCreator::newCreateJob,
                         [this](const QString &text, const QString &, const QString &, const QString &id) {
                             add(id, "create", text);
                         });
        QObject::connect(&creator, &VideoJobCreator::newCleanUpJob,
                         [this](const QString &file, const QString &, const QString &, const QString &id) {
                             add(id, "cleanUp", file);
                         });
        // Logged under the kind "tc"; this signal has no spy, so its text in the log is all that
        // is kept.
        QObject::connect(&creator, &VideoJobCreator::newTimecodeJob,
                         [this](const QString &call, const QString &, const QString &, const QString &id) {
                             add(id, "tc", call);
                         });
        QObject::connect(&creator, &VideoJobCreator::newRenameJob,
                         [this](const QString &from, const QString &to, const QString &, const QString &,
                                const QString &id) { add(id, "rename", from + " -> " + to); });
        QObject::connect(&creator, &VideoJobCreator::newCopyJob,
                         [this](const QString &from, const QString &to, const QString &, const QString &,
                                const QString &id) { add(id, "copy", from + " -> " + to); });
        QObject::connect(&creator, &VideoJobCreator::newIndexingJob,
                         [this](const QString &call, bool, const QString &, const QString &, const QString &id) {
                             add(id, "index", call);
                         });
        QObject::connect(&creator, &VideoJobCreator::newAdjustSizeJob,
                         [this](const QStringList &files, const QString &, const QString &length, const QString &,
                                const QString &, const QString &id) {
                             // The length goes in front of the files with the same separator:
                             // length 50 and files a and b are logged as "50_:_a_:_b".
                             add(id, "recalc", length + "_:_" + files.join("_:_"));
                         });
    }

    // For the arguments the lambdas leave unnamed, which the log lines do not hold.
    QSignalSpy video;
    QSignalSpy create;
    QSignalSpy cleanUp;
    QSignalSpy rename;
    QSignalSpy copy;
    QSignalSpy index;
    QSignalSpy recalc;
};
