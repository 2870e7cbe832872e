// MessageBox: each button set answered by a click and by keys, the default button, the icon and the
// text's line breaks; and on stderr when there is no display.
#include "dialog_support.h"

using namespace usertest;
using namespace kodrin::ui;

namespace {

using MessageBoxTest = UiTest;

struct Answer {
    const char* what;
    UINT type;
    std::vector<std::string> keys; // pressed in turn, each at a later idle moment
    const char* click; // a button to click after the keys, or null
    int result;
};

class MessageBoxAnswers : public UiTest, public testing::WithParamInterface<Answer> { };

TEST_P(MessageBoxAnswers, Answer)
{
    const Answer& a = GetParam();
    Script script;
    for (const std::string& k : a.keys)
        script.Then([k] { ASSERT_TRUE(PressKeys(k)); });
    if (a.click)
        script.Then([&] {
            HWND box = GetActiveWindow();
            HWND button = FindByText(a.click, box);
            ASSERT_TRUE(button) << a.click;
            Click(button);
        });
    script.Install();
    EXPECT_EQ(MessageBoxA(nullptr, "Question?", "Caption", a.type), a.result);
    EXPECT_TRUE(script.Finished());
}

INSTANTIATE_TEST_SUITE_P(Sets, MessageBoxAnswers,
    testing::Values(Answer {"OkByEnter", MB_OK, {"enter"}, nullptr, IDOK},
        Answer {"OkByEscape", MB_OK, {"esc"}, nullptr, IDOK}, Answer {"OkByClick", MB_OK, {}, "OK", IDOK},
        Answer {"OkCancelEnterIsOk", MB_OKCANCEL, {"enter"}, nullptr, IDOK},
        Answer {"OkCancelEscapeIsCancel", MB_OKCANCEL, {"esc"}, nullptr, IDCANCEL},
        Answer {"OkCancelSecondDefault", MB_OKCANCEL | MB_DEFBUTTON2, {"enter"}, nullptr, IDCANCEL},
        Answer {"OkCancelClickCancel", MB_OKCANCEL, {}, "Cancel", IDCANCEL},
        Answer {"YesNoEnterIsYes", MB_YESNO, {"enter"}, nullptr, IDYES},
        Answer {"YesNoEscapeDoesNothing", MB_YESNO, {"esc", "n"}, nullptr, IDNO},
        Answer {"YesNoAltY", MB_YESNO | MB_DEFBUTTON2, {"alt+y"}, nullptr, IDYES},
        Answer {"YesNoCancelQuestionDefaultNo", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {"enter"},
            nullptr, IDNO},
        Answer {"YesNoCancelEscape", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {"esc"}, nullptr,
            IDCANCEL},
        Answer {"YesNoCancelClickYes", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {}, "&Yes", IDYES},
        Answer {
            "YesNoCancelTabThenEnter", MB_YESNOCANCEL | MB_DEFBUTTON2, {"tab", "enter"}, nullptr, IDCANCEL},
        Answer {"RetryCancelEnter", MB_RETRYCANCEL, {"enter"}, nullptr, IDRETRY},
        Answer {"RetryCancelEscape", MB_RETRYCANCEL, {"esc"}, nullptr, IDCANCEL}),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.what); });

TEST_F(MessageBoxTest, ShowsTheCaptionTheLinesAndTheIcon)
{
    const char* text
        = "Text buffer has been modified !\nKodrin needs to save the file,\nbut it may be read only !";
    HWND box = nullptr;
    int textHeight = 0, lineHeight = 0;
    bool hasIcon = false;
    Script script;
    script.Then([&] {
        box = GetActiveWindow();
        char caption[64];
        GetWindowTextA(box, caption, sizeof caption);
        EXPECT_STREQ(caption, "Kodrin");
        HWND label = FindByText(text, box);
        ASSERT_TRUE(label);
        RECT r;
        GetClientRect(label, &r);
        textHeight = r.bottom;
        HDC hdc = GetDC(label);
        SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
        TEXTMETRICA tm;
        GetTextMetricsA(hdc, &tm);
        lineHeight = tm.tmHeight;
        ReleaseDC(label, hdc);
        for (HWND c : FindAll({"Static", nullptr, -1, box}))
            hasIcon |= (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON
                && SendMessageA(c, STM_GETICON, 0, 0) != 0;
        // The question mark is drawn: the icon's pixels are not all the dialog's face.
        RECT client;
        GetClientRect(box, &client);
        EXPECT_LT(CountClientPixels(box, GetSysColor(COLOR_3DFACE)), client.right * client.bottom);
        PressKeys("esc");
    });
    script.Install();
    EXPECT_EQ(
        MessageBoxA(nullptr, text, "Kodrin", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_GE(textHeight, 3 * lineHeight) << "three lines";
    EXPECT_LT(textHeight, 4 * lineHeight);
    EXPECT_TRUE(hasIcon);
    ASSERT_FALSE(Beeps().empty());
    EXPECT_EQ(Beeps().front(), static_cast<UINT>(MB_ICONQUESTION)) << "the box sounds its kind";
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileTheBoxIsUp)
{
    HWND owner = CreateRecorder(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
    bool enabledDuring = true;
    Script script;
    script.Then([&] {
        enabledDuring = IsWindowEnabled(owner) != 0;
        PressKeys("enter");
    });
    script.Install();
    EXPECT_EQ(MessageBoxA(owner, "Sorry your active document is not a text document !", "Kodrin",
                  MB_OK | MB_ICONINFORMATION),
        IDOK);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST(MessageBoxWithoutDisplay, WritesToStderrAndReturnsTheDefaultButton)
{
    kodrin::SetDisplay(nullptr);
    struct Case {
        UINT type;
        int result;
    } cases[] = {{MB_OK, IDOK}, {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNO | MB_DEFBUTTON3, IDYES}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int r = MessageBoxA(nullptr, "first line\nsecond line", "Kodrin", c.type);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result);
        EXPECT_NE(err.find("Kodrin"), std::string::npos);
        EXPECT_NE(err.find("first line\nsecond line"), std::string::npos);
    }
}

} // namespace
