#include "hive_file.h"

#include "hive_text.h"
#include "host_errors.h"
#include "kodrin_trace.h"
#include "trust.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace kodrin::registry {

namespace {

TraceChannel g_trace("registry");

// Nothing larger is read, and nothing that would grow the hive past it is written.
constexpr off_t kMaxHiveBytes = 64 << 20;

int64_t Nanoseconds(const timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The kernel's answer, and for a process that bypasses permissions the mode bits too, so that a
// hive made read-only stays read-only for everybody.
bool Permits(const std::string& path, const struct stat& st, int how, mode_t bits)
{
    if (access(path.c_str(), how) != 0)
        return false;
    return geteuid() != 0 || (st.st_mode & bits) != 0;
}

std::string TrimSlashes(std::string dir)
{
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string RegistryDirectory()
{
    if (const char* dir = getenv("KODRIN_REGISTRY_DIR"); dir && *dir)
        return TrimSlashes(dir);
    std::string config;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "/";
        }
        config = TrimSlashes(home) + "/.config";
    }
    return TrimSlashes(config) + "/kodrin/registry";
}

// An exclusive flock held for the object's lifetime.
class LockFile {
public:
    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    DWORD Acquire(const std::string& path)
    {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            fchmod(m_fd, 0600);
        else if (errno == EEXIST)
            m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0) {
            m_errno = errno;
            return RegistryErrorFromErrno(m_errno);
        }
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_errno = errno;
                close(m_fd);
                m_fd = -1;
                return RegistryErrorFromErrno(m_errno);
            }
        }
        return ERROR_SUCCESS;
    }

    // Why Acquire failed.
    const char* reason() const { return strerror(m_errno); }

private:
    int m_fd = -1;
    int m_errno = 0;
};

void SyncDirectory(const std::string& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Renames without replacing an existing file, so that an earlier corrupt copy is never lost.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: the caller holds the hive's lock, and only holders of
    // the lock make these names.
    if (access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a write replaces: the hive itself, or the end of its chain of symbolic links (a hive
// kept with the user's dotfiles), which need not exist yet. The write then goes beside that file and
// renames over it, so that the links stay links. 0, or why the chain cannot be followed.
int WriteTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        char text[PATH_MAX];
        ssize_t n = readlink(target.c_str(), text, sizeof text);
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) >= sizeof text || n == 0)
            return ENAMETOOLONG;
        std::string next(text, static_cast<size_t>(n));
        target = next.front() == '/' ? next : ParentOf(target) + "/" + next;
    }
    return ELOOP;
}

std::string Timestamp()
{
    time_t now = time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

HiveFile::HiveFile(std::string directory, std::string rootName)
    : m_directory(std::move(directory))
    , m_rootName(std::move(rootName))
    , m_path(m_directory + "/" + m_rootName + ".reg")
    , m_lockPath(m_path + ".lock")
    , m_tempPath(m_path + ".tmp")
{
}

HiveFile::~HiveFile()
{
    Pin(-1);
}

void HiveFile::Pin(int fd)
{
    if (m_pinned >= 0)
        close(m_pinned);
    m_pinned = fd;
}

std::shared_ptr<HiveFile> HiveFile::ForRoot(const std::string& rootName)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<HiveFile>> hives;
    std::string directory = RegistryDirectory();
    std::lock_guard lock(mutex);
    std::shared_ptr<HiveFile>& hive = hives[directory + "/" + rootName];
    if (!hive) {
        hive = std::make_shared<HiveFile>(directory, rootName);
        WarnIfFolderUntrusted(directory);
    }
    return hive;
}

HiveFile::Identity HiveFile::IdentityOf(const struct stat& st)
{
    Identity id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = Nanoseconds(st.st_mtim);
    id.ctimeNs = Nanoseconds(st.st_ctim);
    return id;
}

DWORD HiveFile::Read(Snapshot& out)
{
    std::lock_guard lock(m_mutex);
    if (DWORD error = Refresh(false))
        return error;
    out.root = m_root;
    out.mtimeNs = m_identity.exists ? m_identity.mtimeNs : 0;
    return ERROR_SUCCESS;
}

bool HiveFile::Writable()
{
    std::lock_guard lock(m_mutex);
    if (Refresh(false) != ERROR_SUCCESS || m_brokenInPlace)
        return false;
    return PermitsWriting();
}

