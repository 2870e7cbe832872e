// Registration as the IDE and COM find the add-in: both ProgIDs, the class key and its subkeys, the
// type library, the description; unregistration takes the class keys and leaves the library.
#include "module_fixture.h"

#include "kodrin_test.h"

#include <winreg.h>

#include <cstdlib>
#include <string>

namespace addintest {
namespace {

const char CLSID_TEXT[] = "{7DB297F4-394D-4E3F-95CD-FC388EB66D61}";
const char LIBID_TEXT[] = "{ABFBA0EE-DDF5-4504-831E-D65066A175BD}";

std::string DefaultValue(const std::string& key)
{
    char value[512] = "";
    LONG size = sizeof(value);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
        return "<missing>";
    return value;
}

std::string NamedValue(const std::string& key, const char* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "<missing>";
    char value[512] = "";
    DWORD size = sizeof(value);
    DWORD type = 0;
    LONG result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : "<missing>";
}

bool KeyExists(const std::string& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

class RegistrationTest : public ModuleTest { };

TEST_F(RegistrationTest, WritesTheKeysTheIdeAndComLookFor)
{
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(RegisterServer(), S_OK) << "pass " << pass;
        const std::string name = DefaultValue(std::string("CLSID\\") + CLSID_TEXT);
        EXPECT_EQ(name.rfind("Kodrin Developer Studio Add-in", 0), 0u) << name;
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(DefaultValue("Kodrin.DSAddIn.1"), name);
        EXPECT_EQ(DefaultValue("Kodrin.DSAddIn.1\\CLSID"), CLSID_TEXT);
        EXPECT_EQ(DefaultValue("KODRIN Developer Studio Add-in"), name);
        EXPECT_EQ(DefaultValue("KODRIN Developer Studio Add-in\\CLSID"), CLSID_TEXT);
        const std::string classKey = std::string("CLSID\\") + CLSID_TEXT;
        EXPECT_EQ(DefaultValue(classKey + "\\ProgID"), "Kodrin.DSAddIn.1");
        EXPECT_EQ(DefaultValue(classKey + "\\VersionIndependentProgID"), "KODRIN Developer Studio Add-in");
        EXPECT_EQ(DefaultValue(classKey + "\\InprocServer32"), KODRIN_MODULE_PATH);
        EXPECT_EQ(NamedValue(classKey + "\\InprocServer32", "ThreadingModel"), "both");
        const std::string description = DefaultValue(classKey + "\\Description");
        EXPECT_EQ(description.rfind("The ultimate AddIn for Developer Studio", 0), 0u) << description;
        // The type library is registered from the module itself, its folder the help directory.
        const std::string library = std::string("TypeLib\\") + LIBID_TEXT + "\\1.0";
        EXPECT_EQ(DefaultValue(library), "KODRIN Developer Studio Add-in");
        EXPECT_EQ(DefaultValue(library + "\\409\\win32"), KODRIN_MODULE_PATH);
        std::string folder = KODRIN_MODULE_PATH;
        folder = folder.substr(0, folder.rfind('/') + 1);
        EXPECT_EQ(DefaultValue(library + "\\HELPDIR"), folder);
    }

    // The hive file holds them as text a person can read.
    std::string hive
        = kodrin::test::ReadFileBytes(std::string(getenv("KODRIN_REGISTRY_DIR")) + "/HKEY_CLASSES_ROOT.reg");
    EXPECT_NE(hive.find(std::string("[HKEY_CLASSES_ROOT\\CLSID\\") + CLSID_TEXT + "\\InprocServer32]"),
        std::string::npos);
    EXPECT_NE(hive.find("\"ThreadingModel\"=\"both\""), std::string::npos);
}

TEST_F(RegistrationTest, UnregisteringTakesTheClassKeysAndLeavesTheLibrary)
{
    ASSERT_EQ(RegisterServer(), S_OK);
    EXPECT_EQ(UnregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(std::string("CLSID\\") + CLSID_TEXT));
    EXPECT_FALSE(KeyExists("Kodrin.DSAddIn.1"));
    EXPECT_FALSE(KeyExists("KODRIN Developer Studio Add-in"));
    EXPECT_TRUE(KeyExists(std::string("TypeLib\\") + LIBID_TEXT));
    // Nothing left to remove is no failure.
    EXPECT_EQ(UnregisterServer(), S_OK);
}

} // namespace
} // namespace addintest
