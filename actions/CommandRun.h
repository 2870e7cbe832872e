// One run of the Kodrin command: the IDE objects it holds, and the actions that carry out what the
// user chose in the outline dialog.
#pragma once

#include "ide/IdeInterfaces.h"

class COutlineDialog;

class CCommandRun {
public:
    explicit CCommandRun(IApplication* application);

    // The whole run from the document checks to the chosen action. S_FALSE when the user or the
    // document refused (not a text document, no file on disk, the read-only question declined).
    HRESULT Execute();

    // Each action works on the run's selection.
    void SaveBookmarks(const CString& documentName);
    void LoadBookmarks(const CString& documentName);
    void InsertFunctionComments(const COutlineDialog& dialog);
    void InsertRevision();
    void GoToChosenLine(int line);
    void OpenFile(const CString& fileName);

    static BOOL FileExists(const CString& path);
    static BOOL IsFileReadOnly(const CString& path);
    static void ClearReadOnlyAttribute(const CString& path);

    // The include directory under the IDE's installation for one sub-path ("VC98\Include\" …):
    // the upper-cased IDE path up to its first "COMMON", followed by the sub-path.
    static BOOL BuildIncludeDir(const CString& idePath, const CString& subPath, CString& directory);
    // The bookmark file of a document: "BookMarks\" + name + ".bmk"; FALSE for a name that would
    // leave that directory.
    static BOOL BookmarkFileName(const CString& documentName, CString& fileName);

private:
    CString GetIdePath();
    void OpenInIde(const CString& fileName);

    IApplication* m_application; // the command object's; not owned here
    IDocumentsPtr m_documents;
    IGenericDocumentPtr m_document;
    ITextSelectionPtr m_selection;
};
