// Runs a script in the studio: each line when the studio waits for input, including inside a modal
// dialog or message box. An expectation that does not hold, or a target that is not there, ends
// the studio with status 1 and a message naming the line.
#pragma once

#include "Script.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CMainFrame;
class CStudio;

class CScriptRunner {
public:
    CScriptRunner(std::string scriptName, std::vector<studio::script::Command> commands, CMainFrame& frame,
        CStudio& studio);
    ~CScriptRunner();
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    // Checks what can be checked before the studio starts (the key names). False with the reason.
    bool Check(std::string& error) const;
    // Lines run from the next time the studio waits.
    void Start();

private:
    void Step();
    // Traces "studio" on the paint channel: every window has been painted once.
    static void TracePaint();
    void Run(const studio::script::Command& command);
    // Says why on stderr and ends the studio with status 1.
    void Fail(const studio::script::Command& command, const std::string& why);
    HWND ActiveWindow() const;
    HWND FindControl(HWND within, const std::string& text, int id) const;
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);

    std::string m_name;
    std::vector<studio::script::Command> m_commands;
    size_t m_next = 0;
    CMainFrame& m_frame;
    CStudio& m_studio;
    UINT_PTR m_timer = 0;
    bool m_tracedPaint = false;
    bool m_failed = false;
    static CScriptRunner* s_running;
};
