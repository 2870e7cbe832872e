// The fixture of the command's runs: Kodrin.so connected to the fake IDE, the outline dialog on a
// headless screen, and the current directory a fresh folder of the test's own.
#pragma once

#include "addin/tests/module_fixture.h"

#include "kodrin_test.h"

#include <kodrin_display.h>
#include <kodrin_ui.h>

#include <oleauto.h>

#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace addintest {

using fakeide::CFakeApplication;
using fakeide::CFakeDocument;
using namespace kodrin::ui;

// Ids of the outline dialog's controls.
const int LIST = 1000, COMBO = 1001, CPPH = 1007, STDAFX = 1008, BMKSAVE = 1009, BMKLOAD = 1010,
          COMMENT = 1011, REVISION = 1012;
// The text of a message box.
const int MESSAGE_TEXT = 0xFFFF;

class CommandRunTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(1024, 768));
        RegisterTypeLibraries();
        m_app = fakeide::CreateApplication();
        m_addIn = CreateAddIn();
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_EQ(m_addIn->OnConnection(m_app, VARIANT_TRUE, 1, &accepted), S_OK);
        ASSERT_EQ(accepted, VARIANT_TRUE);
        // Relative names (the bookmark folder, companions, stdafx.h) resolve against here.
        char* previous = getcwd(nullptr, 0);
        m_previousDirectory = previous;
        free(previous);
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
        m_app->m_log.Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(m_previousDirectory.c_str()), 0);
        if (m_addIn) {
            m_addIn->OnDisconnection(VARIANT_TRUE);
            m_app->m_commandDispatch->Release();
            m_app->m_commandDispatch = nullptr;
            m_addIn->Release();
        }
        m_app->Release();
        EXPECT_EQ(CanUnloadNow(), S_OK);
        kodrin::SetDisplay(nullptr);
        ModuleTest::TearDown();
    }

    // Runs the command; `act` is called each time the program waits for input, with the number of
    // that wait, until it returns false. A window still open after that is closed with Esc.
    HRESULT RunCommand(std::function<bool(int wait)> act)
    {
        int wait = 0;
        bool acting = true;
        ScopedIdleHook hook([&] {
            // After the last act, a window that is still open gets Esc at the next wait.
            if (acting) {
                acting = act(wait++);
                return;
            }
            if (GetActiveWindow())
                PressKeys("esc");
        });
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        return m_app->m_commandDispatch->Invoke(
            1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }

    // The outline dialog, when it is the window in front.
    static HWND OutlineDialog()
    {
        HWND active = GetActiveWindow();
        return active && GetDlgItem(active, LIST) ? active : nullptr;
    }

    // Clicks a control of the outline dialog once it is up.
    std::function<bool(int)> ClickInOutline(int id)
    {
        return [id](int) {
            HWND dialog = OutlineDialog();

            if (dialog)
                Click(GetDlgItem(dialog, id));
            return false;
        };
    }

    // Runs the command with a click on one of the outline dialog's buttons, answering each message
    // box that follows with Enter; returns their texts in order.
    std::vector<std::string> RunCollectingMessages(int button, HRESULT* result = nullptr)
    {
        std::vector<std::string> messages;
        bool clicked = false;
        HRESULT hr = RunCommand([&](int) {
            HWND active = GetActiveWindow();
            if (!clicked) {
                if (HWND dialog = OutlineDialog()) {
                    Click(GetDlgItem(dialog, button));
                    clicked = true;
                }
                return true;
            }
            if (HWND text = active ? GetDlgItem(active, MESSAGE_TEXT) : nullptr) {
                char buffer[4096] = "";
                GetWindowTextA(text, buffer, sizeof buffer);
                messages.push_back(buffer);
                PressKeys("enter");
            } else if (active) {
                PressKeys("esc");
            }
            return true;
        });
        if (result)
            *result = hr;
        return messages;
    }

    std::string WriteSource(const std::string& name, const std::string& text)
    {
        std::string path = m_dir.file(name);
        kodrin::test::WriteFileBytes(path, text);
        return path;
    }

    kodrin::test::TempDir m_dir;
    std::string m_previousDirectory;
    CComObject<CFakeApplication>* m_app = nullptr;
    IDSAddIn* m_addIn = nullptr;
};

} // namespace addintest
