#pragma once

#include "support/FakeTool.h"
#include "support/InputComparison.h"

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// For the end-to-end tables that convert real-shaped inputs: the tools that
// make the inputs, and runs of the real program as a user starts it
// ("-autoAdd addStart", offscreen, the container and audio "auto add (all)"
// of scripts/run.sh; vpxenc and x265 set to spare processor time, as the
// rows are not about their work), all started together, a few at a time,
// before the rows are checked.
namespace RealInputRuns {

// Runs a tool to its end with stdin from standardInput (the null device when
// empty) and stdout into standardOutput (kept with stderr when empty); true
// when it ended with 0, or with mkvmerge's 1 after warnings. A failure is
// logged with the tool's last words.
bool runTool(const QString &tool, const QStringList &arguments, const QProcessEnvironment &environment = {},
             const QString &standardInput = QString(), const QString &standardOutput = QString());

// The x264 setting for a row that is not about the picture's times through
// the two passes the defaults run: one pass at a constant rate factor makes
// the same streams with one decode and one encode fewer.
extern const QString x264OnePass;

// Whether text is one of texts.
template <size_t count>
bool isOneOf(const char *text, const char *const (&texts)[count])
{
    for (const char *one : texts) {
        if (qstrcmp(one, text) == 0)
            return true;
    }
    return false;
}

// "-f lavfi -i <source>"
QStringList lavfi(const QString &source);

// A sound of the given length: silence, then a tone from half a second on,
// so each track's first sound has a place to be found.
QString beep(int sampleRate, double seconds);

// How a result differs from the marked file it is held against: every
// stream kept, as long, sounding first where it did, a clean decode
// (InputComparison), the same picture between two markers (at a marker one
// frame more or less shows white or not), and beep minus flash within 40 ms
// of the input's at every marker of each audio track. Empty when they agree.
QStringList markedResultDifferences(const InputComparison::MediaFacts &expected,
                                    const InputComparison::MediaFacts &result);

// The job of a program run whose output is named fileName reported its
// end: "Job <id> started: …/<fileName>" and "Job <id> finished!" in the
// run's console.
bool jobFinished(const QByteArray &console, const QString &fileName);

struct Run
{
    QString name;
    QString input;     // what the program is given: a file or a DVD folder
    QString reference; // the file the result is held against
    QString container;
    QStringList settings; // beyond the run's own
    bool subtitlesPassedThrough = true;
    QString fakeTool; // a stand-in put first on the search path
    QString fakeScenario;
    // The row counts what the console says of its job, which names no job:
    // its start converts nothing else.
    bool ownConsole = false;

    std::shared_ptr<QTemporaryDir> dir; // the folder of the program start, shared where the start is
    bool sharedStart = false;           // one program start converts this run's input and others'
    std::vector<Run *> sharers;         // the other runs this run's start converts
    std::unique_ptr<FakeTool> fake;
    std::unique_ptr<QProcess> process;
    bool ended = false; // closed by itself in time, without crashing
    int exitCode = -1;
    QByteArray console;

    // Closed by itself with 0.
    bool closed() const { return ended && exitCode == 0; }
    // The one result of the run's container in its output folder; empty
    // when there is none or more than one. Where the start is shared, the
    // one named after the run's input.
    QString output() const;
    // This run's own job reported its end (where the start is not shared,
    // a job did).
    bool jobFinished() const;
    // How often the console says text outside the run's summary; where the
    // start is shared, only on lines that name this run's input, as the
    // other inputs' jobs say theirs.
    int saidOf(const QByteArray &text) const;
};

// What a table keeps from its set-up for its rows: the inputs it made and
// one run of the program per row.
struct Table
{
    QTemporaryDir inputs;
    QHash<QString, QString> given;      // input name -> what the program gets
    QHash<QString, QString> references; // input name -> the file the result is held against
    std::vector<std::unique_ptr<Run>> runs;
    // Settings every run added from now on gets beyond its row's.
    QStringList settings;
    // Runs of the same container and settings on files of different names
    // share one program start, which takes all their inputs as a user hands
    // several files to one unattended run: a start of the sanitized program
    // costs about as much as a short job.
    bool shareStarts = false;

    // Makes the input of every row once with make (empty when it could
    // not) into given; where make has put no reference of its own, the
    // input itself is what its results are held against. Empty, or what
    // went wrong.
    template <typename Rows>
    QString makeInputs(const Rows &rows, const std::function<QString(const QString &)> &make)
    {
        QStringList names;
        for (const auto &row : rows)
            names << QLatin1String(row.input);
        return makeInputs(names, make);
    }
    QString makeInputs(const QStringList &names, const std::function<QString(const QString &)> &make);

    // Adds the run of one row on its made input; settings are "; "-separated.
    Run &addRun(const char *name, const char *input, const char *container, const char *settings);

    // Starts every run, a few at a time, and waits for each to end.
    void runAll();
};

} // namespace RealInputRuns
