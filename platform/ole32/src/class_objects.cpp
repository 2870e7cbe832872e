// Class objects of in-process servers: HKEY_CLASSES_ROOT\CLSID\{…}\InprocServer32 names the module,
// which is loaded once and asked through its DllGetClassObject, unless others could have written the
// hive that names it.
#include "apartment.h"
#include "class_registry.h"
#include "guid_text.h"
#include "kodrin_trace.h"

#include "kodrin_registry.h"
#include "objbase.h"

#include <cstdio>
#include <mutex>
#include <vector>

using namespace kodrin::com;

namespace {

kodrin::TraceChannel g_trace("com");

struct Server {
    std::string path; // as registered
    HMODULE module = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
    // Calls into the module that are under way; a server in use is never freed.
    int callsInFlight = 0;
};

// Servers are never moved: their addresses are held across calls.
std::recursive_mutex g_serversLock;
std::vector<Server*> g_servers;

Server* FindLoaded(const std::string& path, HMODULE module)
{
    for (Server* server : g_servers) {
        if ((module && server->module == module) || (!module && server->path == path))
            return server;
    }
    return nullptr;
}

// FARPROC stands for any export; going through void(*)() says so to the compiler.
template <class Function> Function Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HRESULT LoadError()
{
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : CO_E_DLLNOTFOUND;
}

// Finds or loads the server at path and marks a call in flight on it.
HRESULT EnterServer(const std::string& path, Server** out)
{
    std::lock_guard<std::recursive_mutex> lock(g_serversLock);
    Server* server = FindLoaded(path, nullptr);
    if (!server) {
        // The path came from HKEY_CLASSES_ROOT: a hive that someone else could have written would
        // make this process run their code.
        if (std::string problem = kodrin::RegistryTrustProblem(HKEY_CLASSES_ROOT); !problem.empty()) {
            fprintf(stderr, "kodrin: %s is not loaded, though HKEY_CLASSES_ROOT names it: %s\n", path.c_str(),
                problem.c_str());
            return E_ACCESSDENIED;
        }
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module)
            return LoadError();
        server = FindLoaded(path, module);
        if (server) {
            // The same module under another spelling: keep one reference.
            FreeLibrary(module);
        } else {
            auto getClassObject = Export<LPFNGETCLASSOBJECT>(module, "DllGetClassObject");
            if (!getClassObject) {
                FreeLibrary(module);
                return CO_E_ERRORINDLL;
            }
            server = new Server;
            server->path = path;
            server->module = module;
            server->getClassObject = getClassObject;
            server->canUnloadNow = Export<LPFNCANUNLOADNOW>(module, "DllCanUnloadNow");
            g_servers.push_back(server);
            KODRIN_TRACE(g_trace, "loaded the server %s", path.c_str());
        }
    }
    ++server->callsInFlight;
    *out = server;
    return S_OK;
}

void LeaveServer(Server* server)
{
    std::lock_guard<std::recursive_mutex> lock(g_serversLock);
    --server->callsInFlight;
}

} // namespace

HRESULT WINAPI CoGetClassObject(
    REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (!ThreadHasApartment())
        return CO_E_NOTINITIALIZED;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    std::optional<std::string> path
        = ReadClassesRootDefault("CLSID\\" + GuidToAnsi(rclsid) + "\\InprocServer32");
    if (!path || path->empty()) {
        KODRIN_TRACE(g_trace, "class %s is not registered", GuidToAnsi(rclsid).c_str());
        return REGDB_E_CLASSNOTREG;
    }
    Server* server = nullptr;
    HRESULT hr = EnterServer(*path, &server);
    if (FAILED(hr)) {
        KODRIN_TRACE(g_trace, "class %s: the server %s did not load (%#x)", GuidToAnsi(rclsid).c_str(),
            path->c_str(), static_cast<unsigned>(hr));
        return hr;
    }
    // Outside the lock: the server may well call COM itself.
    hr = server->getClassObject(rclsid, riid, ppv);
    KODRIN_TRACE(g_trace, "class %s from %s: %#x", GuidToAnsi(rclsid).c_str(), path->c_str(),
        static_cast<unsigned>(hr));
    LeaveServer(server);
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

HRESULT WINAPI CoCreateInstance(
    REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(
        rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

void WINAPI CoFreeUnusedLibraries(void)
{
    std::lock_guard<std::recursive_mutex> lock(g_serversLock);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
        Server* server = *it;
        // A server without DllCanUnloadNow cannot say it is unused, so it stays.
        if (server->callsInFlight > 0 || !server->canUnloadNow || server->canUnloadNow() != S_OK) {
            ++it;
            continue;
        }
        KODRIN_TRACE(g_trace, "freeing the unused server %s", server->path.c_str());
        FreeLibrary(server->module);
        delete server;
        it = g_servers.erase(it);
    }
}
