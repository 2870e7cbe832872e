#include "BundledAddIns.h"

#include "AddInHost.h"
#include "FileIO.h"
#include "StudioSettings.h"
#include "kodrin_registry.h"

#include <winbase.h>
#include <winreg.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a module registers while the studio looks at what it registers.
const char kScratch[] = "Software\\Kodrin Studio\\Registering";

// The default value of a subkey, or "" when there is none.
std::string DefaultValue(HKEY root, const std::string& path)
{
    char value[1024];
    LONG size = sizeof value;
    if (RegQueryValueA(root, path.c_str(), value, &size) != ERROR_SUCCESS || size <= 0)
        return {};
    return std::string(value, strnlen(value, static_cast<size_t>(size)));
}

std::string ModuleFor(HKEY root, const std::string& progId)
{
    std::string clsid = DefaultValue(root, progId + "\\CLSID");
    if (clsid.empty())
        return {};
    return DefaultValue(root, "CLSID\\" + clsid + "\\InprocServer32");
}

// The ProgID of each class with an in-process server: the class's own, versioned one, not the
// version-independent name of the same class, which would load the add-in twice.
std::vector<std::string> ProgIdsUnder(HKEY root)
{
    std::vector<std::string> progIds;
    HKEY classes = nullptr;
    if (RegOpenKeyExA(root, "CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return progIds;
    char clsid[256];
    for (DWORD i = 0; RegEnumKeyA(classes, i, clsid, sizeof clsid) == ERROR_SUCCESS; ++i) {
        std::string progId = DefaultValue(classes, std::string(clsid) + "\\ProgID");
        if (!progId.empty() && !DefaultValue(classes, std::string(clsid) + "\\InprocServer32").empty())
            progIds.push_back(progId);
    }
    RegCloseKey(classes);
    return progIds;
}

// Whether the ProgID's object is an add-in the studio can connect.
bool IsAddIn(const std::string& progId)
{
    CComBSTR name;
    automation::BstrFromAnsi(progId, &name);
    CLSID clsid {};
    if (FAILED(CLSIDFromProgID(name, &clsid)))
        return false;
    IDSAddIn* addIn = nullptr;
    if (FAILED(CoCreateInstance(
            clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDSAddIn, reinterpret_cast<void**>(&addIn)))
        || !addIn)
        return false;
    addIn->Release();
    CoFreeUnusedLibraries();
    return true;
}

// What a module file is, as far as the studio needs to see that it changed.
std::string Stamp(const struct stat& file)
{
    return std::to_string(static_cast<long long>(file.st_size)) + " "
        + std::to_string(static_cast<long long>(file.st_mtim.tv_sec)) + "."
        + std::to_string(file.st_mtim.tv_nsec);
}

// What is wrong with a file or folder whose code the studio would run, or "": anybody but the
// user and root could have put it there or changed it (the user's private group is the user). A sticky folder (/tmp) lets nobody else
// take away or rename what is in it.
std::string WhyNotTrusted(const std::string& path, const struct stat& file)
{
    if (file.st_uid != getuid() && file.st_uid != 0)
        return path + " belongs to another user";
    bool sticky = S_ISDIR(file.st_mode) && (file.st_mode & S_ISVTX);
    if (kodrin::OthersMayWrite(file) && !sticky) {
        char mode[8];
        snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.st_mode & 07777));
        return path + " may be changed by others (mode " + mode + ")";
    }
    return {};
}

// The same for a folder and every folder above it, which could otherwise be swapped.
std::string WhyFolderNotTrusted(const std::string& folder)
{
    std::string path = folder;
    for (;;) {
        struct stat entry;
        if (stat(path.c_str(), &entry) != 0)
            return path + " cannot be looked at";
        if (std::string why = WhyNotTrusted(path, entry); !why.empty())
            return why;
        if (path == "/" || path.empty())
            return {};
        size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

// The path with every link resolved, or the path itself when it cannot be.
std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    free(real);
    return resolved;
}

std::vector<std::string> ModulesIn(const std::string& folder)
{
    std::vector<std::string> modules;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return modules;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            modules.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(modules.begin(), modules.end());
    return modules;
}

} // namespace

