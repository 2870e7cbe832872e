// A program that loads comctl32 itself, as the studio does through an add-in, and lets it go again:
// the module's window classes go with it and are there again with the next load, working.
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commctrl.h>

#include "ui_fixture.h"

namespace {

using ModuleUnloadTest = usertest::UiTest;

bool TabClassRegistered()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    return GetClassInfoExA(nullptr, WC_TABCONTROLA, &wc) != FALSE;
}

TEST_F(ModuleUnloadTest, TheTabControlClassGoesWithTheModuleAndWorksAfterTheNextLoad)
{
    ASSERT_FALSE(TabClassRegistered()) << "this program must not link comctl32";
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        HMODULE module = LoadLibraryA(COMCTL32_PATH);
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(TabClassRegistered());
        HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 60, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(tab, nullptr);
        char text[] = "Colors";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
        EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 1);
        kodrin::ui::ProcessPending();
        DestroyWindow(tab);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_FALSE(TabClassRegistered()) << "a class outlived its module";
    }
}

} // namespace
