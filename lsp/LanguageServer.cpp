#include "LanguageServer.h"

#include "AnsiText.h"
#include "FileSearch.h"

#include "outline/KeywordTable.h"
#include "settings/Settings.h"

#include <kodrin_version.h>

#include <cstdio>
#include <cstring>

namespace {

const char SERVER_NAME[] = "kodrin-lsp";

// A document may grow by edits past the size of any message, but not past what its line index
// counts in 32 bits.
const size_t MAX_DOCUMENT = 0x7FFFFFFF;

bool IsValidId(const JsonValue& id)
{
    return id.IsString() || id.IsInt64() || id.IsUint64();
}

// Opens a message of the protocol: {"jsonrpc": "2.0", then the caller's members.
void StartMessage(JsonWriter& writer)
{
    writer.StartObject();
    writer.Key("jsonrpc");
    writer.String("2.0");
}

// Opens the answer to the request of `id`; null when the request's id could not be read.
void StartResponse(JsonWriter& writer, const JsonValue* id)
{
    StartMessage(writer);
    writer.Key("id");
    if (id)
        id->Accept(writer);
    else
        writer.Null();
}

} // namespace

CLanguageServer::CLanguageServer(int input, int output, size_t maxMessage)
    : m_reader(input, maxMessage)
    , m_writer(output)
{
}

int CLanguageServer::Run()
{
    std::string body;
    size_t length = 0;
    while (!m_exit) {
        CMessageReader::Result result = m_reader.Next(body, length);
        switch (result) {
        case CMessageReader::Result::Message:
            OnMessage(body);
            break;
        case CMessageReader::Result::TooLarge: {
            char message[160];
            snprintf(message, sizeof(message),
                "a message of %llu bytes is over the limit of %zu bytes; it was skipped",
                m_reader.LastLength(), m_reader.MaxBody());
            fprintf(stderr, "%s: %s\n", SERVER_NAME, message);
            ReplyError(nullptr, INVALID_REQUEST, message);
            break;
        }
        case CMessageReader::Result::BadHeader:
            fprintf(stderr, "%s: a header without a valid Content-Length was skipped\n", SERVER_NAME);
            ReplyError(nullptr, PARSE_ERROR, "a header without a valid Content-Length was skipped");
            break;
        case CMessageReader::Result::Cut:
            fprintf(stderr, "%s: the input ended inside a message\n", SERVER_NAME);
            return m_shutdown ? 0 : 1;
        case CMessageReader::Result::End:
            return m_shutdown ? 0 : 1;
        }
        // Memory that one large message took is given back before the next.
        if (body.capacity() > (1u << 20))
            std::string().swap(body);
        if (m_writer.Broken())
            return m_shutdown ? 0 : 1;
    }
    return m_shutdown ? 0 : 1;
}

void CLanguageServer::OnMessage(std::string& body)
{
    JsonDocument message;
    message.ParseInsitu<JSON_PARSE_FLAGS>(body.data());
    if (message.HasParseError()) {
        char text[96];
        snprintf(text, sizeof(text), "the message is no valid JSON (at byte %zu)", message.GetErrorOffset());
        ReplyError(nullptr, PARSE_ERROR, text);
        return;
    }
    const JsonValue* version = Member(&message, "jsonrpc");
    std::string_view versionText;
    if (!message.IsObject() || !GetString(version, versionText) || versionText != "2.0") {
        ReplyError(nullptr, INVALID_REQUEST, "the message is no JSON-RPC 2.0 request or notification");
        return;
    }
    const JsonValue* id = Member(&message, "id");
    const JsonValue* method = Member(&message, "method");
    const JsonValue* params = Member(&message, "params");
    // Some clients send "params": null for a method without parameters.
    if (params && params->IsNull())
        params = nullptr;
    if (!method) {
        // A response to a request of ours.
        if (id && (Member(&message, "result") || Member(&message, "error"))) {
            if (const JsonValue* error = Member(&message, "error")) {
                std::string_view text;
                if (GetString(Member(error, "message"), text))
                    fprintf(stderr, "%s: the client refused a request: %.*s\n", SERVER_NAME,
                        static_cast<int>(text.size()), text.data());
            }
            return;
        }
        ReplyError(id && IsValidId(*id) ? id : nullptr, INVALID_REQUEST, "the message has no method");
        return;
    }
    std::string_view methodName;
    if (!GetString(method, methodName) || (params && !params->IsObject() && !params->IsArray())
        || (id && !IsValidId(*id))) {
        ReplyError(id && IsValidId(*id) ? id : nullptr, INVALID_REQUEST,
            "the message's method, id or params are malformed");
        return;
    }
    if (id)
        OnRequest(*id, methodName, params);
    else
        OnNotification(methodName, params, body);
}

