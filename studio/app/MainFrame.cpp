#include "MainFrame.h"

#include "AddInsDialog.h"
#include "FileDialogs.h"
#include "ImageView.h"
#include "StudioSettings.h"
#include "TextClipboard.h"
#include "TextLayout.h"
#include "TextView.h"
#include "resource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

namespace {

const char kClassName[] = "KodrinStudioFrame";
const char kTitle[] = "Kodrin Studio";
constexpr UINT WM_STUDIO_REFRESH = WM_APP + 1;
constexpr UINT WM_STUDIO_RUN = WM_APP + 2;
constexpr UINT WM_STUDIO_REMEMBER = WM_APP + 3;

// The settings' names of what the View menu shows and hides.
const char kLineNumbers[] = "Line Numbers";
const char kStatusBar[] = "Status Bar";
const char kToolbarOption[] = "Toolbar";

std::string CurrentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string("/");
}

} // namespace

CMainFrame::CMainFrame(CStudio& studio)
    : m_studio(studio)
    , m_menu(studio, [this](UINT id) { return CommandState(id); })
    , m_toolbar([this](const std::string& text) { ShowButtonStatus(text); })
    , m_tabs(studio)
{
    m_studio.AddListener(this);
    m_studio.SetSaveQuestion([this](CDocument& document) { return AskToSave(document); });
    m_studio.SetSaveAsQuestion([this](CDocument& document) { return AskForName(document); });
    m_studio.SetReloadQuestion([this](CDocument& document) { return AskToReload(document); });
    m_studio.SetInPlaceQuestion(
        [this](CDocument&, const std::string& why) { return AskToWriteInPlace(why); });
}

CMainFrame::~CMainFrame()
{
    m_studio.RemoveListener(this);
    m_studio.SetSaveQuestion(nullptr);
    m_studio.SetSaveAsQuestion(nullptr);
    m_studio.SetReloadQuestion(nullptr);
    m_studio.SetInPlaceQuestion(nullptr);
    m_find.Close();
    m_views.clear();
    if (m_accelerators)
        DestroyAcceleratorTable(m_accelerators);
    if (m_ownGlyphs)
        DeleteObject(m_ownGlyphs);
    for (auto& [cookie, strip] : m_addInGlyphs)
        DeleteObject(strip);
}

bool CMainFrame::Create(const RECT& rect)
{
    Register(kClassName, 0, nullptr, COLOR_3DFACE);
    if (!CStudioWindow::Create(
            kClassName, 0, kTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect, nullptr, 0))
        return false;
    RECT none {0, 0, 0, 0};
    if (!m_toolbar.Create(m_hwnd, none) || !m_tabs.Create(m_hwnd, none) || !m_statusBar.Create(m_hwnd, none))
        return false;
    m_ownGlyphs = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_STUDIO_TOOLBAR));
    m_menu.Attach(m_hwnd);
    m_accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    m_showLineNumbers = CStudioSettings::ViewOption(kLineNumbers, true);
    m_showStatusBar = CStudioSettings::ViewOption(kStatusBar, true);
    m_showToolbar = CStudioSettings::ViewOption(kToolbarOption, true);
    ShowWindow(m_toolbar.Hwnd(), m_showToolbar ? SW_SHOW : SW_HIDE);
    ShowWindow(m_statusBar.Hwnd(), m_showStatusBar ? SW_SHOW : SW_HIDE);

    BuildToolbar();
    Layout();
    Refresh();
    return true;
}

bool CMainFrame::HandleKey(UINT key)
{
    if (!m_hwnd || !m_accelerators || !IsWindowEnabled(m_hwnd) || GetKeyState(VK_MENU) < 0)
        return false;
    MSG msg {m_hwnd, WM_KEYDOWN, key, 0, static_cast<DWORD>(GetMessageTime()), {0, 0}};
    // A command may close the view whose key this is, or run a dialog: it runs once the key is done.
    m_translatingKey = true;
    bool taken = TranslateAcceleratorA(m_hwnd, m_accelerators, &msg) != 0;
    m_translatingKey = false;
    return taken;
}

