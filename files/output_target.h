// What an output path really is, decided before anything is written to it:
//   - a symbolic link is followed to the file it names (the link stays a link, a link to a missing file
//     creates the file it names);
//   - a character device or a FIFO is written directly, never renamed over;
//   - a regular file nobody may write (no write bit at all, root included) or that access(2) says the
//     user may not write is refused; so are directories, block devices and sockets;
//   - a regular file with more than one hard link that is the user's own is written in place, so its
//     other names keep seeing it; any other regular file is replaced through a temporary file beside it,
//     keeping its owner, group and mode where the user may.
#pragma once

#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace torvex::files {

enum class OutputKind {
    new_file,    // nothing there yet: created through a temporary file
    replaced,    // an existing regular file: replaced through a temporary file
    in_place,    // a hard-linked regular file of the user's own: rewritten in place once the new contents stand
    written_to,  // a character device or a FIFO: written directly
};

struct OutputTarget {
    std::filesystem::path path;  // the file really written (a symbolic link's end)
    OutputKind kind = OutputKind::new_file;
    std::optional<struct stat> existing;  // what stands there now, when something does
};

// The error text names `requested` and the reason ("it is read-only", "Permission denied", ...).
std::expected<OutputTarget, std::string> resolve_output(const std::filesystem::path& requested);

// The file `path` names once its symbolic links are followed as far as they lead (to a file that is not
// there, at a dangling link; `path` itself when it is no link or a link cannot be read).
std::filesystem::path link_end(const std::filesystem::path& path);

}  // namespace torvex::files
