#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Platform {

// Kernel confinement of a tool's file writes (Linux Landlock): a confined
// process reads what it likes, but creates, writes, truncates, renames and
// removes files only beneath the folders and in the files of its rules, and
// so does everything it starts. The rules are built in the parent; the child
// only applies them, between fork and exec.

// The Landlock ABI the running kernel offers, asked once; 0 when it offers
// none (too old, or switched off).
int confinementAbi();

// How far the kernel holds a confined tool to its rules. Full: every way of
// changing a file (Landlock ABI 3 and later). Partial: everything but
// truncating a file by its name, which the rules of ABI 1 and 2 leave free
// (a system-call filter holds that back where the kernel has one). None: no
// Landlock, the tools run as the program's own checks let them.
enum class ConfinementLevel { Full, Partial, None };
ConfinementLevel confinementLevel();
// One line for the user that says the level and what it means.
QString confinementLevelText();

// A ruleset, ready for a child to restrict itself with. Move-only; the
// ruleset's descriptor closes on exec and with the object.
class ConfinementRules
{
public:
    ConfinementRules() = default;
    ~ConfinementRules();
    ConfinementRules(ConfinementRules &&other) noexcept;
    ConfinementRules &operator=(ConfinementRules &&other) noexcept;
    ConfinementRules(const ConfinementRules &) = delete;
    ConfinementRules &operator=(const ConfinementRules &) = delete;

    // Everything beneath folders may be created, written and removed; the
    // existing regular files and FIFOs of files (and the null device) may be
    // written and truncated, nothing beside them. A rule holds the file or folder
    // that stands under the name now, not the name: whatever is put there
    // later is not covered. Paths that do not exist, or are of another kind,
    // give no rule. A file with other names (a hard link) is never given
    // one: writing it would write them all. Invalid (with *error) when the
    // kernel offers no confinement, refuses the rules or a file has other
    // names.
    static ConfinementRules build(const QStringList &folders, const QStringList &files, QString *error = nullptr);

    bool isValid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// For the child between fork and exec; async-signal-safe (raw system calls
// only). Restricts the calling process with the ruleset, and below ABI 3
// keeps it from truncating files by name; false when the kernel refused.
bool restrictSelf(int rulesetDescriptor);

// Marks a fork as one for a tool: its child, between fork and exec, dies
// with the parent instead of waiting for it (a child left waiting would keep
// what it inherited, the settings lock among it). Held while the tool is
// started from this thread.
class ToolForkGuard
{
public:
    ToolForkGuard();
    ~ToolForkGuard();
    ToolForkGuard(const ToolForkGuard &) = delete;
    ToolForkGuard &operator=(const ToolForkGuard &) = delete;
};

// For the child right before exec (async-signal-safe): the program it runs
// no longer dies with the parent; a parent already gone ends the child.
void releaseFromParentBeforeExec();

} // namespace Platform
