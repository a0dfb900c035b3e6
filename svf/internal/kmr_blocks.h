// The engine's zanKMR algorithms as SVF blocks: erase, program, verify at both read levels, the UES or
// user code, the security fuse. One device, selected by the writer.
#pragma once

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "jedec/fuse_buffer.h"
#include "svf/internal/svf_writer.h"

namespace torvex::svf {

struct KmrTarget {
    const DeviceEntry& device;
    int row;  // configuration row, for the comments
};

// "global bulk erase" (zanKMR6320 first gets "initialize"), or "erase all", which also clears the UES.
void write_erase(SvfWriter& w, const KmrTarget& t, bool erase_all);
// Every row's even and odd half from `fuses`, then the UES (user code) when the file carries one.
void write_program(SvfWriter& w, const KmrTarget& t, const FuseBuffer& fuses, bool ues_present);
// Every row at the low, then the high read level, each half compared with `fuses`; then the UES when
// `check_ues`.
void write_verify(SvfWriter& w, const KmrTarget& t, const FuseBuffer& fuses, bool check_ues);
void write_security_fuse(SvfWriter& w, const KmrTarget& t);

}  // namespace torvex::svf
