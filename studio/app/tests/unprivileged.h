// A test body run as a user without privileges, for what root's rights would hide (a folder root
// may always write): in a child process, as "nobody" when the test runs as root, as the user
// otherwise; and a folder such a child may work in.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace studiotest {

constexpr uid_t kNobody = 65534;

// A fresh folder under /tmp that the child's user owns; the caller removes it.
inline std::string UnprivilegedFolder()
{
    char name[] = "/tmp/kodrin-unprivileged-XXXXXX";
    if (!mkdtemp(name))
        return std::string();
    if (geteuid() == 0 && chown(name, kNobody, kNobody) != 0)
        return std::string();
    return name;
}

// The exit status of body, run as that user; 128 + the signal that ended it, -1 when the user could
// not be taken.
inline int RunUnprivileged(const std::function<int()>& body)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0
                || setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(125);
        _exit(body());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace studiotest
