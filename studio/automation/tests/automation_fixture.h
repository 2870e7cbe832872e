// What the tests of the automation objects share: COM, the studio's type libraries registered, a
// studio with its application object, files in a fresh folder, and sinks that record events.
#pragma once

#include "ApplicationObject.h"

#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace automationtest {

// A COM pointer that releases what it holds.
template <class T> using Ptr = CComPtr<T>;

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file and opens it through Documents.Open(name, "Auto", 0).
    Ptr<ITextDocument> OpenText(const std::string& name, const std::string& bytes);
    Ptr<ITextSelection> SelectionOf(ITextDocument* document);
    Ptr<IDocuments> Documents();
    std::string File(const std::string& name) const { return m_dir.file(name); }

    kodrin::test::TempDir m_dir;
    CStudio m_studio;
    CApplicationObject* m_application = nullptr;
};

// BSTR helpers for the tests.
CComBSTR Wide(const std::string& text);
std::string Narrow(BSTR text);
VARIANT Missing();
VARIANT Long(LONG value);
VARIANT Text(const char* text);

// A sink of application events through its table, recording "DocumentOpen a.cpp" and so on.
class CRecordingSink : public IApplicationEvents {
public:
    std::vector<std::string> events;
    LONG references = 1;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++references); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--references); }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        events.push_back("Invoke");
        return S_OK;
    }
    STDMETHOD(BeforeBuildStart)() override { return Note("BeforeBuildStart", nullptr); }
    STDMETHOD(BuildFinish)(LONG, LONG) override { return Note("BuildFinish", nullptr); }
    STDMETHOD(BeforeApplicationShutDown)() override { return Note("BeforeApplicationShutDown", nullptr); }
    STDMETHOD(DocumentOpen)(IDispatch* d) override { return Note("DocumentOpen", d); }
    STDMETHOD(BeforeDocumentClose)(IDispatch* d) override { return Note("BeforeDocumentClose", d); }
    STDMETHOD(DocumentSave)(IDispatch* d) override { return Note("DocumentSave", d); }
    STDMETHOD(NewDocument)(IDispatch* d) override { return Note("NewDocument", d); }
    STDMETHOD(WindowActivate)(IDispatch* d) override { return Note("WindowActivate", d); }
    STDMETHOD(WindowDeactivate)(IDispatch* d) override { return Note("WindowDeactivate", d); }
    STDMETHOD(WorkspaceOpen)() override { return Note("WorkspaceOpen", nullptr); }
    STDMETHOD(WorkspaceClose)() override { return Note("WorkspaceClose", nullptr); }
    STDMETHOD(NewWorkspace)() override { return Note("NewWorkspace", nullptr); }

private:
    HRESULT Note(const char* event, IDispatch* document);
};

// A sink that answers IDispatch only: events reach it through Invoke.
class CDispatchSink : public IDispatch {
public:
    struct Call {
        DISPID dispid;
        std::string document; // the name of the document argument, if any
        UINT arguments;
    };
    std::vector<Call> calls;
    LONG references = 1;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++references); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--references); }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)
    (DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// The name of a document object, or "?" when it is none.
std::string NameOf(IDispatch* document);

} // namespace automationtest
