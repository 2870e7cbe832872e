#include "AddInHost.h"

#include "BundledAddIns.h"
#include "StudioSettings.h"

#include "kodrin_host.h"
#include "kodrin_registry.h"

#include <algorithm>

namespace {

std::string Describe(HRESULT hr)
{
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? std::string(code) : message + " (" + code + ")";
}

CComBSTR Wide(const std::string& text)
{
    CComBSTR wide;
    automation::BstrFromAnsi(text, &wide);
    return wide;
}

// Registers one library unless the registry names this very file for it already: the studio
// starts often, and each registration writes the registry.
bool RegisterLibrary(const std::string& path, std::string& error)
{
    CComBSTR file = Wide(path);
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(file, REGKIND_NONE, &library);
    if (FAILED(hr)) {
        error = "Cannot read the type library " + path + ": " + Describe(hr);
        return false;
    }
    TLIBATTR* attributes = nullptr;
    bool registered = false;
    if (SUCCEEDED(library->GetLibAttr(&attributes))) {
        CComBSTR known;
        if (SUCCEEDED(QueryPathOfRegTypeLib(attributes->guid, attributes->wMajorVerNum,
                attributes->wMinorVerNum, attributes->lcid, &known)))
            registered = automation::AnsiFromBstr(known) == path;
        library->ReleaseTLibAttr(attributes);
    }
    if (!registered)
        hr = RegisterTypeLib(library, file, nullptr);
    library->Release();
    if (FAILED(hr)) {
        error = "Cannot register the type library " + path + ": " + Describe(hr);
        return false;
    }
    return true;
}

} // namespace

bool CAddInHost::RegisterTypeLibraries(const std::string& folder, std::string& error)
{
    for (const char* name : {"stdole2.tlb", "devshl.dll", "devdbg.pkg"}) {
        if (!RegisterLibrary(folder + "/" + name, error))
            return false;
    }
    return true;
}

bool CAddInHost::RegisterModule(const std::string& module, std::string& error)
{
    HMODULE loaded = LoadLibraryA(module.c_str());
    if (!loaded) {
        std::string why = kodrin::LastLoadError();
        error = "Cannot load " + module + (why.empty() ? std::string() : ": " + why);
        return false;
    }
    using RegisterServer = HRESULT(STDAPICALLTYPE*)();
    auto entry = reinterpret_cast<RegisterServer>(
        reinterpret_cast<void (*)()>(GetProcAddress(loaded, "DllRegisterServer")));
    if (!entry) {
        FreeLibrary(loaded);
        error = module + " has no DllRegisterServer";
        return false;
    }
    HRESULT hr = entry();
    FreeLibrary(loaded);
    if (FAILED(hr)) {
        error = "Registering " + module + " failed: " + Describe(hr);
        return false;
    }
    return true;
}

bool CAddInHost::EnableAddIn(const std::string& progId, std::string& error)
{
    LONG failed = CStudioSettings::SetAddInEnabled(progId, true);
    if (failed == ERROR_SUCCESS)
        return true;
    error = "The add-in " + progId + " could not be enabled: " + Describe(HRESULT_FROM_WIN32(failed));
    return false;
}