bool HiveFile::DirectoryWritable() const
{
    struct stat st;
    if (stat(m_directory.c_str(), &st) == 0)
        return Permits(m_directory, st, W_OK, 0222);
    return errno == ENOENT; // made on the first write
}

bool HiveFile::PermitsWriting() const
{
    if (!DirectoryWritable())
        return false;
    // Rewritten, a hive that someone else could have written would pass for the user's own, and
    // what they put in it (a module to load) with it.
    if (std::string problem = HiveTrustProblem(m_path); !problem.empty()) {
        WarnOnce(problem + "; " + m_rootName + " refuses changes until it is the user's alone");
        return false;
    }
    std::string target;
    if (WriteTarget(m_path, target) != 0)
        return false;
    struct stat st;
    if (target != m_path) {
        // The write goes into the folder of the file the link names.
        std::string folder = ParentOf(target);
        if (stat(folder.c_str(), &st) != 0 || !Permits(folder, st, W_OK, 0222))
            return false;
    }
    if (stat(target.c_str(), &st) == 0)
        return Permits(target, st, W_OK, 0222);
    return errno == ENOENT;
}

HiveFile::LoadResult HiveFile::Load()
{
    LoadResult result;
    // Without O_NONBLOCK a FIFO put in the hive's place would hold the open until someone writes to
    // it; with it, the open returns and fstat tells what the file is before anything reads it.
    int fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            result.status = LoadStatus::Missing;
        } else if (err == EACCES || err == EPERM) {
            result.status = LoadStatus::Unreadable;
            result.problem = strerror(err);
        } else {
            result.error = RegistryErrorFromErrno(err);
        }
        return result;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        result.error = RegistryErrorFromErrno(errno);
        close(fd);
        return result;
    }
    result.identity = IdentityOf(st);
    result.status = LoadStatus::Unreadable;
    if (!S_ISREG(st.st_mode)) {
        result.problem = "it is not a regular file";
    } else if (!Permits(m_path, st, R_OK, 0444)) {
        result.problem = strerror(EACCES);
    } else if (st.st_size > kMaxHiveBytes) {
        result.status = LoadStatus::Corrupt;
        result.problem = "it is larger than any hive this registry writes";
    } else {
        std::string text;
        text.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.problem = strerror(errno);
                break;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (result.problem.empty()) {
            text.resize(got);
            auto root = std::make_shared<Key>(m_rootName);
            std::string error;
            if (got > static_cast<size_t>(st.st_size)) {
                // Someone is rewriting the file in place; it is not ours to trust.
                result.status = LoadStatus::Corrupt;
                result.problem = "it grew while being read";
            } else if (!ParseHive(text, *root, error)) {
                result.status = LoadStatus::Corrupt;
                result.problem = "it does not parse (" + error + ")";
            } else {
                result.status = LoadStatus::Loaded;
                result.root = std::move(root);
                result.fd = fd;
                return result;
            }
        }
    }
    close(fd);
    return result;
}

void HiveFile::SetEmpty(const Identity& identity, bool brokenInPlace)
{
    m_cached = true;
    m_identity = identity;
    m_root = std::make_shared<Key>(m_rootName);
    m_brokenInPlace = brokenInPlace;
    Pin(-1);
}

// Brings the cache up to the file on disk. With locked, the caller holds the hive's lock file.
DWORD HiveFile::Refresh(bool locked)
{
    LoadResult result;
    struct stat st;
    if (stat(m_path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            if (!m_cached || m_identity.exists || m_brokenInPlace)
                SetEmpty(Identity {}, false);
            return ERROR_SUCCESS;
        }
        result.status = LoadStatus::Unreadable;
        result.problem = strerror(errno);
    } else {
        if (m_cached && IdentityOf(st) == m_identity)
            return ERROR_SUCCESS;
        result = Load();
    }

    switch (result.status) {
    case LoadStatus::Loaded:
        KODRIN_TRACE(g_trace, "read %s", m_path.c_str());
        m_cached = true;
        m_identity = result.identity;
        m_root = std::move(result.root);
        m_brokenInPlace = false;
        Pin(result.fd);
        return ERROR_SUCCESS;
    case LoadStatus::Missing:
        SetEmpty(Identity {}, false);
        return ERROR_SUCCESS;
    case LoadStatus::Failed:
        return result.error;
    case LoadStatus::Corrupt:
    case LoadStatus::Unreadable:
        break;
    }
    // Reported already; a writer, which holds the lock, still tries to move it.
    if (m_cached && m_brokenInPlace && result.identity == m_identity && !locked)
        return ERROR_SUCCESS;
    if (!DirectoryWritable()) {
        KeepInPlace(result, "its directory is not writable");
        return ERROR_SUCCESS;
    }
    if (locked) {
        MoveAside(result);
        return ERROR_SUCCESS;
    }
    // Only a holder of the lock may move the hive, or a writer's fresh hive could go instead.
    LockFile lock;
    if (lock.Acquire(m_lockPath) != ERROR_SUCCESS) {
        KeepInPlace(result, "its lock file cannot be taken (" + std::string(lock.reason()) + ")");
        return ERROR_SUCCESS;
    }
    return Refresh(true);
}

