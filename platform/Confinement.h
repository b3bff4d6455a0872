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
    // existing regular files of files (and the null device) may be written
    // and truncated, nothing beside them. Paths that do not exist, or are of
    // another kind, give no rule. Invalid (with *error) when the kernel
    // offers no confinement or refuses the rules.
    static ConfinementRules build(const QStringList &folders, const QStringList &files, QString *error = nullptr);

    bool isValid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// For the child between fork and exec; async-signal-safe (raw system calls
// only). Restricts the calling process with the ruleset; false when the
// kernel refused.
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
