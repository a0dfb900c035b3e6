// Writing an output file. What the path really is decides how (files/output_target.h): a regular file
// gets the new contents in a temporary file of its own beside it, flushed to disk and renamed over it only
// when all of it was written, with the old file's owner, group and mode where the user may set them; a
// symbolic link is written through to the file it names; a character device or a FIFO is written
// directly; a hard-linked file of the user's own is rewritten in place once the new contents stand whole
// beside it and the room for them is reserved; a read-only file is refused. A failure leaves the old
// file as it was and no temporary file behind.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace torvex::files {

class FileLock;

// What a target named "-" means: a file of that name, or one of the standard streams (`-o -` writes to
// standard output, `--trace -` to standard error).
enum class Dash { file, standard_output, standard_error };

// A replacement being written. The temporary file has a name nobody else holds (mkstemp), so two
// replacements of one target at once never write into the same file; the last commit wins.
class FileReplacement {
public:
    // Creates the temporary file beside `target`. The error text names the target and the reason.
    static std::expected<FileReplacement, std::string> begin(const std::filesystem::path& target,
                                                             Dash dash = Dash::file);

    FileReplacement(FileReplacement&&) noexcept;
    FileReplacement& operator=(FileReplacement&&) noexcept;
    // Not committed by then: the temporary file is removed and the target left alone.
    ~FileReplacement();

    // Where the new contents are written; a write that fails makes commit() fail.
    std::ostream& out();
    const std::filesystem::path& target() const;

    // Hands what was written so far to the disk without waiting for it, so that a long output has
    // little left to flush at commit. Only a hint: a failure shows at commit, which flushes all.
    void start_writeback();
    // Flushes the new contents to disk, gives them the old file's permissions (or what a plain create
    // gives under the umask when there was none) and renames them over the target. On failure the
    // temporary file is removed. Either way the replacement is finished.
    std::expected<void, std::string> commit();
    // The same, for a target this program holds locked (files/file_lock.h) and goes on holding: the new
    // file is locked before it is renamed into place and `keep_locked` then holds it (the old file's lock
    // let go), so that another program never finds the target unlocked in between.
    std::expected<void, std::string> commit(FileLock& keep_locked);
    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    struct State;
    explicit FileReplacement(std::unique_ptr<State> state);
    std::expected<void, std::string> finish(FileLock* keep_locked);
    std::unique_ptr<State> state_;
};

// The whole new contents at once: begin, write, commit.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, std::string_view contents,
                                              Dash dash = Dash::file);

// Writes the new contents onto the given stream; false when it could not make them (its own reason is the
// caller's to keep), and the target is then left alone.
using ContentsWriter = std::function<bool(std::ostream&)>;
// The new contents as `write` makes them, straight onto the replacement: begin, write, commit.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, const ContentsWriter& write,
                                              Dash dash = Dash::file);

}  // namespace torvex::files
