// Kernel objects behind HANDLEs. A handle is a number the table hands out once and never again, so a
// closed, stale or foreign handle fails with ERROR_INVALID_HANDLE instead of reaching an object.
#pragma once

#include "winbase.h"

#include <memory>

// Only kernel32's own files use these.
#define KODRIN_KERNEL32_INTERNAL __attribute__((visibility("hidden")))

namespace kodrin {

enum class ObjectKind : DWORD { File = 0x454C4946 /* "FILE" */ };

class KernelObject {
public:
    explicit KernelObject(ObjectKind kind)
        : m_kind(kind)
    {
    }
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectKind kind() const { return m_kind; }

private:
    ObjectKind m_kind;
};

// Takes ownership of the object and returns its handle.
KODRIN_KERNEL32_INTERNAL HANDLE RegisterObject(std::unique_ptr<KernelObject> object);

// The live object of that kind the handle names, or null (the last error is then
// ERROR_INVALID_HANDLE). The object stays valid until the handle is closed; closing a handle while
// another thread uses it is the caller's race, as on Windows.
KODRIN_KERNEL32_INTERNAL KernelObject* LookUpObject(HANDLE handle, ObjectKind kind);

} // namespace kodrin
