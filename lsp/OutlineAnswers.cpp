// The answers built from a document's outline: its symbols, its include links and its line
// counts.
#include "LanguageServer.h"

#include "AnsiText.h"
#include "FileSearch.h"
#include "ParallelFor.h"
#include "SymbolKinds.h"

#include "outline/LineClassifier.h"
#include "outline/OutlineText.h"

namespace {

void WritePosition(JsonWriter& writer, uint32_t line, uint32_t character)
{
    writer.StartObject();
    writer.Key("line");
    writer.Uint(line);
    writer.Key("character");
    writer.Uint(character);
    writer.EndObject();
}

void WriteRange(JsonWriter& writer, uint32_t line, uint32_t start, uint32_t end)
{
    writer.StartObject();
    writer.Key("start");
    WritePosition(writer, line, start);
    writer.Key("end");
    WritePosition(writer, line, end);
    writer.EndObject();
}

// What the symbols of each row say beside their names.
struct CRowSymbols {
    std::string detail[KEYWORD_COUNT];
    SymbolKind kind[KEYWORD_COUNT];

    explicit CRowSymbols(const COutlineRules& rules)
    {
        for (int row = 0; row < KEYWORD_COUNT; ++row) {
            std::string keyword = rules.keywords[row];
            kind[row] = SymbolKindOf(row, keyword);
            while (!keyword.empty() && (keyword.back() == ' ' || keyword.back() == '\t'))
                keyword.pop_back();
            while (!keyword.empty() && (keyword.front() == ' ' || keyword.front() == '\t'))
                keyword.erase(0, 1);
            detail[row] = keyword;
        }
    }
};

} // namespace

namespace {

// The symbols of one part, as the elements of the answer's array, separated by commas.
void WritePartSymbols(
    const CDocumentOutline& outline, size_t part, const CSourceDocument& text, const CRowSymbols& rows)
{
    JsonBuffer buffer;
    JsonWriter writer(buffer);
    std::string name;
    bool first = true;
    const uint32_t before = outline.FirstLine(part);
    for (const COutlineLine& entry : outline.PartLines(part)) {
        const uint32_t number = entry.line + before;
        if (entry.isInclude || number == 0 || number > text.LineCount())
            continue;
        const uint32_t line = number - 1;
        std::string_view bytes = text.Line(line);
        // The name is the entry's text, tabs shown as three blanks, without the white space
        // around it; its range in the line is that of the same characters.
        size_t begin = 0;
        size_t end = bytes.size();
        while (begin < end && IsOutlineSpace(bytes[begin]))
            ++begin;
        while (end > begin && IsOutlineSpace(bytes[end - 1]))
            --end;
        if (begin == end)
            continue;
        name.clear();
        for (size_t i = begin; i < end; ++i) {
            if (bytes[i] == '\t')
                name += OUTLINE_TAB;
            else
                name += bytes[i];
        }
        const size_t start = text.LineStart(line);
        const int row = entry.row >= 0 && entry.row < KEYWORD_COUNT ? static_cast<int>(entry.row)
                                                                    : static_cast<int>(ROW_FUNCTION);
        if (!first)
            buffer.Put(',');
        first = false;
        writer.Reset(buffer);
        writer.StartObject();
        writer.Key("name");
        WriteString(writer, name);
        writer.Key("detail");
        WriteString(writer, rows.detail[row]);
        writer.Key("kind");
        writer.Int(rows.kind[row]);
        writer.Key("range");
        WriteRange(writer, line, 0, text.Column(line, start + bytes.size()));
        writer.Key("selectionRange");
        WriteRange(writer, line, text.Column(line, start + begin), text.Column(line, start + end));
        writer.EndObject();
    }
    CPartAnswer& answer = outline.PartAnswer(part);
    answer.json.assign(buffer.GetString(), buffer.GetSize());
    answer.firstLine = before;
}

} // namespace

