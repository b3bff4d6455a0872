#pragma once

#include "calls/DecoderCallFixture.h"

#include "core/tables/Vocabularies.h"
#include "encoders/X264TestSettings.h"
#include "encoders/x264/x264Model.h"
#include "jobs/execution/JobRecord.h"

#include <QStringList>

// One source as job generation hands it on: the x264 model, a stream with the
// information values of the test clips (320x240, 25 fps, 50 frames) and an
// external decoder, so the video sub-job is a single-pass decoder | x264
// chain.
struct X264CreationSource : DecoderCallFixture
{
    explicit X264CreationSource(const QString &input) : DecoderCallFixture(QStringLiteral("x264Model"), input)
    {
        setStream(QStringLiteral("VideoID"), QStringLiteral("0"));
        setStream(QStringLiteral("Frame rate"), QStringLiteral("25"));
        setStream(QStringLiteral("Frame count"), QStringLiteral("50"));
        setStream(QStringLiteral("Aspect ratio"), QStringLiteral("1.333"));
        main.currentSourceTitle = QStringLiteral("1");
        main.videoHandling = QStringLiteral("x264");
        main.mkvmergeVersion = QStringLiteral("74.0.0");
        misc.preferFFmpeg = true;
        applyX264Settings(model, {{"encodingTyp", x264RateControlModes.at(3)},
                                  {"bitrate", 300},
                                  {"preferX264sInternalDecoder", false},
                                  {"videoWidth", "320"},
                                  {"videoHeight", "240"},
                                  {"videoFramerate", "25"}});
    }
    VideoCallContext x264Context()
    {
        VideoCallContext c = context();
        c.model = &model;
        return c;
    }
    x264Model model;
};

// "<number>_<kind>" of a record, e.g. "03_muxing"; the parent id left out.
inline QString numberAndKind(const QString &record)
{
    const QString id = Job(record).id();
    const QString parent = Job::parentIdOf(id);
    return id.mid(parent.size() + 1);
}

inline QStringList numbersAndKinds(const QStringList &records)
{
    QStringList result;
    for (const QString &record : records)
        result << numberAndKind(record);
    return result;
}

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/process/ToolArguments.h"
#include "support/CommandRun.h"

#include <QFile>

// Runs the records of one parent job as far as a test needs them: writes the
// files of "_create" records and runs "_video" and "_muxing" calls in
// tempFolder. Clean-ups are left out so the test can look at the files.
// Empty when all went well, else what failed.
inline QString runRecords(const QStringList &records, const QString &tempFolder)
{
    for (const QString &record : records) {
        const Job job(record);
        const QString kind = Job::kindOf(job.id());
        if (kind == QLatin1String("_create")) {
            const QString call = job.call();
            QFile file(unquotePath(call.section(CommandText::listSeparator(), 0, 0)));
            if (!file.open(QIODevice::WriteOnly))
                return QStringLiteral("can't write ") + file.fileName();
            file.write(call.section(CommandText::listSeparator(), 1).toUtf8());
        } else if (kind == QLatin1String("_video") || kind == QLatin1String("_muxing")) {
            // Every call the program makes is one the reader of tool calls
            // reads whole, or a stored copy of it could not run where the
            // kernel can't confine its tools.
            for (const CommandText::Command &command : CommandRun::commandsOf(job.call())) {
                const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
                if (reading.knownTool && !reading.fullyKnown())
                    return job.call() + QStringLiteral("\nnot read whole: ") + reading.unknown.join(QLatin1Char('\n'));
            }
            const CommandRun::Result run = CommandRun::run(job.call(), tempFolder);
            if (!run.succeeded())
                return job.call() + QLatin1Char('\n') + run.standardOutput + run.standardError + run.parseError;
        }
    }
    return QString();
}
