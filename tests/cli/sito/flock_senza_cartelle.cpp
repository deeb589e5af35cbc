// Preloaded into vd4 by the tests: flock on a folder fails as it does on NFS, where the
// client makes flock a byte-range lock that needs a descriptor open for writing. Files lock
// as usual.
#include <dlfcn.h>
#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>

extern "C" int flock(int fd, int operazione)
{
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && (operazione & LOCK_EX)) {
        errno = EBADF;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const Flock vera = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return vera ? vera(fd, operazione) : (errno = ENOSYS, -1);
}