bool CMainFrame::PreTranslateMessage(MSG* msg)
{
    HWND dialog = m_find.Dialog();
    if (!dialog || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return false;
    // F3 and Shift+F3 find again from the dialog too.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F3 && HandleKey(VK_F3))
        return true;
    return IsDialogMessageA(dialog, msg) != FALSE;
}

// ---- Layout and refreshing -----------------------------------------------------------------------

RECT CMainFrame::ViewRect() const
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    int top = (m_showToolbar ? CToolbar::Height() : 0) + CTabStrip::Height();
    int bottom
        = std::max<int>(top, static_cast<int>(client.bottom) - (m_showStatusBar ? CStatusBar::Height() : 0));
    return RECT {0, top, client.right, bottom};
}

void CMainFrame::Layout()
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    int toolbar = m_showToolbar ? CToolbar::Height() : 0;
    MoveWindow(m_toolbar.Hwnd(), 0, 0, client.right, CToolbar::Height(), TRUE);
    MoveWindow(m_tabs.Hwnd(), 0, toolbar, client.right, CTabStrip::Height(), TRUE);
    MoveWindow(m_statusBar.Hwnd(), 0, client.bottom - CStatusBar::Height(), client.right,
        CStatusBar::Height(), TRUE);
    RECT view = ViewRect();
    for (auto& [document, window] : m_views)
        MoveWindow(window->Hwnd(), view.left, view.top, view.right - view.left, view.bottom - view.top, TRUE);
}

void CMainFrame::ScheduleRefresh()
{
    // Many changes in a row (an add-in inserting thousands of lines) make one refresh.
    if (m_refreshPosted || !m_hwnd)
        return;
    m_refreshPosted = true;
    PostMessageA(m_hwnd, WM_STUDIO_REFRESH, 0, 0);
}

void CMainFrame::Refresh()
{
    m_refreshPosted = false;
    CDocument* active = m_studio.Active();
    std::string position, modified, readOnly;
    if (active && active->GetKind() == CDocument::Kind::Text) {
        auto* text = static_cast<CTextDocument*>(active);
        TextPosition caret = text->Caret();
        int column = layout::DisplayColumn(text->Buffer().Line(caret.line), caret.column) + 1;
        position = "Ln " + std::to_string(caret.line + 1) + ", Col " + std::to_string(column);
    } else if (active) {
        const CImage& image = static_cast<CImageDocument*>(active)->Image();
        position = std::to_string(image.width) + " x " + std::to_string(image.height);
    }
    if (active && active->IsModified())
        modified = "Modified";
    if (active && active->MissingOnDisk())
        readOnly = "Deleted on disk";
    else if (active && active->IsReadOnly())
        readOnly = "Read only";
    m_statusBar.SetPane(IDC_STATUS_POSITION, position);
    m_statusBar.SetPane(IDC_STATUS_MODIFIED, modified);
    m_statusBar.SetPane(IDC_STATUS_READONLY, readOnly);
    m_statusBar.SetPane(IDC_STATUS_MESSAGE, m_message);
    std::string title = active ? std::string(kTitle) + " - " + active->Name() : std::string(kTitle);
    char current[512];
    GetWindowTextA(m_hwnd, current, sizeof current);
    if (title != current)
        SetWindowTextA(m_hwnd, title.c_str());
    m_tabs.Refresh();
}

void CMainFrame::ShowButtonStatus(const std::string& text)
{
    m_statusBar.SetPane(IDC_STATUS_MESSAGE, text.empty() ? m_message : text);
}

