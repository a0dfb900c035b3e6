// Finding and reading cable files: the bytes through files/, the text through the port's reader.
#include "connect/cable_files.h"

#include <algorithm>
#include <system_error>

#include "connect/internal/data_candidates.h"
#include "files/read_file.h"
#include "port/ftdi_cable_file.h"
#include "text/quoted_text.h"

namespace torvex::connect {

namespace {

constexpr std::string_view kCableSuffix = ".cfg";

bool is_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::vector<std::filesystem::path> cable_folder_candidates(const std::filesystem::path& executable) {
    return data_candidates(executable, "share/torvex/cables", "cables");
}

std::expected<FtdiLayout, std::string> read_cable_file(const std::filesystem::path& file) {
    auto bytes = files::read_file_bytes(file, {.bytes = kCableFileLimit, .kind = "a cable file", .text = true});
    if (!bytes) return std::unexpected(bytes.error());
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return read_ftdi_cable_file(text, file.string());
}

std::expected<std::filesystem::path, std::string> find_cable_file(std::string_view value,
                                                                  const std::vector<std::filesystem::path>& folders) {
    if (value.empty()) return std::unexpected("option --cable needs a cable file or the name of a shipped one");
    const std::filesystem::path given(value);
    if (is_file(given) || value.find('/') != std::string_view::npos) return given;
    std::string name(value);
    if (!name.ends_with(kCableSuffix)) name += kCableSuffix;
    for (const auto& folder : folders)
        if (is_file(folder / name)) return folder / name;
    std::string known;
    for (const FtdiLayout& cable : read_shipped_cables(folders).cables)
        known += (known.empty() ? "" : ", ") + std::filesystem::path(cable.origin).stem().string();
    return std::unexpected(
        "no cable file " + quoted_text(value) +
        (known.empty() ? std::string(" (and no shipped cable files found)") : " (the shipped cables: " + known + ")"));
}

ShippedCables read_shipped_cables(const std::vector<std::filesystem::path>& folders) {
    ShippedCables out;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        out.folder = folder;
        break;
    }
    if (out.folder.empty()) return out;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(out.folder, ec))
        if (entry.path().extension() == kCableSuffix) files.push_back(entry.path());
    std::ranges::sort(files);
    for (const auto& file : files) {
        if (auto layout = read_cable_file(file))
            out.cables.push_back(std::move(*layout));
        else
            out.problems.push_back(layout.error());
    }
    return out;
}

}  // namespace torvex::connect
