// Fuzzes loading a text file (any bytes, NULs, lines of any length, read in pieces or failing) and
// drawing it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>

#include "readme/line_loader.h"
#include "readme/screen/screen_dump.h"
#include "readme/view.h"

namespace {

// Hands out the bytes a few at a time, as a pipe does, so that lines run across buffer fills; may
// fail part way as a disk read does.
class ChunkedBuffer : public std::streambuf {
public:
    ChunkedBuffer(std::string bytes, std::size_t chunk, std::size_t fail_at)
        : bytes_(std::move(bytes)), chunk_(chunk), fail_at_(fail_at) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (given_ >= fail_at_) throw std::ios_base::failure("read error");
        if (given_ >= bytes_.size()) return traits_type::eof();
        const std::size_t n = std::min(chunk_, bytes_.size() - given_);
        setg(bytes_.data() + given_, bytes_.data() + given_, bytes_.data() + given_ + n);
        given_ += n;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t fail_at_;
    std::size_t given_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks a memory limit (bit 7), a read failure (bit 6), the read size and the view's
    // top line and column.
    const std::uint8_t selector = size > 0 ? data[0] : 0;
    const std::size_t chunk = 1 + (selector & 0x0F) * 37;
    const std::size_t fail_at = (selector & 0x40) ? size / 2 : SIZE_MAX;
    ChunkedBuffer buffer(std::string(reinterpret_cast<const char*>(data), size), chunk, fail_at);
    std::istream in(&buffer);

    std::size_t progress_calls = 0;
    torvex::readme::LoadHooks hooks;
    hooks.progress = [&](std::size_t k) {
        if (k % torvex::readme::kProgressInterval != 0) __builtin_trap();
        ++progress_calls;
    };
    const std::optional<std::size_t> memory =
        (selector & 0x80) ? std::optional<std::size_t>(std::size_t{selector} * 40) : std::nullopt;
    torvex::readme::LoadedText text = torvex::readme::load_lines(in, hooks, memory);

    if (text.lines.size() > torvex::readme::kMaxLines) __builtin_trap();
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (text.lines[i].size() > torvex::readme::kMaxLineLength) __builtin_trap();
        total += text.lines[i].size();
    }
    if (total > size) __builtin_trap();
    if (text.read_error && (selector & 0x40) == 0) __builtin_trap();

    torvex::readme::TextScreen screen;
    torvex::readme::draw_frame(screen);
    for (torvex::readme::ViewState view : {torvex::readme::ViewState{}, torvex::readme::ViewState{selector, selector},
                                           torvex::readme::ViewState{static_cast<long>(text.lines.size()) + 1, 300}}) {
        torvex::readme::clamp_view(view, text.lines.size());
        torvex::readme::draw_view(screen, text.lines, view);
        if (screen.window() != (torvex::readme::TextWindow{1, 2, 80, 24})) __builtin_trap();
    }
    std::ostringstream dump;
    torvex::readme::write_screen_dump(screen, dump);
    return 0;
}
