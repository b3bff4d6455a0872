#include "platform/Confinement.h"

#include "platform/PlatformLog.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <linux/types.h>

namespace {

// The kernel interface, spelled out here: the system headers may be older
// than the kernel the program runs on.
constexpr unsigned createRulesetVersion = 1U << 0;
constexpr int rulePathBeneath = 1;

constexpr __u64 accessWriteFile = 1ULL << 1;
constexpr __u64 accessRemoveDir = 1ULL << 4;
constexpr __u64 accessRemoveFile = 1ULL << 5;
constexpr __u64 accessMakeChar = 1ULL << 6;
constexpr __u64 accessMakeDir = 1ULL << 7;
constexpr __u64 accessMakeReg = 1ULL << 8;
constexpr __u64 accessMakeSock = 1ULL << 9;
constexpr __u64 accessMakeFifo = 1ULL << 10;
constexpr __u64 accessMakeBlock = 1ULL << 11;
constexpr __u64 accessMakeSym = 1ULL << 12;
constexpr __u64 accessRefer = 1ULL << 13;    // ABI 2
constexpr __u64 accessTruncate = 1ULL << 14; // ABI 3

struct RulesetAttr
{
    __u64 handledAccessFs;
};

struct PathBeneathAttr
{
    __u64 allowedAccess;
    __s32 parentFd;
} __attribute__((packed));

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_add_rule
#define SYS_landlock_add_rule 445
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif

// Every way of changing the file system; reading and running stay free.
__u64 handledAccess(int abi)
{
    __u64 access = accessWriteFile | accessRemoveDir | accessRemoveFile | accessMakeChar | accessMakeDir
                   | accessMakeReg | accessMakeSock | accessMakeFifo | accessMakeBlock | accessMakeSym;
    if (abi >= 2)
        access |= accessRefer;
    if (abi >= 3)
        access |= accessTruncate;
    return access;
}

__u64 fileAccess(int abi)
{
    return accessWriteFile | (abi >= 3 ? accessTruncate : 0);
}

// Below ABI 3 Landlock leaves truncate(2) free, which shortens any file the
// user may write by its name alone. A confined tool gets EACCES for it, as
// Landlock would answer; ftruncate(2) needs a descriptor opened for writing,
// which the rules do hold. 32-bit programs on a 64-bit kernel have their own
// numbers.
#if defined(__x86_64__)
constexpr __u32 nativeArch = AUDIT_ARCH_X86_64;
constexpr __u32 compatArch = AUDIT_ARCH_I386;
constexpr __u32 compatTruncate = 92;
constexpr __u32 compatTruncate64 = 193;
constexpr __u32 x32Truncate = 0x40000000U | 76U;
#elif defined(__aarch64__)
constexpr __u32 nativeArch = AUDIT_ARCH_AARCH64;
constexpr __u32 compatArch = AUDIT_ARCH_ARM;
constexpr __u32 compatTruncate = 92;
constexpr __u32 compatTruncate64 = 193;
constexpr __u32 x32Truncate = __u32(__NR_truncate);
#else
#define VIDRAX_NO_TRUNCATE_FILTER
#endif

#ifndef VIDRAX_NO_TRUNCATE_FILTER
constexpr __u32 denied = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
const sock_filter truncateFilter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nativeArch, 0, 4),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(__NR_truncate), 7, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, x32Truncate, 6, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, compatArch, 0, 3),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, compatTruncate, 2, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, compatTruncate64, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, denied),
};
const sock_fprog truncateProgram = {sizeof truncateFilter / sizeof truncateFilter[0],
                                    const_cast<sock_filter *>(truncateFilter)};
#endif

// Whether the kernel takes system-call filters.
bool truncateFilterAvailable()
{
#ifdef VIDRAX_NO_TRUNCATE_FILTER
    return false;
#else
    static const bool available = ::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0 || errno != EINVAL;
    return available;
#endif
}

// Whether the child is to hold back truncate(2) as well, decided with the
// rules in the parent (the child may only read it).
bool rulesFilterTruncate = false;

// The pid of the process starting a tool from this thread, 0 while none is:
// the fork's child sees the value its thread had.
thread_local pid_t toolForkParent = 0;
thread_local int toolForkDepth = 0;

void inToolChild()
{
    const pid_t parent = toolForkParent;
    if (parent == 0)
        return;
    // Between fork and exec the child waits for nothing but its parent; a
    // parent killed there would leave it waiting for good.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != parent)
        ::_exit(127);
}

void registerForkHandler()
{
    static const bool registered = [] {
        return ::pthread_atfork(nullptr, nullptr, &inToolChild) == 0;
    }();
    Q_UNUSED(registered)
}

