// The files one command reads and writes, listed before it starts, and the one rule over them: nothing it
// writes may be a file it reads or another file it writes. Two names are the same file when they reach
// one inode (hard links, symbolic links, "./a" and "a"), or, for a file not yet there, when they name one
// place. Writing onto a device or a FIFO destroys nothing, so such a file is never taken for a clash.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvex::files {

enum class Access {
    read,
    write,
    read_and_write,  // read, then written back (a board file, a fuse file whose UES is rewritten)
};

struct FileUse {
    std::string role;  // what the file is to the command: "the trace file", "row 2's fuse file"
    std::filesystem::path path;
    Access access = Access::read;
};

// Outputs whose number is known only once they are written: directory / (prefix + N + suffix) for
// N = 0, 1, 2, ... (a set of tester vector files). Every file of that form already there is one of them.
struct NumberedOutputs {
    std::string role;  // "an output file"
    std::filesystem::path directory;
    std::string prefix, suffix;
};

struct FileUses {
    std::vector<FileUse> files;
    std::vector<NumberedOutputs> numbered;
};

// The files of `outputs` that stand in its directory now, in the order of their numbers.
std::vector<std::filesystem::path> existing_members(const NumberedOutputs& outputs);

// The first write that falls on another use of the same file, said as "ROLE PATH is ROLE PATH"; nullopt
// when there is none.
std::optional<std::string> overlapping_use(const FileUses& uses);

}  // namespace torvex::files