bool CAddInHost::Connect(const std::string& progId, std::string* why)
{
    if (IsConnected(progId))
        return true;
    auto fail = [&](const std::string& message) {
        m_studio.Status(message);
        if (why)
            *why = message;
        return false;
    };
    if (std::string trust
        = CBundledAddIns::WhyNotLoaded(m_bundledFolder, CBundledAddIns::RegisteredModule(progId));
        !trust.empty()) {
        std::string refusal = "The add-in " + progId + " was not loaded: " + trust
            + ". Whoever can change that could make the studio run their code.";
        m_refusals.push_back(refusal);
        return fail(refusal);
    }
    CLSID clsid {};
    HRESULT hr = CLSIDFromProgID(Wide(progId), &clsid);
    IDSAddIn* addIn = nullptr;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(
            clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDSAddIn, reinterpret_cast<void**>(&addIn));
    if (FAILED(hr) || !addIn) {
        // ole32 refuses a module that a hive others could write names, as that could be their code.
        if (hr == E_ACCESSDENIED) {
            std::string trust = kodrin::RegistryTrustProblem(HKEY_CLASSES_ROOT);
            if (!trust.empty()) {
                std::string refusal = "The add-in " + progId + " was not loaded: " + trust
                    + ". Whoever can change that could make the studio run their code.";
                m_refusals.push_back(refusal);
                m_studio.Status("The add-in " + progId + " could not be loaded: " + Describe(hr));
                if (why)
                    *why = refusal;
                return false;
            }
        }
        return fail("The add-in " + progId + " could not be loaded: " + Describe(hr));
    }

    LONG cookie = m_studio.Commands().NewCookie(progId);
    VARIANT_BOOL firstTime = CStudioSettings::HasConnectedBefore(progId) ? VARIANT_FALSE : VARIANT_TRUE;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    hr = addIn->OnConnection(m_application, firstTime, cookie, &accepted);
    if (FAILED(hr) || accepted == VARIANT_FALSE) {
        // What it set up before it refused goes with it.
        addIn->OnDisconnection(VARIANT_FALSE);
        addIn->Release();
        m_studio.Commands().RemoveAddIn(cookie);
        m_studio.CommandsChanged();
        return fail("The add-in " + progId + " refused to connect");
    }
    CStudioSettings::SetConnectedBefore(progId);
    m_connected.push_back(Connected {progId, addIn, cookie});
    return true;
}

void CAddInHost::ConnectEnabled()
{
    for (const std::string& progId : CStudioSettings::EnabledAddIns())
        Connect(progId);
}

void CAddInHost::Disconnect(const std::string& progId)
{
    auto at = std::find_if(
        m_connected.begin(), m_connected.end(), [&](const Connected& c) { return c.progId == progId; });
    if (at == m_connected.end())
        return;
    Connected gone = *at;
    m_connected.erase(at);
    gone.addIn->OnDisconnection(VARIANT_FALSE);
    m_studio.Commands().RemoveAddIn(gone.cookie);
    gone.addIn->Release();
    m_studio.CommandsChanged();
    CoFreeUnusedLibraries();
}

bool CAddInHost::IsConnected(const std::string& progId) const
{
    return std::any_of(
        m_connected.begin(), m_connected.end(), [&](const Connected& c) { return c.progId == progId; });
}

std::vector<CAddInChoice> CAddInHost::AddIns()
{
    return FindAddIns();
}

bool CAddInHost::SetAddInEnabled(const std::string& progId, bool enabled, std::string& error)
{
    if (!enabled) {
        Disconnect(progId);
        // Unloaded either way; only the later starts would load it again.
        if (LONG failed = CStudioSettings::SetAddInEnabled(progId, false); failed != ERROR_SUCCESS)
            m_studio.Status("The add-in " + progId + " is unloaded, but the settings could not keep it so: "
                + Describe(HRESULT_FROM_WIN32(failed)));
        return true;
    }
    // As --addin does: enabled first, so that a refusal leaves it as it was.
    bool wasEnabled = CStudioSettings::IsAddInEnabled(progId);
    if (!EnableAddIn(progId, error))
        return false;
    if (Connect(progId, &error))
        return true;
    CStudioSettings::SetAddInEnabled(progId, wasEnabled);
    return false;
}

void CAddInHost::DisconnectAll()
{
    std::vector<Connected> connected;
    connected.swap(m_connected);
    for (auto it = connected.rbegin(); it != connected.rend(); ++it) {
        it->addIn->OnDisconnection(VARIANT_TRUE);
        m_studio.Commands().RemoveAddIn(it->cookie);
        it->addIn->Release();
    }
    if (!connected.empty()) {
        m_studio.CommandsChanged();
        CoFreeUnusedLibraries();
    }
}
