// The fixture module's only code, which reading its type libraries must never run: loading the
// module makes the file that KODRIN_TYPELIB_FIXTURE_MARK names.
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void MarkThatTheModuleRan()
{
    if (const char* mark = getenv("KODRIN_TYPELIB_FIXTURE_MARK")) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
}

} // namespace
