// Message maps: window messages reach their handlers with their arguments unpacked, a class's map
// is searched before its base's, commands route by id, code and range, and what no entry takes
// goes to the window's own procedure.
#include "mfcwin_fixture.h"

using namespace mfctest;

namespace {

class CProbeWnd : public CWnd {
public:
    CString m_createName;
    CSize m_size;
    UINT m_mouseFlags = 0;
    CPoint m_mouse;
    UINT m_key = 0, m_repeat = 0, m_keyFlags = 0;
    std::vector<UINT> m_commands;
    int m_baseOnly = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        m_createName = lpCreateStruct->lpszName;
        return CWnd::OnCreate(lpCreateStruct);
    }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        m_size = CSize(cx, cy);
        CWnd::OnSize(nType, cx, cy);
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        m_mouseFlags = nFlags;
        m_mouse = point;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        m_key = nChar;
        m_repeat = nRepCnt;
        m_keyFlags = nFlags;
    }
    afx_msg LRESULT OnDouble(WPARAM, LPARAM lParam) { return lParam * 2; }
    afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM)
    {
        ++m_baseOnly;
        return 1;
    }
    afx_msg void OnPush() { m_commands.push_back(IDC_PUSH); }
    afx_msg void OnRange(UINT nID) { m_commands.push_back(nID); }
    afx_msg void OnDoubleClicked() { m_commands.push_back(1000 + IDC_PUSH); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_APP + 1, OnDouble)
ON_MESSAGE(WM_APP + 2, OnBaseOnly)
ON_BN_CLICKED(IDC_PUSH, OnPush)
ON_BN_DOUBLECLICKED(IDC_PUSH, OnDoubleClicked)
ON_COMMAND_RANGE(20, 29, OnRange)
END_MESSAGE_MAP()

// Takes over one message of its base and leaves the others to the base's map.
class CDerivedProbeWnd : public CProbeWnd {
public:
    int m_derived = 0;

protected:
    afx_msg LRESULT OnDerivedDouble(WPARAM, LPARAM lParam)
    {
        ++m_derived;
        return lParam * 3;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedProbeWnd, CProbeWnd)
ON_MESSAGE(WM_APP + 1, OnDerivedDouble)
END_MESSAGE_MAP()

bool CreateProbe(CWnd& window, LPCTSTR name = "probe")
{
    return window.CreateEx(
        0, AfxRegisterWndClass(CS_DBLCLKS), name, WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr);
}

using MfcMessageMapTest = MfcUiTest;

TEST_F(MfcMessageMapTest, WindowMessagesReachTheirHandlersUnpacked)
{
    CProbeWnd probe;
    ASSERT_TRUE(CreateProbe(probe, "first words"));
    EXPECT_EQ(probe.m_createName, "first words");
    CRect client;
    probe.GetClientRect(&client);
    EXPECT_EQ(probe.m_size, client.Size());

    // Mouse coordinates are signed words.
    probe.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, -3));
    EXPECT_EQ(probe.m_mouseFlags, static_cast<UINT>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(probe.m_mouse, CPoint(5, -3));

    probe.SendMessage(WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x4041));
    EXPECT_EQ(probe.m_key, static_cast<UINT>(VK_F5));
    EXPECT_EQ(probe.m_repeat, 3u);
    EXPECT_EQ(probe.m_keyFlags, 0x4041u);

    EXPECT_EQ(probe.SendMessage(WM_APP + 1, 0, 21), 42);
    // No entry: the window's own procedure answers.
    probe.SetWindowText("unmapped");
    CString text;
    probe.GetWindowText(text);
    EXPECT_EQ(text, "unmapped");
    EXPECT_EQ(probe.SendMessage(WM_APP + 7, 0, 21), 0);
}

TEST_F(MfcMessageMapTest, AClassesMapIsSearchedBeforeItsBases)
{
    CDerivedProbeWnd probe;
    ASSERT_TRUE(CreateProbe(probe));
    EXPECT_EQ(probe.SendMessage(WM_APP + 1, 0, 7), 21);
    EXPECT_EQ(probe.m_derived, 1);
    EXPECT_EQ(probe.SendMessage(WM_APP + 2), 1);
    EXPECT_EQ(probe.m_baseOnly, 1);
}

struct CommandCase {
    UINT id;
    UINT code;
    bool fromControl;
    std::vector<UINT> handled;
};

