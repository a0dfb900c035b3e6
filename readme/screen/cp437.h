// Code page 437, the PC's character set: each byte's character as Unicode, and UTF-8 output of it.
#pragma once

#include <cstdint>
#include <string>

namespace torvex::readme {

// The character the PC shows for the byte; 0 (an empty cell) shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace torvex::readme
