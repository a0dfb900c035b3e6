// Parsing key scripts and reading them from files.
#include "dos/key_script.h"

#include <iterator>
#include <sstream>

#include "files/read_file.h"

namespace torvex::dos {
namespace {

// Splits script text at blanks into keys, from an argument, a stream or a file, and hands them out
// one by one. All three ways in end in the string_view parser, so the token rules live there
// alone.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// "S ENTER" gives plain 'S' from position 0, then skips the blank and looks up the token at 2 to
// 6. Empty or blank text gives an empty list; one unknown token fails the whole script, and the
// keys before it are dropped.
std::expected<std::vector<DosKey>, std::string> parse_key_script(std::string_view text) {
    std::vector<DosKey> keys;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (is_blank(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !is_blank(text[end])) ++end;
        std::string_view token = text.substr(pos, end - pos);
        // Size counts bytes, so a character encoded in several bytes is looked up as a name and
        // refused.
        if (token.size() == 1) {
            keys.push_back(plain_key(static_cast<std::uint8_t>(token[0])));
        } else if (std::optional<DosKey> named = key_from_name(token)) {
            keys.push_back(*named);
        } else {
            return std::unexpected("unknown key \"" + std::string(token) + "\" in key script (use one character or " +
                                   "F1..F10, ESC, ENTER, SPACE, BACKSPACE, TAB, UP, DOWN, LEFT, RIGHT, HOME, END, " +
                                   "PGUP, PGDN, DEL)");
        }
        pos = end;
    }
    return keys;
}

std::expected<std::vector<DosKey>, std::string> parse_key_script(std::istream& in) {
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::unexpected(std::string("read error in key script"));
    return parse_key_script(std::string_view(text));
}

// The size test comes first because argument[1] is read after it. "@keys.txt" opens "keys.txt"; a
// parse error then has the path added to it.
std::expected<std::vector<DosKey>, std::string> load_key_script(std::string_view argument) {
    // "@" alone or "@ ..." is the @ key typed, not a file.
    if (argument.size() < 2 || argument.front() != '@' || is_blank(argument[1])) return parse_key_script(argument);
    std::string path(argument.substr(1));
    // A script of keys typed by hand or by a test: a megabyte is far past any.
    const auto bytes = files::read_file_bytes(path, {.bytes = std::size_t{1} << 20, .kind = "a key script"});
    if (!bytes) return std::unexpected("cannot open key script \"" + path + "\": " + bytes.error());
    auto keys = parse_key_script(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!keys) return std::unexpected(keys.error() + " (" + path + ")");
    return keys;
}

// next_ stops at the number of keys, so calls past the end keep returning nullopt and keys_left()
// stays at 0.
std::optional<DosKey> ScriptKeySource::read_key() {
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
}

}  // namespace torvex::dos
