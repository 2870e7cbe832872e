#include "ScriptRunner.h"

#include "MainFrame.h"
#include "TextDocument.h"
#include "resource.h"

#include <kodrin_trace.h>
#include <kodrin_ui.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <strings.h>

using studio::script::Command;
using studio::script::Verb;

CScriptRunner* CScriptRunner::s_running = nullptr;

namespace {

std::string TextOf(HWND hwnd)
{
    char text[1024];
    int length = GetWindowTextA(hwnd, text, sizeof text);
    return std::string(text, static_cast<size_t>(length > 0 ? length : 0));
}

// "&Open" reads as "Open"; "&&" stays one "&".
std::string WithoutMnemonics(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

std::string ClassOf(HWND hwnd)
{
    char name[64];
    int length = GetClassNameA(hwnd, name, sizeof name);
    return std::string(name, static_cast<size_t>(length > 0 ? length : 0));
}

} // namespace

CScriptRunner::CScriptRunner(
    std::string scriptName, std::vector<Command> commands, CMainFrame& frame, CStudio& studio)
    : m_name(std::move(scriptName))
    , m_commands(std::move(commands))
    , m_frame(frame)
    , m_studio(studio)
{
}

CScriptRunner::~CScriptRunner()
{
    if (s_running == this) {
        kodrin::ui::SetIdleHook(nullptr);
        if (m_timer)
            KillTimer(nullptr, m_timer);
        s_running = nullptr;
    }
}

bool CScriptRunner::Check(std::string& error) const
{
    for (const Command& command : m_commands) {
        if (command.verb != Verb::Key)
            continue;
        for (const std::string& chord : command.keys) {
            UINT vk = 0, modifiers = 0;
            if (!kodrin::ui::ParseKeyChord(chord, &vk, &modifiers)) {
                error = m_name + ":" + std::to_string(command.line) + ": " + command.source
                    + ": no key is called \"" + chord + "\"";
                return false;
            }
        }
    }
    return true;
}

void CScriptRunner::Start()
{
    s_running = this;
    if (kodrin::ui::Headless()) {
        kodrin::ui::SetIdleHook([this] { Step(); });
        return;
    }
    // A real display has no idle hook: a timer looks for the moments when nothing is waiting.
    m_timer = SetTimer(nullptr, 0, 20, OnTimer);
}

void CALLBACK CScriptRunner::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_running && GetQueueStatus(QS_ALLINPUT) == 0)
        s_running->Step();
}

void CScriptRunner::Step()
{
    if (m_failed)
        return;
    if (!m_tracedPaint) {
        // The first time the studio waits, every window has been painted: benchmarks time this.
        m_tracedPaint = true;
        TracePaint();
    }
    if (m_next >= m_commands.size()) {
        // Without a display of its own the studio would wait for ever: the script's end is its end.
        if (kodrin::ui::Headless()) {
            kodrin::ui::SetIdleHook(nullptr);
            PostQuitMessage(0);
        }
        return;
    }
    const Command& command = m_commands[m_next++];
    try {
        Run(command);
    } catch (const std::bad_alloc&) {
        Fail(command, "there is not enough memory for it");
    }
}

void CScriptRunner::TracePaint()
{
    static kodrin::TraceChannel paint("paint");
    KODRIN_TRACE(paint, "studio");
}

void CScriptRunner::Fail(const Command& command, const std::string& why)
{
    std::fprintf(
        stderr, "%s:%d: %s: %s\n", m_name.c_str(), command.line, command.source.c_str(), why.c_str());
    std::fflush(stderr);
    // No further line runs. WM_QUIT ends every modal loop on its way out, so the studio shuts down
    // as it does after the last line: add-ins disconnected and every object released.
    m_failed = true;
    PostQuitMessage(1);
}

HWND CScriptRunner::ActiveWindow() const
{
    HWND active = GetActiveWindow();
    return active ? active : m_frame.Hwnd();
}

HWND CScriptRunner::FindControl(HWND within, const std::string& text, int id) const
{
    if (id >= 0)
        return kodrin::ui::FindById(id, within);
    kodrin::ui::WindowQuery query;
    query.within = within;
    std::vector<HWND> all = kodrin::ui::FindAll(query);
    for (HWND hwnd : all) {
        if (TextOf(hwnd) == text)
            return hwnd;
    }
    for (HWND hwnd : all) {
        if (WithoutMnemonics(TextOf(hwnd)) == text)
            return hwnd;
    }
    return nullptr;
}

