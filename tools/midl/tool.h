// The midl command, callable in-process:
//   midl [-I dir]... -o OUT.tlb [--header OUT.h] FILE.odl
//   midl [-I dir]... --dump FILE
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kodrin::midl {

// Returns the exit status: 0, or 1 after a message on err. A failed compile leaves no output file.
int RunMidl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kodrin::midl