void CLanguageServer::OnRequest(const JsonValue& id, std::string_view method, const JsonValue* params)
{
    static const std::map<std::string_view, Handler> HANDLERS = {
        {"initialize", &CLanguageServer::Initialize},
        {"shutdown", &CLanguageServer::Shutdown},
        {"textDocument/documentSymbol", &CLanguageServer::DocumentSymbols},
        {"textDocument/documentLink", &CLanguageServer::DocumentLinks},
        {"textDocument/codeLens", &CLanguageServer::CodeLenses},
        {"textDocument/codeAction", &CLanguageServer::CodeActions},
        {"textDocument/switchSourceHeader", &CLanguageServer::SwitchSourceHeader},
        {"workspace/executeCommand", &CLanguageServer::ExecuteCommand},
        {"kodrin/lineCounts", &CLanguageServer::LineCounts},
    };
    auto found = HANDLERS.find(method);
    if (found == HANDLERS.end()) {
        ReplyError(&id, METHOD_NOT_FOUND, "unknown method " + std::string(method));
        return;
    }
    if (!m_initialized && method != "initialize") {
        ReplyError(&id, SERVER_NOT_INITIALIZED, "the server was not initialized");
        return;
    }
    if (m_initialized && method == "initialize") {
        ReplyError(&id, INVALID_REQUEST, "the server was initialized already");
        return;
    }
    if (m_shutdown) {
        ReplyError(&id, INVALID_REQUEST, "the server is shut down");
        return;
    }
    try {
        m_out.Clear();
        JsonWriter writer(m_out);
        StartResponse(writer, &id);
        writer.Key("result");
        (this->*found->second)(params, writer);
        writer.EndObject();
        Send();
    } catch (const CRequestError& error) {
        ReplyError(&id, error.code, error.message);
    } catch (CException* exception) {
        char text[256] = "";
        exception->GetErrorMessage(text, sizeof(text));
        exception->Delete();
        ReplyError(&id, REQUEST_FAILED, text[0] ? text : "the request failed");
    } catch (const std::bad_alloc&) {
        ReplyError(&id, REQUEST_FAILED, "out of memory");
    }
}

void CLanguageServer::OnNotification(std::string_view method, const JsonValue* params, std::string& body)
{
    if (method == "exit") {
        m_exit = true;
        return;
    }
    if (!m_initialized)
        return;
    try {
        if (method == "textDocument/didOpen")
            DidOpen(params, body);
        else if (method == "textDocument/didChange")
            DidChange(params);
        else if (method == "textDocument/didClose")
            DidClose(params);
        // initialized, didSave, $/cancelRequest, $/setTrace and the rest need nothing.
    } catch (const CRequestError& error) {
        // A notification has no answer; the client's log shows what went wrong.
        LogMessage(1, std::string(method) + ": " + error.message);
    } catch (const std::bad_alloc&) {
        LogMessage(1, std::string(method) + ": out of memory");
    }
}

void CLanguageServer::ReplyError(const JsonValue* id, int code, std::string_view message)
{
    m_splice = CSplice();
    m_out.Clear();
    JsonWriter writer(m_out);
    StartResponse(writer, id);
    writer.Key("error");
    writer.StartObject();
    writer.Key("code");
    writer.Int(code);
    writer.Key("message");
    WriteString(writer, message);
    writer.EndObject();
    writer.EndObject();
    Send();
}

void CLanguageServer::Send()
{
    if (m_splice.active) {
        std::string_view out(m_out.GetString(), m_out.GetSize());
        std::vector<std::string_view> pieces;
        pieces.reserve(m_splice.pieces.size() + 2);
        pieces.push_back(out.substr(0, m_splice.at));
        pieces.insert(pieces.end(), m_splice.pieces.begin(), m_splice.pieces.end());
        pieces.push_back(out.substr(m_splice.at));
        m_writer.Write(pieces);
    } else {
        m_writer.Write(m_out.GetString(), m_out.GetSize());
    }
    m_splice = CSplice();
    // An answer far larger than usual does not keep its memory.
    if (m_out.GetSize() > (16u << 20))
        m_out.ShrinkToFit();
    m_out.Clear();
}

void CLanguageServer::LogMessage(int type, std::string_view message)
{
    m_splice = CSplice();
    fprintf(stderr, "%s: %.*s\n", SERVER_NAME, static_cast<int>(message.size()), message.data());
    m_out.Clear();
    JsonWriter writer(m_out);
    StartMessage(writer);
    writer.Key("method");
    writer.String("window/logMessage");
    writer.Key("params");
    writer.StartObject();
    writer.Key("type");
    writer.Int(type);
    writer.Key("message");
    WriteString(writer, message);
    writer.EndObject();
    writer.EndObject();
    Send();
}

