// The framework's state of one thread: its current module state, the message being handled, the
// window being created, and the handle maps. Internal to the mfc library.
#pragma once

#include "afxwin.h"

#include <unordered_map>
#include <vector>

namespace afx {

// Permanent entries name the C++ object that owns a handle; temporary ones were made by FromHandle
// for a handle that has none, and are deleted together at idle time.
template <class Handle, class Object> class HandleMap {
public:
    Object* LookupPermanent(Handle handle) const
    {
        auto it = m_permanent.find(handle);
        return it == m_permanent.end() ? nullptr : it->second;
    }
    Object* LookupTemporary(Handle handle) const
    {
        auto it = m_temporary.find(handle);
        return it == m_temporary.end() ? nullptr : it->second;
    }
    Object* Lookup(Handle handle) const
    {
        Object* object = LookupPermanent(handle);
        return object ? object : LookupTemporary(handle);
    }
    void SetPermanent(Handle handle, Object* object) { m_permanent[handle] = object; }
    void RemovePermanent(Handle handle, const Object* object)
    {
        auto it = m_permanent.find(handle);
        if (it != m_permanent.end() && it->second == object)
            m_permanent.erase(it);
    }
    void SetTemporary(Handle handle, Object* object) { m_temporary[handle] = object; }
    // The temporaries, leaving the map empty; the caller detaches and deletes them.
    std::vector<Object*> TakeTemporaries()
    {
        std::vector<Object*> objects;
        objects.reserve(m_temporary.size());
        for (auto& entry : m_temporary)
            objects.push_back(entry.second);
        m_temporary.clear();
        return objects;
    }

private:
    std::unordered_map<Handle, Object*> m_permanent;
    std::unordered_map<Handle, Object*> m_temporary;
};

struct ThreadState {
    AFX_MODULE_STATE* moduleState = nullptr; // null: the program's
    MSG lastSentMsg {}; // what Default() and ReflectLastMsg work on
    HWND lockoutNotifyWindow = nullptr; // UpdateData ignores this window's notifications
    CWnd* windowBeingCreated = nullptr; // AfxHookWindowCreate
    HHOOK createHook = nullptr;
    int windowProcDepth = 0; // window procedure calls in progress
    int waitCursorCount = 0; // for a module without an application
    HCURSOR waitCursorRestore = nullptr;
    HandleMap<HWND, CWnd> windows;
    HandleMap<HDC, CDC> dcs;
    HandleMap<HGDIOBJ, CGdiObject> gdiObjects;
};

// Made on first use and kept for the thread's life, so that it outlives every static object.
ThreadState& CurrentThread();

bool IsCtlColorMessage(UINT message);

// The wait cursor's counting, for CWinApp and for modules without one.
void StepWaitCursor(int& count, HCURSOR& restore, int nCode);

// The title of the module that the state stands for: its file name without the extension.
CString ModuleTitle(HINSTANCE hInstance);

} // namespace afx
