/* Preloaded into a program (LD_PRELOAD) to make it meet another kernel's
 * Landlock: with VIDRAX_LANDLOCK_STUB_ABI=0 the three Landlock calls fail with
 * ENOSYS, as on a kernel without Landlock; with a number N the ABI query
 * answers N, so the program builds the rules of that ABI (which the running
 * kernel then enforces as such), and every other call goes through. The
 * program makes these calls through syscall(3), which this library takes
 * over; every other system call passes unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_add_rule
#define SYS_landlock_add_rule 445
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif
#define LANDLOCK_CREATE_RULESET_VERSION 1U

typedef long (*SyscallFunction)(long, ...);

static SyscallFunction realSyscall;
static long stubAbi = -1; /* -1: pass everything through */

/* Resolved before main, or at the first call where a library's own start-up
 * makes one earlier: the child between fork and exec only reads these. */
static void setUp(void)
{
    if (realSyscall)
        return;
    realSyscall = (SyscallFunction)dlsym(RTLD_NEXT, "syscall");
    const char *abi = getenv("VIDRAX_LANDLOCK_STUB_ABI");
    if (abi && *abi)
        stubAbi = strtol(abi, NULL, 10);
}

__attribute__((constructor)) static void setUpEarly(void)
{
    setUp();
}

long syscall(long number, ...)
{
    setUp();
    va_list list;
    va_start(list, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(list, long);
    va_end(list);
    const int landlock = number == SYS_landlock_create_ruleset || number == SYS_landlock_add_rule
                         || number == SYS_landlock_restrict_self;
    if (landlock && stubAbi == 0) {
        errno = ENOSYS;
        return -1;
    }
    if (number == SYS_landlock_create_ruleset && stubAbi > 0 && a[0] == 0 && a[1] == 0
        && (unsigned long)a[2] == LANDLOCK_CREATE_RULESET_VERSION)
        return stubAbi;
    return realSyscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