void CMainFrame::BuildToolbar()
{
    std::vector<CToolbarButton> buttons = {
        {ID_FILE_NEW, m_ownGlyphs, 0, "New", "New (Ctrl+N)", "Creates a new text document"},
        {ID_FILE_OPEN, m_ownGlyphs, 1, "Open", "Open (Ctrl+O)", "Opens a file"},
        {ID_FILE_SAVE, m_ownGlyphs, 2, "Save", "Save (Ctrl+S)", "Saves the active document"},
    };
    m_buttonCommands.clear();
    CCommandTable& commands = m_studio.Commands();
    for (const std::string& name : m_studio.ToolbarButtons()) {
        const CStudioCommand* command = commands.Find(name);
        if (!command || ID_ADDIN_COMMAND_FIRST + m_buttonCommands.size() > ID_ADDIN_COMMAND_LAST)
            continue;
        const CAddInRecord* addIn = commands.AddIn(command->cookie);
        HBITMAP strip = nullptr;
        if (addIn && addIn->instance) {
            auto cached = m_addInGlyphs.find(addIn->cookie);
            if (cached == m_addInGlyphs.end()) {
                strip = LoadBitmapA(addIn->instance, MAKEINTRESOURCEA(addIn->bitmapMedium));
                if (strip)
                    m_addInGlyphs[addIn->cookie] = strip;
            } else {
                strip = cached->second;
            }
        }
        if (m_buttonCommands.empty())
            buttons.push_back(CToolbarButton {}); // a separator before the add-ins' buttons
        UINT id = static_cast<UINT>(ID_ADDIN_COMMAND_FIRST + m_buttonCommands.size());
        std::string tooltip = command->tooltip.empty() ? command->name : command->tooltip;
        std::string text = command->buttonText.empty() ? command->name : command->buttonText;
        buttons.push_back(CToolbarButton {
            id, strip, static_cast<int>(command->bitmapOffset), text, tooltip, command->statusText});
        m_buttonCommands.push_back(command->name);
    }
    m_toolbar.SetButtons(std::move(buttons));
}

// ---- Views ----------------------------------------------------------------------------------------

void CMainFrame::AddView(CDocument& document)
{
    if (!m_hwnd || m_views.count(&document))
        return;
    RECT rect = ViewRect();
    std::unique_ptr<CStudioWindow> view;
    if (document.GetKind() == CDocument::Kind::Text) {
        auto text = std::make_unique<CTextView>(static_cast<CTextDocument&>(document));
        text->SetLineNumbers(m_showLineNumbers);
        if (text->Create(m_hwnd, rect))
            view = std::move(text);
    } else {
        auto image = std::make_unique<CImageView>(static_cast<CImageDocument&>(document));
        if (image->Create(m_hwnd, rect))
            view = std::move(image);
    }
    if (view)
        m_views[&document] = std::move(view);
    ScheduleRefresh();
}

HWND CMainFrame::ActiveView() const
{
    auto view = m_views.find(m_studio.Active());
    return view == m_views.end() ? nullptr : view->second->Hwnd();
}

void CMainFrame::OnDocumentOpened(CDocument& document)
{
    AddView(document);
    RememberRecent(document.Path());
}

void CMainFrame::OnDocumentSaved(CDocument& document)
{
    RememberRecent(document.Path());
}

void CMainFrame::RememberRecent(const std::string& path)
{
    // Written once the studio is idle: writing the settings is no part of showing the file.
    if (path.empty() || !m_hwnd)
        return;
    if (m_recentToRemember.empty())
        PostMessageA(m_hwnd, WM_STUDIO_REMEMBER, 0, 0);
    m_recentToRemember.push_back(path);
}

void CMainFrame::OnDocumentClosed(CDocument& document)
{
    m_views.erase(&document);
    ScheduleRefresh();
}

void CMainFrame::OnWindowActivated(CDocument& document)
{
    for (auto& [shown, view] : m_views) {
        if (shown != &document)
            ShowWindow(view->Hwnd(), SW_HIDE);
    }
    auto view = m_views.find(&document);
    if (view != m_views.end()) {
        ShowWindow(view->second->Hwnd(), SW_SHOW);
        if (IsWindowEnabled(m_hwnd))
            SetFocus(view->second->Hwnd());
    }
    ScheduleRefresh();
}

