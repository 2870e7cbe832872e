// The Kodrin command: check the active document, save it, show the outline and carry out the
// action chosen there.
#include "stdafx.h"

#include "CommandRun.h"

#include "ide/IdeCall.h"
#include "outline/dialog/OutlineDialog.h"

CCommandRun::CCommandRun(IApplication* application)
    : m_application(application)
{
}

HRESULT CCommandRun::Execute()
{
    // The results of these two requests are not looked at: a missing active document shows up at
    // its first use, a missing collection when a file is to be opened.
    IDispatch* dispatch = nullptr;
    m_application->get_Documents(&dispatch);
    TakeDispatch(m_documents, dispatch);
    dispatch = nullptr;
    m_application->get_ActiveDocument(&dispatch);
    TakeDispatch(m_document, dispatch);
    RequireIde(m_document.GetInterfacePtr());

    BSTR type = nullptr;
    m_document->get_Type(&type);
    CString typeText = TextFromIde(type);
    SysFreeString(type);
    if (typeText != "Text") {
        AfxMessageBox("Sorry your active document is not a text document !", MB_OK | MB_ICONINFORMATION);
        return S_FALSE;
    }

    // A text document answers the text-document interface; asking keeps a document that claims the
    // type without offering the interface from being called through the wrong table.
    ITextDocumentPtr text(m_document);
    dispatch = nullptr;
    CheckIde(RequireIde(text.GetInterfacePtr())->get_Selection(&dispatch), text.GetInterfacePtr());
    TakeDispatch(m_selection, dispatch);

    BSTR value = nullptr;
    CheckIde(m_document->get_Name(&value), m_document.GetInterfacePtr());
    CString name = TextFromIde(value);
    SysFreeString(value);
    LONG line = 0;
    CheckIde(
        RequireIde(m_selection.GetInterfacePtr())->get_CurrentLine(&line), m_selection.GetInterfacePtr());

    value = nullptr;
    CheckIde(m_document->get_FullName(&value), m_document.GetInterfacePtr());
    CString fullName = TextFromIde(value);
    SysFreeString(value);
    if (!FileExists(fullName))
        return S_FALSE;

    VARIANT_BOOL saved = VARIANT_FALSE;
    CheckIde(m_document->get_Saved(&saved), m_document.GetInterfacePtr());
    if (!saved) {
        if (IsFileReadOnly(fullName)) {
            int answer
                = AfxMessageBox("Text buffer has been modified !\nKodrin needs to save the file,\n"
                                "but it may be read only !\n\nDo you want to change the ReadOnly attribute ?",
                    MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
            if (answer != IDYES)
                return S_FALSE;
            value = nullptr;
            CheckIde(m_document->get_FullName(&value), m_document.GetInterfacePtr());
            CString current = TextFromIde(value);
            SysFreeString(value);
            ClearReadOnlyAttribute(current);
        }
        LONG status = 0;
        CheckIde(
            m_document->Save(MissingArgument(), MissingArgument(), &status), m_document.GetInterfacePtr());
    }

    COutlineDialog dialog(nullptr);
    dialog.BuildOutline(fullName);
    dialog.SetDocumentName(name);
    if (dialog.DoModal() != IDOK)
        return S_OK;

    if (dialog.m_nAction == OA_SAVE_BOOKMARKS)
        SaveBookmarks(name);
    if (dialog.m_nAction == OA_LOAD_BOOKMARKS)
        LoadBookmarks(name);
    if (dialog.m_nAction == OA_INSERT_COMMENT)
        InsertFunctionComments(dialog);
    if (dialog.m_nAction == OA_INSERT_REVISION)
        InsertRevision();
    // The two strings, not the action code, decide what comes last.
    if (!dialog.GetSelectedText().IsEmpty())
        GoToChosenLine(dialog.m_nLine);
    else if (!dialog.GetFileName().IsEmpty())
        OpenFile(dialog.GetFileName());
    return S_OK;
}

BOOL CCommandRun::FileExists(const CString& path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status);
}

BOOL CCommandRun::IsFileReadOnly(const CString& path)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return TRUE;
    return (status.m_attribute & CFile::readOnly) != 0;
}

void CCommandRun::ClearReadOnlyAttribute(const CString& path)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return;
    status.m_attribute &= ~CFile::readOnly;
    CFile::SetStatus(path, status);
}
