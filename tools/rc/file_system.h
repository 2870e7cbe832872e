// Where the compiler reads its files from: the disk for the tool, memory for tests and fuzzing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rc {

struct LoadedFile {
    std::string path; // as found, for messages and the dependency list
    std::string bytes;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The regular file at path, or nothing when there is none.
    virtual std::optional<LoadedFile> read(const std::string& path) = 0;
};

// Reads the host's files. Scripts written on Windows spell names without regard to case, so a path
// that does not exist as spelled is looked up component by component ignoring case.
class DiskFileSystem : public FileSystem {
public:
    std::optional<LoadedFile> read(const std::string& path) override;
};

// Script paths use "\" or "/"; a run of either becomes one "/".
std::string NormalizePath(std::string_view path);
std::string DirectoryOf(const std::string& path);
std::string JoinPath(const std::string& directory, const std::string& relative);

} // namespace rc
