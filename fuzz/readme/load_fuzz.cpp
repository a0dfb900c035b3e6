// Fuzzes loading a text file (any bytes, NULs, lines of any length) and showing and printing it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "readme/line_loader.h"
#include "readme/screen/screen_dump.h"
#include "readme/view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks a memory limit (0: none) and the view's top line and column.
  const std::uint8_t selector = size > 0 ? data[0] : 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);

  std::size_t progress_calls = 0;
  readme::LoadHooks hooks;
  hooks.progress = [&](std::size_t k) {
    if (k % readme::kProgressInterval != 0) __builtin_trap();
    ++progress_calls;
  };
  const std::optional<std::size_t> memory =
      (selector & 0x80) ? std::optional<std::size_t>(std::size_t{selector} * 40) : std::nullopt;
  readme::LoadedText text = readme::load_lines(in, hooks, memory);

  if (text.lines.size() > readme::kMaxLines) __builtin_trap();
  std::size_t total = 0;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    if (text.lines[i].size() > readme::kMaxLineLength) __builtin_trap();
    total += text.lines[i].size();
  }
  if (total > size) __builtin_trap();

  readme::TextScreen screen;
  readme::draw_frame(screen);
  for (readme::ViewState view : {readme::ViewState{}, readme::ViewState{selector, selector},
                                 readme::ViewState{static_cast<long>(text.lines.size()) + 1, 300}}) {
    readme::clamp_view(view, text.lines.size());
    readme::draw_view(screen, text.lines, view);
    if (screen.window() != (readme::TextWindow{1, 2, 80, 24})) __builtin_trap();
  }
  std::ostringstream dump;
  readme::write_screen_dump(screen, dump);
  return 0;
}
