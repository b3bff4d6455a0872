#pragma once

// What the fake tool and the tests that drive it agree on: where the fake
// looks for its scenario, where it logs its calls, and the exit codes it uses
// for its own failures (kept apart from codes a scenario would choose).
namespace FakeToolProtocol {

// "<path of the fake>.scenario" next to the fake wins; this variable names a
// scenario for a fake that has none beside it.
constexpr const char *scenarioVariable = "VIDRAX_FAKE_SCENARIO";
// Overrides "<scenario>.argv.log".
constexpr const char *argvLogVariable = "VIDRAX_FAKE_ARGV_LOG";

// The number of a descriptor, open for appending, that the test process
// passes down to every fake: a fake whose argv log it may not write (a tool
// confined to a job's folders) appends its record there instead, with the
// path of that log under logKey.
constexpr const char *journalVariable = "VIDRAX_FAKE_JOURNAL_FD";
constexpr const char *logKey = "log";
// A line "note <milliseconds since the epoch> <text>" in the journal: a mark
// left by a fake (its "note" directive) or by a wrapper script of a test, which
// writes it to the journal's descriptor.
constexpr const char *notePrefix = "note ";
// What a fake read on its standard input that could not go to the file it
// was to keep it in (base64), with that file.
constexpr const char *keptKey = "kept";
constexpr const char *keptBytesKey = "bytes";
// A spawned child's pid that could not go to its pid file, with that file.
constexpr const char *pidFileKey = "pidFile";
constexpr const char *pidKey = "pid";

constexpr const char *scenarioSuffix = ".scenario";
constexpr const char *argvLogSuffix = ".argv.log";

// One JSON object per line in the argv log.
constexpr const char *programKey = "program";
constexpr const char *argumentsKey = "arguments";
constexpr const char *workingDirectoryKey = "cwd";

// Scenario missing or malformed, or no section matches the arguments.
constexpr int scenarioErrorExitCode = 97;
// A file named by the scenario could not be written, or stdin/stdout failed.
constexpr int ioErrorExitCode = 98;

} // namespace FakeToolProtocol
