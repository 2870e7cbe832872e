// Tools > Customize: a check box for each add-in there is. Checking one loads it at once and at
// every start after; clearing one unloads it. What could not be done is said under the list.
#pragma once

#include "AddInManager.h"

#include <windows.h>

#include <vector>

class CAddInsDialog {
public:
    explicit CAddInsDialog(IAddInManager& manager)
        : m_manager(manager)
    {
    }

    void Run(HWND owner);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit(HWND dialog);
    void OnClicked(HWND dialog, UINT id);

    IAddInManager& m_manager;
    std::vector<CAddInChoice> m_choices;
};
