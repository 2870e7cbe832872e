#include "ServerProcess.h"

#include "kodrin_test.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

const char* ServerPath()
{
    return KODRIN_LSP_PATH;
}

std::string JsonQuote(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

std::string OpenParams(const std::string& uri, const std::string& text, int version)
{
    return "{\"textDocument\":{\"uri\":" + JsonQuote(uri) + ",\"languageId\":\"cpp\",\"version\":"
        + std::to_string(version) + ",\"text\":" + JsonQuote(text) + "}}";
}

CServerProcess::CServerProcess(const std::vector<std::string>& arguments, const std::string& directory)
{
    static int serial = 0;
    m_errorsPath = kodrin::test::TestRoot() + "/lsp-stderr-" + std::to_string(getpid()) + "-"
        + std::to_string(++serial);
    int toServer[2];
    int fromServer[2];
    if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0)
        abort();
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toServer[0], 0);
        dup2(fromServer[1], 1);
        int errors = open(m_errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, 2);
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(ServerPath()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(ServerPath(), argv.data());
        _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    m_in = toServer[1];
    m_out = fromServer[0];
}

CServerProcess::~CServerProcess()
{
    if (m_in >= 0)
        close(m_in);
    if (m_status == -2 && m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        close(m_out);
}

void CServerProcess::WriteRaw(const std::string& bytes)
{
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(m_in, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += static_cast<size_t>(wrote);
    }
}

void CServerProcess::Send(const std::string& json)
{
    WriteRaw("Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json);
}

void CServerProcess::CloseInput()
{
    if (m_in >= 0)
        close(m_in);
    m_in = -1;
}

bool CServerProcess::Fill(double seconds)
{
    pollfd watch = {m_out, POLLIN, 0};
    int ready = poll(&watch, 1, static_cast<int>(seconds * 1000));
    if (ready <= 0)
        return false;
    char block[1 << 16];
    ssize_t got = read(m_out, block, sizeof(block));
    if (got <= 0)
        return false;
    m_buffer.append(block, static_cast<size_t>(got));
    return true;
}

bool CServerProcess::ReadBody(std::string& body, double seconds)
{
    double deadline = Now() + seconds;
    for (;;) {
        size_t end = m_buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = strtoul(m_buffer.c_str() + m_buffer.find(':') + 1, nullptr, 10);
            if (m_buffer.size() >= end + 4 + length) {
                body = m_buffer.substr(end + 4, length);
                m_buffer.erase(0, end + 4 + length);
                return true;
            }
        }
        double left = deadline - Now();
        if (left <= 0 || !Fill(left))
            return false;
    }
}

bool CServerProcess::Read(rapidjson::Document& message, double seconds)
{
    std::string body;
    if (!m_kept.empty()) {
        body = m_kept.front();
        m_kept.erase(m_kept.begin());
    } else if (!ReadBody(body, seconds)) {
        return false;
    }
    message.Parse(body.c_str(), body.size());
    return !message.HasParseError();
}

bool CServerProcess::Response(int id, rapidjson::Document& message, double seconds)
{
    double deadline = Now() + seconds;
    for (size_t i = 0; i < m_kept.size(); ++i) {
        message.Parse(m_kept[i].c_str());
        if (message.IsObject() && message.HasMember("id") && message["id"].IsInt()
            && message["id"].GetInt() == id && !message.HasMember("method")) {
            m_kept.erase(m_kept.begin() + static_cast<long>(i));
            return true;
        }
    }
    std::string body;
    while (ReadBody(body, deadline - Now())) {
        message.Parse(body.c_str(), body.size());
        if (message.IsObject() && message.HasMember("id") && message["id"].IsInt()
            && message["id"].GetInt() == id && !message.HasMember("method"))
            return true;
        m_kept.push_back(body);
    }
    return false;
}

bool CServerProcess::ServerMessage(const std::string& method, rapidjson::Document& message, double seconds)
{
    double deadline = Now() + seconds;
    for (size_t i = 0; i < m_kept.size(); ++i) {
        message.Parse(m_kept[i].c_str());
        if (message.IsObject() && message.HasMember("method") && message["method"] == method.c_str()) {
            m_kept.erase(m_kept.begin() + static_cast<long>(i));
            return true;
        }
    }
    std::string body;
    while (ReadBody(body, deadline - Now())) {
        message.Parse(body.c_str(), body.size());
        if (message.IsObject() && message.HasMember("method") && message["method"] == method.c_str())
            return true;
        m_kept.push_back(body);
    }
    return false;
}

int CServerProcess::Wait(double seconds)
{
    if (m_status != -2)
        return m_status;
    double deadline = Now() + seconds;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if (Now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            m_status = -1;
            return m_status;
        }
        usleep(2000);
    }
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_status;
}

const std::string& CServerProcess::Errors()
{
    m_errors = kodrin::test::ReadFileBytes(m_errorsPath);
    return m_errors;
}

bool CServerProcess::Call(const std::string& method, const std::string& params, rapidjson::Document& response)
{
    int id = ++m_nextId;
    Send("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":" + JsonQuote(method)
        + ",\"params\":" + params + "}");
    return Response(id, response);
}

void CServerProcess::Notify(const std::string& method, const std::string& params)
{
    Send("{\"jsonrpc\":\"2.0\",\"method\":" + JsonQuote(method) + ",\"params\":" + params + "}");
}

void CServerProcess::Initialize(const std::string& capabilities, const std::string& options)
{
    rapidjson::Document response;
    Call("initialize",
        "{\"processId\":null,\"capabilities\":" + capabilities + ",\"initializationOptions\":" + options
            + "}",
        response);
    Notify("initialized", "{}");
}
