// What the Customize dialog asks of the studio's hosting of add-ins: which add-ins there are, and
// loading or unloading one at the user's word. The host implements it; the windows know no more.
#pragma once

#include "AddInRegistry.h"

#include <string>
#include <vector>

class IAddInManager {
public:
    // Every add-in there is to choose from, with whether it is enabled and connected.
    virtual std::vector<CAddInChoice> AddIns() = 0;
    virtual bool IsConnected(const std::string& progId) const = 0;
    // Enabled, the add-in is loaded and connected (told it is its first time when it has never been
    // connected before); disabled, it is disconnected and its commands and buttons go. Either way
    // the choice holds for the later starts too. False, with the reason, when it could not be
    // loaded; it is then not enabled.
    virtual bool SetAddInEnabled(const std::string& progId, bool enabled, std::string& error) = 0;

protected:
    ~IAddInManager() = default;
};
