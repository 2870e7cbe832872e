// The actions: offered as code actions, run by workspace/executeCommand. Each edit goes to the
// client as workspace/applyEdit, so that the editor's undo takes it back. Arguments are checked
// before anything is written, so a request that fails leaves the bookmark files and the
// registry as they were.
#include "LanguageServer.h"

#include "AnsiText.h"
#include "FileSearch.h"

#include "actions/rules/BookmarkFile.h"
#include "actions/rules/CompanionFile.h"
#include "actions/rules/FunctionComments.h"
#include "actions/rules/RevisionEntry.h"
#include "outline/KeywordTable.h"
#include "outline/OutlineText.h"
#include "settings/Settings.h"

#include <afxdisp.h>
#include <comdef.h>

#include <algorithm>

namespace {

const JsonValue* Argument(const JsonValue* arguments, unsigned index)
{
    if (!arguments || !arguments->IsArray() || index >= arguments->Size())
        return nullptr;
    return &(*arguments)[index];
}

std::string_view UriArgument(const JsonValue* arguments)
{
    std::string_view uri;
    if (!GetString(Argument(arguments, 0), uri))
        throw CRequestError {INVALID_PARAMS, "the command's first argument must be the document's URI"};
    return uri;
}

// The template's CR LF line ends as the document writes its own.
std::string WithLineEnds(std::string text, const std::string& document)
{
    size_t feed = document.find('\n');
    if (feed != std::string::npos && feed > 0 && document[feed - 1] == '\r')
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

void WriteCommand(JsonWriter& writer, const char* title, const char* command, std::string_view uri,
    const CTextPosition* position)
{
    writer.StartObject();
    writer.Key("title");
    writer.String(title);
    writer.Key("kind");
    writer.String("source");
    writer.Key("command");
    writer.StartObject();
    writer.Key("title");
    writer.String(title);
    writer.Key("command");
    writer.String(command);
    writer.Key("arguments");
    writer.StartArray();
    WriteString(writer, uri);
    if (position) {
        writer.StartObject();
        writer.Key("line");
        writer.Uint(position->line);
        writer.Key("character");
        writer.Uint(position->character);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    writer.EndObject();
}

// The lines of a bookmark list: 1-based, each within the document.
std::vector<DWORD> BookmarkLines(const JsonValue* value, uint32_t lineCount)
{
    if (!value || !value->IsArray())
        throw CRequestError {INVALID_PARAMS, "the bookmarks must be an array of line numbers"};
    std::vector<DWORD> lines;
    for (const JsonValue& line : value->GetArray()) {
        uint32_t number = 0;
        if (!GetUInt(&line, number) || number == 0)
            throw CRequestError {INVALID_PARAMS, "a bookmark's line number must be a whole number from 1"};
        if (number > lineCount)
            throw CRequestError {INVALID_PARAMS, "a bookmark's line is past the end of the document"};
        lines.push_back(number);
    }
    // As the editor's next-bookmark walk finds them: from the top, each line once.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// The answer naming a document found: its URI, or null when there is none.
void WriteUriOrNull(JsonWriter& result, const std::string& uri)
{
    if (uri.empty())
        result.Null();
    else
        WriteString(result, uri);
}

} // namespace

void CLanguageServer::CodeActions(const JsonValue* params, JsonWriter& result)
{
    COpenDocument& document = Document(params);
    CTextPosition cursor;
    const JsonValue* start = Member(Member(params, "range"), "start");
    if (!GetUInt(Member(start, "line"), cursor.line)
        || !GetUInt(Member(start, "character"), cursor.character))
        throw CRequestError {INVALID_PARAMS, "codeAction needs a range"};
    const std::string& uri = document.text->Uri();
    result.StartArray();
    WriteCommand(result, "Kodrin: function header comments", "kodrin.insertFunctionComments", uri, nullptr);
    WriteCommand(result, "Kodrin: revision entry", "kodrin.insertRevision", uri, &cursor);
    WriteCommand(
        result, "Kodrin: switch between source and header", "kodrin.switchSourceHeader", uri, nullptr);
    WriteCommand(result, "Kodrin: open stdafx.h", "kodrin.openStdAfx", uri, nullptr);
    result.EndArray();
}

const std::map<std::string_view, CLanguageServer::Command>& CLanguageServer::Commands()
{
    static const std::map<std::string_view, Command> COMMANDS = {
        {"kodrin.insertFunctionComments", &CLanguageServer::InsertFunctionComments},
        {"kodrin.insertRevision", &CLanguageServer::InsertRevision},
        {"kodrin.saveBookmarks", &CLanguageServer::SaveBookmarks},
        {"kodrin.loadBookmarks", &CLanguageServer::LoadBookmarks},
        {"kodrin.switchSourceHeader", &CLanguageServer::OpenCompanion},
        {"kodrin.openStdAfx", &CLanguageServer::OpenStdAfx},
        {"kodrin.lineCounts", &CLanguageServer::CommandLineCounts},
    };
    return COMMANDS;
}

void CLanguageServer::ExecuteCommand(const JsonValue* params, JsonWriter& result)
{
    std::string_view name;
    if (!GetString(Member(params, "command"), name))
        throw CRequestError {INVALID_PARAMS, "executeCommand needs a command"};
    auto found = Commands().find(name);
    if (found == Commands().end())
        throw CRequestError {INVALID_PARAMS, "unknown command " + std::string(name)};
    const JsonValue* arguments = Member(params, "arguments");
    if (arguments && !arguments->IsArray())
        throw CRequestError {INVALID_PARAMS, "the command's arguments must be an array"};
    (this->*found->second)(arguments, result);
}

void CLanguageServer::ApplyInsertions(COpenDocument& document, std::string_view label,
    const std::vector<std::pair<uint32_t, std::string>>& insertions)
{
    const std::string& uri = document.text->Uri();
    const int64_t version = document.text->Version();
    const bool versioned = m_documentChanges;
    SendRequest("workspace/applyEdit", [&](JsonWriter& writer) {
        writer.StartObject();
        writer.Key("label");
        WriteString(writer, label);
        writer.Key("edit");
        writer.StartObject();
        auto writeEdits = [&] {
            writer.StartArray();
            for (const auto& [line, text] : insertions) {
                writer.StartObject();
                writer.Key("range");
                writer.StartObject();
                for (const char* end : {"start", "end"}) {
                    writer.Key(end);
                    writer.StartObject();
                    writer.Key("line");
                    writer.Uint(line);
                    writer.Key("character");
                    writer.Uint(0);
                    writer.EndObject();
                }
                writer.EndObject();
                writer.Key("newText");
                WriteString(writer, text);
                writer.EndObject();
            }
            writer.EndArray();
        };
        if (versioned) {
            writer.Key("documentChanges");
            writer.StartArray();
            writer.StartObject();
            writer.Key("textDocument");
            writer.StartObject();
            writer.Key("uri");
            WriteString(writer, uri);
            writer.Key("version");
            writer.Int64(version);
            writer.EndObject();
            writer.Key("edits");
            writeEdits();
            writer.EndObject();
            writer.EndArray();
        } else {
            writer.Key("changes");
            writer.StartObject();
            WriteKey(writer, uri);
            writeEdits();
            writer.EndObject();
        }
        writer.EndObject();
        writer.EndObject();
    });
}

void CLanguageServer::InsertFunctionComments(const JsonValue* arguments, JsonWriter& result)
{
    COpenDocument& document = DocumentOf(UriArgument(arguments));
    const CDocumentOutline& outline = CurrentOutline(document);
    const CSourceDocument& text = *document.text;
    // The same placement as the add-in's: above each entry of the function colour, at the start
    // of its line; the edits all refer to the text as it is now.
    CFunctionComments comments(
        Utf8FromAnsi(std::string_view(CommentTemplate, CommentTemplate.GetLength())).c_str(),
        g_keywordTable[ROW_FUNCTION].color);
    std::vector<std::pair<uint32_t, std::string>> insertions;
    std::string entry;
    outline.ForEach([&](const COutlineLine& line) {
        if (line.isInclude || line.line == 0 || line.line > text.LineCount())
            return;
        std::string_view bytes = text.Line(line.line - 1);
        entry.clear();
        for (char c : bytes) {
            if (c == '\t')
                entry += OUTLINE_TAB;
            else
                entry += c;
        }
        CString header;
        if (!comments.HeaderFor(CString(entry.data(), static_cast<int>(entry.size())), line.color, header))
            return;
        insertions.emplace_back(line.line - 1,
            WithLineEnds(std::string(header, static_cast<size_t>(header.GetLength())), text.Text()));
    });
    if (!insertions.empty())
        ApplyInsertions(document, "Kodrin: function header comments", insertions);
    result.StartObject();
    result.Key("headers");
    result.Uint(static_cast<unsigned>(insertions.size()));
    result.EndObject();
}

void CLanguageServer::InsertRevision(const JsonValue* arguments, JsonWriter& result)
{
    COpenDocument& document = DocumentOf(UriArgument(arguments));
    uint32_t line = 0;
    if (const JsonValue* position = Argument(arguments, 1)) {
        uint32_t character = 0;
        if (!GetUInt(Member(position, "line"), line) || !GetUInt(Member(position, "character"), character))
            throw CRequestError {INVALID_PARAMS, "the revision's position must be {line, character}"};
        if (line >= document.text->LineCount())
            throw CRequestError {INVALID_PARAMS, "the revision's position is past the end of the document"};
    }
    LoadSettings();
    CString entry = ExpandRevisionTemplate(RevisionTemplate, COleDateTime::GetCurrentTime());
    std::string text = WithLineEnds(
        Utf8FromAnsi(std::string_view(entry, static_cast<size_t>(entry.GetLength()))), document.text->Text());
    ApplyInsertions(document, "Kodrin: revision entry", {{line, text}});
    result.StartObject();
    result.Key("line");
    result.Uint(line);
    result.EndObject();
}

void CLanguageServer::SaveBookmarks(const JsonValue* arguments, JsonWriter& result)
{
    COpenDocument& document = DocumentOf(UriArgument(arguments));
    std::vector<DWORD> lines = BookmarkLines(Argument(arguments, 1), document.text->LineCount());
    CString fileName;
    std::string name = FileNameOf(PathFromUri(document.text->Uri()));
    if (name.empty() || !BookmarkFileName(CString(name.c_str()), fileName))
        throw CRequestError {REQUEST_FAILED, "the document has no file name for a bookmark file"};
    CDWordArray list;
    for (DWORD line : lines)
        list.Add(line);
    CreateBookmarkDirectory();
    CString reason;
    if (!WriteBookmarkFile(fileName, list, reason))
        throw CRequestError {REQUEST_FAILED,
            "the bookmark file could not be written: " + std::string(fileName) + ": " + std::string(reason)};
    result.StartArray();
    for (DWORD line : lines)
        result.Uint(line);
    result.EndArray();
}

void CLanguageServer::LoadBookmarks(const JsonValue* arguments, JsonWriter& result)
{
    COpenDocument& document = DocumentOf(UriArgument(arguments));
    CString fileName;
    std::string name = FileNameOf(PathFromUri(document.text->Uri()));
    if (name.empty() || !BookmarkFileName(CString(name.c_str()), fileName))
        throw CRequestError {REQUEST_FAILED, "the document has no file name for a bookmark file"};
    CDWordArray lines;
    // A missing file gives no bookmarks, as BmkLoad finds none; a pipe in its place is refused.
    CString refusal;
    if (!ReadBookmarkFile(fileName, lines, refusal) && !refusal.IsEmpty())
        throw CRequestError {REQUEST_FAILED,
            "the bookmark file cannot be read: " + std::string(fileName) + ": " + std::string(refusal)};
    result.StartArray();
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        result.Uint(lines[i]);
    result.EndArray();
}

std::string CLanguageServer::CompanionUri(COpenDocument& document)
{
    std::string path = PathFromUri(document.text->Uri());
    CString companion;
    if (path.empty() || !CompanionFileName(CString(FileNameOf(path).c_str()), companion))
        return std::string();
    // Beside the document first, then where the add-in looks (the current directory), then the
    // include folders.
    std::vector<std::string> folders = SearchFolders(document);
    folders.insert(folders.begin() + 1, ".");
    std::string found = FindFile(std::string(companion), folders);
    return found.empty() ? std::string() : UriFromPath(found);
}

std::string CLanguageServer::StdAfxUri(COpenDocument& document)
{
    std::vector<std::string> folders = SearchFolders(document);
    folders.insert(folders.begin() + (PathFromUri(document.text->Uri()).empty() ? 0 : 1), ".");
    std::string found = FindFile(STDAFX_FILE_NAME, folders);
    return found.empty() ? std::string() : UriFromPath(found);
}

void CLanguageServer::SwitchSourceHeader(const JsonValue* params, JsonWriter& result)
{
    // clangd's form: the parameter is the document itself, {uri}.
    std::string_view uri;
    if (!GetString(Member(params, "uri"), uri))
        throw CRequestError {INVALID_PARAMS, "switchSourceHeader needs the document's uri"};
    WriteUriOrNull(result, CompanionUri(DocumentOf(uri)));
}

void CLanguageServer::ShowDocument(const std::string& uri)
{
    if (!m_showDocument || uri.empty())
        return;
    SendRequest("window/showDocument", [&](JsonWriter& writer) {
        writer.StartObject();
        writer.Key("uri");
        WriteString(writer, uri);
        writer.Key("takeFocus");
        writer.Bool(true);
        writer.EndObject();
    });
}

void CLanguageServer::OpenCompanion(const JsonValue* arguments, JsonWriter& result)
{
    std::string companion = CompanionUri(DocumentOf(UriArgument(arguments)));
    ShowDocument(companion);
    WriteUriOrNull(result, companion);
}

void CLanguageServer::OpenStdAfx(const JsonValue* arguments, JsonWriter& result)
{
    std::string stdafx = StdAfxUri(DocumentOf(UriArgument(arguments)));
    ShowDocument(stdafx);
    WriteUriOrNull(result, stdafx);
}

void CLanguageServer::CommandLineCounts(const JsonValue* arguments, JsonWriter& result)
{
    WriteLineCounts(DocumentOf(UriArgument(arguments)), result);
}
