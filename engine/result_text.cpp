// The text of a result code, formatted from the table beside the codes (catalog/result.h).
#include "engine/result_text.h"

#include <cstdio>

#include "catalog/device_table.h"
#include "engine/cable_tests.h"
#include "engine/engine.h"

namespace torvex {

namespace {

// Turns a result code into its printable text and hands it to the engine's messages.
// engine_result_text picks the row text or the general text from the code's table entry, and
// format passes the arguments that the entry's fill asks for. The fill must therefore match the
// conversions in its text, since snprintf cannot check them.
constexpr const char* kMaxFuseText = "39761";

// The formats are constants of the table; file and model names only ever fill a %s.
template <typename... Args>
std::string printf_text(const char* format, Args... args) {
    // The first call only measures. The buffer gets one byte more for the terminating NUL, which
    // the resize below cuts off again.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string format(const char* text, ResultFill fill, int number, const std::string& file, const std::string& device) {
    switch (fill) {
        case ResultFill::none: return text;
        case ResultFill::lpt:
        case ResultFill::row_number: return printf_text(text, number);
        case ResultFill::file: return printf_text(text, file.c_str());
        case ResultFill::file_device: return printf_text(text, file.c_str(), device.c_str());
        case ResultFill::file_device_limit: return printf_text(text, file.c_str(), device.c_str(), kMaxFuseText);
    }
    return {};
}

}  // namespace

std::optional<std::string> engine_result_text(EngineResult code, std::int16_t row, const ConfigRowLookup* rows,
                                              int lpt) {
    const ResultCode* t = find_result_code(code);
    if (!t) return std::nullopt;
    // Row 0, or a code without a row text, falls through to the general text.
    if (row != 0 && t->row_text) {
        std::string file;
        std::string device;
        // Without a lookup, or for a row it does not know, both names stay empty and the text is
        // still produced.
        if (const auto info = rows ? rows->row(row) : std::nullopt) {
            file = info->file_name;
            if (const auto device_row_number = find_device_row(info->device_code))
                device = std::string(device_row(*device_row_number).model_name);
        }
        return format(t->row_text, t->row_fill, row, file, device);
    }
    return format(t->text, t->fill, t->fill == ResultFill::lpt ? lpt : row, {}, {});
}

void show_engine_result(Engine& engine, EngineResult code, std::int16_t row, const ConfigRowLookup* rows) {
    // The port the operation ran on, before find_cable_port selects another.
    const EngineContext& c = engine.context();
    // Copied into a local now, because c refers to the engine's own context and could show another
    // port after the search.
    int lpt = lpt_of_data_port(c.data_port).value_or(c.lpt_number);
    if (code == result::kNoCable) {
        engine.find_cable_port();
        if (lpt < 1 || lpt > kLptPortCount) lpt = 1;
    }
    // Codes without a text show nothing.
    if (const auto text = engine_result_text(code, row, rows, lpt)) engine.messages().show_message(*text);
}

}  // namespace torvex
