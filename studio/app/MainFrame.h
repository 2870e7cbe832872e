// The studio's main window: toolbar, tabs, the active document's view and the status bar. It turns
// keys and buttons into commands, shows what happens in the studio, and asks the questions that
// closing documents and quitting raise.
#pragma once

#include "AddInManager.h"
#include "FindReplace.h"
#include "MainMenu.h"
#include "StatusBar.h"
#include "Studio.h"
#include "StudioWindow.h"
#include "TabStrip.h"
#include "Toolbar.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CTextDocument;
class CTextView;

// What a view sends its frame for each key before it handles the key itself: the virtual-key code
// in wParam; the result is nonzero when the frame ran a command for it.
constexpr UINT WM_STUDIO_KEY = WM_APP + 10;
// What a view tells its frame each time it has painted: a good moment to look at the files.
constexpr UINT WM_STUDIO_PAINTED = WM_APP + 11;

class CMainFrame : public CStudioWindow, public IStudioListener {
public:
    explicit CMainFrame(CStudio& studio);
    ~CMainFrame() override;

    bool Create(const RECT& rect);
    // Keys that are commands wherever the focus is in the frame (Ctrl+S, F2 …): the views offer
    // each key here first, and the frame's accelerators decide. True when the key was a command.
    bool HandleKey(UINT key);
    // What the message loop asks before it dispatches a message: the Find dialog's keys go to it.
    // True when the message was taken.
    bool PreTranslateMessage(MSG* msg);

    // How add-in commands run (by name, as their buttons do), and what happens before the frame
    // goes at the end (the add-ins are disconnected).
    void SetCommandRunner(std::function<HRESULT(const std::string&)> run) { m_runCommand = std::move(run); }
    void SetShutDown(std::function<void()> shutDown) { m_shutDown = std::move(shutDown); }
    // Who loads and unloads add-ins for Tools > Customize; without one the command is grayed.
    void SetAddInManager(IAddInManager* manager) { m_addIns = manager; }

    bool OpenFile(const std::string& path, std::string& error);
    void NewDocument();
    // Runs a command id as the keys and buttons do.
    void Command(UINT id);
    // Runs an add-in's command by name from the message loop, as a click on its button does.
    void PostCommand(const std::string& name);
    // Ends the studio: asks about unsaved changes unless `force`; false when the user said Cancel.
    bool Quit(bool force = false);

    CStatusBar& StatusBar() { return m_statusBar; }
    CToolbar& Toolbar() { return m_toolbar; }
    HWND ActiveView() const;
    HWND FindDialog() const { return m_find.Dialog(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // IStudioListener
    void OnDocumentOpened(CDocument& document) override;
    void OnNewDocument(CDocument& document) override { AddView(document); }
    void OnDocumentSaved(CDocument& document) override;
    void OnDocumentClosed(CDocument& document) override;
    void OnWindowActivated(CDocument& document) override;
    void OnDocumentChanged(CDocument& document) override;
    void OnModelessChanged(bool enabled) override;
    void OnCommandsChanged() override;
    void OnQuitRequested() override;
    void OnStatusMessage(const std::string& message) override;

    void AddView(CDocument& document);
    void Layout();
    RECT ViewRect() const;
    void Refresh();
    void ScheduleRefresh();
    void BuildToolbar();
    void ShowButtonStatus(const std::string& text);
    void TakeFocusBack();

    // MF_GRAYED or MF_CHECKED, as the command's menu item shows it.
    UINT CommandState(UINT id) const;
    void EditCommand(CTextDocument& text, UINT id);
    void ToggleView(UINT id);
    void RememberRecent(const std::string& path);
    void OnFindMessage(const FINDREPLACEA& request);
    std::string SearchTextFromSelection() const;

    void OpenWithDialog();
    void OpenRecent(const std::string& path);
    void SaveActive();
    void SaveActiveAs();
    void About();
    void CloseActive();
    void GoToLine();
    CStudio::SaveAnswer AskToSave(CDocument& document);
    bool AskToReload(CDocument& document);
    void CheckFiles();
    std::string AskForName(CDocument& document);
    bool AskToWriteInPlace(const std::string& why);
    CTextDocument* ActiveText() const;

    CStudio& m_studio;
    CMainMenu m_menu;
    HACCEL m_accelerators = nullptr;
    CFindReplace m_find;
    CToolbar m_toolbar;
    CTabStrip m_tabs;
    CStatusBar m_statusBar;
    std::map<const CDocument*, std::unique_ptr<CStudioWindow>> m_views;
    HBITMAP m_ownGlyphs = nullptr;
    std::map<LONG, HBITMAP> m_addInGlyphs; // each add-in's strip, by cookie
    std::vector<std::string> m_buttonCommands; // the add-in command of each add-in button
    std::deque<std::string> m_postedCommands;
    std::function<HRESULT(const std::string&)> m_runCommand;
    std::function<void()> m_shutDown;
    IAddInManager* m_addIns = nullptr;
    std::vector<std::string> m_recentToRemember;
    std::string m_message = "Ready";
    bool m_refreshPosted = false;
    bool m_closing = false;
    bool m_translatingKey = false; // a command an accelerator sends now runs once the key is done
    bool m_showToolbar = true;
    bool m_showStatusBar = true;
    bool m_showLineNumbers = true;
};
