// Test support: each kind of file that may stand under an output's name (a regular file, a read-only
// one, links, a FIFO, character devices, a hard-linked file, another user's file), made in a private
// temporary directory, with what a correct write leaves there.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace torvex::test {

struct MadeOutput {
    std::string path;                    // the name the writer is given
    std::string old_contents;            // what the file held before
    std::set<std::string> created = {};  // names a correct write adds to the directory
    // A FIFO's reader, started before the write (the write's open waits for it), and what lets it end.
    std::function<std::string()> reader = {};
    std::function<void()> release_reader = {};
    // The node under the name is still the one made (a link a link, a device that device, owner and mode).
    std::function<bool()> still_as_it_was;
    // What the output holds now, given what the reader saw; nullopt where it cannot be seen (a device).
    std::function<std::optional<std::string>(const std::string& seen)> contents_now;
};

struct OutputCase {
    std::string name;
    std::function<std::expected<MadeOutput, std::string>(TempDir&)> make;  // unexpected: cannot be made here
    bool accepted;  // the write goes through (else it is refused and the file keeps its contents)
};

namespace output_kinds_detail {

inline std::optional<struct stat> lstat_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st;
}

inline std::function<std::optional<std::string>(const std::string&)> read_of(const std::string& path) {
    return [path](const std::string&) { return std::optional<std::string>(read_whole(path)); };
}

// A regular file with the given mode and owner; still as it was when all three are unchanged.
inline MadeOutput regular(TempDir& dir, const std::string& name, mode_t mode, uid_t uid, gid_t gid) {
    const std::string path = dir.write(name, "the old contents\r\n");
    ::chmod(path.c_str(), mode);
    if (::chown(path.c_str(), uid, gid) != 0) return {};
    return {.path = path,
            .old_contents = "the old contents\r\n",
            .still_as_it_was =
                [=] {
                    const auto st = lstat_of(path);
                    return st && S_ISREG(st->st_mode) && (st->st_mode & 07777) == mode && st->st_uid == uid &&
                           st->st_gid == gid;
                },
            .contents_now = read_of(path)};
}

inline std::expected<MadeOutput, std::string> symlink_to(TempDir& dir, bool target_exists) {
    const std::string target = dir.file("target.out");
    if (target_exists) dir.write("target.out", "the old contents\r\n");
    const std::string link = dir.file("link.out");
    if (::symlink("target.out", link.c_str()) != 0) return std::unexpected(std::string("no symlink here"));
    MadeOutput made{.path = link,
                    .old_contents = target_exists ? "the old contents\r\n" : "",
                    .still_as_it_was =
                        [=] {
                            const auto st = lstat_of(link);
                            std::error_code ec;
                            return st && S_ISLNK(st->st_mode) &&
                                   std::filesystem::read_symlink(link, ec) == "target.out";
                        },
                    .contents_now = read_of(target)};
    if (!target_exists) made.created = {"target.out"};
    return made;
}

inline std::expected<MadeOutput, std::string> fifo(TempDir& dir) {
    const std::string path = dir.file("pipe.out");
    if (::mkfifo(path.c_str(), 0600) != 0) return std::unexpected(std::string("no FIFO here"));
    return MadeOutput{.path = path,
                      .old_contents = "",
                      .reader =
                          [path] {
                              const int fd = ::open(path.c_str(), O_RDONLY);
                              std::string seen;
                              char block[4096];
                              for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;)
                                  seen.append(block, static_cast<std::size_t>(n));
                              if (fd >= 0) ::close(fd);
                              return seen;
                          },
                      // A write that never opened the FIFO leaves the reader waiting in open(): a writer
                      // of our own that opens and closes lets it see the end.
                      .release_reader =
                          [path] {
                              const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                              if (fd >= 0) ::close(fd);
                          },
                      .still_as_it_was =
                          [path] {
                              const auto st = lstat_of(path);
                              return st && S_ISFIFO(st->st_mode);
                          },
                      .contents_now = [](const std::string& seen) { return std::optional<std::string>(seen); }};
}

// A character device made with mknod: 1,3 takes everything written, 1,7 says the disk is full.
inline std::expected<MadeOutput, std::string> device(TempDir& dir, unsigned minor) {
    const std::string path = dir.file("device.out");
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
inline MadeOutput hard_linked(TempDir& dir) {
    const std::string path = dir.write("linked.out", "the old contents\r\n");
    const std::string other = dir.file("other-name.out");
    ::link(path.c_str(), other.c_str());
    const ino_t inode = lstat_of(path)->st_ino;
    return {.path = path,
            .old_contents = "the old contents\r\n",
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
    static const std::vector<OutputCase> cases = {
        {"regular file", [](TempDir& dir) { return d::regular(dir, "plain.out", 0640, ::geteuid(), ::getegid()); },
         true},
        {"read-only file", [](TempDir& dir) { return d::regular(dir, "kept.out", 0444, ::geteuid(), ::getegid()); },
         false},
        {"symlink to a file", [](TempDir& dir) { return d::symlink_to(dir, true); }, true},
        {"symlink to a missing file", [](TempDir& dir) { return d::symlink_to(dir, false); }, true},
        {"FIFO", d::fifo, true},
        {"character device", [](TempDir& dir) { return d::device(dir, 3); }, true},
        {"character device that is full", [](TempDir& dir) { return d::device(dir, 7); }, false},
        {"hard-linked file", [](TempDir& dir) { return std::expected<MadeOutput, std::string>(d::hard_linked(dir)); },
         true},
        {"another user's file",
         [](TempDir& dir) -> std::expected<MadeOutput, std::string> {
             if (::geteuid() != 0) return std::unexpected(std::string("only root can give a file away"));
             return d::regular(dir, "theirs.out", 0664, 4321, 4321);
         },
         true},
    };
    return cases;
}

}  // namespace torvex::test
