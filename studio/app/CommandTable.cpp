#include "CommandTable.h"

#include <algorithm>

CCommandTable::~CCommandTable()
{
    for (CAddInRecord& addIn : m_addIns) {
        if (addIn.dispatch)
            addIn.dispatch->Release();
    }
}

LONG CCommandTable::NewCookie(std::string progId)
{
    CAddInRecord record;
    record.cookie = ++m_lastCookie;
    record.progId = std::move(progId);
    m_addIns.push_back(std::move(record));
    return m_lastCookie;
}

CAddInRecord* CCommandTable::AddIn(LONG cookie)
{
    for (CAddInRecord& addIn : m_addIns) {
        if (addIn.cookie == cookie)
            return &addIn;
    }
    return nullptr;
}

bool CCommandTable::SetAddInInfo(
    LONG cookie, HINSTANCE instance, IDispatch* dispatch, LONG medium, LONG large)
{
    CAddInRecord* addIn = AddIn(cookie);
    if (!addIn)
        return false;
    if (dispatch)
        dispatch->AddRef();
    if (addIn->dispatch)
        addIn->dispatch->Release();
    addIn->dispatch = dispatch;
    addIn->instance = instance;
    addIn->bitmapMedium = medium;
    addIn->bitmapLarge = large;
    return true;
}

void CCommandTable::RemoveAddIn(LONG cookie)
{
    std::erase_if(m_commands, [cookie](const CStudioCommand& command) { return command.cookie == cookie; });
    auto addIn = std::find_if(
        m_addIns.begin(), m_addIns.end(), [cookie](const CAddInRecord& a) { return a.cookie == cookie; });
    if (addIn == m_addIns.end())
        return;
    IDispatch* dispatch = addIn->dispatch;
    m_addIns.erase(addIn);
    // Released last: the add-in may call back into the studio as its object goes.
    if (dispatch)
        dispatch->Release();
}

bool CCommandTable::Add(std::string_view commandText, std::string_view method, LONG bitmapOffset, LONG cookie)
{
    if (!AddIn(cookie))
        return false;
    std::string fields[4];
    size_t field = 0;
    for (char c : commandText) {
        if (c == '\n' && field < 3)
            ++field;
        else
            fields[field] += c;
    }
    if (fields[0].empty())
        return false;
    auto existing = std::find_if(m_commands.begin(), m_commands.end(),
        [&](const CStudioCommand& command) { return command.name == fields[0]; });
    if (existing != m_commands.end() && existing->cookie != cookie)
        return false;
    CStudioCommand command {
        fields[0], fields[1], fields[2], fields[3], std::string(method), bitmapOffset, cookie};
    if (existing != m_commands.end())
        *existing = std::move(command);
    else
        m_commands.push_back(std::move(command));
    return true;
}

const CStudioCommand* CCommandTable::Find(std::string_view name) const
{
    for (const CStudioCommand& command : m_commands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}
