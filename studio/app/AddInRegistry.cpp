#include "AddInRegistry.h"

#include "StudioSettings.h"

#include <winbase.h>
#include <winreg.h>

#include <algorithm>
#include <cstring>

namespace {

std::string DefaultValue(HKEY parent, const std::string& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    char text[1024];
    DWORD type = 0, size = sizeof text;
    LONG result = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return std::string();
    return std::string(text, strnlen(text, size));
}

bool HasKey(HKEY parent, const std::string& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace

std::vector<CAddInChoice> FindAddIns()
{
    std::vector<CAddInChoice> found;
    HKEY classes = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &classes) == ERROR_SUCCESS) {
        char name[256];
        for (DWORD i = 0; RegEnumKeyA(classes, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
            std::string clsid = name;
            std::string description = DefaultValue(classes, clsid + "\\Description");
            std::string progId = DefaultValue(classes, clsid + "\\ProgID");
            if (description.empty() || progId.empty() || !HasKey(classes, clsid + "\\InprocServer32"))
                continue;
            found.push_back(CAddInChoice {progId, description, true, false});
        }
        RegCloseKey(classes);
    }
    for (const std::string& progId : CStudioSettings::KnownAddIns()) {
        auto same = std::find_if(
            found.begin(), found.end(), [&](const CAddInChoice& c) { return c.progId == progId; });
        if (same == found.end())
            found.push_back(
                CAddInChoice {progId, progId, HasKey(HKEY_CLASSES_ROOT, progId + "\\CLSID"), false});
    }
    for (CAddInChoice& choice : found)
        choice.enabled = CStudioSettings::IsAddInEnabled(choice.progId);
    std::sort(found.begin(), found.end(), [](const CAddInChoice& a, const CAddInChoice& b) {
        return a.description != b.description ? a.description < b.description : a.progId < b.progId;
    });
    return found;
}
