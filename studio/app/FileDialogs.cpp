#include "FileDialogs.h"

#include "FileIO.h"
#include "resource.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct FileChoice {
    bool save = false;
    std::string folder;
    std::string name;
    std::string chosen;
};

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Folders first ("name/", with ".." to go up), then files; hidden entries are left out.
void Fill(HWND dialog, FileChoice& choice)
{
    SetDlgItemTextA(dialog, IDC_FOLDER, choice.folder.c_str());
    HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> folders, files;
    if (choice.folder != "/")
        folders.push_back("../");
    if (DIR* d = opendir(choice.folder.c_str())) {
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name.empty() || name.front() == '.')
                continue;
            if (IsDirectory(Joined(choice.folder, name)))
                folders.push_back(name + "/");
            else
                files.push_back(name);
        }
        closedir(d);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const auto* group : {&folders, &files}) {
        for (const std::string& name : *group)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

std::string ListText(HWND list, int index)
{
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string ItemText(HWND dialog, int id)
{
    char text[4096];
    UINT length = GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::string(text, length);
}

// What the name field or a double click chose: a folder to go into, or a file to take.
bool Accept(HWND dialog, FileChoice& choice, const std::string& name)
{
    if (name.empty())
        return false;
    std::string path = studio::FoldedPath(Joined(choice.folder, name));
    if (IsDirectory(path)) {
        choice.folder = path;
        SetDlgItemTextA(dialog, IDC_FILE_NAME, "");
        Fill(dialog, choice);
        return false;
    }
    choice.chosen = path;
    return true;
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* choice = reinterpret_cast<FileChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        choice = reinterpret_cast<FileChoice*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (choice->save) {
            SetWindowTextA(dialog, "Save As");
            SetDlgItemTextA(dialog, IDOK, "&Save");
        }
        SetDlgItemTextA(dialog, IDC_FILE_NAME, choice->name.c_str());
        Fill(dialog, *choice);
        // The name is chosen whole, so that typing replaces it.
        SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
        SendDlgItemMessageA(dialog, IDC_FILE_NAME, EM_SETSEL, 0, -1);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FILE_LIST: {
            HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
            int index = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
            if (index < 0)
                return TRUE;
            std::string text = ListText(list, index);
            bool folder = !text.empty() && text.back() == '/';
            if (HIWORD(wParam) == LBN_SELCHANGE && !folder)
                SetDlgItemTextA(dialog, IDC_FILE_NAME, text.c_str());
            if (HIWORD(wParam) == LBN_DBLCLK
                && Accept(dialog, *choice, folder ? text.substr(0, text.size() - 1) : text))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDOK:
            if (Accept(dialog, *choice, ItemText(dialog, IDC_FILE_NAME)))
                EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

struct LineChoice {
    int lines = 1;
    int current = 1;
    int chosen = 0;
};

INT_PTR CALLBACK LineDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* choice = reinterpret_cast<LineChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        choice = reinterpret_cast<LineChoice*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        std::string range = "&Line number (1 - " + std::to_string(choice->lines) + "):";
        SetDlgItemTextA(dialog, IDC_LINE_RANGE, range.c_str());
        SetDlgItemInt(dialog, IDC_LINE_NUMBER, static_cast<UINT>(choice->current), FALSE);
        HWND edit = GetDlgItem(dialog, IDC_LINE_NUMBER);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            BOOL ok = FALSE;
            UINT line = GetDlgItemInt(dialog, IDC_LINE_NUMBER, &ok, FALSE);
            if (!ok || line < 1 || line > static_cast<UINT>(choice->lines)) {
                MessageBeep(MB_ICONEXCLAMATION);
                HWND edit = GetDlgItem(dialog, IDC_LINE_NUMBER);
                SetFocus(edit);
                SendMessageA(edit, EM_SETSEL, 0, -1);
                return TRUE;
            }
            choice->chosen = static_cast<int>(line);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

std::string ChooseFile(HWND owner, bool save, const std::string& folder, const std::string& name)
{
    FileChoice choice;
    choice.save = save;
    choice.folder = IsDirectory(folder) ? studio::FoldedPath(folder) : "/";
    choice.name = name;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_OPEN), owner,
        FileDialogProc, reinterpret_cast<LPARAM>(&choice));
    return result == IDOK ? choice.chosen : std::string();
}

int ChooseLine(HWND owner, int lines, int current)
{
    LineChoice choice {std::max(1, lines), current, 0};
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_GOTO_LINE), owner,
        LineDialogProc, reinterpret_cast<LPARAM>(&choice));
    return result == IDOK ? choice.chosen : 0;
}
