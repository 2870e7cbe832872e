// The browser over a source file: its coloured outline, its #include files, its line counts and the
// action buttons. Built from the file on disk before it runs; ends with OK and an OutlineAction, or
// with Cancel.
#pragma once

#include <afxext.h>
#include <afxtempl.h>
#include <afxwin.h>

#include "controls/ColorListBox.h"
#include "OutlineAction.h"

class COutlineDialog : public CDialog {
public:
    explicit COutlineDialog(CWnd* parent = nullptr);
    virtual ~COutlineDialog();

    // Reads the file once and appends its outline entries and includes; sets the counts when the
    // whole file was read. A file error is reported in a message box and gives FALSE.
    BOOL BuildOutline(CString path);
    void SetDocumentName(const CString& name) { m_strDocumentName = name; }

    void AddOutlineEntry(CString text, int line, COLORREF color, bool isInclude);

    CString GetSelectedText() const { return m_strSelectedText; }
    CString GetFileName() const { return m_strFileName; }

    BOOL DestroyWindow() override;

    int m_nTotalLines = 0;
    int m_nProgramLines = 0;
    int m_nAction = OA_NONE;
    bool m_bInitialized = false;
    int m_nRightMargin = 0;
    int m_nBottomMargin = 0;
    CBitmapButton m_btnCppH;
    CBitmapButton m_btnStdAfx;
    CBitmapButton m_btnBmkSave;
    CBitmapButton m_btnBmkLoad;
    CBitmapButton m_btnComment;
    CBitmapButton m_btnRevision;
    CColorListBox m_listOutline;
    CComboBox m_comboIncludes;
    CString m_strSourcePath;
    CString m_strSelectedText;
    CString m_strFileName;
    CString m_strDocumentName;
    int m_nLine = -1;
    CStringList m_includeNames;
    CList<int, int> m_includeLines;
    CStringList m_outlineTexts;
    CList<int, int> m_outlineLines;
    CList<COLORREF, COLORREF> m_outlineColors;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSelectOutline();
    afx_msg void OnSelectInclude();
    afx_msg void OnOptions();
    afx_msg void OnCppH();
    afx_msg void OnStdAfx();
    afx_msg void OnBmkSave();
    afx_msg void OnBmkLoad();
    afx_msg void OnComment();
    afx_msg void OnRevision();
    afx_msg void OnAbout();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void FillControls();
    void ClearOutline();
    void EndWithAction(int action);
    void ChooseEntry(
        const CStringList& texts, const CList<int, int>& lines, int index, CString& text, int action);
    void RestoreWindowPos();
    void ReportFileError(const CString& path, CFileException* error);
    void ReportFileError(const CString& path, const CString& reason);
};
