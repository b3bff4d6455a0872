#pragma once

#include "jobs/execution/ResultSyncCheck.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>

// The sync check of result against source with the real ffmpeg and ffprobe,
// the job's expected length as given; false where it did not end once.
inline bool runSyncCheck(const QString &source, const QString &result, double expectedLength,
                         ResultSyncCheck::Report *report)
{
    ResultSyncCheck::Request request;
    request.ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    request.ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    request.source = source;
    request.result = result;
    request.expectedLength = expectedLength;
    ResultSyncCheck check(request);
    QSignalSpy finished(&check, &ResultSyncCheck::finished);
    check.start();
    if (!finished.wait(TestTimeouts::ms(120000)) || finished.count() != 1)
        return false;
    *report = finished.first().first().value<ResultSyncCheck::Report>();
    return true;
}
