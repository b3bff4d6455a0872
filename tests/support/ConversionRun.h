#pragma once

#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// For the end-to-end conversions: the program's saved defaults written as
// it writes them, one run of the real program on an input, and what ffprobe
// says about the result.
namespace ConversionRun {

// "Model/field=value" entries become one "<Model>Defaults.xml" per model,
// as the program saves them; fields not named keep their built-in values.
inline bool writeDefaults(const QString &folder, const QStringList &settings)
{
    QMap<QString, QByteArray> models;
    for (const QString &setting : settings) {
        const int slash = setting.indexOf(QLatin1Char('/'));
        const int equals = setting.indexOf(QLatin1Char('='), slash);
        const QString model = setting.left(slash);
        models[model] += " <VidraxData name=\"" + setting.mid(slash + 1, equals - slash - 1).toUtf8()
                         + "\" value=\"" + setting.mid(equals + 1).toHtmlEscaped().toUtf8() + "\"/>\n";
    }
    if (!QDir().mkpath(folder))
        return false;
    for (auto model = models.cbegin(); model != models.cend(); ++model) {
        const QByteArray text = "<VidraxModel name=\"" + model.key().toUtf8() + "\" version=\"140212\">\n"
                                + model.value() + "</VidraxModel>\n";
        if (!ProgramRun::writeFile(folder + QLatin1Char('/') + model.key() + QStringLiteral("Defaults.xml"), text))
            return false;
    }
    return true;
}

// The settings every conversion run shares: output and temporary folders
// of the run, output names made from the input and, for a program started
// on its own, closing when its queue is done.
inline QStringList runSettings(const QString &outputFolder, const QString &tempFolder, bool closeWhenDone = true)
{
    QStringList settings{QStringLiteral("GlobalDataModel/defaultOutputPath=") + outputFolder,
                         QStringLiteral("GlobalDataModel/defaultTempPath=") + tempFolder,
                         QStringLiteral("MainTabModel/generateOutputName=true")};
    if (closeWhenDone)
        settings << QStringLiteral("JobManagerModel/onQueueFinishedDo=close");
    return settings;
}

// Whether a run starts as a user's first start does, checking every tool,
// or with the tools known from an earlier start, as every later one does.
enum class Start { ToolsKnown, First };

// Starts the program in home with its settings below configFolder as
// "Vidrax <options> -autoAdd addStart -- <input>" and waits until it closes
// itself; console gets what it printed. False when it did not close in time
// (it is killed then) or did not report a finished job.
// As convert, for several inputs in one run: its queue converts them one
// after the other. False when it did not close in time.
inline bool convertAll(const QString &home, const QString &configFolder, const QStringList &inputs, int limitMs,
                       QByteArray &console, const QStringList &options = {}, Start start = Start::ToolsKnown)
{
    if (start == Start::ToolsKnown)
        KnownTools::copyInto(configFolder);
    QProcess process;
    ProgramRun::prepare(process, configFolder, home);
    process.start(ProgramRun::programPath(),
                  options + QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")} + inputs);
    if (!process.waitForStarted(TestTimeouts::ms(10000)))
        return false;
    const bool closed = process.waitForFinished(TestTimeouts::ms(limitMs));
    if (!closed) {
        process.kill();
        process.waitForFinished(TestTimeouts::ms(10000));
    }
    console = process.readAll();
    return closed;
}

inline bool convert(const QString &home, const QString &configFolder, const QString &input, int limitMs,
                    QByteArray &console, const QStringList &options = {}, Start start = Start::ToolsKnown)
{
    return convertAll(home, configFolder, {input}, limitMs, console, options, start) && console.contains(" finished!");
}

// What a run of several inputs printed of the job that writes output: its
// lines from "Job <id> started: <output>" until the next job starts, and
// the job's closing line wherever it stands, without the lines other jobs
// print of themselves meanwhile. Empty when no job started on that output.
inline QByteArray jobLines(const QByteArray &console, const QString &output)
{
    const QList<QByteArray> lines = console.split('\n');
    const QByteArray started = " started: " + output.toUtf8();
    QByteArray id;
    QByteArray text;
    bool inside = false;
    for (const QByteArray &line : lines) {
        const bool jobLine = line.startsWith("Job ");
        if (id.isEmpty() && jobLine && line.endsWith(started)) {
            id = line.mid(4, line.size() - 4 - started.size());
            inside = true;
        } else if (inside && jobLine && line.contains(" started: ")) {
            inside = false;
        }
        // Jobs run side by side: another job's own lines ("Job <id> …",
        // "-> <id>_…") printed meanwhile are not this job's.
        const bool ours = !id.isEmpty() && (line.startsWith("Job " + id + ' ') || line.startsWith("-> " + id + '_'));
        const bool another = jobLine || line.startsWith("-> ");
        if (ours || (inside && !another))
            text += line + '\n';
    }
    return text;
}

inline QList<QJsonObject> streamsOf(const QJsonObject &probe, const QString &type)
{
    QList<QJsonObject> streams;
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            streams << stream.toObject();
    }
    return streams;
}

// "codec:language" of each stream of the type, in file order.
inline QStringList describe(const QJsonObject &probe, const QString &type)
{
    QStringList texts;
    for (const QJsonObject &stream : streamsOf(probe, type)) {
        const QString language =
            stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString();
        texts << stream.value(QStringLiteral("codec_name")).toString() + QLatin1Char(':') + language;
    }
    return texts;
}

inline QStringList chapterTitles(const QJsonObject &probe)
{
    QStringList titles;
    for (const QJsonValue &chapter : probe.value(QStringLiteral("chapters")).toArray())
        titles << chapter.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString();
    return titles;
}

inline double formatDuration(const QJsonObject &probe)
{
    return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

// The files of a folder that match pattern, hidden ones too.
inline QStringList filesIn(const QString &folder, const QString &pattern)
{
    QStringList files;
    for (const QFileInfo &file : QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden))
        files << file.absoluteFilePath();
    return files;
}

// The files of the jobs in the temporary folder: each job has a folder of
// its own there.
inline QStringList jobFilesIn(const QString &temp, const QString &pattern)
{
    QStringList files;
    for (const QString &job : QDir(temp).entryList({QStringLiteral("vidrax-job-*")}, QDir::Dirs))
        files << filesIn(QDir(temp).filePath(job), pattern);
    return files;
}

} // namespace ConversionRun
