// A backend that is its cable on the real clock (the network and USB cables): nothing simulated,
// nothing saved back.
#pragma once

#include <memory>
#include <string>

#include "connect/internal/backend.h"
#include "port/steady_clock.h"

namespace torvex::connect {

class CableBackend final : public Backend {
public:
    CableBackend(std::unique_ptr<SteadyClock> clock, std::unique_ptr<Cable> cable, std::string description)
        : clock_(std::move(clock)), cable_(std::move(cable)), description_(std::move(description)) {}
    Cable& cable() override { return *cable_; }
    Clock& clock() override { return *clock_; }
    bool simulated() const override { return false; }
    std::string description() const override { return description_; }

private:
    std::unique_ptr<SteadyClock> clock_;  // before the cable, which waits on it
    std::unique_ptr<Cable> cable_;
    std::string description_;
};

}  // namespace torvex::connect
