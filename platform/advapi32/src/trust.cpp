#include "trust.h"

#include "key_handles.h"
#include "kodrin_registry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mutex>
#include <set>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kodrin::registry {

namespace {

std::string Owner(uid_t uid)
{
    if (const passwd* pw = getpwuid(uid); pw && pw->pw_name)
        return std::string(pw->pw_name) + " (uid " + std::to_string(uid) + ")";
    return "uid " + std::to_string(uid);
}

std::string Mode(mode_t mode)
{
    char text[8];
    snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// What is wrong with one file or folder; `above` for a folder that holds the registry's folder,
// whose sticky bit keeps others from renaming entries they do not own.
std::string Judge(const std::string& path, const struct stat& st, bool above)
{
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return path + " is owned by " + Owner(st.st_uid) + ", not by you or root";
    if (!kodrin::OthersMayWrite(st))
        return {};
    if (above && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
        return {};
    return path + " is writable by " + ((st.st_mode & S_IWOTH) ? "others" : "its group") + " (mode "
        + Mode(st.st_mode) + ")";
}

std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The folder `folder` (already resolved) and every one above it.
std::string ChainProblem(const std::string& folder, bool folderItselfIsAbove)
{
    std::string path = folder;
    bool above = folderItselfIsAbove;
    while (true) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            return path + " cannot be examined: " + strerror(errno);
        if (std::string problem = Judge(path, st, above); !problem.empty())
            return problem;
        if (path == "/")
            return {};
        size_t slash = path.find_last_of('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
        above = true;
    }
}

} // namespace

std::string FolderTrustProblem(const std::string& folder)
{
    std::string resolved = Resolved(folder);
    if (resolved.empty())
        return {}; // no folder yet: nothing in it to trust
    return ChainProblem(resolved, false);
}

std::string HiveTrustProblem(const std::string& hive)
{
    struct stat st;
    if (stat(hive.c_str(), &st) != 0)
        return {}; // not written yet
    if (std::string problem = Judge(hive, st, false); !problem.empty())
        return problem;
    // A linked hive: the file it names, and the folders that hold it, which could replace it.
    std::string resolved = Resolved(hive);
    if (resolved.empty() || resolved == hive)
        return {};
    size_t slash = resolved.find_last_of('/');
    return ChainProblem(slash == 0 ? "/" : resolved.substr(0, slash), false);
}

void WarnOnce(const std::string& warning)
{
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    if (warned.insert(warning).second)
        fprintf(stderr, "kodrin registry: warning: %s\n", warning.c_str());
}

void WarnIfFolderUntrusted(const std::string& folder)
{
    std::string problem = FolderTrustProblem(folder);
    if (!problem.empty())
        WarnOnce(problem + "; no module that its hives name will be loaded");
}

} // namespace kodrin::registry

namespace kodrin {

bool OthersMayWrite(const struct stat& file)
{
    if (file.st_mode & S_IWOTH)
        return true;
    if (!(file.st_mode & S_IWGRP))
        return false;
    const passwd* owner = getpwuid(file.st_uid);
    if (!owner || !owner->pw_name || owner->pw_gid != file.st_gid)
        return true;
    const std::string name = owner->pw_name;
    const group* group = getgrgid(file.st_gid);
    if (!group || !group->gr_name || name != group->gr_name)
        return true;
    for (char** member = group->gr_mem; member && *member; ++member)
        if (name != *member)
            return true;
    return false;
}

std::string RegistryTrustProblem(HKEY key)
{
    auto open = registry::ResolveHandle(key);
    if (!open)
        return "the key is not open";
    if (std::string problem = registry::FolderTrustProblem(open->hive->directory()); !problem.empty())
        return problem;
    return registry::HiveTrustProblem(open->hive->path());
}

} // namespace kodrin