void CMainFrame::OnDocumentChanged(CDocument& document)
{
    auto view = m_views.find(&document);
    if (view != m_views.end() && document.GetKind() == CDocument::Kind::Text)
        static_cast<CTextView*>(view->second.get())->DocumentChanged();
    ScheduleRefresh();
}

void CMainFrame::OnModelessChanged(bool enabled)
{
    if (!m_hwnd)
        return;
    EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
    if (enabled)
        TakeFocusBack();
}

void CMainFrame::TakeFocusBack()
{
    // An add-in's dialog without an owner leaves no window active when it goes: the keys would
    // reach no one.
    HWND active = GetActiveWindow();
    if (!IsWindowEnabled(m_hwnd) || (active && active != m_hwnd))
        return;
    if (!active)
        SetActiveWindow(m_hwnd);
    if (HWND view = ActiveView())
        SetFocus(view);
}

void CMainFrame::OnCommandsChanged()
{
    if (m_hwnd)
        BuildToolbar();
}

void CMainFrame::OnQuitRequested()
{
    // Asked from inside an add-in's call: the studio ends once that call has returned.
    if (m_hwnd)
        PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
}

void CMainFrame::OnStatusMessage(const std::string& message)
{
    m_message = message.empty() ? "Ready" : message;
    if (m_hwnd)
        m_statusBar.SetPane(IDC_STATUS_MESSAGE, m_message);
}

// ---- Commands --------------------------------------------------------------------------------------

CTextDocument* CMainFrame::ActiveText() const
{
    CDocument* active = m_studio.Active();
    return active && active->GetKind() == CDocument::Kind::Text ? static_cast<CTextDocument*>(active)
                                                                : nullptr;
}

bool CMainFrame::OpenFile(const std::string& path, std::string& error)
{
    return m_studio.Open(path, CStudio::OpenAs::Auto, false, error) != nullptr;
}

void CMainFrame::NewDocument()
{
    m_studio.NewText();
}

UINT CMainFrame::CommandState(UINT id) const
{
    const CTextDocument* text = ActiveText();
    auto grayedUnless = [](bool can) { return can ? 0u : static_cast<UINT>(MF_GRAYED); };
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        return grayedUnless(text != nullptr);
    case ID_FILE_CLOSE:
        return grayedUnless(m_studio.Active() != nullptr);
    case ID_EDIT_UNDO:
        return grayedUnless(text && text->CanUndo());
    case ID_EDIT_REDO:
        return grayedUnless(text && text->CanRedo());
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
        return grayedUnless(text && text->HasSelection());
    case ID_EDIT_PASTE:
        return grayedUnless(text && IsClipboardFormatAvailable(CF_TEXT));
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_FIND:
    case ID_EDIT_REPEAT:
    case ID_EDIT_REPLACE:
    case ID_GOTO_LINE:
    case ID_TOGGLE_BOOKMARK:
        return grayedUnless(text != nullptr);
    case ID_EDIT_FIND_PREVIOUS:
        return grayedUnless(text && m_find.HasSearch());
    // F2 without a bookmark says so in the status bar: the walk is there to choose.
    case ID_NEXT_BOOKMARK:
    case ID_PREVIOUS_BOOKMARK:
        return grayedUnless(text != nullptr);
    case ID_CLEAR_BOOKMARKS:
        return grayedUnless(text && !text->Buffer().Bookmarks().empty());
    case ID_NEXT_DOCUMENT:
    case ID_PREVIOUS_DOCUMENT:
        return grayedUnless(m_studio.Documents().size() > 1);
    case ID_TOOLS_CUSTOMIZE:
        return grayedUnless(m_addIns != nullptr);
    case ID_VIEW_LINE_NUMBERS:
        return m_showLineNumbers ? MF_CHECKED : 0;
    case ID_VIEW_STATUS_BAR:
        return m_showStatusBar ? MF_CHECKED : 0;
    case ID_VIEW_TOOLBAR:
        return m_showToolbar ? MF_CHECKED : 0;
    default:
        return 0;
    }
}

