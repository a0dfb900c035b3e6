// The fuse-file checks before a device operation: the ISP-part test, then the reader, whose findings
// are copied into the engine's context for program, verify and the security fuse.
#include "engine/device/device_routines.h"
#include "jedec/jedec_files.h"

namespace torvex {

EngineResult read_file_and_check(ChainDriver& d, const std::string& file_name, JedecImage& image) {
    Trace::Scope scope(d.trace, "read_file_and_check");
    EngineContext& c = d.context;
    JedecRead read =
        read_and_check_jedec_path(file_name, current_device(c), d.jtag() ? ChainKind::jtag : ChainKind::isp);
    c.file_security = effective_security_flag(read.image, c.file_security);
    c.pin_count = read.image.pin_count;
    c.ues_present = read.image.ues_present ? 1 : 0;
    c.file_device_row = static_cast<std::int16_t>(read.image.device_row);
    c.fuse_data_read = read.image.fuse_data_read ? 1 : 0;
    if (read.result == result::kOk) image = std::move(read.image);
    return read.result;
}

EngineResult get_file_and_check(ChainDriver& d, const std::string& file_name, JedecImage& image) {
    Trace::Scope scope(d.trace, "get_file_and_check");
    if (!is_isp_device(d)) return result::kNotIspDevice;
    return read_file_and_check(d, file_name, image);
}

}  // namespace torvex
