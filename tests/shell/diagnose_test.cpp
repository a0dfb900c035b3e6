// Diagnose in the shell: the setup's devices go to the doctor, its findings to the messages window in the
// window's line ends, and the wait cursor comes back; a setup row the device table does not know makes
// the doctor take the chain as found, and says so.
#include <gtest/gtest.h>

#include "shell/commands/diagnose.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::test {
namespace {

TEST(Diagnose, TheSetupsDevicesAreWhatTheChainIsComparedWith) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR4220", "zanWXS07"}));
    rig.setup_rows({"4210 NOP", "5110 NOP", "WXS07 NOP"});
    const doctor::Diagnosis d = diagnose_chain(rig.session, false);
    ASSERT_EQ(d.findings.size(), 1u) << rig.ui.messages;
    EXPECT_EQ(d.findings[0].kind, doctor::FindingKind::wrong_device);
    EXPECT_EQ(d.findings[0].position, 2);
    EXPECT_NE(rig.ui.messages.find("Diagnose: the chain on LPT1, against the setup's 3 devices"), std::string::npos)
        << rig.ui.messages;
    EXPECT_NE(rig.ui.messages.find("wrong-device at position 2\r\n  seen:  ISP code 0x02 (zanKMR4220)"),
              std::string::npos)
        << rig.ui.messages;
    EXPECT_EQ(rig.ui.wait_depth, 0);
}

TEST(Diagnose, WithoutASetupTheChainIsTakenAsFound) {
    ChainRig rig(board_text({"zanKMR4210", "zanKMR4220"}));
    const doctor::Diagnosis d = diagnose_chain(rig.session, true);
    EXPECT_TRUE(d.ok()) << rig.ui.messages;
    EXPECT_NE(rig.ui.messages.find("as found, every array at both read levels"), std::string::npos) << rig.ui.messages;
    EXPECT_NE(rig.ui.messages.find("\r\nhealthy: 2 devices in an ISP chain"), std::string::npos) << rig.ui.messages;
}

}  // namespace
}  // namespace torvex::shell::test
