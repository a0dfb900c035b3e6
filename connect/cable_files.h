// The FTDI cable files: the one `--cable` names (a file, or a shipped cable by its name) and the files
// shipped in share/torvex/cables/, whose USB IDs `ports` looks for.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "port/ftdi_layout.h"

namespace torvex::connect {

// Where the shipped cable files may be, for a program at `executable`: the checkout a build tree sits in,
// then the installed share folder.
std::vector<std::filesystem::path> cable_folder_candidates(const std::filesystem::path& executable);

// One cable file, read with the cable files' size limit and checked whole; the error names FILE:LINE.
std::expected<FtdiLayout, std::string> read_cable_file(const std::filesystem::path& file);

// The file a --cable value names: the value itself when such a file exists or it holds a '/', else the
// shipped cable of that name ("olimex-arm-usb-ocd-h", ".cfg" may be left off) in the first folder having it.
std::expected<std::filesystem::path, std::string> find_cable_file(std::string_view value,
                                                                  const std::vector<std::filesystem::path>& folders);

struct ShippedCables {
    std::filesystem::path folder;       // empty when no candidate folder exists
    std::vector<FtdiLayout> cables;     // in file-name order
    std::vector<std::string> problems;  // a file that does not read: its error
};

// The cable files of the first candidate folder that exists.
ShippedCables read_shipped_cables(const std::vector<std::filesystem::path>& folders);

}  // namespace torvex::connect
