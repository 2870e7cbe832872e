// A reader of MSFT type libraries of the peer check's own, written apart from oleaut32's so that
// the two can be held against each other: it lists what a library says, one line per fact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kodrin::peer {

// Lines such as "type IFoo kind 3 flags 0x0 ...", "func IFoo.Bar#0 memid 0x1 ...", "name Bar hash
// 0x1234 bucket 52". Throws std::runtime_error when the bytes are not a library it can read.
std::vector<std::string> DescribeMsft(const std::vector<uint8_t>& bytes);

} // namespace kodrin::peer
