// Who and where a record says a run was made: the host's name and the login name of the program's user
// (the operator, unless an option names another).
#pragma once

#include <string>

namespace torvex::production {

std::string host_name();
std::string login_name();

}  // namespace torvex::production
