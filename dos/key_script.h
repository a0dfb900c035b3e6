// Key scripts: keys written as blank-separated tokens, for running the DOS programs without a terminal.
//
// A token of one character is that character as typed ("S T 1 ENTER" types S, T, 1 and ENTER); a longer
// token names a key (F1..F10, ESC, ENTER, SPACE, BACKSPACE, TAB, UP, DOWN, LEFT, RIGHT, HOME, END, PGUP,
// PGDN, DEL; any case). A script argument "@FILE" reads the script from that file.
#pragma once

#include <cstddef>
#include <expected>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/key_source.h"

namespace torvex::dos {

std::expected<std::vector<DosKey>, std::string> parse_key_script(std::string_view text);
std::expected<std::vector<DosKey>, std::string> parse_key_script(std::istream& in);

// The argument of a --keys option: the script itself, or "@FILE" for a script kept in a file.
std::expected<std::vector<DosKey>, std::string> load_key_script(std::string_view argument);

// Hands out the keys of a script in order, then ends.
class ScriptKeySource : public KeySource {
public:
    explicit ScriptKeySource(std::vector<DosKey> keys) : keys_(std::move(keys)) {}
    std::optional<DosKey> read_key() override;
    bool key_waiting() override { return true; }
    std::size_t keys_left() const { return keys_.size() - next_; }

private:
    std::vector<DosKey> keys_;
    std::size_t next_ = 0;
};

}  // namespace torvex::dos
