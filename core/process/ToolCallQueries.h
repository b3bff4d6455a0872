#pragma once

#include "core/CommandText.h"
#include "core/process/ToolArguments.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Questions about one tool call, answered from the reading of its tool's
// table (ToolArguments::read): where its files stand and which options
// belong to them, the values it gives an option. Whoever rewrites or judges
// a call asks here rather than reading the call on its own.
namespace ToolArguments {

// The commands of a call's text, its tools joined by the chain separator,
// each as its program and arguments; a blank one left out.
QVector<CommandText::Command> chainCommands(const QString &call);

// A file the tool takes as one of its files, in call order: a plain
// argument, or ffmpeg's -i (counted as ffmpeg counts its inputs, also one
// that names no file: a filter graph, a pipe). Its options are those the
// reading took after the file named so before it: the ones a muxer applies
// to that file alone (mkvmerge's --sync, ffmpeg's -itsoffset).
struct FileArgument
{
    QString path;     // empty for an input that is no file
    int at = -1;      // the argument naming it, among the arguments given
    int startAt = -1; // where it begins: its -i, or at for a plain one
    bool written = false;
    QVector<Placement::Option> options;
};

// Every such file of the call; reading, where given, gets the call's reading.
QVector<FileArgument> fileArguments(const QString &program, const QStringList &arguments,
                                    Reading *reading = nullptr);

// The values the call gives the options named so, in call order, where the
// tool's table knows them as options (a file or a value named alike stays
// out); reading, where given, gets the call's reading.
QVector<Placement::Option> optionsNamed(const QString &program, const QStringList &arguments,
                                        const QStringList &names, Reading *reading = nullptr);

// Whether the call writes what it makes in parts named from one file:
// mkvmerge's --split by size, duration, timestamps, frames or chapters (by
// "parts" it writes that one file), MP4Box's -splits by size, tsMuxeR's
// --split-size in the MUXOPT line of its meta file.
bool splitsIntoParts(const QString &program, const QStringList &arguments, Reading *reading = nullptr);

// What a call makes, for the check after it that its files are there: the
// files it writes as its output (plain, or by its output option), not those
// beside them (time codes, an index, logs, statistics kept for a next
// pass), the null device left out. A call whose output goes to the null
// device or standard output makes its pass's statistics; a first pass of two that says so
// (vpxenc's --passes 2 --pass 1) writes no output, only what it writes
// beside. The parts of the one file a call splits (MP4Box's -split*) are
// made as that file, which the caller turns into the parts' names. Empty where the call names none (standard output, a
// folder filled under names of the tool's own).
QStringList madeFiles(const QString &program, const QStringList &arguments, Reading *reading = nullptr);

} // namespace ToolArguments
