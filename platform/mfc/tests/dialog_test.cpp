// CDialog: DoModal from the program's template with its owner disabled, the ways it ends (Enter,
// Esc, the close box, EndDialog), the virtual DestroyWindow in every case, nested dialogs, and
// the framework's centring.
#include "mfcwin_fixture.h"

#include "mfctest_probe.h"

using namespace mfctest;

namespace {

class CCountingDialog : public CDialog {
public:
    explicit CCountingDialog(CWnd* parent = nullptr, UINT templateId = IDD_BASIC)
        : CDialog(templateId, parent)
    {
    }

    int m_initCalls = 0;
    int m_okCalls = 0;
    int m_cancelCalls = 0;
    int m_destroyCalls = 0;
    bool m_aliveAtDestroy = false;
    int m_endInInit = 0; // non-zero: OnInitDialog ends the dialog with it
    CCountingDialog* m_nested = nullptr;
    INT_PTR m_nestedResult = 0;

    BOOL DestroyWindow() override
    {
        ++m_destroyCalls;
        m_aliveAtDestroy = m_hWnd && ::IsWindow(m_hWnd);
        return CDialog::DestroyWindow();
    }

protected:
    BOOL OnInitDialog() override
    {
        ++m_initCalls;
        CDialog::OnInitDialog();
        if (m_endInInit)
            EndDialog(m_endInInit);
        return TRUE;
    }
    void OnOK() override
    {
        ++m_okCalls;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_cancelCalls;
        CDialog::OnCancel();
    }
    afx_msg void OnNested()
    {
        if (m_nested)
            m_nestedResult = m_nested->DoModal();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingDialog, CDialog)
ON_BN_CLICKED(IDC_NESTED, OnNested)
END_MESSAGE_MAP()

HWND ActiveDialog()
{
    return GetActiveWindow();
}

using MfcDialogTest = MfcUiTest;

struct EndingCase {
    const char* name;
    std::function<void()> end;
    INT_PTR result;
    int ok;
    int cancel;
};

TEST_F(MfcDialogTest, EnterEscAndTheCloseBoxEndTheLoopAndDestroyWindowRunsEachTime)
{
    const EndingCase cases[] = {
        {"enter", [] { kodrin::ui::PressKeys("enter"); }, IDOK, 1, 0},
        {"esc", [] { kodrin::ui::PressKeys("esc"); }, IDCANCEL, 0, 1},
        {"close box", [] { kodrin::ui::ClickAt(CloseBoxPoint(ActiveDialog())); }, IDCANCEL, 0, 1},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCountingDialog dialog;
        HWND shown = nullptr;
        IdleSteps steps({[&] {
            shown = dialog.m_hWnd;
            EXPECT_TRUE(::IsWindowVisible(shown));
            c.end();
        }});
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(steps.Done(), 1u);
        EXPECT_EQ(dialog.m_initCalls, 1);
        EXPECT_EQ(dialog.m_okCalls, c.ok);
        EXPECT_EQ(dialog.m_cancelCalls, c.cancel);
        EXPECT_EQ(dialog.m_destroyCalls, 1);
        EXPECT_TRUE(dialog.m_aliveAtDestroy);
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        EXPECT_FALSE(::IsWindow(shown));
    }
}

TEST_F(MfcDialogTest, TheOwnerIsDisabledWhileTheDialogRuns)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0,
        400, 300, nullptr, nullptr));
    CCountingDialog dialog(&owner);
    IdleSteps steps({[&] {
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(::GetWindow(dialog.m_hWnd, GW_OWNER), owner.m_hWnd);
        kodrin::ui::PressKeys("esc");
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(MfcDialogTest, ANestedDialogReturnsToItsParentsLoop)
{
    CCountingDialog inner;
    CCountingDialog outer;
    outer.m_nested = &inner;
    IdleSteps steps({
        // The command, not a click: a clicked push button would stay the default for Enter.
        [&] { outer.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_NESTED, BN_CLICKED)); },
        [&] {
            // The inner dialog runs over the outer one, which takes no input meanwhile.
            EXPECT_EQ(ActiveDialog(), inner.m_hWnd);
            EXPECT_EQ(::GetWindow(inner.m_hWnd, GW_OWNER), outer.m_hWnd);
            EXPECT_FALSE(outer.IsWindowEnabled());
            kodrin::ui::PressKeys("esc");
        },
        [&] {
            EXPECT_EQ(inner.m_destroyCalls, 1);
            EXPECT_TRUE(outer.IsWindowEnabled());
            EXPECT_EQ(ActiveDialog(), outer.m_hWnd);
            kodrin::ui::PressKeys("enter");
        },
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(steps.Done(), 3u);
    EXPECT_EQ(outer.m_nestedResult, IDCANCEL);
    EXPECT_EQ(outer.m_destroyCalls, 1);
}

TEST_F(MfcDialogTest, EndDialogInOnInitDialogSkipsTheLoop)
{
    CCountingDialog dialog;
    dialog.m_endInInit = 7;
    kodrin::ui::ScopedIdleHook never([] {
        ADD_FAILURE() << "the loop ran";
        kodrin::ui::PressKeys("esc");
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.m_destroyCalls, 1);
    EXPECT_TRUE(dialog.m_aliveAtDestroy);
}

TEST_F(MfcDialogTest, AMissingTemplateGivesMinusOneAndNoWindow)
{
    CCountingDialog dialog(nullptr, 999);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.m_initCalls, 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(MfcDialogTest, TheTemplateComesFromTheCurrentModulesResources)
{
    HMODULE module = LoadLibraryA(MFCTEST_APP_PATH);
    ASSERT_TRUE(module);
    auto runDialog = reinterpret_cast<INT_PTR (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "MfcTestRunDialog")));
    CString caption;
    IdleSteps steps({[&] {
        char text[64] = {};
        GetWindowTextA(GetActiveWindow(), text, sizeof text);
        caption = text;
        kodrin::ui::PressKeys("esc");
    }});
    EXPECT_EQ(runDialog(), IDCANCEL);
    EXPECT_EQ(caption, "Module Dialog");
    // The program's own resources have no such template.
    CDialog notHere(200);
    EXPECT_EQ(notHere.DoModal(), -1);
    FreeLibrary(module);
}

TEST_F(MfcDialogTest, ADialogThatDidNotPlaceItselfIsCentredOnTheScreen)
{
    CCountingDialog dialog;
    CRect placed;
    IdleSteps steps({[&] {
        dialog.GetWindowRect(&placed);
        kodrin::ui::PressKeys("esc");
    }});
    dialog.DoModal();
    CPoint center = placed.CenterPoint();
    EXPECT_NEAR(center.x, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR(center.y, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

TEST_F(MfcDialogTest, AModelessDialogLivesUntilItIsDestroyed)
{
    CCountingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_BASIC));
    EXPECT_EQ(dialog.m_initCalls, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_hWnd), &dialog);
    HWND hwnd = dialog.m_hWnd;
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

} // namespace
