// Helpers shared by the test programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kodrin::test {

// A fresh directory under the test program's own temporary root, removed with its contents when the
// object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points KODRIN_REGISTRY_DIR at a fresh directory for the object's lifetime, and back afterwards.
class ScopedRegistryDir {
public:
    ScopedRegistryDir();
    ~ScopedRegistryDir();
    const std::string& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::string m_previous;
};

// Where a test's picture named `name` goes: into $KODRIN_SNAPSHOT_DIR when it is set (made when
// missing), else into `dir`.
std::string SnapshotPath(const TempDir& dir, const std::string& name);

// Runs body in a forked child and returns its exit status (128 + the signal if it was killed).
// With stderrText, the child's standard error is captured into it.
int RunInChild(const std::function<int()>& body, std::string* stderrText = nullptr);

// The temporary root of this test program (removed at exit).
const std::string& TestRoot();

// The start of a test's random sequence: KODRIN_TEST_SEED when it is set to a number, otherwise a
// fresh one. A test traces SeedNote(seed) (SCOPED_TRACE), so a failure says how to run it again alike.
unsigned RandomSeed();
std::string SeedNote(unsigned seed);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
void RemoveTree(const std::string& path);
// The names in a folder but "." and "..", sorted; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& dir);
// The names in a folder that begin with `prefix`, sorted.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix);

} // namespace kodrin::test
