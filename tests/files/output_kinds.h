// Test support: each kind of file that may stand under an output's name (a regular file, a read-only
// one, links, a FIFO, character devices, a hard-linked file, another user's file), made under a given
// name in a directory of the test's own, with what a correct write leaves there.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace torvex::test {

// The name the output is made under in the directory, and what a file standing there holds before.
struct OutputSpec {
    std::string name = "output.out";
    std::string old_contents = "the old contents\r\n";
};

struct MadeOutput {
    std::string path;                    // the name the writer is given
    std::string old_contents;            // what the file held before
    std::set<std::string> created = {};  // names a correct write adds to the directory
    // A FIFO's reader, started before the write (the write's open waits for it).
    std::function<std::string()> reader = {};
    // A FIFO's writer for a command that reads its output first: hands it the old contents (the open
    // waits for the command to open the FIFO for reading).
    std::function<void()> feeder = {};
    // Lets a reader or feeder that is waiting in open() go on when the command never opened the FIFO;
    // called until they have ended.
    std::function<void()> release = {};
    // The node under the name is still the one made (a link a link, a device that device, owner and mode).
    std::function<bool()> still_as_it_was;
    // What the output holds now, given what the reader saw; nullopt where it cannot be seen (a device).
    std::function<std::optional<std::string>(const std::string& seen)> contents_now;
};

struct OutputCase {
    std::string name;
    // unexpected: cannot be made here
    std::function<std::expected<MadeOutput, std::string>(const std::filesystem::path& dir, const OutputSpec&)> make;
    bool accepted;  // the write goes through (else it is refused and the file keeps its contents)
    // A command that reads its output first finds the old contents there (a missing link end or a
    // device has none to give, so such a command refuses it).
    bool holds_old_contents;
};

namespace output_kinds_detail {

inline std::string file_in(const std::filesystem::path& dir, const std::string& name) {
    return (dir / name).string();
}

inline std::string write_in(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return file_in(dir, name);
}

inline std::optional<struct stat> lstat_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

inline std::function<std::optional<std::string>(const std::string&)> read_of(const std::string& path) {
    return [path](const std::string&) { return std::optional<std::string>(read_whole(path)); };
}

// A regular file with the given mode and owner; still as it was when all three are unchanged.
inline MadeOutput regular(const std::filesystem::path& dir, const OutputSpec& spec, mode_t mode, uid_t uid, gid_t gid) {
    const std::string path = write_in(dir, spec.name, spec.old_contents);
    ::chmod(path.c_str(), mode);
    if (::chown(path.c_str(), uid, gid) != 0) return {};
    return {.path = path,
            .old_contents = spec.old_contents,
            .still_as_it_was =
                [=] {
                    const auto st = lstat_of(path);
                    return st && S_ISREG(st->st_mode) && (st->st_mode & 07777) == mode && st->st_uid == uid &&
                           st->st_gid == gid;
                },
            .contents_now = read_of(path)};
}

inline std::expected<MadeOutput, std::string> symlink_to(const std::filesystem::path& dir, const OutputSpec& spec,
                                                         bool target_exists) {
    const std::string target_name = "target-" + spec.name;
    const std::string target = file_in(dir, target_name);
    if (target_exists) write_in(dir, target_name, spec.old_contents);
    const std::string link = file_in(dir, spec.name);
    if (::symlink(target_name.c_str(), link.c_str()) != 0) return std::unexpected(std::string("no symlink here"));
    MadeOutput made{.path = link,
                    .old_contents = target_exists ? spec.old_contents : "",
                    .still_as_it_was =
                        [=] {
                            const auto st = lstat_of(link);
                            std::error_code ec;
                            return st && S_ISLNK(st->st_mode) && std::filesystem::read_symlink(link, ec) == target_name;
                        },
                    .contents_now = read_of(target)};
    if (!target_exists) made.created = {target_name};
    return made;
}

// The FIFO's own inode, held open with O_PATH: its ends are opened through /proc/self/fd, so that they
// reach the FIFO even after a faulty write has put another file under its name.
class FifoHandle {
public:
    explicit FifoHandle(const std::string& path) : fd_(::open(path.c_str(), O_PATH | O_CLOEXEC)) {}
    ~FifoHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FifoHandle(const FifoHandle&) = delete;
    FifoHandle& operator=(const FifoHandle&) = delete;
    int open_end(int how) const { return ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), how | O_CLOEXEC); }

private:
    int fd_;
};

