// Connection points: finding them, subscribing sinks, cookies, and enumerating.
#include "test_objects.h"

namespace {

using kodrin::test::EventSink;
using kodrin::test::ModuleTest;

class ConnectionPoints : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        m_widget = NewWidget();
        ASSERT_NE(m_widget, nullptr);
        ASSERT_EQ(
            m_widget->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&m_container)),
            S_OK);
        ASSERT_EQ(m_container->FindConnectionPoint(IID_IWidgetEvents, &m_point), S_OK);
    }
    void TearDown() override
    {
        if (m_point)
            m_point->Release();
        if (m_container)
            m_container->Release();
        if (m_widget)
            m_widget->Release();
        EXPECT_EQ(_Module.GetLockCount(), 0);
        ModuleTest::TearDown();
    }

    IWidget* m_widget = nullptr;
    IConnectionPointContainer* m_container = nullptr;
    IConnectionPoint* m_point = nullptr;
};

TEST_F(ConnectionPoints, TheContainerFindsItsPointsOnly)
{
    IConnectionPoint* other = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(m_container->FindConnectionPoint(IID_IWidget, &other), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(m_container->FindConnectionPoint(IID_IWidgetEvents, nullptr), E_POINTER);
    IID iid = GUID_NULL;
    ASSERT_EQ(m_point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_IWidgetEvents);
    IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(m_point->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back, m_container);
    back->Release();
}

TEST_F(ConnectionPoints, ThePointAnswersItsOwnInterfacesAndKeepsTheObject)
{
    IConnectionPoint* same = nullptr;
    ASSERT_EQ(m_point->QueryInterface(IID_IConnectionPoint, reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(same, m_point);
    same->Release();
    void* none = nullptr;
    EXPECT_EQ(m_point->QueryInterface(IID_IWidget, &none), E_NOINTERFACE);
    // Only the point is held now: the object must stay.
    m_widget->Release();
    m_widget = nullptr;
    m_container->Release();
    m_container = nullptr;
    EXPECT_EQ(_Module.GetLockCount(), 1);
    IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(m_point->GetConnectionPointContainer(&back), S_OK);
    back->Release();
}

TEST_F(ConnectionPoints, AdviseGivesCookiesAndEventsReachTheSinks)
{
    EventSink first, second;
    DWORD cookie1 = 0, cookie2 = 0;
    ASSERT_EQ(m_point->Advise(&first, &cookie1), S_OK);
    ASSERT_EQ(m_point->Advise(&second, &cookie2), S_OK);
    EXPECT_NE(cookie1, 0u);
    EXPECT_NE(cookie2, 0u);
    EXPECT_NE(cookie1, cookie2);
    EXPECT_EQ(first.refs, 2);
    m_widget->Poke(7);
    EXPECT_EQ(first.heard, 7);
    EXPECT_EQ(second.heard, 7);

    ASSERT_EQ(m_point->Unadvise(cookie1), S_OK);
    EXPECT_EQ(first.refs, 1);
    m_widget->Poke(8);
    EXPECT_EQ(first.heard, 7);
    EXPECT_EQ(second.heard, 8);
    EXPECT_EQ(m_point->Unadvise(cookie1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(m_point->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(m_point->Unadvise(99), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(m_point->Unadvise(cookie2), S_OK);
    EXPECT_EQ(second.refs, 1);
}

TEST_F(ConnectionPoints, ASinkWithoutTheInterfaceCannotConnect)
{
    EventSink deaf(false);
    DWORD cookie = 5;
    EXPECT_EQ(m_point->Advise(&deaf, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(deaf.refs, 1);
    EXPECT_EQ(m_point->Advise(nullptr, &cookie), E_POINTER);
}

TEST_F(ConnectionPoints, TheObjectReleasesItsSinksWhenItGoes)
{
    EventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(m_point->Advise(&sink, &cookie), S_OK);
    m_point->Release();
    m_point = nullptr;
    m_container->Release();
    m_container = nullptr;
    m_widget->Release();
    m_widget = nullptr;
    EXPECT_EQ(sink.refs, 1);
}

TEST_F(ConnectionPoints, EnumConnectionsListsTheSinksWithTheirCookies)
{
    EventSink first, second, third;
    DWORD c1 = 0, c2 = 0, c3 = 0;
    m_point->Advise(&first, &c1);
    m_point->Advise(&second, &c2);
    m_point->Advise(&third, &c3);
    m_point->Unadvise(c2);

    IEnumConnections* connections = nullptr;
    ASSERT_EQ(m_point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[4] = {};
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(4, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, c1);
    EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(&first));
    EXPECT_EQ(data[1].dwCookie, c3);
    EXPECT_EQ(data[1].pUnk, static_cast<IUnknown*>(&third));
    // The caller owns a reference on each sink it fetched, the enumerator one more.
    EXPECT_EQ(first.refs, 4);
    data[0].pUnk->Release();
    data[1].pUnk->Release();

    EXPECT_EQ(connections->Reset(), S_OK);
    EXPECT_EQ(connections->Skip(1), S_OK);
    IEnumConnections* clone = nullptr;
    ASSERT_EQ(connections->Clone(&clone), S_OK);
    EXPECT_EQ(connections->Skip(5), S_FALSE);
    ASSERT_EQ(clone->Next(1, data, nullptr), S_OK);
    EXPECT_EQ(data[0].dwCookie, c3);
    data[0].pUnk->Release();
    EXPECT_EQ(clone->Next(2, data, nullptr), E_POINTER);
    clone->Release();
    connections->Release();
    EXPECT_EQ(first.refs, 2);
    EXPECT_EQ(third.refs, 2);
    m_point->Unadvise(c1);
    m_point->Unadvise(c3);
}

TEST_F(ConnectionPoints, EnumConnectionPointsListsThePoint)
{
    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(m_container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(found[0], m_point);
    found[0]->Release();
    points->Release();
}

TEST_F(ConnectionPoints, AtlAdviseAndUnadviseGoThroughTheContainer)
{
    EventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(m_widget, &sink, IID_IWidgetEvents, &cookie), S_OK);
    m_widget->Poke(3);
    EXPECT_EQ(sink.heard, 3);
    EXPECT_EQ(AtlUnadvise(m_widget, IID_IWidgetEvents, cookie), S_OK);
    EXPECT_EQ(sink.refs, 1);
    EXPECT_EQ(AtlAdvise(m_widget, &sink, IID_IWidget, &cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(AtlAdvise(nullptr, &sink, IID_IWidgetEvents, &cookie), E_INVALIDARG);
    EventSink notAContainer;
    EXPECT_EQ(AtlAdvise(&notAContainer, &sink, IID_IWidgetEvents, &cookie), E_NOINTERFACE);
}

} // namespace