std::string CBundledAddIns::RegisteredModule(const std::string& progId)
{
    return ModuleFor(HKEY_CLASSES_ROOT, progId);
}

std::string CBundledAddIns::WhyNotLoaded(const std::string& folder, const std::string& module)
{
    if (folder.empty() || module.empty())
        return {};
    const std::string realFolder = RealPath(folder);
    const std::string real = RealPath(module);
    if (RealPath(studio::DirectoryPart(module)) != realFolder && studio::DirectoryPart(real) != realFolder)
        return {};
    if (std::string why = WhyFolderNotTrusted(realFolder); !why.empty())
        return why;
    struct stat file;
    if (stat(real.c_str(), &file) != 0)
        return {};
    if (std::string why = WhyNotTrusted(real, file); !why.empty())
        return why;
    return real == module ? std::string() : WhyFolderNotTrusted(studio::DirectoryPart(real));
}

bool CBundledAddIns::ServedProgIds(
    const std::string& module, std::vector<std::string>& progIds, std::string& error)
{
    progIds.clear();
    // A scratch key left by a studio that ended while looking would mix into this one.
    RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
    HKEY scratch = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
            nullptr, &scratch, nullptr)
        != ERROR_SUCCESS) {
        error = "Cannot look at what " + module + " registers: the registry cannot be written";
        return false;
    }
    bool registered = false;
    if (RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch) == ERROR_SUCCESS) {
        registered = CAddInHost::RegisterModule(module, error);
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    } else {
        error = "Cannot look at what " + module + " registers";
    }
    if (registered)
        progIds = ProgIdsUnder(scratch);
    RegCloseKey(scratch);
    RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);
    return registered;
}

void CBundledAddIns::Register(const std::string& folder, std::vector<std::string>& problems)
{
    struct stat tree;
    if (stat(folder.c_str(), &tree) != 0 || !S_ISDIR(tree.st_mode))
        return;
    if (std::string why = WhyFolderNotTrusted(RealPath(folder)); !why.empty()) {
        problems.push_back("The add-ins of " + folder + " are not loaded: " + why);
        return;
    }
    for (const std::string& module : ModulesIn(folder)) {
        std::string problem = RegisterModule(module);
        if (!problem.empty())
            problems.push_back(problem);
    }
}

std::string CBundledAddIns::RegisterModule(const std::string& module)
{
    struct stat file;
    if (stat(module.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return {};
    // A link may lead out of the folder: what it names is what would run, from where it is.
    std::string real = RealPath(module);
    std::string why = WhyNotTrusted(real, file);
    if (why.empty() && real != module)
        why = WhyFolderNotTrusted(studio::DirectoryPart(real));
    if (!why.empty())
        return "The add-in " + module + " is not loaded: " + why;

    const std::string stamp = Stamp(file);
    std::string knownStamp;
    std::vector<std::string> progIds;
    const bool met = CStudioSettings::BundledModule(module, knownStamp, progIds);
    const bool changed = !met || knownStamp != stamp;
    if (changed) {
        std::string error;
        if (!ServedProgIds(module, progIds, error))
            return error;
        CStudioSettings::SetBundledModule(module, stamp, progIds);
    }

    bool takenElsewhere = false, registeredHere = !progIds.empty();
    for (const std::string& progId : progIds) {
        std::string registered = RegisteredModule(progId);
        if (registered != module)
            registeredHere = false;
        if (!registered.empty() && registered != module && studio::FileExists(registered))
            takenElsewhere = true;
    }
    if (!takenElsewhere && (changed || !registeredHere)) {
        std::string error;
        if (!CAddInHost::RegisterModule(module, error))
            return error;
    }
    if (!met) {
        for (const std::string& progId : progIds) {
            if (!CStudioSettings::IsKnownAddIn(progId) && IsAddIn(progId))
                CStudioSettings::SetAddInEnabled(progId, true);
        }
    }
    return {};
}
