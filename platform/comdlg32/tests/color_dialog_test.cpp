// The colour dialog: the colour a click or the fields choose comes back on OK and not on Cancel,
// CC_RGBINIT chooses the first colour, the fields follow each other, custom colours are added, and
// the right half opens as the flags say.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commdlg.h>

#include "colordlg.h"
#include "ui_fixture.h"

#include <kodrin_ui.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace usertest;

namespace {

using kodrin::ui::PressKeys;

// Plays the user's part while the dialog runs: one step whenever the program runs out of input.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps)
        : m_steps(std::move(steps))
    {
        kodrin::ui::SetIdleHook([this] {
            if (m_next < m_steps.size()) {
                m_steps[m_next++]();
                return;
            }
            ADD_FAILURE() << "the dialog is still open after the last step";
            PostMessageA(Dialog(), WM_COMMAND, IDCANCEL, 0);
        });
    }
    ~Script() { kodrin::ui::SetIdleHook(nullptr); }

    static HWND Dialog() { return GetActiveWindow(); }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
};

HWND Item(int id)
{
    return GetDlgItem(Script::Dialog(), id);
}

int Field(int id)
{
    BOOL ok = FALSE;
    UINT value = GetDlgItemInt(Script::Dialog(), id, &ok, FALSE);
    return ok ? static_cast<int>(value) : -1;
}

// Replaces a field's text by typing, as the user does after selecting it all.
void Type(int id, const char* text)
{
    SetFocus(Item(id));
    SendMessageA(Item(id), EM_SETSEL, 0, -1);
    kodrin::ui::TypeText(text);
}

void ClickBox(int grid, int index, int count)
{
    HWND boxes = Item(grid);
    RECT r;
    GetClientRect(boxes, &r);
    int rows = count / 8;
    int w = r.right / 8;
    int h = r.bottom / rows;
    kodrin::ui::ClickAt(ClientPoint(boxes, (index % 8) * w + w / 2, (index / 8) * h + h / 2));
}

void Press(int id)
{
    kodrin::ui::Click(Item(id));
}

struct Chooser {
    explicit Chooser(DWORD flags = 0, COLORREF initial = 0)
    {
        for (COLORREF& c : custom)
            c = RGB(255, 255, 255);
        cc.lStructSize = sizeof cc;
        cc.rgbResult = initial;
        cc.lpCustColors = custom;
        cc.Flags = flags;
    }
    COLORREF custom[16];
    CHOOSECOLORA cc = {};
};

using ColorDialogTest = UiTest;

