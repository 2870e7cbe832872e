// A program that loads comdlg32 itself, as the studio does through an add-in, and lets it go again:
// the colour dialog's control classes go with the module, and the next load's dialog works.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commdlg.h>

#include "colordlg.h"
#include "ui_fixture.h"

#include <kodrin_ui.h>

namespace {

using ModuleUnloadTest = usertest::UiTest;

const char* const kClasses[]
    = {"ComDlg32ColorBoxes", "ComDlg32ColorSpectrum", "ComDlg32ColorLuminance", "ComDlg32ColorSample"};

int RegisteredClasses()
{
    int count = 0;
    for (const char* name : kClasses) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        count += GetClassInfoExA(nullptr, name, &wc) ? 1 : 0;
    }
    return count;
}

TEST_F(ModuleUnloadTest, TheColourDialogsClassesGoWithTheModuleAndItWorksAfterTheNextLoad)
{
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        HMODULE module = LoadLibraryA(COMDLG32_PATH);
        ASSERT_NE(module, nullptr);
        auto choose = reinterpret_cast<BOOL(WINAPI*)(LPCHOOSECOLORA)>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "ChooseColorA")));
        ASSERT_NE(choose, nullptr);
        COLORREF custom[16] = {};
        CHOOSECOLORA cc = {};
        cc.lStructSize = sizeof cc;
        cc.lpCustColors = custom;
        cc.rgbResult = RGB(1, 2, 3);
        cc.Flags = CC_RGBINIT | CC_FULLOPEN;
        int red = -1;
        kodrin::ui::ScopedIdleHook hook([&] {
            HWND dialog = GetActiveWindow();
            BOOL ok = FALSE;
            red = static_cast<int>(GetDlgItemInt(dialog, COLOR_RED, &ok, FALSE));
            kodrin::ui::Click(GetDlgItem(dialog, IDOK));
        });
        EXPECT_TRUE(choose(&cc));
        EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
        EXPECT_EQ(red, 1);
        EXPECT_EQ(RegisteredClasses(), 4);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_EQ(RegisteredClasses(), 0) << "a class outlived its module";
    }
}

} // namespace
