// The text readme shows, as the bytes of code page 437: a file, or standard input for "-"; UTF-8 text is
// shown in the PC's glyphs.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace torvex::readme {

// The byte shown for a character that code page 437 has no glyph for: the small square.
inline constexpr char kNoGlyph = '\xFE';

// UTF-8 text with at least one character past ASCII, as code page 437 bytes (each character's glyph,
// kNoGlyph where none exists); nullopt for text that is plain ASCII or not valid UTF-8 (shown byte for byte).
std::optional<std::string> utf8_as_cp437(std::string_view text);

// The bytes of `text` as readme shows them (utf8_as_cp437 where it applies).
std::string shown_bytes(std::string text);

// Opens the text: "-" is standard input (read to its end), else the file; nullptr when it cannot be opened.
std::unique_ptr<std::istream> open_text_input(const std::string& file_name, std::istream& standard_input);

}  // namespace torvex::readme
