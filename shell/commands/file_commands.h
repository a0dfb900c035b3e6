// File New, Open, Save and Save As on the session's setup, and the save question asked before a command
// replaces or closes a modified setup.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "files/read_file.h"
#include "shell/commands/shell_session.h"

namespace torvex::shell {

// Sixty rows of a setup file take a few kilobytes; a megabyte is far past any setup.
inline constexpr files::ReadLimit kSetupFileLimit{.bytes = std::size_t{1} << 20, .kind = "a setup file"};

enum class SaveOutcome {
    nothing_open,  // no setup: nothing done
    saved,
    failed,     // the file could not be written; the setup stays modified
    cancelled,  // Save As's dialog was cancelled
};

// Asks "Save current configuration setup?" when an open setup is modified. True when the caller may go
// on: No drops the changes; Yes saves first. Cancel, a cancelled Save As dialog or a save that failed
// stop the caller (so changes the person wanted kept are never dropped).
bool save_prompt(ShellSession& session);

void file_new(ShellSession& session);
void file_open(ShellSession& session);
// File Open of `path` without the dialog (a recent setup, a file given by name): the save question
// first; a file that cannot be read is reported and the open grid stays.
void open_setup_file(ShellSession& session, const std::string& path);
SaveOutcome file_save(ShellSession& session);
SaveOutcome file_save_as(ShellSession& session);

// Writes the setup to `path` through a temporary file renamed into place; on failure the error box and
// message are shown and the setup stays modified; on success modified is cleared.
SaveOutcome save_setup_to(ShellSession& session, const std::string& path);

// A setup file's bytes, read no further than the most a setup file may hold; the error names the file
// and that limit.
std::expected<std::vector<std::uint8_t>, std::string> read_setup_file(const std::string& path);

}  // namespace torvex::shell
