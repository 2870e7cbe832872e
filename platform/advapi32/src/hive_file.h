// One root key's hive file: reading it when it changed, and writing every change whole.
//
// A write takes an exclusive flock on "<hive>.lock", re-reads the hive, applies its one change,
// writes "<hive>.tmp", fsyncs it, renames it over the hive and fsyncs the directory; a hive that is a
// symbolic link is written the same way beside the file the link names, so the link stays. A change
// that would make the hive larger than any hive is read back fails. Readers take no
// lock: the rename lets them see the old hive or the new one, never a part. A hive that cannot be
// parsed or read is moved aside to "<hive>.corrupt-<time>" (with a message on stderr) and the root
// starts empty; it is never overwritten.
#pragma once

#include "hive.h"

#include "winerror.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>

namespace kodrin::registry {

struct Snapshot {
    std::shared_ptr<const Key> root;
    int64_t mtimeNs = 0; // of the hive file; 0 while there is none
};

class HiveFile {
public:
    HiveFile(std::string directory, std::string rootName);
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;
    ~HiveFile();

    // The hive of rootName in the registry directory that the environment names now.
    static std::shared_ptr<HiveFile> ForRoot(const std::string& rootName);

    const std::string& path() const { return m_path; }
    const std::string& directory() const { return m_directory; }

    // The newest tree on disk, parsed again only when the file changed.
    DWORD Read(Snapshot& out);

    // Whether this hive may be changed: its file and directory are writable by the user (a process
    // that bypasses permissions still honours the write bits), it is not a broken hive that could
    // not be moved aside, and no one else could have written it (written back, it would pass for
    // the user's own).
    bool Writable();

    // Applies one change to the newest tree under the lock. The change sets changed when it altered
    // the tree; only then is the hive written. Its error, if any, is the result.
    using Change = std::function<DWORD(Key& root, bool& changed)>;
    DWORD Update(const Change& change);

private:
    struct Identity {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        int64_t mtimeNs = 0;
        int64_t ctimeNs = 0;
        bool operator==(const Identity&) const = default;
    };
    enum class LoadStatus { Loaded, Missing, Corrupt, Unreadable, Failed };
    struct LoadResult {
        LoadStatus status = LoadStatus::Failed;
        Identity identity;
        std::shared_ptr<Key> root;
        std::string problem; // what is wrong with a corrupt or unreadable hive
        DWORD error = ERROR_SUCCESS;
        int fd = -1; // of a loaded hive, for Pin
    };

    static Identity IdentityOf(const struct stat& st);
    LoadResult Load();
    DWORD Refresh(bool locked);
    void MoveAside(const LoadResult& broken);
    void KeepInPlace(const LoadResult& broken, const std::string& why);
    void SetEmpty(const Identity& identity, bool brokenInPlace);
    void Pin(int fd);
    bool DirectoryWritable() const;
    bool PermitsWriting() const;
    DWORD EnsureDirectory() const;
    DWORD WriteWhole(const std::string& text) const;

    std::string m_directory;
    std::string m_rootName;
    std::string m_path;
    std::string m_lockPath;
    std::string m_tempPath;

    std::mutex m_mutex;
    bool m_cached = false;
    Identity m_identity;
    std::shared_ptr<const Key> m_root;
    bool m_brokenInPlace = false; // the cached identity is a broken hive left where it is
    // The cached hive's file, held open so that its inode cannot be freed and handed to a newer
    // hive of the same size within the same timestamp tick, which would pass for the cached one.
    int m_pinned = -1;
};

} // namespace kodrin::registry