TEST_F(MfcMessageMapTest, CommandsRouteByIdCodeAndRange)
{
    CProbeWnd probe;
    ASSERT_TRUE(CreateProbe(probe));
    HWND button = CreateWindowExA(
        0, "Button", "x", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, probe.m_hWnd, nullptr, nullptr, nullptr);
    const CommandCase cases[] = {
        {IDC_PUSH, BN_CLICKED, true, {IDC_PUSH}},
        {IDC_PUSH, BN_DOUBLECLICKED, true, {1000 + IDC_PUSH}},
        {IDC_PUSH, BN_SETFOCUS, true, {}},
        {IDC_PUSH, 0, false, {IDC_PUSH}}, // a menu item or accelerator with the id
        {20, 0, false, {20}},
        {29, BN_CLICKED, true, {29}},
        {30, BN_CLICKED, true, {}},
        {19, 0, false, {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " code " << c.code);
        probe.m_commands.clear();
        LRESULT result = probe.SendMessage(
            WM_COMMAND, MAKEWPARAM(c.id, c.code), c.fromControl ? reinterpret_cast<LPARAM>(button) : 0);
        EXPECT_EQ(probe.m_commands, c.handled);
        EXPECT_EQ(result, c.handled.empty() ? 0 : 1);
    }
}

TEST_F(MfcMessageMapTest, AClickOnAButtonReachesItsParentsHandler)
{
    CProbeWnd probe;
    ASSERT_TRUE(CreateProbe(probe));
    CButton button;
    ASSERT_TRUE(button.Create(
        "Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 80, 34), &probe, IDC_PUSH));
    kodrin::ui::ProcessPending();
    kodrin::ui::Click(button.m_hWnd);
    kodrin::ui::ProcessPending();
    EXPECT_EQ(probe.m_commands, std::vector<UINT> {IDC_PUSH});
}

// ---- Reflection of commands ------------------------------------------------------------------------

class CReflectingButton : public CButton {
public:
    int m_reflected = 0;

protected:
    afx_msg void OnReflectedClick() { ++m_reflected; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

// A FALSE from an _EX handler lets the parent have the notification as well.
class CSharingButton : public CButton {
public:
    int m_reflected = 0;
    BOOL m_eat = FALSE;

protected:
    afx_msg BOOL OnReflectedClick()
    {
        ++m_reflected;
        return m_eat;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSharingButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

TEST_F(MfcMessageMapTest, AReflectedNotificationIsTheChildsToTakeFirst)
{
    CProbeWnd probe;
    ASSERT_TRUE(CreateProbe(probe));
    CReflectingButton reflecting;
    ASSERT_TRUE(reflecting.Create("R", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &probe, IDC_PUSH));
    reflecting.SendMessage(BM_CLICK);
    EXPECT_EQ(reflecting.m_reflected, 1);
    EXPECT_TRUE(probe.m_commands.empty());
    reflecting.DestroyWindow();

    CSharingButton sharing;
    ASSERT_TRUE(sharing.Create("S", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &probe, IDC_PUSH));
    sharing.SendMessage(BM_CLICK);
    EXPECT_EQ(sharing.m_reflected, 1);
    EXPECT_EQ(probe.m_commands, std::vector<UINT> {IDC_PUSH});
    sharing.m_eat = TRUE;
    sharing.SendMessage(BM_CLICK);
    EXPECT_EQ(sharing.m_reflected, 2);
    EXPECT_EQ(probe.m_commands, std::vector<UINT> {IDC_PUSH});
}

// ---- Notifications ---------------------------------------------------------------------------------

const UINT kPicked = static_cast<UINT>(-820);

class CNotifyParent : public CWnd {
public:
    std::vector<UINT> m_codes;

protected:
    afx_msg void OnPicked(NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_codes.push_back(pNMHDR->code);
        *pResult = 5;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyParent, CWnd)
ON_NOTIFY(kPicked, IDC_PUSH, OnPicked)
END_MESSAGE_MAP()

class CNotifyChild : public CWnd {
public:
    int m_reflected = 0;

protected:
    afx_msg void OnPicked(NMHDR*, LRESULT* pResult)
    {
        ++m_reflected;
        *pResult = 9;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyChild, CWnd)
ON_NOTIFY_REFLECT(kPicked, OnPicked)
END_MESSAGE_MAP()

TEST_F(MfcMessageMapTest, NotificationsReachTheEntryOfTheirCodeAndIdOrTheChildFirst)
{
    CNotifyParent parent;
    ASSERT_TRUE(CreateProbe(parent));
    HWND plain = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
        reinterpret_cast<HMENU>(IDC_PUSH), nullptr, nullptr);
    NMHDR header {plain, IDC_PUSH, kPicked};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, IDC_PUSH, reinterpret_cast<LPARAM>(&header)), 5);
    EXPECT_EQ(parent.m_codes, std::vector<UINT> {kPicked});
    // Another code has no entry.
    header.code = kPicked + 1;
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, IDC_PUSH, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(parent.m_codes.size(), 1u);

    CNotifyChild child;
    ASSERT_TRUE(child.SubclassWindow(plain));
    header.code = kPicked;
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, IDC_PUSH, reinterpret_cast<LPARAM>(&header)), 9);
    EXPECT_EQ(child.m_reflected, 1);
    EXPECT_EQ(parent.m_codes.size(), 1u);
}

} // namespace
