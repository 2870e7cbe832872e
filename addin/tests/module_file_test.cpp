// Kodrin.so as a file the tools see: regsvr's keys in the hive file and what /u leaves, the
// dynamic symbols nm lists, and midl's dump of the type library in the module's resources.
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {

using kodrin::test::ReadFileBytes;

const std::string MODULE = KODRIN_MODULE_PATH;
const char CLSID_TEXT[] = "{7DB297F4-394D-4E3F-95CD-FC388EB66D61}";
const char LIBID_TEXT[] = "{ABFBA0EE-DDF5-4504-831E-D65066A175BD}";

struct Output {
    int status = -1;
    std::string text;
};

Output RunTool(const std::string& command)
{
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, got);
    int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Hive()
{
    return ReadFileBytes(std::string(std::getenv("KODRIN_REGISTRY_DIR")) + "/HKEY_CLASSES_ROOT.reg");
}

// The hive's keys, each with the value lines under it.
std::map<std::string, std::string> Keys(const std::string& hive)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(hive);
    std::string key;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[' && line.back() == ']')
            keys[key = line.substr(1, line.size() - 2)];
        else if (!line.empty() && !key.empty())
            keys[key] += line + "\n";
    }
    return keys;
}

std::map<std::string, std::string> Under(
    const std::map<std::string, std::string>& keys, const std::string& prefix)
{
    std::map<std::string, std::string> under;
    for (const auto& [key, values] : keys)
        if (key.rfind(prefix, 0) == 0)
            under.emplace(key, values);
    return under;
}

TEST(ModuleFile, RegsvrWritesTheClassKeysAndUnregisteringLeavesTheLibrary)
{
    Output registered = RunTool(std::string(REGSVR_PATH) + " " + MODULE);
    ASSERT_EQ(registered.status, 0) << registered.text;

    const std::string root = "HKEY_CLASSES_ROOT\\";
    const std::string name = "@=\"Kodrin Developer Studio Add-in by Velmora\"\n";
    const std::string classId = std::string("@=\"") + CLSID_TEXT + "\"\n";
    const std::string classKey = root + "CLSID\\" + CLSID_TEXT;
    const std::map<std::string, std::string> wanted = {
        {root + "Kodrin.DSAddIn.1", name},
        {root + "Kodrin.DSAddIn.1\\CLSID", classId},
        {root + "KODRIN Developer Studio Add-in", name},
        {root + "KODRIN Developer Studio Add-in\\CLSID", classId},
        {classKey, name},
        {classKey + "\\Description", "@=\"The ultimate AddIn for Developer Studio, made by Velmora\"\n"},
        {classKey + "\\InprocServer32", "@=\"" + MODULE + "\"\n\"ThreadingModel\"=\"both\"\n"},
        {classKey + "\\ProgID", "@=\"Kodrin.DSAddIn.1\"\n"},
        {classKey + "\\VersionIndependentProgID", "@=\"KODRIN Developer Studio Add-in\"\n"},
    };
    std::string hive = Hive();
    std::map<std::string, std::string> keys = Keys(hive);
    for (const auto& [key, values] : wanted) {
        ASSERT_TRUE(keys.count(key)) << key << " is missing from\n" << hive;
        EXPECT_EQ(keys[key], values) << key;
    }
    // Nothing more under the class key and the two ProgIDs than those.
    for (const std::string& prefix :
        {classKey, root + "Kodrin.DSAddIn.1", root + "KODRIN Developer Studio Add-in"})
        for (const auto& [key, values] : Under(keys, prefix))
            EXPECT_TRUE(wanted.count(key)) << "unexpected " << key;

    // The type library, from the module itself, with the module's folder to find help in.
    const std::string library = root + "TypeLib\\" + LIBID_TEXT + "\\1.0";
    const std::string folder = MODULE.substr(0, MODULE.rfind('/') + 1);
    EXPECT_EQ(keys[library], "@=\"KODRIN Developer Studio Add-in\"\n");
    EXPECT_EQ(keys[library + "\\409\\win32"], "@=\"" + MODULE + "\"\n");
    EXPECT_EQ(keys[library + "\\HELPDIR"], "@=\"" + folder + "\"\n");
    const std::map<std::string, std::string> libraryKeys = Under(keys, root + "TypeLib\\" + LIBID_TEXT);

    Output unregistered = RunTool(std::string(REGSVR_PATH) + " /u " + MODULE);
    ASSERT_EQ(unregistered.status, 0) << unregistered.text;
    hive = Hive();
    keys = Keys(hive);
    for (const auto& [key, values] : wanted)
        EXPECT_FALSE(keys.count(key)) << key << " is still in\n" << hive;
    EXPECT_EQ(Under(keys, root + "TypeLib\\" + LIBID_TEXT), libraryKeys) << hive;
}

