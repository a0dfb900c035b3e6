// Comparing the files of a command's uses, by inode or, for files not yet there, by place.
#include "files/file_uses.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "files/internal/system.h"
#include "files/output_target.h"

namespace torvex::files {

namespace {

// What two names are compared by: device and inode when the file exists, else place. The unused
// half keeps its defaults, so same() has to look at exists first.
struct Identity {
    bool exists = false;
    bool special = false;  // a device, a FIFO or a socket: written to, never replaced
    dev_t device = 0;
    ino_t inode = 0;
    std::filesystem::path place;  // where the name leads, absolute, its links followed
};

// stat follows links, so a symbolic or hard link gets the identity of the file it leads to. A
// failed stat counts as not existing, whatever the error.
Identity identify(const std::filesystem::path& path) {
    Identity id;
    struct stat st {};
    if (internal::system().stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    std::error_code ec;
    const std::filesystem::path end = std::filesystem::absolute(link_end(path), ec);
    // Resolves the part of the path that exists and tidies the rest, so "new/../a" and "a" give
    // one place before either is created.
    id.place = std::filesystem::weakly_canonical(end, ec);
    if (ec) id.place = end.lexically_normal();
    return id;
}

bool same(const Identity& a, const Identity& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode;
    return a.place == b.place;
}

bool writes(const FileUse& use) {
    return use.access != Access::read;
}

// Order of naming in the message of overlapping_use; the higher rank comes first.
int rank(const FileUse& use) {
    switch (use.access) {
        case Access::write: return 2;
        case Access::read_and_write: return 1;
        case Access::read: break;
    }
    return 0;
}

// The number between `prefix` and `suffix` of a file name of that form.
std::optional<unsigned long> member_number(const std::string& name, const NumberedOutputs& outputs) {
    // The size test demands at least one character between the two: with prefix "out" and suffix
    // ".jed", "out.jed" (7 <= 7) is no member.
    if (name.size() <= outputs.prefix.size() + outputs.suffix.size() || !name.starts_with(outputs.prefix) ||
        !name.ends_with(outputs.suffix))
        return std::nullopt;
    const std::string digits =
        name.substr(outputs.prefix.size(), name.size() - outputs.prefix.size() - outputs.suffix.size());
    // Nine digits give at most 999999999, which fits a 32-bit unsigned long, so strtoul cannot
    // overflow.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::strtoul(digits.c_str(), nullptr, 10);
}

}  // namespace

// Sorted by number, not by text: 2 comes before 10, and equal numbers such as "1" and "01" go by
// path. A directory that cannot be opened gives an empty list.
std::vector<std::filesystem::path> existing_members(const NumberedOutputs& outputs) {
    std::vector<std::pair<unsigned long, std::filesystem::path>> found;
    std::error_code ec;
    const std::filesystem::path directory = outputs.directory.empty() ? "." : outputs.directory;
    for (auto it = std::filesystem::directory_iterator(directory, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const auto number = member_number(name, outputs))
            found.emplace_back(*number, outputs.directory.empty() ? std::filesystem::path(name) : it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> members;
    for (auto& [number, path] : found) members.push_back(std::move(path));
    return members;
}

// Describes the first clash in list order, or nullopt when there is none. Numbered files already
// on disk join the list as writes.
std::optional<std::string> overlapping_use(const FileUses& uses) {
    std::vector<FileUse> all = uses.files;
    for (const NumberedOutputs& outputs : uses.numbered)
        for (const std::filesystem::path& member : existing_members(outputs))
            all.push_back({outputs.role, member, Access::write});
    std::vector<Identity> ids;
    ids.reserve(all.size());
    // One lookup per file ahead of the pairwise loop; ids[i] belongs to all[i].
    for (const FileUse& use : all) ids.push_back(identify(use.path));
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            // Two reads of one file do not disturb each other.
            if (!writes(all[i]) && !writes(all[j])) continue;
            if (ids[i].special || ids[j].special || !same(ids[i], ids[j])) continue;
            // The write is named first: a plain write before a file read and written back, and of two
            // alike the one listed first.
            const bool j_first = rank(all[j]) > rank(all[i]);
            // A read (0) listed before a write (2) of the same file is swapped, so the message
            // opens with the write.
            const FileUse& first = j_first ? all[j] : all[i];
            const FileUse& second = j_first ? all[i] : all[j];
            return first.role + " " + first.path.string() + " is " + second.role + " " + second.path.string();
        }
    }
    return std::nullopt;
}

}  // namespace torvex::files
