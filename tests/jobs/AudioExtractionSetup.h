#pragma once
// An audio job creator as job generation drives it, its folders in a private
// temporary folder, with a recorder of every sub-job it emits.
#include "AudioSubJobRecorder.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "jobs/creation/AudioJobCreator.h"
#include "jobs/creation/AudioQueueEntry.h"
#include "support/LackingToolCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace AudioExtractionSetup {

using namespace AudioQueueEntry;

const QString jobId = QStringLiteral("job");

// An AC-3 pass-through entry of the test clip's second audio stream.
inline QStringList ac3Entry(const QString &input)
{
    return audioEntry({{Input, input},
                       {AudioId, QStringLiteral("2")},
                       {TargetFormat, QStringLiteral("ac3")},
                       {Channels, QStringLiteral("2")},
                       {EncodingMode, AudioJobCreator::passthroughText()},
                       {BitrateOrQuality, QStringLiteral("96")},
                       {InputSampleRate, QStringLiteral("48000")},
                       {Language, QStringLiteral("ger")},
                       {Delay, QStringLiteral("0")},
                       {Length, QStringLiteral("2")},
                       {InputFormat, QStringLiteral("ac3")},
                       {StreamIndex, QStringLiteral("1")},
                       {FFmpegId, QStringLiteral("2")},
                       {TargetSampleRate, QStringLiteral("48000")},
                       {MkvId, QStringLiteral("3")},
                       {Stretch, QStringLiteral("1/1")},
                       {InternalId, QStringLiteral("7")},
                       {Gain, QStringLiteral("0")},
                       {Downmix, QStringLiteral("don't change")},
                       {DrcMode, QStringLiteral("None")},
                       {Latm, QStringLiteral("false")}});
}

// A creator with its folders in a private temporary folder and a recorder
// of every sub-job it emits.
struct Setup
{
    explicit Setup(const QString &jobOutputName = QStringLiteral("movie.mkv"), const QString &container = QStringLiteral("mkv"))
    {
        QDir(dir.path()).mkpath(QStringLiteral("temp"));
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        misc.defaultTempPath = dir.filePath(QStringLiteral("temp"));
        misc.outputDir = dir.filePath(QStringLiteral("out"));
        main.output = QDir(misc.outputDir).filePath(jobOutputName);
        main.mkvmergeVersion = QStringLiteral("74.0.0");
        main.chapterCount = QStringLiteral("1");
        main.currentChapterStart = QStringLiteral("1");
        main.currentChapterEnd = QStringLiteral("1");
        main.selectionStart = QStringLiteral("0");
        main.selectionEnd = QStringLiteral("2");
        creator = std::make_unique<AudioJobCreator>(nullptr, 0, main.output, container, 1);
        recorder = std::make_unique<AudioSubJobRecorder>(*creator);
        QObject::connect(creator.get(), &AudioJobCreator::newAudioJob,
                         [this](const QString &call, const QString &, const QString &, const QString &working,
                                const QString &, const QString &, const QStringList &) {
                             calls << call;
                             workingFolders << working;
                         });
    }
    // The name an extraction step gets when it is the next sub-job.
    QString nextExtractionName(const QStringList &entry) const
    {
        return creator->generateAudioOutputName(entry, misc, true, jobId, false);
    }

    QTemporaryDir dir;
    MainModelJobElement main;
    MiscModelJobElement misc;
    std::unique_ptr<AudioJobCreator> creator;
    std::unique_ptr<AudioSubJobRecorder> recorder;
    QStringList calls;
    QStringList workingFolders;
    bool cutApplied = false;
};

// The AC-3 track of a Blu-ray stream taken out by tsMuxeR, its meta file
// written as the job's first step writes it: the meta file, empty where
// it could not be written.
inline QString extractWithTsMuxeR(Setup &setup)
{
    QStringList entry = ac3Entry(QStringLiteral("/bd/STREAM/00022.m2ts"));
    entry[TsMuxeRId] = QStringLiteral("4352");
    setup.creator->extractAudioWithTsMuxer(setup.main, entry, setup.misc, false, setup.cutApplied, false, jobId,
                                           QStringLiteral("2.6.12"));
    const QString create = setup.recorder->text("job_01_create");
    const QString meta = unquotePath(create.section(CommandText::listSeparator(), 0, 0));
    return saveTextTo(create.section(CommandText::listSeparator(), 1), meta) == 0 ? meta : QString();
}

// tsMuxeR's calls taking the audio out as the program makes them, each with
// its meta file written: the audio whole, cut by a selection and by a
// chapter.
inline void addTsMuxerCallsOfAudioExtraction(LackingToolCalls &calls)
{
    // chapter start, cut start, cut end
    for (const QStringList &selection : {QStringList{"1", "0", "0"}, QStringList{"1", "0", "60.5"},
                                         QStringList{"1", "1.25", "60"}, QStringList{"2", "0", "0"}}) {
        Setup setup;
        setup.misc.cutSupport = selection.at(0) == QLatin1String("1");
        setup.main.currentChapterStart = selection.at(0);
        setup.main.cutStartTime = selection.at(1);
        setup.main.cutEndTime = selection.at(2);
        setup.main.selectionStart = QStringLiteral("00:00:01");
        setup.main.selectionEnd = QStringLiteral("00:00:02");
        if (extractWithTsMuxeR(setup).isEmpty())
            calls.problems << QStringLiteral("no meta file for the selection ") + selection.join(QLatin1Char(' '));
        else
            calls.addCallText(setup.calls.value(0));
    }
}

} // namespace AudioExtractionSetup
