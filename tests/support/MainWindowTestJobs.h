#pragma once

#include "core/CommandText.h"
#include "jobs/execution/JobRecord.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

// A waiting job record of a real ffmpeg call of a few frames, as the job
// creator hands it to the queue.
inline QString quickJob(const QString &parentId, const QString &output)
{
    Job job;
    job.setId(parentId + QStringLiteral("_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("5/25"));
    job.setState(WAITING);
    job.setCall(CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin"),
                                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=64x48:rate=25"), QStringLiteral("-frames:v"),
                                   QStringLiteral("5"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), output}));
    job.setOutputFolder(QFileInfo(output).path());
    job.setOutput(output);
    job.setSubJobOutput(output);
    return job.toString();
}

// Clicks the button of that text in a message box the test presenter holds
// open; false when there is no such box or button.
inline bool clickBoxButton(QDialog *dialog, const QString &text)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (!box)
        return false;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}
