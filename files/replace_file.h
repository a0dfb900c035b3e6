// Replacing a file the programs write over: the new contents go to a temporary file of its own beside the
// target, are flushed to disk, and are renamed over the target only when all of it was written. A failure
// leaves the old file as it was and no temporary file behind.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace torvex::files {

// A replacement being written. The temporary file has a name nobody else holds (mkstemp), so two
// replacements of one target at once never write into the same file; the last commit wins.
class FileReplacement {
public:
    // Creates the temporary file beside `target`. The error text names the target and the reason.
    static std::expected<FileReplacement, std::string> begin(const std::filesystem::path& target);

    FileReplacement(FileReplacement&&) noexcept;
    FileReplacement& operator=(FileReplacement&&) noexcept;
    // Not committed by then: the temporary file is removed and the target left alone.
    ~FileReplacement();

    // Where the new contents are written; a write that fails makes commit() fail.
    std::ostream& out();
    const std::filesystem::path& target() const;

    // Flushes the new contents to disk, gives them the old file's permissions (or what a plain create
    // gives under the umask when there was none) and renames them over the target. On failure the
    // temporary file is removed. Either way the replacement is finished.
    std::expected<void, std::string> commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    struct State;
    explicit FileReplacement(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The whole new contents at once: begin, write, commit.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, std::string_view contents);

// Writes the new contents onto the given stream; false when it could not make them (its own reason is the
// caller's to keep), and the target is then left alone.
using ContentsWriter = std::function<bool(std::ostream&)>;
// The new contents as `write` makes them, straight onto the replacement: begin, write, commit.
std::expected<void, std::string> replace_file(const std::filesystem::path& target, const ContentsWriter& write);

}  // namespace torvex::files
