#pragma once

#include <QString>
#include <QStringList>

// What a test needs from the machine it runs on.
//
// What the project provides, the tools, Xvfb and the icon theme that
// scripts/deps.sh installs and the program the build makes, is a need: a test
// that lacks it fails and names what is missing, so a machine where one
// package did not install never passes the tests that needed it. A
// developer's partial build may set VIDRAX_ALLOW_MISSING_TOOLS=1; the same
// tests then skip, naming the same.
//
// What only the machine itself can give (a pseudo terminal, root rights) is
// no need of this kind: such a test skips with a plain QSKIP saying what the
// machine lacks.
//
// Every report reads "missing: <what>; <what>. <how to get it>", which the
// test command's closing summary gathers per missing item.
namespace TestNeeds {

// The environment variable that lets tests skip over what is missing.
inline const char *allowMissingVariable()
{
    return "VIDRAX_ALLOW_MISSING_TOOLS";
}

// The names of tools that are not found on PATH, in the order given.
QStringList missingTools(const QStringList &names);

// Reports the missing items as a failure (or, where the environment allows,
// a skip) of the running test function at file and line. Answers whether
// the test may go on: true when nothing is missing.
bool check(const QStringList &missing, const char *file, int line);

bool tools(const QStringList &names, const char *file, int line);
bool program(const char *file, int line);
bool iconTheme(const char *file, int line);

} // namespace TestNeeds

// The test function ends (failed, or skipped where allowed) unless every
// tool named is on PATH: REQUIRE_TOOLS("ffmpeg", "mkvmerge");
#define REQUIRE_TOOLS(...)                                                                      \
    do {                                                                                        \
        if (!TestNeeds::tools(QStringList{__VA_ARGS__}, __FILE__, __LINE__))                    \
            return;                                                                             \
    } while (false)

// The same for the Vidrax program this build folder makes.
#define REQUIRE_PROGRAM()                                                                       \
    do {                                                                                        \
        if (!TestNeeds::program(__FILE__, __LINE__))                                            \
            return;                                                                             \
    } while (false)

// The same for the Adwaita icon theme, which buttons fall back to.
#define REQUIRE_ICON_THEME()                                                                    \
    do {                                                                                        \
        if (!TestNeeds::iconTheme(__FILE__, __LINE__))                                          \
            return;                                                                             \
    } while (false)

// The same for anything else the project provides: REQUIRE(condition, "what").
#define REQUIRE(condition, what)                                                                \
    do {                                                                                        \
        if (!(condition) && !TestNeeds::check(QStringList{QString(what)}, __FILE__, __LINE__))  \
            return;                                                                             \
    } while (false)
