// The differences between our rc's resources and wrc's that Windows' readers do not see: each
// rewrites both copies so that only such a difference disappears.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kodrin::peer {

struct ResourceDifference {
    std::string type; // "#5" and the like
    std::vector<uint8_t> (*normalize)(std::vector<uint8_t>);
    const char* reason;
};

const std::vector<ResourceDifference>& AllowedResourceDifferences();

} // namespace kodrin::peer
