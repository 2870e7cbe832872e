// kodrin-lsp run by a test: messages written to its input, messages read back from its output
// with a deadline, and how it ended.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

class CServerProcess {
public:
    // Starts the server in `directory` (the test's own when empty) with the arguments.
    explicit CServerProcess(
        const std::vector<std::string>& arguments = {}, const std::string& directory = {});
    ~CServerProcess();
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    int Pid() const { return m_pid; }

    // Writes bytes as they are, or one message framed with its Content-Length.
    void WriteRaw(const std::string& bytes);
    void Send(const std::string& json);
    // Closes the server's input.
    void CloseInput();

    // The next message the server sends, parsed; false when none came in `seconds` or the output
    // ended. Messages that are not `want` (a response id, or a method) are kept for later reads.
    bool Read(rapidjson::Document& message, double seconds = 20);
    // The response to request `id`, skipping notifications and requests of the server's own.
    bool Response(int id, rapidjson::Document& message, double seconds = 20);
    // The next request or notification of the server's with this method.
    bool ServerMessage(const std::string& method, rapidjson::Document& message, double seconds = 20);

    // Waits for the server to end; its exit status, or -1 when it did not exit normally (killed
    // after `seconds`).
    int Wait(double seconds = 20);
    const std::string& Errors();

    // A request and its response in one call; the request's id is returned in `id`.
    bool Call(const std::string& method, const std::string& params, rapidjson::Document& response);
    void Notify(const std::string& method, const std::string& params);
    // initialize (with the given capabilities and options) and initialized.
    void Initialize(const std::string& capabilities = "{}", const std::string& options = "null");

private:
    bool ReadBody(std::string& body, double seconds);
    bool Fill(double seconds);

    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_errorsPath;
    std::string m_errors;
    std::string m_buffer;
    std::vector<std::string> m_kept;
    int m_status = -2;
    int m_nextId = 1000;
};

// The path of the program under test.
const char* ServerPath();
// JSON string contents for text.
std::string JsonQuote(const std::string& text);
// A document's didOpen parameters.
std::string OpenParams(const std::string& uri, const std::string& text, int version = 1);
