// kodrin-lsp's server: reads requests and notifications from the client, answers each in turn,
// and keeps the open documents with their outlines. One thread; every request is answered
// before the next message is read, so a $/cancelRequest always comes too late to matter.
#pragma once

#include "DocumentOutline.h"
#include "Json.h"
#include "MessageReader.h"
#include "MessageWriter.h"
#include "SourceDocument.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A request that cannot be answered with a result: its error code and message.
struct CRequestError {
    int code;
    std::string message;
};

enum ErrorCode {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    SERVER_NOT_INITIALIZED = -32002,
    REQUEST_FAILED = -32803,
};

class CLanguageServer {
public:
    CLanguageServer(int input, int output, size_t maxMessage);

    // Serves until `exit` or the end of the input; the exit status: 0 after shutdown, else 1.
    int Run();

private:
    struct COpenDocument {
        std::unique_ptr<CSourceDocument> text;
        CDocumentOutline outline;
    };
    using Handler = void (CLanguageServer::*)(const JsonValue* params, JsonWriter& result);
    using Command = void (CLanguageServer::*)(const JsonValue* arguments, JsonWriter& result);
    // The commands of workspace/executeCommand, by name.
    static const std::map<std::string_view, Command>& Commands();

    void OnMessage(std::string& body);
    void OnRequest(const JsonValue& id, std::string_view method, const JsonValue* params);
    void OnNotification(std::string_view method, const JsonValue* params, std::string& body);
    void ReplyError(const JsonValue* id, int code, std::string_view message);
    void Send();
    void LogMessage(int type, std::string_view message);
    // Sends a request of ours; the client's answer is only logged when it is an error.
    void SendRequest(std::string_view method, const std::function<void(JsonWriter&)>& params);

    // Lifecycle.
    void Initialize(const JsonValue* params, JsonWriter& result);
    void Shutdown(const JsonValue* params, JsonWriter& result);

    // Documents.
    void DidOpen(const JsonValue* params, std::string& body);
    void DidChange(const JsonValue* params);
    void DidClose(const JsonValue* params);
    COpenDocument& Document(const JsonValue* params);
    COpenDocument& DocumentOf(std::string_view uri);
    // The outline built by the rules stored now (a changed table rebuilds it).
    const CDocumentOutline& CurrentOutline(COpenDocument& document);

    // Answers about the outline.
    void DocumentSymbols(const JsonValue* params, JsonWriter& result);
    void DocumentLinks(const JsonValue* params, JsonWriter& result);
    void CodeLenses(const JsonValue* params, JsonWriter& result);
    void LineCounts(const JsonValue* params, JsonWriter& result);
    // {"totalLines", "programLines"} of a document, the answer of the request and of the command.
    void WriteLineCounts(COpenDocument& document, JsonWriter& result);

    // Actions.
    void CodeActions(const JsonValue* params, JsonWriter& result);
    void ExecuteCommand(const JsonValue* params, JsonWriter& result);
    void SwitchSourceHeader(const JsonValue* params, JsonWriter& result);
    void InsertFunctionComments(const JsonValue* arguments, JsonWriter& result);
    void InsertRevision(const JsonValue* arguments, JsonWriter& result);
    void SaveBookmarks(const JsonValue* arguments, JsonWriter& result);
    void LoadBookmarks(const JsonValue* arguments, JsonWriter& result);
    void OpenCompanion(const JsonValue* arguments, JsonWriter& result);
    void OpenStdAfx(const JsonValue* arguments, JsonWriter& result);
    void CommandLineCounts(const JsonValue* arguments, JsonWriter& result);
    std::string CompanionUri(COpenDocument& document);
    std::string StdAfxUri(COpenDocument& document);
    std::vector<std::string> SearchFolders(const COpenDocument& document) const;
    // Inserts each text at the start of its 0-based line, as one edit the editor can undo.
    void ApplyInsertions(COpenDocument& document, std::string_view label,
        const std::vector<std::pair<uint32_t, std::string>>& insertions);
    void ShowDocument(const std::string& uri);

    // Text that an answer takes from elsewhere, put into it at `at` of m_out when it is sent.
    struct CSplice {
        bool active = false;
        size_t at = 0;
        std::vector<std::string_view> pieces;
    };

    CMessageReader m_reader;
    CMessageWriter m_writer;
    JsonBuffer m_out;
    CSplice m_splice;
    bool m_initialized = false;
    bool m_shutdown = false;
    bool m_exit = false;
    PositionEncoding m_encoding = PositionEncoding::Utf16;
    bool m_documentChanges = false;
    bool m_showDocument = false;
    bool m_codeLensRefresh = false;
    std::vector<std::string> m_includePath;
    std::vector<std::string> m_systemIncludes;
    std::map<std::string, COpenDocument, std::less<>> m_documents;
    long long m_nextRequest = 1;
};
