#include "StudioSettings.h"

#include <winbase.h>

#include <algorithm>
#include <cstring>
#include <winreg.h>

namespace {

const char kAddIns[] = "Software\\Kodrin Studio\\Add-ins";
const char kToolbar[] = "Software\\Kodrin Studio\\Toolbar";
const char kBundledModules[] = "Software\\Kodrin Studio\\Add-in modules";
const char kRecent[] = "Software\\Kodrin Studio\\Recent File List";
const char kView[] = "Software\\Kodrin Studio\\View";

class RegistryKey {
public:
    RegistryKey(const std::string& path, bool write)
    {
        m_result = write ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr)
                         : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &m_key);
        if (m_result != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY get() const { return m_key; }
    // Why the key could not be opened, or ERROR_SUCCESS.
    LONG result() const { return m_result; }

    DWORD ReadDword(const char* name, DWORD fallback) const
    {
        DWORD value = 0, type = 0, size = sizeof value;
        if (!m_key
            || RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size)
                != ERROR_SUCCESS
            || type != REG_DWORD || size != sizeof value)
            return fallback;
        return value;
    }
    LONG WriteDword(const char* name, DWORD value) const
    {
        if (!m_key)
            return m_result;
        return RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    std::string ReadString(const char* name) const
    {
        char text[4096];
        DWORD type = 0, size = sizeof text;
        if (!m_key
            || RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size)
                != ERROR_SUCCESS
            || type != REG_SZ || size == 0)
            return std::string();
        return std::string(text, strnlen(text, size));
    }
    void WriteString(const char* name, const std::string& value) const
    {
        if (m_key)
            RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                static_cast<DWORD>(value.size() + 1));
    }
    void DeleteValue(const char* name) const
    {
        if (m_key)
            RegDeleteValueA(m_key, name);
    }

    // The strings of a REG_MULTI_SZ, without empty ones; false when there is no such value.
    bool ReadStrings(const char* name, std::vector<std::string>& strings) const
    {
        strings.clear();
        DWORD type = 0, size = 0;
        if (!m_key || RegQueryValueExA(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
            || type != REG_MULTI_SZ || size > 65536)
            return false;
        std::string data(size, '\0');
        if (size > 0
            && RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size)
                != ERROR_SUCCESS)
            return false;
        data.resize(size);
        size_t start = 0;
        while (start < data.size()) {
            size_t end = data.find('\0', start);
            if (end == std::string::npos)
                end = data.size();
            if (end > start)
                strings.push_back(data.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
    void WriteStrings(const char* name, const std::vector<std::string>& strings) const
    {
        if (!m_key)
            return;
        std::string data;
        for (const std::string& text : strings) {
            if (!text.empty() && text.find('\0') == std::string::npos)
                data += text + '\0';
        }
        data += '\0';
        RegSetValueExA(m_key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
            static_cast<DWORD>(data.size()));
    }

private:
    HKEY m_key = nullptr;
    LONG m_result = ERROR_SUCCESS;
};

std::string AddInKey(const std::string& progId)
{
    return std::string(kAddIns) + "\\" + progId;
}

// A ProgID names a key: it may not hold the key separator, nor be empty.
bool UsableProgId(const std::string& progId)
{
    return !progId.empty() && progId.find('\\') == std::string::npos;
}

} // namespace

std::vector<std::string> CStudioSettings::EnabledAddIns()
{
    std::vector<std::string> enabled;
    RegistryKey addIns(kAddIns, false);
    if (!addIns.get())
        return enabled;
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(addIns.get(), i, name, sizeof name) == ERROR_SUCCESS; ++i) {
        if (RegistryKey(AddInKey(name), false).ReadDword("Enabled", 0))
            enabled.push_back(name);
    }
    return enabled;
}

std::vector<std::string> CStudioSettings::KnownAddIns()
{
    std::vector<std::string> known;
    RegistryKey addIns(kAddIns, false);
    char name[256];
    for (DWORD i = 0; addIns.get() && RegEnumKeyA(addIns.get(), i, name, sizeof name) == ERROR_SUCCESS; ++i)
        known.push_back(name);
    return known;
}

bool CStudioSettings::IsAddInEnabled(const std::string& progId)
{
    return UsableProgId(progId) && RegistryKey(AddInKey(progId), false).ReadDword("Enabled", 0) != 0;
}

LONG CStudioSettings::SetAddInEnabled(const std::string& progId, bool enabled)
{
    if (!UsableProgId(progId))
        return ERROR_INVALID_NAME;
    return RegistryKey(AddInKey(progId), true).WriteDword("Enabled", enabled ? 1 : 0);
}

bool CStudioSettings::IsKnownAddIn(const std::string& progId)
{
    return UsableProgId(progId) && RegistryKey(AddInKey(progId), false).get() != nullptr;
}

bool CStudioSettings::HasConnectedBefore(const std::string& progId)
{
    return UsableProgId(progId) && RegistryKey(AddInKey(progId), false).ReadDword("Connected", 0) != 0;
}

void CStudioSettings::SetConnectedBefore(const std::string& progId)
{
    if (UsableProgId(progId))
        RegistryKey(AddInKey(progId), true).WriteDword("Connected", 1);
}

std::vector<std::string> CStudioSettings::ToolbarButtons()
{
    std::vector<std::string> buttons;
    RegistryKey(kToolbar, false).ReadStrings("Buttons", buttons);
    return buttons;
}

void CStudioSettings::SetToolbarButtons(const std::vector<std::string>& commands)
{
    RegistryKey(kToolbar, true).WriteStrings("Buttons", commands);
}

bool CStudioSettings::BundledModule(
    const std::string& path, std::string& stamp, std::vector<std::string>& progIds)
{
    std::vector<std::string> strings;
    stamp.clear();
    progIds.clear();
    if (!RegistryKey(kBundledModules, false).ReadStrings(path.c_str(), strings) || strings.empty())
        return false;
    stamp = strings.front();
    progIds.assign(strings.begin() + 1, strings.end());
    return true;
}

void CStudioSettings::SetBundledModule(
    const std::string& path, const std::string& stamp, const std::vector<std::string>& progIds)
{
    std::vector<std::string> strings {stamp};
    strings.insert(strings.end(), progIds.begin(), progIds.end());
    RegistryKey(kBundledModules, true).WriteStrings(path.c_str(), strings);
}

std::vector<std::string> CStudioSettings::RecentFiles()
{
    std::vector<std::string> files;
    RegistryKey recent(kRecent, false);
    for (size_t i = 1; i <= kRecentFiles; ++i) {
        std::string file = recent.ReadString(("File" + std::to_string(i)).c_str());
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return files;
}

void CStudioSettings::AddRecentFile(const std::string& path)
{
    if (path.empty() || path.size() >= 4096)
        return;
    std::vector<std::string> files = RecentFiles();
    std::erase(files, path);
    files.insert(files.begin(), path);
    files.resize(std::min(files.size(), kRecentFiles));
    RegistryKey recent(kRecent, true);
    for (size_t i = 1; i <= kRecentFiles; ++i) {
        std::string name = "File" + std::to_string(i);
        if (i <= files.size())
            recent.WriteString(name.c_str(), files[i - 1]);
        else
            recent.DeleteValue(name.c_str());
    }
}

bool CStudioSettings::ViewOption(const char* name, bool fallback)
{
    return RegistryKey(kView, false).ReadDword(name, fallback ? 1 : 0) != 0;
}

void CStudioSettings::SetViewOption(const char* name, bool on)
{
    RegistryKey(kView, true).WriteDword(name, on ? 1 : 0);
}
