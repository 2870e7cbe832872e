// dlgview: draws a dialog template of a module into a PNG, as the dialog manager creates it from
// the template with nothing filled in, so that a layout can be looked at without the program.
//
//   dlgview [--display headless|x11] [--show] MODULE DIALOG_ID OUT.png
//   dlgview --help | --version
//
// DIALOG_ID is the template's number (decimal or 0x hexadecimal) or its name; a child template (a
// property page) is drawn inside a plain window of the dialog colour. The dialog is drawn
// on a headless screen unless --display x11 puts it on $DISPLAY; --show then keeps it there until
// it is closed. The exit status is 0 when the PNG was written and 1 otherwise.
#include <windows.h>

#include <kodrin_display.h>
#include <kodrin_ui.h>
#include <kodrin_version.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    bool x11 = false;
    bool show = false;
    bool help = false;
    bool version = false;
    std::string module;
    std::string dialog;
    std::string output;
};

void PrintUsage(FILE* to)
{
    std::fprintf(to,
        "usage: dlgview [--display headless|x11] [--show] MODULE DIALOG_ID OUT.png\n"
        "       dlgview --help | --version\n"
        "  MODULE     the module whose resources hold the dialog template\n"
        "  DIALOG_ID  the template's number (decimal or 0x hexadecimal) or name\n"
        "  --display  where to draw: a headless screen (the default) or the X server of $DISPLAY\n"
        "  --show     keep the dialog on the display until it is closed\n");
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    std::string positional[3];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? options.help : options.version) = true;
            return true;
        }
        if (arg == "--show") {
            options.show = true;
        } else if (arg == "--display" || arg.rfind("--display=", 0) == 0) {
            std::string value;
            if (arg == "--display") {
                if (++i == argc) {
                    std::fprintf(stderr, "dlgview: --display needs headless or x11\n");
                    return false;
                }
                value = argv[i];
            } else {
                value = arg.substr(std::strlen("--display="));
            }
            if (value != "headless" && value != "x11") {
                std::fprintf(stderr, "dlgview: unknown display \"%s\"; headless or x11\n", value.c_str());
                return false;
            }
            options.x11 = value == "x11";
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "dlgview: unknown option \"%s\"\n", arg.c_str());
            return false;
        } else if (count < 3) {
            positional[count++] = arg;
        } else {
            std::fprintf(stderr, "dlgview: too many arguments, from \"%s\" on\n", arg.c_str());
            return false;
        }
    }
    if (count < 3) {
        std::fprintf(stderr, "dlgview: MODULE, DIALOG_ID and OUT.png are needed\n");
        return false;
    }
    options.module = positional[0];
    options.dialog = positional[1];
    options.output = positional[2];
    return true;
}

// A number names an integer resource; anything else is the template's name.
bool TemplateName(const std::string& text, LPCSTR& name)
{
    if (text.empty())
        return false;
    if (text[0] >= '0' && text[0] <= '9') {
        char* end = nullptr;
        errno = 0;
        unsigned long id = std::strtoul(text.c_str(), &end, 0);
        if (*end != '\0' || errno == ERANGE || id == 0 || id > 0xFFFF)
            return false;
        name = MAKEINTRESOURCEA(id);
        return true;
    }
    name = text.c_str();
    return true;
}

// Nothing is filled in: the dialog manager's own focus rule, and no answer to anything else but
// the commands that close a dialog that is being shown.
INT_PTR CALLBACK PlainDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        DestroyWindow(hwnd);
        return TRUE;
    }
    return FALSE;
}

bool OpenDisplay(bool x11)
{
    // Large enough for any dialog a program would show.
    const int width = 2048;
    const int height = 1536;
    if (!x11) {
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(width, height));
        return true;
    }
    std::string error;
    std::unique_ptr<kodrin::Display> display = kodrin::CreateX11Display(1024, 768, &error);
    if (!display) {
        std::fprintf(stderr, "dlgview: no X11 display: %s\n", error.c_str());
        return false;
    }
    kodrin::SetDisplay(std::move(display));
    return true;
}

// The style of a DLGTEMPLATE or a DLGTEMPLATEEX.
DWORD TemplateStyle(LPCDLGTEMPLATEA dialogTemplate, DWORD size)
{
    const auto* extended = reinterpret_cast<const DLGTEMPLATEEX*>(dialogTemplate);
    if (size >= sizeof(DLGTEMPLATEEX) && extended->dlgVer == 1 && extended->signature == 0xFFFF)
        return extended->style;
    return size >= sizeof(DLGTEMPLATE) ? dialogTemplate->style : 0;
}

// A child dialog (a property page) needs a parent: a plain window of the dialog's colour.
HWND CreateHost()
{
    WNDCLASSA wc {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "DlgviewHost";
    RegisterClassA(&wc);
    RECT screen {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
        screen.right, screen.bottom, nullptr, nullptr, nullptr, nullptr);
}

int Run(const Options& options)
{
    LPCSTR name = nullptr;
    if (!TemplateName(options.dialog, name)) {
        std::fprintf(stderr, "dlgview: \"%s\" is not a dialog id (a number from 1 to 65535, or a name)\n",
            options.dialog.c_str());
        return 1;
    }
    if (!OpenDisplay(options.x11))
        return 1;

    // Read as a data file: the templates and the pictures they name, and nothing of the module runs.
    HMODULE module = LoadLibraryExA(options.module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        std::fprintf(stderr, "dlgview: cannot load %s (error %u)\n", options.module.c_str(),
            static_cast<unsigned>(GetLastError()));
        return 1;
    }
    HRSRC resource = FindResourceA(module, name, RT_DIALOG);
    if (!resource) {
        std::fprintf(stderr, "dlgview: %s has no dialog template %s\n", options.module.c_str(),
            options.dialog.c_str());
        FreeLibrary(module);
        return 1;
    }
    HGLOBAL data = LoadResource(module, resource);
    auto dialogTemplate = static_cast<LPCDLGTEMPLATEA>(data ? LockResource(data) : nullptr);
    HWND host = nullptr;
    if (dialogTemplate && (TemplateStyle(dialogTemplate, SizeofResource(module, resource)) & WS_CHILD))
        host = CreateHost();
    SetLastError(0);
    HWND dialog = dialogTemplate
        ? CreateDialogIndirectParamA(module, dialogTemplate, host, PlainDialogProc, 0)
        : nullptr;
    if (!dialog) {
        std::fprintf(stderr, "dlgview: dialog %s of %s cannot be created (error %u)\n",
            options.dialog.c_str(), options.module.c_str(), static_cast<unsigned>(GetLastError()));
        if (host)
            DestroyWindow(host);
        FreeLibrary(module);
        return 1;
    }
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    kodrin::ui::ProcessPending();

    std::string error;
    bool written = kodrin::ui::SaveWindowPng(dialog, options.output, &error);
    if (!written)
        std::fprintf(stderr, "dlgview: cannot write %s: %s\n", options.output.c_str(), error.c_str());
    if (written && options.show) {
        MSG msg;
        while (IsWindow(dialog) && GetMessageA(&msg, nullptr, 0, 0)) {
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (host)
        DestroyWindow(host);
    FreeLibrary(module);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        PrintUsage(stderr);
        return 1;
    }
    if (options.help) {
        PrintUsage(stdout);
        return kodrin::AnsweredStatus("dlgview");
    }
    if (options.version) {
        std::fputs(KODRIN_VERSION_LINE("dlgview"), stdout);
        return kodrin::AnsweredStatus("dlgview");
    }
    return Run(options);
}
