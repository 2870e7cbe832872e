#include "SaveTemporaries.h"

#include "FileIO.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace studio {

namespace {

const char kMark[] = ".kodrin-save-";
const size_t kMarkLength = sizeof(kMark) - 1;
// mkstemp's letters.
const size_t kUniqueLength = 6;

bool IsUniqueLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool ProcessIsGone(long pid)
{
    // EPERM: it exists, as another user's.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

std::string SaveTemporaryTemplate(const std::string& path)
{
    std::string suffix = kMark + std::to_string(getpid()) + "-" + std::string(kUniqueLength, 'X');
    std::string name = FileNamePart(path);
    size_t room = NAME_MAX - 1 - suffix.size();
    return DirectoryPart(path) + "/." + name.substr(0, room) + suffix;
}

long SaveTemporaryOwner(const std::string& name)
{
    if (name.size() < 1 + kMarkLength + 1 + 1 + kUniqueLength || name[0] != '.')
        return 0;
    size_t mark = name.rfind(kMark);
    if (mark == std::string::npos || mark == 0)
        return 0;
    size_t dash = name.size() - kUniqueLength - 1;
    if (name[dash] != '-' || dash <= mark + kMarkLength)
        return 0;
    for (size_t i = dash + 1; i < name.size(); ++i) {
        if (!IsUniqueLetter(name[i]))
            return 0;
    }
    long pid = 0;
    for (size_t i = mark + kMarkLength; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

void RemoveAbandonedSaveTemporaries(const std::string& directory)
{
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* entries = fdopendir(fd);
    if (!entries) {
        close(fd);
        return;
    }
    const uid_t user = geteuid();
    while (dirent* entry = readdir(entries)) {
        long owner = SaveTemporaryOwner(entry->d_name);
        if (owner <= 0 || owner == getpid())
            continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != user)
            continue;
        if (ProcessIsGone(owner))
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(entries);
}

} // namespace studio
