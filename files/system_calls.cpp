// The real system calls, and the one place that says which set files/ uses.
#include "files/internal/system_calls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>

#include "files/internal/system.h"

namespace torvex::files {

namespace {

// Forwards file operations to the operating system through a replaceable object. Callers reach it
// through internal::system(), which reads one process-wide pointer that starts at the real calls
// and that an override swaps for its lifetime. The leading :: in each forwarder matters: without
// it the name would find the member itself and recurse.
SystemCalls g_real_calls;
std::atomic<SystemCalls*> g_calls{&g_real_calls};

}  // namespace

int SystemCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
// The pattern must be writable and end in XXXXXX, because mkostemp puts the chosen name into it.
int SystemCalls::make_temporary(char* pattern, int flags) {
    return ::mkostemp(pattern, flags);
}
ssize_t SystemCalls::read(int fd, void* data, std::size_t size) {
    return ::read(fd, data, size);
}
ssize_t SystemCalls::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}
int SystemCalls::fstat(int fd, struct stat* status) {
    return ::fstat(fd, status);
}
int SystemCalls::stat(const char* path, struct stat* status) {
    return ::stat(path, status);
}
int SystemCalls::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int SystemCalls::fsync(int fd) {
    return ::fsync(fd);
}
// Offset 0 with length 0 covers the file through to its end; the call doesn't wait for the writes
// or make them durable.
int SystemCalls::start_writeback(int fd) {
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}
int SystemCalls::close(int fd) {
    return ::close(fd);
}
int SystemCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int SystemCalls::unlink(const char* path) {
    return ::unlink(path);
}
int SystemCalls::lstat(const char* path, struct stat* status) {
    return ::lstat(path, status);
}
ssize_t SystemCalls::readlink(const char* path, char* text, std::size_t size) {
    return ::readlink(path, text, size);
}
int SystemCalls::access(const char* path, int how) {
    return ::access(path, how);
}
int SystemCalls::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int SystemCalls::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
off_t SystemCalls::lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}
int SystemCalls::poll(int fd, short events, int timeout_ms, short* revents) {
    struct pollfd one {
        .fd = fd, .events = events, .revents = 0
    };
    // On a timeout n is 0 and on an error -1; revents then stays 0.
    const int n = ::poll(&one, 1, timeout_ms);
    *revents = one.revents;
    return n;
}
int SystemCalls::flock(int fd, int operation) {
    return ::flock(fd, operation);
}
// The copy shares the file offset and any flock lock with the original.
int SystemCalls::duplicate(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
// Unlike its neighbours, posix_fallocate returns the error number itself, not -1 with errno.
int SystemCalls::allocate(int fd, off_t offset, off_t length) {
    return ::posix_fallocate(fd, offset, length);
}

// Only the pointer is kept, so `calls` must outlive the override; nested overrides must end in
// reverse order to restore the right set.
SystemCallOverride::SystemCallOverride(SystemCalls& calls) : previous_(g_calls.exchange(&calls)) {}
SystemCallOverride::~SystemCallOverride() {
    g_calls.store(previous_);
}

SystemCalls& internal::system() {
    return *g_calls.load(std::memory_order_acquire);
}

}  // namespace torvex::files
