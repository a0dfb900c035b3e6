// The station's host name and the user's login name.
#include "production/station.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace torvex::production {

std::string login_name() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "uid " + std::to_string(::geteuid());
}

std::string host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

}  // namespace torvex::production
