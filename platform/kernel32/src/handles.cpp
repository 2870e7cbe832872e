// The table of live kernel objects, and CloseHandle.
#include "handles.h"

#include <mutex>
#include <unordered_map>

namespace kodrin {

namespace {

struct ObjectTable {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
    // Multiples of four, as Windows hands them out; far from null and INVALID_HANDLE_VALUE.
    ULONG_PTR next = 0x1000;
};

ObjectTable& Table()
{
    static auto* table = new ObjectTable; // never destroyed: handles may be closed from destructors at exit
    return *table;
}

} // namespace

HANDLE RegisterObject(std::unique_ptr<KernelObject> object)
{
    ObjectTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto handle = reinterpret_cast<HANDLE>(table.next);
    table.next += 4;
    table.objects.emplace(handle, std::move(object));
    return handle;
}

KernelObject* LookUpObject(HANDLE handle, ObjectKind kind)
{
    ObjectTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(handle);
    if (it == table.objects.end() || it->second->kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

} // namespace kodrin

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject)
{
    std::unique_ptr<kodrin::KernelObject> object;
    {
        kodrin::ObjectTable& table = kodrin::Table();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(hObject);
        if (it != table.objects.end()) {
            object = std::move(it->second);
            table.objects.erase(it);
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
