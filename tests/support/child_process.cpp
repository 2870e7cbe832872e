#include "kodrin_test.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kodrin::test {

int RunInChild(const std::function<int()>& body, std::string* stderrText)
{
    std::string capture;
    if (stderrText)
        capture = TestRoot() + "/stderr-" + std::to_string(getpid()) + ".txt";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (stderrText) {
            int fd = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 2) < 0)
                _exit(120);
            close(fd);
        }
        int code = body();
        fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (stderrText) {
        *stderrText = ReadFileBytes(capture);
        unlink(capture.c_str());
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace kodrin::test
