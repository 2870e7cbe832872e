// The objects the ATL tests create: a widget with a connection point, its event sink, and the module
// record of the test program.
#pragma once

#include "resource.h"

#include <gtest/gtest.h>

#include <vector>

#include "atlbase.h"
extern CComModule _Module;
#include "atlcom.h"

struct IWidget : public IUnknown {
    // Fires Poked to every subscribed sink.
    STDMETHOD(Poke)(LONG value) PURE;
};
inline constexpr IID IID_IWidget
    = {0x2B1E4C10, 0x6D0A, 0x4F7B, {0x8E, 0x51, 0x0C, 0x33, 0x9A, 0x74, 0x21, 0x5D}};
KODRIN_DEFINE_UUIDOF(IWidget, IID_IWidget);

struct IWidgetEvents : public IUnknown {
    STDMETHOD(Poked)(LONG value) PURE;
};
inline constexpr IID IID_IWidgetEvents
    = {0x2B1E4C11, 0x6D0A, 0x4F7B, {0x8E, 0x51, 0x0C, 0x33, 0x9A, 0x74, 0x21, 0x5D}};
KODRIN_DEFINE_UUIDOF(IWidgetEvents, IID_IWidgetEvents);

inline constexpr CLSID CLSID_Widget
    = {0x2B1E4C12, 0x6D0A, 0x4F7B, {0x8E, 0x51, 0x0C, 0x33, 0x9A, 0x74, 0x21, 0x5D}};
inline constexpr CLSID CLSID_Gadget
    = {0x2B1E4C13, 0x6D0A, 0x4F7B, {0x8E, 0x51, 0x0C, 0x33, 0x9A, 0x74, 0x21, 0x5D}};

#define WIDGET_PROGID "Kodrin.TestWidget.1"
#define WIDGET_VERSION_INDEPENDENT_PROGID "Kodrin Test Widget"

class CWidget : public IWidget,
                public IConnectionPointContainerImpl<CWidget>,
                public IConnectionPointImpl<CWidget, &IID_IWidgetEvents>,
                public CComObjectRootEx<CComMultiThreadModel>,
                public CComCoClass<CWidget, &CLSID_Widget> {
public:
    DECLARE_REGISTRY(
        CWidget, WIDGET_PROGID, WIDGET_VERSION_INDEPENDENT_PROGID, IDS_WIDGET_DESCRIPTION, THREADFLAGS_BOTH)
    DECLARE_NOT_AGGREGATABLE(CWidget)

    BEGIN_COM_MAP(CWidget)
    COM_INTERFACE_ENTRY(IWidget)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CWidget)
    CONNECTION_POINT_ENTRY(IID_IWidgetEvents)
    END_CONNECTION_POINT_MAP()

    // Calls the sinks subscribed when the event starts, outside the lock.
    STDMETHOD(Poke)(LONG value) override
    {
        std::vector<IUnknown*> sinks;
        Lock();
        for (IUnknown* sink : m_vec) {
            if (sink) {
                sink->AddRef();
                sinks.push_back(sink);
            }
        }
        Unlock();
        for (IUnknown* sink : sinks) {
            static_cast<IWidgetEvents*>(sink)->Poked(value);
            sink->Release();
        }
        return S_OK;
    }
};

// A second class of the map, with a class id of its own and no registration.
class CGadget : public IWidget,
                public CComObjectRootEx<CComSingleThreadModel>,
                public CComCoClass<CGadget, &CLSID_Gadget> {
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CGadget)
    COM_INTERFACE_ENTRY(IWidget)
    END_COM_MAP()
    STDMETHOD(Poke)(LONG) override { return E_NOTIMPL; }
};

namespace kodrin::test {

// A sink that counts its references and remembers what it heard; optionally without the event
// interface.
class EventSink : public IWidgetEvents {
public:
    explicit EventSink(bool offersEvents = true)
        : m_offersEvents(offersEvents)
    {
    }

    LONG refs = 1;
    LONG heard = 0;
    int calls = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || (m_offersEvents && riid == IID_IWidgetEvents)) {
            *ppv = static_cast<IWidgetEvents*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override
    {
        return static_cast<ULONG>(__atomic_add_fetch(&refs, 1, __ATOMIC_SEQ_CST));
    }
    STDMETHODIMP_(ULONG) Release() override
    {
        return static_cast<ULONG>(__atomic_sub_fetch(&refs, 1, __ATOMIC_SEQ_CST));
    }
    STDMETHODIMP Poked(LONG value) override
    {
        heard = value;
        ++calls;
        return S_OK;
    }

private:
    bool m_offersEvents;
};

// The test program's object map, and its entry for a class.
_ATL_OBJMAP_ENTRY* ObjectMap();
_ATL_OBJMAP_ENTRY* ObjectMapEntry(REFCLSID clsid);

// Inits the module record over the test object map for each test and ends it afterwards.
class ModuleTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new widget through the class factory, as a client gets one.
    IWidget* NewWidget();
};

} // namespace kodrin::test
