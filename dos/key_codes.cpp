// The table of named keys.
#include "dos/key_codes.h"

#include <array>
#include <cctype>

namespace torvex::dos {
namespace {

// Maps key names to keys and back by searching one table from the top, so both directions agree
// and a new named key needs just one entry. The first match wins, which matters if a key is ever
// given a second name.
struct NamedKey {
    std::string_view name;
    DosKey key;
};

constexpr std::array kNamedKeys{
    NamedKey{"F1", kKeyF1},       NamedKey{"F2", kKeyF2},
    NamedKey{"F3", kKeyF3},       NamedKey{"F4", kKeyF4},
    NamedKey{"F5", kKeyF5},       NamedKey{"F6", kKeyF6},
    NamedKey{"F7", kKeyF7},       NamedKey{"F8", kKeyF8},
    NamedKey{"F9", kKeyF9},       NamedKey{"F10", kKeyF10},
    NamedKey{"ESC", kKeyEsc},     NamedKey{"ENTER", kKeyEnter},
    NamedKey{"SPACE", kKeySpace}, NamedKey{"BACKSPACE", kKeyBackspace},
    NamedKey{"TAB", kKeyTab},     NamedKey{"UP", kKeyUp},
    NamedKey{"DOWN", kKeyDown},   NamedKey{"LEFT", kKeyLeft},
    NamedKey{"RIGHT", kKeyRight}, NamedKey{"HOME", kKeyHome},
    NamedKey{"END", kKeyEnd},     NamedKey{"PGUP", kKeyPgUp},
    NamedKey{"PGDN", kKeyPgDn},   NamedKey{"DEL", kKeyDel},
};

// The casts are needed because toupper() is undefined for negative values, which a plain char
// above 127 can be.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<DosKey> key_from_name(std::string_view name) {
    for (const NamedKey& entry : kNamedKeys) {
        if (equal_ignoring_case(entry.name, name)) return entry.key;
    }
    return std::nullopt;
}

// The comparison includes the extended flag: extended 59 is "F1", but plain 59, the semicolon, has
// no name. The returned view points at a string literal and stays valid.
std::string_view key_name(DosKey key) {
    for (const NamedKey& entry : kNamedKeys) {
        if (entry.key == key) return entry.name;
    }
    return {};
}

}  // namespace torvex::dos
