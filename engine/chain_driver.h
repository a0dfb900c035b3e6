// What the instruction layer, the scan and the device operations work through: the cable, the
// engine's context (addresses, chain, JTAG flag, TapState) and the trace. An Engine owns one; the
// stream player and the vector replay use the same routines on it.
#pragma once

#include <memory>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "engine/chain_devices.h"
#include "engine/engine_context.h"
#include "engine/signals.h"
#include "engine/trace.h"
#include "port/cable.h"
#include "port/port_io.h"

namespace torvex {

struct ChainDriver {
    ChainDriver(Cable& chain_cable, EngineContext& engine_context, Trace& engine_trace)
        : cable(chain_cable), context(engine_context), trace(engine_trace) {}
    // A byte port that executes at once, on a cable of its own.
    ChainDriver(PortIo& port_io, Clock& clock_source, EngineContext& engine_context, Trace& engine_trace)
        : owned(std::make_unique<ImmediateCable>(port_io, clock_source)),
          cable(*owned),
          context(engine_context),
          trace(engine_trace) {}

    std::unique_ptr<Cable> owned;
    Cable& cable;
    EngineContext& context;
    Trace& trace;
    std::int16_t remembered_jtag_flag = 0;  // kept by pad_before for pad_after

    // The registers of the context's selected port.
    Signals signals() const { return Signals(cable, context.data_port, context.status_port); }
    bool jtag() const { return context.jtag_flag != 0; }
};

}  // namespace torvex
