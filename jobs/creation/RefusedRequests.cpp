/*
 * Walks the subtitle queue held by the model and deletes from disk the files that ProgramFiles
 * lists, that are not claimed and that can be made again. The model itself is only read.
 */
#include "jobs/creation/RefusedRequests.h"

#include "core/helpers/PathHelpers.h"
#include "core/helpers/ProgramFiles.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"

#include <QFile>
#include <QStringList>

void discardUnusedProgramSubtitles(const VidraxModel *subtitleModel)
{
    if (!subtitleModel)
        return;
    for (const QString &entry : SubtitleQueue::entries(subtitleModel->getString(QStringLiteral("subtitleQueue")))) {
        const QString path = unquotePath(SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile));
        if (!ProgramFiles::contains(path) || ProgramFiles::isClaimed(path) || !ProgramFiles::canRemake(path))
            continue;
        // An .idx subtitle has its pictures in a .sub file beside it, so /t/a.idx also brings in
        // /t/a.sub.
        QStringList files{path};
        if (path.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive))
            files << path.left(path.size() - 4) + QStringLiteral(".sub");
        for (const QString &file : files) {
            // A file is taken off the list only after its delete succeeded; one that could not be
            // removed stays listed.
            if (ProgramFiles::contains(file) && QFile::remove(file)) {
                ProgramFiles::remove(file);
                sendMessage(JOBS, QStringLiteral("removed the extracted subtitle of a refused request"), file);
            }
        }
    }
}
