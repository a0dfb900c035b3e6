// Block storage of the line table.
#include "readme/line_table.h"

#include <algorithm>
#include <cstring>

namespace torvex::readme {

// Stores line text in blocks and keeps views into them, so a copy has to push every line again to
// get views into its own blocks.
LineTable& LineTable::operator=(const LineTable& other) {
    if (this == &other) return *this;
    LineTable copy;
    for (std::string_view line : other.lines_) copy.push_back(line);
    *this = std::move(copy);
    return *this;
}

void LineTable::push_back(std::string_view line) {
    // The rest of the old block stays unused: with 100 bytes free, a line of 200 starts a new
    // block.
    if (line.size() > block_free_) {
        const std::size_t bytes = std::max(kBlockBytes, line.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        block_next_ = blocks_.back().get();
        block_free_ = bytes;
    }
    if (!line.empty()) std::memcpy(block_next_, line.data(), line.size());
    lines_.emplace_back(block_next_, line.size());
    block_next_ += line.size();
    block_free_ -= line.size();
}

}  // namespace torvex::readme
