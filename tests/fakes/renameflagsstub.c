/* Preloaded into a program (LD_PRELOAD) to make it meet a file system that
 * takes no flags for a rename, as NFS and FUSE file systems answer:
 * renameat2 with any flag fails with EINVAL; without flags, and every other
 * call, goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>

typedef int (*RenameFunction)(int, const char *, int, const char *, unsigned int);

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    static RenameFunction realRename;
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    if (!realRename)
        realRename = (RenameFunction)dlsym(RTLD_NEXT, "renameat2");
    return realRename(fromFolder, from, toFolder, to, flags);
}
