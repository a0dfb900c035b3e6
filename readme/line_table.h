// The viewer's lines, numbered from 0 here (line k of the screen is entry k - 1). Lines are copied
// into 64 KiB blocks, so loading makes one allocation per block instead of one per line.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace torvex::readme {

class LineTable {
public:
    LineTable() = default;
    LineTable(const LineTable& other) { *this = other; }
    LineTable& operator=(const LineTable& other);
    LineTable(LineTable&&) noexcept = default;
    LineTable& operator=(LineTable&&) noexcept = default;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t index) const { return lines_[index]; }
    std::string_view back() const { return lines_.back(); }

    void push_back(std::string_view line);

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_free_ = 0;
    char* block_next_ = nullptr;
    std::vector<std::string_view> lines_;  // into blocks_, which never move
};

}  // namespace torvex::readme
