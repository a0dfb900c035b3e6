// One table of result texts; the codes that quote a configuration row have a second text for that case.
#include "engine/result_text.h"

#include <array>
#include <cstdio>

#include "catalog/device_table.h"
#include "engine/cable_tests.h"
#include "engine/engine.h"

namespace torvex {

namespace {

// How a text is completed: nothing, the LPT number, the row number, or the row's file / device / limit.
enum class Fill { none, lpt, row_number, file, file_device, file_device_limit };

struct ResultText {
    EngineResult code;
    const char* text;  // row 0 (or the only text); a printf format with the fields `fill` names
    Fill fill;
    const char* row_text;  // nonzero row with a configuration row to quote; nullptr: same as `text`
    Fill row_fill;
};

// clang-format off
constexpr std::array<ResultText, 29> kTexts{{
    {0,   "\r\n\tOperation is done. No error.\r\n", Fill::none, nullptr, Fill::none},
    {-4,  "\r\n\tInvalid zanKMR part.\r\n", Fill::none, nullptr, Fill::none},
    {-5,  "\r\n\tDownload cable is not detected on LPT%d.\r\n", Fill::lpt, nullptr, Fill::none},
    {-6,  "\r\n\tThe board power is off.\r\n", Fill::none, nullptr, Fill::none},
    {-7,  "\r\n\tThe zanKMR device is not found.\r\n", Fill::none, nullptr, Fill::none},
    {-8,  "\r\n    File(s) given not found or cannot be opened.\r\n", Fill::none,
          "\r\n\tFile %s is not found.\r\n", Fill::file},
    {-9,  "\r\n    File(s) given invalid for the corresponding device.\r\n", Fill::none,
          "\tFile %s is not a valid file for device %s.\r\n", Fill::file_device},
    {-10, "\r\n    Too many fuses detected in given file(s) for corresponding device(s).\r\n", Fill::none,
          "\r\n\tFile %s has more fuses for device %s than max fuse %s allows.\r\n", Fill::file_device_limit},
    {-11, "\r\n\tUnsuccessful program verification.\r\n", Fill::none, nullptr, Fill::none},
    {-12, "\r\n\tCannot verify the device; security fuse is set.\r\n", Fill::none, nullptr, Fill::none},
    {-13, "\r\n\tCurrent device is a nKMR device.  Cannot operate on non-ISP devices.\r\n", Fill::none, nullptr, Fill::none},
    {-14, "\r\n\tInternal error: unknown operation.\r\n", Fill::none, nullptr, Fill::none},
    {-15, "\r\n\tInternal error: There are too many chips in the daisy chain.\r\n", Fill::none, nullptr, Fill::none},
    {-16, "\r\n\tDevice is unrecognizable.\r\n", Fill::none, nullptr, Fill::none},
    {-17, "\r\n    File(s) given not recognizable JEDEC file(s).\r\n", Fill::none,
          "\r\n\tFile %s is not a recognizable JEDEC file.\r\n", Fill::file},
    {-18, "\r\n    ISP file is not found.\r\n", Fill::none, nullptr, Fill::none},
    {-19, "\r\n\tSource file is not JEDEC.\r\n", Fill::none, nullptr, Fill::none},
    {-20, "\r\n\tProgram is out of memory.\r\n", Fill::none, nullptr, Fill::none},
    {-21, "\r\n\tHeader file is not found.\r\n", Fill::none, nullptr, Fill::none},
    {-22, "\r\n\tConfig file is not found.\r\n", Fill::none, nullptr, Fill::none},
    {-23, "\r\n\tError opening output file.\r\n", Fill::none, nullptr, Fill::none},
    {-24, "\r\n\tCannot perform Checksum; security fuse is set.\r\n", Fill::none, nullptr, Fill::none},
    {-25, "\r\n\tCannot perform Read & Save; security fuse is set.\r\n", Fill::none, nullptr, Fill::none},
    {-26, "\r\n   In row number %d, the operation is not supported in Vozov azizivid.\r\nThe supported operations are: PV, V, and NOP.\r\n\r\n",
          Fill::row_number, nullptr, Fill::none},
    {-27, "\r\n   In row number %d, the device is empty/not given.", Fill::row_number, nullptr, Fill::none},
    {-30, "\r\n\tScan Board: setup failure.\r\n", Fill::none, nullptr, Fill::none},
    {-31, "\r\n\tUES read fail.\r\n", Fill::none, nullptr, Fill::none},
    {-32, "\r\n\tUES read fail. File name given is a directory.\r\n", Fill::none, nullptr, Fill::none},
    {-33, "Simulate ATE: Fail.\r\n", Fill::none, nullptr, Fill::none},
}};
// clang-format on

constexpr const char* kMaxFuseText = "39761";

const ResultText* find_text(EngineResult code) {
    for (const auto& t : kTexts)
        if (t.code == code) return &t;
    return nullptr;
}

// The formats are constants of the table above; file and model names only ever fill a %s.
template <typename... Args>
std::string printf_text(const char* format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string format(const char* text, Fill fill, int number, const std::string& file, const std::string& device) {
    switch (fill) {
        case Fill::none: return text;
        case Fill::lpt:
        case Fill::row_number: return printf_text(text, number);
        case Fill::file: return printf_text(text, file.c_str());
        case Fill::file_device: return printf_text(text, file.c_str(), device.c_str());
        case Fill::file_device_limit: return printf_text(text, file.c_str(), device.c_str(), kMaxFuseText);
    }
    return {};
}

}  // namespace

std::optional<std::string> engine_result_text(EngineResult code, std::int16_t row, const ConfigRowLookup* rows,
                                              int lpt) {
    const ResultText* t = find_text(code);
    if (!t) return std::nullopt;
    if (row != 0 && t->row_text) {
        std::string file;
        std::string device;
        if (const auto info = rows ? rows->row(row) : std::nullopt) {
            file = info->file_name;
            if (const auto device_row_number = find_device_row(info->device_code))
                device = std::string(device_row(*device_row_number).model_name);
        }
        return format(t->row_text, t->row_fill, row, file, device);
    }
    return format(t->text, t->fill, t->fill == Fill::lpt ? lpt : row, {}, {});
}

void show_engine_result(Engine& engine, EngineResult code, std::int16_t row, const ConfigRowLookup* rows) {
    // The port the operation ran on, before find_cable_port selects another.
    const EngineContext& c = engine.context();
    int lpt = lpt_of_data_port(c.data_port).value_or(c.lpt_number);
    if (code == result::kNoCable) {
        engine.find_cable_port();
        if (lpt < 1 || lpt > kLptPortCount) lpt = 1;
    }
    if (const auto text = engine_result_text(code, row, rows, lpt)) engine.messages().show_message(*text);
}

}  // namespace torvex
