// LoadTypeLib: from a .tlb file, from a module's TYPELIB resources, and what it refuses.
#include "kodrin_test.h"
#include "typelib_testing.h"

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
    // A number after the module's path, behind a backslash or a slash, picks the resource: \2
    // gives stdole, while /1 gives the same library as the bare path.
    const Case cases[] = {
        {KODRIN_FIXTURE_MODULE, "CounterLib"},       // resource 1 when none is named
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

TEST(LoadTypeLib, RefusesWhatIsNoLibrary)
{
    TempDir dir;
    WriteFileBytes(dir.file("notes.txt"), "just some text, no type library here");
    WriteFileBytes(dir.file("empty.tlb"), "");
    WriteFileBytes(dir.file("short.tlb"), "MS");
    struct Case {
        std::string path;
        HRESULT expected;
    };
    const Case cases[] = {
        {dir.file("missing.tlb"), TYPE_E_CANTLOADLIBRARY},
        {std::string(KODRIN_FIXTURE_MODULE) + "\\3", TYPE_E_CANTLOADLIBRARY},  // no such resource
        {dir.file("notes.txt"), TYPE_E_UNSUPFORMAT},
        {dir.file("empty.tlb"), TYPE_E_INVDATAREAD},
        {dir.file("short.tlb"), TYPE_E_INVDATAREAD},
    };
    for (const Case& c : cases) {
        // Starting from S_OK means that a load which never sets hr fails the comparison.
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
