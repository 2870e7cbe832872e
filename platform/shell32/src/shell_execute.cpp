// ShellExecute: the "open" verb hands its target to the desktop's opener, xdg-open.
#include "winbase.h"

#include "shellapi.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <strings.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* OPENER = "xdg-open";

// How long the caller waits for the opener to report. Openers usually hand the target on and exit
// at once; one that stays longer is taken to have started its program. Short, so that the window
// that asked (a click on a link) never seems to hang.
constexpr std::chrono::milliseconds OPENER_WAIT {2000};

// Any value above 32 is success; 42 is what Windows gives for a document opened by association.
constexpr INT_PTR OPENED = 42;

// xdg-open's exit status for a file that does not exist.
constexpr int OPENER_NO_FILE = 2;

HINSTANCE Result(INT_PTR code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

// The opener's path as execvp would find it, without running it: the first executable regular file
// of that name on PATH. Otherwise the error: EACCES when one was found that may not be run.
std::string FindOnPath(const char* name, int* error)
{
    const char* path = getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    *error = ENOENT;
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // An empty entry is the current directory, as for the shell.
        std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
        candidate += '/';
        candidate += name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            *error = EACCES;
        }
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

INT_PTR ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return SE_ERR_FNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN:
        return SE_ERR_OOM;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    default:
        return SE_ERR_NOASSOC;
    }
}

// Starts the opener with the target as its only argument. Its input is /dev/null; it runs in a
// process group of its own, so that an interrupt meant for the program does not reach what it opens.
int Spawn(const std::string& opener, const char* target, const char* directory, pid_t* pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (directory)
        posix_spawn_file_actions_addchdir_np(&actions, directory);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    char* argv[] = {const_cast<char*>(OPENER), const_cast<char*>(target), nullptr};
    int error = posix_spawn(pid, opener.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The child's status once it has ended, or nothing when it is still running after the wait.
// A child reaped elsewhere (SIGCHLD ignored) counts as one that ended well.
bool WaitBriefly(pid_t pid, int* status)
{
    auto deadline = std::chrono::steady_clock::now() + OPENER_WAIT;
    while (true) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR) {
            *status = 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// An opener still running is reaped whenever it ends, so that it never stays a zombie.
void ReapLater(pid_t pid)
{
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the program ends, which harms nothing.
    }
}

INT_PTR ErrorFromStatus(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return OPENED;
    if (WIFEXITED(status) && WEXITSTATUS(status) == OPENER_NO_FILE)
        return SE_ERR_FNF;
    return SE_ERR_NOASSOC;
}

} // namespace

extern "C" {

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR lpDirectory, INT)
{
    // No verb, or an empty one, is the default verb: open.
    if (lpOperation && *lpOperation && strcasecmp(lpOperation, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);

    const char* directory = lpDirectory && *lpDirectory ? lpDirectory : nullptr;
    if (directory) {
        struct stat st;
        if (stat(directory, &st) != 0 || !S_ISDIR(st.st_mode))
            return Result(SE_ERR_PNF);
    }

    int error = 0;
    std::string opener = FindOnPath(OPENER, &error);
    if (opener.empty())
        return Result(ErrorFromErrno(error));

    // A leading dash would make the opener take the target for an option (--help, --version); only
    // a relative file name can begin with one, and "./" names the same file.
    std::string target = lpFile[0] == '-' ? std::string("./") + lpFile : std::string(lpFile);
    pid_t pid = 0;
    error = Spawn(opener, target.c_str(), directory, &pid);
    if (error)
        return Result(ErrorFromErrno(error));

    int status = 0;
    if (!WaitBriefly(pid, &status)) {
        ReapLater(pid);
        return Result(OPENED);
    }
    return Result(ErrorFromStatus(status));
}

} // extern "C"
