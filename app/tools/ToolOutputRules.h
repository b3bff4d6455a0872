#pragma once

#include "core/tables/ToolTable.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// How each tool is asked for its version and how the answer is read: the
// arguments of the version call, and the rules that cut the version text and
// the build capabilities out of what the tool printed. No process is started
// here; GetToolVersions runs the calls and applies these rules.

// The capabilities and their names live in the tool table.

struct VersionCall
{
    bool known = false;      // false: no rule for this tool name
    QStringList arguments;   // fixed arguments, never built from outside text
};

// The arguments that make the tool print its version, from the tool table.
VersionCall versionCallFor(const QString &tool, const QString &path);

struct ToolOutputAnalysis
{
    bool ruleApplied = false;
    QString version;          // trimmed; empty when the output holds none
    // Found capabilities in the order their signals are sent.
    QVector<QPair<ToolCapability, bool>> capabilities;
    // Whether the capabilities are announced before the version is stored.
    bool capabilitiesFirst = false;
};

// Reads the combined output (standard output, then standard error) of a
// version call. knownVersion is the tool's version before this output was
// read; vpxenc's VP9 rule falls back on it when the output names no VP8
// encoder version.
ToolOutputAnalysis analyseToolOutput(const QString &tool, const QString &output,
                                     const QString &knownVersion = QString());

// True when the build date in an ffmpeg "built on" line lies strictly before
// the given date. Day and year may be written with or without padding.
bool checkFFmpegBuildBefore(int day, int month, int year, const QString &line);
// "Jan" 1 ... "Dec" 12; any other text -1.
int monthNumber(const QString &name);

// vpxenc builds before 1.2 name a VP9 encoder they cannot use.
bool vpxencTooOldForVP9(const QString &version);
// The major version of the libavfilter line of an ffmpeg banner, -1 without one.
int libavfilterMajorVersion(const QString &line);
