#include "key_handles.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace kodrin::registry {

namespace {

struct Root {
    uint32_t id;
    const char* name;
};
constexpr Root kRoots[] = {
    {0x80000000u, "HKEY_CLASSES_ROOT"},
    {0x80000001u, "HKEY_CURRENT_USER"},
    {0x80000002u, "HKEY_LOCAL_MACHINE"},
    {0x80000003u, "HKEY_USERS"},
};

const char* PredefinedRootName(HKEY handle)
{
    auto bits = reinterpret_cast<uintptr_t>(handle);
    // The roots are sign-extended 32-bit values; one kept in a DWORD and widened again is accepted too.
    uintptr_t high = bits >> 31 >> 1;
    if (high != 0 && high != (UINTPTR_MAX >> 31 >> 1))
        return nullptr;
    auto low = static_cast<uint32_t>(bits);
    for (const Root& root : kRoots) {
        if (root.id == low)
            return root.name;
    }
    return nullptr;
}

class HandleTable {
public:
    HKEY Add(OpenKey key)
    {
        auto object = std::make_shared<const OpenKey>(std::move(key));
        std::lock_guard lock(m_mutex);
        // Values are never reused, so a closed handle stays invalid even after others are opened.
        HKEY handle;
        do {
            m_next += 4;
            handle = reinterpret_cast<HKEY>(m_next);
        } while (PredefinedRootName(handle) || m_handles.count(handle));
        m_handles.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<const OpenKey> Find(HKEY handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_handles.find(handle);
        return it == m_handles.end() ? nullptr : it->second;
    }

    bool Remove(HKEY handle)
    {
        std::shared_ptr<const OpenKey> object;
        std::lock_guard lock(m_mutex);
        auto it = m_handles.find(handle);
        if (it == m_handles.end())
            return false;
        object = std::move(it->second);
        m_handles.erase(it);
        return true;
    }

private:
    std::mutex m_mutex;
    uintptr_t m_next = 0x10000;
    std::unordered_map<HKEY, std::shared_ptr<const OpenKey>> m_handles;
};

HandleTable& Handles()
{
    // Never destroyed: other modules may close keys from their own static destructors.
    static auto* table = new HandleTable;
    return *table;
}

// The roots that stand for another key, by the name of the root. The key is held here, so the
// handle that named it may be closed.
class RootOverrides {
public:
    void Set(const char* root, std::shared_ptr<const OpenKey> key)
    {
        std::lock_guard lock(m_mutex);
        if (key)
            m_keys[root] = std::move(key);
        else
            m_keys.erase(root);
    }

    std::shared_ptr<const OpenKey> Find(const char* root)
    {
        std::lock_guard lock(m_mutex);
        if (m_keys.empty())
            return nullptr;
        auto it = m_keys.find(root);
        return it == m_keys.end() ? nullptr : it->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const OpenKey>> m_keys;
};

RootOverrides& Overrides()
{
    static auto* overrides = new RootOverrides;
    return *overrides;
}

} // namespace

bool IsPredefinedHandle(HKEY handle)
{
    return PredefinedRootName(handle) != nullptr;
}

std::shared_ptr<const OpenKey> ResolveHandle(HKEY handle)
{
    if (const char* root = PredefinedRootName(handle)) {
        if (auto overridden = Overrides().Find(root))
            return overridden;
        return std::make_shared<const OpenKey>(OpenKey {HiveFile::ForRoot(root), {}, KEY_ALL_ACCESS});
    }
    return Handles().Find(handle);
}

DWORD OverrideRoot(HKEY root, HKEY key)
{
    const char* name = PredefinedRootName(root);
    if (!name)
        return ERROR_INVALID_HANDLE;
    if (!key) {
        Overrides().Set(name, nullptr);
        return ERROR_SUCCESS;
    }
    // A root cannot stand for a root: the override is always a key that was opened.
    auto open = IsPredefinedHandle(key) ? nullptr : Handles().Find(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    Overrides().Set(name, std::move(open));
    return ERROR_SUCCESS;
}

HKEY AddHandle(OpenKey key)
{
    return Handles().Add(std::move(key));
}

bool RemoveHandle(HKEY handle)
{
    return Handles().Remove(handle);
}

} // namespace kodrin::registry
