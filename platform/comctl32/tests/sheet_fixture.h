// What the property sheet tests share: three pages from the test templates whose dialog procedure
// records every PSN_ notification, a header that shows them, and scripts that play the user's part
// while a sheet runs.
#pragma once

#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <commctrl.h>

#include "sheet_resource.h"
#include "ui_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace sheettest {

constexpr int kPageCount = 3;
constexpr int kApplyButton = 0x3021;

struct Event {
    int page;
    UINT code;
    LPARAM lParam;
    bool operator==(const Event&) const = default;
};

// What the pages do and answer; reset for every test.
struct PageBehaviour {
    bool refuseKillActive[kPageCount] = {};
    LRESULT applyAnswer[kPageCount] = {PSNRET_NOERROR, PSNRET_NOERROR, PSNRET_NOERROR};
    bool checkMarksChanged = false; // a check box click sends PSM_CHANGED
};

std::vector<Event>& Events();
PageBehaviour& Behaviour();
// The notifications of one code, as the pages that got them, in order.
std::vector<int> PagesThatGot(UINT code);

// The three test pages and a header over them.
class Sheet {
public:
    explicit Sheet(DWORD flags = 0, LPCSTR caption = "Test");
    PROPSHEETHEADERA header = {};
    PROPSHEETPAGEA pages[kPageCount] = {};
};

// The sheet of the run in progress, as its callback saw it made.
HWND Current();

// Plays its steps one at a time, each when the program has run out of input. When the steps are
// used up and the sheet is still there, the test fails and the sheet is taken away.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps);
    ~Script();
    bool Finished() const { return m_next >= m_steps.size(); }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
};

int CurrentIndex(HWND sheet);
HWND PageWindow(HWND sheet, int index);
void ClickTab(HWND sheet, int index);
void ClickButton(HWND sheet, int id);
std::string WindowText(HWND hwnd);

class SheetTest : public usertest::UiTest {
protected:
    void SetUp() override;
};

} // namespace sheettest