inline std::expected<MadeOutput, std::string> fifo(const std::filesystem::path& dir, const OutputSpec& spec) {
    const std::string path = file_in(dir, spec.name);
    if (::mkfifo(path.c_str(), 0600) != 0) return std::unexpected(std::string("no FIFO here"));
    const auto handle = std::make_shared<FifoHandle>(path);
    return MadeOutput{.path = path,
                      .old_contents = spec.old_contents,
                      .reader =
                          [handle] {
                              const int fd = handle->open_end(O_RDONLY);
                              std::string seen;
                              char block[4096];
                              for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;)
                                  seen.append(block, static_cast<std::size_t>(n));
                              if (fd >= 0) ::close(fd);
                              return seen;
                          },
                      .feeder =
                          [handle, text = spec.old_contents] {
                              const int fd = handle->open_end(O_WRONLY);
                              if (fd < 0) return;
                              // A reader that goes away early ends the feeding (EPIPE comes with SIGPIPE
                              // unless the test ignores it).
                              for (std::size_t done = 0; done < text.size();) {
                                  const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                                  if (n <= 0) break;
                                  done += static_cast<std::size_t>(n);
                              }
                              ::close(fd);
                          },
                      // A command that never opened the FIFO leaves the reader or the feeder waiting in
                      // open(): an end of our own that opens and closes lets it go on.
                      .release =
                          [handle] {
                              for (const int how : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
                                  const int fd = handle->open_end(how);
                                  if (fd >= 0) ::close(fd);
                              }
                          },
                      .still_as_it_was =
                          [path] {
                              const auto st = lstat_of(path);
                              return st && S_ISFIFO(st->st_mode);
                          },
                      .contents_now = [](const std::string& seen) { return std::optional<std::string>(seen); }};
}

// A character device made with mknod: 1,3 takes everything written, 1,7 says the disk is full.
inline std::expected<MadeOutput, std::string> device(const std::filesystem::path& dir, const OutputSpec& spec,
                                                     unsigned minor) {
    const std::string path = file_in(dir, spec.name);
    const dev_t number = makedev(1, minor);
    if (::mknod(path.c_str(), S_IFCHR | 0666, number) != 0)
        return std::unexpected(std::string("mknod is not allowed here"));
    return MadeOutput{.path = path,
                      .old_contents = "",
                      .still_as_it_was =
                          [=] {
                              const auto st = lstat_of(path);
                              return st && S_ISCHR(st->st_mode) && st->st_rdev == number;
                          },
                      .contents_now = [](const std::string&) { return std::optional<std::string>(); }};
}

// A file with a second name: both names still the one inode, and the second name sees the write.
inline MadeOutput hard_linked(const std::filesystem::path& dir, const OutputSpec& spec) {
    const std::string path = write_in(dir, spec.name, spec.old_contents);
    const std::string other = file_in(dir, "other-name-" + spec.name);
    ::link(path.c_str(), other.c_str());
    const ino_t inode = lstat_of(path)->st_ino;
    return {.path = path,
            .old_contents = spec.old_contents,
            .still_as_it_was =
                [=] {
                    const auto a = lstat_of(path);
                    const auto b = lstat_of(other);
                    return a && b && a->st_ino == inode && b->st_ino == inode && a->st_nlink == 2;
                },
            .contents_now = read_of(other)};
}

}  // namespace output_kinds_detail

inline const std::vector<OutputCase>& output_cases() {
    namespace d = output_kinds_detail;
    using Made = std::expected<MadeOutput, std::string>;
    static const std::vector<OutputCase> cases = {
        {"regular file",
         [](const std::filesystem::path& dir, const OutputSpec& spec) -> Made {
             return d::regular(dir, spec, 0640, ::geteuid(), ::getegid());
         },
         true, true},
        {"read-only file",
         [](const std::filesystem::path& dir, const OutputSpec& spec) -> Made {
             return d::regular(dir, spec, 0444, ::geteuid(), ::getegid());
         },
         false, true},
        {"symlink to a file",
         [](const std::filesystem::path& dir, const OutputSpec& spec) { return d::symlink_to(dir, spec, true); }, true,
         true},
        {"symlink to a missing file",
         [](const std::filesystem::path& dir, const OutputSpec& spec) { return d::symlink_to(dir, spec, false); }, true,
         false},
        {"FIFO", d::fifo, true, true},
        {"character device",
         [](const std::filesystem::path& dir, const OutputSpec& spec) { return d::device(dir, spec, 3); }, true, false},
        {"character device that is full",
         [](const std::filesystem::path& dir, const OutputSpec& spec) { return d::device(dir, spec, 7); }, false,
         false},
        {"hard-linked file",
         [](const std::filesystem::path& dir, const OutputSpec& spec) -> Made { return d::hard_linked(dir, spec); },
         true, true},
        {"another user's file",
         [](const std::filesystem::path& dir, const OutputSpec& spec) -> Made {
             if (::geteuid() != 0) return std::unexpected(std::string("only root can give a file away"));
             return d::regular(dir, spec, 0664, 4321, 4321);
         },
         true, true},
    };
    return cases;
}

}  // namespace torvex::test
