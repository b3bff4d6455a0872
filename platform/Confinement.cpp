#include "platform/Confinement.h"

#include "platform/PlatformLog.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

bool addRule(int ruleset, const QString &path, bool folder, __u64 access)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return true; // nothing there: nothing to allow
    struct stat info;
    bool fits = ::fstat(fd, &info) == 0
                && (folder ? S_ISDIR(info.st_mode) : (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode)));
    bool added = true;
    if (fits) {
        PathBeneathAttr rule{access, fd};
        added = ::syscall(SYS_landlock_add_rule, ruleset, rulePathBeneath, &rule, 0) == 0;
        if (!added)
            qCWarning(lcPlatform).noquote() << "no confinement rule for" << path << ":" << Platform::systemErrorText(errno);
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
            qCDebug(lcPlatform).noquote() << "the kernel offers no file confinement (" << systemErrorText(errno)
                                          << "): tools run with the program's own write checks only";
            return 0;
        }
        qCDebug(lcPlatform) << "file confinement: Landlock ABI" << version;
        return int(version);
    }();
    return abi;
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
    bool ok = true;
    for (const QString &folder : folders)
        ok = addRule(fd, folder, true, attr.handledAccessFs) && ok;
    for (const QString &file : files + QStringList{QStringLiteral("/dev/null")})
        ok = addRule(fd, file, false, fileAccess(abi)) && ok;
    if (!ok) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("the kernel refused a confinement rule");
        return rules;
    }
    rules.m_fd = fd;
    return rules;
}

bool restrictSelf(int rulesetDescriptor)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    return ::syscall(SYS_landlock_restrict_self, rulesetDescriptor, 0) == 0;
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
