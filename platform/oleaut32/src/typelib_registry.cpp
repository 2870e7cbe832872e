// Registration of type libraries under HKEY_CLASSES_ROOT, as Windows writes it:
//   TypeLib\{libid}\<major>.<minor>           (default) = help string, else the name
//   TypeLib\{libid}\<major>.<minor>\<lcid>\win32 (default) = the file
//   TypeLib\{libid}\<major>.<minor>\FLAGS    (default) = the library flags, decimal
//   TypeLib\{libid}\<major>.<minor>\HELPDIR  (default) = the help folder
//   Interface\{iid} for each dispatch or OLE Automation interface, with its proxy and library.
// Versions and locales are written in hexadecimal.
#include "ansi_text.h"
#include "com_ref.h"
#include "kodrin_registry.h"
#include "oleauto.h"
#include "winreg.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The proxies of OLE Automation: dispinterfaces, and dual or [oleautomation] interfaces.
constexpr const char* kDispatchProxy = "{00020420-0000-0000-C000-000000000046}";
constexpr const char* kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY get() const { return m_key; }
    PHKEY put() { return &m_key; }

private:
    HKEY m_key = nullptr;
};

std::string GuidText(const GUID& g)
{
    char text[40];
    snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
        static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
        g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::string VersionText(WORD major, WORD minor)
{
    char text[16];
    snprintf(text, sizeof text, "%x.%x", major, minor);
    return text;
}

std::string LcidText(LCID lcid)
{
    char text[16];
    snprintf(text, sizeof text, "%x", static_cast<unsigned>(lcid));
    return text;
}

const char* SysKindText(SYSKIND kind)
{
    switch (kind) {
    case SYS_WIN16:
        return "win16";
    case SYS_MAC:
        return "mac";
    case SYS_WIN64:
        return "win64";
    default:
        return "win32";
    }
}

bool SetDefault(HKEY parent, const std::string& subKey, const std::string& value)
{
    Key key;
    if (RegCreateKeyExA(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
            key.put(), nullptr)
        != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
               static_cast<DWORD>(value.size() + 1))
        == ERROR_SUCCESS;
}

bool SetNamed(HKEY parent, const std::string& subKey, const char* name, const std::string& value)
{
    Key key;
    if (RegCreateKeyExA(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
            key.put(), nullptr)
        != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
               static_cast<DWORD>(value.size() + 1))
        == ERROR_SUCCESS;
}

std::optional<std::string> ReadDefault(HKEY parent, const std::string& subKey)
{
    Key key;
    if (RegOpenKeyExA(parent, subKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return std::nullopt;
    std::string value(size, '\0');
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(size);
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return value;
}

bool DeleteTree(HKEY parent, const std::string& subKey)
{
    {
        Key key;
        if (RegOpenKeyExA(parent, subKey.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
            return false;
        for (const std::string& child : kodrin::RegSubKeyNames(key.get()))
            if (!DeleteTree(key.get(), child))
                return false;
    }
    return RegDeleteKeyA(parent, subKey.c_str()) == ERROR_SUCCESS;
}

bool IsHexNumber(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Whether the key has subkeys (only locale numbers, when localesOnly).
bool HasSubKeys(const std::string& path, bool localesOnly)
{
    Key key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    for (const std::string& name : kodrin::RegSubKeyNames(key.get()))
        if (!localesOnly || IsHexNumber(name))
            return true;
    return false;
}

bool ParseVersion(const std::string& text, unsigned& major, unsigned& minor)
{
    char tail = 0;
    return sscanf(text.c_str(), "%x.%x%c", &major, &minor, &tail) == 2;
}

bool NeedsInterfaceKey(const TYPEATTR& attr)
{
    if (attr.typekind == TKIND_DISPATCH)
        return true;
    return attr.typekind == TKIND_INTERFACE && (attr.wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL));
}

// Calls visit(attr, name) for each type of the library that gets an Interface key.
template <typename Visit> HRESULT ForEachRegisteredInterface(ITypeLib* lib, Visit visit)
{
    UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        kodrin::ComRef<ITypeInfo> info;
        HRESULT hr = lib->GetTypeInfo(i, info.put());
        if (FAILED(hr))
            return hr;
        TYPEATTR* attr = nullptr;
        if (FAILED(hr = info->GetTypeAttr(&attr)))
            return hr;
        BSTR name = nullptr;
        info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        bool ok = !NeedsInterfaceKey(*attr) || visit(*attr, kodrin::AnsiFromWide(name));
        SysFreeString(name);
        info->ReleaseTypeAttr(attr);
        if (!ok)
            return TYPE_E_REGISTRYACCESS;
    }
    return S_OK;
}

// The user's and the system's locale of this platform: English (United States), as the C locale's
// forms are. Callers often ask for LOCALE_USER_DEFAULT.
constexpr LCID kDefaultLocale = 0x0409;

LCID ResolveDefaultLocale(LCID lcid)
{
    WORD language = static_cast<WORD>(lcid & 0xFFFF);
    if (language == LANG_USER_DEFAULT || language == LANG_SYSTEM_DEFAULT)
        return kDefaultLocale;
    return lcid;
}

// The registered file of a library: the best minor version at or above the one asked for, in the
// locale asked for, its primary language, or the neutral locale.
std::optional<std::string> RegisteredPath(const GUID& libid, WORD major, WORD minor, LCID lcid)
{
    lcid = ResolveDefaultLocale(lcid);
    Key lib;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ("TypeLib\\" + GuidText(libid)).c_str(), 0, KEY_READ, lib.put())
        != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<unsigned> bestMinor;
    std::string bestKey;
    for (const std::string& name : kodrin::RegSubKeyNames(lib.get())) {
        unsigned maj = 0, min = 0;
        if (!ParseVersion(name, maj, min) || maj != major || min < minor)
            continue;
        if (!bestMinor || min > *bestMinor) {
            bestMinor = min;
            bestKey = name;
        }
    }
    if (!bestMinor)
        return std::nullopt;
    std::vector<LCID> locales {lcid};
    if (PRIMARYLANGID(lcid) != lcid)
        locales.push_back(PRIMARYLANGID(lcid));
    if (lcid != 0)
        locales.push_back(0);
    for (LCID l : locales)
        if (auto path = ReadDefault(lib.get(), bestKey + "\\" + LcidText(l) + "\\win32"))
            return path;
    return std::nullopt;
}

} // namespace

HRESULT WINAPI QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid, BSTR* lpbstrPathName)
{
    if (!lpbstrPathName)
        return E_INVALIDARG;
    *lpbstrPathName = nullptr;
    std::optional<std::string> path = RegisteredPath(guid, wMaj, wMin, lcid);
    if (!path)
        return TYPE_E_LIBNOTREGISTERED;
    *lpbstrPathName = kodrin::BstrFromAnsi(*path);
    return *lpbstrPathName ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    std::optional<std::string> path = RegisteredPath(rguid, wVerMajor, wVerMinor, lcid);
    if (!path)
        return TYPE_E_LIBNOTREGISTERED;
    std::u16string wide = kodrin::WideFromAnsi(*path);
    return LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(wide.c_str()), REGKIND_NONE, pptlib);
}

