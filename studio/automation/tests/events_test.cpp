// Application events: what each sink hears, through its table or through Invoke, and subscribing
// and leaving.
#include "automation_fixture.h"

#include "studio/app/TextDocument.h"

namespace {

using namespace automationtest;

class Events : public AutomationTest {
protected:
    void SetUp() override
    {
        AutomationTest::SetUp();
        CComQIPtr<IConnectionPointContainer> container(static_cast<IApplication*>(m_application));
        ASSERT_NE(container.p, nullptr);
        ASSERT_EQ(container->FindConnectionPoint(IID_IApplicationEvents, &m_point), S_OK);
    }
    void TearDown() override
    {
        m_point.Release();
        AutomationTest::TearDown();
    }
    // Opens, adds, saves, switches and closes, then shuts down.
    void Happenings()
    {
        Ptr<ITextDocument> a = OpenText("a.cpp", "a");
        auto text = m_studio.NewText();
        text->ReplaceSelection("t");
        ASSERT_FALSE(m_studio.Save(*text, File("t.cpp")));
        m_studio.Activate(m_studio.Documents().front().get());
        m_studio.Close(*m_studio.Active(), CStudio::CloseChoice::Discard);
        m_studio.BeforeShutDown();
    }

    Ptr<IConnectionPoint> m_point;
};

TEST_F(Events, ASinkHearsEachEventThroughItsTable)
{
    CRecordingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(m_point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    Happenings();
    EXPECT_EQ(sink.events,
        (std::vector<std::string> {"DocumentOpen a.cpp", "WindowActivate a.cpp", "NewDocument Text1",
            "WindowDeactivate a.cpp", "WindowActivate Text1", "DocumentSave t.cpp", "WindowDeactivate t.cpp",
            "WindowActivate a.cpp", "BeforeDocumentClose a.cpp", "WindowDeactivate a.cpp",
            "WindowActivate t.cpp", "BeforeApplicationShutDown"}));
    ASSERT_EQ(m_point->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.references, 1);
}

TEST_F(Events, ADispatchOnlySinkHearsThemThroughInvoke)
{
    CDispatchSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(m_point->Advise(&sink, &cookie), S_OK);
    Happenings();
    std::vector<std::pair<DISPID, std::string>> heard;
    for (const auto& call : sink.calls)
        heard.emplace_back(call.dispid, call.document);
    // The DISPIDs of IApplicationEvents: DocumentOpen 4, BeforeDocumentClose 5, DocumentSave 6,
    // NewDocument 7, WindowActivate 8, WindowDeactivate 9, BeforeApplicationShutDown 3.
    EXPECT_EQ(heard,
        (std::vector<std::pair<DISPID, std::string>> {{4, "a.cpp"}, {8, "a.cpp"}, {7, "Text1"}, {9, "a.cpp"},
            {8, "Text1"}, {6, "t.cpp"}, {9, "t.cpp"}, {8, "a.cpp"}, {5, "a.cpp"}, {9, "a.cpp"}, {8, "t.cpp"},
            {3, ""}}));
    EXPECT_EQ(sink.calls.back().arguments, 0u);
    m_point->Unadvise(cookie);
}

TEST_F(Events, SubscribingAndLeaving)
{
    // An object that is not even a dispatch interface cannot subscribe.
    struct Plain : IUnknown {
        STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
        {
            *ppv = IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
            return *ppv ? S_OK : E_NOINTERFACE;
        }
        STDMETHOD_(ULONG, AddRef)() override { return 2; }
        STDMETHOD_(ULONG, Release)() override { return 1; }
    } plain;
    DWORD cookie = 0;
    EXPECT_EQ(m_point->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(m_point->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(m_point->Unadvise(12345), CONNECT_E_NOCONNECTION);

    CRecordingSink first, second;
    DWORD firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(m_point->Advise(&first, &firstCookie), S_OK);
    ASSERT_EQ(m_point->Advise(&second, &secondCookie), S_OK);
    EXPECT_NE(firstCookie, secondCookie);
    IID iid {};
    ASSERT_EQ(m_point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_IApplicationEvents);

    ASSERT_EQ(m_point->Unadvise(firstCookie), S_OK);
    m_studio.NewText();
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(second.events.front(), "NewDocument Text1");

    // The studio going lets go of the sinks still subscribed.
    EXPECT_EQ(second.references, 2);
    m_application->Disconnect();
    EXPECT_EQ(second.references, 1);
}

} // namespace