TEST_F(ColorDialogTest, OkGivesTheBasicColourClicked)
{
    struct Case {
        int box;
        COLORREF color;
    } cases[] = {{0, RGB(255, 128, 128)}, {8, RGB(255, 0, 0)}, {28, RGB(0, 0, 255)}, {45, RGB(192, 192, 192)},
        {47, RGB(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Chooser run;
        Script script({[&] { ClickBox(COLOR_BOX1, c.box, 48); }, [&] { Press(IDOK); }});
        EXPECT_TRUE(ChooseColorA(&run.cc));
        EXPECT_EQ(run.cc.rgbResult, c.color);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
}

TEST_F(ColorDialogTest, CancelChangesNothing)
{
    Chooser run(CC_RGBINIT | CC_FULLOPEN, RGB(10, 20, 30));
    Script script({
        [&] { ClickBox(COLOR_BOX1, 8, 48); },
        [&] { Press(COLOR_ADD); },
        [&] { Press(IDCANCEL); },
    });
    EXPECT_FALSE(ChooseColorA(&run.cc));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no failure";
    EXPECT_EQ(run.cc.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(run.custom[0], RGB(255, 255, 255));
}

TEST_F(ColorDialogTest, EscAndTheCloseBoxCancelToo)
{
    for (auto end : std::vector<std::function<void()>> {
             [] { PressKeys("esc"); }, [] { PostMessageA(Script::Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }}) {
        Chooser run(CC_RGBINIT, RGB(1, 2, 3));
        Script script({[&] { ClickBox(COLOR_BOX1, 3, 48); }, end});
        EXPECT_FALSE(ChooseColorA(&run.cc));
        EXPECT_EQ(run.cc.rgbResult, RGB(1, 2, 3));
    }
}

TEST_F(ColorDialogTest, RgbInitChoosesTheFirstColour)
{
    struct Case {
        DWORD flags;
        COLORREF given;
        COLORREF shown;
    } cases[] = {
        {CC_RGBINIT, RGB(0, 128, 255), RGB(0, 128, 255)}, // a basic colour
        {CC_RGBINIT, RGB(1, 2, 3), RGB(1, 2, 3)}, // any other
        {0, RGB(0, 128, 255), RGB(0, 0, 0)}, // without the flag, black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.given << " " << c.flags);
        Chooser run(c.flags | CC_FULLOPEN, c.given);
        std::vector<int> fields;
        Script script({[&] {
            for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE})
                fields.push_back(Field(id));
            PressKeys("enter");
        }});
        EXPECT_TRUE(ChooseColorA(&run.cc));
        EXPECT_EQ(run.cc.rgbResult, c.shown);
        EXPECT_EQ(fields, (std::vector<int> {GetRValue(c.shown), GetGValue(c.shown), GetBValue(c.shown)}));
    }
}

TEST_F(ColorDialogTest, TheInitialBasicColourIsMarkedAndTheFieldsShowItsHls)
{
    Chooser run(CC_RGBINIT | CC_FULLOPEN, RGB(0, 128, 255));
    std::vector<int> hls;
    COLORREF frame = 0, plain = 0;
    Script script({[&] {
        for (int id : {COLOR_HUE, COLOR_SAT, COLOR_LUM})
            hls.push_back(Field(id));
        // The chosen box (the sixth of the first row) has a black frame; the others do not.
        HWND boxes = Item(COLOR_BOX1);
        RECT r;
        GetClientRect(boxes, &r);
        int w = r.right / 8;
        frame = kodrin::ui::ClientPixel(boxes, 5 * w + 2, r.bottom / 12);
        plain = kodrin::ui::ClientPixel(boxes, 4 * w + 2, r.bottom / 12);
        PressKeys("esc");
    }});
    ChooseColorA(&run.cc);
    EXPECT_EQ(hls, (std::vector<int> {140, 240, 120}));
    EXPECT_EQ(frame, RGB(0, 0, 0));
    EXPECT_NE(plain, RGB(0, 0, 0));
}

TEST_F(ColorDialogTest, TypedRgbComesBackAndTheHlsFieldsFollow)
{
    Chooser run(CC_FULLOPEN);
    std::vector<int> hls;
    Script script({
        [&] { Type(COLOR_RED, "0"); },
        [&] { Type(COLOR_GREEN, "128"); },
        [&] { Type(COLOR_BLUE, "255"); },
        [&] {
            for (int id : {COLOR_HUE, COLOR_SAT, COLOR_LUM})
                hls.push_back(Field(id));
            Press(IDOK);
        },
    });
    EXPECT_TRUE(ChooseColorA(&run.cc));
    EXPECT_EQ(run.cc.rgbResult, RGB(0, 128, 255));
    EXPECT_EQ(hls, (std::vector<int> {140, 240, 120}));
}

TEST_F(ColorDialogTest, TypedHlsGivesItsColourAndTheRgbFieldsFollow)
{
    Chooser run(CC_FULLOPEN);
    std::vector<int> rgb;
    Script script({
        [&] { Type(COLOR_LUM, "120"); },
        [&] { Type(COLOR_SAT, "240"); },
        [&] { Type(COLOR_HUE, "80"); },
        [&] {
            for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE})
                rgb.push_back(Field(id));
            Press(IDOK);
        },
    });
    EXPECT_TRUE(ChooseColorA(&run.cc));
    EXPECT_EQ(run.cc.rgbResult, RGB(0, 255, 0));
    EXPECT_EQ(rgb, (std::vector<int> {0, 255, 0}));
}

TEST_F(ColorDialogTest, AFieldPastItsScaleIsCutToTheLargestValue)
{
    Chooser run(CC_FULLOPEN);
    std::vector<int> fields;
    Script script({
        [&] { Type(COLOR_RED, "300"); },
        [&] { Type(COLOR_SAT, "999"); },
        [&] {
            fields = {Field(COLOR_RED), Field(COLOR_SAT)};
            Press(IDOK);
        },
    });
    ChooseColorA(&run.cc);
    EXPECT_EQ(fields, (std::vector<int> {255, 240}));
}

TEST_F(ColorDialogTest, TheSpectrumAndTheLuminanceBarChooseByClick)
{
    // Mid grey keeps its luminance when the spectrum's top left (hue 0, full saturation) is clicked.
    Chooser run(CC_RGBINIT | CC_FULLOPEN, RGB(128, 128, 128));
    COLORREF afterSpectrum = 0;
    Script script({
        [&] {
            // Inside its two-pixel frame.
            kodrin::ui::ClickAt(ClientPoint(Item(COLOR_RAINBOW), 2, 2));
        },
        [&] {
            afterSpectrum = RGB(Field(COLOR_RED), Field(COLOR_GREEN), Field(COLOR_BLUE));
            kodrin::ui::ClickAt(ClientPoint(Item(COLOR_LUMSCROLL), 4, 2));
        },
        [&] { Press(IDOK); },
    });
    EXPECT_TRUE(ChooseColorA(&run.cc));
    EXPECT_EQ(afterSpectrum, RGB(255, 0, 0));
    EXPECT_EQ(run.cc.rgbResult, RGB(255, 255, 255)) << "the top of the bar is full luminance";
}

TEST_F(ColorDialogTest, AddToCustomColorsFillsTheBoxesInTurnAndOkGivesThemBack)
{
    Chooser run(CC_FULLOPEN);
    COLORREF shown = 0;
    Script script({
        [&] { ClickBox(COLOR_BOX1, 8, 48); },
        [&] { Press(COLOR_ADD); },
        [&] { ClickBox(COLOR_BOX1, 28, 48); },
        [&] { Press(COLOR_ADD); },
        [&] {
            // The first custom box now shows red.
            HWND boxes = Item(COLOR_CUSTOM1);
            RECT r;
            GetClientRect(boxes, &r);
            shown = kodrin::ui::ClientPixel(boxes, r.right / 16, r.bottom / 4);
            // A custom box clicked is the one the next colour goes into.
            ClickBox(COLOR_CUSTOM1, 9, 16);
        },
        [&] { Type(COLOR_RED, "7"); },
        [&] { Press(COLOR_ADD); },
        [&] { Press(IDOK); },
    });
    EXPECT_TRUE(ChooseColorA(&run.cc));
    EXPECT_EQ(shown, RGB(255, 0, 0));
    EXPECT_EQ(run.custom[0], RGB(255, 0, 0));
    EXPECT_EQ(run.custom[1], RGB(0, 0, 255));
    EXPECT_EQ(run.custom[9], RGB(7, 255, 255));
    EXPECT_EQ(run.custom[2], RGB(255, 255, 255));
}

TEST_F(ColorDialogTest, ACustomColourGivenIsChosenByClick)
{
    Chooser run;
    run.custom[3] = RGB(12, 34, 56);
    Script script({[&] { ClickBox(COLOR_CUSTOM1, 3, 16); }, [&] { Press(IDOK); }});
    EXPECT_TRUE(ChooseColorA(&run.cc));
    EXPECT_EQ(run.cc.rgbResult, RGB(12, 34, 56));
}

TEST_F(ColorDialogTest, DefineCustomColorsOpensTheRightHalfAsTheFlagsAllow)
{
    struct Case {
        DWORD flags;
        bool openAtStart;
        bool canOpen;
    } cases[] = {{0, false, true}, {CC_FULLOPEN, true, false}, {CC_PREVENTFULLOPEN, false, false},
        {CC_FULLOPEN | CC_PREVENTFULLOPEN, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Chooser run(c.flags);
        bool spectrumAtStart = false, mixEnabled = false, spectrumAfter = false;
        int widthAtStart = 0, widthAfter = 0;
        auto width = [] {
            RECT r;
            GetWindowRect(Script::Dialog(), &r);
            return static_cast<int>(r.right - r.left);
        };
        Script script({
            [&] {
                spectrumAtStart = IsWindowVisible(Item(COLOR_RAINBOW));
                mixEnabled = IsWindowEnabled(Item(COLOR_MIX));
                widthAtStart = width();
                Press(COLOR_MIX);
            },
            [&] {
                spectrumAfter = IsWindowVisible(Item(COLOR_RAINBOW));
                widthAfter = width();
                PressKeys("esc");
            },
        });
        ChooseColorA(&run.cc);
        EXPECT_EQ(spectrumAtStart, c.openAtStart);
        EXPECT_EQ(mixEnabled, c.canOpen);
        if (c.canOpen) {
            EXPECT_TRUE(spectrumAfter);
            EXPECT_GT(widthAfter, widthAtStart + widthAtStart / 2);
        } else {
            EXPECT_EQ(widthAfter, widthAtStart);
        }
    }
}

// The room a label has in its control: a push button keeps its raised edge, a static all of it.
int LabelRoom(HWND control)
{
    RECT r;
    GetClientRect(control, &r);
    char kind[32] = "";
    GetClassNameA(control, kind, sizeof kind);
    return strcmp(kind, "Button") == 0 ? r.right - 4 : r.right;
}

TEST_F(ColorDialogTest, EveryLabelFitsItsControl)
{
    Chooser run(CC_FULLOPEN);
    int labels = 0;
    std::vector<std::string> clipped;
    Script script({[&] {
        for (HWND c = GetWindow(Script::Dialog(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char kind[32] = "", text[128] = "";
            GetClassNameA(c, kind, sizeof kind);
            GetWindowTextA(c, text, sizeof text);
            if (!*text || (strcmp(kind, "Static") != 0 && strcmp(kind, "Button") != 0))
                continue;
            ++labels;
            HDC dc = GetDC(c);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0)));
            RECT extent = {0, 0, 0, 0};
            DrawTextA(dc, text, -1, &extent, DT_CALCRECT | DT_SINGLELINE);
            SelectObject(dc, old);
            ReleaseDC(c, dc);
            if (extent.right > LabelRoom(c))
                clipped.push_back(text);
        }
        PressKeys("esc");
    }});
    ChooseColorA(&run.cc);
    EXPECT_EQ(labels, 13);
    EXPECT_EQ(clipped, std::vector<std::string> {});
}

TEST_F(ColorDialogTest, BadStructuresFailWithTheirReason)
{
    Chooser wrongSize;
    wrongSize.cc.lStructSize = 12;
    EXPECT_FALSE(ChooseColorA(&wrongSize.cc));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    Chooser noCustom;
    noCustom.cc.lpCustColors = nullptr;
    EXPECT_FALSE(ChooseColorA(&noCustom.cc));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));

    Chooser noHook(CC_ENABLEHOOK);
    EXPECT_FALSE(ChooseColorA(&noHook.cc));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));

    EXPECT_FALSE(ChooseColorA(nullptr));
}

