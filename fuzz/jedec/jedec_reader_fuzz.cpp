// Fuzz target: the JEDEC reader on arbitrary bytes, both chain kinds, every device's fit rule, and a
// write-and-read-back of every map the reader accepts.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "jedec/fuse_layout.h"
#include "jedec/jedec_reader.h"
#include "jedec/jedec_writer.h"

using namespace torvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const ChainKind chain : {ChainKind::isp, ChainKind::jtag}) {
        const JedecRead read = get_jedec_file(bytes, chain);
        if (read.result > 0 || read.result < -17) std::abort();
        if (read.result != result::kOk) continue;
        if (read.image.device_row < 0 || read.image.device_row >= kDeviceTableRows) std::abort();
        for (int row = 0; row < kDeviceTableRows; ++row) {
            const EngineResult fit = check_device_fit(read.image, device_row(row));
            if (fit != result::kOk && fit != result::kFileDeviceMismatch) std::abort();
        }
        // What the reader accepted, the writer writes and the reader takes back unchanged.
        const DeviceEntry& device = device_row(read.image.device_row);
        std::ostringstream out;
        if (write_jedec_file(out, {.device = device, .fuses = read.image.fuses, .design_name = "fuzz"}).result !=
            result::kOk)
            std::abort();
        const std::string text = out.str();
        const JedecRead again = read_jedec_file(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (again.result != result::kOk) std::abort();
        const std::uint32_t count = jedec_fuse_count(device);
        for (std::uint32_t n = 0; n < count; ++n)
            if (again.image.fuses.get(n) != read.image.fuses.get(n)) std::abort();
    }
    return 0;
}
