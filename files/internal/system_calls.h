// The system calls the file layer makes, behind one seam: the layer calls them only through the set
// installed here, so that a test can make any one of them fail (or write short) and see what the layer
// and its callers do about it. The real calls are the default; nothing else in the programs installs a set.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace torvex::files {

// Each call behaves as the system call of its name: -1 (or a short count) with errno set on failure.
// A replacement set derives from this one and overrides the calls it wants to change; the others stay real.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    // mkostemp: creates a file of its own from `pattern` (ending in "XXXXXX", rewritten in place).
    virtual int make_temporary(char* pattern, int flags);
    virtual ssize_t read(int fd, void* data, std::size_t size);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int fstat(int fd, struct stat* status);
    virtual int stat(const char* path, struct stat* status);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    // sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE): starts writing the file's dirty pages, no wait.
    virtual int start_writeback(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int lstat(const char* path, struct stat* status);
    virtual ssize_t readlink(const char* path, char* text, std::size_t size);
    // access(2) with the real ids; for root it grants writing to nearly anything, so the layer's own
    // read-only rule (files/output_target.h) does not rest on it alone.
    virtual int access(const char* path, int how);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length);
    virtual off_t lseek(int fd, off_t offset, int whence);
    virtual int flock(int fd, int operation);
    // fcntl F_DUPFD_CLOEXEC: a second descriptor of the same open file (its flock included).
    virtual int duplicate(int fd);
    // poll(2) on one descriptor.
    virtual int poll(int fd, short events, int timeout_ms, short* revents);
    // posix_fallocate: 0 or the error number (it does not set errno).
    virtual int allocate(int fd, off_t offset, off_t length);
};

// While it lives, the file layer makes its calls through `calls` (which must outlive it); the set that
// was in use before comes back when it ends. For tests: one at a time, while no other thread uses files/.
class SystemCallOverride {
public:
    explicit SystemCallOverride(SystemCalls& calls);
    ~SystemCallOverride();
    SystemCallOverride(const SystemCallOverride&) = delete;
    SystemCallOverride& operator=(const SystemCallOverride&) = delete;

private:
    SystemCalls* previous_;
};

}  // namespace torvex::files