void CMainFrame::ToggleView(UINT id)
{
    bool* option = id == ID_VIEW_LINE_NUMBERS ? &m_showLineNumbers
        : id == ID_VIEW_STATUS_BAR            ? &m_showStatusBar
                                              : &m_showToolbar;
    *option = !*option;
    const char* name = id == ID_VIEW_LINE_NUMBERS ? kLineNumbers
        : id == ID_VIEW_STATUS_BAR                ? kStatusBar
                                                  : kToolbarOption;
    CStudioSettings::SetViewOption(name, *option);
    ShowWindow(m_toolbar.Hwnd(), m_showToolbar ? SW_SHOW : SW_HIDE);
    ShowWindow(m_statusBar.Hwnd(), m_showStatusBar ? SW_SHOW : SW_HIDE);
    for (auto& [document, view] : m_views) {
        if (document->GetKind() == CDocument::Kind::Text)
            static_cast<CTextView*>(view.get())->SetLineNumbers(m_showLineNumbers);
    }
    Layout();
}

std::string CMainFrame::SearchTextFromSelection() const
{
    const CTextDocument* text = ActiveText();
    if (!text || !text->HasSelection() || text->SelectionStart().line != text->SelectionEnd().line)
        return std::string();
    return text->SelectedText();
}

void CMainFrame::EditCommand(CTextDocument& text, UINT id)
{
    std::string status;
    switch (id) {
    case ID_EDIT_UNDO:
        text.Undo();
        break;
    case ID_EDIT_REDO:
        text.Redo();
        break;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        if (!text.HasSelection())
            return;
        if (!PutTextOnClipboard(m_hwnd, text.SelectedText())) {
            OnStatusMessage("The clipboard could not be opened");
            return;
        }
        if (id == ID_EDIT_CUT)
            text.ReplaceSelection({});
        break;
    case ID_EDIT_PASTE: {
        std::string pasted;
        if (TextFromClipboard(m_hwnd, pasted))
            text.ReplaceSelection(pasted);
        break;
    }
    case ID_EDIT_SELECT_ALL:
        text.SelectAll();
        break;
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
        m_find.Show(m_hwnd, id == ID_EDIT_REPLACE, SearchTextFromSelection());
        break;
    case ID_EDIT_REPEAT:
    case ID_EDIT_FIND_PREVIOUS:
        // Nothing looked for yet: F3 asks what to look for.
        if (!m_find.Repeat(text, id == ID_EDIT_FIND_PREVIOUS, status))
            m_find.Show(m_hwnd, false, SearchTextFromSelection());
        OnStatusMessage(status);
        break;
    case ID_GOTO_LINE:
        GoToLine();
        break;
    case ID_TOGGLE_BOOKMARK:
        text.ToggleBookmark(text.Caret().line);
        break;
    case ID_NEXT_BOOKMARK:
    case ID_PREVIOUS_BOOKMARK: {
        bool found = id == ID_NEXT_BOOKMARK ? text.GoToNextBookmark() : text.GoToPreviousBookmark();
        if (!found)
            OnStatusMessage("The document has no bookmarks");
        break;
    }
    case ID_CLEAR_BOOKMARKS:
        text.ClearAllBookmarks();
        break;
    default:
        break;
    }
}

void CMainFrame::OnFindMessage(const FINDREPLACEA& request)
{
    std::string status;
    m_find.OnMessage(request, ActiveText(), status);
    if (!(request.Flags & FR_DIALOGTERM))
        OnStatusMessage(status);
    else
        TakeFocusBack();
}

