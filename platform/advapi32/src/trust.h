// Judging who could have written a hive and its folder (kodrin_registry.h).
#pragma once

#include <string>

namespace kodrin::registry {

// What is wrong with the folder and the folders above it, or empty.
std::string FolderTrustProblem(const std::string& folder);
// What is wrong with the hive file (and, when it is a link, the folders of what it names), or empty.
std::string HiveTrustProblem(const std::string& hive);

// Says on stderr, once a process for each folder, what is wrong with a registry folder.
void WarnIfFolderUntrusted(const std::string& folder);
// Says a warning on stderr, the first time this process has it to say.
void WarnOnce(const std::string& warning);

} // namespace kodrin::registry
