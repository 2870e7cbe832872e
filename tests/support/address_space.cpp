#include "kodrin_test_memory.h"

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace kodrin::test {

bool LimitAddressSpace(size_t room)
{
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    unsigned long pages = 0;
    bool read = fscanf(statm, "%lu", &pages) == 1;
    fclose(statm);
    if (!read)
        return false;
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + room;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace kodrin::test
