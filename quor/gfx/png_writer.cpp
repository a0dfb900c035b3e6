// The PNG writer over libpng: four-bit indexed pixels, written to a stream.
#include "quor/gfx/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace torvex::quor::gfx {

namespace {

void write_to_stream(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
    out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    // png_error does not return: it calls keep_error, which jumps back into encode, so libpng
    // writes nothing more after a failed write.
    if (!*out) png_error(png, "write error");
}

void flush_stream(png_structp png) {
    static_cast<std::ostream*>(png_get_io_ptr(png))->flush();
}

// libpng's own handlers print to stderr; the caller reports the failure instead.
void keep_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // libpng requires that its error handler not return. The message is already stored, and the
    // jump makes setjmp in encode return a second time, with 1.
    png_longjmp(png, 1);
}
void ignore_warning(png_structp, png_const_charp) {}

// Owns both libpng structures and frees them on any return from write_png, including when one of
// them could not be created and is still null.
struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngHandles() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Everything libpng may longjmp across is set up before setjmp, so no destructor is skipped.
bool encode(PngHandles& handles, const std::vector<png_color>& colours, std::vector<png_bytep>& rows,
            std::ostream& out) {
    // setjmp gives 0 on the first pass and 1 after an error. It has to come before the calls
    // below, as they may jump back to it.
    if (setjmp(png_jmpbuf(handles.png))) return false;
    png_set_write_fn(handles.png, &out, write_to_stream, flush_stream);
    png_set_IHDR(handles.png, handles.info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette is set after the image header because the bit depth limits its size: four bits
    // can address 16 entries.
    png_set_PLTE(handles.png, handles.info, colours.data(), static_cast<int>(colours.size()));
    // The order is fixed by the format: header and palette first, then the rows, then the closing
    // chunk.
    png_write_info(handles.png, handles.info);
    png_write_image(handles.png, rows.data());
    png_write_end(handles.png, handles.info);
    return true;
}

}  // namespace

std::expected<void, std::string> write_png(const Framebuffer& framebuffer, const Palette& palette, std::ostream& out) {
    std::vector<png_color> colours(kColourCount);
    for (int k = 0; k < kColourCount; ++k) {
        const Rgb rgb = register_rgb(palette.registers[static_cast<std::size_t>(k)]);
        colours[static_cast<std::size_t>(k)] = png_color{rgb.red, rgb.green, rgb.blue};
    }
    constexpr std::size_t kRowBytes = kScreenWidth / 2;  // two pixels a byte, the left one high
    // The row pointers point into this buffer, so it must not be resized before encode is done.
    std::vector<png_byte> pixels(kRowBytes * kScreenHeight);
    std::vector<png_bytep> rows(kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        png_bytep row = pixels.data() + static_cast<std::size_t>(y) * kRowBytes;
        rows[static_cast<std::size_t>(y)] = row;
        for (int x = 0; x < kScreenWidth; x += 2) {
            // Colours 1 and 15 pack into 0x1F. The width is even, so x + 1 stays on the screen.
            row[x / 2] = static_cast<png_byte>((framebuffer.pixel(x, y) << 4) | framebuffer.pixel(x + 1, y));
        }
    }
    // libpng keeps the address of this string for keep_error. It is declared before handles so
    // that it is destroyed after the structure that points to it.
    std::string problem = "write error";
    PngHandles handles;
    // The version string lets libpng compare the header used for building with the library it runs
    // with; a mismatch yields null.
    handles.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, keep_error, ignore_warning);
    if (!handles.png) return std::unexpected(std::string("cannot start the PNG encoder"));
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info) return std::unexpected(std::string("cannot start the PNG encoder"));
    // After a failure, problem holds libpng's message in place of the initial text.
    if (!encode(handles, colours, rows, out)) return std::unexpected(problem);
    // The last bytes may still sit in the stream's buffer, so success is decided after this flush.
    out.flush();
    if (!out) return std::unexpected(std::string("write error"));
    return {};
}

}  // namespace torvex::quor::gfx
