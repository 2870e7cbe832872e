// midl: compiles .odl/.idl into MSFT type libraries and C++ headers, and dumps compiled libraries.
#include "tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return kodrin::midl::RunMidl(args, std::cout, std::cerr);
}
