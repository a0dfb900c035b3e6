// The table from SDL key codes to DOS key codes.
#include "quor/present/sdl_keys.h"

#include <array>
#include <utility>

namespace torvex::quor::present {

namespace dos = torvex::dos;

namespace {

// Turns SDL input into DOS keys by two routes that do not overlap: keys without a character are
// looked up here by key code, and printable characters are taken from text input. Pressing A
// therefore gives nothing on the key press and one key from its text. The three Enter codes all
// yield the same DOS key.
constexpr std::array<std::pair<SDL_Keycode, dos::DosKey>, 25> kNamedKeys = {{
    {SDLK_F1, dos::kKeyF1},
    {SDLK_F2, dos::kKeyF2},
    {SDLK_F3, dos::kKeyF3},
    {SDLK_F4, dos::kKeyF4},
    {SDLK_F5, dos::kKeyF5},
    {SDLK_F6, dos::kKeyF6},
    {SDLK_F7, dos::kKeyF7},
    {SDLK_F8, dos::kKeyF8},
    {SDLK_F9, dos::kKeyF9},
    {SDLK_F10, dos::kKeyF10},
    {SDLK_UP, dos::kKeyUp},
    {SDLK_DOWN, dos::kKeyDown},
    {SDLK_LEFT, dos::kKeyLeft},
    {SDLK_RIGHT, dos::kKeyRight},
    {SDLK_HOME, dos::kKeyHome},
    {SDLK_END, dos::kKeyEnd},
    {SDLK_PAGEUP, dos::kKeyPgUp},
    {SDLK_PAGEDOWN, dos::kKeyPgDn},
    {SDLK_DELETE, dos::kKeyDel},
    {SDLK_ESCAPE, dos::kKeyEsc},
    {SDLK_RETURN, dos::kKeyEnter},
    {SDLK_KP_ENTER, dos::kKeyEnter},
    {SDLK_BACKSPACE, dos::kKeyBackspace},
    {SDLK_TAB, dos::kKeyTab},
    {SDLK_RETURN2, dos::kKeyEnter},
}};

}  // namespace

std::optional<dos::DosKey> dos_key_for_keycode(SDL_Keycode keycode) {
    for (const auto& [sdl, key] : kNamedKeys) {
        if (sdl == keycode) return key;
    }
    return std::nullopt;
}

std::optional<dos::DosKey> dos_key_for_text(std::string_view utf8) {
    // UTF-8 writes a character outside ASCII as two or more bytes, so é (2 bytes) stops here, as
    // does an empty string.
    if (utf8.size() != 1) return std::nullopt;
    const auto c = static_cast<unsigned char>(utf8[0]);
    if (c < 32 || c > 126) return std::nullopt;
    return dos::plain_key(c);
}

}  // namespace torvex::quor::present