void CScriptRunner::Run(const Command& command)
{
    CDocument* active = m_studio.Active();
    // Input is given through the headless display; a real one takes only the user's.
    bool input = command.verb == Verb::Type || command.verb == Verb::Key || command.verb == Verb::Click
        || command.verb == Verb::Answer;
    if (input && !kodrin::ui::Headless())
        return Fail(command, "input can be given only on a headless display (--headless)");
    switch (command.verb) {
    case Verb::Open: {
        std::string error;
        if (!m_frame.OpenFile(command.text, error))
            return Fail(command, error);
        return;
    }
    case Verb::New:
        m_frame.NewDocument();
        return;
    case Verb::Type:
        kodrin::ui::TypeText(command.text);
        return;
    case Verb::Key:
        for (const std::string& chord : command.keys)
            kodrin::ui::PressKeys(chord);
        return;
    case Verb::Click: {
        HWND target = FindControl(ActiveWindow(), command.text, command.id);
        if (!target)
            return Fail(command,
                "the active window \"" + TextOf(ActiveWindow()) + "\" has no control " + command.text);
        kodrin::ui::Click(target);
        return;
    }
    case Verb::Select: {
        HWND target = FindControl(ActiveWindow(), std::string(), command.id);
        if (!target)
            return Fail(command, "the active window has no control #" + std::to_string(command.id));
        std::string kind = ClassOf(target);
        bool list = strcasecmp(kind.c_str(), "ListBox") == 0;
        bool combo = strcasecmp(kind.c_str(), "ComboBox") == 0;
        if (!list && !combo)
            return Fail(command,
                "control #" + std::to_string(command.id) + " (" + kind + ") is not a list or combo box");
        UINT count = list ? LB_GETCOUNT : CB_GETCOUNT;
        if (command.number >= SendMessageA(target, count, 0, 0))
            return Fail(command, "the list has no item " + std::to_string(command.number));
        SendMessageA(target, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(command.number), 0);
        // What a click on the item tells the list's owner: a list box tells only with LBS_NOTIFY.
        bool notifies = !list || (GetWindowLongA(target, GWL_STYLE) & LBS_NOTIFY);
        WORD notification = list ? LBN_SELCHANGE : CBN_SELCHANGE;
        if (notifies)
            SendMessageA(GetParent(target), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), notification),
                reinterpret_cast<LPARAM>(target));
        return;
    }
    case Verb::Run:
        if (!m_studio.Commands().Find(command.text))
            return Fail(command, "no add-in has added the command " + command.text);
        // Run from the message loop, as a button's click runs it, so that its dialogs get this script.
        m_frame.PostCommand(command.text);
        return;
    case Verb::Answer: {
        HWND box = ActiveWindow();
        HWND button = box != m_frame.Hwnd() ? FindControl(box, command.text, -1) : nullptr;
        if (!button || strcasecmp(ClassOf(button).c_str(), "Button") != 0)
            return Fail(command, "no open message box has a button " + command.text);
        kodrin::ui::Click(button);
        return;
    }
    case Verb::Snapshot: {
        std::string error;
        bool saved = command.flag ? kodrin::ui::SaveWindowPng(ActiveWindow(), command.text, &error)
                                  : kodrin::ui::SaveScreenPng(command.text, &error);
        if (!saved)
            return Fail(command, "the snapshot was not saved: " + error);
        return;
    }
    case Verb::ExpectCaret: {
        if (!active || active->GetKind() != CDocument::Kind::Text)
            return Fail(command, "the active window holds no text document");
        TextPosition caret = static_cast<CTextDocument*>(active)->Caret();
        bool same
            = caret.line + 1 == command.number && (command.column == 0 || caret.column + 1 == command.column);
        if (!same)
            return Fail(command,
                "the caret is on line " + std::to_string(caret.line + 1) + ", column "
                    + std::to_string(caret.column + 1));
        return;
    }
    case Verb::ExpectModified:
        if (!active)
            return Fail(command, "no document is open");
        if (active->IsModified() != command.flag)
            return Fail(command,
                std::string("the document ") + active->Name() + (active->IsModified() ? " has" : " has no")
                    + " unsaved changes");
        return;
    case Verb::ExpectWindow: {
        std::string title = TextOf(ActiveWindow());
        if (title != command.text)
            return Fail(command, "the active window is \"" + title + "\"");
        return;
    }
    case Verb::ExpectText: {
        HWND target = FindControl(ActiveWindow(), std::string(), command.id);
        if (!target)
            return Fail(command, "the active window has no control #" + std::to_string(command.id));
        std::string text = TextOf(target);
        if (text != command.text)
            return Fail(command, "control #" + std::to_string(command.id) + " says \"" + text + "\"");
        return;
    }
    case Verb::ExpectDocument: {
        std::string name = active ? active->Name() : std::string("none");
        if (name != command.text)
            return Fail(command, "the active document is " + name);
        return;
    }
    case Verb::Quit:
        PostMessageA(m_frame.Hwnd(), WM_CLOSE, 0, 0);
        return;
    }
}
