// Preloaded into a child process (LD_PRELOAD) to make its file writes fail
// the way a full or protected disk does, without root and without a real
// full disk:
//   TILORA_FAULT_WRITE_AFTER=N   writes to regular files stop after N bytes
//                                in all; then write() fails with
//   TILORA_FAULT_ERRNO=E         (default ENOSPC)
//   TILORA_FAULT_CREATE_ERRNO=E  creating a file (O_CREAT, O_TMPFILE) fails with E
// Writes to pipes and terminals (the messages on stderr) are not touched.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

// Reads the variable as a decimal number. An unset or empty variable gives the fallback, and text
// strtol cannot parse gives 0. It is read again on every call.
long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Bytes written to regular files so far, summed over all descriptors of the process.
std::atomic<long long> g_written{0};

// Only regular files are limited. A descriptor that fstat cannot examine counts as not regular, so
// writes to it pass untouched.
bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// O_TMPFILE is compared as a whole mask because it includes the O_DIRECTORY bit, so a plain
// directory open is not taken for a creation. An unset or zero TILORA_FAULT_CREATE_ERRNO lets
// every creation through.
bool CreationFails(int flags) {
    if (!(flags & O_CREAT) && (flags & O_TMPFILE) != O_TMPFILE) return false;
    const long err = EnvNumber("TILORA_FAULT_CREATE_ERRNO", 0);
    if (err == 0) return false;
    errno = static_cast<int>(err);
    return true;
}

// Looks up the next definition of the symbol after this library, which is the C library function
// being wrapped.
template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
    // Resolved once, on the first call, and kept in a function-local static.
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    // An unset or negative limit turns the byte limit off for this call.
    const long limit = EnvNumber("TILORA_FAULT_WRITE_AFTER", -1);
    if (limit < 0 || !IsRegularFile(fd)) return real(fd, buf, count);
    const long long done = g_written.load();
    // Once the running total has reached the limit, every further write to a regular file fails
    // with the configured errno, ENOSPC by default.
    if (done >= limit) {
        errno = static_cast<int>(EnvNumber("TILORA_FAULT_ERRNO", ENOSPC));
        return -1;
    }
    // A write that would cross the limit is cut to the bytes left, so the caller first sees a
    // short write and then failures. For example, with limit 4096 and 4000 done, a write of 500
    // passes 96 bytes.
    const size_t allowed = static_cast<size_t>(std::min<long long>(static_cast<long long>(count), limit - done));
    const ssize_t n = real(fd, buf, allowed);
    // Only bytes the real write reports are counted, so a failed real write leaves the total
    // unchanged.
    if (n > 0) g_written += n;
    return n;
}

// The optional mode argument is read only when the flags create a file, since only then is it
// passed; otherwise 0 is forwarded. A creation failure is decided before the real call, so no file
// is made.
#define TILORA_OPEN_SHIM(name)                                                  \
    int name(const char* path, int flags, ...) {                                \
        static const auto real = Next<int (*)(const char*, int, ...)>(#name);   \
        mode_t mode = 0;                                                        \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {            \
            va_list ap;                                                         \
            va_start(ap, flags);                                                \
            mode = static_cast<mode_t>(va_arg(ap, int));                        \
            va_end(ap);                                                         \
        }                                                                       \
        if (CreationFails(flags)) return -1;                                    \
        return real(path, flags, mode);                                         \
    }
TILORA_OPEN_SHIM(open)
TILORA_OPEN_SHIM(open64)

#define TILORA_OPENAT_SHIM(name)                                                       \
    int name(int dirfd, const char* path, int flags, ...) {                            \
        static const auto real = Next<int (*)(int, const char*, int, ...)>(#name);     \
        mode_t mode = 0;                                                               \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {                   \
            va_list ap;                                                                \
            va_start(ap, flags);                                                       \
            mode = static_cast<mode_t>(va_arg(ap, int));                               \
            va_end(ap);                                                                \
        }                                                                              \
        if (CreationFails(flags)) return -1;                                           \
        return real(dirfd, path, flags, mode);                                         \
    }
TILORA_OPENAT_SHIM(openat)
TILORA_OPENAT_SHIM(openat64)

}  // extern "C"
