// Fuzz target: the UES read of a JEDEC file (operation 10) on arbitrary bytes, and for every file it
// reads the rewrite with a new UES (operation 11), which must read back.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "jedec/ues_file.h"

using namespace torvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the form and the length of the new text, taken from the input's tail.
    const UesForm form = (data[0] & 1) ? UesForm::hex : UesForm::ascii;
    const std::size_t text_length = std::min<std::size_t>(data[0] >> 1, size - 1);
    const std::string text(reinterpret_cast<const char*>(data + size - text_length), text_length);
    const std::span<const std::uint8_t> file(data + 1, size - 1);

    UesFileRead read = read_file_ues(file, form);
    if (read.text.size() > 60) std::abort();
    if (read.result != result::kOk) {
        std::ostringstream refused;
        if (write_file_ues(refused, read, text, form, std::tm{}) == result::kOk || !refused.str().empty()) std::abort();
        return 0;
    }
    std::ostringstream out;
    if (write_file_ues(out, read, text, form, std::tm{}) != result::kOk) std::abort();
    const std::string rewritten = out.str();
    const UesFileRead back = read_file_ues(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(rewritten.data()), rewritten.size()), form);
    if (back.result != result::kOk) std::abort();
    return 0;
}