TEST(ModuleFile, ExportsTheFourServerEntriesAndItsEntryPoint)
{
    Output listed = RunTool(std::string(KODRIN_NM_PATH) + " -D --defined-only " + MODULE);
    ASSERT_EQ(listed.status, 0) << listed.text;
    std::set<std::string> functions;
    std::istringstream in(listed.text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string address, kind, symbol;
        if (fields >> address >> kind >> symbol && (kind == "T" || kind == "W" || kind == "i"))
            functions.insert(symbol);
    }
    // The module's own functions stay hidden: only what COM and the loader call is there.
    EXPECT_EQ(functions,
        (std::set<std::string> {
            "DllCanUnloadNow", "DllGetClassObject", "DllMain", "DllRegisterServer", "DllUnregisterServer"}))
        << listed.text;
}

TEST(ModuleFile, MidlDumpsTheLibraryInTheModulesResources)
{
    Output dump = RunTool(std::string(MIDL_PATH) + " -I " + KODRIN_TYPELIB_DIR + " --dump " + MODULE);
    ASSERT_EQ(dump.status, 0) << dump.text;
    const std::string dispatchTable = std::to_string(7 * sizeof(void*));
    const std::string dualTable = std::to_string(8 * sizeof(void*));
    const std::string expected
        = "library Kodrin\n"
          "  guid {ABFBA0EE-DDF5-4504-831E-D65066A175BD}\n"
          "  version 1.0\n"
          "  lcid 0x0409\n"
          "  syskind win32\n"
          "  flags 0x0000\n"
          "  helpstring \"KODRIN Developer Studio Add-in\"\n"
          "  helpfile none\n"
          "  import \"stdole2.tlb\" {00020430-0000-0000-C000-000000000046} version 2.0 lcid 0x0000\n"
          "  import \"devshl.dll\" {E78EE48C-82FD-4EA8-A4A1-056AEFBC68F0} version 6.0 lcid 0x0000\n"
          "  import \"devdbg.pkg\" {01088C15-6651-4550-8305-B36B7E44A3B1} version 6.0 lcid 0x0000\n"
          "  types 4\n"
          "\n"
          "dispatch ICommands\n"
          "  guid {46D4BB47-8185-4CE4-8DAB-05D46FEE28C0}\n"
          "  version 0.0\n"
          "  flags dual oleautomation dispatchable\n"
          "  base IDispatch (from stdole)\n"
          "  functions 8, vtable "
        + dispatchTable
        + " bytes\n"
          "  vtable view: interface, functions 1, vtable "
        + dualTable
        + " bytes\n"
          "    base IDispatch (from stdole)\n"
          "    function KodrinCommandMethod\n"
          "      id 0x00000001, purevirtual, func, stdcall, vtable offset "
        + dispatchTable
        + ", flags none\n"
          "      returns HRESULT\n"
          "\n"
          "coclass Commands\n"
          "  guid {E4FB9143-5F57-44A9-8406-25D842E7903C}\n"
          "  version 0.0\n"
          "  flags cancreate\n"
          "  interface ICommands [default]\n"
          "\n"
          "coclass ApplicationEvents\n"
          "  guid {E658E2FE-07E4-45B4-80DF-A01D9926AB5C}\n"
          "  version 0.0\n"
          "  flags cancreate hidden\n"
          "  interface IApplicationEvents (from DevShl) [default]\n"
          "\n"
          "coclass DebuggerEvents\n"
          "  guid {0E2508DF-E33D-4D87-8524-26C2BDAA6620}\n"
          "  version 0.0\n"
          "  flags cancreate hidden\n"
          "  interface IDebuggerEvents (from DevDbg) [default]\n";
    EXPECT_EQ(dump.text, expected);
}

} // namespace
