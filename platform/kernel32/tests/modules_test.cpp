// Modules: loading with DllMain, handles as 32-bit tokens, exports and file names.
#include "kodrin_host.h"
#include "probe.h"
#include "winbase.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kModulePath[] = K32TEST_MODULE_PATH;
const char kRefusesPath[] = K32TEST_REFUSES_PATH;

bool IsMapped(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

std::string ProgramPath()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

class ModuleTest : public testing::Test {
protected:
    void SetUp() override { K32ProbeReset(); }
};

TEST_F(ModuleTest, ARefusedAttachFailsTheLoadAndLeavesNothingLoaded)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(kRefusesPath), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(K32ProbeCount("refuses", DLL_PROCESS_ATTACH), 1);
    EXPECT_EQ(K32ProbeCount("refuses", DLL_PROCESS_DETACH), 0);
    EXPECT_FALSE(IsMapped(kRefusesPath));
    EXPECT_EQ(GetModuleHandleA("k32test_refuses"), nullptr);

    // Nothing was left half-loaded: the next attempt attaches afresh and fails the same way.
    EXPECT_EQ(LoadLibraryA(kRefusesPath), nullptr);
    EXPECT_EQ(K32ProbeCount("refuses", DLL_PROCESS_ATTACH), 2);
    EXPECT_EQ(K32ProbeCount("refuses", DLL_PROCESS_DETACH), 0);
}

TEST_F(ModuleTest, AttachAndDetachAreCalledOnceForCountedLoads)
{
    HMODULE first = LoadLibraryA(kModulePath);
    ASSERT_NE(first, nullptr);
    HMODULE second = LoadLibraryA(kModulePath);
    EXPECT_EQ(second, first);
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_ATTACH), 1);
    EXPECT_EQ(K32ProbeInstance("module"), first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_DETACH), 0);
    EXPECT_TRUE(IsMapped(kModulePath));
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_DETACH), 1);
    EXPECT_FALSE(IsMapped(kModulePath));

    // The handle is gone with the module.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetProcAddress(first, "K32TestModuleAnswer"), nullptr);
}

// Checked from an exit handler registered before the load, so that it runs after kernel32's.
void ExitWithDetachCount()
{
    _exit(K32ProbeCount("module", DLL_PROCESS_DETACH) == 1 && K32ProbeInstance("module") != nullptr ? 0 : 1);
}

TEST_F(ModuleTest, AModuleStillLoadedAtExitIsDetached)
{
    pid_t pid = fork();
    if (pid == 0) {
        atexit(ExitWithDetachCount);
        if (!LoadLibraryA(kModulePath) || K32ProbeCount("module", DLL_PROCESS_DETACH) != 0)
            _exit(2);
        exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ModuleTest, HandlesAreSmallTokens)
{
    HMODULE program = GetModuleHandleA(nullptr);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(program), 0x00400000u);
    HMODULE module = LoadLibraryA(kModulePath);
    ASSERT_NE(module, nullptr);
    auto token = reinterpret_cast<ULONG_PTR>(module);
    EXPECT_LE(token, 0xFFFFFFFFu);
    EXPECT_NE(token, 0x00400000u);
    // A module passes its handle on as a 32-bit integer; the integer must still name it.
    auto asInt = static_cast<DWORD>(token);
    EXPECT_EQ(reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(asInt)), module);
    FreeLibrary(module);
}

TEST_F(ModuleTest, NamesAreSearchedBesideTheProgram)
{
    // The program is in bin/ and the modules are in lib/ beside it.
    for (const char* name : {"k32test_module", "K32TEST_MODULE.SO", "k32test_module.so"}) {
        HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name << ": " << kodrin::LastLoadError();
        char path[PATH_MAX];
        ASSERT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
        EXPECT_STREQ(path, kModulePath) << name;
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST_F(ModuleTest, AMissingModuleSaysWhy)
{
    EXPECT_EQ(LoadLibraryA("k32test_nowhere"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(kodrin::LastLoadError().find("k32test_nowhere"), std::string::npos) << kodrin::LastLoadError();
}

TEST_F(ModuleTest, GetProcAddressFindsOnlyTheModulesOwnExports)
{
    HMODULE module = LoadLibraryA(kModulePath);
    ASSERT_NE(module, nullptr);
    auto answer
        = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "K32TestModuleAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    // GetLastError is kernel32's, which the module links but does not export.
    for (const char* name : {"NoSuchExport", "GetLastError"}) {
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    FreeLibrary(module);
}

TEST_F(ModuleTest, GetModuleHandleMatchesFileNamesWithoutRegardToCase)
{
    HMODULE module = LoadLibraryA(kModulePath);
    ASSERT_NE(module, nullptr);
    for (const char* name :
        {"k32test_module", "K32TEST_MODULE", "k32test_module.so", "K32Test_Module.dll", kModulePath})
        EXPECT_EQ(GetModuleHandleA(name), module) << name;
    // Asking for a handle takes no reference.
    FreeLibrary(module);
    EXPECT_EQ(GetModuleHandleA("k32test_module"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, GetModuleHandleExTakesAReferenceUnlessToldNotTo)
{
    HMODULE module = LoadLibraryA(kModulePath);
    ASSERT_NE(module, nullptr);
    HMODULE counted = nullptr, uncounted = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(0, "k32test_module", &counted));
    ASSERT_TRUE(
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, "k32test_module", &uncounted));
    EXPECT_EQ(counted, module);
    EXPECT_EQ(uncounted, module);

    FreeLibrary(module);
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_DETACH), 0);
    EXPECT_TRUE(IsMapped(kModulePath));
    FreeLibrary(counted);
    EXPECT_EQ(K32ProbeCount("module", DLL_PROCESS_DETACH), 1);
    EXPECT_FALSE(IsMapped(kModulePath));
}

TEST_F(ModuleTest, LinkedModulesHaveHandlesToo)
{
    HMODULE kernel32 = GetModuleHandleA("libkernel32");
    ASSERT_NE(kernel32, nullptr);
    EXPECT_EQ(GetModuleHandleA("LIBKERNEL32.SO"), kernel32);
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(kernel32), 0xFFFFFFFFu);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel32, "GetLastError")),
        reinterpret_cast<void*>(&GetLastError));

    HMODULE byAddress = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&GetLastError), &byAddress));
    EXPECT_EQ(byAddress, kernel32);
    ASSERT_TRUE(GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ProgramPath), &byAddress));
    EXPECT_EQ(byAddress, GetModuleHandleA(nullptr));

    char path[PATH_MAX];
    ASSERT_GT(GetModuleFileNameA(kernel32, path, sizeof path), 0u);
    EXPECT_NE(strstr(path, "/libkernel32.so"), nullptr) << path;

    // LoadLibrary of a linked module counts but never detaches it.
    HMODULE loaded = LoadLibraryA(path);
    EXPECT_EQ(loaded, kernel32);
    EXPECT_TRUE(FreeLibrary(loaded));
    EXPECT_EQ(GetModuleHandleA("libkernel32"), kernel32);
}

TEST_F(ModuleTest, FileNamesFollowWindowsTruncationRules)
{
    std::string program = ProgramPath();
    char path[PATH_MAX];
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), program.size());
    EXPECT_EQ(std::string(path), program);
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path), program.size());

    char small[6];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), program.substr(0, 5));

    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x12340000), path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
