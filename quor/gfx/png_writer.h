// PNG pictures of the screen (for --screenshot): 640x480, 16-entry palette from the palette registers.
#pragma once

#include <expected>
#include <ostream>
#include <string>

#include "quor/gfx/framebuffer.h"
#include "quor/gfx/palette.h"

namespace torvex::quor::gfx {

std::expected<void, std::string> write_png(const Framebuffer& framebuffer, const Palette& palette, std::ostream& out);

}  // namespace torvex::quor::gfx