HRESULT WINAPI RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    if (!ptlib || !szFullPath)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    TLIBATTR lib = *attr;
    ptlib->ReleaseTLibAttr(attr);
    BSTR name = nullptr;
    BSTR doc = nullptr;
    if (FAILED(hr = ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr)))
        return hr;
    std::string title = kodrin::AnsiFromWide(SysStringLen(doc) ? doc : name);
    SysFreeString(name);
    SysFreeString(doc);

    std::string libid = GuidText(lib.guid);
    std::string version = VersionText(lib.wMajorVerNum, lib.wMinorVerNum);
    std::string versionKey = "TypeLib\\" + libid + "\\" + version;
    bool ok = SetDefault(HKEY_CLASSES_ROOT, versionKey, title)
        && SetDefault(HKEY_CLASSES_ROOT,
            versionKey + "\\" + LcidText(lib.lcid) + "\\" + SysKindText(lib.syskind),
            kodrin::AnsiFromWide(szFullPath))
        && SetDefault(HKEY_CLASSES_ROOT, versionKey + "\\FLAGS", std::to_string(lib.wLibFlags));
    if (ok && szHelpDir)
        ok = SetDefault(HKEY_CLASSES_ROOT, versionKey + "\\HELPDIR", kodrin::AnsiFromWide(szHelpDir));
    if (!ok)
        return TYPE_E_REGISTRYACCESS;

    return ForEachRegisteredInterface(ptlib, [&](const TYPEATTR& t, const std::string& typeName) {
        std::string key = "Interface\\" + GuidText(t.guid);
        bool automation = t.typekind == TKIND_INTERFACE || (t.wTypeFlags & TYPEFLAG_FDUAL);
        const char* proxy = automation ? kAutomationProxy : kDispatchProxy;
        return SetDefault(HKEY_CLASSES_ROOT, key, typeName)
            && SetDefault(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid", proxy)
            && SetDefault(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid32", proxy)
            && SetDefault(HKEY_CLASSES_ROOT, key + "\\TypeLib", libid)
            && SetNamed(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", version);
    });
}

HRESULT WINAPI UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind)
{
    std::string libid = GuidText(libID);
    std::string libKey = "TypeLib\\" + libid;
    std::string versionKey = libKey + "\\" + VersionText(wVerMajor, wVerMinor);
    std::string localeKey = versionKey + "\\" + LcidText(lcid);
    std::string fileKey = localeKey + "\\" + SysKindText(syskind);
    std::optional<std::string> path = ReadDefault(HKEY_CLASSES_ROOT, fileKey);
    if (!path)
        return TYPE_E_REGISTRYACCESS;

    // The interface keys go only where they still name this library.
    kodrin::ComRef<ITypeLib> lib;
    std::u16string wide = kodrin::WideFromAnsi(*path);
    if (SUCCEEDED(LoadTypeLibEx(reinterpret_cast<LPCOLESTR>(wide.c_str()), REGKIND_NONE, lib.put()))) {
        ForEachRegisteredInterface(lib.get(), [&](const TYPEATTR& t, const std::string&) {
            std::string key = "Interface\\" + GuidText(t.guid);
            if (ReadDefault(HKEY_CLASSES_ROOT, key + "\\TypeLib") == libid)
                DeleteTree(HKEY_CLASSES_ROOT, key);
            return true;
        });
    }

    DeleteTree(HKEY_CLASSES_ROOT, fileKey);
    if (!HasSubKeys(localeKey, false))
        DeleteTree(HKEY_CLASSES_ROOT, localeKey);
    // FLAGS and HELPDIR belong to the version; they go with its last locale.
    if (!HasSubKeys(versionKey, true)) {
        DeleteTree(HKEY_CLASSES_ROOT, versionKey);
        if (!HasSubKeys(libKey, false))
            DeleteTree(HKEY_CLASSES_ROOT, libKey);
    }
    return S_OK;
}
