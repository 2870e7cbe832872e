// A reader of 32-bit .res files, as wrc writes them: one entry per resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kodrin::peer {

struct ResEntry {
    std::string type; // "#5" for an id, else the name
    std::string name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
};

// Throws std::runtime_error on a damaged file.
std::vector<ResEntry> ReadRes(const std::vector<uint8_t>& bytes);

} // namespace kodrin::peer
