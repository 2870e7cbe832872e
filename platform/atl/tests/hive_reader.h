// Reads a REGEDIT4 hive file into its keys and their value lines, for tests that check what was
// written exactly.
#pragma once

#include "kodrin_test.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kodrin::test {

using HiveKeys = std::map<std::string, std::vector<std::string>>;

inline std::string HivePath(const std::string& root)
{
    const char* dir = std::getenv("KODRIN_REGISTRY_DIR");
    return std::string(dir ? dir : "") + "/" + root + ".reg";
}

// Each "[key]" with the value lines under it, in file order.
inline HiveKeys ReadHive(const std::string& root)
{
    HiveKeys keys;
    std::istringstream in(ReadFileBytes(HivePath(root)));
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line == "REGEDIT4")
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            keys[current];
        } else {
            keys[current].push_back(line);
        }
    }
    return keys;
}

} // namespace kodrin::test
