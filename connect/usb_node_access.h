// Whether this user may open a USB device (/dev/bus/usb/BBB/DDD), and if not, what to do about it: the
// hint `ports` gives beside each FTDI adapter. The judgement is a pure function of the node's mode, owner
// and group and the user's groups, so it is tested on fake nodes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvex::connect {

struct NodeFacts {
    bool exists = false;
    bool accessible = false;  // access(2) grants reading and writing (mode bits, ACLs from uaccess, root)
    unsigned mode = 0;        // the permission bits
    unsigned owner = 0;
    unsigned group = 0;
    std::string owner_name;  // from the user and group databases; the number when not listed
    std::string group_name;
};

struct UserFacts {
    unsigned uid = 0;
    std::string login;
    std::vector<unsigned> session_groups;  // the groups this process runs with
    std::vector<unsigned> listed_groups;   // the groups the database gives the login now (joined since: log in again)
};

struct NodeAccess {
    bool may_open = false;
    std::string hint;  // one line
};

// "/dev/bus/usb/001/005" for bus 1, address 5, under `root` (/dev/bus/usb).
std::filesystem::path usb_node_path(const std::filesystem::path& root, int bus, int address);

// stat(2) and access(2) of the node.
NodeFacts read_node_facts(const std::filesystem::path& node);
// This process's user and groups.
UserFacts this_user();

NodeAccess judge_node_access(const std::filesystem::path& node, const NodeFacts& node_facts, const UserFacts& user);

}  // namespace torvex::connect
