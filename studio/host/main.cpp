// kodrin-studio: the IDE that hosts Kodrin and other add-ins.
#include "AddInHost.h"
#include "BundledAddIns.h"
#include "CommandLine.h"
#include "FileIO.h"
#include "MainFrame.h"
#include "ScriptRunner.h"
#include "StudioSettings.h"

#include <kodrin_display.h>
#include <kodrin_version.h>
#include <kodrin_ui.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

CComModule _Module;

namespace {

std::string ProgramPath()
{
    char path[4096];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string("kodrin-studio");
}

void ScreenSize(int& width, int& height)
{
    width = 1024;
    height = 768;
    if (const char* size = std::getenv("KODRIN_SCREEN_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 200 && w <= 8192 && h <= 8192) {
            width = w;
            height = h;
        }
    }
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kodrin-studio: %s\n", message.c_str());
    return 1;
}

class CComSession {
public:
    CComSession() { m_ok = SUCCEEDED(CoInitialize(nullptr)); }
    ~CComSession()
    {
        if (m_ok)
            CoUninitialize();
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

} // namespace

int main(int argc, char** argv)
{
    // A save past the file size limit would otherwise end the studio with every unsaved document;
    // ignored, the write fails with EFBIG and the save says so.
    std::signal(SIGXFSZ, SIG_IGN);

    CStudioOptions options;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "kodrin-studio: %s\n%s", error.c_str(), kStudioUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kStudioUsage, stdout);
        return kodrin::AnsweredStatus("kodrin-studio");
    }
    if (options.version) {
        std::fputs(KODRIN_VERSION_LINE("kodrin-studio"), stdout);
        return kodrin::AnsweredStatus("kodrin-studio");
    }

    std::vector<studio::script::Command> script;
    if (!options.script.empty()) {
        std::string text;
        if (studio::FileError failed
            = studio::ReadWholeFile(studio::AbsoluteHostPath(options.script), text, studio::FileKinds::Any))
            return Fail(failed.message);
        studio::script::ParseError parseError;
        if (!studio::script::Parse(text, script, parseError))
            return Fail(options.script + ":" + std::to_string(parseError.line) + ": " + parseError.message);
    }

    int width = 0, height = 0;
    ScreenSize(width, height);
    if (options.headless) {
        kodrin::SetDisplay(kodrin::CreateHeadlessDisplay(width, height));
    } else if (!kodrin::GetDisplay(&error)) {
        return Fail("no display to show the studio on: " + error + " (--headless needs none)");
    }

    CComSession com;
    if (!com.Ok())
        return Fail("COM could not be started");
    _Module.Init(nullptr, GetModuleHandleA(nullptr), &LIBID_DevShl);

    const std::string program = ProgramPath();
    const std::string bin = studio::DirectoryPart(program);
    if (!CAddInHost::RegisterTypeLibraries(bin, error))
        std::fprintf(stderr, "kodrin-studio: %s\n", error.c_str());
    // The add-ins that come with the studio, before the modules named on the command line: those
    // are the user's, and their registration wins.
    std::vector<std::string> problems;
    const std::string bundled = studio::DirectoryPart(bin) + "/AddIns";
    CBundledAddIns::Register(bundled, problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "kodrin-studio: %s\n", problem.c_str());
    for (const std::string& module : options.modules) {
        if (!CAddInHost::RegisterModule(studio::AbsoluteHostPath(module), error))
            return Fail(error);
    }
    // Enabling lasts beyond this start; one that is not recorded must not pass for done.
    for (const std::string& progId : options.addIns) {
        if (!CAddInHost::EnableAddIn(progId, error))
            return Fail(error);
    }

    int exitCode = 0;
    {
        CStudio studio;
        studio.LoadToolbarButtons();
        CMainFrame frame(studio);
        RECT screen {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (!frame.Create(screen))
            return Fail("the main window could not be made");

        std::unique_ptr<CScriptRunner> runner;
        if (!script.empty() || options.headless) {
            runner = std::make_unique<CScriptRunner>(
                options.script.empty() ? "(no script)" : options.script, std::move(script), frame, studio);
            if (!runner->Check(error))
                return Fail(error);
        }

        CApplicationObject* application = nullptr;
        HRESULT hr = CApplicationObject::Create(studio, CStudioInfo {bin, program, "1.0"}, &application);
        if (FAILED(hr))
            return Fail("the application object could not be made");
        auto host = std::make_unique<CAddInHost>(studio, application);
        host->SetBundledFolder(bundled);
        frame.SetCommandRunner(
            [application](const std::string& name) { return application->RunCommand(name); });
        frame.SetShutDown([&host] { host->DisconnectAll(); });
        frame.SetAddInManager(host.get());

        ShowWindow(frame.Hwnd(), SW_SHOW);
        host->ConnectEnabled();
        for (const std::string& file : options.files) {
            if (!frame.OpenFile(file, error)) {
                std::fprintf(stderr, "kodrin-studio: %s\n", error.c_str());
                studio.Status(error);
            }
        }
        UpdateWindow(frame.Hwnd());

        if (runner)
            runner->Start();
        // Said in a box, which a script answers as it would any other.
        for (const std::string& refusal : host->TakeRefusals())
            MessageBoxA(frame.Hwnd(), refusal.c_str(), "Kodrin Studio", MB_OK | MB_ICONSTOP);

        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            if (frame.PreTranslateMessage(&message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        exitCode = static_cast<int>(message.wParam);

        // A script that ends without quitting leaves the add-ins connected: they go now.
        runner.reset();
        if (host->ConnectedCount() > 0) {
            studio.BeforeShutDown();
            host->DisconnectAll();
        }
        frame.SetAddInManager(nullptr);
        host.reset();
        application->Disconnect();
        application->Release();
    }
    _Module.Term();
    return exitCode;
}
