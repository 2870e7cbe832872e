// RegisterTypeLib, LoadRegTypeLib, QueryPathOfRegTypeLib and UnRegisterTypeLib, seen in the hive file.
#include "compiler.h"
#include "counter.h"
#include "kodrin_test.h"
#include "msft_writer.h"
#include "typelib_testing.h"

#include <cstdlib>
#include <filesystem>

namespace kodrin::test {
namespace {

const char* kLibid = "{60DED0AC-E34A-40F5-95CB-0821D55CE58B}";

std::string Hive()
{
    const char* dir = getenv("KODRIN_REGISTRY_DIR");
    std::string path = std::string(dir ? dir : "") + "/HKEY_CLASSES_ROOT.reg";
    return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string();
}

// The value lines under [HKEY_CLASSES_ROOT\key], or "<absent>".
std::string Values(const std::string& hive, const std::string& key)
{
    std::string header = "[HKEY_CLASSES_ROOT\\" + key + "]\n";
    size_t at = hive.find(header);
    if (at == std::string::npos)
        return "<absent>";
    at += header.size();
    std::string out;
    while (at < hive.size() && hive[at] != '[' && hive[at] != '\n') {
        size_t end = hive.find('\n', at);
        out += hive.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// The counter library again, with other attributes, in a file of its own.
std::string CounterVariant(const TempDir& dir, const std::string& name, const std::string& attributes)
{
    std::string text = ReadFileBytes(KODRIN_COUNTER_ODL);
    size_t at = text.find("version(1.0),");
    text.replace(at, std::string("version(1.0),").size(), attributes);
    midl::CompileOptions options;
    options.includeDirs.push_back(std::filesystem::path(KODRIN_STDOLE2_TLB).parent_path().string());
    std::vector<uint8_t> bytes = midl::WriteMsft(midl::Compile(KODRIN_COUNTER_ODL, text, options));
    std::string path = dir.file(name);
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// Each test starts from an empty registry of its own.
class TypeLibRegistration : public testing::Test {
    ScopedRegistryDir m_registry;
};

HRESULT RegisterFile(const std::string& path, const char* helpDir = nullptr)
{
    HRESULT hr = E_FAIL;
    ComRef<ITypeLib> lib = LoadLibraryFile(path, &hr);
    return lib ? Register(lib.get(), path, helpDir) : hr;
}

TEST_F(TypeLibRegistration, WritesTheKeysWindowsWrites)
{
    TempDir dir;
    std::string path = CounterVariant(dir, "counter.tlb", "version(1.0),");
    ASSERT_EQ(RegisterFile(path, "/opt/help"), S_OK);
    std::string hive = Hive();
    std::string lib = std::string("TypeLib\\") + kLibid + "\\1.0";
    EXPECT_EQ(Values(hive, lib), "@=\"Counters for the type library tests\"\n");
    EXPECT_EQ(Values(hive, lib + "\\0\\win32"), "@=\"" + Escaped(path) + "\"\n");
    EXPECT_EQ(Values(hive, lib + "\\FLAGS"), "@=\"0\"\n");
    EXPECT_EQ(Values(hive, lib + "\\HELPDIR"), "@=\"/opt/help\"\n");
    struct Interface {
        const char* iid;
        const char* name;
        const char* proxy;
    };
    const Interface interfaces[] = {
        {"{3C60A84E-4F10-41D0-A096-D801DEB24A41}", "ICounter", "{00020424-0000-0000-C000-000000000046}"},
        {"{C1CB3BBD-6A80-4CAC-9A01-6E6EA26DB6B1}", "IResettableCounter",
            "{00020424-0000-0000-C000-000000000046}"},
        {"{19FF32AE-95E0-444E-8235-148B67E281D5}", "DCounterEvents",
            "{00020420-0000-0000-C000-000000000046}"},
    };
    for (const Interface& i : interfaces) {
        std::string key = std::string("Interface\\") + i.iid;
        EXPECT_EQ(Values(hive, key), std::string("@=\"") + i.name + "\"\n");
        EXPECT_EQ(Values(hive, key + "\\ProxyStubClsid"), std::string("@=\"") + i.proxy + "\"\n");
        EXPECT_EQ(Values(hive, key + "\\ProxyStubClsid32"), std::string("@=\"") + i.proxy + "\"\n");
        EXPECT_EQ(
            Values(hive, key + "\\TypeLib"), std::string("@=\"") + kLibid + "\"\n\"Version\"=\"1.0\"\n");
    }
    // A co-class is no interface.
    EXPECT_EQ(Values(hive, "Interface\\{A323EED8-3F60-4FC0-AA85-8BF321D0F618}"), "<absent>");

    ASSERT_EQ(RegisterFile(path, "/opt/help"), S_OK);
    EXPECT_EQ(Hive(), hive);
}

TEST_F(TypeLibRegistration, LoadsTheBestRegisteredVersionAndLocale)
{
    TempDir dir;
    std::string v10 = CounterVariant(dir, "v10.tlb", "version(1.0),");
    std::string v12 = CounterVariant(dir, "v12.tlb", "version(1.2),");
    std::string v30 = CounterVariant(dir, "v30.tlb", "version(3.0), lcid(0x0409),");
    std::string v40 = CounterVariant(dir, "v40.tlb", "version(4.0), lcid(0x0009),");
    for (const std::string& path : {v10, v12, v30, v40})
        ASSERT_EQ(RegisterFile(path), S_OK) << path;
    struct Case {
        WORD major, minor;
        LCID lcid;
        HRESULT expected;
        std::string path;
    };
    const Case cases[] = {
        {1, 0, 0, S_OK, v12},
        {1, 1, 0x0409, S_OK, v12}, // no 409 under 1.2: the neutral locale
        {1, 2, 0, S_OK, v12},
        {1, 3, 0, TYPE_E_LIBNOTREGISTERED, ""},
        {2, 0, 0, TYPE_E_LIBNOTREGISTERED, ""},
        {3, 0, 0x0409, S_OK, v30},
        {3, 0, 0x0809, TYPE_E_LIBNOTREGISTERED, ""},
        {3, 0, LOCALE_USER_DEFAULT, S_OK, v30}, // the user's locale is 0x0409
        {3, 0, LOCALE_SYSTEM_DEFAULT, S_OK, v30},
        {1, 0, LOCALE_USER_DEFAULT, S_OK, v12},
        {4, 0, 0x0C09, S_OK, v40}, // the primary language, 9
        {4, 0, 0x0407, TYPE_E_LIBNOTREGISTERED, ""},
    };
    for (const Case& c : cases) {
        Bstr path;
        EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_CounterLib, c.major, c.minor, c.lcid, path.put()), c.expected)
            << c.major << "." << c.minor << " " << c.lcid;
        EXPECT_EQ(path.str(), c.path);
        ComRef<ITypeLib> lib;
        EXPECT_EQ(LoadRegTypeLib(LIBID_CounterLib, c.major, c.minor, c.lcid, lib.put()), c.expected);
        if (!lib)
            continue;
        TLIBATTR* attr = nullptr;
        ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
        EXPECT_EQ(attr->wMajorVerNum, c.major);
        lib->ReleaseTLibAttr(attr);
    }
}

TEST_F(TypeLibRegistration, UnregisteringTakesAwayWhatWasWritten)
{
    TempDir dir;
    std::string v10 = CounterVariant(dir, "v10.tlb", "version(1.0),");
    std::string v12 = CounterVariant(dir, "v12.tlb", "version(1.2),");
    ASSERT_EQ(RegisterFile(v10, "/opt/help"), S_OK);
    ASSERT_EQ(RegisterFile(v12), S_OK);
    std::string lib = std::string("TypeLib\\") + kLibid;
    std::string counter = "Interface\\{3C60A84E-4F10-41D0-A096-D801DEB24A41}";

    EXPECT_EQ(UnRegisterTypeLib(LIBID_CounterLib, 1, 0, 0, SYS_WIN32), S_OK);
    std::string hive = Hive();
    EXPECT_EQ(Values(hive, lib + "\\1.0"), "<absent>");
    EXPECT_EQ(Values(hive, lib + "\\1.0\\HELPDIR"), "<absent>");
    EXPECT_NE(Values(hive, lib + "\\1.2\\0\\win32"), "<absent>");
    EXPECT_EQ(Values(hive, counter), "<absent>");

    EXPECT_EQ(UnRegisterTypeLib(LIBID_CounterLib, 1, 2, 0, SYS_WIN32), S_OK);
    EXPECT_EQ(Hive().find(kLibid), std::string::npos);
    EXPECT_EQ(UnRegisterTypeLib(LIBID_CounterLib, 1, 2, 0, SYS_WIN32), TYPE_E_REGISTRYACCESS);
    ComRef<ITypeLib> gone;
    EXPECT_EQ(LoadRegTypeLib(LIBID_CounterLib, 1, 0, 0, gone.put()), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(TypeLibRegistration, LoadingWithRegisterKindRegisters)
{
    TempDir dir;
    std::string path = CounterVariant(dir, "counter.tlb", "version(1.0),");
    std::u16string wide = Wide(path);
    ComRef<ITypeLib> lib;
    ASSERT_EQ(LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(wide.c_str()), REGKIND_REGISTER, lib.put()), S_OK);
    Bstr registered;
    EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_CounterLib, 1, 0, 0, registered.put()), S_OK);
    EXPECT_EQ(registered.str(), path);
    EXPECT_EQ(Values(Hive(), std::string("TypeLib\\") + kLibid + "\\1.0\\HELPDIR"),
        "@=\"" + Escaped(dir.path() + "/") + "\"\n");
}

} // namespace
} // namespace kodrin::test
