// The outline dialog's side of the build: its file read once into its lists, and the counts.
#include "stdafx.h"

#include "OutlineDialog.h"

#include "outline/KeywordTable.h"
#include "outline/OutlineBuild.h"
#include "outline/OutlineText.h"
#include "settings/Settings.h"

#include <algorithm>

namespace {

// The dialog keeps every accepted line in its lists.
class CDialogSink : public COutlineSink {
public:
    explicit CDialogSink(COutlineDialog& dialog)
        : m_dialog(dialog)
    {
    }

    void OnOutlineLine(const char* text, size_t length, int line, COLORREF color, bool isInclude) override
    {
        m_dialog.AddOutlineEntry(CString(text, static_cast<int>(length)), line, color, isInclude);
    }

private:
    COutlineDialog& m_dialog;
};

// The file as the dialog reads it; a failing read raises the file's CFileException.
class CFileSource : public COutlineSource {
public:
    explicit CFileSource(CFile& file)
        : m_file(file)
    {
    }

    size_t Read(char* buffer, size_t size) override
    {
        return m_file.Read(buffer, static_cast<UINT>(std::min<size_t>(size, 1u << 30)));
    }
    unsigned long long LengthHint() override { return m_file.GetLength(); }

private:
    CFile& m_file;
};

} // namespace

BOOL COutlineDialog::BuildOutline(CString path)
{
    LoadSettings();

    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) {
        ReportFileError(path, &error);
        return FALSE;
    }
    m_strSourcePath = path;
    // A FIFO or a device would hold the first read until someone wrote to it.
    if (GetFileType(file.m_hFile) != FILE_TYPE_DISK) {
        file.Abort();
        ReportFileError(path, "It is not a file but a pipe or a device.");
        return FALSE;
    }

    COutlineBuild build(g_keywordTable);
    CFileSource source(file);
    CDialogSink sink(*this);
    try {
        build.Run(source, sink);
    } catch (CFileException* failure) {
        ReportFileError(path, failure);
        failure->Delete();
        file.Abort();
        return FALSE;
    } catch (const COutlineLineTooLong& failure) {
        CString reason;
        reason.Format("Line %d is longer than %llu bytes: the file has no line end there.", failure.line,
            failure.longest);
        ReportFileError(path, reason);
        file.Abort();
        return FALSE;
    }
    m_nTotalLines = build.Total();
    m_nProgramLines = build.ProgramLines();
    file.Close();
    return TRUE;
}

void COutlineDialog::ReportFileError(const CString& path, CFileException* error)
{
    char reason[512] = "";
    if (!error->GetErrorMessage(reason, sizeof(reason)))
        lstrcpyn(reason, "The file could not be read.", sizeof(reason));
    ReportFileError(path, CString(reason));
}

void COutlineDialog::ReportFileError(const CString& path, const CString& reason)
{
    CString message;
    message.Format(
        "Kodrin cannot read the file\n%s\n\n%s", static_cast<LPCTSTR>(path), static_cast<LPCTSTR>(reason));
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

void COutlineDialog::AddOutlineEntry(CString text, int line, COLORREF color, bool isInclude)
{
    if (!isInclude) {
        text.Replace("\t", OUTLINE_TAB);
        m_outlineTexts.AddTail(text);
        m_outlineLines.AddTail(line);
        m_outlineColors.AddTail(color);
        return;
    }

    size_t start = 0, length = 0;
    if (!FindIncludeName(text, static_cast<size_t>(text.GetLength()), start, length))
        return;
    m_includeNames.AddTail(text.Mid(static_cast<int>(start), static_cast<int>(length)));
    m_includeLines.AddTail(line);
}