void CMainFrame::OpenRecent(const std::string& path)
{
    std::string error;
    if (!path.empty() && !OpenFile(path, error))
        MessageBoxA(m_hwnd, error.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::SaveActiveAs()
{
    CDocument* active = m_studio.Active();
    if (!active || active->GetKind() != CDocument::Kind::Text)
        return;
    std::string folder = active->Path().empty() ? CurrentFolder() : active->Directory();
    std::string path = ChooseFile(m_hwnd, true, folder, active->Name());
    if (path.empty() || !m_studio.Find(active))
        return;
    studio::FileError error = m_studio.Save(*active, path);
    if (error)
        MessageBoxA(m_hwnd, error.message.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
    else
        OnStatusMessage("Saved " + active->Path());
}

void CMainFrame::About()
{
    MessageBoxA(m_hwnd,
        "Kodrin Studio 1.0\n\nThe IDE that hosts Kodrin and the add-ins written for the same object model.",
        "About Kodrin Studio", MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::OpenWithDialog()
{
    CDocument* active = m_studio.Active();
    std::string folder = active && !active->Path().empty() ? active->Directory() : CurrentFolder();
    std::string path = ChooseFile(m_hwnd, false, folder, "");
    if (path.empty())
        return;
    std::string error;
    if (!OpenFile(path, error))
        MessageBoxA(m_hwnd, error.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::SaveActive()
{
    CDocument* active = m_studio.Active();
    if (!active)
        return;
    studio::FileError error = m_studio.Save(*active);
    if (error && error.code != ECANCELED)
        MessageBoxA(m_hwnd, error.message.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
    else if (!error)
        OnStatusMessage("Saved " + active->Path());
}

void CMainFrame::CloseActive()
{
    if (CDocument* active = m_studio.Active())
        m_studio.Close(*active, CStudio::CloseChoice::Ask);
}

void CMainFrame::GoToLine()
{
    CTextDocument* text = ActiveText();
    if (!text)
        return;
    int line = ChooseLine(m_hwnd, text->LineCount(), text->Caret().line + 1);
    if (line > 0 && !text->IsClosed())
        text->SetCaret({line - 1, 0});
}

CStudio::SaveAnswer CMainFrame::AskToSave(CDocument& document)
{
    std::string question = "Save changes to " + document.Name() + "?";
    int answer = MessageBoxA(m_hwnd, question.c_str(), kTitle, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    return answer == IDYES ? CStudio::SaveAnswer::Yes
        : answer == IDNO   ? CStudio::SaveAnswer::No
                           : CStudio::SaveAnswer::Cancel;
}

bool CMainFrame::AskToReload(CDocument& document)
{
    std::string question
        = document.Name() + " has changed on disk.\n\nReload it and lose the changes made here?";
    return MessageBoxA(m_hwnd, question.c_str(), kTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CMainFrame::CheckFiles()
{
    // Not while a dialog or a menu runs its loop over the frame: the next paint comes soon enough.
    if (!m_hwnd || m_closing || !IsWindowEnabled(m_hwnd) || GetCapture())
        return;
    m_studio.CheckFilesOnDisk();
}

bool CMainFrame::AskToWriteInPlace(const std::string& why)
{
    std::string question = why
        + ".\n\nWrite over the file in place instead? If that write fails part way, the "
          "file is left damaged.";
    return MessageBoxA(m_hwnd, question.c_str(), kTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::string CMainFrame::AskForName(CDocument& document)
{
    return ChooseFile(m_hwnd, true, CurrentFolder(), document.Name());
}

void CMainFrame::Command(UINT id)
{
    switch (id) {
    case ID_FILE_NEW:
        NewDocument();
        return;
    case ID_FILE_OPEN:
        OpenWithDialog();
        return;
    case ID_FILE_SAVE:
        SaveActive();
        return;
    case ID_FILE_SAVE_AS:
        SaveActiveAs();
        return;
    case ID_FILE_CLOSE:
        CloseActive();
        return;
    case ID_APP_EXIT:
        Quit();
        return;
    case ID_APP_ABOUT:
        About();
        return;
    case ID_NEXT_DOCUMENT:
        m_studio.ActivateNext(1);
        return;
    case ID_PREVIOUS_DOCUMENT:
        m_studio.ActivateNext(-1);
        return;
    case ID_VIEW_LINE_NUMBERS:
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_TOOLBAR:
        ToggleView(id);
        return;
    case ID_TOOLS_CUSTOMIZE:
        if (m_addIns) {
            CAddInsDialog(*m_addIns).Run(m_hwnd);
            TakeFocusBack();
        }
        return;
    default:
        break;
    }
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        OpenRecent(m_menu.RecentFile(id));
        return;
    }
    if (id >= ID_WINDOW_DOCUMENT_FIRST && id <= ID_WINDOW_DOCUMENT_LAST) {
        if (CDocument* document = m_menu.WindowDocument(id))
            m_studio.Activate(document);
        return;
    }
    std::string command;
    if (id >= ID_ADDIN_COMMAND_FIRST && id <= ID_ADDIN_COMMAND_LAST) {
        size_t index = id - ID_ADDIN_COMMAND_FIRST;
        if (index < m_buttonCommands.size())
            command = m_buttonCommands[index];
    } else if (id >= ID_TOOLS_COMMAND_FIRST && id <= ID_TOOLS_COMMAND_LAST) {
        command = m_menu.ToolsCommand(id);
    }
    if (!command.empty()) {
        if (m_runCommand) {
            m_runCommand(command);
            TakeFocusBack();
        }
        return;
    }
    if (CTextDocument* text = ActiveText())
        EditCommand(*text, id);
}

void CMainFrame::PostCommand(const std::string& name)
{
    m_postedCommands.push_back(name);
    PostMessageA(m_hwnd, WM_STUDIO_RUN, 0, 0);
}

bool CMainFrame::Quit(bool force)
{
    if (m_closing)
        return true;
    if (!m_studio.CloseAll(force ? CStudio::CloseChoice::Discard : CStudio::CloseChoice::Ask))
        return false;
    m_closing = true;
    m_studio.BeforeShutDown();
    if (m_shutDown)
        m_shutDown();
    DestroyWindow(m_hwnd);
    return true;
}

LRESULT CMainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_COMMAND:
        if (m_translatingKey) {
            PostMessageA(m_hwnd, WM_COMMAND, wParam, lParam);
            return 0;
        }
        Command(LOWORD(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        m_menu.Update(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_STUDIO_REMEMBER: {
        std::vector<std::string> paths;
        paths.swap(m_recentToRemember);
        for (const std::string& path : paths)
            CStudioSettings::AddRecentFile(path);
        return 0;
    }
    case WM_STUDIO_REFRESH:
        Refresh();
        return 0;
    case WM_STUDIO_KEY:
        return HandleKey(static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_STUDIO_PAINTED:
        CheckFiles();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            PostMessageA(m_hwnd, WM_STUDIO_PAINTED, 0, 0);
        break;
    case WM_KEYDOWN:
        if (HandleKey(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_STUDIO_RUN:
        if (!m_postedCommands.empty()) {
            std::string name = m_postedCommands.front();
            m_postedCommands.pop_front();
            if (m_runCommand) {
                m_runCommand(name);
                TakeFocusBack();
            }
        }
        return 0;
    case WM_SETFOCUS:
        if (HWND view = ActiveView())
            SetFocus(view);
        return 0;
    case WM_CLOSE:
        Quit();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        if (message == CFindReplace::Message() && message != 0) {
            OnFindMessage(*reinterpret_cast<const FINDREPLACEA*>(lParam));
            return 0;
        }
        break;
    }
    return CStudioWindow::HandleMessage(message, wParam, lParam);
}
