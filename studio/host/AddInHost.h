// Hosting add-ins: the studio's type libraries registered so that add-ins' imports resolve,
// modules registered on request, the enabled add-ins created by ProgID and connected, and all of
// them disconnected at the end.
#pragma once

#include "studio/app/AddInManager.h"
#include "studio/automation/ApplicationObject.h"

#include <string>
#include <vector>

class CAddInHost final : public IAddInManager {
public:
    CAddInHost(CStudio& studio, CApplicationObject* application)
        : m_studio(studio)
        , m_application(application)
    {
    }
    ~CAddInHost() { DisconnectAll(); }
    CAddInHost(const CAddInHost&) = delete;
    CAddInHost& operator=(const CAddInHost&) = delete;

    // Registers stdole2.tlb, devshl.dll and devdbg.pkg from `folder`, each unless it is registered
    // there already. False with the reason when one cannot be.
    static bool RegisterTypeLibraries(const std::string& folder, std::string& error);
    // Calls a module's DllRegisterServer, as regsvr does.
    static bool RegisterModule(const std::string& module, std::string& error);
    // Records the add-in as enabled for this start and the later ones. False with the reason when
    // the settings could not take it.
    static bool EnableAddIn(const std::string& progId, std::string& error);
    // The folder of the studio's own add-ins (CBundledAddIns): a module of it is judged again each
    // time it would be loaded, since a registration of an earlier start still names it.
    void SetBundledFolder(const std::string& folder) { m_bundledFolder = folder; }

    // Creates the add-in through its ProgID and connects it: first-time only when it has never
    // been connected before. A refusal is said in the status bar (and in *why) and the add-in
    // released. An add-in whose module is named in a registry that others could have written is not
    // loaded, nor a module of the bundled folder that others could have changed; why is kept for a
    // message box (TakeRefusals).
    bool Connect(const std::string& progId, std::string* why = nullptr);
    // Disconnects one add-in (it is not the last time: it may be enabled again) and takes its
    // commands, and so its buttons, away.
    void Disconnect(const std::string& progId);
    // Every add-in the settings enable, in order.
    void ConnectEnabled();
    // Disconnects every add-in (telling each that this is the last time), then releases it.
    void DisconnectAll();

    size_t ConnectedCount() const { return m_connected.size(); }
    // What the user must be told of the add-ins that were not loaded for their safety, once.
    std::vector<std::string> TakeRefusals() { return std::move(m_refusals); }

    // IAddInManager
    std::vector<CAddInChoice> AddIns() override;
    bool IsConnected(const std::string& progId) const override;
    bool SetAddInEnabled(const std::string& progId, bool enabled, std::string& error) override;

private:
    struct Connected {
        std::string progId;
        IDSAddIn* addIn = nullptr;
        LONG cookie = 0;
    };

    CStudio& m_studio;
    CApplicationObject* m_application;
    std::vector<Connected> m_connected;
    std::vector<std::string> m_refusals;
    std::string m_bundledFolder;
};
