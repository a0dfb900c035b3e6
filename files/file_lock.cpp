// flock on the file a path names, retaken when the file was replaced while the lock was waited for.
#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "files/internal/system.h"

namespace torvex::files {

using internal::system;

namespace {

std::string failure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Whether `fd` is still the file at `path` (not renamed over since it was opened).
bool still_at(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat now {};
    return system().fstat(fd, &held) == 0 && system().stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
           held.st_ino == now.st_ino;
}

// Waits for the lock on `fd`: blocking when nothing may end the wait, else tried again every 20 ms with
// `give_up` asked in between (a blocking flock would be restarted after a signal, never asking). 0, or -1
// with errno (ECANCELED: given up).
int wait_for_lock(int fd, const std::function<bool()>& give_up) {
    for (;;) {
        const int locked = system().flock(fd, give_up ? LOCK_EX | LOCK_NB : LOCK_EX);
        if (locked == 0 || (errno != EINTR && errno != EWOULDBLOCK)) return locked;
        if (give_up && give_up()) {
            errno = ECANCELED;
            return -1;
        }
        if (give_up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::expected<FileLock, std::string> FileLock::acquire(const std::filesystem::path& path, Wait wait,
                                                       const std::function<void(const std::string&)>& waiting,
                                                       const std::function<bool()>& give_up) {
    // A FIFO or a device keeps no contents between two programs, so there is no update to guard; and
    // opening a FIFO here would make this program its reader, so that the FIFO's writer could hand its
    // text to this descriptor instead of to the reading that follows.
    struct stat st {};
    if (system().stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return FileLock(-1);
    bool told = false;
    for (;;) {
        const int fd = system().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
        if (fd < 0) return std::unexpected(failure("cannot open", path, errno));
        if (system().flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK) {
                system().close(fd);
                return std::unexpected(failure("cannot lock", path, error));
            }
            if (wait == Wait::not_at_all) {
                system().close(fd);
                return std::unexpected(path.string() + " is in use by another program");
            }
            if (!told && waiting) waiting("waiting for " + path.string() + ": another program is using it");
            told = true;
            const int locked = wait_for_lock(fd, give_up);
            if (locked != 0 && errno == ECANCELED) {
                system().close(fd);
                return std::unexpected("stopped while waiting for " + path.string());
            }
            if (locked != 0) {
                const int lock_error = errno;
                system().close(fd);
                return std::unexpected(failure("cannot lock", path, lock_error));
            }
        }
        if (still_at(fd, path)) return FileLock(fd);
        system().close(fd);  // replaced while this one waited: lock the new file
    }
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) system().close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) system().close(fd_);  // closing the last descriptor lets the lock go
}

}  // namespace torvex::files
