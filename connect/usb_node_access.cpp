// The rights on a USB device node, and the hint for a user who lacks them.
#include "connect/usb_node_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace torvex::connect {

namespace {

// Gathers what the system says about a device node and about the current user, then weighs the two
// into a verdict with a one-line hint. A node's path comes from usb_node_path, its facts from
// read_node_facts and the user's from this_user; judge_node_access takes all three and asks the
// system nothing itself.
constexpr const char* kUdevRule = "share/torvex/60-torvex-ftdi.rules";

std::string octal(unsigned mode) {
    // The mask leaves at most four octal digits, so the text and its terminator fit.
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

bool has(const std::vector<unsigned>& groups, unsigned group) {
    return std::ranges::find(groups, group) != groups.end();
}

}  // namespace

std::filesystem::path usb_node_path(const std::filesystem::path& root, int bus, int address) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d/%03d", bus, address);
    return root / name;
}

NodeFacts read_node_facts(const std::filesystem::path& node) {
    NodeFacts facts;
    struct stat st {};
    // Any failure of stat, not just a missing node, leaves exists false and the other facts at
    // their defaults.
    if (::stat(node.c_str(), &st) != 0) return facts;
    facts.exists = true;
    facts.accessible = ::access(node.c_str(), R_OK | W_OK) == 0;
    facts.mode = st.st_mode & 07777u;
    facts.owner = st.st_uid;
    facts.group = st.st_gid;
    const passwd* pw = ::getpwuid(st.st_uid);
    facts.owner_name = pw != nullptr ? pw->pw_name : std::to_string(st.st_uid);
    const group* gr = ::getgrgid(st.st_gid);
    facts.group_name = gr != nullptr ? gr->gr_name : std::to_string(st.st_gid);
    return facts;
}

UserFacts this_user() {
    UserFacts user;
    user.uid = ::getuid();
    const passwd* pw = ::getpwuid(user.uid);
    user.login = pw != nullptr ? pw->pw_name : std::to_string(user.uid);
    // getgroups need not include the effective group, so it is added first. A duplicate does no
    // harm, as the list is only searched.
    user.session_groups.push_back(::getegid());
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i) user.session_groups.push_back(groups[static_cast<std::size_t>(i)]);
    }
    if (pw != nullptr) {
        int listed = 64;
        std::vector<gid_t> groups(static_cast<std::size_t>(listed));
        // When the array is too small, the call fails and puts the needed count in listed: with
        // 100 groups, the second try runs with room for 100. If that fails too, the list stays
        // empty.
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &listed) < 0 && listed > 0) {
            groups.resize(static_cast<std::size_t>(listed));
            if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &listed) < 0) listed = 0;
        }
        for (int i = 0; i < listed; ++i) user.listed_groups.push_back(groups[static_cast<std::size_t>(i)]);
    }
    return user;
}

NodeAccess judge_node_access(const std::filesystem::path& node, const NodeFacts& facts, const UserFacts& user) {
    const std::string path = node.string();
    if (!facts.exists)
        return {false, "no device node " + path + " (no /dev/bus/usb here? a container must be given the USB bus)"};
    if (facts.accessible) return {true, "this user may open " + path};
    const std::string rights =
        path + " is mode " + octal(facts.mode) + ", " + facts.owner_name + ":" + facts.group_name;
    // The group needs both reading and writing: 0664 qualifies, 0644 does not. Group 0 is left
    // out, so no hint tells a user to join root's group.
    const bool group_may = (facts.mode & 0060u) == 0060u && facts.group != 0;
    // Must come before the next test, which also holds for a user who has joined the group but not
    // logged in again.
    if (group_may && !has(user.session_groups, facts.group) && has(user.listed_groups, facts.group))
        return {false, rights + ": " + user.login + " joined group " + facts.group_name +
                           " after this login began: log in again (or run `newgrp " + facts.group_name + "`)"};
    if (group_may && !has(user.session_groups, facts.group))
        return {false, rights + ": add " + user.login + " to group " + facts.group_name + " (sudo adduser " +
                           user.login + " " + facts.group_name + ", then log in again), or install the udev rule " +
                           kUdevRule};
    // Left for nodes whose group lacks the rights or is group 0, and for users whose session has
    // the group and who are still refused.
    return {false, rights + ": this user may not open it; install the udev rule " + kUdevRule +
                       " (it gives the node to group plugdev and the user at the seat)"};
}

}  // namespace torvex::connect
