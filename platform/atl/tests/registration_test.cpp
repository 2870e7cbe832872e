// Class registration as DECLARE_REGISTRY writes it: the keys and values Windows would hold, seen in
// the hive file.
#include "hive_reader.h"
#include "test_objects.h"


namespace {

using kodrin::test::HiveKeys;
using kodrin::test::ModuleTest;
using kodrin::test::ReadHive;

constexpr const char* kClassKey = "HKEY_CLASSES_ROOT\\CLSID\\{2B1E4C12-6D0A-4F7B-8E51-0C339A74215D}";

class Registration : public ModuleTest {
protected:
    static std::string ModulePath()
    {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(GetModuleHandleA(nullptr), path, MAX_PATH);
        return path;
    }

    static HiveKeys Expected()
    {
        std::string clsid = "@=\"{2B1E4C12-6D0A-4F7B-8E51-0C339A74215D}\"";
        std::string description = "@=\"Kodrin Test Widget\"";
        std::string classKey = kClassKey;
        return {
            {"HKEY_CLASSES_ROOT\\Kodrin.TestWidget.1", {description}},
            {"HKEY_CLASSES_ROOT\\Kodrin.TestWidget.1\\CLSID", {clsid}},
            {"HKEY_CLASSES_ROOT\\Kodrin Test Widget", {description}},
            {"HKEY_CLASSES_ROOT\\Kodrin Test Widget\\CLSID", {clsid}},
            {"HKEY_CLASSES_ROOT\\CLSID", {}},
            {classKey, {description}},
            {classKey + "\\ProgID", {"@=\"Kodrin.TestWidget.1\""}},
            {classKey + "\\VersionIndependentProgID", {"@=\"Kodrin Test Widget\""}},
            {classKey + "\\InprocServer32", {"@=\"" + ModulePath() + "\"", "\"ThreadingModel\"=\"both\""}},
        };
    }

    static HiveKeys WithoutRoot(HiveKeys keys)
    {
        keys.erase("HKEY_CLASSES_ROOT");
        return keys;
    }

    kodrin::test::ScopedRegistryDir m_registry;
};

TEST_F(Registration, WritesBothProgIdsAndTheClassKey)
{
    ASSERT_EQ(CWidget::UpdateRegistry(TRUE), S_OK);
    EXPECT_EQ(WithoutRoot(ReadHive("HKEY_CLASSES_ROOT")), Expected());
}

TEST_F(Registration, StringsAreRegSzWithTheirTerminatingNul)
{
    ASSERT_EQ(CWidget::UpdateRegistry(TRUE), S_OK);
    HKEY key = nullptr;
    std::string server = std::string(kClassKey).substr(sizeof "HKEY_CLASSES_ROOT") + "\\InprocServer32";
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    char text[32] = "";
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(key, "ThreadingModel", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(text, "both");
    RegCloseKey(key);
}

TEST_F(Registration, RegisteringTwiceLeavesTheSameHive)
{
    ASSERT_EQ(CWidget::UpdateRegistry(TRUE), S_OK);
    std::string once = kodrin::test::ReadFileBytes(kodrin::test::HivePath("HKEY_CLASSES_ROOT"));
    ASSERT_EQ(CWidget::UpdateRegistry(TRUE), S_OK);
    EXPECT_EQ(kodrin::test::ReadFileBytes(kodrin::test::HivePath("HKEY_CLASSES_ROOT")), once);
}

TEST_F(Registration, UnregisteringRemovesTheClassWithEverythingUnderItAndNothingElse)
{
    ASSERT_EQ(CWidget::UpdateRegistry(TRUE), S_OK);
    // What others wrote under the class key goes with it; other classes stay.
    HKEY deep = nullptr, other = nullptr;
    std::string classKey = std::string(kClassKey).substr(sizeof "HKEY_CLASSES_ROOT");
    ASSERT_EQ(
        RegCreateKeyA(HKEY_CLASSES_ROOT, (classKey + "\\Description\\Deeper").c_str(), &deep), ERROR_SUCCESS);
    RegCloseKey(deep);
    ASSERT_EQ(RegCreateKeyA(
                  HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", &other),
        ERROR_SUCCESS);
    RegCloseKey(other);

    ASSERT_EQ(CWidget::UpdateRegistry(FALSE), S_OK);
    HiveKeys expected = {
        {"HKEY_CLASSES_ROOT\\CLSID", {}},
        {"HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}", {}},
        {"HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", {}},
    };
    EXPECT_EQ(WithoutRoot(ReadHive("HKEY_CLASSES_ROOT")), expected);
    EXPECT_EQ(CWidget::UpdateRegistry(FALSE), S_OK) << "nothing left to remove";
}

TEST_F(Registration, TheModuleRegistersEveryClassOfTheMap)
{
    ASSERT_EQ(_Module.RegisterServer(FALSE), S_OK);
    EXPECT_EQ(WithoutRoot(ReadHive("HKEY_CLASSES_ROOT")), Expected());
    ASSERT_EQ(_Module.UnregisterServer(), S_OK);
    EXPECT_EQ(WithoutRoot(ReadHive("HKEY_CLASSES_ROOT")), (HiveKeys {{"HKEY_CLASSES_ROOT\\CLSID", {}}}));
}

TEST_F(Registration, AKeyThatCannotBeWrittenFailsWithTheSystemError)
{
    // A registry folder that is a file: no hive can be written there, whoever runs the test.
    kodrin::test::TempDir scratch;
    std::string notAFolder = scratch.file("registry");
    kodrin::test::WriteFileBytes(notAFolder, "not a folder");
    const char* previous = std::getenv("KODRIN_REGISTRY_DIR");
    std::string saved = previous ? previous : "";
    setenv("KODRIN_REGISTRY_DIR", notAFolder.c_str(), 1);
    HRESULT hr = CWidget::UpdateRegistry(TRUE);
    setenv("KODRIN_REGISTRY_DIR", saved.c_str(), 1);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(HRESULT_FACILITY(hr), FACILITY_WIN32) << std::hex << hr;
}

} // namespace
