// Keys for the screens: typeahead of a person is dropped, a script's never, and the end of keys is ESC.
#include <gtest/gtest.h>

#include <deque>

#include "dos/key_script.h"
#include "quor/app/session.h"

namespace torvex::quor {
namespace {

using namespace torvex::dos;

// Keys a person typed ahead; the source ends when they run out.
class TypedKeys : public KeySource {
public:
    explicit TypedKeys(std::deque<DosKey> keys) : keys_(std::move(keys)) {}
    std::optional<DosKey> read_key() override {
        if (keys_.empty()) return std::nullopt;
        const DosKey k = keys_.front();
        keys_.pop_front();
        return k;
    }
    bool key_waiting() override { return true; }

private:
    std::deque<DosKey> keys_;
};

TEST(Keyboard, TypeaheadIsDroppedForAPersonOnly) {
    for (const bool person : {true, false}) {
        TypedKeys typed({plain_key('a'), plain_key('b'), plain_key('c')});
        ScriptKeySource script({plain_key('a'), plain_key('b'), plain_key('c')});
        KeySource& source = person ? static_cast<KeySource&>(typed) : script;
        Keyboard keys(source, person);
        int ends = 0, shown = 0;
        keys.on_end = [&] { ++ends; };
        keys.before_read = [&] { ++shown; };
        EXPECT_EQ(keys.read(), plain_key('a'));
        keys.discard_typeahead();
        if (person) {
            EXPECT_TRUE(keys.ended());
            EXPECT_EQ(ends, 1);
        } else {
            EXPECT_EQ(keys.read(), plain_key('b'));
            EXPECT_EQ(keys.read(), plain_key('c'));
        }
        EXPECT_EQ(keys.read(), kKeyEsc);
        EXPECT_EQ(keys.read(), kKeyEsc);
        EXPECT_TRUE(keys.ended());
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(shown, person ? 3 : 5);
    }
}

}  // namespace
}  // namespace torvex::quor