void CLanguageServer::SendRequest(std::string_view method, const std::function<void(JsonWriter&)>& params)
{
    // Our answer is being written in m_out: the request goes through a buffer of its own.
    JsonBuffer buffer;
    JsonWriter writer(buffer);
    StartMessage(writer);
    writer.Key("id");
    std::string id = "kodrin/" + std::to_string(m_nextRequest++);
    WriteString(writer, id);
    writer.Key("method");
    WriteString(writer, method);
    writer.Key("params");
    params(writer);
    writer.EndObject();
    m_writer.Write(buffer.GetString(), buffer.GetSize());
}

// ---- Lifecycle -----------------------------------------------------------------------------------

void CLanguageServer::Initialize(const JsonValue* params, JsonWriter& result)
{
    const JsonValue* capabilities = Member(params, "capabilities");
    if (params && !params->IsObject())
        throw CRequestError {INVALID_PARAMS, "initialize: params must be an object"};
    if (const JsonValue* encodings = Member(Member(capabilities, "general"), "positionEncodings")) {
        if (encodings->IsArray()) {
            for (const JsonValue& encoding : encodings->GetArray()) {
                std::string_view name;
                if (GetString(&encoding, name) && name == "utf-8")
                    m_encoding = PositionEncoding::Utf8;
            }
        }
    }
    const JsonValue* workspace = Member(capabilities, "workspace");
    const JsonValue* changes = Member(Member(workspace, "workspaceEdit"), "documentChanges");
    m_documentChanges = changes && changes->IsBool() && changes->GetBool();
    const JsonValue* refresh = Member(Member(workspace, "codeLens"), "refreshSupport");
    m_codeLensRefresh = refresh && refresh->IsBool() && refresh->GetBool();
    const JsonValue* show = Member(Member(Member(capabilities, "window"), "showDocument"), "support");
    m_showDocument = show && show->IsBool() && show->GetBool();

    m_includePath.clear();
    if (const JsonValue* includePath = Member(Member(params, "initializationOptions"), "includePath")) {
        if (!includePath->IsArray())
            throw CRequestError {
                INVALID_PARAMS, "initializationOptions.includePath must be an array of folders"};
        for (const JsonValue& folder : includePath->GetArray()) {
            std::string_view name;
            if (!GetString(&folder, name))
                throw CRequestError {
                    INVALID_PARAMS, "initializationOptions.includePath must be an array of folders"};
            m_includePath.emplace_back(name);
        }
    }
    m_systemIncludes = SystemIncludeFolders();
    m_initialized = true;

    result.StartObject();
    result.Key("capabilities");
    result.StartObject();
    result.Key("positionEncoding");
    result.String(m_encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16");
    result.Key("textDocumentSync");
    result.StartObject();
    result.Key("openClose");
    result.Bool(true);
    result.Key("change");
    result.Int(2); // incremental
    result.Key("save");
    result.StartObject();
    result.Key("includeText");
    result.Bool(false);
    result.EndObject();
    result.EndObject();
    result.Key("documentSymbolProvider");
    result.Bool(true);
    result.Key("documentLinkProvider");
    result.StartObject();
    result.Key("resolveProvider");
    result.Bool(false);
    result.EndObject();
    result.Key("codeLensProvider");
    result.StartObject();
    result.Key("resolveProvider");
    result.Bool(false);
    result.EndObject();
    result.Key("codeActionProvider");
    result.StartObject();
    result.Key("codeActionKinds");
    result.StartArray();
    result.String("source");
    result.EndArray();
    result.EndObject();
    result.Key("executeCommandProvider");
    result.StartObject();
    result.Key("commands");
    result.StartArray();
    for (const auto& command : Commands())
        WriteString(result, command.first);
    result.EndArray();
    result.EndObject();
    result.EndObject();
    result.Key("serverInfo");
    result.StartObject();
    result.Key("name");
    result.String(SERVER_NAME);
    result.Key("version");
    result.String(KODRIN_VERSION);
    result.EndObject();
    result.EndObject();
}

void CLanguageServer::Shutdown(const JsonValue*, JsonWriter& result)
{
    m_shutdown = true;
    result.Null();
}

// ---- Documents -----------------------------------------------------------------------------------

CLanguageServer::COpenDocument& CLanguageServer::DocumentOf(std::string_view uri)
{
    auto found = m_documents.find(uri);
    if (found == m_documents.end())
        throw CRequestError {REQUEST_FAILED, "the document is not open: " + std::string(uri)};
    return found->second;
}

CLanguageServer::COpenDocument& CLanguageServer::Document(const JsonValue* params)
{
    std::string_view uri;
    if (!GetString(Member(Member(params, "textDocument"), "uri"), uri))
        throw CRequestError {INVALID_PARAMS, "textDocument.uri is missing"};
    return DocumentOf(uri);
}

void CLanguageServer::DidOpen(const JsonValue* params, std::string& body)
{
    const JsonValue* item = Member(params, "textDocument");
    std::string_view uri;
    std::string_view text;
    const JsonValue* version = Member(item, "version");
    if (!GetString(Member(item, "uri"), uri) || !GetString(Member(item, "text"), text) || !version
        || !version->IsInt64())
        throw CRequestError {INVALID_PARAMS, "textDocument needs uri, version and text"};
    if (text.size() > MAX_DOCUMENT)
        throw CRequestError {INVALID_PARAMS, "the document is too large"};
    std::string key(uri);
    int64_t number = version->GetInt64();
    // The parser left the text inside the message: it becomes the document's text without a copy.
    size_t at = static_cast<size_t>(text.data() - body.data());
    size_t length = text.size();
    std::string own;
    if (at <= body.size() && length <= body.size() - at) {
        memmove(body.data(), body.data() + at, length);
        body.resize(length);
        own.swap(body);
    } else {
        own.assign(text);
    }
    COpenDocument document;
    document.text = std::make_unique<CSourceDocument>(key, std::move(own), number, m_encoding);
    m_documents.insert_or_assign(key, std::move(document));
}

void CLanguageServer::DidChange(const JsonValue* params)
{
    COpenDocument& document = Document(params);
    const JsonValue* changes = Member(params, "contentChanges");
    const JsonValue* version = Member(Member(params, "textDocument"), "version");
    if (!changes || !changes->IsArray())
        throw CRequestError {INVALID_PARAMS, "contentChanges must be an array"};
    CSourceDocument& text = *document.text;
    for (const JsonValue& change : changes->GetArray()) {
        std::string_view newText;
        if (!GetString(Member(&change, "text"), newText))
            throw CRequestError {INVALID_PARAMS, "a content change has no text"};
        const JsonValue* range = Member(&change, "range");
        if (!range) {
            if (newText.size() > MAX_DOCUMENT)
                throw CRequestError {INVALID_PARAMS, "the document would be too large"};
            text.Replace(std::string(newText));
            document.outline = CDocumentOutline();
            continue;
        }
        CTextPosition start, end;
        const JsonValue* from = Member(range, "start");
        const JsonValue* to = Member(range, "end");
        if (!GetUInt(Member(from, "line"), start.line) || !GetUInt(Member(from, "character"), start.character)
            || !GetUInt(Member(to, "line"), end.line) || !GetUInt(Member(to, "character"), end.character))
            throw CRequestError {INVALID_PARAMS, "a content change has no valid range"};
        size_t begin = text.Offset(start);
        size_t finish = text.Offset(end);
        if (finish < begin)
            throw CRequestError {INVALID_PARAMS, "a content change's range ends before it starts"};
        if (text.Text().size() - (finish - begin) + newText.size() > MAX_DOCUMENT)
            throw CRequestError {INVALID_PARAMS, "the document would be too large"};
        text.Replace(begin, finish, newText);
        if (document.outline.Built())
            document.outline.Update(text, document.outline.Rules(), begin, finish, newText.size());
    }
    if (version && version->IsInt64())
        text.SetVersion(version->GetInt64());
    if (m_codeLensRefresh)
        SendRequest("workspace/codeLens/refresh", [](JsonWriter& writer) { writer.Null(); });
}

void CLanguageServer::DidClose(const JsonValue* params)
{
    std::string_view uri;
    if (!GetString(Member(Member(params, "textDocument"), "uri"), uri))
        throw CRequestError {INVALID_PARAMS, "textDocument.uri is missing"};
    auto found = m_documents.find(uri);
    if (found == m_documents.end())
        throw CRequestError {REQUEST_FAILED, "the document is not open: " + std::string(uri)};
    m_documents.erase(found);
}

const CDocumentOutline& CLanguageServer::CurrentOutline(COpenDocument& document)
{
    // The stored settings, as the add-in reads them before every build: a row switched off in
    // the options sheet is off in the next answer.
    LoadSettings();
    COutlineRules rules;
    memcpy(rules.table, g_keywordTable, sizeof(rules.table));
    for (int row = 0; row < KEYWORD_COUNT; ++row)
        rules.keywords[row]
            = Utf8FromAnsi(std::string_view(rules.table[row].keyword, KeywordLength(rules.table[row])));
    if (!document.outline.Built() || !document.outline.Rules().SameAs(rules))
        document.outline.Build(*document.text, rules);
    return document.outline;
}
