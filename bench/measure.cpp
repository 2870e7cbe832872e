// bench_measure OUTPUT PROGRAM [ARG...]
// Runs PROGRAM once with standard input from /dev/null and standard output into OUTPUT, and prints
// "<wall nanoseconds> <peak resident kilobytes> <exit status> <start> <processor nanoseconds>": the
// start is CLOCK_MONOTONIC before the fork, against which a program's own trace times compare; the
// processor time is user and system time together.
//
// A process's peak resident size counts the image it was forked from, so the program is forked
// from this small process, not from the script that drives the benchmarks. Only the C library is
// used here for the same reason.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long Nanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_measure OUTPUT PROGRAM [ARG...]\n");
        return 2;
    }
    int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) {
        fprintf(stderr, "bench_measure: cannot open %s: %s\n", argv[1], strerror(errno));
        return 2;
    }

    long long start = Nanoseconds();
    pid_t child = fork();
    if (child < 0) {
        fprintf(stderr, "bench_measure: fork: %s\n", strerror(errno));
        return 2;
    }
    if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        close(in);
        close(out);
        execvp(argv[2], argv + 2);
        fprintf(stderr, "bench_measure: cannot run %s: %s\n", argv[2], strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage;
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            fprintf(stderr, "bench_measure: wait4: %s\n", strerror(errno));
            return 2;
        }
    }
    long long elapsed = Nanoseconds() - start;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    long long cpu = (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000LL
        + (static_cast<long long>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000LL;
    printf("%lld %ld %d %lld %lld\n", elapsed, usage.ru_maxrss, code, start, cpu);
    return 0;
}
