/*
 * Lets a test process run out of disk space on a tmpfs of its own, by entering a private mount
 * namespace first, mounting there second and filling the mount last.
 */
#include "kodrin_test_filesystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kodrin::test {

namespace {

// One write, as the kernel's id maps require.
bool WriteProcFile(const char* path, const std::string& text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

} // namespace

bool EnterPrivateMountNamespace()
{
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
        // The ids are read before unshare, because inside a new user namespace they read as the
        // overflow id until the maps are written.
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // The kernel refuses an unprivileged gid_map until setgroups is denied. For uid 1000 the
        // map is "0 1000 1": root inside is 1000 outside, for one id.
        if (!WriteProcFile("/proc/self/setgroups", "deny")
            || !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Without this, mounts could propagate back through shared mount points.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool MountSmallFileSystem(const std::string& directory, size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    return mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool FillFileSystem(const std::string& file)
{
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string chunk(4096, 'f');
    size_t size = chunk.size();
    while (size > 0) {
        if (write(fd, chunk.data(), size) < 0) {
            if (errno != ENOSPC)
                break;
            // Halving from 4096 down to 1 uses up the remainder; size reaches 0 only once a single
            // byte no longer fits.
            size /= 2;
        }
    }
    close(fd);
    return size == 0;
}

} // namespace kodrin::test