void HiveFile::MoveAside(const LoadResult& broken)
{
    std::string base = m_path + ".corrupt-" + Timestamp();
    std::string target = base;
    bool moved = false;
    for (int n = 2; n < 100; ++n) {
        moved = RenameNoReplace(m_path, target);
        if (moved || errno != EEXIST)
            break;
        target = base + "-" + std::to_string(n);
    }
    if (!moved) {
        KeepInPlace(broken, "it cannot be moved to " + target + ": " + strerror(errno));
        return;
    }
    SyncDirectory(m_directory);
    fprintf(stderr, "kodrin registry: %s: %s; moved it to %s; %s starts empty\n", m_path.c_str(),
        broken.problem.c_str(), target.c_str(), m_rootName.c_str());
    SetEmpty(Identity {}, false);
}

void HiveFile::KeepInPlace(const LoadResult& broken, const std::string& why)
{
    fprintf(stderr,
        "kodrin registry: %s: %s; left in place because %s; %s reads as empty and refuses changes\n",
        m_path.c_str(), broken.problem.c_str(), why.c_str(), m_rootName.c_str());
    SetEmpty(broken.identity, true);
}

DWORD HiveFile::EnsureDirectory() const
{
    std::string partial;
    size_t pos = 0;
    while (pos <= m_directory.size()) {
        size_t slash = m_directory.find('/', pos);
        if (slash == std::string::npos)
            slash = m_directory.size();
        partial = m_directory.substr(0, slash);
        pos = slash + 1;
        if (partial.empty())
            continue;
        struct stat st;
        if (stat(partial.c_str(), &st) == 0)
            continue;
        if (mkdir(partial.c_str(), 0700) == 0)
            chmod(partial.c_str(), 0700);
        else if (errno != EEXIST)
            return RegistryErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

DWORD HiveFile::WriteWhole(const std::string& text) const
{
    std::string target;
    if (int err = WriteTarget(m_path, target))
        return RegistryErrorFromErrno(err);
    const std::string temp = target == m_path ? m_tempPath : target + ".tmp";
    unlink(temp.c_str()); // left by a writer that died; only lock holders write it
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return RegistryErrorFromErrno(errno);
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return RegistryErrorFromErrno(err);
    }
    SyncDirectory(ParentOf(target));
    return ERROR_SUCCESS;
}

DWORD HiveFile::Update(const Change& change)
{
    std::lock_guard guard(m_mutex);
    if (!PermitsWriting())
        return ERROR_ACCESS_DENIED;
    if (DWORD error = EnsureDirectory())
        return error;
    LockFile lock;
    if (DWORD error = lock.Acquire(m_lockPath))
        return error;
    if (DWORD error = Refresh(true))
        return error;
    if (m_brokenInPlace)
        return ERROR_ACCESS_DENIED;

    Key root = *m_root;
    bool changed = false;
    if (DWORD error = change(root, changed))
        return error;
    if (!changed)
        return ERROR_SUCCESS;
    std::string text = FormatHive(root);
    if (text.size() > static_cast<size_t>(kMaxHiveBytes))
        return ERROR_NOT_ENOUGH_QUOTA;
    if (DWORD error = WriteWhole(text))
        return error;
    KODRIN_TRACE(g_trace, "wrote %s (%zu bytes)", m_path.c_str(), text.size());

    // Still under the lock, so the file at the path is the one just written.
    int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
        m_cached = true;
        m_identity = IdentityOf(st);
        m_root = std::make_shared<Key>(std::move(root));
        m_brokenInPlace = false;
        Pin(fd);
    } else {
        if (fd >= 0)
            close(fd);
        m_cached = false;
        Pin(-1);
    }
    return ERROR_SUCCESS;
}

} // namespace kodrin::registry
