#include "kodrin_test.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kodrin::test {

TempDir::TempDir()
{
    std::string pattern = TestRoot() + "/tmp-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + TestRoot());
    m_path = pattern;
}

TempDir::~TempDir()
{
    RemoveTree(m_path);
}

ScopedRegistryDir::ScopedRegistryDir()
{
    if (const char* previous = getenv("KODRIN_REGISTRY_DIR"))
        m_previous = previous;
    setenv("KODRIN_REGISTRY_DIR", m_dir.path().c_str(), 1);
}

ScopedRegistryDir::~ScopedRegistryDir()
{
    if (m_previous.empty())
        unsetenv("KODRIN_REGISTRY_DIR");
    else
        setenv("KODRIN_REGISTRY_DIR", m_previous.c_str(), 1);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SnapshotPath(const TempDir& dir, const std::string& name)
{
    const char* chosen = getenv("KODRIN_SNAPSHOT_DIR");
    if (chosen && *chosen) {
        mkdir(chosen, 0755);
        return std::string(chosen) + "/" + name;
    }
    return dir.file(name);
}

std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(dir)) {
        if (name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    }
    return found;
}

void RemoveTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // A test may have taken the write bit away; put it back so the contents can go.
        chmod(path.c_str(), st.st_mode | S_IRWXU);
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    RemoveTree(path + "/" + name);
            }
            closedir(dir);
        }
        rmdir(path.c_str());
        return;
    }
    unlink(path.c_str());
}

} // namespace kodrin::test
