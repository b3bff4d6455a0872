#pragma once

#include "core/CommandText.h"
#include "jobs/execution/JobRecord.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

// A waiting job record of a real ffmpeg call that encodes a generated
// picture into output: inputOptions come before the picture, limits after
// it; length is the record's frames/rate.
inline Job ffmpegJobRecord(const QString &parentId, const QString &output, const QString &length,
                           const QStringList &inputOptions, const QStringList &limits)
{
    Job job;
    job.setId(parentId + QStringLiteral("_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setLength(length);
    job.setState(WAITING);
    const QStringList call = QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin")}
                             + inputOptions
                             + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("testsrc=size=64x48:rate=25")}
                             + limits + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), output};
    job.setCall(CommandText::join(call));
    job.setOutputFolder(QFileInfo(output).path());
    job.setOutput(output);
    job.setSubJobOutput(output);
    return job;
}

// A waiting job record of a real ffmpeg call of a few frames, as the job
// creator hands it to the queue.
inline QString quickJob(const QString &parentId, const QString &output)
{
    return ffmpegJobRecord(parentId, output, QStringLiteral("5/25"), {},
                           {QStringLiteral("-frames:v"), QStringLiteral("5")})
        .toString();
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