// False with the reason when the rule can't be given.
bool addRule(int ruleset, const QString &path, bool folder, __u64 access, QString *problem)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return true; // nothing there: nothing to allow
    struct stat info;
    bool fits = ::fstat(fd, &info) == 0
                && (folder ? S_ISDIR(info.st_mode)
                           : (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)));
    bool added = true;
    if (fits && !folder && S_ISREG(info.st_mode) && info.st_nlink > 1) {
        // The rule would hold the one file all its names share.
        *problem = QStringLiteral("%1 has other names (hard links) as well; no tool may write it").arg(path);
        added = false;
    } else if (fits) {
        PathBeneathAttr rule{access, fd};
        added = ::syscall(SYS_landlock_add_rule, ruleset, rulePathBeneath, &rule, 0) == 0;
        if (!added)
            *problem = QStringLiteral("the kernel refused the confinement rule for %1: %2")
                           .arg(path, Platform::systemErrorText(errno));
    }
    ::close(fd);
    return added;
}

} // namespace

namespace Platform {

int confinementAbi()
{
    static const int abi = [] {
        const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, createRulesetVersion);
        if (version <= 0) {
            // ENOSYS: too old a kernel; EOPNOTSUPP: switched off at boot.
            qCDebug(lcPlatform).noquote() << "the kernel offers no file confinement (" << systemErrorText(errno)
                                          << "): tools run with the program's own write checks only";
            return 0;
        }
        qCDebug(lcPlatform) << "file confinement: Landlock ABI" << version;
        return int(version);
    }();
    return abi;
}

ConfinementLevel confinementLevel()
{
    const int abi = confinementAbi();
    if (abi <= 0)
        return ConfinementLevel::None;
    return abi >= 3 ? ConfinementLevel::Full : ConfinementLevel::Partial;
}

QString confinementLevelText()
{
    const int abi = confinementAbi();
    switch (confinementLevel()) {
    case ConfinementLevel::Full:
        return QStringLiteral("File confinement: full (Landlock ABI %1). The tools of a job write only in its "
                              "folders and its own outputs.")
            .arg(abi);
    case ConfinementLevel::Partial:
        return QStringLiteral("File confinement: partial (Landlock ABI %1, which leaves truncating a file by its "
                              "name free%2). Stored calls are checked option by option before their tools start.")
            .arg(QString::number(abi), truncateFilterAvailable()
                                           ? QStringLiteral("; a system-call filter holds that back")
                                           : QStringLiteral("; nothing holds that back here"));
    case ConfinementLevel::None:
        break;
    }
    return QStringLiteral("File confinement: none (the kernel offers no Landlock). The tools run as the "
                          "program's own checks let them; stored calls are checked option by option before their "
                          "tools start.");
}

ConfinementRules::~ConfinementRules()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ConfinementRules::ConfinementRules(ConfinementRules &&other) noexcept
    : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

ConfinementRules &ConfinementRules::operator=(ConfinementRules &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

ConfinementRules ConfinementRules::build(const QStringList &folders, const QStringList &files, QString *error)
{
    ConfinementRules rules;
    const int abi = confinementAbi();
    if (abi <= 0) {
        if (error)
            *error = QStringLiteral("the kernel offers no file confinement");
        return rules;
    }
    const RulesetAttr attr{handledAccess(abi)};
    // The kernel gives the ruleset a descriptor that closes on exec.
    const int fd = int(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("no confinement ruleset: %1").arg(systemErrorText(errno));
        return rules;
    }
    QString problem;
    bool ok = true;
    for (int i = 0; ok && i < folders.size(); ++i)
        ok = addRule(fd, folders.at(i), true, attr.handledAccessFs, &problem);
    const QStringList writable = files + QStringList{QStringLiteral("/dev/null")};
    for (int i = 0; ok && i < writable.size(); ++i)
        ok = addRule(fd, writable.at(i), false, fileAccess(abi), &problem);
    if (!ok) {
        ::close(fd);
        qCWarning(lcPlatform).noquote() << problem;
        if (error)
            *error = problem;
        return rules;
    }
    rulesFilterTruncate = abi < 3 && truncateFilterAvailable();
    rules.m_fd = fd;
    return rules;
}

bool restrictSelf(int rulesetDescriptor)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    if (::syscall(SYS_landlock_restrict_self, rulesetDescriptor, 0) != 0)
        return false;
#ifndef VIDRAX_NO_TRUNCATE_FILTER
    if (rulesFilterTruncate && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &truncateProgram, 0, 0) != 0)
        return false;
#endif
    return true;
}

ToolForkGuard::ToolForkGuard()
{
    registerForkHandler();
    ++toolForkDepth;
    toolForkParent = ::getpid();
}

ToolForkGuard::~ToolForkGuard()
{
    if (--toolForkDepth <= 0) {
        toolForkDepth = 0;
        toolForkParent = 0;
    }
}

void releaseFromParentBeforeExec()
{
    const pid_t parent = toolForkParent;
    ::prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0);
    if (parent != 0 && ::getppid() != parent)
        ::_exit(127);
}

} // namespace Platform