void CLanguageServer::DocumentSymbols(const JsonValue* params, JsonWriter& result)
{
    COpenDocument& document = Document(params);
    const CDocumentOutline& outline = CurrentOutline(document);
    const CSourceDocument& text = *document.text;
    CRowSymbols rows(outline.Rules());
    // Each part keeps its symbols' text until it is rebuilt or its lines move; only those parts
    // are written again, side by side when there are many.
    std::vector<size_t> stale;
    for (size_t i = 0; i < outline.PartCount(); ++i) {
        if (outline.PartAnswer(i).firstLine != outline.FirstLine(i))
            stale.push_back(i);
    }
    ParallelFor(stale.size(), stale.size() >= 8 ? WorkerCount(stale.size()) : 1,
        [&](size_t k, unsigned) { WritePartSymbols(outline, stale[k], text, rows); });
    result.StartArray();
    m_splice.at = m_out.GetSize();
    m_splice.pieces.clear();
    for (size_t i = 0; i < outline.PartCount(); ++i) {
        const std::string& json = outline.PartAnswer(i).json;
        if (json.empty())
            continue;
        if (!m_splice.pieces.empty())
            m_splice.pieces.emplace_back(",");
        m_splice.pieces.emplace_back(json);
    }
    m_splice.active = true;
    result.EndArray();
}

void CLanguageServer::DocumentLinks(const JsonValue* params, JsonWriter& result)
{
    COpenDocument& document = Document(params);
    const CDocumentOutline& outline = CurrentOutline(document);
    const CSourceDocument& text = *document.text;
    std::vector<std::string> folders = SearchFolders(document);
    result.StartArray();
    outline.ForEach([&](const COutlineLine& entry) {
        if (!entry.isInclude || entry.line == 0 || entry.line > text.LineCount())
            return;
        const uint32_t line = entry.line - 1;
        std::string_view bytes = text.Line(line);
        size_t at = 0;
        size_t length = 0;
        if (!FindIncludeName(bytes.data(), bytes.size(), at, length))
            return;
        const size_t start = text.LineStart(line);
        result.StartObject();
        result.Key("range");
        WriteRange(result, line, text.Column(line, start + at), text.Column(line, start + at + length));
        std::string found = FindFile(std::string(bytes.substr(at, length)), folders);
        if (!found.empty()) {
            result.Key("target");
            WriteString(result, UriFromPath(found));
        }
        result.EndObject();
    });
    result.EndArray();
}

std::vector<std::string> CLanguageServer::SearchFolders(const COpenDocument& document) const
{
    std::vector<std::string> folders;
    std::string path = PathFromUri(document.text->Uri());
    if (!path.empty())
        folders.push_back(FolderOf(path));
    folders.insert(folders.end(), m_includePath.begin(), m_includePath.end());
    folders.insert(folders.end(), m_systemIncludes.begin(), m_systemIncludes.end());
    return folders;
}

namespace {

std::string LineCountTitle(int total, int program)
{
    return std::to_string(total) + " lines, " + std::to_string(program) + " program lines";
}

} // namespace

void CLanguageServer::CodeLenses(const JsonValue* params, JsonWriter& result)
{
    COpenDocument& document = Document(params);
    const CDocumentOutline& outline = CurrentOutline(document);
    result.StartArray();
    result.StartObject();
    result.Key("range");
    WriteRange(result, 0, 0, 0);
    result.Key("command");
    result.StartObject();
    result.Key("title");
    WriteString(result, LineCountTitle(outline.TotalLines(), outline.ProgramLines()));
    result.Key("command");
    result.String("kodrin.lineCounts");
    result.Key("arguments");
    result.StartArray();
    WriteString(result, document.text->Uri());
    result.EndArray();
    result.EndObject();
    result.EndObject();
    result.EndArray();
}

void CLanguageServer::LineCounts(const JsonValue* params, JsonWriter& result)
{
    WriteLineCounts(Document(params), result);
}

void CLanguageServer::WriteLineCounts(COpenDocument& document, JsonWriter& result)
{
    const CDocumentOutline& outline = CurrentOutline(document);
    result.StartObject();
    result.Key("totalLines");
    result.Int(outline.TotalLines());
    result.Key("programLines");
    result.Int(outline.ProgramLines());
    result.EndObject();
}
