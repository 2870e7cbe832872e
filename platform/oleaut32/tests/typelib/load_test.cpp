// LoadTypeLib: from a .tlb file, from a module's TYPELIB resources, and what it refuses.
#include "kodrin_test.h"
#include "typelib_testing.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kodrin::test {
namespace {

// Loads type libraries through LoadLibraryFile and checks the HRESULT together with the object
// that comes back. Good paths are proved by the name of the loaded library, read with
// GetDocumentation(-1), which asks for the library itself and not one of its types. Bad paths must
// give their own error code and no object. The last test calls LoadTypeLib directly, to reach its
// handling of null pointers.
std::string LibraryName(ITypeLib* lib)
{
    Bstr name;
    EXPECT_EQ(lib->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr), S_OK);
    return name.str();
}

TEST(LoadTypeLib, ReadsACompiledFile)
{
    HRESULT hr = E_FAIL;
    ComRef<ITypeLib> lib = LoadLibraryFile(KODRIN_COUNTER_TLB, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(LibraryName(lib.get()), "CounterLib");
    EXPECT_EQ(lib->GetTypeInfoCount(), 4u);
}

TEST(LoadTypeLib, GivesTheLiveObjectForAFileLoadedTwice)
{
    ComRef<ITypeLib> first = LoadLibraryFile(KODRIN_COUNTER_TLB);
    ComRef<ITypeLib> second = LoadLibraryFile(KODRIN_COUNTER_TLB);
    ASSERT_TRUE(first && second);
    // The pointers can only be compared because first still holds its reference while the second
    // load runs.
    EXPECT_EQ(first.get(), second.get());
}

TEST(LoadTypeLib, ReadsAModulesTypeLibResources)
{
    struct Case {
        std::string path;
        const char* library;
    };
    const Case cases[] = {
        {KODRIN_FIXTURE_MODULE, "CounterLib"}, // resource 1 when none is named
        {std::string(KODRIN_FIXTURE_MODULE) + "\\2", "stdole"},
        {std::string(KODRIN_FIXTURE_MODULE) + "/1", "CounterLib"},
    };
    for (const Case& c : cases) {
        HRESULT hr = E_FAIL;
        ComRef<ITypeLib> lib = LoadLibraryFile(c.path, &hr);
        ASSERT_EQ(hr, S_OK) << c.path;
        EXPECT_EQ(LibraryName(lib.get()), c.library) << c.path;
    }
}

// A module's resources are read from its file: nothing of it is mapped, nothing of it runs.
TEST(LoadTypeLib, RunsNothingOfTheModuleItReads)
{
    TempDir dir;
    const std::string mark = dir.file("the-module-ran");
    setenv("KODRIN_TYPELIB_FIXTURE_MARK", mark.c_str(), 1);
    HRESULT hr = E_FAIL;
    ComRef<ITypeLib> lib = LoadLibraryFile(std::string(KODRIN_FIXTURE_MODULE) + "\\2", &hr);
    unsetenv("KODRIN_TYPELIB_FIXTURE_MARK");
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(LibraryName(lib.get()), "stdole");
    EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the module's code ran";
    EXPECT_EQ(dlopen(KODRIN_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module is mapped";
}

// What LoadTypeLib reads is bounded before it reads: a file's first bytes say what it is, and a
// library larger than any is refused by its size. Both files here are 3 GB of hole.
TEST(LoadTypeLib, LooksAtAFileBeforeReadingIt)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string head;
        HRESULT expected;
    };
    const Case cases[] = {
        {"zeros.tlb", std::string(4, '\0'), TYPE_E_UNSUPFORMAT},
        {"huge.tlb", "MSFT", E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.head.data(), c.head.size()), static_cast<ssize_t>(c.head.size()));
        ASSERT_EQ(ftruncate(fd, off_t(3) << 30), 0);
        close(fd);
        // In a child: reading the file whole would take gigabytes, and a limit on the address
        // space (where the sanitizer's shadow allows one) turns that into a failure here.
        fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
            rlimit limit {size_t(1) << 30, size_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
#endif
            HRESULT hr = S_OK;
            try {
                ComRef<ITypeLib> lib = LoadLibraryFile(path, &hr);
            } catch (...) {
                _exit(3);
            }
            rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            // ru_maxrss is in kilobytes.
            _exit(hr != c.expected ? 1 : usage.ru_maxrss > 256 * 1024 ? 2 : 0);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST(LoadTypeLib, RefusesWhatIsNoLibrary)
{
    TempDir dir;
    WriteFileBytes(dir.file("notes.txt"), "just some text, no type library here");
    WriteFileBytes(dir.file("empty.tlb"), "");
    WriteFileBytes(dir.file("short.tlb"), "MS");
    WriteFileBytes(dir.file("cut.so"),
        std::string("\x7f"
                    "ELF\x02\x01\x01",
            7));
    ASSERT_EQ(mkfifo(dir.file("fifo.tlb").c_str(), 0600), 0);
    struct Case {
        std::string path;
        HRESULT expected;
    };
    const Case cases[] = {
        {dir.file("missing.tlb"), TYPE_E_CANTLOADLIBRARY},
        {std::string(KODRIN_FIXTURE_MODULE) + "\\3", TYPE_E_CANTLOADLIBRARY}, // no such resource
        {dir.file("notes.txt"), TYPE_E_UNSUPFORMAT}, {dir.file("empty.tlb"), TYPE_E_INVDATAREAD},
        {dir.file("short.tlb"), TYPE_E_INVDATAREAD}, {dir.file("cut.so"), TYPE_E_CANTLOADLIBRARY},
        {dir.file("fifo.tlb"), TYPE_E_CANTLOADLIBRARY}, // refused before a read could wait
    };
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        ComRef<ITypeLib> lib = LoadLibraryFile(c.path, &hr);
        EXPECT_EQ(hr, c.expected) << c.path;
        EXPECT_FALSE(lib) << c.path;
    }
}

TEST(LoadTypeLib, ChecksItsArguments)
{
    // The pointer starts as a non-null dummy, so the null check below proves that the failing call
    // cleared it.
    ITypeLib* lib = reinterpret_cast<ITypeLib*>(1);
    EXPECT_EQ(LoadTypeLib(nullptr, &lib), E_INVALIDARG);
    EXPECT_EQ(lib, nullptr);
    std::u16string path = Wide(KODRIN_COUNTER_TLB);
    EXPECT_EQ(LoadTypeLib(reinterpret_cast<LPCOLESTR>(path.c_str()), nullptr), E_INVALIDARG);
}

} // namespace
} // namespace kodrin::test
