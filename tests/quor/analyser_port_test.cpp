// The analyser port backends and the registers quor may touch.
#include "quor/app/analyser_port.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(AnalyserPort, OnlyTheThreePortsDataAndControlRegistersAreQuors) {
  const struct {
    std::uint16_t address;
    bool ours;
  } cases[] = {
      {0x378, true},  {0x278, true},  {0x3BC, true},  {0x37A, true}, {0x27A, true}, {0x3BE, true},
      {0x379, false}, {0x279, false}, {0x3BD, false}, {0x000, false}, {0x3CE, false}, {0x80, false}, {0xFFFF, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_quor_register(c.address), c.ours) << std::hex << c.address;
}

TEST(AnalyserPort, BackendsBySetting) {
  for (const char* name : {"", "none", "ppdev"}) EXPECT_TRUE(make_analyser_port(name)) << name;
  const auto bad = make_analyser_port("lpt");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("none, ppdev"), std::string::npos);
  auto none = make_analyser_port("none");
  (*none)->write(0x378, 0x55);
  EXPECT_EQ((*none)->read(0x37A), 0);
}

}  // namespace
}  // namespace quor
