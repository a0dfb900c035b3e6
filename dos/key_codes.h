// A key as the DOS keyboard delivers it through getch(): a character code, or 0 followed by a scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace torvex::dos {

// code is the character (extended == false) or the scan code that follows the 0 (extended == true).
struct DosKey {
    std::uint8_t code = 0;
    bool extended = false;

    friend constexpr bool operator==(const DosKey&, const DosKey&) = default;
};

constexpr DosKey plain_key(std::uint8_t character) {
    return DosKey{character, false};
}
constexpr DosKey extended_key(std::uint8_t scan_code) {
    return DosKey{scan_code, true};
}

inline constexpr DosKey kKeyBackspace = plain_key(8);
inline constexpr DosKey kKeyTab = plain_key(9);
inline constexpr DosKey kKeyEnter = plain_key(13);
inline constexpr DosKey kKeyEsc = plain_key(27);
inline constexpr DosKey kKeySpace = plain_key(32);

inline constexpr DosKey kKeyF1 = extended_key(59);
inline constexpr DosKey kKeyF2 = extended_key(60);
inline constexpr DosKey kKeyF3 = extended_key(61);
inline constexpr DosKey kKeyF4 = extended_key(62);
inline constexpr DosKey kKeyF5 = extended_key(63);
inline constexpr DosKey kKeyF6 = extended_key(64);
inline constexpr DosKey kKeyF7 = extended_key(65);
inline constexpr DosKey kKeyF8 = extended_key(66);
inline constexpr DosKey kKeyF9 = extended_key(67);
inline constexpr DosKey kKeyF10 = extended_key(68);
inline constexpr DosKey kKeyHome = extended_key(71);
inline constexpr DosKey kKeyUp = extended_key(72);
inline constexpr DosKey kKeyPgUp = extended_key(73);
inline constexpr DosKey kKeyLeft = extended_key(75);
inline constexpr DosKey kKeyRight = extended_key(77);
inline constexpr DosKey kKeyEnd = extended_key(79);
inline constexpr DosKey kKeyDown = extended_key(80);
inline constexpr DosKey kKeyPgDn = extended_key(81);
inline constexpr DosKey kKeyDel = extended_key(83);

// The F1 .. F10 key of number n (1..10).
constexpr DosKey function_key(int n) {
    return extended_key(static_cast<std::uint8_t>(58 + n));
}

// Names of the keys that have one (F1..F10, ESC, ENTER, SPACE, BACKSPACE, TAB, UP, DOWN, LEFT, RIGHT,
// HOME, END, PGUP, PGDN, DEL), matched without regard to case.
std::optional<DosKey> key_from_name(std::string_view name);
// The name of a named key, or empty for a key without one.
std::string_view key_name(DosKey key);

// One entry of a screen's key table: the key and what it does there.
template <class Action>
struct KeyBinding {
    DosKey key;
    Action action;
};

// The action the table binds to `key`, or `otherwise` when it has none.
template <class Action, std::size_t N>
constexpr Action bound_action(const KeyBinding<Action> (&bindings)[N], DosKey key, Action otherwise) {
    for (const KeyBinding<Action>& binding : bindings)
        if (binding.key == key) return binding.action;
    return otherwise;
}

}  // namespace torvex::dos
