#include "outline_process.h"

#include "kodrin_test.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

OutlineRun RunOutline(const std::vector<std::string>& arguments, const std::string& directory,
    const std::string& output, const std::string& input, unsigned long long addressSpace)
{
    kodrin::test::TempDir files;
    std::string outPath = output.empty() ? files.file("stdout") : output, errPath = files.file("stderr");
    pid_t child = fork();
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || (!directory.empty() && chdir(directory.c_str()) != 0))
            _exit(127);
        rlimit limit {addressSpace, addressSpace};
        if (addressSpace && setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KODRIN_OUTLINE_PATH));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    OutlineRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    if (output.empty())
        run.out = kodrin::test::ReadFileBytes(outPath);
    run.err = kodrin::test::ReadFileBytes(errPath);
    return run;
}
