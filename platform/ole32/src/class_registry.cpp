// Reading COM's class registrations under HKEY_CLASSES_ROOT.
#include "class_registry.h"

#include "winbase.h"
#include "winreg.h"

#include <vector>

namespace kodrin::com {

namespace {

// Registry texts here are paths and names; anything larger is not a registration.
constexpr DWORD kMaxValueBytes = 64 * 1024;

class RegistryKey {
public:
    ~RegistryKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY* put() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

std::optional<std::string> ReadClassesRootDefault(const std::string& subKey)
{
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxValueBytes)
        return std::nullopt;
    std::vector<BYTE> data(size + 1);
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data[size < data.size() ? size : data.size() - 1] = 0;
    return std::string(reinterpret_cast<const char*>(data.data()));
}

std::string ToAnsi(const char16_t* text)
{
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return out;
}

std::u16string ToWide(const std::string& text)
{
    if (text.empty())
        return {};
    int count = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(count > 0 ? count : 0), u'\0');
    if (count > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), count);
    return out;
}

} // namespace kodrin::com
