// A module that carries dlgview's test dialogs (its resource table), and code that must not run
// when dlgview only reads it: loading the module makes the file KODRIN_DLGVIEW_TEST_MARK names.
#include <windows.h>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

extern "C" WINEXPORT int DlgviewTestModule()
{
    return 1;
}

namespace {

__attribute__((constructor)) void MarkThatTheModuleRan()
{
    if (const char* mark = getenv("KODRIN_DLGVIEW_TEST_MARK")) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
}

} // namespace
