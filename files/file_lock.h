// An exclusive lock on a file (flock) that a program holds from reading the file to writing it back, so
// that two programs working on one file never lose each other's update. The lock is taken on the file the
// path names when it is taken: when the file was replaced (renamed over) while this one waited, the new
// file is locked instead, so a waiter always reads what the one before it saved. A path that names a FIFO
// or a device is not locked (nothing is opened): such a file holds nothing from one program to the next.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace torvex::files {

class FileLock {
public:
    enum class Wait { until_free, not_at_all };

    // Locks `path`. When another process holds the lock, `waiting` is called once with a line to show
    // and the lock is waited for (until_free), or refused (not_at_all: "PATH is in use by another program").
    // While it waits, `give_up` (when given) is asked now and then; true ends the wait with "stopped
    // while waiting for PATH" (a program asked to stop by a signal).
    static std::expected<FileLock, std::string> acquire(const std::filesystem::path& path, Wait wait,
                                                        const std::function<void(const std::string&)>& waiting,
                                                        const std::function<bool()>& give_up = {});

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Lets the lock go.
    ~FileLock();

private:
    friend class FileReplacement;  // moves a held lock onto the file that replaces the locked one
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace torvex::files
