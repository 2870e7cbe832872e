// The add-ins that come with the studio: the modules in its tree's Common/AddIns folder, found and
// registered at start, so that an installed studio runs them without --register or --addin.
//
// A module is registered when none of the ProgIDs it serves is registered to another module that
// exists: a user's own registration wins, one whose module is gone is replaced. What a module
// serves is learnt once (again when the file changes) by letting it register into a scratch key
// that stands for HKEY_CLASSES_ROOT meanwhile. The first time the studio meets a module, each of
// its add-ins that the user has made no choice about is enabled. A module, or the folder, that
// anybody but the user and root could have changed is not loaded: the studio would run its code.
#pragma once

#include <string>
#include <vector>

class CBundledAddIns {
public:
    // Registers and enables what the modules of `folder` need. A folder that does not exist holds
    // none. Each module that could not be looked at or registered gives one message in `problems`.
    static void Register(const std::string& folder, std::vector<std::string>& problems);
    // The same for one module of the folder; the problem, or "".
    static std::string RegisterModule(const std::string& module);

    // The ProgIDs whose classes `module` registers, without registering anything; false with the
    // reason when it cannot be loaded or its registration fails.
    static bool ServedProgIds(
        const std::string& module, std::vector<std::string>& progIds, std::string& error);

    // The module HKEY_CLASSES_ROOT names for the ProgID's class; empty when it names none.
    static std::string RegisteredModule(const std::string& progId);

    // Why `module`, when it is one of `folder`'s, may not be loaded now, judged as Register judges
    // it: the folder or the module may have been opened to others since it was registered. "" when
    // it may, or when it is not in the folder.
    static std::string WhyNotLoaded(const std::string& folder, const std::string& module);
};
