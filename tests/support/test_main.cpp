// The main of every test program. Before any test runs it gives the program a temporary root and
// points the registry and the configuration folders into it, so that no test ever reads or writes
// the user's own settings, and leaves the program without a display of its own. The root goes when
// the program ends.
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace kodrin::test {

namespace {
std::string g_root;
pid_t g_rootOwner = 0;

void RemoveRootAtExit()
{
    // Child processes forked by a test must not take the parent's root away.
    if (getpid() == g_rootOwner)
        RemoveTree(g_root);
}
} // namespace

const std::string& TestRoot()
{
    if (g_root.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kodrin-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create the test root " + pattern);
        g_root = pattern;
        g_rootOwner = getpid();
        atexit(RemoveRootAtExit);
    }
    return g_root;
}

} // namespace kodrin::test

int main(int argc, char** argv)
{
    using kodrin::test::TestRoot;
    const std::string& root = TestRoot();
    std::string registry = root + "/registry";
    std::string config = root + "/config";
    setenv("KODRIN_REGISTRY_DIR", registry.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Nothing a test does may wait on the user's X server when $DISPLAY happens to be set: a test
    // that shows windows installs a headless display, and the X11 tests open theirs by name.
    setenv("KODRIN_DISPLAY", "none", 1);
    // The ANSI code page would follow the locale of whoever runs the tests; they expect Windows-1252
    // unless they choose otherwise.
    setenv("KODRIN_CODEPAGE", "1252", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
