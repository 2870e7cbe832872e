// Going to the chosen outline line, and opening a file: the name as given (against the current
// directory), then in the IDE installation's three include directories.
#include "stdafx.h"

#include "CommandRun.h"

#include "ide/IdeCall.h"

namespace {

const char* const INCLUDE_SUBPATHS[] = {"VC98\\Include\\", "VC98\\MFC\\Include\\", "VC98\\ATL\\Include\\"};

} // namespace

void CCommandRun::GoToChosenLine(int line)
{
    ITextSelection* selection = RequireIde(m_selection.GetInterfacePtr());
    CheckIde(selection->GoToLine(line, MissingArgument()), selection);
    CheckIde(selection->SelectLine(), selection);
}

CString CCommandRun::GetIdePath()
{
    BSTR path = nullptr;
    m_application->get_Path(&path);
    CString text = TextFromIde(path);
    SysFreeString(path);
    return text;
}

BOOL CCommandRun::BuildIncludeDir(const CString& idePath, const CString& subPath, CString& directory)
{
    CString upper = idePath;
    upper.MakeUpper();
    int common = upper.Find("COMMON");
    if (common < 0)
        return FALSE;
    directory = upper.Left(common) + subPath;
    return TRUE;
}

void CCommandRun::OpenFile(const CString& fileName)
{
    CString idePath = GetIdePath();
    if (FileExists(fileName)) {
        OpenInIde(fileName);
        return;
    }
    for (const char* subPath : INCLUDE_SUBPATHS) {
        CString directory;
        BuildIncludeDir(idePath, subPath, directory);
        CString candidate = directory + fileName;
        if (FileExists(candidate)) {
            OpenInIde(candidate);
            return;
        }
    }
}

void CCommandRun::OpenInIde(const CString& fileName)
{
    IDocuments* documents = RequireIde(m_documents.GetInterfacePtr());
    _bstr_t name(static_cast<LPCTSTR>(fileName));
    _variant_t type("Auto");
    _variant_t readOnly(static_cast<long>(0));
    IDispatch* document = nullptr;
    CheckIde(documents->Open(name, type, readOnly, &document), documents);
    if (document)
        document->Release();
}
