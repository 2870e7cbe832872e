// Building the outline: one pass over the file, counting its lines and classifying each one.
#include "stdafx.h"

#include "OutlineDialog.h"

#include "KeywordTable.h"
#include "LineClassifier.h"
#include "settings/Settings.h"

#include <vector>

namespace {

// One build's counters and the classifier for the table as the build found it.
class COutlineBuild {
public:
    explicit COutlineBuild(COutlineDialog& dialog)
        : m_dialog(dialog)
        , m_classifier(g_keywordTable)
    {
    }

    const CLineScanner& Scanner() const { return m_classifier.Scanner(); }

    void OnLine(const char* line, size_t length, const LineFacts& facts)
    {
        ++m_total;
        Count(line, length, facts);
        bool isInclude = false;
        COLORREF color = m_classifier.Classify(line, length, facts, isInclude);
        if (color != NO_MATCH_COLOR)
            m_dialog.AddOutlineEntry(CString(line, static_cast<int>(length)), m_total, color, isInclude);
    }

    // The read that finds the end of the file gives one more, empty line.
    void OnEndOfFile()
    {
        LineFacts facts;
        Scanner().ScanLine("", 0, facts);
        OnLine("", 0, facts);
    }

    int Total() const { return m_total; }
    int ProgramLines() const { return m_total - m_blockCommentLines - m_lineCommentLines - m_blankLines; }

private:
    void Count(const char* line, size_t length, const LineFacts& facts)
    {
        if (m_classifier.IsCommentLine(line, length, facts)) {
            ++m_lineCommentLines;
            return;
        }
        if (!m_inBlock) {
            // Only a "/*" in the very first column opens a block; that line itself counts nowhere.
            if (m_classifier.OpensBlockAtStart(facts))
                m_inBlock = true;
            else if (!m_classifier.ContainsBlockOpen(facts) && length == 0)
                ++m_blankLines;
            return;
        }
        // The closing line of a block counts twice and its opening line not at all, so an n-line
        // block adds n.
        ++m_blockCommentLines;
        if (m_classifier.ContainsBlockClose(facts)) {
            ++m_blockCommentLines;
            m_inBlock = false;
        }
    }

    COutlineDialog& m_dialog;
    CLineClassifier m_classifier;
    int m_total = 0;
    int m_blockCommentLines = 0;
    int m_lineCommentLines = 0;
    int m_blankLines = 0;
    bool m_inBlock = false;
};

// Reads the file in large blocks and hands over its lines as text mode reads them: a line ends at a
// line feed, a CR right before it belongs to the line end, and bytes after the last line feed are a
// last line. The buffer grows only to hold the longest line.
void ReadLines(CFile& file, COutlineBuild& build)
{
    const size_t BLOCK = 256 * 1024;
    std::vector<char> buffer(BLOCK + CLineScanner::PADDING);
    size_t held = 0;
    auto onLine = [&build](const char* line, size_t length, const LineFacts& facts) { build.OnLine(line, length, facts); };
    for (;;) {
        if (buffer.size() - CLineScanner::PADDING - held < BLOCK / 2)
            buffer.resize((buffer.size() - CLineScanner::PADDING) * 2 + CLineScanner::PADDING);
        size_t room = buffer.size() - CLineScanner::PADDING - held;
        UINT got = file.Read(buffer.data() + held, static_cast<UINT>(room));
        held += got;
        memset(buffer.data() + held, 0, CLineScanner::PADDING);
        bool atEnd = got == 0;
        size_t used = build.Scanner().ScanLines(buffer.data(), held, atEnd, onLine);
        if (atEnd)
            return;
        memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
    }
}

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

    COutlineBuild build(*this);
    try {
        ReadLines(file, build);
    } catch (CFileException* failure) {
        ReportFileError(path, failure);
        failure->Delete();
        file.Abort();
        return FALSE;
    }
    build.OnEndOfFile();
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
    CString message;
    message.Format("Kodrin cannot read the file\n%s\n\n%s", static_cast<LPCTSTR>(path), reason);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

COLORREF COutlineDialog::ClassifyLine(const CString& line, bool& isInclude) const
{
    CLineClassifier classifier(g_keywordTable);
    return classifier.Classify(line, static_cast<size_t>(line.GetLength()), isInclude);
}

BOOL COutlineDialog::IsCommentLine(CString line) const
{
    line.TrimLeft(" \t\r\n\v\f");
    if (line.Left(2) == "//")
        return TRUE;
    return line.Find("/*") >= 0 && line.Find("*/") >= 0;
}

void COutlineDialog::AddOutlineEntry(CString text, int line, COLORREF color, bool isInclude)
{
    if (!isInclude) {
        text.Replace("\t", "   ");
        m_outlineTexts.AddTail(text);
        m_outlineLines.AddTail(line);
        m_outlineColors.AddTail(color);
        return;
    }

    // The name stands between double quotes, or else between angle brackets; quotes win wherever
    // they are in the line.
    int firstQuote = text.Find('"');
    int lastQuote = text.ReverseFind('"');
    int start = firstQuote >= 0 ? firstQuote : text.Find('<');
    int end = lastQuote >= 0 ? lastQuote : text.ReverseFind('>');
    if (start < 0 || end < 0)
        return;
    int length = end - start - 1;
    if (length <= 0)
        return;
    CString name = text.Mid(start + 1, length);
    m_includeNames.AddTail(name);
    m_includeLines.AddTail(line);
}