TEST_F(ColorDialogTest, TheHookSeesTheStructureAtInitAndMayTakeMessages)
{
    static CHOOSECOLORA* seen = nullptr;
    static bool swallowOk = true;
    struct Hook {
        static UINT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg == WM_INITDIALOG)
                seen = reinterpret_cast<CHOOSECOLORA*>(lParam);
            return msg == WM_COMMAND && LOWORD(wParam) == IDOK && swallowOk;
        }
    };
    Chooser run(CC_ENABLEHOOK);
    run.cc.lpfnHook = Hook::Proc;
    bool stillOpen = false;
    Script script({
        [&] { Press(IDOK); },
        [&] {
            stillOpen = IsWindowVisible(Script::Dialog());
            swallowOk = false;
            Press(IDOK);
        },
    });
    EXPECT_TRUE(ChooseColorA(&run.cc));
    EXPECT_EQ(seen, &run.cc);
    EXPECT_TRUE(stillOpen) << "the hook took the first OK";
}

TEST_F(ColorDialogTest, SnapshotShowsTheOpenDialogWithItsColour)
{
    Chooser run(CC_RGBINIT | CC_FULLOPEN, RGB(0, 128, 255));
    COLORREF sample = 0, spectrumTopLeft = 0;
    std::string error;
    bool saved = false;
    Script script({[&] {
        HWND s = Item(COLOR_CURRENT);
        RECT r;
        GetClientRect(s, &r);
        sample = kodrin::ui::ClientPixel(s, r.right / 4, r.bottom / 2);
        spectrumTopLeft = kodrin::ui::ClientPixel(Item(COLOR_RAINBOW), 2, 2);
        mkdir("snapshots", 0755);
        saved = kodrin::ui::SaveWindowPng(Script::Dialog(), "snapshots/color_dialog.png", &error);
        PressKeys("esc");
    }});
    ChooseColorA(&run.cc);
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(sample, RGB(0, 128, 255));
    EXPECT_EQ(spectrumTopLeft, RGB(255, 0, 0));
}

} // namespace
